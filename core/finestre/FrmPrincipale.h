#pragma once
#include "core/avvio/Avvio.h"
#include "core/pazienti/PazienteCorrente.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <functional>

class QAction;
class QColor;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// ---- Windows that other units provide ---------------------------------------
//
// The main window's commands and record tree open windows built by other
// units. Each unit registers here how its window is opened: commands under
// the name of their action ("acBackup"), windows the main window keeps one of
// in its MDI area under the window's object name ("frmVisite"). Until
// something is registered, the command tells the user that it is not
// available yet.

// Runs the command of an action (modal windows, backup, compaction...).
void RegistraComando(const QString &nomeAzione, std::function<void()> esegui);

// A window kept once in the MDI area.
struct FinestraRegistrata {
    // A new instance, not shown yet; the main window adds it to the MDI area
    // and deletes it when it is closed.
    std::function<QWidget *()> crea;
    // Brings the record with the given id into view in the (open) window and
    // opens its editor: the visit of ApriVisite, the outcome of ApriRichieste
    // (esito true), the dose of ApriVaccinazioni, the problem of
    // ApriProblemiCorrenti. Optional.
    std::function<void(QWidget *finestra, int id, bool esito)> apriRecord;
};
void RegistraFinestra(const QString &nomeFinestra, FinestraRegistrata finestra);

// The background checks the main window's timers run: the due appointment
// reminders (shown modally over the given window) and the current patient's
// deadline warning.
void RegistraControlloPromemoria(std::function<void(QWidget *genitore)> controlla);
void RegistraSegnalazioneScadenze(std::function<void()> segnala);

// Forgets every registered command and window.
void AnnullaRegistrazioni();

// Whether the program has wired a command or a window of that name: a
// finished program leaves no menu entry answering "not available".
bool ComandoRegistrato(const QString &nomeAzione);
bool FinestraRegistrataPresente(const QString &nomeFinestra);

// Object names of the windows the main window opens.
inline constexpr char kFrmGestionePazienti[] = "frmGestionePazienti";
inline constexpr char kFrmScadenze[] = "frmScadenze";
inline constexpr char kFrmAziende[] = "frmAziende";
inline constexpr char kFrmFatture[] = "frmFatture";
inline constexpr char kFrmVisite[] = "frmVisite";
inline constexpr char kFrmRichiesteAccertamenti[] = "frmRichiesteAccertamenti";
inline constexpr char kFrmVaccinazioni[] = "frmVaccinazioni";
inline constexpr char kFrmProblemiCorrenti[] = "frmProblemiCorrenti";
inline constexpr char kFrmAnamnesiFisiologicaGenerale[] = "frmAnamnesiFisiologicaGenerale";
inline constexpr char kFrmAnamnesiSport[] = "frmAnamnesiSport";
inline constexpr char kFrmAnamnesiAbitudinivita[] = "frmAnamnesiAbitudinivita";
inline constexpr char kFrmAnamnesiOstetricaGinecologica[] = "frmAnamnesiOstetricaGinecologica";
inline constexpr char kFrmAnamnesihandicap[] = "frmAnamnesihandicap";
inline constexpr char kFrmAnamnesiLavorativa[] = "frmAnamnesiLavorativa";
inline constexpr char kFrmAnamnesiRemota[] = "frmAnamnesiRemota";
inline constexpr char kFrmAnamnesiFamiliare[] = "frmAnamnesiFamiliare";

// ---- Other settings of the main window --------------------------------------

// The maker's addresses the Help menu opens.
struct IndirizziProduttore {
    QString sito = QStringLiteral("https://www.velmora.it");
    QString paginaDownload = QStringLiteral("/download.asp");  // on the site
    QString email = QStringLiteral("assistenza@velmora.it");
};
IndirizziProduttore &Produttore();

// The size of the screen the main window fits itself to. A test may
// simulate another screen; an empty size goes back to the real one.
void ImpostaSchermoSimulato(const QSize &dimensioni);
QSize DimensioniSchermo();

