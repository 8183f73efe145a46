#include "core/backup/Ripristino.h"
#include "core/archivi/Archivio.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <sys/stat.h>
#include <zip.h>

namespace {

const QString kPrefissoBackup = QStringLiteral("Archivio_Pazienti_");
const QString kNonModificato = QStringLiteral("L'archivio attuale non è stato modificato.");

// The files SQLite keeps beside an archive while it is being written.
const QStringList kSuffissiDiario{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

struct VoceZip {
    zip_uint64_t indice = 0;
    QString percorso;  // relative, "/"-separated
    bool cartella = false;
};

QString testoErroreZipRipristino(zip_error_t *errore)
{
    return QString::fromLocal8Bit(zip_error_strerror(errore));
}

class ZipLetto
{
public:
    ~ZipLetto()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool apri(const QString &percorso, QString *errore)
    {
        int codice = 0;
        m_zip = zip_open(QFile::encodeName(percorso).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codice);
        if (!m_zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, codice);
            *errore = testoErroreZipRipristino(&e);
            zip_error_fini(&e);
            return false;
        }
        return true;
    }
    zip_t *zip() const { return m_zip; }

private:
    zip_t *m_zip = nullptr;
};

bool collegamento(zip_t *zip, zip_uint64_t indice)
{
    zip_uint8_t sistema = 0;
    zip_uint32_t attributi = 0;
    if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &attributi) != 0)
        return false;
    return sistema == ZIP_OPSYS_UNIX && ((attributi >> 16) & S_IFMT) == S_IFLNK;
}

// Every entry, checked before a single byte is written anywhere.
bool leggiVoci(zip_t *zip, QList<VoceZip> *voci, QString *errore)
{
    const zip_int64_t numero = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < numero; ++i) {
        const char *nome = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!nome) {
            *errore = QStringLiteral("Il file di backup è danneggiato. ") + kNonModificato + QLatin1Char('\n')
                + testoErroreZipRipristino(zip_get_error(zip));
            return false;
        }
        const QString testo = QString::fromUtf8(nome);
        const QString motivo = MotivoVoceNonAmmessa(testo, collegamento(zip, zip_uint64_t(i)));
        if (!motivo.isEmpty()) {
            *errore = QStringLiteral("Il file di backup contiene un file che verrebbe scritto fuori dalla cartella "
                                     "degli archivi: il ripristino non è consentito. ")
                + kNonModificato + QLatin1Char('\n') + testo + QStringLiteral(": ") + motivo;
            return false;
        }
        VoceZip v;
        v.indice = zip_uint64_t(i);
        QString percorso = testo;
        percorso.replace(QLatin1Char('\\'), QLatin1Char('/'));
        v.cartella = percorso.endsWith(QLatin1Char('/'));
        QStringList parti = percorso.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        parti.removeAll(QStringLiteral("."));
        if (parti.isEmpty())
            continue;
        // A journal beside an archive would be played back into it when it
        // is opened: it belongs to whatever was being written when the zip
        // was made, not to the archive the backup holds.
        if (!v.cartella && std::any_of(kSuffissiDiario.cbegin(), kSuffissiDiario.cend(), [&](const QString &suffisso) {
                return parti.last().endsWith(suffisso, Qt::CaseInsensitive);
            }))
            continue;
        v.percorso = parti.join(QLatin1Char('/'));
        voci->append(v);
    }
    return true;
}

// The three archives sit in the zip's root; a backup written elsewhere may
// have changed the case of their names, so they are matched without regard
// to it and unpacked under the names the program opens.
bool mappaArchivi(QList<VoceZip> &voci, QString *errore)
{
    QStringList mancanti;
    for (TipoArchivio tipo : TipiArchivio()) {
        const QString nome = NomeFileArchivio(tipo);
        bool trovato = false;
        for (VoceZip &v : voci) {
            if (!v.cartella && !v.percorso.contains(QLatin1Char('/'))
                && v.percorso.compare(nome, Qt::CaseInsensitive) == 0) {
                v.percorso = nome;
                trovato = true;
                break;
            }
        }
        if (!trovato)
            mancanti << nome;
    }
    if (mancanti.isEmpty())
        return true;
    *errore = QStringLiteral("Il file selezionato non contiene un backup completo degli archivi. ") + kNonModificato
        + QLatin1Char('\n') + QStringLiteral("Mancano: ") + mancanti.join(QStringLiteral(", "));
    return false;
}

