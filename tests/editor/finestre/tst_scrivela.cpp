/*
 * Tests the editor's main window as a user works it: actions are triggered or keys pressed, and
 * the result is read from the document, the windows, the menus and the files on disk. init() and
 * cleanup() give every row its own environment and its own scripted messages, file dialogs and
 * questions. A slot queues the answers before it triggers the command that will ask for them, then
 * checks what was asked. apri() creates the window held in m_finestra; slots that test reopening
 * reset it first, so that the second window knows the document from the file alone.
 */
#include "editor/FormEditorPrincipale.h"
#include "editor/FormChildEditor.h"
#include "editor/Comandi.h"
#include "editor/Domande.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Stampanti.h"
#include "AmbienteTest.h"
#include "platform/CartelleSpeciali.h"
#include "DialoghiModali.h"
#include "editor/Dialoghi.h"

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSpinBox>
#include <QMdiArea>
#include <QMenuBar>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolBar>
#include <QtTest>

class TestScrivela : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nuovo_data();
    void nuovo();
    void rigaDiComando_data();
    void rigaDiComando();
    void primoSalvataggioPropone();
    void menuCampi_data();
    void menuCampi();
    void definisci_data();
    void definisci();
    void campo();
    void dimensioneCarattere_data();
    void dimensioneCarattere();
    void data();
    void salvaERiapri();
    void esportaPdf();
    void esportaHtmlConImmagini_data();
    void esportaHtmlConImmagini();
    void copiaFuoriDallaCartellaTemporanea_data();
    void copiaFuoriDallaCartellaTemporanea();
    void primoSalvataggioDallaCartellaTemporanea_data();
    void primoSalvataggioDallaCartellaTemporanea();
    void stampaSenzaStampanti_data();
    void stampaSenzaStampanti();
    void sovrascrittura_data();
    void sovrascrittura();
    void salvaInTestoSemplice_data();
    void salvaInTestoSemplice();
    void tipoSceltoNelDialogo_data();
    void tipoSceltoNelDialogo();
    void odtSoloInScrittura();
    void chiusura_data();
    void chiusura();
    void senzaDocumenti();
    void comandiDelMenu();
    void larghezzaTesto();
    void larghezzaDallaPagina_data();
    void larghezzaDallaPagina();
    void apriFile_data();
    void apriFile();
    void chiusuraProgramma();
    void tabellaDalMenu();
    void sostituisciDalMenu();
    void copiaIncolla();
    void incollaImmaginiIrraggiungibili();
    void pagineImperfette_data();
    void pagineImperfette();
    void documentoDanneggiato();

private:
    // Creates and shows the main window after putting the list of fields in place. The result
    // stays owned by m_finestra: do not delete it or use it after a reset.
    TFormEditorPrincipale *apri(const QByteArray &campi = QByteArray());
    // Builds a path in the home folder of the current AmbienteTest; it needs m_amb, so it cannot
    // be used before init() or after cleanup().
    QString percorso(const QString &nome) const { return m_amb->home() + QLatin1Char('/') + nome; }

    // Declared before the window and the scripted dialogs, so that on destruction it goes after
    // them, as in cleanup().
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<TFormEditorPrincipale> m_finestra;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<FileDialogScriptati> m_file;
    std::unique_ptr<DomandeScriptate> m_domande;
};

// QtTest calls this before every row, not once per slot, so answers queued and messages counted in
// one row are gone in the next.
void TestScrivela::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_domande = std::make_unique<DomandeScriptate>();
}

void TestScrivela::cleanup()
{
    // The window goes first, while the scripted dialogs are still there for whatever its
    // destruction may ask; the environment with its folders goes last.
    m_finestra.reset();
    m_domande.reset();
    m_file.reset();
    m_messaggi.reset();
    // data() fixes the clock; passing an invalid QDateTime keeps that fixed time from staying set
    // for the slots that follow.
    ImpostaOrologio(QDateTime());
    m_amb.reset();
}

TFormEditorPrincipale *TestScrivela::apri(const QByteArray &campi)
{
    const QString elenco = m_amb->cartellaProgramma() + QStringLiteral("/Campi.txt");
    // A slot may call apri() twice: the list written for the first window must not be found by the
    // second, as senzaDocumenti() expects.
    QFile::remove(elenco);
    // Null and empty differ here: the default argument is null and leaves the program without a
    // list, while an empty, non-null array creates an empty file, which still brings up the field
    // menu.
    if (!campi.isNull())
        ScriviFile(elenco, campi);
    // make_unique builds the new window before the assignment destroys the old one, so both would
    // live for a moment. Slots that reopen a file reset m_finestra themselves to avoid that.
    m_finestra = std::make_unique<TFormEditorPrincipale>(m_amb->cartellaProgramma());
    m_finestra->show();
    return m_finestra.get();
}

// Writes a menu as one line so that a whole menu can be compared at once: entries joined with "|",
// separators skipped, submenus in brackets by recursion. Two entries under Paziente give
// "[Paziente: nome paziente|cognome paziente]", and a submenu with no entries gives "[Inserisci
// Campo: ]".
static QString descriviMenu(QMenu *menu)
{
    QStringList parti;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            parti << QStringLiteral("[%1: %2]").arg(a->text(), descriviMenu(a->menu()));
        else
            parti << a->text();
    }
    return parti.join(QLatin1Char('|'));
}

// Saves a one-paragraph file without going through a window. QVERIFY2 returns from this function
// alone, so after a failed save the test is marked failed but its caller keeps going.
static void scriviDocumento(const QString &percorso, const QString &testo)
{
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor(&doc).insertText(testo);
    QString errore;
    QVERIFY2(SalvaDocumento(&doc, percorso, &errore), qPrintable(errore));
}

// Asked at the first save into a text file of a document with more than words.
static const QString kSoloParole =
    QStringLiteral("Il formato testo semplice (.txt) conserva solo le parole: grassetto, elenchi, tabelle, "
                   "immagini e campi del documento andranno persi.\n"
                   "Vuoi salvare il documento in formato RichView (.rvf), che conserva tutto?");

// Reads a file back as plain text through a fresh document, independent of the windows under test.
// A failure to open comes back as text too, so the comparison that follows shows the reason
// instead of a mere difference.
static QString testoDi(const QString &percorso)
{
    QTextDocument doc;
    QString errore;
    if (!ApriDocumento(&doc, percorso, &errore))
        return QStringLiteral("errore: ") + errore;
    return doc.toPlainText();
}

void TestScrivela::nuovo_data()
{
    QTest::addColumn<QStringList>("aperte");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("nessuna") << QStringList{} << "Documento 1.rvf";
    // The number is one more than the highest in use, whatever the case of the title: 1 and 7 give
    // 8, and the gap from 2 to 6 is not filled.
    QTest::newRow("1 e 7") << QStringList{"Documento 1.rvf", "documento 7.rvf"} << "Documento 8.rvf";
    // A title without a number after "Documento" does not count, so numbering starts at 1.
    QTest::newRow("x ignorato") << QStringList{"Documento x.rvf"} << "Documento 1.rvf";
}

void TestScrivela::nuovo()
{
    QFETCH(QStringList, aperte);
    QFETCH(QString, atteso);
    TFormEditorPrincipale *f = apri();
    for (const QString &titolo : aperte)
        f->NewChildWindow(titolo);
    f->azione(QStringLiteral("ActionNuovo"))->trigger();
    QCOMPARE(f->finestre().size(), aperte.size() + 1);
    TFormChildEditor *nuova = f->finestraAttiva();
    QCOMPARE(nuova, f->finestre().last());
    QCOMPARE(nuova->windowTitle(), atteso);
    // An unsaved document has a name but no folder: name and title are equal, and it does not
    // count as registered.
    QCOMPARE(nuova->nomeFile(), atteso);
    QVERIFY(!nuova->registrato());
    QVERIFY(nuova->documento()->isEmpty());
    QVERIFY(nuova->isMaximized());
    QCOMPARE(f->ActiveEditor(), nuova->RichViewEdit);
}

void TestScrivela::rigaDiComando_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("esiste");
    QTest::newRow("file esistente") << "Certificato.rvf" << true;
    QTest::newRow("file mancante") << "Nuovo certificato.rvf" << false;
}

// A path given at start opens one window whether or not the file is there. A missing file gives an
// empty document that carries the full path yet is not registered, and opening it writes nothing
// to disk; in both cases the document starts unmodified and no message appears.
void TestScrivela::rigaDiComando()
{
    QFETCH(QString, nome);
    QFETCH(bool, esiste);
    const QString file = percorso(QStringLiteral("Modelli/") + nome);
    QDir().mkpath(QFileInfo(file).path());
    if (esiste)
        scriviDocumento(file, QStringLiteral("Gentile paziente"));
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    QCOMPARE(f->finestre().size(), 1);
    TFormChildEditor *w = f->finestraAttiva();
    QCOMPARE(w->windowTitle(), nome);
    QCOMPARE(w->nomeFile(), file);
    QCOMPARE(w->registrato(), esiste);
    QCOMPARE(w->documento()->toPlainText(), esiste ? QStringLiteral("Gentile paziente") : QString());
    QVERIFY(!w->documento()->isModified());
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QCOMPARE(QFileInfo::exists(file), esiste);
}

