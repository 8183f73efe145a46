// The catalogue's rules and queries, without windows: lists by branch and
// search, groups, a service's defaults and pages, sub-exams, the texts of
// reference values, codes, deletions and saves.
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "platform/SqliteItaliano.h"
#include "record/prestazioni/CatalogoPrestazioni.h"
#include "record/prestazioni/Prestazioni.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Every test function, and every row of a data-driven one, runs between its own init and cleanup
// on a newly opened archive. That is why several tests can each expect 36 as the first new code,
// and why rows inserted by one are not seen by another. The fixed codes used throughout, such as 9
// for Elettrocardiogramma, 29 for Emocromo completo and 30 for one of its sub-exams, come from the
// catalogue that the archive starts with.
class TestCatalogoPrestazioni : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void elenco_data();
    void elenco();
    void gruppi();
    void eliminaGruppo();
    void nuovaPrestazione_data();
    void nuovaPrestazione();
    void pagine_data();
    void pagine();
    void tariffa_data();
    void tariffa();
    void sottoesami();
    void testiValori_data();
    void testiValori();
    void tipologia_data();
    void tipologia();
    void salvaNuova();
    void salvaEsistente();
    void senzaValoriSeHaBranca();
    void codiciMaiRiusati();
    void codiciDaDuePostazioni();
    void eliminaInUso_data();
    void eliminaInUso();
    void eliminaConCioCheLaRiguarda();
    void modificataAltrove();

private:
    // Returns a handle on the connection owned by frmDatiStile, so it can be used only between
    // init and cleanup.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    QVariant idDiCodice(qint64 codice);
    static QStringList descrizioni(const QList<RigaPrestazione> &righe);

    std::unique_ptr<AmbienteTest> m_amb;
};

void TestCatalogoPrestazioni::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestCatalogoPrestazioni::cleanup()
{
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Gives the first column of the first row. A failed query or an empty result gives a text that
// begins with "errore: " instead, so a comparison made on strings prints the reason.
QVariant TestCatalogoPrestazioni::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("errore: ") + q.lastError().text();
    return q.value(0);
}

// QVERIFY2 returns from the enclosing function without a value, so this helper has to be void. The
// statement is added to the error text because many tests call it several times.
void TestCatalogoPrestazioni::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(" in ") + sql));
}

// A card is opened by ID, while the tests know services by code; this turns one into the other.
QVariant TestCatalogoPrestazioni::idDiCodice(qint64 codice)
{
    return valore(QStringLiteral("SELECT ID FROM Prestazioni WHERE CodicePrestazione = %1").arg(codice));
}

// Keeps the order of the rows, so a comparison with an expected list checks the sorting too.
QStringList TestCatalogoPrestazioni::descrizioni(const QList<RigaPrestazione> &righe)
{
    QStringList r;
    for (const RigaPrestazione &p : righe)
        r << p.Descrizione;
    return r;
}

void TestCatalogoPrestazioni::elenco_data()
{
    QTest::addColumn<int>("branca");
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QStringList>("attese");

    const QStringList extra{"Èsame 50% urgente", "Esame_speciale", "esame semplice", "Esami del sangue"};
    // The four rows that the test inserts name no branch, so they must not turn up here.
    QTest::newRow("un'altra branca: solo i suoi") << 2 << "" << QStringList{"Elettrocardiogramma", "Visita cardiologica con ECG"};
    QTest::newRow("branca e testo") << 2 << "ecg" << QStringList{"Visita cardiologica con ECG"};
    // Found in the middle of a word and whatever the case: MOGLOB lies inside both "Emoglobina"
    // and "Carbossiemoglobina".
    QTest::newRow("in qualunque punto") << 99 << "MOGLOB" << QStringList{"Carbossiemoglobina", "Emoglobina"};
    // Sorting also ignores case and accents: È sorts as E, so "Èsame 50%" comes first because 5
    // precedes the a of "audiometrico". A plain byte order would put "esame semplice" after all
    // the capitals and "Èsame" last.
    QTest::newRow("accenti e maiuscole ignorati, ordine italiano")
        << 99 << "esam" << QStringList{"Èsame 50% urgente", "Esame audiometrico tonale", "esame semplice",
                                       "Esame urine completo", "Esame_speciale", "Esami del sangue"};
    QTest::newRow("% letterale") << 99 << "50%" << QStringList{"Èsame 50% urgente"};
    // As a LIKE wildcard the underscore would also match the blank in "esame semplice" (e, blank,
    // s). Taken literally, it leaves one row.
    QTest::newRow("_ letterale") << 99 << "e_s" << QStringList{"Esame_speciale"};
    // A quote in the search text must give an empty list, not a syntax error.
    QTest::newRow("apostrofo") << 99 << "l'" << QStringList{};
}

void TestCatalogoPrestazioni::elenco()
{
    QFETCH(int, branca);
    QFETCH(QString, cerca);
    QFETCH(QStringList, attese);
    // One row each of types E and C and two of type S: branch 99 must list them all, whatever
    // their type.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione) VALUES"
           " (100, 'Èsame 50% urgente', 'S'), (101, 'Esame_speciale', 'S'), (102, 'esame semplice', 'E'),"
           " (103, 'Esami del sangue', 'C')");
    QList<RigaPrestazione> righe;
    QString errore;
    QVERIFY2(CercaPrestazioni(db(), branca, cerca, righe, &errore), qPrintable(errore));
    QCOMPARE(descrizioni(righe), attese);
}

