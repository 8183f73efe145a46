#pragma once
#include <QDialog>
#include <memory>

class Lettore;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;

// Plays one audio or video file of an outcome. The caller sets NomeFile,
// calls Impostacontrolli and shows the window only when it returns true.
class TfrmMMplayer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMMplayer(QWidget *parent = nullptr);
    ~TfrmMMplayer() override;

    QString NomeFile;
    QString Estensione;
    // Progress updates allowed (the bar is being moved by the program, not the user).
    bool Mostrato = false;

    bool Impostacontrolli();

    QWidget *pnlVideo = nullptr;
    QWidget *pnlPulsanti = nullptr;
    QToolButton *btnPlay = nullptr;
    QToolButton *btnPausa = nullptr;
    QToolButton *btnStop = nullptr;
    QToolButton *btnIndietro = nullptr;
    QToolButton *btnAvanti = nullptr;
    QSlider *pbPosizione = nullptr;
    QLabel *lblDurata = nullptr;
    QLabel *lblTrascorso = nullptr;
    QTimer *tmrPosizione = nullptr;

    // One tick of the progress timer.
    void AggiornaPosizione();

private:
    void aggiornaPulsanti();
    void sposta(qint64 delta);
    void posizioneScelta(int valore);

    std::unique_ptr<Lettore> m_lettore;
};

// What the outcome editor runs to play a medium.
void RiproduciElementoMM(QWidget *genitore, const QString &file);
