/*
 * Checks the restore of the archives from a zip: which names and entries are accepted, what the
 * user is asked, what ends up on disk and what happens when something goes wrong. Most tests build
 * a backup, change the live archive, queue the answers for the file dialog and the message boxes,
 * and then run the menu's command; others call RipristinaDaZip with steps of their own to make a
 * chosen one fail. The recurring proof is a snapshot of the archive folder before and after: a
 * refused restore must leave it identical, with the connections open. All of them share the global
 * frmDatiStile, opened in init and deleted in cleanup.
 */
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/archivi/Transazione.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/backup/ComandiArchivio.h"
#include "core/backup/FileBackup.h"
#include "core/backup/Ripristino.h"
#include "core/backup/ScambioArchivi.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"
#include "ZipProva.h"

#include <QAction>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>
#include <QCloseEvent>
#include <QDir>
#include <QLockFile>
#include <QPointer>
#include <QProgressBar>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <zip.h>

namespace {
const QString kNonBackup = QStringLiteral("Il file selezionato non è un file di backup");
const QString kRipristinoRiuscito = QStringLiteral("Ripristino effettuato con successo.");

// The status lines the restore window paints, in order, and the bar's
// value as each is painted.
class OsservatoreRipristino : public QObject
{
public:
    QStringList stati;
    QList<int> barra;
    QString titolo;
    // The filter sits on the whole application because the progress window is created inside
    // EseguiRipristino, where the test has no pointer to it. The observer must therefore exist
    // before the command is run.
    OsservatoreRipristino() { qApp->installEventFilter(this); }
    ~OsservatoreRipristino() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        // Every event of the program passes through here, so the cheap cast rejects most of them
        // first. The label is recognised by its own object name and by that of its window, since
        // another window could have a label called lbStato.
        auto *w = qobject_cast<QLabel *>(oggetto);
        if (!w || w->objectName() != QLatin1String("lbStato") || evento->type() != QEvent::Paint
            || w->window()->objectName() != QLatin1String("frmProgressRipristino"))
            return false;
        titolo = w->window()->windowTitle();
        // One text can be painted many times, for instance when the window is exposed again: only
        // a change is recorded. That keeps the two lists in step, so barra[i] is the bar's value
        // while stati[i] was on show, or -1 if the window has no bar.
        if (!w->text().isEmpty() && (stati.isEmpty() || stati.last() != w->text())) {
            stati << w->text();
            const auto *progresso = w->window()->findChild<QProgressBar *>();
            barra << (progresso ? progresso->value() : -1);
        }
        // The event is only watched. Returning true would swallow the paint and leave the label
        // blank.
        return false;
    }
};

// A window with pending edits: saved without asking while the program
// closes windows by itself, kept open otherwise when rifiuta is set.
class FinestraCheRifiutaLaChiusura : public QWidget
{
public:
    bool salvata = false;
    bool rifiuta = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        // An ignored close event keeps the widget open, which is how a user who cancels looks to
        // the code that closes the windows.
        if (rifiuta) {
            e->ignore();
            return;
        }
        salvata = ChiusuraFinestreInCorso;
        e->accept();
    }
};

// Surnames ordered by patient number, which here is the order of insertion. They tell which
// archive is open: Rossi alone is the backup, Rossi and Bianchi the archive changed after it. A
// failed query yields an empty list, so the comparison fails instead of passing.
QStringList cognomi(const QSqlDatabase &db)
{
    QStringList elenco;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT Cognome FROM Anagrafica ORDER BY IDPaziente"));
    while (q.next())
        elenco << q.value(0).toString();
    return elenco;
}

// An A4 page kept as a 24-bit bitmap, as a device exports an ECG or a
// scanned sheet: white paper, a thin grid every 5 mm and specks of scanner
// noise (macchie per row on average). Written row by row; returns the
// file's SHA-1.
QByteArray scriviPaginaBmp(const QString &percorso, int dpi, int macchie, quint32 seme)
{
    // Millimetres become pixels through 25.4 mm to the inch: at 300 dpi the page is 2480 by 3507,
    // at 600 dpi 4960 by 7015. The BMP format pads each row to a multiple of 4 bytes, which the
    // mask does: 2480 * 3 = 7440 is one already, while 7441 would become 7444.
    const int larghezza = int(210 * dpi / 25.4);
    const int altezza = int(297 * dpi / 25.4);
    const int riga = (larghezza * 3 + 3) & ~3;
    const quint32 immagine = quint32(riga) * quint32(altezza);
    const quint32 puntiPerMetro = quint32(dpi / 0.0254);
    // The 14 bytes of the file header and the 40 of the information header, all numbers
    // little-endian as the format requires. At 600 dpi the pixels take 14880 * 7015 = 104,383,200
    // bytes, so the size written at offset 2 is 104,383,254.
    QByteArray testa(54, '\0');
    testa[0] = 'B';
    testa[1] = 'M';
    qToLittleEndian<quint32>(54 + immagine, testa.data() + 2);
    qToLittleEndian<quint32>(54, testa.data() + 10);
    qToLittleEndian<quint32>(40, testa.data() + 14);
    qToLittleEndian<qint32>(larghezza, testa.data() + 18);
    qToLittleEndian<qint32>(altezza, testa.data() + 22);
    qToLittleEndian<quint16>(1, testa.data() + 26);
    qToLittleEndian<quint16>(24, testa.data() + 28);
    qToLittleEndian<quint32>(immagine, testa.data() + 34);
    qToLittleEndian<quint32>(puntiPerMetro, testa.data() + 38);
    qToLittleEndian<quint32>(puntiPerMetro, testa.data() + 42);
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The fingerprint is fed with the same bytes as the file, so a page of over 100 MB need never
    // be held whole in memory or read back. A failed write returns an empty fingerprint, which the
    // caller checks for.
    QCryptographicHash impronta(QCryptographicHash::Sha1);
    const auto scrivi = [&](const QByteArray &dati) {
        impronta.addData(dati);
        return f.write(dati) == dati.size();
    };
    if (!scrivi(testa))
        return {};
    const int passo = int(5 * dpi / 25.4);
    const char griglia[3] = {char(0xbe), char(0xbe), char(0xf0)};  // light red, as BMP stores it
    // Two row templates are prepared once: white paper with a grid point every passo pixels, and a
    // full grid line. A step is 59 pixels at 300 dpi and 118 at 600.
    QByteArray carta(riga, char(0xff));
    for (int x = 0; x < larghezza; x += passo)
        memcpy(carta.data() + x * 3, griglia, 3);
    QByteArray lineaGriglia(riga, '\0');
    for (int x = 0; x < larghezza; ++x)
        memcpy(lineaGriglia.data() + x * 3, griglia, 3);
    QRandomGenerator generatore(seme);
    QByteArray r;
    for (int y = 0; y < altezza; ++y) {
        // The assignment shares the template's data until r.data() below detaches it, so the
        // specks are drawn on a copy and the template stays clean for the following rows.
        r = y % passo == 0 ? lineaGriglia : carta;
        // The upper bound is exclusive: with macchie at 10 the number runs from 0 to 20, which
        // averages 10. The noise is what keeps the page from shrinking far more than a scanned
        // sheet would.
        const int quante = int(generatore.bounded(2 * macchie + 1));
        for (int i = 0; i < quante; ++i) {
            const int x = int(generatore.bounded(larghezza));
            const char grigio = char(generatore.bounded(256));
            memset(r.data() + x * 3, grigio, 3);
        }
        if (!scrivi(r))
            return {};
    }
    return f.error() == QFileDevice::NoError ? impronta.result() : QByteArray();
}

// Reads the file through the hash in pieces, so its size does not matter. A missing file gives an
// empty array, which cannot match the fingerprint of a page that was written.
QByteArray improntaFile(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash impronta(QCryptographicHash::Sha1);
    impronta.addData(&f);
    return impronta.result();
}

// What RipristinaDaZip leaves beside the archive folder: nothing.
QStringList cartelleDiLavoro(const QString &archivi)
{
    // The restore works beside the archive folder and not inside it, so the snapshots of the
    // folder would not show a forgotten work folder. The parent is therefore searched for names
    // containing the two words, hidden entries included.
    QDir genitore = QFileInfo(archivi).dir();
    return genitore.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("ripristino"))
        + genitore.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("precedente"));
}
}

class TestRipristino : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nomeEData_data();
    void nomeEData();
    void vociNonAmmesse_data();
    void vociNonAmmesse();
    void nomeNonDiBackup();
    void domande_data();
    void domande();
    void ripristinoRiuscito();
    void backupDelProgramma();
    void immaginiBitmapDelProgramma();
    void backupRifiutato_data();
    void backupRifiutato();
    void aperturaFallitaRimetteIlPrecedente();
    void nessunArchivioSiApre();
    void dalMenuPrincipale_data();
    void dalMenuPrincipale();
    void dimensioniAmmesse_data();
    void dimensioniAmmesse();
    void nomiRiservati_data();
    void nomiRiservati();
    void bomba_data();
    void bomba();
    void ripristinoGiaInCorso_data();
    void ripristinoGiaInCorso();
    void archiviConINomiScambiati_data();
    void archiviConINomiScambiati();
    void altroProgrammaCollegato_data();
    void altroProgrammaCollegato();
    void archiviSostituitiDaUnAltroProgramma_data();
    void archiviSostituitiDaUnAltroProgramma();

