// New companies and appointments written as their editor opened, and new
// workers alike: what another running program may not list or delete, and
// what a start-up removes once the program that wrote them is gone.
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/backup/Compattazione.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazientiNonConfermati.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/aziende/Aziende.h"
#include "practice/planner/Appuntamenti.h"
#include "practice/planner/ArchivioAppuntamento.h"
#include "record/pazienti/Pazienti.h"
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QDateTime kAdessoRighe(QDate(2024, 3, 15), QTime(9, 0));

const QString kUnaAziendaRimossa = QStringLiteral(
    "È stata rimossa una nuova azienda mai confermata: la sua scheda era stata aperta da un programma che non è più "
    "in esecuzione, e i dati inseriti non erano stati registrati.");
// The last line must agree with appuntamentoNuovoMarcato, which writes 11:00 to 11:30 on resource
// 1, and with init, which names that resource Studio 1.
const QString kUnAppuntamentoRimosso = QStringLiteral(
    "È stato rimosso dal planner un nuovo appuntamento mai confermato: era stato aperto da un programma che non è più "
    "in esecuzione, e i dati inseriti non erano stati registrati.\n- 15/03/2024 11:00-11:30 (Studio 1)");

// A program running on another computer of the practice, on this archive
// folder: its presence file, locked for as long as this object lives (the
// lock of another open file counts as another process's).
class ProgrammaSuAltroComputer
{
public:
    // The id is both the name of the presence file and the part after # in a row's mark; that is
    // how a mark leads to its program.
    explicit ProgrammaSuAltroComputer(const QString &id)
        : m_file(CartellaArchivi() + QStringLiteral("/Postazioni/") + id + QStringLiteral(".lck"))
    {
        QDir().mkpath(CartellaArchivi() + QStringLiteral("/Postazioni"));
        m_fd = ::open(QFile::encodeName(m_file).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The computer and user are those written by marcaDiUnProgramma and named in the refusal
        // messages, so the three must change together.
        const QByteArray testo = R"({"computer":"ambulatorio2","utente":"segreteria","programma":"Ocupra",)"
                                 R"("processo":4242,"avvio":"2024-03-15 08:00:00"})";
        // The chain stops at the first failure, so no lock or write is tried on a bad descriptor.
        // LOCK_NB makes a lock already held fail at once instead of hanging the test.
        m_aperto = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0
            && ::write(m_fd, testo.constData(), size_t(testo.size())) == testo.size();
    }
    ~ProgrammaSuAltroComputer() { termina(); }
    bool aperto() const { return m_aperto; }
    // It dies: the lock goes with it, its file stays behind.
    void termina()
    {
        // A test may end the program itself, and the destructor then calls this again; the reset
        // to -1 keeps the second call from closing a descriptor number since given to another
        // file.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_file;
    int m_fd = -1;
    bool m_aperto = false;
};

// With the default time and id morto this gives "2024-03-15 08:59:00 ambulatorio2/segreteria
// #morto". Nothing here looks for a presence file with that id; the caller decides whether there
// is one and whether it is locked.
QString marcaDiUnProgramma(const QString &id, const QDateTime &quando = kAdessoRighe.addSecs(-60))
{
    return quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + QStringLiteral("ambulatorio2/segreteria #") + id;
}

// A confirmed row has NULL in DaConfermare, so an empty mark becomes a null QString variant, which
// is bound as NULL and not as empty text.
QVariant marcaORigaConfermata(const QString &marca)
{
    return marca.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(marca);
}

// Returns the new row's id, or 0 after logging the SQL error. Callers check for a value above 0,
// since a QVERIFY in a function with a return value would not compile.
qint64 inserisciRigaMarcata(const QSqlDatabase &db, const QString &sql, const QVariantList &valori)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

// A new company as its editor writes it at opening.
qint64 aziendaNuovaMarcata(const QSqlDatabase &db, const QString &marca)
{
    // This is an untouched company: with IDComuneSede at 0 the start-up may remove it, while the
    // case that sets it to 8 counts as data entered.
    return inserisciRigaMarcata(db, QStringLiteral("INSERT INTO Aziende (IDComuneSede, IDComuneFatturazione, ChiaveRagioneSociale,"
                                            " DaConfermare) VALUES (0, 0, '', ?)"),
                         {marcaORigaConfermata(marca)});
}

// A new appointment as its editor writes it at opening: the slot of
// "Studio 1", nothing typed.
qint64 appuntamentoNuovoMarcato(const QSqlDatabase &db, const QString &marca)
{
    // IDPaziente -1 stands for no patient chosen; the case that sets it to 1 makes the row count
    // as filled in. The slot, doctor and type are present from the start and do not count as data.
    return inserisciRigaMarcata(db, QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, Titolo, Testo, IDRisorsa, IDMedico,"
                                            " IDTipoAppuntamento, IDPaziente, Flash, Promemoria, DaConfermare) VALUES"
                                            " ('2024-03-15 11:00:00', '2024-03-15 11:30:00', NULL, NULL, 1, 1, 1, -1,"
                                            " 0, 0, ?)"),
                         {marcaORigaConfermata(marca)});
}
} // namespace

