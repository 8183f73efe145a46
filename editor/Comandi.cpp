/*
 * Carries out editing commands on a rich text document through the caller's cursor: tables, find
 * and replace, page breaks, ruler lines and letter case. Most table commands first turn the cursor
 * into a rectangle of cells with areaCelle, then work on rows and columns by index; formatting
 * goes through perOgniCella. A command that returns bool answers false when it does not apply, for
 * instance outside a table. Several steps that form one command are mostly wrapped in an edit
 * block, so that a single undo takes them back.
 */
#include "editor/Comandi.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

namespace {
// A rectangle of cells: zero-based top-left corner, then counts, so the last row is riga + righe -
// 1.
struct Area {
    int riga = 0, colonna = 0, righe = 1, colonne = 1;
};

// The cells the cursor covers: the selected block, or the caret's cell.
bool areaCelle(const QTextCursor &cursore, QTextTable **tabella, Area *area)
{
    QTextTable *t = cursore.currentTable();
    if (!t)
        return false;
    *tabella = t;
    if (cursore.hasComplexSelection()) {
        cursore.selectedTableCells(&area->riga, &area->righe, &area->colonna, &area->colonne);
    } else {
        // For a merged cell these are its corner and its spans, so the area covers the whole of it
        // wherever the caret stands. A text selection inside one cell also ends up here.
        const QTextTableCell cella = t->cellAt(cursore);
        area->riga = cella.row();
        area->colonna = cella.column();
        area->righe = cella.rowSpan();
        area->colonne = cella.columnSpan();
    }
    return area->righe > 0 && area->colonne > 0;
}

// Hands f a handle to the cell, whose setFormat writes to the document. For a cell merged over
// columns 0 and 1, the visit at column 1 gets back column 0 and is skipped; one whose corner lies
// outside the area is not visited.
template<typename F>
void perOgniCella(QTextTable *t, const Area &a, F f)
{
    for (int r = a.riga; r < a.riga + a.righe; ++r)
        for (int c = a.colonna; c < a.colonna + a.colonne; ++c) {
            QTextTableCell cella = t->cellAt(r, c);
            // A merged cell is visited once, from its top-left corner.
            if (cella.row() == r && cella.column() == c)
                f(cella);
        }
}
} // namespace

QTextTable *InserisciTabella(QTextCursor &cursore, int righe, int colonne, double bordo)
{
    QTextTableFormat formato;
    formato.setBorder(bordo);
    formato.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    formato.setBorderCollapse(true);
    formato.setCellPadding(2);
    formato.setCellSpacing(0);
    formato.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // One share per column, as percentages of the table's width: four columns get 25 each.
    QList<QTextLength> larghezze;
    for (int i = 0; i < colonne; ++i)
        larghezze.append(QTextLength(QTextLength::PercentageLength, 100.0 / colonne));
    formato.setColumnWidthConstraints(larghezze);
    cursore.beginEditBlock();
    QTextTable *tabella = cursore.insertTable(righe, colonne, formato);
    cursore.endEditBlock();
    return tabella;
}

bool InserisciRigaColonna(QTextCursor &cursore, Lato lato)
{
    QTextTable *t = nullptr;
    Area a;
    if (!areaCelle(cursore, &t, &a))
        return false;
    // Qt inserts before the index it is given, so below and right pass the first index after the
    // area: riga 1 with righe 2 gives 3. One row or column is added however many are selected.
    switch (lato) {
    case Lato::Sopra: t->insertRows(a.riga, 1); break;
    case Lato::Sotto: t->insertRows(a.riga + a.righe, 1); break;
    case Lato::Sinistra: t->insertColumns(a.colonna, 1); break;
    case Lato::Destra: t->insertColumns(a.colonna + a.colonne, 1); break;
    }
    if (lato == Lato::Sinistra || lato == Lato::Destra) {
        // Equal shares again, or the new column would get no width.
        QTextTableFormat formato = t->format();
        QList<QTextLength> larghezze;
        for (int i = 0; i < t->columns(); ++i)
            larghezze.append(QTextLength(QTextLength::PercentageLength, 100.0 / t->columns()));
        formato.setColumnWidthConstraints(larghezze);
        t->setFormat(formato);
    }
    return true;
}

