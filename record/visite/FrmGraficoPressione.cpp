/*
 * Draws each visit's blood pressure as a floating horizontal bar, built from two stacked sets of
 * which only the second is visible. The two selectors over the chart give the filter; changing one
 * runs the base class's ricarica(), which calls riempi() again on the visits already held. Base,
 * Pressione and the labels share one index per slot, so a slot without a pressure still gets a
 * zero in both sets.
 */
#include "record/visite/FrmGraficoPressione.h"
#include "core/pazienti/InfoPaziente.h"

#include <QBarSet>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QValueAxis>
#include <cmath>

namespace {
// The value axis starts here and its ticks are counted from here, so the stretch of a bar below 40
// is not shown.
constexpr double kMinimoPressione = 40;
}

TfrmGraficoPressione::TfrmGraficoPressione(QWidget *parent)
    : TfrmGraficoVisite(Qt::Vertical, kFinestraPressione, parent)
{
    setObjectName(QStringLiteral("frmGraficoPressione"));
    setWindowTitle(QStringLiteral("Grafico Pressione"));

    Base = new QBarSet(QString());
    Base->setColor(Qt::transparent);
    Base->setBorderColor(Qt::transparent);
    Base->setPen(Qt::NoPen);
    Pressione = new QBarSet(QStringLiteral("Pressione"));
    Pressione->setColor(Qt::blue);
    Pressione->setPen(Qt::NoPen);
    SeriePressione = new QHorizontalStackedBarSeries;
    SeriePressione->setName(QStringLiteral("Pressione"));
    SeriePressione->append(Base);
    SeriePressione->append(Pressione);
    SeriePressione->setBarWidth(0.6);
    grafico->addSeries(SeriePressione);
    // Each set has its own marker and Base was appended first, so the first marker is the nameless
    // one to hide.
    const QList<QLegendMarker *> segni = grafico->legend()->markers(SeriePressione);
    if (!segni.isEmpty())
        segni.first()->setVisible(false);

    asseCategorie = new QCategoryAxis;
    asseValori = new QValueAxis;
    asseValori->setTitleText(QStringLiteral("mmHg"));
    asseValori->setLabelFormat(QStringLiteral("%.0f"));
    // The ticks stay at 40, 50, 60 and so on, whatever range riempi() sets.
    asseValori->setTickType(QValueAxis::TicksDynamic);
    asseValori->setTickAnchor(kMinimoPressione);
    asseValori->setTickInterval(10);
    grafico->addAxis(asseValori, Qt::AlignBottom);
    grafico->addAxis(asseCategorie, Qt::AlignLeft);
    SeriePressione->attachAxis(asseValori);
    SeriePressione->attachAxis(asseCategorie);

    cbPosizione = new QComboBox(this);
    cbPosizione->setObjectName(QStringLiteral("cbPosizione"));
    cbPosizione->addItems(VociPosizionePressione());
    cbBraccio = new QComboBox(this);
    cbBraccio->setObjectName(QStringLiteral("cbBraccio"));
    cbBraccio->addItems(VociBraccio());
    comandi->addSpacing(80);
    comandi->addWidget(new QLabel(QStringLiteral("Posizione"), this));
    comandi->addWidget(cbPosizione);
    comandi->addSpacing(12);
    comandi->addWidget(new QLabel(QStringLiteral("Braccio"), this));
    comandi->addWidget(cbBraccio);
    comandi->addStretch();
    // Connected once the entries are in, because adding the first entry already moves the current
    // index from -1 to 0.
    connect(cbPosizione, &QComboBox::currentIndexChanged, this, &TfrmGraficoPressione::cbPosizionePropertiesChange);
    connect(cbBraccio, &QComboBox::currentIndexChanged, this, &TfrmGraficoPressione::cbPosizionePropertiesChange);
}

FiltroPressione TfrmGraficoPressione::Filtro() const
{
    // The filter holds positions in the two lists, so the order of their entries matters.
    return FiltroPressione{cbPosizione->currentIndex(), cbBraccio->currentIndex()};
}

void TfrmGraficoPressione::cbPosizionePropertiesChange()
{
    if (caricato())
        ricarica();
}

QStringList TfrmGraficoPressione::riempi()
{
    const DatiGraficoPressione d = CalcolaGraficoPressione(Visite(), Filtro());
    QList<qreal> basi, altezze;
    double massimo = 0;
    for (const std::optional<BarraPressione> &b : d.barre) {
        basi << (b ? b->minima : 0);
        // The second set holds a length, not a pressure: 80 and 120 give a base of 80 and a height
        // of 40, ending at 120.
        altezze << (b ? b->massima - b->minima : 0);
        if (b)
            massimo = std::max(massimo, double(std::max(b->minima, b->massima)));
    }
    if (Base->count() > 0)
        Base->remove(0, Base->count());
    if (Pressione->count() > 0)
        Pressione->remove(0, Pressione->count());
    Base->append(basi);
    Pressione->append(altezze);
    // Room on the right of the highest bar for its mark.
    const double alto = massimo > 0 ? (std::floor(massimo / 10.0) + 3) * 10.0 : 200.0;
    // A highest value of 125 gives (12 + 3) * 10 = 150, so there are always more than 20 units
    // beyond the bar. With no bar the axis ends at 200. The lower limit of 60 keeps the range from
    // closing up on very low values.
    asseValori->setRange(kMinimoPressione, std::max(alto, kMinimoPressione + 20));
    // The bars lie flat, so the pressure is the mark's x and the slot its y.
    for (int i = 0; i < d.barre.size(); ++i)
        if (const std::optional<BarraPressione> &b = d.barre.at(i))
            marche->Aggiungi(SeriePressione, QPointF(std::max(b->minima, b->massima), i),
                             TestoMarcaPressione(b->minima, b->massima), MarcheGrafico::ADestra);
    return d.etichette;
}

QString TfrmGraficoPressione::TitoloStampa() const
{
    return QStringLiteral("Grafico della Pressione Arteriosa di ")
        + (gInfoPaziente ? gInfoPaziente->Nominativo : QString());
}

QString TfrmGraficoPressione::SottotitoloStampa() const
{
    return SottotitoloPressione(cbPosizione->currentText(), cbBraccio->currentText());
}
