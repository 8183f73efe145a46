/*
 * Checks how the drug catalogue is created, upgraded, refused, attached and reopened through
 * TfrmDatiStile, on real SQLite files. Many tests first put a chosen file at percorso(), or leave
 * it missing, and then call ApriConnessioni. The catalogue is read by two routes, its own
 * connection and the patient archive's, where it is attached as the schema Prontuario, and several
 * tests require both to agree. Files prepared by hand go through a temporary named connection,
 * closed and removed before the program's own code uses them. The last test needs no archive and
 * checks the text ranges used for prefix searches.
 */
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestArchivioFarmaci : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void creatoVuotoSeManca_data();
    void creatoVuotoSeManca();
    void datiForniti();
    void regioniComeLeStandard();
    void soloLettura_data();
    void soloLettura();
    void allegatoAOgniApertura();
    void nessunaCollazioneDelProgramma();
    void fileInutilizzabile_data();
    void fileInutilizzabile();
    void versionePrecedenteAggiornata();
    void versioneSuccessivaUsata();
    void riaperturaDopoSostituzione();
    void riaperturaConArchivioOccupato();
    void intervalloPrefisso_data();
    void intervalloPrefisso();

private:
    // Worked out again at each call from the current configuration, so it can be used only after
    // init has started the environment.
    QString percorso() const { return PercorsoFarmaci(gConfig->Archivi); }
    int conta(QSqlDatabase db, const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    // Records the messages shown and holds the answers queued with accoda, so a test can require
    // that a warning appeared or that none did.
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    // Owned by the fixture: created last in init, closed until a test calls ApriConnessioni, and
    // deleted first in cleanup.
    TfrmDatiStile *m_dati = nullptr;
};

void TestArchivioFarmaci::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_dati = new TfrmDatiStile;
}

// Runs in the reverse order of init: the object holding the connections goes before the message
// script and the environment with its files. The pointer is cleared so that a later cleanup cannot
// delete it twice.
void TestArchivioFarmaci::cleanup()
{
    delete m_dati;
    m_dati = nullptr;
    m_messaggi.reset();
    m_amb.reset();
}

