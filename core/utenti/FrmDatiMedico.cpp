/*
 * Shows one physician's data in a dialog, checks them and saves them. The constructor builds the
 * controls, fills them through caricaDati and then connects the change signals; m_caricamento
 * keeps later reloads from counting as edits. Salva runs ValidazioneGenerale, which also stores
 * the checked municipality and degree date in members, and then AggiornaDati, which gathers fields
 * and grid rows for SalvaDatiMedico. The rows as read go along with them, so that a change made
 * elsewhere is noticed. After a successful save the window reads everything again.
 */
#include "core/utenti/FrmDatiMedico.h"
#include "core/utenti/DatiMedico.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "core/geografia/FrmNuovoComune.h"
#include "core/utenti/Password.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
// Roles of the specialisation items: the stored key and the date as the
// archive stores it, which also sorts them.
constexpr int kRuoloId = Qt::UserRole + 1;
constexpr int kRuoloData = Qt::UserRole + 2;

// The tax code and the VAT number are always written in capitals, whatever
// the keyboard's state, as they appear on documents and invoices.
class ValidatoreMaiuscole : public QValidator
{
public:
    using QValidator::QValidator;
    // QLineEdit takes over the text a validator rewrites, which is how the capitals get into the
    // field. The result is Acceptable whatever the content, so neither length nor format is
    // checked here.
    State validate(QString &testo, int &) const override
    {
        testo = testo.toUpper();
        return Acceptable;
    }
};

// Integer columns: digits only, few enough to fit the column.
QValidator *validatoreIntero(QObject *genitore)
{
    // The largest value, 999999999, fits the 32-bit int that campiDaSalvare obtains with toInt. An
    // empty text matches as well, so the field can be cleared.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), genitore);
}

// The grid's dates are typed in the program's date mask; a text that is no
// date leaves the cell empty, without a message, as the user expects from
// the grid.
class DelegatoData : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *genitore, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return CreaEditData(genitore);
    }
    void setEditorData(QWidget *editor, const QModelIndex &indice) const override
    {
        // The cast relies on createEditor above, which makes the editor with CreaEditData. The
        // editor starts from the date as displayed, not from the stored form.
        static_cast<QLineEdit *>(editor)->setText(indice.data(Qt::DisplayRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *modello, const QModelIndex &indice) const override
    {
        const QDate data = LeggiData(static_cast<QLineEdit *>(editor)->text());
        // The new date may move the row: the index has to follow it.
        const QPersistentModelIndex cella(indice);
        // Both roles have to be written together: the user sees DisplayRole, while sorting and
        // specializzazione() use kRuoloData. Setting only the displayed text would leave the old
        // date to be saved.
        modello->setData(cella, data.isValid() ? data.toString(kFormatoDataSql) : QString(), kRuoloData);
        modello->setData(cella, data.isValid() ? FormattaData(data) : QString(), Qt::DisplayRole);
    }
};

QLineEdit *creaEdit(QWidget *genitore, const char *nome, int lunghezzaMassima)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QLatin1String(nome));
    // A length of 0 keeps Qt's own default limit. The limit holds for text set by the program as
    // well as for typing.
    if (lunghezzaMassima > 0)
        e->setMaxLength(lunghezzaMassima);
    return e;
}

QLabel *etichetta(const QString &testo, QWidget *compagno, QWidget *genitore)
{
    auto *l = new QLabel(testo, genitore);
    l->setBuddy(compagno);
    return l;
}
} // namespace

// The physician and the visibility of the health service group are fixed here, for as long as the
// window lives.
TfrmDatiMedico::TfrmDatiMedico(TfrmDatiStile &dati, QWidget *parent)
    : TDialogoModifica(parent)
    , m_dati(dati)
    , m_idMedico(IDMedicoCorrente)
    , m_ssnVisibile(!IsVarianteOccupazionale())
{
    setObjectName(QStringLiteral("frmDatiMedico"));
    setWindowTitle(QStringLiteral("Dati del Medico"));
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    // The order of these three calls matters: ImpostaControlli fills the widgets made by
    // creaControlli, and osservaModifiche comes last so that the first filling reaches no change
    // handler.
    creaControlli();
    ImpostaControlli();
    osservaModifiche();
}

TfrmDatiMedico::~TfrmDatiMedico() = default;

