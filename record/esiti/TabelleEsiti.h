#pragma once
#include "core/archivi/Archivio.h"

// The exams prescribed to the workers with their values and media, and the
// requests through which a choice of services reaches the outcomes, in
// "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleEsiti();
// Outcomes and requests go with a deleted patient, their values, media and
// chosen services with them (core/pazienti/EliminazionePaziente.h).
void RegistraRighePazienteEsiti();