int TestArchivioFarmaci::conta(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

// Each name is a separate run with its own init, so the catalogue is created from nothing once per
// table.
void TestArchivioFarmaci::creatoVuotoSeManca_data()
{
    QTest::addColumn<QString>("tabella");
    for (const char *t : {"Farmaci", "ATC GMP", "Principi Attivi", "Ditte Produttrici", "Tabelle", "Note Generiche",
                          "Interazioni", "Monografie Prodotti", "Monografie Foglietti", "Monografie Sezioni",
                          "UnitaCapacitaGrammatura", "Regioni"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestArchivioFarmaci::creatoVuotoSeManca()
{
    QFETCH(QString, tabella);
    QVERIFY(!QFileInfo::exists(percorso()));
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    QVERIFY(QFileInfo::exists(percorso()));
    // A missing catalogue is a normal first start: it is created with neither a stored notice nor
    // a message.
    QVERIFY(m_dati->AvvisoFarmaci().isEmpty());
    QVERIFY(m_messaggi->mostrati().isEmpty());
    // No provisional file left beside it.
    QCOMPARE(QDir(gConfig->Archivi).entryList({QStringLiteral("Farmaci*")}, QDir::Files),
             QStringList{QStringLiteral("Farmaci.mdb")});
    QVERIFY(m_dati->cnFarmaci().isOpen());
    // The names are quoted because several contain a space, as "ATC GMP" does.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(tabella);
    QVERIFY(conta(m_dati->cnFarmaci(), sql) >= 0);
    // The same table from the patient archive, through the attached schema.
    QVERIFY(conta(m_dati->cnCartellaClinica(),
                  QStringLiteral("SELECT COUNT(*) FROM %1.\"%2\"").arg(QLatin1String(kSchemaFarmaci), tabella))
            >= 0);
    // Only these two tables are filled at creation; the others must be there with no rows.
    if (tabella != QLatin1String("ATC GMP") && tabella != QLatin1String("Regioni"))
        QCOMPARE(conta(m_dati->cnFarmaci(), sql), 0);
}

void TestArchivioFarmaci::datiForniti()
{
    QVERIFY(m_dati->ApriConnessioni());
    QSqlQuery q(m_dati->cnFarmaci());
    QVERIFY(q.exec(QStringLiteral("SELECT Codice, Descrizione, Intermedio FROM \"ATC GMP\" ORDER BY Codice")));
    QString codici;
    while (q.next()) {
        codici += q.value(0).toString();
        QVERIFY(!q.value(1).toString().isEmpty());
        // No level below them ships, so none offers to open.
        QCOMPARE(q.value(2).toInt(), 0);
    }
    // The codes are joined in sorted order, so one comparison catches a missing, extra or repeated
    // group. The 14 letters are the 14 rows counted by other tests here.
    QCOMPARE(codici, QStringLiteral("ABCDGHJLMNPRSV"));
    QVERIFY(q.exec(QStringLiteral("SELECT Descrizione FROM \"ATC GMP\" WHERE Codice = 'N'")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Sistema nervoso"));
}

void TestArchivioFarmaci::regioniComeLeStandard()
{
    QVERIFY(m_dati->ApriConnessioni());
    // Each region of a physician's contract (an IDRegione of the standard
    // table) is found in the catalogue by the same id, with the same name.
    QSqlDatabase cc = m_dati->cnCartellaClinica();
    const int standard = conta(cc, QStringLiteral("SELECT COUNT(*) FROM Standards.Regioni"));
    QCOMPARE(standard, 20);
    // The join needs both id and name to match. A region with the right id but another name drops
    // out and the count falls below 20.
    QCOMPARE(conta(cc, QStringLiteral("SELECT COUNT(*) FROM Standards.Regioni s JOIN Prontuario.Regioni p "
                                      "ON p.IDRegione = s.IDRegione AND p.Regione = s.Regione")),
             standard);
    // The join alone would not notice extra regions in the catalogue, so its total is compared as
    // well.
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM Regioni")), standard);
    // Unqualified, the name stays the standard table's.
    QCOMPARE(conta(cc, QStringLiteral("SELECT COUNT(*) FROM Regioni")), standard);
}

// The catalogue must refuse writes by both routes: its own connection and the schema attached to
// the patient archive.
void TestArchivioFarmaci::soloLettura_data()
{
    QTest::addColumn<bool>("allegato");
    QTest::newRow("connessione del prontuario") << false;
    QTest::newRow("archivio dei pazienti") << true;
}

void TestArchivioFarmaci::soloLettura()
{
    QFETCH(bool, allegato);
    QVERIFY(m_dati->ApriConnessioni());
    QSqlDatabase db = allegato ? m_dati->cnCartellaClinica() : m_dati->cnFarmaci();
    const QString tabella = allegato ? QStringLiteral("Prontuario.Farmaci") : QStringLiteral("Farmaci");
    QSqlQuery q(db);
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO %1 (CodiceProdotto, Descrizione) VALUES (1, 'X')").arg(tabella)));
    // The reason is checked too, so that an INSERT failing for something else, such as a wrong
    // column name, does not pass for write protection.
    QVERIFY2(q.lastError().text().contains(QLatin1String("readonly"), Qt::CaseInsensitive), qPrintable(q.lastError().text()));
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM Farmaci")), 0);
    // The patient archive itself is still written as before.
    QSqlQuery w(m_dati->cnCartellaClinica());
    // The main. prefix names the patient archive's own file, so the table cannot end up in an
    // attached schema. Protecting the catalogue must not make this connection read-only as a
    // whole.
    QVERIFY2(w.exec(QStringLiteral("CREATE TABLE main.ProvaScrittura (x)")), qPrintable(w.lastError().text()));
}

// Opens and closes three times on the same object: an attachment or connection left over from one
// round would show up in the next as a failed query or a message.
void TestArchivioFarmaci::allegatoAOgniApertura()
{
    for (int volta = 0; volta < 3; ++volta) {
        QVERIFY(m_dati->ApriConnessioni());
        // No schema is given here. SQLite also looks through the attached databases, so the table
        // is found by its bare name; a lost attachment would give -1 instead of 0.
        QCOMPARE(conta(m_dati->cnCartellaClinica(), QStringLiteral("SELECT COUNT(*) FROM \"Principi Attivi\"")), 0);
        QCOMPARE(conta(m_dati->cnCartellaClinica(), QStringLiteral("SELECT COUNT(*) FROM Prontuario.\"ATC GMP\"")), 14);
        m_dati->ChiudiConnessioni();
        QVERIFY(!m_dati->cnFarmaci().isOpen());
    }
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// A collation defined by a program has to be registered on every connection that uses it. With
// none in its schema, the catalogue can be read and checked by any SQLite connection.
void TestArchivioFarmaci::nessunaCollazioneDelProgramma()
{
    QVERIFY(m_dati->ApriConnessioni());
    QSqlQuery q(m_dati->cnFarmaci());
    // sqlite_master keeps the CREATE text of tables and indexes alike, and LIKE ignores ASCII
    // case, so one search covers them all.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%COLLATE%'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
}

// The contents are taken literally except for two keywords: "sqlite" asks the test to build a
// foreign database and "cartella" to copy the patient archive. The %1 in each cause is filled with
// the path later, as the path is not part of the table.
void TestArchivioFarmaci::fileInutilizzabile_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QString>("causa");
    const QString estraneo = QStringLiteral("Il file \"%1\" non è un prontuario farmaci di questo programma.");
    QTest::newRow("file di testo") << QByteArray("Standard Jet DB, non SQLite, lungo abbastanza da sembrare un file")
                                   << QStringLiteral("Il file \"%1\" non è un archivio del programma.");
    // SQLite accepts a zero-length file as an empty database. It therefore opens, and is refused
    // as not being a catalogue rather than as not being an archive.
    QTest::newRow("file vuoto") << QByteArray("") << estraneo;
    QTest::newRow("SQLite di un altro programma") << QByteArray("sqlite") << estraneo;
    QTest::newRow("archivio dei pazienti rinominato") << QByteArray("cartella") << estraneo;
}

void TestArchivioFarmaci::fileInutilizzabile()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(QString, causa);
    if (contenuto == "sqlite") {
        {
            // The inner block destroys the handle before removeDatabase is called, because Qt
            // complains if a connection is removed while a QSqlDatabase still refers to it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("estraneo"));
            db.setDatabaseName(percorso());
            QVERIFY(db.open());
            // The foreign database has a Farmaci table of its own, so a matching table name must
            // not be enough for the file to be accepted.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Farmaci (x)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estraneo"));
    } else if (contenuto == "cartella") {
        // A valid archive of the program, but of the wrong kind; preparaArchivio put it there
        // during init.
        QVERIFY(QFile::copy(gConfig->Archivi + QStringLiteral("/CartellaClinicaTQ.mdb"), percorso()));
    } else {
        QVERIFY(ScriviFile(percorso(), contenuto));
    }
    const QByteArray prima = LeggiFile(percorso());
    // The answer is queued beforehand because the warning is shown while ApriConnessioni is still
    // running.
    m_messaggi->accoda(mrOk);
    // The program starts all the same, with an empty catalogue.
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    QVERIFY(m_dati->Connesso());
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    const QStringList righe = m_messaggi->mostrati().first().testo.split(QLatin1Char('\n'));
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtWarning);
    QCOMPARE(righe.value(0), QStringLiteral("Il prontuario farmaci non è disponibile: resterà vuoto."));
    // The first line says what is lost and the second why, with the path in native form. Only the
    // start of the second is compared, so further detail may follow the cause.
    QVERIFY2(righe.value(1).startsWith(causa.arg(QDir::toNativeSeparators(percorso()))), qPrintable(righe.value(1)));
    QCOMPARE(m_dati->AvvisoFarmaci(), m_messaggi->mostrati().first().testo);
    // Zero and not -1 by both routes: the refused file is replaced in use by an empty catalogue
    // with the proper tables, also attached as Prontuario, so queries keep working.
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM Farmaci")), 0);
    QCOMPARE(conta(m_dati->cnCartellaClinica(), QStringLiteral("SELECT COUNT(*) FROM Prontuario.Farmaci")), 0);
    // The file is left exactly as it was.
    QCOMPARE(LeggiFile(percorso()), prima);
    // Closing could still write to the file, so the bytes are compared once more afterwards.
    m_dati->ChiudiConnessioni();
    QCOMPARE(LeggiFile(percorso()), prima);
}

void TestArchivioFarmaci::versionePrecedenteAggiornata()
{
    // A catalogue of ours that has not had the first step yet.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vecchio"));
        db.setDatabaseName(percorso());
        QVERIFY(db.open());
        // Only the application id is set, which marks the file as the program's own. user_version
        // stays at SQLite's default of 0, so opening has to run the schema steps.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA application_id = %1").arg(kFarmaciApplicationId)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vecchio"));
    QVERIFY(m_dati->ApriConnessioni());
    QVERIFY(m_dati->AvvisoFarmaci().isEmpty());
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("PRAGMA user_version")), VersioneSchemaFarmaci());
    // The 14 groups must arrive through the upgrade too, not only in a newly created file.
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM \"ATC GMP\"")), 14);
}

