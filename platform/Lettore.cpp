/*
 * Plays media through Qt Multimedia behind the Lettore interface and supplies a scripted player
 * that plays nothing and only updates a shared record. NuovoLettore picks between them by asking a
 * replaceable factory first. In both players, state changes reach the owner through the
 * statoCambiato callback, which may be left unset.
 */
#include "platform/Lettore.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

namespace {

class LettoreQt : public Lettore
{
public:
    LettoreQt()
    {
        m_player.setAudioOutput(&m_audio);
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, [this] {
            if (statoCambiato)
                statoCambiato();
        });
    }

    bool apri(const QString &file, QString &errore) override
    {
        // An empty m_errore means success further down, so text left by an earlier file has to go
        // first.
        m_errore.clear();
        QEventLoop ciclo;
        auto fine = [&ciclo](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia || s == QMediaPlayer::BufferedMedia)
                ciclo.quit();
        };
        // The loop is the context object of both connections, so they end with it when this method
        // returns. They are made before setSource so that an answer given during that call is not
        // missed.
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &ciclo, fine);
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &ciclo,
                         [this, &ciclo](QMediaPlayer::Error, const QString &testo) {
                             // An error without text still needs a non-empty mark, or it would
                             // count as success.
                             m_errore = testo.isEmpty() ? QStringLiteral("?") : testo;
                             ciclo.quit();
                         });
        // A file the backend cannot make sense of may never answer.
        QTimer::singleShot(10000, &ciclo, &QEventLoop::quit);
        m_player.setSource(QUrl::fromLocalFile(file));
        // quit() has no effect on a loop not yet running, so the loop is entered only while an
        // answer is still awaited.
        const auto s = m_player.mediaStatus();
        if (s == QMediaPlayer::LoadingMedia || s == QMediaPlayer::NoMedia)
            ciclo.exec(QEventLoop::ExcludeUserInputEvents);
        if (m_errore.isEmpty() && m_player.error() != QMediaPlayer::NoError)
            m_errore = m_player.errorString();
        // A timeout ends here too: the status is still LoadingMedia and no error was reported.
        if (m_errore.isEmpty() && m_player.mediaStatus() != QMediaPlayer::LoadedMedia
            && m_player.mediaStatus() != QMediaPlayer::BufferedMedia)
            m_errore = QStringLiteral("formato non riconosciuto");
        errore = m_errore;
        return m_errore.isEmpty();
    }

    void impostaUscitaVideo(QWidget *uscita) override
    {
        // Any other kind of widget, or null, leaves the current output as it was.
        if (auto *v = qobject_cast<QVideoWidget *>(uscita))
            m_player.setVideoOutput(v);
    }

    qint64 durata() const override { return m_player.duration(); }
    QSize dimensioniVideo() const override
    {
        return m_player.metaData().value(QMediaMetaData::Resolution).toSize();
    }
    qint64 posizione() const override { return m_player.position(); }
    void vaiA(qint64 ms) override { m_player.setPosition(ms); }
    void suona() override { m_player.play(); }
    void pausa() override { m_player.pause(); }
    void ferma() override { m_player.stop(); }
    bool inRiproduzione() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }

private:
    QMediaPlayer m_player;
    QAudioOutput m_audio;
    QString m_errore;
};

std::function<std::unique_ptr<Lettore>()> &fabbricaLettore()
{
    static std::function<std::unique_ptr<Lettore>()> f;
    return f;
}

} // namespace

std::unique_ptr<Lettore> NuovoLettore()
{
    if (fabbricaLettore())
        return fabbricaLettore()();
    return std::make_unique<LettoreQt>();
}

void ImpostaFabbricaLettore(std::function<std::unique_ptr<Lettore>()> f)
{
    fabbricaLettore() = std::move(f);
}

bool LettoreScriptato::apri(const QString &file, QString &errore)
{
    // The name is recorded even when the script refuses the file.
    m_c->file = file;
    if (!m_c->errore.isEmpty()) {
        errore = m_c->errore;
        return false;
    }
    return true;
}

void LettoreScriptato::suona()
{
    m_c->suona = true;
    ++m_c->avvii;
    if (statoCambiato)
        statoCambiato();
}

void LettoreScriptato::pausa()
{
    m_c->suona = false;
    if (statoCambiato)
        statoCambiato();
}

void LettoreScriptato::ferma()
{
    m_c->suona = false;
    m_c->posizione = 0;
    if (statoCambiato)
        statoCambiato();
}

FabbricaLettoriScriptati::FabbricaLettoriScriptati()
{
    // The factory and its players point into this object, so it must outlive them; all its players
    // share one copione.
    ImpostaFabbricaLettore([this] { return std::make_unique<LettoreScriptato>(&copione); });
}

FabbricaLettoriScriptati::~FabbricaLettoriScriptati()
{
    ImpostaFabbricaLettore({});
}
