/*
 * Shows and edits a patient's personal, work and phone data in a three-page modal dialog. The
 * first show loads the look-ups, creates the row when the patient is new, reads it into m_letta
 * and fills the widgets from it. Edits stay in the widgets, in a few id members and in the phone
 * lists, and they set Modificato unless m_caricamento says the code itself is filling the fields.
 * Saving validates first and then writes everything in one call, with m_letta as the row to
 * compare against. Giving up removes a new patient who was never saved.
 */
#include "record/pazienti/FrmAnagrafica.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/finestre/NonDisponibile.h"
#include "core/configurazione/StampantiPerTipo.h"
#include "record/pazienti/AperturaFoto.h"
#include "record/pazienti/FrmCodiceFiscale.h"
#include "record/pazienti/FrmTelefono.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Campi.h"
#include "core/finestre/Chiusura.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "core/finestre/Larghezze.h"
#include "core/geografia/CaselleComune.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/pazienti/PazientiNonConfermati.h"
#include "core/routine/Common.h"
#include "core/utenti/MedicoDelPaziente.h"
#include "platform/Aiuto.h"
#include "platform/Orologio.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// This is a description, not an id: apriTelefono looks it up in m_tipi when the phone dialog comes
// back without an id.
const QString kTipoPredefinito = QStringLiteral("Casa");
// Room for a usual company name in the worker's company field.
constexpr int kCaratteriAziendaVisibili = 45;

QLineEdit *creaData(QWidget *genitore, const char *nome)
{
    QLineEdit *e = CreaEditData(genitore);
    e->setObjectName(QLatin1String(nome));
    return e;
}

QComboBox *creaCombo(QWidget *genitore, const char *nome)
{
    auto *c = new QComboBox(genitore);
    c->setObjectName(QLatin1String(nome));
    return c;
}

