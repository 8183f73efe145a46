#include "core/archivi/Archivio.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "platform/SqliteItaliano.h"
#include "AmbienteTest.h"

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
    void archivioBloccato();
    void nonRicreaUnArchivioEsistente();
    void aggiornamentoContemporaneo();
    void comuni_data();
    void comuni();
    void comuneSenzaProvincia();
    void confrontoItaliano_data();
    void confrontoItaliano();
    void likeConEscape();

private:
    QSqlQuery query(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    TfrmDatiStile *m_dati = nullptr;
};

void TestDatiStile::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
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
    q.next();
    return q;
}

void TestDatiStile::datiInizialiCompleti()
{
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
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
    QCOMPARE(z.value(0).toInt(), 0);
    QCOMPARE(z.value(1).toInt(), 1);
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
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM Comuni c JOIN Provincie p ON c.IDProvincia = p.IDProvincia")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() > 7800);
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
    QTest::addColumn<bool>("rimuovi");
    QTest::newRow("Standards mancante") << "Standards.mdb" << QByteArray() << true;
    QTest::newRow("archivio mancante") << "CartellaClinicaTQ.mdb" << QByteArray() << true;
    QTest::newRow("liste mancanti") << "LookupsTQ.mdb" << QByteArray() << true;
    QTest::newRow("file di testo") << "CartellaClinicaTQ.mdb" << QByteArray("Standard Jet DB non SQLite") << false;
    QTest::newRow("file vuoto") << "Standards.mdb" << QByteArray("") << false;
    QTest::newRow("SQLite di un altro programma") << "LookupsTQ.mdb" << QByteArray("sqlite") << false;
}

void TestDatiStile::rifiutaArchiviMancantiOEstranei()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, rimuovi);
    const QString percorso = gConfig->Archivi + QLatin1Char('/') + file;
    QVERIFY(QFile::remove(percorso));
    if (contenuto == "sqlite") {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("estraneo"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Altro (x)"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("estraneo"));
    } else if (!rimuovi) {
        QVERIFY(ScriviFile(percorso, contenuto));
    }
    const QByteArray prima = LeggiFile(percorso);
    QVERIFY(!m_dati->ApriConnessioni());
    QVERIFY(!m_dati->ultimoErrore().isEmpty());
    QVERIFY(!m_dati->Connesso());
    // Nothing created, nothing overwritten.
    QCOMPARE(QFileInfo::exists(percorso), !rimuovi);
    QCOMPARE(LeggiFile(percorso), prima);
}

