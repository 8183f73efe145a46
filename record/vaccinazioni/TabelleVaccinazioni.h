#pragma once
#include "core/archivi/Archivio.h"

// The workers' vaccinations and their doses, in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleVaccinazioni();
// A deleted patient's vaccinations go with him, their doses first.
void RegistraRighePazienteVaccinazioni();
