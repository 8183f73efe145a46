/*
 * Exercises the burner classes without a physical drive: canned xorriso output goes through the
 * two static parsers, and real writes go to "stdio:" targets in temporary folders. A xorriso write
 * needs a fixed order of calls, selezionaUnita, preparaImmagine, then avviaScrittura, and its end
 * arrives through scritturaTerminata, whose text is empty on success. The finished image is read
 * back by separate runs of xorriso, so the result is judged independently of the class that wrote
 * it. The scripted burner is held to the same start, stop and signal behaviour.
 */
#include "platform/Masterizzatore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Longer than an 8.3 name and in mixed case, so the two directory trees of an image must show it
// differently: cut to eight letters and upper-cased it becomes ARCHIVIO.ZIP, while the Joliet tree
// keeps it whole.
const QString kNome = QStringLiteral("Archivio_Pazienti_24_03_2010.Zip");

// Runs xorriso on a written image and returns what it prints.
QString leggiImmagine(const QStringList &argomenti)
{
    QProcess p;
    // xorriso writes its messages to standard error and its results to standard output; merging
    // them gives the callers one text to search.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xorriso"), argomenti);
    // The outcome is not examined here: if xorriso cannot start, the text comes back empty and the
    // caller's comparison fails.
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAll());
}

// The names in the image's root, as one of its directory trees shows them.
QStringList radice(const QString &immagine, const QString &albero)
{
    // xorriso carries out its arguments in order, so the tree must be chosen with -read_fs before
    // -indev loads the image.
    const QString uscita = leggiImmagine({QStringLiteral("-read_fs"), albero, QStringLiteral("-indev"), immagine,
                                          QStringLiteral("-ls"), QStringLiteral("/")});
    QStringList nomi;
    // Only lines that are wholly one quoted name match, which drops the progress messages mixed
    // into the same text.
    static const QRegularExpression re(QStringLiteral("^'([^']*)'$"), QRegularExpression::MultilineOption);
    auto it = re.globalMatch(uscita);
    while (it.hasNext())
        nomi << it.next().captured(1);
    return nomi;
}

