/*
 * Calls the vaccination functions directly and checks them by their return values, by the lists
 * they fill and by SQL read back from the archive. Each run starts from a new archive holding two
 * patients, with patient 1 as the current one. The tests that save first create the missing
 * vaccination rows, because the helper that reads a vaccination needs one to exist. Doses then go
 * through a save that gives them their ids, and the same list, or one read again, is passed to the
 * next save.
 */
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/vaccinazioni/Vaccinazioni.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The vaccinations without windows: the state the doses decide, the texts
// and colours of the list, and what a save writes (doses and the deadlines
// of the next doses) on a real archive.
class TestVaccinazioni : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and before each data row, so every row of
    // statoDalleDosi also gets an archive of its own.
    void init();
    void cleanup();
    void statoDalleDosi_data();
    void statoDalleDosi();
    void testiEColori();
    void righeMancantiUnaVolta();
    void scadenzaScrittaPoiAggiornata();
    void scadenzaDiUnaDoseNuova();
    void eliminazioneSalvaInsieme();
    void modificataAltrove();

private:
    // Goes through the global form, so it can be used only after init has opened the archive and
    // before cleanup deletes the form.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    // The patient's vaccination of that vaccine, read as a window reads it.
    Vaccinazione vaccinazione(int idVaccino);
    // Created first in init and released last in cleanup, so the environment outlasts the form
    // that hands out the connection.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestVaccinazioni::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    CollegaCartellaClinica();
    // Patient 2 is there to be left alone: no test gives her a vaccination, so counts over the
    // whole table also show that nothing was written for her.
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, '1980-06-15', 1), (2, 'Anna', 'Bianchi', 0, '1990-01-01', 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
}

// Takes things down in the opposite order to init: the registered links first, then the scripted
// messages, the form, and the environment last.
void TestVaccinazioni::cleanup()
{
    AnnullaRegistrazioni();
    m_msg.reset();
    delete frmDatiStile;
    // The pointer is global and outlives the test. Left as it was, it would point to a deleted
    // form until the next init.
    frmDatiStile = nullptr;
    m_amb.reset();
}

// A failing statement ends the whole program through qFatal. QVERIFY here would only leave this
// helper, and the test would go on with incomplete data.
void TestVaccinazioni::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Returns the first column of the first row and treats an empty result as fatal. Aggregates such
// as count(*) give a row even on an empty table, but a plain SELECT must match something.
QVariant TestVaccinazioni::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Looks up the row by patient 1 and vaccine, so CreaVaccinazioniMancanti must have run before.
// Without a row, valore already stops the program.
Vaccinazione TestVaccinazioni::vaccinazione(int idVaccino)
{
    const qint64 id =
        valore(QString("SELECT IDVaccinazione FROM Vaccinazioni WHERE IDPaziente = 1 AND IDVaccino = %1").arg(idVaccino))
            .toLongLong();
    Vaccinazione v;
    bool trovata = false;
    QString errore;
    // A failed read and a row that is not found are reported separately, by the return value and
    // by trovata. Both must be checked before v can be used.
    if (!LeggiVaccinazione(db(), id, &v, &trovata, &errore) || !trovata)
        qFatal("vaccinazione %d: %s", idVaccino, qPrintable(errore));
    return v;
}

namespace {
// Sets only number and date. The dose has no id from the archive yet, so a save treats it as new
// and fills the id in.
Somministrazione dose(int numero, const QDate &data)
{
    Somministrazione s;
    s.IDNumeroDose = numero;
    s.DataSomministrazione = data;
    return s;
}
} // namespace

// Each row gives the dose numbers in list order, the state and date before, and the state and date
// expected after. The doses take d1, d2 and d3 by position, whatever their number.
void TestVaccinazioni::statoDalleDosi_data()
{
    QTest::addColumn<QList<int>>("dosi");
    QTest::addColumn<int>("statoPrima");
    QTest::addColumn<QDate>("dataPrima");
    QTest::addColumn<int>("stato");
    QTest::addColumn<QDate>("data");
    const QDate d1(2009, 1, 10), d2(2009, 3, 10), d3(2010, 5, 10);
    QTest::newRow("prima e seconda") << QList<int>{1, 2} << 0 << QDate() << 1 << QDate();
    // Doses 1, 2 and 7 fall on d1, d2 and d3. Number 7 completes the vaccination, so the state
    // goes from 1 to 2 with the date of the third dose, 2010-05-10.
    QTest::newRow("richiamo") << QList<int>{1, 2, 7} << 1 << QDate() << 2 << d3;
    QTest::newRow("dose unica") << QList<int>{6} << 0 << QDate() << 2 << d1;
    QTest::newRow("quinta") << QList<int>{5} << 0 << QDate() << 2 << d1;
    // In the order written: a plain dose after the completing one leaves
    // it completed on its own date.
    QTest::newRow("dopo il richiamo") << QList<int>{7, 1} << 0 << QDate() << 2 << d1;
    // Both 6 (on d1) and 7 (on d3) complete it, and the later one in the list sets the date. Dose
    // 2 between them changes nothing.
    QTest::newRow("ultima completa conta") << QList<int>{6, 2, 7} << 0 << QDate() << 2 << d3;
    // One plain dose takes a completed vaccination back from state 2 to 1, and the old date must
    // go with it.
    QTest::newRow("in corso perde la data") << QList<int>{3} << 2 << d1 << 1 << QDate();
    // With no doses the stored state is kept. States 2 and 1 also keep their date d2, while state
    // 0 loses it, as the last row shows.
    QTest::newRow("nessuna dose, effettuata") << QList<int>{} << 2 << d2 << 2 << d2;
    QTest::newRow("nessuna dose, in corso") << QList<int>{} << 1 << d2 << 1 << d2;
    QTest::newRow("non effettuata senza data") << QList<int>{} << 0 << d2 << 0 << QDate();
}

