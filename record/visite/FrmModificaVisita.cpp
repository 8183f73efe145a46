/*
 * Edits one visit: its date and texts, measurements, verdict and requested exams. The constructor
 * builds the controls, inserts the row if the visit is new, reads it and fills the controls.
 * Closing in any way collects the controls through valoriEditor() and saves the differences in
 * AggiornaDati(). m_visita is the row a save is checked against for changes made elsewhere, while
 * m_base is what the user's edits are compared with. The exam buttons write to the database at
 * once, apart from that save.
 */
#include "record/visite/FrmModificaVisita.h"
#include "core/configurazione/StampantiPerTipo.h"
#include "record/esiti/Esiti.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/editor/Editor.h"
#include "core/finestre/Apertura.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Orologio.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kContestoAiutoVisita = 32;
constexpr int kMassimoIntero = 32767;  // the measurements are 16-bit numbers
const QString kNumeroNonValido = QStringLiteral("Il valore immesso non è un numero valido!");

// A null column gives an empty box, which differs from a stored 0; valoriEditor() turns the empty
// box back into null.
QString testoIntero(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

QString testoDecimale(const QVariant &v)
{
    // Fifteen significant digits hide the binary tail of a double, and the 'g' format drops
    // useless zeros: 70.5 shows as "70,5" and 72.0 as "72". valoriEditor() turns the comma back
    // into a point.
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The index of the entry with that id, -1 when none.
int indiceDi(const QComboBox *combo, const QVariant &id)
{
    // toInt() would make 0 of a null id, which could match an entry whose id is 0.
    if (id.isNull())
        return -1;
    return combo->findData(id.toInt());
}

// The id travels as the entry's data, where indiceDi() looks for it and currentData() gives it
// back. Adding the first entry to an empty combo selects it, so the caller must set the index
// after this, even when it is -1.
void riempiLookup(QComboBox *combo, const QList<VoceLookup> &voci)
{
    combo->clear();
    for (const VoceLookup &v : voci)
        combo->addItem(v.descrizione, v.id);
}

QLineEdit *editNumero(QWidget *genitore, const char *nome, bool decimali)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QLatin1String(nome));
    // This only limits typing. A decimal field takes up to three digits and two decimals, a whole
    // one up to five digits, so 40000 can be typed here and is refused later by valoriEditor().
    const QRegularExpression forma(decimali ? QStringLiteral("\\d{0,3}([.,]\\d{0,2})?") : QStringLiteral("\\d{0,5}"));
    e->setValidator(new QRegularExpressionValidator(forma, e));
    e->setMaximumWidth(80);
    return e;
}

QPlainTextEdit *memoVisita(QWidget *genitore, const char *nome)
{
    auto *m = new QPlainTextEdit(genitore);
    m->setObjectName(QLatin1String(nome));
    // Tab moves on to the next control instead of entering a tab in the text.
    m->setTabChangesFocus(true);
    return m;
}

} // namespace