// Follows one group from its creation to the removal of a member. Changes and removals are given
// the row as it was last read, so the lists are read again after a change before they are used for
// the next one.
void TestCatalogoPrestazioni::gruppi()
{
    // Branch 99 lists every service, sub-exams included, in Italian order;
    // blanks alone do not filter.
    QList<RigaPrestazione> tutte;
    QString errore;
    QVERIFY(CercaPrestazioni(db(), kBrancaTutte, QStringLiteral("   "), tutte, &errore));
    QCOMPARE(tutte.size(), valore("SELECT COUNT(*) FROM Prestazioni").toInt());
    QCOMPARE(tutte.first().Descrizione, QStringLiteral("Carbossiemoglobina"));

    // A new group is stored at once with a default name and type 1, and its key comes back in the
    // outcome; it does not wait for a save as a service does.
    const EsitoCatalogo nuovo = NuovoGruppo(db());
    QVERIFY2(nuovo.riuscito(), qPrintable(nuovo.messaggio));
    QList<GruppoPrestazioni> g;
    QVERIFY(LeggiGruppi(db(), g, &errore));
    QCOMPARE(g.size(), 1);
    QCOMPARE(g[0].Descrizione, QStringLiteral("Nuovo Gruppo"));
    QCOMPARE(g[0].IDTipoGruppo, 1);
    QCOMPARE(g[0].IDGruppo, nuovo.chiave.toInt());

    // The name is trimmed before it is stored: "  Ipertensione " is read back without its blanks.
    QVERIFY(ModificaGruppo(db(), RigaLettaGruppo(g[0]), QStringLiteral("  Ipertensione "), 2).riuscito());
    QVERIFY(LeggiGruppi(db(), g, &errore));
    QCOMPARE(g[0].Descrizione, QStringLiteral("Ipertensione"));
    QCOMPARE(g[0].IDTipoGruppo, 2);
    // A name that is blank once trimmed breaks a rule, so the outcome is Rifiutato, not the
    // ModificataAltrove of a row changed since it was read.
    QCOMPARE(ModificaGruppo(db(), RigaLettaGruppo(g[0]), QStringLiteral("  "), 2).tipo, EsitoCatalogo::Rifiutato);

    const int id = g[0].IDGruppo;
    QList<RigaPrestazione> disponibili;
    QVERIFY(PrestazioniDisponibili(db(), id, QString(), disponibili, &errore));
    // The group has no members yet, so what can be added is the whole catalogue except type E.
    QCOMPARE(disponibili.size(), valore("SELECT COUNT(*) FROM Prestazioni WHERE TipoPrestazione <> 'E'").toInt());
    QVERIFY(!descrizioni(disponibili).contains(QStringLiteral("Emoglobina")));   // a sub-exam

    // The number passed is the service's code, not its ID.
    QVERIFY(AggiungiMembro(db(), id, 9).riuscito());     // Elettrocardiogramma
    QVERIFY(AggiungiMembro(db(), id, 29).riuscito());    // Emocromo completo
    // Neither a sub-exam nor a member twice.
    QCOMPARE(AggiungiMembro(db(), id, 30).tipo, EsitoCatalogo::ModificataAltrove);
    QCOMPARE(AggiungiMembro(db(), id, 9).tipo, EsitoCatalogo::ModificataAltrove);
    QList<MembroGruppo> membri;
    QVERIFY(LeggiMembri(db(), id, membri, &errore));
    // Still two: the refused additions left no row behind.
    QCOMPARE(membri.size(), 2);
    QCOMPARE(membri[0].Descrizione, QStringLiteral("Elettrocardiogramma"));
    QCOMPARE(membri[1].Descrizione, QStringLiteral("Emocromo completo"));

    // "el" occurs in both names checked below. The electrocardiogram is left out because it is
    // already a member; the visit is found through the "el" of "del", well inside its description.
    QVERIFY(PrestazioniDisponibili(db(), id, QStringLiteral("el"), disponibili, &errore));
    QVERIFY(!descrizioni(disponibili).contains(QStringLiteral("Elettrocardiogramma")));
    QVERIFY(descrizioni(disponibili).contains(QStringLiteral("Visita alla cessazione del rapporto di lavoro")));

    QVERIFY(RimuoviMembro(db(), RigaLettaMembro(id, membri[0])).riuscito());
    // Once removed from the group, the service is offered again.
    QVERIFY(PrestazioniDisponibili(db(), id, QStringLiteral("elettro"), disponibili, &errore));
    QCOMPARE(descrizioni(disponibili), QStringList{"Elettrocardiogramma"});
    // The row is gone: removing it again is refused with the shared message.
    const EsitoCatalogo ancora = RimuoviMembro(db(), RigaLettaMembro(id, membri[0]));
    QCOMPARE(ancora.tipo, EsitoCatalogo::ModificataAltrove);
    QVERIFY(ancora.messaggio.startsWith(QStringLiteral("Impossibile eliminare")));
}

