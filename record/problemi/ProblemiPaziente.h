#pragma once
#include "core/archivi/RigaLetta.h"
#include "record/anamnesi/RigheAnamnesi.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The current problems of a patient: open diagnoses coded with ICD-9-CM,
// each with an onset date, a state and notes. A problem set to "Risolto"
// leaves the list and becomes an entry of the remote history.

// State of a problem that moves it to the remote history.
constexpr int kStatoRisolto = 1;
// State of a new problem.
constexpr int kStatoAttivo = 2;

// ---- ICD-9-CM codes ----------------------------------------------------------

// A code a problem may carry: only codes below the first two levels of the
// classification (Liv1 > 0 and Liv2 > 0).
struct CodiceCIM {
    int ID = 0;
    QString Cod_CIM;
    QString Descrizione;
    // " (" + code + ") " + description, as the lists show it.
    QString Problema() const;
};

// The selectable code with that ID. False for 0, a missing code or a
// chapter or block.
bool LeggiCodiceCIM(const QSqlDatabase &db, int id, CodiceCIM &codice);
// The selectable code typed by the user (blanks at the ends and case
// ignored). False for an empty text, an unknown code, a chapter or a block.
bool CercaCodiceCIM(const QSqlDatabase &db, const QString &testo, CodiceCIM &codice);
// What the user is told when the code looked up (cercato) is not found: "Il
// codice CIM inserito non è valido!" and, for a code typed while the archive
// holds the partial list the program ships rather than a complete one, that
// the code may simply be missing from it, and where the tool that loads the
// complete list is. An empty field was never a code the list could lack.
QString TestoCodiceCIMNonTrovato(const QSqlDatabase &db, const QString &cercato);

// The rows of ListaStatoPatologia, in ID order.
struct StatoPatologia {
    int ID = 0;
    QString Descrizione;
};
QList<StatoPatologia> LeggiStatiPatologia(const QSqlDatabase &db);

// ---- The problems of one patient, with the pending edits ------------------------

struct ProblemaCorrente {
    qint64 IDProblemaCorrente = 0;  // 0 until the row reaches the archive
    int IDCodiceCIM = 0;
    QDate DataInsorgenza;           // invalid: none
    int IDStato = kStatoAttivo;
    QString Note;

    bool operator==(const ProblemaCorrente &) const = default;
};

// The problems of one patient as read from the archive, plus the edits made
// since: new, changed, deleted rows and resolved problems waiting to move to
// the remote history. Nothing reaches the archive before Applica, which
// writes everything in one transaction.
class TProblemiPaziente
{
public:
    TProblemiPaziente();
    // The rows name their problems through this object.
    TProblemiPaziente(const TProblemiPaziente &) = delete;
    TProblemiPaziente &operator=(const TProblemiPaziente &) = delete;

    bool Apri(const QSqlDatabase &db, int idPaziente, QString *errore = nullptr);
    int idPaziente() const { return m_idPaziente; }

    // Rows still in the list (deleted and moved ones are gone from it).
    int righe() const { return int(m_elenco.size()); }
    const ProblemaCorrente &riga(int i) const { return m_elenco[i]; }
    int rigaDiID(qint64 idProblemaCorrente) const;

    // Each returns the row's position after the edit (-1 when it left the list).
    int Aggiungi(const ProblemaCorrente &problema);
    void Cambia(int i, const ProblemaCorrente &problema);
    void Elimina(int i);
    // The resolved problem (with its final values) moves to the remote
    // history when the edits are applied.
    void SpostaInAnamnesi(int i, const ProblemaCorrente &problema);

    // Some edit is pending.
    bool Modificato() const;
    // Writes every pending edit in one transaction, then reads the rows
    // again. On failure nothing is written and the edits stay pending. A row
    // changed or deleted by another workstation since it was read refuses
    // the whole save: errore says which problem, ModificataAltrove() is true.
    bool Applica(QString *errore = nullptr);
    bool ModificataAltrove() const { return m_modificataAltrove; }
    // After a save that succeeded: why the problems could not be read back
    // (empty when they were). The save stands; only the list is empty.
    QString ErroreRilettura() const { return m_erroreRilettura; }
    // Forgets the pending edits and reads the rows again.
    bool Scarta(QString *errore = nullptr);

private:
    // The list as the windows see it, rebuilt from the rows after each edit.
    void aggiornaElenco();
    // Names the problems read by their codes, for the message of a save
    // refused because another workstation changed one.
    bool leggiDescrizioni(QString *errore);
    QHash<qint64, QString> m_descrizioni;
    // The rows of "Problemi Correnti" with their pending edits: the same
    // batch the anamnesis sections save with.
    TRigheAnamnesi m_righe;
    // Resolved problems waiting to enter the remote history, final values.
    QList<ProblemaCorrente> m_spostati;
    QList<ProblemaCorrente> m_elenco;
    QSqlDatabase m_db;
    int m_idPaziente = 0;
    bool m_modificataAltrove = false;
    QString m_erroreRilettura;
};

// Age at onset for the remote history: completed years and the completed
// months after them. False (both 0) when either date is missing or the
// onset comes before the birth.
bool EtaInsorgenza(const QDate &nascita, const QDate &insorgenza, int &anni, int &mesi);

// ---- Grid model ------------------------------------------------------------------

// Columns "Problema", "Data Ins.", "Stato" (or only "Problema") over the
// rows of a TProblemiPaziente. "Attivo" problems are red, "Cronico" blue.
class TModelloProblemi : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { ColProblema = 0, ColDataInsorgenza = 1, ColStato = 2 };

    TModelloProblemi(TProblemiPaziente &problemi, const QSqlDatabase &db, bool soloProblema, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    // Call after the rows changed.
    void Ricarica();

private:
    QString testoProblema(int idCodiceCim) const;
    TProblemiPaziente &m_problemi;
    QSqlDatabase m_db;
    bool m_soloProblema;
    QList<StatoPatologia> m_stati;
    mutable QHash<int, QString> m_testiCodici;
};
