/*
 * Exercises the planner's data class against a real archive opened anew for each test. Qt Test
 * runs init() before and cleanup() after every test function, and again for each row supplied by a
 * _data() function, so rows can use fixed ids without meeting those of another test. A test seeds
 * tables through esegui() and inserisci(), calls an Appuntamenti built on the same connection,
 * then checks what it returns or reads the stored rows back with valore(). The connection comes
 * from the global frmDatiStile, so the helpers work only between init() and cleanup().
 */
#include "practice/planner/Appuntamenti.h"
#include "core/archivi/DatiStile.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// What the planner reads and writes in a real archive: the first resource,
// the shown range, a move that takes its alarm along, the search by the
// beginning of the name and the resources' batch save.
class TestAppuntamenti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void primaAperturaCreaStudio1();
    void risorsaGiaPresenteNonNeCreaAltre();
    void nelPeriodo();
    void spostaPortaConSeLAvviso_data();
    void spostaPortaConSeLAvviso();
    void spostaRifiutatoSeCambiatoAltrove_data();
    void spostaRifiutatoSeCambiatoAltrove();
    void elimina();
    void cerca_data();
    void cerca();
    void cercaSenzaAccentiNeMaiuscole_data();
    void cercaSenzaAccentiNeMaiuscole();
    void salvaRisorseInsieme();
    void risorsaConAppuntamentiNonSiElimina();
    void indiciUsati_data();
    void indiciUsati();

