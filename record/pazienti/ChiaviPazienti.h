#pragma once
#include <QString>

class QSqlDatabase;

// The patient list searches and sorts by keys written beside the names:
// surname, name and tax code as ChiaveConfrontoItaliana folds them (lower
// case, no accents, typographic apostrophes plain). Whoever writes a
// patient's names or tax code writes the keys in the same transaction.

// Writes the keys of one patient, or of every patient when idPaziente is 0.
bool AggiornaChiaviPazienti(QSqlDatabase &db, int idPaziente, QString *errore);