private:
    void esegui(const QString &sql);
    QString creaBackup(const QString &nome);
    // Restores the zip from the menu's command, answering yes to both
    // questions, and checks that it was refused with a message beginning
    // so, the archive folder untouched and still open.
    void verificaRifiuto(const QString &zip, const QString &messaggio);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<FileDialogScriptati> m_file;
};

void TestRipristino::init()
{
    // The environment comes first because opening the archive fills the global frmDatiStile that
    // esegui uses on the next step. Rossi is the first patient inserted and so has number 1, which
    // the tests rely on when they make him current.
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP, IDAzienda) VALUES "
           "('Mario', 'Rossi', 1, '1980-12-13', 1, 0)");
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
}

void TestRipristino::cleanup()
{
    // The function installed by bomba refers to local variables of that test, which no longer
    // exist once it returns. It has to be removed before another restore asks for the free space.
    ImpostaSpazioLiberoRipristino({});
    m_file.reset();
    m_messaggi.reset();
    // The connections are closed with their owner before m_amb takes the folder away. The pointer
    // is cleared because it is global: the next init, or code that tests it, must not find the
    // deleted object.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestRipristino::esegui(const QString &sql)
{
    // QVERIFY2 returns from this helper only, not from the test that called it. A statement that
    // fails is still recorded as a failure, but the caller goes on with the archive as it was.
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

// The archive folder as it is now, with a photo in a subfolder, zipped
// under the given name beside the test's home.
QString TestRipristino::creaBackup(const QString &nome)
{
    // The photo is written into the live folder too, so after this call archive and backup agree.
    // Each test then makes its own changes, and finding them undone or intact tells whether the
    // restore took place.
    const QString archivi = CartellaArchivi();
    ScriviFile(archivi + QStringLiteral("/Immagini/12_345.Jpg"), QByteArrayLiteral("foto del backup"));
    // The connections are closed while the files are read, so that the databases are whole on disk
    // and not in the middle of a write. They are open again when the path is returned.
    frmDatiStile->ChiudiConnessioni();
    QList<VoceZipProva> voci = VociDaCartella(archivi);
    voci.prepend({QStringLiteral("Immagini/"), {}, true});
    // A journal caught in the zip must not be played back into the archive.
    voci.append({QStringLiteral("CartellaClinicaTQ.mdb-journal"), QByteArrayLiteral("diario del backup")});
    const QString zip = m_amb->radice() + QLatin1Char('/') + nome;
    QString errore;
    // A zip that could not be written is only warned about and its path returned all the same: the
    // test fails later, when the restore does not find what it expects.
    if (!ScriviZipProva(zip, voci, &errore))
        qWarning() << errore;
    frmDatiStile->ApriConnessioni();
    return zip;
}

void TestRipristino::nomeEData_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("data");
    // The part after the prefix, up to the first dot, becomes the date with slashes for
    // underscores: "24_03_2010" gives "24/03/2010". It is not checked to be a date, so
    // "copia.vecchia" gives "copia" and a bare prefix gives an empty text.
    QTest::newRow("backup") << "Archivio_Pazienti_24_03_2010.Zip" << true << "24/03/2010";
    QTest::newRow("estensione minuscola") << "Archivio_Pazienti_01_12_2026.zip" << true << "01/12/2026";
    QTest::newRow("copia rinominata") << "Archivio_Pazienti_copia.vecchia.Zip" << true << "copia";
    QTest::newRow("solo il prefisso") << "Archivio_Pazienti_" << true << "";
    // The prefix is compared with regard to case, unlike the extension, and has to stand at the
    // very beginning of the name.
    QTest::newRow("minuscole") << "archivio_pazienti_24_03_2010.Zip" << false << "";
    QTest::newRow("altro nome") << "Backup_24_03_2010.Zip" << false << "";
    QTest::newRow("prefisso non in testa") << "Copia di Archivio_Pazienti_24_03_2010.Zip" << false << "";
}

void TestRipristino::nomeEData()
{
    QFETCH(QString, nome);
    QFETCH(bool, valido);
    QFETCH(QString, data);
    QCOMPARE(NomeFileBackupValido(nome), valido);
    if (valido)
        QCOMPARE(DataDaNomeBackup(nome), data);
}

void TestRipristino::vociNonAmmesse_data()
{
    QTest::addColumn<QString>("voce");
    QTest::addColumn<bool>("collegamento");
    QTest::addColumn<bool>("ammessa");
    QTest::newRow("archivio") << "CartellaClinicaTQ.mdb" << false << true;
    QTest::newRow("sottocartella") << "Documenti/Certificati/modello.rvf" << false << true;
    QTest::newRow("cartella") << "Immagini/" << false << true;
    QTest::newRow("punto") << "./Immagini/1.Jpg" << false << true;
    // Two dots are refused only as a whole component of the path: inside "a..b.Jpg" they climb
    // nowhere. The rows after this one cover the ways out of the folder, with the backslash
    // counted as a separator on every platform.
    QTest::newRow("due punti nel nome") << "Immagini/a..b.Jpg" << false << true;
    QTest::newRow("risale") << "../fuori.mdb" << false << false;
    QTest::newRow("risale in mezzo") << "Immagini/../../fuori.mdb" << false << false;
    QTest::newRow("risale con barra rovescia") << "Immagini\\..\\..\\fuori.mdb" << false << false;
    QTest::newRow("assoluto") << "/tmp/fuori.mdb" << false << false;
    QTest::newRow("assoluto Windows") << "\\Windows\\fuori.mdb" << false << false;
    QTest::newRow("unità") << "C:/fuori.mdb" << false << false;
    // The name alone would be accepted. A link is refused because files written through it would
    // land wherever it points.
    QTest::newRow("collegamento") << "Immagini/link" << true << false;
}

void TestRipristino::vociNonAmmesse()
{
    QFETCH(QString, voce);
    QFETCH(bool, collegamento);
    QFETCH(bool, ammessa);
    // The function returns a reason, so an empty text is the sign of an accepted entry.
    QCOMPARE(MotivoVoceNonAmmessa(voce, collegamento).isEmpty(), ammessa);
}

void TestRipristino::nomeNonDiBackup()
{
    // The content is a complete backup, so its name is the only reason left for refusing it.
    const QString zip = creaBackup(QStringLiteral("Copia_24_03_2010.Zip"));
    const auto prima = FotografiaCartella(CartellaArchivi());
    m_file->accoda(zip);
    EseguiRipristino();
    // The dialog is asked for once: a wrong name ends the command and does not bring the dialog up
    // again. What was requested is checked as well, since a scripted dialog would accept a request
    // that no user could make sense of.
    QCOMPARE(m_file->richieste().size(), 1);
    const RichiestaFile r = m_file->richieste().first();
    QCOMPARE(r.titolo, QStringLiteral("Seleziona il file contenente il backup"));
    QCOMPARE(r.suffissoPredefinito, QStringLiteral("Zip"));
    QCOMPARE(r.cartellaIniziale, QDir::homePath());
    // An Italian label with plain patterns; the file dialog compares names
    // without regard to case, so the extension is taken in any case.
    QCOMPARE(r.filtro, QStringLiteral("Archivi zip (*.zip *.ZIP)"));
    // Takes the patterns out of the label: "Archivi zip (*.zip *.ZIP)" is cut after the bracket,
    // loses its last character and splits into "*.zip" and "*.ZIP". They are then matched as
    // wildcards, ignoring case.
    const QStringList maschere = r.filtro.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
    const auto ammesso = [&maschere](const QString &nome) {
        for (const QString &m : maschere)
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(m),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(nome)
                    .hasMatch())
                return true;
        return false;
    };
    for (const char *nome : {"a.Zip", "a.zip", "a.ZIP", "a.zIp"})
        QVERIFY2(ammesso(QLatin1String(nome)), nome);
    QVERIFY(!ammesso(QStringLiteral("a.rar")));
    // A single message and no question: the name is checked before the user is asked to confirm
    // anything.
    QCOMPARE(m_messaggi->testi(), QStringList{kNonBackup});
    QCOMPARE(FotografiaCartella(CartellaArchivi()), prima);
}

void TestRipristino::domande_data()
{
    QTest::addColumn<QList<int>>("risposte");
    QTest::newRow("no alla prima") << QList<int>{mrNo};
    QTest::newRow("no alla seconda") << QList<int>{mrYes, mrNo};
}

