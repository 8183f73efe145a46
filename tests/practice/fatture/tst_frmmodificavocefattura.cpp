/*
 * Drives the invoice-line dialog through its widgets and checks what the user sees, the Voce
 * record it leaves and the rows it writes. Each data row runs between init and cleanup, which open
 * and close a test archive holding two services and one personal item. A test builds the dialog,
 * shows it, picks one of the radio buttons, and ends through btConfermaClick, btAnnullaClick or
 * reject. Message boxes are answered by a scripted queue held by the fixture, so an answer has to
 * be queued before the action that asks. Amounts are integers with four decimals: 500000 is 50,00.
 */
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "platform/Messaggi.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/FrmModificaVoceFattura.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

const int kCodiceVisita = 990001;     // 50,00
const int kGratuita = 990002;   // no tariff: never offered

// Reads column 0 through the table's model, so the list reflects any search text already typed. It
// needs the dialog alive, hence the call inside the modal callback in scelta.
QStringList righeScelta(const TfrmSelezioneSemplice &s)
{
    QStringList r;
    for (int i = 0; i < s.BandedTable->model()->rowCount(); ++i)
        r << s.BandedTable->model()->index(i, 0).data().toString();
    return r;
}

} // namespace

// Qt Test finds the private slots by name: init and cleanup surround each data row, and a slot
// ending in _data fills the table for its namesake.
class TestFrmModificaVoceFattura : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nuovaVoce();
    void scelta_data();
    void scelta();
    void voceLiberaNelleVociPersonali_data();
    void voceLiberaNelleVociPersonali();
    void modificaEAnnulla();
    void chiusura_data();
    void chiusura();
    void importoDigitato_data();
    void importoDigitato();

private:
    void esegui(const QString &sql);

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    // Key the database gave to the seeded personal item, read back in init because the insert does
    // not set it.
    int m_vocePersonale = 0;
};

void TestFrmModificaVoceFattura::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // Both descriptions begin with "Visita zeta", so one search matches the two rows and only the
    // tariff can tell them apart.
    esegui(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa) VALUES"
                          " (%1, 'Visita zeta medica', 500000), (%2, 'Visita zeta gratuita', 0)")
               .arg(kCodiceVisita)
               .arg(kGratuita));
    // Emptying the table first leaves exactly one row after the insert. The unfiltered key lookup
    // below and the "1 + nuoveVoci" count later both rely on that.
    esegui("DELETE FROM \"Voci Personali\"");
    esegui("INSERT INTO \"Voci Personali\" (Descrizione, Tariffa) VALUES ('Relazione sanitaria', 1200000)");
    m_vocePersonale = valore("SELECT IDVocePersonale FROM \"Voci Personali\"").toInt();
    m_msg = std::make_unique<MessaggiScriptati>();
}

// The scripted messages go first and the environment last. The global frmDatiStile is deleted in
// between and set to null, so no stale pointer is left for the next init.
void TestFrmModificaVoceFattura::cleanup()
{
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmModificaVoceFattura::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // A failing QVERIFY2 returns from this helper, not from its caller: the test is marked as
    // failed, but the statements after the call still run.
    QVERIFY2(q.exec(sql), qPrintable(sql + "\n" + q.lastError().text()));
}

void TestFrmModificaVoceFattura::nuovaVoce()
{
    TfrmModificaVoceFattura f;
    f.show();
    QCOMPARE(f.property("contestoAiuto").toInt(), 25);
    QVERIFY(f.rbPrestazione->isChecked());
    QCOMPARE(f.DBQuantita->value(), 1);
    QCOMPARE(f.DBQuantita->minimum(), 1);
    // Quantity is bounded to 1..100, so zero or negative quantities cannot be entered through the
    // spin box.
    QCOMPARE(f.DBQuantita->maximum(), 100);
    QCOMPARE(f.beDescrizione->text(), QString());
    QCOMPARE(f.ceImporto->text(), QStringLiteral("0,00"));
    QVERIFY(f.beDescrizione->isReadOnly());
    // A catalogue line takes its description and price from the chosen service, so both fields are
    // locked until the free line is selected.
    QVERIFY(!f.ceImporto->isEnabled());
    QVERIFY(!f.btSceltaVoce->isHidden());
    QVERIFY(f.cbInserisciInPersonali->isHidden());
    // A new line counts as modified before anything is typed; chiusura depends on this to get the
    // save question from an untouched dialog.
    QVERIFY(f.Modificato());
    // A free line: typed description and price.
    f.rbVoceLibera->click();
    QVERIFY(!f.beDescrizione->isReadOnly());
    QVERIFY(f.ceImporto->isEnabled());
    QVERIFY(f.btSceltaVoce->isHidden());
    QVERIFY(!f.cbInserisciInPersonali->isHidden());
    f.btAnnullaClick();
    QVERIFY(!f.Confermata());
}

