#pragma once
// The test units of an area are linked into one program (and compiled in
// batches, the way the libraries are), so that the headers and the link are
// paid once per area instead of once per unit. Each unit registers its entry
// under its file's name (tst_chiusura.cpp: "chiusura") and the program runs
// the one named as its first argument; CTest gives each unit its own test.
//
// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN keep working as
// written: their common wrapper is redefined here to register the unit
// instead of defining main. A unit with an entry of its own writes
//     PRINCIPALE_DI_PROVA(argc, argv) { ... }
// in place of int main(int argc, char *argv[]).

using PrincipaleDiProva = int (*)(int, char **);

struct RegistrazioneProva {
    RegistrazioneProva(const char *fileSorgente, PrincipaleDiProva principale);
};

// OCUPRA_UNITA_PROVA is set by the build to a name of its own in each unit
// of a batch.
#define OCUPRA_UNISCI_NOMI_(a, b) a##b
#define OCUPRA_UNISCI_NOMI(a, b) OCUPRA_UNISCI_NOMI_(a, b)
#define OCUPRA_NOME_DELLA_UNITA(prefisso) OCUPRA_UNISCI_NOMI(prefisso, OCUPRA_UNITA_PROVA)

#define PRINCIPALE_DI_PROVA(argc, argv)                                                                  \
    static int OCUPRA_NOME_DELLA_UNITA(principaleDiProva_)(int, char **);                               \
    static const RegistrazioneProva OCUPRA_NOME_DELLA_UNITA(registrazioneProva_)(                      \
        __FILE__, &OCUPRA_NOME_DELLA_UNITA(principaleDiProva_));                                        \
    static int OCUPRA_NOME_DELLA_UNITA(principaleDiProva_)(int argc, char **argv)

#ifdef QTEST_MAIN_WRAPPER
#undef QTEST_MAIN_WRAPPER
#endif
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                              \
    PRINCIPALE_DI_PROVA(argc, argv)                                                                      \
    {                                                                                                    \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                               \
        __VA_ARGS__                                                                                      \
        TestObject tc;                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                            \
    }
