/*
 * Checks the company archive functions directly, with no window open: searching, cascading
 * deletion, field validation, phone types, all-or-nothing saving, and creating and removing a
 * blank company. Before each run init() opens an archive in a new AmbienteTest and fills it
 * through plain SQL, so the search keys have to be written before a search can find a row. The
 * conflict tests share one pattern: read a row, let AltraPostazione write to the same archive,
 * then delete or save with the row as first read. The result is judged both by what the call
 * returns and by counting rows afterwards.
 */
#include "core/archivi/DatiStile.h"
#include "core/archivi/RigaLetta.h"
#include "practice/aziende/Aziende.h"
#include "platform/SqliteItaliano.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "ArchivioDiProva.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// In key order: the leading blank first, then apostrophe, "%", "_" and
// letters as their codes sort them.
const QStringList kAziende{
    " Spazio Uno", "D'Amico & C.", "De%Santis Srl", "Del_Bosco Legnami", "Delfino Trasporti",
    "Èdil Costruzioni", "Edilizia Moderna", "Rossi S.p.A.", "rossini srl",
};

// The model hands out its rows in batches, and rowCount() covers just those fetched so far.
// Draining it first keeps a long list from being compared while still incomplete.
QStringList nomi(ModelloAziende &m)
{
    while (m.canFetchMore())
        m.fetchMore();
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.data(m.index(i, ModelloAziende::colRagioneSociale)).toString();
    return r;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with its _data slot. init() and cleanup()
// surround every data row, not just every test, so what one row writes is gone before the next.
class TestAziende : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ricerca_data();
    void ricerca();
    void chiaveScrittaConIlNome();
    void comuneNellElenco();
    void eliminazioneACascata();
    void eliminazioneDopoUnaModificaAltrove_data();
    void eliminazioneDopoUnaModificaAltrove();
    void cap_data();
    void cap();
    void partitaIVA_data();
    void partitaIVA();
    void tipiTelefono_data();
    void tipiTelefono();
    void salvataggioTuttoONiente_data();
    void salvataggioTuttoONiente();
    void aziendaNuovaAbbandonata();

private:
    // A failing QVERIFY2 in here returns from this helper alone: the test is marked as failed, but
    // the caller goes on with its next statement.
    void esegui(const QString &sql);
    // A company with a phone, a department with a job role exposed to a
    // risk with two enabled exams, and one employee.
    void popolaAzienda(int idAzienda, int base);

    std::unique_ptr<AmbienteTest> m_amb;
};

void TestAziende::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(db());
    q.prepare("INSERT INTO Aziende (RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede,"
              " IDComuneFatturazione) VALUES (?, ?, '1', NULL, 0, 0)");
    // Stored in another order than the list's.
    for (qsizetype i = kAziende.size() - 1; i >= 0; --i) {
        // The same prepared statement serves all the rows, since after each exec() the bound
        // values start again from the first placeholder. Trimming affects the address alone: "
        // Spazio Uno" keeps its leading blank as a name and gets "Via Spazio Uno".
        q.addBindValue(kAziende.at(i));
        q.addBindValue(QStringLiteral("Via ") + kAziende.at(i).trimmed());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // The INSERT leaves ChiaveRagioneSociale out, and searches depend on it. Passing 0 instead of
    // a company's id writes the key of every row, which chiaveScrittaConIlNome() verifies.
    QVERIFY2(ScriviChiaveAzienda(db(), 0, &errore), qPrintable(errore));
}

void TestAziende::cleanup()
{
    // The pointer is global and outlives the test, so it is cleared as well as deleted; otherwise
    // the next test would find a dangling address. If the form was not created, deleting null does
    // nothing.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestAziende::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(sql + "\n" + q.lastError().text()));
}

