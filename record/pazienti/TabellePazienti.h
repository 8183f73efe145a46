#pragma once
#include "core/archivi/Archivio.h"

// The workers, their phones and photos, and the appointment book (whose rows
// go with a deleted patient), in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabellePazienti();
