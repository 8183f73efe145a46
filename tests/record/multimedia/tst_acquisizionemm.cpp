/*
 * Checks that asking for an image, an audio clip or a video ends either in one new element with
 * its file in the archive, or in nothing left behind. A typical test loads the scripted doubles,
 * builds the window with finestra(), picks a kind with scegli() and clicks btnAcquisisci. That
 * click blocks while a modal window is open, so the code that drives such a window is queued
 * beforehand with QuandoModale. Results are read from the window (Acquisito, Nuovi, result()),
 * from the disk and from what the doubles recorded. m_id and m_idDati are shared with the window's
 * number callback and show which numbers were drawn.
 */
#include "core/configurazione/Cartelle.h"
#include "platform/DialogoFile.h"
#include "platform/InputBox.h"
#include "platform/Messaggi.h"
#include "platform/Scanner.h"
#include "platform/Videocamera.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/AperturaMultimedia.h"
#include "record/immagini/Annotazioni.h"
#include "record/immagini/FrmModificaImmagine.h"
#include "record/multimedia/FrmAcquisizioneMM.h"
#include "record/multimedia/FrmVideoRecorder.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {
enum class Tipo { Immagine, Audio, Video };
}
// Lets Tipo travel inside a QVariant, as the test data columns and QFETCH require. The macro
// specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(Tipo)

// The acquisition window of the outcome media on a real archive folder, with
// scripted scanner, camera, file dialogs, input boxes and messages.
class TestAcquisizioneMM : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sorgenti_data();
    void sorgenti();
    void audio_data();
    void audio();
    void fileAnnullato_data();
    void fileAnnullato();
    void copiaNonRiuscita_data();
    void copiaNonRiuscita();
    void videoDaFileSostituisce();
    void videoRegistrato();
    void registratoreChiusoDuranteLaRegistrazione();
    void registrazioneNonRiuscita();
    void immagineDaScanner_data();
    void immagineDaScanner();
    void scansioneAnnullata();
    void scannerTrovatiDopo();
    void collegamenti();

private:
    TfrmAcquisizioneMM *finestra();
    void scegli(Tipo tipo);
    QString sorgente(const QString &nome, const QByteArray &contenuto);

    // Members are destroyed in reverse order of declaration, so the window goes first and the
    // environment last even if cleanup() has not run.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<FileDialogScriptati> m_file;
    std::unique_ptr<InputScriptati> m_input;
    std::unique_ptr<ScannerScriptato> m_scanner;
    std::unique_ptr<FabbricaVideocamereScriptate> m_camere;
    std::unique_ptr<TfrmAcquisizioneMM> m_finestra;
    // Last element number given out. The callback increments before returning, so the first number
    // a test sees is 41.
    qint64 m_id = 40;
    // How many numbers the window has asked for. Zero proves that an abandoned acquisition did not
    // use one up.
    int m_idDati = 0;
};

// Qt Test runs this before every test function and again for every data row, so no row sees
// answers queued or numbers drawn by another.
void TestAcquisizioneMM::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    // The archive is prepared only if the environment has started, and errore carries the reason
    // of whichever step failed. A failure here keeps the test itself from running.
    QVERIFY2(m_amb->avvia(&errore) && m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_input = std::make_unique<InputScriptati>();
    m_scanner = std::make_unique<ScannerScriptato>();
    m_camere = std::make_unique<FabbricaVideocamereScriptate>();
    m_id = 40;
    m_idDati = 0;
}

// Tears down in the reverse order of init(): the window goes before the doubles it was built on,
// and the environment with the archive folder goes last.
void TestAcquisizioneMM::cleanup()
{
    m_finestra.reset();
    RegistraEditorImmagineMM({});
    m_camere.reset();
    m_scanner.reset();
    m_input.reset();
    m_file.reset();
    m_msg.reset();
    m_amb.reset();
}

