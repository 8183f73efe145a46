#include "core/backup/Ripristino.h"
#include "core/archivi/Archivio.h"
#include "core/backup/ScambioArchivi.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <zip.h>

namespace {

const QString kPrefissoBackup = QStringLiteral("Archivio_Pazienti_");
const QString kNonModificato = QStringLiteral("L'archivio attuale non è stato modificato.");

// Left free on the disk beyond the backup's files: the journals of the
// archives once they are reopened, and whatever else the program writes.
constexpr qint64 kRiservaSpazioRipristino = qint64(64) << 20;

std::function<qint64(const QString &)> &misuraSpazioRipristino()
{
    static std::function<qint64(const QString &)> misura;
    return misura;
}

// Bytes free for this user on the disk of the folder; -1 when unknown,
// with the system's reason.
qint64 spazioLiberoRipristino(const QString &cartella, QString *causa)
{
    if (misuraSpazioRipristino())
        return misuraSpazioRipristino()(cartella);
    struct statvfs disco;
    if (::statvfs(QFile::encodeName(cartella).constData(), &disco) != 0) {
        *causa = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const quint64 liberi = quint64(disco.f_bavail) * quint64(disco.f_frsize);
    return liberi > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(liberi);
}

struct VoceZip {
    zip_uint64_t indice = 0;
    QString percorso;  // relative, "/"-separated
    bool cartella = false;
    QString nome;      // as stored in the zip
    zip_uint64_t byte = 0;       // declared size
    zip_uint64_t compressi = 0;  // bytes stored
    int metodo = ZIP_CM_STORE;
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
        const QStringList &diari = SuffissiDiarioSqlite();
        if (!v.cartella && std::any_of(diari.cbegin(), diari.cend(), [&](const QString &suffisso) {
                return parti.last().endsWith(suffisso, Qt::CaseInsensitive);
            }))
            continue;
        const QString riservato = MotivoNomeRiservatoAlRipristino(parti.join(QLatin1Char('/')));
        if (!riservato.isEmpty()) {
            *errore = QStringLiteral("Il file di backup contiene \"%1\", che prenderebbe il posto di un file che il "
                                     "programma usa durante il ripristino: nessun backup del programma lo contiene, il "
                                     "ripristino non è consentito. ")
                          .arg(testo)
                + kNonModificato + QLatin1Char('\n') + riservato;
            return false;
        }
        v.percorso = parti.join(QLatin1Char('/'));
        v.nome = testo;
        zip_stat_t stat;
        zip_stat_init(&stat);
        const zip_uint64_t servono = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
        if (zip_stat_index(zip, v.indice, 0, &stat) != 0 || (stat.valid & servono) != servono) {
            *errore = QStringLiteral("Il file di backup è danneggiato. ") + kNonModificato + QLatin1Char('\n') + testo
                + QStringLiteral(": ") + testoErroreZipRipristino(zip_get_error(zip));
            return false;
        }
        v.byte = stat.size;
        v.compressi = stat.comp_size;
        v.metodo = stat.comp_method;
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
        // Never more than the entry declared, whatever its data unpack to:
        // the sizes were weighed against the disk before anything was
        // written.
        if (totale + zip_uint64_t(letti) > stat.size) {
            *errore = QStringLiteral("il file contiene più dei %1 byte dichiarati").arg(QLocale().toString(stat.size));
            zip_fclose(file);
            return false;
        }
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

// A table each kind of archive has and the others lack: a backup whose
// archives were put under each other's names would otherwise be told
// apart only by their versions, if at all.
QString tabellaDelTipoRipristino(TipoArchivio tipo)
{
    switch (tipo) {
    case TipoArchivio::CartellaClinica:
        return QStringLiteral("Anagrafica");
    case TipoArchivio::Lookups:
        return QStringLiteral("ListaAllergeni");
    case TipoArchivio::Standards:
        break;
    }
    return QStringLiteral("Comuni");
}

enum class EsitoVerificaArchivio { Valido, Estraneo, AltroArchivio, PiuRecente };

// An unpacked archive is ours, whole, the kind its name says, and of a
// version this program opens. Opened read-only under a name of its own, so
// the program's connections are not touched. *trovato: the kind it is
// instead (AltroArchivio).
EsitoVerificaArchivio verificaArchivio(const QString &percorso, TipoArchivio tipo, QString *errore, TipoArchivio *trovato)
{
    const QString nomeConnessione = QStringLiteral("verificaRipristino-") + QUuid::createUuid().toString(QUuid::Id128);
    EsitoVerificaArchivio esito = EsitoVerificaArchivio::Estraneo;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConnessione);
        QUrl url = QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        const auto haTabella = [&db](const QString &tabella) {
            QSqlQuery t(db);
            t.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
            t.addBindValue(tabella);
            return t.exec() && t.next();
        };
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
            } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                *errore = q.lastError().text();
            } else {
                const int versione = q.value(0).toInt();
                esito = EsitoVerificaArchivio::Valido;
                if (!haTabella(tabellaDelTipoRipristino(tipo)))
                    for (TipoArchivio altro : TipiArchivio())
                        if (altro != tipo && haTabella(tabellaDelTipoRipristino(altro))) {
                            *trovato = altro;
                            esito = EsitoVerificaArchivio::AltroArchivio;
                        }
                // This version could not open it once in place.
                if (esito == EsitoVerificaArchivio::Valido && versione > VersioneSchema(tipo))
                    esito = EsitoVerificaArchivio::PiuRecente;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConnessione);
    return esito;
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

// Sizes a zip declares are whatever its maker wrote: their sum stops at the
// largest value instead of wrapping round to a small one.
zip_uint64_t sommaSatura(zip_uint64_t a, zip_uint64_t b)
{
    return b > std::numeric_limits<zip_uint64_t>::max() - a ? std::numeric_limits<zip_uint64_t>::max() : a + b;
}

// Room the disk must keep beyond the files the backup unpacks. The fixed
// part (kRiservaSpazioRipristino) serves the program itself; the rest grows
// with what is restored:
// - the largest archive once more: an archive from an older version is
//   migrated as it opens, and the next compaction rewrites it, each with a
//   journal that can reach its own size;
// - a tenth of the whole backup: the images and documents the practice adds
//   in the days after, before anyone makes room. A disk that a restore
//   leaves nearly full fails at the next save instead.
zip_uint64_t riservaDopoRipristino(zip_uint64_t totale, zip_uint64_t maggioreArchivio)
{
    return std::max({zip_uint64_t(kRiservaSpazioRipristino), maggioreArchivio, totale / 10});
}

// Rounded so that the figures never make the need look smaller nor the
// room larger.
QString megabyteRipristino(zip_uint64_t byte, bool perEccesso)
{
    const zip_uint64_t arrotondamento = perEccesso ? (zip_uint64_t(1) << 20) - 1 : 0;
    return QLocale().toString((sommaSatura(byte, arrotondamento)) >> 20);
}

// The entries' sizes weighed before anything is written: each must be one
// a backup of ours can hold, the entries must not share their data (a zip
// made to unpack the same bytes many times), and all they declare must fit
// the disk with room to spare. How much the data shrank is no measure: a
// page scanned as a bitmap shrinks a hundred times and more. What an entry
// declares is what it may write: the extraction stops any entry at its
// declared size, so a zip made to fill the disk is refused here whatever
// its header says.
bool controllaDimensioni(const QList<VoceZip> &voci, const QString &fileZip, const QString &cartellaLavoro,
                         QString *errore)
{
    zip_uint64_t totale = 0;
    zip_uint64_t compressi = 0;
    zip_uint64_t maggioreArchivio = 0;
    QStringList archivi;
    for (TipoArchivio tipo : TipiArchivio())
        archivi << NomeFileArchivio(tipo);
    for (const VoceZip &v : voci) {
        if (v.cartella)
            continue;
        const QString motivo = MotivoDimensioneNonAmmessa(v.byte, v.compressi, v.metodo);
        if (!motivo.isEmpty()) {
            *errore = QStringLiteral("Il file di backup contiene un file che nessun backup del programma può contenere: "
                                     "il ripristino non è consentito. ")
                + kNonModificato + QLatin1Char('\n') + v.nome + QStringLiteral(": ") + motivo;
            return false;
        }
        totale = sommaSatura(totale, v.byte);
        compressi = sommaSatura(compressi, v.compressi);
        if (archivi.contains(v.percorso))
            maggioreArchivio = std::max(maggioreArchivio, v.byte);
    }
    const qint64 byteZip = QFileInfo(fileZip).size();
    if (compressi > zip_uint64_t(byteZip)) {
        *errore = QStringLiteral("Il file di backup è danneggiato: i suoi file dichiarano più dati di quanti ne "
                                 "contenga. ")
            + kNonModificato + QLatin1Char('\n')
            + QStringLiteral("dati compressi dichiarati: %1 byte, file di %2 byte")
                  .arg(QLocale().toString(compressi), QLocale().toString(byteZip));
        return false;
    }
    QString causa;
    const qint64 liberi = spazioLiberoRipristino(cartellaLavoro, &causa);
    // Without the figure nothing would bound what the zip writes.
    if (liberi < 0) {
        *errore = QStringLiteral("Impossibile conoscere lo spazio libero sul disco degli archivi: il ripristino non è "
                                 "consentito. ")
            + kNonModificato + QLatin1Char('\n') + QDir::toNativeSeparators(cartellaLavoro)
            + (causa.isEmpty() ? QString() : QStringLiteral(": ") + causa);
        return false;
    }
    const zip_uint64_t servono = sommaSatura(totale, riservaDopoRipristino(totale, maggioreArchivio));
    if (servono > zip_uint64_t(liberi)) {
        *errore = QStringLiteral("Lo spazio libero sul disco degli archivi non basta per il ripristino: servono %1 MB, "
                                 "ne sono disponibili %2 MB. ")
                      .arg(megabyteRipristino(servono, true), megabyteRipristino(zip_uint64_t(liberi), false))
            + kNonModificato + QLatin1Char('\n') + QDir::toNativeSeparators(cartellaLavoro);
        return false;
    }
    return true;
}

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

QString MotivoDimensioneNonAmmessa(quint64 byte, quint64 compressi, int metodo)
{
    const QLocale l;
    if (metodo != ZIP_CM_STORE && metodo != ZIP_CM_DEFLATE)
        return QStringLiteral("metodo di compressione %1, che i backup non usano").arg(metodo);
    if (metodo == ZIP_CM_STORE && byte != compressi)
        return QStringLiteral("dimensione dichiarata di %1 byte per %2 byte memorizzati senza compressione")
            .arg(l.toString(byte), l.toString(compressi));
    return QString();
}

void ImpostaSpazioLiberoRipristino(std::function<qint64(const QString &cartella)> misura)
{
    misuraSpazioRipristino() = std::move(misura);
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
    // The work folders sit beside the archive folder, so that moving the
    // files in is a rename on the same disk and never a copy that could
    // stop half-way.
    const QString genitore = QFileInfo(cartella).absolutePath();

    ZipLetto zip;
    if (!zip.apri(fileZip, &errore))
        return rifiuta(QStringLiteral("Il file di backup è danneggiato o non è leggibile. ") + kNonModificato
                       + QLatin1Char('\n') + errore);
    QList<VoceZip> voci;
    if (!leggiVoci(zip.zip(), &voci, &errore))
        return rifiuta(errore);
    if (!mappaArchivi(voci, &errore))
        return rifiuta(errore);
    if (!controllaDimensioni(voci, fileZip, genitore, &errore))
        return rifiuta(errore);

    // One restore at a time, and none over a swap a crash left unfinished:
    // the next start completes or undoes that one first.
    QString altraSessione;
    const std::unique_ptr<QLockFile> blocco = BloccaRipristino(cartella, &altraSessione);
    if (!blocco)
        return rifiuta(QStringLiteral("È già in corso un ripristino di questi archivi (%1). ").arg(altraSessione)
                       + kNonModificato);
    if (QFileInfo::exists(cartella + QLatin1Char('/') + NomeSegnoRipristino()))
        return rifiuta(QStringLiteral("Un ripristino precedente di questi archivi non è terminato: riavviare il "
                                      "programma, che lo completerà o lo annullerà prima di aprire gli archivi. ")
                       + kNonModificato);
    RimuoviCartelleLavoroRipristino(cartella);

    QTemporaryDir nuovi(ModelloCartellaBackupRipristino(cartella));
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
        TipoArchivio trovato = tipo;
        switch (verificaArchivio(nuovi.filePath(nome), tipo, &errore, &trovato)) {
        case EsitoVerificaArchivio::Valido:
            break;
        case EsitoVerificaArchivio::PiuRecente:
            return rifiuta(QStringLiteral("L'archivio \"%1\" contenuto nel backup è stato scritto da una versione più "
                                          "recente del programma, che questa versione non può aprire: aggiornare il "
                                          "programma prima di ripristinare questo backup. ")
                               .arg(nome)
                           + kNonModificato);
        case EsitoVerificaArchivio::AltroArchivio:
            return rifiuta(QStringLiteral("Il file \"%1\" contenuto nel backup non è l'archivio che il suo nome indica, "
                                          "ma l'archivio \"%2\": i file del backup sono stati scambiati o rinominati. ")
                               .arg(nome, NomeFileArchivio(trovato))
                           + kNonModificato);
        case EsitoVerificaArchivio::Estraneo:
            return rifiuta(QStringLiteral("L'archivio \"%1\" contenuto nel backup è danneggiato o non appartiene al "
                                          "programma. ")
                               .arg(nome)
                           + kNonModificato + QLatin1Char('\n') + errore);
        }
    }

