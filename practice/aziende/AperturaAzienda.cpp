#include "practice/aziende/AperturaAzienda.h"
#include "platform/Messaggi.h"

#include <QHash>

namespace {
QHash<int, AperturaFinestraAzienda> &aperture()
{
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
    const auto apri = aperture().value(int(finestra));
    if (!apri) {
        MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
        return false;
    }
    apri(idAzienda, genitore);
    return true;
}