// True while the main window closes the other windows because the program
// ends: a window that normally refuses to close (the patient list without a
// current patient) lets the program end.
bool UscitaProgrammaInCorso();

// The main window: an MDI frame with the navigation bar (record tree, clinical
// diary, problems) on the left, the open windows in the middle and the
// current patient's status panels at the bottom.
class TfrmPrincipale : public QMainWindow, public FinestraAvvio, public VistaPazienteCorrente
{
    Q_OBJECT
public:
    explicit TfrmPrincipale(QWidget *parent = nullptr);
    ~TfrmPrincipale() override;

    // Start-up steps that run once the window is about to be shown.
    int FormShow(const QStringList &argomenti);

    // FinestraAvvio
    void mostraFinestra() override;
    void abilitaComandi(bool datiMedico, bool gestioneUtenti) override;
    void impostaDimensioniBarraLaterale() override { ImpostaDimInizialiLeftBar(); }
    void AggiornaTitolo() override;

    // VistaPazienteCorrente
    void impostaPannelloStato(int pannello, const QString &testo) override;
    void caricaAlberiPaziente() override;
    void svuotaAlberiPaziente() override;

    // Window openers, also called by other windows. Each first checks that a
    // patient is current (offering the patient list) and, but for the
    // registry, that the user is not the secretary.
    void ApriVisite(int idVisita);
    void ApriRichieste(int idRichiesta, bool esito);
    void ApriVaccinazioni(int idSomministrazione);
    void ApriProblemiCorrenti(int idProblemaCorrente);
    // The two checks above alone, for commands that open no MDI window (the
    // record printout): false, after its message, when they refuse.
    bool AccessoCartellaClinica() { return accessoCartella(); }
    // The registry window on the current patient, for every role; the other
    // windows close first, and the status panels are refreshed afterwards.
    void ApriAnagrafica();
    // The exemptions count of the prescribing edition; this edition keeps no
    // exemptions, so there is nothing to refresh.
    void AggiornaNumeroEsenzioni() {}

    // Shows the MDI window of that name: brings the open one to front, or
    // adds a new one from fabbrica. Returns the window (nullptr when fabbrica
    // gave none).
    QWidget *ApriFinestraUnica(const QString &nome, const std::function<QWidget *()> &fabbrica);
    // The open MDI window of that name, nullptr when there is none.
    QWidget *FinestraAperta(const QString &nome) const;
    // Closes every other window, the patient list included, each through its
    // own close handling (pending edits saved or asked about), as when the
    // program ends. False when one of them stayed open.
    bool ChiudiTutteLeFinestre();

    // The background timers. All run on the main thread, from the idle event
    // loop. TimerGestionePazienti (once) opens the patient list right after
    // start-up; TimerAppuntamenti checks the due reminders every 30 seconds,
    // counted from the end of the previous check; TimerScadenze (once) warns
    // about the deadlines of the patient the list has just made current.
    QTimer *TimerGestionePazienti = nullptr;
    QTimer *TimerAppuntamenti = nullptr;
    QTimer *TimerScadenze = nullptr;
    // Starts the first two, at the end of start-up; the patient list they
    // open then brings the tip of the day.
    void AvviaTimer();
    void TimerGestionePazientiTimer();
    void TimerAppuntamentiTimer();
    void TimerScadenzeTimer();

    // Refill the clinical diary and problems trees for the current patient.
    // Both stay empty for the secretary.
    void CaricaDiarioClinico();
    void CaricaProblemi();

    // Navigation bar sizing at the end of start-up, for the given screen
    // (empty: DimensioniSchermo()).
    void ImpostaDimInizialiLeftBar(QSize schermo = QSize());
    void ResizeLeftBar();
    // Builds the "Plug-ins" menu of "Utility" from the plug-in folder.
    void ScansionePlugin();

    QMdiArea *areaMdi() const { return m_mdi; }
    QScrollArea *barraNavigazione() const { return m_barra; }
    QSplitter *splitter() const { return m_splitter; }
    QLabel *pannelloStato(int pannello) const;
    // What the panel shows of its text in its present width.
    QString testoVisibilePannello(int pannello) const;
    void ImpostaColorePannello(int pannello, const QColor &colore);
    QMenu *menuPlugin() const { return m_menuPlugin; }
    bool gruppoEspanso(int gruppo) const;  // 0 record, 1 diary, 2 problems
    void espandiGruppo(int gruppo, bool espanso);