void TestScrivela::primoSalvataggioPropone()
{
    const QString file = percorso(QStringLiteral("Nuovo certificato.rvf"));
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Testo"));
    // Queued before the trigger, because the command asks for the path while trigger() is still
    // running.
    m_file->accoda(file);
    f->azione(QStringLiteral("ActionSalva"))->trigger();
    QCOMPARE(m_file->richieste().size(), 1);
    const RichiestaFile r = m_file->richieste().first();
    QCOMPARE(r.modo, RichiestaFile::Salva);
    // Folder and name are joined before the comparison, so together they must give the path the
    // window was opened with.
    QCOMPARE(QDir(r.cartellaIniziale).filePath(r.nomeIniziale), file);
    QCOMPARE(testoDi(file), QStringLiteral("Testo"));
    QVERIFY(f->finestraAttiva()->registrato());
    QVERIFY(!f->finestraAttiva()->documento()->isModified());
    // Now registered: the next save asks nothing.
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral(" altro"));
    f->azione(QStringLiteral("ActionSalva"))->trigger();
    QCOMPARE(m_file->richieste().size(), 1);
    QCOMPARE(testoDi(file), QStringLiteral("Testo altro"));
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestScrivela::menuCampi_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("atteso");
    // A line starting with "*" opens a group and the lines after it belong to that group until the
    // next "*". "data" comes before the first group, so it stays at the top level, and the entry
    // that defines a field is added at the end.
    QTest::newRow("sei righe") << QByteArray("data\n*Paziente\nnome paziente\ncognome paziente\n*Medico\nnome medico\n")
                               << "data|[Paziente: nome paziente|cognome paziente]|[Medico: nome medico]|"
                                  "Definisci campo...";
    // Windows line ends, blank lines and spaces around a name are dropped. The space between "*"
    // and the group's name is kept, which is why the expected title is " Azienda".
    QTest::newRow("stella e spazio, righe vuote")
        << QByteArray("\r\n   \r\n* Azienda\r\n  ragione sociale azienda  \r\n\r\n")
        << "[ Azienda: ragione sociale azienda]|Definisci campo...";
    QTest::newRow("vuoto") << QByteArray("") << "Definisci campo...";
    // In a menu text a single "&" marks the shortcut letter, so it has to be doubled to be shown.
    QTest::newRow("e commerciale") << QByteArray("*A&B\nx&y") << "[A&&B: x&&y]|Definisci campo...";
    // The byte e0 on its own is not valid UTF-8; it must be read as the Windows-1252 letter "à".
    QTest::newRow("windows-1252") << QByteArray("*Visita\nIdoneit\xe0") << "[Visita: Idoneità]|Definisci campo...";
    // The expected text is left empty to mark the row that checks the list shipped with the
    // program by a few samples instead of in full.
    QTest::newRow("il file che si installa")
        << LeggiFile(QStringLiteral(SORGENTE_EDITOR "/Campi.txt")) << QString();
}

void TestScrivela::menuCampi()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, atteso);
    TFormEditorPrincipale *f = apri(file);
    QVERIFY(f->barraCampi());
    QVERIFY(f->azione(QStringLiteral("InserisciCampo"))->isVisible());
    const QString menu = descriviMenu(f->menuCampi());
    if (!atteso.isEmpty()) {
        QCOMPARE(menu, atteso);
        return;
    }
    // The installed list: "intestazione" first, since templates open with it, then the four groups.
    QVERIFY2(menu.startsWith(QStringLiteral("intestazione|[Paziente: nome paziente|")), qPrintable(menu));
    // Samples of groups and accented names; the loop stops at the first one missing and reports it
    // by name.
    for (const char *campo : {"[Medico: ", "[Azienda: ", "[Visita: ", "specializzazione medico", "provincia azienda",
                              "Esami Richiesti", "Periodicità visita", "Elenco Rischi Mansione", "sig/sig.ra"})
        QVERIFY2(menu.contains(QString::fromUtf8(campo)), campo);
    QVERIFY(menu.endsWith(QStringLiteral("|Definisci campo...")));
}

void TestScrivela::definisci_data()
{
    QTest::addColumn<QString>("voce");
    QTest::addColumn<bool>("conferma");
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<QString>("atteso");   // the tag inserted, '' for none
    // The spaces typed around the name are kept inside the tag; an answer made of nothing but
    // spaces counts as no name.
    QTest::newRow("nome con spazi") << "Definisci campo..." << true << "  Reparto  " << "«  Reparto  »";
    // The entry asks for a name even when "Definisci" stands in the middle of its text, not just
    // at the start.
    QTest::newRow("in mezzo alla voce") << "da Definisci qui" << true << "Mansione" << "«Mansione»";
    QTest::newRow("solo spazi") << "Definisci campo..." << true << "   " << "";
    QTest::newRow("annullato") << "Definisci campo..." << false << "" << "";
}

void TestScrivela::definisci()
{
    QFETCH(QString, voce);
    QFETCH(bool, conferma);
    QFETCH(QString, risposta);
    QFETCH(QString, atteso);
    // The entry is placed in a group, so the menu's first action is a submenu and the entry is the
    // first action inside it.
    TFormEditorPrincipale *f = apri("*Altri\n" + voce.toUtf8() + "\n");
    f->ActionNuovoExecute();
    if (conferma)
        m_domande->accoda(risposta);
    else
        m_domande->accodaAnnulla();
    QMenu *gruppo = f->menuCampi()->actions().first()->menu();
    QVERIFY(gruppo);
    gruppo->actions().first()->trigger();
    QCOMPARE(m_domande->domande().size(), 1);
    QCOMPARE(m_domande->domande().first().titolo, QStringLiteral("Inserimento di un campo personalizzato"));
    QCOMPARE(m_domande->domande().first().domanda, QStringLiteral("Nome del campo"));
    QCOMPARE(m_domande->domande().first().predefinito, QString());
    const QList<CampoTrovato> campi = TrovaCampi(f->ActiveEditor()->document());
    if (atteso.isEmpty()) {
        QVERIFY(campi.isEmpty());
        // The document must stay empty, not just free of fields: a cancel may not leave even a
        // stray character.
        QVERIFY(f->ActiveEditor()->document()->isEmpty());
    } else {
        QCOMPARE(campi.size(), 1);
        QCOMPARE(campi.first().tag, atteso);
    }
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// Follows one field through typing, deletion, undo and more fields side by side. A field takes one
// position in the document, so with "Oggi " before it (positions 0 to 4) it sits at 5 and the
// caret after it is at 6. The steps share one document and depend on their order.
void TestScrivela::campo()
{
    TFormEditorPrincipale *f = apri("data\n");
    f->ActionNuovoExecute();
    QTextEdit *e = f->ActiveEditor();
    QTextDocument *doc = e->document();
    QTest::keyClicks(e, QStringLiteral("Oggi "));
    f->menuCampi()->actions().first()->trigger();
    QList<CampoTrovato> campi = TrovaCampi(doc);
    QCOMPARE(campi.size(), 1);
    QCOMPARE(campi.first().tag, QStringLiteral("«data»"));
    QCOMPARE(campi.first().posizione, 5);
    QVERIFY(!campi.first().riempito);

    // Typing right after the field goes on in the normal style.
    QTest::keyClicks(e, QStringLiteral("xy"));
    QTextCursor c(doc);
    // characterCount() includes the final paragraph separator, so subtracting 1 gives the last
    // cursor position, and charFormat() there describes the last letter typed.
    c.setPosition(doc->characterCount() - 1);
    QCOMPARE(c.charFormat().font().family(), QFont(QStringLiteral("Times New Roman")).family());
    QVERIFY(doc->toPlainText().endsWith(QStringLiteral("xy")));
    QCOMPARE(TrovaCampi(doc).size(), 1);

    // Two backspaces take the typed letters, the third the whole field.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(TrovaCampi(doc).size(), 1);
    QTest::keyClick(e, Qt::Key_Backspace);
    QVERIFY(TrovaCampi(doc).isEmpty());
    QCOMPARE(doc->toPlainText(), QStringLiteral("Oggi "));
    // Undo brings it back whole.
    e->undo();
    campi = TrovaCampi(doc);
    QCOMPARE(campi.size(), 1);
    QCOMPARE(campi.first().tag, QStringLiteral("«data»"));

    // The caret put back beside the field later does not take its style either.
    QTextCursor dopo(doc);
    dopo.setPosition(campi.first().posizione + 1);
    e->setTextCursor(dopo);
    QTest::keyClicks(e, QStringLiteral("z"));
    QTextCursor z(doc);
    // The field is at 5 and the "z" at 6, so the cursor goes to 7 to read the format of the
    // character before it.
    z.setPosition(campi.first().posizione + 2);
    QCOMPARE(z.charFormat().font().family(), QFont(QStringLiteral("Times New Roman")).family());
    QCOMPARE(TrovaCampi(doc).size(), 1);
    QCOMPARE(TrovaCampi(doc).first().tag, QStringLiteral("«data»"));

    // Two fields side by side stay two.
    QTextCursor fine = e->textCursor();
    fine.movePosition(QTextCursor::End);
    e->setTextCursor(fine);
    f->menuCampi()->actions().first()->trigger();
    f->menuCampi()->actions().first()->trigger();
    // One field from before plus two inserted in a row: neighbours must not melt into one.
    QCOMPARE(TrovaCampi(doc).size(), 3);
}

void TestScrivela::dimensioneCarattere_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("dimensione");
    QTest::addColumn<QString>("nomeAtteso");
    QTest::addColumn<double>("dimensioneAttesa");
    QTest::newRow("intero") << "Arial" << "14" << "Arial" << 14.0;
    // A size that is not a whole number is refused, and the valid font name goes with it: the text
    // keeps Times New Roman at 10.
    QTest::newRow("con la virgola") << "Arial" << "10,5" << "Times New Roman" << 10.0;
    QTest::newRow("con il punto") << "Arial" << "10.5" << "Times New Roman" << 10.0;
    QTest::newRow("lettere") << "Arial" << "dieci" << "Times New Roman" << 10.0;
    // The other way round, a name missing from the list also discards the valid size of 12.
    QTest::newRow("nome non in elenco") << "Comic Sans" << "12" << "Times New Roman" << 10.0;
    // Names are matched without regard to case, and the list's own spelling is applied.
    QTest::newRow("nome in minuscolo") << "courier new" << "12" << "Courier New" << 12.0;
}

