/*
 * Edits one job role directly in the database. The constructor inserts the row first when the role
 * is new, keeps what it read in m_riga and calls Aggiorna, which loads the risks and exams into
 * m_rischi and m_esami and refills the two grids. Adding or deleting a risk and ticking an exam
 * write at once, while the name is written by done as the window closes. m_trovata governs the
 * writing: if the row was not read, the risk buttons are disabled and done saves nothing.
 */
#include "practice/aziende/FrmModificaMansione.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kAlmenoUnRischio = QStringLiteral("E' necessario inserire ulmeno un rischio !");
const QString kConfermaElimina = QStringLiteral("Vuoi eliminare il rischio selezionato con i relativi esaemi ?");
// The risk list shows the start of a description.
constexpr int kCaratteriRischio = 20;

// Tab leaves the grid for the next control instead of walking through its cells. One whole row is
// selected at a time, so the current index is enough to tell which risk a command applies to. The
// view does not own the model: the dialog is the parent of both.
QTableView *creaGriglia(QWidget *genitore, QStandardItemModel *modello)
{
    auto *vista = new QTableView(genitore);
    MostraTestoElencoVuoto(vista);
    vista->setModel(modello);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    vista->setTabKeyNavigation(false);
    vista->setWordWrap(false);
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->setSectionsClickable(false);
    return vista;
}
} // namespace