// A test writes rows with marks through m_archivio, or through the program's connection after
// apriProgramma, and sets up the presence of the programs those marks name. It then runs a
// start-up with avvia, a deletion or a list query, and checks which rows are left or listed and
// what was said. The fate of a row depends on whether it has a mark, whether the program in the
// mark still runs and, at start-up, whether data was entered.
class TestRigheDaConfermare : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void avvio_data();
    void avvio();
    void tuttoInUnMessaggio();
    void eliminazioneRifiutata_data();
    void eliminazioneRifiutata();
    void righeLibere();

private:
    // The program's start-up on the test archive, up to the login (which
    // is refused: the steps after it are not what is tested here).
    void avvia();
    // Opens the program's connections without going through the start-up steps. The global
    // frmDatiStile it sets is deleted by cleanup.
    void apriProgramma();
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    // A connection of the test's own, so rows can be in the archive before the program opens it.
    std::unique_ptr<ConnessioneSemplice> m_archivio;
};

void TestRigheDaConfermare::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(AvviaUnita(&errore), qPrintable(errore));
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    // The clock is fixed before rows are written or a start-up runs, so the present does not
    // change from one run of the tests to the next.
    ImpostaOrologio(kAdessoRighe);
    m_archivio = std::make_unique<ConnessioneSemplice>(PercorsoArchivio(gConfig->Archivi, TipoArchivio::CartellaClinica));
    QSqlQuery q(m_archivio->db());
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (1, 'Studio 1')")),
             qPrintable(q.lastError().text()));
    m_messaggi = std::make_unique<MessaggiScriptati>();
}

void TestRigheDaConfermare::cleanup()
{
    // avvia leaves a login phase holding a reference to a local variable of its own; replacing the
    // phases drops it before another test could run it.
    Fasi() = FasiAvvio();
    m_messaggi.reset();
    m_archivio.reset();
    // Set by apriProgramma or by the start-up under avvia. It is global, so it has to go back to
    // null for the next test.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    ImpostaOrologio(QDateTime());
    m_amb.reset();
}

void TestRigheDaConfermare::avvia()
{
    // The phases are connected first and login replaced afterwards; in the other order the
    // connection could overwrite the replacement.
    CollegaFasiAvvio();
    bool login = false;
    Fasi().login = [&login] {
        login = true;
        return false;
    };
    TfrmPrincipale finestra;
    // Refusing the login still ends the start-up with cuNormale. The login flag then shows that
    // the steps before it were passed and did not stop the start-up earlier.
    QCOMPARE(finestra.FormShow({}), int(cuNormale));
    QVERIFY(login);
}

void TestRigheDaConfermare::apriProgramma()
{
    frmDatiStile = new TfrmDatiStile;
    QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->ultimoErrore()));
}

