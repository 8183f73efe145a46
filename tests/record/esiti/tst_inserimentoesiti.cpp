/*
 * Runs the outcome editor TfrmInserimentoEsiti, and the functions around it, against an
 * SQLite-style archive instead of mocks. Each test inserts its rows by SQL, builds the window from
 * the outcome's id, works the widgets as a user would, and then reads the tables back to see what
 * was or was not written. Message boxes go through m_msg, which records their texts and hands out
 * the answers queued beforehand, so no test waits for a person. The archive has to be open before
 * a helper is called, because they all reach it through the global frmDatiStile.
 */
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "platform/Messaggi.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/FrmInserimentoEsiti.h"
#include "record/esiti/InserimentoEsiti.h"
#include "AmbienteTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

// The outcome editor on a real archive: what it shows for each kind of
// exam and edition, the values coloured as typed, and the one save.
class TestInserimentoEsiti : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test function, and around each data row of
    // numeri() and aspetto(), so rows inserted by one case are not meant to serve the next.
    void init();
    void cleanup();
    void numeri_data();
    void numeri();
    void aspetto_data();
    void aspetto();
    void dataVuotaOggi();
    void coloriDalValore();
    void coloriDallaData();
    void numeroNonValidoRifiutato();
    void confermaScriveTutto();
    void edizioneGeneraleNonScriveEsecuzione();
    void domandaAllaChiusura();
    void annullaNonChiede();
    void salvataggioFallitoNonScriveNulla();
    void righeComposte();
    void enumerativo();
    void multimediaSenzaFinestre();
    void esitoEliminatoAltrove();

private:
    // Reads the global at each call instead of keeping a connection, so it works only between
    // init() and cleanup(). QSqlDatabase is a handle: the copy returned here shares the connection
    // the window uses.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    // With no date the column is left NULL, which dataVuotaOggi() needs. The outcome belongs to
    // patient 1, the one init() inserts.
    qint64 nuovoEsito(qint64 codice, const QString &dataEsito = QString());
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

// A failed QVERIFY2 here makes QtTest skip the test function, so the tests need not check again
// that the archive is open.
void TestInserimentoEsiti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // A man born 20/05/1980; glucose (18) 70 to 110 at every age.
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita)"
           " VALUES (1, 'Mario', 'Rossi', 1, '1980-05-20')");
    // This range lies behind the colours in most laboratory tests: for exam 18, 95.5 is inside and
    // 150 is outside. A test that needs another range for the exam must delete this one first, as
    // coloriDallaData() does.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " ValoreMin, ValoreMax) VALUES (18, 'E', 1, 'M', 70, 110)");
}

// Takes things down in the reverse order of init(): the scripted messages first, then the
// environment that holds the archive.
void TestInserimentoEsiti::cleanup()
{
    m_msg.reset();
    m_amb.reset();
}

// Ends the whole run on an SQL error. QVERIFY would only return from this helper, and the test
// would go on with its data half prepared.
void TestInserimentoEsiti::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Gives the first column of the first row. A query that finds no row is fatal too, so tests that
// expect nothing to be there ask for COUNT(*), which yields a row holding 0.
QVariant TestInserimentoEsiti::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

qint64 TestInserimentoEsiti::nuovoEsito(qint64 codice, const QString &dataEsito)
{
    QSqlQuery q(db());
    q.prepare("INSERT INTO \"Esiti Generici\" (CodicePrestazione, IDPaziente, DataEsito) VALUES (?, 1, ?)");
    q.addBindValue(codice);
    // A null QVariant is bound as SQL NULL; binding the empty string would store a text that is
    // not a date.
    q.addBindValue(dataEsito.isEmpty() ? QVariant() : QVariant(dataEsito));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    // The new row's key, used as IDEsitoGen in the later queries and as the id given to the
    // window.
    return q.lastInsertId().toLongLong();
}

