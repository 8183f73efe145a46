/*
 * Lets the user pick one ICD-9-CM code from a tree or from a searchable list. ScegliPatologiaCIM
 * runs the dialog: the first show reads the chapters and opens the path to the code passed in,
 * while deeper levels are read as nodes are expanded and the list on the first visit to its page.
 * Both pages share the Seleziona button, so its state is worked out again at each page change and
 * each change of selection or search. btSelezionaClick copies the chosen row into Codice, Cod_CIM
 * and Descrizione and sets Confermato, which the picker checks before handing anything back.
 */
#include "record/problemi/FrmPatologieCIM.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Larghezze.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Text of the placeholder child that gives an unread node its expand arrow. Finding it as first
// child is how TreeCIMExpanding knows the real children have still to be read.
const QString kNodoFittizio = QStringLiteral("@");

// Data kept on column 0 of each real node: nuovoNodo writes it and InfoNodo reads it back.
// Placeholders carry none of it.
enum RuoloNodo { RuoloID = Qt::UserRole, RuoloSelezionabile, RuoloNote };

QIcon iconaChiusa()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
}

QIcon iconaAperta()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
}

QIcon iconaFoglia()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}
} // namespace

// The three icons are fetched once here and shared by all the nodes, instead of asking the style
// again for each one.
TfrmPatologieCIM::TfrmPatologieCIM(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_archivio(std::move(db))
    , m_chiuso(iconaChiusa())
    , m_aperto(iconaAperta())
    , m_foglia(iconaFoglia())
{
    setObjectName(QStringLiteral("frmPatologieCIM"));
    setWindowTitle(QStringLiteral("Patologie ICD IX-CM"));
    CollegaAiuto(this, kContestoAiuto);
    creaControlli();
}

TfrmPatologieCIM::~TfrmPatologieCIM() = default;

void TfrmPatologieCIM::creaControlli()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Tree page.
    tsAlbero = new QWidget;
    TreeCIM = new QTreeWidget;
    TreeCIM->setObjectName(QStringLiteral("TreeCIM"));
    TreeCIM->setHeaderHidden(true);
    TreeCIM->setColumnCount(1);
    TreeCIM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeCIM->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeCIM->setUniformRowHeights(true);
    TreeCIM->setExpandsOnDoubleClick(true);
    connect(TreeCIM, &QTreeWidget::itemExpanded, this, &TfrmPatologieCIM::TreeCIMExpanding);
    connect(TreeCIM, &QTreeWidget::itemCollapsed, this, &TfrmPatologieCIM::TreeCIMCollapsing);
    connect(TreeCIM, &QTreeWidget::currentItemChanged, this, &TfrmPatologieCIM::TreeCIMChange);
    // Seleziona needs a node that is both current and selected. The two change through separate
    // signals, and a Ctrl+click can deselect the current node without changing it, so both signals
    // lead to the same slot.
    connect(TreeCIM, &QTreeWidget::itemSelectionChanged, this, &TfrmPatologieCIM::TreeCIMChange);
    // A double click on a node with children opens it; on a code with nothing
    // below it there is nothing to open, so it chooses the code.
    connect(TreeCIM, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *nodo) {
        // A placeholder counts as a child, so a node whose children are still unread is opened by
        // the double click and not chosen.
        if (nodo && nodo->childCount() == 0 && InfoNodo(nodo).Selezionabile)
            btSelezionaClick();
    });
    txtNota = new QPlainTextEdit;
    txtNota->setObjectName(QStringLiteral("txtNota"));
    txtNota->setReadOnly(true);
    auto *divisore = new QSplitter(Qt::Vertical);
    divisore->addWidget(TreeCIM);
    divisore->addWidget(txtNota);
    divisore->setStretchFactor(0, 4);
    divisore->setStretchFactor(1, 1);
    auto *layoutAlbero = new QVBoxLayout(tsAlbero);
    layoutAlbero->addWidget(divisore);
    PageControl->addTab(tsAlbero, QStringLiteral("Albero"));

    // List page.
    tsLista = new QWidget;
    lblRicerca = new QLabel(QStringLiteral("Ricerca problema che"));
    cbTipoRicerca = new QComboBox;
    cbTipoRicerca->setObjectName(QStringLiteral("cbTipoRicerca"));
    // The order must match the values of TipoRicercaCIM, because the combo index is compared with
    // them and set from them.
    cbTipoRicerca->addItems({QStringLiteral("contiene"), QStringLiteral("inizia per")});
    txtCerca = new QLineEdit;
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    txtCerca->installEventFilter(this);
    ckCercaNote = new QCheckBox(QStringLiteral("cerca anche nelle note"));
    ckCercaNote->setObjectName(QStringLiteral("ckCercaNote"));
    connect(txtCerca, &QLineEdit::textChanged, this, &TfrmPatologieCIM::txtCercaPropertiesChange);
    // The other two only matter while there is something to search.
    connect(cbTipoRicerca, &QComboBox::currentIndexChanged, this, [this] {
        if (!txtCerca->text().trimmed().isEmpty())
            txtCercaPropertiesChange();
    });
    connect(ckCercaNote, &QCheckBox::toggled, this, [this] {
        if (!txtCerca->text().trimmed().isEmpty())
            txtCercaPropertiesChange();
    });

    m_lista = new TModelloListaCIM(this);
    GridCIM = new QTableView;
    MostraTestoElencoVuoto(GridCIM);
    GridCIM->setObjectName(QStringLiteral("GridCIM"));
    GridCIM->setModel(m_lista);
    GridCIM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCIM->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCIM->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control instead of stepping through its cells.
    GridCIM->setTabKeyNavigation(false);
    GridCIM->setWordWrap(false);
    GridCIM->verticalHeader()->hide();
    // Fixed row heights, and column widths set once when the list is read:
    // a change of the search measures nothing, so thousands of rows cost
    // nothing.
    GridCIM->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridCIM->verticalHeader()->setDefaultSectionSize(GridCIM->fontMetrics().height() + 6);
    auto *intestazione = GridCIM->horizontalHeader();
    intestazione->setSectionsClickable(false);
    intestazione->setSectionsMovable(false);
    intestazione->setSectionResizeMode(QHeaderView::Interactive);
    connect(GridCIM, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            btSelezionaClick();
    });

    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(lblRicerca);
    ricerca->addWidget(cbTipoRicerca);
    ricerca->addWidget(txtCerca, 1);
    auto *layoutLista = new QVBoxLayout(tsLista);
    layoutLista->addLayout(ricerca);
    layoutLista->addWidget(ckCercaNote);
    layoutLista->addWidget(GridCIM, 1);
    PageControl->addTab(tsLista, QStringLiteral("Lista"));
    // Connected after both pages are added: the first addTab makes its page current and emits
    // currentChanged, and the slot would then use btSeleziona before it is created.
    connect(PageControl, &QTabWidget::currentChanged, this, &TfrmPatologieCIM::PageControlPageChanging);

    btSeleziona = new QPushButton(QStringLiteral("Seleziona"));
    btSeleziona->setObjectName(QStringLiteral("btSeleziona"));
    // As the default button it answers Enter while the focus is in the search box, so a code can
    // be found and chosen from the keyboard alone.
    btSeleziona->setDefault(true);
    btSeleziona->setEnabled(false);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"));
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);
    connect(btSeleziona, &QPushButton::clicked, this, &TfrmPatologieCIM::btSelezionaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmPatologieCIM::reject);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btSeleziona);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(pulsanti);
    resize(640, 520);
}