// Unpacks one entry; libzip checks the entry's CRC when the data is read to
// its end.
bool estraiFile(zip_t *zip, const VoceZip &v, const QString &destinazione, QString *errore, bool *scrittura)
{
    *scrittura = false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, v.indice, 0, &stat) != 0) {
        *errore = testoErroreZipRipristino(zip_get_error(zip));
        return false;
    }
    zip_file_t *file = zip_fopen_index(zip, v.indice, 0);
    if (!file) {
        *errore = testoErroreZipRipristino(zip_get_error(zip));
        return false;
    }
    QFile uscita(destinazione);
    if (!uscita.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(file);
        *errore = uscita.errorString();
        *scrittura = true;
        return false;
    }
    QByteArray blocco(1 << 16, Qt::Uninitialized);
    zip_uint64_t totale = 0;
    for (;;) {
        const zip_int64_t letti = zip_fread(file, blocco.data(), zip_uint64_t(blocco.size()));
        if (letti < 0) {
            *errore = testoErroreZipRipristino(zip_file_get_error(file));
            zip_fclose(file);
            return false;
        }
        if (letti == 0)
            break;
        if (uscita.write(blocco.constData(), letti) != letti) {
            *errore = uscita.errorString();
            *scrittura = true;
            zip_fclose(file);
            return false;
        }
        totale += zip_uint64_t(letti);
    }
    const int chiusura = zip_fclose(file);
    if (chiusura != 0) {
        zip_error_t e;
        zip_error_init_with_code(&e, chiusura);
        *errore = testoErroreZipRipristino(&e);
        zip_error_fini(&e);
        return false;
    }
    if ((stat.valid & ZIP_STAT_SIZE) && totale != stat.size) {
        *errore = QStringLiteral("lunghezza errata");
        return false;
    }
    if (!uscita.flush()) {
        *errore = uscita.errorString();
        *scrittura = true;
        return false;
    }
    return true;
}

// An unpacked archive is ours and whole. Opened read-only under a name of
// its own, so the program's connections are not touched.
bool verificaArchivio(const QString &percorso, QString *errore)
{
    const QString nomeConnessione = QStringLiteral("verificaRipristino-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConnessione);
        QUrl url = QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *errore = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
                *errore = q.lastError().text();
            } else if (q.value(0).toInt() != kOcupraApplicationId) {
                *errore = QStringLiteral("non è un archivio del programma");
            } else if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
                *errore = q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                *errore = q.value(0).toString();
            } else {
                ok = true;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConnessione);
    return ok;
}

QStringList fileRelativi(const QString &radice)
{
    QStringList elenco;
    QDirIterator it(radice, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(radice);
    while (it.hasNext())
        elenco << base.relativeFilePath(it.next());
    elenco.sort();
    return elenco;
}

bool creaCartelle(const QString &cartella, QStringList *create)
{
    // The missing folders, outermost first, so that a rollback can remove
    // them innermost first.
    // Walked up by name: QDir::cdUp() refuses to step into a parent that
    // does not exist either, which is just the case of a nested folder.
    QStringList mancanti;
    QString c = QDir::cleanPath(QFileInfo(cartella).absoluteFilePath());
    while (!QFileInfo(c).isDir()) {
        mancanti.prepend(c);
        const QString genitore = QFileInfo(c).path();
        if (genitore == c)
            return false;
        c = genitore;
    }
    for (const QString &c : std::as_const(mancanti)) {
        if (!QDir().mkdir(c))
            return false;
        create->append(c);
    }
    return true;
}

// The exchange of files in the archive folder, recorded step by step so
// that it can be undone whatever step failed.
class Scambio
{
public:
    Scambio(QString cartella, QString nuovi, QString vecchi)
        : m_cartella(std::move(cartella)), m_nuovi(std::move(nuovi)), m_vecchi(std::move(vecchi))
    {
    }

    bool esegui(const QStringList &daSpostare, const QStringList &daEntrare, QString *errore)
    {
        for (const QString &rel : daSpostare) {
            if (!sposta(m_cartella + QLatin1Char('/') + rel, m_vecchi + QLatin1Char('/') + rel, nullptr, errore))
                return false;
            m_spostati << rel;
        }
        for (const QString &rel : daEntrare) {
            const QString destinazione = m_cartella + QLatin1Char('/') + rel;
            if (QFileInfo::exists(destinazione) || QFileInfo(destinazione).isSymLink()) {
                if (!sposta(destinazione, m_vecchi + QLatin1Char('/') + rel, nullptr, errore))
                    return false;
                m_spostati << rel;
            }
            if (!sposta(m_nuovi + QLatin1Char('/') + rel, destinazione, &m_cartelleCreate, errore))
                return false;
            m_entrati << rel;
        }
        return true;
    }

    // Puts the previous files back. True when every one is back in place.
    bool annulla()
    {
        bool ok = true;
        for (auto it = m_entrati.crbegin(); it != m_entrati.crend(); ++it)
            QFile::remove(m_cartella + QLatin1Char('/') + *it);
        for (auto it = m_spostati.crbegin(); it != m_spostati.crend(); ++it)
            ok = QFile::rename(m_vecchi + QLatin1Char('/') + *it, m_cartella + QLatin1Char('/') + *it) && ok;
        for (auto it = m_cartelleCreate.crbegin(); it != m_cartelleCreate.crend(); ++it)
            QDir().rmdir(*it);
        m_entrati.clear();
        m_spostati.clear();
        m_cartelleCreate.clear();
        return ok;
    }

private:
    static bool sposta(const QString &da, const QString &a, QStringList *cartelleCreate, QString *errore)
    {
        QStringList create;
        if (!creaCartelle(QFileInfo(a).absolutePath(), cartelleCreate ? cartelleCreate : &create)) {
            *errore = QStringLiteral("Impossibile creare la cartella \"%1\".")
                          .arg(QDir::toNativeSeparators(QFileInfo(a).absolutePath()));
            return false;
        }
        if (!QFile::rename(da, a)) {
            *errore = QStringLiteral("Impossibile spostare \"%1\" in \"%2\".")
                          .arg(QDir::toNativeSeparators(da), QDir::toNativeSeparators(a));
            return false;
        }
        return true;
    }

    QString m_cartella, m_nuovi, m_vecchi;
    QStringList m_spostati, m_entrati, m_cartelleCreate;
};

} // namespace

