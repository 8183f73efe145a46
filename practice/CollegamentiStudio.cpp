/*
 * Ties the practice's modules to the core by handing it tables, commands, windows and callbacks,
 * so that the core can reach them without including their headers. CollegaStudio runs the table
 * registration first and then stores the callbacks; the lambdas run only when the core calls them.
 * RegistraTabelleStudio stands apart so that a program without windows can still work on an
 * archive with the full set of tables. Both are meant to run before an archive is opened.
 */
#include "practice/CollegamentiStudio.h"
#include "core/archivi/Archivio.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "practice/aziende/AperturaAzienda.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/FrmReparti.h"
#include "practice/aziende/FrmAziende.h"
#include "practice/aziende/TabelleAziende.h"
#include "practice/fatture/FrmFatture.h"
#include "practice/fatture/FrmModificaFattura.h"
#include "practice/fatture/StampaFattura.h"
#include "practice/fatture/TabelleFatture.h"
#include "practice/planner/AperturaPlanner.h"
#include "practice/planner/ArchivioAppuntamento.h"
#include "practice/planner/FrmModificaAppuntamento.h"
#include "practice/planner/FrmAvvisaAppuntamenti.h"
#include "practice/planner/FrmPlanner.h"
#include "practice/planner/TabellePlanner.h"
#include "practice/protocollo/FrmProtocolloSorveglianza.h"
#include "practice/protocollo/FrmSituazioneDipendenti.h"
#include "practice/rischi/FrmRischiario.h"
#include "practice/rischi/TabelleRischi.h"
#include "practice/scadenze/FrmScadenze.h"
#include "practice/scadenze/TabelleScadenze.h"
#include "practice/scadenze/SegnalaScadenze.h"

void RegistraTabelleStudio()
{
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("rischi"), TabelleRischi());
    // The check is registered under the same archive type and module name as the risk tables above
    // it; keep the two names equal if one changes.
    RegistraControlloApertura(TipoArchivio::CartellaClinica, QStringLiteral("rischi"), RipristinaPeriodicitaSenzaMesi);
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("aziende"), TabelleAziende());
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("scadenze"), TabelleScadenze());
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("fatture"), TabelleFatture());
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("planner"), TabellePlanner());
    RegistraRighePazienteScadenze();
    // New companies and appointments left behind by a program that ended
    // with their editor open go at the next start, after the workers.
    RegistraRigheDaConfermare(QStringLiteral("aziende"), AziendeDaConfermare());
    RegistraRigheDaConfermare(QStringLiteral("appuntamenti"), AppuntamentiDaConfermare());
}

void CollegaStudio()
{
    // Tables come before windows, since the windows registered below work on them.
    RegistraTabelleStudio();
    RegistraComando(QStringLiteral("acRischiario"), [] { ApriRischiario(); });
    RegistraComando(QStringLiteral("acAppuntamenti"), [] { ApriFinestraPlanner(); });
    // The same planner window serves both the plain command above and a request for one
    // appointment, which passes its id.
    RegistraPlanner([](qint64 idAppuntamento) { ApriFinestraPlanner(idAppuntamento); });
    RegistraFinestraAzienda(FinestraAzienda::Reparti, [](int idAzienda, QWidget *genitore) { ApriReparti(idAzienda, genitore); });
    RegistraFinestraAzienda(FinestraAzienda::ProtocolloSorveglianza,
                            [](int idAzienda, QWidget *genitore) { ApriProtocolloSorveglianza(idAzienda, genitore); });
    RegistraFinestraAzienda(FinestraAzienda::Dipendenti,
                            [](int idAzienda, QWidget *genitore) { ApriSituazioneDipendenti(idAzienda, genitore); });
    RegistraFinestra(QLatin1String(kFrmAziende), {[] { return new TfrmAziende; }, {}});
    RegistraFinestra(QLatin1String(kFrmScadenze), {[] { return new TfrmScadenze; }, {}});
    // SegnalaScadenze is hooked twice with different modes: the patient hook asks for the panel
    // only, while the registration further down asks for the complete report.
    AgganciPaziente().aggiornaScadenze = [] { SegnalaScadenze(ModoSegnalazione::SoloPannello); };
    RegistraFinestraFatture();
    RegistraControlloPromemoria([](QWidget *genitore) { ControllaPromemoriaAppuntamenti(genitore); });
    RegistraSegnalazioneScadenze([] { SegnalaScadenze(ModoSegnalazione::Completo); });
    // Here and in the next call the functions are passed directly, so their signatures must keep
    // matching the types the core expects.
    RegistraStampaFattura(&StampaFattura);
    RegistraEditorAppuntamento(&ApriModificaAppuntamento);
}