// A null node gives a default TInfoNodo, so callers can pass currentItem() without checking it
// first.
TInfoNodo TfrmPatologieCIM::InfoNodo(const QTreeWidgetItem *nodo)
{
    TInfoNodo info;
    if (!nodo)
        return info;
    info.ID = nodo->data(0, RuoloID).toInt();
    info.Selezionabile = nodo->data(0, RuoloSelezionabile).toBool();
    info.Note = nodo->data(0, RuoloNote).toString();
    return info;
}

// Looks among the direct children of padre, or among the chapters when padre is null; deeper
// levels are not searched. Placeholders are skipped because their missing ID reads as 0 and would
// match a search for 0.
QTreeWidgetItem *TfrmPatologieCIM::CercaNodo(QTreeWidgetItem *padre, int id) const
{
    const int quanti = padre ? padre->childCount() : TreeCIM->topLevelItemCount();
    for (int i = 0; i < quanti; ++i) {
        QTreeWidgetItem *nodo = padre ? padre->child(i) : TreeCIM->topLevelItem(i);
        if (nodo->text(0) != kNodoFittizio && InfoNodo(nodo).ID == id)
            return nodo;
    }
    return nullptr;
}

// The node is returned without a parent: the caller must attach it to the tree, which then owns
// and deletes it. It starts with the closed icon, and TreeCIMExpanding replaces that on nodes
// without children.
QTreeWidgetItem *TfrmPatologieCIM::nuovoNodo(const RigaCIM &riga)
{
    auto *nodo = new QTreeWidgetItem(QStringList{TestoNodoCIM(riga)});
    nodo->setIcon(0, m_chiuso);
    nodo->setData(0, RuoloID, riga.ID);
    nodo->setData(0, RuoloSelezionabile, SelezionabileCIM(riga));
    nodo->setData(0, RuoloNote, riga.Note);
    return nodo;
}

