// How fast the employees' situation and the health-surveillance protocol
// open, and how long the employees' printout takes, on a large archive.
//
// Builds a temporary archive of 100,000 patients spread over other client
// companies, plus one company of 3,000 employees in 10 departments of 10
// job roles each; every job role has 5 risks of 3 exams each (one exam of
// every risk disabled for half the job roles), every employee 6 visits.
// Opens the real windows offscreen and times, from creation to the grid
// holding its rows, the employees' situation and the protocol; then draws
// the employees' printout (table and cards) and writes it as PDF.
//
// Usage: bench_dipendenti [number of other patients]   (default 100000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "NomiItaliani.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "practice/protocollo/FrmProtocolloSorveglianza.h"
#include "practice/protocollo/FrmSituazioneDipendenti.h"
#include "practice/protocollo/SituazioneDipendenti.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Targets in milliseconds, compared with the medians. The one for the PDF applies separately to
// the table and to the cards.
const double kObiettivoSituazioneMs = 300.0;
const double kObiettivoPdfMs = 3000.0;
const double kObiettivoProtocolloMs = 100.0;
const int kRipetizioni = 5;
const int kDipendenti = 3000;
// 10 departments of 10 job roles make 100 roles, so the 3,000 employees come to 30 per role.
const int kReparti = 10;
const int kMansioniPerReparto = 10;
const int kRischi = 5;
const int kEsamiPerRischio = 3;
const int kVisitePerDipendente = 6;
const int kAltreAziende = 500;

// Expects a query already prepared and bound. On failure it leaves the database's message in
// errore, and the callers only have to give up.
bool esegui(QSqlQuery &q, QString *errore)
{
    if (q.exec())
        return true;
    *errore = q.lastError().text();
    return false;
}

// For the few thousand rows of companies, risks and job roles, where preparing the statement at
// each call costs little; patients and visits use queries prepared once. A failure returns an
// invalid QVariant, which toInt() turns into 0: that is why callers test for ids of 0 or less.
QVariant inserisci(QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!esegui(q, errore))
        return {};
    return q.lastInsertId();
}

