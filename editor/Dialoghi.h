/*
 * Declares the dialogs through which the editor asks for search texts, formats, symbols, table
 * sizes and page settings. Apart from the find dialog, each is created with its starting values or
 * defaults, and its const getters are read after it is accepted. None of those keeps a link to the
 * document. The find dialog instead holds an editor set with impostaEditor, which must be called
 * before its slots can do anything.
 */
#pragma once
#include <QDialog>
#include <QPageLayout>
#include <QPointer>
#include <QTextEdit>
#include <QTextCharFormat>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextListFormat>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTextEdit;
struct ImpostazionePagina;

// Find and replace, kept open beside the text (not modal).
class DialogoTrova : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoTrova(QWidget *parent = nullptr);
    // May be called repeatedly on the same dialog; it changes the title and what is visible, not
    // the texts.
    void impostaSostituzione(bool sostituisci);
    void impostaEditor(QTextEdit *editor) { m_editor = editor; }
    QString testo() const;
    QString sostituzione() const;
    QTextDocument::FindFlags opzioni() const;
    QLineEdit *campoTesto() const { return m_testo; }
    QLineEdit *campoSostituzione() const { return m_nuovo; }

public slots:
    // The slots also work without showing the dialog, using the texts and options currently in its
    // fields.
    bool trovaSuccessivo();
    bool sostituisci();
    int sostituisciTutto();

private:
    // The window it searches in may close while the dialog stays open.
    QPointer<QTextEdit> m_editor;
    QLineEdit *m_testo = nullptr;
    QLineEdit *m_nuovo = nullptr;
    QWidget *m_rigaSostituzione = nullptr;
    // What is shown for replacing but hidden for finding: the field, its label and two buttons.
    // The dialog owns them, not this list.
    QList<QWidget *> m_soloSostituzione;
    QCheckBox *m_maiuscole = nullptr;
    QCheckBox *m_paroleIntere = nullptr;
    QCheckBox *m_indietro = nullptr;
};

class DialogoParagrafo : public QDialog
{
    Q_OBJECT
public:
    // Indents in millimetres at the screen's resolution (pxPerMm), spacing in points.
    DialogoParagrafo(const QTextBlockFormat &formato, double pxPerMm, QWidget *parent = nullptr);
    QTextBlockFormat formato() const;

private:
    // The format as received, used as the base of the result so that properties without a field
    // survive.
    QTextBlockFormat m_formato;
    // Kept so that formato converts back with the same factor the constructor divided by.
    double m_pxPerMm;
    QComboBox *m_allineamento;
    QDoubleSpinBox *m_sinistro, *m_destro, *m_primaRiga, *m_prima, *m_dopo;
    QComboBox *m_interlinea;
};

class DialogoElenchi : public QDialog
{
    Q_OBJECT
public:
    // stile: QTextListFormat::Style, or 0 for no list.
    DialogoElenchi(int stile, QWidget *parent = nullptr);
    int stile() const;

private:
    QComboBox *m_stili;
};

class DialogoSimbolo : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoSimbolo(QWidget *parent = nullptr);
    // The chosen character, or an empty string when the current cell has none; the font to insert
    // it in comes from famiglia.
    QString simbolo() const;
    QString famiglia() const;

private:
    void riempi();
    QComboBox *m_font;
    QTableWidget *m_griglia;
};

class DialogoInserisciTabella : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoInserisciTabella(QWidget *parent = nullptr);
    int righe() const;
    int colonne() const;
    double bordo() const;
    QSpinBox *campoRighe() const { return m_righe; }
    QSpinBox *campoColonne() const { return m_colonne; }

private:
    QSpinBox *m_righe, *m_colonne;
    QDoubleSpinBox *m_bordo;
};

class DialogoProprietaTabella : public QDialog
{
    Q_OBJECT
public:
    DialogoProprietaTabella(const QTextTableFormat &formato, QWidget *parent = nullptr);
    QTextTableFormat formato() const;

private:
    // The base for the result, as in DialogoParagrafo; here the class DialogoImpostaPagina uses
    // the same member name for a combo box instead.
    QTextTableFormat m_formato;
    QDoubleSpinBox *m_bordo, *m_spaziatura, *m_margine;
    QSpinBox *m_larghezza;
    QComboBox *m_allineamento;
};

class DialogoImpostaPagina : public QDialog
{
    Q_OBJECT
public:
    DialogoImpostaPagina(const ImpostazionePagina &pagina, QWidget *parent = nullptr);
    ImpostazionePagina pagina() const;

private:
    QComboBox *m_formato, *m_orientamento;
    QDoubleSpinBox *m_sinistro, *m_destro, *m_superiore, *m_inferiore;
};

class DialogoCarattere : public QDialog
{
    Q_OBJECT
public:
    DialogoCarattere(const QTextCharFormat &formato, QWidget *parent = nullptr);
    QTextCharFormat formato() const;

private:
    QComboBox *m_famiglia, *m_stile, *m_dimensione;
    QCheckBox *m_sottolineato, *m_barrato;
    QComboBox *m_posizione;
    // The colour has no field that stores it: the colour button writes the choice here and formato
    // reads it.
    QColor m_colore;
};

// The font names the editor offers (the documents name these; Liberation fonts stand in for them).
QStringList FontDocumenti();
