/*
 * Tests that price lists in CSV form become a new drug catalogue, checked by querying the
 * resulting SQLite file directly instead of going through the program's own reader. Each test
 * starts from a temporary folder holding a sample catalogue, writes its lists into a subfolder and
 * runs the import. Successful runs are judged by row counts and values, failed ones by the exact
 * error text and by the catalogue staying byte for byte the same.
 */
#include "record/farmaci/ImportaAifa.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "CatalogoProva.h"
#include "AmbienteTest.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Must stay above kListaA, whose initialiser calls lista() and so reads this during static
// initialisation. The euro sign is spelled as its three UTF-8 bytes so that windows1252() can find
// and swap them.
const QByteArray kIntestazione =
    "Principio Attivo;Descrizione Gruppo;Denominazione e Confezione;Prezzo al pubblico \xe2\x82\xac;Titolare AIC;"
    "Codice AIC;Codice Gruppo Equivalenza;ATC\n";

QByteArray lista(const QByteArray &righe)
{
    return "Lista di trasparenza (dati fittizi)\n" + kIntestazione + righe;
}

// Covers a leading zero in the code, a quoted price with a thousands separator, a row of
// separators only, a missing price and a lower-case ATC code.
const QByteArray kListaA = lista(
    "FINZIONOLO;gruppo;XYZ*500MG 10 CPR;12,34;Laboratori Fittizi S.p.A.;012345678;G1;C09AA01\n"
    "FINZIONOLO;gruppo;XYZ*1000MG 10 CPR;\"1.234,50\";Laboratori Fittizi S.p.A.;12345679;G1;C09AA01\n"
    ";;;;;;;\n"
    "INVENTOLINA;gruppo;ABC 10 GOCCE;;Farmaceutica Immaginaria S.r.l.;23456789;G2;c09ba02\n");
} // namespace

class TestImportaAifa : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so no case sees a catalogue
    // changed by another.
    void init();
    void importa();
    void windows1252();
    void listaRotta_data();
    void listaRotta();

private:
    // Lists go under liste/ so that the checks on the files in the top folder see only the
    // catalogue.
    QString scrivi(const QString &nome, const QByteArray &contenuto);
    // Returns the first column of the first row as an integer. A failed query or an empty result
    // gives -1, so an expected 0 also proves that the table exists. A NULL value reads as 0.
    int conta(const QString &sql);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImportaAifa::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QString errore;
    QVERIFY2(ScriviCatalogoProva(m_dir->path(), &errore), qPrintable(errore));
}

QString TestImportaAifa::scrivi(const QString &nome, const QByteArray &contenuto)
{
    const QString percorso = m_dir->path() + QStringLiteral("/liste/") + nome;
    ScriviFile(percorso, contenuto);
    return percorso;
}

int TestImportaAifa::conta(const QString &sql)
{
    int n = -1;
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which otherwise warns that the connection is still in use. The name can then be reused
        // by the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("verifica"));
        db.setDatabaseName(PercorsoFarmaci(m_dir->path()));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            n = q.value(0).toInt();
        else
            qWarning() << sql << q.lastError().text();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
    return n;
}

void TestImportaAifa::importa()
{
    const QString a = scrivi(QStringLiteral("classe_a.csv"), kListaA);
    const QString h = scrivi(QStringLiteral("classe_h.csv"),
                             lista("IMMAGINASONE;g;OSPEDALINA 1 FL;99;Farmaceutica Immaginaria S.r.l.;34567890;G3;\n"
                                   "FINZIONOLO;g;XYZ*1000MG 10 CPR;1234,5;Laboratori Fittizi S.p.A.;12345679;G1;C09AA01\n"));
    EsitoImportazione esito;
    QString errore;
    QVERIFY2(ImportaListeAifa(m_dir->path(), {{a, QStringLiteral("A")}, {h, QStringLiteral("H")}}, &esito, &errore),
             qPrintable(errore));
    // Three distinct codes come from the first list and one new one from the second; 12345679 is
    // in both and counts once. The row of bare separators adds nothing.
    QCOMPARE(esito.farmaci, 4);
    QCOMPARE(esito.principi, 3);
    QCOMPARE(esito.ditte, 2);
    // The test catalogue's own products are gone: the file was replaced whole.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Farmaci")), 4);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Farmaci WHERE CodiceProdotto = 1001")), 0);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"Note Generiche\"")), 0);
    // Prices are stored as integers in ten-thousandths: 12,34 becomes 123400. The code 012345678
    // is found without its leading zero.
    QCOMPARE(conta(QStringLiteral("SELECT Prezzo FROM Farmaci WHERE CodiceProdotto = 12345678")), 123400);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Farmaci WHERE CodiceProdotto = 23456789 AND Prezzo IS NULL "
                                  "AND ATCGMP = 'C09BA02' AND Classe = 'A'")),
             1);
    // Listed in both: the last list wins.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Farmaci WHERE CodiceProdotto = 12345679 AND Classe = 'H' "
                                  "AND Prezzo = 12345000")),
             1);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Farmaci WHERE TipoFarmaco = '1' AND InCommercio = 'S' "
                                  "AND DescrizioneRicerca = LOWER(Descrizione)")),
             4);
    // Inner joins drop a drug whose ingredient or company code has no match, so 4 means that every
    // reference resolves.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Farmaci f JOIN \"Principi Attivi\" p ON p.Codice = f.PrincipioAttivo "
                                  "JOIN \"Ditte Produttrici\" d ON d.CodiceDitta = f.DittaProduttrice")),
             4);
    // Every level down to each code, the levels above marked as having entries below.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"ATC GMP\"")), 14 + 7);
    // C, C09, C09A, C09AA, C09B and C09BA; the groups without drugs stay unmarked.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"ATC GMP\" WHERE Intermedio = 1")), 6);
    QCOMPARE(conta(QStringLiteral("SELECT Intermedio FROM \"ATC GMP\" WHERE Codice = 'C09AA01'")), 0);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"ATC GMP\" WHERE Codice = 'C09BA02' AND Descrizione = 'INVENTOLINA'")), 1);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Regioni")), 20);
    // Nothing left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Farmaci.mdb")});
}

