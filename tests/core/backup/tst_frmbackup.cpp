/*
 * Drives the backup window, TfrmBackup, through both of its outcomes, a zip copied to a folder or
 * a zip burnt to disc, and checks texts, buttons, files and remembered settings. QtTest calls init
 * before each test or data row and cleanup after it, so a test starts with a newly opened archive,
 * a fixed clock and a scripted burner. The burner reaches the window through a factory: a test
 * first sets which drives exist, then builds the window, and only then can use m_unita to script
 * results or read what was asked of the drive. One test swaps in the real xorriso burner and reads
 * the disc image back.
 */
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/backup/FileBackup.h"
#include "core/backup/FrmBackup.h"
#include "core/backup/Masterizzazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/CercaCartella.h"
#include "platform/IniFile.h"
#include "platform/Masterizzatore.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "LetturaZip.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// The clock is set to this day in init, and the zip name below carries the same day as 04_05_2026.
// Change one and the other must follow.
const QDate kOggi(2026, 5, 4);
const QString kNomeZip = QStringLiteral("Archivio_Pazienti_04_05_2026.Zip");

// Builds a drive from its short name: "sr0" gives the device "/dev/sr0" with the label
// "Masterizzatore sr0". Tests compare the device path with what the window selected.
UnitaMasterizzatore unita(const QString &nome)
{
    return {QStringLiteral("/dev/") + nome, QStringLiteral("Masterizzatore ") + nome};
}
} // namespace

class TestFrmBackup : public QObject
{
    Q_OBJECT
private slots:
    void cartellaDellUltimoBackup_data();
    void cartellaDellUltimoBackup();
    void init();
    void cleanup();
    void abilitazione_data();
    void abilitazione();
    void velocitaDellUnita();
    void testiECartella();
    void backupInCartella();
    void cartellaMancante();
    void annullaDuranteLaCompressione();
    void masterizzazione();
    void masterizzazioneConXorriso();
    void masterizzazioneConErrore_data();
    void masterizzazioneConErrore();
    void spazioInsufficiente();
    void interruzione();
    void comandoDelMenu();

private:
    // The drives the next window finds.
    void nuovaUnita(const QList<UnitaMasterizzatore> &u) { m_prossime = u; }
    // The stand-in of the window last made (the window owns it).
    MasterizzatoreScriptato *m_unita = nullptr;
    QList<UnitaMasterizzatore> m_prossime;
    std::unique_ptr<AmbienteTest> m_amb;
    // Gathers the texts of the messages shown. Tests compare the whole list, so an unexpected
    // extra message fails them as well as a missing one.
    std::unique_ptr<MessaggiScriptati> m_messaggi;
};

void TestFrmBackup::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    ImpostaOrologio(QDateTime(kOggi, QTime(18, 30)));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    // One drive is the default, which makes burning the preselected choice. Tests of the folder
    // copy must either empty this list or check rbCopia themselves.
    m_prossime = {unita(QStringLiteral("sr0"))};
    m_unita = nullptr;
    ImpostaFabbricaMasterizzatore([this] {
        auto m = std::make_unique<MasterizzatoreScriptato>();
        m->unita = m_prossime;
        m->tipo = TipoSupporto::CD;
        m->velocita = {7056, 5645, 4234};
        // Keeps a plain pointer before ownership moves to the caller. It is valid only while the
        // window lives, so tests use it inside the window's scope.
        m_unita = m.get();
        return std::unique_ptr<Masterizzatore>(std::move(m));
    });
}

void TestFrmBackup::cleanup()
{
    // The factory captures this test object and the clock is global, so both are undone here
    // rather than left to the next test.
    ImpostaFabbricaMasterizzatore({});
    ImpostaOrologio(QDateTime());
    m_messaggi.reset();
    delete frmDatiStile;
    // The global must not keep the address of the deleted object, or the next test would find a
    // dangling pointer.
    frmDatiStile = nullptr;
    // Released last, so that what was created on top of the environment is gone before it.
    m_amb.reset();
}

