/*
 * Drives the preferences dialog through simulated clicks and keys, then checks the message boxes
 * it raised, its own state, the globals gConfig and gGlobalConfig, and the two ini files on disk.
 * init() builds a fresh folder tree before each data row, and cleanup() tears it down. A test that
 * wants the program running calls apriArchivi() first and hands m_dati to the dialog; a null
 * m_dati stands for start-up, when the archives are not open and the general page is missing.
 * Scripted replies have to be queued before the action that asks for them. Data tables write
 * folders as placeholders, which percorso() expands inside the test.
 */
#include "core/archivi/Archivio.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/FrmImpostazioni.h"
#include "platform/CercaCartella.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// These texts are compared whole with what the dialog shows, so they have to match its wording
// character for character, spaces and punctuation included.
const QString kInserire = QStringLiteral("Inserire il nome del computer Server contenente gli Archivi!");
const QString kNonTrovati = QStringLiteral("Archivi non trovati nel percorso specificato!");
const QString kRiavvio = QStringLiteral("Le impostazioni saranno effettive al prossimo avvio del programma");
const QString kIncompleti = QStringLiteral("I dati di fatturazione non sono completi.");
const QString kSoloAmministratore = QStringLiteral("Le impostazioni generali possono essere modificate solo dall'ammiistratore.");
const QString kDomanda = QStringLiteral("Voui Salvare le modifiche ?");
const QString kNuovoComune = QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?");

// What the closing test does to the dialog before closing it.
enum class Modifica { Nessuna, Cartella, CartellaErrata, Giorni };
// Titolo is played with close() on the dialog, Esc with a key press sent to it.
enum class Chiusura { Titolo, Esc };
}
// QTest stores column values in QVariant, so both enums need a metatype before addColumn and
// QFETCH can use them. The macro has to stand at global scope, hence outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Modifica)
Q_DECLARE_METATYPE(Chiusura)

class TestImpostazioni : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each data row, not just once per test function, so
    // rows cannot influence one another through files.
    void init();
    void cleanup();
    void aspetto();
    void comuneOmonimoRiaperto();
    void formatoImmagini_data();
    void formatoImmagini();
    void datiFatturazioneMostrati();
    void cartella_data();
    void cartella();
    void cambioInAttesa();
    void fatturazioneConAltraCartella();
    void ruoli_data();
    void ruoli();
    void fatturazione_data();
    void fatturazione();
    void avvio_data();
    void avvio();
    void sfoglia_data();
    void sfoglia();
    void annulla();
    void chiusura_data();
    void chiusura();
    void erroreSalvataggio_data();
    void erroreSalvataggio();

private:
    // The program running on its archives, a user logged in.
    void apriArchivi();
    QString percorso(const QString &modello) const;
    // Dereferences m_amb, as altri() does, so it is valid only between init() and cleanup(). The
    // _data functions run before init() and have to use placeholders instead.
    QString archivi() const { return m_amb->radice() + QStringLiteral("/Archivi"); }
    QString altri() const { return m_amb->radice() + QStringLiteral("/Altri"); }
    // The general settings live beside the archives, so each archive folder has its own file.
    // Tests use this to check which folder was written to and which was left alone.
    QString fileGlobale(const QString &cartella) const { return cartella + QStringLiteral("/ClinoraGlb.ini"); }
    // Reads into a fresh object, so the result shows what reached the disk and not what gConfig
    // holds in memory.
    static TConfig configSalvata();
    static TGlobalConfig globaleSalvata();

    // Owns the temporary surroundings of one row. Paths built from it mean nothing after cleanup()
    // resets it.
    std::unique_ptr<AmbienteTest> m_amb;
    // Stays null unless apriArchivi() has run. Owned here and freed in cleanup(), while the
    // dialogs just borrow it.
    TfrmDatiStile *m_dati = nullptr;
};

// Leaves four folders under the root: Archivi and Altri complete, Vuota empty, and Parziale
// without the lookups archive. The user starts as administrator, the one role in these tests that
// can reach the general page.
void TestImpostazioni::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    // Puts the starting settings on disk, so that a later read finds known values (7 days, "Jpg",
    // the Archivi folder) when the dialog has saved nothing.
    QVERIFY2(gConfig->Salva(&errore), qPrintable(errore));
    // A second complete archive, an empty folder and one missing a file.
    QDir().mkpath(altri());
    QDir().mkpath(m_amb->radice() + QStringLiteral("/Vuota"));
    QDir().mkpath(m_amb->radice() + QStringLiteral("/Parziale"));
    for (TipoArchivio t : TipiArchivio()) {
        // QFile::copy neither creates the target folder nor overwrites a file, so the folders have
        // to exist, still empty, before this loop.
        QVERIFY(QFile::copy(PercorsoArchivio(archivi(), t), PercorsoArchivio(altri(), t)));
        // One absent archive is enough for the "manca LookupsTQ.mdb" row: it shows that a folder
        // with nearly all the files is refused just like an empty one.
        if (t != TipoArchivio::Lookups)
            QVERIFY(QFile::copy(PercorsoArchivio(archivi(), t), PercorsoArchivio(m_amb->radice() + QStringLiteral("/Parziale"), t)));
    }
    TipoUtenteCorrente = tuAmministratore;
}

// QCOMPARE and QVERIFY leave a test at the first failure, so anything that must be released or
// restored is handled here and not at the end of the tests. The dialogs are locals of the tests
// and are gone by now.
void TestImpostazioni::cleanup()
{
    // The connections go before m_amb, whose folders hold the files they are open on. Deleting
    // null is harmless for the rows that never opened the archives.
    delete m_dati;
    // The same test object serves the next row. A stale pointer here would be passed to a dialog
    // that is meant to see closed archives.
    m_dati = nullptr;
    // A global that ruoli() changes; without this reset the role would leak out of that test.
    TipoUtenteCorrente = tuAmministratore;
    m_amb.reset();
}

