#pragma once
#include <QByteArray>
#include <QMdiSubWindow>
#include <QTextEdit>

class QMimeData;
class QTextDocument;
class Righello;

// The clipboard format that carries a piece of one of our documents.
extern const char *const kMimeDocumento;

// The text area: laid out at the page's text width whatever the window's
// width, with page breaks drawn across it and, on request, the grid of
// tables without borders.
class EditorTesto : public QTextEdit
{
    Q_OBJECT
public:
    explicit EditorTesto(QWidget *parent = nullptr);
    // Lays the text out at the page's text width (from the document's page layout).
    void aggiornaLarghezza();
    int larghezzaTesto() const;
    double pixelPerMm() const;
    bool griglia() const { return m_griglia; }
    void impostaGriglia(bool mostra);

protected:
    void paintEvent(QPaintEvent *evento) override;
    // Copy and paste carry our own format too, so that fields, tables and
    // pictures arrive whole in another window of the editor.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *sorgente) const override;
    void insertFromMimeData(const QMimeData *sorgente) override;

private:
    bool m_griglia = true;
};

// A document window: the ruler above the text, the file it belongs to, its
// saving and its close question.
class TFormChildEditor : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TFormChildEditor(QWidget *parent = nullptr);

    EditorTesto *RichViewEdit = nullptr;
    Righello *RVRuler = nullptr;

    QTextDocument *documento() const;
    // The file the save command writes to; relative names resolve in the working folder.
    QString nomeFile() const { return m_nomeFile; }
    void impostaNomeFile(const QString &nome) { m_nomeFile = nome; }
    // true once the document has been opened from, or saved to, nomeFile(),
    // a file of the user's: one opened from the main program's scratch
    // folder is not, and its first save asks where (see fileProposto).
    bool registrato() const { return m_registrato; }

    // An empty document under the current file name, not yet saved.
    void nuovo();
    // Loads a file; false (the message shown) when it cannot be read.
    bool apri(const QString &percorso);
    bool salva();
    // estensione (without dot): the type proposed in place of the document's own.
    bool salvaConNome(const QString &estensione = QString());
    bool esportaPdf();
    // Where a copy of the document under another name or format is proposed
    // (extension without dot, "pdf"; none: the file's own name): the
    // document's own folder and name, except that a document the main
    // program handed over in its "Temp" folder, or one that has no folder
    // yet, is proposed in the user's folder (the last one chosen, else the
    // documents folder).
    QString fileProposto(const QString &estensione) const;
    // Asks to save a modified document: false when the window must stay open.
    bool puoChiudere();

signals:
    void fileCambiato(const QString &percorso);

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    bool scrivi(const QString &percorso);
    QByteArray impronta(const QString &percorso) const;
    void ricordaFile(const QString &percorso);

    QString m_nomeFile;
    bool m_registrato = false;
    // Said once per window: a text file keeps the letters only.
    bool m_avvisoTesto = false;
    // What was on disk when the window last read or wrote its file.
    QString m_fileNoto;
    QByteArray m_improntaNota;
};
