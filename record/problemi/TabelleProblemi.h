#pragma once
#include "core/archivi/Archivio.h"

// The current problems and the remote history they move to once resolved,
// in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleProblemi();