// Builds a new window and keeps ownership in m_finestra; the pointer returned is valid until the
// next call or reset. The constructor already starts the search for scanners, so the device lists
// must be scripted before calling this.
TfrmAcquisizioneMM *TestAcquisizioneMM::finestra()
{
    m_finestra = std::make_unique<TfrmAcquisizioneMM>([this] {
        ++m_idDati;
        return ++m_id;
    });
    return m_finestra.get();
}

// Works on m_finestra, so finestra() must have been called first. It uses click() rather than
// setChecked() so that the handlers of a user's click run too.
void TestAcquisizioneMM::scegli(Tipo tipo)
{
    QRadioButton *rb = tipo == Tipo::Immagine ? m_finestra->rbImmagine
                       : tipo == Tipo::Audio  ? m_finestra->rbAudio
                                              : m_finestra->rbVideo;
    rb->click();
}

// Creates a file with known content for the scripted dialog to hand back, and returns its path
// ready for m_file->accoda(). Keeping it in its own folder separates the chosen file from the
// archive copy.
QString TestAcquisizioneMM::sorgente(const QString &nome, const QByteArray &contenuto)
{
    const QString percorso = m_amb->radice() + QStringLiteral("/scelti/") + nome;
    ScriviFile(percorso, contenuto);
    return percorso;
}

// The scanner and camere columns say which devices exist, and elenco which of them the box must
// list for that kind. The audio row has both sorts of device and still expects an empty list.
void TestAcquisizioneMM::sorgenti_data()
{
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QStringList>("scanner");
    QTest::addColumn<QStringList>("camere");
    QTest::addColumn<QStringList>("elenco");

    const QStringList scanner{"Scanner piano", "Fotocamera documenti"};
    const QStringList camere{"Webcam USB"};
    QTest::newRow("immagine con scanner") << Tipo::Immagine << scanner << camere << scanner;
    QTest::newRow("immagine senza scanner") << Tipo::Immagine << QStringList() << camere << QStringList();
    QTest::newRow("audio mai da periferica") << Tipo::Audio << scanner << camere << QStringList();
    QTest::newRow("video con telecamera") << Tipo::Video << scanner << camere << camere;
    QTest::newRow("video senza telecamera") << Tipo::Video << scanner << QStringList() << QStringList();
}

void TestAcquisizioneMM::sorgenti()
{
    QFETCH(Tipo, tipo);
    QFETCH(QStringList, scanner);
    QFETCH(QStringList, camere);
    QFETCH(QStringList, elenco);
    // Both lists are set before finestra(), because the window looks for its devices while it is
    // being built.
    m_scanner->elenco = scanner;
    m_camere->copione.sorgenti = camere;
    auto *f = finestra();
    QCOMPARE(f->windowTitle(), QStringLiteral("Selezionare la modalità di acquisizione"));
    // Start from the other kind so that choosing this one refills the box.
    scegli(tipo == Tipo::Audio ? Tipo::Video : Tipo::Audio);
    // In the audio row the step before listed "Webcam USB", so the empty list expected now proves
    // that the box was cleared and not merely never filled.
    scegli(tipo);

    QStringList voci;
    for (int i = 0; i < f->cbSorgente->count(); ++i)
        voci << f->cbSorgente->itemText(i);
    QCOMPARE(voci, elenco);
    // The device option can be chosen only when the box has something to offer.
    QCOMPARE(f->rbPeriferica->isEnabled(), !elenco.isEmpty());
    if (elenco.isEmpty()) {
        // With no device the choice has to fall back on the file, otherwise no usable source would
        // be selected.
        QVERIFY(f->rbFile->isChecked());
        QVERIFY(!f->cbSorgente->isEnabled());
    } else {
        QCOMPARE(f->cbSorgente->currentIndex(), 0);
        // The box follows the radio buttons: it is enabled while the device is the source and
        // disabled again once the file is.
        f->rbPeriferica->click();
        QVERIFY(f->cbSorgente->isEnabled());
        f->rbFile->click();
        QVERIFY(!f->cbSorgente->isEnabled());
    }
}