private:
    // Looked up on every call instead of being kept in a member, because cleanup() destroys the
    // object that supplies the connection.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    // Gives the first column of the first row. A failed statement, an empty result and a stored
    // NULL all come back as a null QVariant, so a caller can't tell them apart.
    QVariant valore(const QString &sql);
    // Dates are passed as "yyyy-MM-dd HH:mm:ss" text, a form whose alphabetical order is also its
    // order in time. Leaving avviso out stores an appointment with no alarm.
    void inserisci(qint64 id, const QString &inizio, const QString &fine, int risorsa, const QString &titolo,
                   const QVariant &avviso = QVariant());
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestAppuntamenti::init()
{
    // If opening the archive fails here, Qt Test skips the test function but still goes on to the
    // next one.
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestAppuntamenti::cleanup()
{
    // The global goes while the environment still exists. It must be set to null because delete
    // leaves the old address in it and db() dereferences it without a check. Deleting a null
    // pointer does nothing, so this also holds when init() stopped early.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestAppuntamenti::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // A failed check marks the running test as failed and returns from this helper only; the SQL
    // is added to the message because many tests share this line.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + "\n" + sql));
}

QVariant TestAppuntamenti::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void TestAppuntamenti::inserisci(qint64 id, const QString &inizio, const QString &fine, int risorsa, const QString &titolo,
                                 const QVariant &avviso)
{
    QSqlQuery q(db());
    q.prepare("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo, Promemoria, AvvertiInData)"
              " VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.addBindValue(id);
    q.addBindValue(inizio);
    q.addBindValue(fine);
    q.addBindValue(risorsa);
    q.addBindValue(titolo);
    // Promemoria and AvvertiInData are kept in step: a null avviso writes 0 and NULL, any other
    // value writes 1 and the alarm's time.
    q.addBindValue(avviso.isNull() ? 0 : 1);
    q.addBindValue(avviso);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

void TestAppuntamenti::primaAperturaCreaStudio1()
{
    esegui("DELETE FROM Medici");
    // Doctor 12 goes in before doctor 5, so the 5 expected below can't come from taking the first
    // one inserted.
    esegui("INSERT INTO Medici (IDMedico, Cognome, Nome) VALUES (12, 'Verdi', 'Lia'), (5, 'Neri', 'Ugo')");
    QCOMPARE(valore("SELECT COUNT(*) FROM RisorseAppuntamenti").toInt(), 0);
    Appuntamenti a(db());
    QString errore;
    QVERIFY2(a.assicuraRisorsa(&errore), qPrintable(errore));
    const QList<RisorsaAppuntamenti> risorse = a.risorse();
    QCOMPARE(risorse.size(), 1);
    QCOMPARE(risorse.at(0).nome, QStringLiteral("Studio 1"));
    QCOMPARE(risorse.at(0).idMedicoAssociato, 5);
}

void TestAppuntamenti::risorsaGiaPresenteNonNeCreaAltre()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome, IDMedicoAssociato) VALUES (4, 'Ambulatorio', 0)");
    Appuntamenti a(db());
    QVERIFY(a.assicuraRisorsa());
    // The second call checks that repeating it is harmless: the count stays at the one resource
    // inserted by hand.
    QVERIFY(a.assicuraRisorsa());
    QCOMPARE(valore("SELECT COUNT(*) FROM RisorseAppuntamenti").toInt(), 1);
}

void TestAppuntamenti::nelPeriodo()
{
    // The range asked for runs from the 15th at 00:00 up to, but not including, the 20th at 00:00.
    // Row 2 starts before it but ends at 01:00 on the 15th, so it overlaps and counts. Row 3 is
    // over before the range begins, row 4 starts exactly on the excluded end, and row 6 belongs to
    // resource 3, which isn't requested.
    inserisci(1, "2027-03-15 09:00:00", "2027-03-15 09:30:00", 1, "Dentro");
    inserisci(2, "2027-03-14 23:00:00", "2027-03-15 01:00:00", 1, "Dalla sera prima");
    inserisci(3, "2027-03-14 09:00:00", "2027-03-14 10:00:00", 1, "Giorno prima");
    inserisci(4, "2027-03-20 00:00:00", "2027-03-20 01:00:00", 1, "Alla fine esclusa");
    inserisci(5, "2027-03-16 09:00:00", "2027-03-16 09:30:00", 2, "Altra risorsa");
    inserisci(6, "2027-03-16 10:00:00", "2027-03-16 10:30:00", 3, "Non mostrata");
    Appuntamenti a(db());
    QString errore;
    const QList<AppuntamentoPlanner> letti = a.nelPeriodo(QDateTime(QDate(2027, 3, 15), QTime(0, 0)),
                                                          QDateTime(QDate(2027, 3, 20), QTime(0, 0)), {1, 2}, &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QList<qint64> id;
    for (const AppuntamentoPlanner &p : letti)
        id << p.idAppuntamento;
    // Only the ids are sorted, so the set is compared regardless of order. The next check uses the
    // untouched list, whose first element must be the earliest start, row 2 at 23:00 on the 14th.
    std::sort(id.begin(), id.end());
    QCOMPARE(id, (QList<qint64>{1, 2, 5}));
    QCOMPARE(letti.first().inizio, QDateTime(QDate(2027, 3, 14), QTime(23, 0)));
}

void TestAppuntamenti::spostaPortaConSeLAvviso_data()
{
    QTest::addColumn<QVariant>("avviso");
    QTest::addColumn<QVariant>("atteso");
    // The alarm keeps its distance from the start: 09:45 is 15 minutes before 10:00, so a move to
    // 13:30 the next day must put it at 13:15 that day.
    QTest::newRow("con avviso") << QVariant("2027-03-15 09:45:00") << QVariant("2027-03-16 13:15:00");
    QTest::newRow("senza avviso") << QVariant() << QVariant();
}

void TestAppuntamenti::spostaPortaConSeLAvviso()
{
    QFETCH(QVariant, avviso);
    QFETCH(QVariant, atteso);
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (1, 'Studio 1'), (2, 'Studio 2')");
    inserisci(1, "2027-03-15 10:00:00", "2027-03-15 10:45:00", 1, "Rossi Mario", avviso);
    Appuntamenti a(db());
    // sposta() takes the whole appointment as it was read, not just its id, which lets it notice
    // that the row has changed since.
    const auto mostrato = a.leggi(1);
    QVERIFY(mostrato);
    DestinazionePlanner dove{QDateTime(QDate(2027, 3, 16), QTime(13, 30)), QDateTime(QDate(2027, 3, 16), QTime(14, 15)), 2};
    QString errore;
    QVERIFY2(a.sposta(*mostrato, dove, &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT Inizio FROM Appuntamenti").toString(), QStringLiteral("2027-03-16 13:30:00"));
    QCOMPARE(valore("SELECT Fine FROM Appuntamenti").toString(), QStringLiteral("2027-03-16 14:15:00"));
    QCOMPARE(valore("SELECT IDRisorsa FROM Appuntamenti").toInt(), 2);
    const QVariant avvisoScritto = valore("SELECT AvvertiInData FROM Appuntamenti");
    // NULL is checked apart from the text, since a null QVariant and an empty string both give ""
    // from toString(). An appointment without an alarm must not gain one by being moved.
    QCOMPARE(avvisoScritto.isNull(), atteso.isNull());
    if (!atteso.isNull())
        QCOMPARE(avvisoScritto.toString(), atteso.toString());
}

void TestAppuntamenti::spostaRifiutatoSeCambiatoAltrove_data()
{
    QTest::addColumn<QString>("altrove");
    QTest::newRow("spostato") << "UPDATE Appuntamenti SET Inizio = '2027-03-15 11:00:00', Fine = '2027-03-15 11:45:00'";
    // Start and end stay as they were read, so a comparison of the times alone would miss this
    // change and overwrite the new alarm.
    QTest::newRow("avviso cambiato") << "UPDATE Appuntamenti SET AvvertiInData = '2027-03-15 08:00:00'";
    QTest::newRow("eliminato") << "DELETE FROM Appuntamenti";
}

// A move or a deletion of the row as read earlier, after another
// workstation wrote it: nothing is written, and the caller knows why.
void TestAppuntamenti::spostaRifiutatoSeCambiatoAltrove()
{
    QFETCH(QString, altrove);
    inserisci(1, "2027-03-15 10:00:00", "2027-03-15 10:45:00", 1, "Rossi Mario", "2027-03-15 09:45:00");
    Appuntamenti a(db());
    const auto mostrato = a.leggi(1);
    QVERIFY(mostrato);
    // The other write must fall between leggi() and sposta(): that is what makes mostrato out of
    // date.
    AltraPostazione altra(db());
    QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    // One string stands for the whole state to be preserved. In the "eliminato" case there is no
    // row, so valore() gives null here and again later, and the comparisons still hold.
    const QVariant comeAltrove = valore("SELECT Inizio || Fine || AvvertiInData FROM Appuntamenti");
    QString errore;
    // Starts false so that the true checked after sposta() must have been set by that call.
    bool cambiato = false;
    QVERIFY(!a.sposta(*mostrato, {mostrato->inizio.addDays(1), mostrato->fine.addDays(1), 1}, &errore, &cambiato));
    QVERIFY(cambiato);
    QCOMPARE(errore, Appuntamenti::messaggioCambiatoAltrove(QStringLiteral("Rossi Mario")));
    QCOMPARE(valore("SELECT Inizio || Fine || AvvertiInData FROM Appuntamenti"), comeAltrove);
    QVERIFY(!a.elimina(*mostrato, &errore, &cambiato));
    QVERIFY(cambiato);
    QVERIFY(errore.startsWith(QStringLiteral("Impossibile eliminare l'appuntamento «Rossi Mario»")));
    QCOMPARE(valore("SELECT Inizio || Fine || AvvertiInData FROM Appuntamenti"), comeAltrove);
}

void TestAppuntamenti::elimina()
{
    inserisci(1, "2027-03-15 10:00:00", "2027-03-15 10:45:00", 1, "Rossi Mario");
    inserisci(2, "2027-03-15 11:00:00", "2027-03-15 11:45:00", 1, "Bianchi Anna");
    Appuntamenti a(db());
    QString errore;
    // Starts true on purpose: a successful deletion has to reset it to false, not merely leave it
    // alone.
    bool cambiato = true;
    QVERIFY2(a.elimina(*a.leggi(1), &errore, &cambiato), qPrintable(errore));
    QVERIFY(!cambiato);
    // The second appointment shows that the deletion is limited to the given row.
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDAppuntamento) FROM Appuntamenti").toString(), QStringLiteral("2"));
}

void TestAppuntamenti::cerca_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QList<qint64>>("attesi");
    // Row 7 is missing even from the full list because its resource, 9, doesn't exist. The ids
    // grow with the dates in the test data, so newest first means descending ids.
    QTest::newRow("vuoto: tutti, i più recenti prima") << "" << QList<qint64>{9, 8, 6, 5, 4, 3, 2, 1};
    QTest::newRow("due lettere, ogni maiuscola") << "ro" << QList<qint64>{3, 1};
    QTest::newRow("maiuscole") << "ROSSI M" << QList<qint64>{1};
    // As a LIKE wildcard the percent sign would also bring in row 8, "500 sconto".
    QTest::newRow("percento letterale") << "50%" << QList<qint64>{4};
    // An unescaped underscore matches any single character in LIKE, which would add row 9, "axb
    // prova".
    QTest::newRow("trattino basso letterale") << "a_b" << QList<qint64>{5};
    QTest::newRow("apostrofo") << "D'Am" << QList<qint64>{6};
    // "Mario" occurs in row 1 only as the second word, so nothing may be found.
    QTest::newRow("solo all'inizio") << "mario" << QList<qint64>{};
}

void TestAppuntamenti::cerca()
{
    QFETCH(QString, testo);
    QFETCH(QList<qint64>, attesi);
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (1, 'Studio 1'), (2, 'Studio 2')");
    inserisci(1, "2027-01-10 10:00:00", "2027-01-10 10:30:00", 1, "Rossi Mario");
    inserisci(2, "2027-01-11 10:00:00", "2027-01-11 10:30:00", 2, "Bianchi Anna");
    inserisci(3, "2027-01-12 10:00:00", "2027-01-12 10:30:00", 2, "rolli Carla");
    inserisci(4, "2027-01-13 10:00:00", "2027-01-13 10:30:00", 1, "50% sconto");
    inserisci(5, "2027-01-14 10:00:00", "2027-01-14 10:30:00", 1, "a_b prova");
    inserisci(6, "2027-01-15 10:00:00", "2027-01-15 10:30:00", 1, "D'Amico Pia");
    inserisci(7, "2027-01-16 10:00:00", "2027-01-16 10:30:00", 9, "Rossi Orfano");   // resource deleted
    inserisci(8, "2027-01-17 10:00:00", "2027-01-17 10:30:00", 1, "500 sconto");
    inserisci(9, "2027-01-18 10:00:00", "2027-01-18 10:30:00", 1, "axb prova");
    Appuntamenti a(db());
    QString errore;
    QList<qint64> trovati;
    for (const RisultatoCerca &r : a.cerca(testo, &errore))
        trovati << r.idAppuntamento;
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(trovati, attesi);
    // The first hit is row 3, the newer of the two, which sits in resource 2; its name must come
    // from its own resource.
    if (testo == "ro")
        QCOMPARE(a.cerca(testo).first().nomeRisorsa, QStringLiteral("Studio 2"));
}

void TestAppuntamenti::cercaSenzaAccentiNeMaiuscole_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QList<qint64>>("attesi");
    // Accents are ignored on both sides: plain "er" finds "Èrcoli", and "È" in the next row finds
    // "erba" and "Ercole". SQLite's built-in lower() and LIKE fold case for ASCII letters only, so
    // they can't give these results by themselves.
    QTest::newRow("er") << "er" << QList<qint64>{3, 2, 1};
    QTest::newRow("È") << "È" << QList<qint64>{3, 2, 1};
    QTest::newRow("erc") << "ERC" << QList<qint64>{3, 1};
    QTest::newRow("nicolo") << "nicolo" << QList<qint64>{4};
    QTest::newRow("Nicolò") << "Nicolò" << QList<qint64>{4};
    QTest::newRow("ö") << "ö" << QList<qint64>{5};
}

void TestAppuntamenti::cercaSenzaAccentiNeMaiuscole()
{
    QFETCH(QString, testo);
    QFETCH(QList<qint64>, attesi);
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (1, 'Studio 1')");
    inserisci(1, "2027-01-10 10:00:00", "2027-01-10 10:30:00", 1, "Èrcoli Ada");
    inserisci(2, "2027-01-11 10:00:00", "2027-01-11 10:30:00", 1, "erba Lia");
    inserisci(3, "2027-01-12 10:00:00", "2027-01-12 10:30:00", 1, "Ercole Ugo");
    inserisci(4, "2027-01-13 10:00:00", "2027-01-13 10:30:00", 1, "Nicolò Bassi");
    inserisci(5, "2027-01-14 10:00:00", "2027-01-14 10:30:00", 1, "Öztürk Can");
    inserisci(6, "2027-01-15 10:00:00", "2027-01-15 10:30:00", 1, "Rossi Mario");
    QString errore;
    QList<qint64> trovati;
    for (const RisultatoCerca &r : Appuntamenti(db()).cerca(testo, &errore))
        trovati << r.idAppuntamento;
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(trovati, attesi);
}

void TestAppuntamenti::salvaRisorseInsieme()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome, IDMedicoAssociato) VALUES (1, 'Studio 1', 1), (2, 'Vecchio', 1)");
    Appuntamenti a(db());
    QString errore;
    // Id 0 marks a resource to be inserted, any other id one to be updated, and the second list
    // holds the ids to delete. Here 1 is renamed, "Nuovo" is added and 2 is removed, which is
    // allowed because it has no appointments.
    QVERIFY2(a.salvaRisorse({{1, "Studio Uno", 3}, {0, "Nuovo", 2}}, {2}, &errore), qPrintable(errore));
    const QList<RisorsaAppuntamenti> r = a.risorse();
    QCOMPARE(r.size(), 2);
    QCOMPARE(r.at(0).nome, QStringLiteral("Studio Uno"));
    QCOMPARE(r.at(0).idMedicoAssociato, 3);
    QCOMPARE(r.at(1).nome, QStringLiteral("Nuovo"));
    QVERIFY(r.at(1).idRisorsa > 2);          // ids are never reused
}