    QTemporaryDir vecchi(ModelloCartellaPrecedenteRipristino(cartella));
    if (!vecchi.isValid())
        return rifiuta(QStringLiteral("Impossibile creare la cartella di lavoro per il ripristino accanto a \"%1\". ")
                           .arg(QDir::toNativeSeparators(cartella))
                       + kNonModificato + QLatin1Char('\n') + vecchi.errorString());

    // What the note says: every file of the backup, whether it replaces a
    // current one, the folders it needs, the current archives' journals.
    SegnoRipristino segno;
    segno.backup = QFileInfo(fileZip).fileName();
    segno.nuovi = QFileInfo(nuovi.path()).fileName();
    segno.precedenti = QFileInfo(vecchi.path()).fileName();
    for (const QString &rel : fileRelativi(nuovi.path())) {
        const QFileInfo posto(cartella + QLatin1Char('/') + rel);
        segno.file.append({rel, QFileInfo(nuovi.filePath(rel)).size(), posto.exists() || posto.isSymLink()});
        QStringList parti = rel.split(QLatin1Char('/'));
        parti.removeLast();
        QString sottocartella;
        for (const QString &parte : std::as_const(parti)) {
            sottocartella += (sottocartella.isEmpty() ? QString() : QStringLiteral("/")) + parte;
            if (!segno.cartelle.contains(sottocartella) && !QFileInfo(cartella + QLatin1Char('/') + sottocartella).isDir())
                segno.cartelle << sottocartella;
        }
    }
    for (TipoArchivio tipo : TipiArchivio())
        for (const QString &suffisso : SuffissiDiarioSqlite()) {
            const QString nome = NomeFileArchivio(tipo) + suffisso;
            if (QFileInfo::exists(cartella + QLatin1Char('/') + nome))
                segno.diari << nome;
        }