void TestRipristino::domande()
{
    QFETCH(QList<int>, risposte);
    const QString zip = creaBackup(QStringLiteral("Archivio_Pazienti_24_03_2010.Zip"));
    // Added after the backup was made, so a restore that went ahead despite the refusal would make
    // this patient vanish.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES ('Anna', 'Bianchi', 0, 1, 0)");
    const auto prima = FotografiaCartella(CartellaArchivi());
    m_file->accoda(zip);
    for (int r : risposte)
        m_messaggi->accoda(r);
    EseguiRipristino();
    const QStringList domande{
        QStringLiteral("Ripristinare l'archivio del 24/03/2010 ? "),
        QStringLiteral("Attenzione ! Tutti i dati dell'archivio attuale verranno rimpiazzati da quelli del "
                       "24/03/2010. Continuare ?")};
    // One question appears for each answer queued: a no to the first stops there, so mid(0, 1)
    // expects the first text only, and a no to the second expects both. No closing message follows
    // a refusal.
    QCOMPARE(m_messaggi->testi(), domande.mid(0, risposte.size()));
    for (const auto &m : m_messaggi->mostrati()) {
        QCOMPARE(m.tipo, mtConfirmation);
        QCOMPARE(m.pulsanti, Pulsanti(mbYes | mbNo));
    }
    QCOMPARE(FotografiaCartella(CartellaArchivi()), prima);
    QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), (QStringList{"Rossi", "Bianchi"}));
}

void TestRipristino::ripristinoRiuscito()
{
    const QString zip = creaBackup(QStringLiteral("Archivio_Pazienti_24_03_2010.ZIP"));
    // After the backup: another patient, made current, and another photo.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES ('Anna', 'Bianchi', 0, 1, 0)");
    // Bianchi has number 2 and is not in the backup. A current patient left over from the old
    // archive would point at a record that no longer exists, so the restore must bring the number
    // back to 0.
    QVERIFY(ImpostaPazienteCorrente(2));
    const QString archivi = CartellaArchivi();
    ScriviFile(archivi + QStringLiteral("/Immagini/12_345.Jpg"), QByteArrayLiteral("foto cambiata"));
    ScriviFile(archivi + QStringLiteral("/Immagini/99_1.Jpg"), QByteArrayLiteral("foto nuova"));
    // A journal left behind by the old archive must not reach the new one.
    ScriviFile(archivi + QStringLiteral("/CartellaClinicaTQ.mdb-journal"), QByteArrayLiteral("diario vecchio"));

    m_file->accoda(zip);
    m_messaggi->accoda({mrYes, mrYes});
    // Created after the answers are queued but before the command, which runs to its end before
    // returning: there is no later moment at which the window could be watched.
    OsservatoreRipristino osservatore;
    EseguiRipristino();

    QCOMPARE(m_messaggi->testi().last(), kRipristinoRiuscito);
    QCOMPARE(osservatore.titolo, QStringLiteral("Ripristino Archivio"));
    QVERIFY2(osservatore.stati.contains(QStringLiteral("Ripristino del file CartellaClinicaTQ.mdb")),
             qPrintable(osservatore.stati.join(QLatin1Char(','))));
    QVERIFY(osservatore.stati.contains(QStringLiteral("Ripristino del file 12_345.Jpg")));
    QCOMPARE(osservatore.stati.last(), QStringLiteral("Ripristino completato."));
    // Two questions and the final report. A warning in between would make the count larger, even
    // if the last text were still the one expected.
    QCOMPARE(m_messaggi->testi().size(), 3);
    QVERIFY(frmDatiStile->Connesso());
    QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), QStringList{"Rossi"});
    QCOMPARE(IDPazienteCorrente(), 0);
    QCOMPARE(LeggiFile(archivi + QStringLiteral("/Immagini/12_345.Jpg")), QByteArrayLiteral("foto del backup"));
    // What the backup does not hold stays where it was.
    QCOMPARE(LeggiFile(archivi + QStringLiteral("/Immagini/99_1.Jpg")), QByteArrayLiteral("foto nuova"));
    // SQLite takes a journal beside a database as a sign of an interrupted write and may roll it
    // back into that database. Neither the old archive's journal nor the one packed by creaBackup
    // may therefore end up in the folder.
    QVERIFY(!QFileInfo::exists(archivi + QStringLiteral("/CartellaClinicaTQ.mdb-journal")));
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
    // The folder tree of the archive is there again.
    QVERIFY(QFileInfo(CartellaRefertiTestuali()).isDir());
}

void TestRipristino::backupDelProgramma()
{
    // The backup window's own zip of an archive whose files sit folders
    // deep, as the practice's templates and outcome media do.
    const QString archivi = CartellaArchivi();
    QString errore;
    // Makes the nested folders the archive normally has, so that the zip contains entries for
    // folders as well as for files.
    QVERIFY2(CreaCartelleArchivio(&errore), qPrintable(errore));
    const QString modello = CartellaCertificati() + QStringLiteral("/Idoneità.rvf");
    const QString foto = CartellaImmaginiEsiti() + QStringLiteral("/3_7.Jpg");
    QVERIFY(ScriviFile(modello, QByteArrayLiteral("modello del backup")));
    QVERIFY(ScriviFile(foto, QByteArrayLiteral("foto del backup")));
    const QString zip = m_amb->radice() + QStringLiteral("/Archivio_Pazienti_24_03_2010.Zip");
    CreazioneZip creazione;
    // The zip comes from the real backup code and is made with the connections still open, as when
    // the user runs it from the program. creaBackup closes them and writes the zip with a test
    // helper instead.
    QCOMPARE(creazione.crea(archivi, zip), CreazioneZip::Riuscita);

    // Afterwards: a new patient, a template changed, a media folder gone.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES ('Anna', 'Bianchi', 0, 1, 0)");
    QVERIFY(ScriviFile(modello, QByteArrayLiteral("modello cambiato")));
    // With the folder gone, the restore has to create the whole chain of parents before it can
    // write the photo back.
    QVERIFY(QDir(CartellaElementiMultimediali()).removeRecursively());

    m_file->accoda(zip);
    m_messaggi->accoda({mrYes, mrYes});
    OsservatoreRipristino osservatore;
    EseguiRipristino();

    QCOMPARE(m_messaggi->testi().size(), 3);
    QCOMPARE(m_messaggi->testi().last(), kRipristinoRiuscito);
    // The folders stored after the files do not keep the bar short.
    QCOMPARE(osservatore.stati.last(), QStringLiteral("Ripristino completato."));
    QCOMPARE(osservatore.barra.last(), 100);
    QVERIFY(frmDatiStile->Connesso());
    QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), QStringList{"Rossi"});
    QCOMPARE(LeggiFile(modello), QByteArrayLiteral("modello del backup"));
    QCOMPARE(LeggiFile(foto), QByteArrayLiteral("foto del backup"));
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
}

