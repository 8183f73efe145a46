/*
 * Checks the picture-editing functions: zoom steps and their text, the bounded undo history, and
 * the filters and rotations. Filters are wrapped in one function type, so a table can pair each
 * with its expected pixels for a 2x2 sample picture. Larger pictures built on the spot cover what
 * four pixels cannot show, such as rotation bounds, histogram stretching and the grey conversion
 * across pixel formats. Pixel lists are compared in row order, from the top left.
 */
#include "record/immagini/ElaborazioneImmagine.h"

#include <QtTest>
#include <functional>

namespace {
// A 2x2 picture: red, green / blue, grey.
QImage campione()
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(200, 10, 10));
    img.setPixel(1, 0, qRgb(10, 200, 10));
    img.setPixel(0, 1, qRgb(10, 10, 200));
    img.setPixel(1, 1, qRgb(100, 100, 100));
    return img;
}

// Alpha is forced to opaque, so these comparisons look at colour only and do not depend on the
// format a filter returns. The grey formula test checks alpha separately.
QList<QRgb> pixel(const QImage &img)
{
    QList<QRgb> p;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            p << (img.pixel(x, y) | 0xff000000u);
    return p;
}
} // namespace

using Elaborazione = std::function<QImage(const QImage &)>;
// Lets a std::function be stored in a test row; without it the type could not be used as a column.
Q_DECLARE_METATYPE(Elaborazione)

class TestElaborazione : public QObject
{
    Q_OBJECT
private slots:
    void zoom_data();
    void zoom();
    void testoZoom_data();
    void testoZoom();
    void casellaZoomElencaDiciottoPassi();
    void storiaTieneCinquePassi();
    void elaborazioni_data();
    void elaborazioni();
    void neutreLascianoLImmagine_data();
    void neutreLascianoLImmagine();
    void rotazioneAllargaIlFoglio();
    void equalizzazioneStendeLIstogramma();
    void nonToccaLOriginale();
    void grigioSecondoLaFormula_data();
    void grigioSecondoLaFormula();
};

// Next is the first step above the current zoom and previous the last one below it, so 120 gives
// 150 and 100. At either end the value stays put instead of leaving the range.
void TestElaborazione::zoom_data()
{
    QTest::addColumn<double>("attuale");
    QTest::addColumn<int>("avanti");
    QTest::addColumn<int>("indietro");
    QTest::newRow("120") << 120.0 << 150 << 100;
    QTest::newRow("100") << 100.0 << 150 << 75;
    QTest::newRow("5000 resta") << 5000.0 << 5000 << 2000;
    QTest::newRow("5 resta") << 5.0 << 10 << 5;
    // The zoom is rounded before the search: 99.6 counts as 100 and moves on to 150. Unrounded,
    // the next step would be 100, and the button would appear to do nothing.
    QTest::newRow("arrotondato 99.6") << 99.6 << 150 << 75;
    // Out-of-range values are brought to the nearest end in both directions: 2 gives 5 and 5, and
    // 7000 gives 5000 and 5000.
    QTest::newRow("sotto il primo") << 2.0 << 5 << 5;
    QTest::newRow("oltre l'ultimo") << 7000.0 << 5000 << 5000;
    QTest::newRow("adattato 13.4") << 13.4 << 20 << 10;
}

void TestElaborazione::zoom()
{
    QFETCH(double, attuale);
    QTEST(ZoomSuccessivo(attuale), "avanti");
    QTEST(ZoomPrecedente(attuale), "indietro");
}

void TestElaborazione::testoZoom_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<double>("zoom");
    QTest::newRow("con %") << "150%" << true << 150.0;
    QTest::newRow("senza %") << "42" << true << 42.0;
    QTest::newRow("spazi") << " 75 %" << true << 75.0;
    QTest::newRow("decimali") << "12.5%" << true << 12.5;
    // One % is removed, which leaves "50%", and that is not a number.
    QTest::newRow("solo il primo %") << "50%%" << false << 0.0;
    QTest::newRow("parole") << "tanto" << false << 0.0;
    QTest::newRow("vuoto") << "" << false << 0.0;
    QTest::newRow("zero") << "0%" << false << 0.0;
    QTest::newRow("negativo") << "-20%" << false << 0.0;
    // Too large is still valid and is limited to 5000, whereas zero and negative values are
    // rejected.
    QTest::newRow("oltre il massimo") << "9000%" << true << 5000.0;
}

void TestElaborazione::testoZoom()
{
    QFETCH(QString, testo);
    QFETCH(bool, valido);
    // The number is compared only when the text is valid, so the 0.0 in the rejected rows is just
    // a filler.
    double z = 0;
    QCOMPARE(ZoomDaTesto(testo, &z), valido);
    if (valido)
        QTEST(z, "zoom");
}

