// How fast the drug windows answer on a catalogue of national size.
//
// Generates a catalogue of invented products (by default 100,000, with 5,000
// active ingredients, 1,500 producers, a full five-level ATC tree and
// 300,000 rows of "Note Generiche"), swaps it in as the program's
// "Farmaci.mdb" and times, on the real windows:
// - the name search, typed with 1, 3 and 6 letters, to its first 20 rows;
// - the expansion of a node of the classification tree;
// - the first rows of a first-level class;
// - the detail window, from its creation to shown.
//
// Usage: bench_farmaci [number of products] (default 100000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "platform/SqliteItaliano.h"
#include "record/farmaci/FrmDettaglioFarmaco.h"
#include "record/farmaci/FrmSelezionaFarmaco.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Used for each search length, for the class list and for the detail window. The tree has its own
// number of runs, set by how many nodes can be opened.
const int kRipetizioni = 51;
const char *const kSillabe[] = {"ba", "co", "di", "fe", "ga", "li", "mo", "ne", "pi", "ra", "so", "tu", "ve", "za",
                                "xi", "lo", "ca", "ti", "me", "no", "ri", "sa", "pe", "du", "fo"};
const char *const kForme[] = {"CPR", "CPS", "FL", "GTT", "SCIR", "CREMA", "BUST", "SUPP"};
// The tree loop walks this string up to its terminating zero, so each letter added or removed here
// changes the number of first-level groups and the count of expansions that main expects.
const char kLettereATC[] = "ABCDGHJLMNPRSV";

// Each syllable has two letters, so three syllables give a six-letter word. With 25 syllables
// there are 25 * 25 * 25 = 15,625 such words, so names repeat in a large catalogue.
QString parola(std::mt19937 &caso, int sillabe)
{
    QString p;
    for (int i = 0; i < sillabe; ++i)
        p += scegli(kSillabe, caso);
    return p;
}

// Leaves the error text untouched on success. The callers stop at the first failure, so the text
// they report is the one of the statement that failed.
bool esegui(QSqlQuery &q, QString *errore)
{
    if (q.exec())
        return true;
    *errore = q.lastError().text();
    return false;
}

// The codes of a full tree: 14 groups, then 7, 4 and 4 entries per level and
// 6 substances per chemical subgroup.
QStringList alberoATC()
{
    // The first-level letters are not put in the list, because generaCatalogo only updates their
    // rows and main adds 14 when it prints the count. The list holds 98 + 392 + 1568 + 9408 =
    // 11466 codes. One branch reads A01, A01A, A01AA, A01AA01, so the length of a code (3, 4, 5 or
    // 7) tells its level.
    QStringList codici;
    for (const char *g = kLettereATC; *g; ++g) {
        const QString l1 = QString(QLatin1Char(*g));
        for (int a = 1; a <= 7; ++a) {
            const QString l2 = l1 + QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
            codici << l2;
            for (int b = 0; b < 4; ++b) {
                const QString l3 = l2 + QLatin1Char('A' + b);
                codici << l3;
                for (int c = 0; c < 4; ++c) {
                    const QString l4 = l3 + QLatin1Char('A' + c);
                    codici << l4;
                    for (int d = 1; d <= 6; ++d)
                        codici << l4 + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
                }
            }
        }
    }
    return codici;
}

