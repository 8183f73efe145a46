// The printer configuration: the certificate printer, its header and the
// test print, against the user's ini file.
#include "core/archivi/DatiStile.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/configurazione/FrmConfigStampe.h"
#include "core/editor/Editor.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/stampa/ReportDatiStile.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/CartelleSpeciali.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "platform/Stampanti.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {
// The ways out of the dialog. Conferma and closing the window save the choice, while Annulla and
// Esc put the previous printer back.
enum class Uscita { Conferma, ChiusuraFinestra, Annulla, Esc };
}
// Needed to use the enum as a test data column and to fetch it. The macro has to stand at global
// scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Uscita)

class TestConfigStampe : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aspetto();
    void riempimento_data();
    void riempimento();
    void uscita_data();
    void uscita();
    void annullaConservaCartellaArchivi();
    void stampanteNonPiuInstallata_data();
    void stampanteNonPiuInstallata();
    void erroreSalvataggio_data();
    void erroreSalvataggio();
    void modificaIntestazione();
    void testSullaNuovaStampante();
    void testSenzaIntestazione();
    void comandoStampe();

private:
    static QString stampanteSalvata();
    void scriviIntestazione(const QString &testo);
    void stampaInPdf();

    std::unique_ptr<AmbienteTest> m_amb;
    // Records the messages shown, so that a test can check their number, type and text.
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    // Where the substitute printer writes. The file exists only after a print has really taken
    // place.
    QString m_pdf;
    // The printer names asked of the factory, in order; an empty list proves that no print was
    // started.
    QStringList m_stampantiChieste;
};

// Leaves the file and the memory in agreement on "Ufficio", which is the value the tests expect to
// find again after a cancel. The printers are replaced after start-up, so the certificate printer
// is then set by hand and saved.
void TestConfigStampe::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Certificati"), QStringLiteral("Etichette")});
    gConfig->StampanteCertificati = QStringLiteral("Ufficio");
    QString errore;
    QVERIFY2(gConfig->Salva(&errore), qPrintable(errore));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_pdf = m_amb->radice() + QStringLiteral("/intestazione.pdf");
    // QtTest uses one object for all the tests, so members are not reset by themselves.
    m_stampantiChieste.clear();
}

