/*
 * Checks the editor's guide from both ends: F1 in a document opens its index page from the Editor
 * folder in the program's folder, and the links inside that page lead somewhere. The first slot
 * copies the guide from the source tree into a test folder and must do so before the key is
 * pressed; the second reads the source page directly and needs no window.
 */
#include "editor/FormEditorPrincipale.h"
#include "editor/Domande.h"
#include "platform/DialogoFile.h"
#include "platform/FrmGuida.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

// F1 in the editor opens the editor's own guide, installed beside it.
class TestGuidaEditor : public QObject
{
    Q_OBJECT
private slots:
    void f1ApreLaGuidaDellEditor();
    void collegamentiDellaGuida();
};

namespace {
QString sorgenteGuidaEditor()
{
    return QStringLiteral(SORGENTE_EDITOR "/../data/aiuto-editor");
}
} // namespace

void TestGuidaEditor::f1ApreLaGuidaDellEditor()
{
    AmbienteTest amb;
    MessaggiScriptati messaggi;
    FileDialogScriptati file;
    DomandeScriptate domande;
    const QDir guida(amb.cartellaProgramma() + QStringLiteral("/Editor"));
    QVERIFY(guida.mkpath(QStringLiteral(".")));
    for (const QString &nome : QDir(sorgenteGuidaEditor()).entryList(QDir::Files))
        QVERIFY(QFile::copy(sorgenteGuidaEditor() + QLatin1Char('/') + nome, guida.filePath(nome)));

    TFormEditorPrincipale finestra(amb.cartellaProgramma());
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    finestra.FormShow({});
    finestra.activateWindow();
    // setFocus() gives a widget the keyboard only in an active window, so the wait comes first.
    QVERIFY(QTest::qWaitForWindowActive(&finestra));
    QTextEdit *e = finestra.ActiveEditor();
    QVERIFY(e);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("Ciao"));
    QTest::keyClick(e, Qt::Key_F1);

    TfrmGuida *aperta = FinestraGuida();
    QVERIFY(aperta);
    QVERIFY(aperta->isVisible());
    QCOMPARE(QDir::cleanPath(aperta->paginaCorrente()), guida.filePath(QStringLiteral("index.html")));
    QVERIFY(messaggi.mostrati().isEmpty());
    // The document keeps what was typed: F1 took nothing from it.
    QCOMPARE(e->toPlainText(), QStringLiteral("Ciao"));
    aperta->close();
}

void TestGuidaEditor::collegamentiDellaGuida()
{
    QFile f(sorgenteGuidaEditor() + QStringLiteral("/index.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    QStringList ancore;
    // Group 1 is the value of an id or name attribute, the places a "#" link can reach.
    for (const auto &m : QRegularExpression(QStringLiteral(R"re((?:id|name)="([^"]+)")re")).globalMatch(testo))
        ancore << m.captured(1);
    int collegamenti = 0;
    for (const auto &m : QRegularExpression(QStringLiteral(R"re((?:href|src)="([^"]+)")re")).globalMatch(testo)) {
        const QString dest = m.captured(1);
        if (dest.startsWith(QLatin1String("http")) || dest.startsWith(QLatin1String("mailto:")))
            continue;
        ++collegamenti;
        const int cancelletto = dest.indexOf(QLatin1Char('#'));
        // A link splits at "#": "pagina.html#uso" gives the file "pagina.html", while "#uso" gives
        // an empty file and an anchor sought in this page.
        const QString file = dest.left(cancelletto < 0 ? dest.size() : cancelletto);
        if (!file.isEmpty())
            QVERIFY2(QFile::exists(sorgenteGuidaEditor() + QLatin1Char('/') + file), qPrintable(dest));
        if (cancelletto >= 0 && file.isEmpty())
            QVERIFY2(ancore.contains(dest.mid(cancelletto + 1)), qPrintable(dest));
    }
    // Guards against a pattern that matches nothing, with which the loop would pass without a
    // check.
    QVERIFY(collegamenti > 0);
}

QTEST_MAIN(TestGuidaEditor)
#include "tst_guidaeditor.moc"