// Has to be called before the dialog is built, because the dialog receives m_dati in its
// constructor.
void TestImpostazioni::apriArchivi()
{
    // Stored in the member before the connections are opened, so cleanup() frees it even when
    // opening fails.
    m_dati = new TfrmDatiStile;
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    // The list and its flag are globals and are set together. avvio() checks that the flag is
    // still down when the archives have not been opened.
    ElencoComuni = m_dati->NomiComuni();
    ElencoComuniCaricato = true;
}

// Expands the placeholders of a data row once the root folder is known. With a root of /tmp/x,
// "{radice}/Vuota" becomes "/tmp/x/Vuota" and "  {archivi}/ " becomes "  /tmp/x/Archivi/ ", with
// its spaces kept. Text without placeholders, the empty string included, comes back unchanged.
QString TestImpostazioni::percorso(const QString &modello) const
{
    QString p = modello;
    p.replace(QStringLiteral("{archivi}"), archivi());
    p.replace(QStringLiteral("{altri}"), altri());
    p.replace(QStringLiteral("{radice}"), m_amb->radice());
    p.replace(QStringLiteral("{documenti}"), CartellaDocumentiProduttore());
    return p;
}

TConfig TestImpostazioni::configSalvata()
{
    TConfig c;
    c.Carica();
    return c;
}

TGlobalConfig TestImpostazioni::globaleSalvata()
{
    TGlobalConfig g;
    g.Carica();
    return g;
}

void TestImpostazioni::aspetto()
{
    apriArchivi();
    // Declared before the dialog, so it is destroyed after it and is still there for messages
    // raised while the dialog goes away. The other tests keep the same order.
    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Preferenze"));
    QCOMPARE(dlg.PageControl->count(), 2);
    QCOMPARE(dlg.PageControl->tabText(0), QStringLiteral("Personali"));
    QCOMPARE(dlg.PageControl->tabText(1), QStringLiteral("Generali"));
    QCOMPARE(dlg.PageControl->currentWidget(), dlg.tsPersonali);
    // The folder as the edition names it.
    QCOMPARE(dlg.lblServer->text(), QStringLiteral("Percorso della cartella \"Archivi %1\"").arg(NomeVariante()));
    // A new dialog is built on each pass, after the edition has been switched, and its label is
    // read straight away. The checks after the loop go back to the first dialog, built before any
    // switch.
    for (const bool occupazionale : {true, false}) {
        m_amb->impostaVariante(occupazionale);
        TfrmImpostazioni edizione(m_dati);
        QCOMPARE(edizione.lblServer->text(), occupazionale ? QStringLiteral("Percorso della cartella \"Archivi Ocupra\"")
                                                           : QStringLiteral("Percorso della cartella \"Archivi Clinora\""));
    }
    QCOMPARE(dlg.Server->text(), archivi());
    QCOMPARE(dlg.btServer->text(), QStringLiteral("..."));
    QCOMPARE(dlg.lblScadenze->text(), QStringLiteral("Segnala le scadenze con un anticipo di"));
    QCOMPARE(dlg.spnGiorniScadenze->value(), 7);
    QCOMPARE(dlg.lblGiorni->text(), QStringLiteral("giorni"));
    QCOMPARE(dlg.lblFormatoImmagini->text(), QStringLiteral("Formato di memorizzazione delle Immagini"));
    // Compared as a list, so the order counts too: "jpg" has to come first because it is what an
    // unknown stored format falls back to.
    QStringList formati;
    for (int i = 0; i < dlg.cmbFormatoImmagini->count(); ++i)
        formati << dlg.cmbFormatoImmagini->itemText(i);
    QCOMPARE(formati, (QStringList{"jpg", "tiff", "bmp", "gif", "png"}));
    QCOMPARE(dlg.chkFatturazioneCentralizzata->text(), QStringLiteral(" Fatturazione Centralizzata"));
    QCOMPARE(dlg.grpFatturazione->title(), QStringLiteral("Dati per la Fatturazione Centralizzata"));
    const QStringList etichette{dlg.lblRagioneSociale->text(), dlg.lblIndirizzo->text(), dlg.lblCivico->text(),
                                dlg.lblCap->text(), dlg.lblComune->text(), dlg.lblProv->text(),
                                dlg.lblPIVA->text(), dlg.lblCF->text(), dlg.lblTelefono->text()};
    QCOMPARE(etichette, (QStringList{"Ragione Sociale", "Indirizzo", "Civico", "CAP", "Comune", "Prov",
                                     "Partita IVA / CF", "Codice Fiscale", "Telefono"}));
    QCOMPARE(dlg.btAnnulla->text(), QStringLiteral("Annulla"));
    QCOMPARE(dlg.btConferma->text(), QStringLiteral("Conferma"));
    QCOMPARE(TfrmImpostazioni::ContestoAiuto, 45);
    QVERIFY(!dlg.Confermato);
    // Opening the dialog must not raise any message by itself.
    QCOMPARE(messaggi.testi(), QStringList());
}

// The stored format is matched without regard to case and shown in lower case: "PNG" selects
// "png".
void TestImpostazioni::formatoImmagini_data()
{
    QTest::addColumn<QString>("memorizzato");
    QTest::addColumn<QString>("mostrato");
    QTest::newRow("predefinito") << "Jpg" << "jpg";
    QTest::newRow("maiuscolo") << "PNG" << "png";
    QTest::newRow("minuscolo") << "tiff" << "tiff";
    // Nothing could be saved in it: the first usable one is offered.
    QTest::newRow("sconosciuto") << "Jpeg" << "jpg";
}

void TestImpostazioni::formatoImmagini()
{
    QFETCH(QString, memorizzato);
    QFETCH(QString, mostrato);
    // Changed in memory only, while the file still holds the value saved by init(). What is read
    // back at the end was therefore written by the dialog.
    gConfig->FormatoImmagini = memorizzato;
    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(nullptr);
    dlg.show();
    QCOMPARE(dlg.cmbFormatoImmagini->currentText(), mostrato);
    // Confirms without touching the combo box: the spelling shown replaces the stored one, so
    // "Jpg" ends up as "jpg" in the file.
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(configSalvata().FormatoImmagini, mostrato);
}

