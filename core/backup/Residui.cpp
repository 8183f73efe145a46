#include "core/backup/Residui.h"
#include "core/backup/ScambioArchivi.h"
#include "core/configurazione/Cartelle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>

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

void RimuoviZipIncompleti(const QString &cartella)
{
    static const QRegularExpression nome(
        QStringLiteral("^Archivio_Pazienti_.+\\.incompleto-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$"));
    const QDateTime adesso = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &info : vociResidui(cartella, QDir::Files)) {
        if (!nome.match(info.fileName()).hasMatch())
            continue;
        // A time ahead of ours (another workstation's clock) counts as recent.
        if (info.lastModified().toUTC().secsTo(adesso) >= kSecondiResiduoAbbandonato)
            QFile::remove(info.absoluteFilePath());
    }
}

void RimuoviResiduiBackup()
{
    rimuoviCopieBackup(CartellaTemp());
    if (QDir::cleanPath(QDir::tempPath()) != QDir::cleanPath(CartellaTemp()))
        rimuoviCopieBackup(QDir::tempPath());
    rimuoviZipDisco(CartellaDocumentiVariante());
    RimuoviZipIncompleti(CartellaDocumentiVariante());
}