// A catalogue with a schema five versions ahead is used without a notice, not refused or replaced.
void TestArchivioFarmaci::versioneSuccessivaUsata()
{
    QString errore;
    QVERIFY2(CreaArchivioFarmaci(percorso(), &errore), qPrintable(errore));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nuovo"));
        db.setDatabaseName(percorso());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(VersioneSchemaFarmaci() + 5)));
        // This row shows which file is in use: a count of 1 means the prepared one, while an empty
        // substitute would give 0.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Farmaci (CodiceProdotto, Descrizione) VALUES (12345, 'PROVA')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nuovo"));
    QVERIFY(m_dati->ApriConnessioni());
    QVERIFY(m_dati->AvvisoFarmaci().isEmpty());
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM Farmaci")), 1);
}

void TestArchivioFarmaci::riaperturaDopoSostituzione()
{
    QVERIFY(m_dati->ApriConnessioni());
    // A new catalogue written beside the one in use and swapped in.
    const QString nuovo = gConfig->Archivi + QStringLiteral("/altro.mdb");
    QString errore;
    QVERIFY2(CreaArchivioFarmaci(nuovo, &errore), qPrintable(errore));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nuovo"));
        db.setDatabaseName(nuovo);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO Farmaci (CodiceProdotto, Descrizione) VALUES (7, 'NUOVO')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nuovo"));
    // QFile::rename does not overwrite an existing file, so the old catalogue has to go first.
    QVERIFY(QFile::remove(percorso()));
    QVERIFY(QFile::rename(nuovo, percorso()));
    // The open connection still reads the file it was opened on, not the one that now has its
    // name. The count stays 0 until RiapriFarmaci, after which both routes see the new row.
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM Farmaci")), 0);
    QVERIFY(m_dati->RiapriFarmaci());
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM Farmaci")), 1);
    QCOMPARE(conta(m_dati->cnCartellaClinica(), QStringLiteral("SELECT COUNT(*) FROM Prontuario.Farmaci")), 1);
}