void TestCatalogoPrestazioni::eliminaGruppo()
{
    esegui("INSERT INTO \"Gruppi di Prestazioni\" (IDGruppo, Descrizione, IDTipoGruppo) VALUES (1, 'A', 1), (2, 'B', 1)");
    // Service 1 is in both groups, so deleting by service instead of by group would show up in the
    // count: of three rows only (2, 1) must stay.
    esegui("INSERT INTO \"Associazione Gruppi Prestazioni\" (IDGruppo, CodicePrestazione) VALUES (1, 1), (1, 2), (2, 1)");
    // The row as read is built by hand here and must equal the stored one in name and type, or the
    // deletion would be refused.
    QVERIFY(EliminaGruppo(db(), RigaLettaGruppo({1, QStringLiteral("A"), 1})).riuscito());
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Gruppi di Prestazioni\"").toInt(), 1);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Associazione Gruppi Prestazioni\"").toInt(), 1);
    // Renamed elsewhere since read: nothing deleted.
    esegui("UPDATE \"Gruppi di Prestazioni\" SET Descrizione = 'C' WHERE IDGruppo = 2");
    // The caller still holds "B" while the archive has "C". The refusal must cover the members
    // too, so the count after it is unchanged.
    QCOMPARE(EliminaGruppo(db(), RigaLettaGruppo({2, QStringLiteral("B"), 1})).tipo, EsitoCatalogo::ModificataAltrove);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Associazione Gruppi Prestazioni\"").toInt(), 1);
}

void TestCatalogoPrestazioni::nuovaPrestazione_data()
{
    QTest::addColumn<int>("branca");
    QTest::addColumn<int>("attesa");
    QTest::addColumn<bool>("valori");
    // 99 is the list's filter for all branches and not a branch of its own, so a new service
    // opened from that view gets 0.
    QTest::newRow("tutte le branche: nessuna branca") << 99 << 0 << true;
    // Having a branch, 26, is what hides the page of reference values.
    QTest::newRow("un'altra branca: la sua") << 26 << 26 << false;
}

void TestCatalogoPrestazioni::nuovaPrestazione()
{
    QFETCH(int, branca);
    QFETCH(int, attesa);
    QFETCH(bool, valori);
    const Prestazione p = NuovaPrestazione(branca);
    QCOMPARE(p.BrancaSiss, attesa);
    QCOMPARE(p.TipoPrestazione, QStringLiteral("S"));
    QCOMPARE(p.IDCategoria, 1);
    QCOMPARE(p.Concedibile, true);
    QCOMPARE(p.TipoValore, QStringLiteral("A"));
    QCOMPARE(p.Tariffa, 0);
    // There is no ID until the service has been stored.
    QVERIFY(!p.ID.isValid());
    QCOMPARE(MostraValoriRiferimento(p), valori);
    QCOMPARE(MostraSottoesami(p), false);
}

// The sub-exams page depends on the type alone and shows for C. The reference values page needs a
// type other than C and branch 0.
void TestCatalogoPrestazioni::pagine_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("branca");
    QTest::addColumn<bool>("sottoesami");
    QTest::addColumn<bool>("valori");
    QTest::newRow("singolo senza branca") << "S" << 0 << false << true;
    QTest::newRow("singolo con branca") << "S" << 2 << false << false;
    QTest::newRow("composto senza branca") << "C" << 0 << true << false;
    QTest::newRow("composto con branca") << "C" << 2 << true << false;
    // A sub-exam carries its own reference values, as a single service does.
    QTest::newRow("sottoesame senza branca") << "E" << 0 << false << true;
}

void TestCatalogoPrestazioni::pagine()
{
    QFETCH(QString, tipo);
    QFETCH(int, branca);
    QFETCH(bool, sottoesami);
    QFETCH(bool, valori);
    Prestazione p;
    p.TipoPrestazione = tipo;
    p.BrancaSiss = branca;
    QCOMPARE(MostraSottoesami(p), sottoesami);
    QCOMPARE(MostraValoriRiferimento(p), valori);
}

// Amounts are whole numbers of ten-thousandths of a euro, so no rounding creeps in. The casts give
// each value the column's exact type, which QTest requires.
void TestCatalogoPrestazioni::tariffa_data()
{
    QTest::addColumn<qint64>("decimillesimi");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("zero") << qint64(0) << "€ 0,00";
    // 12345000 / 10000 = 1234.5, shown with two decimals, a point for the thousands and a comma
    // for the decimals.
    QTest::newRow("migliaia") << qint64(12345000) << "€ 1.234,50";
    // 12345678900 does not fit in 32 bits, so this row also guards the 64-bit type along the way.
    QTest::newRow("milioni") << qint64(12345678900) << "€ 1.234.567,89";
    // 1250 / 10000 = 0.125, which two decimals cannot show, so the text goes to four.
    QTest::newRow("decimi di centesimo") << qint64(1250) << "€ 0,1250";
    // The minus sign goes before the currency symbol.
    QTest::newRow("negativa") << qint64(-600000) << "-€ 60,00";
}

void TestCatalogoPrestazioni::tariffa()
{
    QFETCH(qint64, decimillesimi);
    QFETCH(QString, atteso);
    QCOMPARE(TestoTariffa(decimillesimi), atteso);
}

