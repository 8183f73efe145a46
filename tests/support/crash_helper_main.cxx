// Crashes on purpose, after the program's crash handler is set up, so the
// test can check the report it leaves behind.
#include "core/avvio/Globali.h"
#include "platform/CartelleSpeciali.h"
#include "platform/GestoreCrash.h"

#include <QCoreApplication>
#include <cstring>
#include <stdexcept>

// A real invalid write, as a faulty program makes it. The sanitizers would
// stop it themselves before the fault reached the crash handler under test,
// so this one function is left out of their checks.
__attribute__((noinline, no_sanitize("address", "undefined"))) static void scriviSuIndirizzoNullo()
{
    // The pointer itself is volatile: the compiler may not reason the write away.
    volatile int *volatile p = nullptr;
    *p = 1;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    InstallaGestoreCrash();
    ImpostaPercorsoEseguibile(QStringLiteral("/opt/Ocupra/Ocupra"));
    VersioneProgramma = 109;
    ImpostaRapportoCrash(OggettoRapportoErrori(), TestoRapportoErrori(), QString::fromLocal8Bit(argv[1]));
    if (std::strcmp(argv[2], "eccezione") == 0)
        throw std::runtime_error("prova di errore");
    if (std::strcmp(argv[2], "segnale") == 0)
        scriviSuIndirizzoNullo();
    return 0;
}
