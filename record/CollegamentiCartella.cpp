/*
 * Ties the clinical record to the rest of the program by filling registries and hooks that other
 * code calls later. Table definitions go in first, then windows, pickers, editors and menu
 * commands; what is handed over is mostly a factory, a small lambda or a function address, so the
 * windows named here are built when one of those runs, not while registering. Windows are filed
 * under a text key with a factory and, where a single record can be shown, an opener that receives
 * the window and the record's ID. The last step extends the start-up sequence instead of replacing
 * it.
 */
#include "record/CollegamentiCartella.h"
#include "core/finestre/Apertura.h"
#include "core/avvio/Avvio.h"
#include "core/finestre/FrmPrincipale.h"
#include "record/problemi/FrmPatologieCIM.h"
#include "record/anamnesi/FrmAnamnesiFisiologicaGenerale.h"
#include "record/anamnesi/FrmAnamnesiOstetricaGinecologica.h"
#include "record/anamnesi/FrmAnamnesiRemota.h"
#include "record/pazienti/FrmAnagrafica.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "record/problemi/FrmProblemiCorrenti.h"
#include "record/problemi/FrmSelezionaProblemi.h"
#include "record/problemi/TabelleProblemi.h"
#include "record/pazienti/TabellePazienti.h"
#include "record/prestazioni/TabellePrestazioni.h"
#include "record/prestazioni/AperturaValoriRiferimento.h"
#include "record/prestazioni/FrmModificaValoriDiRiferimento.h"
#include "record/esiti/TabelleEsiti.h"
#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/FrmSelezionePrestazioni.h"
#include "record/esiti/FrmInserimentoEsiti.h"
#include "record/esiti/AperturaMultimedia.h"
#include "record/multimedia/FrmAcquisizioneImmagine.h"
#include "record/multimedia/FrmAcquisizioneMM.h"
#include "record/multimedia/FrmMMplayer.h"
#include "record/pazienti/AperturaFoto.h"
#include "record/prestazioni/FrmPersonalizzaPrestazioni.h"
#include "record/visite/TabelleVisite.h"
#include "record/vaccinazioni/TabelleVaccinazioni.h"
#include "record/anamnesi/TabelleAnamnesi.h"
#include "record/anamnesi/FrmAnamnesiHandicap.h"
#include "record/anamnesi/FrmAnamnesiLavorativa.h"
#include "record/anamnesi/FrmAnamnesiSport.h"
#include "record/visite/FrmVisite.h"
#include "record/vaccinazioni/FrmVaccinazioni.h"
#include "record/stampacartella/FrmStampaCartellaClinica.h"
#include "record/stampacartella/TabelleStampaCartella.h"
#include "record/certificati/FrmCertificatiVari.h"
#include "record/esiti/AperturaMultimedia.h"
#include "record/immagini/ModificaImmagine.h"
#include "record/pazienti/AperturaFoto.h"
#include "record/farmaci/FrmSelezionaFarmaco.h"
#include "record/visite/FrmGraficoVisite.h"
#include "core/archivi/Archivio.h"
#include "record/anamnesi/FrmAnamnesiAbitudinivita.h"
#include "record/anamnesi/FrmAnamnesiFamiliare.h"
#include "core/pazienti/PazienteCorrente.h"

#include <QAction>
#include <QTimer>

// Each group of definitions goes in under its own name for the same archive type. The
// RegistraRighePaziente calls stand beside the group they belong to; the deadlines' function of
// the same pattern registers its table for the deletion of a patient.
void RegistraTabelleCartella()
{
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("pazienti"), TabellePazienti());
    RegistraRighePazienteAnagrafica();
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("problemi"), TabelleProblemi());
    RegistraRighePazienteProblemi();
    // This group is registered with its definitions alone, with no call for patient rows after it.
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("prestazioni"), TabellePrestazioni());
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("esiti"), TabelleEsiti());
    RegistraRighePazienteEsiti();
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("visite"), TabelleVisite());
    RegistraRighePazienteVisite();
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("vaccinazioni"), TabelleVaccinazioni());
    RegistraRighePazienteVaccinazioni();
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("anamnesi"), TabelleAnamnesi());
    RegistraRighePazienteAnamnesi();

    // The tables only the record printout reads.
    RegistraTabelle(TipoArchivio::CartellaClinica, QStringLiteral("stampacartella"), TabelleStampaCartella());
    RegistraRighePazienteStampaCartella();
}

