#pragma once
#include "core/archivi/Archivio.h"

// The workers, their phones and photos, and the appointment book (whose rows
// go with a deleted patient), in "CartellaClinicaTQ.mdb"; a new worker's
// mark until his registry is confirmed.
QList<Migrazione> TabellePazienti();
// The step of the patient archive that brings the mark of new workers not
// yet confirmed.
constexpr int kPassoPazientiDaConfermare = 22;
// The patients' own table, their phones, photos and appointments: what a
// deleted patient takes with him (core/pazienti/EliminazionePaziente.h);
// and the new workers a start-up removes when their registry was never
// confirmed (core/archivi/RigheDaConfermare.h).
void RegistraRighePazienteAnagrafica();
