/*
 * Shows the searchable patient list with its filter box, and tells its owner which patient is
 * selected or chosen. A change in a control leads to txtCercaPropertiesChange, then ImpostaFiltro,
 * which turns the controls into a FiltroPazienti, builds the statement and has the model read it.
 * A change in the archive takes a second path, RicaricaDaAltrove, which runs the same statement
 * but keeps the user's place. The model holds only the pages read so far, so code that needs a
 * given row must first have it read. Both reading paths check the connection before they build the
 * statement.
 */
#include "core/pazienti/PannelloElencoPazienti.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "core/finestre/ElencoVuoto.h"
#include "core/finestre/RiletturaInFondo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

// The order matters: ImpostaControlli uses the widgets and the model that creaControlli makes, and
// it already runs the first read of the list.
PannelloElencoPazienti::PannelloElencoPazienti(bool caratteristiche, QWidget *parent)
    : QWidget(parent)
    , m_caratteristiche(caratteristiche)
{
    setObjectName(QStringLiteral("pnlElencoPazienti"));
    creaControlli();
    gbCaratteristiche->setVisible(m_caratteristiche);
    ImpostaControlli();
    connect(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato, this,
            &PannelloElencoPazienti::RicaricaDaAltrove);
}

// The widgets, layouts and model all descend from the panel, so Qt deletes them with it.
PannelloElencoPazienti::~PannelloElencoPazienti() = default;

// Reads the list again after a change in the archive, putting back the selection and scroll
// position. A failed statement ends it without a message box, unlike ImpostaFiltro, which answers
// an action of the user.
void PannelloElencoPazienti::RicaricaDaAltrove()
{
    if (!isVisible() || !frmDatiStile || !frmDatiStile->Connesso())
        return;
    // All four are taken before Leggi replaces the rows they describe.
    const int id = IDPazienteSelezionato();
    const int riga = rigaSelezionata();
    const int lette = m_modello->rowCount();
    const int scorrimento = GridPazienti->verticalScrollBar()->value();
    QueryPazienti q;
    QString errore;
    if (!interrogazione(&q, &errore) || !m_modello->Leggi(frmDatiStile->cnCartellaClinica(), q.elenco, &errore))
        return;
    // Leggi starts the list over, so the pages the user had already reached are read again. With
    // 300 rows read before, this asks for row 299, which gives the scroll bar back the range its
    // old value needs.
    if (lette > 0)
        m_modello->LeggiFinoARiga(lette - 1, &errore);
    // Looked for among the rows read only: a patient deleted elsewhere
    // must not make the list read itself to its end.
    int trovata = -1;
    for (int r = 0; id > 0 && trovata < 0 && r < m_modello->rowCount(); ++r)
        if (m_modello->data(m_modello->index(r, ModelloPazienti::colIDPaziente)).toInt() == id)
            trovata = r;
    // The patient is no longer among the rows read, so the selection stays at the same height in
    // the list. If row 7 was the last and has gone, 7 rows remain and the bound gives row 6.
    if (trovata < 0 && riga >= 0 && m_modello->rowCount() > 0)
        trovata = qBound(0, riga, m_modello->rowCount() - 1);
    if (trovata >= 0)
        GridPazienti->setCurrentIndex(m_modello->index(trovata, ModelloPazienti::colNominativo));
    // Comes last because setting the current index may itself scroll the view to that row.
    GridPazienti->verticalScrollBar()->setValue(scorrimento);
}

