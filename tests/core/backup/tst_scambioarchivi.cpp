#include "core/archivi/Archivio.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/backup/Ripristino.h"
#include "core/backup/ScambioArchivi.h"
#include "core/configurazione/Config.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"
#include "ResiduiProva.h"
#include "ZipProva.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Thrown from the swap's step seam: the work stops there, as a crash would
// stop it.
struct ArrestoSimulato {};

const QString kZipArchivioPazienti2010 = QStringLiteral("Archivio_Pazienti_24_03_2010.Zip");
const QString kCompletato = QStringLiteral("è stato completato ora: gli archivi contengono i dati del backup.");
const QString kAnnullato =
    QStringLiteral("è stato annullato: gli archivi sono quelli che c'erano prima del ripristino.");

class FinestraAvvioProva : public FinestraAvvio
{
public:
    void mostraFinestra() override {}
    void abilitaComandi(bool, bool) override {}
    void impostaDimensioniBarraLaterale() override {}
    void AggiornaTitolo() override {}
};

// Everything beside the archive folder but the folder itself.
QStringList accanto(const QString &radice)
{
    QStringList voci = QDir(radice).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    voci.removeAll(QStringLiteral("Archivi"));
    return voci;
}
} // namespace

class TestScambioArchivi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void arrestoAdOgniPasso_data();
    void arrestoAdOgniPasso();
    void backupRovinatoDopoLArresto_data();
    void backupRovinatoDopoLArresto();
    void segnoNonValido_data();
    void segnoNonValido();
    void ripristinoInCorsoAltrove();
    void cartelleDiLavoroAbbandonate_data();
    void cartelleDiLavoroAbbandonate();
    void allAvvio_data();
    void allAvvio();
    void backupCheNonSiApre();

private:
    // A copy of the current archive folder in <radice>/Archivi.
    QString copiaAttuale(const QString &radice);
    // Restores m_zip into the folder; the seam stops the work at step
    // arresto (throwing) or makes step guasto fail (0: neither). passi gets
    // the number of steps the work went through.
    // With aperturaFallisce, the backup's archives, once in place, leave a
    // journal behind as they fail to open; the previous ones then open.
    EsitoRipristino ripristina(const QString &archivi, int arresto, int guasto, bool *arrestato, int *passi,
                               bool aperturaFallisce = false);
    // What the next start finds after a crash: the lock left behind.
    void dopoLoSchianto(const QString &archivi);
    // The start-up recovery of the folder, then the checks: one whole set,
    // the message saying which (when there was a swap to mend), nothing
    // left beside the folder.
    void verificaRecupero(const QString &radice, bool segno, const QString &dove);

    std::unique_ptr<AmbienteTest> m_amb;
    QString m_attuale;
    QString m_zip;
    QMap<QString, QByteArray> m_vecchio, m_nuovo;
};

