#pragma once
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The media player behind the player window. The system's backend is Qt
// Multimedia's player: it recognises a file by its content, so an MP3 kept
// under a ".wav" name plays all the same. Tests install a scripted one.
class Lettore
{
public:
    virtual ~Lettore() = default;
    // Loads the file (without playing it); false and errore when it cannot be read.
    virtual bool apri(const QString &file, QString &errore) = 0;
    // Where the picture goes (a QVideoWidget); audio files ignore it.
    virtual void impostaUscitaVideo(QWidget *uscita) = 0;
    virtual qint64 durata() const = 0;         // milliseconds
    virtual QSize dimensioniVideo() const = 0; // invalid when unknown or audio only
    virtual qint64 posizione() const = 0;
    virtual void vaiA(qint64 ms) = 0;
    virtual void suona() = 0;
    virtual void pausa() = 0;
    virtual void ferma() = 0;
    virtual bool inRiproduzione() const = 0;
    // Playing started, paused, stopped or reached the end.
    std::function<void()> statoCambiato;
};

std::unique_ptr<Lettore> NuovoLettore();
// Tests: the factory of scripted players; an empty function restores the system's.
void ImpostaFabbricaLettore(std::function<std::unique_ptr<Lettore>()> fabbrica);

struct CopioneLettore {
    qint64 durata = 0;
    QSize dimensioni;
    QString errore;     // refuses the file with this text
    // Observed.
    QString file;
    qint64 posizione = 0;
    bool suona = false;
    int avvii = 0;
};

class LettoreScriptato : public Lettore
{
public:
    explicit LettoreScriptato(CopioneLettore *c) : m_c(c) {}
    bool apri(const QString &file, QString &errore) override;
    void impostaUscitaVideo(QWidget *) override {}
    qint64 durata() const override { return m_c->durata; }
    QSize dimensioniVideo() const override { return m_c->dimensioni; }
    qint64 posizione() const override { return m_c->posizione; }
    void vaiA(qint64 ms) override { m_c->posizione = ms; }
    void suona() override;
    void pausa() override;
    void ferma() override;
    bool inRiproduzione() const override { return m_c->suona; }

private:
    CopioneLettore *m_c;
};

class FabbricaLettoriScriptati
{
public:
    FabbricaLettoriScriptati();
    ~FabbricaLettoriScriptati();
    CopioneLettore copione;
};