bool NomeFileBackupValido(const QString &nomeFile)
{
    return nomeFile.startsWith(kPrefissoBackup);
}

QString DataDaNomeBackup(const QString &nomeFile)
{
    QString data = nomeFile.mid(18);
    const int punto = data.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        data.truncate(punto);
    data.replace(QLatin1Char('_'), QLatin1Char('/'));
    return data;
}

QString MotivoVoceNonAmmessa(const QString &nomeVoce, bool collegamento)
{
    if (collegamento)
        return QStringLiteral("collegamento simbolico");
    if (nomeVoce.isEmpty())
        return QStringLiteral("nome vuoto");
    if (nomeVoce.startsWith(QLatin1Char('/')) || nomeVoce.startsWith(QLatin1Char('\\')))
        return QStringLiteral("percorso assoluto");
    if (nomeVoce.contains(QLatin1Char(':')))
        return QStringLiteral("percorso con unità");
    if (nomeVoce.contains(QChar(0)))
        return QStringLiteral("nome non valido");
    const QStringList parti = nomeVoce.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (parti.contains(QStringLiteral("..")))
        return QStringLiteral("percorso con \"..\"");
    return QString();
}

EsitoRipristino RipristinaDaZip(const QString &fileZip, const QString &cartellaArchivi, const PassiRipristino &passi,
                                QString *messaggio)
{
    QString errore;
    const auto rifiuta = [&](const QString &testo) {
        *messaggio = testo;
        return EsitoRipristino::Rifiutato;
    };
    const QFileInfo infoCartella(cartellaArchivi);
    if (!infoCartella.isDir())
        return rifiuta(QStringLiteral("La cartella degli archivi \"%1\" non esiste. ")
                           .arg(QDir::toNativeSeparators(cartellaArchivi))
                       + kNonModificato);
    const QString cartella = infoCartella.canonicalFilePath();

    ZipLetto zip;
    if (!zip.apri(fileZip, &errore))
        return rifiuta(QStringLiteral("Il file di backup è danneggiato o non è leggibile. ") + kNonModificato
                       + QLatin1Char('\n') + errore);
    QList<VoceZip> voci;
    if (!leggiVoci(zip.zip(), &voci, &errore))
        return rifiuta(errore);
    if (!mappaArchivi(voci, &errore))
        return rifiuta(errore);

    // Beside the archive folder, so that moving the files in is a rename on
    // the same disk and never a copy that could stop half-way.
    const QDir genitore = QFileInfo(cartella).dir();
    const QString nomeBase = QFileInfo(cartella).fileName();
    QTemporaryDir nuovi(genitore.filePath(QLatin1Char('.') + nomeBase + QStringLiteral("-ripristino-XXXXXX")));
    if (!nuovi.isValid())
        return rifiuta(QStringLiteral("Impossibile creare la cartella di lavoro per il ripristino accanto a \"%1\". ")
                           .arg(QDir::toNativeSeparators(cartella))
                       + kNonModificato + QLatin1Char('\n') + nuovi.errorString());

    // The share counts files only: the folders our backups store after
    // them would otherwise keep the bar short of its end.
    const qsizetype numeroFile = std::count_if(voci.cbegin(), voci.cend(), [](const VoceZip &v) { return !v.cartella; });
    qsizetype estratti = 0;
    for (int i = 0; i < voci.size(); ++i) {
        const VoceZip &v = voci.at(i);
        const QString destinazione = nuovi.filePath(v.percorso);
        if (v.cartella) {
            if (!QDir().mkpath(destinazione))
                return rifiuta(QStringLiteral("Impossibile creare la cartella \"%1\". ").arg(v.percorso) + kNonModificato);
            continue;
        }
        bool scrittura = true;
        if (!QDir().mkpath(QFileInfo(destinazione).absolutePath())
            || !estraiFile(zip.zip(), v, destinazione, &errore, &scrittura)) {
            // A full disk is not a damaged backup.
            if (scrittura)
                return rifiuta(QStringLiteral("Impossibile scrivere \"%1\" nella cartella di lavoro accanto agli "
                                              "archivi: controllare che lo spazio su disco sia sufficiente. ")
                                   .arg(v.percorso)
                               + kNonModificato + QLatin1Char('\n') + errore);
            return rifiuta(QStringLiteral("Il file di backup è danneggiato: impossibile estrarre \"%1\". ")
                               .arg(v.percorso)
                           + kNonModificato + QLatin1Char('\n') + errore);
        }
        if (passi.avanzamento)
            passi.avanzamento(QFileInfo(v.percorso).fileName(), int(++estratti * 100 / numeroFile));
    }

    for (TipoArchivio tipo : TipiArchivio()) {
        const QString nome = NomeFileArchivio(tipo);
        if (!verificaArchivio(nuovi.filePath(nome), &errore))
            return rifiuta(QStringLiteral("L'archivio \"%1\" contenuto nel backup è danneggiato o non appartiene al "
                                          "programma. ")
                               .arg(nome)
                           + kNonModificato + QLatin1Char('\n') + errore);
    }

    QTemporaryDir vecchi(genitore.filePath(QLatin1Char('.') + nomeBase + QStringLiteral("-precedente-XXXXXX")));
    if (!vecchi.isValid())
        return rifiuta(QStringLiteral("Impossibile creare la cartella di lavoro per il ripristino accanto a \"%1\". ")
                           .arg(QDir::toNativeSeparators(cartella))
                       + kNonModificato + QLatin1Char('\n') + vecchi.errorString());

    // A journal left beside an old archive would be played back into the
    // restored one when it is opened: it goes aside with the old files.
    QStringList daSpostare;
    for (TipoArchivio tipo : TipiArchivio())
        for (const QString &suffisso : kSuffissiDiario) {
            const QString nome = NomeFileArchivio(tipo) + suffisso;
            if (QFileInfo::exists(cartella + QLatin1Char('/') + nome))
                daSpostare << nome;
        }

    if (passi.chiudiConnessioni)
        passi.chiudiConnessioni();
    Scambio scambio(cartella, nuovi.path(), vecchi.path());
    QString causa;
    bool scambiato = scambio.esegui(daSpostare, fileRelativi(nuovi.path()), &causa);
    if (scambiato) {
        if (!passi.apriConnessioni || passi.apriConnessioni(&causa))
            return EsitoRipristino::Riuscito;
        if (passi.chiudiConnessioni)
            passi.chiudiConnessioni();
    }

    // Anything short of open archives puts the previous ones back.
    const bool rimessi = scambio.annulla();
    if (!rimessi)
        vecchi.setAutoRemove(false);
    QString riapertura;
    const bool riaperti = rimessi && (!passi.apriConnessioni || passi.apriConnessioni(&riapertura));
    if (riaperti) {
        *messaggio = QStringLiteral("Errore durante il ripristino dell'archivio: è stato rimesso al suo posto "
                                    "l'archivio precedente.")
            + QLatin1Char('\n') + causa;
        return EsitoRipristino::Ripristinato;
    }
    *messaggio = QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza.") + QLatin1Char('\n')
        + causa;
    if (!rimessi)
        *messaggio += QLatin1Char('\n')
            + QStringLiteral("I file dell'archivio precedente sono nella cartella \"%1\".")
                  .arg(QDir::toNativeSeparators(vecchi.path()));
    else if (!riapertura.isEmpty())
        *messaggio += QLatin1Char('\n') + riapertura;
    return EsitoRipristino::ConnessioniChiuse;
}