// Edits the components of service 29 in memory, then saves. The list of available sub-exams is
// worked out against the card's own list, not the stored one, so it changes with each edit before
// anything is written.
void TestCatalogoPrestazioni::sottoesami()
{
    // Each row tests one condition of the search for "ema": "Èmazie" starts with it once the
    // accent is ignored, "Conta emazie" only contains it, and "Emazie totali" is not a sub-exam.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione) VALUES"
           " (100, 'Èmazie', 'E'), (101, 'Conta emazie', 'E'), (102, 'Emazie totali', 'S')");
    SchedaPrestazione s;
    bool trovata = false;
    QString errore;
    QVERIFY2(s.Apri(db(), idDiCodice(29), &trovata, &errore), qPrintable(errore));
    QVERIFY(trovata);
    QCOMPARE(s.Sottoesami.size(), 6);
    const auto nomi = [](const QList<Sottoesame> &l) {
        QStringList r;
        for (const Sottoesame &d : l)
            r << d.Descrizione;
        return r;
    };

    // The start of the description (the catalogue searches anywhere), only
    // sub-exams, not the components already there.
    QList<Sottoesame> disponibili;
    // "Ematocrito" begins with the same letters, but it is already a component and so is missing
    // from the result.
    QVERIFY(s.SottoesamiDisponibili(QStringLiteral("ema"), disponibili, &errore));
    QCOMPARE(nomi(disponibili), QStringList{"Èmazie"});
    // An empty text does not filter, so both type E rows from outside the service appear, in
    // Italian order.
    QVERIFY(s.SottoesamiDisponibili(QString(), disponibili, &errore));
    QCOMPARE(nomi(disponibili), (QStringList{"Conta emazie", "Èmazie"}));

    const int ematocrito = nomi(s.Sottoesami).indexOf(QStringLiteral("Ematocrito"));
    // Removal goes by position in the card's list. The sub-exam becomes available again at once,
    // though its stored row is still there.
    s.RimuoviSottoesame(ematocrito);
    QVERIFY(s.SottoesamiDisponibili(QStringLiteral("EMA"), disponibili, &errore));
    QCOMPARE(nomi(disponibili), (QStringList{"Ematocrito", "Èmazie"}));
    // Position 1 is "Èmazie", code 100, as the comparison just above established.
    s.AggiungiSottoesame(disponibili[1]);
    s.AggiungiSottoesame(disponibili[1]);   // once only
    QVERIFY(s.SottoesamiDisponibili(QStringLiteral("ema"), disponibili, &errore));
    QCOMPARE(nomi(disponibili), QStringList{"Ematocrito"});
    // Nothing is written before the save.
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Prestazioni Composte-Singole\" WHERE CodiceSingola IN (31, 100)").toInt(), 1);

    // The save brings the table into line with the card: the row for 31 goes and one for 100 is
    // added.
    const EsitoSalvataggio esito = s.Salva();
    QVERIFY2(esito.riuscito(), qPrintable(esito.messaggio));
    // The inner query sorts the codes first, because GROUP_CONCAT alone promises no order.
    QCOMPARE(valore("SELECT GROUP_CONCAT(CodiceSingola) FROM (SELECT CodiceSingola FROM \"Prestazioni Composte-Singole\""
                    " WHERE CodiceComposta = 29 ORDER BY CodiceSingola)").toString(),
             QStringLiteral("30,32,33,34,35,100"));
    QCOMPARE(nomi(s.Sottoesami).size(), 6);
    // After the save the last component has the key of its stored row, so the card in memory
    // matches the table.
    QVERIFY(s.Sottoesami.last().IDAssociazione.isValid());
}

void TestCatalogoPrestazioni::testiValori_data()
{
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<int>("classe");
    QTest::addColumn<QVariant>("etaMin");
    QTest::addColumn<QVariant>("etaMax");
    QTest::addColumn<QString>("tipoValore");
    QTest::addColumn<QString>("intervallo");
    QTest::addColumn<QVariant>("minimo");
    QTest::addColumn<QVariant>("massimo");
    QTest::addColumn<QVariant>("udm");
    QTest::addColumn<QVariant>("gruppo");
    QTest::addColumn<int>("enumerativo");
    QTest::addColumn<QString>("altro");
    // The last three columns hold the expected texts. The test does not fetch them: QTEST looks
    // them up by name.
    QTest::addColumn<QString>("sessoStr");
    QTest::addColumn<QString>("etaStr");
    QTest::addColumn<QString>("valoriStr");

    // An invalid QVariant, used wherever a limit, unit or group is not set.
    const QVariant n;
    // Numbers are written the Italian way and without needless zeros: 70.0 gives "70" and 110.5
    // gives "110,5".
    QTest::newRow("numerico min-max") << "E" << 1 << n << n << "N" << "M" << QVariant(70.0) << QVariant(110.5)
                                      << QVariant(1) << n << 0 << "" << "Uomini e Donne" << "Tutte le età"
                                      << "70 - 110,5 mg/dL";
    QTest::newRow("inferiore a") << "M" << 4 << n << n << "N" << "I" << n << QVariant(200.0) << QVariant(2) << n << 0
                                 << "" << "Uomini" << "Da 18 a 64 anni" << "Inferiore a 200 g/dL";
    QTest::newRow("superiore a, intervallo d'età") << "F" << 6 << QVariant(18) << QVariant(40) << "N" << "S"
                                                   << QVariant(0.5) << n << QVariant(1) << n << 0 << "" << "Donne"
                                                   << "18 - 40 anni" << "Superiore a 0,5 mg/dL";
    // The blank before "Qualsiasi" is part of the expected text for class 0; trimming it would
    // fail the comparison.
    QTest::newRow("classe 0") << "E" << 0 << n << n << "A" << "M" << n << n << n << n << 0 << "Assenti"
                              << "Uomini e Donne" << " Qualsiasi" << "Assenti";
    // The text is found from the group and the value together: value 2 of group 1 is "Positivo".
    QTest::newRow("enumerativo") << "E" << 1 << n << n << "E" << "M" << n << n << n << QVariant(1) << 2 << ""
                                 << "Uomini e Donne" << "Tutte le età" << "Positivo";
    // The same value 2 without a group cannot be resolved and gives an empty text, not an error.
    QTest::newRow("enumerativo senza gruppo") << "E" << 1 << n << n << "E" << "M" << n << n << n << n << 2 << ""
                                              << "Uomini e Donne" << "Tutte le età" << "";
    // Type A shows the free text and ignores the limits, though 1 and 2 are set here.
    QTest::newRow("altro") << "M" << 3 << n << n << "A" << "M" << QVariant(1.0) << QVariant(2.0) << n << n << 0
                           << "Negativo" << "Uomini" << "Meno di 18 anni" << "Negativo";
}

