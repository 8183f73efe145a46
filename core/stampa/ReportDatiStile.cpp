/*
 * Sends a finished report, or any drawing callback, to a printer, a PDF file or the preview
 * window. StampaReport wraps disegnaReport in a callback for StampaDiretta, which picks the
 * printer and turns to scriviPdfReport when there is none; SalvaReportPDF goes to scriviPdfReport
 * directly. The callback opens its own painter, so a page layout has to be set on the device
 * before it runs. Failures travel as text to riferisci. The printer factory g_fabbrica is the
 * state shared between calls.
 */
#include "core/stampa/ReportDatiStile.h"
#include "core/avvio/Globali.h"
#include "core/stampa/FrmPreview.h"
#include "core/stampa/ReportWriter.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {

// Empty until ImpostaFabbricaStampante sets it; an empty function tests false, which sends
// CreaStampante to ApriStampante.
FabbricaStampante g_fabbrica;

QString titoloLavoro(const QString &titolo)
{
    return titolo.isEmpty() ? NomeProdottoStampe() : titolo;
}

QString percorsoVisibile(const QString &percorso)
{
    return QDir::toNativeSeparators(percorso);
}

// With errore given the text is only stored and no dialog opens, so the caller must show it or it
// is lost.
void riferisci(const QString &testo, TipoDialogo tipo, QString *errore)
{
    if (errore)
        *errore = testo;
    else
        MessaggioDlg(testo, tipo, mbOK, 0);
}

// The save dialog of a PDF file. '' when the user cancels, or refuses to
// replace an existing file.
QString chiediFilePdf(const QString &titolo, const QString &nomeProposto)
{
    RichiestaFile richiesta;
    richiesta.modo = RichiestaFile::Salva;
    richiesta.titolo = titolo;
    richiesta.filtro = QStringLiteral("Pdf file (*.pdf *.Pdf)");
    richiesta.suffissoPredefinito = QStringLiteral("pdf");
    richiesta.scopo = ScopoFile::Pdf;
    richiesta.cartellaIniziale = CartellaProposta(ScopoFile::Pdf);
    richiesta.nomeIniziale = NomeFileDaTitolo(nomeProposto) + QStringLiteral(".pdf");
    richiesta.cartellaDeveEsistere = true;
    QString nome = ScegliFile(richiesta);
    if (nome.isEmpty())
        return QString();
    // The suffix is added before the existence check, so the check looks at the file that will be
    // written: "visita" is tested as "visita.pdf". A name that already has another suffix keeps
    // it.
    if (QFileInfo(nome).suffix().isEmpty())
        nome += QStringLiteral(".pdf");
    if (QFileInfo::exists(nome)
        && MessaggioDlg(QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "), mtConfirmation, mbYes | mbNo, 0)
               != mrYes)
        return QString();
    return nome;
}

// Writes the drawing into the file, whole or not at all: it is written
// aside and renamed into place when complete, so a failure halfway leaves
// any earlier file as it was. '' on success, else what went wrong.
QString scriviPdfReport(const QString &nome, const QString &titolo, const std::optional<QPageLayout> &foglio,
                        const DisegnoStampa &disegna)
{
    QSaveFile file(nome);
    bool riuscita = file.open(QIODevice::WriteOnly);
    if (riuscita) {
        // The inner block ends the writer's life before commit() closes the file under it.
        QPdfWriter pdf(&file);
        pdf.setCreator(NomeProdottoStampe());
        pdf.setTitle(titoloLavoro(titolo));
        // Set before disegna opens its painter, so that the first page already has this size.
        if (foglio)
            pdf.setPageLayout(*foglio);
        riuscita = disegna(pdf);
    }
    // commit() also returns false when an earlier write failed, so a full disk counts as a failure
    // even if disegna returned true.
    if (riuscita)
        riuscita = file.commit();
    else
        file.cancelWriting();
    if (riuscita)
        return QString();
    const QString motivo = file.errorString();
    // An empty result means success, so a failure without text must return something: "-", which
    // both callers turn back into a message with no reason line.
    return motivo.isEmpty() ? QStringLiteral("-") : motivo;
}

// The report's pages on a device the painter is opened on here.
bool disegnaReport(const TReportWriter &writer, QPagedPaintDevice &dispositivo,
                   const std::function<void(int)> &avanzamento)
{
    QPainter painter;
    if (!painter.begin(&dispositivo))
        return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (avanzamento)
        avanzamento(0);
    // newPage() comes between pages only, as begin() has already opened the first: three pages
    // call it twice, and avanzamento hears 0, 1, 2, 3.
    for (int i = 0; i < writer.numeroPagine(); ++i) {
        if (i > 0)
            dispositivo.newPage();
        writer.Riproduci(i, painter);
        if (avanzamento)
            avanzamento(i + 1);
    }
    return painter.end();
}

} // namespace

QString NomeProdottoStampe()
{
    return NomeVariante();
}

// "Visita 12/03" gives "Visita 12-03". Trimming comes after the replacement, so a line break at
// the end stays as "-"; a title of blanks falls back to the product's name.
QString NomeFileDaTitolo(const QString &titolo)
{
    QString nome = titolo;
    for (QChar &c : nome)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('-');
    nome = nome.trimmed();
    return nome.isEmpty() ? NomeProdottoStampe() : nome;
}

