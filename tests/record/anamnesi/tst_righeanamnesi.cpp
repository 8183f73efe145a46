/*
 * Tests the in-memory row lists TRigheAnamnesi and TRigaUnicaAnamnesi without any window, checking
 * results with direct SQL. Apri loads the rows of one owner; Aggiungi, Cambia, ImpostaValore and
 * Elimina alter only the copy in memory; Applica writes the pending edits and Scarta drops them
 * and reads the rows again. ApplicaInsieme does the same for several lists in one go. A second
 * connection plays the other workstation, and its change is made between loading and saving so
 * that the save meets data it did not read.
 */
#include "core/archivi/DatiStile.h"
#include "record/anamnesi/RigheAnamnesi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The rows of an anamnesis section with their pending edits, on a real
// archive: what a save writes, all or nothing, what it refuses when another
// workstation got there first, and the one-row sections never doubled.
class TestRigheAnamnesi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void righeDelPaziente();
    void applicaTutto();
    void nienteSenzaApplica();
    void erroreNonScriveNulla();
    void scarta();
    void modificataAltrove_data();
    void modificataAltrove();
    void rigaLasciataStaComeAltrove();
    void dueElenchiInsieme();
    void rigaUnicaCreataUnaVolta();
    void rigaUnicaDaDuePostazioni();
    void rigaUnicaNuovaAggiuntaAltrove();

private:
    // Goes through the global data module each time, so it works only between init and cleanup.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    // Names just the editable columns. The key and owner columns are left to their defaults, which
    // the tests below see as ID and IDPaziente.
    static TRigheAnamnesi sport()
    {
        return TRigheAnamnesi(QStringLiteral("AnamnesiSportiva"),
                              {QStringLiteral("IDSport"), QStringLiteral("IDLivello"), QStringLiteral("DataInizio"),
                               QStringLiteral("DataFine"), QStringLiteral("Note")});
    }
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestRigheAnamnesi::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // The other patient's row 2 sits between rows 1 and 3, so list indexes and keys differ: for
    // patient 1, index 1 is key 3.
    esegui("INSERT INTO AnamnesiSportiva (ID, IDPaziente, IDSport, IDLivello, DataInizio, Note) VALUES"
           " (1, 1, 3, 1, '2001-04-01', 'calcetto'), (2, 2, 4, 1, NULL, 'altro paziente'),"
           " (3, 1, 5, 2, NULL, NULL)");
}

