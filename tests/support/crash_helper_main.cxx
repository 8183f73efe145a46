// Crashes on purpose, after the program's crash handler is set up, so the
// test can check the report it leaves behind.
#include "core/avvio/Globali.h"
#include "platform/CartelleSpeciali.h"
#include "platform/GestoreCrash.h"

#include <QCoreApplication>
#include <cstring>
#include <stdexcept>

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
    if (std::strcmp(argv[2], "segnale") == 0) {
        volatile int *p = nullptr;
        *p = 1;
    }
    return 0;
}
