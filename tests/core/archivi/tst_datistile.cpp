/*
 * Checks how TfrmDatiStile opens, refuses and reopens the archives, and what it answers about
 * municipalities once they are open. init() prepares the files but leaves the connections closed,
 * so a test can first cut, damage, lock or protect a file and then call ApriConnessioni() itself.
 * A refusal is read from ultimoErrore(): an Italian sentence on the first line and, where there is
 * one, the technical text on the second. The remaining tests cover the Italian comparison in SQL,
 * two connections upgrading one file, the presence files and archives replaced while open.
 */
#include "core/archivi/Archivio.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/avvio/Globali.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "platform/Messaggi.h"
#include "platform/SqliteItaliano.h"
#include "AmbienteTest.h"
#include "PermessiUtente.h"

#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

class TestDatiStile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void datiInizialiCompleti();
    void apreEAllegaLeTabelle();
    void rifiutaArchiviMancantiOEstranei_data();
    void rifiutaArchiviMancantiOEstranei();
    void archivioDanneggiato_data();
    void archivioDanneggiato();
    void archivioDiSolaLettura_data();
    void archivioDiSolaLettura();
    void nuovoArchivioInCartellaDiSolaLettura();
    void archivioBloccato_data();
    void archivioBloccato();
    void nonRicreaUnArchivioEsistente();
    void aggiornamentoContemporaneo();
    void comuni_data();
    void comuni();
    void comuneSenzaProvincia();
    void comuniOmonimi_data();
    void comuniOmonimi();
    void elencoComuniOmonimi();
    void nomeComuneDaMostrare_data();
    void nomeComuneDaMostrare();
    void confrontoItaliano_data();
    void confrontoItaliano();
    void likeConEscape();
    void presenzaNellaCartella();
    void archiviSostituitiSottoIlProgramma_data();
    void archiviSostituitiSottoIlProgramma();

private:
    // Runs on the Standards connection, so ApriConnessioni() must have succeeded first.
    QSqlQuery query(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    // Owned by the test: made in init(), deleted in cleanup() before the environment that holds
    // its files.
    TfrmDatiStile *m_dati = nullptr;
};

void TestDatiStile::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    // Created but not opened: several tests have to alter the files before the first connection
    // touches them.
    m_dati = new TfrmDatiStile;
}

void TestDatiStile::cleanup()
{
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
}

QSqlQuery TestDatiStile::query(const QString &sql)
{
    QSqlQuery q(m_dati->cnStandards());
    if (!q.exec(sql))
        qWarning() << q.lastError().text();
    // Moves to the first row, so callers can read value() straight away.
    q.next();
    return q;
}

void TestDatiStile::datiInizialiCompleti()
{
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    // Exact counts, so a single row lost or doubled in the initial data is noticed. The
    // municipalities further down have only a lower bound.
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM Regioni")).value(0).toInt(), 20);
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM Provincie")).value(0).toInt(), 107);
    QVERIFY(query(QStringLiteral("SELECT COUNT(*) FROM Comuni WHERE Soppresso = 0 AND Estero = 0")).value(0).toInt() > 7800);
    // Every current municipality has its cadastral code and its province.
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM Comuni WHERE Soppresso = 0 AND Estero = 0 AND "
                                  "(CodiceCF IS NULL OR LENGTH(CodiceCF) <> 4 OR IDProvincia NOT IN (SELECT IDProvincia FROM Provincie))"))
                 .value(0).toInt(), 0);
    // Every province belongs to a region.
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM Provincie WHERE IDRegione NOT IN (SELECT IDRegione FROM Regioni)")).value(0).toInt(), 0);
    // Foreign states stand among the municipalities with their "Z" code and no province.
    QSqlQuery z = query(QStringLiteral("SELECT IDProvincia, Estero FROM Comuni WHERE CodiceCF = 'Z404'"));
    // Province 0 stands for no province. comuneSenzaProvincia() relies on the same value for an
    // Italian name.
    QCOMPARE(z.value(0).toInt(), 0);
    QCOMPARE(z.value(1).toInt(), 1);
    // A state that no longer exists keeps its row and its code in Stati.
    QCOMPARE(query(QStringLiteral("SELECT Descrizione FROM Stati WHERE CodiceAT = 'Z105'")).value(0).toString(),
             QStringLiteral("Cecoslovacchia"));
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM")).value(0).toInt(), 2883);
}

void TestDatiStile::apreEAllegaLeTabelle()
{
    QVERIFY(m_dati->ApriConnessioni());
    QVERIFY(m_dati->Connesso());
    // The patient archive reaches the standard tables by name.
    QSqlQuery q(m_dati->cnCartellaClinica());
    // The table names carry no prefix. SQLite looks such names up in the attached files as well,
    // so on the patient connection this join works only if the standard tables were attached.
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM Comuni c JOIN Provincie p ON c.IDProvincia = p.IDProvincia")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() > 7800);
    // Closing must release the standard tables too, not just the patient archive; a connection
    // left open would keep hold of a file that a restore is about to replace.
    m_dati->ChiudiConnessioni();
    QVERIFY(!m_dati->Connesso());
    QVERIFY(!m_dati->cnStandards().isOpen());
    // Reopening after a close (restore, compaction) works.
    QVERIFY(m_dati->ApriConnessioni());
}

