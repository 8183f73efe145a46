/*
 * Tests CheckComune and the TfrmNuovoComune dialog it opens for a name the archive lacks. A test
 * writes a name into an edit, queues the answers to the message boxes and, where the dialog is
 * expected, registers a handler that operates it while CheckComune is blocked. Afterwards it
 * compares the returned id, the two edits, the row count of Comuni, the global ElencoComuni and
 * the messages shown. A refusal has to leave id, province and list as they were, which is why the
 * tests start from recognisable values such as -7 and XX. The other cases cover failing reads and
 * writes, names shared by several municipalities and rows added through another connection.
 */
#include "core/archivi/Archivio.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/geografia/FrmNuovoComune.h"
#include "platform/Messaggi.h"
#include "platform/SqliteItaliano.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// What the user does in the new-municipality dialog.
enum class Dialogo { Nessuno, Conferma, Annulla, Esc };

const QString kDomanda = QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?");
// In alphabetical order and much shorter than the archive: L'Aquila, for one, is found by
// CheckComune though it is not listed here.
const QStringList kComuniIniziali{QStringLiteral("Abano Terme"), QStringLiteral("Forlì"), QStringLiteral("Zocca")};
}
// Lets the enum be used as a data column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Dialogo)

class TestNuovoComune : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkComune_data();
    void checkComune();
    void dialogoRifiuta_data();
    void dialogoRifiuta();
    void erroreInserimento();
    void ricercaFallita_data();
    void ricercaFallita();
    void regioniEProvince_data();
    void regioniEProvince();
    void comuneAggiuntoAltrove_data();
    void comuneAggiuntoAltrove();
    void omonimoSenzaProvincia_data();
    void omonimoSenzaProvincia();
    void nuovoOmonimo_data();
    void nuovoOmonimo();
    void andataERitorno_data();
    void andataERitorno();

private:
    int contaComuni();

    std::unique_ptr<AmbienteTest> m_amb;
    TfrmDatiStile *m_dati = nullptr;
    QWidget *m_finestra = nullptr;
    QLineEdit *m_comune = nullptr;
    QLineEdit *m_provincia = nullptr;
};

// Runs before each data row, so municipalities, triggers or renamed tables left by one row are met
// with a newly prepared environment in the next.
void TestNuovoComune::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    ElencoComuni = kComuniIniziali;

    // An editing window with a municipality edit and its province beside it.
    m_finestra = new QWidget;
    m_comune = new QLineEdit(m_finestra);
    m_provincia = new QLineEdit(m_finestra);
    // No row expects XX from a lookup. Finding it after a call shows that the province was not
    // written, whereas an empty text shows that it was cleared.
    m_provincia->setText(QStringLiteral("XX"));
    m_finestra->show();
}

void TestNuovoComune::cleanup()
{
    // The window goes before the archive object, and that one before the environment that prepared
    // its files. The list is global and would otherwise carry added names into the next test.
    delete m_finestra;
    m_finestra = nullptr;
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
    ElencoComuni.clear();
}

// Counts through the same connection the tested code is given. A failed query gives -1, which no
// real count can be.
int TestNuovoComune::contaComuni()
{
    QSqlQuery q(m_dati->cnStandards());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Comuni")) && q.next() ? q.value(0).toInt() : -1;
}