TfrmModificaVisita::TfrmModificaVisita(const QSqlDatabase &db, qint64 idVisita, QWidget *parent)
    : QDialog(parent), m_db(db), m_idVisita(idVisita)
{
    setObjectName(QStringLiteral("frmModificaVisita"));
    setWindowTitle(QStringLiteral("Dati Visita"));
    CollegaAiuto(this, kContestoAiutoVisita);
    // An id of 0 or less asks for a new visit.
    VisitaEsistente = idVisita > 0;
    costruisci();

    // Each failure below ends the constructor before m_pronta is set, so true means that the visit
    // was read and the controls were filled.
    QString errore;
    // A new visit gets its id here and is then read back like an existing one, so the rest of the
    // window needs only m_idVisita.
    if (!VisitaEsistente) {
        // Written now, so that the exams added below can refer to it.
        if (!NuovaVisita(m_db, IDPazienteCorrente(), Oggi(), &m_idVisita, &errore)) {
            MessaggioDlg(QStringLiteral("Impossibile creare la visita:\n") + errore, mtError, mbOK, 0);
            return;
        }
    }
    bool trovata = false;
    if (!LeggiVisita(m_db, m_idVisita, &m_visita, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere la visita:\n") + errore, mtError, mbOK, 0);
        return;
    }
    if (!trovata) {
        MessaggioDlg(QStringLiteral("La visita non esiste più: un'altra postazione l'ha eliminata."), mtWarning, mbOK,
                     0);
        return;
    }
    // The two copies start equal. They part when a save is refused because of another workstation:
    // m_visita then takes the newer row, while m_base stays as it was, so the user's edits still
    // show up as differences.
    m_base = m_visita;
    ImpostaControlli();
    m_pronta = true;
    // A new visit counts as a change until it is closed.
    Modificato = !VisitaEsistente;
}

// Creates the controls, their layout and their connections, but no data. It must run before
// ImpostaControlli(), which fills what is created here, including when a later read fails and the
// controls stay empty.
void TfrmModificaVisita::costruisci()
{
    MEData = CreaEditData(this);
    MEData->setObjectName(QStringLiteral("MEData"));
    MEData->setMaximumWidth(100);
    DBPeriodicita = new QComboBox(this);
    DBPeriodicita->setObjectName(QStringLiteral("DBPeriodicita"));
    DBSintomi = memoVisita(this, "DBSintomi");
    DBConclusioni = memoVisita(this, "DBConclusioni");
    BECodiceCIM = new QLineEdit(this);
    BECodiceCIM->setObjectName(QStringLiteral("BECodiceCIM"));
    // The text changes only together with m_idCodiceCim, through the selection window; typing here
    // would let the two drift apart.
    BECodiceCIM->setReadOnly(true);
    btCodiceCIM = new QToolButton(this);
    btCodiceCIM->setObjectName(QStringLiteral("btCodiceCIM"));
    btCodiceCIM->setText(QStringLiteral("..."));

    auto *testa = new QGridLayout;
    testa->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 0);
    testa->addWidget(MEData, 0, 1, Qt::AlignLeft);
    testa->addWidget(new QLabel(QStringLiteral("Periodicità"), this), 0, 2);
    testa->addWidget(DBPeriodicita, 0, 3, Qt::AlignLeft);
    DBPeriodicita->setMinimumWidth(160);
    testa->addWidget(new QLabel(QStringLiteral("Sintomi"), this), 1, 0, 1, 2);
    testa->addWidget(new QLabel(QStringLiteral("Conclusioni"), this), 1, 2, 1, 2);
    testa->addWidget(DBSintomi, 2, 0, 1, 2);
    testa->addWidget(DBConclusioni, 2, 2, 1, 2);
    auto *problema = new QHBoxLayout;
    problema->addWidget(new QLabel(QStringLiteral("Problema"), this));
    problema->addWidget(BECodiceCIM, 1);
    problema->addWidget(btCodiceCIM);
    testa->addLayout(problema, 3, 0, 1, 4);

    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    // Anthropometry and blood pressure.
    tsAntropometria = new QWidget(pcPagine);
    DBPeso = editNumero(tsAntropometria, "DBPeso", true);
    DBAltezza = editNumero(tsAntropometria, "DBAltezza", false);
    lbPesoLorentz = new QLabel(tsAntropometria);
    lbPesoLorentz->setObjectName(QStringLiteral("lbPesoLorentz"));
    lbDifferenzaPeso = new QLabel(tsAntropometria);
    lbDifferenzaPeso->setObjectName(QStringLiteral("lbDifferenzaPeso"));
    LBBMI = new QLabel(tsAntropometria);
    LBBMI->setObjectName(QStringLiteral("LBBMI"));
    DBPressioneMax = editNumero(tsAntropometria, "DBPressioneMax", false);
    DBPressioneMin = editNumero(tsAntropometria, "DBPressioneMin", false);
    cbBraccio = new QComboBox(tsAntropometria);
    cbBraccio->setObjectName(QStringLiteral("cbBraccio"));
    cbBraccio->addItems({QStringLiteral("Destro"), QStringLiteral("Sinistro")});
    cbPosizione = new QComboBox(tsAntropometria);
    cbPosizione->setObjectName(QStringLiteral("cbPosizione"));
    cbPosizione->addItems({QStringLiteral("Seduta"), QStringLiteral("Supina"), QStringLiteral("In piedi")});
    dbFrequenzaCardiaca = editNumero(tsAntropometria, "dbFrequenzaCardiaca", false);
    DBRitmoCardiaco = new QComboBox(tsAntropometria);
    DBRitmoCardiaco->setObjectName(QStringLiteral("DBRitmoCardiaco"));

    auto *antropometria = new QGroupBox(QStringLiteral("Antropometria"), tsAntropometria);
    auto *fa = new QFormLayout(antropometria);
    fa->addRow(QStringLiteral("Kg"), DBPeso);
    fa->addRow(QStringLiteral("Cm"), DBAltezza);
    fa->addRow(QStringLiteral("Peso Ideale di Lorentz"), lbPesoLorentz);
    fa->addRow(QStringLiteral("Scostamento dal peso ideale"), lbDifferenzaPeso);
    fa->addRow(QStringLiteral("BMI"), LBBMI);
    auto *pressione = new QGroupBox(QStringLiteral("Pressione"), tsAntropometria);
    auto *fp = new QFormLayout(pressione);
    fp->addRow(QStringLiteral("Max "), DBPressioneMax);
    fp->addRow(QStringLiteral("Min"), DBPressioneMin);
    fp->addRow(QStringLiteral("Braccio"), cbBraccio);
    fp->addRow(QStringLiteral("Posizione"), cbPosizione);
    fp->addRow(QStringLiteral("Freq. Cardiaca"), dbFrequenzaCardiaca);
    fp->addRow(QStringLiteral("Ritmo"), DBRitmoCardiaco);
    auto *la = new QHBoxLayout(tsAntropometria);
    la->addWidget(antropometria);
    la->addWidget(pressione);
    pcPagine->addTab(tsAntropometria, QStringLiteral("Antropometria / Pressione"));

    tsEsameObiettivo = new QWidget(pcPagine);
    DBEsameObiettivo = memoVisita(tsEsameObiettivo, "DBEsameObiettivo");
    auto *lo = new QVBoxLayout(tsEsameObiettivo);
    lo->addWidget(new QLabel(QStringLiteral("Note esame obiettivo"), tsEsameObiettivo));
    lo->addWidget(DBEsameObiettivo);
    pcPagine->addTab(tsEsameObiettivo, QStringLiteral("Esame obiettivo"));

    tsIdoneita = new QWidget(pcPagine);
    DBIdoneita = new QComboBox(tsIdoneita);
    DBIdoneita->setObjectName(QStringLiteral("DBIdoneita"));
    lbPrescrizioni = new QLabel(QStringLiteral("Prescrizioni"), tsIdoneita);
    lbPrescrizioni->setObjectName(QStringLiteral("lbPrescrizioni"));
    DBPrescrizioni = memoVisita(tsIdoneita, "DBPrescrizioni");
    auto *li = new QVBoxLayout(tsIdoneita);
    li->addWidget(DBIdoneita);
    li->addWidget(lbPrescrizioni);
    li->addWidget(DBPrescrizioni, 1);
    li->addStretch();
    pcPagine->addTab(tsIdoneita, QStringLiteral("Idoneità"));

    tsEsami = new QWidget(pcPagine);
    grEsami = new QTableWidget(0, 1, tsEsami);
    MostraTestoElencoVuoto(grEsami);
    grEsami->setObjectName(QStringLiteral("grEsami"));
    grEsami->setHorizontalHeaderLabels({QStringLiteral("Esami")});
    grEsami->horizontalHeader()->setStretchLastSection(true);
    grEsami->verticalHeader()->setVisible(false);
    grEsami->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grEsami->setSelectionBehavior(QAbstractItemView::SelectRows);
    grEsami->setSelectionMode(QAbstractItemView::SingleSelection);
    SBNuovodaMansione = new QPushButton(QStringLiteral("Aggiungi da Mansione"), tsEsami);
    SBNuovodaMansione->setObjectName(QStringLiteral("SBNuovodaMansione"));
    sbNuovo = new QPushButton(QStringLiteral("Aggiungi altri Esami"), tsEsami);
    sbNuovo->setObjectName(QStringLiteral("sbNuovo"));
    sbElimina = new QPushButton(QStringLiteral("Elimina Esame"), tsEsami);
    sbElimina->setObjectName(QStringLiteral("sbElimina"));
    auto *comandiEsami = new QVBoxLayout;
    comandiEsami->addWidget(SBNuovodaMansione);
    comandiEsami->addWidget(sbNuovo);
    comandiEsami->addWidget(sbElimina);
    comandiEsami->addStretch();
    auto *le = new QHBoxLayout(tsEsami);
    le->addWidget(grEsami, 1);
    le->addLayout(comandiEsami);
    pcPagine->addTab(tsEsami, QStringLiteral("Esami Richiesti"));

    btVisita = new QPushButton(QStringLiteral("Visita "), this);
    btVisita->setObjectName(QStringLiteral("btVisita"));
    btGiudizio = new QPushButton(QStringLiteral("Giudizio Conclusivo"), this);
    btGiudizio->setObjectName(QStringLiteral("btGiudizio"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    // Keeps the dialog from making this its default button, so that Enter in a field does not save
    // and close.
    btChiudi->setAutoDefault(false);
    auto *piede = new QHBoxLayout;
    piede->addWidget(btVisita);
    piede->addWidget(btGiudizio);
    piede->addStretch();
    piede->addWidget(btChiudi);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(pcPagine, 1);
    layout->addLayout(piede);
    resize(640, 560);

    connect(btChiudi, &QPushButton::clicked, this, &TfrmModificaVisita::btChiudiClick);
    connect(SBNuovodaMansione, &QPushButton::clicked, this, &TfrmModificaVisita::SBNuovodaMansioneClick);
    connect(sbNuovo, &QPushButton::clicked, this, &TfrmModificaVisita::sbNuovoClick);
    connect(sbElimina, &QPushButton::clicked, this, &TfrmModificaVisita::sbEliminaClick);
    connect(btCodiceCIM, &QToolButton::clicked, this, &TfrmModificaVisita::BECodiceCIMClick);
    // The two buttons share one print path; the flag tells which document is wanted.
    connect(btVisita, &QPushButton::clicked, this, [this] { StampaVisitaMedica(true); });
    connect(btGiudizio, &QPushButton::clicked, this, [this] { StampaVisitaMedica(false); });
    // textChanged also follows setText(), so the calculated figures appear as soon as the fields
    // are filled. The next loop uses textEdited instead, which only the user's typing emits, so
    // filling the fields does not mark the visit as changed.
    for (QLineEdit *e : {DBPeso, DBAltezza})
        connect(e, &QLineEdit::textChanged, this, [this] { CalcolaPesi(); });
    for (QLineEdit *e : {MEData, DBPeso, DBAltezza, DBPressioneMax, DBPressioneMin, dbFrequenzaCardiaca})
        connect(e, &QLineEdit::textEdited, this, &TfrmModificaVisita::modificato);
    // A memo has no signal for typing alone, so the focus tells the user's typing from the texts
    // set by ImpostaControlli().
    for (QPlainTextEdit *m : {DBSintomi, DBConclusioni, DBEsameObiettivo, DBPrescrizioni})
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
            if (m->hasFocus())
                Modificato = true;
        });
    // activated is emitted only for a choice by the user, not for setCurrentIndex().
    for (QComboBox *c : {DBPeriodicita, cbBraccio, cbPosizione, DBRitmoCardiaco, DBIdoneita})
        connect(c, &QComboBox::activated, this, &TfrmModificaVisita::modificato);
    // Unlike activated, this also follows an index set by the program, so the prescriptions match
    // the verdict when the visit is loaded.
    connect(DBIdoneita, &QComboBox::currentIndexChanged, this, &TfrmModificaVisita::mostraPrescrizioni);
    connect(pcPagine, &QTabWidget::currentChanged, this, &TfrmModificaVisita::mostraPrescrizioni);
    // Leaving the date says at once when it is not one; a click on "Chiudi"
    // checks it anyway, and one message is enough.
    connect(MEData, &QLineEdit::editingFinished, this, [this] {
        if (QApplication::focusWidget() == btChiudi || DataVuotaOValida(MEData->text()))
            return;
        // Return and leaving the field both emit editingFinished. The text already reported is not
        // reported again until valoriEditor() accepts a date and clears it.
        if (m_dataSegnalata == MEData->text())
            return;
        // Stored before the message appears, since the message can take the focus from the edit
        // and emit the signal again.
        m_dataSegnalata = MEData->text();
        MessaggioDlg(QStringLiteral("La data immessa non è valida, inserire una data valida!"), mtWarning, mbOK, 0);
        MEData->setFocus();
    });
}

