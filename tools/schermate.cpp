// Pictures of the program's windows for the guide, taken from the program
// itself on the offscreen platform, so that the guide shows the windows as
// they are. Builds a temporary home with an archive holding one worker of one
// company (with job role, risks, protocol, visits, outcomes, an invoice and
// an appointment), opens each window at a fixed size and writes its picture,
// scaled to at most 900 pixels wide, as an 8-bit PNG.
//
//   schermate <folder>            (tools/schermate.sh writes into data/aiuto/immagini)
//   schermate <folder> Clinora    the general-practice edition's pictures of the
//                                 windows it shows otherwise (data/aiuto/Clinora/immagini)

#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/avvio/Globali.h"
#include "core/backup/FrmBackup.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/CollegamentiStudio.h"
#include "practice/aziende/FrmAziende.h"
#include "practice/aziende/FrmModificaMansione.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/FrmModificaFattura.h"
#include "practice/planner/FrmPlanner.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/Esiti.h"
#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "record/pazienti/FrmAnagrafica.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "record/visite/FrmVisite.h"
#include "AmbienteTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>

namespace {

// Builds one small sample practice, then opens the program's windows on it one after another and
// saves a PNG of each. Data flows one way: preparaArchivio fills the archive and returns the
// generated ids in a Campione, and main passes those ids to the windows that need them before
// fotografa shows, grabs and writes each one. Most failures do not stop the run: they are printed
// and recorded in g_esecuzioneRiuscita, which becomes the exit code. The archive must be open, the
// clock fixed and the current patient set before the first window is built.
const int kLarghezzaMassima = 900;

// Starts true and is only ever set to false, so one failed statement or picture makes the whole
// run return 1 even if everything after it succeeds.
bool g_esecuzioneRiuscita = true;
// The pictures to write (empty: all of them).
QStringList g_soltanto;

// Messages go to stderr, while the paths of written pictures go to stdout, so the list of files
// can be captured on its own.
void segnala(const QString &testo)
{
    std::fprintf(stderr, "schermate: %s\n", qPrintable(testo));
}

// Runs one statement on the archive's connection. The callers here ignore the result: a failed
// insert is reported, the remaining statements still run, and the exit code carries the failure.
bool esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (q.exec(sql))
        return true;
    segnala(sql + QStringLiteral(": ") + q.lastError().text());
    g_esecuzioneRiuscita = false;
    return false;
}

// Returns the first column of the first row. A query that finds no row counts as a failure too,
// and the invalid QVariant returned then reads as 0 through toInt, so later inserts would carry 0
// as the id.
QVariant valore(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (q.exec(sql) && q.next())
        return q.value(0);
    segnala(sql + QStringLiteral(": ") + q.lastError().text());
    g_esecuzioneRiuscita = false;
    return {};
}

// Ids that the archive generated while the sample was inserted. They stay 0 until filled; fixed
// ids, such as company 501 and physician 101, are written out where they are used.
struct Campione {
    int paziente = 0;
    int reparto = 0;
    int mansione = 0;
    qint64 fattura = 0;
};

