#include "platform/GestoreCrash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Prepared ahead so the signal handler only has to copy bytes.
char g_intestazione[4096] = "Bug Report\n";
char g_percorsoSegnale[4096] = "";
QString g_cartella;
QString g_oggetto;
QString g_testo;

QByteArray intestazione()
{
    return (QStringLiteral("Oggetto: ") + g_oggetto + QStringLiteral("\n") + g_testo + QStringLiteral("\n\n")).toUtf8();
}

void preparaBuffer()
{
    const QByteArray i = intestazione();
    std::snprintf(g_intestazione, sizeof g_intestazione, "%s", i.constData());
    const QString percorso = g_cartella.isEmpty() ? QString()
        : g_cartella + QStringLiteral("/BugReport-segnale.txt");
    std::snprintf(g_percorsoSegnale, sizeof g_percorsoSegnale, "%s", percorso.toLocal8Bit().constData());
}

void scriviTesto(int fd, const char *t)
{
    ssize_t r = ::write(fd, t, std::strlen(t));
    (void)r;
}

void gestoreSegnale(int segnale)
{
    if (g_percorsoSegnale[0]) {
        const int fd = ::open(g_percorsoSegnale, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            scriviTesto(fd, g_intestazione);
            scriviTesto(fd, "Errore: segnale ");
            scriviTesto(fd, strsignal(segnale));
            scriviTesto(fd, "\n\nStack:\n");
            void *frames[64];
            const int n = backtrace(frames, 64);
            backtrace_symbols_fd(frames, n, fd);
            ::close(fd);
        }
    }
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

void gestoreTerminate()
{
    QString errore = QStringLiteral("eccezione non gestita");
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            errore = QStringLiteral("eccezione non gestita: ") + QString::fromUtf8(ex.what());
        } catch (...) {
        }
    }
    ScriviRapportoCrash(errore);
    // The report is written: the abort that follows must not write another.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}
}

void InstallaGestoreCrash()
{
    std::set_terminate(gestoreTerminate);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(s, gestoreSegnale);
}

void ImpostaRapportoCrash(const QString &oggetto, const QString &testo, const QString &cartella)
{
    g_oggetto = oggetto;
    g_testo = testo;
    g_cartella = cartella;
    preparaBuffer();
}

QString ScriviRapportoCrash(const QString &errore)
{
    if (g_cartella.isEmpty())
        return QString();
    QDir().mkpath(g_cartella);
    const QString percorso = g_cartella + QStringLiteral("/BugReport-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QStringLiteral(".txt");
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(intestazione());
    f.write((QStringLiteral("Errore: ") + errore + QStringLiteral("\n\nStack:\n")).toUtf8());
    void *frames[64];
    const int n = backtrace(frames, 64);
    if (char **simboli = backtrace_symbols(frames, n)) {
        for (int i = 0; i < n; ++i) {
            f.write(simboli[i]);
            f.write("\n");
        }
        std::free(simboli);
    }
    return percorso;
}
