/*
 * Checks what the program derives from its own location: its folder, its edition, the version
 * number with its text, and the title and error report built from them. The edition follows from
 * the executable's path, and the version from the edition, so the tests set a path first and read
 * the results afterwards. Path, folder, current directory and VersioneProgramma are shared by the
 * whole process, which is why a test that changes the folder or the directory puts it back before
 * it ends.
 */
#include "core/avvio/Globali.h"
#include "platform/CartelleSpeciali.h"

#include <QtTest>

class TestGlobali : public QObject
{
    Q_OBJECT
private slots:
    void cartellaProgramma();
    void variante_data();
    void variante();
    void testoVersione_data();
    void testoVersione();
    void titoloERapporto();
};

void TestGlobali::cartellaProgramma()
{
    const QString programma = CartellaProgramma();
    QCOMPARE(programma, QCoreApplication::applicationDirPath());
    // Canonical paths are compared because the same folder can be spelled differently when a
    // symbolic link is involved.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(programma).canonicalFilePath());
    // Only the first call moves the current directory: a later call must
    // not undo a change made since (a file dialog, a child process's folder).
    QTemporaryDir altrove;
    QVERIFY(QDir::setCurrent(altrove.path()));
    QCOMPARE(CartellaProgramma(), programma);
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(altrove.path()).canonicalFilePath());
    // Leaves the temporary folder before altrove goes out of scope and deletes it.
    QVERIFY(QDir::setCurrent(programma));

    // No trailing separator, except for the root folder.
    ImpostaCartellaProgramma(QStringLiteral("/opt/Ocupra/"));
    QCOMPARE(CartellaProgramma(), QStringLiteral("/opt/Ocupra"));
    ImpostaCartellaProgramma(QStringLiteral("/"));
    QCOMPARE(CartellaProgramma(), QStringLiteral("/"));
    ImpostaCartellaProgramma(programma);
}

void TestGlobali::variante_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<int>("versione");
    // The word counts in any part of the path and in any case: the next row matches through a
    // folder name, although its file is called "programma".
    QTest::newRow("nome del file") << "/opt/velmora/Ocupra" << true << 109;
    QTest::newRow("cartella minuscola") << "/home/studio/ocupra-prova/programma" << true << 109;
    QTest::newRow("maiuscole miste") << "/srv/OcUpRa/bin/x" << true << 109;
    QTest::newRow("senza la parola") << "/opt/velmora/Clinora" << false << 126;
    // A separator inside the word breaks the match: "ocu/pra" is not "ocupra".
    QTest::newRow("parola spezzata") << "/opt/ocu/pra/Clinora" << false << 126;
}

void TestGlobali::variante()
{
    QFETCH(QString, percorso);
    QFETCH(bool, occupazionale);
    QFETCH(int, versione);
    QCOMPARE(IsVarianteOccupazionale(percorso), occupazionale);
    // Evaluated afresh at every call: no cached edition.
    ImpostaPercorsoEseguibile(percorso);
    QCOMPARE(IsVarianteOccupazionale(), occupazionale);
    QCOMPARE(VersionePerVariante(), versione);
    QCOMPARE(NomeVariante(), occupazionale ? QStringLiteral("Ocupra") : QStringLiteral("Clinora"));
    ImpostaPercorsoEseguibile(QString());
}

void TestGlobali::testoVersione_data()
{
    QTest::addColumn<int>("versione");
    QTest::addColumn<QString>("testo");
    // The last two digits are the minor part and keep their zero, so 109 gives "1.09", but 00
    // shrinks to one digit: 100 gives "1.0", not "1.00".
    QTest::newRow("109") << 109 << "1.09";
    QTest::newRow("126") << 126 << "1.26";
    QTest::newRow("100") << 100 << "1.0";
    QTest::newRow("200") << 200 << "2.0";
    QTest::newRow("110") << 110 << "1.10";
}

void TestGlobali::testoVersione()
{
    QFETCH(int, versione);
    QFETCH(QString, testo);
    // The decimal point stays "." even with the Italian locale as default.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QCOMPARE(TestoVersione(versione), testo);
}

void TestGlobali::titoloERapporto()
{
    ImpostaPercorsoEseguibile(QStringLiteral("/opt/Clinora/Clinora"));
    // Must follow the path change, because VersionePerVariante depends on the path in force: here
    // it yields 126, shown as 1.26.
    VersioneProgramma = VersionePerVariante();
    // The title carries the occupational product name in both editions.
    QCOMPARE(TitoloProgramma(), QStringLiteral("Ocupra 1.26"));
    QCOMPARE(OggettoRapportoErrori(), QStringLiteral("Bug Report Clinora 1.26"));
    ImpostaPercorsoEseguibile(QStringLiteral("/opt/Ocupra/Ocupra"));
    VersioneProgramma = VersionePerVariante();
    QCOMPARE(TitoloProgramma(), QStringLiteral("Ocupra 1.09"));
    QCOMPARE(OggettoRapportoErrori(), QStringLiteral("Bug Report Ocupra 1.09"));
    QCOMPARE(TestoRapportoErrori(),
             QStringLiteral("La preghiamo di riportare le procedure necessarie e riprodurre l'errore. Grazie. "));
    ImpostaPercorsoEseguibile(QString());
}

QTEST_GUILESS_MAIN(TestGlobali)
#include "tst_globali.moc"