void TestScambioArchivi::initTestCase()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->avvia(&errore) && m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_attuale = m_amb->radice() + QStringLiteral("/Archivi");

    // The backup: the archives as they are now, a photo, and an outcome's
    // report in folders the current archive no longer has.
    QList<VoceZipProva> voci = VociDaCartella(m_attuale);
    voci.append({QStringLiteral("Immagini/"), {}, true});
    voci.append({QStringLiteral("Immagini/12_345.Jpg"), QByteArrayLiteral("foto del backup")});
    voci.append({QStringLiteral("Esiti/Referti Testuali/7.rvf"), QByteArray(4000, 'r'), false, false, true});
    m_zip = m_amb->radice() + QLatin1Char('/') + kZipArchivioPazienti2010;
    QVERIFY2(ScriviZipProva(m_zip, voci, &errore), qPrintable(errore));

    // The current archive, changed since: every archive, the photo, a photo
    // the backup lacks, and a journal beside the clinical archive.
    for (TipoArchivio tipo : TipiArchivio()) {
        ConnessioneSemplice c(PercorsoArchivio(m_attuale, tipo));
        QVERIFY(QSqlQuery(c.db()).exec(QStringLiteral("CREATE TABLE DopoIlBackup (x)")));
    }
    QVERIFY(ScriviFile(m_attuale + QStringLiteral("/Immagini/12_345.Jpg"), "foto attuale"));
    QVERIFY(ScriviFile(m_attuale + QStringLiteral("/Immagini/99_1.Jpg"), "foto non nel backup"));
    QVERIFY(ScriviFile(m_attuale + QStringLiteral("/CartellaClinicaTQ.mdb-journal"), "diario attuale"));
    m_vecchio = FotografiaCartella(m_attuale);

    // The folder as a restore that nothing stops leaves it.
    QTemporaryDir dir;
    const QString archivi = copiaAttuale(dir.path());
    bool arrestato = false;
    int passi = 0;
    QCOMPARE(ripristina(archivi, 0, 0, &arrestato, &passi), EsitoRipristino::Riuscito);
    m_nuovo = FotografiaCartella(archivi);
    QCOMPARE(m_nuovo.value(QStringLiteral("Immagini/12_345.Jpg")), QByteArrayLiteral("foto del backup"));
    QCOMPARE(m_nuovo.value(QStringLiteral("Immagini/99_1.Jpg")), QByteArrayLiteral("foto non nel backup"));
    QVERIFY(m_nuovo.contains(QStringLiteral("Esiti/Referti Testuali/7.rvf")));
    QVERIFY(!m_nuovo.contains(QStringLiteral("CartellaClinicaTQ.mdb-journal")));
    for (TipoArchivio tipo : TipiArchivio())
        QVERIFY(m_nuovo.value(NomeFileArchivio(tipo)) != m_vecchio.value(NomeFileArchivio(tipo)));
    QCOMPARE(accanto(dir.path()), QStringList());
}

void TestScambioArchivi::cleanupTestCase()
{
    m_amb.reset();
}

void TestScambioArchivi::cleanup()
{
    ImpostaPassoScambio({});
    Fasi() = FasiAvvio();
}

QString TestScambioArchivi::copiaAttuale(const QString &radice)
{
    const QString archivi = radice + QStringLiteral("/Archivi");
    if (!CopiaCartella(m_attuale, archivi))
        qWarning() << "copia non riuscita" << archivi;
    return archivi;
}

EsitoRipristino TestScambioArchivi::ripristina(const QString &archivi, int arresto, int guasto, bool *arrestato,
                                               int *passi, bool aperturaFallisce)
{
    int passo = 0;
    ImpostaPassoScambio([&] {
        if (++passo == arresto)
            throw ArrestoSimulato();
        return passo != guasto;
    });
    // The test holds no connection to the folder: nothing to close or open.
    PassiRipristino passiRipristino;
    int aperture = 0;
    if (aperturaFallisce)
        passiRipristino.apriConnessioni = [&](QString *errore) {
            if (++aperture > 1)
                return true;
            ScriviFile(archivi + QStringLiteral("/CartellaClinicaTQ.mdb-wal"), "diario del backup");
            *errore = QStringLiteral("apertura simulata non riuscita");
            return false;
        };
    QString messaggio;
    EsitoRipristino esito = EsitoRipristino::Rifiutato;
    *arrestato = false;
    try {
        esito = RipristinaDaZip(m_zip, archivi, passiRipristino, &messaggio);
    } catch (const ArrestoSimulato &) {
        *arrestato = true;
    }
    ImpostaPassoScambio({});
    *passi = passo;
    return esito;
}

void TestScambioArchivi::dopoLoSchianto(const QString &archivi)
{
    QVERIFY(ScriviBloccoAbbandonato(archivi + QLatin1Char('/') + NomeBloccoRipristino()));
}

