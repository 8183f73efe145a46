// Printing a chart on one landscape page: millimetre conversions, where the
// chart lands on the paper, what the PDF holds, and a printer that fails.
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "core/stampa/StampaGrafico.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

// The tests share state through the fixture: init() installs a global printer factory that writes
// to m_pdf, creaGrafico() leaves the chart in m_vista, and m_msg collects the messages that would
// otherwise reach the user. Layout is checked first as plain arithmetic, then as recorded page
// operations, and last as a real PDF.
class TestStampaGrafico : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void conversioniMillimetri();
    void rettangoloStampato_data();
    void rettangoloStampato();
    void disegnoAQualsiasiRisoluzione_data();
    void disegnoAQualsiasiRisoluzione();
    void paginaComposta();
    void senzaTitolo();
    void titoliNelPdf();
    void stampanteCheNonFunziona();

private:
    // A chart of that size on screen, titled, with one line.
    QChartView *creaGrafico(const QSize &dimensione);
    // Returns an empty string when pdftotext cannot start or does not finish, so the checks on its
    // content then fail.
    QString testoPdf();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the view that creaGrafico() returns as a bare pointer. A second call in the same test
    // destroys the first view.
    std::unique_ptr<QChartView> m_vista;
    std::unique_ptr<MessaggiScriptati> m_msg;
    // The output path is read when the factory runs, not when it is installed, so a test may
    // change it after init().
    QString m_pdf;
};

void TestStampaGrafico::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_msg = std::make_unique<MessaggiScriptati>();
    m_pdf = m_dir->path() + QStringLiteral("/grafico.pdf");
    SimulaStampanti({QStringLiteral("Ufficio")});
    // The lambda captures this object and lives in global state, which is why cleanup() has to
    // replace it.
    ImpostaFabbricaStampante([this](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(m_pdf);
        return p;
    });
}

void TestStampaGrafico::cleanup()
{
    // The view goes before the rest of the environment, and the temporary folder goes last because
    // the PDF is written inside it.
    m_vista.reset();
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    m_msg.reset();
    m_dir.reset();
}

QChartView *TestStampaGrafico::creaGrafico(const QSize &dimensione)
{
    auto *grafico = new QChart;
    grafico->setTitle(QStringLiteral("Andamento della glicemia"));
    auto *serie = new QLineSeries;
    serie->setName(QStringLiteral("Valori misurati"));
    serie->append({QPointF(0, 80), QPointF(1, 95), QPointF(2, 110)});
    grafico->addSeries(serie);
    grafico->createDefaultAxes();
    // QChartView takes ownership of the chart, so m_vista alone keeps the chart, its series and
    // its axes alive.
    m_vista = std::make_unique<QChartView>(grafico);
    m_vista->resize(dimensione);
    m_vista->show();
    // The chart itself gets the requested size, not just the view: paginaComposta() expects a
    // source rectangle of exactly 600 x 400. Pending events are then processed so that the layout
    // has settled before a test measures or prints it.
    grafico->resize(dimensione);
    QCoreApplication::processEvents();
    return m_vista.get();
}

