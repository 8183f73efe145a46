#pragma once
#include <QList>
#include <QString>

// The input box: a caption, a prompt and one line of text. True when the
// user confirmed; valore holds the starting text and receives the typed one
// (it is left alone when the box is cancelled).
bool InputQuery(const QString &titolo, const QString &prompt, QString &valore);

// Whatever shows the box. The program uses a real dialog; tests install a
// scripted one so that no test ever waits on a box nobody answers.
class FornitoreInput
{
public:
    virtual ~FornitoreInput() = default;
    virtual bool chiedi(const QString &titolo, const QString &prompt, QString &valore) = 0;
};

// nullptr restores the real dialog. The caller keeps ownership.
void ImpostaFornitoreInput(FornitoreInput *fornitore);

// Answers from a queue and records every box shown. With an empty queue it
// answers as Annulla would.
class InputScriptati : public FornitoreInput
{
public:
    struct Domanda {
        QString titolo;
        QString prompt;
    };

    InputScriptati();
    ~InputScriptati() override;

    void accoda(const QString &testo) { m_risposte.append({true, testo}); }
    void accodaAnnulla() { m_risposte.append({false, QString()}); }
    const QList<Domanda> &domande() const { return m_domande; }

    bool chiedi(const QString &titolo, const QString &prompt, QString &valore) override;

private:
    struct Risposta {
        bool ok;
        QString testo;
    };
    QList<Risposta> m_risposte;
    QList<Domanda> m_domande;
    FornitoreInput *m_precedente = nullptr;
};
