/*
 * Edits one invoice on copies held in memory: m_fattura for the heading and m_voci for the lines.
 * The first show runs ImpostaControlli, which reads a stored invoice or prepares a new one and
 * fills the controls. Changes mark Modificato and refresh m_totali, while m_caricamento silences
 * the handlers whenever the code itself writes into a box. To save, ValidazioneGenerale must first
 * bring the boxes into m_fattura, and AggiornaDati then hands everything to SalvaFattura. Printing
 * follows the same path and uses what was stored.
 */
#include "practice/fatture/FrmModificaFattura.h"
#include "core/finestre/NonDisponibile.h"
#include "practice/fatture/ElencoFatture.h"
#include "practice/fatture/FrmModificaVoceFattura.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Campi.h"
#include "core/finestre/Chiusura.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "core/geografia/CaselleComune.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "core/finestre/ElencoVuoto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDataObbligatoria = QStringLiteral("E' necessario inserire la data della fattura.");
// Offered as placeholder and completion only: a box left blank still counts as 0, not 20.
const QString kPercentualeSuggerita = QStringLiteral("20");

// Created at the first call, so a registration made during program start finds it ready whatever
// the order of initialisation. It stays empty until a print function is registered, which
// btStampaClick checks.
StampanteFattura &stampanteRegistrata()
{
    static StampanteFattura stampante;
    return stampante;
}

QLabel *importo(QWidget *genitore, const char *nome)
{
    auto *l = new QLabel(genitore);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width of a large amount is reserved from the start, so the column does not move as the
    // totals change.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("€ 000.000,00")));
    return l;
}

// A blank percentage box counts as 0.
int percentuale(const QLineEdit *box)
{
    return box->text().trimmed().toInt();
}

} // namespace

// The print function is handed in from outside, so this dialog needs no knowledge of how an
// invoice is laid out. A second registration replaces the first.
void RegistraStampaFattura(StampanteFattura stampante)
{
    stampanteRegistrata() = std::move(stampante);
}

// Nothing is read here: the caller sets IDFattura and IDMedico after construction, so loading
// waits for the first show.
TfrmModificaFattura::TfrmModificaFattura(QWidget *parent)
    : TDialogoModifica(parent)
{
    DomandaChiusura = QStringLiteral("Voui Salvare la fattura ?");
    setObjectName(QStringLiteral("frmModificaFattura"));
    setWindowTitle(QStringLiteral("Nuova Fattura"));
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    creaControlli();
}

TfrmModificaFattura::~TfrmModificaFattura() = default;

