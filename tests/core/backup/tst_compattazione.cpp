/*
 * Exercises the compaction of the archives from its three entrances: the menu action of the main
 * window, the "/R" switch at startup, and a direct call of EseguiCompattazione. Each test starts
 * with an open archive and a visible main window, and judges the outcome by file sizes, by the
 * messages shown and by the status texts caught while they are painted. Message boxes are answered
 * from a queue, so the answers must be queued before the action that asks for them. The code under
 * test works through globals such as frmPrincipale, frmDatiStile and Fasi(), which are set up
 * before and reset after each test.
 */
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/backup/ComandiArchivio.h"
#include "core/backup/Compattazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
const QString kSuccesso = QStringLiteral("Compattazione effettuata con successo. Sarà necessario riavviare il programma.");

// What the compaction window shows, each time it paints its status line.
class Osservatore : public QObject
{
public:
    // Runs parallel to barra: the value at the same index is the bar's position when that text was
    // first painted.
    QStringList stati;
    QList<int> barra;
    bool sempreInPrimoPiano = false;
    QString titolo;

    // Filtering on the application lets the test watch a window that is created inside the action,
    // to which it never gets a pointer.
    Osservatore() { qApp->installEventFilter(this); }
    ~Osservatore() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        auto *w = qobject_cast<QWidget *>(oggetto);
        // Only a paint counts, so a text that is set and replaced before the label is redrawn
        // never enters the list. The expected lists therefore also check that the window repaints
        // between phases.
        if (!w || w->objectName() != QLatin1String("lbStato") || evento->type() != QEvent::Paint)
            return false;
        QWidget *finestra = w->window();
        if (finestra->objectName() != QLatin1String("frmCompattaRispristina"))
            return false;
        titolo = finestra->windowTitle();
        sempreInPrimoPiano = finestra->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        const QString testo = static_cast<QLabel *>(w)->text();
        const int valore = finestra->findChild<QProgressBar *>(QStringLiteral("pbProgress"))->value();
        // Repeated paints of the same text are dropped; a text is added only when it differs from
        // the last one.
        if (!testo.isEmpty() && (stati.isEmpty() || stati.last() != testo)) {
            stati << testo;
            barra << valore;
        }
        // False lets the event go on, so the label is still painted normally.
        return false;
    }
};

// A message box that runs a step of the test when a message appears.
class MessaggiConAzione : public MessaggiScriptati
{
public:
    std::function<void(const QString &)> azione;
    int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contesto, int x, int y,
               const QString &fileAiuto) override
    {
        // Runs before the base class gives its answer, so a test can change the surroundings as if
        // the box were still open.
        if (azione)
            azione(testo);
        return MessaggiScriptati::mostra(testo, tipo, pulsanti, contesto, x, y, fileAiuto);
    }
};

// A child window with unsaved changes: Yes saves and closes, No closes without saving, Cancel
// keeps it open.
class FinestraConModifiche : public QWidget
{
public:
    bool salvata = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        const int r = MessaggioDlg(QStringLiteral("Salvare le modifiche?"), mtConfirmation, mbYes | mbNo | mbCancel, 0);
        if (r == mrCancel) {
            // Ignoring the event is how a Qt window refuses to close; whoever asked for it can see
            // the refusal.
            e->ignore();
            return;
        }
        salvata = r == mrYes;
        e->accept();
    }
};

// Takes the place of the main window in EseguiAvvio and only records whether it was asked to show
// itself.
class FinestraFinta : public FinestraAvvio
{
public:
    bool mostrata = false;
    void mostraFinestra() override { mostrata = true; }
    void abilitaComandi(bool, bool) override {}
    void impostaDimensioniBarraLaterale() override {}
    void AggiornaTitolo() override {}
};

qint64 dimensione(TipoArchivio tipo)
{
    // A new QFileInfo on each call reads the size afresh; one kept from before the compaction
    // could return its cached value. A missing file counts as 0.
    return QFileInfo(PercorsoArchivio(CartellaArchivi(), tipo)).size();
}
}