void TestNuovoComune::checkComune_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<int>("risposta");        // to the question; mrNone: not asked
    QTest::addColumn<Dialogo>("dialogo");
    QTest::addColumn<QString>("nomeNelDialogo"); // retyped in the dialog; '' keeps it
    QTest::addColumn<QString>("regione");
    QTest::addColumn<QString>("provincia");    // chosen in the dialog; '' none
    QTest::addColumn<bool>("esito");
    QTest::addColumn<QString>("testo");         // of the edit afterwards
    QTest::addColumn<QString>("sigla");         // of the province edit afterwards
    QTest::addColumn<QStringList>("elenco");

    const QStringList invariato = kComuniIniziali;
    QTest::newRow("noto") << "Forlì" << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                          << true << "Forlì" << "FC" << invariato;
    // Case, accent and outer spaces do not matter to the search, and the stored spelling is
    // written back: "  FORLI " becomes "Forlì".
    QTest::newRow("noto, maiuscole senza accento e spazi") << "  FORLI " << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                                                          << true << "Forlì" << "FC" << invariato;
    QTest::newRow("noto con apostrofo") << "l'aquila" << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                                        << true << "L'Aquila" << "AQ" << invariato;
    // Blank input counts as no municipality: it is accepted with id 0 and the province is cleared,
    // but the three spaces stay in the edit.
    QTest::newRow("vuoto") << "   " << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                           << true << "   " << "" << invariato;
    // Answering no ends the check before any dialog, with text and province untouched.
    QTest::newRow("sconosciuto, no") << "Borgo Fantasma" << int(mrNo) << Dialogo::Nessuno << "" << "" << ""
                                     << false << "Borgo Fantasma" << "XX" << invariato;
    QTest::newRow("sconosciuto, sì, annulla") << "Borgo Fantasma" << int(mrYes) << Dialogo::Annulla << "" << "" << ""
                                              << false << "Borgo Fantasma" << "XX" << invariato;
    QTest::newRow("sconosciuto, sì, esc") << "Borgo Fantasma" << int(mrYes) << Dialogo::Esc << "" << "" << ""
                                          << false << "Borgo Fantasma" << "XX" << invariato;
    // The outer spaces are still there when the dialog opens and are gone from the stored name. In
    // the list È sorts as E, between Abano Terme and Forlì, and not after Z as its character code
    // would put it.
    QTest::newRow("aggiunto con provincia")
        << "  Èrbanova di Sopra " << int(mrYes) << Dialogo::Conferma << "" << "Lombardia" << "Bergamo"
        << true << "Èrbanova di Sopra" << "BG"
        << QStringList{"Abano Terme", "Èrbanova di Sopra", "Forlì", "Zocca"};
    // The province is optional: the row is stored with IDProvincia 0 and the province edit ends up
    // empty.
    QTest::newRow("aggiunto senza provincia")
        << "Nuova Atlantide" << int(mrYes) << Dialogo::Conferma << "" << "" << ""
        << true << "Nuova Atlantide" << ""
        << QStringList{"Abano Terme", "Forlì", "Nuova Atlantide", "Zocca"};
    QTest::newRow("omonimo con la provincia") << "Castro (LE)" << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                                              << true << "Castro (LE)" << "LE" << invariato;
    // The province in brackets is recognised without the space and in lower case, and the edit
    // gets the canonical form "Castro (LE)".
    QTest::newRow("omonimo, minuscole e senza spazio") << " castro(le)" << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                                                       << true << "Castro (LE)" << "LE" << invariato;
    QTest::newRow("omonimo, l'altra provincia") << "calliano (at)" << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                                                << true << "Calliano (AT)" << "AT" << invariato;
    // The bare name is enough here: a suppressed namesake does not make the current municipality
    // ambiguous.
    QTest::newRow("corrente con omonimo soppresso") << "sovizzo" << int(mrNone) << Dialogo::Nessuno << "" << "" << ""
                                                    << true << "Sovizzo" << "VI" << invariato;
    // The name confirmed in the dialog wins over the one first typed: it is stored, listed and
    // written back into the edit.
    QTest::newRow("nome corretto nel dialogo")
        << "Borgo Fantsma" << int(mrYes) << Dialogo::Conferma << "Borgo Fantasma" << "Sardegna" << "Cagliari"
        << true << "Borgo Fantasma" << "CA"
        << QStringList{"Abano Terme", "Borgo Fantasma", "Forlì", "Zocca"};
}

