/*
 * Shows a choice of tables beside a grid with the rows of the chosen one, and lets the user add,
 * edit and delete rows. Choosing a table points TabValori at it and reads it; the grid is then
 * filled from TabValori in the same order, so a grid row number is also a TabValori row number.
 * New and edited rows are written by TfrmModificaPersTabelle through that same TabValori, while
 * deletions are made here. After a change the table is read again, the grid refilled and the
 * selection restored by key.
 */
#include "core/tabelle/FrmPersTabelle.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "core/tabelle/FrmModificaPersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Entries of a list are short names: up to this many letters they show
// whole, a longer text its start.
constexpr int kCaratteriTestoBreve = 50;

const QString kNessunDato = QStringLiteral("Nessun dato selezionato!");
const QString kConfermaElimina = QStringLiteral(
    "Attenzione. L'eliminazione di una voce può causare una perdita di dati in altre sezioni del programma che fanno "
    "riferimento a questa tabella. Eliminare la voce selezionata ?");

} // namespace

// Shared with the edit dialog. Success shows nothing, a database failure shows as an error, and
// every other refusal as a warning.
void mostraEsito(const EsitoTabella &esito)
{
    if (esito.riuscito())
        return;
    MessaggioDlg(esito.messaggio, esito.tipo == EsitoTabella::ErroreDatabase ? mtError : mtWarning, mbOK, 0);
}

// Takes the variant from the program's own setting; the other constructor lets the caller choose
// it.
TfrmPersTabelle::TfrmPersTabelle(TfrmDatiStile &dati, QWidget *parent)
    : QDialog(parent)
    , m_dati(dati)
{
    costruisci(IsVarianteOccupazionale());
}

TfrmPersTabelle::TfrmPersTabelle(TfrmDatiStile &dati, bool occupazionale, QWidget *parent)
    : QDialog(parent)
    , m_dati(dati)
{
    costruisci(occupazionale);
}

TfrmPersTabelle::~TfrmPersTabelle() = default;

// The common part of both constructors. The widgets and the list of tables must be in place before
// the first table is loaded at the end.
void TfrmPersTabelle::costruisci(bool occupazionale)
{
    setObjectName(QStringLiteral("frmPersTabelle"));
    setWindowTitle(QStringLiteral("Personalizzazione Tabelle"));

    lbTabelle = new QListWidget(this);
    lbTabelle->setObjectName(QStringLiteral("lbTabelle"));
    m_modello = new QStandardItemModel(0, 3, this);
    Griglia = new QTableView(this);
    MostraTestoElencoVuoto(Griglia);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setModel(m_modello);
    // Cells are never edited in place: a double click opens the edit dialog, where the checks are
    // made.
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control instead of walking through its cells.
    Griglia->setTabKeyNavigation(false);
    Griglia->setWordWrap(false);
    Griglia->verticalHeader()->hide();
    Griglia->horizontalHeader()->setSectionsClickable(false);
    connect(Griglia, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            btModificaClick();
    });

    btNuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    btNuovo->setObjectName(QStringLiteral("btNuovo"));
    btNuovo->setToolTip(QStringLiteral("Nuova voce"));
    btModifica = new QPushButton(QStringLiteral("Modifica"), this);
    btModifica->setObjectName(QStringLiteral("btModifica"));
    btModifica->setToolTip(QStringLiteral("Modifica la voce"));
    btElimina = new QPushButton(QStringLiteral("Elimina"), this);
    btElimina->setObjectName(QStringLiteral("btElimina"));
    btElimina->setToolTip(QStringLiteral("Elimina la voce"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    // A dialog hands Enter to an auto-default button when it has no other default; with the
    // property off, Enter in the list or grid does not set off one of these.
    for (QPushButton *b : {btNuovo, btModifica, btElimina, btChiudi})
        b->setAutoDefault(false);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmPersTabelle::btNuovoClick);
    connect(btModifica, &QPushButton::clicked, this, &TfrmPersTabelle::btModificaClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmPersTabelle::btEliminaClick);
    connect(btChiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(btNuovo);
    pulsanti->addWidget(btModifica);
    pulsanti->addWidget(btElimina);
    pulsanti->addStretch();
    pulsanti->addWidget(btChiudi);
    auto *destra = new QVBoxLayout;
    destra->addWidget(Griglia, 1);
    destra->addLayout(pulsanti);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lbTabelle);
    layout->addLayout(destra, 1);

    CollegaAiuto(this, kContestoAiuto);

    // The names are added in the order of ElencoTabelle, so the list's current row serves directly
    // as an index into it. Sorting the list widget alone would open the wrong table.
    ElencoTabelle = CreaElencoTabelle(occupazionale);
    for (const TInfoTabella &t : std::as_const(ElencoTabelle))
        lbTabelle->addItem(t.Descrizione);
    // Every list's name whole, beside a scroll bar.
    const QAbstractItemView *voci = lbTabelle;
    // For example, a widest name of 200 pixels, a frame of 1 and a scroll bar of 16 give 200 + 2 +
    // 16 = 218.
    lbTabelle->setFixedWidth(voci->sizeHintForColumn(0) + 2 * lbTabelle->frameWidth()
                             + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lbTabelle->verticalScrollBar()));
    // The first row is chosen before the signal is connected, so the direct call below loads the
    // table once; connected earlier, it would be read twice.
    lbTabelle->setCurrentRow(0);
    ImpostaTabellaCorrente();
    connect(lbTabelle, &QListWidget::currentRowChanged, this, &TfrmPersTabelle::ImpostaTabellaCorrente);
    resize(760, 480);
}