// The first row answers the description box and expects that answer. The second cancels it and
// expects "voce", the name of the chosen file without its extension: cancelling the description
// does not cancel the acquisition.
void TestAcquisizioneMM::audio_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("rispondi");
    QTest::addColumn<QString>("descrizione");

    QTest::newRow("mp3 tenuto come wav") << "Audiometria tonale.mp3" << true << "Audiometria 2024";
    QTest::newRow("wav, descrizione annullata") << "voce.wav" << false << "voce";
}

void TestAcquisizioneMM::audio()
{
    QFETCH(QString, nome);
    QFETCH(bool, rispondi);
    QFETCH(QString, descrizione);
    // The space after \x03 ends the hex escape. Without it the first letters of "dati" would be
    // read as further hex digits.
    const QByteArray contenuto("ID3\x03 dati del brano");
    m_file->accoda(sorgente(nome, contenuto));
    if (rispondi)
        m_input->accoda(descrizione);
    else
        m_input->accodaAnnulla();
    auto *f = finestra();
    scegli(Tipo::Audio);
    // The file dialog, the copy and the description box all run inside this click, so every answer
    // must be queued by now.
    f->btnAcquisisci->click();

    QVERIFY(f->Acquisito);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(m_file->richieste().size(), 1);
    QVERIFY(m_file->richieste().at(0).filtro.contains(QStringLiteral("*.mp3")));
    QCOMPARE(f->Nuovi.size(), 1);
    const NuovoElementoMM e = f->Nuovi.at(0);
    // 41 is the first number the callback returns after init() has set m_id to 40.
    QCOMPARE(e.IDEsitoMM, qint64(41));
    QCOMPARE(e.TipoMM, QLatin1Char('A'));
    QCOMPARE(e.Descrizione, descrizione);
    QCOMPARE(e.File, NomeFileElementoMM(41, QStringLiteral("A")));
    // The path was just compared with the result of NomeFileElementoMM, which would pass with any
    // naming rule. This pins the rule itself: the number, then .wav even for an mp3.
    QVERIFY(e.File.endsWith(QStringLiteral("_41.wav")));
    // The bytes are unchanged, so an mp3 is copied under the .wav name and not converted.
    QCOMPARE(LeggiFile(e.File), contenuto);
    QCOMPARE(m_input->domande().size(), 1);
    QCOMPARE(m_input->domande().at(0).titolo, QStringLiteral("Clip Audio"));
    QCOMPARE(m_input->domande().at(0).prompt, QStringLiteral("Breve descrizione"));
    QVERIFY(m_msg->mostrati().isEmpty());
}

void TestAcquisizioneMM::fileAnnullato_data()
{
    QTest::addColumn<Tipo>("tipo");
    QTest::newRow("immagine") << Tipo::Immagine;
    QTest::newRow("audio") << Tipo::Audio;
    QTest::newRow("video") << Tipo::Video;
}

// An empty path is what the file dialog gives when it is cancelled. For each kind the window must
// then stay open with no element, no number drawn, no message and no question about a description.
void TestAcquisizioneMM::fileAnnullato()
{
    QFETCH(Tipo, tipo);
    auto *f = finestra();
    scegli(tipo);
    m_file->accoda(QString());
    f->btnAcquisisci->click();
    QVERIFY(!f->Acquisito);
    QVERIFY(f->Nuovi.isEmpty());
    QCOMPARE(m_idDati, 0);
    // Zero is the result of a dialog that has not been accepted, so the user can still choose
    // another source.
    QCOMPARE(f->result(), 0);
    QVERIFY(m_msg->mostrati().isEmpty());
    QVERIFY(m_input->domande().isEmpty());
}

