/*
 * Runs the backup window, from the choice of destination to the finished file or disc. A folder
 * backup packs the archives straight into the chosen folder and ends there; a disc first gets a
 * zip of its own, which CreaFileZip makes and Masterizza hands to the burner. The zip is made
 * inside btBackupClick, with events processed from its progress callback, while the disc write
 * goes on after Masterizza has returned and reports back through signals. The cancel and close
 * paths read m_zipInCorso and TimerProgress to learn which of the two is under way, and leave
 * their request in m_annullato.
 */
#include "core/backup/FrmBackup.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/backup/FileBackup.h"
#include "core/backup/Masterizzazione.h"
#include "core/backup/Residui.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "platform/CercaCartella.h"
#include "platform/Masterizzatore.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TfrmBackup::TfrmBackup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup Archivio Pazienti"));

    rbMasterizza = new QRadioButton(QStringLiteral("Masterizza i dati su CD o DVD"), this);
    cbMasterizzatore = new QComboBox(this);
    cbVelocita = new QComboBox(this);
    rbCopia = new QRadioButton(QStringLiteral("Copia i dati su disco rigido o altra periferica di backup"), this);
    edCartella = new QLineEdit(this);
    btSfoglia = new QToolButton(this);
    btSfoglia->setText(QStringLiteral("..."));
    pbProgresso = new QProgressBar(this);
    pbProgresso->setRange(0, 100);
    lbStato = new QLabel(this);
    btBackup = new QPushButton(QStringLiteral("Backup"), this);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    TimerProgress = new QTimer(this);
    TimerProgress->setInterval(1000);

    auto *disco = new QGridLayout;
    disco->addWidget(new QLabel(QStringLiteral("Masterizzatore"), this), 0, 0);
    disco->addWidget(cbMasterizzatore, 0, 1);
    disco->addWidget(new QLabel(QStringLiteral("Velocità"), this), 1, 0);
    disco->addWidget(cbVelocita, 1, 1);
    disco->setContentsMargins(20, 0, 0, 0);
    auto *cartella = new QHBoxLayout;
    cartella->addWidget(edCartella, 1);
    cartella->addWidget(btSfoglia);
    auto *cartellaRiquadro = new QVBoxLayout;
    cartellaRiquadro->setContentsMargins(20, 0, 0, 0);
    cartellaRiquadro->addWidget(new QLabel(QStringLiteral("Cartella destinata  a contenere il backup"), this));
    cartellaRiquadro->addLayout(cartella);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btBackup);
    pulsanti->addWidget(btAnnulla);
    auto *principale = new QVBoxLayout(this);
    principale->addWidget(rbMasterizza);
    principale->addLayout(disco);
    principale->addSpacing(8);
    principale->addWidget(rbCopia);
    principale->addLayout(cartellaRiquadro);
    principale->addSpacing(8);
    principale->addWidget(pbProgresso);
    principale->addWidget(lbStato);
    principale->addLayout(pulsanti);
    resize(480, sizeHint().height());

    edCartella->setText(CartellaUltimoBackup());
    pbProgresso->setValue(0);
    lbStato->clear();

    connect(btBackup, &QPushButton::clicked, this, &TfrmBackup::btBackupClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmBackup::btAnnullaClick);
    connect(btSfoglia, &QToolButton::clicked, this, &TfrmBackup::btSfogliaClick);
    connect(TimerProgress, &QTimer::timeout, this, &TfrmBackup::TimerProgressTimer);

    // The signals are connected before a drive can be selected or a write started, so no report of
    // the burner goes unheard.
    m_masterizzatore = CreaMasterizzatore();
    connect(m_masterizzatore.get(), &Masterizzatore::chiusuraTraccia, this, &TfrmBackup::chiusuraTraccia);
    connect(m_masterizzatore.get(), &Masterizzatore::scritturaTerminata, this, &TfrmBackup::scritturaTerminata);
    {
        CursoreAttesa attesa;
        for (const UnitaMasterizzatore &u : m_masterizzatore->unitaScrivibili())
            cbMasterizzatore->addItem(u.descrizione, u.dispositivo);
    }
    // The first item added makes itself current, but nothing is connected to the combo yet: the
    // speeds of the first drive are loaded by this one direct call.
    if (cbMasterizzatore->count() > 0) {
        cbMasterizzatore->setCurrentIndex(0);
        cbMasterizzatoreChange();
    }
    // Connected only now, so that filling the list above does not query a drive for each change of
    // the current item.
    connect(cbMasterizzatore, &QComboBox::currentIndexChanged, this, &TfrmBackup::cbMasterizzatoreChange);
    // The disc is the default; aggiornaAbilitazione then moves the choice to the folder when no
    // drive was found.
    rbMasterizza->setChecked(true);
    aggiornaAbilitazione();
}