bool EliminaTabella(QTextCursor &cursore)
{
    QTextTable *t = cursore.currentTable();
    if (!t)
        return false;
    QTextCursor c(t->document());
    // firstPosition and lastPosition lie inside the table's frame. One step further on each side
    // takes in the frame's own markers, so the table goes and not just its text.
    c.setPosition(t->firstPosition() - 1);
    c.setPosition(t->lastPosition() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    cursore = c;
    return true;
}

bool EliminaRighe(QTextCursor &cursore)
{
    QTextTable *t = nullptr;
    Area a;
    if (!areaCelle(cursore, &t, &a))
        return false;
    // An area as tall as the table would leave no rows, so the table itself is removed and the
    // cursor ends where it stood.
    if (a.righe >= t->rows())
        return EliminaTabella(cursore);
    t->removeRows(a.riga, a.righe);
    return true;
}

bool EliminaColonne(QTextCursor &cursore)
{
    QTextTable *t = nullptr;
    Area a;
    if (!areaCelle(cursore, &t, &a))
        return false;
    // Returning here also keeps the width steps below away from a table that is no longer in the
    // document.
    if (a.colonne >= t->columns())
        return EliminaTabella(cursore);
    t->removeColumns(a.colonna, a.colonne);
    QTextTableFormat formato = t->format();
    // The shares must add up to 100 again: going from four columns to three, each passes from 25
    // to 33.3.
    QList<QTextLength> larghezze;
    for (int i = 0; i < t->columns(); ++i)
        larghezze.append(QTextLength(QTextLength::PercentageLength, 100.0 / t->columns()));
    formato.setColumnWidthConstraints(larghezze);
    t->setFormat(formato);
    return true;
}

bool SelezionaInTabella(QTextCursor &cursore, Selezione cosa)
{
    QTextTable *t = nullptr;
    Area a;
    if (!areaCelle(cursore, &t, &a))
        return false;
    // Counts become inclusive last indices; the switch then widens only the direction asked for.
    // With rows 1 and 2 selected, Riga takes both across their full width.
    int r0 = a.riga, c0 = a.colonna, r1 = a.riga + a.righe - 1, c1 = a.colonna + a.colonne - 1;
    switch (cosa) {
    case Selezione::Tabella: r0 = 0; c0 = 0; r1 = t->rows() - 1; c1 = t->columns() - 1; break;
    case Selezione::Riga: c0 = 0; c1 = t->columns() - 1; break;
    case Selezione::Colonna: r0 = 0; r1 = t->rows() - 1; break;
    case Selezione::Cella: break;
    }
    // An empty cell starts and ends at the same position, so the outcome is a bare caret and still
    // true. A merged cell has r1 or c1 past its corner and goes on below, where both ends resolve
    // to that same cell.
    if (r0 == r1 && c0 == c1) {
        const QTextTableCell cella = t->cellAt(r0, c0);
        cursore.setPosition(cella.firstPosition());
        cursore.setPosition(cella.lastPosition(), QTextCursor::KeepAnchor);
        return true;
    }
    cursore.setPosition(t->cellAt(r0, c0).firstPosition());
    cursore.setPosition(t->cellAt(r1, c1).lastPosition(), QTextCursor::KeepAnchor);
    return true;
}

bool UnisciCelle(QTextCursor &cursore)
{
    QTextTable *t = cursore.currentTable();
    if (!t || !cursore.hasComplexSelection())
        return false;
    int riga, righe, colonna, colonne;
    cursore.selectedTableCells(&riga, &righe, &colonna, &colonne);
    if (righe * colonne < 2)
        return false;
    cursore.beginEditBlock();
    t->mergeCells(cursore);
    cursore.endEditBlock();
    // Row and column still name the merged cell, while text positions from before the merge may
    // have shifted.
    cursore.setPosition(t->cellAt(riga, colonna).firstPosition());
    return true;
}

bool DividiCelle(QTextCursor &cursore)
{
    QTextTable *t = cursore.currentTable();
    if (!t)
        return false;
    const QTextTableCell cella = t->cellAt(cursore);
    if (cella.rowSpan() == 1 && cella.columnSpan() == 1)
        return false;
    // Reducing the merged cell to 1 by 1 gives back all the cells it covered: one of 2 rows by 3
    // columns becomes six.
    t->splitCell(cella.row(), cella.column(), 1, 1);
    return true;
}

bool AllineaCelle(QTextCursor &cursore, Qt::Alignment verticale)
{
    QTextTable *t = nullptr;
    Area a;
    if (!areaCelle(cursore, &t, &a))
        return false;
    // Top is the fallback for flags that hold neither centre nor bottom; centre wins if both are
    // set.
    QTextCharFormat::VerticalAlignment va = QTextCharFormat::AlignTop;
    if (verticale & Qt::AlignVCenter)
        va = QTextCharFormat::AlignMiddle;
    else if (verticale & Qt::AlignBottom)
        va = QTextCharFormat::AlignBottom;
    cursore.beginEditBlock();
    perOgniCella(t, a, [va](QTextTableCell &cella) {
        QTextCharFormat f = cella.format();
        f.setVerticalAlignment(va);
        cella.setFormat(f);
    });
    cursore.endEditBlock();
    return true;
}

bool BordiCelle(QTextCursor &cursore, Bordo bordo)
{
    QTextTable *t = nullptr;
    Area a;
    if (!areaCelle(cursore, &t, &a))
        return false;
    // Never below 1, or switching a side on in a table without border would draw nothing.
    const double spessore = qMax(1.0, t->format().border());
    cursore.beginEditBlock();
    perOgniCella(t, a, [bordo, spessore](QTextTableCell &cella) {
        QTextTableCellFormat f = cella.format().toTableCellFormat();
        // Width and style change together. Off is stored as an explicit 0, which the switch below
        // reads back the next time.
        auto metti = [&](Bordo quale, bool acceso) {
            const double w = acceso ? spessore : 0;
            const auto stile = acceso ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
            switch (quale) {
            case Bordo::Sinistra: f.setLeftBorder(w); f.setLeftBorderStyle(stile); break;
            case Bordo::Destra: f.setRightBorder(w); f.setRightBorderStyle(stile); break;
            case Bordo::Sopra: f.setTopBorder(w); f.setTopBorderStyle(stile); break;
            case Bordo::Sotto: f.setBottomBorder(w); f.setBottomBorderStyle(stile); break;
            default: break;
            }
        };
        if (bordo == Bordo::Tutti || bordo == Bordo::Nessuno) {
            for (Bordo b : {Bordo::Sinistra, Bordo::Destra, Bordo::Sopra, Bordo::Sotto})
                metti(b, bordo == Bordo::Tutti);
        } else {
            // The command switches one side on or off.
            double attuale = 0;
            // A side never set on the cell counts as on, so the first command stores 0 and the
            // second restores spessore. Each cell is judged by its own state.
            switch (bordo) {
            case Bordo::Sinistra: attuale = f.hasProperty(QTextFormat::TableCellLeftBorder) ? f.leftBorder() : 1; break;
            case Bordo::Destra: attuale = f.hasProperty(QTextFormat::TableCellRightBorder) ? f.rightBorder() : 1; break;
            case Bordo::Sopra: attuale = f.hasProperty(QTextFormat::TableCellTopBorder) ? f.topBorder() : 1; break;
            case Bordo::Sotto: attuale = f.hasProperty(QTextFormat::TableCellBottomBorder) ? f.bottomBorder() : 1; break;
            default: break;
            }
            metti(bordo, attuale <= 0);
        }
        cella.setFormat(f);
    });
    cursore.endEditBlock();
    return true;
}

bool TrovaTesto(QTextCursor &cursore, const QString &testo, QTextDocument::FindFlags opzioni)
{
    if (testo.isEmpty() || !cursore.document())
        return false;
    const QTextDocument *doc = cursore.document();
    // Qt starts past the current selection, so calling again with the cursor left on a match moves
    // to the next one. On failure the caller's cursor is untouched.
    QTextCursor trovato = doc->find(testo, cursore, opzioni);
    if (trovato.isNull()) {
        // Once round the document, from the other end.
        QTextCursor inizio(const_cast<QTextDocument *>(doc));
        if (opzioni & QTextDocument::FindBackward)
            inizio.movePosition(QTextCursor::End);
        trovato = doc->find(testo, inizio, opzioni);
    }
    if (trovato.isNull())
        return false;
    cursore = trovato;
    return true;
}

int SostituisciTutto(QTextDocument *documento, const QString &testo, const QString &nuovo,
                     QTextDocument::FindFlags opzioni)
{
    if (testo.isEmpty())
        return 0;
    // The loop runs from the start of the document to its end; a backward search from the start
    // would find nothing.
    opzioni &= ~QTextDocument::FindBackward;
    int quanti = 0;
    QTextCursor modifica(documento);
    // This cursor only holds the edit block open, since c is replaced at each round.
    modifica.beginEditBlock();
    QTextCursor c(documento);
    for (;;) {
        c = documento->find(testo, c, opzioni);
        if (c.isNull())
            break;
        // Replaces the match and leaves c after the new text, so turning "a" into "aa" does not
        // find its own output and the loop ends. An empty nuovo deletes the match.
        c.insertText(nuovo);
        ++quanti;
    }
    modifica.endEditBlock();
    return quanti;
}

void InserisciInterruzionePagina(QTextCursor &cursore)
{
    cursore.beginEditBlock();
    QTextBlockFormat formato = cursore.blockFormat();
    // The break belongs to the new paragraph, which otherwise copies the current one; text after
    // the caret moves to the new page with it.
    formato.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const QTextCharFormat carattere = cursore.charFormat();
    cursore.insertBlock(formato, carattere);
    cursore.endEditBlock();
}

void InserisciLineaOrizzontale(QTextCursor &cursore)
{
    cursore.beginEditBlock();
    const QTextBlockFormat normale = cursore.blockFormat();
    QTextBlockFormat linea = normale;
    linea.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    // An empty paragraph becomes the line itself. With the caret between "ab" and "cd", this split
    // and the one below leave "ab", an empty ruler paragraph and "cd".
    if (!cursore.block().text().isEmpty() || cursore.position() != cursore.block().position())
        cursore.insertBlock();
    cursore.setBlockFormat(linea);
    QTextBlockFormat dopo = normale;
    // The starting paragraph may itself carry a ruler or a page break, which the text after the
    // line must not repeat.
    dopo.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    dopo.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    cursore.insertBlock(dopo);
    cursore.endEditBlock();
}

void CambiaMaiuscole(QTextCursor &cursore)
{
    if (!cursore.hasSelection())
        cursore.select(QTextCursor::WordUnderCursor);
    const QString testo = cursore.selectedText();
    if (testo.isEmpty())
        return;
    // Decided once on the whole selection, so runs cannot go opposite ways: "CIAO" is lowered,
    // "Ciao" is raised, and "123", equal in both cases, stays as it is.
    const bool inMinuscolo = testo == testo.toUpper() && testo != testo.toLower();
    const int inizio = cursore.selectionStart(), fine = cursore.selectionEnd();
    cursore.beginEditBlock();
    // Fragment by fragment, so that every run keeps its own format; objects
    // (fields, images) are left as they are.
    QTextBlock blocco = cursore.document()->findBlock(inizio);
    // Ranges are gathered before any edit, because inserting text changes the fragments being
    // walked.
    QList<QPair<int, int>> tratti;
    while (blocco.isValid() && blocco.position() < fine) {
        for (auto it = blocco.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat() || f.charFormat().objectType() != QTextFormat::NoObject)
                continue;
            const int a = qMax(inizio, f.position()), b = qMin(fine, f.position() + f.length());
            if (a < b)
                tratti.append({a, b});
        }
        blocco = blocco.next();
    }
    QTextCursor c(cursore.document());
    for (const auto &[a, b] : tratti) {
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        const QString t = c.selectedText();
        const QString nuovo = inMinuscolo ? t.toLower() : t.toUpper();
        // A run whose length would change, as when "ß" becomes "SS", is left alone: the later
        // ranges and the final selection rely on unchanged positions.
        if (nuovo != t && nuovo.size() == t.size())
            c.insertText(nuovo, c.charFormat());
    }
    cursore.endEditBlock();
    // Selects the same letters again, so that a repeated command flips their case.
    cursore.setPosition(inizio);
    cursore.setPosition(fine, QTextCursor::KeepAnchor);
}
