#pragma once
#include "core/archivi/RigaLetta.h"
#include "core/archivi/RigheDaConfermare.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

class QSqlQuery;
class Transazione;

// One row of Appuntamenti as the appointment editor reads and writes it.
struct Appuntamento {
    qint64 IDAppuntamento = 0;
    QDateTime Inizio;
    QDateTime Fine;
    QString Titolo;
    QString Testo;
    int IDRisorsa = 0;
    int IDMedico = 0;
    int IDTipoAppuntamento = 1;
    int IDPaziente = -1;
    bool Flash = false;
    bool Promemoria = false;
    QDateTime AvvertiInData;
};

// An entry of the editor's fixed lists: id and the text shown.
using VoceElenco = std::pair<int, QString>;

// Every column of Appuntamenti but its key (the mark of a new appointment
// not yet confirmed among them, core/archivi/RigheDaConfermare.h). The editor, the planner and the
// reminders keep a row they read whole (RigaLetta), so that what they write
// back later finds any change another workstation made to it meanwhile.
const QStringList &ColonneAppuntamento();
// The row read by a query whose column primaColonna holds IDAppuntamento
// and the following ones ColonneAppuntamento(), in that order. Its
// descrizione is left to the caller that names it in a message.
RigaLetta RigaAppuntamentoLetta(const QSqlQuery &q, int primaColonna = 0);
// "l'appuntamento «Rossi Mario»", or "l'appuntamento" for one without a name
// yet: how the messages name it.
QString NomeAppuntamento(const QVariant &titolo);

// The appointments of the archive, one at a time: what the editor opens on,
// what it stores and what it gives up. Every call answers false with the
// archive's message in errore when the archive fails.
class ArchivioAppuntamento
{
public:
    explicit ArchivioAppuntamento(QSqlDatabase db) : m_db(std::move(db)) {}

    // *trovato false when no row has that id (deleted meanwhile). letta
    // receives the row as read, for the check on saving.
    bool Leggi(qint64 id, Appuntamento *appuntamento, RigaLetta *letta, bool *trovato, QString *errore = nullptr) const;
    // Writes a new row, marked as not yet confirmed until Salva writes it,
    // gives it its id and reads it back into letta.
    bool Inserisci(Appuntamento *appuntamento, RigaLetta *letta, QString *errore = nullptr) const;
    // Writes the appointment over the row read as letta, only while the row
    // still holds what was read: a row another workstation changed or
    // deleted since is left as it is, *altrove true and errore holding
    // MessaggioModificaAltrove. Afterwards letta is the row as now stored.
    bool Salva(const Appuntamento &appuntamento, RigaLetta *letta, bool *altrove, QString *errore = nullptr) const;
    // Deletes the row read as letta, the same way; errore then holds
    // MessaggioEliminazioneAltrove, naming the appointment. Never a new one
    // another running program's editor holds: *altrove true and errore
    // saying where.
    bool Elimina(const RigaLetta &letta, bool *altrove, QString *errore = nullptr) const;

    // The physician associated with a resource; *trovata false when the
    // resource is not in the archive.
    bool MedicoDellaRisorsa(int idRisorsa, int *idMedico, bool *trovata, QString *errore = nullptr) const;
    // "Cognome Nome" of an archive patient; '' when there is none.
    QString NominativoPaziente(int idPaziente) const;

    QList<VoceElenco> Risorse() const;
    QList<VoceElenco> Medici() const;
    QList<VoceElenco> TipiAppuntamento() const;

private:
    QSqlDatabase m_db;
};

// ---- New appointments never confirmed -------------------------------------------

// "Impossibile eliminare l'appuntamento: è in compilazione in questo momento
// su un'altra postazione (...)...".
QString MessaggioAppuntamentoTrattenuto(const Postazione &chi);
// The check of a deletion, inside its write transaction t: whether another
// running program's editor holds the appointment (a new one being typed
// there). When it does, t is rolled back and errore says where.
bool AppuntamentoTrattenuto(const QSqlDatabase &db, qint64 idAppuntamento, Transazione &t, bool *trattenuto,
                            QString *errore);
// The appointments as a kind of row a start-up tidies: a new one whose
// editor was never confirmed goes when its program no longer runs and
// nothing was typed into it (no name, note or patient).
RigheDaConfermare AppuntamentiDaConfermare();

// ---- Arithmetic of the editor ---------------------------------------------------

enum class UnitaAvviso { Minuti = 0, Ore = 1, Giorni = 2 };

// The amounts each unit allows.
int MinimoAvviso(UnitaAvviso unita);
int MassimoAvviso(UnitaAvviso unita);

// The longest appointment, in minutes: one whole day.
constexpr int kDurataMassima = 1440;

// The end of an appointment that lasts minuti from inizio (across midnight
// too).
QDateTime FineAppuntamento(const QDateTime &inizio, int minuti);
// Whole minutes from inizio to fine, days included.
int DurataAppuntamento(const QDateTime &inizio, const QDateTime &fine);

struct AvvisoPrima {
    int quantita = 30;
    UnitaAvviso unita = UnitaAvviso::Minuti;
};
// When the alarm rings, as the amount before the start.
QDateTime MomentoAvviso(const QDateTime &inizio, const AvvisoPrima &avviso);
// The amount as the editor shows it back: minutes when the distance has a
// minutes part, else hours when it has an hours part, else whole days. No
// alarm time (or one after the start) shows 30 minutes.
AvvisoPrima LeggiAvvisoPrima(const QDateTime &inizio, const QDateTime &avvertiInData);
