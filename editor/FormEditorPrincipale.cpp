/*
 * Runs the main window of a multi-document text editor: it registers commands by name, lays them
 * out in menus and tool bars, and applies them to the document window in front. A command finds
 * its target through m_attiva when it is triggered; edits that need a cursor go through
 * conCursore, which puts the changed cursor back into the view. In the other direction, the
 * signals of a document window lead to aggiornaStato and aggiornaCombo, which bring check marks,
 * enabled commands and font boxes in line with the caret. Startup has a fixed order: commands,
 * menus, bars, field list, first refresh.
 */
#include "editor/FormEditorPrincipale.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "editor/Comandi.h"
#include "editor/Dialoghi.h"
#include "editor/Domande.h"
#include "editor/FormChildEditor.h"
#include "editor/Icone.h"
#include "editor/Righello.h"
#include "platform/Aiuto.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Stampanti.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QUrl>

namespace {
// The printer a document's print and preview start from: the one the
// program prints on. With none installed the print dialog can only write a
// PDF file: it proposes the document's name in the user's folder, not
// "print.pdf" in whatever folder the editor runs in.
void preparaStampante(QPrinter &stampante, const TFormChildEditor *finestra)
{
    // fileProposto returns a full path ending in .pdf, and completeBaseName drops the folder and
    // only the last suffix: a document called Lettera.v2.rvf is proposed as Lettera.v2.pdf and
    // gives the job name Lettera.v2.
    const QString nome = QFileInfo(finestra->fileProposto(QStringLiteral("pdf"))).completeBaseName();
    stampante.setDocName(nome);
    if (!StampanteCorrente().isEmpty())
        stampante.setPrinterName(StampanteCorrente());
    else
        stampante.setOutputFileName(finestra->fileProposto(QStringLiteral("pdf")));
}
} // namespace

// The width is 95% of the screen but at most 850, the height 90%; the window is centred across and
// starts 10 pixels from the top. A 1920x1080 screen gives width 850 (1824 is capped), height 972
// and left edge (1920 - 850) / 2 = 535. An 800x600 screen stays under the cap: 760 by 540, left
// edge 20.
QRect GeometriaPrincipale(const QSize &schermo)
{
    const int larghezza = qMin(850, qRound(schermo.width() * 0.95));
    const int altezza = qRound(schermo.height() * 0.9);
    return QRect((schermo.width() - larghezza) / 2, 10, larghezza, altezza);
}

// cartellaProgramma is the folder where the field list Campi.txt is looked for. No document window
// is opened here: that is left to FormShow, so the window starts with the document commands
// disabled.
TFormEditorPrincipale::TFormEditorPrincipale(const QString &cartellaProgramma, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Scrivela"));
    setObjectName(QStringLiteral("FormEditorPrincipale"));
    // The editor's guide is a book of its own, one page beside the editor.
    CollegaAiuto(this, 0, QStringLiteral("Editor.chm"));
    m_area = new QMdiArea(this);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    // The area also emits this signal with a null pointer when no window is active. The cast turns
    // that into nullptr and attivata is not called, so m_attiva keeps the last document and the
    // commands still have a target.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (auto *f = qobject_cast<TFormChildEditor *>(w))
            attivata(f);
    });
    statusBar()->showMessage(QString());

    // Without a primary screen the window keeps Qt's own size and place. The geometry is worked
    // out from the screen's size alone, so the screen's origin is added when moving: a primary
    // screen need not begin at 0,0.
    if (QScreen *schermo = QGuiApplication::primaryScreen()) {
        const QRect g = GeometriaPrincipale(schermo->geometry().size());
        resize(g.size());
        move(schermo->geometry().topLeft() + g.topLeft());
    }
    // These calls depend on one another. creaMenu looks up the actions made by creaAzioni and
    // creates m_azioneCampi; creaBarre puts that action on m_barraCampi; CaricaCampi fills the
    // menu or removes that bar. aggiornaStato comes last, when the list of document commands and
    // the font boxes are complete.
    creaAzioni();
    creaMenu();
    creaBarre();
    CaricaCampi(cartellaProgramma + QStringLiteral("/Campi.txt"));
    aggiornaStato();
}

// The list is in order of creation, not of stacking: aggiornaStato relies on this to take the last
// element as the newest window. The result is a copy, so callers may close windows while they walk
// through it.
QList<TFormChildEditor *> TFormEditorPrincipale::finestre() const
{
    QList<TFormChildEditor *> elenco;
    for (QMdiSubWindow *w : m_area->subWindowList(QMdiArea::CreationOrder))
        if (auto *f = qobject_cast<TFormChildEditor *>(w))
            elenco.append(f);
    return elenco;
}

// This is the editor's own record and not the area's activeSubWindow(), which can be null while a
// document is still open. aggiornaStato drops it once the area no longer lists the window.
TFormChildEditor *TFormEditorPrincipale::finestraAttiva() const { return m_attiva; }

QTextEdit *TFormEditorPrincipale::ActiveEditor() const { return m_attiva ? m_attiva->RichViewEdit : nullptr; }

// An unknown name gives nullptr, and callers such as NewChildWindow use the result without testing
// it. Renaming a command therefore means changing its name in creaMenu, creaBarre and the other
// lookups too: the compiler does not notice a mismatch between these strings.
QAction *TFormEditorPrincipale::azione(const QString &nome) const { return m_azioni.value(nome); }

// Creates a command and files it in m_azioni under its name, the key used by menus, bars and
// icons. With soloConDocumento it also joins m_conDocumento, the list aggiornaStato enables or
// disables depending on whether a document is open. The main window is the parent of the action,
// so it outlives the document windows.
QAction *TFormEditorPrincipale::nuovaAzione(const QString &nome, const QString &testo, const QString &suggerimento,
                                            std::function<void()> esegui, bool soloConDocumento)
{
    auto *a = new QAction(testo, this);
    a->setObjectName(nome);
    a->setStatusTip(suggerimento);
    // With no hint the tool tip falls back on the caption without its shortcut mark: "&Salva"
    // becomes "Salva". The caption is copied first because remove() changes the string it is
    // called on.
    a->setToolTip(suggerimento.isEmpty() ? QString(testo).remove(QLatin1Char('&')) : suggerimento);
    // The style and grid commands wire their own handlers (they need the
    // checked state): an empty one must not be called, or the program ends
    // with every open document.
    if (esegui)
        connect(a, &QAction::triggered, this, [esegui = std::move(esegui)] { esegui(); });
    m_azioni.insert(nome, a);
    if (soloConDocumento)
        m_conDocumento.append(a);
    return a;
}

// Runs an edit on the active document's cursor. textCursor() returns a copy: changes to the text
// reach the document at once, but a new position or selection shows only after setTextCursor. The
// focus goes back to the text so that typing can go on after a click on a bar. Without a document
// f is not called.
void TFormEditorPrincipale::conCursore(const std::function<void(QTextCursor &)> &f)
{
    QTextEdit *e = ActiveEditor();
    if (!e)
        return;
    QTextCursor c = e->textCursor();
    f(c);
    e->setTextCursor(c);
    e->setFocus();
}