QPushButton *creaPulsante(const QString &testo, const char *nome, QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(QLatin1String(nome));
    // In a QDialog push buttons are auto-default, so Enter in a field would click one of them.
    // With this off, Enter in a text field triggers no button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Only builds the widgets and touches no database: InModifica and Pagina are assigned after
// construction, so loading has to wait for showEvent.
TfrmAnagrafica::TfrmAnagrafica(QWidget *parent)
    : TDialogoModifica(parent)
{
    setObjectName(QStringLiteral("frmAnagrafica"));
    setWindowTitle(QStringLiteral("Dati anagrafici e lavorativi"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    creaControlli();
}

TfrmAnagrafica::~TfrmAnagrafica() = default;

// Builds the pages, then wires the change signals. The wiring must stay last: findChildren reaches
// only the line edits that already exist, so a field created after it would never mark the window
// as modified. The order of the addTab calls must match the values of PaginaAnagrafica, because
// rifiuta uses the enum value as the tab index.
void TfrmAnagrafica::creaControlli()
{
    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    // ---- Dati Anagrafici
    pgDatiAnagrafici = new QWidget;
    pgDatiAnagrafici->setObjectName(QStringLiteral("pgDatiAnagrafici"));
    auto *gbGenerale = new QGroupBox(QStringLiteral("Generale"), pgDatiAnagrafici);
    DBNome = creaEdit(gbGenerale, "DBNome", 50);
    DBCognome = creaEdit(gbGenerale, "DBCognome", 50);
    MEDataNascita = creaData(gbGenerale, "MEDataNascita");
    lbEta = new QLabel(gbGenerale);
    lbEta->setObjectName(QStringLiteral("lbEta"));
    CBSesso = creaCombo(gbGenerale, "CBSesso");
    // The position carries the meaning: index 0 is read as male when loading, when saving and when
    // computing the tax code. Reordering the entries would swap the sexes.
    CBSesso->addItems({QStringLiteral("Maschio"), QStringLiteral("Femmina")});
    BEComuneNascita = creaEdit(gbGenerale, "BEComuneNascita", 100);
    lbPrNascita = new QLabel(gbGenerale);
    lbPrNascita->setObjectName(QStringLiteral("lbPrNascita"));
    BEStatoNascita = creaEdit(gbGenerale, "BEStatoNascita", 100);
    auto *generale = new QGridLayout(gbGenerale);
    generale->addWidget(etichetta(QStringLiteral("Nome"), DBNome, gbGenerale), 0, 0);
    generale->addWidget(DBNome, 0, 1, 1, 3);
    generale->addWidget(etichetta(QStringLiteral("Cognome"), DBCognome, gbGenerale), 1, 0);
    generale->addWidget(DBCognome, 1, 1, 1, 3);
    generale->addWidget(etichetta(QStringLiteral("Data di nascita"), MEDataNascita, gbGenerale), 2, 0);
    generale->addWidget(MEDataNascita, 2, 1);
    generale->addWidget(new QLabel(QStringLiteral("Età"), gbGenerale), 2, 2);
    generale->addWidget(lbEta, 2, 3);
    generale->addWidget(etichetta(QStringLiteral("Sesso"), CBSesso, gbGenerale), 3, 0);
    generale->addWidget(CBSesso, 3, 1);
    generale->addWidget(etichetta(QStringLiteral("Comune di nascita"), BEComuneNascita, gbGenerale), 4, 0);
    generale->addWidget(BEComuneNascita, 4, 1);
    generale->addWidget(new QLabel(QStringLiteral("Prov"), gbGenerale), 4, 2);
    generale->addWidget(lbPrNascita, 4, 3);
    generale->addWidget(etichetta(QStringLiteral("Stato di nascita"), BEStatoNascita, gbGenerale), 5, 0);
    generale->addWidget(BEStatoNascita, 5, 1, 1, 3);

    auto *gbResidenza = new QGroupBox(QStringLiteral("Residenza"), pgDatiAnagrafici);
    DBIndirizzo = creaEdit(gbResidenza, "DBIndirizzo", 100);
    DBNumero = creaEdit(gbResidenza, "DBNumero", 10);
    DBCAP = creaEdit(gbResidenza, "DBCAP", 5);
    BEComuneResidenza = creaEdit(gbResidenza, "BEComuneResidenza", 100);
    lbPrResidenza = new QLabel(gbResidenza);
    lbPrResidenza->setObjectName(QStringLiteral("lbPrResidenza"));
    auto *residenza = new QGridLayout(gbResidenza);
    residenza->addWidget(etichetta(QStringLiteral("Indirizzo"), DBIndirizzo, gbResidenza), 0, 0);
    residenza->addWidget(DBIndirizzo, 0, 1, 1, 3);
    residenza->addWidget(etichetta(QStringLiteral("N°"), DBNumero, gbResidenza), 0, 4);
    residenza->addWidget(DBNumero, 0, 5);
    residenza->addWidget(etichetta(QStringLiteral("CAP"), DBCAP, gbResidenza), 1, 0);
    residenza->addWidget(DBCAP, 1, 1);
    residenza->addWidget(etichetta(QStringLiteral("Comune"), BEComuneResidenza, gbResidenza), 1, 2);
    residenza->addWidget(BEComuneResidenza, 1, 3);
    residenza->addWidget(new QLabel(QStringLiteral("Prov"), gbResidenza), 1, 4);
    residenza->addWidget(lbPrResidenza, 1, 5);

    imFoto = new QLabel(pgDatiAnagrafici);
    imFoto->setObjectName(QStringLiteral("imFoto"));
    // Stretches the picture to the fixed 120 x 150 box without keeping its proportions.
    imFoto->setScaledContents(true);
    imFoto->setFrameShape(QFrame::Box);
    imFoto->setFixedSize(120, 150);
    btFoto = creaPulsante(QStringLiteral("Imposta Foto"), "btFoto", pgDatiAnagrafici);
    connect(btFoto, &QPushButton::clicked, this, &TfrmAnagrafica::btFotoClick);
    DBCodiceFiscale = creaEdit(pgDatiAnagrafici, "DBCodiceFiscale", 16);
    btCalcola = creaPulsante(QStringLiteral("Calcola"), "btCalcola", pgDatiAnagrafici);
    connect(btCalcola, &QPushButton::clicked, this, &TfrmAnagrafica::btCalcolaClick);
    // The tax code is upper case whatever the user types.
    connect(DBCodiceFiscale, &QLineEdit::textEdited, this, [this](const QString &testo) {
        // textEdited fires for typing but not for setText, so the correction below does not call
        // this handler again. setText moves the cursor to the end; putting it back lets the user
        // go on typing in the middle of the code.
        if (testo != testo.toUpper()) {
            const int cursore = DBCodiceFiscale->cursorPosition();
            DBCodiceFiscale->setText(testo.toUpper());
            DBCodiceFiscale->setCursorPosition(cursore);
        }
    });

    for (QLineEdit *breve : {DBNumero, DBCAP, MEDataNascita})
        breve->setMaximumWidth(LarghezzaCampo(breve, QStringLiteral("00/00/00000")));
    // Reserves room for three wide letters, so the layout does not shift when an age such as 104
    // or a province code appears.
    for (QLabel *sigla : {lbPrNascita, lbPrResidenza, lbEta})
        sigla->setMinimumWidth(sigla->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));

    auto *foto = new QVBoxLayout;
    foto->addWidget(imFoto);
    foto->addWidget(btFoto);
    foto->addStretch(1);
    auto *codice = new QHBoxLayout;
    codice->addWidget(etichetta(QStringLiteral("Codice fiscale"), DBCodiceFiscale, pgDatiAnagrafici));
    codice->addWidget(DBCodiceFiscale, 1);
    codice->addWidget(btCalcola);
    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(gbGenerale);
    sinistra->addWidget(gbResidenza);
    sinistra->addLayout(codice);
    sinistra->addStretch(1);
    auto *anagrafica = new QHBoxLayout(pgDatiAnagrafici);
    anagrafica->addLayout(sinistra, 1);
    anagrafica->addLayout(foto);
    pcPagine->addTab(pgDatiAnagrafici, QStringLiteral("Dati Anagrafici"));

    // ---- Dati Lavorativi, Note e Privacy
    pgDatiLavorativi = new QWidget;
    pgDatiLavorativi->setObjectName(QStringLiteral("pgDatiLavorativi"));
    CBMedico = creaCombo(pgDatiLavorativi, "CBMedico");
    lbMedicoProposto = new QLabel(QStringLiteral("Medico proposto: quello registrato per il paziente non è un medico "
                                                 "dello studio. Viene salvato con \"Conferma\"."),
                                  pgDatiLavorativi);
    lbMedicoProposto->setObjectName(QStringLiteral("lbMedicoProposto"));
    lbMedicoProposto->setWordWrap(true);
    lbMedicoProposto->setStyleSheet(QStringLiteral("color: #a00000;"));
    lbMedicoProposto->hide();
    TEAzienda = creaEdit(pgDatiLavorativi, "TEAzienda");
    // The name cannot be typed because it must stay in step with m_idAzienda, which is what gets
    // saved. The two change together in mostraDati and in ScegliAzienda.
    TEAzienda->setReadOnly(true);
    btAzienda = creaPulsante(QStringLiteral("..."), "btAzienda", pgDatiLavorativi);
    connect(btAzienda, &QPushButton::clicked, this, &TfrmAnagrafica::btAziendaClick);
    CBReparto = creaCombo(pgDatiLavorativi, "CBReparto");
    CBMansione = creaCombo(pgDatiLavorativi, "CBMansione");
    MEDataUltimaVisita = creaData(pgDatiLavorativi, "MEDataUltimaVisita");
    CBPrivacy = creaCombo(pgDatiLavorativi, "CBPrivacy");
    // The index is the value stored in TDP: 0 not recorded, 1 granted, 2 not granted. A new entry
    // can only go at the end, and the upper bound in mostraDati has to grow with it.
    CBPrivacy->addItems({QStringLiteral("Non registrato"), QStringLiteral("Concesso"), QStringLiteral("Non Concesso")});
    btStampaPrivacy = creaPulsante(QStringLiteral("Stampa"), "btStampaPrivacy", pgDatiLavorativi);
    connect(btStampaPrivacy, &QPushButton::clicked, this, &TfrmAnagrafica::btStampaPrivacyClick);
    DBNote = new QPlainTextEdit(pgDatiLavorativi);
    DBNote->setObjectName(QStringLiteral("DBNote"));
    // Tab moves on to the next field instead of putting a tab character into the notes.
    DBNote->setTabChangesFocus(true);
    auto *lavoro = new QGridLayout(pgDatiLavorativi);
    lavoro->addWidget(etichetta(QStringLiteral("Medico"), CBMedico, pgDatiLavorativi), 0, 0);
    auto *medico = new QVBoxLayout;
    medico->setContentsMargins(0, 0, 0, 0);
    medico->addWidget(CBMedico);
    medico->addWidget(lbMedicoProposto);
    lavoro->addLayout(medico, 0, 1, 1, 2);
    lavoro->addWidget(etichetta(QStringLiteral("Dipendente dell'azienda"), TEAzienda, pgDatiLavorativi), 1, 0);
    lavoro->addWidget(TEAzienda, 1, 1);
    lavoro->addWidget(btAzienda, 1, 2);
    lavoro->addWidget(etichetta(QStringLiteral("Reparto"), CBReparto, pgDatiLavorativi), 2, 0);
    lavoro->addWidget(CBReparto, 2, 1, 1, 2);
    lavoro->addWidget(etichetta(QStringLiteral("Mansione"), CBMansione, pgDatiLavorativi), 3, 0);
    lavoro->addWidget(CBMansione, 3, 1, 1, 2);
    lavoro->addWidget(etichetta(QStringLiteral("Data ultima visita"), MEDataUltimaVisita, pgDatiLavorativi), 4, 0);
    lavoro->addWidget(MEDataUltimaVisita, 4, 1);
    lavoro->addWidget(etichetta(QStringLiteral("Autorizzazione al trattamento dei dati personali"), CBPrivacy,
                                pgDatiLavorativi),
                      5, 0);
    lavoro->addWidget(CBPrivacy, 5, 1);
    lavoro->addWidget(btStampaPrivacy, 5, 2);
    lavoro->addWidget(etichetta(QStringLiteral("Note"), DBNote, pgDatiLavorativi), 6, 0, Qt::AlignTop);
    lavoro->addWidget(DBNote, 6, 1, 1, 2);
    lavoro->setRowStretch(6, 1);
    pcPagine->addTab(pgDatiLavorativi, QStringLiteral("Dati Lavorativi, Note e Privacy"));

    // ---- Altri Dati
    pgAltriDati = new QWidget;
    pgAltriDati->setObjectName(QStringLiteral("pgAltriDati"));
    auto *gbTelefono = new QGroupBox(QStringLiteral("Telefono"), pgAltriDati);
    m_modelloTelefoni = new QStandardItemModel(0, 3, this);
    m_modelloTelefoni->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Reperibile"), QStringLiteral("Numero")});
    GridTelefoni = new QTableView(gbTelefono);
    MostraTestoElencoVuoto(GridTelefoni);
    GridTelefoni->setObjectName(QStringLiteral("GridTelefoni"));
    GridTelefoni->setModel(m_modelloTelefoni);
    GridTelefoni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTelefoni->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTelefoni->setSelectionMode(QAbstractItemView::SingleSelection);
    // Edit and delete use the grid row directly as an index into m_telefoni. Sorting the view
    // would break that match and change the wrong number.
    GridTelefoni->setSortingEnabled(false);
    GridTelefoni->verticalHeader()->hide();
    GridTelefoni->setWordWrap(false);
    SBNewTel = creaPulsante(QStringLiteral("Nuovo"), "SBNewTel", gbTelefono);
    SBEditTel = creaPulsante(QStringLiteral("Modifica"), "SBEditTel", gbTelefono);
    SBDelTel = creaPulsante(QStringLiteral("Elimina"), "SBDelTel", gbTelefono);
    connect(SBNewTel, &QPushButton::clicked, this, &TfrmAnagrafica::SBNewTelClick);
    connect(SBEditTel, &QPushButton::clicked, this, &TfrmAnagrafica::SBEditTelClick);
    connect(SBDelTel, &QPushButton::clicked, this, &TfrmAnagrafica::SBDelTelClick);
    auto *comandi = new QVBoxLayout;
    comandi->addWidget(SBNewTel);
    comandi->addWidget(SBEditTel);
    comandi->addWidget(SBDelTel);
    comandi->addStretch(1);
    auto *telefono = new QHBoxLayout(gbTelefono);
    telefono->addWidget(GridTelefoni, 1);
    telefono->addLayout(comandi);
    auto *altri = new QVBoxLayout(pgAltriDati);
    altri->addWidget(gbTelefono, 1);
    pcPagine->addTab(pgAltriDati, QStringLiteral("Altri Dati"));

    btConferma = creaPulsante(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = creaPulsante(QStringLiteral("Annulla"), "btAnnulla", this);
    connect(btConferma, &QPushButton::clicked, this, &TfrmAnagrafica::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmAnagrafica::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPagine, 1);
    layout->addLayout(pulsanti);

    // Each box is registered with its province label and its changed flag. ValidazioneGenerale
    // passes the same three together, so the pairing must be kept in both places.
    m_comuni = new TCaselleComune(&m_caricamento, this);
    m_comuni->Aggiungi(BEComuneNascita, lbPrNascita, &m_comuneNascitaCambiato);
    m_comuni->Aggiungi(BEComuneResidenza, lbPrResidenza, &m_comuneResidenzaCambiato);

    // Every change the user makes is one the close box asks about.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textChanged, this, [this] { segnaModificato(); });
    connect(DBNote, &QPlainTextEdit::textChanged, this, [this] { segnaModificato(); });
    // CBReparto is left out because its own handler below also has to refill the job roles.
    for (QComboBox *c : {CBSesso, CBMedico, CBMansione, CBPrivacy})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { segnaModificato(); });
    // While data is being loaded only the refill is skipped here: mostraDati calls caricaMansioni
    // itself once the department is selected, and clearing the list in caricaReparti would
    // otherwise cause needless queries.
    connect(CBReparto, &QComboBox::currentIndexChanged, this, [this] {
        segnaModificato();
        if (!m_caricamento)
            caricaMansioni();
    });
    connect(MEDataNascita, &QLineEdit::textChanged, this, [this] { calcolaeta(); });
    // The two drop-downs are watched for focus, so that eventFilter can ask for the company or
    // department they depend on.
    CBReparto->installEventFilter(this);
    CBMansione->installEventFilter(this);
}

// Called for every widget change. The m_caricamento test separates what the user did from what the
// code fills in; without it, opening a patient would already count as a change.
void TfrmAnagrafica::segnaModificato()
{
    if (!m_caricamento)
        Modificato = true;
}

// Runs at each change of the date field, so it also meets half-typed dates; for those
// TestoEtaAnagrafica gives an empty text and the label goes blank.
void TfrmAnagrafica::calcolaeta()
{
    lbEta->setText(TestoEtaAnagrafica(MEDataNascita->text(), Oggi()));
}

// Does the setup once, at the first real show. Spontaneous events come from the window system, for
// instance when a minimised window is restored, and must not reload the fields over the user's
// edits.
void TfrmAnagrafica::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous() || m_impostato)
        return;
    // Set before the loading, which can open message boxes: a further show event in the meantime
    // must not start a second setup and create a second patient.
    m_impostato = true;
    CentraFinestra(this);
    if (!ImpostaControlli()) {
        RifiutaAppenaMostrata(this);
        return;
    }
    // Clamps the requested page to the existing tabs: with three pages, 5 opens the last one and
    // -1 the first.
    pcPagine->setCurrentIndex(qBound(0, Pagina, pcPagine->count() - 1));
    if (pcPagine->currentWidget() == pgDatiAnagrafici)
        DBNome->setFocus();
}

