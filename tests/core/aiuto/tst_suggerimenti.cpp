/*
 * Drives the tip-of-the-day code against temporary folders and ini files, so that each case starts
 * from known tips and known settings. The tests first write numbered pages and an ini file, then
 * open the tip window and operate it from a callback while it is modal. Results come out of the
 * callback through captured locals, and the ini file is read again after the window has gone. The
 * last two tests leave the synthetic setup: one goes through the started program for each edition,
 * the other checks the real tip pages in the source and installed folders.
 */
#include "core/aiuto/FrmTips.h"
#include "core/aiuto/Suggerimenti.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "platform/IniFile.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QRegularExpression>
#include <QtTest>

// The tip of the day: counting the tips, moving between them and what the
// ini file remembers for the next start.
class TestSuggerimenti : public QObject
{
    Q_OBJECT
private slots:
    void conteggio_data();
    void conteggio();
    void navigazioneESalvataggio_data();
    void navigazioneESalvataggio();
    void suggerimentiSpenti();
    void cartellaSenzaSuggerimenti_data();
    void cartellaSenzaSuggerimenti();
    void suggerimentoMancante();
    void fileIniDelleDueEdizioni_data();
    void fileIniDelleDueEdizioni();
    void suggerimentiInstallati_data();
    void suggerimentiInstallati();

private:
    static void scriviSuggerimenti(const QString &cartella, int quanti);
};

namespace {
// The ini section that holds both "Tip Corrente" and "Visualizza". The tests write it as raw text
// and read it back through this constant, so the two spellings must agree.
const QString kSezione = QStringLiteral("Tips Manager");

// Shared by the page writer and the checks, so a tip shown on screen can be traced back to its
// number.
QString testoSuggerimento(int n)
{
    return QStringLiteral("Suggerimento numero %1").arg(n);
}
}

// Numbers are padded to three digits, so 7 gives Tip007.htm. The callers do not create the folder
// first and rely on ScriviFile to do it. A failed QVERIFY in here leaves only this helper, and the
// calling test goes on. The accented letter in the body shows whether the page is decoded as
// UTF-8.
void TestSuggerimenti::scriviSuggerimenti(const QString &cartella, int quanti)
{
    for (int n = 1; n <= quanti; ++n)
        QVERIFY(ScriviFile(cartella + QStringLiteral("/Tip%1.htm").arg(n, 3, 10, QLatin1Char('0')),
                           QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>%1 è qui</p></body></html>")
                               .arg(testoSuggerimento(n))
                               .toUtf8()));
}

void TestSuggerimenti::conteggio_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<int>("attesi");
    QStringList dodici;
    // Written from 12 down to 1, so that the order of creation and the numbering disagree.
    for (int n = 12; n >= 1; --n)
        dodici << QStringLiteral("Tip%1.htm").arg(n, 3, 10, QLatin1Char('0'));
    QTest::newRow("dodici, elencati al contrario") << dodici << 12;
    // The count is the highest number found, not the number of files: three files ending at 010
    // give 10.
    QTest::newRow("con un buco") << QStringList{"Tip003.htm", "Tip010.htm", "Tip001.htm"} << 10;
    // Prefix and extension match in either case; TIP004.HTM supplies the 4 although only three
    // files exist.
    QTest::newRow("maiuscole e minuscole") << QStringList{"TIP004.HTM", "tip002.htm", "Tip001.Htm"} << 4;
    // Names whose tail is not a number used to stop the count.
    QTest::newRow("nomi estranei") << QStringList{"Tip001.htm", "Tip002.htm", "TipNuovo.htm", "Tips.htm", "Tip009.html",
                                                  "Tip008.txt", "zTip007.htm", "Tip00a.htm"}
                                   << 2;
    QTest::newRow("nessuno") << QStringList{"Leggimi.htm"} << 0;
}

