/*
 * Checks the diagnosis tree that a newly prepared archive holds in PatologieCIM, then runs the
 * real loader on CSV lists and looks at what it leaves there. A row's place in the tree lies in
 * the ancestor IDs Liv1 to Liv3, where 0 means no ancestor at that level; small helpers turn codes
 * into IDs and back so that the tests can speak in codes. Qt runs init and cleanup around each
 * test function and data row, so one load never reaches the next test. The loader is a separate
 * process writing the same file that the tests keep open.
 */
#include "core/archivi/Archivio.h"
#include "platform/SqliteItaliano.h"
#include "AmbienteTest.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The ICD-9-CM classification of a new archive and the loader of a
// practice's own list (tools/carica_icd9cm).
class TestIcd9cm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void classificazioneIniziale();
    void antenati_data();
    void antenati();
    void figli_data();
    void figli();
    void alberoCoerente();
    void accenti_data();
    void accenti();
    void caricaElenco();
    void rifiutaElencoMalformato_data();
    void rifiutaElencoMalformato();
    void annullaTuttoSeLaScritturaFallisce();

private:
    QVariant valore(const QString &sql);
    // An unknown code gives 0, which lies outside the IDs, since they start at 1.
    int id(const QString &codice) { return valore(QStringLiteral("SELECT ID FROM PatologieCIM WHERE Cod_CIM = '%1'").arg(codice)).toInt(); }
    // ID 0 matches no row and comes back as an empty string; antenati relies on this to check that
    // a level is unused.
    QString codiceDi(int id) { return valore(QStringLiteral("SELECT Cod_CIM FROM PatologieCIM WHERE ID = %1").arg(id)).toString(); }
    QStringList figliDi(const QString &codice);
    QString contenuto();
    // Gives the exit code, or -1 when the process did not start, ran too long or crashed, so -1
    // never passes for a refusal, which is 1.
    int esegui(const QStringList &argomenti, QString *uscita, QString *errori);

    std::unique_ptr<AmbienteTest> m_amb;
    // The folder of the archives, not a file: the loader takes either, and the tests pass it both
    // ways.
    QString m_archivio;
    QSqlDatabase m_db;
};

void TestIcd9cm::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_archivio = m_amb->radice() + QStringLiteral("/Archivi");
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("icd"));
    m_db.setDatabaseName(PercorsoArchivio(m_archivio, TipoArchivio::Standards));
    QVERIFY(m_db.open());
    // Needed before any search: accenti matches "obesita" against "Obesità", which SQLite's
    // built-in LIKE does not do, as it folds only the case of ASCII letters.
    QVERIFY(RegistraFunzioniItaliane(m_db));
}

void TestIcd9cm::cleanup()
{
    m_db.close();
    // Qt complains that a connection is still in use if a QSqlDatabase copy refers to it during
    // removeDatabase, so the member is emptied first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("icd"));
    // Last, because the archive file lies under the environment's root and the connection had it
    // open until now.
    m_amb.reset();
}

// Reads just the first column of the first row. The query is local, so its statement ends on
// return even with rows left over, and no read lock stays behind to hold up the loader's writes.
QVariant TestIcd9cm::valore(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
    // After a failed exec there is no row either, so an SQL error and an empty result give the
    // same invalid value, told apart only by the warning.
    return q.next() ? q.value(0) : QVariant();
}