void TFormEditorPrincipale::creaAzioni()
{
    // The handlers keep these small functions and not a pointer: no document exists while the
    // actions are created, and the active one changes later. Each call asks again, which is why
    // the handlers test the result before using it.
    auto editor = [this] { return ActiveEditor(); };
    auto finestra = [this] { return finestraAttiva(); };

    // File
    nuovaAzione("ActionNuovo", "Nuovo", "Nuovo documento", [this] { ActionNuovoExecute(); }, false)
        ->setShortcut(QKeySequence::New);
    nuovaAzione("ActionApri", "Apri...", "Apre un documento", [this] { ActionApriExecute(); }, false)
        ->setShortcut(QKeySequence::Open);
    nuovaAzione("ActionChiudi", "Chiudi", "Chiude il documento", [this] { ActionChiudiExecute(); });
    nuovaAzione("ActionSalva", "&Salva", "Salva il documento", [finestra] { if (finestra()) finestra()->salva(); })
        ->setShortcut(QKeySequence::Save);
    nuovaAzione("ActionSalvaConNome", "Salva con &nome...", "Salva il documento con un altro nome",
                [finestra] { if (finestra()) finestra()->salvaConNome(); });
    nuovaAzione("ActionEsportaPdf", "Esporta PDF...", "Salva una copia del documento in formato PDF",
                [finestra] { if (finestra()) finestra()->esportaPdf(); });
    nuovaAzione("ActionImpostaPagina", "Imposta Pagina", "Formato, orientamento e margini della pagina", [this] {
        TFormChildEditor *f = finestraAttiva();
        if (!f)
            return;
        // The dialog gets the current settings and the document is touched only after OK. The new
        // settings must then reach three places: the document, marked as modified so that closing
        // asks to save it; the wrap width of the text; and the ruler, which has to be redrawn.
        DialogoImpostaPagina d(LeggiImpostazionePagina(f->documento()), this);
        if (d.exec() == QDialog::Accepted) {
            ScriviImpostazionePagina(f->documento(), d.pagina());
            f->documento()->setModified(true);
            f->RichViewEdit->aggiornaLarghezza();
            f->RVRuler->update();
        }
    });
    nuovaAzione("ActionAnteprima", "Antep&rima...", "Anteprima di stampa", [this] {
        TFormChildEditor *f = finestraAttiva();
        if (!f)
            return;
        QPrinter stampante(QPrinter::HighResolution);
        preparaStampante(stampante, f);
        QPrintPreviewDialog anteprima(&stampante, this);
        anteprima.setWindowTitle(QStringLiteral("Anteprima di stampa"));
        // The preview asks for its pages through this signal, and may ask again when the user
        // changes the page or the printer in the dialog. The document is therefore painted on the
        // printer passed in at each request, not once in advance.
        connect(&anteprima, &QPrintPreviewDialog::paintRequested, this,
                [f](QPrinter *p) { StampaDocumento(f->documento(), p); });
        anteprima.exec();
    });
    nuovaAzione("ActionStampa", "&Stampa...", "Stampa il documento", [this] {
        TFormChildEditor *f = finestraAttiva();
        if (!f)
            return;
        QPrinter stampante(QPrinter::HighResolution);
        preparaStampante(stampante, f);
        QPrintDialog dialogo(&stampante, this);
        dialogo.setWindowTitle(QStringLiteral("Stampa"));
        if (dialogo.exec() == QDialog::Accepted)
            StampaDocumento(f->documento(), &stampante);
    })->setShortcut(QKeySequence::Print);

    // Modifica
    nuovaAzione("ActionAnnulla", "&Annulla", "Annulla l'ultima modifica", [editor] { if (editor()) editor()->undo(); })
        ->setShortcut(QKeySequence::Undo);
    nuovaAzione("ActionRipeti", "&Ripeti", "Ripete la modifica annullata", [editor] { if (editor()) editor()->redo(); })
        ->setShortcut(QKeySequence::Redo);
    nuovaAzione("ActionTaglia", "Taglia", "Taglia la selezione", [editor] { if (editor()) editor()->cut(); })
        ->setShortcut(QKeySequence::Cut);
    nuovaAzione("ActionCopia", "Copia", "Copia la selezione", [editor] { if (editor()) editor()->copy(); })
        ->setShortcut(QKeySequence::Copy);
    nuovaAzione("ActionIncolla", "Incolla", "Incolla dagli appunti", [editor] { if (editor()) editor()->paste(); })
        ->setShortcut(QKeySequence::Paste);
    nuovaAzione("ActionSelezionaTutto", "Seleziona Tutto", "Seleziona tutto il documento",
                [editor] { if (editor()) editor()->selectAll(); })->setShortcut(QKeySequence::SelectAll);
    nuovaAzione("ActionTrova", "Trova...", "Cerca un testo", [this] { apriTrova(false); })
        ->setShortcut(QKeySequence::Find);
    // F3 repeats the search without showing the dialog, provided that one exists and holds a text;
    // otherwise it acts like Trova. The editor is set again before searching, so that the search
    // runs in the document that is active now.
    nuovaAzione("ActionTrovaSuccessivo", "Trova successivo", "Cerca di nuovo lo stesso testo", [this] {
        if (!m_trova || m_trova->testo().isEmpty())
            apriTrova(false);
        else {
            m_trova->impostaEditor(ActiveEditor());
            m_trova->trovaSuccessivo();
        }
    })->setShortcut(QKeySequence(Qt::Key_F3));
    nuovaAzione("ActionSostituisci", "Sostituisci", "Sostituisce un testo con un altro", [this] { apriTrova(true); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    // Inserisci
    nuovaAzione("ActionPageBreak", "Interruzione di Pagina", "Inserisce un'interruzione di pagina",
                [this] { ActionPageBreakExecute(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    nuovaAzione("ActionLineaOrizzontale", "Linea orizzontale", "Inserisce una linea orizzontale",
                [this] { conCursore([](QTextCursor &c) { InserisciLineaOrizzontale(c); }); });
    nuovaAzione("ActionInsertDate", "Data", "Inserisce la data di oggi", [this] { ActionInsertDateExecute(); });
    nuovaAzione("ActionSimbolo", "&Simbolo", "Inserisce un simbolo", [this] {
        if (!ActiveEditor())
            return;
        DialogoSimbolo d(this);
        if (d.exec() == QDialog::Accepted && !d.simbolo().isEmpty())
            conCursore([&](QTextCursor &c) {
                // The format is taken from the cursor and only its font family is changed, so the
                // symbol keeps the size, colour and style of the text around it.
                QTextCharFormat f = c.charFormat();
                f.setFontFamilies(QStringList{d.famiglia()});
                c.insertText(d.simbolo(), f);
            });
    });
    nuovaAzione("ActionInserisciFile", "&File...", "Inserisce il contenuto di un altro documento", [this] {
        if (!ActiveEditor())
            return;
        RichiestaFile r;
        r.titolo = QStringLiteral("Inserisci File");
        r.filtro = QStringLiteral("Documenti (*.rvf *.html *.htm *.txt);;RichView Files (*.rvf);;Tutti i file (*)");
        const QString scelto = ScegliFile(r);
        if (scelto.isEmpty())
            return;
        // The other file is read into a document of its own on the stack. If reading fails, the
        // message is shown and the active document has not been touched; if it succeeds, its
        // content is copied in at the cursor.
        QTextDocument altro;
        QString errore;
        if (!ApriDocumento(&altro, scelto, &errore)) {
            MessaggioDlg(errore, mtError, mbOK, 0);
            return;
        }
        conCursore([&](QTextCursor &c) { InserisciDocumento(c, &altro); });
    });
    nuovaAzione("ActionImmagine", "&Immagine...", "Inserisce un'immagine", [this] {
        if (!ActiveEditor())
            return;
        RichiestaFile r;
        r.titolo = QStringLiteral("Inserisci Immagine");
        r.filtro = QStringLiteral("Immagini (*.png *.jpg *.jpeg *.bmp *.gif);;Tutti i file (*)");
        const QString scelto = ScegliFile(r);
        if (scelto.isEmpty())
            return;
        // The reader is used in place of loading a QImage directly because it can say why a file
        // was refused; that text goes into the message.
        QImageReader lettore(scelto);
        const QImage immagine = lettore.read();
        if (immagine.isNull()) {
            MessaggioDlg(QStringLiteral("Impossibile leggere l'immagine.\n%1").arg(lettore.errorString()), mtError,
                         mbOK, 0);
            return;
        }
        QTextDocument *doc = ActiveEditor()->document();
        // The picture is stored in the document as a resource and the text refers to it by this
        // name. The time in milliseconds keeps apart two files with the same name inserted at
        // different moments: with equal names the second picture would take the place of the
        // first.
        const QUrl nome(QStringLiteral("immagine://%1/%2").arg(QDateTime::currentMSecsSinceEpoch())
                            .arg(QFileInfo(scelto).fileName()));
        doc->addResource(QTextDocument::ImageResource, nome, immagine);
        QTextImageFormat formato;
        formato.setName(nome.toString());
        // Never wider than the text.
        const double massimo = finestraAttiva()->RichViewEdit->larghezzaTesto();
        // A picture narrower than the text keeps its size; a wider one is reduced in proportion.
        // With a text width of 600, a 1200x800 picture gets width 600 and height 800 * 600 / 1200
        // = 400. The height uses the width just set, so these two lines must stay in this order.
        // qMax keeps the divisor above zero.
        formato.setWidth(qMin<double>(immagine.width(), massimo));
        formato.setHeight(immagine.height() * formato.width() / qMax(1, immagine.width()));
        conCursore([&](QTextCursor &c) { c.insertImage(formato); });
    });

    // Formato
    nuovaAzione("ActionCarattere", "&Carattere...", "Tipo, dimensione e stile del carattere", [this] {
        QTextEdit *e = ActiveEditor();
        if (!e)
            return;
        // The dialog starts from the format at the caret. Its result is merged, so properties it
        // does not set are left alone; with no selection the merged format applies to what is
        // typed next.
        DialogoCarattere d(e->currentCharFormat(), this);
        if (d.exec() == QDialog::Accepted)
            e->mergeCurrentCharFormat(d.formato());
    });
    nuovaAzione("ActionParagrafo", "&Paragrafo...", "Allineamento, rientri e spaziatura del paragrafo", [this] {
        TFormChildEditor *f = finestraAttiva();
        if (!f)
            return;
        QTextCursor c = f->RichViewEdit->textCursor();
        // The dialog shows the paragraph the cursor is in, but setBlockFormat acts on the
        // paragraphs the selection touches and replaces their whole format: after OK they share
        // the same one. The scale in pixels per millimetre is passed along because block margins
        // are kept in pixels.
        DialogoParagrafo d(c.blockFormat(), f->RichViewEdit->pixelPerMm(), this);
        if (d.exec() == QDialog::Accepted)
            conCursore([&](QTextCursor &c) { c.setBlockFormat(d.formato()); });
    });
    nuovaAzione("ActionElenchi", "&Elenchi Puntati e Numerati", "Elenchi puntati e numerati", [this] {
        QTextEdit *e = ActiveEditor();
        if (!e)
            return;
        const QTextList *l = e->textCursor().currentList();
        // 0 stands for "no list" here and in elenco(). It cannot be confused with a real choice,
        // since Qt's built-in list styles are negative numbers.
        DialogoElenchi d(l ? int(l->format().style()) : 0, this);
        if (d.exec() == QDialog::Accepted)
            elenco(d.stile());
    });
    nuovaAzione("ActionMaiuscole", "Maiuscole/Minuscole", "Passa la selezione in maiuscolo o in minuscolo",
                [this] { conCursore([](QTextCursor &c) { CambiaMaiuscole(c); }); });
    nuovaAzione("ActionColoreTesto", "Colore del Testo", "Colore del testo", [this] { colore(false); });
    nuovaAzione("ActionColoreSfondo", "Colore di Sfondo del Testo", "Colore di sfondo del testo",
                [this] { colore(true); });
    nuovaAzione("ActionIngrandisci", "Ingrandisci carattere", "Aumenta di un punto il carattere", [this] { dimensione(1); });
    nuovaAzione("ActionRiduci", "Riduci carattere", "Diminuisce di un punto il carattere", [this] { dimensione(-1); });
    // Builds a command that can be checked from two functions: imposta writes one property into a
    // format, attivo reads it back. The second is kept in m_statoStile, where aggiornaStato uses
    // it to set the check mark from the text at the caret. A new character style needs only one
    // more call of this helper.
    auto stile = [this](const char *nome, const QString &testo, const QKeySequence &tasto,
                        std::function<void(QTextCharFormat &, bool)> imposta,
                        std::function<bool(const QTextCharFormat &)> attivo) {
        QAction *a = nuovaAzione(QString::fromLatin1(nome), testo, testo, {});
        a->setCheckable(true);
        a->setShortcut(tasto);
        // It has to be triggered and not toggled: aggiornaStato calls setChecked whenever the
        // caret moves, which emits toggled but not triggered. With toggled, moving the caret
        // through the text would reformat it. The format starts empty, so the merge changes just
        // the property that imposta sets.
        connect(a, &QAction::triggered, this, [this, imposta](bool acceso) {
            if (QTextEdit *e = ActiveEditor()) {
                QTextCharFormat f;
                imposta(f, acceso);
                e->mergeCurrentCharFormat(f);
            }
        });
        m_statoStile.insert(a, attivo);
        return a;
    };
    // Weights of Bold and above count as bold, so a heavier font also shows the button pressed;
    // switching it off sets the weight to Normal.
    stile("ActionGrassetto", "Grassetto", QKeySequence::Bold,
          [](QTextCharFormat &f, bool s) { f.setFontWeight(s ? QFont::Bold : QFont::Normal); },
          [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; });
    stile("ActionCorsivo", "Corsivo", QKeySequence::Italic, [](QTextCharFormat &f, bool s) { f.setFontItalic(s); },
          [](const QTextCharFormat &f) { return f.fontItalic(); });
    stile("ActionSottolineato", "Sottolineato", QKeySequence::Underline,
          [](QTextCharFormat &f, bool s) { f.setFontUnderline(s); },
          [](const QTextCharFormat &f) { return f.fontUnderline(); });
    auto allinea = [this](const char *nome, const QString &testo, Qt::Alignment a) {
        QAction *azione = nuovaAzione(QString::fromLatin1(nome), testo, testo,
                                      [this, a] { if (ActiveEditor()) ActiveEditor()->setAlignment(a); });
        azione->setCheckable(true);
    };
    // AlignAbsolute keeps left and right where they are on the page: without it Qt swaps the two
    // sides in right-to-left paragraphs.
    allinea("ActionAllineaSinistra", "Allinea a sinistra", Qt::AlignLeft | Qt::AlignAbsolute);
    allinea("ActionCentra", "Centra", Qt::AlignHCenter);
    allinea("ActionAllineaDestra", "Allinea a destra", Qt::AlignRight | Qt::AlignAbsolute);
    allinea("ActionGiustifica", "Giustifica", Qt::AlignJustify);
    // The button works as a switch: in a numbered list it asks elenco for 0, which takes the
    // paragraphs out of it; in a bulleted list or in plain text it asks for numbers.
    nuovaAzione("ActionNumerazione", "Numerazione", "Elenco numerato", [this] {
        const QTextList *l = ActiveEditor() ? ActiveEditor()->textCursor().currentList() : nullptr;
        elenco(l && l->format().style() == QTextListFormat::ListDecimal ? 0 : int(QTextListFormat::ListDecimal));
    });
    nuovaAzione("ActionPuntiElenco", "Punti elenco", "Elenco puntato", [this] {
        const QTextList *l = ActiveEditor() ? ActiveEditor()->textCursor().currentList() : nullptr;
        elenco(l && l->format().style() == QTextListFormat::ListDisc ? 0 : int(QTextListFormat::ListDisc));
    });
    nuovaAzione("ActionRiduciRientro", "Riduci rientro", "Riduce il rientro del paragrafo", [this] { rientro(-1); });
    nuovaAzione("ActionAumentaRientro", "Aumenta rientro", "Aumenta il rientro del paragrafo", [this] { rientro(1); });

    // Tabella
    nuovaAzione("ActionInserisciTabella", "Tabella...", "Inserisce una tabella", [this] {
        if (!ActiveEditor())
            return;
        DialogoInserisciTabella d(this);
        if (d.exec() == QDialog::Accepted)
            conCursore([&](QTextCursor &c) { InserisciTabella(c, d.righe(), d.colonne(), d.bordo()); });
    });
    // Wraps a table function as a command. conCursore puts the cursor back into the view
    // afterwards, and that is what makes the selections made by SelezionaInTabella visible. The
    // returned bool is dropped. The function is captured by copy, because the handler lives on
    // after this call.
    auto tabella = [this](const char *nome, const QString &testo, std::function<bool(QTextCursor &)> f) {
        nuovaAzione(QString::fromLatin1(nome), testo, testo, [this, f] { conCursore([&](QTextCursor &c) { f(c); }); });
    };
    tabella("ActionRigaSopra", "Riga Sopra", [](QTextCursor &c) { return InserisciRigaColonna(c, Lato::Sopra); });
    tabella("ActionRigaSotto", "Riga Sotto", [](QTextCursor &c) { return InserisciRigaColonna(c, Lato::Sotto); });
    tabella("ActionColonnaSinistra", "Colonna a Sinsitra",
            [](QTextCursor &c) { return InserisciRigaColonna(c, Lato::Sinistra); });
    tabella("ActionColonnaDestra", "Colonna a Destra", [](QTextCursor &c) { return InserisciRigaColonna(c, Lato::Destra); });
    tabella("ActionSelezionaTabella", "Tabella", [](QTextCursor &c) { return SelezionaInTabella(c, Selezione::Tabella); });
    tabella("ActionSelezionaRiga", "Riga", [](QTextCursor &c) { return SelezionaInTabella(c, Selezione::Riga); });
    tabella("ActionSelezionaColonna", "Colonna", [](QTextCursor &c) { return SelezionaInTabella(c, Selezione::Colonna); });
    tabella("ActionSelezionaCella", "Cella", [](QTextCursor &c) { return SelezionaInTabella(c, Selezione::Cella); });
    tabella("ActionEliminaTabella", "Tabella", [](QTextCursor &c) { return EliminaTabella(c); });
    tabella("ActionEliminaRighe", "Righe", [](QTextCursor &c) { return EliminaRighe(c); });
    tabella("ActionEliminaColonne", "Colonne", [](QTextCursor &c) { return EliminaColonne(c); });
    tabella("ActionCelleInAlto", "In Alto", [](QTextCursor &c) { return AllineaCelle(c, Qt::AlignTop); });
    tabella("ActionCelleAlCentro", "Al Centro", [](QTextCursor &c) { return AllineaCelle(c, Qt::AlignVCenter); });
    tabella("ActionCelleInBasso", "In Basso", [](QTextCursor &c) { return AllineaCelle(c, Qt::AlignBottom); });
    tabella("ActionUnisciCelle", "Unisci Celle", [](QTextCursor &c) { return UnisciCelle(c); });
    tabella("ActionDividiCelle", "Dividi Celle", [](QTextCursor &c) { return DividiCelle(c); });
    tabella("ActionBordoSinistra", "Bordo a Sinistra", [](QTextCursor &c) { return BordiCelle(c, Bordo::Sinistra); });
    tabella("ActionBordoDestra", "Bordo a Destra", [](QTextCursor &c) { return BordiCelle(c, Bordo::Destra); });
    tabella("ActionBordoAlto", "Bordo in Altro", [](QTextCursor &c) { return BordiCelle(c, Bordo::Sopra); });
    tabella("ActionBordoBasso", "Bordo in Basso", [](QTextCursor &c) { return BordiCelle(c, Bordo::Sotto); });
    tabella("ActionTuttiBordi", "Tutti i Bordi", [](QTextCursor &c) { return BordiCelle(c, Bordo::Tutti); });
    tabella("ActionNessunBordo", "Nessun Bordo", [](QTextCursor &c) { return BordiCelle(c, Bordo::Nessuno); });
    QAction *griglia = nuovaAzione("ActionMostraGriglia", "Mostra Griglia",
                                   "Mostra le celle delle tabelle senza bordi", {});
    griglia->setCheckable(true);
    // Checked before the signal is connected, so setting the starting state runs no handler.
    // Windows opened later are not reached by toggled at all: NewChildWindow reads this check mark
    // for them.
    griglia->setChecked(true);
    connect(griglia, &QAction::toggled, this, [this](bool mostra) {
        for (TFormChildEditor *f : finestre())
            f->RichViewEdit->impostaGriglia(mostra);
    });
    nuovaAzione("ActionProprietaTabella", "Proprietà...", "Proprietà della tabella", [this] {
        QTextEdit *e = ActiveEditor();
        QTextTable *t = e ? e->textCursor().currentTable() : nullptr;
        // With no document nothing is said; with a document but the caret outside a table the user
        // is told where to put it. On OK the dialog's format replaces that of the whole table.
        if (!t) {
            if (e)
                MessaggioDlg(QStringLiteral("Posizionare il cursore in una tabella."), mtInformation, mbOK, 0);
            return;
        }
        DialogoProprietaTabella d(t->format(), this);
        if (d.exec() == QDialog::Accepted)
            t->setFormat(d.formato());
    });

    // Finestra
    nuovaAzione("ActionNuova", "Nuova", "Nuovo documento", [this] { ActionNuovoExecute(); }, false);
    nuovaAzione("ActionCascata", "Disponi a Cascata", "Dispone le finestre a cascata",
                [this] { m_area->cascadeSubWindows(); });
    nuovaAzione("ActionAffiancaOrizzontalmente", "Affianca Orizzontalmente", "Affianca le finestre una sopra l'altra",
                [this] {
                    // One under the other, across the whole width.
                    const QList<QMdiSubWindow *> elenco = m_area->subWindowList();
                    if (elenco.isEmpty())
                        return;
                    // The height is shared in whole pixels, and the test above keeps the divisor
                    // from being zero. Three windows in a height of 1000 get 333 each, at 0, 333
                    // and 666, and one pixel stays free at the bottom.
                    const int h = m_area->viewport()->height() / int(elenco.size());
                    for (int i = 0; i < elenco.size(); ++i) {
                        // Document windows are opened maximized and may have been minimized since:
                        // they go back to the normal state first, so that the geometry set next is
                        // the one that shows.
                        elenco[i]->showNormal();
                        elenco[i]->setGeometry(0, i * h, m_area->viewport()->width(), h);
                    }
                });
    nuovaAzione("ActionAffiancaVerticalmente", "Affianca Verticalmente", "Affianca le finestre una accanto all'altra",
                [this] {
                    const QList<QMdiSubWindow *> elenco = m_area->subWindowList();
                    if (elenco.isEmpty())
                        return;
                    // The same division as above, on the width: two windows in 1001 pixels get 500
                    // each, at 0 and 500, over the full height.
                    const int w = m_area->viewport()->width() / int(elenco.size());
                    for (int i = 0; i < elenco.size(); ++i) {
                        elenco[i]->showNormal();
                        elenco[i]->setGeometry(i * w, 0, w, m_area->viewport()->height());
                    }
                });
    nuovaAzione("ActionMinimizzaTutte", "Minimizza tutte", "Riduce a icona tutte le finestre", [this] {
        for (QMdiSubWindow *w : m_area->subWindowList())
            w->showMinimized();
    });
    nuovaAzione("ActionChiudiFinestra", "Chiudi", "Chiude la finestra attiva", [this] { ActionChiudiExecute(); });
}

// Arranges actions that already exist; the only command created here is the field menu. The same
// QAction object goes into menu, bar and context menu, so enabling, checking or hiding it once
// changes it in all of them.
void TFormEditorPrincipale::creaMenu()
{
    auto a = [this](const char *nome) { return m_azioni.value(QString::fromLatin1(nome)); };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({a("ActionNuovo"), a("ActionApri"), a("ActionChiudi")});
    file->addSeparator();
    file->addActions({a("ActionSalva"), a("ActionSalvaConNome"), a("ActionEsportaPdf")});
    file->addSeparator();
    file->addActions({a("ActionImpostaPagina"), a("ActionAnteprima"), a("ActionStampa")});

    QMenu *modifica = menuBar()->addMenu(QStringLiteral("&Modifica"));
    modifica->addActions({a("ActionAnnulla"), a("ActionRipeti")});
    modifica->addSeparator();
    modifica->addActions({a("ActionTaglia"), a("ActionCopia"), a("ActionIncolla")});
    modifica->addSeparator();
    modifica->addAction(a("ActionSelezionaTutto"));
    modifica->addSeparator();
    modifica->addActions({a("ActionTrova"), a("ActionTrovaSuccessivo"), a("ActionSostituisci")});

    QMenu *inserisci = menuBar()->addMenu(QStringLiteral("&Inserisci"));
    inserisci->addActions({a("ActionPageBreak"), a("ActionLineaOrizzontale")});
    inserisci->addSeparator();
    inserisci->addActions({a("ActionInsertDate"), a("ActionSimbolo")});
    inserisci->addSeparator();
    inserisci->addActions({a("ActionInserisciFile"), a("ActionImmagine")});
    // The menu stays empty until CaricaCampi fills it. It does not pass through nuovaAzione, so
    // its menuAction is entered by hand in both lists: m_azioni, for its icon, and m_conDocumento,
    // to be disabled without a document.
    m_menuCampi = new QMenu(QStringLiteral("Inserisci Campo"), this);
    m_menuCampi->setObjectName(QStringLiteral("dxBarCampi"));
    m_azioneCampi = m_menuCampi->menuAction();
    m_azioneCampi->setObjectName(QStringLiteral("InserisciCampo"));
    m_azioni.insert(QStringLiteral("InserisciCampo"), m_azioneCampi);
    m_conDocumento.append(m_azioneCampi);
    inserisci->addAction(m_azioneCampi);

    QMenu *formato = menuBar()->addMenu(QStringLiteral("F&ormato"));
    formato->addActions({a("ActionCarattere"), a("ActionParagrafo"), a("ActionElenchi")});
    formato->addSeparator();
    formato->addAction(a("ActionMaiuscole"));
    formato->addSeparator();
    formato->addActions({a("ActionColoreTesto"), a("ActionColoreSfondo")});

    QMenu *tabella = menuBar()->addMenu(QStringLiteral("T&abella"));
    QMenu *ins = tabella->addMenu(QStringLiteral("Inserisci"));
    ins->addActions({a("ActionInserisciTabella"), a("ActionRigaSopra"), a("ActionRigaSotto"),
                     a("ActionColonnaSinistra"), a("ActionColonnaDestra")});
    QMenu *sel = tabella->addMenu(QStringLiteral("Seleziona"));
    sel->addActions({a("ActionSelezionaTabella"), a("ActionSelezionaRiga"), a("ActionSelezionaColonna"),
                     a("ActionSelezionaCella")});
    QMenu *eli = tabella->addMenu(QStringLiteral("Elimina"));
    eli->addActions({a("ActionEliminaTabella"), a("ActionEliminaRighe"), a("ActionEliminaColonne")});
    tabella->addSeparator();
    QMenu *all = tabella->addMenu(QStringLiteral("Allineamento Celle"));
    all->addActions({a("ActionCelleInAlto"), a("ActionCelleAlCentro"), a("ActionCelleInBasso")});
    tabella->addSeparator();
    tabella->addActions({a("ActionUnisciCelle"), a("ActionDividiCelle")});
    tabella->addSeparator();
    QMenu *bordi = tabella->addMenu(QStringLiteral("Bordi delle Celle"));
    bordi->addActions({a("ActionBordoSinistra"), a("ActionBordoDestra"), a("ActionBordoAlto"), a("ActionBordoBasso"),
                       a("ActionTuttiBordi"), a("ActionNessunBordo")});
    tabella->addSeparator();
    tabella->addAction(a("ActionMostraGriglia"));
    tabella->addSeparator();
    tabella->addAction(a("ActionProprietaTabella"));

    QMenu *finestra = menuBar()->addMenu(QStringLiteral("&Finestra"));
    finestra->addActions({a("ActionNuova"), a("ActionCascata"), a("ActionAffiancaOrizzontalmente"),
                          a("ActionAffiancaVerticalmente"), a("ActionMinimizzaTutte"), a("ActionChiudiFinestra")});
    menuBar()->addMenu(QStringLiteral("&Help"));
}

void TFormEditorPrincipale::creaBarre()
{
    auto a = [this](const char *nome) { return m_azioni.value(QString::fromLatin1(nome)); };
    // Icons are looked up by the command's name, and a command without one keeps its caption. The
    // loop goes over the whole table, so it has to follow creaMenu, which adds the field menu's
    // action.
    for (auto it = m_azioni.cbegin(); it != m_azioni.cend(); ++it)
        if (const QIcon icona = IconaComando(it.key()); !icona.isNull())
            it.value()->setIcon(icona);

    QToolBar *standard = addToolBar(QStringLiteral("Standard"));
    standard->setObjectName(QStringLiteral("Standard"));
    standard->addActions({a("ActionNuovo"), a("ActionApri"), a("ActionSalva"), a("ActionStampa")});
    standard->addSeparator();
    standard->addActions({a("ActionTaglia"), a("ActionCopia"), a("ActionIncolla")});
    standard->addSeparator();
    standard->addActions({a("ActionTrova"), a("ActionTrovaSuccessivo"), a("ActionSostituisci")});
    standard->addSeparator();
    standard->addActions({a("ActionAnnulla"), a("ActionRipeti")});
    standard->addSeparator();
    standard->addActions({a("ActionInserisciTabella"), a("ActionProprietaTabella")});

    addToolBarBreak();
    QToolBar *formattazione = addToolBar(QStringLiteral("Formattazione"));
    formattazione->setObjectName(QStringLiteral("Formattazione"));
    cbFontName = new QComboBox;
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setEditable(true);
    // Typed text must not become an item of the list: ActionFontNameChangeExecute accepts a font
    // only if findText finds it there, and with Qt's usual policy a mistyped name would be added
    // by pressing Enter and then accepted. The size box follows the same policy.
    cbFontName->setInsertPolicy(QComboBox::NoInsert);
    cbFontName->setFixedWidth(128);
    for (const QString &nome : FontDocumenti()) {
        cbFontName->addItem(nome);
        // The item carries its own font, so the open list shows the name written in that typeface.
        cbFontName->setItemData(cbFontName->count() - 1, QFont(nome), Qt::FontRole);
    }
    cbFontName->setCurrentText(QStringLiteral("Times New Roman"));
    cbFontName->setToolTip(QStringLiteral("Tipo di carattere"));
    cbFontSize = new QComboBox;
    cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    cbFontSize->setEditable(true);
    cbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cbFontSize->setFixedWidth(39 + 14);
    for (const char *d : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        cbFontSize->addItem(QString::fromLatin1(d));
    cbFontSize->setCurrentText(QStringLiteral("10"));
    cbFontSize->setToolTip(QStringLiteral("Dimensione del carattere"));
    // activated is emitted for a choice made by the user and not when the program changes the
    // current item; returnPressed covers text typed in the box. The four connections lead to the
    // same method, which reads both boxes.
    connect(cbFontName, &QComboBox::activated, this, [this] { ActionFontNameChangeExecute(); });
    connect(cbFontSize, &QComboBox::activated, this, [this] { ActionFontNameChangeExecute(); });
    connect(cbFontName->lineEdit(), &QLineEdit::returnPressed, this, [this] { ActionFontNameChangeExecute(); });
    connect(cbFontSize->lineEdit(), &QLineEdit::returnPressed, this, [this] { ActionFontNameChangeExecute(); });
    formattazione->addWidget(cbFontName);
    formattazione->addWidget(cbFontSize);
    formattazione->addActions({a("ActionIngrandisci"), a("ActionRiduci")});
    formattazione->addSeparator();
    formattazione->addActions({a("ActionGrassetto"), a("ActionCorsivo"), a("ActionSottolineato")});
    formattazione->addSeparator();
    formattazione->addActions({a("ActionAllineaSinistra"), a("ActionCentra"), a("ActionAllineaDestra"),
                               a("ActionGiustifica")});
    formattazione->addSeparator();
    formattazione->addActions({a("ActionNumerazione"), a("ActionPuntiElenco"), a("ActionRiduciRientro"),
                               a("ActionAumentaRientro")});
    formattazione->addSeparator();
    formattazione->addActions({a("ActionColoreTesto"), a("ActionColoreSfondo")});

    addToolBarBreak();
    QToolBar *tabelle = addToolBar(QStringLiteral("Tabelle"));
    tabelle->setObjectName(QStringLiteral("Tabelle"));
    tabelle->addActions({a("ActionUnisciCelle"), a("ActionDividiCelle"), a("ActionMostraGriglia")});
    tabelle->addSeparator();
    tabelle->addActions({a("ActionRigaSopra"), a("ActionRigaSotto"), a("ActionColonnaSinistra"),
                         a("ActionColonnaDestra"), a("ActionEliminaRighe"), a("ActionEliminaColonne")});
    tabelle->addSeparator();
    tabelle->addActions({a("ActionCelleInAlto"), a("ActionCelleAlCentro"), a("ActionCelleInBasso")});
    tabelle->addSeparator();
    tabelle->addActions({a("ActionBordoSinistra"), a("ActionBordoDestra"), a("ActionBordoAlto"),
                         a("ActionBordoBasso"), a("ActionTuttiBordi"), a("ActionNessunBordo")});

    m_barraCampi = addToolBar(QStringLiteral("Campi"));
    m_barraCampi->setObjectName(QStringLiteral("Campi"));
    m_barraCampi->addAction(m_azioneCampi);
}

// Fills the field menu from the program's list. It needs the menu from creaMenu and the bar from
// creaBarre. Nothing here empties the menu first, so a second call would add its entries after
// those already present.
void TFormEditorPrincipale::CaricaCampi(const QString &percorso)
{
    QList<GruppoCampi> gruppi;
    if (!CaricaFileCampi(percorso, &gruppi)) {
        // Without the list the editor works all the same, only without fields.
        removeToolBar(m_barraCampi);
        // Deleting the bar leaves m_azioneCampi alive, since it belongs to m_menuCampi. Hiding it
        // removes the entry from the Inserisci menu too, and the context menu tests isVisible()
        // before adding it. It also leaves m_conDocumento, as there is nothing left to enable.
        delete m_barraCampi;
        m_barraCampi = nullptr;
        m_azioneCampi->setVisible(false);
        m_conDocumento.removeAll(m_azioneCampi);
        return;
    }
    auto voce = [this](QMenu *menu, const QString &campo) {
        // "&" in a field name is a letter, not a shortcut mark.
        QAction *a = menu->addAction(QString(campo).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The caption has its "&" doubled, so the plain name is kept beside it as data, and the
        // handler captures the plain name as well. A field "Nome & Cognome" has the caption "Nome
        // && Cognome", is shown with a single "&", and is inserted as it was written in the list.
        a->setData(campo);
        connect(a, &QAction::triggered, this, [this, campo] { InserisciCampoScelto(campo); });
    };
    for (const GruppoCampi &g : std::as_const(gruppi)) {
        // Fields of a group marked principale go straight into the field menu; another group gets
        // a submenu with its title. The entry for defining a field is added after the loop, so it
        // stays at the bottom.
        QMenu *menu = m_menuCampi;
        if (!g.principale)
            menu = m_menuCampi->addMenu(QString(g.titolo).replace(QLatin1Char('&'), QLatin1String("&&")));
        for (const QString &campo : g.campi)
            voce(menu, campo);
    }
    voce(m_menuCampi, VoceDefinisciCampo());
}

// Inserts the field picked from the menu. An ordinary entry is itself the field's name; one for
// which VoceChiedeNome is true asks the user for it. Cancelling, or an answer made only of blanks,
// inserts nothing. The editor is tested first, so the question does not appear without a document.
void TFormEditorPrincipale::InserisciCampoScelto(const QString &voce)
{
    QTextEdit *e = ActiveEditor();
    if (!e)
        return;
    QString nome = voce;
    if (VoceChiedeNome(voce)) {
        QString risposta;
        if (!ChiediTesto(QStringLiteral("Inserimento di un campo personalizzato"), QStringLiteral("Nome del campo"),
                         QString(), &risposta))
            return;
        if (risposta.trimmed().isEmpty())
            return;
        // Blanks around the name are the user's and stay inside the guillemets.
        nome = risposta;
    }
    conCursore([&](QTextCursor &c) { InserisciCampo(c, nome); });
}

// Creates a document window, connects it to the bars and makes it the active one. The window is
// still without content or file name: callers go on with nuovo() or apri(). addSubWindow hands the
// window to the area, and it deletes itself when closed.
TFormChildEditor *TFormEditorPrincipale::NewChildWindow(const QString &titolo)
{
    auto *f = new TFormChildEditor;
    m_area->addSubWindow(f);
    f->setWindowTitle(titolo);
    f->RichViewEdit->impostaGriglia(azione(QStringLiteral("ActionMostraGriglia"))->isChecked());
    // Emitted after a successful apri and after a save that makes the file the window's own. The
    // title matters beyond its looks: puoChiudere quotes it in its question and ActionNuovoExecute
    // collects the titles to choose a new name.
    connect(f, &TFormChildEditor::fileCambiato, this, [this, f](const QString &percorso) {
        f->setWindowTitle(QFileInfo(percorso).fileName());
        aggiornaStato();
    });
    // The editor's own menu: what the bars offer, at the mouse.
    f->RichViewEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(f->RichViewEdit, &QWidget::customContextMenuRequested, this, [this, f](const QPoint &punto) {
        QMenu menu;
        auto a = [this](const char *nome) { return m_azioni.value(QString::fromLatin1(nome)); };
        menu.addActions({a("ActionTaglia"), a("ActionCopia"), a("ActionIncolla")});
        menu.addSeparator();
        menu.addActions({a("ActionCarattere"), a("ActionParagrafo"), a("ActionElenchi")});
        // The table commands are offered only with the caret inside a table. The menu is a local
        // object, but the actions belong to the main window and survive it.
        if (f->RichViewEdit->textCursor().currentTable()) {
            menu.addSeparator();
            menu.addActions({a("ActionRigaSopra"), a("ActionRigaSotto"), a("ActionColonnaSinistra"),
                             a("ActionColonnaDestra")});
            menu.addActions({a("ActionEliminaRighe"), a("ActionEliminaColonne")});
            menu.addSeparator();
            menu.addActions({a("ActionUnisciCelle"), a("ActionDividiCelle"), a("ActionProprietaTabella")});
        }
        if (m_azioneCampi->isVisible()) {
            menu.addSeparator();
            menu.addAction(m_azioneCampi);
        }
        // For a scroll area such as the text editor Qt gives this position relative to the
        // viewport, so it is the viewport that converts it to screen coordinates.
        menu.exec(f->RichViewEdit->viewport()->mapToGlobal(punto));
    });
    // Windows in the background can emit these signals too. The comparison with m_attiva keeps
    // them from showing their own font or check marks on bars that describe the active document.
    connect(f->RichViewEdit, &QTextEdit::currentCharFormatChanged, this, [this, f] {
        if (f == m_attiva)
            aggiornaCombo();
    });
    connect(f->RichViewEdit, &QTextEdit::cursorPositionChanged, this, [this, f] {
        if (f == m_attiva)
            aggiornaStato();
    });
    // destroyed is emitted while the window is still being taken apart. The refresh is queued so
    // that it runs from the event loop, after the destruction is over, and then chooses another
    // active document or disables the commands.
    connect(f, &QObject::destroyed, this, [this] { QMetaObject::invokeMethod(this, [this] { aggiornaStato(); }, Qt::QueuedConnection); });
    f->showMaximized();
    m_area->setActiveSubWindow(f);
    // Called directly as well as through subWindowActivated, so that m_attiva is this window when
    // the method returns, whether or not the area has emitted its signal by then. Callers can use
    // the commands at once.
    attivata(f);
    return f;
}

// m_attiva has to be set first: the find dialog, the font boxes and the command states below take
// their document from it through ActiveEditor(). The find dialog is moved to the new document even
// while it is hidden.
void TFormEditorPrincipale::attivata(TFormChildEditor *finestra)
{
    m_attiva = finestra;
    if (m_trova)
        m_trova->impostaEditor(ActiveEditor());
    aggiornaCombo();
    aggiornaStato();
    if (finestra)
        finestra->RVRuler->update();
}

// Brings the commands in line with the active document, and first makes sure that there is one: a
// window no longer listed is dropped and the newest one left takes its place. Call it after a
// change to the set of windows or to the caret.
void TFormEditorPrincipale::aggiornaStato()
{
    // A window being closed is still listed while its close runs.
    if (m_attiva && !m_area->subWindowList().contains(m_attiva))
        m_attiva = nullptr;
    if (!m_attiva) {
        const QList<TFormChildEditor *> elenco = finestre();
        if (!elenco.isEmpty())
            m_attiva = elenco.last();
    }
    const bool documento = m_attiva != nullptr;
    // Disabling an action also turns off its shortcut, so Ctrl+S or F3 do nothing while no
    // document is open.
    for (QAction *a : std::as_const(m_conDocumento))
        a->setEnabled(documento);
    if (cbFontName) {
        cbFontName->setEnabled(documento);
        cbFontSize->setEnabled(documento);
    }
    // With no document the check marks stay as they were; the actions that carry them are
    // disabled, and the next document sets them again.
    if (!documento)
        return;
    const QTextCursor c = m_attiva->RichViewEdit->textCursor();
    for (auto it = m_statoStile.cbegin(); it != m_statoStile.cend(); ++it)
        it.key()->setChecked(it.value()(m_attiva->RichViewEdit->currentCharFormat()));
    const Qt::Alignment al = c.blockFormat().alignment();
    // Left is what remains when none of the other three bits is set, so a paragraph that was never
    // aligned counts as left-aligned. The other buttons test their own bit and ignore
    // AlignAbsolute.
    m_azioni.value("ActionAllineaSinistra")->setChecked(!(al & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
    m_azioni.value("ActionCentra")->setChecked(al & Qt::AlignHCenter);
    m_azioni.value("ActionAllineaDestra")->setChecked(al & Qt::AlignRight);
    m_azioni.value("ActionGiustifica")->setChecked(al & Qt::AlignJustify);
}

// Shows the caret's font in the two boxes. UpdatingCombos is true while they are being filled, and
// ActionFontNameChangeExecute returns at once in that time: a change made by the program is not
// applied to the text as if the user had chosen it.
void TFormEditorPrincipale::aggiornaCombo()
{
    QTextEdit *e = ActiveEditor();
    if (!e || !cbFontName)
        return;
    UpdatingCombos = true;
    const QTextCharFormat f = e->currentCharFormat();
    const QStringList famiglie = f.fontFamilies().toStringList();
    // A format holds a family or a size only if it was set explicitly. Text without them is drawn
    // in the document's default font, so that is what the boxes show; a missing size is read as 0.
    const QString nome = famiglie.isEmpty() ? e->document()->defaultFont().family() : famiglie.first();
    // The comparison ignores case. A font that is not in the list, as can happen with a document
    // from another computer, is shown as plain text in the box and not added to the items.
    const int indice = cbFontName->findText(nome, Qt::MatchFixedString);
    if (indice >= 0)
        cbFontName->setCurrentIndex(indice);
    else
        cbFontName->setEditText(nome);
    // Setting the text can leave the box scrolled to its end; going back to position 0 shows the
    // beginning of a long name in this narrow box.
    cbFontName->lineEdit()->setCursorPosition(0);
    double punti = f.fontPointSize();
    if (punti <= 0)
        punti = e->document()->defaultFont().pointSizeF();
    cbFontSize->setCurrentText(QString::number(punti));
    UpdatingCombos = false;
}

// Name and size are checked and applied together: choosing a font also gives the selection the
// size shown. A typed "arial" is found without regard to case, and the spelling of the list is the
// one applied. Sizes such as "0", "12,5" or "2000" are refused with a beep and change nothing.
void TFormEditorPrincipale::ActionFontNameChangeExecute()
{
    QTextEdit *e = ActiveEditor();
    if (UpdatingCombos || !e)
        return;
    const int indice = cbFontName->findText(cbFontName->currentText(), Qt::MatchFixedString);
    bool ok = false;
    const int punti = cbFontSize->currentText().trimmed().toInt(&ok);
    // A name not in the list, or a size that is not a whole number of points: nothing is applied.
    if (indice < 0 || !ok || punti <= 0 || punti > 1638) {
        QApplication::beep();
        return;
    }
    QTextCharFormat f;
    f.setFontFamilies(QStringList{cbFontName->itemText(indice)});
    f.setFontPointSize(punti);
    e->mergeCurrentCharFormat(f);
    e->setFocus();
}

// The titles are collected before the new window exists, so that NomeNuovoDocumento sees only the
// names already in use.
void TFormEditorPrincipale::ActionNuovoExecute()
{
    QStringList titoli;
    for (TFormChildEditor *f : finestre())
        titoli.append(f->windowTitle());
    const QString nome = NomeNuovoDocumento(titoli);
    TFormChildEditor *f = NewChildWindow(nome);
    // The name must be set before nuovo(), which records the file of that name, and the
    // fingerprint of what is on disk there, as the state known to the window. nuovo() also marks
    // the document as not registered, so its first save asks where to put it.
    f->impostaNomeFile(nome);
    f->nuovo();
}

void TFormEditorPrincipale::ActionApriExecute()
{
    RichiestaFile r;
    r.modo = RichiestaFile::Apri;
    r.titolo = QStringLiteral("Apri");
    r.filtro = QStringLiteral("RichView Files (*.rvf);;Pagine HTML (*.html *.htm);;Testo semplice (*.txt);;"
                              "Tutti i file (*)");
    r.suffissoPredefinito = QStringLiteral("rvf");
    // The window starts with an empty title and an empty document. When apri succeeds it emits
    // fileCambiato, and the handler connected in NewChildWindow puts the file name in the title.
    TFormChildEditor *f = NewChildWindow(QString());
    f->nuovo();
    const QString scelto = ScegliFile(r);
    if (scelto.isEmpty())
        return;
    f->apri(scelto);
}

// close() goes through the window's closeEvent, which asks about unsaved changes; if the user
// cancels, the window stays open.
void TFormEditorPrincipale::ActionChiudiExecute()
{
    if (TFormChildEditor *f = finestraAttiva())
        f->close();
}

// Opens the first document from the command line arguments: none gives a new document, and those
// after the first are ignored. A path that is not an existing file leaves an empty document under
// that name, and saving it for the first time asks where.
void TFormEditorPrincipale::FormShow(const QStringList &argomenti)
{
    if (argomenti.isEmpty()) {
        ActionNuovoExecute();
        return;
    }
    const QString percorso = argomenti.first();
    TFormChildEditor *f = NewChildWindow(QFileInfo(percorso).fileName());
    f->impostaNomeFile(percorso);
    f->nuovo();
    if (QFileInfo(percorso).isFile())
        f->apri(percorso);
}

void TFormEditorPrincipale::ActionPageBreakExecute()
{
    conCursore([](QTextCursor &c) { InserisciInterruzionePagina(c); });
}

void TFormEditorPrincipale::ActionInsertDateExecute()
{
    // The date goes in as ordinary text and does not change later: 5 March 2024 becomes
    // 05/03/2024. If there is a selection, the date replaces it.
    conCursore([](QTextCursor &c) { c.insertText(Oggi().toString(QStringLiteral("dd/MM/yyyy"))); });
}

// One dialog serves finding and replacing, for every document: it is created at the first use,
// then kept and pointed at the active editor. It is shown without blocking, so the user can work
// in the text while it is open.
void TFormEditorPrincipale::apriTrova(bool sostituisci)
{
    QTextEdit *e = ActiveEditor();
    if (!e)
        return;
    if (!m_trova)
        m_trova = new DialogoTrova(this);
    m_trova->impostaEditor(e);
    m_trova->impostaSostituzione(sostituisci);
    const QString selezione = e->textCursor().selectedText();
    // selectedText() marks the end of a paragraph with this separator. A selection within one
    // paragraph is proposed as the text to search; a longer one, or none, leaves the previous
    // search text in the field.
    if (!selezione.isEmpty() && !selezione.contains(QChar::ParagraphSeparator))
        m_trova->campoTesto()->setText(selezione);
    m_trova->show();
    m_trova->raise();
    m_trova->activateWindow();
    m_trova->campoTesto()->setFocus();
}

// Sets the list style at the cursor: 0 takes the selected paragraphs out of their list, another
// value is a QTextListFormat style. Inside a list that style is given to the whole list, not only
// to the selected items; elsewhere a new list is created. The edit block makes it a single step of
// the undo history.
void TFormEditorPrincipale::elenco(int stile)
{
    conCursore([stile](QTextCursor &c) {
        c.beginEditBlock();
        if (stile == 0) {
            if (QTextList *l = c.currentList()) {
                QTextBlock b = c.document()->findBlock(c.selectionStart());
                const int fine = c.selectionEnd();
                while (b.isValid() && b.position() <= fine) {
                    l->remove(b);
                    QTextCursor bc(b);
                    // The format is read after remove(), because one read earlier would still tie
                    // the paragraph to the list. Qt adds the list's indent to a paragraph it takes
                    // out, and setting 0 brings the paragraph back to the margin.
                    QTextBlockFormat bf = b.blockFormat();
                    bf.setIndent(0);
                    bc.setBlockFormat(bf);
                    b = b.next();
                }
            }
        } else if (QTextList *l = c.currentList()) {
            QTextListFormat f = l->format();
            f.setStyle(QTextListFormat::Style(stile));
            l->setFormat(f);
        } else {
            QTextListFormat f;
            f.setStyle(QTextListFormat::Style(stile));
            f.setIndent(1);
            c.createList(f);
        }
        c.endEditBlock();
    });
}

// passo is 1 or -1. In a list it changes the level of the whole list, never below 1. Elsewhere it
// moves the left margin by 10 mm: at 96 dpi that is 10 * 96 / 25.4, about 37.8 pixels. The margin
// stops at 0, so reducing one of 20 pixels gives 0 and not -17.8.
void TFormEditorPrincipale::rientro(int passo)
{
    TFormChildEditor *f = finestraAttiva();
    if (!f)
        return;
    const double scatto = 10 * f->RichViewEdit->pixelPerMm();
    conCursore([&](QTextCursor &c) {
        if (QTextList *l = c.currentList()) {
            QTextListFormat lf = l->format();
            lf.setIndent(qMax(1, lf.indent() + passo));
            l->setFormat(lf);
            return;
        }
        QTextBlockFormat bf = c.blockFormat();
        bf.setLeftMargin(qMax(0.0, bf.leftMargin() + passo * scatto));
        c.setBlockFormat(bf);
    });
}

// The new size is computed once, from the format at the caret, and given to the whole selection:
// parts of different sizes end up equal. From 10 points a step up gives 11; at 1 point a step down
// stays at 1, the lower bound.
void TFormEditorPrincipale::dimensione(int passo)
{
    QTextEdit *e = ActiveEditor();
    if (!e)
        return;
    double punti = e->currentCharFormat().fontPointSize();
    if (punti <= 0)
        punti = e->document()->defaultFont().pointSizeF();
    QTextCharFormat f;
    f.setFontPointSize(qBound(1.0, punti + passo, 1638.0));
    e->mergeCurrentCharFormat(f);
    aggiornaCombo();
}

void TFormEditorPrincipale::colore(bool sfondo)
{
    QTextEdit *e = ActiveEditor();
    if (!e)
        return;
    const QTextCharFormat attuale = e->currentCharFormat();
    // The dialog opens on the colour in use. Text without a brush of its own has no colour to
    // show, so white stands for the background and black for the letters.
    const QColor iniziale = sfondo ? (attuale.background().style() != Qt::NoBrush ? attuale.background().color()
                                                                                   : QColor(Qt::white))
                                   : (attuale.foreground().style() != Qt::NoBrush ? attuale.foreground().color()
                                                                                   : QColor(Qt::black));
    const QColor c = QColorDialog::getColor(iniziale, this,
                                            sfondo ? QStringLiteral("Colore di sfondo del testo")
                                                   : QStringLiteral("Colore del testo"));
    // An invalid colour is how QColorDialog reports that it was cancelled: the text keeps its
    // colour.
    if (!c.isValid())
        return;
    QTextCharFormat f;
    if (sfondo)
        f.setBackground(c);
    else
        f.setForeground(c);
    e->mergeCurrentCharFormat(f);
}

// Closes the documents one at a time, making each active first so that the user sees which one the
// question is about. If one refuses, the program stays open, but the documents closed before it
// remain closed. A closed window is deleted later by the event loop, so the pointers in the list
// stay valid during the loop.
void TFormEditorPrincipale::closeEvent(QCloseEvent *evento)
{
    // Every document is offered for saving; one the user keeps open keeps the program open.
    for (TFormChildEditor *f : finestre()) {
        m_area->setActiveSubWindow(f);
        if (!f->close()) {
            evento->ignore();
            return;
        }
    }
    evento->accept();
}