// A practice that keeps its outcome images as bitmaps: pages that shrink a
// hundred times in the zip, and one page at 600 dpi of over 100 MB. The
// backup window's own zip of them restores whole, byte for byte.
void TestRipristino::immaginiBitmapDelProgramma()
{
    const QString archivi = CartellaArchivi();
    QString errore;
    QVERIFY2(CreaCartelleArchivio(&errore), qPrintable(errore));
    // What is needed to draw a page and to recognise it later. The fingerprint starts empty and is
    // filled when the page is written, which lets the page itself be deleted or overwritten in the
    // meantime.
    struct Pagina {
        QString percorso;
        int dpi;
        int macchie;
        QByteArray impronta;
    };
    QList<Pagina> pagine;
    for (int i = 1; i <= 3; ++i)
        pagine.append({CartellaImmaginiEsiti() + QStringLiteral("/%1_1.bmp").arg(i), 300, 1, {}});
    pagine.append({CartellaImmaginiEsiti() + QStringLiteral("/4_1.Bmp"), 600, 10, {}});
    for (qsizetype i = 0; i < pagine.size(); ++i) {
        Pagina &p = pagine[i];
        // The seed changes with the page, so the three pages of equal size differ in their noise
        // and a restore that mixed them up would be noticed.
        p.impronta = scriviPaginaBmp(p.percorso, p.dpi, p.macchie, quint32(i + 1));
        QVERIFY2(!p.impronta.isEmpty(), qPrintable(p.percorso));
    }
    const QString zip = m_amb->radice() + QStringLiteral("/Archivio_Pazienti_24_03_2010.Zip");
    CreazioneZip creazione;
    QCOMPARE(creazione.crea(archivi, zip), CreazioneZip::Riuscita);

    // What the zip holds: every page shrunk more than fifty times, the large
    // one about ninety, the whole more than fifty.
    quint64 dichiarati = 0;
    quint64 grande = 0, grandeCompressa = 0;
    {
        int codice = 0;
        // Opened for reading only, to learn how far the real backup code shrank the pages. These
        // checks guard the test itself: with pages that compress less, it would no longer show
        // that a strongly compressed backup is accepted.
        zip_t *z = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &codice);
        QVERIFY(z);
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            QCOMPARE(zip_stat_index(z, zip_uint64_t(i), 0, &st), 0);
            dichiarati += st.size;
            if (QString::fromUtf8(st.name).endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) {
                // A 300 dpi page takes 7440 * 3507 + 54 = 26,092,134 bytes, just above the limit.
                // The ratio is an integer division, so "> 50" asks for at least 51 to 1.
                QVERIFY2(st.size > 26'000'000 && st.size / st.comp_size > 50, st.name);
                if (st.size > grande) {
                    grande = st.size;
                    grandeCompressa = st.comp_size;
                }
            }
        }
        // Closes the zip and drops any change, so the backup to be restored stays exactly as the
        // program wrote it.
        zip_discard(z);
    }
    const quint64 byteZip = quint64(QFileInfo(zip).size());
    qInfo("backup di %s byte in uno zip di %s byte (%llu:1); la voce maggiore: %s byte in %s (%llu:1)",
          qPrintable(QLocale().toString(dichiarati)), qPrintable(QLocale().toString(byteZip)), dichiarati / byteZip,
          qPrintable(QLocale().toString(grande)), qPrintable(QLocale().toString(grandeCompressa)),
          grande / grandeCompressa);
    QVERIFY(grande > 100'000'000);
    QVERIFY2(grande / grandeCompressa >= 85 && grande / grandeCompressa <= 120, qPrintable(QString::number(grande / grandeCompressa)));
    QVERIFY(dichiarati / byteZip > 50);

    // Afterwards: the large page gone, another one rewritten, a new patient.
    QVERIFY(QFile::remove(pagine.last().percorso));
    QVERIFY(ScriviFile(pagine.first().percorso, QByteArrayLiteral("pagina riacquisita")));
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES ('Anna', 'Bianchi', 0, 1, 0)");

    m_file->accoda(zip);
    m_messaggi->accoda({mrYes, mrYes});
    EseguiRipristino();

    QCOMPARE(m_messaggi->testi().size(), 3);
    QCOMPARE(m_messaggi->testi().last(), kRipristinoRiuscito);
    QVERIFY(frmDatiStile->Connesso());
    QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), QStringList{"Rossi"});
    // Fingerprints are compared for all four pages: the one deleted, the one overwritten and the
    // two never touched, which the restore must not have damaged either.
    for (const Pagina &p : std::as_const(pagine))
        QVERIFY2(improntaFile(p.percorso) == p.impronta, qPrintable(p.percorso));
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
}

void TestRipristino::backupRifiutato_data()
{
    // The word says how the zip is spoilt. Plain words choose a case in the test below; a text
    // containing "fuori" is itself the name of an entry, with "@" standing for the test's folder;
    // after a "+" comes a name reserved to the restore.
    QTest::addColumn<QString>("guasto");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("dati alterati") << "crc" << "Il file di backup è danneggiato";
    QTest::newRow("troncato") << "troncato" << "Il file di backup è danneggiato o non è leggibile.";
    QTest::newRow("non uno zip") << "testo" << "Il file di backup è danneggiato o non è leggibile.";
    QTest::newRow("senza le tabelle") << "mancante" << "Il file selezionato non contiene un backup completo degli archivi.";
    QTest::newRow("archivio estraneo") << "estraneo" << "L'archivio \"LookupsTQ.mdb\" contenuto nel backup è danneggiato";
    QTest::newRow("archivio illeggibile") << "illeggibile" << "L'archivio \"Standards.mdb\" contenuto nel backup è danneggiato";
    QTest::newRow("risale") << "../fuori.txt" << "Il file di backup contiene un file che verrebbe scritto fuori";
    QTest::newRow("risale dalla sottocartella") << "Immagini/../../fuori.txt" << "Il file di backup contiene un file che verrebbe scritto fuori";
    QTest::newRow("assoluto") << "@/fuori.txt" << "Il file di backup contiene un file che verrebbe scritto fuori";
    QTest::newRow("collegamento") << "link" << "Il file di backup contiene un file che verrebbe scritto fuori";
    // Files of the restore's own: the note a kill would leave mixed with the
    // backup's, the lock, the note's temporary file, in any case, and a
    // folder in their place.
    const QString riservato = QStringLiteral("Il file di backup contiene \"");
    QTest::newRow("nota del ripristino") << "+RipristinoInCorso.json" << riservato;
    QTest::newRow("blocco, maiuscole") << "+RIPRISTINOINCORSO.LCK" << riservato;
    QTest::newRow("nota dalla cartella corrente") << "+./ripristinoincorso.Json" << riservato;
    QTest::newRow("blocco con barra rovescia") << "+.\\RipristinoInCorso.lck" << riservato;
    QTest::newRow("file provvisorio della nota") << "+RipristinoInCorso.json.a1B2c3" << riservato;
    QTest::newRow("cartella al posto della nota") << "+RipristinoInCorso.json/1.Jpg" << riservato;
}

void TestRipristino::backupRifiutato()
{
    QFETCH(QString, guasto);
    QFETCH(QString, messaggio);
    const QString archivi = CartellaArchivi();
    ScriviFile(archivi + QStringLiteral("/Immagini/12_345.Jpg"), QByteArrayLiteral("foto attuale"));
    frmDatiStile->ChiudiConnessioni();
    QList<VoceZipProva> voci = VociDaCartella(archivi);
    QVERIFY(frmDatiStile->ApriConnessioni());
    const QString fuori = m_amb->radice() + QStringLiteral("/fuori.txt");
    const QString zip = m_amb->radice() + QStringLiteral("/Archivio_Pazienti_01_12_2026.Zip");
    // Text that can be found again inside the finished zip, so that one of its bytes can be
    // changed without touching the structure around it.
    const QByteArray segno("contenuto-da-riconoscere-nel-backup");
    for (VoceZipProva &v : voci) {
        if (guasto == QLatin1String("estraneo") && v.nome == QLatin1String("LookupsTQ.mdb")) {
            // A SQLite file, but not one of ours.
            QTemporaryDir d;
            {
                // The inner block destroys the QSqlDatabase and the query before removeDatabase is
                // called: Qt warns that the connection is still in use when a copy of it is alive.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("estraneo"));
                db.setDatabaseName(d.filePath(QStringLiteral("x.db")));
                QVERIFY(db.open());
                QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a)"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("estraneo"));
            v.contenuto = LeggiFile(d.filePath(QStringLiteral("x.db")));
        }
        // 8,192 bytes without the SQLite header, so this archive cannot even be opened. The case
        // "estraneo" is the opposite one: a valid database that lacks what an archive of the
        // program contains.
        if (guasto == QLatin1String("illeggibile") && v.nome == QLatin1String("Standards.mdb"))
            v.contenuto = QByteArray(8192, 'x');
    }
    if (guasto == QLatin1String("mancante"))
        voci.removeIf([](const VoceZipProva &v) { return v.nome == QLatin1String("Standards.mdb"); });
    if (guasto == QLatin1String("crc"))
        voci.append({QStringLiteral("Immagini/zz.Jpg"), segno});
    // The absolute path leads to the same file that is looked for after the restore, inside the
    // test's own folder. If an entry did escape, it would be seen there and would harm nothing
    // else.
    if (guasto.contains(QLatin1String("fuori")))
        voci.append({guasto.startsWith(QLatin1Char('@')) ? fuori : guasto, QByteArrayLiteral("fuori")});
    // The content of a link entry is its target, here the path outside the archive folder.
    if (guasto == QLatin1String("link"))
        voci.append({QStringLiteral("Immagini/link"), fuori.toUtf8(), false, true});
    if (guasto.startsWith(QLatin1Char('+')))
        voci.append({guasto.mid(1), QByteArrayLiteral(R"({"fase":"in corso"})")});
    QString errore;
    QVERIFY2(ScriviZipProva(zip, voci, &errore), qPrintable(errore));
    QByteArray byte = LeggiFile(zip);
    if (guasto == QLatin1String("crc")) {
        // The marker is found only if it was stored uncompressed, so the check on the position
        // confirms that too. Changing its fourth letter, "contenuto" to "conXenuto", keeps the
        // length and leaves the checksum in the zip wrong.
        const qsizetype pos = byte.indexOf(segno);
        QVERIFY(pos > 0);
        byte[pos + 3] = 'X';
    } else if (guasto == QLatin1String("troncato")) {
        // A zip keeps its directory at the end, so cutting it in half loses the list of entries
        // and it cannot be opened at all.
        byte.truncate(byte.size() / 2);
    } else if (guasto == QLatin1String("testo")) {
        byte = "non è un file zip";
    }
    QFile f(zip);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(byte);
    f.close();

    QVERIFY(ImpostaPazienteCorrente(1));
    const auto prima = FotografiaCartella(archivi);
    m_file->accoda(zip);
    m_messaggi->accoda({mrYes, mrYes});
    EseguiRipristino();

    // The two questions come before the zip is examined, so even a spoilt backup is confirmed
    // twice and then refused with an error as the third message.
    QCOMPARE(m_messaggi->testi().size(), 3);
    const auto &ultimo = m_messaggi->mostrati().last();
    QVERIFY2(ultimo.testo.startsWith(messaggio), qPrintable(ultimo.testo));
    QVERIFY2(ultimo.testo.contains(QStringLiteral("L'archivio attuale non è stato modificato.")), qPrintable(ultimo.testo));
    QCOMPARE(ultimo.tipo, mtError);
    QCOMPARE(FotografiaCartella(archivi), prima);
    QVERIFY(!QFileInfo::exists(fuori));
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
    // Nothing was swapped: the archive stays open, its patient current.
    QVERIFY(frmDatiStile->Connesso());
    QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), QStringList{"Rossi"});
    // After a successful restore this number is 0. Still being 1 shows that the refusal came
    // before the program let go of its archive.
    QCOMPARE(IDPazienteCorrente(), 1);
}

