#include "record/pazienti/FrmGestionePazienti.h"
#include "record/pazienti/Pazienti.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <QTimer>

namespace {

const QString kTitolo = QStringLiteral("Gestione Pazienti");
const QString kDomandaElimina = QStringLiteral("Vuoi eliminare il paziente selezionato?");
const QString kSelezionarePaziente = QStringLiteral("E' necessario selezionare un paziente !");

} // namespace

TfrmGestionePazienti::TfrmGestionePazienti(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmGestionePazienti));
    setWindowTitle(kTitolo);
    setWindowFlag(Qt::Tool);
    setProperty("contestoAiuto", kContestoAiuto);
    auto *aiuto = new QShortcut(QKeySequence::HelpContents, this);
    aiuto->setContext(Qt::WidgetWithChildrenShortcut);
    connect(aiuto, &QShortcut::activated, this, [] { ApriAiuto(kContestoAiuto); });
    InstallaEvidenziazioneCampi();
    creaControlli();
    // In the occupational edition the search box is the only filter.
    gbCaratteristiche->setVisible(!IsVarianteOccupazionale());
    ImpostaControlli();
}

TfrmGestionePazienti::~TfrmGestionePazienti() = default;

void TfrmGestionePazienti::creaControlli()
{
    lblCerca = new QLabel(QStringLiteral("Cerca"));
    txtCerca = new QLineEdit;
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    lblCerca->setBuddy(txtCerca);
    lblCampo = new QLabel(QStringLiteral("nel campo"));
    cbCerca = new QComboBox;
    cbCerca->setObjectName(QStringLiteral("cbCerca"));
    lblCampo->setBuddy(cbCerca);

    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(lblCerca);
    ricerca->addWidget(txtCerca, 1);
    ricerca->addWidget(lblCampo);
    ricerca->addWidget(cbCerca);

    gbCaratteristiche = new QGroupBox(QStringLiteral("Visualizza pazienti"));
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
    txtEtaA = etaEdit();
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
    GridPazienti = new QTableView;
    GridPazienti->setObjectName(QStringLiteral("GridPazienti"));
    GridPazienti->setModel(m_modello);
    GridPazienti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPazienti->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPazienti->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPazienti->setSortingEnabled(false);
    GridPazienti->verticalHeader()->hide();
    GridPazienti->verticalHeader()->setDefaultSectionSize(GridPazienti->fontMetrics().height() + 6);
    GridPazienti->horizontalHeader()->setSectionsMovable(false);
    GridPazienti->setWordWrap(false);
    GridPazienti->installEventFilter(this);
    connect(GridPazienti, &QTableView::doubleClicked, this, [this] { SBEditClick(); });

    SBEdit = new QPushButton(QStringLiteral("Seleziona"));
    SBNew = new QPushButton(QStringLiteral("Nuovo"));
    SBDel = new QPushButton(QStringLiteral("Elimina"));
    SBPrint = new QPushButton(QStringLiteral("Stampa"));
    SBEdit->setObjectName(QStringLiteral("SBEdit"));
    SBNew->setObjectName(QStringLiteral("SBNew"));
    SBDel->setObjectName(QStringLiteral("SBDel"));
    SBPrint->setObjectName(QStringLiteral("SBPrint"));
    for (QPushButton *b : {SBEdit, SBNew, SBDel, SBPrint})
        b->setAutoDefault(false);
    connect(SBEdit, &QPushButton::clicked, this, &TfrmGestionePazienti::SBEditClick);
    connect(SBNew, &QPushButton::clicked, this, &TfrmGestionePazienti::SBNewClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmGestionePazienti::SBDelClick);
    connect(SBPrint, &QPushButton::clicked, this, &TfrmGestionePazienti::SBPrintClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBEdit);
    pulsanti->addWidget(SBNew);
    pulsanti->addWidget(SBDel);
    pulsanti->addStretch(1);
    pulsanti->addWidget(SBPrint);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(ricerca);
    layout->addWidget(gbCaratteristiche);
    layout->addWidget(GridPazienti, 1);
    layout->addLayout(pulsanti);
    resize(560, 520);

    // Every change of the controls filters again at once.
    connect(txtCerca, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
    connect(cbCerca, &QComboBox::currentIndexChanged, this, [this] { txtCercaPropertiesChange(); });
    connect(RBSeleziona, &QRadioButton::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QCheckBox *c : {DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza, DBPropriaCompetenza, DBDeceduto, DBEta})
        connect(c, &QCheckBox::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QLineEdit *e : {txtEtaDa, txtEtaA})
        connect(e, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
}

void TfrmGestionePazienti::ImpostaControlli()
{
    m_impostazione = true;
    RBTutti->setChecked(true);
    DBAssisititiSSN->setChecked(true);
    DBPropriaCompetenza->setChecked(true);
    cbCerca->clear();
    cbCerca->addItems({QStringLiteral("Nominativo"), QStringLiteral("Codice fiscale")});
    m_impostazione = false;
    cbCerca->setCurrentIndex(0);
    txtCercaPropertiesChange();

    m_modello->setHeaderData(ModelloPazienti::colNominativo, Qt::Horizontal, QStringLiteral("Nominativo"));
    m_modello->setHeaderData(ModelloPazienti::colEta, Qt::Horizontal, QStringLiteral("Età"));
    m_modello->setHeaderData(ModelloPazienti::colCodiceFiscale, Qt::Horizontal, QStringLiteral("Codice fiscale"));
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

void TfrmGestionePazienti::txtCercaPropertiesChange()
{
    if (m_impostazione)
        return;
    const bool caratteristiche = !RBTutti->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza,
                                                       DBPropriaCompetenza, DBDeceduto, DBEta, txtEtaDa, txtEtaA, lbEtaA})
        w->setEnabled(caratteristiche);
    ImpostaFiltro();
}

FiltroPazienti TfrmGestionePazienti::Filtro() const
{
    FiltroPazienti f;
    f.testo = txtCerca->text();
    f.campo = cbCerca->currentIndex() == 1 ? FiltroPazienti::CodiceFiscale : FiltroPazienti::Nominativo;
    f.seleziona = !IsVarianteOccupazionale() && RBSeleziona->isChecked();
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

void TfrmGestionePazienti::ImpostaFiltro()
{
    m_errore.clear();
    if (!frmDatiStile || !frmDatiStile->Connesso()) {
        m_modello->clear();
        return;
    }
    const QueryPazienti q = CostruisciQueryPazienti(Filtro(), IDMedicoCorrente, Oggi());
    QSqlQuery query(frmDatiStile->cnCartellaClinica());
    if (!q.esegui(query)) {
        m_errore = query.lastError().text();
        m_modello->clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco dei pazienti:\n%1").arg(m_errore), mtError, mbOK, 0);
        return;
    }
    m_modello->setQuery(std::move(query));
    selezionaPrima();
}

void TfrmGestionePazienti::selezionaPrima()
{
    if (m_modello->rowCount() > 0)
        GridPazienti->setCurrentIndex(m_modello->index(0, ModelloPazienti::colNominativo));
}

int TfrmGestionePazienti::IDPazienteSelezionato() const
{
    if (m_modello->rowCount() == 0)
        return 0;
    int riga = GridPazienti->currentIndex().row();
    if (riga < 0)
        riga = 0;
    return m_modello->data(m_modello->index(riga, ModelloPazienti::colIDPaziente)).toInt();
}

void TfrmGestionePazienti::chiudi()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmGestionePazienti::SBEditClick()
{
    const int id = IDPazienteSelezionato();
    if (id <= 0)
        return;
    if (id != IDPazienteCorrente()) {
        // A window that keeps its edits keeps its patient too.
        if (!ChiudiFinestreSecondarie())
            return;
        ImpostaPazienteCorrente(id);
        // The deadline warning comes a moment later, once the list has gone.
        if (frmPrincipale)
            frmPrincipale->TimerScadenze->start();
    }
    chiudi();
}

void TfrmGestionePazienti::SBNewClick()
{
    if (!ChiudiFinestreSecondarie())
        return;
    ApriNuovoPaziente();
    const int riga = GridPazienti->currentIndex().row();
    ImpostaFiltro();
    // The new patient, made current by the registry, is shown when the
    // filter lets it in; otherwise the cursor stays where it was.
    const int corrente = IDPazienteCorrente();
    for (int r = 0; r < m_modello->rowCount(); ++r) {
        if (corrente > 0 && m_modello->data(m_modello->index(r, ModelloPazienti::colIDPaziente)).toInt() == corrente) {
            GridPazienti->setCurrentIndex(m_modello->index(r, ModelloPazienti::colNominativo));
            return;
        }
    }
    if (riga > 0 && riga < m_modello->rowCount())
        GridPazienti->setCurrentIndex(m_modello->index(riga, ModelloPazienti::colNominativo));
}

void TfrmGestionePazienti::SBDelClick()
{
    const int id = IDPazienteSelezionato();
    if (id <= 0)
        return;
    if (MessaggioDlg(kDomandaElimina, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    if (!ChiudiFinestreSecondarie())
        return;
    const int riga = qMax(0, GridPazienti->currentIndex().row());
    // What the row shows, as the query read it: the age column holds the
    // birth date, which the model's own data() turns into the age.
    const auto letto = [this, riga](int colonna) {
        return m_modello->QSqlQueryModel::data(m_modello->index(riga, colonna), Qt::EditRole);
    };
    PazienteMostrato paziente;
    paziente.IDPaziente = id;
    paziente.Nominativo = letto(ModelloPazienti::colNominativo).toString();
    paziente.DataNascita = letto(ModelloPazienti::colEta);
    paziente.CodiceFiscale = letto(ModelloPazienti::colCodiceFiscale);
    QString errore;
    bool modificataAltrove = false;
    if (!EliminaPaziente(frmDatiStile->cnCartellaClinica(), paziente, &errore, &modificataAltrove)) {
        if (!modificataAltrove) {
            MessaggioDlg(QStringLiteral("Impossibile eliminare il paziente:\n%1").arg(errore), mtError, mbOK, 0);
            return;
        }
        // Another workstation changed or deleted him: said, and the list
        // shows the patients as they are now.
        MessaggioDlg(errore, mtWarning, mbOK, 0);
    } else {
        // The files go once the rows are gone for good: a failed deletion
        // leaves the patient whole.
        CancellaFileMultimedialiPaziente(id);
        CancellaFotoAnagrafe(id);
        if (id == IDPazienteCorrente())
            ImpostaPazienteCorrente(0);
    }
    ImpostaFiltro();
    while (riga >= m_modello->rowCount() && m_modello->canFetchMore())
        m_modello->fetchMore();
    if (m_modello->rowCount() > 0)
        GridPazienti->setCurrentIndex(
            m_modello->index(qMin(riga, m_modello->rowCount() - 1), ModelloPazienti::colNominativo));
}

void TfrmGestionePazienti::SBPrintClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        DisegnaElencoPazienti(*m_modello, writer);
    }
    StampaReport(writer, true);
}

void TfrmGestionePazienti::closeEvent(QCloseEvent *evento)
{
    // At start-up the user must choose or create a patient before leaving
    // the list; only the end of the program closes it regardless.
    if (IDPazienteCorrente() <= 0 && !UscitaProgrammaInCorso()) {
        MostraMessaggio(kSelezionarePaziente);
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

void TfrmGestionePazienti::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!evento->spontaneous())
        CentraFinestra(this);
}

bool TfrmGestionePazienti::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == GridPazienti && evento->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            SBEditClick();
            return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}