void TestScrivela::dimensioneCarattere()
{
    QFETCH(QString, nome);
    QFETCH(QString, dimensione);
    QFETCH(QString, nomeAtteso);
    QFETCH(double, dimensioneAttesa);
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTextEdit *e = f->ActiveEditor();
    QTest::keyClicks(e, QStringLiteral("parola"));
    e->selectAll();
    QCOMPARE(f->cbFontName->currentText(), QStringLiteral("Times New Roman"));
    QCOMPARE(f->cbFontSize->currentText(), QStringLiteral("10"));
    // Both boxes are filled before the command runs, since it takes name and size together and
    // applies both or neither.
    f->cbFontName->setEditText(nome);
    f->cbFontSize->setEditText(dimensione);
    f->ActionFontNameChangeExecute();
    QTextCursor c(e->document());
    // Position 3 falls inside "parola", so it shows the format applied to the selection.
    c.setPosition(3);
    QCOMPARE(c.charFormat().font().family(), QFont(nomeAtteso).family());
    QCOMPARE(c.charFormat().font().pointSizeF(), dimensioneAttesa);
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestScrivela::data()
{
    // The clock is fixed before the command runs, so the date inserted can be compared literally,
    // with day and month padded to two digits.
    ImpostaOrologio(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Milano, "));
    f->azione(QStringLiteral("ActionInsertDate"))->trigger();
    QCOMPARE(f->ActiveEditor()->toPlainText(), QStringLiteral("Milano, 05/03/2026"));
}

// Puts a field, a page break and a table into one document, saves it and reads it in a second
// window, so that a loss of any of the three in the file shows up here.
void TestScrivela::salvaERiapri()
{
    const QString file = percorso(QStringLiteral("Lettera.rvf"));
    {
        TFormEditorPrincipale *f = apri("nome paziente\n");
        f->ActionNuovoExecute();
        QTextEdit *e = f->ActiveEditor();
        QTest::keyClicks(e, QStringLiteral("Egregio "));
        f->menuCampi()->actions().first()->trigger();
        f->ActionPageBreakExecute();
        QTest::keyClicks(e, QStringLiteral("Seconda pagina"));
        QTextCursor c = e->textCursor();
        InserisciTabella(c, 2, 3);
        m_file->accoda(file);
        f->azione(QStringLiteral("ActionSalvaConNome"))->trigger();
        QCOMPARE(f->finestraAttiva()->windowTitle(), QStringLiteral("Lettera.rvf"));
        QVERIFY(QFileInfo::exists(file));
        // Destroys the first window and its document, so that what is found below can have come
        // from the file alone.
        m_finestra.reset();
    }
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    QTextDocument *doc = f->ActiveEditor()->document();
    QVERIFY(doc->toPlainText().startsWith(QStringLiteral("Egregio ")));
    QVERIFY(doc->toPlainText().contains(QStringLiteral("Seconda pagina")));
    const QList<CampoTrovato> campi = TrovaCampi(doc);
    QCOMPARE(campi.size(), 1);
    QCOMPARE(campi.first().tag, QStringLiteral("«nome paziente»"));
    bool interruzione = false;
    // The break is a property of the block after it, so the blocks are walked and a single one
    // with the flag is enough.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        interruzione |= bool(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    QVERIFY(interruzione);
    QTextTable *tabella = nullptr;
    // Child frames can be of other kinds; the cast picks out tables, and the pointer stays null if
    // the file lost it.
    for (QTextFrame *cornice : doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(cornice))
            tabella = t;
    QVERIFY(tabella);
    QCOMPARE(tabella->columns(), 3);
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestScrivela::esportaPdf()
{
    const QString pdf = percorso(QStringLiteral("Lettera.pdf"));
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Da stampare"));
    m_file->accoda(pdf);
    f->azione(QStringLiteral("ActionEsportaPdf"))->trigger();
    QCOMPARE(m_file->richieste().size(), 1);
    // A document with no file yet proposes its title with the extension changed from .rvf to .pdf.
    QCOMPARE(m_file->richieste().first().nomeIniziale, QStringLiteral("Documento 1.pdf"));
    QVERIFY(LeggiFile(pdf).startsWith("%PDF"));
    // A copy in another format: the document itself is still to be saved.
    QVERIFY(f->finestraAttiva()->documento()->isModified());
    QVERIFY(!f->finestraAttiva()->registrato());
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// Every picture of the page, as a browser would load it: a data address
// decoded, any other address read relative to the page's folder.
static QList<QImage> immaginiDellaPagina(const QString &pagina)
{
    // Group 1 is the address inside the quotes; an img without src, or with src in single quotes,
    // is not collected.
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*\\bsrc=\"([^\"]*)\""));
    static const QRegularExpression dati(QStringLiteral("^data:image/[a-z]+;base64,(.*)$"));
    QList<QImage> immagini;
    const QString html = QString::fromUtf8(LeggiFile(pagina));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        // Three kinds of address: a data address is decoded from base64, a file address is turned
        // into a path, and anything else, such as "rossa.png", is joined to the page's folder. A
        // picture that cannot be loaded is added as a null image, so the count still matches and
        // the caller can tell which one failed.
        const QString src = it.next().captured(1);
        const auto m = dati.match(src);
        if (m.hasMatch())
            immagini << QImage::fromData(QByteArray::fromBase64(m.captured(1).toLatin1()));
        else
            immagini << QImage(QFileInfo(pagina).dir().filePath(QUrl(src).toLocalFile().isEmpty() ? src : QUrl(src).toLocalFile()));
    }
    return immagini;
}

void TestScrivela::esportaHtmlConImmagini_data()
{
    QTest::addColumn<bool>("riaperto");
    QTest::newRow("immagini appena inserite") << false;
    QTest::newRow("documento riaperto dal file") << true;
}

// Inserts two pictures, saves the document as a page and loads the page's pictures as a reader
// would. In the reopened row the document first goes through a .rvf file and a new window, so the
// pictures exported come from the reopened document. Opening the page again must give both
// pictures in the same order.
void TestScrivela::esportaHtmlConImmagini()
{
    QFETCH(bool, riaperto);
    const QString png = percorso(QStringLiteral("rossa.png"));
    const QString jpg = percorso(QStringLiteral("blu.jpg"));
    // The pictures differ in format and size, so that a swapped, lost or scaled one shows in the
    // comparison with attese.
    QImage rossa(40, 30, QImage::Format_RGB32);
    rossa.fill(Qt::red);
    QVERIFY(rossa.save(png));
    QImage blu(25, 60, QImage::Format_RGB32);
    blu.fill(Qt::blue);
    QVERIFY(blu.save(jpg));
    const QList<QSize> attese{QSize(40, 30), QSize(25, 60)};

    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Referto "));
    for (const QString &immagine : {png, jpg}) {
        m_file->accoda(immagine);
        f->azione(QStringLiteral("ActionImmagine"))->trigger();
    }
    if (riaperto) {
        const QString rvf = percorso(QStringLiteral("Lettera.rvf"));
        m_file->accoda(rvf);
        f->azione(QStringLiteral("ActionSalvaConNome"))->trigger();
        m_finestra.reset();
        f = apri();
        f->FormShow({rvf});
    }
    const QString pagina = percorso(QStringLiteral("Lettera.html"));
    m_file->accoda(pagina);
    f->azione(QStringLiteral("ActionSalvaConNome"))->trigger();
    QVERIFY(m_messaggi->mostrati().isEmpty());

    QVERIFY2(!LeggiFile(pagina).contains("immagine"), LeggiFile(pagina).constData());
    const QList<QImage> caricate = immaginiDellaPagina(pagina);
    QCOMPARE(caricate.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(!caricate.at(i).isNull(), qPrintable(QString::number(i)));
        QCOMPARE(caricate.at(i).size(), attese.at(i));
    }
    // The centre of the 40 by 30 picture. PNG loses nothing, so the colour is compared exactly;
    // the JPEG is judged by its size, since its compression may shift colours.
    QCOMPARE(caricate.first().pixelColor(20, 15), QColor(Qt::red));

    // Scrivela opens the page again with its pictures.
    m_file->accoda(pagina);
    f->azione(QStringLiteral("ActionApri"))->trigger();
    QTextDocument *doc = f->ActiveEditor()->document();
    QVERIFY(doc->toPlainText().startsWith(QStringLiteral("Referto ")));
    QList<QSize> riaperte;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // A resource may hold a decoded image or the raw bytes of one: when the variant
                // gives no QImage the bytes are decoded instead, so either way the size is the
                // picture's real one.
                const QVariant r = doc->resource(QTextDocument::ImageResource,
                                                 QUrl(it.fragment().charFormat().toImageFormat().name()));
                QImage letta = r.value<QImage>();
                if (letta.isNull())
                    letta.loadFromData(r.toByteArray());
                riaperte << letta.size();
            }
    QCOMPARE(riaperte, attese);
}