void TestArchivioFarmaci::riaperturaConArchivioOccupato()
{
    QVERIFY(m_dati->ApriConnessioni());
    // A read of the patient archive still running keeps its schemas in use.
    QSqlQuery inCorso(m_dati->cnCartellaClinica());
    inCorso.setForwardOnly(true);
    // The two halves give 28 rows and only one is fetched, so the statement stays active. SQLite
    // will not detach a database while a statement is using it.
    QVERIFY(inCorso.exec(QStringLiteral("SELECT Codice FROM Prontuario.\"ATC GMP\" UNION ALL SELECT Codice FROM Prontuario.\"ATC GMP\"")));
    QVERIFY(inCorso.next());
    m_messaggi->accoda(mrOk);
    // The result is false although the catalogue's own connection works: success also requires the
    // attachment to the patient archive.
    QVERIFY(!m_dati->RiapriFarmaci());
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QVERIFY2(m_dati->AvvisoFarmaci().startsWith(QStringLiteral("Il prontuario farmaci non è collegato all'archivio dei pazienti")),
             qPrintable(m_dati->AvvisoFarmaci()));
    // The catalogue's own connection is there all the same.
    QVERIFY(m_dati->cnFarmaci().isOpen());
    QCOMPARE(conta(m_dati->cnFarmaci(), QStringLiteral("SELECT COUNT(*) FROM \"ATC GMP\"")), 14);
    // Ending the read frees the schemas. The same call then succeeds and must also clear the
    // notice left by the failed attempt.
    inCorso.finish();
    QVERIFY(m_dati->RiapriFarmaci());
    QVERIFY(m_dati->AvvisoFarmaci().isEmpty());
}

