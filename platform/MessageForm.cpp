#include "platform/MessageForm.h"
#include <QMessageBox>

// Interim implementation; replaced by the full dialog.
TMessageForm::TMessageForm(QWidget *parent) : QDialog(parent) {}

TMessageForm *CreaDialogoMessaggio(const QString &testo, TipoDialogo, Pulsanti)
{
    auto *f = new TMessageForm;
    f->setWindowTitle(testo);
    return f;
}

int MostraDialogoMessaggio(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int, int, int, const QString &)
{
    QMessageBox::information(nullptr, QStringLiteral("Ocupra"), testo);
    return RispostaPredefinita(pulsanti);
}
