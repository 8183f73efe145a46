// The archives' structure as other tools see it: a new archive and one
// converted from the collation of earlier versions must pass the stock
// sqlite3 tool's checks and plain queries, rows, ids and counters kept.
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "platform/SqliteItaliano.h"
#include "record/pazienti/Pazienti.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

namespace {

using Connessione = ConnessioneSemplice;

// What the stock tool answers, when it is installed.
QString sqlite3Stock(const QString &file, const QString &sql)
{
    // An empty path means the tool is not installed, and the null string returned then is what the
    // callers test with isNull() to skip their comparison instead of failing.
    const QString programma = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (programma.isEmpty())
        return QString();
    QProcess p;
    p.start(programma, {file, sql});
    p.waitForFinished(60000);
    // Errors are joined to the answer, so a complaint from the tool ends up in the compared text
    // and shows in the failure message. Trimming takes off the newline that the tool puts after
    // "ok".
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Every table answers a plain comparison and ordering on each of its columns.
void interrogaOgniColonna(const QSqlDatabase &db, const QString &file)
{
    // The list comes from sqlite_master, so SQLite's own sqlite_sequence is queried too wherever a
    // table uses AUTOINCREMENT.
    for (const QString &tabella : ColonnaSql(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        for (const QString &c : ColonnaSql(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(tabella))) {
            QSqlQuery q(db);
            // Both operators make SQLite look up the column's collation while it prepares the
            // statement, so a column naming a collation this connection does not know fails even
            // in an empty table. The two names go through a single arg() call, so a percent sign
            // inside a table name is not taken for a placeholder.
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = 'x' OR \"%2\" < 'b'")
                                    .arg(tabella, c);
            // A failed check leaves only this helper: the test is marked as failed with file,
            // statement and error, and the caller carries on with its next line.
            QVERIFY2(q.exec(sql), qPrintable(file + QLatin1Char(' ') + sql + QLatin1Char(' ') + q.lastError().text()));
        }
    }
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every one works on files it creates in a
// temporary place, while the registered schema steps are shared by the whole process, so the test
// that changes them must put them back.
class TestStruttura : public QObject
{
    Q_OBJECT
private slots:
    void archivioNuovoLeggibileDaOgniStrumento();
    void conversioneDellaCollazione();
    void pazientiDiUnArchivioPrecedente();
    void passiMancantiRifiutati();
    void archivioDellaVersionePrecedente();
};

// Each new archive is read twice, through a plain Qt connection and through the command line tool,
// because the two may differ in the collations they know.
void TestStruttura::archivioNuovoLeggibileDaOgniStrumento()
{
    AmbienteTest ambiente;
    QString errore;
    QVERIFY2(ambiente.preparaArchivio(&errore), qPrintable(errore));
    const QString cartella = ambiente.radice() + QStringLiteral("/Archivi");
    for (TipoArchivio t : TipiArchivio()) {
        const QString file = PercorsoArchivio(cartella, t);
        Connessione c(file);
        QCOMPARE(ValoreSql(c.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // LIKE ignores the case of ASCII letters, so any spelling of the collation's name in a
        // table or index definition is counted. Automatic indexes have a NULL sql and do not
        // count.
        QCOMPARE(ValoreSql(c.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%ITALIANO%'")).toInt(), 0);
        interrogaOgniColonna(c.db(), file);
        const QString stock = sqlite3Stock(file, QStringLiteral("pragma integrity_check"));
        if (!stock.isNull())
            QCOMPARE(stock, QStringLiteral("ok"));
    }
    const QString standards = PercorsoArchivio(cartella, TipoArchivio::Standards);
    // The comparison in the WHERE clause needs the collation of Cod_CIM, so an answer proves that
    // the tool can filter on the column, not just open the file. An error text would not start
    // with "Diabete".
    const QString risposta = sqlite3Stock(standards, QStringLiteral("select Descrizione from PatologieCIM where Cod_CIM='250'"));
    if (!risposta.isNull())
        QVERIFY2(risposta.startsWith(QStringLiteral("Diabete")), qPrintable(risposta));
}

// The conversion is called directly on a small hand-made schema, without the version steps around
// it, and the result is then judged through a second connection.
void TestStruttura::conversioneDellaCollazione()
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/vecchio.mdb");
    {
        // The inner block closes this connection before the file is opened again below, so the
        // checks see what was committed to disk.
        Connessione c(file, true);
        QSqlQuery q(c.db());
        // The statements cover the places where a collation can hide: a column, an index on such a
        // column, a table whose name needs quotes, and an index over a column that has none
        // itself. SchemaPrecedente turns the marker in them into the old collation before each is
        // run.
        for (const char *sql : {
                 "CREATE TABLE Medici (IDMedico INTEGER PRIMARY KEY AUTOINCREMENT, UserName TEXT COLLATE @COLLAZIONE_PRECEDENTE@,"
                 " Cognome TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Nome TEXT)",
                 "CREATE INDEX MediciCognome ON Medici (Cognome COLLATE @COLLAZIONE_PRECEDENTE@, Nome)",
                 "CREATE TABLE \"Voci Personali\" (IDVocePersonale INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " Descrizione TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Tariffa INTEGER NOT NULL DEFAULT 0)",
                 "CREATE TABLE Senza (ID INTEGER PRIMARY KEY, Testo TEXT)",
                 "CREATE INDEX SenzaTesto ON Senza (Testo COLLATE @COLLAZIONE_PRECEDENTE@)",
                 "INSERT INTO Medici (UserName, Cognome, Nome) VALUES ('admin', 'Èrcole', 'Ugo'), ('b', 'D''Amico', 'Lia'),"
                 " ('c', 'Zeta', 'Ada')",
                 // The last ids were deleted: they must never come back.
                 "DELETE FROM Medici WHERE IDMedico = 3",
                 "INSERT INTO \"Voci Personali\" (Descrizione, Tariffa) VALUES ('Visita', 500000)",
                 "DELETE FROM \"Voci Personali\"",
                 "INSERT INTO Senza VALUES (1, 'uno')",
             })
            QVERIFY2(q.exec(SchemaPrecedente(QString::fromUtf8(sql))), qPrintable(q.lastError().text()));

        // The copied handle refers to the same connection. The conversion runs inside a
        // transaction that the caller opens and commits, so its changes to tables, rows and
        // indexes reach the file together.
        QSqlDatabase db = c.db();
        QVERIFY(db.transaction());
        QString errore;
        QVERIFY2(TogliCollazioneItaliana(db, &errore), qPrintable(errore));
        QVERIFY(db.commit());
    }
    Connessione c(file);
    QCOMPARE(ValoreSql(c.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(ValoreSql(c.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%ITALIANO%'")).toInt(), 0);
    // The exact list shows that both indexes were kept under their own names and that no helper
    // index stayed behind.
    QCOMPARE(ColonnaSql(c.db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")),
             (QStringList{QStringLiteral("MediciCognome"), QStringLiteral("SenzaTesto")}));
    // Joining id and surname checks in one go that each row kept its own id: 1 and 2 remain, with
    // accent and apostrophe intact.
    QCOMPARE(ColonnaSql(c.db(), QStringLiteral("SELECT IDMedico || Cognome FROM Medici ORDER BY IDMedico")),
             (QStringList{QStringLiteral("1Èrcole"), QStringLiteral("2D'Amico")}));
    QCOMPARE(ColonnaSql(c.db(), QStringLiteral("SELECT Testo FROM Senza")), QStringList{QStringLiteral("uno")});
    QSqlQuery q(c.db());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Medici (UserName) VALUES ('nuovo')")));
    // Ids 1 to 3 were handed out and 3 was deleted, so the counter must give 4. Had the conversion
    // lost the counter, SQLite would start again from the highest id present and give 3.
    QCOMPARE(q.lastInsertId().toInt(), 4);
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Voci Personali\" (Descrizione) VALUES ('Certificato')")));
    // This table was emptied after using id 1, so only the kept counter can lead to 2; without it
    // the new row would get 1.
    QCOMPARE(q.lastInsertId().toInt(), 2);
    interrogaOgniColonna(c.db(), file);
    const QString stock = sqlite3Stock(file, QStringLiteral("pragma integrity_check"));
    if (!stock.isNull())
        QCOMPARE(stock, QStringLiteral("ok"));
}

// A patient archive of the previous version: the names sorted by the
// program's collation become keys that any tool sorts the same way.
void TestStruttura::pazientiDiUnArchivioPrecedente()
{
    AmbienteTest ambiente;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/CartellaClinicaTQ.mdb");
    {
        Connessione c(file, true);
        QSqlQuery q(c.db());
        for (const char *sql : {
                 "CREATE TABLE Anagrafica (IDPaziente INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " Nome TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Cognome TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Maschio INTEGER NOT NULL DEFAULT 1,"
                 " data_nascita TEXT, ASL_codice_fiscale TEXT COLLATE @COLLAZIONE_PRECEDENTE@, IDAzienda INTEGER NOT NULL DEFAULT 0)",
                 "CREATE INDEX AnagraficaCognomeNome ON Anagrafica (Cognome COLLATE @COLLAZIONE_PRECEDENTE@, Nome COLLATE @COLLAZIONE_PRECEDENTE@)",
                 "CREATE INDEX AnagraficaCodiceFiscale ON Anagrafica (ASL_codice_fiscale COLLATE @COLLAZIONE_PRECEDENTE@)",
                 "CREATE INDEX AnagraficaInizialeCodiceFiscale ON Anagrafica"
                 " (upper(substr(ASL_codice_fiscale, 1, 1)), Cognome, Nome)",
                 // The photos, as every archive of that version has them:
                 // a later step indexes them.
                 "CREATE TABLE Foto (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL)",
                 "INSERT INTO Anagrafica (Cognome, Nome, ASL_codice_fiscale) VALUES ('Zanetti', 'Ugo', 'ZNTGUO80A01H501X'),"
                 " ('d''amico', 'Lia', 'dmclia70a41f205z'), ('Èrcoli', 'Ada', NULL), ('D’Amico', 'Bruno', ' DMCBRN ')",
                 "PRAGMA user_version = 6",
             })
            QVERIFY2(q.exec(SchemaPrecedente(QString::fromUtf8(sql))), qPrintable(q.lastError().text()));
        QSqlDatabase db = c.db();
        QString errore;
        // Unlike the conversion test, no transaction is opened here before the upgrade is called.
        QVERIFY2(AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
    }
    Connessione c(file);
    QCOMPARE(ValoreSql(c.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(ValoreSql(c.db(), QStringLiteral("PRAGMA user_version")).toInt(), VersioneSchema(TipoArchivio::CartellaClinica));
    // The query names no collation, so the order rests on the stored keys alone. Both spellings of
    // D'Amico must give the same surname key, since Bruno (id 4) precedes Lia (id 2) by first
    // name. A plain byte order of the surnames would put Èrcoli after Zanetti.
    QCOMPARE(ColonnaSql(c.db(), QStringLiteral("SELECT Cognome || ' ' || Nome FROM Anagrafica"
                                            " ORDER BY ChiaveCognome, ChiaveNome, IDPaziente")),
             (QStringList{QStringLiteral("D’Amico Bruno"), QStringLiteral("d'amico Lia"), QStringLiteral("Èrcoli Ada"),
                          QStringLiteral("Zanetti Ugo")}));
    // The keys are lower case without outer spaces: " DMCBRN " becomes "dmcbrn". The patient
    // without a code reads back as an empty string.
    QCOMPARE(ColonnaSql(c.db(), QStringLiteral("SELECT ChiaveCodiceFiscale FROM Anagrafica ORDER BY IDPaziente")),
             (QStringList{QStringLiteral("zntguo80a01h501x"), QStringLiteral("dmclia70a41f205z"), QString(),
                          QStringLiteral("dmcbrn")}));
    QCOMPARE(ValoreSql(c.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%ITALIANO%'")).toInt(), 0);
}

void TestStruttura::passiMancantiRifiutati()
{
    AmbienteTest ambiente;
    // The real steps must pass first, otherwise the refusal below could not be put down to the
    // step added here. A null pointer is accepted when the message is not wanted.
    QVERIFY(ControllaMigrazioni(TipoArchivio::CartellaClinica, nullptr));
    // An area whose step leaves a gap: the archive would claim a version
    // whose tables it does not have.
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("prova"), {{VersioneSchema(TipoArchivio::CartellaClinica) + 2, {}, {}}});
    QString errore;
    // If the current version is N, the added step claims N + 2 and nothing leads to N + 1. The
    // message must name the archive file concerned.
    QVERIFY(!ControllaMigrazioni(TipoArchivio::CartellaClinica, &errore));
    QVERIFY2(errore.contains(QStringLiteral("CartellaClinicaTQ.mdb")), qPrintable(errore));
    QTemporaryDir dir;
    // Creating an archive must refuse the same gap, not only the explicit check.
    QVERIFY(!CreaNuovoArchivio(dir.path(), &errore));
    // An empty list under the same area name takes the step out again. The registration outlives
    // this test, so leaving it would make later tests meet the gap; the last check confirms that
    // it is gone.
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("prova"), {});
    QVERIFY(ControllaMigrazioni(TipoArchivio::CartellaClinica, nullptr));
}

// The three archives as the previous version of the program made them (their
// schema verbatim, a few rows), opened by the program: any tool can read them
// afterwards, and nothing of them is lost.
void TestStruttura::archivioDellaVersionePrecedente()
{
    AmbienteTest ambiente;
    QVERIFY(ambiente.avvia());
    const QString cartella = ambiente.radice() + QStringLiteral("/Archivi");
    QDir().mkpath(cartella);
    // The rows are added to the old schema before the program sees the files. The patient Ultimo
    // takes id 5 and is deleted at once, which leaves the counter ahead of the highest id present.
    const QMap<TipoArchivio, QStringList> righe{
        {TipoArchivio::CartellaClinica,
         {QStringLiteral("INSERT INTO Medici (UserName, Password, TipoUtente, Cognome) VALUES ('Admin', 'x', 0, 'Àlvaro')"),
          QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, ASL_codice_fiscale) VALUES ('Zanetti', 'Ugo', 'ZNTGUO80A01H501X'),"
                         " ('d''amico', 'Lia', 'DMCLIA70A41F205Z'), ('Èrcoli', 'Ada', NULL), ('D''Amico', 'Bruno', 'DMCBRN'),"
                         " ('Ultimo', 'Eliminato', NULL)"),
          QStringLiteral("DELETE FROM Anagrafica WHERE Cognome = 'Ultimo'"),
          QStringLiteral("INSERT INTO \"Voci Personali\" (Descrizione, Tariffa) VALUES ('Visita', 500000)")}},
        {TipoArchivio::Lookups, {QStringLiteral("INSERT INTO ListaSport (Descrizione) VALUES ('Nuoto'), ('Èquitazione')")}},
        {TipoArchivio::Standards,
         {QStringLiteral("INSERT INTO Comuni (Descrizione, CodiceCF) VALUES ('Forlì', 'D704'), ('Roma', 'H501')"),
          QStringLiteral("INSERT INTO PatologieCIM (Cod_CIM, Descrizione, Liv1) VALUES ('250', 'Diabete mellito', 1)")}},
    };
    for (TipoArchivio t : TipiArchivio()) {
        // The schema file is named after the archive up to the first dot: CartellaClinicaTQ.mdb is
        // built from CartellaClinicaTQ.sql.
        const QString nome = NomeFileArchivio(t).section(QLatin1Char('.'), 0, 0);
        // That version's schema named the collation the program registers on
        // its connections ("ITALIANO"), which the upgrade must take out.
        QString errore;
        QVERIFY2(CreaArchivioPrecedente(QStringLiteral(SORGENTI_TEST "/core/archivi/precedente/%1.sql").arg(nome),
                                        PercorsoArchivio(cartella, t), righe.value(t), &errore),
                 qPrintable(errore));
    }

    // The folder is set before the data module is created, since ApriConnessioni gets no path and
    // the old files must be the ones it opens.
    gConfig->ImpostaArchivi(cartella);
    {
        // This block ends the program's use of the archives before the plain connections below
        // open the same files.
        TfrmDatiStile dati;
        QVERIFY2(dati.ApriConnessioni(), qPrintable(dati.ultimoErrore()));
        FiltroPazienti filtro;
        // The small-letter search must find both d'amico and D'Amico. They count as the same
        // surname, so Bruno comes first although his id is higher.
        filtro.testo = QStringLiteral("d'a");
        ModelloPazienti elenco;
        QString errore;
        QVERIFY2(elenco.Leggi(dati.cnCartellaClinica(), CostruisciQueryPazienti(filtro, 1, QDate(2026, 1, 1)).elenco, &errore),
                 qPrintable(errore));
        QStringList trovati;
        for (int r = 0; r < elenco.rowCount(); ++r)
            trovati << elenco.index(r, ModelloPazienti::colNominativo).data().toString();
        QCOMPARE(trovati, (QStringList{QStringLiteral("D'Amico Bruno"), QStringLiteral("d'amico Lia")}));
    }

    for (TipoArchivio t : TipiArchivio()) {
        const QString file = PercorsoArchivio(cartella, t);
        Connessione c(file);
        QCOMPARE(ValoreSql(c.db(), QStringLiteral("PRAGMA user_version")).toInt(), VersioneSchema(t));
        QCOMPARE(ValoreSql(c.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%ITALIANO%'")).toInt(), 0);
        QCOMPARE(ValoreSql(c.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        interrogaOgniColonna(c.db(), file);
        const QString stock = sqlite3Stock(file, QStringLiteral("pragma integrity_check"));
        if (!stock.isNull())
            QCOMPARE(stock, QStringLiteral("ok"));
    }
    Connessione cartellaClinica(PercorsoArchivio(cartella, TipoArchivio::CartellaClinica));
    QSqlQuery q(cartellaClinica.db());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Anagrafica (Cognome) VALUES ('Nuovo')")));
    // Five patients were inserted and the fifth deleted, so the kept counter gives 6; a lost one
    // would give 5.
    QCOMPARE(q.lastInsertId().toInt(), 6);
    QCOMPARE(ValoreSql(cartellaClinica.db(), QStringLiteral("SELECT Cognome FROM Medici WHERE UserName = 'Admin'")).toString(),
             QStringLiteral("Àlvaro"));
    Connessione standards(PercorsoArchivio(cartella, TipoArchivio::Standards));
    QCOMPARE(ValoreSql(standards.db(), QStringLiteral("SELECT CodiceCF FROM Comuni WHERE Descrizione = 'Forlì'")).toString(),
             QStringLiteral("D704"));
}

// The class is declared in this source file, so the moc output has to be included after it for its
// meta-object to be linked.
QTEST_MAIN(TestStruttura)
#include "tst_struttura.moc"
