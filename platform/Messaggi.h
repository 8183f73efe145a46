#pragma once
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

class QObject;

// The program's own message box. Callers pass a dialog type and a set of
// buttons and get back the code of the button pressed; every question,
// confirmation and warning of the program goes through here, so that tests
// can answer them from a script.

enum TipoDialogo {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4,
};

// Button set: one bit per button, in the order the box lays them out.
enum PulsanteDialogo : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using Pulsanti = unsigned;

// Results returned by the box (closing it without a button gives mrCancel).
enum RisultatoDialogo {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

int MessaggioDlg(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto);
int MessaggioDlgPos(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
                    int x, int y, const QString &fileAiuto);
// The plain message window: the application's title as caption, no icon, OK.
void MostraMessaggio(const QString &testo);

// Runs azione (which shows a message) once the input being handled is
// over: the focus change under way done, and the click that caused it
// delivered whole, its button let go. A message box opened from inside a
// focus change would take the click's release, and the widget clicked
// would be left half-pressed. Nothing runs once contesto is gone.
void DopoLInputInCorso(QObject *contesto, std::function<void()> azione);

class QWidget;
// Warns that the value typed in campo (a child of finestra) was refused,
// putting the focus back on it: at once, or, when the check ran because the
// user left the field (inUscita), once the click that left it is over.
// *inAttesa, the window's own, marks a warning still waiting; a later check
// of the field supersedes it.
void AvvisaValoreRifiutato(QWidget *finestra, QWidget *campo, const QString &testo, bool inUscita, bool *inAttesa);

// Whatever shows the box. The program uses the real dialog; tests install a
// scripted one.
class FornitoreMessaggi
{
public:
    virtual ~FornitoreMessaggi() = default;
    virtual int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
                       int x, int y, const QString &fileAiuto) = 0;
};

// nullptr restores the real dialog. The caller keeps ownership.
void ImpostaFornitoreMessaggi(FornitoreMessaggi *fornitore);

// Answers questions from a queue and records every message shown. With an
// empty queue it answers as Esc would (see RispostaEsc), so a test never
// hangs on an unexpected question; the unexpected message is recorded all
// the same and the test can assert on it.
class MessaggiScriptati : public FornitoreMessaggi
{
public:
    struct Mostrato {
        QString testo;
        TipoDialogo tipo;
        Pulsanti pulsanti;
        int contestoAiuto;
        int risposta;
    };

    MessaggiScriptati();
    ~MessaggiScriptati() override;

    void accoda(int risposta) { m_risposte.append(risposta); }
    void accoda(std::initializer_list<int> risposte) { for (int r : risposte) m_risposte.append(r); }
    int rimaste() const { return int(m_risposte.size()); }
    const QList<Mostrato> &mostrati() const { return m_mostrati; }
    QStringList testi() const;
    void svuota() { m_mostrati.clear(); m_risposte.clear(); }

    int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
               int x, int y, const QString &fileAiuto) override;

private:
    QList<int> m_risposte;
    QList<Mostrato> m_mostrati;
    FornitoreMessaggi *m_precedente = nullptr;
};

// The result Esc gives for a button set: Cancel when present, else No,
// else OK (and mrCancel when none of them is in the set).
int RispostaEsc(Pulsanti pulsanti);
// The default button: OK when present, else Yes, else Retry (mrNone when none).
int RispostaPredefinita(Pulsanti pulsanti);