void TestNuovoComune::checkComune()
{
    QFETCH(QString, digitato);
    QFETCH(int, risposta);
    QFETCH(Dialogo, dialogo);
    QFETCH(QString, nomeNelDialogo);
    QFETCH(QString, regione);
    QFETCH(QString, provincia);
    QFETCH(bool, esito);
    QFETCH(QString, testo);
    QFETCH(QString, sigla);
    QFETCH(QStringList, elenco);

    MessaggiScriptati messaggi;
    // The answer has to be queued before CheckComune is called, since the question comes up inside
    // that call.
    if (risposta != mrNone)
        messaggi.accoda(risposta);
    m_comune->setText(digitato);
    const int righePrima = contaComuni();
    QString nomeMostrato;
    bool fuocoSulNome = false;
    if (dialogo != Dialogo::Nessuno) {
        // Registered ahead of the call that opens the dialog. The lambda may capture locals by
        // reference because the dialog runs and closes within CheckComune, while this function is
        // still active.
        QuandoModale([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmNuovoComune *>(w);
            QVERIFY(dlg);
            // Copied out for comparison later: the dialog is not reachable after the call, and a
            // failed check in the lambda would leave only the lambda, not the test.
            nomeMostrato = dlg->txtNomeComune->text();
            fuocoSulNome = QApplication::focusWidget() == dlg->txtNomeComune;
            if (!nomeNelDialogo.isEmpty()) {
                dlg->txtNomeComune->clear();
                QTest::keyClicks(dlg->txtNomeComune, nomeNelDialogo);
            }
            // The region comes first, as choosing it refills the province list in which the next
            // lookup is made.
            if (!regione.isEmpty())
                dlg->cmbRegione->setCurrentIndex(dlg->cmbRegione->findText(regione));
            if (!provincia.isEmpty())
                dlg->cmbProvincia->setCurrentIndex(dlg->cmbProvincia->findText(provincia));
            switch (dialogo) {
            case Dialogo::Conferma:
                QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
                break;
            case Dialogo::Annulla:
                QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
                break;
            default:
                QTest::keyClick(dlg, Qt::Key_Escape);
                break;
            }
        });
    }
    // The starting value is no valid id, so the checks below can tell an id left alone from the 0
    // given for blank input.
    int id = -7;
    QCOMPARE(CheckComune(*m_dati, m_comune, m_provincia, id), esito);

    if (risposta == mrNone) {
        QCOMPARE(messaggi.testi(), QStringList());
    } else {
        QCOMPARE(messaggi.testi(), QStringList{kDomanda});
        QCOMPARE(messaggi.mostrati().first().tipo, mtConfirmation);
        QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    }
    if (dialogo != Dialogo::Nessuno) {
        // The dialog opens with the name exactly as typed, outer spaces included, and with the
        // focus on it for correction.
        QCOMPARE(nomeMostrato, digitato);
        QVERIFY(fuocoSulNome);
    }
    QCOMPARE(m_comune->text(), testo);
    QCOMPARE(m_provincia->text(), sigla);
    QCOMPARE(ElencoComuni, elenco);

    // A row is added only when the dialog was confirmed and the check succeeded; every other path
    // must leave the count as it was.
    const bool aggiunto = esito && dialogo == Dialogo::Conferma;
    QCOMPARE(contaComuni(), righePrima + (aggiunto ? 1 : 0));
    if (!esito) {
        QCOMPARE(id, -7);
    } else if (testo.trimmed().isEmpty()) {
        QCOMPARE(id, 0);
    } else if (!aggiunto) {
        QVERIFY(id > 0);
        // For a known name the id has to be the one the archive gives for the text now in the
        // edit, so text and id agree.
        QCOMPARE(id, m_dati->IDComuneDaNome(testo));
    } else {
        QSqlQuery q(m_dati->cnStandards());
        // Read back by the returned id, which proves that the id belongs to the new row and not
        // merely that some row was added.
        q.prepare(QStringLiteral("SELECT Descrizione, IDProvincia, Soppresso, Estero FROM Comuni WHERE IDComune = ?"));
        q.addBindValue(id);
        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toString(), testo);
        QCOMPARE(m_dati->IDProvincia2Sigla(q.value(1).toInt()), sigla);
        // True on both sides or on neither: IDProvincia is 0 exactly when no province was chosen
        // in the dialog.
        QCOMPARE(q.value(1).toInt() == 0, provincia.isEmpty());
        // The new municipality has neither the Soppresso nor the Estero flag set.
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toInt(), 0);
        // Found from now on, as any other.
        messaggi.svuota();
        int ancora = 0;
        // The upper-case text makes the second check go through the search again, and the messages
        // were emptied before it, so any question shown now would be noticed. The null province
        // edit shows that this argument is optional.
        m_comune->setText(testo.toUpper());
        QVERIFY(CheckComune(*m_dati, m_comune, nullptr, ancora));
        QCOMPARE(ancora, id);
        QCOMPARE(messaggi.testi(), QStringList());
    }
}

