// The layout engine of the clinical record alone, on a writer in memory:
// where fields land in the column grid, when rows and pages break, what
// Yes/No fields print and how stored values read.
#include "core/stampa/ReportWriter.h"
#include "record/stampacartella/ImpaginazioneCartella.h"

#include <QtTest>

namespace {

// A printed text with the page it landed on, counted from 0. Page -1 marks a text that was not
// found.
struct TestoPosato {
    int pagina;
    OpReport::Testo testo;
};

// Collects the texts page by page, in the order they were written. Other operations, such as the
// rules under the headings, are passed over.
QList<TestoPosato> testi(const TReportWriter &w)
{
    QList<TestoPosato> t;
    for (int p = 0; p < w.numeroPagine(); ++p)
        for (const OperazioneReport &op : w.operazioni(p))
            if (const auto *x = std::get_if<OpReport::Testo>(&op))
                t.append({p, *x});
    return t;
}

// The text op that prints exactly this text (label or value).
TestoPosato trova(const TReportWriter &w, const QString &testo)
{
    // The first match wins, so a test that looks up positions uses labels and values that differ
    // from one another.
    for (const TestoPosato &t : testi(w))
        if (t.testo.testo == testo)
            return t;
    // Position and font are defaults here and mean nothing. A test for absence has to look at the
    // page number.
    return {-1, {}};
}

} // namespace

class TestImpaginazioneCartella : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void campiNelleColonne();
    void campoLungoOccupaDueColonne();
    void campoOltreIlBordoVaANuovaRiga();
    void campoVuotoNonLasciaBuchi();
    void ultimaColonnaNonSiEstende();
    void siNo_data();
    void siNo();
    void testoLungoVaAPaginaNuova();
    void intestazioniVicinoAlFondo_data();
    void intestazioniVicinoAlFondo();
    void rientroPerLivello();
    void carattereConGrazie();
    void testoValore_data();
    void testoValore();

private:
    // Expected left edge of column n, worked out apart from the engine. Margins of 0.8 cm on both
    // sides and 0.5 cm of indent for each level after the first are taken off, and the rest is
    // split evenly. On a page 21 cm wide with three columns at level 1, a column is (21 - 1.6) / 3
    // = 6.47 cm and column 2 starts at 7.27.
    qreal colonna(int n, int colonne, int livello = 1) const
    {
        const qreal w = (m_w.LarghezzaPagina() - 1.6 - (livello - 1) * 0.5) / colonne;
        return 0.8 + (n - 1) * w + (livello - 1) * 0.5;
    }
    // Declared before the engine that writes to it, so it is destroyed after it.
    TReportWriter m_w;
    std::unique_ptr<TImpaginazioneCartella> m_imp;
};

// Gives each test an empty writer and a new engine on it, so no column or page carries over. The
// cursor starts 5 cm down, away from the top of the page.
void TestImpaginazioneCartella::init()
{
    m_w = TReportWriter();
    m_imp = std::make_unique<TImpaginazioneCartella>(m_w);
    m_imp->Prepara();
    m_w.Inizia();
    m_w.ImpostaY(5);
}

// Four short fields in a grid of three: three share a row and the fourth opens the next. A field
// is written as two texts, a bold label ending in ": " and a plain value to its right on the same
// line.
void TestImpaginazioneCartella::campiNelleColonne()
{
    // The first argument is the indent level, the second the number of columns.
    m_imp->ImpostaColonne(1, 3);
    m_imp->StampaCampo(QStringLiteral("Uno"), QStringLiteral("a"));
    m_imp->StampaCampo(QStringLiteral("Due"), QStringLiteral("b"));
    m_imp->StampaCampo(QStringLiteral("Tre"), QStringLiteral("c"));
    m_imp->StampaCampo(QStringLiteral("Quattro"), QStringLiteral("d"));
    const TestoPosato uno = trova(m_w, QStringLiteral("Uno: "));
    QCOMPARE(uno.testo.punto.x(), colonna(1, 3));
    QVERIFY(uno.testo.carattere.grassetto);
    const TestoPosato a = trova(m_w, QStringLiteral("a"));
    QVERIFY(!a.testo.carattere.grassetto);
    QCOMPARE(a.testo.punto.y(), uno.testo.punto.y());
    QVERIFY(a.testo.punto.x() > uno.testo.punto.x());
    QCOMPARE(trova(m_w, QStringLiteral("Due: ")).testo.punto.x(), colonna(2, 3));
    QCOMPARE(trova(m_w, QStringLiteral("Tre: ")).testo.punto.x(), colonna(3, 3));
    // Past the last column: the next row, 0.1 cm below the line feed.
    const TestoPosato quattro = trova(m_w, QStringLiteral("Quattro: "));
    QCOMPARE(quattro.testo.punto.x(), colonna(1, 3));
    QVERIFY(quattro.testo.punto.y() > uno.testo.punto.y() + 0.1);
    // "Quattro" took column 1 of the new row, so the next field goes to column 2.
    QCOMPARE(m_imp->ColonnaCorrente(), 2);
}