// Checks how stored billing data fill the page, then how the group and the province react to the
// user.
void TestImpostazioni::datiFatturazioneMostrati()
{
    apriArchivi();
    gGlobalConfig->FatturazioneCentralizzata = false;
    gGlobalConfig->RagioneSociale = QStringLiteral("Studio Alfa");
    // The header keeps the municipality as an id. The dialog has to turn it back into a name and
    // also find its province.
    gGlobalConfig->IDComune = m_dati->IDComuneDaNome(QStringLiteral("Forlì"));
    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.txtRagioneSociale->text(), QStringLiteral("Studio Alfa"));
    QCOMPARE(dlg.txtComune->text(), QStringLiteral("Forlì"));
    QCOMPARE(dlg.txtProvincia->text(), QStringLiteral("FC"));
    QVERIFY(!dlg.grpFatturazione->isEnabled());
    // Widgets of a tab page are visible only while that page is current, so the page is changed
    // before the box is clicked.
    dlg.PageControl->setCurrentWidget(dlg.tsGenerali);
    // On the box itself: the widget is wider than its text.
    const QPoint casella(6, dlg.chkFatturazioneCentralizzata->height() / 2);
    QTest::mouseClick(dlg.chkFatturazioneCentralizzata, Qt::LeftButton, {}, casella);
    QVERIFY(dlg.grpFatturazione->isEnabled());
    // Three clicks in all: on, off, and on again. The last one leaves the group enabled, because
    // edits in a disabled group would ignore the keys typed below.
    QTest::mouseClick(dlg.chkFatturazioneCentralizzata, Qt::LeftButton, {}, casella);
    QVERIFY(!dlg.grpFatturazione->isEnabled());
    QTest::mouseClick(dlg.chkFatturazioneCentralizzata, Qt::LeftButton, {}, casella);

    // The province follows what is typed.
    dlg.txtComune->selectAll();
    // The first key replaces the selected "Forlì", so the edit ends up holding exactly "Sovizzo".
    QTest::keyClicks(dlg.txtComune, QStringLiteral("Sovizzo"));
    QCOMPARE(dlg.txtProvincia->text(), QStringLiteral("VI"));
    // "Sovizzox" matches no municipality, so the province has to be emptied and not stay at VI.
    QTest::keyClicks(dlg.txtComune, QStringLiteral("x"));
    QCOMPARE(dlg.txtProvincia->text(), QString());
    QCOMPARE(messaggi.testi(), QStringList());
}

// Folder rules seen from the outside. A refused folder changes nothing. The folder in use saves
// both files. Another folder is stored for the next start when the archives are open, but is used
// at once at start-up.
void TestImpostazioni::cartella_data()
{
    QTest::addColumn<QString>("digitata");
    QTest::addColumn<bool>("aperti");          // archives open (the program running)
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<bool>("confermato");
    QTest::addColumn<QString>("archiviOra");  // gConfig->Archivi afterwards
    QTest::addColumn<QString>("memorizzata");  // folder stored in the ini file
    // True only where the folder stays the one in use and the archives are open. With another
    // folder, or at start-up, confirming writes no general file.
    QTest::addColumn<bool>("globaleScritta");

    // Spaces alone count as an empty folder name, so the question is for a name and not about
    // missing archives.
    QTest::newRow("vuota") << "   " << true << QStringList{kInserire} << false << "{archivi}" << "{archivi}" << false;
    QTest::newRow("senza archivi") << "{radice}/Vuota" << true << QStringList{kNonTrovati} << false << "{archivi}" << "{archivi}" << false;
    QTest::newRow("inesistente") << "{radice}/Nessuna" << true << QStringList{kNonTrovati} << false << "{archivi}" << "{archivi}" << false;
    QTest::newRow("manca LookupsTQ.mdb") << "{radice}/Parziale" << true << QStringList{kNonTrovati} << false << "{archivi}" << "{archivi}" << false;
    QTest::newRow("stessa cartella") << "{archivi}" << true << QStringList{} << true << "{archivi}" << "{archivi}" << true;
    // Outer spaces and the final slash are dropped before comparing. The folder is then recognised
    // as the one in use, no restart is announced, and the clean path is stored.
    QTest::newRow("stessa, spazi e barra finale") << "  {archivi}/ " << true << QStringList{} << true << "{archivi}" << "{archivi}" << true;
    // The two folder columns differ here: the open archives keep running from Archivi, while the
    // ini file already names Altri.
    QTest::newRow("altra, archivi aperti") << "{altri}" << true << QStringList{kRiavvio} << true << "{archivi}" << "{altri}" << false;
    QTest::newRow("altra con spazi, archivi aperti") << "\t {altri}  " << true << QStringList{kRiavvio} << true << "{archivi}" << "{altri}" << false;
    // With no archive open there is nothing to restart, so the same choice gives no message and
    // gConfig->Archivi moves at once.
    QTest::newRow("altra all'avvio") << "{altri}" << false << QStringList{} << true << "{altri}" << "{altri}" << false;
    QTest::newRow("vuota all'avvio") << "" << false << QStringList{kInserire} << false << "{archivi}" << "{archivi}" << false;
    QTest::newRow("senza archivi all'avvio") << "{radice}/Vuota" << false << QStringList{kNonTrovati} << false << "{archivi}" << "{archivi}" << false;
}

