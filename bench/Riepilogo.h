#pragma once
// The figures of a run, gathered for its closing table. bench/esegui.sh
// names a file in OCUPRA_BENCH_RIEPILOGO for each benchmark it starts; every
// figure that has a target is appended to it, one tab-separated line:
// what was measured, the value with its unit, the target, 1 if met or 0.
// Run by hand, without the variable, a benchmark records nothing and prints
// as it always did.
//
// Header-only: the benchmarks that do not link the shared environment
// (bench_documento, bench_immagini) record their figures too.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// printf into a string, for a figure's value and target.
[[gnu::format(printf, 1, 2)]] inline std::string Formatta(const char *formato, ...)
{
    char testo[256];
    va_list argomenti;
    va_start(argomenti, formato);
    std::vsnprintf(testo, sizeof testo, formato, argomenti);
    va_end(argomenti);
    return testo;
}

inline void RegistraMisura(std::string misura, std::string valore, std::string obiettivo, bool rispettato)
{
    const char *percorso = std::getenv("OCUPRA_BENCH_RIEPILOGO");
    if (!percorso || !*percorso)
        return;
    // A tab or a line break inside a text would split the line or the row.
    for (std::string *testo : {&misura, &valore, &obiettivo})
        for (char &c : *testo)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
    // Opened and closed at every figure: whatever was recorded before a
    // crash is already on disk.
    std::FILE *file = std::fopen(percorso, "a");
    if (!file) {
        std::fprintf(stderr, "riepilogo non scritto in %s\n", percorso);
        return;
    }
    std::fprintf(file, "%s\t%s\t%s\t%d\n", misura.c_str(), valore.c_str(), obiettivo.c_str(), rispettato ? 1 : 0);
    std::fclose(file);
}