void TestRigheAnamnesi::cleanup()
{
    // The data module holds the archive connection, so it goes before the environment it was
    // opened in. The global is set to null so that no dangling pointer is left for the next init.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Returns the first column of the first row. A failed query, or one with no rows, ends the whole
// run through qFatal, since QVERIFY cannot return from a function that yields a value.
QVariant TestRigheAnamnesi::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

void TestRigheAnamnesi::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void TestRigheAnamnesi::righeDelPaziente()
{
    TRigheAnamnesi righe = sport();
    righe.ImpostaOrdine({QStringLiteral("IDSport DESC")});
    QVERIFY(righe.Apri(db(), 1));
    QCOMPARE(righe.righe(), 2);
    // Descending order puts sport 5 (key 3) at index 0 and sport 3 (key 1) at index 1.
    QCOMPARE(righe.valore(0, QStringLiteral("IDSport")).toInt(), 5);
    QCOMPARE(righe.chiave(1).toInt(), 1);
    // Column names as the archive takes them, without regard to case.
    QCOMPARE(righe.valore(1, QStringLiteral("note")).toString(), QStringLiteral("calcetto"));
    QCOMPARE(righe.valore(1, QStringLiteral("idpaziente")).toInt(), 1);
    QCOMPARE(righe.rigaDiChiave(3), 0);
    // Key 2 exists in the table but belongs to patient 2, so it is not found here.
    QCOMPARE(righe.rigaDiChiave(2), -1);
    QVERIFY(!righe.Modificato());
}

// New, changed and deleted rows reach the archive together, dates and
// Booleans in the archive's form; the list is read back with the new keys.
void TestRigheAnamnesi::applicaTutto()
{
    TRigheAnamnesi righe = sport();
    QVERIFY(righe.Apri(db(), 1));
    const int nuova = righe.Aggiungi({{QStringLiteral("IDSport"), 7}, {QStringLiteral("DataInizio"), QDate(2020, 2, 29)}});
    // A new row has no key until it is saved; before that it can be reached only by its index.
    QVERIFY(righe.chiave(nuova).isNull());
    righe.Cambia(0, {{QStringLiteral("Note"), QStringLiteral("calcio a 5")}, {QStringLiteral("DataFine"), QDate(2010, 1, 5)}});
    // Index 1 is key 3. Removing it moves the new row from index 2 to 1, so the value in nuova no
    // longer points to it.
    righe.Elimina(1);
    QVERIFY(righe.Modificato());
    QCOMPARE(righe.righe(), 2);
    QString errore;
    QVERIFY2(righe.Applica(&errore), qPrintable(errore));
    QVERIFY(!righe.Modificato());
    // Row 1 keeps its start date and gains the two edits, row 3 is gone, and the new row has key
    // 4. IFNULL keeps a row with an empty column from dropping out of the concatenation.
    QCOMPARE(valore("SELECT GROUP_CONCAT(ID || ':' || IDSport || ':' || IFNULL(DataInizio, '-') || ':' || IFNULL(DataFine, '-')"
                    " || ':' || IFNULL(Note, '-'), ' ') FROM (SELECT * FROM AnamnesiSportiva WHERE IDPaziente = 1 ORDER BY ID)")
                 .toString(),
             QStringLiteral("1:3:2001-04-01:2010-01-05:calcio a 5 4:7:2020-02-29:-:-"));
    QCOMPARE(righe.righe(), 2);
    QCOMPARE(righe.chiave(1).toInt(), 4);
    QCOMPARE(valore("SELECT Note FROM AnamnesiSportiva WHERE ID = 2").toString(), QStringLiteral("altro paziente"));
}

void TestRigheAnamnesi::nienteSenzaApplica()
{
    {
        TRigheAnamnesi righe = sport();
        QVERIFY(righe.Apri(db(), 1));
        righe.Aggiungi({{QStringLiteral("IDSport"), 9}});
        righe.Elimina(0);
        // After the deletion index 0 is the row with key 3. All three edits are then lost when
        // righe leaves the block, because destroying the list writes nothing.
        righe.ImpostaValore(0, QStringLiteral("Note"), QStringLiteral("x"));
    }
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 3);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva WHERE Note = 'x'").toInt(), 0);
    // A value set to what it was is no edit; a row added then deleted neither.
    TRigheAnamnesi righe = sport();
    QVERIFY(righe.Apri(db(), 1));
    // The archive holds the text 2001-04-01 and the new value is a QDate, so the comparison has to
    // be made on the same form. The next line does likewise with a null value over NULL.
    righe.ImpostaValore(righe.rigaDiChiave(1), QStringLiteral("DataInizio"), QDate(2001, 4, 1));
    righe.ImpostaValore(righe.rigaDiChiave(3), QStringLiteral("Note"), QVariant());
    // Aggiungi returns the index of the new row, which is deleted straight away; having no key, it
    // leaves nothing to remove from the archive.
    righe.Elimina(righe.Aggiungi());
    QVERIFY(!righe.Modificato());
}

// A statement that fails halfway leaves the archive as it was and the
// edits pending, ready for another try.
void TestRigheAnamnesi::erroreNonScriveNulla()
{
    esegui("INSERT INTO AnamnesiFamiliarePatologie (ID, IDPaziente, IDPatologia) VALUES (1, 1, 1), (2, 1, 2)");
    TRigheAnamnesi righe(QStringLiteral("AnamnesiFamiliarePatologie"),
                         {QStringLiteral("IDPatologia"), QStringLiteral("Madre"), QStringLiteral("Padre")});
    QVERIFY(righe.Apri(db(), 1));
    righe.ImpostaValore(0, QStringLiteral("Madre"), true);
    righe.Elimina(1);
    // Breaks the rule of one row per patient and disease, so the insert fails while a change and a
    // deletion are pending beside it.
    righe.Aggiungi({{QStringLiteral("IDPatologia"), 1}});  // the patient has that disease already
    QString errore;
    QVERIFY(!righe.Applica(&errore));
    QVERIFY(!errore.isEmpty());
    // An ordinary database error must be told apart from a conflict with another workstation.
    QVERIFY(!righe.ModificataAltrove());
    // Madre is still 0 on row 1 and row 2 is still there, so neither the change nor the deletion
    // survived the failed save.
    QCOMPARE(valore("SELECT GROUP_CONCAT(ID || ':' || Madre) FROM AnamnesiFamiliarePatologie").toString(),
             QStringLiteral("1:0,2:0"));
    QVERIFY(righe.Modificato());
    QCOMPARE(righe.righe(), 2);
    QCOMPARE(righe.valore(0, QStringLiteral("Madre")).toInt(), 1);
    // Mended, the same edits go through.
    righe.ImpostaValore(1, QStringLiteral("IDPatologia"), 3);
    QVERIFY2(righe.Applica(&errore), qPrintable(errore));
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDPatologia || ':' || Madre) FROM AnamnesiFamiliarePatologie").toString(),
             QStringLiteral("1:1,3:0"));
}