// Returns the id of the company of the 3,000 employees, 0 on failure.
int riempiArchivio(int altriPazienti, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // Fixed seed, so that every execution with the same number of patients measures the same
    // archive. The order of the draws is part of the data.
    std::mt19937 caso(20260615);
    // Opened before the first insertion, so that SQLite does not commit the many thousands of rows
    // one at a time.
    db.transaction();

    QList<int> aziende;
    for (int i = 0; i < kAltreAziende; ++i) {
        const QVariant id = inserisci(db, QStringLiteral("INSERT INTO Aziende (RagioneSociale) VALUES (?)"),
                                      {scegli(kCognomi, caso) + QStringLiteral(" S.r.l.")}, errore);
        if (!id.isValid())
            return 0;
        aziende << id.toInt();
    }
    // This company is left out of the aziende list, from which the other patients draw theirs.
    // None of them can end up here, so the employees stay exactly kDipendenti, the number main
    // checks at the end.
    const int azienda = inserisci(db,
                                  QStringLiteral("INSERT INTO Aziende (RagioneSociale, IndirizzoSede, NumeroCivicoSede,"
                                                 " CAPSede) VALUES ('Metalmeccanica Romagnola S.p.A.', 'Via Emilia',"
                                                 " '100', '47121')"),
                                  {}, errore)
                            .toInt();
    if (azienda <= 0)
        return 0;

    // The risks and their exams (services of the seed catalogue, seed
    // periodicities with months).
    const int esami[] = {7, 8, 9, 10, 11};
    // Exams and periodicities are picked by turning around the two arrays at different steps. The
    // risk with r = 3 takes exams 10, 11 and 7 with periodicities 3, 4 and 5. Each exam thus falls
    // under three risks with different periodicities: exam 7 has 2, 5 and 7.
    const int periodicita[] = {2, 3, 4, 5, 7};
    // Ids of the EsamiRischi rows, indexed by risk and then by exam. The rows that enable or
    // disable an exam for a job role refer to them.
    QList<QList<int>> esamiRischi;
    for (int r = 0; r < kRischi; ++r) {
        const int rischio = inserisci(db, QStringLiteral("INSERT INTO Rischi (Codice, Descrizione) VALUES (?, ?)"),
                                      {QStringLiteral("R%1").arg(r + 1), QStringLiteral("Rischio professionale n. %1").arg(r + 1)},
                                      errore)
                                .toInt();
        if (rischio <= 0)
            return 0;
        QList<int> righe;
        for (int e = 0; e < kEsamiPerRischio; ++e) {
            const int id = inserisci(db,
                                     QStringLiteral("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita)"
                                                    " VALUES (?, ?, ?)"),
                                     {rischio, esami[(r + e) % 5], periodicita[(r * 2 + e) % 5]}, errore)
                               .toInt();
            if (id <= 0)
                return 0;
            righe << id;
        }
        esamiRischi << righe;
    }
    QList<QPair<int, int>> mansioni; // (department, job role)
    for (int d = 0; d < kReparti; ++d) {
        const int reparto = inserisci(db, QStringLiteral("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (?, ?)"),
                                      {azienda, QStringLiteral("Reparto %1").arg(d + 1)}, errore)
                                .toInt();
        for (int m = 0; m < kMansioniPerReparto; ++m) {
            const int mansione =
                inserisci(db, QStringLiteral("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, ?)"),
                          {reparto, QStringLiteral("Mansione %1.%2").arg(d + 1).arg(m + 1)}, errore)
                    .toInt();
            if (mansione <= 0)
                return 0;
            mansioni << qMakePair(reparto, mansione);
            // Every job role gets all five risks: 100 roles make 500 RischiMansioni rows and, with
            // three exams each, 1,500 rows of AbilitazioneEsamiRischi.
            for (int r = 0; r < kRischi; ++r) {
                const int rm = inserisci(db, QStringLiteral("INSERT INTO RischiMansioni (IDMansione, IDRischio) VALUES (?, ?)"),
                                         {mansione, r + 1}, errore)
                                   .toInt();
                // The first exam of each risk is disabled when m is odd, that is for roles 2, 4,
                // 6, 8 and 10 of a department: 250 rows of the 1,500. The same exam stays enabled
                // for that role through the two other risks that include it.
                for (int e = 0; e < kEsamiPerRischio; ++e)
                    if (!inserisci(db,
                                   QStringLiteral("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio,"
                                                  " Abilitato) VALUES (?, ?, ?)"),
                                   {rm, esamiRischi[r][e], (m % 2 == 1 && e == 0) ? 0 : 1}, errore)
                             .isValid())
                        return 0;
            }
        }
    }

    // Prepared once and reused by aggiungi for every patient, because these two tables receive the
    // bulk of the rows.
    QSqlQuery paziente(db);
    paziente.prepare(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, IDAzienda, IDReparto, IDMansione,"
                                    " DataUltimaVisita, TDP) VALUES (?, ?, ?, ?, ?, ?, 1)"));
    QSqlQuery visita(db);
    visita.prepare(QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita, IDPeriodicitaVisita, IDIdoneita,"
                                  " IdoneitaPrescrizioni) VALUES (?, ?, ?, ?, ?)"));
    const QDate inizio(2015, 1, 1);
    // Adds one patient and the given number of visits. The dates are drawn before anything is
    // written, because the patient's row carries the date of the last visit while the visits need
    // the id of that row.
    const auto aggiungi = [&](int idAzienda, int reparto, int mansione, int visite) {
        QDate data = inizio.addDays(int(caso() % 365));
        QList<QDate> date;
        for (int v = 0; v < visite; ++v) {
            date << data;
            // Visits are 150 to 449 days apart, so the dates always grow and the last in the list
            // is the latest. Starting within 2015, six visits end by 2022-02-22 at the latest.
            data = data.addDays(150 + int(caso() % 300));
        }
        const bool maschio = caso() % 2 == 0;
        paziente.addBindValue(scegli(kCognomi, caso));
        paziente.addBindValue(maschio ? scegli(kNomiMaschili, caso) : scegli(kNomiFemminili, caso));
        paziente.addBindValue(idAzienda);
        paziente.addBindValue(reparto);
        paziente.addBindValue(mansione);
        // A patient without visits gets a null date; calling last() on an empty list is not
        // allowed.
        paziente.addBindValue(date.isEmpty() ? QVariant() : QVariant(date.last().toString(QStringLiteral("yyyy-MM-dd"))));
        if (!esegui(paziente, errore))
            return false;
        // Read right after the insertion, before the visits add rows of their own on the same
        // connection.
        const int id = paziente.lastInsertId().toInt();
        for (const QDate &d : std::as_const(date)) {
            // From 1 to 4; only value 2 comes with a prescription text, so about a quarter of the
            // visits have one.
            const int idoneita = int(caso() % 4) + 1;
            visita.addBindValue(id);
            visita.addBindValue(d.toString(QStringLiteral("yyyy-MM-dd")));
            visita.addBindValue(int(caso() % 8)); // 0: a preventive visit, no periodicity row
            visita.addBindValue(idoneita);
            visita.addBindValue(idoneita == 2 ? QStringLiteral("Evitare la movimentazione manuale di carichi superiori a 15 kg")
                                              : QString());
            if (!esegui(visita, errore))
                return false;
        }
        return true;
    };
    // The other patients have 0 to 2 visits, one on average, and 0 as department and job role.
    for (int i = 0; i < altriPazienti; ++i)
        if (!aggiungi(aziende.at(int(caso() % aziende.size())), 0, 0, int(caso() % 3)))
            return 0;
    for (int i = 0; i < kDipendenti; ++i) {
        // Roles are handed out in turn: employees 0, 100 and 200 share the first one. The even
        // spread does not depend on the random draws.
        const auto &[reparto, mansione] = mansioni.at(i % mansioni.size());
        if (!aggiungi(azienda, reparto, mansione, kVisitePerDipendente))
            return 0;
    }
    ConcludiRiempimento(db);
    return azienda;
}