// Loads everything the window needs and returns false when it cannot be used. The look-ups are
// read before CreaPaziente, so a failure there leaves no new row behind. Every failure except a
// missing connection has already been reported to the user when it returns.
bool TfrmAnagrafica::ImpostaControlli()
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return false;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QString errore;
    QList<VoceAnagrafica> medici;
    if (!LeggiTipiTelefonoPaziente(db, &m_tipi, &errore) || !LeggiStati(db, &m_stati, &errore)
        || !LeggiMedici(db, &medici, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere le tabelle della scheda anagrafica:\n%1").arg(errore), mtError,
                     mbOK, 0);
        return false;
    }
    {
        // The inner block ends the guard before the patient is created. It keeps the filling of
        // the physician list from counting as a user change.
        const QScopedValueRollback caricamento(m_caricamento, true);
        CBMedico->clear();
        for (const VoceAnagrafica &m : std::as_const(medici))
            CBMedico->addItem(m.descrizione, m.id);
    }
    // In edit mode the patient is the program's current one. Otherwise a row is inserted at once,
    // which gives the photo file and the later save an id to work with.
    if (InModifica) {
        IDPaziente = IDPazienteCorrente();
    } else if (!CreaPaziente(db, MedicoNuovoPaziente(db), Oggi(), &IDPaziente, &errore)) {
        // The new patient exists, with his id, from now on.
        MessaggioDlg(QStringLiteral("Impossibile creare il nuovo paziente:\n%1").arg(errore), mtError, mbOK, 0);
        // With id 0 there is no patient to remove, so AggiornaDati(false) skips the deletion.
        IDPaziente = 0;
        return false;
    }
    bool trovato = false;
    if (!LeggiPaziente(db, IDPaziente, &m_letta, &m_telefoni, &trovato, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere i dati del paziente:\n%1").arg(errore), mtError, mbOK, 0);
        // The row just created would stay as an empty patient, so it is removed. m_letta is not
        // passed because the read failed and there is nothing reliable to compare the row with.
        if (!InModifica)
            ScartaPazienteNuovo(db, IDPaziente);
        return false;
    }
    if (!trovato) {
        MessaggioDlg(QStringLiteral("Paziente non trovato!"), mtWarning, mbOK, 0);
        return false;
    }
    QStringList stati;
    for (const VoceAnagrafica &s : std::as_const(m_stati))
        stati << s.descrizione;
    auto *completamentoStati = new QCompleter(stati, BEStatoNascita);
    completamentoStati->setCaseSensitivity(Qt::CaseInsensitive);
    BEStatoNascita->setCompleter(completamentoStati);
    LasciaPassareIClic(completamentoStati);
    // The municipality list is shared by the program and loaded only when the flag says it is not
    // there yet. It has to be ready before AggiornaElenco and before mostraDati shows
    // municipalities by id.
    if (!ElencoComuniCaricato)
        CaricaElencoComuni();
    m_comuni->AggiornaElenco();
    // Must come before Modificato is set, since it decides whether the proposed-physician label
    // shows. The test below uses isHidden and not isVisible: the label lies on the second page,
    // and while another page is in front isVisible would be false even for a label that was
    // switched on.
    mostraDati();
    // A new patient is a change in itself: closing asks whether to keep him.
    // So is a physician proposed in place of the one stored.
    Modificato = !InModifica || !lbMedicoProposto->isHidden();
    return true;
}

