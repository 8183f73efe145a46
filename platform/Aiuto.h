#pragma once
#include <QString>

// The program's help, opened by context number. Each context is one page
// "<context>.html" in the folder "Aiuto" beside the executable; context 0
// (no particular topic) opens "index.html". The page is handed to the
// desktop's browser, so the program never waits on it.
//
// fileAiuto, when given, names another help book: its pages live in the
// folder of the same name without extension ("Editor.chm" -> "Editor"),
// beside the executable unless the name is an absolute path.
//
// A missing page is reported to the user; returns whether the page was opened.
bool ApriAiuto(int contesto, const QString &fileAiuto = QString());

// The page ApriAiuto would open for the context (whether or not it exists).
QString PaginaAiuto(int contesto, const QString &fileAiuto = QString());

class QWidget;
// Gives the window its help context: F1 anywhere inside it (an MDI child
// included) opens that page, and the property "contestoAiuto" tells it to
// the dialogs it shows.
void CollegaAiuto(QWidget *finestra, int contesto);
