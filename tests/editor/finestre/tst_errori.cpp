/*
 * Checks two things the editor's application object provides: an exception that escapes an event
 * or a menu command becomes one error message while the typed document survives, and Qt's own file
 * dialog shows Italian words. Both depend on ApplicazioneScrivela being the running application,
 * so the program has its own entry point that builds it before the tests run. The error is raised
 * while the event loop delivers an event, where the application object can intercept it.
 */
#include "editor/ApplicazioneScrivela.h"
#include "editor/FormEditorPrincipale.h"
#include "editor/FormChildEditor.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <stdexcept>

namespace {
// A command whose handler fails.
class ComandoGuasto : public QObject
{
public:
    // Throws while a posted QEvent::User is being delivered; other events get QObject's usual
    // handling.
    bool event(QEvent *evento) override
    {
        if (evento->type() == QEvent::User)
            throw std::runtime_error("guasto di prova");
        return QObject::event(evento);
    }
};
} // namespace

// What the editor's application object does for every window: an error that
// escapes a command of the editor is told, and the open documents stay open
// with their edits; the stock dialogs speak Italian.
class TestErroriScrivela : public QObject
{
    Q_OBJECT
private slots:
    void erroreNonChiudeIDocumenti_data();
    void erroreNonChiudeIDocumenti();
    void dialoghiFileInItaliano_data();
    void dialoghiFileInItaliano();
};

void TestErroriScrivela::erroreNonChiudeIDocumenti_data()
{
    QTest::addColumn<bool>("dalMenu");
    QTest::newRow("evento") << false;
    QTest::newRow("comando del menu") << true;
}

void TestErroriScrivela::erroreNonChiudeIDocumenti()
{
    QFETCH(bool, dalMenu);
    AmbienteTest ambiente;
    MessaggiScriptati messaggi;
    FileDialogScriptati file;
    TFormEditorPrincipale finestra(ambiente.cartellaProgramma());
    finestra.show();
    finestra.FormShow({});
    QTextEdit *e = finestra.ActiveEditor();
    QVERIFY(e);
    QTest::keyClicks(e, QStringLiteral("Ciao mondo"));

    // Must outlive processEvents() below: it receives the posted event and is the context of the
    // connection.
    ComandoGuasto guasto;
    if (dalMenu) {
        // A command as the menus run it: from an event the application delivers.
        auto *azione = new QAction(QStringLiteral("Guasto"), &finestra);
        connect(azione, &QAction::triggered, &guasto, [] { throw std::runtime_error("guasto di prova"); });
        // Queued, so that trigger() runs inside processEvents(); called directly, it would throw
        // straight into this slot.
        QMetaObject::invokeMethod(azione, &QAction::trigger, Qt::QueuedConnection);
    } else {
        // The event queue takes ownership of the event, which is why it is created with new.
        QCoreApplication::postEvent(&guasto, new QEvent(QEvent::User));
    }
    QCoreApplication::processEvents();

    QCOMPARE(messaggi.mostrati().size(), 1);
    const auto &m = messaggi.mostrati().first();
    QCOMPARE(m.tipo, mtError);
    // The start alone is compared, so the message may add details after the error's own text.
    QVERIFY2(m.testo.startsWith(QStringLiteral("Si è verificato un errore imprevisto:\nguasto di prova")), qPrintable(m.testo));
    QCOMPARE(finestra.finestre().size(), 1);
    QCOMPARE(finestra.ActiveEditor()->toPlainText(), QStringLiteral("Ciao mondo"));
    QVERIFY(finestra.ActiveEditor()->document()->isModified());
}

void TestErroriScrivela::dialoghiFileInItaliano_data()
{
    QTest::addColumn<bool>("salva");
    QTest::addColumn<QString>("pulsante");
    QTest::newRow("apri") << false << QStringLiteral("&Apri");
    QTest::newRow("salva") << true << QStringLiteral("&Salva");
}

// The editor's file dialogs, as its application object leaves them: the
// words the main program's show, folders included.
void TestErroriScrivela::dialoghiFileInItaliano()
{
    QFETCH(bool, salva);
    QFETCH(QString, pulsante);
    QTemporaryDir cartella;
    QVERIFY(QDir(cartella.path()).mkdir(QStringLiteral("Lettere")));
    QFileDialog f(nullptr, QString(), cartella.path());
    // A native dialog has no Qt buttons or model to look up, so Qt's own one is forced.
    f.setOption(QFileDialog::DontUseNativeDialog);
    f.setAcceptMode(salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    f.setViewMode(QFileDialog::Detail);
    f.show();
    QStringList pulsanti;
    for (const QPushButton *b : f.findChildren<QPushButton *>())
        pulsanti << b->text();
    QVERIFY2(pulsanti.contains(pulsante) && pulsanti.contains(QStringLiteral("Annulla")), qPrintable(pulsanti.join('|')));
    auto *modello = f.findChild<QFileSystemModel *>();
    QVERIFY(modello);
    // QFileSystemModel reads folders in the background, so the type is polled until it arrives.
    QTRY_COMPARE(modello->type(modello->index(cartella.filePath(QStringLiteral("Lettere")))), QStringLiteral("Cartella"));
}

PRINCIPALE_DI_PROVA(argc, argv)
{
    // QTEST_MAIN would create a plain QApplication, without the behaviour under test.
    ApplicazioneScrivela app(argc, argv);
    TestErroriScrivela prova;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prova, argc, argv);
}

#include "tst_errori.moc"
