// The archive upgrade as it runs whenever the connections open: archives of
// earlier versions come up to the current one with their rows, the columns
// every part of the program relies on are there with their types, the fixed
// periodicity codes are mended, the attached archives follow a moved folder
// and a failing step stops the start-up with the messages users know.
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"
#include "DialoghiModali.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "record/pazienti/TabellePazienti.h"
#include "practice/aziende/TabelleAziende.h"
#include "practice/planner/TabellePlanner.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/TabelleFatture.h"
#include "platform/Messaggi.h"
#include "platform/SqliteItaliano.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

using Connessione = ConnessioneSemplice;
// Short names for the two query helpers, called throughout with a connection and a statement: one
// reads a single value, the other a column as a list of texts.
const auto valore = ValoreSql;
const auto colonna = ColonnaSql;

QString cartellaFixture()
{
    // SORGENTI_TEST is a string literal set by the build and joined to the path at compile time,
    // so the fixtures are read from the source tree and not from the folder the test runs in.
    return QStringLiteral(SORGENTI_TEST "/core/archivi/precedente");
}

// Rows typed into an archive of that version, in tables of its schema.
QStringList righeDiProva(TipoArchivio tipo)
{
    // One entry is one statement, not one row: Anagrafica, for instance, gets two rows from a
    // single INSERT. The samples hold accents, a doubled apostrophe, a NULL and zeros, values that
    // a careless copy of a table would alter. The patients come before the telephone, diary and
    // appointment rows that refer to them as 1 and 2, so keep this order.
    switch (tipo) {
    case TipoArchivio::CartellaClinica:
        return {QStringLiteral("INSERT INTO Medici (UserName, Password, TipoUtente, Cognome, CodiceASL, Timbro)"
                               " VALUES ('Admin', 'x', 0, 'Àlvaro', '080', 'Dott. Àlvaro')"),
                QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, ASL_codice_fiscale, IDAzienda)"
                               " VALUES ('Zanetti', 'Ugo', 'ZNTGUO80A01H501X', 3), ('d''amico', 'Lia', NULL, 0)"),
                QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero) VALUES (1, 2, '0543 123456')"),
                QStringLiteral("INSERT INTO \"Voci Personali\" (Descrizione, Tariffa) VALUES ('Sopralluogo', 1200000)"),
                QStringLiteral("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento, IDRecordEvento)"
                               " VALUES (1, '2020-02-03', 'Visita', 1, 1)"),
                QStringLiteral("INSERT INTO \"Problemi Correnti\" (IDPaziente, DataInsorgenza, Note)"
                               " VALUES (2, '2019-05-06', 'Note è lunghe')"),
                QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, Titolo, IDPaziente)"
                               " VALUES ('2021-01-01 09:00:00', '2021-01-01 09:30:00', 'Zanetti Ugo', 1)")};
    case TipoArchivio::Lookups:
        return {QStringLiteral("INSERT INTO ListaSport (Descrizione) VALUES ('Nuoto'), ('Èquitazione')"),
                QStringLiteral("INSERT INTO ListaVaccini (Nome, Obbligatorio) VALUES ('Antitetanica', 1)")};
    case TipoArchivio::Standards:
        return {QStringLiteral("INSERT INTO Comuni (Descrizione, CodiceCF) VALUES ('Forlì', 'D704'), ('Roma', 'H501')"),
                QStringLiteral("INSERT INTO PatologieCIM (Cod_CIM, Descrizione, Liv1) VALUES ('250', 'Diabete mellito', 1)")};
    }
    // Reached only with a value outside the three archive types; each case above returns on its
    // own.
    return {};
}


// Every row of every table, by table and rowid, as text.
QMap<QString, QMap<qint64, QStringList>> contenuto(const QSqlDatabase &db,
                                                 const QMap<QString, QStringList> &colonne)
{
    // The columns come from the caller instead of being read here. Passing the same map before and
    // after an upgrade keeps added tables and columns out of the comparison, while a dropped or
    // renamed one makes the SELECT fail and shows up as a difference.
    QMap<QString, QMap<qint64, QStringList>> r;
    for (auto it = colonne.begin(); it != colonne.end(); ++it) {
        QStringList elenco;
        // Names are quoted because tables and columns of these archives can hold spaces, as "Voci
        // Personali" does.
        for (const QString &c : it.value())
            elenco << QLatin1Char('"') + c + QLatin1Char('"');
        QSqlQuery q(db);
        // Both texts go into one arg() call, so a percent sign within a column name is not taken
        // for the second placeholder. A table that cannot be read leaves the error text under the
        // key -1, where a failed comparison will print it.
        if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM \"%2\"").arg(elenco.join(QLatin1Char(',')), it.key()))) {
            r[it.key()][-1] = {q.lastError().text()};
            continue;
        }
        // Taking the reference creates the entry, so a table without rows is still present in the
        // result, with an empty map.
        auto &righe = r[it.key()];
        while (q.next()) {
            QStringList valori;
            // Value 0 is the rowid, used as the key, so the columns start at 1. NULL gets a text
            // of its own: toString() would turn it into an empty string, and an upgrade that
            // changed NULL to '' would go unnoticed.
            for (int i = 1; i < q.record().count(); ++i)
                valori << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
            righe[q.value(0).toLongLong()] = valori;
        }
    }
    return r;
}

