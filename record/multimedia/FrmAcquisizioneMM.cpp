/*
 * Lets the user add an image, an audio clip or a video clip to an outcome. The kind chosen decides
 * which devices are listed and whether the device source can be used; acquisisci then branches on
 * kind and source. A branch that succeeds appends one element to Nuovi and the window closes; one
 * that fails leaves Nuovi unchanged and the window open. For clips the number comes from
 * m_prossimoID, where zero or less means that none was obtained, and the file name is built from
 * it.
 */
#include "record/multimedia/FrmAcquisizioneMM.h"
#include "core/configurazione/Cartelle.h"
#include "platform/Aiuto.h"
#include "platform/DialogoFile.h"
#include "platform/InputBox.h"
#include "platform/Messaggi.h"
#include "platform/Scanner.h"
#include "record/immagini/ModificaImmagine.h"
#include "record/multimedia/FrmVideoRecorder.h"
#include "record/multimedia/Multimedia.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>


TfrmAcquisizioneMM::TfrmAcquisizioneMM(std::function<qint64()> prossimoID, QWidget *parent)
    : QDialog(parent)
    , m_prossimoID(std::move(prossimoID))
{
    setObjectName(QStringLiteral("frmAcquisizioneMM"));
    setWindowTitle(QStringLiteral("Selezionare la modalità di acquisizione"));
    setModal(true);
    CollegaAiuto(this, kContestoAiuto);

    auto *gbTipo = new QGroupBox(QStringLiteral("Tipo di elemento"), this);
    rbImmagine = new QRadioButton(QStringLiteral("Immagine"), gbTipo);
    rbImmagine->setObjectName(QStringLiteral("rbImmagine"));
    rbAudio = new QRadioButton(QStringLiteral("Clip Audio"), gbTipo);
    rbAudio->setObjectName(QStringLiteral("rbAudio"));
    rbVideo = new QRadioButton(QStringLiteral("Clip Video"), gbTipo);
    rbVideo->setObjectName(QStringLiteral("rbVideo"));
    // Checked before the signals are connected, so it triggers nothing; the constructor calls
    // tipoCambiato itself at the end.
    rbImmagine->setChecked(true);
    auto *lt = new QVBoxLayout(gbTipo);
    lt->addWidget(rbImmagine);
    lt->addWidget(rbAudio);
    lt->addWidget(rbVideo);

    // Radio buttons exclude one another within the same parent, so separate group boxes keep the
    // kind and the source independent.
    auto *gbSorgente = new QGroupBox(QStringLiteral("Sorgente"), this);
    rbFile = new QRadioButton(QStringLiteral("File su disco"), gbSorgente);
    rbFile->setObjectName(QStringLiteral("rbFile"));
    rbPeriferica = new QRadioButton(QStringLiteral("Periferica di acquisizione"), gbSorgente);
    rbPeriferica->setObjectName(QStringLiteral("rbPeriferica"));
    cbSorgente = new QComboBox(gbSorgente);
    cbSorgente->setObjectName(QStringLiteral("cbSorgente"));
    cbSorgente->setMinimumWidth(220);
    auto *ls = new QVBoxLayout(gbSorgente);
    ls->addWidget(rbFile);
    ls->addWidget(rbPeriferica);
    ls->addWidget(cbSorgente);

    btnAcquisisci = new QPushButton(QStringLiteral("Acquisisci"), this);
    btnAcquisisci->setObjectName(QStringLiteral("btnAcquisisci"));
    btnAcquisisci->setDefault(true);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setAutoDefault(false);

    auto *riquadri = new QHBoxLayout;
    riquadri->addWidget(gbTipo);
    riquadri->addWidget(gbSorgente, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btnAcquisisci);
    pulsanti->addWidget(btnChiudi);
    auto *l = new QVBoxLayout(this);
    l->addLayout(riquadri);
    l->addLayout(pulsanti);

    // Created once with the window, since it is asked for the video sources as soon as that kind
    // is chosen, before any recording.
    frmVideoRecorder = new TfrmVideoRecorder(this);

    // A switch toggles two buttons, one off and one on. Reacting only to the one turned on runs
    // tipoCambiato once per switch.
    for (QRadioButton *rb : {rbImmagine, rbAudio, rbVideo})
        connect(rb, &QRadioButton::toggled, this, [this](bool acceso) {
            if (acceso)
                tipoCambiato();
        });
    connect(rbPeriferica, &QRadioButton::toggled, this, &TfrmAcquisizioneMM::aggiornaSorgente);
    connect(btnAcquisisci, &QPushButton::clicked, this, &TfrmAcquisizioneMM::acquisisci);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);

    tipoCambiato();
}