void TestElaborazione::casellaZoomElencaDiciottoPassi()
{
    // There are 19 entries because a 0 comes before the 18 real steps, which start at index 1.
    // Code walking the steps has to skip that first entry: zooming out from 5 stays at 5.
    QCOMPARE(PassiZoom().size(), 19);
    QCOMPARE(PassiZoom().first(), 0);
    QCOMPARE(PassiZoom()[1], 5);
    QCOMPARE(PassiZoom().last(), 5000);
    QCOMPARE(TestoZoom(99.6), QStringLiteral("100%"));
    QCOMPARE(TestoZoom(13.4), QStringLiteral("13%"));
}

void TestElaborazione::storiaTieneCinquePassi()
{
    StoriaImmagine storia(5);
    QVERIFY(!storia.puoAnnullare());
    // Undoing with an empty history gives a null image, so a caller can test for it.
    QVERIFY(storia.annulla().isNull());
    // Each picture is as wide as its number, so the width tells which one an undo returns. With
    // room for five, registering seven drops widths 1 and 2.
    for (int i = 1; i <= 7; ++i) {
        QImage img(i, 1, QImage::Format_RGB32);
        storia.registra(img);
    }
    QCOMPARE(storia.passi(), 5);
    // The two oldest fell off: the undo goes back to widths 7..3.
    for (int atteso = 7; atteso >= 3; --atteso)
        QCOMPARE(storia.annulla().width(), atteso);
    QVERIFY(!storia.puoAnnullare());
}

// Expected values are worked out from the sample's channels, which are 200, 10 and 100, so each
// row can be checked by hand.
void TestElaborazione::elaborazioni_data()
{
    QTest::addColumn<Elaborazione>("fn");
    QTest::addColumn<QList<QRgb>>("attesi");
    // The weights are 77, 150 and 29 over 256. Red gives (200*77 + 10*150 + 10*29) / 256 = 67.1,
    // truncated to 67.
    QTest::newRow("scala di grigi") << Elaborazione(ScalaDiGrigi)
                                    << QList<QRgb>{qRgb(67, 67, 67), qRgb(121, 121, 121), qRgb(31, 31, 31), qRgb(100, 100, 100)};
    QTest::newRow("negativo") << Elaborazione(Negativo)
                              << QList<QRgb>{qRgb(55, 245, 245), qRgb(245, 55, 245), qRgb(245, 245, 55), qRgb(155, 155, 155)};
    QTest::newRow("rifletti orizzontalmente")
        << Elaborazione(RiflettiOrizzontalmente)
        << QList<QRgb>{qRgb(10, 200, 10), qRgb(200, 10, 10), qRgb(100, 100, 100), qRgb(10, 10, 200)};
    QTest::newRow("rifletti verticalmente")
        << Elaborazione(RiflettiVerticalmente)
        << QList<QRgb>{qRgb(10, 10, 200), qRgb(100, 100, 100), qRgb(200, 10, 10), qRgb(10, 200, 10)};
    // Offsets are added per channel and limited to 0..255: 200 + 100 becomes 255 and 10 - 20
    // becomes 0.
    QTest::newRow("livelli RGB") << Elaborazione([](const QImage &i) { return LivelliRGB(i, 100, -20, 0); })
                                 << QList<QRgb>{qRgb(255, 0, 10), qRgb(110, 180, 10), qRgb(110, 0, 200), qRgb(200, 80, 100)};
    // The values fit a scaling around 128 by a factor of 2: 128 + (100 - 128) * 2 = 72, while 200
    // and 10 run past the ends and are limited. At -100 the factor is 0, so everything lands on
    // 128.
    QTest::newRow("contrasto +100") << Elaborazione([](const QImage &i) { return Contrasto(i, 100); })
                                    << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(72, 72, 72)};
    QTest::newRow("contrasto -100") << Elaborazione([](const QImage &i) { return Contrasto(i, -100); })
                                    << QList<QRgb>{qRgb(128, 128, 128), qRgb(128, 128, 128), qRgb(128, 128, 128),
                                                   qRgb(128, 128, 128)};
    // The exponent is 1/gamma, so 2.0 brightens: 255 * sqrt(100 / 255) is 159.7, rounded to 160.
    QTest::newRow("gamma 2") << Elaborazione([](const QImage &i) { return CorrezioneGamma(i, 2.0); })
                             << QList<QRgb>{qRgb(226, 50, 50), qRgb(50, 226, 50), qRgb(50, 50, 226), qRgb(160, 160, 160)};
    // A hue turn of 120 degrees: red becomes green, green blue, blue red; grey stays.
    QTest::newRow("tinta HSV") << Elaborazione([](const QImage &i) { return LivelliHSV(i, 120, 0, 0); })
                               << QList<QRgb>{qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(200, 10, 10), qRgb(100, 100, 100)};
    QTest::newRow("tinta HSL") << Elaborazione([](const QImage &i) { return LivelliHSL(i, -120, 0, 0); })
                               << QList<QRgb>{qRgb(10, 10, 200), qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(100, 100, 100)};
    // With no saturation HSV keeps the value, which is the largest channel, so all three colours
    // become 200. This is not the luminance, which would give 67 for the red pixel.
    QTest::newRow("saturazione HSV a zero") << Elaborazione([](const QImage &i) { return LivelliHSV(i, 0, -100, 0); })
                                            << QList<QRgb>{qRgb(200, 200, 200), qRgb(200, 200, 200), qRgb(200, 200, 200),
                                                           qRgb(100, 100, 100)};
}

