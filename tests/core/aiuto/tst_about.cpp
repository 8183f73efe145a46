/*
 * Checks the about window against the program's README and against fixed texts and sizes. A helper
 * extracts the quoted paragraphs of one README section, and these must equal the list that the
 * window also shows, so README, code and label stay in step. One test builds the window directly,
 * with and without a picture file; another opens it through its command and inspects it while it
 * is modal. Each test, and each data row, runs in an environment of its own.
 */
#include "core/aiuto/Attribuzioni.h"
#include "core/aiuto/FrmAbout.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

// The about box: picture, version, and the attributions of the data
// sources as the README words them.
class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void attribuzioniComeNelReadme();
    void finestra_data();
    void finestra();
    void comandoAbout();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

namespace {
// The quoted paragraphs of the README's "Data and licences" section, each
// joined into one line.
QStringList attribuzioniDelReadme()
{
    QFile f(QStringLiteral(README_PROGRAMMA));
    // An unreadable README gives an empty list, which the caller's isEmpty check turns into a
    // failure.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList righe = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QStringList risultato;
    bool sezione = false;
    QString corrente;
    for (const QString &riga : righe) {
        // A "### " subheading does not match, so it leaves the section open.
        if (riga.startsWith(QStringLiteral("## ")))
            sezione = riga.trimmed() == QStringLiteral("## Data and licences");
        if (!sezione)
            continue;
        // A bare ">" has no space after it and so ends a paragraph: "> A", "> B", ">", "> C" gives
        // "A B" and "C".
        if (riga.startsWith(QStringLiteral("> "))) {
            corrente += (corrente.isEmpty() ? QString() : QStringLiteral(" ")) + riga.mid(2).trimmed();
        } else if (!corrente.isEmpty()) {
            risultato << corrente;
            corrente.clear();
        }
    }
    // Adds a paragraph still open at the end of the file, or when the next heading closed the
    // section.
    if (!corrente.isEmpty())
        risultato << corrente;
    return risultato;
}
}

void TestAbout::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->avvia(&errore), qPrintable(errore));
}

void TestAbout::cleanup()
{
    m_amb.reset();
}

void TestAbout::attribuzioniComeNelReadme()
{
    const QStringList readme = attribuzioniDelReadme();
    // Two empty lists would compare equal, and first() below needs an element.
    QVERIFY(!readme.isEmpty());
    QCOMPARE(AttribuzioniDati(), readme);
    QVERIFY(AttribuzioniDati().first().startsWith(QStringLiteral("Dati geografici: elaborazione di dati ISTAT")));
}

void TestAbout::finestra_data()
{
    QTest::addColumn<bool>("conImmagine");
    QTest::newRow("con intro.bmp") << true;
    QTest::newRow("senza intro.bmp") << false;
}

void TestAbout::finestra()
{
    QFETCH(bool, conImmagine);
    if (conImmagine) {
        QImage img(360, 200, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(QDir().mkpath(CartellaMMLocali()));
        // Written before the window is built, so that the picture is there to be found.
        QVERIFY(img.save(CartellaMMLocali() + QStringLiteral("/intro.bmp"), "BMP"));
    }
    TfrmAbout about;
    // Children report isVisible() only once their window is shown.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(TestoVersione(), QStringLiteral("1.09"));
    QCOMPARE(about.LabelVer->text(), QStringLiteral("1.09 per Linux"));
    QVERIFY(about.LabelVer->isVisible());
    QCOMPARE(about.lblAttribuzioni->text(), AttribuzioniDati().join(QLatin1Char('\n')));
    QVERIFY(about.lblAttribuzioni->text().contains(QStringLiteral("ISTAT – Istituto nazionale di statistica (CC BY 3.0 IT)")));
    QVERIFY(about.lblAttribuzioni->text().contains(QStringLiteral("AIFA – Agenzia Italiana del Farmaco (CC BY 4.0")));
    QVERIFY(about.lblAttribuzioni->isVisible());
    const QString librerie = about.lblLibrerie->text();
    // qVersion() is the Qt loaded at run time, not the one compiled against.
    QVERIFY(librerie.contains(QStringLiteral("Qt %1 (LGPL-3.0)").arg(QString::fromLatin1(qVersion()))));
    QVERIFY(librerie.contains(QStringLiteral("SQLite")));
    QVERIFY(librerie.contains(QStringLiteral("libzip")));
    // Texts below the picture, never over it or cut off.
    QVERIFY(about.LabelVer->geometry().top() >= about.imgIntro->geometry().bottom());
    QVERIFY(about.lblLibrerie->geometry().bottom() <= about.height());
    if (conImmagine) {
        QCOMPARE(about.imgIntro->pixmap().size(), QSize(360, 200));
        QCOMPARE(about.width(), 360);
        QCOMPARE(about.imgIntro->geometry(), QRect(0, 0, 360, 200));
    } else {
        // A plain panel that names the program.
        QVERIFY(about.imgIntro->pixmap().isNull());
        QCOMPARE(about.imgIntro->text(), QStringLiteral("Ocupra"));
        QVERIFY(about.imgIntro->isVisible());
    }
}

void TestAbout::comandoAbout()
{
    QString titolo;
    QString versione;
    // Set up before ApriAbout, which holds this function while the dialog is open; the texts are
    // copied out before it closes.
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        versione = d->findChild<QLabel *>(QStringLiteral("LabelVer"))->text();
        d->close();
    });
    ApriAbout(nullptr);
    QCOMPARE(titolo, QStringLiteral("About"));
    QCOMPARE(versione, QStringLiteral("1.09 per Linux"));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
