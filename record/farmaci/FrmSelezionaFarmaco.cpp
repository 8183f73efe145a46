/*
 * Lets the user find a drug by name, ATC or GMP group, active ingredient, company or note, then
 * either hands the chosen product back or opens its details. Each page has a drug grid over its
 * own TModelloFarmaci, and a search starts from ricerca(), receives the page's key or text and
 * goes to Cerca() on that model. The tree and the master lists are loaded when their page is
 * entered, and their current row drives the drug list beside them. The caller sets
 * ModalitaSelezione and TestoRicerca before the first show and reads Selezionato, CodiceProdotto
 * and Descrizione afterwards. An import empties the models and gives up the connection first, then
 * starts again from the name page.
 */
#include "record/farmaci/FrmSelezionaFarmaco.h"
#include "record/farmaci/FrmDettaglioFarmaco.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Outlives the dialog: the constructor copies it into the check box and done() writes the box
// back, so the next window opened in the same run starts with the last choice.
bool SoloInCommercio = true;

namespace {
const QString kNessunFarmaco = QStringLiteral("Nessun Farmaco Selezionato!");

QTableView *nuovaGriglia(QWidget *padre, const QString &nome)
{
    auto *g = new QTableView(padre);
    g->setObjectName(nome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    MostraTestoElencoVuoto(g);
    return g;
}

QLineEdit *nuovaCasella(const QString &nome)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    return e;
}

// The row of the source model under the grid's current row (the first
// row when none is current); -1 for an empty list.
int rigaCorrente(QTableView *griglia)
{
    QModelIndex i = griglia->currentIndex();
    QAbstractItemModel *m = griglia->model();
    if (!i.isValid()) {
        if (!m || m->rowCount() == 0)
            return -1;
        i = m->index(0, 0);
    }
    // Two of the drug grids show a filter proxy, while callers index the source model. If the
    // filter leaves source rows 4 and 9, the second visible row is 1 in the grid and must become 9
    // here.
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(m))
        i = proxy->mapToSource(i);
    return i.row();
}

// A filter that hid every row leaves the master list without a current row;
// once rows show again the first of them becomes current, so that the drug
// list beside it is that row's and not left empty.
void primaRigaSeNessuna(QTableView *griglia)
{
    // Making a row current emits currentRowChanged, which is what runs the drug query through
    // masterCambiato(). When a row is still current nothing is touched, so the user's choice
    // survives further typing.
    QAbstractItemModel *m = griglia->model();
    if (!griglia->currentIndex().isValid() && m && m->rowCount() > 0)
        griglia->setCurrentIndex(m->index(0, 0));
}
} // namespace

// A replaceable function, so the import can get its files without these dialogs. It returns each
// path with its class letter; an empty result means the user gave up. The class A file is
// required, and cancelling the second dialog just leaves class H out.
std::function<QList<ListaAifa>(QWidget *)> TfrmSelezionaFarmaco::SceltaListe = [](QWidget *) {
    QList<ListaAifa> liste;
    RichiestaFile richiesta;
    richiesta.modo = RichiestaFile::Apri;
    richiesta.scopo = ScopoFile::Importazioni;
    richiesta.filtro = QStringLiteral("Liste AIFA (*.csv *.txt);;Tutti i file (*)");
    // The lists come from AIFA's site: where the browser put them.
    richiesta.cartellaIniziale = CartellaProposta(ScopoFile::Importazioni, CartellaScaricati());
    richiesta.titolo = QStringLiteral("Lista AIFA dei farmaci di classe A");
    const QString a = ScegliFile(richiesta);
    if (a.isEmpty())
        return liste;
    liste.append({a, QStringLiteral("A")});
    richiesta.titolo = QStringLiteral("Lista AIFA dei farmaci di classe H (facoltativa)");
    // The second dialog opens where the first file was found, as the two lists are likely to sit
    // together.
    richiesta.cartellaIniziale = QFileInfo(a).absolutePath();
    const QString h = ScegliFile(richiesta);
    if (!h.isEmpty())
        liste.append({h, QStringLiteral("H")});
    return liste;
};

// Without frmDatiStile the connection is a default, invalid one: the window still builds, and its
// queries fail and leave the lists empty.
TfrmSelezionaFarmaco::TfrmSelezionaFarmaco(QWidget *parent)
    : QDialog(parent)
    , m_db(frmDatiStile ? frmDatiStile->cnFarmaci() : QSqlDatabase())
{
    setObjectName(QStringLiteral("frmSelezionaFarmaco"));
    setWindowTitle(QStringLiteral("Seleziona Farmaco"));
    m_immagini[imgChiuso] = style()->standardIcon(QStyle::SP_DirClosedIcon);
    m_immagini[imgAperto] = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_immagini[imgFoglia] = style()->standardIcon(QStyle::SP_FileIcon);
    creaControlli();
    CollegaAiuto(this, kContestoAiuto);
    // Has to follow creaControlli(), which creates the box. setChecked() does not emit clicked,
    // the signal connected there, so this starts no search.
    rbSoloFarmaciInCommercio->setChecked(SoloInCommercio);
}

