/*
 * Checks that LocalizzaComponenti turns Qt's stock dialogs Italian and that the program's own
 * fixed texts read as expected. Each dialog is built, shown and reduced to a list of tagged texts,
 * which must contain the expected entries and none of a set of English words. The translators stay
 * installed for the rest of the process, so installaUnaSolaVolta, which needs to see the English
 * state first, has to stay ahead of the dialog tests. The tests that open dialogs still call
 * LocalizzaComponenti themselves, so each can also be run alone.
 */
#include "core/avvio/Localizzazione.h"

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs before QTEST_MAIN builds the application: must neither crash nor
// count as the one installation.
const bool chiamataSenzaApplicazione = [] {
    // This initializer runs before main, when no application object exists. The constant becomes
    // true only if that was really so, and installaUnaSolaVolta checks it.
    LocalizzaComponenti();
    return QCoreApplication::instance() == nullptr;
}();

// The values travel through the test tables as int and are cast back before creaDialogo receives
// them.
enum Dialogo { FileSalva, FileApri, Cartella, Stampa, ImpostaPagina, Anteprima, Messaggio, Input, Colore, Carattere };

// English that the stock dialogs showed before our own texts were added,
// plus the obvious words any untranslated button or title would carry.
const QRegularExpression kInglese(QStringLiteral(
    "\\b(Cancel|Close|Apply|Help|Ignore|Reset|Yes|Save|Open|Choose|Printer|Print|Pages?|Copies|Collate|"
    "Portrait|Landscape|Double Sided|binding|Off|Advanced|Specify|Fit|Folder|Drive|Find|Forward|"
    "Files of type|Options|Select|Color|Font)\\b"));

// Every text a user can read in the dialog, tagged by where it appears.
QStringList TestiDi(QWidget *w)
{
    // A tag and "=" precede each text, so the same word on a button and on a label stays two
    // different entries, and a failure shows where the text appears.
    QStringList t{QStringLiteral("titolo=") + w->windowTitle()};
    // The search is recursive and ignores visibility, so texts on hidden pages or in closed panels
    // are collected too.
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(c))
            t << QStringLiteral("etichetta=") + l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            t << QStringLiteral("pulsante=") + b->text();
        if (auto *g = qobject_cast<QGroupBox *>(c))
            t << QStringLiteral("gruppo=") + g->title();
        if (auto *tb = qobject_cast<QTabBar *>(c))
            for (int i = 0; i < tb->count(); ++i)
                t << QStringLiteral("scheda=") + tb->tabText(i);
        if (auto *cb = qobject_cast<QComboBox *>(c))
            for (int i = 0; i < cb->count(); ++i)
                t << QStringLiteral("voce=") + cb->itemText(i);
        if (!c->toolTip().isEmpty())
            t << QStringLiteral("suggerimento=") + c->toolTip();
    }
    // Actions are not widgets, so the loop above cannot reach them; they hold the entries of
    // context menus and toolbars.
    for (QAction *a : w->findChildren<QAction *>())
        t << QStringLiteral("azione=") + a->text() << QStringLiteral("suggerimento=") + a->toolTip();
    return t;
}

QStringList TestiInglesi(const QStringList &testi)
{
    // Only the part after the first "=" is matched: "pulsante=Cancel" is tested as "Cancel". The
    // match is case-sensitive and on whole words, so "Offset" would pass although it begins with
    // "Off". The entry is returned with its tag for the failure message.
    QStringList trovati;
    for (const QString &t : testi)
        if (kInglese.match(t.section(QLatin1Char('='), 1)).hasMatch())
            trovati << t;
    return trovati;
}

} // namespace

class TestLocalizzazione : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installaUnaSolaVolta();
    void dialoghiInItaliano_data();
    void dialoghiInItaliano();
    void proprietaStampante();
    void tipoNellElencoFile_data();
    void tipoNellElencoFile();
    void testiDelProgramma_data();
    void testiDelProgramma();

private:
    // The dialog has no parent, so the caller owns it and must delete it.
    QWidget *creaDialogo(Dialogo d);

    QTemporaryDir m_cartella;
    // Shared by the print dialogs, which keep a pointer to it, so it has to outlive them. Declared
    // after m_cartella, it is also destroyed before the folder that holds its output file.
    QPrinter m_stampante{QPrinter::HighResolution};
};

void TestLocalizzazione::initTestCase()
{
    QVERIFY(m_cartella.isValid());
    // Gives the file dialog a folder to list; the "cartella" row of tipoNellElencoFile looks it up
    // by this name.
    QVERIFY(QDir(m_cartella.path()).mkdir(QStringLiteral("Referti")));
    // A PDF printer needs no print system, so the print dialogs open anywhere.
    m_stampante.setOutputFormat(QPrinter::PdfFormat);
    m_stampante.setOutputFileName(m_cartella.filePath(QStringLiteral("prova.pdf")));
}

