#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Short notification sounds (the deadline reminder): played once, in the
// background, through Qt Multimedia. A file that is missing or cannot be
// decoded stays silent: a reminder without its chime is still a reminder.
class Suonatore
{
public:
    virtual ~Suonatore() = default;
    virtual void suona(const QString &file) = 0;
};

// Plays the WAV file once; returns at once.
void RiproduciSuono(const QString &file);

// Tests: the factory of scripted players; an empty function restores the system's.
void ImpostaFabbricaSuonatore(std::function<std::unique_ptr<Suonatore>()> fabbrica);

// Records what was asked to play instead of playing it, for as long as it lives.
class SuoniScriptati
{
public:
    SuoniScriptati();
    ~SuoniScriptati();
    SuoniScriptati(const SuoniScriptati &) = delete;
    SuoniScriptati &operator=(const SuoniScriptati &) = delete;
    QStringList suonati;
};

// The reminder chime as a complete WAV file (16-bit PCM, mono): two soft
// bell tones, the second a fifth above, each dying away.
QByteArray CreaCampanelloWav();
inline constexpr char kNomeFileCampanello[] = "REMINDER.WAV";
