#include "core/avvio/Avvio.h"
#include "core/backup/Residui.h"
#include "core/backup/ScambioArchivi.h"
#include "core/documenti/ModelliPredefiniti.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/avvio/Localizzazione.h"
#include "platform/CartelleSpeciali.h"
#include "platform/GestoreCrash.h"
#include "platform/Messaggi.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {
// The base folders of the desktop (~/.config and the like) may be missing
// on a fresh account; they are the system's, so create them whole.
bool creaConPercorso(const QString &cartella, QString *errore)
{
    if (QFileInfo(cartella).isDir() || QDir().mkpath(cartella))
        return true;
    if (errore)
        *errore = QStringLiteral("Impossibile creare la cartella \"%1\".\nVerificare i diritti di scrittura dell'utente.")
                      .arg(QDir::toNativeSeparators(cartella));
    return false;
}
}

bool InizializzaComuni(QString *errore)
{
    return creaConPercorso(CartellaAppDataProduttore(), errore)
        && creaConPercorso(CartellaLocalAppDataProduttore(), errore)
        && creaConPercorso(CartellaDocumentiProduttore(), errore);
}

bool InizializzaGlobali(QString *errore)
{
    CartellaShared = CartellaLocalAppDataProduttore() + QStringLiteral("/Shared");
    // Dates are shown and read as dd/mm/yyyy and numbers with the decimal
    // comma, whatever locale the machine runs in.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    IDMedicoCorrente = 1;
    TipoUtenteCorrente = tuAmministratore;
    ChiusuraFinestreInCorso = false;
    CartellaWordProcessor = CartellaProgramma() + QStringLiteral("/Word Processor");
    CartellaModuli = CartellaDocumentiVariante() + QStringLiteral("/Moduli");
    if (!CreaCartella(CartellaDatiVariante(), errore) || !CreaCartella(CartellaDocumentiVariante(), errore)
        || !CreaCartella(CartellaModuli, errore))
        return false;

    gConfig = std::make_unique<TConfig>();
    const bool primoAvvio = !QFileInfo::exists(TConfig::NomeFileIni());
    gConfig->Carica();
    gConfig->CaricaModuli();
    if (primoAvvio) {
        // A first start leaves the defaults in the ini file, so the user's
        // settings have a place to be edited from the start.
        QString e;
        gConfig->Salva(&e);
    }
    gGlobalConfig = std::make_unique<TGlobalConfig>();
    gGlobalConfig->Carica();
    if (!gInfoPaziente)
        gInfoPaziente = new TInfoPaziente;  // lives until the process ends
    *gInfoPaziente = TInfoPaziente();
    ElencoComuni.clear();
    ElencoComuniCaricato = false;
    VersioneProgramma = VersionePerVariante();
    ImpostaRapportoCrash(OggettoRapportoErrori(), TestoRapportoErrori(), CartellaDatiVariante());
    return true;
}

bool AvviaUnita(QString *errore)
{
    if (!InizializzaComuni(errore) || !InizializzaGlobali(errore))
        return false;
    LocalizzaComponenti();
    if (gConfig->NessunaStampante)
        MostraMessaggio(QStringLiteral("Attenzione ! Nessuna stampante installata"));
    return true;
}

void FinalizzaGlobali()
{
    ElencoComuni.clear();
    ElencoComuniCaricato = false;
    gConfig.reset();
    gGlobalConfig.reset();
}

FasiAvvio &Fasi()
{
    static FasiAvvio fasi;
    return fasi;
}

bool RichiestaCompattazione(const QStringList &argomenti)
{
    return !argomenti.isEmpty() && argomenti.first().toUpper() == QLatin1String("/R");
}

bool ArchiviPresenti()
{
    return QFileInfo::exists(CartellaArchivi() + QStringLiteral("/Standards.mdb"));
}

