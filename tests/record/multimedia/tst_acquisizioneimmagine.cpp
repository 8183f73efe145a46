/*
 * Checks how a patient's photo is acquired, from a file or from a scanner, and the small window
 * that chooses a scanner. The acquisition window obtains a picture and passes it to the image
 * editor as a new, unsaved one; the photo's file appears only if the user saves there, and
 * Acquisita reports the outcome. Scanner, file dialog and messages are scripted, so their answers
 * must be set before the step that asks for them. The editor opens modally inside the click on the
 * acquire button, which is why its handler is installed before the click.
 */
#include "core/configurazione/Cartelle.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Scanner.h"
#include "record/immagini/FrmModificaImmagine.h"
#include "record/multimedia/FrmAcquisizioneImmagine.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

// The patient's photo taken from a file or a scanner, and the source
// chooser of the image editor.
class TestAcquisizioneImmagine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sorgenti_data();
    void sorgenti();
    void scannerTrovatiDopo_data();
    void scannerTrovatiDopo();
    void daFile_data();
    void daFile();
    void daScanner();
    void fotoDellAnagrafeSenzaAnnotazioni();
    void sceltaSorgente_data();
    void sceltaSorgente();

private:
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<FileDialogScriptati> m_file;
    // The simulated scanner: tests set its sources and its picture, then read how many scans were
    // made and from which source.
    std::unique_ptr<ScannerScriptato> m_scanner;
};

// Besides the environment these tests need the archive prepared. The two steps share one error
// text, and the second is not tried when the first fails.
void TestAcquisizioneImmagine::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->avvia(&errore) && m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_scanner = std::make_unique<ScannerScriptato>();
}

// Reverse order of init(), with the environment last.
void TestAcquisizioneImmagine::cleanup()
{
    m_scanner.reset();
    m_file.reset();
    m_msg.reset();
    m_amb.reset();
}

void TestAcquisizioneImmagine::sorgenti_data()
{
    QTest::addColumn<QStringList>("elenco");
    QTest::newRow("nessuno scanner") << QStringList();
    QTest::newRow("uno scanner") << QStringList{"Scanner piano"};
}

// The sources are set before the window is built, since it asks for them on construction. With
// none, the file is the only choice and the device controls are disabled; with one, the device is
// preselected.
void TestAcquisizioneImmagine::sorgenti()
{
    QFETCH(QStringList, elenco);
    m_scanner->elenco = elenco;
    TfrmAcquisizioneImmagine f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Selezionare la modalità di acquisizione"));
    QVERIFY(f.GestioneAnnotazioni);
    QCOMPARE(f.cbSorgente->count(), elenco.size());
    QCOMPARE(f.rbPeriferica->isEnabled(), !elenco.isEmpty());
    QCOMPARE(f.rbFile->isChecked(), elenco.isEmpty());
    QCOMPARE(f.cbSorgente->isEnabled(), !elenco.isEmpty());
}

void TestAcquisizioneImmagine::scannerTrovatiDopo_data()
{
    QTest::addColumn<QStringList>("elenco");
    QTest::addColumn<bool>("sceltoIlFile");  // the user clicked "File su disco" before they were found
    QTest::newRow("trovati") << QStringList{"Scanner piano"} << false;
    QTest::newRow("trovati, l'utente ha già scelto il file") << QStringList{"Scanner piano"} << true;
    QTest::newRow("nessuno") << QStringList() << false;
}

// The photo's window shows before the scanners are found, a file already
// chosen; the device becomes the choice when one is found, unless the user
// chose the file himself meanwhile.
void TestAcquisizioneImmagine::scannerTrovatiDopo()
{
    QFETCH(QStringList, elenco);
    QFETCH(bool, sceltoIlFile);
    m_scanner->elenco = elenco;
    // Holds the list of sources back until rispondiSorgenti(), as with a search that takes a
    // while.
    m_scanner->sorgentiDifferite = true;
    TfrmAcquisizioneImmagine f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // While the search is running the window is already usable with the file, and the empty combo
    // box says what is going on.
    QVERIFY(f.rbFile->isChecked());
    QVERIFY(!f.rbPeriferica->isEnabled());
    QCOMPARE(f.cbSorgente->count(), 0);
    QCOMPARE(f.cbSorgente->placeholderText(), QStringLiteral("Ricerca delle periferiche..."));
    // The file is already selected, so this click does not change the button's state: the window
    // has to notice the click itself to know that the user chose. The point near the left edge
    // falls on the button's mark, even if the widget is much wider than its text.
    if (sceltoIlFile)
        QTest::mouseClick(f.rbFile, Qt::LeftButton, {}, QPoint(8, f.rbFile->height() / 2));
    m_scanner->rispondiSorgenti();
    QCOMPARE(f.cbSorgente->count(), elenco.size());
    QCOMPARE(f.rbPeriferica->isEnabled(), !elenco.isEmpty());
    // The device is selected only in the first row. A list with a scanner after an explicit click
    // enables it without selecting it, and an empty list leaves it disabled.
    QCOMPARE(f.rbPeriferica->isChecked(), !elenco.isEmpty() && !sceltoIlFile);
    QCOMPARE(f.cbSorgente->isEnabled(), f.rbPeriferica->isChecked());
}