QString TestStampaGrafico::testoPdf()
{
    QProcess p;
    // The final "-" sends the extracted text to standard output, where it is read back without a
    // second file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestStampaGrafico::conversioniMillimetri()
{
    // The two resolutions differ so that a conversion using the wrong axis gives a result twice or
    // half the expected one.
    const TmmPrinter mm(600, 300);
    // 25.4 mm are 1.000 inch by the 0.03937 factor (0.99998).
    QCOMPARE(mm.MmToX(25.4), 600);
    QCOMPARE(mm.MmToY(25.4), 300);
    QCOMPARE(mm.MmToX(10), 236);  // 236.22
    QCOMPARE(mm.MmToY(10), 118);  // 118.11
    // 600 px at 600 dpi are one inch, while 150 px at 300 dpi are half an inch, hence 12.70 mm.
    // The tolerance of 0.001 mm leaves room for the rounded conversion factor.
    QVERIFY(qAbs(mm.PixelXToMm(600) - 25.4006) < 1e-3);
    QVERIFY(qAbs(mm.PixelYToMm(150) - 12.7003) < 1e-3);
    QVERIFY(qAbs(TmmPrinter::CentesimiToMm(100) - 25.4006) < 1e-3);
}

void TestStampaGrafico::rettangoloStampato_data()
{
    QTest::addColumn<QSize>("pixel");
    QTest::addColumn<bool>("titolo");
    // Left and top are rounded to the nearest whole millimetre, not cut. For 1000 x 700 px without
    // a title, (297 - 271.58) / 2 = 12.71 becomes 13, while for 600 x 400 px, (297 - 206.37) / 2 =
    // 45.3 becomes 45.
    QTest::addColumn<QRectF>("atteso");
    QTest::addColumn<bool>("ridotto");
    // 600 px at 96 dpi: 625 hundredths of an inch, 158.75 mm, x 1.3 = 206.4;
    // 400 px: 417 hundredths, 105.92 mm, x 1.3 = 137.7. Centred on 297 x 210.
    QTest::newRow("600x400") << QSize(600, 400) << true << QRectF(45, 36, 206.37, 137.69) << false;
    // A chart that already fits lands in the same place with or without a title, since the title's
    // band only lowers the height limit.
    QTest::newRow("600x400 senza titolo") << QSize(600, 400) << false << QRectF(45, 36, 206.37, 137.69) << false;
    // 1000 x 700 px would be 344 x 241 mm: shrunk by 170 / 241 to fit below
    // the title's band, then centred.
    QTest::newRow("1000x700") << QSize(1000, 700) << true << QRectF(27, 20, 242.99, 170) << true;
    // Without a title only the 10 mm margins count: 190 mm high.
    QTest::newRow("1000x700 senza titolo") << QSize(1000, 700) << false << QRectF(13, 10, 271.58, 190) << true;
    // Too wide rather than too tall: 277 mm wide.
    QTest::newRow("1400x300") << QSize(1400, 300) << true << QRectF(10, 75, 277, 59.47) << true;
}

void TestStampaGrafico::rettangoloStampato()
{
    QFETCH(QSize, pixel);
    QFETCH(bool, titolo);
    QFETCH(QRectF, atteso);
    QFETCH(bool, ridotto);
    // The screen resolution is passed as a fixed 96 dpi, so the expected millimetres do not depend
    // on the machine running the test.
    const ImpaginazioneGrafico i = ImpaginaGrafico(pixel, 96, 96, QSizeF(297, 210), titolo);
    QCOMPARE(i.ridotto, ridotto);
    QCOMPARE(i.grafico.left(), atteso.left());
    QCOMPARE(i.grafico.top(), atteso.top());
    // Sizes are compared loosely because the expected values are rounded to hundredths. The
    // proportions get a tolerance too: 1400 x 300 px become 1458 x 313 hundredths of an inch, a
    // ratio of 4.658 against 4.667 on screen.
    QVERIFY2(qAbs(i.grafico.width() - atteso.width()) < 0.1, qPrintable(QString::number(i.grafico.width())));
    QVERIFY2(qAbs(i.grafico.height() - atteso.height()) < 0.1, qPrintable(QString::number(i.grafico.height())));
    // The proportions of the chart on screen are kept.
    QVERIFY(qAbs(i.grafico.width() / i.grafico.height() - double(pixel.width()) / pixel.height()) < 0.01);
}

void TestStampaGrafico::disegnoAQualsiasiRisoluzione_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("150 dpi") << 150;
    QTest::newRow("300 dpi") << 300;
}