void TestScambioArchivi::verificaRecupero(const QString &radice, bool segno, const QString &dove)
{
    const QString archivi = radice + QStringLiteral("/Archivi");
    MessaggiScriptati messaggi;
    QVERIFY2(RecuperaRipristinoInterrotto(archivi), qPrintable(dove + QLatin1Char(' ') + messaggi.testi().join('|')));
    auto foto = FotografiaCartella(archivi);
    // A journal the backup's archive left as it was being opened belongs to
    // it, and stays with it when the swap is completed.
    const QString diario = QStringLiteral("CartellaClinicaTQ.mdb-wal");
    if (foto.value(diario) == "diario del backup") {
        auto senza = foto;
        senza.remove(diario);
        if (senza == m_nuovo)
            foto = senza;
    }
    const bool nuovo = foto == m_nuovo;
    QVERIFY2(nuovo || foto == m_vecchio, qPrintable(dove + QStringLiteral(": né il vecchio né il nuovo archivio: ")
                                                    + QStringList(foto.keys()).join(QLatin1Char(','))));
    if (segno) {
        QCOMPARE(messaggi.mostrati().size(), 1);
        const auto &m = messaggi.mostrati().first();
        QVERIFY2(m.testo.startsWith(QStringLiteral("Il ripristino dell'archivio dal backup \"%1\" era stato interrotto ed ")
                                        .arg(kZipArchivioPazienti2010)),
                 qPrintable(m.testo));
        QVERIFY2(m.testo.contains(nuovo ? kCompletato : kAnnullato), qPrintable(dove + QLatin1Char(' ') + m.testo));
        QCOMPARE(m.tipo, nuovo ? mtInformation : mtWarning);
    } else {
        QVERIFY2(messaggi.mostrati().isEmpty(), qPrintable(dove + QLatin1Char(' ') + messaggi.testi().join('|')));
    }
    QVERIFY2(accanto(radice).isEmpty(), qPrintable(dove + QLatin1Char(' ') + accanto(radice).join(QLatin1Char(','))));
}

void TestScambioArchivi::arrestoAdOgniPasso_data()
{
    QTest::addColumn<QString>("modo");
    // The process dies at the step; the next start mends the folder.
    QTest::newRow("arresto durante lo scambio") << "arresto";
    // The step fails (a rename refused): the restore puts things back itself.
    QTest::newRow("passo non riuscito") << "guasto";
    // The process dies at the step, and the next start dies as well at each
    // step of its recovery in turn; the start after that mends the folder.
    QTest::newRow("arresto anche durante il recupero") << "doppio";
    // The backup's archives do not open, leaving a journal; the process
    // dies at each step, putting the previous ones back included.
    QTest::newRow("arresto dopo un'apertura non riuscita") << "apertura";
}

void TestScambioArchivi::arrestoAdOgniPasso()
{
    QFETCH(QString, modo);
    const bool guasto = modo == QLatin1String("guasto");
    int mescolati = 0;
    int k = 1;
    for (;; ++k) {
        const QString dove = QStringLiteral("passo %1").arg(k);
        QTemporaryDir dir;
        const QString archivi = copiaAttuale(dir.path());
        bool arrestato = false;
        int passi = 0;
        const EsitoRipristino esito = ripristina(archivi, guasto ? 0 : k, guasto ? k : 0, &arrestato, &passi,
                                                 modo == QLatin1String("apertura"));
        if (guasto ? passi < k : !arrestato) {
            // Nothing stopped it: the previous archive is back, and the
            // backup's journal went with the backup's archive.
            if (modo == QLatin1String("apertura")) {
                QCOMPARE(esito, EsitoRipristino::Ripristinato);
                QCOMPARE(FotografiaCartella(archivi), m_vecchio);
                QCOMPARE(accanto(dir.path()), QStringList());
            }
            break;
        }
        if (guasto)
            QVERIFY2(esito != EsitoRipristino::ConnessioniChiuse, qPrintable(dove));
        else
            dopoLoSchianto(archivi);
        const auto foto = FotografiaCartella(archivi);
        if (foto != m_vecchio && foto != m_nuovo)
            ++mescolati;
        const bool segno = QFileInfo::exists(archivi + QLatin1Char('/') + NomeSegnoRipristino());
        if (modo != QLatin1String("doppio") || !segno) {
            verificaRecupero(dir.path(), segno, dove);
            if (QTest::currentTestFailed())
                return;
            continue;
        }
        for (int j = 1;; ++j) {
            const QString doveRecupero = dove + QStringLiteral(", passo %1 del recupero").arg(j);
            QTemporaryDir altra;
            QVERIFY(CopiaCartella(dir.path(), altra.path()));
            const QString copia = altra.path() + QStringLiteral("/Archivi");
            int passo = 0;
            ImpostaPassoScambio([&] {
                if (++passo == j)
                    throw ArrestoSimulato();
                return true;
            });
            bool morto = false;
            {
                MessaggiScriptati messaggi;
                try {
                    RecuperaRipristinoInterrotto(copia);
                } catch (const ArrestoSimulato &) {
                    morto = true;
                }
            }
            ImpostaPassoScambio({});
            if (!morto)
                break;
            dopoLoSchianto(copia);
            verificaRecupero(altra.path(), QFileInfo::exists(copia + QLatin1Char('/') + NomeSegnoRipristino()),
                             doveRecupero);
            if (QTest::currentTestFailed())
                return;
        }
    }
    // Every file of the swap was a step, and stopping there left a mixed
    // or incomplete folder that the recovery then mended.
    QVERIFY2(k > (modo == QLatin1String("apertura") ? 20 : 10), qPrintable(QString::number(k)));
    if (!guasto)
        QVERIFY2(mescolati >= 5, qPrintable(QString::number(mescolati)));
}

