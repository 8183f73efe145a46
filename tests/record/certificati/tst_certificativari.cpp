#include "record/certificati/FrmCertificatiVari.h"
#include "record/certificati/FrmRichiestaCampiNonStandard.h"
#include "record/CollegamentiCartella.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/editor/Editor.h"
#include "core/routine/Common.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/InputBox.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

// The window of the document templates: managing categories and templates,
// filling one for the current patient, and rereading the tree once the
// editors it started are closed.
class TestCertificatiVari : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void abilitazione_data();
    void abilitazione();
    void nuovaCategoria_data();
    void nuovaCategoria();
    void eliminaCategoria_data();
    void eliminaCategoria();
    void eliminaModello_data();
    void eliminaModello();
    void rinomina_data();
    void rinomina();
    void rinominaNellAlbero_data();
    void rinominaNellAlbero();
    void compilaSenzaCampiNonStandard();
    void compilaConCampiNonStandard();
    void compilaAnnullato();
    void modelloIllegibile_data();
    void modelloIllegibile();
    void intestazione_data();
    void intestazione();
    void apriENuovo_data();
    void apriENuovo();
    void rilettura_data();
    void rilettura();
    void dallaFinestraPrincipale();

private:
    // Asked at each call and not stored, since each test has its own environment.
    QString radice() const { return CartellaCertificati(); }
    // The program the window is expected to start. The tests compare it with the recorded start,
    // and remove it to make a start fail.
    QString editor() const { return CartellaWordProcessor + QStringLiteral("/Scrivela"); }
    // A template: text with «name» written as placeholders.
    static void scriviModello(const QString &percorso, const QString &testo);
    static QString testoDi(const QString &percorso);
    std::unique_ptr<AmbienteTest> m_amb;
    // The doubles are created after the environment and released before it. Answers are queued on
    // the first two ahead of the action that asks; the third lists starts in avvii and running
    // programs by pid in vivi.
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<InputScriptati> m_input;
    std::unique_ptr<ProcessiRegistrati> m_processi;
};