// Builds the controls and connects them last. The handlers rely on m_caricamento to tell the
// user's changes from those made by the code.
void TfrmModificaFattura::creaControlli()
{
    DBNumero = new QLineEdit(this);
    DBNumero->setObjectName(QStringLiteral("DBNumero"));
    // The validator limits what is typed, but the box can still be left blank; ValidazioneGenerale
    // turns a blank into 0, which asks for the next free number.
    DBNumero->setValidator(new QIntValidator(1, 999999, DBNumero));
    DBNumero->setMaximumWidth(LarghezzaCampo(DBNumero, QStringLiteral("0000000")));
    MEData = CreaEditData(this);
    MEData->setObjectName(QStringLiteral("MEData"));
    MEData->setMaximumWidth(LarghezzaCampo(MEData, QStringLiteral("00/00/00000")));
    cbSceltaIntestatario = new QComboBox(this);
    cbSceltaIntestatario->setObjectName(QStringLiteral("cbSceltaIntestatario"));
    // The position of the two entries matters: sceltaIntestatarioCambiata tests for 0, the
    // addressee taken from the patient, and 1, the addressee typed by hand.
    cbSceltaIntestatario->addItem(IsVarianteOccupazionale() ? QStringLiteral("Azienda del Paziente")
                                                             : QStringLiteral("Paziente Corrente"));
    cbSceltaIntestatario->addItem(QStringLiteral("Altro soggetto"));
    lbSceltaIntestatario = etichetta(QStringLiteral("Intestatario"), cbSceltaIntestatario, this);

    auto *testata = new QHBoxLayout;
    testata->addWidget(etichetta(QStringLiteral("Fattura N."), DBNumero, this));
    testata->addWidget(DBNumero);
    testata->addWidget(etichetta(QStringLiteral("del "), MEData, this));
    testata->addWidget(MEData);
    testata->addStretch(1);
    testata->addWidget(lbSceltaIntestatario);
    testata->addWidget(cbSceltaIntestatario);

    gbIntestatario = new QGroupBox(QStringLiteral("Dati dell'intestatario"), this);
    gbIntestatario->setObjectName(QStringLiteral("gbIntestatario"));
    DBNome = creaEdit(gbIntestatario, "DBNome", 100);
    DBIndirizzo = creaEdit(gbIntestatario, "DBIndirizzo", 100);
    DBCivico = creaEdit(gbIntestatario, "DBCivico", 10);
    teComune = creaEdit(gbIntestatario, "teComune", 100);
    lbProvincia = new QLabel(gbIntestatario);
    lbProvincia->setObjectName(QStringLiteral("lbProvincia"));
    lbProvincia->setMinimumWidth(lbProvincia->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
    DBCap = creaEdit(gbIntestatario, "DBCap", 6);
    DBCodiceFiscale = creaEdit(gbIntestatario, "DBCodiceFiscale", 30);
    DBPIva = creaEdit(gbIntestatario, "DBPIva", 30);
    for (QLineEdit *breve : {DBCivico, DBCap})
        breve->setMaximumWidth(LarghezzaCampo(breve, QStringLiteral("00000000")));
    DBNome->setMinimumWidth(LarghezzaCampo(DBNome, QString(45, QLatin1Char('n'))));
    auto *intestatario = new QGridLayout(gbIntestatario);
    intestatario->addWidget(etichetta(QStringLiteral("Intestatario"), DBNome, gbIntestatario), 0, 0);
    intestatario->addWidget(DBNome, 0, 1, 1, 7);
    intestatario->addWidget(etichetta(QStringLiteral("Indirizzo"), DBIndirizzo, gbIntestatario), 1, 0);
    intestatario->addWidget(DBIndirizzo, 1, 1, 1, 5);
    intestatario->addWidget(etichetta(QStringLiteral("N°"), DBCivico, gbIntestatario), 1, 6);
    intestatario->addWidget(DBCivico, 1, 7);
    intestatario->addWidget(etichetta(QStringLiteral("Comune"), teComune, gbIntestatario), 2, 0);
    intestatario->addWidget(teComune, 2, 1, 1, 3);
    intestatario->addWidget(new QLabel(QStringLiteral("Prov"), gbIntestatario), 2, 4);
    intestatario->addWidget(lbProvincia, 2, 5);
    intestatario->addWidget(etichetta(QStringLiteral("CAP"), DBCap, gbIntestatario), 2, 6);
    intestatario->addWidget(DBCap, 2, 7);
    intestatario->addWidget(etichetta(QStringLiteral("Codice Fiscale"), DBCodiceFiscale, gbIntestatario), 3, 0);
    intestatario->addWidget(DBCodiceFiscale, 3, 1, 1, 3);
    intestatario->addWidget(etichetta(QStringLiteral("Partita Iva"), DBPIva, gbIntestatario), 3, 4);
    intestatario->addWidget(DBPIva, 3, 5, 1, 3);

    auto *gbVoci = new QGroupBox(QStringLiteral("Voci in Fattura"), this);
    m_modelloVoci = new QStandardItemModel(0, 4, this);
    m_modelloVoci->setHorizontalHeaderLabels(
        {QStringLiteral("N."), QStringLiteral("Descrizione"), QStringLiteral("Prezzo"), QStringLiteral("Importo")});
    tvVoci = new QTableView(gbVoci);
    MostraTestoElencoVuoto(tvVoci);
    tvVoci->setObjectName(QStringLiteral("tvVoci"));
    tvVoci->setModel(m_modelloVoci);
    tvVoci->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvVoci->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvVoci->setSelectionMode(QAbstractItemView::SingleSelection);
    tvVoci->verticalHeader()->hide();
    tvVoci->setWordWrap(false);
    // As with the Modifica button, the line edited is the current one, so the clicked row becomes
    // current first.
    connect(tvVoci, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            tvVoci->setCurrentIndex(indice);
        SBNuovoClick(false);
    });
    SBNuovo = new QPushButton(QStringLiteral("Nuova"), gbVoci);
    SBNuovo->setObjectName(QStringLiteral("SBNuovo"));
    SBModifica = new QPushButton(QStringLiteral("Modifica"), gbVoci);
    SBModifica->setObjectName(QStringLiteral("SBModifica"));
    SBElimina = new QPushButton(QStringLiteral("Elimina"), gbVoci);
    SBElimina->setObjectName(QStringLiteral("SBElimina"));
    // The lambdas are needed because clicked carries the button's checked state. Connected
    // directly, SBNuovoClick would receive false from both buttons and would never be asked for a
    // new line.
    connect(SBNuovo, &QPushButton::clicked, this, [this] { SBNuovoClick(true); });
    connect(SBModifica, &QPushButton::clicked, this, [this] { SBNuovoClick(false); });
    connect(SBElimina, &QPushButton::clicked, this, &TfrmModificaFattura::SBEliminaClick);
    auto *comandiVoci = new QVBoxLayout;
    comandiVoci->addWidget(SBNuovo);
    comandiVoci->addWidget(SBModifica);
    comandiVoci->addWidget(SBElimina);
    comandiVoci->addStretch(1);
    auto *voci = new QHBoxLayout(gbVoci);
    voci->addWidget(tvVoci, 1);
    voci->addLayout(comandiVoci);

    DBEsentiIVA = new QCheckBox(QStringLiteral("Prestazioni esenti IVA art. 10 D.P.R. 633"), this);
    DBEsentiIVA->setObjectName(QStringLiteral("DBEsentiIVA"));
    DBApplicaBollo = new QCheckBox(QStringLiteral("Bollo per prestazioni esenti IVA oltre i 77,47 euro"), this);
    DBApplicaBollo->setObjectName(QStringLiteral("DBApplicaBollo"));
    const auto boxPercentuale = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        // Whole percentages from 0 to 99; the empty text is accepted too, so that a figure can be
        // erased and typed again.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), e));
        e->setMaxLength(2);
        e->setPlaceholderText(kPercentualeSuggerita);
        auto *suggerimento = new QCompleter(QStringList{kPercentualeSuggerita}, e);
        // Unfiltered, the popup offers the suggestion whatever the box already holds, even a
        // figure that does not begin like it.
        suggerimento->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        e->setCompleter(suggerimento);
        LasciaPassareIClic(suggerimento);
        e->setMaximumWidth(LarghezzaCampo(e, QStringLiteral("0000")));
        return e;
    };
    mePercIVA = boxPercentuale("mePercIVA");
    meRitAcc = boxPercentuale("meRitAcc");
    lbPercIVA = etichetta(QStringLiteral("IVA %"), mePercIVA, this);
    lbPercRitAcc = etichetta(QStringLiteral("Rit. Acc.%"), meRitAcc, this);
    lbTotale = importo(this, "lbTotale");
    lbIVA = importo(this, "lbIVA");
    lbRitAcc = importo(this, "lbRitAcc");
    lbBollo = importo(this, "lbBollo");
    lbDaPagare = importo(this, "lbDaPagare");
    lbTitoloIVA = new QLabel(QStringLiteral("IVA"), this);
    lbTitoloRitAcc = new QLabel(QStringLiteral("Ritenuta d'acconto"), this);
    lbBolloEsenzione = new QLabel(QStringLiteral("Bollo esenzione"), this);
    lbBolloEsenzione->setObjectName(QStringLiteral("lbBolloEsenzione"));

    auto *condizioni = new QGridLayout;
    condizioni->addWidget(DBEsentiIVA, 0, 0, 1, 4);
    condizioni->addWidget(DBApplicaBollo, 1, 0, 1, 4);
    condizioni->addWidget(lbPercIVA, 2, 0);
    condizioni->addWidget(mePercIVA, 2, 1);
    condizioni->addWidget(lbPercRitAcc, 2, 2);
    condizioni->addWidget(meRitAcc, 2, 3);
    condizioni->setColumnStretch(4, 1);
    condizioni->setRowStretch(3, 1);
    auto *totali = new QGridLayout;
    totali->addWidget(new QLabel(QStringLiteral("Totale"), this), 0, 0);
    totali->addWidget(lbTotale, 0, 1);
    totali->addWidget(lbTitoloIVA, 1, 0);
    totali->addWidget(lbIVA, 1, 1);
    totali->addWidget(lbTitoloRitAcc, 2, 0);
    totali->addWidget(lbRitAcc, 2, 1);
    totali->addWidget(lbBolloEsenzione, 3, 0);
    totali->addWidget(lbBollo, 3, 1);
    auto *lbTitoloDaPagare = new QLabel(QStringLiteral("Totale da pagare"), this);
    QFont grassetto = lbTitoloDaPagare->font();
    grassetto.setBold(true);
    lbTitoloDaPagare->setFont(grassetto);
    lbDaPagare->setFont(grassetto);
    totali->addWidget(lbTitoloDaPagare, 4, 0);
    totali->addWidget(lbDaPagare, 4, 1);
    auto *piede = new QHBoxLayout;
    piede->addLayout(condizioni, 1);
    piede->addLayout(totali);

    btStampa = new QPushButton(QStringLiteral("Stampa"), this);
    btStampa->setObjectName(QStringLiteral("btStampa"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a box could then
    // press one of them, Stampa included, which stores the invoice.
    for (QPushButton *b : {btStampa, btAnnulla, SBNuovo, SBModifica, SBElimina})
        b->setAutoDefault(false);
    cbDoppiaCopia = new QCheckBox(QStringLiteral("Stampa in doppia copia"), this);
    cbDoppiaCopia->setObjectName(QStringLiteral("cbDoppiaCopia"));
    cbDoppiaCopia->setChecked(true);
    connect(btStampa, &QPushButton::clicked, this, &TfrmModificaFattura::btStampaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaFattura::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cbDoppiaCopia);
    pulsanti->addStretch(1);
    pulsanti->addWidget(btStampa);
    pulsanti->addWidget(btAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testata);
    layout->addWidget(gbIntestatario);
    layout->addWidget(gbVoci, 1);
    layout->addLayout(piede);
    layout->addLayout(pulsanti);

    // The helper receives the addresses of m_caricamento and m_comuneCambiato, so both are shared
    // state: ValidazioneGenerale reads the second to know whether the municipality must be
    // checked.
    m_comuni = new TCaselleComune(&m_caricamento, this);
    m_comuni->Aggiungi(teComune, lbProvincia, &m_comuneCambiato);

    for (QLineEdit *e : {DBNumero, DBNome, DBIndirizzo, DBCivico, DBCap, DBCodiceFiscale, DBPIva})
        connect(e, &QLineEdit::textChanged, this, [this] { segnaModificato(); });
    // The date has a handler of its own, because it may also change the number offered; that
    // handler sets Modificato itself.
    connect(MEData, &QLineEdit::textChanged, this, [this] { dataCambiata(); });
    connect(teComune, &QLineEdit::textChanged, this, [this] { segnaModificato(); });
    // A box emptied on the way to a new figure leaves the totals as they are, so they do not jump
    // to 0 between two keystrokes. If it is still blank at the save, ValidazioneGenerale writes
    // the 0 and counts again.
    for (QLineEdit *e : {mePercIVA, meRitAcc})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            if (m_caricamento)
                return;
            segnaModificato();
            if (!e->text().trimmed().isEmpty())
                AggiornaTotali();
        });
    for (QCheckBox *c : {DBEsentiIVA, DBApplicaBollo})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (m_caricamento)
                return;
            segnaModificato();
            esenzioneCambiata();
        });
    connect(cbSceltaIntestatario, &QComboBox::currentIndexChanged, this, [this] {
        if (m_caricamento)
            return;
        sceltaIntestatarioCambiata();
        segnaModificato();
    });
}