// Names the dialog must turn down, each with its message. The comparison is as tolerant as in
// CheckComune, so "forli" counts as the existing Forlì and blanks count as no name.
void TestNuovoComune::dialogoRifiuta_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("messaggio");
    const QString esiste = QStringLiteral("Il Comune esiste già nell'archivio");
    const QString vuoto = QStringLiteral("Inserire il nome del nuovo Comune");
    QTest::newRow("esistente") << "Sovizzo" << esiste;
    QTest::newRow("esistente, maiuscole e spazi") << "  l'AQUILA " << esiste;
    QTest::newRow("esistente senza accento") << "forli" << esiste;
    QTest::newRow("vuoto") << "" << vuoto;
    QTest::newRow("solo spazi") << "    " << vuoto;
}

void TestNuovoComune::dialogoRifiuta()
{
    QFETCH(QString, nome);
    QFETCH(QString, messaggio);
    MessaggiScriptati messaggi;
    messaggi.accoda(mrYes);
    m_comune->setText(QStringLiteral("Borgo Fantasma"));
    const int righePrima = contaComuni();
    bool apertoDopoConferma = false;
    QStringList testiDopoConferma;
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmNuovoComune *>(w);
        QVERIFY(dlg);
        // The dialog opens with the name already typed, so it is emptied first or the keys would
        // be added to it.
        dlg->txtNomeComune->clear();
        QTest::keyClicks(dlg->txtNomeComune, nome);
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
        // Noted between the two clicks: the refusal must leave the dialog open for a correction.
        // Annulla then closes it, without which CheckComune would not return.
        apertoDopoConferma = dlg->isVisible();
        testiDopoConferma = messaggi.testi();
        QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    int id = -7;
    QVERIFY(!CheckComune(*m_dati, m_comune, m_provincia, id));
    QVERIFY(apertoDopoConferma);
    // The question comes first and the refusal second, which is why the message type below is read
    // at index 1.
    QCOMPARE(testiDopoConferma, (QStringList{kDomanda, messaggio}));
    // The plain message window.
    QCOMPARE(messaggi.mostrati().at(1).tipo, mtCustom);
    QCOMPARE(contaComuni(), righePrima);
    QCOMPARE(ElencoComuni, kComuniIniziali);
    QCOMPARE(id, -7);
}

void TestNuovoComune::erroreInserimento()
{
    QSqlQuery q(m_dati->cnStandards());
    // The trigger makes inserts into Comuni fail while reads still work. The search therefore
    // finds nothing as usual, the dialog opens, and the failure comes only when the new row is
    // stored.
    QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER ComuniSolaLettura BEFORE INSERT ON Comuni "
                                   "BEGIN SELECT RAISE(ABORT, 'archivio in sola lettura'); END")),
             qPrintable(q.lastError().text()));
    MessaggiScriptati messaggi;
    messaggi.accoda(mrYes);
    m_comune->setText(QStringLiteral("Borgo Fantasma"));
    bool apertoDopoConferma = false;
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmNuovoComune *>(w);
        QVERIFY(dlg);
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
        apertoDopoConferma = dlg->isVisible();
        // Confermato may be set only once the row is stored, not by the click alone.
        QVERIFY(!dlg->Confermato);
        QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    int id = -7;
    QVERIFY(!CheckComune(*m_dati, m_comune, m_provincia, id));
    QVERIFY(apertoDopoConferma);
    // One question and one error. The error is expected to carry the database's own text, here the
    // one raised by the trigger, after the fixed opening.
    QCOMPARE(messaggi.mostrati().size(), 2);
    const auto &errore = messaggi.mostrati().at(1);
    QVERIFY2(errore.testo.startsWith(QStringLiteral("Impossibile inserire il nuovo Comune nell'archivio")), qPrintable(errore.testo));
    QVERIFY(errore.testo.contains(QStringLiteral("archivio in sola lettura")));
    QCOMPARE(errore.tipo, mtError);
    // A failed insert must not reach the shared list, nor the edits or the id checked next.
    QCOMPARE(ElencoComuni, kComuniIniziali);
    QCOMPARE(m_comune->text(), QStringLiteral("Borgo Fantasma"));
    QCOMPARE(m_provincia->text(), QStringLiteral("XX"));
    QCOMPARE(id, -7);
}

void TestNuovoComune::ricercaFallita_data()
{
    QTest::addColumn<bool>("dalDialogo");
    QTest::newRow("controllo del comune") << false;
    QTest::newRow("conferma del dialogo") << true;
}

