#include "practice/planner/FrmSelezionePaziente.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "core/pazienti/ElencoPazienti.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

TfrmSelezionePaziente::TfrmSelezionePaziente(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelezionePaziente"));
    setWindowTitle(QStringLiteral("Seleziona un Paziente"));
    setProperty("contestoAiuto", kContestoAiuto);
    auto *aiuto = new QShortcut(QKeySequence::HelpContents, this);
    connect(aiuto, &QShortcut::activated, this, [] { ApriAiuto(kContestoAiuto); });
    InstallaEvidenziazioneCampi();
    creaControlli();
    ImpostaControlli();
}

TfrmSelezionePaziente::~TfrmSelezionePaziente() = default;

void TfrmSelezionePaziente::creaControlli()
{
    auto *lblCerca = new QLabel(QStringLiteral("Cerca"), this);
    txtCerca = new QLineEdit(this);
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    lblCerca->setBuddy(txtCerca);
    auto *lblCampo = new QLabel(QStringLiteral("nel campo"), this);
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
    GridPazienti->setObjectName(QStringLiteral("GridPazienti"));
    GridPazienti->setModel(m_modello);
    GridPazienti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPazienti->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPazienti->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPazienti->verticalHeader()->hide();
    GridPazienti->verticalHeader()->setDefaultSectionSize(GridPazienti->fontMetrics().height() + 6);
    GridPazienti->horizontalHeader()->setSectionsMovable(false);
    GridPazienti->setWordWrap(false);
    GridPazienti->installEventFilter(this);
    connect(GridPazienti, &QTableView::doubleClicked, this, [this] { sbSelezionaClick(); });

    SBNew = new QPushButton(QStringLiteral("Nuovo"), this);
    SBNew->setObjectName(QStringLiteral("SBNew"));
    sbSeleziona = new QPushButton(QStringLiteral("Seleziona"), this);
    sbSeleziona->setObjectName(QStringLiteral("sbSeleziona"));
    for (QPushButton *b : {SBNew, sbSeleziona})
        b->setAutoDefault(false);
    connect(SBNew, &QPushButton::clicked, this, &TfrmSelezionePaziente::SBNewClick);
    connect(sbSeleziona, &QPushButton::clicked, this, &TfrmSelezionePaziente::sbSelezionaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBNew);
    pulsanti->addStretch(1);
    pulsanti->addWidget(sbSeleziona);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(ricerca);
    layout->addWidget(gbCaratteristiche);
    layout->addWidget(GridPazienti, 1);
    layout->addLayout(pulsanti);
    resize(520, 480);

    connect(txtCerca, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
    connect(cbCerca, &QComboBox::currentIndexChanged, this, [this] { txtCercaPropertiesChange(); });
    connect(RBSeleziona, &QRadioButton::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QCheckBox *c : {DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza, DBPropriaCompetenza, DBDeceduto, DBEta})
        connect(c, &QCheckBox::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QLineEdit *e : {txtEtaDa, txtEtaA})
        connect(e, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
}

void TfrmSelezionePaziente::ImpostaControlli()
{
    m_impostazione = true;
    RBTutti->setChecked(true);
    DBAssisititiSSN->setChecked(true);
    DBPropriaCompetenza->setChecked(true);
    cbCerca->addItems({QStringLiteral("Nominativo"), QStringLiteral("Codice fiscale")});
    cbCerca->setCurrentIndex(0);
    m_impostazione = false;
    txtCercaPropertiesChange();

    m_modello->setHeaderData(ModelloPazienti::colNominativo, Qt::Horizontal, QStringLiteral("Nominativo"));
    m_modello->setHeaderData(ModelloPazienti::colEta, Qt::Horizontal, QStringLiteral("Età"));
    m_modello->setHeaderData(ModelloPazienti::colCodiceFiscale, Qt::Horizontal, QStringLiteral("Codice fiscale"));
    for (int c = 0; c < m_modello->columnCount(); ++c)
        GridPazienti->setColumnHidden(c, c != ModelloPazienti::colNominativo && c != ModelloPazienti::colEta
                                              && c != ModelloPazienti::colCodiceFiscale);
    // Measured once on the whole list, as the patient list does: a search
    // only ever shows fewer rows, and the names stretch.
    ColonnaAdattata nominativo;
    nominativo.colonna = ModelloPazienti::colNominativo;
    nominativo.elastica = true;
    nominativo.caratteriMassimi = 40;
    AdattaColonne(GridPazienti, {nominativo});
}

void TfrmSelezionePaziente::txtCercaPropertiesChange()
{
    if (m_impostazione)
        return;
    const bool caratteristiche = !RBTutti->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza,
                                                       DBPropriaCompetenza, DBDeceduto, DBEta, txtEtaDa, txtEtaA, lbEtaA})
        w->setEnabled(caratteristiche);
    ImpostaFiltro();
}

