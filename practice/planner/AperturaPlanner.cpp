/*
 * Keeps one replaceable callback each for the appointment editor, the planner and the planner's
 * reload, and forwards calls to whichever is registered. Registering again replaces the earlier
 * callback, and an empty one unregisters it.
 */
#include "practice/planner/AperturaPlanner.h"
#include "core/finestre/NonDisponibile.h"
#include "platform/Messaggi.h"

namespace {
EditorAppuntamento &editore()
{
    // Built on first call, so registering works even during another file's static initialisation.
    static EditorAppuntamento e;
    return e;
}
AperturaPlannerFunzione &planner()
{
    static AperturaPlannerFunzione p;
    return p;
}
std::function<void()> &ricaricaAperto()
{
    static std::function<void()> r;
    return r;
}
int &editoriAperti()
{
    // A count, not a flag: if one editor opens another, closing the inner goes from 2 to 1 and
    // still reports open.
    static int n = 0;
    return n;
}
} // namespace

void RegistraEditorAppuntamento(EditorAppuntamento editor)
{
    editore() = std::move(editor);
}

bool ApriEditorAppuntamento(const RichiestaAppuntamento &richiesta, QWidget *genitore, qint64 *idAppuntamento)
{
    // Cleared before any exit, so the caller reads 0 even when no editor is registered.
    if (idAppuntamento)
        *idAppuntamento = 0;
    if (!editore()) {
        FunzioneNonDisponibile();
        return false;
    }
    // Copied first: the editor may register another one while it runs.
    const EditorAppuntamento editor = editore();
    ++editoriAperti();
    // The destructor lowers the count on every way out, exceptions included; otherwise the editor
    // would seem open for good.
    struct Chiusura {
        ~Chiusura() { --editoriAperti(); }
    } chiusura;
    return editor(richiesta, genitore, idAppuntamento);
}

bool EditorAppuntamentoAperto()
{
    return editoriAperti() > 0;
}

void RegistraPlanner(AperturaPlannerFunzione apri)
{
    planner() = std::move(apri);
}

void ApriPlanner(qint64 idAppuntamento)
{
    if (!planner()) {
        FunzioneNonDisponibile();
        return;
    }
    planner()(idAppuntamento);
}

void ImpostaRicaricaPlannerAperto(std::function<void()> ricarica)
{
    ricaricaAperto() = std::move(ricarica);
}

bool RicaricaPlannerAperto()
{
    if (!ricaricaAperto())
        return false;
    ricaricaAperto()();
    return true;
}