// The practice the pictures show: one physician, one company with its
// department, job role, risk and protocol, one worker with visits and
// outcomes, an invoice and an appointment.
Campione preparaArchivio(bool occupazionale)
{
    Campione c;
    esegui(QStringLiteral("INSERT INTO Medici (IDMedico, UserName, Nome, Cognome) VALUES (101, 'verdi', 'Anna', 'Verdi')"));
    IDMedicoCorrente = 101;
    TipoUtenteCorrente = tuMedico;
    // The town comes from the attached Standards tables, so its id is looked up rather than fixed.
    // It serves as company seat, birthplace and residence below.
    const int forli = valore(QStringLiteral("SELECT IDComune FROM Standards.Comuni WHERE Descrizione = 'Forlì'")).toInt();
    esegui(QStringLiteral("INSERT INTO Aziende (IDAzienda, RagioneSociale, ChiaveRagioneSociale, PIVA, CodiceFiscale,"
                          " IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede, IDComuneFatturazione) VALUES (501,"
                          " 'Officine Rossi S.r.l.', 'officine rossi s.r.l.', '01234567890', '01234567890', 'Via Roma',"
                          " '12', '47121', %1, 0)")
               .arg(forli));
    esegui(QStringLiteral("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (501, 'Produzione')"));
    c.reparto = valore(QStringLiteral("SELECT IDReparto FROM Reparti WHERE Descrizione = 'Produzione'")).toInt();
    esegui(QStringLiteral("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (%1, 'Saldatore')").arg(c.reparto));
    c.mansione = valore(QStringLiteral("SELECT IDMansione FROM MansioniReparti WHERE Descrizione = 'Saldatore'")).toInt();
    esegui(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore,"
                          " IDUDM, Tariffa) VALUES (990001, '%1', 'S', 3, 'A', NULL, 500000),"
                          " (990002, 'Audiometria', 'S', 2, 'A', NULL, 300000),"
                          " (990003, 'Glicemia', 'S', 1, 'N', 1, 0)")
               .arg(occupazionale ? QStringLiteral("Visita medica del lavoro") : QStringLiteral("Visita domiciliare")));
    // The range 70 to 110 belongs to service 990003, the numeric one; the result of 92 stored
    // further down falls inside it.
    esegui(QStringLiteral("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
                          " ValoreMin, ValoreMax) VALUES (990003, 'E', 1, 'M', 70, 110)"));
    esegui(QStringLiteral("INSERT INTO Rischi (IDRischio, Descrizione) VALUES (1, 'Rumore'), (2, 'Fumi di saldatura')"));
    esegui(QStringLiteral("INSERT INTO EsamiRischi (IDEsameRischio, IDRischio, CodicePrestazione, IDPeriodicita) VALUES"
                          " (1, 1, 990002, 3), (2, 2, 990001, 3)"));
    // These ids tie the protocol together and must agree across four inserts. Risk 1 leads to exam
    // 1, which is service 990002, and risk 2 to exam 2, which is 990001; the job role gets both
    // risks as rows 1 and 2, and the next insert enables exactly the pairs (1, 1) and (2, 2).
    esegui(QStringLiteral("INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (1, %1, 1), (2, %1, 2)")
               .arg(c.mansione));
    esegui(QStringLiteral("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) VALUES"
                          " (1, 1, 1), (2, 2, 1)"));
    // One arg call replaces every %1, so the town's id fills four places. Rossi's last visit date
    // repeats the later of the two visits inserted below; Bianchi has no visits, hence NULL. The
    // lookup that follows relies on Rossi being a unique surname.
    esegui(QStringLiteral("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, ID_Citta_Nascita, Residenza_indirizzo,"
                          " Residenza_numero, Residenza_CAP, Residenza_ID_Citta, ASL_codice_fiscale, IDMedico, IDAzienda,"
                          " IDReparto, IDMansione, DataUltimaVisita, TDP) VALUES ('Mario', 'Rossi', 1, '1980-06-17', %1,"
                          " 'Via Verdi', '3', '47121', %1, 'RSSMRA80H17D704X', 101, 501, %2, %3, '2025-03-10 00:00:00', 1),"
                          " ('Giulia', 'Bianchi', 0, '1985-02-01', %1, 'Via Dante', '8', '47121', %1, 'BNCGLI85B41D704Q',"
                          " 101, 501, %2, %3, NULL, 1)")
               .arg(forli)
               .arg(c.reparto)
               .arg(c.mansione));
    c.paziente = valore(QStringLiteral("SELECT IDPaziente FROM Anagrafica WHERE Cognome = 'Rossi'")).toInt();
    esegui(QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita) VALUES (%1, '2024-03-11'), (%1, '2025-03-10')")
               .arg(c.paziente));
    // The highest id stands for the visit inserted last, the one of 2025-03-10, and both results
    // are attached to it.
    const qint64 visita = valore(QStringLiteral("SELECT MAX(IDVisita) FROM Visite")).toLongLong();
    QString errore;
    qint64 esito = 0;
    // The order matters: after the loop esito still holds the id for 990003, the last code, and
    // the numeric value is then written to that row. With the codes swapped, 92 would go to the
    // audiometry result.
    for (const qint64 codice : {990002, 990003}) {
        if (!AggiungiEsito(frmDatiStile->cnCartellaClinica(), c.paziente, codice, QVariant(), false, visita, &esito, &errore)) {
            segnala(errore);
            g_esecuzioneRiuscita = false;
        }
        esegui(QStringLiteral("UPDATE \"Esiti Generici\" SET DataEsito = '2025-03-12' WHERE IDEsitoGen = %1").arg(esito));
    }
    esegui(QStringLiteral("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = 92 WHERE IDEsitoGen = %1").arg(esito));

    DatiFattura f;
    f.idMedico = 101;
    f.data = QDate(2025, 3, 14);
    // The general practitioner bills the patient, for what the health
    // service does not pay.
    f.ragioneSociale = occupazionale ? QStringLiteral("Officine Rossi S.r.l.") : QStringLiteral("Mario Rossi");
    f.esenteIva = !occupazionale;
    f.iva = occupazionale ? 22 : 0;
    // The list is sized first because the entries are filled by index; voci[1] exists only in the
    // occupational sample, so it is touched only under the same condition.
    QList<VoceFattura> voci(occupazionale ? 2 : 1);
    voci[0].codice = 990001;
    voci[0].quantita = occupazionale ? 3 : 1;
    if (occupazionale) {
        voci[1].codice = 990002;
        voci[1].quantita = 3;
    }
    if (!SalvaFattura(frmDatiStile->cnCartellaClinica(), &f, &voci, &errore)) {
        segnala(errore);
        g_esecuzioneRiuscita = false;
    }
    // The id is read back from f after saving, and main uses it to open this same invoice.
    c.fattura = f.id;

    esegui(QStringLiteral("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio')"));
    esegui(QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, IDRisorsa, Titolo) VALUES"
                          " ('2025-03-17 10:00:00', '2025-03-17 10:30:00', 10, 'Rossi Mario - %1'),"
                          " ('2025-03-18 11:00:00', '2025-03-18 11:30:00', 10, 'Bianchi Giulia - %2')")
               .arg(occupazionale ? QStringLiteral("visita periodica") : QStringLiteral("controllo pressione"),
                    occupazionale ? QStringLiteral("visita preventiva") : QStringLiteral("visita domiciliare")));
    if (!occupazionale)
        esegui(QStringLiteral("INSERT INTO Scadenze (IDPaziente, Data, Descrizione, Segnala, Rispettata) VALUES"
                              " (%1, '2025-06-17', 'Controllo pressione', 0, 0)")
                   .arg(c.paziente));
    return c;
}

