/*
 * Checks the message boxes from two sides: boxes that are only built, to inspect buttons,
 * captions, fonts and geometry, and boxes really shown, to check the code they answer. A shown box
 * blocks its caller, so the action that answers it is registered beforehand and runs while the box
 * is open. Installing a scripted provider replaces the real box for as long as the provider lives,
 * so its scope decides which of the two a call reaches.
 */
#include "platform/Aiuto.h"
#include "platform/MessageForm.h"
#include "platform/Messaggi.h"
#include "platform/FrmGuida.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// Lets a TipoDialogo travel through a test data column; it must stand at global scope, ahead of
// the functions that use it as one.
Q_DECLARE_METATYPE(TipoDialogo)

namespace {
// Builds a box without showing it; the caller owns it and it is deleted when the pointer goes out
// of scope.
std::unique_ptr<TMessageForm> crea(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti)
{
    return std::unique_ptr<TMessageForm>(CreaDialogoMessaggio(testo, tipo, pulsanti));
}

QStringList nomiPulsanti(const QWidget *dlg)
{
    QList<QPushButton *> b = dlg->findChildren<QPushButton *>();
    // findChildren follows the object tree, not the screen, so sorting by x gives the
    // left-to-right order a user sees.
    std::sort(b.begin(), b.end(), [](auto *a, auto *c) { return a->x() < c->x(); });
    QStringList nomi;
    for (auto *p : b)
        nomi << p->objectName();
    return nomi;
}

// Returns an empty name when no button is the default, so a missing default fails the comparison
// instead of crashing.
QString nomePredefinito(const QWidget *dlg)
{
    for (auto *b : dlg->findChildren<QPushButton *>())
        if (b->isDefault())
            return b->objectName();
    return QString();
}

// Shows the box through MessaggioDlgPos (no provider installed: the real
// dialog) and lets azione answer it.
int rispondi(Pulsanti pulsanti, std::function<void(QWidget *)> azione, int x = -1, int y = -1)
{
    // Has to be registered first: the next call does not return until the box has been answered.
    QuandoModale(std::move(azione));
    return MessaggioDlgPos(QStringLiteral("Domanda di prova"), mtConfirmation, pulsanti, 0, x, y, QString());
}

int larghezzaSchermo() { return QGuiApplication::primaryScreen()->geometry().width(); }
} // namespace

class TestMessaggi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void pulsantiPredefinitoEdEsc_data();
    void pulsantiPredefinitoEdEsc();
    void ciascunPulsanteRispondeIlSuoCodice_data();
    void ciascunPulsanteRispondeIlSuoCodice();
    void chiudereLaFinestraDa2_data();
    void chiudereLaFinestraDa2();
    void titoloEIconaPerTipo_data();
    void titoloEIconaPerTipo();
    void testoLungoVaACapoAMetaSchermo();
    void testoBreveLargoQuantoIPulsanti();
    void pulsantiLarghiQuantoLaDidascaliaPiuLunga();
    void posizione_data();
    void posizione();
    void aiutoApreLaPaginaSenzaChiudere_data();
    void aiutoApreLaPaginaSenzaChiudere();
    void fornitoreScriptatoRegistraERisponde();
};

void TestMessaggi::initTestCase()
{
    // A box of type mtCustom has no title of its own and shows this name, so the "personalizzato"
    // row must carry the same text.
    QApplication::setApplicationDisplayName(QStringLiteral("Ocupra Prova"));
}