// Fills a buffer with repeatable noise: the fixed seed gives the same bytes on every run, so a
// failure can be reproduced.
QByteArray datiCasuali(int byte)
{
    QByteArray dati(byte, Qt::Uninitialized);
    QRandomGenerator caso(21);
    for (int i = 0; i < byte; i += 4) {
        const quint32 v = caso.generate();
        // The last step copies only what is left. For 3000017 bytes the final i is 3000016 and a
        // single byte of v is used, so nothing is written past the end.
        memcpy(dati.data() + i, &v, std::min(4, byte - i));
    }
    return dati;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and pairs supporto with
// supporto_data by name, so the two must be renamed together.
class TestMasterizzatore : public QObject
{
    Q_OBJECT
private slots:
    void elencoUnita();
    void supporto_data();
    void supporto();
    void scritturaSuFile();
    void fileComeDisco();
    void unitaIllegibile();
    void interruzione();
    void programmaMancante();
    void scriptato();
};

// Parses a whole listing, banner and rulers included, and expects only the quoted drive lines to
// count. The description joins maker, model and device path; a listing without drives gives an
// empty list, not an error.
void TestMasterizzatore::elencoUnita()
{
    const QString uscita = QStringLiteral(
        "xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.\n\n"
        "Beginning to scan for devices ...\n"
        "Full drive scan done.\n"
        "-----------------------------------------------------------------------------\n"
        "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1' \n"
        "1  -dev '/dev/sr1' rwrw-- :  'TSSTcorp' 'CDDVDW SH-S203B' \n"
        "-----------------------------------------------------------------------------\n");
    const QList<UnitaMasterizzatore> unita = MasterizzatoreXorriso::unitaDaElenco(uscita);
    QCOMPARE(unita.size(), 2);
    QCOMPARE(unita[0].dispositivo, QStringLiteral("/dev/sr0"));
    QCOMPARE(unita[0].descrizione, QStringLiteral("HL-DT-ST DVDRAM GH24NSD1 (/dev/sr0)"));
    QCOMPARE(unita[1].dispositivo, QStringLiteral("/dev/sr1"));
    QVERIFY(MasterizzatoreXorriso::unitaDaElenco(QStringLiteral("xorriso : SORRY : No drives found")).isEmpty());
}

void TestMasterizzatore::supporto_data()
{
    QTest::addColumn<QString>("uscita");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QList<int>>("velocita");
    QTest::addColumn<qint64>("liberi");
    // Speeds are expected highest first, although the text lists 4234, 7056, 5645. The L and H
    // lines repeat the two extremes without adding duplicates, and the read speeds (1764, 8467)
    // must stay out. The free space is the number before the "s".
    QTest::newRow("CD-R vuoto") << "Drive current: -outdev '/dev/sr0'\n"
                                   "Media current: CD-R\n"
                                   "Media status : is blank\n"
                                   "Write speed  :   4234k ,   24.0xC\n"
                                   "Write speed  :   7056k ,   40.0xC\n"
                                   "Write speed  :   5645k ,   32.0xC\n"
                                   "Write speed L:   4234k ,   24.0xC\n"
                                   "Write speed H:   7056k ,   40.0xC\n"
                                   "Read speed L :   1764k ,   10.0xC\n"
                                   "Read speed H :   8467k ,   48.0xC\n"
                                   "Media space  : 359846s\n"
                                << int(TipoSupporto::CD) << QList<int>{7056, 5645, 4234} << qint64(359846);
    QTest::newRow("DVD+RW") << "Media current: DVD+RW\n"
                               "Write speed  :  11080k ,    8.0xD\n"
                               "Write speed  :   5540k ,    4.0xD\n"
                               "Media space  : 2295104s\n"
                            << int(TipoSupporto::DVD) << QList<int>{11080, 5540} << qint64(2295104);
    // With no disc the speed and space lines are absent, which must give an empty list and zero
    // rather than leftover or invalid values.
    QTest::newRow("senza disco") << "Media current: is not present\n" << int(TipoSupporto::Nessuno) << QList<int>{}
                                 << qint64(0);
}

void TestMasterizzatore::supporto()
{
    QFETCH(QString, uscita);
    QFETCH(int, tipo);
    QFETCH(QList<int>, velocita);
    QFETCH(qint64, liberi);
    const MasterizzatoreXorriso::Supporto s = MasterizzatoreXorriso::supportoDaUscita(uscita);
    QCOMPARE(int(s.tipo), tipo);
    QCOMPARE(s.velocita, velocita);
    QCOMPARE(s.liberi, liberi);
}

// Takes one zip through the whole cycle and reads it back. The folder is declared before the
// burner, so it is destroyed after it and the image's path stays valid as long as the burner
// lives.
void TestMasterizzatore::scritturaSuFile()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("sorgente.Zip.tmp"));
    // The odd 17 bytes keep the size from being a multiple of four, so a lost tail would show in
    // the final comparison.
    const QByteArray dati = datiCasuali(3 * 1000 * 1000 + 17);
    {
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dati);
    }
    const QString immagine = dir.filePath(QStringLiteral("disco.iso"));
    MasterizzatoreXorriso m(QStringLiteral("stdio:") + immagine);
    const QList<UnitaMasterizzatore> unita = m.unitaScrivibili();
    QCOMPARE(unita.size(), 1);
    QCOMPARE(unita.first().dispositivo, QStringLiteral("stdio:") + immagine);
    QString errore;
    QVERIFY2(m.selezionaUnita(unita.first().dispositivo, &errore), qPrintable(errore));
    QVERIFY(m.blocchiLiberi() > 1000);
    const qint64 blocchi = m.preparaImmagine(zip, kNome, &errore);
    // The division rounds down, so a correct image must exceed it: the last partial block and the
    // file system's own blocks come on top. The next check caps that overhead at 1000 blocks.
    QVERIFY2(blocchi > dati.size() / kByteBlocco, qPrintable(errore));
    QVERIFY(blocchi < dati.size() / kByteBlocco + 1000);

    // The spy must exist before the start, or an early end could go unrecorded. wait() then runs
    // the event loop and counts only signals that arrive during the wait.
    QSignalSpy fine(&m, &Masterizzatore::scritturaTerminata);
    QVERIFY2(m.avviaScrittura(0, &errore), qPrintable(errore));
    QVERIFY(m.inScrittura());
    QVERIFY(fine.wait(60000));
    QCOMPARE(fine.first().first().toString(), QString());
    QVERIFY(!m.inScrittura());
    QVERIFY(m.byteScritti() >= dati.size());

    // The zip alone in the root: its short ISO 9660 name, its long Joliet one.
    QCOMPARE(radice(immagine, QStringLiteral("ecma119")), QStringList{"ARCHIVIO.ZIP"});
    QCOMPARE(radice(immagine, QStringLiteral("norock")), QStringList{kNome});
    const QString estratto = dir.filePath(QStringLiteral("estratto.zip"));
    // Copying out of an image is off by default in xorriso; -osirrox on must come before -extract.
    leggiImmagine({QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"), immagine,
                   QStringLiteral("-extract"), QLatin1Char('/') + kNome, estratto});
    QFile f(estratto);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == dati);
    // Not finalised: a later backup can be added.
    QVERIFY(leggiImmagine({QStringLiteral("-indev"), immagine, QStringLiteral("-toc")}).contains(QStringLiteral("is appendable")));
}