QMap<QString, QStringList> colonneTabelle(const QSqlDatabase &db)
{
    QMap<QString, QStringList> r;
    // The sqlite_ tables belong to the engine, which keeps its own counters there, so they are
    // left out. The name is placed inside a quoted literal in the inner query, hence the doubled
    // apostrophes; replace() works in place, so it is given a copy.
    for (const QString &t : colonna(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                                      " AND name NOT LIKE 'sqlite_%'")))
        r[t] = colonna(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString(t).replace('\'', "''")));
    return r;
}

// The declared type of a column, '' when the column is missing.
QString tipoColonna(const QSqlDatabase &db, const QString &tabella, const QString &nome)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"));
    q.addBindValue(tabella);
    q.addBindValue(nome);
    return q.exec() && q.next() ? q.value(0).toString().toUpper() : QString();
}

} // namespace

// Two patient files are prepared once and shared: one created new, one upgraded from a fixture.
// Tests only read them or work on a copy in a folder of their own, so they do not depend on the
// order they run in. Many tests go the other way round: they take the new file, remove what a
// given step adds, lower user_version and let AggiornaStruttura bring it back.
class TestAggiornamento : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void versioniPrecedentiConLeRighe_data();
    void versioniPrecedentiConLeRighe();
    void colonneETipi_data();
    void colonneETipi();
    void valoriPredefinitiDelleFatture();
    void periodicitaRiparate_data();
    void periodicitaRiparate();
    void periodicitaAdOgniApertura_data();
    void periodicitaAdOgniApertura();
    void righeDaConfermare_data();
    void righeDaConfermare();
    void primaDataUltimaVisita();
    void bolloDelleFattureAggiornate();
    void archivioAggiornatoNonCambia();
    void cartellaSpostata();
    void passoCheFallisce();

private:
    // Holds the two shared files and is deleted with the test object, so it outlasts the
    // environments the single tests create.
    QTemporaryDir m_dir;
    QString m_nuovo;        // a new archive's patient file
    QString m_aggiornato;   // the oldest fixture's, upgraded
};

void TestAggiornamento::initTestCase()
{
    // The environment ends with this function, so the new patient file is copied into m_dir for
    // the later tests. If a check fails here, Qt Test runs none of the test functions, which would
    // otherwise fail one by one for want of these files.
    AmbienteTest amb;
    QString errore;
    QVERIFY2(amb.preparaArchivio(&errore), qPrintable(errore));
    m_nuovo = m_dir.path() + QStringLiteral("/nuovo.mdb");
    QVERIFY(QFile::copy(PercorsoArchivio(amb.radice() + QStringLiteral("/Archivi"), TipoArchivio::CartellaClinica), m_nuovo));
    m_aggiornato = m_dir.path() + QStringLiteral("/aggiornato.mdb");
    // Built from the fixture's schema with the sample rows, then upgraded below through the same
    // AggiornaStruttura that is under test.
    QVERIFY2(CreaArchivioPrecedente(cartellaFixture() + QStringLiteral("/CartellaClinicaTQ.sql"), m_aggiornato,
                           righeDiProva(TipoArchivio::CartellaClinica), &errore),
             qPrintable(errore));
    Connessione c(m_aggiornato, true);
    QSqlDatabase db = c.db();
    QVERIFY2(AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
}

void TestAggiornamento::cleanup()
{
    // Runs after each test and each data row, also when a failed QVERIFY has left the test early.
    // The connections object and the message provider are global, so without this the next test
    // would start with those of the one before. Deleting a null pointer is harmless for tests that
    // never opened the connections.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    ImpostaFornitoreMessaggi(nullptr);
}

void TestAggiornamento::versioniPrecedentiConLeRighe_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("tipo");
    // Sorted by name, so the rows run in the same order on each system. A new fixture dropped into
    // the folder is picked up without touching the code.
    const QStringList fixture = QDir(cartellaFixture()).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // Without this check an empty or misplaced folder would give no data rows, and the test would
    // go by having compared nothing.
    QVERIFY(!fixture.isEmpty());
    // A fixture belongs to the archive whose file name, cut at the first dot, begins the fixture's
    // name, so several versions of one archive can sit side by side. A fixture matching no archive
    // gets no row. The type travels as an int and is cast back in the test.
    for (const QString &f : fixture)
        for (TipoArchivio t : TipiArchivio())
            if (f.startsWith(NomeFileArchivio(t).section(QLatin1Char('.'), 0, 0)))
                QTest::newRow(qPrintable(f)) << cartellaFixture() + QLatin1Char('/') + f << int(t);
}

