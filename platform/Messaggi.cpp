#include "platform/Messaggi.h"
#include "platform/MessageForm.h"

namespace {
FornitoreMessaggi *g_fornitoreMessaggi = nullptr;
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
    const int risposta = m_risposte.isEmpty() ? RispostaEsc(pulsanti) : m_risposte.takeFirst();
    m_mostrati.append(Mostrato{testo, tipo, pulsanti, contestoAiuto, risposta});
    return risposta;
}
