/*
 * Triggers the enabled actions of the main window, then the actions and buttons of the document
 * window, and gathers failures into one list that is checked at the end. Each data row starts from
 * a certificate built in memory, saved to disk and opened through the window's own loading path.
 * Within a row the same document passes from command to command, so edits pile up; before each
 * action the helpers reopen or reactivate a document if needed and place the cursor again. The
 * program has its own main because it runs under a special application object.
 */
#include "editor/FormEditorPrincipale.h"
#include "editor/FormChildEditor.h"
#include "editor/Comandi.h"
#include "editor/Domande.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"
#include "TuttiIComandi.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

// Every command of the editor, one after the other, on a document with
// text, a table and a field (a certificate as "Compila" leaves one): none may end the program or let an exception
// escape. Dialogs they open are closed with Esc, questions are answered as
// Esc would, file dialogs are cancelled.
class TestTuttiIComandiScrivela : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tuttiIComandi_data();
    void tuttiIComandi();

private:
    void preparaCursore(int posizione);
    void assicuraDocumento();

    // Built in this order by init() and released in reverse by cleanup(), so the window is gone
    // before the doubles and the environment.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<FileDialogScriptati> m_file;
    std::unique_ptr<DomandeScriptate> m_domande;
    std::unique_ptr<ProcessiRegistrati> m_processi;
    std::unique_ptr<TFormEditorPrincipale> m_finestra;
    // Path of the saved certificate, kept because assicuraDocumento() opens it again when a
    // command has closed the last document.
    QString m_documento;
};

namespace {
enum PosizioneCursore { SelezioneNelTesto, CursoreInTabella, SelezioneInTabella, CursorePrimaDelCampo };
}

void TestTuttiIComandiScrivela::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_domande = std::make_unique<DomandeScriptate>();
    m_processi = std::make_unique<ProcessiRegistrati>();
    // A fixed date and time keeps runs from depending on the real clock. This leaves no object to
    // reset, so cleanup() makes a second call with a null QDateTime.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    // Copied from the source tree before the window is constructed on this folder. SORGENTE_EDITOR
    // must be a quoted string, as it is joined to the file name by literal concatenation.
    ScriviFile(m_amb->cartellaProgramma() + QStringLiteral("/Campi.txt"),
               LeggiFile(QStringLiteral(SORGENTE_EDITOR "/Campi.txt")));

    // A certificate as "Compila" leaves it: text, a table, a field.
    m_documento = m_amb->home() + QStringLiteral("/Certificato.rvf");
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Ciao mondo "));
    InserisciCampo(c, QStringLiteral("cognome paziente"));
    // insertText() turns each newline into a new paragraph, so this sentence stands apart from the
    // field's line and the table starts on a line of its own.
    c.insertText(QStringLiteral("\nSi certifica che il lavoratore è idoneo.\n"));
    InserisciTabella(c, 2, 2, 1);
    c.insertText(QStringLiteral("cella"));
    QString errore;
    QVERIFY2(SalvaDocumento(&doc, m_documento, &errore), qPrintable(errore));

    m_finestra = std::make_unique<TFormEditorPrincipale>(m_amb->cartellaProgramma());
    m_finestra->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
    m_finestra->FormShow({m_documento});
    QCOMPARE(m_finestra->finestre().size(), 1);
    // One open window does not prove that the file was loaded; without its text the commands would
    // run on the wrong content.
    QVERIFY(m_finestra->ActiveEditor()->textCursor().document()->toPlainText().contains(QLatin1String("Ciao mondo")));
}

void TestTuttiIComandiScrivela::cleanup()
{
    m_finestra.reset();
    m_processi.reset();
    m_domande.reset();
    m_file.reset();
    m_messaggi.reset();
    ImpostaOrologio(QDateTime());
    m_amb.reset();
}

void TestTuttiIComandiScrivela::assicuraDocumento()
{
    // Two separate cases: no document left, which is reopened from disk, and documents open with
    // none active, where the first is activated. Neither undoes edits made by earlier commands.
    if (m_finestra->finestre().isEmpty())
        m_finestra->FormShow({m_documento});
    if (!m_finestra->finestraAttiva() && !m_finestra->finestre().isEmpty())
        m_finestra->area()->setActiveSubWindow(m_finestra->finestre().constFirst());
}

