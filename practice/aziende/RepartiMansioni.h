#pragma once
#include "core/archivi/RigaLetta.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A company's departments, each department's job roles, each job role's
// risks (taken from the risk register) and, for each of those, which of the
// risk's exams the job role is surveyed with.

inline constexpr int kLunghezzaDescrizioneReparto = 200;
inline constexpr int kLunghezzaDescrizioneMansione = 200;

struct VoceReparto {
    int id = 0;
    QString descrizione;
};

// In the order they were entered.
bool CaricaReparti(const QSqlDatabase &db, int idAzienda, QList<VoceReparto> *reparti, QString *errore);
bool CaricaMansioni(const QSqlDatabase &db, int idReparto, QList<VoceReparto> *mansioni, QString *errore);

// A new department or job role is stored at once, without a name: the
// windows below it need its id.
bool NuovoReparto(const QSqlDatabase &db, int idAzienda, int *idReparto, QString *errore);
bool NuovaMansione(const QSqlDatabase &db, int idReparto, int *idMansione, QString *errore);

// The rows as a window reads them before renaming or deleting them.
bool LeggiRigaReparto(const QSqlDatabase &db, int idReparto, RigaLetta *riga, bool *trovata, QString *errore);
bool LeggiRigaMansione(const QSqlDatabase &db, int idMansione, RigaLetta *riga, bool *trovata, QString *errore);

// Writes the name when it differs from the one read, only while the row
// still holds what was read; the row read then holds the new name.
bool SalvaDescrizione(const QSqlDatabase &db, RigaLetta &riga, const QString &descrizione, QString *errore,
                      bool *modificataAltrove);

// Each in one transaction, only while the row holds what was read: a
// department with its job roles, a job role with its risks, a job role's
// risk, each with the enabled exams below them.
bool EliminaReparto(const QSqlDatabase &db, const RigaLetta &reparto, QString *errore, bool *modificataAltrove);
bool EliminaMansione(const QSqlDatabase &db, const RigaLetta &mansione, QString *errore, bool *modificataAltrove);

struct RischioDellaMansione {
    int idRischioMansione = 0;
    int idRischio = 0;
    QString descrizione;
};

bool CaricaRischiMansione(const QSqlDatabase &db, int idMansione, QList<RischioDellaMansione> *rischi, QString *errore);
bool LeggiRigaRischioMansione(const QSqlDatabase &db, int idRischioMansione, RigaLetta *riga, bool *trovata,
                              QString *errore);
// With the risk's exams. Each service the risk held enabled, and that no
// other risk of the job role has enabled then, is enabled again on its first
// copy that was disabled as a duplicate: the service stays in the job role's
// surveillance. Copies the user disabled stay disabled.
bool EliminaRischioMansione(const QSqlDatabase &db, const RigaLetta &rischio, QString *errore, bool *modificataAltrove);

// One exam of one of the job role's risks.
struct EsameDellaMansione {
    int id = 0;
    int idRischioMansione = 0;
    int idEsameRischio = 0;
    QVariant codicePrestazione;
    QString esame;
    QString periodicita;
    bool abilitato = false;
};

// The exams of every risk of the job role, in the order they were added.
bool CaricaEsamiMansione(const QSqlDatabase &db, int idMansione, QList<EsameDellaMansione> *esami, QString *errore);

// Gives the job role the risk with every exam the risk has now, enabled,
// then disables the exams the job role already has enabled through an
// earlier row (see DisabilitaEsamiDoppi). One transaction.
bool AggiungiRischioMansione(const QSqlDatabase &db, int idMansione, int idRischio, int *idRischioMansione,
                             QString *errore);

// Walks the job role's exams in the order they were added: an exam whose
// service an earlier enabled row of the job role already has is disabled.
// So the first enabled occurrence of a service stays enabled, later ones
// are disabled (and marked as duplicates), and rows the user disabled stay
// as they are.
bool DisabilitaEsamiDoppi(const QSqlDatabase &db, int idMansione, QString *errore);

// Enables or disables one exam of the job role, only while it still holds
// what the window showed; the row is the user's choice from then on.
bool ImpostaAbilitato(const QSqlDatabase &db, int idAbilitazione, bool mostrato, bool abilitato, QString *errore,
                      bool *modificataAltrove);