void TestVaccinazioni::statoDalleDosi()
{
    QFETCH(QList<int>, dosi);
    QFETCH(int, statoPrima);
    QFETCH(QDate, dataPrima);
    QFETCH(int, stato);
    QFETCH(QDate, data);
    // The same dates as d1, d2 and d3 in the data function. A row can hold at most three doses,
    // since date.at(i) has no fourth entry.
    const QList<QDate> date = {QDate(2009, 1, 10), QDate(2009, 3, 10), QDate(2010, 5, 10)};
    QList<Somministrazione> elenco;
    for (int i = 0; i < dosi.size(); ++i)
        elenco.append(dose(dosi.at(i), date.at(i)));
    int s = statoPrima;
    QDate d = dataPrima;
    // State and date are both input and output: they go in with the old values, which decide the
    // result when the list is empty.
    CalcolaStato(elenco, s, d);
    QCOMPARE(s, stato);
    QCOMPARE(d, data);
}

void TestVaccinazioni::testiEColori()
{
    QCOMPARE(StatoStr(0), QStringLiteral("Non effettuata"));
    QCOMPARE(StatoStr(1), QStringLiteral("In corso"));
    QCOMPARE(StatoStr(2), QStringLiteral("Effettuata"));
    QCOMPARE(StatoStr(3), QString());
    // From 15 June 1980, 29 years are complete on 15 June 2009, and 15 December is 6 months later.
    // Without a second date the text is empty.
    QCOMPARE(EtaStr(QDate(1980, 6, 15), QDate(2009, 12, 15)), QStringLiteral("29 anni e 6 mesi"));
    QCOMPARE(EtaStr(QDate(1980, 6, 15), QDate()), QString());
    // State 2 is blue whatever the flag. For the other states the flag decides: red when it is
    // true, black when it is false.
    QCOMPARE(ColoreVaccinazione(2, true), QColor(Qt::blue));
    QCOMPARE(ColoreVaccinazione(2, false), QColor(Qt::blue));
    QCOMPARE(ColoreVaccinazione(1, true), QColor(Qt::red));
    QCOMPARE(ColoreVaccinazione(0, true), QColor(Qt::red));
    QCOMPARE(ColoreVaccinazione(1, false), QColor(Qt::black));
}

void TestVaccinazioni::righeMancantiUnaVolta()
{
    // Vaccine 5 already has a row in state 2, so only the other seven are to be added and this one
    // must keep its state and date.
    esegui("INSERT INTO Vaccinazioni (IDPaziente, IDVaccino, Stato, DataEffettuata) VALUES (1, 5, 2, '2009-12-15')");
    int aggiunte = 0;
    QString errore;
    QVERIFY2(CreaVaccinazioniMancanti(db(), 1, &aggiunte, &errore), qPrintable(errore));
    QCOMPARE(aggiunte, 7);
    // The inner SELECT fixes the order in which group_concat receives the rows. Vaccine 5 comes
    // first because its row was inserted before the others.
    QCOMPARE(valore("SELECT group_concat(IDVaccino || ':' || Stato, ',') FROM (SELECT * FROM Vaccinazioni"
                    " WHERE IDPaziente = 1 ORDER BY IDVaccinazione)")
                 .toString(),
             QStringLiteral("5:2,1:0,2:0,3:0,4:0,6:0,7:0,8:0"));
    // The counter still holds 7 from the first call, so reading 0 afterwards shows that the
    // function sets it anew and does not add to it.
    QVERIFY(CreaVaccinazioniMancanti(db(), 1, &aggiunte, &errore));
    QCOMPARE(aggiunte, 0);
    QCOMPARE(valore("SELECT count(*) FROM Vaccinazioni").toInt(), 8);

    QList<Vaccinazione> righe;
    QVERIFY(LeggiVaccinazioni(db(), 1, righe, &errore));
    QStringList nomi;
    for (const Vaccinazione &v : righe)
        nomi << v.VaccinoStr;
    // The list is sorted by name, not by id: vaccine 5, the row with the date 2009-12-15, is found
    // at index 4.
    QCOMPARE(nomi, (QStringList{"Antidifterica", "Antiepatite A", "Antiepatite B", "Antimorbillo-parotite-rosolia",
                                "Antinfluenzale", "Antipoliomielitica", "Antitetanica", "Antitubercolare (BCG)"}));
    QCOMPARE(righe.at(4).DataEffettuata, QDate(2009, 12, 15));
    QVERIFY(righe.at(6).Obbligatorio);
    QVERIFY(!righe.at(4).Obbligatorio);
}

