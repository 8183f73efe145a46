#pragma once
#include "core/archivi/RigaLetta.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

// Where everything of the planner goes, computed without widgets: the
// columns (days x resources, either grouping), their headers, the slots, the
// items laid out side by side when they overlap and split at midnight, the
// completion bar, and which slot or item lies under a point. The widget only
// paints what this says, and tests check it against plain numbers.

struct RisorsaPlanner {
    int idRisorsa = 0;
    QString nome;
};

struct AppuntamentoPlanner {
    qint64 idAppuntamento = 0;
    QDateTime inizio;
    QDateTime fine;
    int idRisorsa = 0;
    QString titolo;
    QString testo;
    int idTipo = 1;
    bool flash = false;
    // The whole row as read: moving the item or deleting it writes only
    // while the archive still holds exactly this.
    RigaLetta letta;
};

struct ParametriPlanner {
    QDate primoGiorno;
    int numeroGiorni = 5;
    QList<RisorsaPlanner> risorse;         // the shown ones, in display order
    bool raggruppaPerGiorno = true;        // true: each day holds its resources
    QTime inizio{9, 0};
    QTime fine{19, 0};
    int minutiSlot = 30;
    std::array<bool, 7> giorniInattivi{};  // Monday (0) to Sunday (6)
    bool barraCompletamento = true;
    QSizeF area{800, 600};                 // the whole planner
    bool scalaSlot = true;                 // slots share the height; otherwise kAltezzaSlot each
};

struct ColonnaPlanner {
    QDate giorno;
    int indiceRisorsa = 0;                 // in ParametriPlanner::risorse
    int idRisorsa = 0;
    bool inattiva = false;
    QRectF rettangolo;                     // the slots' part of the column
};

// One piece of an appointment in one column: an appointment over midnight
// gives one piece per day it touches.
struct PezzoPlanner {
    int indiceAppuntamento = 0;            // in the list given to disponi()
    int colonna = 0;
    QDateTime inizio;                      // of this piece
    QDateTime fine;
    int corsia = 0;                        // side by side with overlapping pieces
    int corsie = 1;
    bool continuaPrima = false;            // the appointment began the day before
    bool continuaDopo = false;
    QRectF rettangolo;
};

struct CellaPlanner {
    int colonna = -1;
    int slot = -1;
};

// Where an item dropped at a point goes: its new start and end (same
// length, start on a slot) and resource.
struct DestinazionePlanner {
    QDateTime inizio;
    QDateTime fine;
    int idRisorsa = 0;
};

class ModelloPlanner
{
public:
    static constexpr double kAltezzaIntestazione = 42;
    static constexpr double kAltezzaPiede = 20;
    static constexpr double kLarghezzaOre = 56;
    static constexpr double kAltezzaSlot = 22;
    static constexpr int kLarghezzaCompatta = 140;
    static constexpr int kLarghezzaIntestazioneCorta = 100;

    void imposta(const ParametriPlanner &parametri);
    const ParametriPlanner &parametri() const { return m_par; }

    // Columns in display order.
    const QList<ColonnaPlanner> &colonne() const { return m_colonne; }
    QDate ultimoGiorno() const { return m_par.primoGiorno.addDays(m_par.numeroGiorni - 1); }

    // Items show only their text, without the time, when the columns are
    // narrower than 140 pixels.
    bool compatto() const;
    // Headers use "lun 15 mar" when the days get 100 pixels or less each
    // (counting every column when each resource holds its days).
    bool intestazioneCorta() const;
    static QString intestazioneGiorno(const QDate &giorno, bool corta);
    QString intestazione(int colonna) const;   // the day, and the resource when there are several

    // Slots from the one holding "Inizio" up to and including the one that
    // starts at "Fine".
    int primoSlot() const { return m_primoSlot; }
    int numeroSlot() const { return m_numeroSlot; }
    QTime oraSlot(int slot) const;             // start of slot (0 = first shown)
    double altezzaSlot() const { return m_altezzaSlot; }
    QRectF rettangoloCella(int colonna, int slot) const;
    // The date-times a cell covers.
    QDateTime inizioCella(int colonna, int slot) const;
    QDateTime fineCella(int colonna, int slot) const;

    // Lays out the appointments that fall in the shown columns.
    QList<PezzoPlanner> disponi(const QList<AppuntamentoPlanner> &appuntamenti) const;
    // Share (0 to 1) of the column's shown hours taken by appointments,
    // overlaps counted once.
    double completamento(int colonna, const QList<AppuntamentoPlanner> &appuntamenti) const;
    QRectF rettangoloPiede(int colonna) const;

    std::optional<CellaPlanner> cellaIn(const QPointF &punto) const;
    // The piece under the point, the last laid out winning; -1 for none.
    static int pezzoIn(const QList<PezzoPlanner> &pezzi, const QPointF &punto);
    // An item grabbed at presa and released at rilascio: moved by whole
    // slots, to the column under the release point.
    std::optional<DestinazionePlanner> destinazione(const AppuntamentoPlanner &appuntamento, const QPointF &presa,
                                                    const QPointF &rilascio) const;

    // An item whose lower edge was grabbed at presa and released at
    // rilascio: the same start and resource, the end moved by whole slots
    // and never before one slot after the start.
    std::optional<DestinazionePlanner> nuovaFine(const AppuntamentoPlanner &appuntamento, const QPointF &presa,
                                                 const QPointF &rilascio) const;

private:
    int colonnaIn(double x) const;
    double yDaMinuti(double minutiDelGiorno) const;
    double minutiDaY(double y) const;

    ParametriPlanner m_par;
    QList<ColonnaPlanner> m_colonne;
    int m_primoSlot = 0;
    int m_numeroSlot = 0;
    double m_altezzaSlot = kAltezzaSlot;
    double m_larghezzaColonna = 0;
};