TfrmAcquisizioneMM::~TfrmAcquisizioneMM() = default;

void TfrmAcquisizioneMM::tipoCambiato()
{
    // Each search remembers the count at its start. Opening on Immagine gives 1; moving to Clip
    // Audio gives 2, so a scanner list that arrives with 1 is dropped. Going back to Immagine
    // gives 3 and starts a new search.
    const int scelta = ++m_sceltaTipo;
    if (rbImmagine->isChecked()) {
        // The first search of a session can take seconds: the window is
        // there at once, a file can be chosen meanwhile, and the scanners
        // appear when they are known.
        cbSorgente->clear();
        cbSorgente->setPlaceholderText(kTestoRicercaSorgenti);
        // Disabled but not unchecked: a device choice made for another kind is still there when
        // the scanners arrive.
        rbPeriferica->setEnabled(false);
        cbSorgente->setEnabled(false);
        ScannerCorrente().cercaSorgenti(this, [this, scelta](const QStringList &sorgenti) {
            if (scelta == m_sceltaTipo)
                mostraSorgenti(sorgenti);
        });
    } else if (rbVideo->isChecked()) {
        mostraSorgenti(frmVideoRecorder->Sorgenti());
    } else {
        // Audio comes only from a file: the empty list disables the device button and selects
        // rbFile.
        mostraSorgenti({});
    }
}

// Replaces the list rather than adding to it. Finding devices makes them available without
// selecting them as the source; finding none moves the choice to the file.
void TfrmAcquisizioneMM::mostraSorgenti(const QStringList &sorgenti)
{
    cbSorgente->clear();
    cbSorgente->setPlaceholderText(QString());
    cbSorgente->addItems(sorgenti);
    const bool ci = !sorgenti.isEmpty();
    rbPeriferica->setEnabled(ci);
    if (ci) {
        cbSorgente->setCurrentIndex(0);
    } else {
        rbFile->setChecked(true);
    }
    // Called even if no button was toggled, because enabling or disabling rbPeriferica emits no
    // toggled signal and the list would keep its old state.
    aggiornaSorgente();
}

void TfrmAcquisizioneMM::aggiornaSorgente()
{
    cbSorgente->setEnabled(rbPeriferica->isChecked() && rbPeriferica->isEnabled());
}

void TfrmAcquisizioneMM::acquisisci()
{
    // During a scanner search the device button can be checked yet disabled; the attempt then
    // takes a file from disk, as it does whenever the device is not both checked and enabled.
    const bool periferica = rbPeriferica->isChecked() && rbPeriferica->isEnabled();
    if (rbImmagine->isChecked())
        Acquisito = acquisisciImmagine(periferica);
    else if (rbVideo->isChecked())
        Acquisito = acquisisciVideo(periferica);
    else
        Acquisito = acquisisciAudio();
    if (Acquisito)
        accept();
}

bool TfrmAcquisizioneMM::acquisisciImmagine(bool periferica)
{
    QImage immagine;
    QString origine;
    if (!AcquisisciImmagine(this, periferica, cbSorgente->currentIndex(), immagine, &origine))
        return false;
    // The element exists only once the user keeps it in the image editor,
    // which then draws its number and writes its file.
    NuovoElementoMM elemento;
    // The number source is passed on and not called here, so an image that is not kept uses no
    // number from this window.
    if (!NuovaImmagineEsito(this, immagine, origine, m_prossimoID, elemento))
        return false;
    Nuovi.append(elemento);
    return true;
}