void TestScambioArchivi::backupRovinatoDopoLArresto_data()
{
    QTest::addColumn<bool>("mancante");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("archivio del backup troncato") << false << "Il file \"Standards.mdb\" del backup non è integro.";
    QTest::newRow("archivio del backup sparito") << true << "Manca il file \"Standards.mdb\" del backup.";
}

void TestScambioArchivi::backupRovinatoDopoLArresto()
{
    QFETCH(bool, mancante);
    QFETCH(QString, motivo);
    // Stopped half-way: the clinical archive of the backup is in place, its
    // standard tables still wait in the work folder, and are then spoiled.
    QTemporaryDir dir;
    const QString archivi = copiaAttuale(dir.path());
    bool arrestato = false;
    int passi = 0;
    ripristina(archivi, 5, 0, &arrestato, &passi);
    QVERIFY(arrestato);
    dopoLoSchianto(archivi);
    SegnoRipristino segno;
    QString errore;
    QVERIFY2(LeggiSegnoRipristino(QFileInfo(archivi).canonicalFilePath(), &segno, &errore), qPrintable(errore));
    const QString standards = dir.path() + QLatin1Char('/') + segno.nuovi + QStringLiteral("/Standards.mdb");
    QVERIFY(QFileInfo::exists(standards));
    QVERIFY(FotografiaCartella(archivi).value(QStringLiteral("CartellaClinicaTQ.mdb"))
            == m_nuovo.value(QStringLiteral("CartellaClinicaTQ.mdb")));
    if (mancante) {
        QVERIFY(QFile::remove(standards));
    } else {
        QFile f(standards);
        QVERIFY(f.resize(f.size() / 2));
    }

    MessaggiScriptati messaggi;
    QVERIFY(RecuperaRipristinoInterrotto(archivi));
    QCOMPARE(FotografiaCartella(archivi), m_vecchio);
    QCOMPARE(messaggi.mostrati().size(), 1);
    QVERIFY2(messaggi.testi().first().contains(kAnnullato), qPrintable(messaggi.testi().first()));
    QCOMPARE(messaggi.testi().first().section(QLatin1Char('\n'), 1), motivo);
    QCOMPARE(accanto(dir.path()), QStringList());
}

void TestScambioArchivi::segnoNonValido_data()
{
    QTest::addColumn<QString>("chiave");
    QTest::addColumn<QJsonValue>("valore");
    QTest::newRow("non leggibile") << "" << QJsonValue();
    QTest::newRow("versione sconosciuta") << "versione" << QJsonValue(2);
    QTest::newRow("cartella di lavoro altrove") << "nuovi" << QJsonValue(QStringLiteral("../altrove"));
    QTest::newRow("cartella di lavoro non nostra") << "precedenti" << QJsonValue(QStringLiteral("Documenti"));
    QTest::newRow("file fuori dalla cartella")
        << "file" << QJsonValue(QJsonArray{QJsonObject{{"nome", "../fuori.mdb"}, {"byte", 1}, {"esisteva", false}}});
    QTest::newRow("diario estraneo") << "diari" << QJsonValue(QJsonArray{QStringLiteral("Immagini/12_345.Jpg")});
}

