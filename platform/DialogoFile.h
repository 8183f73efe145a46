#pragma once
#include <QString>
#include <QList>

// The file dialogs: what the program asks, and whatever answers it. The
// program shows Qt's own dialog (not the desktop's, so it looks and speaks
// the same everywhere); tests install a scripted one.

struct RichiestaFile {
    enum Modo { Apri, Salva };
    Modo modo = Apri;
    QString titolo;
    // Qt filter syntax: "Pdf file (*.Pdf *.pdf)".
    QString filtro;
    // Added to a name typed without an extension.
    QString suffissoPredefinito;
    QString cartellaIniziale;
    QString nomeIniziale;
    // The folder of the chosen file must exist (the dialog insists until it does).
    bool cartellaDeveEsistere = false;
};

// The path chosen, '' when the dialog is cancelled. A save dialog does not
// ask about overwriting: callers that care ask in their own words.
QString ScegliFile(const RichiestaFile &richiesta);

class FornitoreFileDialog
{
public:
    virtual ~FornitoreFileDialog() = default;
    virtual QString scegli(const RichiestaFile &richiesta) = 0;
};

// nullptr restores the real dialog. The caller keeps ownership.
void ImpostaFornitoreFileDialog(FornitoreFileDialog *fornitore);

// Answers from a queue ('' stands for "Annulla") and records every request.
// With an empty queue it cancels.
class FileDialogScriptati : public FornitoreFileDialog
{
public:
    FileDialogScriptati();
    ~FileDialogScriptati() override;

    void accoda(const QString &risposta) { m_risposte.append(risposta); }
    int rimaste() const { return int(m_risposte.size()); }
    const QList<RichiestaFile> &richieste() const { return m_richieste; }

    QString scegli(const RichiestaFile &richiesta) override;

private:
    QList<QString> m_risposte;
    QList<RichiestaFile> m_richieste;
    FornitoreFileDialog *m_precedente = nullptr;
};