void TestImpaginazioneCartella::campoLungoOccupaDueColonne()
{
    m_imp->ImpostaColonne(1, 3);
    // Wider than one column (about 6.5 cm), narrower than two.
    m_imp->StampaCampo(QStringLiteral("Diagnosi"), QStringLiteral("Ipertensione arteriosa essenziale benigna"));
    // The field began in column 1 and ran over column 2, so the next free one is 3, still on the
    // same row.
    QCOMPARE(m_imp->ColonnaCorrente(), 3);
    m_imp->StampaCampo(QStringLiteral("Dopo"), QStringLiteral("x"));
    const TestoPosato dopo = trova(m_w, QStringLiteral("Dopo: "));
    QCOMPARE(dopo.testo.punto.x(), colonna(3, 3));
    QCOMPARE(dopo.testo.punto.y(), trova(m_w, QStringLiteral("Diagnosi: ")).testo.punto.y());
}

// The long field needs two columns and only the third is left. It is not cut or wrapped there but
// moves whole to a new row.
void TestImpaginazioneCartella::campoOltreIlBordoVaANuovaRiga()
{
    m_imp->ImpostaColonne(1, 3);
    m_imp->StampaCampo(QStringLiteral("Breve"), QStringLiteral("a"));
    m_imp->StampaCampo(QStringLiteral("Breve2"), QStringLiteral("b"));
    // From column 3 this one would pass the right edge.
    m_imp->StampaCampo(QStringLiteral("Lungo"), QStringLiteral("Ipertensione arteriosa essenziale benigna"));
    const TestoPosato breve = trova(m_w, QStringLiteral("Breve: "));
    const TestoPosato lungo = trova(m_w, QStringLiteral("Lungo: "));
    QCOMPARE(lungo.testo.punto.x(), colonna(1, 3));
    QVERIFY(lungo.testo.punto.y() > breve.testo.punto.y());
    // It spilled into column 2 of its new row.
    QCOMPARE(m_imp->ColonnaCorrente(), 3);
}

// A value made only of blanks counts as empty: its label is not printed either, and the next field
// takes the column it would have used.
void TestImpaginazioneCartella::campoVuotoNonLasciaBuchi()
{
    m_imp->ImpostaColonne(1, 3);
    m_imp->StampaCampo(QStringLiteral("Uno"), QStringLiteral("a"));
    m_imp->StampaCampo(QStringLiteral("Vuoto"), QStringLiteral("   "));
    m_imp->StampaCampo(QStringLiteral("Tre"), QStringLiteral("c"));
    QCOMPARE(trova(m_w, QStringLiteral("Vuoto: ")).pagina, -1);
    QCOMPARE(trova(m_w, QStringLiteral("Tre: ")).testo.punto.x(), colonna(2, 3));
}

// Level 2 with two columns. After the second field the grid returns to column 1, so a further
// field would open a new row.
void TestImpaginazioneCartella::ultimaColonnaNonSiEstende()
{
    m_imp->ImpostaColonne(2, 2);
    m_imp->StampaCampo(QStringLiteral("Uno"), QStringLiteral("a"));
    m_imp->StampaCampo(QStringLiteral("Lungo"), QStringLiteral("testo"));
    // Column 2 was the last: the row is over.
    QCOMPARE(m_imp->ColonnaCorrente(), 1);
    QCOMPARE(trova(m_w, QStringLiteral("Uno: ")).testo.punto.x(), colonna(1, 2, 2));
}

// Zero reads No, as a number or as text, and other numbers read Si. NULL and blanks print nothing,
// so an unknown answer is never shown as a No.
void TestImpaginazioneCartella::siNo_data()
{
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("atteso");  // '' nothing printed
    QTest::newRow("0") << QVariant(0) << "No";
    QTest::newRow("1") << QVariant(1) << "Si";
    QTest::newRow("altro numero") << QVariant(5) << "Si";
    QTest::newRow("testo 0") << QVariant(QStringLiteral("0")) << "No";
    QTest::newRow("NULL") << QVariant() << "";
    QTest::newRow("vuoto") << QVariant(QStringLiteral(" ")) << "";
}

