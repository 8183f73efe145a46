#pragma once
#include "core/archivi/Archivio.h"

// The client companies with their phones, departments and job roles, and
// each job role's risks and enabled exams, in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleAziende();

// The step that marks the exams a job role has disabled as duplicates.
constexpr int kPassoEsamiDisabilitatiDoppi = 23;
// The step that brings the mark of new companies not yet confirmed
// (core/archivi/RigheDaConfermare.h).
constexpr int kPassoAziendeDaConfermare = 25;
