// How fast the deadlines window lists every patient's deadlines on a large
// archive.
//
// Builds a temporary archive of realistic patients (common Italian names)
// with deadlines spread over them, opens the real deadlines window offscreen
// on one patient and times, from ticking "Mostra tutti i pazienti" to the
// grid holding (and having painted) its first rows. Each repetition opens a
// fresh window, since the window reads the other patients only once.
//
// Usage: bench_scadenze [number of patients] [number of deadlines]
//        (default 100000 and 50000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "NomiItaliani.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/PazienteCorrente.h"
#include "practice/scadenze/FrmScadenze.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const double kObiettivoMs = 150.0;
const int kRipetizioni = 7;

const char *const kDescrizioni[] = {
    "Visita periodica",        "Richiamo vaccino antitetanico", "Audiometria di controllo",
    "Spirometria",             "Esami ematochimici",            "Rinnovo idoneità alla mansione",
    "Controllo oculistico",    "Elettrocardiogramma",           "Richiamo vaccino epatite B",
    "Visita specialistica ORL"};

bool riempiArchivio(int pazienti, int scadenze, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    std::mt19937 caso(20261212);
    const QDate primo(1950, 1, 1);
    const int giorni = int(primo.daysTo(QDate(2008, 12, 31)));
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, Maschio, data_nascita, TDP) VALUES (?, ?, ?, ?, 1)"));
    for (int i = 0; i < pazienti; ++i) {
        const bool maschio = caso() % 2 == 0;
        q.addBindValue(scegli(kCognomi, caso));
        q.addBindValue(maschio ? scegli(kNomiMaschili, caso) : scegli(kNomiFemminili, caso));
        q.addBindValue(maschio ? 1 : 0);
        q.addBindValue(primo.addDays(std::uniform_int_distribution<int>(0, giorni)(caso))
                           .toString(QStringLiteral("yyyy-MM-dd")));
        if (!q.exec()) {
            *errore = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    // Deadlines over the last and the next years, a fifth of them kept.
    const QDate inizio(2022, 1, 1);
    QSqlQuery s(db);
    s.prepare(QStringLiteral("INSERT INTO Scadenze (IDPaziente, Data, Descrizione, Rispettata, Segnala)"
                             " VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < scadenze; ++i) {
        // Patient 1 is the current one and has a few of his own.
        s.addBindValue(i < 5 ? 1 : std::uniform_int_distribution<int>(1, pazienti)(caso));
        s.addBindValue(inizio.addDays(std::uniform_int_distribution<int>(0, 365 * 5)(caso))
                           .toString(QStringLiteral("yyyy-MM-dd")));
        s.addBindValue(scegli(kDescrizioni, caso));
        s.addBindValue(caso() % 5 == 0 ? 1 : 0);
        s.addBindValue(caso() % 4 == 0 ? 0 : 1);
        if (!s.exec()) {
            *errore = s.lastError().text();
            db.rollback();
            return false;
        }
    }
    ConcludiRiempimento(db);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    const int pazienti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int scadenze = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50000;
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;

    QElapsedTimer t;
    t.start();
    if (!riempiArchivio(pazienti, scadenze, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d pazienti e %d scadenze creati in %.1f s\n", pazienti, scadenze, t.elapsed() / 1000.0);
    if (!ImpostaPazienteCorrente(1)) {
        std::fprintf(stderr, "paziente corrente non impostato\n");
        return 2;
    }

    // Where the time goes: the query alone, and the rows read into memory.
    std::vector<double> soloQuery, lettura;
    for (int r = 0; r < kRipetizioni; ++r) {
        QElapsedTimer c;
        c.start();
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala FROM Scadenze"
                              " WHERE IDPaziente <> 1 ORDER BY IDScadenza"));
        int n = 0;
        while (q.next())
            ++n;
        soloQuery.push_back(c.nsecsElapsed() / 1e6);
        c.restart();
        ElencoScadenze e;
        e.carica(frmDatiStile->cnCartellaClinica(), 1, &errore);
        e.caricaTutti(frmDatiStile->cnCartellaClinica(), &errore);
        lettura.push_back(c.nsecsElapsed() / 1e6);
    }

    std::vector<double> apertura, tutti;
    int righe = 0;
    for (int r = 0; r < kRipetizioni; ++r) {
        QElapsedTimer c;
        c.start();
        auto *finestra = new TfrmScadenze;
        finestra->resize(900, 600);
        finestra->show();
        QCoreApplication::processEvents();
        apertura.push_back(c.nsecsElapsed() / 1e6);

        c.restart();
        finestra->cbTutti->setChecked(true);
        // The first rows painted, as the user sees them.
        finestra->cxGridScadenze->viewport()->repaint();
        QCoreApplication::processEvents();
        tutti.push_back(c.nsecsElapsed() / 1e6);
        righe = finestra->cxGridScadenze->model()->rowCount();
        delete finestra;
    }
    if (righe != scadenze) {
        std::fprintf(stderr, "righe elencate %d, attese %d\n", righe, scadenze);
        return 2;
    }

    const double medianaTutti = mediana(tutti);
    std::printf("\nElenco delle scadenze (mediana di %d aperture di una finestra nuova)\n", kRipetizioni);
    std::printf("%-44s %14s\n", "misura", "mediana (ms)");
    std::printf("%-44s %14.2f\n", "sola query di tutte le scadenze", mediana(soloQuery));
    std::printf("%-44s %14.2f\n", "lettura di tutte le scadenze in memoria", mediana(lettura));
    std::printf("%-44s %14.2f\n", "apertura (paziente corrente)", mediana(apertura));
    std::printf("%-44s %14.2f\n", "\"Mostra tutti i pazienti\": prime righe", medianaTutti);
    std::printf("Righe elencate: %d\n", righe);
    const bool entroObiettivo = medianaTutti < kObiettivoMs;
    std::printf("Obiettivo: prime righe di tutti i pazienti < %.0f ms %s\n", kObiettivoMs,
                entroObiettivo ? "rispettato" : "NON rispettato");
    RegistraMisura("\"Mostra tutti i pazienti\": prime righe (mediana)", Formatta("%.2f ms", medianaTutti),
                   Formatta("< %.0f ms", kObiettivoMs), entroObiettivo);

    return entroObiettivo ? 0 : 1;
}
