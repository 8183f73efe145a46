#pragma once
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QList>
#include <QString>

// Who is the physician of a worker when the one at the keyboard is not a
// physician. Physicians are the users who are not secretaries: the
// administrator created with the archive is the practice's physician too.

// True when the row of Medici with that id exists and is not a secretary.
bool EMedicoDelloStudio(const QSqlDatabase &db, int idMedico);

// The physician a new worker starts with when a secretary registers him:
// the one chosen last on this workstation while he is still a physician,
// else the only one, else the first by surname and name (one without a
// name last). 0 when the
// practice has no physician at all (or the archive cannot be read).
int MedicoPredefinitoNuovoPaziente(const QSqlDatabase &db);
// The physician a new worker starts with: the one at the keyboard when he
// is a physician, the above when a secretary registers him.
int MedicoNuovoPaziente(const QSqlDatabase &db);

// The physician the secretary chose last on this workstation (settings,
// key "IDUltimoMedico"); 0 when none. Writing it touches that key alone.
int UltimoMedicoScelto();
bool MemorizzaUltimoMedicoScelto(int idMedico, QString *errore = nullptr);

// The physician whose data fill a document about the worker: for a
// physician at the keyboard, himself; for a secretary, the worker's own
// physician or, when the worker has none (or a secretary recorded as his
// physician by an older version), the practice's default one. 0 when
// there is nobody to name.
int MedicoDeiDocumenti(const QSqlDatabase &db, int idMedicoPaziente);
// His row and his specialisations; false (both empty) when there is no such row.
bool LeggiMedicoDelloStudio(const QSqlDatabase &db, int idMedico, QSqlRecord *medico,
                            QList<QSqlRecord> *specializzazioni);
