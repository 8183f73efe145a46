/*
 * Builds the editor's dialogs from Qt widgets in their constructors and turns what the user enters
 * back into formats and values. Most of them work in one pattern: the constructor fills the fields
 * from a format or setting, OK closes the dialog, and a getter then builds the result from the
 * fields as they stand, so it must be called while the dialog object still exists. The getters
 * touch no document; applying the result is left to the caller. The find dialog differs in that it
 * acts directly on the editor it was given, through TrovaTesto and SostituisciTutto.
 */
#include "editor/Dialoghi.h"
#include "documento/Documento.h"
#include "editor/Comandi.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Setting the button texts by hand keeps the labels independent of any loaded Qt translation. Both
// signals are wired to the dialog here, so a dialog that must check its input first has to undo
// the accepted connection, as DialogoCarattere does.
QDialogButtonBox *pulsantiOkAnnulla(QDialog *dialogo)
{
    auto *pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialogo);
    pulsanti->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    QObject::connect(pulsanti, &QDialogButtonBox::accepted, dialogo, &QDialog::accept);
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
    return pulsanti;
}

// The box is created without a parent; it gets one when the layout holding it is installed on the
// dialog, which then deletes it.
QDoubleSpinBox *spin(double minimo, double massimo, double valore, const QString &suffisso, int decimali = 1)
{
    auto *s = new QDoubleSpinBox;
    // The range has to come before the value. A new QDoubleSpinBox stops at 99.99, so setting 150
    // first would leave 99.99 even if the range later grew to 200.
    s->setRange(minimo, massimo);
    // The decimals also come before the value, because setValue rounds to the current precision:
    // with one decimal, 12.34 is held as 12.3.
    s->setDecimals(decimali);
    s->setValue(valore);
    s->setSuffix(suffisso);
    return s;
}
} // namespace

// Both DialogoSimbolo and DialogoCarattere fill their font box from this list. DialogoSimbolo
// preselects "Times New Roman" in a box that is not editable, where setCurrentText has no effect
// for a name that is missing, so that name must stay here.
QStringList FontDocumenti()
{
    return {QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("Tahoma"),
            QStringLiteral("Times New Roman")};
}

// ---- Find / replace ----

