#pragma once
#include <QString>

class QWidget;

// The program's help, opened by context number. Each context is one page
// "<context>.html" in the folder "Aiuto" beside the executable; context 0
// (no particular topic) opens "index.html", the contents. The page is shown
// in the program's own guide window (FrmGuida.h), so no browser is needed.
//
// fileAiuto, when given, names another help book: its pages live in the
// folder of the same name without extension ("Editor.chm" -> "Editor"),
// beside the executable unless the name is an absolute path. Not given, it
// is the program's own help book (FileAiutoProgramma).
//
// A missing page is reported to the user; returns whether the page was opened.
bool ApriAiuto(int contesto, const QString &fileAiuto = QString());

// The program's own help book: the one of every window that names none and
// of the message boxes. Empty (the default): the folder "Aiuto" beside the
// executable. Each edition sets its own as start-up begins (FrmIntro.h).
void ImpostaFileAiutoProgramma(const QString &fileAiuto);
QString FileAiutoProgramma();

// The context of the guide's contents (Help › "Sommario"): it opens the
// contents page itself, as context 0 does.
constexpr int kContestoSommarioAiuto = 33;

// The page ApriAiuto would open for the context (whether or not it exists).
QString PaginaAiuto(int contesto, const QString &fileAiuto = QString());
// The folder of a help book ("": the program's own).
QString CartellaAiuto(const QString &fileAiuto = QString());

// Gives a widget its help context (and, optionally, its help book). F1
// opens the page of the focused widget's nearest context: its own, or that
// of the closest widget around it that has one; a dialog that has none opens
// the page of the window that opened it.
//
// Exactly one F1 shortcut serves each top-level window, so that Qt never
// sees two and fires neither: a window given a context here gets it while it
// is a window of its own (a dialog); once it becomes an MDI child, the main
// window's F1 action serves it through ApriAiutoDi.
void CollegaAiuto(QWidget *finestra, int contesto, const QString &fileAiuto = QString());

// Gives a widget a help context without an F1 shortcut of its own: a part
// of a window (the main window's navigation bar) or a window whose F1 is
// already served by one of its actions.
void ImpostaContestoAiuto(QWidget *w, int contesto);

// The help context in force at the widget (-1: none), and its help book.
int ContestoAiutoDi(const QWidget *w, QString *fileAiuto = nullptr);
// Opens the help in force at the widget; false when it has none.
bool ApriAiutoDi(const QWidget *w);
