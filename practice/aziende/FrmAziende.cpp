/*
 * Lists the companies whose name starts with the typed text and opens, from the row under the
 * cursor, the editor and the windows that belong to that company. A change in the search box runs
 * ImpostaFiltro, which searches again and puts the cursor on the first row. Editing, deletion and
 * a change reported by the archive observer note the cursor's row or company before the new search
 * and restore it afterwards, since a row number may belong to another company by then. The model
 * holds only the rows fetched so far, so code that needs a given row or the whole list asks for it
 * first.
 */
#include "practice/aziende/FrmAziende.h"
#include "core/configurazione/StampantiPerTipo.h"
#include "practice/aziende/AperturaAzienda.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/FrmModificaAzienda.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"
#include "core/finestre/RiletturaInFondo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

// creaControlli has to run before ImpostaControlli, which searches with the text of txtCerca and
// sizes the columns of GridAziende. The observer is connected last, when the model and the grid
// that RicaricaDaAltrove uses exist.
TfrmAziende::TfrmAziende(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmAziende));
    setWindowTitle(QStringLiteral("Archivio Aziende"));
    setWindowFlag(Qt::Tool);
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    creaControlli();
    ImpostaControlli();
    connect(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato, this, &TfrmAziende::RicaricaDaAltrove);
}

TfrmAziende::~TfrmAziende() = default;

