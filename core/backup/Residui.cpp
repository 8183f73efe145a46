#include "core/backup/Residui.h"
#include "core/avvio/Globali.h"
#include "core/backup/ScambioArchivi.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <algorithm>

namespace {

// A running backup writes its zip without pause: ten minutes without a
// write mean that nobody is writing it any more.
constexpr qint64 kSecondiResiduoAbbandonato = 10 * 60;

const QString kBloccoCopieBackup = QStringLiteral("in-uso.lck");

std::unique_ptr<QLockFile> bloccoResiduo(const QString &percorso)
{
    auto blocco = std::make_unique<QLockFile>(percorso);
    if (blocco->tryLock(0))
        return blocco;
    return nullptr;
}

QFileInfoList vociResidui(const QString &cartella, QDir::Filters filtri)
{
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        return {};
    return QDir(cartella).entryInfoList(filtri | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
}

// A folder of copies from before the copies were locked and named as ours:
// "Backup-XXXXXX" holding "<n>.db" files and nothing else, each empty (a
// copy that had not begun) or one of our archives.
bool vecchiaCartellaCopie(const QFileInfo &info)
{
    static const QRegularExpression nome(QStringLiteral("^Backup-[A-Za-z0-9]{6}$"));
    static const QRegularExpression copia(QStringLiteral("^[0-9]+\\.db$"));
    if (!nome.match(info.fileName()).hasMatch())
        return false;
    const QDir dir(info.absoluteFilePath());
    const QFileInfoList voci = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return !voci.isEmpty() && std::all_of(voci.cbegin(), voci.cend(), [](const QFileInfo &v) {
        return v.isFile() && !v.isSymLink() && copia.match(v.fileName()).hasMatch()
            && (v.size() == 0 || IntestazioneArchivioDelProgramma(v.absoluteFilePath()));
    });
}

void rimuoviCopieBackup(const QString &cartella)
{
    static const QRegularExpression nome(QStringLiteral("^CopieBackup-[A-Za-z0-9]{6}$"));
    for (const QFileInfo &info : vociResidui(cartella, QDir::Dirs)) {
        if (vecchiaCartellaCopie(info)) {
            QDir(info.absoluteFilePath()).removeRecursively();
            continue;
        }
        if (!nome.match(info.fileName()).hasMatch())
            continue;
        // Released before the folder goes, so that the lock's own removal
        // finds its file; nobody else takes up a folder made by another.
        if (bloccoResiduo(info.absoluteFilePath() + QLatin1Char('/') + kBloccoCopieBackup))
            QDir(info.absoluteFilePath()).removeRecursively();
    }
}

void rimuoviZipDisco(const QString &cartella)
{
    static const QRegularExpression nome(QStringLiteral("^(Archivio_Pazienti_[A-Za-z0-9]{6}\\.Zip\\.tmp)(\\.lck)?$"));
    QSet<QString> zip;
    for (const QFileInfo &info : vociResidui(cartella, QDir::Files)) {
        const QRegularExpressionMatch m = nome.match(info.fileName());
        if (m.hasMatch())
            zip.insert(QDir(cartella).filePath(m.captured(1)));
    }
    for (const QString &file : std::as_const(zip)) {
        // A lock alone, its zip gone, goes with its release.
        if (bloccoResiduo(file + QStringLiteral(".lck")))
            QFile::remove(file);
    }
}

// Locks of unfinished zips whose process has ended, left where no zip of
// theirs was found: once released, a zip of theirs still somewhere goes by
// its age.
void rimuoviBlocchiZipAbbandonati(const QString &cartella)
{
    static const QRegularExpression nome(QStringLiteral("^ZipIncompleto-[0-9a-f]{40}\\.lck$"));
    for (const QFileInfo &info : vociResidui(cartella, QDir::Files)) {
        if (!nome.match(info.fileName()).hasMatch())
            continue;
        QLockFile blocco(info.absoluteFilePath());
        blocco.setStaleLockTime(0);
        if (blocco.tryLock(0))
            blocco.unlock();
    }
}

} // namespace

QString ModelloZipIncompleto(const QString &fileZip)
{
    return fileZip + QStringLiteral(".incompleto-XXXXXX");
}

QString ModelloCopieBackup(const QString &cartellaTemporanea)
{
    return cartellaTemporanea + QStringLiteral("/CopieBackup-XXXXXX");
}

QString ModelloZipDisco(const QString &cartellaDocumenti)
{
    return cartellaDocumenti + QStringLiteral("/Archivio_Pazienti_XXXXXX.Zip.tmp");
}

std::unique_ptr<QLockFile> BloccaCopieBackup(const QString &cartellaCopie)
{
    return bloccoResiduo(cartellaCopie + QLatin1Char('/') + kBloccoCopieBackup);
}

std::unique_ptr<QLockFile> BloccaZipDisco(const QString &fileZip)
{
    return bloccoResiduo(fileZip + QStringLiteral(".lck"));
}

QString PercorsoBloccoZipIncompleto(const QString &zipIncompleto, const QString &cartellaTemporanea)
{
    // The folder as the disk knows it: the same zip reached through a link
    // or a different spelling of its folder has the same lock.
    const QFileInfo info(zipIncompleto);
    const QString cartella = info.absoluteDir().canonicalPath();
    const QString chiave = (cartella.isEmpty() ? info.absolutePath() : cartella) + QLatin1Char('/') + info.fileName();
    const QByteArray impronta = QCryptographicHash::hash(chiave.toUtf8(), QCryptographicHash::Sha1).toHex();
    return cartellaTemporanea + QStringLiteral("/ZipIncompleto-") + QString::fromLatin1(impronta) + QStringLiteral(".lck");
}

std::unique_ptr<QLockFile> BloccaZipIncompleto(const QString &zipIncompleto, const QString &cartellaTemporanea)
{
    auto blocco = std::make_unique<QLockFile>(PercorsoBloccoZipIncompleto(zipIncompleto, cartellaTemporanea));
    // Never taken for stale by age: only a process of this machine that has
    // ended leaves it to another.
    blocco->setStaleLockTime(0);
    if (blocco->tryLock(0))
        return blocco;
    return nullptr;
}

void RimuoviZipIncompleti(const QString &cartella)
{
    // The zip being written and libzip's own file beside it share the name
    // of the first, and its lock.
    static const QRegularExpression nome(
        QStringLiteral("^(Archivio_Pazienti_.+\\.incompleto-[A-Za-z0-9]{6})(\\.[A-Za-z0-9]{6})?$"));
    QMap<QString, QFileInfoList> perZip;
    for (const QFileInfo &info : vociResidui(cartella, QDir::Files)) {
        const QRegularExpressionMatch m = nome.match(info.fileName());
        if (m.hasMatch())
            perZip[QDir(cartella).filePath(m.captured(1))].append(info);
    }
    if (perZip.isEmpty())
        return;
    QStringList cartelleBlocchi{QDir::tempPath()};
    if (QDir::cleanPath(CartellaTemp()) != QDir::cleanPath(QDir::tempPath()))
        cartelleBlocchi << CartellaTemp();
    const QDateTime adesso = QDateTime::currentDateTimeUtc();
    for (auto it = perZip.cbegin(); it != perZip.cend(); ++it) {
        std::unique_ptr<QLockFile> preso;
        bool inScrittura = false;
        for (const QString &cartellaBlocchi : std::as_const(cartelleBlocchi)) {
            const QString percorso = PercorsoBloccoZipIncompleto(it.key(), cartellaBlocchi);
            if (!QFileInfo::exists(percorso))
                continue;
            preso = BloccaZipIncompleto(it.key(), cartellaBlocchi);
            if (preso)
                break;
            // Held: by a backup of this machine that still runs, or named by
            // another machine (a temporary folder in a home shared between
            // workstations) or unreadable, which only the age below can judge.
            qint64 pid = 0;
            QString macchina, programma;
            QLockFile altro(percorso);
            inScrittura = altro.getLockInfo(&pid, &macchina, &programma) && macchina == QSysInfo::machineHostName();
            if (inScrittura)
                break;
        }
        if (inScrittura)
            continue;
        for (const QFileInfo &info : it.value()) {
            // A time ahead of ours (another workstation's clock) counts as recent.
            if (preso || info.lastModified().toUTC().secsTo(adesso) >= kSecondiResiduoAbbandonato)
                QFile::remove(info.absoluteFilePath());
        }
    }
}

void RimuoviResiduiBackup()
{
    rimuoviCopieBackup(CartellaTemp());
    if (QDir::cleanPath(QDir::tempPath()) != QDir::cleanPath(CartellaTemp()))
        rimuoviCopieBackup(QDir::tempPath());
    rimuoviZipDisco(CartellaDocumentiVariante());
    RimuoviZipIncompleti(CartellaDocumentiVariante());
    if (gConfig && !gConfig->UltimaCartellaBackup.isEmpty())
        RimuoviZipIncompleti(gConfig->UltimaCartellaBackup);
    rimuoviBlocchiZipAbbandonati(CartellaTemp());
    if (QDir::cleanPath(QDir::tempPath()) != QDir::cleanPath(CartellaTemp()))
        rimuoviBlocchiZipAbbandonati(QDir::tempPath());
}
