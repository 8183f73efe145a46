/*
 * Runs the main window: actions, menus, status bar, navigation trees and the MDI area where the
 * record's windows open. Other units register commands and window factories by name; a click looks
 * the name up and, if nothing answers, says the function is not available yet. Openers of clinical
 * windows pass accessoCartella, which checks patient and role, then apriFinestraRegistrata, which
 * raises the open window or has it made. The navigation bar's heights are worked out in
 * ResizeLeftBar after each change. While windows are being closed g_uscitaInCorso is true, and the
 * timers then open nothing.
 */
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/Apertura.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/backup/ComandiArchivio.h"
#include "core/diario/DiarioClinico.h"
#include "core/avvio/Globali.h"
#include "core/editor/Editor.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"
#include "core/aiuto/FrmTips.h"
#include "core/finestre/ElencoVuoto.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSqlError>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

// The destructor clears this when it points to the window being destroyed, so it can be null at
// the end of the program as well as before start-up.
TfrmPrincipale *frmPrincipale = nullptr;

namespace {

// What other units have registered, found by action or window name. Entries are looked up at the
// moment of use, so they may arrive after the main window is built.
struct Registro {
    QHash<QString, std::function<void()>> comandi;
    QHash<QString, FinestraRegistrata> finestre;
    std::function<void(QWidget *)> promemoria;
    std::function<void()> scadenze;
};

// Built at first use, so a unit can register while globals are still being initialised.
Registro &registroFrmPrincipale()
{
    static Registro r;
    return r;
}

// A default QSize is invalid, which means no simulation: DimensioniSchermo then asks the real
// screen.
QSize g_schermoSimulato;
// True only while chiudiAltreFinestre runs. Closing a window may ask the user something, and the
// event loop of that question would let the timers open more windows.
bool g_uscitaInCorso = false;

const int kContestoPrincipale = 26;
const int kContestoBarraNavigazione = 27;

// Colours are written as the red, green and blue the practice is used to.
const QColor kAzzurro(0xC6, 0xDB, 0xFF);
const QColor kGialloChiaro(0xFF, 0xFF, 0x80);
const QColor kArancio(0xFF, 0x80, 0x00);
const QColor kVerdeChiaro(0x80, 0xFF, 0x80);

// The bar's width until ImpostaDimInizialiLeftBar chooses one for the screen, and the fallback for
// widths it has no rule for.
const int kLarghezzaBarraProgetto = 221;
const int kSpazioGruppi = 5;
const int kAltezzaIntestazione = 27;  // three headers: the 81 pixels of the sizing rule
const int kAltezzaProblemi = 120;
// Below this the diary stops shrinking and the navigation bar scrolls as a whole.
const int kAltezzaMinimaDiario = 93;

const QString kNessunPaziente = QStringLiteral(" Nessun Paziente Selezionato");
const QString kNessunPazienteDomanda = QStringLiteral("Nessun Paziente Selezionato!\nvuoi selezionarne uno?");
const QString kNessunPazienteAvviso = QStringLiteral("Nessun Paziente Selezionato!");
const QString kRiservatoMedici = QStringLiteral("L'accesso ai dati della cartella clinica è riservato ai soli medici.");
const QString kTitoloAnagrafica = QStringLiteral("Dati Anagrafici e Lav.");

// Images of the record-tree nodes.
enum ImmagineNodo {
    inAnagrafica = 0,
    inCartellaChiusa = 3,
    inCartellaAperta = 4,
    inProblemi = 5,
    inVisite = 6,
    inEsami = 8,
    inVaccinazioni = 10,
    inPagina = 11,
};

QIcon iconaNodo(const QStyle *stile, int immagine)
{
    switch (immagine) {
    case inAnagrafica: return stile->standardIcon(QStyle::SP_FileDialogDetailedView);
    case inCartellaChiusa: return stile->standardIcon(QStyle::SP_DirClosedIcon);
    case inCartellaAperta: return stile->standardIcon(QStyle::SP_DirOpenIcon);
    case inProblemi: return stile->standardIcon(QStyle::SP_MessageBoxWarning);
    case inVisite: return stile->standardIcon(QStyle::SP_FileDialogContentsView);
    case inEsami: return stile->standardIcon(QStyle::SP_FileDialogListView);
    case inVaccinazioni: return stile->standardIcon(QStyle::SP_DialogApplyButton);
    default: return stile->standardIcon(QStyle::SP_FileIcon);
    }
}

// Number and icon are set together, so the number kept in the node's data always tells which
// picture it shows.
void impostaImmagine(QTreeWidgetItem *nodo, int immagine, const QStyle *stile)
{
    nodo->setData(0, Qt::UserRole, immagine);
    nodo->setIcon(0, iconaNodo(stile, immagine));
}

// One row of the fixed tree: livello is its depth, and its parent is the nearest row above with a
// depth one less.
struct NodoFisso {
    int livello;
    const char *testo;
    int immagine;
};
// The order matters beyond the look: creaAlberoCartella finds Anamnesi and Fisiologica by
// position, and the last row gives the tree its height. The text before a bracket must also match
// an entry of kVociCartella, or the click opens nothing.
const NodoFisso kNodiCartella[] = {
    {0, "Dati Anagrafici e Lav. (Ctrl+A)", inAnagrafica},
    {0, "Anamnesi", inCartellaChiusa},
    {1, "Fisiologica", inCartellaChiusa},
    {2, "Generale", inPagina},
    {2, "Sportiva", inPagina},
    {2, "Abitudini", inPagina},
    {2, "Ginec.-Ostetrica", inPagina},
    {2, "Handicap", inPagina},
    {2, "Lavorativa", inPagina},
    {1, "Patologica Remota", inPagina},
    {1, "Familiare", inPagina},
    {0, "Vaccinazioni (Ctrl+Z)", inVaccinazioni},
    {0, "Problemi", inProblemi},
    {0, "Visite (Ctrl+S)", inVisite},
    {0, "Esami (Ctrl+E)", inEsami},
};

// Which window a record-tree leaf opens; the first rule that matches wins,
// so the order matters ("Patologica Remota" before anything else that could
// start the same way).
enum class Confronto { Uguale, IniziaCon, Contiene };
struct VoceCartella {
    Confronto confronto;
    const char *testo;
    const char *finestra;
};
// Compared with the caption after its shortcut has been cut off, and case counts: "Esami (Ctrl+E)"
// arrives as "Esami", and "Ginec.-Ostetrica" is caught by "Ostetrica".
const VoceCartella kVociCartella[] = {
    {Confronto::Uguale, "Generale", kFrmAnamnesiFisiologicaGenerale},
    {Confronto::Uguale, "Familiare", kFrmAnamnesiFamiliare},
    {Confronto::IniziaCon, "Patol", kFrmAnamnesiRemota},
    {Confronto::Uguale, "Lavorativa", kFrmAnamnesiLavorativa},
    {Confronto::Uguale, "Abitudini", kFrmAnamnesiAbitudinivita},
    {Confronto::Uguale, "Sportiva", kFrmAnamnesiSport},
    {Confronto::Uguale, "Handicap", kFrmAnamnesihandicap},
    {Confronto::Contiene, "Ostetrica", kFrmAnamnesiOstetricaGinecologica},
    {Confronto::Uguale, "Visite", kFrmVisite},
    {Confronto::Uguale, "Problemi", kFrmProblemiCorrenti},
    {Confronto::Uguale, "Vaccinazioni", kFrmVaccinazioni},
    {Confronto::IniziaCon, "Esami", kFrmRichiesteAccertamenti},
};

QString finestraDelNodo(const QString &testo)
{
    for (const VoceCartella &v : kVociCartella) {
        const QString t = QLatin1String(v.testo);
        const bool corrisponde = v.confronto == Confronto::Uguale ? testo == t
                                 : v.confronto == Confronto::IniziaCon ? testo.startsWith(t)
                                                                       : testo.contains(t);
        if (corrisponde)
            return QLatin1String(v.finestra);
    }
    // Empty for a caption no rule covers, such as the registry's, which is opened by other means.
    return QString();
}

// How the user knows a window, for the message that it is not there yet.
QString titoloFinestra(const QString &nome)
{
    static const QHash<QString, QString> titoli{
        {kFrmVisite, QStringLiteral("Visite")},
        {kFrmRichiesteAccertamenti, QStringLiteral("Esami")},
        {kFrmVaccinazioni, QStringLiteral("Vaccinazioni")},
        {kFrmProblemiCorrenti, QStringLiteral("Problemi")},
        {kFrmAnamnesiFisiologicaGenerale, QStringLiteral("Anamnesi Fisiologica Generale")},
        {kFrmAnamnesiSport, QStringLiteral("Anamnesi Sportiva")},
        {kFrmAnamnesiAbitudinivita, QStringLiteral("Abitudini di Vita")},
        {kFrmAnamnesiOstetricaGinecologica, QStringLiteral("Anamnesi Ginecologica-Ostetrica")},
        {kFrmAnamnesihandicap, QStringLiteral("Anamnesi Handicap")},
        {kFrmAnamnesiLavorativa, QStringLiteral("Anamnesi Lavorativa")},
        {kFrmAnamnesiRemota, QStringLiteral("Anamnesi Patologica Remota")},
        {kFrmAnamnesiFamiliare, QStringLiteral("Anamnesi Familiare")},
    };
    // A name missing from the table is shown as it stands.
    return titoli.value(nome, nome);
}

void nonDisponibile(const QString &funzione)
{
    MessaggioDlg(QStringLiteral("La funzione \"%1\" non è ancora disponibile.").arg(funzione), mtInformation, mbOK, 0);
}

// The caption without its keyboard accelerator.
QString testoAzione(const QAction *azione)
{
    QString t = azione->text();
    // A doubled "&" stands for a real one, so it is set aside before the single ones are dropped:
    // "Carta && &Penna" becomes "Carta & Penna". Without this step the real "&" would vanish too.
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t;
}

// The hourglass while a record is being opened, but not over a dialog that
// the opening shows: the dialog's own event loop takes it away.
class CursoreAttesaApertura
{
public:
    CursoreAttesaApertura()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A zero timer fires as soon as any event loop runs, which includes that of a dialog
        // opened further down the call. With m_contesto as context, the timer dies with this
        // object and cannot call into a destroyed one.
        QTimer::singleShot(0, &m_contesto, [this] { ripristina(); });
    }
    ~CursoreAttesaApertura() { ripristina(); }
    CursoreAttesaApertura(const CursoreAttesaApertura &) = delete;
    CursoreAttesaApertura &operator=(const CursoreAttesaApertura &) = delete;

private:
    void ripristina()
    {
        // Override cursors are a stack. The timer and the destructor both come here, and a second
        // restore would take away a cursor somebody else had set.
        if (std::exchange(m_attivo, false))
            QApplication::restoreOverrideCursor();
    }
    QObject m_contesto;
    bool m_attivo = true;
};

