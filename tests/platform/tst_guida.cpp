#include "platform/Aiuto.h"
#include "platform/FrmGuida.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// The guide window on a small book of its own: links, back and forward, the
// contents, the search, one window for every request.
class TestGuida : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void collegamentiEStoria();
    void collegamentoEsterno();
    void ricerca_data();
    void ricerca();
    void unaSolaFinestra();
    void interaSulloSchermo();
    void dialogoSenzaContesto();
    void chiusura();

private:
    void cliccaCollegamento(const QString &testo);
    QString mostrata() const { return QFileInfo(m_guida->paginaCorrente()).fileName(); }
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    TfrmGuida *m_guida = nullptr;
};

void TestGuida::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    m_messaggi = std::make_unique<MessaggiScriptati>();
    const QString libro = CartellaAiuto();
    const auto scrivi = [&](const char *nome, const char *html) {
        QVERIFY(ScriviFile(libro + QLatin1Char('/') + QLatin1String(nome), html));
    };
    scrivi("index.html", "<html><head><title>Sommario</title></head><body><h1>Sommario</h1>"
                         "<p><a href=\"57.html\">Le visite</a></p><p><a href=\"28.html#cerca\">Cercare un paziente</a></p>"
                         "<p><a href=\"mailto:assistenza@velmora.it\">Scrivere all'assistenza</a></p></body></html>");
    scrivi("57.html", "<html><head><meta charset=\"utf-8\"><title>Visite</title></head><body><h1>Visite</h1>"
                      "<p>L'ATTIVITÀ del medico: ogni visita del lavoratore.</p>"
                      "<p><a href=\"28.html\">Elenco dei pazienti</a></p></body></html>");
    scrivi("28.html", "<html><head><meta charset=\"utf-8\"><title>Gestione Pazienti</title></head><body>"
                      "<h1>Gestione Pazienti</h1><p>Perché scegliere un lavoratore.</p>"
                      "<h2 id=\"cerca\">La casella Cerca</h2><p>Attività di ricerca.</p></body></html>");
    m_guida = MostraGuida(PaginaAiuto(0));
    QVERIFY(m_guida);
    QVERIFY(QTest::qWaitForWindowExposed(m_guida));
}

void TestGuida::cleanup()
{
    delete FinestraGuida();
    m_guida = nullptr;
    m_messaggi.reset();
    m_amb.reset();
}

// Clicks the link as the user does: on its text, in the page shown.
void TestGuida::cliccaCollegamento(const QString &testo)
{
    QTextBrowser *b = m_guida->browser;
    const QTextCursor trovato = b->document()->find(testo);
    QVERIFY2(!trovato.isNull(), qPrintable(testo));
    QTextCursor dentro(b->document());
    dentro.setPosition(trovato.selectionStart() + 2);
    b->ensureCursorVisible();
    const QPoint punto = b->cursorRect(dentro).center();
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, punto);
}

void TestGuida::collegamentiEStoria()
{
    QCOMPARE(m_guida->windowTitle(), QStringLiteral("Guida"));
    QCOMPARE(mostrata(), QStringLiteral("index.html"));
    QVERIFY(!m_guida->btIndietro->isEnabled());

    cliccaCollegamento(QStringLiteral("Le visite"));
    QCOMPARE(mostrata(), QStringLiteral("57.html"));
    cliccaCollegamento(QStringLiteral("Elenco dei pazienti"));
    QCOMPARE(mostrata(), QStringLiteral("28.html"));

    QTest::mouseClick(m_guida->btIndietro, Qt::LeftButton);
    QCOMPARE(mostrata(), QStringLiteral("57.html"));
    QTest::mouseClick(m_guida->btIndietro, Qt::LeftButton);
    QCOMPARE(mostrata(), QStringLiteral("index.html"));
    QVERIFY(!m_guida->btIndietro->isEnabled());
    QTest::mouseClick(m_guida->btAvanti, Qt::LeftButton);
    QCOMPARE(mostrata(), QStringLiteral("57.html"));

    QTest::mouseClick(m_guida->btSommario, Qt::LeftButton);
    QCOMPARE(mostrata(), QStringLiteral("index.html"));
    // A link to a section of another page opens that page at the section.
    cliccaCollegamento(QStringLiteral("Cercare un paziente"));
    QCOMPARE(mostrata(), QStringLiteral("28.html"));
    QCOMPARE(m_guida->browser->source().fragment(), QStringLiteral("cerca"));
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestGuida::collegamentoEsterno()
{
    ProcessiRegistrati processi;
    cliccaCollegamento(QStringLiteral("Scrivere all'assistenza"));
    QCOMPARE(processi.url, QStringList{QStringLiteral("mailto:assistenza@velmora.it")});
    QCOMPARE(mostrata(), QStringLiteral("index.html"));
}

void TestGuida::ricerca_data()
{
    QTest::addColumn<QString>("parole");
    QTest::addColumn<QStringList>("titoli");
    QTest::newRow("senza accento") << "attivita" << QStringList{"Gestione Pazienti", "Visite"};
    QTest::newRow("maiuscole e accento") << "PERCHÉ" << QStringList{"Gestione Pazienti"};
    QTest::newRow("tutte le parole") << "attività lavoratore visita" << QStringList{"Visite"};
    QTest::newRow("nel titolo") << "sommario" << QStringList{"Sommario"};
    QTest::newRow("nessuna") << "radiografia" << QStringList{};
}

void TestGuida::ricerca()
{
    QFETCH(QString, parole);
    QFETCH(QStringList, titoli);
    m_guida->txtCerca->setFocus();
    // Typed key by key, accented letters included.
    for (const QChar c : parole)
        QTest::sendKeyEvent(QTest::Click, m_guida->txtCerca, c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
    QCOMPARE(m_guida->txtCerca->text(), parole);
    QStringList trovati;
    for (int i = 0; i < m_guida->lstRisultati->count(); ++i)
        trovati << m_guida->lstRisultati->item(i)->text();
    QCOMPARE(trovati, titoli);
    if (titoli.isEmpty())
        return;
    // The page chosen in the list opens.
    QListWidgetItem *ultimo = m_guida->lstRisultati->item(titoli.size() - 1);
    QTest::mouseClick(m_guida->lstRisultati->viewport(), Qt::LeftButton, {},
                      m_guida->lstRisultati->visualItemRect(ultimo).center());
    QCOMPARE(m_guida->browser->documentTitle(), titoli.last());
}

void TestGuida::unaSolaFinestra()
{
    QCOMPARE(MostraGuida(PaginaAiuto(57)), m_guida);
    QCOMPARE(mostrata(), QStringLiteral("57.html"));
    m_guida->close();
    QVERIFY(ApriAiuto(28));
    QCOMPARE(FinestraGuida(), m_guida);
    QVERIFY(m_guida->isVisible());
    QCOMPARE(mostrata(), QStringLiteral("28.html"));
    // A page the book lacks is said so; the guide stays where it was.
    QVERIFY(!ApriAiuto(99));
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("La pagina della guida non è disponibile.")});
    QCOMPARE(mostrata(), QStringLiteral("28.html"));
}

