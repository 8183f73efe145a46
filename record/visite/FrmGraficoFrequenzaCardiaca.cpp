/*
 * Draws the visits' heart rates as vertical bars in the shared chart window. The constructor
 * builds the series and axes once; riempi() then runs at every load, turns Visite() into bar
 * heights, an axis range and marks, and hands the labels to the base class, which scrolls over
 * them. Bar, mark and label of a slot share one index, so a visit without a rate must keep its
 * place in the lists.
 */
#include "record/visite/FrmGraficoFrequenzaCardiaca.h"
#include "record/visite/GraficiVisite.h"
#include "core/pazienti/InfoPaziente.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QValueAxis>

namespace {
constexpr double kMassimoUsuale = 130;
}

TfrmGraficoFrequenzaCardiaca::TfrmGraficoFrequenzaCardiaca(QWidget *parent)
    : TfrmGraficoVisite(Qt::Horizontal, kFinestraFrequenza, parent)
{
    setObjectName(QStringLiteral("frmGraficoFrequenzaCardiaca"));
    setWindowTitle(QStringLiteral("Grafico Frequenza Cardiaca"));

    Battiti = new QBarSet(QStringLiteral("Battiti al minuto"));
    Battiti->setColor(Qt::blue);
    // A slot without a rate holds a bar of height 0: without a border it
    // leaves no trace.
    Battiti->setPen(Qt::NoPen);
    SerieFrequenza = new QBarSeries;
    SerieFrequenza->setName(QStringLiteral("Battiti al minuto"));
    SerieFrequenza->append(Battiti);
    // A bar's width is a share of its slot, so it is computed again whenever the plot area
    // changes; until then 0 stands for the area's width.
    SerieFrequenza->setBarWidth(QuotaLarghezzaBarra(kBarraFrequenzaPixel, 0, kFinestraFrequenza));
    grafico->addSeries(SerieFrequenza);
    connect(grafico, &QChart::plotAreaChanged, this, [this](const QRectF &area) {
        SerieFrequenza->setBarWidth(QuotaLarghezzaBarra(kBarraFrequenzaPixel, area.width(), kFinestraFrequenza));
    });

    asseCategorie = new QCategoryAxis;
    asseValori = new QValueAxis;
    asseValori->setTitleText(QStringLiteral("Battiti al minuto"));
    asseValori->setLabelFormat(QStringLiteral("%.0f"));
    grafico->addAxis(asseCategorie, Qt::AlignBottom);
    grafico->addAxis(asseValori, Qt::AlignLeft);
    SerieFrequenza->attachAxis(asseCategorie);
    SerieFrequenza->attachAxis(asseValori);
}

QStringList TfrmGraficoFrequenzaCardiaca::riempi()
{
    const DatiGraficoFrequenza d = CalcolaGraficoFrequenza(Visite());
    QList<qreal> valori;
    double massimo = 0;
    for (const std::optional<int> &b : d.battiti) {
        valori << (b ? *b : 0);
        if (b)
            massimo = std::max(massimo, double(*b));
    }
    // append() adds to what the set holds: without emptying it first, a reload would put the new
    // bars after the old ones.
    if (Battiti->count() > 0)
        Battiti->remove(0, Battiti->count());
    Battiti->append(valori);
    const double alto = MassimoAsseValori(kMassimoUsuale, massimo);
    asseValori->setRange(0, alto);
    // One tick every 10, counting the one at zero: a top of 130 gives 13 + 1 = 14 ticks.
    asseValori->setTickCount(int(alto / 10) + 1);
    for (int i = 0; i < d.battiti.size(); ++i)
        if (d.battiti.at(i))
            marche->Aggiungi(SerieFrequenza, QPointF(i, *d.battiti.at(i)), QString::number(*d.battiti.at(i)));
    return d.etichette;
}

QString TfrmGraficoFrequenzaCardiaca::TitoloStampa() const
{
    return QStringLiteral("Grafico della Frequenza Cardiaca di ")
        + (gInfoPaziente ? gInfoPaziente->Nominativo : QString());
}
