#include "record/immagini/ModificaImmagine.h"
#include "record/immagini/FrmModificaImmagine.h"

namespace {
bool modifica(QWidget *genitore, const QString &file, bool esito, QString *descrizione)
{
    TfrmModificaImmagine editor(genitore);
    editor.ModalitaEsito = esito;
    if (esito && descrizione)
        editor.Descrizione = *descrizione;
    editor.GestioneAnnotazioni = esito;
    editor.ImmagineEsistente = true;
    editor.NomeFile = file;
    if (!editor.ImpostaControlli())
        return false;
    editor.exec();
    if (editor.Salvato && esito && descrizione)
        *descrizione = editor.Descrizione;
    return editor.Salvato;
}
} // namespace

bool ModificaImmagineEsito(QWidget *genitore, const QString &file, QString *descrizione)
{
    return modifica(genitore, file, true, descrizione);
}

bool ModificaFotoPaziente(const QString &file, QWidget *genitore)
{
    return modifica(genitore, file, false, nullptr);
}
