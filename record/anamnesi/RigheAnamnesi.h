#pragma once
#include "core/archivi/RigaLetta.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Transazione;

// The values of one row by column name. Dates are kept as the archive
// stores them ("yyyy-MM-dd" text, or NULL), Booleans as 0/1: whatever a
// window hands in is turned into that form (QDate, QDateTime, bool).
using ValoriRiga = QHash<QString, QVariant>;

// The rows of one anamnesis table that belong to one owner (a patient, or
// the lifestyle row for the narcotics), as a window reads them, plus the
// edits made since: new, changed and deleted rows. Nothing reaches the
// archive before Applica, which writes every edit in one transaction; a
// change or a deletion is written only where the row still holds what was
// read, so another workstation's work is never overwritten silently.
class TRigheAnamnesi
{
public:
    enum Modifica { Invariata, Nuova, Modificata, Eliminata };

    // colonne: the columns the window reads and writes, without the key and
    // the owner column.
    TRigheAnamnesi(const QString &tabella, const QStringList &colonne, const QString &colonnaChiave = QStringLiteral("ID"),
                   const QString &colonnaProprietario = QStringLiteral("IDPaziente"));
    virtual ~TRigheAnamnesi() = default;

    // The order of the rows as read: columns of the table, each optionally
    // followed by DESC; the key always breaks ties. The key alone by default.
    void ImpostaOrdine(const QStringList &colonne) { m_ordine = colonne; }
    // How the user knows a row, for the message of a save refused because
    // another workstation changed it ("il lavoro «Tornitore»"). Without it
    // the message speaks of "i dati".
    void ImpostaDescrizione(std::function<QString(const ValoriRiga &)> descrivi) { m_descrivi = std::move(descrivi); }

    const QString &tabella() const { return m_tabella; }
    const QStringList &colonne() const { return m_colonne; }
    const QString &colonnaChiave() const { return m_colonnaChiave; }
    const QString &colonnaProprietario() const { return m_colonnaProprietario; }

    // Reads the owner's rows; any pending edit is forgotten.
    bool Apri(const QSqlDatabase &db, const QVariant &proprietario, QString *errore = nullptr);
    QVariant proprietario() const { return m_proprietario; }
    QSqlDatabase database() const { return m_db; }

    // Rows still in the list (deleted ones are gone from it), in the order
    // read, the new ones after them in the order added.
    int righe() const { return int(m_visibili.size()); }
    QVariant valore(int riga, const QString &colonna) const;
    ValoriRiga valori(int riga) const { return m_righe[m_visibili[riga]].dati; }
    // The row's key; NULL while the row has not reached the archive.
    QVariant chiave(int riga) const { return valore(riga, m_colonnaChiave); }
    Modifica modifica(int riga) const { return m_righe[m_visibili[riga]].modifica; }
    // The position of the row with that key, -1 when it is not in the list.
    int rigaDiChiave(const QVariant &chiave) const;

    // A new row; only the columns given are written (the others take the
    // table's defaults). Returns its position.
    int Aggiungi(const ValoriRiga &valori = {});
    // Sets the given columns of the row; the key and the owner stay.
    void Cambia(int riga, const ValoriRiga &valori);
    void ImpostaValore(int riga, const QString &colonna, const QVariant &valore);
    void Elimina(int riga);

    // Some edit is pending.
    bool Modificato() const;
    // Writes every pending edit in one transaction, then reads the rows
    // again. On failure nothing is written and the edits stay pending; a row
    // changed or deleted elsewhere since it was read (or, for a one-row
    // section, the row added elsewhere while this one waited) refuses the whole save,
    // with MessaggioModificaAltrove in errore and ModificataAltrove() true.
    bool Applica(QString *errore = nullptr);
    bool ModificataAltrove() const { return m_modificataAltrove; }
    // After a save that succeeded: why the rows could not be read back
    // (empty when they were). The save stands.
    QString ErroreRilettura() const { return m_erroreRilettura; }
    // Forgets the pending edits and reads the rows again.
    bool Scarta(QString *errore = nullptr);

    // Several lists saved together (a section made of two tables): one
    // transaction for all, then each read again. The same failure rules as
    // Applica; *altrove (optional) tells another workstation's change.
    static bool ApplicaInsieme(const QList<TRigheAnamnesi *> &elenchi, QString *errore = nullptr, bool *altrove = nullptr);
    // The pending edits written inside the caller's transaction, which the
    // caller confirms; then Rileggi. On failure the transaction is rolled back.
    bool ScriviIn(Transazione &t, QString *errore);
    // Reads the rows again after the caller's save; failures land in
    // ErroreRilettura.
    void Rileggi();

    // The value as the archive stores it.
    static QVariant ValoreSql(const QVariant &valore);

private:
    struct Voce {
        ValoriRiga dati;
        Modifica modifica = Invariata;
        RigaLetta letta;
    };
    void aggiornaVisibili();
    RigaLetta descritta(const RigaLetta &letta) const;
    QString nomeColonna(const QString &colonna) const;

    friend class TRigaUnicaAnamnesi;
    // At most one row per owner (a unique key): a new row the owner got
    // elsewhere meanwhile is another workstation's work, not an error.
    bool m_unicaPerProprietario = false;

    QString m_tabella;
    QStringList m_colonne;
    QString m_colonnaChiave;
    QString m_colonnaProprietario;
    QStringList m_ordine;
    std::function<QString(const ValoriRiga &)> m_descrivi;

    QSqlDatabase m_db;
    QVariant m_proprietario;
    QList<Voce> m_righe;
    QList<int> m_visibili;
    bool m_modificataAltrove = false;
    QString m_erroreRilettura;
};

// ---- One-row sections ---------------------------------------------------------

// Adds the row unless the table's unique key already holds one like it,
// in one statement, so that two workstations adding the same row at the same
// time leave one. *inserita tells whether this call added it.
bool InserisciSeManca(const QSqlDatabase &db, const QString &tabella, const QList<QPair<QString, QVariant>> &valori,
                      bool *inserita = nullptr, QString *errore = nullptr);

// The patient's one row of a one-row table (unique IDPaziente), as a list of
// one row: ApriCreando adds it when missing, with the given first values,
// and then reads whatever row the archive holds.
class TRigaUnicaAnamnesi : public TRigheAnamnesi
{
public:
    TRigaUnicaAnamnesi(const QString &tabella, const QStringList &colonne,
                       const QString &colonnaChiave = QStringLiteral("ID"),
                       const QString &colonnaProprietario = QStringLiteral("IDPaziente"))
        : TRigheAnamnesi(tabella, colonne, colonnaChiave, colonnaProprietario)
    {
        m_unicaPerProprietario = true;
    }
    using TRigheAnamnesi::ImpostaValore;
    using TRigheAnamnesi::valore;

    bool ApriCreando(const QSqlDatabase &db, const QVariant &idPaziente, const ValoriRiga &iniziali = {},
                     QString *errore = nullptr);
    // The row was added by this opening.
    bool Creata() const { return m_creata; }
    // The row's values (NULL before it was read).
    QVariant valore(const QString &colonna) const
    {
        return righe() > 0 ? TRigheAnamnesi::valore(0, colonna) : QVariant();
    }
    void ImpostaValore(const QString &colonna, const QVariant &v);
    QVariant ID() const { return righe() > 0 ? chiave(0) : QVariant(); }

private:
    bool m_creata = false;
};
