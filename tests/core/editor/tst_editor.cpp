/*
 * Tests opening documents in the editor through ApriNellEditor(), and the two questions asked
 * afterwards: EditorAperto() for whether one is still open, CercaFinestraPerTitolo() for its pid.
 * Each test sets up the program file, then creates a ProcessiRegistrati, whose avvii lists the
 * launches and whose vivi maps live pids to program paths, so a test can end or replace a process
 * by editing it. Message boxes are collected by m_messaggi. The list of started editors outlives a
 * single call, so init() and cleanup() both clear it.
 */
#include "core/editor/Editor.h"
#include "core/avvio/Globali.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"

#include <QFile>
#include <QtTest>

// How the main program starts the document editor and knows whether one it
// started is still open.
class TestEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void argomenti_data();
    void argomenti();
    void editorMancante_data();
    void editorMancante();
    void avvioFallito();
    void editorAperti();
    void ricercaPerTitolo_data();
    void ricercaPerTitolo();

private:
    void installaEditor();
    QString programma() const { return CartellaWordProcessor + QStringLiteral("/Scrivela"); }
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
};

void TestEditor::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    m_messaggi = std::make_unique<MessaggiScriptati>();
    DimenticaEditorAvviati();
}

void TestEditor::cleanup()
{
    // Undoes init() in reverse order: the list of started editors first, the environment last.
    DimenticaEditorAvviati();
    m_messaggi.reset();
    m_amb.reset();
}

void TestEditor::installaEditor()
{
    QVERIFY(ScriviFile(programma(), "#!/bin/sh\n"));
    // The execute permission matters as much as the file: editorMancante() writes the same file
    // without this step and expects a refusal.
    QVERIFY(QFile::setPermissions(programma(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestEditor::argomenti_data()
{
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QStringList>("attesi");
    // Without a document the argument list must be empty, not hold one empty string.
    QTest::newRow("nessun documento") << QString() << QStringList();
    // Blanks and quotes stay inside the one argument.
    QTest::newRow("percorso con spazi")
        << "/tmp/Certificati e Documenti Vari/Nuovo certificato.rvf"
        << QStringList{"/tmp/Certificati e Documenti Vari/Nuovo certificato.rvf"};
    QTest::newRow("virgolette") << "/tmp/a \"b\".rvf" << QStringList{"/tmp/a \"b\".rvf"};
}

void TestEditor::argomenti()
{
    QFETCH(QString, documento);
    QFETCH(QStringList, attesi);
    installaEditor();
    ProcessiRegistrati processi;
    QVERIFY(ApriNellEditor(documento));
    // A failed comparison leaves the test here, so the avvii[0] reads below always have an entry.
    QCOMPARE(processi.avvii.size(), 1);
    QCOMPARE(processi.avvii[0].programma, programma());
    QCOMPARE(processi.avvii[0].argomenti, attesi);
    QCOMPARE(processi.avvii[0].cartella, CartellaWordProcessor);
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QVERIFY(EditorAperto());
}

void TestEditor::editorMancante_data()
{
    QTest::addColumn<bool>("presente");
    QTest::newRow("mancante") << false;
    QTest::newRow("non eseguibile") << true;
}

void TestEditor::editorMancante()
{
    QFETCH(bool, presente);
    // Both rows must end in the same warning: one has no file at all, the other a file without
    // execute permission.
    if (presente)
        QVERIFY(ScriviFile(programma(), "#!/bin/sh\n"));
    ProcessiRegistrati processi;
    QVERIFY(!ApriNellEditor(QStringLiteral("/tmp/x.rvf")));
    // The refusal comes before any launch is tried.
    QVERIFY(processi.avvii.isEmpty());
    QCOMPARE(m_messaggi->testi(),
             QStringList{QStringLiteral("Il word processor non è installato:\n\"%1\" non esiste o non è eseguibile.")
                             .arg(programma())});
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtWarning);
    QVERIFY(!EditorAperto());
}

void TestEditor::avvioFallito()
{
    installaEditor();
    ProcessiRegistrati processi;
    // The program is installed and executable, but the launch itself fails. This gives an error
    // rather than the warning of editorMancante(), and no editor counts as open.
    processi.esito = false;
    QVERIFY(!ApriNellEditor());
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Impossibile avviare il word processor \"%1\".").arg(programma())});
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
    QVERIFY(!EditorAperto());
}

void TestEditor::editorAperti()
{
    installaEditor();
    ProcessiRegistrati processi;
    QVERIFY(!EditorAperto());
    QVERIFY(ApriNellEditor(QStringLiteral("/tmp/a.rvf")));
    QVERIFY(ApriNellEditor(QStringLiteral("/tmp/b.rvf")));
    const qint64 primo = processi.avvii[0].pid;
    const qint64 secondo = processi.avvii[1].pid;

    // Ends the second editor only; the first must still be found, by its own pid.
    processi.vivi.remove(secondo);
    QVERIFY(EditorAperto());
    QCOMPARE(CercaFinestraPerTitolo(QStringLiteral("Scrivela")), primo);

    // The first one's pid now runs another program: no editor is left.
    processi.vivi[primo] = QStringLiteral("/usr/bin/altro");
    // This call must come before the pid is given back to the editor below: it is here that the
    // mismatch is noticed and the pid forgotten.
    QVERIFY(!EditorAperto());
    // Once forgotten, a pid that came back to an editor is not ours any more.
    processi.vivi[primo] = programma();
    QVERIFY(!EditorAperto());
}

void TestEditor::ricercaPerTitolo_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("trovato");
    QTest::newRow("nome") << "Scrivela" << true;
    QTest::newRow("maiuscole e spazi") << " SCRI vela " << true;
    QTest::newRow("inizio del nome") << "Scri" << true;
    QTest::newRow("altro programma") << "Ocupra" << false;
    // An empty name finds nothing, although it is formally the beginning of every name.
    QTest::newRow("vuoto") << "" << false;
}

void TestEditor::ricercaPerTitolo()
{
    QFETCH(QString, nome);
    QFETCH(bool, trovato);
    installaEditor();
    ProcessiRegistrati processi;
    // Before the launch every row expects 0, even the matching names: an installed editor is not a
    // running one.
    QCOMPARE(CercaFinestraPerTitolo(nome), qint64(0));
    QVERIFY(ApriNellEditor());
    QCOMPARE(CercaFinestraPerTitolo(nome), trovato ? processi.avvii[0].pid : qint64(0));
}

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
