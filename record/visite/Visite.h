#pragma once
#include "core/archivi/RigaLetta.h"
#include "core/routine/Common.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// The visits of a worker: reading, writing, deleting them, the exams the
// job role's risks require at a visit, and the anthropometric figures the
// visit window shows.

// ---- Anthropometry ----------------------------------------------------------

// BMI ("22,86"), Lorentz ideal weight and the weight's deviation from it as
// plain numbers ("68,75", "55", "-8,75"). Height and weight are read as
// whole numbers: any other text (a weight with decimals too), 0 or less
// leaves the three texts empty. Nothing here is stored.
struct PesiCalcolati {
    QString BMI;
    QString PesoLorentz;
    QString Scostamento;
};
PesiCalcolati CalcolaPesi(bool maschio, const QString &altezza, const QString &peso);

// ---- Visits -------------------------------------------------------------------

// The columns of Visite a window reads and writes (all but the key).
extern const QStringList kColonneVisita;

// The patient's visits, newest first, with DescrizionePeriodicita and
// DescrizioneIdoneita beside the columns of Visite.
bool LeggiVisite(const QSqlDatabase &db, int idPaziente, QList<QSqlRecord> &righe, QString *errore);

// A new visit, written at once: the given day, fit (1), sinus rhythm (1),
// right arm, sitting.
bool NuovaVisita(const QSqlDatabase &db, int idPaziente, const QDate &giorno, qint64 *idVisita, QString *errore);

// One visit as read, for a save that must not overwrite another
// workstation's changes.
bool LeggiVisita(const QSqlDatabase &db, qint64 idVisita, RigaLetta *riga, bool *trovata, QString *errore);

// Writes the new values over the visit as read. Values equal to the ones
// read write nothing. A visit changed or deleted elsewhere since it was
// read writes nothing and sets *altrove. On success riga holds the new
// values.
bool SalvaVisita(const QSqlDatabase &db, RigaLetta &riga, const QList<QPair<QString, QVariant>> &nuovi, bool *altrove,
                 QString *errore);

// Deletes a visit with its diary row and the diary rows of its exams, in
// one transaction; the exams themselves stay. The visit must still be as
// read (*altrove otherwise, nothing deleted). The trees of the main window
// are reloaded after the commit.
bool EliminaVisita(const QSqlDatabase &db, int idPaziente, const RigaLetta &visita, bool *altrove, QString *errore);

// After the visits list: the visits' diary rows follow the visits, and the
// registry's date of last visit is the newest visit's (left as it is when
// no visit is left). The data module's current patient row is read again.
// A diary that cannot be written says so itself; false only when the visits
// or the date could not be read or written (errore left empty when the diary
// has already told that the archives were replaced under the program).
bool AggiornaDatiVisite(const QSqlDatabase &db, int idPaziente, QString *errore);

// ---- Exams of a visit -----------------------------------------------------------

struct EsameVisita {
    qint64 IDEsitoGen = 0;
    qint64 CodicePrestazione = 0;
    QString Descrizione;
    QDate DataEsecuzione;
};
bool LeggiEsamiVisita(const QSqlDatabase &db, qint64 idVisita, QList<EsameVisita> &esami, QString *errore);

// The periodicities at which the job role's enabled exams are required,
// by id.
bool ListaPeriodicitaMansione(const QSqlDatabase &db, int idMansione, QList<VoceLookup> &voci, QString *errore);

// The services the job role's risks require at that periodicity, enabled
// for the role, in the order of the role's risks; a service required by
// several risks comes once.
struct EsameRichiesto {
    qint64 CodicePrestazione = 0;
    bool Composta = false;
};
bool EsamiDaMansione(const QSqlDatabase &db, int idMansione, int idPeriodicita, QList<EsameRichiesto> &esami,
                     QString *errore);

// Adds to the visit, in one transaction, every exam of EsamiDaMansione that
// the visit does not have yet. *aggiunti: how many.
bool AggiungiEsamiDaMansione(const QSqlDatabase &db, int idPaziente, qint64 idVisita, int idMansione,
                             int idPeriodicita, int *aggiunti, QString *errore);
