#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

// Takes a new image into NomeFile (the patient's photo) from a scanner or a
// file on disk.
class TfrmAcquisizioneImmagine : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAcquisizioneImmagine(QWidget *parent = nullptr);

    QString NomeFile;
    bool GestioneAnnotazioni = true;
    bool Acquisita = false;

    QRadioButton *rbFile = nullptr;
    QRadioButton *rbPeriferica = nullptr;
    QComboBox *cbSorgente = nullptr;
    QPushButton *btnAcquisisci = nullptr;
    QPushButton *btnChiudi = nullptr;

private:
    void acquisisci();
    // The user chose the file before the scanners were known.
    bool m_sceltaUtente = false;
};

// The registry's "Imposta Foto".
void AcquisizioneFotoPaziente(const QString &fileDestinazione, QWidget *genitore);

// The source chooser behind the image editor's "Acquisisci": the scanner's
// sources, the first selected. True with the image acquired.
class TfrmSelezionaTWAIN : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelezionaTWAIN(QWidget *parent = nullptr);

    QComboBox *cbSorgente = nullptr;
    QPushButton *btnAcquisisci = nullptr;
    QPushButton *btnAnnulla = nullptr;
};

bool SelezionaSorgenteEAcquisisci(QWidget *genitore, QImage &immagine);
