#pragma once
#include "core/archivi/Archivio.h"

// The workers, their phones and photos, and the appointment book (whose rows
// go with a deleted patient), in "CartellaClinicaTQ.mdb".
QList<Migrazione> TabellePazienti();
// The patients' own table, their phones, photos and appointments: what a
// deleted patient takes with him (core/pazienti/EliminazionePaziente.h).
void RegistraRighePazienteAnagrafica();
