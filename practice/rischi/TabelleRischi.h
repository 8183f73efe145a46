#pragma once
#include "core/archivi/Archivio.h"

// The risk register, the exams of each risk and their periodicities, in
// "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleRischi();
