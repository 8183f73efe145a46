#pragma once
#include "core/archivi/Archivio.h"

// The risk register, the exams of each risk and their periodicities, in
// "CartellaClinicaTQ.mdb".
QList<Migrazione> TabelleRischi();

// Puts back the periodicity codes 8 "Al bisogno" and 9 "Approfondimento"
// where the archive lacks them: the job roles' visit periodicity and the
// visits rely on them. Checked at every opening of the archive.
bool RipristinaPeriodicitaSenzaMesi(QSqlDatabase &db, QString *errore);
