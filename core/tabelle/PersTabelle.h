#pragma once
#include "core/archivi/RigaLetta.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The customisable choice lists of the clinical record (kinds of diet,
// allergens, sleep, sports, phone descriptions...): which lists there are,
// their rules and their rows. The window that edits them is TfrmPersTabelle.

// One edited field of a list.
struct TInfoCampo {
    QString NomeCampo;
    QString Titolo;             // column caption and label of the edit dialog
    bool CheckBox = false;      // a Boolean field, edited with a check box
    bool Importo = false;       // a fee kept in ten-thousandths, typed in euro
    bool Controlla = true;      // the length rules apply
    int LunghezzaMinima = 3;    // of the trimmed text
    int LunghezzaMassima = 50;
    int LarghezzaMinima = 0;    // of the grid column
};

// One list the window offers.
struct TInfoTabella {
    QString Tabella;            // "ListaSport"; a name with blanks in brackets
    QString Descrizione;        // caption in the list of tables and of the edit dialog
    bool Lookups = true;        // in the lookup archive; false: in the patient archive
    QString Filtro;             // "Campo=valore" or empty; a new row gets the value
    QString CampoChiave = QStringLiteral("ID");
    int NumeroCampi = 1;
    TInfoCampo Campi[3];

    // The table name without brackets, as SQL quotes it and as the change
    // notification names it.
    QString NomeTabella() const;
};

// The offered lists, in the order the window shows them. The exemptions and
// the education levels belong to the general-practice edition only.
QList<TInfoTabella> CreaElencoTabelle(bool occupazionale);
// The same for the running edition.
QList<TInfoTabella> CreaElencoTabelle();

// ---- Lists read as bit sets ------------------------------------------------
// The anamnesis stores a choice of several entries of these lists as one
// integer, entry ID n being bit n-1. Their ids must stay 1, 2, 3... without
// gaps and within 31: an entry is never deleted (the bits already stored
// would shift onto other entries) and a new one takes the next id.

constexpr int kMassimoVociBit = 31;
const QStringList &TabelleLetteComeBit();
bool TabellaLettaComeBit(const QString &tabella);

// ---- Change notification -------------------------------------------------
// Every window that shows a list refreshes it when the list changes, whoever
// changed it: it connects to this notifier for the table it shows.

class NotificatoreTabelle : public QObject
{
    Q_OBJECT
public:
    static NotificatoreTabelle *istanza();
signals:
    // The table name without brackets ("ListaSport", "Voci Personali").
    void TabellaModificata(const QString &tabella);
};

void NotificaTabellaModificata(const QString &tabella);
// Calls aggiorna after every change of the table (name compared without
// regard to case or brackets) for as long as contesto lives.
QMetaObject::Connection AllaModificaTabella(QObject *contesto, const QString &tabella, std::function<void()> aggiorna);

// ---- The rows of one list --------------------------------------------------

// The outcome of a check or of a write. A refusal carries the rule's
// message; a database error the text to show as an error.
struct EsitoTabella {
    // ModificataAltrove: another workstation changed or deleted the row
    // since the list was read; nothing was written, the message names it.
    enum Tipo { Riuscito, Rifiutato, ErroreDatabase, ModificataAltrove };
    Tipo tipo = Riuscito;
    QString messaggio;
    QVariant chiave;            // the key of the row written
    bool riuscito() const { return tipo == Riuscito; }
};

// Turns what the user typed into the values to store: trimmed texts within
// their lengths, Booleans, fees. Check-box fields take a Boolean, the others
// their text. Refused with the field's message otherwise.
EsitoTabella ControllaCampi(const TInfoTabella &info, const QVariantList &immessi, QVariantList &valori);

// Shows a fee in ten-thousandths as the user types it ("45,00", "0,1250").
QString TestoImporto(qint64 decimillesimi);
// Reads a fee in euro ("45", "45,5", "1.234,56", "45.50"); false when the
// text is not a non-negative amount with at most four decimals.
bool LeggiImporto(const QString &testo, qint64 &decimillesimi);
class QValidator;
// For an amount editor: lets through, while it is typed, only what is or
// can still become an amount LeggiImporto reads.
QValidator *CreaValidatoreImporto(QObject *genitore);

// ---- Money arithmetic --------------------------------------------------------
// Amounts are ten-thousandths of a euro, as the archives store them; every
// operation stays in integers and rounds explicitly, so that a total printed
// on an invoice is the sum of the amounts printed above it.

// To the cent, half up (a negative amount rounds away from zero as well):
// 12345 -> 12300, 12350 -> 12400, -12350 -> -12400.
qint64 ArrotondaAlCentesimo(qint64 decimillesimi);
// The amount times a whole quantity, exact.
qint64 ImportoPerQuantita(qint64 decimillesimi, int quantita);
// The given percentage of the amount, rounded to the cent.
qint64 PercentualeImporto(qint64 decimillesimi, int percentuale);
// "€ 1.234,56": euro sign, blank, "." between thousands, always two
// decimals (rounded to the cent); "€ -3,50" below zero.
QString TestoEuro(qint64 decimillesimi);

// The rows of one list (through the descriptor's filter, in key order) and
// its writes. Every write reaches the archive at once, through bound
// parameters, and notifies the change; a failed one leaves the table as it was.
class TTabValori
{
public:
    void Imposta(const TInfoTabella &info, const QSqlDatabase &db);
    const TInfoTabella &info() const { return m_info; }

    bool Apri(QString *errore = nullptr);
    int righe() const { return int(m_righe.size()); }
    QVariant chiave(int riga) const;
    // Stored value of the descriptor's field (0 to NumeroCampi-1).
    QVariant valore(int riga, int campo) const;
    int rigaDiChiave(const QVariant &chiave) const;

    // Whether a row may be added now / the list allows deletions at all.
    EsitoTabella PuoAggiungere() const;
    EsitoTabella PuoEliminare() const;

    // valori as ControllaCampi gives them. A change or a deletion writes the
    // row only while it still holds what Apri read.
    EsitoTabella Aggiungi(const QVariantList &valori);
    EsitoTabella Modifica(const QVariant &chiave, const QVariantList &valori);
    EsitoTabella Elimina(const QVariant &chiave);

private:
    // The row of that key as Apri read it, for the writes' check.
    RigaLetta rigaLetta(const QVariant &chiave) const;

    TInfoTabella m_info;
    QSqlDatabase m_db;
    QList<QVariantList> m_righe;   // key, then the fields
};