void TestScambioArchivi::segnoNonValido()
{
    QFETCH(QString, chiave);
    QFETCH(QJsonValue, valore);
    // A note written by hand or spoilt: nothing is moved on its word, and
    // the archives, maybe mixed, are not opened.
    QTemporaryDir dir;
    const QString archivi = copiaAttuale(dir.path());
    bool arrestato = false;
    int passi = 0;
    ripristina(archivi, 5, 0, &arrestato, &passi);
    QVERIFY(arrestato);
    dopoLoSchianto(archivi);
    const QString nota = archivi + QLatin1Char('/') + NomeSegnoRipristino();
    QJsonObject segno = QJsonDocument::fromJson(LeggiFile(nota)).object();
    QVERIFY(!segno.isEmpty());
    segno.insert(chiave, valore);
    QVERIFY(ScriviFile(nota, chiave.isEmpty() ? QByteArrayLiteral("{ non json") : QJsonDocument(segno).toJson()));
    QTemporaryDir prima;
    QVERIFY(CopiaCartella(dir.path(), prima.path()));

    MessaggiScriptati messaggi;
    QVERIFY(!RecuperaRipristinoInterrotto(archivi));
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    QVERIFY2(messaggi.testi().first().startsWith(
                 QStringLiteral("Nella cartella degli archivi c'è il file \"RipristinoInCorso.json\" di un ripristino "
                                "interrotto, ma non è leggibile")),
             qPrintable(messaggi.testi().first()));
    QVERIFY(messaggi.testi().first().contains(QLatin1Char('\n')));
    // Nothing moved; only the lock the crash left was taken over and let go.
    auto dopo = FotografiaCartella(dir.path());
    auto attesa = FotografiaCartella(prima.path());
    attesa.remove(QStringLiteral("Archivi/") + NomeBloccoRipristino());
    QCOMPARE(dopo, attesa);
}

void TestScambioArchivi::ripristinoInCorsoAltrove()
{
    QTemporaryDir dir;
    const QString archivi = copiaAttuale(dir.path());
    const QString lavoro = dir.path() + QStringLiteral("/.Archivi-ripristino-AbC123");
    QVERIFY(ScriviFile(lavoro + QStringLiteral("/CartellaClinicaTQ.mdb"), "in corso di estrazione"));

    // Another instance holds the lock while it unpacks a backup: its work
    // folder stays, and the archives, untouched, may be opened.
    auto altra = std::make_unique<QLockFile>(archivi + QLatin1Char('/') + NomeBloccoRipristino());
    QVERIFY(altra->tryLock(0));
    MessaggiScriptati messaggi;
    QVERIFY(RecuperaRipristinoInterrotto(archivi));
    QVERIFY(QFileInfo::exists(lavoro));
    QVERIFY(messaggi.mostrati().isEmpty());
    altra.reset();

    // It is swapping the files now: the archives are not opened.
    bool arrestato = false;
    int passi = 0;
    ripristina(archivi, 6, 0, &arrestato, &passi);
    QVERIFY(arrestato);
    altra = std::make_unique<QLockFile>(archivi + QLatin1Char('/') + NomeBloccoRipristino());
    QVERIFY(altra->tryLock(0));
    QTemporaryDir prima;
    QVERIFY(CopiaCartella(dir.path(), prima.path()));
    QVERIFY(!RecuperaRipristinoInterrotto(archivi));
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    QVERIFY2(messaggi.testi().first().contains(QStringLiteral("sono in corso di ripristino in un'altra sessione del "
                                                              "programma")),
             qPrintable(messaggi.testi().first()));
    QVERIFY(messaggi.testi().first().contains(QString::number(QCoreApplication::applicationPid())));
    QCOMPARE(FotografiaCartella(dir.path()), FotografiaCartella(prima.path()));

    // Once it is gone, the next start mends the folder.
    altra.reset();
    messaggi.svuota();
    verificaRecupero(dir.path(), true, QStringLiteral("dopo l'altra sessione"));
}

