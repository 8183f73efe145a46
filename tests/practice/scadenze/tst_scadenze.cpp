/*
 * Runs an in-memory deadline list and the warning and panel functions against a real SQL archive
 * that is rebuilt for each test. The usual path is to load a list, queue edits through it, save or
 * undo, then read the tables back with plain SQL on the same connection, so the list's own view is
 * never the only evidence. Expected IDs, counts and orders come from the rows seeded in init, so
 * changing the seed affects most expectations below.
 */
#include "practice/scadenze/Scadenze.h"
#include "core/archivi/DatiStile.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The deadlines as the window holds them, without widgets: the filters,
// the single transaction that writes every pending edit, the refusal when
// another workstation changed a row meanwhile, and the warning's and the
// status panel's queries and texts.
class TestScadenze : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt Test pairs a data slot with its test by the _data suffix, so the two must be renamed
    // together. init and cleanup run around every data row, not just once per test.
    void filtri_data();
    void filtri();
    void salvaTuttoInsieme();
    void modificataAltroveNonScriveNulla();
    void annullaTornaAlLetto();
    void tuttiIPazientiConservaLeModifiche();
    void daSegnalare_data();
    void daSegnalare();
    void testoPannello_data();
    void testoPannello();

private:
    // Goes through the global frmDatiStile, so it is usable only after init has opened the archive
    // and before cleanup deletes that object.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    // Turns list positions into database IDs, keeping their order, so that expectations can name
    // rows by ID and also check the sorting.
    static QList<qint64> id(const ElencoScadenze &e, const QList<int> &indici);
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestScadenze::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    // On failure the macro returns from init, so the seeding below never runs on an archive that
    // did not open.
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, 1), (2, 'Anna', 'Bianchi', 0, 1)");
    // IDs are explicit so tests can name rows, and the next row inserted is expected to get 5. The
    // rows mix done and open, flagged and unflagged, dated and undated.
    esegui("INSERT INTO Scadenze (IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala) VALUES"
           " (1, 1, '2024-04-01', 'Visita periodica', 0, 1), (2, 1, '2024-02-01', 'Vaccino', 1, 1),"
           " (3, 2, '2024-05-01', 'Audiometria', 0, 0), (4, 2, NULL, 'Spirometria', 1, 1)");
}