// Writes the whole catalogue to a new file at percorso and adds each product name to nomi, from
// which main later takes its search texts. After a failed statement ok stays false, which ends the
// remaining loops and skips the commit.
bool generaCatalogo(const QString &percorso, int prodotti, QStringList *nomi, QString *errore)
{
    QFile::remove(percorso);
    if (!CreaArchivioFarmaci(percorso, errore))
        return false;
    // The fixed seed gives the same catalogue on each run of the same build, so times of different
    // runs can be compared.
    std::mt19937 caso(20261213);
    bool ok = false;
    {
        // A named connection of its own, apart from those of the program. It lives in an inner
        // block because the database object and its queries must be gone before removeDatabase is
        // called with this name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("genera"));
        db.setDatabaseName(percorso);
        // One transaction holds all the inserts. Without it SQLite would commit each of the
        // several hundred thousand rows on its own, which is far slower.
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        const QStringList atc = alberoATC();
        QStringList foglie;
        q.prepare(QStringLiteral("INSERT INTO \"ATC GMP\" (Codice, Descrizione, Intermedio) VALUES (?, ?, ?)"));
        for (const QString &c : atc) {
            if (!ok)
                break;
            q.bindValue(0, c);
            q.bindValue(1, parola(caso, 4));
            // Only the seven-character codes are leaves. The shorter ones are marked as
            // intermediate, and the leaves are collected because products are attached to them
            // alone.
            q.bindValue(2, c.size() < 7 ? 1 : 0);
            ok = esegui(q, errore);
            if (c.size() == 7)
                foglie << c;
        }
        // The one-letter rows are not inserted by the loop above, so they are marked as
        // intermediate here, by their length.
        ok = ok && q.exec(QStringLiteral("UPDATE \"ATC GMP\" SET Intermedio = 1 WHERE LENGTH(Codice) = 1"));
        q.prepare(QStringLiteral("INSERT INTO \"Principi Attivi\" (Codice, Descrizione, DescrizioneRicerca) VALUES (?, ?, ?)"));
        for (int i = 1; ok && i <= 5000; ++i) {
            const QString n = parola(caso, 4);
            q.bindValue(0, i);
            q.bindValue(1, n);
            // The search column holds the comparison key of the description, not the description
            // itself. Companies and products below are filled the same way.
            q.bindValue(2, ChiaveConfrontoItaliana(n));
            ok = esegui(q, errore);
        }
        q.prepare(QStringLiteral(
            "INSERT INTO \"Ditte Produttrici\" (CodiceDitta, RagioneSociale, RagioneSocialeRicerca) VALUES (?, ?, ?)"));
        for (int i = 1; ok && i <= 1500; ++i) {
            const QString n = parola(caso, 3).toUpper() + QStringLiteral(" S.p.A.");
            q.bindValue(0, i);
            q.bindValue(1, n);
            q.bindValue(2, ChiaveConfrontoItaliana(n));
            ok = esegui(q, errore);
        }
        q.prepare(QStringLiteral("INSERT INTO Tabelle (TipoTabella, CodiceElemento, Descrizione, DescrizioneEstesa) "
                                 "VALUES (?, ?, ?, ?)"));
        // The codes RR, SR, 001 and 01 are the ones the product rows below carry, so a change to
        // either side has to be made in both.
        for (const auto &t : {std::pair{"09", "RR"}, std::pair{"09", "SR"}, std::pair{"28", "001"}, std::pair{"14", "01"}}) {
            q.bindValue(0, QLatin1String(t.first));
            q.bindValue(1, QLatin1String(t.second));
            q.bindValue(2, QStringLiteral("Voce %1").arg(QLatin1String(t.second)));
            q.bindValue(3, QStringLiteral("Voce estesa %1").arg(QLatin1String(t.second)));
            ok = ok && esegui(q, errore);
        }
        // Three columns have literal values, and Classe stands in the middle of the list. The
        // bound positions after Prezzo are therefore one lower than the column's place:
        // TipoFarmaco is the seventh column but has index 5.
        q.prepare(QStringLiteral(
            "INSERT INTO Farmaci (CodiceProdotto, Descrizione, DescrizioneRicerca, TipoRicetta, Prezzo, Classe, TipoFarmaco, "
            "InCommercio, ATCGMP, PrincipioAttivo, DittaProduttrice, NotePrescrizione, RegimeSSN, Forma) "
            "VALUES (?, ?, ?, ?, ?, 'A', ?, ?, ?, ?, ?, ?, '01', 'CP')"));
        std::uniform_int_distribution<int> pct(0, 99);
        for (int i = 1; ok && i <= prodotti; ++i) {
            // Builds names such as BACODI50MG*20CPR: six letters, a strength from 5 to 500 in
            // steps of 5, a quantity from 1 to 30 and a form. The six-letter search therefore
            // covers exactly the invented word.
            const QString n = (parola(caso, 3) + QString::number(5 * (1 + pct(caso))) + QStringLiteral("MG*")
                               + QString::number(1 + pct(caso) % 30) + scegli(kForme, caso))
                                  .toUpper();
            nomi->append(n);
            // One draw from 0 to 99 decides several fields, so they are linked. TipoFarmaco is 1
            // for 85 values, 2 for 10 and 3 for 5. The multiples of 20 get the note 001, and being
            // multiples of 10 they are also the N products.
            const int p = pct(caso);
            // Codes run without gaps from 10000001 to 10000000 + prodotti. The note rows and the
            // detail window test compute codes in this range instead of reading them back.
            q.bindValue(0, 10000000 + i);
            q.bindValue(1, n);
            q.bindValue(2, ChiaveConfrontoItaliana(n));
            q.bindValue(3, p % 3 ? QStringLiteral("RR") : QStringLiteral("SR"));
            q.bindValue(4, 10000 * (1 + pct(caso)));
            q.bindValue(5, p < 85 ? QStringLiteral("1") : p < 95 ? QStringLiteral("2") : QStringLiteral("3"));
            q.bindValue(6, p % 10 ? QStringLiteral("S") : QStringLiteral("N"));
            q.bindValue(7, foglie[std::uniform_int_distribution<int>(0, int(foglie.size()) - 1)(caso)]);
            // The ranges of this key and of the next one must match the 5000 ingredients and 1500
            // companies inserted above.
            q.bindValue(8, 1 + std::uniform_int_distribution<int>(0, 4999)(caso));
            q.bindValue(9, 1 + std::uniform_int_distribution<int>(0, 1499)(caso));
            q.bindValue(10, p % 20 ? QVariant() : QVariant(QStringLiteral("001")));
            ok = esegui(q, errore);
        }
        // 300,000 note rows: for each of 75,000 products a regional record,
        // a doping one, two lines of general note.
        q.prepare(QStringLiteral("INSERT INTO \"Note Generiche\" (TipoArchivio, CodiceElemento, NumeroRiga, Testo) "
                                 "VALUES (?, ?, ?, ?)"));
        for (int i = 1; ok && i <= 75000; ++i) {
            // Multiplying by 7919 scatters the notes over the catalogue. With 100,000 products the
            // 75,000 results are all different, as 7919 shares no factor with that number. For i =
            // 1 the code is 10007920, padded to nine digits as 010007920.
            const QString chiave = QStringLiteral("%1").arg(10000000 + (i * 7919) % prodotti + 1, 9, 10, QLatin1Char('0'));
            const struct { const char *tipo; QString codice; int riga; QString testo; } righe[] = {
                {"DR", chiave + QStringLiteral("%1  ").arg(1 + i % 20, 2, 10, QLatin1Char('0')), 1,
                 QStringLiteral("20240115S01A SP1SRRS001S00012500XXXXXXXXSPA")},
                {"DP", chiave + QStringLiteral("01"), 1, QStringLiteral("2020060101GU1232020RIF0000001S1 N01")},
                {"BD", chiave + QStringLiteral("    "), 1, QStringLiteral("Nota generica ")},
                {"BD", chiave + QStringLiteral("    "), 2, QStringLiteral("del prodotto.")}};
            for (const auto &r : righe) {
                q.bindValue(0, QLatin1String(r.tipo));
                q.bindValue(1, r.codice);
                q.bindValue(2, r.riga);
                q.bindValue(3, r.testo);
                // The break leaves only the four rows of this product. The outer loop then ends
                // because its condition tests ok.
                if (!(ok = esegui(q, errore)))
                    break;
            }
        }
        ok = ok && db.commit();
        if (ok) {
            QSqlQuery analizza(db);
            // ANALYZE stores statistics on the filled tables, which SQLite's planner uses to
            // choose indexes. It has to come after the rows are in.
            analizza.exec(QStringLiteral("ANALYZE"));
        }
        db.close();
    }
    // Qt wants no live object on a connection when it is removed, which is why this stands outside
    // the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("genera"));
    return ok;
}