// The children of a node, found as the browser finds them: by the filter
// built from the node's own levels.
QStringList TestIcd9cm::figliDi(const QString &codice)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ID, Liv1, Liv2 FROM PatologieCIM WHERE Cod_CIM = ?"));
    q.addBindValue(codice);
    // A marker instead of an empty list: a code that is not in the table would otherwise pass as a
    // node without children.
    if (!q.exec() || !q.next())
        return {QStringLiteral("(manca %1)").arg(codice)};
    // The node's own levels tell its depth, and its ID goes into the next free level of its
    // children. With the first IDs of a new archive, chapter 1 finds rows with Liv1=1 and the rest
    // 0, block 2 finds Liv1=1 and Liv2=2, and category 3 finds Liv1=1, Liv2=2 and Liv3=3. Below
    // the category Liv3 is simply the direct parent, so a 4-digit code uses the same filter as a
    // category.
    const int x = q.value(0).toInt(), liv1 = q.value(1).toInt(), liv2 = q.value(2).toInt();
    QString filtro;
    if (liv1 == 0)
        filtro = QStringLiteral("Liv1=%1 and Liv2=0 and Liv3=0").arg(x);
    else if (liv2 == 0)
        filtro = QStringLiteral("Liv1=%1 and Liv2=%2 and Liv3=0").arg(liv1).arg(x);
    else
        filtro = QStringLiteral("Liv1=%1 and Liv2=%2 AND LIv3=%3").arg(liv1).arg(liv2).arg(x);
    QStringList figli;
    q.exec(QStringLiteral("SELECT Cod_CIM FROM PatologieCIM WHERE ") + filtro + QStringLiteral(" ORDER BY ID"));
    while (q.next())
        figli << q.value(0).toString();
    return figli;
}

// Every row with its identity and levels, to see that nothing changed.
QString TestIcd9cm::contenuto()
{
    // The whole table becomes one string, so a single comparison before and after a refused load
    // covers changed, lost and added rows alike.
    return valore(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT ID || '|' || Cod_CIM || '|' || Descrizione || '|' "
                                 "|| Liv1 || '|' || Liv2 || '|' || Liv3 || '|' || hafigli AS r FROM PatologieCIM ORDER BY ID)"))
        .toString();
}

int TestIcd9cm::esegui(const QStringList &argomenti, QString *uscita, QString *errori)
{
    QProcess p;
    p.start(QStringLiteral(CARICA_ICD9CM), argomenti);
    // Two minutes at most. On a timeout or a failed start the two output strings keep what they
    // held before.
    if (!p.waitForFinished(120000))
        return -1;
    *uscita = QString::fromUtf8(p.readAllStandardOutput());
    *errori = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestIcd9cm::classificazioneIniziale()
{
    // 17 chapters and the two supplementary classifications.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE Liv1 = 0")).toInt(), 19);
    // Categories are the rows right under a block: Liv2 is set and Liv3 is still 0. The longer
    // codes have Liv3 set and stay out of the count.
    const int categorie = valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE Liv2 > 0 AND Liv3 = 0")).toInt();
    QVERIFY2(categorie >= 1100, qPrintable(QString::number(categorie)));
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE Liv2 > 0 AND Liv3 = 0 AND Cod_CIM LIKE 'V%'")).toInt(), 90);
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE Liv2 > 0 AND Liv3 = 0 AND Cod_CIM LIKE 'E%'")).toInt(), 194);
    // IDs follow the order of the file, so they are the same in every archive.
    QCOMPARE(id(QStringLiteral("001-139")), 1);
    // The numbering goes down before it goes across: the chapter is 1, its first block 2 and that
    // block's first category 3.
    QCOMPARE(id(QStringLiteral("001-009")), 2);
    QCOMPARE(id(QStringLiteral("001")), 3);
    // Distinct positive IDs whose maximum equals their count run from 1 without gaps.
    QCOMPARE(valore(QStringLiteral("SELECT MAX(ID) FROM PatologieCIM")).toInt(),
             valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM")).toInt());
}

void TestIcd9cm::antenati_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("capitolo");
    QTest::addColumn<QString>("gruppo");
    QTest::addColumn<QString>("liv3");
    // The third level is the code one digit shorter, 389.1, and not the category 389, which is
    // reached only through it.
    QTest::newRow("5 cifre") << "389.14" << "320-389" << "380-389" << "389.1";
    QTest::newRow("4 cifre") << "389.1" << "320-389" << "380-389" << "389";
    QTest::newRow("categoria") << "389" << "320-389" << "380-389" << "";
    // A block has only its chapter above it; the empty strings stand for levels that hold 0.
    QTest::newRow("gruppo") << "380-389" << "320-389" << "" << "";
    QTest::newRow("capitolo") << "320-389" << "" << "" << "";
    QTest::newRow("diabete") << "250.01" << "240-279" << "249-259" << "250.0";
    QTest::newRow("codice V") << "V15.84" << "V01-V91" << "V10-V19" << "V15.8";
    QTest::newRow("codice E") << "E849.3" << "E800-E999" << "E849-E849" << "E849";
    // A chapter with no blocks gets one of its own range marked with a star, so that its
    // categories still have a Liv2 and stand at the same depth as elsewhere.
    QTest::newRow("capitolo senza gruppi") << "285" << "280-289" << "280-289*" << "";
}

void TestIcd9cm::antenati()
{
    QFETCH(QString, codice);
    QFETCH(QString, capitolo);
    QFETCH(QString, gruppo);
    QFETCH(QString, liv3);
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("SELECT Liv1, Liv2, Liv3 FROM PatologieCIM WHERE Cod_CIM = '%1'").arg(codice)));
    QVERIFY2(q.next(), qPrintable(codice));
    // A level of 0 finds no row and gives the empty string that the data expect for it.
    QCOMPARE(codiceDi(q.value(0).toInt()), capitolo);
    QCOMPARE(codiceDi(q.value(1).toInt()), gruppo);
    QCOMPARE(codiceDi(q.value(2).toInt()), liv3);
}

