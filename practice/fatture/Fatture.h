#pragma once
#include "core/archivi/RigaLetta.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <type_traits>

// The invoices of the practice: their lines with description and unit
// price as shown and printed, their totals, their numbering and their
// writes. Amounts are ten-thousandths of a euro (see TestoEuro).

// The stamp duty charged on VAT-exempt services when the user ticks it,
// as the law has set it since 2013. Each invoice stores the amount it was
// charged (ImportoBollo): a change of the law never alters one already made.
constexpr qint64 kBolloFattura = 20000;  // 2,00 euro
// What the invoices stored before the amount had a column of its own were
// charged.
constexpr qint64 kBolloFatturaPrecedente = 18100;  // 1,81 euro

// Line kinds (TipoVoce).
enum TipoVoceFattura { tvPrestazione = 0, tvVocePersonale = 1, tvVoceLibera = 2 };

struct VoceFattura {
    qint64 id = 0;                 // IDVoceFattura; 0 for a line not stored yet
    int tipo = tvPrestazione;
    int codice = 0;                // CodicePrestazione: a service code or an IDVocePersonale
    QString descrizioneLibera;
    qint64 importoLibero = 0;
    int quantita = 1;
    // What the line shows, as read: from the catalogue, the personal items
    // or the line itself. A code that is not found gives '' and 0.
    QString descrizione;
    qint64 prezzo = 0;
};

// The lines of an invoice, in the order they were added, with their
// description and unit price, read in one query. False on a database error.
bool LeggiVociFattura(const QSqlDatabase &db, qint64 idFattura, QList<VoceFattura> *voci, QString *errore);

// The amounts shown under the lines and stored as ImportoTotale.
class TotaliFattura
{
public:
    struct Riga {
        int quantita = 0;
        qint64 prezzo = 0;
    };
    TotaliFattura() = default;
    // importoBollo: the stamp charged, 0 without one (see BolloFattura).
    TotaliFattura(const QList<Riga> &righe, int percentualeIva, int percentualeRitenuta, qint64 importoBollo);
    static TotaliFattura DaVoci(const QList<VoceFattura> &voci, int percentualeIva, int percentualeRitenuta,
                                qint64 importoBollo);
    // A tick is not an amount: the amount depends on the invoice.
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    TotaliFattura(const QList<Riga> &, int, int, B) = delete;
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    static TotaliFattura DaVoci(const QList<VoceFattura> &, int, int, B) = delete;

    // Quantity times unit price, to the cent.
    static qint64 ImportoRiga(int quantita, qint64 prezzo);

    qint64 totale() const { return m_totale; }
    qint64 iva() const { return m_iva; }
    qint64 ritenuta() const { return m_ritenuta; }
    // The stamp whenever it is ticked: the user decides, whatever the total.
    qint64 bollo() const { return m_bollo; }
    qint64 daPagare() const { return m_totale + m_iva - m_ritenuta + m_bollo; }

private:
    qint64 m_totale = 0;
    qint64 m_iva = 0;
    qint64 m_ritenuta = 0;
    qint64 m_bollo = 0;
};

struct DatiFattura {
    qint64 id = 0;                 // IDFattura; 0 for a new invoice
    int numero = 0;                // 0: the next free number is given when stored
    QDate data;
    int idMedico = 0;              // 0 under centralised invoicing
    QString ragioneSociale;
    QString indirizzo;
    QString numeroCivico;
    QString cap;
    int idComune = 0;
    QString partitaIvaCf;
    QString codiceFiscale;
    int idPazienteCorrelato = 0;
    int iva = 0;
    int ritenuta = 0;
    bool esenteIva = true;
    bool bolloEsenteIva = false;
    // ImportoBollo: the stamp's amount as charged when it was ticked; 0 for
    // an invoice that has not had one yet.
    qint64 importoBollo = 0;
    qint64 importoTotale = 0;
};

// The stamp the invoice charges: none when not ticked; the amount it was
// charged with, or today's amount when it is ticked for the first time.
qint64 BolloFattura(const DatiFattura &fattura);

// The invoice as stored; letta, when given, keeps the row as read for the
// save's check that nobody changed it meanwhile. False when it fails or the
// invoice no longer exists.
bool LeggiFattura(const QSqlDatabase &db, qint64 idFattura, DatiFattura *fattura, QString *errore,
                  RigaLetta *letta = nullptr);

// The number a new invoice of that physician dated in that year would take
// now: one more than the highest of them, 1 for the first of the year. Only
// for showing: SalvaFattura draws the number again under the write lock.
// -1 on a database error.
int ProssimoNumeroFattura(const QSqlDatabase &db, int idMedico, int anno, QString *errore);

// Stores the invoice and makes its lines in the archive those given: lines
// with an id are updated, those without are added, stored lines missing
// from the list are deleted. All in one write transaction: a new invoice
// without a number takes the next one of its physician and year there.
// Refused, nothing written, without a date or when the number is already
// taken in that year by another invoice of the same physician. Fills in
// fattura->id, ->numero and the new lines' ids.
// An existing invoice read with LeggiFattura(..., letta) is written only
// while its row still holds what was read: changed or deleted by another
// workstation since, nothing is written and errore says so (the caller
// keeps the user's edits); after a save letta holds the new values.
bool SalvaFattura(const QSqlDatabase &db, DatiFattura *fattura, QList<VoceFattura> *voci, QString *errore,
                  RigaLetta *letta = nullptr);

// Deletes the invoice with its lines, in one transaction.
bool EliminaFattura(const QSqlDatabase &db, qint64 idFattura, QString *errore);

QString MessaggioNumeroFatturaEsistente(int numero, int anno);