// The window can go while a disc is still being written, after a cancel for instance, so the wait
// cursor is given back here if fineMasterizzazione has not done it.
TfrmBackup::~TfrmBackup()
{
    TimerProgress->stop();
    if (m_cursoreAttesa)
        QApplication::restoreOverrideCursor();
    // A write still under way is stopped before its source goes.
    m_masterizzatore.reset();
    // Left to themselves the members would go in reverse order of declaration, the zip before the
    // burner that reads it.
    liberaZipDisco();
}

// The zip goes before its lock: released first, the lock would let another instance take the zip
// for a leftover while it still exists. Calling this again with nothing held does no harm.
void TfrmBackup::liberaZipDisco()
{
    m_zipDisco.reset();
    m_bloccoZipDisco.reset();
}

QString TfrmBackup::fileZipTemporaneo() const
{
    return m_zipDisco ? m_zipDisco->fileName() : QString();
}

// Without a drive the disc choice is disabled and the folder one checked, which unchecks the other
// since both radio buttons share a parent.
void TfrmBackup::aggiornaAbilitazione()
{
    const bool unita = cbMasterizzatore->count() > 0;
    cbMasterizzatore->setEnabled(unita);
    rbMasterizza->setEnabled(unita);
    cbVelocita->setEnabled(unita);
    if (!unita)
        rbCopia->setChecked(true);
}

void TfrmBackup::cbMasterizzatoreChange()
{
    cbVelocita->clear();
    if (cbMasterizzatore->currentIndex() < 0)
        return;
    {
        CursoreAttesa attesa;
        // The drive is selected first, because the medium type and the speeds read below are those
        // of the selected one.
        m_masterizzatore->selezionaUnita(cbMasterizzatore->currentData().toString());
    }
    for (const VoceVelocita &v : ElencoVelocita(m_masterizzatore->tipoSupporto(), m_masterizzatore->velocitaScrittura()))
        cbVelocita->addItem(v.testo, v.velocita);
    // Index 0 exists even for a drive that reports no speeds: ElencoVelocita puts "Max" first in
    // any case.
    cbVelocita->setCurrentIndex(0);
}

void TfrmBackup::btSfogliaClick()
{
    edCartella->setText(SfogliaCartella(edCartella->text(), QDir::homePath()));
}

