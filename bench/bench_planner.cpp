// How fast the appointment planner opens, moves by a week, lays out and
// paints, blinks and searches on a large book of appointments.
//
// Builds a temporary archive with 50,000 appointments over five years in
// three resources (about 200 in a week, 1% with an alarm, a few blinking),
// opens the real planner offscreen on a week of three resources at
// 1600x900 and times each step the user feels.
//
// Usage: bench_planner [number of appointments]   (default 50000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "NomiItaliani.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "platform/CartelleSpeciali.h"
#include "platform/IniFile.h"
#include "platform/Orologio.h"
#include "practice/CollegamentiStudio.h"
#include "practice/planner/Appuntamenti.h"
#include "practice/planner/FrmPlanner.h"
#include "practice/planner/FrmPlannerCerca.h"
#include "practice/planner/VistaPlanner.h"
#include "record/CollegamentiCartella.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Fills the appointments table, fixes the clock and the planner's settings, then times one user
// action after another on the real windows. The order matters: the clock and the settings come
// before the first planner is built, and the later steps share a single planner, so each starts
// from the week the previous one left on screen. Every step collects its samples in a vector of
// its own, and the medians are printed together at the end through riga, which also records them.
// Clean-up and preparation stay outside the timers.
const int kRipetizioni = 21;
const QDate kPrimoGiorno(2024, 1, 1);
// Leap days are not counted: the 1,825 days run from 2024-01-01 to 2028-12-29. With 50,000
// appointments that makes about 27 a day, or 192 a week.
const int kGiorni = 5 * 365;

// A time equal to its target counts as missed, and the test uses the value before rounding to two
// decimals.
void riga(const char *cosa, double ms, double obiettivo)
{
    std::printf("%-36s %8.2f ms   (obiettivo < %.0f ms)%s\n", cosa, ms, obiettivo, ms < obiettivo ? "" : "   NON RAGGIUNTO");
    RegistraMisura(cosa, Formatta("%.2f ms", ms), Formatta("< %.0f ms", obiettivo), ms < obiettivo);
}