void TestIcd9cm::figli_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QStringList>("attesi");
    QTest::newRow("capitolo: i suoi gruppi")
        << "320-389"
        << QStringList{"320-326", "327-327", "330-337", "338-338", "339-339", "340-349", "350-359", "360-379", "380-389"};
    // Only the starred block shows here; the categories come one level further down, as in the
    // other chapters.
    QTest::newRow("capitolo senza gruppi") << "740-759" << QStringList{"740-759*"};
    QTest::newRow("gruppo: le sue categorie")
        << "380-389" << QStringList{"380", "381", "382", "383", "384", "385", "386", "387", "388", "389"};
    QTest::newRow("categoria: i codici a 4 cifre")
        << "389" << QStringList{"389.0", "389.1", "389.2", "389.7", "389.8", "389.9"};
    QTest::newRow("4 cifre: i codici a 5 cifre")
        << "389.1"
        << QStringList{"389.10", "389.11", "389.12", "389.13", "389.14", "389.15", "389.16", "389.17", "389.18"};
    // An empty list also demands hafigli = 0, so these rows check both the filter and the flag.
    QTest::newRow("4 cifre senza suddivisioni") << "354.0" << QStringList{};
    QTest::newRow("5 cifre") << "389.14" << QStringList{};
    QTest::newRow("categoria senza suddivisioni") << "501" << QStringList{};
    QTest::newRow("codice E") << "E849" << QStringList{"E849.0", "E849.1", "E849.2", "E849.3", "E849.4", "E849.5", "E849.6",
                                                       "E849.7", "E849.8", "E849.9"};
}

void TestIcd9cm::figli()
{
    QFETCH(QString, codice);
    QFETCH(QStringList, attesi);
    // The order counts too: figliDi sorts by ID, so the expected lists follow the order in which
    // the codes were numbered.
    QCOMPARE(figliDi(codice), attesi);
    QCOMPARE(valore(QStringLiteral("SELECT hafigli FROM PatologieCIM WHERE Cod_CIM = '%1'").arg(codice)).toInt(),
             attesi.isEmpty() ? 0 : 1);
}

