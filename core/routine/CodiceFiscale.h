#pragma once
#include <QString>

// The Italian tax code (16 characters) of a person, as the tax authority's
// rule builds it: 3 surname letters, 3 name letters, year, month letter, day
// (+40 for women), the cadastral code of the birth place, a check letter.
//
// - cognome, nome: accented letters count as their plain letter (Nicolò ->
//   NICOLO); apostrophes, blanks and any other non-letter are ignored.
// - dataNascita: "dd/mm/yyyy", a real calendar date.
// - sesso: "F" (any case, blanks ignored) is female, anything else male.
// - codiceLuogo: municipality or foreign state code, one letter and three
//   digits ("H501", "Z404"), any case.
//
// Returns '' when an input is refused, with the reason in Italian in *errore;
// on success *errore is cleared. The substitution of digits by letters that
// the tax authority applies to colliding codes is not done: only the
// authority can know about the collision.
QString CalcolaCodiceFiscale(const QString &cognome, const QString &nome, const QString &dataNascita,
                             const QString &sesso, const QString &codiceLuogo, QString *errore = nullptr);
