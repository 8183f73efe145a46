/*
 * Keeps the one registered chart opener in a function-local static, built on first use, so
 * registering works even during static initialization; registering again replaces it.
 */
#include "record/visite/AperturaVisite.h"
#include "core/finestre/NonDisponibile.h"
#include "platform/Messaggi.h"

namespace {
ApriGraficoVisite &grafici()
{
    static ApriGraficoVisite f;
    return f;
}
} // namespace

void RegistraGraficiVisite(ApriGraficoVisite apri)
{
    grafici() = std::move(apri);
}

void ApriGraficoVisita(QWidget *listaVisite, GraficoVisite grafico)
{
    if (grafici())
        grafici()(listaVisite, grafico);
    else
        FunzioneNonDisponibile();
}