DialogoTrova::DialogoTrova(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trova"));
    auto *forma = new QFormLayout;
    m_testo = new QLineEdit;
    m_nuovo = new QLineEdit;
    forma->addRow(QStringLiteral("&Trova:"), m_testo);
    forma->addRow(QStringLiteral("&Sostituisci con:"), m_nuovo);
    // The label exists once addRow has created it, so labelForField must follow the row. It is
    // stored along with the field because hiding the field alone would leave its caption behind.
    m_soloSostituzione << m_nuovo << forma->labelForField(m_nuovo);
    m_maiuscole = new QCheckBox(QStringLiteral("&Maiuscole/minuscole"));
    m_paroleIntere = new QCheckBox(QStringLiteral("Solo parole &intere"));
    m_indietro = new QCheckBox(QStringLiteral("Cerca all'&indietro"));
    auto *opzioni = new QVBoxLayout;
    opzioni->addWidget(m_maiuscole);
    opzioni->addWidget(m_paroleIntere);
    opzioni->addWidget(m_indietro);

    auto *trova = new QPushButton(QStringLiteral("Trova &successivo"));
    auto *sostituisci = new QPushButton(QStringLiteral("Sostitu&isci"));
    auto *tutto = new QPushButton(QStringLiteral("Sostituisci t&utto"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"));
    // Enter in either text field therefore triggers the search and not a replacement.
    trova->setDefault(true);
    m_soloSostituzione << sostituisci << tutto;
    connect(trova, &QPushButton::clicked, this, &DialogoTrova::trovaSuccessivo);
    connect(sostituisci, &QPushButton::clicked, this, &DialogoTrova::sostituisci);
    // The count is reported here and not in sostituisciTutto, so code that calls the slot directly
    // gets the number without a message box.
    connect(tutto, &QPushButton::clicked, this, [this] {
        const int n = sostituisciTutto();
        MessaggioDlg(QStringLiteral("Sostituzioni effettuate: %1.").arg(n), mtInformation, mbOK, 0);
    });
    connect(chiudi, &QPushButton::clicked, this, &QDialog::close);
    auto *colonnaPulsanti = new QVBoxLayout;
    colonnaPulsanti->addWidget(trova);
    colonnaPulsanti->addWidget(sostituisci);
    colonnaPulsanti->addWidget(tutto);
    colonnaPulsanti->addWidget(chiudi);
    colonnaPulsanti->addStretch();

    auto *sinistra = new QVBoxLayout;
    sinistra->addLayout(forma);
    sinistra->addLayout(opzioni);
    // Installing this layout on the dialog gives the widgets in the nested layouts their parent,
    // and with it their owner.
    auto *principale = new QHBoxLayout(this);
    principale->addLayout(sinistra, 1);
    principale->addLayout(colonnaPulsanti);
}

// Switches one dialog between its two uses. Hidden widgets take no room in the layout, so the find
// form closes up, while the texts and check boxes keep their contents across the switch.
void DialogoTrova::impostaSostituzione(bool sostituisci)
{
    setWindowTitle(sostituisci ? QStringLiteral("Sostituisci") : QStringLiteral("Trova"));
    for (QWidget *w : std::as_const(m_soloSostituzione))
        if (w)
            w->setVisible(sostituisci);
}

QString DialogoTrova::testo() const { return m_testo->text(); }
QString DialogoTrova::sostituzione() const { return m_nuovo->text(); }

// Combines the three check boxes into Qt's flags. With none ticked the result is empty, which in
// Qt means a forward search that ignores case and accepts parts of words.
QTextDocument::FindFlags DialogoTrova::opzioni() const
{
    QTextDocument::FindFlags f;
    if (m_maiuscole->isChecked())
        f |= QTextDocument::FindCaseSensitively;
    if (m_paroleIntere->isChecked())
        f |= QTextDocument::FindWholeWords;
    if (m_indietro->isChecked())
        f |= QTextDocument::FindBackward;
    return f;
}

// Returns false without a message when there is no editor or nothing to search for, and false with
// a message when the text is not found.
bool DialogoTrova::trovaSuccessivo()
{
    if (!m_editor || testo().isEmpty())
        return false;
    // textCursor returns a copy. The search moves that copy, and the editor's own caret and
    // selection stay where they are unless a match is handed back with setTextCursor.
    QTextCursor c = m_editor->textCursor();
    if (!TrovaTesto(c, testo(), opzioni())) {
        // The slot can also be called while the dialog is hidden; then the caller learns of a
        // failed search from the return value alone.
        if (isVisible())
            MessaggioDlg(QStringLiteral("Il testo \"%1\" non è stato trovato.").arg(testo()), mtInformation, mbOK, 0);
        return false;
    }
    m_editor->setTextCursor(c);
    return true;
}

// Replaces the current match and moves to the following one. The first call often just finds a
// match, since nothing suitable is selected yet; the next call replaces it. The result tells
// whether another match was found, not whether something was replaced.
bool DialogoTrova::sostituisci()
{
    if (!m_editor || testo().isEmpty())
        return false;
    QTextCursor c = m_editor->textCursor();
    // The comparison must follow the same case rule as the search. With the case box clear, a
    // search for "casa" selects "Casa", and an exact comparison would then refuse to replace it.
    const Qt::CaseSensitivity cs = (opzioni() & QTextDocument::FindCaseSensitively) ? Qt::CaseSensitive
                                                                                      : Qt::CaseInsensitive;
    // The selection is replaced only when it is what is searched for; then on to the next.
    if (c.hasSelection() && c.selectedText().compare(testo(), cs) == 0) {
        // insertText removes the selection and leaves the cursor behind the new text. Passing that
        // cursor to the editor makes a forward search continue after the replacement, so replacing
        // "a" with "aa" does not find its own result next.
        c.insertText(sostituzione());
        m_editor->setTextCursor(c);
    }
    return trovaSuccessivo();
}

// Works on the whole document, whatever the caret position or selection in the editor.
int DialogoTrova::sostituisciTutto()
{
    if (!m_editor)
        return 0;
    return SostituisciTutto(m_editor->document(), testo(), sostituzione(), opzioni());
}

// ---- Paragraph ----

DialogoParagrafo::DialogoParagrafo(const QTextBlockFormat &formato, double pxPerMm, QWidget *parent)
    : QDialog(parent), m_formato(formato), m_pxPerMm(pxPerMm)
{
    setWindowTitle(QStringLiteral("Paragrafo"));
    m_allineamento = new QComboBox;
    m_allineamento->addItem(QStringLiteral("A sinistra"), int(Qt::AlignLeft));
    m_allineamento->addItem(QStringLiteral("Centrato"), int(Qt::AlignHCenter));
    m_allineamento->addItem(QStringLiteral("A destra"), int(Qt::AlignRight));
    m_allineamento->addItem(QStringLiteral("Giustificato"), int(Qt::AlignJustify));
    // The mask drops vertical flags, so the tests below see the horizontal part alone. A format
    // with none of the three tested flags falls through to index 0, left. The indexes must match
    // the order of the addItem calls above.
    const Qt::Alignment a = formato.alignment() & Qt::AlignHorizontal_Mask;
    m_allineamento->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : a & Qt::AlignJustify ? 3 : 0);
    // Horizontal measures are stored in pixels and shown in millimetres. At 96 dpi pxPerMm is
    // about 3.78, so a margin of 37.8 pixels shows as 10.0 mm. pxPerMm is a divisor and must be
    // greater than zero.
    m_sinistro = spin(0, 200, formato.leftMargin() / pxPerMm, QStringLiteral(" mm"));
    m_destro = spin(0, 200, formato.rightMargin() / pxPerMm, QStringLiteral(" mm"));
    // The first line may be negative, unlike the margins, to allow a hanging indent: -5 mm starts
    // it to the left of the following lines.
    m_primaRiga = spin(-200, 200, formato.textIndent() / pxPerMm, QStringLiteral(" mm"));
    // The vertical spacing is passed through without the pxPerMm factor, here and in formato; the
    // two places must stay in step.
    m_prima = spin(0, 200, formato.topMargin(), QStringLiteral(" pt"));
    m_dopo = spin(0, 200, formato.bottomMargin(), QStringLiteral(" pt"));
    m_interlinea = new QComboBox;
    m_interlinea->addItem(QStringLiteral("Singola"), 100);
    m_interlinea->addItem(QStringLiteral("1,5 righe"), 150);
    m_interlinea->addItem(QStringLiteral("Doppia"), 200);
    // Fixed and minimum line heights are not percentages, so they leave the box on its first
    // entry. A proportional height of 150 selects the second entry; one that is not listed, such
    // as 120, gives -1 from findData, which qMax turns into 0.
    if (formato.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        m_interlinea->setCurrentIndex(qMax(0, m_interlinea->findData(int(formato.lineHeight()))));

    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("&Allineamento:"), m_allineamento);
    forma->addRow(QStringLiteral("Rientro a &sinistra:"), m_sinistro);
    forma->addRow(QStringLiteral("Rientro a &destra:"), m_destro);
    forma->addRow(QStringLiteral("&Prima riga:"), m_primaRiga);
    forma->addRow(QStringLiteral("Spazio &prima:"), m_prima);
    forma->addRow(QStringLiteral("Spazio d&opo:"), m_dopo);
    forma->addRow(QStringLiteral("&Interlinea:"), m_interlinea);
    auto *l = new QVBoxLayout(this);
    l->addLayout(forma);
    l->addWidget(pulsantiOkAnnulla(this));
}

QTextBlockFormat DialogoParagrafo::formato() const
{
    // Starting from the stored copy preserves paragraph properties that have no field here, such
    // as tab stops or page break policy. The fields below are written even when the user changed
    // nothing.
    QTextBlockFormat f = m_formato;
    f.setAlignment(Qt::Alignment(m_allineamento->currentData().toInt()));
    f.setLeftMargin(m_sinistro->value() * m_pxPerMm);
    f.setRightMargin(m_destro->value() * m_pxPerMm);
    f.setTextIndent(m_primaRiga->value() * m_pxPerMm);
    f.setTopMargin(m_prima->value());
    f.setBottomMargin(m_dopo->value());
    // The combo data is the percentage itself, so "1,5 righe" gives 150 with the proportional
    // type.
    f.setLineHeight(m_interlinea->currentData().toInt(), QTextBlockFormat::ProportionalHeight);
    return f;
}

// ---- Lists ----

DialogoElenchi::DialogoElenchi(int stile, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Elenchi Puntati e Numerati"));
    m_stili = new QComboBox;
    // Zero is free to mean no list because Qt's built-in list styles, from ListDisc on, have
    // negative values.
    m_stili->addItem(QStringLiteral("Nessun elenco"), 0);
    m_stili->addItem(QStringLiteral("Punto elenco \u2022"), int(QTextListFormat::ListDisc));
    m_stili->addItem(QStringLiteral("Cerchio \u25E6"), int(QTextListFormat::ListCircle));
    m_stili->addItem(QStringLiteral("Quadrato \u25AA"), int(QTextListFormat::ListSquare));
    m_stili->addItem(QStringLiteral("Numeri 1. 2. 3."), int(QTextListFormat::ListDecimal));
    m_stili->addItem(QStringLiteral("Lettere a. b. c."), int(QTextListFormat::ListLowerAlpha));
    m_stili->addItem(QStringLiteral("Lettere A. B. C."), int(QTextListFormat::ListUpperAlpha));
    m_stili->addItem(QStringLiteral("Numeri romani i. ii. iii."), int(QTextListFormat::ListLowerRoman));
    m_stili->addItem(QStringLiteral("Numeri romani I. II. III."), int(QTextListFormat::ListUpperRoman));
    // A style that is not offered gives -1 from findData and is shown as "Nessun elenco".
    m_stili->setCurrentIndex(qMax(0, m_stili->findData(stile)));
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("&Tipo di elenco:"), m_stili);
    auto *l = new QVBoxLayout(this);
    l->addLayout(forma);
    l->addWidget(pulsantiOkAnnulla(this));
}