void TestCertificatiVari::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // The clock is fixed so that a filled «Data» has a known text, which the tests build with
    // FormattaData from the same day.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_input = std::make_unique<InputScriptati>();
    m_processi = std::make_unique<ProcessiRegistrati>();
    // The started editors are remembered outside any window, so one left from an earlier test
    // would keep the reread waiting. The list is emptied at both ends of each test.
    DimenticaEditorAvviati();
    // A script with nothing to run, made executable, takes the place of the editor. It has to
    // exist, because a missing program counts as a failed start.
    QVERIFY(ScriviFile(editor(), "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(editor(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(radice() + "/Lavoro"));
    QVERIFY(QDir().mkpath(radice() + "/Vuota"));
    // This template has one placeholder that is filled without asking, the other none. Tests that
    // need a question to the user write their own.
    scriviModello(radice() + "/Lavoro/Idoneità.rvf", "Idoneo in data «Data»");
    scriviModello(radice() + "/Privacy.rvf", "Consenso");
}

void TestCertificatiVari::cleanup()
{
    DimenticaEditorAvviati();
    m_processi.reset();
    m_input.reset();
    m_messaggi.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Builds a document from text, turning each «name» into a real field and not just marked
// characters. Its checks leave only this helper when they fail, not the calling test.
void TestCertificatiVari::scriviModello(const QString &percorso, const QString &testo)
{
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    static const QRegularExpression campo(QStringLiteral("«([^»]*)»"));
    qsizetype da = 0;
    // Each turn inserts the plain text since the last field, then the field, and moves da past its
    // closing mark. For "Idoneo in data «Data»" that is "Idoneo in data " and then the field Data.
    // With two fields side by side the text between them is empty.
    for (auto it = campo.globalMatch(testo); it.hasNext();) {
        const auto m = it.next();
        c.insertText(testo.mid(da, m.capturedStart() - da));
        InserisciCampo(c, m.captured(1));
        da = m.capturedEnd();
    }
    // What follows the last field, or the whole text when there is none, as in "Consenso".
    c.insertText(testo.mid(da));
    QString errore;
    QVERIFY(QDir().mkpath(QFileInfo(percorso).absolutePath()));
    QVERIFY2(SalvaDocumento(&doc, percorso, &errore), qPrintable(errore));
}

// A document that cannot be opened gives its error in angle brackets, so a failed comparison
// prints the cause instead of an empty text.
QString TestCertificatiVari::testoDi(const QString &percorso)
{
    QTextDocument doc;
    QString errore;
    if (!ApriDocumento(&doc, percorso, &errore))
        return QStringLiteral("<illeggibile: ") + errore + QLatin1Char('>');
    return doc.toPlainText();
}

void TestCertificatiVari::abilitazione_data()
{
    // Nodes are written relative to the templates folder, so an empty one is the root. The root is
    // neither template nor category: no command that changes or opens a node applies to it.
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<bool>("modello");
    QTest::addColumn<bool>("categoria");
    QTest::newRow("radice") << "" << false << false;
    QTest::newRow("categoria") << "/Lavoro" << false << true;
    QTest::newRow("categoria vuota") << "/Vuota" << false << true;
    QTest::newRow("modello in una categoria") << "/Lavoro/Idoneità.rvf" << true << false;
    QTest::newRow("modello alla radice") << "/Privacy.rvf" << true << false;
}

void TestCertificatiVari::abilitazione()
{
    QFETCH(QString, nodo);
    QFETCH(bool, modello);
    QFETCH(bool, categoria);
    TfrmCertificatiVari finestra;
    QCOMPARE(finestra.windowTitle(), QStringLiteral("Certificati e Documenti Vari"));
    QCOMPARE(finestra.property("contestoAiuto").toInt(), 54);
    QCOMPARE(finestra.modello()->indiceRadice().data().toString(), QStringLiteral("Certificati"));
    // The templates folder is the only top node.
    QCOMPARE(finestra.modello()->rowCount(finestra.tvDoc->rootIndex()), 1);
    // Opened on the root.
    QCOMPARE(finestra.GetFilename(), radice());

    QVERIFY(finestra.Seleziona(radice() + nodo));
    QCOMPARE(finestra.GetFilename(), radice() + nodo);
    // The root counts as a folder as well, though it cannot be renamed or deleted.
    QCOMPARE(finestra.IsFolder(), !modello);
    QCOMPARE(finestra.btCompila->isEnabled(), modello);
    QCOMPARE(finestra.btApri->isEnabled(), modello);
    for (QAction *a : {finestra.CompilaMod, finestra.ApriMod, finestra.EliminaMod, finestra.RinominaMod})
        QVERIFY2(a->isEnabled() == modello, qPrintable(a->objectName()));
    QCOMPARE(finestra.RinominaCat->isEnabled(), categoria);
    QCOMPARE(finestra.EliminaCat->isEnabled(), categoria);
    // Creating is possible from any node: a folder receives the new item itself, and a template
    // passes it to the folder it lies in.
    QVERIFY(finestra.NuovoMod->isEnabled());
    QVERIFY(finestra.NuovaCat->isEnabled());
    // Nothing outside the templates folder can be reached.
    QVERIFY(!finestra.Seleziona(CartellaDocumenti()));
}

void TestCertificatiVari::nuovaCategoria_data()
{
    QTest::addColumn<QString>("selezionato");
    QTest::addColumn<QString>("nome");
    // The path where the new folder must appear, again relative to the root.
    QTest::addColumn<QString>("creata");  // '' when refused
    QTest::newRow("valida") << "" << "Malattia" << "/Malattia";
    QTest::newRow("spazi ai lati") << "" << "  Malattia " << "/Malattia";
    QTest::newRow("sotto una categoria") << "/Lavoro" << "Visite" << "/Lavoro/Visite";
    // With a template selected its own folder is the target, so the result is the same as with the
    // category selected.
    QTest::newRow("modello selezionato: la sua cartella") << "/Lavoro/Idoneità.rvf" << "Visite" << "/Lavoro/Visite";
    QTest::newRow("risale") << "" << "../x" << "";
    QTest::newRow("due livelli") << "" << "a/b" << "";
    QTest::newRow("barra rovesciata") << "" << "a\\b" << "";
    QTest::newRow("vuoto") << "" << "" << "";
    QTest::newRow("esistente") << "" << "Lavoro" << "";
}

void TestCertificatiVari::nuovaCategoria()
{
    QFETCH(QString, selezionato);
    QFETCH(QString, nome);
    QFETCH(QString, creata);
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + selezionato));
    // The counter of tree reads tells whether the window reread the disk. Comparing it before and
    // after shows a reread that would not be visible otherwise.
    const int letture = finestra.Letture();
    // A listing of the parent folder, where "../x" would land. It must be the same after a
    // refusal.
    const QStringList prima = QDir(CartellaDocumenti()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The answer is queued first because the action asks and goes on within the trigger call.
    m_input->accoda(nome);
    finestra.NuovaCat->trigger();
    QCOMPARE(m_input->domande().size(), 1);
    QCOMPARE(m_input->domande()[0].titolo, QStringLiteral("Nome della categoria"));
    QCOMPARE(m_input->domande()[0].prompt, QStringLiteral("Categoria"));
    if (creata.isEmpty()) {
        // Bad names and names already taken get the same message, and the tree is not read again.
        QCOMPARE(m_messaggi->testi(), QStringList{"Il nome della cartella non è valido"});
        QCOMPARE(finestra.Letture(), letture);
        QVERIFY(!QDir(CartellaDocumenti() + "/x").exists());
        // For "a/b" not even the first level may be created.
        QVERIFY(!QDir(radice() + "/a").exists());
        QCOMPARE(QDir(CartellaDocumenti()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), prima);
    } else {
        QVERIFY(m_messaggi->mostrati().isEmpty());
        QVERIFY(QFileInfo(radice() + creata).isDir());
        // Success costs exactly one reread, after which the new folder is the selected node, ready
        // for a template.
        QCOMPARE(finestra.Letture(), letture + 1);
        QCOMPARE(finestra.GetFilename(), radice() + creata);
    }
}

void TestCertificatiVari::eliminaCategoria_data()
{
    QTest::addColumn<QString>("categoria");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("eliminata");
    // The button constants are cast because the column holds plain integers.
    QTest::newRow("vuota") << "/Vuota" << int(mrYes) << true;
    QTest::newRow("con un documento") << "/Lavoro" << int(mrYes) << false;
    QTest::newRow("risposto no") << "/Vuota" << int(mrNo) << false;
}

void TestCertificatiVari::eliminaCategoria()
{
    QFETCH(QString, categoria);
    QFETCH(int, risposta);
    QFETCH(bool, eliminata);
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + categoria));
    m_messaggi->accoda(risposta);
    finestra.EliminaCat->trigger();
    // The question comes in every row. The second message is expected when the user said yes and
    // the folder had content, so answering no ends without a word.
    QStringList attesi{"Sei sicuro di voler eliminare la categoria selezionata ?"};
    if (risposta == mrYes && !eliminata)
        attesi << "Impossibile eliminare la cartella. Assicurarsi che non contenga documenti.";
    QCOMPARE(m_messaggi->testi(), attesi);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtConfirmation);
    QCOMPARE(m_messaggi->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(QFileInfo::exists(radice() + categoria), !eliminata);
    // Holds in every row: deleting a category must never take the templates in it along.
    QVERIFY(QFileInfo::exists(radice() + "/Lavoro/Idoneità.rvf"));
    // With its node gone, the selection moves up to the parent folder, here the root.
    if (eliminata)
        QCOMPARE(finestra.GetFilename(), radice());
}

