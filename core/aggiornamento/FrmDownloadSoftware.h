#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTimer;
class QEventLoop;

// Checks with the maker's service for a newer version, downloads its setup
// program into the edition's "Update" folder and offers to run it. The
// window shows the download and lets the user stop it.
class TfrmDownloadSoftware : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDownloadSoftware(QWidget *parent = nullptr);
    ~TfrmDownloadSoftware() override;

    // The whole check. With silenzioso the messages that only report the
    // outcome (no update, no connection, the service's own message) are not
    // shown.
    void Aggiorna(bool silenzioso);
    // Downloads the address into the file; the file appears only whole and
    // only when the server answered with success. False otherwise.
    bool ScaricaFile(const QString &indirizzo, const QString &file);

    QLabel *LabelStato = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btAnnulla = nullptr;
    // Fires when the download has received nothing for the set time.
    QTimer *TimerTimeout = nullptr;

    // The folder the setup program goes into.
    static QString CartellaUpdate();

protected:
    void closeEvent(QCloseEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void annulla();
    void timerTimeoutTimer();
    void progresso(qint64 ricevuti, qint64 totale);

    QNetworkAccessManager *m_rete = nullptr;
    QPointer<QNetworkReply> m_risposta;
    bool m_silenzioso = false;
    // A message has been shown, or the transfer was stopped: the outcome
    // needs no further word.
    bool m_gestito = false;
    QString m_causa;
};

// The main window's command: the check, not silent.
void AggiornamentoSoftware();
