/*
 * Lets the user edit the text of a report and format it from a toolbar. The editor overrides the
 * clipboard hooks of QTextEdit, so copied text goes out through MimeDaSelezione and comes back
 * through InserisciDaMime, with images and other formats as fallbacks. The toolbar's actions
 * change the editor's cursor or character format, and the editor's currentCharFormatChanged signal
 * brings the boxes and check marks back in step. AggiornamentoStile breaks the circle this would
 * form, since a box that changes also applies its value.
 */
#include "record/esiti/EditorReferto.h"
#include "documento/Documento.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextList>
#include <QUrl>
#include <QVBoxLayout>

TEditorReferto::TEditorReferto(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichViewReferto"));
    PreparaDocumento(document());
    setAcceptRichText(true);
}

QMimeData *TEditorReferto::createMimeDataFromSelection() const
{
    // QTextEdit calls this for copy, cut and drag alike; whoever receives the returned object owns
    // it.
    return MimeDaSelezione(textCursor());
}

bool TEditorReferto::canInsertFromMimeData(const QMimeData *source) const
{
    // This must stay in step with the branches of insertFromMimeData, or a paste would be refused
    // although there is code for it.
    return source->hasFormat(TipoMimeDocumento()) || source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void TEditorReferto::insertFromMimeData(const QMimeData *source)
{
    // textCursor() returns a copy, so a branch that inserts through it has to set it back to move
    // the visible caret.
    QTextCursor c = textCursor();
    if (InserisciDaMime(c, source)) {
        setTextCursor(c);
        return;
    }
    // An image that comes with HTML is left to QTextEdit. A bare image is taken here, unless it
    // cannot be read as a QImage.
    if (source->hasImage() && !source->hasHtml()) {
        const QImage img = qvariant_cast<QImage>(source->imageData());
        if (!img.isNull()) {
            // The image lives in the document, so it is saved with the report.
            static int progressivo = 0;
            const QUrl nome(QStringLiteral("referto://immagine%1").arg(++progressivo));
            document()->addResource(QTextDocument::ImageResource, nome, img);
            QTextImageFormat f;
            f.setName(nome.toString());
            f.setWidth(img.width());
            f.setHeight(img.height());
            c.insertImage(f);
            setTextCursor(c);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

void TEditorReferto::contextMenuEvent(QContextMenuEvent *evento)
{
    // The menu belongs to the caller; exec() blocks until it closes, then the pointer deletes it.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(evento->pos()));
    menu->exec(evento->globalPos());
}

namespace {
QAction *azione(QToolBar *barra, const QString &testo, const char *nome, QKeySequence tasti = {})
{
    auto *a = barra->addAction(testo);
    a->setObjectName(QLatin1String(nome));
    a->setToolTip(testo);
    if (!tasti.isEmpty())
        a->setShortcut(tasti);
    return a;
}
} // namespace

// Builds the boxes and actions first and connects them afterwards. The editor is not owned: it
// must be given and must stay alive while the bar is used.
TBarraReferto::TBarraReferto(TEditorReferto *editor, QWidget *parent)
    : QToolBar(QStringLiteral("Standard"), parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("Standard"));
    // The families the documents name; Liberation draws them with the same
    // metrics. Listing the system's fonts would show the substitutes.
    cbFont = new QComboBox(this);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->addItems({QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("Tahoma"),
                      QStringLiteral("Times New Roman")});
    cbFont->setFixedWidth(125);
    addWidget(cbFont);
    cbDimensione = new QComboBox(this);
    cbDimensione->setObjectName(QStringLiteral("cbDimensione"));
    cbDimensione->setEditable(true);
    cbDimensione->setFixedWidth(39);
    cbDimensione->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                            QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                            QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
    cbDimensione->setCurrentText(QStringLiteral("10"));
    addWidget(cbDimensione);

    auto *grassetto = azione(this, QStringLiteral("Grassetto"), "acGrassetto", QKeySequence::Bold);
    grassetto->setCheckable(true);
    auto *corsivo = azione(this, QStringLiteral("Corsivo"), "acCorsivo", QKeySequence::Italic);
    corsivo->setCheckable(true);
    auto *sottolineato = azione(this, QStringLiteral("Sottolineato"), "acSottolineato", QKeySequence::Underline);
    sottolineato->setCheckable(true);
    auto *colore = azione(this, QStringLiteral("Colore carattere"), "acColore");
    // No shortcuts for these three, because QTextEdit answers the usual keys for cut, copy and
    // paste by itself.
    auto *taglia = azione(this, QStringLiteral("Taglia"), "acTaglia");
    auto *copia = azione(this, QStringLiteral("Copia"), "acCopia");
    auto *incolla = azione(this, QStringLiteral("Incolla"), "acIncolla");
    auto *sinistra = azione(this, QStringLiteral("Allinea a sinistra"), "acSinistra");
    auto *centro = azione(this, QStringLiteral("Centra"), "acCentro");
    auto *destra = azione(this, QStringLiteral("Allinea a destra"), "acDestra");
    auto *giustifica = azione(this, QStringLiteral("Giustifica"), "acGiustifica");
    auto *numeri = azione(this, QStringLiteral("Numerazione"), "acNumerazione");
    auto *punti = azione(this, QStringLiteral("Elenco puntato"), "acElencoPuntato");
    auto *simbolo = azione(this, QStringLiteral("Simbolo"), "acSimbolo");
    auto *stampa = azione(this, QStringLiteral("Stampa"), "acStampa");

    // Merges just the properties set in f, so making a word bold keeps its colour and font. The
    // lambdas below copy unisci, because this local is gone once the constructor returns.
    auto unisci = [this](const QTextCharFormat &f) {
        m_editor->mergeCurrentCharFormat(f);
        m_editor->setFocus();
    };
    connect(grassetto, &QAction::triggered, this, [unisci](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        unisci(f);
    });
    connect(corsivo, &QAction::triggered, this, [unisci](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        unisci(f);
    });
    connect(sottolineato, &QAction::triggered, this, [unisci](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        unisci(f);
    });
    connect(colore, &QAction::triggered, this, [this, unisci] {
        const QColor c = QColorDialog::getColor(m_editor->textColor(), m_editor);
        if (!c.isValid())
            return;
        QTextCharFormat f;
        f.setForeground(c);
        unisci(f);
    });
    connect(taglia, &QAction::triggered, editor, &QTextEdit::cut);
    connect(copia, &QAction::triggered, editor, &QTextEdit::copy);
    connect(incolla, &QAction::triggered, editor, &QTextEdit::paste);
    // AlignAbsolute keeps left as left; without it Qt swaps the two sides in right-to-left
    // paragraphs.
    connect(sinistra, &QAction::triggered, this, [editor] { editor->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
    connect(centro, &QAction::triggered, this, [editor] { editor->setAlignment(Qt::AlignHCenter); });
    connect(destra, &QAction::triggered, this, [editor] { editor->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
    connect(giustifica, &QAction::triggered, this, [editor] { editor->setAlignment(Qt::AlignJustify); });
    // Toggles a list on the caret's paragraph. In a list of another style, or in none, createList
    // starts a new one with the requested style.
    auto elenco = [editor](QTextListFormat::Style stile) {
        QTextCursor c = editor->textCursor();
        if (QTextList *l = c.currentList(); l && l->format().style() == stile) {
            // A second click takes the paragraph out of the list.
            l->remove(c.block());
            // A paragraph taken out of a list keeps the list's indent, so it is put back to 0.
            QTextBlockFormat b = c.blockFormat();
            b.setIndent(0);
            c.setBlockFormat(b);
            return;
        }
        c.createList(stile);
    };
    connect(numeri, &QAction::triggered, this, [elenco] { elenco(QTextListFormat::ListDecimal); });
    connect(punti, &QAction::triggered, this, [elenco] { elenco(QTextListFormat::ListDisc); });
    connect(simbolo, &QAction::triggered, this, &TBarraReferto::Simbolo);
    connect(stampa, &QAction::triggered, this, &TBarraReferto::Stampa);

    // Connected after the boxes are filled, so that setting them up does not format the text.
    connect(cbFont, &QComboBox::currentTextChanged, this, &TBarraReferto::ApplicaFont);
    connect(cbDimensione, &QComboBox::currentTextChanged, this, &TBarraReferto::ApplicaFont);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, [this, grassetto, corsivo, sottolineato] {
        seguiCursore();
        const QTextCharFormat f = m_editor->currentCharFormat();
        // setChecked does not emit triggered, so these lines do not merge a format back into the
        // text.
        grassetto->setChecked(f.fontWeight() >= QFont::Bold);
        corsivo->setChecked(f.fontItalic());
        sottolineato->setChecked(f.fontUnderline());
    });
    seguiCursore();
}

void TBarraReferto::seguiCursore()
{
    // The changes below emit currentTextChanged, which calls ApplicaFont; the flag has to go up
    // before the first and come down after the last.
    AggiornamentoStile = true;
    const QTextCharFormat formato = m_editor->currentCharFormat();
    const QFont f = formato.font();
    const QStringList famiglie = formato.fontFamilies().toStringList();
    // Matched without regard to case. A family the box does not offer gives -1 and leaves the box
    // with no choice.
    cbFont->setCurrentIndex(cbFont->findText(famiglie.isEmpty() ? f.family() : famiglie.first(), Qt::MatchFixedString));
    // A font sized in pixels has no point size and shows as 10. The box shows whole points: 10.5
    // appears as 11 while the text keeps its 10.5.
    const double punti = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    cbDimensione->setCurrentText(QString::number(qRound(punti)));
    AggiornamentoStile = false;
}

void TBarraReferto::ApplicaFont()
{
    if (AggiornamentoStile)
        return;
    bool intero = false;
    // " 12 " gives 12, while "10.5", an empty text, 0 and negative numbers are refused. A name box
    // with no choice is refused too, and the text stays as it was.
    const int dimensione = cbDimensione->currentText().trimmed().toInt(&intero);
    if (cbFont->currentIndex() < 0 || !intero || dimensione <= 0) {
        ++Rifiutati;
        QApplication::beep();
        return;
    }
    // Name and size are merged together whichever box changed, so picking a name also makes a
    // selection of mixed sizes uniform.
    QTextCharFormat f;
    f.setFontFamilies({cbFont->currentText()});
    f.setFontPointSize(dimensione);
    m_editor->mergeCurrentCharFormat(f);
    m_editor->setFocus();
}

void TBarraReferto::Simbolo()
{
    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Simbolo"));
    auto *layout = new QVBoxLayout(&dialogo);
    auto *griglia = new QGridLayout;
    QString scelto;
    const QString simboli = QStringLiteral("°±²³µ·×÷¼½¾‰€£§©®™←↑→↓↔≤≥≠≈∞√∑∆αβγδεθλμπσφωΩ•…«»");
    for (int i = 0; i < simboli.size(); ++i) {
        auto *b = new QPushButton(simboli.at(i), &dialogo);
        b->setFixedSize(28, 28);
        connect(b, &QPushButton::clicked, &dialogo, [&dialogo, &scelto, c = simboli.at(i)] {
            scelto = c;
            dialogo.accept();
        });
        // Ten to a row: the character at index 23 goes to row 2, column 3, counting from 0.
        griglia->addWidget(b, i / 10, i % 10);
    }
    layout->addLayout(griglia);
    auto *pulsanti = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialogo);
    pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(pulsanti, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(pulsanti);
    // The character takes the place of a selection, if there is one. Closing the dialog without a
    // choice leaves scelto empty.
    if (dialogo.exec() == QDialog::Accepted && !scelto.isEmpty())
        m_editor->insertPlainText(scelto);
    m_editor->setFocus();
}

void TBarraReferto::Stampa()
{
    LavoroStampa lavoro;
    lavoro.titolo = QStringLiteral("Referto");
    // The drawing is passed as a function because StampaDiretta supplies the device. It draws the
    // editor's live document, unsaved changes included.
    StampaDiretta(lavoro, [this](QPagedPaintDevice &dispositivo) {
        StampaDocumento(m_editor->document(), &dispositivo);
        return true;
    });
}
