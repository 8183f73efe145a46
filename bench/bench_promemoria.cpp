// How long the main window's reminder check takes on a large diary.
//
// Builds a temporary archive with appointments spread over five years (three
// rooms, on working days), 1% of them with a reminder: those already past
// were cleared when they rang, those to come are still on, and a few are due
// now. Times the check the main window runs every 30 seconds: the due
// reminders read as the reminders window lists them.
//
// Usage: bench_promemoria [number of appointments] (default 50000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "platform/CartelleSpeciali.h"
#include "practice/CollegamentiStudio.h"
#include "practice/planner/PromemoriaAppuntamenti.h"
#include "record/CollegamentiCartella.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const double kObiettivoMs = 2.0;
const int kRipetizioni = 101;
const QDateTime kAdesso(QDate(2024, 6, 12), QTime(10, 0));

bool riempiArchivio(int appuntamenti, int *conAvviso, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    std::mt19937 caso(20261213);
    const QDate primo(2022, 1, 3);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, Titolo, IDRisorsa, Promemoria, AvvertiInData,"
                             " AvvertiInDataPosposta) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const QVariant nulla(QMetaType(QMetaType::QString));
    *conAvviso = 0;
    for (int i = 0; i < appuntamenti; ++i) {
        QDate giorno = primo.addDays(std::uniform_int_distribution<int>(0, 365 * 5)(caso));
        while (giorno.dayOfWeek() > 5)
            giorno = giorno.addDays(1);
        const QDateTime inizio(giorno, QTime(8, 0).addSecs(1800 * std::uniform_int_distribution<int>(0, 21)(caso)));
        const QDateTime fine = inizio.addSecs(1800);
        const bool avviso = i % 100 == 0;
        const QDateTime avverti = inizio.addSecs(-1800);
        // Past reminders were cleared when they rang; a handful ring now.
        const bool acceso = avviso && (avverti > kAdesso || i % 2000 == 0);
        *conAvviso += avviso;
        q.addBindValue(TestoDataOraSql(inizio));
        q.addBindValue(TestoDataOraSql(fine));
        q.addBindValue(QStringLiteral("Paziente %1").arg(i));
        q.addBindValue(1 + i % 3);
        q.addBindValue(acceso ? 1 : 0);
        q.addBindValue(avviso ? QVariant(TestoDataOraSql(avverti)) : nulla);
        q.addBindValue(nulla);
        if (!q.exec()) {
            *errore = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    return ConcludiRiempimento(db);
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    const int appuntamenti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    if (!ambiente.CreaArchivio())
        return 2;
    QString errore;
    QElapsedTimer t;
    t.start();
    int conAvviso = 0;
    if (!riempiArchivio(appuntamenti, &conAvviso, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d appuntamenti (%d con promemoria) creati in %.1f s\n", appuntamenti, conAvviso,
                t.elapsed() / 1000.0);

    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QList<AvvisoDovuto> avvisi;
    const auto misura = [&](double *risultato) {
        std::vector<double> controllo;
        for (int r = 0; r < kRipetizioni; ++r) {
            QElapsedTimer c;
            c.start();
            if (!LeggiAvvisiDovuti(db, kAdesso, avvisi, &errore))
                return false;
            controllo.push_back(c.nsecsElapsed() / 1e6);
        }
        *risultato = mediana(controllo);
        return true;
    };
    double m = 0;
    if (!misura(&m)) {
        std::fprintf(stderr, "lettura non riuscita: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("\nControllo dei promemoria (mediana di %d letture)\n", kRipetizioni);
    std::printf("%-44s %14s\n", "misura", "mediana (ms)");
    std::printf("%-44s %14.3f\n", "promemoria dovuti (archivio com'è)", m);

    // How the check does once the reminder columns are indexed, for an
    // archive whose schema does not index them yet: only the rows with a
    // reminder on, or postponed, are worth indexing.
    QSqlQuery indici(db);
    indici.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Appuntamenti'"
                               " AND sql LIKE '%AvvertiInData%'"));
    if (indici.next() && indici.value(0).toInt() == 0) {
        QSqlQuery crea(db);
        crea.exec(QStringLiteral("CREATE INDEX BenchAvvisi ON Appuntamenti (AvvertiInData) WHERE Promemoria <> 0"));
        crea.exec(QStringLiteral("CREATE INDEX BenchPosposti ON Appuntamenti (AvvertiInDataPosposta)"
                                 " WHERE AvvertiInDataPosposta IS NOT NULL"));
        crea.exec(QStringLiteral("ANALYZE main"));
        double conIndici = 0;
        if (misura(&conIndici))
            std::printf("%-44s %14.3f\n", "promemoria dovuti (con indici parziali)", conIndici);
        std::printf("Nota: l'archivio non ha indici sulle colonne dei promemoria.\n");
    }
    std::printf("Promemoria dovuti: %d\n", int(avvisi.size()));
    const bool entroObiettivo = m < kObiettivoMs;
    std::printf("Obiettivo: controllo dei promemoria < %.0f ms %s\n", kObiettivoMs,
                entroObiettivo ? "rispettato" : "NON rispettato");
    RegistraMisura("controllo dei promemoria dovuti (mediana)", Formatta("%.3f ms", m),
                   Formatta("< %.0f ms", kObiettivoMs), entroObiettivo);

    return entroObiettivo ? 0 : 1;
}
