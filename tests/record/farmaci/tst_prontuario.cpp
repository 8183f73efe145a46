/*
 * Checks the drug-reference lookups and record decoders against a small SQLite catalogue that is
 * written once into a temporary directory. The setup slot writes and opens the catalogue, the
 * database tests then share that one connection, and the cleanup slot releases it while the
 * directory still exists. The decoders of fixed-width records, doses and node texts are called on
 * literals and touch no database. A slot with a _data companion runs once for each row the
 * companion adds, so a new case normally means a new row. Expected lists are compared element by
 * element, order included.
 */
#include "record/farmaci/Prontuario.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "CatalogoProva.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Codici = QList<qint64>;
// addColumn and QFETCH carry values by meta-type, so this type must be declared before it can be a
// test column. Codici needs no such line because Qt handles a QList of a known type by itself.
Q_DECLARE_METATYPE(ListaFarmaci)

class TestProntuario : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void ricerche_data();
    void ricerche();
    void codiceTipoFarmaco();
    void ricetta_data();
    void ricetta();
    void primoLivello();
    void figliATC_data();
    void figliATC();
    void codiceNodo_data();
    void codiceNodo();
    void percorsoATC_data();
    void percorsoATC();
    void infoFarmacoTabella_data();
    void infoFarmacoTabella();
    void notaBreve_data();
    void notaBreve();
    void regionale_data();
    void regionale();
    void doping();
    void dosi();
    void testoDose_data();
    void testoDose();

private:
    // Removed from disk when the test object is destroyed, which comes after cleanupTestCase has
    // closed the catalogue inside it.
    QTemporaryDir m_dir;
    // A handle to the named connection, not the connection itself. It has to be let go before the
    // name can be removed.
    QSqlDatabase m_db;
};

// Runs before every other slot. A failure here makes Qt Test skip the remaining tests, so they can
// rely on an open m_db without checking it.
void TestProntuario::initTestCase()
{
    QString errore;
    QVERIFY2(ScriviCatalogoProva(m_dir.path(), &errore), qPrintable(errore));
    // The connection has its own name, so the default connection stays unset and the functions
    // under test must work on the handle they are given.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prontuario"));
    m_db.setDatabaseName(PercorsoFarmaci(m_dir.path()));
    // Connect options take effect only when set before open(). Opened read-only, the catalogue
    // cannot be altered by one test and so spoil the expected rows of the next.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(m_db.open());
}

void TestProntuario::cleanupTestCase()
{
    m_db.close();
    // Overwriting the member drops its reference to the connection. Without this step
    // removeDatabase would warn that the connection is still in use and leave its queries
    // unusable.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("prontuario"));
}

