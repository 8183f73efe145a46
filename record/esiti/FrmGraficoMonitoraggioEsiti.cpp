/*
 * Draws the numeric outcomes of an exam, or of the sub-exam chosen in the combo box, as a line
 * over the outcome dates. The constructor builds the chart and its controls, then ImpostaGrafico
 * reads the values, fills the series and the value axis and ends in HScrollBarChange, the one
 * place that sets the labels and range of the date axis. A point's x is its index in the list
 * read, so the dates are evenly spaced whatever time lies between them. Two flags keep the
 * controls' signals from redrawing while the window is being built or refilled.
 */
#include "record/esiti/FrmGraficoMonitoraggioEsiti.h"
#include "core/archivi/DatiStile.h"
#include "core/grafici/Grafici.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "core/stampa/StampaGrafico.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QLineSeries>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {
constexpr int kContestoAiutoGrafici = 57;
}

TfrmGraficoMonitoraggioEsiti::TfrmGraficoMonitoraggioEsiti(const EsameMonitorato &esame,
                                                           const QList<TSottoesameMonitorato> &sottoesami,
                                                           QWidget *parent)
    : QDialog(parent), m_esame(esame), m_sottoesami(sottoesami)
{
    setObjectName(QStringLiteral("frmGraficoMonitoraggioEsiti"));
    CollegaAiuto(this, kContestoAiutoGrafici);
    setWindowTitle(QStringLiteral("Grafico degli esiti dell'esame ") + esame.DescrizionePrestazione);

    grafico = new QChart;
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    grafico->setLocalizeNumbers(true);
    grafico->legend()->setAlignment(Qt::AlignTop);
    SerieEsiti = new QLineSeries;
    SerieEsiti->setName(QStringLiteral("Esiti"));
    SerieEsiti->setColor(Qt::red);
    SerieEsiti->setPointsVisible(false);
    grafico->addSeries(SerieEsiti);
    asseDate = new QCategoryAxis;
    // Sixteen dates side by side would not fit across: upright they do.
    asseDate->setLabelsAngle(-90);
    asseValori = new QValueAxis;
    grafico->addAxis(asseDate, Qt::AlignBottom);
    grafico->addAxis(asseValori, Qt::AlignLeft);
    // attachAxis works only when the series and the axis already belong to the same chart, so it
    // has to follow addSeries and addAxis.
    SerieEsiti->attachAxis(asseDate);
    SerieEsiti->attachAxis(asseValori);

    vista = new QChartView(grafico, this);
    vista->setObjectName(QStringLiteral("grafico"));
    vista->setRenderHint(QPainter::Antialiasing);
    // A child of the chart view and in no layout: it floats over the chart's top left corner and
    // takes no room from it.
    SBStampa = new QToolButton(vista);
    SBStampa->setObjectName(QStringLiteral("SBStampa"));
    SBStampa->setText(QStringLiteral("Stampa"));
    SBStampa->setToolTip(QStringLiteral("Stampa il grafico"));
    SBStampa->move(4, 4);
    connect(SBStampa, &QToolButton::clicked, this, &TfrmGraficoMonitoraggioEsiti::SBStampaClick);

    lbSottoesame = new QLabel(QStringLiteral("Sottoesame"), this);
    cbSottoesame = new QComboBox(this);
    cbSottoesame->setObjectName(QStringLiteral("cbSottoesame"));
    HScrollBar = new QScrollBar(Qt::Horizontal, this);
    HScrollBar->setObjectName(QStringLiteral("HScrollBar"));
    // The bar holds a position in percent, not a point index, so its range stays the same however
    // many points there are.
    HScrollBar->setRange(0, 100);
    HScrollBar->setSingleStep(10);
    HScrollBar->setPageStep(20);
    HScrollBar->setVisible(false);
    connect(HScrollBar, &QScrollBar::valueChanged, this, &TfrmGraficoMonitoraggioEsiti::HScrollBarChange);

    auto *scelta = new QHBoxLayout;
    scelta->addWidget(lbSottoesame);
    scelta->addWidget(cbSottoesame, 1);
    scelta->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(scelta);
    layout->addWidget(vista, 1);
    layout->addWidget(HScrollBar);
    resize(700, 500);

    if (!m_esame.Composto()) {
        lbSottoesame->setVisible(false);
        cbSottoesame->setVisible(false);
    } else {
        // Entries go in the order of m_sottoesami, because voceScelta uses the combo's index
        // directly as an index in that list; sorting or filtering one means doing the same to the
        // other.
        for (const TSottoesameMonitorato &s : std::as_const(m_sottoesami))
            cbSottoesame->addItem(s.Descrizione);
        cbSottoesame->setCurrentIndex(0);
    }
    // Connected after the combo is filled, since the first addItem already moves the current index
    // from -1 to 0 and would ask for a drawing. The flag goes up just before the first one.
    connect(cbSottoesame, &QComboBox::currentIndexChanged, this, [this] {
        if (m_graficoPronto)
            ImpostaGrafico();
    });
    m_graficoPronto = true;
    ImpostaGrafico();
    CentraFinestra(this);
}

