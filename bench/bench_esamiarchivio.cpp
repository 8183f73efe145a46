// How fast the "Esami" window answers on a large archive: opening it on a
// worker with thousands of outcomes (every summary computed), changing its
// filter, and "Apri" + "Conferma" of an unchanged outcome until the list is
// back on its row; then, with another workstation writing on a connection
// of its own, how long the window holds the program at each look of the
// archive's observer that finds a commit: writes that touch nothing the
// window shows (other workers' outcomes and visits, deadlines), and an edit
// of one of the big worker's values. Beside them, the time sqlite3 itself
// takes for the list query, to tell the database's share from the window's.
//
// Builds a temporary archive of many workers with 50 outcomes each over five
// visits, plus one worker with 5,000 outcomes over 250 visits: 60% single
// laboratory exams with a value and 2-4 reference rows, 15% composites of
// 6-20 components, 25% instrumental, specialist and other exams, some with
// media rows. The editor is driven through its opener without a modal wait:
// it is built on the row, confirmed and dropped, then the window refreshes
// that row as after the real dialog. Each figure is the median of several
// runs.
//
// Usage: bench_esamiarchivio [number of workers]   (default 10000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/PazienteCorrente.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/Esiti.h"
#include "record/esiti/FrmInserimentoEsiti.h"
#include "record/esiti/FrmRichiesteAccertamenti.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Upper limits, in milliseconds, for the five medians. Each must be strictly below its own for
// main to return 0.
const double kObiettivoAperturaMs = 250.0;
const double kObiettivoFiltroMs = 150.0;
const double kObiettivoApriMs = 100.0;
const double kObiettivoEstraneeMs = 30.0;
const double kObiettivoModificaAltroveMs = 100.0;
// Opening, "Apri" and the edit made elsewhere give up to seven figures each. The filter and the
// unrelated writes give twice as many, fourteen.
const int kRipetizioni = 7;
// Ten outcomes a visit for an ordinary worker (50 over 5), twenty for the big one (5000 over 250).
const int kEsitiPerLavoratore = 50;
const int kVisitePerLavoratore = 5;
const int kEsitiGrande = 5000;
const int kVisiteGrande = 250;
// Sizes of the three lists in Catalogo. Riempitore::esiti also uses them as the modulus when it
// draws an exam, so creaCatalogo must fill each list with exactly this many codes.
const int kSingole = 300;
const int kComposte = 40;
const int kAltre = 60;

// The list query of the window (LeggiEsitiGenerici) with the visits' table
// present, for sqlite3 itself.
const char *const kSqlLista =
    "SELECT V.DataVisita, EG.IDEsitoGen, EG.IDRichiesta, EG.CodicePrestazione, EG.DataPrescrizione,"
    " EG.DataEsito, EG.DataEsecuzione, EG.IDPaziente, EG.IDVisita, EG.EsitoNormale,"
    " P.Descrizione, P.IDCategoria, C.DescrizioneBreve, P.TipoPrestazione, P.TipoValore, P.IDUDM,"
    " P.IDGruppoEnumerativo, L.ValoreNumerico, L.ValoreAltro, L.IDValoreEnumerativo"
    " FROM \"Esiti Generici\" AS EG"
    " JOIN Prestazioni AS P ON P.CodicePrestazione = EG.CodicePrestazione"
    " JOIN Visite AS V ON V.IDVisita = EG.IDVisita"
    " LEFT JOIN Lookups.ListaCategoriePrestazioni AS C ON C.IDCategoria = P.IDCategoria"
    " LEFT JOIN \"Esiti Laboratorio\" AS L ON P.TipoPrestazione <> 'C' AND L.IDEsitoLab ="
    " (SELECT MIN(IDEsitoLab) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = EG.IDEsitoGen)"
    " WHERE EG.IDPaziente = %1 AND EG.IDVisita IS NOT NULL AND (%2 = 0 OR P.IDCategoria = %2)"
    " ORDER BY EG.DataEsito IS NULL, EG.DataEsito DESC, EG.IDEsitoGen DESC";

