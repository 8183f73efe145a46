/*
 * Starts programs, checks whether they still run and opens addresses, passing each call to the
 * installed provider or, without one, to the system. ProcessiRegistrati installs itself on
 * construction, records the calls and puts the previous provider back when destroyed.
 */
#include "platform/Processi.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <QFileInfo>

namespace {
FornitoreProcessi *g_fornitoreProcessi = nullptr;

bool avviaReale(const QString &programma, const QStringList &argomenti, const QString &cartella, qint64 *pid)
{
    // The program path is one argument whatever blanks it holds.
    return QProcess::startDetached(programma, argomenti, cartella, pid);
}

bool inEsecuzioneReale(qint64 pid, const QString &programma)
{
    if (pid <= 0)
        return false;
    // The kernel's link to the image the process runs: gone once it has
    // ended, and pointing elsewhere when the pid went to another program.
    const QString eseguito = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    // Both paths have their symbolic links resolved before comparing. The empty test matters: an
    // ended process and a missing program would both give an empty path and seem equal.
    const QString atteso = QFileInfo(programma).canonicalFilePath();
    return !eseguito.isEmpty() && eseguito == atteso;
}

bool apriUrlReale(const QString &url)
{
    QUrl u(url);
    // Without a scheme the string is a path; fromLocalFile keeps characters such as # in
    // /tmp/a#1.pdf as part of the name.
    if (u.scheme().isEmpty() || (u.scheme().size() == 1 && QFileInfo(url).isAbsolute()))
        u = QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(u);
}
}

void ImpostaFornitoreProcessi(FornitoreProcessi *fornitore)
{
    g_fornitoreProcessi = fornitore;
}

bool AvviaProgramma(const QString &programma, const QStringList &argomenti, const QString &cartella, qint64 *pid)
{
    // Cleared first, so a failed start does not leave the caller an old pid.
    if (pid)
        *pid = 0;
    if (g_fornitoreProcessi)
        return g_fornitoreProcessi->avvia(programma, argomenti, cartella, pid);
    return avviaReale(programma, argomenti, cartella, pid);
}

bool ProcessoInEsecuzione(qint64 pid, const QString &programma)
{
    if (g_fornitoreProcessi)
        return g_fornitoreProcessi->inEsecuzione(pid, programma);
    return inEsecuzioneReale(pid, programma);
}

bool ApriConDesktop(const QString &url)
{
    if (g_fornitoreProcessi)
        return g_fornitoreProcessi->apriUrl(url);
    return apriUrlReale(url);
}

ProcessiRegistrati::ProcessiRegistrati()
    : m_precedente(g_fornitoreProcessi)
{
    ImpostaFornitoreProcessi(this);
}

ProcessiRegistrati::~ProcessiRegistrati()
{
    if (g_fornitoreProcessi == this)
        ImpostaFornitoreProcessi(m_precedente);
}

bool ProcessiRegistrati::avvia(const QString &programma, const QStringList &argomenti, const QString &cartella,
                               qint64 *pid)
{
    // Successful starts get 4100, 4101 and so on; a failed one is recorded with pid 0 and uses up
    // no number.
    const qint64 nuovo = esito ? prossimoPid++ : 0;
    avvii.append(Avvio{programma, argomenti, cartella, nuovo});
    if (esito)
        vivi.insert(nuovo, programma);
    if (pid)
        *pid = nuovo;
    return esito;
}

bool ProcessiRegistrati::inEsecuzione(qint64 pid, const QString &programma)
{
    // value() gives an empty string for an unknown pid, which would match an empty programma
    // without the contains() test.
    return vivi.contains(pid) && vivi.value(pid) == programma;
}

bool ProcessiRegistrati::apriUrl(const QString &u)
{
    url.append(u);
    return esito;
}
