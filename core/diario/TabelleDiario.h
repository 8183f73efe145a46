#pragma once
#include "core/archivi/Archivio.h"

// The clinical diary, in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleDiario();