// Taken together, the rows fix the priorities. The default is OK if present, then Yes, then Retry;
// Esc answers Cancel if present, then No, then OK, and mrCancel when none of them is there.
void TestMessaggi::pulsantiPredefinitoEdEsc_data()
{
    // The flags are stored as plain unsigned, and QFETCH must name exactly the type of the column,
    // or the test aborts.
    QTest::addColumn<unsigned>("pulsanti");
    QTest::addColumn<QStringList>("ordine");
    QTest::addColumn<QString>("predefinito");
    QTest::addColumn<int>("esc");
    QTest::addColumn<int>("invio");

    QTest::newRow("si no annulla") << unsigned(mbYes | mbNo | mbCancel)
        << QStringList{"Yes", "No", "Cancel"} << "Yes" << int(mrCancel) << int(mrYes);
    QTest::newRow("si no") << unsigned(mbYes | mbNo) << QStringList{"Yes", "No"} << "Yes" << int(mrNo) << int(mrYes);
    // With OK alone, Esc and Enter both give mrOk; closing the window of the same box gives
    // mrCancel instead, as chiudereLaFinestraDa2 checks.
    QTest::newRow("ok") << unsigned(mbOK) << QStringList{"OK"} << "OK" << int(mrOk) << int(mrOk);
    // The flags are combined as Cancel then OK, yet OK must stand first: the layout has its own
    // order, whatever the order in the expression.
    QTest::newRow("ok annulla") << unsigned(mbCancel | mbOK) << QStringList{"OK", "Cancel"} << "OK"
        << int(mrCancel) << int(mrOk);
    QTest::newRow("riprova annulla") << unsigned(mbRetry | mbCancel) << QStringList{"Cancel", "Retry"} << "Retry"
        << int(mrCancel) << int(mrRetry);
    // Neither Cancel, No nor OK: Esc closes the box as the title bar does.
    QTest::newRow("interrompi riprova ignora") << unsigned(mbAbort | mbRetry | mbIgnore)
        << QStringList{"Abort", "Retry", "Ignore"} << "Retry" << int(mrCancel) << int(mrRetry);
    // Sets every bit up to and including that of mbHelp, so mbHelp must remain the highest flag.
    // With eleven one-bit flags from bit 0, mbHelp is 1024 and the mask 2047. A new flag above it
    // would be left out of this row.
    QTest::newRow("tutti i pulsanti") << unsigned((mbHelp << 1) - 1)
        << QStringList{"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"}
        << "OK" << int(mrCancel) << int(mrOk);
}

void TestMessaggi::pulsantiPredefinitoEdEsc()
{
    QFETCH(unsigned, pulsanti);
    QFETCH(QStringList, ordine);
    QFETCH(QString, predefinito);
    QFETCH(int, esc);
    QFETCH(int, invio);

    // This box is only inspected; each key press below gets a box of its own, since an answer
    // closes the box.
    auto dlg = crea(QStringLiteral("Vuoi salvare le modifiche?"), mtConfirmation, pulsanti);
    QCOMPARE(nomiPulsanti(dlg.get()), ordine);
    QCOMPARE(nomePredefinito(dlg.get()), predefinito);

    QCOMPARE(rispondi(pulsanti, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }), esc);
    // Enter goes to the focused button, which must be the default one.
    const auto invioSulFocus = [](QWidget *w) {
        QWidget *f = QApplication::focusWidget();
        // A failing QVERIFY leaves only this lambda, not the test function, and it compiles here
        // because the lambda returns nothing.
        QVERIFY(f && f->window() == w);
        QTest::keyClick(f, Qt::Key_Return);
    };
    QCOMPARE(rispondi(pulsanti, invioSulFocus), invio);
}

void TestMessaggi::ciascunPulsanteRispondeIlSuoCodice_data()
{
    QTest::addColumn<unsigned>("pulsante");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("didascalia");
    QTest::addColumn<int>("codice");

    // The codes are written as numbers on purpose of comparison, not as mr constants, so
    // renumbering those constants would fail here.
    QTest::newRow("si") << unsigned(mbYes) << "Yes" << "&Si" << 6;
    QTest::newRow("no") << unsigned(mbNo) << "No" << "&No" << 7;
    QTest::newRow("ok") << unsigned(mbOK) << "OK" << "OK" << 1;
    QTest::newRow("annulla") << unsigned(mbCancel) << "Cancel" << "Annulla" << 2;
    // Abort and Cancel differ on screen only by the accelerator, "&Annulla" against "Annulla", so
    // the code, 3 against 2, is what tells them apart.
    QTest::newRow("interrompi") << unsigned(mbAbort) << "Abort" << "&Annulla" << 3;
    QTest::newRow("riprova") << unsigned(mbRetry) << "Retry" << "&Riprova" << 4;
    QTest::newRow("ignora") << unsigned(mbIgnore) << "Ignore" << "&Ignora" << 5;
    QTest::newRow("tutti") << unsigned(mbAll) << "All" << "&Tutti" << 8;
    QTest::newRow("no a tutti") << unsigned(mbNoToAll) << "NoToAll" << "N&o a tutti" << 9;
    QTest::newRow("si a tutti") << unsigned(mbYesToAll) << "YesToAll" << "Si a tutti" << 10;
}

