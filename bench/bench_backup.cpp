// How long the backup of an archive folder into a folder takes, against the
// zip program packing the same folder ("zip -r -q").
//
// The folder stands for a practice after years of work, about 500 MB: the
// patient archive with 100,000 workers, their visits, outcomes and diary,
// 30 % of its rows deleted afterwards (the file keeps its size, as it does
// until it is compacted), 3,000 outcome images of about 100 KB, 2,000
// scrambled text reports and 300 document templates. It is built once into
// a cache folder beside the benchmark and reused by later runs.
//
// Usage: bench_backup [number of workers]   (default 100000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/backup/FileBackup.h"
#include "core/routine/Codifica.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

// The most that our median may take, as a multiple of zip's: 1.2 allows a fifth more time.
const double kRapportoMassimo = 1.2;
const int kRipetizioni = 3;
const int kImmagini = 3000;
const int kReferti = 2000;
const int kModelli = 300;

// Plain ASCII, with apostrophes in place of accents, so one byte is one character both in the SQL
// fragments and in the documents cut from it.
const char kTesto[] =
    "Il lavoratore riferisce buone condizioni generali di salute, non lamenta disturbi a carico dell'apparato "
    "muscolo-scheletrico ne' dell'apparato respiratorio. Esame obiettivo nella norma: torace con murmure "
    "vescicolare fisiologico, toni cardiaci validi e ritmici, pause libere, addome trattabile e non dolente. "
    "Rachide in asse, mobilita' conservata, Lasegue negativo bilateralmente. Visus corretto adeguato alla "
    "mansione. Si conferma l'idoneita' alla mansione specifica con prescrizione di utilizzo dei dispositivi di "
    "protezione individuale per rumore e movimentazione manuale dei carichi. Prossimo controllo tra dodici mesi. ";

// Runs one statement. On failure it reports the database's reason with the first 80 characters of
// the SQL, enough to tell which link of a long chain broke.
bool esegui(QSqlQuery &q, const QString &sql, QString *errore)
{
    if (q.exec(sql))
        return true;
    *errore = q.lastError().text() + QStringLiteral(" in ") + sql.left(80);
    return false;
}

