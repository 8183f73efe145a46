/*
 * Opens the three SQLite archives of the program as named Qt connections and answers small lookups
 * on municipalities, provinces and regions. ApriConnessioni passes each file through apri, which
 * checks it and brings its structure up to date, and then attaches the standard tables and lookup
 * lists to the patient connection. If a step fails, everything is closed again and the reason
 * stays in m_errore. The connections live in Qt's registry and are fetched by name, so the
 * lookups, which use the standards one, need a successful ApriConnessioni first.
 */
#include "core/DatiStile.h"
#include "core/Cartelle.h"
#include "platform/SqliteItaliano.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

TfrmDatiStile *frmDatiStile = nullptr;

namespace {
int g_attesaBlocco = 10000;

// "mode=rw" opens an existing file only: a missing archive is never
// replaced by a new empty one.
QString uriSenzaCreazione(const QString &percorso)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    return url.toString(QUrl::FullyEncoded);
}

// The left joins keep a municipality that has no province or region, with those columns null. The
// trailing space matters, because InfoComune appends its WHERE directly.
const QString kComuneProvinciaRegione = QStringLiteral(
    "SELECT Comuni.Descrizione, Provincie.SiglaProvincia, Regioni.Regione "
    "FROM (Comuni LEFT JOIN Provincie ON Comuni.IDProvincia = Provincie.IDProvincia) "
    "LEFT JOIN Regioni ON Provincie.IDRegione = Regioni.IDRegione ");
}

// Connection names are shared by the whole process. The random part gives each object its own set,
// so two objects do not replace each other's connections.
TfrmDatiStile::TfrmDatiStile(QObject *parent)
    : QObject(parent)
    , m_prefisso(QStringLiteral("dati-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('-'))
{
}

TfrmDatiStile::~TfrmDatiStile()
{
    ChiudiConnessioni();
}

// The wait on a locked archive is in milliseconds and is read when apri sets the options, so a
// change affects only connections opened afterwards.
void TfrmDatiStile::ImpostaAttesaBlocco(int millisecondi)
{
    g_attesaBlocco = millisecondi;
}

// The false argument stops Qt from opening the connection as a side effect. Before ApriConnessioni
// or after ChiudiConnessioni the handle returned is invalid. The other two accessors work the same
// way.
QSqlDatabase TfrmDatiStile::cnCartellaClinica() const
{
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

bool TfrmDatiStile::Connesso() const
{
    return m_connesso;
}

// On failure the connection may stay registered; ApriConnessioni clears it through
// ChiudiConnessioni.
bool TfrmDatiStile::apri(const QString &nome, const QString &percorso, TipoArchivio tipo)
{
    if (!QFileInfo(percorso).isFile()) {
        m_errore = QStringLiteral("Il file \"%1\" non esiste.").arg(QDir::toNativeSeparators(percorso));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    db.setDatabaseName(uriSenzaCreazione(percorso));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_attesaBlocco));
    if (!db.open() || !RegistraFunzioniItaliane(db)) {
        m_errore = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // SQLite reads a file lazily, so one that is not a database can pass open() and fail only
    // here.
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
        m_errore = QStringLiteral("Il file \"%1\" non è un archivio del programma o non è accessibile: %2")
                       .arg(QDir::toNativeSeparators(percorso), q.lastError().text());
        return false;
    }
    // Checked before AggiornaStruttura, so that a database of another program is turned away
    // before its structure is touched.
    if (q.value(0).toInt() != kOcupraApplicationId) {
        m_errore = QStringLiteral("Il file \"%1\" non è un archivio del programma.").arg(QDir::toNativeSeparators(percorso));
        return false;
    }
    // Ends the pending read, which could otherwise get in the way of structure changes on the same
    // connection.
    q.finish();
    if (!AggiornaStruttura(db, tipo, &m_errore))
        return false;
    return true;
}

// Can be called again to reopen everything, since it starts by closing. The chain stops at the
// first archive that fails, which leaves that archive's message in m_errore.
bool TfrmDatiStile::ApriConnessioni()
{
    ChiudiConnessioni();
    m_errore.clear();
    const QString cartella = CartellaArchivi();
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
            QSqlQuery q(cc);
            q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(a.schema)));
            // ATTACH accepts a URI because the connection was opened with QSQLITE_OPEN_URI, so
            // mode=rw also keeps a missing file from being created here.
            q.addBindValue(uriSenzaCreazione(PercorsoArchivio(cartella, a.tipo)));
            if (!q.exec()) {
                m_errore = q.lastError().text();
                ok = false;
                break;
            }
        }
    }
    // The handles and queries used above are out of scope by now, as removing a connection
    // requires.
    if (!ok) {
        ChiudiConnessioni();
        return false;
    }
    m_connesso = true;
    return true;
}

// Works from any state, including a partly completed opening, because names that are not
// registered are skipped.
void TfrmDatiStile::ChiudiConnessioni()
{
    for (const QString &n : {QStringLiteral("cartella"), QStringLiteral("lookups"), QStringLiteral("standards")}) {
        const QString nome = m_prefisso + n;
        if (!QSqlDatabase::contains(nome))
            continue;
        {
            // The inner block destroys this handle before removeDatabase, which warns when a
            // connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    m_connesso = false;
}

// Returns false and leaves the three outputs untouched when the id is unknown or the query fails.
bool TfrmDatiStile::InfoComune(int idComune, QString &descrizione, QString &regione, QString &siglaProvincia)
{
    QSqlQuery q(cnStandards());
    q.prepare(kComuneProvinciaRegione + QStringLiteral("WHERE Comuni.IDComune = ?"));
    q.addBindValue(idComune);
    if (!q.exec() || !q.next())
        return false;
    // The columns come as name, province code and region, while the parameters have the region
    // before the code.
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

// 0 stands for an unknown province, a failed query or a province without a region.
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

// Returns 0 for a blank or unknown name. When several municipalities share the name, the ordering
// prefers the lowest Estero, then the lowest Soppresso, then the lowest id, so the answer is
// repeatable.
int TfrmDatiStile::IDComuneDaNome(const QString &nome)
{
    const QString pulito = nome.trimmed();
    if (pulito.isEmpty())
        return 0;
    QSqlQuery q(cnStandards());
    q.prepare(QStringLiteral("SELECT IDComune FROM Comuni WHERE TRIM(Descrizione) = ? COLLATE ITALIANO "
                             "ORDER BY Estero, Soppresso, IDComune LIMIT 1"));
    q.addBindValue(pulito);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Gives an empty string both when the name is not found and when the municipality has no province.
QString TfrmDatiStile::NomeComune2SiglaProvincia(const QString &nome)
{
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

// Municipalities with the same name appear once. A failed query gives an empty list, and
// forward-only reading spares Qt from caching the rows.
QStringList TfrmDatiStile::NomiComuni()
{
    QStringList nomi;
    QSqlQuery q(cnStandards());
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT DISTINCT Descrizione FROM Comuni WHERE Descrizione IS NOT NULL ORDER BY Descrizione COLLATE ITALIANO")))
        while (q.next())
            nomi << q.value(0).toString();
    return nomi;
}
