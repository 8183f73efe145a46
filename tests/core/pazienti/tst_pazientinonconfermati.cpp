// New patients whose registry was never confirmed: the mark, which rows a
// start-up removes and which it leaves, and what the user is told.
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "core/pazienti/PazientiNonConfermati.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"

#include <QDir>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Each test runs with the program's clock set to this instant, so the age of a mark is an exact
// offset from it.
const QDateTime kAdesso(QDate(2024, 3, 15), QTime(9, 0));
// The sentence for a single patient. Messages are compared whole, so a change of wording in the
// program must be repeated here and in the plural text of avvio_data().
const QString kUnoRimosso = QStringLiteral(
    "È stato rimosso un nuovo paziente mai confermato: la sua scheda anagrafica era stata aperta da un programma che "
    "non è più in esecuzione, e i dati inseriti non erano stati registrati.");

// A mark as another workstation writes it.
QString marcaAltrui(const QDateTime &quando)
{
    // The form is time, space, workstation. No " #" and presence id follow, so only the age of
    // such a mark can tell whether its registry may still be open.
    return quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" ambulatorio2/segreteria");
}

// A row of the table for that key, every other column that must have a
// value given one.
bool aggiungiRigaPaziente(const QSqlDatabase &db, const TabellaPaziente &t, int idPaziente, QString *errore)
{
    // The three lists grow in step: a name, its placeholder and its value share one position,
    // which the binding further down relies on.
    QStringList nomi{IdentificatoreSql(t.colonna)}, segnaposti{QStringLiteral("?")};
    QVariantList valori{idPaziente};
    QSqlQuery info(db);
    // In SQLite's table_info the result columns 1, 3, 4 and 5 are the name, the NOT NULL flag, the
    // default and the place in the primary key. A column is picked up only if leaving it out would
    // make the INSERT fail: NOT NULL, no default, outside the primary key and not the patient's
    // key already listed.
    info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(IdentificatoreSql(t.tabella)));
    while (info.next())
        if (info.value(3).toBool() && info.value(4).isNull() && info.value(5).toInt() == 0
            && info.value(1).toString() != t.colonna) {
            nomi << IdentificatoreSql(info.value(1).toString());
            segnaposti << QStringLiteral("?");
            valori << 1;
        }
    QSqlQuery q(db);
    // Names cannot be bound as parameters, so they are quoted into the text, while the values are
    // bound.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(IdentificatoreSql(t.tabella), nomi.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (q.exec())
        return true;
    *errore = t.tabella + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// A blank new worker as the registry writes him, with his photo.
int aggiungiPaziente(const QSqlDatabase &db, const QVariant &marca)
{
    // The result is the new IDPaziente, or 0 if either the row or the photo could not be written,
    // so callers need only test for a positive number.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Anagrafica (IDMedico, DaConfermare) VALUES (1, ?)"));
    q.addBindValue(marca);
    if (!q.exec())
        return 0;
    const int id = q.lastInsertId().toInt();
    // The photo is named after the ID just assigned; whether it is still there later shows if the
    // removal dealt with the file as well as the row.
    QImage foto(4, 4, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    QDir().mkpath(CartellaFotoAnagrafe());
    return foto.save(CartellaFotoAnagrafe() + QStringLiteral("/%1.png").arg(id)) ? id : 0;
}
} // namespace

class TestPazientiNonConfermati : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void marca();
    void registroForseAperto_data();
    void registroForseAperto();
    void avvio_data();
    void avvio();
    void ogniTabellaDelPazienteLoTrattiene();
    void archivioCheRifiuta();

private:
    // The program's start-up on the test archive, up to the login (which
    // is refused: the steps after it are not what is tested here).
    void avvia();
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    // A connection apart from the program's, open before start-up, so that a test can put rows in
    // the archive for start-up to find.
    std::unique_ptr<ConnessioneSemplice> m_archivio;
    // Set by the login step that avvia() installs; it proves that start-up got past the removal
    // instead of stopping early.
    bool m_loginRaggiunto = false;
};

void TestPazientiNonConfermati::init()
{
    // The order counts: environment, then archive, then the connection, which opens the file in
    // the folder named by the configuration.
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(AvviaUnita(&errore), qPrintable(errore));
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    ImpostaOrologio(kAdesso);
    m_archivio = std::make_unique<ConnessioneSemplice>(PercorsoArchivio(gConfig->Archivi, TipoArchivio::CartellaClinica));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_loginRaggiunto = false;
}

