/*
 * Fills and runs the dialog that edits a risk and its exams. The constructor builds the widgets
 * and connections, then ImpostaControlli reads the archive and has aggiungiRiga put the exams into
 * m_esami, whose cells carry codes under custom roles beside the text shown. Edits stay in the
 * fields and the model until Salva gathers them into m_modifica, next to the rows as they were
 * read, and hands that to SalvaRischio. Modificato records that something was changed, while
 * m_caricamento keeps the code's own filling of the grid from counting as a change.
 */
#include "practice/rischi/FrmModificaRischiario.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The periodicity column is a fixed drop-down list of the periodicities.
class DelegatoPeriodicita : public QStyledItemDelegate
{
public:
    DelegatoPeriodicita(const QList<QPair<int, QString>> &periodicita, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_periodicita(periodicita)
    {
    }

    // The list position carries no meaning: the periodicity's id travels as the entry's user data,
    // and setEditorData and setModelData work with that.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cmbPeriodicita"));
        combo->setMaxVisibleItems(10);
        for (const auto &[id, descrizione] : m_periodicita)
            combo->addItem(descrizione, id);
        return combo;
    }

    // Finds the entry by id, not by text. A cell without a periodicity converts to 0; when the
    // list has no such code, findData gives -1 and the combo opens with nothing chosen.
    void setEditorData(QWidget *editor, const QModelIndex &indice) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findData(indice.data(TfrmModificaRischiario::RuoloIDPeriodicita).toInt()));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *modello, const QModelIndex &indice) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // Leaving the combo with nothing chosen keeps the cell as it was, instead of storing a 0
        // made from empty data.
        if (combo->currentIndex() < 0)
            return;
        const int id = combo->currentData().toInt();
        // Picking the periodicity the cell already has writes nothing, so opening the list just to
        // look at it does not count as a change.
        if (indice.data(TfrmModificaRischiario::RuoloIDPeriodicita) == QVariant(id))
            return;
        // Id and text are separate data of the same cell and must be written together:
        // EsamiInGriglia reads back the id, while the user sees the text.
        modello->setData(indice, id, TfrmModificaRischiario::RuoloIDPeriodicita);
        modello->setData(indice, combo->currentText(), Qt::DisplayRole);
    }

private:
    // A reference, not a copy: the dialog creates the delegate while its list is still empty and
    // loads the periodicities afterwards, so a copy would offer no choices. The list has to stay
    // alive as long as editors can be opened.
    const QList<QPair<int, QString>> &m_periodicita;
};
} // namespace

// Looks the code up in the list and gives its text. A code the list does not hold gives an empty
// text too: with codes 1 and 2 loaded, 2 finds its description and 3 finds nothing.
QString DescrizionePeriodicita(const QList<QPair<int, QString>> &periodicita, const QVariant &id)
{
    // Tested first because a null converts to 0 and would otherwise match an entry with code 0.
    if (id.isNull())
        return QString();
    for (const auto &[codice, descrizione] : periodicita)
        if (codice == id.toInt())
            return descrizione;
    return QString();
}

