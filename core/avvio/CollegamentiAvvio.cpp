#include "core/avvio/CollegamentiAvvio.h"
#include "core/aiuto/FrmAbout.h"
#include "core/aiuto/FrmIntro.h"
#include "core/aggiornamento/FrmDownloadSoftware.h"
#include "core/archivi/Archivio.h"
#include "core/backup/ComandiArchivio.h"
#include "core/avvio/Avvio.h"
#include "core/configurazione/Config.h"
#include "core/configurazione/FrmConfigStampe.h"
#include "core/archivi/DatiStile.h"
#include "core/backup/FrmBackup.h"
#include "core/documenti/StampaTesti.h"
#include "core/avvio/Globali.h"
#include "core/utenti/FrmDatiMedico.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/utenti/FrmGestioneUtenti.h"
#include "core/utenti/FrmLogin.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/tabelle/FrmPersTabelle.h"
#include "core/finestre/Apertura.h"
#include "platform/Messaggi.h"

#include <QCoreApplication>

void CollegaFasiAvvio()
{
    FasiAvvio &f = Fasi();
    f.mostraSplash = [] { MostraSplash(); };
    f.chiudiSplash = [] { ChiudiSplash(); };
    f.creaModuloDati = [] {
        if (!frmDatiStile)
            frmDatiStile = new TfrmDatiStile(QCoreApplication::instance());
        InstallaEvidenziazioneCampi();
    };
    // A new installation: the default archive folder holds no archive yet,
    // so a new one is created there. Any other folder is the user's choice
    // and is never filled behind his back.
    f.preparaArchivioPredefinito = [](QString *errore) {
        if (gConfig->Archivi != TConfig::CartellaArchiviPredefinita() || !CartellaSenzaArchivio(gConfig->Archivi))
            return true;
        return CreaNuovoArchivio(gConfig->Archivi, errore);
    };
    f.apriPreferenze = [] { return ApriPreferenze(frmDatiStile); };
    // "/R" compacts before any login; the program then ends.
    f.compattaArchivi = [] { return EseguiCompattazione(false); };
    f.apriConnessioni = [](QString *errore) {
        if (!frmDatiStile)
            return false;
        if (frmDatiStile->ApriConnessioni())
            return true;
        if (errore)
            *errore = frmDatiStile->ultimoErrore();
        return false;
    };
    f.chiudiConnessioni = [] {
        if (frmDatiStile)
            frmDatiStile->ChiudiConnessioni();
    };
    // New patients, companies and appointments whose editor was never
    // confirmed (the program ended with it open) go before any list reads
    // them.
    f.archiviAperti = [] { RiordinaRigheNonConfermate(); };
    f.login = [] { return EseguiLogin(*frmDatiStile); };
    f.caricaElencoComuni = [] { CaricaElencoComuni(); };
    f.apriDatiMedico = [] { ApriDatiMedico(*frmDatiStile); };
    f.nessunPazienteCorrente = [] { ImpostaPazienteCorrente(0); };
    CollegaStampaTesti();
    f.medicoSenzaNome = [] {
        const QSqlRecord &m = frmDatiStile->Medico();
        return m.value(QStringLiteral("Cognome")).toString().trimmed().isEmpty()
            || m.value(QStringLiteral("Nome")).toString().trimmed().isEmpty();
    };

    // Commands of the main window whose windows exist.
    RegistraComando(QStringLiteral("acBackup"), [] { ApriBackup(frmPrincipale); });
    RegistraComando(QStringLiteral("acDatiMedico"), [] { ApriDatiMedico(*frmDatiStile); });
    RegistraComando(QStringLiteral("acGestioneUtenti"), [] { ApriGestioneUtenti(*frmDatiStile, frmPrincipale); });
    RegistraComando(QStringLiteral("actPreferenze"), [] { ApriPreferenze(frmDatiStile); });
    RegistraComando(QStringLiteral("acPersTabelle"), [] { ApriPersTabelle(); });
    RegistraComando(QStringLiteral("acRipristino"), [] { EseguiRipristino(); });
    RegistraComando(QStringLiteral("acCompatta"), [] { EseguiCompattazione(true); });
    RegistraComando(QStringLiteral("acAggiornamentoSoftware"), [] { AggiornamentoSoftware(); });
    RegistraComando(QStringLiteral("acStampe"), [] { ApriConfigStampe(frmPrincipale); });
    RegistraComando(QStringLiteral("acAbout"), [] { ApriAbout(frmPrincipale); });
}
