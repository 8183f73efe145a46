#include "platform/Videocamera.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QEventLoop>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QTimer>
#include <QUrl>
#include <QVideoFrameFormat>
#include <QVideoWidget>

namespace {

QString descriviFormato(const QCameraFormat &f)
{
    const QSize r = f.resolution();
    QString testo = QStringLiteral("%1x%2").arg(r.width()).arg(r.height());
    const QString pixel = QVideoFrameFormat::pixelFormatToString(f.pixelFormat());
    if (!pixel.isEmpty())
        testo += QLatin1Char(' ') + pixel;
    if (f.maxFrameRate() > 0)
        testo += QStringLiteral(" %1 fps").arg(qRound(f.maxFrameRate()));
    return testo;
}

class VideocameraQt : public Videocamera
{
public:
    VideocameraQt()
    {
        const QList<QMediaFormat::VideoCodec> tutti =
            QMediaFormat(QMediaFormat::AVI).supportedVideoCodecs(QMediaFormat::Encode);
        m_codec = tutti;
        // Motion JPEG first: every player of the practice reads it.
        const int mj = int(m_codec.indexOf(QMediaFormat::VideoCodec::MotionJPEG));
        if (mj > 0)
            m_codec.move(mj, 0);
    }

    ~VideocameraQt() override { chiudi(); }

    QStringList sorgenti() override
    {
        QStringList nomi;
        for (const QCameraDevice &d : QMediaDevices::videoInputs())
            nomi.append(d.description());
        return nomi;
    }

    bool apri(int indice, QWidget *anteprima, QString &errore) override
    {
        chiudi();
        const QList<QCameraDevice> dispositivi = QMediaDevices::videoInputs();
        if (indice < 0 || indice >= dispositivi.size()) {
            errore = QStringLiteral("La periferica di acquisizione non è disponibile.");
            return false;
        }
        m_dispositivo = dispositivi.at(indice);
        m_camera = std::make_unique<QCamera>(m_dispositivo);
        m_sessione = std::make_unique<QMediaCaptureSession>();
        m_sessione->setCamera(m_camera.get());
        const QAudioDevice microfono = QMediaDevices::defaultAudioInput();
        if (!microfono.isNull()) {
            m_audio = std::make_unique<QAudioInput>(microfono);
            m_sessione->setAudioInput(m_audio.get());
        }
        m_registratore = std::make_unique<QMediaRecorder>();
        m_sessione->setRecorder(m_registratore.get());
        QObject::connect(m_registratore.get(), &QMediaRecorder::errorOccurred,
                         [this](QMediaRecorder::Error, const QString &testo) { m_errore = testo; });
        if (auto *video = qobject_cast<QVideoWidget *>(anteprima))
            m_sessione->setVideoOutput(video);
        QObject::connect(m_camera.get(), &QCamera::activeChanged, [this](bool attiva) {
            if (statoCambiato)
                statoCambiato(attiva ? QString() : QStringLiteral("Connecting..."));
        });
        if (statoCambiato)
            statoCambiato(QStringLiteral("Connecting..."));
        m_camera->start();
        if (m_camera->error() != QCamera::NoError) {
            errore = m_camera->errorString();
            return false;
        }
        return true;
    }

    void chiudi() override
    {
        if (m_registratore && m_registratore->recorderState() != QMediaRecorder::StoppedState)
            m_registratore->stop();
        if (m_camera)
            m_camera->stop();
        m_registratore.reset();
        m_sessione.reset();
        m_audio.reset();
        m_camera.reset();
    }

    QSize dimensioni() const override
    {
        if (!m_camera)
            return {};
        QSize r = m_camera->cameraFormat().resolution();
        if (!r.isValid() && !m_dispositivo.videoFormats().isEmpty())
            r = m_dispositivo.videoFormats().constFirst().resolution();
        return r;
    }

    QStringList formati() const override
    {
        QStringList testi;
        for (const QCameraFormat &f : m_dispositivo.videoFormats())
            testi.append(descriviFormato(f));
        return testi;
    }

    int formatoScelto() const override
    {
        return m_camera ? int(m_dispositivo.videoFormats().indexOf(m_camera->cameraFormat())) : -1;
    }

    void scegliFormato(int indice) override
    {
        const QList<QCameraFormat> f = m_dispositivo.videoFormats();
        if (m_camera && indice >= 0 && indice < f.size())
            m_camera->setCameraFormat(f.at(indice));
    }

    QStringList compressori() const override
    {
        QStringList nomi;
        for (QMediaFormat::VideoCodec c : m_codec)
            nomi.append(QMediaFormat::videoCodecDescription(c));
        return nomi;
    }