// Clicks one button, found by object name, and compares its caption and the code returned. In the
// mbAll row the second answer is mbIgnore, because combining mbAll with itself would leave only
// Help beside it.
void TestMessaggi::ciascunPulsanteRispondeIlSuoCodice()
{
    QFETCH(unsigned, pulsante);
    QFETCH(QString, nome);
    QFETCH(QString, didascalia);
    QFETCH(int, codice);

    // Every button shares the box with Help and another answer, so the
    // click cannot be mistaken for the default or the Esc answer.
    const Pulsanti insieme = pulsante | mbHelp | (pulsante == mbAll ? mbIgnore : mbAll);
    QString testoVisto;
    const int r = rispondi(insieme, [&](QWidget *w) {
        auto *b = w->findChild<QPushButton *>(nome);
        QVERIFY(b);
        // Read while the box is open and compared after it has been answered.
        testoVisto = b->text();
        QTest::mouseClick(b, Qt::LeftButton);
    });
    QCOMPARE(testoVisto, didascalia);
    QCOMPARE(r, codice);
}

// None of these sets has a Cancel button, so mrCancel can only come from the closing itself. Esc
// would answer mrOk for the first set and mrNo for the second.
void TestMessaggi::chiudereLaFinestraDa2_data()
{
    QTest::addColumn<unsigned>("pulsanti");
    QTest::newRow("ok") << unsigned(mbOK);
    QTest::newRow("si no") << unsigned(mbYes | mbNo);
    QTest::newRow("interrompi riprova") << unsigned(mbAbort | mbRetry);
}

void TestMessaggi::chiudereLaFinestraDa2()
{
    QFETCH(unsigned, pulsanti);
    QCOMPARE(rispondi(pulsanti, [](QWidget *w) { w->close(); }), int(mrCancel));
}

void TestMessaggi::titoloEIconaPerTipo_data()
{
    QTest::addColumn<TipoDialogo>("tipo");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<bool>("icona");
    QTest::newRow("avviso") << mtWarning << "Attenzione" << true;
    QTest::newRow("errore") << mtError << "Errore" << true;
    QTest::newRow("informazione") << mtInformation << "Informazione" << true;
    QTest::newRow("conferma") << mtConfirmation << "Conferma" << true;
    QTest::newRow("personalizzato") << mtCustom << "Ocupra Prova" << false;
}

void TestMessaggi::titoloEIconaPerTipo()
{
    QFETCH(TipoDialogo, tipo);
    QFETCH(QString, titolo);
    QFETCH(bool, icona);

    auto dlg = crea(QStringLiteral("Archivio aggiornato."), tipo, mbOK);
    QCOMPARE(dlg->windowTitle(), titolo);
    auto *immagine = dlg->findChild<QLabel *>(QStringLiteral("Image"));
    auto *messaggio = dlg->findChild<QLabel *>(QStringLiteral("Message"));
    QVERIFY(messaggio);
    QCOMPARE(messaggio->text(), QStringLiteral("Archivio aggiornato."));
    // Comes before any use of the icon: mtCustom has no such label, and the pointer is then null.
    QCOMPARE(immagine != nullptr, icona);
    if (icona) {
        QVERIFY(!immagine->pixmap().isNull());
        QCOMPARE(immagine->size(), QSize(32, 32));
        // The text stands to the right of the icon, never over it.
        QVERIFY(messaggio->x() > immagine->geometry().right());
    }
    // The class-specific application font, which can differ from the general one, is what the box
    // must use.
    QCOMPARE(dlg->font(), QApplication::font("QMessageBox"));
}

void TestMessaggi::testoLungoVaACapoAMetaSchermo()
{
    // Forty sentences are far too long for one line, which forces the label to its width limit.
    QString testo;
    for (int i = 0; i < 40; ++i)
        testo += QStringLiteral("Il lavoratore non risulta idoneo alla mansione assegnata. ");
    auto dlg = crea(testo, mtWarning, mbOK);
    auto *messaggio = dlg->findChild<QLabel *>(QStringLiteral("Message"));
    const int meta = larghezzaSchermo() / 2;
    QVERIFY2(messaggio->width() <= meta, qPrintable(QString::number(messaggio->width())));
    // The lower bound keeps the text from wrapping too early. On a screen 1920 wide, meta is 960
    // and the label must be wider than 720.
    QVERIFY(messaggio->width() > meta * 3 / 4);
    // Several lines, every one of them visible in the label.
    QVERIFY(messaggio->height() > 5 * messaggio->fontMetrics().height());
    // Asks how tall the wrapped text would be at the width actually given; a larger result would
    // mean lines cut off at the bottom.
    QVERIFY(messaggio->heightForWidth(messaggio->width()) <= messaggio->height());
    // The buttons stand below the text, inside the box.
    auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("OK"));
    QVERIFY(ok->y() > messaggio->geometry().bottom());
    QVERIFY(ok->geometry().bottom() < dlg->height());
    QVERIFY(dlg->width() < larghezzaSchermo());
}

