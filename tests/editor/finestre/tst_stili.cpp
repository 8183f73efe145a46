/*
 * Types into a live editor window with simulated keys, toggles a style by shortcut or tool button,
 * then reads the result back from the character formats in the document. The keyboard and toolbar
 * tests run once per style and share one helper that types a line and selects it, while the two
 * others type their own text. A fresh window and a fresh set of scripted doubles surround each
 * run, so no text or toggle state carries over. The small functions ahead of the tests turn a
 * style number into a format check or an action name.
 */
#include "editor/FormEditorPrincipale.h"
#include "editor/FormChildEditor.h"
#include "editor/Domande.h"
#include "documento/CampoDocumento.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Bold, italic and underline from the keyboard and from the formatting bar,
// on a selection made with the keys, as the user does.
class TestStiliScrivela : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void daTastiera_data();
    void daTastiera();
    void dallaBarra_data();
    void dallaBarra();
    void senzaSelezione();
    void selezioneConCampo();

private:
    QTextEdit *documentoConCiaoMondo();

    // Declared in the order init() builds them, so default destruction runs in the same order as
    // cleanup(): the window goes first and the environment whose folder it was given goes last.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<FileDialogScriptati> m_file;
    std::unique_ptr<DomandeScriptate> m_domande;
    std::unique_ptr<TFormEditorPrincipale> m_finestra;
};

namespace {
// Passed through the data tables as plain int, which QFETCH can read without registering a
// metatype for the enum.
enum StileProva { Grassetto, Corsivo, Sottolineato };

bool haStile(const QTextCharFormat &f, int stile)
{
    // Bold is a threshold, so heavier weights count too. Any number other than the first two is
    // checked as underline.
    switch (stile) {
    case Grassetto: return f.fontWeight() >= QFont::Bold;
    case Corsivo: return f.fontItalic();
    default: return f.fontUnderline();
    }
}

// Whether every letter of the block has the style (each letter's format is
// the one on its right-hand side).
bool tuttoConStile(QTextEdit *e, int stile)
{
    QTextCursor c(e->document());
    // characterCount() includes the closing paragraph separator: "Ciao mondo" gives 11, so fine is
    // 10 and the loop reads positions 1 to 10. charFormat() describes the character before the
    // cursor, hence i + 1.
    const int fine = e->document()->characterCount() - 1;
    for (int i = 0; i < fine; ++i) {
        c.setPosition(i + 1);
        if (!haStile(c.charFormat(), stile))
            return false;
    }
    // An empty document has fine == 0 and skips the loop. It must answer false, or a check on lost
    // text would pass.
    return fine > 0;
}

const char *nomeAzioneStile(int stile)
{
    return stile == Grassetto ? "ActionGrassetto" : stile == Corsivo ? "ActionCorsivo" : "ActionSottolineato";
}
} // namespace

void TestStiliScrivela::init()
{
    // The window comes last because its constructor takes the program folder from m_amb, and the
    // doubles already exist when it starts.
    m_amb = std::make_unique<AmbienteTest>();
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_domande = std::make_unique<DomandeScriptate>();
    m_finestra = std::make_unique<TFormEditorPrincipale>(m_amb->cartellaProgramma());
    m_finestra->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
    m_finestra->FormShow({});
    QCOMPARE(m_finestra->finestre().size(), 1);
    m_finestra->activateWindow();
    // Window-level shortcuts fire only in the active window, so being exposed is not enough for
    // the Ctrl keys sent later.
    QVERIFY(QTest::qWaitForWindowActive(m_finestra.get()));
}

void TestStiliScrivela::cleanup()
{
    // Emptied by hand between runs: assigning a new make_unique over a live pointer would build
    // the new object before destroying the old one, and two would overlap.
    m_finestra.reset();
    m_domande.reset();
    m_file.reset();
    m_messaggi.reset();
    m_amb.reset();
}

// Returns null instead of asserting, since QVERIFY expands to a bare return that does not compile
// in a function returning a pointer. Callers check the result.
QTextEdit *TestStiliScrivela::documentoConCiaoMondo()
{
    QTextEdit *e = m_finestra->ActiveEditor();
    if (!e)
        return nullptr;
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("Ciao mondo"));
    // Shift+Home selects back to the start of the visual line, leaving the anchor at 10 and the
    // caret at 0. The text has to fit on one unwrapped line for the selection to be complete.
    QTest::keyClick(e, Qt::Key_Home, Qt::ShiftModifier);
    return e;
}

void TestStiliScrivela::daTastiera_data()
{
    QTest::addColumn<int>("stile");
    QTest::addColumn<int>("tasto");
    QTest::newRow("Ctrl+B") << int(Grassetto) << int(Qt::Key_B);
    QTest::newRow("Ctrl+I") << int(Corsivo) << int(Qt::Key_I);
    QTest::newRow("Ctrl+U") << int(Sottolineato) << int(Qt::Key_U);
}

