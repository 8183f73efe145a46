/*
 * Records a clip from a capture device in a modal dialog, leaving the device work to the
 * Videocamera object the dialog owns. The caller sets Sorgente and FileCattura, then calls exec,
 * which opens the device, shows the window and closes the device afterwards. In between, registra
 * and interrompi start and stop the clip, and Registrando decides which buttons are enabled. A
 * recording stopped without error sets Registrato; one cut short by closing or destroying the
 * window has its file removed.
 */
#include "record/multimedia/FrmVideoRecorder.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Videocamera.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
}

// Shows a modal list and returns the chosen row as an index into voci, so callers can hand it
// straight to the device. Accepting an empty list also gives -1, because there is no current row.
int ScegliDaElenco(QWidget *genitore, const QString &titolo, const QStringList &voci, int scelta)
{
    QDialog d(genitore);
    d.setObjectName(QStringLiteral("dlgElenco"));
    d.setWindowTitle(titolo);
    auto *lista = new QListWidget(&d);
    lista->setObjectName(QStringLiteral("lbVoci"));
    lista->addItems(voci);
    // An index outside the list, such as -1, falls back to the first row, so a list with entries
    // starts with one selected. With three entries, 2 selects the last and 3 selects the first.
    if (scelta >= 0 && scelta < voci.size())
        lista->setCurrentRow(scelta);
    else if (!voci.isEmpty())
        lista->setCurrentRow(0);
    auto *pulsanti = new QDialogButtonBox(&d);
    pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    QObject::connect(pulsanti, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // A double click counts as OK: the click has already made that entry the current row.
    QObject::connect(lista, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(lista);
    l->addWidget(pulsanti);
    if (d.exec() != QDialog::Accepted)
        return -1;
    return lista->currentRow();
}

// Builds the widgets and their connections once. The device is created here but opened only in
// exec, so constructing the dialog does not occupy it.
TfrmVideoRecorder::TfrmVideoRecorder(QWidget *parent)
    : QDialog(parent)
    , m_camera(NuovaVideocamera())
{
    setObjectName(QStringLiteral("frmVideoRecorder"));
    setWindowTitle(QStringLiteral("Acquisizione Video"));
    setModal(true);
    CollegaAiuto(this, kContestoAiuto);

    auto *video = new QVideoWidget(this);
    video->setObjectName(QStringLiteral("pnlVideo"));
    video->setMinimumSize(320, 240);
    pnlVideo = video;

    seFrame = new QSpinBox(this);
    seFrame->setObjectName(QStringLiteral("seFrame"));
    // The spin box keeps the value between 5 and 25, so registra needs no range check before
    // passing it to the device.
    seFrame->setRange(5, 25);
    seFrame->setValue(15);
    lblDimensioni = new QLabel(this);
    lblDimensioni->setObjectName(QStringLiteral("lblDimensioni"));
    lblStato = new QLabel(this);
    lblStato->setObjectName(QStringLiteral("lblStato"));
    lblRegistrazione = new QLabel(QStringLiteral("Registrazione in corso..."), this);
    lblRegistrazione->setObjectName(QStringLiteral("lblRegistrazione"));
    lblRegistrazione->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));

    auto pulsante = [this](const char *nome, const QString &testo) {
        auto *p = new QPushButton(testo, this);
        p->setObjectName(QLatin1String(nome));
        // Push buttons in a dialog are auto-default, so without this Enter in the frame rate box
        // could press one of them, for instance to start a recording.
        p->setAutoDefault(false);
        return p;
    };
    btnConfigura = pulsante("btnConfigura", QStringLiteral("Configura Sorgente..."));
    btnFormato = pulsante("btnFormato", QStringLiteral("Formato Video..."));
    btnCompressione = pulsante("btnCompressione", QStringLiteral("Compressione..."));
    btnRegistra = pulsante("btnRegistra", QStringLiteral("Registra"));
    btnInterrompi = pulsante("btnInterrompi", QStringLiteral("Interrompi"));
    btnChiudi = pulsante("btnChiudi", QStringLiteral("Chiudi"));

    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(btnConfigura);
    opzioni->addWidget(btnFormato);
    opzioni->addWidget(btnCompressione);
    opzioni->addStretch();
    auto *frame = new QHBoxLayout;
    frame->addWidget(new QLabel(QStringLiteral("Frame/sec"), this));
    frame->addWidget(seFrame);
    frame->addSpacing(12);
    frame->addWidget(lblDimensioni);
    frame->addStretch();
    frame->addWidget(lblStato);
    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btnRegistra);
    comandi->addWidget(btnInterrompi);
    comandi->addWidget(lblRegistrazione);
    comandi->addStretch();
    comandi->addWidget(btnChiudi);
    auto *l = new QVBoxLayout(this);
    l->addWidget(pnlVideo, 1);
    l->addLayout(opzioni);
    l->addLayout(frame);
    l->addLayout(comandi);

    connect(btnConfigura, &QPushButton::clicked, this, &TfrmVideoRecorder::configuraSorgente);
    connect(btnFormato, &QPushButton::clicked, this, &TfrmVideoRecorder::formatoVideo);
    connect(btnCompressione, &QPushButton::clicked, this, &TfrmVideoRecorder::compressione);
    connect(btnRegistra, &QPushButton::clicked, this, &TfrmVideoRecorder::registra);
    connect(btnInterrompi, &QPushButton::clicked, this, &TfrmVideoRecorder::interrompi);
    // Chiudi accepts the dialog even when nothing was recorded, so the result of exec does not
    // tell whether there is a clip; Registrato is the flag for that.
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
    // The callback captures this. m_camera is a member, destroyed before QDialog deletes the child
    // widgets, so lblStato still exists for a state change reported while the device goes away.
    m_camera->statoCambiato = [this](const QString &stato) { lblStato->setText(stato); };
}