// A document the main program filled lives in its "Temp" folder, which
// the next filling of the same template writes over: a copy under another
// name or format is proposed in the user's documents folder instead, as is
// one of a new document that has no folder yet; a document of the user's
// own proposes its own folder.
void TestScrivela::copiaFuoriDallaCartellaTemporanea_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("cartella");  // of the document: "temporanea", "utente", "" (new)
    QTest::addColumn<QString>("nome");      // proposed
    QTest::newRow("esporta PDF, cartella temporanea del programma") << "ActionEsportaPdf" << "temporanea"
                                                                    << "Certificato.pdf";
    QTest::newRow("esporta PDF, cartella dell'utente") << "ActionEsportaPdf" << "utente" << "Certificato.pdf";
    QTest::newRow("esporta PDF, documento nuovo") << "ActionEsportaPdf" << "" << "Documento 1.pdf";
    QTest::newRow("salva con nome, cartella temporanea del programma") << "ActionSalvaConNome" << "temporanea"
                                                                       << "Certificato.rvf";
    QTest::newRow("salva con nome, cartella dell'utente") << "ActionSalvaConNome" << "utente" << "Certificato.rvf";
    QTest::newRow("salva con nome, documento nuovo") << "ActionSalvaConNome" << "" << "Documento 1.rvf";
}

void TestScrivela::copiaFuoriDallaCartellaTemporanea()
{
    QFETCH(QString, comando);
    QFETCH(QString, cartella);
    QFETCH(QString, nome);
    DimenticaCartellaUsata();
    const QString documenti = CartellaMieiDocumenti();
    QVERIFY(QDir().mkpath(documenti));
    const QString temporanea = documenti + QStringLiteral("/Velmora/Ocupra/Temp");
    // Picks the folder of the document: the program's temporary one, one of the user's own, or
    // none for a new document. The last leaves delDocumento empty, which takes the first branch
    // below, where the text is typed instead of opened from a file.
    const QString delDocumento = cartella == QLatin1String("temporanea") ? temporanea
                                 : cartella == QLatin1String("utente")   ? m_amb->radice() + QStringLiteral("/Lettere")
                                                                         : QString();
    TFormEditorPrincipale *f = apri();
    QString file;
    if (delDocumento.isEmpty()) {
        f->ActionNuovoExecute();
        QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Certificato"));
    } else {
        QVERIFY(QDir().mkpath(delDocumento));
        file = delDocumento + QStringLiteral("/Certificato.rvf");
        scriviDocumento(file, QStringLiteral("Certificato"));
        f->FormShow({file});
    }
    // A document in the user's own folder stays with it; both other cases fall back to the
    // documents folder.
    const QString attesa = cartella == QLatin1String("utente") ? delDocumento : documenti;
    // Saved where it is proposed, under the name proposed.
    const QString copia = attesa + QLatin1Char('/') + nome;
    m_file->accoda(copia);
    f->azione(comando)->trigger();
    QCOMPARE(m_file->richieste().size(), 1);
    QCOMPARE(m_file->richieste().first().cartellaIniziale, attesa);
    QCOMPARE(m_file->richieste().first().nomeIniziale, nome);
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QVERIFY(QFileInfo::exists(copia));
    if (cartella == QLatin1String("temporanea")) {
        // The next filling of the template: the copy is untouched.
        scriviDocumento(file, QStringLiteral("Compilato di nuovo"));
        // testoDi() can read back the .rvf copy; for the PDF the header shows that the file is
        // still a PDF.
        if (comando == QLatin1String("ActionSalvaConNome"))
            QCOMPARE(testoDi(copia), QStringLiteral("Certificato"));
        else
            QVERIFY(LeggiFile(copia).startsWith("%PDF"));
    }
}

// A template filled by the main program opens from its "Temp" folder, which
// the next filling writes over: what the physician adds to it is saved, at
// the first Ctrl+S (or the "Sì" of the close question), where he chooses,
// the documents folder proposed; the scratch file is left as it was, and
// from then on Ctrl+S saves to his file without asking.
void TestScrivela::primoSalvataggioDallaCartellaTemporanea_data()
{
    QTest::addColumn<QString>("edizione");
    QTest::addColumn<bool>("chiudendo");  // saved through the close question instead of Ctrl+S
    QTest::addColumn<bool>("annulla");    // the file dialog cancelled
    QTest::newRow("Ocupra, Ctrl+S") << "Ocupra" << false << false;
    QTest::newRow("Clinora, Ctrl+S") << "Clinora" << false << false;
    QTest::newRow("Ctrl+S annullato") << "Ocupra" << false << true;
    QTest::newRow("chiusura, sì") << "Ocupra" << true << false;
}

void TestScrivela::primoSalvataggioDallaCartellaTemporanea()
{
    QFETCH(QString, edizione);
    QFETCH(bool, chiudendo);
    QFETCH(bool, annulla);
    DimenticaCartellaUsata();
    const QString documenti = CartellaMieiDocumenti();
    const QString temporanea = documenti + QStringLiteral("/Velmora/") + edizione + QStringLiteral("/Temp");
    QVERIFY(QDir().mkpath(temporanea));
    const QString compilato = temporanea + QStringLiteral("/Visita Medica.rvf");
    scriviDocumento(compilato, QStringLiteral("Idoneo alla mansione."));
    // Kept as raw bytes, so that a save which rewrote the scratch file, with the added text or in
    // a changed form, would be noticed.
    const QByteArray originale = LeggiFile(compilato);

    TFormEditorPrincipale *f = apri();
    f->FormShow({compilato});
    // Ctrl+S is handled as a shortcut, which Qt delivers in the active window, so the slot waits
    // for activation before it presses keys.
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    EditorTesto *e = f->finestraAttiva()->RichViewEdit;
    e->setFocus();
    // A document opens with the caret at its start; Ctrl+End moves it so that the addition follows
    // the existing text.
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(e, QStringLiteral(" Terapia: ramipril 5 mg al mattino."));
    const QString atteso = QStringLiteral("Idoneo alla mansione. Terapia: ramipril 5 mg al mattino.");
    QCOMPARE(f->finestraAttiva()->documento()->toPlainText(), atteso);

    const QString scelto = documenti + QStringLiteral("/Rossi Mario - visita.rvf");
    // An empty path plays the cancelled dialog.
    m_file->accoda(annulla ? QString() : scelto);
    if (chiudendo) {
        m_messaggi->accoda(mrYes);
        f->azione(QStringLiteral("ActionChiudi"))->trigger();
        // A closed window is removed by a deferred delete, which waits in the event queue; sending
        // those events now lets finestre() be checked at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
    }
    QCOMPARE(m_file->richieste().size(), 1);
    const RichiestaFile r = m_file->richieste().first();
    QCOMPARE(r.modo, RichiestaFile::Salva);
    QCOMPARE(r.cartellaIniziale, documenti);
    QCOMPARE(r.nomeIniziale, QStringLiteral("Visita Medica.rvf"));
    // The scratch file holds what the main program wrote, nothing more.
    QCOMPARE(LeggiFile(compilato), originale);
    if (annulla) {
        QVERIFY(!QFileInfo::exists(scelto));
        QVERIFY(f->finestraAttiva()->documento()->isModified());
        QVERIFY(!f->finestraAttiva()->registrato());
        QVERIFY(m_messaggi->mostrati().isEmpty());
        return;
    }
    QCOMPARE(testoDi(scelto), atteso);
    // The window is gone, so what follows about its name and later saves cannot be checked; the
    // one message is the close question.
    if (chiudendo) {
        QVERIFY(f->finestre().isEmpty());
        QCOMPARE(m_messaggi->mostrati().size(), 1);
        return;
    }
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QCOMPARE(f->finestraAttiva()->nomeFile(), scelto);
    QVERIFY(!f->finestraAttiva()->documento()->isModified());

    // The next filling of the template, then more writing: Ctrl+S goes to
    // the physician's own file without a word.
    scriviDocumento(compilato, QStringLiteral("Compilato di nuovo"));
    QTest::keyClicks(e, QStringLiteral(" Controllo tra un anno."));
    QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
    // Still the one request from the first save: the second Ctrl+S went to the chosen file without
    // a dialog.
    QCOMPARE(m_file->richieste().size(), 1);
    QVERIFY2(m_messaggi->mostrati().isEmpty(), qPrintable(m_messaggi->testi().join(QLatin1Char('\n'))));
    QCOMPARE(testoDi(scelto), atteso + QStringLiteral(" Controllo tra un anno."));
    QCOMPARE(testoDi(compilato), QStringLiteral("Compilato di nuovo"));
    QVERIFY(!f->finestraAttiva()->documento()->isModified());
}

// With no printer installed the print dialog can only write a PDF file: it
// proposes the document's own name, in the same folder a copy would go to,
// and prints the document there.
void TestScrivela::stampaSenzaStampanti_data()
{
    QTest::addColumn<bool>("temporanea");
    QTest::newRow("documento della cartella temporanea") << true;
    QTest::newRow("documento dell'utente") << false;
}

