/*
 * Writes a text report, with the call stack, for a fatal signal or an escaped C++ exception.
 * gestoreTerminate goes through ScriviRapportoCrash, which uses Qt freely, while gestoreSegnale
 * works from plain char buffers. ImpostaRapportoCrash feeds both paths: it stores the strings,
 * then preparaBuffer copies them into those buffers, and until it has been given a folder no
 * report is written. Both paths get their file from CreaFileRapporto. InstallaGestoreCrash hooks
 * the signals and the terminate handler, and may run before or after ImpostaRapportoCrash.
 */
#include "platform/GestoreCrash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Everything the signal handler needs is prepared here ahead of time: in
// the handler only async-signal-safe calls are allowed (no allocation, no
// locale, no time-zone look-up), so it copies bytes and formats digits.
char g_intestazione[4096] = "Bug Report\n";
char g_cartellaSegnale[4096] = "";
// Local time's offset from UTC when the report was set up; the handler
// cannot ask the time-zone database.
long g_scartoUtc = 0;

constexpr int kSegnali[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kNumeroSegnali = int(sizeof kSegnali / sizeof kSegnali[0]);
// Entry i names kSegnali[i]. InstallaGestoreCrash fills it, since strsignal may consult the locale
// and so cannot be called in the handler.
char g_nomiSegnali[kNumeroSegnali][128] = {};

QString g_cartella;
QString g_oggetto;
QString g_testo;

QByteArray intestazione()
{
    return (QStringLiteral("Oggetto: ") + g_oggetto + QStringLiteral("\n") + g_testo + QStringLiteral("\n\n")).toUtf8();
}

// Must run again whenever the strings change, or signal reports would show the old ones. A header
// over 4095 bytes is cut to fit here, while ScriviRapportoCrash writes it whole.
void preparaBuffer()
{
    const QByteArray i = intestazione();
    std::snprintf(g_intestazione, sizeof g_intestazione, "%s", i.constData());
    std::snprintf(g_cartellaSegnale, sizeof g_cartellaSegnale, "%s",
                  g_cartella.isEmpty() ? "" : QFile::encodeName(g_cartella).constData());
    g_scartoUtc = QDateTime::currentDateTime().offsetFromUtc();
}

// Appends to a fixed buffer; async-signal-safe.
struct Testo {
    char *p;
    std::size_t dimensione;
    std::size_t lunghezza = 0;
    bool pieno = false;

    void aggiungi(const char *t)
    {
        for (; *t; ++t) {
            // One byte is kept for the terminator. On overflow the method returns without writing
            // it, so the buffer must not be read as a string once pieno is set.
            if (lunghezza + 1 >= dimensione) {
                pieno = true;
                return;
            }
            p[lunghezza++] = *t;
        }
        p[lunghezza] = '\0';
    }
    // The number in decimal, with leading zeros up to cifre digits.
    void aggiungiNumero(long long n, int cifre = 1)
    {
        char tmp[24];
        int k = 0;
        // Negated as unsigned, because the lowest long long has no positive counterpart.
        unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        do {
            tmp[k++] = char('0' + u % 10);
            u /= 10;
        } while (u && k < 20);
        // Digits are collected last first, so the padding goes after them: 7 with cifre 2 gives
        // '7', '0', reversed below to "07".
        while (k < cifre && k < 20)
            tmp[k++] = '0';
        if (n < 0)
            tmp[k++] = '-';
        char rovescio[24];
        for (int i = 0; i < k; ++i)
            rovescio[i] = tmp[k - 1 - i];
        rovescio[k] = '\0';
        aggiungi(rovescio);
    }
};

// Division rounding down, for b > 0. Plain division rounds towards zero, which would give an
// instant before 1970 a negative time of day: -1 ms is day -1 here, not day 0.
long long divisioneIntera(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// "yyyyMMdd-HHmmss-zzz" of an instant; the calendar is worked out from the
// day count (proleptic Gregorian), since localtime_r is not safe here.
void aggiungiMomento(Testo &t, long long millisecondi)
{
    const long long giorni = divisioneIntera(millisecondi, 86400000LL);
    const long long nelGiorno = millisecondi - giorni * 86400000LL;
    // Counts days from 1 March of year 0 instead of 1 January 1970. With years starting in March,
    // the leap day is the last day of its year and shifts no month. An era is 400 years, 146097
    // days.
    const long long z = giorni + 719468;
    const long long era = divisioneIntera(z, 146097);
    const long long giornoEra = z - era * 146097;
    const long long annoEra = (giornoEra - giornoEra / 1460 + giornoEra / 36524 - giornoEra / 146096) / 365;
    const long long giornoAnno = giornoEra - (365 * annoEra + annoEra / 4 - annoEra / 100);
    // Five months from March take 153 days, hence the fraction. Example: day 19782 gives z 739250,
    // era 5, giornoEra 8765, annoEra 23, giornoAnno 365, mp 11, so 29 February; January and
    // February belong to the next calendar year, 23 + 2000 + 1 = 2024.
    const long long mp = (5 * giornoAnno + 2) / 153;
    const long long giorno = giornoAnno - (153 * mp + 2) / 5 + 1;
    const long long mese = mp < 10 ? mp + 3 : mp - 9;
    const long long anno = annoEra + era * 400 + (mese <= 2 ? 1 : 0);
    t.aggiungiNumero(anno, 4);
    t.aggiungiNumero(mese, 2);
    t.aggiungiNumero(giorno, 2);
    t.aggiungi("-");
    // 3725004 ms into the day gives "010205-004".
    t.aggiungiNumero(nelGiorno / 3600000, 2);
    t.aggiungiNumero(nelGiorno / 60000 % 60, 2);
    t.aggiungiNumero(nelGiorno / 1000 % 60, 2);
    t.aggiungi("-");
    t.aggiungiNumero(nelGiorno % 1000, 3);
}

void scriviTesto(int fd, const char *t)
{
    std::size_t resta = std::strlen(t);
    while (resta > 0) {
        // write may take only part of the text, so the loop goes on from where it stopped. Any
        // error but an interruption drops the rest, as the handler has nowhere to report it.
        const ssize_t r = ::write(fd, t, resta);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return;
        t += r;
        resta -= std::size_t(r);
    }
}

const char *nomeSegnale(int segnale)
{
    for (int i = 0; i < kNumeroSegnali; ++i)
        if (kSegnali[i] == segnale && g_nomiSegnali[i][0])
            return g_nomiSegnali[i];
    return "sconosciuto";
}

void gestoreSegnale(int segnale)
{
    // The default action is back already (SA_RESETHAND): a fault while the
    // report is written ends the process instead of looping here.
    if (g_cartellaSegnale[0]) {
        timespec ora{};
        clock_gettime(CLOCK_REALTIME, &ora);
        // Leaves about a hundred bytes for the file name after the longest folder
        // g_cartellaSegnale can hold.
        char percorso[4200];
        const int fd = CreaFileRapporto(g_cartellaSegnale, ora.tv_sec * 1000LL + ora.tv_nsec / 1000000, g_scartoUtc,
                                        long(getpid()), percorso, sizeof percorso);
        if (fd >= 0) {
            scriviTesto(fd, g_intestazione);
            scriviTesto(fd, "Errore: segnale ");
            scriviTesto(fd, nomeSegnale(segnale));
            scriviTesto(fd, "\n\nStack:\n");
            void *frames[64];
            const int n = backtrace(frames, 64);
            backtrace_symbols_fd(frames, n, fd);
            ::close(fd);
        }
    }
    // Ends the process by the same signal, so the parent process sees the real cause. Runs even
    // when no report could be written.
    raise(segnale);
}

// Rethrowing is the way to reach the exception's type and message. One not derived from
// std::exception, or a terminate with no exception at all, keeps the generic text.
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

int CreaFileRapporto(const char *cartella, long long millisecondiEpoca, long scartoUtc, long pid, char *percorso,
                     std::size_t dimensione)
{
    if (!cartella || !cartella[0] || !percorso || dimensione == 0)
        return -1;
    for (int contatore = 1; contatore <= 1000; ++contatore) {
        // Each attempt rebuilds the whole path from the start of the same buffer.
        Testo t{percorso, dimensione};
        t.aggiungi(cartella);
        t.aggiungi("/BugReport-");
        aggiungiMomento(t, millisecondiEpoca + scartoUtc * 1000LL);
        t.aggiungi("-");
        t.aggiungiNumero(pid);
        if (contatore > 1) {
            t.aggiungi("-");
            t.aggiungiNumero(contatore);
        }
        t.aggiungi(".txt");
        if (t.pieno)
            return -1;
        // O_EXCL makes the check and the creation one step, so two processes can never get the
        // same file.
        const int fd = ::open(percorso, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        // Only a taken name is worth another attempt: a missing folder or a denied permission
        // would fail for every number.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void InstallaGestoreCrash()
{
    std::set_terminate(gestoreTerminate);
    // backtrace() loads its unwinder on first use, which allocates: done
    // here, so the handler finds it loaded.
    void *frames[4];
    backtrace(frames, 4);
    for (int i = 0; i < kNumeroSegnali; ++i) {
        std::snprintf(g_nomiSegnali[i], sizeof g_nomiSegnali[i], "%s", strsignal(kSegnali[i]));
        struct sigaction azione {};
        azione.sa_handler = gestoreSegnale;
        sigemptyset(&azione.sa_mask);
        // SA_NODEFER leaves the signal unblocked while its handler runs, so raise() there takes
        // effect at once.
        azione.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(kSegnali[i], &azione, nullptr);
    }
}

// Can be called again to replace the details. The UTC offset is also taken now, so signal reports
// keep it even if the clocks change later.
void ImpostaRapportoCrash(const QString &oggetto, const QString &testo, const QString &cartella)
{
    g_oggetto = oggetto;
    g_testo = testo;
    g_cartella = cartella;
    preparaBuffer();
}

// Allocates memory and uses Qt, so it must not be called from the signal handler.
QString ScriviRapportoCrash(const QString &errore)
{
    if (g_cartella.isEmpty())
        return QString();
    QDir().mkpath(g_cartella);
    // The instant and its offset come from one reading, so they agree even around a clock change.
    const QDateTime ora = QDateTime::currentDateTime();
    char percorso[4200];
    const int fd = CreaFileRapporto(QFile::encodeName(g_cartella).constData(), ora.toMSecsSinceEpoch(),
                                    ora.offsetFromUtc(), long(getpid()), percorso, sizeof percorso);
    if (fd < 0)
        return QString();
    QFile f;
    // With AutoCloseHandle the QFile closes the descriptor when it is destroyed; if open fails, it
    // is closed by hand.
    if (!f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QString();
    }
    f.write(intestazione());
    f.write((QStringLiteral("Errore: ") + errore + QStringLiteral("\n\nStack:\n")).toUtf8());
    void *frames[64];
    const int n = backtrace(frames, 64);
    // The result is a single allocated block holding pointers and strings, so one free releases it
    // all. On null the report simply has no stack lines.
    if (char **simboli = backtrace_symbols(frames, n)) {
        for (int i = 0; i < n; ++i) {
            f.write(simboli[i]);
            f.write("\n");
        }
        std::free(simboli);
    }
    return QFile::decodeName(percorso);
}