void TestCatalogoPrestazioni::testiValori()
{
    QFETCH(QString, sesso);
    QFETCH(int, classe);
    QFETCH(QVariant, etaMin);
    QFETCH(QVariant, etaMax);
    QFETCH(QString, tipoValore);
    QFETCH(QString, intervallo);
    QFETCH(QVariant, minimo);
    QFETCH(QVariant, massimo);
    QFETCH(QVariant, udm);
    QFETCH(QVariant, gruppo);
    QFETCH(int, enumerativo);
    QFETCH(QString, altro);
    // The names of units, age classes and enumerated values are read once into these lists, and
    // the text functions then work without the database.
    ListeValori liste;
    QString errore;
    QVERIFY2(LeggiListeValori(db(), liste, &errore), qPrintable(errore));
    ValoreRiferimento v;
    v.Sesso = sesso;
    v.IDClasseEta = classe;
    v.EtaMin = etaMin;
    v.EtaMax = etaMax;
    v.TipoIntervallo = intervallo;
    v.ValoreMin = minimo;
    v.ValoreMax = massimo;
    v.IDValoreEnumerativo = enumerativo;
    v.ValoreAltro = altro;
    // Value type, unit and group belong to the service, not to the single reference value, so the
    // text needs both objects.
    Prestazione esame;
    esame.TipoValore = tipoValore;
    esame.IDUDM = udm;
    esame.IDGruppoEnumerativo = gruppo;
    // QTEST compares with the column of that name in the current row and needs the same type on
    // both sides, here QString.
    QTEST(SessoStr(v), "sessoStr");
    QTEST(EtaStr(v, liste), "etaStr");
    QTEST(ValoriDiRifStr(v, esame, liste), "valoriStr");
}

// An empty message means that the service passes. The check looks at the same services that show
// the reference values page: no branch and a type other than C.
void TestCatalogoPrestazioni::tipologia_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("branca");
    QTest::addColumn<QString>("tipoValore");
    QTest::addColumn<QVariant>("udm");
    QTest::addColumn<QVariant>("gruppo");
    QTest::addColumn<QString>("messaggio");
    // A group is set and must not make up for the missing unit. The row for the enumerated type
    // below does the reverse.
    QTest::newRow("numerico senza unità") << "S" << 0 << "N" << QVariant() << QVariant(1) << kMancaUnita;
    QTest::newRow("numerico con unità") << "S" << 0 << "N" << QVariant(1) << QVariant() << QString();
    QTest::newRow("enumerativo senza gruppo") << "S" << 0 << "E" << QVariant(1) << QVariant() << kMancaGruppo;
    QTest::newRow("enumerativo con gruppo") << "E" << 0 << "E" << QVariant() << QVariant(2) << QString();
    QTest::newRow("altro") << "S" << 0 << "A" << QVariant() << QVariant() << QString();
    // Unit and group are both missing, which would be refused without the branch.
    QTest::newRow("con branca non si controlla") << "S" << 2 << "N" << QVariant() << QVariant() << QString();
    QTest::newRow("composto non si controlla") << "C" << 0 << "E" << QVariant() << QVariant() << QString();
}

void TestCatalogoPrestazioni::tipologia()
{
    QFETCH(QString, tipo);
    QFETCH(int, branca);
    QFETCH(QString, tipoValore);
    QFETCH(QVariant, udm);
    QFETCH(QVariant, gruppo);
    Prestazione p;
    p.TipoPrestazione = tipo;
    p.BrancaSiss = branca;
    p.TipoValore = tipoValore;
    p.IDUDM = udm;
    p.IDGruppoEnumerativo = gruppo;
    QTEST(ControllaTipologiaRisultati(p), "messaggio");
}