void TestMasterizzatore::fileComeDisco()
{
    // A file is a medium without speeds of its own, its space that of the
    // file system; it takes the steps of a DVD.
    MasterizzatoreXorriso m(QStringLiteral("stdio:/dev/null"));
    QString errore;
    QVERIFY2(m.selezionaUnita(QStringLiteral("stdio:/dev/null"), &errore), qPrintable(errore));
    QCOMPARE(m.tipoSupporto(), TipoSupporto::DVD);
    QVERIFY(m.velocitaScrittura().isEmpty());
    QVERIFY(m.blocchiLiberi() > 0);
}

// The folder "manca" is never created, so the image file cannot be opened for writing and the
// selection has to fail with a message.
void TestMasterizzatore::unitaIllegibile()
{
    QTemporaryDir dir;
    const QString dispositivo = QStringLiteral("stdio:") + dir.filePath(QStringLiteral("manca/disco.iso"));
    MasterizzatoreXorriso m(dispositivo);
    QString errore;
    QVERIFY(!m.selezionaUnita(dispositivo, &errore));
    QVERIFY(!errore.isEmpty());
    // Preparation has nothing to work with, neither a selected unit nor an existing zip; -1 marks
    // the failure, apart from the positive block count of a good preparation.
    QCOMPARE(m.preparaImmagine(dir.filePath(QStringLiteral("nessuno.zip")), kNome, &errore), qint64(-1));
    QVERIFY(!errore.isEmpty());
}

void TestMasterizzatore::interruzione()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("sorgente.Zip.tmp"));
    {
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datiCasuali(4 * 1000 * 1000));
    }
    // A pipe nobody reads: the write cannot end before it is stopped.
    const QString tubo = dir.filePath(QStringLiteral("tubo"));
    QCOMPARE(mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
    const QString dispositivo = QStringLiteral("stdio:") + tubo;
    MasterizzatoreXorriso m(dispositivo);
    QString errore;
    m.selezionaUnita(dispositivo, &errore);
    QVERIFY2(m.preparaImmagine(zip, kNome, &errore) > 0, qPrintable(errore));
    QSignalSpy fine(&m, &Masterizzatore::scritturaTerminata);
    QVERIFY2(m.avviaScrittura(0, &errore), qPrintable(errore));
    m.interrompi();
    // The end must come through the event loop after interrompi has returned: wait() would not
    // count a signal emitted inside that call.
    QVERIFY(fine.wait(60000));
    QCOMPARE(fine.first().first().toString(), QStringLiteral("Masterizzazione interrotta."));
    QVERIFY(!m.inScrittura());
}

void TestMasterizzatore::programmaMancante()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("sorgente.Zip.tmp"));
    {
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datiCasuali(10000));
    }
    const QString dispositivo = QStringLiteral("stdio:") + dir.filePath(QStringLiteral("disco.iso"));
    MasterizzatoreXorriso m(dispositivo);
    QString errore;
    QVERIFY2(m.selezionaUnita(dispositivo, &errore), qPrintable(errore));
    QVERIFY2(m.preparaImmagine(zip, kNome, &errore) > 0, qPrintable(errore));
    // xorriso gone between the preparation and the write: the start fails,
    // said once, by the answer alone.
    const QByteArray percorso = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()));
    QSignalSpy fine(&m, &Masterizzatore::scritturaTerminata);
    const bool avviata = m.avviaScrittura(0, &errore);
    // Restored before the checks below, because a failing QVERIFY returns from the function at
    // once and would leave the later tests without a usable PATH.
    qputenv("PATH", percorso);
    QVERIFY(!avviata);
    QVERIFY(!errore.isEmpty());
    QVERIFY(!m.inScrittura());
    QCOMPARE(fine.size(), 0);
}

void TestMasterizzatore::scriptato()
{
    MasterizzatoreScriptato m;
    QVERIFY(m.unitaScrivibili().isEmpty());
    QSignalSpy fine(&m, &Masterizzatore::scritturaTerminata);
    QString errore;
    // A non-empty erroreAvvio makes the scripted start fail with that very text; clearing it lets
    // the next start succeed.
    m.erroreAvvio = QStringLiteral("Nessun disco");
    QVERIFY(!m.avviaScrittura(0, &errore));
    QCOMPARE(errore, QStringLiteral("Nessun disco"));
    m.erroreAvvio.clear();
    QVERIFY(m.avviaScrittura(1411, &errore));
    QVERIFY(m.inScrittura());
    m.interrompi();
    QVERIFY(m.interrotta);
    // Unlike the xorriso burner, the scripted one signals within interrompi itself, so no wait is
    // needed. The count of one also shows that the refused start signalled nothing.
    QCOMPARE(fine.size(), 1);
    QVERIFY(!m.inScrittura());
}

// Supplies the application object whose event loop the signal waits need. The class is defined in
// a .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestMasterizzatore)
#include "tst_masterizzatore.moc"
