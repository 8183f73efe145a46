/*
 * Holds the common part of the visit charts and opens them. A load runs through CaricaGrafico()
 * and ricarica(): the subclass's riempi() fills the series and returns the labels, then the scroll
 * bar is set and barraCambiata() shows a stretch of the category axis. The scroll position is a
 * percentage from 0 to 100, turned into an axis window by the orientation's own function. The
 * subclass constructors must create both axes before the first load, because the base class uses
 * them without creating them.
 */
#include "record/visite/FrmGraficoVisite.h"
#include "record/visite/FrmGraficoFrequenzaCardiaca.h"
#include "record/visite/FrmGraficoPeso.h"
#include "record/visite/FrmGraficoPressione.h"
#include "record/visite/FrmVisite.h"
#include "record/visite/GraficiVisite.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "core/stampa/StampaGrafico.h"
#include "platform/Aiuto.h"

#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <QValueAxis>

namespace {
}

TfrmGraficoVisite::TfrmGraficoVisite(Qt::Orientation orientamento, int larghezza, QWidget *parent)
    : QWidget(parent), m_orientamento(orientamento), m_larghezza(larghezza)
{
    CollegaAiuto(this, kContestoAiuto);
    grafico = new QChart;
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    grafico->setLocalizeNumbers(true);
    QLegend *legenda = grafico->legend();
    legenda->setAlignment(Qt::AlignTop);
    legenda->setBackgroundVisible(true);
    legenda->setBrush(QColor(0xFF, 0xFF, 0x80));
    legenda->setPen(QPen(Qt::black));

    vista = new QChartView(grafico, this);
    vista->setObjectName(QStringLiteral("grafico"));
    vista->setRenderHint(QPainter::Antialiasing);

    SBStampa = new QToolButton(vista);
    SBStampa->setObjectName(QStringLiteral("SBStampa"));
    SBStampa->setText(QStringLiteral("Stampa"));
    SBStampa->setToolTip(QStringLiteral("Stampa il grafico"));
    SBStampa->move(4, 4);
    connect(SBStampa, &QToolButton::clicked, this, &TfrmGraficoVisite::SBStampaClick);

    barraScorrimento = new QScrollBar(orientamento, this);
    barraScorrimento->setObjectName(QStringLiteral("barraScorrimento"));
    barraScorrimento->setRange(0, 100);
    barraScorrimento->setSingleStep(10);
    barraScorrimento->setPageStep(20);
    barraScorrimento->setVisible(false);
    // Connected after the range is set, since barraCambiata() needs the category axis, which the
    // subclass constructor creates only after this one has finished.
    connect(barraScorrimento, &QScrollBar::valueChanged, this, &TfrmGraficoVisite::barraCambiata);

    marche = new MarcheGrafico(grafico);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    comandi = new QHBoxLayout;
    layout->addLayout(comandi);
    if (orientamento == Qt::Vertical) {
        auto *riga = new QHBoxLayout;
        riga->setSpacing(0);
        riga->addWidget(vista, 1);
        riga->addWidget(barraScorrimento);
        layout->addLayout(riga, 1);
    } else {
        layout->addWidget(vista, 1);
        layout->addWidget(barraScorrimento);
    }
    resize(DimensioneGraficoVisite(DimensioniSchermo()));
}

void TfrmGraficoVisite::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Only the first show centres the window, so one that was moved, hidden and shown again stays
    // where it was put.
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

void TfrmGraficoVisite::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    // The print button lies over the chart outside any layout, so it is brought back to the front.
    SBStampa->raise();
}

void TfrmGraficoVisite::CaricaGrafico(const QList<QSqlRecord> &visite)
{
    // The font is set here because the axis does not exist yet in the base constructor.
    if (!m_caricato) {
        // A date whole under each of the eight slots, also on a small
        // screen.
        QFont font = asseCategorie->labelsFont();
        font.setPointSizeF(7.5);
        asseCategorie->setLabelsFont(font);
    }
    if (!m_caricato) {
        m_visite = VisiteInOrdineDiData(visite);
        m_caricato = true;
    }
    ricarica();
}

void TfrmGraficoVisite::ricarica()
{
    // The order matters: old marks go before riempi() adds new ones, the labels must be stored
    // before the scroll bar counts them, and the marks are updated last, when the axis range is
    // final.
    marche->Svuota();
    m_etichette = riempi();
    impostaScorrimento();
    marche->Aggiorna();
}

FinestraAsse TfrmGraficoVisite::FinestraVisibile() const
{
    return {asseCategorie->min(), asseCategorie->max()};
}

void TfrmGraficoVisite::impostaScorrimento()
{
    // setValue() emits nothing when the value is unchanged. Muting the slot and calling it once by
    // hand updates the axis exactly once in both cases.
    m_occupato = true;
    const bool serve = BarraScorrimentoVisibile(NumeroCategorie(), m_larghezza);
    barraScorrimento->setVisible(serve);
    // The newest visits in view: on the right, or at the top of a vertical
    // axis.
    barraScorrimento->setValue(m_orientamento == Qt::Horizontal ? 100 : 0);
    m_occupato = false;
    barraCambiata(barraScorrimento->value());
}

void TfrmGraficoVisite::barraCambiata(int posizione)
{
    if (m_occupato)
        return;
    // With the bar hidden the axis takes the position of the newest visits. isHidden() is true
    // only for a bar hidden explicitly, not for one whose window is not on screen yet.
    if (barraScorrimento->isHidden())
        posizione = m_orientamento == Qt::Horizontal ? 100 : 0;
    const FinestraAsse f = m_orientamento == Qt::Horizontal
        ? FinestraOrizzontale(NumeroCategorie(), m_larghezza, posizione)
        : FinestraVerticale(NumeroCategorie(), m_larghezza, posizione);
    ImpostaEtichetteCategorie(asseCategorie, m_etichette, f);
    asseCategorie->setRange(f.minimo, f.massimo);
}

void TfrmGraficoVisite::SBStampaClick()
{
    StampaGrafico(grafico, TitoloStampa(), SottotitoloStampa());
}

TfrmGraficoVisite *ApriFinestraGraficoVisite(TfrmVisite *lista, GraficoVisite tipo)
{
    TfrmGraficoVisite *finestra = nullptr;
    switch (tipo) {
    case grPeso:
        finestra = new TfrmGraficoPeso;
        break;
    case grPressione:
        finestra = new TfrmGraficoPressione;
        break;
    case grFrequenzaCardiaca:
        finestra = new TfrmGraficoFrequenzaCardiaca;
        break;
    }
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    // Beside the list, in the area that holds it.
    QMdiArea *area = nullptr;
    // Climbs from the list through its parents to the MDI window holding it. Failing that, the
    // main window's area is used, and without one the chart becomes a window of its own.
    for (QWidget *w = lista; w && !area; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            area = sub->mdiArea();
    if (!area && frmPrincipale)
        area = frmPrincipale->areaMdi();
    // The size is taken before the area can change it, and the frame's margins are added so that
    // the chart itself keeps it.
    const QSize dimensione = finestra->size();
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(finestra, Qt::Tool);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(dimensione.grownBy(sub->contentsMargins()));
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        finestra->setWindowFlag(Qt::Tool);
        finestra->show();
    }
    // The list must not be null: the climb above passes over a null pointer, this call does not.
    finestra->CaricaGrafico(lista->Visite());
    return finestra;
}