// Setting text from code also emits textChanged; without this test, loading an invoice would mark
// it as changed.
void TfrmModificaFattura::segnaModificato()
{
    if (!m_caricamento)
        Modificato = true;
}

void TfrmModificaFattura::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A dialog can be shown more than once. Loading again would overwrite the user's edits, so
    // only the first show made by the program goes on.
    if (evento->spontaneous() || m_impostato)
        return;
    // Set before loading, because ImpostaControlli may open a message box, which runs the event
    // loop while this method is still at work.
    m_impostato = true;
    CentraFinestra(this);
    if (!ImpostaControlli()) {
        RifiutaAppenaMostrata(this);
        return;
    }
    MEData->setFocus();
}

// Reads into m_fattura and m_voci first and fills the controls from them afterwards. On false the
// controls may be only partly set, and showEvent refuses the dialog.
bool TfrmModificaFattura::ImpostaControlli()
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return false;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // Held until the method returns. The methods called from here raise the flag too, but each
    // puts back the value it found, so it stays true throughout.
    const QScopedValueRollback caricamento(m_caricamento, true);
    m_comuni->AggiornaElenco();
    m_esistente = IDFattura > 0;
    QString errore;
    if (m_esistente) {
        // m_letta keeps the row as it was read and goes back to SalvaFattura, which compares it
        // with the archive before writing.
        if (!LeggiFattura(db, IDFattura, &m_fattura, &errore, &m_letta)) {
            // A failure without an error text means that the query worked but found no row.
            MessaggioDlg(errore.isEmpty() ? QStringLiteral("La fattura non esiste più: è stata eliminata da un'altra"
                                                           " postazione.")
                                          : errore,
                         mtWarning, mbOK, 0);
            return false;
        }
        if (!LeggiVociFattura(db, IDFattura, &m_voci, &errore)) {
            MessaggioDlg(errore, mtError, mbOK, 0);
            return false;
        }
        // The addressee of an invoice already issued stays as it was issued.
        btAnnulla->hide();
        lbSceltaIntestatario->hide();
        cbSceltaIntestatario->hide();
        gbIntestatario->setEnabled(false);
        m_fattura.idPazienteCorrelato = 0;
        DBNumero->setText(QString::number(m_fattura.numero));
    } else {
        m_fattura = DatiFattura();
        m_fattura.idMedico = IDMedico;
        m_fattura.data = Oggi();
        m_fattura.esenteIva = true;
        m_fattura.bolloEsenteIva = false;
        m_voci.clear();
        // Only a proposal: m_numeroProposto is remembered so that a number left untouched can be
        // told from one the user typed.
        m_numeroProposto = ProssimoNumeroFattura(db, IDMedico, m_fattura.data.year(), &errore);
        if (m_numeroProposto < 0) {
            MessaggioDlg(QStringLiteral("Impossibile leggere il numero della nuova fattura:\n%1").arg(errore), mtError,
                         mbOK, 0);
            return false;
        }
        DBNumero->setText(QString::number(m_numeroProposto));
        cbSceltaIntestatario->setCurrentIndex(0);
        // Called by hand because the box's handler is silenced during loading.
        ImpostaCorrelazione();
        gbIntestatario->setEnabled(false);
    }
    mostraIntestatario();
    MostraDataInEdit(MEData, m_fattura.data);
    mePercIVA->setText(QString::number(m_fattura.iva));
    meRitAcc->setText(QString::number(m_fattura.ritenuta));
    DBEsentiIVA->setChecked(m_fattura.esenteIva);
    DBApplicaBollo->setChecked(m_fattura.bolloEsenteIva);
    // The check boxes were set with their handler silenced, so the fields that depend on them are
    // shown or hidden here. For an exempt invoice this also sets both percentages to 0.
    esenzioneCambiata();
    mostraVoci(0);
    AggiornaTotali();
    // A new invoice is a change in itself: closing asks whether to keep it.
    Modificato = !m_esistente;
    return true;
}

