#pragma once
#include "core/archivi/Archivio.h"

// The current problems and the remote history they move to once resolved,
// in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleProblemi();
// The current problems and the remote history go with a deleted patient
// (core/pazienti/EliminazionePaziente.h).
void RegistraRighePazienteProblemi();
