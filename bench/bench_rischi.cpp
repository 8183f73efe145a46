// How long the printable risk register takes, from opening its window to
// the PDF on disk, on a large register.
//
// Builds a temporary archive with a register of risks, each with its exams
// and periodicities, opens the real "Report Rischi" window offscreen and
// times the reading of the rows, the drawing of the pages and the writing
// of the PDF, several times; prints the median beside its target.
//
// Usage: bench_rischi [number of risks] [exams per risk]   (default 500 6)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "practice/rischi/FrmReportRischiario.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const double kObiettivoMs = 1000.0;
const int kRipetizioni = 5;

bool riempiRegistro(int rischi, int esamiPerRischio, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QSqlQuery q(db);
    QList<int> prestazioni;
    if (!q.exec(QStringLiteral("SELECT CodicePrestazione FROM Prestazioni WHERE TipoPrestazione <> 'E'"))) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        prestazioni << q.value(0).toInt();
    if (prestazioni.isEmpty()) {
        *errore = QStringLiteral("catalogo vuoto");
        return false;
    }
    db.transaction();
    for (int r = 0; r < rischi; ++r) {
        q.prepare(QStringLiteral("INSERT INTO Rischi (Codice, Descrizione) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("R%1").arg(r + 1, 4, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Rischio numero %1 per esposizione professionale").arg(r + 1));
        if (!q.exec()) {
            *errore = q.lastError().text();
            db.rollback();
            return false;
        }
        const int id = q.lastInsertId().toInt();
        for (int e = 0; e < esamiPerRischio; ++e) {
            q.prepare(QStringLiteral("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)"));
            q.addBindValue(id);
            q.addBindValue(prestazioni[(r + e) % prestazioni.size()]);
            q.addBindValue(2 + (r + e) % 6);
            if (!q.exec()) {
                *errore = q.lastError().text();
                db.rollback();
                return false;
            }
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    const int rischi = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    const int esami = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 6;
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;
    if (!riempiRegistro(rischi, esami, &errore)) {
        std::fprintf(stderr, "registro non riempito: %s\n", qPrintable(errore));
        return 2;
    }

    std::vector<double> tempi;
    int righe = 0, pagine = 0;
    for (int i = 0; i < kRipetizioni; ++i) {
        const QString pdf = ambiente.radice() + QStringLiteral("/rischi%1.pdf").arg(i);
        QElapsedTimer t;
        t.start();
        TfrmReportRischiario report(frmDatiStile->cnCartellaClinica());
        TReportWriter writer;
        report.Disegna(writer);
        if (!SalvaReportPDF(writer, pdf) || !QFile::exists(pdf)) {
            std::fprintf(stderr, "PDF non scritto\n");
            return 2;
        }
        tempi.push_back(t.nsecsElapsed() / 1e6);
        righe = int(report.righe().size());
        pagine = writer.numeroPagine();
    }
    std::sort(tempi.begin(), tempi.end());
    const double mediana = tempi[tempi.size() / 2];
    std::printf("Report Rischi: %d rischi x %d esami = %d righe, %d pagine\n", rischi, esami, righe, pagine);
    std::printf("%-34s %10.1f ms   obiettivo < %.0f ms %s\n", "apertura + stampa in PDF (mediana)", mediana, kObiettivoMs,
                mediana < kObiettivoMs ? "rispettato" : "NON rispettato");
    RegistraMisura("Report Rischi: apertura + stampa in PDF (mediana)", Formatta("%.1f ms", mediana),
                   Formatta("< %.0f ms", kObiettivoMs), mediana < kObiettivoMs);
    std::printf("%-34s %10.1f ms\n", "la più lenta", tempi.back());

    return mediana < kObiettivoMs ? 0 : 1;
}
