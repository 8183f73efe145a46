#pragma once
#include "record/visite/FrmGraficoVisite.h"
#include "record/visite/GraficiVisite.h"

class QBarSet;
class QComboBox;
class QHorizontalStackedBarSeries;

// "Grafico Pressione": a bar from the minimum to the maximum pressure of
// each visit, newest at the top, filtered by position and arm.
class TfrmGraficoPressione : public TfrmGraficoVisite
{
    Q_OBJECT
public:
    explicit TfrmGraficoPressione(QWidget *parent = nullptr);

    QHorizontalStackedBarSeries *SeriePressione = nullptr;
    // The bars float: an invisible stretch from 0 to the minimum, then the
    // visible one up to the maximum.
    QBarSet *Base = nullptr;
    QBarSet *Pressione = nullptr;
    QComboBox *cbPosizione = nullptr;
    QComboBox *cbBraccio = nullptr;

    FiltroPressione Filtro() const;
    QString TitoloStampa() const override;
    QString SottotitoloStampa() const override;

public slots:
    void cbPosizionePropertiesChange();

protected:
    QStringList riempi() override;
};