void TestMessaggi::testoBreveLargoQuantoIPulsanti()
{
    auto dlg = crea(QStringLiteral("Eliminare?"), mtCustom, mbYes | mbNo);
    auto *messaggio = dlg->findChild<QLabel *>(QStringLiteral("Message"));
    auto *si = dlg->findChild<QPushButton *>(QStringLiteral("Yes"));
    auto *no = dlg->findChild<QPushButton *>(QStringLiteral("No"));
    // Establishes the case being tested: the text is narrower than a single button, so it cannot
    // be what sets the width.
    QVERIFY(messaggio->width() < si->width());
    // The row of buttons sets the width: it starts at the left margin (where
    // the text starts) and leaves the same margin on the right.
    QCOMPARE(si->x(), messaggio->x());
    // The left side is the space remaining to the right of the last button, the right side the
    // left margin.
    QCOMPARE(dlg->width() - (no->x() + no->width()), si->x());
    QVERIFY(no->x() > si->x() + si->width());
    // Same margin under the buttons as above the text.
    QCOMPARE(dlg->height() - (si->y() + si->height()), messaggio->y());
    // Equal minimum and maximum sizes mean that the user cannot resize the box.
    QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
}

void TestMessaggi::pulsantiLarghiQuantoLaDidascaliaPiuLunga()
{
    QFont grande = QApplication::font("QMessageBox");
    // Copied before the size changes, so that the original font can be put back.
    const QFont prima = grande;
    // A large message font makes the captions, not the minimum, decide.
    grande.setPointSize(40);
    QApplication::setFont(grande, "QMessageBox");
    auto dlg = crea(QStringLiteral("Sostituire i file?"), mtConfirmation, mbYes | mbNoToAll | mbYesToAll);
    // The font is needed only while the box is built. Restoring it here, ahead of the checks,
    // keeps an early return from leaving the large font to the other tests.
    QApplication::setFont(prima, "QMessageBox");

    const QList<QPushButton *> pulsanti = dlg->findChildren<QPushButton *>();
    QCOMPARE(pulsanti.size(), 3);
    for (auto *b : pulsanti) {
        QCOMPARE(b->width(), pulsanti.first()->width());
        QString testo = b->text();
        // remove() edits the string in place, hence the copy of the caption. The "&" only marks
        // the accelerator and takes no room: "N&o a tutti" is measured as "No a tutti". The box's
        // own font is used, since the application's has been restored by now.
        QVERIFY2(QFontMetrics(dlg->font()).horizontalAdvance(testo.remove(QLatin1Char('&'))) < b->width(),
                 qPrintable(b->objectName()));
    }
}

// A negative coordinate asks for centring on that axis alone, so the mixed rows check that x and y
// are decided separately.
void TestMessaggi::posizione_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("centrato") << -1 << -1;
    QTest::newRow("x e y") << 10 << 20;
    QTest::newRow("solo x") << 15 << -1;
    QTest::newRow("solo y") << -1 << 25;
}

void TestMessaggi::posizione()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QPoint visto;
    QSize dimensione;
    // Position and size are taken while the box is shown, because the centred position depends on
    // the size it really got.
    rispondi(mbOK, [&](QWidget *w) {
        visto = w->pos();
        dimensione = w->size();
        w->close();
    }, x, y);
    const QRect schermo = QGuiApplication::primaryScreen()->geometry();
    // A box 300 by 200 on a screen of 800 by 600 belongs at (250, 200). In the "solo x" row only
    // the 200 would be used, with x fixed at 15.
    const QPoint centrato((schermo.width() - dimensione.width()) / 2, (schermo.height() - dimensione.height()) / 2);
    QCOMPARE(visto.x(), x >= 0 ? x : centrato.x());
    QCOMPARE(visto.y(), y >= 0 ? y : centrato.y());
}

void TestMessaggi::aiutoApreLaPaginaSenzaChiudere_data()
{
    QTest::addColumn<bool>("paginaPresente");
    QTest::newRow("pagina presente") << true;
    QTest::newRow("pagina mancante") << false;
}