void TestVaccinazioni::scadenzaScrittaPoiAggiornata()
{
    int aggiunte = 0;
    QString errore;
    QVERIFY(CreaVaccinazioniMancanti(db(), 1, &aggiunte, &errore));
    Vaccinazione v = vaccinazione(2);
    Somministrazione s = dose(1, QDate(2010, 5, 10));
    s.DataSuccessivaSomministrazione = QDate(2010, 9, 1);
    s.InserisciInScadenze = true;
    QList<Somministrazione> dosi{s};
    bool altrove = false;
    QVERIFY2(SalvaVaccinazione(db(), 1, v, dosi, {}, &altrove, &errore), qPrintable(errore));
    // The save writes the new id back into the list. Later saves need it to recognise the dose,
    // and the deadline is linked through it.
    QVERIFY(dosi.first().IDSomministrazione > 0);
    // Joins every deadline in the table, so a second one would show up as extra text after a
    // semicolon and fail the comparison.
    const QString scadenze = "SELECT group_concat(IDPaziente || '|' || Data || '|' || Descrizione || '|' || Segnala"
                             " || '|' || IDRecordCollegato || '|' || TipoRecordCollegato, ';') FROM Scadenze";
    QCOMPARE(valore(scadenze).toString(),
             QString("1|2010-09-01|Vaccinazione Antiepatite B|1|%1|1").arg(dosi.first().IDSomministrazione));

    // Confirming again moves the same deadline.
    dosi.first().DataSuccessivaSomministrazione = QDate(2010, 10, 1);
    QVERIFY2(SalvaVaccinazione(db(), 1, v, dosi, {}, &altrove, &errore), qPrintable(errore));
    QCOMPARE(valore(scadenze).toString(),
             QString("1|2010-10-01|Vaccinazione Antiepatite B|1|%1|1").arg(dosi.first().IDSomministrazione));
    // A third save with nothing changed must still succeed: the list stays usable after each save
    // and is not taken for one changed elsewhere.
    QVERIFY2(SalvaVaccinazione(db(), 1, v, dosi, {}, &altrove, &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 1);

    // Without the flag the deadline written earlier stays as it is.
    dosi.first().InserisciInScadenze = false;
    dosi.first().DataSuccessivaSomministrazione = QDate(2011, 1, 1);
    QVERIFY2(SalvaVaccinazione(db(), 1, v, dosi, {}, &altrove, &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT Data FROM Scadenze").toString(), QStringLiteral("2010-10-01"));
}

void TestVaccinazioni::scadenzaDiUnaDoseNuova()
{
    int aggiunte = 0;
    QString errore;
    QVERIFY(CreaVaccinazioniMancanti(db(), 1, &aggiunte, &errore));
    // The next dose will get this id: a deadline entered by hand with that
    // number, but linked to nothing, must stay the user's.
    const qint64 prossimo = valore("SELECT COALESCE(MAX(seq), 0) + 1 FROM sqlite_sequence"
                                   " WHERE name = 'Somministrazioni Vaccinazioni'")
                                .toLongLong();
    esegui(QString("INSERT INTO Scadenze (IDPaziente, Data, Descrizione, Segnala, IDRecordCollegato) VALUES"
                   " (1, '2012-01-01', 'Controllo', 0, %1)")
               .arg(prossimo));
    Vaccinazione v = vaccinazione(1);
    Somministrazione s = dose(1, QDate(2010, 5, 10));
    s.DataSuccessivaSomministrazione = QDate(2010, 9, 1);
    s.InserisciInScadenze = true;
    QList<Somministrazione> dosi{s};
    bool altrove = false;
    QVERIFY2(SalvaVaccinazione(db(), 1, v, dosi, {}, &altrove, &errore), qPrintable(errore));
    // Confirms the predicted id. Without this match the two deadlines would not share a number,
    // and the test would prove nothing.
    QCOMPARE(dosi.first().IDSomministrazione, prossimo);
    // Joining a NULL with || makes the whole text NULL, and group_concat would then skip the
    // manual deadline. COALESCE shows its missing type as a dash.
    QCOMPARE(valore("SELECT group_concat(Data || '|' || Descrizione || '|' || Segnala || '|' || IDRecordCollegato"
                    " || '|' || COALESCE(TipoRecordCollegato, '-'), ';') FROM (SELECT * FROM Scadenze ORDER BY"
                    " IDScadenza)")
                 .toString(),
             QString("2012-01-01|Controllo|0|%1|-;2010-09-01|Vaccinazione Antitetanica|1|%1|1").arg(prossimo));
}

void TestVaccinazioni::eliminazioneSalvaInsieme()
{
    int aggiunte = 0;
    QString errore;
    QVERIFY(CreaVaccinazioniMancanti(db(), 1, &aggiunte, &errore));
    Vaccinazione v = vaccinazione(1);
    QList<Somministrazione> dosi{dose(1, QDate(2009, 1, 10)), dose(7, QDate(2010, 5, 10))};
    dosi[0].InserisciInScadenze = true;
    dosi[0].DataSuccessivaSomministrazione = QDate(2009, 3, 10);
    // The caller works out the state before saving; the save stores what v holds. Dose 7 completes
    // it, giving state 2 on 2010-05-10.
    CalcolaStato(dosi, v.Stato, v.DataEffettuata);
    bool altrove = false;
    QVERIFY2(SalvaVaccinazione(db(), 1, v, dosi, {}, &altrove, &errore), qPrintable(errore));
    QCOMPARE(valore(QString("SELECT Stato || '|' || DataEffettuata FROM Vaccinazioni WHERE IDVaccinazione = %1")
                        .arg(v.IDVaccinazione))
                 .toString(),
             QStringLiteral("2|2010-05-10"));

    QList<Somministrazione> lette;
    QVERIFY(LeggiSomministrazioni(db(), v.IDVaccinazione, lette, &errore));
    QCOMPARE(lette.size(), 2);
    // Dose 1 leaves the list to keep and goes into the list to delete, and one save handles both.
    // Only dose 7 is left afterwards.
    const QList<Somministrazione> eliminate{lette.first()};
    lette.removeFirst();
    QVERIFY2(SalvaVaccinazione(db(), 1, v, lette, eliminate, &altrove, &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT group_concat(IDNumeroDose) FROM \"Somministrazioni Vaccinazioni\"").toString(),
             QStringLiteral("7"));
    // The deleted dose's deadline stays.
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 1);
    QCOMPARE(IDSomm2IDVacc(db(), lette.first().IDSomministrazione), v.IDVaccinazione);
    // An id whose dose has been deleted gives 0, not an error.
    QCOMPARE(IDSomm2IDVacc(db(), eliminate.first().IDSomministrazione), 0);
}

void TestVaccinazioni::modificataAltrove()
{
    int aggiunte = 0;
    QString errore;
    QVERIFY(CreaVaccinazioniMancanti(db(), 1, &aggiunte, &errore));
    Vaccinazione v = vaccinazione(1);
    QList<Somministrazione> dosi{dose(1, QDate(2009, 1, 10))};
    bool altrove = false;
    QVERIFY(SalvaVaccinazione(db(), 1, v, dosi, {}, &altrove, &errore));
    // This copy stands for what the workstation knows: the dose as it was before the lot number
    // changes underneath it.
    QList<Somministrazione> lette;
    QVERIFY(LeggiSomministrazioni(db(), v.IDVaccinazione, lette, &errore));
    // Another workstation changes the dose after this one read it.
    esegui("UPDATE \"Somministrazioni Vaccinazioni\" SET NumeroLotto = 'X1'");
    lette.first().Note = QStringLiteral("mia nota");
    lette.append(dose(2, QDate(2009, 3, 10)));
    // The list holds one outdated dose and one new one. The save must refuse both, so the count
    // stays at 1 and the note is not written.
    QVERIFY(!SalvaVaccinazione(db(), 1, v, lette, {}, &altrove, &errore));
    QVERIFY(altrove);
    QCOMPARE(valore("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\"").toInt(), 1);
    QCOMPARE(valore("SELECT NumeroLotto || '|' || COALESCE(Note, '-') FROM \"Somministrazioni Vaccinazioni\"")
                 .toString(),
             QStringLiteral("X1|-"));
}

// Supplies main(), so this file makes a program of its own. The moc include after it is needed
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestVaccinazioni)
#include "tst_vaccinazioni.moc"