void TestAggiornamento::versioniPrecedentiConLeRighe()
{
    QFETCH(QString, fixture);
    QFETCH(int, tipo);
    AmbienteTest amb;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/archivio.mdb");
    QString errore;
    QVERIFY2(CreaArchivioPrecedente(fixture, file, righeDiProva(TipoArchivio(tipo)), &errore), qPrintable(errore));
    Connessione c(file, true);
    QSqlDatabase db = c.db();
    // A fixture already at the current version would be left alone by the upgrade and prove
    // nothing, so it is refused.
    const int versione = valore(db, QStringLiteral("PRAGMA user_version")).toInt();
    QVERIFY(versione < VersioneSchema(TipoArchivio(tipo)));
    // Taken before the upgrade and used for both readings, so only what the old version knew is
    // compared.
    const QMap<QString, QStringList> colonne = colonneTabelle(db);
    const auto prima = contenuto(db, colonne);
    // Counts the rows over all the tables. Each sample statement inserts at least one, so the
    // number of statements is a lower bound; it guards against comparing two empty archives.
    int righe = 0;
    for (const auto &t : prima)
        righe += t.size();
    QVERIFY(righe >= righeDiProva(TipoArchivio(tipo)).size());

    QVERIFY2(AggiornaStruttura(db, TipoArchivio(tipo), &errore), qPrintable(errore));
    // The upgrade must reach the current version in one call, however old the fixture is, and
    // leave a file that SQLite finds consistent.
    QCOMPARE(valore(db, QStringLiteral("PRAGMA user_version")).toInt(), VersioneSchema(TipoArchivio(tipo)));
    QCOMPARE(valore(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // Each row of that version is still there with every value, whatever
    // the upgrade added beside it.
    const auto dopo = contenuto(db, colonne);
    // Rows are matched by rowid, so one that was renumbered counts as lost. A missing table or row
    // gives an empty list from value(), which differs from the stored values and fails. Rows added
    // by the upgrade are not looked at. The message shows the old values, an arrow and the new
    // ones.
    for (auto t = prima.begin(); t != prima.end(); ++t)
        for (auto r = t.value().begin(); r != t.value().end(); ++r)
            QVERIFY2(dopo.value(t.key()).value(r.key()) == r.value(),
                     qPrintable(t.key() + QStringLiteral(": ") + r.value().join(QLatin1Char('|')) + QStringLiteral(" -> ")
                                + dopo.value(t.key()).value(r.key()).join(QLatin1Char('|'))));
}

void TestAggiornamento::colonneETipi_data()
{
    QTest::addColumn<QString>("archivio");
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("tipo");
    // Booleans are 0/1 integers, dates "yyyy-MM-dd" texts, memos texts.
    const QList<QStringList> attesi{
        {"Esiti Generici", "EsitoNormale", "INTEGER"},
        {"Esiti Generici", "DataEsecuzione", "TEXT"},
        {"Fatture", "CAP", "TEXT"},
        {"Fatture", "EsenteIVA", "INTEGER"},
        {"Fatture", "BolloEsenteIVA", "INTEGER"},
        {"Fatture", "ImportoBollo", "INTEGER"},
        {"Fatture", "CodiceFiscale", "TEXT"},
        {"Fatture", "ImportoTotale", "INTEGER"},
        {"Fatture", "Data", "TEXT"},
        {"Voci in Fattura", "ImportoLibero", "INTEGER"},
        {"Voci in Fattura", "DescrizioneLibera", "TEXT"},
        {"Medici", "CodiceASL", "TEXT"},
        {"Medici", "Timbro", "TEXT"},
        {"Aziende", "CodiceFiscale", "TEXT"},
        {"Visite", "Peso", "REAL"},
        {"Anagrafica", "DaConfermare", "TEXT"},
        {"Aziende", "DaConfermare", "TEXT"},
        {"Appuntamenti", "DaConfermare", "TEXT"},
    };
    // Each expected column is checked twice, in the file created new and in the upgraded one,
    // because the two get their tables by different routes and must end up alike. The row names
    // read like "nuovo Fatture.CAP".
    for (const char *archivio : {"nuovo", "aggiornato"})
        for (const QStringList &a : attesi)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2.%3").arg(QLatin1String(archivio), a[0], a[1])))
                << QString::fromLatin1(archivio) << a[0] << a[1] << a[2];
}

void TestAggiornamento::colonneETipi()
{
    QFETCH(QString, archivio);
    QFETCH(QString, tabella);
    QFETCH(QString, campo);
    QFETCH(QString, tipo);
    // Opened directly, without a copy, since the test only reads the schema. A missing column
    // yields an empty type and so fails like a wrong one.
    Connessione c(archivio == QLatin1String("nuovo") ? m_nuovo : m_aggiornato);
    QCOMPARE(tipoColonna(c.db(), tabella, campo), tipo);
}

void TestAggiornamento::valoriPredefinitiDelleFatture()
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/copia.mdb");
    // The inserts below would otherwise end up in the shared file.
    QVERIFY(QFile::copy(m_aggiornato, file));
    Connessione c(file);
    QSqlQuery q(c.db());
    // Only number and date are given, so the remaining columns show their defaults. The sample
    // rows hold no invoice, which is why the line inserted next can refer to invoice 1.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Fatture (Numero, Data) VALUES (1, '2026-01-02')")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Voci in Fattura\" (IDFattura) VALUES (1)")));
    // The six defaults are joined into one text: IDMedico 0, EsenteIVA 1 and then four zeros give
    // "010000". In SQLite joining with NULL gives NULL, so a single lost default empties the whole
    // text and the comparison fails.
    QCOMPARE(valore(c.db(), QStringLiteral("SELECT IDMedico || EsenteIVA || BolloEsenteIVA || IDComune || IDPazienteCorrelato"
                                           " || ImportoBollo FROM Fatture")).toString(),
             QStringLiteral("010000"));
    // TipoVoce 0 followed by Quantita 1.
    QCOMPARE(valore(c.db(), QStringLiteral("SELECT TipoVoce || Quantita FROM \"Voci in Fattura\"")).toString(),
             QStringLiteral("01"));
    // An invoice line always belongs to an invoice.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO \"Voci in Fattura\" (IDFattura) VALUES (NULL)")));
}

void TestAggiornamento::periodicitaRiparate_data()
{
    // The ids to delete before the upgrade; the four rows cover each combination of 8 and 9.
    QTest::addColumn<QList<int>>("mancanti");
    QTest::newRow("entrambi presenti") << QList<int>{};
    QTest::newRow("manca 8") << QList<int>{8};
    QTest::newRow("manca 9") << QList<int>{9};
    QTest::newRow("mancano entrambi") << QList<int>{8, 9};
}

// An archive of the version before the invoices, lacking some of the two
// codes without months: each is added only when its id is missing.
void TestAggiornamento::periodicitaRiparate()
{
    QFETCH(QList<int>, mancanti);
    AmbienteTest amb;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/archivio.mdb");
    QVERIFY(QFile::copy(m_nuovo, file));
    Connessione c(file, true);
    QSqlDatabase db = c.db();
    QSqlQuery q(db);
    // The file is taken back to version 17 by dropping the invoice tables, the lines before the
    // invoices they refer to, and lowering user_version. The upgrade then runs the step to 18
    // again. Any later step runs again too, on a file that already has what it adds, and must cope
    // with that.
    const int versione = VersioneSchema(TipoArchivio::CartellaClinica);
    QVERIFY(versione >= 18);
    for (const QString &sql : {QStringLiteral("DROP TABLE \"Voci in Fattura\""), QStringLiteral("DROP TABLE Fatture"),
                               QStringLiteral("PRAGMA user_version = 17")})
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    // With an empty list nothing is deleted, and the test then checks that codes already there are
    // neither doubled nor rewritten.
    for (int id : mancanti)
        QVERIFY(q.exec(QStringLiteral("DELETE FROM PeriodicitaEsami WHERE IDPeriodicita = %1").arg(id)));
    // A description the practice changed stays as it is.
    QVERIFY(q.exec(QStringLiteral("UPDATE PeriodicitaEsami SET Descrizione = 'Su richiesta' WHERE IDPeriodicita = 8")));
    QString errore;
    QVERIFY2(AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
    QCOMPARE(valore(db, QStringLiteral("PRAGMA user_version")).toInt(), versione);
    // With 8 missing the row comes back with its standard description, "8 Al bisogno 0"; with 8
    // present the edited one stays, "8 Su richiesta 0". Code 9 is never edited, so it reads the
    // same whether it was kept or added. Both have 0 months.
    QCOMPARE(colonna(db, QStringLiteral("SELECT IDPeriodicita || ' ' || Descrizione || ' ' || Mesi FROM PeriodicitaEsami"
                                        " WHERE IDPeriodicita >= 8 ORDER BY IDPeriodicita")),
             (QStringList{mancanti.contains(8) ? QStringLiteral("8 Al bisogno 0") : QStringLiteral("8 Su richiesta 0"),
                          QStringLiteral("9 Approfondimento 0")}));
    // Seven other codes plus 8 and 9: the repair adds no duplicates and leaves the rest of the
    // table in place.
    QCOMPARE(valore(db, QStringLiteral("SELECT COUNT(*) FROM PeriodicitaEsami")).toInt(), 9);
}

void TestAggiornamento::periodicitaAdOgniApertura_data()
{
    // Qt Test collects columns and rows for the test now being prepared, so calling the other data
    // function gives this one the same four cases.
    periodicitaRiparate_data();
}

// An archive of the current version that has lost some of the two codes
// (an old copy of the table put back, another tool) gets them back at the
// next start, its version as it was.
void TestAggiornamento::periodicitaAdOgniApertura()
{
    QFETCH(QList<int>, mancanti);
    AmbienteTest amb;
    QString errore;
    QVERIFY2(amb.apriArchivio(&errore), qPrintable(errore));
    // Read before the damage, to show afterwards that the repair does not depend on a change of
    // version.
    const int versione = valore(frmDatiStile->cnCartellaClinica(), QStringLiteral("PRAGMA user_version")).toInt();
    {
        // The inner block ends the query before the connections are closed; a query still alive
        // would keep hold of its connection.
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        for (int id : mancanti)
            QVERIFY(q.exec(QStringLiteral("DELETE FROM PeriodicitaEsami WHERE IDPeriodicita = %1").arg(id)));
        QVERIFY(q.exec(QStringLiteral("UPDATE PeriodicitaEsami SET Descrizione = 'Su richiesta' WHERE IDPeriodicita = 8")));
    }
    frmDatiStile->ChiudiConnessioni();
    // Reopening goes through the same call as a start of the program, so the repair is tested
    // where it happens and not by calling it directly.
    QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->ultimoErrore()));
    // Fetched again after reopening, because a handle taken earlier would refer to the closed
    // connection.
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QCOMPARE(valore(db, QStringLiteral("PRAGMA user_version")).toInt(), versione);
    QCOMPARE(colonna(db, QStringLiteral("SELECT IDPeriodicita || ' ' || Descrizione || ' ' || Mesi FROM PeriodicitaEsami"
                                        " WHERE IDPeriodicita >= 8 ORDER BY IDPeriodicita")),
             (QStringList{mancanti.contains(8) ? QStringLiteral("8 Al bisogno 0") : QStringLiteral("8 Su richiesta 0"),
                          QStringLiteral("9 Approfondimento 0")}));
    QCOMPARE(valore(db, QStringLiteral("SELECT COUNT(*) FROM PeriodicitaEsami")).toInt(), 9);
}