TfrmSelezionaFarmaco::~TfrmSelezionaFarmaco() = default;

void TfrmSelezionaFarmaco::creaControlli()
{
    auto *layout = new QVBoxLayout(this);
    lbVuoto = new QLabel(this);
    lbVuoto->setObjectName(QStringLiteral("lbVuoto"));
    lbVuoto->setWordWrap(true);
    lbVuoto->hide();
    layout->addWidget(lbVuoto);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    // The models come before the pages because the grids and filters below are attached to them as
    // they are built. Having the dialog as parent, they are deleted with it.
    qFarmaci = new TModelloFarmaci(false, QStringLiteral("Classe"), this);
    qFarmaciATC = new TModelloFarmaci(true, QStringLiteral("Cl."), this);
    qFarmaciPA = new TModelloFarmaci(false, QStringLiteral("Cl."), this);
    qFarmaciDitta = new TModelloFarmaci(false, QStringLiteral("Cl."), this);
    qFarmaciCUF = new TModelloFarmaci(false, QStringLiteral("Cl."), this);
    qPrincipiAttivi = new QStandardItemModel(this);
    qDitte = new QStandardItemModel(this);
    qNotaCUF = new QStandardItemModel(this);

    // Descrizione
    pgDescrizione = new QWidget;
    pgDescrizione->setObjectName(QStringLiteral("pgDescrizione"));
    {
        auto *v = new QVBoxLayout(pgDescrizione);
        auto *riga = new QHBoxLayout;
        riga->addWidget(new QLabel(QStringLiteral("Cerca")));
        txtCerca = nuovaCasella(QStringLiteral("txtCerca"));
        riga->addWidget(txtCerca, 1);
        auto *filtri = new QGroupBox(QStringLiteral("Filtri"));
        auto *f = new QHBoxLayout(filtri);
        rbFarmaci = new QRadioButton(QStringLiteral("Farmaci"));
        rbFarmaci->setObjectName(QStringLiteral("rbFarmaci"));
        rbParafarmaci = new QRadioButton(QStringLiteral("Parafarmaci"));
        rbParafarmaci->setObjectName(QStringLiteral("rbParafarmaci"));
        rbOmeopatici = new QRadioButton(QStringLiteral("Omeopatici"));
        rbOmeopatici->setObjectName(QStringLiteral("rbOmeopatici"));
        rbFarmaci->setChecked(true);
        f->addWidget(rbFarmaci);
        f->addWidget(rbParafarmaci);
        f->addWidget(rbOmeopatici);
        riga->addWidget(filtri);
        v->addLayout(riga);
        GridFarmaci = nuovaGriglia(pgDescrizione, QStringLiteral("GridFarmaci"));
        GridFarmaci->setModel(qFarmaci);
        v->addWidget(GridFarmaci, 1);
    }
    PageControl->addTab(pgDescrizione, QStringLiteral("Descrizione"));

    // ATC/GMP
    pgATCGMP = new QWidget;
    pgATCGMP->setObjectName(QStringLiteral("pgATCGMP"));
    {
        auto *h = new QHBoxLayout(pgATCGMP);
        auto *sinistra = new QVBoxLayout;
        auto *filtri = new QGroupBox(QStringLiteral("Filtri"));
        auto *f = new QHBoxLayout(filtri);
        rbATC = new QRadioButton(QStringLiteral("ATC"));
        rbATC->setObjectName(QStringLiteral("rbATC"));
        rbGMP = new QRadioButton(QStringLiteral("GMP"));
        rbGMP->setObjectName(QStringLiteral("rbGMP"));
        rbATC->setChecked(true);
        f->addWidget(rbATC);
        f->addWidget(rbGMP);
        sinistra->addWidget(filtri);
        TreeATC = new QTreeWidget;
        TreeATC->setObjectName(QStringLiteral("TreeATC"));
        TreeATC->setHeaderHidden(true);
        TreeATC->setEditTriggers(QAbstractItemView::NoEditTriggers);
        sinistra->addWidget(TreeATC, 1);
        h->addLayout(sinistra, 1);
        auto *destra = new QVBoxLayout;
        auto *riga = new QHBoxLayout;
        riga->addWidget(new QLabel(QStringLiteral("Cerca")));
        txtCercaATC = nuovaCasella(QStringLiteral("txtCercaATC"));
        riga->addWidget(txtCercaATC, 1);
        destra->addLayout(riga);
        GridFarmaciATC = nuovaGriglia(pgATCGMP, QStringLiteral("GridFarmaciATC"));
        GridFarmaciATC->setModel(qFarmaciATC);
        destra->addWidget(GridFarmaciATC, 1);
        h->addLayout(destra, 2);
    }
    PageControl->addTab(pgATCGMP, QStringLiteral("ATC/GMP"));

    // Principi Attivi
    pgPrincipiAttivi = new QWidget;
    pgPrincipiAttivi->setObjectName(QStringLiteral("pgPrincipiAttivi"));
    {
        auto *h = new QHBoxLayout(pgPrincipiAttivi);
        auto *sinistra = new QVBoxLayout;
        sinistra->addWidget(new QLabel(QStringLiteral("Cerca principio attivo")));
        txtCercaPA = nuovaCasella(QStringLiteral("txtCercaPA"));
        sinistra->addWidget(txtCercaPA);
        // The filter sits between the ingredient model and its grid, so rows and indexes taken
        // from the grid are the proxy's. Data read through such an index, like the key in
        // Qt::UserRole, still comes from the right source row.
        filtroPA = new TFiltroInizio(0, Qt::DisplayRole, this);
        filtroPA->setSourceModel(qPrincipiAttivi);
        GridPrincipiAttivi = nuovaGriglia(pgPrincipiAttivi, QStringLiteral("GridPrincipiAttivi"));
        GridPrincipiAttivi->setModel(filtroPA);
        sinistra->addWidget(GridPrincipiAttivi, 1);
        h->addLayout(sinistra, 1);
        GridFarmaciPA = nuovaGriglia(pgPrincipiAttivi, QStringLiteral("GridFarmaciPA"));
        GridFarmaciPA->setModel(qFarmaciPA);
        h->addWidget(GridFarmaciPA, 2);
    }
    PageControl->addTab(pgPrincipiAttivi, QStringLiteral("Principi Attivi"));

    // Ditta
    pgDitte = new QWidget;
    pgDitte->setObjectName(QStringLiteral("pgDitte"));
    {
        auto *h = new QHBoxLayout(pgDitte);
        auto *sinistra = new QVBoxLayout;
        sinistra->addWidget(new QLabel(QStringLiteral("Cerca ditta")));
        txtCercaDitta = nuovaCasella(QStringLiteral("txtCercaDitta"));
        sinistra->addWidget(txtCercaDitta);
        filtroDitte = new TFiltroInizio(0, Qt::DisplayRole, this);
        filtroDitte->setSourceModel(qDitte);
        GridDitte = nuovaGriglia(pgDitte, QStringLiteral("GridDitte"));
        GridDitte->setModel(filtroDitte);
        sinistra->addWidget(GridDitte, 1);
        h->addLayout(sinistra, 1);
        auto *destra = new QVBoxLayout;
        destra->addWidget(new QLabel(QStringLiteral("Cerca farmaco")));
        txtCercafarmacoDitta = nuovaCasella(QStringLiteral("txtCercafarmacoDitta"));
        destra->addWidget(txtCercafarmacoDitta);
        filtroFarmaciDitta = new TFiltroInizio(0, Qt::UserRole, this);
        filtroFarmaciDitta->setSourceModel(qFarmaciDitta);
        GridFarmaciDitta = nuovaGriglia(pgDitte, QStringLiteral("GridFarmaciDitta"));
        GridFarmaciDitta->setModel(filtroFarmaciDitta);
        destra->addWidget(GridFarmaciDitta, 1);
        h->addLayout(destra, 2);
    }
    PageControl->addTab(pgDitte, QStringLiteral("Ditta"));

    // Nota
    pgNotaCuf = new QWidget;
    pgNotaCuf->setObjectName(QStringLiteral("pgNotaCuf"));
    {
        auto *h = new QHBoxLayout(pgNotaCuf);
        GridNotaCUF = nuovaGriglia(pgNotaCuf, QStringLiteral("GridNotaCUF"));
        GridNotaCUF->setModel(qNotaCUF);
        h->addWidget(GridNotaCUF, 1);
        auto *destra = new QVBoxLayout;
        destra->addWidget(new QLabel(QStringLiteral("Cerca farmaco")));
        txtCercaFarmacoCUF = nuovaCasella(QStringLiteral("txtCercaFarmacoCUF"));
        destra->addWidget(txtCercaFarmacoCUF);
        filtroFarmaciCUF = new TFiltroInizio(0, Qt::UserRole, this);
        filtroFarmaciCUF->setSourceModel(qFarmaciCUF);
        GridFarmaciCUF = nuovaGriglia(pgNotaCuf, QStringLiteral("GridFarmaciCUF"));
        GridFarmaciCUF->setModel(filtroFarmaciCUF);
        destra->addWidget(GridFarmaciCUF, 1);
        h->addLayout(destra, 2);
    }
    PageControl->addTab(pgNotaCuf, QStringLiteral("Nota"));

    auto *sotto = new QHBoxLayout;
    rbSoloFarmaciInCommercio = new QCheckBox(QStringLiteral("Solo Farmaci in commercio"));
    rbSoloFarmaciInCommercio->setObjectName(QStringLiteral("rbSoloFarmaciInCommercio"));
    sotto->addWidget(rbSoloFarmaciInCommercio);
    sotto->addStretch(1);
    btImporta = new QPushButton(QStringLiteral("Importa..."));
    btImporta->setObjectName(QStringLiteral("btImporta"));
    // Visibility is decided once, at construction; btImportaClick() tests the user type again
    // before it does anything.
    btImporta->setVisible(TipoUtenteCorrente == tuAmministratore);
    btInfo = new QPushButton(QStringLiteral("Dettagli"));
    btInfo->setObjectName(QStringLiteral("btInfo"));
    btConferma = new QPushButton(QStringLiteral("Seleziona"));
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"));
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    for (QPushButton *b : {btImporta, btInfo, btConferma, btAnnulla}) {
        // In a QDialog an auto-default button is pressed by Enter. Turning this off keeps Enter in
        // a search box from confirming, cancelling or importing.
        b->setAutoDefault(false);
        sotto->addWidget(b);
    }
    layout->addLayout(sotto);
    resize(820, 560);
    // The name takes the room the other columns leave.
    for (QTableView *g : {GridFarmaci, GridFarmaciATC, GridFarmaciPA, GridFarmaciDitta, GridFarmaciCUF}) {
        // nuovaGriglia() made the last column stretch; that has to be undone here or it would
        // share the spare width with the name.
        g->horizontalHeader()->setStretchLastSection(false);
        g->horizontalHeader()->setSectionResizeMode(TModelloFarmaci::colFarmaco, QHeaderView::Stretch);
        // The other columns hold short values: at the header's default width
        // they would leave the name, on the narrower pages, a fifth of the grid.
        g->horizontalHeader()->resizeSection(TModelloFarmaci::colRicetta, 60);
        g->horizontalHeader()->resizeSection(TModelloFarmaci::colPrezzo, 90);
        g->horizontalHeader()->resizeSection(TModelloFarmaci::colClasse, 50);
        // Not all five models need have this column, so its presence is checked before its width
        // is set. The drug model must already be on the grid at this point.
        if (g->model()->columnCount() > TModelloFarmaci::colATC)
            g->horizontalHeader()->resizeSection(TModelloFarmaci::colATC, 75);
    }

    connect(txtCerca, &QLineEdit::textChanged, this, [this] { cercaNome(); });
    // clicked comes once for each choice of the user, whereas toggled would fire twice, for the
    // button going off and for the one going on, and run the search twice.
    for (QRadioButton *r : {rbFarmaci, rbParafarmaci, rbOmeopatici})
        connect(r, &QRadioButton::clicked, this, [this] { cercaNome(); });
    for (QRadioButton *r : {rbATC, rbGMP})
        connect(r, &QRadioButton::clicked, this, [this] {
            // m_alberoCaricato holds 0 for the ATC tree, 1 for the GMP tree and -1 for none.
            // Clicking the button of the tree already shown therefore keeps its open branches and
            // its current node.
            if (m_alberoCaricato != (rbGMP->isChecked() ? 1 : 0))
                CaricaAlbero();
        });
    connect(TreeATC, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *nodo) { espandi(nodo); });
    connect(TreeATC, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *nodo) {
        // The closed image is only for nodes that have children; one without them keeps the image
        // it has.
        if (nodo->childCount() > 0) {
            nodo->setIcon(0, m_immagini[imgChiuso]);
            nodo->setData(0, kRuoloImmagine, int(imgChiuso));
        }
    });
    connect(TreeATC, &QTreeWidget::currentItemChanged, this, [this] { farmaciATC(); });
    connect(txtCercaATC, &QLineEdit::textChanged, this, [this] { farmaciATC(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int pagina) { entraPagina(pagina); });
    // These connections must stay after the setModel() calls above: setModel() gives the view a
    // new selection model, and a connection made to the earlier one would never fire.
    connect(GridPrincipiAttivi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { masterCambiato(ListaFarmaci::Principio); });
    connect(GridDitte->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { masterCambiato(ListaFarmaci::Ditta); });
    connect(GridNotaCUF->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { masterCambiato(ListaFarmaci::Nota); });
    // Filtering runs no query by itself. The drug list follows because the current row changes, or
    // because the first row is made current once rows show again.
    connect(txtCercaPA, &QLineEdit::textChanged, this, [this](const QString &t) {
        filtroPA->ImpostaTesto(t);
        primaRigaSeNessuna(GridPrincipiAttivi);
    });
    connect(txtCercaDitta, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Text that arrives while the companies are not loaded is left in the box; entraPagina()
        // applies it after loading them.
        if (m_ditteCaricate) {
            filtroDitte->ImpostaTesto(t);
            primaRigaSeNessuna(GridDitte);
        }
    });
    connect(txtCercafarmacoDitta, &QLineEdit::textChanged, this,
            [this](const QString &t) { filtroFarmaciDitta->ImpostaTesto(t); });
    connect(txtCercaFarmacoCUF, &QLineEdit::textChanged, this,
            [this](const QString &t) { filtroFarmaciCUF->ImpostaTesto(t); });
    // Just the page in view is searched again, with the new state of the box read by ricerca().
    connect(rbSoloFarmaciInCommercio, &QCheckBox::clicked, this, [this] { rieseguiAttiva(); });
    connect(btInfo, &QPushButton::clicked, this, &TfrmSelezionaFarmaco::cmdInfoClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmSelezionaFarmaco::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmSelezionaFarmaco::btAnnullaClick);
    connect(btImporta, &QPushButton::clicked, this, &TfrmSelezionaFarmaco::btImportaClick);
    // A double click does what the window was opened for: it confirms in selection mode and opens
    // the details when the catalogue is only being browsed.
    for (QTableView *g : {GridFarmaci, GridFarmaciATC, GridFarmaciPA, GridFarmaciDitta, GridFarmaciCUF})
        connect(g, &QTableView::doubleClicked, this, [this] {
            if (ModalitaSelezione)
                btConfermaClick();
            else
                cmdInfoClick();
        });
}

