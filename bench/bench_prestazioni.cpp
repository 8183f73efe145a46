// How fast the services catalogue answers a typed search on a large
// catalogue: the service list (every branch) and the list of the services
// a group may take.
//
// Builds a temporary archive with 3,000 services (300 composites made of
// sub-exams) and 300 groups of 10 services, opens the real catalogue window
// offscreen and times, for searches of one, two and three letters, the time
// from typing the text to the list holding its rows (the window's own query,
// model and column sizing). Each figure is the median of several runs.
//
// Usage: bench_prestazioni

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "record/prestazioni/FrmPersonalizzaPrestazioni.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Shared by both lists. A median of exactly 20.0 ms counts as missed, since main tests with >= and
// <.
const double kObiettivoMs = 20.0;
// An odd count gives a true middle: with 9 runs the median is the fifth value once sorted.
const int kRipetizioni = 9;
// The codes are split into ranges by these counts: 1 to 300 composites, 301 to 900 sub-exams, 901
// to 3000 singles. Their total must stay above composites plus sub-exams, or the remainder that
// picks the singles of a group would divide by zero.
const int kPrestazioni = 3000;
const int kComposte = 300;
const int kSottoesami = 600;
const int kGruppi = 300;
const int kMembri = 10;

// The searches in main are "e", "em" and "emo". "Emocromo" begins with all three, case aside, so
// keep it here if the longer searches are to have rows to find.
const char *const kParole[] = {"Esame", "Visita", "Emocromo", "Ecografia", "Elettrocardiogramma", "Radiografia",
                               "Dosaggio", "Spirometria", "Audiometria", "Glicemia", "Colesterolo", "Trigliceridi",
                               "Creatinina", "Azotemia", "Sideremia", "Transaminasi", "Bilirubina", "Ferritina",
                               "Urinocoltura", "Tampone", "Test", "Controllo", "Valutazione", "Ricerca", "Prova"};
const char *const kComplementi[] = {"completo", "semplice", "con contrasto", "dell'addome", "del torace", "urinario",
                                    "ematico", "da sforzo", "dinamico", "periodico", "preventivo", "oculare",
                                    "dermatologico", "cardiologico", "neurologico", "ortopedico", "di controllo",
                                    "tossicologico", "ergoftalmologico", "pneumologico"};

// Runs a query already prepared and bound. The values must be added again, in placeholder order,
// before each call, as positional binding starts over after exec.
bool esegui(QSqlQuery &q, QString *errore)
{
    if (q.exec())
        return true;
    *errore = q.lastError().text();
    return false;
}

// Replaces the services and adds the groups inside one transaction, which spares SQLite a commit
// for each of the thousands of inserts.
bool riempiArchivio(QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // The fixed seed gives the same catalogue at each run of a build, so its timings can be
    // compared.
    std::mt19937 caso(20240611);
    QList<int> branche;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT CodiceBrancaSiss FROM Branche WHERE CodiceBrancaSiss <> 99"));
        while (q.next())
            branche << q.value(0).toInt();
        // Code 0 gets three shares of the draw: with 27 branches read, 3 services in 30 on
        // average. It also keeps the list from being empty, which the index drawn below relies on.
        branche << 0 << 0 << 0;
    }
    db.transaction();
    QSqlQuery q(db);
    // Links go before the services they name, and the old services go before codes 1 to 3000 are
    // inserted again.
    q.exec(QStringLiteral("DELETE FROM \"Prestazioni Composte-Singole\""));
    q.exec(QStringLiteral("DELETE FROM Prestazioni"));
    q.prepare(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Abbreviazione, TipoPrestazione,"
                             " BrancaSiss, Tariffa) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int codice = 1; codice <= kPrestazioni; ++codice) {
        // Code 300 is the last "C", 301 the first "E", 900 the last "E" and 901 the first "S".
        const QString tipo = codice <= kComposte ? QStringLiteral("C")
                           : codice <= kComposte + kSottoesami ? QStringLiteral("E")
                                                               : QStringLiteral("S");
        const QString descrizione = QStringLiteral("%1 %2 %3").arg(scegli(kParole, caso), scegli(kComplementi, caso)).arg(codice);
        q.addBindValue(codice);
        // The longest text these words can give is 41 characters, so the cut never drops the code
        // that makes each description distinct.
        q.addBindValue(descrizione.left(50));
        q.addBindValue(descrizione.left(4).toUpper());
        q.addBindValue(tipo);
        q.addBindValue(branche[std::uniform_int_distribution<int>(0, int(branche.size()) - 1)(caso)]);
        q.addBindValue(qint64(std::uniform_int_distribution<int>(0, 2000)(caso)) * 500);
        if (!esegui(q, errore))
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola) VALUES (?, ?)"));
    for (int composta = 1; composta <= kComposte; ++composta)
        for (int i = 0; i < 4; ++i) {
            q.addBindValue(composta);
            q.addBindValue(kComposte + 1 + std::uniform_int_distribution<int>(0, kSottoesami - 1)(caso));
            if (!esegui(q, errore))
                return false;
        }
    QSqlQuery g(db);
    // A second query object, because both statements stay prepared while the loop alternates
    // between them.
    g.prepare(QStringLiteral("INSERT INTO \"Gruppi di Prestazioni\" (Descrizione, IDTipoGruppo) VALUES (?, ?)"));
    q.prepare(QStringLiteral("INSERT INTO \"Associazione Gruppi Prestazioni\" (IDGruppo, CodicePrestazione) VALUES (?, ?)"));
    for (int gruppo = 1; gruppo <= kGruppi; ++gruppo) {
        g.addBindValue(QStringLiteral("Gruppo %1").arg(gruppo));
        g.addBindValue(1 + gruppo % 2);
        if (!esegui(g, errore))
            return false;
        const int id = g.lastInsertId().toInt();
        // Even groups take composites, odd ones singles. Group 2 starts at 1 + 14 = 15 and group 1
        // at 901 + 13 = 914. Steps of 31 and 97 add up to 279 and 873 over ten members, less than
        // the 300 and 2100 codes available, so no code repeats within a group.
        for (int m = 0; m < kMembri; ++m) {
            q.addBindValue(id);
            // Singles and composites, never sub-exams; distinct in a group.
            q.addBindValue(gruppo % 2 == 0 ? 1 + (gruppo * 7 + m * 31) % kComposte
                                           : kComposte + kSottoesami + 1 + (gruppo * 13 + m * 97) % (kPrestazioni - kComposte - kSottoesami));
            if (!esegui(q, errore))
                return false;
        }
    }
    if (!db.commit()) {
        *errore = db.lastError().text();
        return false;
    }
    return true;
}