// Counts translator installations from outside: Qt sends a LanguageChange event to the application
// when a translator is installed. The filter returns false, so the event still reaches its target.
class ContaCambiLingua : public QObject
{
public:
    int volte = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LanguageChange)
            ++volte;
        return false;
    }
};

void TestLocalizzazione::installaUnaSolaVolta()
{
    QVERIFY(chiamataSenzaApplicazione);
    // With no translator that knows the key, translate returns the source text. This is the proof
    // that the call made before main left nothing installed.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    ContaCambiLingua conta;
    // A filter on the application object sees the events of other objects too, so a living window
    // could add to the count. No dialog has been created yet at this point.
    qApp->installEventFilter(&conta);
    LocalizzaComponenti();
    QCOMPARE(conta.volte, 2);  // Qt's catalogue and ours
    // A second call must add nothing; installing both catalogues again would bring the count to 4.
    LocalizzaComponenti();
    QCOMPARE(conta.volte, 2);
    qApp->removeEventFilter(&conta);

    // The key that came back in English above now resolves. Qt asks the translator installed last
    // first, so the order of installation decides the next check.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    // Ours is asked first: it wins where both have a text.
    QCOMPARE(QCoreApplication::translate("QPrintSettingsOutput", "Print range"),
             QStringLiteral("Intervallo di stampa"));
    // And it steps aside for everything it does not know.
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Stampa"));
}

QWidget *TestLocalizzazione::creaDialogo(Dialogo d)
{
    switch (d) {
    case FileSalva:
    case FileApri:
    case Cartella: {
        auto *f = new QFileDialog(nullptr, QString(), m_cartella.path());
        // A native dialog would have no Qt child widgets for TestiDi to read.
        f->setOption(QFileDialog::DontUseNativeDialog);
        // FileApri takes neither branch and keeps QFileDialog's defaults, which are those of an
        // open dialog.
        if (d == FileSalva)
            f->setAcceptMode(QFileDialog::AcceptSave);
        if (d == Cartella)
            f->setFileMode(QFileDialog::Directory);
        return f;
    }
    case Stampa:
        return new QPrintDialog(&m_stampante);
    case ImpostaPagina:
        return new QPageSetupDialog(&m_stampante);
    case Anteprima:
        return new QPrintPreviewDialog(&m_stampante);
    case Messaggio:
        // Asks for many standard buttons at once so that one box exposes all their labels. The
        // title and the question are given by the test and are already Italian.
        return new QMessageBox(QMessageBox::Question, QStringLiteral("Ocupra"), QStringLiteral("Salvare le modifiche?"),
                               QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No
                                   | QMessageBox::Close | QMessageBox::Apply | QMessageBox::Help
                                   | QMessageBox::Ignore | QMessageBox::Reset | QMessageBox::Save
                                   | QMessageBox::Discard | QMessageBox::Retry | QMessageBox::Abort);
    case Input:
        return new QInputDialog;
    case Colore: {
        auto *c = new QColorDialog;
        c->setOption(QColorDialog::DontUseNativeDialog);
        return c;
    }
    case Carattere: {
        auto *f = new QFontDialog;
        f->setOption(QFontDialog::DontUseNativeDialog);
        return f;
    }
    }
    // Reached only with a value outside the enum, since each enumerator returns from the switch.
    return nullptr;
}

