/*
 * Builds and runs the dialog that edits one service. NuovaPrestazione or ApriPrestazione loads the
 * service into Scheda, and ImpostaControlli copies it to the controls with m_caricato false, which
 * keeps their handlers quiet. After that the handlers write each change into Scheda.Dati and set
 * Modificato; the fee alone stays as text until ValidazioneGenerale reads it. Sub-exams and
 * reference values are edited as pending lists in Scheda, and their grids are redrawn from those
 * lists after each change. Salva validates, then passes everything to Scheda.Salva.
 */
#include "record/prestazioni/FrmModificaPrestazione.h"
#include "record/prestazioni/FinestrePrestazioni.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "record/prestazioni/AperturaValoriRiferimento.h"
#include "core/finestre/ElencoVuoto.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kEliminaValori = QStringLiteral("Vuoi eliminare i valori selezionati ?");
const QString kTariffaNonValida = QStringLiteral("La tariffa inserita non è valida !");

// The caller hands the new cell to a model with appendRow, and the model then owns it.
QStandardItem *cellaFissa(const QString &testo)
{
    auto *c = new QStandardItem(testo);
    c->setEditable(false);
    return c;
}

// A drop-down filled from a query of (id, text), with an empty first entry
// when the value may be missing.
void riempiComboDaSql(QComboBox *combo, const QSqlDatabase &db, const QString &sql, bool conVuoto)
{
    combo->clear();
    // The empty entry carries an invalid variant, the value scelta turns into null and scegli
    // looks for when nothing is set.
    if (conVuoto)
        combo->addItem(QString(), QVariant());
    QSqlQuery q(db);
    // A failed query leaves the list without its entries but does not stop the window: the message
    // is shown and the remaining lists are still filled.
    if (!q.exec(sql)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere le liste della prestazione.\n") + q.lastError().text(), mtError,
                     mbOK, 0);
        return;
    }
    // The text comes from the second column; the id in the first becomes the entry's data, which
    // scegli searches.
    while (q.next())
        combo->addItem(q.value(1).toString(), q.value(0));
}

// Selects by id, not by position. An id that is not in the list gives -1 from findData, and the
// drop-down then shows no choice.
void scegli(QComboBox *combo, const QVariant &valore)
{
    combo->setCurrentIndex(combo->findData(valore.isNull() ? QVariant() : QVariant(valore.toLongLong())));
}

// Returns the id as a 64-bit integer, or a null variant for the empty entry and for no selection,
// so "nothing chosen" can be kept apart from an id of 0.
QVariant scelta(const QComboBox *combo)
{
    const QVariant v = combo->currentData();
    return v.isValid() && !v.isNull() ? QVariant(v.toLongLong()) : QVariant();
}

} // namespace

TfrmModificaPrestazione::TfrmModificaPrestazione(const QSqlDatabase &db, QWidget *parent)
    : TDialogoModifica(parent)
    , m_db(db)
{
    // The controls must exist before riempiListe can fill their lists.
    costruisci();
    riempiListe();
}