FiltroPazienti TfrmSelezionePaziente::Filtro() const
{
    // The characteristics count in either edition: the picker is the one
    // place of the practice where patients are filtered by them.
    FiltroPazienti f;
    f.testo = txtCerca->text();
    f.campo = cbCerca->currentIndex() == 1 ? FiltroPazienti::CodiceFiscale : FiltroPazienti::Nominativo;
    f.seleziona = RBSeleziona->isChecked();
    f.liberaProfessione = DBLiberaProfessione->isChecked();
    f.assistitiSSN = DBAssisititiSSN->isChecked();
    f.cessataAssistenza = DBCessataAssistenza->isChecked();
    f.propriaCompetenza = DBPropriaCompetenza->isChecked();
    f.deceduti = DBDeceduto->isChecked();
    f.eta = DBEta->isChecked();
    f.etaDa = txtEtaDa->text();
    f.etaA = txtEtaA->text();
    return f;
}

void TfrmSelezionePaziente::ImpostaFiltro()
{
    if (!frmDatiStile || !frmDatiStile->Connesso()) {
        m_modello->clear();
        return;
    }
    const QueryPazienti q = CostruisciQueryPazienti(Filtro(), IDMedicoCorrente, Oggi());
    QSqlQuery query(frmDatiStile->cnCartellaClinica());
    if (!q.esegui(query)) {
        const QString errore = query.lastError().text();
        m_modello->clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco dei pazienti:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    m_modello->setQuery(std::move(query));
    if (m_modello->rowCount() > 0)
        GridPazienti->setCurrentIndex(m_modello->index(0, ModelloPazienti::colNominativo));
}

bool TfrmSelezionePaziente::selezionaPaziente(int idPaziente)
{
    if (idPaziente <= 0)
        return false;
    for (int r = 0;; ++r) {
        if (r >= m_modello->rowCount()) {
            if (!m_modello->canFetchMore())
                return false;
            m_modello->fetchMore();
            if (r >= m_modello->rowCount())
                return false;
        }
        if (m_modello->data(m_modello->index(r, ModelloPazienti::colIDPaziente)).toInt() == idPaziente) {
            GridPazienti->setCurrentIndex(m_modello->index(r, ModelloPazienti::colNominativo));
            return true;
        }
    }
}

int TfrmSelezionePaziente::IDPazienteSelezionato() const
{
    if (m_modello->rowCount() == 0)
        return 0;
    const int riga = qMax(0, GridPazienti->currentIndex().row());
    return m_modello->data(m_modello->index(riga, ModelloPazienti::colIDPaziente)).toInt();
}

void TfrmSelezionePaziente::sbSelezionaClick()
{
    if (m_modello->rowCount() == 0)
        return;
    const int riga = qMax(0, GridPazienti->currentIndex().row());
    PazienteScelto = m_modello->data(m_modello->index(riga, ModelloPazienti::colIDPaziente)).toInt();
    NominativoScelto = m_modello->data(m_modello->index(riga, ModelloPazienti::colNominativo)).toString();
    accept();
}

void TfrmSelezionePaziente::SBNewClick()
{
    // The registry replaces what the MDI area shows; the windows this
    // picker was opened from (the appointment, the planner) stay, with
    // their edits.
    QList<QWidget *> restano;
    for (QWidget *w : QApplication::topLevelWidgets())
        restano << w;
    if (!ChiudiFinestreSecondarie(restano))
        return;
    const int prima = IDPazienteCorrente();
    const int selezionato = IDPazienteSelezionato();
    ApriNuovoPaziente();
    ImpostaFiltro();
    // The registry makes the patient it saved current: that is the one the
    // user came for. Without one the cursor stays on its patient.
    const int nuovo = IDPazienteCorrente();
    if (!(nuovo > 0 && nuovo != prima && selezionaPaziente(nuovo)))
        selezionaPaziente(selezionato);
}

void TfrmSelezionePaziente::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrata)
        return;
    m_mostrata = true;
    CentraFinestra(this);
    selezionaPaziente(PazienteScelto);
    PazienteScelto = -1;
}

bool TfrmSelezionePaziente::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == GridPazienti && evento->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            sbSelezionaClick();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
