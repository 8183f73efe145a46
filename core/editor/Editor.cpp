/*
 * Launches the external word processor as a separate process and answers whether one launched here
 * is still running. ApriNellEditor records each process in a list held for the life of the
 * program, and CercaFinestraPerTitolo, which EditorAperto relies on, drops ended processes from
 * that list as it searches. No window is inspected: the requested title is only compared with
 * kNomeEditor.
 */
#include "core/editor/Editor.h"

#include "core/avvio/Globali.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

const QString kNomeEditor = QStringLiteral("Scrivela");

namespace {

struct EditorAvviato {
    qint64 pid = 0;
    QString programma;
};

QList<EditorAvviato> &avviati()
{
    static QList<EditorAvviato> elenco;
    return elenco;
}

QString chiave(const QString &testo)
{
    QString senzaSpazi = testo;
    senzaSpazi.remove(QLatin1Char(' '));
    return senzaSpazi.toUpper();
}

}  // namespace

bool ApriNellEditor(const QString &documento)
{
    const QString programma = CartellaWordProcessor + QLatin1Char('/') + kNomeEditor;
    const QFileInfo info(programma);
    if (!info.isFile() || !info.isExecutable()) {
        MessaggioDlg(QStringLiteral("Il word processor non è installato:\n\"%1\" non esiste o non è eseguibile.")
                         .arg(QDir::toNativeSeparators(programma)),
                     mtWarning, mbOK, 0);
        return false;
    }
    // The path is one argument, blanks and all: no command line is built.
    const QStringList argomenti = documento.isEmpty() ? QStringList() : QStringList{documento};
    qint64 pid = 0;
    if (!AvviaProgramma(programma, argomenti, CartellaWordProcessor, &pid)) {
        MessaggioDlg(QStringLiteral("Impossibile avviare il word processor \"%1\".").arg(QDir::toNativeSeparators(programma)),
                     mtError, mbOK, 0);
        return false;
    }
    // Without a positive pid the start still counts as successful, but the process is not tracked
    // and EditorAperto cannot see it.
    if (pid > 0)
        avviati().append({pid, programma});
    return true;
}

bool EditorAperto()
{
    return CercaFinestraPerTitolo(kNomeEditor) != 0;
}

qint64 CercaFinestraPerTitolo(const QString &nome)
{
    const QString cercato = chiave(nome);
    // The empty key is refused first because every string starts with it. "scri v" becomes
    // "SCRIV", a prefix of "SCRIVELA", and goes on to the search.
    if (cercato.isEmpty() || !chiave(kNomeEditor).startsWith(cercato))
        return 0;
    QList<EditorAvviato> &elenco = avviati();
    qint64 trovato = 0;
    // Runs to the end even after a match, so that every ended entry is removed; erase already
    // returns the next iterator.
    for (auto it = elenco.begin(); it != elenco.end();) {
        if (ProcessoInEsecuzione(it->pid, it->programma)) {
            trovato = it->pid;  // the last one started, as the last window found
            ++it;
        } else {
            it = elenco.erase(it);
        }
    }
    return trovato;
}

void DimenticaEditorAvviati()
{
    avviati().clear();
}
