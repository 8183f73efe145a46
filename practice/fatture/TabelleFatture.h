#pragma once
#include "core/archivi/Archivio.h"

// The invoices and their lines, in "CartellaClinicaTQ.mdb". They are the
// practice's accounts, not rows of a patient: deleting a patient leaves
// the invoices addressed to him as they were issued.
QList<Migrazione> TabelleFatture();

// The step that gives each invoice its own stamp amount (ImportoBollo).
constexpr int kPassoImportoBollo = 24;