    QTreeWidget *tvCartellaClinica = nullptr;
    QTreeWidget *tvDiarioClinico = nullptr;
    QTreeWidget *tvProblemi = nullptr;

    QAction *acGestionePazienti = nullptr;
    QAction *acScadenze = nullptr;
    QAction *acStampaCartellaClinica = nullptr;
    QAction *acBackup = nullptr;
    QAction *acRipristino = nullptr;
    QAction *acExit = nullptr;
    QAction *acGestioneAziende = nullptr;
    QAction *acWordProcessor = nullptr;
    QAction *acAppuntamenti = nullptr;
    QAction *acCertificatieDoc = nullptr;
    QAction *acFatture = nullptr;
    QAction *acProntuarioFarmaci = nullptr;
    QAction *acCompatta = nullptr;
    QAction *acAggiornamentoSoftware = nullptr;
    QAction *acDatiMedico = nullptr;
    QAction *acGestioneUtenti = nullptr;
    QAction *actPreferenze = nullptr;
    QAction *acPersPrestazioni = nullptr;
    QAction *acRischiario = nullptr;
    QAction *acStampe = nullptr;
    QAction *acPersTabelle = nullptr;
    QAction *acIntroHelp = nullptr;
    QAction *acHome = nullptr;
    QAction *acDownload = nullptr;
    QAction *acEMail = nullptr;
    QAction *acAbout = nullptr;
    QAction *acHelpSchermataPrincipale = nullptr;
    QAction *acAnagrafe = nullptr;
    QAction *acVisite = nullptr;
    QAction *acRichieste = nullptr;
    QAction *acVaccinazioni = nullptr;

protected:
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    // The tip of the day comes once, after start-up: the patient list that
    // a restore brings up again comes without it.
    bool m_suggerimentoDaMostrare = false;
    QAction *nuovaAzione(const char *nome, const QString &testo, const QKeySequence &scorciatoia = {});
    void creaAzioni();
    void creaMenu();
    void creaBarraStrumenti();
    void creaBarraNavigazione();
    void creaBarraStato();
    void creaAlberoCartella();

    void eseguiComando(QAction *azione);
    void apriFinestraRegistrata(const QString &nome, const QString &titolo, int id = 0, bool esito = false);
    bool pazienteSelezionato();
    bool accessoCartella();
    void apriAnagraficaCorrente();
    void tvCartellaClinicaClick(const QPoint &posizione);
    void tvCartellaClinicaExpanded();
    void tvDiarioClinicoClick(const QPoint &posizione);
    void tvProblemiClick(const QPoint &posizione);
    // The node whose item is under the point, nullptr beside every node.
    QTreeWidgetItem *nodoSotto(QTreeWidget *albero, const QPoint &posizione) const;
    void avviaWordProcessor();
    void avviaPlugin(const QString &percorso);
    void gestioneUtenti();
    void apriIndirizzo(const QString &indirizzo);
    bool chiudiAltreFinestre();

    QMdiArea *m_mdi = nullptr;
    QSplitter *m_splitter = nullptr;
    QScrollArea *m_barra = nullptr;
    QToolButton *m_intestazioni[3] = {};
    QLabel *m_pannelli[5] = {};
    QToolBar *m_barraStandard = nullptr;
    QMenu *m_menuUtility = nullptr;
    QMenu *m_menuPlugin = nullptr;
    QTreeWidgetItem *m_nodoAnamnesi = nullptr;
    QTreeWidgetItem *m_nodoFisiologica = nullptr;
    QTreeWidgetItem *m_nodoUltimo = nullptr;
    QHash<QString, QPointer<QMdiSubWindow>> m_finestreUniche;
    bool m_ridimensionamento = false;
    bool m_ignoraRilascio = false;
};

extern TfrmPrincipale *frmPrincipale;
