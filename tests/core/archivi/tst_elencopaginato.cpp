#include "core/archivi/DatiStile.h"
#include "core/archivi/ElencoPaginato.h"
#include "core/archivi/Transazione.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/ElencoPazienti.h"
#include "platform/Orologio.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/FrmAziende.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "platform/Messaggi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "ArchivioPazienti.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QLineEdit>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// Long lists open on one workstation while another writes: a list reads a
// page at a time and finishes each statement, so that no shared lock is left
// behind for the other workstation's commit to wait on.
class TestElencoPaginato : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void finestreAperte_data();
    void finestreAperte();
    void pagineSenzaDoppioniNeBuchi();
    void erroreDiArchivioOccupato();
    void paginaIlleggibileNonPassaPerTutto();
    void paginaBloccataDaUnAltraPostazione_data();
    void paginaBloccataDaUnAltraPostazione();

private:
    bool esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

namespace {
const int kRighe = 10000;

// Another workstation that does not wait at all: a lock left by the list
// would make its commit fail at once instead of after a delay.
bool scriveSenzaAttendere(const QString &sql, QString *errore)
{
    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    if (!altra.esegui(QStringLiteral("PRAGMA busy_timeout = 0")) || !altra.esegui(sql)) {
        *errore = altra.errore();
        return false;
    }
    return true;
}

// Goes to the end of the grid as the user does, with Ctrl+End pressed until
// the list has nothing more to read: each press reaches the last row read,
// which makes the view ask for the next page.
void scorriFinoInFondo(QTableView *griglia)
{
    griglia->setFocus();
    for (int giri = 0; giri < kRighe && griglia->model()->canFetchMore(QModelIndex()); ++giri) {
        QTest::keyClick(griglia, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
}
} // namespace

bool TestElencoPaginato::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

void TestElencoPaginato::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    IDMedicoCorrente = 1;
    // Plain ASCII names: their search keys are the names in lower case.
    QVERIFY(esegui(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " INSERT INTO Anagrafica (Cognome, Nome, ChiaveCognome, ChiaveNome, IDMedico, IDTipoAssistenza, TDP)"
        " SELECT printf('Cognome%05d', i), 'Nome', printf('cognome%05d', i), 'nome', 1, 1, 1 FROM n").arg(kRighe)));
    QVERIFY(esegui(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " INSERT INTO Aziende (RagioneSociale, ChiaveRagioneSociale)"
        " SELECT printf('Azienda%05d', i), printf('azienda%05d', i) FROM n").arg(kRighe)));
}

