#include "practice/CollegamentiStudio.h"
#include "core/archivi/Archivio.h"
#include "core/finestre/FrmPrincipale.h"
#include "practice/aziende/FrmAziende.h"
#include "practice/aziende/TabelleAziende.h"
#include "practice/rischi/TabelleRischi.h"

void RegistraTabelleStudio()
{
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("rischi"), TabelleRischi());
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("aziende"), TabelleAziende());
}

void CollegaStudio()
{
    RegistraTabelleStudio();
    RegistraFinestra(QLatin1String(kFrmAziende), {[] { return new TfrmAziende; }, {}});
}