void TestRigheDaConfermare::avvio_data()
{
    QTest::addColumn<QString>("tipo");      // "azienda", "appuntamento"
    // "morto": a program that died, its presence left behind; "chiuso": one
    // that closed; "vivo": a second copy running on this computer; "altro":
    // a program running on another computer; "": a confirmed row.
    QTest::addColumn<QString>("programma");
    QTest::addColumn<QString>("dati");      // what the row holds besides what its editor wrote at opening
    QTest::addColumn<bool>("compattato");   // the archives compacted before the start
    QTest::addColumn<bool>("rimossa");
    QTest::addColumn<QStringList>("messaggi");

    const QStringList azienda{kUnaAziendaRimossa};
    const QStringList appuntamento{kUnAppuntamentoRimosso};
    // A presence file without a lock (morto) and no presence file at all (chiuso) both mean that
    // the program is gone.
    QTest::newRow("azienda vuota, programma morto") << "azienda" << "morto" << "" << false << true << azienda;
    QTest::newRow("azienda vuota, programma chiuso") << "azienda" << "chiuso" << "" << false << true << azienda;
    // The mark has to survive the compaction for the row to be recognised afterwards.
    QTest::newRow("azienda vuota, dopo una compattazione") << "azienda" << "morto" << "" << true << true << azienda;
    QTest::newRow("azienda vuota, seconda copia in esecuzione") << "azienda" << "vivo" << "" << false << false
                                                                << QStringList();
    QTest::newRow("azienda vuota, altro computer in esecuzione") << "azienda" << "altro" << "" << false << false
                                                                 << QStringList();
    // Without a mark an empty row is left alone: emptiness by itself is not a reason to remove it.
    QTest::newRow("azienda confermata senza dati") << "azienda" << "" << "" << false << false << QStringList();
    // From here to the worker's case the program is gone but something was entered, so the company
    // stays, still marked, and no message appears. A phone, a department and a worker live in
    // other tables, so looking at the company's own columns is not enough.
    QTest::newRow("azienda con la ragione sociale") << "azienda" << "morto" << "nome" << false << false << QStringList();
    QTest::newRow("azienda con il comune") << "azienda" << "morto" << "comune" << false << false << QStringList();
    QTest::newRow("azienda con un telefono") << "azienda" << "morto" << "telefono" << false << false << QStringList();
    QTest::newRow("azienda con un reparto") << "azienda" << "morto" << "reparto" << false << false << QStringList();
    QTest::newRow("azienda con un lavoratore") << "azienda" << "morto" << "lavoratore" << true << false << QStringList();
    QTest::newRow("appuntamento vuoto, programma morto") << "appuntamento" << "morto" << "" << false << true
                                                         << appuntamento;
    QTest::newRow("appuntamento vuoto, dopo una compattazione") << "appuntamento" << "morto" << "" << true << true
                                                                << appuntamento;
    QTest::newRow("appuntamento vuoto, seconda copia in esecuzione") << "appuntamento" << "vivo" << "" << false << false
                                                                     << QStringList();
    QTest::newRow("appuntamento con il nome") << "appuntamento" << "morto" << "titolo" << false << false << QStringList();
    QTest::newRow("appuntamento con una nota") << "appuntamento" << "morto" << "nota" << false << false << QStringList();
    QTest::newRow("appuntamento con il paziente") << "appuntamento" << "morto" << "paziente" << false << false
                                                  << QStringList();
}