void TestCatalogoPrestazioni::salvaNuova()
{
    SchedaPrestazione s;
    // Opened from the view of all branches, so the service is stored with branch 0 and may keep
    // reference values.
    s.ApriNuova(db(), kBrancaTutte);
    s.Dati.Descrizione = QStringLiteral("Sideremia");
    s.Dati.TipoValore = QStringLiteral("N");
    s.Dati.IDUDM = 1;
    s.Dati.Tariffa = 45000;
    // Sex, age class and interval type are left at their defaults, which the stored row below
    // shows as E, 1 and M. The service's code is not set either: it does not exist yet, and the
    // save fills it in.
    ValoreRiferimento v;
    v.ValoreMin = 60.0;
    v.ValoreMax = 160.0;
    s.Valori << v;
    // Nothing stored until the save.
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE Descrizione = 'Sideremia'").toInt(), 0);
    const EsitoSalvataggio esito = s.Salva();
    QVERIFY2(esito.riuscito(), qPrintable(esito.messaggio));
    // The code is drawn during the save and written back into the card.
    QCOMPARE(s.Dati.CodicePrestazione, 36);
    QVERIFY(!s.Nuova());
    // In SQL, joining with NULL gives NULL, so this single comparison also proves that none of
    // these columns was left empty.
    QCOMPARE(valore("SELECT CodicePrestazione || '|' || TipoPrestazione || '|' || BrancaSiss || '|' || IDCategoria || '|'"
                    " || Concedibile || '|' || TipoValore || '|' || IDUDM || '|' || Tariffa FROM Prestazioni"
                    " WHERE Descrizione = 'Sideremia'").toString(),
             QStringLiteral("36|S|0|1|1|N|1|45000"));
    QCOMPARE(valore("SELECT CodicePrestazione || '|' || Sesso || '|' || IDClasseEta || '|' || TipoIntervallo || '|'"
                    " || ValoreMin || '|' || ValoreMax FROM \"Valori di Riferimento\"").toString(),
             QStringLiteral("36|E|1|M|60.0|160.0"));
    QCOMPARE(s.Valori.size(), 1);
    QVERIFY(s.Valori[0].IDValore.isValid());
}

// One save has to carry out an update, a deletion and an insertion on the reference values: the
// first row is changed, the second removed and a third added.
void TestCatalogoPrestazioni::salvaEsistente()
{
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo, ValoreMin, ValoreMax)"
           " VALUES (18, 'M', 1, 'M', 70, 110), (18, 'F', 1, 'M', 65, 105)");
    SchedaPrestazione s;
    bool trovata = false;
    QString errore;
    QVERIFY(s.Apri(db(), idDiCodice(18), &trovata, &errore));
    QCOMPARE(s.Valori.size(), 2);
    s.Dati.Tariffa = 35000;
    s.Valori[0].ValoreMax = 100.0;
    s.Valori.removeAt(1);
    ValoreRiferimento nuovo;
    nuovo.Sesso = QStringLiteral("F");
    nuovo.ValoreMin = 60.0;
    nuovo.ValoreMax = 100.0;
    s.Valori << nuovo;
    const EsitoSalvataggio esito = s.Salva();
    QVERIFY2(esito.riuscito(), qPrintable(esito.messaggio));
    QCOMPARE(valore("SELECT Tariffa FROM Prestazioni WHERE CodicePrestazione = 18").toLongLong(), 35000);
    // Sorted by key, so the changed row must come before the new one. The 65-105 row is gone.
    QCOMPARE(valore("SELECT GROUP_CONCAT(Sesso || ValoreMin || '-' || ValoreMax, ' ') FROM (SELECT * FROM"
                    " \"Valori di Riferimento\" ORDER BY IDValore)").toString(),
             QStringLiteral("M70.0-100.0 F60.0-100.0"));
    // The table starts empty and three rows were inserted in all, two by the setup and one by the
    // save. The highest key is therefore 3, which means the changed row was updated in place and
    // not written anew.
    QCOMPARE(valore("SELECT MAX(IDValore) FROM \"Valori di Riferimento\"").toInt(), 3);
}

void TestCatalogoPrestazioni::senzaValoriSeHaBranca()
{
    // The row for service 19 is there to show that the clean-up stays within the service being
    // saved.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, ValoreAltro) VALUES (28, 'Normale'), (19, 'x')");
    SchedaPrestazione s;
    bool trovata = false;
    QString errore;
    QVERIFY(s.Apri(db(), idDiCodice(28), &trovata, &errore));
    QCOMPARE(s.Valori.size(), 1);
    // With a branch the page of reference values no longer shows, so the save deletes the values
    // instead of leaving them stored out of sight.
    s.Dati.BrancaSiss = 2;
    QVERIFY(s.Salva().riuscito());
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Valori di Riferimento\" WHERE CodicePrestazione = 28").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Valori di Riferimento\"").toInt(), 1);
    // The card's list is emptied together with the table.
    QVERIFY(s.Valori.isEmpty());
}