// A status panel that keeps its width, whatever text it shows; the layout
// may narrow it down to its minimum on a small window.
class PannelloStato : public QLabel
{
public:
    PannelloStato(int larghezza, int minimo, QWidget *genitore)
        : QLabel(genitore), m_larghezza(larghezza)
    {
        setMinimumWidth(minimo);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void impostaLarghezza(int larghezza)
    {
        // Leaving when nothing changed spares the status bar a new layout at each ResizeLeftBar.
        if (larghezza == m_larghezza)
            return;
        m_larghezza = larghezza;
        // The layout remembers size hints and asks again only when told.
        updateGeometry();
    }
    // The panel asks for the room its whole text needs, its set width at
    // least; the bar gives it that room while the elastic panel keeps its
    // own minimum.
    void seguiIlTesto() { m_segueIlTesto = true; }
    QSize sizeHint() const override
    {
        int larghezza = m_larghezza;
        // Adds to the text the frame (width less contents), both margins, the indent and 2 spare
        // pixels; an indent of -1 counts as 0. With a width set to 250, a text of 300 pixels, a
        // 2-pixel frame and no margin, the hint is 300 + 2 + 2 = 304.
        if (m_segueIlTesto)
            larghezza = qMax(larghezza, fontMetrics().horizontalAdvance(text()) + width() - contentsRect().width()
                                            + 2 * qMax(margin(), 0) + qMax(indent(), 0) + 2);
        return QSize(larghezza, QLabel::sizeHint().height());
    }
    // A long text gives way rather than widening the panel.
    QSize minimumSizeHint() const override { return QSize(minimumWidth(), QLabel::minimumSizeHint().height()); }

    // What the panel shows of its text in its present width: a closing part
    // in brackets (the next deadline's date) stays whole, what comes before
    // it is shortened with an ellipsis.
    QString testoMostrato() const
    {
        const QString testo = text();
        // Must subtract the same margins and indent that sizeHint adds, or a panel given its full
        // hint would still shorten its text.
        const int spazio = contentsRect().width() - 2 * qMax(margin(), 0) - qMax(indent(), 0);
        const QFontMetrics metriche = fontMetrics();
        if (metriche.horizontalAdvance(testo) <= spazio)
            return testo;
        // The last " (" is taken, so brackets earlier in the text belong to the part that may be
        // shortened. A text that does not end in ")" has no closing part and is cut at its right
        // end.
        const int aperta = testo.endsWith(QLatin1Char(')')) ? testo.lastIndexOf(QStringLiteral(" (")) : -1;
        if (aperta < 0)
            return metriche.elidedText(testo, Qt::ElideRight, spazio);
        const QString coda = testo.mid(aperta);
        // The closing part's width is set aside first. In a panel narrower than that part the
        // remainder would be negative, so it stops at 0.
        return metriche.elidedText(testo.left(aperta), Qt::ElideRight, qMax(0, spazio - metriche.horizontalAdvance(coda)))
            + coda;
    }

protected:
    // Draws the shortened text in place of the label's own painting, so text() goes on returning
    // the whole text for whoever reads the panel.
    void paintEvent(QPaintEvent *) override
    {
        QPainter pittore(this);
        drawFrame(&pittore);
        pittore.setPen(palette().color(foregroundRole()));
        pittore.drawText(contentsRect().adjusted(qMax(margin(), 0), 0, -qMax(margin(), 0), 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, testoMostrato());
    }

private:
    int m_larghezza;
    bool m_segueIlTesto = false;
};

QTreeWidget *nuovoAlbero(const char *nome)
{
    // Made without a parent: the group layout in creaBarraNavigazione gives it one, and with it an
    // owner.
    auto *albero = new QTreeWidget;
    albero->setObjectName(QLatin1String(nome));
    albero->setHeaderHidden(true);
    albero->setColumnCount(1);
    albero->setEditTriggers(QAbstractItemView::NoEditTriggers);
    albero->setFrameShape(QFrame::NoFrame);
    // Scrolling by pixel makes the scroll bar's value a number of pixels, which ResizeLeftBar adds
    // to a node's position. By item it would count rows and the sum would be wrong.
    albero->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    albero->setMouseTracking(true);
    return albero;
}

// Whether the point lies on the node's picture or caption rather than on
// the rest of its row.
bool sullaVoce(QTreeWidget *albero, QTreeWidgetItem *nodo, const QPoint &posizione)
{
    // The item's rectangle runs to the right edge of the view, so the delegate is asked how wide
    // picture and caption really are. With the row starting at 40 and a width of 90, x from 40 to
    // 129 is on the entry and 130 is beside it.
    const QRect riga = albero->visualItemRect(nodo);
    QStyleOptionViewItem opzione;
    // The delegate measures with the font and picture size found in the option; left at their
    // defaults, the width would not match what is drawn.
    opzione.initFrom(albero->viewport());
    opzione.font = albero->font();
    opzione.rect = riga;
    const int lato = albero->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, albero);
    opzione.decorationSize = albero->iconSize().isValid() ? albero->iconSize() : QSize(lato, lato);
    const QModelIndex indice = albero->indexFromItem(nodo);
    const int larghezza = albero->itemDelegateForIndex(indice)->sizeHint(opzione, indice).width();
    return posizione.x() >= riga.left() && posizione.x() < riga.left() + larghezza;
}

} // namespace

// ---- Registration -----------------------------------------------------------

void RegistraComando(const QString &nomeAzione, std::function<void()> esegui)
{
    // Registering a name again replaces its earlier function, and an empty function removes it.
    if (esegui)
        registroFrmPrincipale().comandi.insert(nomeAzione, std::move(esegui));
    else
        registroFrmPrincipale().comandi.remove(nomeAzione);
}

void RegistraFinestra(const QString &nomeFinestra, FinestraRegistrata finestra)
{
    // The factory alone decides: an entry without crea is removed even if it has an apriRecord.
    if (finestra.crea)
        registroFrmPrincipale().finestre.insert(nomeFinestra, std::move(finestra));
    else
        registroFrmPrincipale().finestre.remove(nomeFinestra);
}

void RegistraControlloPromemoria(std::function<void(QWidget *genitore)> controlla)
{
    // An empty function switches the reminders off, as TimerAppuntamentiTimer tests it before each
    // check.
    registroFrmPrincipale().promemoria = std::move(controlla);
}

void RegistraSegnalazioneScadenze(std::function<void()> segnala)
{
    registroFrmPrincipale().scadenze = std::move(segnala);
}

void AnnullaRegistrazioni()
{
    registroFrmPrincipale() = Registro();
}

bool ComandoRegistrato(const QString &nomeAzione)
{
    return registroFrmPrincipale().comandi.contains(nomeAzione);
}

bool FinestraRegistrataPresente(const QString &nomeFinestra)
{
    return registroFrmPrincipale().finestre.contains(nomeFinestra);
}

IndirizziProduttore &Produttore()
{
    // Handed out by reference so that it can be filled in later; the Help menu reads it at each
    // click, not when the menu is built.
    static IndirizziProduttore indirizzi;
    return indirizzi;
}

void ImpostaSchermoSimulato(const QSize &dimensioni)
{
    // An invalid size ends the simulation.
    g_schermoSimulato = dimensioni;
}