// Writes the window's picture; the window is shown at the given size first.
void fotografa(QWidget *finestra, const QSize &dimensione, const QString &cartella, const QString &nome)
{
    // The name filter comes before every other check, so a window left out is neither shown nor
    // able to fail the run.
    if (!g_soltanto.isEmpty() && !g_soltanto.contains(nome))
        return;
    if (!finestra) {
        segnala(nome + QStringLiteral(": the window did not open"));
        g_esecuzioneRiuscita = false;
        return;
    }
    // A default QSize is invalid, so callers pass {} to keep the size the window already has.
    if (dimensione.isValid())
        finestra->resize(dimensione);
    finestra->show();
    if (!QTest::qWaitForWindowExposed(finestra)) {
        segnala(nome + QStringLiteral(": the window was never shown"));
        g_esecuzioneRiuscita = false;
        return;
    }
    // Handles events still queued after the window appears, so pending layout and paint work is
    // done before the grab.
    QApplication::processEvents();
    QImage immagine = finestra->grab().toImage();
    // Only wider pictures shrink, keeping their proportions: 1100 by 700 becomes 900 by about 573,
    // while one 860 wide is left alone.
    if (immagine.width() > kLarghezzaMassima)
        immagine = immagine.scaledToWidth(kLarghezzaMassima, Qt::SmoothTransformation);
    // Reducing to a palette of at most 256 colours comes after scaling, since smooth scaling
    // blends new colours. The flags avoid dithering, which keeps flat areas even and the PNG
    // small.
    immagine = immagine.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QString file = QDir(cartella).filePath(nome + QStringLiteral(".png"));
    // For PNG a low quality number means stronger compression, not loss of detail.
    if (!immagine.save(file, "PNG", 9)) {
        segnala(file + QStringLiteral(": cannot be written"));
        g_esecuzioneRiuscita = false;
        return;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
}

}  // namespace