// An archive that cannot be read is reported as such: the user is neither
// asked to add a municipality that may well be there nor allowed to store it.
void TestNuovoComune::ricercaFallita()
{
    // Picks one of the two places that search the archive: CheckComune itself or the confirmation
    // in the dialog.
    QFETCH(bool, dalDialogo);
    MessaggiScriptati messaggi;
    std::unique_ptr<TfrmNuovoComune> dlg;
    if (dalDialogo) {
        // Created and shown while the archive is still whole, so that the failure hits the
        // confirmation and not the opening. NomeComune is set before show().
        dlg = std::make_unique<TfrmNuovoComune>(*m_dati);
        dlg->NomeComune = QStringLiteral("Forlì");
        dlg->show();
    }
    QSqlQuery q(m_dati->cnStandards());
    // Statements that name Comuni fail from here on although the connection stays open, which is
    // different from a search that finds nothing.
    QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Comuni RENAME TO ComuniAltrove")), qPrintable(q.lastError().text()));
    m_comune->setText(QStringLiteral("Forlì"));
    int id = -7;
    if (dalDialogo) {
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->Confermato);
    } else {
        QVERIFY(!CheckComune(*m_dati, m_comune, m_provincia, id));
    }
    // No answer is queued, and the error must be the only message: asking whether to add the name
    // would mean that the failed search was taken for "not found".
    QCOMPARE(messaggi.mostrati().size(), 1);
    QVERIFY2(messaggi.mostrati().first().testo.startsWith(QStringLiteral("Impossibile cercare il Comune nell'archivio")),
             qPrintable(messaggi.mostrati().first().testo));
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    QCOMPARE(id, -7);
    QCOMPARE(m_provincia->text(), QStringLiteral("XX"));
    QCOMPARE(ElencoComuni, kComuniIniziali);
}

void TestNuovoComune::regioniEProvince_data()
{
    QTest::addColumn<QString>("regione");
    QTest::addColumn<QStringList>("province");
    QTest::newRow("Abruzzo") << "Abruzzo" << QStringList{"Chieti", "L'Aquila", "Pescara", "Teramo"};
    // A region whose only province bears the same name: the list has one entry, and even that one
    // is not chosen automatically.
    QTest::newRow("Valle d'Aosta") << "Valle d'Aosta/Vallée d'Aoste" << QStringList{"Valle d'Aosta/Vallée d'Aoste"};
    QTest::newRow("Sardegna") << "Sardegna" << QStringList{"Cagliari", "Nuoro", "Oristano", "Sassari", "Sud Sardegna"};
    // The seed has no province outside a region.
    QTest::newRow("Altro") << "Altro" << QStringList{};
}

