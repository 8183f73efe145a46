/*
 * Checks the label that MostraTestoElencoVuoto() lays over an item view: visible while the model
 * has no rows, hidden as soon as it has one. The tests change rows, reset and replace the model,
 * resize and scroll the view, and call the function twice, looking the label up by object name
 * each time through testo(). Row changes are checked at once, while a changed model or size is
 * given time to take effect.
 */
#include "core/finestre/ElencoVuoto.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

// A list without rows says so in Italian, and only while it has none.
class TestElencoVuoto : public QObject
{
    Q_OBJECT
private slots:
    void testoSoloSenzaRighe_data();
    void testoSoloSenzaRighe();
    void modelloImpostatoDopo();
    void nonIntralciaLaVista();
    void unaSolaVolta();
};

namespace {
QLabel *testo(QAbstractItemView *vista)
{
    return vista->findChild<QLabel *>(QStringLiteral("lblNessunElemento"));
}

// Makes one row of two items, matching the two-column models; appendRow() passes their ownership
// to the model.
QList<QStandardItem *> riga(const QString &t)
{
    return {new QStandardItem(t), new QStandardItem(t + QStringLiteral("!"))};
}
}

void TestElencoVuoto::testoSoloSenzaRighe_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("griglia") << "tabella";
    QTest::newRow("albero") << "albero";
}

void TestElencoVuoto::testoSoloSenzaRighe()
{
    QFETCH(QString, tipo);
    // Declared before the view, so it is destroyed after it.
    QStandardItemModel modello(0, 2);
    std::unique_ptr<QAbstractItemView> vista;
    if (tipo == QLatin1String("tabella"))
        vista = std::make_unique<QTableView>();
    else
        vista = std::make_unique<QTreeView>();
    vista->setModel(&modello);
    MostraTestoElencoVuoto(vista.get());
    vista->resize(400, 300);
    vista->show();
    QVERIFY(QTest::qWaitForWindowExposed(vista.get()));
    QLabel *l = testo(vista.get());
    QVERIFY(l);
    QCOMPARE(l->text(), QStringLiteral("Nessun elemento da visualizzare"));
    QVERIFY(l->isVisible());
    // Over the rows' area, below the headers.
    QCOMPARE(l->geometry(), vista->viewport()->geometry());

    modello.appendRow(riga(QStringLiteral("Rossi")));
    QVERIFY(!l->isVisible());
    // Two rows, then one: the text must stay hidden until the count reaches zero, not come back at
    // the first removal.
    modello.appendRow(riga(QStringLiteral("Bianchi")));
    modello.removeRow(0);
    QVERIFY(!l->isVisible());
    modello.removeRow(0);
    QVERIFY(l->isVisible());
    modello.appendRow(riga(QStringLiteral("Verdi")));
    QVERIFY(!l->isVisible());
    // clear() announces a model reset rather than removed rows, so the label has to follow that
    // signal too.
    modello.clear();  // a reset
    QVERIFY(l->isVisible());

    // A larger window: the text follows the view's size.
    vista->resize(600, 420);
    QTRY_COMPARE(l->geometry(), vista->viewport()->geometry());
}

void TestElencoVuoto::modelloImpostatoDopo()
{
    // Windows often set their model, or replace it, after building the view.
    QTableView vista;
    MostraTestoElencoVuoto(&vista);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QLabel *l = testo(&vista);
    QVERIFY(l->isVisible());

    // Declared after the view, so both models are destroyed before it, one of them while still
    // set.
    QStandardItemModel pieno(0, 2);
    pieno.appendRow(riga(QStringLiteral("Rossi")));
    vista.setModel(&pieno);
    QTRY_VERIFY(!l->isVisible());

    QStandardItemModel vuoto(0, 2);
    vista.setModel(&vuoto);
    QTRY_VERIFY(l->isVisible());
    // The model left behind no longer drives the text.
    pieno.removeRow(0);
    // The old model goes from one row to none and back to one; a connection left on it would hide
    // the label, though the view shows the empty model.
    pieno.appendRow(riga(QStringLiteral("Neri")));
    QVERIFY(l->isVisible());
    vuoto.appendRow(riga(QStringLiteral("Gialli")));
    QVERIFY(!l->isVisible());

    // A widget list owns its model.
    QListWidget lista;
    MostraTestoElencoVuoto(&lista);
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    QVERIFY(testo(&lista)->isVisible());
    lista.addItem(QStringLiteral("voce"));
    QVERIFY(!testo(&lista)->isVisible());
}

void TestElencoVuoto::nonIntralciaLaVista()
{
    QStandardItemModel modello(0, 12);
    QTableView vista;
    vista.setModel(&modello);
    MostraTestoElencoVuoto(&vista);
    vista.resize(200, 150);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QLabel *l = testo(&vista);
    QVERIFY(l->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(l->focusPolicy(), Qt::NoFocus);
    // Scrolling the headers of an empty grid leaves the text where it is.
    const QRect prima = l->geometry();
    // Twelve columns do not fit in 200 pixels. Without this check the scroll below could move
    // nothing and the test would still pass.
    QVERIFY(vista.horizontalScrollBar()->maximum() > 0);
    vista.horizontalScrollBar()->setValue(vista.horizontalScrollBar()->maximum());
    QCOMPARE(l->geometry(), prima);
    QVERIFY(l->isVisible());
}

void TestElencoVuoto::unaSolaVolta()
{
    QTableView vista;
    MostraTestoElencoVuoto(&vista);
    MostraTestoElencoVuoto(&vista);
    QCOMPARE(vista.findChildren<QLabel *>(QStringLiteral("lblNessunElemento")).size(), 1);
    // A null view must be accepted; the test passes by getting past this call.
    MostraTestoElencoVuoto(nullptr);
}

QTEST_MAIN(TestElencoVuoto)
#include "tst_elencovuoto.moc"
