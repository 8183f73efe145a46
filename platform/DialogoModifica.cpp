/*
 * Ends an editing dialog in one of two ways, with the edits saved or dropped, and both pass
 * through Chiudi. A reject leads to the closing question first, unless nothing needs saving or the
 * dialog is already closed.
 */
#include "platform/DialogoModifica.h"
#include "platform/Messaggi.h"

TDialogoModifica::TDialogoModifica(QWidget *parent)
    : QDialog(parent)
{
}

void TDialogoModifica::btConfermaClick()
{
    Conferma();
}

bool TDialogoModifica::Conferma(int risultato)
{
    if (!Salva())
        return false;
    Confermato = true;
    Modificato = false;
    Chiudi(risultato);
    return true;
}

void TDialogoModifica::btAnnullaClick()
{
    Scarta();
    Confermato = false;
    Modificato = false;
    Chiudi(Rejected);
}

void TDialogoModifica::reject()
{
    if (m_chiusa)
        return QDialog::reject();
    if (!DaSalvare())
        return ChiudiSenzaDomanda();
    switch (MessaggioDlg(DomandaChiusura, mtConfirmation, mbYes | mbNo | mbCancel, 0)) {
    case mrYes:
        RispostaSi();
        return;
    case mrNo:
        RispostaNo();
        return;
    default:
        // Cancel: the dialog stays exactly as it was.
        return;
    }
}

void TDialogoModifica::Chiudi(int risultato)
{
    // Set before done, so a reject that arrives during or after closing goes straight to QDialog
    // and asks nothing.
    m_chiusa = true;
    QDialog::done(risultato);
}

void TDialogoModifica::setVisible(bool visibile)
{
    // Shown again (a dialog kept for the next edit): its buttons close it anew.
    if (visibile)
        m_chiusa = false;
    QDialog::setVisible(visibile);
}