void TestNuovoComune::regioniEProvince()
{
    QFETCH(QString, regione);
    QFETCH(QStringList, province);
    MessaggiScriptati messaggi;
    // Shown with show() and not run as a modal dialog, so the test can look at it directly without
    // a handler.
    TfrmNuovoComune dlg(*m_dati);
    dlg.NomeComune = QStringLiteral("Borgo Fantasma");
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Nuovo Comune"));
    // Neither a close button nor minimise and maximise buttons may appear in the title bar.
    QVERIFY(!(dlg.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(dlg.lblNomeComune->text(), QStringLiteral("Nome del comune"));
    QCOMPARE(dlg.lblProvincia->text(), QStringLiteral("Provincia"));
    QCOMPARE(dlg.lblRegione->text(), QStringLiteral("Regione"));
    QCOMPARE(dlg.btAnnulla->text(), QStringLiteral("Annulla"));
    QCOMPARE(dlg.btConferma->text(), QStringLiteral("Conferma"));
    QCOMPARE(dlg.txtNomeComune->text(), QStringLiteral("Borgo Fantasma"));

    // Regions in alphabetical order, "Altro" last; the first one shown with
    // its provinces, none of them chosen.
    QCOMPARE(dlg.cmbRegione->count(), 21);
    QCOMPARE(dlg.cmbRegione->itemText(0), QStringLiteral("Abruzzo"));
    QCOMPARE(dlg.cmbRegione->itemText(19), QStringLiteral("Veneto"));
    QCOMPARE(dlg.cmbRegione->itemText(20), QStringLiteral("Altro"));
    QCOMPARE(dlg.cmbRegione->itemData(20).toInt(), 0);
    QCOMPARE(dlg.cmbRegione->currentIndex(), 0);
    // Abruzzo is current on opening, so its four provinces are already listed.
    QCOMPARE(dlg.cmbProvincia->count(), 4);
    QCOMPARE(dlg.cmbProvincia->currentIndex(), -1);

    // For the Abruzzo row the index does not change and no signal is sent, so that row checks the
    // list built on opening; the others check the refill.
    dlg.cmbRegione->setCurrentIndex(dlg.cmbRegione->findText(regione));
    QStringList elencate;
    for (int i = 0; i < dlg.cmbProvincia->count(); ++i)
        elencate << dlg.cmbProvincia->itemText(i);
    QCOMPARE(elencate, province);
    // A non-editable QComboBox selects its first item when filled, so the dialog has to reset the
    // index after each refill; otherwise a province nobody chose could be stored.
    QCOMPARE(dlg.cmbProvincia->currentIndex(), -1);
    QCOMPARE(messaggi.testi(), QStringList());
}

void TestNuovoComune::comuneAggiuntoAltrove_data()
{
    QTest::addColumn<int>("idProvincia");
    QTest::addColumn<QString>("sigla");
    // The number goes straight into IDProvincia; the second row uses 0, no province, and expects
    // an empty province edit.
    QTest::newRow("con provincia") << 16 << "BG";
    QTest::newRow("senza provincia") << 0 << "";
}

void TestNuovoComune::comuneAggiuntoAltrove()
{
    QFETCH(int, idProvincia);
    QFETCH(QString, sigla);
    // Another workstation adds a municipality to the shared archive while
    // this one is running.
    int idNuovo = 0;
    {
        // A named connection of its own beside the one in m_dati, on the same archive file. The
        // inner block destroys the connection and query objects before removeDatabase, which Qt
        // requires for a connection no longer in use.
        QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altraPostazione"));
        altra.setDatabaseName(PercorsoArchivio(gConfig->Archivi, TipoArchivio::Standards));
        QVERIFY(altra.open());
        // SQLite functions belong to one connection, so those registered for m_dati do not exist
        // on this one.
        QVERIFY(RegistraFunzioniItaliane(altra));
        QSqlQuery q(altra);
        q.prepare(QStringLiteral("INSERT INTO Comuni (Descrizione, IDProvincia) VALUES ('Borgo Remoto', ?)"));
        q.addBindValue(idProvincia);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        idNuovo = q.lastInsertId().toInt();
        q.finish();
        altra.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("altraPostazione"));

    MessaggiScriptati messaggi;
    // The name is not in ElencoComuni, which was filled before the insert. Finding it without a
    // question shows that the search reads the archive and not the list.
    m_comune->setText(QStringLiteral("borgo remoto"));
    int id = -7;
    QVERIFY(CheckComune(*m_dati, m_comune, m_provincia, id));
    QCOMPARE(id, idNuovo);
    QCOMPARE(m_comune->text(), QStringLiteral("Borgo Remoto"));
    QCOMPARE(m_provincia->text(), sigla);
    QCOMPARE(messaggi.testi(), QStringList());
}

void TestNuovoComune::omonimoSenzaProvincia_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("messaggio");
    // The message uses the stored spelling, so "  san teodoro " is reported as "San Teodoro", with
    // one of the namesakes as the example.
    QTest::newRow("Castro") << "Castro"
                            << "Esistono più comuni di nome \"Castro\": indicare anche la provincia, ad esempio \"Castro (LE)\".";
    QTest::newRow("minuscole e spazi") << "  san teodoro "
                                       << "Esistono più comuni di nome \"San Teodoro\": indicare anche la provincia, "
                                          "ad esempio \"San Teodoro (SS)\".";
}

// A bare name shared by several current municipalities is neither taken for
// the first of them nor offered as a new one: the user adds the province.
void TestNuovoComune::omonimoSenzaProvincia()
{
    QFETCH(QString, digitato);
    QFETCH(QString, messaggio);
    MessaggiScriptati messaggi;
    m_comune->setText(digitato);
    // Moved away from the municipality edit, so that finding the focus there afterwards is the
    // work of CheckComune.
    m_provincia->setFocus();
    const int righePrima = contaComuni();
    int id = -7;
    QVERIFY(!CheckComune(*m_dati, m_comune, m_provincia, id));
    // The hint is the only message: the question about adding the name must not appear.
    QCOMPARE(messaggi.testi(), QStringList{messaggio});
    QCOMPARE(messaggi.mostrati().first().tipo, mtCustom);
    // Asks the window and not the application, so the answer does not depend on the window being
    // active.
    QCOMPARE(m_finestra->focusWidget(), m_comune);
    QCOMPARE(id, -7);
    QCOMPARE(m_comune->text(), digitato);
    QCOMPARE(m_provincia->text(), QStringLiteral("XX"));
    QCOMPARE(contaComuni(), righePrima);
    QCOMPARE(ElencoComuni, kComuniIniziali);
}

void TestNuovoComune::nuovoOmonimo_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("nomeNelDialogo"); // retyped; '' keeps it
    QTest::addColumn<QString>("regione");        // chosen; '' keeps the dialog's choice
    QTest::addColumn<QString>("provincia");
    QTest::addColumn<QString>("provinciaMostrata"); // chosen when the dialog opens
    QTest::addColumn<bool>("aggiunto");
    // The typed text is split when the dialog opens: "Forlì" goes into the name field and MI
    // selects Milano in the province list.
    QTest::newRow("scritto con la provincia") << "Forlì (MI)" << "" << "" << "" << "Milano" << true;
    QTest::newRow("senza spazio, sigla minuscola") << "Forlì(mi)" << "" << "" << "" << "Milano" << true;
    QTest::newRow("ridigitato, altra provincia") << "Borgo Fantasma" << "Forlì" << "Lombardia" << "Milano" << "" << true;
    // Here the province is given only within the name retyped in the dialog and nothing is chosen
    // in the lists; the result is still "Forlì (MI)".
    QTest::newRow("ridigitato con la provincia") << "Borgo Fantasma" << "Forlì (MI)" << "" << "" << "" << true;
    // The same name in the same province is a duplicate and is refused; only a different province
    // makes a namesake.
    QTest::newRow("stessa provincia") << "Borgo Fantasma" << "Forlì" << "Emilia-Romagna" << "Forlì-Cesena" << "" << false;
}

