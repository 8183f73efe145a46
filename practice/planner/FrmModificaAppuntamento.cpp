/*
 * Edits one appointment in a modal window, either an existing row or a new one that is put in the
 * archive as soon as the window is built. ImpostaControlli loads m_valori and the row as read,
 * m_letta, and fills the controls from them. Confirming goes through ValidazioneGenerale, which
 * copies the controls back into m_valori, and then AggiornaDati, which writes them against
 * m_letta. Giving up a new appointment deletes its row, and the destructor does so when the window
 * goes without either outcome. Salvato is what tells the caller that something was stored.
 */
#include "practice/planner/FrmModificaAppuntamento.h"
#include "practice/planner/FrmSelezionePaziente.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kDataNonCorretta = QStringLiteral("La data non è corretta !");
const QString kDurataMancante = QStringLiteral("E' necessario inserire la durata dell'appuntamento !");
const QString kDurataFuoriLimiti = QStringLiteral("La durata deve essere compresa tra 1 e 1440 minuti !");
const QString kPazienteMancante = QStringLiteral("E' necessario inserire il nome del paziente !");
} // namespace

TfrmModificaAppuntamento::TfrmModificaAppuntamento(const RichiestaAppuntamento &richiesta, QSqlDatabase db,
                                                   QWidget *parent)
    : TDialogoModifica(parent), InModifica(richiesta.idAppuntamento > 0), m_archivio(std::move(db)), m_richiesta(richiesta)
{
    setObjectName(QStringLiteral("frmModificaAppuntamento"));
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    // The controls and their connections must exist before ImpostaControlli fills them. For a new
    // appointment that second call also writes to the archive, so building this object is not free
    // of effects.
    creaControlli();
    ImpostaControlli();
}

TfrmModificaAppuntamento::~TfrmModificaAppuntamento()
{
    // A new appointment never confirmed does not outlive its window, however
    // the window went.
    // Not when another workstation has changed it meanwhile: the row is then
    // its work as much as this window's.
    if (m_aperto && !InModifica && !Salvato && !Chiusa() && m_valori.IDAppuntamento > 0) {
        // The outcome is not looked at: a row kept because someone else changed it is a wanted
        // result here, and the window is already going.
        bool altrove = false;
        m_archivio.Elimina(m_letta, &altrove);
    }
}