// Copies m_visita into the controls. Each lookup is filled before its index is set, because the
// index is found by searching the entries for the stored id. The exams, the prescriptions'
// visibility and the calculated weights come last, as the latter two read the controls set before
// them.
void TfrmModificaVisita::ImpostaControlli()
{
    const auto valore = [this](const char *colonna) { return m_visita.valore(QLatin1String(colonna)); };
    pcPagine->setCurrentWidget(tsAntropometria);

    QString errore;
    QList<VoceLookup> periodicita;
    // The role comes from the patient's data window; without that window, or with no role in it,
    // the id is 0.
    const int idMansione = frmDatiStile ? frmDatiStile->Anagrafica().value(QStringLiteral("IDMansione")).toInt() : 0;
    if (!ListaPeriodicitaMansione(m_db, idMansione, periodicita, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le periodicità della mansione:\n") + errore, mtError, mbOK, 0);
    riempiLookup(DBPeriodicita, periodicita);
    // A periodicity the role no longer requires stays shown: the visit was
    // made at it.
    const QVariant idPeriodicita = valore("IDPeriodicitaVisita");
    if (!idPeriodicita.isNull() && idPeriodicita.toInt() > 0 && indiceDi(DBPeriodicita, idPeriodicita) < 0) {
        QString descrizione;
        CercaValoreTabella(QStringLiteral("PeriodicitaEsami"), m_db, QStringLiteral("IDPeriodicita"), descrizione,
                           idPeriodicita, QStringLiteral("Descrizione"));
        DBPeriodicita->addItem(descrizione, idPeriodicita.toInt());
    }
    // Without an id the index is -1 and the box shows nothing; valoriEditor() then keeps the
    // stored value instead of writing one.
    DBPeriodicita->setCurrentIndex(indiceDi(DBPeriodicita, idPeriodicita));

    riempiLookup(DBRitmoCardiaco, LeggiVociLookup(m_db, QStringLiteral("ListaRitmoCardiaco")));
    DBRitmoCardiaco->setCurrentIndex(indiceDi(DBRitmoCardiaco, valore("IDRitmoCardiaco")));
    riempiLookup(DBIdoneita, LeggiVociLookup(m_db, QStringLiteral("ListaIdoneita")));
    DBIdoneita->setCurrentIndex(indiceDi(DBIdoneita, valore("IDIdoneita")));

    MostraDataInEdit(MEData, valore("DataVisita"));
    DBSintomi->setPlainText(valore("Sintomi").toString());
    DBConclusioni->setPlainText(valore("Conclusioni").toString());
    DBPeso->setText(testoDecimale(valore("Peso")));
    DBAltezza->setText(testoIntero(valore("Altezza")));
    DBPressioneMax->setText(testoIntero(valore("PressioneArteriosaMax")));
    DBPressioneMin->setText(testoIntero(valore("PressioneArteriosaMin")));
    dbFrequenzaCardiaca->setText(testoIntero(valore("FrequenzaCardiaca")));
    // The stored number is the entry's position, forced into the list: null counts as 0 and shows
    // the first entry, while a 7 would show the last.
    cbBraccio->setCurrentIndex(qBound(0, valore("IDBraccio").toInt(), 1));
    cbPosizione->setCurrentIndex(qBound(0, valore("IDPosizionePressione").toInt(), 2));
    DBEsameObiettivo->setPlainText(valore("EsameObiettivo").toString());
    DBPrescrizioni->setPlainText(valore("IdoneitaPrescrizioni").toString());

    // Kept as a variant, so that a visit without a problem still has null here when it is saved,
    // not 0.
    m_idCodiceCim = valore("IDCodiceCIM");
    QString problema, codice, descrizione;
    if (InfoPatologiaCIM(m_idCodiceCim.toInt(), problema, codice, descrizione))
        BECodiceCIM->setText(QStringLiteral("(") + codice + QStringLiteral(") ") + descrizione);
    else
        BECodiceCIM->clear();

    leggiEsami();
    mostraPrescrizioni();
    CalcolaPesi();
}

void TfrmModificaVisita::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Every show goes back to the first page and centres the dialog, not only the first one.
    pcPagine->setCurrentWidget(tsAntropometria);
    CentraFinestra(this);
}

void TfrmModificaVisita::mostraPrescrizioni()
{
    // Only the verdict with id 2 has prescriptions. With nothing chosen the data is invalid and
    // reads as 0, which hides them as well.
    const bool visibili = DBIdoneita->currentData().toInt() == 2;
    lbPrescrizioni->setVisible(visibili);
    DBPrescrizioni->setVisible(visibili);
}

void TfrmModificaVisita::CalcolaPesi()
{
    const bool maschio = gInfoPaziente ? gInfoPaziente->Maschio : true;
    // The leading :: reaches the free function; the bare name would find this method. It takes the
    // texts as typed, so the figures follow each keystroke.
    const PesiCalcolati pesi = ::CalcolaPesi(maschio, DBAltezza->text(), DBPeso->text());
    LBBMI->setText(pesi.BMI);
    lbPesoLorentz->setText(pesi.PesoLorentz);
    lbDifferenzaPeso->setText(pesi.Scostamento);
}

// Reads the exams again and rebuilds the table. Row r of the table is entry r of m_esami, which
// sbEliminaClick() relies on, so the two must be changed together.
void TfrmModificaVisita::leggiEsami()
{
    QString errore;
    if (!LeggiEsamiVisita(m_db, m_idVisita, m_esami, &errore)) {
        // Rows read before the failure are dropped, so that a partial list is not taken for the
        // whole one.
        m_esami.clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere gli esami della visita:\n") + errore, mtError, mbOK, 0);
    }
    grEsami->setRowCount(int(m_esami.size()));
    for (int r = 0; r < m_esami.size(); ++r) {
        auto *cella = new QTableWidgetItem(m_esami.at(r).Descrizione);
        cella->setData(Qt::UserRole, m_esami.at(r).IDEsitoGen);
        grEsami->setItem(r, 0, cella);
    }
    // A current row is set so that the delete button has a target at once.
    if (!m_esami.isEmpty())
        grEsami->setCurrentCell(0, 0);
}

// Runs the checks of valoriEditor() and throws the values away; AggiornaDati() collects them again
// for the save.
bool TfrmModificaVisita::ValidazioneGenerale()
{
    QList<QPair<QString, QVariant>> valori;
    if (!valoriEditor(valori))
        return false;
    CalcolaPesi();
    return true;
}

// Collects the controls as pairs of column and value, in the form the save needs. It stops at the
// first invalid field, reports it and moves the focus there. After a false return the list may be
// partly filled and must not be used.
bool TfrmModificaVisita::valoriEditor(QList<QPair<QString, QVariant>> &valori)
{
    valori.clear();
    // A visit without a date would drop out of the diary and of the date of
    // last visit: the date is required.
    QVariant data;
    // The date arrives through the callback; if data is still null after this check has passed, it
    // is refused below.
    if (!ValidaEMemorizzaData(MEData, [&data](const QVariant &v) { data = v; }))
        return false;
    if (data.isNull()) {
        MessaggioDlg(QStringLiteral("La data immessa non è valida, inserire una data valida!"), mtWarning, mbOK, 0);
        MEData->setFocus();
        return false;
    }
    m_dataSegnalata.clear();

    // Adds one measurement to the list, or null for an empty box. Decimals must be from 0 to below
    // 1000 and whole numbers from 0 to 32767: "72,5" becomes 72.5, while "40000" is refused. The
    // page is brought forward before the focus is set, since the user may be on another one.
    const auto numero = [&](QLineEdit *e, const char *colonna, bool decimali) {
        QString testo = e->text().trimmed();
        if (testo.isEmpty()) {
            valori.append({QLatin1String(colonna), QVariant()});
            return true;
        }
        bool ok = false;
        QVariant v;
        if (decimali) {
            const double d = testo.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            ok = ok && d >= 0 && d < 1000;
            v = d;
        } else {
            const int i = testo.toInt(&ok);
            ok = ok && i >= 0 && i <= kMassimoIntero;
            v = i;
        }
        if (!ok) {
            pcPagine->setCurrentWidget(tsAntropometria);
            MessaggioDlg(kNumeroNonValido, mtWarning, mbOK, 0);
            e->setFocus();
            return false;
        }
        valori.append({QLatin1String(colonna), v});
        return true;
    };
    // The chain stops at the first wrong number, so the user gets one message at a time.
    if (!numero(DBPeso, "Peso", true) || !numero(DBAltezza, "Altezza", false)
        || !numero(DBPressioneMax, "PressioneArteriosaMax", false)
        || !numero(DBPressioneMin, "PressioneArteriosaMin", false)
        || !numero(dbFrequenzaCardiaca, "FrequenzaCardiaca", false))
        return false;

    const auto scelta = [](const QComboBox *c, const QVariant &prima) {
        // Nothing chosen keeps what the visit holds.
        return c->currentIndex() < 0 ? prima : QVariant(c->currentData().toInt());
    };
    valori.append({QStringLiteral("DataVisita"), data.toDate().toString(QStringLiteral("yyyy-MM-dd"))});
    valori.append({QStringLiteral("IDPeriodicitaVisita"),
                   scelta(DBPeriodicita, m_visita.valore(QStringLiteral("IDPeriodicitaVisita")))});
    valori.append({QStringLiteral("Sintomi"), TestoONullo(DBSintomi->toPlainText())});
    valori.append({QStringLiteral("Conclusioni"), TestoONullo(DBConclusioni->toPlainText())});
    valori.append({QStringLiteral("IDCodiceCIM"), m_idCodiceCim});
    // The position in the list is the stored value: 0 and 1 for the arm, 0 to 2 for the posture.
    // Reordering the entries in costruisci() would change the meaning of saved visits.
    valori.append({QStringLiteral("IDBraccio"), cbBraccio->currentIndex()});
    valori.append({QStringLiteral("IDPosizionePressione"), cbPosizione->currentIndex()});
    valori.append({QStringLiteral("IDRitmoCardiaco"),
                   scelta(DBRitmoCardiaco, m_visita.valore(QStringLiteral("IDRitmoCardiaco")))});
    valori.append({QStringLiteral("EsameObiettivo"), TestoONullo(DBEsameObiettivo->toPlainText())});
    valori.append({QStringLiteral("IDIdoneita"), scelta(DBIdoneita, m_visita.valore(QStringLiteral("IDIdoneita")))});
    // Kept when hidden: a verdict changed back finds its prescriptions.
    valori.append({QStringLiteral("IdoneitaPrescrizioni"), TestoONullo(DBPrescrizioni->toPlainText())});
    return true;
}

// Saves the edits and tells whether the window may close. An invalid field, a failed save or a row
// changed elsewhere give false and leave the edits on screen; a completed save, or a visit that no
// longer exists, gives true.
bool TfrmModificaVisita::AggiornaDati()
{
    QList<QPair<QString, QVariant>> valori;
    if (!valoriEditor(valori))
        return false;
    // Only what the user changed: a field another workstation wrote in the
    // meantime and the user left alone keeps the other's value.
    QList<QPair<QString, QVariant>> modifiche;
    // Each pair is tested by itself: if only the weight went from 70 to 72, the list holds just
    // that column. It may also end up empty, and SalvaVisita() is called all the same.
    for (const auto &coppia : std::as_const(valori))
        if (!m_base.contieneGia({coppia}))
            modifiche.append(coppia);
    bool altrove = false;
    QString errore;
    if (SalvaVisita(m_db, m_visita, modifiche, &altrove, &errore)) {
        // The new baseline is the saved row with the editor's values laid over it, so that a
        // further save finds no differences until the user edits again.
        m_base = m_visita;
        m_base.applica(valori);
        Modificato = false;
        return true;
    }
    // The save failed for a reason other than another workstation, so m_visita and m_base stay as
    // they are and closing again repeats the attempt.
    if (!altrove) {
        MessaggioDlg(QStringLiteral("Impossibile salvare la visita:\n") + errore, mtError, mbOK, 0);
        return false;
    }
    // Reads the row again to tell a deletion from a change. If this read fails without finding the
    // row, m_visita is not replaced, and the next save is checked against the old row once more.
    RigaLetta attuale;
    bool trovata = false;
    if (LeggiVisita(m_db, m_idVisita, &attuale, &trovata, &errore) && !trovata) {
        MessaggioDlg(QStringLiteral("Impossibile salvare la visita: un'altra postazione l'ha eliminata.\n"
                                    "Le modifiche non sono state salvate."),
                     mtWarning, mbOK, 0);
        // No row is left to save to, so the window is allowed to close once the user has been
        // told.
        return true;
    }
    // What the other workstation wrote is now what this window read: a
    // second "Chiudi" writes the edits over it knowingly.
    if (trovata)
        m_visita = attuale;
    MessaggioDlg(QStringLiteral("Impossibile salvare la visita: dopo che questa finestra l'aveva letta, un'altra "
                                "postazione l'ha modificata.\nNulla è stato salvato e le modifiche restano nella "
                                "finestra; premere di nuovo \"Chiudi\" per salvarle al posto di quelle dell'altra "
                                "postazione."),
                 mtWarning, mbOK, 0);
    return false;
}

bool TfrmModificaVisita::chiudibile()
{
    // Every close saves: there is no way to leave the edits behind.
    return ValidazioneGenerale() && AggiornaDati();
}

void TfrmModificaVisita::btChiudiClick()
{
    if (!chiudibile())
        return;
    // Records that the save is done; reject() tests it and does not check and save a second time.
    m_chiusa = true;
    accept();
}

// Esc and the window's close button end up here, so they save just as "Chiudi" does, and a refused
// save keeps the dialog open. The dialog's result is then Rejected although the edits were
// written: a caller cannot read it as a cancellation.
void TfrmModificaVisita::reject()
{
    if (!m_chiusa && !chiudibile())
        return;
    m_chiusa = true;
    QDialog::reject();
}

void TfrmModificaVisita::BECodiceCIMClick()
{
    int id = m_idCodiceCim.toInt();
    QString codice;
    QString descrizione;
    // Leaving the selection without a choice changes neither the id nor the text. A choice stays
    // in the window until the visit is saved.
    if (!SelezionaProblema(id, codice, descrizione))
        return;
    Modificato = true;
    m_idCodiceCim = id;
    BECodiceCIM->setText(QStringLiteral("(") + codice + QStringLiteral(") ") + descrizione);
}

void TfrmModificaVisita::SBNuovodaMansioneClick()
{
    // The periodicity on screen is used, even if it has not been saved yet. No choice and an id of
    // 0 or less both count as missing, and nothing is added.
    const int idPeriodicita = DBPeriodicita->currentIndex() < 0 ? 0 : DBPeriodicita->currentData().toInt();
    if (idPeriodicita <= 0) {
        MostraMessaggio(QStringLiteral("Non è stata specificata la periodicità della visita."));
        return;
    }
    const int idMansione = frmDatiStile ? frmDatiStile->Anagrafica().value(QStringLiteral("IDMansione")).toInt() : 0;
    QString errore;
    if (!AggiungiEsamiDaMansione(m_db, IDPazienteCorrente(), m_idVisita, idMansione, idPeriodicita, nullptr, &errore))
        MessaggioDlg(QStringLiteral("Impossibile aggiungere gli esami della mansione:\n") + errore, mtError, mbOK, 0);
    // Read again even after a failure, so that the table shows what the database holds and not
    // what was asked for.
    leggiEsami();
    Modificato = true;
}

// The chosen exams are written under the visit's id right away; closing the dialog later neither
// adds them nor takes them back.
void TfrmModificaVisita::sbNuovoClick()
{
    QString errore;
    if (!AggiungiEsitiDaSelezione(this, m_db, IDPazienteCorrente(), m_idVisita, nullptr, &errore))
        MessaggioDlg(QStringLiteral("Impossibile aggiungere gli esami scelti:\n") + errore, mtError, mbOK, 0);
    leggiEsami();
    Modificato = true;
}

void TfrmModificaVisita::sbEliminaClick()
{
    const int r = grEsami->currentRow();
    // The row is -1 when the table is empty, and it is used as an index into m_esami, so both ends
    // are checked.
    if (r < 0 || r >= m_esami.size())
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'esame selezionato?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    QString errore;
    QString erroreFile;
    // There are two kinds of failure: either the exam could not be deleted, or it was deleted and
    // only its files remain, which is a warning. The second text is looked at only after a
    // successful deletion.
    if (!EliminaEsito(m_db, IDPazienteCorrente(), m_esami.at(r).IDEsitoGen, &errore, &erroreFile))
        MessaggioDlg(QStringLiteral("Impossibile eliminare l'esame:\n") + errore, mtError, mbOK, 0);
    else if (!erroreFile.isEmpty())
        MessaggioDlg(QStringLiteral("L'esame è stato eliminato, ma non è stato possibile cancellare i file:\n")
                         + erroreFile,
                     mtWarning, mbOK, 0);
    leggiEsami();
    Modificato = true;
}

// Takes the data from the controls and not from the saved row, so a print shows edits that are not
// saved yet. The date and the pressures go in as typed, without the checks of valoriEditor().
DatiStampaVisita TfrmModificaVisita::DatiStampa() const
{
    // A blank field becomes null, so that it can be told from a value; other text is passed on
    // untrimmed.
    const auto testoONulloEdit = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t); };
    DatiStampaVisita d;
    d.IDIdoneita = DBIdoneita->currentIndex() < 0 ? 0 : DBIdoneita->currentData().toInt();
    d.Prescrizioni = TestoONullo(DBPrescrizioni->toPlainText());
    d.DataVisita = MEData->text();
    d.EsameObiettivo = TestoONullo(DBEsameObiettivo->toPlainText());
    d.Sintomi = TestoONullo(DBSintomi->toPlainText());
    d.PressioneMax = testoONulloEdit(DBPressioneMax->text());
    d.PressioneMin = testoONulloEdit(DBPressioneMin->text());
    d.Periodicita = DBPeriodicita->currentText();
    d.IDPeriodicita = DBPeriodicita->currentIndex() < 0 ? 0 : DBPeriodicita->currentData().toInt();
    const int idMansione = frmDatiStile ? frmDatiStile->Anagrafica().value(QStringLiteral("IDMansione")).toInt() : 0;
    QString errore;
    // A failure here is reported but does not stop the print, which goes on with the risks and
    // role as they stand.
    if (!RischiMansione(m_db, idMansione, d.Rischi, d.Mansione, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i rischi della mansione:\n") + errore, mtError, mbOK, 0);
    for (const EsameVisita &e : m_esami)
        d.Esami.append({e.Descrizione, e.DataEsecuzione});
    return d;
}

// Prepares the document and opens it in the editor. The printer for this kind of document is set
// first. An error stops here, whereas a notice is only shown and the document still opens.
void TfrmModificaVisita::StampaVisitaMedica(bool referto)
{
    ImpostaStampantePer(TipoStampante::RicettarioPersonale);
    QString uscita;
    QString errore;
    QString avviso;
    if (!PreparaStampaVisita(DatiStampa(), referto, &uscita, &errore, &avviso)) {
        MostraMessaggio(errore);
        return;
    }
    if (!avviso.isEmpty())
        MostraMessaggio(avviso);
    ApriNellEditor(uscita);
}
