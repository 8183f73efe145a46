#pragma once
#include "core/archivi/Archivio.h"

// Users and physicians with their specialisations, in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleUtenti();