void TestScrivela::stampaSenzaStampanti()
{
    QFETCH(bool, temporanea);
    SimulaStampanti({});
    // A failed check leaves the slot early, so the system printers are restored by a guard rather
    // than by a last line that might not run.
    const auto stampanti = qScopeGuard([] { RipristinaStampantiDiSistema(); });
    DimenticaCartellaUsata();
    const QString documenti = CartellaMieiDocumenti();
    QVERIFY(QDir().mkpath(documenti));
    const QString cartella = temporanea ? documenti + QStringLiteral("/Velmora/Ocupra/Temp")
                                        : m_amb->radice() + QStringLiteral("/Lettere");
    QVERIFY(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/Visita Medica.rvf");
    scriviDocumento(file, QStringLiteral("Idoneo alla mansione"));
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    // The document's name with .pdf, in the documents folder for a temporary document and beside
    // the file for the user's own.
    const QString attesa = (temporanea ? documenti : cartella) + QStringLiteral("/Visita Medica.pdf");

    QString proposto;
    bool trovato = false;
    // Registered before the trigger, because the print dialog runs its own event loop and
    // trigger() does not return until it closes. The lambda takes the proposed name and accepts
    // the dialog; its variables are captured by reference and must live until then.
    QuandoModale([&](QWidget *dialogo) {
        auto *stampa = qobject_cast<QPrintDialog *>(dialogo);
        auto *nome = dialogo->findChild<QLineEdit *>(QStringLiteral("filename"));
        trovato = stampa && nome;
        if (nome)
            proposto = nome->text();
        if (stampa)
            stampa->accept();
    });
    f->azione(QStringLiteral("ActionStampa"))->trigger();
    // trovato stays false when no dialog appeared, so a missing dialog is told apart from a wrong
    // name.
    QVERIFY(trovato);
    QCOMPARE(proposto, attesa);
    QVERIFY(LeggiFile(attesa).startsWith("%PDF"));
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestScrivela::sovrascrittura_data()
{
    QTest::addColumn<bool>("cambiato");
    QTest::addColumn<int>("risposta");
    // mrNone means that no answer is queued, because no question is expected.
    QTest::newRow("invariato: nessuna domanda") << false << int(mrNone);
    QTest::newRow("cambiato, no") << true << int(mrNo);
    QTest::newRow("cambiato, sì") << true << int(mrYes);
}

void TestScrivela::sovrascrittura()
{
    QFETCH(bool, cambiato);
    QFETCH(int, risposta);
    const QString file = percorso(QStringLiteral("Visita Medica.rvf"));
    scriviDocumento(file, QStringLiteral("Prima"));
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    // The caret is at the start of the opened document, so typing gives "Mia Prima".
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Mia "));
    // The main program fills the document again while the window has it open.
    if (cambiato)
        scriviDocumento(file, QStringLiteral("Riempito di nuovo"));
    if (risposta != mrNone)
        m_messaggi->accoda(risposta);
    f->azione(QStringLiteral("ActionSalva"))->trigger();
    if (!cambiato) {
        QVERIFY(m_messaggi->mostrati().isEmpty());
        QCOMPARE(testoDi(file), QStringLiteral("Mia Prima"));
        return;
    }
    QCOMPARE(m_messaggi->testi(),
             QStringList{"Il file è stato modificato da un altro programma dopo l'apertura. Vuoi sovrascriverlo?"});
    QCOMPARE(m_messaggi->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    // "No" leaves the other program's version on disk and the user's text modified in the open
    // window, so neither side loses anything.
    if (risposta == mrNo) {
        QCOMPARE(testoDi(file), QStringLiteral("Riempito di nuovo"));
        QVERIFY(f->finestraAttiva()->documento()->isModified());
        QCOMPARE(f->finestre().size(), 1);
        return;
    }
    QCOMPARE(testoDi(file), QStringLiteral("Mia Prima"));
    QVERIFY(!f->finestraAttiva()->documento()->isModified());
    // What was written is now what the window knows: the next save asks nothing.
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("ancora "));
    f->azione(QStringLiteral("ActionSalva"))->trigger();
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    // The caret stayed after "Mia " through the save, so the new word lands in the middle.
    QCOMPARE(testoDi(file), QStringLiteral("Mia ancora Prima"));
}

// A text file opened, written on and saved with Ctrl+S: the file is what the
// window wrote, so no later save blames another program; when the document
// holds what a text file cannot keep, the first save says so and offers
// our own format instead.
void TestScrivela::salvaInTestoSemplice_data()
{
    QTest::addColumn<bool>("formattato");  // a bold word in a bulleted item
    QTest::addColumn<int>("risposta");     // to the question on the format
    QTest::newRow("solo parole: nessuna domanda") << false << int(mrNone);
    QTest::newRow("formattato, salvato come testo") << true << int(mrNo);
    QTest::newRow("formattato, salvato come .rvf") << true << int(mrYes);
    QTest::newRow("formattato, annullato") << true << int(mrCancel);
}

// The first part types at the end of a text file and presses Ctrl+S; the branches then follow the
// answer. Cancel writes nothing and asks again at the next save, Yes leaves the text file alone
// and moves the window to a new .rvf, No writes the words and is remembered for the next save.
void TestScrivela::salvaInTestoSemplice()
{
    QFETCH(bool, formattato);
    QFETCH(int, risposta);
    const QString file = percorso(QStringLiteral("Lettere/Appunti.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // The file ends with a line break, so the document has an empty second paragraph; Ctrl+End
    // lands there and the word typed becomes the second line.
    QVERIFY(ScriviFile(file, "Prima riga\n"));
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    EditorTesto *e = f->finestraAttiva()->RichViewEdit;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    if (formattato) {
        f->azione(QStringLiteral("ActionPuntiElenco"))->trigger();
        // Ctrl+B is pressed before and after the word, so bold covers it alone.
        QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(e, QStringLiteral("importante"));
        QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
    } else {
        QTest::keyClicks(e, QStringLiteral("importante"));
    }
    if (risposta != mrNone)
        m_messaggi->accoda(risposta);
    const QString rvf = percorso(QStringLiteral("Lettere/Appunti.rvf"));
    // Yes is the one answer that leads on to the file dialog, so only then is a path queued.
    if (risposta == mrYes)
        m_file->accoda(rvf);
    QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);

    TFormChildEditor *w = f->finestraAttiva();
    if (risposta == mrNone) {
        QVERIFY2(m_messaggi->mostrati().isEmpty(), qPrintable(m_messaggi->testi().join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(m_messaggi->testi(),
                 QStringList{kSoloParole});
        QCOMPARE(m_messaggi->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    if (risposta == mrCancel) {
        QCOMPARE(LeggiFile(file), QByteArray("Prima riga\n"));
        QVERIFY(w->documento()->isModified());
        // Put off, not answered: the next Ctrl+S asks again.
        m_messaggi->accoda(mrCancel);
        QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_messaggi->testi(), (QStringList{kSoloParole, kSoloParole}));
        QCOMPARE(LeggiFile(file), QByteArray("Prima riga\n"));
        return;
    }
    if (risposta == mrYes) {
        // The dialog proposes the text file's own folder and name with the extension changed to
        // .rvf.
        QCOMPARE(m_file->richieste().size(), 1);
        QCOMPARE(m_file->richieste().first().nomeIniziale, QStringLiteral("Appunti.rvf"));
        QCOMPARE(m_file->richieste().first().cartellaIniziale, QFileInfo(file).path());
        QCOMPARE(LeggiFile(file), QByteArray("Prima riga\n"));
        QCOMPARE(w->nomeFile(), rvf);
        QTextDocument letto;
        QString errore;
        QVERIFY2(ApriDocumento(&letto, rvf, &errore), qPrintable(errore));
        // The bulleted item is what a text file would have lost, so its list must be there when
        // the new file is read back.
        QVERIFY(letto.lastBlock().textList());
        QVERIFY(!w->documento()->isModified());
        return;
    }
    QVERIFY(m_file->richieste().isEmpty());
    // Bullet and bold are gone in the file, and no line break follows the last paragraph. Both
    // rows that reach this point, plain and formatted, give the same text.
    QCOMPARE(QString::fromUtf8(LeggiFile(file)), QStringLiteral("Prima riga\nimportante"));
    QVERIFY(!w->documento()->isModified());
    // Written again: neither the format nor another program is spoken of.
    const int domande = m_messaggi->mostrati().size();
    QTest::keyClicks(e, QStringLiteral(" davvero"));
    QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_messaggi->mostrati().size(), domande);
    QCOMPARE(QString::fromUtf8(LeggiFile(file)), QStringLiteral("Prima riga\nimportante davvero"));
    QVERIFY(!w->documento()->isModified());
}

// In Qt's own save dialog the physician picks a file type and types a name
// without an extension: the file gets the type's extension and is written
// in that format.
void TestScrivela::tipoSceltoNelDialogo_data()
{
    QTest::addColumn<int>("giu");  // presses of the down arrow on the file types
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("inizio");
    // What each file begins with tells its format from the others. In this value the escape \x89
    // ends before the "O", which is no hexadecimal digit.
    QTest::newRow("RichView") << 0 << "Referto.rvf" << QByteArray("\x89OCUPRA-DOC");
    // An .odt file is a ZIP archive, which starts with "PK".
    QTest::newRow("OpenDocument") << 1 << "Referto.odt" << QByteArray("PK");
    QTest::newRow("Pagina HTML") << 2 << "Referto.html" << QByteArray("<!DOCTYPE HTML");
    QTest::newRow("Testo semplice") << 3 << "Referto.txt" << QByteArray("Esame obiettivo");
}

void TestScrivela::tipoSceltoNelDialogo()
{
    QFETCH(int, giu);
    QFETCH(QString, nome);
    QFETCH(QByteArray, inizio);
    // Without the scripted replacement the command opens Qt's dialog, whose handling of types and
    // extensions is the subject here.
    m_file.reset();  // Qt's own dialog
    const QString cartella = percorso(QStringLiteral("Referti"));
    QVERIFY(QDir().mkpath(cartella));
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Esame obiettivo"));
    bool visto = false;
    QuandoModale([&](QWidget *dialogo) {
        auto *d = qobject_cast<QFileDialog *>(dialogo);
        auto *tipi = dialogo->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *campo = dialogo->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        visto = d && tipi && campo;
        // Stops before touching a null pointer when the dialog is not the expected one; visto then
        // stays false for the check after the trigger.
        if (!visto)
            return;
        d->setDirectory(cartella);
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, QStringLiteral("Referto"));
        // The type is chosen after the name is typed, and by keyboard, as a user would: each press
        // moves one type down, so 2 presses reach the HTML page.
        tipi->setFocus();
        for (int i = 0; i < giu; ++i)
            QTest::keyClick(tipi, Qt::Key_Down);
        QTest::keyClick(campo, Qt::Key_Return);
    });
    f->azione(QStringLiteral("ActionSalvaConNome"))->trigger();
    QVERIFY(visto);
    // Comparing the whole folder also shows that no second file, such as one without the
    // extension, was left.
    QCOMPARE(QDir(cartella).entryList(QDir::Files), QStringList{nome});
    QVERIFY2(LeggiFile(cartella + QLatin1Char('/') + nome).startsWith(inizio), qPrintable(nome));
    QVERIFY2(m_messaggi->mostrati().isEmpty(), qPrintable(m_messaggi->testi().join(QLatin1Char('\n'))));
}

// An .odt written by Scrivela and then opened in it: the message says the
// format can only be written, and where to open it, instead of calling the
// file invalid.
void TestScrivela::odtSoloInScrittura()
{
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Esame obiettivo"));
    const QString odt = percorso(QStringLiteral("Referto.odt"));
    m_file->accoda(odt);
    f->azione(QStringLiteral("ActionSalvaConNome"))->trigger();
    QVERIFY(LeggiFile(odt).startsWith("PK"));
    QVERIFY(m_messaggi->mostrati().isEmpty());
    // A copy the editor cannot read back: the document is still to be saved.
    QVERIFY(f->finestraAttiva()->documento()->isModified());
    // The window keeps its old name, because tying it to the .odt would send later saves to a file
    // the editor cannot open.
    QVERIFY(f->finestraAttiva()->nomeFile() != odt);
    m_file->accoda(odt);
    f->azione(QStringLiteral("ActionApri"))->trigger();
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
    QCOMPARE(m_messaggi->testi().first(),
             QStringLiteral("Il formato OpenDocument (.odt) si può solo salvare: Scrivela non apre i file .odt. "
                            "Apritelo con un programma di videoscrittura (per esempio LibreOffice Writer), "
                            "oppure aprite il documento salvato in formato .rvf.\n")
                 + QDir::toNativeSeparators(odt));
}

void TestScrivela::chiusura_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<QString>("salvato");
    QTest::newRow("sì") << int(mrYes) << true << "Modificato";
    QTest::newRow("no") << int(mrNo) << true << "";
    QTest::newRow("annulla") << int(mrCancel) << false << "";
}

void TestScrivela::chiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QFETCH(QString, salvato);
    const QString file = percorso(QStringLiteral("Chiudere.rvf"));
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("Modificato"));
    m_messaggi->accoda(risposta);
    // The file does not exist yet, so the window is not registered and a Yes also opens the file
    // dialog; that is why a path is queued for it.
    if (risposta == mrYes)
        m_file->accoda(file);
    f->azione(QStringLiteral("ActionChiudi"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QCOMPARE(f->finestre().isEmpty(), chiusa);
    // After No and Cancel the file must not exist at all: closing or staying open writes nothing
    // by itself.
    if (salvato.isEmpty())
        QVERIFY(!QFileInfo::exists(file));
    else
        QCOMPARE(testoDi(file), salvato);
}

void TestScrivela::senzaDocumenti()
{
    TFormEditorPrincipale *f = apri("data\n");
    f->ActionNuovoExecute();
    QVERIFY(f->azione(QStringLiteral("ActionInsertDate"))->isEnabled());
    QVERIFY(f->azione(QStringLiteral("InserisciCampo"))->isEnabled());
    // The document is untouched, so it closes without a question and no answer has been queued.
    f->azione(QStringLiteral("ActionChiudi"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(f->finestre().isEmpty());
    QVERIFY(!f->ActiveEditor());
    for (const char *nome : {"ActionInsertDate", "ActionPageBreak", "InserisciCampo", "ActionSalva"})
        QVERIFY2(!f->azione(QString::fromLatin1(nome))->isEnabled(), nome);
    QVERIFY(!f->cbFontName->isEnabled());
    QVERIFY(!f->cbFontSize->isEnabled());
    QVERIFY(f->azione(QStringLiteral("ActionNuovo"))->isEnabled());
    // Without a list of fields the field bar and menu are gone.
    m_finestra.reset();
    f = apri();
    QVERIFY(!f->barraCampi());
    QVERIFY(!f->azione(QStringLiteral("InserisciCampo"))->isVisible());
}

void TestScrivela::comandiDelMenu()
{
    TFormEditorPrincipale *f = apri();
    // Texts are compared in full, with their "&" marks and order, so a change to a menu has to be
    // made here as well.
    QStringList menu;
    for (QAction *a : f->menuBar()->actions())
        menu << a->text() + QStringLiteral(" = ") + (a->menu() ? descriviMenu(a->menu()) : QString());
    // Checked before the entries are indexed: a failure here leaves the slot instead of reading
    // past the list.
    QCOMPARE(menu.size(), 7);
    QCOMPARE(menu[0], QStringLiteral("&File = Nuovo|Apri...|Chiudi|&Salva|Salva con &nome...|Esporta PDF...|"
                                     "Imposta Pagina|Antep&rima...|&Stampa..."));
    QCOMPARE(menu[1], QStringLiteral("&Modifica = &Annulla|&Ripeti|Taglia|Copia|Incolla|Seleziona Tutto|Trova...|"
                                     "Trova successivo|Sostituisci"));
    QCOMPARE(menu[2], QStringLiteral("&Inserisci = Interruzione di Pagina|Linea orizzontale|Data|&Simbolo|&File...|"
                                     "&Immagine...|[Inserisci Campo: ]"));
    QCOMPARE(menu[3], QStringLiteral("F&ormato = &Carattere...|&Paragrafo...|&Elenchi Puntati e Numerati|"
                                     "Maiuscole/Minuscole|Colore del Testo|Colore di Sfondo del Testo"));
    QCOMPARE(menu[4], QStringLiteral(
                          "T&abella = [Inserisci: Tabella...|Riga Sopra|Riga Sotto|Colonna a Sinsitra|Colonna a Destra]|"
                          "[Seleziona: Tabella|Riga|Colonna|Cella]|[Elimina: Tabella|Righe|Colonne]|"
                          "[Allineamento Celle: In Alto|Al Centro|In Basso]|Unisci Celle|Dividi Celle|"
                          "[Bordi delle Celle: Bordo a Sinistra|Bordo a Destra|Bordo in Altro|Bordo in Basso|"
                          "Tutti i Bordi|Nessun Bordo]|Mostra Griglia|Proprietà..."));
    QCOMPARE(menu[5], QStringLiteral("&Finestra = Nuova|Disponi a Cascata|Affianca Orizzontalmente|"
                                     "Affianca Verticalmente|Minimizza tutte|Chiudi"));
    // An action without a menu and one with an empty menu read the same here: nothing after the
    // equals sign.
    QCOMPARE(menu[6], QStringLiteral("&Help = "));
    QStringList barre;
    for (QToolBar *b : f->findChildren<QToolBar *>())
        barre << b->windowTitle();
    QCOMPARE(barre, (QStringList{"Standard", "Formattazione", "Tabelle"}));
    QCOMPARE(f->windowTitle(), QStringLiteral("Scrivela"));
    QStringList dimensioni;
    for (int i = 0; i < f->cbFontSize->count(); ++i)
        dimensioni << f->cbFontSize->itemText(i);
    QCOMPARE(dimensioni.join(QLatin1Char(' ')), QStringLiteral("8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72"));
    QCOMPARE(f->cbFontName->width(), 128);
}

void TestScrivela::larghezzaTesto()
{
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    auto *e = qobject_cast<EditorTesto *>(f->ActiveEditor());
    QVERIFY(e);
    // A4 less the margins of 10 and 20 mm: 180 mm at the screen's resolution.
    const int attesa = qRound(180 * e->logicalDpiX() / 25.4);
    QCOMPARE(e->larghezzaTesto(), attesa);
    // textWidth() includes the document margin on both sides, so it is taken off twice to get the
    // text itself.
    QCOMPARE(qRound(e->document()->textWidth() - 2 * e->document()->documentMargin()), attesa);
    // The window's width changes nothing.
    f->finestraAttiva()->showNormal();
    // A maximised window does not keep a size of its own, hence showNormal() first.
    f->finestraAttiva()->resize(300, 300);
    QCOMPARE(qRound(e->document()->textWidth() - 2 * e->document()->documentMargin()), attesa);
}

void TestScrivela::larghezzaDallaPagina_data()
{
    QTest::addColumn<int>("formato");
    QTest::addColumn<bool>("orizzontale");
    QTest::addColumn<double>("sinistro");
    QTest::addColumn<double>("destro");
    QTest::addColumn<double>("mm");
    // The expected width is the page's width less both margins: 210 - 25 - 25 = 160 here, 297 - 10
    // - 20 = 267 for A4 on its side, 148 - 10 - 20 = 118 for A5.
    QTest::newRow("A4 con margini larghi") << int(QPageSize::A4) << false << 25.0 << 25.0 << 160.0;
    QTest::newRow("A4 orizzontale") << int(QPageSize::A4) << true << 10.0 << 20.0 << 267.0;
    QTest::newRow("A5") << int(QPageSize::A5) << false << 10.0 << 20.0 << 118.0;
}

void TestScrivela::larghezzaDallaPagina()
{
    QFETCH(int, formato);
    QFETCH(bool, orizzontale);
    QFETCH(double, sinistro);
    QFETCH(double, destro);
    QFETCH(double, mm);
    // A document written with another page keeps its own text width when opened.
    const QString file = percorso(QStringLiteral("Pagina.rvf"));
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        ImpostazionePagina pagina;
        pagina.formato = QPageSize::PageSizeId(formato);
        pagina.orientamento = orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait;
        pagina.sinistro = sinistro;
        pagina.destro = destro;
        // The page settings are stored in the document itself, so they travel with the saved file
        // and the editor can take the width from them.
        ScriviImpostazionePagina(&doc, pagina);
        QTextCursor(&doc).insertText(QStringLiteral("testo"));
        QString errore;
        QVERIFY2(SalvaDocumento(&doc, file, &errore), qPrintable(errore));
    }
    TFormEditorPrincipale *f = apri();
    f->FormShow({file});
    auto *e = qobject_cast<EditorTesto *>(f->ActiveEditor());
    const int attesa = qRound(mm * e->logicalDpiX() / 25.4);
    // A pixel of difference is allowed, because the width is converted from millimetres and
    // rounded.
    QVERIFY2(qAbs(e->larghezzaTesto() - attesa) <= 1, qPrintable(QString::number(e->larghezzaTesto())));
    QVERIFY(qAbs(e->document()->textWidth() - 2 * e->document()->documentMargin() - attesa) <= 1);
}

void TestScrivela::apriFile_data()
{
    QTest::addColumn<bool>("scelto");
    QTest::newRow("scelto") << true;
    QTest::newRow("annullato") << false;
}

void TestScrivela::apriFile()
{
    QFETCH(bool, scelto);
    const QString file = percorso(QStringLiteral("Giudizio.rvf"));
    scriviDocumento(file, QStringLiteral("Idoneo"));
    TFormEditorPrincipale *f = apri();
    // An empty path is a cancelled dialog: the window opened for the file stays, with no title and
    // no text.
    m_file->accoda(scelto ? file : QString());
    f->azione(QStringLiteral("ActionApri"))->trigger();
    QCOMPARE(m_file->richieste().size(), 1);
    QCOMPARE(m_file->richieste().first().modo, RichiestaFile::Apri);
    // The new window stays open even when the dialog is cancelled.
    QCOMPARE(f->finestre().size(), 1);
    TFormChildEditor *w = f->finestraAttiva();
    QCOMPARE(w->windowTitle(), scelto ? QStringLiteral("Giudizio.rvf") : QString());
    QCOMPARE(w->documento()->toPlainText(), scelto ? QStringLiteral("Idoneo") : QString());
    QCOMPARE(w->registrato(), scelto);
    // Nothing may come before the editor's name in the main window's title:
    // the maximised document's title follows it.
    QCOMPARE(f->windowTitle(), scelto ? QStringLiteral("Scrivela - [Giudizio.rvf]") : QStringLiteral("Scrivela"));
}

void TestScrivela::chiusuraProgramma()
{
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("uno"));
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("due"));
    f->ActionNuovoExecute();   // untouched: closes without a question
    // The first is given up, the second kept: the program stays open.
    m_messaggi->accoda({int(mrNo), int(mrCancel)});
    // Documents are asked about in the order they were opened. No closes the first, Cancel on the
    // second stops everything, so close() returns false.
    QVERIFY(!f->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_messaggi->mostrati().size(), 2);
    QVERIFY(m_messaggi->mostrati()[0].testo.contains(QStringLiteral("Documento 1.rvf")));
    QVERIFY(m_messaggi->mostrati()[1].testo.contains(QStringLiteral("Documento 2.rvf")));
    // The second document is kept by the Cancel and the untouched third is still open: 3 - 1 = 2
    // windows.
    QCOMPARE(f->finestre().size(), 2);
    QVERIFY(f->isVisible());
    // One answer is enough now, since the third document has no changes to ask about.
    m_messaggi->accoda(int(mrNo));
    QVERIFY(f->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f->finestre().isEmpty());
}

void TestScrivela::tabellaDalMenu()
{
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    TFormChildEditor *w = f->finestraAttiva();
    // The handler must be set before the trigger, which blocks while the dialog is open. QVERIFY
    // inside the lambda returns from the lambda alone.
    QuandoModale([](QWidget *dialogo) {
        auto *d = qobject_cast<DialogoInserisciTabella *>(dialogo);
        QVERIFY(d);
        d->campoRighe()->setValue(3);
        d->campoColonne()->setValue(2);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    f->azione(QStringLiteral("ActionInserisciTabella"))->trigger();
    QTextTable *t = w->RichViewEdit->textCursor().currentTable();
    QVERIFY(t);
    QCOMPARE(t->rows(), 3);
    QCOMPARE(t->columns(), 2);
    // A whole row selected and merged into one cell.
    QTextCursor c = w->RichViewEdit->textCursor();
    c.setPosition(t->cellAt(1, 0).firstPosition());
    // The caret must be in the row to select, and a cursor changed on the side has no effect until
    // it is handed back to the editor.
    w->RichViewEdit->setTextCursor(c);
    f->azione(QStringLiteral("ActionSelezionaRiga"))->trigger();
    QVERIFY(w->RichViewEdit->textCursor().hasComplexSelection());
    f->azione(QStringLiteral("ActionUnisciCelle"))->trigger();
    QCOMPARE(t->cellAt(1, 0).columnSpan(), 2);
    f->azione(QStringLiteral("ActionRigaSotto"))->trigger();
    // One row is added to the three: 3 + 1 = 4, the merged row included.
    QCOMPARE(t->rows(), 4);
    QVERIFY(w->documento()->isModified());
}

void TestScrivela::sostituisciDalMenu()
{
    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    QTest::keyClicks(f->ActiveEditor(), QStringLiteral("il lavoratore e il datore"));
    f->azione(QStringLiteral("ActionSostituisci"))->trigger();
    DialogoTrova *d = f->dialogoTrova();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("Sostituisci"));
    d->campoTesto()->setText(QStringLiteral("il"));
    d->campoSostituzione()->setText(QStringLiteral("lo"));
    for (QCheckBox *b : d->findChildren<QCheckBox *>())
        if (b->text().contains(QStringLiteral("intere")))
            b->setChecked(true);
    // The button is found by its visible text, "&" included, so a changed label leaves the pointer
    // null and stops the slot at the check below.
    QPushButton *tutto = nullptr;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Sostituisci t&utto"))
            tutto = b;
    QVERIFY(tutto);
    tutto->click();
    QCOMPARE(f->ActiveEditor()->toPlainText(), QStringLiteral("lo lavoratore e lo datore"));
    QCOMPARE(m_messaggi->testi(), QStringList{"Sostituzioni effettuate: 2."});
    // "Trova successivo" goes on with the same text, round the document.
    f->azione(QStringLiteral("ActionTrova"))->trigger();
    d->campoTesto()->setText(QStringLiteral("datore"));
    f->azione(QStringLiteral("ActionTrovaSuccessivo"))->trigger();
    QCOMPARE(f->ActiveEditor()->textCursor().selectedText(), QStringLiteral("datore"));
    // The dialog outlives the window it searched in.
    m_messaggi->accoda(int(mrNo));
    f->ActionChiudiExecute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f->finestre().isEmpty());
    // With no window left there is nothing to search in, so the dialog answers false; d must still
    // point to a live object.
    QVERIFY(!d->trovaSuccessivo());
}

void TestScrivela::copiaIncolla()
{
    TFormEditorPrincipale *f = apri("nome paziente\n");
    f->ActionNuovoExecute();
    QTextEdit *da = f->ActiveEditor();
    QTest::keyClicks(da, QStringLiteral("Egregio "));
    f->menuCampi()->actions().first()->trigger();
    QTest::keyClicks(da, QStringLiteral(", salve"));
    f->azione(QStringLiteral("ActionSelezionaTutto"))->trigger();
    f->azione(QStringLiteral("ActionCopia"))->trigger();
    f->ActionNuovoExecute();
    QTextEdit *a = f->ActiveEditor();
    QVERIFY(a != da);
    QTest::keyClicks(a, QStringLiteral("> "));
    f->azione(QStringLiteral("ActionIncolla"))->trigger();
    // The field stands in the text as a single object character; with it removed, the space before
    // it and the comma after it meet.
    QCOMPARE(a->toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("> Egregio , salve"));
    const QList<CampoTrovato> campi = TrovaCampi(a->document());
    QCOMPARE(campi.size(), 1);
    QCOMPARE(campi.first().tag, QStringLiteral("«nome paziente»"));
    // 2 characters of "> " plus 8 of "Egregio " put the field at 10.
    QCOMPARE(campi.first().posizione, 10);
    // One undo takes the whole paste back.
    a->undo();
    QCOMPARE(a->toPlainText(), QStringLiteral("> "));
}

// A piece of another program's page pasted with Ctrl+V: its pictures
// without a source or out of reach are left out (they could only show Qt's
// "broken picture" icon), those that can be read come in and are saved.
void TestScrivela::incollaImmaginiIrraggiungibili()
{
    QImage rosso(6, 4, QImage::Format_RGB32);
    rosso.fill(Qt::red);
    const QString foto = percorso(QStringLiteral("foto.png"));
    QVERIFY(rosso.save(foto));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    rosso.save(&b, "PNG");
    auto *appunti = new QMimeData;
    // Five pictures: one without a source, one at an address reserved for documentation where
    // nothing answers, a local file, a data address, and a relative name with no file. The third
    // and fourth can be read, the others must vanish.
    appunti->setHtml(QStringLiteral("<p>a<img>b<img src=\"http://192.0.2.1/logo.png\">c<img src=\"%1\">d"
                                    "<img src=\"data:image/png;base64,%2\">e<img src=\"manca.png\">f</p>")
                         .arg(QUrl::fromLocalFile(foto).toString(), QString::fromLatin1(png.toBase64())));
    // The clipboard takes ownership of appunti, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(appunti);

    TFormEditorPrincipale *f = apri();
    f->ActionNuovoExecute();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    EditorTesto *e = f->finestraAttiva()->RichViewEdit;
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("> "));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    const QString oggetto(QChar::ObjectReplacementCharacter);
    // Letters a, b, c run together where two pictures were left out; one picture stands on each
    // side of d, and nothing is left between e and f.
    QCOMPARE(e->toPlainText(), QStringLiteral("> abc%1d%1ef").arg(oggetto));

    const QString file = percorso(QStringLiteral("Incollato.rvf"));
    m_file->accoda(file);
    QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
    QTextDocument letto;
    QString errore;
    QVERIFY2(ApriDocumento(&letto, file, &errore), qPrintable(errore));
    QCOMPARE(letto.toPlainText(), e->toPlainText());
    int immagini = 0;
    // The pasted paragraph and the "> " before it are one block, so looking at the first block is
    // enough to count the pictures.
    for (QTextBlock::iterator it = letto.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) {
            const QVariant r = letto.resource(QTextDocument::ImageResource,
                                              QUrl(it.fragment().charFormat().toImageFormat().name()));
            QImage img;
            img.loadFromData(r.toByteArray());
            // The saved file must carry the picture itself: decoding its bytes gives the 6 by 4
            // pixels of the original.
            QCOMPARE(img.size(), QSize(6, 4));
            ++immagini;
        }
    QCOMPARE(immagini, 2);
    QVERIFY(m_messaggi->mostrati().isEmpty());
    // One undo takes the whole paste back.
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->toPlainText(), QStringLiteral("> "));
}