// The text must fall in the range exactly when it starts with the prefix. For "asp", "as" sorts
// too early and "asq" is already past the end. Characters that LIKE treats as wildcards count as
// themselves: "100 mg" would match the pattern 10% but does not begin with "10%".
void TestArchivioFarmaci::intervalloPrefisso_data()
{
    QTest::addColumn<QString>("prefisso");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("dentro");
    QTest::newRow("inizio") << "asp" << "aspirina" << true;
    QTest::newRow("uguale") << "aspirina" << "aspirina" << true;
    QTest::newRow("dopo") << "asp" << "asq" << false;
    QTest::newRow("prima") << "asp" << "as" << false;
    // An empty prefix must accept everything, so its upper bound still has to sort after "zzz".
    QTest::newRow("vuoto, tutto") << "" << "zzz" << true;
    QTest::newRow("percento letterale") << "10%" << "10% crema" << true;
    QTest::newRow("percento non jolly") << "10%" << "100 mg" << false;
    QTest::newRow("trattino basso non jolly") << "a_b" << "axb" << false;
    QTest::newRow("spazi iniziali") << "  a" << "  ab" << true;
    QTest::newRow("spazi iniziali richiesti") << "  a" << "ab" << false;
    QTest::newRow("lettere oltre il latino") << "β" << "βeta" << true;
}

void TestArchivioFarmaci::intervalloPrefisso()
{
    QFETCH(QString, prefisso);
    QFETCH(QString, testo);
    QFETCH(bool, dentro);
    // Compared as SQLite compares stored text.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("intervallo"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x TEXT)")));
        q.prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
        q.addBindValue(testo);
        QVERIFY(q.exec());
        // The lower bound da is included and the upper bound a is excluded. The table holds a
        // single row, so the count is 1 when the text is inside and 0 when it is not.
        const IntervalloTesto i = IntervalloPrefisso(prefisso);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM t WHERE x >= ? AND x < ?"));
        q.addBindValue(i.da);
        q.addBindValue(i.a);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt() == 1, dentro);
    }
    db.close();
    // The handle is still in scope here, unlike in the tests that use an inner block, so it is
    // emptied by assignment before the connection is removed. The query has already gone with its
    // block.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("intervallo"));
}

QTEST_MAIN(TestArchivioFarmaci)
#include "tst_archiviofarmaci.moc"