void TestCertificatiVari::eliminaModello_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("sì") << int(mrYes);
    QTest::newRow("no") << int(mrNo);
}

void TestCertificatiVari::eliminaModello()
{
    QFETCH(int, risposta);
    const QString modello = radice() + "/Lavoro/Idoneità.rvf";
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(modello));
    m_messaggi->accoda(risposta);
    finestra.EliminaMod->trigger();
    QCOMPARE(m_messaggi->testi(), QStringList{"Sei sicuro di voler eliminare il modello selezionato ?"});
    QCOMPARE(QFileInfo::exists(modello), risposta != mrYes);
    if (risposta == mrYes) {
        // The selection moves to the category that held the template, and that is why the compile
        // button must be off again.
        QCOMPARE(finestra.GetFilename(), radice() + "/Lavoro");
        QVERIFY(!finestra.btCompila->isEnabled());
    }
}

void TestCertificatiVari::rinomina_data()
{
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QString>("nome");
    // The path of the renamed node, relative to the root. A template name typed without its
    // extension gets .rvf added: "Consenso" ends up as "/Consenso.rvf".
    QTest::addColumn<QString>("risultato");  // '' when refused
    QTest::newRow("categoria") << "/Vuota" << "Sport" << "/Sport";
    QTest::newRow("categoria: barra") << "/Vuota" << "a/b" << "";
    QTest::newRow("categoria: risale") << "/Vuota" << ".." << "";
    QTest::newRow("categoria: fuori") << "/Vuota" << "../Fuori" << "";
    QTest::newRow("categoria: vuoto") << "/Vuota" << "" << "";
    QTest::newRow("categoria: esistente") << "/Vuota" << "Lavoro" << "";
    QTest::newRow("modello") << "/Privacy.rvf" << "Consenso.rvf" << "/Consenso.rvf";
    QTest::newRow("modello senza estensione") << "/Privacy.rvf" << "Consenso" << "/Consenso.rvf";
    QTest::newRow("modello: barra rovesciata") << "/Privacy.rvf" << "a\\b.rvf" << "";
    QTest::newRow("modello: fuori") << "/Privacy.rvf" << "../Privacy.rvf" << "";
}