void TestAppuntamenti::risorsaConAppuntamentiNonSiElimina()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (1, 'Studio 1'), (2, 'Studio 2')");
    // This single appointment in resource 2 is what must block its deletion, and with it the
    // rename and the insertion sent in the same call.
    inserisci(1, "2027-01-10 10:00:00", "2027-01-10 10:30:00", 2, "Rossi Mario");
    Appuntamenti a(db());
    QString errore;
    QVERIFY(!a.salvaRisorse({{1, "Cambiato", 0}, {0, "Nuovo", 0}}, {2}, &errore));
    QCOMPARE(errore, QStringLiteral("Impossibile eliminare la risorsa: ha degli appuntamenti."));
    // Nothing of the batch was written.
    QCOMPARE(valore("SELECT GROUP_CONCAT(Nome, ',') FROM RisorseAppuntamenti").toString(), QStringLiteral("Studio 1,Studio 2"));
}

void TestAppuntamenti::indiciUsati_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("statistiche");
    QTest::addColumn<QStringList>("indici");
    QTest::newRow("periodo") << "SELECT * FROM Appuntamenti WHERE IDRisorsa = 1 AND Inizio >= '2027-01-01' AND Inizio < '2027-01-08'"
                                " AND Fine > '2027-01-02'"
                             << false << QStringList{"AppuntamentiRisorsaInizio"};
    // The reminders' poll, both ways an alarm falls due.
    const QString avvisi =
        "SELECT * FROM Appuntamenti WHERE (Promemoria <> 0 AND AvvertiInData IS NOT NULL AND '2027-01-01 10:00:00' >= AvvertiInData)"
        " OR (AvvertiInDataPosposta IS NOT NULL AND AvvertiInDataPosposta <> '' AND '2027-01-01 10:00:00' > AvvertiInDataPosposta)";
    // The range on lower(Titolo) covers everything from 'r' up to, but not including, 's', which
    // an index can seek; LIKE then narrows it to 'ro'.
    QTest::newRow("ricerca per nome") << "SELECT * FROM Appuntamenti WHERE lower(Titolo) >= 'r' AND lower(Titolo) < 's'"
                                         " AND Titolo LIKE 'ro%'"
                                      << false << QStringList{"AppuntamentiTitolo"};
    // SQLite can serve each side of an OR with its own index, so both names must appear in the
    // plan; with one missing, that side would force a scan of the table.
    QTest::newRow("avvisi") << avvisi << false << QStringList{"AppuntamentiAvviso", "AppuntamentiAvvisoPosposto"};
    // Sorted by start, SQLite prefers the start's index until it knows how
    // few alarms there are.
    QTest::newRow("avvisi ordinati, archivio analizzato")
        << avvisi + " ORDER BY Inizio" << true << QStringList{"AppuntamentiAvviso", "AppuntamentiAvvisoPosposto"};
}