// Checks by SQL over the whole table what the other tests check on chosen codes. The query on
// extended codes rebuilds each child from its parent: 389 has no dot, so it gives 389 + . + 1 =
// 389.1, while 389.1 has one and gives 389.1 + 4 = 389.14.
void TestIcd9cm::alberoCoerente()
{
    // Every node but the chapters has exactly the parent the child rule finds,
    // and hafigli says whether the rule finds children.
    const QString padre = QStringLiteral(
        "p.ID = CASE WHEN r.Liv2 = 0 THEN r.Liv1 WHEN r.Liv3 = 0 THEN r.Liv2 ELSE r.Liv3 END AND "
        "CASE WHEN r.Liv2 = 0 THEN p.Liv1 = 0 WHEN r.Liv3 = 0 THEN p.Liv1 = r.Liv1 AND p.Liv2 = 0 "
        "ELSE p.Liv1 = r.Liv1 AND p.Liv2 = r.Liv2 END");
    // The condition is pasted into both queries and needs the aliases r for the child and p for
    // the parent. A count other than 1 catches orphans as well as rows with two possible parents.
    // A row with levels 1, 2, 0 must find the row with ID 2, Liv1 1 and Liv2 0.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM r WHERE r.Liv1 <> 0 AND "
                                   "(SELECT COUNT(*) FROM PatologieCIM p WHERE %1) <> 1").arg(padre)).toInt(), 0);
    // The same rule read from the parent's side. EXISTS yields 0 or 1, so hafigli has to hold
    // exactly these values.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM p WHERE p.hafigli <> "
                                   "EXISTS (SELECT 1 FROM PatologieCIM r WHERE r.Liv1 <> 0 AND %1)").arg(padre)).toInt(), 0);
    // A subdivision hangs under the code it extends.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM r JOIN PatologieCIM p ON p.ID = r.Liv3 "
                                   "WHERE r.Liv3 <> 0 AND r.Cod_CIM <> p.Cod_CIM || CASE WHEN instr(p.Cod_CIM, '.') "
                                   "THEN '' ELSE '.' END || substr(r.Cod_CIM, -1)")).toInt(), 0);
    // Selectable (Liv1 > 0 AND Liv2 > 0): every code, and no chapter or block.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE Liv1 > 0 AND Liv2 > 0 AND instr(Cod_CIM, '-')")).toInt(), 0);
    // The converse of the check above: instr gives 0 without a hyphen, so a row that cannot be
    // selected must have one, as ranges like 320-389 do.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE NOT (Liv1 > 0 AND Liv2 > 0) AND NOT instr(Cod_CIM, '-')")).toInt(), 0);
}

void TestIcd9cm::accenti_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("descrizione");
    QTest::newRow("à") << "278" << QStringLiteral("Obesità e altri stati di iperalimentazione");
    QTest::newRow("apostrofo") << "380" << QStringLiteral("Disturbi dell'orecchio esterno");
    QTest::newRow("ù") << "816" << QStringLiteral("Frattura di una o più falangi della mano");
    QTest::newRow("à e virgole") << "715.8" << QStringLiteral("Osteoartrosi che interessa più sedi, ma non specificata come generalizzata");
    QTest::newRow("4 cifre") << "719.7" << QStringLiteral("Difficoltà nella deambulazione");
    QTest::newRow("5 cifre") << "389.18" << QStringLiteral("Perdita dell'udito neurosensoriale, bilaterale");
}