void TestCatalogoPrestazioni::codiciMaiRiusati()
{
    // Creates and saves a service of branch 2 and returns the code it got, or -1 if the save
    // failed, which matches none of the expected codes.
    const auto crea = [this](const QString &nome) {
        SchedaPrestazione s;
        s.ApriNuova(db(), 2);
        s.Dati.Descrizione = nome;
        const EsitoSalvataggio e = s.Salva();
        return e.riuscito() ? s.Dati.CodicePrestazione : -1;
    };
    QCOMPARE(crea(QStringLiteral("Prima")), 36);
    // The highest code deleted: the next service does not take it again.
    QList<RigaPrestazione> righe;
    QString errore;
    QVERIFY(CercaPrestazioni(db(), 2, QStringLiteral("Prima"), righe, &errore));
    QCOMPARE(righe.size(), 1);
    const EsitoCatalogo eliminata = EliminaPrestazione(db(), RigaLettaPrestazione(righe[0]));
    QVERIFY2(eliminata.riuscito(), qPrintable(eliminata.messaggio));
    // Taking the highest code in the table plus one would give 36 again, because that row has just
    // been deleted.
    QCOMPARE(crea(QStringLiteral("Seconda")), 37);
    // A code typed into the archive by other means counts as well.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione) VALUES (500, 'Importata')");
    // The next code follows the larger of the last one drawn and the highest in the table: the
    // larger of 37 and 500, plus one, is 501.
    QCOMPARE(crea(QStringLiteral("Terza")), 501);
    // The last code drawn is kept in the archive itself, which is how it outlives the deletion of
    // its service.
    QCOMPARE(valore("SELECT Valore FROM InfoArchivio WHERE Chiave = 'UltimoCodicePrestazione'").toString(),
             QStringLiteral("501"));
}

void TestCatalogoPrestazioni::codiciDaDuePostazioni()
{
    // Two workstations, each with its window open on a new service: each
    // draws its code when it saves, so the second never takes the first's.
    const QString nome = QStringLiteral("seconda_postazione");
    {
        // A connection with its own name but on the same archive file acts as the second
        // workstation.
        QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        altra.setDatabaseName(db().databaseName());
        QVERIFY(altra.open());
        // SQLite keeps added functions per connection, so those registered for the first are
        // unknown to this one until they are registered here too.
        QVERIFY(RegistraFunzioniItaliane(altra));
        SchedaPrestazione qui, la;
        // Both cards are opened before either is saved. A code drawn on opening would be the same
        // for the two.
        qui.ApriNuova(db(), 2);
        la.ApriNuova(altra, 2);
        qui.Dati.Descrizione = QStringLiteral("Qui");
        la.Dati.Descrizione = QStringLiteral("Là");
        QVERIFY(qui.Salva().riuscito());
        const EsitoSalvataggio e = la.Salva();
        QVERIFY2(e.riuscito(), qPrintable(e.messaggio));
        QCOMPARE(qui.Dati.CodicePrestazione, 36);
        QCOMPARE(la.Dati.CodicePrestazione, 37);
        altra.close();
    }
    // The block above has ended, so its handle and the cards opened on it are gone; removeDatabase
    // needs that.
    QSqlDatabase::removeDatabase(nome);
    // Equal counts mean that no code appears twice in the whole catalogue.
    QCOMPARE(valore("SELECT COUNT(DISTINCT CodicePrestazione) FROM Prestazioni").toInt(),
             valore("SELECT COUNT(*) FROM Prestazioni").toInt());
}

// Each row puts a service to one kind of use and gives the reason expected in the refusal. The
// number in brackets counts the rows that use it.
void TestCatalogoPrestazioni::eliminaInUso_data()
{
    QTest::addColumn<qint64>("codice");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("motivo");
    // No statement is needed: code 30 is already part of service 29 in the starting catalogue.
    QTest::newRow("sottoesame di un composto") << qint64(30) << "" << "è un sottoesame di prestazioni composte (1)";
    QTest::newRow("esame di un rischio") << qint64(9)
                                         << "INSERT INTO EsamiRischi (IDRischio, CodicePrestazione) VALUES (1, 9), (2, 9)"
                                         << "è tra gli esami dei rischi del rischiario (2)";
    // It counts prescriptions, not patients: patient 2 has two of them, and the one without a
    // visit counts as well, so the total is 3.
    QTest::newRow("esame prescritto") << qint64(9)
                                      << "INSERT INTO \"Esiti Generici\" (IDPaziente, CodicePrestazione, IDVisita)"
                                         " VALUES (1, 9, 1), (2, 9, 4), (2, 9, NULL)"
                                      << "è tra gli esami prescritti ai pazienti (3)";
    QTest::newRow("valore di un esito") << qint64(9)
                                        << "INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione,"
                                           " ValoreNumerico) VALUES (7, 9, 5.5)"
                                        << "ha valori negli esiti dei pazienti (1)";
    QTest::newRow("prestazione richiesta") << qint64(9)
                                           << "INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione)"
                                              " VALUES (3, 9)"
                                           << "è tra le prestazioni di una richiesta (1)";
}