void TestImportaAifa::windows1252()
{
    QByteArray testo = lista("PRINCIPIO;g;CITT\xc0 5MG;7,00;Ditta Societ\xe0;45678901;G;N02BE01\n");
    // With the euro sign as the single byte 0x80 and accented letters as 0xC0 and 0xE0, the text
    // is not valid UTF-8, so the header and names match only if it is decoded as Windows-1252.
    testo.replace("\xe2\x82\xac", "\x80");
    const QString a = scrivi(QStringLiteral("a.csv"), testo);
    QString errore;
    QVERIFY2(ImportaListeAifa(m_dir->path(), {{a, QStringLiteral("A")}}, nullptr, &errore), qPrintable(errore));
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Farmaci WHERE Descrizione = 'CITTÀ 5MG' AND Prezzo = 70000")), 1);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"Ditte Produttrici\" WHERE RagioneSociale = 'Ditta Società'")), 1);
}

void TestImportaAifa::listaRotta_data()
{
    // Each row pairs a list's bytes with the reason expected at the end of the error message.
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QString>("motivo");
    QByteArray senzaTitolare = kListaA;
    senzaTitolare.replace("Titolare AIC", "Titolare");
    QTest::newRow("colonna mancante") << senzaTitolare << "manca la colonna \"Titolare AIC\".";
    QTest::newRow("nessuna intestazione") << QByteArray("a;b;c\n1;2;3\n") << "manca la colonna \"Codice AIC\".";
    QTest::newRow("codice AIC non numerico")
        << lista("P;g;NOME;1,00;D;12A45;G;\n") << "riga 3, colonna \"Codice AIC\": valore \"12A45\" non valido.";
    QTest::newRow("prezzo non numerico")
        << lista("P;g;NOME;1,00;D;1;G;\nP;g;NOME2;dodici;D;2;G;\n")
        << "riga 4, colonna \"Prezzo al pubblico €\": valore \"dodici\" non valido.";
    QTest::newRow("ATC non valido") << lista("P;g;NOME;1,00;D;1;G;C0-9\n") << "riga 3, colonna \"ATC\": valore \"C0-9\" non valido.";
    QTest::newRow("riga corta") << lista("P;g;NOME;1,00\n") << "la riga 3 ha 4 colonne invece di 8.";
    QTest::newRow("nome vuoto") << lista("P;g;;1,00;D;1;G;\n") << "riga 3, colonna \"Denominazione e Confezione\": valore \"\" non valido.";
    QTest::newRow("nessun farmaco") << lista("") << "non contiene alcun farmaco.";
    QTest::newRow("virgolette aperte") << lista("P;g;\"NOME;1,00;D;1;G;\n") << "Riga 3: virgolette aperte e mai chiuse.";
}

void TestImportaAifa::listaRotta()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(QString, motivo);
    // The valid list comes first, so the failure arises after a usable list and must still leave
    // the catalogue untouched.
    const QString buona = scrivi(QStringLiteral("buona.csv"), kListaA);
    const QString rotta = scrivi(QStringLiteral("rotta.csv"), contenuto);
    const QByteArray prima = LeggiFile(PercorsoFarmaci(m_dir->path()));
    QString errore;
    QVERIFY(!ImportaListeAifa(m_dir->path(), {{buona, QStringLiteral("A")}, {rotta, QStringLiteral("H")}}, nullptr, &errore));
    // Passing both values to one arg() call keeps a percent sign in the path from being taken as a
    // placeholder.
    QCOMPARE(errore, QStringLiteral("Il file \"%1\" non è una lista AIFA dei farmaci utilizzabile: %2")
                         .arg(QDir::toNativeSeparators(rotta), motivo));
    QCOMPARE(LeggiFile(PercorsoFarmaci(m_dir->path())), prima);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Farmaci.mdb")});
}

QTEST_MAIN(TestImportaAifa)
#include "tst_importaaifa.moc"