void TestScambioArchivi::cartelleDiLavoroAbbandonate_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("rimossa");
    // A restore that died while it unpacked the backup, or before it had
    // cleared its work folders away.
    QTest::newRow("backup estratto") << ".Archivi-ripristino-AbC123" << true;
    QTest::newRow("archivio precedente") << ".Archivi-precedente-Zz99Yy" << true;
    QTest::newRow("cartella dell'utente") << ".Archivi-vecchio" << false;
    QTest::newRow("senza il punto") << "Archivi-ripristino-AbC123" << false;
    QTest::newRow("di un'altra cartella") << ".Altri-ripristino-AbC123" << false;
}

void TestScambioArchivi::cartelleDiLavoroAbbandonate()
{
    QFETCH(QString, nome);
    QFETCH(bool, rimossa);
    QTemporaryDir dir;
    const QString archivi = copiaAttuale(dir.path());
    const QString cartella = dir.path() + QLatin1Char('/') + nome;
    QVERIFY(ScriviFile(cartella + QStringLiteral("/CartellaClinicaTQ.mdb"), "dati clinici"));
    MessaggiScriptati messaggi;
    QVERIFY(RecuperaRipristinoInterrotto(archivi));
    QCOMPARE(QFileInfo::exists(cartella), !rimossa);
    QVERIFY(messaggi.mostrati().isEmpty());
    QCOMPARE(FotografiaCartella(archivi), m_vecchio);
}

void TestScambioArchivi::allAvvio_data()
{
    QTest::addColumn<bool>("leggibile");
    QTest::newRow("scambio interrotto") << true;
    QTest::newRow("nota illeggibile") << false;
}

void TestScambioArchivi::allAvvio()
{
    QFETCH(bool, leggibile);
    QTemporaryDir dir;
    const QString archivi = copiaAttuale(dir.path());
    bool arrestato = false;
    int passi = 0;
    ripristina(archivi, 7, 0, &arrestato, &passi);
    QVERIFY(arrestato);
    dopoLoSchianto(archivi);
    if (!leggibile)
        QVERIFY(ScriviFile(archivi + QLatin1Char('/') + NomeSegnoRipristino(), "{"));
    gConfig->ImpostaArchivi(archivi);

    // What start-up finds in the folder when it first reaches for the
    // archives.
    QStringList passiAvvio;
    QMap<QString, QByteArray> trovato;
    FasiAvvio &f = Fasi();
    f.preparaArchivioPredefinito = [&](QString *) {
        passiAvvio << QStringLiteral("archivioPredefinito");
        trovato = FotografiaCartella(archivi);
        return true;
    };
    f.apriConnessioni = [&](QString *) {
        passiAvvio << QStringLiteral("connessioni");
        return true;
    };
    MessaggiScriptati messaggi;
    FinestraAvvioProva finestra;
    const int codice = EseguiAvvio(finestra, {});

    QCOMPARE(messaggi.mostrati().size(), 1);
    if (leggibile) {
        QCOMPARE(codice, -1);
        QVERIFY(trovato == m_nuovo || trovato == m_vecchio);
        // A completed swap is proven by opening the backup's archives
        // before anything else reaches for them.
        if (trovato == m_nuovo)
            QCOMPARE(passiAvvio, (QStringList{"connessioni", "archivioPredefinito", "connessioni"}));
        else
            QCOMPARE(passiAvvio, (QStringList{"archivioPredefinito", "connessioni"}));
        QVERIFY(messaggi.testi().first().contains(trovato == m_nuovo ? kCompletato : kAnnullato));
    } else {
        QCOMPARE(codice, int(cuRipristinoInterrotto));
        QCOMPARE(passiAvvio, QStringList());
        QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    }
}