void TestRigheAnamnesi::scarta()
{
    TRigheAnamnesi righe = sport();
    QVERIFY(righe.Apri(db(), 1));
    righe.Aggiungi({{QStringLiteral("IDSport"), 9}});
    righe.Elimina(0);
    righe.ImpostaValore(0, QStringLiteral("Note"), QStringLiteral("x"));
    QVERIFY(righe.Scarta());
    QVERIFY(!righe.Modificato());
    QCOMPARE(righe.righe(), 2);
    // Index 0 is key 1 again, with its old note: the deleted row is back in its place.
    QCOMPARE(righe.valore(0, QStringLiteral("Note")).toString(), QStringLiteral("calcetto"));
    QString errore;
    // With nothing pending a save succeeds and changes nothing.
    QVERIFY(righe.Applica(&errore));
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 3);
}

void TestRigheAnamnesi::modificataAltrove_data()
{
    QTest::addColumn<QString>("altrove");
    QTest::addColumn<bool>("elimina");
    QTest::newRow("cambiata, poi cambiata qui") << "UPDATE AnamnesiSportiva SET Note = 'altra' WHERE ID = 1" << false;
    QTest::newRow("eliminata, poi cambiata qui") << "DELETE FROM AnamnesiSportiva WHERE ID = 1" << false;
    // Here the other workstation alters a column that this list does not touch. The deletion must
    // still be refused, or it would destroy a change nobody here has seen.
    QTest::newRow("cambiata, poi eliminata qui") << "UPDATE AnamnesiSportiva SET IDLivello = 3 WHERE ID = 1" << true;
}

// Another workstation changed or deleted a row this list edits: nothing is
// written, not even the edits of other rows, and the edits stay.
void TestRigheAnamnesi::modificataAltrove()
{
    QFETCH(QString, altrove);
    QFETCH(bool, elimina);
    TRigheAnamnesi righe = sport();
    // The callback gets the values of the row at fault and supplies its name for the error
    // message. Row 1 holds sport 3, hence the "lo sport n. 3" expected below.
    righe.ImpostaDescrizione([](const ValoriRiga &v) { return QStringLiteral("lo sport n. %1").arg(v.value("IDSport").toInt()); });
    QVERIFY(righe.Apri(db(), 1));
    // An unrelated edit that would succeed alone; the count for sport 9 later shows that it was
    // held back together with the refused one.
    righe.Aggiungi({{QStringLiteral("IDSport"), 9}});
    if (elimina)
        righe.Elimina(righe.rigaDiChiave(1));
    else
        righe.ImpostaValore(righe.rigaDiChiave(1), QStringLiteral("Note"), QStringLiteral("mia"));
    AltraPostazione postazione(db());
    QVERIFY2(postazione.esegui(altrove), qPrintable(postazione.errore()));
    QString errore;
    QVERIFY(!righe.Applica(&errore));
    QVERIFY(righe.ModificataAltrove());
    QVERIFY2(errore.contains(QStringLiteral("lo sport n. 3")), qPrintable(errore));
    QVERIFY(righe.Modificato());
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva WHERE IDSport = 9").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva WHERE Note = 'mia'").toInt(), 0);
}

// A row the window did not touch is not written: what another workstation
// put into it stays.
void TestRigheAnamnesi::rigaLasciataStaComeAltrove()
{
    TRigheAnamnesi righe = sport();
    QVERIFY(righe.Apri(db(), 1));
    righe.ImpostaValore(righe.rigaDiChiave(3), QStringLiteral("Note"), QStringLiteral("mia"));
    AltraPostazione postazione(db());
    QVERIFY(postazione.esegui("UPDATE AnamnesiSportiva SET Note = 'altra' WHERE ID = 1"));
    QString errore;
    QVERIFY2(righe.Applica(&errore), qPrintable(errore));
    // Row 1 keeps the other workstation's note and row 3 gets this list's, so saving does not
    // write back the old values of rows merely loaded.
    QCOMPARE(valore("SELECT GROUP_CONCAT(Note) FROM (SELECT Note FROM AnamnesiSportiva WHERE IDPaziente = 1 ORDER BY ID)")
                 .toString(),
             QStringLiteral("altra,mia"));
}

