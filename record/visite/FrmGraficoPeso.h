#pragma once
#include "record/visite/FrmGraficoVisite.h"

class QAreaSeries;
class QLineSeries;

// "Grafico Peso": weight, Lorentz ideal weight and body-mass index of the
// visits that have weight and height.
class TfrmGraficoPeso : public TfrmGraficoVisite
{
    Q_OBJECT
public:
    explicit TfrmGraficoPeso(QWidget *parent = nullptr);

    QLineSeries *SeriePeso = nullptr;
    QLineSeries *SeriePesoIdeale = nullptr;
    QAreaSeries *SerieBMI = nullptr;

    QString TitoloStampa() const override;

protected:
    QStringList riempi() override;

private:
    QLineSeries *m_limiteBMI = nullptr;
};