void TestCatalogoPrestazioni::eliminaInUso()
{
    QFETCH(qint64, codice);
    QFETCH(QString, sql);
    QFETCH(QString, motivo);
    if (!sql.isEmpty())
        esegui(sql);
    QList<RigaPrestazione> righe;
    QString errore;
    QVERIFY(CercaPrestazioni(db(), kBrancaTutte, QString(), righe, &errore));
    // Points into righe, which must not be changed while the pointer is in use.
    const RigaPrestazione *riga = nullptr;
    for (const RigaPrestazione &r : righe)
        if (r.CodicePrestazione == codice)
            riga = &r;
    QVERIFY(riga);
    const EsitoCatalogo esito = EliminaPrestazione(db(), RigaLettaPrestazione(*riga));
    // The row is just as it was read, so this is a refusal by rule and not a ModificataAltrove.
    QCOMPARE(esito.tipo, EsitoCatalogo::Rifiutato);
    QVERIFY2(esito.messaggio.startsWith(QStringLiteral("Impossibile eliminare la prestazione \"%1\" perché è in uso:")
                                            .arg(riga->Descrizione)),
             qPrintable(esito.messaggio));
    // Looks for the reason inside the message and leaves open what else the text contains.
    QVERIFY2(esito.messaggio.contains(motivo), qPrintable(esito.messaggio));
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Prestazioni WHERE CodicePrestazione = %1").arg(codice)).toInt(), 1);
}

// The counterpart of the refusals above: group memberships, reference values and a composite's own
// list of components do not block the deletion but go with the service.
void TestCatalogoPrestazioni::eliminaConCioCheLaRiguarda()
{
    esegui("INSERT INTO \"Gruppi di Prestazioni\" (IDGruppo, Descrizione) VALUES (1, 'A')");
    // Service 9 shares the group and 28 has a value of its own; both rows must survive.
    esegui("INSERT INTO \"Associazione Gruppi Prestazioni\" (IDGruppo, CodicePrestazione) VALUES (1, 29), (1, 9)");
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, ValoreAltro) VALUES (29, 'x'), (28, 'y')");
    QList<RigaPrestazione> righe;
    QString errore;
    QVERIFY(CercaPrestazioni(db(), kBrancaTutte, QStringLiteral("Emocromo"), righe, &errore));
    QCOMPARE(righe.size(), 1);
    const EsitoCatalogo esito = EliminaPrestazione(db(), RigaLettaPrestazione(righe[0]));
    QVERIFY2(esito.riuscito(), qPrintable(esito.messaggio));
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE CodicePrestazione = 29").toInt(), 0);
    // Zero for the whole table, because its six starting rows all belong to service 29.
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Prestazioni Composte-Singole\"").toInt(), 0);
    QCOMPARE(valore("SELECT GROUP_CONCAT(CodicePrestazione) FROM \"Valori di Riferimento\"").toString(), QStringLiteral("28"));
    QCOMPARE(valore("SELECT GROUP_CONCAT(CodicePrestazione) FROM \"Associazione Gruppi Prestazioni\"").toString(),
             QStringLiteral("9"));
    // The sub-exams stay, no longer in use.
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE TipoPrestazione = 'E'").toInt(), 6);
}

void TestCatalogoPrestazioni::modificataAltrove()
{
    SchedaPrestazione s;
    bool trovata = false;
    QString errore;
    QVERIFY(s.Apri(db(), idDiCodice(29), &trovata, &errore));
    s.Dati.Descrizione = QStringLiteral("Emocromo");
    s.RimuoviSottoesame(0);
    {
        // A change made through another connection, in a block of its own so that it is over
        // before the card is saved.
        AltraPostazione altra(db());
        QVERIFY(altra.aperta());
        QVERIFY2(altra.esegui(QStringLiteral("UPDATE Prestazioni SET Descrizione = 'Emocromo con formula'"
                                             " WHERE CodicePrestazione = 29")),
                 qPrintable(altra.errore()));
    }
    // The save compares the stored row with the one read on opening and stops when they differ,
    // before it touches the components.
    const EsitoSalvataggio esito = s.Salva();
    QCOMPARE(esito.tipo, EsitoSalvataggio::ModificataAltrove);
    // The message names the service as it was when opened, "Emocromo completo", and neither the
    // text typed here nor the one written elsewhere.
    QVERIFY2(esito.messaggio.startsWith(QStringLiteral("Impossibile salvare la prestazione \"Emocromo completo\"")),
             qPrintable(esito.messaggio));
    // Nothing written, the edits kept.
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Prestazioni Composte-Singole\"").toInt(), 6);
    QCOMPARE(s.Dati.Descrizione, QStringLiteral("Emocromo"));
    // Six components less the one removed: a refused save does not reload the card, so the user's
    // work is still there.
    QCOMPARE(s.Sottoesami.size(), 5);

    // A row the list showed and changed since is not deleted either.
    QList<RigaPrestazione> righe;
    // The first row of branch 2 is the electrocardiogram, code 9, as the sorted list in
    // elenco_data shows.
    QVERIFY(CercaPrestazioni(db(), 2, QString(), righe, &errore));
    esegui("UPDATE Prestazioni SET Descrizione = 'ECG' WHERE CodicePrestazione = 9");
    // The row passed still has the old description, and that difference alone is enough to refuse.
    const EsitoCatalogo eliminata = EliminaPrestazione(db(), RigaLettaPrestazione(righe[0]));
    QCOMPARE(eliminata.tipo, EsitoCatalogo::ModificataAltrove);
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE CodicePrestazione = 9").toInt(), 1);
}

// No widgets are used here, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestCatalogoPrestazioni)
#include "tst_catalogoprestazioni.moc"