void TestCertificatiVari::rinomina()
{
    QFETCH(QString, nodo);
    QFETCH(QString, nome);
    QFETCH(QString, risultato);
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + nodo));
    const QModelIndex indice = finestra.tvDoc->currentIndex();
    QVERIFY(finestra.modello()->flags(indice) & Qt::ItemIsEditable);
    // The root shows its own label and stands for the templates folder itself, so it must not be
    // editable.
    QVERIFY(!(finestra.modello()->flags(finestra.modello()->indiceRadice()) & Qt::ItemIsEditable));
    // The same call an editor in the tree makes when it commits, made here without a view. It
    // returns false on refusal, and the node keeps its name.
    const bool accettato = finestra.modello()->setData(indice, nome, Qt::EditRole);
    QCOMPARE(accettato, !risultato.isEmpty());
    if (accettato) {
        QVERIFY(m_messaggi->mostrati().isEmpty());
        QVERIFY(!QFileInfo::exists(radice() + nodo));
        QVERIFY(QFileInfo::exists(radice() + risultato));
    } else {
        const bool cartella = nodo == "/Vuota";
        // The wording depends on what the node is and not on what is wrong with the name.
        QCOMPARE(m_messaggi->testi(),
                 QStringList{cartella ? "Il nome della cartella non è valido" : "Il nome del modello non è valido"});
        QVERIFY(QFileInfo::exists(radice() + nodo));
        // The names with "../" would have moved the item next to the templates folder, so both
        // possible places are checked.
        QVERIFY(!QFileInfo::exists(CartellaDocumenti() + "/Fuori"));
        QVERIFY(!QFileInfo::exists(CartellaDocumenti() + "/Privacy.rvf"));
    }
}