void TestSuggerimenti::conteggio()
{
    QFETCH(QStringList, file);
    QFETCH(int, attesi);
    QTemporaryDir dir;
    for (const QString &f : file)
        QVERIFY(ScriviFile(dir.filePath(f), "<p>x</p>"));
    // A folder named like a tip is not a tip.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Tip099.htm")));
    QCOMPARE(ContaSuggerimenti(dir.path()), attesi);
    // A folder that does not exist counts as having no tips, the same as one without matching
    // names.
    QCOMPARE(ContaSuggerimenti(dir.filePath(QStringLiteral("manca"))), 0);
}

// Each row gives the stored number, the buttons to press, then the tip expected at opening, the
// tip expected at closing and the number expected in the ini. The stored number is the one after
// the last tip seen, and 12 wraps round to 1.
void TestSuggerimenti::navigazioneESalvataggio_data()
{
    QTest::addColumn<QString>("corrente");  // "Tip Corrente" in the ini; empty: no key
    QTest::addColumn<QString>("comandi");   // P: Precedente, S: Successivo
    QTest::addColumn<bool>("deseleziona");
    QTest::addColumn<int>("primo");
    QTest::addColumn<int>("ultimo");
    QTest::addColumn<int>("salvato");
    QTest::addColumn<bool>("visualizza");
    // No buttons pressed: tip 12 opens and stays, and the next start gets 1.
    QTest::newRow("l'ultimo riporta al primo") << "12" << "" << false << 12 << 12 << 1 << true;
    // From 3 the clicks lead to 4, 5, 4, 5 and 6, so 7 is stored.
    QTest::newRow("avanti e indietro") << "3" << "SSPSS" << false << 3 << 6 << 7 << true;
    // Going back stops at the first tip: 2, 1, 1, 1, with no wrap to 12. The stored number is then
    // 2.
    QTest::newRow("indietro oltre il primo") << "2" << "PPP" << false << 2 << 1 << 2 << true;
    // Going forward stops at 12 as well. The wrap to 1 belongs to the saved number, not to the
    // button.
    QTest::newRow("avanti oltre l'ultimo") << "11" << "SSS" << false << 11 << 12 << 1 << true;
    // Unticking the box does not stop the number from advancing: 7 is stored together with
    // Visualizza=0.
    QTest::newRow("deselezionato") << "5" << "S" << true << 5 << 6 << 7 << false;
    QTest::newRow("senza valore") << "" << "" << false << 1 << 1 << 2 << true;
    // Tips removed since the number was stored: back to the first.
    QTest::newRow("oltre il numero dei suggerimenti") << "40" << "" << false << 1 << 1 << 2 << true;
    // Zero is below the first tip and opens tip 1; one step forward shows 2 and stores 3.
    QTest::newRow("zero") << "0" << "S" << false << 1 << 2 << 3 << true;
    QTest::newRow("negativo") << "-3" << "" << false << 1 << 1 << 2 << true;
    QTest::newRow("non numerico") << "sette" << "" << false << 1 << 1 << 2 << true;
}