void TestFrmBackup::abilitazione_data()
{
    QTest::addColumn<int>("unita");
    QTest::newRow("nessun masterizzatore") << 0;
    QTest::newRow("uno") << 1;
    QTest::newRow("due") << 2;
}

void TestFrmBackup::abilitazione()
{
    // This local hides the helper function of the same name, which is why the loop below calls it
    // as ::unita.
    QFETCH(int, unita);
    QList<UnitaMasterizzatore> elenco;
    for (int i = 0; i < unita; ++i)
        elenco << ::unita(QStringLiteral("sr%1").arg(i));
    nuovaUnita(elenco);
    TfrmBackup f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Backup Archivio Pazienti"));
    // One flag decides the whole expected state: with at least one drive the burner controls are
    // enabled and burning is chosen; with none they are disabled and the folder copy is chosen.
    const bool disco = unita > 0;
    QCOMPARE(f.cbMasterizzatore->count(), unita);
    QCOMPARE(f.cbMasterizzatore->isEnabled(), disco);
    QCOMPARE(f.rbMasterizza->isEnabled(), disco);
    QCOMPARE(f.cbVelocita->isEnabled(), disco);
    QCOMPARE(f.rbMasterizza->isChecked(), disco);
    QCOMPARE(f.rbCopia->isChecked(), !disco);
    QCOMPARE(f.pbProgresso->value(), 0);
    QVERIFY(f.lbStato->text().isEmpty());
    if (disco) {
        // The first drive is chosen and its speeds listed.
        QCOMPARE(f.cbMasterizzatore->currentIndex(), 0);
        // Building the window is enough to select the drive; the test has not touched the combo
        // box.
        QCOMPARE(m_unita->selezionata, QStringLiteral("/dev/sr0"));
        QCOMPARE(f.cbVelocita->currentIndex(), 0);
        QCOMPARE(f.cbVelocita->currentText(), QStringLiteral("Max"));
    } else {
        QCOMPARE(f.cbVelocita->count(), 0);
    }
}

void TestFrmBackup::velocitaDellUnita()
{
    nuovaUnita({unita(QStringLiteral("sr0")), unita(QStringLiteral("sr1"))});
    TfrmBackup f;
    QStringList testi;
    QList<int> velocita;
    for (int i = 0; i < f.cbVelocita->count(); ++i) {
        testi << f.cbVelocita->itemText(i);
        velocita << f.cbVelocita->itemData(i).toInt();
    }
    // The multiple depends on the kind of disc. For a CD, 7056 KB/s over 176.4 KB/s for single
    // speed gives 40X, and 5645 gives 32X. "Max" comes first and carries 0 as its data.
    QCOMPARE(testi, (QStringList{"Max", "40X (7.056 KB/s)", "32X (5.645 KB/s)", "24X (4.234 KB/s)"}));
    QCOMPARE(velocita, (QList<int>{0, 7056, 5645, 4234}));

    // Another drive, with a DVD in it: the list is built again.
    m_unita->tipo = TipoSupporto::DVD;
    // Set before the index changes, because choosing a drive is what makes the window read the
    // speeds again.
    m_unita->velocita = {11080, 5540};
    f.cbMasterizzatore->setCurrentIndex(1);
    QCOMPARE(m_unita->selezionata, QStringLiteral("/dev/sr1"));
    QCOMPARE(f.cbVelocita->count(), 3);
    // The same kind of sum with the DVD's single speed of 1385 KB/s: 11080 / 1385 = 8. With the
    // CD's figure it would come out near 63X, so this catches a list built without regard to the
    // disc.
    QCOMPARE(f.cbVelocita->itemText(1), QStringLiteral("8X (11.080 KB/s)"));
    QCOMPARE(f.cbVelocita->itemData(2).toInt(), 5540);
    // Rebuilding the list goes back to "Max" instead of keeping a position that belonged to the
    // other drive.
    QCOMPARE(f.cbVelocita->currentIndex(), 0);
}