int DialogoElenchi::stile() const { return m_stili->currentData().toInt(); }

// ---- Symbol ----

DialogoSimbolo::DialogoSimbolo(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Simbolo"));
    m_font = new QComboBox;
    m_font->addItems(FontDocumenti());
    // Chosen before the signal is connected, so the grid is not filled from here; riempi needs
    // m_griglia, which does not exist yet.
    m_font->setCurrentText(QStringLiteral("Times New Roman"));
    m_griglia = new QTableWidget(0, 16);
    m_griglia->horizontalHeader()->hide();
    m_griglia->verticalHeader()->hide();
    m_griglia->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_griglia->horizontalHeader()->setDefaultSectionSize(26);
    m_griglia->verticalHeader()->setDefaultSectionSize(26);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for sixteen columns of 26 pixels plus 24 more, 440 in width, and for eight rows, 208 in
    // height. Further rows are reached by scrolling.
    m_griglia->setMinimumSize(16 * 26 + 24, 8 * 26);
    riempi();
    connect(m_font, &QComboBox::currentTextChanged, this, &DialogoSimbolo::riempi);
    // The first press of a double click already makes the cell current, so simbolo returns the
    // clicked character once the dialog is accepted.
    connect(m_griglia, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("&Carattere:"), m_font);
    auto *l = new QVBoxLayout(this);
    l->addLayout(forma);
    l->addWidget(m_griglia);
    auto *pulsanti = pulsantiOkAnnulla(this);
    // Only the caption changes; the button keeps its OK role and still accepts the dialog.
    pulsanti->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Inserisci"));
    l->addWidget(pulsanti);
}