// Sorts its own copy and takes the element at size / 2: the middle one of 7, the upper of the two
// middle ones (index 7) of 14. An empty list gives 0, which would pass as below any target, so
// callers whose list may be empty have to check that first.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Codes of the exams created for the benchmark, by kind. The lists composte and componentiComposta
// run in parallel: the same index means the same composite.
struct Catalogo {
    QList<qint64> singole;
    QList<qint64> composte;
    QList<int> componentiComposta;  // how many components each composite has
    QList<qint64> altre;
};

// Writes the archive through five inserts prepared once and reused for every row. The order is
// prepara, then creaCatalogo, then for each worker paziente followed by esiti, which needs the id
// and the filled catalogue. It opens and closes no transaction: that is up to the caller.
class Riempitore
{
public:
    // The fixed seed gives the same archive at each run with the same number of workers.
    explicit Riempitore(const QSqlDatabase &db) : m_db(db), m_caso(20260615) {}

    // Text of the failed statement, set by esegui and by the first query of creaCatalogo. It stays
    // empty when prepara fails, so riempiArchivio puts a text of its own in that case.
    QString errore;

    // Runs a query whose values are already bound. On failure the SQL goes into errore beside the
    // driver's message, because the same few inserts run many thousands of times and the message
    // alone may not tell which one it was.
    bool esegui(QSqlQuery &q)
    {
        if (q.exec())
            return true;
        errore = q.lastError().text() + QStringLiteral(" (") + q.lastQuery() + QLatin1Char(')');
        return false;
    }
    bool esegui(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (q.exec(sql))
            return true;
        errore = q.lastError().text() + QStringLiteral(" (") + sql + QLatin1Char(')');
        return false;
    }