void TestImpostazioni::cartella()
{
    QFETCH(QString, digitata);
    QFETCH(bool, aperti);
    QFETCH(QStringList, messaggi);
    QFETCH(bool, confermato);
    QFETCH(QString, archiviOra);
    QFETCH(QString, memorizzata);
    QFETCH(bool, globaleScritta);

    if (aperti)
        apriArchivi();
    MessaggiScriptati scriptati;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    // The general page exists exactly when the dialog was given open archives.
    QCOMPARE(dlg.generaliPresenti(), aperti);
    dlg.Server->setText(percorso(digitata));
    // 30 days and "png" differ from the starting 7 and "Jpg", so the checks below can tell a saved
    // setting from an untouched one.
    dlg.spnGiorniScadenze->setValue(30);
    dlg.cmbFormatoImmagini->setCurrentText(QStringLiteral("png"));
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);

    QCOMPARE(scriptati.testi(), messaggi);
    // The restart notice is a confirmation box and the refusals are warnings, each with a single
    // OK button. Rows that expect no message skip the loop.
    for (const auto &m : scriptati.mostrati()) {
        QCOMPARE(m.tipo, m.testo == kRiavvio ? mtConfirmation : mtWarning);
        QCOMPARE(m.pulsanti, Pulsanti(mbOK));
    }
    QCOMPARE(dlg.isVisible(), !confermato);
    QCOMPARE(dlg.Confermato, confermato);
    // A refused folder leaves the user in the folder edit.
    if (!confermato)
        QCOMPARE(dlg.focusWidget(), dlg.Server);
    // Archivi is the folder in use now; ArchiviMemorizzati, checked further down, is the one for
    // the next start. They part company when the folder changes with the archives open.
    QCOMPARE(gConfig->Archivi, percorso(archiviOra));
    // Confirming is all or nothing: a refused folder also holds back the number of days, here in
    // memory and below on disk.
    QCOMPARE(gConfig->SegnalaScadenzeGiorniPrima, confermato ? 30 : 7);
    const TConfig salvata = configSalvata();
    QCOMPARE(salvata.ArchiviMemorizzati, percorso(memorizzata));
    QCOMPARE(salvata.SegnalaScadenzeGiorniPrima, confermato ? 30 : 7);
    QCOMPARE(salvata.FormatoImmagini, confermato ? QStringLiteral("png") : QStringLiteral("Jpg"));
    QCOMPARE(QFileInfo::exists(fileGlobale(archivi())), globaleScritta);
    // Moving to another folder must not leave a general file there, whatever the outcome of the
    // row.
    QVERIFY(!QFileInfo::exists(fileGlobale(altri())));
}

// Follows a folder change that is waiting for a restart through three openings of the dialog. Each
// block destroys its dialog, so the next one starts from the stored settings and not from leftover
// edits.
void TestImpostazioni::cambioInAttesa()
{
    apriArchivi();
    MessaggiScriptati messaggi;
    {
        TfrmImpostazioni dlg(m_dati);
        dlg.show();
        dlg.Server->setText(altri());
        QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
    }
    // Opened again before the restart: the chosen folder is what it shows,
    // and confirming another setting keeps it.
    {
        TfrmImpostazioni dlg(m_dati);
        dlg.show();
        QCOMPARE(dlg.Server->text(), altri());
        // Confirming an unrelated setting must not fall back to the folder in use, which still
        // differs from the stored one.
        dlg.spnGiorniScadenze->setValue(12);
        QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(configSalvata().ArchiviMemorizzati, altri());
        QCOMPARE(configSalvata().SegnalaScadenzeGiorniPrima, 12);
    }
    // Two notices for two confirmations: the second did not touch the folder, but the change is
    // still pending, so the user is reminded.
    QCOMPARE(messaggi.testi(), (QStringList{kRiavvio, kRiavvio}));
    // Choosing the folder in use withdraws the change, with nothing to restart for.
    messaggi.svuota();
    {
        TfrmImpostazioni dlg(m_dati);
        dlg.show();
        // The choice is compared with the folder in use, not with the stored one. Going from the
        // stored Altri back to Archivi is therefore a withdrawal and gives no notice.
        dlg.Server->setText(archivi());
        QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
    }
    QCOMPARE(messaggi.testi(), QStringList());
    QCOMPARE(configSalvata().ArchiviMemorizzati, archivi());
    QCOMPARE(gConfig->Archivi, archivi());
}

// The billing header belongs to an archive folder. When the folder is changed in the same
// confirmation, the header is saved neither in the old folder nor in the new one.
void TestImpostazioni::fatturazioneConAltraCartella()
{
    apriArchivi();
    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    dlg.PageControl->setCurrentWidget(dlg.tsGenerali);
    dlg.chkFatturazioneCentralizzata->setChecked(true);
    // Address and VAT number stay empty on purpose: the header is not going to be saved, so the
    // incomplete-data message must not appear either.
    QTest::keyClicks(dlg.txtRagioneSociale, QStringLiteral("Studio Delta"));
    dlg.Server->setText(altri());
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    // The user is told the header was left as it was.
    QCOMPARE(messaggi.testi().size(), 2);
    QCOMPARE(messaggi.testi().first(), kRiavvio);
    QVERIFY(messaggi.testi().last().startsWith(QStringLiteral("I dati per la Fatturazione Centralizzata non sono stati salvati")));
    QCOMPARE(messaggi.mostrati().last().tipo, mtInformation);
    QVERIFY(!QFileInfo::exists(fileGlobale(archivi())));
    QVERIFY(!QFileInfo::exists(fileGlobale(altri())));
    // The values in memory stay as they were too, in line with the file that was not written.
    QCOMPARE(gGlobalConfig->RagioneSociale, QString());
}

// No row expects a general file: the administrator is stopped by the incomplete header, and the
// other two roles save their personal settings without writing it.
void TestImpostazioni::ruoli_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("cambiaPagina");
    QTest::addColumn<QStringList>("messaggiConferma");
    QTest::addColumn<bool>("globaleScritta");
    // The stored header is incomplete: only who can reach it is held to it.
    QTest::newRow("amministratore") << int(tuAmministratore) << true << QStringList{kIncompleti} << false;
    QTest::newRow("medico") << int(tuMedico) << false << QStringList{} << false;
    QTest::newRow("segretaria") << int(tuSegretaria) << false << QStringList{} << false;
}

