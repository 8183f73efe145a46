#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;

// The installed printers and the one the program currently prints on.
// Tests replace the list so they do not depend on the machine's print
// system.
QStringList ElencoStampanti();
// The printer the print system names as its default ('' when none is set,
// which a queue added without making it the default leaves).
QString StampantePredefinita();
// The printer the program prints on: the one chosen last
// (ImpostaStampanteCorrente) while it is still installed, else the system's
// default, else the first installed one; '' only when none is installed.
QString StampanteCorrente();
void ImpostaStampanteCorrente(const QString &nome);
// The printer chosen for a kind of document, about to be printed on: it
// becomes current when installed; otherwise the request is remembered for
// StampantePerLavoro. tipo names the kind in the question that may follow
// ("dei certificati e dei documenti"); memorizza receives the printer the
// user chooses there, to keep it as the kind's printer.
void RichiediStampante(const QString &nome, const QString &tipo = QString(),
                       std::function<void(const QString &)> memorizza = {});
// The printer the next job goes to: StampanteCorrente(), except when the
// printer requested for the document is not installed and the system has no
// default to stand in for it: then the user chooses one in the print dialog
// ("Stampa", the installed printers, the first one proposed; with a kind,
// the dialog says that the choice becomes the kind's printer, and the
// request's memorizza receives it). '' when none is installed, or when the
// user cancels (annullata is then set, and nothing is kept).
QString StampantePerLavoro(bool *annullata = nullptr);
// The printer of that name, ready to be drawn on (a scripted printer writes
// what it receives into a PDF file of its own, see below).
std::unique_ptr<QPrinter> ApriStampante(const QString &nome);

// ---- Scripted printers (tests) ----------------------------------------------

// Replaces the installed printers; the first becomes the default.
void SimulaStampanti(const QStringList &nomi);
// Replaces the installed printers with that default ('' for none).
void SimulaStampanti(const QStringList &nomi, const QString &predefinita);
void RipristinaStampantiDiSistema();

// A job a scripted printer received: the printer, the job's name, and the
// pages as a PDF file (kept until the scripted list is replaced).
struct StampaRicevuta {
    QString stampante;
    QString titolo;
    QString filePdf;
};
// The jobs finished since the scripted list was set, oldest first.
QList<StampaRicevuta> StampeRicevute();