void TestSuggerimenti::navigazioneESalvataggio()
{
    QFETCH(QString, corrente);
    QFETCH(QString, comandi);
    QFETCH(bool, deseleziona);
    QFETCH(int, primo);
    QFETCH(int, ultimo);
    QFETCH(int, salvato);
    QFETCH(bool, visualizza);

    QTemporaryDir dir;
    const QString cartella = dir.filePath(QStringLiteral("Tips Data"));
    scriviSuggerimenti(cartella, 12);
    const QString fileIni = dir.filePath(QStringLiteral("Ocupra.ini"));
    QByteArray ini = "[Impostazioni]\nArchivi=/dati\n";
    // With no stored number the whole section is left out, Visualizza included, so that row also
    // checks that the tips appear by default.
    if (!corrente.isEmpty())
        ini += "[Tips Manager]\nTip Corrente=" + corrente.toUtf8() + "\nVisualizza=1\n";
    QVERIFY(ScriviFile(fileIni, ini));

    // The inner block fixes the moment when the window is destroyed. The ini is unchanged up to
    // its end and holds the new values after it, so the block has to close before the file is
    // read.
    bool mostrato = false;
    {
        TfrmTips tips;
        int visto = 0;
        QString titolo;
        QString testoPrimo;
        // Registered before StartTip, which does not return until the window is closed. The
        // callback works on locals captured by reference, and what it saw on opening is compared
        // after StartTip returns.
        QuandoModale([&](QWidget *d) {
            titolo = d->windowTitle();
            QCOMPARE(d, static_cast<QWidget *>(&tips));
            visto = tips.TipCorrente();
            testoPrimo = tips.wbTip->toPlainText();
            // The order matters: the first tip is recorded above, then come the moves and the
            // checkbox, then the final tip is checked, and closing comes last because it ends the
            // modal run.
            for (const QChar c : comandi)
                (c == QLatin1Char('S') ? tips.btnSuccessivo : tips.btnPrecedente)->click();
            if (deseleziona)
                tips.cbVisualizza->click();
            QCOMPARE(tips.TipCorrente(), ultimo);
            QVERIFY2(tips.wbTip->toPlainText().contains(testoSuggerimento(ultimo) + QStringLiteral(" è qui")),
                     qPrintable(tips.wbTip->toPlainText()));
            tips.btnChiudi->click();
        });
        // The box is ticked before any ini file has been read; the captions are checked here as
        // well, with no window shown yet.
        QVERIFY(tips.cbVisualizza->isChecked());
        QCOMPARE(tips.cbVisualizza->text(), QStringLiteral("Visualizza al prossimo avvio del programma"));
        QCOMPARE(tips.btnPrecedente->text(), QStringLiteral("Precedente"));
        QCOMPARE(tips.btnSuccessivo->text(), QStringLiteral("Successivo"));
        QCOMPARE(tips.btnChiudi->text(), QStringLiteral("Chiudi"));
        mostrato = tips.StartTip(QStringLiteral("Suggerimento del giorno..."), fileIni, cartella);
        QCOMPARE(titolo, QStringLiteral("Suggerimento del giorno..."));
        QCOMPARE(visto, primo);
        QVERIFY(testoPrimo.contains(testoSuggerimento(primo) + QStringLiteral(" è qui")));
        // Nothing is written while the window exists.
        QCOMPARE(LeggiFile(fileIni), ini);
    }
    QVERIFY(mostrato);
    const IniFile letto(fileIni);
    // The fallback is an empty string, so a key that was never written fails the comparison
    // instead of passing by default.
    QCOMPARE(letto.leggiStringa(kSezione, QStringLiteral("Tip Corrente"), QString()), QString::number(salvato));
    QCOMPARE(letto.leggiStringa(kSezione, QStringLiteral("Visualizza"), QString()), visualizza ? QStringLiteral("1") : QStringLiteral("0"));
    // The settings sharing the file are kept.
    QCOMPARE(letto.leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString()), QStringLiteral("/dati"));
}

void TestSuggerimenti::suggerimentiSpenti()
{
    // Switched off once: never shown again, and the file is left alone so
    // that they stay off.
    QTemporaryDir dir;
    const QString cartella = dir.filePath(QStringLiteral("Tips Data"));
    scriviSuggerimenti(cartella, 3);
    const QString fileIni = dir.filePath(QStringLiteral("Ocupra.ini"));
    const QByteArray ini = "[Tips Manager]\nTip Corrente=2\nVisualizza=0\n";
    QVERIFY(ScriviFile(fileIni, ini));
    // Two starts, each with its own window object that is destroyed at the end of the pass. The
    // second one would show the tip if the first had touched Visualizza.
    for (int volta = 0; volta < 2; ++volta) {
        TfrmTips tips;
        QVERIFY(!tips.StartTip(QStringLiteral("Suggerimento del giorno..."), fileIni, cartella));
        QVERIFY(!tips.isVisible());
    }
    // Compared byte for byte: the number stays at 2 and does not move on to 3, because no tip was
    // shown.
    QCOMPARE(LeggiFile(fileIni), ini);
}

void TestSuggerimenti::cartellaSenzaSuggerimenti_data()
{
    QTest::addColumn<bool>("creaCartella");
    QTest::newRow("cartella vuota") << true;
    QTest::newRow("cartella mancante") << false;
}