// The patient archive: workers, then their rows, then 30 % of it all
// deleted.
bool riempiArchivio(int quanti, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // This commits its own transaction, so a new one can be opened below.
    if (!RiempiPazientiConCodiceFiscale(quanti, QString(), QString(), {}, errore))
        return false;
    db.transaction();
    QSqlQuery q(db);
    const QString testo = QString::fromLatin1(kTesto);
    // A fragment of the text starting at a random point, so that rows
    // differ as real notes do.
    auto frammento = [&](int lunghezza) {
        // Returns an SQL expression, not a text: SQLite evaluates it for every row, so each row
        // gets its own starting point. The start goes from 1 to the text's size less the length,
        // which leaves room for the full length. Apostrophes are doubled because the text sits
        // inside an SQL literal. The text must not contain a percent sign followed by a digit, or
        // the next arg() would replace it.
        return QStringLiteral("substr('%1', 1 + abs(random()) % %2, %3)")
            .arg(QString(testo).replace(QLatin1Char('\''), QStringLiteral("''")))
            .arg(testo.size() - lunghezza)
            .arg(lunghezza);
    };
    // Also evaluated row by row: 0 to 4999 days after the start, so the last possible date is 8
    // September 2025.
    const QString data = QStringLiteral("date('2012-01-01', '+' || (abs(random()) % 5000) || ' days')");
    // The order matters, because each statement reads the rows written before it. With 100,000
    // workers there are two visits each, so 200,000 visits, then as many generic outcomes, as many
    // laboratory outcomes, and 400,000 diary rows, one for each visit and one for each generic
    // outcome. The first failure skips the rest.
    const bool ok =
        esegui(q, QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita, IDPeriodicitaVisita, Sintomi, Conclusioni,"
                                 " Peso, Altezza, PressioneArteriosaMax, PressioneArteriosaMin, FrequenzaCardiaca,"
                                 " EsameObiettivo, IDIdoneita, IdoneitaPrescrizioni)"
                                 " SELECT IDPaziente, %1, 1, %2, %3, 60 + abs(random()) % 40, 150 + abs(random()) % 45,"
                                 " 110 + abs(random()) % 40, 65 + abs(random()) % 30, 55 + abs(random()) % 40, %4, 1, %5"
                                 " FROM Anagrafica, (SELECT 1 UNION ALL SELECT 2)")
                      .arg(data, frammento(50), frammento(60), frammento(70), frammento(40)),
               errore)
        && esegui(q, QStringLiteral("INSERT INTO \"Esiti Generici\" (CodicePrestazione, DataPrescrizione, DataEsito,"
                                    " IDPaziente, IDVisita, EsitoNormale, DataEsecuzione)"
                                    " SELECT 1 + abs(random()) % 300, DataVisita, DataVisita, IDPaziente, IDVisita,"
                                    " abs(random()) % 2, DataVisita FROM Visite"),
                  errore)
        && esegui(q, QStringLiteral("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico,"
                                    " ValoreAltro) SELECT IDEsitoGen, CodicePrestazione, (abs(random()) % 10000) / 100.0,"
                                    " %1 FROM \"Esiti Generici\"")
                          .arg(frammento(20)),
                  errore)
        && esegui(q, QStringLiteral("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento,"
                                    " IDRecordEvento) SELECT IDPaziente, DataVisita, 'Visita periodica: ' || %1, 1,"
                                    " IDVisita FROM Visite")
                          .arg(frammento(40)),
                  errore)
        && esegui(q, QStringLiteral("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento,"
                                    " IDRecordEvento) SELECT IDPaziente, DataEsito, 'Esito: ' || %1, 2, IDEsitoGen"
                                    " FROM \"Esiti Generici\"")
                          .arg(frammento(30)),
                  errore);
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    // A second transaction, so that the rows are already in the file when they are deleted and
    // their space stays in it as free pages.
    db.transaction();
    // Takes the patients whose number ends in 0, 1 or 2: 12 goes, 13 stays. Laboratory outcomes
    // must go first, because their patient is found through the generic outcomes; with those
    // already deleted the subquery would be empty and the laboratory rows would remain.
    const bool eliminati =
        esegui(q, QStringLiteral("DELETE FROM \"Esiti Laboratorio\" WHERE IDEsitoGen IN"
                                 " (SELECT IDEsitoGen FROM \"Esiti Generici\" WHERE IDPaziente % 10 < 3)"),
               errore)
        && esegui(q, QStringLiteral("DELETE FROM \"Esiti Generici\" WHERE IDPaziente % 10 < 3"), errore)
        && esegui(q, QStringLiteral("DELETE FROM \"Diario Clinico\" WHERE IDPaziente % 10 < 3"), errore)
        && esegui(q, QStringLiteral("DELETE FROM Visite WHERE IDPaziente % 10 < 3"), errore)
        && esegui(q, QStringLiteral("DELETE FROM Anagrafica WHERE IDPaziente % 10 < 3"), errore);
    if (!eliminati || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

// Writes a whole file, creating its folder if needed. A file that cannot be opened or a short
// write gives false; the file is closed when `f` goes out of scope.
bool scrivi(const QString &percorso, const QByteArray &dati)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

// Photographs are noise to a compressor: JPEGs of a noisy gradient.
bool scriviImmagini(const QString &cartella, QString *errore)
{
    // Its own fixed seed, so the pictures do not depend on how many workers were asked for.
    std::mt19937 caso(3000);
    QImage immagine(520, 390, QImage::Format_RGB32);
    for (int i = 0; i < kImmagini; ++i) {
        for (int y = 0; y < immagine.height(); ++y) {
            // A pixel of this format is 32 bits, the size of a QRgb, so a line can be written as
            // an array of them.
            auto *riga = reinterpret_cast<QRgb *>(immagine.scanLine(y));
            for (int x = 0; x < immagine.width(); ++x) {
                const int rumore = int(caso() % 90);
                // The remainder keeps each channel within 0-255: x = 500 with noise 10 in the
                // first image gives 510 % 256 = 254. The image number shifts the red, so the
                // gradient itself changes from one picture to the next.
                riga[x] = qRgb((x + i + rumore) % 256, (y + rumore) % 256, (x + y + rumore / 2) % 256);
            }
        }
        // The third image, i = 2, is called "47_3.Jpg". The second number grows by one each time,
        // so no two names are equal.
        const QString file = cartella + QStringLiteral("/Esiti/Elementi Multimediali/Immagini/%1_%2.Jpg")
                                            .arg(1 + i * 23).arg(i + 1);
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!immagine.save(file, "JPG", 80)) {
            *errore = QStringLiteral("immagine non scritta: ") + file;
            return false;
        }
    }
    return true;
}