QSize DimensioniSchermo()
{
    if (g_schermoSimulato.isValid())
        return g_schermoSimulato;
    if (QScreen *schermo = QGuiApplication::primaryScreen())
        return schermo->geometry().size();
    // With no screen at all the size is invalid, so callers must be ready for width and height of
    // -1.
    return QSize();
}

bool UscitaProgrammaInCorso()
{
    return g_uscitaInCorso;
}

// ---- Window -----------------------------------------------------------------

TfrmPrincipale::TfrmPrincipale(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrincipale"));
    QPalette tavolozza = palette();
    tavolozza.setColor(QPalette::Window, kAzzurro);
    setPalette(tavolozza);

    // Actions come first because menus and tool bar are built from them; the navigation bar must
    // exist before it goes into the splitter below.
    creaAzioni();
    creaMenu();
    creaBarraStrumenti();
    creaBarraNavigazione();
    creaBarraStato();

    m_mdi = new QMdiArea;
    m_mdi->setObjectName(QStringLiteral("areaMdi"));
    m_mdi->setBackground(kAzzurro);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("SplitterMain"));
    // The bar has to be the splitter's first widget: its width is read elsewhere as
    // sizes().value(0).
    m_splitter->addWidget(m_barra);
    m_splitter->addWidget(m_mdi);
    // Stretch 0 for the bar and 1 for the MDI area: when the window grows, the added room goes to
    // the windows and the bar keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setSizes({kLarghezzaBarraProgetto, 800});
    // Dragging the handle changes the bar's width, and the first status panel has to follow it.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { ResizeLeftBar(); });
    setCentralWidget(m_splitter);
    // F1 reads these through acHelpSchermataPrincipale; the trees sit inside the bar.
    ImpostaContestoAiuto(this, kContestoPrincipale);
    ImpostaContestoAiuto(m_barra, kContestoBarraNavigazione);

    // All three stay off until start-up or the patient list starts them.
    TimerGestionePazienti = new QTimer(this);
    TimerGestionePazienti->setObjectName(QStringLiteral("TimerGestionePazienti"));
    TimerGestionePazienti->setInterval(100);
    // Single shot: AvviaTimer starts it once, and the patient list opens after the event loop has
    // had 100 ms to show the main window.
    TimerGestionePazienti->setSingleShot(true);
    connect(TimerGestionePazienti, &QTimer::timeout, this, [this] { TimerGestionePazientiTimer(); });
    TimerAppuntamenti = new QTimer(this);
    TimerAppuntamenti->setObjectName(QStringLiteral("TimerAppuntamenti"));
    TimerAppuntamenti->setInterval(30000);
    connect(TimerAppuntamenti, &QTimer::timeout, this, [this] { TimerAppuntamentiTimer(); });
    TimerScadenze = new QTimer(this);
    TimerScadenze->setObjectName(QStringLiteral("TimerScadenze"));
    TimerScadenze->setInterval(300);
    TimerScadenze->setSingleShot(true);
    connect(TimerScadenze, &QTimer::timeout, this, [this] { TimerScadenzeTimer(); });
    // An appointment another workstation booked for now is told at once,
    // not at the next check; never while the reminders window is open (the
    // check is off then, and that window reads the archive again itself).
    connect(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato, this, [this] {
        if (TimerAppuntamenti->isActive())
            TimerAppuntamentiTimer();
    });
    // Coming back to the program is when a user would act on what it shows:
    // archives replaced meanwhile by another workstation are told first.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState stato) {
        if (stato == Qt::ApplicationActive && !g_uscitaInCorso)
            AvvisaArchiviSostituiti();
    });

    // Opened at the end of start-up, once there is room for it.
    espandiGruppo(2, false);
    svuotaAlberiPaziente();
    ScansionePlugin();

    // From here on other units reach this window through hooks that hold its address; the
    // destructor has to undo each of them.
    ImpostaVistaPazienteCorrente(this);
    AgganciPaziente().caricaProblemi = [this] { CaricaProblemi(); };
    // A function and not a set of values, so each window being centred gets the sizes of that
    // moment.
    ImpostaMetricheCentratura([this] {
        MetricheCentratura m;
        // Before the window is shown (the windows of start-up) there is
        // nothing to centre on: the caller centres on the screen.
        if (!isVisible())
            return m;
        // A hidden menu bar takes no room, so it counts as 0 in the client height.
        const int menu = menuBar() && menuBar()->isVisible() ? menuBar()->height() : 0;
        m.larghezzaClient = width();
        m.altezzaClient = height() - menu;
        m.altezzaFinestra = frameGeometry().height();
        m.altezzaBarraStato = statusBar()->height();
        m.larghezzaBarraNavigazione = m_barra->width();
        m.sinistraSplitter = m_splitter->sizes().value(0);
        const QSize schermo = DimensioniSchermo();
        m.larghezzaSchermo = schermo.width();
        m.altezzaSchermo = schermo.height();
        return m;
    });
    AggiornaTitolo();
}

TfrmPrincipale::~TfrmPrincipale()
{
    // The windows in the MDI area go first, while everything they may call
    // back into still exists.
    qDeleteAll(m_mdi->subWindowList());
    // These hooks capture this window: left in place, the next call would run on a destroyed
    // object.
    ImpostaVistaPazienteCorrente(nullptr);
    AgganciPaziente().caricaProblemi = nullptr;
    ImpostaMetricheCentratura({});
    // Another main window may have taken the pointer in the meantime; only this one's own address
    // is cleared.
    if (frmPrincipale == this)
        frmPrincipale = nullptr;
}

QAction *TfrmPrincipale::nuovaAzione(const char *nome, const QString &testo, const QKeySequence &scorciatoia)
{
    auto *azione = new QAction(testo, this);
    // This name is the key eseguiComando looks up, so it must match the one given to
    // RegistraComando. Renaming an action cuts it off from its command.
    azione->setObjectName(QLatin1String(nome));
    if (!scorciatoia.isEmpty())
        azione->setShortcut(scorciatoia);
    // Shortcuts work whether or not the action sits in a menu.
    addAction(azione);
    return azione;
}