    if (passi.altriCollegati) {
        const QString altri = passi.altriCollegati();
        if (!altri.isEmpty())
            return rifiuta(QStringLiteral("Impossibile ripristinare l'archivio: gli archivi sono aperti anche da altri "
                                          "programmi:\n%1\n")
                               .arg(altri)
                           + kNonModificato);
    }
    if (passi.chiudiConnessioni)
        passi.chiudiConnessioni();
    ScambioArchivi scambio(cartella, segno);
    QString causa;
    if (!scambio.scriviSegno(FaseScambio::InCorso, &causa)) {
        QString riapertura;
        if (passi.apriConnessioni && !passi.apriConnessioni(&riapertura)) {
            *messaggio = QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza.")
                + QLatin1Char('\n') + causa + (riapertura.isEmpty() ? QString() : QLatin1Char('\n') + riapertura);
            return EsitoRipristino::ConnessioniChiuse;
        }
        return rifiuta(QStringLiteral("Impossibile preparare lo scambio dei file nella cartella degli archivi. ")
                       + kNonModificato + QLatin1Char('\n') + causa);
    }
    // From here on the note, not this function, decides what becomes of the
    // work folders: a crash must find them where the note says.
    nuovi.setAutoRemove(false);
    vecchi.setAutoRemove(false);