void TestAziende::ricerca_data()
{
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QStringList>("attese");

    QTest::newRow("vuota: tutte in ordine di nome") << "" << kAziende;
    // Blanks alone count as an empty search, whereas a blank followed by text is significant:
    // further down, " spa" finds " Spazio Uno" and "spa" does not.
    QTest::newRow("solo spazi: tutte") << "   " << kAziende;
    QTest::newRow("maiuscole e minuscole") << "ROS" << QStringList{"Rossi S.p.A.", "rossini srl"};
    QTest::newRow("fino al punto") << "rossi s." << QStringList{"Rossi S.p.A."};
    // The typed text is folded like the stored key, so "èdil" becomes "edil" and matches both
    // names. "edil costruzioni" precedes "edilizia moderna" because a blank sorts before a letter.
    QTest::newRow("accento digitato") << "èdil" << QStringList{"Èdil Costruzioni", "Edilizia Moderna"};
    QTest::newRow("accento nel nome") << "EDIL C" << QStringList{"Èdil Costruzioni"};
    QTest::newRow("apostrofo") << "d'a" << QStringList{"D'Amico & C."};
    // U+2019, the curly apostrophe that word processors insert, has to match the plain one in the
    // stored name.
    QTest::newRow("apostrofo tipografico") << "d\u2019amico" << QStringList{"D'Amico & C."};
    QTest::newRow("percento letterale") << "de%" << QStringList{"De%Santis Srl"};
    // As an SQL wildcard this would list the whole archive. Taken literally it matches nothing,
    // because no name begins with a percent sign.
    QTest::newRow("percento da solo") << "%" << QStringList{};
    QTest::newRow("trattino basso letterale") << "del_" << QStringList{"Del_Bosco Legnami"};
    // If the underscore stood for any character, "de_" would find "De%Santis Srl" and both names
    // beginning with "Del".
    QTest::newRow("trattino basso non jolly") << "de_" << QStringList{};
    QTest::newRow("prefisso comune") << "del" << QStringList{"Del_Bosco Legnami", "Delfino Trasporti"};
    QTest::newRow("spazio iniziale tenuto") << " spa" << QStringList{" Spazio Uno"};
    QTest::newRow("senza lo spazio iniziale") << "spa" << QStringList{};
    QTest::newRow("nessuna") << "zeta" << QStringList{};
}

void TestAziende::ricerca()
{
    QFETCH(QString, cerca);
    QFETCH(QStringList, attese);
    ModelloAziende m;
    QString errore;
    QVERIFY2(m.Cerca(db(), cerca, &errore), qPrintable(errore));
    // Comparing whole lists checks the order as well as the matches.
    QCOMPARE(nomi(m), attese);
}

void TestAziende::chiaveScrittaConIlNome()
{
    // Each name's key is the name folded, so that the list finds it.
    QSqlQuery q(db());
    QVERIFY(q.exec("SELECT RagioneSociale, ChiaveRagioneSociale FROM Aziende"));
    int n = 0;
    while (q.next()) {
        QCOMPARE(q.value(1).toString(), ChiaveConfrontoItaliana(q.value(0).toString()));
        ++n;
    }
    // Without the count, a query returning no rows would skip the loop and let the test pass with
    // nothing compared.
    QCOMPARE(n, int(kAziende.size()));
    QCOMPARE(ChiaveAzienda(QStringLiteral("Èdil")), QStringLiteral("edil"));
}

void TestAziende::comuneNellElenco()
{
    // The registered office's municipality comes from the standard tables.
    QSqlQuery c(db());
    // The id is looked up rather than fixed, so the test does not depend on how the standard
    // tables number their rows. The province code in the condition rules out a namesake elsewhere.
    QVERIFY(c.exec("SELECT c.IDComune FROM Standards.Comuni c JOIN Standards.Provincie p ON p.IDProvincia = c.IDProvincia"
                   " WHERE c.Descrizione = 'Forlì' AND p.SiglaProvincia = 'FC'"));
    QVERIFY(c.next());
    const int forli = c.value(0).toInt();
    esegui(QStringLiteral("UPDATE Aziende SET IDComuneSede = %1, CAPSede = '47121' WHERE RagioneSociale = 'rossini srl'")
               .arg(forli));
    ModelloAziende m;
    QVERIFY(m.Cerca(db(), QStringLiteral("ros")));
    QCOMPARE(m.rowCount(), 2);
    // "Rossi S.p.A." still has IDComuneSede 0. A company with no municipality must stay in the
    // list with an empty cell, not drop out of it.
    QCOMPARE(m.data(m.index(0, ModelloAziende::colComune)).toString(), QString());
    QCOMPARE(m.data(m.index(1, ModelloAziende::colComune)).toString(), QStringLiteral("Forlì (FC)"));
    // IDAzienda() goes from row to id and RigaAzienda() from id to row. The latter gives -1 for a
    // company the current search leaves out, as "ros" does with "Delfino Trasporti".
    QCOMPARE(m.IDAzienda(1), idAzienda(QStringLiteral("rossini srl")));
    QCOMPARE(m.RigaAzienda(idAzienda(QStringLiteral("rossini srl"))), 1);
    QCOMPARE(m.RigaAzienda(idAzienda(QStringLiteral("Delfino Trasporti"))), -1);
}