void TfrmPrincipale::creaAzioni()
{
    const QStyle *s = style();
    acGestionePazienti = nuovaAzione("acGestionePazienti", QStringLiteral("Pazienti"), QKeySequence(Qt::CTRL | Qt::Key_P));
    acGestionePazienti->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    acScadenze = nuovaAzione("acScadenze", QStringLiteral("Scadenze"));
    acStampaCartellaClinica = nuovaAzione("acStampaCartellaClinica", QStringLiteral("Stampa Cartella Clinica"));
    acBackup = nuovaAzione("acBackup", QStringLiteral("Backup Archivi"));
    acRipristino = nuovaAzione("acRipristino", QStringLiteral("Ripristino Archivi"));
    acExit = nuovaAzione("acExit", QStringLiteral("Uscita"));
    acExit->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    acGestioneAziende = nuovaAzione("acGestioneAziende", QStringLiteral("Aziende"));
    acGestioneAziende->setIcon(s->standardIcon(QStyle::SP_DirHomeIcon));
    acWordProcessor = nuovaAzione("acWordProcessor", QStringLiteral("Word Proc."));
    acWordProcessor->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    acAppuntamenti = nuovaAzione("acAppuntamenti", QStringLiteral("Appuntamenti"));
    acAppuntamenti->setIcon(s->standardIcon(QStyle::SP_FileDialogInfoView));
    acCertificatieDoc = nuovaAzione("acCertificatieDoc", QStringLiteral("Certificati e Doc.Vari"), QKeySequence(Qt::CTRL | Qt::Key_D));
    acFatture = nuovaAzione("acFatture", QStringLiteral("Fatture"));
    acCompatta = nuovaAzione("acCompatta", QStringLiteral("Compatta Archivi"));
    acProntuarioFarmaci = nuovaAzione("acProntuarioFarmaci", QStringLiteral("Prontuario Farmaci"));
    acAggiornamentoSoftware = nuovaAzione("acAggiornamentoSoftware", QStringLiteral("Aggiornamento Software"));
    acDatiMedico = nuovaAzione("acDatiMedico", QStringLiteral("Dati del Medico"));
    acGestioneUtenti = nuovaAzione("acGestioneUtenti", QStringLiteral("Gestione Utenti"));
    actPreferenze = nuovaAzione("actPreferenze", QStringLiteral("Preferenze"));
    actPreferenze->setIcon(s->standardIcon(QStyle::SP_ComputerIcon));
    acPersPrestazioni = nuovaAzione("acPersPrestazioni", QStringLiteral("Prestazioni"));
    acRischiario = nuovaAzione("acRischiario", QStringLiteral("Rischi"));
    acStampe = nuovaAzione("acStampe", QStringLiteral("Stampe"));
    acPersTabelle = nuovaAzione("acPersTabelle", QStringLiteral("Personalizzazione Tabelle"));
    acIntroHelp = nuovaAzione("acIntroHelp", QStringLiteral("Sommario"));
    acHome = nuovaAzione("acHome", QStringLiteral("Pagina Principale"));
    acDownload = nuovaAzione("acDownload", QStringLiteral("Nuove Versioni"));
    acEMail = nuovaAzione("acEMail", QStringLiteral("E-Mail"));
    acAbout = nuovaAzione("acAbout", QStringLiteral("About"));
    // This action and the four after it have no caption because they sit in no menu: they exist
    // for their keys alone.
    acHelpSchermataPrincipale = nuovaAzione("acHelpSchermataPrincipale", QString(), QKeySequence(Qt::Key_F1));
    acAnagrafe = nuovaAzione("acAnagrafe", QString(), QKeySequence(Qt::CTRL | Qt::Key_A));
    acVisite = nuovaAzione("acVisite", QString(), QKeySequence(Qt::CTRL | Qt::Key_S));
    acRichieste = nuovaAzione("acRichieste", QString(), QKeySequence(Qt::CTRL | Qt::Key_E));
    acVaccinazioni = nuovaAzione("acVaccinazioni", QString(), QKeySequence(Qt::CTRL | Qt::Key_Z));

    // Ties an action to a registered window. The lambda keeps the bare pointer nome, so the name
    // must be a constant that lasts as long as the program. There is no check on patient or role
    // on this path, so windows of the clinical record must not be opened through it.
    const auto finestra = [this](QAction *azione, const char *nome) {
        connect(azione, &QAction::triggered, this,
                [this, azione, nome] { apriFinestraRegistrata(QLatin1String(nome), testoAzione(azione)); });
    };
    finestra(acGestionePazienti, kFrmGestionePazienti);
    finestra(acScadenze, kFrmScadenze);
    finestra(acGestioneAziende, kFrmAziende);
    finestra(acFatture, kFrmFatture);

    // These commands share one route: eseguiComando finds the function by the action's name at
    // each click, or says it is not available. acGestioneUtenti is left out because gestioneUtenti
    // checks the role before taking the same route.
    for (QAction *comando : {acStampaCartellaClinica, acBackup, acRipristino, acAppuntamenti, acCertificatieDoc,
                             acProntuarioFarmaci, acCompatta, acAggiornamentoSoftware, acDatiMedico, actPreferenze, acPersPrestazioni,
                             acRischiario, acStampe, acPersTabelle, acAbout})
        connect(comando, &QAction::triggered, this, [this, comando] { eseguiComando(comando); });

    // Goes through closeEvent, so leaving by the menu asks the same questions as closing the
    // window by its frame.
    connect(acExit, &QAction::triggered, this, &QWidget::close);
    connect(acWordProcessor, &QAction::triggered, this, [this] { avviaWordProcessor(); });
    connect(acGestioneUtenti, &QAction::triggered, this, [this] { gestioneUtenti(); });
    connect(acIntroHelp, &QAction::triggered, this, [] { ApriAiuto(kContestoSommarioAiuto); });
    // The one F1 of the main window and of its MDI children: the page of
    // the window (or the part of it) that has the focus.
    connect(acHelpSchermataPrincipale, &QAction::triggered, this, [this] {
        // With the focus in a separate window, or nowhere, the main window's own page is opened.
        const QWidget *fuoco = QApplication::focusWidget();
        ApriAiutoDi(fuoco && fuoco->window() == this ? fuoco : this);
    });
    connect(acHome, &QAction::triggered, this, [this] { apriIndirizzo(Produttore().sito); });
    connect(acDownload, &QAction::triggered, this,
            [this] { apriIndirizzo(Produttore().sito + Produttore().paginaDownload); });
    connect(acEMail, &QAction::triggered, this, [this] { apriIndirizzo(QStringLiteral("mailto:") + Produttore().email); });
    connect(acAnagrafe, &QAction::triggered, this, [this] { ApriAnagrafica(); });
    connect(acVisite, &QAction::triggered, this, [this] { ApriVisite(0); });
    connect(acRichieste, &QAction::triggered, this, [this] { ApriRichieste(0, false); });
    connect(acVaccinazioni, &QAction::triggered, this, [this] { ApriVaccinazioni(0); });
}

void TfrmPrincipale::creaMenu()
{
    QMenuBar *barra = menuBar();
    QMenu *pazienti = barra->addMenu(QStringLiteral("&Pazienti"));
    pazienti->setObjectName(QStringLiteral("menuPazienti"));
    pazienti->addAction(acGestionePazienti);
    pazienti->addSeparator();
    pazienti->addAction(acScadenze);
    pazienti->addSeparator();
    pazienti->addAction(acStampaCartellaClinica);
    pazienti->addSeparator();
    pazienti->addAction(acBackup);
    pazienti->addAction(acRipristino);
    pazienti->addSeparator();
    pazienti->addAction(acExit);

    // A command on the bar itself, shown by its caption: the action's own
    // picture belongs to the tool bar.
    QAction *aziende = barra->addAction(testoAzione(acGestioneAziende));
    aziende->setObjectName(QStringLiteral("menuAziende"));
    connect(aziende, &QAction::triggered, acGestioneAziende, &QAction::trigger);

    // Kept in a member because ScansionePlugin adds its submenu here and takes it away again.
    m_menuUtility = barra->addMenu(QStringLiteral("&Utility"));
    m_menuUtility->setObjectName(QStringLiteral("menuUtility"));
    m_menuUtility->addAction(acWordProcessor);
    m_menuUtility->addAction(acAppuntamenti);
    m_menuUtility->addSeparator();
    m_menuUtility->addAction(acCertificatieDoc);
    m_menuUtility->addSeparator();
    m_menuUtility->addAction(acFatture);
    m_menuUtility->addSeparator();
    m_menuUtility->addAction(acProntuarioFarmaci);
    m_menuUtility->addSeparator();
    m_menuUtility->addAction(acCompatta);
    m_menuUtility->addSeparator();
    m_menuUtility->addAction(acAggiornamentoSoftware);

    QMenu *impostazioni = barra->addMenu(QStringLiteral("&Impostazioni"));
    impostazioni->setObjectName(QStringLiteral("menuImpostazioni"));
    impostazioni->addActions({acDatiMedico, acGestioneUtenti, actPreferenze, acPersPrestazioni, acRischiario, acStampe,
                              acPersTabelle});

    QMenu *aiuto = barra->addMenu(QStringLiteral("&Help"));
    aiuto->setObjectName(QStringLiteral("menuHelp"));
    aiuto->addAction(acIntroHelp);
    aiuto->addSeparator();
    QMenu *internet = aiuto->addMenu(QStringLiteral("Internet"));
    internet->setObjectName(QStringLiteral("menuInternet"));
    internet->addActions({acHome, acDownload, acEMail});
    aiuto->addSeparator();
    aiuto->addAction(acAbout);
}

void TfrmPrincipale::creaBarraStrumenti()
{
    m_barraStandard = addToolBar(QStringLiteral("Standard"));
    m_barraStandard->setObjectName(QStringLiteral("Standard"));
    m_barraStandard->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_barraStandard->setIconSize(QSize(32, 32));
    m_barraStandard->setMovable(false);
    m_barraStandard->addActions({acGestionePazienti, acGestioneAziende, acWordProcessor, acAppuntamenti, actPreferenze, acExit});
}