// A name added in another province makes both homonyms: each is offered and
// found with its province from then on, the bare name no more.
void TestNuovoComune::nuovoOmonimo()
{
    QFETCH(QString, digitato);
    QFETCH(QString, nomeNelDialogo);
    QFETCH(QString, regione);
    QFETCH(QString, provincia);
    QFETCH(QString, provinciaMostrata);
    QFETCH(bool, aggiunto);
    // Taken while the bare name still has one owner: once the second Forlì is added, the same
    // lookup gives 0.
    const int idForli = m_dati->IDComuneDaNome(QStringLiteral("Forlì"));
    QVERIFY(idForli > 0);
    MessaggiScriptati messaggi;
    messaggi.accoda(mrYes);
    m_comune->setText(digitato);
    const int righePrima = contaComuni();
    QString nomeMostrato, provinciaAllApertura;
    QStringList testiDopoConferma;
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmNuovoComune *>(w);
        QVERIFY(dlg);
        nomeMostrato = dlg->txtNomeComune->text();
        // Empty when no province is chosen, since the current index is then -1.
        provinciaAllApertura = dlg->cmbProvincia->currentText();
        if (!nomeNelDialogo.isEmpty())
            dlg->txtNomeComune->setText(nomeNelDialogo);
        if (!regione.isEmpty())
            dlg->cmbRegione->setCurrentIndex(dlg->cmbRegione->findText(regione));
        if (!provincia.isEmpty())
            dlg->cmbProvincia->setCurrentIndex(dlg->cmbProvincia->findText(provincia));
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
        testiDopoConferma = messaggi.testi();
        // A successful confirmation has already closed the dialog. After a refusal it is still
        // open and has to be cancelled for CheckComune to return.
        if (dlg->isVisible())
            QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    int id = -7;
    QCOMPARE(CheckComune(*m_dati, m_comune, m_provincia, id), aggiunto);
    QCOMPARE(provinciaAllApertura, provinciaMostrata);
    // An empty column means the name was typed with its province, so the dialog shows it without
    // the brackets; in the other rows it shows the typed text unchanged.
    if (nomeNelDialogo.isEmpty())
        QCOMPARE(nomeMostrato, QStringLiteral("Forlì"));
    else
        QCOMPARE(nomeMostrato, digitato);
    QCOMPARE(contaComuni(), righePrima + (aggiunto ? 1 : 0));
    if (!aggiunto) {
        QCOMPARE(testiDopoConferma, (QStringList{kDomanda, QStringLiteral("Il Comune esiste già nell'archivio")}));
        QCOMPARE(id, -7);
        QCOMPARE(ElencoComuni, kComuniIniziali);
        // After a refusal the bare name is still unique and still leads to the original
        // municipality.
        QCOMPARE(m_dati->IDComuneDaNome(QStringLiteral("Forlì")), idForli);
        return;
    }
    QCOMPARE(testiDopoConferma, QStringList{kDomanda});
    QVERIFY(id > 0 && id != idForli);
    QCOMPARE(m_comune->text(), QStringLiteral("Forlì (MI)"));
    QCOMPARE(m_provincia->text(), QStringLiteral("MI"));
    // Adding the namesake also renames the old entry: "Forlì" gives way to "Forlì (FC)", and the
    // new "Forlì (MI)" follows it.
    QCOMPARE(ElencoComuni, (QStringList{"Abano Terme", "Forlì (FC)", "Forlì (MI)", "Zocca"}));

    // Each found with its province; the bare name asks which.
    QCOMPARE(m_dati->IDComuneDaNome(QStringLiteral("forlì (fc)")), idForli);
    QCOMPARE(m_dati->IDComuneDaNome(QStringLiteral("Forli (MI)")), id);
    // An ambiguous name gives 0, the same as no municipality, so the caller cannot take the first
    // match by mistake.
    QCOMPARE(m_dati->IDComuneDaNome(QStringLiteral("Forlì")), 0);
    QCOMPARE(m_dati->NomeComuneDaMostrare(idForli), QStringLiteral("Forlì (FC)"));
    // The names read from the archive must agree with the updated ElencoComuni, or the offered
    // names would change once the list is loaded again.
    const QStringList nomi = m_dati->NomiComuni();
    QVERIFY(nomi.contains(QStringLiteral("Forlì (FC)")));
    QVERIFY(nomi.contains(QStringLiteral("Forlì (MI)")));
    QVERIFY(!nomi.contains(QStringLiteral("Forlì")));
    messaggi.svuota();
    int ancora = -7;
    m_comune->setText(QStringLiteral("Forlì"));
    // With two owners the bare name is refused and id stays untouched; the user gets the hint
    // naming a province, not the offer to add it.
    QVERIFY(!CheckComune(*m_dati, m_comune, m_provincia, ancora));
    QCOMPARE(messaggi.testi(),
             QStringList{"Esistono più comuni di nome \"Forlì\": indicare anche la provincia, ad esempio \"Forlì (MI)\"."});
    QCOMPARE(ancora, -7);
}