void TestFrmBackup::testiECartella()
{
    TfrmBackup f;
    QStringList etichette;
    for (const QLabel *l : f.findChildren<QLabel *>())
        etichette << l->text();
    QVERIFY(etichette.contains(QStringLiteral("Cartella destinata  a contenere il backup")));
    QVERIFY(etichette.contains(QStringLiteral("Masterizzatore")));
    QVERIFY(etichette.contains(QStringLiteral("Velocità")));
    QCOMPARE(f.rbCopia->text(), QStringLiteral("Copia i dati su disco rigido o altra periferica di backup"));
    QCOMPARE(f.rbMasterizza->text(), QStringLiteral("Masterizza i dati su CD o DVD"));
    // The home folder stands for "C:\".
    QCOMPARE(f.edCartella->text(), QDir::homePath());
    CartelleScriptate cartelle;
    const QString scelta = m_amb->radice() + QStringLiteral("/Chiavetta");
    QDir().mkpath(scelta);
    // Only one answer is queued: the first click on the browse button takes it, and the second
    // finds none left and counts as cancelled.
    cartelle.accoda(scelta);
    f.btSfoglia->click();
    // The browser has to open at the folder already in the field, which at this point is still the
    // home folder.
    QCOMPARE(cartelle.aperte(), QStringList{QDir::homePath()});
    QCOMPARE(f.edCartella->text(), scelta);
    // Cancelling the browser keeps what was there.
    f.btSfoglia->click();
    QCOMPARE(f.edCartella->text(), scelta);
}

void TestFrmBackup::backupInCartella()
{
    // With no drives the window starts on the folder copy, so rbCopia needs no click here.
    nuovaUnita({});
    TfrmBackup f;
    const QString cartella = m_amb->radice() + QStringLiteral("/Backup");
    QDir().mkpath(cartella);
    // The closing slash is deliberate input: the final message repeats the folder as typed, while
    // the remembered folder is expected without the slash.
    f.edCartella->setText(cartella + QLatin1Char('/'));
    // What the window shows at its first step: the first archive being
    // copied and packed.
    QString durante;
    // A zero timer fires the next time events are processed, which happens inside the click below
    // while the zip is being made. If the backup let no events through, the text would stay empty
    // and the comparison would fail.
    QTimer::singleShot(0, &f, [&] { durante = f.lbStato->text(); });
    f.btBackup->click();
    QCOMPARE(durante, QStringLiteral("Compressione del file CartellaClinicaTQ.mdb"));
    const QString zip = cartella + QLatin1Char('/') + kNomeZip;
    const QStringList voci = VociZip(zip);
    // The expected names come from the list of archive types, so a type added later is checked
    // here without editing the test.
    for (TipoArchivio t : TipiArchivio())
        QVERIFY2(voci.contains(NomeFileArchivio(t)), qPrintable(NomeFileArchivio(t)));
    QCOMPARE(m_messaggi->testi(),
             QStringList{QStringLiteral("Il file di backup è stato scritto con successo nella cartella ") + cartella + '/'});
    QCOMPARE(f.lbStato->text(), QStringLiteral("Backup completato"));
    QCOMPARE(f.pbProgresso->value(), 100);
    QVERIFY(f.btBackup->isEnabled());
    // The settings remember the folder, for the next start to clear what a
    // backup stopped there half-way would leave.
    QCOMPARE(IniFile(TConfig::NomeFileIni()).leggiStringa(QStringLiteral("Impostazioni"),
                                                         QStringLiteral("UltimaCartellaBackup"), QString()),
             cartella);
    QCOMPARE(gConfig->UltimaCartellaBackup, cartella);
}

void TestFrmBackup::cartellaMancante()
{
    TfrmBackup f;
    f.rbCopia->setChecked(true);
    const QString cartella = m_amb->radice() + QStringLiteral("/NonEsiste");
    f.edCartella->setText(cartella);
    f.btBackup->click();
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("La cartella selezionata non esiste.")});
    // The window must refuse a missing folder, not create it, and must not remember it either.
    QVERIFY(!QFileInfo::exists(cartella));
    QCOMPARE(gConfig->UltimaCartellaBackup, QString());
}

