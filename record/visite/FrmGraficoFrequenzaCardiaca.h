#pragma once
#include "record/visite/FrmGraficoVisite.h"

class QBarSeries;
class QBarSet;

// "Grafico Frequenza Cardiaca": one bar per visit; a visit without a rate
// keeps its date with no bar.
class TfrmGraficoFrequenzaCardiaca : public TfrmGraficoVisite
{
    Q_OBJECT
public:
    explicit TfrmGraficoFrequenzaCardiaca(QWidget *parent = nullptr);

    QBarSeries *SerieFrequenza = nullptr;
    QBarSet *Battiti = nullptr;

    QString TitoloStampa() const override;

protected:
    QStringList riempi() override;
};