// An empty "cerca" means nothing is typed in the search box. The first row's search matches two
// services, but the one with tariff 0 must be missing from "offerte".
void TestFrmModificaVoceFattura::scelta_data()
{
    QTest::addColumn<bool>("prestazione");
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QStringList>("offerte");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<QString>("importo");
    QTest::newRow("nomenclatore") << true << QStringLiteral("Visita zeta") << QStringList{"Visita zeta medica"}
                                  << QStringLiteral("Visita zeta medica") << QStringLiteral("50,00");
    QTest::newRow("voci personali") << false << QString() << QStringList{"Relazione sanitaria"}
                                    << QStringLiteral("Relazione sanitaria") << QStringLiteral("120,00");
}

void TestFrmModificaVoceFattura::scelta()
{
    QFETCH(bool, prestazione);
    QFETCH(QString, cerca);
    QFETCH(QStringList, offerte);
    QFETCH(QString, descrizione);
    QFETCH(QString, importo);
    TfrmModificaVoceFattura f;
    f.show();
    if (!prestazione)
        f.rbVocePersonale->click();
    QStringList viste;
    QString colonne;
    // The callback must be registered before the click, because the whole choice takes place while
    // the click is being handled. What it sees is copied into locals and compared once the click
    // has returned.
    QuandoModale([&](QWidget *dialogo) {
        auto *s = qobject_cast<TfrmSelezioneSemplice *>(dialogo);
        // On failure this leaves the lambda only; "viste" then stays empty and the comparison
        // after the click fails as well.
        QVERIFY(s);
        if (!cerca.isEmpty())
            QTest::keyClicks(s->txtCerca, cerca);
        viste = righeScelta(*s);
        colonne = s->BandedTable->model()->headerData(0, Qt::Horizontal).toString() + "|"
                  + s->BandedTable->model()->headerData(1, Qt::Horizontal).toString();
        s->btSelezionaClick();
    });
    f.btSceltaVoce->click();
    // Only services with a tariff are offered.
    QCOMPARE(viste, offerte);
    QCOMPARE(colonne, QStringLiteral("Prestazione|Tariffa €"));
    QCOMPARE(f.beDescrizione->text(), descrizione);
    QCOMPARE(f.ceImporto->text(), importo);
    // Moves away from the default of 1, so the check on Voce.quantita proves that the spin box
    // value was carried over.
    f.DBQuantita->setValue(2);
    // Counted before confirming, to show that picking an existing entry adds no copy of it to the
    // personal items.
    const int personaliPrima = valore("SELECT COUNT(*) FROM \"Voci Personali\"").toInt();
    f.btConfermaClick();
    QVERIFY(f.Confermata());
    // The enumerators are cast because QCOMPARE needs both sides to have the same type.
    QCOMPARE(f.Voce.tipo, prestazione ? int(tvPrestazione) : int(tvVocePersonale));
    QCOMPARE(f.Voce.codice, prestazione ? kCodiceVisita : m_vocePersonale);
    QCOMPARE(f.Voce.quantita, 2);
    QCOMPARE(f.Voce.descrizione, descrizione);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Voci Personali\"").toInt(), personaliPrima);
}

void TestFrmModificaVoceFattura::voceLiberaNelleVociPersonali_data()
{
    QTest::addColumn<bool>("tornaAlNomenclatore");
    QTest::addColumn<int>("nuoveVoci");
    QTest::newRow("voce libera") << false << 1;
    // The box, hidden but still ticked, must not add the catalogue line.
    QTest::newRow("casella nascosta") << true << 0;
}

void TestFrmModificaVoceFattura::voceLiberaNelleVociPersonali()
{
    QFETCH(bool, tornaAlNomenclatore);
    QFETCH(int, nuoveVoci);
    TfrmModificaVoceFattura f;
    f.show();
    f.rbVoceLibera->click();
    f.beDescrizione->setText(QStringLiteral("Corso di formazione"));
    // Typed without decimals: 40 becomes 40 × 10000 = 400000 in importoLibero and in the stored
    // tariff.
    f.ceImporto->setText(QStringLiteral("40"));
    f.cbInserisciInPersonali->setChecked(true);
    if (tornaAlNomenclatore) {
        // Going back to the catalogue clears the typed description and hides the box, while
        // nothing here unticks it. Confirming must then ignore the tick.
        f.rbPrestazione->click();
        QVERIFY(f.cbInserisciInPersonali->isHidden());
        QCOMPARE(f.beDescrizione->text(), QString());
    }
    f.btConfermaClick();
    QVERIFY(f.Confermata());
    // The 1 is the item seeded by init; nuoveVoci is what confirming may add, and it also selects
    // the branch below.
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Voci Personali\"").toInt(), 1 + nuoveVoci);
    if (nuoveVoci) {
        QCOMPARE(f.Voce.tipo, int(tvVoceLibera));
        QCOMPARE(f.Voce.descrizioneLibera, QStringLiteral("Corso di formazione"));
        QCOMPARE(f.Voce.importoLibero, qint64(400000));
        // Descending key order puts the newly inserted item ahead of the seeded one.
        QCOMPARE(valore("SELECT Descrizione || '|' || Tariffa FROM \"Voci Personali\" ORDER BY IDVocePersonale DESC")
                     .toString(),
                 QStringLiteral("Corso di formazione|400000"));
    } else {
        QCOMPARE(f.Voce.tipo, int(tvPrestazione));
        // No service was picked after returning to the catalogue, so the line is confirmed with
        // code 0.
        QCOMPARE(f.Voce.codice, 0);
    }
}