// Sorts its own copy; the list must not be empty.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Types the text into the search box and times the list's refresh.
double misura(QLineEdit *cerca, const QString &testo)
{
    QList<double> tempi;
    for (int i = 0; i < kRipetizioni; ++i) {
        // Emptied before the clock starts: setting the text already there would signal no change,
        // and the refresh caused by clearing must not be counted.
        cerca->clear();
        QElapsedTimer t;
        t.start();
        // No event loop runs here, so only work finished before setText returns is measured; a
        // refresh put off to a timer would escape the figure.
        cerca->setText(testo);
        tempi << t.nsecsElapsed() / 1e6;
    }
    return mediana(tempi);
}

} // namespace

// Exits with 0 if all six medians meet the target, 1 if any misses it, 2 if the archive could not
// be prepared.
int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;
    if (!riempiArchivio(&errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Catalogo: %d prestazioni (%d composte, %d sottoesami), %d gruppi da %d\n", kPrestazioni, kComposte,
                kSottoesami, kGruppi, kMembri);

    int falliti = 0;
    {
        TfrmPersonalizzaPrestazioni finestra(frmDatiStile->cnCartellaClinica());
        finestra.show();
        // Handles the pending show and layout events now, so that they do not weigh on the first
        // search.
        QApplication::processEvents();
        const QStringList testi{QStringLiteral("e"), QStringLiteral("em"), QStringLiteral("emo")};
        for (const QString &testo : testi) {
            const double ms = misura(finestra.edCerca, testo);
            falliti += ms >= kObiettivoMs;
            std::printf("Elenco prestazioni, \"%s\" (%d righe): %6.2f ms  (obiettivo < %.0f ms)%s\n", qPrintable(testo),
                        int(finestra.ModPrestazioni->rowCount()), ms, kObiettivoMs, ms < kObiettivoMs ? "" : "  NON RAGGIUNTO");
            RegistraMisura(Formatta("Elenco prestazioni, \"%s\" (mediana)", qPrintable(testo)), Formatta("%.2f ms", ms),
                           Formatta("< %.0f ms", kObiettivoMs), ms < kObiettivoMs);
        }
        // The page change and the group selection happen before the clock starts, so neither is
        // part of the figures.
        finestra.PageControl->setCurrentWidget(finestra.tsGruppi);
        finestra.SelezionaGruppo(kGruppi / 2);
        for (const QString &testo : testi) {
            const double ms = misura(finestra.edCercaDisponibili, testo);
            falliti += ms >= kObiettivoMs;
            std::printf("Prestazioni disponibili, \"%s\" (%d righe): %6.2f ms  (obiettivo < %.0f ms)%s\n", qPrintable(testo),
                        int(finestra.ModDisponibili->rowCount()), ms, kObiettivoMs, ms < kObiettivoMs ? "" : "  NON RAGGIUNTO");
            RegistraMisura(Formatta("Prestazioni disponibili, \"%s\" (mediana)", qPrintable(testo)),
                           Formatta("%.2f ms", ms), Formatta("< %.0f ms", kObiettivoMs), ms < kObiettivoMs);
        }
    }
    return falliti == 0 ? 0 : 1;
}