// Pages that end badly or hold a picture without a source, opened in the
// editor and saved in every format it offers: nothing ends the program, and
// the editor's own file opens again.
void TestScrivela::pagineImperfette_data()
{
    QTest::addColumn<QByteArray>("pagina");
    QTest::addColumn<QString>("testo");
    QTest::newRow("immagine senza src") << QByteArray("<p>x<img>y</p>") << "xy";
    QTest::newRow("src vuoto") << QByteArray("<p>x<img src=\"\">y</p>") << "xy";
    // The page ends in the middle of a tag, which leaves a document with no text.
    QTest::newRow("elenco troncato") << QByteArray("<ul><li") << "";
}

void TestScrivela::pagineImperfette()
{
    QFETCH(QByteArray, pagina);
    QFETCH(QString, testo);
    const QString html = percorso(QStringLiteral("Pagina.html"));
    ScriviFile(html, pagina);
    TFormEditorPrincipale *f = apri();
    m_file->accoda(html);
    f->azione(QStringLiteral("ActionApri"))->trigger();
    QCOMPARE(f->finestraAttiva()->documento()->toPlainText(), testo);
    // The same window is saved four times under different names, so a later save starts from the
    // document as the previous one left it.
    for (const QString &nome : {QStringLiteral("Copia.html"), QStringLiteral("Copia.odt"), QStringLiteral("Copia.txt"),
                                QStringLiteral("Copia.rvf")}) {
        m_file->accoda(percorso(nome));
        // The paragraphs of a page have spacing a text file cannot keep: written all the same.
        if (nome.endsWith(QLatin1String(".txt")))
            m_messaggi->accoda(mrNo);
        f->azione(QStringLiteral("ActionSalvaConNome"))->trigger();
        // A text copy may be empty when the page had no words, as in the cut-off list; that it
        // exists is checked on its own below.
        QVERIFY2(QFileInfo(percorso(nome)).size() > 0 || nome.endsWith(QLatin1String(".txt")), qPrintable(nome));
        QVERIFY2(QFileInfo::exists(percorso(nome)), qPrintable(nome));
    }
    m_file->accoda(percorso(QStringLiteral("Copia.pdf")));
    f->azione(QStringLiteral("ActionEsportaPdf"))->trigger();
    QVERIFY(LeggiFile(percorso(QStringLiteral("Copia.pdf"))).startsWith("%PDF"));
    // One question in four saves and a PDF export: the text copy alone asks, and no error was
    // shown.
    QCOMPARE(m_messaggi->testi(), QStringList{kSoloParole});

    m_finestra.reset();
    f = apri();
    m_file->accoda(percorso(QStringLiteral("Copia.rvf")));
    f->azione(QStringLiteral("ActionApri"))->trigger();
    // The question from before is still in the list, so 1 means that opening added no message.
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(f->finestraAttiva()->windowTitle(), QStringLiteral("Copia.rvf"));
    QCOMPARE(f->finestraAttiva()->documento()->toPlainText(), testo);
}

