#pragma once
#include <QString>
#include <QList>

// The file dialogs: what the program asks, and whatever answers it. The
// program shows Qt's own dialog (not the desktop's, so it looks and speaks
// the same everywhere); tests install a scripted one.

// What a file dialog is for. Each purpose remembers the folder of its own
// last file: the invoice's PDF is not proposed in the folder of the AIFA
// lists or of the last photo.
enum class ScopoFile { Generico, Pdf, Immagini, Importazioni, Backup };

struct RichiestaFile {
    enum Modo { Apri, Salva };
    ScopoFile scopo = ScopoFile::Generico;
    Modo modo = Apri;
    QString titolo;
    // Qt filter syntax: "Pdf file (*.Pdf *.pdf)".
    QString filtro;
    // Added to a name typed without an extension; a save takes instead the
    // first extension of the file type chosen in the dialog, when it has one.
    QString suffissoPredefinito;
    // '' for a purpose other than Generico: the purpose's CartellaProposta.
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

// The folder a dialog on the user's own files proposes: the folder of the
// last file chosen in this session by a dialog of the same purpose while it
// exists, else altrimenti when given and existing, else the user's documents
// folder (the home folder when that is missing). Never the program's folder,
// which a real installation cannot write to.
QString CartellaProposta(ScopoFile scopo, const QString &altrimenti = QString());
QString CartellaProposta(const QString &altrimenti = QString());   // ScopoFile::Generico
// The downloads folder (the documents folder when there is none): where a
// file fetched from the web is looked for first.
QString CartellaScaricati();
// Forgets the last folder chosen, of every purpose (a new session, a test).
void DimenticaCartellaUsata();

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