void TestFrmModificaVoceFattura::modificaEAnnulla()
{
    TfrmModificaVoceFattura f;
    // InModifica and Voce are filled before show, and the checks right after it expect the fields
    // to be loaded from them. Unlike a new line, an existing one starts unmodified.
    f.InModifica = true;
    f.Voce.tipo = tvPrestazione;
    f.Voce.codice = kCodiceVisita;
    f.Voce.quantita = 4;
    f.show();
    QVERIFY(!f.Modificato());
    QCOMPARE(f.beDescrizione->text(), QStringLiteral("Visita zeta medica"));
    QCOMPARE(f.DBQuantita->value(), 4);
    // Changing to a free line drops the chosen service.
    f.rbVoceLibera->click();
    // The code is dropped at the click itself, not at confirmation, so Voce has already changed
    // when the user cancels; callers have Confermata to tell the two endings apart.
    QCOMPARE(f.Voce.codice, 0);
    QCOMPARE(f.beDescrizione->text(), QString());
    QVERIFY(f.Modificato());
    f.btAnnullaClick();
    QVERIFY(!f.Confermata());
}

// Yes closes and confirms, No closes without confirming, Cancel keeps the dialog open and
// unconfirmed.
void TestFrmModificaVoceFattura::chiusura_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("aperta");
    QTest::addColumn<bool>("confermata");
    QTest::newRow("sì") << int(mrYes) << false << true;
    QTest::newRow("no") << int(mrNo) << false << false;
    QTest::newRow("annulla") << int(mrCancel) << true << false;
}

void TestFrmModificaVoceFattura::chiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, aperta);
    QFETCH(bool, confermata);
    TfrmModificaVoceFattura f;
    f.show();
    // The answer is queued first because reject asks the question before it returns.
    m_msg->accoda(risposta);
    f.reject();
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Voui Salvare le modifiche ?")});
    QCOMPARE(f.isVisible(), aperta);
    QCOMPARE(f.Confermata(), confermata);
    // After Cancel the dialog is still on screen, so it is closed explicitly by the route that
    // asks nothing.
    if (aperta)
        f.btAnnullaClick();
}

// "mostrato" is the text left in the field after typing, "importo" the stored value: 1.234,56
// gives 1234,56 × 10000 = 12345600.
void TestFrmModificaVoceFattura::importoDigitato_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("mostrato");
    QTest::addColumn<qint64>("importo");
    QTest::newRow("intero") << "45" << "45" << qint64(450000);
    QTest::newRow("centesimi") << "45,50" << "45,50" << qint64(455000);
    QTest::newRow("migliaia") << "1.234,56" << "1.234,56" << qint64(12345600);
    // A lone point is read as the decimal separator, giving 455000, whereas in the row above the
    // point groups thousands because a comma follows.
    QTest::newRow("punto decimale") << "45.5" << "45.5" << qint64(455000);
    QTest::newRow("lettere ignorate") << "4a5b" << "45" << qint64(450000);
    QTest::newRow("segno ignorato") << "-45" << "45" << qint64(450000);
    // The second comma is dropped but the digit after it stays, so 1,2,3 turns into 1,23.
    QTest::newRow("seconda virgola ignorata") << "1,2,3" << "1,23" << qint64(12300);
    // Four decimals are the storage precision, so the fifth digit is refused rather than rounded:
    // 12345, not 12346.
    QTest::newRow("quinto decimale ignorato") << "1,23456" << "1,2345" << qint64(12345);
}

// The user types into the free line's amount: what cannot make an amount
// never shows up.
void TestFrmModificaVoceFattura::importoDigitato()
{
    QFETCH(QString, digitato);
    QFETCH(QString, mostrato);
    QFETCH(qint64, importo);
    TfrmModificaVoceFattura f;
    f.show();
    // Simulated keys and clicks need an active window. Typing key by key, instead of calling
    // setText, exercises the filtering of each keystroke.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.rbVoceLibera, Qt::LeftButton);
    QTest::keyClicks(f.beDescrizione, "Sopralluogo");
    QTest::mouseClick(f.ceImporto, Qt::LeftButton);
    // Select all and delete, so the typed text does not get appended to what the field already
    // shows.
    QTest::keyClick(f.ceImporto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.ceImporto, Qt::Key_Backspace);
    QTest::keyClicks(f.ceImporto, digitato);
    QCOMPARE(f.ceImporto->text(), mostrato);
    f.btConfermaClick();
    // No message may appear: each amount left in the field has to be accepted as it stands.
    QVERIFY(m_msg->testi().isEmpty());
    QVERIFY(f.Confermata());
    QCOMPARE(f.Voce.importoLibero, importo);
}

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFrmModificaVoceFattura)
#include "tst_frmmodificavocefattura.moc"
