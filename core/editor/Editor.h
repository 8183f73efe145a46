#pragma once
#include <QString>

// The document editor ("Scrivela", in the word-processor folder beside the
// program) as the main program starts and watches it.

// The editor's name: the title of its windows begins with it.
extern const QString kNomeEditor;

// Starts the editor on the document (empty: on a new, unnamed one),
// detached and never awaited, and remembers the process. A missing or
// non-executable editor, or one that cannot be started, is reported.
// True when the editor was started.
bool ApriNellEditor(const QString &documento = QString());

// Whether an editor started by this program is still running. The started
// processes are checked one by one: one that has ended, or whose pid now
// belongs to another program, is forgotten.
bool EditorAperto();

// The id of a running editor whose title would begin with nome (blanks and
// case do not count, as with window titles), 0 when none. Only the
// editor's windows are known to the program: any other name gives 0.
qint64 CercaFinestraPerTitolo(const QString &nome);

// Forgets every editor started (at the end of the program, and between tests).
void DimenticaEditorAvviati();