void TestRipristino::aperturaFallitaRimetteIlPrecedente()
{
    const QString archivi = CartellaArchivi();
    // Folders the backup holds and the current archive no longer has: made
    // for the swap, gone again with it.
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Esiti/Elementi Multimediali/Immagini/3_7.Jpg"), "foto dell'esito"));
    const QString zip = creaBackup(QStringLiteral("Archivio_Pazienti_24_03_2010.Zip"));
    // The folder exists in the backup only. The restore has to create it for the swap, and the way
    // back must remove it again, or the final snapshot would show a folder that was not there.
    QVERIFY(QDir(archivi + QStringLiteral("/Esiti")).removeRecursively());
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES ('Anna', 'Bianchi', 0, 1, 0)");
    ScriviFile(archivi + QStringLiteral("/Immagini/12_345.Jpg"), QByteArrayLiteral("foto cambiata"));
    // The snapshot is taken with the connections closed, and so is the one at the end: the files
    // an open database keeps beside itself would otherwise make the two differ.
    frmDatiStile->ChiudiConnessioni();
    const auto prima = FotografiaCartella(archivi);
    QVERIFY(frmDatiStile->ApriConnessioni());

    // The backup's archives are in place but will not open: the previous
    // ones go back and open again.
    int aperture = 0;
    QStringList avanzamento;
    PassiRipristino passi;
    passi.avanzamento = [&](const QString &nome, int percento) { avanzamento << nome + QLatin1Char(' ') + QString::number(percento); };
    passi.chiudiConnessioni = [] { frmDatiStile->ChiudiConnessioni(); };
    // Only the first opening fails, the one that follows the swap. The second is that of the
    // previous archives once they are back, and is a real one, so the test also proves that they
    // still work.
    passi.apriConnessioni = [&](QString *errore) {
        if (++aperture == 1) {
            *errore = QStringLiteral("apertura simulata non riuscita");
            return false;
        }
        return frmDatiStile->ApriConnessioni();
    };
    QString messaggio;
    // Ripristinato means that the swap was undone, as distinct from Rifiutato, where nothing was
    // moved. The message carries the error given by the failed opening, so the cause is not lost
    // on the way back.
    QCOMPARE(RipristinaDaZip(zip, archivi, passi, &messaggio), EsitoRipristino::Ripristinato);
    QCOMPARE(aperture, 2);
    QVERIFY(messaggio.startsWith(QStringLiteral("Errore durante il ripristino dell'archivio")));
    QVERIFY(messaggio.contains(QStringLiteral("apertura simulata non riuscita")));
    QVERIFY(!avanzamento.filter(QStringLiteral("12_345.Jpg ")).isEmpty());
    QVERIFY(!avanzamento.filter(QStringLiteral("CartellaClinicaTQ.mdb ")).isEmpty());
    // The bar reaches 100 although the restore fails, because the failure comes after the last
    // file was unpacked.
    QVERIFY2(avanzamento.last().endsWith(QLatin1String(" 100")), qPrintable(avanzamento.join(QLatin1Char(','))));
    QVERIFY(frmDatiStile->Connesso());
    QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), (QStringList{"Rossi", "Bianchi"}));
    frmDatiStile->ChiudiConnessioni();
    QCOMPARE(FotografiaCartella(archivi), prima);
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
}

void TestRipristino::nessunArchivioSiApre()
{
    // The current archive and its backup both come from a later version of
    // the program: the backup's will not open, nor will the current one
    // once it is back in place.
    const QString archivi = CartellaArchivi();
    frmDatiStile->ChiudiConnessioni();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("futura"));
        db.setDatabaseName(PercorsoArchivio(archivi, TipoArchivio::CartellaClinica));
        QVERIFY(db.open());
        // SQLite leaves user_version to the application, and the program keeps the version of its
        // archives there. 9999 is higher than its own, so the archive is sound and still cannot be
        // opened by it.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 9999")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("futura"));
    const QString zip = m_amb->radice() + QStringLiteral("/Archivio_Pazienti_24_03_2010.Zip");
    QString errore;
    QVERIFY2(ScriviZipProva(zip, VociDaCartella(archivi), &errore), qPrintable(errore));
    // The folder tree the restore makes in any case.
    QVERIFY2(CreaCartelleArchivio(&errore), qPrintable(errore));
    const auto prima = FotografiaCartella(archivi);
    m_file->accoda(zip);
    m_messaggi->accoda({mrYes, mrYes});

    // The connections are still closed at this point and could not be opened on this archive. The
    // command must give a clear answer even from such a state.
    EseguiRipristino();

    // The backup is refused before anything is moved: once in place, its
    // archive would not open, and nor would the current one put back.
    QCOMPARE(m_messaggi->mostrati().size(), 3);
    const auto &ultimo = m_messaggi->mostrati().last();
    QCOMPARE(ultimo.testo, QStringLiteral("L'archivio \"CartellaClinicaTQ.mdb\" contenuto nel backup è stato scritto da "
                                          "una versione più recente del programma, che questa versione non può aprire: "
                                          "aggiornare il programma prima di ripristinare questo backup. L'archivio "
                                          "attuale non è stato modificato."));
    QCOMPARE(ultimo.tipo, mtError);
    QCOMPARE(FotografiaCartella(archivi), prima);
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
}

void TestRipristino::dalMenuPrincipale_data()
{
    QTest::addColumn<bool>("rifiuta");
    QTest::newRow("finestre chiuse") << false;
    QTest::newRow("una finestra resta aperta") << true;
}

void TestRipristino::dalMenuPrincipale()
{
    QFETCH(bool, rifiuta);
    const QString zip = creaBackup(QStringLiteral("Archivio_Pazienti_24_03_2010.Zip"));
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES ('Anna', 'Bianchi', 0, 1, 0)");
    QVERIFY(ImpostaPazienteCorrente(2));
    // Registers the real start-up phases, so that the command closes and reopens windows as it
    // does in the program. They are global, which is why the end of the test takes them away
    // again.
    CollegaFasiAvvio();
    TfrmPrincipale principale;
    frmPrincipale = &principale;
    principale.setGeometry(0, 0, 1200, 900);
    principale.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principale));
    QVERIFY(principale.ApriFinestraUnica(QLatin1String(kFrmGestionePazienti), [] { return new QWidget; }));
    // The QPointer becomes null when the window is destroyed, so it can be tested after the
    // command without touching a deleted object. The cast is valid because the function passed in
    // creates exactly this class.
    QPointer<FinestraCheRifiutaLaChiusura> modifiche = static_cast<FinestraCheRifiutaLaChiusura *>(
        principale.ApriFinestraUnica(QLatin1String(kFrmVisite), [] { return new FinestraCheRifiutaLaChiusura; }));
    modifiche->rifiuta = rifiuta;
    const auto prima = FotografiaCartella(CartellaArchivi());
    m_file->accoda(zip);
    m_messaggi->accoda({mrYes, mrYes});

    // Goes through the action of the menu and not through EseguiRipristino, so that the connection
    // between the two is tested together with the closing of the windows.
    principale.acRipristino->trigger();

    if (rifiuta) {
        // The archive stays as it is, with its windows and its patient.
        QCOMPARE(m_messaggi->testi().size(), 2);
        QVERIFY(modifiche && principale.FinestraAperta(QLatin1String(kFrmVisite)));
        QCOMPARE(FotografiaCartella(CartellaArchivi()), prima);
        QCOMPARE(IDPazienteCorrente(), 2);
        QVERIFY(!principale.TimerGestionePazienti->isActive());
    } else {
        QCOMPARE(m_messaggi->testi().last(), kRipristinoRiuscito);
        QVERIFY(!principale.FinestraAperta(QLatin1String(kFrmVisite)));
        QVERIFY(!principale.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
        QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), QStringList{"Rossi"});
        QCOMPARE(IDPazienteCorrente(), 0);
        // The patient list comes up again, as after start-up.
        QVERIFY(principale.TimerGestionePazienti->isActive());
        // Stopped before it fires, since it would open the patient list in a window that is about
        // to be destroyed.
        principale.TimerGestionePazienti->stop();
    }
    QVERIFY(principale.isVisible());
    // The main window is a local variable, so the global pointer has to be cleared before the
    // function ends and destroys it.
    frmPrincipale = nullptr;
    AnnullaRegistrazioni();
    Fasi() = FasiAvvio();
}