void TestPazientiNonConfermati::cleanup()
{
    // The login step installed by avvia() holds a pointer to this object, so the steps go back to
    // their defaults before the rest is torn down.
    Fasi() = FasiAvvio();
    m_messaggi.reset();
    m_archivio.reset();
    // The global is filled by marca() or by start-up. In a test that does neither it is null and
    // the delete does nothing; clearing it keeps the next test from finding a dangling pointer.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    ImpostaOrologio(QDateTime());
    m_amb.reset();
}

void TestPazientiNonConfermati::avvia()
{
    CollegaFasiAvvio();
    // Set after CollegaFasiAvvio(), so that connecting the steps cannot put another login in its
    // place.
    Fasi().login = [this] {
        m_loginRaggiunto = true;
        return false;
    };
    TfrmPrincipale finestra;
    // A refused login still ends in cuNormale. A failed check here leaves only this helper, not
    // the test that called it, hence the currentTestFailed() test after each call.
    QCOMPARE(finestra.FormShow({}), int(cuNormale));
    QVERIFY(m_loginRaggiunto);
}

void TestPazientiNonConfermati::marca()
{
    const QString marca = MarcaPazienteDaConfermare(kAdesso);
    QCOMPARE(marca, QStringLiteral("2024-03-15 09:00:00 ") + PostazioneCorrente());
    QVERIFY(PostazioneCorrente().contains(QLatin1Char('/')));
    // A program with its archives open names itself: its registries are
    // open exactly while it runs.
    frmDatiStile = new TfrmDatiStile;
    QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->ultimoErrore()));
    const QString propria = MarcaPazienteDaConfermare(kAdesso);
    QCOMPARE(propria, marca + QStringLiteral(" #") + frmDatiStile->IdPresenza());
    QVERIFY(RegistroForseAperto(propria, kAdesso));
    // Five days is well past the one-day limit for marks without an id, yet the answer remains
    // true: while the named program runs, age does not matter.
    QVERIFY(RegistroForseAperto(propria, kAdesso.addDays(5)));
    frmDatiStile->ChiudiConnessioni();
    // Same mark, same instant: only the closing of the connections has changed the answer.
    QVERIFY(!RegistroForseAperto(propria, kAdesso));
}

void TestPazientiNonConfermati::registroForseAperto_data()
{
    QTest::addColumn<QString>("marca");
    QTest::addColumn<bool>("aperto");
    // A mark of this workstation with no presence id counts as closed whatever its time, even one
    // that lies an hour ahead.
    QTest::newRow("questa postazione, ora") << MarcaPazienteDaConfermare(kAdesso) << false;
    QTest::newRow("questa postazione, tra un'ora") << MarcaPazienteDaConfermare(kAdesso.addSecs(3600)) << false;
    QTest::newRow("altra postazione, ora") << marcaAltrui(kAdesso) << true;
    QTest::newRow("altra postazione, orologio avanti") << marcaAltrui(kAdesso.addSecs(600)) << true;
    // The limit is one day, exclusive: 86399 seconds ago is still open, 86400 seconds ago is not.
    QTest::newRow("altra postazione, quasi un giorno fa") << marcaAltrui(kAdesso.addSecs(-86399)) << true;
    QTest::newRow("altra postazione, un giorno fa") << marcaAltrui(kAdesso.addDays(-1)) << false;
    // A mark that does not give both a time and a workstation counts as closed.
    QTest::newRow("illeggibile") << "1" << false;
    QTest::newRow("data senza postazione") << "2024-03-15 08:00:00" << false;
}

void TestPazientiNonConfermati::registroForseAperto()
{
    QFETCH(QString, marca);
    QFETCH(bool, aperto);
    QCOMPARE(RegistroForseAperto(marca, kAdesso), aperto);
}

