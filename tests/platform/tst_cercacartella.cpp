/*
 * Exercises the folder browser both through SfogliaCartella, which returns the chosen path, and
 * through a TfrmCercaCartella built directly. One temporary tree is made in initTestCase and
 * shared by the tests, so the names used as missing, "Non esiste" and "Manca", must stay out of
 * it. In the data-driven test a callback is registered first, then SfogliaCartella blocks on the
 * dialog; the callback notes the dialog's state and closes it, and the comparisons run once the
 * call has returned.
 */
#include "platform/CercaCartella.h"
#include "DialoghiModali.h"

#include <QDir>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {
// What the test does with the browser once it is open.
enum class Azione { Conferma, ConfermaAltra, ConfermaSenzaSelezione, Annulla, Esc };
}
// Lets the data table carry the enum in a QVariant for addColumn and QFETCH. The macro has to
// stand at global scope, hence after the anonymous namespace.
Q_DECLARE_METATYPE(Azione)

class TestCercaCartella : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sfoglia_data();
    void sfoglia();
    void finestra();
    void fornitoreScriptato();

private:
    QTemporaryDir m_dir;
};

void TestCercaCartella::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Backup is the only subfolder of Archivi, which finestra() relies on when it counts rows.
    for (const char *c : {"Archivi", "Archivi/Backup", "Velmora", "Altra cartella"})
        QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(c)));
}

void TestCercaCartella::sfoglia_data()
{
    QTest::addColumn<QString>("iniziale");
    // The folder selected when the dialog opens; it differs from "iniziale" where the fallback
    // steps in. Names are relative to the temporary folder.
    QTest::addColumn<QString>("aperta");
    QTest::addColumn<Azione>("azione");
    QTest::addColumn<QString>("risultato");

    QTest::newRow("conferma la cartella iniziale") << "Archivi" << "Archivi" << Azione::Conferma << "Archivi";
    QTest::newRow("conferma un'altra cartella") << "Archivi" << "Archivi" << Azione::ConfermaAltra << "Altra cartella";
    QTest::newRow("annulla") << "Archivi/Backup" << "Archivi/Backup" << Azione::Annulla << "Archivi/Backup";
    QTest::newRow("esc come annulla") << "Archivi" << "Archivi" << Azione::Esc << "Archivi";
    QTest::newRow("conferma senza selezione") << "Archivi" << "Archivi" << Azione::ConfermaSenzaSelezione << "Archivi";
    // A missing start folder opens the fallback; cancelling still gives
    // back the start folder as it was.
    QTest::newRow("mancante, annulla") << "Non esiste" << "Velmora" << Azione::Annulla << "Non esiste";
    QTest::newRow("mancante, conferma") << "Non esiste" << "Velmora" << Azione::Conferma << "Velmora";
    QTest::newRow("vuota, conferma") << "" << "Velmora" << Azione::Conferma << "Velmora";
    // Cancelling gives back the empty start, not the fallback that was on view.
    QTest::newRow("vuota, annulla") << "" << "Velmora" << Azione::Annulla << "";
}

void TestCercaCartella::sfoglia()
{
    QFETCH(QString, iniziale);
    QFETCH(QString, aperta);
    QFETCH(Azione, azione);
    QFETCH(QString, risultato);
    // An empty name must stay an empty path: filePath("") would give the temporary folder itself,
    // which exists, and the fallback rows would test nothing.
    const auto percorso = [this](const QString &nome) {
        return nome.isEmpty() ? QString() : m_dir.filePath(nome);
    };

    QString apertaVista;
    // Starts as true so that the check after the call fails if the callback never ran.
    bool cursoreDiAttesa = true;
    // Registered before SfogliaCartella because that call does not return until the dialog closes.
    // Capturing locals by reference works since they outlive the call. A QVERIFY that fails in
    // here leaves only the lambda, not the test.
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmCercaCartella *>(w);
        QVERIFY(dlg);
        apertaVista = dlg->cartellaSelezionata();
        cursoreDiAttesa = QApplication::overrideCursor() != nullptr;
        switch (azione) {
        case Azione::ConfermaAltra:
            QVERIFY(dlg->selezionaCartella(percorso(QStringLiteral("Altra cartella"))));
            break;
        case Azione::ConfermaSenzaSelezione:
            // Clears the current index as well as the selection, so Conferma has nothing to read
            // from the tree and the start folder is expected back.
            dlg->STVCercaCartella->selectionModel()->clear();
            break;
        default:
            break;
        }
        if (azione == Azione::Annulla)
            QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
        else if (azione == Azione::Esc)
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
    });
    const QString scelta = SfogliaCartella(percorso(iniziale), percorso(QStringLiteral("Velmora")));
    QCOMPARE(apertaVista, percorso(aperta));
    QVERIFY(!cursoreDiAttesa);
    QCOMPARE(scelta, percorso(risultato));
}

void TestCercaCartella::finestra()
{
    TfrmCercaCartella dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Cerca cartella"));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dlg.btConferma->text(), QStringLiteral("Conferma"));
    QCOMPARE(dlg.btAnnulla->text(), QStringLiteral("Annulla"));
    QCOMPARE(dlg.findChild<QTreeView *>(QStringLiteral("STVCercaCartella")), dlg.STVCercaCartella);

    // Folders only, and the user's home reachable from the root.
    QVERIFY(QFile(m_dir.filePath(QStringLiteral("Archivi/elenco.txt"))).open(QIODevice::WriteOnly));
    auto *modello = qobject_cast<QFileSystemModel *>(dlg.STVCercaCartella->model());
    QVERIFY(modello);
    QCOMPARE(modello->rootPath(), QStringLiteral("/"));
    QVERIFY(modello->index(QDir::homePath()).isValid());
    const QModelIndex archivi = modello->index(m_dir.filePath(QStringLiteral("Archivi")));
    // QFileSystemModel lists folders in a background thread and only on request, so the row count
    // is polled. One row is expected: Backup, with elenco.txt filtered out.
    modello->fetchMore(archivi);
    QTRY_COMPARE(modello->rowCount(archivi), 1);
    QCOMPARE(modello->index(0, 0, archivi).data().toString(), QStringLiteral("Backup"));
}

void TestCercaCartella::fornitoreScriptato()
{
    const QString archivi = m_dir.filePath(QStringLiteral("Archivi"));
    const QString velmora = m_dir.filePath(QStringLiteral("Velmora"));
    // While this object is in place the calls below take their answers from its queue, first in
    // first out.
    CartelleScriptate scriptate;
    scriptate.accoda(velmora);
    scriptate.accoda(QString());
    QCOMPARE(SfogliaCartella(archivi, velmora), velmora);
    QCOMPARE(SfogliaCartella(archivi, velmora), archivi);  // '' stands for Annulla
    // The queue is empty by now, and the call ends like a cancel: the missing start comes back,
    // although the folder recorded as opened is the fallback.
    QCOMPARE(SfogliaCartella(m_dir.filePath(QStringLiteral("Manca")), velmora), m_dir.filePath(QStringLiteral("Manca")));
    QCOMPARE(scriptate.aperte(), (QStringList{archivi, archivi, velmora}));
    QCOMPARE(scriptate.rimaste(), 0);
}

QTEST_MAIN(TestCercaCartella)
#include "tst_cercacartella.moc"