void TestAcquisizioneMM::copiaNonRiuscita_data()
{
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("audio") << Tipo::Audio << "voce.wav";
    QTest::newRow("video") << Tipo::Video << "prova.avi";
}

// Makes the copy fail and checks that the window reports it once, adds nothing and is not
// accepted.
void TestAcquisizioneMM::copiaNonRiuscita()
{
    QFETCH(Tipo, tipo);
    QFETCH(QString, nome);
    // A folder where the file should go: nothing can be written there.
    const QString destinazione = NomeFileElementoMM(41, tipo == Tipo::Audio ? QStringLiteral("A") : QStringLiteral("V"));
    // The folder takes the exact path the first element will get, which is predictable because the
    // first number is 41.
    QVERIFY(QDir().mkpath(destinazione));
    m_file->accoda(sorgente(nome, "contenuto"));
    auto *f = finestra();
    scegli(tipo);
    f->btnAcquisisci->click();

    QVERIFY(!f->Acquisito);
    QVERIFY(f->Nuovi.isEmpty());
    QCOMPARE(f->result(), 0);
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY(m_msg->mostrati().at(0).testo.startsWith(QStringLiteral("Impossibile copiare il file")));
    QCOMPARE(m_msg->mostrati().at(0).tipo, mtError);
    // The description is asked for only after the copy has succeeded, so a failed copy must not
    // reach that question.
    QVERIFY(m_input->domande().isEmpty());
    // The failed attempt must leave what was already at the destination in place.
    QVERIFY(QFileInfo(destinazione).isDir());
}

// A file already present under the new element's name must be replaced. A camera is available too,
// so the test also covers choosing the file over the device.
void TestAcquisizioneMM::videoDaFileSostituisce()
{
    const QString destinazione = NomeFileElementoMM(41, QStringLiteral("V"));
    QVERIFY(ScriviFile(destinazione, "vecchio filmato lasciato da una prova"));
    m_file->accoda(sorgente("Ergometria.avi", "RIFF nuovo"));
    m_input->accoda(QStringLiteral("Prova da sforzo"));
    m_camere->copione.sorgenti = QStringList{"Webcam USB"};
    auto *f = finestra();
    scegli(Tipo::Video);
    f->rbFile->click();
    f->btnAcquisisci->click();

    QVERIFY(f->Acquisito);
    QCOMPARE(f->Nuovi.size(), 1);
    QCOMPARE(f->Nuovi.at(0).TipoMM, QLatin1Char('V'));
    QCOMPARE(f->Nuovi.at(0).Descrizione, QStringLiteral("Prova da sforzo"));
    QCOMPARE(f->Nuovi.at(0).File, destinazione);
    // The new content is 10 bytes and the old one 37, so an overwrite that did not truncate would
    // leave a tail and fail here.
    QCOMPARE(LeggiFile(destinazione), QByteArray("RIFF nuovo"));
    QCOMPARE(m_input->domande().at(0).titolo, QStringLiteral("Clip Video"));
    QVERIFY(m_file->richieste().at(0).filtro.startsWith(QStringLiteral("File video (AVI)")));
    QVERIFY(!m_camere->copione.aperta);
}

