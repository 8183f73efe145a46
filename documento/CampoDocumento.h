#pragma once
#include <QList>
#include <QString>
class QTextCursor; class QTextDocument;

// "«" + nome + "»"
QString TestoCampo(const QString &nome);
// Inserts an atomic placeholder «nome» (style "Campi": Arial 10) whose tag is the same text, as one
// undo step; typing after it continues in the normal style.
void InserisciCampo(QTextCursor &cursore, const QString &nome);

// A placeholder found in a document, or text filled into one (which keeps its tag).
struct CampoTrovato {
    int posizione = 0;      // document position of its first character
    int lunghezza = 0;      // characters it spans (1 for an unfilled placeholder)
    QString tag;            // as written, guillemets included ("«Data»")
    bool riempito = false;  // already filled
    bool inTabella = false; // inside a table cell
};
// Every placeholder and filled field in document order, table cells included.
QList<CampoTrovato> TrovaCampi(const QTextDocument *doc);
// Replaces one found field by testo, keeping its tag on the new text (so it can be found and filled
// again). A testo with line breaks becomes paragraphs at that spot. An empty testo leaves an empty
// field that is still found. Positions after it shift: fill from the last field to the first.
void RiempiCampo(QTextDocument *doc, const CampoTrovato &campo, const QString &testo);
// Several fields filled in one go, in one undo step, the layout redone once at the end rather than
// after each field (the order given does not matter). For a filler with many fields.
struct ValoreCampo {
    CampoTrovato campo;
    QString testo;
};
void RiempiCampi(QTextDocument *doc, const QList<ValoreCampo> &valori);
// true when a placeholder of the top level (not in a table) has the tag «intestazione» (case ignored).
bool ContieneIntestazione(const QTextDocument *doc);