void TestInserimentoEsiti::numeri_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("lettura");
    QTest::addColumn<double>("valore");
    // The enum travels as int, a type QTest can hold in a column and print when a comparison
    // fails.
    const int vuoto = int(LetturaNumero::Vuoto), valido = int(LetturaNumero::Valido),
              no = int(LetturaNumero::NonValido);
    QTest::newRow("virgola") << "5,5" << valido << 5.5;
    QTest::newRow("punto") << "5.5" << valido << 5.5;
    QTest::newRow("negativo") << "-3,25" << valido << -3.25;
    // Spaces are dropped wherever they stand, so " 1 2 0 " reads as 120.
    QTest::newRow("spazi") << " 1 2 0 " << valido << 120.0;
    // A number still being typed has to read as a number already: "5," counts as 5. The colour
    // check on "-5," in coloriDalValore() rests on the same rule.
    QTest::newRow("virgola finale") << "5," << valido << 5.0;
    // Blank text is a result of its own, distinct from an invalid number, so an empty field need
    // not be refused.
    QTest::newRow("vuoto") << "  " << vuoto << 0.0;
    QTest::newRow("solo segno") << "-" << no << 0.0;
    QTest::newRow("lettere") << "abc" << no << 0.0;
    QTest::newRow("due separatori") << "1,2,3" << no << 0.0;
    QTest::newRow("esponente") << "1e3" << no << 0.0;
}

void TestInserimentoEsiti::numeri()
{
    QFETCH(QString, testo);
    QFETCH(int, lettura);
    QFETCH(double, valore);
    double d = 0;
    QCOMPARE(int(LeggiNumeroEsito(testo, &d)), lettura);
    // The number is compared only for valid text; the 0.0 in the other rows is a filler that is
    // not checked.
    if (lettura == int(LetturaNumero::Valido))
        QCOMPARE(d, valore);
}

// Each row pairs an exam code and an edition with the layout expected. Where the same exam appears
// in both editions, only the execution column changes: tabs, date position and report height
// follow the exam, not the edition.
void TestInserimentoEsiti::aspetto_data()
{
    QTest::addColumn<qint64>("esame");
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<QStringList>("pagine");
    QTest::addColumn<bool>("esecuzione");
    QTest::addColumn<bool>("dateSotto");
    QTest::addColumn<int>("altezzaReferto");
    const QStringList singolo{"Esito Esame", "Altri Elementi Multimediali"};
    QTest::newRow("laboratorio, occupazionale") << qint64(18) << true << singolo << true << false << 150;
    QTest::newRow("laboratorio, medicina generale") << qint64(18) << false << singolo << false << false << 150;
    QTest::newRow("composto") << qint64(29) << true
                              << QStringList{"Esito Esame Composto", "Altri Elementi Multimediali"} << true << false
                              << 150;
    QTest::newRow("strumentale") << qint64(9) << true << QStringList{"Esiti Multimediali"} << true << true << 150;
    // With no tabs at all the report gets the larger height, 350 instead of 150.
    QTest::newRow("altro") << qint64(1) << true << QStringList{} << true << true << 350;
    QTest::newRow("altro, medicina generale") << qint64(1) << false << QStringList{} << false << true << 350;
}

