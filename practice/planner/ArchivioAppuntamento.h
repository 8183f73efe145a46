#pragma once
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>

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

// The appointments of the archive, one at a time: what the editor opens on,
// what it stores and what it gives up. Every call answers false with the
// archive's message in errore when the archive fails.
class ArchivioAppuntamento
{
public:
    explicit ArchivioAppuntamento(QSqlDatabase db) : m_db(std::move(db)) {}

    // *trovato false when no row has that id (deleted meanwhile).
    bool Leggi(qint64 id, Appuntamento *appuntamento, bool *trovato, QString *errore = nullptr) const;
    // Writes a new row and gives it its id.
    bool Inserisci(Appuntamento *appuntamento, QString *errore = nullptr) const;
    // Rewrites the row; *trovato false when it no longer exists.
    bool Salva(const Appuntamento &appuntamento, bool *trovato, QString *errore = nullptr) const;
    bool Elimina(qint64 id, QString *errore = nullptr) const;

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