void TestAziende::popolaAzienda(int idAzienda, int base)
{
    // Ids chosen by hand so each company's rows are told apart: base + n.
    esegui(QStringLiteral("INSERT INTO AziendeTelefono (ID, IDAzienda, IDTipo, Numero) VALUES (%1, %2, 1, '0543 1')")
               .arg(base).arg(idAzienda));
    esegui(QStringLiteral("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (%1, %2, 'Produzione')")
               .arg(base).arg(idAzienda));
    // One argument fills both occurrences of %1, so the job role shares its number with the
    // department. With base 100, IDMansione 100 belongs to IDReparto 100, and the risk row below
    // is numbered 100 too.
    esegui(QStringLiteral("INSERT INTO MansioniReparti (IDMansione, IDReparto, Descrizione) VALUES (%1, %1, 'Saldatore')")
               .arg(base));
    esegui(QStringLiteral("INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (%1, %1, 1)")
               .arg(base));
    // Two rows hang off a single risk, which is why the later counts on this table expect 2 where
    // the others expect 1.
    esegui(QStringLiteral("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio) VALUES (%1, 1), (%1, 2)")
               .arg(base));
    esegui(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, IDAzienda, IDReparto, IDMansione, TDP)"
                          " VALUES ('Dipendente', '%1', %2, %1, %1, 1)")
               .arg(base).arg(idAzienda));
}

void TestAziende::eliminazioneACascata()
{
    const int rossi = idAzienda(QStringLiteral("Rossi S.p.A."));
    const int rossini = idAzienda(QStringLiteral("rossini srl"));
    popolaAzienda(rossi, 100);
    popolaAzienda(rossini, 200);

    ModelloAziende m;
    QVERIFY(m.Cerca(db(), QStringLiteral("rossi")));
    // "rossi" is also a prefix of "rossini srl", so the search returns two rows and the right one
    // has to be found by id.
    const int riga = m.RigaAzienda(rossi);
    QVERIFY(riga >= 0);
    QString errore;
    // Set to the opposite of the expected outcome, so that the check after the deletion proves the
    // call itself cleared it.
    bool altrove = true;
    QVERIFY2(EliminaAzienda(db(), m.AziendaMostrata(riga), &errore, &altrove), qPrintable(errore));
    QVERIFY(!altrove);

    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Aziende WHERE IDAzienda = %1").arg(rossi)), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono WHERE ID = 100"), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM Reparti WHERE IDReparto = 100"), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM MansioniReparti WHERE IDMansione = 100"), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM RischiMansioni WHERE IDRischioMansione = 100"), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM AbilitazioneEsamiRischi WHERE IDRischioMansione = 100"), 0);
    // The employees stay, still pointing where they pointed.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Anagrafica WHERE IDAzienda = %1 AND IDReparto = 100"
                                  " AND IDMansione = 100").arg(rossi)),
             1);
    // The other company keeps everything.
    QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono WHERE ID = 200"), 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM Reparti WHERE IDReparto = 200"), 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM MansioniReparti WHERE IDMansione = 200"), 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM RischiMansioni WHERE IDRischioMansione = 200"), 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM AbilitazioneEsamiRischi WHERE IDRischioMansione = 200"), 2);
    // One employee per company: the deletion must not remove either of them, even though the
    // department and the job role of the first are gone.
    QCOMPARE(conta("SELECT COUNT(*) FROM Anagrafica"), 2);
}