// Writes resources and appointments in one transaction and rolls it back if an insert fails, so a
// half-filled table is never measured.
bool riempiArchivio(int appuntamenti, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    std::mt19937 caso(20261213);
    db.transaction();
    QSqlQuery q(db);
    // The table is emptied first so that keys 1 to 3 are free and the planner finds exactly three
    // resources.
    if (!q.exec(QStringLiteral("DELETE FROM RisorseAppuntamenti"))
        || !q.exec(QStringLiteral("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome, IDMedicoAssociato) VALUES"
                                  " (1, 'Studio 1', 0), (2, 'Studio 2', 0), (3, 'Ambulatorio', 0)"))) {
        *errore = q.lastError().text();
        db.rollback();
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, Titolo, Testo, IDRisorsa, IDTipoAppuntamento,"
                             " Flash, Promemoria, AvvertiInData) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Minutes. An entry is picked at random, so repeating 30 three times makes it the length of
    // three appointments in seven.
    const int durate[] = {15, 20, 30, 30, 30, 45, 60};
    for (int i = 0; i < appuntamenti; ++i) {
        const QDate giorno = kPrimoGiorno.addDays(std::uniform_int_distribution<int>(0, kGiorni - 1)(caso));
        // Starts fall on quarter hours from 08:00 to 18:45, so the longest appointment can end at
        // 19:45. Overlaps within a resource are not avoided, which gives the layout real work.
        const QTime ora(std::uniform_int_distribution<int>(8, 18)(caso), 15 * std::uniform_int_distribution<int>(0, 3)(caso));
        const QDateTime inizio(giorno, ora);
        const QDateTime fine = inizio.addSecs(60 * durate[std::uniform_int_distribution<int>(0, 6)(caso)]);
        // One in a hundred on average, about 500 in the default archive.
        const bool avviso = caso() % 100 == 0;
        q.addBindValue(TestoDataOraSql(inizio));
        q.addBindValue(TestoDataOraSql(fine));
        q.addBindValue(scegli(kCognomi, caso) + QLatin1Char(' ') + scegli(kNomiMaschili, caso));
        q.addBindValue(QStringLiteral("Visita periodica"));
        q.addBindValue(std::uniform_int_distribution<int>(1, 3)(caso));
        q.addBindValue(std::uniform_int_distribution<int>(1, 7)(caso));
        // One in fifty blinks, which leaves about four in a week of 192.
        q.addBindValue(caso() % 50 == 0 ? 1 : 0);
        q.addBindValue(avviso ? 1 : 0);
        // The warning time is written for every row, half an hour before the start, even where the
        // reminder flag is 0.
        q.addBindValue(TestoDataOraSql(inizio.addSecs(-30 * 60)));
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
    // Text that is not a number gives 0, and the steps then run on an empty book.
    const int appuntamenti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    if (!ambiente.CreaArchivio())
        return 2;
    QString errore;
    QElapsedTimer t;
    t.start();
    if (!riempiArchivio(appuntamenti, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d appuntamenti creati in %.1f s\n", appuntamenti, t.elapsed() / 1000.0);

    // A Monday in the middle of the five years; a week of three resources.
    ImpostaOrologio(QDateTime(QDate(2026, 6, 15), QTime(8, 0)));
    {
        IniFile ini(ImpostazioniPlanner::percorso());
        ini.scriviIntero(QStringLiteral("Visualizzazione"), QStringLiteral("Numero di giorni"), 7);
        ini.scriviIntero(QStringLiteral("Visualizzazione"), QStringLiteral("RisorseAttive"), 7);
        ini.scriviStringa(QStringLiteral("Orario"), QStringLiteral("Inizio"), QStringLiteral("08:00:00"));
        // Saved before any planner exists, so that every window built below starts from the same
        // view.
        ini.salva();
    }

    // First paint: from building the window to the planner painted.
    std::vector<double> apertura;
    // Each run builds a whole new window. The timer is read before reject() and delete, so closing
    // is not counted.
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer c;
        c.start();
        auto *f = new TfrmPlanner;
        f->resize(1900, 1000);
        f->show();
        QCoreApplication::processEvents();
        // repaint() paints before it returns, whereas update() would only queue the work and let
        // the timer stop too early.
        f->vista()->repaint();
        apertura.push_back(c.nsecsElapsed() / 1e6);
        f->reject();
        delete f;
        QCoreApplication::processEvents();
    }

    TfrmPlanner f;
    f.resize(1900, 1000);
    f.show();
    QCoreApplication::processEvents();
    VistaPlanner *vista = f.vista();
    // Fixes the size of the view itself, whatever room the window leaves it, so the painting
    // figures always refer to 1600x900. The events are then processed so that the resize is not
    // charged to the first sample.
    vista->setFixedSize(1600, 900);
    QCoreApplication::processEvents();
    // Counted before the moves below, so it describes the starting week.
    const int nellaSettimana = int(vista->appuntamenti().size());

    std::vector<double> settimana;
    for (int r = 0; r < kRipetizioni; ++r) {
        QElapsedTimer c;
        c.start();
        // Goes forward on even runs and back on odd ones, so only two periods are ever visited.
        // With 21 runs the last move is forward, and the steps that follow work one period after
        // the start.
        f.spostaPeriodo(r % 2 ? -1 : 1);
        vista->repaint();
        settimana.push_back(c.nsecsElapsed() / 1e6);
    }

    std::vector<double> disposizione;
    const QList<AppuntamentoPlanner> elenco = vista->appuntamenti();
    // Five times as many runs, 105, because a single layout is expected to take under 2 ms and
    // short times vary more.
    for (int r = 0; r < kRipetizioni * 5; ++r) {
        QElapsedTimer c;
        c.start();
        const QList<PezzoPlanner> pezzi = vista->modello().disponi(elenco);
        disposizione.push_back(c.nsecsElapsed() / 1e6);
        // Appointments that produce no pieces would make the timing meaningless, so the run stops
        // with its own exit code.
        if (pezzi.isEmpty() && !elenco.isEmpty())
            return 3;
    }

    std::vector<double> disegno;
    for (int r = 0; r < kRipetizioni; ++r) {
        QElapsedTimer c;
        c.start();
        // Nothing has changed since the last paint, so this is the cost of drawing alone, without
        // reading or laying out a new week.
        vista->repaint();
        disegno.push_back(c.nsecsElapsed() / 1e6);
    }

    std::vector<double> lampeggio;
    for (int r = 0; r < kRipetizioni; ++r) {
        QElapsedTimer c;
        c.start();
        vista->lampeggia();
        // Delivers any repaint the blink has only scheduled, so that it falls within the measured
        // time.
        QCoreApplication::processEvents();
        lampeggio.push_back(c.nsecsElapsed() / 1e6);
    }

    // Where the search's time goes: the query alone.
    std::vector<double> soloQuery;
    {
        Appuntamenti archivio(frmDatiStile->cnCartellaClinica());
        for (int r = 0; r < kRipetizioni; ++r) {
            QElapsedTimer c;
            c.start();
            // Alternates two prefixes, "Bi" on even runs and "Ro" on odd ones, so that no search
            // repeats the one just before it.
            const QList<RisultatoCerca> righe = archivio.cerca(r % 2 ? QStringLiteral("Ro") : QStringLiteral("Bi"));
            soloQuery.push_back(c.nsecsElapsed() / 1e6);
        }
    }

    std::vector<double> ricerca;
    int trovati = 0;
    {
        TfrmPlannerCerca cerca(frmDatiStile->cnCartellaClinica());
        const QStringList testi{QStringLiteral("Ro"), QStringLiteral("Bi"), QStringLiteral("Es"), QStringLiteral("Co")};
        for (int r = 0; r < kRipetizioni; ++r) {
            // Emptied before the timer starts: whatever the window does for an empty text is not
            // counted, and the setText() below is always a real change, without which textChanged
            // would not be emitted.
            cerca.testo()->clear();
            QElapsedTimer c;
            c.start();
            cerca.testo()->setText(testi.at(r % testi.size()));
            ricerca.push_back(c.nsecsElapsed() / 1e6);
            // Read after the timer, and kept as the largest of the four searches.
            trovati = std::max(trovati, cerca.griglia()->model()->rowCount());
        }
    }
    f.reject();

    std::printf("Settimana mostrata: %d appuntamenti in %d colonne\n", nellaSettimana, int(vista->modello().colonne().size()));
    riga("Prima apertura (mediana)", mediana(apertura), 150);
    riga("Cambio settimana (mediana)", mediana(settimana), 30);
    riga("Disposizione della settimana", mediana(disposizione), 2);
    riga("Disegno 1600x900 (mediana)", mediana(disegno), 16);
    riga("Lampeggio (mediana)", mediana(lampeggio), 5);
    riga("Ricerca di due lettere (mediana)", mediana(ricerca), 50);
    // Set beside the full search, the query's own time shows how much is spent in the window
    // rather than in the database.
    std::printf("Ricerca: fino a %d appuntamenti elencati; la sola query %.2f ms\n", trovati, mediana(soloQuery));
    // Missed targets are flagged in the output only; other exit codes mean the run could not be
    // carried out.
    return 0;
}
