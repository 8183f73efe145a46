#pragma once
#include "record/esiti/MonitoraggioEsiti.h"

#include <QDialog>

class QCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QScrollBar;
class QToolButton;
class QValueAxis;

// The numbers of an exam, or of one numeric sub-exam, over time: a red line
// over the outcome dates, 16 of them in view with a scroll bar for more.
// Modal, opened by "Grafico" of the monitoring window.
class TfrmGraficoMonitoraggioEsiti : public QDialog
{
    Q_OBJECT
public:
    TfrmGraficoMonitoraggioEsiti(const EsameMonitorato &esame, const QList<TSottoesameMonitorato> &sottoesami,
                                 QWidget *parent = nullptr);

    QChartView *vista = nullptr;
    QChart *grafico = nullptr;
    QLineSeries *SerieEsiti = nullptr;
    QCategoryAxis *asseDate = nullptr;
    QValueAxis *asseValori = nullptr;
    QLabel *lbSottoesame = nullptr;
    QComboBox *cbSottoesame = nullptr;
    QScrollBar *HScrollBar = nullptr;
    QToolButton *SBStampa = nullptr;

    // Reads the values of the chosen exam and draws them, newest in view.
    void ImpostaGrafico();
    QString TitoloStampa() const;
    // The dates of the points (the axis holds those in view).
    const QStringList &Etichette() const { return m_etichette; }

public slots:
    void SBStampaClick();

private:
    void HScrollBarChange(int posizione);
    const TSottoesameMonitorato *voceScelta() const;

    EsameMonitorato m_esame;
    QList<TSottoesameMonitorato> m_sottoesami;
    bool m_graficoPronto = false;
    bool m_inAggiornamento = false;
    int m_intervalloTotale = 0;
    QStringList m_etichette;
};