// Builds widgets and layouts only; their content comes later, from ImpostaControlli and
// caricaDati. The object names match the member names.
void TfrmDatiMedico::creaControlli()
{
    txtTitolo = creaEdit(this, "txtTitolo", 10);
    txtNome = creaEdit(this, "txtNome", 50);
    txtCognome = creaEdit(this, "txtCognome", 50);
    txtCodiceFiscale = creaEdit(this, "txtCodiceFiscale", 50);
    txtCodiceFiscale->setValidator(new ValidatoreMaiuscole(txtCodiceFiscale));
    txtPartitaIVA = creaEdit(this, "txtPartitaIVA", 50);
    txtPartitaIVA->setValidator(new ValidatoreMaiuscole(txtPartitaIVA));

    auto *anagrafica = new QGridLayout;
    anagrafica->addWidget(etichetta(QStringLiteral("Titolo"), txtTitolo, this), 0, 0);
    anagrafica->addWidget(txtTitolo, 0, 1);
    anagrafica->addWidget(etichetta(QStringLiteral("Nome"), txtNome, this), 0, 2);
    anagrafica->addWidget(txtNome, 0, 3);
    anagrafica->addWidget(etichetta(QStringLiteral("Cognome"), txtCognome, this), 0, 4);
    anagrafica->addWidget(txtCognome, 0, 5);
    anagrafica->addWidget(etichetta(QStringLiteral("Codice fiscale"), txtCodiceFiscale, this), 1, 0);
    anagrafica->addWidget(txtCodiceFiscale, 1, 1, 1, 3);
    anagrafica->addWidget(etichetta(QStringLiteral("Partita IVA"), txtPartitaIVA, this), 1, 4);
    anagrafica->addWidget(txtPartitaIVA, 1, 5);
    txtTitolo->setMaximumWidth(80);

    // Studio.
    grpStudio = new QGroupBox(QStringLiteral("Dati dello studio"), this);
    grpStudio->setObjectName(QStringLiteral("grpStudio"));
    txtIndirizzo = creaEdit(grpStudio, "txtIndirizzo", 255);
    txtNumero = creaEdit(grpStudio, "txtNumero", 10);
    txtComune = creaEdit(grpStudio, "txtComune", 0);
    // A label and not an editor: the province follows from the municipality and is not among the
    // fields saved.
    lblSiglaProvincia = new QLabel(grpStudio);
    lblSiglaProvincia->setObjectName(QStringLiteral("lblSiglaProvincia"));
    lblSiglaProvincia->setMinimumWidth(30);
    txtCAP = creaEdit(grpStudio, "txtCAP", 5);
    txtTelefono = creaEdit(grpStudio, "txtTelefono", 50);
    txtEmail = creaEdit(grpStudio, "txtEmail", 50);
    txtFax = creaEdit(grpStudio, "txtFax", 50);
    txtNumero->setMaximumWidth(70);
    txtCAP->setMaximumWidth(70);
    auto *studio = new QGridLayout(grpStudio);
    studio->addWidget(etichetta(QStringLiteral("Indirizzo dello studio"), txtIndirizzo, grpStudio), 0, 0);
    studio->addWidget(txtIndirizzo, 0, 1, 1, 3);
    studio->addWidget(etichetta(QStringLiteral("N°"), txtNumero, grpStudio), 0, 4);
    studio->addWidget(txtNumero, 0, 5);
    studio->addWidget(etichetta(QStringLiteral("Comune"), txtComune, grpStudio), 1, 0);
    studio->addWidget(txtComune, 1, 1);
    studio->addWidget(new QLabel(QStringLiteral("Prov"), grpStudio), 1, 2);
    studio->addWidget(lblSiglaProvincia, 1, 3);
    studio->addWidget(etichetta(QStringLiteral("CAP"), txtCAP, grpStudio), 1, 4);
    studio->addWidget(txtCAP, 1, 5);
    auto *recapiti = new QHBoxLayout;
    recapiti->addWidget(etichetta(QStringLiteral("Telefono"), txtTelefono, grpStudio));
    recapiti->addWidget(txtTelefono);
    recapiti->addWidget(etichetta(QStringLiteral("Email"), txtEmail, grpStudio));
    recapiti->addWidget(txtEmail);
    recapiti->addWidget(etichetta(QStringLiteral("Fax"), txtFax, grpStudio));
    recapiti->addWidget(txtFax);
    studio->addLayout(recapiti, 2, 0, 1, 6);

    // Titles.
    grpTitoli = new QGroupBox(QStringLiteral("Titoli"), this);
    grpTitoli->setObjectName(QStringLiteral("grpTitoli"));
    edtDataLaurea = CreaEditData(grpTitoli);
    edtDataLaurea->setObjectName(QStringLiteral("edtDataLaurea"));
    edtDataLaurea->setMaximumWidth(100);
    txtNumeroIscrizione = creaEdit(grpTitoli, "txtNumeroIscrizione", 50);
    cmbProvinciaIscrizione = new QComboBox(grpTitoli);
    cmbProvinciaIscrizione->setObjectName(QStringLiteral("cmbProvinciaIscrizione"));
    grdSpecializzazioni = new QTableView(grpTitoli);
    MostraTestoElencoVuoto(grdSpecializzazioni);
    grdSpecializzazioni->setObjectName(QStringLiteral("grdSpecializzazioni"));
    btNuovaSpecializzazione = new QPushButton(QStringLiteral("Nuovo"), grpTitoli);
    btNuovaSpecializzazione->setObjectName(QStringLiteral("btNuovaSpecializzazione"));
    btEliminaSpecializzazione = new QPushButton(QStringLiteral("Elimina"), grpTitoli);
    btEliminaSpecializzazione->setObjectName(QStringLiteral("btEliminaSpecializzazione"));
    auto *titoli = new QGridLayout(grpTitoli);
    titoli->addWidget(etichetta(QStringLiteral("Data di laurea"), edtDataLaurea, grpTitoli), 0, 0);
    titoli->addWidget(edtDataLaurea, 0, 1);
    auto *albo = new QHBoxLayout;
    albo->addWidget(new QLabel(QStringLiteral("Iscrizione all'albo: "), grpTitoli));
    albo->addWidget(etichetta(QStringLiteral("Numero"), txtNumeroIscrizione, grpTitoli));
    albo->addWidget(txtNumeroIscrizione);
    albo->addWidget(etichetta(QStringLiteral("Prov"), cmbProvinciaIscrizione, grpTitoli));
    albo->addWidget(cmbProvinciaIscrizione);
    titoli->addLayout(albo, 1, 0, 1, 3);
    titoli->addWidget(etichetta(QStringLiteral("Specializzazioni"), grdSpecializzazioni, grpTitoli), 2, 0, 1, 3);
    titoli->addWidget(grdSpecializzazioni, 3, 0, 1, 2);
    auto *comandiSpecializzazioni = new QVBoxLayout;
    comandiSpecializzazioni->addWidget(btNuovaSpecializzazione);
    comandiSpecializzazioni->addWidget(btEliminaSpecializzazione);
    comandiSpecializzazioni->addStretch();
    titoli->addLayout(comandiSpecializzazioni, 3, 2);

    // Two models are in play: this one holds the rows, the proxy below shows them sorted. A row
    // number of the grid belongs to the proxy and has to pass through mapToSource before it is
    // used on this model.
    m_specializzazioni = new QStandardItemModel(0, 2, this);
    m_specializzazioni->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Descrizione")});
    m_ordineSpecializzazioni = new QSortFilterProxyModel(this);
    m_ordineSpecializzazioni->setSourceModel(m_specializzazioni);
    // The stored form, year first, sorts correctly as plain text: "2010-03-01" comes after
    // "2001-05-14". An empty date is the lowest value, so in descending order undated rows stand
    // at the bottom.
    m_ordineSpecializzazioni->setSortRole(kRuoloData);
    m_ordineSpecializzazioni->setDynamicSortFilter(true);
    m_ordineSpecializzazioni->sort(ColonnaData, Qt::DescendingOrder);
    grdSpecializzazioni->setModel(m_ordineSpecializzazioni);
    // Only the date column has its own delegate; descriptions are edited with the grid's standard
    // one.
    grdSpecializzazioni->setItemDelegateForColumn(ColonnaData, new DelegatoData(grdSpecializzazioni));
    grdSpecializzazioni->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSpecializzazioni->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSpecializzazioni->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grdSpecializzazioni->verticalHeader()->hide();
    grdSpecializzazioni->setMinimumHeight(110);

    // National health service.
    grpSSN = new QGroupBox(QStringLiteral("Servizio Sanitario Nazionale"), this);
    grpSSN->setObjectName(QStringLiteral("grpSSN"));
    chkConvenzionatoSSN = new QCheckBox(QStringLiteral("Convenzionato SSN"), grpSSN);
    chkConvenzionatoSSN->setObjectName(QStringLiteral("chkConvenzionatoSSN"));
    cmbRegioneConvenzionato = new QComboBox(grpSSN);
    cmbRegioneConvenzionato->setObjectName(QStringLiteral("cmbRegioneConvenzionato"));
    txtNumeroConvenzionato = creaEdit(grpSSN, "txtNumeroConvenzionato", 9);
    txtNumeroConvenzionato->setValidator(validatoreIntero(txtNumeroConvenzionato));
    txtCodiceASL = creaEdit(grpSSN, "txtCodiceASL", 50);
    cmbProvinciaASL = new QComboBox(grpSSN);
    cmbProvinciaASL->setObjectName(QStringLiteral("cmbProvinciaASL"));
    txtCodiceINAIL = creaEdit(grpSSN, "txtCodiceINAIL", 9);
    txtCodiceINAIL->setValidator(validatoreIntero(txtCodiceINAIL));
    txtCodiceINPS = creaEdit(grpSSN, "txtCodiceINPS", 9);
    txtCodiceINPS->setValidator(validatoreIntero(txtCodiceINPS));
    auto *ssn = new QGridLayout(grpSSN);
    ssn->addWidget(chkConvenzionatoSSN, 0, 0, 1, 4);
    ssn->addWidget(etichetta(QStringLiteral("Regione"), cmbRegioneConvenzionato, grpSSN), 1, 0);
    ssn->addWidget(cmbRegioneConvenzionato, 1, 1);
    ssn->addWidget(etichetta(QStringLiteral("Numero"), txtNumeroConvenzionato, grpSSN), 1, 2);
    ssn->addWidget(txtNumeroConvenzionato, 1, 3);
    ssn->addWidget(etichetta(QStringLiteral("ASL"), txtCodiceASL, grpSSN), 2, 0);
    ssn->addWidget(txtCodiceASL, 2, 1);
    ssn->addWidget(etichetta(QStringLiteral("Prov"), cmbProvinciaASL, grpSSN), 2, 2);
    ssn->addWidget(cmbProvinciaASL, 2, 3);
    ssn->addWidget(etichetta(QStringLiteral("Codice INAIL"), txtCodiceINAIL, grpSSN), 3, 0);
    ssn->addWidget(txtCodiceINAIL, 3, 1);
    ssn->addWidget(etichetta(QStringLiteral("Codice INPS"), txtCodiceINPS, grpSSN), 3, 2);
    ssn->addWidget(txtCodiceINPS, 3, 3);

    // Access.
    grpAccesso = new QGroupBox(QStringLiteral("Accesso"), this);
    grpAccesso->setObjectName(QStringLiteral("grpAccesso"));
    lblUtente = new QLabel(grpAccesso);
    lblUtente->setObjectName(QStringLiteral("lblUtente"));
    txtPassword = creaEdit(grpAccesso, "txtPassword", 50);
    txtPassword->setEchoMode(QLineEdit::Password);
    auto *accesso = new QGridLayout(grpAccesso);
    accesso->addWidget(new QLabel(QStringLiteral("Nome utente"), grpAccesso), 0, 0);
    accesso->addWidget(lblUtente, 0, 1);
    accesso->addWidget(etichetta(QStringLiteral("Password"), txtPassword, grpAccesso), 1, 0);
    accesso->addWidget(txtPassword, 1, 1);

    memTimbro = new QPlainTextEdit(this);
    memTimbro->setObjectName(QStringLiteral("memTimbro"));
    memTimbro->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of putting a tab character into the stamp.
    memTimbro->setTabChangesFocus(true);
    // The height is that of kRigheTimbro text lines, plus frame and document margin at top and
    // bottom, plus 4 spare pixels. With 4 lines of 16 pixels, a frame of 1 and a margin of 4, that
    // makes 64 + 10 + 4 = 78.
    memTimbro->setFixedHeight(memTimbro->fontMetrics().lineSpacing() * kRigheTimbro
                              + 2 * (memTimbro->frameWidth() + int(memTimbro->document()->documentMargin())) + 4);
    // Lets eventFilter stop the Enter key once the stamp has all its lines.
    memTimbro->installEventFilter(this);
    auto *lblTimbro = etichetta(QStringLiteral("Timbro del medico (max 4 righe)"), memTimbro, this);

    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    connect(btConferma, &QPushButton::clicked, this, &TfrmDatiMedico::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmDatiMedico::btAnnullaClick);
    connect(btNuovaSpecializzazione, &QPushButton::clicked, this, &TfrmDatiMedico::btNuovaSpecializzazioneClick);
    connect(btEliminaSpecializzazione, &QPushButton::clicked, this, &TfrmDatiMedico::btEliminaSpecializzazioneClick);

    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(grpStudio);
    sinistra->addWidget(grpTitoli, 1);
    auto *destra = new QVBoxLayout;
    destra->addWidget(grpSSN);
    destra->addWidget(grpAccesso);
    destra->addWidget(lblTimbro);
    destra->addWidget(memTimbro);
    destra->addStretch();
    auto *corpo = new QHBoxLayout;
    corpo->addLayout(sinistra, 3);
    corpo->addLayout(destra, 2);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btAnnulla);
    pulsanti->addWidget(btConferma);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(anagrafica);
    layout->addLayout(corpo, 1);
    layout->addLayout(pulsanti);

    // Leaving these two validates the window as the user goes.
    txtComune->installEventFilter(this);
    edtDataLaurea->installEventFilter(this);
}

