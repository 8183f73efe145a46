/*
 * Edits one company with its two addresses and its phones in memory, and writes them to the
 * archive in a single save. The first show loads the data, after creating an empty company when a
 * new one was asked for. User changes stay in the fields, m_telefoni and m_eliminati and raise
 * Modificato, while m_caricamento keeps the filling of the fields from counting as a change. Salva
 * validates and then writes against the row as it was read; Scarta removes a company created for
 * this dialog. InModifica and IDAzienda must be set before the dialog is shown.
 */
#include "practice/aziende/FrmModificaAzienda.h"
#include "practice/aziende/FrmTelefonoAzienda.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Campi.h"
#include "core/finestre/Chiusura.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "core/geografia/CaselleComune.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

// The type proposed for a new phone, given as a description and not as an id because apriTelefono
// hands the phone dialog a text.
const QString kTipoPredefinito = QStringLiteral("Casa");

} // namespace

// Only builds the window. The archive is read at the first show, because InModifica and IDAzienda
// are set after construction.
TfrmModificaAzienda::TfrmModificaAzienda(QWidget *parent)
    : TDialogoModifica(parent)
{
    setObjectName(QStringLiteral("frmModificaAzienda"));
    setWindowTitle(QStringLiteral("Modifica Azienda"));
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    creaControlli();
}

TfrmModificaAzienda::~TfrmModificaAzienda() = default;