void TestDatiStile::rifiutaArchiviMancantiOEstranei_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contenuto");
    // The columns are read in order: troncaA >= 0 cuts the existing file, otherwise the file is
    // removed; then, unless rimuovi is set, contenuto is written in its place. The content
    // "sqlite" is a marker, not text to write: it asks for a real database with a foreign table.
    QTest::addColumn<bool>("rimuovi");
    // >= 0: the real archive cut to that many bytes.
    QTest::addColumn<qint64>("troncaA");
    // The Italian sentence (%1: the file) and a piece of the driver's text
    // on the line below it ('' when there is no second line).
    QTest::addColumn<QString>("frase");
    QTest::addColumn<QString>("tecnico");
    const QString mancante = QStringLiteral("Il file \"%1\" non esiste.");
    const QString estraneo = QStringLiteral("Il file \"%1\" non è un archivio del programma.");
    const QString troncato = QStringLiteral(
        "L'archivio \"%1\" è danneggiato: il file è troncato, più corto di quanto dichiara la sua intestazione.");
    QTest::newRow("Standards mancante") << "Standards.mdb" << QByteArray() << true << -1LL << mancante << "";
    QTest::newRow("archivio mancante") << "CartellaClinicaTQ.mdb" << QByteArray() << true << -1LL << mancante << "";
    QTest::newRow("liste mancanti") << "LookupsTQ.mdb" << QByteArray() << true << -1LL << mancante << "";
    QTest::newRow("file di testo") << "CartellaClinicaTQ.mdb" << QByteArray("Standard Jet DB non SQLite") << false << -1LL
                                   << estraneo << "file is not a database";
    // Zero bytes need a sentence of their own, because SQLite takes an empty file for a new, valid
    // database and would report nothing wrong.
    QTest::newRow("file vuoto") << "Standards.mdb" << QByteArray("") << false << -1LL
                                << "Il file \"%1\" non è un archivio del programma: il file è vuoto." << "";
    // No driver text is expected here: the file is sound SQLite, so it is the program that finds
    // it is not one of its archives.
    QTest::newRow("SQLite di un altro programma") << "LookupsTQ.mdb" << QByteArray("sqlite") << false << -1LL << estraneo << "";
    QTest::newRow("troncato a metà pagina") << "Standards.mdb" << QByteArray() << false << 1500LL << troncato << "malformed";
    // 8192 bytes is exactly two pages of 4096, so no page is cut through. What gives the file away
    // is the page count in its header, which promises more than the file holds.
    QTest::newRow("troncato a pagina intera") << "CartellaClinicaTQ.mdb" << QByteArray() << false << 8192LL << troncato
                                              << "malformed";
    // 50 bytes is less than the 100-byte header of an SQLite file, so the declared size cannot
    // even be read whole; the sentence is the same, without a second line.
    QTest::newRow("troncato nell'intestazione") << "LookupsTQ.mdb" << QByteArray() << false << 50LL << troncato << "";
}

void TestDatiStile::rifiutaArchiviMancantiOEstranei()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, rimuovi);
    QFETCH(qint64, troncaA);
    QFETCH(QString, frase);
    QFETCH(QString, tecnico);
    const QString percorso = gConfig->Archivi + QLatin1Char('/') + file;
    if (troncaA >= 0) {
        // Makes sure the cut really shortens the file: resizing a smaller one would lengthen it
        // instead.
        QVERIFY(QFileInfo(percorso).size() > troncaA);
        QVERIFY(QFile::resize(percorso, troncaA));
    } else {
        QVERIFY(QFile::remove(percorso));
    }
    if (contenuto == "sqlite") {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("estraneo"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Altro (x)"));
        db.close();
        // The handle has to be let go before removeDatabase(), which otherwise warns that the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("estraneo"));
    } else if (!rimuovi && troncaA < 0) {
        QVERIFY(ScriviFile(percorso, contenuto));
    }
    // Taken after the file has been spoiled: it is this state that the failed opening must leave
    // as it is.
    const QByteArray prima = LeggiFile(percorso);
    QVERIFY(!m_dati->ApriConnessioni());
    QVERIFY(!m_dati->Connesso());
    // Which file and why, in Italian; the driver's text only below it.
    const QStringList righe = m_dati->ultimoErrore().split(QLatin1Char('\n'));
    // The sentence is compared whole, path included, with the separators the platform shows to the
    // user.
    QCOMPARE(righe.first(), frase.arg(QDir::toNativeSeparators(percorso)));
    if (tecnico.isEmpty()) {
        QCOMPARE(righe.size(), 1);
    } else {
        QCOMPARE(righe.size(), 2);
        QVERIFY2(righe.last().contains(tecnico), qPrintable(righe.last()));
    }
    // Nothing created, nothing overwritten.
    QCOMPARE(QFileInfo::exists(percorso), !rimuovi);
    QCOMPARE(LeggiFile(percorso), prima);
}

void TestDatiStile::archivioDanneggiato_data()
{
    QTest::addColumn<QString>("file");
    // Where the 200 flipped bytes start: in the first page after the file's
    // header, the root of the schema, which nothing read before another
    // archive was attached; past it, a page of a table nothing reads at
    // start-up.
    QTest::addColumn<int>("inizio");
    // Four files by two positions, eight rows. Offset 100 is where the header of an SQLite file
    // ends; 4096 is the start of the second page when pages are of that size.
    for (const char *file : {"CartellaClinicaTQ.mdb", "LookupsTQ.mdb", "Standards.mdb", "Farmaci.mdb"})
        for (const int inizio : {100, 4096})
            QTest::addRow("%s, da %d", file, inizio) << QString::fromLatin1(file) << inizio;
}

