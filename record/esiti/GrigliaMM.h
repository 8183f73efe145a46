#pragma once
#include "record/esiti/MultimediaEsito.h"

#include <QTableWidget>

// The media grid of an outcome: 4 columns of 150 pixels, rows of 163, the
// element k in column k mod 4 of row k div 4, its thumbnail at the top left
// and its caption at the bottom, a red frame round the selected one. Cells
// past the last element cannot be selected.
class TGrigliaMM : public QTableWidget
{
    Q_OBJECT
public:
    explicit TGrigliaMM(QWidget *parent = nullptr);

    // Rebuilds the cells (at least one row).
    void Imposta(const QList<ElementoMM> &elenco, const QList<QImage> &miniature);
    // The element of the current cell, -1 when none.
    int ElementoCorrente() const;
    // The element in a cell, -1 for an empty one.
    int ElementoIn(int riga, int colonna) const;

signals:
    // A double click on a cell that holds an element.
    void elementoAttivato(int indice);

private:
    int m_numero = 0;
};
