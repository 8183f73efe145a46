#include "record/prestazioni/AperturaValoriRiferimento.h"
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
        MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
        return false;
    }
    return editor(genitore, db, esame, valori, riga);
}