// Rebuilds the grid in the chosen font. It runs once from the constructor and again at each font
// change, so it must replace whatever the grid held before.
void DialogoSimbolo::riempi()
{
    QList<char16_t> codici;
    // Printable ASCII without the space: 94 characters, from "!" to "~".
    for (char16_t c = 0x21; c < 0x7F; ++c)
        codici.append(c);
    // The upper half of Latin-1, 95 characters. Starting at 0xA1 skips the control codes and the
    // no-break space, which would look like empty cells.
    for (char16_t c = 0xA1; c <= 0xFF; ++c)
        codici.append(c);
    // The symbols a letter most often needs beyond Latin-1.
    for (char16_t c : {0x20AC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2122, 0x2190,
                       0x2191, 0x2192, 0x2193, 0x2264, 0x2265, 0x2260, 0x221E, 0x2211, 0x221A, 0x03B1, 0x03B2,
                       0x03B3, 0x03B4, 0x03BC, 0x03C0, 0x03A9, 0x2713, 0x25A1, 0x25A0})
        codici.append(c);
    QFont font(m_font->currentText());
    font.setPointSize(12);
    // clear deletes the old items but leaves the table's dimensions, so the row count is set
    // separately.
    m_griglia->clear();
    // Rounds up to whole rows. The 94, 95 and 30 characters above make 219, and (219 + 15) / 16
    // gives 14 rows; plain division would give 13 and lose the last 11 characters.
    m_griglia->setRowCount((codici.size() + 15) / 16);
    for (int i = 0; i < codici.size(); ++i) {
        auto *voce = new QTableWidgetItem(QString(QChar(codici[i])));
        voce->setTextAlignment(Qt::AlignCenter);
        voce->setFont(font);
        // Fills row by row, and the table takes ownership of the item. Index 218, the last one,
        // goes to row 13, column 10.
        m_griglia->setItem(i / 16, i % 16, voce);
    }
    // Gives simbolo an item to return even if the user clicks nothing. It also means that changing
    // the font moves the choice back to the first character.
    m_griglia->setCurrentCell(0, 0);
}