// Each row fills the whole search request, including the values its kind of list does not use,
// which stay empty or 0. Order matters: the name list gives 1003 before 1001, while the ATC list
// for C gives 1001 before 1003. Rows ending in "tutti" repeat a search with the on-sale filter
// off, which is what brings in 1002.
void TestProntuario::ricerche_data()
{
    QTest::addColumn<ListaFarmaci>("lista");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atc");
    QTest::addColumn<qint64>("chiave");
    QTest::addColumn<QString>("nota");
    QTest::addColumn<bool>("commercio");
    QTest::addColumn<Codici>("attesi");
    const auto N = ListaFarmaci::Nome;
    // The key is written 0LL because the row checks the type of each value against its column: a
    // plain 0 is an int and would not match qint64.
    QTest::newRow("nome vuoto, in commercio") << N << "1" << "" << "" << 0LL << "" << true << Codici{1006, 1003, 1008, 1007, 1001};
    QTest::newRow("nome vuoto, tutti") << N << "1" << "" << "" << 0LL << "" << false << Codici{1006, 1003, 1008, 1007, 1002, 1001};
    QTest::newRow("nome, in commercio") << N << "1" << "xyz" << "" << 0LL << "" << true << Codici{1001};
    QTest::newRow("nome, tutti") << N << "1" << "XyZ" << "" << 0LL << "" << false << Codici{1002, 1001};
    // Together with the next row this shows that the match is anchored at the start of the name
    // and that leading spaces count: two spaces and "sp" find 1006, "sp" alone finds nothing.
    QTest::newRow("spazi iniziali tenuti") << N << "1" << "  sp" << "" << 0LL << "" << true << Codici{1006};
    QTest::newRow("senza gli spazi non trova") << N << "1" << "sp" << "" << 0LL << "" << true << Codici{};
    QTest::newRow("percento letterale") << N << "2" << "10%" << "" << 0LL << "" << true << Codici{1004};
    // Were % passed through as a LIKE wildcard, this row would return the same six products as the
    // empty name. In the next row an unescaped underscore would match the % of 1004.
    QTest::newRow("percento non jolly") << N << "1" << "%" << "" << 0LL << "" << false << Codici{};
    QTest::newRow("trattino basso non jolly") << N << "2" << "10_" << "" << 0LL << "" << true << Codici{};
    QTest::newRow("parafarmaci") << N << "2" << "" << "" << 0LL << "" << true << Codici{1004};
    QTest::newRow("omeopatici") << N << "3" << "" << "" << 0LL << "" << true << Codici{1005};
    const auto A = ListaFarmaci::ATC;
    QTest::newRow("primo livello, in commercio") << A << "" << "" << "C" << 0LL << "" << true << Codici{1001, 1003};
    QTest::newRow("primo livello, tutti") << A << "" << "" << "C" << 0LL << "" << false << Codici{1002, 1001, 1003};
    // Branch and name text apply together here, so a product must satisfy both to be listed.
    QTest::newRow("ramo e nome") << A << "" << "xyz5" << "C09AA" << 0LL << "" << false << Codici{1001};
    QTest::newRow("foglia") << A << "" << "" << "C09BA02" << 0LL << "" << false << Codici{1003};
    QTest::newRow("GMP") << A << "" << "" << "1" << 0LL << "" << true << Codici{1008};
    QTest::newRow("principio, in commercio") << ListaFarmaci::Principio << "" << "" << "" << 1LL << "" << true << Codici{1001};
    QTest::newRow("principio, tutti") << ListaFarmaci::Principio << "" << "" << "" << 1LL << "" << false << Codici{1002, 1001};
    QTest::newRow("ditta") << ListaFarmaci::Ditta << "" << "" << "" << 2LL << "" << true << Codici{1004, 1003, 1005};
    QTest::newRow("nota, in commercio") << ListaFarmaci::Nota << "" << "" << "" << 0LL << "001" << true << Codici{1001};
    QTest::newRow("nota, tutti") << ListaFarmaci::Nota << "" << "" << "" << 0LL << "001" << false << Codici{1002, 1001};
}

void TestProntuario::ricerche()
{
    QFETCH(ListaFarmaci, lista);
    QFETCH(QString, tipo);
    QFETCH(QString, testo);
    QFETCH(QString, atc);
    QFETCH(qint64, chiave);
    QFETCH(QString, nota);
    QFETCH(bool, commercio);
    QFETCH(Codici, attesi);
    // All fields are copied whatever the kind of list, so a search that wrongly looked at an
    // unrelated field would show up as a wrong result.
    RicercaFarmaci r;
    r.lista = lista;
    r.tipoFarmaco = tipo;
    r.testo = testo;
    r.atc = atc;
    r.chiave = chiave;
    r.nota = nota;
    r.soloInCommercio = commercio;
    QSqlQuery q(m_db);
    // Preparing and running are separate steps: the function leaves the statement ready in the
    // caller's query and the caller executes it. The loop below relies on the product code being
    // the first selected column.
    QVERIFY(PreparaRicercaFarmaci(q, r));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    Codici trovati;
    while (q.next())
        trovati << q.value(0).toLongLong();
    QCOMPARE(trovati, attesi);
}

// A zero-based index maps to a one-based code held as text. These are the same codes the name
// searches in ricerche pass as tipo.
void TestProntuario::codiceTipoFarmaco()
{
    QCOMPARE(CodiceTipoFarmaco(0), QStringLiteral("1"));
    QCOMPARE(CodiceTipoFarmaco(1), QStringLiteral("2"));
    QCOMPARE(CodiceTipoFarmaco(2), QStringLiteral("3"));
}

void TestProntuario::ricetta_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("richiesta");
    QTest::newRow("ricetta ripetibile") << "RR" << true;
    // The lookup of the code ignores case, so "rr" has to give the same answer as "RR".
    QTest::newRow("codice in minuscolo") << "rr" << true;
    QTest::newRow("NON RICHIESTA in maiuscolo") << "SR" << false;
    QTest::newRow("libera vendita") << "LV" << false;
    // A code not in the list, like an empty one, means no prescription is required; it is not
    // treated as an error.
    QTest::newRow("tipo assente dalla lista") << "ZZ" << false;
    QTest::newRow("nessun tipo") << "" << false;
}

void TestProntuario::ricetta()
{
    QFETCH(QString, tipo);
    QFETCH(bool, richiesta);
    QCOMPARE(RicettaRichiesta(LeggiTipiRicetta(m_db), tipo), richiesta);
}

