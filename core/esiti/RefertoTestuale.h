#pragma once
#include <QByteArray>
#include <QString>
class QTextDocument;

// The free-text report of an outcome: a document of ours scrambled with the
// program's key (core/routine/Codifica.h), one file per outcome named by
// NomeFileRefertoTestuale. The plain document never touches the disk.

// The document's bytes scrambled, and back. Decoding fails (false, Italian
// message, doc left empty) when the bytes are not a report of ours.
QByteArray CodificaReferto(const QTextDocument *doc);
bool DecodificaReferto(QTextDocument *doc, QByteArray dati, QString *errore);

// A report is empty when no paragraph, table cell included, holds non-blank
// text, and it holds no image and no table.
bool RefertoVuoto(const QTextDocument *doc);

enum class LetturaReferto { Assente, Letto, Illeggibile };
// Reads the report of the outcome (current patient) into doc. A missing file
// leaves doc empty; an unreadable one leaves doc empty, the file untouched, and
// says why in errore.
LetturaReferto CaricaRefertoTestuale(QTextDocument *doc, int idEsitoGen, QString *errore);
// An empty report deletes the file (a missing one is no error); any other is
// written scrambled and atomically. False with an Italian message on failure.
bool SalvaRefertoTestuale(const QTextDocument *doc, int idEsitoGen, QString *errore);

// The plain text of a document: a line per paragraph in document order
// (table cells included), a horizontal rule as 100 "-", each line ending CR LF.
QString TestoDocumentoReferto(const QTextDocument *doc);
// The plain text of an outcome's report (current patient); '' when it has
// none or it cannot be read.
QString TestoRefertoEsito(int idEsitoGen);
