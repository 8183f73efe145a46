#pragma once
#include "platform/Messaggi.h"
#include <QDialog>

// The real message box (Italian captions, icon, word-wrapped text, buttons).
class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget *parent = nullptr);
    int contestoAiuto = 0;
    QString fileAiuto;
};

TMessageForm *CreaDialogoMessaggio(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti);
int MostraDialogoMessaggio(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
                           int x, int y, const QString &fileAiuto);