void TestImpostazioni::ruoli()
{
    QFETCH(int, tipo);
    QFETCH(bool, cambiaPagina);
    QFETCH(QStringList, messaggiConferma);
    QFETCH(bool, globaleScritta);
    apriArchivi();
    // Set before the dialog is built, so that it opens for the role under test.
    TipoUtenteCorrente = tipo;
    // Centralised billing with no company name, address or VAT number is what makes the header
    // incomplete. It is set in memory only, so no file exists beforehand.
    gGlobalConfig->FatturazioneCentralizzata = true;
    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // Page changes are tried by clicking the tab and then with Ctrl+Tab, since a role that is
    // refused one way must not get in the other way.
    QTabBar *schede = dlg.PageControl->tabBar();
    QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(1).center());
    QCOMPARE(dlg.PageControl->currentWidget(), cambiaPagina ? dlg.tsGenerali : dlg.tsPersonali);
    // Back to the first page, so that Ctrl+Tab has to move to the general one even when the click
    // had already succeeded.
    dlg.PageControl->setCurrentIndex(0);
    QTest::keyClick(dlg.PageControl, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(dlg.PageControl->currentWidget(), cambiaPagina ? dlg.tsGenerali : dlg.tsPersonali);
    if (cambiaPagina) {
        QCOMPARE(messaggi.testi(), QStringList());
    } else {
        // One message for each refused attempt, hence two.
        QCOMPARE(messaggi.testi(), (QStringList{kSoloAmministratore, kSoloAmministratore}));
        QCOMPARE(messaggi.mostrati().first().tipo, mtCustom);
    }

    // Drops the messages of the page changes, so the next comparison sees those of the
    // confirmation alone.
    messaggi.svuota();
    dlg.spnGiorniScadenze->setValue(3);
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
    QCOMPARE(messaggi.testi(), messaggiConferma);
    QCOMPARE(dlg.isVisible(), !messaggiConferma.isEmpty());
    // A refused header leaves the personal settings unsaved as well.
    QCOMPARE(configSalvata().SegnalaScadenzeGiorniPrima, messaggiConferma.isEmpty() ? 3 : 7);
    QCOMPARE(dlg.Confermato, messaggiConferma.isEmpty());
    // A doctor or secretary confirms successfully, yet the general file is still not created.
    QCOMPARE(QFileInfo::exists(fileGlobale(archivi())), globaleScritta);
}

// The mandatory fields with centralised billing are company name, address and VAT number. The tax
// code is empty even in the complete row, which is accepted.
void TestImpostazioni::fatturazione_data()
{
    QTest::addColumn<bool>("spuntata");
    // Ragione Sociale, Indirizzo, Civico, CAP, Comune, Partita IVA, Codice Fiscale, Telefono.
    QTest::addColumn<QStringList>("testi");
    QTest::addColumn<int>("risposta");        // to the new-municipality question; mrNone: not asked
    QTest::addColumn<bool>("esito");
    QTest::addColumn<QString>("comuneSalvato");
    QTest::addColumn<QString>("fuoco");       // editor left with the focus when refused

    // The municipality is typed in lower case on purpose: it has to be found anyway and shown with
    // the archive's spelling, "Sovizzo".
    const QStringList completi{"Poliambulatorio Alfa", "Via Roma", "12", "36050", "sovizzo", "01234567890", "", "0444 123456"};
    QTest::newRow("completi") << true << completi << int(mrNone) << true << "Sovizzo" << "";
    // Each variation starts from a fresh copy of the complete row, so that one field at a time is
    // wrong and the expected focus is unambiguous.
    QStringList t = completi;
    t[0] = "";
    QTest::newRow("senza ragione sociale") << true << t << int(mrNone) << false << "" << "txtRagioneSociale";
    t = completi;
    t[0] = "   ";
    QTest::newRow("ragione sociale di soli spazi") << true << t << int(mrNone) << false << "" << "txtRagioneSociale";
    t = completi;
    t[1] = "";
    QTest::newRow("senza indirizzo") << true << t << int(mrNone) << false << "" << "txtIndirizzo";
    t = completi;
    t[5] = "";
    QTest::newRow("senza partita IVA") << true << t << int(mrNone) << false << "" << "txtPIVA";
    // With the box unticked an empty header is valid, and the saved municipality id goes to 0.
    QTest::newRow("non centralizzata e vuoti") << false << QStringList{"", "", "", "", "", "", "", ""} << int(mrNone) << true << "" << "";
    t = completi;
    t[4] = "Borgo Fantasma";
    // Answering No to the question does not stop the save: the id of the stored "Forlì" is kept,
    // while the edit goes on showing "Borgo Fantasma".
    QTest::newRow("comune nuovo rifiutato") << true << t << int(mrNo) << true << "Forlì" << "";
}

// A homonymous municipality stored earlier is shown with its province and,
// confirmed unchanged, stays the same one.
void TestImpostazioni::comuneOmonimoRiaperto()
{
    apriArchivi();
    gGlobalConfig->FatturazioneCentralizzata = true;
    gGlobalConfig->RagioneSociale = QStringLiteral("Studio Rossi");
    gGlobalConfig->Indirizzo = QStringLiteral("Via Roma");
    gGlobalConfig->NumeroCivico = QStringLiteral("3");
    gGlobalConfig->Cap = QStringLiteral("73030");
    gGlobalConfig->PIVA = QStringLiteral("11111111111");
    gGlobalConfig->CF = QStringLiteral("RSSMRA70A01D704X");
    gGlobalConfig->Telefono = QStringLiteral("0836 1");
    // Municipalities sharing a name are told apart by the province in brackets, which is part of
    // the name used for the lookup.
    const int idCastro = m_dati->IDComuneDaNome(QStringLiteral("Castro (LE)"));
    // Makes sure the municipality was really found; otherwise the final comparison of ids could
    // hold without proving anything.
    QVERIFY(idCastro > 0);
    gGlobalConfig->IDComune = idCastro;
    QVERIFY(gGlobalConfig->Salva());

    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    QCOMPARE(dlg.txtComune->text(), QStringLiteral("Castro (LE)"));
    QCOMPARE(dlg.txtProvincia->text(), QStringLiteral("LE"));
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    // The bracketed name has to be recognised as an existing municipality, so the question about
    // adding a new one must not appear.
    QCOMPARE(messaggi.testi(), QStringList());
    QCOMPARE(globaleSalvata().IDComune, idCastro);
}

