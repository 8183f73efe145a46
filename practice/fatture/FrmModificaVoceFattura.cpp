/*
 * Edits one invoice line in memory: a fee-schedule item, a personal item or free text, with its
 * quantity. The opener sets InModifica, and Voce for an existing line, before showing the window;
 * the first show loads the controls from Voce. Choosing a type or picking an item changes Voce at
 * once and ImpostaVoce then refreshes the boxes from it, while typed text, amount and quantity
 * stay in the controls until saving. Salva validates first, which copies the free text into Voce,
 * and then AggiornaDati completes the line and sets Confermato. The one thing written to the
 * archive from here is an optional new personal item.
 */
#include "practice/fatture/FrmModificaVoceFattura.h"
#include "practice/fatture/ElencoFatture.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QLineEdit applies this limit to setText as well as to typing, so a longer description from a
// list is shown cut to 100 characters. Voce keeps the full text, because the box is read back for
// free lines only.
const int kLunghezzaDescrizioneLibera = 100;

} // namespace

// Only builds the controls. Loading waits for the first show, since InModifica and Voce are set
// after construction.
TfrmModificaVoceFattura::TfrmModificaVoceFattura(QWidget *parent)
    : TDialogoModifica(parent)
{
    setObjectName(QStringLiteral("frmModificaVoceFattura"));
    setWindowTitle(QStringLiteral("Nuova voce"));
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    creaControlli();
}

TfrmModificaVoceFattura::~TfrmModificaVoceFattura() = default;

void TfrmModificaVoceFattura::creaControlli()
{
    auto *gbTipo = new QGroupBox(QStringLiteral("Tipo di Voce"), this);
    rbPrestazione = new QRadioButton(QStringLiteral("Nomenclatore Tariffario"), gbTipo);
    rbPrestazione->setObjectName(QStringLiteral("rbPrestazione"));
    rbVocePersonale = new QRadioButton(QStringLiteral("Voci Personali"), gbTipo);
    rbVocePersonale->setObjectName(QStringLiteral("rbVocePersonale"));
    rbVoceLibera = new QRadioButton(QStringLiteral("Voce Libera"), gbTipo);
    rbVoceLibera->setObjectName(QStringLiteral("rbVoceLibera"));
    // The button ids are the line type values themselves, so a clicked id can go straight into
    // Voce.tipo and Voce.tipo can find its button.
    m_tipi = new QButtonGroup(this);
    m_tipi->addButton(rbPrestazione, tvPrestazione);
    m_tipi->addButton(rbVocePersonale, tvVocePersonale);
    m_tipi->addButton(rbVoceLibera, tvVoceLibera);
    auto *tipi = new QHBoxLayout(gbTipo);
    tipi->addWidget(rbPrestazione);
    tipi->addWidget(rbVocePersonale);
    tipi->addWidget(rbVoceLibera);

    beDescrizione = new QLineEdit(this);
    beDescrizione->setObjectName(QStringLiteral("beDescrizione"));
    beDescrizione->setMaxLength(kLunghezzaDescrizioneLibera);
    btSceltaVoce = new QToolButton(this);
    btSceltaVoce->setObjectName(QStringLiteral("btSceltaVoce"));
    btSceltaVoce->setText(QStringLiteral("..."));
    ceImporto = new QLineEdit(this);
    ceImporto->setObjectName(QStringLiteral("ceImporto"));
    ceImporto->setAlignment(Qt::AlignRight);
    // A validator still lets half-typed text stand in the box, so the amount is parsed again in
    // ValidazioneGenerale.
    ceImporto->setValidator(CreaValidatoreImporto(ceImporto));
    DBQuantita = new QSpinBox(this);
    DBQuantita->setObjectName(QStringLiteral("DBQuantita"));
    // ImpostaControlli clamps to these same bounds; change both together.
    DBQuantita->setRange(1, 100);
    cbInserisciInPersonali = new QCheckBox(QStringLiteral("Inserisci nelle Voci personali"), this);
    cbInserisciInPersonali->setObjectName(QStringLiteral("cbInserisciInPersonali"));

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Push buttons in a dialog are auto-default, so without this Enter in a field could press one
    // of them.
    for (QPushButton *b : {btConferma, btAnnulla})
        b->setAutoDefault(false);

    auto *campi = new QGridLayout;
    auto *lbVoce = new QLabel(QStringLiteral("Voce"), this);
    lbVoce->setBuddy(beDescrizione);
    campi->addWidget(lbVoce, 0, 0);
    auto *voce = new QHBoxLayout;
    voce->setSpacing(0);
    voce->addWidget(beDescrizione, 1);
    voce->addWidget(btSceltaVoce);
    campi->addLayout(voce, 0, 1, 1, 3);
    auto *lbImporto = new QLabel(QStringLiteral("Importo"), this);
    lbImporto->setBuddy(ceImporto);
    campi->addWidget(lbImporto, 1, 0);
    campi->addWidget(ceImporto, 1, 1);
    auto *lbQuantita = new QLabel(QStringLiteral("Quantità"), this);
    lbQuantita->setBuddy(DBQuantita);
    campi->addWidget(lbQuantita, 1, 2);
    campi->addWidget(DBQuantita, 1, 3);
    campi->addWidget(cbInserisciInPersonali, 2, 1, 1, 3);
    campi->setColumnStretch(1, 1);
    beDescrizione->setMinimumWidth(beDescrizione->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('n'))));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbTipo);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);

    // idClicked comes from user clicks and not from setChecked, which is why ImpostaControlli has
    // to call tipoCambiato itself.
    connect(m_tipi, &QButtonGroup::idClicked, this, [this](int tipo) { tipoCambiato(tipo, true); });
    connect(btSceltaVoce, &QToolButton::clicked, this, &TfrmModificaVoceFattura::beDescrizionePropertiesButtonClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaVoceFattura::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaVoceFattura::btAnnullaClick);
    connect(beDescrizione, &QLineEdit::textEdited, this, [this] { segnaModificato(); });
    connect(ceImporto, &QLineEdit::textEdited, this, [this] { segnaModificato(); });
    // Unlike textEdited, valueChanged also fires when the code sets the value; the
    // m_controlliPronti test in segnaModificato filters that out.
    connect(DBQuantita, &QSpinBox::valueChanged, this, [this] { segnaModificato(); });
}