// A section of two tables (the lifestyle row and its narcotics) is saved in
// one transaction: a failure in the second leaves the first unwritten.
void TestRigheAnamnesi::dueElenchiInsieme()
{
    // The row is there beforehand, so ApriCreando finds it and Creata stays false.
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (ID, IDPaziente) VALUES (10, 1)");
    TRigaUnicaAnamnesi abitudini(QStringLiteral("AnamnesiAbitudiniDiVita"),
                                 {QStringLiteral("SigaretteGG"), QStringLiteral("FlagEtilismo")});
    QString errore;
    QVERIFY2(abitudini.ApriCreando(db(), 1, {}, &errore), qPrintable(errore));
    QVERIFY(!abitudini.Creata());
    // The last two arguments name the key and the owner column. These rows belong to a lifestyle
    // row and not directly to a patient, so Apri receives that row's ID, 10.
    TRigheAnamnesi stupefacenti(QStringLiteral("AnamnesiAbitudinidiVitaStupefacenti"),
                                {QStringLiteral("IDStupefacente"), QStringLiteral("DataInizio")}, QStringLiteral("ID"),
                                QStringLiteral("IDAnamnesi"));
    QVERIFY(stupefacenti.Apri(db(), abitudini.ID()));
    abitudini.ImpostaValore(QStringLiteral("SigaretteGG"), 20);
    abitudini.ImpostaValore(QStringLiteral("FlagEtilismo"), true);
    stupefacenti.Aggiungi({{QStringLiteral("IDStupefacente"), 2}, {QStringLiteral("DataInizio"), QDate(1999, 1, 1)}});
    // The other workstation's change to the lifestyle row refuses both.
    AltraPostazione postazione(db());
    QVERIFY(postazione.esegui("UPDATE AnamnesiAbitudiniDiVita SET SigaretteGG = 5"));
    bool altrove = false;
    // The narcotics come first in the list while the conflict is in the lifestyle row, so a count
    // of zero shows that the first list's insert did not remain.
    QVERIFY(!TRigheAnamnesi::ApplicaInsieme({&stupefacenti, &abitudini}, &errore, &altrove));
    QVERIFY(altrove);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudinidiVitaStupefacenti").toInt(), 0);
    // Read again, the same edits go through together.
    QVERIFY(abitudini.Scarta());
    // Scarta dropped the edits to the lifestyle row, so they are entered again. The narcotics list
    // was not discarded and still has its new row pending.
    abitudini.ImpostaValore(QStringLiteral("SigaretteGG"), 20);
    abitudini.ImpostaValore(QStringLiteral("FlagEtilismo"), true);
    QVERIFY2(TRigheAnamnesi::ApplicaInsieme({&stupefacenti, &abitudini}, &errore, &altrove), qPrintable(errore));
    QCOMPARE(valore("SELECT SigaretteGG || ':' || FlagEtilismo FROM AnamnesiAbitudiniDiVita").toString(),
             QStringLiteral("20:1"));
    // The new row was given no IDAnamnesi; the list filled in the owner passed to Apri.
    QCOMPARE(valore("SELECT IDAnamnesi || ':' || IDStupefacente || ':' || DataInizio FROM AnamnesiAbitudinidiVitaStupefacenti")
                 .toString(),
             QStringLiteral("10:2:1999-01-01"));
    QCOMPARE(stupefacenti.righe(), 1);
}

