// How long compacting the three archives takes, beside sqlite3's own VACUUM
// of copies of the same files.
//
// The patient archive holds 100,000 workers with their visits, outcomes and
// diary, of which 30 % of the rows have then been deleted, so that the
// compaction has free pages to give back. It is built once and kept in a
// cache folder beside this program (it takes a while); every run works on
// fresh copies of it. Prints the medians of three runs and their ratio
// beside the target.
//
// Usage: bench_compattazione [number of workers]   (default 100000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/backup/Compattazione.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

// Highest accepted value of our median divided by sqlite3's. It decides both the printed verdict
// and the exit status.
const double kObiettivoRapporto = 1.2;
const int kEsecuzioni = 3;
const int kVisite = 2;
// Outcomes per worker, not per visit: the loop shares them out as kEsiti / kVisite, 6 / 2 = 3 for
// each visit. The division is between integers, so 7 here would still give 3 per visit and 6 in
// total; keep it a multiple of kVisite.
const int kEsiti = 6;
const int kDiario = 8;

// Needs the connection of frmDatiStile, so main calls it only after CreaArchivio. Insertions and
// deletions share one transaction: a statement that fails while running puts its text in errore,
// and the rollback leaves no partial rows.
bool riempi(int quanti, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // The fixed seed makes the same number of workers produce the same rows, so that measures of
    // different builds can be compared. Adding, removing or moving a draw changes the data that
    // follow.
    std::mt19937 caso(20261213);
    // Each worker brings 1 + 2 + 6 + 8 = 17 rows, 1.7 million for the default size. Without a
    // transaction around them SQLite would commit every row by itself.
    if (!db.transaction()) {
        *errore = db.lastError().text();
        return false;
    }
    QSqlQuery paziente(db), visita(db), esito(db), diario(db);
    bool ok = paziente.prepare(QStringLiteral("INSERT INTO Anagrafica (IDPaziente, Cognome, Nome, Maschio, data_nascita, "
                                              "ASL_codice_fiscale, TDP) VALUES (?, ?, ?, ?, ?, ?, 1)"))
        && visita.prepare(QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita) VALUES (?, ?)"))
        && esito.prepare(QStringLiteral("INSERT INTO \"Esiti Generici\" (IDRichiesta, CodicePrestazione, DataPrescrizione,"
                                        " DataEsito, IDPaziente, IDVisita, EsitoNormale, DataEsecuzione)"
                                        " VALUES (0, ?, ?, ?, ?, ?, ?, ?)"))
        && diario.prepare(QStringLiteral("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento,"
                                         " IDRecordEvento) VALUES (?, ?, ?, ?, ?)"));
    const QDate primo(2012, 1, 1);
    // Counts the visits here instead of asking the database for each new id: worker 1 has visits 1
    // and 2, worker 3 has 5 and 6. The outcomes are tied to their visit through this number, so it
    // must advance once per inserted visit.
    int idVisita = 0;
    // Values are bound by position, so each list must follow the order of the question marks in
    // its statement. Executing resets the position, which lets the same prepared query be used
    // again for the next row.
    const auto esegui = [&](QSqlQuery &q, const QVariantList &valori) {
        for (const QVariant &v : valori)
            q.addBindValue(v);
        if (!q.exec()) {
            *errore = q.lastError().text();
            return false;
        }
        return true;
    };
    for (int id = 1; ok && id <= quanti; ++id) {
        // Birth dates fall between 1950-01-01 and 19,999 days later, 2004-10-03.
        const QString nascita = QDate(1950, 1, 1).addDays(int(caso() % 20000)).toString(QStringLiteral("yyyy-MM-dd"));
        // The number is padded with zeros to 14 digits after "CF", which gives 16 characters and a
        // different code per worker: 42 becomes CF00000000000042.
        ok = esegui(paziente, {id, QStringLiteral("Cognome%1").arg(id), QStringLiteral("Nome%1").arg(caso() % 500),
                               int(caso() % 2), nascita, QStringLiteral("CF%1").arg(id, 14, 10, QLatin1Char('0'))});
        for (int v = 0; ok && v < kVisite; ++v) {
            // One date between 2012-01-01 and 2025-09-08, used for the visit and for the three
            // dates of its outcomes.
            const QString data = primo.addDays(int(caso() % 5000)).toString(QStringLiteral("yyyy-MM-dd"));
            ok = esegui(visita, {id, data});
            ++idVisita;
            for (int e = 0; ok && e < kEsiti / kVisite; ++e)
                ok = esegui(esito, {qint64(caso() % 300) + 1, data, data, id, idVisita, int(caso() % 2), data});
        }
        for (int d = 0; ok && d < kDiario; ++d) {
            const QString data = primo.addDays(int(caso() % 5000)).toString(QStringLiteral("yyyy-MM-dd"));
            // The last value differs for every diary row because d stays below kDiario: worker 1
            // gets 8 to 15, worker 2 gets 16 to 23.
            ok = esegui(diario, {id, data, QStringLiteral("Visita periodica del lavoratore %1").arg(id),
                                 int(caso() % 6) + 1, id * kDiario + d});
        }
    }
    // 30 % of the workers leave, with their rows.
    for (const char *tabella : {"\"Diario Clinico\"", "\"Esiti Generici\"", "Visite", "Anagrafica"}) {
        QSqlQuery q(db);
        // Removes the workers whose id ends in 0, 1 or 2, so the gaps are spread along the whole
        // table. The space after the percent sign matters: arg() would take "%10" for a place
        // marker.
        if (ok && !q.exec(QStringLiteral("DELETE FROM %1 WHERE IDPaziente % 10 < 3").arg(QLatin1String(tabella)))) {
            *errore = q.lastError().text();
            ok = false;
        }
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *errore = db.lastError().text();
        return false;
    }
    return true;
}

