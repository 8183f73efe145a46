/*
 * Sets up the image editor for an outcome's image or the registry's photo, existing or just
 * acquired, and runs it modally. The editor's fields are filled before ImpostaControlli; when that
 * returns false the editor is not run and the caller gets false. Otherwise the result follows
 * editor.Salvato, not the way the window was closed.
 */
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
    // Without a save the caller's description keeps its old text.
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

// elemento is assigned only after a save; otherwise it stays as the caller passed it.
bool NuovaImmagineEsito(QWidget *genitore, const QImage &immagine, const QString &origine,
                        const std::function<qint64()> &prossimoID, NuovoElementoMM &elemento)
{
    TfrmModificaImmagine editor(genitore);
    editor.ModalitaEsito = true;
    editor.GestioneAnnotazioni = true;
    editor.ImmagineEsistente = false;
    editor.ProssimoIDEsitoMM = prossimoID;
    editor.ImpostaImmagineNuova(immagine, origine);
    if (!editor.ImpostaControlli())
        return false;
    editor.exec();
    if (!editor.Salvato)
        return false;
    elemento = {editor.IDEsitoMM, QLatin1Char('I'), editor.Descrizione, editor.FileSalvato};
    return true;
}

bool NuovaFotoPaziente(QWidget *genitore, const QImage &immagine, const QString &origine, const QString &file,
                       bool annotazioni)
{
    TfrmModificaImmagine editor(genitore);
    editor.ModalitaEsito = false;
    editor.GestioneAnnotazioni = annotazioni;
    editor.ImmagineEsistente = false;
    // The target file is given by the caller, so no number source is set, unlike for an outcome's
    // image.
    editor.NomeFile = file;
    editor.ImpostaImmagineNuova(immagine, origine);
    if (!editor.ImpostaControlli())
        return false;
    editor.exec();
    return editor.Salvato;
}