void TestRigheDaConfermare::avvio()
{
    QFETCH(QString, tipo);
    QFETCH(QString, programma);
    QFETCH(QString, dati);
    QFETCH(bool, compattato);
    QFETCH(bool, rimossa);
    QFETCH(QStringList, messaggi);
    const QSqlDatabase db = m_archivio->db();
    // Declared out here so that its registration lasts through the start-up; it is used only in
    // the vivo case.
    PresenzaProgramma secondaCopia;
    // This program runs in all the cases. Where the mark names another id it must make no
    // difference: someone being at work does not protect the rows of a program that is gone.
    ProgrammaSuAltroComputer altroComputer(QStringLiteral("altro-computer"));
    QVERIFY(altroComputer.aperto());
    QString marca;
    if (programma == QLatin1String("morto")) {
        // Written but not locked, as a program that died leaves it.
        QVERIFY(ScriviFile(gConfig->Archivi + QStringLiteral("/Postazioni/morto.lck"), "{}"));
        marca = marcaDiUnProgramma(QStringLiteral("morto"));
    } else if (programma == QLatin1String("chiuso")) {
        marca = marcaDiUnProgramma(QStringLiteral("chiuso"));
    } else if (programma == QLatin1String("vivo")) {
        // Registers a second presence from within this process. The mark is dated three days back
        // to show that its age plays no part.
        QString errore;
        QVERIFY2(secondaCopia.registra(gConfig->Archivi, &errore), qPrintable(errore));
        // Started days ago, and running still.
        marca = kAdessoRighe.addDays(-3).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + PostazioneCorrente()
            + QStringLiteral(" #") + secondaCopia.id();
    } else if (programma == QLatin1String("altro")) {
        marca = marcaDiUnProgramma(QStringLiteral("altro-computer"));
    }

    const bool perAzienda = tipo == QLatin1String("azienda");
    const QString tabella = perAzienda ? QStringLiteral("Aziende") : QStringLiteral("Appuntamenti");
    const QString chiave = perAzienda ? QStringLiteral("IDAzienda") : QStringLiteral("IDAppuntamento");
    const qint64 id = perAzienda ? aziendaNuovaMarcata(db, marca) : appuntamentoNuovoMarcato(db, marca);
    QVERIFY(id > 0);
    QSqlQuery q(db);
    const auto scrivi = [&](const QString &sql) {
        QVERIFY2(q.exec(sql.arg(id)), qPrintable(sql + QLatin1Char('\n') + q.lastError().text()));
    };
    if (dati == QLatin1String("nome"))
        scrivi(QStringLiteral("UPDATE Aziende SET RagioneSociale = 'Rossi S.p.A.' WHERE IDAzienda = %1"));
    else if (dati == QLatin1String("comune"))
        scrivi(QStringLiteral("UPDATE Aziende SET IDComuneSede = 8 WHERE IDAzienda = %1"));
    else if (dati == QLatin1String("telefono"))
        scrivi(QStringLiteral("INSERT INTO AziendeTelefono (IDAzienda, IDTipo, Numero) VALUES (%1, 1, '0543 111')"));
    else if (dati == QLatin1String("reparto"))
        scrivi(QStringLiteral("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (%1, 'Produzione')"));
    else if (dati == QLatin1String("lavoratore"))
        scrivi(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, IDMedico, IDAzienda) VALUES ('Rossi', 'Mario', 1, %1)"));
    else if (dati == QLatin1String("titolo"))
        scrivi(QStringLiteral("UPDATE Appuntamenti SET Titolo = 'Rossi Mario' WHERE IDAppuntamento = %1"));
    else if (dati == QLatin1String("nota"))
        scrivi(QStringLiteral("UPDATE Appuntamenti SET Testo = 'portare gli esami' WHERE IDAppuntamento = %1"));
    else if (dati == QLatin1String("paziente"))
        scrivi(QStringLiteral("UPDATE Appuntamenti SET IDPaziente = 1 WHERE IDAppuntamento = %1"));
    // Ends the statement so that it holds nothing open on the archive while this is compacted or
    // opened by the start-up.
    q.finish();

    if (compattato) {
        QString errore;
        QVERIFY2(CompattaArchivi(gConfig->Archivi, {}, {}, &errore), qPrintable(errore));
    }
    avvia();
    // A failed check in avvia only returns from avvia. Without this stop frmDatiStile could still
    // be null when it is used below.
    if (QTest::currentTestFailed())
        return;

    // The whole list is compared, so a case with no expected text also fails if the start-up says
    // anything.
    QCOMPARE(m_messaggi->testi(), messaggi);
    if (!messaggi.isEmpty())
        QCOMPARE(m_messaggi->mostrati().first().tipo, mtInformation);
    const QSqlDatabase cc = frmDatiStile->cnCartellaClinica();
    // IFNULL turns the NULL of a confirmed row into empty text, which then equals the empty marca
    // of that case.
    const QString sql = QStringLiteral("SELECT IFNULL(DaConfermare, '') FROM %1 WHERE %2 = %3").arg(tabella, chiave).arg(id);
    // A row that stays keeps its mark as it was: nobody confirmed it.
    QCOMPARE(ValoreSql(cc, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(tabella, chiave).arg(id)).toInt(),
             rimossa ? 0 : 1);
    if (!rimossa)
        QCOMPARE(ValoreSql(cc, sql).toString(), marca);
    QCOMPARE(ValoreSql(cc, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A program that died with a new worker's registry, a new company's editor
// and two new appointments' editors open: the next start removes them all
// and says so once, workers first.
void TestRigheDaConfermare::tuttoInUnMessaggio()
{
    const QSqlDatabase db = m_archivio->db();
    const QString marca = marcaDiUnProgramma(QStringLiteral("morto"));
    QVERIFY(ScriviFile(gConfig->Archivi + QStringLiteral("/Postazioni/morto.lck"), "{}"));
    // A single worker gives the singular text, and two companies and two appointments the plural
    // ones, so both forms occur in one message.
    QVERIFY(inserisciRigaMarcata(db, QStringLiteral("INSERT INTO Anagrafica (IDMedico, DaConfermare) VALUES (1, ?)"), {marca}) > 0);
    QVERIFY(aziendaNuovaMarcata(db, marca) > 0);
    QVERIFY(aziendaNuovaMarcata(db, marca) > 0);
    QVERIFY(appuntamentoNuovoMarcato(db, marca) > 0);
    // This appointment ends on the next day, so its line carries both dates, 16/03/2024
    // 09:00-17/03/2024 09:30, while the first one needs the date only once.
    QVERIFY(inserisciRigaMarcata(db, QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, IDRisorsa, IDPaziente, DaConfermare)"
                                             " VALUES ('2024-03-16 09:00:00', '2024-03-17 09:30:00', 1, -1, ?)"),
                          {marca})
            > 0);
    avvia();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtInformation);
    QCOMPARE(m_messaggi->testi().first(),
             PazientiDaConfermare().unaRimossa + QStringLiteral("\n\n")
                 + QStringLiteral("Sono state rimosse 2 nuove aziende mai confermate: le loro schede erano state aperte "
                                  "da programmi che non sono più in esecuzione, e i dati inseriti non erano stati "
                                  "registrati.\n\n")
                 + QStringLiteral("Sono stati rimossi dal planner 2 nuovi appuntamenti mai confermati: erano stati "
                                  "aperti da programmi che non sono più in esecuzione, e i dati inseriti non erano "
                                  "stati registrati.\n- 15/03/2024 11:00-11:30 (Studio 1)\n"
                                  "- 16/03/2024 09:00-17/03/2024 09:30 (Studio 1)"));
    const QSqlDatabase cc = frmDatiStile->cnCartellaClinica();
    for (const char *tabella : {"Anagrafica", "Aziende", "Appuntamenti"})
        QCOMPARE(ValoreSql(cc, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DaConfermare IS NOT NULL")
                                   .arg(QLatin1String(tabella)))
                     .toInt(),
                 0);
}

