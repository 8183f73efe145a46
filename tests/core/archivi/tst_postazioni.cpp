// The folder "Postazioni" as whoever can write into the archive folder may
// leave it: a link in its place, presence files that are links to an
// archive or second names of it, files held by something that does not say
// who it is, or that cannot be read, text made to look like the message's
// own. Real files, links and locks.
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/archivi/Transazione.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/avvio/Globali.h"
#include "core/backup/ComandiArchivio.h"
#include "core/configurazione/Cartelle.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazientiNonConfermati.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "AmbienteTest.h"
#include "PermessiUtente.h"
#include "ZipProva.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether another process finds a lock of this one on SQLite's lock bytes
// of the archive (at 1 GiB): asked from a child, since a process never sees
// its own record locks, and a second writer is always another process.
bool bloccoVistoDaUnAltroProcesso(const QString &archivio)
{
    const QByteArray percorso = QFile::encodeName(archivio);
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        const int fd = ::open(percorso.constData(), O_RDONLY);
        struct flock richiesta = {};
        richiesta.l_type = F_WRLCK;
        richiesta.l_whence = SEEK_SET;
        richiesta.l_start = 0x40000000;
        richiesta.l_len = 512;
        const bool tenuto = fd >= 0 && ::fcntl(fd, F_GETLK, &richiesta) == 0 && richiesta.l_type != F_UNLCK;
        ::_exit(tenuto ? 0 : 1);
    }
    int stato = 0;
    return figlio > 0 && ::waitpid(figlio, &stato, 0) == figlio && WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

// A file held the way a running program holds its presence: an exclusive
// flock on an open file description of its own.
class FileTenuto
{
public:
    explicit FileTenuto(const QString &percorso)
        : m_fd(::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC))
    {
        m_tenuto = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~FileTenuto()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool tenuto() const { return m_tenuto; }

private:
    int m_fd;
    bool m_tenuto = false;
};

} // namespace

class TestPostazioni : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cartellaCheECollegamento();
    void presenzaCheRimandaAUnArchivio_data();
    void presenzaCheRimandaAUnArchivio();
    void presenzaCheNonDiceChiE_data();
    void presenzaCheNonDiceChiE();

private:
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
};

void TestPostazioni::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_messaggi = std::make_unique<MessaggiScriptati>();
}

void TestPostazioni::cleanup()
{
    Fasi() = FasiAvvio();
    m_messaggi.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// "Postazioni" made a link to another program's folder, with that
// program's lock file in it: the program starts no further than saying
// why, and neither writes there nor removes anything.
void TestPostazioni::cartellaCheECollegamento()
{
    const QString archivi = CartellaArchivi();
    const QString postazioni = archivi + QLatin1Char('/') + NomeCartellaPostazioni();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    QVERIFY(QDir(postazioni).removeRecursively());
    const QString altra = m_amb->radice() + QStringLiteral("/AltroProgramma");
    // Unlocked: a presence of ours like it would be taken for a program
    // that died, and removed.
    QVERIFY(ScriviFile(altra + QStringLiteral("/sessione.lck"), R"({"computer":"server","utente":"backup"})"));
    QVERIFY(QFile::link(altra, postazioni));
    const auto prima = FotografiaCartella(altra);

    CollegaFasiAvvio();
    bool login = false;
    Fasi().login = [&login] {
        login = true;
        return false;
    };
    {
        TfrmPrincipale finestra;
        QCOMPARE(finestra.FormShow({}), int(cuConnessioneFallita));
    }
    QVERIFY(!login);
    QCOMPARE(m_messaggi->testi().size(), 1);
    const QString atteso =
        QStringLiteral("Impossibile stabilire la connessione !\nImpossibile segnalare agli altri programmi che gli "
                       "archivi della cartella \"%1\" sono in uso: la cartella \"%2\" è un collegamento simbolico a "
                       "un'altra cartella, non una cartella vera. Il programma registra la propria presenza soltanto "
                       "in una cartella \"Postazioni\" vera, dentro la cartella degli archivi: eliminare "
                       "\"Postazioni\" (il programma la creerà di nuovo) e avviare di nuovo il programma.")
            .arg(QDir::toNativeSeparators(archivi), QDir::toNativeSeparators(postazioni));
    QCOMPARE(m_messaggi->testi().first(), atteso);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
    QCOMPARE(FotografiaCartella(altra), prima);

    // What restore and compaction ask, and the start-up's clean-up: the
    // other folder's file is nobody's to judge, and stays.
    QVERIFY(PostazioneViva(archivi, QStringLiteral("sessione")));
    const QList<Postazione> viste = PostazioniCollegate(archivi);
    QCOMPARE(viste.size(), 1);
    QCOMPARE(DescriviPostazioni(viste),
             QStringLiteral("- la cartella \"%1\" è un collegamento simbolico a un'altra cartella, non una cartella "
                            "vera: non è possibile sapere quali programmi usano gli archivi")
                 .arg(QDir::toNativeSeparators(postazioni)));
    QCOMPARE(FotografiaCartella(altra), prima);

    // Once the link is gone the program makes the real folder and works in
    // it.
    QVERIFY(QFile::remove(postazioni));
    QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->ultimoErrore()));
    QVERIFY(QFileInfo(postazioni).isDir() && !QFileInfo(postazioni).isSymLink());
    QVERIFY(PostazioneViva(archivi, frmDatiStile->IdPresenza()));
    QCOMPARE(FotografiaCartella(altra), prima);
}

