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

// The block at the top of the invoice: who issues it.
struct EmittenteFattura {
    QString nome;
    QString indirizzo;
    QString numeroCivico;
    QString cap;
    QString comune;     // '' when the municipality is not found
    QString provincia;
    QString partitaIva;
    QString codiceFiscale;
    QString telefono;

    // "P.Iva …", " - ", "C.F. …", each part only when there is something to show.
    QString rigaFiscale() const;
};

// Under centralised invoicing the practice's invoicing header, otherwise
// the invoice's own physician, read from the archive: the logged-in
// physician stays the current one. False, with the reason, when the
// physician cannot be read.
bool LeggiEmittenteFattura(const DatiFattura &fattura, EmittenteFattura *emittente, QString *errore);

// Lines on the first page; an invoice with fewer shows them as empty rows.
constexpr int kRigheFatturaPrimaPagina = 18;

// Draws the invoice, every page of it, on the report writer.
bool DisegnaFattura(TReportWriter &writer, const StampaDatiFattura &dati, QString *errore);

// Prints the invoice on the certificate printer, with no dialog; copie
// times (2 for "Stampa in doppia copia"). False with the reason.
bool StampaFattura(const StampaDatiFattura &dati, int copie, QString *errore);
