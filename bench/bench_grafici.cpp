// How fast the charts come up and go to paper: each visit chart from its
// button in the visits list to drawn, the outcome monitoring window of a
// composite exam, and a chart printed to a PDF file.
//
// Builds a temporary archive with one patient who has 300 visits (weight,
// height, pressures, heart rate) and 300 outcomes of a composite exam with
// 20 numeric sub-exams, each with its reference range (6,000 values). Every
// figure is the median over several runs.
//
// Usage: bench_grafici [runs]

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/StampaGrafico.h"
#include "platform/Stampanti.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/Esiti.h"
#include "record/esiti/FrmMonitoraggioEsiti.h"
#include "record/visite/FrmGraficoVisite.h"
#include "record/visite/FrmVisite.h"

#include <QApplication>
#include <QChart>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <random>

namespace {

// Fills one patient's record, opens the visits list in an MDI area and drives the real windows
// through their buttons. The steps build on each other: riempi must write patient 1 before that
// patient is made current, and the list must exist before its chart buttons can be clicked. Each
// figure comes from misura, which times a lambda over several runs, and goes out through riga,
// which prints it beside its target and records it. A missed target is only reported; it does not
// change the exit code.
constexpr int kVisite = 300;
constexpr int kEsiti = 300;
constexpr int kSottoesami = 20;
constexpr qint64 kComposto = 95000;

// Runs a prepared query whose values are already bound. The error text is written only on failure,
// so callers can return at once and leave the message to main.
bool esegui(QSqlQuery &q, QString *errore)
{
    if (q.exec())
        return true;
    *errore = q.lastError().text();
    return false;
}

bool riempi(QSqlDatabase &db, QString *errore)
{
    // The fixed seed gives the same draws on every run of the same build, so figures from two runs
    // compare the same data.
    std::mt19937 caso(20261213);
    std::uniform_int_distribution<int> d(0, 1000);
    // One transaction holds all 6,662 inserts; committing each row by itself would make the
    // filling far slower.
    db.transaction();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP)"
                               " VALUES (1, 'Mario', 'Rossi', 1, '1970-04-12', 1)"))) {
        *errore = q.lastError().text();
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita, Peso, Altezza, PressioneArteriosaMin,"
                             " PressioneArteriosaMax, FrequenzaCardiaca, IDPosizionePressione, IDBraccio)"
                             " VALUES (1, ?, ?, 176, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kVisite; ++i) {
        // Values are bound by position, so these calls must keep the order of the question marks.
        // Visits fall 25 days apart, from 2000-01-10 to 2020-06-28 for i = 299.
        q.addBindValue(QDate(2000, 1, 10).addDays(25 * i).toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(68 + d(caso) % 15);
        // The two pressures cannot cross: the minimum stays within 70-89 and the maximum within
        // 115-144.
        q.addBindValue(70 + d(caso) % 20);
        q.addBindValue(115 + d(caso) % 30);
        q.addBindValue(55 + d(caso) % 40);
        q.addBindValue(d(caso) % 3);
        q.addBindValue(d(caso) % 2);
        if (!esegui(q, errore))
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria,"
                             " TipoValore, IDUDM) VALUES (?, ?, ?, 1, 'N', ?)"));
    q.addBindValue(kComposto);
    q.addBindValue(QStringLiteral("Profilo ematochimico"));
    q.addBindValue(QStringLiteral("C"));
    // An empty QVariant binds NULL: the composite exam itself has no unit, while its sub-exams get
    // one below.
    q.addBindValue(QVariant());
    if (!esegui(q, errore))
        return false;
    QSqlQuery c(db);
    c.prepare(QStringLiteral("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola)"
                             " VALUES (?, ?)"));
    QSqlQuery r(db);
    r.prepare(QStringLiteral("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta,"
                             " TipoIntervallo, ValoreMin, ValoreMax) VALUES (?, 'E', 1, 'M', 40, 60)"));
    // Sub-exams take the codes right after the composite one, 95001 to 95020. Each needs three
    // rows: the exam, its link to the composite and its reference range.
    for (int s = 1; s <= kSottoesami; ++s) {
        q.addBindValue(kComposto + s);
        q.addBindValue(QStringLiteral("Parametro %1").arg(s));
        q.addBindValue(QStringLiteral("S"));
        // Spreads the sub-exams over units 1 to 4: s = 1 gives 2, s = 3 gives 4, s = 4 gives 1.
        q.addBindValue(1 + s % 4);
        c.addBindValue(kComposto);
        c.addBindValue(kComposto + s);
        r.addBindValue(kComposto + s);
        if (!esegui(q, errore) || !esegui(c, errore) || !esegui(r, errore))
            return false;
    }
    QSqlQuery e(db);
    e.prepare(QStringLiteral("INSERT INTO \"Esiti Generici\" (CodicePrestazione, DataEsito, IDPaziente)"
                             " VALUES (?, ?, 1)"));
    QSqlQuery v(db);
    v.prepare(QStringLiteral("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico)"
                             " VALUES (?, ?, ?)"));
    for (int i = 0; i < kEsiti; ++i) {
        e.addBindValue(kComposto);
        e.addBindValue(QDate(2000, 1, 12).addDays(25 * i).toString(QStringLiteral("yyyy-MM-dd")));
        if (!esegui(e, errore))
            return false;
        // The key must be read before the values are inserted, because each of them refers to its
        // outcome through it.
        const qint64 id = e.lastInsertId().toLongLong();
        for (int s = 1; s <= kSottoesami; ++s) {
            v.addBindValue(id);
            v.addBindValue(kComposto + s);
            // Gives 35 to about 65.3 against a range of 40-60, so values fall inside, below and
            // above it: a draw of 100 gives 38.0, one of 900 gives 62.3.
            v.addBindValue(35 + d(caso) / 33.0);
            if (!esegui(v, errore))
                return false;
        }
    }
    if (!ConcludiRiempimento(db)) {
        *errore = QStringLiteral("commit non riuscito");
        return false;
    }
    return true;
}