// Records from the second camera through the recorder window, then checks the clip that was kept.
// Unlike a clip taken from a file, a recorded one gets an empty description and no question.
void TestAcquisizioneMM::videoRegistrato()
{
    // Two cameras are needed so that index 1, chosen below, can be told from the preselected index
    // 0.
    m_camere->copione.sorgenti = QStringList{"Webcam USB", "Telecamera frontale"};
    m_camere->copione.dimensioni = QSize(640, 480);
    auto *f = finestra();
    scegli(Tipo::Video);
    QVERIFY(f->rbPeriferica->isEnabled());
    f->rbPeriferica->click();
    f->cbSorgente->setCurrentIndex(1);
    QString dimensioni;
    bool etichettaDurante = false;
    // Runs while the click on btnAcquisisci is still in progress, so capturing the local variables
    // by reference is valid. A QVERIFY that fails in here leaves only the lambda, not the test
    // function.
    QuandoModale([&](QWidget *w) {
        auto *r = qobject_cast<TfrmVideoRecorder *>(w);
        QVERIFY(r);
        QCOMPARE(r->windowTitle(), QStringLiteral("Acquisizione Video"));
        dimensioni = r->lblDimensioni->text();
        // isHidden() reads the label's own state, whether or not the window around it is already
        // on screen.
        QVERIFY(r->lblRegistrazione->isHidden());
        QVERIFY(!r->btnInterrompi->isEnabled());
        // The frame rate is set before recording starts; the camera is later checked to have
        // received this 20.
        r->seFrame->setValue(20);
        r->btnRegistra->click();
        etichettaDurante = !r->lblRegistrazione->isHidden();
        // Stopping before closing is what keeps the clip; closing while still recording discards
        // it, as the next test shows.
        r->btnInterrompi->click();
        r->btnChiudi->click();
    });
    f->btnAcquisisci->click();

    QCOMPARE(dimensioni, QStringLiteral("Dimensioni Video : 640x480"));
    QVERIFY(etichettaDurante);
    QCOMPARE(m_camere->copione.sorgenteAperta, 1);
    QCOMPARE(m_camere->copione.fotogrammi, 20);
    QVERIFY(!m_camere->copione.aperta);
    QVERIFY(f->Acquisito);
    QCOMPARE(f->Nuovi.size(), 1);
    const NuovoElementoMM e = f->Nuovi.at(0);
    QCOMPARE(e.TipoMM, QLatin1Char('V'));
    QVERIFY(e.Descrizione.isEmpty());
    QCOMPARE(e.File, NomeFileElementoMM(int(e.IDEsitoMM), QStringLiteral("V")));
    QVERIFY(QFileInfo::exists(e.File));
    QVERIFY(m_input->domande().isEmpty());
}

// Closing the recorder in the middle of a recording must stop the camera, delete the partial file
// and leave the acquisition window without a result.
void TestAcquisizioneMM::registratoreChiusoDuranteLaRegistrazione()
{
    m_camere->copione.sorgenti = QStringList{"Webcam USB"};
    auto *f = finestra();
    scegli(Tipo::Video);
    f->rbPeriferica->click();
    QString file;
    QuandoModale([&](QWidget *w) {
        auto *r = qobject_cast<TfrmVideoRecorder *>(w);
        QVERIFY(r);
        r->btnRegistra->click();
        // The path is saved now, while the file exists, so that its removal can be checked after
        // the window has closed.
        file = m_camere->copione.file;
        QVERIFY(QFileInfo::exists(file));
        // reject() is also what the Esc key triggers in a QDialog.
        r->reject();
    });
    f->btnAcquisisci->click();

    QVERIFY(!file.isEmpty());
    QVERIFY(!m_camere->copione.registrando);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!f->Acquisito);
    QVERIFY(f->Nuovi.isEmpty());
    QCOMPARE(f->result(), 0);
}

// The camera reports an error when the recording is stopped. The recorder must not count the clip
// as recorded, the file must be gone, and the message must carry the camera's own reason on its
// second line.
void TestAcquisizioneMM::registrazioneNonRiuscita()
{
    m_camere->copione.sorgenti = QStringList{"Webcam USB"};
    m_camere->copione.erroreInterruzione = QStringLiteral("spazio esaurito");
    auto *f = finestra();
    scegli(Tipo::Video);
    f->rbPeriferica->click();
    QuandoModale([&](QWidget *w) {
        auto *r = qobject_cast<TfrmVideoRecorder *>(w);
        QVERIFY(r);
        r->btnRegistra->click();
        r->btnInterrompi->click();
        QVERIFY(!r->Registrato);
        r->btnChiudi->click();
    });
    f->btnAcquisisci->click();

    QVERIFY(!f->Acquisito);
    QVERIFY(f->Nuovi.isEmpty());
    QVERIFY(!QFileInfo::exists(m_camere->copione.file));
    QCOMPARE(m_msg->testi(),
             QStringList{QStringLiteral("Errore durante la registrazione del filmato.\nspazio esaurito")});
}