void TestCertificatiVari::rinominaNellAlbero_data()
{
    // Where the previous rename test calls the model, this one goes through the menu action and
    // the edit box in the tree.
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("risultato");
    QTest::newRow("categoria") << "/Vuota" << "RinominaCat" << "Sport" << "/Sport";
    QTest::newRow("modello") << "/Lavoro/Idoneità.rvf" << "RinominaMod" << "Idoneità 2" << "/Lavoro/Idoneità 2.rvf";
}

void TestCertificatiVari::rinominaNellAlbero()
{
    QFETCH(QString, nodo);
    QFETCH(QString, comando);
    QFETCH(QString, nome);
    QFETCH(QString, risultato);
    TfrmCertificatiVari finestra;
    finestra.show();
    // The edit box can be visible only in a window that is on screen, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    QVERIFY(finestra.Seleziona(radice() + nodo));
    finestra.findChild<QAction *>(comando)->trigger();
    // The view places its edit box inside the viewport. It may delete the box after the commit, so
    // a guarded pointer is used, which then turns null instead of dangling.
    QPointer<QLineEdit> editor = finestra.tvDoc->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // Editing starts from the full file name, extension included, even though the user may leave
    // the extension out.
    QCOMPARE(editor->text(), QFileInfo(nodo).fileName());
    editor->setText(nome);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit in a queued call.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!editor || !editor->isVisible());
    QVERIFY(QFileInfo::exists(radice() + risultato));
    QVERIFY(!QFileInfo::exists(radice() + nodo));
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// The one placeholder is the date, which is filled without asking, so no dialog is expected and no
// callback registered.
void TestCertificatiVari::compilaSenzaCampiNonStandard()
{
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + "/Lavoro/Idoneità.rvf"));
    finestra.btCompila->click();
    const QString copia = CartellaTemp() + "/Idoneità.rvf";
    QVERIFY2(m_messaggi->mostrati().isEmpty(), qPrintable(m_messaggi->testi().join(" / ")));
    QCOMPARE(m_processi->avvii.size(), 1);
    QCOMPARE(m_processi->avvii[0].programma, editor());
    // The editor is given the copy in the temporary folder, never the template.
    QCOMPARE(m_processi->avvii[0].argomenti, QStringList{copia});
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QCOMPARE(testoDi(copia), "Idoneo in data " + FormattaData(QDate(2026, 12, 12)));
    // The template itself is left as it was, and the file lies outside the tree: no reread is due.
    QTextDocument originale;
    QString errore;
    QVERIFY(ApriDocumento(&originale, radice() + "/Lavoro/Idoneità.rvf", &errore));
    const QList<CampoTrovato> campi = TrovaCampi(&originale);
    QCOMPARE(campi.size(), 1);
    QVERIFY(!campi.first().riempito);
    QVERIFY(!finestra.TimerRefresh->isActive());
}