// An archive of the version before the mark of new rows not yet confirmed
// (workers, then companies and appointments): the column comes, NULL for
// every row already stored (all of them confirmed), with its index; nothing
// else changes.
void TestAggiornamento::righeDaConfermare_data()
{
    // The number of the step that adds the column; the test puts the file at passo - 1 so that
    // this step is the first to run.
    QTest::addColumn<int>("passo");
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("indice");
    QTest::addColumn<QString>("riga");  // a row as the version before wrote it
    // Each case also stores a row with an empty or NULL text, to show that such rows are kept as
    // they are and are not marked as waiting for confirmation.
    QTest::newRow("lavoratori") << kPassoPazientiDaConfermare << "Anagrafica" << "AnagraficaDaConfermare"
                                << "INSERT INTO Anagrafica (Cognome, Nome) VALUES ('Zanetti', 'Ugo'), ('', '')";
    QTest::newRow("aziende") << kPassoAziendeDaConfermare << "Aziende" << "AziendeDaConfermare"
                             << "INSERT INTO Aziende (RagioneSociale) VALUES ('Rossi S.p.A.'), (NULL)";
    QTest::newRow("appuntamenti") << kPassoAppuntamentiDaConfermare << "Appuntamenti" << "AppuntamentiDaConfermare"
                                  << "INSERT INTO Appuntamenti (Titolo, IDRisorsa) VALUES ('Rossi Mario', 1), (NULL, 1)";
}

