#include "record/immagini/ModificaImmagine.h"
#include "record/immagini/FrmModificaImmagine.h"

namespace {
bool modifica(QWidget *genitore, const QString &file, bool esito)
{
    TfrmModificaImmagine editor(genitore);
    editor.ModalitaEsito = esito;
    editor.GestioneAnnotazioni = esito;
    editor.ImmagineEsistente = true;
    editor.NomeFile = file;
    if (!editor.ImpostaControlli())
        return false;
    editor.exec();
    return editor.Salvato;
}
} // namespace

bool ModificaImmagineEsito(QWidget *genitore, const QString &file)
{
    return modifica(genitore, file, true);
}

bool ModificaFotoPaziente(const QString &file, QWidget *genitore)
{
    return modifica(genitore, file, false);
}