void TestNuovoComune::andataERitorno_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("mostrato");
    QTest::newRow("nome unico") << "Forlì" << "Forlì";
    QTest::newRow("omonimo") << "Castro (LE)" << "Castro (LE)";
    QTest::newRow("l'altro omonimo") << "Castro (BG)" << "Castro (BG)";
    // A suppressed municipality too must be shown with its province, or its text would not lead
    // back to the same id.
    QTest::newRow("soppresso di altra provincia") << "Armo (TN)" << "Armo (TN)";
}

// A stored id shown in an edit and checked again, unchanged, keeps its id.
void TestNuovoComune::andataERitorno()
{
    QFETCH(QString, nome);
    QFETCH(QString, mostrato);
    MessaggiScriptati messaggi;
    const int idSalvato = m_dati->IDComuneDaNome(nome);
    QVERIFY(idSalvato > 0);
    // NomeComuneDaMostrare has to give a text that the search resolves to the same row. With a
    // bare "Castro" the check would refuse a record nobody had edited.
    m_comune->setText(m_dati->NomeComuneDaMostrare(idSalvato));
    QCOMPARE(m_comune->text(), mostrato);
    int id = idSalvato;
    QVERIFY(CheckComune(*m_dati, m_comune, m_provincia, id));
    QCOMPARE(id, idSalvato);
    QCOMPARE(m_comune->text(), mostrato);
    // Rechecking an unchanged record has to be silent: neither the question nor the hint about the
    // province.
    QCOMPARE(messaggi.testi(), QStringList());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestNuovoComune)
#include "tst_nuovocomune.moc"