// A row whose editor is open on another computer cannot be deleted from
// here, whichever routine is asked: the Italian refusal names that
// computer and user, and the row stays whole. Once that program is gone,
// the same deletion goes through.
void TestRigheDaConfermare::eliminazioneRifiutata_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("messaggio");
    const QString dove = QStringLiteral("su un'altra postazione (computer \"ambulatorio2\", utente \"segreteria\")");
    QTest::newRow("paziente") << "paziente"
                              << QStringLiteral("Impossibile eliminare il paziente: la sua scheda anagrafica è aperta in "
                                                "questo momento %1. Nulla è stato eliminato: la scheda va prima "
                                                "confermata o annullata su quella postazione.")
                                     .arg(dove);
    QTest::newRow("azienda") << "azienda"
                             << QStringLiteral("Impossibile eliminare l'azienda: la sua scheda è aperta in questo "
                                               "momento %1. Nulla è stato eliminato: la scheda va prima confermata o "
                                               "annullata su quella postazione.")
                                    .arg(dove);
    // An appointment can be deleted by two separate routines, from the planner and from the
    // editor, and both must refuse with the same words.
    QTest::newRow("appuntamento dal planner") << "planner"
                                              << QStringLiteral("Impossibile eliminare l'appuntamento: è in compilazione "
                                                                "in questo momento %1. Nulla è stato eliminato: "
                                                                "l'appuntamento va prima confermato o annullato su "
                                                                "quella postazione.")
                                                     .arg(dove);
    QTest::newRow("appuntamento dall'editor") << "editor"
                                              << QStringLiteral("Impossibile eliminare l'appuntamento: è in compilazione "
                                                                "in questo momento %1. Nulla è stato eliminato: "
                                                                "l'appuntamento va prima confermato o annullato su "
                                                                "quella postazione.")
                                                     .arg(dove);
}