// A backup whose archives pass every check but do not open (here the
// opening is refused, leaving a journal behind, as a newer version's or a
// mislabelled archive is): the process dies at each step of the restore,
// its opening included, and again at each step of the next start's
// recovery. Whatever the step, the previous archives are kept until the
// backup's have opened, so they come back, and the user is told why.
void TestScambioArchivi::backupCheNonSiApre()
{
    int puntiProvati = 0;
    int precedentiTenuti = 0;
    int passo = 0;
    int arresto = 0;
    for (int k = 1;; ++k) {
        const QString dove = QStringLiteral("passo %1").arg(k);
        QTemporaryDir dir;
        const QString archivi = copiaAttuale(dir.path());
        // The opening counts as a step of its own, where a crash can come.
        passo = 0;
        arresto = k;
        ImpostaPassoScambio([&] {
            if (++passo == arresto)
                throw ArrestoSimulato();
            return true;
        });
        const auto nonSiApre = [&](QString *errore) {
            if (++passo == arresto)
                throw ArrestoSimulato();
            ScriviFile(archivi + QStringLiteral("/CartellaClinicaTQ.mdb-wal"), "diario del backup");
            *errore = QStringLiteral("L'archivio \"LookupsTQ.mdb\" è stato aggiornato da una versione più recente del "
                                     "programma.");
            return false;
        };
        PassiRipristino passi;
        passi.apriConnessioni = [&](QString *errore) {
            // The previous archives, once back, open.
            if (!QFileInfo::exists(archivi + QLatin1Char('/') + NomeSegnoRipristino()))
                return true;
            return nonSiApre(errore);
        };
        QString messaggio;
        bool arrestato = false;
        try {
            RipristinaDaZip(m_zip, archivi, passi, &messaggio);
        } catch (const ArrestoSimulato &) {
            arrestato = true;
        }
        ImpostaPassoScambio({});
        if (!arrestato) {
            QCOMPARE(FotografiaCartella(archivi), m_vecchio);
            break;
        }
        ++puntiProvati;
        dopoLoSchianto(archivi);
        // The next starts die in turn at each step of their recovery,
        // opening included, until one goes through.
        for (int j = 1;; ++j) {
            const QString doveRecupero = dove + QStringLiteral(", passo %1 del recupero").arg(j);
            passo = 0;
            arresto = j;
            ImpostaPassoScambio([&] {
                if (++passo == arresto)
                    throw ArrestoSimulato();
                return true;
            });
            MessaggiScriptati messaggi;
            bool morto = false;
            bool aperti = false;
            try {
                aperti = RecuperaRipristinoInterrotto(archivi, nonSiApre, [] {});
            } catch (const ArrestoSimulato &) {
                morto = true;
            }
            ImpostaPassoScambio({});
            if (morto) {
                ++puntiProvati;
                dopoLoSchianto(archivi);
                continue;
            }
            QVERIFY2(aperti, qPrintable(doveRecupero + QLatin1Char(' ') + messaggi.testi().join('|')));
            QVERIFY2(FotografiaCartella(archivi) == m_vecchio,
                     qPrintable(doveRecupero + QStringLiteral(": ")
                                + QStringList(FotografiaCartella(archivi).keys()).join(QLatin1Char(','))));
            QVERIFY2(accanto(dir.path()).isEmpty(), qPrintable(doveRecupero + QLatin1Char(' ') + accanto(dir.path()).join(',')));
            if (!messaggi.mostrati().isEmpty()) {
                QCOMPARE(messaggi.mostrati().size(), 1);
                const QString testo = messaggi.testi().first();
                QVERIFY2(testo.contains(kAnnullato), qPrintable(doveRecupero + QLatin1Char(' ') + testo));
                // Why, when the backup's archives were tried.
                if (testo.contains(QStringLiteral("non si aprono")))
                    QVERIFY(testo.contains(QStringLiteral("versione più recente")));
            }
            ++precedentiTenuti;
            break;
        }
    }
    qInfo() << puntiProvati << "arresti provati," << precedentiTenuti << "recuperi: archivi precedenti sempre tenuti";
    QVERIFY2(puntiProvati > 30, qPrintable(QString::number(puntiProvati)));
}

QTEST_MAIN(TestScambioArchivi)
#include "tst_scambioarchivi.moc"
