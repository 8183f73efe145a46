/*
 * Runs the reminders window, the query behind it and the periodic check against a real archive,
 * with the clock fixed at 10:00 on 15 March 2024. Each test inserts appointments by SQL, acts on
 * the window's own widgets, then compares the stored columns, the listed rows, the messages and
 * the chimes with what is expected. init() builds a new archive for each test and data row, and
 * cleanup() removes the hooks and globals that a test set. Changes from another workstation are
 * made through a second connection, after the window has read its list.
 */
#include "core/archivi/OsservatoreArchivio.h"
#include "practice/planner/AperturaPlanner.h"
#include "practice/planner/FrmAvvisaAppuntamenti.h"
#include "practice/planner/PromemoriaAppuntamenti.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Suono.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QtTest>

// The reminders window on a real archive: which reminders are due, what
// postponing and clearing store, "Apri" through the editor's opener, and
// the chime once per showing.
class TestAvvisaAppuntamenti : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // data-driven one, so no appointment carries over from one row to the next.
    void init();
    void cleanup();
    void dovuti_data();
    void dovuti();
    void testoScadenza();
    void posponi_data();
    void posponi();
    void unitaLimitano_data();
    void unitaLimitano();
    void cambiatoAltrove_data();
    void cambiatoAltrove();
    void eliminaAvviso();
    void eliminaTutti();
    void listaVuota();
    void apri();
    void controlloAttendeLEditor();
    void unSuonoPerVolta();
    void erroreDiLettura();
    void aggiornatoDaUnAltraPostazione();

private:
    // Goes through the global data module, so it can be used only between init() and cleanup().
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    // A failing statement aborts the whole program through qFatal(), since a test with half its
    // setup would report misleading results.
    void esegui(const QString &sql);
    // Returns the first column of the first row. A query that finds no row aborts just like one
    // that fails, so a deleted appointment can't pass for a zero or empty value.
    QVariant valore(const QString &sql);
    // An appointment starting at 11:00 on 15/03/2024.
    void appuntamento(int id, const QString &titolo, int promemoria, const QVariant &avverti,
                      const QVariant &posposta, const QString &inizio = QStringLiteral("2024-03-15 11:00:00"));
    // One string per listed row, name and due text joined by a bar, so that a single comparison
    // covers content, order and row count.
    static QStringList titoli(const TfrmAvvisaAppuntamenti &f);
    // Every row of the table, every column, as text.
    QStringList tabella();
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

// The moment taken as now in these tests. Due times in the rows are chosen around it, some of them
// one second away.
const QDateTime kAdesso(QDate(2024, 3, 15), QTime(10, 0));

void TestAvvisaAppuntamenti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // The window and the check take the time from this clock, not from a parameter, so it must be
    // set before either is used.
    ImpostaOrologio(kAdesso);
}