void TestImpostazioni::fatturazione()
{
    QFETCH(bool, spuntata);
    QFETCH(QStringList, testi);
    QFETCH(int, risposta);
    QFETCH(bool, esito);
    QFETCH(QString, comuneSalvato);
    QFETCH(QString, fuoco);
    apriArchivi();
    // A header already stored by another workstation.
    gGlobalConfig->FatturazioneCentralizzata = true;
    gGlobalConfig->RagioneSociale = QStringLiteral("Vecchia Ragione");
    gGlobalConfig->Indirizzo = QStringLiteral("Via Vecchia");
    gGlobalConfig->NumeroCivico = QStringLiteral("3");
    gGlobalConfig->Cap = QStringLiteral("47121");
    gGlobalConfig->PIVA = QStringLiteral("11111111111");
    gGlobalConfig->CF = QStringLiteral("RSSMRA70A01D704X");
    gGlobalConfig->Telefono = QStringLiteral("0543 1");
    gGlobalConfig->IDComune = m_dati->IDComuneDaNome(QStringLiteral("Forlì"));
    // Saved before the dialog opens, so a refused confirmation can be checked against a real file
    // that must not change.
    QVERIFY(gGlobalConfig->Salva());
    // Taken as raw bytes, so even a rewrite with equal values but another layout would show up.
    const QByteArray prima = LeggiFile(fileGlobale(archivi()));
    const QByteArray iniPrima = LeggiFile(TConfig::NomeFileIni());

    MessaggiScriptati messaggi;
    // The question comes up during the click on Conferma, so its reply has to be waiting already.
    // None is queued where no question is expected.
    if (risposta != mrNone)
        messaggi.accoda(risposta);
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    // A change on the other page, there to show whether a refused header lets the personal
    // settings through.
    dlg.spnGiorniScadenze->setValue(15);
    dlg.PageControl->setCurrentWidget(dlg.tsGenerali);
    dlg.chkFatturazioneCentralizzata->setChecked(spuntata);
    // Same order as the "testi" column, because the loop below pairs edits and texts by index.
    const QList<QLineEdit *> campi{dlg.txtRagioneSociale, dlg.txtIndirizzo, dlg.txtCivico, dlg.txtCap,
                                   dlg.txtComune, dlg.txtPIVA, dlg.txtCF, dlg.txtTelefono};
    for (int i = 0; i < campi.size(); ++i)
        campi[i]->setText(testi[i]);
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);

    QCOMPARE(dlg.isVisible(), !esito);
    const TGlobalConfig salvata = globaleSalvata();
    if (!esito) {
        QCOMPARE(messaggi.testi(), QStringList{kIncompleti});
        QCOMPARE(messaggi.mostrati().first().tipo, mtCustom);
        // On refusal the user is left on the general page, in the first field that has to be
        // filled in.
        QCOMPARE(dlg.PageControl->currentWidget(), dlg.tsGenerali);
        QVERIFY(dlg.focusWidget());
        QCOMPARE(dlg.focusWidget()->objectName(), fuoco);
        QCOMPARE(LeggiFile(fileGlobale(archivi())), prima);
        QCOMPARE(gGlobalConfig->RagioneSociale, QStringLiteral("Vecchia Ragione"));
        // Nothing of the other page is written either.
        QCOMPARE(LeggiFile(TConfig::NomeFileIni()), iniPrima);
        QCOMPARE(gConfig->SegnalaScadenzeGiorniPrima, 7);
        QVERIFY(!dlg.Confermato);
        // Refused rows end here; the checks below concern a header that was saved.
        return;
    }
    QCOMPARE(messaggi.testi(), risposta == mrNone ? QStringList() : QStringList{kNuovoComune});
    QCOMPARE(salvata.FatturazioneCentralizzata, spuntata);
    // Seven values come from the file. The municipality is read from the edit, since the file
    // keeps just its id, which is checked separately.
    const QStringList letti{salvata.RagioneSociale, salvata.Indirizzo, salvata.NumeroCivico, salvata.Cap,
                            dlg.txtComune->text(), salvata.PIVA, salvata.CF, salvata.Telefono};
    QStringList attesi = testi;
    // The condition takes in the whole "or". "sovizzo" is expected to become "Sovizzo"; the
    // refused new municipality keeps the typed "Borgo Fantasma"; the unticked row keeps its empty
    // text.
    attesi[4] = comuneSalvato.isEmpty() || risposta != mrNone ? testi[4] : comuneSalvato;
    QCOMPARE(letti, attesi);
    // An id of 0 stands for no municipality.
    QCOMPARE(salvata.IDComune, comuneSalvato.isEmpty() ? 0 : m_dati->IDComuneDaNome(comuneSalvato));
    QCOMPARE(gGlobalConfig->IDComune, salvata.IDComune);
}

void TestImpostazioni::avvio_data()
{
    QTest::addColumn<QString>("iniziale");  // archive folder start-up found
    QTest::addColumn<QString>("scelta");
    QTest::newRow("cartella scelta") << "{radice}/Vuota" << "{archivi}";
    QTest::newRow("cartella già impostata") << "{archivi}" << "{archivi}";
}

// At start-up the dialog can choose the archives but must leave the general files alone, although
// it does read the one that belongs to the chosen folder.
void TestImpostazioni::avvio()
{
    QFETCH(QString, iniziale);
    QFETCH(QString, scelta);
    // The real header beside the archives, as another workstation wrote it.
    const QByteArray condivisa("; intestazione\r\n[Fatturazione]\r\nFatturazioneCentralizzata=1\r\n"
                               "RagioneSociale=Poliambulatorio Beta\r\nIndirizzo=Via Emilia 5\r\nPIVA=09876543210\r\n");
    // The comment line, the CRLF endings and the missing keys make any rewrite by the dialog
    // visible in the byte comparison further down.
    QVERIFY(ScriviFile(fileGlobale(archivi()), condivisa));
    // A header switched on but empty where start-up looked first.
    const QByteArray abbandonata("[Fatturazione]\r\nFatturazioneCentralizzata=1\r\n");
    const QString vuota = percorso(QStringLiteral("{radice}/Vuota"));
    QVERIFY(ScriviFile(fileGlobale(vuota), abbandonata));
    gConfig->ImpostaArchivi(percorso(iniziale));
    // Read after the folder is set, so in the first row memory starts with the empty header found
    // in Vuota.
    gGlobalConfig->Carica();
    QVERIFY(!ElencoComuniCaricato);

    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(nullptr);
    dlg.show();
    QVERIFY(!dlg.generaliPresenti());
    QCOMPARE(dlg.PageControl->count(), 1);
    QCOMPARE(dlg.PageControl->indexOf(dlg.tsGenerali), -1);
    dlg.Server->setText(percorso(scelta));
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);

    // The header loaded from Vuota is incomplete, but with no general page to correct it on, it
    // must not block the confirmation.
    QCOMPARE(messaggi.testi(), QStringList());
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.Confermato);
    QCOMPARE(gConfig->Archivi, percorso(scelta));
    QCOMPARE(LeggiFile(fileGlobale(archivi())), condivisa);
    // The folder being left keeps its file as well, incomplete as it is.
    QCOMPARE(LeggiFile(fileGlobale(vuota)), abbandonata);
    // Start-up goes on with the header of the archives it will open.
    QCOMPARE(gGlobalConfig->RagioneSociale, QStringLiteral("Poliambulatorio Beta"));
}

