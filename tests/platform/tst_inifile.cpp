/*
 * Feeds IniFile raw bytes written to a temporary folder, so that line endings, encoding and
 * spacing are exactly those under test, and reads them back through the typed getters, which take
 * a default. Changes are made with the scrivi methods and reach the disk through salva, whose
 * result is checked both in the raw bytes and through a second IniFile. The last tests separate a
 * missing file, which counts as read, from one that exists but cannot be read, which must not be
 * replaced.
 */
#include "platform/IniFile.h"
#include "AmbienteTest.h"

#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void leggeSenzaRiguardoAMaiuscole();
    void valoriMalformatiDannoIlPredefinito_data();
    void valoriMalformatiDannoIlPredefinito();
    void fileWindows1252();
    void scritturaConservaLeAltreRigheEdEAtomica();
    void fileMancanteOCartellaMancante();
    void fileIlleggibileNonVieneSovrascritto_data();
    void fileIlleggibileNonVieneSovrascritto();
};

void TestIniFile::leggeSenzaRiguardoAMaiuscole()
{
    QTemporaryDir dir;
    const QString p = dir.path() + QStringLiteral("/a.ini");
    // The spaces around "=" and before the line end are dropped, while those inside the value
    // stay.
    ScriviFile(p, "[Impostazioni]\r\nArchivi = /srv/Archivi Ocupra \r\nFormatoImmagini=png\r\n");
    IniFile ini(p);
    QCOMPARE(ini.leggiStringa(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("archivi"), QString()),
             QStringLiteral("/srv/Archivi Ocupra"));
    QCOMPARE(ini.leggiStringa(QStringLiteral("impostazioni"), QStringLiteral("FORMATOIMMAGINI"), QString()),
             QStringLiteral("png"));
    QVERIFY(!ini.haValore(QStringLiteral("Impostazioni"), QStringLiteral("Manca")));
}

void TestIniFile::valoriMalformatiDannoIlPredefinito_data()
{
    QTest::addColumn<QByteArray>("valore");
    // The test asks with defaults 7 and true. No row holds a 7, so that result marks a fallback,
    // and false can come only from the file.
    QTest::addColumn<int>("intero");
    QTest::addColumn<bool>("booleano");
    QTest::newRow("uno") << QByteArray("1") << 1 << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    QTest::newRow("testo") << QByteArray("abc") << 7 << true;
    QTest::newRow("vuoto") << QByteArray("") << 7 << true;
    QTest::newRow("true di QSettings") << QByteArray("true") << 7 << true;
    QTest::newRow("negativo") << QByteArray("-3") << -3 << true;
    // A decimal comma makes the whole value malformed: the default 7 is expected, not a truncated
    // 2.
    QTest::newRow("decimale") << QByteArray("2,5") << 7 << true;
}

void TestIniFile::valoriMalformatiDannoIlPredefinito()
{
    QFETCH(QByteArray, valore);
    QFETCH(int, intero);
    QFETCH(bool, booleano);
    QTemporaryDir dir;
    const QString p = dir.path() + QStringLiteral("/a.ini");
    ScriviFile(p, "[S]\nK=" + valore + "\n");
    IniFile ini(p);
    QCOMPARE(ini.leggiIntero(QStringLiteral("S"), QStringLiteral("K"), 7), intero);
    QCOMPARE(ini.leggiBooleano(QStringLiteral("S"), QStringLiteral("K"), true), booleano);
}

void TestIniFile::fileWindows1252()
{
    QTemporaryDir dir;
    const QString p = dir.path() + QStringLiteral("/a.ini");
    // E0 and EC are à and ì as single Windows-1252 bytes; followed by a space and a carriage
    // return they are not valid UTF-8. Those characters also end the hex escapes, which would
    // swallow a following hex digit.
    ScriviFile(p, "[Fatturazione]\r\nRagioneSociale=Studio Medico Citt\xE0 di Forl\xEC\r\n");
    IniFile ini(p);
    QCOMPARE(ini.leggiStringa(QStringLiteral("Fatturazione"), QStringLiteral("RagioneSociale"), QString()),
             QStringLiteral("Studio Medico Città di Forlì"));
}