void TestIcd9cm::accenti()
{
    QFETCH(QString, codice);
    QFETCH(QString, descrizione);
    QCOMPARE(valore(QStringLiteral("SELECT Descrizione FROM PatologieCIM WHERE Cod_CIM = '%1'").arg(codice)).toString(), descrizione);
    // The search of the browser ignores accents and case.
    QVERIFY(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE Liv2 <> 0 AND Descrizione LIKE '%obesita%'")).toInt() >= 1);
    // Notes with commas and semicolons survive the CSV quoting.
    QCOMPARE(valore(QStringLiteral("SELECT Note FROM PatologieCIM WHERE Cod_CIM = '724.3'")).toString(),
             QStringLiteral("Esclude: con disturbi del disco intervertebrale (722.1); lesione specificata del nervo sciatico (355.0)"));
}

void TestIcd9cm::caricaElenco()
{
    // These codes are both in the new archive and in the list below; their IDs are noted now
    // because the load replaces the rows.
    const QStringList conservati{"389", "389.1", "389.14", "V15.84", "354.0", "278"};
    QHash<QString, int> prima;
    for (const QString &c : conservati)
        prima.insert(c, id(c));
    // Taken before the load, when the codes about to disappear still count towards the highest ID.
    const int ultimo = valore(QStringLiteral("SELECT MAX(ID) FROM PatologieCIM")).toInt();
    // Semicolons, a byte-order mark, a header, a code without its dot,
    // quoting, a chapter row (ignored) and codes out of order.
    const QString csv = m_amb->radice() + QStringLiteral("/elenco.csv");
    // The code 38914 has to be read as 389.14, and doubled quotes inside a quoted field as one.
    // 389.19 stands before its parents, so they can only be looked for once the whole list is
    // read.
    QVERIFY(ScriviFile(csv, QByteArray("\xEF\xBB\xBF") + QStringLiteral(
        "Codice ICD-9;Descrizione;Note\r\n"
        "389.19;Altra perdita neurosensoriale (aggiunta);\r\n"
        "389;Perdita dell'udito;\r\n"
        "389.1;Perdita dell'udito neurosensoriale;\r\n"
        "38914;Perdita dell'udito centrale;\"Nota; con \"\"virgolette\"\"\"\r\n"
        "\r\n"
        "V15.84;Contatto con amianto;\r\n"
        "V15.8;Altra anamnesi personale specificata;\r\n"
        "V15;Altra anamnesi personale;\r\n"
        "001-139;Capitolo ignorato;\r\n"
        "354.0;Sindrome del tunnel carpale;\r\n"
        "354;Mononeurite dell'arto superiore;\r\n"
        "278;Obesità;\r\n").toUtf8()));
    QString uscita, errori;
    // The tool the program's message names, where it says: beside the program.
    QVERIFY2(QFileInfo(QFileInfo(QStringLiteral(CARICA_ICD9CM)).absolutePath() + QStringLiteral("/Ocupra")).isExecutable(),
             CARICA_ICD9CM);
    // The folder is passed here; rifiutaElencoMalformato passes the path of the archive file.
    QCOMPARE(esegui({m_archivio, csv}, &uscita, &errori), 0);
    // The count includes the ancestors the loader adds: 10 codes, the 3 chapters of 278, of 354
    // and 389, and of V15, and 4 blocks, since 354 and 389 share a chapter but not a block.
    QVERIFY2(uscita.contains(QStringLiteral("Caricate 17 voci")), qPrintable(uscita + errori));

    // Chapters and blocks only where codes are.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM")).toInt(), 17);
    QCOMPARE(figliDi(QStringLiteral("320-389")), (QStringList{"350-359", "380-389"}));
    // 0 means not found: the chapter had a line in the list, but no code under it.
    QCOMPARE(id(QStringLiteral("001-139")), 0);
    QCOMPARE(figliDi(QStringLiteral("389.1")), (QStringList{"389.14", "389.19"}));
    QCOMPARE(figliDi(QStringLiteral("V15")), QStringList{"V15.8"});
    // The flag is worked out from the loaded list, not kept from the old rows.
    QCOMPARE(valore(QStringLiteral("SELECT hafigli FROM PatologieCIM WHERE Cod_CIM = '389.14'")).toInt(), 0);
    // Known codes keep their ID, new ones get a never used one.
    for (const QString &c : conservati)
        QCOMPARE(id(c), prima.value(c));
    // Above the old maximum, so it cannot be the ID of a code that the load has dropped.
    QVERIFY(id(QStringLiteral("389.19")) > ultimo);
    // The ID stays but the text is the list's: the new archive had "Obesità e altri stati di
    // iperalimentazione" for this code.
    QCOMPARE(valore(QStringLiteral("SELECT Descrizione FROM PatologieCIM WHERE Cod_CIM = '278'")).toString(), QStringLiteral("Obesità"));
    QCOMPARE(valore(QStringLiteral("SELECT Note FROM PatologieCIM WHERE Cod_CIM = '389.14'")).toString(),
             QStringLiteral("Nota; con \"virgolette\""));
}

void TestIcd9cm::rifiutaElencoMalformato_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("messaggio");
    // The open quote swallows the rest of the file, yet the message must name the line where it
    // began.
    QTest::newRow("virgolette non chiuse") << QByteArray("389,\"Perdita dell'udito\n354,Mononeurite\n") << "Riga 1: virgolette aperte";
    QTest::newRow("codice non valido") << QByteArray("389,Perdita\n38A,Boh\n") << "Riga 2: \"38A\" non è un codice ICD-9-CM";
    // A description made only of a space counts as missing.
    QTest::newRow("descrizione mancante") << QByteArray("389,Perdita\n389.1, \n") << "Riga 2: manca la descrizione del codice 389.1";
    QTest::newRow("codice ripetuto") << QByteArray("389,Perdita\n389.1,A\n3891,B\n") << "Riga 3: il codice 389.1 compare già alla riga 2";
    // The direct parent is required; having the category 389 in the list is not enough.
    QTest::newRow("padre mancante") << QByteArray("389,Perdita\n389.14,Centrale\n") << "richiede nell'elenco anche il codice 389.1";
    // A known range such as 001-139 is skipped in caricaElenco, while an unknown one stops the
    // load.
    QTest::newRow("gruppo sconosciuto") << QByteArray("100-200,Boh\n") << "non è un capitolo né un gruppo";
    QTest::newRow("una colonna") << QByteArray("389\n") << "servono almeno due colonne";
    QTest::newRow("troppe colonne") << QByteArray("389,Perdita,nota,altro\n") << "al massimo tre colonne";
    // The byte E0 is "à" in Latin-1, but in UTF-8 it opens a sequence of three bytes that the line
    // end breaks off.
    QTest::newRow("non UTF-8") << QByteArray("278,Obesit\xE0\n") << "non è in codifica UTF-8";
    QTest::newRow("solo intestazione") << QByteArray("Codice,Descrizione\n") << "non contiene nessun codice";
}