void TestImpostazioni::sfoglia_data()
{
    QTest::addColumn<bool>("conInvio");    // Enter in the edit instead of the ellipsis
    QTest::addColumn<QString>("digitata");  // edit's text before browsing
    QTest::addColumn<QString>("risposta");  // '' cancels the browser
    QTest::addColumn<QString>("apertaSu");
    QTest::addColumn<QString>("dopo");

    QTest::newRow("pulsante, scelta") << false << "{archivi}" << "{altri}" << "{archivi}" << "{altri}";
    QTest::newRow("pulsante, annullato") << false << "{archivi}" << "" << "{archivi}" << "{archivi}";
    QTest::newRow("invio, scelta") << true << "{archivi}" << "{altri}" << "{archivi}" << "{altri}";
    QTest::newRow("invio, annullato") << true << "{archivi}" << "" << "{archivi}" << "{archivi}";
    QTest::newRow("cartella digitata") << false << "{altri}" << "{radice}/Vuota" << "{altri}" << "{radice}/Vuota";
    // A typed folder that does not exist cannot be opened, so browsing starts from the documents
    // folder. Cancelling keeps the typed text, wrong as it is.
    QTest::newRow("digitata inesistente, annullato")
        << false << "{radice}/Nessuna" << "" << "{documenti}" << "{radice}/Nessuna";
    // An empty edit browses from the folder in use and is filled with it, even when the browser is
    // cancelled.
    QTest::newRow("campo vuoto, annullato") << true << "" << "" << "{archivi}" << "{archivi}";
}

void TestImpostazioni::sfoglia()
{
    QFETCH(bool, conInvio);
    QFETCH(QString, digitata);
    QFETCH(QString, risposta);
    QFETCH(QString, apertaSu);
    QFETCH(QString, dopo);
    MessaggiScriptati messaggi;
    CartelleScriptate cartelle;
    // Queued before the click or key that opens the browser. An empty reply passes through
    // percorso() unchanged and means cancel.
    cartelle.accoda(percorso(risposta));
    TfrmImpostazioni dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.Server->setText(percorso(digitata));
    if (conInvio) {
        // Enter has to reach the edit and open the browser. If it triggered the default button
        // instead, the dialog would confirm, which the checks at the end would catch.
        dlg.Server->setFocus();
        QTest::keyClick(dlg.Server, Qt::Key_Return);
    } else {
        QTest::mouseClick(dlg.btServer, Qt::LeftButton);
    }
    // The list holds a single entry, so this also proves that the browser opened just once.
    QCOMPARE(cartelle.aperte(), QStringList{percorso(apertaSu)});
    QCOMPARE(dlg.Server->text(), percorso(dopo));
    // Browsing neither confirms nor saves.
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.Confermato);
    QCOMPARE(configSalvata().ArchiviMemorizzati, archivi());
    QCOMPARE(messaggi.testi(), QStringList());
}

// Both pages are changed before cancelling, so each kind of edit has to be dropped: folder, days,
// format and billing data.
void TestImpostazioni::annulla()
{
    apriArchivi();
    const QByteArray iniPrima = LeggiFile(TConfig::NomeFileIni());
    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    dlg.Server->setText(altri());
    dlg.spnGiorniScadenze->setValue(40);
    dlg.cmbFormatoImmagini->setCurrentText(QStringLiteral("bmp"));
    dlg.PageControl->setCurrentWidget(dlg.tsGenerali);
    dlg.chkFatturazioneCentralizzata->setChecked(true);
    QTest::keyClicks(dlg.txtRagioneSociale, QStringLiteral("Studio"));
    QTest::mouseClick(dlg.btAnnulla, Qt::LeftButton);

    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.Confermato);
    // The edit itself goes back to the stored folder, not just the settings behind it.
    QCOMPARE(dlg.Server->text(), archivi());
    // Annulla discards straight away; the question about saving belongs to closing the window,
    // tested in chiusura().
    QCOMPARE(messaggi.testi(), QStringList());
    QCOMPARE(LeggiFile(TConfig::NomeFileIni()), iniPrima);
    QVERIFY(!QFileInfo::exists(fileGlobale(archivi())));
    QCOMPARE(gConfig->SegnalaScadenzeGiorniPrima, 7);
    QCOMPARE(gConfig->ArchiviMemorizzati, archivi());
    QCOMPARE(gGlobalConfig->RagioneSociale, QString());
    QVERIFY(!gGlobalConfig->FatturazioneCentralizzata);
}