void TestAziende::eliminazioneDopoUnaModificaAltrove_data()
{
    QTest::addColumn<QString>("altrove");  // %1: the company's id
    QTest::addColumn<bool>("eliminata");

    QTest::newRow("nome cambiato") << "UPDATE Aziende SET RagioneSociale = 'Rossi Group' WHERE IDAzienda = %1" << false;
    QTest::newRow("indirizzo cambiato") << "UPDATE Aziende SET IndirizzoSede = 'Corso Italia' WHERE IDAzienda = %1" << false;
    QTest::newRow("comune cambiato") << "UPDATE Aziende SET IDComuneSede = 5 WHERE IDAzienda = %1" << false;
    // A row that has vanished is treated like one that has changed: the deletion is refused and
    // reported, not counted as already done.
    QTest::newRow("già eliminata") << "DELETE FROM Aziende WHERE IDAzienda = %1" << false;
    // What the list does not show is no reason to refuse.
    QTest::newRow("note cambiate") << "UPDATE Aziende SET Note = 'nuovo contratto' WHERE IDAzienda = %1" << true;
}

void TestAziende::eliminazioneDopoUnaModificaAltrove()
{
    QFETCH(QString, altrove);
    QFETCH(bool, eliminata);
    const int rossi = idAzienda(QStringLiteral("Rossi S.p.A."));
    popolaAzienda(rossi, 100);
    ModelloAziende m;
    QVERIFY(m.Cerca(db(), QStringLiteral("rossi")));
    // This copy has to be taken before the other workstation writes. The deletion compares it with
    // the archive, and a row read later would already contain the change.
    const RigaLetta mostrata = m.AziendaMostrata(m.RigaAzienda(rossi));

    AltraPostazione altra(db());
    QVERIFY2(altra.esegui(altrove.arg(rossi)), qPrintable(altra.errore()));

    QString errore;
    bool modificataAltrove = false;
    QCOMPARE(EliminaAzienda(db(), mostrata, &errore, &modificataAltrove), eliminata);
    QCOMPARE(modificataAltrove, !eliminata);
    if (!eliminata) {
        // The message is built from the row as it was shown, so it says "Rossi S.p.A." even in the
        // case where the archive now holds "Rossi Group".
        QCOMPARE(errore, MessaggioEliminazioneAltrove(mostrata));
        QVERIFY(errore.contains(QStringLiteral("l'azienda «Rossi S.p.A.»")));
        // Nothing that hung off it went.
        QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono WHERE ID = 100"), 1);
        // These counts also hold for the row deleted elsewhere with a bare DELETE, which leaves
        // the dependants in place: removing them is the work of EliminaAzienda().
        QCOMPARE(conta("SELECT COUNT(*) FROM Reparti WHERE IDReparto = 100"), 1);
        QCOMPARE(conta("SELECT COUNT(*) FROM AbilitazioneEsamiRischi WHERE IDRischioMansione = 100"), 2);
    } else {
        QCOMPARE(conta("SELECT COUNT(*) FROM Reparti WHERE IDReparto = 100"), 0);
    }
}

void TestAziende::cap_data()
{
    QTest::addColumn<QString>("cap");
    QTest::addColumn<QString>("errore");
    const QString cinque = QStringLiteral("Il Cap deve contenere cinque cifre!");
    const QString numeri = QStringLiteral("Il Cap può contenere solo caratteri numerici!");
    QTest::newRow("vuoto") << "" << "";
    QTest::newRow("solo spazi") << "  " << "";
    QTest::newRow("cinque cifre") << "47121" << "";
    // The dot passes as a numeric character and counts towards the five.
    QTest::newRow("con un punto") << "47.21" << "";
    QTest::newRow("quattro cifre") << "4712" << cinque;
    // The blank is not trimmed away. If it were, "4712" would remain and the message would be the
    // one about five digits.
    QTest::newRow("quattro cifre e uno spazio") << "4712 " << numeri;
    QTest::newRow("una lettera") << "47a21" << numeri;
}

void TestAziende::cap()
{
    QFETCH(QString, cap);
    QFETCH(QString, errore);
    QCOMPARE(ErroreCAP(cap), errore);
}

