#pragma once
#include <QList>
#include <QString>

// The editor's input box: a caption, a prompt, a line of text. The program
// shows a real dialog; tests install a scripted one.
// false when the box is cancelled.
bool ChiediTesto(const QString &titolo, const QString &domanda, const QString &predefinito, QString *risposta);

class FornitoreDomande
{
public:
    virtual ~FornitoreDomande() = default;
    virtual bool chiedi(const QString &titolo, const QString &domanda, const QString &predefinito,
                        QString *risposta) = 0;
};

// nullptr restores the real dialog. The caller keeps ownership.
void ImpostaFornitoreDomande(FornitoreDomande *fornitore);

// Answers from a queue and records every question; with an empty queue (or
// after accodaAnnulla) the box is cancelled.
class DomandeScriptate : public FornitoreDomande
{
public:
    struct Domanda {
        QString titolo;
        QString domanda;
        QString predefinito;
    };

    DomandeScriptate();
    ~DomandeScriptate() override;

    void accoda(const QString &risposta) { m_risposte.append({true, risposta}); }
    void accodaAnnulla() { m_risposte.append({false, QString()}); }
    const QList<Domanda> &domande() const { return m_domande; }

    bool chiedi(const QString &titolo, const QString &domanda, const QString &predefinito,
                QString *risposta) override;

private:
    struct Risposta {
        bool conferma;
        QString testo;
    };
    QList<Risposta> m_risposte;
    QList<Domanda> m_domande;
    FornitoreDomande *m_precedente = nullptr;
};