void TestElencoPaginato::cleanup()
{
    IDMedicoCorrente = 0;
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestElencoPaginato::finestreAperte_data()
{
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("scrittura");
    QTest::newRow("Gestione Pazienti") << "pazienti" << "UPDATE Anagrafica SET Note = 'B' WHERE IDPaziente = 7";
    QTest::newRow("Aziende") << "aziende" << "UPDATE Aziende SET IndirizzoSede = 'Via B' WHERE IDAzienda = 7";
}

// The window as the user has it: open on its first screenful, then scrolled
// to the end; in both states the other workstation's save goes through at
// once, and the list holds every row once, in order.
void TestElencoPaginato::finestreAperte()
{
    QFETCH(QString, finestra);
    QFETCH(QString, scrittura);
    std::unique_ptr<QWidget> w;
    QTableView *griglia = nullptr;
    int colonnaNome = 0;
    if (finestra == QLatin1String("pazienti")) {
        auto *f = new TfrmGestionePazienti;
        griglia = f->GridPazienti;
        colonnaNome = ModelloPazienti::colNominativo;
        w.reset(f);
    } else {
        auto *f = new TfrmAziende;
        griglia = f->GridAziende;
        colonnaNome = ModelloAziende::colRagioneSociale;
        w.reset(f);
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QAbstractItemModel *m = griglia->model();
    QVERIFY(m->rowCount() > 0);
    QVERIFY(m->rowCount() <= ModelloPaginato::kRighePerPagina);
    QVERIFY(m->canFetchMore(QModelIndex()));

    QString errore;
    QElapsedTimer tempo;
    tempo.start();
    QVERIFY2(scriveSenzaAttendere(scrittura, &errore), qPrintable(errore));
    qInfo("%s: salvataggio dell'altra postazione con l'elenco aperto in %.1f ms", qPrintable(finestra),
          tempo.nsecsElapsed() / 1e6);
    scorriFinoInFondo(griglia);
    QVERIFY(!m->canFetchMore(QModelIndex()));
    QVERIFY2(scriveSenzaAttendere(scrittura, &errore), qPrintable(errore));

    QCOMPARE(m->rowCount(), kRighe);
    QStringList nomi;
    for (int r = 0; r < m->rowCount(); ++r)
        nomi << m->index(r, colonnaNome).data().toString();
    QStringList ordinati = nomi;
    ordinati.sort();
    QCOMPARE(nomi, ordinati);
    QCOMPARE(QSet<QString>(nomi.begin(), nomi.end()).size(), kRighe);
}

// Rows another workstation adds or deletes between two pages: the next page
// starts after the last row shown, so no row is shown twice and none that is
// still there goes missing.
void TestElencoPaginato::pagineSenzaDoppioniNeBuchi()
{
    ModelloPazienti m;
    FiltroPazienti filtro;
    QString errore;
    QVERIFY2(m.Leggi(frmDatiStile->cnCartellaClinica(),
                     CostruisciQueryPazienti(filtro, 1, QDate(2026, 6, 15)).elenco, &errore),
             qPrintable(errore));
    QCOMPARE(m.rowCount(), ModelloPaginato::kRighePerPagina);
    // Before the page's end: two rows deleted, one added; after it: one
    // deleted, one added.
    QVERIFY2(scriveSenzaAttendere(QStringLiteral("DELETE FROM Anagrafica WHERE IDPaziente IN (3, 100, 400)"), &errore),
             qPrintable(errore));
    QVERIFY2(scriveSenzaAttendere(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, ChiaveCognome, ChiaveNome, TDP)"
                                                 " VALUES ('Cognome00003a', 'Nuovo', 'cognome00003a', 'nuovo', 1),"
                                                 " ('Cognome00500a', 'Nuovo', 'cognome00500a', 'nuovo', 1)"),
                                  &errore),
             qPrintable(errore));
    while (m.canFetchMore())
        m.fetchMore();
    QStringList nomi;
    for (int r = 0; r < m.rowCount(); ++r)
        nomi << m.index(r, ModelloPazienti::colNominativo).data().toString();
    QCOMPARE(QSet<QString>(nomi.begin(), nomi.end()).size(), nomi.size());
    // The rows read before the change stay as read; after it the list is
    // the archive as it is now.
    QVERIFY(nomi.contains(QStringLiteral("Cognome00003 Nome")));
    QVERIFY(nomi.contains(QStringLiteral("Cognome00100 Nome")));
    QVERIFY(!nomi.contains(QStringLiteral("Cognome00400 Nome")));
    QVERIFY(!nomi.contains(QStringLiteral("Cognome00003a Nuovo")));
    QVERIFY(nomi.contains(QStringLiteral("Cognome00500a Nuovo")));
    QCOMPARE(nomi.size(), kRighe);
}

// A save that meets another workstation's lock for longer than it waits is
// told in Italian, with what to do, before the driver's words.
void TestElencoPaginato::erroreDiArchivioOccupato()
{
    QSqlDatabase a = frmDatiStile->cnCartellaClinica();
    QSqlQuery aperta(a);
    aperta.setForwardOnly(true);
    QVERIFY(aperta.exec(QStringLiteral("SELECT IDPaziente FROM Anagrafica")));
    QVERIFY(aperta.next());  // a statement left half-read holds the shared lock

    AltraPostazione altra(a);
    QVERIFY(altra.esegui(QStringLiteral("PRAGMA busy_timeout = 0")));
    QSqlDatabase b = altra.connessione();
    QVERIFY(b.isOpen());
    QString errore;
    {
        Transazione t(b);
        QVERIFY(t.inizia(&errore));
        QSqlQuery q(b);
        QVERIFY(q.exec(QStringLiteral("UPDATE Anagrafica SET Note = 'B' WHERE IDPaziente = 1")));
        QVERIFY(!t.conferma(&errore));
    }
    const QStringList righe = errore.split(QLatin1Char('\n'));
    QCOMPARE(righe.size(), 2);
    QCOMPARE(righe.at(0), QStringLiteral("L'archivio è in uso da un'altra postazione: attendere qualche istante e riprovare."));
    QVERIFY2(righe.at(1).contains(QLatin1String("database is locked")), qPrintable(errore));
    aperta.finish();
    // Once the other statement is finished the same save goes through.
    {
        Transazione t(b);
        QVERIFY(t.inizia(&errore));
        QSqlQuery q(b);
        QVERIFY(q.exec(QStringLiteral("UPDATE Anagrafica SET Note = 'B' WHERE IDPaziente = 1")));
        QVERIFY2(t.conferma(&errore), qPrintable(errore));
    }
}

