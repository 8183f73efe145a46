/*
 * Drives a document window's ruler with simulated mouse events and reads the outcome from the
 * first block's format or from the marks the ruler reports. Positions are pixels measured from the
 * edge of the text, so the slots that use the mouse first translate that edge into ruler
 * coordinates, adding the document margin. Where along the ruler's height the press lands decides
 * what is grasped: first-line indent, side indents or tab stops. Position checks allow a few
 * pixels at most, since margins, mapping and mouse positions are rounded.
 */
#include "editor/FormChildEditor.h"
#include "editor/Righello.h"
#include "documento/Documento.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

class TestRighello : public QObject
{
    Q_OBJECT
private slots:
    void trascina_data();
    void trascina();
    void tabulazioni();
    void colonneDellaTabella();
};

void TestRighello::trascina_data()
{
    // Positions from the text's left edge, or back from its right end.
    QTest::addColumn<bool>("dallaDestra");
    QTest::addColumn<int>("da");
    QTest::addColumn<bool>("inAlto");
    QTest::addColumn<int>("a");
    QTest::addColumn<double>("primaRiga");   // first-line indent, relative to the left one
    QTest::addColumn<double>("sinistro");
    QTest::addColumn<double>("destro");      // right indent from the right end
    QTest::newRow("prima riga") << false << 0 << true << 50 << 50.0 << 0.0 << 0.0;
    // Dragging the left indent to 40 leaves textIndent at 0, so the first line moves along with
    // the rest.
    QTest::newRow("rientro sinistro") << false << 0 << false << 40 << 0.0 << 40.0 << 0.0;
    QTest::newRow("rientro destro") << true << 0 << false << 60 << 0.0 << 0.0 << 60.0;
    // Pulled to -30, beyond the text's edge, the indent stops at 0.
    QTest::newRow("oltre il bordo") << false << 0 << true << -30 << 0.0 << 0.0 << 0.0;
}

void TestRighello::trascina()
{
    QFETCH(bool, dallaDestra);
    QFETCH(int, da);
    QFETCH(bool, inAlto);
    QFETCH(int, a);
    QFETCH(double, primaRiga);
    QFETCH(double, sinistro);
    QFETCH(double, destro);
    TFormChildEditor finestra;
    finestra.resize(1000, 400);
    finestra.show();
    QTest::keyClicks(finestra.RichViewEdit, QStringLiteral("un paragrafo"));
    Righello *r = finestra.RVRuler;
    const int larghezza = finestra.RichViewEdit->larghezzaTesto();
    const int x0 = r->mapFromGlobal(finestra.RichViewEdit->viewport()->mapToGlobal(QPoint(0, 0))).x()
                   + int(finestra.documento()->documentMargin());
    // With dallaDestra the distance runs back from the right end, so 60 becomes x0 + larghezza -
    // 60, a right indent of 60.
    auto x = [&](int v) { return dallaDestra ? x0 + larghezza - v : x0 + v; };
    // Near the top the press takes the first-line mark, near the bottom a side indent.
    const int y = inAlto ? 2 : r->height() - 2;
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(x(da), y));
    QTest::mouseMove(r, QPoint((x(da) + x(a)) / 2, y));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(x(a), y));
    const QTextBlockFormat f = finestra.documento()->firstBlock().blockFormat();
    QVERIFY2(qAbs(f.textIndent() - primaRiga) <= 1, qPrintable(QString::number(f.textIndent())));
    QVERIFY2(qAbs(f.leftMargin() - sinistro) <= 1, qPrintable(QString::number(f.leftMargin())));
    QVERIFY2(qAbs(f.rightMargin() - destro) <= 1, qPrintable(QString::number(f.rightMargin())));
    // A drag of an indent must not leave a tab stop behind.
    QVERIFY(f.tabPositions().isEmpty());
    const Righello::Segni s = r->segni();
    // The mark is measured from the text's edge while textIndent counts from the left margin,
    // hence the sum: 40 + 0 for the left-indent row.
    QVERIFY(qAbs(s.primaRiga - (sinistro + primaRiga)) <= 1);
}

void TestRighello::tabulazioni()
{
    TFormChildEditor finestra;
    finestra.resize(1000, 400);
    finestra.show();
    Righello *r = finestra.RVRuler;
    const int x0 = r->mapFromGlobal(finestra.RichViewEdit->viewport()->mapToGlobal(QPoint(0, 0))).x()
                   + int(finestra.documento()->documentMargin());
    const int y = r->height() / 2 + 2;
    // A click on the scale sets a tab stop there; another one, further left, comes first.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(x0 + 200, y));
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(x0 + 120, y));
    QList<QTextOption::Tab> tab = finestra.documento()->firstBlock().blockFormat().tabPositions();
    QCOMPARE(tab.size(), 2);
    // Stops come sorted by position, so the one clicked second is first.
    QVERIFY(qAbs(tab[0].position - 120) <= 1);
    QVERIFY(qAbs(tab[1].position - 200) <= 1);
    // Dragged along the ruler it moves; dragged off it, it goes.
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(x0 + 200, y));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(x0 + 260, y));
    tab = finestra.documento()->firstBlock().blockFormat().tabPositions();
    QVERIFY(qAbs(tab[1].position - 260) <= 1);
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(x0 + 120, y));
    // 60 pixels below the grasp point is off the ruler, so releasing there removes the stop at 120
    // and leaves the one at 260.
    QTest::mouseMove(r, QPoint(x0 + 120, y + 60));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(x0 + 120, y + 60));
    tab = finestra.documento()->firstBlock().blockFormat().tabPositions();
    QCOMPARE(tab.size(), 1);
    QVERIFY(qAbs(tab[0].position - 260) <= 1);
}

void TestRighello::colonneDellaTabella()
{
    TFormChildEditor finestra;
    finestra.resize(1000, 400);
    finestra.show();
    QTextCursor c(finestra.documento());
    QTextTableFormat formato;
    formato.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    c.insertTable(1, 4, formato);
    // The editor's caret is not in the table yet, so the ruler has no columns to show.
    QCOMPARE(finestra.RVRuler->segni().colonne.size(), 0);
    QTextCursor dentro(finestra.documento());
    dentro.setPosition(2);
    finestra.RichViewEdit->setTextCursor(dentro);
    const QList<double> colonne = finestra.RVRuler->segni().colonne;
    QCOMPARE(colonne.size(), 4);
    // Four equal columns across the text.
    const double quarto = finestra.RichViewEdit->larghezzaTesto() / 4.0;
    // Four marks give three gaps; each must be a quarter of the text width within 3 pixels.
    for (int i = 1; i < 4; ++i)
        QVERIFY2(qAbs((colonne[i] - colonne[i - 1]) - quarto) <= 3, qPrintable(QString::number(colonne[i] - colonne[i - 1])));
}

QTEST_MAIN(TestRighello)
#include "tst_righello.moc"
