#pragma once
#include "core/archivi/Archivio.h"

// The choice lists of the clinical record, in "LookupsTQ.mdb".
QList<Migrazione> TabelleListe();
// The lists kept in "CartellaClinicaTQ.mdb": exemptions and the practice's
// own invoice items.
QList<Migrazione> TabelleListeCartella();