void TestInserimentoEsiti::aspetto()
{
    QFETCH(qint64, esame);
    QFETCH(bool, occupazionale);
    QFETCH(QStringList, pagine);
    QFETCH(bool, esecuzione);
    QFETCH(bool, dateSotto);
    QFETCH(int, altezzaReferto);
    // The edition must be set before the window is built, since the layout is checked straight
    // after construction.
    m_amb->impostaVariante(occupazionale);
    const qint64 id = nuovoEsito(esame, "2020-01-01");
    TfrmInserimentoEsiti f(db(), int(id));
    QCOMPARE(f.windowTitle(), QString("Inserimento esiti"));
    QStringList titoli;
    // count() includes tabs that are merely hidden, so a page that does not apply to the exam has
    // to be absent from the tab widget for the lists to match.
    for (int i = 0; i < f.pcEsitiNonTestuali->count(); ++i)
        titoli << f.pcEsitiNonTestuali->tabText(i);
    QCOMPARE(titoli, pagine);
    QCOMPARE(f.Aspetto.DateSottoReferto, dateSotto);
    QCOMPARE(f.Aspetto.AltezzaReferto, altezzaReferto);
    // The window is never shown here, so isVisible() would be false for everything.
    // isVisibleTo(&f) tells whether the widget would appear if the window did.
    QCOMPARE(f.MEDataEsecuzione->isVisibleTo(&f), esecuzione);
    QCOMPARE(f.DBEsitoNormale->isVisibleTo(&f), esecuzione);
    QCOMPARE(f.MEDataEsito->isVisibleTo(&f), true);
    // The archive keeps dates as yyyy-MM-dd, while the field shows and takes dd/MM/yyyy.
    QCOMPARE(f.MEDataEsito->text(), QString("01/01/2020"));
}

void TestInserimentoEsiti::dataVuotaOggi()
{
    // The rule is tried first without a window: today is passed in as an argument, so fixed dates
    // can be used. An invalid stored date gives today, a valid one wins over it.
    QCOMPARE(DataEsitoIniziale(QDate(), QDate(2024, 3, 1)), QDate(2024, 3, 1));
    QCOMPARE(DataEsitoIniziale(QDate(2020, 1, 2), QDate(2024, 3, 1)), QDate(2020, 1, 2));
    const qint64 id = nuovoEsito(1);
    TfrmInserimentoEsiti f(db(), int(id));
    QCOMPARE(f.MEDataEsito->text(), FormattaData(QDate::currentDate()));
    // Nothing was edited, yet confirming must store the proposed date: what the field shows is
    // what gets saved, even where the column was NULL.
    f.btConferma->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(valore(QString("SELECT DataEsito FROM \"Esiti Generici\" WHERE IDEsitoGen = %1").arg(id)).toString(),
             QDate::currentDate().toString("yyyy-MM-dd"));
}

void TestInserimentoEsiti::coloriDalValore()
{
    const qint64 id = nuovoEsito(18, "2020-01-01");
    TfrmInserimentoEsiti f(db(), int(id));
    QVERIFY(f.DBValoreNumerico->isVisibleTo(&f));
    QVERIFY(!f.DBValoreEnumerativo->isVisibleTo(&f));
    QCOMPARE(f.DBUdm->text(), QString("mg/dL"));
    QCOMPARE(f.grValoriDiRif->rowCount(), 1);
    // Reads the palette again at each call, so it gives the colour after the latest keystroke.
    auto colore = [&] { return f.DBValoreNumerico->palette().color(QPalette::Text); };
    f.DBValoreNumerico->setFocus();
    // Key events make QLineEdit emit textEdited, which setText() does not, so this goes the way of
    // real typing. 150 is above the maximum of 110, hence red.
    QTest::keyClicks(f.DBValoreNumerico, "150");
    QCOMPARE(colore(), QColor(Qt::red));
    QVERIFY(f.Modificato);
    f.DBValoreNumerico->clear();
    // 95.5 lies between 70 and 110, so the red left by the previous value must go back to black.
    QTest::keyClicks(f.DBValoreNumerico, "95,5");
    QCOMPARE(colore(), QColor(Qt::black));
    // A number being typed is kept as typed, whatever it converts to yet.
    f.DBValoreNumerico->clear();
    // A lone minus counts as invalid in numeri(), but while typing it must be neither erased nor
    // reported, or a negative number could not be entered.
    QTest::keyClicks(f.DBValoreNumerico, "-");
    QCOMPARE(f.DBValoreNumerico->text(), QString("-"));
    QTest::keyClicks(f.DBValoreNumerico, "5,");
    QCOMPARE(f.DBValoreNumerico->text(), QString("-5,"));
    // "-5," already reads as -5, which is below 70.
    QCOMPARE(colore(), QColor(Qt::red));
    // No message may come up while typing; the refusal belongs to leaving the field or confirming,
    // as numeroNonValidoRifiutato() checks.
    QVERIFY(m_msg->testi().isEmpty());
}

