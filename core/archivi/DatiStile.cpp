/*
 * Opens the archives as named Qt connections and answers the queries that several windows share.
 * ApriConnessioni runs each of the three main archives through apri (identity, integrity, writing,
 * structure), attaches two of them to the patient archive, registers the presence and then opens
 * the drug catalogue, whose failure does not stop the program. ChiudiConnessioni undoes this and
 * also serves as the clean-up of a failed opening. The queries get their connection by name at
 * each call, while the patient and doctor records are copies that last until the next reading. The
 * end of the code holds the date conversions of the archive and the colouring of the field that
 * has the focus.
 */
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/archivi/ControlloArchivio.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "core/avvio/Globali.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Messaggi.h"
#include "platform/SqliteItaliano.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <QUrl>
#include <QUuid>

// The instance that free functions such as CaricaElencoComuni use; it may be null, and they must
// test it.
TfrmDatiStile *frmDatiStile = nullptr;

namespace {
// Milliseconds a statement waits for another workstation's lock. It is read when a connection is
// opened, so a change does not reach those already open.
int g_attesaBlocco = 10000;

// "mode=rw" opens an existing file only: a missing archive is never
// replaced by a new empty one.
QString uriSenzaCreazione(const QString &percorso)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    return url.toString(QUrl::FullyEncoded);
}

QString uriSolaLettura(const QString &percorso)
{
    // The drug catalogue is opened and attached through this form, so no statement of these
    // connections can change it.
    QUrl url = QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro"));
    return url.toString(QUrl::FullyEncoded);
}

// The LEFT JOINs keep a municipality that has no province or region, with those columns null.
// Users append their own WHERE and read the columns by position: name, province code, region.
const QString kComuneProvinciaRegione = QStringLiteral(
    "SELECT Comuni.Descrizione, Provincie.SiglaProvincia, Regioni.Regione "
    "FROM (Comuni LEFT JOIN Provincie ON Comuni.IDProvincia = Provincie.IDProvincia) "
    "LEFT JOIN Regioni ON Provincie.IDRegione = Regioni.IDRegione ");
}