// Creates the three pages and the buttons, and connects the signals only at the end, once every
// control the handlers use exists.
void TfrmModificaPrestazione::costruisci()
{
    setObjectName(QStringLiteral("frmModificaPrestazione"));
    setWindowTitle(QStringLiteral("Dati relativi alla prestazione"));
    CollegaAiuto(this, kContestoAiuto);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // ---- Generale
    tsGenerale = new QWidget;
    tsGenerale->setObjectName(QStringLiteral("tsGenerale"));
    edDescrizione = new QLineEdit(tsGenerale);
    edDescrizione->setObjectName(QStringLiteral("edDescrizione"));
    edDescrizione->setMaxLength(kLunghezzaDescrizione);
    auto *gbTipo = new QGroupBox(QStringLiteral("Tipo prestazione"), tsGenerale);
    rbSingolo = new QRadioButton(QStringLiteral("Singolo"), gbTipo);
    rbSingolo->setObjectName(QStringLiteral("rbSingolo"));
    rbComposto = new QRadioButton(QStringLiteral("Composto"), gbTipo);
    rbComposto->setObjectName(QStringLiteral("rbComposto"));
    rbSottoesame = new QRadioButton(QStringLiteral("Sottoesame"), gbTipo);
    rbSottoesame->setObjectName(QStringLiteral("rbSottoesame"));
    auto *tipo = new QHBoxLayout(gbTipo);
    tipo->addWidget(rbSingolo);
    tipo->addWidget(rbComposto);
    tipo->addWidget(rbSottoesame);
    auto *gbCaratteristiche = new QGroupBox(QStringLiteral("Caratteristiche"), tsGenerale);
    edAbbreviazione = new QLineEdit(gbCaratteristiche);
    edAbbreviazione->setObjectName(QStringLiteral("edAbbreviazione"));
    edAbbreviazione->setMaxLength(kLunghezzaAbbreviazione);
    edCodiceNom96 = new QLineEdit(gbCaratteristiche);
    edCodiceNom96->setObjectName(QStringLiteral("edCodiceNom96"));
    edCodiceNom96->setMaxLength(kLunghezzaCodiceNom96);
    edCodiceNom96->setFixedWidth(LarghezzaCampo(edCodiceNom96, QStringLiteral("99.99.99.99.99.9999")));
    edTariffa = new QLineEdit(gbCaratteristiche);
    edTariffa->setObjectName(QStringLiteral("edTariffa"));
    edTariffa->setAlignment(Qt::AlignRight);
    edTariffa->setFixedWidth(LarghezzaCampo(edTariffa, QStringLiteral("€ 999.999,9999")));
    cbCategoria = new QComboBox(gbCaratteristiche);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    cbNota = new QComboBox(gbCaratteristiche);
    cbNota->setObjectName(QStringLiteral("cbNota"));
    cbBranca = new QComboBox(gbCaratteristiche);
    cbBranca->setObjectName(QStringLiteral("cbBranca"));
    cbConcedibile = new QCheckBox(QStringLiteral("Concedibile"), gbCaratteristiche);
    cbConcedibile->setObjectName(QStringLiteral("cbConcedibile"));
    auto *caratteristiche = new QFormLayout(gbCaratteristiche);
    caratteristiche->addRow(QStringLiteral("Abbreviazione"), edAbbreviazione);
    caratteristiche->addRow(QStringLiteral("Codice Nomenclatore"), edCodiceNom96);
    caratteristiche->addRow(QStringLiteral("Tariffa"), edTariffa);
    caratteristiche->addRow(QStringLiteral("Categoria"), cbCategoria);
    caratteristiche->addRow(QStringLiteral("Nota"), cbNota);
    caratteristiche->addRow(QStringLiteral("Branca"), cbBranca);
    caratteristiche->addRow(QString(), cbConcedibile);
    auto *generale = new QVBoxLayout(tsGenerale);
    auto *nome = new QFormLayout;
    nome->addRow(QStringLiteral("Nome della prestazione"), edDescrizione);
    generale->addLayout(nome);
    generale->addWidget(gbTipo);
    generale->addWidget(gbCaratteristiche);
    generale->addStretch();

    // ---- Sottoesami
    tsSottoesami = new QWidget;
    tsSottoesami->setObjectName(QStringLiteral("tsSottoesami"));
    edCercaSottoesami = new QLineEdit(tsSottoesami);
    edCercaSottoesami->setObjectName(QStringLiteral("edCercaSottoesami"));
    // The rows follow m_disponibili one for one, and sbAggiungiSottoesameClick uses the grid's row
    // as an index into that list. Sorting or filtering the grid alone would make it add the wrong
    // sub-exam.
    m_modDisponibili = new QStandardItemModel(0, 1, this);
    m_modDisponibili->setHorizontalHeaderLabels({QStringLiteral("Sottoesami Disponibili")});
    gSottoesamiDisponibili = GrigliaPrestazioni(tsSottoesami, "gSottoesamiDisponibili");
    gSottoesamiDisponibili->setModel(m_modDisponibili);
    // Same rule here: row n of this model is element n of Scheda.Sottoesami.
    m_modComponenti = new QStandardItemModel(0, 1, this);
    m_modComponenti->setHorizontalHeaderLabels({QStringLiteral("Sottoesami Componenti")});
    gSottoesamiComponenti = GrigliaPrestazioni(tsSottoesami, "gSottoesamiComponenti");
    gSottoesamiComponenti->setModel(m_modComponenti);
    // The components are laid out on the left and the available sub-exams on the right, which is
    // why the arrow pointing left adds and the one pointing right removes.
    sbAggiungiSottoesame = PulsantePrestazioni(QStringLiteral("<--"), QStringLiteral("Aggiungi il sottoesame"), "sbAggiungiSottoesame",
                                    tsSottoesami);
    sbTogliSottoesame = PulsantePrestazioni(QStringLiteral("-->"), QStringLiteral("Elimina il sottoesame"), "sbTogliSottoesame",
                                 tsSottoesami);
    auto *frecce = new QVBoxLayout;
    frecce->addStretch();
    frecce->addWidget(sbAggiungiSottoesame);
    frecce->addWidget(sbTogliSottoesame);
    frecce->addStretch();
    auto *disponibili = new QVBoxLayout;
    auto *cerca = new QHBoxLayout;
    cerca->addWidget(new QLabel(QStringLiteral("Cerca"), tsSottoesami));
    cerca->addWidget(edCercaSottoesami, 1);
    disponibili->addLayout(cerca);
    disponibili->addWidget(gSottoesamiDisponibili, 1);
    auto *sottoesami = new QHBoxLayout(tsSottoesami);
    sottoesami->addWidget(gSottoesamiComponenti, 1);
    sottoesami->addLayout(frecce);
    sottoesami->addLayout(disponibili, 1);

    // ---- Valori di Riferimento
    tsValori = new QWidget;
    tsValori->setObjectName(QStringLiteral("tsValori"));
    auto *gbTipologia = new QGroupBox(QStringLiteral("Tipologia dei Risultati"), tsValori);
    rbNumerici = new QRadioButton(QStringLiteral(" Numerici (es. Min 10 , Max 1000)"), gbTipologia);
    rbNumerici->setObjectName(QStringLiteral("rbNumerici"));
    rbEnumerativi = new QRadioButton(QStringLiteral(" Enumerativi (es. Negativo/Positivo)"), gbTipologia);
    rbEnumerativi->setObjectName(QStringLiteral("rbEnumerativi"));
    rbAltro = new QRadioButton(QStringLiteral(" Altro"), gbTipologia);
    rbAltro->setObjectName(QStringLiteral("rbAltro"));
    cbUDM = new QComboBox(gbTipologia);
    cbUDM->setObjectName(QStringLiteral("cbUDM"));
    cbGruppo = new QComboBox(gbTipologia);
    cbGruppo->setObjectName(QStringLiteral("cbGruppo"));
    auto *tipologia = new QGridLayout(gbTipologia);
    tipologia->addWidget(rbNumerici, 0, 0);
    tipologia->addWidget(new QLabel(QStringLiteral("Unità di Misura"), gbTipologia), 0, 1);
    tipologia->addWidget(cbUDM, 0, 2);
    tipologia->addWidget(rbEnumerativi, 1, 0);
    tipologia->addWidget(new QLabel(QStringLiteral("Gruppo"), gbTipologia), 1, 1);
    tipologia->addWidget(cbGruppo, 1, 2);
    tipologia->addWidget(rbAltro, 2, 0);
    tipologia->setColumnStretch(2, 1);
    // A button group is exclusive by default: choosing one kind of result switches off the
    // previous one, so a single choice emits toggled twice.
    auto *gruppoTipo = new QButtonGroup(this);
    gruppoTipo->addButton(rbNumerici);
    gruppoTipo->addButton(rbEnumerativi);
    gruppoTipo->addButton(rbAltro);
    // Row n is element n of Scheda.Valori; opening and deleting a value rely on it.
    m_modValori = new QStandardItemModel(0, 3, this);
    m_modValori->setHorizontalHeaderLabels(
        {QStringLiteral("Sesso"), QStringLiteral("Età"), QStringLiteral("Valori di Riferimento")});
    gValori = GrigliaPrestazioni(tsValori, "gValori");
    gValori->setModel(m_modValori);
    sbNuovo = PulsantePrestazioni(QStringLiteral("Nuovo"), QStringLiteral("Nuovo Valore"), "sbNuovo", tsValori);
    sbApri = PulsantePrestazioni(QStringLiteral("Apri"), QStringLiteral("Apri il Valore"), "sbApri", tsValori);
    sbElimina = PulsantePrestazioni(QStringLiteral("Elimina"), QStringLiteral("Elimina il Valore"), "sbElimina", tsValori);
    auto *pulsantiValori = new QHBoxLayout;
    pulsantiValori->addWidget(sbNuovo);
    pulsantiValori->addWidget(sbApri);
    pulsantiValori->addWidget(sbElimina);
    pulsantiValori->addStretch();
    auto *valori = new QVBoxLayout(tsValori);
    valori->addWidget(gbTipologia);
    valori->addWidget(new QLabel(QStringLiteral("Valori di riferimento"), tsValori));
    valori->addWidget(gValori, 1);
    valori->addLayout(pulsantiValori);

    PageControl->addTab(tsGenerale, QStringLiteral("Generale"));
    PageControl->addTab(tsSottoesami, QStringLiteral("Sottoesami"));
    PageControl->addTab(tsValori, QStringLiteral("Valori di Riferimento"));
    PageControl->setCurrentIndex(0);

    btConferma = PulsantePrestazioni(QStringLiteral("Conferma"), QString(), "btConferma", this);
    btAnnulla = PulsantePrestazioni(QStringLiteral("Annulla"), QString(), "btAnnulla", this);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(pulsanti);
    resize(640, 480);

    // Every change marks the window; the service in memory always holds
    // what the controls show.
    connect(edDescrizione, &QLineEdit::textEdited, this, [this](const QString &t) {
        Scheda.Dati.Descrizione = t;
        cambiato();
    });
    connect(edAbbreviazione, &QLineEdit::textEdited, this, [this](const QString &t) {
        Scheda.Dati.Abbreviazione = t;
        cambiato();
    });
    connect(edCodiceNom96, &QLineEdit::textEdited, this, [this](const QString &t) {
        Scheda.Dati.CodiceNom96 = t;
        cambiato();
    });
    // The text is not parsed at each key, since an amount half typed may not be readable yet.
    // Scheda.Dati.Tariffa keeps its earlier value until ValidazioneGenerale accepts the text.
    connect(edTariffa, &QLineEdit::textEdited, this, [this] { cambiato(); });
    connect(cbCategoria, &QComboBox::currentIndexChanged, this, [this] {
        // Unlike textEdited, this signal also fires when code changes the selection. Without the
        // check, loading a service whose category is not in the list would select nothing, read 0
        // from the empty data and overwrite the category just loaded.
        if (!m_caricato)
            return;
        Scheda.Dati.IDCategoria = cbCategoria->currentData().toInt();
        cambiato();
    });
    connect(cbNota, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricato)
            return;
        // The empty entry gives a null variant, so the service is left without a note.
        Scheda.Dati.IDNota = scelta(cbNota);
        cambiato();
    });
    connect(cbConcedibile, &QCheckBox::toggled, this, [this](bool v) {
        if (!m_caricato)
            return;
        Scheda.Dati.Concedibile = v;
        cambiato();
    });
    for (QRadioButton *rb : {rbSingolo, rbComposto, rbSottoesame})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool acceso) {
            // Only the button being switched on matters; the toggled(false) of the one it replaces
            // is dropped, or the old letter could be written back.
            if (!m_caricato || !acceso)
                return;
            Scheda.Dati.TipoPrestazione = rb == rbSingolo ? QStringLiteral("S")
                                        : rb == rbComposto ? QStringLiteral("C")
                                                           : QStringLiteral("E");
            cambiato();
            // The kind is part of what decides which pages are shown, so they are worked out again
            // at once.
            applicaRegolePagine();
        });
    connect(cbBranca, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricato)
            return;
        // The entry for no branch carries 0, and a missing selection also becomes 0 through toInt,
        // so this field always receives a number.
        Scheda.Dati.BrancaSiss = scelta(cbBranca).toInt();
        cambiato();
        applicaRegolePagine();
    });
    for (QRadioButton *rb : {rbNumerici, rbEnumerativi, rbAltro})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool acceso) {
            if (!m_caricato || !acceso)
                return;
            // This "E" means enumerative results; the "E" of TipoPrestazione means a sub-exam. The
            // two letters live in different fields and must not be mixed.
            Scheda.Dati.TipoValore = rb == rbNumerici ? QStringLiteral("N")
                                   : rb == rbEnumerativi ? QStringLiteral("E")
                                                         : QStringLiteral("A");
            cambiato();
            // The texts in the grid are made from Scheda.Dati as well as from the values, so a new
            // kind of result, unit or group requires drawing them again.
            riempiValori();
        });
    connect(cbUDM, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricato)
            return;
        Scheda.Dati.IDUDM = scelta(cbUDM);
        cambiato();
        riempiValori();
    });
    connect(cbGruppo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricato)
            return;
        Scheda.Dati.IDGruppoEnumerativo = scelta(cbGruppo);
        cambiato();
        riempiValori();
    });
    // textChanged, not textEdited: any change of the search text, even one made by code, reads the
    // available sub-exams again.
    connect(edCercaSottoesami, &QLineEdit::textChanged, this, [this] { AggiornaEsamiDisponibili(); });
    connect(sbAggiungiSottoesame, &QPushButton::clicked, this, &TfrmModificaPrestazione::sbAggiungiSottoesameClick);
    connect(sbTogliSottoesame, &QPushButton::clicked, this, &TfrmModificaPrestazione::sbTogliSottoesameClick);
    connect(sbNuovo, &QPushButton::clicked, this, &TfrmModificaPrestazione::sbNuovoClick);
    connect(sbApri, &QPushButton::clicked, this, &TfrmModificaPrestazione::sbApriClick);
    connect(sbElimina, &QPushButton::clicked, this, &TfrmModificaPrestazione::sbEliminaClick);
    connect(gValori, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            sbApriClick();
    });
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaPrestazione::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaPrestazione::btAnnullaClick);
}