const TSottoesameMonitorato *TfrmGraficoMonitoraggioEsiti::voceScelta() const
{
    // A simple exam takes entry 0, if there is one, and uses it only for the unit: its code comes
    // from m_esame. Null when nothing is chosen or the list is empty, so callers must test it.
    const int i = m_esame.Composto() ? cbSottoesame->currentIndex() : 0;
    return i >= 0 && i < m_sottoesami.size() ? &m_sottoesami.at(i) : nullptr;
}

void TfrmGraficoMonitoraggioEsiti::ImpostaGrafico()
{
    const TSottoesameMonitorato *voce = voceScelta();
    const qint64 codice = m_esame.Composto() ? (voce ? voce->CodicePrestazione : 0) : m_esame.CodicePrestazione;
    QList<PuntoEsito> punti;
    QString errore;
    // After a failed read the drawing still goes on with what punti holds, so the previous
    // sub-exam's line does not stay under the new choice.
    if (frmDatiStile && !LeggiValoriEsiti(frmDatiStile->cnCartellaClinica(), IDPazienteCorrente(), codice, punti,
                                          &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i valori dell'esame:\n") + errore, mtError, mbOK, 0);
    asseValori->setTitleText(voce ? voce->Unita : QString());

    QList<QPointF> valori;
    m_etichette.clear();
    for (int i = 0; i < punti.size(); ++i) {
        // Points and labels share the index: the third outcome is drawn at x = 2 and its date is
        // m_etichette[2].
        valori << QPointF(i, punti.at(i).Valore);
        m_etichette << punti.at(i).DataEsito.toString(QStringLiteral("dd/MM/yy"));
    }
    SerieEsiti->replace(valori);
    const AsseValoriEsiti asse = CalcolaAsseValoriEsiti(punti);
    // An axis needs some height: with no value (0 to 0) it shows 0 to 1.
    asseValori->setRange(asse.minimo, asse.massimo > asse.minimo ? asse.massimo : asse.minimo + 1);
    m_intervalloTotale = int(punti.size());

    // setValue emits valueChanged only when the value really moves. The flag silences that case
    // and the call below covers both, so the date axis is set once even when the bar already stood
    // at 100.
    m_inAggiornamento = true;
    HScrollBar->setVisible(BarraScorrimentoVisibile(m_intervalloTotale, kFinestraEsiti));
    HScrollBar->setValue(100);
    m_inAggiornamento = false;
    HScrollBarChange(HScrollBar->value());
}

void TfrmGraficoMonitoraggioEsiti::HScrollBarChange(int posizione)
{
    if (m_inAggiornamento)
        return;
    // isHidden tells whether the bar itself was hidden; isVisible would also be false during the
    // constructor, when the dialog is not on screen yet. A hidden bar counts as 100, whatever
    // position it was left at.
    const FinestraAsse f =
        FinestraOrizzontale(m_intervalloTotale, kFinestraEsiti, HScrollBar->isHidden() ? 100 : posizione);
    ImpostaEtichetteCategorie(asseDate, m_etichette, f);
    asseDate->setRange(f.minimo, f.massimo);
}

QString TfrmGraficoMonitoraggioEsiti::TitoloStampa() const
{
    // A composite exam is titled by the chosen sub-exam; a simple one reuses the window title,
    // which already carries the exam's name.
    const QString nome = gInfoPaziente ? gInfoPaziente->Nominativo : QString();
    if (m_esame.Composto())
        return QStringLiteral("Grafico degli esiti dell'esame ") + cbSottoesame->currentText() + QStringLiteral(" di ")
            + nome;
    return windowTitle() + QStringLiteral(" di ") + nome;
}

void TfrmGraficoMonitoraggioEsiti::SBStampaClick()
{
    StampaGrafico(grafico, TitoloStampa(), QString());
}