QString DialogoSimbolo::simbolo() const
{
    // The cells after the last character in the bottom row hold no item. If one of them is current
    // the result is an empty string, so a caller must expect that even after the dialog was
    // accepted.
    const QTableWidgetItem *voce = m_griglia->currentItem();
    return voce ? voce->text() : QString();
}

QString DialogoSimbolo::famiglia() const { return m_font->currentText(); }

// ---- Tables ----

DialogoInserisciTabella::DialogoInserisciTabella(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Inserisci Tabella"));
    m_righe = new QSpinBox;
    // The lower limits of one row and one column mean the getters cannot return an empty table
    // size.
    m_righe->setRange(1, 500);
    m_righe->setValue(2);
    m_colonne = new QSpinBox;
    m_colonne->setRange(1, 50);
    m_colonne->setValue(2);
    // Zero is allowed and stands for a table without a border width.
    m_bordo = spin(0, 10, 1, QStringLiteral(" pt"));
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("Numero di &righe:"), m_righe);
    forma->addRow(QStringLiteral("Numero di &colonne:"), m_colonne);
    forma->addRow(QStringLiteral("Spessore del &bordo:"), m_bordo);
    auto *l = new QVBoxLayout(this);
    l->addLayout(forma);
    l->addWidget(pulsantiOkAnnulla(this));
}

int DialogoInserisciTabella::righe() const { return m_righe->value(); }
int DialogoInserisciTabella::colonne() const { return m_colonne->value(); }
double DialogoInserisciTabella::bordo() const { return m_bordo->value(); }

DialogoProprietaTabella::DialogoProprietaTabella(const QTextTableFormat &formato, QWidget *parent)
    : QDialog(parent), m_formato(formato)
{
    setWindowTitle(QStringLiteral("Proprietà della Tabella"));
    m_bordo = spin(0, 10, formato.border(), QStringLiteral(" pt"));
    m_spaziatura = spin(0, 20, formato.cellSpacing(), QStringLiteral(" pt"));
    m_margine = spin(0, 20, formato.cellPadding(), QStringLiteral(" pt"));
    m_larghezza = new QSpinBox;
    m_larghezza->setRange(10, 100);
    m_larghezza->setSuffix(QStringLiteral(" %"));
    // The field speaks in percentages, so a table with a fixed or variable width is shown as 100.
    // A fraction is cut off, 33.3 becoming 33, and the range then holds the value between 10 and
    // 100.
    m_larghezza->setValue(formato.width().type() == QTextLength::PercentageLength ? int(formato.width().rawValue()) : 100);
    m_allineamento = new QComboBox;
    m_allineamento->addItem(QStringLiteral("A sinistra"), int(Qt::AlignLeft));
    m_allineamento->addItem(QStringLiteral("Al centro"), int(Qt::AlignHCenter));
    m_allineamento->addItem(QStringLiteral("A destra"), int(Qt::AlignRight));
    const Qt::Alignment a = formato.alignment();
    // A table with neither the centre nor the right flag is shown as left aligned.
    m_allineamento->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0);
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("Spessore del &bordo:"), m_bordo);
    forma->addRow(QStringLiteral("&Spaziatura tra le celle:"), m_spaziatura);
    forma->addRow(QStringLiteral("&Margine interno delle celle:"), m_margine);
    forma->addRow(QStringLiteral("&Larghezza:"), m_larghezza);
    forma->addRow(QStringLiteral("&Allineamento:"), m_allineamento);
    auto *l = new QVBoxLayout(this);
    l->addLayout(forma);
    l->addWidget(pulsantiOkAnnulla(this));
}

