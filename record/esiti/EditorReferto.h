#pragma once
#include <QTextEdit>
#include <QToolBar>

class QComboBox;
class QTextDocument;

// The report editor of an outcome: a rich-text editor on one of our
// documents. Copy and paste carry our own format first, so that what is
// copied between reports (placeholders included) comes back as it was; HTML,
// text and images from other programs are accepted as well.
class TEditorReferto : public QTextEdit
{
    Q_OBJECT
public:
    explicit TEditorReferto(QWidget *parent = nullptr);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void contextMenuEvent(QContextMenuEvent *evento) override;
};

// The "Standard" toolbar of the report: font name and size boxes, bold,
// italic, underline, font colour, cut, copy, paste, the four alignments,
// numbering, bullets, symbol, print.
class TBarraReferto : public QToolBar
{
    Q_OBJECT
public:
    TBarraReferto(TEditorReferto *editor, QWidget *parent = nullptr);

    QComboBox *cbFont = nullptr;
    QComboBox *cbDimensione = nullptr;
    // Set while the boxes follow the caret, so that showing a font does not apply it.
    bool AggiornamentoStile = false;
    // The sizes that were refused (a text that is not a whole number): each one beeps.
    int Rifiutati = 0;

    // Applies the boxes' name and size to the selection (or the typing format).
    void ApplicaFont();
    // Inserts a character chosen in the symbol dialog.
    void Simbolo();
    void Stampa();

private:
    void seguiCursore();
    TEditorReferto *m_editor;
};