// 200 bytes flipped: the message names the file that has them, whichever it
// is, so that the user restores that one. Nothing is written into it.
void TestDatiStile::archivioDanneggiato()
{
    QFETCH(QString, file);
    QFETCH(int, inizio);
    // The drug catalogue is made at the first opening.
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    // The file is rewritten from outside just below, so no connection may still hold it or its
    // cached pages.
    m_dati->ChiudiConnessioni();
    const QString percorso = gConfig->Archivi + QLatin1Char('/') + file;
    QByteArray contenuto = LeggiFile(percorso);
    // With a start of 4096 the file must hold at least 4296 bytes, or the loop would run past the
    // end of the array.
    QVERIFY(contenuto.size() >= inizio + 200);
    // The complement changes every byte whatever its value, 0x00 into 0xFF for instance, so none
    // of the 200 is left as it was.
    for (int i = inizio; i < inizio + 200; ++i)
        contenuto[i] = char(~contenuto[i]);
    QVERIFY(ScriviFile(percorso, contenuto));
    const QString danneggiato =
        QStringLiteral("L'archivio \"%1\" è danneggiato: il contenuto del file non è leggibile.").arg(QDir::toNativeSeparators(percorso));

    // Must exist before the second opening, which shows a box when the drug catalogue is the
    // damaged file.
    MessaggiScriptati messaggi;
    QStringList righe;
    // Two outcomes. A damaged catalogue lets the opening succeed with a notice, shown once and
    // kept in AvvisoFarmaci(); any other damaged archive makes it fail.
    if (file == NomeFileFarmaci()) {
        // The catalogue holds no practice data: the program starts on an
        // empty one, and says why.
        QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
        righe = m_dati->AvvisoFarmaci().split(QLatin1Char('\n'));
        QCOMPARE(righe.value(0), QStringLiteral("Il prontuario farmaci non è disponibile: resterà vuoto."));
        QCOMPARE(messaggi.testi(), QStringList{m_dati->AvvisoFarmaci()});
        // Without the opening sentence about the catalogue, both branches leave the same two lines
        // in righe: the damaged file, then the technical finding.
        righe.removeFirst();
    } else {
        QVERIFY(!m_dati->ApriConnessioni());
        QVERIFY(!m_dati->Connesso());
        righe = m_dati->ultimoErrore().split(QLatin1Char('\n'));
        // A refused opening shows nothing by itself; the text waits in ultimoErrore() for the
        // caller.
        QCOMPARE(messaggi.testi(), QStringList());
    }
    QCOMPARE(righe.value(0), danneggiato);
    // SQLite's own finding, on the line below; no other archive is named.
    QCOMPARE(righe.size(), 2);
    // The names have no extension, hence startsWith: for "LookupsTQ.mdb" the entry "LookupsTQ" is
    // skipped and the other three must not appear in the message.
    for (const QString &altro : {QStringLiteral("CartellaClinicaTQ"), QStringLiteral("LookupsTQ"), QStringLiteral("Standards"),
                                 QStringLiteral("Farmaci")})
        if (!file.startsWith(altro))
            QVERIFY2(!righe.join(QLatin1Char('\n')).contains(altro), qPrintable(righe.join(QLatin1Char('\n'))));
    // Closed first, so that anything the connections might still write has reached the file before
    // it is compared.
    m_dati->ChiudiConnessioni();
    QVERIFY(LeggiFile(percorso) == contenuto);
}

void TestDatiStile::archivioDiSolaLettura_data()
{
    // The file made read-only, or ('') the folder, where SQLite must create
    // its journal to write anything.
    QTest::addColumn<QString>("bersaglio");
    QTest::addColumn<QString>("causa");
    const QString file = QStringLiteral("il file non ha il permesso di scrittura");
    QTest::newRow("archivio dei pazienti") << "CartellaClinicaTQ.mdb" << file;
    QTest::newRow("liste") << "LookupsTQ.mdb" << file;
    QTest::newRow("tabelle standard") << "Standards.mdb" << file;
    // The cause carries a %1 for the folder, filled in by the test because the folder's path is
    // not known here.
    QTest::newRow("cartella") << ""
                              << "la cartella \"%1\" non ha il permesso di scrittura, che serve per il file temporaneo "
                                 "delle modifiche";
}

void TestDatiStile::archivioDiSolaLettura()
{
    QFETCH(QString, bersaglio);
    QFETCH(QString, causa);
    PermessiUtente permessi;
    // A process the permissions do not bind, such as one run by root on Unix, could write anyway
    // and the refusal would never come.
    if (!permessi.attivi())
        QSKIP(qPrintable(QStringLiteral("i permessi dei file non fermano questo processo: ") + permessi.motivo()));
    const QString archivi = gConfig->Archivi;
    QHash<QString, QByteArray> prima;
    // Covers all the archives, not just the protected one. The keys serve again below as the list
    // of paths the message may name.
    for (TipoArchivio t : TipiArchivio())
        prima.insert(PercorsoArchivio(archivi, t), LeggiFile(PercorsoArchivio(archivi, t)));
    const QString chiuso = bersaglio.isEmpty() ? archivi : archivi + QLatin1Char('/') + bersaglio;
    // Octal modes: 0555 lets the folder be read and entered but nothing be created in it, 0444
    // leaves the file readable only.
    QVERIFY(ImpostaPermessi(chiuso, bersaglio.isEmpty() ? 0555 : 0444));
    const bool aperto = m_dati->ApriConnessioni();
    const QString errore = m_dati->ultimoErrore();
    // Permissions are given back before the first check on the result, because a failing check
    // leaves the function at once and would leave a folder that cannot be emptied.
    QVERIFY(ImpostaPermessi(chiuso, bersaglio.isEmpty() ? 0755 : 0644));

    // Refused at opening, not at the first save.
    QVERIFY(!aperto);
    QVERIFY(!m_dati->Connesso());
    const QStringList righe = errore.split(QLatin1Char('\n'));
    QCOMPARE(righe.size(), 2);
    const QRegularExpression frase(QStringLiteral("^L'archivio \"(.*)\" è di sola lettura: (.*)\\.$"));
    const QRegularExpressionMatch m = frase.match(righe.first());
    QVERIFY2(m.hasMatch(), qPrintable(righe.first()));
    // With the whole folder closed, the test does not fix which archive is found first: any of the
    // known paths will do.
    if (bersaglio.isEmpty())
        QVERIFY2(prima.contains(m.captured(1)), qPrintable(m.captured(1)));
    else
        QCOMPARE(m.captured(1), QDir::toNativeSeparators(chiuso));
    // arg() is called only when the cause has a place for the folder, since QString warns about an
    // argument without a marker.
    QCOMPARE(m.captured(2), causa.contains(QLatin1String("%1")) ? causa.arg(QDir::toNativeSeparators(archivi)) : causa);
    QVERIFY2(righe.last().contains(QStringLiteral("readonly")), qPrintable(righe.last()));
    // The check wrote nothing and left no journal behind.
    for (auto i = prima.cbegin(); i != prima.cend(); ++i)
        QVERIFY(LeggiFile(i.key()) == i.value());
    // A journal left in the folder would be taken by SQLite, at the next opening, as the trace of
    // an interrupted write.
    QVERIFY(QDir(archivi).entryList({QStringLiteral("*-journal")}, QDir::Files).isEmpty());
    // Writable again, it opens.
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
}