void TfrmAziende::creaControlli()
{
    // The widgets are created without a parent: this window becomes their parent, and so their
    // owner, when the layouts holding them are added to the main one below.
    lblCerca = new QLabel(QStringLiteral("Cerca"));
    txtCerca = new QLineEdit;
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    txtCerca->setMaxLength(LunghezzaAzienda::RagioneSociale);
    lblCerca->setBuddy(txtCerca);
    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(lblCerca);
    ricerca->addWidget(txtCerca, 1);

    m_modello = new ModelloAziende(this);
    GridAziende = new QTableView;
    MostraTestoElencoVuoto(GridAziende);
    RiprovaInFondoAllElenco(GridAziende);
    GridAziende->setObjectName(QStringLiteral("GridAziende"));
    GridAziende->setModel(m_modello);
    // The list stops at the rows read and says why; the next scroll reads on.
    connect(m_modello, &ModelloPaginato::paginaNonLetta, this, [](const QString &errore) {
        MessaggioDlg(TestoPaginaNonLetta(QStringLiteral("delle aziende"), errore), mtError, mbOK, 0);
    });
    GridAziende->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAziende->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAziende->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows stay in the name order the search gives them; a click on a header does not sort.
    GridAziende->setSortingEnabled(false);
    GridAziende->verticalHeader()->hide();
    // One height for the rows, the font's plus 6 pixels: a font 15 pixels high gives rows of 21.
    GridAziende->verticalHeader()->setDefaultSectionSize(GridAziende->fontMetrics().height() + 6);
    GridAziende->horizontalHeader()->setSectionsMovable(false);
    GridAziende->setWordWrap(false);
    // Lets eventFilter see the keys pressed in the grid before the table handles them.
    GridAziende->installEventFilter(this);
    connect(GridAziende, &QTableView::doubleClicked, this, [this] { sbModificaClick(); });

    const auto pulsante = [this](const QString &testo, const char *nome) {
        auto *b = new QPushButton(testo);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    SBNew = pulsante(QStringLiteral("Nuova"), "SBNew");
    sbModifica = pulsante(QStringLiteral("Dati Anagrafici"), "sbModifica");
    SBDel = pulsante(QStringLiteral("Elimina"), "SBDel");
    SBPrint = pulsante(QStringLiteral("Stampa"), "SBPrint");
    sbReparti = pulsante(QStringLiteral("Reparti"), "sbReparti");
    sbProtocollo = pulsante(QStringLiteral("Prot. Sorveglianza"), "sbProtocollo");
    sbDipendenti = pulsante(QStringLiteral("Dipendenti"), "sbDipendenti");
    connect(SBNew, &QPushButton::clicked, this, &TfrmAziende::SBNewClick);
    connect(sbModifica, &QPushButton::clicked, this, &TfrmAziende::sbModificaClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmAziende::SBDelClick);
    connect(SBPrint, &QPushButton::clicked, this, &TfrmAziende::SBPrintClick);
    connect(sbReparti, &QPushButton::clicked, this, &TfrmAziende::sbRepartiClick);
    connect(sbProtocollo, &QPushButton::clicked, this, &TfrmAziende::sbProtocolloClick);
    connect(sbDipendenti, &QPushButton::clicked, this, &TfrmAziende::sbDipendentiClick);

    auto *archivio = new QHBoxLayout;
    archivio->addWidget(SBNew);
    archivio->addWidget(sbModifica);
    archivio->addWidget(SBDel);
    archivio->addStretch(1);
    archivio->addWidget(SBPrint);
    auto *collegati = new QHBoxLayout;
    collegati->addWidget(sbReparti);
    collegati->addWidget(sbProtocollo);
    collegati->addWidget(sbDipendenti);
    collegati->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(ricerca);
    layout->addWidget(GridAziende, 1);
    layout->addLayout(archivio);
    layout->addLayout(collegati);
    resize(600, 480);

    // textChanged, unlike textEdited, is also emitted when code sets the text, so a search written
    // into txtCerca from outside filters the list too.
    connect(txtCerca, &QLineEdit::textChanged, this, [this] { ImpostaFiltro(); });
}

// The search comes first because the loop over the columns below covers only those the model has
// at that moment, and the widths are measured on the rows it has read.
void TfrmAziende::ImpostaControlli()
{
    ImpostaFiltro();
    m_modello->setHeaderData(ModelloAziende::colRagioneSociale, Qt::Horizontal, QStringLiteral("Azienda"));
    m_modello->setHeaderData(ModelloAziende::colIndirizzoSede, Qt::Horizontal, QStringLiteral("Indirizzo"));
    for (int c = 0; c < m_modello->columnCount(); ++c)
        GridAziende->setColumnHidden(c, c != ModelloAziende::colRagioneSociale && c != ModelloAziende::colIndirizzoSede);
    // Measured once on the whole list: a search only ever shows fewer rows,
    // and the names stretch.
    ColonnaAdattata azienda;
    azienda.colonna = ModelloAziende::colRagioneSociale;
    azienda.elastica = true;
    azienda.caratteriMassimi = 40;
    ColonnaAdattata indirizzo;
    indirizzo.colonna = ModelloAziende::colIndirizzoSede;
    indirizzo.caratteriMassimi = 30;
    AdattaColonne(GridAziende, {azienda, indirizzo});
}

// m_errore is emptied before the search, so ultimoErrore speaks of the latest one. With no archive
// connected the list is emptied and no message appears.
void TfrmAziende::ImpostaFiltro()
{
    m_errore.clear();
    if (!frmDatiStile || !frmDatiStile->Connesso()) {
        m_modello->clear();
        return;
    }
    if (!m_modello->Cerca(frmDatiStile->cnCartellaClinica(), txtCerca->text(), &m_errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco delle aziende:\n%1").arg(m_errore), mtError, mbOK, 0);
        return;
    }
    // A new search starts from its first row. Callers that want another one select it after this
    // method returns, as apriEditor and SBDelClick do.
    selezionaRiga(0);
}

// Runs the same search as ImpostaFiltro but without its message and its jump to the first row,
// because the user of this window did not ask for the reload.
void TfrmAziende::RicaricaDaAltrove()
{
    if (!isVisible() || !frmDatiStile || !frmDatiStile->Connesso())
        return;
    // The company, its row, the number of rows loaded and the scroll position must be taken before
    // Cerca replaces the rows they refer to.
    const int id = IDAziendaSelezionata();
    const int riga = GridAziende->currentIndex().row();
    const int lette = m_modello->rowCount();
    const int scorrimento = GridAziende->verticalScrollBar()->value();
    QString errore;
    // Silent when the archive cannot be read now: the rows shown stay, and
    // the next look tries again.
    if (!m_modello->Cerca(frmDatiStile->cnCartellaClinica(), txtCerca->text(), &errore))
        return;
    // The new search may hold fewer rows than were loaded before. Reading up to the old last row
    // (index 299 when 300 were loaded) gives the old scroll position rows to stand on.
    if (lette > 0)
        m_modello->LeggiFinoARiga(lette - 1, &errore);
    // Looked for among the rows read only: a company deleted elsewhere must
    // not make the list read itself to its end.
    int trovata = -1;
    for (int r = 0; id > 0 && trovata < 0 && r < m_modello->rowCount(); ++r)
        if (m_modello->IDAzienda(r) == id)
            trovata = r;
    // When the company is not among the rows read, the cursor keeps its row number. In a list that
    // has shrunk to 5 rows, row 7 becomes row 4 through the clamping in selezionaRiga.
    if (trovata < 0 && riga >= 0)
        trovata = riga;
    selezionaRiga(trovata);
    // Done last because moving the cursor can itself scroll the view.
    GridAziende->verticalScrollBar()->setValue(scorrimento);
}

// Takes a number outside the list as well: -1 goes to the first row, one too high to the last row
// loaded. The index lies on the name column because the id column is hidden. An empty list is left
// alone.
void TfrmAziende::selezionaRiga(int riga)
{
    if (m_modello->rowCount() > 0)
        GridAziende->setCurrentIndex(
            m_modello->index(qBound(0, riga, m_modello->rowCount() - 1), ModelloAziende::colRagioneSociale));
}

// When there are rows but none is current, the first one counts as selected.
int TfrmAziende::IDAziendaSelezionata() const
{
    if (m_modello->rowCount() == 0)
        return 0;
    const int riga = GridAziende->currentIndex().row();
    return m_modello->IDAzienda(riga < 0 ? 0 : riga);
}

// RigaAzienda goes on fetching rows until it meets the company, so a search for one that is not
// there can load the list to its end.
bool TfrmAziende::SelezionaAzienda(int idAzienda)
{
    const int riga = m_modello->RigaAzienda(idAzienda);
    if (riga < 0)
        return false;
    selezionaRiga(riga);
    GridAziende->scrollTo(GridAziende->currentIndex());
    return true;
}

// The list is searched again after the editor closes, even when nothing was saved.
void TfrmAziende::apriEditor(bool inModifica)
{
    const int corrente = IDAziendaSelezionata();
    if (inModifica && corrente <= 0)
        return;
    const int riga = qMax(0, GridAziende->currentIndex().row());
    const int salvata = ApriModificaAzienda(inModifica, corrente, this);
    // The search stays; the company just saved, or the one the cursor was
    // on, is shown when the search still lets it in.
    ImpostaFiltro();
    // salvata is 0 when the editor was left without saving, and the cursor then goes back to the
    // company it was on. If the company looked for is not in the list, the old row number is used.
    if (!SelezionaAzienda(salvata > 0 ? salvata : corrente))
        selezionaRiga(riga);
}

void TfrmAziende::SBNewClick()
{
    apriEditor(false);
}

void TfrmAziende::sbModificaClick()
{
    apriEditor(true);
}

void TfrmAziende::SBDelClick()
{
    if (IDAziendaSelezionata() <= 0)
        return;
    const int riga = qMax(0, GridAziende->currentIndex().row());
    // Copied before the question is asked, so that a reload of the list in the meantime cannot
    // change which company is deleted.
    const RigaLetta azienda = m_modello->AziendaMostrata(riga);
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'azienda selezionata ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    QString errore;
    bool modificataAltrove = false;
    if (!EliminaAzienda(frmDatiStile->cnCartellaClinica(), azienda, &errore, &modificataAltrove)) {
        if (!modificataAltrove) {
            MessaggioDlg(QStringLiteral("Impossibile eliminare l'azienda:\n%1").arg(errore), mtError, mbOK, 0);
            return;
        }
        // Another workstation changed or deleted it: said, and the list
        // shows the companies as they are now.
        MessaggioDlg(errore, mtWarning, mbOK, 0);
    }
    ImpostaFiltro();
    // After the search the list may reach only its first page. It is read up to the old row so
    // that the cursor lands on the company that followed the deleted one, or on the last row if
    // there is none.
    if (!m_modello->LeggiFinoARiga(riga, &errore))
        MessaggioDlg(TestoPaginaNonLetta(QStringLiteral("delle aziende"), errore), mtError, mbOK, 0);
    selezionaRiga(riga);
}

void TfrmAziende::SBPrintClick()
{
    TReportWriter writer;
    {
        // This object lives only inside the block, so it covers the reading and the drawing and is
        // gone before StampaReport.
        CursoreAttesa attesa;
        // A printout missing the rows a page failed to read would pass for
        // the whole list.
        QString errore;
        if (!m_modello->LeggiTutto(&errore)) {
            MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco delle aziende:\n%1").arg(errore), mtError, mbOK, 0);
            return;
        }
        DisegnaElencoAziende(*m_modello, writer);
    }
    ImpostaStampantePer(TipoStampante::Certificati);
    StampaReport(writer, true);
}

void TfrmAziende::sbRepartiClick()
{
    // An empty list gives id 0 and opens nothing; the two slots below work the same way.
    if (const int id = IDAziendaSelezionata(); id > 0)
        ApriFinestraAzienda(FinestraAzienda::Reparti, id, this);
}

void TfrmAziende::sbProtocolloClick()
{
    if (const int id = IDAziendaSelezionata(); id > 0)
        ApriFinestraAzienda(FinestraAzienda::ProtocolloSorveglianza, id, this);
}

void TfrmAziende::sbDipendentiClick()
{
    if (const int id = IDAziendaSelezionata(); id > 0)
        ApriFinestraAzienda(FinestraAzienda::Dipendenti, id, this);
}

void TfrmAziende::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Centring then would move a window the user has placed.
    if (!evento->spontaneous())
        CentraFinestra(this);
}

bool TfrmAziende::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == GridAziende && evento->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        // Key_Return is the main key and Key_Enter the one on the keypad. Both act like a double
        // click, and returning true keeps the table from handling the key as well.
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            sbModificaClick();
            return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}