// A damaged document the fuzz program found opens with its text, list and
// table; saving it as a page used to end the program with every document
// open. It is saved in each type the dialog offers and exported to PDF,
// without a message, and each copy Scrivela can open opens again.
void TestScrivela::documentoDanneggiato()
{
    const QString danneggiato = QStringLiteral(DOCUMENTI_DANNEGGIATI "/referto-salva-html.rvf");
    TFormEditorPrincipale *f = apri();
    m_file->accoda(danneggiato);
    f->azione(QStringLiteral("ActionApri"))->trigger();
    QVERIFY2(m_messaggi->mostrati().isEmpty(), qPrintable(m_messaggi->testi().join(QLatin1Char('\n'))));
    // Kept to compare with the .rvf copy at the end, which must give exactly this text.
    const QString testo = f->finestraAttiva()->documento()->toPlainText();
    QVERIFY2(testo.startsWith(QStringLiteral("Certificato ")), qPrintable(testo));

    const QStringList copie{QStringLiteral("Referto.html"), QStringLiteral("Referto.odt"),
                            QStringLiteral("Referto.txt"), QStringLiteral("Referto.rvf")};
    for (const QString &nome : copie) {
        m_file->accoda(percorso(nome));
        if (nome.endsWith(QLatin1String(".txt")))
            m_messaggi->accoda(mrNo);
        f->azione(QStringLiteral("ActionSalvaConNome"))->trigger();
        // Turns "Referto.html" into "*.html", the form in which the save dialog's filter names a
        // type.
        const QString tipo = QLatin1String("*.") + QFileInfo(nome).suffix();
        QVERIFY2(m_file->richieste().last().filtro.contains(tipo), qPrintable(tipo));
        // Guards against a file that was created but holds next to nothing.
        QVERIFY2(QFileInfo(percorso(nome)).size() > 100, qPrintable(nome));
    }
    m_file->accoda(percorso(QStringLiteral("Referto.pdf")));
    f->azione(QStringLiteral("ActionEsportaPdf"))->trigger();
    QVERIFY(LeggiFile(percorso(QStringLiteral("Referto.pdf"))).startsWith("%PDF"));
    QVERIFY(LeggiFile(percorso(QStringLiteral("Referto.odt"))).startsWith("PK"));
    QCOMPARE(m_messaggi->testi(), QStringList{kSoloParole});

    // Our own file as it was; the page and the text with the fields' names.
    const QString compilato = QStringLiteral("Certificato «Nome paziente» nato il «Data»");
    // The .odt copy is absent from this list because the editor does not open that format, as
    // odtSoloInScrittura() shows.
    for (const QString &nome : {QStringLiteral("Referto.rvf"), QStringLiteral("Referto.html"),
                                QStringLiteral("Referto.txt")}) {
        m_file->accoda(percorso(nome));
        f->azione(QStringLiteral("ActionApri"))->trigger();
        QCOMPARE(f->finestraAttiva()->windowTitle(), nome);
        const QString letto = f->finestraAttiva()->documento()->toPlainText();
        // The .rvf keeps fields as fields, so its text equals the original; page and text file
        // hold the field names as words in the paragraph.
        if (nome.endsWith(QLatin1String(".rvf")))
            QCOMPARE(letto, testo);
        else
            QVERIFY2(letto.startsWith(compilato) && letto.contains(QStringLiteral("Seconda pagina")), qPrintable(letto));
    }
    // Still the single question of the text copy: reopening three files added none.
    QCOMPARE(m_messaggi->mostrati().size(), 1);
}

QTEST_MAIN(TestScrivela)
#include "tst_scrivela.moc"