    // The archives are opened only once every file is in place, and the
    // note says so first: a crash while they open (and their structure is
    // brought up to date) keeps the backup's set.
    if (scambio.completa(&causa) && scambio.scriviSegno(FaseScambio::Apertura, &causa)) {
        if (!passi.apriConnessioni || passi.apriConnessioni(&causa)) {
            // A note that will not go is tidied up by the next start.
            QString nota;
            scambio.chiudi(&nota);
            return EsitoRipristino::Riuscito;
        }
        if (passi.chiudiConnessioni)
            passi.chiudiConnessioni();
    }

    // Anything short of open archives puts the previous ones back. Should
    // that fail too, the note stays, so the next start tries again.
    // The note is told first, so that a crash while undoing goes on undoing;
    // should it not be written, undoing is still worth trying now.
    QString causaAnnullamento;
    QString nota;
    scambio.scriviSegno(FaseScambio::Annullamento, &nota);
    const bool rimessi = scambio.annulla(&causaAnnullamento);
    if (rimessi)
        scambio.chiudi(&nota);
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
            + QStringLiteral("I file dell'archivio precedente sono nella cartella \"%1\": al prossimo avvio il "
                             "programma proverà di nuovo a rimetterli al loro posto.")
                  .arg(QDir::toNativeSeparators(vecchi.path()))
            + QLatin1Char('\n') + causaAnnullamento;
    else if (!riapertura.isEmpty())
        *messaggio += QLatin1Char('\n') + riapertura;
    return EsitoRipristino::ConnessioniChiuse;
}