// Help must open the page named after the help context, 1250 giving Aiuto/1250.html, and leave the
// question unanswered. With the page missing, a notice appears instead and no guide is shown.
void TestMessaggi::aiutoApreLaPaginaSenzaChiudere()
{
    QFETCH(bool, paginaPresente);
    AmbienteTest ambiente;
    const QString pagina = ambiente.cartellaProgramma() + QStringLiteral("/Aiuto/1250.html");
    if (paginaPresente)
        QVERIFY(ScriviFile(pagina, "<html><body>Visite</body></html>"));
    // Records requests to open addresses; the list staying empty shows that the page was not
    // passed to an outside program.
    ProcessiRegistrati processi;

    bool apertoDopoAiuto = false;
    QStringList messaggiDopoAiuto;
    QString paginaMostrata;
    // The script is installed inside the action, once the real box is already open. Installed
    // earlier, it would answer the question itself and there would be no Help button to click.
    QuandoModale([&](QWidget *w) {
        // The missing-page notice is itself a message: answer it from a
        // script while the real box stays open.
        MessaggiScriptati scriptati;
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Help")), Qt::LeftButton);
        messaggiDopoAiuto = scriptati.testi();
        apertoDopoAiuto = w->isVisible();
        // The guide opens over the box; once read and closed, the box answers.
        if (TfrmGuida *guida = FinestraGuida(); guida && guida->isVisible()) {
            paginaMostrata = guida->paginaCorrente();
            guida->close();
        }
        // Help does not end the box, so a real answer is needed for the blocked call below to
        // return.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("No")), Qt::LeftButton);
    });
    const int r = MessaggioDlgPos(QStringLiteral("Chiudere la visita?"), mtConfirmation, mbYes | mbNo | mbHelp,
                                  1250, -1, -1, QString());
    QCOMPARE(r, int(mrNo));
    QVERIFY(apertoDopoAiuto);
    QVERIFY(processi.url.isEmpty());
    if (paginaPresente) {
        QCOMPARE(paginaMostrata, QFileInfo(pagina).absoluteFilePath());
        QVERIFY(messaggiDopoAiuto.isEmpty());
    } else {
        QVERIFY(paginaMostrata.isEmpty());
        QCOMPARE(messaggiDopoAiuto, QStringList{QStringLiteral("La pagina della guida non è disponibile.")});
    }
}

void TestMessaggi::fornitoreScriptatoRegistraERisponde()
{
    {
        MessaggiScriptati scriptati;
        // Answers are used in the order queued: mrNo for the first box, mrYes for the second.
        scriptati.accoda({mrNo, mrYes});
        QCOMPARE(MessaggioDlg(QStringLiteral("Salvare?"), mtConfirmation, mbYes | mbNo | mbCancel, 7), int(mrNo));
        QCOMPARE(MessaggioDlgPos(QStringLiteral("Eliminare?"), mtWarning, mbYes | mbNo, 0, 5, 5, QString()), int(mrYes));
        // Nothing left in the queue: answered as Esc would.
        QCOMPARE(MessaggioDlg(QStringLiteral("Inatteso"), mtConfirmation, mbYes | mbNo, 0), int(mrNo));
        MostraMessaggio(QStringLiteral("Fatto."));

        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the commas inside the braces.
        QCOMPARE(scriptati.testi(), (QStringList{"Salvare?", "Eliminare?", "Inatteso", "Fatto."}));
        const auto &m = scriptati.mostrati();
        QCOMPARE(m[0].contestoAiuto, 7);
        QCOMPARE(m[1].tipo, mtWarning);
        // MostraMessaggio is recorded like any other box, as mtCustom with OK alone. It finds the
        // queue empty too, and the Esc answer for that set is mrOk.
        QCOMPARE(m[3].tipo, mtCustom);
        QCOMPARE(m[3].pulsanti, Pulsanti(mbOK));
        QCOMPARE(m[3].risposta, int(mrOk));
        QCOMPARE(scriptati.rimaste(), 0);
    }
    // Once the script is gone the real box answers again.
    QCOMPARE(rispondi(mbOK | mbCancel, [](QWidget *w) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("OK")), Qt::LeftButton);
    }), int(mrOk));
}

// Widgets need the full application object that this macro creates.
QTEST_MAIN(TestMessaggi)
#include "tst_messaggi.moc"