bool TfrmPatologieCIM::caricaRadici()
{
    QList<RigaCIM> radici;
    if (!m_archivio.Radici(&radici))
        return false;
    QList<QTreeWidgetItem *> nodi;
    nodi.reserve(radici.size());
    for (const RigaCIM &r : std::as_const(radici)) {
        // Chapters are never chosen, whatever their levels say.
        QTreeWidgetItem *nodo = nuovoNodo(r);
        nodo->setData(0, RuoloSelezionabile, false);
        nodo->setText(0, r.Descrizione);
        // Every chapter gets a placeholder without a look at HaFigli; one that proves to have no
        // children simply loses its arrow when first expanded.
        nodo->addChild(new QTreeWidgetItem(QStringList{kNodoFittizio}));
        nodi << nodo;
    }
    TreeCIM->addTopLevelItems(nodi);
    return true;
}

// Walks from the chapter down to Codice, one level for each ID of the path. With a path of 3, 40,
// 412 it expands 3, then 40, and makes 412 current without expanding it. An empty path leaves the
// tree as loaded, with nothing chosen by this method.
void TfrmPatologieCIM::preseleziona()
{
    const QList<int> percorso = m_archivio.Percorso(Codice);
    if (percorso.isEmpty())
        return;
    QList<QTreeWidgetItem *> aperti;
    QTreeWidgetItem *nodo = nullptr;
    for (int i = 0; i < percorso.size(); ++i) {
        nodo = CercaNodo(nodo, percorso[i]);
        if (!nodo)
            break;
        if (i + 1 < percorso.size()) {
            // Runs TreeCIMExpanding before returning, so the children are already in place when
            // the next turn looks among them.
            nodo->setExpanded(true);
            aperti << nodo;
        }
    }
    if (!nodo) {
        // A broken chain of ancestors shows nothing half-open.
        for (auto it = aperti.crbegin(); it != aperti.crend(); ++it)
            (*it)->setExpanded(false);
        return;
    }
    TreeCIM->setFocus();
    TreeCIM->setCurrentItem(nodo);
    TreeCIM->scrollToItem(nodo);
}

void TfrmPatologieCIM::TreeCIMExpanding(QTreeWidgetItem *nodo)
{
    nodo->setIcon(0, m_aperto);
    // Only a node still holding its placeholder is read; opening it again later reuses the
    // children already there.
    if (nodo->childCount() == 0 || nodo->child(0)->text(0) != kNodoFittizio)
        return;
    // takeChildren only detaches the placeholder, so it has to be deleted here. It must go before
    // the real children arrive, or it would stay first and the node would be read again.
    qDeleteAll(nodo->takeChildren());
    RigaCIM riga;
    QList<RigaCIM> figli;
    if (!m_archivio.Leggi(InfoNodo(nodo).ID, &riga) || !m_archivio.Figli(riga, &figli)) {
        segnalaErrore();
        // Left with its dummy, the node can be tried again.
        nodo->addChild(new QTreeWidgetItem(QStringList{kNodoFittizio}));
        // Collapsing comes after the placeholder is back: TreeCIMCollapsing restores the closed
        // icon only on a node that has children.
        nodo->setExpanded(false);
        return;
    }
    QList<QTreeWidgetItem *> nodi;
    nodi.reserve(figli.size());
    for (const RigaCIM &r : std::as_const(figli)) {
        QTreeWidgetItem *figlio = nuovoNodo(r);
        // The placeholder is added only where HaFigli says there is something below, so a code
        // without children shows no arrow and gets the file icon.
        if (r.HaFigli)
            figlio->addChild(new QTreeWidgetItem(QStringList{kNodoFittizio}));
        else
            figlio->setIcon(0, m_foglia);
        nodi << figlio;
    }
    nodo->addChildren(nodi);
}

