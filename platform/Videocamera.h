#pragma once
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// A video capture device seen by the recorder window: its preview, its
// formats and compressors, and the recording of an AVI clip (Motion JPEG
// by default, sound from the default microphone). The system's backend is
// Qt Multimedia; without a camera it lists no source. Tests install a
// scripted one.
class Videocamera
{
public:
    virtual ~Videocamera() = default;

    virtual QStringList sorgenti() = 0;
    // Opens the source and shows its live picture in anteprima (a
    // QVideoWidget, or any widget for a scripted device).
    virtual bool apri(int indice, QWidget *anteprima, QString &errore) = 0;
    virtual void chiudi() = 0;
    // The size of the frames, as the device delivers them.
    virtual QSize dimensioni() const = 0;
    // The capture formats of the open source, and the choice of one.
    virtual QStringList formati() const = 0;
    virtual int formatoScelto() const = 0;
    virtual void scegliFormato(int indice) = 0;
    // The video codecs an AVI file can carry, and the choice of one.
    virtual QStringList compressori() const = 0;
    virtual int compressoreScelto() const = 0;
    virtual void scegliCompressore(int indice) = 0;

    virtual bool registra(const QString &file, int fotogrammiAlSecondo, QString &errore) = 0;
    // Stops the recording and finishes the file; false (and errore) when the
    // device reported a failure during the recording.
    virtual bool interrompi(QString &errore) = 0;
    virtual bool inRegistrazione() const = 0;

    // "Connecting..." while the device starts, '' once it runs.
    std::function<void(const QString &)> statoCambiato;
};

// A new device object for a recorder window.
std::unique_ptr<Videocamera> NuovaVideocamera();
// Tests: the factory of scripted devices; an empty function restores the system's.
void ImpostaFabbricaVideocamera(std::function<std::unique_ptr<Videocamera>()> fabbrica);

// A scripted device: what it offers and how it behaves is set in a shared
// script, so the test keeps hold of it while the window owns the device.
struct CopioneVideocamera {
    QStringList sorgenti;
    QSize dimensioni{640, 480};
    QStringList formati;
    QStringList compressori;
    QString erroreApertura;
    QString erroreRegistrazione;   // refused at the start
    QString erroreInterruzione;    // reported when stopping
    // Observed.
    int sorgenteAperta = -1;
    int formatoScelto = 0;
    int compressoreScelto = 0;
    int fotogrammi = 0;
    bool registrando = false;
    bool aperta = false;
    QString file;
};

class VideocameraScriptata : public Videocamera
{
public:
    explicit VideocameraScriptata(CopioneVideocamera *copione) : m_c(copione) {}
    ~VideocameraScriptata() override { m_c->aperta = false; }

    QStringList sorgenti() override { return m_c->sorgenti; }
    bool apri(int indice, QWidget *anteprima, QString &errore) override;
    void chiudi() override { m_c->aperta = false; }
    QSize dimensioni() const override { return m_c->dimensioni; }
    QStringList formati() const override { return m_c->formati; }
    int formatoScelto() const override { return m_c->formatoScelto; }
    void scegliFormato(int indice) override { m_c->formatoScelto = indice; }
    QStringList compressori() const override { return m_c->compressori; }
    int compressoreScelto() const override { return m_c->compressoreScelto; }
    void scegliCompressore(int indice) override { m_c->compressoreScelto = indice; }
    // Writes part of a clip at once, as a real recording would.
    bool registra(const QString &file, int fotogrammiAlSecondo, QString &errore) override;
    bool interrompi(QString &errore) override;
    bool inRegistrazione() const override { return m_c->registrando; }

private:
    CopioneVideocamera *m_c;
};

// Installs a factory of scripted devices on the script for the test's lifetime.
class FabbricaVideocamereScriptate
{
public:
    FabbricaVideocamereScriptate();
    ~FabbricaVideocamereScriptate();
    CopioneVideocamera copione;
};
