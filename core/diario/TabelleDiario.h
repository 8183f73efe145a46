#pragma once
#include "core/archivi/Archivio.h"

// The clinical diary, in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleDiario();
// Its rows of a patient go with him (core/pazienti/EliminazionePaziente.h).
void RegistraRighePazienteDiario();
