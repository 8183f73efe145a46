#pragma once
#include "core/archivi/RigaLetta.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The appointments whose reminder is due, and what the reminder window does
// to them. Only Promemoria and AvvertiInDataPosposta ever change here: the
// appointment itself stays as it is.

struct AvvisoDovuto {
    qint64 IDAppuntamento = 0;
    QString Titolo;
    QDateTime Inizio;
    // "Scaduto il dd/MM/yyyy alle HH:mm:ss" once the appointment has started,
    // else its start.
    QString Scadenza;
    // The whole row as read: postponing or clearing writes only while the
    // archive still holds exactly this.
    RigaLetta Letta;
};

// Due: the reminder is on and its moment has come (adesso included), or the
// reminder was postponed and that moment is past. Ordered by start.
// False, with the driver's text in *errore, when the archive cannot be read.
bool LeggiAvvisiDovuti(const QSqlDatabase &db, const QDateTime &adesso, QList<AvvisoDovuto> &avvisi,
                       QString *errore = nullptr);

// Turns the reminder off and has it come back at quando. When another
// workstation has changed or deleted the appointment since it was read,
// nothing is written, *altrove is true and errore holds
// MessaggioPosponiAltrove.
bool PosponiAvviso(const QSqlDatabase &db, const AvvisoDovuto &avviso, const QDateTime &quando, bool *altrove,
                   QString *errore = nullptr);
// Turns the reminders off for good, postponed ones included; all of them or
// none, the same way (errore then holds MessaggioEliminazioneAltrove for the
// first one found changed).
bool EliminaAvvisi(const QSqlDatabase &db, const QList<AvvisoDovuto> &avvisi, bool *altrove, QString *errore = nullptr);

// The refusal of "Posponi"; the window then lists the reminders as they are.
QString MessaggioPosponiAltrove(const AvvisoDovuto &avviso);

// The moment a postponement of quanti units ("Minuti", "Ore", "Giorni") from
// adesso falls on; days are whole days, at the same time of day.
QDateTime MomentoPosposto(const QDateTime &adesso, int quanti, const QString &unita);