// Times everything f does, including the destruction of its local objects, so work that should not
// count belongs outside the lambda. prove must be at least 1, or there is no sample to take a
// median from.
template <class F> double misura(int prove, F &&f)
{
    std::vector<double> tempi;
    for (int i = 0; i < prove; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        tempi.push_back(t.nsecsElapsed() / 1e6);
    }
    return mediana(tempi);
}

// The comparison uses the unrounded time and is strict: 149.6 ms against 150 prints as 150 yet
// counts as reached, while exactly 150 does not.
void riga(const std::string &cosa, double ms, double obiettivo)
{
    std::printf("%s: %.0f ms (obiettivo < %.0f ms)%s\n", cosa.c_str(), ms, obiettivo,
                ms < obiettivo ? "" : "  NON RAGGIUNTO");
    RegistraMisura(cosa, Formatta("%.0f ms", ms), Formatta("< %.0f ms", obiettivo), ms < obiettivo);
}

} // namespace

int main(int argc, char *argv[])
{
    // Zero, a negative number or text that atoi reads as 0 becomes one run, which keeps the
    // samples from being empty.
    const int prove = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    AmbienteBench ambiente(argc, argv);
    if (!ambiente.CreaArchivio())
        return 2;
    CollegaCartellaClinica();
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QString errore;
    if (!riempi(db, &errore)) {
        std::fprintf(stderr, "riempimento non riuscito: %s\n", qPrintable(errore));
        return 2;
    }
    if (!ImpostaPazienteCorrente(1)) {
        std::fprintf(stderr, "paziente non impostato\n");
        return 2;
    }

    QMdiArea mdi;
    mdi.resize(1280, 900);
    mdi.show();
    auto *lista = new TfrmVisite;
    mdi.addSubWindow(lista)->show();
    QCoreApplication::processEvents();

    // From the click to the chart drawn; the window is closed afterwards.
    const auto grafico = [&](QPushButton *pulsante) {
        return misura(prove, [&] {
            pulsante->click();
            // In creation order the last subwindow is the one the click has just opened, so the
            // button must add its window before click() returns.
            QMdiSubWindow *sub = mdi.subWindowList(QMdiArea::CreationOrder).constLast();
            // grab() renders the window at once into a pixmap; without it the drawing would wait
            // for the event loop. Closing the window is part of the measured time too, and keeps
            // charts from piling up between runs.
            sub->grab();
            sub->close();
            QCoreApplication::processEvents();
        });
    };
    const double peso = grafico(lista->SBPeso);
    const double pressione = grafico(lista->SBPressione);
    const double frequenza = grafico(lista->SBFrequenza);
    riga(Formatta("Grafico del peso, %d visite", kVisite), peso, 150);
    riga(Formatta("Grafico della pressione, %d visite", kVisite), pressione, 150);
    riga(Formatta("Grafico della frequenza cardiaca, %d visite", kVisite), frequenza, 150);

    qint64 ultimo = 0;
    {
        QSqlQuery q(db);
        // The highest key belongs to the latest outcome, since riempi inserts them in date order.
        // The inner block ends the query before the next window is opened.
        if (q.exec(QStringLiteral("SELECT MAX(IDEsitoGen) FROM \"Esiti Generici\"")) && q.next())
            ultimo = q.value(0).toLongLong();
    }
    int righe = 0;
    const double monitoraggio = misura(prove, [&] {
        // A new window for each run, so its construction and destruction are both counted. The
        // fields have to be set before show(), as they say which exam to monitor.
        TfrmMonitoraggioEsiti f;
        f.IDEsitoGen = ultimo;
        f.CodicePrestazione = kComposto;
        f.IDCategoria = 1;
        f.DescrizionePrestazione = QStringLiteral("Profilo ematochimico");
        f.TipoValore = QStringLiteral("N");
        f.TipoPrestazione = QStringLiteral("C");
        f.show();
        f.grab();
        // Kept from the last run, both for the label below and for the final check on the number
        // of outcomes.
        righe = f.modello()->rowCount();
    });
    riga(Formatta("Monitoraggio di %d esiti con %d sottoesami (%d valori)", righe, kSottoesami, righe * kSottoesami),
         monitoraggio, 500);

    // A chart to a PDF file through the printer.
    const QString pdf = ambiente.radice() + QStringLiteral("/grafico.pdf");
    SimulaStampanti({QStringLiteral("PDF")});
    // Each printer made here writes to the same PDF path. The lambda holds pdf by reference, so
    // the string must outlive any call to the factory.
    ImpostaFabbricaStampante([&](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    // The chart is opened once, outside the timing, and stays open: the figure covers printing
    // alone.
    lista->SBPeso->click();
    auto *finestra = qobject_cast<TfrmGraficoVisite *>(mdi.subWindowList(QMdiArea::CreationOrder).constLast()->widget());
    bool riuscita = finestra != nullptr;
    const double stampa = misura(prove, [&] {
        // The test on riuscita comes first, so a null finestra is never dereferenced. After one
        // failure the remaining runs print nothing and their times mean little, but the exit code
        // becomes 1.
        riuscita = riuscita && StampaGrafico(finestra->grafico, finestra->TitoloStampa(), QString());
    });
    riga("Grafico del peso in PDF", stampa, 300);
    // 0 needs every print to succeed and the monitoring window to list all 300 outcomes; failures
    // while setting up have already returned 2.
    return riuscita && righe == kEsiti ? 0 : 1;
}
