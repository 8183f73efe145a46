/*
 * Runs the editor's text commands on bare QTextDocuments, and its find dialog on a plain
 * QTextEdit, without a main window. The _data slots supply rows to the slot named after them,
 * which builds a new document for every row, so one row cannot influence another. A command takes
 * a cursor or a document, and the slot then reads the result back through Qt's own classes. In the
 * table slots the commands follow one another on the same table, so a step counts on the rows,
 * columns and spans left by the step before.
 */
#include "editor/Comandi.h"
#include "editor/Dialoghi.h"
#include "documento/Documento.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QLineEdit>
#include <QTextEdit>
#include <QTextTable>
#include <QtTest>

class TestComandi : public QObject
{
    Q_OBJECT
private slots:
    void trova_data();
    void trova();
    void sostituisciTutto_data();
    void sostituisciTutto();
    void dialogoSostituisci();
    void tabellaEUnione();
    void righeEColonne();
    void interruzionePagina();
    void maiuscole();
};

void TestComandi::trova_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<int>("opzioni");
    QTest::addColumn<int>("partenza");
    QTest::addColumn<int>("atteso");   // selection start, -1 when not found
    QTest::newRow("semplice") << "uno due tre due" << "due" << 0 << 0 << 4;
    // Position 5 lies inside the first "due" (4 to 6), so that match is behind the start and the
    // search goes on to 12.
    QTest::newRow("successivo") << "uno due tre due" << "due" << 0 << 5 << 12;
    // No "uno" starts at or after 5, so the search wraps round and finds it at 0.
    QTest::newRow("ricomincia dall'inizio") << "uno due tre due" << "uno" << 0 << 5 << 0;
    QTest::newRow("maiuscole ignorate") << "Uno DUE" << "due" << 0 << 0 << 4;
    QTest::newRow("maiuscole rispettate") << "Uno DUE" << "due" << int(QTextDocument::FindCaseSensitively) << 0 << -1;
    QTest::newRow("parole intere") << "duetto due" << "due" << int(QTextDocument::FindWholeWords) << 0 << 7;
    // Backwards from 6, inside "uno", the match at 8 is out of the way and the one at 0 is next.
    QTest::newRow("indietro") << "due uno due" << "due" << int(QTextDocument::FindBackward) << 6 << 0;
    QTest::newRow("assente") << "uno" << "zeta" << 0 << 0 << -1;
}

void TestComandi::trova()
{
    QFETCH(QString, testo);
    QFETCH(QString, cerca);
    QFETCH(int, opzioni);
    QFETCH(int, partenza);
    QFETCH(int, atteso);
    QTextDocument doc;
    doc.setPlainText(testo);
    QTextCursor c(&doc);
    c.setPosition(partenza);
    const bool trovato = TrovaTesto(c, cerca, QTextDocument::FindFlags(opzioni));
    // An expected start of -1 also stands for an expected result of false; the selection is then
    // left unchecked.
    QCOMPARE(trovato, atteso >= 0);
    if (trovato) {
        QCOMPARE(c.selectionStart(), atteso);
        // Both sides are lowered because a search that ignores case selects "DUE" for "due".
        QCOMPARE(c.selectedText().toLower(), cerca.toLower());
    }
}

void TestComandi::sostituisciTutto_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QString>("nuovo");
    QTest::addColumn<int>("opzioni");
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<int>("quanti");
    QTest::newRow("tutte") << "a b a b a" << "a" << "x" << 0 << "x b x b x" << 3;
    // The new text contains the searched one: no endless loop.
    QTest::newRow("contiene il cercato") << "aa" << "a" << "aa" << 0 << "aaaa" << 2;
    // The "il" inside "filo" is no whole word and stays, so two of three occurrences change.
    QTest::newRow("solo parole intere") << "il filo il" << "il" << "lo" << int(QTextDocument::FindWholeWords)
                                        << "lo filo lo" << 2;
    QTest::newRow("vuoto") << "abc" << "" << "x" << 0 << "abc" << 0;
}

void TestComandi::sostituisciTutto()
{
    QFETCH(QString, testo);
    QFETCH(QString, cerca);
    QFETCH(QString, nuovo);
    QFETCH(int, opzioni);
    QFETCH(QString, atteso);
    QFETCH(int, quanti);
    QTextDocument doc;
    doc.setPlainText(testo);
    QCOMPARE(SostituisciTutto(&doc, cerca, nuovo, QTextDocument::FindFlags(opzioni)), quanti);
    QCOMPARE(doc.toPlainText(), atteso);
    if (quanti > 0) {
        // One step undoes them all.
        doc.undo();
        QCOMPARE(doc.toPlainText(), testo);
    }
}

void TestComandi::dialogoSostituisci()
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("rosso verde rosso"));
    DialogoTrova dialogo;
    dialogo.impostaEditor(&editor);
    dialogo.impostaSostituzione(true);
    dialogo.campoTesto()->setText(QStringLiteral("rosso"));
    dialogo.campoSostituzione()->setText(QStringLiteral("blu"));
    // The first press finds, the second replaces the found text and moves on.
    QVERIFY(dialogo.sostituisci());
    // Nothing was selected yet, so this press only selects the first "rosso"; the text is still
    // unchanged.
    QCOMPARE(editor.textCursor().selectionStart(), 0);
    QVERIFY(dialogo.sostituisci());
    QCOMPARE(editor.toPlainText(), QStringLiteral("blu verde rosso"));
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("rosso"));
    // One "rosso" is left, the one the second press selected: it must be counted too.
    QCOMPARE(dialogo.sostituisciTutto(), 1);
    QCOMPARE(editor.toPlainText(), QStringLiteral("blu verde blu"));
}

