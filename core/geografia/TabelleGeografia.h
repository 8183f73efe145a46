#pragma once
#include "core/archivi/Archivio.h"

// Regions, provinces, municipalities and foreign states, in "Standards.mdb".
QList<Migrazione> TabelleGeografia();
