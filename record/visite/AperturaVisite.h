#pragma once
#include <QtGlobal>
#include <functional>

class QWidget;

// What the visits list opens that another unit builds: the charts of the
// visits. Until that unit registers its window, the command says that it
// is not available yet.

enum GraficoVisite { grPeso, grPressione, grFrequenzaCardiaca };
using ApriGraficoVisite = std::function<void(QWidget *listaVisite, GraficoVisite grafico)>;
void RegistraGraficiVisite(ApriGraficoVisite apri);
void ApriGraficoVisita(QWidget *listaVisite, GraficoVisite grafico);
