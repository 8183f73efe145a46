#pragma once
#include <QString>

class QSqlDatabase;

// Where the cadastral code of a patient's birth place came from, so the
// registry can say what is missing when there is none.
enum class OrigineLuogoNascita {
    Nessuna, // no municipality and no foreign state named, or none found
    Comune,  // the birth municipality (current or suppressed)
    Stato,   // a foreign state of birth, the municipality being empty
};

struct LuogoNascita {
    OrigineLuogoNascita origine = OrigineLuogoNascita::Nessuna;
    QString codice;      // "H501", "Z404"; '' when origine is Nessuna
    QString descrizione; // the place's name as the archive spells it
};

// The cadastral code for the tax code of someone born in the municipality
// typed in comune, or, when comune is blank, in the foreign state typed in
// stato. Names are compared without regard to case, accents or blanks at
// the ends. Homonymous municipalities are told apart as "Castro (LE)"; a
// bare "Castro" is the first current one. A municipality that cannot be
// found is not replaced by the state: the registry must say it is unknown.
// standards: the connection holding Comuni, Provincie and Stati, with the
// ITALIANO collation of the program's connections. On a driver failure the
// result is Nessuna and *errore holds the driver's text (cleared otherwise).
LuogoNascita CercaLuogoNascita(const QSqlDatabase &standards, const QString &comune, const QString &stato,
                               QString *errore = nullptr);