// The set-up that depends on the caller is done here and not in the constructor, because
// ModalitaSelezione and TestoRicerca are assigned between construction and show. m_mostrato makes
// it run once, so hiding and showing again keeps the search and the page.
void TfrmSelezionaFarmaco::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrato)
        return;
    m_mostrato = true;
    CentraFinestra(this);
    if (!ModalitaSelezione) {
        setWindowTitle(QStringLiteral("Prontuario Farmaci"));
        btConferma->hide();
        btAnnulla->hide();
    }
    // Must be read before the first search, since every Cerca() call is given this table.
    m_tipiRicetta = LeggiTipiRicetta(m_db);
    Selezionato = false;
    if (!TestoRicerca.isEmpty()) {
        // The blocker keeps setText() from starting a search of its own; the call at the end of
        // this method does it once, with everything ready.
        const QSignalBlocker blocco(txtCerca);
        txtCerca->setText(TestoRicerca);
    }
    PageControl->setCurrentWidget(pgDescrizione);
    // From here on cercaNome() works; until now it returned at once.
    m_pronto = true;
    aggiornaVuoto();
    cercaNome();
}

// Shows or hides the notice about an empty catalogue, with advice that depends on whether the user
// may import. It is called on first show and after an import, the two moments when the answer can
// change for this window.
void TfrmSelezionaFarmaco::aggiornaVuoto()
{
    QSqlQuery q(m_db);
    // One row is enough to know that the table is not empty. A query that fails, for instance on
    // an invalid connection, counts as empty too.
    const bool vuoto = !(q.exec(QStringLiteral("SELECT 1 FROM Farmaci LIMIT 1")) && q.next());
    QString testo = QStringLiteral("Il prontuario farmaci è vuoto.");
    if (TipoUtenteCorrente == tuAmministratore)
        testo += QStringLiteral(" Per caricarlo dalle liste AIFA dei farmaci di classe A e H usare \"Importa...\".");
    else
        testo += QStringLiteral(" Può caricarlo l'amministratore, con \"Importa...\" in questa finestra.");
    lbVuoto->setText(testo);
    lbVuoto->setVisible(vuoto);
}

