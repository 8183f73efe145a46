// How long the patient registry takes to open on a patient of a large
// archive: from creating the window to its controls filled, phones,
// company, departments and job roles included.
//
// Builds a temporary archive of realistic patients (as the patient-list
// benchmark does) with companies, departments, job roles and two phones a
// patient, then opens the real registry offscreen on patients spread over
// the archive and prints the median beside its target.
//
// Usage: bench_anagrafica [number of patients]   (default 100000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/avvio/Avvio.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/PazienteCorrente.h"
#include "record/pazienti/FrmAnagrafica.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const double kObiettivoMs = 300.0;
const int kAperture = 21;

bool riempiArchivio(int quanti, QString *errore)
{
    // Every patient works in one of 200 companies, each with departments and
    // job roles, and has two phones.
    const QStringList dopo{
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                       " INSERT INTO Aziende (RagioneSociale, ChiaveRagioneSociale) SELECT 'Azienda ' || i, 'azienda ' || i FROM n"),
        QStringLiteral("INSERT INTO Reparti (IDAzienda, Descrizione) SELECT IDAzienda, 'Reparto ' || r.i FROM Aziende,"
                       " (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) r"),
        QStringLiteral("INSERT INTO MansioniReparti (IDReparto, Descrizione) SELECT IDReparto, 'Mansione ' || m.i FROM Reparti,"
                       " (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) m"),
        QStringLiteral("UPDATE Anagrafica SET IDReparto = (SELECT MIN(IDReparto) FROM Reparti WHERE Reparti.IDAzienda = Anagrafica.IDAzienda)"),
        QStringLiteral("UPDATE Anagrafica SET IDMansione = (SELECT MIN(IDMansione) FROM MansioniReparti"
                       " WHERE MansioniReparti.IDReparto = Anagrafica.IDReparto)"),
        QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero, Reperibile)"
                       " SELECT IDPaziente, 1, '0543 ' || IDPaziente, 'sera' FROM Anagrafica"),
        QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero, Reperibile)"
                       " SELECT IDPaziente, 2, '333 ' || IDPaziente, NULL FROM Anagrafica"),
    };
    return RiempiPazientiConCodiceFiscale(
        quanti, QStringLiteral(", ID_Citta_Nascita, Residenza_ID_Citta, IDAzienda, IDReparto, IDMansione"),
        QStringLiteral(", 3493, 3493, 1 + ABS(RANDOM()) % 200, 0, 0"), dopo, errore);
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    const int quanti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;

    QElapsedTimer t;
    t.start();
    if (!riempiArchivio(quanti, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d pazienti creati in %.1f s\n", quanti, t.elapsed() / 1000.0);
    // As after the login: the municipality names are loaded once.
    CaricaElencoComuni();

    std::vector<double> tempi;
    QString nome;
    for (int i = 0; i < kAperture; ++i) {
        const int id = 1 + int((qint64(quanti - 1) * i) / (kAperture - 1));
        ImpostaPazienteCorrente(id);
        t.restart();
        auto *finestra = new TfrmAnagrafica;
        finestra->InModifica = true;
        finestra->show();
        QApplication::processEvents();
        tempi.push_back(t.nsecsElapsed() / 1e6);
        nome = finestra->DBCognome->text();
        if (nome.isEmpty()) {
            std::fprintf(stderr, "il paziente %d non si è aperto\n", id);
            return 2;
        }
        finestra->btAnnullaClick();
        delete finestra;
    }
    const double m = mediana(tempi);
    std::printf("\nApertura della scheda anagrafica (mediana di %d aperture su %d pazienti): %.1f ms (obiettivo < %.0f ms) %s\n",
                kAperture, quanti, m, kObiettivoMs, m < kObiettivoMs ? "OK" : "NON RAGGIUNTO");
    RegistraMisura("apertura della scheda anagrafica (mediana)", Formatta("%.1f ms", m),
                   Formatta("< %.0f ms", kObiettivoMs), m < kObiettivoMs);
    return m < kObiettivoMs ? 0 : 1;
}
