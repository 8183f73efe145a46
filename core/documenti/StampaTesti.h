#pragma once
#include <QList>
#include <QString>

class QTextDocument;

// A placeholder of a template that no data source fills: the user (or the
// caller) gives its value.
class TCampoNonStandard
{
public:
    QString Campo;      // the tag as found, guillemets included, case as written
    QString Valore;     // empty until the user or the caller sets it
    int Posizione = 0;  // kept for callers that place values themselves; the fill never needs it
    // The value is the program's own (the visit's fields), not the user's
    // answer: an empty one fills the placeholder with nothing.
    bool Calcolato = false;
};

// Fills the placeholders of a document, table cells included, from the last
// to the first so that positions found stay valid.
// - a tag containing "testo 1" is emptied;
// - the standard fields (GetFieldValueFromDatabase) get their value, an
//   empty one included;
// - collect pass (raccogli true): every other placeholder name is added to
//   lista once, in document order, whatever the case it is written in;
// - apply pass (raccogli false): every occurrence of a name in lista gets
//   the value of its entry; a value of several lines becomes those lines
//   where each placeholder stands; an empty value the program computed
//   (Calcolato) fills it with nothing, while an empty answer of the user,
//   or no entry, leaves the placeholder as written for him. Without a list
//   only the standard fields change.
// Filled text keeps its tag, so a filled document can be filled again.
void FillFields(QTextDocument *doc, QList<TCampoNonStandard> *lista, bool raccogli);

// Loads a template and prints it on the current printer, the job named
// after the file; with riempi the standard fields are filled first. A file
// that cannot be loaded shows "Impossbile trovare il documento " + its path
// and nothing is printed. On that paper a placeholder nobody filled, or
// that the archive holds no value for, is a line to write on by hand. True
// when the pages went to the printer.
bool StampaDocumento(const QString &file, bool riempi);
// StampaDocumento with the standard fields filled.
bool StampaTesto(const QString &file);

// A template made ready to fill: loaded and, when it holds the header mark,
// with the certificates' header (IntestazioneCertificati.rvf of the
// documents folder) at its start. False, with "Impossbile trovare il
// documento " + path in *errore, when the template cannot be read. A
// header that is there but cannot be read is left out, its reason in
// *avvisoIntestazione (empty otherwise); a missing one is simply left out.
bool CaricaModello(QTextDocument *doc, const QString &modello, QString *errore, QString *avvisoIntestazione);
// Saves a filled template in the temporary folder for the document editor,
// under the template's name, always as one of our documents (".rvf").
// *percorso receives the file. False with the reason.
bool SalvaCopiaTemporanea(const QTextDocument *doc, const QString &modello, QString *percorso, QString *errore);

// The privacy-consent form of the archive's templates folder.
QString PercorsoModuloPrivacy();
// Hands the privacy print to the current-patient steps (the caller has
// already chosen the certificate printer).
void CollegaStampaTesti();