void TestDatiStile::archivioBloccato()
{
    const QString percorso = PercorsoArchivio(gConfig->Archivi, TipoArchivio::CartellaClinica);
    QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altra"));
    altra.setDatabaseName(percorso);
    QVERIFY(altra.open());
    QSqlQuery blocco(altra);
    QVERIFY(blocco.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
    QVERIFY(blocco.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    TfrmDatiStile::ImpostaAttesaBlocco(100);
    QVERIFY(!m_dati->ApriConnessioni());
    TfrmDatiStile::ImpostaAttesaBlocco(10000);
    blocco.exec(QStringLiteral("ROLLBACK"));
    blocco.finish();
    altra.close();
    altra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("altra"));
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
}

void TestDatiStile::nonRicreaUnArchivioEsistente()
{
    const QString standards = PercorsoArchivio(gConfig->Archivi, TipoArchivio::Standards);
    const qint64 dimensione = QFileInfo(standards).size();
    QFile::remove(PercorsoArchivio(gConfig->Archivi, TipoArchivio::Lookups));
    QString errore;
    QVERIFY(!CreaNuovoArchivio(gConfig->Archivi, &errore));
    QVERIFY(errore.contains(QStringLiteral("esiste già")));
    QCOMPARE(QFileInfo(standards).size(), dimensione);
    QVERIFY(!QFileInfo::exists(PercorsoArchivio(gConfig->Archivi, TipoArchivio::Lookups)));
    QVERIFY(!CartellaSenzaArchivio(gConfig->Archivi));
}

namespace {
// Two workstations opening the same shared file for the first time with a
// new program version: the second one waits for the lock while the first
// upgrades the file, and must then find it done.
struct Attesa {
    QSemaphore bloccoPreso, inAttesa, fatto;
};

int quandoOccupato(void *dati, int volte)
{
    auto *a = static_cast<Attesa *>(dati);
    if (volte == 0) {
        a->inAttesa.release();
        a->fatto.acquire();
    }
    return volte < 1000 ? 1 : 0;
}

QSqlDatabase apriFile(const QString &nome, const QString &percorso)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    db.setDatabaseName(percorso);
    if (db.open())
        RegistraFunzioniItaliane(db);
    return db;
}
}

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
            q.exec(QStringLiteral("ROLLBACK"));
            q.finish();
            okAltra = AggiornaStruttura(b, TipoArchivio::Lookups, &erroreAltra);
            b.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("altraPostazione"));
        attesa.fatto.release();
    }));
    {
        QSqlDatabase a = apriFile(QStringLiteral("questaPostazione"), percorso);
        QVERIFY(a.isOpen());
        sqlite3 *handle = *static_cast<sqlite3 *const *>(a.driver()->handle().data());
        sqlite3_busy_handler(handle, quandoOccupato, &attesa);
        altra->start();
        attesa.bloccoPreso.acquire();
        QString errore;
        const bool ok = AggiornaStruttura(a, TipoArchivio::Lookups, &errore);
        altra->wait();
        QVERIFY2(okAltra, qPrintable(erroreAltra));
        QVERIFY2(ok, qPrintable(errore));
        QSqlQuery q(a);
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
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
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Comuni (Descrizione, IDProvincia) VALUES ('Borgo Nuovo d''Oltremare', 0)")));
    const int id = q.lastInsertId().toInt();
    QString d = QStringLiteral("x"), r = QStringLiteral("x"), s = QStringLiteral("x");
    QVERIFY(m_dati->InfoComune(id, d, r, s));
    QCOMPARE(d, QStringLiteral("Borgo Nuovo d'Oltremare"));
    QCOMPARE(s, QString());
    QCOMPARE(r, QString());
    QCOMPARE(m_dati->IDComuneDaNome(QStringLiteral("borgo nuovo d'oltremare")), id);
    QCOMPARE(m_dati->NomeComune2SiglaProvincia(QStringLiteral("Borgo Nuovo d'Oltremare")), QString());
    QString n1, n2, n3;
    QVERIFY(!m_dati->InfoComune(999999, n1, n2, n3));
    QCOMPARE(m_dati->InfoRegione(8), QStringLiteral("Emilia-Romagna"));
    QCOMPARE(m_dati->InfoRegione(99), QString());
    QCOMPARE(m_dati->Provincia2Regione(40), 8);
    QCOMPARE(m_dati->Provincia2Regione(999), 0);
    QCOMPARE(m_dati->IDProvincia2Sigla(1), QStringLiteral("TO"));
    QCOMPARE(m_dati->IDProvincia2Sigla(999), QString());
    // The completion list holds every name once, in Italian order.
    const QStringList nomi = m_dati->NomiComuni();
    QVERIFY(nomi.contains(QStringLiteral("Borgo Nuovo d'Oltremare")));
    QCOMPARE(nomi.count(QStringLiteral("Sovizzo")), 1);
}

void TestDatiStile::confrontoItaliano_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("uguali");
    QTest::newRow("È e") << "È" << "e" << true;
    QTest::newRow("è È") << "è" << "È" << true;
    QTest::newRow("D'Amico") << "D'Amico" << "d'amico" << true;
    QTest::newRow("apostrofo tipografico") << "D’Amico" << "d'amico" << true;
    QTest::newRow("Nicolò") << "NICOLO" << "Nicolò" << true;
    QTest::newRow("diversi") << "Rossi" << "Russo" << false;
    QTest::newRow("maiuscole") << "ROSSI" << "rossi" << true;
    QTest::newRow("prefisso") << "Ross" << "Rossi" << false;
    QTest::newRow("accento combinante in coda") << "Rosse" << QString("Rosse") + QChar(0x0301) << true;
    QTest::newRow("accento dopo un prefisso uguale") << "Perche" << "perché" << true;
}

void TestDatiStile::confrontoItaliano()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, uguali);
    QVERIFY(m_dati->ApriConnessioni());
    QSqlQuery q(m_dati->cnCartellaClinica());
    q.prepare(QStringLiteral("SELECT ? = ? COLLATE ITALIANO, ? LIKE ?"));
    q.addBindValue(a);
    q.addBindValue(b);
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
    const struct { QString cerca; int attesi; } casi[] = {
        {QStringLiteral("forlì"), 1},
        {QStringLiteral("FORLI"), 1},
        {QStringLiteral("_orlì"), 0},
        {QStringLiteral("%"), 0},
    };
    for (const auto &c : casi) {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Comuni WHERE Descrizione LIKE ? ESCAPE '\\'"));
        q.addBindValue(EscapeLike(c.cerca));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), c.attesi);
    }
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Stati WHERE Descrizione LIKE ? ESCAPE '\\'"));
    q.addBindValue(EscapeLike(QStringLiteral("isola_5")) + QLatin1Char('%'));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Stati WHERE Descrizione LIKE ? ESCAPE '\\'"));
    q.addBindValue(EscapeLike(QStringLiteral("isolaX5")) + QLatin1Char('%'));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDatiStile)
#include "tst_datistile.moc"
