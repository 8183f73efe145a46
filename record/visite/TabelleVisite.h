#pragma once
#include "core/archivi/Archivio.h"

// The visits of the workers, in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleVisite();
// A deleted patient's visits go with him.
void RegistraRighePazienteVisite();