void TestFrmBackup::annullaDuranteLaCompressione()
{
    TfrmBackup f;
    f.rbCopia->setChecked(true);
    const QString cartella = m_amb->radice() + QStringLiteral("/Backup");
    // An earlier backup of the same day has the same name, so the new one would replace it. The
    // cancelled backup must leave these bytes as they were.
    QVERIFY(ScriviFile(cartella + QLatin1Char('/') + kNomeZip, "backup di stamattina"));
    f.edCartella->setText(cartella);
    // Shown so that the later check for a hidden window means something; a window never shown
    // would pass it anyway.
    f.show();
    // Pressed while the zip is being written: the window lets events through
    // at each step of it.
    QTimer::singleShot(0, f.btAnnulla, &QPushButton::click);
    f.btBackup->click();
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Il backup è stato interrotto")});
    QCOMPARE(LeggiFile(cartella + QLatin1Char('/') + kNomeZip), QByteArray("backup di stamattina"));
    // The old zip must be the only file left, so no partly written file may stay beside it.
    QCOMPARE(QDir(cartella).entryList(QDir::Files), QStringList{kNomeZip});
    // Remembered before the zip was begun, however the backup ends.
    QCOMPARE(gConfig->UltimaCartellaBackup, cartella);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
}

void TestFrmBackup::masterizzazione()
{
    TfrmBackup f;
    // Index 0 is "Max", so index 2 is the second real speed, 5645, which the drive must be asked
    // for.
    f.cbVelocita->setCurrentIndex(2);
    f.btBackup->click();
    QCOMPARE(m_unita->avvii, 1);
    QCOMPARE(m_unita->velocitaRichiesta, 5645);
    QCOMPARE(m_unita->nomePreparato, kNomeZip);
    // The source is a zip of its own in the user's documents folder.
    const QString sorgente = f.fileZipTemporaneo();
    QCOMPARE(m_unita->filePreparato, sorgente);
    QCOMPARE(QFileInfo(sorgente).absolutePath(), CartellaDocumentiVariante());
    QVERIFY(m_unita->byteFilePreparato > 0);
    QVERIFY(VociZip(sorgente).contains(QStringLiteral("CartellaClinicaTQ.mdb")));
    QCOMPARE(f.lbStato->text(), QStringLiteral("Masterizzazione in corso..."));
    QVERIFY(f.TimerProgress->isActive());
    QCOMPARE(f.TimerProgress->interval(), 1000);
    QCOMPARE(f.pbProgresso->value(), 0);

    // The total that progress is measured against: the zip rounded up to whole blocks, plus 200
    // blocks. A zip one byte longer than 3 blocks takes 4, so the total is 204, and a quarter of
    // it, 51 blocks, must show as 25.
    const qint64 blocchi = (m_unita->byteFilePreparato + kByteBlocco - 1) / kByteBlocco + 200;
    m_unita->scrivi(blocchi * kByteBlocco / 4);
    // Called directly in place of a timer tick, so the test doesn't have to wait a second for the
    // bar to move.
    f.TimerProgressTimer();
    QCOMPARE(f.pbProgresso->value(), 25);
    m_unita->scrivi(blocchi * kByteBlocco);
    f.TimerProgressTimer();
    QCOMPARE(f.pbProgresso->value(), 100);
    m_unita->chiudiTraccia();
    QCOMPARE(f.lbStato->text(), QStringLiteral("Chiusura della tracca in corso..."));
    // Full progress and the closing of the track are not yet the end: the success message may come
    // only after termina.
    QVERIFY(m_messaggi->testi().isEmpty());

    m_unita->termina();
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Il backup dei dai dati è stato completato.")});
    QCOMPARE(f.lbStato->text(), QStringLiteral("Masterizzazione completata. "));
    QVERIFY(!f.TimerProgress->isActive());
    QVERIFY(!QFileInfo::exists(sorgente));
    QVERIFY(f.fileZipTemporaneo().isEmpty());
    // Nothing may be left in the documents folder, neither the zip nor any other working file.
    QVERIFY(QDir(CartellaDocumentiVariante()).entryList(QDir::Files).isEmpty());
}