// For a new risk the id passed in is dropped and IDRischio starts at 0, so a caller may pass
// whatever risk is current in its list. The real id arrives with a successful Salva.
TfrmModificaRischiario::TfrmModificaRischiario(const QSqlDatabase &db, bool inModifica, int idRischio, QWidget *parent)
    : TDialogoModifica(parent)
    , InModifica(inModifica)
    , IDRischio(inModifica ? idRischio : 0)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmModificaRischiario"));
    setWindowTitle(QStringLiteral("Modifica Rischio"));

    auto *lblCodice = new QLabel(QStringLiteral("Codice"), this);
    DBCodice = new QLineEdit(this);
    DBCodice->setObjectName(QStringLiteral("DBCodice"));
    DBCodice->setMaxLength(kLunghezzaCodiceRischio);
    lblCodice->setBuddy(DBCodice);
    auto *lblDescrizione = new QLabel(QStringLiteral("Descrizione"), this);
    DBDescrizione = new QLineEdit(this);
    DBDescrizione->setObjectName(QStringLiteral("DBDescrizione"));
    DBDescrizione->setMaxLength(kLunghezzaDescrizioneRischio);
    lblDescrizione->setBuddy(DBDescrizione);
    // textEdited fires for typing but not for setText, so loading the two fields needs no guard.
    connect(DBCodice, &QLineEdit::textEdited, this, [this] { Modificato = true; });
    connect(DBDescrizione, &QLineEdit::textEdited, this, [this] { Modificato = true; });

    m_esami = new QStandardItemModel(0, 2, this);
    m_esami->setHorizontalHeaderLabels({QStringLiteral("Esame"), QStringLiteral("Periodicità")});
    // Unlike textEdited, dataChanged also fires when code writes a cell, hence the flag. Adding or
    // removing rows does not fire it, so SBNewClick and SBDelClick set Modificato themselves.
    connect(m_esami, &QStandardItemModel::dataChanged, this, [this] {
        if (!m_caricamento)
            Modificato = true;
    });
    GrigliaEsami = new QTableView(this);
    MostraTestoElencoVuoto(GrigliaEsami);
    GrigliaEsami->setObjectName(QStringLiteral("GrigliaEsami"));
    GrigliaEsami->setModel(m_esami);
    GrigliaEsami->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrigliaEsami->setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click is enough to open the periodicity list. The exam cells stay closed to typing
    // because aggiungiRiga makes them not editable.
    GrigliaEsami->setEditTriggers(QAbstractItemView::AllEditTriggers);
    GrigliaEsami->setWordWrap(false);
    GrigliaEsami->verticalHeader()->hide();
    GrigliaEsami->horizontalHeader()->setSectionsClickable(false);
    GrigliaEsami->setItemDelegateForColumn(colPeriodicita, new DelegatoPeriodicita(m_periodicita, GrigliaEsami));

    SBNew = new QPushButton(QStringLiteral("Nuovo"), this);
    SBNew->setObjectName(QStringLiteral("SBNew"));
    SBNew->setToolTip(QStringLiteral("Nuovo esame"));
    SBDel = new QPushButton(QStringLiteral("Elimina"), this);
    SBDel->setObjectName(QStringLiteral("SBDel"));
    SBDel->setToolTip(QStringLiteral("Elimina l'esame"));
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Without this, QDialog would let Enter in a text field press one of these buttons.
    for (QPushButton *b : {SBNew, SBDel, btConferma, btAnnulla})
        b->setAutoDefault(false);
    connect(SBNew, &QPushButton::clicked, this, &TfrmModificaRischiario::SBNewClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmModificaRischiario::SBDelClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaRischiario::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaRischiario::btAnnullaClick);

    auto *campi = new QGridLayout;
    campi->addWidget(lblCodice, 0, 0);
    campi->addWidget(DBCodice, 0, 1);
    campi->addWidget(lblDescrizione, 1, 0);
    campi->addWidget(DBDescrizione, 1, 1);
    auto *comandiEsami = new QHBoxLayout;
    comandiEsami->addWidget(new QLabel(QStringLiteral("Proposta Esame"), this));
    comandiEsami->addStretch();
    comandiEsami->addWidget(SBNew);
    comandiEsami->addWidget(SBDel);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(comandiEsami);
    layout->addWidget(GrigliaEsami, 1);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, kContestoAiuto);

    // Has to come after the model, the fields and the delegate exist, since it fills them.
    ImpostaControlli();
    resize(560, 420);
}