void TestDatiStile::nuovoArchivioInCartellaDiSolaLettura()
{
    PermessiUtente permessi;
    if (!permessi.attivi())
        QSKIP(qPrintable(QStringLiteral("i permessi dei file non fermano questo processo: ") + permessi.motivo()));
    QTemporaryDir dir;
    QVERIFY(ImpostaPermessi(dir.path(), 0555));
    QString errore;
    const bool creato = CreaNuovoArchivio(dir.path(), &errore);
    // Reopened before the checks for the same reason as above, and so that QTemporaryDir can
    // remove the folder.
    QVERIFY(ImpostaPermessi(dir.path(), 0755));
    QVERIFY(!creato);
    const QStringList righe = errore.split(QLatin1Char('\n'));
    QCOMPARE(righe.size(), 2);
    // Creation stops at the first archive of TipiArchivio(), so that is the file the message
    // names.
    QCOMPARE(righe.first(), QStringLiteral("Impossibile creare l'archivio \"%1\": la cartella \"%2\" non ha il permesso di scrittura.")
                                .arg(QDir::toNativeSeparators(PercorsoArchivio(dir.path(), TipiArchivio().first())),
                                     QDir::toNativeSeparators(dir.path())));
    QVERIFY(!righe.last().isEmpty());
    // A failed creation leaves no partial set behind, which would make the folder look as if it
    // already had an archive.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestDatiStile::archivioBloccato_data()
{
    // Another workstation holding the file: all of it (no reading either),
    // or the write lock only (reading goes on, writing must wait).
    QTest::addColumn<QStringList>("blocco");
    // The statements run in this order on the other connection: the locking mode has to be set
    // before the transaction that takes the lock.
    QTest::newRow("esclusivo") << QStringList{"PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE"};
    QTest::newRow("in scrittura") << QStringList{"BEGIN IMMEDIATE"};
}

void TestDatiStile::archivioBloccato()
{
    QFETCH(QStringList, blocco);
    const QString percorso = PercorsoArchivio(gConfig->Archivi, TipoArchivio::CartellaClinica);
    // A second connection in the same process is enough, because SQLite applies its locks between
    // connections and not just between programs.
    QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altra"));
    altra.setDatabaseName(percorso);
    QVERIFY(altra.open());
    QSqlQuery q(altra);
    for (const QString &sql : blocco)
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    // A short wait keeps the test quick. The setting is static, so it outlives m_dati and has to
    // be put back to 10000 for the tests that follow.
    TfrmDatiStile::ImpostaAttesaBlocco(100);
    QVERIFY(!m_dati->ApriConnessioni());
    TfrmDatiStile::ImpostaAttesaBlocco(10000);
    // A lock that outlasts the wait is the other workstation's, never a
    // read-only archive.
    const QStringList righe = m_dati->ultimoErrore().split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), QStringLiteral("L'archivio \"%1\" è bloccato da un'altra postazione che lo sta usando: "
                                           "riprovare più tardi.")
                                .arg(QDir::toNativeSeparators(percorso)));
    QCOMPARE(righe.size(), 2);
    // SQLite's "database is locked" must come through on the second line: it is what tells a busy
    // archive from a protected one.
    QVERIFY2(righe.last().contains(QStringLiteral("locked")), qPrintable(righe.last()));
    QVERIFY(!m_dati->ultimoErrore().contains(QStringLiteral("sola lettura")));
    q.exec(QStringLiteral("ROLLBACK"));
    q.finish();
    // In exclusive locking mode a ROLLBACK ends the transaction but keeps the lock on the file;
    // only closing the connection gives it up, and the opening below needs it free.
    altra.close();
    altra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("altra"));
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
}

void TestDatiStile::nonRicreaUnArchivioEsistente()
{
    const QString standards = PercorsoArchivio(gConfig->Archivi, TipoArchivio::Standards);
    const qint64 dimensione = QFileInfo(standards).size();
    // Leaves a folder with some archives and one missing, the case in which creating a new set
    // would be most harmful.
    QFile::remove(PercorsoArchivio(gConfig->Archivi, TipoArchivio::Lookups));
    QString errore;
    QVERIFY(!CreaNuovoArchivio(gConfig->Archivi, &errore));
    QVERIFY(errore.contains(QStringLiteral("esiste già")));
    QCOMPARE(QFileInfo(standards).size(), dimensione);
    // The refusal covers the whole set: the missing file is not filled in with an empty one beside
    // the existing data.
    QVERIFY(!QFileInfo::exists(PercorsoArchivio(gConfig->Archivi, TipoArchivio::Lookups)));
    // A folder with an incomplete set still counts as having an archive.
    QVERIFY(!CartellaSenzaArchivio(gConfig->Archivi));
}

namespace {
// Two workstations opening the same shared file for the first time with a
// new program version: the second one waits for the lock while the first
// upgrades the file, and must then find it done.
struct Attesa {
    // All three start at zero, so each acquire waits for its release. The other thread releases
    // bloccoPreso when it holds the lock and fatto when its upgrade is over; the busy handler
    // releases inAttesa when this side has run into the lock.
    QSemaphore bloccoPreso, inAttesa, fatto;
};

// Busy handler called by SQLite when a lock stands in the way; volte counts the earlier calls for
// the same lock. A result other than zero means try again, zero makes the statement fail as busy.
int quandoOccupato(void *dati, int volte)
{
    auto *a = static_cast<Attesa *>(dati);
    // Only the first call hands over to the other thread and then sleeps until it has finished.
    // The retry that follows therefore finds the lock free and the file already upgraded.
    if (volte == 0) {
        a->inAttesa.release();
        a->fatto.acquire();
    }
    return volte < 1000 ? 1 : 0;
}

// Qt ties a connection to the thread that created it, so each thread calls this itself, with a
// name of its own. The caller has to drop its handle before removing that name.
QSqlDatabase apriFile(const QString &nome, const QString &percorso)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    db.setDatabaseName(percorso);
    if (db.open())
        RegistraFunzioniItaliane(db);
    return db;
}
}

