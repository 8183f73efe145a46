/*
 * Checks four free helpers of the form editor against tables of rows: parsing a field list into
 * groups, spotting the entry that asks for a name, numbering a new document and sizing the main
 * window. Qt Test runs each slot once per row of its `_data` partner, matched by name. The column
 * names and types declared there must agree with the QFETCH calls, or the test fails at run time.
 */
#include "editor/Campi.h"
#include "editor/FormEditorPrincipale.h"

#include <QtTest>

class TestCampi : public QObject
{
    Q_OBJECT
private slots:
    void leggi_data();
    void leggi();
    void chiedeNome_data();
    void chiedeNome();
    void nuovoDocumento_data();
    void nuovoDocumento();
    void geometria_data();
    void geometria();
};

// Groups written as "caption: field|field"; a leading "-" marks the top level.
static QStringList descrivi(const QList<GruppoCampi> &gruppi)
{
    // Flattening to strings lets one QCOMPARE cover order, captions and fields. The caption of a
    // top-level group is replaced by "-", so it goes unchecked.
    QStringList r;
    for (const GruppoCampi &g : gruppi)
        r << (g.principale ? QStringLiteral("-") : g.titolo) + QStringLiteral(": ") + g.campi.join(QLatin1Char('|'));
    return r;
}

void TestCampi::leggi_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("atteso");
    QTest::newRow("sei righe") << "data\n*Paziente\nnome paziente\ncognome paziente\n*Medico\nnome medico\n"
                               << QStringList{"-: data", "Paziente: nome paziente|cognome paziente",
                                              "Medico: nome medico"};
    // Only the star is removed: the space after it stays in the caption, while field lines are
    // trimmed.
    QTest::newRow("stella e spazio") << "* Paziente\nnome paziente" << QStringList{" Paziente: nome paziente"};
    QTest::newRow("righe vuote e di spazi") << "\n   \ndata\n\t\n*A\n\n  x  \r\n"
                                             << QStringList{"-: data", "A: x"};
    QTest::newRow("campi dopo un gruppo restano nel gruppo") << "*A\nx\ny" << QStringList{"A: x|y"};
    // A group without fields is kept, and no "-" group appears when nothing precedes the first
    // star.
    QTest::newRow("gruppo vuoto") << "*A\n*B\nz" << QStringList{"A: ", "B: z"};
    QTest::newRow("vuoto") << "" << QStringList{};
}

void TestCampi::leggi()
{
    QFETCH(QString, testo);
    QFETCH(QStringList, atteso);
    QCOMPARE(descrivi(LeggiCampi(testo)), atteso);
}

void TestCampi::chiedeNome_data()
{
    QTest::addColumn<QString>("voce");
    QTest::addColumn<bool>("chiede");
    QTest::newRow("la voce finale") << VoceDefinisciCampo() << true;
    QTest::newRow("in mezzo") << "Campo da Definisci ora" << true;
    // Matching is case-sensitive.
    QTest::newRow("minuscolo") << "definisci campo" << false;
    QTest::newRow("un campo") << "nome paziente" << false;
}

void TestCampi::chiedeNome()
{
    QFETCH(QString, voce);
    QFETCH(bool, chiede);
    QCOMPARE(VoceChiedeNome(voce), chiede);
}

void TestCampi::nuovoDocumento_data()
{
    QTest::addColumn<QStringList>("titoli");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("nessuna finestra") << QStringList{} << "Documento 1.rvf";
    // The highest number plus one wins, not the first gap: 1 and 7 give 8.
    QTest::newRow("1 e 7") << QStringList{"Documento 1.rvf", "documento 7.rvf"} << "Documento 8.rvf";
    QTest::newRow("non un numero") << QStringList{"Documento x.rvf"} << "Documento 1.rvf";
    QTest::newRow("altri nomi") << QStringList{"Lettera.rvf", "Documento3.rvf", "Nuovo certificato.rvf"}
                                << "Documento 1.rvf";
    // Folder, case, extra spaces and a missing extension don't matter: 12 and 2 give 13.
    QTest::newRow("con cartella e spazi") << QStringList{"/tmp/DOCUMENTO  12 .rvf", "Documento 2"}
                                          << "Documento 13.rvf";
}

void TestCampi::nuovoDocumento()
{
    QFETCH(QStringList, titoli);
    QFETCH(QString, atteso);
    QCOMPARE(NomeNuovoDocumento(titoli), atteso);
}

void TestCampi::geometria_data()
{
    QTest::addColumn<QSize>("schermo");
    QTest::addColumn<QRect>("atteso");
    // Width is capped at 850 and centred: (1920 - 850) / 2 = 535. Height is 90% of 1080.
    QTest::newRow("grande") << QSize(1920, 1080) << QRect(535, 10, 850, 972);
    // Below the cap, width is 95% of the screen: 760 of 800, leaving 20 each side.
    QTest::newRow("piccolo") << QSize(800, 600) << QRect(20, 10, 760, 540);
    // 90% of 701 is 630.9, so truncating instead of rounding would fail here.
    QTest::newRow("arrotondato") << QSize(880, 701) << QRect(22, 10, 836, 631);
}

void TestCampi::geometria()
{
    QFETCH(QSize, schermo);
    QFETCH(QRect, atteso);
    QCOMPARE(GeometriaPrincipale(schermo), atteso);
}

// The moc include must follow, because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestCampi)
#include "tst_campi.moc"
