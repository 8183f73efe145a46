/*
 * Checks the nine anamnesis tables on a real archive that is opened anew for each test run: their
 * columns, their starting values, the uniqueness of their rows, their arrival by upgrade, and
 * their emptying when a patient is deleted. The init slot opens the archive and the private
 * helpers run SQL on its connection through the global frmDatiStile, so they work between init and
 * cleanup and not outside. The data-driven tests run once per row, each on its own archive. The
 * upgrade test instead works on a copy of the archive file that it first takes back to an older
 * state, on a separate connection.
 */
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Names go straight into SQL text through arg, so each must be a plain table name. The upgrade
// test drops and recounts all of them; the deletion test loops over them too, but skips
// AnamnesiAbitudinidiVitaStupefacenti, which has no IDPaziente and hangs on a lifestyle row
// through IDAnamnesi. A table added here must accept an insert of IDPaziente alone, or be given
// its extra column in pazienteEliminato.
const QStringList kTabelle = {
    QStringLiteral("AnamnesiLavorativa"),         QStringLiteral("AnamnesiAbitudiniDiVita"),
    QStringLiteral("AnamnesiAbitudinidiVitaStupefacenti"), QStringLiteral("AnamnesiFamiliare"),
    QStringLiteral("AnamnesiFamiliarePatologie"), QStringLiteral("AnamnesiFisiologicaGenerale"),
    QStringLiteral("AnamnesiGinecologicaOstetrica"), QStringLiteral("AnamnesiHandicap"),
    QStringLiteral("AnamnesiSportiva"),
};

} // namespace

// The anamnesis tables as a new archive has them and as an archive of the
// version before gets them, and what a deleted patient takes of them.
class TestTabelleAnamnesi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void colonne_data();
    void colonne();
    void valoriIniziali();
    void righeUnichePerPaziente_data();
    void righeUnichePerPaziente();
    void archivioPrecedente();
    void pazienteEliminato();

private:
    // Reads the global at each call, so the handle belongs to the archive of the running test.
    // Before init, or after cleanup has nulled the pointer, there is nothing to call it on.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    // Gives the first column of the first row; any further rows are ignored, so callers use
    // aggregates or tables holding one row.
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