// With no tips to show, StartTip returns false, but the ini is still written: the stored 7 goes
// back to 1 and Visualizza is added as 1. Tips installed later will therefore start from the
// first. An empty folder and a missing one must behave alike.
void TestSuggerimenti::cartellaSenzaSuggerimenti()
{
    QFETCH(bool, creaCartella);
    QTemporaryDir dir;
    const QString cartella = dir.filePath(QStringLiteral("Tips Data"));
    if (creaCartella)
        QVERIFY(QDir().mkpath(cartella));
    const QString fileIni = dir.filePath(QStringLiteral("Ocupra.ini"));
    QVERIFY(ScriviFile(fileIni, "[Tips Manager]\nTip Corrente=7\n"));
    {
        TfrmTips tips;
        QVERIFY(!tips.StartTip(QStringLiteral("Suggerimento del giorno..."), fileIni, cartella));
    }
    const IniFile letto(fileIni);
    QCOMPARE(letto.leggiStringa(kSezione, QStringLiteral("Tip Corrente"), QString()), QStringLiteral("1"));
    QCOMPARE(letto.leggiStringa(kSezione, QStringLiteral("Visualizza"), QString()), QStringLiteral("1"));
}

void TestSuggerimenti::suggerimentoMancante()
{
    // Tip 2 of 3 was deleted: its turn says which file is missing.
    QTemporaryDir dir;
    const QString cartella = dir.filePath(QStringLiteral("Tips Data"));
    scriviSuggerimenti(cartella, 3);
    // Tip003 remains, so the count is still 3 and the gap can be reached with the buttons.
    QVERIFY(QFile::remove(cartella + QStringLiteral("/Tip002.htm")));
    const QString fileIni = dir.filePath(QStringLiteral("Ocupra.ini"));
    TfrmTips tips;
    QString mancante;
    QString dopo;
    // There is no ini file yet, so the window opens on tip 1. The first click lands on the missing
    // 2 and the second on 3, which shows that a gap does not block the way forward.
    QuandoModale([&](QWidget *) {
        tips.btnSuccessivo->click();
        mancante = tips.wbTip->toPlainText();
        tips.btnSuccessivo->click();
        dopo = tips.wbTip->toPlainText();
        tips.btnChiudi->click();
    });
    QVERIFY(tips.StartTip(QStringLiteral("Suggerimento del giorno..."), fileIni, cartella));
    // The message carries the full path with the platform's own separators, so the expected text
    // is converted in the same way.
    QCOMPARE(mancante, QStringLiteral("Impossibile trovare il suggerimento \"%1\".")
                           .arg(QDir::toNativeSeparators(cartella + QStringLiteral("/Tip002.htm"))));
    QVERIFY(dopo.contains(testoSuggerimento(3)));
}

void TestSuggerimenti::fileIniDelleDueEdizioni_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<QString>("cartellaDati");
    QTest::newRow("Ocupra") << true << "Ocupra";
    QTest::newRow("Clinora") << false << "Clinora";
}

