/*
 * Drives the preferences window, the two pickers and the pathology lookup with nobody at the
 * screen. A callback set with QuandoModale presses the buttons of the modal window,
 * MessaggiScriptati collects the messages, and a lambda registered for a single test plays the
 * part of a picker's window. The registered pickers and frmDatiStile are global state, which
 * cleanup clears so that one test cannot affect the next.
 */
#include "core/finestre/Apertura.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/FrmImpostazioni.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
enum class Selettore { PatologiaCIM, Problema };
// What the window behind the picker does.
enum class Finestra { Assente, Conferma, Annulla };
}
// QFETCH and the data columns carry these types as Qt meta types. The macro has to stand at global
// scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Selettore)
Q_DECLARE_METATYPE(Finestra)

class TestApertura : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apriPreferenze_data();
    void apriPreferenze();
    void seleziona_data();
    void seleziona();
    void infoPatologiaCIM_data();
    void infoPatologiaCIM();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestApertura::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
}

// An empty function removes the registered picker. This cannot be left out: the lambda registered
// by seleziona refers to local variables of that test, which are gone once it returns.
// frmDatiStile is deleted before the environment, and is simply null in tests that did not create
// it.
void TestApertura::cleanup()
{
    RegistraSelettorePatologiaCIM({});
    RegistraSelettoreProblema({});
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestApertura::apriPreferenze_data()
{
    QTest::addColumn<QString>("cartella");  // typed before the button; '' leaves the shown one
    QTest::addColumn<bool>("conferma");
    QTest::addColumn<bool>("esito");
    QTest::newRow("conferma") << "" << true << true;
    QTest::newRow("annulla") << "" << false << false;
    // Refused first, then given up.
    QTest::newRow("cartella errata, poi annulla") << "/nessuna/cartella" << true << false;
}

void TestApertura::apriPreferenze()
{
    QFETCH(QString, cartella);
    QFETCH(bool, conferma);
    QFETCH(bool, esito);
    MessaggiScriptati messaggi;
    // Set before ApriPreferenze, which returns only when the modal window has closed; the callback
    // works on the window in the meantime.
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmImpostazioni *>(w);
        QVERIFY(dlg);
        if (!cartella.isEmpty())
            dlg->Server->setText(cartella);
        QTest::mouseClick(conferma ? dlg->btConferma : dlg->btAnnulla, Qt::LeftButton);
        // A folder that is refused leaves the window open after the confirm button. Cancelling
        // ends it, which is why that row presses confirm and still expects false.
        if (dlg->isVisible())
            QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    QCOMPARE(ApriPreferenze(nullptr), esito);
    // A message is expected exactly when a wrong folder was typed; plain confirm and cancel are
    // silent.
    QCOMPARE(messaggi.testi().isEmpty(), cartella.isEmpty());
    // Released once read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An object given to deleteLater goes only when its event is delivered, which the call above
    // forces. A preferences window still listed here was therefore not released.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmImpostazioni *>(w));
}

// Two pickers by three window behaviours give six rows.
void TestApertura::seleziona_data()
{
    QTest::addColumn<Selettore>("selettore");
    QTest::addColumn<Finestra>("finestra");
    for (Selettore s : {Selettore::PatologiaCIM, Selettore::Problema}) {
        const char *nome = s == Selettore::PatologiaCIM ? "patologia" : "problema";
        QTest::addRow("%s, finestra assente", nome) << s << Finestra::Assente;
        QTest::addRow("%s, confermata", nome) << s << Finestra::Conferma;
        QTest::addRow("%s, annullata", nome) << s << Finestra::Annulla;
    }
}

void TestApertura::seleziona()
{
    QFETCH(Selettore, selettore);
    QFETCH(Finestra, finestra);
    // The value -1 means the picker was never called. The test passes 7, so finding 7 here later
    // shows that the current choice reaches the window.
    int preselezionato = -1;
    // The fields are overwritten whatever the outcome and only the return value tells confirm from
    // cancel. The caller's values must therefore survive a cancelled window that has already
    // changed its own.
    const SelettoreCIM finto = [&](int &id, QString &codice, QString &descrizione) {
        preselezionato = id;
        // A window that scribbles on its fields before being cancelled.
        id = 42;
        codice = QStringLiteral("389.1");
        descrizione = QStringLiteral("Ipoacusia neurosensoriale");
        return finestra == Finestra::Conferma;
    };
    if (finestra != Finestra::Assente) {
        // Only the picker asked for is there: the other must not answer.
        if (selettore == Selettore::PatologiaCIM)
            RegistraSelettorePatologiaCIM(finto);
        else
            RegistraSelettoreProblema(finto);
    }

    MessaggiScriptati messaggi;
    int id = 7;
    QString codice = QStringLiteral("001");
    QString descrizione = QStringLiteral("Colera");
    const bool esito = selettore == Selettore::PatologiaCIM ? SelezionaPatologiaCIM(id, codice, descrizione)
                                                            : SelezionaProblema(id, codice, descrizione);
    QCOMPARE(esito, finestra == Finestra::Conferma);
    // With no picker registered the request ends in an information message and false, and the
    // values passed in stay as they were.
    if (finestra == Finestra::Assente) {
        QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("La funzione non è ancora disponibile.")});
        QCOMPARE(messaggi.mostrati().first().tipo, mtInformation);
    } else {
        QCOMPARE(messaggi.testi(), QStringList());
        QCOMPARE(preselezionato, 7);
    }
    if (esito) {
        QCOMPARE(id, 42);
        QCOMPARE(codice, QStringLiteral("389.1"));
        QCOMPARE(descrizione, QStringLiteral("Ipoacusia neurosensoriale"));
    } else {
        QCOMPARE(id, 7);
        QCOMPARE(codice, QStringLiteral("001"));
        QCOMPARE(descrizione, QStringLiteral("Colera"));
    }
}