void TestImpaginazioneCartella::siNo()
{
    QFETCH(QVariant, valore);
    QFETCH(QString, atteso);
    m_imp->ImpostaColonne(1, 3);
    m_imp->StampaSiNo(QStringLiteral("Vivente"), valore);
    const QList<TestoPosato> t = testi(m_w);
    if (atteso.isEmpty()) {
        QVERIFY(t.isEmpty());
        return;
    }
    // One text for the label and one for the answer, and no others on the page.
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.at(0).testo.testo, QStringLiteral("Vivente: "));
    QCOMPARE(t.at(1).testo.testo, atteso);
}

// A memo of 1500 numbered words has to flow over the page end. Because each word is different,
// joining the printed lines again shows a lost, repeated or misplaced one.
void TestImpaginazioneCartella::testoLungoVaAPaginaNuova()
{
    m_imp->ImpostaColonne(2, 3);
    m_imp->StampaCampo(QStringLiteral("Prima"), QStringLiteral("a"));
    QStringList parole;
    for (int i = 0; i < 1500; ++i)
        parole << QStringLiteral("parola%1").arg(i);
    m_imp->StampaMemo(QStringLiteral("Esame obiettivo"), parole.join(QLatin1Char(' ')));
    QVERIFY(m_w.numeroPagine() >= 2);
    // The memo starts on its own row, at the group's indent.
    const TestoPosato etichetta = trova(m_w, QStringLiteral("Esame obiettivo: "));
    QVERIFY(etichetta.testo.punto.y() > trova(m_w, QStringLiteral("Prima: ")).testo.punto.y());
    // Left margin plus one step of indent, as the grid is at level 2.
    QCOMPARE(etichetta.testo.punto.x(), 0.8 + 0.5);
    // No line goes past the bottom, and every word is there once, in order.
    QString tutto;
    for (const TestoPosato &t : testi(m_w)) {
        // The text may start up to one row height below Fondo(); the tiny extra term absorbs
        // floating-point error.
        QVERIFY2(t.testo.punto.y() <= m_w.Fondo() + m_w.AltezzaRiga() + 1e-6, qPrintable(t.testo.testo));
        // The right edge is checked from the measured width of each line, with half a millimetre
        // of tolerance.
        QVERIFY(t.testo.punto.x() + m_w.LarghezzaTesto(t.testo.testo) <= m_imp->BordoDestro() + 0.05);
        // Keeps the memo's own lines and leaves out its label and the field printed before it.
        if (t.testo.testo.startsWith(QLatin1String("parola")))
            tutto += t.testo.testo + QLatin1Char(' ');
    }
    QCOMPARE(tutto.simplified(), parole.join(QLatin1Char(' ')));
    // A memo closes its row, so what follows starts again from column 1.
    QCOMPARE(m_imp->ColonnaCorrente(), 1);
    // The second page begins at its top.
    const QList<TestoPosato> t = testi(m_w);
    // Pages count from 0, so page 1 is the second one.
    const auto primaDellaSeconda = std::find_if(t.begin(), t.end(), [](const TestoPosato &x) { return x.pagina == 1; });
    QVERIFY(primaDellaSeconda != t.end());
    QVERIFY(primaDellaSeconda->testo.punto.y() < 2);
}

// A heading moves to a new page when too little room is left below it, so that it does not stand
// alone at the bottom. Sections need more room than groups: with 1.5 cm left a section moves on
// and a group stays.
void TestImpaginazioneCartella::intestazioniVicinoAlFondo_data()
{
    QTest::addColumn<bool>("sezione");
    QTest::addColumn<qreal>("spazio");  // cm left above the bottom
    QTest::addColumn<bool>("nuovaPagina");
    QTest::newRow("sezione, 2,5 cm") << true << 2.5 << false;
    QTest::newRow("sezione, 1,5 cm") << true << 1.5 << true;
    QTest::newRow("gruppo, 1,5 cm") << false << 1.5 << false;
    QTest::newRow("gruppo, 0,5 cm") << false << 0.5 << true;
}