void TestProntuario::primoLivello()
{
    // The same list goes through both calls. It holds 14 entries after the first and 1 after the
    // second, so the function must replace the content and not append to it.
    QList<VoceATC> voci;
    QVERIFY(PrimoLivelloATC(m_db, false, voci));
    QCOMPARE(voci.size(), 14);
    QCOMPARE(voci[2].codice, QStringLiteral("C"));
    // C is marked as intermediate because the catalogue has a child for it, C09, as figliATC also
    // expects.
    QVERIFY(voci[2].intermedio);
    QVERIFY(!voci[0].intermedio);
    QVERIFY(PrimoLivelloATC(m_db, true, voci));
    QCOMPARE(voci.size(), 1);
    QCOMPARE(voci[0].codice, QStringLiteral("1"));
}

// The lunghezza column is the length of a child's code, not of the parent's: 1 leads to 3, 3 to 4,
// 4 to 5 and 5 to 7. The steps are uneven, so a child's length cannot be had by adding one.
void TestProntuario::figliATC_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<int>("lunghezza");
    QTest::addColumn<QStringList>("figli");
    QTest::newRow("primo livello") << "C" << 3 << QStringList{"C09"};
    QTest::newRow("tre caratteri") << "C09" << 4 << QStringList{"C09A", "C09B"};
    QTest::newRow("quattro caratteri") << "C09A" << 5 << QStringList{"C09AA"};
    QTest::newRow("cinque caratteri") << "C09AA" << 7 << QStringList{"C09AA01"};
    // A lower-case parent is accepted, and the children come back in upper case as stored.
    QTest::newRow("minuscolo") << "c09b" << 5 << QStringList{"C09BA"};
    QTest::newRow("GMP") << "1" << 3 << QStringList{"1AA"};
    QTest::newRow("senza figli") << "A" << 3 << QStringList{};
}

void TestProntuario::figliATC()
{
    QFETCH(QString, codice);
    QFETCH(int, lunghezza);
    QFETCH(QStringList, figli);
    QCOMPARE(LunghezzaFigliATC(int(codice.size())), lunghezza);
    QList<VoceATC> voci;
    QVERIFY(FigliATC(m_db, codice, voci));
    QStringList trovati;
    for (const auto &v : voci)
        trovati << v.codice;
    QCOMPARE(trovati, figli);
}

void TestProntuario::codiceNodo_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("codice");
    // The code ends at the first " - ", so a description containing the same separator does not
    // lengthen it. A text without the separator, such as "@", comes back whole.
    QTest::newRow("nodo") << "C09 - Sostanze - fittizie" << "C09";
    QTest::newRow("senza descrizione") << "C09 - " << "C09";
    QTest::newRow("segnaposto") << "@" << "@";
}

void TestProntuario::codiceNodo()
{
    QFETCH(QString, testo);
    QFETCH(QString, codice);
    QCOMPARE(CodiceNodoATC(testo), codice);
}

void TestProntuario::percorsoATC_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QStringList>("livelli");
    QTest::newRow("sette caratteri") << "C09AA01" << QStringList{"C", "C09", "C09A", "C09AA", "C09AA01"};
    QTest::newRow("cinque caratteri, quattro livelli") << "C09AA" << QStringList{"C", "C09", "C09A", "C09AA"};
    // No level has six characters, so the path for C09AA0 ends at its five-character prefix C09AA.
    QTest::newRow("sei caratteri") << "C09AA0" << QStringList{"C", "C09", "C09A", "C09AA"};
    // The walk goes through prefixes of 1, 3, 4, 5 and 7 characters and stops at the first one the
    // catalogue lacks. C09X is missing, so the path keeps C and C09 and looks no deeper.
    QTest::newRow("livello mancante ferma") << "C09XA01" << QStringList{"C", "C09"};
    QTest::newRow("minuscolo") << "c09aa01" << QStringList{"C", "C09", "C09A", "C09AA", "C09AA01"};
    QTest::newRow("vuoto") << "" << QStringList{};
}

void TestProntuario::percorsoATC()
{
    QFETCH(QString, codice);
    QFETCH(QStringList, livelli);
    QStringList trovati;
    for (const auto &v : PercorsoATC(m_db, codice))
        trovati << v.codice;
    QCOMPARE(trovati, livelli);
}