    int compressoreScelto() const override { return m_sceltaCodec; }
    void scegliCompressore(int indice) override
    {
        if (indice >= 0 && indice < m_codec.size())
            m_sceltaCodec = indice;
    }

    bool registra(const QString &file, int fotogrammiAlSecondo, QString &errore) override
    {
        if (!m_registratore) {
            errore = QStringLiteral("La periferica di acquisizione non è disponibile.");
            return false;
        }
        QMediaFormat formato(QMediaFormat::AVI);
        if (m_sceltaCodec < m_codec.size())
            formato.setVideoCodec(m_codec.at(m_sceltaCodec));
        m_registratore->setMediaFormat(formato);
        m_registratore->setVideoFrameRate(fotogrammiAlSecondo);
        m_registratore->setOutputLocation(QUrl::fromLocalFile(file));
        m_errore.clear();
        m_registratore->record();
        if (m_registratore->error() != QMediaRecorder::NoError) {
            errore = m_registratore->errorString();
            return false;
        }
        return true;
    }

    bool interrompi(QString &errore) override
    {
        if (!m_registratore)
            return false;
        if (m_registratore->recorderState() != QMediaRecorder::StoppedState) {
            // The file is complete only once the recorder says it stopped.
            QEventLoop ciclo;
            QObject::connect(m_registratore.get(), &QMediaRecorder::recorderStateChanged, &ciclo,
                             [&ciclo](QMediaRecorder::RecorderState s) {
                                 if (s == QMediaRecorder::StoppedState)
                                     ciclo.quit();
                             });
            QObject::connect(m_registratore.get(), &QMediaRecorder::errorOccurred, &ciclo, &QEventLoop::quit);
            QTimer::singleShot(10000, &ciclo, &QEventLoop::quit);
            m_registratore->stop();
            if (m_registratore->recorderState() != QMediaRecorder::StoppedState)
                ciclo.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!m_errore.isEmpty()) {
            errore = m_errore;
            return false;
        }
        return true;
    }

    bool inRegistrazione() const override
    {
        return m_registratore && m_registratore->recorderState() == QMediaRecorder::RecordingState;
    }

private:
    QCameraDevice m_dispositivo;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QAudioInput> m_audio;
    std::unique_ptr<QMediaCaptureSession> m_sessione;
    std::unique_ptr<QMediaRecorder> m_registratore;
    QList<QMediaFormat::VideoCodec> m_codec;
    int m_sceltaCodec = 0;
    QString m_errore;
};

std::function<std::unique_ptr<Videocamera>()> &fabbricaVideocamera()
{
    static std::function<std::unique_ptr<Videocamera>()> f;
    return f;
}

} // namespace

std::unique_ptr<Videocamera> NuovaVideocamera()
{
    if (fabbricaVideocamera())
        return fabbricaVideocamera()();
    return std::make_unique<VideocameraQt>();
}

void ImpostaFabbricaVideocamera(std::function<std::unique_ptr<Videocamera>()> f)
{
    fabbricaVideocamera() = std::move(f);
}

bool VideocameraScriptata::apri(int indice, QWidget *, QString &errore)
{
    if (!m_c->erroreApertura.isEmpty()) {
        errore = m_c->erroreApertura;
        return false;
    }
    if (indice < 0 || indice >= m_c->sorgenti.size()) {
        errore = QStringLiteral("La periferica di acquisizione non è disponibile.");
        return false;
    }
    m_c->sorgenteAperta = indice;
    m_c->aperta = true;
    if (statoCambiato)
        statoCambiato(QString());
    return true;
}

bool VideocameraScriptata::registra(const QString &file, int fotogrammiAlSecondo, QString &errore)
{
    if (!m_c->erroreRegistrazione.isEmpty()) {
        errore = m_c->erroreRegistrazione;
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        errore = f.errorString();
        return false;
    }
    f.write("RIFF");
    m_c->file = file;
    m_c->fotogrammi = fotogrammiAlSecondo;
    m_c->registrando = true;
    return true;
}

bool VideocameraScriptata::interrompi(QString &errore)
{
    if (!m_c->registrando)
        return false;
    m_c->registrando = false;
    if (!m_c->erroreInterruzione.isEmpty()) {
        errore = m_c->erroreInterruzione;
        return false;
    }
    QFile f(m_c->file);
    if (f.open(QIODevice::Append))
        f.write("AVI LIST");
    return true;
}

FabbricaVideocamereScriptate::FabbricaVideocamereScriptate()
{
    ImpostaFabbricaVideocamera([this] { return std::make_unique<VideocameraScriptata>(&copione); });
}

FabbricaVideocamereScriptate::~FabbricaVideocamereScriptate()
{
    ImpostaFabbricaVideocamera({});
}