void TfrmPrincipale::creaBarraNavigazione()
{
    tvCartellaClinica = nuovoAlbero("tvCartellaClinica");
    tvCartellaClinica->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // sized to its nodes
    tvDiarioClinico = nuovoAlbero("tvDiarioClinico");
    MostraTestoElencoVuoto(tvDiarioClinico);
    tvProblemi = nuovoAlbero("tvProblemi");
    MostraTestoElencoVuoto(tvProblemi);
    creaAlberoCartella();
    // Mouse events reach a tree's viewport and not the tree itself, so the filter has to sit
    // there. eventFilter tells the three apart by comparing viewports.
    tvCartellaClinica->viewport()->installEventFilter(this);
    tvDiarioClinico->viewport()->installEventFilter(this);
    tvProblemi->viewport()->installEventFilter(this);
    // Opening or closing a folder changes its picture and the tree's height alike.
    connect(tvCartellaClinica, &QTreeWidget::itemExpanded, this, [this] { tvCartellaClinicaExpanded(); });
    connect(tvCartellaClinica, &QTreeWidget::itemCollapsed, this, [this] { tvCartellaClinicaExpanded(); });

    m_barra = new QScrollArea;
    m_barra->setObjectName(QStringLiteral("barraNavigazione"));
    m_barra->setWidgetResizable(true);
    m_barra->setFrameShape(QFrame::NoFrame);
    m_barra->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *contenuto = new QWidget;
    auto *layout = new QVBoxLayout(contenuto);
    layout->setContentsMargins(0, kSpazioGruppi, 0, kSpazioGruppi);
    layout->setSpacing(kSpazioGruppi);

    struct Gruppo {
        const char *nome;
        QString titolo;
        QTreeWidget *albero;
    };
    const Gruppo gruppi[3] = {
        {"gruppoCartella", QStringLiteral("Cartella Clinica"), tvCartellaClinica},
        {"gruppoDiario", QStringLiteral("Diario Clinico"), tvDiarioClinico},
        {"gruppoProblemi", QStringLiteral("Problemi del Paziente"), tvProblemi},
    };
    QFont grassetto = font();
    grassetto.setBold(true);
    for (int i = 0; i < 3; ++i) {
        auto *gruppo = new QWidget;
        gruppo->setObjectName(QLatin1String(gruppi[i].nome));
        auto *lg = new QVBoxLayout(gruppo);
        lg->setContentsMargins(0, 0, 0, 0);
        lg->setSpacing(0);
        auto *intestazione = new QToolButton;
        intestazione->setObjectName(QLatin1String(gruppi[i].nome) + QStringLiteral("Intestazione"));
        intestazione->setText(gruppi[i].titolo);
        intestazione->setFont(grassetto);
        intestazione->setCheckable(true);
        // Set before the connection below, so that building the bar does not call ResizeLeftBar on
        // parts that do not exist yet.
        intestazione->setChecked(true);
        intestazione->setArrowType(Qt::DownArrow);
        intestazione->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        intestazione->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        intestazione->setFixedHeight(kAltezzaIntestazione);
        QTreeWidget *albero = gruppi[i].albero;
        // Folding a group gives its height to the diary, which ResizeLeftBar then works out again.
        connect(intestazione, &QToolButton::toggled, this, [this, intestazione, albero](bool espanso) {
            albero->setVisible(espanso);
            intestazione->setArrowType(espanso ? Qt::DownArrow : Qt::RightArrow);
            ResizeLeftBar();
        });
        lg->addWidget(intestazione);
        lg->addWidget(albero);
        layout->addWidget(gruppo);
        // The index is the group number used by gruppoEspanso and espandiGruppo: 0 the record, 1
        // the diary, 2 the problems.
        m_intestazioni[i] = intestazione;
    }
    layout->addStretch(1);
    m_barra->setWidget(contenuto);
    // Tells eventFilter when the visible height changes, so the diary can fill it.
    m_barra->viewport()->installEventFilter(this);
}

void TfrmPrincipale::creaAlberoCartella()
{
    // The path from the root to the last node made. For each row it is cut to the row's depth, and
    // what is then last is the parent: at "Patologica Remota" (depth 1) the path Anamnesi,
    // Fisiologica, Lavorativa shrinks to Anamnesi. A row may be only one level deeper than the row
    // before it, or resize would fill the gap with null parents.
    QList<QTreeWidgetItem *> genitori;
    for (const NodoFisso &n : kNodiCartella) {
        genitori.resize(n.livello);
        auto *nodo = genitori.isEmpty() ? new QTreeWidgetItem(tvCartellaClinica)
                                        : new QTreeWidgetItem(genitori.last());
        nodo->setText(0, QString::fromUtf8(n.testo));
        impostaImmagine(nodo, n.immagine, style());
        genitori.append(nodo);
        m_nodoUltimo = nodo;
    }
    // Found by position: the second top-level row of kNodiCartella and its first child.
    m_nodoAnamnesi = tvCartellaClinica->topLevelItem(1);
    m_nodoFisiologica = m_nodoAnamnesi->child(0);
}

void TfrmPrincipale::creaBarraStato()
{
    struct Pannello {
        int larghezza, minimo;
        QColor colore;
        QString testo;
    };
    // The age panel was measured for a smaller system font: it must still
    // show a three-digit age whole, or the age itself is what gets cut.
    const int eta = qMax(50, fontMetrics().horizontalAdvance(QStringLiteral(" Anni : 100 ")) + 6);
    // The deadline panel shows its date whole and a few letters of the
    // description at least, whatever the font.
    const int scadenza =
        qMax(300, fontMetrics().horizontalAdvance(QStringLiteral(" Prossima scadenza : Visita... (00/00/0000) ")) + 6);
    // Preferred width, minimum, colour and first text of each panel. The age panel may give up 5
    // pixels: the minimum 45 + eta - 50 is eta - 5, so 67 when eta is 72. An invalid colour leaves
    // the panel without a background of its own.
    const Pannello pannelli[5] = {
        {165, 100, kGialloChiaro, kNessunPaziente},
        {eta, qMin(eta, 45 + eta - 50), kArancio, QString()},
        {250, 200, kVerdeChiaro, QStringLiteral("Azienda :")},
        {scadenza, scadenza, QColor(), QString()},
        {0, 0, QColor(), QString()},
    };
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("barraStato"));
    barra->setAutoFillBackground(true);
    // The deadline's panel (the company's in the general-practice edition,
    // which has no companies) takes what the bar has left, so that its
    // description is shortened only where the bar is really full; the last
    // panel, which never shows anything, stays as narrow as it can.
    const int pannelloElastico = IsVarianteOccupazionale() ? 3 : 2;
    for (int i = 0; i < 5; ++i) {
        auto *pannello = new PannelloStato(pannelli[i].larghezza, pannelli[i].minimo, barra);
        // The company's name whole where the bar has the room.
        if (i == 2 && i != pannelloElastico)
            pannello->seguiIlTesto();
        pannello->setObjectName(QStringLiteral("pannelloStato%1").arg(i));
        pannello->setText(pannelli[i].testo);
        m_pannelli[i] = pannello;
        ImpostaColorePannello(i, pannelli[i].colore);
        // Only the elastic panel has a stretch factor, so it alone grows with the bar.
        barra->addWidget(pannello, i == pannelloElastico ? 1 : 0);
    }
}

int TfrmPrincipale::FormShow(const QStringList &argomenti)
{
    return EseguiAvvio(*this, argomenti);
}

void TfrmPrincipale::mostraFinestra()
{
    if (g_schermoSimulato.isValid()) {
        // A simulated screen is not one the window system can maximise to.
        setGeometry(QRect(QPoint(0, 0), g_schermoSimulato));
        show();
        return;
    }
    // Without a window manager "maximised" means nothing: fill the screen.
    if (QScreen *schermo = screen())
        setGeometry(schermo->availableGeometry());
    showMaximized();
}

void TfrmPrincipale::abilitaComandi(bool datiMedico, bool gestioneUtenti)
{
    acDatiMedico->setEnabled(datiMedico);
    acGestioneUtenti->setEnabled(gestioneUtenti);
}

void TfrmPrincipale::AggiornaTitolo()
{
    setWindowTitle(TitoloProgramma());
}

// ---- Status bar and patient trees -------------------------------------------

QLabel *TfrmPrincipale::pannelloStato(int pannello) const
{
    // Null for a number outside 0 to 4; the functions that take a panel number rely on this and
    // then do nothing.
    return pannello >= 0 && pannello < 5 ? m_pannelli[pannello] : nullptr;
}

QString TfrmPrincipale::testoVisibilePannello(int pannello) const
{
    // The cast holds because creaBarraStato fills the array with PannelloStato objects alone. A
    // null pointer stays null through it.
    const auto *p = static_cast<const PannelloStato *>(pannelloStato(pannello));
    return p ? p->testoMostrato() : QString();
}

void TfrmPrincipale::impostaPannelloStato(int pannello, const QString &testo)
{
    if (QLabel *p = pannelloStato(pannello))
        p->setText(testo);
}

void TfrmPrincipale::ImpostaColorePannello(int pannello, const QColor &colore)
{
    QLabel *p = pannelloStato(pannello);
    if (!p)
        return;
    QPalette tavolozza = p->palette();
    if (colore.isValid()) {
        tavolozza.setColor(QPalette::Window, colore);
        p->setPalette(tavolozza);
    }
    // An invalid colour switches the filling off, and the bar shows through; the palette is left
    // as it was.
    p->setAutoFillBackground(colore.isValid());
}

void TfrmPrincipale::caricaAlberiPaziente()
{
    CaricaDiarioClinico();
    CaricaProblemi();
}

void TfrmPrincipale::svuotaAlberiPaziente()
{
    tvDiarioClinico->clear();
    tvProblemi->clear();
}

void TfrmPrincipale::CaricaDiarioClinico()
{
    // Emptied before the role is checked, so a secretary never sees rows loaded for someone else.
    tvDiarioClinico->clear();
    if (TipoUtenteCorrente == tuSegretaria)
        return;  // clinical events are for physicians only
    // Rows must come with each day's events together: a new date node starts whenever the day
    // differs from the row before, so a day met again further down would get a second node.
    QTreeWidgetItem *nodoData = nullptr;
    QString dataPrecedente;
    const QList<QSqlRecord> righe = RigheDiarioClinico(IDPazienteCorrente());
    for (const QSqlRecord &riga : righe) {
        // The day alone: a time after it (rows of older archives) must not
        // split one day into two nodes.
        const QString data = riga.value(QStringLiteral("Data")).toString().left(10);
        if (!nodoData || data != dataPrecedente) {
            // A date that cannot be read is shown as stored, so that its events are not lost from
            // the diary.
            const QDate giorno = QDate::fromString(data.left(10), QStringLiteral("yyyy-MM-dd"));
            nodoData = new QTreeWidgetItem(tvDiarioClinico, QStringList{giorno.isValid() ? FormattaData(giorno) : data});
            dataPrecedente = data;
        }
        auto *voce = new QTreeWidgetItem(nodoData, QStringList{riga.value(QStringLiteral("Descrizione")).toString()});
        // Event code and record ID travel with the node; tvDiarioClinicoClick reads them back to
        // choose the window and the record.
        ImpostaDatiNodo(voce, {riga.value(QStringLiteral("CodiceEvento")).toInt(),
                               riga.value(QStringLiteral("IDRecordEvento")).toInt()});
        nodoData->setExpanded(true);
    }
    // The newest date on top.
    tvDiarioClinico->scrollToTop();
}

