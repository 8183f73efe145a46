/*
 * Runs the window where the services catalogue is customised: one tab lists services by branch and
 * search text, the other edits groups, their types and the services they contain. The lists read
 * from the archive are kept in members (m_branche, m_gruppi, m_membri) whose positions match the
 * rows of the grid models, so a current row number doubles as an index into them. A change goes
 * straight to a catalogue function, its outcome passes through mostra, and the lists are then
 * usually read again rather than patched. Filling code silences selection signals, so whoever
 * fills a list must also refresh what depends on it.
 */
#include "record/prestazioni/FrmPersonalizzaPrestazioni.h"
#include "record/prestazioni/FinestrePrestazioni.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "record/prestazioni/FrmModificaPrestazione.h"
#include "record/prestazioni/Prestazioni.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kEliminaPrestazione = QStringLiteral("Vuoi eliminare la Prestazione selezionata?");
const QString kEliminaGruppo = QStringLiteral("Vuoi eliminare il gruppo selezionato ?");

// The type of a group, chosen from the fixed list of types.
class DelegatoTipoGruppo : public QStyledItemDelegate
{
public:
    // The list of types is stored as a member, so it has to be complete when the delegate is
    // built; types read later would not reach the combo.
    DelegatoTipoGruppo(const QList<TipoGruppo> &tipi, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_tipi(tipi)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Text and id travel together in the combo: the description is what the user sees, the id
        // is what setModelData writes back. The view owns the returned editor through its parent.
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cbTipoGruppo"));
        for (const TipoGruppo &t : m_tipi)
            combo->addItem(t.Descrizione, t.IDTipoGruppo);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // findData gives -1 when the cell's id is not among the types; the combo then shows no
        // choice, and setModelData leaves the cell alone unless the user picks one.
        combo->setCurrentIndex(combo->findData(index.data(Qt::UserRole).toInt()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        if (combo->currentIndex() < 0)
            return;
        // The id goes in before the text because a changed item reaches gruppoModificato at once,
        // and that method takes the type from UserRole, not from the description.
        model->setData(index, combo->currentData(), Qt::UserRole);
        model->setData(index, combo->currentText(), Qt::DisplayRole);
    }

private:
    QList<TipoGruppo> m_tipi;
};

} // namespace

// The order matters: costruisci creates the widgets and models that the other calls fill.
// riempiBranche selects a branch with signals blocked, so the services have to be loaded
// explicitly after it. The 0 given to riempiGruppi asks for no particular group, which leaves the
// first one current.
TfrmPersonalizzaPrestazioni::TfrmPersonalizzaPrestazioni(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    costruisci();
    riempiBranche();
    AggiornaTabBranche();
    riempiGruppi(0);
}

void TfrmPersonalizzaPrestazioni::costruisci()
{
    setObjectName(QStringLiteral("frmPersonalizzaPrestazioni"));
    setWindowTitle(QStringLiteral("Personalizzazione delle prestazioni"));
    CollegaAiuto(this, kContestoAiuto);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // ---- Prestazioni
    tsPrestazioni = new QWidget;
    tsPrestazioni->setObjectName(QStringLiteral("tsPrestazioni"));
    edCerca = new QLineEdit(tsPrestazioni);
    edCerca->setObjectName(QStringLiteral("edCerca"));
    m_modBranche = new QStandardItemModel(0, 1, this);
    m_modBranche->setHorizontalHeaderLabels({QStringLiteral("Branca")});
    gBranche = GrigliaPrestazioni(tsPrestazioni, "gBranche");
    gBranche->setModel(m_modBranche);
    ModPrestazioni = new ModelloPrestazioni(false, QStringLiteral("Prestazione"), this);
    gPrestazioni = GrigliaPrestazioni(tsPrestazioni, "gPrestazioni");
    gPrestazioni->setModel(ModPrestazioni);
    sbNuovo = PulsantePrestazioni(QStringLiteral("Nuovo"), QStringLiteral("Nuova prestazione"), "sbNuovo", tsPrestazioni);
    sbApri = PulsantePrestazioni(QStringLiteral("Apri"), QStringLiteral("Apri la prestazione"), "sbApri", tsPrestazioni);
    sbElimina = PulsantePrestazioni(QStringLiteral("Elimina"), QStringLiteral("Elimina la prestazione"), "sbElimina", tsPrestazioni);
    auto *cerca = new QHBoxLayout;
    cerca->addWidget(new QLabel(QStringLiteral("Cerca"), tsPrestazioni));
    cerca->addWidget(edCerca, 1);
    auto *pulsantiPrestazioni = new QHBoxLayout;
    pulsantiPrestazioni->addWidget(sbNuovo);
    pulsantiPrestazioni->addWidget(sbApri);
    pulsantiPrestazioni->addWidget(sbElimina);
    pulsantiPrestazioni->addStretch();
    auto *destra = new QVBoxLayout;
    destra->addLayout(cerca);
    destra->addWidget(gPrestazioni, 1);
    destra->addLayout(pulsantiPrestazioni);
    auto *prestazioni = new QHBoxLayout(tsPrestazioni);
    prestazioni->addWidget(gBranche);
    prestazioni->addLayout(destra, 1);

    // ---- Gruppi
    tsGruppi = new QWidget;
    tsGruppi->setObjectName(QStringLiteral("tsGruppi"));
    // Column 0 holds the group name; column 1 shows the type's description and keeps its id in
    // UserRole. Row i stands for m_gruppi[i], so rows must not be sorted or moved on their own.
    m_modGruppi = new QStandardItemModel(0, 2, this);
    m_modGruppi->setHorizontalHeaderLabels({QStringLiteral("Gruppo"), QStringLiteral("Tipo")});
    gGruppi = GrigliaPrestazioni(tsGruppi, "gGruppi");
    gGruppi->setModel(m_modGruppi);
    gGruppi->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    QString errore;
    // The types are read here because both the delegate below and riempiGruppi need them. A failed
    // read is reported, and the window is still built with whatever m_tipi holds.
    if (!LeggiTipiGruppi(m_db, m_tipi, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i tipi di gruppo.\n") + errore, mtError, mbOK, 0);
    gGruppi->setItemDelegateForColumn(1, new DelegatoTipoGruppo(m_tipi, gGruppi));
    sbNuovoGruppo = PulsantePrestazioni(QStringLiteral("Nuovo"), QStringLiteral("Nuovo Gruppo"), "sbNuovoGruppo", tsGruppi);
    sbEliminaGruppo = PulsantePrestazioni(QStringLiteral("Elimina"), QStringLiteral("Elimina il Gruppo"), "sbEliminaGruppo", tsGruppi);
    m_modMembri = new QStandardItemModel(0, 1, this);
    m_modMembri->setHorizontalHeaderLabels({QStringLiteral("Esami Contenuti nel Gruppo")});
    gMembri = GrigliaPrestazioni(tsGruppi, "gMembri");
    gMembri->setModel(m_modMembri);
    edCercaDisponibili = new QLineEdit(tsGruppi);
    edCercaDisponibili->setObjectName(QStringLiteral("edCercaDisponibili"));
    ModDisponibili = new ModelloPrestazioni(true, QStringLiteral("Prestazioni Disponibili"), this);
    gDisponibili = GrigliaPrestazioni(tsGruppi, "gDisponibili");
    gDisponibili->setModel(ModDisponibili);
    sbIncludi = PulsantePrestazioni(QStringLiteral("<--"), QStringLiteral("Aggiungi la prestazione"), "sbIncludi", tsGruppi);
    sbEscludi = PulsantePrestazioni(QStringLiteral("-->"), QStringLiteral("Elimina la prestazione"), "sbEscludi", tsGruppi);
    auto *pulsantiGruppi = new QHBoxLayout;
    pulsantiGruppi->addWidget(sbNuovoGruppo);
    pulsantiGruppi->addWidget(sbEliminaGruppo);
    pulsantiGruppi->addStretch();
    auto *gruppi = new QVBoxLayout;
    gruppi->addWidget(gGruppi, 1);
    gruppi->addLayout(pulsantiGruppi);
    auto *frecce = new QVBoxLayout;
    frecce->addStretch();
    frecce->addWidget(sbIncludi);
    frecce->addWidget(sbEscludi);
    frecce->addStretch();
    auto *cercaDisponibili = new QHBoxLayout;
    cercaDisponibili->addWidget(new QLabel(QStringLiteral("Cerca"), tsGruppi));
    cercaDisponibili->addWidget(edCercaDisponibili, 1);
    auto *disponibili = new QVBoxLayout;
    disponibili->addLayout(cercaDisponibili);
    disponibili->addWidget(gDisponibili, 1);
    auto *pagGruppi = new QHBoxLayout(tsGruppi);
    pagGruppi->addLayout(gruppi, 1);
    pagGruppi->addWidget(gMembri, 1);
    pagGruppi->addLayout(frecce);
    pagGruppi->addLayout(disponibili, 1);

    // The two pages were created without a parent; addTab hands them to the tab widget, which then
    // deletes them together with their children.
    PageControl->addTab(tsPrestazioni, QStringLiteral("Prestazioni"));
    PageControl->addTab(tsGruppi, QStringLiteral("Gruppi"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    resize(860, 540);

    // Connections to a selection model must follow setModel, because setModel gives the view a new
    // selection model and a connection to the earlier one would go quiet.
    connect(edCerca, &QLineEdit::textChanged, this, [this] { AggiornaTabBranche(); });
    connect(gBranche->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { AggiornaTabBranche(); });
    connect(gPrestazioni, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            SBOpenClick();
    });
    connect(sbNuovo, &QPushButton::clicked, this, &TfrmPersonalizzaPrestazioni::SBNewClick);
    connect(sbApri, &QPushButton::clicked, this, &TfrmPersonalizzaPrestazioni::SBOpenClick);
    connect(sbElimina, &QPushButton::clicked, this, &TfrmPersonalizzaPrestazioni::SBDelClick);
    connect(sbNuovoGruppo, &QPushButton::clicked, this, &TfrmPersonalizzaPrestazioni::sbNuovoClick);
    connect(sbEliminaGruppo, &QPushButton::clicked, this, &TfrmPersonalizzaPrestazioni::sbEliminaClick);
    connect(sbIncludi, &QPushButton::clicked, this, &TfrmPersonalizzaPrestazioni::sbIncludiClick);
    connect(sbEscludi, &QPushButton::clicked, this, &TfrmPersonalizzaPrestazioni::sbEscludiClick);
    connect(edCercaDisponibili, &QLineEdit::textChanged, this, [this] { AggiornaPrestazionidisponibili(); });
    connect(gGruppi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { AggiornaPrestazionidisponibili(); });
    // An edited cell is saved as soon as it changes, with no confirm button. m_riempiGruppi marks
    // changes made while the rows are being rebuilt from the archive, which must not be written
    // back to it.
    connect(m_modGruppi, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_riempiGruppi)
            gruppoModificato(item->row());
    });
}

void TfrmPersonalizzaPrestazioni::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A dialog can be hidden and shown again; m_impostato limits the choice of tab and the
    // centring to the first show, so later ones keep the tab and position the user left.
    if (m_impostato)
        return;
    m_impostato = true;
    PageControl->setCurrentWidget(tsPrestazioni);
    CentraFinestra(this);
}

void TfrmPersonalizzaPrestazioni::mostra(const EsitoCatalogo &esito)
{
    // Success stays silent, so callers can pass an outcome without testing it first. A database
    // error appears as an error, other unsuccessful outcomes as warnings.
    if (esito.riuscito())
        return;
    MessaggioDlg(esito.messaggio, esito.tipo == EsitoCatalogo::ErroreDatabase ? mtError : mtWarning, mbOK, 0);
}

// ---- Services ----------------------------------------------------------------

void TfrmPersonalizzaPrestazioni::riempiBranche()
{
    QString errore;
    if (!LeggiBranche(m_db, m_branche, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le branche.\n") + errore, mtError, mbOK, 0);
    // With signals blocked, removing and adding rows does not start a services query for each
    // change of current row while m_branche and the model disagree. The services list is therefore
    // not refreshed here.
    const QSignalBlocker blocco(gBranche->selectionModel());
    m_modBranche->removeRows(0, m_modBranche->rowCount());
    for (const Branca &b : std::as_const(m_branche)) {
        auto *c = new QStandardItem(b.Descrizione);
        c->setEditable(false);
        m_modBranche->appendRow(c);
    }
    if (!m_branche.isEmpty())
        gBranche->setCurrentIndex(m_modBranche->index(0, 0));
    AdattaColonne(gBranche);
}

int TfrmPersonalizzaPrestazioni::BrancaCorrente() const
{
    // With no current row, row() is -1 and the result is kBrancaTutte; the same happens when no
    // branches could be read, so the search still has a branch code to work with.
    const int riga = gBranche->currentIndex().row();
    return riga >= 0 && riga < m_branche.size() ? m_branche[riga].Codice : kBrancaTutte;
}

void TfrmPersonalizzaPrestazioni::SelezionaBranca(int codice)
{
    // Moving to another row fires currentRowChanged, which reloads the services. An unknown code
    // leaves the selection as it is.
    for (int i = 0; i < m_branche.size(); ++i)
        if (m_branche[i].Codice == codice)
            gBranche->setCurrentIndex(m_modBranche->index(i, 0));
}

void TfrmPersonalizzaPrestazioni::AggiornaTabBranche()
{
    // The ID of the current service is copied out before imposta replaces the rows, so that the
    // same service can be found again even if its position changes with the new search.
    const RigaPrestazione *corrente = ModPrestazioni->riga(gPrestazioni->currentIndex().row());
    const QVariant id = corrente ? corrente->ID : QVariant();
    QList<RigaPrestazione> righe;
    QString errore;
    if (!CercaPrestazioni(m_db, BrancaCorrente(), edCerca->text(), righe, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le prestazioni.\n") + errore, mtError, mbOK, 0);
    ModPrestazioni->imposta(std::move(righe));
    selezionaPrestazione(id);
    // A catalogue of thousands: each column's longest text stands for its
    // rows instead of every row being measured.
    QString descrizione, abbreviazione, tariffa;
    for (const RigaPrestazione &r : ModPrestazioni->righe()) {
        // Length is counted in characters and a tie keeps the earlier text. Descriptions are cut
        // to 40: a first one of 55 leaves 40 characters here, a later one of 45 still replaces it
        // with its own first 40, one of exactly 40 does not.
        if (r.Descrizione.size() > descrizione.size())
            descrizione = r.Descrizione.left(40);
        if (r.Abbreviazione.size() > abbreviazione.size())
            abbreviazione = r.Abbreviazione;
        // The formatted text is compared, not the amount, since the column must fit what is
        // displayed.
        const QString t = TestoTariffa(r.Tariffa);
        if (t.size() > tariffa.size())
            tariffa = t;
    }
    ColonnaAdattata colDescrizione;
    colDescrizione.colonna = ModelloPrestazioni::ColDescrizione;
    colDescrizione.elastica = true;
    // Same limit as the cut applied to the sample text above; the two have to change together.
    colDescrizione.caratteriMassimi = 40;
    colDescrizione.testoPiuLargo = descrizione;
    ColonnaAdattata colAbbreviazione;
    colAbbreviazione.colonna = ModelloPrestazioni::ColAbbreviazione;
    colAbbreviazione.testoPiuLargo = abbreviazione;
    ColonnaAdattata colTipo;
    colTipo.colonna = ModelloPrestazioni::ColTipo;
    // The type column takes its width from one fixed sample, the text for code E, so it does not
    // depend on which services are listed.
    colTipo.testoPiuLargo = TestoTipoPrestazione(QStringLiteral("E"));
    ColonnaAdattata colTariffa;
    colTariffa.colonna = ModelloPrestazioni::ColTariffa;
    colTariffa.testoPiuLargo = tariffa;
    AdattaColonne(gPrestazioni, {colDescrizione, colAbbreviazione, colTipo, colTariffa});
}

void TfrmPersonalizzaPrestazioni::selezionaPrestazione(const QVariant &id)
{
    // An invalid id, or one that is no longer listed, falls back to the first row; an empty list
    // is left without a current row. The buttons thus have a service to act on whenever one is
    // shown.
    const int riga = id.isValid() ? ModPrestazioni->rigaDiID(id) : -1;
    if (ModPrestazioni->rowCount() == 0)
        return;
    const QModelIndex indice = ModPrestazioni->index(riga >= 0 ? riga : 0, 0);
    gPrestazioni->setCurrentIndex(indice);
    gPrestazioni->scrollTo(indice);
}

void TfrmPersonalizzaPrestazioni::apriEditor(bool modifica)
{
    TfrmModificaPrestazione editor(m_db, this);
    if (modifica) {
        const RigaPrestazione *riga = ModPrestazioni->riga(gPrestazioni->currentIndex().row());
        if (!riga)
            return;
        // If the service cannot be opened, the list is read again before leaving, so that it
        // reflects the archive instead of the row that failed.
        if (!editor.ApriPrestazione(riga->ID)) {
            AggiornaTabBranche();
            return;
        }
    } else {
        // A new service starts from the branch selected in the grid, or from kBrancaTutte when
        // none is.
        editor.NuovaPrestazione(BrancaCorrente());
    }
    editor.exec();
    // The decision rests on Confermato, not on the value returned by exec. Without confirmation
    // the list and its selection stay untouched.
    if (!editor.Confermato)
        return;
    // The ID comes from the editor because a new service had no row before. If the saved service
    // no longer matches the search text or the branch, selezionaPrestazione settles on the first
    // row.
    const QVariant id = editor.Scheda.Dati.ID;
    AggiornaTabBranche();
    selezionaPrestazione(id);
}

void TfrmPersonalizzaPrestazioni::SBNewClick()
{
    // The new service shows in the list of the branch afterwards.
    edCerca->clear();
    // By now clearing a non-empty search has already reloaded the list through textChanged, so
    // cancelling the editor leaves the branch unfiltered.
    apriEditor(false);
}

void TfrmPersonalizzaPrestazioni::SBOpenClick()
{
    if (ModPrestazioni->rowCount() == 0)
        return;
    apriEditor(true);
}

void TfrmPersonalizzaPrestazioni::SBDelClick()
{
    // The row number is kept because the deleted ID cannot be used to restore the position
    // afterwards.
    const int indice = gPrestazioni->currentIndex().row();
    const RigaPrestazione *riga = ModPrestazioni->riga(indice);
    if (!riga)
        return;
    if (MessaggioDlg(kEliminaPrestazione, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const EsitoCatalogo esito = EliminaPrestazione(m_db, RigaLettaPrestazione(*riga));
    mostra(esito);
    // A refused deletion leaves the list as it is; the other outcomes, a database error included,
    // go on to read it again.
    if (esito.tipo == EsitoCatalogo::Rifiutato)
        return;
    AggiornaTabBranche();
    // The service that moved up into the freed place becomes current, or the new last one.
    // Deleting row 4 of five leaves four rows, and qMin(4, 3) selects row 3.
    if (ModPrestazioni->rowCount() > 0)
        gPrestazioni->setCurrentIndex(ModPrestazioni->index(qMin(indice, ModPrestazioni->rowCount() - 1), 0));
}

// ---- Groups ------------------------------------------------------------------

void TfrmPersonalizzaPrestazioni::riempiGruppi(int seleziona)
{
    QString errore;
    if (!LeggiGruppi(m_db, m_gruppi, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i gruppi.\n") + errore, mtError, mbOK, 0);
    {
        // Two separate guards: the flag keeps item changes from being saved as edits, the blocker
        // keeps the change of current row from loading members while m_gruppi is already new and
        // the rows are still old.
        m_riempiGruppi = true;
        const QSignalBlocker blocco(gGruppi->selectionModel());
        m_modGruppi->removeRows(0, m_modGruppi->rowCount());
        for (const GruppoPrestazioni &g : std::as_const(m_gruppi)) {
            QString tipo;
            // A group whose type is not in m_tipi shows an empty type, but its id still goes into
            // UserRole, so renaming that group passes the same type on unchanged.
            for (const TipoGruppo &t : std::as_const(m_tipi))
                if (t.IDTipoGruppo == g.IDTipoGruppo)
                    tipo = t.Descrizione;
            auto *cTipo = new QStandardItem(tipo);
            cTipo->setData(g.IDTipoGruppo, Qt::UserRole);
            m_modGruppi->appendRow({new QStandardItem(g.Descrizione), cTipo});
        }
        // Row 0 is the fallback when seleziona matches no group, for example after deleting the
        // last remaining neighbour or on first opening.
        int riga = 0;
        for (int i = 0; i < m_gruppi.size(); ++i)
            if (m_gruppi[i].IDGruppo == seleziona)
                riga = i;
        if (!m_gruppi.isEmpty())
            gGruppi->setCurrentIndex(m_modGruppi->index(riga, 0));
        m_riempiGruppi = false;
    }
    ColonnaAdattata nome;
    nome.colonna = 0;
    nome.elastica = true;
    nome.caratteriMassimi = 40;
    AdattaColonne(gGruppi, {nome});
    // Needed because the selection signal was blocked above; members and available services are
    // loaded once here, for the group that ended up current.
    AggiornaPrestazionidisponibili();
}

int TfrmPersonalizzaPrestazioni::GruppoCorrente() const
{
    // 0 stands for no group, and callers test for a value above 0 before they touch the archive.
    const int riga = gGruppi->currentIndex().row();
    return riga >= 0 && riga < m_gruppi.size() ? m_gruppi[riga].IDGruppo : 0;
}

void TfrmPersonalizzaPrestazioni::SelezionaGruppo(int idGruppo)
{
    for (int i = 0; i < m_gruppi.size(); ++i)
        if (m_gruppi[i].IDGruppo == idGruppo)
            gGruppi->setCurrentIndex(m_modGruppi->index(i, 0));
}

QStringList TfrmPersonalizzaPrestazioni::GruppiMostrati() const
{
    QStringList r;
    // Reads the cells, not m_gruppi, and gives one "name|type" string per row; a group with an
    // unknown type ends with the bar.
    for (int i = 0; i < m_modGruppi->rowCount(); ++i)
        r << m_modGruppi->item(i, 0)->text() + QLatin1Char('|') + m_modGruppi->item(i, 1)->text();
    return r;
}

QStringList TfrmPersonalizzaPrestazioni::MembriMostrati() const
{
    QStringList r;
    for (int i = 0; i < m_modMembri->rowCount(); ++i)
        r << m_modMembri->item(i)->text();
    return r;
}

void TfrmPersonalizzaPrestazioni::gruppoModificato(int riga)
{
    // Runs after the cell has changed, while m_gruppi still holds the earlier values.
    // ModificaGruppo therefore gets both: the row as it was, through RigaLettaGruppo, and the name
    // and type now in the cells.
    if (riga < 0 || riga >= m_gruppi.size())
        return;
    GruppoPrestazioni &g = m_gruppi[riga];
    const QString nome = m_modGruppi->item(riga, 0)->text();
    const int tipo = m_modGruppi->item(riga, 1)->data(Qt::UserRole).toInt();
    const EsitoCatalogo esito = ModificaGruppo(m_db, RigaLettaGruppo(g), nome, tipo);
    // The rebuild after a failure is queued because this runs inside the item's own change signal,
    // and perhaps between the delegate's two setData calls. Removing the rows at once would delete
    // the item still in use. The id is captured by value, since m_gruppi is replaced by then.
    if (!esito.riuscito()) {
        mostra(esito);
        // The list shows the groups as they are now.
        QMetaObject::invokeMethod(this, [this, id = g.IDGruppo] { riempiGruppi(id); }, Qt::QueuedConnection);
        return;
    }
    // m_gruppi follows the accepted change, so the next edit of this row starts from these values.
    // A name typed with spaces around it is kept without them.
    g.Descrizione = nome.trimmed();
    g.IDTipoGruppo = tipo;
}

void TfrmPersonalizzaPrestazioni::AggiornaPrestazionidisponibili()
{
    const int gruppo = GruppoCorrente();
    // The position is remembered instead of the member, and must be read before the rows are
    // removed. After excluding row 2 of three, qBound(0, 2, 1) makes row 1 current; with no
    // current row, -1 becomes 0.
    const int membroCorrente = gMembri->currentIndex().row();
    QString errore;
    // Cleared first so that without a group the member list ends up empty, as does the available
    // one below, and no query is made.
    m_membri.clear();
    if (gruppo > 0 && !LeggiMembri(m_db, gruppo, m_membri, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le prestazioni del gruppo.\n") + errore, mtError, mbOK, 0);
    m_modMembri->removeRows(0, m_modMembri->rowCount());
    for (const MembroGruppo &m : std::as_const(m_membri)) {
        auto *c = new QStandardItem(m.Descrizione);
        c->setEditable(false);
        m_modMembri->appendRow(c);
    }
    if (!m_membri.isEmpty())
        gMembri->setCurrentIndex(m_modMembri->index(qBound(0, membroCorrente, int(m_membri.size()) - 1), 0));
    ColonnaAdattata descrizione;
    descrizione.elastica = true;
    descrizione.caratteriMassimi = 40;
    AdattaColonne(gMembri, {descrizione});

    QList<RigaPrestazione> righe;
    // The search text narrows the available services but not the members, although typing in it
    // reloads both lists.
    if (gruppo > 0 && !PrestazioniDisponibili(m_db, gruppo, edCercaDisponibili->text(), righe, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le prestazioni disponibili.\n") + errore, mtError, mbOK, 0);
    ModDisponibili->imposta(std::move(righe));
    if (ModDisponibili->rowCount() > 0)
        gDisponibili->setCurrentIndex(ModDisponibili->index(0, 0));
    // Same sampling as in AggiornaTabBranche: the longest description, cut to 40 characters,
    // stands for the column's width.
    QString piuLunga;
    for (const RigaPrestazione &r : ModDisponibili->righe())
        if (r.Descrizione.size() > piuLunga.size())
            piuLunga = r.Descrizione.left(40);
    ColonnaAdattata colDisponibili;
    colDisponibili.elastica = true;
    colDisponibili.caratteriMassimi = 40;
    colDisponibili.testoPiuLargo = piuLunga;
    AdattaColonne(gDisponibili, {colDisponibili});
}

void TfrmPersonalizzaPrestazioni::sbNuovoClick()
{
    const EsitoCatalogo esito = NuovoGruppo(m_db);
    if (!esito.riuscito()) {
        mostra(esito);
        return;
    }
    // The group is already created at this point, and chiave is its id. Leaving the name editor
    // without a change keeps the group as NuovoGruppo made it; a typed name is saved through
    // gruppoModificato.
    riempiGruppi(esito.chiave.toInt());
    // Ready for typing the name.
    gGruppi->setFocus();
    gGruppi->edit(gGruppi->currentIndex());
}

void TfrmPersonalizzaPrestazioni::sbEliminaClick()
{
    const int riga = gGruppi->currentIndex().row();
    if (riga < 0 || riga >= m_gruppi.size())
        return;
    if (MessaggioDlg(kEliminaGruppo, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const EsitoCatalogo esito = EliminaGruppo(m_db, RigaLettaGruppo(m_gruppi[riga]));
    mostra(esito);
    // The neighbour is taken by id, before riempiGruppi rereads m_gruppi, because positions shift
    // after a deletion. Of three groups, deleting row 1 selects the one from row 2, deleting row 2
    // the one from row 1; deleting a single group gives 0.
    const int vicino = riga + 1 < m_gruppi.size() ? m_gruppi[riga + 1].IDGruppo : (riga > 0 ? m_gruppi[riga - 1].IDGruppo : 0);
    riempiGruppi(esito.riuscito() ? vicino : m_gruppi[riga].IDGruppo);
}

void TfrmPersonalizzaPrestazioni::sbIncludiClick()
{
    const int gruppo = GruppoCorrente();
    const RigaPrestazione *riga = ModDisponibili->riga(gDisponibili->currentIndex().row());
    if (gruppo <= 0 || !riga)
        return;
    // riga belongs to the available list, which the refresh replaces, so it must not be used after
    // it. The refresh also runs when the addition fails, bringing both lists back in line with the
    // archive.
    mostra(AggiungiMembro(m_db, gruppo, riga->CodicePrestazione));
    AggiornaPrestazionidisponibili();
}

void TfrmPersonalizzaPrestazioni::sbEscludiClick()
{
    const int gruppo = GruppoCorrente();
    const int riga = gMembri->currentIndex().row();
    // m_membri and the member rows are rebuilt together, so the row number picks the matching
    // entry; the check covers an empty group, where the row is -1.
    if (gruppo <= 0 || riga < 0 || riga >= m_membri.size())
        return;
    mostra(RimuoviMembro(m_db, RigaLettaMembro(gruppo, m_membri[riga])));
    AggiornaPrestazionidisponibili();
}

void ApriPersonalizzaPrestazioni()
{
    // Without an open connection the window does not appear and no message is given. The pointer
    // is tested first because the connection test goes through it.
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    TfrmPersonalizzaPrestazioni finestra(frmDatiStile->cnCartellaClinica(), QApplication::activeWindow());
    finestra.exec();
}