void TestCertificatiVari::compilaConCampiNonStandard()
{
    // «Motivo» is there twice and «Data» is filled by the program, so of four placeholders two
    // fields remain to be asked: Motivo as Campo0 and Giorni as Campo1. The single answer for
    // Motivo must appear in both places.
    scriviModello(radice() + "/Lavoro/Malattia.rvf", "«Motivo» dal «Data» per «Giorni» giorni, «Motivo»");
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + "/Lavoro/Malattia.rvf"));
    QString didascalia;
    QuandoModale([&](QWidget *dialogo) {
        auto *richiesta = qobject_cast<TfrmRichiestaCampiNonStandard *>(dialogo);
        QVERIFY(richiesta);
        didascalia = richiesta->windowTitle();
        QVERIFY(richiesta->NomeModello.endsWith("/Lavoro/Malattia.rvf"));
        QCOMPARE(richiesta->Campi->size(), 2);
        richiesta->findChild<QLineEdit *>("Campo0")->setText("Influenza");
        richiesta->findChild<QLineEdit *>("Campo1")->setText("5");
        richiesta->btConferma->click();
    });
    finestra.CompilaMod->trigger();
    const QString copia = CartellaTemp() + "/Malattia.rvf";
    QCOMPARE(m_processi->avvii.size(), 1);
    QCOMPARE(m_processi->avvii[0].argomenti, QStringList{copia});
    QCOMPARE(testoDi(copia), "Influenza dal " + FormattaData(QDate(2026, 12, 12)) + " per 5 giorni, Influenza");
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestCertificatiVari::compilaAnnullato()
{
    scriviModello(radice() + "/Lavoro/Malattia.rvf", "«Motivo»");
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + "/Lavoro/Malattia.rvf"));
    // Proves that the question was asked. Without it the test would also pass if the double click
    // did nothing at all.
    bool chiesto = false;
    QuandoModale([&](QWidget *dialogo) {
        chiesto = true;
        auto *richiesta = qobject_cast<TfrmRichiestaCampiNonStandard *>(dialogo);
        QVERIFY(richiesta);
        richiesta->findChild<QLineEdit *>("Campo0")->setText("Influenza");
        richiesta->btAnnulla->click();
    });
    // The signal is emitted directly, which follows the same path as a double click on the
    // selected template.
    emit finestra.tvDoc->doubleClicked(finestra.tvDoc->currentIndex());
    QVERIFY(chiesto);
    QVERIFY(m_processi->avvii.isEmpty());
    // Cancelling leaves no trace: no copy, no started editor, no message.
    QVERIFY(!QFileInfo::exists(CartellaTemp() + "/Malattia.rvf"));
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestCertificatiVari::modelloIllegibile_data()
{
    QTest::addColumn<bool>("esiste");
    QTest::newRow("sparito") << false;
    QTest::newRow("non è un documento") << true;
}

void TestCertificatiVari::modelloIllegibile()
{
    QFETCH(bool, esiste);
    const QString modello = radice() + "/Lavoro/Rotto.rvf";
    // Text under a template's name that cannot be read as a document.
    QVERIFY(ScriviFile(modello, "PK\x03\x04 non un documento"));
    TfrmCertificatiVari finestra;
    // Selected while the file is still there, so the tree has the node. Removing it afterwards
    // gives the case of a template that vanished behind the window's back.
    QVERIFY(finestra.Seleziona(modello));
    if (!esiste)
        QVERIFY(QFile::remove(modello));
    finestra.btCompila->click();
    // A missing file and an unreadable one get the same message, with the full path of the
    // template.
    QCOMPARE(m_messaggi->testi(), QStringList{"Impossbile trovare il documento " + modello});
    QVERIFY(m_processi->avvii.isEmpty());
    QVERIFY(!QFileInfo::exists(CartellaTemp() + "/Rotto.rvf"));
}

void TestCertificatiVari::intestazione_data()
{
    QTest::addColumn<bool>("presente");
    QTest::newRow("intestazione presente") << true;
    QTest::newRow("intestazione mancante") << false;
}

