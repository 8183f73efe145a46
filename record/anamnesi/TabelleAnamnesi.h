#pragma once
#include "core/archivi/Archivio.h"

// The anamnesis sections of the workers' record, in "CartellaClinicaTQ.mdb":
// occupational history, lifestyle and narcotics, family history and its
// diseases, general physiological and gynaecological-obstetric history,
// handicaps and sports. The remote pathological history came with the
// problems. Names and columns are those the record printout reads, odd case
// included.
QList<Migrazione> TabelleAnamnesi();
// The one-row sections, read and written by their windows.
inline const QString kTabellaAnamnesiFisiologica = QStringLiteral("AnamnesiFisiologicaGenerale");
inline const QString kTabellaAnamnesiGinecologica = QStringLiteral("AnamnesiGinecologicaOstetrica");
// A deleted patient's anamnesis goes with him, the narcotics before the
// lifestyle row they hang off.
void RegistraRighePazienteAnamnesi();
