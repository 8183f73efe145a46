/*
 * Builds the planner's settings dialog and moves its values between the controls, the ini file and
 * the resource archive. The constructor lays out the widgets, reads doctors and resources, fills
 * the controls and only then connects their change signals to the shared modified flag. Adding and
 * deleting resources touches the table and a list of pending ids, while the archive is written by
 * the save step alone. That step validates the hours, stores the resources, reloads them to pick
 * up new ids and then writes the settings file. A loading flag keeps programmatic filling from
 * counting as an edit.
 */
#include "practice/planner/FrmPlannerSettings.h"
#include "core/avvio/Globali.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "core/finestre/ElencoVuoto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Role under which column 0 keeps the resource id; 0 marks a row that the archive does not hold
// yet.
constexpr int kRuoloId = Qt::UserRole;
// Monday first, so that a row of the list is also the index into giorniLiberi (0 = Monday, 6 =
// Sunday).
const char *const kGiorni[] = {"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"};
} // namespace


TfrmPlannerSettings::TfrmPlannerSettings(const QSqlDatabase &db, const QString &percorsoIni, QWidget *parent)
    : TDialogoModifica(parent), m_archivio(db), m_percorsoIni(percorsoIni)
{
    setWindowTitle(QStringLiteral("Personalizzazione degli appuntamenti"));
    CollegaAiuto(this, kContestoAiuto);
    resize(720, 520);

    m_giorniLiberi = new QListWidget(this);
    m_giorniLiberi->setObjectName(QStringLiteral("clGiorniLiberi"));
    for (const char *giorno : kGiorni) {
        auto *item = new QListWidgetItem(QString::fromUtf8(giorno), m_giorniLiberi);
        // Without the selectable and editable flags a day can only be ticked, and its name stays
        // fixed.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto *gruppoGiorni = new QGroupBox(QStringLiteral("Giorni liberi"), this);
    (new QVBoxLayout(gruppoGiorni))->addWidget(m_giorniLiberi);

    auto *gruppoVista = new QGroupBox(QStringLiteral("Visualizzazione"), this);
    m_perGiorno = new QRadioButton(QStringLiteral("Raggruppa per giorno"), gruppoVista);
    m_perRisorsa = new QRadioButton(QStringLiteral("Raggruppa per risorsa"), gruppoVista);
    m_barra = new QCheckBox(QStringLiteral("Mostra grafico ore impegnate"), gruppoVista);
    m_nascondi = new QCheckBox(QStringLiteral("Nascondi giorni liberi"), gruppoVista);
    auto *vista = new QVBoxLayout(gruppoVista);
    vista->addWidget(m_perGiorno);
    vista->addWidget(m_perRisorsa);
    vista->addWidget(m_barra);
    vista->addWidget(m_nascondi);

    auto *gruppoOrario = new QGroupBox(QStringLiteral("Orario di lavoro"), this);
    m_inizio = new QTimeEdit(gruppoOrario);
    m_inizio->setDisplayFormat(QStringLiteral("HH:mm"));
    m_fine = new QTimeEdit(gruppoOrario);
    m_fine->setDisplayFormat(QStringLiteral("HH:mm"));
    m_intervalli = new QComboBox(gruppoOrario);
    // The same list leggi() checks the file's text against, so the value it returns has a matching
    // entry to select.
    m_intervalli->addItems(ImpostazioniPlanner::elencoIntervalli());
    auto *orario = new QFormLayout(gruppoOrario);
    orario->addRow(QStringLiteral("Inizio"), m_inizio);
    orario->addRow(QStringLiteral("Fine"), m_fine);
    orario->addRow(QStringLiteral("Intervalli"), m_intervalli);

    auto *gruppoRisorse = new QGroupBox(QStringLiteral("Risorse"), this);
    m_risorse = new QTableWidget(0, 2, gruppoRisorse);
    MostraTestoElencoVuoto(m_risorse);
    m_risorse->setHorizontalHeaderLabels({QStringLiteral("Descrizione della Risorsa"), QStringLiteral("Medico associato")});
    m_risorse->horizontalHeader()->setStretchLastSection(true);
    m_risorse->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_risorse->verticalHeader()->hide();
    m_risorse->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_risorse->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *nuova = new QPushButton(QStringLiteral("Nuovo"), gruppoRisorse);
    nuova->setToolTip(QStringLiteral("Nuova risorsa"));
    auto *elimina = new QPushButton(QStringLiteral("Elimina"), gruppoRisorse);
    elimina->setToolTip(QStringLiteral("Elinina la risorsa selezionata"));
    auto *pulsantiRisorse = new QHBoxLayout;
    pulsantiRisorse->addWidget(nuova);
    pulsantiRisorse->addWidget(elimina);
    pulsantiRisorse->addStretch(1);
    auto *risorse = new QVBoxLayout(gruppoRisorse);
    risorse->addWidget(m_risorse, 1);
    risorse->addLayout(pulsantiRisorse);

    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("btConferma"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(annulla);

    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(gruppoGiorni);
    sinistra->addWidget(gruppoVista);
    sinistra->addWidget(gruppoOrario);
    auto *corpo = new QHBoxLayout;
    corpo->addLayout(sinistra);
    corpo->addWidget(gruppoRisorse, 1);
    auto *tutto = new QVBoxLayout(this);
    tutto->addLayout(corpo, 1);
    tutto->addLayout(pulsanti);

    QString errore;
    // Must come before the first aggiungiRiga(), which fills each row's combo box from m_medici.
    m_medici = m_archivio.medici(&errore);
    const QList<RisorsaAppuntamenti> righe = m_archivio.risorse(&errore);
    if (!errore.isEmpty())
        MessaggioDlg(QStringLiteral("Impossibile leggere le risorse.\n") + errore, mtError, mbOK, 0);
    m_caricamento = true;
    for (const RisorsaAppuntamenti &r : righe)
        aggiungiRiga(r);
    m_caricamento = false;
    // Runs after the rows are in, because it ends by clearing Modificato and the window must open
    // unmodified.
    ImpostaControlli();

    connect(m_giorniLiberi, &QListWidget::itemChanged, this, &TfrmPlannerSettings::cambiato);
    // One of the two radio buttons is enough: they are auto-exclusive siblings, so choosing either
    // one toggles this one.
    connect(m_perGiorno, &QRadioButton::toggled, this, &TfrmPlannerSettings::cambiato);
    connect(m_barra, &QCheckBox::toggled, this, &TfrmPlannerSettings::cambiato);
    connect(m_nascondi, &QCheckBox::toggled, this, &TfrmPlannerSettings::cambiato);
    connect(m_inizio, &QTimeEdit::timeChanged, this, &TfrmPlannerSettings::cambiato);
    connect(m_fine, &QTimeEdit::timeChanged, this, &TfrmPlannerSettings::cambiato);
    connect(m_intervalli, &QComboBox::currentIndexChanged, this, &TfrmPlannerSettings::cambiato);
    connect(m_risorse, &QTableWidget::itemChanged, this, &TfrmPlannerSettings::cambiato);
    connect(nuova, &QPushButton::clicked, this, &TfrmPlannerSettings::Nuova);
    connect(elimina, &QPushButton::clicked, this, &TfrmPlannerSettings::Elimina);
    connect(conferma, &QPushButton::clicked, this, &TfrmPlannerSettings::btConfermaClick);
    connect(annulla, &QPushButton::clicked, this, &TfrmPlannerSettings::btAnnullaClick);
}

// Common slot of the editable controls. Signals raised while m_caricamento is set come from code
// filling the controls and leave Modificato alone.
void TfrmPlannerSettings::cambiato()
{
    if (!m_caricamento)
        Modificato = true;
}

// Appends one row: the name with the id hidden in its item, and a combo box for the doctor. Used
// for stored resources and for new ones, which carry id 0.
void TfrmPlannerSettings::aggiungiRiga(const RisorsaAppuntamenti &r)
{
    const int riga = m_risorse->rowCount();
    m_risorse->insertRow(riga);
    auto *nome = new QTableWidgetItem(r.nome);
    nome->setData(kRuoloId, r.idRisorsa);
    m_risorse->setItem(riga, 0, nome);
    auto *medico = new QComboBox(m_risorse);
    // The empty first entry carries 0, meaning no associated doctor.
    medico->addItem(QString(), 0);
    for (const auto &[id, nominativo] : std::as_const(m_medici))
        medico->addItem(nominativo, id);
    // findData() gives -1 for an id that is not among the doctors; max() turns it into 0, the
    // empty entry.
    medico->setCurrentIndex(std::max(0, medico->findData(r.idMedicoAssociato)));
    // Connected after the initial choice, so that selecting the stored doctor is not taken for an
    // edit.
    connect(medico, &QComboBox::currentIndexChanged, this, &TfrmPlannerSettings::cambiato);
    // The table takes ownership of the combo box, which goes away with its row.
    m_risorse->setCellWidget(riga, 1, medico);
}

// Loads the file into the controls. A missing file still fills them, since leggi() falls back to
// defaults. The resources are not touched here.
void TfrmPlannerSettings::ImpostaControlli()
{
    m_caricamento = true;
    const ImpostazioniPlanner imp = ImpostazioniPlanner::leggi(m_percorsoIni, Oggi());
    for (int i = 0; i < 7; ++i)
        m_giorniLiberi->item(i)->setCheckState(imp.giorniLiberi[i] ? Qt::Checked : Qt::Unchecked);
    // Opposite values are set on the pair because an exclusive button cannot be unchecked
    // directly: checking one is what releases the other.
    m_perGiorno->setChecked(imp.raggruppaPerGiorno);
    m_perRisorsa->setChecked(!imp.raggruppaPerGiorno);
    m_barra->setChecked(imp.barraCompletamento);
    m_nascondi->setChecked(imp.nascondiGiorniLiberi);
    m_inizio->setTime(imp.inizio);
    m_fine->setTime(imp.fine);
    m_intervalli->setCurrentText(imp.intervalli);
    m_caricamento = false;
    // Cleared last, so that the values just loaded become the unmodified state.
    Modificato = false;
}

ImpostazioniPlanner TfrmPlannerSettings::AcquisisceControlli() const
{
    // The view state in the file is the planner's: read back, written as is.
    ImpostazioniPlanner imp = ImpostazioniPlanner::leggi(m_percorsoIni, Oggi());
    for (int i = 0; i < 7; ++i)
        imp.giorniLiberi[i] = m_giorniLiberi->item(i)->checkState() == Qt::Checked;
    imp.raggruppaPerGiorno = m_perGiorno->isChecked();
    imp.barraCompletamento = m_barra->isChecked();
    imp.nascondiGiorniLiberi = m_nascondi->isChecked();
    // Rebuilt from hour and minute because the editors show only HH:mm: a 09:30:45 read from the
    // file is written back as 09:30:00.
    imp.inizio = QTime(m_inizio->time().hour(), m_inizio->time().minute());
    imp.fine = QTime(m_fine->time().hour(), m_fine->time().minute());
    imp.intervalli = m_intervalli->currentText();
    return imp;
}

void TfrmPlannerSettings::Nuova()
{
    // Id 0 tells Salva() and Elimina() that the row is not stored yet. The current doctor is
    // preselected when present in the list.
    aggiungiRiga(RisorsaAppuntamenti{0, QString(), IDMedicoCorrente});
    Modificato = true;
    m_risorse->setCurrentCell(m_risorse->rowCount() - 1, 0);
    // Opens the name cell for typing at once, as the new row starts with an empty name.
    m_risorse->editItem(m_risorse->item(m_risorse->rowCount() - 1, 0));
}

// Takes the row out of the table and notes its id. The archive is only queried here; the deletion
// itself waits for Salva(), so cancelling the window keeps the resource.
void TfrmPlannerSettings::Elimina()
{
    // currentRow() is -1 when no cell is current.
    const int riga = m_risorse->currentRow();
    if (m_risorse->rowCount() == 0 || riga < 0)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare la Risorsa selezionata ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const int id = m_risorse->item(riga, 0)->data(kRuoloId).toInt();
    // A row added in this session has id 0: there is nothing in the archive to check or delete, so
    // it just leaves the table.
    if (id > 0) {
        // Its appointments would vanish from every column: refused until
        // they are moved elsewhere or deleted.
        QString errore;
        // A check that fails counts as a refusal too: with a non-empty error the row stays, and
        // the error text is added under the message.
        if (m_archivio.risorsaHaAppuntamenti(id, &errore) || !errore.isEmpty()) {
            MessaggioDlg(errore.isEmpty() ? Appuntamenti::messaggioRisorsaConAppuntamenti()
                                          : Appuntamenti::messaggioRisorsaConAppuntamenti() + QLatin1Char('\n') + errore,
                         mtWarning, mbOK, 0);
            return;
        }
        m_eliminate << id;
    }
    m_risorse->removeRow(riga);
    // Set by hand, since removing a row does not pass through cambiato().
    Modificato = true;
}

// Refuses equal times as well as reversed ones: 09:00 to 09:00 leaves no hours to show, and
// leggi() would replace such a pair with 09:00 to 19:00.
bool TfrmPlannerSettings::Valida()
{
    if (m_fine->time() <= m_inizio->time()) {
        MessaggioDlg(QStringLiteral("L'ora di fine deve essere successiva all'ora di inizio !"), mtWarning, mbOK, 0);
        m_fine->setFocus();
        return false;
    }
    return true;
}

// Stores resources first and settings second, returning false at the first step that fails. The
// two writes are separate: when the second fails, the resources are already stored.
bool TfrmPlannerSettings::Salva()
{
    if (!Valida())
        return false;
    QList<RisorsaAppuntamenti> risorse;
    for (int riga = 0; riga < m_risorse->rowCount(); ++riga) {
        // A cell without a combo box gives a null pointer, saved as 0, no doctor.
        const auto *medico = qobject_cast<QComboBox *>(m_risorse->cellWidget(riga, 1));
        risorse << RisorsaAppuntamenti{m_risorse->item(riga, 0)->data(kRuoloId).toInt(), m_risorse->item(riga, 0)->text(),
                                       medico ? medico->currentData().toInt() : 0};
    }
    QString errore;
    if (!m_archivio.salvaRisorse(risorse, m_eliminate, &errore)) {
        // The refusal for a resource with appointments is already a full sentence for the user and
        // is shown as it is; other errors get an introduction.
        MessaggioDlg(errore.startsWith(Appuntamenti::messaggioRisorsaConAppuntamenti())
                         ? errore
                         : QStringLiteral("Impossibile salvare le risorse.\n") + errore,
                     mtWarning, mbOK, 0);
        return false;
    }
    // The rows now stored, new ones with their ids: a second "Conferma"
    // after a failure below must not add them again.
    m_eliminate.clear();
    // Refilling the table is no edit, but the settings are still unwritten, so the flag is carried
    // over the reload and cleared only once the file is saved.
    const bool modificato = Modificato;
    m_caricamento = true;
    m_risorse->setRowCount(0);
    for (const RisorsaAppuntamenti &r : m_archivio.risorse())
        aggiungiRiga(r);
    m_caricamento = false;
    Modificato = modificato;
    if (!AcquisisceControlli().scriviImpostazioni(m_percorsoIni, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile salvare le impostazioni del planner.\n") + errore, mtError, mbOK, 0);
        return false;
    }
    Modificato = false;
    return true;
}

// The qualified name is needed because this class declares its own Conferma() without arguments,
// which hides the base's.
void TfrmPlannerSettings::RispostaSi()
{
    // Saved all the same, but the window reports its closing as a cancel.
    TDialogoModifica::Conferma(Rejected);
}