void TestAcquisizioneImmagine::daFile_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<bool>("annulla");
    // The answer to the image editor's question; mrNone: the editor never opens.
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("acquisita");
    QTest::addColumn<QString>("messaggio");

    // The picture is encoded in memory, so that every row can supply the file's content as bytes,
    // including the row whose content is not a picture.
    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    const QString domanda = QStringLiteral("Voui Salvare le modifiche ?");
    QTest::newRow("tenuta") << png << false << int(mrYes) << true << domanda;
    QTest::newRow("scartata") << png << false << int(mrNo) << false << domanda;
    // The file itself would be valid here; only the cancelled dialog prevents the acquisition.
    QTest::newRow("annullato") << png << true << int(mrNone) << false << QString();
    QTest::newRow("non un'immagine") << QByteArray("testo") << false << int(mrNone) << false
                                     << "Impossibile leggere l'immagine";
}

// Follows a file from the choice to the saved photo. Whatever the way out, the photo's folder must
// hold either that one photo or nothing.
void TestAcquisizioneImmagine::daFile()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, annulla);
    QFETCH(int, risposta);
    QFETCH(bool, acquisita);
    QFETCH(QString, messaggio);
    const QString scelta = m_amb->radice() + QStringLiteral("/scelta.png");
    ScriviFile(scelta, contenuto);
    m_file->accoda(annulla ? QString() : scelta);
    const QString foto = NomeFileFotoAnagrafe(7);
    // Both flags start at the value that fails, so the checks below also fail if the editor never
    // opened.
    bool nuovaSenzaAnnotazioni = false;
    bool scrittaPrima = true;
    // Answer and handler are prepared only when the editor is expected, so that neither is left
    // over in the rows that stop earlier.
    if (risposta != mrNone) {
        m_msg->accoda(risposta);
        QuandoModale([&](QWidget *w) {
            auto *editor = qobject_cast<TfrmModificaImmagine *>(w);
            QVERIFY(editor);
            nuovaSenzaAnnotazioni = !editor->ModalitaEsito && !editor->ImmagineEsistente && editor->Modificato
                                    && !editor->GestioneAnnotazioni && editor->BarraAnnotazioni()->isHidden();
            QCOMPARE(editor->Immagine().size(), QSize(20, 30));
            // Choosing the file must not yet write the photo: until the user saves, the picture
            // exists only in the editor.
            scrittaPrima = QFileInfo::exists(foto);
            editor->azione(QStringLiteral("acUscita"))->trigger();
        });
    }
    TfrmAcquisizioneImmagine f;
    f.NomeFile = foto;
    // As the registry asks: a portrait carries no drawings.
    f.GestioneAnnotazioni = false;
    f.btnAcquisisci->click();
    QCOMPARE(f.Acquisita, acquisita);
    // The window closes as accepted only when a photo was acquired. After a discard, a cancel or
    // an error its result is still 0, the initial value.
    QCOMPARE(f.result(), acquisita ? int(QDialog::Accepted) : 0);
    QCOMPARE(QFileInfo::exists(foto), acquisita);
    if (risposta != mrNone) {
        QVERIFY(nuovaSenzaAnnotazioni);
        QVERIFY(!scrittaPrima);
    }
    if (acquisita)
        QCOMPARE(QImage(foto).size(), QSize(20, 30));
    // Nothing else beside the photo: no drawings, nothing left by a discard.
    QCOMPARE(QDir(CartellaFotoAnagrafe()).entryList(QDir::Files),
             acquisita ? QStringList{QFileInfo(foto).fileName()} : QStringList());
    if (messaggio.isEmpty())
        QVERIFY(m_msg->mostrati().isEmpty());
    else
        QVERIFY(m_msg->testi().value(0).startsWith(messaggio));
}