void TfrmModificaAppuntamento::creaControlli()
{
    deDataInizio = CreaEditData(this);
    deDataInizio->setObjectName(QStringLiteral("deDataInizio"));
    deDataInizio->setMaximumWidth(100);
    teOraInizio = new QTimeEdit(this);
    teOraInizio->setObjectName(QStringLiteral("teOraInizio"));
    teOraInizio->setDisplayFormat(QStringLiteral("HH:mm"));
    cbDurata = new QComboBox(this);
    cbDurata->setObjectName(QStringLiteral("cbDurata"));
    // Lengths other than the six offered can be typed, and NoInsert keeps them out of the list.
    // The validator below limits just the kind and number of characters: 0 and 99999 both pass it,
    // so the check for 1 to 1440 minutes belongs to ValidazioneGenerale.
    cbDurata->setEditable(true);
    cbDurata->setInsertPolicy(QComboBox::NoInsert);
    cbDurata->addItems({QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("45"), QStringLiteral("60"),
                        QStringLiteral("90"), QStringLiteral("120")});
    // Digits only: any other key is ignored.
    cbDurata->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), cbDurata));
    DBRisorsa = new QComboBox(this);
    DBRisorsa->setObjectName(QStringLiteral("DBRisorsa"));
    DBMedico = new QComboBox(this);
    DBMedico->setObjectName(QStringLiteral("DBMedico"));
    DBTipoAppuntamento = new QComboBox(this);
    DBTipoAppuntamento->setObjectName(QStringLiteral("DBTipoAppuntamento"));
    bePaziente = new QLineEdit(this);
    bePaziente->setObjectName(QStringLiteral("bePaziente"));
    btPaziente = new QToolButton(this);
    btPaziente->setObjectName(QStringLiteral("btPaziente"));
    btPaziente->setText(QStringLiteral("..."));
    cbPazienteInArchivio = new QCheckBox(QStringLiteral("Paziente in archivio"), this);
    cbPazienteInArchivio->setObjectName(QStringLiteral("cbPazienteInArchivio"));
    DBNota = new QPlainTextEdit(this);
    DBNota->setObjectName(QStringLiteral("DBNota"));
    // Tab moves on to the next control instead of putting a tab character in the note.
    DBNota->setTabChangesFocus(true);
    DBNota->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBFlash = new QCheckBox(QStringLiteral("Flash"), this);
    DBFlash->setObjectName(QStringLiteral("DBFlash"));
    DBAllarme = new QCheckBox(QStringLiteral("Allarme"), this);
    DBAllarme->setObjectName(QStringLiteral("DBAllarme"));
    seAvvertiPrima = new QSpinBox(this);
    seAvvertiPrima->setObjectName(QStringLiteral("seAvvertiPrima"));
    cbAvvertiMOG = new QComboBox(this);
    cbAvvertiMOG->setObjectName(QStringLiteral("cbAvvertiMOG"));
    // The order must stay that of UnitaAvviso, because the index is converted straight to the enum
    // and back.
    cbAvvertiMOG->addItems({QStringLiteral("Minuti"), QStringLiteral("Ore"), QStringLiteral("Giorni")});
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Otherwise Annulla would become the default button while it has the focus, and Enter would
    // give the appointment up.
    btAnnulla->setAutoDefault(false);

    auto *quando = new QHBoxLayout;
    quando->addWidget(new QLabel(QStringLiteral("Data"), this));
    quando->addWidget(deDataInizio);
    quando->addWidget(new QLabel(QStringLiteral("Ora"), this));
    quando->addWidget(teOraInizio);
    quando->addWidget(new QLabel(QStringLiteral("Durata"), this));
    quando->addWidget(cbDurata);
    quando->addWidget(new QLabel(QStringLiteral("min."), this));
    quando->addStretch(1);

    auto *paziente = new QHBoxLayout;
    paziente->setSpacing(0);
    paziente->addWidget(bePaziente, 1);
    paziente->addWidget(btPaziente);

    auto *griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Risorsa"), this), 0, 0);
    griglia->addWidget(DBRisorsa, 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Appuntamento del Dott."), this), 1, 0);
    griglia->addWidget(DBMedico, 1, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Tipo Appuntamento"), this), 2, 0);
    griglia->addWidget(DBTipoAppuntamento, 2, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Paziente"), this), 3, 0);
    griglia->addLayout(paziente, 3, 1);
    griglia->addWidget(cbPazienteInArchivio, 4, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Descrizione"), this), 5, 0, Qt::AlignTop);
    griglia->addWidget(DBNota, 5, 1);
    griglia->setColumnStretch(1, 1);

    auto *avviso = new QHBoxLayout;
    avviso->addWidget(DBFlash);
    avviso->addSpacing(20);
    avviso->addWidget(DBAllarme);
    avviso->addWidget(new QLabel(QStringLiteral("Avverti"), this));
    avviso->addWidget(seAvvertiPrima);
    avviso->addWidget(cbAvvertiMOG);
    avviso->addWidget(new QLabel(QStringLiteral("prima"), this));
    avviso->addStretch(1);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(quando);
    layout->addLayout(griglia, 1);
    layout->addLayout(avviso);
    layout->addLayout(pulsanti);
    resize(520, 420);

    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaAppuntamento::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaAppuntamento::btAnnullaClick);
    connect(btPaziente, &QToolButton::clicked, this, &TfrmModificaAppuntamento::bePazientePropertiesButtonClick);
    connect(cbPazienteInArchivio, &QCheckBox::toggled, this, [this] { cbPazienteInArchivioClick(); modificato(); });
    connect(DBAllarme, &QCheckBox::toggled, this, [this] { DBAllarmeClick(); modificato(); });
    // No call to modificato() here, unlike the two connections above: the handler makes it itself.
    connect(cbAvvertiMOG, &QComboBox::currentIndexChanged, this, [this] { cbAvvertiMOGPropertiesChange(); });
    connect(deDataInizio, &QLineEdit::editingFinished, this, &TfrmModificaAppuntamento::deDataInizioPropertiesValidate);
    // textEdited is not sent for text set by the program, so it takes the user's own typing to
    // allow another warning about the date.
    connect(deDataInizio, &QLineEdit::textEdited, this, [this] { m_dataSegnalata = false; });

    const auto cambio = [this] { modificato(); };
    connect(deDataInizio, &QLineEdit::textChanged, this, cambio);
    connect(teOraInizio, &QTimeEdit::timeChanged, this, cambio);
    connect(cbDurata, &QComboBox::currentTextChanged, this, cambio);
    for (QComboBox *c : {DBRisorsa, DBMedico, DBTipoAppuntamento})
        connect(c, &QComboBox::currentIndexChanged, this, cambio);
    connect(bePaziente, &QLineEdit::textChanged, this, cambio);
    connect(DBNota, &QPlainTextEdit::textChanged, this, cambio);
    connect(DBFlash, &QCheckBox::toggled, this, cambio);
    connect(seAvvertiPrima, &QSpinBox::valueChanged, this, cambio);
}

// Filling the controls from the archive sends the same signals as the user's edits. m_impostazione
// tells the two apart, so that opening an appointment does not count as changing it.
void TfrmModificaAppuntamento::modificato()
{
    if (!m_impostazione)
        Modificato = true;
}

// An id missing from the list gives index -1 and an empty combo. ValidazioneGenerale relies on
// this: at -1 it keeps the id already in m_valori.
void TfrmModificaAppuntamento::selezionaVoce(QComboBox *combo, int id)
{
    combo->setCurrentIndex(combo->findData(id));
}

// Loads or creates the appointment, then shows it. The early returns lower m_impostazione but
// leave m_aperto false, and with that the destructor has no row to delete.
void TfrmModificaAppuntamento::ImpostaControlli()
{
    m_impostazione = true;
    // The text is what the combo shows and the id goes along as item data, which is what
    // selezionaVoce searches. The first item added becomes current by itself, so the stored choice
    // has to be selected after filling.
    const auto riempi = [](QComboBox *combo, const QList<VoceElenco> &voci) {
        combo->clear();
        for (const VoceElenco &v : voci)
            combo->addItem(v.second, v.first);
    };
    riempi(DBRisorsa, m_archivio.Risorse());
    riempi(DBMedico, m_archivio.Medici());
    riempi(DBTipoAppuntamento, m_archivio.TipiAppuntamento());

    QString errore;
    if (InModifica) {
        setWindowTitle(QStringLiteral("Modifica Appuntamento"));
        bool trovato = false;
        if (!m_archivio.Leggi(m_richiesta.idAppuntamento, &m_valori, &m_letta, &trovato, &errore)) {
            MessaggioDlg(QStringLiteral("Impossibile leggere l'appuntamento:\n%1").arg(errore), mtError, mbOK, 0);
            m_impostazione = false;
            return;
        }
        if (!trovato) {
            MessaggioDlg(QStringLiteral("L'appuntamento non esiste più: è stato eliminato da un'altra postazione."),
                         mtWarning, mbOK, 0);
            m_impostazione = false;
            return;
        }
        // A new appointment still being typed in another program is that
        // editor's: what it would save here would be lost there, or the
        // other way round.
        Postazione chi;
        if (MarcaTrattenutaAltrove(m_letta.valore(QLatin1String(kColonnaDaConfermare)).toString(), &chi)) {
            MessaggioDlg(QStringLiteral("Impossibile aprire l'appuntamento: è in compilazione in questo momento %1. "
                                        "Potrà essere aperto dopo che sarà stato confermato o annullato %2.")
                             .arg(DoveTrattenuta(chi), LaDoveTrattenuta(chi)),
                         mtWarning, mbOK, 0);
            m_impostazione = false;
            return;
        }
        // A patient no longer in the archive shows the name stored with the
        // appointment, typed as free text.
        const QString nominativo = m_archivio.NominativoPaziente(m_valori.IDPaziente);
        // No name found means a patient typed as free text or one since removed from the archive.
        // In both cases the box is unticked and Titolo can be edited, and confirming like that
        // stores -1 as the patient's id.
        const bool inArchivio = !nominativo.trimmed().isEmpty();
        cbPazienteInArchivio->setChecked(inArchivio);
        bePaziente->setText(inArchivio ? nominativo : m_valori.Titolo);
        IDPazienteScelto = m_valori.IDPaziente;
    } else {
        setWindowTitle(QStringLiteral("Nuovo Appuntamento"));
        m_valori = Appuntamento();
        m_valori.IDRisorsa = m_richiesta.idRisorsa;
        m_valori.Inizio = m_richiesta.inizio;
        m_valori.Fine = m_richiesta.fine;
        int medico = 0;
        bool trovata = false;
        m_archivio.MedicoDellaRisorsa(m_richiesta.idRisorsa, &medico, &trovata);
        // The resource's own physician comes first. When the resource is not found, the current
        // physician is proposed instead.
        m_valori.IDMedico = trovata ? medico : IDMedicoCorrente;
        // Stored at once: the slot is taken while the user fills it in.
        if (!m_archivio.Inserisci(&m_valori, &m_letta, &errore)) {
            MessaggioDlg(QStringLiteral("Impossibile registrare l'appuntamento:\n%1").arg(errore), mtError, mbOK, 0);
            m_impostazione = false;
            return;
        }
        // A new appointment starts as one for an archive patient with none chosen yet. The name is
        // empty, so ValidazioneGenerale refuses it until one is picked or the box is unticked and
        // a name typed.
        IDPazienteScelto = -1;
        bePaziente->clear();
        cbPazienteInArchivio->setChecked(true);
    }
    // From here on the row is in the archive and m_letta holds it as read. A new one must end
    // either saved or deleted, and this flag lets the destructor see to it.
    m_aperto = true;

    selezionaVoce(DBRisorsa, m_valori.IDRisorsa);
    selezionaVoce(DBMedico, m_valori.IDMedico);
    selezionaVoce(DBTipoAppuntamento, m_valori.IDTipoAppuntamento);
    DBNota->setPlainText(m_valori.Testo);
    DBFlash->setChecked(m_valori.Flash);
    DBAllarme->setChecked(m_valori.Promemoria);

    // A row without a valid start is shown as today at midnight, so that the date and time boxes
    // have something to show.
    const QDateTime inizio = m_valori.Inizio.isValid() ? m_valori.Inizio : QDateTime(Oggi(), QTime(0, 0));
    MostraDataInEdit(deDataInizio, inizio.date());
    teOraInizio->setTime(inizio.time());
    // The whole length, days included: reopening shows what was stored.
    cbDurata->setEditText(QString::number(DurataAppuntamento(m_valori.Inizio, m_valori.Fine)));

    const AvvisoPrima avviso = InModifica ? LeggiAvvisoPrima(m_valori.Inizio, m_valori.AvvertiInData) : AvvisoPrima();
    cbAvvertiMOG->setCurrentIndex(int(avviso.unita));
    // Called directly because setCurrentIndex sends no signal when the index stays the same, as it
    // does for minutes. The range must be set before the amount below, or the amount would be cut
    // to the range of another unit.
    cbAvvertiMOGPropertiesChange();
    seAvvertiPrima->setValue(avviso.quantita);
    // These two are called directly for the same reason: a check box set to the state it already
    // has sends nothing, and the controls that depend on it would keep their initial look.
    DBAllarmeClick();
    cbPazienteInArchivioClick();
    m_impostazione = false;
    // Set last, once the filling is over. An existing appointment starts unchanged, while a new
    // one counts as modified before anything is typed.
    Modificato = !InModifica;
}

void TfrmModificaAppuntamento::deDataInizioPropertiesValidate()
{
    // A date typed whole but impossible is said when the box is left, once
    // for each typing; not when the user leaves for "Annulla", which gives
    // everything up anyway.
    if (m_dataSegnalata || QApplication::focusWidget() == btAnnulla)
        return;
    // The empty function means that the date is just checked here. ValidazioneGenerale makes the
    // same call with a function that takes the value.
    if (ValidaEMemorizzaData(deDataInizio, [](const QVariant &) {}, true))
        return;
    // Set before the message, because the box takes the focus away and editingFinished can come
    // again while it is open.
    m_dataSegnalata = true;
    MessaggioDlg(kDataNonCorretta, mtWarning, mbOK, 0);
    deDataInizio->setFocus();
}

// Also called while the controls are being filled, when modificato() has no effect. An index of -1
// is bound to 0 and treated as minutes.
void TfrmModificaAppuntamento::cbAvvertiMOGPropertiesChange()
{
    // A range that no longer holds the amount moves it to the nearest limit.
    const auto unita = UnitaAvviso(qBound(0, cbAvvertiMOG->currentIndex(), 2));
    seAvvertiPrima->setRange(MinimoAvviso(unita), MassimoAvviso(unita));
    modificato();
}

void TfrmModificaAppuntamento::DBAllarmeClick()
{
    // Disabled boxes keep their values, and ValidazioneGenerale still reads them to work out the
    // alarm time.
    seAvvertiPrima->setEnabled(DBAllarme->isChecked());
    cbAvvertiMOG->setEnabled(DBAllarme->isChecked());
}

// Switching changes how the name is entered and leaves both the text and IDPazienteScelto alone.
// Which of them counts is settled when confirming.
void TfrmModificaAppuntamento::cbPazienteInArchivioClick()
{
    // An archive patient is chosen, never typed.
    const bool archivio = cbPazienteInArchivio->isChecked();
    bePaziente->setReadOnly(archivio);
    btPaziente->setVisible(archivio);
}

void TfrmModificaAppuntamento::bePazientePropertiesButtonClick()
{
    TfrmSelezionePaziente scelta(this);
    // The current choice goes in and the new one comes out through the same field. At -1 nothing
    // changes here; otherwise id and name are replaced together, so that they speak of the same
    // patient.
    scelta.PazienteScelto = IDPazienteScelto;
    scelta.exec();
    if (scelta.PazienteScelto != -1) {
        IDPazienteScelto = scelta.PazienteScelto;
        bePaziente->setText(scelta.NominativoScelto);
    }
}

// Makes its checks first and copies afterwards: a refusal returns before m_valori is touched. A
// refusal also tells the user why and puts the focus on the control to correct.
bool TfrmModificaAppuntamento::ValidazioneGenerale()
{
    QVariant data;
    if (!ValidaEMemorizzaData(deDataInizio, [&data](const QVariant &v) { data = v; }, true)) {
        MessaggioDlg(kDataNonCorretta, mtWarning, mbOK, 0);
        deDataInizio->setFocus();
        return false;
    }
    const QString durata = cbDurata->currentText().trimmed();
    if (data.isNull() || durata.isEmpty()) {
        MessaggioDlg(kDurataMancante, mtWarning, mbOK, 0);
        cbDurata->setFocus();
        return false;
    }
    bool ok = false;
    const int minuti = durata.toInt(&ok);
    // Both limits are allowed: 1 and 1440 pass, 0 and 1441 do not.
    if (!ok || minuti < 1 || minuti > kDurataMassima) {
        MessaggioDlg(kDurataFuoriLimiti, mtWarning, mbOK, 0);
        cbDurata->setFocus();
        return false;
    }
    if (bePaziente->text().trimmed().isEmpty()) {
        MessaggioDlg(kPazienteMancante, mtWarning, mbOK, 0);
        bePaziente->setFocus();
        return false;
    }

    // The box decides, not the last choice made. After picking patient 42, unticking the box and
    // typing another name, IDPazienteScelto is still 42 but -1 is stored.
    m_valori.IDPaziente = cbPazienteInArchivio->isChecked() ? IDPazienteScelto : -1;
    m_valori.Titolo = bePaziente->text();
    m_valori.Testo = DBNota->toPlainText();
    // A resource, physician or kind the lists do not hold (deleted since)
    // stays as it was rather than becoming none.
    if (DBRisorsa->currentIndex() >= 0)
        m_valori.IDRisorsa = DBRisorsa->currentData().toInt();
    if (DBMedico->currentIndex() >= 0)
        m_valori.IDMedico = DBMedico->currentData().toInt();
    if (DBTipoAppuntamento->currentIndex() >= 0)
        m_valori.IDTipoAppuntamento = DBTipoAppuntamento->currentData().toInt();
    m_valori.Flash = DBFlash->isChecked();
    m_valori.Promemoria = DBAllarme->isChecked();
    // The box shows hours and minutes, so any seconds that came with the stored start are dropped:
    // 08:30:20 is written back as 08:30.
    const QTime ora = teOraInizio->time();
    m_valori.Inizio = QDateTime(data.toDate(), QTime(ora.hour(), ora.minute()));
    // The end is worked out and not edited, so moving the start keeps the length. 60 minutes from
    // 23:30 end at 00:30 of the next day.
    m_valori.Fine = FineAppuntamento(m_valori.Inizio, minuti);
    // Written with the alarm off too, so that switching it on later from the
    // planner rings at the time chosen here.
    AvvisoPrima avviso;
    avviso.quantita = seAvvertiPrima->value();
    avviso.unita = UnitaAvviso(qBound(0, cbAvvertiMOG->currentIndex(), 2));
    // Counted from the new start, so an appointment that is moved takes its alarm along. With 2
    // hours before a start at 10:00 it is set for 08:00.
    m_valori.AvvertiInData = MomentoAvviso(m_valori.Inizio, avviso);
    return true;
}

// With salva true it writes m_valori, which ValidazioneGenerale must have filled first. With false
// it deletes a new row and writes nothing for an existing one. It returns false just for a failed
// save, and Modificato then stays as it was.
bool TfrmModificaAppuntamento::AggiornaDati(bool salva)
{
    QString errore;
    bool altrove = false;
    if (salva) {
        if (!m_archivio.Salva(m_valori, &m_letta, &altrove, &errore)) {
            // Changed or deleted elsewhere since this window read it: nothing
            // is written and the edits stay on screen.
            if (altrove)
                MessaggioDlg(errore, mtWarning, mbOK, 0);
            else
                MessaggioDlg(QStringLiteral("Impossibile salvare l'appuntamento:\n%1").arg(errore), mtError, mbOK, 0);
            return false;
        }
        // Keeps the destructor from deleting the new row, and lets ApriModificaAppuntamento hand
        // out its id.
        Salvato = true;
    } else if (!InModifica && m_valori.IDAppuntamento > 0) {
        // The new appointment given up goes, unless another workstation has
        // changed it meanwhile; the window closes either way.
        if (!m_archivio.Elimina(m_letta, &altrove, &errore))
            MessaggioDlg(altrove ? errore : QStringLiteral("Impossibile eliminare l'appuntamento:\n%1").arg(errore),
                         altrove ? mtWarning : mtError, mbOK, 0);
    }
    Modificato = false;
    return true;
}

bool TfrmModificaAppuntamento::Salva()
{
    // The order matters: nothing is written unless the checks pass, and it is they that bring the
    // controls' values into m_valori.
    return ValidazioneGenerale() && AggiornaDati(true);
}

void TfrmModificaAppuntamento::Scarta()
{
    AggiornaDati(false);
}

void TfrmModificaAppuntamento::RispostaSi()
{
    // Saved all the same, but the window reports its closing as a cancel.
    Conferma(Rejected);
}

void TfrmModificaAppuntamento::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Centred at the first showing; a later one leaves the window where the user has moved it.
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

bool ApriModificaAppuntamento(const RichiestaAppuntamento &richiesta, QWidget *genitore, qint64 *idAppuntamento)
{
    // Cleared before anything can fail, so that a caller reads 0 whenever nothing was saved.
    if (idAppuntamento)
        *idAppuntamento = 0;
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return false;
    TfrmModificaAppuntamento editor(richiesta, frmDatiStile->cnCartellaClinica(), genitore);
    // The constructor has already tried to read or insert the row and has shown its own message on
    // failure, so this return stays silent.
    if (!editor.Aperto())
        return false;
    editor.exec();
    // Salvato is asked and not the result of exec(), because RispostaSi saves and still closes as
    // Rejected. Leaving the function destroys the editor, and its destructor then removes a new
    // row left undecided.
    if (editor.Salvato && idAppuntamento)
        *idAppuntamento = editor.IDAppuntamento();
    return editor.Salvato;
}