    bool prepara()
    {
        // A default-built QSqlQuery is not tied to m_db, so each one is created again on this
        // connection before it is prepared.
        m_paziente = QSqlQuery(m_db);
        m_visita = QSqlQuery(m_db);
        m_esito = QSqlQuery(m_db);
        m_lab = QSqlQuery(m_db);
        m_mm = QSqlQuery(m_db);
        return m_paziente.prepare(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, Maschio, data_nascita, TDP)"
                                                 " VALUES (?, ?, ?, ?, 1)"))
            && m_visita.prepare(QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita) VALUES (?, ?)"))
            && m_esito.prepare(QStringLiteral("INSERT INTO \"Esiti Generici\" (IDRichiesta, CodicePrestazione,"
                                              " DataPrescrizione, DataEsito, IDPaziente, IDVisita, EsitoNormale,"
                                              " DataEsecuzione) VALUES (0, ?, ?, ?, ?, ?, ?, ?)"))
            && m_lab.prepare(QStringLiteral("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione,"
                                            " ValoreNumerico) VALUES (?, ?, ?)"))
            && m_mm.prepare(QStringLiteral("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (?, ?)"));
    }

    // The exams the outcomes refer to, with codes above those of the seed
    // catalogue.
    bool creaCatalogo(Catalogo &cat)
    {
        QSqlQuery m(m_db);
        // MAX over an empty table gives NULL, which COALESCE turns into 0, so the first code is
        // then 1000.
        if (!m.exec(QStringLiteral("SELECT COALESCE(MAX(CodicePrestazione), 0) FROM Prestazioni")) || !m.next()) {
            errore = m.lastError().text();
            return false;
        }
        // The counter runs on through the three loops below, so the 400 exams get consecutive
        // codes and none of them meets an existing one.
        qint64 codice = m.value(0).toLongLong() + 1000;
        QSqlQuery p(m_db);
        p.prepare(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria,"
                                 " TipoValore, IDUDM) VALUES (?, ?, ?, ?, ?, ?)"));
        QSqlQuery r(m_db);
        r.prepare(QStringLiteral("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, EtaMin,"
                                 " EtaMax, TipoIntervallo, ValoreMin, ValoreMax, IDValoreEnumerativo)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        QSqlQuery cs(m_db);
        cs.prepare(QStringLiteral("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola)"
                                  " VALUES (?, ?)"));
        // Both lambdas bind by position, so the order of the calls must stay that of the columns
        // in the INSERT. An empty QVariant, as for the unit of composites, is written as NULL.
        const auto prestazione = [&](qint64 c, const QString &descr, const char *tipo, int categoria,
                                     const char *tipoValore, QVariant udm) {
            p.addBindValue(c);
            p.addBindValue(descr);
            p.addBindValue(QString::fromLatin1(tipo));
            p.addBindValue(categoria);
            p.addBindValue(QString::fromLatin1(tipoValore));
            p.addBindValue(udm);
            return esegui(p);
        };
        const auto riferimento = [&](qint64 c, const char *sesso, int classe, QVariant etaMin, QVariant etaMax,
                                     const char *tipo, double minimo, double massimo) {
            r.addBindValue(c);
            r.addBindValue(QString::fromLatin1(sesso));
            r.addBindValue(classe);
            r.addBindValue(etaMin);
            r.addBindValue(etaMax);
            r.addBindValue(QString::fromLatin1(tipo));
            r.addBindValue(minimo);
            r.addBindValue(massimo);
            return esegui(r);
        };
        for (int i = 0; i < kSingole; ++i, ++codice) {
            if (!prestazione(codice, QStringLiteral("Esame di laboratorio %1").arg(i + 1), "S", catLaboratorio, "N",
                             1 + i % 4))
                return false;
            // Two, three or four reference rows in turn (i = 0, 1, 2). The "M" and "F" rows are
            // always there, the first "E" row comes from three up and the second with four.
            const int righe = 2 + i % 3;
            // From 50 to 199. With i = 2 the base is 52: "M" goes from 52 to 78, "F" from 46.8 to
            // 72.8, the first "E" row from 0 to 62.4, and the last row has 57.2 as its minimum and
            // 0 as its maximum.
            const double base = 50 + i % 150;
            bool ok = riferimento(codice, "M", 4, {}, {}, "M", base, base * 1.5)
                   && riferimento(codice, "F", 4, {}, {}, "M", base * 0.9, base * 1.4);
            if (righe >= 3)
                ok = ok && riferimento(codice, "E", 3, {}, {}, "I", 0, base * 1.2);
            if (righe >= 4)
                ok = ok && riferimento(codice, "E", 6, 50, 70, "S", base * 1.1, 0);
            if (!ok)
                return false;
            cat.singole << codice;
        }
        for (int i = 0; i < kComposte; ++i, ++codice) {
            if (!prestazione(codice, QStringLiteral("Profilo di laboratorio %1").arg(i + 1), "C", catLaboratorio, "A",
                             {}))
                return false;
            // From 6 components (i = 0) to 20 (i = 14), then from 6 again.
            const int n = 6 + i % 15;
            for (int k = 0; k < n; ++k) {
                cs.addBindValue(codice);
                // Consecutive exams starting from i * 7: composite 1 takes the indexes 7 to 13.
                // With at most 20 components out of 300 exams, none appears twice in the same
                // composite.
                cs.addBindValue(cat.singole.at((i * 7 + k) % kSingole));
                if (!esegui(cs))
                    return false;
            }
            cat.composte << codice;
            cat.componentiComposta << n;
        }
        for (int i = 0; i < kAltre; ++i, ++codice) {
            // Thirty, fifteen and fifteen of the sixty exams for the three categories.
            const int categoria = i < 30 ? catStrumentali : i < 45 ? catVisiteSpec : catAltri;
            if (!prestazione(codice, QStringLiteral("Accertamento %1").arg(i + 1), "S", categoria, "A", {}))
                return false;
            cat.altre << codice;
        }
        return true;
    }

    // Returns the id of the new row, or 0 on failure with the text in errore; riempiArchivio
    // checks for an id above 0. The number n only makes the surname different.
    int paziente(bool maschio, const QDate &nascita, int n)
    {
        m_paziente.addBindValue(QStringLiteral("Lavoratore%1").arg(n));
        m_paziente.addBindValue(maschio ? QStringLiteral("Mario") : QStringLiteral("Maria"));
        m_paziente.addBindValue(maschio ? 1 : 0);
        m_paziente.addBindValue(nascita.toString(QStringLiteral("yyyy-MM-dd")));
        if (!esegui(m_paziente))
            return 0;
        return m_paziente.lastInsertId().toInt();
    }

    // The patient's visits, one every three months from 1990, each with its
    // share of outcomes.
    bool esiti(int idPaziente, int visite, int quanti, const Catalogo &cat)
    {
        const QDate inizio(1990, 1, 15);
        std::uniform_int_distribution<int> cento(0, 99);
        for (int v = 0; v < visite; ++v) {
            // The random part is at most 29 days against a step of 91, so visits stay in order and
            // at least 62 days apart. The 250 visits of the big worker reach early 2052.
            const QDate dataVisita = inizio.addDays(v * 91 + int(m_caso() % 30));
            m_visita.addBindValue(idPaziente);
            m_visita.addBindValue(dataVisita.toString(QStringLiteral("yyyy-MM-dd")));
            if (!esegui(m_visita))
                return false;
            // To be read before the next insert: SQLite keeps the last row id per connection, not
            // per query, and the outcomes below would replace it.
            const qint64 idVisita = m_visita.lastInsertId().toLongLong();
            // The remainder goes to the first visits, one each: 10 outcomes over 3 visits become
            // 4, 3 and 3. With the constants above there is no remainder.
            const int perVisita = quanti / visite + (v < quanti % visite ? 1 : 0);
            for (int e = 0; e < perVisita; ++e) {
                // One draw decides the kind: 0 to 59 single, 60 to 74 composite, 75 to 99 other.
                // The same limits are tested again further down to choose the detail rows, so the
                // two places must change together.
                const int tipo = cento(m_caso);
                qint64 codice;
                int componenti = 0;
                if (tipo < 60) {
                    codice = cat.singole.at(int(m_caso() % kSingole));
                } else if (tipo < 75) {
                    const int c = int(m_caso() % kComposte);
                    codice = cat.composte.at(c);
                    componenti = cat.componentiComposta.at(c);
                } else {
                    codice = cat.altre.at(int(m_caso() % kAltre));
                }
                // Five outcomes in a hundred have neither result date nor execution date. The list
                // query puts them last, through its "DataEsito IS NULL" key.
                const bool datato = cento(m_caso) >= 5;
                const QDate dataEsito = dataVisita.addDays(2 + int(m_caso() % 10));
                m_esito.addBindValue(codice);
                m_esito.addBindValue(dataVisita.toString(QStringLiteral("yyyy-MM-dd")));
                m_esito.addBindValue(datato ? QVariant(dataEsito.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant());
                m_esito.addBindValue(idPaziente);
                m_esito.addBindValue(idVisita);
                m_esito.addBindValue(cento(m_caso) < 5 ? 1 : 0);
                m_esito.addBindValue(datato ? QVariant(dataVisita.addDays(1).toString(QStringLiteral("yyyy-MM-dd")))
                                            : QVariant());
                if (!esegui(m_esito))
                    return false;
                // Taken now for the same reason as the visit's id: the laboratory and media rows
                // that follow are inserted on the same connection.
                const qint64 id = m_esito.lastInsertId().toLongLong();
                // Adds a laboratory row to the outcome just inserted. Values go from 20.5 to
                // 319.5.
                const auto valore = [&](qint64 c) {
                    m_lab.addBindValue(id);
                    m_lab.addBindValue(c);
                    // One value in eight left empty, the others around the
                    // ranges so that some fall outside.
                    m_lab.addBindValue(m_caso() % 8 == 0 ? QVariant()
                                                         : QVariant(double(20 + m_caso() % 300) + 0.5));
                    return esegui(m_lab);
                };
                if (tipo < 60) {
                    if (!valore(codice))
                        return false;
                } else if (tipo < 75) {
                    for (int k = 0; k < componenti; ++k)
                        if (!valore(codice))
                            return false;
                } else if (cento(m_caso) < 40) {
                    const int mm = 1 + int(m_caso() % 3);
                    for (int k = 0; k < mm; ++k) {
                        m_mm.addBindValue(id);
                        m_mm.addBindValue(QString(QLatin1Char("IAV"[k])));
                        if (!esegui(m_mm))
                            return false;
                    }
                }
            }
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    // One generator serves visits, outcomes and values, so adding or removing a draw anywhere
    // changes all the data that come after it, and with them the figures.
    std::mt19937 m_caso;
    QSqlQuery m_paziente, m_visita, m_esito, m_lab, m_mm;
};

// Returns the big worker's id, 0 on failure.
int riempiArchivio(int lavoratori, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    Riempitore r(db);
    // Everything goes into one transaction, to avoid a commit for each row. A failure halfway
    // rolls all of it back.
    db.transaction();
    Catalogo cat;
    int grande = 0;
    bool ok = r.prepara() && r.creaCatalogo(cat);
    for (int i = 0; ok && i < lavoratori; ++i) {
        // The day never exceeds 28, so the date is valid in every month. Birth years go from 1950
        // to 2004 and start again.
        const int id = r.paziente(i % 2 == 0, QDate(1950 + i % 55, 1 + i % 12, 1 + i % 28), i + 1);
        ok = id > 0 && r.esiti(id, kVisitePerLavoratore, kEsitiPerLavoratore, cat);
    }
    if (ok) {
        // The big worker comes last, after all the others, and takes the next number for his
        // surname.
        grande = r.paziente(true, QDate(1968, 4, 12), lavoratori + 1);
        ok = grande > 0 && r.esiti(grande, kVisiteGrande, kEsitiGrande, cat);
    }
    if (!ok) {
        *errore = r.errore.isEmpty() ? QStringLiteral("preparazione delle istruzioni non riuscita") : r.errore;
        db.rollback();
        return 0;
    }
    // This step has its own failure, reported from the connection and not from r.errore.
    if (!ConcludiRiempimento(db)) {
        *errore = db.lastError().text();
        return 0;
    }
    return grande;
}

// Prints one figure and records it for the summary, both with the same strict comparison that main
// uses for its exit code: a median equal to the target counts as missed.
void stampa(const char *cosa, double ms, double obiettivo)
{
    std::printf("%-62s %8.1f ms  (obiettivo < %.0f ms)%s\n", cosa, ms, obiettivo,
                ms < obiettivo ? "" : "  NON RAGGIUNTO");
    RegistraMisura(cosa, Formatta("%.1f ms", ms), Formatta("< %.0f ms", obiettivo), ms < obiettivo);
}

// sqlite3's own "Run Time" line for the list query of the big worker.
QString tempoSqlite(const QString &archivi, int idPaziente)
{
    // The first arg fills %1 with the worker; the second puts 0 in both places of %2, which
    // switches the category filter off as with all the categories shown.
    const QString sql = QString::fromLatin1(kSqlLista).arg(idPaziente).arg(0);
    // The new process opens only the clinical archive, while the query names
    // Lookups.ListaCategoriePrestazioni, so the second file has to be attached under that very
    // name.
    QString comandi = QStringLiteral("ATTACH DATABASE '%1' AS Lookups;\n")
                          .arg(PercorsoArchivio(archivi, TipoArchivio::Lookups));
    comandi += QStringLiteral(".timer on\n");
    // Three runs, the first with a cold page cache of this process.
    for (int i = 0; i < 3; ++i)
        comandi += sql + QStringLiteral(";\n");
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {PercorsoArchivio(archivi, TipoArchivio::CartellaClinica)});
    if (!p.waitForStarted())
        return QStringLiteral("sqlite3 non avviato: ") + p.errorString();
    p.write(comandi.toUtf8());
    // The end of its input is what makes sqlite3 leave. With the channel open, the wait below
    // would last its full two minutes.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    QStringList tempi;
    int righe = 0;
    // The output mixes the timer's lines with the rows of the query. Lines that start with "Run
    // Time" are kept as they are, the other non-empty ones are counted over all three runs, hence
    // the division by 3 below.
    for (const QByteArray &riga : p.readAllStandardOutput().split('\n')) {
        if (riga.startsWith("Run Time"))
            tempi << QString::fromUtf8(riga);
        else if (!riga.isEmpty())
            ++righe;
    }
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Without any timing, what sqlite3 wrote on its error channel is returned in place of the
    // figures.
    if (tempi.isEmpty())
        return QStringLiteral("nessun tempo da sqlite3: ") + err;
    return QStringLiteral("%1 righe per esecuzione\n  ").arg(righe / 3) + tempi.join(QStringLiteral("\n  "));
}

} // namespace

// Exit code 0 means that every target was met, 1 that at least one was missed or not measured, 2
// that something failed, whatever the figures say.
int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    // A negative number or a text that is not a number becomes 0, and the archive then holds the
    // big worker alone.
    const int lavoratori = argc > 1 ? std::max(0, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;
    QElapsedTimer costruzione;
    costruzione.start();
    const int grande = riempiArchivio(lavoratori, &errore);
    if (grande <= 0) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d lavoratori con %d esiti + uno con %d esiti in %d visite (costruito in %.1f s)\n",
                lavoratori, kEsitiPerLavoratore, kEsitiGrande, kVisiteGrande, costruzione.elapsed() / 1000.0);
    // The windows below are built without being told a worker, so the big one has to be made
    // current before the first of them opens.
    if (!ImpostaPazienteCorrente(grande)) {
        std::fprintf(stderr, "paziente %d non impostato\n", grande);
        return 2;
    }

    // The editor as "Apri" opens it, confirmed unchanged at once instead of
    // waiting for the user.
    bool confermato = false;
    // The lambda holds a reference to the local confermato, so it must not stay registered after
    // main ends: it is replaced by an empty one near the end. This is why the failures from here
    // on set riuscito and go on, instead of returning.
    RegistraEditorEsito([&confermato](QWidget *genitore, const QSqlDatabase &db, int idEsitoGen) {
        TfrmInserimentoEsiti finestra(db, idEsitoGen, genitore);
        // If the editor could not read the outcome there is nothing to confirm, and the run counts
        // as failed.
        confermato = finestra.EsitoLetto;
        if (!confermato)
            return false;
        finestra.btConfermaClick();
        confermato = finestra.result() == QDialog::Accepted;
        return confermato;
    });

    bool riuscito = true;
    QList<double> apertura, filtro, apri;
    int righe = 0;
    for (int r = 0; r < kRipetizioni; ++r) {
        QElapsedTimer t;
        t.start();
        // The time covers construction, show and the events that follow. Deleting the window is
        // left out, and each run starts from a new one.
        auto *f = new TfrmRichiesteAccertamenti;
        f->show();
        QApplication::processEvents();
        apertura << t.nsecsElapsed() / 1e6;
        righe = int(f->Righe().size());
        delete f;
    }

    // This window stays open for all the measurements that follow, up to the writes of the other
    // workstation.
    auto *f = new TfrmRichiesteAccertamenti;
    f->show();
    QApplication::processEvents();
    int righeLab = 0;
    for (int r = 0; r < kRipetizioni; ++r) {
        // The two categories alternate because a combo box signals nothing when it is given the
        // index it already has. Ending on catTutte leaves the whole list for the choice of the
        // outcome below. The category's value is used directly as the index, so the entries must
        // keep that order.
        for (int categoria : {int(catLaboratorio), int(catTutte)}) {
            QElapsedTimer t;
            t.start();
            f->cbCategoria->setCurrentIndex(categoria);
            QApplication::processEvents();
            filtro << t.nsecsElapsed() / 1e6;
            if (categoria == catLaboratorio)
                righeLab = int(f->Righe().size());
        }
    }

    // A single laboratory exam with its value, well inside the list.
    qint64 scelto = 0;
    // The last suitable row seen is kept, and the search stops at the first one with a visit
    // before 2020. In the order of kSqlLista, newest first, that falls well past the top, since
    // the visits go from 1990 to 2052. If none suits, scelto stays 0 and the measurements that
    // need it are skipped.
    for (const RigaEsito &riga : f->Righe())
        if (riga.IDCategoria == catLaboratorio && riga.TipoPrestazione != QLatin1String("C")
            && riga.DataEsito.isValid() && !riga.ValoreNumerico.isNull() && !riga.EsitoNormale) {
            scelto = riga.IDEsitoGen;
            if (riga.DataVisita.year() < 2020)
                break;
        }
    for (int r = 0; r < kRipetizioni && scelto > 0; ++r) {
        // The row is selected before the clock starts, so only the opening, the confirmation and
        // the return to the list are timed.
        if (!f->SelezionaEsito(scelto)) {
            riuscito = false;
            break;
        }
        // Cleared at each run, otherwise a click that never reached the editor would pass for
        // confirmed thanks to the run before.
        confermato = false;
        QElapsedTimer t;
        t.start();
        f->btApri->click();
        QApplication::processEvents();
        apri << t.nsecsElapsed() / 1e6;
        // The figure counts only if the editor accepted and the list is still on the same outcome.
        if (!confermato || f->IDEsitoCorrente() != scelto) {
            std::fprintf(stderr, "l'esito %lld non è stato confermato o la riga è cambiata\n", scelto);
            riuscito = false;
            break;
        }
    }
    // Another workstation writing all the while: each look of the observer
    // that finds its commit, with the window open on the big worker.
    QList<double> estranee, modificaAltrove;
    {
        // The connection has a name of its own, because adding one without a name would replace
        // the default connection.
        QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altra-postazione"));
        altra.setDatabaseName(PercorsoArchivio(ambiente.archivi(), TipoArchivio::CartellaClinica));
        // If the file is locked, a write waits up to ten seconds before it gives up.
        altra.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!altra.open()) {
            std::fprintf(stderr, "seconda connessione non aperta: %s\n", qPrintable(altra.lastError().text()));
            riuscito = false;
        }
        // A first look, not timed, takes in whatever changed until now, so that the two counters
        // read next start from a settled state.
        OsservatoreArchivio::istanza().controlla();
        const quint64 annunciPrima = OsservatoreArchivio::istanza().cambiamenti();
        const int lettePrima = f->Letture();
        QSqlQuery q(altra);
        // Run in turn over fourteen rounds: the first two statements four times each, the last two
        // three times. The deadline belongs to the big worker himself, so the window must leave
        // alone even a write about the worker it shows, when the table is not one it displays.
        const QStringList scritture{
            // Another worker's value, then an outcome and a visit of his.
            QStringLiteral("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = ValoreNumerico + 1 WHERE IDEsitoLab ="
                           " (SELECT MIN(L.IDEsitoLab) FROM \"Esiti Laboratorio\" AS L JOIN \"Esiti Generici\" AS EG"
                           " ON EG.IDEsitoGen = L.IDEsitoGen WHERE EG.IDPaziente = 1)"),
            QStringLiteral("INSERT INTO \"Esiti Generici\" (IDRichiesta, CodicePrestazione, IDPaziente, IDVisita)"
                           " SELECT 0, CodicePrestazione, IDPaziente, IDVisita FROM \"Esiti Generici\" WHERE IDPaziente = 2"
                           " LIMIT 1"),
            QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita) VALUES (3, '2026-06-15')"),
            QStringLiteral("INSERT INTO Scadenze (IDPaziente, Data, Descrizione) VALUES (%1, '2027-01-10',"
                           " 'Visita periodica')").arg(grande),
        };
        for (int r = 0; riuscito && r < kRipetizioni * 2; ++r) {
            // No transaction is opened on this connection, so each statement commits by itself and
            // the look that follows has exactly one commit to find. The write is done before the
            // clock starts.
            if (!q.exec(scritture.at(r % scritture.size()))) {
                std::fprintf(stderr, "scrittura non riuscita: %s\n", qPrintable(q.lastError().text()));
                riuscito = false;
                break;
            }
            QElapsedTimer t;
            t.start();
            // The look is asked for directly, so that the time does not include waiting for the
            // observer's next turn.
            OsservatoreArchivio::istanza().controlla();
            QApplication::processEvents();
            estranee << t.nsecsElapsed() / 1e6;
        }
        // One announcement for each write, no more and no fewer. A commit that went unnoticed
        // would give a very short time and improve the median wrongly.
        if (riuscito && OsservatoreArchivio::istanza().cambiamenti() - annunciPrima != quint64(estranee.size())) {
            std::fprintf(stderr, "l'osservatore non ha visto ogni scrittura dell'altra postazione\n");
            riuscito = false;
        }
        // What those writes touch is nothing the window shows.
        if (riuscito && f->Letture() != lettePrima) {
            std::fprintf(stderr, "l'elenco è stato riletto %d volte per scritture che non lo riguardano\n",
                         f->Letture() - lettePrima);
            riuscito = false;
        }
        // The other workstation changes the value of one of the big
        // worker's outcomes: its row shows it.
        for (int r = 0; riuscito && scelto > 0 && r < kRipetizioni; ++r) {
            // From 500.5 to 506.5, a new value at each run and above the 319.5 that the filling
            // can reach, so an old text in the row cannot be taken for the new one.
            const double valore = 500.5 + r;
            q.prepare(QStringLiteral("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = ? WHERE IDEsitoGen = ?"));
            q.addBindValue(valore);
            // The chosen outcome is not a composite, so it has a single laboratory row and the
            // update changes just that one.
            q.addBindValue(scelto);
            if (!q.exec()) {
                std::fprintf(stderr, "scrittura non riuscita: %s\n", qPrintable(q.lastError().text()));
                riuscito = false;
                break;
            }
            QElapsedTimer t;
            t.start();
            OsservatoreArchivio::istanza().controlla();
            QApplication::processEvents();
            modificaAltrove << t.nsecsElapsed() / 1e6;
            // The current row is the one "Apri" left selected; the refresh has to keep it current
            // for this check to find it.
            const QTreeWidgetItem *voce = f->tvEsiti->currentItem();
            // The list writes numbers in the Italian way, so 500.5 is looked for as "500,5". Only
            // the start of the text is compared, whatever follows the number.
            const QString atteso = QLocale(QLocale::Italian).toString(valore, 'f', 1);
            if (!voce || !voce->text(TfrmRichiesteAccertamenti::colEsito).startsWith(atteso)) {
                std::fprintf(stderr, "la riga dell'esito %lld non mostra il valore scritto altrove (%s)\n", scelto,
                             voce ? qPrintable(voce->text(TfrmRichiesteAccertamenti::colEsito)) : "nessuna riga");
                riuscito = false;
            }
        }
        // The query must let go of the connection before it is closed and removed.
        q = QSqlQuery();
        altra.close();
    }
    // Outside the block on purpose: Qt wants no QSqlDatabase or query still using a connection
    // when it is removed, and altra ends with the block.
    QSqlDatabase::removeDatabase(QStringLiteral("altra-postazione"));
    delete f;

    std::printf("Lista del lavoratore grande: %d righe (Laboratorio: %d)\n", righe, righeLab);
    const double msApertura = mediana(apertura);
    const double msFiltro = mediana(filtro);
    const double msApri = mediana(apri);
    stampa("Apertura di \"Esami\" con tutti gli esiti riassunti", msApertura, kObiettivoAperturaMs);
    stampa("Cambio del filtro (Tutti <-> Laboratorio)", msFiltro, kObiettivoFiltroMs);
    // With no figures the median is 0, which would look like a target met, so the case is reported
    // apart.
    if (apri.isEmpty()) {
        std::printf("\"Apri\" + \"Conferma\": nessuna misura (nessun esame singolo adatto)\n");
        // A figure that could not be taken is no target met.
        RegistraMisura("\"Apri\" + \"Conferma\" senza modifiche, di nuovo sulla riga", "nessuna misura",
                       Formatta("< %.0f ms", kObiettivoApriMs), false);
    } else
        stampa("\"Apri\" + \"Conferma\" senza modifiche, di nuovo sulla riga", msApri, kObiettivoApriMs);
    const double msEstranee = mediana(estranee);
    const double msModificaAltrove = mediana(modificaAltrove);
    stampa("Scrittura estranea di un'altra postazione: blocco per controllo", msEstranee, kObiettivoEstraneeMs);
    // The worst case is printed only if there is one: max_element on an empty list gives an end
    // iterator, which cannot be read.
    if (!estranee.isEmpty())
        std::printf("  (il peggiore: %.1f ms)\n", *std::max_element(estranee.cbegin(), estranee.cend()));
    stampa("Valore dell'esito cambiato da un'altra postazione, mostrato", msModificaAltrove,
           kObiettivoModificaAltroveMs);
    // Shown for comparison only: it has no target and does not affect the exit code.
    std::printf("sqlite3 (.timer on), query della lista per il lavoratore grande: %s\n",
                qPrintable(tempoSqlite(ambiente.archivi(), grande)));

    RegistraEditorEsito({});
    // The three lists that may be empty are checked beside their medians, because an empty one
    // gives 0. Opening and filter need no check, as their loops always run in full.
    const bool raggiunti = msApertura < kObiettivoAperturaMs && msFiltro < kObiettivoFiltroMs
                        && !apri.isEmpty() && msApri < kObiettivoApriMs && !estranee.isEmpty()
                        && msEstranee < kObiettivoEstraneeMs && !modificaAltrove.isEmpty()
                        && msModificaAltrove < kObiettivoModificaAltroveMs;
    return !riuscito ? 2 : raggiunti ? 0 : 1;
}