// Common start of the searches: which list, and whether to keep to drugs on the market. The caller
// must add the key, code or text that its list needs before passing it to Cerca().
RicercaFarmaci TfrmSelezionaFarmaco::ricerca(ListaFarmaci lista) const
{
    RicercaFarmaci r;
    r.lista = lista;
    r.soloInCommercio = rbSoloFarmaciInCommercio->isChecked();
    return r;
}

void TfrmSelezionaFarmaco::cercaNome()
{
    if (!m_pronto)
        return;
    CursoreAttesa attesa;
    RicercaFarmaci r = ricerca(ListaFarmaci::Nome);
    // The index follows the order of the buttons: 0 for rbFarmaci, 1 for rbParafarmaci, 2 for
    // rbOmeopatici. Parafarmaci is the fallback, reached when neither of the other two is checked.
    r.tipoFarmaco = CodiceTipoFarmaco(rbFarmaci->isChecked() ? 0 : rbOmeopatici->isChecked() ? 2 : 1);
    // As typed: leading blanks are part of the name searched.
    r.testo = txtCerca->text();
    qFarmaci->Cerca(m_db, r, m_tipiRicetta);
}

// Builds a node without a parent: the caller must add it to the tree or to another node, which
// then owns it. The text is the code, " - " and the description, and the code is later taken back
// from that text by CodiceNodoATC(), so the format cannot be changed on its own.
QTreeWidgetItem *TfrmSelezionaFarmaco::nuovoNodo(const VoceATC &voce)
{
    auto *nodo = new QTreeWidgetItem(QStringList{voce.codice + QStringLiteral(" - ") + voce.descrizione});
    const Immagine immagine = voce.intermedio ? imgChiuso : imgFoglia;
    nodo->setIcon(0, m_immagini[immagine]);
    nodo->setData(0, kRuoloImmagine, int(immagine));
    // The "@" child makes the tree draw an expander before the real children have been read;
    // espandi() swaps it for them on first opening.
    if (voce.intermedio)
        nodo->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("@")}));
    return nodo;
}