// Qt keeps connections in one registry for the whole program, where a repeated name replaces the
// earlier connection. The random prefix gives each instance names of its own.
TfrmDatiStile::TfrmDatiStile(QObject *parent)
    : QObject(parent)
    , m_prefisso(QStringLiteral("dati-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('-'))
    , m_presenza(std::make_unique<PresenzaProgramma>())
{
}

TfrmDatiStile::~TfrmDatiStile()
{
    ChiudiConnessioni();
}

void TfrmDatiStile::ImpostaAttesaBlocco(int millisecondi)
{
    g_attesaBlocco = millisecondi;
}

QSqlDatabase TfrmDatiStile::cnCartellaClinica() const
{
    // The false asks for the handle without opening the connection: a closed archive comes back
    // closed, and a name not registered gives an invalid handle. Handles must be gone before
    // ChiudiConnessioni removes the connection, so callers should take them when needed and not
    // store them.
    return QSqlDatabase::database(m_prefisso + QStringLiteral("cartella"), false);
}

QSqlDatabase TfrmDatiStile::cnLookups() const
{
    return QSqlDatabase::database(m_prefisso + QStringLiteral("lookups"), false);
}

QSqlDatabase TfrmDatiStile::cnStandards() const
{
    return QSqlDatabase::database(m_prefisso + QStringLiteral("standards"), false);
}

QSqlDatabase TfrmDatiStile::cnFarmaci() const
{
    return QSqlDatabase::database(m_prefisso + QStringLiteral("farmaci"), false);
}

bool TfrmDatiStile::Connesso() const
{
    return m_connesso;
}

bool TfrmDatiStile::apri(const QString &nome, const QString &percorso, TipoArchivio tipo)
{
    // Tested ahead of SQLite so that a missing file gets a plain sentence of its own instead of a
    // general opening error.
    if (!QFileInfo(percorso).isFile()) {
        m_errore = QStringLiteral("Il file \"%1\" non esiste.").arg(QDir::toNativeSeparators(percorso));
        return false;
    }
    // From here on a failure leaves the connection registered; ApriConnessioni removes it through
    // ChiudiConnessioni.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    db.setDatabaseName(uriSenzaCreazione(percorso));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_attesaBlocco));
    // The queries below compare with the collation ITALIANO, which SQLite does not have by itself,
    // so the registration belongs to the opening of every connection.
    if (!db.open() || !RegistraFunzioniItaliane(db)) {
        m_errore = SpiegaErroreArchivio(percorso, db.lastError(), FaseArchivio::Apertura);
        return false;
    }
    QSqlQuery q(db);
    // SQLite does not read the file when it opens it, so a file that is no database at all is
    // found out here, and the error is explained as one of reading.
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
        m_errore = SpiegaErroreArchivio(percorso, q.lastError(), FaseArchivio::Lettura);
        return false;
    }
    // A database that never had the number set answers 0, so other programs' files and empty ones
    // normally stop here, before the structure update could write into them.
    if (q.value(0).toInt() != kOcupraApplicationId) {
        m_errore = SpiegaArchivioEstraneo(percorso);
        return false;
    }
    // Closes the read, which would otherwise stay open during the checks and the update on the
    // same connection.
    q.finish();
    // Damage is blamed on the file that has it, before anything is written
    // into it or another archive is attached to it.
    if (!VerificaIntegrita(db, percorso, &m_errore))
        return false;
    // A file that cannot be written (permissions, read-only folder or disk)
    // would open and show its data, then refuse the first save: refused here
    // instead, before anything is typed into it.
    if (!VerificaScrittura(db, percorso, &m_errore))
        return false;
    QString motivo;
    if (!AggiornaStruttura(db, tipo, &motivo)) {
        // The message users know from earlier versions, with the reason;
        // whoever opened the connections then says that they failed.
        MessaggioDlg(QStringLiteral("Errore nell'inizilizzazione DAO\n") + QDir::toNativeSeparators(percorso)
                         + QLatin1Char('\n') + motivo,
                     mtError, mbOK, 0);
        m_errore = QStringLiteral("Impossibile aggiornare la struttura dell'archivio \"%1\".\n%2")
                       .arg(QDir::toNativeSeparators(percorso), motivo);
        return false;
    }
    return true;
}

bool TfrmDatiStile::ApriConnessioni()
{
    // Makes a second call a full reopening: old handles, attachments and presence go first, and
    // the connection names are free again.
    ChiudiConnessioni();
    m_errore.clear();
    const QString cartella = CartellaArchivi();
    // The chain stops at the first archive that fails, so m_errore describes that one and the
    // later files are not touched.
    bool ok = apri(m_prefisso + QStringLiteral("lookups"), PercorsoArchivio(cartella, TipoArchivio::Lookups), TipoArchivio::Lookups)
        && apri(m_prefisso + QStringLiteral("cartella"), PercorsoArchivio(cartella, TipoArchivio::CartellaClinica), TipoArchivio::CartellaClinica)
        && apri(m_prefisso + QStringLiteral("standards"), PercorsoArchivio(cartella, TipoArchivio::Standards), TipoArchivio::Standards);
    if (ok) {
        // The standard tables and lookup lists are reachable from the patient
        // archive too, for queries that join them.
        QSqlDatabase cc = cnCartellaClinica();
        const struct { const char *schema; TipoArchivio tipo; } allegati[] = {
            {"Standards", TipoArchivio::Standards}, {"Lookups", TipoArchivio::Lookups}};
        for (const auto &a : allegati) {
            const QString percorso = PercorsoArchivio(cartella, a.tipo);
            QSqlQuery q(cc);
            q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(a.schema)));
            // The path is bound as a value, so quotes in it need no escaping, and it is a URI so
            // that attaching does not create a missing file either.
            q.addBindValue(uriSenzaCreazione(percorso));
            if (!q.exec()) {
                m_errore = SpiegaErroreArchivio(percorso, q.lastError(), FaseArchivio::Apertura);
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        // Closing does not touch m_errore, so the reason set above survives for the caller.
        ChiudiConnessioni();
        return false;
    }
    {
        QString motivo;
        // The presence is registered once the archives are known to be usable. If it is refused,
        // everything is closed again and the connection counts as failed.
        if (!m_presenza->registra(cartella, &motivo)) {
            ChiudiConnessioni();
            m_errore = motivo;
            return false;
        }
    }
    m_connesso = true;
    // The catalogue holds no practice data: whatever becomes of it, the
    // program starts.
    apriFarmaci(PercorsoFarmaci(cartella));
    return true;
}

bool TfrmDatiStile::RiapriFarmaci()
{
    // Comes first to free the connection name and detach the old file from the patient archive; a
    // new attachment under the same schema name would fail.
    chiudiFarmaci();
    if (!m_connesso)
        return false;
    return apriFarmaci(PercorsoFarmaci(CartellaArchivi()));
}

// Makes at most two passes. With a prepared file the first opens it; if that fails, pronto becomes
// false and the second opens an empty catalogue. If the preparation itself failed, the first pass
// is already the one with the empty catalogue and there is no other. True means no warning at all:
// after false the connection may still be usable, on the empty catalogue or without the
// attachment.
bool TfrmDatiStile::apriFarmaci(const QString &percorso)
{
    m_avvisoFarmaci.clear();
    m_farmaciVuoto.reset();
    const QString nome = m_prefisso + QStringLiteral("farmaci");
    QString motivo;
    QString file = percorso;
    bool pronto = PreparaArchivioFarmaci(percorso, &motivo);
    for (int tentativo = 0; tentativo < 2; ++tentativo) {
        if (!pronto) {
            // An empty catalogue of its own, so that every window that reads
            // the catalogue finds its tables and simply no product.
            m_avvisoFarmaci = QStringLiteral("Il prontuario farmaci non è disponibile: resterà vuoto.\n") + motivo;
            // The temporary folder lives as long as this member, since the connection keeps
            // reading the file in it; chiudiFarmaci deletes it after closing.
            m_farmaciVuoto = std::make_unique<QTemporaryDir>();
            file = m_farmaciVuoto->path() + QLatin1Char('/') + NomeFileFarmaci();
            QString nonUsato;
            // Not even the empty catalogue could be made: the loop ends with no catalogue
            // connection, and the warning already set is shown.
            if (!m_farmaciVuoto->isValid() || !CreaArchivioFarmaci(file, &nonUsato))
                break;
        }
        {
            // The inner block destroys this handle before removeDatabase below; Qt requires that
            // no handle is left when a connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(uriSolaLettura(file));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                     .arg(g_attesaBlocco));
            bool aperto = db.open() && RegistraFunzioniItaliane(db);
            if (!aperto)
                motivo = SpiegaErroreArchivio(percorso, db.lastError(), FaseArchivio::Apertura);
            if (aperto) {
                // The catalogue's own windows work all the same when the patient
                // archive cannot attach it (a statement of that connection
                // still running keeps the previous file attached): only the
                // printout's drug names are then out of reach, and the user
                // is told so.
                QSqlQuery q(cnCartellaClinica());
                q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSchemaFarmaci)));
                q.addBindValue(uriSolaLettura(file));
                // A warning already set, that the catalogue is not available, is the more
                // important one and is not overwritten.
                if (!q.exec() && m_avvisoFarmaci.isEmpty())
                    m_avvisoFarmaci =
                        QStringLiteral("Il prontuario farmaci non è collegato all'archivio dei pazienti: "
                                       "riavviare il programma per vederlo nelle stampe.\n")
                        + SpiegaErroreArchivio(percorso, q.lastError(), FaseArchivio::Apertura);
                // Leaves the loop with the connection registered and open; the lines after the
                // block are reached after a failed opening.
                break;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        // The empty catalogue has just failed, so another pass would only repeat it.
        if (!pronto)
            break;
        pronto = false;
    }
    if (!m_avvisoFarmaci.isEmpty())
        MessaggioDlg(m_avvisoFarmaci, mtWarning, mbOK, 0);
    return m_avvisoFarmaci.isEmpty();
}