// The database work comes last because it needs the finished window: the row fills DBDescrizione,
// m_trovata sets the buttons and Aggiorna writes into both grids. For a new role the id passed in
// is replaced by the one NuovaMansione gives back, which the caller can read from IDMansione once
// the window has closed.
TfrmModificaMansione::TfrmModificaMansione(const QSqlDatabase &db, int idReparto, bool inModifica, int idMansione,
                                           QWidget *parent)
    : QDialog(parent)
    , InModifica(inModifica)
    , IDMansione(idMansione)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmModificaMansione"));
    setWindowTitle(QStringLiteral("Modifica Mansione"));

    auto *etichetta = new QLabel(QStringLiteral("Descrizione della Mansione"), this);
    DBDescrizione = new QLineEdit(this);
    DBDescrizione->setObjectName(QStringLiteral("DBDescrizione"));
    DBDescrizione->setMaxLength(kLunghezzaDescrizioneMansione);
    etichetta->setBuddy(DBDescrizione);

    m_modelloRischi = new QStandardItemModel(0, 1, this);
    m_modelloRischi->setHorizontalHeaderLabels({QStringLiteral("Rischio")});
    GrigliaRischi = creaGriglia(this, m_modelloRischi);
    GrigliaRischi->setObjectName(QStringLiteral("GrigliaRischi"));
    GrigliaRischi->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_modelloEsami = new QStandardItemModel(0, 3, this);
    m_modelloEsami->setHorizontalHeaderLabels(
        {QStringLiteral("Abilit."), QStringLiteral("Esami della Mansione"), QStringLiteral("Periodicità")});
    GrigliaEsami = creaGriglia(this, m_modelloEsami);
    GrigliaEsami->setObjectName(QStringLiteral("GrigliaEsami"));
    // This stops text editing only. A click or the space bar still toggles the checkboxes, because
    // the item delegate handles those before the edit triggers are considered.
    GrigliaEsami->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The handler is connected before the grid is first filled, so it needs m_caricamento to tell
    // the user's ticks from changes made during loading.
    connect(m_modelloEsami, &QStandardItemModel::itemChanged, this, &TfrmModificaMansione::abilitazioneCambiata);

    sbNuovoRischio = new QPushButton(QStringLiteral("Nuovo"), this);
    sbNuovoRischio->setObjectName(QStringLiteral("sbNuovoRischio"));
    sbNuovoRischio->setToolTip(QStringLiteral("Aggiungi un rischio"));
    sbEliminaRischio = new QPushButton(QStringLiteral("Elimina"), this);
    sbEliminaRischio->setObjectName(QStringLiteral("sbEliminaRischio"));
    sbEliminaRischio->setToolTip(QStringLiteral("Elimina il rischio"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the name field
    // would then press one of them.
    for (QPushButton *b : {sbNuovoRischio, sbEliminaRischio, btChiudi})
        b->setAutoDefault(false);
    connect(sbNuovoRischio, &QPushButton::clicked, this, &TfrmModificaMansione::sbNuovoRischioClick);
    connect(sbEliminaRischio, &QPushButton::clicked, this, &TfrmModificaMansione::sbEliminaRischioClick);
    connect(btChiudi, &QPushButton::clicked, this, &TfrmModificaMansione::btChiudiClick);

    auto *comandiRischi = new QHBoxLayout;
    comandiRischi->addWidget(sbNuovoRischio);
    comandiRischi->addWidget(sbEliminaRischio);
    comandiRischi->addStretch();
    auto *colonnaRischi = new QVBoxLayout;
    colonnaRischi->addWidget(GrigliaRischi, 1);
    colonnaRischi->addLayout(comandiRischi);
    auto *griglie = new QHBoxLayout;
    griglie->addLayout(colonnaRischi, 1);
    griglie->addWidget(GrigliaEsami, 2);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(etichetta);
    layout->addWidget(DBDescrizione);
    layout->addLayout(griglie, 1);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, kContestoAiuto);
    resize(760, 440);

    QString errore;
    // A new role needs its row now, since risks are added to it by id. If the insert fails the id
    // goes back to 0, which skips the read below and makes Aggiorna query nothing.
    if (!InModifica && !NuovaMansione(m_db, idReparto, &IDMansione, &errore)) {
        IDMansione = 0;
        MessaggioDlg(QStringLiteral("Impossibile creare la mansione:\n%1").arg(errore), mtError, mbOK, 0);
    }
    // m_riga is the row as first read. done passes it to SalvaDescrizione with the typed name, so
    // it must keep these values until the save.
    if (IDMansione > 0 && !LeggiRigaMansione(m_db, IDMansione, &m_riga, &m_trovata, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere la mansione:\n%1").arg(errore), mtError, mbOK, 0);
    DBDescrizione->setText(m_riga.valore(QStringLiteral("Descrizione")).toString());
    sbNuovoRischio->setEnabled(m_trovata);
    sbEliminaRischio->setEnabled(m_trovata);
    Aggiorna(0);
}

// Rereads both lists and rebuilds both grids. A nonzero idRischioMansione asks for that risk to
// become the current row; with 0, or an id no longer in the list, the selection stays at about the
// same position.
void TfrmModificaMansione::Aggiorna(int idRischioMansione)
{
    m_caricamento = true;
    QString errore;
    // The exams are read only if the risks were read, so one failure gives one message.
    if (IDMansione > 0
        && (!CaricaRischiMansione(m_db, IDMansione, &m_rischi, &errore) || !CaricaEsamiMansione(m_db, IDMansione, &m_esami, &errore))) {
        MessaggioDlg(QStringLiteral("Impossibile leggere i rischi della mansione:\n%1").arg(errore), mtError, mbOK, 0);
    }
    // The position must be taken before the rows are removed, since emptying the model loses the
    // current index. With no current row, -1 becomes 0.
    const int rigaRischio = qMax(0, GrigliaRischi->currentIndex().row());
    m_modelloRischi->removeRows(0, m_modelloRischi->rowCount());
    int corrente = -1;
    for (const RischioDellaMansione &r : std::as_const(m_rischi)) {
        // The cell keeps the first 20 characters and the tooltip the whole text: "Movimentazione
        // manuale dei carichi" appears as "Movimentazione manua".
        auto *cella = new QStandardItem(r.descrizione.left(kCaratteriRischio));
        cella->setToolTip(r.descrizione);
        cella->setData(r.idRischioMansione, Qt::UserRole);
        // The cell is not in the model yet, so the row count is the index it is about to get.
        if (r.idRischioMansione == idRischioMansione)
            corrente = m_modelloRischi->rowCount();
        m_modelloRischi->appendRow(cella);
    }
    // The old position is capped at the last row. With three risks and the last one (row 2)
    // deleted, two remain and qMin(2, 1) selects row 1.
    if (!m_rischi.isEmpty())
        GrigliaRischi->setCurrentIndex(
            m_modelloRischi->index(corrente >= 0 ? corrente : qMin(rigaRischio, int(m_rischi.size()) - 1), 0));

    m_modelloEsami->removeRows(0, m_modelloEsami->rowCount());
    // Rows are appended in the order of m_esami, and abilitazioneCambiata uses the row number as
    // an index into that list. Sorting or filtering the grid alone would make a tick change the
    // wrong exam.
    for (const EsameDellaMansione &e : std::as_const(m_esami)) {
        auto *abilitato = new QStandardItem;
        abilitato->setCheckable(true);
        abilitato->setEditable(false);
        abilitato->setCheckState(e.abilitato ? Qt::Checked : Qt::Unchecked);
        abilitato->setData(e.id, Qt::UserRole);
        auto *esame = new QStandardItem(e.esame);
        esame->setEditable(false);
        auto *periodicita = new QStandardItem(e.periodicita);
        periodicita->setEditable(false);
        m_modelloEsami->appendRow({abilitato, esame, periodicita});
    }
    ColonnaAdattata rischio;
    rischio.elastica = true;
    AdattaColonne(GrigliaRischi, {rischio});
    ColonnaAdattata spunta;
    spunta.colonna = colAbilitato;
    ColonnaAdattata esame;
    esame.colonna = colEsame;
    esame.elastica = true;
    esame.caratteriMassimi = 50;
    ColonnaAdattata periodicita;
    periodicita.colonna = colPeriodicita;
    AdattaColonne(GrigliaEsami, {spunta, esame, periodicita});
    m_caricamento = false;
}

void TfrmModificaMansione::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not move the window or take the focus from the field in use.
    if (evento->spontaneous())
        return;
    CentraFinestra(this);
    DBDescrizione->setFocus();
}

// Writes a tick as soon as it is made. If the write is refused, Aggiorna rebuilds the grid so that
// it does not show a state that was not stored. That call deletes cella and reloads m_esami, so
// neither cella nor the esame reference may be used after it.
void TfrmModificaMansione::abilitazioneCambiata(QStandardItem *cella)
{
    if (m_caricamento || cella->column() != colAbilitato)
        return;
    const int riga = cella->row();
    if (riga < 0 || riga >= m_esami.size())
        return;
    EsameDellaMansione &esame = m_esami[riga];
    const bool abilitato = cella->checkState() == Qt::Checked;
    // The signal reports any change to the item, not just its check state. If the state matches
    // the list there is nothing to write.
    if (abilitato == esame.abilitato)
        return;
    QString errore;
    bool altrove = false;
    // The old value goes along with the new one, and altrove separates a conflict with another
    // change from a plain failure. The list takes the new value only after the write succeeds, so
    // it keeps matching the database.
    if (ImpostaAbilitato(m_db, esame.id, esame.abilitato, abilitato, &errore, &altrove)) {
        esame.abilitato = abilitato;
        return;
    }
    if (altrove)
        MessaggioDlg(errore, mtWarning, mbOK, 0);
    else
        MessaggioDlg(QStringLiteral("Impossibile salvare l'esame della mansione:\n%1").arg(errore), mtError, mbOK, 0);
    // The exams as they are now.
    Aggiorna(IDCorrenteRischio());
}

// Gives 0 when no row is current; callers treat 0 or less as nothing selected.
int TfrmModificaMansione::IDCorrenteRischio() const
{
    const QModelIndex i = GrigliaRischi->currentIndex();
    return i.isValid() ? i.data(Qt::UserRole).toInt() : 0;
}

void TfrmModificaMansione::sbNuovoRischioClick()
{
    if (IDMansione <= 0)
        return;
    TfrmSelezioneSemplice selezione(this);
    selezione.Connessione = m_db;
    selezione.Tabella = QStringLiteral("[Rischi]");
    selezione.Titolo = QStringLiteral("Selezione Rischio");
    selezione.CampoID = QStringLiteral("IDRischio");
    selezione.CampoDescrizione = QStringLiteral("Descrizione");
    selezione.TitoloColonna = QStringLiteral("Rischio");
    selezione.resize(350, selezione.height());
    selezione.ID = 0;
    selezione.ImpostaCaratteristiche();
    selezione.exec();
    // Leaving the selection without confirming, or without a valid id, changes nothing.
    if (!selezione.Confermato || selezione.ID <= 0)
        return;
    QString errore;
    int id = 0;
    if (!AggiungiRischioMansione(m_db, IDMansione, selezione.ID, &id, &errore))
        MessaggioDlg(QStringLiteral("Impossibile aggiungere il rischio alla mansione:\n%1").arg(errore), mtError, mbOK, 0);
    // Selects the risk just added and reads the exams again along with the risks. If id is still 0
    // after a failure, the selection stays where it was.
    Aggiorna(id);
}

// The row is read after the user confirms, so the deletion works on its present contents and not
// on what the grid loaded earlier.
void TfrmModificaMansione::sbEliminaRischioClick()
{
    const int id = IDCorrenteRischio();
    if (id <= 0)
        return;
    if (MessaggioDlg(kConfermaElimina, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    RigaLetta riga;
    bool trovata = false;
    QString errore;
    bool altrove = false;
    if (!LeggiRigaRischioMansione(m_db, id, &riga, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile eliminare il rischio:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    // A row that is already gone never reaches EliminaRischioMansione and gets the same warning as
    // a conflict found during the deletion. The list is reloaded in either case.
    if (!trovata || !EliminaRischioMansione(m_db, riga, &errore, &altrove)) {
        if (!trovata || altrove)
            MessaggioDlg(MessaggioEliminazioneAltrove(riga), mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile eliminare il rischio:\n%1").arg(errore), mtError, mbOK, 0);
    }
    Aggiorna(0);
}

// The rule applies only if the role was read. Without its row the risk buttons are disabled, so
// insisting on a risk would leave this button unable to close the window.
void TfrmModificaMansione::btChiudiClick()
{
    if (m_trovata && m_rischi.isEmpty()) {
        MostraMessaggio(kAlmenoUnRischio);
        return;
    }
    accept();
}

// Accepting, pressing Esc and using the close box all end here, so the name is saved whichever way
// the window is closed. Returning without calling QDialog::done keeps the window open with the
// typed name in place.
void TfrmModificaMansione::done(int risultato)
{
    if (m_trovata) {
        QString errore;
        bool altrove = false;
        if (!SalvaDescrizione(m_db, m_riga, DBDescrizione->text(), &errore, &altrove)) {
            if (!altrove) {
                MessaggioDlg(QStringLiteral("Impossibile salvare la mansione:\n%1").arg(errore), mtError, mbOK, 0);
                return;
            }
            MessaggioDlg(errore, mtWarning, mbOK, 0);
            // Replaces the outdated m_riga, so the next attempt to close compares against the
            // current row instead of meeting the same conflict again. If the row has been deleted,
            // m_trovata lets the window close without saving.
            LeggiRigaMansione(m_db, IDMansione, &m_riga, &m_trovata, &errore);
            return;
        }
    }
    QDialog::done(risultato);
}