void CollegaCartellaClinica()
{
    // Comes before any window or command is registered, so that whatever opens an archive through
    // them finds the table definitions in place.
    RegistraTabelleCartella();
    RegistraSelettorePatologiaCIM(&ScegliPatologiaCIM);
    // The key must be the same constant that later lookups use, as ApriScadenze does with
    // kFrmScadenze. The factory gives the new window no parent; the opener ignores its bool, which
    // matters only to the window of the requests below.
    RegistraFinestra(QLatin1String(kFrmProblemiCorrenti),
                     {[] { return new TfrmProblemiCorrenti; },
                      [](QWidget *finestra, int id, bool) {
                          // The opener receives a plain QWidget, so the cast both recovers the
                          // type and guards it: a null pointer or a window of another class leaves
                          // the call without effect.
                          if (auto *problemi = qobject_cast<TfrmProblemiCorrenti *>(finestra))
                              problemi->ApriProblema(id);
                      }});
    RegistraSelettoreProblema(SelezionaProblemaCorrente);
    RegistraFinestra(QLatin1String(kFrmRichiesteAccertamenti),
                     {[] { return new TfrmRichiesteAccertamenti; },
                      [](QWidget *finestra, int id, bool esito) {
                          // The ID counts only when the flag says it belongs to a result. With id
                          // 12 and true the window goes to result 12; with id 12 and false nothing
                          // is selected, because 12 would then be the ID of something else.
                          if (auto *esami = qobject_cast<TfrmRichiesteAccertamenti *>(finestra); esami && esito)
                              esami->ApriEsito(id);
                      }});
    RegistraFinestra(QLatin1String(kFrmVisite), {[] { return new TfrmVisite; },
                                                 [](QWidget *finestra, int id, bool) {
                                                     if (auto *visite = qobject_cast<TfrmVisite *>(finestra))
                                                         visite->ApriVisita(id);
                                                 }});
    RegistraFinestra(QLatin1String(kFrmVaccinazioni),
                     {[] { return new TfrmVaccinazioni; },
                      [](QWidget *finestra, int id, bool) {
                          if (auto *vaccinazioni = qobject_cast<TfrmVaccinazioni *>(finestra))
                              vaccinazioni->ApriSomministrazione(id);
                      }});
    // The empty second part means there is no opener: a caller can have this window opened but
    // cannot send it to a given record. The anamnesis windows below are registered the same way.
    RegistraFinestra(QLatin1String(kFrmGestionePazienti), {[] { return new TfrmGestionePazienti; }, {}});

    // Anamnesis: occupational history, handicaps, sports.
    RegistraFinestra(QLatin1String(kFrmAnamnesiLavorativa), {[] { return new TfrmAnamnesiLavorativa; }, {}});
    RegistraFinestra(QLatin1String(kFrmAnamnesihandicap), {[] { return new TfrmAnamnesiHandicap; }, {}});
    RegistraFinestra(QLatin1String(kFrmAnamnesiSport), {[] { return new TfrmAnamnesiSport; }, {}});

    // Remote pathological history, general physiological and
    // gynaecological-obstetric anamnesis.
    RegistraFinestra(QLatin1String(kFrmAnamnesiRemota), {[]() -> QWidget * { return new TfrmAnamnesiRemota; }, {}});
    // This window comes from its static Crea function instead of a plain new. The explicit return
    // type makes the lambda yield a QWidget pointer whatever Crea returns.
    RegistraFinestra(QLatin1String(kFrmAnamnesiFisiologicaGenerale),
                     {[]() -> QWidget * { return TfrmAnamnesiFisiologicaGenerale::Crea(); }, {}});
    RegistraFinestra(QLatin1String(kFrmAnamnesiOstetricaGinecologica),
                     {[]() -> QWidget * { return new TfrmAnamnesiOstetricaGinecologica; }, {}});
    // Lifestyle and family anamnesis.
    RegistraFinestra(QLatin1String(kFrmAnamnesiAbitudinivita), {[] { return new TfrmAnamnesiAbitudinivita; }, {}});
    RegistraFinestra(QLatin1String(kFrmAnamnesiFamiliare), {[] { return new TfrmAnamnesiFamiliare; }, {}});
    // The record printout: a modal window, after the record's own checks.
    RegistraComando(QStringLiteral("acStampaCartellaClinica"), [] { ApriStampaCartellaClinica(); });

    // A plain assignment: it replaces any function the hook held before, unlike the start-up step
    // at the end, which keeps the earlier one.
    AgganciPaziente().apriAnagrafica = [](bool inModifica, int pagina) { ApriAnagrafica(inModifica, pagina); };
    // Commands are matched by text, so a misspelt name compiles without complaint and the mistake
    // shows only when the command is used.
    RegistraComando(QStringLiteral("acPersPrestazioni"), [] { ApriPersonalizzaPrestazioni(); });
    // The templates are managed with or without a patient; "Compila" fills
    // what the current one gives and asks for the rest.
    RegistraComando(QStringLiteral("acCertificatieDoc"), [] {
        // The dialog lives on the stack and exec blocks until it is closed, so it is destroyed
        // when the command returns. Its parent is read when the command runs, not at registration.
        TfrmCertificatiVari certificati(frmPrincipale);
        certificati.exec();
    });
    RegistraEditorValoreRiferimento(&ModificaValoreDiRiferimento);
    // The answer is the dialog's own Confermato, read after exec has ended and while the dialog
    // still exists; the value exec returns is not used.
    RegistraSelettorePrestazioni([](QWidget *genitore, const QSqlDatabase &db, int idRichiesta) {
        TfrmSelezionePrestazioni dialogo(db, idRichiesta, genitore);
        dialogo.exec();
        return dialogo.Confermato;
    });
    RegistraEditorEsito(&ModificaEsito);
    RegistraAcquisizioneFoto(&AcquisizioneFotoPaziente);
    RegistraAcquisizioneMM(&AcquisizioneMultimediale);
    RegistraLettoreMM(&RiproduciElementoMM);
    RegistraEditorImmagineMM(&ModificaImmagineEsito);
    // The wrapper returns nothing, so callers of the hook get no outcome from
    // ModificaFotoPaziente.
    RegistraModificaFoto([](const QString &file, QWidget *genitore) { ModificaFotoPaziente(file, genitore); });

    // The drug catalogue, browsed from the "Utility" menu.
    RegistraComando(QStringLiteral("acProntuarioFarmaci"), [] { ApriProntuario(); });
    // Charts of the visits: a new window on every click of the list.
    RegistraGraficiVisite([](QWidget *lista, GraficoVisite grafico) {
        // The charts need the list of visits they are drawn from; called with any other widget,
        // the hook opens no chart.
        if (auto *visite = qobject_cast<TfrmVisite *>(lista))
            ApriFinestraGraficoVisite(visite, grafico);
    });

    // Right after start-up the patient list opens by itself, once the main
    // window is on screen and the event loop idle; the reminder check starts
    // with it.
    FasiAvvio &f = Fasi();
    // The capture copies the step already present before the assignment replaces it, so the new
    // step calls the old one and not itself. Each run of this function adds a layer: after two
    // runs AvviaTimer would be called twice, which is why the wiring must happen once.
    f.avviaTimer = [precedente = f.avviaTimer] {
        // The earlier step may be empty, and calling an empty std::function throws.
        if (precedente)
            precedente();
        // Tested when the step runs, since the main window need not exist yet when the step is
        // registered.
        if (frmPrincipale)
            frmPrincipale->AvviaTimer();
    };
}