void TestRipristino::verificaRifiuto(const QString &zip, const QString &messaggio)
{
    // The snapshots before and after are both taken with the connections closed, and they are
    // opened again each time: once because the command expects an open archive, once to show that
    // the archive can still be opened after the refusal.
    const QString archivi = CartellaArchivi();
    QVERIFY(ImpostaPazienteCorrente(1));
    frmDatiStile->ChiudiConnessioni();
    const auto prima = FotografiaCartella(archivi);
    QVERIFY(frmDatiStile->ApriConnessioni());
    m_file->accoda(zip);
    m_messaggi->accoda({mrYes, mrYes});
    EseguiRipristino();

    QCOMPARE(m_messaggi->testi().size(), 3);
    const auto &ultimo = m_messaggi->mostrati().last();
    QVERIFY2(ultimo.testo.startsWith(messaggio), qPrintable(ultimo.testo));
    QVERIFY2(ultimo.testo.contains(QStringLiteral("L'archivio attuale non è stato modificato.")), qPrintable(ultimo.testo));
    QCOMPARE(ultimo.tipo, mtError);
    QVERIFY(frmDatiStile->Connesso());
    // Read before the connections are closed for the second snapshot, so that the value is the one
    // the command left behind.
    QCOMPARE(IDPazienteCorrente(), 1);
    frmDatiStile->ChiudiConnessioni();
    QCOMPARE(FotografiaCartella(archivi), prima);
    QVERIFY(frmDatiStile->ApriConnessioni());
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
}

void TestRipristino::dimensioniAmmesse_data()
{
    QTest::addColumn<quint64>("byte");
    QTest::addColumn<quint64>("compressi");
    QTest::addColumn<int>("metodo");
    QTest::addColumn<bool>("ammessa");
    const quint64 mb = 1 << 20;
    // The first number is the size declared for the unpacked file, the second the bytes it takes
    // in the zip.
    QTest::newRow("archivio compresso") << 10 * mb << 2 * mb << int(ZIP_CM_DEFLATE) << true;
    QTest::newRow("foto memorizzata") << quint64(1000) << quint64(1000) << int(ZIP_CM_STORE) << true;
    QTest::newRow("file vuoto") << quint64(0) << quint64(0) << int(ZIP_CM_STORE) << true;
    // How much an entry shrank is no reason: what it declares is weighed
    // against the disk, and it writes no more than that.
    QTest::newRow("pagina bitmap a 600 dpi") << quint64(104'398'134) << quint64(1'134'000) << int(ZIP_CM_DEFLATE) << true;
    // 4 MB out of 4,000 bytes is 1,048 to 1, slightly more than deflate can reach. It is accepted
    // here, because an entry that lies about its size is stopped later, during the extraction.
    QTest::newRow("più di quanto il deflate comprima") << 4 * mb << quint64(4000) << int(ZIP_CM_DEFLATE) << true;
    QTest::newRow("oltre ogni file di uno studio") << 17 * 1024 * mb << mb << int(ZIP_CM_DEFLATE) << true;
    // An entry that is only stored has the same size inside and outside the zip, so two different
    // numbers contradict each other. Of the compression methods, the rows admit deflate and plain
    // storage and refuse bzip2.
    QTest::newRow("memorizzata ma più grande") << mb << quint64(1000) << int(ZIP_CM_STORE) << false;
    QTest::newRow("altro metodo") << quint64(1000) << quint64(500) << int(ZIP_CM_BZIP2) << false;
}

void TestRipristino::dimensioniAmmesse()
{
    QFETCH(quint64, byte);
    QFETCH(quint64, compressi);
    QFETCH(int, metodo);
    QFETCH(bool, ammessa);
    QCOMPARE(MotivoDimensioneNonAmmessa(byte, compressi, metodo).isEmpty(), ammessa);
}

void TestRipristino::nomiRiservati_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<bool>("riservato");
    QTest::newRow("nota") << "RipristinoInCorso.json" << true;
    QTest::newRow("nota, minuscole") << "ripristinoincorso.json" << true;
    // Windows drops a dot at the end of a name, so this one would open the note itself. A suffix
    // after the name is reserved too, as the temporary file of the note has one.
    QTest::newRow("nota con punto finale") << "RipristinoInCorso.json." << true;
    QTest::newRow("blocco") << "RipristinoInCorso.LCK" << true;
    QTest::newRow("file provvisorio della nota") << "RipristinoInCorso.json.XyZ123" << true;
    QTest::newRow("sotto una cartella di quel nome") << "RipristinoInCorso.lck/a.Jpg" << true;
    // Elsewhere than the archive folder's own level, the names are free.
    QTest::newRow("in una sottocartella") << "Immagini/RipristinoInCorso.json" << false;
    QTest::newRow("altro nome") << "RipristinoInCorso.mdb" << false;
    QTest::newRow("archivio") << "CartellaClinicaTQ.mdb" << false;
}

void TestRipristino::nomiRiservati()
{
    QFETCH(QString, percorso);
    QFETCH(bool, riservato);
    // Here too a reason is returned, so the sense is reversed: a text means that the name is
    // reserved.
    QCOMPARE(!MotivoNomeRiservatoAlRipristino(percorso).isEmpty(), riservato);
}

void TestRipristino::bomba_data()
{
    QTest::addColumn<int>("voci");            // entries of that content and declared size
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<qint64>("dichiarati");  // -1: the true size
    QTest::addColumn<qint64>("spazioLibero"); // -1: the disk's own figure; -2: no figure
    // >= 0: the disk has room for what the zip declares and that many bytes more.
    QTest::addColumn<qint64>("oltreIlDichiarato");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("causa");  // somewhere in the message
    const qint64 mb = 1 << 20;
    const QByteArray zeri(4 << 20, '\0');
    // Does not shrink at all: only its declared size gives it away.
    const auto casuali = [](qsizetype byte) {
        QByteArray dati(byte, '\0');
        QRandomGenerator generatore(42);
        for (char &c : dati)
            c = char(generatore.generate());
        return dati;
    };
    const QString spazio = QStringLiteral("Lo spazio libero sul disco degli archivi non basta per il ripristino: servono ");
    // One entry declaring 4,000 MB, on a disk with 2 GB free.
    QTest::newRow("bomba oltre lo spazio libero") << 1 << zeri << 4000 * mb << 2048 * mb << qint64(-1) << spazio
                                                  << "ne sono disponibili 2.048 MB.";
    // Entries that a disk could take one by one and not all together,
    // weighed against the real disk: 1,024 of 4,000 MB each (4 TB) in a zip
    // of a few hundred kilobytes.
    QTest::newRow("bombe oltre il disco vero") << 1024 << QByteArray(1024, '\0') << 4000 * mb << qint64(-1) << qint64(-1)
                                               << spazio << "servono 4.";
    QTest::newRow("disco pieno") << 1 << zeri << qint64(-1) << 10 * mb << qint64(-1) << spazio
                                 << "ne sono disponibili 10 MB.";
    // Without the figure nothing would bound what is written.
    QTest::newRow("spazio libero sconosciuto") << 1 << zeri << qint64(-1) << qint64(-2) << qint64(-1)
                                               << "Impossibile conoscere lo spazio libero sul disco degli archivi: il "
                                                  "ripristino non è consentito."
                                               << "L'archivio attuale non è stato modificato.\n";
    // Passes the checks by its declared size, then unpacks to more: the
    // extraction stops at what it declared.
    QTest::newRow("più dati del dichiarato") << 1 << zeri << mb << qint64(-1) << qint64(-1)
                                             << "Il file di backup è danneggiato: impossibile estrarre "
                                                "\"Immagini/bomba.bmp\"."
                                             << "il file contiene più dei 1.048.576 byte dichiarati";
    // 700 MB in a zip that shrinks them no more than a backup does: the room
    // kept free grows with them, beyond the 64 MB kept for any backup.
    QTest::newRow("riserva che cresce con il backup")
        << 14 << casuali(1 << 20) << 50 * mb << qint64(-1) << 66 * mb << spazio << "servono ";
}

