/*
 * Plots weight, ideal weight and body-mass index over the same visits, the first two as lines and
 * the last as a filled area. The constructor creates the series and axes once; riempi() replaces
 * their points at every load, with the visit's index as x. All three share one value axis,
 * although it carries both kilograms and index values.
 */
#include "record/visite/FrmGraficoPeso.h"
#include "record/visite/GraficiVisite.h"
#include "core/pazienti/InfoPaziente.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

namespace {
constexpr double kPesoMassimoUsuale = 130;
}

TfrmGraficoPeso::TfrmGraficoPeso(QWidget *parent) : TfrmGraficoVisite(Qt::Horizontal, kFinestraPeso, parent)
{
    setObjectName(QStringLiteral("frmGraficoPeso"));
    setWindowTitle(QStringLiteral("Grafico Peso"));
    grafico->setTitle(QStringLiteral("Grafico del Peso del Paziente"));
    grafico->legend()->setReverseMarkers(true);

    SeriePeso = new QLineSeries;
    SeriePeso->setName(QStringLiteral("Peso"));
    SeriePeso->setColor(Qt::blue);
    SeriePeso->setPointsVisible(true);
    SeriePesoIdeale = new QLineSeries;
    SeriePesoIdeale->setName(QStringLiteral("Peso ideale"));
    SeriePesoIdeale->setColor(Qt::red);
    SeriePesoIdeale->setPointsVisible(true);
    // Only the area is added to the chart, not its upper edge, so the window owns this line.
    // riempi() moves the edge and the area follows it.
    m_limiteBMI = new QLineSeries(this);
    SerieBMI = new QAreaSeries(m_limiteBMI);
    SerieBMI->setName(QStringLiteral("Indice massa corporea"));
    SerieBMI->setColor(QColor(0x00, 0xEA, 0xEA));
    SerieBMI->setBorderColor(QColor(0x00, 0xEA, 0xEA).darker(130));
    grafico->addSeries(SeriePeso);
    grafico->addSeries(SeriePesoIdeale);
    grafico->addSeries(SerieBMI);

    asseCategorie = new QCategoryAxis;
    asseValori = new QValueAxis;
    asseValori->setTitleText(QStringLiteral("Kg / BMI"));
    asseValori->setLabelFormat(QStringLiteral("%.0f"));
    grafico->addAxis(asseCategorie, Qt::AlignBottom);
    grafico->addAxis(asseValori, Qt::AlignLeft);
    // A series can be attached only to axes the chart already holds, so this comes after both
    // addAxis() calls.
    for (QAbstractSeries *s : grafico->series()) {
        s->attachAxis(asseCategorie);
        s->attachAxis(asseValori);
    }
}

QStringList TfrmGraficoPeso::riempi()
{
    // Without a current patient the ideal weight is computed as for a man.
    const bool maschio = gInfoPaziente ? gInfoPaziente->Maschio : true;
    const DatiGraficoPeso d = CalcolaGraficoPeso(Visite(), maschio);
    QList<QPointF> peso, ideale, bmi;
    double massimo = 0;
    for (int i = 0; i < d.peso.size(); ++i) {
        peso << QPointF(i, d.peso.at(i));
        ideale << QPointF(i, d.pesoIdeale.at(i));
        bmi << QPointF(i, d.bmi.at(i));
        // The top must fit the highest point of all three series, since they share the axis.
        massimo = std::max({massimo, d.peso.at(i), d.pesoIdeale.at(i), d.bmi.at(i)});
    }
    SeriePeso->replace(peso);
    SeriePesoIdeale->replace(ideale);
    m_limiteBMI->replace(bmi);
    const double alto = MassimoAsseValori(kPesoMassimoUsuale, massimo);
    asseValori->setRange(0, alto);
    asseValori->setTickCount(int(alto / 10) + 1);
    // No old marks are left at this point: ricarica() empties them before it calls riempi().
    for (int i = 0; i < d.peso.size(); ++i) {
        marche->Aggiungi(SeriePeso, peso.at(i), TestoMarcaNumero(d.peso.at(i)));
        marche->Aggiungi(SeriePesoIdeale, ideale.at(i), TestoMarcaNumero(d.pesoIdeale.at(i)));
        marche->Aggiungi(SerieBMI, bmi.at(i), TestoMarcaNumero(d.bmi.at(i)));
    }
    return d.etichette;
}

QString TfrmGraficoPeso::TitoloStampa() const
{
    return QStringLiteral("Grafico del Peso di ") + (gInfoPaziente ? gInfoPaziente->Nominativo : QString());
}