void TestTuttiIComandiScrivela::preparaCursore(int posizione)
{
    // Without an active editor there is nothing to place, and the command still runs.
    QTextEdit *e = m_finestra->ActiveEditor();
    if (!e)
        return;
    QTextCursor c(e->document());
    if (posizione != SelezioneNelTesto) {
        QTextTable *tabella = nullptr;
        // The table is searched for on every call, since an earlier command may have moved or
        // deleted it. The cursor steps one character at a time until currentTable() is not null,
        // and tabella stays null if the end comes first.
        for (QTextCursor t(e->document()); !t.atEnd(); t.movePosition(QTextCursor::NextCharacter))
            if ((tabella = t.currentTable()))
                break;
        if (tabella) {
            c = tabella->cellAt(0, 0).firstCursorPosition();
            // The anchor stays in cell (0, 0) while the position moves to the end of (1, 1), which
            // in the original 2 by 2 table selects all four cells.
            if (posizione == SelezioneInTabella)
                c.setPosition(tabella->cellAt(1, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            e->setTextCursor(c);
            return;
        }
    }
    c.movePosition(QTextCursor::Start);
    // An earlier command may have emptied the document. Text is put back so there is something to
    // select, and because inserting moves c to the end, it is sent to the start once more below.
    if (e->document()->isEmpty())
        c.insertText(QStringLiteral("Ciao mondo"));
    c.movePosition(QTextCursor::Start);
    if (posizione == CursorePrimaDelCampo) {
        // Right before the placeholder, as a click there leaves it.
        const QList<CampoTrovato> campi = TrovaCampi(e->document());
        if (!campi.isEmpty())
            c.setPosition(campi.first().posizione);
        e->setTextCursor(c);
        return;
    }
    // Selects the first paragraph without its closing break. The two table rows also end up here
    // once a command has removed the table.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

void TestTuttiIComandiScrivela::tuttiIComandi_data()
{
    QTest::addColumn<int>("posizione");
    QTest::newRow("selezione nel testo") << int(SelezioneNelTesto);
    QTest::newRow("cursore in tabella") << int(CursoreInTabella);
    QTest::newRow("celle selezionate") << int(SelezioneInTabella);
    QTest::newRow("cursore prima del campo") << int(CursorePrimaDelCampo);
}

void TestTuttiIComandiScrivela::tuttiIComandi()
{
    QFETCH(int, posizione);
    // Has to exist before the first command: a dialog run with exec() blocks inside trigger()
    // until something closes it.
    ChiusuraModali modali;
    QStringList errori;
    int eseguiti = 0;

    // The list is taken once, and a command may delete actions that come later in it. QPointer
    // turns null when that happens, so the loop can skip them.
    QList<QPointer<QAction>> azioni;
    for (QAction *a : AzioniDi(m_finestra.get()))
        azioni << a;
    // Guards against a collection that comes back nearly empty, which would let the test pass
    // without trying much.
    QVERIFY(azioni.size() > 60);
    for (const QPointer<QAction> &a : std::as_const(azioni)) {
        assicuraDocumento();
        preparaCursore(posizione);
        // Read only after the document and cursor are ready, so the enabled state is the one the
        // command would really run in.
        if (!a || !a->isEnabled())
            continue;
        QString errore;
        ++eseguiti;
        // A failure is stored and the loop goes on, so one run reports every failing command and
        // not just the first.
        if (!EseguiComando(DescriviAzione(QStringLiteral("Scrivela"), a), [a] { if (a) a->trigger(); }, &errore))
            errori << errore;
    }

    // The document window's own controls (the ruler's, the window's).
    assicuraDocumento();
    // These controls add to the same eseguiti and errori as the main window's actions.
    if (TFormChildEditor *documento = m_finestra->finestraAttiva()) {
        QPointer<TFormChildEditor> finestra = documento;
        for (QAction *a : AzioniDi(documento)) {
            QPointer<QAction> azione = a;
            if (!finestra || !azione || !azione->isEnabled())
                continue;
            preparaCursore(posizione);
            QString errore;
            ++eseguiti;
            if (!EseguiComando(DescriviAzione(QStringLiteral("documento"), azione), [azione] { if (azione) azione->trigger(); },
                               &errore))
                errori << errore;
        }
        // One of the actions may have closed the document; finestra is then null and the buttons
        // are left out.
        if (finestra)
            for (QAbstractButton *b : PulsantiDi(finestra)) {
                QPointer<QAbstractButton> pulsante = b;
                if (!pulsante || !pulsante->isEnabled())
                    continue;
                QString errore;
                ++eseguiti;
                if (!EseguiComando(DescriviPulsante(QStringLiteral("documento"), pulsante),
                                   [pulsante] { if (pulsante) pulsante->click(); }, &errore))
                    errori << errore;
            }
    }

    QVERIFY2(errori.isEmpty(), qPrintable(errori.join(QLatin1Char('\n'))));
    // Counts what really ran, as disabled commands are skipped. With 70 actions collected and 15
    // disabled, the first loop gives 55, and the document's controls must add at least 6.
    QVERIFY(eseguiti > 60);
    // Dialogs listed here are only reported as a warning; they do not fail the test.
    if (!modali.forzate.isEmpty())
        qWarning("Finestre che Esc non chiude: %s", qPrintable(modali.forzate.join(QStringLiteral(", "))));
}

// The application object is created before the test and outlives it, as Qt requires for anything
// that builds widgets.
PRINCIPALE_DI_PROVA(argc, argv)
{
    ApplicazioneComandi app(argc, argv);
    TestTuttiIComandiScrivela prova;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prova, argc, argv);
}

#include "tst_tutticomandi.moc"
