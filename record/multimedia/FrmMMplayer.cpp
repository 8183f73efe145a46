/*
 * Plays an audio or video file in a modal window around the player object m_lettore.
 * Impostacontrolli must succeed before the window is run: it opens NomeFile, sizes the window for
 * the kind of file and starts the timer that refreshes the position. The slider both shows the
 * position and lets the user choose one, and Mostrato tells the two apart: while it is false, a
 * change of value is not taken as a request to seek. The buttons follow the player's state through
 * the statoCambiato callback.
 */
#include "record/multimedia/FrmMMplayer.h"
#include "platform/Lettore.h"
#include "platform/Messaggi.h"
#include "record/multimedia/Multimedia.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
// Width of the window for audio, which has no picture to take a size from.
constexpr int kLarghezzaAudio = 390;
}

TfrmMMplayer::TfrmMMplayer(QWidget *parent)
    : QDialog(parent)
    , m_lettore(NuovoLettore())
{
    setObjectName(QStringLiteral("frmMMplayer"));
    setWindowTitle(QStringLiteral("Player multimediale"));
    setModal(true);

    pnlVideo = new QVideoWidget(this);
    pnlVideo->setObjectName(QStringLiteral("pnlVideo"));
    pnlVideo->setMinimumSize(0, 0);
    pnlPulsanti = new QWidget(this);
    pnlPulsanti->setObjectName(QStringLiteral("pnlPulsanti"));

    auto pulsante = [this](const char *nome, QStyle::StandardPixmap icona, const QString &suggerimento) {
        auto *p = new QToolButton(pnlPulsanti);
        p->setObjectName(QLatin1String(nome));
        p->setIcon(style()->standardIcon(icona));
        p->setToolTip(suggerimento);
        return p;
    };
    btnPlay = pulsante("btnPlay", QStyle::SP_MediaPlay, QStringLiteral("Riproduci"));
    btnPausa = pulsante("btnPausa", QStyle::SP_MediaPause, QStringLiteral("Pausa"));
    btnStop = pulsante("btnStop", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    btnIndietro = pulsante("btnIndietro", QStyle::SP_MediaSeekBackward, QStringLiteral("Indietro"));
    btnAvanti = pulsante("btnAvanti", QStyle::SP_MediaSeekForward, QStringLiteral("Avanti"));
    pbPosizione = new QSlider(Qt::Horizontal, pnlPulsanti);
    pbPosizione->setObjectName(QStringLiteral("pbPosizione"));
    lblDurata = new QLabel(pnlPulsanti);
    lblDurata->setObjectName(QStringLiteral("lblDurata"));
    lblTrascorso = new QLabel(pnlPulsanti);
    lblTrascorso->setObjectName(QStringLiteral("lblTrascorso"));

    auto *riga = new QHBoxLayout;
    for (QToolButton *b : {btnPlay, btnPausa, btnStop, btnIndietro, btnAvanti})
        riga->addWidget(b);
    riga->addStretch();
    auto *tempi = new QHBoxLayout;
    tempi->addWidget(lblDurata);
    tempi->addStretch();
    tempi->addWidget(lblTrascorso);
    auto *lp = new QVBoxLayout(pnlPulsanti);
    lp->setContentsMargins(6, 4, 6, 4);
    lp->addLayout(riga);
    lp->addWidget(pbPosizione);
    lp->addLayout(tempi);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The layout imposes no size of its own; Impostacontrolli decides between a resizable and a
    // fixed window.
    l->setSizeConstraint(QLayout::SetNoConstraint);
    l->addWidget(pnlVideo, 1);
    l->addWidget(pnlPulsanti);

    tmrPosizione = new QTimer(this);
    tmrPosizione->setInterval(500);
    connect(tmrPosizione, &QTimer::timeout, this, &TfrmMMplayer::AggiornaPosizione);

    connect(btnPlay, &QToolButton::clicked, this, [this] { m_lettore->suona(); });
    connect(btnPausa, &QToolButton::clicked, this, [this] { m_lettore->pausa(); });
    connect(btnStop, &QToolButton::clicked, this, [this] { m_lettore->ferma(); });
    // A step is one thirtieth of the clip: a duration of 90000 moves by 3000 either way.
    connect(btnAvanti, &QToolButton::clicked, this, [this] { sposta(m_lettore->durata() / 30); });
    connect(btnIndietro, &QToolButton::clicked, this, [this] { sposta(-m_lettore->durata() / 30); });
    // valueChanged also fires when the code moves the slider, which is why posizioneScelta checks
    // Mostrato.
    connect(pbPosizione, &QSlider::valueChanged, this, &TfrmMMplayer::posizioneScelta);
    m_lettore->statoCambiato = [this] { aggiornaPulsanti(); };
}

TfrmMMplayer::~TfrmMMplayer()
{
    // Detached before stopping, so that the change of state cannot call back into a window being
    // destroyed.
    m_lettore->statoCambiato = nullptr;
    m_lettore->ferma();
}

// Returns false, after a message, when the file is missing or cannot be opened; the timer is then
// not started. The video output is set before opening the file.
bool TfrmMMplayer::Impostacontrolli()
{
    if (!QFileInfo::exists(NomeFile)) {
        MostraMessaggio(QStringLiteral("Impossibile trovare l'esito multimediale."));
        return false;
    }
    // The extension is compared with its dot and in capitals: "clip.avi" gives ".AVI".
    Estensione = QLatin1Char('.') + QFileInfo(NomeFile).suffix().toUpper();
    const bool video = EstensioneVideo(Estensione);
    if (video)
        m_lettore->impostaUscitaVideo(pnlVideo);
    QString errore;
    if (!m_lettore->apri(NomeFile, errore)) {
        MostraMessaggio(QStringLiteral("Impossibile riprodurre il formato del file.") +
                        (errore.isEmpty() ? QString() : QLatin1Char('\n') + errore));
        return false;
    }
    const qint64 durata = m_lettore->durata();
    // Held false while range and value are set, since a change of value would otherwise seek and
    // start playback.
    Mostrato = false;
    lblDurata->setText(QStringLiteral("Durata : ") + FormattaDurata(durata));
    lblTrascorso->setText(QStringLiteral("Trascorso : ") + FormattaDurata(0));
    // The slider counts in int while the duration is 64-bit, so a longer one is cut to the largest
    // int instead of wrapping.
    pbPosizione->setRange(0, int(qMin<qint64>(durata, std::numeric_limits<int>::max())));
    pbPosizione->setValue(0);

    const int altezzaPulsanti = pnlPulsanti->sizeHint().height();
    // With the strip at a fixed height, any extra height goes to the picture.
    pnlPulsanti->setFixedHeight(altezzaPulsanti);
    if (video) {
        // A player that does not know the picture size yet gives an invalid one, and 320 x 240 is
        // used. With a strip 80 high the window then opens at 320 x 320.
        QSize d = m_lettore->dimensioniVideo();
        if (!d.isValid())
            d = QSize(320, 240);
        pnlVideo->show();
        // Lifts the limits that setFixedSize puts on the window for an audio file, so that a video
        // can be resized.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizeGripEnabled(true);
        resize(d.width(), d.height() + altezzaPulsanti);
    } else {
        pnlVideo->hide();
        setSizeGripEnabled(false);
        setFixedSize(kLarghezzaAudio, altezzaPulsanti);
    }
    aggiornaPulsanti();
    Mostrato = true;
    tmrPosizione->start();
    return true;
}

// Runs on each timer tick and after a jump. Without clearing Mostrato, each refresh would seek to
// the position just read and restart a paused clip.
void TfrmMMplayer::AggiornaPosizione()
{
    Mostrato = false;
    const qint64 p = m_lettore->posizione();
    pbPosizione->setValue(int(p));
    lblTrascorso->setText(QStringLiteral("Trascorso : ") + FormattaDurata(p));
    Mostrato = true;
}

// When nothing is playing only Play is enabled among the buttons, but the slider still works and
// can start playback.
void TfrmMMplayer::aggiornaPulsanti()
{
    const bool suona = m_lettore->inRiproduzione();
    btnPlay->setEnabled(!suona);
    btnPausa->setEnabled(suona);
    btnStop->setEnabled(suona);
    btnAvanti->setEnabled(suona);
    btnIndietro->setEnabled(suona);
}

void TfrmMMplayer::sposta(qint64 delta)
{
    // Kept within the clip: going back 3000 from position 1000 gives 0, not -2000.
    const qint64 p = qBound<qint64>(0, m_lettore->posizione() + delta, m_lettore->durata());
    m_lettore->vaiA(p);
    m_lettore->suona();
    // Shows the new position at once instead of at the next tick.
    AggiornaPosizione();
}

// A move by the user seeks there and starts playback, even if the clip was paused or stopped.
void TfrmMMplayer::posizioneScelta(int valore)
{
    if (!Mostrato)
        return;
    m_lettore->vaiA(valore);
    lblTrascorso->setText(QStringLiteral("Trascorso : ") + FormattaDurata(valore));
    m_lettore->suona();
}

// The player lives only for this call, so closing the window also stops the sound through the
// destructor.
void RiproduciElementoMM(QWidget *genitore, const QString &file)
{
    TfrmMMplayer player(genitore);
    player.NomeFile = file;
    if (player.Impostacontrolli())
        player.exec();
}