// The first two rows scan successfully and differ only in the answer given on leaving the editor.
// The last two end before the editor opens, so they queue no answer.
void TestAcquisizioneMM::immagineDaScanner_data()
{
    QTest::addColumn<int>("esito");
    // The answer to the editor's question; mrNone: the editor never opens.
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("acquisito");
    QTest::addColumn<QStringList>("messaggi");

    const QStringList domanda{QStringLiteral("Voui Salvare le modifiche ?")};
    QTest::newRow("tenuta") << int(Scanner::Acquisita) << int(mrYes) << true << domanda;
    QTest::newRow("scartata") << int(Scanner::Acquisita) << int(mrNo) << false << domanda;
    QTest::newRow("scansione annullata") << int(Scanner::Annullata) << int(mrNone) << false << QStringList();
    QTest::newRow("scanner in errore")
        << int(Scanner::Errore) << int(mrNone) << false
        << QStringList{QStringLiteral("Impossibile acquisire l'immagine dalla periferica.\ncarta inceppata")};
}

// Follows an image from the scanner through the editor to the archive. The number and the files
// must appear only once the user has agreed to save.
void TestAcquisizioneMM::immagineDaScanner()
{
    QFETCH(int, esito);
    QFETCH(int, risposta);
    QFETCH(bool, acquisito);
    QFETCH(QStringList, messaggi);
    m_scanner->elenco = QStringList{"Scanner piano", "Fotocamera documenti"};
    m_scanner->esito = Scanner::Esito(esito);
    m_scanner->messaggioErrore = QStringLiteral("carta inceppata");
    // The sides differ, so a swapped width and height would show both in the editor and in the
    // saved file.
    QImage immagine(12, 8, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    m_scanner->immagine = immagine;
    // The real image editor, closed through its "Uscita".
    bool nuova = false;
    // Starts at -1 so that the 0 expected later can come only from the editor code having run.
    int numeriSulloSchermo = -1;
    if (risposta != mrNone) {
        // The answer is queued first because leaving the editor opens the question at once.
        m_msg->accoda(risposta);
        // The scan's progress window comes and goes first.
        QuandoModaleSe([](QWidget *w) { return qobject_cast<TfrmModificaImmagine *>(w) != nullptr; }, [&](QWidget *w) {
            auto *editor = qobject_cast<TfrmModificaImmagine *>(w);
            QVERIFY(editor);
            // The editor must treat a scan as a new outcome image with unsaved changes; that is
            // why leaving it asks whether to save.
            nuova = editor->ModalitaEsito && !editor->ImmagineEsistente && editor->Modificato;
            QCOMPARE(editor->Immagine().size(), QSize(12, 8));
            numeriSulloSchermo = m_idDati;
            QTest::keyClicks(editor->edDescrizione, QStringLiteral("Radiografia"));
            editor->azione(QStringLiteral("acUscita"))->trigger();
            QVERIFY(!editor->isVisible());
        });
    }
    auto *f = finestra();
    scegli(Tipo::Immagine);
    QVERIFY(f->rbPeriferica->isEnabled());
    f->rbPeriferica->click();
    // Takes the second scanner, so that passing on the selected index can be told from using the
    // first one by default.
    f->cbSorgente->setCurrentIndex(1);
    f->btnAcquisisci->click();

    QCOMPARE(m_scanner->acquisizioni, 1);
    QCOMPARE(m_scanner->ultimaSorgente, 1);
    QCOMPARE(f->Acquisito, acquisito);
    QCOMPARE(f->result(), acquisito ? int(QDialog::Accepted) : 0);
    QCOMPARE(m_msg->testi(), messaggi);
    if (risposta != mrNone) {
        QVERIFY(nuova);
        // No number is drawn for an image that is only on the screen.
        QCOMPARE(numeriSulloSchermo, 0);
    }
    // A number only for a kept image, and no file for any other.
    QCOMPARE(m_idDati, acquisito ? 1 : 0);
    const QStringList scritti = QDir(CartellaImmaginiEsiti()).entryList(QDir::Files);
    if (!acquisito) {
        QVERIFY(f->Nuovi.isEmpty());
        QCOMPARE(scritti, QStringList());
        return;
    }
    QCOMPARE(f->Nuovi.size(), 1);
    const NuovoElementoMM e = f->Nuovi.at(0);
    QCOMPARE(e.IDEsitoMM, qint64(41));
    QCOMPARE(e.TipoMM, QLatin1Char('I'));
    QCOMPARE(e.Descrizione, QStringLiteral("Radiografia"));
    // The file must be findable from the number alone, not only through the path stored in the
    // element.
    QCOMPARE(e.File, CercaImmagineEsito(41));
    QCOMPARE(QImage(e.File).size(), QSize(12, 8));
    // A kept image leaves exactly two files, the image and its annotations. entryList() sorts by
    // name, so the order here matters. The outer parentheses keep the comma between the braces
    // from splitting the macro's arguments.
    QCOMPARE(scritti, (QStringList{QFileInfo(FileAnnotazioni(e.File)).fileName(), QFileInfo(e.File).fileName()}));
}

// The scripted scan goes on until it is cancelled, so the test can finish only if the button in
// the progress window really reaches the scanner.
void TestAcquisizioneMM::scansioneAnnullata()
{
    m_scanner->elenco = QStringList{"Scanner piano"};
    m_scanner->finoAdAnnullamento = true;
    auto *f = finestra();
    scegli(Tipo::Immagine);
    f->rbPeriferica->click();
    QString etichetta;
    // The timer fires once the scan lets events run, when the progress window exists. Queuing it
    // after the click would be too late, because the click returns only when the scan is over.
    QTimer::singleShot(0, f, [&] {
        auto *avanzamento = f->findChild<QProgressDialog *>();
        QVERIFY(avanzamento);
        for (auto *b : avanzamento->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Annulla")) {
                // Noted so that the check after the click can prove that the button was found and
                // pressed.
                etichetta = b->text();
                b->click();
            }
    });
    f->btnAcquisisci->click();

    QCOMPARE(etichetta, QStringLiteral("Annulla"));
    QCOMPARE(m_scanner->acquisizioni, 1);
    QVERIFY(!f->Acquisito);
    QVERIFY(f->Nuovi.isEmpty());
    QCOMPARE(QDir(CartellaImmaginiEsiti()).entryList(QDir::Files), QStringList());
    QCOMPARE(m_idDati, 0);
    QVERIFY(m_msg->mostrati().isEmpty());
}

// The first search of a session can take seconds: the window of
// "Nuovo" shows at once, answers the user while the scanners are looked
// up, and lists them when they are found, for the kind they belong to.
void TestAcquisizioneMM::scannerTrovatiDopo()
{
    const QStringList scanner{"Scanner piano", "Fotocamera documenti"};
    m_scanner->elenco = scanner;
    // Holds the scanner's answer back until rispondiSorgenti() is called, which lets the test
    // decide what happens in between.
    m_scanner->sorgentiDifferite = true;
    CollegaCartellaClinica();
    // Sends real mouse events near the left edge, where a radio button has its indicator; a click
    // in the empty space beyond its text would not count.
    const auto clicca = [](QAbstractButton *b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    };
    const auto voci = [](const QComboBox *c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    };
    bool visto = false;
    QuandoModale([&](QWidget *w) {
        auto *f = qobject_cast<TfrmAcquisizioneMM *>(w);
        QVERIFY(f);
        visto = true;
        // Shown while the search goes on, saying so.
        QCOMPARE(m_scanner->richiesteInAttesa(), 1);
        QVERIFY(f->rbImmagine->isChecked());
        QVERIFY(!f->rbPeriferica->isEnabled());
        QVERIFY(!f->cbSorgente->isEnabled());
        QCOMPARE(voci(f->cbSorgente), QStringList());
        QCOMPARE(f->cbSorgente->placeholderText(), QStringLiteral("Ricerca delle periferiche..."));
        // The user's clicks work meanwhile; the scanners found while he is
        // on audio are not audio's.
        clicca(f->rbAudio);
        QVERIFY(f->rbAudio->isChecked());
        // The answer arrives while audio is selected: the box must stay empty, but the list must
        // be remembered for the return to images below.
        m_scanner->rispondiSorgenti();
        QCOMPARE(voci(f->cbSorgente), QStringList());
        QVERIFY(!f->rbPeriferica->isEnabled());
        QVERIFY(f->rbFile->isChecked());
        // Back to images: the list now known is there at once.
        clicca(f->rbImmagine);
        QVERIFY(f->rbImmagine->isChecked());
        QCOMPARE(voci(f->cbSorgente), scanner);
        QCOMPARE(f->cbSorgente->currentIndex(), 0);
        QVERIFY(f->rbPeriferica->isEnabled());
        clicca(f->rbPeriferica);
        QVERIFY(f->rbPeriferica->isChecked());
        QVERIFY(f->cbSorgente->isEnabled());
        // Closing the window lets AcquisisciMM return, with nothing added to the list.
        clicca(f->btnChiudi);
    });
    QList<NuovoElementoMM> nuovi;
    AcquisisciMM(nullptr, [] { return qint64(1); }, nuovi);
    QVERIFY(visto);
    QVERIFY(nuovi.isEmpty());

    // Found while the window is on images: they appear there.
    m_scanner->sorgentiDifferite = true;
    // This window is shown without being modal, so the test keeps control and can deliver the
    // answer itself.
    auto *f = finestra();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(!f->rbPeriferica->isEnabled());
    m_scanner->rispondiSorgenti();
    QCOMPARE(voci(f->cbSorgente), scanner);
    QVERIFY(f->rbPeriferica->isEnabled());
    // The search text must go away once the answer is in.
    QCOMPARE(f->cbSorgente->placeholderText(), QString());
    // A window closed before the answer is not touched by it.
    m_scanner->sorgentiDifferite = true;
    // Building the window is enough to start the search; it is never shown here.
    finestra();
    QCOMPARE(m_scanner->richiesteInAttesa(), 1);
    m_finestra.reset();
    // The request outlives its window, so this answer arrives after the window has been destroyed
    // and must not reach it.
    m_scanner->rispondiSorgenti();
    QCOMPARE(m_scanner->richiesteInAttesa(), 0);
}

// Checks that AcquisisciMM, called as a plain function, opens the acquisition window, and that
// refusing it leaves the list empty and shows no message.
void TestAcquisizioneMM::collegamenti()
{
    CollegaCartellaClinica();
    QString titolo;
    QuandoModale([&](QWidget *w) {
        titolo = w->windowTitle();
        qobject_cast<QDialog *>(w)->reject();
    });
    QList<NuovoElementoMM> nuovi;
    AcquisisciMM(nullptr, [] { return qint64(1); }, nuovi);
    QCOMPARE(titolo, QStringLiteral("Selezionare la modalità di acquisizione"));
    QVERIFY(nuovi.isEmpty());
    QVERIFY(m_msg->mostrati().isEmpty());
}

// The test class is declared in a .cpp, so its moc output has to be included below for Q_OBJECT to
// link.
QTEST_MAIN(TestAcquisizioneMM)
#include "tst_acquisizionemm.moc"