void TfrmPrincipale::CaricaProblemi()
{
    tvProblemi->clear();
    // An empty tree is the right answer in these cases, so no message is given. The pointer is
    // tested before it is used, as the archives may not be open yet.
    if (TipoUtenteCorrente == tuSegretaria || !frmDatiStile || !frmDatiStile->Connesso() || IDPazienteCorrente() <= 0)
        return;
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare(QStringLiteral("SELECT IDProblemaCorrente, IDCodiceCIM FROM \"Problemi Correnti\" "
                             "WHERE IDPaziente = :paziente ORDER BY IDProblemaCorrente"));
    q.bindValue(QStringLiteral(":paziente"), IDPazienteCorrente());
    if (!q.exec()) {
        // An empty tree would say the patient has no problems.
        MessaggioDlg(QStringLiteral("Impossibile leggere i problemi del paziente.\n") + q.lastError().text(), mtError,
                     mbOK, 0);
        return;
    }
    while (q.next()) {
        QString problema, codice, descrizione;
        // A problem whose code has left the classification cannot be named.
        if (!InfoPatologiaCIM(q.value(1).toInt(), problema, codice, descrizione))
            continue;
        auto *nodo = new QTreeWidgetItem(tvProblemi, QStringList{problema});
        // The ID kept is that of the patient's problem, not of its code: tvProblemiClick passes it
        // to ApriProblemiCorrenti. The event code is 0, as problems are not diary events.
        ImpostaDatiNodo(nodo, {0, q.value(0).toInt()});
    }
}

// ---- Opening windows --------------------------------------------------------

QWidget *TfrmPrincipale::FinestraAperta(const QString &nome) const
{
    // A window closed a moment ago is hidden until its deletion runs.
    QMdiSubWindow *sub = m_finestreUniche.value(nome);
    if (sub && !sub->isHidden() && sub->widget())
        return sub->widget();
    // Second search, by object name: it finds windows that a unit put into the area without going
    // through ApriFinestraUnica.
    const auto sottofinestre = m_mdi->subWindowList();
    for (QMdiSubWindow *s : sottofinestre)
        if (!s->isHidden() && s->widget() && s->widget()->objectName() == nome)
            return s->widget();
    return nullptr;
}

// Keeps one window per name. If one is open it is restored, activated and returned, and fabbrica
// is not called; the caller cannot tell the two cases apart. Null when there is neither an open
// window nor a factory, or when the factory makes nothing.
QWidget *TfrmPrincipale::ApriFinestraUnica(const QString &nome, const std::function<QWidget *()> &fabbrica)
{
    if (QWidget *aperta = FinestraAperta(nome)) {
        // The parent of a window in the MDI area is its sub-window, and that is what has to be
        // activated.
        auto *sub = qobject_cast<QMdiSubWindow *>(aperta->parentWidget());
        if (sub) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
            sub->raise();
        }
        return aperta;
    }
    // An empty factory is a way of asking for the window only if it is already open, as
    // apriFinestraRegistrata does.
    if (!fabbrica)
        return nullptr;
    QWidget *finestra = nullptr;
    {
        // The block ends the hourglass before the window is shown.
        CursoreAttesa attesa;
        finestra = fabbrica();
    }
    if (!finestra)
        return nullptr;
    // A window without a name takes the one it was opened by, so that the search by object name in
    // FinestraAperta finds it too. A name it gave itself is kept.
    if (finestra->objectName().isEmpty())
        finestra->setObjectName(nome);
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    // The size a window gave itself is its working size; the sub-window
    // would otherwise shrink it to its layout's hint.
    const QSize voluta = finestra->testAttribute(Qt::WA_Resized) ? finestra->size() : QSize();
    QMdiSubWindow *sub = m_mdi->addSubWindow(finestra);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Never narrower than what its content needs (a list's columns).
    if (voluta.isValid())
        sub->resize(voluta.grownBy(sub->contentsMargins()).expandedTo(sub->minimumSizeHint()));
    // Replaces the entry of an earlier window of the same name that has been closed.
    m_finestreUniche.insert(nome, sub);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return finestra;
}

void TfrmPrincipale::apriFinestraRegistrata(const QString &nome, const QString &titolo, int id, bool esito)
{
    const auto trovata = registroFrmPrincipale().finestre.constFind(nome);
    if (trovata == registroFrmPrincipale().finestre.constEnd()) {
        // A window of that name opened by its own unit still counts.
        if (!ApriFinestraUnica(nome, {}))
            nonDisponibile(titolo);
        return;
    }
    // A copy, because the factory runs code of another unit that may register something, and a
    // change to the table would invalidate the iterator.
    const FinestraRegistrata voce = trovata.value();
    QWidget *finestra = ApriFinestraUnica(nome, voce.crea);
    // An id of 0 just opens the window. The record is shown in a window that was already open as
    // well, since ApriFinestraUnica returns that one too.
    if (finestra && id > 0 && voce.apriRecord)
        voce.apriRecord(finestra, id, esito);
}

void TfrmPrincipale::AvviaTimer()
{
    // Arms the tip of the day for a single showing; TimerGestionePazientiTimer clears it.
    m_suggerimentoDaMostrare = true;
    TimerGestionePazienti->start();
    TimerAppuntamenti->start();
    OsservatoreArchivio::istanza().avvia();
}

void TfrmPrincipale::TimerGestionePazientiTimer()
{
    TimerGestionePazienti->stop();
    // Opening the list can run an event loop of its own, in which this window may be destroyed.
    // The guarded pointer is tested before any member is touched again.
    QPointer<TfrmPrincipale> vivo(this);
    acGestionePazienti->trigger();
    // The tip comes over the patient list, once it is open; it decides from
    // its own ini section whether to show anything.
    if (vivo && !g_uscitaInCorso && m_suggerimentoDaMostrare) {
        m_suggerimentoDaMostrare = false;
        MostraSuggerimentoDelGiorno(this);
    }
}

void TfrmPrincipale::TimerAppuntamentiTimer()
{
    // Off while the check and its window run: the next check comes 30
    // seconds after the reminders window has closed, never inside it.
    TimerAppuntamenti->stop();
    // A copy, so that the function outlives a registration made while it is running.
    const std::function<void(QWidget *)> controlla = registroFrmPrincipale().promemoria;
    QPointer<TfrmPrincipale> vivo(this);
    // Not while the windows are being closed for the program to end: the
    // reminders wait for the next check, should the user stay. Nor over
    // archives another workstation has replaced: they would come from the
    // files that are gone.
    if (controlla && !g_uscitaInCorso && !AvvisaArchiviSostituiti())
        controlla(this);
    // Started again whatever the check did, skipped ones included; without this line the reminders
    // would stop after the first round.
    if (vivo)
        TimerAppuntamenti->start();
}

void TfrmPrincipale::TimerScadenzeTimer()
{
    TimerScadenze->stop();
    const std::function<void()> segnala = registroFrmPrincipale().scadenze;
    if (segnala && !g_uscitaInCorso)
        segnala();
}

void TfrmPrincipale::eseguiComando(QAction *azione)
{
    // An unknown name gives an empty function, which is the sign that no unit has registered the
    // command. It is a copy, so the command may change the registry while it runs.
    const std::function<void()> esegui = registroFrmPrincipale().comandi.value(azione->objectName());
    if (esegui)
        esegui();
    else
        nonDisponibile(testoAzione(azione));
}

// True only if a patient was current before the call. When the user accepts and the list opens,
// the answer is still false: the command that asked is dropped and has to be given again once a
// patient is chosen.
bool TfrmPrincipale::pazienteSelezionato()
{
    if (IDPazienteCorrente() != 0)
        return true;
    // With the list already open there is no point in offering to open it, so the user is only
    // told.
    if (FinestraAperta(QLatin1String(kFrmGestionePazienti))) {
        MessaggioDlg(kNessunPazienteAvviso, mtInformation, mbOK, 0);
    } else if (MessaggioDlg(kNessunPazienteDomanda, mtConfirmation, mbYes | mbNo, 0) == mrYes) {
        acGestionePazienti->trigger();
    }
    return false;
}

// The gate of the clinical windows. The patient is checked before the role, so a secretary with no
// patient selected gets the question about the patient first.
bool TfrmPrincipale::accessoCartella()
{
    if (!pazienteSelezionato())
        return false;
    if (TipoUtenteCorrente == tuSegretaria) {
        MostraMessaggio(kRiservatoMedici);
        return false;
    }
    return true;
}