// The guide opens whole on the screen, centred, however small the screen
// (the test's is 800 x 600), its "Chiudi" within reach; a long title in its
// search list is wrapped, not cut.
void TestGuida::interaSulloSchermo()
{
    const QRect area = m_guida->screen()->availableGeometry();
    QVERIFY2(area.contains(m_guida->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(m_guida->frameGeometry().x()).arg(m_guida->frameGeometry().y())
                            .arg(m_guida->frameGeometry().width()).arg(m_guida->frameGeometry().height())));
    // Centred, give or take the rounding of an odd size.
    QVERIFY(qAbs(m_guida->frameGeometry().center().y() - area.center().y()) <= 4);
    QVERIFY(qAbs(m_guida->frameGeometry().center().x() - area.center().x()) <= 4);
    QVERIFY(m_guida->width() <= TfrmGuida::kLarghezzaGuida && m_guida->height() <= TfrmGuida::kAltezzaGuida);
    QVERIFY(area.contains(m_guida->btChiudi->mapToGlobal(m_guida->btChiudi->rect().bottomRight())));
    QVERIFY(m_guida->lstRisultati->wordWrap());
    QCOMPARE(m_guida->lstRisultati->textElideMode(), Qt::ElideNone);
}

// A dialog with no page of its own opens its opener's; a window that has no
// context anywhere opens nothing.
void TestGuida::dialogoSenzaContesto()
{
    m_guida->close();
    QWidget finestra;
    CollegaAiuto(&finestra, 57);
    finestra.show();
    QDialog dialogo(&finestra);
    auto *casella = new QLineEdit(&dialogo);
    dialogo.show();
    dialogo.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &dialogo);
    casella->setFocus();
    QTest::keyClick(casella, Qt::Key_F1);
    QVERIFY(m_guida->isVisible());
    QCOMPARE(mostrata(), QStringLiteral("57.html"));

    m_guida->close();
    QDialog solo;
    auto *altra = new QLineEdit(&solo);
    solo.show();
    solo.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &solo);
    altra->setFocus();
    QTest::keyClick(altra, Qt::Key_F1);
    QVERIFY(!m_guida->isVisible());
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// The guide closes with Esc from wherever the focus is in it, and with its
// own button: over a dialog it is modal, and a desktop without window
// decorations would leave no other way out.
void TestGuida::chiusura()
{
    m_guida->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_guida);
    m_guida->txtCerca->setFocus();
    QTest::keyClicks(m_guida->txtCerca, QStringLiteral("visite"));
    QTest::keyClick(m_guida->txtCerca, Qt::Key_Escape);
    QVERIFY(!m_guida->isVisible());

    QVERIFY(ApriAiuto(57));
    QVERIFY(m_guida->isVisible());
    QTest::mouseClick(m_guida->btChiudi, Qt::LeftButton);
    QVERIFY(!m_guida->isVisible());
}

QTEST_MAIN(TestGuida)
#include "tst_guida.moc"
