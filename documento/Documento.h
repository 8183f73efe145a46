#pragma once
#include <QByteArray>
#include <QPageLayout>
#include <QString>
class QMimeData; class QPagedPaintDevice; class QTextDocument; class QTextCursor;

// Page layout kept inside the document (A4 portrait, margins in mm: left 10, right 20, top 20, bottom 20 by default).
struct ImpostazionePagina {
    QPageSize::PageSizeId formato = QPageSize::A4;
    QPageLayout::Orientation orientamento = QPageLayout::Portrait;
    double sinistro = 10, destro = 20, superiore = 20, inferiore = 20;  // mm
};
ImpostazionePagina LeggiImpostazionePagina(const QTextDocument *doc);
void ScriviImpostazionePagina(QTextDocument *doc, const ImpostazionePagina &pagina);
// The same layout as Qt sees it, margins in millimetres.
QPageLayout LayoutPagina(const ImpostazionePagina &pagina);

// Makes doc one of ours: default font Times New Roman 10 (style 0 "Normal"), page layout, the placeholder
// handler registered on its layout (call again after QTextDocument::setDocumentLayout). Safe to call twice.
void PreparaDocumento(QTextDocument *doc);

// Our file format (".rvf"): magic + version + content. LeggiDocumento refuses anything else with an
// Italian message in *errore and leaves doc empty-and-prepared; it never crashes on damaged bytes.
QByteArray ScriviDocumento(const QTextDocument *doc);
bool LeggiDocumento(QTextDocument *doc, const QByteArray &dati, QString *errore);

// By extension (case ignored): open .rvf (ours), .html/.htm, .txt; save .rvf, .odt, .html/.htm, .txt, .pdf.
// An .odt is refused on opening with a message saying it can only be written; it carries the page layout.
// Saving goes through QSaveFile. false + Italian message (cause on its own line) on failure.
// An HTML page carries its pictures inside itself (data addresses), so it shows them wherever it goes.
bool ApriDocumento(QTextDocument *doc, const QString &percorso, QString *errore);
bool SalvaDocumento(const QTextDocument *doc, const QString &percorso, QString *errore);
bool EsportaPdf(const QTextDocument *doc, const QString &percorso, QString *errore);
// true when a text file (".txt") holds all the document shows: nothing but
// words in the document's own font, no list, table, picture, field or break.
bool TestoSemplice(const QTextDocument *doc);
// Paginated output at the document's page layout on any paged device (QPrinter, QPdfWriter).
void StampaDocumento(const QTextDocument *doc, QPagedPaintDevice *dispositivo);
// Takes away the pictures between positions da and a that could only be
// drawn as Qt's "broken picture" icon: no source, or a source the document
// cannot load (an address out of reach) or decode. For what is pasted from
// other programs.
void TogliImmaginiIrraggiungibili(QTextDocument *doc, int da, int a);
// Inserts the whole content of another document at the cursor (the certificate header).
void InserisciDocumento(QTextCursor &cursore, const QTextDocument *altro);

// The clipboard in our own format, so that a copied placeholder is pasted as a placeholder (HTML and
// plain text, also put there for other programs, turn it into its text). An editor calls these from
// QTextEdit::createMimeDataFromSelection and insertFromMimeData.
QString TipoMimeDocumento();
QMimeData *MimeDaSelezione(const QTextCursor &cursore);
// false when the data are not ours (the caller then pastes them as usual).
bool InserisciDaMime(QTextCursor &cursore, const QMimeData *dati);
