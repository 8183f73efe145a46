#pragma once
#include <QDialog>

class QLabel;
class QTimer;

// The splash window of start-up: the program's picture, closing itself
// when its timer runs out.
class TfrmIntro : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDurataMs = 1500;

    explicit TfrmIntro(QWidget *parent = nullptr, int durataMs = kDurataMs);

    QLabel *imgIntro = nullptr;
    QTimer *TimerSplash = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;
};

// The help book of the running edition, as ImpostaFileAiutoProgramma takes
// it: the occupational edition's is the folder "Aiuto" beside the program,
// the general-practice edition's "Aiuto/Clinora". Creating the splash makes
// it the program's help book.
QString FileAiutoEdizione();

// The splash of start-up: start-up waits while it is shown, until its
// timer closes it; it is kept (hidden) until ChiudiSplash frees it.
void MostraSplash();
void ChiudiSplash();
// How long MostraSplash keeps the splash on screen (tests shorten it).
void ImpostaDurataSplash(int durataMs);

// The picture of the splash and of the about box: "intro.bmp" of the local
// media folder.
QString FileIntro();
