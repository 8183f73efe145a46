#pragma once
#include "core/archivi/RigaLetta.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// One deadline of a worker as the deadlines window holds it.
struct Scadenza {
    qint64 IDScadenza = 0;  // 0: entered in the window, not written yet
    int IDPaziente = 0;
    QDate Data;             // invalid: no date
    QString Descrizione;
    bool Rispettata = false;
    bool Segnala = true;
    bool modificata = false;
    // The two columns as the archive holds them, for the check against
    // other workstations (a date written with a time, an empty text).
    QVariant DataLetta;
    QVariant DescrizioneLetta;
};

// The deadlines the window shows, with every edit kept in memory until it is
// confirmed: new, changed and deleted rows go to the archive together, in one
// transaction, or not at all. The rows of the current patient are read when
// the window opens; the others the first time every patient is asked for, so
// that changing the filters never rereads (and never loses) an edit.
class ElencoScadenze
{
public:
    // Reads the deadlines of the patient (0: none, an empty list).
    bool carica(const QSqlDatabase &db, int idPaziente, QString *errore);
    // Adds the deadlines of every other patient, once.
    bool caricaTutti(const QSqlDatabase &db, QString *errore);
    bool tuttiCaricati() const { return m_tutti; }

    const QList<Scadenza> &righe() const { return m_righe; }
    const Scadenza &riga(int i) const { return m_righe.at(i); }
    int indiceDi(qint64 idScadenza) const;

    // Nome + " " + Cognome of the worker, read when first asked for: the
    // grid asks only for the rows it paints.
    QString nominativo(int idPaziente) const;

    // The positions in righe() the filters let through, in list order.
    QList<int> filtra(bool tuttiIPazienti, bool nascondiRispettate, int idPazienteCorrente) const;

    // The new row goes at the end; returns its position.
    int aggiungi(Scadenza nuova);
    void aggiorna(int i, const Scadenza &valori);
    void elimina(int i);

    bool inSospeso() const;
    // Writes every pending edit in one transaction. On failure nothing is
    // written and the edits stay; *altrove tells that another workstation
    // changed or deleted one of the rows meanwhile (errore says which).
    bool salva(const QSqlDatabase &db, QString *errore, bool *altrove = nullptr);
    // Forgets every pending edit (the archive was not touched).
    void annulla();

private:
    bool leggi(const QSqlDatabase &db, const QString &condizione, int idPaziente, QList<Scadenza> &righe,
               QString *errore) const;
    // The row as the archive held it when read.
    RigaLetta letta(const Scadenza &s) const;

    QSqlDatabase m_db;
    int m_idPaziente = 0;
    bool m_tutti = false;
    QList<Scadenza> m_righe;
    QList<Scadenza> m_eliminate;           // read from the archive, deleted here
    QHash<qint64, Scadenza> m_originali;   // rows edited here, as read
    mutable QHash<int, QString> m_nomi;
};

// The grid's model: the rows of an ElencoScadenze that the filters let
// through, without a widget per row.
class ModelloScadenze : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { colPaziente, colData, colDescrizione, colRispettata, colSegnala, numeroColonne };

    explicit ModelloScadenze(ElencoScadenze *elenco, QObject *parent = nullptr);
    void impostaVisibili(const QList<int> &indici);
    // Position in the ElencoScadenze of a grid row, -1 when none.
    int indiceElenco(int riga) const;
    int rigaDi(int indiceElenco) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ElencoScadenze *m_elenco;
    QList<int> m_visibili;
};

// ---- Warning and the next-deadline panel -------------------------------------

// The earliest deadline of the patient not kept, marked for warning and due
// on or before the limit (overdue ones included). 0 when none.
qint64 ScadenzaDaSegnalare(const QSqlDatabase &db, int idPaziente, const QDate &limite, QString *errore = nullptr);

struct ProssimaScadenza {
    bool trovata = false;
    QString Descrizione;
    QDate Data;
};
// The patient's next deadline not kept, from the given day on, marked for
// warning or not.
ProssimaScadenza LeggiProssimaScadenza(const QSqlDatabase &db, int idPaziente, const QDate &dal,
                                       QString *errore = nullptr);
// The status panel's text and colour for it. The description is whole, on
// one line: the panel shortens it only where the status bar has no room
// left, its date kept whole.
QString TestoPannelloScadenza(const ProssimaScadenza &prossima);
QColor ColorePannelloScadenza(const ProssimaScadenza &prossima);