// The query must give the key in the first column and the text in the second. The key becomes the
// item's data, which selezionaInCombo searches and campiDaSalvare reads. If the query fails, the
// combo is left with its empty entry alone.
void TfrmDatiMedico::caricaCombo(QComboBox *combo, const QString &sql)
{
    // Clearing and filling change the current index; the blocker keeps those signals from counting
    // as a choice of the user.
    const QSignalBlocker blocco(combo);
    combo->clear();
    // An empty entry lets the user take a choice back.
    combo->addItem(QString(), 0);
    QSqlQuery q(m_dati.cnStandards());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere le tabelle geografiche:\n%1").arg(q.lastError().text()),
                     mtError, mbOK, 0);
        return;
    }
    while (q.next())
        combo->addItem(q.value(1).toString(), q.value(0).toInt());
}

void TfrmDatiMedico::selezionaInCombo(QComboBox *combo, const QVariant &id)
{
    // NULL converts to 0, which is the data of the empty entry. A key that is not in the list also
    // ends up on the empty entry, at index 0.
    const int indice = combo->findData(id.toInt());
    combo->setCurrentIndex(indice >= 0 ? indice : 0);
}

void TfrmDatiMedico::ImpostaControlli()
{
    grpSSN->setVisible(m_ssnVisibile);
    // The combos have to be filled before caricaDati at the end, which selects their entries by
    // key.
    caricaCombo(cmbProvinciaIscrizione,
                QStringLiteral("SELECT IDProvincia, SiglaProvincia FROM Provincie ORDER BY SiglaProvincia COLLATE ITALIANO, IDProvincia"));
    caricaCombo(cmbProvinciaASL,
                QStringLiteral("SELECT IDProvincia, SiglaProvincia FROM Provincie ORDER BY SiglaProvincia COLLATE ITALIANO, IDProvincia"));
    caricaCombo(cmbRegioneConvenzionato, QStringLiteral("SELECT IDRegione, Regione FROM Regioni ORDER BY Regione COLLATE ITALIANO, IDRegione"));

    // The model receives its own copy of ElencoComuni, so ValidazioneGenerale has to refill it
    // when that list grows.
    m_completamentoComuni = new QCompleter(new QStringListModel(ElencoComuni, this), this);
    m_completamentoComuni->setCaseSensitivity(Qt::CaseInsensitive);
    m_completamentoComuni->setCompletionMode(QCompleter::PopupCompletion);
    txtComune->setCompleter(m_completamentoComuni);
    LasciaPassareIClic(m_completamentoComuni);

    caricaDati();
}