void TestComandi::tabellaEUnione()
{
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("prima"));
    QTextTable *t = InserisciTabella(c, 3, 4);
    QVERIFY(t);
    QCOMPARE(t->rows(), 3);
    QCOMPARE(t->columns(), 4);
    QCOMPARE(t->format().columnWidthConstraints().size(), 4);
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A"));
    t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("B"));

    // Two cells of the first row and the two under them.
    QTextCursor sel(&doc);
    sel.setPosition(t->cellAt(0, 0).firstPosition());
    // Anchor and position in different cells make Qt select the rectangle between them, here rows
    // 0 and 1 by columns 0 and 1.
    sel.setPosition(t->cellAt(1, 1).firstPosition(), QTextCursor::KeepAnchor);
    QVERIFY(sel.hasComplexSelection());
    QVERIFY(UnisciCelle(sel));
    const QTextTableCell unita = t->cellAt(0, 0);
    QCOMPARE(unita.rowSpan(), 2);
    QCOMPARE(unita.columnSpan(), 2);
    // A position covered by a merged cell answers with that cell, hence row 0 for (1, 1); after
    // the split below it is row 1 again.
    QCOMPARE(t->cellAt(1, 1).row(), 0);
    // The merged cell keeps the text of both.
    QTextCursor testo(&doc);
    testo.setPosition(unita.firstPosition());
    testo.setPosition(unita.lastPosition(), QTextCursor::KeepAnchor);
    QVERIFY(testo.selectedText().contains(QLatin1Char('A')));
    QVERIFY(testo.selectedText().contains(QLatin1Char('B')));

    // A single cell cannot be merged; the merged one splits back.
    QTextCursor uno(&doc);
    uno.setPosition(t->cellAt(2, 3).firstPosition());
    QVERIFY(!UnisciCelle(uno));
    QTextCursor dentro(&doc);
    dentro.setPosition(unita.firstPosition());
    QVERIFY(DividiCelle(dentro));
    QCOMPARE(t->cellAt(0, 0).rowSpan(), 1);
    QCOMPARE(t->cellAt(1, 1).row(), 1);

    // Undo takes the merge back in one step, as the user made it.
    doc.undo();
    // The last edit was the split, so a single undo brings back the span of 2.
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
}

void TestComandi::righeEColonne()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTable *t = InserisciTabella(c, 2, 2);
    QTextCursor cella(&doc);
    cella.setPosition(t->cellAt(0, 0).firstPosition());
    QVERIFY(InserisciRigaColonna(cella, Lato::Sopra));
    QCOMPARE(t->rows(), 3);
    // Looked up again after the change: a row or column added or removed shifts the positions of
    // the cells.
    cella.setPosition(t->cellAt(0, 0).firstPosition());
    QVERIFY(InserisciRigaColonna(cella, Lato::Destra));
    QCOMPARE(t->columns(), 3);
    // The width constraints must keep one entry per column, or the new column would have no width
    // of its own.
    QCOMPARE(t->format().columnWidthConstraints().size(), 3);
    cella.setPosition(t->cellAt(0, 1).firstPosition());
    QVERIFY(EliminaColonne(cella));
    QCOMPARE(t->columns(), 2);
    cella.setPosition(t->cellAt(2, 0).firstPosition());
    QVERIFY(SelezionaInTabella(cella, Selezione::Riga));
    // The selected row is the last of three, so 3 - 1 leaves 2.
    QVERIFY(EliminaRighe(cella));
    QCOMPARE(t->rows(), 2);
    cella.setPosition(t->cellAt(0, 0).firstPosition());
    QVERIFY(AllineaCelle(cella, Qt::AlignBottom));
    QCOMPARE(t->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignBottom);
    QVERIFY(BordiCelle(cella, Bordo::Nessuno));
    QCOMPARE(t->cellAt(0, 0).format().toTableCellFormat().leftBorder(), 0.0);
    QVERIFY(EliminaTabella(cella));
    QVERIFY(!cella.currentTable());
    QCOMPARE(doc.rootFrame()->childFrames().size(), 0);
    // Outside a table the table commands do nothing.
    QVERIFY(!InserisciRigaColonna(cella, Lato::Sotto));
}

void TestComandi::interruzionePagina()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("pagina uno"));
    InserisciInterruzionePagina(c);
    c.insertText(QStringLiteral("pagina due"));
    QCOMPARE(doc.blockCount(), 2);
    // The break belongs to the block that follows it, so the first block must stay free of it.
    QVERIFY(doc.lastBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    QVERIFY(!(doc.firstBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
}

void TestComandi::maiuscole()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("abc "));
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("def"), grassetto);
    c.select(QTextCursor::Document);
    CambiaMaiuscole(c);
    QCOMPARE(doc.toPlainText(), QStringLiteral("ABC DEF"));
    // Every run keeps its format.
    QTextCursor d(&doc);
    // A cursor reports the format of the character before it: at 6 that is the "E" at index 5,
    // inside the bold run.
    d.setPosition(6);
    QCOMPARE(d.charFormat().fontWeight(), int(QFont::Bold));
    // All letters are capitals now, so the second call lowers them; it relies on the cursor still
    // selecting the whole text.
    CambiaMaiuscole(c);
    QCOMPARE(doc.toPlainText(), QStringLiteral("abc def"));
}

QTEST_MAIN(TestComandi)
#include "tst_comandi.moc"