void TfrmModificaAzienda::creaControlli()
{
    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    // ---- Dati Principali
    pgAnagraficacompleta = new QWidget;
    pgAnagraficacompleta->setObjectName(QStringLiteral("pgAnagraficacompleta"));
    auto *gbAnagrafica = new QGroupBox(QStringLiteral("Dati Anagrafici"), pgAnagraficacompleta);
    DBRagioneSociale = creaEdit(gbAnagrafica, "DBRagioneSociale", LunghezzaAzienda::RagioneSociale);
    DBPIVA = creaEdit(gbAnagrafica, "DBPIVA", LunghezzaAzienda::PIVA);
    DBCF = creaEdit(gbAnagrafica, "DBCF", LunghezzaAzienda::CodiceFiscale);
    DBIndirizzoSede = creaEdit(gbAnagrafica, "DBIndirizzoSede", LunghezzaAzienda::Indirizzo);
    DBCivicoSede = creaEdit(gbAnagrafica, "DBCivicoSede", LunghezzaAzienda::NumeroCivico);
    DBCAPSede = creaEdit(gbAnagrafica, "DBCAPSede", LunghezzaAzienda::CAP);
    BEComuneSede = creaEdit(gbAnagrafica, "BEComuneSede", 100);
    lbPrSede = new QLabel(gbAnagrafica);
    lbPrSede->setObjectName(QStringLiteral("lbPrSede"));

    auto *anagrafica = new QGridLayout(gbAnagrafica);
    // The rows share a grid of eight columns: the name takes 1 + 7, the second row 1 + 3 + 1 + 3,
    // the third 1 + 5 + 1 + 1. A field added to a row has to take its columns from a neighbour, or
    // the whole grid widens. The billing address below uses the same scheme.
    anagrafica->addWidget(etichetta(QStringLiteral("Ragione Sociale"), DBRagioneSociale, gbAnagrafica), 0, 0);
    anagrafica->addWidget(DBRagioneSociale, 0, 1, 1, 7);
    anagrafica->addWidget(etichetta(QStringLiteral("Partita IVA"), DBPIVA, gbAnagrafica), 1, 0);
    anagrafica->addWidget(DBPIVA, 1, 1, 1, 3);
    anagrafica->addWidget(etichetta(QStringLiteral("Codice Fiscale"), DBCF, gbAnagrafica), 1, 4);
    anagrafica->addWidget(DBCF, 1, 5, 1, 3);
    anagrafica->addWidget(etichetta(QStringLiteral("Indirizzo"), DBIndirizzoSede, gbAnagrafica), 2, 0);
    anagrafica->addWidget(DBIndirizzoSede, 2, 1, 1, 5);
    anagrafica->addWidget(etichetta(QStringLiteral("N°"), DBCivicoSede, gbAnagrafica), 2, 6);
    anagrafica->addWidget(DBCivicoSede, 2, 7);
    anagrafica->addWidget(etichetta(QStringLiteral("CAP"), DBCAPSede, gbAnagrafica), 3, 0);
    anagrafica->addWidget(DBCAPSede, 3, 1);
    anagrafica->addWidget(etichetta(QStringLiteral("Comune"), BEComuneSede, gbAnagrafica), 3, 2);
    anagrafica->addWidget(BEComuneSede, 3, 3, 1, 3);
    anagrafica->addWidget(new QLabel(QStringLiteral("Prov"), gbAnagrafica), 3, 6);
    anagrafica->addWidget(lbPrSede, 3, 7);

    auto *gbFatturazione = new QGroupBox(QStringLiteral("Indirizzo per la Fatturazione (se diverso dal precedente)"),
                                         pgAnagraficacompleta);
    DBIndirizzoFatturazione = creaEdit(gbFatturazione, "DBIndirizzoFatturazione", LunghezzaAzienda::Indirizzo);
    DBCivicoFatturazione = creaEdit(gbFatturazione, "DBCivicoFatturazione", LunghezzaAzienda::NumeroCivico);
    DBCapFatturazione = creaEdit(gbFatturazione, "DBCapFatturazione", LunghezzaAzienda::CAP);
    BEComuneFatturazione = creaEdit(gbFatturazione, "BEComuneFatturazione", 100);
    lbPrFatturazione = new QLabel(gbFatturazione);
    lbPrFatturazione->setObjectName(QStringLiteral("lbPrFatturazione"));
    auto *fatturazione = new QGridLayout(gbFatturazione);
    fatturazione->addWidget(etichetta(QStringLiteral("Indirizzo"), DBIndirizzoFatturazione, gbFatturazione), 0, 0);
    fatturazione->addWidget(DBIndirizzoFatturazione, 0, 1, 1, 5);
    fatturazione->addWidget(etichetta(QStringLiteral("N°"), DBCivicoFatturazione, gbFatturazione), 0, 6);
    fatturazione->addWidget(DBCivicoFatturazione, 0, 7);
    fatturazione->addWidget(etichetta(QStringLiteral("CAP"), DBCapFatturazione, gbFatturazione), 1, 0);
    fatturazione->addWidget(DBCapFatturazione, 1, 1);
    fatturazione->addWidget(etichetta(QStringLiteral("Comune"), BEComuneFatturazione, gbFatturazione), 1, 2);
    fatturazione->addWidget(BEComuneFatturazione, 1, 3, 1, 3);
    fatturazione->addWidget(new QLabel(QStringLiteral("Prov"), gbFatturazione), 1, 6);
    fatturazione->addWidget(lbPrFatturazione, 1, 7);

    // Room for about eight digits. This bounds what is seen, not what can be typed: a street
    // number of ten characters scrolls inside its field.
    for (QLineEdit *breve : {DBCivicoSede, DBCAPSede, DBCivicoFatturazione, DBCapFatturazione})
        breve->setMaximumWidth(LarghezzaCampo(breve, QStringLiteral("00000000")));
    // The text of these labels changes with the municipality; a minimum width of three wide
    // letters keeps the fields beside them from shifting.
    for (QLabel *sigla : {lbPrSede, lbPrFatturazione})
        sigla->setMinimumWidth(sigla->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
    // Shows about 45 letters of the 100 a name may have, which also sets a least width for the
    // page.
    DBRagioneSociale->setMinimumWidth(LarghezzaCampo(DBRagioneSociale, QString(45, QLatin1Char('n'))));

    auto *principale = new QVBoxLayout(pgAnagraficacompleta);
    principale->addWidget(gbAnagrafica);
    principale->addWidget(gbFatturazione);
    principale->addStretch(1);
    pcPagine->addTab(pgAnagraficacompleta, QStringLiteral("Dati Principali"));

    // ---- Altri Dati
    pgAltro = new QWidget;
    pgAltro->setObjectName(QStringLiteral("pgAltro"));
    DBEMail = creaEdit(pgAltro, "DBEMail", LunghezzaAzienda::EMail);
    DBNote = new QPlainTextEdit(pgAltro);
    DBNote->setObjectName(QStringLiteral("DBNote"));
    // Without this, Tab would insert a tab character in the notes and the keyboard could not leave
    // the field that way.
    DBNote->setTabChangesFocus(true);
    auto *gbTelefono = new QGroupBox(QStringLiteral("Telefono"), pgAltro);
    // The column order has to match the order in which mostraTelefoni appends the cells and the
    // constants ColonnaTipo and ColonnaReferente.
    m_modelloTelefoni = new QStandardItemModel(0, 3, this);
    m_modelloTelefoni->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Referente"), QStringLiteral("Numero")});
    GridTelefoni = new QTableView(gbTelefono);
    MostraTestoElencoVuoto(GridTelefoni);
    GridTelefoni->setObjectName(QStringLiteral("GridTelefoni"));
    GridTelefoni->setModel(m_modelloTelefoni);
    // The table is only a picture of m_telefoni, where row n is phone n. Text edited in a cell
    // would not reach the list that is saved, and sorting the rows here would make the buttons act
    // on the wrong phone.
    GridTelefoni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTelefoni->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTelefoni->setSelectionMode(QAbstractItemView::SingleSelection);
    GridTelefoni->verticalHeader()->hide();
    GridTelefoni->setWordWrap(false);
    // The number the user double-clicks is the one he wants to change.
    connect(GridTelefoni, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            GridTelefoni->setCurrentIndex(indice);
        SBEditTelClick();
    });
    SBNewTel = new QPushButton(QStringLiteral("Nuovo"), gbTelefono);
    SBNewTel->setObjectName(QStringLiteral("SBNewTel"));
    SBEditTel = new QPushButton(QStringLiteral("Modifica"), gbTelefono);
    SBEditTel->setObjectName(QStringLiteral("SBEditTel"));
    SBDelTel = new QPushButton(QStringLiteral("Elimina"), gbTelefono);
    SBDelTel->setObjectName(QStringLiteral("SBDelTel"));
    // In a dialog push buttons are auto-default, so Enter pressed in a text field could click one
    // of them. The same is turned off below for the two buttons that confirm or abandon the
    // company.
    for (QPushButton *b : {SBNewTel, SBEditTel, SBDelTel})
        b->setAutoDefault(false);
    connect(SBNewTel, &QPushButton::clicked, this, &TfrmModificaAzienda::SBNewTelClick);
    connect(SBEditTel, &QPushButton::clicked, this, &TfrmModificaAzienda::SBEditTelClick);
    connect(SBDelTel, &QPushButton::clicked, this, &TfrmModificaAzienda::SBDelTelClick);
    auto *comandiTelefono = new QVBoxLayout;
    comandiTelefono->addWidget(SBNewTel);
    comandiTelefono->addWidget(SBEditTel);
    comandiTelefono->addWidget(SBDelTel);
    comandiTelefono->addStretch(1);
    auto *telefono = new QHBoxLayout(gbTelefono);
    telefono->addWidget(GridTelefoni, 1);
    telefono->addLayout(comandiTelefono);

    auto *altro = new QGridLayout(pgAltro);
    altro->addWidget(etichetta(QStringLiteral("E-Mail"), DBEMail, pgAltro), 0, 0);
    altro->addWidget(DBEMail, 0, 1);
    altro->addWidget(etichetta(QStringLiteral("Note"), DBNote, pgAltro), 1, 0, Qt::AlignTop);
    altro->addWidget(DBNote, 1, 1);
    altro->addWidget(gbTelefono, 2, 0, 1, 2);
    altro->setRowStretch(2, 1);
    pcPagine->addTab(pgAltro, QStringLiteral("Altri Dati"));

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    for (QPushButton *b : {btConferma, btAnnulla})
        b->setAutoDefault(false);
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaAzienda::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaAzienda::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPagine, 1);
    layout->addLayout(pulsanti);

    // m_comuni works on this dialog's own state through pointers: the loading flag and, for each
    // municipality field, the flag that mostraDati and AggiornaDati reset.
    m_comuni = new TCaselleComune(&m_caricamento, this);
    m_comuni->Aggiungi(BEComuneSede, lbPrSede, &m_comuneSedeCambiato);
    m_comuni->Aggiungi(BEComuneFatturazione, lbPrFatturazione, &m_comuneFatturazioneCambiato);

    // Every change the user makes is one the close box asks about.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textChanged, this, [this] { segnaModificato(); });
    // DBNote is not a QLineEdit, so the loop above does not find it. That loop has to stay after
    // both pages are added, since findChildren reaches only fields that are already descendants of
    // the dialog.
    connect(DBNote, &QPlainTextEdit::textChanged, this, [this] { segnaModificato(); });
    DBCapFatturazione->installEventFilter(this);
}