void TestCertificatiVari::intestazione()
{
    QFETCH(bool, presente);
    // The header lies beside the templates folder and not in it. It is optional: without it the
    // document is still filled and opened, with no message.
    if (presente)
        scriviModello(CartellaDocumenti() + "/IntestazioneCertificati.rvf", "Studio del «Data»\n");
    scriviModello(radice() + "/Certificato.rvf", "«Intestazione»Corpo");
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + "/Certificato.rvf"));
    finestra.btCompila->click();
    QVERIFY(m_messaggi->mostrati().isEmpty());
    const QString copia = CartellaTemp() + "/Certificato.rvf";
    QCOMPARE(m_processi->avvii.size(), 1);
    // The header goes before everything, its own placeholders filled like the template's.
    const QString testo = testoDi(copia);
    // Only the two ends are compared, since the mark keeps its own text between the header and
    // "Corpo".
    QVERIFY2(testo.endsWith("Corpo"), qPrintable(testo));
    if (presente)
        QVERIFY2(testo.startsWith("Studio del " + FormattaData(QDate(2026, 12, 12)) + "\n"), qPrintable(testo));
    else
        QVERIFY2(!testo.contains("Studio"), qPrintable(testo));
    // The mark itself stays where it was, after the header.
    QTextDocument doc;
    QString errore;
    QVERIFY(ApriDocumento(&doc, copia, &errore));
    const QList<CampoTrovato> campi = TrovaCampi(&doc);
    // With a header there are two fields, its date and the mark; without it the mark is alone.
    QCOMPARE(campi.size(), presente ? 2 : 1);
    QCOMPARE(campi.last().tag.toLower(), QStringLiteral("«intestazione»"));
    // "Studio del" takes positions 0 to 9, so a mark beyond 10 lies after the header's opening
    // words. Without a header any position will do.
    QVERIFY(campi.last().posizione > (presente ? 10 : -1));
}

void TestCertificatiVari::apriENuovo_data()
{
    QTest::addColumn<QString>("nodo");
    // The object name of a push button or of a menu action. The test looks for a button first and
    // falls back to the action.
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("documento");
    QTest::newRow("apri modello") << "/Lavoro/Idoneità.rvf" << "btApri" << "/Lavoro/Idoneità.rvf";
    QTest::newRow("apri dal menu") << "/Privacy.rvf" << "ApriMod" << "/Privacy.rvf";
    QTest::newRow("nuovo alla radice") << "" << "NuovoMod" << "/Nuovo certificato.rvf";
    QTest::newRow("nuovo in una categoria") << "/Lavoro" << "NuovoMod" << "/Lavoro/Nuovo certificato.rvf";
    // As with new categories, a selected template stands for its folder: the new document goes
    // beside it.
    QTest::newRow("nuovo con un modello selezionato") << "/Lavoro/Idoneità.rvf" << "NuovoMod"
                                                      << "/Lavoro/Nuovo certificato.rvf";
}

void TestCertificatiVari::apriENuovo()
{
    QFETCH(QString, nodo);
    QFETCH(QString, comando);
    QFETCH(QString, documento);
    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + nodo));
    if (auto *b = finestra.findChild<QPushButton *>(comando))
        b->click();
    else
        finestra.findChild<QAction *>(comando)->trigger();
    QCOMPARE(m_processi->avvii.size(), 1);
    QCOMPARE(m_processi->avvii[0].argomenti, QStringList{radice() + documento});
    QVERIFY(finestra.TimerRefresh->isActive());
    // The first look comes after three seconds; rilettura shows the shorter interval that follows.
    QCOMPARE(finestra.TimerRefresh->interval(), 3000);
    QVERIFY(m_messaggi->mostrati().isEmpty());

    // An editor that cannot be started starts no timer.
    finestra.TimerRefresh->stop();
    QVERIFY(QFile::remove(editor()));
    if (auto *b = finestra.findChild<QPushButton *>(comando))
        b->click();
    else
        finestra.findChild<QAction *>(comando)->trigger();
    // Still the one start from before: the failed attempt adds a message and no start.
    QCOMPARE(m_processi->avvii.size(), 1);
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QVERIFY(!finestra.TimerRefresh->isActive());
}

void TestCertificatiVari::rilettura_data()
{
    QTest::addColumn<QString>("fine");  // how the last editor goes away
    QTest::newRow("chiuso") << "chiuso";
    QTest::newRow("pid riusato da un altro programma") << "riusato";
}

