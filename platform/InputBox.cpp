/*
 * Asks the user for one line of text, or passes the question to an installed provider. InputQuery
 * checks the global pointer at each call. InputScriptati installs itself when built and puts the
 * previous provider back when destroyed, so nested ones must end in reverse order.
 */
#include "platform/InputBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace {
FornitoreInput *g_fornitoreInputBox = nullptr;

bool chiediReale(const QString &titolo, const QString &prompt, QString &valore)
{
    bool ok = false;
    const QString testo =
        QInputDialog::getText(QApplication::activeWindow(), titolo, prompt, QLineEdit::Normal, valore, &ok);
    if (ok)
        valore = testo;
    return ok;
}
}

void ImpostaFornitoreInput(FornitoreInput *fornitore)
{
    g_fornitoreInputBox = fornitore;
}

bool InputQuery(const QString &titolo, const QString &prompt, QString &valore)
{
    if (g_fornitoreInputBox)
        return g_fornitoreInputBox->chiedi(titolo, prompt, valore);
    return chiediReale(titolo, prompt, valore);
}

InputScriptati::InputScriptati()
    : m_precedente(g_fornitoreInputBox)
{
    ImpostaFornitoreInput(this);
}

InputScriptati::~InputScriptati()
{
    // A provider installed since then is left in place.
    if (g_fornitoreInputBox == this)
        ImpostaFornitoreInput(m_precedente);
}

bool InputScriptati::chiedi(const QString &titolo, const QString &prompt, QString &valore)
{
    // Recorded first, so a question met by an empty queue is listed too.
    m_domande.append({titolo, prompt});
    if (m_risposte.isEmpty())
        return false;
    const Risposta risposta = m_risposte.takeFirst();
    if (risposta.ok)
        valore = risposta.testo;
    return risposta.ok;
}