// Pass 0 to open the window without going to a particular visit.
void TfrmPrincipale::ApriVisite(int idVisita)
{
    if (accessoCartella())
        apriFinestraRegistrata(QLatin1String(kFrmVisite), titoloFinestra(QLatin1String(kFrmVisite)), idVisita);
}

void TfrmPrincipale::ApriRichieste(int idRichiesta, bool esito)
{
    // A request without its outcome only shows the window.
    if (accessoCartella())
        apriFinestraRegistrata(QLatin1String(kFrmRichiesteAccertamenti),
                               titoloFinestra(QLatin1String(kFrmRichiesteAccertamenti)), esito ? idRichiesta : 0, esito);
}

void TfrmPrincipale::ApriVaccinazioni(int idSomministrazione)
{
    if (accessoCartella())
        apriFinestraRegistrata(QLatin1String(kFrmVaccinazioni), titoloFinestra(QLatin1String(kFrmVaccinazioni)),
                               idSomministrazione);
}

void TfrmPrincipale::ApriProblemiCorrenti(int idProblemaCorrente)
{
    if (accessoCartella())
        apriFinestraRegistrata(QLatin1String(kFrmProblemiCorrenti), titoloFinestra(QLatin1String(kFrmProblemiCorrenti)),
                               idProblemaCorrente);
}

void TfrmPrincipale::ApriAnagrafica()
{
    // The registry edits the current patient: without one there is nothing
    // to open. Every role may see it.
    if (pazienteSelezionato())
        apriAnagraficaCorrente();
}

void TfrmPrincipale::apriAnagraficaCorrente()
{
    // A copy of the hook, tested before any window is closed: with no registry to open, the user's
    // windows stay as they are.
    const auto apri = AgganciPaziente().apriAnagrafica;
    if (!apri) {
        nonDisponibile(kTitoloAnagrafica);
        return;
    }
    // A window that would not let go of its edits keeps the registry shut:
    // the patient must not change under it.
    if (!ChiudiFinestreSecondarie())
        return;
    apri(true, 0);
    ImpostaPazienteCorrente(IDPazienteCorrente());
}

// ---- Record tree ------------------------------------------------------------

bool TfrmPrincipale::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The trees have this filter before the bar exists, hence the test on m_barra.
    if (m_barra && oggetto == m_barra->viewport() && evento->type() == QEvent::Resize) {
        ResizeLeftBar();
        return QMainWindow::eventFilter(oggetto, evento);
    }
    QTreeWidget *albero = nullptr;
    for (QTreeWidget *t : {tvCartellaClinica, tvDiarioClinico, tvProblemi})
        if (t && oggetto == t->viewport())
            albero = t;
    if (!albero)
        return QMainWindow::eventFilter(oggetto, evento);
    if (evento->type() == QEvent::MouseButtonDblClick) {
        // A double click opens or closes a folder; it is not a second click
        // that would ask or open again.
        m_ignoraRilascio = true;
    } else if (evento->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(evento);
        // A double click sends press, release, double click, release. The first release opens, the
        // second is swallowed here. The flag is cleared at any release, whatever the button, so it
        // cannot eat a later click.
        if (!std::exchange(m_ignoraRilascio, false) && mouse->button() == Qt::LeftButton) {
            const QPoint posizione = mouse->position().toPoint();
            if (albero == tvCartellaClinica)
                tvCartellaClinicaClick(posizione);
            else if (albero == tvDiarioClinico)
                tvDiarioClinicoClick(posizione);
            else
                tvProblemiClick(posizione);
        }
    }
    // The event goes on to the tree in every case, which still needs it to select, fold and
    // unfold.
    return QMainWindow::eventFilter(oggetto, evento);
}

QTreeWidgetItem *TfrmPrincipale::nodoSotto(QTreeWidget *albero, const QPoint &posizione) const
{
    QTreeWidgetItem *nodo = albero->itemAt(posizione);
    // itemAt answers for the whole row, while the item's rectangle starts after the indentation. A
    // click on the arrow that opens a branch thus counts as no node.
    if (!nodo || !albero->visualItemRect(nodo).contains(posizione))
        return nullptr;
    return nodo;
}

void TfrmPrincipale::tvDiarioClinicoClick(const QPoint &posizione)
{
    // Date nodes only open and close.
    QTreeWidgetItem *nodo = nodoSotto(tvDiarioClinico, posizione);
    // A node with children is a date; an event never has any.
    if (!nodo || nodo->childCount() > 0)
        return;
    // The pair stored by CaricaDiarioClinico. Each case hands the record ID to its opener, which
    // checks patient and role again.
    const TDatiNodo dati = DatiNodo(nodo);
    CursoreAttesaApertura attesa;
    switch (dati.CodiceEvento) {
    case ceVisita:
        ApriVisite(dati.IDRecord);
        break;
    case ceRichiesta:
        ApriRichieste(dati.IDRecord, false);
        break;
    case ceEsito:
        ApriRichieste(dati.IDRecord, true);
        break;
    case ceSomministrazione:
        ApriVaccinazioni(dati.IDRecord);
        break;
    default:
        break;  // therapies and free prescriptions have no window here
    }
}

void TfrmPrincipale::tvProblemiClick(const QPoint &posizione)
{
    QTreeWidgetItem *nodo = nodoSotto(tvProblemi, posizione);
    if (!nodo)
        return;
    CursoreAttesaApertura attesa;
    // The ID is the one CaricaProblemi stored, that of the patient's problem.
    ApriProblemiCorrenti(DatiNodo(nodo).IDRecord);
}

void TfrmPrincipale::tvCartellaClinicaClick(const QPoint &posizione)
{
    // Asked before the node is looked at, so a click on a folder or on the blank part of the tree
    // also leads to the question about the patient.
    if (!pazienteSelezionato())
        return;
    // Folders only open and close; clicks beside a node, even in the blank
    // to the right of its caption, do nothing.
    QTreeWidgetItem *nodo = nodoSotto(tvCartellaClinica, posizione);
    if (!nodo || nodo->childCount() > 0 || !sullaVoce(tvCartellaClinica, nodo, posizione))
        return;
    QString testo = nodo->text(0);
    // Drops the shortcut shown in the caption: "Visite (Ctrl+S)" has its bracket at 7 and becomes
    // "Visite", the form kVociCartella expects.
    if (const int parentesi = testo.indexOf(QLatin1Char('(')); parentesi >= 0)
        testo = testo.left(parentesi).trimmed();

    if (testo.contains(QLatin1String("nagrafici")))
        apriAnagraficaCorrente();
    if (TipoUtenteCorrente == tuSegretaria) {
        MostraMessaggio(kRiservatoMedici);
        return;
    }
    // The registry's caption matches no rule, so nothing more is opened after it.
    const QString finestra = finestraDelNodo(testo);
    if (!finestra.isEmpty())
        apriFinestraRegistrata(finestra, titoloFinestra(finestra));
}

void TfrmPrincipale::tvCartellaClinicaExpanded()
{
    // Reads the state from the folders themselves and not from the signal, so it can also be
    // called directly, as ImpostaDimInizialiLeftBar does.
    for (QTreeWidgetItem *cartella : {m_nodoAnamnesi, m_nodoFisiologica})
        impostaImmagine(cartella, cartella->isExpanded() ? inCartellaAperta : inCartellaChiusa, style());
    ResizeLeftBar();
}

// ---- Navigation bar sizing --------------------------------------------------

bool TfrmPrincipale::gruppoEspanso(int gruppo) const
{
    return gruppo >= 0 && gruppo < 3 && m_intestazioni[gruppo]->isChecked();
}

void TfrmPrincipale::espandiGruppo(int gruppo, bool espanso)
{
    // Changes the header button only. If its state really changes, its toggled signal shows or
    // hides the tree and resizes the bar; if not, nothing happens.
    if (gruppo >= 0 && gruppo < 3)
        m_intestazioni[gruppo]->setChecked(espanso);
}

void TfrmPrincipale::ImpostaDimInizialiLeftBar(QSize schermo)
{
    if (!schermo.isValid())
        schermo = DimensioniSchermo();
    tvCartellaClinicaExpanded();
    // Widths by screen: 195 at 800, 230 at 1024, 270 above that. Any other, such as 900, keeps the
    // design width of 221.
    int larghezza = kLarghezzaBarraProgetto;
    if (schermo.width() == 800)
        larghezza = 195;
    else if (schermo.width() == 1024)
        larghezza = 230;
    else if (schermo.width() > 1024)
        larghezza = 270;
    // The splitter's width without its handle, and at least one pixel more than the bar, so the
    // second size stays positive even before the splitter has been laid out. With 1200 and a
    // handle of 5, a bar of 270 leaves 925 to the windows.
    const int totale = qMax(m_splitter->width() - m_splitter->handleWidth(), larghezza + 1);
    m_splitter->setSizes({larghezza, totale - larghezza});
    // A tall screen has room to show the anamnesis entries from the start.
    if (schermo.height() > 768) {
        m_nodoAnamnesi->setExpanded(true);
        m_nodoFisiologica->setExpanded(true);
    }
    // The constructor left this group closed until there was room for it.
    espandiGruppo(2, true);
    tvCartellaClinicaExpanded();
}

