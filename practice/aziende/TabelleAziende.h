#pragma once
#include "core/archivi/Archivio.h"

// The client companies with their phones, departments and job roles, and
// each job role's risks and enabled exams, in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleAziende();