// Copies m_letta into the widgets and the id members. m_caricamento stays true throughout; the
// helpers called here set it again, and their rollback restores the value they found, so it does
// not drop to false halfway through.
void TfrmAnagrafica::mostraDati()
{
    const QScopedValueRollback caricamento(m_caricamento, true);
    const auto valore = [this](const char *colonna) { return m_letta.valore(QLatin1String(colonna)); };
    DBNome->setText(valore("Nome").toString());
    DBCognome->setText(valore("Cognome").toString());
    // Any value other than 0 counts as male; NULL converts to 0 and shows female. The save writes
    // back exactly 1 or 0.
    CBSesso->setCurrentIndex(valore("Maschio").toInt() != 0 ? 0 : 1);
    MEDataNascita->setText(TestoDataAnagrafica(valore("data_nascita")));
    // Called explicitly because setText sends no textChanged when the text stays the same, and the
    // label would then not be refreshed.
    calcolaeta();
    // Id 0 stands for no state, and the box is then left empty.
    m_idStatoNascita = valore("ID_Stato_Nascita").toInt();
    BEStatoNascita->setText(m_idStatoNascita > 0 ? DescrizioneVoceAnagrafica(m_stati, m_idStatoNascita) : QString());
    DBIndirizzo->setText(valore("Residenza_indirizzo").toString());
    DBNumero->setText(valore("Residenza_numero").toString());
    DBCAP->setText(valore("Residenza_CAP").toString());
    DBCodiceFiscale->setText(valore("ASL_codice_fiscale").toString());
    m_idComuneNascita = valore("ID_Citta_Nascita").toInt();
    m_idComuneResidenza = valore("Residenza_ID_Citta").toInt();
    TCaselleComune::Mostra(m_idComuneNascita, BEComuneNascita, lbPrNascita, TCaselleComune::Nome::Descrizione);
    TCaselleComune::Mostra(m_idComuneResidenza, BEComuneResidenza, lbPrResidenza, TCaselleComune::Nome::Descrizione);
    // findData gives -1 for an id that is not in the list, which leaves the drop-down without a
    // selection. The test below relies on that.
    CBMedico->setCurrentIndex(CBMedico->findData(valore("IDMedico").toInt()));
    // A worker whose physician is none of the practice's (a secretary
    // recorded by an older version, a user deleted since, none at all)
    // would be saved without one: he is offered, in plain sight, the one a
    // new worker gets, and keeps it only when the registry is confirmed.
    bool proposto = false;
    if (CBMedico->currentIndex() < 0) {
        // The default physician may be missing from the list too. The index is then -1, the box
        // stays empty, the notice stays hidden and campiDaSalvare writes 0.
        const int indice = CBMedico->findData(MedicoNuovoPaziente(frmDatiStile->cnCartellaClinica()));
        CBMedico->setCurrentIndex(indice);
        proposto = indice >= 0;
    }
    lbMedicoProposto->setVisible(proposto);
    MEDataUltimaVisita->setText(TestoDataAnagrafica(valore("DataUltimaVisita")));
    // Keeps a stored value within the three entries: NULL becomes 0, and a 7 would show as entry
    // 2.
    CBPrivacy->setCurrentIndex(qBound(0, valore("TDP").toInt(), 2));
    DBNote->setPlainText(valore("Note").toString());
    // The order from here to the job role matters. caricaReparti reads m_idAzienda, and
    // caricaMansioni reads the department selected at that moment, so each choice must be set
    // before the list that depends on it is loaded.
    m_idAzienda = valore("IDAzienda").toInt();
    mostraAzienda(RagioneSocialeAzienda(frmDatiStile->cnCartellaClinica(), m_idAzienda));
    caricaReparti();
    // A department that does not belong to the company is not found and leaves index -1. idReparto
    // then returns 0 and the job roles are loaded for no department.
    CBReparto->setCurrentIndex(CBReparto->findData(valore("IDReparto").toInt()));
    caricaMansioni();
    CBMansione->setCurrentIndex(CBMansione->findData(valore("IDMansione").toInt()));
    // Cleared only after the boxes are filled, so that the texts just loaded do not pass for
    // municipalities typed by the user.
    m_comuneNascitaCambiato = false;
    m_comuneResidenzaCambiato = false;
    m_eliminati.clear();
    mostraFoto();
    mostraTelefoni(0);
}