void TestStampaGrafico::disegnoAQualsiasiRisoluzione()
{
    QFETCH(int, dpi);
    // A picture of 200 x 100 units, its right half black, drawn over 4 x 2 cm
    // from (1 cm, 1 cm): the black half covers 3 to 5 cm across, 1 to 3 cm
    // down, whatever the device's resolution.
    QPicture disegno;
    {
        // The inner block ends the painter, which completes the recording before the picture is
        // handed to the report.
        QPainter p(&disegno);
        p.fillRect(QRectF(100, 0, 100, 100), Qt::black);
    }
    TReportWriter w;
    w.ImpostaOrientamento(QPageLayout::Landscape);
    w.Inizia();
    w.Disegno(QRectF(1, 1, 4, 2), disegno, QRectF(0, 0, 200, 100));
    // The image is the whole page at the tested resolution, and its dots per metre are set to
    // match: 300 dpi give 300 / 0.0254 = 11811.
    QImage pagina(w.DimensioneInPixel(dpi), QImage::Format_RGB32);
    pagina.setDotsPerMeterX(qRound(dpi / 0.0254));
    pagina.setDotsPerMeterY(qRound(dpi / 0.0254));
    pagina.fill(Qt::white);
    {
        QPainter p(&pagina);
        w.Riproduci(0, p);
    }
    QRect nero;
    // Sampling every second pixel in both directions reads a quarter of the page and misplaces an
    // edge by at most one pixel, well inside the 3 pixels allowed below. The union starts from a
    // null rectangle, which the first dark pixel replaces.
    for (int y = 0; y < pagina.height(); y += 2)
        for (int x = 0; x < pagina.width(); x += 2)
            if (qGray(pagina.pixel(x, y)) < 128)
                nero |= QRect(x, y, 1, 1);
    // At 300 dpi a centimetre is 118.1 px, so the black half should run from about 354 to 591
    // across and from 118 to 354 down.
    const double pxCm = dpi / 2.54;
    QVERIFY2(qAbs(nero.left() - 3 * pxCm) <= 3 && qAbs(nero.right() - 5 * pxCm) <= 3, qPrintable(QString::number(nero.right())));
    QVERIFY2(qAbs(nero.top() - 1 * pxCm) <= 3 && qAbs(nero.bottom() - 3 * pxCm) <= 3, qPrintable(QString::number(nero.bottom())));
}

void TestStampaGrafico::paginaComposta()
{
    QChartView *vista = creaGrafico(QSize(600, 400));
    TReportWriter w;
    // Composing fills the report without a printer, so the page can be examined as a list of
    // operations in centimetres.
    ComponiStampaGrafico(w, vista->chart(), QStringLiteral("Grafico del Peso di Mario Rossi"),
                         QStringLiteral("Sottotitolo"), 96, 96);
    QCOMPARE(w.numeroPagine(), 1);
    QCOMPARE(w.orientamento(), QPageLayout::Landscape);
    QList<OpReport::Testo> testi;
    const OpReport::Disegno *disegno = nullptr;
    for (const OperazioneReport &op : w.operazioni(0)) {
        if (const auto *t = std::get_if<OpReport::Testo>(&op))
            testi << *t;
        if (const auto *d = std::get_if<OpReport::Disegno>(&op))
            disegno = d;
    }
    QVERIFY(disegno);
    // The same 45 and 36 mm that rettangoloStampato() expects for 600 x 400 px, now expressed in
    // centimetres.
    QCOMPARE(disegno->rettangolo.left(), 4.5);
    QCOMPARE(disegno->rettangolo.top(), 3.6);
    QVERIFY(qAbs(disegno->rettangolo.width() - 20.637) < 0.01);
    QCOMPARE(disegno->origine, QRectF(0, 0, 600, 400));
    QCOMPARE(testi.size(), 2);
    // The title: Times New Roman 20 bold, centred, its top at 1 cm.
    QCOMPARE(testi.at(0).testo, QStringLiteral("Grafico del Peso di Mario Rossi"));
    QCOMPARE(testi.at(0).carattere, (CarattereReport{QStringLiteral("Times New Roman"), 20, true}));
    QCOMPARE(testi.at(0).allineamento, AllineamentoTesto::Centro);
    // Half of the 29.7 cm page width.
    QCOMPARE(testi.at(0).punto.x(), 14.85);
    QVERIFY(testi.at(0).punto.y() > 1.0 && testi.at(0).punto.y() < 1.9);
    // The subtitle: size 10 in the same face, 2 mm below the chart's top.
    QCOMPARE(testi.at(1).testo, QStringLiteral("Sottotitolo"));
    QCOMPARE(testi.at(1).carattere.punti, 10.0);
    QVERIFY(testi.at(1).carattere.grassetto);
    // The chart's top is at 3.6 cm, so 2 mm below it is 3.8 cm, the lower bound here.
    QVERIFY(testi.at(1).punto.y() > 3.8 && testi.at(1).punto.y() < 4.3);
    // The chart's background comes back once drawn.
    QVERIFY(vista->chart()->isBackgroundVisible());
}

