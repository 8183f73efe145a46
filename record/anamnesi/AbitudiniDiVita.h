#pragma once
#include "record/anamnesi/RigheAnamnesi.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The lifestyle anamnesis of one patient: one row of habits (tobacco,
// coffee, alcohol, diet) and the narcotics used, which hang off that row's
// ID. The row is written when the window opens, so that the narcotics
// always have a row to hang off; what is edited afterwards waits in the two
// lists until they are saved together.
class TAbitudiniDiVita
{
public:
    TAbitudiniDiVita();

    // The columns of the habits row the window edits.
    static const QStringList &Colonne();
    // The columns of a narcotic: IDStupefacente (ID of ListaStupefacenti),
    // DataInizio, DataFine, NumeroTentatividiSmettere.
    static const QStringList &ColonneStupefacente();

    // Writes the patient's habits row when there is none (FlagEtilismo
    // false), then reads it and its narcotics.
    bool Apri(const QSqlDatabase &db, int idPaziente, QString *errore = nullptr);

    TRigaUnicaAnamnesi Riga;
    TRigheAnamnesi Stupefacenti;
};