void TfrmPatologieCIM::TreeCIMCollapsing(QTreeWidgetItem *nodo)
{
    // A node found empty on expansion keeps the icon it has.
    if (nodo->childCount() > 0)
        nodo->setIcon(0, m_chiuso);
}

void TfrmPatologieCIM::TreeCIMChange()
{
    const TInfoNodo info = InfoNodo(TreeCIM->currentItem());
    txtNota->setPlainText(info.Note);
    // The note follows the tree at all times, but while the list page is in front the button
    // belongs to the list and must not be changed from here.
    if (PageControl->currentWidget() == tsAlbero)
        abilitaSelezionaAlbero();
}

void TfrmPatologieCIM::abilitaSelezionaAlbero()
{
    QTreeWidgetItem *nodo = TreeCIM->currentItem();
    btSeleziona->setEnabled(nodo && nodo->isSelected() && InfoNodo(nodo).Selezionabile);
}

// Having rows is enough, because txtCercaPropertiesChange makes the first one current after each
// search.
void TfrmPatologieCIM::abilitaSelezionaLista()
{
    btSeleziona->setEnabled(m_lista->rowCount() > 0);
}

void TfrmPatologieCIM::txtCercaPropertiesChange()
{
    // Until the list has been read there is nothing to filter. Text typed after a failed read
    // stays in the box and is applied when a later visit succeeds.
    if (!m_listaCaricata)
        return;
    const auto tipo = cbTipoRicerca->currentIndex() == int(TipoRicercaCIM::IniziaPer) ? TipoRicercaCIM::IniziaPer
                                                                                       : TipoRicercaCIM::Contiene;
    m_lista->Filtra(tipo, txtCerca->text(), ckCercaNote->isChecked());
    // Seleziona and Enter always act on a row the user can see.
    if (m_lista->rowCount() > 0)
        GridCIM->setCurrentIndex(m_lista->index(0, TModelloListaCIM::ColProblema));
    abilitaSelezionaLista();
}

void TfrmPatologieCIM::PageControlPageChanging(int pagina)
{
    if (PageControl->widget(pagina) != tsLista) {
        abilitaSelezionaAlbero();
        return;
    }
    if (!m_listaCaricata) {
        QList<RigaCIM> righe;
        bool letta = false;
        {
            CursoreAttesa attesa;
            letta = m_archivio.Selezionabili(&righe);
            if (letta) {
                m_lista->Carica(righe);
                // Set only after a successful read, so a failed one is tried again on the next
                // visit to the page. It must be true before the call to txtCercaPropertiesChange
                // below, which otherwise returns at once.
                m_listaCaricata = true;
                adattaColonneLista(righe);
            }
        }
        if (!letta)
            segnalaErrore();
        // Keeps the combo's own signal from running the search, since it is run explicitly two
        // lines below, whether or not the index changes.
        QSignalBlocker blocco(cbTipoRicerca);
        cbTipoRicerca->setCurrentIndex(int(TipoRicercaCIM::Contiene));
        txtCercaPropertiesChange();
    }
    abilitaSelezionaLista();
    txtCerca->setFocus();
}

