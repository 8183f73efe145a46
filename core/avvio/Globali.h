#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class TConfig;
class TGlobalConfig;

// Roles of the users (field TipoUtente of the physicians' table).
enum TipoUtente {
    tuAmministratore = 0,
    tuMedico = 1,
    tuSegretaria = 2,
};

// State of the running program, alive from start-up to exit.
extern int IDMedicoCorrente;
extern int TipoUtenteCorrente;
extern bool ChiusuraFinestreInCorso;
extern std::unique_ptr<TConfig> gConfig;
extern std::unique_ptr<TGlobalConfig> gGlobalConfig;
extern QString CartellaWordProcessor;
extern QString CartellaModuli;
extern QString CartellaShared;
extern int VersioneProgramma;
// Sorted names of all municipalities; empty until loaded after the login.
extern QStringList ElencoComuni;
extern bool ElencoComuniCaricato;

// True when the upper-cased full path of the executable contains "OCUPRA".
// Evaluated at every call.
bool IsVarianteOccupazionale();
bool IsVarianteOccupazionale(const QString &percorsoEseguibile);

// "Ocupra" or "Clinora", as the edition's folders and files are named.
QString NomeVariante();

// Version times 100 for the running edition: 109 or 126.
int VersionePerVariante();
// VersioneProgramma / 100 with two decimals and "." ("1.09"); "1.00" -> "1.0".
QString TestoVersione();
QString TestoVersione(int versione);
// The main window's caption: "Ocupra " + version text in both editions.
QString TitoloProgramma();

// Crash-report texts set at start-up.
QString OggettoRapportoErrori();
QString TestoRapportoErrori();