void TestInserimentoEsiti::coloriDallaData()
{
    // 200 is out of range for adults only: the date decides the age.
    esegui("DELETE FROM \"Valori di Riferimento\"");
    // Age class 4 replaces the range for every age from init(); had that one stayed, 200 would be
    // red at any date.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " ValoreMin, ValoreMax) VALUES (18, 'E', 4, 'M', 70, 110)");
    const qint64 id = nuovoEsito(18, "2020-01-01");
    esegui(QString("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico)"
                   " VALUES (%1, 18, 200)").arg(id));
    TfrmInserimentoEsiti f(db(), int(id));
    QCOMPARE(f.DBValoreNumerico->text(), QString("200"));
    // The colour is right as soon as the window opens, before any edit: on 01/01/2020 the man is
    // 39 and 200 exceeds 110.
    QCOMPARE(f.DBValoreNumerico->palette().color(QPalette::Text), QColor(Qt::red));
    f.MEDataEsito->setText("01/01/1990");
    // setText() does not emit textEdited, so the signal is sent by hand. On 01/01/1990 he is 9, no
    // range applies to him, and the same 200 turns black.
    emit f.MEDataEsito->textEdited(f.MEDataEsito->text());
    QCOMPARE(f.DBValoreNumerico->palette().color(QPalette::Text), QColor(Qt::black));
}

void TestInserimentoEsiti::numeroNonValidoRifiutato()
{
    const qint64 id = nuovoEsito(18, "2020-01-01");
    TfrmInserimentoEsiti f(db(), int(id));
    f.show();
    // Keyboard focus is given only within an active window. Without this wait the checks on
    // focusWidget() could fail for reasons that have nothing to do with the editor.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.DBValoreNumerico->setFocus();
    QTest::keyClicks(f.DBValoreNumerico, "12a");
    // Leaving the field refuses it and keeps the focus there.
    f.MEDataEsito->setFocus();
    QCOMPARE(m_msg->testi(), QStringList{kNumeroNonValido});
    QCOMPARE(QApplication::focusWidget(), f.DBValoreNumerico);
    QCOMPARE(f.DBValoreNumerico->text(), QString("12a"));
    // Empties the record so that the next comparison counts only the message raised by confirming.
    m_msg->svuota();
    // click() from code does not move the focus, so this message comes from the confirmation's own
    // check and not from leaving the field again.
    f.btConferma->click();
    QCOMPARE(m_msg->testi(), QStringList{kNumeroNonValido});
    QVERIFY(f.isVisible());
    QCOMPARE(QApplication::focusWidget(), f.DBValoreNumerico);
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(id)).toInt(), 0);
}