// Finds the widest text of each column in one pass and hands those three to AdattaColonne. Widths
// are compared in pixels, not characters: with advances of 40, 55 and 50 the second text is kept.
// On equal widths the first one found stays.
void TfrmPatologieCIM::adattaColonneLista(const QList<RigaCIM> &righe)
{
    // Codes, descriptions and notes measured once on the whole
    // classification, with the font alone; the icons are all alike.
    const QFontMetrics metriche = GridCIM->fontMetrics();
    QString piuLarghi[3];
    int larghezze[3] = {0, 0, 0};
    for (const RigaCIM &r : righe) {
        const QString testi[3] = {r.Cod_CIM, r.Descrizione, r.Note};
        for (int i = 0; i < 3; ++i)
            if (const int l = metriche.horizontalAdvance(testi[i]); l > larghezze[i]) {
                larghezze[i] = l;
                piuLarghi[i] = testi[i];
            }
    }
    ColonnaAdattata codice;
    codice.colonna = TModelloListaCIM::ColCodice;
    codice.testoPiuLargo = piuLarghi[0];
    // The description and the notes show their start. The description
    // takes whatever room the window has beyond that: it is what the user
    // reads, while the notes are empty on most rows.
    ColonnaAdattata problema;
    problema.colonna = TModelloListaCIM::ColProblema;
    problema.elastica = true;
    problema.testoPiuLargo = piuLarghi[1];
    problema.caratteriMassimi = 35;
    ColonnaAdattata note;
    note.colonna = TModelloListaCIM::ColNote;
    note.testoPiuLargo = piuLarghi[2];
    note.caratteriMassimi = 30;
    AdattaColonne(GridCIM, {codice, problema, note});
}

void TfrmPatologieCIM::btSelezionaClick()
{
    // Double clicks call this slot directly, without going through the button, so its enabled
    // state has to be checked here too.
    if (!btSeleziona->isEnabled())
        return;
    RigaCIM riga;
    if (PageControl->currentWidget() == tsAlbero) {
        const TInfoNodo info = InfoNodo(TreeCIM->currentItem());
        if (!info.Selezionabile)
            return;
        // A node holds only the ID, the flag and the note, so the code and description are read
        // from the archive. If that fails the window stays open and the result fields keep their
        // values.
        if (!m_archivio.Leggi(info.ID, &riga)) {
            segnalaErrore();
            return;
        }
    } else {
        const QModelIndex indice = GridCIM->currentIndex();
        if (!indice.isValid())
            return;
        // The index comes from the model as currently filtered, so Riga is asked for the row on
        // screen and not for a position in the whole classification.
        riga = m_lista->Riga(indice.row());
    }
    Codice = riga.ID;
    Cod_CIM = riga.Cod_CIM;
    Descrizione = riga.Descrizione;
    Confermato = true;
    accept();
}

void TfrmPatologieCIM::reject()
{
    // Esc and the close box end the window as Annulla does.
    Confermato = false;
    QDialog::reject();
}

void TfrmPatologieCIM::segnalaErrore()
{
    MessaggioDlg(QStringLiteral("Impossibile leggere la classificazione ICD-9-CM:\n%1").arg(m_archivio.ultimoErrore()),
                 mtError, mbOK, 0);
}

void TfrmPatologieCIM::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The loading is done once, on the first show requested by the program. Spontaneous events,
    // such as the window being restored after minimising, and later shows keep the tree as the
    // user left it.
    if (evento->spontaneous() || m_aperta)
        return;
    m_aperta = true;
    CentraFinestra(this);
    PageControl->setCurrentWidget(tsAlbero);
    btSeleziona->setEnabled(false);
    bool caricato = false;
    {
        CursoreAttesa attesa;
        caricato = caricaRadici();
        if (caricato)
            preseleziona();
    }
    if (!caricato)
        segnalaErrore();
    // Comes last so that the button reflects what preseleziona made current. If the chapters could
    // not be read there is no current node and the button stays disabled.
    abilitaSelezionaAlbero();
}

bool TfrmPatologieCIM::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The user keeps typing in the search box and moves through the list
    // with the arrow and page keys without leaving it.
    if (oggetto == txtCerca && InoltraTastiAllaLista(evento, GridCIM))
        return true;
    return QDialog::eventFilter(oggetto, evento);
}

// ---- Picker --------------------------------------------------------------------

bool ScegliPatologiaCIM(int &idCodiceCim, QString &codice, QString &descrizione)
{
    if (!frmDatiStile || !frmDatiStile->Connesso()) {
        MessaggioDlg(QStringLiteral("Gli archivi non sono aperti."), mtError, mbOK, 0);
        return false;
    }
    // The dialog lives only for this call, so its results are copied out before returning.
    TfrmPatologieCIM frm(frmDatiStile->cnStandards(), QApplication::activeWindow());
    frm.Codice = idCodiceCim;
    frm.exec();
    if (!frm.Confermato)
        return false;
    idCodiceCim = frm.Codice;
    codice = frm.Cod_CIM;
    descrizione = frm.Descrizione;
    return true;
}