void TestAvvisaAppuntamenti::cleanup()
{
    // The hooks go first: the tests register lambdas that capture their local variables by
    // reference, and those are gone once the test function has returned.
    RegistraEditorAppuntamento({});
    ImpostaRicaricaPlannerAperto({});
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // The data module is deleted while the environment that opened its archive still exists. The
    // pointer is then cleared so that the next init() does not start with a dangling one.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestAvvisaAppuntamenti::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant TestAvvisaAppuntamenti::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

void TestAvvisaAppuntamenti::appuntamento(int id, const QString &titolo, int promemoria, const QVariant &avverti,
                                          const QVariant &posposta, const QString &inizio)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, Titolo, IDRisorsa, Promemoria,"
                             " AvvertiInData, AvvertiInDataPosposta) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(inizio);
    // The start is bound a second time as the end, so these appointments have no length. The tests
    // here look at the start and the reminder columns.
    q.addBindValue(inizio);
    q.addBindValue(titolo);
    q.addBindValue(promemoria);
    q.addBindValue(avverti);
    q.addBindValue(posposta);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

QStringList TestAvvisaAppuntamenti::titoli(const TfrmAvvisaAppuntamenti &f)
{
    QStringList t;
    for (int r = 0; r < f.GridAvvisi->rowCount(); ++r)
        t << f.GridAvvisi->item(r, 0)->text() + QLatin1Char('|') + f.GridAvvisi->item(r, 1)->text();
    return t;
}

// A null that still carries the string type. Bound to a query it is stored as SQL NULL, which the
// tests need to tell "no date" from an empty text.
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

QStringList TestAvvisaAppuntamenti::tabella()
{
    QSqlQuery q(db());
    QStringList righe;
    // The fixed order makes two snapshots comparable as lists, whatever order the rows were
    // written in.
    if (!q.exec(QStringLiteral("SELECT * FROM Appuntamenti ORDER BY IDAppuntamento")))
        qFatal("%s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QStringList campi;
        for (int i = 0; i < q.record().count(); ++i)
            campi << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        righe << campi.join(QLatin1Char('|'));
    }
    return righe;
}

void TestAvvisaAppuntamenti::dovuti_data()
{
    QTest::addColumn<int>("promemoria");
    QTest::addColumn<QVariant>("avverti");
    QTest::addColumn<QVariant>("posposta");
    QTest::addColumn<bool>("dovuto");
    // Now is 15/03/2024 10:00:00.
    QTest::newRow("avviso adesso") << 1 << QVariant("2024-03-15 10:00:00") << kNull << true;
    QTest::newRow("avviso fra un secondo") << 1 << QVariant("2024-03-15 10:00:01") << kNull << false;
    QTest::newRow("avviso passato") << 1 << QVariant("2024-03-14 18:00:00") << kNull << true;
    QTest::newRow("promemoria spento") << 0 << QVariant("2024-03-14 18:00:00") << kNull << false;
    // Promemoria switched on is not enough; without a date there is nothing to be due.
    QTest::newRow("senza data") << 1 << kNull << kNull << false;
    // The postponed limit is strict, unlike the original one: postponed to 10:00:00 it is not yet
    // due at 10:00:00, and it is at 10:00:01. These rows have Promemoria at 0, so the postponed
    // date alone brings a reminder back.
    QTest::newRow("posposto ad adesso") << 0 << QVariant("2024-03-14 18:00:00") << QVariant("2024-03-15 10:00:00")
                                        << false;
    QTest::newRow("posposto a un secondo fa") << 0 << QVariant("2024-03-14 18:00:00")
                                              << QVariant("2024-03-15 09:59:59") << true;
    QTest::newRow("posposto a domani") << 0 << QVariant("2024-03-14 18:00:00") << QVariant("2024-03-16 10:00:00")
                                       << false;
}

void TestAvvisaAppuntamenti::dovuti()
{
    QFETCH(int, promemoria);
    QFETCH(QVariant, avverti);
    QFETCH(QVariant, posposta);
    QFETCH(bool, dovuto);
    appuntamento(1, QStringLiteral("Rossi Mario"), promemoria, avverti, posposta);
    QList<AvvisoDovuto> avvisi;
    QString errore;
    // The query gets the moment as an argument, which lets other tests ask about later times
    // without moving the clock.
    QVERIFY2(LeggiAvvisiDovuti(db(), kAdesso, avvisi, &errore), qPrintable(errore));
    QCOMPARE(avvisi.size(), dovuto ? 1 : 0);
    // The window reads the same, through the clock.
    TfrmAvvisaAppuntamenti f(db());
    QCOMPARE(f.GridAvvisi->rowCount(), dovuto ? 1 : 0);
}

void TestAvvisaAppuntamenti::testoScadenza()
{
    // The text depends on the start, not on the reminder time. Both reminders are past, but only
    // the 09:00 start is before 10:00 and reads as "Scaduto"; 11:15 is shown as a plain date.
    appuntamento(1, QStringLiteral("Rossi Mario"), 1, "2024-03-15 08:30:00", kNull, "2024-03-15 09:00:00");
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:30:00", kNull, "2024-03-15 11:15:00");
    TfrmAvvisaAppuntamenti f(db());
    QCOMPARE(titoli(f), (QStringList{QStringLiteral("Rossi Mario|Scaduto il 15/03/2024 alle 09:00:00"),
                                     QStringLiteral("Verdi Anna|15/03/2024 11:15:00")}));
    QCOMPARE(f.GridAvvisi->columnCount(), 2);
    QCOMPARE(f.GridAvvisi->horizontalHeaderItem(0)->text(), QStringLiteral("Paziente"));
    QCOMPARE(f.GridAvvisi->horizontalHeaderItem(1)->text(), QStringLiteral("Scadenza"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Avviso appuntamenti"));
}

void TestAvvisaAppuntamenti::posponi_data()
{
    QTest::addColumn<int>("quanti");
    // Index in the unit box: 0 is minutes, 1 hours, 2 days.
    QTest::addColumn<int>("unita");
    QTest::addColumn<QString>("posposta");
    QTest::newRow("30 minuti") << 30 << 0 << "2024-03-15 10:30:00";
    // The delay counts from 10:00, here both the present time and the old reminder time, and not
    // from the 11:00 start, which would give 13:00.
    QTest::newRow("2 ore") << 2 << 1 << "2024-03-15 12:00:00";
    QTest::newRow("2 giorni") << 2 << 2 << "2024-03-17 10:00:00";
}

void TestAvvisaAppuntamenti::posponi()
{
    QFETCH(int, quanti);
    QFETCH(int, unita);
    QFETCH(QString, posposta);
    appuntamento(1, QStringLiteral("Rossi Mario"), 1, "2024-03-15 10:00:00", kNull);
    // This reminder fell due first, at 09:00, but its appointment starts later, at 12:00. The list
    // goes by start, so Rossi Mario is row 0 and is the one postponed below.
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:00:00", kNull, "2024-03-15 12:00:00");
    int ricariche = 0;
    ImpostaRicaricaPlannerAperto([&] { ++ricariche; });
    TfrmAvvisaAppuntamenti f(db());
    QCOMPARE(f.GridAvvisi->rowCount(), 2);
    f.GridAvvisi->setCurrentCell(0, 0);
    // The unit comes before the amount because changing it also changes the allowed range. Within
    // the 5 to 59 of the minutes, a 2 entered first would be raised to 5 and would no longer mean
    // 2 hours or 2 days.
    f.cbAvvertiMOG->setCurrentIndex(unita);
    f.seAvvertiPrima->setValue(quanti);
    f.btnPosponi->click();
    // An open planner reads the row again, so that its next move is not
    // refused as changed by another workstation.
    QCOMPARE(ricariche, 1);
    // Only the reminder changes; the postponed one leaves the list.
    QCOMPARE(valore("SELECT Promemoria FROM Appuntamenti WHERE IDAppuntamento = 1").toInt(), 0);
    QCOMPARE(valore("SELECT AvvertiInDataPosposta FROM Appuntamenti WHERE IDAppuntamento = 1").toString(), posposta);
    // The original reminder time must stay as it was; the new moment has a column of its own.
    QCOMPARE(valore("SELECT AvvertiInData FROM Appuntamenti WHERE IDAppuntamento = 1").toString(),
             QStringLiteral("2024-03-15 10:00:00"));
    QCOMPARE(titoli(f), QStringList{QStringLiteral("Verdi Anna|15/03/2024 12:00:00")});

    // Back once that moment has passed, and not a second before.
    const QDateTime momento = QDateTime::fromString(posposta, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QList<AvvisoDovuto> avvisi;
    // At the exact postponed moment just Verdi Anna is due, since her reminder was left alone. One
    // second later both are, and Rossi Mario leads again because he starts at 11:00, before her
    // 12:00.
    QVERIFY(LeggiAvvisiDovuti(db(), momento, avvisi));
    QCOMPARE(avvisi.size(), 1);
    QVERIFY(LeggiAvvisiDovuti(db(), momento.addSecs(1), avvisi));
    QCOMPARE(avvisi.size(), 2);
    QCOMPARE(avvisi.first().IDAppuntamento, 1);
}

void TestAvvisaAppuntamenti::unitaLimitano_data()
{
    QTest::addColumn<int>("unita");
    QTest::addColumn<int>("prima");
    QTest::addColumn<int>("dopo");
    QTest::addColumn<int>("minimo");
    QTest::addColumn<int>("massimo");
    // A value outside the new range moves to the nearest limit: 30 becomes 23 for hours. As days
    // 30 is already the maximum and stays, and 1 becomes 5 for minutes.
    QTest::newRow("ore dai 30 minuti") << 1 << 30 << 23 << 1 << 23;
    QTest::newRow("giorni dai 30 minuti") << 2 << 30 << 30 << 1 << 30;
    QTest::newRow("minuti da 1 giorno") << 0 << 1 << 5 << 5 << 59;
}

void TestAvvisaAppuntamenti::unitaLimitano()
{
    QFETCH(int, unita);
    QFETCH(int, prima);
    QFETCH(int, dopo);
    QFETCH(int, minimo);
    QFETCH(int, massimo);
    TfrmAvvisaAppuntamenti f(db());
    // Starts from a different unit, because a combo box signals only a real change of index. The
    // minutes row starts from days, the other two from minutes.
    f.cbAvvertiMOG->setCurrentIndex(unita == 0 ? 2 : 0);
    f.seAvvertiPrima->setValue(prima);
    f.cbAvvertiMOG->setCurrentIndex(unita);
    QCOMPARE(f.seAvvertiPrima->value(), dopo);
    QCOMPARE(f.seAvvertiPrima->minimum(), minimo);
    QCOMPARE(f.seAvvertiPrima->maximum(), massimo);
}

void TestAvvisaAppuntamenti::cambiatoAltrove_data()
{
    // The object name of the button, looked up with findChild() in the test.
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("altrove");
    QTest::addColumn<QString>("rifiuto");   // the message's beginning
    const QString posponi = QStringLiteral("Impossibile posporre l'avviso dell'appuntamento «Rossi Mario»");
    // The move alters neither reminder column, yet it must stop the postponement: the row is
    // compared beyond the columns about to be written.
    QTest::newRow("Posponi, appuntamento spostato altrove")
        << "btnPosponi" << "UPDATE Appuntamenti SET Inizio = '2024-03-15 12:00:00' WHERE IDAppuntamento = 1" << posponi;
    QTest::newRow("Posponi, appuntamento eliminato altrove")
        << "btnPosponi" << "DELETE FROM Appuntamenti WHERE IDAppuntamento = 1" << posponi;
    QTest::newRow("Posponi, avviso già posposto altrove")
        << "btnPosponi"
        << "UPDATE Appuntamenti SET Promemoria = 0, AvvertiInDataPosposta = '2024-03-15 12:00:00' WHERE IDAppuntamento = 1"
        << posponi;
    QTest::newRow("Elimina Avviso, nome cambiato altrove")
        << "SBDel" << "UPDATE Appuntamenti SET Titolo = 'Rossi Marco' WHERE IDAppuntamento = 1"
        << "Impossibile eliminare l'avviso dell'appuntamento «Rossi Mario»";
    // Only the second of the two listed rows has gone. The message names Verdi Anna, and the
    // reminder of Rossi Mario, which could have been cleared, must be left in place: it is both or
    // neither.
    QTest::newRow("Elimina tutti, il secondo eliminato altrove")
        << "sbDelAll" << "DELETE FROM Appuntamenti WHERE IDAppuntamento = 2"
        << "Impossibile eliminare l'avviso dell'appuntamento «Verdi Anna»";
}

// Another workstation changed or deleted an appointment after the window
// listed its reminder: postponing or clearing writes nothing at all, the
// user is told why, and the list (and an open planner) show the archive as
// it is now.
void TestAvvisaAppuntamenti::cambiatoAltrove()
{
    QFETCH(QString, pulsante);
    QFETCH(QString, altrove);
    QFETCH(QString, rifiuto);
    SuoniScriptati suoni;
    appuntamento(1, QStringLiteral("Rossi Mario"), 1, "2024-03-15 08:00:00", kNull, "2024-03-15 09:00:00");
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:00:00", kNull);
    int ricariche = 0;
    ImpostaRicaricaPlannerAperto([&] { ++ricariche; });
    TfrmAvvisaAppuntamenti f(db());
    f.show();
    QApplication::setActiveWindow(&f);
    // The test uses real mouse clicks, so the window has to be shown and active before they are
    // sent.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.GridAvvisi->rowCount(), 2);
    QCOMPARE(f.GridAvvisi->item(0, 0)->text(), QStringLiteral("Rossi Mario"));
    // An item view receives the mouse on its viewport, and visualItemRect() gives the cell in the
    // viewport's coordinates.
    QTest::mouseClick(f.GridAvvisi->viewport(), Qt::LeftButton, Qt::NoModifier,
                      f.GridAvvisi->visualItemRect(f.GridAvvisi->item(0, 0)).center());
    QCOMPARE(f.GridAvvisi->currentRow(), 0);

    AltraPostazione altra(db());
    QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    // Taken after the other workstation's change and before the click. It is compared again at the
    // end, so anything the refused action wrote to the table, in any column, would show up.
    const QStringList comeAltrove = tabella();
    QTest::mouseClick(f.findChild<QPushButton *>(pulsante), Qt::LeftButton);

    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY2(m_msg->testi().first().startsWith(rifiuto + QStringLiteral(": dopo che questa finestra ne aveva letto i dati, "
                                                                        "un'altra postazione li ha modificati o cancellati.\n")),
             qPrintable(m_msg->testi().first()));
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QCOMPARE(tabella(), comeAltrove);
    // A second window reads the archive from scratch and serves as the reference, so the same
    // check fits each data row, whether the appointment was changed or deleted.
    const TfrmAvvisaAppuntamenti riletta(db());
    QCOMPARE(titoli(f), titoli(riletta));
    // The open planner is reloaded after a refusal too, since its copy of the row is just as old.
    QCOMPARE(ricariche, 1);
}

void TestAvvisaAppuntamenti::eliminaAvviso()
{
    // A postponed reminder that is then cleared never comes back.
    appuntamento(1, QStringLiteral("Rossi Mario"), 0, "2024-03-15 08:00:00", "2024-03-15 09:00:00");
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:00:00", kNull, "2024-03-15 12:00:00");
    TfrmAvvisaAppuntamenti f(db());
    f.GridAvvisi->setCurrentCell(0, 0);
    f.SBDel->click();
    QVERIFY(valore("SELECT AvvertiInDataPosposta IS NULL FROM Appuntamenti WHERE IDAppuntamento = 1").toBool());
    QCOMPARE(valore("SELECT Promemoria FROM Appuntamenti WHERE IDAppuntamento = 1").toInt(), 0);
    QCOMPARE(valore("SELECT Titolo FROM Appuntamenti WHERE IDAppuntamento = 1").toString(), QStringLiteral("Rossi Mario"));
    QCOMPARE(titoli(f), QStringList{QStringLiteral("Verdi Anna|15/03/2024 12:00:00")});
    QList<AvvisoDovuto> avvisi;
    // Asked as of 2030, when both original reminder dates are long past, the query still finds
    // just Verdi Anna.
    QVERIFY(LeggiAvvisiDovuti(db(), QDateTime(QDate(2030, 1, 1), QTime(0, 0)), avvisi));
    QCOMPARE(avvisi.size(), 1);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestAvvisaAppuntamenti::eliminaTutti()
{
    appuntamento(1, QStringLiteral("Rossi Mario"), 0, "2024-03-15 08:00:00", "2024-03-15 09:00:00");
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:00:00", kNull, "2024-03-15 12:00:00");
    // Due on 20 March, five days after the fixed date, so it is not in the list and "all" must not
    // reach it.
    appuntamento(3, QStringLiteral("Bianchi Luca"), 1, "2024-03-20 09:00:00", kNull, "2024-03-20 12:00:00");
    TfrmAvvisaAppuntamenti f(db());
    QCOMPARE(f.GridAvvisi->rowCount(), 2);
    f.sbDelAll->click();
    QCOMPARE(f.GridAvvisi->rowCount(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM Appuntamenti WHERE Promemoria = 0 AND AvvertiInDataPosposta IS NULL").toInt(), 2);
    // The one not yet due keeps its reminder.
    QCOMPARE(valore("SELECT Promemoria FROM Appuntamenti WHERE IDAppuntamento = 3").toInt(), 1);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestAvvisaAppuntamenti::listaVuota()
{
    int editor = 0;
    // Counts the calls and returns false, as an editor closed without saving would.
    RegistraEditorAppuntamento([&](const RichiestaAppuntamento &, QWidget *, qint64 *) { return ++editor, false; });
    TfrmAvvisaAppuntamenti f(db());
    f.SBDel->click();
    f.sbDelAll->click();
    f.btnPosponi->click();
    f.SBEdit->click();
    // Four clicks on an empty list leave two messages, one about no selection and one about
    // nothing to clear. The editor is not opened.
    QCOMPARE(m_msg->testi(), (QStringList{QStringLiteral("Nessuna promemoria selezionato"),
                                          QStringLiteral("Nessuna promemoria da eliminare")}));
    QCOMPARE(editor, 0);
}

void TestAvvisaAppuntamenti::apri()
{
    appuntamento(1, QStringLiteral("Rossi Mario"), 1, "2024-03-15 08:00:00", kNull);
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:00:00", kNull, "2024-03-15 12:00:00");
    QList<qint64> aperti;
    bool apertoDurante = false;
    int ricariche = 0;
    ImpostaRicaricaPlannerAperto([&] { ++ricariche; });
    // Stands in for the real editor. It gives the id back when the caller passed a place for it,
    // and returns true to say that something was stored.
    RegistraEditorAppuntamento([&](const RichiestaAppuntamento &r, QWidget *, qint64 *id) {
        aperti << r.idAppuntamento;
        // Noted while the editor runs. The flag must be true here and false again once the call
        // has returned, or later reminder checks would go on waiting.
        apertoDurante = EditorAppuntamentoAperto();
        // The user clears the reminder in the editor.
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        q.exec(QStringLiteral("UPDATE Appuntamenti SET Promemoria = 0 WHERE IDAppuntamento = %1").arg(r.idAppuntamento));
        if (id)
            *id = r.idAppuntamento;
        return true;
    });
    TfrmAvvisaAppuntamenti f(db());
    // Row 1 is Verdi Anna, id 2, because her 12:00 start follows the 11:00 of Rossi Mario.
    f.GridAvvisi->setCurrentCell(1, 0);
    f.SBEdit->click();
    QCOMPARE(aperti, QList<qint64>{2});
    QVERIFY(apertoDurante);
    QVERIFY(!EditorAppuntamentoAperto());
    QCOMPARE(ricariche, 1);
    // The list follows what the editor stored.
    QCOMPARE(titoli(f), QStringList{QStringLiteral("Rossi Mario|15/03/2024 11:00:00")});

    // With no planner open nothing else is built or reloaded.
    ImpostaRicaricaPlannerAperto({});
    // No cell is chosen this time: after the reload the remaining row must already be the current
    // one, which is why id 1 is opened next.
    f.SBEdit->click();
    QCOMPARE(aperti, (QList<qint64>{2, 1}));
    QCOMPARE(ricariche, 1);
    QCOMPARE(f.GridAvvisi->rowCount(), 0);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestAvvisaAppuntamenti::controlloAttendeLEditor()
{
    appuntamento(1, QStringLiteral("Rossi Mario"), 1, "2024-03-15 08:00:00", kNull);
    SuoniScriptati suoni;
    int mostrate = 0;
    // A reminder check that comes while an editor is open (from the planner's
    // modal loop) shows nothing.
    RegistraEditorAppuntamento([&](const RichiestaAppuntamento &, QWidget *, qint64 *) {
        // Called from inside the editor, as a timer would during its modal loop. A window shown
        // here would lie on top of the editor; the absence of a chime after the call proves there
        // was none.
        ControllaPromemoriaAppuntamenti(nullptr);
        return false;
    });
    ApriEditorAppuntamento(RichiestaAppuntamento{}, nullptr);
    QCOMPARE(suoni.suonati.size(), 0);
    // Once it is closed the check shows the window again.
    QuandoModale([&](QWidget *d) {
        mostrate += qobject_cast<TfrmAvvisaAppuntamenti *>(d) != nullptr;
        qobject_cast<QDialog *>(d)->reject();
    });
    ControllaPromemoriaAppuntamenti(nullptr);
    QCOMPARE(mostrate, 1);
    QCOMPARE(suoni.suonati.size(), 1);
}

void TestAvvisaAppuntamenti::unSuonoPerVolta()
{
    appuntamento(1, QStringLiteral("Rossi Mario"), 1, "2024-03-15 08:00:00", kNull);
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:00:00", kNull);
    appuntamento(3, QStringLiteral("Bianchi Luca"), 1, "2024-03-15 09:30:00", kNull);
    // Created before the check, because its suonati list is what the test reads to know which
    // sounds were played.
    SuoniScriptati suoni;
    const QString campanello = CartellaMMLocali() + QStringLiteral("/REMINDER.WAV");
    QStringList durante;
    QuandoModale([&](QWidget *d) {
        // Copied while the window is up. Compared afterwards, it shows that the chime came with
        // the window and not after it closed.
        durante = suoni.suonati;
        auto *f = qobject_cast<TfrmAvvisaAppuntamenti *>(d);
        // Inside the lambda a failed QVERIFY returns from the lambda alone, not from the test.
        QVERIFY(f);
        QCOMPARE(f->GridAvvisi->rowCount(), 3);
        QCOMPARE(f->cbAvvertiMOG->currentText(), QStringLiteral("Minuti"));
        QCOMPARE(f->seAvvertiPrima->value(), 30);
        // Postponing does not ring again.
        f->btnPosponi->click();
        f->reject();
    });
    ControllaPromemoriaAppuntamenti(nullptr);
    QCOMPARE(durante, QStringList{campanello});
    QCOMPARE(suoni.suonati, QStringList{campanello});

    // The next showing rings once more.
    QuandoModale([&](QWidget *d) { qobject_cast<QDialog *>(d)->reject(); });
    ControllaPromemoriaAppuntamenti(nullptr);
    QCOMPARE(suoni.suonati, (QStringList{campanello, campanello}));

    // Nothing due: no window, no sound.
    esegui("UPDATE Appuntamenti SET Promemoria = 0");
    ControllaPromemoriaAppuntamenti(nullptr);
    QCOMPARE(suoni.suonati.size(), 2);
    QVERIFY(m_msg->testi().isEmpty());
}

// A check that cannot read the archive says so rather than passing for
// "nothing due".
void TestAvvisaAppuntamenti::erroreDiLettura()
{
    SuoniScriptati suoni;
    // With its table renamed the query fails as it would on a damaged archive, and no data is
    // lost.
    esegui("ALTER TABLE Appuntamenti RENAME TO AppuntamentiAltrove");
    ControllaPromemoriaAppuntamenti(nullptr);
    QCOMPARE(m_msg->testi().size(), 1);
    // The first line is fixed. What follows the line break is the detail of the error, so the test
    // asks only that the break be there.
    QCOMPARE(m_msg->testi().first().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Errore durante l'accesso agli appuntamenti."));
    QVERIFY(m_msg->testi().first().contains(QLatin1Char('\n')));
    QVERIFY(suoni.suonati.isEmpty());
    esegui("ALTER TABLE AppuntamentiAltrove RENAME TO Appuntamenti");
}

// The reminders window is open on the secretary's screen; on another
// workstation one reminder is postponed and another becomes due: the list
// follows at the next look at the archive, the current row kept.
void TestAvvisaAppuntamenti::aggiornatoDaUnAltraPostazione()
{
    appuntamento(1, QStringLiteral("Rossi Mario"), 1, "2024-03-15 08:30:00", kNull, "2024-03-15 09:00:00");
    appuntamento(2, QStringLiteral("Verdi Anna"), 1, "2024-03-15 09:30:00", kNull, "2024-03-15 11:15:00");
    TfrmAvvisaAppuntamenti f(db());
    f.show();
    f.GridAvvisi->setCurrentCell(1, 0);
    // One look before the other workstation writes, so that the second look below follows a state
    // already seen. Both are called by hand, and the test need not wait for a timer.
    OsservatoreArchivio::istanza().controlla();
    AltraPostazione medico(db());
    // Postponed to 12:00 and switched off, Rossi Mario is no longer due at 10:00 and must leave
    // the list.
    QVERIFY2(medico.esegui("UPDATE Appuntamenti SET AvvertiInDataPosposta = '2024-03-15 12:00:00', Promemoria = 0"
                           " WHERE IDAppuntamento = 1"),
             qPrintable(medico.errore()));
    // Due since 09:45 and starting at 10:30, Neri Lia must appear ahead of Verdi Anna, who starts
    // at 11:15.
    QVERIFY2(medico.esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, Titolo, IDRisorsa, Promemoria,"
                           " AvvertiInData) VALUES (3, '2024-03-15 10:30:00', '2024-03-15 11:00:00', 'Neri Lia', 1, 1,"
                           " '2024-03-15 09:45:00')"),
             qPrintable(medico.errore()));
    OsservatoreArchivio::istanza().controlla();
    QStringList nomi;
    for (int r = 0; r < f.GridAvvisi->rowCount(); ++r)
        nomi << f.GridAvvisi->item(r, 0)->text();
    QCOMPARE(nomi, (QStringList{"Neri Lia", "Verdi Anna"}));
    // The selection is checked by name, because what must be kept is the appointment the user was
    // on, whatever rows come or go around it.
    QCOMPARE(f.GridAvvisi->item(f.GridAvvisi->currentRow(), 0)->text(), QStringLiteral("Verdi Anna"));
}

// With the widgets module in use this macro creates a QApplication, which the windows need. The
// .moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAvvisaAppuntamenti)
#include "tst_avvisaappuntamenti.moc"
