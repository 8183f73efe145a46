#include "record/pazienti/AperturaFoto.h"
#include "platform/Messaggi.h"

namespace {
AcquisizioneFoto &acquisizioneAperturaFoto()
{
    static AcquisizioneFoto fn;
    return fn;
}

ModificaFoto &modificaAperturaFoto()
{
    static ModificaFoto fn;
    return fn;
}

void nonDisponibileAperturaFoto()
{
    MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
}
} // namespace

void RegistraAcquisizioneFoto(AcquisizioneFoto fn)
{
    acquisizioneAperturaFoto() = std::move(fn);
}

void RegistraModificaFoto(ModificaFoto fn)
{
    modificaAperturaFoto() = std::move(fn);
}

bool AcquisisciFoto(const QString &fileDestinazione, QWidget *genitore)
{
    if (!acquisizioneAperturaFoto()) {
        nonDisponibileAperturaFoto();
        return false;
    }
    acquisizioneAperturaFoto()(fileDestinazione, genitore);
    return true;
}

bool ModificaFotoEsistente(const QString &file, QWidget *genitore)
{
    if (!modificaAperturaFoto()) {
        nonDisponibileAperturaFoto();
        return false;
    }
    modificaAperturaFoto()(file, genitore);
    return true;
}