void PannelloElencoPazienti::creaControlli()
{
    lblCerca = new QLabel(QStringLiteral("Cerca"), this);
    txtCerca = new QLineEdit(this);
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    lblCerca->setBuddy(txtCerca);
    lblCampo = new QLabel(QStringLiteral("nel campo"), this);
    cbCerca = new QComboBox(this);
    cbCerca->setObjectName(QStringLiteral("cbCerca"));
    lblCampo->setBuddy(cbCerca);
    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(lblCerca);
    ricerca->addWidget(txtCerca, 1);
    ricerca->addWidget(lblCampo);
    ricerca->addWidget(cbCerca);

    gbCaratteristiche = new QGroupBox(QStringLiteral("Visualizza pazienti"), this);
    gbCaratteristiche->setObjectName(QStringLiteral("gbCaratteristiche"));
    RBTutti = new QRadioButton(QStringLiteral("Tutti"));
    RBSeleziona = new QRadioButton(QStringLiteral("Seleziona caratteristiche"));
    DBLiberaProfessione = new QCheckBox(QStringLiteral("Libera professione"));
    DBAssisititiSSN = new QCheckBox(QStringLiteral("Assistiti SSN"));
    DBCessataAssistenza = new QCheckBox(QStringLiteral("Cessata Assistenza"));
    DBPropriaCompetenza = new QCheckBox(QStringLiteral("Propria Competenza"));
    DBDeceduto = new QCheckBox(QStringLiteral("Deceduti"));
    DBEta = new QCheckBox(QStringLiteral("Età da"));
    const auto etaEdit = [] {
        auto *e = new QLineEdit;
        // Three digit positions, with blanks for those not filled. An empty box is no number to
        // LimiteEta, which leaves that side of the age range open.
        e->setInputMask(QStringLiteral("999; "));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(45);
        return e;
    };
    txtEtaDa = etaEdit();
    txtEtaDa->setObjectName(QStringLiteral("txtEtaDa"));
    txtEtaA = etaEdit();
    txtEtaA->setObjectName(QStringLiteral("txtEtaA"));
    lbEtaA = new QLabel(QStringLiteral("a"));
    auto *eta = new QHBoxLayout;
    eta->addWidget(DBEta);
    eta->addWidget(txtEtaDa);
    eta->addWidget(lbEtaA);
    eta->addWidget(txtEtaA);
    eta->addStretch(1);
    // The layout makes the group box the parent of the buttons and ticks created above without
    // one. Sharing that parent is also what makes the two radio buttons exclude each other.
    auto *gruppo = new QGridLayout(gbCaratteristiche);
    gruppo->addWidget(RBTutti, 0, 0);
    gruppo->addWidget(RBSeleziona, 0, 1, 1, 2);
    gruppo->addWidget(DBLiberaProfessione, 1, 0);
    gruppo->addWidget(DBAssisititiSSN, 1, 1);
    gruppo->addWidget(DBCessataAssistenza, 1, 2);
    gruppo->addWidget(DBPropriaCompetenza, 2, 0);
    gruppo->addWidget(DBDeceduto, 2, 1);
    gruppo->addLayout(eta, 2, 2);

    m_modello = new ModelloPazienti(this);
    GridPazienti = new QTableView(this);
    MostraTestoElencoVuoto(GridPazienti);
    RiprovaInFondoAllElenco(GridPazienti);
    GridPazienti->setObjectName(QStringLiteral("GridPazienti"));
    GridPazienti->setModel(m_modello);
    GridPazienti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPazienti->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPazienti->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order comes from the statement. Sorting in the view could only work on the pages read so
    // far.
    GridPazienti->setSortingEnabled(false);
    GridPazienti->verticalHeader()->hide();
    GridPazienti->verticalHeader()->setDefaultSectionSize(GridPazienti->fontMetrics().height() + 6);
    GridPazienti->horizontalHeader()->setSectionsMovable(false);
    GridPazienti->setWordWrap(false);
    // Sends the grid's key presses through eventFilter, where Enter counts as a choice just as the
    // double click below does.
    GridPazienti->installEventFilter(this);
    connect(GridPazienti, &QTableView::doubleClicked, this, &PannelloElencoPazienti::rigaScelta);
    // The list stops at the rows read and says why; the next scroll reads on.
    connect(m_modello, &ModelloPaginato::paginaNonLetta, this, [](const QString &errore) {
        MessaggioDlg(TestoPaginaNonLetta(QStringLiteral("dei pazienti"), errore), mtError, mbOK, 0);
    });

    // The window's own layout gives the margins.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(ricerca);
    layout->addWidget(gbCaratteristiche);
    layout->addWidget(GridPazienti, 1);

    // Every change of the controls filters again at once.
    connect(txtCerca, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
    connect(cbCerca, &QComboBox::currentIndexChanged, this, [this] { txtCercaPropertiesChange(); });
    // One connection serves both radio buttons: choosing "Tutti" unchecks this one, which signals
    // as well. Connecting both would read the list twice for each choice.
    connect(RBSeleziona, &QRadioButton::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QCheckBox *c : {DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza, DBPropriaCompetenza, DBDeceduto, DBEta})
        connect(c, &QCheckBox::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QLineEdit *e : {txtEtaDa, txtEtaA})
        connect(e, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
}

void PannelloElencoPazienti::ImpostaControlli()
{
    // The ticks and the first combo item set below each signal a change. The flag makes
    // txtCercaPropertiesChange ignore them, so the archive is read once, by the explicit call
    // after the flag is cleared.
    m_impostazione = true;
    RBTutti->setChecked(true);
    // These two ticks have no effect while "Tutti" is chosen. They are the starting choice once
    // the user turns to "Seleziona caratteristiche".
    DBAssisititiSSN->setChecked(true);
    DBPropriaCompetenza->setChecked(true);
    // The order of the items is tied to Filtro, which takes index 1 as the tax code and anything
    // else as the name.
    cbCerca->addItems({QStringLiteral("Nominativo"), QStringLiteral("Codice fiscale")});
    cbCerca->setCurrentIndex(0);
    m_impostazione = false;
    txtCercaPropertiesChange();

    m_modello->setHeaderData(ModelloPazienti::colNominativo, Qt::Horizontal, QStringLiteral("Nominativo"));
    m_modello->setHeaderData(ModelloPazienti::colEta, Qt::Horizontal, QStringLiteral("Età"));
    m_modello->setHeaderData(ModelloPazienti::colCodiceFiscale, Qt::Horizontal, QStringLiteral("Codice fiscale"));
    // Goes by the model's own column count rather than the enum, since the statement also selects
    // the sort keys and the id a second time. Hidden columns can still be read through the model,
    // which is how IDPazienteSelezionato gets the id.
    for (int c = 0; c < m_modello->columnCount(); ++c) {
        const bool visibile = c == ModelloPazienti::colNominativo || c == ModelloPazienti::colEta
                              || c == ModelloPazienti::colCodiceFiscale;
        GridPazienti->setColumnHidden(c, !visibile);
    }
    // Measured once on the whole list: a search only ever shows fewer rows,
    // and the names stretch.
    ColonnaAdattata nominativo;
    nominativo.colonna = ModelloPazienti::colNominativo;
    nominativo.elastica = true;
    nominativo.caratteriMassimi = 40;
    AdattaColonne(GridPazienti, {nominativo});
}

void PannelloElencoPazienti::txtCercaPropertiesChange()
{
    if (m_impostazione)
        return;
    const bool caratteristiche = !RBTutti->isChecked();
    // Disabled controls keep their ticks and text, so going to "Tutti" and back restores the
    // earlier choice.
    for (QWidget *w : std::initializer_list<QWidget *>{DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza,
                                                       DBPropriaCompetenza, DBDeceduto, DBEta, txtEtaDa, txtEtaA, lbEtaA})
        w->setEnabled(caratteristiche);
    ImpostaFiltro();
}

FiltroPazienti PannelloElencoPazienti::Filtro() const
{
    FiltroPazienti f;
    // Passed on untrimmed because a trailing blank has a meaning: "Rossi " searches the surname
    // range of "rossi" and adds the pattern "rossi %", which leaves out Rossini.
    f.testo = txtCerca->text();
    f.campo = cbCerca->currentIndex() == 1 ? FiltroPazienti::CodiceFiscale : FiltroPazienti::Nominativo;
    // With this false the ticks below are still copied, but CostruisciQueryPazienti ignores them.
    // A panel without the characteristics box therefore always lists by the search text alone.
    f.seleziona = m_caratteristiche && RBSeleziona->isChecked();
    f.liberaProfessione = DBLiberaProfessione->isChecked();
    f.assistitiSSN = DBAssisititiSSN->isChecked();
    f.cessataAssistenza = DBCessataAssistenza->isChecked();
    f.propriaCompetenza = DBPropriaCompetenza->isChecked();
    f.deceduti = DBDeceduto->isChecked();
    // Bounds 18 and 65 select births up to today 18 years ago and after today 66 years ago. With
    // both bounds empty the age adds no condition: if it is the only tick the list comes out
    // empty, beside other ticks it changes nothing.
    f.eta = DBEta->isChecked();
    f.etaDa = txtEtaDa->text();
    f.etaA = txtEtaA->text();
    return f;
}

// Reads the list from its start for the present controls and selects the first row. Without a
// connection it empties the list instead of reporting an error.
void PannelloElencoPazienti::ImpostaFiltro()
{
    m_errore.clear();
    if (!frmDatiStile || !frmDatiStile->Connesso()) {
        m_modello->clear();
        return;
    }
    QueryPazienti q;
    // The statement runs even when no characteristic is ticked; its condition 1 = 0 then yields no
    // rows.
    if (!interrogazione(&q, &m_errore) || !m_modello->Leggi(frmDatiStile->cnCartellaClinica(), q.elenco, &m_errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco dei pazienti:\n%1").arg(m_errore), mtError, mbOK, 0);
        return;
    }
    if (m_modello->rowCount() > 0)
        GridPazienti->setCurrentIndex(m_modello->index(0, ModelloPazienti::colNominativo));
}

// Shared by ImpostaFiltro and RicaricaDaAltrove, so that both list the same patients for the same
// controls. The connection must be open: it is used here without a check.
bool PannelloElencoPazienti::interrogazione(QueryPazienti *q, QString *errore) const
{
    *q = CostruisciQueryPazienti(Filtro(), IDMedicoCorrente, Oggi());
    // A new worker whose registry is open in another program is not listed
    // here, nor chosen or deleted from here: he is that registry's until it
    // is confirmed or given up.
    CondizioneRigheLibere libere;
    if (!RigheLibere(frmDatiStile->cnCartellaClinica(), QStringLiteral("Anagrafica"), QStringLiteral("IDPaziente"),
                     QString(), &libere, errore))
        return false;
    // Text and values go in together, because the condition may contain placeholders that these
    // values fill.
    q->elenco.condizioni << libere.testo;
    q->elenco.valori += libere.valori;
    return true;
}

int PannelloElencoPazienti::rigaSelezionata() const
{
    if (m_modello->rowCount() == 0)
        return -1;
    // With no current index the row is -1, which becomes 0: a list with rows always has a selected
    // one, the first by default.
    return qMax(0, GridPazienti->currentIndex().row());
}

// Gives 0 for an empty list, so callers must test for it before using the id.
int PannelloElencoPazienti::IDPazienteSelezionato() const
{
    const int riga = rigaSelezionata();
    if (riga < 0)
        return 0;
    return m_modello->data(m_modello->index(riga, ModelloPazienti::colIDPaziente)).toInt();
}

// Reads on page by page until the patient turns up, so an id that the present filter leaves out
// costs reading the whole list. In that case, or when a page fails, the selection stays as it was.
bool PannelloElencoPazienti::selezionaPaziente(int idPaziente)
{
    if (idPaziente <= 0)
        return false;
    for (int r = 0;; ++r) {
        // Past the end the read adds nothing and the row count stops the loop; a failed page has
        // already shown its message.
        if (!leggiFinoARiga(r) || r >= m_modello->rowCount())
            return false;
        if (m_modello->data(m_modello->index(r, ModelloPazienti::colIDPaziente)).toInt() == idPaziente) {
            GridPazienti->setCurrentIndex(m_modello->index(r, ModelloPazienti::colNominativo));
            return true;
        }
    }
}

bool PannelloElencoPazienti::leggiFinoARiga(int riga)
{
    QString errore;
    if (m_modello->LeggiFinoARiga(riga, &errore))
        return true;
    MessaggioDlg(TestoPaginaNonLetta(QStringLiteral("dei pazienti"), errore), mtError, mbOK, 0);
    return false;
}

// The result of the read is ignored on purpose of the bound below: whatever rows are there, the
// nearest one is selected. With 20 rows, 25 selects row 19 and -1 selects row 0.
void PannelloElencoPazienti::selezionaRiga(int riga)
{
    leggiFinoARiga(riga);
    if (m_modello->rowCount() > 0)
        GridPazienti->setCurrentIndex(
            m_modello->index(qBound(0, riga, m_modello->rowCount() - 1), ModelloPazienti::colNominativo));
}

bool PannelloElencoPazienti::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == GridPazienti && evento->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true keeps the
        // press from the table, so it is not handled a second time.
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            emit rigaScelta();
            return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}