void TestLocalizzazione::dialoghiInItaliano_data()
{
    QTest::addColumn<int>("dialogo");
    QTest::addColumn<QString>("titolo");  // null: the caller sets it
    QTest::addColumn<QStringList>("attesi");

    // An expected entry is the tag from TestiDi plus the exact text, including the "&" of the
    // keyboard shortcut: "pulsante=&Salva" does not match a button that reads "Salva".
    QTest::newRow("salva file") << int(FileSalva) << QStringLiteral("Salva come")
                                << QStringList{"pulsante=&Salva", "pulsante=Annulla", "etichetta=&Nome del file:",
                                               "etichetta=Tipo di file:", "suggerimento=Avanti",
                                               "suggerimento=Indietro", "azione=&Nuova cartella"};
    QTest::newRow("apri file") << int(FileApri) << QStringLiteral("Apri")
                               << QStringList{"pulsante=&Apri", "pulsante=Annulla", "etichetta=Cerca in:"};
    QTest::newRow("scegli cartella") << int(Cartella) << QStringLiteral("Seleziona cartella")
                                     << QStringList{"pulsante=S&cegli", "pulsante=Annulla", "etichetta=Cartella:"};
    // The page range tool tip is one string: the adjacent literals join, and the "\n" between them
    // belongs to the expected text.
    QTest::newRow("stampa") << int(Stampa) << QStringLiteral("Stampa")
                            << QStringList{"pulsante=Stam&pa",
                                           "pulsante=Annulla",
                                           "pulsante=&Opzioni >>",
                                           "gruppo=Stampante",
                                           "gruppo=Intervallo di stampa",
                                           "pulsante=Pagine",
                                           "suggerimento=Inserisci il num. di pagina e/o gli intervalli\n"
                                           "separati da virgole. Per esempio : 1,3,5-12.",
                                           "etichetta=Numbero di &Copie:",
                                           "pulsante=Fascicola",
                                           "gruppo=Stampa fronte/retro",
                                           "pulsante=Disattivata",
                                           "pulsante=Rilegatura sul lato lungo",
                                           "pulsante=Rilegatura sul lato corto"};
    QTest::newRow("imposta pagina") << int(ImpostaPagina) << QStringLiteral("Impostazione pagina")
                                    << QStringList{"pulsante=OK", "pulsante=Annulla", "pulsante=Verticale",
                                                   "pulsante=Orizzontale", "gruppo=Margini"};
    QTest::newRow("anteprima") << int(Anteprima) << QStringLiteral("Anteprima di stampa")
                               << QStringList{"suggerimento=Impostazione pagina", "suggerimento=Stampa",
                                              "suggerimento=Pagina intera", "suggerimento=Larghezza pagina",
                                              "suggerimento=Pagina successiva", "suggerimento=Verticale",
                                              "suggerimento=Orizzontale"};
    // Here the save button reads "Salva" without a shortcut, unlike "&Salva" in the file dialog,
    // so the two entries cannot be swapped.
    QTest::newRow("messaggio") << int(Messaggio) << QString()
                               << QStringList{"pulsante=OK", "pulsante=Annulla", "pulsante=&Sì", "pulsante=&No",
                                              "pulsante=Chiudi", "pulsante=&Applica", "pulsante=&Aiuto",
                                              "pulsante=&Ignora", "pulsante=&Resetta", "pulsante=Salva"};
    QTest::newRow("immissione") << int(Input) << QString()
                                << QStringList{"pulsante=OK", "pulsante=Annulla", "etichetta=Inserisci un valore:"};
    QTest::newRow("colore") << int(Colore) << QStringLiteral("Seleziona colore")
                            << QStringList{"pulsante=OK", "pulsante=Annulla", "etichetta=Colori di &base"};
    QTest::newRow("carattere") << int(Carattere) << QStringLiteral("Seleziona carattere")
                               << QStringList{"pulsante=OK", "pulsante=Annulla", "pulsante=Ba&rrato"};
}

void TestLocalizzazione::dialoghiInItaliano()
{
    QFETCH(int, dialogo);
    QFETCH(QString, titolo);
    QFETCH(QStringList, attesi);

    LocalizzaComponenti();
    // The smart pointer deletes the dialog even when a failed check returns from the function
    // early.
    std::unique_ptr<QWidget> w(creaDialogo(Dialogo(dialogo)));
    w->show();
    // Lets the dialog handle the events queued by show before its texts are read.
    QCoreApplication::processEvents();

    // The test is for null, not empty: rows that pass QString() skip the title, while an empty
    // literal would still be compared.
    if (!titolo.isNull())
        QCOMPARE(w->windowTitle(), titolo);
    const QStringList testi = TestiDi(w.get());
    // contains compares whole entries, not parts of them. Both texts go through a single arg call,
    // so a "%1" inside a dialog text would not be taken for a placeholder.
    for (const QString &atteso : attesi)
        QVERIFY2(testi.contains(atteso), qPrintable(QStringLiteral("manca «%1» tra:\n%2").arg(atteso, testi.join('\n'))));
    // The expected lists name only some of the texts; this scan goes over everything that was
    // collected.
    const QStringList inglesi = TestiInglesi(testi);
    QVERIFY2(inglesi.isEmpty(), qPrintable(inglesi.join('\n')));
}