void TfrmPrincipale::ResizeLeftBar()
{
    // Setting heights can resize the viewport, whose event calls this function again; the flag
    // stops that circle. The splitter is null while the bars are still being built.
    if (m_ridimensionamento || !m_splitter)
        return;
    m_ridimensionamento = true;
    // The rectangle is relative to the visible part, so the scroll offset is added to get the real
    // bottom of the last node. That node is at the top level, so it is visible whichever folders
    // are closed. The 20 pixels are spare room.
    const QRect ultimo = tvCartellaClinica->visualItemRect(m_nodoUltimo);
    const int altezzaCartella = ultimo.y() + ultimo.height() + tvCartellaClinica->verticalScrollBar()->value() + 20;
    tvCartellaClinica->setFixedHeight(altezzaCartella);
    tvProblemi->setFixedHeight(kAltezzaProblemi);
    // The diary gets what is left after 4 gaps of 5 (20), 3 headers of 27 (81) and the groups that
    // are open. With a viewport of 700, a record tree of 300 and the problems open: 700 - 20 - 81
    // - 300 - 120 = 179. With 500 it would be -21, and the minimum of 93 is used.
    const int diario = m_barra->viewport()->height() - 4 * kSpazioGruppi - 3 * kAltezzaIntestazione
                       - (gruppoEspanso(0) ? altezzaCartella : 0) - (gruppoEspanso(2) ? kAltezzaProblemi : 0);
    tvDiarioClinico->setFixedHeight(qMax(kAltezzaMinimaDiario, diario));

    // Until the panel has been shown its width is not the layout's, so its size hint stands in.
    const int larghezzaPannello1 = m_pannelli[1]->isVisible() ? m_pannelli[1]->width() : m_pannelli[1]->sizeHint().width();
    // Keeps the first two panels together as wide as the navigation bar: a bar of 270 and an age
    // panel of 72 give 270 - 72 - 5 = 193. The panel's own minimum wins over a smaller result.
    static_cast<PannelloStato *>(m_pannelli[0])
        ->impostaLarghezza(qMax(m_pannelli[0]->minimumWidth(), m_splitter->sizes().value(0) - larghezzaPannello1 - 5));
    m_ridimensionamento = false;
}

// ---- Commands ---------------------------------------------------------------

void TfrmPrincipale::avviaWordProcessor()
{
    ApriNellEditor();
}

void TfrmPrincipale::gestioneUtenti()
{
    // Checks the role at the moment of use and does not rely on abilitaComandi having disabled the
    // action.
    if (TipoUtenteCorrente != tuAmministratore) {
        MostraMessaggio(QStringLiteral("La gestione degli utenti è riservata all'Amministratore."));
        return;
    }
    eseguiComando(acGestioneUtenti);
}

void TfrmPrincipale::apriIndirizzo(const QString &indirizzo)
{
    if (!ApriURL(indirizzo))
        MessaggioDlg(QStringLiteral("Impossibile aprire \"%1\".").arg(indirizzo), mtError, mbOK, 0);
}

// ---- Plug-ins ---------------------------------------------------------------

void TfrmPrincipale::ScansionePlugin()
{
    // The scan can be repeated: the old submenu goes first, or each run would add another one.
    if (m_menuPlugin) {
        m_menuUtility->removeAction(m_menuPlugin->menuAction());
        delete m_menuPlugin;
        m_menuPlugin = nullptr;
    }
    const QString cartella = CartellaPlugin();
    const QDir dir(cartella);
    // The empty name is tested by itself because a QDir without a path means the current
    // directory, whose programs would then be listed as plug-ins.
    if (cartella.isEmpty() || !dir.exists() || !dir.isReadable())
        return;

    // Windows plug-ins by their extension, whatever its case, and Linux ones,
    // which have none, by their execute permission.
    QStringList nomi;
    ElencaFile(dir.filePath(QStringLiteral("*.exe")), nomi);
    const auto eseguibili = dir.entryList(QDir::Files | QDir::Executable);
    // On Windows an ".exe" is also reported as executable, so names already found are skipped.
    for (const QString &nome : eseguibili)
        if (!nomi.contains(nome))
            nomi << nome;
    QList<QFileInfo> plugin;
    for (const QString &nome : std::as_const(nomi)) {
        const QFileInfo info(dir.filePath(nome));
        // Drops folders whose name ends in ".exe" and files starting with a dot, which are hidden
        // on Linux.
        if (info.isFile() && !nome.startsWith(QLatin1Char('.')))
            plugin << info;
    }
    // With no plug-in there is no submenu at all, and m_menuPlugin stays null.
    if (plugin.isEmpty())
        return;
    std::sort(plugin.begin(), plugin.end(), [](const QFileInfo &a, const QFileInfo &b) {
        // Case is ignored, so "alfa" comes before "Beta"; a plain comparison would put capitals
        // first.
        return a.fileName().compare(b.fileName(), Qt::CaseInsensitive) < 0;
    });

    m_menuPlugin = m_menuUtility->addMenu(QStringLiteral("Plug-ins"));
    m_menuPlugin->setObjectName(QStringLiteral("menuPlugin"));
    for (const QFileInfo &info : std::as_const(plugin)) {
        QString didascalia = NomeFileSenzaEstensione(info.fileName());
        // A menu takes a single "&" as a keyboard mark: "R&D" must be written "R&&D" to appear
        // whole.
        didascalia.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *voce = m_menuPlugin->addAction(didascalia);
        // Copied into the lambda, since the list of files is gone by the time the entry is
        // clicked.
        const QString percorso = info.absoluteFilePath();
        connect(voce, &QAction::triggered, this, [this, percorso] { avviaPlugin(percorso); });
    }
}

void TfrmPrincipale::avviaPlugin(const QString &percorso)
{
    if (!AvviaProgramma(percorso, {}, CartellaPlugin()))
        MessaggioDlg(QStringLiteral("Impossibile avviare il plug-in \"%1\".").arg(QDir::toNativeSeparators(percorso)),
                     mtError, mbOK, 0);
}

// ---- Closing ----------------------------------------------------------------

void TfrmPrincipale::closeEvent(QCloseEvent *evento)
{
    // Raised for the span of the closing alone. If a window refuses to close the user stays in the
    // program, and the timers, which are still on, must be able to work again.
    g_uscitaInCorso = true;
    const bool chiuse = chiudiAltreFinestre();
    g_uscitaInCorso = false;
    if (!chiuse) {
        // Refusing the event keeps the main window open. Windows that had already closed are not
        // brought back.
        evento->ignore();
        return;
    }
    // Nothing more in the background once the program is ending.
    TimerGestionePazienti->stop();
    TimerAppuntamenti->stop();
    TimerScadenze->stop();
    QMainWindow::closeEvent(evento);
}

bool TfrmPrincipale::ChiudiTutteLeFinestre()
{
    // Closes the windows as closeEvent does, with the same flag, but leaves the main window open
    // and the timers as they are.
    g_uscitaInCorso = true;
    const bool chiuse = chiudiAltreFinestre();
    g_uscitaInCorso = false;
    return chiuse;
}

bool TfrmPrincipale::chiudiAltreFinestre()
{
    // Each window closes through its own close handling, so pending edits are
    // saved or the user is asked; the first window that stays open keeps the
    // program running.
    const auto sottofinestre = m_mdi->subWindowList();
    // Closing one window may destroy others in the list; the guarded pointers turn null instead of
    // dangling.
    QList<QPointer<QMdiSubWindow>> mdi(sottofinestre.cbegin(), sottofinestre.cend());
    for (const QPointer<QMdiSubWindow> &sub : std::as_const(mdi)) {
        // Hidden sub-windows were closed before and wait only to be deleted, so they are not asked
        // again.
        if (sub && !sub->isHidden() && !sub->close()) {
            // The window that refused comes to the front, so the user sees which one is holding
            // things up. It is tested again because its close handling may have destroyed it.
            if (sub)
                m_mdi->setActiveSubWindow(sub);
            return false;
        }
    }
    // Then the windows outside the MDI area. They are gathered first and closed afterwards,
    // because closing changes the set of top-level windows.
    QList<QPointer<QWidget>> altre;
    const auto finestre = QApplication::topLevelWidgets();
    for (QWidget *w : finestre) {
        const Qt::WindowType tipo = w->windowType();
        // A modal dialog belongs to whoever opened it and ends with it.
        if (w == this || !w->isVisible() || w->isModal() || tipo == Qt::Popup || tipo == Qt::ToolTip
            || tipo == Qt::SplashScreen || tipo == Qt::Desktop)
            continue;
        altre << w;
    }
    // Visibility is tested again, since closing one window may have hidden or destroyed the next.
    for (const QPointer<QWidget> &w : std::as_const(altre))
        if (w && w->isVisible() && !w->close())
            return false;
    return true;
}
