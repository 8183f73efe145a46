#pragma once
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class TReportWriter;

// Where a drawn report goes: the current printer, a PDF file or the preview
// window. The writer stays the caller's; it can be sent to several outputs
// in a row.

// Prints on the current printer (platform/Stampanti.h). Nothing is printed
// when stampa is false or no printer is current. True when the pages went to
// the printer; a printer that cannot be opened is reported to the user, or,
// when errore is given, described there for the caller to report under its
// own sentence.
bool StampaReport(const TReportWriter &writer, bool stampa, QString *errore = nullptr);

// Writes the report as a PDF file. With no name the user chooses one ("Salva
// in PDF"); an existing file chosen there is overwritten only when the user
// agrees. The file is replaced whole or not at all. False, and nothing
// written, when the user cancels or refuses, or when the file cannot be
// written (reported to the user; when errore is given, described there
// instead, and left empty when the user cancelled or refused).
bool SalvaReportPDF(const TReportWriter &writer, const QString &nomeFile = QString(), QString *errore = nullptr);

// Shows the report in the preview window, modally.
void AnteprimaReport(const TReportWriter &writer);

// Makes the QPrinter a report is printed on, given the printer's name. The
// program's own opens that printer; tests hand back one that writes a PDF
// file. An empty function restores the program's own.
using FabbricaStampante = std::function<std::unique_ptr<QPrinter>(const QString &nomeStampante)>;
void ImpostaFabbricaStampante(FabbricaStampante fabbrica);
// The printer of that name, through the function above: every direct print
// (reports, filled templates) goes where the tests can read it.
std::unique_ptr<QPrinter> CreaStampante(const QString &nomeStampante);
