/*
 * Defines the structure of the three SQLite archives and brings a file up to it. Areas of the
 * program register numbered steps per archive; Migrazioni merges them into one ascending list, and
 * ApplicaMigrazioni runs those above the file's user_version, each in its own transaction.
 * AggiornaStruttura wraps this with checks before and after, and CreaNuovoArchivio uses the same
 * path on empty files, so new and upgraded archives go through the same steps. The registries are
 * process-wide lists, so an area must register before an archive is opened or created. A small CSV
 * reader supplies the seed data.
 */
#include "core/archivi/Archivio.h"
#include "core/archivi/ClassificazioneCIM.h"
#include "core/archivi/ControlloArchivio.h"
#include "core/diario/TabelleDiario.h"
#include "core/geografia/TabelleGeografia.h"
#include "core/tabelle/TabelleListe.h"
#include "core/utenti/TabelleUtenti.h"
#include "platform/SqliteItaliano.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {

// A resource that cannot be opened gives an empty array, which CaricaCsvSeme then reports as
// missing or empty.
QByteArray risorsa(const QString &nome)
{
    QFile f(QStringLiteral(":/dati/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The first CSV row names the columns and each later row becomes one INSERT. No transaction is
// opened here: after a failure the rows already inserted remain until the caller rolls back.
bool CaricaCsvSeme(QSqlDatabase &db, const QString &tabella, const QString &file, QString *errore,
                   const std::function<QVariant(const QString &colonna, const QString &valore)> &converti)
{
    QList<RigaCsv> righe;
    QString motivo;
    if (!LeggiRigheCsv(QString::fromUtf8(risorsa(file)), QLatin1Char(','), &righe, &motivo)) {
        if (errore)
            *errore = QStringLiteral("Dati iniziali \"%1\" non validi. %2").arg(file, motivo);
        return false;
    }
    if (righe.size() < 2) {
        if (errore)
            *errore = QStringLiteral("Dati iniziali \"%1\" mancanti o vuoti.").arg(file);
        return false;
    }
    const QStringList colonne = righe.first().campi;
    QStringList segnaposto;
    for (int i = 0; i < colonne.size(); ++i)
        segnaposto << QStringLiteral("?");
    // Names cannot be bound, so they go into the text, while the values are bound. Table T with
    // columns A and B gives INSERT INTO "T" ("A","B") VALUES (?,?), prepared once for all the
    // rows.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3)")
                       .arg(tabella, colonne.join(QStringLiteral("\",\"")), segnaposto.join(QLatin1Char(','))))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    for (int r = 1; r < righe.size(); ++r) {
        const QStringList &riga = righe[r].campi;
        // A blank line is read as one empty field. It is skipped, which also means that a
        // one-column table cannot receive an empty value this way.
        if (riga.size() == 1 && riga.first().isEmpty())
            continue;
        for (int c = 0; c < colonne.size(); ++c) {
            // A short row yields empty strings for its missing fields, and fields beyond the
            // header are ignored. Without a converter, empty becomes NULL.
            const QString v = riga.value(c);
            q.bindValue(c, converti ? converti(colonne[c], v) : (v.isEmpty() ? QVariant() : QVariant(v)));
        }
        if (!q.exec()) {
            if (errore)
                *errore = QStringLiteral("Dati iniziali \"%1\", riga %2: impossibile scriverla nell'archivio.\n%3")
                              .arg(file)
                              .arg(righe[r].numero)
                              .arg(q.lastError().text());
            return false;
        }
    }
    return true;
}

namespace {

// Adds the first 80 characters of the statement to the message, so a failure among many steps can
// be located.
bool esegui(QSqlDatabase &db, const QString &sql, QString *errore)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (errore)
        *errore = q.lastError().text() + QStringLiteral(" (") + sql.left(80) + QLatin1Char(')');
    return false;
}

// The value 0 is legitimate, for instance the user_version of a new file, so failure is told apart
// only through ok.
int leggiPragma(QSqlDatabase &db, const QString &nome, bool *ok)
{
    QSqlQuery q(db);
    *ok = q.exec(QStringLiteral("PRAGMA ") + nome) && q.next();
    return *ok ? q.value(0).toInt() : 0;
}
}

// The names end in .mdb, but the files are opened with the SQLite driver.
QString NomeFileArchivio(TipoArchivio tipo)
{
    switch (tipo) {
    case TipoArchivio::CartellaClinica: return QStringLiteral("CartellaClinicaTQ.mdb");
    case TipoArchivio::Lookups: return QStringLiteral("LookupsTQ.mdb");
    case TipoArchivio::Standards: return QStringLiteral("Standards.mdb");
    }
    return QString();
}

QString PercorsoArchivio(const QString &cartella, TipoArchivio tipo)
{
    return cartella + QLatin1Char('/') + NomeFileArchivio(tipo);
}

const QList<TipoArchivio> &TipiArchivio()
{
    // This order is also the order of creation in CreaNuovoArchivio.
    static const QList<TipoArchivio> tipi{TipoArchivio::Lookups, TipoArchivio::CartellaClinica, TipoArchivio::Standards};
    return tipi;
}

namespace {

struct TabelleArea {
    TipoArchivio tipo;
    QString area;
    QList<Migrazione> passi;
};

// A static inside a function is built at first use, so other files can register even while their
// own static objects are being initialised.
QList<TabelleArea> &registro()
{
    static QList<TabelleArea> r;
    return r;
}

// The archive's own bookkeeping and the removal of the collation of earlier
// versions; every archive has both.
QList<Migrazione> tabelleArchivio(TipoArchivio tipo)
{
    const Migrazione info{1, {QStringLiteral("CREATE TABLE InfoArchivio (Chiave TEXT PRIMARY KEY, Valore TEXT)")}, {}};
    // Standards gets no InfoArchivio table here, so its steps 1 and 2 must come from other areas.
    // The numbers differ because the removal has to take a free place in each archive's own
    // sequence.
    switch (tipo) {
    case TipoArchivio::Standards: return {{3, {}, TogliCollazioneItaliana}};
    case TipoArchivio::Lookups: return {info, {3, {}, TogliCollazioneItaliana}};
    case TipoArchivio::CartellaClinica: break;
    }
    return {info, {7, {}, TogliCollazioneItaliana}};
}

// Archive and area together are the key. Registering the same pair again replaces the steps but
// keeps the area's place in the list, so nothing runs twice and the order stays the same.
void registra(TipoArchivio tipo, const QString &area, const QList<Migrazione> &passi)
{
    auto &r = registro();
    for (auto &voce : r)
        if (voce.tipo == tipo && voce.area == area) {
            voce.passi = passi;
            return;
        }
    r.append({tipo, area, passi});
}

void registraNucleo()
{
    // The static's initialiser runs once per process, so a later call cannot overwrite an area
    // that has been replaced since. The order of these lines decides the order of statements that
    // share a step number.
    static const bool fatto = [] {
        for (TipoArchivio t : TipiArchivio())
            registra(t, QStringLiteral("archivi"), tabelleArchivio(t));
        registra(TipoArchivio::Standards, QStringLiteral("geografia"), TabelleGeografia());
        registra(TipoArchivio::Standards, QStringLiteral("classificazione CIM"), TabelleClassificazioneCIM());
        registra(TipoArchivio::Lookups, QStringLiteral("tabelle"), TabelleListe());
        registra(TipoArchivio::CartellaClinica, QStringLiteral("utenti"), TabelleUtenti());
        registra(TipoArchivio::CartellaClinica, QStringLiteral("tabelle"), TabelleListeCartella());
        registra(TipoArchivio::CartellaClinica, QStringLiteral("diario"), TabelleDiario());
        return true;
    }();
    Q_UNUSED(fatto);
}

// The definition without the collation; nothing else of it changes.
QString senzaCollazione(QString sql)
{
    // The leading blanks go with the clause: "Nome TEXT COLLATE ITALIANO NOT NULL" becomes "Nome
    // TEXT NOT NULL".
    static const QRegularExpression collazione(QStringLiteral("\\s+COLLATE\\s+\"?ITALIANO\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    return sql.replace(collazione, QString());
}

bool contieneCollazione(const QString &sql)
{
    return senzaCollazione(sql) != sql;
}

// One row of sqlite_master; for an index, tabella is the table it belongs to.
struct OggettoSchema {
    QString tipo, nome, tabella, sql;
};
} // namespace

namespace {
struct ControlloArea {
    TipoArchivio tipo;
    QString area;
    ControlloApertura controllo;
};

QList<ControlloArea> &controlliApertura()
{
    static QList<ControlloArea> c;
    return c;
}
} // namespace

// Replaces or appends like registra. An empty function under an existing name switches that check
// off, since AggiornaStruttura skips empty ones.
void RegistraControlloApertura(TipoArchivio tipo, const QString &area, const ControlloApertura &controllo)
{
    auto &c = controlliApertura();
    for (auto &voce : c)
        if (voce.tipo == tipo && voce.area == area) {
            voce.controllo = controllo;
            return;
        }
    c.append({tipo, area, controllo});
}

void RegistraTabelle(TipoArchivio tipo, const QString &area, const QList<Migrazione> &passi)
{
    // The core's areas first, whoever registers first: steps that share a
    // number always run in the same order.
    registraNucleo();
    registra(tipo, area, passi);
}

// Steps with the same number from different areas become one step, in registration order. Anything
// added to a number that existing files have already reached will not run on them: new changes
// need a new number.
QList<Migrazione> Migrazioni(TipoArchivio tipo)
{
    registraNucleo();
    QList<Migrazione> passi;
    for (const auto &voce : registro()) {
        if (voce.tipo != tipo)
            continue;
        for (const Migrazione &m : voce.passi) {
            auto stesso = std::find_if(passi.begin(), passi.end(),
                                       [&](const Migrazione &p) { return p.versione == m.versione; });
            if (stesso == passi.end()) {
                passi.append(m);
                continue;
            }
            // All the statements of the merged step run before any of its data functions, so the
            // data function of one area can already see the tables of the others.
            stesso->istruzioni += m.istruzioni;
            // The two functions are copied into the new one, which then takes the place of the
            // first. If the first fails the second is not called.
            if (m.dati && stesso->dati)
                stesso->dati = [primo = stesso->dati, secondo = m.dati](QSqlDatabase &db, QString *errore) {
                    return primo(db, errore) && secondo(db, errore);
                };
            else if (m.dati)
                stesso->dati = m.dati;
        }
    }
    // Areas register independently, so their numbers arrive interleaved; VersioneSchema and
    // ApplicaMigrazioni both rely on ascending order.
    std::stable_sort(passi.begin(), passi.end(),
                     [](const Migrazione &a, const Migrazione &b) { return a.versione < b.versione; });
    return passi;
}

int VersioneSchema(TipoArchivio tipo)
{
    const auto m = Migrazioni(tipo);
    return m.isEmpty() ? 0 : m.last().versione;
}

bool ControllaMigrazioni(TipoArchivio tipo, QString *errore)
{
    const auto passi = Migrazioni(tipo);
    // Numbers must run 1, 2, 3 without gaps. With 1, 2 and 4, index 2 expects 3 and finds 4, so
    // version 3 is reported missing.
    for (int i = 0; i < passi.size(); ++i)
        if (passi[i].versione != i + 1) {
            if (errore)
                *errore = QStringLiteral("La struttura dell'archivio \"%1\" è incompleta: manca la versione %2.")
                              .arg(NomeFileArchivio(tipo))
                              .arg(i + 1);
            return false;
        }
    return true;
}

// SQLite cannot change the collation of an existing column, so each affected table is rebuilt
// under another name and renamed back. It opens no transaction and relies on the one around the
// migration step to undo a partial rebuild. Where nothing names the collation, nothing is changed.
bool TogliCollazioneItaliana(QSqlDatabase &db, QString *errore)
{
    QList<OggettoSchema> oggetti;
    {
        // The schema is read in full and the query closed before anything is altered, because
        // SQLite refuses to drop a table while a statement is still reading. Indexes without sql
        // are the automatic ones, which come back with their table.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL"))) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
        while (q.next())
            oggetti.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    // sqlite_sequence exists only once an AUTOINCREMENT table has been created; querying it
    // otherwise would be an error.
    bool contatori = false;
    for (const auto &o : oggetti)
        contatori = contatori || (o.tipo == QLatin1String("table") && o.nome == QLatin1String("sqlite_sequence"));

    for (const auto &tabella : oggetti) {
        if (tabella.tipo != QLatin1String("table") || !contieneCollazione(tabella.sql))
            continue;
        // The counter of an AUTOINCREMENT key goes with the dropped table:
        // it is carried over, so that the ids of deleted rows never return.
        QVariant contatore;
        if (contatori) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            q.addBindValue(tabella.nome);
            if (!q.exec()) {
                if (errore)
                    *errore = q.lastError().text();
                return false;
            }
            if (q.next())
                contatore = q.value(0);
        }
        const QString nuova = tabella.nome + QStringLiteral("_senza_collazione");
        // Everything from the first parenthesis is kept, so constraints and table options survive;
        // only the part with the old name is replaced.
        const int parentesi = tabella.sql.indexOf(QLatin1Char('('));
        // The order matters: SELECT * fits because the columns are unchanged, the old table must
        // go before its name can be reused, and its indexes go with it, which frees their names
        // for the statements added below.
        QStringList passi{
            QStringLiteral("CREATE TABLE %1 %2").arg(IdentificatoreSql(nuova), senzaCollazione(tabella.sql.mid(parentesi))),
            QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(IdentificatoreSql(nuova), IdentificatoreSql(tabella.nome)),
            QStringLiteral("DROP TABLE %1").arg(IdentificatoreSql(tabella.nome)),
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(IdentificatoreSql(nuova), IdentificatoreSql(tabella.nome)),
        };
        // Also those that never named the collation, since dropping the table removed them all.
        for (const auto &indice : oggetti)
            if (indice.tipo == QLatin1String("index") && indice.tabella == tabella.nome)
                passi << senzaCollazione(indice.sql);
        for (const QString &sql : passi)
            if (!esegui(db, sql, errore))
                return false;
        if (contatore.isValid()) {
            QSqlQuery q(db);
            // Works only after the rename, when SQLite has moved the counter to the final name. If
            // the old counter was 10 and the highest copied id is 7, the copy left 7 and MAX
            // restores 10.
            q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"));
            q.addBindValue(contatore);
            q.addBindValue(tabella.nome);
            bool ok = q.exec();
            // An emptied table copies no row, so nothing made its counter.
            if (ok && q.numRowsAffected() == 0) {
                q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
                q.addBindValue(tabella.nome);
                q.addBindValue(contatore);
                ok = q.exec();
            }
            if (!ok) {
                if (errore)
                    *errore = q.lastError().text();
                return false;
            }
        }
    }
    // Indexes that name the collation on tables that otherwise have none.
    for (const auto &indice : oggetti) {
        if (indice.tipo != QLatin1String("index") || !contieneCollazione(indice.sql))
            continue;
        // Indexes of a rebuilt table were already created again with it. The test uses the
        // definitions as read at the start, which still show the old collation.
        bool ricreato = false;
        for (const auto &t : oggetti)
            ricreato = ricreato || (t.tipo == QLatin1String("table") && t.nome == indice.tabella && contieneCollazione(t.sql));
        if (!ricreato
            && !(esegui(db, QStringLiteral("DROP INDEX %1").arg(IdentificatoreSql(indice.nome)), errore)
                 && esegui(db, senzaCollazione(indice.sql), errore)))
            return false;
    }
    return true;
}

// Expects the steps in ascending order. Each commits separately: a file at version 2 with steps up
// to 4 runs 3 and 4, and if 4 fails it stays at 3 and resumes from there next time.
bool ApplicaMigrazioni(QSqlDatabase &db, const QList<Migrazione> &passi, QString *errore)
{
    bool ok = false;
    const int attuale = leggiPragma(db, QStringLiteral("user_version"), &ok);
    if (!ok) {
        if (errore)
            *errore = db.lastError().text();
        return false;
    }
    for (const Migrazione &m : passi) {
        if (m.versione <= attuale)
            continue;
        // Another workstation may be upgrading the same shared file at this
        // very moment: the write lock is taken first and the version read
        // again under it, so a step the other one has applied meanwhile is
        // not run a second time (and does not fail on its own tables).
        if (!esegui(db, QStringLiteral("BEGIN IMMEDIATE"), errore))
            return false;
        const int sottoBlocco = leggiPragma(db, QStringLiteral("user_version"), &ok);
        // If another workstation has done the step meanwhile, daFare is false while passo stays
        // true: an empty transaction is committed and the loop goes on.
        bool passo = ok;
        if (!ok && errore)
            *errore = db.lastError().text();
        const bool daFare = ok && sottoBlocco < m.versione;
        if (daFare)
            for (const QString &sql : m.istruzioni)
                if (!(passo = esegui(db, sql, errore)))
                    break;
        // After the statements, so that the tables to be filled exist.
        if (daFare && passo && m.dati)
            passo = m.dati(db, errore);
        // The version is written inside the same transaction, so a rollback takes it back together
        // with the step and the two cannot disagree.
        if (daFare && passo)
            passo = esegui(db, QStringLiteral("PRAGMA user_version = %1").arg(m.versione), errore);
        if (passo && !db.commit()) {
            passo = false;
            if (errore)
                *errore = db.lastError().text();
        }
        if (!passo) {
            // Also reached when the commit itself failed, for example on a busy file, which can
            // leave the transaction open.
            db.rollback();
            return false;
        }
    }
    return true;
}

// A gap in the program's own steps is found before the file is touched. The registered checks come
// last because they may rely on the current structure, and they run at each call even when no step
// was due.
bool AggiornaStruttura(QSqlDatabase &db, TipoArchivio tipo, QString *errore)
{
    if (!ControllaMigrazioni(tipo, errore))
        return false;
    bool ok = false;
    const int attuale = leggiPragma(db, QStringLiteral("user_version"), &ok);
    if (!ok) {
        if (errore)
            *errore = db.lastError().text();
        return false;
    }
    // A file at version 8 with a program that knows 7 is refused rather than used with a structure
    // this program does not know.
    if (attuale > VersioneSchema(tipo)) {
        if (errore)
            *errore = QStringLiteral("L'archivio \"%1\" è stato aggiornato da una versione più recente del programma.")
                          .arg(NomeFileArchivio(tipo));
        return false;
    }
    if (!ApplicaMigrazioni(db, Migrazioni(tipo), errore))
        return false;
    for (const ControlloArea &c : std::as_const(controlliApertura()))
        if (c.tipo == tipo && c.controllo && !c.controllo(db, errore))
            return false;
    return true;
}

bool CartellaSenzaArchivio(const QString &cartella)
{
    for (TipoArchivio t : TipiArchivio())
        if (QFileInfo::exists(PercorsoArchivio(cartella, t)))
            return false;
    return true;
}

// All or nothing: it refuses to start if even one of the files exists, and on failure removes
// those it has already put in place.
bool CreaNuovoArchivio(const QString &cartella, QString *errore)
{
    for (TipoArchivio t : TipiArchivio())
        if (QFileInfo::exists(PercorsoArchivio(cartella, t))) {
            if (errore)
                *errore = QStringLiteral("Il file \"%1\" esiste già: l'archivio non viene ricreato.")
                              .arg(QDir::toNativeSeparators(PercorsoArchivio(cartella, t)));
            return false;
        }
    if (!QFileInfo(cartella).isDir()) {
        if (errore)
            *errore = QStringLiteral("La cartella \"%1\" non esiste.").arg(QDir::toNativeSeparators(cartella));
        return false;
    }
    QStringList creati;
    bool ok = true;
    for (TipoArchivio t : TipiArchivio()) {
        const QString percorso = PercorsoArchivio(cartella, t);
        // Built under a temporary name and renamed once complete, so a
        // half-built archive is never taken for a real one.
        const QString provvisorio = percorso + QStringLiteral(".nuovo");
        // A leftover from an interrupted attempt would otherwise be opened and continued, since
        // opening with SQLite creates a file only when there is none.
        QFile::remove(provvisorio);
        const QString nome = QStringLiteral("crea-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // The connection has a unique name, because addDatabase replaces an existing one of
            // the same name. The block ends the life of db before removeDatabase, which otherwise
            // warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(provvisorio);
            QString motivo;
            if (!db.open() || !RegistraFunzioniItaliane(db)) {
                ok = false;
                // Named after the file the user will look for, not the
                // provisional one.
                if (errore)
                    *errore = SpiegaErroreArchivio(percorso, db.lastError(), FaseArchivio::Creazione);
            } else {
                // A new file has user_version 0, so AggiornaStruttura runs every step, seed data
                // included.
                ok = esegui(db, QStringLiteral("PRAGMA application_id = %1").arg(kOcupraApplicationId), &motivo)
                    && AggiornaStruttura(db, t, &motivo);
                if (!ok && errore)
                    *errore = QStringLiteral("Impossibile creare l'archivio \"%1\".\n%2")
                                  .arg(QDir::toNativeSeparators(percorso), motivo);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        // Done only after the connection is closed. QFile::rename does not overwrite, so a file
        // that has appeared meanwhile is kept and the creation fails.
        if (ok && !QFile::rename(provvisorio, percorso)) {
            ok = false;
            if (errore)
                *errore = QStringLiteral("Impossibile creare il file \"%1\".").arg(QDir::toNativeSeparators(percorso));
        }
        if (!ok) {
            QFile::remove(provvisorio);
            break;
        }
        creati << percorso;
    }
    // If Standards, the last, fails, Lookups and CartellaClinica are deleted too, so the folder
    // counts as without an archive and creation can be tried again.
    if (!ok)
        for (const QString &f : creati)
            QFile::remove(f);
    return ok;
}

namespace {
void impostaErrore(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}
} // namespace

// Reads character by character, so quoted fields may contain separators, line breaks and doubled
// quotes: a,"b ""c"", d" gives the fields a and b "c", d. Rows are appended to *righe without
// clearing it, and those read before an error stay there.
bool LeggiRigheCsv(const QString &testo, QChar separatore, QList<RigaCsv> *righe, QString *errore)
{
    RigaCsv riga;
    QString campo;
    int linea = 1;
    riga.numero = 1;
    bool virgolette = false;
    bool chiuse = false;  // just after the closing quote of a field
    bool inizioCampo = true;
    const auto chiudiRiga = [&] {
        riga.campi << campo;
        *righe << riga;
        riga = RigaCsv();
        riga.numero = linea;
        campo.clear();
        inizioCampo = true;
        chiuse = false;
    };
    for (int i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (virgolette) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < testo.size() && testo[i + 1] == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    virgolette = false;
                    chiuse = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++linea;
                campo += c;
            }
            continue;
        }
        if (c == separatore) {
            riga.campi << campo;
            campo.clear();
            inizioCampo = true;
            chiuse = false;
        } else if (c == QLatin1Char('\n')) {
            ++linea;
            chiudiRiga();
        } else if (c == QLatin1Char('\r')) {
            // Dropped outside quotes, so CRLF files read like LF ones; inside quotes it is kept as
            // text.
            continue;
        } else if (chiuse) {
            // Text such as "ab"c is refused; after a closing quote only a separator or the end of
            // the line may follow.
            impostaErrore(errore, QStringLiteral("Riga %1: testo dopo le virgolette che chiudono un campo.").arg(linea));
            // A quote opens a quoted field only as its first character; further on, as in 5" x, it
            // is ordinary text.
            return false;
        } else if (c == QLatin1Char('"') && inizioCampo) {
            virgolette = true;
            inizioCampo = false;
        } else {
            campo += c;
            inizioCampo = false;
        }
    }
    if (virgolette) {
        // Gives the line where the row began, as the missing quote may be far above the end of the
        // text.
        impostaErrore(errore, QStringLiteral("Riga %1: virgolette aperte e mai chiuse.").arg(riga.numero));
        return false;
    }
    // Closes a last row without a line break. A text that ends with one leaves both empty, so no
    // extra row is added.
    if (!campo.isEmpty() || !riga.campi.isEmpty())
        chiudiRiga();
    return true;
}
