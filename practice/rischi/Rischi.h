#pragma once
#include "core/archivi/RigaLetta.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TReportWriter;

// The risk register: each risk with its code, its description and the exams
// its surveillance calls for, each exam with its periodicity.

inline constexpr int kLunghezzaCodiceRischio = 50;
inline constexpr int kLunghezzaDescrizioneRischio = 200;
// The report and the job role's risk list show this much of a description.
inline constexpr int kCaratteriRischioInElenco = 20;

struct VoceRischio {
    int idRischio = 0;
    QString codice;
    QString descrizione;
};

// How messages name a risk: "il rischio R01 Rumore".
QString NomeRischio(const QString &codice, const QString &descrizione);

// The risks in the order they were entered.
bool CaricaRischi(const QSqlDatabase &db, QList<VoceRischio> *rischi, QString *errore);

// The row of a risk as a window reads it before changing or deleting it.
bool LeggiRigaRischio(const QSqlDatabase &db, int idRischio, RigaLetta *riga, bool *trovata, QString *errore);

// One exam of a risk as the editor holds it until the save.
struct EsameRischio {
    int idEsameRischio = 0;          // 0: not stored yet
    QVariant codicePrestazione;      // null: no exam chosen
    QVariant idPeriodicita;          // null or 0: none
    QString descrizioneEsame;        // the service's description, for the grid
};

bool CaricaEsamiRischio(const QSqlDatabase &db, int idRischio, QList<EsameRischio> *esami, QString *errore);

// The description of a service of the catalogue (empty when there is none).
QString DescrizionePrestazione(const QSqlDatabase &db, const QVariant &codicePrestazione);

// The periodicities exams and visits are given, by code.
bool CaricaPeriodicita(const QSqlDatabase &db, QList<QPair<int, QString>> *periodicita, QString *errore);

// What the risk editor writes: the risk's code and description and its
// exams as they stand in the window. The rows the editor read are compared
// with the archive, so that a risk or an exam changed or deleted by another
// workstation is refused rather than overwritten.
struct ModificaRischio {
    bool nuovo = false;
    RigaLetta rischio;                    // the risk as read (edit mode)
    QString codice;
    QString descrizione;
    QList<EsameRischio> esami;            // as in the window, in order
    QList<RigaLetta> esamiLetti;          // the exam rows as read
};

// Everything in one transaction. Out: the risk's id (new risks get theirs
// here). modificataAltrove tells a refusal because of another workstation
// from a failure of the archive; either way nothing is written.
bool SalvaRischio(const QSqlDatabase &db, ModificaRischio &modifica, int *idRischio, QString *errore,
                  bool *modificataAltrove);

// The exam rows of a risk as read, for SalvaRischio.
bool LeggiRigheEsami(const QSqlDatabase &db, int idRischio, QList<RigaLetta> *righe, QString *errore);

// How many job roles have the risk.
int MansioniConRischio(const QSqlDatabase &db, int idRischio, QString *errore);

// Deletes the risk with its exams and takes it away from every job role
// that has it (with their enabled exams), in one transaction, only while
// the risk still holds what the list read.
bool EliminaRischio(const QSqlDatabase &db, const RigaLetta &rischio, QString *errore, bool *modificataAltrove);

// One row of the printable register: a risk's exam with a periodicity.
// descrizioneRischio is filled on the first row of each risk only.
struct RigaReportRischi {
    QString codice;
    QString descrizioneRischio;
    QString esame;
    QString periodicita;
};

// Risks without exams and exams without a known periodicity are left out.
bool CaricaReportRischi(const QSqlDatabase &db, QList<RigaReportRischi> *righe, QString *errore);

// A4 portrait, one line per row, the columns of the window.
void DisegnaReportRischi(const QList<RigaReportRischi> &righe, TReportWriter &writer);