void ImpostaFabbricaStampante(FabbricaStampante fabbrica)
{
    g_fabbrica = std::move(fabbrica);
}

std::unique_ptr<QPrinter> CreaStampante(const QString &nomeStampante)
{
    return g_fabbrica ? g_fabbrica(nomeStampante) : ApriStampante(nomeStampante);
}

EsitoStampa StampaDiretta(const LavoroStampa &lavoro, const DisegnoStampa &disegna, QString *errore)
{
    if (errore)
        errore->clear();
    const QString titolo = titoloLavoro(lavoro.titolo);
    bool annullata = false;
    // Two different outcomes: annullata ends the job quietly, while an empty name without it means
    // no printer and leads to the PDF file.
    const QString nome = StampantePerLavoro(&annullata);
    if (annullata)
        return EsitoStampa::Annullata;
    if (nome.isEmpty()) {
        // Where a PDF printer is not installed, this is what stands in for
        // it: the same pages, in a file the user can find.
        const QString file = chiediFilePdf(QStringLiteral("Nessuna stampante installata: salva la stampa in PDF"),
                                           lavoro.nomeFile.isEmpty() ? titolo : lavoro.nomeFile);
        if (file.isEmpty())
            return EsitoStampa::Annullata;
        const QString motivo = scriviPdfReport(file, titolo, lavoro.foglio, disegna);
        if (!motivo.isEmpty()) {
            // Both places are filled by one arg() call, so a "%2" inside the file's path is not
            // taken for a placeholder.
            riferisci(QStringLiteral("Impossibile salvare la stampa nel file \"%1\".%2")
                          .arg(percorsoVisibile(file), motivo == QLatin1String("-") ? QString() : QStringLiteral("\n") + motivo),
                      mtError, errore);
            return EsitoStampa::NonRiuscita;
        }
        // Shown even when errore was given: the job succeeded, so errore stays empty and the
        // caller would not know of the file.
        MessaggioDlg(QStringLiteral("Nessuna stampante installata: la stampa è stata salvata nel file\n\"%1\".")
                         .arg(percorsoVisibile(file)),
                     mtInformation, mbOK, 0);
        return EsitoStampa::SalvataInPdf;
    }

    std::unique_ptr<QPrinter> stampante = CreaStampante(nome);
    bool riuscita = false;
    if (stampante && stampante->isValid()) {
        if (lavoro.foglio) {
            // Positions are measured from the paper's corner, so the printer
            // must not shift the page by margins of its own.
            stampante->setPageSize(lavoro.foglio->pageSize());
            stampante->setPageOrientation(lavoro.foglio->orientation());
            stampante->setFullPage(true);
        }
        stampante->setDocName(titolo);
        stampante->setCreator(NomeProdottoStampe());
        // The printer's state is read after the drawing, since a job can end in error although
        // every page was drawn.
        riuscita = disegna(*stampante) && stampante->printerState() != QPrinter::Error;
    }
    if (!riuscita) {
        riferisci(QStringLiteral("Impossibile stampare sulla stampante \"%1\".").arg(nome), mtError, errore);
        return EsitoStampa::NonRiuscita;
    }
    return EsitoStampa::Stampata;
}

bool StampaReport(const TReportWriter &writer, bool stampa, QString *errore,
                  const std::function<void(int pagineFatte)> &avanzamento)
{
    if (errore)
        errore->clear();
    // False with an empty errore means nothing was printed by choice: stampa was false or the user
    // cancelled. Only a failure leaves text there.
    if (!stampa)
        return false;
    LavoroStampa lavoro;
    lavoro.titolo = writer.titolo();
    lavoro.nomeFile = writer.nomeFile();
    lavoro.foglio = writer.layoutPagina();
    const EsitoStampa esito = StampaDiretta(
        lavoro, [&](QPagedPaintDevice &d) { return disegnaReport(writer, d, avanzamento); }, errore);
    return esito == EsitoStampa::Stampata || esito == EsitoStampa::SalvataInPdf;
}

bool SalvaReportPDF(const TReportWriter &writer, const QString &nomeFile, QString *errore)
{
    if (errore)
        errore->clear();
    // A name passed by the caller skips the dialog, and with it the question about replacing an
    // existing file.
    const QString nome =
        nomeFile.isEmpty() ? chiediFilePdf(QStringLiteral("Salva in PDF"),
                                           writer.nomeFile().isEmpty() ? titoloLavoro(writer.titolo()) : writer.nomeFile())
                           : nomeFile;
    if (nome.isEmpty())
        return false;
    const QString motivo = scriviPdfReport(nome, writer.titolo(), writer.layoutPagina(),
                                           [&](QPagedPaintDevice &d) { return disegnaReport(writer, d, {}); });
    if (motivo.isEmpty())
        return true;
    riferisci(QStringLiteral("Impossibile salvare il report nel file \"%1\".%2")
                  .arg(percorsoVisibile(nome), motivo == QLatin1String("-") ? QString() : QStringLiteral("\n") + motivo),
              mtError, errore);
    return false;
}

void AnteprimaReport(const TReportWriter &writer)
{
    // The window is local and exec() blocks until it closes, so the writer need only live as long
    // as this call.
    TfrmPreview anteprima(writer, QApplication::activeWindow());
    anteprima.exec();
}