// The comparison is strict, so a median of exactly 300 ms misses a target of 300. The result goes
// to the console and to RegistraMisura, and is returned so that main can combine it with the
// others.
bool stampa(const char *cosa, double ms, double obiettivo)
{
    const bool ok = ms < obiettivo;
    std::printf("%-44s %10.1f %14s  %s\n", cosa, ms, qPrintable(QStringLiteral("< %1").arg(obiettivo)),
                ok ? "rispettato" : "NON rispettato");
    RegistraMisura(cosa, Formatta("%.1f ms", ms), Formatta("< %.0f ms", obiettivo), ok);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    const int altri = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QString errore;
    // The archive must exist before riempiArchivio asks for its connection. From here on 2 is the
    // exit code of a run that could not be completed, while 1 means a missed target.
    if (!ambiente.CreaArchivio())
        return 2;

    QElapsedTimer t;
    t.start();
    const int azienda = riempiArchivio(altri, &errore);
    if (azienda <= 0) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d pazienti di altre aziende e %d dipendenti (%d visite ciascuno) creati in %.1f s\n", altri,
                kDipendenti, kVisitePerDipendente, t.elapsed() / 1000.0);
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();

    std::vector<double> situazione, lettura, protocollo, pdfTabella, pdfSchede;
    int righeSituazione = 0, righeProtocollo = 0, pagineTabella = 0, pagineSchede = 0;
    // Each measure has its own block, so that its object or window is destroyed before the next
    // clock starts.
    for (int r = 0; r < kRipetizioni; ++r) {
        {
            QElapsedTimer c;
            c.start();
            // The reading alone, done on a separate object. The window's time below is taken whole
            // and nothing is subtracted from it.
            SituazioneDipendenti s;
            if (!s.Carica(db, azienda, &errore)) {
                std::fprintf(stderr, "lettura non riuscita: %s\n", qPrintable(errore));
                return 2;
            }
            lettura.push_back(c.nsecsElapsed() / 1e6);
        }
        {
            QElapsedTimer c;
            c.start();
            TfrmSituazioneDipendenti f(db, azienda);
            f.show();
            // Pending events are handled while the clock is running, so work that showing the
            // window has put in the queue counts towards the opening time.
            QCoreApplication::processEvents();
            righeSituazione = f.modello()->rowCount();
            situazione.push_back(c.nsecsElapsed() / 1e6);

            for (int pagina : {int(TfrmSituazioneDipendenti::pagTabella), int(TfrmSituazioneDipendenti::pagSchede)}) {
                f.Livelli->setCurrentIndex(pagina);
                const QString file = ambiente.radice() + QStringLiteral("/dipendenti%1.pdf").arg(pagina);
                // Restarted after the change of page, which is therefore not counted. The time
                // covers drawing the report and writing the file.
                c.restart();
                // A new writer for each printout, so that numeroPagine() counts the pages of that
                // one only.
                TReportWriter writer;
                f.Disegna(writer);
                if (!SalvaReportPDF(writer, file)) {
                    std::fprintf(stderr, "PDF non scritto\n");
                    return 2;
                }
                (pagina == TfrmSituazioneDipendenti::pagTabella ? pdfTabella : pdfSchede).push_back(c.nsecsElapsed() / 1e6);
                (pagina == TfrmSituazioneDipendenti::pagTabella ? pagineTabella : pagineSchede) = writer.numeroPagine();
            }
        }
        {
            QElapsedTimer c;
            c.start();
            TfrmProtocolloSorveglianza f(db, azienda);
            f.show();
            QCoreApplication::processEvents();
            // Read after the events have been handled, as for the other window, and before the
            // clock stops.
            righeProtocollo = int(f.righe().size());
            protocollo.push_back(c.nsecsElapsed() / 1e6);
        }
    }
    // A grid with missing rows would open faster and give a flattering figure, so the medians are
    // not printed unless the last repetition listed every employee.
    if (righeSituazione != kDipendenti) {
        std::fprintf(stderr, "dipendenti elencati: %d invece di %d\n", righeSituazione, kDipendenti);
        return 2;
    }

    std::printf("\nMediane di %d ripetizioni (situazione: %d righe; protocollo: %d righe; stampa: %d pagine"
                " in tabella, %d a schede)\n",
                kRipetizioni, righeSituazione, righeProtocollo, pagineTabella, pagineSchede);
    std::printf("%-44s %10s %14s\n", "", "ms", "obiettivo (ms)");
    // Shown for information: it has no target and does not affect the exit code.
    std::printf("%-44s %10.1f\n", "  di cui lettura dall'archivio", mediana(lettura));
    bool ok = stampa("Situazione dipendenti: apertura fino alle righe", mediana(situazione), kObiettivoSituazioneMs);
    // stampa stands before && ok on purpose: the other way round, a first missed target would keep
    // the remaining measures from being printed and recorded.
    ok = stampa("Situazione dipendenti: PDF della tabella", mediana(pdfTabella), kObiettivoPdfMs) && ok;
    ok = stampa("Situazione dipendenti: PDF delle schede", mediana(pdfSchede), kObiettivoPdfMs) && ok;
    ok = stampa("Protocollo di sorveglianza: apertura", mediana(protocollo), kObiettivoProtocolloMs) && ok;
    std::printf("Obiettivi %s\n", ok ? "rispettati" : "NON rispettati");

    // Lets go of this handle on the connection: Qt wants no copies of a QSqlDatabase left in use
    // when its connection is removed.
    db = QSqlDatabase();
    return ok ? 0 : 1;
}