void TestStiliScrivela::daTastiera()
{
    QFETCH(int, stile);
    QFETCH(int, tasto);
    QTextEdit *e = documentoConCiaoMondo();
    QVERIFY(e);
    QCOMPARE(e->textCursor().selectedText(), QStringLiteral("Ciao mondo"));
    // The key is a toggle, so the text must start plain; otherwise the first press would remove
    // the style.
    QVERIFY(!tuttoConStile(e, stile));

    QTest::keyClick(e, Qt::Key(tasto), Qt::ControlModifier);
    QVERIFY(tuttoConStile(e, stile));
    QVERIFY(m_finestra->azione(QLatin1String(nomeAzioneStile(stile)))->isChecked());
    QVERIFY(e->document()->isModified());
    // The same key takes the style away again.
    QTest::keyClick(e, Qt::Key(tasto), Qt::ControlModifier);
    QTextCursor c(e->document());
    // Each letter is checked separately because !tuttoConStile() would already hold with a single
    // plain letter. Position 1 reads the "C" and 10 the last "o"; a failure prints the position.
    for (int i = 1; i <= 10; ++i) {
        c.setPosition(i);
        QVERIFY2(!haStile(c.charFormat(), stile), qPrintable(QString::number(i)));
    }
    QCOMPARE(e->toPlainText(), QStringLiteral("Ciao mondo"));
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestStiliScrivela::dallaBarra_data()
{
    QTest::addColumn<int>("stile");
    QTest::newRow("G") << int(Grassetto);
    QTest::newRow("C") << int(Corsivo);
    QTest::newRow("S") << int(Sottolineato);
}

void TestStiliScrivela::dallaBarra()
{
    QFETCH(int, stile);
    QTextEdit *e = documentoConCiaoMondo();
    QVERIFY(e);
    auto *barra = m_finestra->findChild<QToolBar *>(QStringLiteral("Formattazione"));
    QVERIFY(barra);
    QAction *azione = m_finestra->azione(QLatin1String(nomeAzioneStile(stile)));
    // Going through the action finds the button without relying on its label or place in the bar.
    // The cast gives null if the bar shows the action with another kind of widget.
    auto *pulsante = qobject_cast<QToolButton *>(barra->widgetForAction(azione));
    QVERIFY(pulsante);
    QVERIFY(pulsante->isVisible() && pulsante->isEnabled());
    QTest::mouseClick(pulsante, Qt::LeftButton);
    QVERIFY(tuttoConStile(e, stile));
    QVERIFY(pulsante->isChecked());
    // The click must leave the editor's selection as it was, so that another style could be
    // applied to the same words.
    QCOMPARE(e->textCursor().selectedText(), QStringLiteral("Ciao mondo"));
}

void TestStiliScrivela::senzaSelezione()
{
    // With the caret alone the style goes to what is typed next.
    QTextEdit *e = m_finestra->ActiveEditor();
    QVERIFY(e);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("Ciao "));
    QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(e, QStringLiteral("mondo"));
    QTextCursor c(e->document());
    // Position 3 reads the "a" of "Ciao", typed before the shortcut, and position 8 reads the "n"
    // of "mondo", typed after it.
    c.setPosition(3);
    QVERIFY(!haStile(c.charFormat(), Grassetto));
    c.setPosition(8);
    QVERIFY(haStile(c.charFormat(), Grassetto));
    QCOMPARE(e->toPlainText(), QStringLiteral("Ciao mondo"));
}

void TestStiliScrivela::selezioneConCampo()
{
    // A line of a certificate with a field still to fill: the style goes
    // to the whole line and the field stays a field.
    QTextEdit *e = m_finestra->ActiveEditor();
    QVERIFY(e);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("Il sig. "));
    // textCursor() hands back a copy. Setting it again puts the editor's caret where the insertion
    // left c, and " idoneo" is typed from there.
    QTextCursor c = e->textCursor();
    InserisciCampo(c, QStringLiteral("cognome paziente"));
    e->setTextCursor(c);
    QTest::keyClicks(e, QStringLiteral(" idoneo"));
    QTest::keyClick(e, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(tuttoConStile(e, Grassetto));
    // The fields are searched for again after the style change, so this proves the placeholder can
    // still be recognised in its new format. The tag is expected with its guillemets, although the
    // name was passed without them.
    const QList<CampoTrovato> campi = TrovaCampi(e->document());
    QCOMPARE(campi.size(), 1);
    QCOMPARE(campi.first().tag, QStringLiteral("«cognome paziente»"));
    QVERIFY(!campi.first().riempito);
}

QTEST_MAIN(TestStiliScrivela)
#include "tst_stili.moc"
