#pragma once
#include "core/archivi/RigaLetta.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// One service of the catalogue as the service editor holds it: the row of
// Prestazioni, its sub-exams and its reference values, all kept in memory
// until the user confirms, then written in one transaction. The window that
// edits it is TfrmModificaPrestazione.

// The pseudo-branch that stands for every service: the catalogue shows all
// of them under it, and a service created while it is chosen has no branch.
inline constexpr int kBrancaTutte = 99;

struct Prestazione {
    QVariant ID;                    // surrogate key; invalid until the service is stored
    qint64 CodicePrestazione = 0;   // 0 until the service is stored
    QString Descrizione;
    QString Abbreviazione;
    QString TipoPrestazione = QStringLiteral("S");
    QString CodiceNom96;
    int BrancaSiss = 0;             // 0: no branch (an empty column reads as 0)
    qint64 Tariffa = 0;             // ten-thousandths of a euro
    QVariant IDNota;
    bool Concedibile = true;
    int IDCategoria = 1;
    QString TipoValore = QStringLiteral("A");
    QVariant IDUDM;
    QVariant IDGruppoEnumerativo;
};

// Lengths the editors enforce (the archive columns are plain text).
inline constexpr int kLunghezzaDescrizione = 50;
inline constexpr int kLunghezzaAbbreviazione = 50;
inline constexpr int kLunghezzaCodiceNom96 = 19;
inline constexpr int kLunghezzaValoreAltro = 50;

// A new service created while the catalogue shows the branch brancaScelta.
Prestazione NuovaPrestazione(int brancaScelta);

// "Singolo", "Composto", "Sottoesame"; empty for any other letter.
QString TestoTipoPrestazione(const QString &tipo);
// A fee as lists show it: "€ 1.234,50" (four decimals when the cents do not
// say it all: "€ 0,1250").
QString TestoTariffa(qint64 decimillesimi);

// Which pages of the editor a service shows: its sub-exams when composite,
// its reference values when it is an exam without branch.
bool MostraSottoesami(const Prestazione &p);
bool MostraValoriRiferimento(const Prestazione &p);

// The kind of result needs its unit or its group of values: the message
// when one is missing, empty when the service is complete.
inline const QString kMancaUnita = QStringLiteral("E nessario specificare l'unità di misura !");
inline const QString kMancaGruppo = QStringLiteral("E nessario specificare il tipo di valori !");
QString ControllaTipologiaRisultati(const Prestazione &p);

// ---- Reference values --------------------------------------------------------

struct ValoreRiferimento {
    QVariant IDValore;              // invalid until stored
    QString Sesso = QStringLiteral("E");
    int IDClasseEta = 1;
    QVariant EtaMin;
    QVariant EtaMax;
    QString TipoIntervallo = QStringLiteral("M");
    QVariant ValoreMin;
    QVariant ValoreMax;
    int IDValoreEnumerativo = 0;
    QString ValoreAltro;

    bool operator==(const ValoreRiferimento &) const = default;
};

// What the texts of a reference value look up.
struct ListeValori {
    QHash<int, QString> classiEta;      // IDClasseEta -> Descrizione
    QHash<int, QString> unita;          // IDUDM -> Unita
    // (IDGruppoEnumerativo, IDValoreEnumerativo) -> Descrizione
    QHash<QPair<int, int>, QString> enumerativi;
};
bool LeggiListeValori(const QSqlDatabase &db, ListeValori &liste, QString *errore);

QString SessoStr(const ValoreRiferimento &v);
QString EtaStr(const ValoreRiferimento &v, const ListeValori &liste);
// By the kind of result the service has now, with its unit or its group.
QString ValoriDiRifStr(const ValoreRiferimento &v, const Prestazione &esame, const ListeValori &liste);
// A bound as the texts show it: "10", "0,5".
QString TestoNumero(const QVariant &numero);

// ---- The service being edited ------------------------------------------------

struct Sottoesame {
    QVariant IDAssociazione;        // invalid until stored
    qint64 CodiceSingola = 0;
    QString Descrizione;
};

struct EsitoSalvataggio {
    enum Tipo { Riuscito, ModificataAltrove, ErroreDatabase };
    Tipo tipo = Riuscito;
    QString messaggio;
    bool riuscito() const { return tipo == Riuscito; }
};

class SchedaPrestazione
{
public:
    // A new service, stored only by Salva.
    void ApriNuova(const QSqlDatabase &db, int brancaScelta);
    // The stored service with that ID, its sub-exams and reference values.
    // *trovata false when the row is gone.
    bool Apri(const QSqlDatabase &db, const QVariant &id, bool *trovata, QString *errore);

    bool Nuova() const { return !Dati.ID.isValid(); }

    Prestazione Dati;
    QList<Sottoesame> Sottoesami;
    QList<ValoreRiferimento> Valori;

    // Sub-exams that may still be added: the services of type "E" whose
    // description starts with cerca (case and accents ignored, % and _
    // literal), not yet among the components, in Italian order.
    bool SottoesamiDisponibili(const QString &cerca, QList<Sottoesame> &righe, QString *errore) const;
    void AggiungiSottoesame(const Sottoesame &s);
    void RimuoviSottoesame(int indice);

    // Writes everything in one transaction: the service row (a new one draws
    // its code here), the sub-exam links added and removed, the reference
    // values (all of them removed when the service shows none). A row read
    // earlier and changed elsewhere since writes nothing. After a success the
    // rows read are those just written.
    EsitoSalvataggio Salva();

private:
    QSqlDatabase m_db;
    RigaLetta m_riga;
    QList<RigaLetta> m_sottoesamiLetti;
    QList<RigaLetta> m_valoriLetti;
};

// Draws the next service code inside the caller's open transaction: one
// above both the highest code in the catalogue and the highest ever drawn,
// which is kept so that a deleted code is never given again. The first
// statement writes, so two workstations drawing at once take turns.
bool AssegnaCodicePrestazione(const QSqlDatabase &db, qint64 *codice, QString *errore);
