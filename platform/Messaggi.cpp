/*
 * Sends each request for a message to the installed provider, or to the real dialog when there is
 * none. MostraMessaggio and MessaggioDlg both end in MessaggioDlgPos, the one place that makes
 * this choice. MessaggiScriptati installs itself for as long as it lives and answers from its
 * queue. DopoLInputInCorso and AvvisaValoreRifiutato put a message off until a click in progress
 * is over.
 */
#include "platform/Messaggi.h"
#include "platform/MessageForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace {
FornitoreMessaggi *g_fornitoreMessaggi = nullptr;

// Waits for the last mouse button to be let go, then has the action run
// once that release has reached its widget.
class AttesaRilascio final : public QObject
{
public:
    // Being a child of contesto, the wait is destroyed with it and the action is then never run.
    AttesaRilascio(QObject *contesto, std::function<void()> azione)
        : QObject(contesto)
        , m_azione(std::move(azione))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        // On a release, buttons() holds those still down, so with two pressed the first release
        // does not count. The filter can see further releases before deleteLater() takes effect;
        // m_finito keeps them from posting the action again, already moved out.
        if (evento->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(evento)->buttons() == Qt::NoButton && !m_finito) {
            m_finito = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The filter runs before the widget gets the release, so the action is queued rather
            // than called here.
            QMetaObject::invokeMethod(parent(), std::move(m_azione), Qt::QueuedConnection);
            deleteLater();
        }
        return QObject::eventFilter(oggetto, evento);
    }

private:
    std::function<void()> m_azione;
    bool m_finito = false;
};
}

void DopoLInputInCorso(QObject *contesto, std::function<void()> azione)
{
    QMetaObject::invokeMethod(
        contesto,
        [contesto, azione = std::move(azione)]() mutable {
            if (QGuiApplication::mouseButtons() == Qt::NoButton)
                azione();
            else
                new AttesaRilascio(contesto, std::move(azione));
        },
        Qt::QueuedConnection);
}

void ImpostaFornitoreMessaggi(FornitoreMessaggi *fornitore)
{
    g_fornitoreMessaggi = fornitore;
}

int MessaggioDlgPos(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
                    int x, int y, const QString &fileAiuto)
{
    if (g_fornitoreMessaggi)
        return g_fornitoreMessaggi->mostra(testo, tipo, pulsanti, contestoAiuto, x, y, fileAiuto);
    return MostraDialogoMessaggio(testo, tipo, pulsanti, contestoAiuto, x, y, fileAiuto);
}

int MessaggioDlg(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto)
{
    return MessaggioDlgPos(testo, tipo, pulsanti, contestoAiuto, -1, -1, QString());
}

void MostraMessaggio(const QString &testo)
{
    MessaggioDlg(testo, mtCustom, mbOK, 0);
}

int RispostaEsc(Pulsanti p)
{
    if (p & mbCancel)
        return mrCancel;
    if (p & mbNo)
        return mrNo;
    if (p & mbOK)
        return mrOk;
    return mrCancel;
}

int RispostaPredefinita(Pulsanti p)
{
    if (p & mbOK)
        return mrOk;
    if (p & mbYes)
        return mrYes;
    if (p & mbRetry)
        return mrRetry;
    return mrNone;
}

MessaggiScriptati::MessaggiScriptati()
    : m_precedente(g_fornitoreMessaggi)
{
    ImpostaFornitoreMessaggi(this);
}

MessaggiScriptati::~MessaggiScriptati()
{
    // Restores the previous provider only if this one is still installed, so a provider set later
    // is not displaced.
    if (g_fornitoreMessaggi == this)
        ImpostaFornitoreMessaggi(m_precedente);
}

QStringList MessaggiScriptati::testi() const
{
    QStringList l;
    for (const auto &m : m_mostrati)
        l << m.testo;
    return l;
}

int MessaggiScriptati::mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
                              int, int, const QString &)
{
    // With an empty queue a Yes/No question is answered mrNo.
    const int risposta = m_risposte.isEmpty() ? RispostaEsc(pulsanti) : m_risposte.takeFirst();
    m_mostrati.append(Mostrato{testo, tipo, pulsanti, contestoAiuto, risposta});
    return risposta;
}

void AvvisaValoreRifiutato(QWidget *finestra, QWidget *campo, const QString &testo, bool inUscita, bool *inAttesa)
{
    const auto avvisa = [campo, testo] {
        campo->setFocus();
        MessaggioDlg(testo, mtWarning, mbOK, 0);
    };
    *inAttesa = inUscita;
    if (!inUscita) {
        avvisa();
        return;
    }
    DopoLInputInCorso(finestra, [finestra, inAttesa, avvisa] {
        // Taking the mark and clearing it in one step means that, of several waiting warnings, the
        // first to run shows and the next finds it false. An immediate warning clears it as well.
        // The bool must live as long as finestra.
        if (std::exchange(*inAttesa, false) && finestra->isVisible())
            avvisa();
    });
}
