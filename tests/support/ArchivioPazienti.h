#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <span>

class AmbienteTest;
class ModelloPazienti;

// A patient of a test archive, as the registry would have saved him.
struct PazienteProva {
    const char *cognome, *nome;
    const char *nascita;  // nullptr: no birth date at all
    const char *cf;
    QVariant tipo;
    int medico, deceduto, revoca;
};

// Opens the environment's archive with today on oggi and the physician
// logged in, and saves the patients in their order (ids from 1), their search
// keys included. With indirizzo each lives in "Via <first name>" 1.
bool PreparaArchivioPazienti(AmbienteTest &ambiente, const QDate &oggi, int idMedico,
                             std::span<const PazienteProva> pazienti, bool indirizzo, QString *errore);

// Every name the list holds, in its order, its rows all fetched.
QStringList NominativiElenco(ModelloPazienti *modello);
