#pragma once
#include "core/pazienti/ElencoPazienti.h"

#include "core/archivi/ElencoPaginato.h"
#include <QString>
#include <QVariant>

class QSqlDatabase;
class TReportWriter;

// A patient as a row of the list showed him: the name as the list composes
// it, the birth date and the tax code as stored.
struct PazienteMostrato {
    int IDPaziente = 0;
    QString Nominativo;
    QVariant DataNascita;
    QVariant CodiceFiscale;
};

// Deletes every row of the patient (his registry row, phones, photos,
// appointments, diary, problems, remote history: every table declared as
// holding patient rows), all or none, and only while his row still reads as the list showed it: a patient another
// workstation changed or deleted since is left alone, *modificataAltrove
// true and errore naming him. So is a new patient whose registry another
// running program has open: errore then says where. False with the
// archive's message in errore when it fails.
bool EliminaPaziente(QSqlDatabase db, const PazienteMostrato &paziente, QString *errore = nullptr,
                     bool *modificataAltrove = nullptr);

// Draws the rows of the model (every one, not only those fetched so far) as
// the printed list: title, columns, page numbers.
void DisegnaElencoPazienti(ModelloPaginato &modello, TReportWriter &writer);