// The file starts out missing and is created empty by the first connection. The semaphores then
// force one order: the other thread takes the lock, this one runs into it, the other lets go and
// upgrades, this one resumes. Without them the two upgrades might simply follow one another and
// prove nothing.
void TestDatiStile::aggiornamentoContemporaneo()
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("LookupsTQ.mdb"));
    Attesa attesa;
    bool okAltra = false;
    QString erroreAltra;
    std::unique_ptr<QThread> altra(QThread::create([&] {
        {
            QSqlDatabase b = apriFile(QStringLiteral("altraPostazione"), percorso);
            QSqlQuery q(b);
            q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            attesa.bloccoPreso.release();
            // This workstation is now waiting for the lock.
            attesa.inAttesa.acquire();
            // The lock is exchanged for the real upgrade while the main thread sleeps in the busy
            // handler, so AggiornaStruttura() meets no rival here.
            q.exec(QStringLiteral("ROLLBACK"));
            q.finish();
            okAltra = AggiornaStruttura(b, TipoArchivio::Lookups, &erroreAltra);
            b.close();
        }
        // Outside the inner block, once b and q are gone; removing a connection still in use would
        // draw a warning from Qt.
        QSqlDatabase::removeDatabase(QStringLiteral("altraPostazione"));
        attesa.fatto.release();
    }));
    {
        QSqlDatabase a = apriFile(QStringLiteral("questaPostazione"), percorso);
        QVERIFY(a.isOpen());
        // The driver's handle is a QVariant holding an sqlite3 pointer, and data() gives the
        // address of that pointer, hence the extra level of indirection.
        sqlite3 *handle = *static_cast<sqlite3 *const *>(a.driver()->handle().data());
        // SQLite keeps one busy handler per connection, so this replaces the wait that Qt set when
        // it opened the file and must come after the opening.
        sqlite3_busy_handler(handle, quandoOccupato, &attesa);
        altra->start();
        // Without this wait the upgrade below could start before the lock is taken and never reach
        // the handler.
        attesa.bloccoPreso.acquire();
        QString errore;
        const bool ok = AggiornaStruttura(a, TipoArchivio::Lookups, &errore);
        // The thread writes okAltra and erroreAltra, so they may be read only after it has ended.
        altra->wait();
        QVERIFY2(okAltra, qPrintable(erroreAltra));
        QVERIFY2(ok, qPrintable(errore));
        QSqlQuery q(a);
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        // Both upgrades reported success, and the version must be the current one, whichever of
        // them did the work.
        QCOMPARE(q.value(0).toInt(), VersioneSchema(TipoArchivio::Lookups));
        q.finish();
        a.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("questaPostazione"));
}

void TestDatiStile::comuni_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("sigla");
    QTest::addColumn<QString>("regione");
    QTest::addColumn<QString>("codice");
    QTest::newRow("apostrofo") << "Sant'Angelo d'Alife" << "Sant'Angelo d'Alife" << "CE" << "Campania" << "I273";
    QTest::newRow("minuscole") << "l'aquila" << "L'Aquila" << "AQ" << "Abruzzo" << "A345";
    QTest::newRow("accento mancante") << "  FORLI " << "Forlì" << "FC" << "Emilia-Romagna" << "D704";
    // The name belongs to two rows, one of them suppressed; the code M436 shows that the current
    // one was chosen.
    QTest::newRow("omonimo soppresso") << "Sovizzo" << "Sovizzo" << "VI" << "Veneto" << "M436";
}

void TestDatiStile::comuni()
{
    QFETCH(QString, digitato);
    QFETCH(QString, nome);
    QFETCH(QString, sigla);
    QFETCH(QString, regione);
    QFETCH(QString, codice);
    QVERIFY(m_dati->ApriConnessioni());
    // Goes from the typed text to the id and back to the official name, so "  FORLI " must return
    // as "Forlì": outer spaces, case and accents do not count in the search.
    const int id = m_dati->IDComuneDaNome(digitato);
    QVERIFY(id > 0);
    QString d, r, s;
    QVERIFY(m_dati->InfoComune(id, d, r, s));
    QCOMPARE(d, nome);
    QCOMPARE(s, sigla);
    QCOMPARE(r, regione);
    QCOMPARE(m_dati->CodiceCatastale(id), codice);
    QCOMPARE(m_dati->NomeComune2SiglaProvincia(digitato), sigla);
}

void TestDatiStile::comuneSenzaProvincia()
{
    QVERIFY(m_dati->ApriConnessioni());
    QSqlQuery q(m_dati->cnStandards());
    // Province 0 means none. The doubled apostrophe is how SQL writes a single one inside a quoted
    // text.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Comuni (Descrizione, IDProvincia) VALUES ('Borgo Nuovo d''Oltremare', 0)")));
    const int id = q.lastInsertId().toInt();
    // Filled beforehand so that an output left untouched would show: province and region must be
    // emptied, not merely skipped.
    QString d = QStringLiteral("x"), r = QStringLiteral("x"), s = QStringLiteral("x");
    QVERIFY(m_dati->InfoComune(id, d, r, s));
    QCOMPARE(d, QStringLiteral("Borgo Nuovo d'Oltremare"));
    QCOMPARE(s, QString());
    QCOMPARE(r, QString());
    QCOMPARE(m_dati->IDComuneDaNome(QStringLiteral("borgo nuovo d'oltremare")), id);
    QCOMPARE(m_dati->NomeComune2SiglaProvincia(QStringLiteral("Borgo Nuovo d'Oltremare")), QString());
    QString n1, n2, n3;
    // A municipality without a province is still found; an unknown id is not, and the return value
    // is what tells the two apart.
    QVERIFY(!m_dati->InfoComune(999999, n1, n2, n3));
    QCOMPARE(m_dati->InfoRegione(8), QStringLiteral("Emilia-Romagna"));
    QCOMPARE(m_dati->InfoRegione(99), QString());
    QCOMPARE(m_dati->Provincia2Regione(40), 8);
    // Unknown keys give neutral values: 0 where an id is returned, an empty string where a text
    // is.
    QCOMPARE(m_dati->Provincia2Regione(999), 0);
    QCOMPARE(m_dati->IDProvincia2Sigla(1), QStringLiteral("TO"));
    QCOMPARE(m_dati->IDProvincia2Sigla(999), QString());
    // The completion list holds every name once, in Italian order.
    const QStringList nomi = m_dati->NomiComuni();
    QVERIFY(nomi.contains(QStringLiteral("Borgo Nuovo d'Oltremare")));
    // Sovizzo has a current row and a suppressed one but is offered once, without a province.
    QCOMPARE(nomi.count(QStringLiteral("Sovizzo")), 1);
}