void TfrmDatiMedico::caricaDati()
{
    // While this is true, segnaModificato, limitaTimbro and the province lookup ignore the signals
    // raised by the assignments below. The former value comes back when the function ends.
    const QScopedValueRollback caricamento(m_caricamento, true);
    QSqlQuery q(m_dati.cnCartellaClinica());
    // The whole row is selected because MedicoLetto keeps each column for the comparison made when
    // saving.
    q.prepare(QStringLiteral("SELECT * FROM Medici WHERE IDMedico = ?"));
    q.addBindValue(m_idMedico);
    QSqlRecord r;
    // A failed query and a missing row end the same way: r stays empty and m_rigaMancante then
    // blocks saving.
    if (q.exec() && q.next())
        r = q.record();
    // Ends the SELECT at once; in SQLite a statement left open can go on holding its read lock.
    q.finish();
    m_rigaMancante = r.isEmpty();
    m_medicoLetto = m_rigaMancante ? RigaLetta() : MedicoLetto(r);
    // With an empty record this gives an empty value for each field, so the assignments below
    // clear the editors without a branch of their own.
    const auto v = [&r](const char *campo) { return r.isEmpty() ? QVariant() : r.value(QLatin1String(campo)); };
    const auto testo = [&v](const char *campo) { return v(campo).toString(); };

    txtTitolo->setText(testo("Titolo"));
    txtNome->setText(testo("Nome"));
    txtCognome->setText(testo("Cognome"));
    txtCodiceFiscale->setText(testo("CodiceFiscale"));
    txtPartitaIVA->setText(testo("PartitaIVA"));
    txtIndirizzo->setText(testo("Indirizzo"));
    txtNumero->setText(testo("Numero"));
    txtCAP->setText(testo("CAP"));
    txtTelefono->setText(testo("Telefono"));
    txtEmail->setText(testo("Email"));
    txtFax->setText(testo("Fax"));

    // NULL becomes 0, meaning no municipality. The id is kept even when InfoComune does not know
    // it; name and province are then left blank.
    m_idCitta = v("IDCitta").toInt();
    txtComune->clear();
    lblSiglaProvincia->clear();
    if (m_idCitta > 0) {
        QString descrizione, regione, sigla;
        if (m_dati.InfoComune(m_idCitta, descrizione, regione, sigla)) {
            txtComune->setText(m_dati.NomeComuneDaMostrare(m_idCitta));
            lblSiglaProvincia->setText(sigla);
        }
    }

    // m_dataLaurea holds either a valid date or an empty variant, never an invalid date: a NULL or
    // unreadable column is turned into the empty one just below.
    m_dataLaurea = leggiDataSql(v("DataLaurea"));
    if (!m_dataLaurea.toDate().isValid())
        m_dataLaurea = QVariant();
    MostraDataInEdit(edtDataLaurea, m_dataLaurea);
    txtNumeroIscrizione->setText(testo("NumeroIscrizioneOrdine"));
    selezionaInCombo(cmbProvinciaIscrizione, v("IDProvinciaIscrizioneOrdine"));

    chkConvenzionatoSSN->setChecked(v("FlagConvenzionatoSSN").toInt() != 0);
    selezionaInCombo(cmbRegioneConvenzionato, v("IDRegioneConvenzionato"));
    txtNumeroConvenzionato->setText(testo("NumeroConvenzionato"));
    txtCodiceASL->setText(testo("CodiceASL"));
    selezionaInCombo(cmbProvinciaASL, v("IDProvinciaASL"));
    txtCodiceINAIL->setText(testo("CodiceINAIL"));
    txtCodiceINPS->setText(testo("CodiceINPS"));
    // Called directly, since toggled is not emitted when the box already had this state, and on
    // the first load nothing is connected to it yet.
    aggiornaAbilitazioneSSN();

    lblUtente->setText(r.isEmpty() ? QString()
                                   : testo("UserName") + QStringLiteral(" (")
                                         + DescrizioneTipoUtente(v("TipoUtente").toInt()) + QLatin1Char(')'));
    // Only a hash is stored: the editor starts empty and stays so unless the
    // user wants a new password.
    m_senzaPassword = testo("Password").isEmpty();
    txtPassword->clear();
    // The hint appears only where a password is stored. Where there is none, m_senzaPassword makes
    // ValidazioneGenerale insist on one.
    txtPassword->setPlaceholderText(m_senzaPassword ? QString() : QStringLiteral("(invariata)"));

    memTimbro->setPlainText(testo("Timbro"));

    // Rows, pending deletions and rows as read are emptied together, because they describe one and
    // the same load. Old entries left in the deletion list would be deleted by the next save.
    m_specializzazioni->removeRows(0, m_specializzazioni->rowCount());
    m_specializzazioniEliminate.clear();
    m_specializzazioniLette.clear();
    QSqlQuery s(m_dati.cnCartellaClinica());
    // The selected columns are those SpecializzazioneLetta looks up by name, so a column dropped
    // here would be missing from the comparison at the next save.
    s.prepare(QStringLiteral("SELECT ID, IDMedico, Data, Descrizione FROM MediciSpecializzazione WHERE IDMedico = ?"
                             " ORDER BY Data DESC, ID"));
    s.addBindValue(m_idMedico);
    if (!m_rigaMancante && s.exec()) {
        while (s.next()) {
            const int id = s.value(0).toInt();
            // Kept by key, so that specializzazione() and the deletion can find the row as read
            // wherever sorting or editing has taken it.
            m_specializzazioniLette.insert(id, SpecializzazioneLetta(s.record()));
            const QDate data = leggiDataSql(s.value(2));
            auto *cellaData = new QStandardItem(data.isValid() ? FormattaData(data) : QString());
            // Key and sortable date both sit on the date cell; the description cell carries
            // nothing but its text. Code that looks for the key has to go to ColonnaData first.
            cellaData->setData(id, kRuoloId);
            cellaData->setData(data.isValid() ? data.toString(kFormatoDataSql) : QString(), kRuoloData);
            m_specializzazioni->appendRow({cellaData, new QStandardItem(s.value(3).toString())});
        }
    }
    s.finish();
    // Row 0 of the proxy is the latest date, which need not be the first row of the source model.
    if (m_ordineSpecializzazioni->rowCount() > 0)
        grdSpecializzazioni->setCurrentIndex(m_ordineSpecializzazioni->index(0, ColonnaData));
    adattaColonneSpecializzazioni();

    // Comes last, once the editors are filled, so the window starts as unmodified after each load.
    Modificato = false;
}

