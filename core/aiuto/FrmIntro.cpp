#include "core/aiuto/FrmIntro.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "platform/Aiuto.h"

#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QPointer<TfrmIntro> g_splash;
int g_durata = TfrmIntro::kDurataMs;
}

QString FileIntro()
{
    const QString trovato = TrovaFileIgnorandoMaiuscole(CartellaMMLocali(), QStringLiteral("intro.bmp"));
    return trovato.isEmpty() ? CartellaMMLocali() + QStringLiteral("/intro.bmp") : trovato;
}

QString FileAiutoEdizione()
{
    // Clinora's book cannot be the folder "Clinora" beside the program, as
    // its name would have it: that is the Clinora executable itself. It
    // lives inside the occupational edition's, sharing its installation.
    return IsVarianteOccupazionale() ? QString() : QStringLiteral("Aiuto/Clinora.chm");
}

TfrmIntro::TfrmIntro(QWidget *parent, int durataMs)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    ImpostaFileAiutoProgramma(FileAiutoEdizione());
    setObjectName(QStringLiteral("frmIntro"));
    imgIntro = new QLabel(this);
    imgIntro->setObjectName(QStringLiteral("imgIntro"));
    imgIntro->setAlignment(Qt::AlignCenter);
    const QPixmap immagine(FileIntro());
    if (!immagine.isNull()) {
        imgIntro->setPixmap(immagine);
    } else {
        // Without its picture the splash still says what is starting.
        imgIntro->setText(QStringLiteral("Ocupra"));
        QFont f = imgIntro->font();
        f.setPointSize(28);
        f.setBold(true);
        imgIntro->setFont(f);
        imgIntro->setMinimumSize(320, 160);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgIntro);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TimerSplash = new QTimer(this);
    TimerSplash->setObjectName(QStringLiteral("TimerSplash"));
    TimerSplash->setSingleShot(true);
    TimerSplash->setInterval(durataMs);
    connect(TimerSplash, &QTimer::timeout, this, &QDialog::accept);
}

void TfrmIntro::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Counted from when the window is on screen, not from its creation.
    TimerSplash->start();
}

void MostraSplash()
{
    delete g_splash;
    g_splash = new TfrmIntro(nullptr, g_durata);
    // Nothing else is on screen yet, so the wait needs no modal window: a
    // modal one would take the place of the first real dialog of start-up
    // (the login) for anything that answers "the next modal dialog".
    QEventLoop attesa;
    QObject::connect(g_splash, &QDialog::finished, &attesa, &QEventLoop::quit);
    QObject::connect(g_splash, &QObject::destroyed, &attesa, &QEventLoop::quit);
    g_splash->show();
    // Showing may already have run the events that closed it.
    if (g_splash && g_splash->isVisible())
        attesa.exec();
}

void ChiudiSplash()
{
    if (!g_splash)
        return;
    g_splash->close();
    delete g_splash;
}

void ImpostaDurataSplash(int durataMs)
{
    g_durata = durataMs;
}