// The printer's properties open modally from the print dialog; the dialog is
// read and closed from inside its own event loop.
void TestLocalizzazione::proprietaStampante()
{
    LocalizzaComponenti();
    QPrintDialog stampa(&m_stampante);
    stampa.show();
    // Finds the button by the object name Qt gives it in its own dialog, not by its text, which is
    // translated. If the name is missing, the test stops here instead of clicking a null pointer.
    auto *proprieta = stampa.findChild<QPushButton *>(QStringLiteral("properties"));
    QVERIFY(proprieta);

    QStringList testi;
    // Must be armed before the click, because click does not return while the modal dialog is
    // open. The timer fires inside that dialog's event loop, and close then ends the loop.
    // Capturing testi by reference is sound because the variable is still in scope then.
    QTimer::singleShot(0, [&testi] {
        if (QWidget *modale = QApplication::activeModalWidget()) {
            testi = TestiDi(modale);
            modale->close();
        }
    });
    proprieta->click();

    // The list stays empty if no modal window was open when the timer fired, so this check comes
    // before those on its content.
    QVERIFY(!testi.isEmpty());
    QVERIFY2(testi.contains(QStringLiteral("titolo=Proprietà della stampante")), qPrintable(testi.join('\n')));
    QVERIFY2(testi.contains(QStringLiteral("scheda=Avanzate")), qPrintable(testi.join('\n')));
    // TestiDi does not look at visibility, so this warning is found whether or not a conflict is
    // being shown.
    QVERIFY2(testi.contains(QStringLiteral("etichetta=Alcune opzioni sono in conflitto. Correggile.")),
             qPrintable(testi.join('\n')));
    const QStringList inglesi = TestiInglesi(testi);
    QVERIFY2(inglesi.isEmpty(), qPrintable(inglesi.join('\n')));
}

// The "Tipo" column of the file dialog's detailed view.
void TestLocalizzazione::tipoNellElencoFile_data()
{
    QTest::addColumn<QString>("percorso");  // relative to the test folder
    QTest::addColumn<QString>("tipo");
    QTest::newRow("cartella") << QStringLiteral("Referti") << QStringLiteral("Cartella");
    // The root of the file system is reported with the word for a drive, not the one for a folder.
    QTest::newRow("radice") << QStringLiteral("/") << QStringLiteral("Unità");
}

void TestLocalizzazione::tipoNellElencoFile()
{
    QFETCH(QString, percorso);
    QFETCH(QString, tipo);

    LocalizzaComponenti();
    QFileDialog f(nullptr, QString(), m_cartella.path());
    f.setOption(QFileDialog::DontUseNativeDialog);
    f.setViewMode(QFileDialog::Detail);
    f.show();
    auto *modello = f.findChild<QFileSystemModel *>();
    QVERIFY(modello);
    // "Referti" becomes a path inside the temporary folder, while "/" is already absolute and is
    // used as it stands.
    const QString assoluto = percorso.startsWith('/') ? percorso : m_cartella.filePath(percorso);
    // The model gathers file information in a background thread, so the type may be missing at
    // first; the macro keeps retrying until it matches or times out.
    QTRY_COMPARE(modello->type(modello->index(assoluto)), tipo);
}

void TestLocalizzazione::testiDelProgramma_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    // The functions are called while the table is being built, so testiDelProgramma compares
    // strings that are already stored.
    QTest::newRow("griglia vuota") << TestoNessunElemento() << QStringLiteral("Nessun elemento da visualizzare");
    QTest::newRow("nessuna pagina") << TestoNessunaPagina() << QStringLiteral("Non ci sono pagine da visualizzare");
    QTest::newRow("pronto") << TestoPronto() << QStringLiteral("Pronto");
    QTest::newRow("stampa 0") << TestoStampaInCorso(0) << QStringLiteral("Stampa in corso. Completato 0 pagina(e)");
    QTest::newRow("stampa 1") << TestoStampaInCorso(1) << QStringLiteral("Stampa in corso. Completato 1 pagina(e)");
    // Four digits show that the number is written without a thousands separator, which Italian
    // formatting would add as "1.234".
    QTest::newRow("stampa 1234") << TestoStampaInCorso(1234)
                                 << QStringLiteral("Stampa in corso. Completato 1234 pagina(e)");
    QTest::newRow("report 0") << TestoGenerazioneReport(0) << QStringLiteral("Generazione report. Completato 0%");
    QTest::newRow("report 45") << TestoGenerazioneReport(45) << QStringLiteral("Generazione report. Completato 45%");
    QTest::newRow("report 100") << TestoGenerazioneReport(100)
                                << QStringLiteral("Generazione report. Completato 100%");
    QTest::newRow("pagina intera") << TestoPaginaIntera() << QStringLiteral("Pagina intera");
    QTest::newRow("larghezza pagina") << TestoLarghezzaPagina() << QStringLiteral("Larghezza pagina");
    QTest::newRow("grandezza pagina") << TestoGrandezzaPagina() << QStringLiteral("Grandezza della pagine:");
}

void TestLocalizzazione::testiDelProgramma()
{
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    QCOMPARE(testo, atteso);
}

QTEST_MAIN(TestLocalizzazione)
#include "tst_localizzazione.moc"