void TestIniFile::scritturaConservaLeAltreRigheEdEAtomica()
{
    QTemporaryDir dir;
    const QString p = dir.path() + QStringLiteral("/a.ini");
    ScriviFile(p, "; commento\r\n[Tips Manager]\r\nMostra=1\r\n[Impostazioni]\r\nArchivi=/vecchio\r\n");
    {
        IniFile ini(p);
        // Section and key are spelled unlike the file on purpose: the existing line must be found
        // and changed, not joined by a second one.
        ini.scriviStringa(QStringLiteral("impostazioni"), QStringLiteral("ARCHIVI"), QStringLiteral("/nuovo con spazi"));
        ini.scriviBooleano(QStringLiteral("Impostazioni"), QStringLiteral("StampaTimbro"), false);
        QVERIFY(ini.salva());
    }
    // The raw bytes are needed here because reading through IniFile ignores case and would hide a
    // changed spelling.
    const QByteArray testo = LeggiFile(p);
    QVERIFY(testo.contains("; commento"));
    QVERIFY(testo.contains("[Tips Manager]\r\nMostra=1"));
    // The key keeps the spelling it had in the file.
    QVERIFY(testo.contains("Archivi=/nuovo con spazi"));
    QVERIFY(testo.contains("StampaTimbro=0"));
    IniFile riletto(p);
    QCOMPARE(riletto.leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString()),
             QStringLiteral("/nuovo con spazi"));
    // The exact list shows that ARCHIVI added no duplicate and that the new key follows the
    // existing one.
    QCOMPARE(riletto.chiavi(QStringLiteral("Impostazioni")),
             (QStringList{QStringLiteral("Archivi"), QStringLiteral("StampaTimbro")}));
}

void TestIniFile::fileMancanteOCartellaMancante()
{
    QTemporaryDir dir;
    IniFile mancante(dir.path() + QStringLiteral("/non-esiste.ini"));
    // A missing file is no read failure; the getters simply give their defaults.
    QVERIFY(mancante.letto());
    QCOMPARE(mancante.leggiIntero(QStringLiteral("S"), QStringLiteral("K"), 42), 42);

    // A folder that does not exist (an unmounted share) is never created.
    IniFile inCartellaMancante(dir.path() + QStringLiteral("/condivisa/ClinoraGlb.ini"));
    inCartellaMancante.scriviStringa(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    QString errore;
    // The write before this only changes the object; the missing folder surfaces here, as a false
    // result and a message.
    QVERIFY(!inCartellaMancante.salva(&errore));
    QVERIFY(errore.contains(QStringLiteral("non esiste")));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/condivisa")));
}

void TestIniFile::fileIlleggibileNonVieneSovrascritto_data()
{
    QTest::addColumn<bool>("cartella");
    QTest::newRow("senza permessi di lettura") << false;
    QTest::newRow("una cartella al posto del file") << true;
}

void TestIniFile::fileIlleggibileNonVieneSovrascritto()
{
    QFETCH(bool, cartella);
    QTemporaryDir dir;
    const QString p = dir.path() + QStringLiteral("/a.ini");
    const QByteArray contenuto("[Impostazioni]\r\nArchivi=/srv/condivisa\r\n");
    if (cartella) {
        // A folder at the path exists but cannot be opened as a file, so this row needs no
        // permissions and works for any user.
        QVERIFY(QDir().mkpath(p));
    } else {
        ScriviFile(p, contenuto);
        QFile::setPermissions(p, QFileDevice::Permissions());
        // Some users, root for one, can read a file whatever its permissions, and then the case
        // cannot be set up.
        if (QFile(p).open(QIODevice::ReadOnly))
            QSKIP("permissions do not stop this user from reading");
    }
    IniFile ini(p);
    // Must be false here, unlike for a missing file: the settings exist but their content is
    // unknown.
    QVERIFY(!ini.letto());
    QCOMPARE(ini.leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QStringLiteral("predefinito")),
             QStringLiteral("predefinito"));
    ini.scriviIntero(QStringLiteral("Impostazioni"), QStringLiteral("IDUltimoUtente"), 3);
    QString errore;
    // Saving now would leave a file holding only IDUltimoUtente and lose the Archivi line, so
    // salva has to refuse.
    QVERIFY(!ini.salva(&errore));
    QVERIFY2(errore.contains(QStringLiteral("il file esiste ma non si può leggere")), qPrintable(errore));
    if (!cartella) {
        // Read permission has to come back before the test itself can compare the content.
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(LeggiFile(p), contenuto);
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