void TestRigheAnamnesi::rigaUnicaCreataUnaVolta()
{
    TRigaUnicaAnamnesi familiare(QStringLiteral("AnamnesiFamiliare"),
                                 {QStringLiteral("ViventeP"), QStringLiteral("ViventeM"), QStringLiteral("Note")});
    QString errore;
    // The values passed here are used only if the patient has no row yet.
    QVERIFY2(familiare.ApriCreando(db(), 1, {{QStringLiteral("Note"), QStringLiteral("prima")}}, &errore), qPrintable(errore));
    QVERIFY(familiare.Creata());
    QCOMPARE(familiare.righe(), 1);
    // ViventeP was not among the starting values, so the 1 comes with the row as it was created.
    QCOMPARE(familiare.valore(QStringLiteral("ViventeP")).toInt(), 1);
    // The row is written when the section is opened, not left as a pending edit, so a section just
    // opened has nothing to save.
    QVERIFY(!familiare.Modificato());
    TRigaUnicaAnamnesi ancora(QStringLiteral("AnamnesiFamiliare"), {QStringLiteral("Note")});
    QVERIFY2(ancora.ApriCreando(db(), 1, {{QStringLiteral("Note"), QStringLiteral("seconda")}}, &errore), qPrintable(errore));
    QVERIFY(!ancora.Creata());
    // The row already exists, so the starting note "seconda" is ignored and the first one stays.
    QCOMPARE(ancora.valore(QStringLiteral("Note")).toString(), QStringLiteral("prima"));
    QCOMPARE(ancora.ID(), familiare.ID());
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFamiliare").toInt(), 1);
}

// Two workstations opening the same patient's section: both see one row,
// the one the first added.
void TestRigheAnamnesi::rigaUnicaDaDuePostazioni()
{
    // A separate connection to the same database file, so the two objects share only what has been
    // written to it.
    ConnessioneSemplice altra(db().databaseName());
    TRigaUnicaAnamnesi qui(QStringLiteral("AnamnesiGinecologicaOstetrica"), {QStringLiteral("EtaMenarca")});
    TRigaUnicaAnamnesi la(QStringLiteral("AnamnesiGinecologicaOstetrica"), {QStringLiteral("EtaMenarca")});
    QString errore;
    QVERIFY2(la.ApriCreando(altra.db(), 2, {{QStringLiteral("EtaMenarca"), 12}}, &errore), qPrintable(errore));
    // The second opening offers 13 but finds the row made with 12, and so takes both its value and
    // its ID.
    QVERIFY2(qui.ApriCreando(db(), 2, {{QStringLiteral("EtaMenarca"), 13}}, &errore), qPrintable(errore));
    QVERIFY(la.Creata());
    QVERIFY(!qui.Creata());
    QCOMPARE(qui.ID(), la.ID());
    QCOMPARE(qui.valore(QStringLiteral("EtaMenarca")).toInt(), 12);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiGinecologicaOstetrica WHERE IDPaziente = 2").toInt(), 1);
}

// A one-row section whose row waits in the window until it is saved (the
// remote history's note): another workstation saving the patient's row
// first makes the save write nothing, as a row changed elsewhere does.
void TestRigheAnamnesi::rigaUnicaNuovaAggiuntaAltrove()
{
    TRigaUnicaAnamnesi nota(QStringLiteral("AnamnesiRemotaNote"), {QStringLiteral("Nota")});
    QString errore;
    // Apri, unlike ApriCreando, does not create the missing row: the list stays empty and the note
    // added below is a pending insert.
    QVERIFY2(nota.Apri(db(), 1, &errore), qPrintable(errore));
    QCOMPARE(nota.righe(), 0);
    nota.Aggiungi({{QStringLiteral("Nota"), QStringLiteral("di A")}});
    nota.ImpostaDescrizione([](const ValoriRiga &v) {
        return QStringLiteral("la nota «%1»").arg(v.value(QStringLiteral("Nota")).toString());
    });
    ConnessioneSemplice altra(db().databaseName());
    QSqlQuery q(altra.db());
    QVERIFY2(q.exec("INSERT INTO AnamnesiRemotaNote (IDPaziente, Nota) VALUES (1, 'di B')"), qPrintable(q.lastError().text()));
    QVERIFY(!nota.Applica(&errore));
    QVERIFY(nota.ModificataAltrove());
    // The message names the note typed here, "di A", and not the one stored by the other
    // workstation.
    QVERIFY2(errore.startsWith("Impossibile salvare la nota «di A»:"), qPrintable(errore));
    QVERIFY(nota.Modificato());
    // A single row with the other text: the pending note neither replaced it nor was added beside
    // it.
    QCOMPARE(valore("SELECT COUNT(*) || '|' || Nota FROM AnamnesiRemotaNote").toString(), QStringLiteral("1|di B"));
    // Read again, the window works on the row that is there.
    QVERIFY2(nota.Scarta(&errore), qPrintable(errore));
    QCOMPARE(nota.valore(QStringLiteral("Nota")).toString(), QStringLiteral("di B"));
}

QTEST_MAIN(TestRigheAnamnesi)
#include "tst_righeanamnesi.moc"