int EseguiAvvio(FinestraAvvio &finestra, const QStringList &argomenti)
{
    FasiAvvio &f = Fasi();
    QString errore;
    if (f.mostraSplash)
        f.mostraSplash();
    if (f.creaModuloDati)
        f.creaModuloDati();

    if (gConfig->ArchiviSostituiti()) {
        // The stored folder may only be a share not mounted yet: say so, and
        // keep it in the ini file unless the user adopts the default.
        const int r = MessaggioDlg(
            QStringLiteral("La cartella degli archivi \"%1\" non è raggiungibile.\n"
                           "In questa sessione verrà usata la cartella predefinita \"%2\".\n\n"
                           "Vuoi memorizzare la cartella predefinita come nuova cartella degli archivi?\n"
                           "Rispondendo No, al prossimo avvio verrà cercata di nuovo la cartella \"%1\".")
                .arg(QDir::toNativeSeparators(gConfig->ArchiviMemorizzati), QDir::toNativeSeparators(gConfig->Archivi)),
            mtWarning, mbYes | mbNo, 0);
        if (r == mrYes) {
            gConfig->AccettaArchiviPredefiniti();
            QString e;
            if (!gConfig->Salva(&e))
                MessaggioDlg(e, mtError, mbOK, 0);
        }
    }

    // A new installation has no archive folder yet: the default one is
    // created under the maker's shared folder, as an installer would. Not
    // so while the stored folder is only out of reach: an empty archive made
    // here would collect this session's work apart from the real archives,
    // so the archive check below lets the user choose instead.
    const bool archivioNuovo = !gConfig->ArchiviSostituiti();
    if (archivioNuovo && gConfig->Archivi == TConfig::CartellaArchiviPredefinita()
        && !QFileInfo(gConfig->Archivi).isDir() && !creaConPercorso(gConfig->Archivi, &errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return cuCartellaNonCreata;
    }
    // Before anything opens or creates an archive: a restore that a crash
    // stopped half-way is completed or undone, so that the folder holds one
    // whole set of archives (a restored set only once it has opened);
    // copies of the archives that crashed backups left in the temporary
    // folders go.
    if (!RecuperaRipristinoInterrotto(gConfig->Archivi, f.apriConnessioni, f.chiudiConnessioni))
        return cuRipristinoInterrotto;
    RimuoviResiduiBackup();

    if (archivioNuovo && f.preparaArchivioPredefinito) {
        QString e;
        if (!f.preparaArchivioPredefinito(&e)) {
            MessaggioDlg(e, mtError, mbOK, 0);
            return cuCartellaNonCreata;
        }
    }

    if (f.apriPreferenze && !ArchiviPresenti()) {
        if (!f.apriPreferenze()) {
            MessaggioDlg(QStringLiteral("Impossibile trovare gli archivi, l'applicazione non può continuare!"), mtError, mbOK, 0);
            return cuArchiviMancanti;
        }
        // The folder chosen may hold a restore of its own that never ended.
        if (!RecuperaRipristinoInterrotto(gConfig->Archivi, f.apriConnessioni, f.chiudiConnessioni))
            return cuRipristinoInterrotto;
    }

    if (f.compattaArchivi && RichiestaCompattazione(argomenti))
        return f.compattaArchivi() ? cuNormale : cuCompattazioneFallita;

    QString motivo;
    if (f.apriConnessioni && !f.apriConnessioni(&motivo)) {
        // Which archive failed and why, below the message users know.
        QString testo = QStringLiteral("Impossibile stabilire la connessione !");
        if (!motivo.isEmpty())
            testo += QLatin1Char('\n') + motivo;
        MessaggioDlg(testo, mtError, mbOK, 0);
        return cuConnessioneFallita;
    }
    if (f.archiviAperti)
        f.archiviAperti();

    if (!CreaCartelleArchivio(&errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return cuCartellaNonCreata;
    }
    // Without templates the certificates would start from nothing; the
    // program works all the same.
    if (!InstallaModelliPredefiniti(&errore))
        MessaggioDlg(QStringLiteral("Impossibile scrivere i modelli dei documenti.\n") + errore, mtWarning, mbOK, 0);

    if (f.login && !f.login())
        return cuNormale;

    if (f.caricaElencoComuni)
        f.caricaElencoComuni();
    if (TipoUtenteCorrente != tuSegretaria && f.medicoSenzaNome && f.apriDatiMedico && f.medicoSenzaNome())
        f.apriDatiMedico();
    if (f.nessunPazienteCorrente)
        f.nessunPazienteCorrente();
    finestra.mostraFinestra();
    if (f.avviaTimer)
        f.avviaTimer();
    finestra.abilitaComandi(TipoUtenteCorrente != tuSegretaria, TipoUtenteCorrente == tuAmministratore);
    finestra.impostaDimensioniBarraLaterale();
    finestra.AggiornaTitolo();
    if (f.chiudiSplash)
        f.chiudiSplash();
    return -1;
}