void TestElaborazione::elaborazioni()
{
    QFETCH(Elaborazione, fn);
    QTEST(pixel(fn(campione())), "attesi");
}

// Neutral settings must return the exact pixels, not merely close ones. For HSV and HSL this means
// that converting to the other colour space and back may not lose a unit to rounding.
void TestElaborazione::neutreLascianoLImmagine_data()
{
    QTest::addColumn<Elaborazione>("fn");
    QTest::newRow("RGB 0") << Elaborazione([](const QImage &i) { return LivelliRGB(i, 0, 0, 0); });
    QTest::newRow("HSV 0") << Elaborazione([](const QImage &i) { return LivelliHSV(i, 0, 0, 0); });
    QTest::newRow("HSL 0") << Elaborazione([](const QImage &i) { return LivelliHSL(i, 0, 0, 0); });
    QTest::newRow("gamma 1") << Elaborazione([](const QImage &i) { return CorrezioneGamma(i, 1.0); });
    QTest::newRow("contrasto 0") << Elaborazione([](const QImage &i) { return Contrasto(i, 0); });
    QTest::newRow("sharpen 0") << Elaborazione([](const QImage &i) { return Sharpen(i, 0); });
    QTest::newRow("rotazione 360") << Elaborazione([](const QImage &i) { return Rotazione(i, 360); });
    // Holds because 255 - (255 - v) = v for every channel.
    QTest::newRow("negativo due volte") << Elaborazione([](const QImage &i) { return Negativo(Negativo(i)); });
}

void TestElaborazione::neutreLascianoLImmagine()
{
    QFETCH(Elaborazione, fn);
    QCOMPARE(pixel(fn(campione())), pixel(campione()));
}

void TestElaborazione::rotazioneAllargaIlFoglio()
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    const QImage dritta = Rotazione(img, 90);
    // A quarter turn swaps the sides exactly, with no extra row or column from rounding the
    // bounds.
    QCOMPARE(dritta.size(), QSize(20, 40));
    const QImage obliqua = Rotazione(img, 45);
    // At 45 degrees the bounding box measures (40 + 20) / sqrt(2), about 42.4 on each side, so
    // both dimensions grow.
    QVERIFY(obliqua.width() > 40 && obliqua.height() > 20);
    // The corners the picture does not reach take the background.
    QCOMPARE(obliqua.pixel(0, 0) | 0xff000000u, qRgb(255, 255, 255));
    QCOMPARE(obliqua.pixel(obliqua.width() / 2, obliqua.height() / 2) | 0xff000000u, qRgb(0, 0, 0));
}

void TestElaborazione::equalizzazioneStendeLIstogramma()
{
    // A dull picture, greys from 100 to 131, comes out spanning 0 to 255.
    QImage img(32, 1, QImage::Format_RGB32);
    // One pixel per grey level makes the cumulative histogram rise evenly, so the 32 levels must
    // stay distinct and in order after stretching.
    for (int x = 0; x < 32; ++x)
        img.setPixel(x, 0, qRgb(100 + x, 100 + x, 100 + x));
    const QImage e = Equalizzazione(img);
    QCOMPARE(qGray(e.pixel(0, 0)), 0);
    QCOMPARE(qGray(e.pixel(31, 0)), 255);
    for (int x = 1; x < 32; ++x)
        QVERIFY(qGray(e.pixel(x, 0)) > qGray(e.pixel(x - 1, 0)));
    // Sharpening raises the step between two flat halves.
    QImage gradino(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x)
        gradino.setPixel(x, 0, x < 2 ? qRgb(100, 100, 100) : qRgb(150, 150, 150));
    const QImage s = Sharpen(gradino, 100);
    // Pixels 1 and 2 touch the edge, so they are the ones checked: the darker must fall below 100
    // and the brighter rise above 150.
    QVERIFY(qGray(s.pixel(1, 0)) < 100);
    QVERIFY(qGray(s.pixel(2, 0)) > 150);
}