bool TfrmAcquisizioneMM::acquisisciVideo(bool periferica)
{
    if (periferica) {
        // The recorder needs the file name in advance, so here the number is drawn before
        // recording. If the recording is given up, the number is not handed back.
        const qint64 id = m_prossimoID();
        if (id <= 0)
            return false;  // the reservation said why
        const QString file = NomeFileElementoMM(int(id), QStringLiteral("V"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        frmVideoRecorder->FileCattura = file;
        frmVideoRecorder->Sorgente = cbSorgente->currentIndex();
        frmVideoRecorder->exec();
        // Both the recorder's flag and the file itself are required. Otherwise whatever was
        // written is removed, so that no file is left without an element.
        if (!frmVideoRecorder->Registrato || !QFileInfo::exists(file)) {
            QFile::remove(file);
            return false;
        }
        // A recorded clip gets no description.
        Nuovi.append({id, QLatin1Char('V'), QString(), file});
        return true;
    }

    RichiestaFile r;
    r.modo = RichiestaFile::Apri;
    r.scopo = ScopoFile::Immagini;
    r.filtro = QStringLiteral("File video (AVI) (*.Avi *.avi *.AVI)");
    const QString scelto = ScegliFile(r);
    if (scelto.isEmpty())
        return false;
    // Drawn only after a file was chosen, so cancelling the file dialog uses up no number.
    const qint64 id = m_prossimoID();
    if (id <= 0)
        return false;  // the reservation said why
    const QString file = NomeFileElementoMM(int(id), QStringLiteral("V"));
    QString errore;
    if (!CopiaElementoMM(scelto, file, errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    QString descrizione = DescrizionePredefinita(scelto);
    // The answer is not checked: the file is already in place, so the clip is added even when the
    // prompt is cancelled.
    InputQuery(QStringLiteral("Clip Video"), QStringLiteral("Breve descrizione"), descrizione);
    Nuovi.append({id, QLatin1Char('V'), descrizione, file});
    return true;
}

// Follows the order of a video taken from disk: choice, number, copy, description. A failure in
// the first three returns before anything is added to Nuovi.
bool TfrmAcquisizioneMM::acquisisciAudio()
{
    RichiestaFile r;
    r.modo = RichiestaFile::Apri;
    r.scopo = ScopoFile::Immagini;
    r.filtro = QStringLiteral("Audio Files (Wav,mp3) (*.wav *.mp3 *.Wav *.WAV *.MP3)");
    r.suffissoPredefinito = QStringLiteral("Wav");
    const QString scelto = ScegliFile(r);
    if (scelto.isEmpty())
        return false;
    const qint64 id = m_prossimoID();
    if (id <= 0)
        return false;  // the reservation said why
    // Always under the ".wav" name, an MP3 file too: the player goes by content.
    const QString file = NomeFileElementoMM(int(id), QStringLiteral("A"));
    QString errore;
    if (!CopiaElementoMM(scelto, file, errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    QString descrizione = DescrizionePredefinita(scelto);
    InputQuery(QStringLiteral("Clip Audio"), QStringLiteral("Breve descrizione"), descrizione);
    Nuovi.append({id, QLatin1Char('A'), descrizione, file});
    return true;
}

// Appends what the window collected: one element after a success, since that closes the window, or
// none after Chiudi. Entries already in nuovi are kept.
void AcquisizioneMultimediale(QWidget *genitore, const std::function<qint64()> &prossimoID,
                              QList<NuovoElementoMM> &nuovi)
{
    TfrmAcquisizioneMM finestra(prossimoID, genitore);
    finestra.exec();
    nuovi.append(finestra.Nuovi);
}
