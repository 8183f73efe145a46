// How fast the patient list answers a typed prefix on a large archive, and
// how much memory it takes with the list open.
//
// Builds a temporary archive of realistic patients (common Italian names,
// birth dates 1950-2008, tax codes computed with real municipality codes),
// opens the real patient list offscreen and times, for prefixes of one, two
// and three letters searched by name and by tax code, the time from typing
// the prefix to the list holding its first rows.
//
// Usage: bench_gestionepazienti [number of patients]   (default 100000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "record/pazienti/Pazienti.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

const double kObiettivoMs = 20.0;
const double kObiettivoMB = 100.0;
const int kRipetizioni = 7;

double memoriaResidenteMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &riga : f.readAll().split('\n'))
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

struct Misura {
    QString campo;
    int lettere;
    double medianaMs;
    int righe;
};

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
    if (!RiempiPazientiConCodiceFiscale(quanti, {}, {}, {}, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d pazienti creati in %.1f s\n", quanti, t.elapsed() / 1000.0);
    const double memoriaPrima = memoriaResidenteMB();

    // The first window of the process also loads fonts and styles, once:
    // told apart from the opening a user meets every time.
    t.restart();
    auto *lista = new TfrmGestionePazienti;
    lista->show();
    QCoreApplication::processEvents();
    const double primaApertura = t.nsecsElapsed() / 1e6;
    std::vector<double> aperture;
    for (int r = 0; r < kRipetizioni; ++r) {
        QElapsedTimer a;
        a.start();
        auto *altra = new TfrmGestionePazienti;
        altra->show();
        QCoreApplication::processEvents();
        aperture.push_back(a.nsecsElapsed() / 1e6);
        delete altra;
    }
    const double apertura = mediana(aperture);
    std::printf("Apertura dell'elenco (tutti i pazienti, mediana di %d): %.1f ms, %d righe lette  (obiettivo < %.0f ms)%s;"
                " la prima del programma %.1f ms\n",
                kRipetizioni, apertura, lista->modello()->rowCount(), kObiettivoMs,
                apertura < kObiettivoMs ? "" : "  NON RAGGIUNTO", primaApertura);
    RegistraMisura("Apertura dell'elenco (tutti i pazienti, mediana)", Formatta("%.1f ms", apertura),
                   Formatta("< %.0f ms", kObiettivoMs), apertura < kObiettivoMs);

    // Prefixes as users type them: the start of common surnames and of
    // their tax codes.
    const QStringList prefissiNome{QStringLiteral("Rossi"), QStringLiteral("Marino"), QStringLiteral("Bianchi"),
                                   QStringLiteral("Colombo"), QStringLiteral("Ferrari")};
    const QStringList prefissiCF{QStringLiteral("RSS"), QStringLiteral("MRN"), QStringLiteral("BNC"),
                                 QStringLiteral("CLM"), QStringLiteral("FRR")};
    QList<Misura> misure;
    bool entroObiettivo = true;
    for (int campo = 0; campo < 2; ++campo) {
        lista->cbCerca->setCurrentIndex(campo);
        const QStringList &prefissi = campo == 0 ? prefissiNome : prefissiCF;
        for (int lettere = 1; lettere <= 3; ++lettere) {
            std::vector<double> tempi;
            int righe = 0;
            for (int r = 0; r < kRipetizioni; ++r) {
                for (const QString &p : prefissi) {
                    lista->txtCerca->clear();
                    QElapsedTimer c;
                    c.start();
                    lista->txtCerca->setText(p.left(lettere));
                    const int n = lista->modello()->rowCount();
                    tempi.push_back(c.nsecsElapsed() / 1e6);
                    if (n == 0) {
                        std::fprintf(stderr, "nessuna riga per \"%s\"\n", qPrintable(p.left(lettere)));
                        return 2;
                    }
                    righe = n;
                }
            }
            const Misura m{campo == 0 ? QStringLiteral("Nominativo") : QStringLiteral("Codice fiscale"), lettere,
                           mediana(tempi), righe};
            entroObiettivo = entroObiettivo && m.medianaMs < kObiettivoMs;
            misure << m;
        }
    }
    QCoreApplication::processEvents();
    const double memoria = memoriaResidenteMB();

    std::printf("\nRicerca per prefisso (mediana di %d battute per lunghezza, %d prefissi x %d ripetizioni)\n",
                kRipetizioni * int(prefissiNome.size()), int(prefissiNome.size()), kRipetizioni);
    std::printf("%-16s %8s %14s\n", "campo", "lettere", "mediana (ms)");
    for (const Misura &m : std::as_const(misure)) {
        std::printf("%-16s %8d %14.2f\n", qPrintable(m.campo), m.lettere, m.medianaMs);
        RegistraMisura(Formatta("ricerca per %s, %d %s (mediana)", qPrintable(m.campo.toLower()), m.lettere,
                                m.lettere == 1 ? "lettera" : "lettere"),
                       Formatta("%.2f ms", m.medianaMs), Formatta("< %.0f ms", kObiettivoMs),
                       m.medianaMs < kObiettivoMs);
    }
    std::printf("\nMemoria residente (VmRSS) con l'elenco aperto: %.1f MB (prima dell'apertura %.1f MB)\n", memoria,
                memoriaPrima);
    const bool memoriaOk = memoria > 0 && memoria < kObiettivoMB;
    std::printf("Obiettivi: ricerca < %.0f ms %s, memoria < %.0f MB %s\n", kObiettivoMs,
                entroObiettivo ? "rispettato" : "NON rispettato", kObiettivoMB,
                memoriaOk ? "rispettato" : "NON rispettato");
    RegistraMisura("memoria residente con l'elenco aperto", Formatta("%.1f MB", memoria),
                   Formatta("< %.0f MB", kObiettivoMB), memoriaOk);

    delete lista;
    return entroObiettivo && memoriaOk ? 0 : 1;
}