int main(int argc, char *argv[])
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || (argc > 2 && qstrcmp(argv[2], "Clinora") != 0)) {
        segnala(QStringLiteral("usage: schermate <folder> [Clinora]"));
        return 2;
    }
    // With one argument argc is 2 and the occupational sample is used; "schermate out Clinora"
    // gives 3 and selects the other one.
    const bool occupazionale = argc == 2;
    // The general-practice edition's windows that look otherwise: the
    // status bar, the patient list's filters, the invoice's addressee, the
    // appointments of its sample. The rest are the common pictures.
    if (!occupazionale)
        g_soltanto = {QStringLiteral("principale"), QStringLiteral("pazienti"), QStringLiteral("fattura"),
                      QStringLiteral("agenda")};
    const QString cartella = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(cartella)) {
        segnala(cartella + QStringLiteral(": cannot be created"));
        return 1;
    }

    AmbienteTest ambiente(occupazionale);
    QString errore;
    if (!ambiente.apriArchivio(&errore)) {
        segnala(errore);
        return 1;
    }
    MessaggiScriptati messaggi;  // no message box may stop the run
    // Fixes the program's time at 17 March 2025, 9:00, so pictures do not change from day to day.
    // The sample appointments fall on that day and the next.
    ImpostaOrologio(QDateTime(QDate(2025, 3, 17), QTime(9, 0)));
    CollegaFasiAvvio();
    CollegaCartellaClinica();
    CollegaStudio();
    const Campione c = preparaArchivio(occupazionale);
    if (!ImpostaPazienteCorrente(c.paziente)) {
        segnala(QStringLiteral("the sample worker cannot be made current"));
        return 1;
    }

    {
        TfrmPrincipale principale;
        // The global points to a local object, so it is cleared before this block ends; otherwise
        // it would dangle while the later windows are built.
        frmPrincipale = &principale;
        principale.setGeometry(0, 0, 1280, 800);
        principale.show();
        QTest::qWaitForWindowExposed(&principale);
        principale.ImpostaDimInizialiLeftBar(QSize(1280, 1024));
        ImpostaPazienteCorrente(c.paziente);
        principale.acVisite->trigger();
        // Gives the visits window inside the main one the same size as in its separate picture.
        if (QMdiArea *mdi = principale.areaMdi(); mdi && mdi->activeSubWindow())
            mdi->activeSubWindow()->resize(760, 420);
        fotografa(&principale, {}, cartella, QStringLiteral("principale"));
        principale.ChiudiTutteLeFinestre();
        frmPrincipale = nullptr;
    }
    {
        TfrmGestionePazienti pazienti;
        fotografa(&pazienti, QSize(860, 520), cartella, QStringLiteral("pazienti"));
    }
    {
        TfrmAnagrafica anagrafica;
        anagrafica.InModifica = true;
        fotografa(&anagrafica, {}, cartella, QStringLiteral("anagrafica"));
    }
    {
        TfrmVisite visite;
        fotografa(&visite, QSize(760, 420), cartella, QStringLiteral("visite"));
    }
    {
        TfrmRichiesteAccertamenti esiti;
        fotografa(&esiti, QSize(860, 520), cartella, QStringLiteral("esiti"));
    }
    {
        TfrmAziende aziende;
        fotografa(&aziende, QSize(860, 480), cartella, QStringLiteral("aziende"));
    }
    {
        TfrmModificaMansione mansione(frmDatiStile->cnCartellaClinica(), c.reparto, true, c.mansione);
        fotografa(&mansione, {}, cartella, QStringLiteral("mansione"));
    }
    {
        TfrmModificaFattura fattura;
        // The ids are set before fotografa shows the window, so it opens on the saved invoice
        // rather than without one.
        fattura.IDFattura = c.fattura;
        fattura.IDMedico = 101;
        fotografa(&fattura, {}, cartella, QStringLiteral("fattura"));
    }
    {
        TfrmPlanner agenda;
        fotografa(&agenda, QSize(1100, 700), cartella, QStringLiteral("agenda"));
    }
    {
        // The window offers the user's home folder: show a user's, not the
        // temporary one of this run, so that the picture stays the same.
        const QByteArray casa = qgetenv("HOME");
        // Set before the window is constructed and put back only after its picture is taken, so
        // both construction and display see the same folder.
        qputenv("HOME", "/home/studio");
        TfrmBackup backup;
        fotografa(&backup, {}, cartella, QStringLiteral("backup"));
        qputenv("HOME", casa);
    }

    // Every window has left its scope by now. The archive's object is deleted here by hand, while
    // ambiente and the application still exist, because those two are destroyed only when main
    // returns.
    ImpostaPazienteCorrente(0);
    ImpostaOrologio(QDateTime());
    delete frmDatiStile;
    frmDatiStile = nullptr;
    return g_esecuzioneRiuscita ? 0 : 1;
}