// The order matters: the catalogue's own connection is closed, the file is detached from the
// patient archive, and then the temporary folder, which may hold that file, is deleted. It can be
// called with nothing open.
void TfrmDatiStile::chiudiFarmaci()
{
    const QString nome = m_prefisso + QStringLiteral("farmaci");
    if (QSqlDatabase::contains(nome)) {
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    QSqlDatabase cc = cnCartellaClinica();
    if (cc.isOpen()) {
        QSqlQuery q(cc);
        // The result is ignored: nothing may be attached, or a running statement may keep the
        // file. In the second case the next attachment fails and apriFarmaci warns the user.
        q.exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(kSchemaFarmaci)));
    }
    m_farmaciVuoto.reset();
}

QString TfrmDatiStile::IdPresenza() const
{
    return m_presenza->id();
}

bool TfrmDatiStile::ArchiviSostituiti() const
{
    // With nothing open there is no file to compare, so the answer is no. Otherwise one replaced
    // archive out of the three is enough.
    if (!m_connesso)
        return false;
    for (const QSqlDatabase &db : {cnCartellaClinica(), cnLookups(), cnStandards()})
        if (ArchivioSostituito(db))
            return true;
    return false;
}

void TfrmDatiStile::ChiudiConnessioni()
{
    m_presenza->ritira();
    // Must come before the loop, because the detaching needs the patient connection still open.
    chiudiFarmaci();
    for (const QString &n : {QStringLiteral("cartella"), QStringLiteral("lookups"), QStringLiteral("standards")}) {
        const QString nome = m_prefisso + n;
        if (!QSqlDatabase::contains(nome))
            continue;
        {
            // Scoped so that the handle is gone when removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    m_connesso = false;
}

// The output parameters do not follow the column order: the province code is column 1 and the
// region column 2. On false they keep the values they had.
bool TfrmDatiStile::InfoComune(int idComune, QString &descrizione, QString &regione, QString &siglaProvincia)
{
    QSqlQuery q(cnStandards());
    q.prepare(kComuneProvinciaRegione + QStringLiteral("WHERE Comuni.IDComune = ?"));
    q.addBindValue(idComune);
    if (!q.exec() || !q.next())
        return false;
    descrizione = q.value(0).toString();
    siglaProvincia = q.value(1).toString();
    regione = q.value(2).toString();
    return true;
}

QString TfrmDatiStile::InfoRegione(int idRegione)
{
    QSqlQuery q(cnStandards());
    q.prepare(QStringLiteral("SELECT Regione FROM Regioni WHERE IDRegione = ?"));
    q.addBindValue(idRegione);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// 0 stands for an unknown province, for one without a region and for a failed query alike.
int TfrmDatiStile::Provincia2Regione(int idProvincia)
{
    QSqlQuery q(cnStandards());
    q.prepare(QStringLiteral("SELECT IDRegione FROM Provincie WHERE IDProvincia = ?"));
    q.addBindValue(idProvincia);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QString TfrmDatiStile::IDProvincia2Sigla(int idProvincia)
{
    QSqlQuery q(cnStandards());
    q.prepare(QStringLiteral("SELECT SiglaProvincia FROM Provincie WHERE IDProvincia = ?"));
    q.addBindValue(idProvincia);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Returns 0 for four different outcomes: empty name, no match, several current homonyms, failed
// query. errore is filled for the last and omonimi for the third; a caller that passes neither
// cannot tell them apart.
int TfrmDatiStile::IDComuneDaNome(const QString &nome, QString *errore, QStringList *omonimi)
{
    if (errore)
        errore->clear();
    if (omonimi)
        omonimi->clear();
    const QString pulito = nome.trimmed();
    if (pulito.isEmpty())
        return 0;
    const auto fallita = [&](const QSqlQuery &q) {
        if (errore)
            *errore = q.lastError().text();
        return 0;
    };

    QString soloNome, sigla;
    // A name with its province is looked up exactly: "Samone (TN)" searches "Samone" in province
    // "TN". Should several rows match, Italian ones come before foreign ones, and current ones
    // before suppressed ones.
    if (SeparaSiglaProvincia(pulito, soloNome, sigla)) {
        QSqlQuery q(cnStandards());
        q.prepare(QStringLiteral("SELECT Comuni.IDComune FROM Comuni JOIN Provincie ON Comuni.IDProvincia = Provincie.IDProvincia "
                                 "WHERE TRIM(Comuni.Descrizione) = ? COLLATE ITALIANO AND Provincie.SiglaProvincia = ? COLLATE NOCASE "
                                 "ORDER BY Comuni.Estero, Comuni.Soppresso, Comuni.IDComune LIMIT 1"));
        q.addBindValue(soloNome);
        q.addBindValue(sigla);
        if (!q.exec())
            return fallita(q);
        if (q.next())
            return q.value(0).toInt();
        // Not a province after all: a name such as "Isole Cook (NZ)".
    }

    QSqlQuery q(cnStandards());
    q.setForwardOnly(true);
    // The second column is 1 for a current Italian municipality. The ordering puts those rows
    // first, so the first ID read is the best candidate, whatever else shares the name.
    q.prepare(QStringLiteral("SELECT Comuni.IDComune, Comuni.Soppresso = 0 AND Comuni.Estero = 0, Provincie.SiglaProvincia, "
                             "TRIM(Comuni.Descrizione) "
                             "FROM Comuni LEFT JOIN Provincie ON Comuni.IDProvincia = Provincie.IDProvincia "
                             "WHERE TRIM(Comuni.Descrizione) = ? COLLATE ITALIANO "
                             "ORDER BY Comuni.Estero, Comuni.Soppresso, Comuni.IDComune"));
    q.addBindValue(pulito);
    if (!q.exec())
        return fallita(q);
    int primo = 0;
    QStringList correnti;
    while (q.next()) {
        if (primo == 0)
            primo = q.value(0).toInt();
        if (q.value(1).toBool()) {
            const QString sigla = q.value(2).toString();
            const QString nomeArchivio = q.value(3).toString();
            correnti << (sigla.isEmpty() ? nomeArchivio : NomeConSiglaProvincia(nomeArchivio, sigla));
        }
    }
    // With one current municipality the first row is that one, even if suppressed or foreign
    // places have the same name. With none it is a suppressed one, failing that a foreign one, and
    // 0 when no row was found.
    if (correnti.size() < 2)
        return primo;
    // Picking the first of several current municipalities would give a
    // wrong birthplace and tax code without anyone noticing.
    if (omonimi) {
        std::sort(correnti.begin(), correnti.end());
        *omonimi = correnti;
    }
    return 0;
}

// Shows the shortest name that leads back to the same municipality. The bare name is looked up
// again: if it gives another ID, or 0 because of homonyms, the province code is added. Without a
// code the bare name is all there is.
QString TfrmDatiStile::NomeComuneDaMostrare(int idComune)
{
    QString descrizione, regione, sigla;
    if (!InfoComune(idComune, descrizione, regione, sigla))
        return QString();
    descrizione = descrizione.trimmed();
    if (sigla.isEmpty() || IDComuneDaNome(descrizione) == idComune)
        return descrizione;
    return NomeConSiglaProvincia(descrizione, sigla);
}

QString TfrmDatiStile::NomeComune2SiglaProvincia(const QString &nome)
{
    // An ambiguous name gives 0 and so an empty code: no province is guessed among homonyms.
    const int id = IDComuneDaNome(nome);
    if (id == 0)
        return QString();
    QString descrizione, regione, sigla;
    InfoComune(id, descrizione, regione, sigla);
    return sigla;
}

QString TfrmDatiStile::CodiceCatastale(int idComune)
{
    QSqlQuery q(cnStandards());
    q.prepare(QStringLiteral("SELECT CodiceCF FROM Comuni WHERE IDComune = ?"));
    q.addBindValue(idComune);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QStringList TfrmDatiStile::NomiComuni()
{
    QStringList nomi;
    // A failed query is not told apart here: the list is simply empty. VociComune returns the
    // outcome instead.
    vociComuni(nullptr, nomi);
    return nomi;
}

bool TfrmDatiStile::VociComune(const QString &nome, QStringList &voci)
{
    const QString pulito = nome.trimmed();
    return vociComuni(&pulito, voci);
}

// With a null name lists every municipality, otherwise those with that name. It needs two passes,
// since whether a name must carry its province is known once all its homonyms have been counted.
bool TfrmDatiStile::vociComuni(const QString *nome, QStringList &voci)
{
    voci.clear();
    QSqlQuery q(cnStandards());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Comuni.Descrizione, Comuni.Soppresso = 0 AND Comuni.Estero = 0, Provincie.SiglaProvincia "
                             "FROM Comuni LEFT JOIN Provincie ON Comuni.IDProvincia = Provincie.IDProvincia "
                             "WHERE Comuni.Descrizione IS NOT NULL")
              + (nome ? QStringLiteral(" AND TRIM(Comuni.Descrizione) = ? COLLATE ITALIANO") : QString())
              + QStringLiteral(" ORDER BY Comuni.Descrizione COLLATE ITALIANO"));
    if (nome)
        q.addBindValue(*nome);
    if (!q.exec())
        return false;
    struct Riga {
        QString descrizione;
        QString chiave;
        QString sigla;
        bool corrente;
    };
    QList<Riga> righe;
    QHash<QString, int> correnti;
    while (q.next()) {
        Riga r{q.value(0).toString(), QString(), q.value(2).toString(), q.value(1).toBool()};
        // Homonyms are counted by comparison key and not by spelling, to agree with the ITALIANO
        // comparison by which IDComuneDaNome finds them.
        r.chiave = ChiaveConfrontoItaliana(r.descrizione.trimmed());
        if (r.corrente)
            ++correnti[r.chiave];
        righe << r;
    }
    QList<std::pair<QString, QString>> elenco; // key, entry
    QSet<QString> gia;
    for (const Riga &r : std::as_const(righe)) {
        QString voce;
        // Each entry should lead back to one municipality. Two current "Samone" become "Samone
        // (TN)" and "Samone (TO)", and a suppressed one of that name is left out. With one current
        // and one suppressed, both give the bare name, which the set below keeps once.
        if (correnti.value(r.chiave) < 2)
            voce = r.descrizione;
        else if (r.corrente && !r.sigla.isEmpty())
            voce = NomeConSiglaProvincia(r.descrizione.trimmed(), r.sigla);
        else
            continue; // the bare name would be ambiguous
        if (gia.contains(voce))
            continue;
        gia.insert(voce);
        elenco.append({ChiaveConfrontoItaliana(voce), voce});
    }
    // Sorted again because the entries may now carry a province. The keys are computed once per
    // entry, not at each comparison, and the stable sort keeps the query's order among equal keys.
    std::stable_sort(elenco.begin(), elenco.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    voci.reserve(elenco.size());
    for (const auto &e : std::as_const(elenco))
        voci << e.second;
    return true;
}

bool SeparaSiglaProvincia(const QString &testo, QString &nome, QString &sigla)
{
    // The first group is greedy, so the last pair of brackets is the one taken: "Samone ( tn )"
    // gives "Samone" and "TN", "A (B) (TO)" gives "A (B)" and "TO". It judges the form alone;
    // whether the two letters are a province is for the caller to find out. Without a match the
    // outputs are left as they were.
    static const QRegularExpression forma(QStringLiteral("^\\s*(.*\\S)\\s*\\(\\s*([A-Za-z]{2})\\s*\\)\\s*$"));
    const QRegularExpressionMatch m = forma.match(testo);
    if (!m.hasMatch())
        return false;
    nome = m.captured(1);
    sigla = m.captured(2).toUpper();
    return true;
}

QString NomeConSiglaProvincia(const QString &nome, const QString &sigla)
{
    // Writes the form that SeparaSiglaProvincia takes apart, so the two must change together.
    return nome + QStringLiteral(" (") + sigla + QLatin1Char(')');
}

// ---- Shared queries --------------------------------------------------------

namespace {
// A failed query and one without rows both give an empty record, which is what the callers test
// with isEmpty().
QSqlRecord primaRiga(QSqlQuery &q)
{
    return q.exec() && q.next() ? q.record() : QSqlRecord();
}
}

// Takes a copy of the current patient's row. It does not follow later writes or a change of
// patient: call it again after either. When no row is found the old copy is dropped, not kept.
bool TfrmDatiStile::RiapriAnagrafica()
{
    QSqlQuery q(cnCartellaClinica());
    q.prepare(QStringLiteral("SELECT * FROM Anagrafica WHERE IDPaziente = ?"));
    q.addBindValue(IDPazienteCorrente());
    m_anagrafica = primaRiga(q);
    return !m_anagrafica.isEmpty();
}

bool TfrmDatiStile::ISMaschio() const
{
    // Reads the copy made by RiapriAnagrafica; with none loaded the field does not exist and the
    // answer is false.
    return m_anagrafica.value(QStringLiteral("Maschio")).toBool();
}

// Replaces both the doctor's row and the list of specialisations. The result speaks for the doctor
// alone: a failed second query just leaves the list empty.
bool TfrmDatiStile::SelezionaMedico(int idMedico)
{
    m_specializzazioni.clear();
    QSqlQuery q(cnCartellaClinica());
    q.prepare(QStringLiteral("SELECT * FROM Medici WHERE IDMedico = ?"));
    q.addBindValue(idMedico);
    m_medico = primaRiga(q);
    QSqlQuery s(cnCartellaClinica());
    s.prepare(QStringLiteral("SELECT * FROM MediciSpecializzazione WHERE IDMedico = ?"));
    s.addBindValue(idMedico);
    if (s.exec())
        while (s.next())
            m_specializzazioni << s.record();
    return !m_medico.isEmpty();
}

QString TfrmDatiStile::TestoScadenza(const QDateTime &inizio, const QDateTime &adesso)
{
    // At the very moment of the start the appointment is not yet expired: with a start at 09:30:00
    // the text changes at the first instant after it.
    if (adesso > inizio)
        return QStringLiteral("Scaduto il ") + FormattaData(inizio.date()) + QStringLiteral(" alle ")
            + inizio.time().toString(QStringLiteral("HH:mm:ss"));
    // A start at midnight shows the date alone, as a date-time shows as text.
    if (inizio.time() == QTime(0, 0))
        return FormattaData(inizio.date());
    return FormattaData(inizio.date()) + QLatin1Char(' ') + inizio.time().toString(QStringLiteral("HH:mm:ss"));
}

namespace {
bool eseguita(QSqlQuery &q, QString *errore)
{
    // Cleared first, so that an empty text after the call means success even when the caller
    // reuses the string.
    if (errore)
        errore->clear();
    if (q.exec())
        return true;
    if (errore)
        *errore = q.lastError().text();
    return false;
}
}

QList<AvvisoAppuntamento> TfrmDatiStile::AvvisiAppuntamenti(const QDateTime &adesso, QString *errore)
{
    QList<AvvisoAppuntamento> avvisi;
    QSqlQuery q(cnCartellaClinica());
    // Moments are compared as text, which works because year, month, day and time are written in
    // that order with fixed widths. A postponed reminder counts even when Promemoria is 0. An
    // appointment that meets both conditions still comes out once, since they are joined by OR in
    // one query.
    q.prepare(QStringLiteral(
        "SELECT * FROM Appuntamenti WHERE (Promemoria <> 0 AND AvvertiInData IS NOT NULL AND :adesso >= AvvertiInData) "
        "OR (AvvertiInDataPosposta IS NOT NULL AND AvvertiInDataPosposta <> '' AND :adesso2 > AvvertiInDataPosposta) "
        "ORDER BY Inizio"));
    const QString ora = TestoDataOraSql(adesso);
    q.bindValue(QStringLiteral(":adesso"), ora);
    q.bindValue(QStringLiteral(":adesso2"), ora);
    if (eseguita(q, errore))
        while (q.next())
            avvisi << AvvisoAppuntamento{q.record(), TestoScadenza(LeggiDataOraSql(q.value(QStringLiteral("Inizio"))), adesso)};
    return avvisi;
}

QList<QSqlRecord> TfrmDatiStile::DiarioClinico(QString *errore)
{
    QList<QSqlRecord> righe;
    QSqlQuery q(cnCartellaClinica());
    q.prepare(QStringLiteral("SELECT * FROM \"Diario Clinico\" WHERE IDPaziente = ? ORDER BY Data DESC"));
    q.addBindValue(IDPazienteCorrente());
    if (eseguita(q, errore))
        while (q.next())
            righe << q.record();
    return righe;
}

bool TfrmDatiStile::PatologiaCIM(int idCodiceCim, QString &problema, QString &codice, QString &descrizione)
{
    QSqlQuery q(cnStandards());
    // In SQL, joining text with NULL gives NULL, so without IFNULL a missing code or description
    // would wipe out the whole text. Code "389.14" gives " (389.14) " followed by the description.
    // The key is the row's ID, not the code.
    q.prepare(QStringLiteral("SELECT ' (' || IFNULL(Cod_CIM, '') || ') ' || IFNULL(Descrizione, ''), Cod_CIM, Descrizione "
                             "FROM PatologieCIM WHERE ID = ?"));
    q.addBindValue(idCodiceCim);
    if (!q.exec() || !q.next())
        return false;
    problema = q.value(0).toString();
    codice = q.value(1).toString();
    descrizione = q.value(2).toString();
    return true;
}

// False means a failed query. A job role without enabled exams is a success with idPeriodicita 0,
// and mesi and descrizione then keep the caller's values.
bool TfrmDatiStile::PeriodicitaMansione(int idMansione, int &idPeriodicita, int &mesi, QString &descrizione,
                                        QString *errore)
{
    // The periodicities without months (preventive, as needed, further
    // tests) schedule nothing: were they taken as the shortest, every
    // employee of the job role would be due again on the day of his last
    // visit. They count only when the job role has nothing else.
    QSqlQuery q(cnCartellaClinica());
    // The first row is the one wanted: periodicities of 12, 0 and 6 months come out as 6, 12, 0. A
    // null number of months falls in the ELSE branch and goes last with the zeros.
    q.prepare(QStringLiteral(
        "SELECT PeriodicitaEsami.IDPeriodicita, PeriodicitaEsami.Mesi, PeriodicitaEsami.Descrizione "
        "FROM RischiMansioni, Rischi, AbilitazioneEsamiRischi, EsamiRischi, PeriodicitaEsami "
        "WHERE RischiMansioni.IDMansione = ? AND RischiMansioni.IDRischio = Rischi.IDRischio "
        "AND AbilitazioneEsamiRischi.IDRischioMansione = RischiMansioni.IDRischioMansione "
        "AND AbilitazioneEsamiRischi.IDEsameRischio = EsamiRischi.IDEsameRischio "
        "AND AbilitazioneEsamiRischi.Abilitato <> 0 AND EsamiRischi.IDPeriodicita > 0 "
        "AND PeriodicitaEsami.IDPeriodicita = EsamiRischi.IDPeriodicita "
        "ORDER BY CASE WHEN PeriodicitaEsami.Mesi > 0 THEN 0 ELSE 1 END, PeriodicitaEsami.Mesi, "
        "PeriodicitaEsami.IDPeriodicita"));
    q.addBindValue(idMansione);
    if (!eseguita(q, errore))
        return false;
    if (!q.next()) {
        idPeriodicita = 0;
        return true;
    }
    int id = q.value(0).toInt();
    const int mesiLetti = q.value(1).toInt();
    QString testo = q.value(2).toString();
    if (mesiLetti <= 0) {
        // Every exam of the job role is without months: the job role is
        // visited as needed.
        QSqlQuery alBisogno(cnCartellaClinica());
        alBisogno.prepare(QStringLiteral("SELECT Descrizione FROM PeriodicitaEsami WHERE IDPeriodicita = ?"));
        alBisogno.addBindValue(kPeriodicitaAlBisogno);
        if (!eseguita(alBisogno, errore))
            return false;
        // If the table lacks the as-needed row, the first periodicity found above is kept.
        if (alBisogno.next()) {
            id = kPeriodicitaAlBisogno;
            testo = alBisogno.value(0).toString();
        }
    }
    idPeriodicita = id;
    mesi = qMax(mesiLetti, 0);
    descrizione = testo;
    return true;
}

void CaricaElencoComuni()
{
    // The list is marked as loaded even when it is empty, because there is no instance or the
    // query failed; another call is needed to fill it later.
    ElencoComuni = frmDatiStile ? frmDatiStile->NomiComuni() : QStringList();
    ElencoComuniCaricato = true;
}

QString TestoDataOraSql(const QDateTime &dataOra)
{
    // Fixed widths and the largest unit first make text order equal time order, on which
    // AvvisiAppuntamenti relies. Milliseconds and time zone are dropped.
    return dataOra.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime LeggiDataOraSql(const QVariant &valore)
{
    const QString t = valore.toString();
    QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A value with the date alone is taken as midnight. If that form does not match either, the
    // result is an invalid date-time.
    if (!d.isValid())
        d = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return d;
}

QDate LeggiDataSql(const QVariant &valore)
{
    if (valore.isNull())
        return QDate();
    const QString testo = valore.toString();
    // The form the archive stores, read digit by digit: a long list reads
    // several dates a row, and the general parser costs more than the rest
    // of the row. Anything else, and a date that does not exist, goes to it.
    if (testo.size() >= 10 && testo.at(4) == u'-' && testo.at(7) == u'-') {
        // "2024-03-09" fills positions 0 to 3, 5, 6, 8 and 9: 2*1000 + 0*100 + 2*10 + 4 = 2024,
        // 0*10 + 3 = 3, 0*10 + 9 = 9. Positions 4 and 7 are the dashes and are not used.
        int n[10] = {};
        bool cifre = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t c = testo.at(i).unicode();
            cifre = cifre && c >= u'0' && c <= u'9';
            n[i] = c - u'0';
        }
        if (cifre) {
            const QDate data(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[5] * 10 + n[6], n[8] * 10 + n[9]);
            if (data.isValid())
                return data;
        }
    }
    // Cutting at ten characters lets a value that also has a time be read as its date.
    return QDate::fromString(testo.left(10), QStringLiteral("yyyy-MM-dd"));
}

// ---- Focus colouring ---------------------------------------------------------

const QColor kColoreCampoAttivo(0xFF, 0xFF, 0xCC);

namespace {
// A dynamic property on the field holds the palette to put back; its presence is also the sign
// that the field is coloured now.
const char *const kPaletteOriginale = "_paletteOriginale";

bool eEditor(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

// Watches the focus events of the whole application, so windows need no code of their own for the
// colouring. The choice of which widgets are coloured is left to EvidenziaCampo and
// RipristinaCampo.
class FiltroEvidenziazione : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            if (auto *w = qobject_cast<QWidget *>(o)) {
                // The line editor inside a spin box or combo colours its owner.
                if (qobject_cast<QLineEdit *>(w) && w->parentWidget()
                    && (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget())))
                    w = w->parentWidget();
                if (e->type() == QEvent::FocusIn)
                    EvidenziaCampo(w);
                else
                    RipristinaCampo(w);
            }
        }
        // The event is only observed: returning true would stop it, and the field would not handle
        // its own focus change.
        return false;
    }
};
}

void EvidenziaCampo(QWidget *campo)
{
    // The last test protects the saved palette: a second focus event without a loss in between
    // would otherwise store the coloured palette as the original, and the field would stay yellow.
    if (!campo || !eEditor(campo) || campo->property(kPaletteOriginale).isValid())
        return;
    campo->setProperty(kPaletteOriginale, QVariant::fromValue(campo->palette()));
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, kColoreCampoAttivo);
    p.setColor(QPalette::Button, kColoreCampoAttivo);
    campo->setPalette(p);
}

void RipristinaCampo(QWidget *campo)
{
    if (!campo || !eEditor(campo))
        return;
    const QVariant originale = campo->property(kPaletteOriginale);
    // Nothing saved means the field was not coloured here, so its palette is left alone.
    if (!originale.isValid())
        return;
    campo->setPalette(originale.value<QPalette>());
    // An invalid value removes the dynamic property, so the next focus can save and colour again.
    campo->setProperty(kPaletteOriginale, QVariant());
}

void InstallaEvidenziazioneCampi()
{
    static FiltroEvidenziazione *filtro = nullptr;
    // Installs one filter however often it is called; a second would do the same work twice.
    // Before the application object exists it does nothing, and a later call can still install it.
    if (filtro || !qApp)
        return;
    // The application object owns the filter and deletes it when it ends.
    filtro = new FiltroEvidenziazione(qApp);
    qApp->installEventFilter(filtro);
}
