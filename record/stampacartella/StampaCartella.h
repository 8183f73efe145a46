#pragma once
#include <QDate>
#include <QString>

class TReportWriter;

// What the user ticked in the record printout.
struct SezioniCartella {
    bool Anagrafica = true;
    bool Esenzioni = true;
    bool Problemi = true;
    bool Vaccinazioni = true;
    bool Terapie = true;
    bool Esiti = true;
    bool Visite = true;
    // The nine anamnesis sections print only with this one.
    bool Anamnesi = true;
    bool FisiologicaGenerale = true;
    bool AbitudiniDiVita = true;
    bool Lavorativa = true;
    bool Handicap = true;
    bool Allergologica = true;
    bool Ginecologica = true;
    bool PatologicaRemota = true;
    bool Familiare = true;
    bool Sportiva = true;
    // Outcomes from this day on; an invalid date prints them all, the
    // undated ones last.
    QDate DataInizio;
};

// Draws the current patient's clinical record on the writer, from a fresh
// start: the cover page, then the ticked sections in their fixed order. The
// occupational edition never prints allergies, exemptions or therapies.
// The writer's file name becomes "Cartella Clinica " + surname and name.
// False, with the reason, when the archive could not be read; the writer
// then holds an incomplete report that must not be output.
bool DisegnaCartellaClinica(TReportWriter &writer, const SezioniCartella &sezioni, QString *errore);