void TestIcd9cm::rifiutaElencoMalformato()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, messaggio);
    const QString prima = contenuto();
    const QString file = m_amb->radice() + QStringLiteral("/elenco.csv");
    QVERIFY(ScriviFile(file, csv));
    QString uscita, errori;
    // A refusal has three parts, each checked: exit code 1, a message that tells the reason and
    // that nothing changed, and a table that is indeed the same.
    QCOMPARE(esegui({PercorsoArchivio(m_archivio, TipoArchivio::Standards), file}, &uscita, &errori), 1);
    QVERIFY2(errori.contains(messaggio), qPrintable(errori));
    QVERIFY(errori.contains(QStringLiteral("L'archivio non è stato modificato.")));
    QCOMPARE(contenuto(), prima);
}

void TestIcd9cm::annullaTuttoSeLaScritturaFallisce()
{
    // The old rows are deleted before the new ones are written: a failure
    // half way must bring every row back.
    QSqlQuery q(m_db);
    // The trigger is stored in the archive file, so it also fires in the loader's process. ABORT
    // undoes only the failing INSERT and leaves the transaction open, so the deleted rows come
    // back only if the loader rolls back.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER Blocca BEFORE INSERT ON PatologieCIM WHEN NEW.Cod_CIM = '354' "
                                  "BEGIN SELECT RAISE(ABORT, 'scrittura impedita'); END")));
    const QString prima = contenuto();
    const QString file = m_amb->radice() + QStringLiteral("/elenco.csv");
    QVERIFY(ScriviFile(file, "389,Perdita dell'udito\n354,Mononeurite\n"));
    QString uscita, errori;
    QCOMPARE(esegui({m_archivio, file}, &uscita, &errori), 1);
    QVERIFY2(errori.contains(QStringLiteral("scrittura impedita")), qPrintable(errori));
    // The driver's text comes below a sentence that names the archive.
    const QString frase = QStringLiteral("Impossibile scrivere la classificazione nell'archivio \"%1\".\n")
                              .arg(QDir::toNativeSeparators(PercorsoArchivio(m_archivio, TipoArchivio::Standards)));
    QVERIFY2(errori.contains(frase), qPrintable(errori));
    // Both texts are known to be present by now, so neither position can be -1 and the comparison
    // really tells their order.
    QVERIFY(errori.indexOf(frase) < errori.indexOf(QStringLiteral("scrittura impedita")));
    QCOMPARE(contenuto(), prima);

    // Something that is not an archive of the program is refused too.
    QVERIFY(ScriviFile(m_amb->radice() + QStringLiteral("/estraneo.mdb"), "Standard Jet DB"));
    // The list is the same well-formed one, so the refusal can only concern the archive.
    QCOMPARE(esegui({m_amb->radice() + QStringLiteral("/estraneo.mdb"), file}, &uscita, &errori), 1);
    QVERIFY2(errori.contains(QStringLiteral("non è l'archivio delle tabelle standard")), qPrintable(errori));
}

QTEST_MAIN(TestIcd9cm)
#include "tst_icd9cm.moc"