QTextTableFormat DialogoProprietaTabella::formato() const
{
    // The copy carries over settings that have no field here, for instance column width
    // constraints and header rows.
    QTextTableFormat f = m_formato;
    f.setBorder(m_bordo->value());
    // The style follows the width, so a width of 0 also removes the line style, and raising it
    // from 0 brings back a solid line.
    f.setBorderStyle(m_bordo->value() > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    f.setCellSpacing(m_spaziatura->value());
    f.setCellPadding(m_margine->value());
    f.setWidth(QTextLength(QTextLength::PercentageLength, m_larghezza->value()));
    f.setAlignment(Qt::Alignment(m_allineamento->currentData().toInt()));
    return f;
}

// ---- Page setup ----

DialogoImpostaPagina::DialogoImpostaPagina(const ImpostazionePagina &pagina, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Imposta Pagina"));
    m_formato = new QComboBox;
    const QList<QPair<QString, QPageSize::PageSizeId>> formati = {
        {QStringLiteral("A4 (210 x 297 mm)"), QPageSize::A4},
        {QStringLiteral("A5 (148 x 210 mm)"), QPageSize::A5},
        {QStringLiteral("A3 (297 x 420 mm)"), QPageSize::A3},
        {QStringLiteral("Lettera (8,5 x 11 pollici)"), QPageSize::Letter},
        {QStringLiteral("Legale (8,5 x 14 pollici)"), QPageSize::Legal},
    };
    for (const auto &[nome, id] : formati)
        m_formato->addItem(nome, int(id));
    // The paper sizes are stored and looked up as int, so the cast must be the same in both
    // places. A size outside the list selects the first entry, A4.
    m_formato->setCurrentIndex(qMax(0, m_formato->findData(int(pagina.formato))));
    m_orientamento = new QComboBox;
    m_orientamento->addItem(QStringLiteral("Verticale"), int(QPageLayout::Portrait));
    m_orientamento->addItem(QStringLiteral("Orizzontale"), int(QPageLayout::Landscape));
    m_orientamento->setCurrentIndex(pagina.orientamento == QPageLayout::Landscape ? 1 : 0);
    // Page margins are already in millimetres, so no scale is needed here or in pagina.
    m_sinistro = spin(0, 100, pagina.sinistro, QStringLiteral(" mm"));
    m_destro = spin(0, 100, pagina.destro, QStringLiteral(" mm"));
    m_superiore = spin(0, 100, pagina.superiore, QStringLiteral(" mm"));
    m_inferiore = spin(0, 100, pagina.inferiore, QStringLiteral(" mm"));
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("&Formato:"), m_formato);
    forma->addRow(QStringLiteral("&Orientamento:"), m_orientamento);
    auto *margini = new QGroupBox(QStringLiteral("Margini"));
    auto *formaMargini = new QFormLayout(margini);
    formaMargini->addRow(QStringLiteral("&Sinistro:"), m_sinistro);
    formaMargini->addRow(QStringLiteral("&Destro:"), m_destro);
    formaMargini->addRow(QStringLiteral("S&uperiore:"), m_superiore);
    formaMargini->addRow(QStringLiteral("&Inferiore:"), m_inferiore);
    auto *l = new QVBoxLayout(this);
    l->addLayout(forma);
    l->addWidget(margini);
    l->addWidget(pulsantiOkAnnulla(this));
}

// Builds a new structure instead of changing the one given to the constructor, which is not kept.
// A field added to ImpostazionePagina needs a line here as well, or the user's page loses it.
ImpostazionePagina DialogoImpostaPagina::pagina() const
{
    ImpostazionePagina p;
    p.formato = QPageSize::PageSizeId(m_formato->currentData().toInt());
    p.orientamento = QPageLayout::Orientation(m_orientamento->currentData().toInt());
    p.sinistro = m_sinistro->value();
    p.destro = m_destro->value();
    p.superiore = m_superiore->value();
    p.inferiore = m_inferiore->value();
    return p;
}

// ---- Character ----