void TestAziende::partitaIVA_data()
{
    QTest::addColumn<QString>("piva");
    QTest::addColumn<QString>("errore");
    const QString nonValida = QStringLiteral("La partita IVA non è valida");
    const QString numeri = QStringLiteral("La partita IVA può contenere solo caratteri numerici!");
    // Unlike the postal code, an empty VAT number is an error.
    QTest::newRow("vuota") << "" << nonValida;
    QTest::newRow("dieci cifre") << "0123456789" << nonValida;
    QTest::newRow("undici cifre") << "01234567890" << "";
    // Ten digits alone are too short; the dot supplies the eleventh character and is accepted as
    // numeric.
    QTest::newRow("dieci cifre e un punto") << "0123456789." << "";
    QTest::newRow("una lettera") << "0123456789A" << numeri;
    QTest::newRow("uno spazio") << "0123456789 " << numeri;
}

void TestAziende::partitaIVA()
{
    QFETCH(QString, piva);
    QFETCH(QString, errore);
    QCOMPARE(ErrorePartitaIVA(piva), errore);
}

void TestAziende::tipiTelefono_data()
{
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<int>("id");
    QTest::newRow("come nell'elenco") << "Casa" << 1;
    QTest::newRow("minuscole") << "cellulare" << 2;
    QTest::newRow("spazi ai lati") << "  Fax " << 4;
    QTest::newRow("senza accento") << "REPERIBILITA" << 6;
    // 0 means that no type matches; the ids of the real types start from 1.
    QTest::newRow("non nell'elenco") << "Satellitare" << 0;
    QTest::newRow("vuoto") << "" << 0;
}

void TestAziende::tipiTelefono()
{
    QFETCH(QString, descrizione);
    QFETCH(int, id);
    QList<TipoTelefono> tipi;
    QString errore;
    QVERIFY2(LeggiTipiTelefono(db(), &tipi, &errore), qPrintable(errore));
    QCOMPARE(tipi.size(), 6);
    QCOMPARE(tipi.first().descrizione, QStringLiteral("Casa"));
    QCOMPARE(IDTipoTelefono(tipi, descrizione), id);
    // Only a type that was found has a description to read back. Both sides are folded because
    // "REPERIBILITA" is not spelled as the stored text is, and the typed blanks are trimmed for "
    // Fax ".
    if (id > 0)
        QCOMPARE(ChiaveConfrontoItaliana(DescrizioneTipoTelefono(tipi, id)),
                 ChiaveConfrontoItaliana(descrizione.trimmed()));
}

void TestAziende::salvataggioTuttoONiente_data()
{
    QTest::addColumn<QString>("altrove");  // what another workstation writes after the editor read the company
    QTest::addColumn<bool>("salvata");

    QTest::newRow("nessuno") << "" << true;
    QTest::newRow("nome dell'azienda") << "UPDATE Aziende SET RagioneSociale = 'Rossi Group' WHERE IDAzienda = %1" << false;
    QTest::newRow("telefono cambiato") << "UPDATE AziendeTelefono SET Numero = '0543 9' WHERE ID = 100" << false;
    // The user is deleting phone 101 too, yet the save is still refused, because the row no longer
    // matches what the editor read.
    QTest::newRow("telefono eliminato") << "DELETE FROM AziendeTelefono WHERE ID = 101" << false;
    // A phone the editor has not read conflicts with nothing it is about to write, so the save
    // goes through.
    QTest::newRow("telefono aggiunto") << "INSERT INTO AziendeTelefono (IDAzienda, IDTipo, Numero) VALUES (%1, 3, '06 1')"
                                       << true;
}

