#pragma once
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

class QChart;
class TReportWriter;

// Positions on a printed page in millimetres, for a device of the given
// resolution (pixels per inch). An inch is taken as 1 / 0.03937 mm, the
// factor the charts' printouts have always been laid out with.
class TmmPrinter
{
public:
    static constexpr double kPollicePerMm = 0.03937;

    TmmPrinter(double pixelXPollice, double pixelYPollice)
        : PixelXPollice(pixelXPollice), PixelYPollice(pixelYPollice)
    {
    }

    double PixelXPollice;
    double PixelYPollice;

    // Device pixels, rounded to the nearest one.
    int MmToX(double mm) const;
    int MmToY(double mm) const;
    double PixelXToMm(double pixel) const { return pixel / PixelXPollice / kPollicePerMm; }
    double PixelYToMm(double pixel) const { return pixel / PixelYPollice / kPollicePerMm; }
    // Hundredths of an inch.
    static double CentesimiToMm(double centesimi) { return centesimi / kPollicePerMm / 100.0; }
};

// Where a chart goes on the page, in millimetres from the paper's corner.
struct ImpaginazioneGrafico {
    QRectF grafico;
    // The chart would not have fitted at its printing size and was shrunk,
    // its proportions kept.
    bool ridotto = false;
};

// A chart of that many screen pixels, on a screen of that resolution, is
// printed 1.3 times as large as it shows, centred on the page, each edge
// on a whole millimetre. One that would pass the margins (or, with a title,
// reach the title's band) is shrunk to fit, still centred.
ImpaginazioneGrafico ImpaginaGrafico(const QSize &pixel, double dpiSchermoX, double dpiSchermoY,
                                     const QSizeF &paginaMm, bool conTitolo);

// The margin kept around a shrunk chart, and the band of the title.
constexpr double kMargineGraficoMm = 10.0;
constexpr double kFasciaTitoloMm = 20.0;

// Draws the chart's page into the writer (which is started over): A4
// landscape, the title in Times New Roman 20 bold centred 10 mm from the
// top, the chart as vectors, the subtitle centred 2 mm below the chart's
// top edge. The chart's background is left out of the drawing. The screen
// resolution is the chart view's unless given.
void ComponiStampaGrafico(TReportWriter &writer, QChart *grafico, const QString &titolo, const QString &sottotitolo,
                          double dpiSchermoX = 0, double dpiSchermoY = 0);

// Prints the chart's page on the current printer, without asking. A printer
// that fails is reported to the user; the chart is left as it was in every
// case. True when the page went to the printer.
bool StampaGrafico(QChart *grafico, const QString &titolo, const QString &sottotitolo);