void TfrmModificaVoceFattura::segnaModificato()
{
    if (m_controlliPronti)
        Modificato = true;
}

// Spontaneous events come from the window system, such as restoring a minimised window. They and
// later shows must not reload the controls, or the edits in progress would be lost.
void TfrmModificaVoceFattura::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous() || m_impostato)
        return;
    m_impostato = true;
    ImpostaControlli();
    // A new line is a change in itself: closing asks whether to keep it.
    Modificato = !InModifica;
    CentraFinestra(this);
}

void TfrmModificaVoceFattura::ImpostaControlli()
{
    m_controlliPronti = false;
    if (!InModifica) {
        Voce = VoceFattura();
        Voce.tipo = tvPrestazione;
        Voce.quantita = 1;
    }
    // An unknown type has no button: none is checked, and tipoCambiato then treats the line as one
    // taken from a list.
    if (QAbstractButton *b = m_tipi->button(Voce.tipo))
        b->setChecked(true);
    // A stored quantity of 0 appears as 1 and one of 250 as 100, and saving stores the value
    // shown.
    DBQuantita->setValue(qBound(1, Voce.quantita, 100));
    m_controlliPronti = true;
    tipoCambiato(Voce.tipo, false);
}

// Adapts the controls to the type: a free line has editable text and amount, the others are filled
// through the selection button. With dallUtente false it only displays the line, without resetting
// the choice or marking a change.
void TfrmModificaVoceFattura::tipoCambiato(int tipo, bool dallUtente)
{
    if (!m_controlliPronti)
        return;
    const bool libera = tipo == tvVoceLibera;
    btSceltaVoce->setVisible(!libera);
    beDescrizione->setReadOnly(!libera);
    ceImporto->setEnabled(libera);
    cbInserisciInPersonali->setVisible(libera);
    // Must compare before Voce.tipo is overwritten below. Code 12 of the fee schedule would name
    // an unrelated personal item, so it becomes 0; clicking the type already selected keeps the
    // code.
    if (dallUtente && tipo != Voce.tipo) {
        // What was chosen belongs to the other list.
        Voce.codice = 0;
        if (libera) {
            Voce.descrizioneLibera.clear();
            Voce.importoLibero = 0;
        }
    }
    Voce.tipo = tipo;
    ImpostaVoce();
    if (libera)
        beDescrizione->setFocus();
    if (dallUtente)
        Modificato = true;
}