void TfrmDatiMedico::adattaColonneSpecializzazioni()
{
    // The date column holds the date's editor as well; the description
    // stretches and shows the start of a long one, the grid sharing the
    // form's width with the studio's fields.
    ColonnaAdattata data;
    data.colonna = ColonnaData;
    // This editor exists only to be measured and is destroyed when the function ends. The sample
    // date has two-digit day and month, so the column is wide enough for a full date.
    const std::unique_ptr<QLineEdit> campione(CreaEditData(grdSpecializzazioni));
    campione->hide();
    // The editor covers the cell but for the grid's line.
    data.larghezzaMinima = LarghezzaCampo(campione.get(), FormattaData(QDate(2000, 12, 28)))
                           + (grdSpecializzazioni->showGrid() ? 1 : 0);
    ColonnaAdattata descrizione;
    descrizione.colonna = ColonnaDescrizione;
    descrizione.elastica = true;
    descrizione.caratteriMassimi = 30;
    AdattaColonne(grdSpecializzazioni, {data, descrizione});
}

// Connects whatever can change a saved value to segnaModificato. The controls must exist already,
// and it must run once only, since a second call would connect the handlers twice.
void TfrmDatiMedico::osservaModifiche()
{
    const auto modifica = [this] { segnaModificato(); };
    // The search covers the editors that exist at this moment, the password included. Cell editors
    // opened later in the grid are not among them; their changes arrive through dataChanged below.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        // The combos' own line editors do not exist here (they are not
        // editable), so every line editor is one of ours.
        connect(e, &QLineEdit::textChanged, this, modifica);
    }
    for (QComboBox *c : {cmbProvinciaIscrizione, cmbRegioneConvenzionato, cmbProvinciaASL})
        connect(c, &QComboBox::currentIndexChanged, this, modifica);
    // The fields are enabled or disabled even while loading; only the mark of modification is held
    // back then, by segnaModificato.
    connect(chkConvenzionatoSSN, &QCheckBox::toggled, this, [this] {
        aggiornaAbilitazioneSSN();
        segnaModificato();
    });
    // limitaTimbro blocks the editor's signals while it rewrites the text, so this handler is not
    // entered again and marks the change itself.
    connect(memTimbro, &QPlainTextEdit::textChanged, this, [this] {
        limitaTimbro();
        segnaModificato();
    });
    // Connected to the source model and not to the proxy, so a mere change of sort order does not
    // count as an edit.
    connect(m_specializzazioni, &QStandardItemModel::dataChanged, this, modifica);
    connect(m_specializzazioni, &QStandardItemModel::rowsInserted, this, modifica);
    connect(m_specializzazioni, &QStandardItemModel::rowsRemoved, this, modifica);
    // The province follows the name while it is being typed. During a load caricaDati sets it from
    // the municipality's id instead, and ValidazioneGenerale does the same once the name has been
    // checked.
    connect(txtComune, &QLineEdit::textChanged, this, [this](const QString &testo) {
        if (!m_caricamento)
            lblSiglaProvincia->setText(m_dati.NomeComune2SiglaProvincia(testo));
    });
}