void TfrmModificaFattura::mostraIntestatario()
{
    const QScopedValueRollback caricamento(m_caricamento, true);
    DBNome->setText(m_fattura.ragioneSociale);
    DBIndirizzo->setText(m_fattura.indirizzo);
    DBCivico->setText(m_fattura.numeroCivico);
    DBCap->setText(m_fattura.cap);
    DBCodiceFiscale->setText(m_fattura.codiceFiscale);
    DBPIva->setText(m_fattura.partitaIvaCf);
    // setText leaves the cursor at the end, which would scroll a long text and hide its beginning.
    for (QLineEdit *e : {DBNome, DBIndirizzo, DBCodiceFiscale, DBPIva})
        e->setCursorPosition(0);
    mostraComune();
}

void TfrmModificaFattura::mostraComune()
{
    const QScopedValueRollback caricamento(m_caricamento, true);
    TCaselleComune::Mostra(m_fattura.idComune, teComune, lbProvincia);
    // The box now shows the name belonging to m_fattura.idComune, so there is nothing left to
    // check until the user types in it.
    m_comuneCambiato = false;
}

// Going back to the patient reads his data again and overwrites what was typed in the boxes.
// Choosing another addressee only drops the link to the patient and opens the boxes for typing.
void TfrmModificaFattura::sceltaIntestatarioCambiata()
{
    if (cbSceltaIntestatario->currentIndex() == 0) {
        ImpostaCorrelazione();
        mostraIntestatario();
    } else {
        // The addressee is typed: what the boxes hold stays as a start.
        m_fattura.idPazienteCorrelato = 0;
    }
    gbIntestatario->setEnabled(cbSceltaIntestatario->currentIndex() == 1);
}