void TestFrmBackup::masterizzazioneConXorriso()
{
    // The whole way: the zip of the archive, xorriso writing it into an
    // image file standing for the disc, the image read back.
    const QString immagine = m_amb->radice() + QStringLiteral("/disco.iso");
    MasterizzatoreXorriso *xorriso = nullptr;
    // Replaces the factory set by init, and must do so before the window is built. It captures
    // local variables by reference, so it may run only during this test; cleanup removes it.
    ImpostaFabbricaMasterizzatore([&] {
        auto m = std::make_unique<MasterizzatoreXorriso>(QStringLiteral("stdio:") + immagine);
        xorriso = m.get();
        return std::unique_ptr<Masterizzatore>(std::move(m));
    });
    TfrmBackup f;
    f.show();
    QVERIFY(f.rbMasterizza->isChecked());
    QCOMPARE(f.cbVelocita->currentText(), QStringLiteral("Max"));
    // Must be listening before the click, or a signal sent early would be missed.
    QSignalSpy fine(xorriso, &Masterizzatore::scritturaTerminata);
    f.btBackup->click();
    const QString sorgente = f.fileZipTemporaneo();
    // The click returns while xorriso is still reading the zip, so the file has to stay until the
    // writing ends.
    QVERIFY(QFileInfo::exists(sorgente));
    QCOMPARE(f.lbStato->text(), QStringLiteral("Masterizzazione in corso..."));
    // The window goes on answering while xorriso writes.
    QVERIFY(fine.wait(60000));
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Il backup dei dai dati è stato completato.")});
    QCOMPARE(f.pbProgresso->value(), 100);
    QVERIFY(!QFileInfo::exists(sorgente));

    const QString estratto = m_amb->radice() + QStringLiteral("/letto.zip");
    QProcess p;
    // Reads the image with xorriso itself, independently of the window. The osirrox option is what
    // permits copying files out of an image to the disk.
    p.start(QStringLiteral("xorriso"), {QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"),
                                        immagine, QStringLiteral("-extract"), QLatin1Char('/') + kNomeZip, estratto});
    QVERIFY(p.waitForFinished(60000));
    const QStringList voci = VociZip(estratto);
    for (TipoArchivio t : TipiArchivio())
        QVERIFY2(voci.contains(NomeFileArchivio(t)), qPrintable(NomeFileArchivio(t)));
}

// The three points at which a burn can fail: preparing the image, starting the write, and during
// the write. All must end in the same message and the same tidy state.
void TestFrmBackup::masterizzazioneConErrore_data()
{
    QTest::addColumn<QString>("fase");
    QTest::newRow("immagine") << "immagine";
    QTest::newRow("avvio") << "avvio";
    QTest::newRow("scrittura") << "scrittura";
}

void TestFrmBackup::masterizzazioneConErrore()
{
    QFETCH(QString, fase);
    const QString motivo = QStringLiteral("Il disco non è scrivibile");
    TfrmBackup f;
    // The first two failures are scripted before the click because they happen within it. The
    // third can only be raised afterwards, once writing is under way.
    if (fase == QLatin1String("immagine"))
        m_unita->errorePreparazione = motivo;
    else if (fase == QLatin1String("avvio"))
        m_unita->erroreAvvio = motivo;
    f.btBackup->click();
    QVERIFY(!m_unita->filePreparato.isEmpty());
    if (fase == QLatin1String("scrittura")) {
        // While writing goes on the drive still needs the zip, so it may be deleted only after
        // termina reports the end.
        QVERIFY(QFileInfo::exists(m_unita->filePreparato));
        QVERIFY(m_messaggi->testi().isEmpty());
        m_unita->termina(motivo);
        QCOMPARE(f.lbStato->text(), QStringLiteral("Masterizzazione non riuscita. "));
    }
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Errore durante la masterizzazione.\n") + motivo});
    QVERIFY(!QFileInfo::exists(m_unita->filePreparato));
    // From here on the checks hold for all three rows: zip deleted, path forgotten, timer stopped
    // and the button enabled for another try.
    QVERIFY(f.fileZipTemporaneo().isEmpty());
    QVERIFY(!f.TimerProgress->isActive());
    QVERIFY(f.btBackup->isEnabled());
}

