#include "core/stampa/StampaGrafico.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QScreen>
#include <cmath>

int TmmPrinter::MmToX(double mm) const
{
    return int(std::lround(mm * kPollicePerMm * PixelXPollice));
}

int TmmPrinter::MmToY(double mm) const
{
    return int(std::lround(mm * kPollicePerMm * PixelYPollice));
}

namespace {

// Printed length of a length on screen: rounded to hundredths of an inch,
// as the printouts have always measured it, then enlarged.
double lunghezzaStampata(int pixel, double dpi)
{
    const double centesimi = std::round(double(pixel) / dpi * 100.0);
    return TmmPrinter::CentesimiToMm(centesimi) * 1.3;
}

// The chart's screen resolution: the one of the view that shows it.
void dpiDelGrafico(QChart *grafico, double &dpiX, double &dpiY)
{
    if (dpiX > 0 && dpiY > 0)
        return;
    dpiX = dpiY = 96;
    if (grafico->scene() && !grafico->scene()->views().isEmpty()) {
        const QGraphicsView *vista = grafico->scene()->views().constFirst();
        dpiX = vista->logicalDpiX();
        dpiY = vista->logicalDpiY();
    } else if (const QScreen *schermo = QGuiApplication::primaryScreen()) {
        dpiX = schermo->logicalDotsPerInchX();
        dpiY = schermo->logicalDotsPerInchY();
    }
}

// Hides the chart's background for as long as it lives: the printout
// shows the chart on white paper.
class SenzaSfondo
{
public:
    explicit SenzaSfondo(QChart *grafico) : m_grafico(grafico), m_visibile(grafico->isBackgroundVisible())
    {
        m_grafico->setBackgroundVisible(false);
    }
    ~SenzaSfondo() { m_grafico->setBackgroundVisible(m_visibile); }
    SenzaSfondo(const SenzaSfondo &) = delete;
    SenzaSfondo &operator=(const SenzaSfondo &) = delete;

private:
    QChart *m_grafico;
    bool m_visibile;
};

// Draws the chart's texts without ligatures for as long as it lives, as the
// report writer draws its own: the PDF must give back "Grafico", not
// "Gra\ufb01co". The fonts the chart and its theme chose come back after.
class TestiSenzaLegature
{
public:
    explicit TestiSenzaLegature(QGraphicsScene *scena)
    {
        if (!scena)
            return;
        for (QGraphicsItem *voce : scena->items()) {
            if (auto *testo = dynamic_cast<QGraphicsTextItem *>(voce)) {
                m_testi.append({testo, testo->font()});
                testo->setFont(FontSenzaLegature(testo->font()));
            } else if (auto *semplice = dynamic_cast<QGraphicsSimpleTextItem *>(voce)) {
                m_semplici.append({semplice, semplice->font()});
                semplice->setFont(FontSenzaLegature(semplice->font()));
            }
        }
    }
    ~TestiSenzaLegature()
    {
        for (const auto &t : std::as_const(m_testi))
            t.first->setFont(t.second);
        for (const auto &t : std::as_const(m_semplici))
            t.first->setFont(t.second);
    }
    TestiSenzaLegature(const TestiSenzaLegature &) = delete;
    TestiSenzaLegature &operator=(const TestiSenzaLegature &) = delete;

private:
    QList<QPair<QGraphicsTextItem *, QFont>> m_testi;
    QList<QPair<QGraphicsSimpleTextItem *, QFont>> m_semplici;
};

} // namespace

ImpaginazioneGrafico ImpaginaGrafico(const QSize &pixel, double dpiX, double dpiY, const QSizeF &paginaMm,
                                     bool conTitolo)
{
    ImpaginazioneGrafico risultato;
    double larghezza = lunghezzaStampata(pixel.width(), dpiX);
    double altezza = lunghezzaStampata(pixel.height(), dpiY);
    const double W = std::round(paginaMm.width());
    const double H = std::round(paginaMm.height());
    // Centred, so a title band at the top means the same room at the bottom.
    const double margineVerticale = conTitolo ? kFasciaTitoloMm : kMargineGraficoMm;
    const double maxLarghezza = W - 2 * kMargineGraficoMm;
    const double maxAltezza = H - 2 * margineVerticale;
    if (larghezza > maxLarghezza || altezza > maxAltezza) {
        const double fattore = std::min(maxLarghezza / larghezza, maxAltezza / altezza);
        larghezza *= fattore;
        altezza *= fattore;
        risultato.ridotto = true;
    }
    const double sinistra = std::round((W - larghezza) / 2);
    const double alto = std::round((H - altezza) / 2);
    risultato.grafico = QRectF(sinistra, alto, larghezza, altezza);
    return risultato;
}

void ComponiStampaGrafico(TReportWriter &w, QChart *grafico, const QString &titolo, const QString &sottotitolo,
                          double dpiX, double dpiY)
{
    dpiDelGrafico(grafico, dpiX, dpiY);
    w.ImpostaOrientamento(QPageLayout::Landscape);
    w.Inizia();
    const double paginaLarga = w.LarghezzaPagina();
    const QSizeF paginaMm(paginaLarga * 10, w.AltezzaPagina() * 10);
    const double centro = std::round(paginaMm.width()) / 20.0;

    if (!titolo.isEmpty()) {
        w.ImpostaCarattere(CarattereReport{QStringLiteral("Times New Roman"), 20, true});
        // The title's top edge at 10 mm; the writer places baselines.
        w.Testo(centro, 1.0 + w.Ascendente(), titolo, AllineamentoTesto::Centro);
    }
    w.ImpostaDimensione(10);

    const QSize pixel = grafico->size().toSize();
    const ImpaginazioneGrafico pagina = ImpaginaGrafico(pixel, dpiX, dpiY, paginaMm, !titolo.isEmpty());
    const QRectF cm(pagina.grafico.topLeft() / 10.0, pagina.grafico.size() / 10.0);

    QPicture disegno;
    const QRectF origine(QPointF(0, 0), grafico->size());
    {
        SenzaSfondo senza(grafico);
        TestiSenzaLegature testi(grafico->scene());
        QPainter p(&disegno);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        if (grafico->scene())
            grafico->scene()->render(&p, origine, grafico->sceneBoundingRect(), Qt::IgnoreAspectRatio);
        p.end();
    }
    w.Disegno(cm, disegno, origine);
    if (!sottotitolo.isEmpty())
        w.Testo(centro, cm.top() + 0.2 + w.Ascendente(), sottotitolo, AllineamentoTesto::Centro);
    w.Termina();
}

bool StampaGrafico(QChart *grafico, const QString &titolo, const QString &sottotitolo)
{
    if (!grafico)
        return false;
    CursoreAttesa attesa;
    TReportWriter w;
    ComponiStampaGrafico(w, grafico, titolo, sottotitolo);
    return StampaReport(w, true);
}