// QtTest calls this before each test function and before each of its data rows. That is why the
// tests can insert patient 1 again and again and count on ids starting from 1.
void TestTabelleAnamnesi::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestTabelleAnamnesi::cleanup()
{
    // The archive object goes while the environment that opened it still exists. Nulling the
    // pointer keeps a dead object from being reached before the next init.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

QVariant TestTabelleAnamnesi::valore(const QString &sql)
{
    QSqlQuery q(db());
    // A query without rows is as fatal as one that fails. qFatal ends the whole program, because
    // QVERIFY returns without a value and so cannot be used in a function that returns one.
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Stops the program on failure: a QVERIFY here would leave just this helper, and the calling test
// would go on without its data.
void TestTabelleAnamnesi::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void TestTabelleAnamnesi::colonne_data()
{
    // The second column holds the expected names in table order, parted by single spaces. In lists
    // split over several literals each continuation starts with a space, or two names would run
    // together.
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("colonne");
    // The record printout reads these names, their odd case included.
    QTest::newRow("lavorativa") << "AnamnesiLavorativa"
                                << "ID IDPaziente Professione Azienda OreSettimanali IDTurno IDImpegno DataInizio DataFine Note";
    QTest::newRow("abitudini")
        << "AnamnesiAbitudiniDiVita"
        << "ID IDPaziente IDTipoConsumoTabacco SigaretteGG SigariGG PipaGG DataInizioConsumoTabacco DataFineConsumoTabacco"
           " TabaccoTentatividismettere IDTipoConsumoCaffe CaffeGG DataInizioConsumoCaffe DataFineConsumoCaffe"
           " IDTipoConsumoVino BicchieriVinoGG DataInizioConsumoVino DataFineConsumoVino IDTipoConsumoBirra"
           " BicchieriBirraGG DataInizioConsumoBirra DataFineConsumoBirra IDTipoConsumoSuperalcolici"
           " BicchieriSuperalcoliciGG DataInizioConsumoSuperalcolici DataFineConsumoSuperalcolici FlagEtilismo"
           " EtilismoTentativiDiSmettere IDTipoAlimentazione IDQuantitativoPasto pastiGG IDTipoPasto";
    QTest::newRow("stupefacenti") << "AnamnesiAbitudinidiVitaStupefacenti"
                                  << "ID IDAnamnesi IDStupefacente DataInizio DataFine NumeroTentatividiSmettere";
    QTest::newRow("familiare") << "AnamnesiFamiliare"
                               << "ID IDPaziente ViventeP ViventeM PesoP PesoM AltezzaP AltezzaM Id_Grado_istruzioneP"
                                  " Id_Grado_istruzioneM ProfessioneP ProfessioneM Id_Gruppo_SanguignoP Id_Gruppo_SanguignoM"
                                  " Id_Fattore_RHP Id_Fattore_RHM Note";
    QTest::newRow("patologie familiari")
        << "AnamnesiFamiliarePatologie"
        << "ID IDPaziente IDPatologia Madre Padre Nonno_paterno Nonna_paterna Nonno_materno Nonna_materna Zii_paterni"
           " Zie_paterni Zii_materni Zie_materni Fratelli Sorelle Coniuge Figli Figlie";
    QTest::newRow("fisiologica")
        << "AnamnesiFisiologicaGenerale"
        << "ID IDPaziente IDAlvo NoteAlvo IDIncontinenzaFecale NoteIncontinenzaFecale IDDiuresi NoteDiuresi"
           " IDIncontinenzaUrinaria NoteIncontinenzaUrinaria IDDigestione NoteDigestione IDSonno NoteSonno"
           " IDGruppoSanguigno IDFattoreRH IDGruppoSanguignoPartner IDFattoreRHPartner AssociatoAVIS AssociatoAIDO"
           " NoteGruppoSanguigno";
    QTest::newRow("ginecologica")
        << "AnamnesiGinecologicaOstetrica"
        << "ID IDPaziente EtaMenarca durataciclo IDContraccettivo IDCicloMestruale NoteGinecologia EtaMenopausa"
           " IDTipoMenopausa NoteMenopausa Gravidanzeatermine NumeroFigliMaschi NumeroFigliFemmine Gemellarita"
           " NumeroPrematurita NumeroAbortiSpontanei NumeroAbortiProvocati NoteGravidanza";
    QTest::newRow("handicap") << "AnamnesiHandicap" << "ID IDPaziente Descrizione IDCausa EtaInsorgenza Note";
    QTest::newRow("sportiva") << "AnamnesiSportiva" << "ID IDPaziente IDSport IDLivello DataInizio DataFine Note";
}

void TestTabelleAnamnesi::colonne()
{
    QFETCH(QString, tabella);
    QFETCH(QString, colonne);
    QSqlQuery q(db());
    // The star yields the columns in the order the table declares them, and the record describes
    // them even though the table is still empty.
    QVERIFY2(q.exec(QStringLiteral("SELECT * FROM %1").arg(tabella)), qPrintable(q.lastError().text()));
    QStringList nomi;
    for (int i = 0; i < q.record().count(); ++i)
        nomi << q.record().fieldName(i);
    // One exact comparison covers names, letter case, order and number. For AnamnesiHandicap the
    // joined text must be "ID IDPaziente Descrizione IDCausa EtaInsorgenza Note", so a column
    // added at the end fails as well.
    QCOMPARE(nomi.join(QLatin1Char(' ')), colonne);
}

// What a window writes is only a few columns: the flags start false, the
// parents living, the bit sets empty; ids are never reused.
void TestTabelleAnamnesi::valoriIniziali()
{
    QCOMPARE(valore("PRAGMA user_version").toInt(), VersioneSchema(TipoArchivio::CartellaClinica));
    // The tables belong to version 20: archivioPrecedente sets its copy to 19 and expects the
    // upgrade to bring them.
    QVERIFY(VersioneSchema(TipoArchivio::CartellaClinica) >= 20);
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (IDPaziente) VALUES (1)");
    QCOMPARE(valore("SELECT FlagEtilismo FROM AnamnesiAbitudiniDiVita").toInt(), 0);
    esegui("INSERT INTO AnamnesiFamiliare (IDPaziente) VALUES (1)");
    // In SQLite || joins texts, so two flags at 1 give "11" and not 2. A NULL in either would make
    // the whole result NULL, which reads as an empty text and fails.
    QCOMPARE(valore("SELECT ViventeP || ViventeM FROM AnamnesiFamiliare").toString(), QStringLiteral("11"));
    esegui("INSERT INTO AnamnesiFamiliarePatologie (IDPaziente, IDPatologia) VALUES (1, 3)");
    QCOMPARE(valore("SELECT Madre + Padre + Nonno_paterno + Nonna_paterna + Nonno_materno + Nonna_materna"
                    " + Zii_paterni + Zie_paterni + Zii_materni + Zie_materni + Fratelli + Sorelle + Coniuge + Figli"
                    " + Figlie FROM AnamnesiFamiliarePatologie")
                 .toInt(),
             0);
    esegui("INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente) VALUES (1)");
    // Four defaults are checked at once, in the order of the query. One that started at 1 would
    // show in its place, such as "0010" for AssociatoAVIS, and a NULL would empty the whole text.
    QCOMPARE(valore("SELECT IDAlvo || IDSonno || AssociatoAVIS || AssociatoAIDO FROM AnamnesiFisiologicaGenerale")
                 .toString(),
             QStringLiteral("0000"));
    esegui("INSERT INTO AnamnesiGinecologicaOstetrica (IDPaziente) VALUES (1)");
    QCOMPARE(valore("SELECT IDCicloMestruale || Gemellarita FROM AnamnesiGinecologicaOstetrica").toString(),
             QStringLiteral("00"));
    // Rows 1 and 2 are created, 2 is deleted, and the next insert must get 3. Deleting the highest
    // id is what makes the check count: a plain SQLite integer key would take the highest
    // remaining id plus one and hand out 2 again.
    esegui("INSERT INTO AnamnesiSportiva (IDPaziente, IDSport) VALUES (1, 1), (1, 2)");
    esegui("DELETE FROM AnamnesiSportiva WHERE ID = 2");
    esegui("INSERT INTO AnamnesiSportiva (IDPaziente, IDSport) VALUES (1, 3)");
    QCOMPARE(valore("SELECT MAX(ID) FROM AnamnesiSportiva").toInt(), 3);
    // Any other tool opens the archive: nothing names a collation of ours.
    QCOMPARE(valore("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'Anamnesi%' AND sql LIKE '%COLLATE%'").toInt(), 0);
}

void TestTabelleAnamnesi::righeUnichePerPaziente_data()
{
    QTest::addColumn<QString>("inserimento");
    // Each statement must have "(1" just once, at the start of its values, since the test turns it
    // into "(2" to get the same row for another patient.
    QTest::newRow("abitudini") << "INSERT INTO AnamnesiAbitudiniDiVita (IDPaziente) VALUES (1)";
    QTest::newRow("familiare") << "INSERT INTO AnamnesiFamiliare (IDPaziente) VALUES (1)";
    QTest::newRow("fisiologica") << "INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente) VALUES (1)";
    QTest::newRow("ginecologica") << "INSERT INTO AnamnesiGinecologicaOstetrica (IDPaziente) VALUES (1)";
    QTest::newRow("patologia familiare") << "INSERT INTO AnamnesiFamiliarePatologie (IDPaziente, IDPatologia) VALUES (1, 4)";
}

// A one-row section has one row per patient, a family disease one row per
// patient and disease: the archive refuses a second.
void TestTabelleAnamnesi::righeUnichePerPaziente()
{
    QFETCH(QString, inserimento);
    QSqlQuery q(db());
    // The same statement runs twice on one query. The first run must succeed, or the refusal of
    // the second could have some other cause than the duplicate.
    QVERIFY2(q.exec(inserimento), qPrintable(q.lastError().text()));
    QVERIFY(!q.exec(inserimento));
    // Another patient has his own.
    QVERIFY2(q.exec(QString(inserimento).replace(QLatin1String("(1"), QLatin1String("(2"))), qPrintable(q.lastError().text()));
}

// An archive of the version before: the upgrade adds the nine tables and
// leaves the rest as it was.
void TestTabelleAnamnesi::archivioPrecedente()
{
    // Declared first so that it is destroyed last: the query, the handle and the connection on the
    // copied file go before the folder is removed.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/archivio.mdb");
    QVERIFY(QFile::copy(PercorsoArchivio(m_amb->radice() + QStringLiteral("/Archivi"), TipoArchivio::CartellaClinica), file));
    // The copy takes over the permissions of its source, so write access is set here for the drops
    // and the upgrade that follow.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ConnessioneSemplice c(file);
    QSqlDatabase vecchio = c.db();
    QSqlQuery q(vecchio);
    for (const QString &t : kTabelle)
        QVERIFY2(q.exec(QStringLiteral("DROP TABLE %1").arg(t)), qPrintable(q.lastError().text()));
    // Dropping the tables alone would leave the file marked with the current version. The number
    // 19 makes it an archive that still has the step to 20 ahead of it.
    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 19")));
    // A witness row in a table the upgrade should not touch. Its code 12 for patient 7 is read
    // back at the end.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM) VALUES (7, 12)")));
    QString errore;
    QVERIFY2(AggiornaStruttura(vecchio, TipoArchivio::CartellaClinica, &errore), qPrintable(errore));
    QCOMPARE(ValoreSql(vecchio, QStringLiteral("PRAGMA user_version")).toInt(), VersioneSchema(TipoArchivio::CartellaClinica));
    // Compared as text on purpose: an empty result turned into a number would also be 0, while as
    // text it differs from "0". So the table must exist and be empty.
    for (const QString &t : kTabelle)
        QCOMPARE(ValoreSql(vecchio, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toString(), QStringLiteral("0"));
    QCOMPARE(ValoreSql(vecchio, QStringLiteral("SELECT Codice_CIM FROM AnamnesiRemota WHERE IDPaziente = 7")).toInt(), 12);
    QCOMPARE(ValoreSql(vecchio, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A deleted patient takes his anamnesis, the narcotics of his lifestyle row
// included; another patient's rows stay.
void TestTabelleAnamnesi::pazienteEliminato()
{
    // The first two ids of the new archive are 1 and 2, and the rest of the test uses those
    // numbers for the two patients.
    esegui("INSERT INTO Anagrafica (Nome, Cognome) VALUES ('Mario', 'Rossi'), ('Anna', 'Bianchi')");
    for (const QString &t : kTabelle) {
        if (t == QLatin1String("AnamnesiAbitudinidiVitaStupefacenti"))
            continue;
        // Family diseases are kept by patient and disease, so this table needs a second column.
        // Its statement ends in "(IDPaziente, IDPatologia) VALUES (1, 1), (2, 1)", while the
        // others end in "(IDPaziente) VALUES (1), (2)".
        const QString extra = t == QLatin1String("AnamnesiFamiliarePatologie") ? QStringLiteral(", IDPatologia") : QString();
        const QString valori = t == QLatin1String("AnamnesiFamiliarePatologie") ? QStringLiteral(", 1") : QString();
        esegui(QStringLiteral("INSERT INTO %1 (IDPaziente%2) VALUES (1%3), (2%3)").arg(t, extra, valori));
    }
    // One narcotics row is added for each lifestyle row, taking the ids from that table, so the
    // test need not know them.
    esegui("INSERT INTO AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi, IDStupefacente)"
           " SELECT ID, 5 FROM AnamnesiAbitudiniDiVita");
    QString errore;
    QSqlDatabase archivio = db();
    Transazione t(archivio);
    // The order is fixed: the deletion runs inside a transaction already begun, and is confirmed
    // last. The chain stops at the first step that fails, and errore then holds the text to print.
    QVERIFY2(t.inizia(&errore) && EliminaRighePaziente(archivio, 1, t, &errore) && t.conferma(&errore),
             qPrintable(errore));
    for (const QString &tabella : kTabelle) {
        if (tabella == QLatin1String("AnamnesiAbitudinidiVitaStupefacenti"))
            continue;
        // The list of remaining patients must be exactly "2". With nothing deleted it would have
        // both ids, and with everything deleted it would be NULL and read as an empty text.
        QCOMPARE(valore(QStringLiteral("SELECT GROUP_CONCAT(IDPaziente) FROM %1").arg(tabella)).toString(),
                 QStringLiteral("2"));
    }
    QCOMPARE(valore("SELECT GROUP_CONCAT(s.IDAnamnesi = a.ID) FROM AnamnesiAbitudinidiVitaStupefacenti s"
                    " LEFT JOIN AnamnesiAbitudiniDiVita a ON a.ID = s.IDAnamnesi")
                 .toString(),
             QStringLiteral("1"));
}

// The macro supplies main. The moc file is included below it because the Q_OBJECT class is defined
// in this source file, and its meta-object code needs the full class before it.
QTEST_MAIN(TestTabelleAnamnesi)
#include "tst_tabelleanamnesi.moc"
