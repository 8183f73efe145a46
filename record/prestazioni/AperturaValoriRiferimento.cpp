/*
 * Keeps the registered editor in a function-local static, built on first use, so a registration
 * made during static initialisation already finds it; opening a value then calls that editor, or
 * reports the function as unavailable when none is set.
 */
#include "record/prestazioni/AperturaValoriRiferimento.h"
#include "core/finestre/NonDisponibile.h"
#include "platform/Messaggi.h"

namespace {
EditorValoreRiferimento &editorRegistrato()
{
    static EditorValoreRiferimento e;
    return e;
}
} // namespace

void RegistraEditorValoreRiferimento(EditorValoreRiferimento editor)
{
    editorRegistrato() = std::move(editor);
}

bool ApriEditorValoreRiferimento(QWidget *genitore, const QSqlDatabase &db, const Prestazione &esame,
                                 QList<ValoreRiferimento> &valori, int riga)
{
    const EditorValoreRiferimento &editor = editorRegistrato();
    if (!editor) {
        FunzioneNonDisponibile();
        return false;
    }
    return editor(genitore, db, esame, valori, riga);
}