// Has DatiVoce complete Voce, then shows its description and price. Without a connection the read
// is skipped and the boxes show what Voce already holds.
void TfrmModificaVoceFattura::ImpostaVoce()
{
    const QScopedValueRollback pronti(m_controlliPronti, false);
    beDescrizione->clear();
    ceImporto->clear();
    QString errore;
    if (frmDatiStile && frmDatiStile->Connesso() && !DatiVoce(frmDatiStile->cnCartellaClinica(), &Voce, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere la voce:\n%1").arg(errore), mtError, mbOK, 0);
    beDescrizione->setText(Voce.descrizione);
    ceImporto->setText(TestoImporto(Voce.prezzo));
    // Brings the start of a long description into view, as setText leaves the cursor at the end.
    beDescrizione->setCursorPosition(0);
}

// Opens the selection list for the current type with the present code preselected. Only the fee
// schedule is filtered, to items with a fee above 0.
void TfrmModificaVoceFattura::beDescrizionePropertiesButtonClick()
{
    if (Voce.tipo == tvVoceLibera)
        return;
    TfrmSelezioneSemplice scelta(this);
    scelta.Connessione = frmDatiStile->cnCartellaClinica();
    if (Voce.tipo == tvPrestazione) {
        scelta.Tabella = QStringLiteral("[Prestazioni]");
        scelta.CampoID = QStringLiteral("CodicePrestazione");
        scelta.Filtro = QStringLiteral("Tariffa > 0");
    } else {
        scelta.Tabella = QStringLiteral("[Voci Personali]");
        scelta.CampoID = QStringLiteral("IDVocePersonale");
    }
    scelta.CampoDescrizione = QStringLiteral("Descrizione");
    scelta.TitoloColonna = QStringLiteral("Prestazione");
    scelta.CampoAltro = QStringLiteral("Tariffa");
    scelta.TitoloColonnaAltro = QStringLiteral("Tariffa €");
    scelta.FormatoAltro = [](const QVariant &v) { return TestoImporto(v.toLongLong()); };
    scelta.ID = Voce.codice;
    scelta.ImpostaCaratteristiche();
    scelta.resize(qMax(scelta.width(), 350), scelta.height());
    scelta.exec();
    // The outcome is read from Confermato and ID, not from the result of exec. Cancelling leaves
    // the code alone, and the boxes are refreshed either way.
    if (scelta.Confermato && scelta.ID > 0) {
        Voce.codice = scelta.ID;
        Modificato = true;
    }
    ImpostaVoce();
}

// Lines from a list pass at once, as their boxes cannot be edited. For a free line Voce is written
// only after the amount has parsed, so a refusal leaves it unchanged.
bool TfrmModificaVoceFattura::ValidazioneGenerale()
{
    if (Voce.tipo != tvVoceLibera)
        return true;
    qint64 importo = 0;
    const QString testo = ceImporto->text().trimmed();
    // An empty amount counts as 0. A leading euro sign is dropped before parsing: "€ 12,50" is
    // read as "12,50".
    if (!testo.isEmpty() && !LeggiImporto(testo.startsWith(QStringLiteral("€")) ? testo.mid(1).trimmed() : testo, importo)) {
        MessaggioDlg(QStringLiteral("L'importo immesso non è valido."), mtWarning, mbOK, 0);
        ceImporto->setFocus();
        return false;
    }
    Voce.descrizioneLibera = beDescrizione->text();
    Voce.importoLibero = importo;
    return true;
}

// Saving takes the quantity and completes Voce from the archive. Dropping only clears Modificato:
// Voce keeps any type or code already picked, so Confermato is what tells a kept line from an
// abandoned one.
bool TfrmModificaVoceFattura::AggiornaDati(bool salva)
{
    const QScopedValueRollback pronti(m_controlliPronti, false);
    if (salva) {
        Voce.quantita = DBQuantita->value();
        QString errore;
        DatiVoce(frmDatiStile->cnCartellaClinica(), &Voce, &errore);
        // Only a free line has a description and price of its own to keep
        // as a personal item; the box may still be ticked from a moment
        // when the line was free.
        if (Voce.tipo == tvVoceLibera && cbInserisciInPersonali->isChecked()) {
            // A result of 0 or less means the item was not added. The message is shown, but the
            // invoice line is still confirmed.
            if (AggiungiVocePersonale(frmDatiStile->cnCartellaClinica(), beDescrizione->text(), Voce.importoLibero,
                                      &errore)
                <= 0)
                MessaggioDlg(QStringLiteral("Impossibile inserire la voce nelle Voci personali:\n%1").arg(errore),
                             mtError, mbOK, 0);
        }
        Confermato = true;
    }
    Modificato = false;
    return true;
}

bool TfrmModificaVoceFattura::Salva()
{
    // The order matters: validation puts the free description and amount into Voce, and
    // AggiornaDati then passes Voce to DatiVoce. A failed validation stops the save.
    return ValidazioneGenerale() && AggiornaDati(true);
}

void TfrmModificaVoceFattura::Scarta()
{
    AggiornaDati(false);
}
