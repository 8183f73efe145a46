#pragma once
#include "core/grafici/Grafici.h"
#include "record/visite/AperturaVisite.h"

#include <QList>
#include <QSqlRecord>
#include <QWidget>

class QCategoryAxis;
class QChart;
class QChartView;
class QHBoxLayout;
class QScrollBar;
class QToolButton;
class QValueAxis;
class TfrmVisite;

// What the weight, pressure and heart-rate charts share: the chart with its
// light-yellow legend at the top, the print button on it, the scroll bar over
// the visits' dates and the window's own copy of the visits by date. Each
// window is an MDI child created anew on every click; several may be open.
class TfrmGraficoVisite : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 57;

    QChartView *vista = nullptr;
    QChart *grafico = nullptr;
    QToolButton *SBStampa = nullptr;
    QScrollBar *barraScorrimento = nullptr;
    QCategoryAxis *asseCategorie = nullptr;
    QValueAxis *asseValori = nullptr;
    MarcheGrafico *marche = nullptr;

    // The first call takes a copy of the visits, sorted by date; later calls
    // reuse it. Fills the series and shows the most recent visits.
    void CaricaGrafico(const QList<QSqlRecord> &visite);
    const QList<QSqlRecord> &Visite() const { return m_visite; }
    // Categories plotted, and their labels (the axis holds those in view).
    int NumeroCategorie() const { return int(m_etichette.size()); }
    const QStringList &Etichette() const { return m_etichette; }
    FinestraAsse FinestraVisibile() const;

    virtual QString TitoloStampa() const = 0;
    virtual QString SottotitoloStampa() const { return QString(); }

public slots:
    void SBStampaClick();

protected:
    TfrmGraficoVisite(Qt::Orientation orientamentoBarra, int larghezzaFinestra, QWidget *parent);
    // Fills the series from Visite(); returns the categories' labels.
    virtual QStringList riempi() = 0;
    // Loads again from the kept copy.
    void ricarica();
    bool caricato() const { return m_caricato; }
    // Room above the chart for a window's own selectors.
    QHBoxLayout *comandi = nullptr;
    void showEvent(QShowEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    void impostaScorrimento();
    void barraCambiata(int posizione);

    Qt::Orientation m_orientamento;
    int m_larghezza;
    QList<QSqlRecord> m_visite;
    bool m_caricato = false;
    QStringList m_etichette;
    bool m_occupato = false;
    bool m_centrata = false;
};

// Opens a new chart window beside the visits list (in its MDI area) on the
// list's visits; the list's current row is left alone.
TfrmGraficoVisite *ApriFinestraGraficoVisite(TfrmVisite *lista, GraficoVisite grafico);
