#include "record/visite/AperturaVisite.h"
#include "platform/Messaggi.h"

namespace {
ApriGraficoVisite &grafici()
{
    static ApriGraficoVisite f;
    return f;
}
void nonDisponibileAperturaVisite()
{
    MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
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
        nonDisponibileAperturaVisite();
}
