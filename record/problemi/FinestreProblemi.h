#pragma once
#include "platform/DialogoModifica.h"

#include <QSqlDatabase>
#include <QString>

class QPushButton;
class QTableView;
class QWidget;

// What the windows of the problems (the list, the problem window and the
// picker) share: help pages, questions, and the way they build their grids
// and buttons.

// Help pages: the list and the problem window share one, the picker has its own.
constexpr int kContestoAiutoProblemi = 46;
constexpr int kContestoAiutoSelezione = 52;

namespace FinestreProblemi {

QString nominativoCorrente();

QSqlDatabase archivioPazienti();

QTableView *creaGriglia(QWidget *genitore, const char *nome);
// Sizes the columns of a grid of problems (its model set) to its rows, now
// and after every reload.
void adattaColonneAlleRighe(QTableView *griglia);

QPushButton *pulsante(const QString &testo, const char *nome, QWidget *genitore);

} // namespace FinestreProblemi