// Runs the complete path used by the program, with the folders it works out for itself in a test
// environment, instead of handing StartTip explicit ones.
void TestSuggerimenti::fileIniDelleDueEdizioni()
{
    // Both editions keep the tips in an "Ocupra.ini" of their own data
    // folder: for Clinora a file beside its settings, holding only the tips.
    QFETCH(bool, occupazionale);
    QFETCH(QString, cartellaDati);
    AmbienteTest amb(occupazionale);
    QString errore;
    QVERIFY2(amb.avvia(&errore), qPrintable(errore));
    const QString attesa = amb.home() + QStringLiteral("/.config/Velmora/") + cartellaDati + QStringLiteral("/Ocupra.ini");
    QCOMPARE(FileIniSuggerimenti(), attesa);
    QCOMPARE(CartellaSuggerimenti(),
             amb.cartellaProgramma() + (occupazionale ? QStringLiteral("/Tips Data") : QStringLiteral("/Tips Data/Clinora")));
    scriviSuggerimenti(CartellaSuggerimenti(), 4);
    // Taken after the start and before the tip is shown, so any later difference would come from
    // the tip window.
    const QByteArray impostazioni = LeggiFile(TConfig::NomeFileIni());

    QString titolo;
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        // The window is created inside MostraSuggerimentoDelGiorno, so its buttons can be reached
        // only by object name through the widget passed to the callback.
        d->findChild<QPushButton *>(QStringLiteral("btnSuccessivo"))->click();
        d->findChild<QPushButton *>(QStringLiteral("btnChiudi"))->click();
    });
    MostraSuggerimentoDelGiorno(nullptr);
    QCOMPARE(titolo, QStringLiteral("Suggerimento del giorno..."));
    const IniFile letto(attesa);
    // Opened on 1, moved once to 2, so 3 is stored.
    QCOMPARE(letto.leggiIntero(kSezione, QStringLiteral("Tip Corrente"), 0), 3);
    if (occupazionale) {
        // The same file as the settings: these are still there.
        QCOMPARE(IniFile(attesa).leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString()),
                 gConfig->ArchiviMemorizzati);
    } else {
        QCOMPARE(LeggiFile(TConfig::NomeFileIni()), impostazioni);
        // One section only: nothing from the settings may leak into the file that holds the tips.
        QCOMPARE(letto.sezioni(), QStringList{kSezione});
    }
}

void TestSuggerimenti::suggerimentiInstallati_data()
{
    QTest::addColumn<QString>("edizione");  // the subfolder, '' for Ocupra
    QTest::newRow("Ocupra") << "";
    QTest::newRow("Clinora") << "/Clinora";
}

void TestSuggerimenti::suggerimentiInstallati()
{
    // The tips we ship: a dozen for each edition, numbered without gaps,
    // each in Italian with a title, and copied beside the program by the
    // build. The general practitioner's never speak of workers, companies
    // or job roles.
    QFETCH(QString, edizione);
    // Both paths are macros that must expand to string literals, as QStringLiteral requires. For
    // Ocupra the suffix is empty, so its own folder and the common one coincide.
    const QString comuni = QStringLiteral(SUGGERIMENTI_SORGENTE);
    const QString propri = comuni + edizione;
    const QString installati = QStringLiteral(SUGGERIMENTI_INSTALLATI) + edizione;
    // The edition's own source folder is not counted, since it may hold just the tips that differ.
    // The installed folder has to be complete.
    QCOMPARE(ContaSuggerimenti(comuni), 12);
    QCOMPARE(ContaSuggerimenti(installati), 12);
    // The count above reports only the highest number; opening each file from 1 to 12 is what
    // proves there are no gaps.
    for (int n = 1; n <= 12; ++n) {
        // The edition's own wording where it has one, the common tip otherwise.
        const QString proprio = FileSuggerimento(propri, n);
        const QString file = QFileInfo::exists(proprio) ? proprio : FileSuggerimento(comuni, n);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        const QByteArray testo = LeggiFile(file);
        QVERIFY(testo.contains("<meta charset=\"utf-8\">"));
        QVERIFY(testo.contains("lang=\"it\""));
        // The installed copy must match the chosen source byte for byte, which also proves that
        // the edition's wording won over the common one where both exist.
        QCOMPARE(LeggiFile(FileSuggerimento(installati, n)), testo);
        QTextBrowser b;
        b.setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
        QVERIFY(b.toPlainText().startsWith(QStringLiteral("Lo sapevi che...")));
        QVERIFY(!b.documentTitle().isEmpty());
        if (!edizione.isEmpty()) {
            // Word stems, matched in either case, so that singular and plural are both caught:
            // "aziend" finds azienda and aziende. The rendered text is searched, not the HTML, so
            // tags and attributes do not count.
            static const QRegularExpression lavoro(QStringLiteral("lavorator|aziend|mansion|rischi|dipendent"),
                                                   QRegularExpression::CaseInsensitiveOption);
            QVERIFY2(!b.toPlainText().contains(lavoro), qPrintable(file + QLatin1Char(' ') + b.toPlainText()));
        }
    }
}

QTEST_MAIN(TestSuggerimenti)
#include "tst_suggerimenti.moc"
