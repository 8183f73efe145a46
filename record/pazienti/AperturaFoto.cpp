#include "record/pazienti/AperturaFoto.h"
#include "platform/Messaggi.h"

namespace {
AcquisizioneFoto &acquisizione()
{
    static AcquisizioneFoto fn;
    return fn;
}

ModificaFoto &modifica()
{
    static ModificaFoto fn;
    return fn;
}

void nonDisponibile()
{
    MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
}
} // namespace

void RegistraAcquisizioneFoto(AcquisizioneFoto fn)
{
    acquisizione() = std::move(fn);
}

void RegistraModificaFoto(ModificaFoto fn)
{
    modifica() = std::move(fn);
}

bool AcquisisciFoto(const QString &fileDestinazione, QWidget *genitore)
{
    if (!acquisizione()) {
        nonDisponibile();
        return false;
    }
    acquisizione()(fileDestinazione, genitore);
    return true;
}

bool ModificaFotoEsistente(const QString &file, QWidget *genitore)
{
    if (!modifica()) {
        nonDisponibile();
        return false;
    }
    modifica()(file, genitore);
    return true;
}