DialogoCarattere::DialogoCarattere(const QTextCharFormat &formato, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Carattere"));
    m_famiglia = new QComboBox;
    m_famiglia->setEditable(true);
    m_famiglia->addItems(FontDocumenti());
    const QStringList famiglie = formato.fontFamilies().toStringList();
    // A format can name several families, with later ones as fallbacks; the first is shown. The
    // box is editable, so a font outside FontDocumenti keeps its name.
    m_famiglia->setCurrentText(famiglie.isEmpty() ? QStringLiteral("Times New Roman") : famiglie.first());
    m_stile = new QComboBox;
    m_stile->addItems({QStringLiteral("Normale"), QStringLiteral("Corsivo"), QStringLiteral("Grassetto"),
                       QStringLiteral("Grassetto corsivo")});
    // Weights above bold count as bold too, and formato returns them as plain QFont::Bold.
    const bool grassetto = formato.fontWeight() >= QFont::Bold;
    // The index packs two choices: 2 for bold plus 1 for italic. Bold italic is 2 + 1 = 3, the
    // fourth entry. The order of the entries and the decoding in formato both depend on this.
    m_stile->setCurrentIndex((grassetto ? 2 : 0) + (formato.fontItalic() ? 1 : 0));
    m_dimensione = new QComboBox;
    m_dimensione->setEditable(true);
    for (int d : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_dimensione->addItem(QString::number(d));
    // fontPointSize is 0 when the format sets no size; 10 is shown in that case.
    m_dimensione->setCurrentText(QString::number(formato.fontPointSize() > 0 ? formato.fontPointSize() : 10));
    m_sottolineato = new QCheckBox(QStringLiteral("&Sottolineato"));
    m_sottolineato->setChecked(formato.fontUnderline());
    m_barrato = new QCheckBox(QStringLiteral("&Barrato"));
    m_barrato->setChecked(formato.fontStrikeOut());
    m_posizione = new QComboBox;
    m_posizione->addItem(QStringLiteral("Normale"), int(QTextCharFormat::AlignNormal));
    m_posizione->addItem(QStringLiteral("Apice"), int(QTextCharFormat::AlignSuperScript));
    m_posizione->addItem(QStringLiteral("Pedice"), int(QTextCharFormat::AlignSubScript));
    m_posizione->setCurrentIndex(qMax(0, m_posizione->findData(int(formato.verticalAlignment()))));
    // Without a foreground brush the text has no colour of its own, so the picker starts from
    // black.
    m_colore = formato.foreground().style() != Qt::NoBrush ? formato.foreground().color() : QColor(Qt::black);
    auto *colore = new QPushButton(QStringLiteral("&Colore..."));
    connect(colore, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_colore, this, QStringLiteral("Colore del testo"));
        // Cancelling the picker returns an invalid colour, and the previous one is then kept.
        if (c.isValid())
            m_colore = c;
    });
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("&Tipo di carattere:"), m_famiglia);
    forma->addRow(QStringLiteral("S&tile:"), m_stile);
    forma->addRow(QStringLiteral("&Dimensione:"), m_dimensione);
    forma->addRow(QStringLiteral("&Posizione:"), m_posizione);
    forma->addRow(QString(), m_sottolineato);
    forma->addRow(QString(), m_barrato);
    forma->addRow(QString(), colore);
    auto *l = new QVBoxLayout(this);
    l->addLayout(forma);
    auto *pulsanti = pulsantiOkAnnulla(this);
    // The helper has already tied OK to accept. Left in place, that connection would close the
    // dialog before the size below is checked.
    disconnect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::accepted, this, [this] {
        bool ok = false;
        // The box accepts free text, so "abc" or "10.5" can be entered. Returning without accept
        // keeps the dialog open for a correction.
        m_dimensione->currentText().toInt(&ok);
        if (!ok) {
            MessaggioDlg(QStringLiteral("La dimensione del carattere deve essere un numero intero."), mtError, mbOK, 0);
            return;
        }
        accept();
    });
    l->addWidget(pulsanti);
}

// Starts from an empty format, so the result holds just the properties set here. A caller that
// merges it into existing text leaves the others, such as links or background, as they were.
QTextCharFormat DialogoCarattere::formato() const
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{m_famiglia->currentText()});
    // The conversion is not checked again: it relies on the OK handler having let whole numbers
    // through.
    f.setFontPointSize(m_dimensione->currentText().toInt());
    // Undoes the packing from the constructor: an odd index is italic, and 2 or more is bold.
    // Index 3 gives both.
    f.setFontItalic(m_stile->currentIndex() % 2 == 1);
    f.setFontWeight(m_stile->currentIndex() >= 2 ? QFont::Bold : QFont::Normal);
    f.setFontUnderline(m_sottolineato->isChecked());
    f.setFontStrikeOut(m_barrato->isChecked());
    f.setVerticalAlignment(QTextCharFormat::VerticalAlignment(m_posizione->currentData().toInt()));
    f.setForeground(m_colore);
    return f;
}