void TestPazientiNonConfermati::avvio_data()
{
    QTest::addColumn<QString>("marca");       // "": NULL, a confirmed patient
    QTest::addColumn<int>("quanti");          // patients so marked
    QTest::addColumn<QString>("allegato");    // a table where each has a row, or ""
    QTest::addColumn<bool>("rimossi");
    QTest::addColumn<QStringList>("messaggi");
    const QString qui = MarcaPazienteDaConfermare(kAdesso.addSecs(-3600));
    const QString due = QStringLiteral(
        "Sono stati rimossi 2 nuovi pazienti mai confermati: le loro schede anagrafiche erano state aperte da "
        "programmi che non sono più in esecuzione, e i dati inseriti non erano stati registrati.");
    QTest::newRow("confermato") << "" << 1 << "" << false << QStringList();
    QTest::newRow("questa postazione") << qui << 1 << "" << true << QStringList{kUnoRimosso};
    QTest::newRow("due di questa postazione") << qui << 2 << "" << true << QStringList{due};
    // One row in another of the patient's tables is enough to keep him, and he is kept without a
    // message.
    QTest::newRow("con una visita") << qui << 1 << "Visite" << false << QStringList();
    QTest::newRow("con un telefono") << qui << 1 << "AnagraficaTelefono" << false << QStringList();
    QTest::newRow("altra postazione, aperta ora") << marcaAltrui(kAdesso.addSecs(-3600)) << 1 << "" << false
                                                  << QStringList();
    QTest::newRow("altra postazione, di due giorni fa") << marcaAltrui(kAdesso.addDays(-2)) << 1 << "" << true
                                                        << QStringList{kUnoRimosso};
    // Marks that name their program (resolved in the test: "@viva" a second
    // copy of the program running now on this computer, "@morta" one that
    // died leaving its presence behind, "@chiusa" one that closed).
    QTest::newRow("altro programma qui, in esecuzione") << "@viva" << 1 << "" << false << QStringList();
    // The mark is three days old, but its program is still running, and that outweighs the age.
    QTest::newRow("altro programma qui, da giorni") << "@viva-vecchia" << 1 << "" << false << QStringList();
    QTest::newRow("programma morto") << "@morta" << 1 << "" << true << QStringList{kUnoRimosso};
    QTest::newRow("programma chiuso, un minuto fa") << "@chiusa" << 1 << "" << true << QStringList{kUnoRimosso};
}

void TestPazientiNonConfermati::avvio()
{
    QFETCH(QString, marca);
    QFETCH(int, quanti);
    QFETCH(QString, allegato);
    QFETCH(bool, rimossi);
    QFETCH(QStringList, messaggi);
    const QSqlDatabase db = m_archivio->db();
    // Counting the patients already in the archive lets the final check also prove that none of
    // them was removed.
    const int altri = ValoreSql(db, QStringLiteral("SELECT COUNT(*) FROM Anagrafica")).toInt();
    // Declared out here, not in the branch, so that a registered presence lasts until the end of
    // the test and is still there during avvia().
    PresenzaProgramma altroProgramma;
    if (marca.startsWith(QLatin1Char('@'))) {
        const QDateTime quando = marca == QLatin1String("@viva-vecchia") ? kAdesso.addDays(-3) : kAdesso.addSecs(-60);
        // "@chiusa" gets an id for which this test writes no presence file. The others borrow the
        // id of altroProgramma, which only the "@viva" cases register; "@morta" gets just a file
        // that no program holds.
        const QString id = marca == QLatin1String("@chiusa") ? QStringLiteral("5f0c-chiuso") : altroProgramma.id();
        if (marca.startsWith(QLatin1String("@viva"))) {
            QString errore;
            QVERIFY2(altroProgramma.registra(gConfig->Archivi, &errore), qPrintable(errore));
        } else if (marca == QLatin1String("@morta")) {
            QVERIFY(ScriviFile(gConfig->Archivi + QStringLiteral("/Postazioni/") + id + QStringLiteral(".lck"), "{}"));
        }
        marca = quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + PostazioneCorrente() + QStringLiteral(" #") + id;
    }
    QList<int> pazienti;
    for (int i = 0; i < quanti; ++i) {
        // An empty mark becomes a null variant, so that the column gets NULL and not an empty
        // text.
        const int id = aggiungiPaziente(db, marca.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(marca));
        QVERIFY(id > 0);
        pazienti << id;
        TabellaPaziente tabella;
        tabella.tabella = allegato;
        tabella.colonna = QStringLiteral("IDPaziente");
        QString errore;
        if (!allegato.isEmpty())
            QVERIFY2(aggiungiRigaPaziente(db, tabella, id, &errore), qPrintable(errore));
    }
    avvia();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_messaggi->testi(), messaggi);
    if (!messaggi.isEmpty())
        QCOMPARE(m_messaggi->mostrati().first().tipo, mtInformation);
    const QSqlDatabase cc = frmDatiStile->cnCartellaClinica();
    // With 3 patients beforehand and 2 added, 3 are expected after a removal and 5 otherwise.
    QCOMPARE(ValoreSql(cc, QStringLiteral("SELECT COUNT(*) FROM Anagrafica")).toInt(), altri + (rimossi ? 0 : quanti));
    for (int id : std::as_const(pazienti)) {
        QCOMPARE(CercaFotoAnagrafe(id).isEmpty(), rimossi);
        // A patient that stays keeps his mark as it was: nobody confirmed him.
        if (!rimossi)
            QCOMPARE(ValoreSql(cc, QStringLiteral("SELECT IFNULL(DaConfermare, '') FROM Anagrafica WHERE IDPaziente = %1")
                                       .arg(id))
                         .toString(),
                     marca);
    }
    if (!allegato.isEmpty())
        QCOMPARE(ValoreSql(cc, QStringLiteral("SELECT COUNT(*) FROM %1").arg(IdentificatoreSql(allegato))).toInt(), quanti);
}

