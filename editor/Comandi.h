#pragma once
#include <QString>
#include <QTextDocument>

class QTextCursor;
class QTextTable;

// Editing commands that work on a cursor, apart from the windows that call
// them, so that they can be checked on a plain document.

// Tables: a new one at the cursor, with thin solid borders, across the text width.
QTextTable *InserisciTabella(QTextCursor &cursore, int righe, int colonne, double bordo = 1);
enum class Lato { Sopra, Sotto, Sinistra, Destra };
bool InserisciRigaColonna(QTextCursor &cursore, Lato lato);
bool EliminaTabella(QTextCursor &cursore);
bool EliminaRighe(QTextCursor &cursore);
bool EliminaColonne(QTextCursor &cursore);
enum class Selezione { Tabella, Riga, Colonna, Cella };
bool SelezionaInTabella(QTextCursor &cursore, Selezione cosa);
// The selected cells become one; false when the selection is not a block of cells.
bool UnisciCelle(QTextCursor &cursore);
// A merged cell goes back to single cells.
bool DividiCelle(QTextCursor &cursore);
// Qt::AlignTop, Qt::AlignVCenter or Qt::AlignBottom for the selected cells (or the caret's).
bool AllineaCelle(QTextCursor &cursore, Qt::Alignment verticale);
enum class Bordo { Sinistra, Destra, Sopra, Sotto, Tutti, Nessuno };
bool BordiCelle(QTextCursor &cursore, Bordo bordo);

// Search: the next match from the cursor (wrapping once round the document).
bool TrovaTesto(QTextCursor &cursore, const QString &testo, QTextDocument::FindFlags opzioni);
// Replaces every match, as one undo step; returns how many.
int SostituisciTutto(QTextDocument *documento, const QString &testo, const QString &nuovo,
                     QTextDocument::FindFlags opzioni);

// A page break before the next paragraph.
void InserisciInterruzionePagina(QTextCursor &cursore);
void InserisciLineaOrizzontale(QTextCursor &cursore);
// Upper case, or lower case when the selection is upper case already.
void CambiaMaiuscole(QTextCursor &cursore);
