#pragma once
#include "core/archivi/Archivio.h"

// The workers, their phones and photos, and the appointment book (whose rows
// go with a deleted patient), in "CartellaClinicaTQ.mdb"; a new worker's
// mark until his registry is confirmed.
QList<Migrazione> TabellePazienti();
// The step of the patient archive that brings the mark of new workers not
// yet confirmed.
constexpr int kPassoPazientiDaConfermare = 22;
// The step that keeps, beside the date of last visit, the one the row got
// when it was written as a new worker (kColonnaPrimaDataUltimaVisita).
constexpr int kPassoPrimaDataUltimaVisita = 27;
// The date of last visit a new worker's row got when it was written: today,
// which is no visit. While the registry's date is still that one, a worker
// with no visit in the archive has never been visited; a date typed over it
// is a visit made before the program kept them. Rows stored before the
// step hold there the date they had then when no visit of theirs was
// stored (the program counted them as never visited), else NULL.
inline constexpr char kColonnaPrimaDataUltimaVisita[] = "DataUltimaVisitaIniziale";
// The patients' own table, their phones, photos and appointments: what a
// deleted patient takes with him (core/pazienti/EliminazionePaziente.h);
// and the new workers a start-up removes when their registry was never
// confirmed (core/archivi/RigheDaConfermare.h).
void RegistraRighePazienteAnagrafica();