void TfrmBackup::btBackupClick()
{
    // Events are processed while the zip is made, so this slot could be entered again before its
    // first run has ended.
    if (m_zipInCorso || m_masterizzatore->inScrittura())
        return;
    // A request left from an earlier cancel would stop the new zip at its first check.
    m_annullato = false;
    if (!rbMasterizza->isChecked()) {
        const QString cartella = edCartella->text().trimmed();
        if (cartella.isEmpty() || !QDir(cartella).exists()) {
            MostraMessaggio(QStringLiteral("La cartella selezionata non esiste."));
            return;
        }
        // Remembered before anything is written there: should this backup
        // die half-way, the next start clears what it left in that folder.
        // A settings file that cannot be written does not stop the backup;
        // only that clearing waits for the next backup into the folder.
        if (gConfig)
            gConfig->MemorizzaUltimaCartellaBackup(cartella);
        if (CreaFileZip(PercorsoFileBackup(cartella, Oggi()))) {
            lbStato->setText(QStringLiteral("Backup completato"));
            MostraMessaggio(QStringLiteral("Il file di backup è stato scritto con successo nella cartella ") + cartella);
        }
        return;
    }
    // The disc is written from a zip of its own, a unique file in the user's
    // documents folder that goes as soon as the disc is done with.
    const QString cartellaZip = CartellaDocumentiVariante();
    // The temporary file cannot be created in a folder that does not exist; if this fails, open()
    // below fails too and the user is told there.
    QDir().mkpath(cartellaZip);
    // Its lock tells other instances, which remove such zips left by a
    // crash, that this one is in use.
    m_zipDisco = std::make_unique<QTemporaryFile>(ModelloZipDisco(cartellaZip));
    // The X's of the template become a real name only on opening, and the lock is named after
    // that, so the lock has to come second.
    const bool aperto = m_zipDisco->open();
    if (aperto)
        m_bloccoZipDisco = BloccaZipDisco(m_zipDisco->fileName());
    if (!aperto || !m_bloccoZipDisco) {
        // A file that did not open has no name yet, so the message shows its template instead.
        MostraMessaggio(QStringLiteral("Errore durante la creazione del file ")
                        + QDir::toNativeSeparators(aperto ? m_zipDisco->fileName() : m_zipDisco->fileTemplate())
                        + QStringLiteral(". Controllare che lo spazio su disco sia sufficiente.\n")
                        + (aperto ? QStringLiteral("Impossibile creare il file di blocco.") : m_zipDisco->errorString()));
        liberaZipDisco();
        return;
    }
    // Closing gives up the handle but keeps the file: the zip is written by name, and the file is
    // removed only when m_zipDisco is destroyed.
    m_zipDisco->close();
    // On success the zip now belongs to the disc write, and fineMasterizzazione releases it
    // however that ends.
    if (CreaFileZip(m_zipDisco->fileName()))
        Masterizza();
    else
        liberaZipDisco();
}

bool TfrmBackup::CreaFileZip(const QString &fileZip)
{
    CreazioneZip creazione;
    if (QFileInfo(CartellaTemp()).isDir())
        creazione.cartellaTemporanea = CartellaTemp();
    // Events handled in here may run btAnnullaClick or closeEvent, which set m_annullato; the
    // annullare callback below passes it on to crea().
    creazione.progresso = [this](int percento, const QString &nomeFile) {
        pbProgresso->setValue(percento);
        if (!nomeFile.isEmpty())
            lbStato->setText(QStringLiteral("Compressione del file ") + nomeFile);
        // The window repaints and "Annulla" can be pressed.
        QCoreApplication::processEvents();
    };
    creazione.annullare = [this] { return m_annullato; };
    m_zipInCorso = true;
    btBackup->setEnabled(false);
    const CreazioneZip::Esito esito = creazione.crea(CartellaArchivi(), fileZip);
    // Cleared before any message is shown: while it is set, "Annulla" and closing only leave a
    // request, and no zip would be running to notice it.
    m_zipInCorso = false;
    btBackup->setEnabled(true);
    switch (esito) {
    case CreazioneZip::Riuscita:
        return true;
    case CreazioneZip::Annullata:
        // Nothing was written: an earlier backup of the day is still whole.
        MostraMessaggio(QStringLiteral("Il backup è stato interrotto"));
        liberaZipDisco();
        TimerProgress->stop();
        // The base version closes the window at once; this class's reject() would go through
        // btAnnullaClick again.
        QDialog::reject();
        return false;
    case CreazioneZip::Fallita:
        break;
    }
    MostraMessaggio(QStringLiteral("Errore durante la creazione del file ") + QDir::toNativeSeparators(fileZip)
                    + QStringLiteral(". Controllare che lo spazio su disco sia sufficiente.\n") + creazione.errore());
    return false;
}