// Changes m_fattura only: the boxes follow when the caller runs mostraIntestatario. A failed read
// is reported but does not stop the caller.
void TfrmModificaFattura::ImpostaCorrelazione()
{
    QString errore;
    // The two codes are taken from the boxes first, so one that IntestatarioDaPaziente does not
    // fill keeps the text on screen.
    m_fattura.codiceFiscale = DBCodiceFiscale->text();
    m_fattura.partitaIvaCf = DBPIva->text();
    if (!IntestatarioDaPaziente(frmDatiStile->cnCartellaClinica(), IDPazienteCorrente(), IsVarianteOccupazionale(),
                                &m_fattura, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i dati dell'intestatario:\n%1").arg(errore), mtError, mbOK, 0);
}

// Runs at each keystroke in the date box. If 12 was offered for this year and the highest number
// of the year before is 87, moving the date back to that year offers 88. A number typed by the
// user, say 15, differs from the proposal and is left alone, and so is the number of a stored
// invoice.
void TfrmModificaFattura::dataCambiata()
{
    if (m_caricamento)
        return;
    Modificato = true;
    // The number offered follows the year of the date, until the user types
    // one of his own.
    if (m_esistente || DBNumero->text() != QString::number(m_numeroProposto))
        return;
    // A date still being typed is not valid yet; the number waits until it is.
    const QDate data = IsData(MEData->text()) ? LeggiData(MEData->text()) : QDate();
    if (!data.isValid())
        return;
    QString errore;
    const int numero = ProssimoNumeroFattura(frmDatiStile->cnCartellaClinica(), IDMedico, data.year(), &errore);
    // A database error gives -1 and is passed over in silence, keeping the number already offered.
    // No message is needed here, as the number is drawn again at the save.
    if (numero > 0 && numero != m_numeroProposto) {
        m_numeroProposto = numero;
        DBNumero->setText(QString::number(numero));
    }
}

// Serves both check boxes. Exemption hides the percentages together with their amounts; the stamp
// has a tick of its own and does not depend on the exemption.
void TfrmModificaFattura::esenzioneCambiata()
{
    const bool esente = DBEsentiIVA->isChecked();
    // The list type is spelled out because it mixes labels and edit boxes, from which the compiler
    // could not deduce a common pointer type.
    for (QWidget *w : std::initializer_list<QWidget *>{lbPercIVA, mePercIVA, lbPercRitAcc, meRitAcc, lbTitoloIVA, lbIVA,
                                                       lbTitoloRitAcc, lbRitAcc})
        w->setHidden(esente);
    // Hidden percentages would still enter the totals, so they are set to 0. The earlier figures
    // are not kept: removing the tick shows the boxes again with 0 in them.
    if (esente) {
        const QScopedValueRollback caricamento(m_caricamento, true);
        mePercIVA->setText(QStringLiteral("0"));
        meRitAcc->setText(QStringLiteral("0"));
    }
    const bool bollo = DBApplicaBollo->isChecked();
    lbBolloEsenzione->setHidden(!bollo);
    lbBollo->setHidden(!bollo);
    AggiornaTotali();
}

qint64 TfrmModificaFattura::bolloMostrato() const
{
    // An invoice keeps the amount it was charged; ticked for the first
    // time, it takes today's.
    DatiFattura f = m_fattura;
    // Works on a copy, so asking for the amount changes nothing in the invoice. With the box
    // ticked, a stored 18100 remains 1,81 euro, while a stored 0 takes kBolloFattura, 20000 or
    // 2,00 euro.
    f.bolloEsenteIva = DBApplicaBollo->isChecked();
    return BolloFattura(f);
}

// Counts everything again from m_voci and the boxes, so it must follow each change to either. The
// result stays in m_totali for the save and the print. A total of 1000000 with 220000 of VAT,
// 200000 withheld and no stamp leaves 1000000 + 220000 - 200000 = 1020000 to pay, which is 102,00
// euro.
void TfrmModificaFattura::AggiornaTotali()
{
    m_totali = TotaliFattura::DaVoci(m_voci, percentuale(mePercIVA), percentuale(meRitAcc), bolloMostrato());
    lbTotale->setText(TestoEuro(m_totali.totale()));
    lbIVA->setText(TestoEuro(m_totali.iva()));
    lbRitAcc->setText(TestoEuro(m_totali.ritenuta()));
    lbBollo->setText(TestoEuro(m_totali.bollo()));
    lbDaPagare->setText(TestoEuro(m_totali.daPagare()));
}

// Rebuilds all the rows from m_voci in the same order. Row n of the table is therefore element n
// of the list, and SBNuovoClick and SBEliminaClick use the row number as an index into it.
void TfrmModificaFattura::mostraVoci(int corrente)
{
    m_modelloVoci->removeRows(0, m_modelloVoci->rowCount());
    for (const VoceFattura &v : std::as_const(m_voci)) {
        auto *quantita = new QStandardItem(QString::number(v.quantita));
        quantita->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *prezzo = new QStandardItem(TestoEuro(v.prezzo));
        prezzo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *totale = new QStandardItem(TestoEuro(TotaliFattura::ImportoRiga(v.quantita, v.prezzo)));
        totale->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_modelloVoci->appendRow({quantita, new QStandardItem(v.descrizione), prezzo, totale});
    }
    // The row asked for may be gone: after the last of three lines is deleted, corrente is 2 with
    // two lines left, and qBound brings it to 1.
    if (!m_voci.isEmpty())
        tvVoci->setCurrentIndex(m_modelloVoci->index(qBound(0, corrente, int(m_voci.size()) - 1), ColonnaDescrizione));
    ColonnaAdattata quantita;
    quantita.colonna = ColonnaQuantita;
    ColonnaAdattata descrizione;
    descrizione.colonna = ColonnaDescrizione;
    descrizione.elastica = true;
    descrizione.caratteriMassimi = 40;
    ColonnaAdattata prezzo;
    prezzo.colonna = ColonnaPrezzo;
    ColonnaAdattata importo;
    importo.colonna = ColonnaImporto;
    AdattaColonne(tvVoci, {quantita, descrizione, prezzo, importo});
}

// Adds or replaces a line in memory; the archive changes only at the save. Modifica with no line
// selected falls back to adding one.
void TfrmModificaFattura::SBNuovoClick(bool nuova)
{
    const int riga = tvVoci->currentIndex().isValid() ? tvVoci->currentIndex().row() : -1;
    const bool inModifica = !nuova && riga >= 0 && riga < m_voci.size();
    // The line editor works on its own copy, so leaving it without confirming needs no undo here.
    TfrmModificaVoceFattura voce(this);
    voce.InModifica = inModifica;
    if (inModifica)
        voce.Voce = m_voci.at(riga);
    voce.setWindowTitle(inModifica ? QStringLiteral("Modifica voce") : QStringLiteral("Nuova voce"));
    voce.exec();
    if (!voce.Confermata())
        return;
    int corrente = riga;
    if (inModifica) {
        // The whole line is replaced, its id included: by that id SalvaFattura decides between
        // updating a stored line and adding a new one.
        m_voci[riga] = voce.Voce;
    } else {
        m_voci.append(voce.Voce);
        corrente = int(m_voci.size()) - 1;
    }
    Modificato = true;
    mostraVoci(corrente);
    AggiornaTotali();
}

void TfrmModificaFattura::SBEliminaClick()
{
    if (m_voci.isEmpty())
        return;
    // Without a current row the first line is proposed. The question that follows still lets the
    // user refuse.
    const int riga = tvVoci->currentIndex().isValid() ? tvVoci->currentIndex().row() : 0;
    if (riga < 0 || riga >= m_voci.size())
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare la Voce selezionata ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // Removed from the list only. A line already stored is deleted by SalvaFattura, which drops
    // the stored lines it no longer finds in m_voci.
    m_voci.removeAt(riga);
    Modificato = true;
    mostraVoci(riga);
    AggiornaTotali();
}

// Checks the date and the municipality first and only then copies the boxes into m_fattura. On
// false the caller must not save. Nothing is written to the archive here.
bool TfrmModificaFattura::ValidazioneGenerale()
{
    QDate data;
    // The date goes into a local variable, not into m_fattura. If no date reaches it, it stays
    // invalid and the next check refuses the invoice.
    if (!ValidaEMemorizzaData(MEData, [&data](const QVariant &v) { data = v.toDate(); }))
        return false;
    if (!data.isValid()) {
        MessaggioDlg(kDataObbligatoria, mtWarning, mbOK, 0);
        MEData->setFocus();
        return false;
    }
    // A municipality the user has not touched keeps the key it was loaded with and is not looked
    // up again.
    if (m_comuneCambiato) {
        if (!m_comuni->Controlla(teComune, lbProvincia, &m_fattura.idComune, &m_comuneCambiato))
            return false;
        // The name as the invoice shows it, namesakes with their province.
        mostraComune();
    }
    m_fattura.data = data;
    // The number offered is drawn again when the invoice is stored, so that
    // two workstations never give the same one.
    const QString numero = DBNumero->text().trimmed();
    // 0 asks SalvaFattura to assign the number. On a new invoice offered 12, leaving 12 or a blank
    // gives 0, while typing 15 gives 15. On a stored invoice 12 stays 12, even if it equals an
    // earlier proposal.
    m_fattura.numero = numero.isEmpty() || (!m_esistente && numero == QString::number(m_numeroProposto)) ? 0
                                                                                                         : numero.toInt();
    m_fattura.ragioneSociale = DBNome->text();
    m_fattura.indirizzo = DBIndirizzo->text();
    m_fattura.numeroCivico = DBCivico->text();
    m_fattura.cap = DBCap->text().trimmed();
    m_fattura.codiceFiscale = DBCodiceFiscale->text();
    m_fattura.partitaIvaCf = DBPIva->text();
    m_fattura.esenteIva = DBEsentiIVA->isChecked();
    m_fattura.bolloEsenteIva = DBApplicaBollo->isChecked();
    // Must come before AggiornaTotali below. Once stored in m_fattura the amount is settled, and
    // bolloMostrato returns the same figure when the totals are counted again.
    m_fattura.importoBollo = bolloMostrato();
    {
        // A blank percentage is shown as the 0 it is counted as. The handlers are silenced because
        // the totals are refreshed once, further down.
        const QScopedValueRollback caricamento(m_caricamento, true);
        for (QLineEdit *e : {mePercIVA, meRitAcc})
            if (e->text().trimmed().isEmpty())
                e->setText(QStringLiteral("0"));
    }
    m_fattura.iva = percentuale(mePercIVA);
    m_fattura.ritenuta = percentuale(meRitAcc);
    AggiornaTotali();
    // The stored total is the amount to pay, with VAT and stamp added and the withholding taken
    // off, not the bare sum of the lines. It needs the totals just refreshed.
    m_fattura.importoTotale = m_totali.daPagare();
    return true;
}

// With true it stores the invoice, with false it only gives up the changes. When the save fails,
// Modificato stays as it was and the dialog keeps the edits.
bool TfrmModificaFattura::AggiornaDati(bool salva)
{
    if (salva) {
        QString errore;
        // SalvaFattura also writes into its arguments: the key and number go into m_fattura, the
        // ids of new lines into m_voci, and the new row into m_letta. A second save from the same
        // dialog therefore updates the invoice and passes the comparison with the archive.
        if (!SalvaFattura(frmDatiStile->cnCartellaClinica(), &m_fattura, &m_voci, &errore, &m_letta)) {
            MessaggioDlg(errore, mtWarning, mbOK, 0);
            // The duplicate number is recognised by the opening words of the message, so these
            // must change together with the text that SalvaFattura returns.
            if (errore.startsWith(QStringLiteral("Esiste già")))
                DBNumero->setFocus();
            return false;
        }
        // The list window reads IDFattura after the dialog closes to find the saved invoice.
        IDFattura = m_fattura.id;
        // From here on the invoice counts as stored: its number no longer follows the date, and
        // reject treats it as an issued one.
        m_esistente = true;
        m_salvata = true;
        // The number given at the save may differ from the one offered. It is shown without
        // marking the invoice as changed.
        const QScopedValueRollback caricamento(m_caricamento, true);
        DBNumero->setText(QString::number(m_fattura.numero));
    }
    // Dropping the edits needs nothing: the archive holds only what was saved.
    Modificato = false;
    return true;
}

// Stores first and prints afterwards, so the paper carries the final number. A failed print does
// not undo the save: the dialog still closes as accepted.
void TfrmModificaFattura::btStampaClick()
{
    if (!ValidazioneGenerale() || !AggiornaDati(true))
        return;
    // Built after the save, because the number and the ids are only then filled in.
    const StampaDatiFattura dati{m_fattura, m_voci, m_totali};
    const int copie = cbDoppiaCopia->isChecked() ? 2 : 1;
    if (const StampanteFattura &stampante = stampanteRegistrata(); !stampante) {
        FunzioneNonDisponibile();
    } else {
        QString errore;
        // Without a printer the user may decline the PDF file offered instead:
        // nothing to report then.
        if (!stampante(dati, copie, &errore) && !errore.isEmpty())
            MessaggioDlg(QStringLiteral("Impossibile stampare la fattura:\n%1").arg(errore), mtError, mbOK, 0);
    }
    Confermato = true;
    Chiudi(Accepted);
}

// QDialog brings the Escape key here. When Conferma returns false, or the invoice is new or
// unchanged, the base class carries on with the closing.
void TfrmModificaFattura::reject()
{
    // An invoice already issued is saved as it is closed, as long as it
    // passes the checks; a new one is stored only when the user says so.
    if (Modificato && m_esistente && Conferma())
        return;
    TDialogoModifica::reject();
}

bool TfrmModificaFattura::Salva()
{
    // The order matters: AggiornaDati stores m_fattura as it stands, so it runs only once the
    // checks have passed and filled it.
    return ValidazioneGenerale() && AggiornaDati(true);
}

void TfrmModificaFattura::Scarta()
{
    // Clears Modificato only; m_fattura and m_voci keep the dropped edits, which no longer matter
    // once the dialog closes.
    AggiornaDati(false);
}

// m_salvata stays true after the first save, so dropping later edits does not turn the result into
// a rejection.
void TfrmModificaFattura::ChiudiSenzaDomanda()
{
    // Saved and changed no more since: the invoice was stored all the same.
    Chiudi(m_salvata ? Accepted : Rejected);
}
