/*
 * Exercises TCaselleComune, which couples a municipality edit with its province label, on a real
 * archive and a shown window. Each test writes into the edit, directly or by key presses, and then
 * looks at the text, the label and two flags the tested object holds by address: m_caricamento,
 * raised while the program itself writes, and m_cambiato, which records a change by the user.
 * Typing comes first, then Controlla validates the name and yields its id; Mostra goes the other
 * way, from an id to the texts. Qt Test runs init and cleanup around every data row, so no row
 * sees the changes of another.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/geografia/CaselleComune.h"
#include "core/geografia/FrmNuovoComune.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QWindow>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Kept in alphabetical order, so that a name added by a test can be seen to land in its place and
// not at the end.
const QStringList kElencoIniziale{QStringLiteral("Abano Terme"), QStringLiteral("Forlì"), QStringLiteral("Zocca")};
}
// Needed for the enum to travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(TCaselleComune::Nome)

class TestCaselleComune : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void digitazione_data();
    void digitazione();
    void controllo_data();
    void controllo();
    void comuneAggiuntoOfferto();
    void mostra_data();
    void mostra();
    void clicOltreIlSuggerimento();

private:
    QStringList offerti() const;

    std::unique_ptr<AmbienteTest> m_amb;
    TfrmDatiStile *m_dati = nullptr;
    QWidget *m_finestra = nullptr;
    QLineEdit *m_comune = nullptr;
    QLabel *m_provincia = nullptr;
    QLineEdit *m_altro = nullptr;
    TCaselleComune *m_caselle = nullptr;
    // True means that the text being set comes from the program: the edit's change then neither
    // raises m_cambiato nor touches the label.
    bool m_caricamento = false;
    bool m_cambiato = false;
};

void TestCaselleComune::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    // The calls on TCaselleComune carry no archive, so the global has to point at the open one
    // before the first of them.
    frmDatiStile = m_dati;
    ElencoComuni = kElencoIniziale;

    // An editor with one municipality box, its province label and another field.
    m_finestra = new QWidget;
    m_comune = new QLineEdit(m_finestra);
    m_provincia = new QLabel(m_finestra);
    m_altro = new QLineEdit(m_finestra);
    m_caricamento = false;
    m_cambiato = false;
    m_caselle = new TCaselleComune(&m_caricamento, m_finestra);
    m_caselle->Aggiungi(m_comune, m_provincia, &m_cambiato);
    m_caselle->AggiornaElenco();
    m_finestra->show();
    // QApplication::focusWidget() is null while no window of the program is active, and
    // controllo() compares it with the edit.
    QApplication::setActiveWindow(m_finestra);
}

void TestCaselleComune::cleanup()
{
    // Takes the child edits and label with it while the archive is still there. The global is
    // cleared before its object is deleted, so it never points at a dead one, and the environment
    // goes last.
    delete m_finestra;
    m_finestra = nullptr;
    frmDatiStile = nullptr;
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
    ElencoComuni.clear();
}

QStringList TestCaselleComune::offerti() const
{
    QStringList nomi;
    // This is the completer's source model, not the filtered one behind the popup, so the result
    // is the whole list whatever has been typed.
    const QAbstractItemModel *elenco = m_comune->completer()->model();
    for (int r = 0; r < elenco->rowCount(); ++r)
        nomi << elenco->index(r, 0).data().toString();
    return nomi;
}

void TestCaselleComune::digitazione_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<bool>("caricamento");
    QTest::addColumn<bool>("cambiato");
    QTest::addColumn<QString>("sigla");

    QTest::newRow("noto") << "Forlì" << false << true << "FC";
    QTest::newRow("omonimo con la provincia") << "Castro (LE)" << false << true << "LE";
    QTest::newRow("sconosciuto") << "Borgo Fantasma" << false << true << "";
    // With m_caricamento raised even a known name leaves the label at XX and the change flag down.
    QTest::newRow("scritto dalla finestra") << "Forlì" << true << false << "XX";
}

void TestCaselleComune::digitazione()
{
    QFETCH(QString, digitato);
    QFETCH(bool, caricamento);
    QFETCH(bool, cambiato);
    QFETCH(QString, sigla);

    QCOMPARE(offerti(), kElencoIniziale);
    QCOMPARE(m_comune->completer()->caseSensitivity(), Qt::CaseInsensitive);
    // No row expects a lookup to give XX, so finding it afterwards means the label was left alone,
    // while an empty label means it was cleared.
    m_provincia->setText(QStringLiteral("XX"));
    m_caricamento = caricamento;
    m_comune->setText(digitato);
    QCOMPARE(m_cambiato, cambiato);
    QCOMPARE(m_provincia->text(), sigla);
}

void TestCaselleComune::controllo_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<bool>("cambiato");
    QTest::addColumn<int>("risposta"); // to the unknown-municipality question; mrNone: not asked
    QTest::addColumn<bool>("esito");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("sigla");

    // Without a change by the user the text is accepted as it stands, even an unknown name, and
    // neither label nor id is written.
    QTest::newRow("non cambiato") << "Borgo Fantasma" << false << int(mrNone) << true << "Borgo Fantasma" << "XX";
    QTest::newRow("noto") << "  forli " << true << int(mrNone) << true << "Forlì" << "FC";
    QTest::newRow("omonimo con la provincia") << "castro(le)" << true << int(mrNone) << true << "Castro (LE)" << "LE";
    QTest::newRow("vuoto") << "" << true << int(mrNone) << true << "" << "";
    QTest::newRow("sconosciuto, no") << "Borgo Fantasma" << true << int(mrNo) << false << "Borgo Fantasma" << "XX";
}

void TestCaselleComune::controllo()
{
    QFETCH(QString, digitato);
    QFETCH(bool, cambiato);
    QFETCH(int, risposta);
    QFETCH(bool, esito);
    QFETCH(QString, testo);
    QFETCH(QString, sigla);

    MessaggiScriptati messaggi;
    if (risposta != mrNone)
        messaggi.accoda(risposta);
    // Raised so that setText leaves m_cambiato alone; the flag is then set by hand to what the row
    // asks for.
    m_caricamento = true;
    m_comune->setText(digitato);
    m_provincia->setText(QStringLiteral("XX"));
    m_caricamento = false;
    m_cambiato = cambiato;
    m_altro->setFocus();
    bool primaChiamata = false;
    // A value that is no valid id: if it is still there after the call, Controlla has not written
    // its result.
    int id = -7;
    const bool accettato = m_caselle->Controlla(m_comune, m_provincia, &id, &m_cambiato, [&] {
        primaChiamata = true;
        // Whatever this moves, the box gets the focus after it.
        m_altro->setFocus();
    });

    QCOMPARE(accettato, esito);
    QCOMPARE(messaggi.mostrati().size(), risposta == mrNone ? 0 : 1);
    QCOMPARE(m_comune->text(), testo);
    QCOMPARE(m_provincia->text(), sigla);
    // The callback runs on a refusal only, and before the focus returns to the edit: it moves the
    // focus to m_altro, yet m_comune has it in the end.
    QCOMPARE(primaChiamata, !esito);
    // The check's own writing into the box is no change of the user's.
    QCOMPARE(m_cambiato, !esito);
    QCOMPARE(m_caricamento, false);
    if (!esito) {
        QCOMPARE(id, -7);
        QCOMPARE(QApplication::focusWidget(), m_comune);
    } else if (!cambiato) {
        QCOMPARE(id, -7);
    } else if (testo.isEmpty()) {
        // An emptied box is a valid answer and gives id 0, unlike the unchanged one, where id
        // stays as it was.
        QCOMPARE(id, 0);
    } else {
        QCOMPARE(id, m_dati->IDComuneDaNome(testo));
        QVERIFY(id > 0);
    }
    QCOMPARE(offerti(), kElencoIniziale);
}

void TestCaselleComune::comuneAggiuntoOfferto()
{
    MessaggiScriptati messaggi;
    messaggi.accoda(mrYes);
    // Set up before Controlla, because the modal dialog holds that call until it is closed. The
    // region is chosen before the province, whose list depends on it.
    QuandoModale([](QWidget *w) {
        auto *dlg = qobject_cast<TfrmNuovoComune *>(w);
        QVERIFY(dlg);
        dlg->cmbRegione->setCurrentIndex(dlg->cmbRegione->findText(QStringLiteral("Lombardia")));
        dlg->cmbProvincia->setCurrentIndex(dlg->cmbProvincia->findText(QStringLiteral("Bergamo")));
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
    });
    QTest::keyClicks(m_comune, QStringLiteral("Nuova Atlantide"));
    QVERIFY(m_cambiato);
    int id = 0;
    QVERIFY(m_caselle->Controlla(m_comune, m_provincia, &id, &m_cambiato));
    QVERIFY(id > 0);
    QVERIFY(!m_cambiato);
    QCOMPARE(m_provincia->text(), QStringLiteral("BG"));
    // The test does not call AggiornaElenco again: the completer offers the new name, in order,
    // once Controlla has returned.
    QCOMPARE(offerti(), (QStringList{"Abano Terme", "Forlì", "Nuova Atlantide", "Zocca"}));
}

void TestCaselleComune::mostra_data()
{
    QTest::addColumn<QString>("comune"); // as IDComuneDaNome finds it; '' none
    QTest::addColumn<TCaselleComune::Nome>("nome");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("sigla");

    QTest::newRow("da mostrare") << "Forlì" << TCaselleComune::Nome::DaMostrare << "Forlì" << "FC";
    QTest::newRow("omonimo da mostrare") << "Castro (LE)" << TCaselleComune::Nome::DaMostrare << "Castro (LE)" << "LE";
    // Descrizione leaves the province out of the text, "Castro" for "Castro (LE)", while the label
    // still shows LE.
    QTest::newRow("omonimo, descrizione") << "Castro (LE)" << TCaselleComune::Nome::Descrizione << "Castro" << "LE";
    QTest::newRow("nessuno") << "" << TCaselleComune::Nome::DaMostrare << "" << "";
}

void TestCaselleComune::mostra()
{
    QFETCH(QString, comune);
    QFETCH(TCaselleComune::Nome, nome);
    QFETCH(QString, testo);
    QFETCH(QString, sigla);

    const int id = comune.isEmpty() ? 0 : m_dati->IDComuneDaNome(comune);
    QVERIFY(comune.isEmpty() || id > 0);
    // Mostra is static and gets no flag, so the caller raises m_caricamento around it; otherwise
    // its writing would count as a change by the user.
    m_caricamento = true;
    m_comune->setText(QStringLiteral("prima"));
    m_provincia->setText(QStringLiteral("XX"));
    TCaselleComune::Mostra(id, m_comune, m_provincia, nome);
    m_caricamento = false;
    QCOMPARE(m_comune->text(), testo);
    QCOMPARE(m_provincia->text(), sigla);
    QVERIFY(!m_cambiato);
}

// With the suggestions open under the box, a click on the next field, as
// the window system delivers it, lands in that field.
void TestCaselleComune::clicOltreIlSuggerimento()
{
    m_finestra->resize(300, 300);
    m_comune->setGeometry(10, 10, 200, 24);
    m_altro->setGeometry(10, 250, 200, 24);
    QVERIFY(QTest::qWaitForWindowActive(m_finestra));
    m_comune->setFocus();
    QTest::keyClicks(m_comune, "Fo");
    QVERIFY(m_comune->completer()->popup()->isVisible());
    QWindow *finestra = m_finestra->windowHandle();
    // Sent to the QWindow and not to the widget, so that Qt routes it past the open popup as it
    // would a real click. The point (20, 12) in a field placed at (10, 250) is (30, 262) in the
    // window.
    QTest::mouseClick(finestra, Qt::LeftButton, {}, finestra->mapFromGlobal(m_altro->mapToGlobal(QPoint(20, 12))));
    QVERIFY(!m_comune->completer()->popup()->isVisible());
    QCOMPARE(QApplication::focusWidget(), m_altro);
    // Typed into whatever has the focus, so the text reaches m_altro only if the one click both
    // closed the popup and moved the focus.
    QTest::keyClicks(QApplication::focusWidget(), "via");
    QCOMPARE(m_altro->text(), QStringLiteral("via"));
}

QTEST_MAIN(TestCaselleComune)
#include "tst_casellecomune.moc"