// The same path starting from a scan, with the second of two sources chosen to show that the index
// reaches the scanner.
void TestAcquisizioneImmagine::daScanner()
{
    m_scanner->elenco = QStringList{"Scanner piano", "Fotocamera documenti"};
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::green);
    m_scanner->immagine = img;
    const QString foto = NomeFileFotoAnagrafe(7);
    m_msg->accoda(mrYes);
    QSize mostrata;
    // The scan's progress window comes and goes first.
    QuandoModaleSe([](QWidget *w) { return qobject_cast<TfrmModificaImmagine *>(w) != nullptr; }, [&](QWidget *w) {
        auto *editor = qobject_cast<TfrmModificaImmagine *>(w);
        QVERIFY(editor);
        mostrata = editor->Immagine().size();
        editor->azione(QStringLiteral("acUscita"))->trigger();
    });
    TfrmAcquisizioneImmagine f;
    f.NomeFile = foto;
    // With scanners found at once the device is preselected, so the test goes straight to choosing
    // the source.
    QVERIFY(f.rbPeriferica->isChecked());
    f.cbSorgente->setCurrentIndex(1);
    f.btnAcquisisci->click();
    QVERIFY(f.Acquisita);
    QCOMPARE(mostrata, QSize(16, 16));
    QCOMPARE(m_scanner->ultimaSorgente, 1);
    QCOMPARE(QImage(foto).size(), QSize(16, 16));
    // The scanner path must not open a file dialog at any point.
    QVERIFY(m_file->richieste().isEmpty());
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Voui Salvare le modifiche ?")});
}

void TestAcquisizioneImmagine::fotoDellAnagrafeSenzaAnnotazioni()
{
    // What the registry's "Imposta Foto" opens.
    QImage img(10, 12, QImage::Format_RGB32);
    img.fill(Qt::gray);
    const QString scelta = m_amb->radice() + QStringLiteral("/ritratto.png");
    QVERIFY(img.save(scelta));
    m_file->accoda(scelta);
    m_msg->accoda(mrYes);
    const QString foto = NomeFileFotoAnagrafe(9);
    // Starts as true, so the check at the end fails if the editor never opened.
    bool annotazioni = true;
    QuandoModale([&](QWidget *w) {
        auto *f = qobject_cast<TfrmAcquisizioneImmagine *>(w);
        QVERIFY(f);
        // Installed from inside the outer handler because the editor opens from the click below,
        // while the acquisition window is still running. The click returns only once the editor
        // has closed.
        QuandoModaleSe([](QWidget *w) { return qobject_cast<TfrmModificaImmagine *>(w) != nullptr; },
                       [&](QWidget *w) {
                           auto *editor = qobject_cast<TfrmModificaImmagine *>(w);
                           annotazioni = editor->GestioneAnnotazioni;
                           editor->azione(QStringLiteral("acUscita"))->trigger();
                       });
        f->btnAcquisisci->click();
    });
    AcquisizioneFotoPaziente(foto, nullptr);
    QVERIFY(!annotazioni);
    // A single file in the folder: the photo was saved without an annotation file beside it.
    QCOMPARE(QDir(CartellaFotoAnagrafe()).entryList(QDir::Files), QStringList{QFileInfo(foto).fileName()});
    QCOMPARE(QImage(foto).size(), QSize(10, 12));
}

void TestAcquisizioneImmagine::sceltaSorgente_data()
{
    QTest::addColumn<bool>("acquisisci");
    QTest::newRow("Acquisisci") << true;
    QTest::newRow("Annulla") << false;
}

// The chooser starts on the first source, and a picture comes back only if the user confirms.
void TestAcquisizioneImmagine::sceltaSorgente()
{
    QFETCH(bool, acquisisci);
    m_scanner->elenco = QStringList{"Scanner piano", "Fotocamera documenti"};
    QImage img(5, 5, QImage::Format_RGB32);
    img.fill(Qt::white);
    m_scanner->immagine = img;
    QString titolo;
    // An index that a filled list would not show, so the 0 expected below has to come from the
    // window.
    int iniziale = -1;
    QuandoModale([&](QWidget *w) {
        auto *s = qobject_cast<TfrmSelezionaTWAIN *>(w);
        QVERIFY(s);
        titolo = s->windowTitle();
        iniziale = s->cbSorgente->currentIndex();
        // The source is changed before either button is pressed; in the cancelled row this shows
        // that choosing a source does not by itself start a scan.
        s->cbSorgente->setCurrentIndex(1);
        (acquisisci ? s->btnAcquisisci : s->btnAnnulla)->click();
    });
    QImage letta;
    QCOMPARE(SelezionaSorgenteEAcquisisci(nullptr, letta), acquisisci);
    QCOMPARE(titolo, QStringLiteral("Sorgente"));
    QCOMPARE(iniziale, 0);
    QCOMPARE(m_scanner->acquisizioni, acquisisci ? 1 : 0);
    if (acquisisci) {
        QCOMPARE(m_scanner->ultimaSorgente, 1);
        QCOMPARE(letta.size(), QSize(5, 5));
    }
}

// As the test class is defined here and not in a header, its moc output is included right after
// main() is generated.
QTEST_MAIN(TestAcquisizioneImmagine)
#include "tst_acquisizioneimmagine.moc"