void TestRigheDaConfermare::eliminazioneRifiutata()
{
    QFETCH(QString, tipo);
    QFETCH(QString, messaggio);
    apriProgramma();
    if (QTest::currentTestFailed())
        return;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    ProgrammaSuAltroComputer altro(QStringLiteral("altro-computer"));
    QVERIFY(altro.aperto());
    const QString marca = marcaDiUnProgramma(QStringLiteral("altro-computer"));
    QString tabella, chiave;
    qint64 id = 0;
    // Gives the four deletion routes one signature, so refusal and later success are checked by
    // the same lines.
    std::function<bool(QString *, bool *)> elimina;
    if (tipo == QLatin1String("paziente")) {
        tabella = QStringLiteral("Anagrafica");
        chiave = QStringLiteral("IDPaziente");
        id = inserisciRigaMarcata(db, QStringLiteral("INSERT INTO Anagrafica (IDMedico, DaConfermare) VALUES (1, ?)"), {marca});
        elimina = [&](QString *errore, bool *altrove) {
            PazienteMostrato p;
            p.IDPaziente = int(id);
            p.Nominativo = QStringLiteral(" ");
            return EliminaPaziente(db, p, errore, altrove);
        };
    } else if (tipo == QLatin1String("azienda")) {
        tabella = QStringLiteral("Aziende");
        chiave = QStringLiteral("IDAzienda");
        id = aziendaNuovaMarcata(db, marca);
        elimina = [&](QString *errore, bool *altrove) {
            RigaLetta r;
            bool trovata = false;
            QList<TelefonoAzienda> telefoni;
            // The row is read again at each call, so the deletion after termina works on its
            // current state. A missing row ends as false, which the second round would report.
            if (!LeggiAzienda(db, int(id), &r, &telefoni, &trovata, errore) || !trovata)
                return false;
            return EliminaAzienda(db, r, errore, altrove);
        };
    } else {
        tabella = QStringLiteral("Appuntamenti");
        chiave = QStringLiteral("IDAppuntamento");
        id = appuntamentoNuovoMarcato(db, marca);
        const bool dalPlanner = tipo == QLatin1String("planner");
        // dalPlanner is captured by value because it belongs to this else block and is gone by the
        // time elimina is called.
        elimina = [&, dalPlanner](QString *errore, bool *altrove) {
            if (dalPlanner) {
                std::optional<AppuntamentoPlanner> a = Appuntamenti(db).leggi(id, errore);
                return a && Appuntamenti(db).elimina(*a, errore, altrove);
            }
            ArchivioAppuntamento archivio(db);
            Appuntamento a;
            RigaLetta letta;
            bool trovato = false;
            // Here the flag comes before the error text, the reverse of the other deletion
            // routines.
            return archivio.Leggi(id, &a, &letta, &trovato, errore) && trovato
                && archivio.Elimina(letta, altrove, errore);
        };
    }
    QVERIFY(id > 0);
    // Counts the row only if its mark is unchanged too, so 1 after the refusal means that neither
    // the row nor the mark was touched.
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3 AND DaConfermare = '%4'")
                              .arg(tabella, chiave)
                              .arg(id)
                              .arg(marca);

    QString errore;
    bool altrove = false;
    QVERIFY(!elimina(&errore, &altrove));
    QCOMPARE(errore, messaggio);
    QVERIFY(altrove);
    QCOMPARE(ValoreSql(db, conta).toInt(), 1);
    // The transaction was rolled back: the archive takes the next write.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE RisorseAppuntamenti SET Nome = 'Studio 1'")));

    // Only the lock goes; the presence file and the mark stay. altrove still holds true from the
    // refusal, so the check below shows that the routine sets it back to false.
    altro.termina();
    errore.clear();
    QVERIFY2(elimina(&errore, &altrove), qPrintable(errore));
    QVERIFY(!altrove);
    QCOMPARE(ValoreSql(db, conta).toInt(), 0);
}

