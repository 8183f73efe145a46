#pragma once
#include "record/esiti/AperturaMultimedia.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;
class TfrmVideoRecorder;

// Adds one medium to an outcome: the user picks the kind (image, audio,
// video) and the source (a file on disk or a device); the file is put in
// place under the name of a new id and the element is described in Nuovi.
class TfrmAcquisizioneMM : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 1;

    TfrmAcquisizioneMM(std::function<qint64()> prossimoID, QWidget *parent = nullptr);
    ~TfrmAcquisizioneMM() override;

    // Result of the last attempt.
    bool Acquisito = false;
    QList<NuovoElementoMM> Nuovi;

    QRadioButton *rbImmagine = nullptr;
    QRadioButton *rbAudio = nullptr;
    QRadioButton *rbVideo = nullptr;
    QRadioButton *rbFile = nullptr;
    QRadioButton *rbPeriferica = nullptr;
    QComboBox *cbSorgente = nullptr;
    QPushButton *btnAcquisisci = nullptr;
    QPushButton *btnChiudi = nullptr;
    TfrmVideoRecorder *frmVideoRecorder = nullptr;

private:
    void tipoCambiato();
    // The devices of the kind chosen, once known.
    void mostraSorgenti(const QStringList &sorgenti);
    void aggiornaSorgente();
    void acquisisci();
    bool acquisisciImmagine(bool periferica);
    bool acquisisciVideo(bool periferica);
    bool acquisisciAudio();

    std::function<qint64()> m_prossimoID;
    // Counts the kinds chosen: a list of scanners arriving after the user
    // moved on to another kind is not shown.
    int m_sceltaTipo = 0;
};

// What the outcome editor's "Nuovo" runs.
void AcquisizioneMultimediale(QWidget *genitore, const std::function<qint64()> &prossimoID,
                              QList<NuovoElementoMM> &nuovi);