void TestDatiStile::comuniOmonimi_data()
{
    QTest::addColumn<QString>("digitato");
    // An id of 0 has two meanings, told apart by omonimi: a filled list means the name is
    // ambiguous and gives the choices, an empty one means that nothing matches.
    QTest::addColumn<int>("id");                // 0: none
    QTest::addColumn<QString>("sigla");
    QTest::addColumn<QStringList>("omonimi");
    const QStringList castro{QStringLiteral("Castro (BG)"), QStringLiteral("Castro (LE)")};
    QTest::newRow("nome unico") << "Forlì" << 3493 << "FC" << QStringList();
    QTest::newRow("con la provincia") << "Castro (LE)" << 9669 << "LE" << QStringList();
    QTest::newRow("l'altra provincia") << "Castro (BG)" << 2196 << "BG" << QStringList();
    QTest::newRow("minuscole") << "castro (le)" << 9669 << "LE" << QStringList();
    QTest::newRow("senza spazio") << "Castro(LE)" << 9669 << "LE" << QStringList();
    // Spaces do not count around the name, before the parenthesis or inside it.
    QTest::newRow("spazi dentro e attorno") << "  Castro  ( le )  " << 9669 << "LE" << QStringList();
    QTest::newRow("accenti e maiuscole") << "SAN TEODORO (ss)" << 7863 << "SS" << QStringList();
    QTest::newRow("senza provincia, ambiguo") << "Castro" << 0 << "" << castro;
    QTest::newRow("ambiguo, minuscole") << " castro " << 0 << "" << castro;
    QTest::newRow("ambiguo, due parole") << "San Teodoro" << 0 << "" << QStringList{"San Teodoro (ME)", "San Teodoro (SS)"};
    // MI is a real province but has no Castro: the name is not quietly matched to one of the other
    // two.
    QTest::newRow("provincia sbagliata") << "Castro (MI)" << 0 << "" << QStringList();
    QTest::newRow("provincia inesistente") << "Castro (QQ)" << 0 << "" << QStringList();
    // Current once, suppressed elsewhere: the current one, as always.
    QTest::newRow("omonimo soppresso") << "Sovizzo" << 9839 << "VI" << QStringList();
    QTest::newRow("omonimo soppresso con provincia") << "Sovizzo (VI)" << 9839 << "VI" << QStringList();
    QTest::newRow("soppresso, indicato con la provincia") << "Armo (TN)" << 404 << "TN" << QStringList();
    // The same name as the row above, read differently: bare, it means the current municipality
    // 405; with "(TN)" it reaches the suppressed one, 404.
    QTest::newRow("soppresso, nome nudo") << "Armo" << 405 << "IM" << QStringList();
    // Parentheses that hold no province are part of the name.
    QTest::newRow("stato con parentesi") << "Isole Cook (NZ)" << 10045 << "" << QStringList();
}

void TestDatiStile::comuniOmonimi()
{
    QFETCH(QString, digitato);
    QFETCH(int, id);
    QFETCH(QString, sigla);
    QFETCH(QStringList, omonimi);
    QVERIFY(m_dati->ApriConnessioni());
    // Both outputs start with a dummy value, to show that the call clears them even when it has
    // nothing to report.
    QString errore = QStringLiteral("x");
    QStringList trovati{QStringLiteral("x")};
    QCOMPARE(m_dati->IDComuneDaNome(digitato, &errore, &trovati), id);
    // Neither an ambiguous name nor an unknown one is an error: errore stays empty and the answer
    // lies in the id and the list.
    QCOMPARE(errore, QString());
    QCOMPARE(trovati, omonimi);
    // The two outputs are optional, and leaving them out must not change the answer.
    QCOMPARE(m_dati->IDComuneDaNome(digitato), id);
    QCOMPARE(m_dati->NomeComune2SiglaProvincia(digitato), sigla);
}

void TestDatiStile::elencoComuniOmonimi()
{
    QVERIFY(m_dati->ApriConnessioni());
    const QStringList nomi = m_dati->NomiComuni();
    // Every current homonym once per province, never bare.
    for (const char *nome : {"Calliano", "Castro", "Livo", "Peglio", "Samone", "San Teodoro"})
        QVERIFY2(!nomi.contains(QString::fromUtf8(nome), Qt::CaseInsensitive), nome);
    const QStringList forme{"Calliano (AT)", "Calliano (TN)", "Castro (BG)", "Castro (LE)", "Livo (CO)", "Livo (TN)",
                            "Peglio (CO)", "Peglio (PU)", "Samone (TN)", "Samone (TO)", "San Teodoro (ME)", "San Teodoro (SS)"};
    for (const QString &forma : forme)
        QCOMPARE(nomi.count(forma), 1);
    // The forms of one name stand next to each other, ordered by province: BG comes just before
    // LE.
    QCOMPARE(nomi.indexOf(QStringLiteral("Castro (LE)")), nomi.indexOf(QStringLiteral("Castro (BG)")) + 1);
    // Each entry gives back a municipality, the homonyms their own.
    for (const QString &forma : forme)
        QCOMPARE(m_dati->NomeComuneDaMostrare(m_dati->IDComuneDaNome(forma)), forma);
    // The rest as before: once each, Italian order throughout.
    QCOMPARE(nomi.count(QStringLiteral("Sovizzo")), 1);
    QVERIFY(nomi.contains(QStringLiteral("Forlì")));
    QVERIFY(nomi.contains(QStringLiteral("Isole Cook (NZ)")));
    // Neighbours may have equal keys, since names that differ only in accents or case share one;
    // hence <= and not <.
    for (qsizetype i = 1; i < nomi.size(); ++i)
        QVERIFY2(ChiaveConfrontoItaliana(nomi.at(i - 1)) <= ChiaveConfrontoItaliana(nomi.at(i)),
                 qPrintable(nomi.at(i - 1) + QStringLiteral(" / ") + nomi.at(i)));
    QStringList voci;
    QVERIFY(m_dati->VociComune(QStringLiteral(" castro "), voci));
    QCOMPARE(voci, (QStringList{"Castro (BG)", "Castro (LE)"}));
    // The same list is passed again and must hold only the new result: the call replaces its
    // content instead of adding to it.
    QVERIFY(m_dati->VociComune(QStringLiteral("forli"), voci));
    QCOMPARE(voci, QStringList{"Forlì"});
}

