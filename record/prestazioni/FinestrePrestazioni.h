#pragma once
#include "core/finestre/ElencoVuoto.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

// How the catalogue's windows (the catalogue and the service editor) build
// their grids and buttons.

// A read-only grid of whole rows, one selected at a time, without row
// numbers or wrapped texts.
inline QTableView *GrigliaPrestazioni(QWidget *genitore, const char *nome)
{
    auto *g = new QTableView(genitore);
    MostraTestoElencoVuoto(g);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    g->verticalHeader()->hide();
    return g;
}

// A button with its tooltip that Enter never presses.
inline QPushButton *PulsantePrestazioni(const QString &testo, const QString &suggerimento, const char *nome,
                                        QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(suggerimento);
    b->setAutoDefault(false);
    return b;
}