// Reports are documents scrambled byte by byte; templates are documents.
QByteArray documento(std::mt19937 &caso, int byte)
{
    // The length is given because the last of the 12 bytes is a zero, at which a plain C string
    // would end.
    QByteArray d("OCUPRA-DOC\x01\x00", 12);
    const QByteArray testo(kTesto);
    while (d.size() < byte) {
        // Starts at least 80 bytes before the end, so a piece of 40 to 79 bytes is never cut
        // short. The number added after it keeps the pieces from being plain repeats of the same
        // text.
        const int da = int(caso() % quint32(testo.size() - 80));
        d += testo.mid(da, 40 + int(caso() % 40));
        d += QByteArray::number(int(caso() % 100000));
    }
    // The last round usually goes past the requested size; the cut makes it exact.
    d.truncate(byte);
    return d;
}

bool scriviDocumenti(const QString &cartella, QString *errore)
{
    // One generator serves reports and templates in turn, so changing the number of reports also
    // changes the contents of the templates.
    std::mt19937 caso(2000);
    for (int i = 0; i < kReferti; ++i) {
        QByteArray d = documento(caso, 14000 + int(caso() % 12000));
        // Works in place on `d`, so it must come before the write. The templates below skip this
        // step and are written as they are.
        CodificaTesto(d);
        if (!scrivi(cartella + QStringLiteral("/Esiti/Referti Testuali/%1_%2.rvf").arg(1 + i * 37).arg(i + 1), d)) {
            *errore = QStringLiteral("referto non scritto");
            return false;
        }
    }
    for (int i = 0; i < kModelli; ++i)
        if (!scrivi(cartella + QStringLiteral("/Documenti/Modello %1.rvf").arg(i + 1), documento(caso, 20000 + int(caso() % 20000)))) {
            *errore = QStringLiteral("modello non scritto");
            return false;
        }
    // What the backup leaves out, as a practice has it.
    return scrivi(cartella + QStringLiteral("/ClinoraGlb.ini"), "[Generale]\r\nVersione=1\r\n");
}

// Adds up the lengths of the files in the folder and its subfolders, hidden ones included. A
// folder that does not exist gives 0.
qint64 dimensione(const QString &cartella)
{
    qint64 totale = 0;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        totale += it.fileInfo().size();
    }
    return totale;
}

