/*
 * Keeps two replaceable callbacks, one that takes a photo and one that edits it, and runs them on
 * request. Registering again replaces the callback; while a slot is empty, a request shows the
 * unavailable notice and returns false.
 */
#include "record/pazienti/AperturaFoto.h"
#include "core/finestre/NonDisponibile.h"
#include "platform/Messaggi.h"

namespace {
AcquisizioneFoto &acquisizioneFoto()
{
    static AcquisizioneFoto fn;
    return fn;
}

ModificaFoto &modificaFoto()
{
    static ModificaFoto fn;
    return fn;
}

} // namespace

void RegistraAcquisizioneFoto(AcquisizioneFoto fn)
{
    acquisizioneFoto() = std::move(fn);
}

void RegistraModificaFoto(ModificaFoto fn)
{
    modificaFoto() = std::move(fn);
}

bool AcquisisciFoto(const QString &fileDestinazione, QWidget *genitore)
{
    if (!acquisizioneFoto()) {
        FunzioneNonDisponibile();
        return false;
    }
    // The callback returns nothing, so true means only that it ran, not that a photo was taken.
    acquisizioneFoto()(fileDestinazione, genitore);
    return true;
}

bool ModificaFotoEsistente(const QString &file, QWidget *genitore)
{
    if (!modificaFoto()) {
        FunzioneNonDisponibile();
        return false;
    }
    modificaFoto()(file, genitore);
    return true;
}