void TfrmDatiMedico::segnaModificato()
{
    if (!m_caricamento)
        Modificato = true;
}

// Disabled fields keep their content and campiDaSalvare still collects it, so clearing the box
// does not erase the numbers entered.
void TfrmDatiMedico::aggiornaAbilitazioneSSN()
{
    // The province of the health authority stays available either way.
    const bool convenzionato = chkConvenzionatoSSN->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cmbRegioneConvenzionato, txtNumeroConvenzionato, txtCodiceASL,
                                                       txtCodiceINAIL, txtCodiceINPS})
        w->setEnabled(convenzionato);
}

void TfrmDatiMedico::limitaTimbro()
{
    // blockCount counts lines, an empty last one included. A stamp being loaded is left exactly as
    // stored.
    if (m_caricamento || memTimbro->document()->blockCount() <= kRigheTimbro)
        return;
    // Pasted text beyond the last line is joined to it rather than lost.
    const QStringList righe = memTimbro->toPlainText().split(QLatin1Char('\n'));
    // With a limit of 4, pasting the lines a, b, c, d, e and f gives a, b, c and "d e f". Surplus
    // lines that hold only blanks are dropped.
    QStringList tenute = righe.mid(0, kRigheTimbro);
    for (const QString &eccedente : righe.mid(kRigheTimbro)) {
        if (eccedente.trimmed().isEmpty())
            continue;
        // A reference into the list, so the text is added in place. The check at the top
        // guarantees more lines than the limit, so there is a last line to add to.
        QString &ultima = tenute.last();
        ultima += (ultima.isEmpty() ? QString() : QStringLiteral(" ")) + eccedente;
    }
    // Without the blocker setPlainText would emit textChanged and lead back here. Replacing the
    // text also moves the cursor to the start, hence the move to the end.
    const QSignalBlocker blocco(memTimbro);
    memTimbro->setPlainText(tenute.join(QLatin1Char('\n')));
    memTimbro->moveCursor(QTextCursor::End);
}

void TfrmDatiMedico::aggiornaSiglaProvincia(int idComune)
{
    QString descrizione, regione, sigla;
    // No municipality, or one InfoComune does not find, clears the label, so the province of an
    // earlier choice does not stay on show.
    if (idComune <= 0 || !m_dati.InfoComune(idComune, descrizione, regione, sigla))
        sigla.clear();
    lblSiglaProvincia->setText(sigla);
}

int TfrmDatiMedico::righeSpecializzazioni() const
{
    // The proxy sorts but sets no filter, so this is also the number of rows in the source model.
    return m_ordineSpecializzazioni->rowCount();
}

// riga is a row of the proxy, as the grid shows it, and must lie between 0 and
// righeSpecializzazioni() - 1.
SpecializzazioneMedico TfrmDatiMedico::specializzazione(int riga) const
{
    const QModelIndex data = m_ordineSpecializzazioni->index(riga, ColonnaData);
    const QModelIndex descrizione = m_ordineSpecializzazioni->index(riga, ColonnaDescrizione);
    const int id = data.data(kRuoloId).toInt();
    // A new row has id 0, for which the lookup gives an empty RigaLetta; SalvaDatiMedico then
    // inserts it. An empty stored date becomes an invalid QDate, written as NULL.
    return {id, QDate::fromString(data.data(kRuoloData).toString(), kFormatoDataSql),
            descrizione.data(Qt::DisplayRole).toString(), m_specializzazioniLette.value(id)};
}

void TfrmDatiMedico::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Centring and setting the focus again would then move the window and take the user
    // out of the current field.
    if (event->spontaneous())
        return;
    CentraFinestra(this);
    // Message and closing are queued so that the show event ends first; a message box runs its own
    // event loop and should not start in the middle of it.
    if (m_rigaMancante) {
        // Never fall back on another user's row: say so and leave.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The window may have been closed between the queuing of this call and its
                // execution.
                if (!isVisible())
                    return;
                MostraMessaggio(QStringLiteral("errore nuovo medico"));
                // The qualified name calls QDialog's own done, passing over any override further
                // down the class hierarchy.
                QDialog::done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
        return;
    }
    txtTitolo->setFocus();
}

