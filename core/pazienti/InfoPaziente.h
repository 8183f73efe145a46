#pragma once
#include <QString>

// The current patient: one object for the whole run; IDPaziente 0 means no
// patient is current.
class TInfoPaziente
{
public:
    int IDPaziente = 0;
    QString Nominativo;  // Nome + " " + Cognome
    bool Maschio = true;
    QString Sesso;       // "M" or "F"
};

extern TInfoPaziente *gInfoPaziente;
// The current patient's id, 0 before start-up created the object.
int IDPazienteCorrente();