void TestImpaginazioneCartella::intestazioniVicinoAlFondo()
{
    QFETCH(bool, sezione);
    QFETCH(qreal, spazio);
    QFETCH(bool, nuovaPagina);
    m_w.ImpostaY(m_w.Fondo() - spazio);
    if (sezione)
        m_imp->IntestazioneSezione(QStringLiteral("Visite"));
    else
        m_imp->IntestazioneGruppo(QStringLiteral("Visita del 01/02/2024"), 2);
    QCOMPARE(m_w.numeroPagine(), nuovaPagina ? 2 : 1);
    // Nothing was printed before the heading, so the first text is the title on whichever page it
    // landed.
    const TestoPosato titolo = testi(m_w).first();
    QCOMPARE(titolo.pagina, nuovaPagina ? 1 : 0);
    QVERIFY(titolo.testo.carattere.grassetto);
    QCOMPARE(titolo.testo.carattere.punti, sezione ? 12.0 : 10.0);
    // Under the title, a green rule to the right edge.
    const auto &ops = m_w.operazioni(titolo.pagina);
    const auto linea = std::find_if(ops.begin(), ops.end(),
                                    [](const OperazioneReport &op) { return std::holds_alternative<OpReport::Linea>(op); });
    QVERIFY(linea != ops.end());
    const auto &l = std::get<OpReport::Linea>(*linea);
    QCOMPARE(l.penna.colore, QColor(0, 255, 0));
    // The rule under a section is twice as thick as the one under a group, in step with the larger
    // title.
    QCOMPARE(l.penna.larghezza, sezione ? 20.0 : 10.0);
    QCOMPARE(l.linea.x2(), m_imp->BordoDestro());
    QVERIFY(l.linea.y1() > titolo.testo.punto.y());
    // The pen is black again for what follows.
    QCOMPARE(m_w.penna().colore, QColor(Qt::black));
}

void TestImpaginazioneCartella::rientroPerLivello()
{
    m_imp->IntestazioneGruppo(QStringLiteral("Somministrazione I dose"), 3);
    QCOMPARE(trova(m_w, QStringLiteral("Somministrazione I dose")).testo.punto.x(), 0.8 + 1.0);
    m_imp->ImpostaColonne(3, 3);
    m_imp->StampaCampo(QStringLiteral("Lotto N."), QStringLiteral("A1"));
    QCOMPARE(trova(m_w, QStringLiteral("Lotto N.: ")).testo.punto.x(), 0.8 + 1.0);
    m_imp->StampaCampo(QStringLiteral("Data Scad."), QStringLiteral("01/01/2030"));
    QCOMPARE(trova(m_w, QStringLiteral("Data Scad.: ")).testo.punto.x(), colonna(2, 3, 3));
}

// The text keeps the font name exactly as the engine sets it. FamigliaEffettiva() translates that
// name into the family really used, so the spelling of the name matters to both.
void TestImpaginazioneCartella::carattereConGrazie()
{
    m_imp->ImpostaColonne(1, 1);
    m_imp->StampaCampo(QStringLiteral("Paziente"), QStringLiteral("Mario Rossi"));
    const TestoPosato t = trova(m_w, QStringLiteral("Mario Rossi"));
    QCOMPARE(t.testo.carattere.nome, QStringLiteral("Times New Romans"));
    QCOMPARE(TReportWriter::FamigliaEffettiva(t.testo.carattere.nome), QStringLiteral("Liberation Serif"));
    QCOMPARE(t.testo.carattere.punti, 10.0);
}

// Dates stored as ISO text read day first and lose their time, numbers use a decimal comma without
// useless zeros, and NULL reads as an empty text.
void TestImpaginazioneCartella::testoValore_data()
{
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("data") << QVariant(QStringLiteral("2024-03-05")) << "05/03/2024";
    QTest::newRow("data e ora") << QVariant(QStringLiteral("2024-03-05 10:20:00")) << "05/03/2024";
    QTest::newRow("testo") << QVariant(QStringLiteral("Saldatore")) << "Saldatore";
    QTest::newRow("intero") << QVariant(qint64(12)) << "12";
    QTest::newRow("decimale") << QVariant(72.5) << "72,5";
    QTest::newRow("decimale tondo") << QVariant(70.0) << "70";
    // In binary, 70.3 - 65.75 comes out a hair below 4.55. The text must be rounded and not show
    // the long tail of digits.
    QTest::newRow("resto di una differenza") << QVariant(70.3 - 65.75) << "4,55";
    QTest::newRow("NULL") << QVariant() << "";
}

// TestoValore() is static, so the writer and engine prepared by init() play no part here.
void TestImpaginazioneCartella::testoValore()
{
    QFETCH(QVariant, valore);
    QFETCH(QString, atteso);
    QCOMPARE(TImpaginazioneCartella::TestoValore(valore), atteso);
}

QTEST_MAIN(TestImpaginazioneCartella)
#include "tst_impaginazionecartella.moc"