// Undoes what the tests change for the whole process, such as the clock, the printers, the printer
// factory and the editors started, so that nothing carries over into the next test.
void TestConfigStampe::cleanup()
{
    AnnullaRegistrazioni();
    // The factory set by stampaInPdf captures this test object and writes to m_pdf, so it must not
    // stay in place.
    ImpostaFabbricaStampante({});
    ImpostaOrologio(QDateTime());
    RipristinaStampantiDiSistema();
    DimenticaEditorAvviati();
    m_messaggi.reset();
    // Deleting is harmless if the form was not created. The pointer is then cleared, because code
    // that tests it would otherwise use a deleted form.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Reads the ini file and not gConfig, so a test can tell a choice held in memory from a saved one.
// The "?" stands for a missing key and cannot be confused with a printer stored empty.
QString TestConfigStampe::stampanteSalvata()
{
    return IniFile(TConfig::NomeFileIni()).leggiStringa(QStringLiteral("Impostazioni"),
                                                         QStringLiteral("StampanteCertificati"), QStringLiteral("?"));
}

// Writes a header made of the given text followed by a date field. A QVERIFY that fails in here
// marks the test as failed but returns only from this helper, and the caller goes on.
void TestConfigStampe::scriviIntestazione(const QString &testo)
{
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    c.insertText(testo);
    // A field, not plain text: its value has to be filled in when the header is printed.
    InserisciCampo(c, QStringLiteral("data"));
    // The folder is made here because the save below needs it.
    QVERIFY(QDir().mkpath(CartellaMieiDocumenti()));
    QString errore;
    QVERIFY2(SalvaDocumento(&doc, TfrmConfigStampe::PercorsoIntestazione(), &errore), qPrintable(errore));
}

// Replaces the creation of printers with one that notes the name asked for and prints to a PDF
// file. Call it before the click on Test, since the factory is used at that moment.
void TestConfigStampe::stampaInPdf()
{
    ImpostaFabbricaStampante([this](const QString &nome) {
        m_stampantiChieste << nome;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(m_pdf);
        return p;
    });
}

void TestConfigStampe::aspetto()
{
    TfrmConfigStampe dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Configurazione Stampe"));
    QCOMPARE(dlg.property("contestoAiuto").toInt(), 18);
    QCOMPARE(dlg.PageControl->count(), 1);
    QCOMPARE(dlg.PageControl->currentIndex(), 0);
    QCOMPARE(dlg.PageControl->tabText(0), QStringLiteral("Ricettario Personale e Certificati"));
    QCOMPARE(dlg.grpCertificati->title(), QStringLiteral("Certificati"));
    QCOMPARE(dlg.lblStampanteCertificati->text(), QStringLiteral("Stampante predefinita"));
    QCOMPARE(dlg.btModificaIntestazione->text(), QStringLiteral("Modifica Intestazione..."));
    QCOMPARE(dlg.btTest->text(), QStringLiteral("Test"));
    QCOMPARE(dlg.btConferma->text(), QStringLiteral("Conferma"));
    QCOMPARE(dlg.btAnnulla->text(), QStringLiteral("Annulla"));
    // Being the default button, it also answers the Enter key.
    QVERIFY(dlg.btConferma->isDefault());
    dlg.close();
}

void TestConfigStampe::riempimento_data()
{
    QTest::addColumn<QString>("salvata");
    QTest::addColumn<QString>("mostrata");
    QTest::newRow("la stampante salvata") << "Certificati" << "Certificati";
    // Printer names are matched as the print system does, case and blanks aside.
    QTest::newRow("maiuscole e spazi") << " ETICHETTE " << "Etichette";
}

// Follows the printer from the stored name to the entry shown, then to a choice made in the combo,
// and checks at each step what is in memory and what is in the file.
void TestConfigStampe::riempimento()
{
    QFETCH(QString, salvata);
    QFETCH(QString, mostrata);
    gConfig->StampanteCertificati = salvata;
    TfrmConfigStampe dlg;
    dlg.show();
    const QStringList attese{"Ufficio", "Certificati", "Etichette"};
    QStringList voci;
    for (int i = 0; i < dlg.cmbStampanteCertificati->count(); ++i)
        voci << dlg.cmbStampanteCertificati->itemText(i);
    // The entries keep the order of the installed printers; the indexes used below rely on it.
    QCOMPARE(voci, attese);
    QCOMPARE(dlg.cmbStampanteCertificati->currentText(), mostrata);
    // Filling the combo is no choice of the user's.
    QCOMPARE(gConfig->StampanteCertificati, salvata);
    // A choice is taken over at once, before any confirmation.
    dlg.cmbStampanteCertificati->setCurrentIndex(0);
    QCOMPARE(gConfig->StampanteCertificati, QStringLiteral("Ufficio"));
    // The file says "Ufficio" since init, so this line alone would not notice an early save. The
    // next choice does: "Etichette" is in memory while the file still says "Ufficio".
    QCOMPARE(stampanteSalvata(), QStringLiteral("Ufficio"));
    dlg.cmbStampanteCertificati->setCurrentIndex(2);
    QCOMPARE(gConfig->StampanteCertificati, QStringLiteral("Etichette"));
    QCOMPARE(stampanteSalvata(), QStringLiteral("Ufficio"));
    // Leaves by cancelling, so that the choice is not saved.
    dlg.btAnnullaClick();
}

void TestConfigStampe::uscita_data()
{
    QTest::addColumn<Uscita>("uscita");
    QTest::addColumn<bool>("salvata");
    QTest::newRow("Conferma") << Uscita::Conferma << true;
    QTest::newRow("chiusura della finestra") << Uscita::ChiusuraFinestra << true;
    QTest::newRow("Annulla") << Uscita::Annulla << false;
    QTest::newRow("Esc") << Uscita::Esc << false;
}

// Makes the same choice for each way out, then compares the result, the memory and the file. A
// cancel must give back the old printer without writing anything.
void TestConfigStampe::uscita()
{
    QFETCH(Uscita, uscita);
    QFETCH(bool, salvata);
    // Another setting changed in memory only: a save writes it too, as
    // every save writes every key; a cancel must not touch it.
    gConfig->SegnalaScadenzeGiorniPrima = 12;
    // Taken before the dialog is built. Comparing the whole file later catches any write, not just
    // one that touches the printer.
    const QByteArray prima = LeggiFile(TConfig::NomeFileIni());

    TfrmConfigStampe dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cmbStampanteCertificati->setCurrentText(QStringLiteral("Certificati"));
    QCOMPARE(gConfig->StampanteCertificati, QStringLiteral("Certificati"));
    switch (uscita) {
    case Uscita::Conferma:
        QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
        break;
    case Uscita::ChiusuraFinestra:
        QVERIFY(dlg.close());
        break;
    case Uscita::Annulla:
        QTest::mouseClick(dlg.btAnnulla, Qt::LeftButton);
        break;
    case Uscita::Esc:
        // Esc arrives as a key press, so the window is made active first; the buttons are clicked
        // directly.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        break;
    }
    QVERIFY(!dlg.isVisible());
    // Closing the window counts as accepting, not as rejecting as it does in a plain QDialog.
    QCOMPARE(dlg.result(), int(salvata ? QDialog::Accepted : QDialog::Rejected));
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QCOMPARE(gConfig->StampanteCertificati, salvata ? QStringLiteral("Certificati") : QStringLiteral("Ufficio"));
    if (salvata) {
        QCOMPARE(stampanteSalvata(), QStringLiteral("Certificati"));
        // The fallback is 0, so 12 can only have been read from the file.
        QCOMPARE(IniFile(TConfig::NomeFileIni()).leggiIntero(QStringLiteral("Impostazioni"),
                                                             QStringLiteral("SegnalaScadenzeGiorniPrima"), 0),
                 12);
    } else {
        QCOMPARE(LeggiFile(TConfig::NomeFileIni()), prima);
        // Cancelling restores the printer alone. Reloading the whole configuration from the file
        // would bring back the right printer but lose the 12, which was never saved.
        QCOMPARE(gConfig->SegnalaScadenzeGiorniPrima, 12);
    }
}

void TestConfigStampe::annullaConservaCartellaArchivi()
{
    // A new archive folder chosen in this session waits for the next start;
    // the archives in use stay where they are. Cancelling the printer must
    // undo neither.
    const QString inUso = gConfig->Archivi;
    const QString prossima = m_amb->radice() + QStringLiteral("/Altri archivi");
    QVERIFY(QDir().mkpath(prossima));
    // Not saved on purpose: the new folder exists only in memory, so a cancel that reloaded the
    // file would lose it.
    gConfig->ImpostaArchiviAlProssimoAvvio(prossima);
    const QByteArray prima = LeggiFile(TConfig::NomeFileIni());

    TfrmConfigStampe dlg;
    dlg.show();
    dlg.cmbStampanteCertificati->setCurrentText(QStringLiteral("Etichette"));
    QTest::mouseClick(dlg.btAnnulla, Qt::LeftButton);

    // Of the three values checked, only the printer goes back; the folder in use and the one
    // waiting for the next start keep what they had.
    QCOMPARE(gConfig->StampanteCertificati, QStringLiteral("Ufficio"));
    QCOMPARE(gConfig->Archivi, inUso);
    QCOMPARE(gConfig->ArchiviMemorizzati, prossima);
    QCOMPARE(LeggiFile(TConfig::NomeFileIni()), prima);
}

// The second column is the printer expected both in memory and in the file. A cancel keeps the
// name of the missing printer, and the other two ways out replace it with the one shown.
void TestConfigStampe::stampanteNonPiuInstallata_data()
{
    QTest::addColumn<Uscita>("uscita");
    QTest::addColumn<QString>("attesa");
    QTest::newRow("Annulla") << Uscita::Annulla << "Rimossa";
    QTest::newRow("Conferma") << Uscita::Conferma << "Ufficio";
    QTest::newRow("chiusura della finestra") << Uscita::ChiusuraFinestra << "Ufficio";
}

void TestConfigStampe::stampanteNonPiuInstallata()
{
    QFETCH(Uscita, uscita);
    QFETCH(QString, attesa);
    gConfig->StampanteCertificati = QStringLiteral("Rimossa");
    QString errore;
    // Saved as well, so that the file also names the missing printer and the check after a cancel
    // means something.
    QVERIFY2(gConfig->Salva(&errore), qPrintable(errore));

    TfrmConfigStampe dlg;
    dlg.show();
    // The first printer is shown, not taken over.
    QCOMPARE(dlg.cmbStampanteCertificati->currentText(), QStringLiteral("Ufficio"));
    QCOMPARE(gConfig->StampanteCertificati, QStringLiteral("Rimossa"));
    // Nothing is picked in the combo here, so no change of selection passes the name on.
    // Confirming or closing has to take the entry shown.
    if (uscita == Uscita::Annulla)
        QTest::mouseClick(dlg.btAnnulla, Qt::LeftButton);
    else if (uscita == Uscita::Conferma)
        QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
    else
        QVERIFY(dlg.close());
    QCOMPARE(gConfig->StampanteCertificati, attesa);
    QCOMPARE(stampanteSalvata(), attesa);
}

void TestConfigStampe::erroreSalvataggio_data()
{
    QTest::addColumn<Uscita>("uscita");
    QTest::newRow("Conferma") << Uscita::Conferma;
    QTest::newRow("chiusura della finestra") << Uscita::ChiusuraFinestra;
}

void TestConfigStampe::erroreSalvataggio()
{
    QFETCH(Uscita, uscita);
    // A folder where the file should be: no write can replace it.
    QVERIFY(QFile::remove(TConfig::NomeFileIni()));
    QVERIFY(QDir().mkpath(TConfig::NomeFileIni()));

    TfrmConfigStampe dlg;
    dlg.show();
    dlg.cmbStampanteCertificati->setCurrentText(QStringLiteral("Certificati"));
    // On a failed save, Conferma must leave the dialog open and close() must return false, which
    // means that the window has refused to close.
    if (uscita == Uscita::Conferma)
        QTest::mouseClick(dlg.btConferma, Qt::LeftButton);
    else
        QVERIFY(!dlg.close());
    // Exactly one message: the failure must not be reported twice on its way out of the dialog.
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    const auto &messaggio = m_messaggi->mostrati().first();
    QVERIFY2(messaggio.testo.startsWith(QStringLiteral("Impossibile scrivere il file")), qPrintable(messaggio.testo));
    QCOMPARE(messaggio.tipo, mtError);
    // The dialog stays open: the user may still cancel, and then the
    // printer goes back to what it was.
    QVERIFY(dlg.isVisible());
    // The choice is still in memory after the failed save, so the dialog must have kept the
    // earlier printer in order to restore it now.
    QTest::mouseClick(dlg.btAnnulla, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(gConfig->StampanteCertificati, QStringLiteral("Ufficio"));
}

void TestConfigStampe::modificaIntestazione()
{
    const QString editor = CartellaWordProcessor + QStringLiteral("/Scrivela");
    QVERIFY(ScriviFile(editor, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Has to exist before the click, so that the start is recorded and can be inspected.
    ProcessiRegistrati processi;

    TfrmConfigStampe dlg;
    dlg.show();
    QTest::mouseClick(dlg.btModificaIntestazione, Qt::LeftButton);
    QCOMPARE(processi.avvii.size(), 1);
    const ProcessiRegistrati::Avvio &avvio = processi.avvii.first();
    QCOMPARE(avvio.programma, editor);
    // The header of the user's documents, not the archive's of the same
    // name, and whether or not it exists yet: the editor creates it.
    const QString intestazione = CartellaMieiDocumenti() + QStringLiteral("/IntestazioneCertificati.rvf");
    QCOMPARE(TfrmConfigStampe::PercorsoIntestazione(), intestazione);
    QVERIFY(!QFileInfo::exists(intestazione));
    // The path is passed as a single argument, without quotes, so blanks in the folder names do no
    // harm.
    QCOMPARE(avvio.argomenti, QStringList{intestazione});
    QVERIFY(m_messaggi->mostrati().isEmpty());
    // The dialog stays open, and the program knows the editor runs.
    QVERIFY(dlg.isVisible());
    // This state belongs to the whole process, which is why cleanup makes the program forget the
    // editors started.
    QVERIFY(EditorAperto());
    dlg.btAnnullaClick();
}

void TestConfigStampe::testSullaNuovaStampante()
{
    // Fixes the date that the field in the header will show, 09/03/2026; with the real clock the
    // text could not be compared.
    ImpostaOrologio(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    scriviIntestazione(QStringLiteral("Studio di Medicina del Lavoro - "));
    stampaInPdf();
    // Starts from a different current printer, so that the change to "Etichette" can be seen.
    ImpostaStampanteCorrente(QStringLiteral("Ufficio"));

    TfrmConfigStampe dlg;
    dlg.show();
    dlg.cmbStampanteCertificati->setCurrentText(QStringLiteral("Etichette"));
    QTest::mouseClick(dlg.btTest, Qt::LeftButton);

    // Before any confirmation, on the printer just chosen.
    QVERIFY(m_messaggi->mostrati().isEmpty());
    // One request only, and with the name chosen in the dialog, not the saved one.
    QCOMPARE(m_stampantiChieste, QStringList{"Etichette"});
    QCOMPARE(StampanteCorrente(), QStringLiteral("Etichette"));
    QCOMPARE(stampanteSalvata(), QStringLiteral("Ufficio"));
    QVERIFY(dlg.isVisible());
    QFile file(m_pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // PDF files begin with these four characters, so the print has really produced a document and
    // not an empty file.
    QVERIFY(file.read(4) == "%PDF");
    file.close();
    dlg.btAnnullaClick();

    // The external tool is optional. The skip comes after the checks that do not need it, so those
    // are made in any case.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QProcess p;
    // The dash sends the extracted text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {m_pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // The standard fields are filled.
    const QString testo = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    QVERIFY2(testo.contains(QStringLiteral("Studio di Medicina del Lavoro - 09/03/2026")), qPrintable(testo));
}

void TestConfigStampe::testSenzaIntestazione()
{
    // The factory is installed although nothing should print: without it, the empty list checked
    // below would prove nothing.
    stampaInPdf();
    TfrmConfigStampe dlg;
    dlg.show();
    QTest::mouseClick(dlg.btTest, Qt::LeftButton);
    // The whole text is compared, with the path in the separators of the platform. With no header
    // the test stops at this message, asks for no printer and leaves the dialog open.
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Impossbile trovare il documento ")
                                              + QDir::toNativeSeparators(TfrmConfigStampe::PercorsoIntestazione())});
    QVERIFY(m_stampantiChieste.isEmpty());
    QVERIFY(!QFileInfo::exists(m_pdf));
    QVERIFY(dlg.isVisible());
    dlg.btAnnullaClick();
}

void TestConfigStampe::comandoStampe()
{
    // The main window's "Stampe" opens the dialog modally and frees it.
    m_amb.reset();
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Certificati")});
    gConfig->StampanteCertificati = QStringLiteral("Ufficio");
    CollegaFasiAvvio();
    auto principale = std::make_unique<TfrmPrincipale>();
    // The global only points to the window; the unique_ptr owns it.
    frmPrincipale = principale.get();
    principale->show();

    // A QPointer becomes null when its object is deleted, so finding it null after the command
    // proves that the dialog was freed and not just hidden.
    QPointer<QWidget> aperto;
    QString titolo;
    bool modale = false;
    // Has to be registered before the trigger, which does not return until the modal dialog has
    // closed. The window's properties are copied here because the dialog is gone by the time they
    // are checked.
    QuandoModale([&](QWidget *d) {
        aperto = d;
        titolo = d->windowTitle();
        modale = d->isModal();
        auto *dlg = qobject_cast<TfrmConfigStampe *>(d);
        // A failure returns only from this callback, but it also avoids using a null dialog below.
        QVERIFY(dlg);
        dlg->cmbStampanteCertificati->setCurrentText(QStringLiteral("Certificati"));
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
    });
    principale->findChild<QAction *>(QStringLiteral("acStampe"))->trigger();
    QCOMPARE(titolo, QStringLiteral("Configurazione Stampe"));
    QVERIFY(modale);
    QVERIFY(!aperto);
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QCOMPARE(stampanteSalvata(), QStringLiteral("Certificati"));
    // The window is destroyed first and the global cleared straight after, so that no later test
    // finds a pointer to a deleted window.
    principale.reset();
    frmPrincipale = nullptr;
}

QTEST_MAIN(TestConfigStampe)
#include "tst_configstampe.moc"
