#pragma once
#include "core/archivi/Archivio.h"

// The patient's exemptions, allergies and drug therapies, in
// "CartellaClinicaTQ.mdb". No window of this edition writes them; the
// record printout reads them.
QList<Migrazione> TabelleStampaCartella();
// A deleted patient's rows of these tables go with him.
void RegistraRighePazienteStampaCartella();
