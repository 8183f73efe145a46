#pragma once
#include "core/archivi/RigaLetta.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The services catalogue: the branches, the services listed by branch and
// search text, their deletion, and the groups of services that the exam
// requests offer as ready-made sets. The window is TfrmPersonalizzaPrestazioni.

// The outcome of a write. A refusal carries the reason to show as a
// warning; a database error the text to show as an error.
struct EsitoCatalogo {
    enum Tipo { Riuscito, Rifiutato, ErroreDatabase, ModificataAltrove };
    Tipo tipo = Riuscito;
    QString messaggio;
    QVariant chiave;                // the key of the row written
    bool riuscito() const { return tipo == Riuscito; }
};

struct Branca {
    int Codice = 0;
    QString Descrizione;
};
// In the order of the table: "Tutte le branche" first.
bool LeggiBranche(const QSqlDatabase &db, QList<Branca> &branche, QString *errore);

// One service as the lists show it.
struct RigaPrestazione {
    QVariant ID;
    qint64 CodicePrestazione = 0;
    QString Descrizione;
    QString Abbreviazione;
    QString TipoPrestazione;
    QVariant BrancaSiss;
    qint64 Tariffa = 0;
};

// The services of a branch (every one, sub-exams included, for the branch
// "Tutte le branche") whose description holds cerca anywhere (case and
// accents ignored, % and _ literal; blanks alone do not filter), in Italian
// order.
bool CercaPrestazioni(const QSqlDatabase &db, int branca, const QString &cerca, QList<RigaPrestazione> &righe,
                      QString *errore);
// The row as a list showed it, for the checks of a deletion.
RigaLetta RigaLettaPrestazione(const RigaPrestazione &riga);

// Deletes a service with its sub-exam links, reference values and group
// memberships, in one transaction, while it still reads as the list showed
// it. A service still in use (the sub-exam of a composite, the exam of a
// risk) is refused with the reason.
EsitoCatalogo EliminaPrestazione(const QSqlDatabase &db, const RigaLetta &riga);

// ---- Groups of services ------------------------------------------------------

struct GruppoPrestazioni {
    int IDGruppo = 0;
    QString Descrizione;
    int IDTipoGruppo = 1;
};
struct TipoGruppo {
    int IDTipoGruppo = 0;
    QString Descrizione;
};
inline const QString kNomeNuovoGruppo = QStringLiteral("Nuovo Gruppo");

bool LeggiGruppi(const QSqlDatabase &db, QList<GruppoPrestazioni> &gruppi, QString *errore);
bool LeggiTipiGruppi(const QSqlDatabase &db, QList<TipoGruppo> &tipi, QString *errore);
RigaLetta RigaLettaGruppo(const GruppoPrestazioni &gruppo);
// A group named "Nuovo Gruppo" of type 1; its key in chiave.
EsitoCatalogo NuovoGruppo(const QSqlDatabase &db);
// Renames it (the name trimmed, never empty) or changes its type.
EsitoCatalogo ModificaGruppo(const QSqlDatabase &db, const RigaLetta &letta, const QString &descrizione, int tipo);
// The group with its members.
EsitoCatalogo EliminaGruppo(const QSqlDatabase &db, const RigaLetta &letta);

struct MembroGruppo {
    QVariant ID;
    qint64 CodicePrestazione = 0;
    QString Descrizione;
};
// In Italian order of the services' descriptions.
bool LeggiMembri(const QSqlDatabase &db, int idGruppo, QList<MembroGruppo> &membri, QString *errore);
RigaLetta RigaLettaMembro(int idGruppo, const MembroGruppo &membro);
// The services that may join the group: not sub-exams, not members yet,
// the description holding cerca anywhere; in Italian order.
bool PrestazioniDisponibili(const QSqlDatabase &db, int idGruppo, const QString &cerca, QList<RigaPrestazione> &righe,
                            QString *errore);
// Adds the service to the group while both exist and it may join.
EsitoCatalogo AggiungiMembro(const QSqlDatabase &db, int idGruppo, qint64 codicePrestazione);
EsitoCatalogo RimuoviMembro(const QSqlDatabase &db, const RigaLetta &letta);

// ---- The lists' model ----------------------------------------------------------

// Services in a list: the description alone, or with abbreviation, kind and
// fee. Reset as a whole each time the list is read again.
class ModelloPrestazioni : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { ColDescrizione, ColAbbreviazione, ColTipo, ColTariffa, NumeroColonne };
    explicit ModelloPrestazioni(bool soloDescrizione, const QString &titolo, QObject *parent = nullptr);

    void imposta(QList<RigaPrestazione> righe);
    const QList<RigaPrestazione> &righe() const { return m_righe; }
    const RigaPrestazione *riga(int indice) const;
    int rigaDiID(const QVariant &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool m_soloDescrizione;
    QString m_titolo;
    QList<RigaPrestazione> m_righe;
};
