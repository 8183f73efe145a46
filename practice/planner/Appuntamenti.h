#pragma once
#include "practice/planner/ModelloPlanner.h"

#include <QSqlDatabase>

// What the planner and its two dialogs read and write in the patient
// archive: the resources, the appointments of the shown range, a move, a
// deletion, the search by the beginning of the name and the resources'
// batch save.

struct RisorsaAppuntamenti {
    int idRisorsa = 0;        // 0 for one not stored yet
    QString nome;
    int idMedicoAssociato = 0;
};

struct RisultatoCerca {
    qint64 idAppuntamento = 0;
    QString titolo;
    QDateTime inizio;
    QDateTime fine;
    QString testo;
    int idRisorsa = 0;
    QString nomeRisorsa;
};

class Appuntamenti
{
public:
    explicit Appuntamenti(const QSqlDatabase &db) : m_db(db) {}

    // In table order (the order of the shown-resources mask's bits).
    QList<RisorsaAppuntamenti> risorse(QString *errore = nullptr) const;
    // The first opening of an empty table creates "Studio 1", with the first
    // physician. True also when there was nothing to do.
    bool assicuraRisorsa(QString *errore = nullptr);

    // The appointments of the resources that touch [da, a), but the new ones
    // another running program's editor holds (core/archivi/RigheDaConfermare.h).
    QList<AppuntamentoPlanner> nelPeriodo(const QDateTime &da, const QDateTime &a, const QList<int> &idRisorse,
                                          QString *errore = nullptr) const;
    std::optional<AppuntamentoPlanner> leggi(qint64 idAppuntamento, QString *errore = nullptr) const;

    // Moves the appointment (or gives it a new end); its alarm moves by as
    // much as the start, so that it keeps ringing the same time before the
    // appointment. When the row is no longer as the planner read it
    // (changed or deleted by another workstation) nothing is written,
    // *altrove is true and errore holds messaggioCambiatoAltrove.
    bool sposta(const AppuntamentoPlanner &mostrato, const DestinazionePlanner &dove, QString *errore = nullptr,
                bool *altrove = nullptr);
    // Deletes the appointment the same way; errore then holds
    // MessaggioEliminazioneAltrove. A new one another running program's
    // editor holds is refused the same way, errore saying where.
    bool elimina(const AppuntamentoPlanner &mostrato, QString *errore = nullptr, bool *altrove = nullptr);

    // The appointments whose name begins with the text (any case), newest
    // first; those whose resource no longer exists are left out, and so are
    // those another running program's editor holds.
    QList<RisultatoCerca> cerca(const QString &inizioNome, QString *errore = nullptr) const;

    bool risorsaHaAppuntamenti(int idRisorsa, QString *errore = nullptr) const;
    // Writes the edited resources (new ones have id 0) and deletes the
    // others, all or nothing. A deleted resource that has appointments
    // refuses the whole save with the message below.
    bool salvaRisorse(const QList<RisorsaAppuntamenti> &risorse, const QList<int> &eliminate, QString *errore = nullptr);

    // The physicians a resource can be associated with: id and "Cognome Nome".
    QList<QPair<int, QString>> medici(QString *errore = nullptr) const;

    static QString messaggioRisorsaConAppuntamenti();
    // A move refused because the row changed elsewhere; the planner then
    // shows the archive as it is.
    static QString messaggioCambiatoAltrove(const QString &titolo);

private:
    QSqlDatabase m_db;
};
