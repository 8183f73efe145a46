#pragma once
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPrinter;
class TReportWriter;

// ---- Direct printing ----------------------------------------------------------

// One job sent straight to the printer, without a print dialog.
struct LavoroStampa {
    // The print job's name and the PDF's title; empty: the product's name.
    QString titolo;
    // Name offered (without ".pdf") when the pages go to a PDF file instead;
    // empty: the title.
    QString nomeFile;
    // The paper, for a drawing measured from the paper's corner (the device
    // is set to the whole sheet); none: the drawing sets the paper itself.
    std::optional<QPageLayout> foglio;
};

enum class EsitoStampa { Stampata, SalvataInPdf, Annullata, NonRiuscita };

// The drawing of a job: it draws every page on the device it is handed
// (opening its own painter); false when it could not.
using DisegnoStampa = std::function<bool(QPagedPaintDevice &dispositivo)>;

// Every command that prints without asking goes through here. The pages go
// to the printer the program prints on (platform/Stampanti.h: the one chosen
// for the kind of document, else the default, else the first installed; the
// user is asked in the print dialog when the one chosen is missing and no
// default stands in for it).
// With no printer installed the same pages are offered as a PDF file: a save
// dialog proposes the job's name in the last folder used (or the user's
// documents folder), and the user is told where the file went; a cancelled
// dialog is no failure. A failure is reported to the user, or, when errore
// is given, described there for the caller to report under its own
// sentence (left empty otherwise).
EsitoStampa StampaDiretta(const LavoroStampa &lavoro, const DisegnoStampa &disegna, QString *errore = nullptr);

// The name a document's title gives its file: characters that no file
// name may hold become "-".
QString NomeFileDaTitolo(const QString &titolo);

// The edition's product name, which print jobs and PDF files carry.
QString NomeProdottoStampe();

// Where a drawn report goes: the current printer, a PDF file or the preview
// window. The writer stays the caller's; it can be sent to several outputs
// in a row.

// Prints through StampaDiretta (so with no printer installed the pages can
// go to a PDF file). Nothing is printed when stampa is false. True when the
// pages went to the printer or to the file; a failure is reported to the
// user, or, when errore is given, described there for the caller to report
// under its own sentence. avanzamento, when given, hears of every page done
// (0 before the first).
bool StampaReport(const TReportWriter &writer, bool stampa, QString *errore = nullptr,
                  const std::function<void(int pagineFatte)> &avanzamento = {});

// Writes the report as a PDF file. With no name the user chooses one ("Salva
// in PDF", proposing the writer's file name, else its title, in the last
// folder used or the user's documents folder); an existing file chosen
// there is overwritten only when the user agrees. The file is replaced
// whole or not at all. False, and nothing written, when the user cancels or
// refuses, or when the file cannot be written (reported to the user; when
// errore is given, described there instead, and left empty when the user
// cancelled or refused).
bool SalvaReportPDF(const TReportWriter &writer, const QString &nomeFile = QString(), QString *errore = nullptr);

// Shows the report in the preview window, modally.
void AnteprimaReport(const TReportWriter &writer);

// Makes the QPrinter a report is printed on, given the printer's name. The
// program's own opens that printer; tests hand back one that writes a PDF
// file. An empty function restores the program's own.
using FabbricaStampante = std::function<std::unique_ptr<QPrinter>(const QString &nomeStampante)>;
void ImpostaFabbricaStampante(FabbricaStampante fabbrica);
// The printer of that name, through the function above (else ApriStampante):
// every direct print (reports, filled templates) goes where the tests can
// read it.
std::unique_ptr<QPrinter> CreaStampante(const QString &nomeStampante);
