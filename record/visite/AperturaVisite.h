#pragma once
#include <QtGlobal>
#include <functional>

class QWidget;

// What the visit windows open that other units build: the charts of the
// visits list and the printouts of the visit window. Until a unit registers
// its window, the command says that it is not available yet.

enum GraficoVisite { grPeso, grPressione, grFrequenzaCardiaca };
using ApriGraficoVisite = std::function<void(QWidget *listaVisite, GraficoVisite grafico)>;
void RegistraGraficiVisite(ApriGraficoVisite apri);
void ApriGraficoVisita(QWidget *listaVisite, GraficoVisite grafico);

// refertoVisita: the visit report ("Visita "); otherwise the final fitness
// judgement ("Giudizio Conclusivo").
using StampaVisita = std::function<void(QWidget *finestraVisita, qint64 idVisita, bool refertoVisita)>;
void RegistraStampaVisita(StampaVisita stampa);
void StampaVisitaMedica(QWidget *finestraVisita, qint64 idVisita, bool refertoVisita);