class TestCompattazione : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dalMenu();
    void finestraCheNonSiChiude();
    void errore();
    void daRigaDiComando_data();
    void daRigaDiComando();
    void altroProgrammaCollegato_data();
    void altroProgrammaCollegato();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    void gonfia();
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiConAzione> m_messaggi;
    std::unique_ptr<TfrmPrincipale> m_finestra;
};

void TestCompattazione::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_messaggi = std::make_unique<MessaggiConAzione>();
    CollegaFasiAvvio();
    m_finestra = std::make_unique<TfrmPrincipale>();
    // The global only borrows the window, which m_finestra owns; cleanup() clears it before the
    // window is destroyed.
    frmPrincipale = m_finestra.get();
    m_finestra->setGeometry(0, 0, 1200, 900);
    m_finestra->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
}

void TestCompattazione::cleanup()
{
    frmPrincipale = nullptr;
    m_finestra.reset();
    AnnullaRegistrazioni();
    Fasi() = FasiAvvio();
    // errore() lowers this wait to 0, and the value would otherwise carry over into the tests that
    // follow.
    ImpostaAttesaCompattazione(5000);
    m_messaggi.reset();
    // The global owns its object here. It is deleted before the environment goes away, and set to
    // null so that the next test does not meet a dangling pointer.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Rows written and deleted again leave free pages that only a compaction
// gives back.
void TestCompattazione::gonfia()
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // One transaction for all 2000 rows avoids a separate commit for each insert. A check that
    // fails in this helper returns only from the helper; the test that called it goes on, already
    // marked as failed.
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES (?, ?, 1, 1, 0)"));
    for (int i = 0; i < 2000; ++i) {
        // 2000 names of 200 characters make 400,000 characters, enough for the file to shrink
        // visibly later.
        q.addBindValue(QString(200, QLatin1Char('n')));
        q.addBindValue(QStringLiteral("Cognome %1").arg(i));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY(db.commit());
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM Anagrafica WHERE Cognome LIKE 'Cognome %'")));
}

void TestCompattazione::dalMenu()
{
    gonfia();
    const qint64 prima = dimensione(TipoArchivio::CartellaClinica);
    // Closing may delete the window, so it is held by a QPointer, which then becomes null.
    QPointer<FinestraConModifiche> modifiche = static_cast<FinestraConModifiche *>(
        m_finestra->ApriFinestraUnica(QStringLiteral("frmVisite"), [] { return new FinestraConModifiche; }));
    m_messaggi->accoda(mrYes);
    Osservatore osservatore;
    bool connessaAlMessaggio = false;
    // The connection is sampled while the success message is up, because the program ends right
    // after it.
    m_messaggi->azione = [&](const QString &testo) {
        if (testo == kSuccesso)
            connessaAlMessaggio = frmDatiStile->Connesso();
    };

    m_finestra->acCompatta->trigger();

    QCOMPARE(m_messaggi->testi(), (QStringList{"Salvare le modifiche?", kSuccesso}));
    // Once the window is deleted its flag can no longer be read, so a null pointer is accepted
    // too.
    QVERIFY(modifiche.isNull() || modifiche->salvata);
    QCOMPARE(osservatore.titolo, QStringLiteral("Compattazione Archivi"));
    QVERIFY(osservatore.sempreInPrimoPiano);
    QCOMPARE(osservatore.stati, (QStringList{"Fase 1/3 in corso....", "Fase 2/3 in corso....", "Fase 3/3 in corso....",
                                             "Compattazione completata."}));
    // Each phase is announced with the share already done: 0 of 3 gives 0, 1 of 3 gives 33, 2 of 3
    // gives 66, with the fractions cut off.
    QCOMPARE(osservatore.barra, (QList<int>{0, 33, 66, 100}));
    QVERIFY(connessaAlMessaggio);
    QVERIFY(dimensione(TipoArchivio::CartellaClinica) < prima);
    // The program ends.
    QVERIFY(!m_finestra->isVisible());
}

// Cancel in one child window must stop the whole compaction before its first phase, with
// connections, file and main window left as they were.
void TestCompattazione::finestraCheNonSiChiude()
{
    gonfia();
    const qint64 prima = dimensione(TipoArchivio::CartellaClinica);
    QPointer<FinestraConModifiche> modifiche = static_cast<FinestraConModifiche *>(
        m_finestra->ApriFinestraUnica(QStringLiteral("frmVisite"), [] { return new FinestraConModifiche; }));
    m_messaggi->accoda(mrCancel);
    Osservatore osservatore;

    m_finestra->acCompatta->trigger();

    QCOMPARE(m_messaggi->testi(), QStringList{"Salvare le modifiche?"});
    QVERIFY(modifiche && modifiche->isVisible());
    QVERIFY(osservatore.stati.isEmpty());
    QVERIFY(frmDatiStile->Connesso());
    // The same size means that the free pages left by gonfia() are still in the file.
    QCOMPARE(dimensione(TipoArchivio::CartellaClinica), prima);
    QVERIFY(m_finestra->isVisible());
}

void TestCompattazione::errore()
{
    // Another workstation is writing the standard tables: their compaction
    // fails, the lookup lists are not touched, the archives open again.
    ImpostaAttesaCompattazione(0);
    const QString standards = PercorsoArchivio(CartellaArchivi(), TipoArchivio::Standards);
    {
        QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altraPostazione"));
        altra.setDatabaseName(standards);
        QVERIFY(altra.open());
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without any row being written, and
        // holds it until the rollback.
        QVERIFY(QSqlQuery(altra).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    const QByteArray lookups = LeggiFile(PercorsoArchivio(CartellaArchivi(), TipoArchivio::Lookups));
    // The lock is released when the error box appears, so it does not outlast the failure it is
    // there to cause.
    m_messaggi->azione = [&](const QString &testo) {
        if (testo.startsWith(QStringLiteral("Errore durante la compattazione"))) {
            QSqlDatabase altra = QSqlDatabase::database(QStringLiteral("altraPostazione"));
            QSqlQuery(altra).exec(QStringLiteral("ROLLBACK"));
            altra.close();
        }
    };
    Osservatore osservatore;

    m_finestra->acCompatta->trigger();
    QSqlDatabase::removeDatabase(QStringLiteral("altraPostazione"));

    QCOMPARE(m_messaggi->mostrati().size(), 1);
    const auto &m = m_messaggi->mostrati().first();
    QCOMPARE(m.tipo, mtError);
    // The first line must name the archive; the second carries a reason whose wording is left open
    // and only has to be present.
    const QStringList righe = m.testo.split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), QStringLiteral("Errore durante la compattazione dell'archivio \"%1\".").arg(standards));
    QVERIFY(righe.size() > 1 && !righe.at(1).isEmpty());
    // The standard tables are the second phase, so the third is never announced and the bar stays
    // at 33.
    QCOMPARE(osservatore.stati, (QStringList{"Fase 1/3 in corso....", "Fase 2/3 in corso...."}));
    QCOMPARE(osservatore.barra, (QList<int>{0, 33}));
    QVERIFY(LeggiFile(PercorsoArchivio(CartellaArchivi(), TipoArchivio::Lookups)) == lookups);
    QVERIFY(frmDatiStile->Connesso());
    QVERIFY(m_finestra->isVisible());
}

void TestCompattazione::daRigaDiComando_data()
{
    QTest::addColumn<bool>("riuscita");
    QTest::newRow("riuscita") << true;
    QTest::newRow("archivio mancante") << false;
}

void TestCompattazione::daRigaDiComando()
{
    QFETCH(bool, riuscita);
    gonfia();
    const qint64 prima = dimensione(TipoArchivio::CartellaClinica);
    // "/R" runs before the connections are opened.
    frmDatiStile->ChiudiConnessioni();
    // The lookup lists are compacted last. With their file renamed the first two phases still
    // succeed, which is why the clinical archive must shrink in both rows.
    if (!riuscita)
        QVERIFY(QFile::rename(PercorsoArchivio(CartellaArchivi(), TipoArchivio::Lookups),
                              CartellaArchivi() + QStringLiteral("/altrove.mdb")));
    bool login = false;
    // The assignment both records the call and returns true, so a login reached by mistake would
    // succeed and be noticed below.
    Fasi().login = [&login] { return login = true; };
    FinestraFinta finestra;
    Osservatore osservatore;

    const int codice = EseguiAvvio(finestra, {QStringLiteral("/R")});

    QVERIFY(!login);
    QVERIFY(!finestra.mostrata);
    QCOMPARE(dimensione(TipoArchivio::CartellaClinica) < prima, true);
    if (riuscita) {
        QCOMPARE(codice, int(cuNormale));
        QCOMPARE(m_messaggi->testi(), QStringList{kSuccesso});
        QCOMPARE(osservatore.barra.last(), 100);
    } else {
        QCOMPARE(codice, int(cuCompattazioneFallita));
        // The missing file is reported twice: once by its compaction, then again when the
        // connections are opened.
        QCOMPARE(m_messaggi->mostrati().size(), 2);
        QVERIFY(m_messaggi->testi().at(0).startsWith(QStringLiteral("Errore durante la compattazione dell'archivio")));
        QVERIFY(m_messaggi->testi().at(1).startsWith(
            QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza.\n")));
        QCOMPARE(osservatore.stati.last(), QStringLiteral("Fase 3/3 in corso...."));
    }
}

// The secretary's program has the archives open: the compaction names it
// and waits, since it would leave her with the files that were there.
void TestCompattazione::altroProgrammaCollegato_data()
{
    QTest::addColumn<bool>("chiude");
    QTest::newRow("resta aperto: Annulla") << false;
    QTest::newRow("chiuso, poi Riprova") << true;
}

void TestCompattazione::altroProgrammaCollegato()
{
    QFETCH(bool, chiude);
    gonfia();
    const qint64 prima = dimensione(TipoArchivio::CartellaClinica);
    // A second set of connections in the same process plays the other program, with a presence of
    // its own.
    auto segreteria = std::make_unique<TfrmDatiStile>();
    QVERIFY2(segreteria->ApriConnessioni(), qPrintable(segreteria->ultimoErrore()));
    // Must be built while the other connections are open. The program's own presence is passed in
    // so that it is left out of the list.
    const QString attesa = QStringLiteral("Impossibile compattare gli archivi: gli archivi sono aperti anche da altri programmi:\n")
        + DescriviPostazioni(PostazioniCollegate(CartellaArchivi(), frmDatiStile->IdPresenza()));
    // Without at least one computer in the list, the comparison by prefix would match on the
    // heading alone.
    QVERIFY(attesa.contains(QStringLiteral("- computer \"")));
    int avvisi = 0;
    m_messaggi->azione = [&](const QString &testo) {
        if (!testo.startsWith(attesa))
            return;
        ++avvisi;
        if (chiude)
            segreteria->ChiudiConnessioni();
    };
    // If the other program closes, Retry succeeds and Ok answers the success message: one warning.
    // If it stays, Retry brings the same warning again and Cancel ends it: two warnings.
    m_messaggi->accoda({mrRetry, chiude ? mrOk : mrCancel});

    const bool compattati = EseguiCompattazione(true);

    QCOMPARE(compattati, chiude);
    QCOMPARE(avvisi, chiude ? 1 : 2);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtWarning);
    QCOMPARE(m_messaggi->mostrati().first().pulsanti, Pulsanti(mbRetry | mbCancel));
    if (chiude) {
        QCOMPARE(m_messaggi->testi().last(), kSuccesso);
        QVERIFY(dimensione(TipoArchivio::CartellaClinica) < prima);
    } else {
        QCOMPARE(m_messaggi->testi().size(), 2);
        QCOMPARE(dimensione(TipoArchivio::CartellaClinica), prima);
        QVERIFY(frmDatiStile->Connesso());
        QVERIFY(m_finestra->isVisible());
    }
}

// Provides the QApplication that the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCompattazione)
#include "tst_compattazione.moc"
