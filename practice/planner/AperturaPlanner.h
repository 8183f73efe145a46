#pragma once
#include <QDateTime>
#include <QtGlobal>
#include <functional>

class QWidget;

// The planner, its appointment editor and the reminders reach each other
// through these openers: each window registers itself when it is built, and
// until one does its opener tells the user the function is not available.

// What the appointment editor opens on: an existing appointment (id > 0), or
// a new one in the slots the user selected.
struct RichiestaAppuntamento {
    qint64 idAppuntamento = 0;
    int idRisorsa = 0;
    QDateTime inizio;
    QDateTime fine;
};

// Shows the editor modally; true when the appointment was saved (the caller
// reloads what it shows). idAppuntamento, when given, receives the saved
// appointment's id (0 when nothing was saved).
using EditorAppuntamento = std::function<bool(const RichiestaAppuntamento &richiesta, QWidget *genitore, qint64 *idAppuntamento)>;
void RegistraEditorAppuntamento(EditorAppuntamento editor);
bool ApriEditorAppuntamento(const RichiestaAppuntamento &richiesta, QWidget *genitore, qint64 *idAppuntamento = nullptr);
// True while an editor opened above is on screen: the reminder check waits,
// so that the reminders window cannot open a second editor on the same row.
bool EditorAppuntamentoAperto();

// The planner window, modal. When it is already open nothing new is built:
// the open one is brought to the appointment (idAppuntamento > 0) and reloads.
using AperturaPlannerFunzione = std::function<void(qint64 idAppuntamento)>;
void RegistraPlanner(AperturaPlannerFunzione apri);
void ApriPlanner(qint64 idAppuntamento = 0);
// Set by the planner while it is on screen, so that others reload it rather
// than building a second one. Empty when the planner is closed.
void ImpostaRicaricaPlannerAperto(std::function<void()> ricarica);
// Reloads the open planner, if any; false when none is open.
bool RicaricaPlannerAperto();