void TestRipristino::bomba()
{
    QFETCH(int, voci);
    QFETCH(QByteArray, contenuto);
    QFETCH(qint64, dichiarati);
    QFETCH(qint64, spazioLibero);
    QFETCH(qint64, oltreIlDichiarato);
    QFETCH(QString, messaggio);
    QFETCH(QString, causa);
    const QString archivi = CartellaArchivi();
    frmDatiStile->ChiudiConnessioni();
    // The real archives go in first, so that the backup is complete and the added entries are the
    // only reason for a refusal.
    QList<VoceZipProva> elenco = VociDaCartella(archivi);
    QVERIFY(frmDatiStile->ApriConnessioni());
    // What the zip declares, the archives stored as they are.
    qint64 totale = 0;
    for (const VoceZipProva &v : std::as_const(elenco))
        totale += v.contenuto.size();
    QStringList bombe;
    for (int i = 0; i < voci; ++i) {
        // A single entry gets the plain name, which the message of the row "più dati del
        // dichiarato" quotes. Several are numbered from 1, because two entries cannot share a
        // name.
        bombe << (voci == 1 ? QStringLiteral("Immagini/bomba.bmp") : QStringLiteral("Immagini/bomba%1.bmp").arg(i + 1));
        elenco.append({bombe.last(), contenuto, false, false, true});
        totale += dichiarati >= 0 ? dichiarati : contenuto.size();
    }
    const QString zip = m_amb->radice() + QStringLiteral("/Archivio_Pazienti_01_12_2026.Zip");
    QString errore;
    QVERIFY2(ScriviZipProva(zip, elenco, &errore), qPrintable(errore));
    // The sizes are altered in the finished zip, because a zip library writes the true ones. 4,000
    // MB is 4,194,304,000 bytes, just under the 4,294,967,296 that the 32-bit field cannot hold.
    if (dichiarati >= 0) {
        QByteArray byte = LeggiFile(zip);
        QVERIFY(CambiaDimensioneDichiarata(byte, bombe, quint32(dichiarati)));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(byte), byte.size());
    }
    if (oltreIlDichiarato >= 0)
        spazioLibero = totale + oltreIlDichiarato;
    QStringList misurate;
    // A figure of -1 in the table leaves the real disk in charge. With -2 the function is
    // installed and answers max(-2, -1) = -1, which the restore takes as unknown. The folders it
    // is asked about are noted for the check further down.
    if (spazioLibero >= 0 || spazioLibero == -2)
        ImpostaSpazioLiberoRipristino([&](const QString &cartella) {
            misurate << cartella;
            return std::max(spazioLibero, qint64(-1));
        });
    qInfo("%d voci, %s byte dichiarati, zip di %s byte", int(elenco.size()), qPrintable(QLocale().toString(totale)),
          qPrintable(QLocale().toString(QFileInfo(zip).size())));
    OsservatoreRipristino osservatore;
    verificaRifiuto(zip, messaggio);
    QVERIFY2(m_messaggi->testi().last().contains(causa), qPrintable(m_messaggi->testi().last()));
    // Refused for its size before a single file was unpacked; the one that
    // lies about its size is stopped while it is.
    const QStringList estratti = osservatore.stati.filter(QStringLiteral("Ripristino del file "));
    // The two sides must differ: either no file was unpacked and the message is not about damage,
    // or unpacking had begun and it is. The status lines of the progress window serve as the trace
    // of what was unpacked.
    QVERIFY2(estratti.isEmpty() != messaggio.startsWith(QStringLiteral("Il file di backup è danneggiato")),
             qPrintable(estratti.join(QLatin1Char(','))));
    // The disk weighed is the one the work folder goes on: beside the archives.
    if (spazioLibero >= 0 && messaggio.startsWith(QLatin1String("Lo spazio libero")))
        QCOMPARE(misurate, QStringList{QFileInfo(QFileInfo(archivi).canonicalFilePath()).absolutePath()});
    if (oltreIlDichiarato >= 0) {
        // A tenth of what is restored stays free: more than the fixed part.
        QVERIFY(totale / 10 > oltreIlDichiarato);
        // The room asked for is the total plus a tenth, rounded up to whole megabytes: 705 MB
        // gives 775.5 and so 776. Adding one byte less than a megabyte before the shift does the
        // rounding.
        const QString servono = QLocale().toString((totale + totale / 10 + (1 << 20) - 1) >> 20);
        QVERIFY2(m_messaggi->testi().last().contains(QStringLiteral("servono %1 MB").arg(servono)),
                 qPrintable(m_messaggi->testi().last()));
    }
}

void TestRipristino::ripristinoGiaInCorso_data()
{
    QTest::addColumn<bool>("nota");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("in un'altra sessione") << false << "È già in corso un ripristino di questi archivi (postazione";
    QTest::newRow("uno scambio da completare") << true << "Un ripristino precedente di questi archivi non è terminato: "
                                                          "riavviare il programma";
}

void TestRipristino::ripristinoGiaInCorso()
{
    QFETCH(bool, nota);
    QFETCH(QString, messaggio);
    // The backup is made before the note or the lock is put in the folder. Made afterwards, it
    // would contain a reserved name and be refused for that instead.
    const QString zip = creaBackup(QStringLiteral("Archivio_Pazienti_24_03_2010.Zip"));
    const QString archivi = CartellaArchivi();
    std::unique_ptr<QLockFile> altra;
    if (nota) {
        QVERIFY(ScriviFile(archivi + QLatin1Char('/') + NomeSegnoRipristino(), "{}"));
    } else {
        altra = std::make_unique<QLockFile>(archivi + QLatin1Char('/') + NomeBloccoRipristino());
        // The lock is taken without waiting and held by this variable until the test ends. A
        // second QLockFile on the same path fails even within one process, so no other program is
        // needed to play the other session.
        QVERIFY(altra->tryLock(0));
    }
    verificaRifiuto(zip, messaggio);
}

// A backup whose three archives were put under each other's names: each
// one is an archive of ours and whole, but not the one its name says. It is
// never taken for a good restore: refused, or put back, the current
// archives in place and open either way.
void TestRipristino::archiviConINomiScambiati_data()
{
    // ordine lists the archives in the order of the names they are put under:
    // CartellaClinicaTQ.mdb, LookupsTQ.mdb, Standards.mdb. In the first row the first two trade
    // places and the third keeps its own content.
    QTest::addColumn<QStringList>("ordine");
    QTest::newRow("cartella e tabelle") << QStringList{"LookupsTQ.mdb", "CartellaClinicaTQ.mdb", "Standards.mdb"};
    QTest::newRow("a giro") << QStringList{"Standards.mdb", "LookupsTQ.mdb", "CartellaClinicaTQ.mdb"};
}

void TestRipristino::archiviConINomiScambiati()
{
    QFETCH(QStringList, ordine);
    const QString archivi = CartellaArchivi();
    frmDatiStile->ChiudiConnessioni();
    QList<VoceZipProva> voci = VociDaCartella(archivi);
    const QStringList nomi{"CartellaClinicaTQ.mdb", "LookupsTQ.mdb", "Standards.mdb"};
    // All the contents are copied out first. Taking them from the list during the exchange would
    // read entries already overwritten, and two names would end up with the same archive.
    QMap<QString, QByteArray> contenuti;
    for (const VoceZipProva &v : std::as_const(voci))
        contenuti.insert(v.nome, v.contenuto);
    for (VoceZipProva &v : voci) {
        const qsizetype i = nomi.indexOf(v.nome);
        if (i >= 0)
            v.contenuto = contenuti.value(ordine.at(i));
    }
    const QString zip = m_amb->radice() + QStringLiteral("/Archivio_Pazienti_24_03_2010.Zip");
    QString errore;
    QVERIFY2(ScriviZipProva(zip, voci, &errore), qPrintable(errore));
    QVERIFY(frmDatiStile->ApriConnessioni());
    // Closed once more so that the snapshot shows the folder at rest, after an opening that may
    // have changed the files.
    frmDatiStile->ChiudiConnessioni();
    const auto prima = FotografiaCartella(archivi);
    QVERIFY(frmDatiStile->ApriConnessioni());

    PassiRipristino passi;
    passi.chiudiConnessioni = [] { frmDatiStile->ChiudiConnessioni(); };
    // The error of the data module is passed on, so that if the archives did fail to open the
    // message would say why.
    passi.apriConnessioni = [](QString *errore) {
        if (frmDatiStile->ApriConnessioni())
            return true;
        *errore = frmDatiStile->ultimoErrore();
        return false;
    };
    QString messaggio;
    const EsitoRipristino esito = RipristinaDaZip(zip, archivi, passi, &messaggio);
    QCOMPARE(esito, EsitoRipristino::Rifiutato);
    // The first archive checked that is not what its name says is named,
    // with what it is.
    QString atteso;
    // Follows the order in which the archive types are listed and stops at the first wrong one.
    // For "a giro" the first name, CartellaClinicaTQ.mdb, holds Standards.mdb, and the message
    // names both; a name with its own content is passed over.
    for (TipoArchivio tipo : TipiArchivio()) {
        const QString nome = NomeFileArchivio(tipo);
        const QString vero = ordine.at(nomi.indexOf(nome));
        if (atteso.isEmpty() && vero != nome)
            atteso = QStringLiteral("Il file \"%1\" contenuto nel backup non è l'archivio che il suo nome indica, ma "
                                    "l'archivio \"%2\": i file del backup sono stati scambiati o rinominati. L'archivio "
                                    "attuale non è stato modificato.")
                         .arg(nome, vero);
    }
    QCOMPARE(messaggio, atteso);
    QVERIFY(frmDatiStile->Connesso());
    QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), QStringList{"Rossi"});
    frmDatiStile->ChiudiConnessioni();
    QCOMPARE(FotografiaCartella(archivi), prima);
    QCOMPARE(cartelleDiLavoro(archivi), QStringList());
}