// A registry mark naming a presence whose file is a link to the clinical
// archive, or a second name of it. The start-up's clean-up asks about it
// inside its write transaction: the archive is never opened through it, so
// this process keeps its write lock, and no other program can write at the
// same time.
void TestPostazioni::presenzaCheRimandaAUnArchivio_data()
{
    QTest::addColumn<bool>("simbolico");
    QTest::newRow("collegamento simbolico") << true;
    QTest::newRow("secondo nome dell'archivio") << false;
}

void TestPostazioni::presenzaCheRimandaAUnArchivio()
{
    QFETCH(bool, simbolico);
    const QString archivi = CartellaArchivi();
    const QString archivio = PercorsoArchivio(archivi, TipoArchivio::CartellaClinica);
    const QString id = QStringLiteral("5f0c-archivio");
    const QString presenza = archivi + QStringLiteral("/Postazioni/") + id + QStringLiteral(".lck");
    if (simbolico)
        QVERIFY(QFile::link(archivio, presenza));
    else
        QCOMPARE(::link(QFile::encodeName(archivio).constData(), QFile::encodeName(presenza).constData()), 0);
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    const QString marca = Adesso().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + PostazioneCorrente()
        + QStringLiteral(" #") + id;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Anagrafica (IDMedico, DaConfermare) VALUES (1, ?)"));
        q.addBindValue(marca);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    {
        Transazione t(db);
        QString errore;
        QVERIFY2(t.iniziaScrittura(&errore), qPrintable(errore));
        QVERIFY(bloccoVistoDaUnAltroProcesso(archivio));
        // The program that marked the row holds no presence: the file is
        // no presence at all.
        QVERIFY(!RegistroForseAperto(marca, Adesso()));
        QVERIFY(!PostazioneViva(archivi, id));
        QCOMPARE(PostazioniCollegate(archivi, frmDatiStile->IdPresenza()).size(), 0);
        QVERIFY(bloccoVistoDaUnAltroProcesso(archivio));
        QVERIFY2(t.conferma(&errore), qPrintable(errore));
    }

    // The clean-up itself removes the blank row, and leaves the file alone.
    int rimossi = 0;
    QString errore;
    QVERIFY2(RimuoviPazientiNonConfermati(db, Adesso(), &rimossi, &errore), qPrintable(errore));
    QCOMPARE(rimossi, 1);
    const QFileInfo info(presenza);
    QCOMPARE(info.isSymLink(), simbolico);
    QVERIFY(info.exists());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
}

// A presence file held by something that does not say who it is, one that
// cannot be read, one whose text is made to look like the message: restore
// and compaction wait, naming the file and its folder, with at most one
// line of plain text from the file.
void TestPostazioni::presenzaCheNonDiceChiE_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<bool>("leggibile");
    QTest::addColumn<QString>("riga");  // the message's line for it; %1 the file
    QTest::newRow("tenuta, senza dati") << QByteArray("\x01\x02 non è un testo\n") << true
                                        << "- file \"%1\": in uso da un programma che non indica computer e utente";
    QTest::newRow("tenuta, testo che imita il messaggio")
        << QByteArray(R"({"computer":"Server\n\nTutto a posto: premere Annulla\r\n\u001b[2J","utente":"\u202eanilorac\")"
                      R"(, utente \"admin","programma":"Ocupra\u2028)" + QByteArray(300, 'x') + R"("})")
        << true
        << QStringLiteral("- computer \"Server Tutto a posto: premere Annulla [2J\", utente \"anilorac', utente "
                          "'admin\" (Ocupra ")
            + QString(56, QLatin1Char('x')) + QChar(0x2026) + QLatin1Char(')');
    QTest::newRow("illeggibile") << QByteArray(R"({"computer":"ambulatorio2","utente":"segreteria"})") << false
                                 << "- file \"%1\": non è possibile leggerlo né sapere se lo tiene aperto un programma "
                                    "(Permission denied); se nessun programma usa gli archivi, eliminarlo";
}

void TestPostazioni::presenzaCheNonDiceChiE()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, leggibile);
    QFETCH(QString, riga);
    const QString archivi = CartellaArchivi();
    const QString file = archivi + QStringLiteral("/Postazioni/9a1e-sconosciuto.lck");
    QVERIFY(ScriviFile(file, contenuto));
    std::unique_ptr<FileTenuto> tenuto;
    std::unique_ptr<PermessiUtente> permessi;
    if (leggibile) {
        tenuto = std::make_unique<FileTenuto>(file);
        QVERIFY(tenuto->tenuto());
    } else {
        QVERIFY(ImpostaPermessi(file, 0));
        permessi = std::make_unique<PermessiUtente>();
        QVERIFY2(permessi->attivi(), qPrintable(permessi->motivo()));
    }
    m_messaggi->accoda(mrCancel);

    QVERIFY(!NessunAltroProgrammaCollegato(QStringLiteral("compattare gli archivi")));

    permessi.reset();
    QCOMPARE(m_messaggi->testi().size(), 1);
    const QString atteso = QStringLiteral("Impossibile compattare gli archivi: gli archivi sono aperti anche da altri "
                                          "programmi:\n%1\n\nChiudere il programma su ciascuna di queste postazioni, "
                                          "poi premere Riprova.")
                               .arg(riga.contains(QLatin1String("%1")) ? riga.arg(QDir::toNativeSeparators(file)) : riga);
    QCOMPARE(m_messaggi->testi().first(), atteso);
    QVERIFY(QFileInfo::exists(file));
    ImpostaPermessi(file, 0644);
}

QTEST_MAIN(TestPostazioni)
#include "tst_postazioni.moc"