void TestFrmBackup::spazioInsufficiente()
{
    TfrmBackup f;
    // Sizes are in blocks of 2 KB: the image needs 1000, reported as 2000KB, and the disc has 350
    // free, reported as 700KB.
    m_unita->liberi = 350;
    m_unita->blocchiImmagine = 1000;
    f.btBackup->click();
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Spazio su disco insufficiente 2000KB ,  Disponibili 700KB")});
    QCOMPARE(m_unita->avvii, 0);
    // The zip is handed to the drive before the space is compared, since the image size is needed
    // for that. The refusal must then delete the zip without starting a write.
    QVERIFY(!m_unita->filePreparato.isEmpty());
    QVERIFY(!QFileInfo::exists(m_unita->filePreparato));
    QVERIFY(!f.TimerProgress->isActive());
}

void TestFrmBackup::interruzione()
{
    TfrmBackup f;
    f.show();
    f.btBackup->click();
    const QString sorgente = f.fileZipTemporaneo();
    QVERIFY(f.TimerProgress->isActive());
    // During a burn this one button must stop the drive, report it, delete the zip and close the
    // window.
    f.btAnnulla->click();
    QVERIFY(m_unita->interrotta);
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("La masterizzazione è stata interrotta.")});
    QCOMPARE(f.lbStato->text(), QStringLiteral("Masterizzazione interrotta. "));
    QVERIFY(!f.TimerProgress->isActive());
    QVERIFY(!f.isVisible());
    QVERIFY(!QFileInfo::exists(sorgente));
}

void TestFrmBackup::comandoDelMenu()
{
    TfrmPrincipale principale;
    frmPrincipale = &principale;
    CollegaFasiAvvio();
    QString titolo;
    // Registered before the command is triggered, because trigger doesn't return until the modal
    // window is closed, and this callback is what closes it. The title is saved here for checking
    // afterwards.
    QuandoModale([&](QWidget *dialogo) {
        titolo = dialogo->windowTitle();
        QVERIFY(qobject_cast<TfrmBackup *>(dialogo));
        static_cast<TfrmBackup *>(dialogo)->btAnnulla->click();
    });
    principale.findChild<QAction *>(QStringLiteral("acBackup"))->trigger();
    QCOMPARE(titolo, QStringLiteral("Backup Archivio Pazienti"));
    QVERIFY(m_messaggi->testi().isEmpty());
    // The main window is a local variable, so the global pointer is cleared before it goes. The
    // registrations and start-up phases are global too and are reset for later tests.
    frmPrincipale = nullptr;
    AnnullaRegistrazioni();
    Fasi() = FasiAvvio();
}

// The window proposes the folder the last backup went to, while it exists;
// else the home folder.
void TestFrmBackup::cartellaDellUltimoBackup_data()
{
    QTest::addColumn<QString>("ultima");   // under the test's root; '' none
    QTest::addColumn<bool>("esiste");
    // Two levels deep, so the folder is made with mkpath, which creates the parents too.
    QTest::newRow("cartella dell'ultimo backup") << "chiavetta/backup" << true;
    QTest::newRow("nessun backup") << "" << false;
    QTest::newRow("cartella non più presente") << "chiavetta tolta" << false;
}

void TestFrmBackup::cartellaDellUltimoBackup()
{
    QFETCH(QString, ultima);
    QFETCH(bool, esiste);
    // An empty name must stay empty. Joined to the root it would give the root folder itself,
    // which exists, and the window would have a folder to propose in the row that stands for no
    // backup.
    const QString cartella = ultima.isEmpty() ? QString() : m_amb->radice() + QLatin1Char('/') + ultima;
    if (esiste)
        QVERIFY(QDir().mkpath(cartella));
    // Set before the window is built, since the proposed folder is checked straight after
    // construction.
    gConfig->UltimaCartellaBackup = cartella;
    TfrmBackup finestra;
    QCOMPARE(finestra.edCartella->text(), esiste ? cartella : QDir::homePath());
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFrmBackup)
#include "tst_frmbackup.moc"
