#include "core/backup/FileBackup.h"
#include "core/backup/Residui.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace {

const char *const kEstensioni[] = {"mdb", "rvf", "ann", "avi", "wav", "jpg", "tiff", "bmp", "gif", "png"};

// Formats that carry their own compression: deflating them again costs
// most of the time of a backup and gains a percent or two.
bool giaCompresso(const QString &nome)
{
    const QString e = QFileInfo(nome).suffix().toLower();
    return e == QLatin1String("jpg") || e == QLatin1String("png") || e == QLatin1String("gif");
}

bool eArchivioSqlite(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

struct VoceFileBackup {
    QString nome;       // in the zip, "/" separated; directories end in "/"
    QString sorgente;   // the file read ('' for a directory)
    QString originale;  // the file in the archive folder
    qint64 byte = 0;
    // An archive's copy, open already: its name is gone from the disk.
    std::shared_ptr<QFile> copia;
};

void raccogli(const QDir &radice, const QString &cartella, std::vector<VoceFileBackup> *voci)
{
    const QDir dir(cartella);
    const QFileInfoList elementi =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                          QDir::Name | QDir::DirsLast);
    for (const QFileInfo &fi : elementi) {
        const QString relativo = radice.relativeFilePath(fi.absoluteFilePath());
        if (fi.isDir()) {
            voci->push_back({relativo + QLatin1Char('/'), QString(), fi.absoluteFilePath(), 0, {}});
            raccogli(radice, fi.absoluteFilePath(), voci);
        } else if (FileDaSalvare(fi.fileName())) {
            voci->push_back({relativo, fi.absoluteFilePath(), fi.absoluteFilePath(), fi.size(), {}});
        }
    }
}

struct StatoZip {
    CreazioneZip *creazione = nullptr;
    const std::vector<VoceFileBackup> *voci = nullptr;
    std::vector<qint64> cumulati;  // bytes of the entries before each one
    qint64 totale = 0;
    int ultimoPercento = -1;
    int ultimaVoce = -1;
    bool annullata = false;

    // Bytes done so far: the bar moves with them, not with the count of
    // entries, so it neither stands still over a large archive nor races
    // over thousands of small images.
    void avanza(size_t voce, qint64 letti)
    {
        if (!creazione->progresso)
            return;
        const qint64 fatti = cumulati[voce] + letti;
        const int percento = totale > 0 ? int(std::clamp<qint64>(fatti * 100 / totale, 0, 100)) : 0;
        if (percento == ultimoPercento && int(voce) == ultimaVoce)
            return;
        ultimoPercento = percento;
        ultimaVoce = int(voce);
        creazione->progresso(percento, QFileInfo((*voci)[voce].originale).fileName());
    }
    bool fermare()
    {
        if (!annullata && creazione->annullare && creazione->annullare())
            annullata = true;
        return annullata;
    }
};

// A file read for the zip through our own source, so that progress and
// "Annulla" are followed inside each file, not only between files.
struct SorgenteFile {
    // The file read: opened here by name, or the copy of an archive open
    // already (rewound instead).
    std::shared_ptr<QFile> file;
    bool giaAperto = false;
    qint64 dimensione = 0;
    time_t data = 0;
    StatoZip *stato = nullptr;
    size_t voce = 0;
    qint64 letti = 0;
    zip_error_t errore;
};

zip_int64_t leggiSorgente(void *dati, void *dove, zip_uint64_t quanti, zip_source_cmd_t comando)
{
    auto *s = static_cast<SorgenteFile *>(dati);
    switch (comando) {
    case ZIP_SOURCE_OPEN:
        if (s->giaAperto ? !s->file->seek(0) : !s->file->open(QIODevice::ReadOnly)) {
            zip_error_set(&s->errore, ZIP_ER_OPEN, 0);
            return -1;
        }
        s->letti = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        if (s->stato->fermare()) {
            zip_error_set(&s->errore, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        const qint64 n = s->file->read(static_cast<char *>(dove), qint64(quanti));
        if (n < 0) {
            zip_error_set(&s->errore, ZIP_ER_READ, 0);
            return -1;
        }
        s->letti += n;
        s->stato->avanza(s->voce, s->letti);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        if (!s->giaAperto)
            s->file->close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(dove);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->dimensione);
        st->mtime = s->data;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->errore, dove, quanti);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->errore);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->errore, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

QString testoErroreZip(zip_t *za)
{
    return QString::fromLocal8Bit(zip_strerror(za));
}

} // namespace

QString NomeFileBackup(const QDate &giorno)
{
    return QStringLiteral("Archivio_Pazienti_") + giorno.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".Zip");
}

