#pragma once
#include "platform/Messaggi.h"
#include <QDialog>
#include <QSize>

class QFontMetrics;
class QPushButton;

// The program's own message box: Italian captions and buttons, the type's
// icon, the text word-wrapped at half the screen width, the buttons in a
// centred row under it. Built by CreaDialogoMessaggio.
class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget *parent = nullptr);

    // Opened by the "Aiuto" button; set by MostraDialogoMessaggio.
    int contestoAiuto = 0;
    QString fileAiuto;

    // The button Esc presses (none: Esc closes the box as the title bar does).
    QPushButton *pulsanteEsc = nullptr;

public slots:
    void AiutoClick();
    // Closing without a button answers mrCancel, whatever the buttons.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *evento) override;
};

// Builds the box (not shown; the caller owns it).
TMessageForm *CreaDialogoMessaggio(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti);

// The real message box behind MessaggioDlgPos: builds it, sets its help,
// puts its left edge at x and its top at y when they are >= 0 (otherwise it
// stays centred on the screen), shows it modally and returns the code of the
// button pressed.
int MostraDialogoMessaggio(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
                           int x, int y, const QString &fileAiuto);

// Average character size of a font: the width of the 52 letters A-Z, a-z
// divided by 52, and the line height. The box is laid out in units of it.
QSize DimensioneMediaCaratteri(const QFontMetrics &metriche);
