/*
 * Rejects a dialog through a queued call, which runs once the event loop is turning again.
 */
#include "core/finestre/Chiusura.h"

#include <QDialog>
#include <QMetaObject>

void RifiutaAppenaMostrata(QDialog *finestra)
{
    QMetaObject::invokeMethod(
        finestra,
        [finestra] {
            // The dialog may have been closed before the queued call arrives.
            if (finestra->isVisible())
                finestra->QDialog::done(QDialog::Rejected);
        },
        Qt::QueuedConnection);
}