// Rebuilds the first level for the button now checked; deeper levels are read as nodes are opened.
// The drug list is closed because the node it belonged to is gone.
void TfrmSelezionaFarmaco::CaricaAlbero()
{
    // Clearing and filling the tree can change the current item, and farmaciATC() would then
    // search for a node nobody chose. The flag makes it return until the tree is complete.
    m_caricamento = true;
    TreeATC->clear();
    qFarmaciATC->Chiudi();
    const bool gmp = rbGMP->isChecked();
    m_alberoCaricato = gmp ? 1 : 0;
    QList<VoceATC> voci;
    PrimoLivelloATC(m_db, gmp, voci);
    for (const VoceATC &v : voci) {
        QTreeWidgetItem *nodo = nuovoNodo(v);
        // The first level shows the closed image whether or not it has entries.
        nodo->setIcon(0, m_immagini[imgChiuso]);
        nodo->setData(0, kRuoloImmagine, int(imgChiuso));
        TreeATC->addTopLevelItem(nodo);
    }
    m_caricamento = false;
}

// Children are read from the database the first time a node is opened and kept afterwards, so
// later openings only change the image. The icon and the number in kRuoloImmagine have to be set
// together.
void TfrmSelezionaFarmaco::espandi(QTreeWidgetItem *nodo)
{
    nodo->setIcon(0, m_immagini[imgAperto]);
    nodo->setData(0, kRuoloImmagine, int(imgAperto));
    // Goes on only while the placeholder is still there. A real child cannot be taken for it,
    // because nuovoNodo() always puts " - " in the text.
    if (nodo->childCount() == 0 || nodo->child(0)->text(0) != QLatin1String("@"))
        return;
    m_caricamento = true;
    CursoreAttesa attesa;
    // takeChild() hands the item over to the caller, so it must be deleted here.
    delete nodo->takeChild(0);
    QList<VoceATC> voci;
    FigliATC(m_db, CodiceNodoATC(nodo->text(0)), voci);
    for (const VoceATC &v : voci)
        nodo->addChild(nuovoNodo(v));
    m_caricamento = false;
}

