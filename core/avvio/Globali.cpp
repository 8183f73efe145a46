/*
 * Holds the process-wide state and picks the program's variant from the executable's path, from
 * which the version number and the report subject follow. InizializzaGlobali must run before the
 * version texts are used: until it sets VersioneProgramma, they are built from 0.
 */
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "platform/CartelleSpeciali.h"

int IDMedicoCorrente = 1;
int TipoUtenteCorrente = tuAmministratore;
bool ChiusuraFinestreInCorso = false;
// Both are null until InizializzaGlobali creates them, and again after FinalizzaGlobali.
std::unique_ptr<TConfig> gConfig;
std::unique_ptr<TGlobalConfig> gGlobalConfig;
QString CartellaWordProcessor;
QString CartellaModuli;
QString CartellaShared;
int VersioneProgramma = 0;
QStringList ElencoComuni;
bool ElencoComuniCaricato = false;

bool IsVarianteOccupazionale(const QString &percorsoEseguibile)
{
    // The whole path counts, folders included, in any letter case.
    return percorsoEseguibile.toUpper().contains(QLatin1String("OCUPRA"));
}

bool IsVarianteOccupazionale()
{
    return IsVarianteOccupazionale(PercorsoEseguibile());
}

QString NomeVariante()
{
    return IsVarianteOccupazionale() ? QStringLiteral("Ocupra") : QStringLiteral("Clinora");
}

int VersionePerVariante()
{
    return IsVarianteOccupazionale() ? 109 : 126;
}

QString TestoVersione(int versione)
{
    // Fixed "." whatever the locale: the text also goes to the update service.
    QString t = QString::number(versione / 100.0, 'f', 2);
    // A whole version loses one zero: 200 gives "2.00", then "2.0", while 109 stays "1.09".
    if (t.contains(QLatin1String("00")))
        t.remove(3, 1);
    return t;
}

QString TestoVersione()
{
    return TestoVersione(VersioneProgramma);
}

QString TitoloProgramma()
{
    return QStringLiteral("Ocupra ") + TestoVersione();
}

QString OggettoRapportoErrori()
{
    return (IsVarianteOccupazionale() ? QStringLiteral("Bug Report Ocupra ") : QStringLiteral("Bug Report Clinora "))
        + TestoVersione();
}

QString TestoRapportoErrori()
{
    return QStringLiteral("La preghiamo di riportare le procedure necessarie e riprodurre l'errore. Grazie. ");
}
