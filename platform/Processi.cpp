#include "platform/Processi.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <QFileInfo>

namespace {
FornitoreProcessi *g_fornitore = nullptr;

bool avviaReale(const QString &programma, const QStringList &argomenti, const QString &cartella)
{
    // The program path is one argument whatever blanks it holds.
    return QProcess::startDetached(programma, argomenti, cartella);
}

bool apriUrlReale(const QString &url)
{
    QUrl u(url);
    if (u.scheme().isEmpty() || (u.scheme().size() == 1 && QFileInfo(url).isAbsolute()))
        u = QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(u);
}
}

void ImpostaFornitoreProcessi(FornitoreProcessi *fornitore)
{
    g_fornitore = fornitore;
}

bool AvviaProgramma(const QString &programma, const QStringList &argomenti, const QString &cartella)
{
    if (g_fornitore)
        return g_fornitore->avvia(programma, argomenti, cartella);
    return avviaReale(programma, argomenti, cartella);
}

bool ApriConDesktop(const QString &url)
{
    if (g_fornitore)
        return g_fornitore->apriUrl(url);
    return apriUrlReale(url);
}

ProcessiRegistrati::ProcessiRegistrati()
    : m_precedente(g_fornitore)
{
    ImpostaFornitoreProcessi(this);
}

ProcessiRegistrati::~ProcessiRegistrati()
{
    if (g_fornitore == this)
        ImpostaFornitoreProcessi(m_precedente);
}

bool ProcessiRegistrati::avvia(const QString &programma, const QStringList &argomenti, const QString &cartella)
{
    avvii.append(Avvio{programma, argomenti, cartella});
    return esito;
}

bool ProcessiRegistrati::apriUrl(const QString &u)
{
    url.append(u);
    return esito;
}