// Runs once, from the constructor, before any service is loaded: scegli can select only entries
// that are already in the lists.
void TfrmModificaPrestazione::riempiListe()
{
    // No empty entry: a category can be changed for another but not cleared by the user.
    riempiComboDaSql(cbCategoria, m_db,
                QStringLiteral("SELECT IDCategoria, Descrizione FROM Lookups.ListaCategoriePrestazioni ORDER BY IDCategoria"),
                false);
    riempiComboDaSql(cbNota, m_db, QStringLiteral("SELECT IDNota, DescrizioneBreve FROM \"Note Erogabilita\" ORDER BY IDNota"),
                true);
    // No branch is the empty entry; "Tutte le branche" is not a branch.
    riempiComboDaSql(cbBranca, m_db,
                QStringLiteral("SELECT CodiceBrancaSiss, Descrizione FROM Branche WHERE CodiceBrancaSiss <> %1 ORDER BY ID")
                    .arg(kBrancaTutte),
                false);
    // Added by hand because its data must be 0, not null: BrancaSiss is a number, and scegli looks
    // for 0 when the service has no branch.
    cbBranca->insertItem(0, QString(), 0);
    riempiComboDaSql(cbUDM, m_db, QStringLiteral("SELECT IDUDM, Unita FROM Lookups.ListaUDMLaboratorio ORDER BY Unita COLLATE ITALIANO"),
                true);
    riempiComboDaSql(cbGruppo, m_db,
                QStringLiteral("SELECT IDGruppo, NomeGruppo FROM Lookups.ListaGruppiEnumerativiLaboratorio"
                               " ORDER BY NomeGruppo COLLATE ITALIANO"),
                true);
    QString errore;
    // riempiValori needs Liste to write the ages and values as text, so it has to be read before
    // ImpostaControlli runs.
    if (!LeggiListeValori(m_db, Liste, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le liste della prestazione.\n") + errore, mtError, mbOK, 0);
}

void TfrmModificaPrestazione::NuovaPrestazione(int brancaScelta)
{
    // Must be set before ImpostaControlli, which derives the initial Modificato from it.
    ModalitaModifica = false;
    Scheda.ApriNuova(m_db, brancaScelta);
    ImpostaControlli();
}

// Tells a failed reading, shown as an error, from a service that is no longer there, shown as a
// warning. Both return false before ImpostaControlli, so the controls do not hold the requested
// service and the window is not ready to be used.
bool TfrmModificaPrestazione::ApriPrestazione(const QVariant &id)
{
    ModalitaModifica = true;
    bool trovata = false;
    QString errore;
    if (!Scheda.Apri(m_db, id, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere la prestazione.\n") + errore, mtError, mbOK, 0);
        return false;
    }
    if (!trovata) {
        MessaggioDlg(QStringLiteral("La prestazione non esiste più: un'altra postazione l'ha eliminata."), mtWarning,
                     mbOK, 0);
        return false;
    }
    ImpostaControlli();
    return true;
}

// Copies Scheda to the controls and brings every dependent part up to date: the three grids, the
// visible pages and the modified mark. Both ways of opening a service end here.
void TfrmModificaPrestazione::ImpostaControlli()
{
    // Must come first: p refers to Scheda.Dati itself, so a handler left active would change the
    // service while it is still being read.
    m_caricato = false;
    const Prestazione &p = Scheda.Dati;
    edDescrizione->setText(p.Descrizione);
    // Setting a text leaves the cursor at its end; moving it back shows the beginning of a long
    // name.
    edDescrizione->setCursorPosition(0);
    rbSingolo->setChecked(p.TipoPrestazione == QLatin1String("S"));
    rbComposto->setChecked(p.TipoPrestazione == QLatin1String("C"));
    rbSottoesame->setChecked(p.TipoPrestazione == QLatin1String("E"));
    edAbbreviazione->setText(p.Abbreviazione);
    edCodiceNom96->setText(p.CodiceNom96);
    // Shown in the form TestoTariffa gives it; LeggiImporto has to read this same text back at
    // validation even if the user never touches it.
    edTariffa->setText(TestoTariffa(p.Tariffa));
    scegli(cbCategoria, p.IDCategoria);
    scegli(cbNota, p.IDNota);
    scegli(cbBranca, p.BrancaSiss);
    cbConcedibile->setChecked(p.Concedibile);
    // Any other letter leaves none of the three chosen.
    rbNumerici->setChecked(p.TipoValore == QLatin1String("N"));
    rbEnumerativi->setChecked(p.TipoValore == QLatin1String("E"));
    rbAltro->setChecked(p.TipoValore == QLatin1String("A"));
    scegli(cbUDM, p.IDUDM);
    scegli(cbGruppo, p.IDGruppoEnumerativo);
    riempiComponenti();
    AggiornaEsamiDisponibili();
    riempiValori();
    m_caricato = true;
    applicaRegolePagine();
    // A new service counts as modified from the start, even with nothing typed; an existing one
    // starts unmodified. It is set last so that nothing done while loading can alter it.
    Modificato = !ModalitaModifica;
}

void TfrmModificaPrestazione::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A window can be shown more than once. Centring and focus belong to the first time only;
    // later they would move a window the user has placed.
    if (m_impostato)
        return;
    m_impostato = true;
    CentraFinestra(this);
    edDescrizione->setFocus();
}

// Marks the window only after loading has finished. The button handlers set Modificato directly,
// since they run on a user's click.
void TfrmModificaPrestazione::cambiato()
{
    if (m_caricato)
        Modificato = true;
}

// Pages are hidden, not removed: their controls and the lists in Scheda stay, and come back
// unchanged if the kind or branch is switched again. The lookup by widget avoids depending on the
// order of the tabs.
void TfrmModificaPrestazione::applicaRegolePagine()
{
    PageControl->setTabVisible(PageControl->indexOf(tsSottoesami), MostraSottoesami(Scheda.Dati));
    PageControl->setTabVisible(PageControl->indexOf(tsValori), MostraValoriRiferimento(Scheda.Dati));
}

void TfrmModificaPrestazione::AggiornaEsamiDisponibili()
{
    QString errore;
    // Asks Scheda with the current search text. After an error the message is shown, and the grid
    // is still rebuilt from m_disponibili, so rows and list stay aligned.
    if (!Scheda.SottoesamiDisponibili(edCercaSottoesami->text(), m_disponibili, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i sottoesami disponibili.\n") + errore, mtError, mbOK, 0);
    m_modDisponibili->removeRows(0, m_modDisponibili->rowCount());
    for (const Sottoesame &s : std::as_const(m_disponibili))
        m_modDisponibili->appendRow(cellaFissa(s.Descrizione));
    // Selecting the first row gives the add button a target at once, and after an addition it can
    // be pressed again without clicking in the grid.
    if (m_modDisponibili->rowCount() > 0)
        gSottoesamiDisponibili->setCurrentIndex(m_modDisponibili->index(0, 0));
    ColonnaAdattata descrizione;
    descrizione.elastica = true;
    descrizione.caratteriMassimi = 40;
    AdattaColonne(gSottoesamiDisponibili, {descrizione});
}

// Redraws the components from Scheda.Sottoesami, with the first one selected for the remove
// button. To be called after each change of that list, or the rows would no longer match its
// elements.
void TfrmModificaPrestazione::riempiComponenti()
{
    m_modComponenti->removeRows(0, m_modComponenti->rowCount());
    for (const Sottoesame &s : std::as_const(Scheda.Sottoesami))
        m_modComponenti->appendRow(cellaFissa(s.Descrizione));
    if (m_modComponenti->rowCount() > 0)
        gSottoesamiComponenti->setCurrentIndex(m_modComponenti->index(0, 0));
    ColonnaAdattata descrizione;
    descrizione.elastica = true;
    descrizione.caratteriMassimi = 40;
    AdattaColonne(gSottoesamiComponenti, {descrizione});
}

void TfrmModificaPrestazione::riempiValori()
{
    // Read before the rows are removed, because emptying the model also loses the current index.
    const int corrente = gValori->currentIndex().row();
    m_modValori->removeRows(0, m_modValori->rowCount());
    for (const ValoreRiferimento &v : std::as_const(Scheda.Valori))
        m_modValori->appendRow({cellaFissa(SessoStr(v)), cellaFissa(EtaStr(v, Liste)), cellaFissa(ValoriDiRifStr(v, Scheda.Dati, Liste))});
    // Keeps the selection at the same position, held within the new range. With five values and
    // the last one deleted, the old row 4 is bounded to 3, the new last row; with no selection
    // before, -1 becomes 0.
    if (m_modValori->rowCount() > 0)
        gValori->setCurrentIndex(m_modValori->index(qBound(0, corrente, m_modValori->rowCount() - 1), 0));
    ColonnaAdattata sesso;
    sesso.colonna = 0;
    sesso.larghezzaMinima = 80;
    ColonnaAdattata valori;
    valori.colonna = 2;
    valori.elastica = true;
    AdattaColonne(gValori, {sesso, valori});
}

// Reads the texts from the model, not from m_disponibili, so the answer is what the grid shows.
QStringList TfrmModificaPrestazione::SottoesamiDisponibiliMostrati() const
{
    QStringList r;
    for (int i = 0; i < m_modDisponibili->rowCount(); ++i)
        r << m_modDisponibili->item(i)->text();
    return r;
}

QStringList TfrmModificaPrestazione::SottoesamiComponentiMostrati() const
{
    QStringList r;
    for (int i = 0; i < m_modComponenti->rowCount(); ++i)
        r << m_modComponenti->item(i)->text();
    return r;
}

// One list per row, in the order of the columns: sex, age, reference values.
QList<QStringList> TfrmModificaPrestazione::ValoriMostrati() const
{
    QList<QStringList> r;
    for (int i = 0; i < m_modValori->rowCount(); ++i)
        r << QStringList{m_modValori->item(i, 0)->text(), m_modValori->item(i, 1)->text(), m_modValori->item(i, 2)->text()};
    return r;
}

void TfrmModificaPrestazione::sbAggiungiSottoesameClick()
{
    // With no current index row() is -1, so an empty grid ends here and nothing is marked as
    // modified.
    const int riga = gSottoesamiDisponibili->currentIndex().row();
    if (riga < 0 || riga >= m_disponibili.size())
        return;
    Scheda.AggiungiSottoesame(m_disponibili[riga]);
    Modificato = true;
    // Both grids are rebuilt, because the available list is asked of Scheda again once its
    // components have changed.
    riempiComponenti();
    AggiornaEsamiDisponibili();
}

void TfrmModificaPrestazione::sbTogliSottoesameClick()
{
    const int riga = gSottoesamiComponenti->currentIndex().row();
    if (riga < 0 || riga >= Scheda.Sottoesami.size())
        return;
    // Changes only the pending composition; the archive is untouched until Salva.
    Scheda.RimuoviSottoesame(riga);
    Modificato = true;
    riempiComponenti();
    AggiornaEsamiDisponibili();
}

// Common path for a new value (-1) and an existing one. The editor receives Scheda.Valori itself
// and changes it in place, so after a confirmation only the mark and the grid remain to be
// updated; without one, nothing here changes.
void TfrmModificaPrestazione::apriValore(int riga)
{
    if (ApriEditorValoreRiferimento(this, m_db, Scheda.Dati, Scheda.Valori, riga)) {
        Modificato = true;
        riempiValori();
        // The editor appends a new value, so it is the last row; riempiValori alone would have
        // kept the earlier selection. With three values before, the fourth, at row 3, is selected.
        if (riga < 0 && m_modValori->rowCount() > 0)
            gValori->setCurrentIndex(m_modValori->index(m_modValori->rowCount() - 1, 0));
    }
}

void TfrmModificaPrestazione::sbNuovoClick()
{
    apriValore(-1);
}

void TfrmModificaPrestazione::sbApriClick()
{
    // Also reached by a double click on the grid. The range check keeps a missing selection from
    // passing -1, which apriValore would take as a request for a new value.
    const int riga = gValori->currentIndex().row();
    if (riga < 0 || riga >= Scheda.Valori.size())
        return;
    apriValore(riga);
}

void TfrmModificaPrestazione::sbEliminaClick()
{
    const int riga = gValori->currentIndex().row();
    if (riga < 0 || riga >= Scheda.Valori.size())
        return;
    if (MessaggioDlg(kEliminaValori, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // Removed from the pending list only, so leaving the window without saving keeps the value in
    // the archive. riempiValori then selects the row that took its place, or the new last one.
    Scheda.Valori.removeAt(riga);
    Modificato = true;
    riempiValori();
}

// Stops at the first problem, brings its page forward and puts the focus on the control to
// correct. On success it also completes Scheda.Dati with the fee, so it must run before
// Scheda.Salva.
bool TfrmModificaPrestazione::ValidazioneGenerale()
{
    const QString tipologia = ControllaTipologiaRisultati(Scheda.Dati);
    // The text returned serves both as the message and as the reason: kMancaUnita leads to the
    // unit's drop-down, any other text to the group's.
    if (!tipologia.isEmpty()) {
        MostraMessaggio(tipologia);
        PageControl->setCurrentWidget(tsValori);
        (tipologia == kMancaUnita ? cbUDM : cbGruppo)->setFocus();
        return false;
    }
    qint64 tariffa = 0;
    // Parsed into a local variable, so a text that can't be read leaves the fee in Scheda as it
    // was.
    if (!LeggiImporto(edTariffa->text(), tariffa)) {
        MessaggioDlg(kTariffaNonValida, mtWarning, mbOK, 0);
        PageControl->setCurrentWidget(tsGenerale);
        edTariffa->setFocus();
        return false;
    }
    Scheda.Dati.Tariffa = tariffa;
    return true;
}

// Returns true only when the service has been written; false covers both a failed validation and a
// refused or failed save, each already explained to the user.
bool TfrmModificaPrestazione::Salva()
{
    if (!ValidazioneGenerale())
        return false;
    const EsitoSalvataggio esito = Scheda.Salva();
    // Only a database error is shown as an error; the other outcomes are warnings, carrying the
    // message prepared by Scheda.
    if (!esito.riuscito()) {
        // The edits stay in the window.
        MessaggioDlg(esito.messaggio, esito.tipo == EsitoSalvataggio::ErroreDatabase ? mtError : mtWarning, mbOK, 0);
        return false;
    }
    return true;
}