void TestCertificatiVari::rilettura()
{
    QFETCH(QString, fine);
    // An editor opened before, from elsewhere, counts as well.
    QVERIFY(ApriNellEditor());
    const qint64 primo = m_processi->avvii[0].pid;

    TfrmCertificatiVari finestra;
    QVERIFY(finestra.Seleziona(radice() + "/Lavoro"));
    finestra.NuovoMod->trigger();
    const qint64 secondo = m_processi->avvii[1].pid;
    const int letture = finestra.Letture();
    // The editor saves the new template meanwhile.
    scriviModello(radice() + "/Lavoro/Nuovo certificato.rvf", "Nuovo");

    // The timer's handler is called directly, so no real time has to pass. Both editors are
    // running: the timer goes on at 500 ms and the tree is not read.
    finestra.TimerRefreshTimer();
    QCOMPARE(finestra.TimerRefresh->interval(), 500);
    QVERIFY(finestra.TimerRefresh->isActive());
    QCOMPARE(finestra.Letture(), letture);

    // The window's own editor is closed, yet the earlier one still runs, so the tree is left as it
    // is.
    m_processi->vivi.remove(secondo);
    finestra.TimerRefreshTimer();
    QVERIFY(finestra.TimerRefresh->isActive());
    QCOMPARE(finestra.Letture(), letture);

    // Either the pid disappears, or it now belongs to another program. A pid alone is not proof
    // that the editor is still open: the program's path has to match as well.
    if (fine == "chiuso")
        m_processi->vivi.remove(primo);
    else
        m_processi->vivi[primo] = QStringLiteral("/usr/bin/altro");
    finestra.TimerRefreshTimer();
    QVERIFY(!finestra.TimerRefresh->isActive());
    // One reread for both editors, and the timer stops, so a window left open does not keep
    // polling.
    QCOMPARE(finestra.Letture(), letture + 1);
    // The selection survives the reread, and the new template is there.
    QCOMPARE(finestra.GetFilename(), radice() + "/Lavoro");
    QVERIFY(finestra.Seleziona(radice() + "/Lavoro/Nuovo certificato.rvf"));
    QCOMPARE(finestra.modello()->indiceRadice().data().toString(), QStringLiteral("Certificati"));
}

void TestCertificatiVari::dallaFinestraPrincipale()
{
    CollegaCartellaClinica();
    TipoUtenteCorrente = tuMedico;
    auto principale = std::make_unique<TfrmPrincipale>();
    // The global points to a window owned by this function. It is nulled at the end, before that
    // window is destroyed.
    frmPrincipale = principale.get();
    principale->show();
    QString titolo;
    QString radiceMostrata;
    // The action opens the template window modally, so the trigger below returns after this
    // callback has closed it. Title and selected folder are saved here because the window may be
    // gone by then.
    QuandoModale([&](QWidget *d) {
        auto *certificati = qobject_cast<TfrmCertificatiVari *>(d);
        QVERIFY(certificati);
        titolo = d->windowTitle();
        radiceMostrata = certificati->GetFilename();
        d->close();
    });
    principale->findChild<QAction *>("acCertificatieDoc")->trigger();
    QCOMPARE(titolo, QStringLiteral("Certificati e Documenti Vari"));
    QCOMPARE(radiceMostrata, radice());
    QVERIFY(m_messaggi->mostrati().isEmpty());

    // "Word Proc." starts the editor the same way, and the window waits for it too.
    principale->acWordProcessor->trigger();
    QCOMPARE(m_processi->avvii.size(), 1);
    // Started from the main window, the editor gets no document. It still counts as open, so a
    // template window would wait for it before rereading.
    QVERIFY(m_processi->avvii[0].argomenti.isEmpty());
    QVERIFY(EditorAperto());
    frmPrincipale = nullptr;
}

// The tests create widgets, so the main supplied here has to set up a full widget application and
// not just an event loop.
QTEST_MAIN(TestCertificatiVari)
#include "tst_certificativari.moc"