void TestStampaGrafico::senzaTitolo()
{
    QChartView *vista = creaGrafico(QSize(600, 400));
    TReportWriter w;
    ComponiStampaGrafico(w, vista->chart(), QString(), QString(), 96, 96);
    int testi = 0;
    int disegni = 0;
    for (const OperazioneReport &op : w.operazioni(0)) {
        // Each bool adds 0 or 1, so the sums count the operations of each kind. Empty strings must
        // produce no text operation at all, not an empty one.
        testi += std::holds_alternative<OpReport::Testo>(op);
        disegni += std::holds_alternative<OpReport::Disegno>(op);
    }
    QCOMPARE(testi, 0);
    QCOMPARE(disegni, 1);
}

void TestStampaGrafico::titoliNelPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QChartView *vista = creaGrafico(QSize(600, 400));
    QVERIFY(StampaGrafico(vista->chart(), QStringLiteral("Grafico della Glicemia di Mario Rossi"),
                          QStringLiteral(" Posizione: Seduta   Braccio: Entrambi")));
    QVERIFY(m_msg->testi().isEmpty());
    const QString testo = testoPdf();
    QVERIFY2(testo.contains(QStringLiteral("Grafico della Glicemia di Mario Rossi")), qPrintable(testo));
    // The -layout option can change the spacing between words, so runs of spaces are reduced to
    // one before comparing.
    QVERIFY2(testo.simplified().contains(QStringLiteral("Posizione: Seduta Braccio: Entrambi")), qPrintable(testo));
    // The chart is vectors: its own texts are in the file as text.
    QVERIFY2(testo.contains(QStringLiteral("Andamento della glicemia")), qPrintable(testo));
    QVERIFY2(testo.contains(QStringLiteral("Valori misurati")), qPrintable(testo));
    // pdftotext closes each page with a form feed, so a single one means a single page.
    QCOMPARE(testo.count(QLatin1Char('\f')), 1);

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {m_pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString dati = QString::fromUtf8(info.readAllStandardOutput());
    // A4 landscape in points: 297 mm / 25.4 x 72 = 841.9 and 210 mm / 25.4 x 72 = 595.3. The
    // pattern accepts 841 or 842 with optional decimals.
    QVERIFY2(dati.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595"))), qPrintable(dati));
    QVERIFY2(dati.contains(QRegularExpression(QStringLiteral("Title:\\s+Clinora"))), qPrintable(dati));
}

void TestStampaGrafico::stampanteCheNonFunziona()
{
    QChartView *vista = creaGrafico(QSize(600, 400));
    const QSize prima = vista->chart()->size().toSize();
    // The folder in this path is never created, so the painter cannot open the file and printing
    // fails at its start.
    m_pdf = m_dir->path() + QStringLiteral("/cartella che non esiste/grafico.pdf");
    // QtTest hides this warning and also fails the test if it is not emitted, which confirms that
    // the failure comes from the painter.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!StampaGrafico(vista->chart(), QStringLiteral("Titolo"), QString()));
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Impossibile stampare sulla stampante \"Ufficio\".")});
    // Printing alters the chart temporarily, so the failing path must restore its background and
    // size just as the successful one does.
    QVERIFY(vista->chart()->isBackgroundVisible());
    QCOMPARE(vista->chart()->size().toSize(), prima);
    QVERIFY(!QFile::exists(m_pdf));
}

QTEST_MAIN(TestStampaGrafico)
#include "tst_stampagrafico.moc"