// Refills the departments of m_idAzienda and leaves none selected. The caller chooses one and
// reloads the job roles, since the change handler does nothing while m_caricamento is set.
void TfrmAnagrafica::caricaReparti()
{
    const QScopedValueRollback caricamento(m_caricamento, true);
    QList<VoceAnagrafica> reparti;
    LeggiReparti(frmDatiStile->cnCartellaClinica(), m_idAzienda, &reparti);
    CBReparto->clear();
    for (const VoceAnagrafica &r : std::as_const(reparti))
        CBReparto->addItem(r.descrizione, r.id);
    // Qt selects the first item added to an empty combo box. Without this reset the patient would
    // be given the first department although nobody chose it.
    CBReparto->setCurrentIndex(-1);
}

// Refills the job roles of the department now selected, or of id 0 when there is none. As with the
// departments, the automatic selection of the first item is undone at the end.
void TfrmAnagrafica::caricaMansioni()
{
    const QScopedValueRollback caricamento(m_caricamento, true);
    QList<VoceAnagrafica> mansioni;
    LeggiMansioni(frmDatiStile->cnCartellaClinica(), idReparto(), &mansioni);
    CBMansione->clear();
    for (const VoceAnagrafica &m : std::as_const(mansioni))
        CBMansione->addItem(m.descrizione, m.id);
    CBMansione->setCurrentIndex(-1);
}

// Turns an empty selection into 0, the value that the checks, the save and the focus filter read
// as no department.
int TfrmAnagrafica::idReparto() const
{
    return CBReparto->currentIndex() >= 0 ? CBReparto->currentData().toInt() : 0;
}

int TfrmAnagrafica::idMansione() const
{
    return CBMansione->currentIndex() >= 0 ? CBMansione->currentData().toInt() : 0;
}

// The caption of the button follows the existence of the file, not the success of the read. A file
// that cannot be decoded leaves the picture blank, yet the button still offers to edit it, in line
// with the choice btFotoClick makes.
void TfrmAnagrafica::mostraFoto()
{
    const QString file = IDPaziente > 0 ? CercaFotoAnagrafe(IDPaziente) : QString();
    QPixmap immagine;
    if (!file.isEmpty()) {
        QImageReader lettore(file);
        // Applies the orientation stored in the image, so photos taken with a turned camera appear
        // upright.
        lettore.setAutoTransform(true);
        immagine = QPixmap::fromImage(lettore.read());
    }
    imFoto->setPixmap(immagine);
    btFoto->setText(file.isEmpty() ? QStringLiteral("Imposta Foto") : QStringLiteral("Modifica Foto"));
}

// Rebuilds the whole grid from m_telefoni in list order, so that row n is always entry n, then
// selects the requested row.
void TfrmAnagrafica::mostraTelefoni(int corrente)
{
    // Removes the rows only: clear() would also drop the column headers set in creaControlli.
    m_modelloTelefoni->removeRows(0, m_modelloTelefoni->rowCount());
    for (const TelefonoPaziente &t : std::as_const(m_telefoni))
        m_modelloTelefoni->appendRow({new QStandardItem(DescrizioneVoceAnagrafica(m_tipi, t.idTipo)),
                                      new QStandardItem(t.reperibile), new QStandardItem(t.numero)});
    // The bound matters after a deletion. Removing the last of three numbers asks for row 2 when
    // only rows 0 and 1 are left, so row 1 is selected.
    if (!m_telefoni.isEmpty())
        GridTelefoni->setCurrentIndex(
            m_modelloTelefoni->index(qBound(0, corrente, int(m_telefoni.size()) - 1), ColonnaTipo));
    ColonnaAdattata reperibile;
    reperibile.colonna = ColonnaReperibile;
    reperibile.elastica = true;
    reperibile.caratteriMassimi = 30;
    AdattaColonne(GridTelefoni, {reperibile});
}