void TestScadenze::cleanup()
{
    // The global is deleted and cleared while the environment still exists; only then is the
    // environment released.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestScadenze::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // QVERIFY here would only return from the helper and let the test go on with wrong data, so a
    // failed statement ends the whole run.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant TestScadenze::valore(const QString &sql)
{
    QSqlQuery q(db());
    // A query that yields no row is as fatal as one that fails. A row holding SQL NULL is accepted
    // and comes back as a null variant.
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

QList<qint64> TestScadenze::id(const ElencoScadenze &e, const QList<int> &indici)
{
    QList<qint64> ids;
    for (int i : indici)
        ids << e.riga(i).IDScadenza;
    return ids;
}

void TestScadenze::filtri_data()
{
    QTest::addColumn<int>("paziente");
    QTest::addColumn<bool>("tutti");
    QTest::addColumn<bool>("nascondi");
    QTest::addColumn<QList<qint64>>("attese");
    // List order: undated first, then by date.
    QTest::newRow("paziente") << 1 << false << false << QList<qint64>{2, 1};
    // Row 2 is marked as done, so of patient 1's two rows only row 1 is left.
    QTest::newRow("paziente, non rispettate") << 1 << false << true << QList<qint64>{1};
    QTest::newRow("tutti") << 1 << true << false << QList<qint64>{4, 2, 1, 3};
    QTest::newRow("tutti, non rispettate") << 1 << true << true << QList<qint64>{1, 3};
    // No seeded patient has ID 0, so the list is empty unless all patients are requested, as in
    // the last two rows.
    QTest::newRow("nessun paziente") << 0 << false << false << QList<qint64>{};
    QTest::newRow("nessun paziente, non rispettate") << 0 << false << true << QList<qint64>{};
    QTest::newRow("nessun paziente, tutti") << 0 << true << false << QList<qint64>{4, 2, 1, 3};
    QTest::newRow("nessun paziente, tutti non rispettate") << 0 << true << true << QList<qint64>{1, 3};
}

void TestScadenze::filtri()
{
    QFETCH(int, paziente);
    QFETCH(bool, tutti);
    QFETCH(bool, nascondi);
    QFETCH(QList<qint64>, attese);
    ElencoScadenze e;
    QString errore;
    QVERIFY2(e.carica(db(), paziente, &errore), qPrintable(errore));
    if (tutti)
        QVERIFY2(e.caricaTutti(db(), &errore), qPrintable(errore));
    QCOMPARE(id(e, e.filtra(tutti, nascondi, paziente)), attese);
    // Row 3 belongs to patient 2, so its name can be resolved only once the other patients are
    // loaded.
    if (tutti)
        QCOMPARE(e.nominativo(e.riga(e.indiceDi(3)).IDPaziente), QStringLiteral("Anna Bianchi"));
}

void TestScadenze::salvaTuttoInsieme()
{
    ElencoScadenze e;
    QString errore;
    QVERIFY(e.carica(db(), 1, &errore));
    QVERIFY(!e.inSospeso());
    // This is a copy: changes to it reach the list only through aggiorna.
    Scadenza s = e.riga(e.indiceDi(1));
    s.Descrizione = QStringLiteral("Visita periodica annuale");
    s.Rispettata = true;
    e.aggiorna(e.indiceDi(1), s);
    e.elimina(e.indiceDi(2));
    Scadenza nuova;
    nuova.IDPaziente = 1;
    nuova.Descrizione = QStringLiteral("Senza data");
    const int posizione = e.aggiungi(nuova);
    QCOMPARE(e.nominativo(e.riga(posizione).IDPaziente), QStringLiteral("Mario Rossi"));
    QVERIFY(e.inSospeso());
    // Nothing reaches the archive before the save.
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 4);

    // Starts as true so that the check after the save proves salva cleared it.
    bool altrove = true;
    QVERIFY2(e.salva(db(), &errore, &altrove), qPrintable(errore));
    QVERIFY(!altrove);
    QVERIFY(!e.inSospeso());
    // IFNULL is needed because joining a NULL date would make the whole string NULL, and
    // group_concat would then silently skip that row. The new row set neither flag and is expected
    // as not done and to be flagged.
    QCOMPARE(valore("SELECT group_concat(IDScadenza || ':' || IFNULL(Data, 'NULL') || ':' || Descrizione || ':' ||"
                    " Rispettata || ':' || Segnala, '|') FROM (SELECT * FROM Scadenze WHERE IDPaziente = 1"
                    " ORDER BY IDScadenza)")
                 .toString(),
             QStringLiteral("1:2024-04-01:Visita periodica annuale:1:1|5:NULL:Senza data:0:1"));
    // The text 'NULL' would look the same as a real NULL in the string above; typeof tells them
    // apart.
    QCOMPARE(valore("SELECT typeof(Data) FROM Scadenze WHERE IDScadenza = 5").toString(), QStringLiteral("null"));
    // The position returned by aggiungi still leads to the new row after the save, even though row
    // 2 was deleted, and the row now carries its database ID.
    QCOMPARE(e.riga(posizione).IDScadenza, 5);
    // A second save after more edits writes from the new state.
    s = e.riga(posizione);
    s.Data = QDate(2024, 6, 30);
    e.aggiorna(posizione, s);
    QVERIFY2(e.salva(db(), &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT Data FROM Scadenze WHERE IDScadenza = 5").toString(), QStringLiteral("2024-06-30"));
}

void TestScadenze::modificataAltroveNonScriveNulla()
{
    ElencoScadenze e;
    QString errore;
    QVERIFY(e.carica(db(), 1, &errore));
    Scadenza nuova;
    nuova.IDPaziente = 1;
    nuova.Descrizione = QStringLiteral("Nuova");
    // A valid insertion is pending beside the edit that will conflict, so the row count checked
    // later shows that it was not kept either.
    e.aggiungi(nuova);
    Scadenza s = e.riga(e.indiceDi(1));
    s.Descrizione = QStringLiteral("Mia modifica");
    e.aggiorna(e.indiceDi(1), s);
    // Another workstation changes the same row meanwhile.
    esegui("UPDATE Scadenze SET Descrizione = 'Altra postazione' WHERE IDScadenza = 1");

    bool altrove = false;
    QVERIFY(!e.salva(db(), &errore, &altrove));
    QVERIFY(altrove);
    // The message names the row by the description first read, neither the pending text nor the
    // one now stored.
    QVERIFY2(errore.startsWith(QStringLiteral("Impossibile salvare la scadenza \"Visita periodica\"")),
             qPrintable(errore));
    // Nothing at all was written, and the edits are still there.
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 4);
    QCOMPARE(valore("SELECT Descrizione FROM Scadenze WHERE IDScadenza = 1").toString(),
             QStringLiteral("Altra postazione"));
    QVERIFY(e.inSospeso());
    QCOMPARE(e.riga(e.indiceDi(1)).Descrizione, QStringLiteral("Mia modifica"));

    // A deletion of a row deleted elsewhere is refused the same way.
    ElencoScadenze d;
    QVERIFY(d.carica(db(), 1, &errore));
    d.elimina(d.indiceDi(2));
    // A DELETE that matches no row is not an SQL error, so the refusal has to come from salva
    // noticing that the row is gone.
    esegui("DELETE FROM Scadenze WHERE IDScadenza = 2");
    QVERIFY(!d.salva(db(), &errore, &altrove));
    QVERIFY(altrove);
}

void TestScadenze::annullaTornaAlLetto()
{
    ElencoScadenze e;
    QString errore;
    QVERIFY(e.carica(db(), 1, &errore));
    Scadenza s = e.riga(e.indiceDi(1));
    s.Descrizione = QStringLiteral("Cambiata");
    e.aggiorna(e.indiceDi(1), s);
    // Row 1 is now both edited and deleted, so undoing must reverse the two together.
    e.elimina(e.indiceDi(1));
    e.elimina(e.indiceDi(2));
    // The added copy still carries ID 1; if it survived the undo, the filter below would list 1
    // twice.
    e.aggiungi(s);
    e.annulla();
    QVERIFY(!e.inSospeso());
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(id(e, e.filtra(false, false, 1)), (QList<qint64>{2, 1}));
    QCOMPARE(e.riga(e.indiceDi(1)).Descrizione, QStringLiteral("Visita periodica"));
}

void TestScadenze::tuttiIPazientiConservaLeModifiche()
{
    ElencoScadenze e;
    QString errore;
    QVERIFY(e.carica(db(), 1, &errore));
    Scadenza s = e.riga(e.indiceDi(1));
    // Moves row 1 from April to September, past row 3 in May, so the order below shows that
    // sorting uses the pending date.
    s.Data = QDate(2024, 9, 1);
    e.aggiorna(e.indiceDi(1), s);
    e.elimina(e.indiceDi(2));
    Scadenza nuova;
    nuova.IDPaziente = 1;
    nuova.Descrizione = QStringLiteral("Nuova");
    e.aggiungi(nuova);
    QVERIFY(e.caricaTutti(db(), &errore));
    // Date order among the rows read, the new one last.
    QCOMPARE(id(e, e.filtra(true, false, 1)), (QList<qint64>{4, 3, 1, 0}));
    QCOMPARE(e.riga(e.indiceDi(1)).Data, QDate(2024, 9, 1));
    QVERIFY(e.inSospeso());
    QVERIFY2(e.salva(db(), &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT group_concat(IDScadenza) FROM (SELECT IDScadenza FROM Scadenze ORDER BY 1)").toString(),
             QStringLiteral("1,3,4,5"));
    QCOMPARE(valore("SELECT Data FROM Scadenze WHERE IDScadenza = 1").toString(), QStringLiteral("2024-09-01"));
}

void TestScadenze::daSegnalare_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("rispettata");
    QTest::addColumn<bool>("segnala");
    QTest::addColumn<bool>("segnalata");
    QTest::addColumn<bool>("prossima");
    // Today 15/03/2024, warning 7 days before.
    QTest::newRow("fra 7 giorni") << "2024-03-22" << false << true << true << true;
    QTest::newRow("fra 8 giorni") << "2024-03-23" << false << true << false << true;
    QTest::newRow("oggi") << "2024-03-15" << false << true << true << true;
    // An overdue deadline keeps warning, but the panel looks only from today onwards.
    QTest::newRow("scaduta") << "2024-03-14" << false << true << true << false;
    QTest::newRow("rispettata") << "2024-03-20" << true << true << false << false;
    // Turning the flag off silences the warning without hiding the deadline from the panel.
    QTest::newRow("da non segnalare") << "2024-03-20" << false << false << false << true;
    QTest::newRow("senza data") << "" << false << true << false << false;
}

void TestScadenze::daSegnalare()
{
    QFETCH(QString, data);
    QFETCH(bool, rispettata);
    QFETCH(bool, segnala);
    QFETCH(bool, segnalata);
    QFETCH(bool, prossima);
    // Clears the seed so that row 9 is patient 1's only deadline.
    esegui("DELETE FROM Scadenze");
    QSqlQuery q(db());
    q.prepare("INSERT INTO Scadenze (IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala)"
              " VALUES (9, 1, ?, 'Controllo', ?, ?)");
    // A null variant is bound as SQL NULL, whereas an empty string would be stored as text.
    q.addBindValue(data.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(data));
    q.addBindValue(rispettata ? 1 : 0);
    q.addBindValue(segnala ? 1 : 0);
    QVERIFY(q.exec());
    // Another patient's deadline never counts.
    esegui("INSERT INTO Scadenze (IDPaziente, Data, Descrizione) VALUES (2, '2024-03-16', 'Altro')");
    const QDate oggi(2024, 3, 15);
    // The caller works out the limit date; the result is the deadline's ID, or 0 when there is
    // nothing to warn about.
    QCOMPARE(ScadenzaDaSegnalare(db(), 1, oggi.addDays(7)), segnalata ? 9 : 0);
    const ProssimaScadenza p = LeggiProssimaScadenza(db(), 1, oggi);
    QCOMPARE(p.trovata, prossima);
    if (prossima) {
        QCOMPARE(p.Descrizione, QStringLiteral("Controllo"));
        QCOMPARE(p.Data, QDate::fromString(data, Qt::ISODate));
    }
}

void TestScadenze::testoPannello_data()
{
    QTest::addColumn<bool>("trovata");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<QString>("testo");
    QTest::newRow("breve") << true << "Visita" << " Prossima scadenza : Visita (01/04/2024)";
    // Whole: the panel shortens it only where the bar has no room.
    QTest::newRow("lunga") << true << "Vaccinazione Antitetanica - richiamo decennale"
                           << " Prossima scadenza : Vaccinazione Antitetanica - richiamo decennale (01/04/2024)";
    // A carriage return with line feed becomes one space, not two, just like a single line feed.
    QTest::newRow("su più righe") << true << "Audiometria\r\ntonale\nliminare"
                                  << " Prossima scadenza : Audiometria tonale liminare (01/04/2024)";
    QTest::newRow("nessuna") << false << "" << " Nessuna scadenza";
}

void TestScadenze::testoPannello()
{
    QFETCH(bool, trovata);
    QFETCH(QString, descrizione);
    QFETCH(QString, testo);
    ProssimaScadenza p;
    p.trovata = trovata;
    p.Descrizione = descrizione;
    // The date is set even when nothing was found, so the "Nessuna scadenza" text has to depend on
    // trovata.
    p.Data = QDate(2024, 4, 1);
    QCOMPARE(TestoPannelloScadenza(p), testo);
    QCOMPARE(ColorePannelloScadenza(p), trovata ? QColor(0, 255, 0) : QColor(0xC6, 0xDB, 0xFF));
}

// The class is declared in this source file, so its generated moc code has to be included here for
// Q_OBJECT to link.
QTEST_MAIN(TestScadenze)
#include "tst_scadenze.moc"