TfrmVideoRecorder::~TfrmVideoRecorder()
{
    // Covers a dialog destroyed in mid-recording without passing through done. The device is
    // stopped before the file is removed, and its error is ignored because the clip is discarded
    // anyway.
    if (Registrando) {
        QString errore;
        m_camera->interrompi(errore);
        QFile::remove(FileCattura);
    }
}

QStringList TfrmVideoRecorder::Sorgenti()
{
    return m_camera->sorgenti();
}

int TfrmVideoRecorder::exec()
{
    // Both flags are reset before the device is opened, so an opening that fails does not leave
    // the result of an earlier showing behind.
    Registrando = false;
    Registrato = false;
    lblRegistrazione->hide();
    lblStato->clear();
    seFrame->setValue(15);
    QString errore;
    // When the device cannot be opened the window never appears: the user gets the reason, if
    // there is one, and the caller gets Rejected.
    if (!m_camera->apri(Sorgente, pnlVideo, errore)) {
        MessaggioDlg(QStringLiteral("La periferica di acquisizione non è disponibile.") +
                         (errore.isEmpty() ? QString() : QLatin1Char('\n') + errore),
                     mtError, mbOK, 0);
        return QDialog::Rejected;
    }
    aggiornaDimensioni();
    aggiornaPulsanti();
    const int r = QDialog::exec();
    // The modal loop ends through done, which has already stopped a running recording, so the
    // device is idle when closed.
    m_camera->chiudi();
    return r;
}

// Chiudi, Esc and the window's close button all arrive here, which makes it the one place to drop
// a running recording before the dialog ends.
void TfrmVideoRecorder::done(int r)
{
    // Closing while recording: the clip is unfinished, so it goes.
    if (Registrando) {
        QString errore;
        m_camera->interrompi(errore);
        // Cleared so that the destructor does not stop the device and remove the file a second
        // time.
        Registrando = false;
        Registrato = false;
        QFile::remove(FileCattura);
        lblRegistrazione->hide();
    }
    QDialog::done(r);
}

void TfrmVideoRecorder::aggiornaDimensioni()
{
    const QSize d = m_camera->dimensioni();
    lblDimensioni->setText(QStringLiteral("Dimensioni Video : %1x%2").arg(d.width()).arg(d.height()));
}

// While recording, only Interrompi and Chiudi stay enabled, so source, format and compressor
// cannot change under a running clip. The frame rate box is left alone because its value is read
// only when registra starts.
void TfrmVideoRecorder::aggiornaPulsanti()
{
    btnRegistra->setEnabled(!Registrando);
    btnInterrompi->setEnabled(Registrando);
    btnFormato->setEnabled(!Registrando);
    btnCompressione->setEnabled(!Registrando);
    btnConfigura->setEnabled(!Registrando);
}

void TfrmVideoRecorder::configuraSorgente()
{
    // The devices Qt Multimedia drives have no settings window of their own.
    MessaggioDlg(QStringLiteral("La finestra di configurazione del dispositivo non è disponibile."),
                 mtInformation, mbOK, 0);
}

void TfrmVideoRecorder::formatoVideo()
{
    const QStringList formati = m_camera->formati();
    if (formati.isEmpty()) {
        MessaggioDlg(QStringLiteral("La finestra di configurazione del formato video non è disponibile."),
                     mtInformation, mbOK, 0);
        return;
    }
    const int scelta = ScegliDaElenco(this, QStringLiteral("Formato Video"), formati, m_camera->formatoScelto());
    // A cancelled list returns -1 and leaves the current format in place.
    if (scelta >= 0)
        m_camera->scegliFormato(scelta);
    aggiornaDimensioni();
}

void TfrmVideoRecorder::compressione()
{
    const QStringList compressori = m_camera->compressori();
    if (compressori.isEmpty()) {
        MessaggioDlg(QStringLiteral("Nessun compressore video disponibile per i file AVI."), mtInformation, mbOK, 0);
        return;
    }
    const int scelta = ScegliDaElenco(this, QStringLiteral("Compressione"), compressori, m_camera->compressoreScelto());
    if (scelta >= 0)
        m_camera->scegliCompressore(scelta);
}

void TfrmVideoRecorder::registra()
{
    if (Registrando)
        return;
    QString errore;
    if (!m_camera->registra(FileCattura, seFrame->value(), errore)) {
        QFile::remove(FileCattura);
        MessaggioDlg(QStringLiteral("Impossibile avviare la registrazione del filmato.") +
                         (errore.isEmpty() ? QString() : QLatin1Char('\n') + errore),
                     mtError, mbOK, 0);
        return;
    }
    Registrando = true;
    // A new recording writes to the same FileCattura as the earlier one, so there is no complete
    // clip again until interrompi succeeds.
    Registrato = false;
    lblRegistrazione->show();
    aggiornaPulsanti();
}

void TfrmVideoRecorder::interrompi()
{
    if (!Registrando)
        return;
    QString errore;
    const bool ok = m_camera->interrompi(errore);
    // The window returns to its idle state before the outcome is examined, so a new recording can
    // be started whether this one succeeded or failed.
    Registrando = false;
    lblRegistrazione->hide();
    aggiornaPulsanti();
    if (!ok) {
        Registrato = false;
        QFile::remove(FileCattura);
        MessaggioDlg(QStringLiteral("Errore durante la registrazione del filmato.") +
                         (errore.isEmpty() ? QString() : QLatin1Char('\n') + errore),
                     mtError, mbOK, 0);
        return;
    }
    Registrato = true;
}