// Stops the user on entering a drop-down whose list depends on a choice not made yet, and sends
// the focus there. It returns false so that the combo still handles its own focus event.
bool TfrmAnagrafica::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusIn && !m_caricamento) {
        if (oggetto == CBReparto && m_idAzienda <= 0) {
            MostraMessaggio(QStringLiteral("Prima di indicare il reparto è necessario selezionare un'azienda !"));
            btAzienda->setFocus();
            return false;
        }
        // When the company is missing too, the two rules chain: moving the focus to CBReparto
        // raises its own FocusIn, which shows the company message and moves on to btAzienda.
        if (oggetto == CBMansione && idReparto() <= 0) {
            MostraMessaggio(QStringLiteral("Prima di indicare la mansione è necessario selezionare prima un reparto !"));
            CBReparto->setFocus();
            return false;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TfrmAnagrafica::mostraAzienda(const QString &ragioneSociale)
{
    // The field widens for a usual company name and shows the start of a
    // longer one, whole in its tooltip: a field showing its end reads as
    // another company ("fficine Meccaniche...").
    const int carattere = TEAzienda->fontMetrics().averageCharWidth();
    // The minimum width follows the name up to a ceiling of 45 average characters beyond an empty
    // field. With 7-pixel characters that is 315 extra pixels, and a longer name no longer widens
    // the window.
    TEAzienda->setMinimumWidth(qMin(LarghezzaCampo(TEAzienda, ragioneSociale),
                                    LarghezzaCampo(TEAzienda, QString()) + kCaratteriAziendaVisibili * carattere));
    TEAzienda->setText(ragioneSociale);
    TEAzienda->setCursorPosition(0);
    TEAzienda->setToolTip(ragioneSociale);
}

// Takes over the chosen company. Choosing the same one again keeps the department and job role
// already selected; another company empties both.
void TfrmAnagrafica::ScegliAzienda(int idAzienda, const QString &ragioneSociale)
{
    // Compared before m_idAzienda is overwritten, and overwritten before caricaReparti, which
    // reads it.
    const bool altra = idAzienda != m_idAzienda;
    m_idAzienda = idAzienda;
    mostraAzienda(ragioneSociale);
    if (altra) {
        // Departments and job roles belong to one company: those of the
        // previous one mean nothing here.
        caricaReparti();
        caricaMansioni();
    }
    // Set directly because the text field is no sure signal: two companies with the same name
    // produce no textChanged, and the reloads run with m_caricamento on.
    Modificato = true;
}

// Lets the user pick a company from a list and hands the result to ScegliAzienda. If the condition
// for the selectable rows cannot be built, no list is opened at all, rather than an unfiltered
// one.
void TfrmAnagrafica::btAziendaClick()
{
    TfrmSelezioneSemplice scelta(this);
    scelta.Connessione = frmDatiStile->cnCartellaClinica();
    scelta.Tabella = QStringLiteral("[Aziende]");
    scelta.CampoID = QStringLiteral("IDAzienda");
    scelta.CampoDescrizione = QStringLiteral("RagioneSociale");
    scelta.TitoloColonna = QStringLiteral("Azienda");
    // A new company whose editor is open in another program is not offered:
    // it is that editor's until it is confirmed or given up.
    CondizioneRigheLibere libere;
    QString errore;
    if (!RigheLibere(scelta.Connessione, QStringLiteral("Aziende"), QStringLiteral("IDAzienda"), QString(), &libere,
                     &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco delle aziende:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    scelta.Filtro = libere.testoConChiavi;
    scelta.ID = m_idAzienda;
    scelta.ImpostaCaratteristiche();
    scelta.resize(qMax(scelta.width(), 350), scelta.height());
    scelta.exec();
    // Both conditions are needed: ID starts with the current company, so a positive value alone
    // does not show that the user confirmed a choice.
    if (scelta.Confermato && scelta.ID > 0)
        ScegliAzienda(scelta.ID, scelta.Descrizione);
}

// Checks the data the tax code needs, opens the dialog with a copy of it and takes back the code.
// The check also fills luogo, so the birthplace passed on is the one the check resolved and not
// the raw text of the two boxes.
void TfrmAnagrafica::btCalcolaClick()
{
    LuogoNascita luogo;
    CampoAnagrafica c = CampoAnagrafica::Nessuno;
    const QString messaggio = ControllaCalcoloCodiceFiscale(*frmDatiStile, DBCognome->text(), DBNome->text(),
                                                            MEDataNascita->text(), BEComuneNascita->text(),
                                                            BEStatoNascita->text(), &luogo, &c);
    if (!messaggio.isEmpty()) {
        // Only a date that was typed but refused gets the warning box and the focus. A blank date,
        // like any other refusal, gets a plain message.
        if (c == CampoAnagrafica::DataNascita && !DataVuota(MEDataNascita->text())) {
            MessaggioDlg(messaggio, mtWarning, mbOK, 0);
            MEDataNascita->setFocus();
        } else {
            MostraMessaggio(messaggio);
        }
        return;
    }
    DatiCodiceFiscale d;
    d.Cognome = DBCognome->text();
    d.Nome = DBNome->text();
    d.Sesso = CBSesso->currentIndex() == 0 ? QStringLiteral("M") : QStringLiteral("F");
    d.DataNascita = TogliSpazi(MEDataNascita->text());
    d.Comune = luogo.descrizione;
    d.CodiceLuogo = luogo.codice;
    TfrmCodiceFiscale dialogo(d, this);
    dialogo.exec();
    // An abandoned dialog or an empty result leaves the present code alone. setText emits
    // textChanged, so the new code marks the window as modified, but not textEdited, so the
    // upper-case handler does not see it.
    if (dialogo.Accettato && !dialogo.CodiceFiscale.isEmpty())
        DBCodiceFiscale->setText(dialogo.CodiceFiscale);
}

// Edits the photo when a file is found, otherwise acquires one under the name the archive expects.
// The photo goes straight to its file and is no part of the save: giving up the edits of an
// existing patient does not bring back the earlier picture.
void TfrmAnagrafica::btFotoClick()
{
    const QString esistente = CercaFotoAnagrafe(IDPaziente);
    if (!esistente.isEmpty())
        ModificaFotoEsistente(esistente, this);
    else
        AcquisisciFoto(NomeFileFotoAnagrafe(IDPaziente), this);
    // Reloaded in every case, because neither callback reports whether the file changed.
    mostraFoto();
}

// Prints through a callback registered elsewhere, which may be absent. The printer is set first
// because the callback takes no argument that could tell it which one to use.
void TfrmAnagrafica::btStampaPrivacyClick()
{
    ImpostaStampantePer(TipoStampante::Certificati);
    if (AgganciPaziente().stampaModuloPrivacy)
        AgganciPaziente().stampaModuloPrivacy();
    else
        FunzioneNonDisponibile();
}

// Translates the field named by a check into the widget that can take the focus. For the company
// that is the button, since the text field is read-only. Nessuno gives nullptr, which rifiuta
// tests before moving the focus.
QWidget *TfrmAnagrafica::campo(CampoAnagrafica c) const
{
    switch (c) {
    case CampoAnagrafica::Nome: return DBNome;
    case CampoAnagrafica::Cognome: return DBCognome;
    case CampoAnagrafica::DataNascita: return MEDataNascita;
    case CampoAnagrafica::ComuneNascita: return BEComuneNascita;
    case CampoAnagrafica::StatoNascita: return BEStatoNascita;
    case CampoAnagrafica::ComuneResidenza: return BEComuneResidenza;
    case CampoAnagrafica::CAP: return DBCAP;
    case CampoAnagrafica::CodiceFiscale: return DBCodiceFiscale;
    case CampoAnagrafica::Azienda: return btAzienda;
    case CampoAnagrafica::Reparto: return CBReparto;
    case CampoAnagrafica::Mansione: return CBMansione;
    case CampoAnagrafica::DataUltimaVisita: return MEDataUltimaVisita;
    case CampoAnagrafica::Nessuno: break;
    }
    return nullptr;
}

// Brings the user to the refused field and then shows the message. The page is switched first, so
// the field is on the visible page when it receives the focus.
void TfrmAnagrafica::rifiuta(const RifiutoAnagrafica &r)
{
    pcPagine->setCurrentIndex(int(r.pagina));
    if (QWidget *w = campo(r.campo)) {
        // The message about an empty department or job role must not be
        // followed by the one its field gives on entry.
        const QScopedValueRollback caricamento(m_caricamento, true);
        w->setFocus();
    }
    MessaggioDlg(r.messaggio, mtWarning, mbOK, 0);
}

// Takes a snapshot of the fields for the checks. The dates and the postal code are passed as
// typed, and drop-downs without a selection become 0.
DatiAnagrafica TfrmAnagrafica::dati() const
{
    DatiAnagrafica d;
    d.nome = DBNome->text();
    d.cognome = DBCognome->text();
    d.dataNascita = MEDataNascita->text();
    d.dataUltimaVisita = MEDataUltimaVisita->text();
    d.cap = DBCAP->text();
    d.codiceFiscale = DBCodiceFiscale->text();
    d.idAzienda = m_idAzienda;
    d.idReparto = idReparto();
    d.idMansione = idMansione();
    return d;
}

// Resolves the typed state of birth to an id, offering to add an unknown one. m_idStatoNascita
// changes only on success, and an empty box gives 0, no state. The new state is inserted at once,
// apart from the patient's save, so it remains in the archive even if that save is then refused.
bool TfrmAnagrafica::controllaStato()
{
    const QString testo = BEStatoNascita->text();
    int id = IDVoceAnagrafica(m_stati, testo);
    if (id <= 0 && !testo.trimmed().isEmpty()) {
        if (MessaggioDlg(QStringLiteral("Lo stato di nascita inserito non è presente nell'archivio si vuole procedere con "
                                        "l'inserimento ?"),
                         mtConfirmation, mbYes | mbNo, 0)
            != mrYes) {
            pcPagine->setCurrentWidget(pgDatiAnagrafici);
            BEStatoNascita->setFocus();
            return false;
        }
        QString errore;
        if (!AggiungiStato(frmDatiStile->cnStandards(), testo, &id, &errore)) {
            MessaggioDlg(QStringLiteral("Impossibile inserire il nuovo stato nell'archivio:\n%1").arg(errore), mtError,
                         mbOK, 0);
            pcPagine->setCurrentWidget(pgDatiAnagrafici);
            BEStatoNascita->setFocus();
            return false;
        }
        // Added to the list in memory as well, so that the next confirmation finds the state
        // instead of asking again.
        m_stati.append({id, testo.trimmed()});
    }
    m_idStatoNascita = id;
    return true;
}

// Runs the checks in a fixed order and stops at the first refusal, so the user deals with one
// problem at a time. It is more than a test: on the way it sets the municipality and state ids
// that campiDaSalvare reads, so it has to run before the save.
bool TfrmAnagrafica::ValidazioneGenerale()
{
    // One snapshot serves both groups of checks. It holds no municipality and no state, so the
    // steps in between, which settle those, do not make it out of date.
    const DatiAnagrafica d = dati();
    if (const RifiutoAnagrafica r = ControllaDateAnagrafica(d); !r.accettato()) {
        rifiuta(r);
        return false;
    }
    calcolaeta();
    // Handed to both municipality checks so that the page holding their boxes can be brought to
    // the front when the user is on another one.
    const auto primaPagina = [this] { pcPagine->setCurrentWidget(pgDatiAnagrafici); };
    if (!m_comuni->Controlla(BEComuneNascita, lbPrNascita, &m_idComuneNascita, &m_comuneNascitaCambiato, primaPagina))
        return false;
    if (!controllaStato())
        return false;
    if (!m_comuni->Controlla(BEComuneResidenza, lbPrResidenza, &m_idComuneResidenza, &m_comuneResidenzaCambiato,
                             primaPagina))
        return false;
    if (const RifiutoAnagrafica r = ControllaRestoAnagrafica(d); !r.accettato()) {
        rifiuta(r);
        return false;
    }
    return true;
}

// Pairs each column with its value from the widgets. Missing selections are written as 0, not
// NULL, and the privacy index -1 is raised to 0. A postal code made only of blanks is passed on as
// a null string. AggiornaDati uses the same list to save and then to update m_letta.
QList<QPair<QString, QVariant>> TfrmAnagrafica::campiDaSalvare() const
{
    const auto testo = [](const QLineEdit *e) { return TestoONullo(e->text()); };
    return {
        {QStringLiteral("Nome"), testo(DBNome)},
        {QStringLiteral("Cognome"), testo(DBCognome)},
        {QStringLiteral("Maschio"), CBSesso->currentIndex() == 0 ? 1 : 0},
        {QStringLiteral("data_nascita"), DataAnagraficaSql(MEDataNascita->text())},
        {QStringLiteral("ID_Citta_Nascita"), m_idComuneNascita},
        {QStringLiteral("ID_Stato_Nascita"), m_idStatoNascita},
        {QStringLiteral("Residenza_indirizzo"), testo(DBIndirizzo)},
        {QStringLiteral("Residenza_numero"), testo(DBNumero)},
        {QStringLiteral("Residenza_CAP"), TestoONullo(DBCAP->text().trimmed().isEmpty() ? QString() : DBCAP->text())},
        {QStringLiteral("Residenza_ID_Citta"), m_idComuneResidenza},
        {QStringLiteral("ASL_codice_fiscale"), testo(DBCodiceFiscale)},
        {QStringLiteral("IDMedico"), CBMedico->currentIndex() >= 0 ? CBMedico->currentData().toInt() : 0},
        {QStringLiteral("IDAzienda"), m_idAzienda},
        {QStringLiteral("IDReparto"), idReparto()},
        {QStringLiteral("IDMansione"), idMansione()},
        {QStringLiteral("DataUltimaVisita"), DataOraAnagraficaSql(MEDataUltimaVisita->text())},
        {QStringLiteral("TDP"), qMax(0, CBPrivacy->currentIndex())},
        {QStringLiteral("Note"), TestoONullo(DBNote->toPlainText())},
        // Confirmed: a new patient is no longer one the registry may give up.
        {QLatin1String(kColonnaPazienteDaConfermare), QVariant(QMetaType::fromType<QString>())},
    };
}

// Closes the edit in one of two ways. With applica true it checks the mandatory fields and saves;
// false means that nothing was written and the window still holds unsaved data. With applica false
// it drops the edits and removes the patient if he was created for this window.
bool TfrmAnagrafica::AggiornaDati(bool applica)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    if (!applica) {
        // All three conditions protect a patient who must stay: one opened for editing, one who
        // was never created, and a new one already saved from this window.
        if (!InModifica && IDPaziente > 0 && !m_salvato) {
            QString errore;
            // m_letta is passed so that the row goes only if it is still as this window read it. A
            // failure is reported but does not stop the window from being given up, as the branch
            // returns true anyway.
            if (!ScartaPazienteNuovo(db, IDPaziente, &errore, &m_letta))
                MessaggioDlg(QStringLiteral("Impossibile eliminare il nuovo paziente:\n%1").arg(errore), mtError, mbOK, 0);
        }
        Modificato = false;
        m_comuneNascitaCambiato = false;
        m_comuneResidenzaCambiato = false;
        return true;
    }
    // The mandatory fields are tested only here, after ValidazioneGenerale, so their message comes
    // last.
    if (const RifiutoAnagrafica r = ControllaObbligatoriAnagrafica(dati()); !r.accettato()) {
        rifiuta(r);
        return false;
    }
    QString errore;
    bool modificataAltrove = false;
    const QList<QPair<QString, QVariant>> campi = campiDaSalvare();
    // m_letta lets the save detect a row changed elsewhere since it was read. In that case errore
    // is already a complete message and is shown alone, as a warning; any other failure gets the
    // introductory text.
    if (!SalvaPaziente(db, m_letta, campi, m_telefoni, m_eliminati, &errore, &modificataAltrove)) {
        if (modificataAltrove)
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile salvare i dati del paziente, nessuna modifica è stata registrata:\n%1")
                             .arg(errore),
                         mtError, mbOK, 0);
        return false;
    }
    // The row in the database now holds these values. m_letta must follow, or a later save from
    // this window would take its own changes for someone else's.
    m_letta.applica(campi);
    // From here on AggiornaDati(false) no longer removes the patient. Set before the physician is
    // remembered, because a failure there only warns: the patient is already stored.
    m_salvato = true;
    // The physician a secretary gives a new worker is the one she is offered
    // for the next, on this workstation.
    if (!InModifica && TipoUtenteCorrente == tuSegretaria && CBMedico->currentIndex() >= 0
        && !MemorizzaUltimoMedicoScelto(CBMedico->currentData().toInt(), &errore))
        MessaggioDlg(QStringLiteral("Il paziente è stato salvato, ma non è stato possibile memorizzare il medico scelto "
                                    "per il prossimo paziente:\n%1").arg(errore),
                     mtError, mbOK, 0);
    // The current patient's row, as the rest of the program reads it.
    if (InModifica && IDPazienteCorrente() == IDPaziente)
        frmDatiStile->RiapriAnagrafica();
    Modificato = false;
    m_comuneNascitaCambiato = false;
    m_comuneResidenzaCambiato = false;
    return true;
}

// The && keeps the order: nothing is written unless every check has passed, and a refusal in
// either step returns false.
bool TfrmAnagrafica::Salva()
{
    return ValidazioneGenerale() && AggiornaDati(true);
}

void TfrmAnagrafica::Scarta()
{
    AggiornaDati(false);
}

void TfrmAnagrafica::SBNewTelClick()
{
    apriTelefono(-1);
}

// Without a valid current row, as in an empty grid, the index becomes -1 and the dialog opens for
// a new number instead.
void TfrmAnagrafica::SBEditTelClick()
{
    const int riga = GridTelefoni->currentIndex().isValid() ? GridTelefoni->currentIndex().row() : -1;
    apriTelefono(riga >= 0 && riga < m_telefoni.size() ? riga : -1);
}

// Opens the phone dialog for entry riga, or for a new number when riga is negative. The result
// changes only m_telefoni; the database follows when the whole patient is saved, so giving up the
// window also drops phone edits.
void TfrmAnagrafica::apriTelefono(int riga)
{
    TfrmTelefono dialogo(frmDatiStile->cnLookups(), this);
    dialogo.InModifica = riga >= 0;
    if (riga >= 0) {
        const TelefonoPaziente &t = m_telefoni.at(riga);
        dialogo.Numero = t.numero;
        dialogo.Tipo = DescrizioneVoceAnagrafica(m_tipi, t.idTipo);
        dialogo.Reperibile = t.reperibile;
    } else {
        dialogo.Tipo = kTipoPredefinito;
    }
    dialogo.exec();
    if (!dialogo.Confermato)
        return;
    // The new entry is appended only after confirmation, so a cancelled dialog leaves no blank
    // number in the list.
    if (riga < 0) {
        m_telefoni.append(TelefonoPaziente());
        riga = int(m_telefoni.size()) - 1;
    }
    // Only three members are overwritten. The entry keeps its id and the row it was read from,
    // which the save needs to update that same phone.
    TelefonoPaziente &t = m_telefoni[riga];
    // The id given by the dialog wins; without one, the description is looked up in m_tipi, which
    // yields 0 when nothing matches.
    t.idTipo = dialogo.IDTipo > 0 ? dialogo.IDTipo : IDVoceAnagrafica(m_tipi, dialogo.Tipo);
    t.numero = dialogo.Numero;
    t.reperibile = dialogo.Reperibile;
    Modificato = true;
    mostraTelefoni(riga);
}

// Takes the selected number off the list after a confirmation; with no current row the first one
// is proposed. The stored row is deleted only when the patient is saved.
void TfrmAnagrafica::SBDelTelClick()
{
    if (m_telefoni.isEmpty())
        return;
    const int riga = GridTelefoni->currentIndex().isValid() ? GridTelefoni->currentIndex().row() : 0;
    if (riga < 0 || riga >= m_telefoni.size())
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare il numero selezionato?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const TelefonoPaziente t = m_telefoni.takeAt(riga);
    // Only a number already in the archive has a row to delete. One added in this window and never
    // saved simply disappears from the list.
    if (t.id > 0)
        m_eliminati << t.letta;
    Modificato = true;
    // The same position now holds the number that followed, so repeated deletions move down the
    // list.
    mostraTelefoni(riga);
}

// Runs the window modally and returns the id of the saved patient, or 0 when nothing was saved. An
// edit returns the id too, but only a new patient is then made the current one.
int ApriAnagrafica(bool inModifica, int pagina)
{
    int salvato = 0;
    {
        TfrmAnagrafica finestra(frmPrincipale);
        finestra.InModifica = inModifica;
        finestra.Pagina = pagina;
        finestra.exec();
        // The id is copied out here because the window is destroyed at the end of this block,
        // before the current patient is changed.
        if (finestra.Salvato())
            salvato = finestra.IDPaziente;
    }
    // Only now, the registry closed and its transaction long committed: the
    // consent question may open the registry again, on its own.
    if (!inModifica && salvato > 0)
        ImpostaPazienteCorrente(salvato);
    return salvato;
}
