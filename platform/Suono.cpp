#include "platform/Suono.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

// One effect for the whole run: QSoundEffect plays asynchronously and must
// outlive the call that started it.
class SuonatoreSistema : public Suonatore
{
public:
    void suona(const QString &file) override
    {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            return;
        static QPointer<QSoundEffect> effetto;
        if (!effetto)
            effetto = new QSoundEffect(QCoreApplication::instance());
        const QUrl sorgente = QUrl::fromLocalFile(info.absoluteFilePath());
        if (effetto->source() != sorgente)
            effetto->setSource(sorgente);
        effetto->setLoopCount(1);
        // A file that does not decode only leaves the effect in its error
        // state: play() then does nothing.
        effetto->play();
    }
};

std::function<std::unique_ptr<Suonatore>()> &fabbricaSuono()
{
    static std::function<std::unique_ptr<Suonatore>()> f;
    return f;
}

class SuonatoreScriptato : public Suonatore
{
public:
    explicit SuonatoreScriptato(QStringList *suonati) : m_suonati(suonati) {}
    void suona(const QString &file) override { m_suonati->append(file); }

private:
    QStringList *m_suonati;
};

void aggiungi16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void aggiungi32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

} // namespace

void RiproduciSuono(const QString &file)
{
    if (fabbricaSuono()) {
        if (auto s = fabbricaSuono()())
            s->suona(file);
        return;
    }
    static SuonatoreSistema sistema;
    sistema.suona(file);
}

void ImpostaFabbricaSuonatore(std::function<std::unique_ptr<Suonatore>()> f)
{
    fabbricaSuono() = std::move(f);
}

SuoniScriptati::SuoniScriptati()
{
    ImpostaFabbricaSuonatore([this] { return std::make_unique<SuonatoreScriptato>(&suonati); });
}

SuoniScriptati::~SuoniScriptati()
{
    ImpostaFabbricaSuonatore({});
}

QByteArray CreaCampanelloWav()
{
    constexpr int frequenzaCampionamento = 22050;
    constexpr double durata = 1.0;
    constexpr double pi = 3.14159265358979323846;
    const int campioni = int(frequenzaCampionamento * durata);

    // Two notes (A5, then E6 a fifth above after 0.18 s), each with a faint
    // octave partial for a bell-like colour, an attack of a few
    // milliseconds against clicks, and an exponential decay.
    struct Nota {
        double frequenza;
        double inizio;
        double ampiezza;
    };
    const Nota note[] = {{880.0, 0.0, 0.45}, {1318.5, 0.18, 0.38}};
    QByteArray dati;
    dati.reserve(campioni * 2);
    for (int i = 0; i < campioni; ++i) {
        const double t = double(i) / frequenzaCampionamento;
        double v = 0;
        for (const Nota &n : note) {
            const double tn = t - n.inizio;
            if (tn < 0)
                continue;
            const double attacco = std::min(1.0, tn / 0.005);
            const double decadimento = std::exp(-tn * 4.5);
            v += n.ampiezza * attacco * decadimento
                 * (std::sin(2 * pi * n.frequenza * tn) + 0.25 * std::sin(4 * pi * n.frequenza * tn));
        }
        // The last 30 ms fade to silence so that the end does not click.
        const double coda = std::min(1.0, (durata - t) / 0.03);
        v *= std::max(0.0, coda);
        const double limitato = std::clamp(v, -1.0, 1.0);
        aggiungi16(dati, quint16(qint16(std::lround(limitato * 32000))));
    }

    QByteArray wav;
    wav.reserve(44 + dati.size());
    wav.append("RIFF", 4);
    aggiungi32(wav, quint32(36 + dati.size()));
    wav.append("WAVE", 4);
    wav.append("fmt ", 4);
    aggiungi32(wav, 16);                         // size of the format chunk
    aggiungi16(wav, 1);                          // PCM
    aggiungi16(wav, 1);                          // mono
    aggiungi32(wav, frequenzaCampionamento);
    aggiungi32(wav, frequenzaCampionamento * 2); // bytes per second
    aggiungi16(wav, 2);                          // bytes per frame
    aggiungi16(wav, 16);                         // bits per sample
    wav.append("data", 4);
    aggiungi32(wav, quint32(dati.size()));
    wav.append(dati);
    return wav;
}
