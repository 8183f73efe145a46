// How fast the companies list answers a typed prefix on a large archive.
//
// Builds a temporary archive of client companies (names made of common
// Italian surnames and trades, registered offices in real municipalities),
// opens the real companies list offscreen and times, for prefixes of one,
// two and three letters, the time from typing the prefix to the list
// holding its first rows.
//
// Usage: bench_aziende [number of companies]   (default 10000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "NomiItaliani.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/FrmAziende.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const double kObiettivoMs = 20.0;
// Seven prefixes typed seven times give 49 timings for each length. The count is odd, so the
// median is a time that was really measured.
const int kRipetizioni = 7;

const char *const kAttivita[] = {
    "Costruzioni", "Trasporti", "Impresa Edile", "Officina", "Carpenteria", "Autofficina", "Falegnameria",
    "Studio", "Panificio", "Lavanderia", "Tipografia", "Ceramiche", "Metalmeccanica", "Elettroimpianti",
};
// Endings put after the name. Some are not legal forms ("di", "e Figli"), so the names vary in
// shape as well as in length.
const char *const kForme[] = {"S.r.l.", "S.p.A.", "S.n.c.", "& C. S.a.s.", "Srl", "di", "e Figli", "Società Cooperativa"};

// Inserts the companies in one transaction, each with a registered office drawn from the
// municipalities read first. On a failed insert it rolls back and leaves the reason in `errore`.
bool riempiArchivio(int quante, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QList<int> comuni;
    {
        QSqlQuery q(db);
        // Municipalities are read from the attached Standards database, leaving out the suppressed
        // and the foreign ones.
        if (!q.exec(QStringLiteral("SELECT IDComune FROM Standards.Comuni WHERE Soppresso = 0 AND Estero = 0"))) {
            *errore = q.lastError().text();
            return false;
        }
        while (q.next())
            comuni << q.value(0).toInt();
    }
    // Without this check the draw of a municipality would have the range 0 to -1.
    if (comuni.isEmpty()) {
        *errore = QStringLiteral("nessun comune nell'archivio");
        return false;
    }

    std::mt19937 caso(20260615);
    db.transaction();
    QSqlQuery q(db);
    // Eight columns but seven bound values: the billing municipality is the constant 0.
    q.prepare(QStringLiteral(
        "INSERT INTO Aziende (RagioneSociale, PIVA, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede,"
        " IDComuneFatturazione, ChiaveRagioneSociale) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"));
    for (int i = 0; i < quante; ++i) {
        // Half named after the owner ("Rossi S.r.l."), half after the trade
        // ("Costruzioni Rossi S.p.A.").
        QString nome = scegli(kCognomi, caso);
        if (caso() % 2)
            nome = scegli(kAttivita, caso) + QLatin1Char(' ') + nome;
        nome += QLatin1Char(' ') + scegli(kForme, caso);
        q.addBindValue(nome);
        // Padded with zeros to eleven digits: 123456789 becomes "00123456789".
        q.addBindValue(QStringLiteral("%1").arg(qulonglong(caso() % 100000000000ULL), 11, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Via ") + scegli(kCognomi, caso));
        q.addBindValue(QString::number(caso() % 200 + 1));
        q.addBindValue(QStringLiteral("%1").arg(caso() % 99999, 5, 10, QLatin1Char('0')));
        q.addBindValue(comuni.at(std::uniform_int_distribution<int>(0, int(comuni.size()) - 1)(caso)));
        // The key comes from the finished name, so it must be computed after the trade and the
        // ending have been added.
        q.addBindValue(ChiaveAzienda(nome));
        if (!q.exec()) {
            *errore = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    ConcludiRiempimento(db);
    return true;
}

// The result for one prefix length, kept until the table is printed after all the measuring.
struct Misura {
    int lettere;
    double medianaMs;
    double massimoMs;
};

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    // Text that is not a number gives 0: the archive then has no companies and the run ends at the
    // first prefix without rows.
    const int quante = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;

    QElapsedTimer t;
    t.start();
    if (!riempiArchivio(quante, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d aziende create in %.1f s\n", quante, t.elapsed() / 1000.0);

    t.restart();
    auto *lista = new TfrmAziende;
    lista->show();
    // Lets the window handle its pending show and paint events, so that the opening time includes
    // them.
    QCoreApplication::processEvents();
    std::printf("Apertura dell'elenco (tutte le aziende): %.1f ms, %d righe lette\n", t.nsecsElapsed() / 1e6,
                lista->modello()->rowCount());

    // Prefixes as users type them: the start of owners' names and of trades.
    const QStringList prefissi{QStringLiteral("Rossi"), QStringLiteral("Costruzioni"), QStringLiteral("Bianchi"),
                               QStringLiteral("Trasporti"), QStringLiteral("D'Amico"), QStringLiteral("Ferrari"),
                               QStringLiteral("Èdil")};
    QList<Misura> misure;
    bool entroObiettivo = true;
    for (int lettere = 1; lettere <= 3; ++lettere) {
        std::vector<double> tempi;
        for (int r = 0; r < kRipetizioni; ++r) {
            for (const QString &p : prefissi) {
                // Emptied before the clock starts: each search begins from the same state, and the
                // cost of going back to the whole list is not counted.
                lista->txtCerca->clear();
                QElapsedTimer c;
                c.start();
                // "D'Amico" is typed as "D", "D'" and "D'A", so the apostrophe is searched too.
                lista->txtCerca->setText(p.left(lettere));
                // Read with no event processing after setText(), so the time covers the work that
                // the change of text sets off directly.
                const int n = lista->modello()->rowCount();
                tempi.push_back(c.nsecsElapsed() / 1e6);
                // No surname or trade in the lists starts with "È", so that prefix may find
                // nothing. For the others an empty list would make the timing meaningless, and the
                // run stops; a very small archive can end this way too.
                if (n == 0 && p != QStringLiteral("Èdil")) {
                    std::fprintf(stderr, "nessuna riga per \"%s\"\n", qPrintable(p.left(lettere)));
                    return 2;
                }
            }
        }
        const Misura m{lettere, mediana(tempi), *std::max_element(tempi.begin(), tempi.end())};
        // Every length must meet the target with its median. The maximum is printed but does not
        // count.
        entroObiettivo = entroObiettivo && m.medianaMs < kObiettivoMs;
        misure << m;
    }

    std::printf("\nRicerca per inizio del nome (mediana di %d battute per lunghezza, %d prefissi x %d ripetizioni)\n",
                kRipetizioni * int(prefissi.size()), int(prefissi.size()), kRipetizioni);
    std::printf("%8s %14s %14s %14s\n", "lettere", "mediana (ms)", "massimo (ms)", "obiettivo (ms)");
    for (const Misura &m : std::as_const(misure)) {
        std::printf("%8d %14.2f %14.2f %14s\n", m.lettere, m.medianaMs, m.massimoMs,
                    qPrintable(QStringLiteral("< %1").arg(kObiettivoMs)));
        RegistraMisura(Formatta("ricerca per inizio del nome, %d %s (mediana)", m.lettere,
                                m.lettere == 1 ? "lettera" : "lettere"),
                       Formatta("%.2f ms", m.medianaMs), Formatta("< %.0f ms", kObiettivoMs),
                       m.medianaMs < kObiettivoMs);
    }
    std::printf("Obiettivo: ricerca < %.0f ms %s\n", kObiettivoMs, entroObiettivo ? "rispettato" : "NON rispettato");

    // The window must go before `ambiente`, which closes the connections and the application on
    // leaving main.
    delete lista;
    // 0 when the target is met, 1 when it is missed; 2, returned earlier, means that nothing valid
    // was measured.
    return entroObiettivo ? 0 : 1;
}