// QFile::copy refuses to overwrite, hence the removal first. Its result is not needed: the file
// may be absent, and one that cannot be removed makes the copy fail.
bool copiaArchivi(const QString &da, const QString &a)
{
    QDir().mkpath(a);
    for (TipoArchivio t : TipiArchivio()) {
        QFile::remove(PercorsoArchivio(a, t));
        if (!QFile::copy(PercorsoArchivio(da, t), PercorsoArchivio(a, t)))
            return false;
    }
    return true;
}

// A missing file counts as zero bytes. The QFileInfo is made anew at each call, so a size read
// before the compaction is not reused after it.
qint64 dimensione(const QString &cartella)
{
    qint64 totale = 0;
    for (TipoArchivio t : TipiArchivio())
        totale += QFileInfo(PercorsoArchivio(cartella, t)).size();
    return totale;
}

// sqlite3 itself, one process per file as one would type it.
bool vacuumSqlite3(const QString &cartella, QString *errore)
{
    for (TipoArchivio t : {TipoArchivio::CartellaClinica, TipoArchivio::Standards, TipoArchivio::Lookups}) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {PercorsoArchivio(cartella, t), QStringLiteral("VACUUM")});
        // -1 waits without a time limit, since a VACUUM of a large file can outlast the default 30
        // seconds. The wait also fails when sqlite3 cannot be started, for instance because it is
        // not in the PATH.
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *errore = QStringLiteral("sqlite3: ") + p.errorString() + QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    int quanti = 100000;
    if (argc > 1)
        quanti = QByteArray(argv[1]).toInt();
    AmbienteBench ambiente(argc, argv);
    QString errore;

    // The number of workers is part of the name, so each size has its own cache. The constants
    // above are not: after changing them or riempi, delete the folder, or the runs go on using the
    // old rows.
    const QString cache = QCoreApplication::applicationDirPath() + QStringLiteral("/cache/compattazione-%1").arg(quanti);
    // Marker created after the last copy. A preparation that was interrupted leaves no marker and
    // is done again from the start.
    const QString completo = cache + QStringLiteral("/completo");
    if (!QFileInfo::exists(completo)) {
        std::printf("Preparazione dell'archivio di %d lavoratori in %s...\n", quanti, qPrintable(cache));
        std::fflush(stdout);
        if (!ambiente.CreaArchivio())
            return 1;
        QElapsedTimer t;
        t.start();
        if (!riempi(quanti, &errore)) {
            std::fprintf(stderr, "Riempimento non riuscito: %s\n", qPrintable(errore));
            return 1;
        }
        // The connections are closed before the files are copied, so that no open database stands
        // behind them during the copy.
        frmDatiStile->ChiudiConnessioni();
        QDir(cache).removeRecursively();
        if (!copiaArchivi(ambiente.archivi(), cache)) {
            std::fprintf(stderr, "Impossibile copiare gli archivi in %s\n", qPrintable(cache));
            return 1;
        }
        QFile segno(completo);
        segno.open(QIODevice::WriteOnly);
        std::printf("Archivio pronto in %.1f s\n", t.elapsed() / 1000.0);
    }
    std::printf("Archivi: %.1f MB (archivio pazienti %.1f MB)\n", dimensione(cache) / 1048576.0,
                QFileInfo(PercorsoArchivio(cache, TipoArchivio::CartellaClinica)).size() / 1048576.0);

    std::vector<double> nostri, sqlite;
    qint64 compattati = 0;
    for (int i = 0; i < kEsecuzioni; ++i) {
        const QString nostra = ambiente.radice() + QStringLiteral("/nostra");
        const QString loro = ambiente.radice() + QStringLiteral("/sqlite3");
        if (!copiaArchivi(cache, nostra) || !copiaArchivi(cache, loro)) {
            std::fprintf(stderr, "Impossibile copiare gli archivi\n");
            return 1;
        }
        // The copies reach the disk before either side is timed, and the
        // two take turns at going first: neither pays for the other's
        // write-back.
        ::sync();
        // The clock stops before the sizes are read, so only the compaction is timed. Nanoseconds
        // divided by 1e6 give milliseconds with their fraction.
        const auto misuraNostra = [&] {
            QElapsedTimer t;
            t.start();
            if (!CompattaArchivi(nostra, {}, {}, &errore))
                return false;
            nostri.push_back(t.nsecsElapsed() / 1e6);
            compattati = dimensione(nostra);
            return true;
        };
        const auto misuraSqlite = [&] {
            QElapsedTimer t;
            t.start();
            if (!vacuumSqlite3(loro, &errore))
                return false;
            sqlite.push_back(t.nsecsElapsed() / 1e6);
            return true;
        };
        // With three runs ours goes first in runs 0 and 2, sqlite3 in run 1. The && skips the
        // second measure when the first fails, so errore still holds the message of the one that
        // failed.
        const bool ok = i % 2 == 0 ? misuraNostra() && misuraSqlite() : misuraSqlite() && misuraNostra();
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(errore));
            return 1;
        }
        QDir(nostra).removeRecursively();
        QDir(loro).removeRecursively();
    }
    const double noi = mediana(nostri), loro = mediana(sqlite);
    std::printf("Dopo la compattazione: %.1f MB\n", compattati / 1048576.0);
    std::printf("Compattazione dei tre archivi: %.0f ms (mediana di %d)\n", noi, kEsecuzioni);
    std::printf("sqlite3 FILE VACUUM sugli stessi file: %.0f ms (mediana di %d)\n", loro, kEsecuzioni);
    // For example, 550 ms against 500 ms gives 1.10 and passes, 650 ms gives 1.30 and does not.
    const double rapporto = noi / loro;
    std::printf("Rapporto: %.2fx (obiettivo: entro %.1fx) %s\n", rapporto, kObiettivoRapporto,
                rapporto <= kObiettivoRapporto ? "OK" : "FUORI OBIETTIVO");
    RegistraMisura("compattazione rispetto a sqlite3 VACUUM (rapporto delle mediane)", Formatta("%.2fx", rapporto),
                   Formatta("<= %.1fx", kObiettivoRapporto), rapporto <= kObiettivoRapporto);
    // 3 means that the measure succeeded but missed the target; 1 is kept for runs that could not
    // be completed.
    return rapporto <= kObiettivoRapporto ? 0 : 3;
}