void TestDatiStile::nomeComuneDaMostrare_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("mostrato");
    QTest::newRow("nome unico") << 3493 << "Forlì";
    QTest::newRow("omonimo") << 9669 << "Castro (LE)";
    QTest::newRow("l'altro omonimo") << 2196 << "Castro (BG)";
    QTest::newRow("corrente con omonimo soppresso") << 9839 << "Sovizzo";
    // Being suppressed does not by itself add the province: with no homonym the bare name already
    // leads back to this id.
    QTest::newRow("soppresso senza omonimi") << 2 << "Abbadia Sopra Adda";
    // The suppressed one is told by its province, not taken for the current one.
    QTest::newRow("soppresso di altra provincia") << 404 << "Armo (TN)";
    QTest::newRow("corrente con omonimo soppresso altrove") << 405 << "Armo";
    QTest::newRow("stato") << 10045 << "Isole Cook (NZ)";
    // An id that is not in the archive gives an empty text, and the test then skips the way back.
    QTest::newRow("inesistente") << 999999 << "";
}

// What an editor shows for a stored id gives back that id when typed again.
void TestDatiStile::nomeComuneDaMostrare()
{
    QFETCH(int, id);
    QFETCH(QString, mostrato);
    QVERIFY(m_dati->ApriConnessioni());
    QCOMPARE(m_dati->NomeComuneDaMostrare(id), mostrato);
    if (!mostrato.isEmpty())
        QCOMPARE(m_dati->IDComuneDaNome(mostrato), id);
}

void TestDatiStile::confrontoItaliano_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("uguali");
    QTest::newRow("È e") << "È" << "e" << true;
    QTest::newRow("è È") << "è" << "È" << true;
    QTest::newRow("D'Amico") << "D'Amico" << "d'amico" << true;
    // The curved apostrophe that word processors insert counts as the straight one.
    QTest::newRow("apostrofo tipografico") << "D’Amico" << "d'amico" << true;
    QTest::newRow("Nicolò") << "NICOLO" << "Nicolò" << true;
    QTest::newRow("diversi") << "Rossi" << "Russo" << false;
    QTest::newRow("maiuscole") << "ROSSI" << "rossi" << true;
    QTest::newRow("prefisso") << "Ross" << "Rossi" << false;
    // The accent here is a character of its own after the "e", so the two texts have different
    // lengths and must still be equal.
    QTest::newRow("accento combinante in coda") << "Rosse" << QString("Rosse") + QChar(0x0301) << true;
    // The texts part only at the last letter, after a run of plain characters: a shortcut for
    // unaccented text must not decide too early.
    QTest::newRow("accento dopo un prefisso uguale") << "Perche" << "perché" << true;
}

void TestDatiStile::confrontoItaliano()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, uguali);
    QVERIFY(m_dati->ApriConnessioni());
    QSqlQuery q(m_dati->cnCartellaClinica());
    // Tests two separate mechanisms with one statement, the ITALIANO collation and the LIKE
    // operator, which have to agree. A pattern without wildcards makes LIKE a comparison of the
    // whole text.
    q.prepare(QStringLiteral("SELECT ? = ? COLLATE ITALIANO, ? LIKE ?"));
    q.addBindValue(a);
    q.addBindValue(b);
    // The operands are swapped for LIKE, so b is the text and a the pattern: for the last row,
    // 'perché' LIKE 'Perche'.
    q.addBindValue(b);
    q.addBindValue(a);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toBool(), uguali);
    QCOMPARE(q.value(1).toBool(), uguali);
}

void TestDatiStile::likeConEscape()
{
    QVERIFY(m_dati->ApriConnessioni());
    QSqlQuery q(m_dati->cnStandards());
    // "è" finds "È" and the like; % and _ typed by the user are plain characters.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Stati (Descrizione) VALUES ('Isola_50%')")));
    // Left as wildcards, "_orlì" would find Forlì and "%" every row; escaped, they look for those
    // very characters and find none.
    const struct { QString cerca; int attesi; } casi[] = {
        {QStringLiteral("forlì"), 1},
        {QStringLiteral("FORLI"), 1},
        {QStringLiteral("_orlì"), 0},
        {QStringLiteral("%"), 0},
    };
    for (const auto &c : casi) {
        // The doubled backslash is C++ notation: SQLite receives a single one as its escape
        // character, the one EscapeLike() has to put before the special characters.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Comuni WHERE Descrizione LIKE ? ESCAPE '\\'"));
        q.addBindValue(EscapeLike(c.cerca));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), c.attesi);
    }
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Stati WHERE Descrizione LIKE ? ESCAPE '\\'"));
    // The final % is added after the escaping, so it stays a wildcard while the underscore does
    // not: the pattern finds "Isola_50%" by its beginning.
    q.addBindValue(EscapeLike(QStringLiteral("isola_5")) + QLatin1Char('%'));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Stati WHERE Descrizione LIKE ? ESCAPE '\\'"));
    // Only the pattern can hold wildcards: the underscore in the stored name does not match the X.
    q.addBindValue(EscapeLike(QStringLiteral("isolaX5")) + QLatin1Char('%'));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

