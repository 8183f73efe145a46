/*
 * Asks the user for a line of text, or takes the answer from a replacement source when one is
 * installed. ChiediTesto is the single way in, and g_fornitore decides between the real dialog and
 * the source. DomandeScriptate installs itself on construction, records each question and answers
 * from its queue, so code that asks can run without a window.
 */
#include "editor/Domande.h"

#include <QApplication>
#include <QInputDialog>

namespace {
FornitoreDomande *g_fornitore = nullptr;

bool chiediDavvero(const QString &titolo, const QString &domanda, const QString &predefinito, QString *risposta)
{
    QInputDialog dialogo(QApplication::activeWindow());
    dialogo.setWindowTitle(titolo);
    dialogo.setLabelText(domanda);
    dialogo.setTextValue(predefinito);
    dialogo.setOkButtonText(QStringLiteral("OK"));
    dialogo.setCancelButtonText(QStringLiteral("Annulla"));
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    *risposta = dialogo.textValue();
    return true;
}
} // namespace

bool ChiediTesto(const QString &titolo, const QString &domanda, const QString &predefinito, QString *risposta)
{
    // The local string lets a caller pass null for risposta, and leaves the caller's text
    // untouched on cancel.
    QString testo;
    const bool ok = g_fornitore ? g_fornitore->chiedi(titolo, domanda, predefinito, &testo)
                                : chiediDavvero(titolo, domanda, predefinito, &testo);
    if (ok && risposta)
        *risposta = testo;
    return ok;
}

void ImpostaFornitoreDomande(FornitoreDomande *fornitore) { g_fornitore = fornitore; }

DomandeScriptate::DomandeScriptate()
    : m_precedente(g_fornitore)
{
    g_fornitore = this;
}

DomandeScriptate::~DomandeScriptate()
{
    // Restores the previous source, so nested objects must end in reverse order.
    if (g_fornitore == this)
        g_fornitore = m_precedente;
}

bool DomandeScriptate::chiedi(const QString &titolo, const QString &domanda, const QString &predefinito,
                              QString *risposta)
{
    m_domande.append({titolo, domanda, predefinito});
    // With no answers left, the question counts as cancelled.
    if (m_risposte.isEmpty())
        return false;
    const Risposta r = m_risposte.takeFirst();
    if (r.conferma)
        *risposta = r.testo;
    return r.conferma;
}