void TestInserimentoEsiti::confermaScriveTutto()
{
    const qint64 id = nuovoEsito(18, "2020-01-01");
    // The laboratory row already exists and carries a free text that the test never touches; the
    // save must update the row and leave 'a digiuno' in it.
    esegui(QString("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico, ValoreAltro)"
                   " VALUES (%1, 18, 80, 'a digiuno')").arg(id));
    TfrmInserimentoEsiti f(db(), int(id));
    QCOMPARE(f.DBValoreNumerico->text(), QString("80"));
    f.MEDataEsito->setText("02/03/2021");
    f.MEDataEsecuzione->setText("01/03/2021");
    f.DBEsitoNormale->setChecked(true);
    QVERIFY(f.Modificato);  // the normal mark alone is a change
    // The dot is accepted as well as the comma, and the text is set without typing, so the save
    // has to read the field itself.
    f.DBValoreNumerico->setText("7.25");
    f.btConferma->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QSqlQuery q(db());
    QVERIFY(q.exec(QString("SELECT g.DataEsito, g.DataEsecuzione, g.EsitoNormale, l.ValoreNumerico, l.ValoreAltro"
                           " FROM \"Esiti Generici\" g JOIN \"Esiti Laboratorio\" l ON l.IDEsitoGen = g.IDEsitoGen"
                           " WHERE g.IDEsitoGen = %1").arg(id)));
    QVERIFY(q.next());
    // Day first: 02/03/2021 is the second of March. Stored the other way round it would be
    // 2021-02-03.
    QCOMPARE(q.value(0).toString(), QString("2021-03-02"));
    QCOMPARE(q.value(1).toString(), QString("2021-03-01"));
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toDouble(), 7.25);
    QCOMPARE(q.value(4).toString(), QString("a digiuno"));
    // The join would give a second row if the save had inserted a new laboratory row beside the
    // old one.
    QVERIFY(!q.next());
}

void TestInserimentoEsiti::edizioneGeneraleNonScriveEsecuzione()
{
    m_amb->impostaVariante(false);
    const qint64 id = nuovoEsito(18, "2020-01-01");
    // Values that this edition does not show. A save that wrote its hidden fields anyway would
    // overwrite them.
    esegui(QString("UPDATE \"Esiti Generici\" SET DataEsecuzione = '2019-12-31', EsitoNormale = 1"
                   " WHERE IDEsitoGen = %1").arg(id));
    TfrmInserimentoEsiti f(db(), int(id));
    f.MEDataEsito->setText("05/01/2020");
    f.btConferma->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // In SQL, joining text with NULL gives NULL, so if either hidden column were wiped the whole
    // string would come back empty and the comparison would fail.
    QCOMPARE(valore(QString("SELECT DataEsito || '|' || DataEsecuzione || '|' || EsitoNormale FROM \"Esiti Generici\""
                            " WHERE IDEsitoGen = %1").arg(id)).toString(),
             QString("2020-01-05|2019-12-31|1"));
}

void TestInserimentoEsiti::domandaAllaChiusura()
{
    const qint64 id = nuovoEsito(18, "2020-01-01");
    {
        // The inner block destroys the first window before the second opens on the same outcome.
        TfrmInserimentoEsiti f(db(), int(id));
        f.show();
        QTest::keyClicks(f.DBValoreNumerico, "90");
        // The answer must be queued before reject(), which asks its question and acts on the reply
        // before returning. Cancel leaves the window open with the edit in it, so the next
        // reject() asks again.
        m_msg->accoda(mrCancel);
        f.reject();
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
        QVERIFY(f.isVisible());
        // No closes the window and drops the edit; the count below shows that no laboratory row
        // was created.
        m_msg->accoda(mrNo);
        f.reject();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
    }
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(id)).toInt(), 0);
    m_msg->svuota();
    TfrmInserimentoEsiti f(db(), int(id));
    f.show();
    QTest::keyClicks(f.DBValoreNumerico, "90");
    m_msg->accoda(mrYes);
    f.reject();
    // Yes saves and ends as Accepted although the window was closed through reject(), so the
    // caller can tell that something was written.
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(valore(QString("SELECT ValoreNumerico FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(id)).toDouble(),
             90.0);
}

void TestInserimentoEsiti::annullaNonChiede()
{
    const qint64 id = nuovoEsito(18, "2020-01-01");
    TfrmInserimentoEsiti f(db(), int(id));
    f.show();
    QTest::keyClicks(f.DBValoreNumerico, "90");
    // The button is an explicit choice to discard, so unlike reject() on a changed form it closes
    // without asking.
    f.btAnnulla->click();
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(id)).toInt(), 0);
    QVERIFY(valore(QString("SELECT DataEsito FROM \"Esiti Generici\" WHERE IDEsitoGen = %1").arg(id)).toString()
            == "2020-01-01");
}

