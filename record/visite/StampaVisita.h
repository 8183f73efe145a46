#pragma once
#include "core/documenti/StampaTesti.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The visit report and the final fitness judgement: templates of the
// "Lavoro" category filled with the patient's, the physician's and nine
// fields of the visit, saved in the temporary folder for the document
// editor. Nothing is stored in the archive.

struct EsameStampa {
    QString Descrizione;
    QDate DataEsecuzione;
};

// The visit as the visit window shows it, saved or not.
struct DatiStampaVisita {
    int IDIdoneita = 0;
    QVariant Prescrizioni;    // null when empty
    QString DataVisita;       // the date editor's text, dd/mm/yyyy
    QVariant EsameObiettivo;  // null when empty
    QVariant Sintomi;         // null when empty
    QVariant PressioneMax;    // null when not measured
    QVariant PressioneMin;
    QString Periodicita;      // the periodicity as shown
    int IDPeriodicita = 0;
    QStringList Rischi;       // the job role's risks
    QString Mansione;         // the job role
    QList<EsameStampa> Esami;
};

// The nine fields, in this order: «Idoneità», «Data Visita», «Esame
// obiettivo», «Sintomatologia soggettiva», «P.A.», «Periodicità visita»,
// «Elenco Rischi Mansione», «mansione», «Esami Richiesti».
QList<TCampoNonStandard> PreparaCampiVisita(const DatiStampaVisita &dati);

// The job role's risks in the register's order, and the role's name.
bool RischiMansione(const QSqlDatabase &db, int idMansione, QStringList &rischi, QString &mansione, QString *errore);

// The template of the report (referto) or of the judgement.
QString ModelloStampaVisita(bool referto);

// Loads the template, puts the certificates' header where it asks for
// it, fills every field and saves the result in the temporary folder
// (*uscita). False, with the message for the user, when the template
// cannot be read or the result cannot be saved: then no file is left for
// the editor to open. A header that cannot be read is left out, its reason
// in *avvisoIntestazione.
bool PreparaStampaVisita(const DatiStampaVisita &dati, bool referto, QString *uscita, QString *errore,
                         QString *avvisoIntestazione = nullptr);
