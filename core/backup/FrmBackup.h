#pragma once
#include <QDialog>
#include <QString>
#include <memory>

class Masterizzatore;
class QComboBox;
class QLabel;
class QLineEdit;
class QLockFile;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTemporaryFile;
class QTimer;
class QToolButton;

// "Backup Archivio Pazienti": the archive folder packed into the day's zip,
// written into a folder or onto a CD or DVD.
class TfrmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget *parent = nullptr);
    ~TfrmBackup() override;

    QRadioButton *rbMasterizza = nullptr;
    QComboBox *cbMasterizzatore = nullptr;
    QComboBox *cbVelocita = nullptr;
    QRadioButton *rbCopia = nullptr;
    QLineEdit *edCartella = nullptr;
    QToolButton *btSfoglia = nullptr;
    QProgressBar *pbProgresso = nullptr;
    QLabel *lbStato = nullptr;
    QPushButton *btBackup = nullptr;
    QPushButton *btAnnulla = nullptr;
    // Follows the disc being written, once a second.
    QTimer *TimerProgress = nullptr;

    // The zip a disc is written from, while it exists ('' otherwise).
    QString fileZipTemporaneo() const;
    bool zipInCorso() const { return m_zipInCorso; }

public slots:
    void btBackupClick();
    void btAnnullaClick();
    void btSfogliaClick();
    void cbMasterizzatoreChange();
    void TimerProgressTimer();

protected:
    void closeEvent(QCloseEvent *evento) override;
    void reject() override;

private:
    void aggiornaAbilitazione();
    // Packs the archive folder into the file; false when it failed or was
    // cancelled (the user has been told).
    bool CreaFileZip(const QString &fileZip);
    void Masterizza();
    void chiusuraTraccia();
    void scritturaTerminata(const QString &errore);
    void fineMasterizzazione();
    void liberaZipDisco();

    std::unique_ptr<Masterizzatore> m_masterizzatore;
    std::unique_ptr<QTemporaryFile> m_zipDisco;
    std::unique_ptr<QLockFile> m_bloccoZipDisco;
    qint64 m_blocchiImmagine = 0;
    bool m_annullato = false;
    bool m_zipInCorso = false;
    bool m_cursoreAttesa = false;
};

// Opens the window modally over the main window; used by the "Backup"
// command.
void ApriBackup(QWidget *genitore);
