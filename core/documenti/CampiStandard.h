#pragma once
#include <QString>
#include <QStringList>

// The placeholders a template can have filled without asking the user:
// today's date, the current patient, the logged-in physician (for a
// secretary, the patient's own physician) and, in the occupational
// edition, the patient's company. The tag is compared without
// regard to case, with or without its guillemets.
//
// True when the tag is one of them and has a value; "intestazione" (the
// mark where the certificate header goes) is answered with an empty value.
// A key whose value is empty (a physician without fax, a patient without a
// company) is not answered, so that the user is asked for it.
bool GetFieldValueFromDatabase(const QString &tag, QString *valore);

// The physician's specialisations as one phrase: "A", "A e B", "A, B e C".
QString UnisciSpecializzazioni(const QStringList &descrizioni);
