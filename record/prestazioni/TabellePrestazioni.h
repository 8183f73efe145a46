#pragma once
#include "core/archivi/Archivio.h"

// The catalogue of services and exams: branches, groups, services, the
// sub-exams of composites, supply notes and reference values, in
// "CartellaClinicaTQ.mdb".
QList<Migrazione> TabellePrestazioni();