// setText emits textChanged just as typing does; m_caricamento is what tells the two apart.
void TfrmModificaAzienda::segnaModificato()
{
    if (!m_caricamento)
        Modificato = true;
}

// Loads the data at the first show only. Doing it again when the window is restored or shown a
// second time would discard what the user typed and, for a new company, create another one.
void TfrmModificaAzienda::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous() || m_impostato)
        return;
    // Set before the loading, so that a load that failed is not tried again by a later show event.
    m_impostato = true;
    CentraFinestra(this);
    // After a failed load nothing has been saved, so ApriModificaAzienda returns 0 to its caller.
    if (!ImpostaControlli()) {
        RifiutaAppenaMostrata(this);
        return;
    }
    DBRagioneSociale->setFocus();
}

bool TfrmModificaAzienda::ImpostaControlli()
{
    pcPagine->setCurrentWidget(pgAnagraficacompleta);
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return false;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QString errore;
    // The phone types are read before the company is created, so that a failure here leaves no
    // empty company in the archive.
    if (!LeggiTipiTelefono(db, &m_tipi, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere i tipi di telefono:\n%1").arg(errore), mtError, mbOK, 0);
        return false;
    }
    if (!InModifica) {
        // The new company exists, with its id, from now on: what is later
        // attached to it has a company to point to.
        if (!CreaAzienda(db, &IDAzienda, &errore)) {
            MessaggioDlg(QStringLiteral("Impossibile creare la nuova azienda:\n%1").arg(errore), mtError, mbOK, 0);
            return false;
        }
    }
    bool trovata = false;
    // A new company is read back like an existing one. m_letta then holds the row as stored, which
    // SalvaAzienda needs to notice a change made by another workstation.
    if (!LeggiAzienda(db, IDAzienda, &m_letta, &m_telefoni, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere i dati dell'azienda:\n%1").arg(errore), mtError, mbOK, 0);
        // The empty company created just above would be left without an editor, so it is removed.
        // A failure of the removal is not reported: the user has already been told that the load
        // failed.
        if (!InModifica)
            RimuoviAziendaNuova(db, IDAzienda);
        return false;
    }
    // A company that is not there is no read error: LeggiAzienda returns true and reports it
    // through trovata, so it needs its own test.
    if (!trovata) {
        MessaggioDlg(QStringLiteral("L'azienda non è più nell'archivio: un'altra postazione l'ha eliminata."), mtWarning,
                     mbOK, 0);
        return false;
    }
    m_comuni->AggiornaElenco();
    mostraDati();
    // A new company is a change in itself: closing asks whether to keep it.
    Modificato = !InModifica;
    return true;
}

void TfrmModificaAzienda::mostraDati()
{
    // Raised for the whole method and put back on any way out. Without it, opening a company would
    // be enough to mark it as changed.
    const QScopedValueRollback caricamento(m_caricamento, true);
    // A NULL column becomes an empty string, so its field is simply blank.
    const auto testo = [this](const char *colonna) { return m_letta.valore(QLatin1String(colonna)).toString(); };
    DBRagioneSociale->setText(testo("RagioneSociale"));
    DBPIVA->setText(testo("PIVA"));
    DBCF->setText(testo("CodiceFiscale"));
    DBIndirizzoSede->setText(testo("IndirizzoSede"));
    DBCivicoSede->setText(testo("NumeroCivicoSede"));
    DBCAPSede->setText(testo("CAPSede"));
    DBIndirizzoFatturazione->setText(testo("IndirizzoFatturazione"));
    DBCivicoFatturazione->setText(testo("NumeroCivicoFatturazione"));
    DBCapFatturazione->setText(testo("CAPFatturazione"));
    DBEMail->setText(testo("EMail"));
    DBNote->setPlainText(testo("Note"));

    // toInt turns a NULL id into 0, the same value a new company starts with for both
    // municipalities.
    m_idComuneSede = m_letta.valore(QStringLiteral("IDComuneSede")).toInt();
    m_idComuneFatturazione = m_letta.valore(QStringLiteral("IDComuneFatturazione")).toInt();
    TCaselleComune::Mostra(m_idComuneSede, BEComuneSede, lbPrSede);
    TCaselleComune::Mostra(m_idComuneFatturazione, BEComuneFatturazione, lbPrFatturazione);
    // Lowered after Mostra has filled the municipality fields, so that the filling cannot leave
    // either flag raised.
    m_comuneSedeCambiato = false;
    m_comuneFatturazioneCambiato = false;
    // m_telefoni has just been read from the archive, so no deletion is pending.
    m_eliminati.clear();
    mostraTelefoni(0);
}

// Rebuilds the rows from m_telefoni, which keeps the two in step after an addition, a change or a
// deletion. corrente is the row the cursor should go to and may lie past the end.
void TfrmModificaAzienda::mostraTelefoni(int corrente)
{
    m_modelloTelefoni->removeRows(0, m_modelloTelefoni->rowCount());
    for (const TelefonoAzienda &t : std::as_const(m_telefoni))
        m_modelloTelefoni->appendRow({new QStandardItem(DescrizioneTipoTelefono(m_tipi, t.idTipo)),
                                      new QStandardItem(t.reperibile), new QStandardItem(t.numero)});
    // An empty list is skipped because it has no row to select and would give qBound an upper
    // limit of -1.
    if (!m_telefoni.isEmpty())
        GridTelefoni->setCurrentIndex(
            m_modelloTelefoni->index(qBound(0, corrente, int(m_telefoni.size()) - 1), ColonnaTipo));
    // Measured again at each rebuild, since a phone just added or changed may need another width.
    ColonnaAdattata referente;
    referente.colonna = ColonnaReferente;
    referente.elastica = true;
    referente.caratteriMassimi = 30;
    AdattaColonne(GridTelefoni, {referente});
}

// Only Tab without modifiers is taken over, so moving backwards with Shift stays as Qt does it. Qt
// alone would not get to the second page, because fields on a hidden page are passed over.
bool TfrmModificaAzienda::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Tab from the last field of the first page goes on to the second.
    if (oggetto == DBCapFatturazione && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Tab
        && static_cast<QKeyEvent *>(evento)->modifiers() == Qt::NoModifier) {
        // The page is switched first: a field on a hidden page cannot take the focus at once.
        pcPagine->setCurrentWidget(pgAltro);
        DBEMail->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

// The focus is set before the message opens, so that the user is in the right field once it
// closes. campo must be on the first page, as that is the page brought to the front.
void TfrmModificaAzienda::rifiuta(QWidget *campo, const QString &messaggio)
{
    pcPagine->setCurrentWidget(pgAnagraficacompleta);
    campo->setFocus();
    MessaggioDlg(messaggio, mtWarning, mbOK, 0);
}

// Stops at the first problem, so the user sees one message at a time. An empty company name is
// refused later, in AggiornaDati.
bool TfrmModificaAzienda::ValidazioneGenerale()
{
    const auto primaPagina = [this] { pcPagine->setCurrentWidget(pgAnagraficacompleta); };
    // Controlla receives the address of the id that campiDaSalvare writes, so this check has to
    // run before the save.
    if (!m_comuni->Controlla(BEComuneSede, lbPrSede, &m_idComuneSede, &m_comuneSedeCambiato, primaPagina))
        return false;
    if (!m_comuni->Controlla(BEComuneFatturazione, lbPrFatturazione, &m_idComuneFatturazione,
                             &m_comuneFatturazioneCambiato, primaPagina))
        return false;
    for (QLineEdit *cap : {DBCAPSede, DBCapFatturazione}) {
        if (const QString errore = ErroreCAP(cap->text()); !errore.isEmpty()) {
            rifiuta(cap, errore);
            return false;
        }
    }
    if (const QString errore = ErrorePartitaIVA(DBPIVA->text()); !errore.isEmpty()) {
        rifiuta(DBPIVA, errore);
        return false;
    }
    return true;
}

// The columns are those mostraDati shows, plus the mark of an unconfirmed company. A column added
// here without being shown there would be saved from a field that was not filled, and the stored
// value would be lost.
QList<QPair<QString, QVariant>> TfrmModificaAzienda::campiDaSalvare() const
{
    const auto testo = [](const QLineEdit *e) { return TestoONullo(e->text()); };
    // A postal code of blanks only is no postal code.
    const auto cap = [](const QLineEdit *e) { return TestoONullo(e->text().trimmed().isEmpty() ? QString() : e->text()); };
    // The last entry is a null QVariant of string type, which the database stores as NULL. It goes
    // out with each save, for a new company and for an existing one alike.
    return {
        {QStringLiteral("RagioneSociale"), testo(DBRagioneSociale)},
        {QStringLiteral("PIVA"), testo(DBPIVA)},
        {QStringLiteral("CodiceFiscale"), testo(DBCF)},
        {QStringLiteral("IndirizzoSede"), testo(DBIndirizzoSede)},
        {QStringLiteral("NumeroCivicoSede"), testo(DBCivicoSede)},
        {QStringLiteral("CAPSede"), cap(DBCAPSede)},
        {QStringLiteral("IDComuneSede"), m_idComuneSede},
        {QStringLiteral("IndirizzoFatturazione"), testo(DBIndirizzoFatturazione)},
        {QStringLiteral("NumeroCivicoFatturazione"), testo(DBCivicoFatturazione)},
        {QStringLiteral("CAPFatturazione"), cap(DBCapFatturazione)},
        {QStringLiteral("IDComuneFatturazione"), m_idComuneFatturazione},
        {QStringLiteral("EMail"), testo(DBEMail)},
        {QStringLiteral("Note"), TestoONullo(DBNote->toPlainText())},
        // Confirmed: a new company is no longer one the editor may give up.
        {QLatin1String(kColonnaDaConfermare), QVariant(QMetaType::fromType<QString>())},
    };
}

// Serves both ways out of the editor: applica true writes the data, false gives them up. Giving up
// returns true even if the removal fails; saving returns false when nothing was written.
bool TfrmModificaAzienda::AggiornaDati(bool applica)
{
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    if (!applica) {
        // Only a company created by this dialog is removed; an existing one is left as it was.
        // IDAzienda is still 0 when the load stopped before CreaAzienda.
        if (!InModifica && IDAzienda > 0) {
            QString errore;
            if (!RimuoviAziendaNuova(db, IDAzienda, &errore))
                MessaggioDlg(QStringLiteral("Impossibile eliminare la nuova azienda:\n%1").arg(errore), mtError, mbOK, 0);
        }
        // Lowered even if the removal failed, because the user has already chosen to give up the
        // changes. A row left behind still bears the unconfirmed mark.
        Modificato = false;
        m_comuneSedeCambiato = false;
        m_comuneFatturazioneCambiato = false;
        return true;
    }
    // A name made of blanks only counts as missing.
    if (DBRagioneSociale->text().trimmed().isEmpty()) {
        rifiuta(DBRagioneSociale, QStringLiteral("Inserire la Ragione Sociale dell'azienda"));
        return false;
    }
    QString errore;
    bool modificataAltrove = false;
    // m_letta is the company as read, not as typed, so that a change made elsewhere since then can
    // be noticed. On failure Modificato and the pending phone deletions stay as they are, and the
    // user can correct the data and save again.
    if (!SalvaAzienda(db, m_letta, campiDaSalvare(), m_telefoni, m_eliminati, &errore, &modificataAltrove)) {
        if (modificataAltrove)
            // Names what changed; the window keeps what the user typed.
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile salvare i dati dell'azienda, nessuna modifica è stata registrata:\n%1")
                             .arg(errore),
                         mtError, mbOK, 0);
        return false;
    }
    // Tells a company that was saved from one that was abandoned: ApriModificaAzienda returns an
    // id only in the first case.
    m_salvata = true;
    Modificato = false;
    m_comuneSedeCambiato = false;
    m_comuneFatturazioneCambiato = false;
    return true;
}

bool TfrmModificaAzienda::Salva()
{
    // The order matters: && stops at a failed validation, so AggiornaDati does not run with data
    // that were refused.
    return ValidazioneGenerale() && AggiornaDati(true);
}

void TfrmModificaAzienda::Scarta()
{
    // The result can be ignored because giving up returns true in any case.
    AggiornaDati(false);
}

void TfrmModificaAzienda::SBNewTelClick()
{
    apriTelefono(-1);
}

void TfrmModificaAzienda::SBEditTelClick()
{
    // With no number to change, a new one.
    const int riga = GridTelefoni->currentIndex().isValid() ? GridTelefoni->currentIndex().row() : -1;
    apriTelefono(riga >= 0 && riga < m_telefoni.size() ? riga : -1);
}

// Adds a phone when riga is -1, otherwise changes the one at that row. The phone dialog works on
// copies of the values and m_telefoni is touched only after Confermato, so cancelling a new phone
// leaves no empty entry behind.
void TfrmModificaAzienda::apriTelefono(int riga)
{
    TfrmTelefonoAzienda dialogo(m_tipi, this);
    dialogo.InModifica = riga >= 0;
    if (riga >= 0) {
        const TelefonoAzienda &t = m_telefoni.at(riga);
        dialogo.Numero = t.numero;
        dialogo.Tipo = DescrizioneTipoTelefono(m_tipi, t.idTipo);
        dialogo.Reperibile = t.reperibile;
    } else {
        dialogo.Tipo = kTipoPredefinito;
    }
    dialogo.exec();
    if (!dialogo.Confermato)
        return;
    if (riga < 0) {
        m_telefoni.append(TelefonoAzienda());
        riga = int(m_telefoni.size()) - 1;
    }
    // Taken after the append, which may move the list's storage and leave an earlier reference
    // dangling. Only the three values are replaced: id stays as it was, and by it SalvaAzienda
    // tells a phone to update from one to add.
    TelefonoAzienda &t = m_telefoni[riga];
    t.idTipo = dialogo.IDTipo;
    t.numero = dialogo.Numero;
    t.reperibile = dialogo.Reperibile;
    // Phones are not in the fields that segnaModificato watches, so the flag is raised by hand
    // here and in SBDelTelClick.
    Modificato = true;
    mostraTelefoni(riga);
}

// Takes the phone out of the editor's list only; the archive keeps it until the company is saved,
// and giving up the changes leaves it there.
void TfrmModificaAzienda::SBDelTelClick()
{
    if (m_telefoni.isEmpty())
        return;
    // Without a current row the first phone is the one offered for deletion.
    const int riga = GridTelefoni->currentIndex().isValid() ? GridTelefoni->currentIndex().row() : 0;
    if (riga < 0 || riga >= m_telefoni.size())
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare il numero selezionato?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const TelefonoAzienda t = m_telefoni.takeAt(riga);
    // A stored phone leaves its row as read in m_eliminati, for SalvaAzienda to delete. One added
    // since the editor opened exists only in m_telefoni, so taking it out of there is enough.
    if (t.id > 0)
        m_eliminati << t.letta;
    Modificato = true;
    // The row number now belongs to the phone that followed. Of three phones, deleting row 1 puts
    // the cursor on the former row 2; deleting row 2 puts it on row 1, the last one left.
    mostraTelefoni(riga);
}

// Both members are set before exec, because showing the dialog is what loads the data. For a new
// company idAzienda is ignored, and the id returned after a save is the one CreaAzienda stored in
// finestra.IDAzienda during the load. The result is 0 when nothing was saved.
int ApriModificaAzienda(bool inModifica, int idAzienda, QWidget *genitore)
{
    TfrmModificaAzienda finestra(genitore);
    finestra.InModifica = inModifica;
    finestra.IDAzienda = inModifica ? idAzienda : 0;
    finestra.exec();
    return finestra.Salvata() ? finestra.IDAzienda : 0;
}