// The three failing cases differ in cause: an id of 0, an id that was valid until its row was
// deleted, and an existing row whose connections are closed.
void TestApertura::infoPatologiaCIM_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("esito");
    QTest::newRow("esistente") << "esistente" << true;
    QTest::newRow("senza descrizione") << "senza descrizione" << true;
    QTest::newRow("zero") << "zero" << false;
    QTest::newRow("cancellata") << "cancellata" << false;
    QTest::newRow("archivi chiusi") << "archivi chiusi" << false;
}

void TestApertura::infoPatologiaCIM()
{
    QFETCH(QString, caso);
    QFETCH(bool, esito);
    // The global is filled, not a local object, because InfoPatologiaCIM is given no connection;
    // cleanup deletes it.
    frmDatiStile = new TfrmDatiStile;
    QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->ultimoErrore()));
    QSqlQuery q(frmDatiStile->cnStandards());
    QVERIFY2(q.exec(caso == QLatin1String("senza descrizione")
                        ? QStringLiteral("INSERT INTO PatologieCIM (Cod_CIM, Descrizione, Liv1, Liv2) VALUES ('V70.5', NULL, 1, 2)")
                        : QStringLiteral("INSERT INTO PatologieCIM (Cod_CIM, Descrizione, Liv1, Liv2) VALUES ('389.1', 'Ipoacusia neurosensoriale', 1, 2)")),
             qPrintable(q.lastError().text()));
    // Read before the query is prepared again for the DELETE, which would replace the result it
    // comes from.
    int id = q.lastInsertId().toInt();
    if (caso == QLatin1String("zero"))
        id = 0;
    if (caso == QLatin1String("cancellata")) {
        q.prepare(QStringLiteral("DELETE FROM PatologieCIM WHERE ID = ?"));
        q.addBindValue(id);
        QVERIFY(q.exec());
    }
    // Ends the statement so that it is not still active if the connections are closed next.
    q.finish();
    if (caso == QLatin1String("archivi chiusi"))
        frmDatiStile->ChiudiConnessioni();

    // Filled beforehand so that a failed lookup has to clear all three; leaving them untouched
    // would not pass.
    QString problema = QStringLiteral("x"), codice = QStringLiteral("x"), descrizione = QStringLiteral("x");
    QCOMPARE(InfoPatologiaCIM(id, problema, codice, descrizione), esito);
    if (!esito) {
        QCOMPARE(problema, QString());
        QCOMPARE(codice, QString());
        QCOMPARE(descrizione, QString());
    } else if (caso == QLatin1String("senza descrizione")) {
        // The text is a space, the code in brackets, a space and the description. A NULL
        // description reads as empty, which leaves the second space at the end.
        QCOMPARE(problema, QStringLiteral(" (V70.5) "));
        QCOMPARE(codice, QStringLiteral("V70.5"));
        QCOMPARE(descrizione, QString());
    } else {
        QCOMPARE(problema, QStringLiteral(" (389.1) Ipoacusia neurosensoriale"));
        QCOMPARE(codice, QStringLiteral("389.1"));
        QCOMPARE(descrizione, QStringLiteral("Ipoacusia neurosensoriale"));
    }
}

QTEST_MAIN(TestApertura)
#include "tst_apertura.moc"