// Runs both when the node changes and when the search text does, combining the two. With no
// current node it leaves the list alone, so text typed beforehand takes effect once a node is
// chosen. Unlike the search by name, blanks around the text are dropped.
void TfrmSelezionaFarmaco::farmaciATC()
{
    if (m_caricamento || !TreeATC->currentItem())
        return;
    RicercaFarmaci r = ricerca(ListaFarmaci::ATC);
    r.atc = CodiceNodoATC(TreeATC->currentItem()->text(0));
    r.testo = txtCercaATC->text().trimmed();
    qFarmaciATC->Cerca(m_db, r, m_tipiRicetta);
}

// The query must return the key first and the text second: the text is displayed and the key goes
// into Qt::UserRole, where masterCambiato() looks for it. A failed query leaves the model empty.
// With nota set the text is shortened for display.
void TfrmSelezionaFarmaco::caricaMaster(QStandardItemModel *modello, const QString &sql, bool nota)
{
    // clear() removes the header labels as well, which is why the callers set them after loading.
    modello->clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (q.exec(sql))
        while (q.next()) {
            auto *voce = new QStandardItem(nota ? DescrizioneNotaBreve(q.value(1).toString()) : q.value(1).toString());
            voce->setData(q.value(0), Qt::UserRole);
            modello->appendRow(voce);
        }
}

// Loads a page's master data on first entry and then leaves it, the flags telling what is already
// there. azzera() resets them, so after an import each page is loaded afresh when next entered.
void TfrmSelezionaFarmaco::entraPagina(int pagina)
{
    QWidget *p = PageControl->widget(pagina);
    if (p == pgATCGMP) {
        // An empty tree is tried again at each entry; a filled one is rebuilt only if it is not of
        // the kind now checked.
        if (TreeATC->topLevelItemCount() == 0 || m_alberoCaricato != (rbGMP->isChecked() ? 1 : 0))
            CaricaAlbero();
    } else if (p == pgPrincipiAttivi && !m_paCaricati) {
        caricaMaster(qPrincipiAttivi,
                     QStringLiteral("SELECT Codice, Descrizione FROM \"Principi Attivi\" ORDER BY DescrizioneRicerca, Codice"),
                     false);
        qPrincipiAttivi->setHorizontalHeaderLabels({QStringLiteral("Principio Attivo")});
        // Set before the current row, because masterCambiato() ignores changes while the flag is
        // false.
        m_paCaricati = true;
        GridPrincipiAttivi->setCurrentIndex(filtroPA->index(0, 0));
        // Setting the row emits nothing if the current index does not change, as with an empty
        // list. The direct call covers that case and leaves the drug list closed.
        masterCambiato(ListaFarmaci::Principio);
    } else if (p == pgDitte && !m_ditteCaricate) {
        caricaMaster(qDitte,
                     QStringLiteral("SELECT CodiceDitta, RagioneSociale FROM \"Ditte Produttrici\" "
                                    "ORDER BY RagioneSocialeRicerca, CodiceDitta"),
                     false);
        qDitte->setHorizontalHeaderLabels({QStringLiteral("Ditta")});
        m_ditteCaricate = true;
        // Applied before choosing the row, so that index(0, 0) is the first company that passes
        // the filter and not the first of the table.
        filtroDitte->ImpostaTesto(txtCercaDitta->text());
        GridDitte->setCurrentIndex(filtroDitte->index(0, 0));
        masterCambiato(ListaFarmaci::Ditta);
    } else if (p == pgNotaCuf && !m_noteCaricate) {
        // A note listed twice in the coded lists is shown once.
        caricaMaster(qNotaCUF,
                     QStringLiteral("SELECT CodiceElemento, MIN(Descrizione) FROM Tabelle "
                                    "WHERE TipoTabella = '28' AND ElementoAttivo <> 0 "
                                    "GROUP BY CodiceElemento ORDER BY CodiceElemento"),
                     true);
        qNotaCUF->setHorizontalHeaderLabels({QStringLiteral("Nota")});
        m_noteCaricate = true;
        // Notes have no filter of their own, so the index comes straight from the source model.
        GridNotaCUF->setCurrentIndex(qNotaCUF->index(0, 0));
        masterCambiato(ListaFarmaci::Nota);
    }
}