void TestInserimentoEsiti::salvataggioFallitoNonScriveNulla()
{
    const qint64 id = nuovoEsito(29, "2020-01-01");
    // Both component rows exist beforehand, so the save goes through UPDATE, the statement the
    // trigger stops.
    for (int c : {30, 31})
        esegui(QString("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione) VALUES (%1, %2)").arg(id).arg(c));
    // The second value cannot be written: the first and the date must not be either.
    esegui("CREATE TRIGGER blocca BEFORE UPDATE ON \"Esiti Laboratorio\" WHEN NEW.CodicePrestazione = 31"
           " BEGIN SELECT RAISE(ABORT, 'bloccato'); END");
    TfrmInserimentoEsiti f(db(), int(id));
    f.show();
    f.MEDataEsito->setText("02/02/2022");
    qobject_cast<QLineEdit *>(f.ControlliValore.at(0))->setText("14");
    qobject_cast<QLineEdit *>(f.ControlliValore.at(1))->setText("42");
    f.btConferma->click();
    QVERIFY(f.isVisible());
    QCOMPARE(m_msg->mostrati().size(), 1);
    // The database's own reason must be in the message, but after some introductory words, as the
    // next check requires.
    QVERIFY(m_msg->testi().first().contains("bloccato"));
    QVERIFY(!m_msg->testi().first().startsWith("bloccato"));
    QCOMPARE(valore(QString("SELECT DataEsito FROM \"Esiti Generici\" WHERE IDEsitoGen = %1").arg(id)).toString(),
             QString("2020-01-01"));
    // 14 for component 30 could be written before 31 failed; finding no number at all shows that
    // it was undone together with the date.
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1"
                            " AND ValoreNumerico IS NOT NULL").arg(id)).toInt(), 0);
    // The edits stay, and once the archive allows it the same window saves.
    esegui("DROP TRIGGER blocca");
    m_msg->svuota();
    f.btConferma->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // 14 + 42 = 56: both values arrive at the second attempt without being typed again.
    QCOMPARE(valore(QString("SELECT SUM(ValoreNumerico) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(id))
                 .toDouble(), 56.0);
}

void TestInserimentoEsiti::righeComposte()
{
    // Two ranges for haemoglobin (30): a combo; 20 rows, one component twice.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " ValoreMin, ValoreMax) VALUES (30, 'M', 3, 'M', 11, 15), (30, 'M', 4, 'M', 13, 17),"
           " (30, 'F', 4, 'M', 12, 16)");
    const qint64 id = nuovoEsito(29, "2020-01-01");
    QList<int> codici{30, 30};
    // Adds 18 rows cycling through codes 31 to 35, which makes 20 with the two of code 30.
    for (int i = 0; i < 18; ++i)
        codici << (31 + i % 5);
    for (int c : codici)
        esegui(QString("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione) VALUES (%1, %2)").arg(id).arg(c));
    TfrmInserimentoEsiti f(db(), int(id));
    f.show();
    QCOMPARE(f.ControlliValore.size(), 20);
    // The visible rows stop at the limit and the rest are reached by scrolling, hence the check on
    // the scroll bar's maximum.
    QCOMPARE(f.Aspetto.RigheVisibili, kMaxRigheSottoesami);
    QVERIFY(f.ScrollBox->verticalScrollBar()->maximum() > 0);
    QCOMPARE(f.ScrollBox->width(), 491 + 17);
    auto *primo = qobject_cast<QLineEdit *>(f.ControlliValore.at(0));
    auto *secondo = qobject_cast<QLineEdit *>(f.ControlliValore.at(1));
    QVERIFY(primo && secondo && primo != secondo);
    // The man's two ranges, not the woman's.
    const QList<QComboBox *> combo = f.ScrollBox->widget()->findChildren<QComboBox *>(QRegularExpression("^rif"));
    // One combo for each of the two haemoglobin rows; the other components have no range in this
    // test. Each holds 11-15 and 13-17, without the woman's 12-16.
    QCOMPARE(combo.size(), 2);
    QCOMPARE(combo.first()->count(), 2);
    QTest::keyClicks(primo, "20");
    // 20 is above both maxima, 15 and 17, so it is red whichever range is selected. The other row
    // has the same code but must keep its own colour.
    QCOMPARE(primo->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(secondo->palette().color(QPalette::Text), QColor(Qt::black));
    QTest::keyClicks(secondo, "14,5");
    f.btConferma->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QSqlQuery q(db());
    // IDEsitoLab follows the order of insertion, so the first two rows are the two of code 30.
    // Finding 20 and 14.5 shows that each control writes its own row; a save keyed on the exam
    // code would put one value in both.
    QVERIFY(q.exec(QString("SELECT ValoreNumerico FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1 ORDER BY IDEsitoLab"
                           " LIMIT 2").arg(id)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 20.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 14.5);
}

void TestInserimentoEsiti::enumerativo()
{
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " IDValoreEnumerativo) VALUES (26, 'E', 1, 'M', 1)");
    const qint64 id = nuovoEsito(26, "2020-01-01");
    TfrmInserimentoEsiti f(db(), int(id));
    QVERIFY(f.DBValoreEnumerativo->isVisibleTo(&f));
    QVERIFY(!f.DBValoreNumerico->isVisibleTo(&f));
    const int positivo = f.DBValoreEnumerativo->findText("Positivo");
    // findText() gives -1 when the entry is missing; index 0 is ruled out as well.
    QVERIFY(positivo > 0);
    f.DBValoreEnumerativo->setCurrentIndex(positivo);
    // setCurrentIndex() does not emit activated, which Qt reserves for a choice made by the user,
    // so the signal is sent by hand.
    emit f.DBValoreEnumerativo->activated(positivo);
    // A combo is coloured through ButtonText, not through Text as the line edits are. The range
    // accepts value 1, while "Positivo" is value 2.
    QCOMPARE(f.DBValoreEnumerativo->palette().color(QPalette::ButtonText), QColor(Qt::red));
    f.btConferma->click();
    QCOMPARE(valore(QString("SELECT IDValoreEnumerativo FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(id))
                 .toInt(), 2);
}

void TestInserimentoEsiti::multimediaSenzaFinestre()
{
    const qint64 id = nuovoEsito(18, "2020-01-01");
    TfrmInserimentoEsiti f(db(), int(id));
    // Without the acquisition window "Nuovo" says so and adds nothing.
    f.btNuovoMM->click();
    QCOMPARE(m_msg->testi(), QStringList{"La funzione non è ancora disponibile."});
    QVERIFY(f.Esito.Multimedia.isEmpty());
    // Until the editor registers itself, opening an outcome says the same.
    m_msg->svuota();
    QVERIFY(!ApriEditorEsito(nullptr, db(), int(id)));
    QCOMPARE(m_msg->testi(), QStringList{"La funzione non è ancora disponibile."});
}

// An outcome deleted from another workstation is said so; no empty form
// opens in its place.
void TestInserimentoEsiti::esitoEliminatoAltrove()
{
    const qint64 id = nuovoEsito(18, "2020-01-01");
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("DELETE FROM \"Esiti Generici\" WHERE IDEsitoGen = %1").arg(id)));
    // The id was valid when the caller read it but its row is gone. The result must be false, so
    // that the caller does not take it for a completed edit.
    QVERIFY(!ModificaEsito(nullptr, db(), int(id)));
    QCOMPARE(m_msg->testi(),
             QStringList{"L'esito non è più presente nell'archivio: forse è stato eliminato da un'altra postazione."});
    QCOMPARE(int(m_msg->mostrati().constFirst().tipo), int(mtWarning));
}

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The .moc include follows
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestInserimentoEsiti)
#include "tst_inserimentoesiti.moc"