bool TfrmDatiMedico::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == memTimbro && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        // Enter is swallowed once the stamp has all its lines. Pasted text does not come this way;
        // limitaTimbro deals with it after the change.
        if ((tasto == Qt::Key_Return || tasto == Qt::Key_Enter) && memTimbro->document()->blockCount() >= kRigheTimbro)
            return true;
    }
    // While ValidazioneGenerale runs, its messages and setFocus calls move the focus too;
    // m_inValidazione keeps those moves from asking for another validation.
    if ((oggetto == txtComune || oggetto == edtDataLaurea) && evento->type() == QEvent::FocusOut && !m_inValidazione) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(evento)->reason();
        // Qt has already set the new focus widget when FocusOut arrives, so this is where the
        // focus is going. It is null when no widget of the application receives it.
        QWidget *verso = QApplication::focusWidget();
        // Another window taking over (a message, the completion list) is no
        // leaving; towards Annulla the changes are about to be thrown away.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && verso && verso->window() == this
            && verso != btAnnulla && !m_validazioneInAttesa) {
            // After the focus has settled: a message box opened from inside
            // the focus change would leave the editors in a half-left state.
            // A button being pressed loses the focus to the message and its
            // click is dropped, so Conferma does not repeat the message.
            m_validazioneInAttesa = true;
            // m_validazioneInAttesa allows one pending call at a time, so several focus changes in
            // a row lead to a single validation.
            QMetaObject::invokeMethod(this, &TfrmDatiMedico::validaUscendoDalCampo, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TfrmDatiMedico::validaUscendoDalCampo()
{
    // Lowered before anything else, so that whatever happens below, the next time a field is left
    // another validation can be queued.
    m_validazioneInAttesa = false;
    // Between queuing and running, the window may have been closed or a validation started by
    // Conferma may have opened its message.
    if (!isVisible() || m_inValidazione)
        return;
    // The result is not needed here: a failed check has already shown its message, and for the
    // fields checked in this class it has put the focus back on the one concerned.
    ValidazioneGenerale();
}

// Checks the fields in turn and stops at the first problem, so the user gets one message at a
// time. It also stores results: m_idCitta and m_dataLaurea are updated here and campiDaSalvare
// reads them from there, so it has to run before a save. It looks at the whole window even when
// called on leaving a single field.
bool TfrmDatiMedico::ValidazioneGenerale()
{
    // Tells eventFilter that focus changes from here on come from the validation; it is reset on
    // each return path.
    const QScopedValueRollback inValidazione(m_inValidazione, true);
    if (txtNome->text().trimmed().isEmpty()) {
        MostraMessaggio(QStringLiteral("Non è stato inserito il nome del medico."));
        txtNome->setFocus();
        return false;
    }
    if (txtCognome->text().trimmed().isEmpty()) {
        MostraMessaggio(QStringLiteral("Non è stato inserito il cognome del medico."));
        txtCognome->setFocus();
        return false;
    }

    // CheckComune works on a copy, so a municipality that is refused leaves m_idCitta as it was.
    int idCitta = m_idCitta;
    // Counted before the check, because CheckComune can lead to a new municipality. A different
    // count afterwards means the completion list has to be refilled from ElencoComuni.
    const qsizetype comuniNoti = ElencoComuni.size();
    if (!CheckComune(m_dati, txtComune, nullptr, idCitta)) {
        txtComune->setFocus();
        return false;
    }
    m_idCitta = idCitta;
    aggiornaSiglaProvincia(idCitta);
    // A municipality added just now is offered from now on here too.
    if (ElencoComuni.size() != comuniNoti)
        static_cast<QStringListModel *>(m_completamentoComuni->model())->setStringList(ElencoComuni);

    QVariant dataLaurea;
    // The value goes into a local variable first, so m_dataLaurea changes only when the date has
    // been accepted.
    if (!ValidaEMemorizzaData(edtDataLaurea, [&dataLaurea](const QVariant &d) { dataLaurea = d; }))
        return false;
    m_dataLaurea = dataLaurea;

    // Empty keeps the stored password, when there is one.
    const QString password = txtPassword->text();
    // Two rules in one test: an empty editor is refused only if no password is stored, and a typed
    // one only if it is too short. With a stored password and a minimum of 5, "" passes and "abc"
    // does not. The message has its number written out, so it has to be changed together with
    // kLunghezzaMinimaPassword.
    if (password.isEmpty() ? m_senzaPassword : password.size() < kLunghezzaMinimaPassword) {
        MostraMessaggio(QStringLiteral("E' necessario specificare una password di almeno 5 caratteri."));
        txtPassword->setFocus();
        return false;
    }
    return true;
}

// Maps column names to the values to write. Municipality and degree date come from members and not
// from their editors, so ValidazioneGenerale must have run first. The user name and user type are
// shown in the window but are not in the map, so they are not written.
QVariantMap TfrmDatiMedico::campiDaSalvare() const
{
    // Only a completely empty editor becomes NULL; other text is stored as typed, including blanks
    // at its ends.
    const auto testo = [](const QLineEdit *e) { return e->text().isEmpty() ? testoNullo() : QVariant(e->text()); };
    // An empty number is stored as NULL and stays distinct from a typed 0. The conversion cannot
    // overflow, because the three editors it serves accept nine digits at most.
    const auto intero = [](const QLineEdit *e) { return e->text().isEmpty() ? interoNullo() : QVariant(e->text().toInt()); };
    // No current entry counts as the empty one, so both give the key 0.
    const auto chiave = [](const QComboBox *c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : 0; };

    QVariantMap campi{
        {QStringLiteral("Titolo"), testo(txtTitolo)},
        {QStringLiteral("Nome"), testo(txtNome)},
        {QStringLiteral("Cognome"), testo(txtCognome)},
        {QStringLiteral("CodiceFiscale"), testo(txtCodiceFiscale)},
        {QStringLiteral("PartitaIVA"), testo(txtPartitaIVA)},
        {QStringLiteral("Indirizzo"), testo(txtIndirizzo)},
        {QStringLiteral("Numero"), testo(txtNumero)},
        {QStringLiteral("CAP"), testo(txtCAP)},
        {QStringLiteral("IDCitta"), m_idCitta},
        {QStringLiteral("Telefono"), testo(txtTelefono)},
        {QStringLiteral("Email"), testo(txtEmail)},
        {QStringLiteral("Fax"), testo(txtFax)},
        {QStringLiteral("DataLaurea"), dataSql(m_dataLaurea.toDate())},
        {QStringLiteral("NumeroIscrizioneOrdine"), testo(txtNumeroIscrizione)},
        {QStringLiteral("IDProvinciaIscrizioneOrdine"), chiave(cmbProvinciaIscrizione)},
        {QStringLiteral("Timbro"), memTimbro->toPlainText().isEmpty() ? testoNullo() : QVariant(memTimbro->toPlainText())},
    };
    // Hidden in the occupational edition: what is stored there stays as it is.
    if (m_ssnVisibile) {
        campi.insert(QStringLiteral("FlagConvenzionatoSSN"), chkConvenzionatoSSN->isChecked() ? 1 : 0);
        campi.insert(QStringLiteral("IDRegioneConvenzionato"), chiave(cmbRegioneConvenzionato));
        campi.insert(QStringLiteral("NumeroConvenzionato"), intero(txtNumeroConvenzionato));
        campi.insert(QStringLiteral("CodiceASL"), testo(txtCodiceASL));
        campi.insert(QStringLiteral("IDProvinciaASL"), chiave(cmbProvinciaASL));
        campi.insert(QStringLiteral("CodiceINAIL"), intero(txtCodiceINAIL));
        campi.insert(QStringLiteral("CodiceINPS"), intero(txtCodiceINPS));
    }
    // With an empty editor the column is absent from the map, so the update leaves the stored hash
    // alone.
    if (!txtPassword->text().isEmpty())
        campi.insert(QStringLiteral("Password"), HashPassword(txtPassword->text()));
    return campi;
}

void TfrmDatiMedico::postaModificaInCorso()
{
    // A cell still being typed in belongs to what is saved.
    QWidget *fuoco = QApplication::focusWidget();
    // An open cell editor is a child of the grid's viewport, which is how it is told apart from
    // the window's other fields.
    if (fuoco && fuoco->parentWidget() == grdSpecializzazioni->viewport()) {
        // Both slots are protected in QAbstractItemView, so they are called by name. The commit
        // comes first, as closing the editor would otherwise lose its text, and the direct
        // connection puts the value in the model before the next line runs.
        QMetaObject::invokeMethod(grdSpecializzazioni, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, fuoco));
        QMetaObject::invokeMethod(grdSpecializzazioni, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, fuoco),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

// With applica true it saves and then reloads; with false it only reloads, which throws away the
// edits. It does no checking of its own, so Salva validates beforehand.
bool TfrmDatiMedico::AggiornaDati(bool applica)
{
    // Needed on both paths: a save has to include the cell being typed in, and a reload is about
    // to remove the rows under the open editor.
    postaModificaInCorso();
    if (!applica) {
        caricaDati();
        return true;
    }
    QList<SpecializzazioneMedico> righe;
    // Every row of the grid is passed, changed or not; SalvaDatiMedico leaves alone those that
    // still equal what was read.
    for (int i = 0; i < righeSpecializzazioni(); ++i)
        righe << specializzazione(i);
    QString errore;
    bool modificataAltrove = false;
    // On failure nothing is reloaded: the edits, the pending deletions and the rows as read stay
    // as they are, so a second attempt compares against the same values.
    if (!SalvaDatiMedico(m_dati.cnCartellaClinica(), m_medicoLetto, campiDaSalvare(), righe, m_specializzazioniEliminate,
                         &errore, &modificataAltrove)) {
        if (modificataAltrove)
            // Names the row; the window keeps what the user typed.
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile salvare i dati del medico, nessuna modifica è stata registrata:\n%1")
                             .arg(errore),
                         mtError, mbOK, 0);
        return false;
    }
    // The new rows have their keys now, and the password editor goes back
    // to "unchanged".
    caricaDati();
    // The shared physician queries (documents, invoices) show the new data.
    m_dati.SelezionaMedico(IDMedicoCorrente);
    return true;
}

// The three conditions are evaluated from left to right and stop at the first false one.
// Validation has to come before AggiornaDati because it stores the municipality and the date that
// are saved.
bool TfrmDatiMedico::Salva()
{
    // Without the physician's row there is nothing to save into.
    return !m_rigaMancante && ValidazioneGenerale() && AggiornaDati(true);
}

void TfrmDatiMedico::Scarta()
{
    // Reading the archive again also forgets the pending deletions and brings back the rows taken
    // out of the grid.
    AggiornaDati(false);
}

bool TfrmDatiMedico::DaSalvare() const
{
    // With the physician's row missing, edits do not count as something to save, since Salva would
    // return false anyway.
    return Modificato && !m_rigaMancante;
}

void TfrmDatiMedico::ChiudiSenzaDomanda()
{
    // Nothing changed: the data shown are those read, no need to read them again.
    Chiudi(Rejected);
}

void TfrmDatiMedico::btNuovaSpecializzazioneClick()
{
    auto *cellaData = new QStandardItem;
    // Key 0 marks a row not stored yet: SalvaDatiMedico inserts it, and deleting it from the grid
    // leaves nothing to delete in the archive.
    cellaData->setData(0, kRuoloId);
    cellaData->setData(QString(), kRuoloData);
    m_specializzazioni->appendRow({cellaData, new QStandardItem});
    // The grid works with proxy indexes, and the proxy chooses the row's place. With its date
    // still empty the row goes to the bottom and moves once a date is entered.
    const QModelIndex nuova = m_ordineSpecializzazioni->mapFromSource(m_specializzazioni->indexFromItem(cellaData));
    grdSpecializzazioni->setCurrentIndex(nuova);
    grdSpecializzazioni->scrollTo(nuova);
    grdSpecializzazioni->setFocus();
    // Opens the date cell for typing at once. The row must be current and scrolled into view
    // beforehand, so that the editor appears where the user can see it.
    grdSpecializzazioni->edit(nuova);
}

void TfrmDatiMedico::btEliminaSpecializzazioneClick()
{
    if (m_ordineSpecializzazioni->rowCount() == 0)
        return;
    // Comes before the current index is read: committing a date can sort the rows again, and an
    // earlier index could then point to another row.
    postaModificaInCorso();
    QModelIndex corrente = grdSpecializzazioni->currentIndex();
    // With no current cell the first row is taken; the check at the top guarantees that there is
    // one.
    if (!corrente.isValid())
        corrente = m_ordineSpecializzazioni->index(0, ColonnaData);
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare la Specializzazione selezionata?"), mtConfirmation, mbYes | mbNo, 0)
        != mrYes)
        return;
    // Noted now, because the index is no longer usable after the removal.
    const int riga = corrente.row();
    // The current cell may be in the description column, while the key is on the date cell, so the
    // index is moved there before it is mapped to the source model.
    const QModelIndex sorgente = m_ordineSpecializzazioni->mapToSource(corrente.siblingAtColumn(ColonnaData));
    // A stored row is put aside as it was read, and the archive is touched only when the window is
    // saved. This has to happen before removeRow, after which the key can no longer be read from
    // the cell.
    if (const int id = sorgente.data(kRuoloId).toInt(); id > 0)
        m_specializzazioniEliminate << m_specializzazioniLette.value(id);
    m_specializzazioni->removeRow(sorgente.row());
    // The selection goes to the row that took the deleted one's place, or to the last one.
    // Deleting row 3 of rows 0 to 3 leaves three, and min(3, 2) selects row 2.
    if (const int restanti = m_ordineSpecializzazioni->rowCount(); restanti > 0)
        grdSpecializzazioni->setCurrentIndex(m_ordineSpecializzazioni->index(std::min(riga, restanti - 1), ColonnaData));
}

void ApriDatiMedico(TfrmDatiStile &dati)
{
    // The window lives on the stack and exec returns once it is closed, so dati has to stay valid
    // only for the length of this call.
    TfrmDatiMedico finestra(dati, QApplication::activeWindow());
    finestra.exec();
}