// The number selects the list in which the code is looked up, and the same code can exist in
// several: P1 gives one text under 1 and another under 15. A missing code, the wrong list and a
// number past the last list all give an empty text.
void TestProntuario::infoFarmacoTabella_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("testo");
    QTest::newRow("0 regime") << 0 << "01" << "Regime SSN fittizio";
    QTest::newRow("1 prescrivibilità") << 1 << "P1" << "Prescrivibile dal medico";
    QTest::newRow("2 ricetta, spazi e minuscole") << 2 << " rr " << "Ricetta medica ripetibile";
    // A note whose description already contains the word "nota" yields its bare code; otherwise,
    // as for 003, the description itself is returned.
    QTest::newRow("3 nota con la parola nota") << 3 << "001" << "001";
    QTest::newRow("3 nota senza la parola") << 3 << "003" << "limitazioni alla prescrizione";
    QTest::newRow("4 tipo prodotto") << 4 << "T1" << "Specialità medicinale";
    QTest::newRow("5 contenitore") << 5 << "B1" << "Blister";
    QTest::newRow("6 obbligatorietà") << 6 << "O1" << "Obbligo fittizio";
    QTest::newRow("7 forma") << 7 << "CP" << "Compresse";
    QTest::newRow("9 stupefacenti") << 9 << "TA" << "Tabella A";
    QTest::newRow("10 temperatura") << 10 << "2" << "Da 2 a 8 gradi";
    QTest::newRow("11 particolare") << 11 << "PA" << "Particolarità fittizia";
    QTest::newRow("12 ritiro") << 12 << "R1" << "Revoca fittizia";
    QTest::newRow("13 via") << 13 << "O" << "Orale";
    QTest::newRow("14 unità") << 14 << "MG" << "milligrammi";
    QTest::newRow("15 dati") << 15 << "P1" << "dati della prescrivibilità";
    QTest::newRow("16 fonte") << 16 << "GU" << "Gazzetta Ufficiale";
    QTest::newRow("17 classe doping") << 17 << "S1" << "Stimolanti";
    QTest::newRow("18 nota doping") << 18 << "N01" << "Vietato in gara";
    QTest::newRow("19 PAO") << 19 << "12" << "12 mesi dopo l'apertura";
    QTest::newRow("codice assente: vuoto") << 0 << "99" << "";
    QTest::newRow("lista sbagliata: vuoto") << 1 << "01" << "";
    QTest::newRow("tipo oltre 19") << 20 << "01" << "";
}

void TestProntuario::infoFarmacoTabella()
{
    QFETCH(int, tipo);
    QFETCH(QString, codice);
    QFETCH(QString, testo);
    QCOMPARE(InfoFarmacoTabella(m_db, codice, tipo), testo);
}

void TestProntuario::notaBreve_data()
{
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<QString>("breve");
    // The short form is what precedes the colon, and a description without one is returned
    // unchanged.
    QTest::newRow("con due punti") << "Nota 001: farmaci" << "Nota 001";
    QTest::newRow("senza") << "Limitazioni" << "Limitazioni";
    QTest::newRow("aifa, regola") << "x" << "x";
}

void TestProntuario::notaBreve()
{
    QFETCH(QString, descrizione);
    QFETCH(QString, breve);
    QCOMPARE(DescrizioneNotaBreve(descrizione), breve);
    // These two checks use fixed input and simply repeat for each row. The leading word is dropped
    // in either case, the text is cut at the colon and trailing full stops are removed.
    QCOMPARE(TestoNotaAifa(QStringLiteral("NOTA 66: antinfiammatori")), QStringLiteral("66"));
    QCOMPARE(TestoNotaAifa(QStringLiteral("Nota 13 per le statine..")), QStringLiteral("13 per le statine"));
}

void TestProntuario::regionale_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("campi");  // data, regime, classe, prescrivibilità, ricetta, nota, prezzo, particolare
    // The record is cut by position: date 8, then flag S with regime 2 and class 2, then flag and
    // value for prescribability 2, prescription 2, note 3 and price 8, then 8 characters not
    // checked here, and a last flag with 2. The price 00012500 has three implied decimals, hence
    // 12,500. The class keeps its padding, "A ".
    QTest::newRow("completo") << "20240115S01A SP1SRRS001S00012500XXXXXXXXSPA"
                              << QStringList{"15/01/2024", "01", "A ", "P1", "RR", "001", "12,500", "PA"};
    // A flag of N blanks its field even when characters are present: 02, C and 00012500 are in the
    // record and must not come out.
    QTest::newRow("senza flag") << "20230301N02C N  N  N   N00012500XXXXXXXXN  "
                                << QStringList{"01/03/2023", "", "", "", "", "", "", ""};
    QTest::newRow("cinque zeri") << "20240115N    N  N  N   S00000050" << QStringList{"15/01/2024", "", "", "", "", "", "0,050", ""};
    QTest::newRow("zeri iniziali") << "20240115N    N  N  N   S01234999" << QStringList{"15/01/2024", "", "", "", "", "", "1234,999", ""};
    // A record too short for its date gives an empty date, not a partial one.
    QTest::newRow("record corto") << "2024" << QStringList{"", "", "", "", "", "", "", ""};
    QTest::newRow("vuoto") << "" << QStringList{"", "", "", "", "", "", "", ""};
}

