/*
 * Drives the invoice window against a freshly opened test archive and checks what it shows, what
 * it asks, what it stores and what it sends to print. Before a test, init() puts one service, one
 * company and one patient in the archive; fatturaConVoci() can add a stored invoice and apri()
 * opens the window on it, or on a new one when the id is 0. The test then works the controls, with
 * message answers queued beforehand and modal dialogs handled by a callback set before the click
 * that opens them, and reads the result back with SQL. Printing goes through a replaceable
 * function, so tests can capture the data instead of using a printer. Amounts are integers in
 * ten-thousandths of a euro, so 1300000 is € 130,00.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/CartelleSpeciali.h"
#include "platform/DialogoFile.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/FrmModificaFattura.h"
#include "practice/fatture/FrmModificaVoceFattura.h"
#include "practice/fatture/StampaFattura.h"
#include "platform/Stampanti.h"
#include "AmbienteTest.h"
#include "ControlloLarghezze.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QWindow>
#include <QCompleter>
#include <QAbstractItemView>
#include <QtTest>

namespace {

// The physician made current by init() and set on stored invoices and opened windows alike, so
// that the numbering of both runs in the same series.
const int kMedico = 101;
// Code of the service that init() inserts with a price of 500000, that is € 50,00.
const int kVisita = 990001;  // 50,00
// Message texts are compared whole with what the window shows, so this one must match it letter by
// letter, spelling included.
const QString kSalvareFattura = QStringLiteral("Voui Salvare la fattura ?");
QString kDataObbligatoria()
{
    return QStringLiteral("E' necessario inserire la data della fattura.");
}
const QString kComuneSconosciuto =
    QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?");

// Looks up a municipality that is still in use by its exact name. A failed query and an unknown
// name both give 0, which is why init() checks the id it gets before storing it in the company and
// patient rows.
int idComune(const QString &nome)
{
    QSqlQuery q(db());
    q.prepare("SELECT IDComune FROM Standards.Comuni WHERE Descrizione = ? AND Soppresso = 0");
    q.addBindValue(nome);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// What one call of the print function received, plus the state of the archive at that moment. The
// tests fill it from inside the print callback, because once the click has returned it is too late
// to tell whether saving came before printing.
struct Stampata {
    StampaDatiFattura dati;
    int copie = 0;
    // Invoices counted while the print function runs. For a new invoice the count already includes
    // it, which proves that it was stored first.
    int fattureInArchivio = 0;
};

} // namespace

// Qt Test runs the private slots in order and wraps each one, and each row of its _data slot, in
// init() and cleanup(). Every row therefore starts from a new archive, and no test can rely on
// invoices left by another.
class TestFrmModificaFattura : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nuovaFattura();
    void stampaSuCarta();
    void stampaSenzaStampante();
    void stampanteScompostaSenzaPredefinita_data();
    void stampanteScompostaSenzaPredefinita();
    void percentualiDigitateConClic();
    void totali_data();
    void totali();
    void intestatario_data();
    void intestatario();
    void capVuoto_data();
    void capVuoto();
    void fatturaEsistente();
    void dataRifiutata_data();
    void dataRifiutata();
    void comuneRifiutato();
    void chiusuraNuova_data();
    void chiusuraNuova();
    void annullaNonLasciaNulla();
    void stampa_data();
    void stampa();
    void stampaDelBollo_data();
    void stampaDelBollo();
    void stampaNonDisponibile();
    void numeroGiaUsato();
    void voci();
    void colonneLeggibili();
    void chiusuraEsistenteNonValida_data();
    void chiusuraEsistenteNonValida();
    void modificataAltrove();

private:
    void esegui(const QString &sql);
    qint64 fatturaConVoci(bool esente, bool bollo, int iva, int ritenuta);
    std::unique_ptr<TfrmModificaFattura> apri(qint64 idFattura);

    // Holds the archive the other members depend on. It is created first in init() and released
    // last in cleanup().
    std::unique_ptr<AmbienteTest> m_amb;
    // Answers the program's messages from a queue and records them, so that no test stops at a
    // message box. Tests queue the answers before the action that raises the questions.
    std::unique_ptr<MessaggiScriptati> m_msg;
    // Id of Forlì, read from the archive by init() because the tests compare stored ids with it.
    int m_forli = 0;
    int m_paziente = 0;
};

// The order matters: the archive must be open before the municipality can be looked up, and the
// municipality's id is needed by the company and patient rows.
void TestFrmModificaFattura::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_forli = idComune(QStringLiteral("Forlì"));
    QVERIFY(m_forli > 0);
    esegui(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa) VALUES (%1, 'Visita medica', 500000)")
               .arg(kVisita));
    // The company has a registered address and a billing municipality of 0, so the window falls
    // back on the registered address. The billing row of intestatario() fills in the billing
    // fields to see them take over.
    esegui(QStringLiteral("INSERT INTO Aziende (IDAzienda, RagioneSociale, PIVA, CodiceFiscale, IndirizzoSede,"
                          " NumeroCivicoSede, CAPSede, IDComuneSede, IDComuneFatturazione) VALUES (501, 'Rossi S.p.A.',"
                          " '01234567890', 'RSSSPA', 'Via Roma', '12', '47121', %1, 0)")
               .arg(m_forli));
    // The patient has an address and tax code different from the company's, so a test can tell
    // from the fields which of the two the window took. IDAzienda links the patient to the company
    // above.
    esegui(QStringLiteral("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Residenza_indirizzo, Residenza_numero,"
                          " Residenza_CAP, Residenza_ID_Citta, ASL_codice_fiscale, IDAzienda) VALUES (801, 'Mario',"
                          " 'Bianchi', 'Via Verdi', '3', '47122', %1, 'BNCMRA80A01D704X', 501)")
               .arg(m_forli));
    m_paziente = 801;
    // The window takes the addressee of a new invoice from the current patient, so these globals
    // must be set before apri(0).
    gInfoPaziente->IDPaziente = m_paziente;
    IDMedicoCorrente = kMedico;
    m_msg = std::make_unique<MessaggiScriptati>();
}

void TestFrmModificaFattura::cleanup()
{
    // An empty function unregisters the print callback. Several tests register a lambda that
    // refers to a local list, which must not be called once that test has ended.
    RegistraStampaFattura({});
    m_msg.reset();
    *gInfoPaziente = TInfoPaziente();
    IDMedicoCorrente = 0;
    // Deleted and set to null while the archive is still open, so that the next test does not find
    // a pointer to a destroyed object.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Runs one statement and, on failure, reports its text together with the database's error.
// QVERIFY2 returns from this helper alone: the failure is recorded, while the calling test carries
// on.
void TestFrmModificaFattura::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(sql + "\n" + q.lastError().text()));
}

// Stores the invoice most tests begin with and returns its id. It has two lines: two visits at
// 500000 and one free line of 300000, for a total of 1300000 or € 130,00. With VAT and withholding
// both at 20 the total due is still 1300000, since 260000 is added and 260000 taken away.
qint64 TestFrmModificaFattura::fatturaConVoci(bool esente, bool bollo, int iva, int ritenuta)
{
    DatiFattura f;
    f.idMedico = kMedico;
    // A fixed date in a past year keeps this invoice out of the current year's numbering: it
    // becomes number 1 of 2010, and a new invoice dated today starts from 1 as well.
    f.data = QDate(2010, 5, 10);
    f.ragioneSociale = QStringLiteral("Rossi S.p.A.");
    f.esenteIva = esente;
    f.bolloEsenteIva = bollo;
    f.iva = iva;
    f.ritenuta = ritenuta;
    QList<VoceFattura> voci(2);
    voci[0].codice = kVisita;
    voci[0].quantita = 2;
    // A free line carries its own description and amount, while the visit above gets both from the
    // service with its code.
    voci[1].tipo = tvVoceLibera;
    voci[1].descrizioneLibera = QStringLiteral("Sopralluogo");
    voci[1].importoLibero = 300000;
    QString errore;
    // The save fills in f.id, which is what the caller needs to open or query the invoice.
    if (!SalvaFattura(db(), &f, &voci, &errore))
        qWarning("%s", qPrintable(errore));
    return f.id;
}

// Opens the window without blocking, so that the test can work its controls. An id of 0 means a
// new invoice. Both ids are set before show(), because tests read the loaded fields as soon as
// this returns.
std::unique_ptr<TfrmModificaFattura> TestFrmModificaFattura::apri(qint64 idFattura)
{
    auto f = std::make_unique<TfrmModificaFattura>();
    f->IDFattura = idFattura;
    f->IDMedico = kMedico;
    f->show();
    return f;
}

void TestFrmModificaFattura::nuovaFattura()
{
    // Twelve invoices this year of this physician, one of another.
    const QDate oggi = QDate::currentDate();
    // The invoices are saved without a number and the save assigns 1 to 12, so the window must
    // propose 13. They are dated 1 January of the current year to fall in the same series as
    // today's date, whatever day the test runs.
    for (int n = 1; n <= 12; ++n) {
        DatiFattura f;
        f.idMedico = kMedico;
        f.data = QDate(oggi.year(), 1, 1);
        QList<VoceFattura> nessuna;
        QVERIFY(SalvaFattura(db(), &f, &nessuna, nullptr));
    }
    auto f = apri(0);
    QCOMPARE(f->property("contestoAiuto").toInt(), 25);
    QCOMPARE(f->DBNumero->text(), QStringLiteral("13"));
    QCOMPARE(f->MEData->text(), FormattaData(oggi));
    QVERIFY(f->DBEsentiIVA->isChecked());
    QVERIFY(!f->DBApplicaBollo->isChecked());
    // The law's threshold, which the user weighs: the program never compares.
    QCOMPARE(f->DBApplicaBollo->text(), QStringLiteral("Bollo per prestazioni esenti IVA oltre i 77,47 euro"));
    QVERIFY(f->cbDoppiaCopia->isChecked());
    QVERIFY(!f->btAnnulla->isHidden());
    QVERIFY(!f->btStampa->isHidden());
    QCOMPARE(f->cbSceltaIntestatario->itemText(0), QStringLiteral("Azienda del Paziente"));
    QCOMPARE(f->cbSceltaIntestatario->itemText(1), QStringLiteral("Altro soggetto"));
    // The addressee's fields are locked while the addressee is taken from the archive;
    // intestatario() shows them unlocked by the second choice.
    QVERIFY(!f->gbIntestatario->isEnabled());
    QCOMPARE(f->mePercIVA->placeholderText(), QStringLiteral("20"));
    // A new invoice counts as modified from the start, unlike a stored one just opened, as
    // fatturaEsistente() checks. This is why closing an untouched new invoice still asks whether
    // to save it.
    QVERIFY(f->Modificato);
    // A date in an empty year offers number 1.
    f->MEData->setText(QStringLiteral("01/01/2001"));
    QCOMPARE(f->DBNumero->text(), QStringLiteral("1"));
    // Giving up leaves the twelve invoices and adds none, even though the window had already
    // proposed a number.
    f->btAnnullaClick();
    QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), 12);
}

void TestFrmModificaFattura::totali_data()
{
    // When above 0, the invoice is stored with the stamp applied and this amount is then written
    // over it. The rows with 18100 expect € 1,81 to survive, against the 20000, or € 2,00, that a
    // newly applied stamp costs.
    QTest::addColumn<qint64>("bolloPrima");  // the stored invoice's stamp, as an upgraded archive keeps it
    QTest::addColumn<bool>("esente");
    QTest::addColumn<bool>("bollo");
    QTest::addColumn<QStringList>("attesi");  // totale, IVA, ritenuta, bollo, da pagare
    QTest::addColumn<qint64>("daPagare");
    QTest::addColumn<qint64>("bolloSalvato");
    // VAT and withholding are both 20 per cent of € 130,00, that is € 26,00. One is added and the
    // other taken away, so the amount due goes back to € 130,00.
    QTest::newRow("IVA e ritenuta") << qint64(0) << false << false
                                    << QStringList{"€ 130,00", "€ 26,00", "€ 26,00", "", "€ 130,00"} << qint64(1300000)
                                    << qint64(0);
    // The stamp is added after VAT and withholding and enters neither: 1300000 + 260000 - 260000 +
    // 20000 gives 1320000.
    QTest::newRow("IVA, ritenuta e bollo") << qint64(0) << false << true
                                           << QStringList{"€ 130,00", "€ 26,00", "€ 26,00", "€ 2,00", "€ 132,00"}
                                           << qint64(1320000) << qint64(20000);
    QTest::newRow("esente") << qint64(0) << true << false << QStringList{"€ 130,00", "€ 0,00", "€ 0,00", "", "€ 130,00"}
                            << qint64(1300000) << qint64(0);
    QTest::newRow("esente con bollo") << qint64(0) << true << true
                                      << QStringList{"€ 130,00", "€ 0,00", "€ 0,00", "€ 2,00", "€ 132,00"}
                                      << qint64(1320000) << qint64(20000);
    // An invoice of before 2013 keeps its stamp, saved again or not.
    QTest::newRow("bollo di allora") << qint64(18100) << true << true
                                     << QStringList{"€ 130,00", "€ 0,00", "€ 0,00", "€ 1,81", "€ 131,81"}
                                     << qint64(1318100) << qint64(18100);
    // Removing the stamp from an old invoice stores 0, not the old amount.
    QTest::newRow("bollo di allora tolto") << qint64(18100) << true << false
                                           << QStringList{"€ 130,00", "€ 0,00", "€ 0,00", "", "€ 130,00"}
                                           << qint64(1300000) << qint64(0);
}

void TestFrmModificaFattura::totali()
{
    QFETCH(qint64, bolloPrima);
    QFETCH(bool, esente);
    QFETCH(bool, bollo);
    QFETCH(QStringList, attesi);
    QFETCH(qint64, daPagare);
    QFETCH(qint64, bolloSalvato);
    // Stored exempt and with percentages of 0, so the values found at the end can have come from
    // the window alone.
    const qint64 id = fatturaConVoci(true, bolloPrima > 0, 0, 0);
    if (bolloPrima > 0)
        esegui(QStringLiteral("UPDATE Fatture SET ImportoBollo = %1 WHERE IDFattura = %2").arg(bolloPrima).arg(id));
    auto f = apri(id);
    // The box must reflect the stored stamp before the test changes it.
    QCOMPARE(f->DBApplicaBollo->isChecked(), bolloPrima > 0);
    QCOMPARE(f->tvVoci->model()->rowCount(), 2);
    QCOMPARE(f->tvVoci->model()->index(0, 1).data().toString(), QStringLiteral("Visita medica"));
    // Column 3 is the line's amount, quantity times price: 2 x € 50,00.
    QCOMPARE(f->tvVoci->model()->index(0, 3).data().toString(), QStringLiteral("€ 100,00"));
    // The exemption is lifted first, because the percentage boxes are hidden while it is on. The
    // row's own value is set after both percentages have been typed, so the exempt rows also prove
    // that typed percentages stop counting.
    f->DBEsentiIVA->setChecked(false);
    f->mePercIVA->setText(QStringLiteral("20"));
    f->meRitAcc->setText(QStringLiteral("20"));
    f->DBEsentiIVA->setChecked(esente);
    f->DBApplicaBollo->setChecked(bollo);
    // The stamp's label is hidden when there is no stamp, so its text is read as empty in that
    // case instead of comparing a stale value.
    QCOMPARE((QStringList{f->lbTotale->text(), f->lbIVA->text(), f->lbRitAcc->text(),
                          f->lbBollo->isHidden() ? QString() : f->lbBollo->text(), f->lbDaPagare->text()}),
             attesi);
    // What is shown only when it counts.
    for (QWidget *w : std::initializer_list<QWidget *>{f->mePercIVA, f->meRitAcc, f->lbIVA, f->lbRitAcc})
        QCOMPARE(w->isHidden(), esente);
    QCOMPARE(f->lbBollo->isHidden(), !bollo);
    QCOMPARE(f->lbBolloEsenzione->isHidden(), !bollo);
    QCOMPARE(f->Totali().bollo(), bolloSalvato);
    f->reject();  // an issued invoice is saved as it closes
    QVERIFY(m_msg->mostrati().isEmpty());
    QCOMPARE(valore(QStringLiteral("SELECT ImportoTotale FROM Fatture WHERE IDFattura = %1").arg(id)).toLongLong(), daPagare);
    // The percentages are stored as 0 on an exempt invoice although 20 was typed in both. %1
    // stands twice because the two are equal here: a taxed invoice with stamp reads 20/20/0/1, an
    // exempt one without reads 0/0/1/0.
    QCOMPARE(valore(QStringLiteral("SELECT IVA || '/' || RitenutaAcc || '/' || EsenteIVA || '/' || BolloEsenteIVA"
                                   " FROM Fatture WHERE IDFattura = %1").arg(id)).toString(),
             QStringLiteral("%1/%1/%2/%3").arg(esente ? 0 : 20).arg(esente ? 1 : 0).arg(bollo ? 1 : 0));
    QCOMPARE(valore(QStringLiteral("SELECT ImportoBollo FROM Fatture WHERE IDFattura = %1").arg(id)).toLongLong(),
             bolloSalvato);
}

void TestFrmModificaFattura::intestatario_data()
{
    // True for the variant that invoices the patient's company, false for the one that invoices
    // the patient.
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<bool>("fatturazione");
    QTest::addColumn<bool>("conAzienda");
    QTest::addColumn<QStringList>("attesi");  // name, street, number, CAP, municipality, province, CF, VAT
    QTest::newRow("sede dell'azienda") << true << false << true
                                       << QStringList{"Rossi S.p.A.", "Via Roma", "12", "47121", "Forlì", "FC", "RSSSPA",
                                                      "01234567890"};
    QTest::newRow("indirizzo di fatturazione")
        << true << true << true
        << QStringList{"Rossi S.p.A.", "Corso Milano", "7/b", "20121", "Milano", "MI", "RSSSPA", "01234567890"};
    // Without a company the fields stay empty: in this variant the patient's own address is not
    // used in its place.
    QTest::newRow("paziente senza azienda") << true << false << false
                                            << QStringList{"", "", "", "", "", "", "", ""};
    // The billing address is filled in here too, to show that the company plays no part in this
    // variant.
    QTest::newRow("medicina generale") << false << true << true
                                       << QStringList{"Mario Bianchi", "Via Verdi", "3", "47122", "Forlì", "FC",
                                                      "BNCMRA80A01D704X", ""};
}

void TestFrmModificaFattura::intestatario()
{
    QFETCH(bool, occupazionale);
    QFETCH(bool, fatturazione);
    QFETCH(bool, conAzienda);
    QFETCH(QStringList, attesi);
    // The variant must be set before the window opens, because the window chooses its addressee
    // and the text of the first choice from it.
    m_amb->impostaVariante(occupazionale);
    if (fatturazione)
        esegui(QStringLiteral("UPDATE Aziende SET IndirizzoFatturazione = 'Corso Milano', NumeroCivicoFatturazione = '7/b',"
                              " CAPFatturazione = '20121', IDComuneFatturazione = %1").arg(idComune("Milano")));
    if (!conAzienda)
        esegui("UPDATE Anagrafica SET IDAzienda = 0");
    auto f = apri(0);
    QCOMPARE(f->cbSceltaIntestatario->itemText(0),
             occupazionale ? QStringLiteral("Azienda del Paziente") : QStringLiteral("Paziente Corrente"));
    QCOMPARE((QStringList{f->DBNome->text(), f->DBIndirizzo->text(), f->DBCivico->text(), f->DBCap->text(),
                          f->teComune->text(), f->lbProvincia->text(), f->DBCodiceFiscale->text(), f->DBPIva->text()}),
             attesi);
    // "Altro soggetto" keeps what is there and lets the user change it.
    f->cbSceltaIntestatario->setCurrentIndex(1);
    QVERIFY(f->gbIntestatario->isEnabled());
    QCOMPARE(f->DBNome->text(), attesi.at(0));
    f->DBNome->setText(QStringLiteral("Altro Cliente"));
    // No print function is registered, so the click ends in the message seen in
    // stampaNonDisponibile(), but the invoice has been stored by then and can be read back.
    f->btStampaClick();
    // The typed name is stored, and the link to the patient is 0 because the addressee is no
    // longer the one taken from the archive.
    QCOMPARE(valore("SELECT RagioneSociale || '|' || IDPazienteCorrelato FROM Fatture").toString(),
             QStringLiteral("Altro Cliente|0"));
    // The variant goes back to the one the other tests expect.
    m_amb->impostaVariante(true);
}

void TestFrmModificaFattura::capVuoto_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<bool>("cancellato");   // the user empties the CAP of "Altro soggetto"
    QTest::addColumn<QString>("mostrato");  // the CAP the window shows first
    // The patient's missing code shows as a blank, the company's as an empty field. The test
    // expects both to be stored in the same way.
    QTest::newRow("paziente senza CAP") << false << false << " ";
    QTest::newRow("azienda senza CAP") << true << false << "";
    QTest::newRow("CAP cancellato") << true << true << "47121";
}

// An addressee without a postal code is stored with a single blank, never
// NULL.
void TestFrmModificaFattura::capVuoto()
{
    QFETCH(bool, occupazionale);
    QFETCH(bool, cancellato);
    QFETCH(QString, mostrato);
    m_amb->impostaVariante(occupazionale);
    // In the third row the archive keeps its code, so that the user has something to delete.
    if (!cancellato) {
        esegui("UPDATE Anagrafica SET Residenza_CAP = NULL");
        esegui("UPDATE Aziende SET CAPSede = ''");
    }
    auto f = apri(0);
    QCOMPARE(f->DBCap->text(), mostrato);
    if (cancellato) {
        f->cbSceltaIntestatario->setCurrentIndex(1);
        // The text is selected and deleted with real keys, as the user would do it, so the field
        // goes through its own handling of an emptied value.
        f->DBCap->setFocus();
        QTest::keyClick(f->DBCap, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->DBCap, Qt::Key_Backspace);
        QCOMPARE(f->DBCap->text(), QString());
    }
    QTest::mouseClick(f->btStampa, Qt::LeftButton);
    QCOMPARE(valore("SELECT COUNT(*) FROM Fatture").toInt(), 1);
    // The brackets make the single blank visible in the comparison. A NULL would make the whole
    // SQL concatenation NULL, and the text read here would be empty.
    QCOMPARE(valore("SELECT '[' || CAP || ']' FROM Fatture").toString(), QStringLiteral("[ ]"));
    m_amb->impostaVariante(true);
}

void TestFrmModificaFattura::fatturaEsistente()
{
    const qint64 id = fatturaConVoci(true, false, 0, 0);
    // fatturaConVoci() sets neither the patient nor the municipality. The municipality is needed
    // for the window to show Forlì and its province, the patient to see the link dropped on
    // saving.
    esegui(QStringLiteral("UPDATE Fatture SET IDPazienteCorrelato = %1, IDComune = %2 WHERE IDFattura = %3")
               .arg(m_paziente)
               .arg(m_forli)
               .arg(id));
    auto f = apri(id);
    f->setWindowTitle(QStringLiteral("Modifica Fattura"));
    QVERIFY(f->FatturaEsistente());
    QVERIFY(!f->Modificato);
    // A stored invoice has no button to give up: closing the window saves it. The addressee can no
    // longer be chosen either.
    QVERIFY(f->btAnnulla->isHidden());
    QVERIFY(!f->btStampa->isHidden());
    QVERIFY(f->cbSceltaIntestatario->isHidden());
    QVERIFY(!f->gbIntestatario->isEnabled());
    QCOMPARE(f->DBNumero->text(), QStringLiteral("1"));
    QCOMPARE(f->MEData->text(), QStringLiteral("10/05/2010"));
    QCOMPARE(f->DBNome->text(), QStringLiteral("Rossi S.p.A."));
    QCOMPARE(f->teComune->text(), QStringLiteral("Forlì"));
    QCOMPARE(f->lbProvincia->text(), QStringLiteral("FC"));
    // Saved again: the addressee stays, the link to the patient goes.
    f->DBApplicaBollo->setChecked(true);
    f->reject();
    QVERIFY(m_msg->mostrati().isEmpty());
    // The total goes from 1300000 to 1320000, the € 2,00 of the stamp. A stored link of 0 shows
    // that saving again cleared the patient set above.
    QCOMPARE(valore(QStringLiteral("SELECT RagioneSociale || '|' || IDPazienteCorrelato || '|' || IDComune || '|' ||"
                                   " ImportoTotale FROM Fatture WHERE IDFattura = %1").arg(id)).toString(),
             QStringLiteral("Rossi S.p.A.|0|%1|1320000").arg(m_forli));
}

void TestFrmModificaFattura::dataRifiutata_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("vuota") << QString() << QStringLiteral("E' necessario inserire la data della fattura.");
    // 31 February is written in the right form but does not exist, so it gets a different message
    // from the empty date.
    QTest::newRow("non valida") << QStringLiteral("31/02/2020")
                                << QStringLiteral("La data immessa non è valida, inserire una data valida!");
}

void TestFrmModificaFattura::dataRifiutata()
{
    QFETCH(QString, data);
    QFETCH(QString, messaggio);
    const qint64 id = fatturaConVoci(true, false, 0, 0);
    // The same refusal is expected from a new invoice and from a stored one. The count is 1 in
    // both turns, because the stored invoice is there from the start.
    for (qint64 apertura : {qint64(0), id}) {
        // Messages gathered in the first turn would otherwise be counted in the second, where
        // exactly one is expected.
        m_msg->svuota();
        auto f = apri(apertura);
        f->MEData->setText(data);
        f->btStampaClick();
        QCOMPARE(m_msg->testi(), QStringList{messaggio});
        QVERIFY(f->isVisible());
        QVERIFY(!f->Salvata());
        QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), 1);
        QCOMPARE(valore(QStringLiteral("SELECT Data FROM Fatture WHERE IDFattura = %1").arg(id)).toString(),
                 QStringLiteral("2010-05-10"));
        // Closes the window without saving. The button is hidden on a stored invoice, so its
        // handler is called directly in both turns.
        f->btAnnullaClick();
    }
}

void TestFrmModificaFattura::comuneRifiutato()
{
    auto f = apri(0);
    f->cbSceltaIntestatario->setCurrentIndex(1);
    // A name that is not in the archive empties the province at once; the question whether to add
    // it comes later, on saving.
    f->teComune->setText(QStringLiteral("Paese Che Non C'È"));
    QCOMPARE(f->lbProvincia->text(), QString());
    // Answering no stops the save: the window stays open and nothing is stored, so the same window
    // can go on with a known municipality.
    m_msg->accoda(mrNo);
    f->btStampaClick();
    QCOMPARE(m_msg->testi(), QStringList{kComuneSconosciuto});
    QVERIFY(f->isVisible());
    QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), 0);
    // A known one is taken with its province.
    f->teComune->setText(QStringLiteral("Milano"));
    QCOMPARE(f->lbProvincia->text(), QStringLiteral("MI"));
    f->cbDoppiaCopia->setChecked(false);
    f->btStampaClick();
    QCOMPARE(valore("SELECT IDComune FROM Fatture").toInt(), idComune("Milano"));
}

void TestFrmModificaFattura::chiusuraNuova_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("aperta");
    // The count also serves for the lines, because the invoice is given exactly one.
    QTest::addColumn<int>("fatture");
    QTest::newRow("sì") << int(mrYes) << false << 1;
    QTest::newRow("no") << int(mrNo) << false << 0;
    QTest::newRow("annulla") << int(mrCancel) << true << 0;
}

void TestFrmModificaFattura::chiusuraNuova()
{
    QFETCH(int, risposta);
    QFETCH(bool, aperta);
    QFETCH(int, fatture);
    auto f = apri(0);
    // The callback is set before the click because the line's window is modal: the click does not
    // return until that window has closed.
    QuandoModale([](QWidget *dialogo) {
        auto *voce = qobject_cast<TfrmModificaVoceFattura *>(dialogo);
        QVERIFY(voce);
        voce->rbVoceLibera->click();
        voce->beDescrizione->setText(QStringLiteral("Sopralluogo"));
        voce->ceImporto->setText(QStringLiteral("80"));
        voce->btConfermaClick();
    });
    f->SBNuovo->click();
    QCOMPARE(f->lbDaPagare->text(), QStringLiteral("€ 80,00"));
    // Nothing is stored while the window is open.
    QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM \"Voci in Fattura\""), 0);
    // The answer has to be queued before closing, since reject() raises the question and waits for
    // it.
    m_msg->accoda(risposta);
    f->reject();
    QCOMPARE(m_msg->testi(), QStringList{kSalvareFattura});
    QCOMPARE(m_msg->mostrati().constFirst().pulsanti, mbYes | mbNo | mbCancel);
    QCOMPARE(f->isVisible(), aperta);
    QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), fatture);
    QCOMPARE(conta("SELECT COUNT(*) FROM \"Voci in Fattura\""), fatture);
    // Only the answer yes leaves an invoice to read. Its total is 800000, the € 80,00 of its free
    // line, and it keeps the link to the patient because the addressee was not changed.
    if (fatture)
        QCOMPARE(valore("SELECT Numero || '|' || Data || '|' || ImportoTotale || '|' || IDPazienteCorrelato FROM Fatture")
                     .toString(),
                 QStringLiteral("1|%1|800000|%2").arg(QDate::currentDate().toString("yyyy-MM-dd")).arg(m_paziente));
    // After the answer to cancel, the window is still open with an unsaved invoice and is closed
    // here without another question.
    if (aperta)
        f->btAnnullaClick();
}

// Giving up a new invoice discards the line already added to it and asks nothing, unlike closing
// the window, which raises the question checked in chiusuraNuova().
void TestFrmModificaFattura::annullaNonLasciaNulla()
{
    auto f = apri(0);
    QuandoModale([](QWidget *dialogo) {
        auto *voce = qobject_cast<TfrmModificaVoceFattura *>(dialogo);
        QVERIFY(voce);
        voce->rbVoceLibera->click();
        voce->beDescrizione->setText(QStringLiteral("Sopralluogo"));
        voce->btConfermaClick();
    });
    f->SBNuovo->click();
    QCOMPARE(f->tvVoci->model()->rowCount(), 1);
    f->btAnnulla->click();
    QVERIFY(!f->isVisible());
    QVERIFY(!f->Salvata());
    QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM \"Voci in Fattura\""), 0);
    QVERIFY(m_msg->mostrati().isEmpty());
}

void TestFrmModificaFattura::stampa_data()
{
    QTest::addColumn<bool>("doppia");
    QTest::addColumn<int>("copie");
    QTest::newRow("doppia copia") << true << 2;
    QTest::newRow("una copia") << false << 1;
}

void TestFrmModificaFattura::stampa()
{
    QFETCH(bool, doppia);
    QFETCH(int, copie);
    QList<Stampata> stampate;
    // Stands in for the printer: it copies what it is given, counts the invoices at that moment
    // and returns true to report success, so the window closes without a message.
    RegistraStampaFattura([&stampate](const StampaDatiFattura &dati, int n, QString *) {
        stampate.append({dati, n, conta("SELECT COUNT(*) FROM Fatture")});
        return true;
    });
    const qint64 id = fatturaConVoci(false, false, 20, 20);
    auto f = apri(id);
    f->cbDoppiaCopia->setChecked(doppia);
    f->btStampa->click();
    QVERIFY(!f->isVisible());
    QVERIFY(m_msg->mostrati().isEmpty());
    QCOMPARE(stampate.size(), 1);
    const Stampata &s = stampate.constFirst();
    QCOMPARE(s.copie, copie);
    QCOMPARE(s.fattureInArchivio, 1);
    QCOMPARE(s.dati.fattura.id, id);
    // 1000000 for the visits and 300000 for the free line; VAT and withholding of 260000 each
    // cancel out.
    QCOMPARE(s.dati.fattura.importoTotale, qint64(1300000));
    QCOMPARE(s.dati.voci.size(), 2);
    QCOMPARE(s.dati.voci.at(0).descrizione, QStringLiteral("Visita medica"));
    QCOMPARE(s.dati.totali.iva(), qint64(260000));
    QCOMPARE(s.dati.totali.ritenuta(), qint64(260000));
    QCOMPARE(valore(QStringLiteral("SELECT ImportoTotale FROM Fatture WHERE IDFattura = %1").arg(id)).toLongLong(),
             qint64(1300000));

    // A new invoice is stored first, with its number, then printed.
    stampate.clear();
    auto nuova = apri(0);
    nuova->cbDoppiaCopia->setChecked(doppia);
    nuova->btStampa->click();
    QCOMPARE(stampate.size(), 1);
    // The stored invoice and the new one. A count of 1 here would mean that printing had started
    // before the save.
    QCOMPARE(stampate.constFirst().fattureInArchivio, 2);
    QVERIFY(stampate.constFirst().dati.fattura.id > id);
    // The first invoice belongs to 2010, so the current year's series starts at 1.
    QCOMPARE(stampate.constFirst().dati.fattura.numero, 1);
    QCOMPARE(stampate.constFirst().copie, copie);
}

void TestFrmModificaFattura::stampaDelBollo_data()
{
    QTest::addColumn<qint64>("bolloPrima");  // 0: a new invoice
    QTest::addColumn<qint64>("bollo");
    QTest::addColumn<qint64>("daPagare");
    // The new invoice has no lines, so the stamp alone is due. The one of 2010 adds its old stamp
    // to its lines: 1300000 + 18100 = 1318100.
    QTest::newRow("fattura nuova") << qint64(0) << qint64(20000) << qint64(20000);
    QTest::newRow("fattura del 2010") << qint64(18100) << qint64(18100) << qint64(1318100);
}

// What goes to the printer is the stamp the window shows and stores.
void TestFrmModificaFattura::stampaDelBollo()
{
    QFETCH(qint64, bolloPrima);
    QFETCH(qint64, bollo);
    QFETCH(qint64, daPagare);
    QList<Stampata> stampate;
    RegistraStampaFattura([&stampate](const StampaDatiFattura &dati, int n, QString *) {
        stampate.append({dati, n, conta("SELECT COUNT(*) FROM Fatture")});
        return true;
    });
    qint64 id = 0;
    if (bolloPrima > 0) {
        id = fatturaConVoci(true, true, 0, 0);
        // The old amount is written straight into the archive, because fatturaConVoci() asks for a
        // stamp without giving its amount.
        esegui(QStringLiteral("UPDATE Fatture SET ImportoBollo = %1 WHERE IDFattura = %2").arg(bolloPrima).arg(id));
    }
    auto f = apri(id);
    f->DBApplicaBollo->setChecked(true);
    QCOMPARE(f->lbBollo->text(), TestoEuro(bollo));
    f->btStampa->click();
    QVERIFY(m_msg->mostrati().isEmpty());
    QCOMPARE(stampate.size(), 1);
    const StampaDatiFattura &d = stampate.constFirst().dati;
    QVERIFY(d.fattura.bolloEsenteIva);
    QCOMPARE(d.fattura.importoBollo, bollo);
    QCOMPARE(d.totali.bollo(), bollo);
    QCOMPARE(d.totali.daPagare(), daPagare);
    // Looked up by the id that reached the printer, since a new invoice had none when the window
    // was opened.
    QCOMPARE(valore(QStringLiteral("SELECT ImportoBollo || '|' || ImportoTotale FROM Fatture WHERE IDFattura = %1")
                        .arg(d.fattura.id)).toString(),
             QStringLiteral("%1|%2").arg(bollo).arg(daPagare));
}

namespace {
// A click as the window system delivers it: to whatever popup is open
// first, as on the user's desktop.
void cliccaDalloSchermo(QWidget *w)
{
    // The click is sent to the native window, not to the widget. Sent to the widget it would skip
    // an open popup, and the test would pass even if the popup swallowed the click.
    QWindow *finestra = w->window()->windowHandle();
    QVERIFY(finestra);
    const QPoint punto = finestra->mapFromGlobal(w->mapToGlobal(w->rect().center()));
    QTest::mouseClick(finestra, Qt::LeftButton, {}, punto);
    // A press replayed after a popup closed is posted, not sent.
    QCoreApplication::sendPostedEvents();
}

// Keys also go to the native window, so Qt hands them to the popup or to the focused box as it
// does with real typing. Characters are passed as Latin-1, which is enough for the digits typed
// here.
void digitaDalloSchermo(QWidget *w, const QString &testo)
{
    for (const QChar c : testo)
        QTest::keyClick(w->window()->windowHandle(), c.toLatin1());
}
}

// The two percentages typed one after the other with the mouse between
// them, and "Stampa" clicked at once: the suggestion of each box takes no
// click meant for another control.
void TestFrmModificaFattura::percentualiDigitateConClic()
{
    QList<Stampata> stampate;
    RegistraStampaFattura([&stampate](const StampaDatiFattura &dati, int n, QString *) {
        stampate.append({dati, n, conta("SELECT COUNT(*) FROM Fatture")});
        return true;
    });
    const qint64 id = fatturaConVoci(false, false, 0, 0);
    auto f = apri(id);
    f->activateWindow();
    // Keyboard focus needs an active window, and the focus checks below depend on it.
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->mePercIVA->clear();
    f->meRitAcc->clear();
    cliccaDalloSchermo(f->mePercIVA);
    QCOMPARE(QApplication::focusWidget(), f->mePercIVA);
    digitaDalloSchermo(f->mePercIVA, QStringLiteral("22"));
    // The suggestion list must really be open at this point, otherwise the next click would prove
    // nothing about clicks made over a popup.
    QVERIFY(QApplication::activePopupWidget());
    cliccaDalloSchermo(f->meRitAcc);
    QCOMPARE(QApplication::focusWidget(), f->meRitAcc);
    digitaDalloSchermo(f->meRitAcc, QStringLiteral("20"));
    QCOMPARE(f->mePercIVA->text(), QStringLiteral("22"));
    QCOMPARE(f->meRitAcc->text(), QStringLiteral("20"));
    QVERIFY(QApplication::activePopupWidget());
    // One click must close the list and also press the button. Both percentages must already be in
    // the data printed, not just in the boxes.
    cliccaDalloSchermo(f->btStampa);
    QCOMPARE(stampate.size(), 1);
    QCOMPARE(stampate.constFirst().dati.fattura.iva, 22);
    QCOMPARE(stampate.constFirst().dati.fattura.ritenuta, 20);
    QCOMPARE(valore(QStringLiteral("SELECT IVA || '|' || RitenutaAcc FROM Fatture WHERE IDFattura = %1").arg(id))
                 .toString(),
             QStringLiteral("22|20"));
}

// "Stampa" all the way to paper: the invoice as saved, twice, on the
// certificate printer (a PDF file here), issued by its own physician.
void TestFrmModificaFattura::stampaSuCarta()
{
    // The text of the PDF is read with an external program, so the test is skipped where that
    // program is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    // The invoice prints the name of its physician, so kMedico needs a full row in the archive.
    esegui(QStringLiteral("INSERT OR REPLACE INTO Medici (IDMedico, UserName, Titolo, Nome, Cognome, PartitaIVA)"
                          " VALUES (%1, 'verdi', 'Dott.', 'Luca', 'Verdi', '01234567890')")
               .arg(kMedico));
    RegistraStampaFattura(&StampaFattura);
    SimulaStampanti({QStringLiteral("Certificati")});
    gConfig->StampanteCertificati = QStringLiteral("Certificati");
    const QString pdf = m_amb->radice() + QStringLiteral("/fattura.pdf");
    // Replaces the real printer with one that writes a PDF file. The lambda refers to the local
    // path, so it must be removed before this function ends.
    ImpostaFabbricaStampante([&pdf](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    const qint64 id = fatturaConVoci(false, false, 20, 20);
    auto f = apri(id);
    f->cbDoppiaCopia->setChecked(true);
    f->btStampa->click();
    // The factory and the system's printers are restored before the first check, because a failed
    // check returns at once and would leave them replaced for the tests that follow.
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    QVERIFY2(m_msg->mostrati().isEmpty(), qPrintable(m_msg->testi().join(QLatin1Char('\n'))));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    // Each copy names the visit once, so two occurrences mean two copies. The physician's name is
    // counted in either order.
    QCOMPARE(testo.count(QStringLiteral("Visita medica")), 2);
    QCOMPARE(testo.count(QStringLiteral("Luca Verdi")) + testo.count(QStringLiteral("Verdi Luca")), 2);
    // The first two characters, the euro sign and the blank, are dropped, so the search is for
    // 130,00 and does not depend on how the sign comes out of the PDF.
    QVERIFY(testo.contains(TestoEuro(1300000).mid(2)));
}

// "Stampa" on a machine without a printer: the same pages go to a PDF file
// the user names in the real save dialog, which proposes the invoice's name
// in the documents folder; the user is told where the file is.
void TestFrmModificaFattura::stampaSenzaStampante()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    esegui(QStringLiteral("INSERT OR REPLACE INTO Medici (IDMedico, UserName, Titolo, Nome, Cognome, PartitaIVA)"
                          " VALUES (%1, 'verdi', 'Dott.', 'Luca', 'Verdi', '01234567890')")
               .arg(kMedico));
    RegistraStampaFattura(&StampaFattura);
    SimulaStampanti({});
    QVERIFY(QDir().mkpath(CartellaMieiDocumenti()));
    // The save dialog must open in the documents folder, not in one remembered from an earlier
    // use.
    DimenticaCartellaUsata();
    const qint64 id = fatturaConVoci(false, false, 20, 20);
    const int numero = valore(QStringLiteral("SELECT Numero FROM Fatture WHERE IDFattura = %1").arg(id)).toInt();
    const QDate data = QDate::fromString(
        valore(QStringLiteral("SELECT Data FROM Fatture WHERE IDFattura = %1").arg(id)).toString().left(10), Qt::ISODate);
    // Built from the stored number and date; for the invoice of fatturaConVoci() it gives "Fattura
    // 1 del 10-05-2010.pdf".
    const QString atteso = QStringLiteral("Fattura %1 del %2.pdf").arg(numero).arg(data.toString(QStringLiteral("dd-MM-yyyy")));
    auto f = apri(id);
    f->cbDoppiaCopia->setChecked(true);
    QString proposto;
    QuandoModale([&proposto](QWidget *dialogo) {
        auto *fd = qobject_cast<QFileDialog *>(dialogo);
        QVERIFY(fd);
        // The proposed name is read before the dialog is accepted, then accepted unchanged, so the
        // file must appear under exactly that name.
        proposto = fd->selectedFiles().value(0);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(fd)->accept();  // the dialog's own "Salva"
    });
    f->btStampa->click();
    RipristinaStampantiDiSistema();
    const QString pdf = CartellaMieiDocumenti() + QLatin1Char('/') + atteso;
    QCOMPARE(proposto, pdf);
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().constFirst().tipo, mtInformation);
    QVERIFY2(m_msg->mostrati().constFirst().testo.contains(QDir::toNativeSeparators(pdf)), qPrintable(m_msg->testi().join('\n')));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // Both copies, as the printer would have had them.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("Visita medica")), 2);
}

// The certificate printer is no longer installed and no printer is the
// default: "Stampa" asks which printer, in the print dialog, once.
void TestFrmModificaFattura::stampanteScompostaSenzaPredefinita_data()
{
    QTest::addColumn<bool>("conferma");
    QTest::newRow("scelta confermata") << true;
    QTest::newRow("annullata") << false;
}

void TestFrmModificaFattura::stampanteScompostaSenzaPredefinita()
{
    QFETCH(bool, conferma);
    esegui(QStringLiteral("INSERT OR REPLACE INTO Medici (IDMedico, UserName, Titolo, Nome, Cognome, PartitaIVA)"
                          " VALUES (%1, 'verdi', 'Dott.', 'Luca', 'Verdi', '01234567890')")
               .arg(kMedico));
    RegistraStampaFattura(&StampaFattura);
    // Two printers are installed and the empty name leaves none as default. With the configured
    // printer missing from the list, the program has nothing to choose by itself.
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("PDF")}, QString());
    gConfig->StampanteCertificati = QStringLiteral("Laser Rimossa");
    // Reads the setting from the file each time, to tell a choice really saved from one that has
    // changed only in memory.
    const auto salvata = [] {
        return IniFile(TConfig::NomeFileIni())
            .leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("StampanteCertificati"), QString());
    };
    // The removed printer was set in memory alone, so the file may hold something else. A
    // cancelled choice must leave the file exactly as it was here.
    const QString prima = salvata();
    const qint64 id = fatturaConVoci(false, false, 20, 20);
    auto f = apri(id);
    QStringList proposte;
    QString titolo;
    QuandoModale([&](QWidget *dialogo) {
        titolo = dialogo->windowTitle();
        auto *elenco = dialogo->findChild<QComboBox *>(QStringLiteral("cbStampanti"));
        QVERIFY(elenco);
        for (int i = 0; i < elenco->count(); ++i)
            proposte << elenco->itemText(i);
        // The current entry is added after the list, which is why three names are expected: the
        // two printers and the one proposed.
        proposte << elenco->currentText();
        // The second printer is chosen, not the proposed one, so that the later checks can tell
        // the user's choice from the proposal.
        elenco->setCurrentIndex(1);
        QPushButton *pulsante = nullptr;
        for (auto *b : dialogo->findChildren<QPushButton *>())
            if (b->text() == (conferma ? QStringLiteral("Stampa") : QStringLiteral("Annulla")))
                pulsante = b;
        QVERIFY(pulsante);
        QTest::mouseClick(pulsante, Qt::LeftButton);
    });
    f->btStampa->click();
    QCOMPARE(titolo, QStringLiteral("Stampa"));
    // The installed printers, the first proposed.
    QCOMPARE(proposte, (QStringList{"Ufficio", "PDF", "Ufficio"}));
    QVERIFY2(m_msg->mostrati().isEmpty(), qPrintable(m_msg->testi().join('\n')));
    QCOMPARE(StampeRicevute().size(), conferma ? 1 : 0);
    // Chosen, it is the certificates' printer from now on: the next invoice
    // prints there without asking. Cancelled, nothing is kept.
    QCOMPARE(gConfig->StampanteCertificati, conferma ? QStringLiteral("PDF") : QStringLiteral("Laser Rimossa"));
    QCOMPARE(salvata(), conferma ? QStringLiteral("PDF") : prima);
    {
        // A second window on the same invoice shows whether the choice was kept: no dialog after a
        // confirmation, one more after a cancellation.
        auto g = apri(id);
        DialoghiRifiutati domande;
        g->btStampa->click();
        QCOMPARE(domande.contati(), conferma ? 0 : 1);
    }
    // The jobs are copied before the system's printers are restored, and checked afterwards.
    // Confirmed, there is one job for each of the two clicks; cancelled, there is none.
    const QList<StampaRicevuta> ricevute = StampeRicevute();
    RipristinaStampantiDiSistema();
    QCOMPARE(ricevute.size(), conferma ? 2 : 0);
    for (const StampaRicevuta &r : ricevute) {
        QCOMPARE(r.stampante, QStringLiteral("PDF"));
        QCOMPARE(r.titolo, QStringLiteral("Fattura N. %1").arg(
            valore(QStringLiteral("SELECT Numero FROM Fatture WHERE IDFattura = %1").arg(id)).toInt()));
    }
}

// With no print function registered, the invoice is still saved and the user is told that printing
// is not available.
void TestFrmModificaFattura::stampaNonDisponibile()
{
    auto f = apri(0);
    f->btStampa->click();
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("La funzione non è ancora disponibile.")});
    QVERIFY(f->Salvata());
    QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), 1);
}

void TestFrmModificaFattura::numeroGiaUsato()
{
    const qint64 id = fatturaConVoci(true, false, 0, 0);
    auto f = apri(0);
    // The date moves the new invoice to 2010, where number 1 is taken, so the window proposes 2.
    // Typing 1 over it brings about the clash that the save must refuse.
    f->MEData->setText(QStringLiteral("01/09/2010"));
    QCOMPARE(f->DBNumero->text(), QStringLiteral("2"));
    f->DBNumero->setText(QStringLiteral("1"));
    f->btStampaClick();
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Esiste già la fattura numero 1 del 2010.")});
    QVERIFY(f->isVisible());
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Fatture WHERE IDFattura <> %1").arg(id)), 0);
    f->btAnnullaClick();
}

void TestFrmModificaFattura::voci()
{
    const qint64 id = fatturaConVoci(true, false, 0, 0);
    auto f = apri(id);
    // The second line, edited: three of it.
    f->tvVoci->setCurrentIndex(f->tvVoci->model()->index(1, 1));
    QString titolo;
    QuandoModale([&titolo](QWidget *dialogo) {
        auto *voce = qobject_cast<TfrmModificaVoceFattura *>(dialogo);
        QVERIFY(voce);
        titolo = voce->windowTitle();
        QVERIFY(voce->rbVoceLibera->isChecked());
        QCOMPARE(voce->beDescrizione->text(), QStringLiteral("Sopralluogo"));
        voce->DBQuantita->setValue(3);
        voce->btConfermaClick();
    });
    f->SBModifica->click();
    QCOMPARE(titolo, QStringLiteral("Modifica voce"));
    // Three free lines at € 30,00 make € 90,00, plus € 100,00 for the visits. The total follows
    // the edit without any save.
    QCOMPARE(f->lbTotale->text(), QStringLiteral("€ 190,00"));
    QVERIFY(f->Modificato);
    // The first line, deleted after the question.
    f->tvVoci->setCurrentIndex(f->tvVoci->model()->index(0, 1));
    // Refused first, then accepted: the same question must come both times, and the line must go
    // only after the yes.
    m_msg->accoda(mrNo);
    f->SBElimina->click();
    QCOMPARE(f->tvVoci->model()->rowCount(), 2);
    m_msg->accoda(mrYes);
    f->SBElimina->click();
    QCOMPARE(m_msg->testi(), (QStringList{"Vuoi eliminare la Voce selezionata ?", "Vuoi eliminare la Voce selezionata ?"}));
    QCOMPARE(f->tvVoci->model()->rowCount(), 1);
    QCOMPARE(f->lbTotale->text(), QStringLiteral("€ 90,00"));
    // Still as stored until the invoice is saved.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\" WHERE IDFattura = %1").arg(id)), 2);
    m_msg->svuota();
    // Closing a stored invoice saves it, so the edited quantity and the deleted line reach the
    // archive together at this point.
    f->reject();
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\" WHERE IDFattura = %1").arg(id)), 1);
    QCOMPARE(valore(QStringLiteral("SELECT Quantita || '|' || DescrizioneLibera FROM \"Voci in Fattura\" WHERE IDFattura = %1")
                        .arg(id))
                 .toString(),
             QStringLiteral("3|Sopralluogo"));
}

void TestFrmModificaFattura::colonneLeggibili()
{
    const qint64 id = fatturaConVoci(true, false, 0, 0);
    // A very wide case for the columns: 99999990000 is € 9.999.999,00, and a hundred of them come
    // to € 999.999.900,00, next to a long description.
    esegui(QStringLiteral("UPDATE \"Voci in Fattura\" SET Quantita = 100, ImportoLibero = 99999990000,"
                          " DescrizioneLibera = 'Sopralluogo negli ambienti di lavoro e relazione annuale'"
                          " WHERE TipoVoce = 2"));
    auto f = apri(id);
    // Column and label widths are final only once the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    const QStringList difetti = DifettiColonne(f->tvVoci, {TfrmModificaFattura::ColonnaDescrizione});
    QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
    // A label narrower than its own text would cut off digits of the amount.
    for (QLabel *importo : {f->lbTotale, f->lbDaPagare})
        QVERIFY2(importo->width() >= importo->fontMetrics().horizontalAdvance(importo->text()), qPrintable(importo->text()));
    f->btAnnullaClick();
}

void TestFrmModificaFattura::chiusuraEsistenteNonValida_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("aperta");
    QTest::newRow("no: le modifiche si perdono") << int(mrNo) << false;
    // After a yes the window tries to save again, meets the same empty date and stays open, so the
    // date's message is expected a second time.
    QTest::newRow("sì: di nuovo rifiutata") << int(mrYes) << true;
    QTest::newRow("annulla") << int(mrCancel) << true;
}

void TestFrmModificaFattura::chiusuraEsistenteNonValida()
{
    QFETCH(int, risposta);
    QFETCH(bool, aperta);
    const qint64 id = fatturaConVoci(true, false, 0, 0);
    auto f = apri(id);
    // A valid change next to the invalid date: the stored number must remain 1, which shows that
    // nothing is saved in part.
    f->DBNumero->setText(QStringLiteral("5"));
    f->MEData->clear();
    // Every message takes an answer in turn: OK to the date's.
    m_msg->accoda({mrOk, risposta, mrOk});
    f->reject();
    QStringList attesi{kDataObbligatoria(), kSalvareFattura};
    if (risposta == mrYes)
        attesi << kDataObbligatoria();
    QCOMPARE(m_msg->testi(), attesi);
    QCOMPARE(f->isVisible(), aperta);
    QCOMPARE(valore(QStringLiteral("SELECT Numero || '|' || Data FROM Fatture WHERE IDFattura = %1").arg(id)).toString(),
             QStringLiteral("1|2010-05-10"));
    // The window is still open after yes or cancel. It is closed by accepting the date's message
    // and then declining to save.
    if (aperta) {
        m_msg->svuota();
        m_msg->accoda({mrOk, mrNo});
        f->reject();
        QVERIFY(!f->isVisible());
    }
}

void TestFrmModificaFattura::modificataAltrove()
{
    const qint64 id = fatturaConVoci(true, false, 0, 0);
    auto f = apri(id);
    // Makes the window hold a change of its own, so that saving it would overwrite the other
    // workstation's.
    f->DBNumero->setText(QStringLiteral("5"));
    // Another workstation renames the addressee meanwhile.
    esegui(QStringLiteral("UPDATE Fatture SET RagioneSociale = 'Altra S.r.l.' WHERE IDFattura = %1").arg(id));
    f->btStampaClick();
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY(f->isVisible());
    // The refused save keeps what the user typed in the window and leaves the other workstation's
    // version in the archive: number still 1, with the new name.
    QCOMPARE(f->DBNumero->text(), QStringLiteral("5"));
    QCOMPARE(valore(QStringLiteral("SELECT Numero || '|' || RagioneSociale FROM Fatture WHERE IDFattura = %1").arg(id))
                 .toString(),
             QStringLiteral("1|Altra S.r.l."));
    // Closing tries the save again and is refused again. OK answers that message and no gives up
    // the changes, which lets the window close.
    m_msg->accoda({mrOk, mrNo});
    f->reject();
    QVERIFY(!f->isVisible());
}

// Creates the application and runs the slots in order. The include after it brings in the
// meta-object code, needed here because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_MAIN(TestFrmModificaFattura)
#include "tst_frmmodificafattura.moc"