// Returns milliseconds, with fractions. Only work done before f returns is counted: events left in
// the queue are not processed here.
template <typename F>
double misura(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The target is a strict limit, so a time equal to it counts as exceeded. Once tutti has become
// false no later row can set it back, and main takes its exit code from it.
void riga(const char *misura, double ms, double obiettivo, bool *tutti)
{
    const bool ok = ms < obiettivo;
    *tutti = *tutti && ok;
    std::printf("%-46s %10.3f   < %5.0f ms  %s\n", misura, ms, obiettivo, ok ? "OK" : "SUPERATO");
    RegistraMisura(Formatta("%s (mediana)", misura), Formatta("%.3f ms", ms), Formatta("< %.0f ms", obiettivo), ok);
}

} // namespace

int main(int argc, char *argv[])
{
    // Text that is not a number is read as 0 and so gives the minimum of 1000 products.
    const int prodotti = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    AmbienteBench ambiente(argc, argv);
    if (!ambiente.CreaArchivio())
        return 1;
    QElapsedTimer t;
    t.start();
    QString errore;
    QStringList nomi;
    // Generated under another name, so the program's own catalogue is replaced only when the new
    // one is complete.
    const QString nuovo = ambiente.archivi() + QStringLiteral("/bench-farmaci.mdb");
    if (!generaCatalogo(nuovo, prodotti, &nomi, &errore)) {
        std::fprintf(stderr, "prontuario non generato: %s\n", qPrintable(errore));
        return 1;
    }
    // QFile::rename does not overwrite an existing file, so the old catalogue has to be removed
    // first. RiapriFarmaci comes after the rename, when the new file is in place.
    QFile::remove(PercorsoFarmaci(ambiente.archivi()));
    if (!QFile::rename(nuovo, PercorsoFarmaci(ambiente.archivi())) || !frmDatiStile->RiapriFarmaci()) {
        std::fprintf(stderr, "prontuario non aperto: %s\n", qPrintable(frmDatiStile->AvvisoFarmaci()));
        return 1;
    }
    std::printf("Prontuario: %d prodotti, 5000 principi attivi, 1500 ditte, %d codici ATC, 300000 note, creato in %.1f s\n",
                prodotti, int(alberoATC().size()) + 14, t.elapsed() / 1000.0);
    std::printf("\n%-46s %10s   %-9s\n", "misura (mediana)", "ms", "obiettivo");
    bool tutti = true;
    std::mt19937 caso(7);

    // Name search, as typed into "Cerca": the window's own list.
    TfrmSelezionaFarmaco finestra;
    finestra.show();
    for (int lettere : {1, 3, 6}) {
        std::vector<double> tempi;
        for (int i = 0; i < kRipetizioni; ++i) {
            // The text is the start of a name that exists, so each search must find something. It
            // is put in lower case while the names are stored in upper case.
            const QString testo = nomi[std::uniform_int_distribution<int>(0, int(nomi.size()) - 1)(caso)].left(lettere).toLower();
            tempi.push_back(misura([&] { finestra.txtCerca->setText(testo); }));
            // An empty list would make the search look fast, so it ends the program instead. The
            // rows are counted with no return to the event loop, so setText has to fill the list
            // before it returns.
            if (finestra.qFarmaci->rowCount() == 0) {
                std::fprintf(stderr, "nessun farmaco per \"%s\"\n", qPrintable(testo));
                return 1;
            }
        }
        // The bytes need a named variable because riga receives a bare pointer into them.
        const QByteArray nome = QStringLiteral("ricerca per nome, %1 lettere (prime 20 righe)").arg(lettere).toUtf8();
        riga(nome.constData(), mediana(tempi), 30, &tutti);
    }

    // The tree: every expansion is a first one (a node loads its children once).
    finestra.PageControl->setCurrentWidget(finestra.pgATCGMP);
    std::vector<double> espansioni, classi;
    QList<QTreeWidgetItem *> daAprire;
    for (int i = 0; i < finestra.TreeATC->topLevelItemCount(); ++i)
        daAprire << finestra.TreeATC->topLevelItem(i);
    // Nodes are taken from the front and children added at the back, so the tree is opened level
    // by level. Fourteen groups over four levels that can open give 56 expansions, well below the
    // limit of 200. Fifth-level nodes have no children and are skipped.
    while (!daAprire.isEmpty() && espansioni.size() < 200) {
        QTreeWidgetItem *nodo = daAprire.takeFirst();
        if (nodo->childCount() == 0)
            continue;
        espansioni.push_back(misura([&] { nodo->setExpanded(true); }));
        // One child of each level goes on, so every level is measured.
        daAprire << nodo->child(std::uniform_int_distribution<int>(0, nodo->childCount() - 1)(caso));
    }
    // Fewer than 14 * 4 = 56 expansions means that some branch ended early, and the median would
    // then leave out the deeper levels.
    if (espansioni.size() < 14 * 4) {
        std::fprintf(stderr, "albero non aperto fino al quinto livello (%d nodi)\n", int(espansioni.size()));
        return 1;
    }
    riga("espansione di un nodo dell'albero", mediana(espansioni), 50, &tutti);
    for (int r = 0; r < kRipetizioni; ++r) {
        QTreeWidgetItem *gruppo = finestra.TreeATC->topLevelItem(r % finestra.TreeATC->topLevelItemCount());
        // Clearing the current item outside the timed step makes the next call a real change of
        // selection.
        finestra.TreeATC->setCurrentItem(nullptr);
        classi.push_back(misura([&] { finestra.TreeATC->setCurrentItem(gruppo); }));
        // Exactly one block is expected. More rows would mean the class was read further than its
        // first rows, and fewer that it could not fill a block, so neither time would be the one
        // wanted.
        if (finestra.qFarmaciATC->rowCount() != TModelloFarmaci::kBlocco) {
            std::fprintf(stderr, "classe %s: %d righe\n", qPrintable(gruppo->text(0)), finestra.qFarmaciATC->rowCount());
            return 1;
        }
    }
    riga("prime righe di una classe di primo livello", mediana(classi), 100, &tutti);

    std::vector<double> dettagli;
    for (int r = 0; r < kRipetizioni; ++r) {
        const qint64 codice = 10000001 + std::uniform_int_distribution<int>(0, prodotti - 1)(caso);
        // The window is local to the timed step, so closing and destroying it count too. The
        // product code must be set before show.
        dettagli.push_back(misura([&] {
            TfrmDettaglioFarmaco d;
            d.CodiceProdotto = codice;
            d.show();
            d.close();
        }));
    }
    riga("finestra di dettaglio mostrata", mediana(dettagli), 300, &tutti);
    std::printf("\n%s\n", tutti ? "Tutti gli obiettivi raggiunti." : "Qualche obiettivo NON raggiunto.");
    // Exit code 1 stands both for a missed target and for a step that could not be carried out.
    return tutti ? 0 : 1;
}