// Needs the finished zip in m_zipDisco. Every early exit calls fineMasterizzazione before its
// message, so the user reads it with the normal cursor and can try again; after a successful
// start, scritturaTerminata does that cleaning up.
void TfrmBackup::Masterizza()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked: the flag makes sure that this one is taken off exactly once,
    // by fineMasterizzazione or by the destructor.
    m_cursoreAttesa = true;
    btBackup->setEnabled(false);
    const int velocita = cbVelocita->currentData().toInt();
    QString errore;
    // The medium is read again: it may have been changed since the drive was
    // chosen.
    bool ok = m_masterizzatore->selezionaUnita(cbMasterizzatore->currentData().toString(), &errore);
    // A drive that could not be selected gives -1 as well, so one test covers both failures and
    // errore holds the text of whichever occurred.
    m_blocchiImmagine = ok ? m_masterizzatore->preparaImmagine(m_zipDisco->fileName(), NomeFileBackup(Oggi()), &errore) : -1;
    if (m_blocchiImmagine < 0) {
        fineMasterizzazione();
        MostraMessaggio(QStringLiteral("Errore durante la masterizzazione.\n") + errore);
        return;
    }
    pbProgresso->setValue(0);
    if (m_blocchiImmagine > m_masterizzatore->blocchiLiberi()) {
        const qint64 liberi = m_masterizzatore->blocchiLiberi();
        fineMasterizzazione();
        MostraMessaggio(TestoSpazioInsufficiente(m_blocchiImmagine, liberi));
        return;
    }
    if (!m_masterizzatore->avviaScrittura(velocita, &errore)) {
        fineMasterizzazione();
        MostraMessaggio(QStringLiteral("Errore durante la masterizzazione.\n") + errore);
        return;
    }
    // From here on an active timer also means "a disc is being written": btAnnullaClick relies on
    // it to decide whether to interrupt.
    TimerProgress->start();
    lbStato->setText(QStringLiteral("Masterizzazione in corso..."));
}

void TfrmBackup::TimerProgressTimer()
{
    if (m_blocchiImmagine <= 0)
        return;
    // With an image of 1000 blocks of 2048 bytes, 512000 bytes written give 25.
    const double quota = double(m_masterizzatore->byteScritti()) / double(m_blocchiImmagine * kByteBlocco) * 100.0;
    pbProgresso->setValue(std::clamp(int(std::lround(quota)), 0, 100));
}

void TfrmBackup::chiusuraTraccia()
{
    // After a cancel the status line keeps saying that the write was interrupted.
    if (!m_annullato)
        lbStato->setText(QStringLiteral("Chiusura della tracca in corso..."));
}

void TfrmBackup::scritturaTerminata(const QString &errore)
{
    // Done for a cancelled write too; only the messages are skipped then, since btAnnullaClick has
    // already informed the user.
    fineMasterizzazione();
    if (m_annullato)
        return;
    if (errore.isEmpty()) {
        // The timer has stopped, and its last tick may have left the bar short of the end.
        pbProgresso->setValue(100);
        lbStato->setText(QStringLiteral("Masterizzazione completata. "));
        MostraMessaggio(QStringLiteral("Il backup dei dai dati è stato completato."));
    } else {
        lbStato->setText(QStringLiteral("Masterizzazione non riuscita. "));
        MostraMessaggio(QStringLiteral("Errore durante la masterizzazione.\n") + errore);
    }
}

void TfrmBackup::fineMasterizzazione()
{
    TimerProgress->stop();
    if (m_cursoreAttesa) {
        QApplication::restoreOverrideCursor();
        m_cursoreAttesa = false;
    }
    btBackup->setEnabled(true);
    liberaZipDisco();
}

void TfrmBackup::btAnnullaClick()
{
    // Set before anything else: the running zip polls it, and a scritturaTerminata that follows
    // interrompi() must already find it set.
    m_annullato = true;
    // The zip stops at its next step; the backup then says so and closes.
    if (m_zipInCorso)
        return;
    if (rbMasterizza->isChecked() && TimerProgress->isActive()) {
        TimerProgress->stop();
        m_masterizzatore->interrompi();
        lbStato->setText(QStringLiteral("Masterizzazione interrotta. "));
        MostraMessaggio(QStringLiteral("La masterizzazione è stata interrotta."));
    }
    TimerProgress->stop();
    QDialog::reject();
}

// Esc arrives here, and so does QDialog::closeEvent, so each way of closing follows the rules of
// "Annulla".
void TfrmBackup::reject()
{
    btAnnullaClick();
}

void TfrmBackup::closeEvent(QCloseEvent *evento)
{
    // The window must outlive crea(), which is still running further up the stack; CreaFileZip
    // closes it once the zip has stopped.
    if (m_zipInCorso) {
        m_annullato = true;
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void ApriBackup(QWidget *genitore)
{
    TfrmBackup finestra(genitore);
    finestra.exec();
}