void TestAggiornamento::righeDaConfermare()
{
    QFETCH(int, passo);
    QFETCH(QString, tabella);
    QFETCH(QString, indice);
    QFETCH(QString, riga);
    AmbienteTest amb;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/archivio.mdb");
    QVERIFY(QFile::copy(m_nuovo, file));
    Connessione c(file, true);
    QSqlDatabase db = c.db();
    // The order of the statements counts. The index goes first because SQLite refuses to drop a
    // column that an index uses. The row is inserted last, when the column is gone, so it is
    // stored without any value for it. Steps numbered above passo run again as well and must
    // accept what is already in the file.
    QSqlQuery q(db);
    // The file as the version before wrote it.
    for (const QString &sql : {QStringLiteral("DROP INDEX %1").arg(indice),
                               QStringLiteral("ALTER TABLE %1 DROP COLUMN DaConfermare").arg(tabella),
                               QStringLiteral("PRAGMA user_version = %1").arg(passo - 1), riga})
        QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1Char('\n') + q.lastError().text()));
    // Makes sure the column is really gone; otherwise the checks after the upgrade would pass on
    // the one the new file came with.
    QCOMPARE(tipoColonna(db, tabella, QStringLiteral("DaConfermare")), QString());
    // quote() writes NULL as the word NULL and an empty text as '', so the two stay distinct and a
    // NULL does not wipe out the joined text. A row reads like 1|'Zanetti'. The rowid is included
    // to show that rows are not renumbered.
    const QString righe = QStringLiteral("SELECT rowid || '|' || quote(%1) FROM %2")
                              .arg(tabella == QLatin1String("Aziende") ? QStringLiteral("RagioneSociale")
                                   : tabella == QLatin1String("Anagrafica") ? QStringLiteral("Cognome")
                                                                            : QStringLiteral("Titolo"),
                                   tabella);
    const QStringList prima = colonna(db, righe);

    QString errore;
    QVERIFY2(AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
    QCOMPARE(valore(db, QStringLiteral("PRAGMA user_version")).toInt(), VersioneSchema(TipoArchivio::CartellaClinica));
    QCOMPARE(tipoColonna(db, tabella, QStringLiteral("DaConfermare")), QStringLiteral("TEXT"));
    QCOMPARE(colonna(db, righe), prima);
    // The rows stored before the step count as confirmed, which is expressed by NULL; a default
    // such as '' would make them look pending.
    QCOMPARE(valore(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DaConfermare IS NOT NULL").arg(tabella)).toInt(), 0);
    // Lists the columns of the index: exactly one is expected, and an index that does not exist
    // gives an empty list.
    QCOMPARE(colonna(db, QStringLiteral("SELECT name FROM pragma_index_info('%1')").arg(indice)),
             QStringList{QStringLiteral("DaConfermare")});
    QCOMPARE(valore(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// An archive of the version before the date of last visit a new row got was
// kept: a worker with no visit stored keeps his date there too, so that the
// employees' situation goes on counting him as never visited until a date
// is typed over it; a worker with visits has none. Nothing else changes.
void TestAggiornamento::primaDataUltimaVisita()
{
    const int passo = kPassoPrimaDataUltimaVisita;
    AmbienteTest amb;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/archivio.mdb");
    QVERIFY(QFile::copy(m_nuovo, file));
    Connessione c(file, true);
    QSqlDatabase db = c.db();
    QSqlQuery q(db);
    // Three workers cover the three outcomes: 1 has a date and no visit, 2 has a date and a visit,
    // 3 has neither. The ids are given explicitly so that the visit can refer to worker 2.
    for (const QString &sql :
         {QStringLiteral("ALTER TABLE Anagrafica DROP COLUMN DataUltimaVisitaIniziale"),
          QStringLiteral("PRAGMA user_version = %1").arg(passo - 1),
          QStringLiteral("INSERT INTO Anagrafica (IDPaziente, Cognome, DataUltimaVisita) VALUES"
                         " (1, 'Mai visitato', '2010-05-03 00:00:00'), (2, 'Visitato', '2010-06-01'), (3, 'Senza data', NULL)"),
          QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita) VALUES (2, '2010-06-01')")})
        QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1Char('\n') + q.lastError().text()));
    // IFNULL keeps worker 3 in the list as a readable row; his NULL date would otherwise turn the
    // whole joined text into NULL.
    const QString righe = QStringLiteral("SELECT IDPaziente || '|' || Cognome || '|' || IFNULL(DataUltimaVisita, '')"
                                         " FROM Anagrafica ORDER BY IDPaziente");
    const QStringList prima = colonna(db, righe);

    QString errore;
    QVERIFY2(AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
    QCOMPARE(valore(db, QStringLiteral("PRAGMA user_version")).toInt(), VersioneSchema(TipoArchivio::CartellaClinica));
    QCOMPARE(tipoColonna(db, QStringLiteral("Anagrafica"), QStringLiteral("DataUltimaVisitaIniziale")), QStringLiteral("TEXT"));
    QCOMPARE(colonna(db, righe), prima);
    // Only worker 1 gets the date, copied as it was stored, time included. Worker 2 has a visit
    // and worker 3 has no date to keep, so both stay NULL.
    QCOMPARE(colonna(db, QStringLiteral("SELECT IDPaziente || '|' || IFNULL(DataUltimaVisitaIniziale, 'NULL')"
                                        " FROM Anagrafica ORDER BY IDPaziente")),
             (QStringList{"1|2010-05-03 00:00:00", "2|NULL", "3|NULL"}));
    QCOMPARE(valore(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// An archive of the version before each invoice kept its own stamp: those
// that charged it keep the 1,81 euro of their time, the others none; what
// else they hold stays. Invoices made afterwards charge today's 2,00 euro.
void TestAggiornamento::bolloDelleFattureAggiornate()
{
    AmbienteTest amb;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/archivio.mdb");
    QVERIFY(QFile::copy(m_nuovo, file));
    Connessione c(file, true);
    QSqlDatabase db = c.db();
    QSqlQuery q(db);
    // Amounts are whole ten-thousandths of a euro: 18100 is 1,81 euro and 1018100 is 101,81.
    // Invoices 1 and 3 charge the stamp and 2 does not; 3 also has EsenteIVA at 0, to show that
    // this flag plays no part in the step.
    for (const QString &sql :
         {QStringLiteral("ALTER TABLE Fatture DROP COLUMN ImportoBollo"),
          QStringLiteral("PRAGMA user_version = %1").arg(kPassoImportoBollo - 1),
          QStringLiteral("INSERT INTO Fatture (Numero, Data, EsenteIVA, BolloEsenteIVA, ImportoTotale)"
                         " VALUES (1, '2012-03-05', 1, 1, 1018100), (2, '2012-03-06', 1, 0, 1000000),"
                         " (3, '2012-03-07', 0, 1, 1218100)")})
        QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1Char('\n') + q.lastError().text()));
    QCOMPARE(tipoColonna(db, QStringLiteral("Fatture"), QStringLiteral("ImportoBollo")), QString());

    QString errore;
    QVERIFY2(AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
    QCOMPARE(valore(db, QStringLiteral("PRAGMA user_version")).toInt(), VersioneSchema(TipoArchivio::CartellaClinica));
    QCOMPARE(tipoColonna(db, QStringLiteral("Fatture"), QStringLiteral("ImportoBollo")), QStringLiteral("INTEGER"));
    // The step looks at BolloEsenteIVA alone: 1 gives 18100 and 0 gives 0. The totals are not
    // worked out again, since they already include the stamp where it was charged.
    QCOMPARE(colonna(db, QStringLiteral("SELECT Numero || '|' || BolloEsenteIVA || '|' || ImportoBollo || '|' || ImportoTotale"
                                        " FROM Fatture ORDER BY Numero")),
             (QStringList{"1|1|18100|1018100", "2|0|0|1000000", "3|1|18100|1218100"}));
    QCOMPARE(valore(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // Read and saved again, an old invoice keeps its stamp; a new one takes
    // today's, and so does an old one that had none when it is ticked.
    const qint64 vecchia = valore(db, QStringLiteral("SELECT IDFattura FROM Fatture WHERE Numero = 1")).toLongLong();
    const qint64 senza = valore(db, QStringLiteral("SELECT IDFattura FROM Fatture WHERE Numero = 2")).toLongLong();
    // Both invoices go through the same read, tick and save. Ticking changes nothing for the
    // first, which had the stamp already, while the second goes from none to today's amount.
    for (const qint64 id : {vecchia, senza}) {
        DatiFattura f;
        RigaLetta letta;
        QList<VoceFattura> voci;
        // The row as read is kept in letta and handed to SalvaFattura with the changed data, which
        // is how an existing invoice is saved here; the new one further down is saved without it.
        // The invoices have no lines, so voci stays empty.
        QVERIFY2(LeggiFattura(db, id, &f, &errore, &letta), qPrintable(errore));
        QCOMPARE(f.importoBollo, id == vecchia ? qint64(18100) : qint64(0));
        QCOMPARE(BolloFattura(f), id == vecchia ? qint64(18100) : qint64(0));
        f.bolloEsenteIva = true;
        QVERIFY2(SalvaFattura(db, &f, &voci, &errore, &letta), qPrintable(errore));
    }
    // Only the date and the tick are set; the number and the stamp amount are left to the saving.
    DatiFattura nuova;
    nuova.data = QDate(2026, 1, 2);
    nuova.bolloEsenteIva = true;
    QList<VoceFattura> nessuna;
    QVERIFY2(SalvaFattura(db, &nuova, &nessuna, &errore), qPrintable(errore));
    // Ordered by date because number 1 now occurs twice, in 2012 and in 2026. Invoice 1 kept 18100
    // when saved again, 2 took 20000 on being ticked, 3 was not saved again and keeps 18100, and
    // the new one has 20000.
    QCOMPARE(colonna(db, QStringLiteral("SELECT Numero || '|' || substr(Data, 1, 4) || '|' || ImportoBollo FROM Fatture"
                                        " ORDER BY Data")),
             (QStringList{"1|2012|18100", "2|2012|20000", "3|2012|18100", "1|2026|20000"}));
}

// A current archive: the check changes nothing.
void TestAggiornamento::archivioAggiornatoNonCambia()
{
    AmbienteTest amb;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/archivio.mdb");
    QVERIFY(QFile::copy(m_nuovo, file));
    // The whole file is compared, not just its rows: SQLite keeps a change counter in the file
    // header, so even a write that stores the same values again would be noticed.
    const QByteArray prima = LeggiFile(file);
    {
        Connessione c(file, true);
        QSqlDatabase db = c.db();
        QString errore;
        QVERIFY2(AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
        // Closed before the file is read again, so that whatever the connection might have written
        // is on disk by then.
        db.close();
    }
    QVERIFY(LeggiFile(file) == prima);
}

// The standard tables and lookup lists are attached from the folder the
// archives are in at each opening, wherever it was before.
void TestAggiornamento::cartellaSpostata()
{
    AmbienteTest amb;
    QString errore;
    QVERIFY2(amb.apriArchivio(&errore), qPrintable(errore));
    const QString vecchia = gConfig->Archivi;
    // Gives 1 only when both attached archives answer and have rows. The schema names Standards
    // and Lookups exist only while those files are attached to the patient connection.
    const QString conta = QStringLiteral("SELECT (SELECT COUNT(*) FROM Standards.Comuni) > 0"
                                         " AND (SELECT COUNT(*) FROM Lookups.ListaSport) > 0");
    QCOMPARE(valore(frmDatiStile->cnCartellaClinica(), conta).toInt(), 1);
    // The files must be closed before the folder moves: Windows does not rename a folder with open
    // files in it.
    frmDatiStile->ChiudiConnessioni();

    // The new path has a space in its name and lies one level deeper, so attaching must work with
    // more than a plain sibling folder.
    const QString nuova = amb.radice() + QStringLiteral("/Spostati/Archivi Studio");
    // rename() does not create missing parents, so the folder above the new one is made first.
    QVERIFY(QDir().mkpath(amb.radice() + QStringLiteral("/Spostati")));
    QVERIFY(QDir().rename(vecchia, nuova));
    // The configuration must point to the new folder before the connections are opened again, as
    // the paths are taken from there.
    gConfig->ImpostaArchivi(nuova);
    QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->ultimoErrore()));
    QCOMPARE(valore(frmDatiStile->cnCartellaClinica(), conta).toInt(), 1);
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY(q.exec(QStringLiteral("PRAGMA database_list")));
    // Column 2 of database_list is the path of each file, the patient archive included. Counting
    // rows shows that the archives are attached, and checking paths shows that none still comes
    // from the old folder.
    QStringList file;
    while (q.next())
        file << QDir::cleanPath(q.value(2).toString());
    // The patient archive, the two attached archives and the drug catalogue.
    QCOMPARE(file.size(), 4);
    // The slash at the end keeps a folder whose name merely begins in the same way from passing as
    // the new one.
    for (const QString &f : file)
        QVERIFY2(f.startsWith(QDir::cleanPath(nuova) + QLatin1Char('/')), qPrintable(f));
    // Opening a missing SQLite file for writing creates it, so the old folder must not have come
    // back.
    QVERIFY(!QFileInfo::exists(vecchia));
}

// A step that cannot run (a table of that name is already in the way): the
// program says so with the message of the upgrade and its reason, then
// that the connection failed, and does not go on.
void TestAggiornamento::passoCheFallisce()
{
    AmbienteTest amb;
    QString errore;
    QVERIFY2(AvviaUnita(&errore), qPrintable(errore));
    QVERIFY2(amb.preparaArchivio(&errore), qPrintable(errore));
    const QString percorso = PercorsoArchivio(gConfig->Archivi, TipoArchivio::CartellaClinica);
    {
        // The invoice tables give way to a Fatture with a single unrelated column, and version 17
        // makes the upgrade try to create the real one, which fails on the name already in use.
        // The connection is closed before the start-up opens the same file.
        Connessione c(percorso);
        QSqlQuery q(c.db());
        for (const char *sql : {"DROP TABLE \"Voci in Fattura\"", "DROP TABLE Fatture",
                                "CREATE TABLE Fatture (Codice TEXT)", "PRAGMA user_version = 17"})
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
        c.db().close();
    }
    // The start-up phases are hooked up before the main form is shown, since FormShow is what runs
    // them here.
    CollegaFasiAvvio();
    // Records the messages in place of showing them; it must exist before FormShow, or a modal
    // dialog would wait for a click.
    MessaggiScriptati messaggi;
    TfrmPrincipale finestra;
    QCOMPARE(finestra.FormShow({}), int(cuConnessioneFallita));
    // Exactly two messages, in this order: first the upgrade's own with its reason, then the one
    // about the connection.
    QCOMPARE(messaggi.mostrati().size(), 2);
    // The first line is the fixed heading and the reason follows it, so the heading is compared
    // letter for letter while the rest only has to name the table.
    const QStringList primo = messaggi.mostrati().at(0).testo.split(QLatin1Char('\n'));
    QCOMPARE(primo.first(), QStringLiteral("Errore nell'inizilizzazione DAO"));
    QVERIFY2(messaggi.mostrati().at(0).testo.contains(QStringLiteral("Fatture")), qPrintable(messaggi.mostrati().at(0).testo));
    QCOMPARE(messaggi.mostrati().at(0).tipo, mtError);
    QCOMPARE(messaggi.mostrati().at(1).testo.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Impossibile stabilire la connessione !"));
    QVERIFY(!finestra.isVisible());
    // The failed step left nothing behind.
    Connessione c(percorso);
    // Still 17 and still the single column Codice: a failing step must raise neither the version
    // nor leave half a schema, so that the next start can try it again.
    QCOMPARE(valore(c.db(), QStringLiteral("PRAGMA user_version")).toInt(), 17);
    QCOMPARE(colonna(c.db(), QStringLiteral("SELECT name FROM pragma_table_info('Fatture')")), QStringList{QStringLiteral("Codice")});
    // The phases are shared by the whole program, so the ones hooked up above are put back to
    // their defaults.
    Fasi() = FasiAvvio();
}

// Creates the application object that the main form needs and runs the private slots in the order
// they are declared. The moc file is included by hand because the class with Q_OBJECT is declared
// in a source file and not in a header.
QTEST_MAIN(TestAggiornamento)
#include "tst_aggiornamento.moc"