// With changes, closing asks first: Cancel keeps the dialog open, No discards, Yes saves. Without
// changes it closes silently.
void TestImpostazioni::chiusura_data()
{
    QTest::addColumn<Modifica>("modifica");
    QTest::addColumn<Chiusura>("come");
    QTest::addColumn<int>("risposta");           // to the question; mrNone: not asked
    QTest::addColumn<QStringList>("altriMessaggi");  // after the question
    QTest::addColumn<bool>("chiuso");
    QTest::addColumn<QString>("memorizzata");
    QTest::addColumn<int>("giorni");

    QTest::newRow("nessuna modifica") << Modifica::Nessuna << Chiusura::Titolo << int(mrNone) << QStringList{} << true << "{archivi}" << 7;
    QTest::newRow("cartella, annulla") << Modifica::Cartella << Chiusura::Titolo << int(mrCancel) << QStringList{} << false << "{archivi}" << 7;
    QTest::newRow("cartella, no") << Modifica::Cartella << Chiusura::Titolo << int(mrNo) << QStringList{} << true << "{archivi}" << 7;
    QTest::newRow("cartella, sì") << Modifica::Cartella << Chiusura::Titolo << int(mrYes) << QStringList{} << true << "{altri}" << 7;
    // Yes goes through the same folder check as Conferma: the refusal follows the question, the
    // dialog stays open and nothing is stored.
    QTest::newRow("cartella errata, sì") << Modifica::CartellaErrata << Chiusura::Titolo << int(mrYes) << QStringList{kNonTrovati} << false << "{archivi}" << 7;
    QTest::newRow("giorni, sì") << Modifica::Giorni << Chiusura::Titolo << int(mrYes) << QStringList{} << true << "{archivi}" << 20;
    QTest::newRow("giorni, no") << Modifica::Giorni << Chiusura::Titolo << int(mrNo) << QStringList{} << true << "{archivi}" << 7;
    QTest::newRow("esc, cartella, sì") << Modifica::Cartella << Chiusura::Esc << int(mrYes) << QStringList{} << true << "{altri}" << 7;
    QTest::newRow("esc, nessuna modifica") << Modifica::Nessuna << Chiusura::Esc << int(mrNone) << QStringList{} << true << "{archivi}" << 7;
}

void TestImpostazioni::chiusura()
{
    QFETCH(Modifica, modifica);
    QFETCH(Chiusura, come);
    QFETCH(int, risposta);
    QFETCH(QStringList, altriMessaggi);
    QFETCH(bool, chiuso);
    QFETCH(QString, memorizzata);
    QFETCH(int, giorni);
    MessaggiScriptati messaggi;
    // The question appears inside close() or the Esc key press, so the reply is queued beforehand.
    if (risposta != mrNone)
        messaggi.accoda(risposta);
    // Opened without archives, as at start-up, so saving another folder is not followed by the
    // restart notice.
    TfrmImpostazioni dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    switch (modifica) {
    case Modifica::Cartella:
        dlg.Server->setText(altri());
        break;
    case Modifica::CartellaErrata:
        dlg.Server->setText(percorso(QStringLiteral("{radice}/Vuota")));
        break;
    case Modifica::Giorni:
        dlg.spnGiorniScadenze->setValue(20);
        break;
    case Modifica::Nessuna:
        break;
    }
    if (come == Chiusura::Esc)
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();

    QStringList attesi = altriMessaggi;
    if (risposta != mrNone) {
        // The question comes before the messages raised by the save it leads to.
        attesi.prepend(kDomanda);
        QCOMPARE(messaggi.mostrati().first().tipo, mtConfirmation);
        QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    QCOMPARE(messaggi.testi(), attesi);
    QCOMPARE(dlg.isVisible(), !chiuso);
    // Yes alone is not enough: with the wrong folder the reply is mrYes but the dialog stays open,
    // so Confermato has to be false.
    QCOMPARE(dlg.Confermato, risposta == mrYes && chiuso);
    if (risposta == mrNo)
        QCOMPARE(dlg.Server->text(), archivi());
    const TConfig salvata = configSalvata();
    QCOMPARE(salvata.ArchiviMemorizzati, percorso(memorizzata));
    QCOMPARE(salvata.SegnalaScadenzeGiorniPrima, giorni);
}

void TestImpostazioni::erroreSalvataggio_data()
{
    QTest::addColumn<bool>("globale");
    QTest::newRow("impostazioni personali") << false;
    QTest::newRow("impostazioni generali") << true;
}

// Makes one of the two files impossible to write and checks that the failure is reported and that
// the globals keep their old values.
void TestImpostazioni::erroreSalvataggio()
{
    QFETCH(bool, globale);
    // A folder where the file should be: no write can replace it.
    const QString bloccato = globale ? fileGlobale(archivi()) : TConfig::NomeFileIni();
    // A folder cannot be created where a file already has that name, and init() has just written
    // the ini file. For the general file there may be nothing to remove, so the result is not
    // checked.
    QFile::remove(bloccato);
    QVERIFY(QDir().mkpath(bloccato));
    // The general page needs open archives. The personal case leaves m_dati null, to run as at
    // start-up.
    if (globale)
        apriArchivi();

    MessaggiScriptati messaggi;
    TfrmImpostazioni dlg(m_dati);
    dlg.show();
    if (globale) {
        dlg.PageControl->setCurrentWidget(dlg.tsGenerali);
        dlg.txtRagioneSociale->setText(QStringLiteral("Studio Gamma"));
    } else {
        // At start-up the folder would be used at once: it must not be.
        dlg.Server->setText(altri());
        dlg.spnGiorniScadenze->setValue(25);
    }
    QTest::mouseClick(dlg.btConferma, Qt::LeftButton);

    QCOMPARE(messaggi.mostrati().size(), 1);
    const auto &errore = messaggi.mostrati().first();
    QVERIFY2(errore.testo.startsWith(QStringLiteral("Impossibile scrivere il file")), qPrintable(errore.testo));
    // The message has to name the file, so the user knows which of the two could not be written.
    QVERIFY(errore.testo.contains(QFileInfo(bloccato).fileName()));
    QCOMPARE(errore.tipo, mtError);
    QVERIFY(dlg.isVisible());
    // Memory must not run ahead of the disk: after a failed write, the folder, the days and the
    // company name are the old ones.
    QCOMPARE(gConfig->Archivi, archivi());
    QCOMPARE(gConfig->ArchiviMemorizzati, archivi());
    QCOMPARE(gConfig->SegnalaScadenzeGiorniPrima, 7);
    QCOMPARE(gGlobalConfig->RagioneSociale, QString());
    // With the ini file blocked nothing has been confirmed. With just the general file blocked,
    // Confermato is already true although the dialog stays open.
    QCOMPARE(dlg.Confermato, globale);
}

// Supplies the main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestImpostazioni)
#include "tst_impostazioni.moc"
