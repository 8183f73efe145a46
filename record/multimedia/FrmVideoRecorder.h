#pragma once
#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class Videocamera;

// Records an AVI clip from a capture device into FileCattura. Lives as long
// as the acquisition window that created it; each showing starts afresh.
class TfrmVideoRecorder : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 2;

    explicit TfrmVideoRecorder(QWidget *parent = nullptr);
    ~TfrmVideoRecorder() override;

    // The capture sources of the device.
    QStringList Sorgenti();

    QString FileCattura;
    int Sorgente = 0;
    bool Registrando = false;
    // A clip was recorded and stopped without error.
    bool Registrato = false;

    QWidget *pnlVideo = nullptr;
    QSpinBox *seFrame = nullptr;
    QLabel *lblDimensioni = nullptr;
    QLabel *lblStato = nullptr;
    QLabel *lblRegistrazione = nullptr;
    QPushButton *btnConfigura = nullptr;
    QPushButton *btnFormato = nullptr;
    QPushButton *btnCompressione = nullptr;
    QPushButton *btnRegistra = nullptr;
    QPushButton *btnInterrompi = nullptr;
    QPushButton *btnChiudi = nullptr;

    int exec() override;
    void done(int r) override;

private:
    void aggiornaDimensioni();
    void configuraSorgente();
    void formatoVideo();
    void compressione();
    void registra();
    void interrompi();
    void aggiornaPulsanti();

    std::unique_ptr<Videocamera> m_camera;
};

// A list to choose one entry from (the device's formats, the compressors);
// -1 when cancelled.
int ScegliDaElenco(QWidget *genitore, const QString &titolo, const QStringList &voci, int scelta);