void TestAziende::salvataggioTuttoONiente()
{
    QFETCH(QString, altrove);
    QFETCH(bool, salvata);
    const int rossi = idAzienda(QStringLiteral("Rossi S.p.A."));
    esegui(QStringLiteral("INSERT INTO AziendeTelefono (ID, IDAzienda, IDTipo, Numero) VALUES (100, %1, 1, '0543 1'),"
                          " (101, %1, 2, '333 1')").arg(rossi));
    RigaLetta azienda;
    QList<TelefonoAzienda> telefoni;
    bool trovata = false;
    QString errore;
    QVERIFY2(LeggiAzienda(db(), rossi, &azienda, &telefoni, &trovata, &errore), qPrintable(errore));
    QVERIFY(trovata);
    QCOMPARE(telefoni.size(), 2);
    // Confirms the reading order that the rest relies on: position 0 is phone 100, to be changed,
    // and position 1 is phone 101, to be deleted.
    QCOMPARE(telefoni.at(0).numero, QStringLiteral("0543 1"));

    if (!altrove.isEmpty()) {
        AltraPostazione altra(db());
        // arg() on a text without a place marker prints a runtime warning, so the statements that
        // name a phone by its id are passed on as they are.
        const QString sql = altrove.contains(QLatin1String("%1")) ? altrove.arg(rossi) : altrove;
        QVERIFY2(altra.esegui(sql), qPrintable(altra.errore()));
    }

    // The user renamed the company, changed the first number, deleted the
    // second and added a third.
    QList<QPair<QString, QVariant>> campi;
    for (const QString &c : ColonneAzienda())
        campi.append({c, azienda.valore(c)});
    // Relies on ColonneAzienda() listing RagioneSociale first; with another column in front, the
    // new name would end up in the wrong field.
    campi[0].second = QStringLiteral("Èdil Rossi");
    // Copying the phone as read keeps its letta row, so the save can tell which stored row to
    // update. The third phone is built from nothing and therefore has to be inserted.
    QList<TelefonoAzienda> nuovi{telefoni.at(0)};
    nuovi[0].numero = QStringLiteral("0543 2");
    TelefonoAzienda terzo;
    terzo.idTipo = 4;
    terzo.numero = QStringLiteral("0543 3");
    terzo.reperibile = QStringLiteral("Sig.ra Neri");
    nuovi << terzo;
    bool modificataAltrove = false;
    QCOMPARE(SalvaAzienda(db(), azienda, campi, nuovi, {telefoni.at(1).letta}, &errore, &modificataAltrove), salvata);
    QCOMPARE(modificataAltrove, !salvata);

    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT RagioneSociale, ChiaveRagioneSociale FROM Aziende WHERE IDAzienda = %1").arg(rossi)));
    QVERIFY(q.next());
    QSqlQuery tel(db());
    QVERIFY(tel.exec(QStringLiteral("SELECT COUNT(*) FROM AziendeTelefono WHERE IDAzienda = %1 AND Numero = '0543 3'"
                                    " AND IDTipo = 4 AND Reperibile = 'Sig.ra Neri'").arg(rossi)));
    QVERIFY(tel.next());
    if (salvata) {
        QCOMPARE(q.value(0).toString(), QStringLiteral("Èdil Rossi"));
        // The key must follow the name in the same save, or the renamed company could no longer be
        // found by searching.
        QCOMPARE(q.value(1).toString(), QStringLiteral("edil rossi"));
        QCOMPARE(tel.value(0).toInt(), 1);
        QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono WHERE ID = 101"), 0);
        QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono WHERE ID = 100 AND Numero = '0543 2'"), 1);
        return;
    }
    QVERIFY(errore.startsWith(QStringLiteral("Impossibile salvare")));
    // Nothing of the save was written.
    QVERIFY(q.value(0).toString() != QStringLiteral("Èdil Rossi"));
    // The phone changes must be undone together with the company's, even when the conflict
    // concerns just one phone. The name above is tested for inequality because one case leaves
    // "Rossi Group" there.
    QCOMPARE(tel.value(0).toInt(), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono WHERE Numero = '0543 2'"), 0);
}

void TestAziende::aziendaNuovaAbbandonata()
{
    const int prima = conta("SELECT COUNT(*) FROM Aziende");
    int id = 0;
    QString errore;
    QVERIFY2(CreaAzienda(db(), &id, &errore), qPrintable(errore));
    QVERIFY(id > 0);
    // The blank company is stored straight away, with no name and with 0 for both municipalities,
    // before anyone has typed anything.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Aziende WHERE IDAzienda = %1 AND IDComuneSede = 0"
                                  " AND IDComuneFatturazione = 0 AND RagioneSociale IS NULL").arg(id)),
             1);
    QVERIFY2(RimuoviAziendaNuova(db(), id, &errore), qPrintable(errore));
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende"), prima);
    // Its id is never given again.
    int altro = 0;
    QVERIFY(CreaAzienda(db(), &altro, &errore));
    // A reused id would take over rows that still carry it, such as the employees a deletion
    // leaves behind.
    QVERIFY(altro > id);
}

QTEST_MAIN(TestAziende)
#include "tst_aziende.moc"