void TestProntuario::regionale()
{
    QFETCH(QString, testo);
    QFETCH(QStringList, campi);
    const RecordRegionale r = DecodificaRegionale(testo);
    // The extra parentheses keep the commas of the braced list from being read by the preprocessor
    // as separate macro arguments.
    QCOMPARE((QStringList{r.entrataInVigore, r.regime, r.classe, r.prescrivibilita, r.ricetta, r.nota, r.prezzo, r.particolare}),
             campi);
}

void TestProntuario::doping()
{
    // Splits as 20200601, 01, GU, 123, 2020, RIF0000001, then three pairs of a 3-character class
    // and a 3-character note. The second class is blank but its note N02 stays at index 1, so
    // pairs are never shifted to close a gap.
    const RecordDoping r = DecodificaDoping(QStringLiteral("2020060101GU1232020RIF0000001S1 N01   N02S3 N03"));
    QCOMPARE(VoceProvvedimento(r), QStringLiteral("01 01/06/2020"));
    QCOMPARE(r.fonte, QStringLiteral("GU"));
    QCOMPARE(r.numeroFonte, QStringLiteral("123"));
    QCOMPARE(r.annoFonte, QStringLiteral("2020"));
    QCOMPARE(r.riferimento, QStringLiteral("RIF0000001"));
    QCOMPARE((QStringList{r.classi[0], r.note[0], r.classi[1], r.note[1], r.classi[2], r.note[2]}),
             (QStringList{"S1", "N01", "", "N02", "S3", "N03"}));
    // Only the date is present. The later fields must read as empty, and the third class must
    // still be reachable by index.
    const RecordDoping corto = DecodificaDoping(QStringLiteral("20200601"));
    QCOMPARE(corto.fonte, QString());
    QCOMPARE(corto.classi[2], QString());
}

// A line numbered 1 opens a new dose, and higher numbers add their text to its notes, so five
// lines make three doses. Characters after the seven of the ATC code give the route. In the sample
// lines the unit starts at offset 14, after the dose.
void TestProntuario::dosi()
{
    const QList<RigaNota> righe{{"C09AA01", 1, "non numero    MG   "},
                                {"C09AA01O ", 1, "1.5           MG   "},
                                {"C09AA01O ", 2, "Nota riga due "},
                                {"C09AA01O ", 3, "e tre."},
                                {"C09AA01  ", 1, "2             G"}};
    const QList<DoseGiornaliera> d = DosiGiornaliere(righe);
    QCOMPARE(d.size(), 3);
    QCOMPARE(d[0].via, QString());
    // An unreadable dose is left empty, but the entry and its unit are kept.
    QCOMPARE(d[0].dose, QString());
    QCOMPARE(d[0].unita, QStringLiteral("MG"));
    QCOMPARE(d[1].via, QStringLiteral("O"));
    QCOMPARE(d[1].dose, QStringLiteral("1,500"));
    QCOMPARE(d[1].note, QStringLiteral("Nota riga due e tre."));
    QCOMPARE(d[2].via, QString());
    QCOMPARE(d[2].unita, QStringLiteral("G"));
    QCOMPARE(d[2].dose, QStringLiteral("2,000"));
}

// Point and comma are both accepted as decimal mark. Output has a comma, three decimals and no
// thousands separator, and blank input gives an empty text instead of 0,000.
void TestProntuario::testoDose_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("dose");
    QTest::newRow("punto") << "1.5" << "1,500";
    QTest::newRow("virgola") << "2,25" << "2,250";
    QTest::newRow("migliaia") << "1500" << "1500,000";
    QTest::newRow("non numero") << "abc" << "";
    QTest::newRow("vuoto") << "   " << "";
}

void TestProntuario::testoDose()
{
    QFETCH(QString, campo);
    QFETCH(QString, dose);
    QCOMPARE(TestoDose(campo), dose);
}

QTEST_MAIN(TestProntuario)
#include "tst_prontuario.moc"