// A page that cannot be read stops the list where it is; reading the whole
// list for a printout then fails with the driver's text instead of handing
// over the rows read so far as if they were all. Once the archive can be
// read again, so can the rest of the list.
void TestElencoPaginato::paginaIlleggibileNonPassaPerTutto()
{
    ModelloPazienti m;
    QString errore;
    QVERIFY2(m.Leggi(frmDatiStile->cnCartellaClinica(),
                     CostruisciQueryPazienti(FiltroPazienti(), 1, QDate(2026, 6, 15)).elenco, &errore),
             qPrintable(errore));
    QVERIFY(esegui(QStringLiteral("ALTER TABLE Anagrafica RENAME TO AnagraficaAltrove")));
    QVERIFY(!m.LeggiTutto(&errore));
    QVERIFY2(errore.contains(QLatin1String("Anagrafica")), qPrintable(errore));
    QCOMPARE(m.rowCount(), ModelloPaginato::kRighePerPagina);
    QVERIFY(m.canFetchMore());
    QVERIFY(esegui(QStringLiteral("ALTER TABLE AnagraficaAltrove RENAME TO Anagrafica")));
    QVERIFY2(m.LeggiTutto(&errore), qPrintable(errore));
    QCOMPARE(m.rowCount(), kRighe);
    QVERIFY(!m.canFetchMore());
    QCOMPARE(m.ultimoErrore(), QString());
}

void TestElencoPaginato::paginaBloccataDaUnAltraPostazione_data()
{
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("elenco");
    QTest::newRow("Gestione Pazienti") << "pazienti" << "dei pazienti";
    QTest::newRow("Aziende") << "aziende" << "delle aziende";
}

// Another workstation holds the archive longer than the list waits, while
// the user scrolls: the list says so and stays where it is, still with more
// to read; scrolling on once the archive is free reads the next page, and
// the list goes on to its end.
void TestElencoPaginato::paginaBloccataDaUnAltraPostazione()
{
    QFETCH(QString, finestra);
    QFETCH(QString, elenco);
    // The wait for a lock, cut short for the test.
    frmDatiStile->ChiudiConnessioni();
    TfrmDatiStile::ImpostaAttesaBlocco(0);
    const auto attesa = qScopeGuard([] { TfrmDatiStile::ImpostaAttesaBlocco(10000); });
    QVERIFY(frmDatiStile->ApriConnessioni());
    MessaggiScriptati messaggi;
    std::unique_ptr<QWidget> w;
    QTableView *griglia = nullptr;
    if (finestra == QLatin1String("pazienti")) {
        auto *f = new TfrmGestionePazienti;
        griglia = f->GridPazienti;
        w.reset(f);
    } else {
        auto *f = new TfrmAziende;
        griglia = f->GridAziende;
        w.reset(f);
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QAbstractItemModel *m = griglia->model();
    QCOMPARE(m->rowCount(), ModelloPaginato::kRighePerPagina);
    QVERIFY(messaggi.mostrati().isEmpty());

    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    QVERIFY2(altra.esegui(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(altra.errore()));
    griglia->setFocus();
    QTest::keyClick(griglia, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(m->rowCount(), ModelloPaginato::kRighePerPagina);
    QVERIFY(m->canFetchMore(QModelIndex()));
    QCOMPARE(messaggi.mostrati().size(), 1);
    const QStringList righe = messaggi.testi().first().split(QLatin1Char('\n'));
    QCOMPARE(righe.size(), 3);
    QCOMPARE(righe.at(0), QStringLiteral("Impossibile leggere il seguito dell'elenco %1: l'elenco si ferma alle righe "
                                         "già lette. Scorrere di nuovo l'elenco fino in fondo per riprovare.")
                              .arg(elenco));
    QCOMPARE(righe.at(1), QStringLiteral("L'archivio è in uso da un'altra postazione: attendere qualche istante e riprovare."));
    QVERIFY2(righe.at(2).contains(QLatin1String("database is locked")), qPrintable(righe.at(2)));
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);

    // Still held: the next step down asks again, and is told again.
    QTest::keyClick(griglia, Qt::Key_Down);
    QCoreApplication::processEvents();
    QCOMPARE(messaggi.mostrati().size(), 2);
    QCOMPARE(m->rowCount(), ModelloPaginato::kRighePerPagina);

    // Free again: at the same place, the next step down reads on.
    QVERIFY2(altra.esegui(QStringLiteral("COMMIT")), qPrintable(altra.errore()));
    QTest::keyClick(griglia, Qt::Key_Down);
    QCoreApplication::processEvents();
    QCOMPARE(m->rowCount(), 2 * ModelloPaginato::kRighePerPagina);
    QCOMPARE(messaggi.mostrati().size(), 2);
    scorriFinoInFondo(griglia);
    QCOMPARE(m->rowCount(), kRighe);
    QVERIFY(!m->canFetchMore(QModelIndex()));
    QCOMPARE(messaggi.mostrati().size(), 2);
}

QTEST_MAIN(TestElencoPaginato)
#include "tst_elencopaginato.moc"
