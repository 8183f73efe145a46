/*
 * Keeps the pointer to the current patient and reads its id, giving 0 while null.
 */
#include "core/pazienti/InfoPaziente.h"

TInfoPaziente *gInfoPaziente = nullptr;

int IDPazienteCorrente()
{
    return gInfoPaziente ? gInfoPaziente->IDPaziente : 0;
}
