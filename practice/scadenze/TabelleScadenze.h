#pragma once
#include "core/archivi/Archivio.h"

// The workers' deadlines, in "CartellaClinicaTQ.mdb": those entered by hand
// and those the vaccination record writes for the next doses.
QList<Migrazione> TabelleScadenze();
// A deleted patient's deadlines go with him.
void RegistraRighePazienteScadenze();
