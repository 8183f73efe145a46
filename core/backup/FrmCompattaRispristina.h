#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

// The small progress window of the compaction: a status line and a bar,
// always on top and centred on the screen.
class TfrmCompattaRispristina : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCompattaRispristina(QWidget *parent = nullptr);

    QLabel *lbStato = nullptr;
    QProgressBar *pbProgress = nullptr;

    // Shows the text and lets the window paint it before the work goes on.
    void ImpostaStato(const QString &testo);

protected:
    void showEvent(QShowEvent *evento) override;
};

// The same window as the restore shows it.
class TfrmProgressRipristino : public TfrmCompattaRispristina
{
    Q_OBJECT
public:
    explicit TfrmProgressRipristino(QWidget *parent = nullptr);
};