const TInfoTabella &TfrmPersTabelle::TabellaCorrente() const
{
    return TabValori.info();
}

void TfrmPersTabelle::ImpostaTabellaCorrente()
{
    // The current row is -1 when nothing is selected; the table already open then stays as it is.
    const int indice = lbTabelle->currentRow();
    if (indice < 0 || indice >= ElencoTabelle.size())
        return;
    const TInfoTabella &info = ElencoTabelle[indice];
    // The table's Lookups flag decides which of the two connections it is read through.
    TabValori.Imposta(info, info.Lookups ? m_dati.cnLookups() : m_dati.cnCartellaClinica());
    QStringList titoli;
    for (int c = 0; c < 3; ++c) {
        titoli << (c < info.NumeroCampi ? info.Campi[c].Titolo : QString());
        // Set for all three columns each time, because a column hidden for the previous table may
        // be needed by this one.
        Griglia->setColumnHidden(c, c >= info.NumeroCampi);
    }
    m_modello->setHorizontalHeaderLabels(titoli);
    QString errore;
    if (!TabValori.Apri(&errore)) {
        // The grid is refilled before the message, so it already follows TabValori while the box
        // waits for an answer.
        riempiGriglia();
        MessaggioDlg(QStringLiteral("Impossibile leggere la tabella \"%1\":\n%2").arg(info.Descrizione, errore), mtError, mbOK, 0);
        return;
    }
    riempiGriglia();
    SelezionaChiave(TabValori.chiave(0));
}