void TestElaborazione::nonToccaLOriginale()
{
    const QImage originale = campione();
    // The pixels are copied out before the filters run. QImage shares its buffer between copies,
    // so a filter writing in place without detaching would change the original too.
    const QList<QRgb> prima = pixel(originale);
    ScalaDiGrigi(originale);
    Negativo(originale);
    Sharpen(originale, 80);
    QCOMPARE(pixel(originale), prima);
}

void TestElaborazione::grigioSecondoLaFormula_data()
{
    QTest::addColumn<QImage>("immagine");
    // Every channel value on every channel, with a varying alpha.
    QImage piccola(256, 3, QImage::Format_ARGB32);
    for (int x = 0; x < 256; ++x) {
        // The multipliers 7, 13 and 29 are odd, so modulo 256 each takes every value from 0 to 255
        // once as x runs, in an order unlike that of the other channels.
        piccola.setPixel(x, 0, qRgba(x, 255 - x, (x * 7) & 0xff, 255));
        piccola.setPixel(x, 1, qRgba((x * 13) & 0xff, x, 255 - x, x));
        piccola.setPixel(x, 2, qRgba(255 - x, (x * 29) & 0xff, x, 255 - x));
    }
    QTest::newRow("ARGB32") << piccola;
    QTest::newRow("RGB32") << piccola.convertToFormat(QImage::Format_RGB32);
    QTest::newRow("RGB888") << piccola.convertToFormat(QImage::Format_RGB888);
    QTest::newRow("ARGB32 premoltiplicato") << piccola.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Large enough to be split among threads and written into a buffer of its own.
    QImage foto(2100, 2000, QImage::Format_RGB32);
    // A fixed seed makes the noise the same on each run, so a reported pixel can be found again.
    quint32 seme = 12345;
    for (int y = 0; y < foto.height(); ++y) {
        auto *riga = reinterpret_cast<QRgb *>(foto.scanLine(y));
        for (int x = 0; x < foto.width(); ++x) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The shift
            // below drops the lowest 8 bits, the least random ones in such a generator.
            seme = seme * 1664525u + 1013904223u;
            riga[x] = 0xff000000u | (seme >> 8);
        }
    }
    // Set explicitly so that a result written into a new buffer without its resolution would be
    // noticed.
    foto.setDotsPerMeterX(11811);
    foto.setDotsPerMeterY(11811);
    QTest::newRow("foto") << foto;
}

void TestElaborazione::grigioSecondoLaFormula()
{
    QFETCH(QImage, immagine);
    const QImage grigia = ScalaDiGrigi(immagine);
    // The result is expected in ARGB32 when the input has an alpha channel and in RGB32 otherwise,
    // so RGB888 comes back as RGB32.
    const QImage::Format formato = immagine.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // The reference is the input converted to the result's format. For premultiplied input the
    // formula must start from these converted colours, since premultiplying has already rounded
    // the originals.
    const QImage attesa = immagine.convertToFormat(formato);
    QCOMPARE(grigia.format(), formato);
    QCOMPARE(grigia.size(), immagine.size());
    QCOMPARE(grigia.dotsPerMeterX(), immagine.dotsPerMeterX());
    for (int y = 0; y < attesa.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(attesa.constScanLine(y));
        const auto *out = reinterpret_cast<const QRgb *>(grigia.constScanLine(y));
        for (int x = 0; x < attesa.width(); ++x) {
            // BT.601 weights in 256ths, truncated; alpha as it was.
            const int l = (qRed(in[x]) * 77 + qGreen(in[x]) * 150 + qBlue(in[x]) * 29) >> 8;
            // A plain comparison that reports only on failure, which avoids a full QCOMPARE for
            // each of the 4.2 million pixels of the large picture.
            if (out[x] != qRgba(l, l, l, qAlpha(in[x])))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 invece di %4")
                                     .arg(x).arg(y).arg(out[x], 8, 16).arg(qRgba(l, l, l, qAlpha(in[x])), 8, 16)));
        }
    }
}

// QImage works without a GUI application, so the tests can run where there is no display.
QTEST_GUILESS_MAIN(TestElaborazione)
#include "tst_elaborazione.moc"
