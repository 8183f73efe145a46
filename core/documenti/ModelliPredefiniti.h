#pragma once
#include <QString>
#include <QStringList>

class QTextDocument;

// The document templates the program ships: the privacy form, the visit
// report and the fitness judgement, a medical certificate and the
// certificates' header. Their sources are HTML in which every «name» is a
// field placeholder.

// Builds a document from such a source: the text as formatted, each «name»
// an atomic placeholder of that name.
void CreaModelloDaHtml(const QString &html, QTextDocument *doc);

// The templates' paths below the templates folder ("Lavoro/Visita
// Medica.rvf"...), the privacy form first.
QStringList ModelliPredefiniti();

// Writes the shipped templates where the practice has none: every template
// when the templates folder does not exist yet, the header when the
// documents folder lacks it. A file already there is never touched. False,
// with the reason, when one could not be written.
bool InstallaModelliPredefiniti(QString *errore);