void TfrmPersTabelle::riempiGriglia()
{
    // Removing the rows rather than clearing the model keeps the headings and the column count.
    // The current row is lost with them, so a caller that wants one selects it afterwards.
    m_modello->removeRows(0, m_modello->rowCount());
    const TInfoTabella &info = TabValori.info();
    for (int r = 0; r < TabValori.righe(); ++r) {
        QList<QStandardItem *> riga;
        // Unused columns get an empty item too, so each row matches the model's three columns.
        for (int c = 0; c < 3; ++c) {
            auto *cella = new QStandardItem;
            cella->setEditable(false);
            if (c < info.NumeroCampi) {
                const TInfoCampo &campo = info.Campi[c];
                if (campo.CheckBox) {
                    cella->setCheckState(TabValori.valore(r, c).toBool() ? Qt::Checked : Qt::Unchecked);
                    // The box only displays the value: without this flag a click cannot toggle it
                    // and leave the grid at odds with the table.
                    cella->setFlags(cella->flags() & ~Qt::ItemIsUserCheckable);
                } else {
                    cella->setText(TestoCella(r, c));
                    if (campo.Importo)
                        cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
            }
            riga << cella;
        }
        m_modello->appendRow(riga);
    }
    adattaColonne();
}

void TfrmPersTabelle::adattaColonne()
{
    // The last text column stretches; a text of hundreds of letters shows
    // its start rather than widening the window beyond reason. Fees and
    // check boxes take what they show, a set width stays the least.
    const TInfoTabella &info = TabValori.info();
    // Ends as the last column that is neither a check box nor an amount: text, text, amount gives
    // 1. It stays -1 when there is none, and then no column stretches.
    int elastica = -1;
    for (int c = 0; c < info.NumeroCampi; ++c)
        if (!info.Campi[c].CheckBox && !info.Campi[c].Importo)
            elastica = c;
    QList<ColonnaAdattata> colonne;
    for (int c = 0; c < info.NumeroCampi; ++c) {
        const TInfoCampo &campo = info.Campi[c];
        ColonnaAdattata colonna;
        colonna.colonna = c;
        colonna.elastica = c == elastica;
        colonna.larghezzaMinima = campo.LarghezzaMinima;
        // A field limited to 50 letters gets no cap, one limited to 200 is measured on 50 at most.
        if (!campo.CheckBox && !campo.Importo && campo.LunghezzaMassima > kCaratteriTestoBreve)
            colonna.caratteriMassimi = kCaratteriTestoBreve;
        colonne << colonna;
    }
    AdattaColonne(Griglia, colonne);
}

// Gives a cell's value as text, and an empty string for a column the table does not have.
// riempiGriglia draws check boxes itself and asks here only for the other fields.
QString TfrmPersTabelle::TestoCella(int riga, int colonna) const
{
    const TInfoTabella &info = TabValori.info();
    if (colonna < 0 || colonna >= info.NumeroCampi)
        return QString();
    const TInfoCampo &campo = info.Campi[colonna];
    const QVariant v = TabValori.valore(riga, colonna);
    if (campo.CheckBox)
        return v.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    // Amounts are whole numbers of ten-thousandths: 125000 becomes 12.5. Dividing by a
    // floating-point number keeps the decimals.
    if (campo.Importo)
        return FormattaNumero(v.toLongLong() / 10000.0);
    return v.toString();
}

// Relies on the grid having been filled in TabValori's row order. Without a current row the key is
// invalid, which the callers test for.
QVariant TfrmPersTabelle::ChiaveCorrente() const
{
    const QModelIndex indice = Griglia->currentIndex();
    return indice.isValid() ? TabValori.chiave(indice.row()) : QVariant();
}

void TfrmPersTabelle::SelezionaChiave(const QVariant &chiave)
{
    // A key that is not among the rows leaves the current selection alone.
    const int riga = TabValori.rigaDiChiave(chiave);
    if (riga < 0)
        return;
    const QModelIndex indice = m_modello->index(riga, 0);
    Griglia->setCurrentIndex(indice);
    Griglia->scrollTo(indice);
}

// Reads the table again and selects the given key, or, if that row is gone, the one now at
// rigaRiserva.
void TfrmPersTabelle::rileggi(const QVariant &chiave, int rigaRiserva)
{
    QString errore;
    if (!TabValori.Apri(&errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere la tabella \"%1\":\n%2").arg(TabValori.info().Descrizione, errore),
                     mtError, mbOK, 0);
    riempiGriglia();
    // With four rows left, a reserve row of 2 selects row 2, while 4, the place of a deleted last
    // row, is brought down to 3.
    SelezionaChiave(TabValori.rigaDiChiave(chiave) >= 0 ? chiave : TabValori.chiave(qMin(rigaRiserva, TabValori.righe() - 1)));
}

void TfrmPersTabelle::apriDialogo(bool modifica)
{
    // Key and row are noted before the dialog runs, because rileggi empties the grid and the old
    // position could not be found afterwards. With no current row the index gives -1, raised here
    // to 0.
    const QVariant corrente = ChiaveCorrente();
    const int riga = qMax(0, Griglia->currentIndex().row());
    TfrmModificaPersTabelle dialogo(*this, modifica, this);
    // The result of exec is not needed: Chiave and ModificataAltrove tell what happened. Chiave is
    // tested first, so a save that succeeds after a refusal selects the written row. When neither
    // is set nothing is read again.
    dialogo.exec();
    // After a refusal the rows another workstation changed are shown as
    // they are now, so that the entry can be edited again.
    if (dialogo.Chiave.isValid())
        rileggi(dialogo.Chiave);
    else if (dialogo.ModificataAltrove)
        rileggi(corrente, riga);
}

void TfrmPersTabelle::btNuovoClick()
{
    // A list that cannot take another entry says so before anything is typed.
    const EsitoTabella ammesso = TabValori.PuoAggiungere();
    if (!ammesso.riuscito()) {
        mostraEsito(ammesso);
        return;
    }
    apriDialogo(false);
}

void TfrmPersTabelle::btModificaClick()
{
    // Also reached by a double click in the grid. The dialog looks up its row by this key, so it
    // must not open in edit mode without one.
    if (!ChiaveCorrente().isValid()) {
        MessaggioDlg(kNessunDato, mtInformation, mbOK, 0);
        return;
    }
    apriDialogo(true);
}

void TfrmPersTabelle::btEliminaClick()
{
    const QVariant chiave = ChiaveCorrente();
    if (!chiave.isValid())
        return;
    // Asked before the confirmation, so the user does not confirm a deletion that the table would
    // refuse anyway.
    const EsitoTabella ammesso = TabValori.PuoEliminare();
    if (!ammesso.riuscito()) {
        mostraEsito(ammesso);
        return;
    }
    if (MessaggioDlg(kConfermaElimina, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // Taken before the deletion, while the grid still shows the row; rileggi uses it to choose the
    // next selection.
    const int riga = Griglia->currentIndex().row();
    const EsitoTabella esito = TabValori.Elimina(chiave);
    if (!esito.riuscito()) {
        mostraEsito(esito);
        // Changed or deleted elsewhere: the list shows the rows as they are now.
        if (esito.tipo == EsitoTabella::ModificataAltrove)
            rileggi(chiave, riga);
        return;
    }
    // The row that took the deleted one's place, or the new last one.
    rileggi(QVariant(), riga);
}

void ApriPersTabelle()
{
    // Does nothing unless the data module exists and is connected; the pointer is tested first
    // because it is dereferenced right after.
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    // The second argument is a widget pointer, so this is the constructor that finds out the
    // variant by itself. The window lives on the stack, and exec holds it until it is closed.
    TfrmPersTabelle finestra(*frmDatiStile, QApplication::activeWindow());
    finestra.exec();
}