// A row in any of the patient's tables, as the deletion of a patient knows
// them, keeps an unconfirmed patient; the bare one beside them goes.
void TestPazientiNonConfermati::ogniTabellaDelPazienteLoTrattiene()
{
    const QSqlDatabase db = m_archivio->db();
    const QString qui = MarcaPazienteDaConfermare(kAdesso);
    QMap<QString, int> trattenuti;
    for (const TabellaPaziente &t : TabellePaziente()) {
        // Left out are the registry, where the patient himself is, and the tables that name a
        // parent table.
        if (t.anagrafica || !t.tabellaMadre.isEmpty())
            continue;
        // One patient for each table: if start-up overlooked a table, the patient tied to it would
        // vanish, and the failure message names that table.
        const int id = aggiungiPaziente(db, qui);
        QVERIFY(id > 0);
        QString errore;
        QVERIFY2(aggiungiRigaPaziente(db, t, id, &errore), qPrintable(errore));
        trattenuti.insert(t.tabella, id);
    }
    QVERIFY(trattenuti.contains(QStringLiteral("Diario Clinico")));
    QVERIFY(trattenuti.contains(QStringLiteral("Scadenze")));
    // Without a minimum, the loop would pass just as well on a list that had lost most of its
    // tables.
    QVERIFY(trattenuti.size() >= 20);
    const int nudo = aggiungiPaziente(db, qui);
    avvia();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_messaggi->testi(), QStringList{kUnoRimosso});
    const QSqlDatabase cc = frmDatiStile->cnCartellaClinica();
    QCOMPARE(ValoreSql(cc, QStringLiteral("SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = %1").arg(nudo)).toInt(), 0);
    // A removed row would read as an empty string, so one comparison covers both the row's
    // survival and its mark.
    for (auto it = trattenuti.cbegin(); it != trattenuti.cend(); ++it)
        QVERIFY2(ValoreSql(cc, QStringLiteral("SELECT DaConfermare FROM Anagrafica WHERE IDPaziente = %1").arg(it.value()))
                         .toString()
                     == qui,
                 qPrintable(it.key()));
}

// An archive that refuses the check (a table of the patient's missing):
// nothing is removed, the user is warned, and start-up goes on.
void TestPazientiNonConfermati::archivioCheRifiuta()
{
    const QSqlDatabase db = m_archivio->db();
    // This patient has no other rows and would normally be removed; he stays only because the
    // check fails.
    const int id = aggiungiPaziente(db, MarcaPazienteDaConfermare(kAdesso));
    QSqlQuery q(db);
    QVERIFY2(q.exec(QStringLiteral("DROP TABLE Scadenze")), qPrintable(q.lastError().text()));
    avvia();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_messaggi->mostrati().size(), 1);
    // The first line is the fixed sentence for the user, the second the reason, which must name
    // the table that is missing.
    const QStringList righe = m_messaggi->testi().first().split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), QStringLiteral("Impossibile rimuovere i nuovi pazienti rimasti senza conferma: restano "
                                           "nell'elenco dei pazienti senza dati."));
    QVERIFY2(righe.size() == 2 && righe.last().contains(QStringLiteral("Scadenze")), qPrintable(m_messaggi->testi().first()));
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtWarning);
    QCOMPARE(ValoreSql(frmDatiStile->cnCartellaClinica(), QStringLiteral("SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = %1")
                                                              .arg(id))
                 .toInt(),
             1);
    QVERIFY(!CercaFotoAnagrafe(id).isEmpty());
}

QTEST_MAIN(TestPazientiNonConfermati)
#include "tst_pazientinonconfermati.moc"
