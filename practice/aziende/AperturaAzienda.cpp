/*
 * Keeps a table from each company window to the function that opens it, and opens a window through
 * it on request.
 */
#include "practice/aziende/AperturaAzienda.h"
#include "core/finestre/NonDisponibile.h"
#include "platform/Messaggi.h"

#include <QHash>

namespace {
QHash<int, AperturaFinestraAzienda> &aperture()
{
    // Built at first use, so a registration made early still finds it.
    static QHash<int, AperturaFinestraAzienda> a;
    return a;
}
}

void RegistraFinestraAzienda(FinestraAzienda finestra, AperturaFinestraAzienda apri)
{
    aperture().insert(int(finestra), std::move(apri));
}

bool ApriFinestraAzienda(FinestraAzienda finestra, int idAzienda, QWidget *genitore)
{
    // An unregistered window yields an empty function, caught below.
    const auto apri = aperture().value(int(finestra));
    if (!apri) {
        FunzioneNonDisponibile();
        return false;
    }
    apri(idAzienda, genitore);
    return true;
}
