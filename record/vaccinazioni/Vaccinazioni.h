#pragma once
#include "core/archivi/RigaLetta.h"
#include "core/routine/Common.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// The workers' vaccinations: one row per patient and vaccine of the
// catalogue (ListaVaccini), with the doses given under it. The windows hold
// a vaccination and its doses in memory and write them, with the deadlines
// of the next doses, in one transaction.

// Stato of Vaccinazioni.
enum StatoVaccinazione { svNonEffettuata = 0, svInCorso = 1, svEffettuata = 2 };
// TipoRecordCollegato of the deadlines that remind a vaccine's next dose.
inline constexpr int kTipoScadenzaSomministrazione = 1;

// "Non effettuata", "In corso", "Effettuata"; '' for any other value.
QString StatoStr(int stato);
// The patient's age on the day the vaccination was completed (TestoEta);
// '' when either date is missing.
QString EtaStr(const QDate &nascita, const QDate &dataEffettuata);
// The text colour of a row of the list: done vaccinations blue, missing
// compulsory ones red, the rest black.
QColor ColoreVaccinazione(int stato, bool obbligatorio);

struct Vaccinazione {
    qint64 IDVaccinazione = 0;
    int IDPaziente = 0;
    int IDVaccino = 0;
    int Stato = svNonEffettuata;
    QDate DataEffettuata;  // invalid: none
    QString Note;
    // From the catalogue.
    QString VaccinoStr;
    bool Obbligatorio = false;
    // The row as read, for a save that must not overwrite another
    // workstation's changes.
    RigaLetta letta;
};

struct Somministrazione {
    qint64 IDSomministrazione = 0;  // 0: not written yet
    QVariant IDNumeroDose;          // null: no dose chosen
    QString NomeVaccino;
    QDate DataSomministrazione;
    QDate DataPreparazione;
    QDate DataScadenza;
    QString NumeroLotto;
    bool ReazioneLocale = false;  // true is shown as "Generale"
    QVariant IDReazioneVaccinazione;
    QDate DataSuccessivaSomministrazione;
    bool InserisciInScadenze = false;
    QString Note;
    RigaLetta letta;  // empty for a dose not written yet
};

// Adds, in one transaction and in catalogue order, the Stato 0 row of every
// vaccine of the catalogue the patient has no row for. *aggiunte: how many.
bool CreaVaccinazioniMancanti(const QSqlDatabase &db, int idPaziente, int *aggiunte, QString *errore);
// The patient's vaccinations, by vaccine name.
bool LeggiVaccinazioni(const QSqlDatabase &db, int idPaziente, QList<Vaccinazione> &righe, QString *errore);
bool LeggiVaccinazione(const QSqlDatabase &db, qint64 idVaccinazione, Vaccinazione *riga, bool *trovata,
                       QString *errore);
// The doses of a vaccination in the order they were written.
bool LeggiSomministrazioni(const QSqlDatabase &db, qint64 idVaccinazione, QList<Somministrazione> &dosi,
                           QString *errore);
// The vaccination a dose belongs to; 0 when there is no such dose.
qint64 IDSomm2IDVacc(const QSqlDatabase &db, qint64 idSomministrazione);

// The state the doses decide: the last dose (in the given order) that
// completes the vaccination (single dose, fifth dose or booster) makes it
// done on its date; any other dose makes it in progress without a date; no
// dose leaves state and date as they are. A vaccination not done has no date.
void CalcolaStato(const QList<Somministrazione> &dosi, int &stato, QDate &dataEffettuata);

// Writes, in one transaction: the vaccination row, the doses (new ones
// inserted, and their ids set in dosi, changed ones updated) and the deleted
// ones deleted, then the deadline of every dose whose next dose goes into
// the deadlines (the one linked to the dose is updated, or one is added).
// A row changed or deleted elsewhere since it was read writes nothing and
// sets *altrove. On success the RigaLetta of the rows hold the new values.
bool SalvaVaccinazione(const QSqlDatabase &db, int idPaziente, Vaccinazione &vaccinazione,
                       QList<Somministrazione> &dosi, const QList<Somministrazione> &eliminate, bool *altrove,
                       QString *errore);

// The patient's doses as the clinical diary reads them (IDNumeroDose,
// DataSomministrazione, VaccinazioneStr, IDSomministrazione).
bool SomministrazioniPerDiario(const QSqlDatabase &db, int idPaziente, QList<QSqlRecord> &righe, QString *errore);
// Rebuilds the patient's diary rows of the doses.
bool AggiornaDiarioVaccinazioni(const QSqlDatabase &db, int idPaziente, QString *errore);

// The doses (ListaDosiVaccinazione) and reactions (ListaReazioniVaccinazione)
// a dose can be given, by id.
QList<VoceLookup> VociDosiVaccinazione(const QSqlDatabase &db);
QList<VoceLookup> VociReazioniVaccinazione(const QSqlDatabase &db);