// The secretary's program has the archives open: the restore names it and
// waits, since her program would go on with the archives that are removed.
void TestRipristino::altroProgrammaCollegato_data()
{
    QTest::addColumn<bool>("chiude");
    QTest::newRow("resta aperto: Annulla") << false;
    QTest::newRow("chiuso, poi Riprova") << true;
}

void TestRipristino::altroProgrammaCollegato()
{
    QFETCH(bool, chiude);
    const QString zip = creaBackup(QStringLiteral("Archivio_Pazienti_24_03_2010.Zip"));
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP, IDAzienda) VALUES ('Anna', 'Bianchi', 0, 1, 0)");
    // A second data module in this process plays the other program: it has its own connections and
    // announces its own presence.
    auto segreteria = std::make_unique<TfrmDatiStile>();
    QVERIFY2(segreteria->ApriConnessioni(), qPrintable(segreteria->ultimoErrore()));
    // The program's own presence is left out, or it would be listed as one of those in its way.
    // The list is taken now, while the other one is connected, to be compared with the text shown
    // later.
    const QString elenco = DescriviPostazioni(PostazioniCollegate(CartellaArchivi(), frmDatiStile->IdPresenza()));
    QVERIFY(elenco.startsWith(QStringLiteral("- computer \"")));
    const QString attesa = QStringLiteral("Impossibile ripristinare l'archivio: gli archivi sono aperti anche da altri "
                                          "programmi:\n") + elenco;
    // The message box that closes her program when it appears.
    class MessaggiCheChiudono : public MessaggiScriptati
    {
    public:
        std::function<void(const QString &)> azione;
        int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contesto, int x, int y,
                   const QString &fileAiuto) override
        {
            // The action runs before the answer is given, as if the other program were closed
            // while the message is on the screen. By the time Retry is returned the archives are
            // already free.
            azione(testo);
            return MessaggiScriptati::mostra(testo, tipo, pulsanti, contesto, x, y, fileAiuto);
        }
    };
    // The message box made in init is taken away before its replacement is created, so that the
    // two are never in place together.
    m_messaggi.reset();
    MessaggiCheChiudono messaggi;
    int avvisi = 0;
    messaggi.azione = [&](const QString &testo) {
        if (!testo.startsWith(attesa))
            return;
        ++avvisi;
        if (chiude)
            segreteria->ChiudiConnessioni();
    };
    m_file->accoda(zip);
    // The answers go to the two questions, to the first warning and to whatever comes fourth: the
    // report of success if the other program was closed, or the same warning again, which is then
    // cancelled.
    messaggi.accoda({mrYes, mrYes, mrRetry, chiude ? mrOk : mrCancel});

    EseguiRipristino();

    // If the program is closed, Retry finds nobody and the warning is not repeated. If it stays
    // open, Retry brings the warning back once and Cancel ends the command.
    QCOMPARE(avvisi, chiude ? 1 : 2);
    QCOMPARE(messaggi.mostrati().at(2).tipo, mtWarning);
    QCOMPARE(messaggi.mostrati().at(2).pulsanti, Pulsanti(mbRetry | mbCancel));
    QVERIFY(frmDatiStile->Connesso());
    if (chiude) {
        QCOMPARE(messaggi.testi().last(), kRipristinoRiuscito);
        QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), QStringList{"Rossi"});
    } else {
        QCOMPARE(messaggi.testi().size(), 4);
        QCOMPARE(cognomi(frmDatiStile->cnCartellaClinica()), (QStringList{"Rossi", "Bianchi"}));
        QCOMPARE(cartelleDiLavoro(CartellaArchivi()), QStringList());
    }

    // Connected between the question and the swap: the restore is refused
    // all the same, nothing moved.
    if (chiude) {
        // EseguiRipristino asks about other programs before it begins. Here RipristinaDaZip is
        // called directly, so its own check through altriCollegati is what has to stop the swap.
        QVERIFY(segreteria->ApriConnessioni());
        PassiRipristino passi;
        passi.chiudiConnessioni = [] { frmDatiStile->ChiudiConnessioni(); };
        passi.apriConnessioni = [](QString *) { return frmDatiStile->ApriConnessioni(); };
        passi.altriCollegati = [] { return DescriviPostazioni(PostazioniCollegate(CartellaArchivi(), frmDatiStile->IdPresenza())); };
        QString messaggio;
        QCOMPARE(RipristinaDaZip(zip, CartellaArchivi(), passi, &messaggio), EsitoRipristino::Rifiutato);
        QVERIFY2(messaggio.startsWith(attesa), qPrintable(messaggio));
        QVERIFY(messaggio.endsWith(QStringLiteral("L'archivio attuale non è stato modificato.")));
        QVERIFY(frmDatiStile->Connesso());
        // The other program still holds the archives it opened: a refusal must not have replaced
        // them even for a moment.
        QVERIFY(!segreteria->ArchiviSostituiti());
    }
}

// A program whose archives another one replaced under it (a restore that
// could not see it: an older version on another workstation) says so once,
// in Italian, and offers to start again; its saves say the same.
void TestRipristino::archiviSostituitiDaUnAltroProgramma_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("riavvia") << int(mrYes);
    QTest::newRow("più tardi") << int(mrNo);
}

void TestRipristino::archiviSostituitiDaUnAltroProgramma()
{
    QFETCH(int, risposta);
    const QString zip = creaBackup(QStringLiteral("Archivio_Pazienti_24_03_2010.Zip"));
    // Nothing has been replaced yet, so there is nothing to say. The call returns whether the
    // archives were replaced, not whether a message was shown.
    QVERIFY(!AvvisaArchiviSostituiti());
    {
        TfrmDatiStile medico;
        QVERIFY(medico.ApriConnessioni());
        // altriCollegati is left unset, so this restore does not notice that frmDatiStile is
        // connected and swaps the files under it. The inner block closes the restoring program
        // before the other one is examined.
        PassiRipristino passi;
        passi.chiudiConnessioni = [&] { medico.ChiudiConnessioni(); };
        passi.apriConnessioni = [&](QString *) { return medico.ApriConnessioni(); };
        QString messaggio;
        QCOMPARE(RipristinaDaZip(zip, CartellaArchivi(), passi, &messaggio), EsitoRipristino::Riuscito);
        // The program that made the restore reopened its connections on the new files, so it is
        // not among those left behind.
        QVERIFY(!medico.ArchiviSostituiti());
    }
    QVERIFY(frmDatiStile->ArchiviSostituiti());

    // Records the programs to be started instead of starting them, so that choosing to restart
    // does not launch another copy of the test.
    ProcessiRegistrati processi;
    m_messaggi->accoda(risposta);
    QVERIFY(AvvisaArchiviSostituiti());
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QVERIFY2(m_messaggi->testi().first().startsWith(TestoArchiviSostituiti()), qPrintable(m_messaggi->testi().first()));
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtWarning);
    QCOMPARE(m_messaggi->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    if (risposta == mrYes) {
        QCOMPARE(processi.avvii.size(), 1);
        QCOMPARE(processi.avvii.first().programma, QCoreApplication::applicationFilePath());
        // The connections to the replaced files are closed on a restart, since what is written
        // through them would not reach the archives now in place.
        QVERIFY(!frmDatiStile->Connesso());
    } else {
        // Told once.
        QVERIFY(AvvisaArchiviSostituiti());
        QCOMPARE(m_messaggi->mostrati().size(), 1);
        QCOMPARE(processi.avvii.size(), 0);
        QString errore;
        // The transaction is refused at its very beginning, before any statement is run, so that a
        // save cannot seem to succeed on archives that nobody will read again.
        Transazione t(frmDatiStile->cnCartellaClinica());
        QVERIFY(!t.inizia(&errore));
        QCOMPARE(errore, TestoArchiviSostituiti());
    }
}

QTEST_MAIN(TestRipristino)
#include "tst_ripristino.moc"