QString PercorsoFileBackup(const QString &cartella, const QDate &giorno)
{
    QString c = cartella;
    while (c.size() > 1 && (c.endsWith(QLatin1Char('/')) || c.endsWith(QLatin1Char('\\'))))
        c.chop(1);
    if (c == QLatin1String("/"))
        return c + NomeFileBackup(giorno);
    return c + QLatin1Char('/') + NomeFileBackup(giorno);
}

bool FileDaSalvare(const QString &nomeFile)
{
    const int punto = nomeFile.lastIndexOf(QLatin1Char('.'));
    if (punto < 0)
        return false;
    const QString estensione = nomeFile.mid(punto + 1);
    for (const char *e : kEstensioni)
        if (estensione.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CopiaCoerenteArchivio(const QString &origine, const QString &destinazione, QString *errore)
{
    sqlite3 *sorgente = nullptr;
    sqlite3 *copia = nullptr;
    auto chiudi = [&] {
        sqlite3_close_v2(copia);
        sqlite3_close_v2(sorgente);
    };
    auto fallisci = [&](sqlite3 *db, const QString &file) {
        if (errore)
            *errore = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file),
                                                   QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        chiudi();
        QFile::remove(destinazione);
        return false;
    };
    // Read-write (never created): a journal left by a crash is rolled back
    // first, as any connection would, instead of failing the copy.
    if (sqlite3_open_v2(QFile::encodeName(origine).constData(), &sorgente, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fallisci(sorgente, origine);
    // A commit under way elsewhere holds the file for a moment: wait for it
    // as the program's own connections do.
    sqlite3_busy_timeout(sorgente, 10000);
    if (sqlite3_open_v2(QFile::encodeName(destinazione).constData(), &copia,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fallisci(copia, destinazione);
    // A throw-away file: no journal, no syncing.
    sqlite3_exec(copia, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *b = sqlite3_backup_init(copia, "main", sorgente, "main");
    if (!b)
        return fallisci(copia, destinazione);
    // All pages in one step, under one read lock: the copy is the archive at
    // one instant.
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        if (errore)
            *errore = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(origine), QString::fromUtf8(sqlite3_errstr(rc)));
        chiudi();
        QFile::remove(destinazione);
        return false;
    }
    chiudi();
    return true;
}

CreazioneZip::Esito CreazioneZip::crea(const QString &cartellaArchivi, const QString &fileZip)
{
    m_errore.clear();
    const QDir radice(cartellaArchivi);
    if (!radice.exists()) {
        m_errore = QStringLiteral("La cartella %1 non esiste.").arg(QDir::toNativeSeparators(cartellaArchivi));
        return Fallita;
    }
    std::vector<VoceFileBackup> voci;
    raccogli(radice, radice.absolutePath(), &voci);

    auto fermato = [this] { return annullare && annullare(); };

    // Whatever earlier backups into this folder left unfinished.
    const QFileInfo finale(fileZip);
    RimuoviZipIncompleti(finale.absolutePath());

    // The archives first, each copied as it stands at one instant, under a
    // lock that keeps other instances from taking the copies for leftovers.
    QTemporaryDir copie(ModelloCopieBackup(cartellaTemporanea.isEmpty() ? QDir::tempPath() : cartellaTemporanea));
    if (!copie.isValid()) {
        m_errore = copie.errorString();
        return Fallita;
    }
    std::unique_ptr<QLockFile> bloccoCopie = BloccaCopieBackup(copie.path());
    if (!bloccoCopie) {
        m_errore = QStringLiteral("%1: impossibile creare il blocco delle copie degli archivi")
                       .arg(QDir::toNativeSeparators(copie.path()));
        return Fallita;
    }
    int numeroCopia = 0;
    for (VoceFileBackup &v : voci) {
        if (v.sorgente.isEmpty() || !v.nome.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
            || !eArchivioSqlite(v.sorgente))
            continue;
        if (progresso)
            progresso(0, QFileInfo(v.originale).fileName());
        if (fermato())
            return Annullata;
        const QString copia = copie.filePath(QStringLiteral("%1.db").arg(++numeroCopia));
        if (!CopiaCoerenteArchivio(v.sorgente, copia, &m_errore))
            return Fallita;
        v.sorgente = copia;
        v.byte = QFileInfo(copia).size();
    }
    // The copies are opened and their names removed at once: a copy of the
    // clinical archive then lives only as long as this process, whatever
    // ends it, instead of lingering in the temporary folder.
    for (VoceFileBackup &v : voci) {
        if (!v.sorgente.startsWith(copie.path() + QLatin1Char('/')))
            continue;
        v.copia = std::make_shared<QFile>(v.sorgente);
        if (!v.copia->open(QIODevice::ReadOnly)) {
            m_errore = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(v.sorgente), v.copia->errorString());
            return Fallita;
        }
    }
    bloccoCopie.reset();
    copie.remove();
    if (fermato())
        return Annullata;

    // Written under a unique name beside the final one, renamed when whole.
    QTemporaryFile provvisorio(ModelloZipIncompleto(finale.absoluteFilePath()));
    if (!provvisorio.open()) {
        m_errore = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(finale.absolutePath()), provvisorio.errorString());
        return Fallita;
    }
    provvisorio.close();
    const QString nomeProvvisorio = provvisorio.fileName();
    // Held until the zip has its final name: the next start of any instance
    // on this machine removes the zip at once should this process die, and
    // never while it runs. The destination itself may be shared, so the
    // lock is kept where the copies are, on this machine. Without it the
    // zip is judged by its age alone, as another workstation's is.
    std::unique_ptr<QLockFile> bloccoZip = BloccaZipIncompleto(
        nomeProvvisorio, cartellaTemporanea.isEmpty() ? QDir::tempPath() : cartellaTemporanea);

    StatoZip stato;
    stato.creazione = this;
    stato.voci = &voci;
    for (const VoceFileBackup &v : voci) {
        stato.cumulati.push_back(stato.totale);
        stato.totale += v.byte;
    }

    int codice = 0;
    zip_t *za = zip_open(QFile::encodeName(nomeProvvisorio).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codice);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, codice);
        m_errore = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileZip), QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return Fallita;
    }
    auto fallisci = [&](const QString &motivo) {
        m_errore = motivo;
        zip_discard(za);
        return Fallita;
    };
    for (const VoceFileBackup &v : voci) {
        const QByteArray nome = v.nome.toUtf8();
        if (v.sorgente.isEmpty()) {
            if (zip_dir_add(za, nome.constData(), ZIP_FL_ENC_UTF_8) < 0)
                return fallisci(testoErroreZip(za));
            continue;
        }
        auto *sorgente = new SorgenteFile;
        sorgente->giaAperto = bool(v.copia);
        sorgente->file = v.copia ? v.copia : std::make_shared<QFile>(v.sorgente);
        sorgente->dimensione = v.byte;
        // The archive's own date, not the moment of its copy.
        sorgente->data = time_t(QFileInfo(v.originale).lastModified().toSecsSinceEpoch());
        sorgente->stato = &stato;
        sorgente->voce = size_t(&v - voci.data());
        zip_error_init(&sorgente->errore);
        zip_source_t *src = zip_source_function(za, leggiSorgente, sorgente);
        if (!src) {
            zip_error_fini(&sorgente->errore);
            delete sorgente;
            return fallisci(QDir::toNativeSeparators(v.originale) + QStringLiteral(": ") + testoErroreZip(za));
        }
        const zip_int64_t indice = zip_file_add(za, nome.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice < 0) {
            zip_source_free(src);
            return fallisci(QDir::toNativeSeparators(v.originale) + QStringLiteral(": ") + testoErroreZip(za));
        }
        if (giaCompresso(v.nome))
            zip_set_file_compression(za, zip_uint64_t(indice), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, zip_uint64_t(indice), ZIP_CM_DEFLATE, 6);
    }
    if (voci.empty())
        return fallisci(QStringLiteral("La cartella %1 non contiene file da salvare.")
                            .arg(QDir::toNativeSeparators(cartellaArchivi)));

    if (zip_close(za) < 0) {
        const bool annullata = stato.annullata || zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
        const QString motivo = testoErroreZip(za);
        zip_discard(za);
        if (annullata)
            return Annullata;
        m_errore = QDir::toNativeSeparators(fileZip) + QStringLiteral(": ") + motivo;
        return Fallita;
    }
    if (fermato())
        return Annullata;
    // The unique name was created private to this user; the backup gets
    // what a file written in place would have had: the earlier file's
    // permissions, else the default ones. Another user of the practice may
    // have to restore from it.
    {
        const QByteArray finaleC = QFile::encodeName(fileZip);
        struct stat st;
        mode_t modo;
        if (::stat(finaleC.constData(), &st) == 0) {
            modo = st.st_mode & 07777;
        } else {
            const mode_t maschera = ::umask(0);
            ::umask(maschera);
            modo = 0666 & ~maschera;
        }
        ::chmod(QFile::encodeName(nomeProvvisorio).constData(), modo);
    }
    // rename() replaces the earlier file of the day in one step.
    if (std::rename(QFile::encodeName(nomeProvvisorio).constData(), QFile::encodeName(fileZip).constData()) != 0) {
        m_errore = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileZip), QString::fromLocal8Bit(std::strerror(errno)));
        return Fallita;
    }
    provvisorio.setAutoRemove(false);
    bloccoZip.reset();
    if (progresso)
        progresso(100, QString());
    return Riuscita;
}

QString CartellaUltimoBackup()
{
    const QString ultima = gConfig ? gConfig->UltimaCartellaBackup : QString();
    if (!ultima.isEmpty() && QFileInfo(ultima).isDir())
        return QDir::cleanPath(ultima);
    return QDir::homePath();
}
