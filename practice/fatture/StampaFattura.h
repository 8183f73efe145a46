#pragma once
#include "practice/fatture/Fatture.h"

#include <QList>
#include <QString>

class TReportWriter;

// What an invoice's printout shows: the invoice as the editor holds it, its
// lines as shown, its totals and the two boxes of the editor.
struct StampaDatiFattura {
    DatiFattura fattura;
    QList<VoceFattura> voci;
    TotaliFattura totali;
};

// Draws the invoice, every page of it, on the report writer.
bool DisegnaFattura(TReportWriter &writer, const StampaDatiFattura &dati, QString *errore);

// Prints the invoice on the certificate printer, with no dialog; copie
// times (2 for "Stampa in doppia copia"). False with the reason.
bool StampaFattura(const StampaDatiFattura &dati, int copie, QString *errore);
