// The entry of every test program: runs the unit its first argument names.
#include "ProgrammaDiProva.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A unit that starts this program again (a second process of its own) finds
// its name here when the new process is given other arguments.
const char *const kVariabileUnita = "OCUPRA_UNITA_PROVA";

struct Unita {
    std::string nome;
    PrincipaleDiProva principale;
};

std::vector<Unita> &unita()
{
    static std::vector<Unita> elenco;
    return elenco;
}

const Unita *cerca(const char *nome)
{
    for (const Unita &u : unita())
        if (u.nome == nome)
            return &u;
    return nullptr;
}

}  // namespace

RegistrazioneProva::RegistrazioneProva(const char *fileSorgente, PrincipaleDiProva principale)
{
    std::string nome(fileSorgente);
    const auto barra = nome.find_last_of('/');
    if (barra != std::string::npos)
        nome.erase(0, barra + 1);
    if (nome.rfind("tst_", 0) == 0)
        nome.erase(0, 4);
    const auto punto = nome.rfind('.');
    if (punto != std::string::npos)
        nome.erase(punto);
    unita().push_back({nome, principale});
}

int main(int argc, char *argv[])
{
    const Unita *scelta = argc > 1 ? cerca(argv[1]) : nullptr;
    if (scelta) {
        // QTest reads its own options from what follows.
        for (int i = 1; i < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    } else if (const char *ereditata = std::getenv(kVariabileUnita)) {
        scelta = cerca(ereditata);
    } else if (unita().size() == 1) {
        scelta = &unita().front();
    }
    if (!scelta) {
        std::fprintf(stderr, "Usage: %s <unit> [QTest options]\nUnits:", argc > 0 ? argv[0] : "test");
        for (const Unita &u : unita())
            std::fprintf(stderr, " %s", u.nome.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    setenv(kVariabileUnita, scelta->nome.c_str(), 1);
    return scelta->principale(argc, argv);
}