// What the lists let in: confirmed rows, this program's own new ones (its
// editors are open here), and those of programs no longer running; not the
// new rows of a program running elsewhere, this computer's second copy
// included.
void TestRigheDaConfermare::righeLibere()
{
    apriProgramma();
    if (QTest::currentTestFailed())
        return;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    ProgrammaSuAltroComputer altroComputer(QStringLiteral("altro-computer"));
    QVERIFY(altroComputer.aperto());
    PresenzaProgramma secondaCopia;
    QString errore;
    QVERIFY2(secondaCopia.registra(gConfig->Archivi, &errore), qPrintable(errore));
    // The same time, computer and user as this program's own mark, with only the id after #
    // replaced: nothing else tells the two copies apart.
    const QString secondaMarca = MarcaDaConfermare(kAdessoRighe).section(QLatin1Char('#'), 0, 0) + QLatin1Char('#')
        + secondaCopia.id();

    QSqlQuery q(db);
    // The lists below are compared whole, so companies already in the archive would spoil them.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM Aziende")));
    // The first four must be listed. The fourth has no # part and so names no program that could
    // be found running; the last two belong to programs registered above and still running.
    const QList<std::pair<QString, QString>> righe{
        {QStringLiteral("confermata"), QString()},
        {QStringLiteral("propria"), MarcaDaConfermare(kAdessoRighe)},
        {QStringLiteral("di un programma chiuso"), marcaDiUnProgramma(QStringLiteral("chiuso"))},
        {QStringLiteral("di una versione precedente"), QStringLiteral("2024-03-15 08:59:00 ambulatorio2/segreteria")},
        {QStringLiteral("di un altro computer"), marcaDiUnProgramma(QStringLiteral("altro-computer"))},
        {QStringLiteral("della seconda copia"), secondaMarca},
    };
    for (const auto &[nome, marca] : righe)
        QVERIFY(inserisciRigaMarcata(db, QStringLiteral("INSERT INTO Aziende (RagioneSociale, DaConfermare) VALUES (?, ?)"),
                              {nome, marcaORigaConfermata(marca)})
                > 0);
    // RigheLibere gives the same condition in two forms: testo with named placeholders filled from
    // valori, and testoConChiavi, which runs as it stands. Both are run and must select the same
    // companies. Errors come back as a list with their text, so the comparison outside fails and
    // shows it.
    const auto mostrate = [&] {
        // Built anew at each call, so the second use of mostrate sees the programs as they are by
        // then.
        CondizioneRigheLibere libere;
        QString e;
        // The alias "a" given here has to match the one in the SELECT below.
        if (!RigheLibere(db, QStringLiteral("Aziende"), QStringLiteral("IDAzienda"), QStringLiteral("a"), &libere, &e))
            return QStringList{e};
        QStringList nomi;
        for (const QString &testo : {libere.testo, libere.testoConChiavi}) {
            QSqlQuery s(db);
            s.prepare(QStringLiteral("SELECT a.RagioneSociale FROM Aziende a WHERE %1 ORDER BY a.IDAzienda").arg(testo));
            if (testo == libere.testo)
                for (const auto &[nome, valore] : libere.valori)
                    s.bindValue(nome, valore);
            if (!s.exec())
                return QStringList{s.lastError().text()};
            QStringList questi;
            while (s.next())
                questi << s.value(0).toString();
            // On the first pass nomi is still empty, so the comparison takes place on the second
            // form.
            if (!nomi.isEmpty() && nomi != questi)
                return QStringList{QStringLiteral("le due forme differiscono")} + nomi + questi;
            nomi = questi;
        }
        return nomi;
    };
    QCOMPARE(mostrate(), (QStringList{"confermata", "propria", "di un programma chiuso", "di una versione precedente"}));

    // The programs end: their rows are let in (a start-up will remove them).
    altroComputer.termina();
    // The two ends differ: termina drops the lock and leaves the file, ritira withdraws the
    // registration. Either way the rows become free, 4 plus 2 making all six.
    secondaCopia.ritira();
    QCOMPARE(mostrate().size(), righe.size());
}

QTEST_MAIN(TestRigheDaConfermare)
#include "tst_righedaconfermare.moc"
