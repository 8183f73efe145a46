/*
 * Lets the user choose services by branch or by group and writes them to a request on
 * confirmation. Both pages work on one choice, m_scelta: clicks change only that, and
 * AggiornaContatore then brings the counter, the list and both tables into line with it. Control
 * runs downwards, from a branch, group, filter or search text to the query that refills the
 * services table, and then to disponiPagine, which checks that the dialog still fits the screen.
 * The archive is written in conferma alone, so cancelling needs nothing undone.
 */
#include "record/esiti/FrmSelezionePrestazioni.h"
#include "core/finestre/Larghezze.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QScreen>
#include <QVBoxLayout>

namespace {


// Long descriptions show their first characters; the codes, flags and
// prices beside them show whole.
constexpr int kCaratteriDescrizionePrestazione = 40;

QList<ColonnaAdattata> colonnePrestazioniSelezionabili()
{
    return {{ModelloSelezionabili::ColDescrizione, true, kCaratteriDescrizionePrestazione}};
}

// Shared by the branch, group and service tables. The cells cannot be edited: a choice is made
// through the clicked signal and shown by the model.
QTableView *grigliaScelta(const char *nome, QWidget *genitore)
{
    auto *g = new QTableView(genitore);
    MostraTestoElencoVuoto(g);
    g->setObjectName(QLatin1String(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    // No stretching by the header: its columns are fitted to their rows,
    // and a header that stretches keeps the width of a column it hides
    // in the list's length, an empty room to scroll to.
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

} // namespace

// The widgets and models must exist before carica fills them. A failed load is reported by carica
// itself, and the dialog is still built, with whatever had been filled by then.
TfrmSelezionePrestazioni::TfrmSelezionePrestazioni(const QSqlDatabase &db, int idRichiesta, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_idRichiesta(idRichiesta)
{
    costruisci();
    carica();
}

void TfrmSelezionePrestazioni::costruisci()
{
    setObjectName(QStringLiteral("frmSelezionePrestazioni"));
    setWindowTitle(QStringLiteral("Selezione prestazioni"));
    setModal(true);
    CollegaAiuto(this, kContestoAiuto);

    // Both models are built over the same m_scelta, so a service chosen on one page can show as
    // chosen on the other.
    m_prestBranca = new ModelloSelezionabili(m_scelta, this);
    m_prestGruppo = new ModelloSelezionabili(m_scelta, this);

    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    // Branches page.
    auto *pagBranche = new QWidget(pcPagine);
    gBranche = grigliaScelta("gBranche", pagBranche);
    m_modBranche = new QStandardItemModel(0, 1, this);
    m_modBranche->setHorizontalHeaderLabels({QStringLiteral("Branca")});
    gBranche->setModel(m_modBranche);
    txtCercaPrestazione = new QLineEdit(pagBranche);
    txtCercaPrestazione->setObjectName(QStringLiteral("txtCercaPrestazione"));
    BandedTablePrest = grigliaScelta("BandedTablePrest", pagBranche);
    BandedTablePrest->setModel(m_prestBranca);
    // Hidden after setModel, because a table without a model has no column to hide.
    BandedTablePrest->setColumnHidden(ModelloSelezionabili::ColSelezionato, true);
    auto *cercaBranche = new QHBoxLayout;
    cercaBranche->addWidget(new QLabel(QStringLiteral("Cerca"), pagBranche));
    cercaBranche->addWidget(txtCercaPrestazione);
    auto *destraBranche = new QVBoxLayout;
    destraBranche->addLayout(cercaBranche);
    destraBranche->addWidget(BandedTablePrest);
    // Kept in a member, like the layout of the groups page, because disponiPagine may later turn
    // it from side by side to stacked.
    m_layBranche = new QHBoxLayout(pagBranche);
    m_layBranche->addWidget(gBranche, 1);
    m_layBranche->addLayout(destraBranche, 3);
    pcPagine->addTab(pagBranche, QStringLiteral("Branche"));

    // Groups page.
    auto *pagGruppi = new QWidget(pcPagine);
    cbTipo = new QComboBox(pagGruppi);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->addItems({QStringLiteral("Tutti i gruppi"), QStringLiteral("Gruppi per patologia"),
                      QStringLiteral("Gruppi per sintomo")});
    txtCercaGruppo = new QLineEdit(pagGruppi);
    txtCercaGruppo->setObjectName(QStringLiteral("txtCercaGruppo"));
    gGruppi = grigliaScelta("gGruppi", pagGruppi);
    m_modGruppi = new QStandardItemModel(0, 2, this);
    m_modGruppi->setHorizontalHeaderLabels({QStringLiteral("Gruppo"), QStringLiteral("Tipo")});
    gGruppi->setModel(m_modGruppi);
    btnTutte = new QPushButton(QStringLiteral("Tutte"), pagGruppi);
    btnTutte->setObjectName(QStringLiteral("btnTutte"));
    cxGridDBBandedTablePrestGruppi = grigliaScelta("cxGridDBBandedTablePrestGruppi", pagGruppi);
    cxGridDBBandedTablePrestGruppi->setModel(m_prestGruppo);
    cxGridDBBandedTablePrestGruppi->setColumnHidden(ModelloSelezionabili::ColSelezionato, true);
    auto *filtri = new QHBoxLayout;
    filtri->addWidget(new QLabel(QStringLiteral("Visualizza"), pagGruppi));
    filtri->addWidget(cbTipo);
    filtri->addWidget(new QLabel(QStringLiteral("Cerca"), pagGruppi));
    filtri->addWidget(txtCercaGruppo);
    auto *sinistraGruppi = new QVBoxLayout;
    sinistraGruppi->addLayout(filtri);
    sinistraGruppi->addWidget(gGruppi);
    auto *destraGruppi = new QVBoxLayout;
    destraGruppi->addWidget(btnTutte, 0, Qt::AlignLeft);
    destraGruppi->addWidget(cxGridDBBandedTablePrestGruppi);
    m_layGruppi = new QHBoxLayout(pagGruppi);
    m_layGruppi->addLayout(sinistraGruppi, 2);
    m_layGruppi->addLayout(destraGruppi, 3);
    pcPagine->addTab(pagGruppi, QStringLiteral("Gruppi"));

    // Right side: the commands and the choice so far.
    btnConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btnConferma->setObjectName(QStringLiteral("btnConferma"));
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    LabelQuanti = new QLabel(this);
    LabelQuanti->setObjectName(QStringLiteral("LabelQuanti"));
    lbSelezionati = new QListWidget(this);
    MostraTestoElencoVuoto(lbSelezionati);
    lbSelezionati->setObjectName(QStringLiteral("lbSelezionati"));
    lblNonTrovate = new QLabel(QStringLiteral("Non Trovate"), this);
    lbNonTrovati = new QListWidget(this);
    lbNonTrovati->setObjectName(QStringLiteral("lbNonTrovati"));
    // Nothing fills the services not found: the list and its label show
    // only when it has items, the choice then gives them room.
    const bool nonTrovate = lbNonTrovati->count() > 0;
    lblNonTrovate->setVisible(nonTrovate);
    lbNonTrovati->setVisible(nonTrovate);
    // The list of services not found has just been made and is empty, so the height here is 420.
    lbSelezionati->setFixedHeight(nonTrovate ? 270 : 420);
    auto *contatore = new QHBoxLayout;
    contatore->addWidget(new QLabel(QStringLiteral("Prestazioni selezionate:"), this));
    contatore->addWidget(LabelQuanti);
    contatore->addStretch();
    auto *destra = new QVBoxLayout;
    destra->addWidget(btnConferma);
    destra->addWidget(btnAnnulla);
    destra->addLayout(contatore);
    destra->addWidget(lbSelezionati);
    destra->addWidget(lblNonTrovate);
    destra->addWidget(lbNonTrovati);
    destra->addStretch();
    auto *principale = new QHBoxLayout(this);
    principale->addWidget(pcPagine, 1);
    principale->addLayout(destra);
    // Never wider or taller than the screen that shows it, frame included.
    resize(QSize(1000, 560).boundedTo(spazioPerIlContenuto()));

    // The connections come last. A view gets its selection model from setModel, so connecting
    // earlier would tie the handler to nothing, and signals sent while the widgets are being
    // filled would start queries too soon.
    connect(gBranche->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { AggiornaQueryBranche(); });
    connect(txtCercaPrestazione, &QLineEdit::textChanged, this, [this] { AggiornaQueryBranche(); });
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { AggiornaTabGruppi(); });
    connect(txtCercaGruppo, &QLineEdit::textChanged, this, [this] { AggiornaTabGruppi(); });
    connect(gGruppi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { AggiornaQueryPrestazioniGruppi(); });
    connect(BandedTablePrest, &QTableView::clicked, this,
            [this](const QModelIndex &i) { clicPrestazione(m_prestBranca, i); });
    connect(cxGridDBBandedTablePrestGruppi, &QTableView::clicked, this,
            [this](const QModelIndex &i) { clicPrestazione(m_prestGruppo, i); });
    connect(btnTutte, &QPushButton::clicked, this, [this] { selezionaTutte(); });
    connect(btnConferma, &QPushButton::clicked, this, [this] { conferma(); });
    // Closes without touching Confermato or the archive.
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelezionePrestazioni::erroreLettura(const QString &errore)
{
    MessaggioDlg(QStringLiteral("Impossibile leggere le prestazioni.\n") + errore, mtError, mbOK, 0);
}

// The three reads run in order and the first failure skips the rest, so one message at most is
// shown for them and the tables are left unfilled.
bool TfrmSelezionePrestazioni::carica()
{
    QString errore;
    if (!m_scelta.carica(m_db, m_idRichiesta, &errore) || !LeggiBranche(m_db, m_branche, &errore)
        || !LeggiTipiGruppi(m_db, m_tipi, &errore)) {
        erroreLettura(errore);
        return false;
    }
    {
        // Emptying the table and setting its current row would each start a query through
        // currentRowChanged. With the signals blocked, the one explicit call to
        // AggiornaQueryBranche further down does the work once.
        const QSignalBlocker blocco(gBranche->selectionModel());
        m_modBranche->setRowCount(0);
        for (const Branca &b : std::as_const(m_branche))
            m_modBranche->appendRow(new QStandardItem(b.Descrizione));
        if (!m_branche.isEmpty())
            gBranche->setCurrentIndex(m_modBranche->index(0, 0));
    }
    AdattaColonne(gBranche);
    AggiornaContatore();
    // Both pages are filled now, the hidden one too, so changing tab reads nothing.
    AggiornaQueryBranche();
    AggiornaTabGruppi();
    return true;
}

void TfrmSelezionePrestazioni::AggiornaQueryBranche()
{
    // The row number is used directly as the index in m_branche, which holds as long as the table
    // is filled in that order and not sorted. With no current row it is -1, and the services table
    // is simply emptied.
    const int riga = gBranche->currentIndex().row();
    QList<PrestazioneSelezionabile> righe;
    if (riga >= 0 && riga < m_branche.size()) {
        QString errore;
        if (!PrestazioniDellaBranca(m_db, m_branche.at(riga).Codice, txtCercaPrestazione->text(), righe, &errore))
            erroreLettura(errore);
    }
    m_prestBranca->imposta(righe);
    // A new set of rows resets the header, which shows every column again.
    BandedTablePrest->setColumnHidden(ModelloSelezionabili::ColSelezionato, true);
    // The widths are fitted to the new rows first; disponiPagine then measures the minimums that
    // result from them.
    AdattaColonne(BandedTablePrest, colonnePrestazioniSelezionabili());
    disponiPagine();
}

void TfrmSelezionePrestazioni::AggiornaTabGruppi()
{
    QString errore;
    // A combo with nothing chosen gives -1, which counts as 0, the first item. The items stand in
    // the order of the FiltroGruppi values, since the index is converted directly.
    if (!GruppiSelezionabili(m_db, FiltroGruppi(qMax(0, cbTipo->currentIndex())), txtCercaGruppo->text(), m_gruppi,
                             &errore)) {
        erroreLettura(errore);
        // Table and m_gruppi must agree, because the current row is later used as an index in it;
        // after a failure both are empty.
        m_gruppi.clear();
    }
    {
        // As for the branches, the signals are blocked so that the services are read once, by the
        // call at the end.
        const QSignalBlocker blocco(gGruppi->selectionModel());
        m_modGruppi->setRowCount(0);
        for (const GruppoPrestazioni &g : std::as_const(m_gruppi)) {
            // Stays empty when the group's type is not among those loaded.
            QString tipo;
            for (const TipoGruppo &t : std::as_const(m_tipi))
                if (t.IDTipoGruppo == g.IDTipoGruppo)
                    tipo = t.Descrizione;
            m_modGruppi->appendRow({new QStandardItem(g.Descrizione), new QStandardItem(tipo)});
        }
        if (!m_gruppi.isEmpty())
            gGruppi->setCurrentIndex(m_modGruppi->index(0, 0));
    }
    AdattaColonne(gGruppi, {{0, true, kCaratteriDescrizionePrestazione}});
    // Needed even when no group is left: it empties the services of the group shown before.
    AggiornaQueryPrestazioniGruppi();
}

// The same steps as for the branches, except that the search text plays no part here: it has
// already narrowed the groups.
void TfrmSelezionePrestazioni::AggiornaQueryPrestazioniGruppi()
{
    const int riga = gGruppi->currentIndex().row();
    QList<PrestazioneSelezionabile> righe;
    if (riga >= 0 && riga < m_gruppi.size()) {
        QString errore;
        if (!PrestazioniDelGruppo(m_db, m_gruppi.at(riga).IDGruppo, righe, &errore))
            erroreLettura(errore);
    }
    m_prestGruppo->imposta(righe);
    // Hidden again for the same reason as in the branches table: the new rows have reset the
    // header.
    cxGridDBBandedTablePrestGruppi->setColumnHidden(ModelloSelezionabili::ColSelezionato, true);
    AdattaColonne(cxGridDBBandedTablePrestGruppi, colonnePrestazioniSelezionabili());
    disponiPagine();
}

// With 800 x 600 available and the usual frame of 16 x 40, the content gets 784 x 560, so the
// opening size of 1000 x 560 becomes 784 x 560. With 1920 x 1040 available the limit is 1904 x
// 1000 and the opening size stands.
QSize TfrmSelezionePrestazioni::spazioPerIlContenuto() const
{
    const QScreen *schermo = screen();
    // Without a screen to measure there is no limit.
    if (!schermo)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Until the window is on screen its frame is not known: room for a
    // usual one is kept.
    QSize cornice = frameGeometry().size() - size();
    if (!isVisible() || cornice.isEmpty())
        cornice = QSize(16, 40);
    return schermo->availableGeometry().size() - cornice;
}

// Runs after each refill of a services table, since wider columns can push the dialog past the
// screen. Both pages are turned together, because the tab widget takes the larger minimum of the
// two.
void TfrmSelezionePrestazioni::disponiPagine()
{
    if (m_layBranche->direction() == QBoxLayout::TopToBottom)
        return;  // once stacked, the lists stay so while the window is open
    // The lists' minimums have just changed, and the page not on show is
    // hidden: its layouts would answer with the sizes they had before.
    const auto rimisura = [this] {
        // Every layout in the dialog is marked stale, the nested ones included, since an outer
        // layout adds up what the inner ones answer.
        for (QLayout *l : findChildren<QLayout *>())
            l->invalidate();
        pcPagine->updateGeometry();
    };
    rimisura();
    // Compares the least width the whole dialog can take, commands included: 1200 against 1904
    // stays side by side, against 1008 the lists are stacked.
    if (layout()->totalMinimumSize().width() <= spazioPerIlContenuto().width())
        return;
    m_layBranche->setDirection(QBoxLayout::TopToBottom);
    m_layGruppi->setDirection(QBoxLayout::TopToBottom);
    rimisura();
    // A visible dialog is laid out again at once; one not yet shown gets its layout on showing.
    if (isVisible())
        layout()->activate();
}

// Has to follow every change to m_scelta: the counter and the list are made again from it, and
// both tables are told, as the same service may be listed in each.
void TfrmSelezionePrestazioni::AggiornaContatore()
{
    const auto elenco = m_scelta.elenco();
    LabelQuanti->setText(QString::number(elenco.size()));
    lbSelezionati->clear();
    for (const auto &voce : elenco)
        lbSelezionati->addItem(voce.second);
    m_prestBranca->aggiornaSelezione();
    m_prestGruppo->aggiornaSelezione();
}

void TfrmSelezionePrestazioni::clicPrestazione(ModelloSelezionabili *modello, const QModelIndex &indice)
{
    // Ignores a click whose row is no longer among the model's services.
    if (!indice.isValid() || indice.row() >= modello->righe().size())
        return;
    const PrestazioneSelezionabile &p = modello->righe().at(indice.row());
    // The note's column only explains: it shows the note if there is one and never changes the
    // choice.
    if (indice.column() == ModelloSelezionabili::ColNota) {
        if (!p.CodiceNota.isEmpty())
            MostraMessaggio(p.DescrizioneNota);
        return;
    }
    // A click on any other column turns the choice around, so a second click on the same service
    // takes it away.
    m_scelta.inverti(p);
    AggiornaContatore();
}

// Acts on the services of the current group. It uses seleziona, not the inverti of a click, so
// that services already chosen are not dropped: with 2 of 5 chosen, the result is all 5.
void TfrmSelezionePrestazioni::selezionaTutte()
{
    for (const PrestazioneSelezionabile &p : m_prestGruppo->righe())
        m_scelta.seleziona(p);
    // Once after the loop, not for each service, since it makes the whole list again.
    AggiornaContatore();
}

// An empty choice is passed on like any other and is not refused here.
void TfrmSelezionePrestazioni::conferma()
{
    QList<qint64> codici;
    for (const auto &voce : m_scelta.elenco())
        codici.append(voce.first);
    QString errore;
    if (!ScriviPrestazioniRichiesta(m_db, m_idRichiesta, codici, &errore)) {
        // The choice stays on screen: the user may try again or give up.
        MessaggioDlg(errore, mtError, mbOK, 0);
        return;
    }
    // Set before accept, which ends the dialog and returns control to the caller; it stays unset
    // after a failed write.
    Confermato = true;
    accept();
}