// Brings a drug list in line with the current row of its master list. The flags stop it while that
// list is being emptied or refilled; with no current row, as when a filter hides everything, the
// drug list is closed so that it does not go on showing another row's drugs.
void TfrmSelezionaFarmaco::masterCambiato(ListaFarmaci lista)
{
    RicercaFarmaci r = ricerca(lista);
    switch (lista) {
    case ListaFarmaci::Principio: {
        if (!m_paCaricati)
            return;
        const QModelIndex i = GridPrincipiAttivi->currentIndex();
        if (!i.isValid()) {
            qFarmaciPA->Chiudi();
            return;
        }
        // The index belongs to the filter, but the role is read through it, so this is the key of
        // the visible row whatever its position in the source.
        r.chiave = i.data(Qt::UserRole).toLongLong();
        qFarmaciPA->Cerca(m_db, r, m_tipiRicetta);
        break;
    }
    case ListaFarmaci::Ditta: {
        if (!m_ditteCaricate)
            return;
        const QModelIndex i = GridDitte->currentIndex();
        if (!i.isValid()) {
            qFarmaciDitta->Chiudi();
            return;
        }
        CursoreAttesa attesa;
        r.chiave = i.data(Qt::UserRole).toLongLong();
        qFarmaciDitta->Cerca(m_db, r, m_tipiRicetta);
        break;
    }
    case ListaFarmaci::Nota: {
        if (!m_noteCaricate)
            return;
        const QModelIndex i = GridNotaCUF->currentIndex();
        if (!i.isValid()) {
            qFarmaciCUF->Chiudi();
            return;
        }
        // A note is searched by its code as text, where ingredients and companies use a number.
        r.nota = i.data(Qt::UserRole).toString();
        qFarmaciCUF->Cerca(m_db, r, m_tipiRicetta);
        break;
    }
    default:
        break;
    }
}

void TfrmSelezionaFarmaco::rieseguiAttiva()
{
    QWidget *p = PageControl->currentWidget();
    if (p == pgDescrizione)
        cercaNome();
    else if (p == pgATCGMP)
        farmaciATC();
    else if (p == pgPrincipiAttivi)
        masterCambiato(ListaFarmaci::Principio);
    else if (p == pgDitte)
        masterCambiato(ListaFarmaci::Ditta);
    else if (p == pgNotaCuf)
        masterCambiato(ListaFarmaci::Nota);
}

// Returns the source model even on the pages whose grid shows a filter, so it must be indexed with
// a row from rigaCorrente() and not with the grid's own.
TModelloFarmaci *TfrmSelezionaFarmaco::ListaAttiva() const
{
    QWidget *p = PageControl->currentWidget();
    if (p == pgATCGMP)
        return qFarmaciATC;
    if (p == pgPrincipiAttivi)
        return qFarmaciPA;
    if (p == pgDitte)
        return qFarmaciDitta;
    if (p == pgNotaCuf)
        return qFarmaciCUF;
    return qFarmaci;
}

// Has to match ListaAttiva() page by page, since a row found in this grid is used on that model. A
// new page must be added to both; otherwise both fall back to the first page.
QTableView *TfrmSelezionaFarmaco::GrigliaAttiva() const
{
    QWidget *p = PageControl->currentWidget();
    if (p == pgATCGMP)
        return GridFarmaciATC;
    if (p == pgPrincipiAttivi)
        return GridFarmaciPA;
    if (p == pgDitte)
        return GridFarmaciDitta;
    if (p == pgNotaCuf)
        return GridFarmaciCUF;
    return GridFarmaci;
}