// Builds the folder unless an earlier run finished it. The marker's name carries only the number
// of workers: after a change to the texts, the counts or the images, the marker must be deleted by
// hand, or the old folder is measured again.
bool preparaCartella(AmbienteBench &ambiente, const QString &cache, int quanti, QString *errore)
{
    // Beside the folder, not in it: it is no file of the practice.
    const QString pronta = cache + QStringLiteral(".pronta");
    // Leaves before CreaArchivio(), so on a reused folder no archive is created and no connection
    // is opened.
    if (QFile::exists(pronta))
        return true;
    // Without the marker, whatever is there comes from a build that did not finish. It must go
    // also because QFile::copy refuses to overwrite an existing file.
    QDir(cache).removeRecursively();
    QElapsedTimer t;
    t.start();
    std::printf("Preparazione della cartella degli archivi in %s ...\n", qPrintable(cache));
    // The building takes long, and redirected output would otherwise hold the message back until
    // later.
    std::fflush(stdout);
    if (!ambiente.CreaArchivio()) {
        *errore = QStringLiteral("archivio non creato");
        return false;
    }
    if (!riempiArchivio(quanti, errore))
        return false;
    // The files are copied from disk below, so the connections must let go of them first.
    frmDatiStile->ChiudiConnessioni();
    QDir().mkpath(cache);
    for (TipoArchivio tipo : TipiArchivio())
        if (!QFile::copy(PercorsoArchivio(ambiente.archivi(), tipo), PercorsoArchivio(cache, tipo))) {
            *errore = QStringLiteral("archivio non copiato nella cache");
            return false;
        }
    if (!scriviImmagini(cache, errore) || !scriviDocumenti(cache, errore))
        return false;
    std::printf("Cartella pronta in %.0f s\n", t.elapsed() / 1000.0);
    // Written last: a build interrupted at an earlier point leaves no marker, and the next run
    // starts again.
    return scrivi(pronta, "1");
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    const int quanti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // Needs the application to exist already. Each number of workers has its own folder, so runs
    // of different sizes do not replace one another.
    const QString cache = QCoreApplication::applicationDirPath() + QStringLiteral("/cache/backup-%1").arg(quanti);
    QString errore;
    if (!preparaCartella(ambiente, cache, quanti, &errore)) {
        std::fprintf(stderr, "cartella non preparata: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Cartella degli archivi: %.0f MB (archivio pazienti %.0f MB, %d immagini, %d referti, %d modelli)\n",
                dimensione(cache) / 1e6,
                QFileInfo(PercorsoArchivio(cache, TipoArchivio::CartellaClinica)).size() / 1e6, kImmagini, kReferti,
                kModelli);

    // Outside the folder being packed, so neither program finds its own output among the files to
    // read.
    QTemporaryDir uscita(ambiente.radice() + QStringLiteral("/uscita-XXXXXX"));
    std::vector<double> nostri, zip;
    qint64 byteNostro = 0, byteZip = 0;
    for (int i = 0; i < kRipetizioni; ++i) {
        // A fixed date, so the file's name does not depend on the day of the run.
        const QString nostro = PercorsoFileBackup(uscita.path(), QDate(2026, 5, 4));
        QFile::remove(nostro);
        CreazioneZip c;
        c.cartellaTemporanea = uscita.path();
        QElapsedTimer t;
        t.start();
        if (c.crea(cache, nostro) != CreazioneZip::Riuscita) {
            std::fprintf(stderr, "backup non riuscito: %s\n", qPrintable(c.errore()));
            return 2;
        }
        nostri.push_back(t.nsecsElapsed() / 1e9);
        byteNostro = QFileInfo(nostro).size();

        const QString suo = uscita.path() + QStringLiteral("/zip.zip");
        // Given an existing archive, zip updates it instead of making a new one, and the later
        // passes would measure a different job.
        QFile::remove(suo);
        QProcess p;
        // With "." as the source, zip stores names relative to the folder and not its full path.
        p.setWorkingDirectory(cache);
        t.restart();
        p.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), suo, QStringLiteral(".")});
        // Waits without a time limit, since a large folder can take longer than the default 30
        // seconds. False here also covers a zip program that could not be started.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "zip non riuscito: %s\n", p.readAllStandardError().constData());
            return 2;
        }
        zip.push_back(t.nsecsElapsed() / 1e9);
        byteZip = QFileInfo(suo).size();
    }

    const double mNostro = mediana(nostri);
    const double mZip = mediana(zip);
    // Medians of 5.5 s against 5 s give 1.10, which passes; 6.5 s against 5 s give 1.30, which
    // does not.
    const double rapporto = mNostro / mZip;
    const bool entroObiettivo = rapporto <= kRapportoMassimo;
    std::printf("\nBackup in una cartella (mediana di %d): %.2f s, %.0f MB\n", kRipetizioni, mNostro, byteNostro / 1e6);
    std::printf("zip -r -q della stessa cartella (mediana di %d): %.2f s, %.0f MB\n", kRipetizioni, mZip, byteZip / 1e6);
    std::printf("Obiettivo: backup <= %.1fx zip -r -q; rapporto %.2fx %s\n", kRapportoMassimo, rapporto,
                entroObiettivo ? "rispettato" : "NON rispettato");
    // The ratio is recorded and not the seconds, because both programs ran on the same machine and
    // folder, which makes it comparable between computers.
    RegistraMisura("backup rispetto a zip -r -q (rapporto delle mediane)", Formatta("%.2fx", rapporto),
                   Formatta("<= %.1fx", kRapportoMassimo), entroObiettivo);
    // A missed target gives 1, apart from the 2 returned when the folder, the backup or zip
    // failed.
    return entroObiettivo ? 0 : 1;
}
