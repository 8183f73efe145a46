#pragma once
#include <QString>
#include <QStringList>

// The placeholders a template can have filled without asking the user:
// today's date, the current patient, the logged-in physician (for a
// secretary, the patient's own physician) and, in the occupational
// edition, the patient's company. The tag is compared without
// regard to case, with or without its guillemets.
//
// True when the tag is one of them: the program fills it, with its value
// or with nothing where the archive holds none (a physician without fax or
// specialisation, a patient without a company); "intestazione" (the mark
// where the certificate header goes) is always answered empty. False, and
// the placeholder is left for the user, for any other tag, and for the
// patient's and the company's keys while there is no current patient (or,
// for the physician's, no physician) to take them from.
bool GetFieldValueFromDatabase(const QString &tag, QString *valore);

// The physician's specialisations as one phrase: "A", "A e B", "A, B e C".
QString UnisciSpecializzazioni(const QStringList &descrizioni);