void TfrmSelezionaFarmaco::cmdInfoClick()
{
    TModelloFarmaci *lista = ListaAttiva();
    // A list that is not open has no product to offer and is treated like an empty one. In an open
    // list with no current row the first row is used, so a click on a row is not required.
    const int riga = lista->Aperto() ? rigaCorrente(GrigliaAttiva()) : -1;
    if (riga < 0) {
        MessaggioDlg(kNessunFarmaco, mtWarning, mbOK, 0);
        return;
    }
    TfrmDettaglioFarmaco dettaglio(this);
    // Set before exec(), so the code is in place when the dialog is shown.
    dettaglio.CodiceProdotto = lista->CodiceProdotto(riga);
    dettaglio.exec();
}

// The results are written only once a row is found. With nothing to choose the warning appears and
// the window stays open, with the caller's fields untouched.
void TfrmSelezionaFarmaco::btConfermaClick()
{
    TModelloFarmaci *lista = ListaAttiva();
    const int riga = lista->Aperto() ? rigaCorrente(GrigliaAttiva()) : -1;
    if (riga < 0) {
        MessaggioDlg(kNessunFarmaco, mtWarning, mbOK, 0);
        return;
    }
    CodiceProdotto = lista->CodiceProdotto(riga);
    Descrizione = lista->Descrizione(riga);
    Selezionato = true;
    accept();
}

// Esc and the window's close button do not pass through here; for them Selezionato is still false
// from showEvent().
void TfrmSelezionaFarmaco::btAnnullaClick()
{
    Selezionato = false;
    reject();
}

// Accepting and rejecting both end in QDialog::done(), so the choice is remembered however the
// window is closed, cancelling included.
void TfrmSelezionaFarmaco::done(int risultato)
{
    SoloInCommercio = rbSoloFarmaciInCommercio->isChecked();
    QDialog::done(risultato);
}

// Empties all that was read from the catalogue and marks it as not loaded. The order matters: the
// flags go down before the master models are cleared, so the row changes this causes are ignored
// by masterCambiato() and start no query.
void TfrmSelezionaFarmaco::azzera()
{
    m_caricamento = true;
    TreeATC->clear();
    m_caricamento = false;
    // No tree is loaded, so the next entry to the page builds one whichever button is checked.
    m_alberoCaricato = -1;
    for (TModelloFarmaci *m : {qFarmaci, qFarmaciATC, qFarmaciPA, qFarmaciDitta, qFarmaciCUF})
        m->Chiudi();
    m_paCaricati = m_ditteCaricate = m_noteCaricate = false;
    for (QStandardItemModel *m : {qPrincipiAttivi, qDitte, qNotaCUF})
        m->clear();
}

void TfrmSelezionaFarmaco::btImportaClick()
{
    if (TipoUtenteCorrente != tuAmministratore || !frmDatiStile)
        return;
    // Giving up the file choice returns before anything is emptied or closed, so the lists stay as
    // they were.
    const QList<ListaAifa> liste = SceltaListe(this);
    if (liste.isEmpty())
        return;
    EsitoImportazione esito;
    QString errore;
    bool ok = false;
    {
        CursoreAttesa attesa;
        // The lists read the catalogue being replaced: they let it go first.
        azzera();
        // m_db is a handle that shares the connection; replacing it with an empty one drops this
        // window's hold on it before the import starts.
        m_db = QSqlDatabase();
        ok = ImportaListeAifa(CartellaArchivi(), liste, &esito, &errore);
        if (ok)
            frmDatiStile->RiapriFarmaci();
        // Taken back whether or not the import succeeded, because the handle was dropped above and
        // everything below needs it. After a success this must come after RiapriFarmaci(), to get
        // the reopened connection.
        m_db = frmDatiStile->cnFarmaci();
        m_tipiRicetta = LeggiTipiRicetta(m_db);
        // Pages load their data when they are entered, and azzera() has just emptied them. Staying
        // on another page would leave it blank, while the name page is refilled by the search
        // below.
        PageControl->setCurrentWidget(pgDescrizione);
        aggiornaVuoto();
        cercaNome();
    }
    // The messages come after the block, so attesa is already destroyed when they open and wait
    // for the user.
    if (!ok) {
        MessaggioDlg(QStringLiteral("Il prontuario farmaci non è stato importato: resta quello di prima.\n") + errore,
                     mtError, mbOK, 0);
        return;
    }
    MessaggioDlg(QStringLiteral("Prontuario farmaci importato: %1 farmaci, %2 principi attivi, %3 ditte.")
                     .arg(esito.farmaci)
                     .arg(esito.principi)
                     .arg(esito.ditte),
                 mtInformation, mbOK, 0);
}

int ApriProntuario()
{
    TfrmSelezionaFarmaco finestra(QApplication::activeWindow());
    // Must be set before exec(), as the first show reads it to change the title and hide the
    // buttons for choosing. A double click then opens the details.
    finestra.ModalitaSelezione = false;
    return finestra.exec();
}