// Loads everything the window shows. The periodicities come first because aggiungiRiga turns codes
// into descriptions through m_periodicita; Modificato is set last, so nothing done while loading
// can alter it.
void TfrmModificaRischiario::ImpostaControlli()
{
    m_caricamento = true;
    QString errore;
    if (!CaricaPeriodicita(m_db, &m_periodicita, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le periodicità degli esami:\n%1").arg(errore), mtError, mbOK, 0);
    // Starts from an empty record, so a new risk carries no rows read earlier.
    m_modifica = ModificaRischio();
    m_modifica.nuovo = !InModifica;
    QList<EsameRischio> esami;
    if (InModifica) {
        bool trovata = false;
        // The reads stop at the first failure, which leaves its text in errore. The exams are read
        // twice for two uses: esami fills the grid, while esamiLetti keeps the rows as read and
        // goes back to SalvaRischio with the edited values.
        if (!LeggiRigaRischio(m_db, IDRischio, &m_modifica.rischio, &trovata, &errore)
            || !CaricaEsamiRischio(m_db, IDRischio, &esami, &errore)
            || !LeggiRigheEsami(m_db, IDRischio, &m_modifica.esamiLetti, &errore))
            MessaggioDlg(QStringLiteral("Impossibile leggere il rischio:\n%1").arg(errore), mtError, mbOK, 0);
        DBCodice->setText(m_modifica.rischio.valore(QStringLiteral("Codice")).toString());
        DBDescrizione->setText(m_modifica.rischio.valore(QStringLiteral("Descrizione")).toString());
    }
    m_esami->removeRows(0, m_esami->rowCount());
    for (const EsameRischio &e : std::as_const(esami))
        aggiungiRiga(e);
    adattaColonne();
    m_caricamento = false;
    // A new risk counts as changed from the start: closing it asks.
    Modificato = !InModifica;
}

// Appends an exam with its codes stored under roles, the form EsamiInGriglia turns back into an
// EsameRischio. An empty EsameRischio gives the blank row that SBNewClick starts from.
void TfrmModificaRischiario::aggiungiRiga(const EsameRischio &esame)
{
    // The earlier value is put back at the end rather than false: ImpostaControlli calls this in a
    // loop with the flag already on and needs it to stay on between rows.
    const bool caricamento = m_caricamento;
    m_caricamento = true;
    auto *cellaEsame = new QStandardItem(esame.descrizioneEsame);
    // The exam can be changed just through the button, so its text and its code cannot drift apart
    // by typing.
    cellaEsame->setEditable(false);
    cellaEsame->setData(esame.codicePrestazione, RuoloCodicePrestazione);
    cellaEsame->setData(esame.idEsameRischio, RuoloIDEsameRischio);
    auto *cellaPeriodicita = new QStandardItem(DescrizionePeriodicita(m_periodicita, esame.idPeriodicita));
    cellaPeriodicita->setData(esame.idPeriodicita, RuoloIDPeriodicita);
    m_esami->appendRow({cellaEsame, cellaPeriodicita});
    const int riga = m_esami->rowCount() - 1;

    // The ellipsis at the right of the exam's cell picks the exam.
    auto *contenitore = new QWidget(GrigliaEsami);
    auto *disposizione = new QHBoxLayout(contenitore);
    disposizione->setContentsMargins(0, 0, 0, 0);
    disposizione->addStretch();
    auto *puntini = new QToolButton(contenitore);
    puntini->setObjectName(QStringLiteral("btSceltaEsame"));
    puntini->setText(QStringLiteral("..."));
    puntini->setToolTip(QStringLiteral("Scegli l'esame"));
    disposizione->addWidget(puntini);
    // The lambda keeps the item and asks for its row at the click, because deletions move rows. If
    // the first row goes, the exam that was at row 2 answers 1; a row number stored here would
    // open the picker on the wrong exam.
    connect(puntini, &QToolButton::clicked, this, [this, cellaEsame] { ScegliEsame(cellaEsame->row()); });
    // The row must already be in the model, as the widget is attached to a valid index. From here
    // the view owns the container and the button in it.
    GrigliaEsami->setIndexWidget(m_esami->index(riga, colEsame), contenitore);
    m_caricamento = caricamento;
}

// Sizes the periodicity column for the longest description that can be chosen, not for those now
// in the grid, so a later choice still fits. Longest is by number of characters, with five blanks
// added. It therefore has to run after the periodicities are loaded.
void TfrmModificaRischiario::adattaColonne()
{
    ColonnaAdattata esame;
    esame.colonna = colEsame;
    esame.elastica = true;
    esame.caratteriMassimi = 50;
    esame.larghezzaMinima = 200;
    ColonnaAdattata periodicita;
    periodicita.colonna = colPeriodicita;
    QString piuLunga;
    for (const auto &p : std::as_const(m_periodicita))
        if (p.second.size() > piuLunga.size())
            piuLunga = p.second;
    periodicita.testoPiuLargo = piuLunga + QStringLiteral("     ");
    AdattaColonne(GrigliaEsami, {esame, periodicita});
}

// Rebuilds the exams in grid order from the codes under the roles. The exam's and the
// periodicity's codes stay QVariant, so a missing one remains null instead of turning into 0.
QList<EsameRischio> TfrmModificaRischiario::EsamiInGriglia() const
{
    QList<EsameRischio> esami;
    for (int r = 0; r < m_esami->rowCount(); ++r) {
        EsameRischio e;
        const QModelIndex esame = m_esami->index(r, colEsame);
        e.idEsameRischio = esame.data(RuoloIDEsameRischio).toInt();
        e.codicePrestazione = esame.data(RuoloCodicePrestazione);
        e.descrizioneEsame = esame.data().toString();
        e.idPeriodicita = m_esami->index(r, colPeriodicita).data(RuoloIDPeriodicita);
        esami << e;
    }
    return esami;
}

void TfrmModificaRischiario::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A spontaneous show comes from the window system, for instance after being minimized;
    // centring again would move a window the user has placed and take the focus from the field in
    // use.
    if (evento->spontaneous())
        return;
    CentraFinestra(this);
    DBCodice->setFocus();
}

// The row is added before the picker opens, as ScegliEsame works on an existing row. If the picker
// is closed without a choice, the blank row stays and can be removed with SBDelClick.
void TfrmModificaRischiario::SBNewClick()
{
    aggiungiRiga(EsameRischio());
    const int riga = m_esami->rowCount() - 1;
    GrigliaEsami->setCurrentIndex(m_esami->index(riga, colEsame));
    Modificato = true;
    ScegliEsame(riga);
}

void TfrmModificaRischiario::SBDelClick()
{
    const QModelIndex corrente = GrigliaEsami->currentIndex();
    if (!corrente.isValid())
        return;
    m_esami->removeRow(corrente.row());
    Modificato = true;
}

// Lets the user pick the exam for a row and replaces its code and text; closing the picker without
// confirming leaves the row as it was. A row outside the grid is ignored.
void TfrmModificaRischiario::ScegliEsame(int riga)
{
    if (riga < 0 || riga >= m_esami->rowCount())
        return;
    QStandardItem *cella = m_esami->item(riga, colEsame);
    TfrmSelezioneSemplice selezione(this);
    selezione.Connessione = m_db;
    selezione.Tabella = QStringLiteral("[Prestazioni]");
    selezione.Titolo = QStringLiteral("Selezione esame");
    selezione.CampoID = QStringLiteral("CodicePrestazione");
    // Sub-exams are reached through their exam, never chosen alone.
    selezione.Filtro = QStringLiteral("TipoPrestazione <> 'E'");
    selezione.CampoDescrizione = QStringLiteral("Descrizione");
    selezione.TitoloColonna = QStringLiteral("Esame");
    selezione.resize(350, selezione.height());
    // Sets the exam the row already has as the starting ID; a row without one passes 0. The
    // picker's settings are all made before ImpostaCaratteristiche is called.
    selezione.ID = cella->data(RuoloCodicePrestazione).toInt();
    selezione.ImpostaCaratteristiche();
    selezione.exec();
    if (!selezione.Confermato)
        return;
    cella->setData(selezione.ID, RuoloCodicePrestazione);
    // The text is looked up by the code just chosen, so the two cannot differ.
    cella->setText(DescrizionePrestazione(m_db, selezione.ID));
    Modificato = true;
}

// Sends fields, grid and the rows read at loading to SalvaRischio in one call. On success the
// dialog turns into the editor of a stored risk: IDRischio holds the id the caller uses to select
// it in its list.
bool TfrmModificaRischiario::Salva()
{
    m_modifica.codice = DBCodice->text();
    m_modifica.descrizione = DBDescrizione->text();
    m_modifica.esami = EsamiInGriglia();
    QString errore;
    bool altrove = false;
    int id = 0;
    if (!SalvaRischio(m_db, m_modifica, &id, &errore, &altrove)) {
        // What the user entered stays in the window, unsaved.
        if (altrove) {
            // Here errore is already a complete message for the user, so it is shown as it is, as
            // a warning; other failures get an introduction and are shown as errors.
            ModificataAltrove = true;
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        } else {
            MessaggioDlg(QStringLiteral("Impossibile salvare il rischio:\n%1").arg(errore), mtError, mbOK, 0);
        }
        return false;
    }
    IDRischio = id;
    InModifica = true;
    Modificato = false;
    return true;
}