// Two programs on one archive folder see each other while their connections
// are open, and only then: a program that dies leaves a file nobody holds,
// which counts for nothing and goes.
void TestDatiStile::presenzaNellaCartella()
{
    const QString cartella = CartellaArchivi();
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    QVERIFY(!m_dati->IdPresenza().isEmpty());
    // Passing its own id leaves the caller out of the list; without it, as further down, both
    // connections are counted.
    QCOMPARE(PostazioniCollegate(cartella, m_dati->IdPresenza()).size(), 0);
    QVERIFY(PostazioneViva(cartella, m_dati->IdPresenza()));

    // A second object in the same process plays the other program, which is why the process number
    // expected below is this one's.
    TfrmDatiStile altro;
    QVERIFY2(altro.ApriConnessioni(), qPrintable(altro.ultimoErrore()));
    QVERIFY(altro.IdPresenza() != m_dati->IdPresenza());
    const QList<Postazione> viste = PostazioniCollegate(cartella, m_dati->IdPresenza());
    QCOMPARE(viste.size(), 1);
    QCOMPARE(viste.first().id, altro.IdPresenza());
    QCOMPARE(viste.first().processo, QCoreApplication::applicationPid());
    QVERIFY(!viste.first().computer.isEmpty());
    QVERIFY(viste.first().avvio.isValid());
    QVERIFY2(DescriviPostazioni(viste).startsWith(QStringLiteral("- computer \"%1\", utente \"").arg(viste.first().computer)),
             qPrintable(DescriviPostazioni(viste)));
    QCOMPARE(PostazioniCollegate(cartella).size(), 2);

    // Reopening keeps the id: what the program marked stays its own.
    const QString id = altro.IdPresenza();
    // Opened again without an explicit close in between, so the id has to survive the reopening as
    // well.
    QVERIFY(altro.ApriConnessioni());
    QCOMPARE(altro.IdPresenza(), id);
    QVERIFY(PostazioneViva(cartella, id));
    altro.ChiudiConnessioni();
    // Closing is enough to disappear: the object still exists, but its presence is no longer held.
    QVERIFY(!PostazioneViva(cartella, id));
    QCOMPARE(PostazioniCollegate(cartella, m_dati->IdPresenza()).size(), 0);

    // A program that died: its file stays, unlocked.
    const QString morto = cartella + QStringLiteral("/Postazioni/morto.lck");
    QVERIFY(ScriviFile(morto, R"({"computer":"ambulatorio2","utente":"segreteria","processo":4242})"));
    QVERIFY(!PostazioneViva(cartella, QStringLiteral("morto")));
    QCOMPARE(PostazioniCollegate(cartella, m_dati->IdPresenza()).size(), 0);
    // Reading the presences also clears away what a dead program left, so the file must be gone
    // after the calls above.
    QVERIFY(!QFileInfo::exists(morto));
    // Ids that could name a file elsewhere name nobody.
    QVERIFY(!PostazioneViva(cartella, QStringLiteral("../Archivi")));
    // An empty id is answered with a plain no.
    QVERIFY(!PostazioneViva(cartella, QString()));

    m_dati->ChiudiConnessioni();
    // Hidden files are listed as well, so nothing at all may remain after the last program has
    // closed.
    QCOMPARE(QDir(cartella + QStringLiteral("/Postazioni")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Another program replaced the archives while this one had them open (a
// restore renames the old files aside, a compaction puts a new file in
// place): this one knows, and refuses to write, in Italian.
void TestDatiStile::archiviSostituitiSottoIlProgramma_data()
{
    QTest::addColumn<bool>("rinominato");
    QTest::newRow("spostato altrove") << true;
    QTest::newRow("sostituito da un altro file") << false;
}

void TestDatiStile::archiviSostituitiSottoIlProgramma()
{
    QFETCH(bool, rinominato);
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    QVERIFY(!m_dati->ArchiviSostituiti());
    const QString percorso = PercorsoArchivio(CartellaArchivi(), TipoArchivio::CartellaClinica);
    // The copy is made first, while the archive is still at its path, and takes that path only
    // after the original has gone.
    QVERIFY(QFile::copy(percorso, percorso + QStringLiteral(".copia")));
    // In one case the open file lives on under another name, in the other it has lost its name
    // altogether. Looking for a renamed file would miss the second, so the file now at the path
    // has to be told from the open one.
    if (rinominato)
        QVERIFY(QFile::rename(percorso, percorso + QStringLiteral(".vecchio")));
    else
        QVERIFY(QFile::remove(percorso));
    QVERIFY(QFile::rename(percorso + QStringLiteral(".copia"), percorso));
    QVERIFY(m_dati->ArchiviSostituiti());

    // Not even into the file renamed aside, whose work would be lost with it.
    for (bool scrittura : {false, true}) {
        QString errore;
        // A new transaction for each way of starting, inizia() and iniziaScrittura(): both must
        // refuse at the start, before any statement runs.
        Transazione t(m_dati->cnCartellaClinica());
        QVERIFY(!(scrittura ? t.iniziaScrittura(&errore) : t.inizia(&errore)));
        QCOMPARE(errore, TestoArchiviSostituiti());
    }
    // A write that failed on its own says the same, first.
    QVERIFY(TestoErroreScrittura(QStringLiteral("attempt to write a readonly database"), m_dati->cnCartellaClinica())
                .startsWith(TestoArchiviSostituiti() + QLatin1Char('\n')));
    // Opened again, the program works on the files now in place.
    QVERIFY(m_dati->ApriConnessioni());
    // Reopening takes the files now at their paths as the reference, so the state of being
    // replaced ends here and transactions start again.
    QVERIFY(!m_dati->ArchiviSostituiti());
    QString errore;
    Transazione t(m_dati->cnCartellaClinica());
    QVERIFY2(t.inizia(&errore), qPrintable(errore));
}

// No window is created in these tests, so an application object without a graphical interface is
// enough.
QTEST_GUILESS_MAIN(TestDatiStile)
#include "tst_datistile.moc"