void TestAppuntamenti::indiciUsati()
{
    QFETCH(QString, sql);
    QFETCH(bool, statistiche);
    QFETCH(QStringList, indici);
    if (statistiche) {
        // One transaction around the 3000 inserts avoids a commit for each of them.
        QVERIFY(db().transaction());
        QSqlQuery q(db());
        q.prepare("INSERT INTO Appuntamenti (Inizio, Fine, IDRisorsa, Titolo, Promemoria, AvvertiInData) VALUES (?, ?, ?, 'x', ?, ?)");
        for (int i = 0; i < 3000; ++i) {
            // Dates cycle over 700 days and hours from 9 to 17. For i = 100 this gives 2026-04-11
            // 10:00, resource 2 and Promemoria 1. Only every hundredth row has the reminder on, 30
            // in all.
            const QString quando = QDateTime(QDate(2026, 1, 1).addDays(i % 700), QTime(9 + i % 9, 0)).toString("yyyy-MM-dd HH:mm:ss");
            q.addBindValue(quando);
            q.addBindValue(quando);
            q.addBindValue(1 + i % 3);
            q.addBindValue(i % 100 == 0 ? 1 : 0);
            q.addBindValue(quando);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QVERIFY(db().commit());
        // Has to follow the inserts, as the statistics describe the rows present when it runs.
        esegui("ANALYZE main");
    }
    QSqlQuery q(db());
    QVERIFY(q.exec("EXPLAIN QUERY PLAN " + sql));
    QString piano;
    // Column 3 of EXPLAIN QUERY PLAN holds the readable description of each step.
    while (q.next())
        piano += q.value(3).toString() + "\n";
    // The trailing space ends the name: without it, "AppuntamentiAvviso" would also be found
    // inside "AppuntamentiAvvisoPosposto", and the check would pass with the wrong index.
    for (const QString &indice : indici)
        QVERIFY2(piano.contains("INDEX " + indice + " "), qPrintable(piano));
}

// The test class is declared in a .cpp, so the moc output has to be included here, after its
// definition.
QTEST_MAIN(TestAppuntamenti)
#include "tst_appuntamenti.moc"
