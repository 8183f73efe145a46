// How fast the clinical record of a worker with a long history is drawn and
// output, all sections ticked and no start date for the outcomes.
//
// The archive: one worker with every anamnesis section, 20 vaccinations of
// 3 doses, 30 problems, 200 visits with texts of about 400 characters and
// 2,000 outcomes (1,500 laboratory ones, 300 of them composite with 5
// sub-exams; 300 with a text report, 200 with media rows), among 2,000
// other workers with 20 visits and 100 outcomes each.
//
// Figures (medians of a few runs) and targets:
// - drawing the record: under 2 s;
// - "Salva in PDF" with the file name scripted, to the file written: under 4 s;
// - the preview's first page on screen after the drawing: under 1 s;
// - peak resident memory of the whole run: under 300 MB.
//
// Usage: bench_stampacartella [runs [copy.pdf]]   (default 3 runs; the PDF
// written is copied where the second argument says, to be looked at)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/FrmPreview.h"
#include "core/stampa/ReportWriter.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/stampacartella/FrmStampaCartellaClinica.h"
#include "record/stampacartella/StampaCartella.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

// Times are in milliseconds and memory in megabytes. riga compares with a strict less-than, so a
// value equal to its target counts as missed.
const double kObiettivoDisegnoMs = 2000;
const double kObiettivoPdfMs = 4000;
const double kObiettivoAnteprimaMs = 1000;
const double kObiettivoMemoriaMB = 300;

// With the main worker's own 200 visits and 2,000 outcomes, these figures bring the archive to
// 40,200 visits and 202,000 outcomes.
const int kAltriLavoratori = 2000;
const int kVisiteAltri = 20;
const int kEsitiAltri = 100;

// Codes of the exams the generated outcomes use.
const int kEsameNumerico = 95001;   // laboratory, numeric, with a range
// The codes are also written out as plain numbers: 95001 to 95015 in the SQL of esamiEListe, and
// the sub-exams 95011 to 95015 in the loop of visiteEdEsiti. A change here has to be made there
// too.
const int kEsameComposto = 95002;   // laboratory, composite of 95011-95015
const int kEsameStrumentale = 95003;  // instrumental (category 2)

// Runs the many inserts of the benchmark on one connection, preparing each distinct SQL text once
// and reusing it with new values. Calls report failure by returning false and leave the driver's
// message, followed by the SQL, in errore(). It opens no transaction, so the caller decides what
// is committed together.
class Riempimento
{
public:
    explicit Riempimento(QSqlDatabase db) : m_db(db) {}
    bool esegui(const QString &sql, const QVariantList &valori = {})
    {
        // Values are bound by position, so their order has to follow the question marks in the
        // SQL. Executing the query resets Qt's bind position, which lets the next call on the same
        // cached query start again from the first placeholder.
        QSqlQuery &q = preparata(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        if (q.exec())
            return true;
        m_errore = q.lastError().text() + QStringLiteral("\n") + sql;
        return false;
    }
    // Holds the row id of the last successful inserisci. Rows added through esegui do not change
    // it, so a parent's id stays available while its child rows are written.
    qint64 ultimoId() const { return m_ultimo; }
    bool inserisci(const QString &sql, const QVariantList &valori)
    {
        if (!esegui(sql, valori))
            return false;
        // The same SQL text leads back to the query that esegui has just run, so the id read here
        // belongs to that insert.
        m_ultimo = preparata(sql).lastInsertId().toLongLong();
        return true;
    }
    QString errore() const { return m_errore; }

private:
    // The SQL text is the cache key, so two texts that differ by one space are prepared
    // separately. The queries sit behind pointers, and the returned reference stays valid when the
    // map grows.
    QSqlQuery &preparata(const QString &sql)
    {
        auto it = m_query.find(sql);
        if (it == m_query.end()) {
            it = m_query.emplace(sql, std::make_unique<QSqlQuery>(m_db)).first;
            it->second->prepare(sql);
        }
        return *it->second;
    }
    // Declared before m_query, so the prepared queries are destroyed before this handle.
    QSqlDatabase m_db;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_query;
    QString m_errore;
    qint64 m_ultimo = 0;
};

// Joins random words until the text, with its trailing space, reaches the requested length, then
// trims it. Words are not cut and the longest has 12 letters, so a request for 400 gives between
// 399 and 411 characters.
QString testoDi(int caratteri, std::mt19937 &caso)
{
    static const char *const parole[] = {"paziente", "riferisce", "dolore", "lombare", "da", "alcuni", "giorni",
                                         "senza", "irradiazione", "obiettività", "nella", "norma", "pressione",
                                         "controllata", "si", "consiglia", "attività", "fisica", "regolare",
                                         "controllo", "tra", "sei", "mesi", "esami", "ematochimici"};
    QString t;
    while (t.size() < caratteri)
        t += scegli(parole, caso) + QLatin1Char(' ');
    return t.trimmed();
}

// Defines the exams before any outcome refers to them. Two have a reference range that the
// generated values straddle: 95001 has 70 to 110 against values from 60 to 139, and 95011 has 12
// to 17 against values from 5.0 to 24.9. Values below, inside and above the range can therefore
// occur.
bool esamiEListe(Riempimento &r)
{
    return r.esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore)"
                    " VALUES (95001, 'Glicemia', 'S', 1, 'N'), (95002, 'Emocromo completo', 'C', 1, 'A'),"
                    " (95003, 'Elettrocardiogramma', 'S', 2, 'A'), (95011, 'Emoglobina', 'S', 1, 'N'),"
                    " (95012, 'Ematocrito', 'S', 1, 'N'), (95013, 'Leucociti', 'S', 1, 'N'),"
                    " (95014, 'Piastrine', 'S', 1, 'N'), (95015, 'Formula leucocitaria', 'S', 1, 'A')")
        && r.esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
                    " ValoreMin, ValoreMax) VALUES (95001, 'E', 1, 'M', 70, 110), (95011, 'E', 1, 'M', 12, 17)");
}

// Writes the visits and outcomes of one worker. The outcomes are numbered from 0 and their kind
// follows from the position: composite ones first, then the other laboratory ones, then the
// instrumental ones, so composti is part of laboratorio and not added to it. The two lists collect
// the outcomes with a report or media rows, and a null list turns that part off.
bool visiteEdEsiti(Riempimento &r, int paziente, int visite, int laboratorio, int composti, int strumentali,
                   bool conTesto, std::mt19937 &caso, QList<qint64> *conReferto, int referti,
                   QList<qint64> *conMultimedia, int multimedia)
{
    // The offset goes from 0 to 8999 days, so dates run from 2000-01-01 to 2024-08-21. They are
    // drawn independently: rows are not in date order and two may share a day.
    const QDate inizio(2000, 1, 1);
    for (int v = 0; v < visite; ++v) {
        const QString data = inizio.addDays(int(caso() % 9000)).toString(QStringLiteral("yyyy-MM-dd"));
        // The braced values are evaluated left to right, so the random draws happen in a fixed
        // order. Adding or moving one changes the data generated after it, even with the same
        // seed. The pressures cannot cross: the minimum is 70 to 89, the maximum 110 to 149.
        if (!r.esegui("INSERT INTO Visite (IDPaziente, DataVisita, IDPeriodicitaVisita, Sintomi, Peso, Altezza,"
                      " PressioneArteriosaMin, PressioneArteriosaMax, FrequenzaCardiaca, EsameObiettivo, Conclusioni)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {paziente, data, int(v % 2), conTesto ? testoDi(400, caso) : QString(), 60.0 + caso() % 40,
                       160 + int(caso() % 30), 70 + int(caso() % 20), 110 + int(caso() % 40), 60 + int(caso() % 30),
                       conTesto ? testoDi(400, caso) : QString(), conTesto ? testoDi(400, caso) : QString()}))
            return false;
    }
    const int totale = laboratorio + strumentali;
    for (int e = 0; e < totale; ++e) {
        const QString data = inizio.addDays(int(caso() % 9000)).toString(QStringLiteral("yyyy-MM-dd"));
        // For the main worker, with 1,500 laboratory outcomes, 300 composite and 500 instrumental,
        // positions 0 to 299 are composite, 300 to 1499 numeric and 1500 to 1999 instrumental.
        const bool lab = e < laboratorio;
        const bool composto = lab && e < composti;
        const int esame = composto ? kEsameComposto : lab ? kEsameNumerico : kEsameStrumentale;
        if (!r.inserisci("INSERT INTO \"Esiti Generici\" (CodicePrestazione, DataPrescrizione, DataEsito, IDPaziente)"
                         " VALUES (?, ?, ?, ?)",
                         {esame, data, data, paziente}))
            return false;
        // Taken before the child rows are written, since they refer to the outcome through this
        // id.
        const qint64 id = r.ultimoId();
        if (composto) {
            // A composite outcome gets one result row for each sub-exam, all with the same outcome
            // id, and none for 95002 itself. The first four carry a number and 95015 a text, with
            // the unused column left null.
            for (int s = 95011; s <= 95015; ++s)
                if (!r.esegui("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico,"
                              " ValoreAltro) VALUES (?, ?, ?, ?)",
                              {id, s, s == 95015 ? QVariant() : QVariant(5.0 + caso() % 200 / 10.0),
                               s == 95015 ? QVariant(QStringLiteral("Nella norma")) : QVariant()}))
                    return false;
        } else if (lab) {
            if (!r.esegui("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico)"
                          " VALUES (?, ?, ?)",
                          {id, esame, 60.0 + caso() % 80}))
                return false;
        }
        // The reports go to the instrumental exams and the last laboratory ones.
        if (conReferto && e >= totale - referti)
            conReferto->append(id);
        if (conMultimedia && e % 10 == 1 && conMultimedia->size() < multimedia) {
            conMultimedia->append(id);
            if (!r.esegui("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (?, 'I'), (?, 'A')", {id, id}))
                return false;
        }
    }
    return true;
}

bool vaccinazioniEProblemi(Riempimento &r, int paziente, std::mt19937 &caso)
{
    // The vaccine codes 1001 to 1020 are the ones riempi adds to ListaVaccini, so both loops have
    // to cover the same range.
    for (int v = 1; v <= 20; ++v) {
        if (!r.inserisci("INSERT INTO Vaccinazioni (IDPaziente, IDVaccino, Stato, DataEffettuata, Note)"
                         " VALUES (?, ?, 2, '2015-06-01', 'Nessuna reazione')",
                         {paziente, 1000 + v}))
            return false;
        const qint64 id = r.ultimoId();
        // The dose number is bound three times: as the dose, as the month and as the lot. Dose 2
        // gives the date 2015-02-01 and lot L2. The zero of the month is fixed in the SQL, so this
        // works for single-digit doses only.
        for (int d = 1; d <= 3; ++d)
            if (!r.esegui("INSERT INTO \"Somministrazioni Vaccinazioni\" (IDVaccinazione, IDNumeroDose, NomeVaccino,"
                          " DataSomministrazione, DataPreparazione, DataScadenza, NumeroLotto, IDReazioneVaccinazione,"
                          " Note) VALUES (?, ?, 'Preparato', '2015-0' || ? || '-01', '2014-01-01', '2016-01-01', 'L'"
                          " || ?, 1, 'Somministrata nel deltoide')",
                          {id, d, d, d}))
                return false;
    }
    // The codes come from the standards connection, a different one from that being filled, so
    // reading them goes on while the rows are inserted. Only entries with hafigli = 0 are taken,
    // from the lowest ID up; anamnesi takes its own from the highest down.
    QSqlQuery cim(frmDatiStile->cnStandards());
    if (!cim.exec(QStringLiteral("SELECT ID FROM PatologieCIM WHERE hafigli = 0 ORDER BY ID LIMIT 30")))
        return false;
    while (cim.next())
        if (!r.esegui("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, DataInsorgenza, IDStato, Note)"
                      " VALUES (?, ?, '2010-01-01', 2, ?)",
                      {paziente, cim.value(0), testoDi(80, caso)}))
            return false;
    return true;
}

// Defined after main, in a second unnamed namespace. Within one source file these are the same
// namespace, so this declaration and that definition match.
bool anamnesi(Riempimento &r, int paziente, std::mt19937 &caso);

// Builds the whole archive and leaves the main worker selected as the current patient. The workers
// come first, then the lookup list, the clinical rows in one transaction, and last the text
// reports, which need the outcome ids collected on the way.
bool riempi(int *lavoratore, QString *errore)
{
    if (!RiempiPazientiConCodiceFiscale(kAltriLavoratori + 1, {}, {}, {}, errore))
        return false;
    *lavoratore = 1;
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    Riempimento r(db);
    std::mt19937 caso(20261213);
    // The vaccine list belongs to another connection, so it needs its own Riempimento, and the
    // rollback further down does not undo it.
    Riempimento liste(frmDatiStile->cnLookups());
    for (int v = 1; v <= 20; ++v)
        if (!liste.esegui("INSERT INTO ListaVaccini (IDVaccino, Nome) VALUES (?, ?)",
                          {1000 + v, QStringLiteral("Vaccino %1").arg(v)})) {
            *errore = liste.errore();
            return false;
        }
    db.transaction();
    QList<qint64> referti, multimedia;
    // The chain stops at the first step that fails, so r.errore() still describes that statement
    // when it is copied below.
    bool ok = esamiEListe(r)
           && visiteEdEsiti(r, *lavoratore, 200, 1500, 300, 500, true, caso, &referti, 300, &multimedia, 200)
           && vaccinazioniEProblemi(r, *lavoratore, caso) && anamnesi(r, *lavoratore, caso);
    // Worker 1 is already done. For each of the others the arguments work out as 75 laboratory
    // outcomes, 10 of them composite, and 25 instrumental, 100 in all, without long texts, reports
    // or media.
    for (int p = 2; ok && p <= kAltriLavoratori + 1; ++p)
        ok = visiteEdEsiti(r, p, kVisiteAltri, kEsitiAltri * 3 / 4, kEsitiAltri / 10, kEsitiAltri / 4, false, caso,
                           nullptr, 0, nullptr, 0);
    if (!ok) {
        *errore = r.errore();
        db.rollback();
        return false;
    }
    if (!ConcludiRiempimento(db)) {
        *errore = db.lastError().text();
        return false;
    }
    if (!ImpostaPazienteCorrente(*lavoratore)) {
        *errore = QStringLiteral("lavoratore non trovato");
        return false;
    }
    // The folder has to exist before the 300 reports are saved, each under the id of its outcome.
    QDir().mkpath(CartellaRefertiTestuali());
    for (qint64 id : referti) {
        QTextDocument doc;
        doc.setPlainText(testoDi(600, caso));
        if (!SalvaRefertoTestuale(&doc, int(id), errore))
            return false;
    }
    return true;
}

// Returns the median time of the runs in milliseconds. Whatever f creates locally is also
// destroyed inside the timed span. prove must be at least 1 for there to be a time to take the
// median of; main enforces that.
double misura(int prove, const std::function<void()> &f)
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

// Reads the peak resident size that Linux keeps for the process, so it covers the preparation of
// the archive as well as the measured steps. A line such as "VmHWM: 123456 kB" gives 123456 /
// 1024, about 120.6 MB. Where the file or the line is not available the result is -1.
double piccoMemoriaMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &riga : f.readAll().split('\n'))
        if (riga.startsWith("VmHWM:"))
            return riga.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Prints a measure beside its target and records the same figures through RegistraMisura, so the
// two reports agree.
void riga(const char *cosa, double valore, double obiettivo, const char *unita)
{
    std::printf("%-48s %9.1f %s   (obiettivo < %.0f %s) %s\n", cosa, valore, unita, obiettivo, unita,
                valore < obiettivo ? "OK" : "FUORI OBIETTIVO");
    RegistraMisura(cosa, Formatta("%.1f %s", valore, unita), Formatta("< %.0f %s", obiettivo, unita),
                   valore < obiettivo);
}

} // namespace

int main(int argc, char **argv)
{
    AmbienteBench ambiente(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower bound turns this, like a zero or
    // negative count, into one run.
    const int prove = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    RegistraTabelleCartella();
    if (!ambiente.CreaArchivio())
        return 1;
    QElapsedTimer preparazione;
    preparazione.start();
    int lavoratore = 0;
    QString errore;
    if (!riempi(&lavoratore, &errore)) {
        std::fprintf(stderr, "Riempimento non riuscito: %s\n", qPrintable(errore));
        return 1;
    }
    std::printf("Archivio preparato in %.1f s\n", preparazione.nsecsElapsed() / 1e9);
    {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        // Gives -1 when a count cannot be read. The row value makes the result a 64-bit integer in
        // both cases, as the %lld formats require. One query object serves all the counts, because
        // each result is copied out before the next statement runs.
        const auto conta = [&](const char *sql) {
            return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toLongLong() : -1;
        };
        std::printf("Lavoratori %lld, visite %lld (del lavoratore %lld), esiti %lld (del lavoratore %lld)\n",
                    conta("SELECT COUNT(*) FROM Anagrafica"), conta("SELECT COUNT(*) FROM Visite"),
                    conta("SELECT COUNT(*) FROM Visite WHERE IDPaziente = 1"),
                    conta("SELECT COUNT(*) FROM \"Esiti Generici\""),
                    conta("SELECT COUNT(*) FROM \"Esiti Generici\" WHERE IDPaziente = 1"));
    }

    SezioniCartella tutte;
    tutte.DataInizio = QDate();
    int pagine = 0;
    // Each run draws into a new writer that is released at the end of the run, so pages do not
    // pile up from one run to the next. The page count kept is that of the last run.
    const double disegno = misura(prove, [&] {
        TReportWriter w;
        if (!DisegnaCartellaClinica(w, tutte, &errore))
            std::fprintf(stderr, "Disegno non riuscito: %s\n", qPrintable(errore));
        pagine = w.numeroPagine();
    });
    std::printf("Pagine della cartella: %d\n", pagine);
    riga("Disegno della cartella", disegno, kObiettivoDisegnoMs, "ms");

    // These two have to exist before the button is clicked, since no one is there to answer a
    // dialog during the run.
    MessaggiScriptati messaggi;
    FileDialogScriptati file;
    const QString pdf = ambiente.radice() + QStringLiteral("/cartella.pdf");
    double dimensione = 0;
    const double salvataggio = misura(prove, [&] {
        // The previous copy is removed so that the size read afterwards can only come from this
        // run. One file name is queued for each click.
        QFile::remove(pdf);
        file.accoda(pdf);
        TfrmStampaCartellaClinica finestra;
        // The separators with blanks between them are the date field left empty, the counterpart
        // of the null DataInizio used for the drawing above.
        finestra.meDataInizio->setText(QStringLiteral("  /  /    "));
        finestra.btnSalvaPDF->click();
        dimensione = QFileInfo(pdf).size() / 1024.0 / 1024.0;
    });
    // Any message shown in any of the runs counts as a failure. The size is that of the last run,
    // and a file that was not written gives 0.
    if (!messaggi.mostrati().isEmpty() || dimensione <= 0) {
        std::fprintf(stderr, "Salvataggio non riuscito: %s\n", qPrintable(messaggi.testi().join(QLatin1Char('\n'))));
        return 1;
    }
    std::printf("PDF di %.1f MB\n", dimensione);
    if (argc > 2) {
        // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
        QFile::remove(QString::fromLocal8Bit(argv[2]));
        QFile::copy(pdf, QString::fromLocal8Bit(argv[2]));
    }
    riga("\"Salva in PDF\" fino al file scritto", salvataggio, kObiettivoPdfMs, "ms");

    TReportWriter w;
    // Drawn once outside the timed function, because the target covers the preview alone. All the
    // preview runs share this writer.
    DisegnaCartellaClinica(w, tutte, &errore);
    const double anteprima = misura(prove, [&] {
        TfrmPreview p(w);
        p.show();
        // Showing a window only queues its painting; processing the events lets it happen inside
        // the measured time.
        QCoreApplication::processEvents();
        if (p.immaginePagina().isNull())
            std::fprintf(stderr, "Anteprima vuota\n");
    });
    riga("Prima pagina dell'anteprima dopo il disegno", anteprima, kObiettivoAnteprimaMs, "ms");
    riga("Picco di memoria residente", piccoMemoriaMB(), kObiettivoMemoriaMB, "MB");
    return 0;
}

namespace {

// A row, or a few, in every anamnesis section.
bool anamnesi(Riempimento &r, int paziente, std::mt19937 &caso)
{
    // The braces build a list holding one value, the patient id, shared by the statements whose
    // only placeholder is that id.
    const QVariantList p{paziente};
    if (!r.esegui("INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente, IDAlvo, NoteAlvo, IDDiuresi, IDSonno, NoteSonno,"
                  " IDGruppoSanguigno, IDFattoreRH, AssociatoAVIS) VALUES (?, 5, 'Regolare', 3, 2, 'Riposo buono',"
                  " 1, 1, 1)",
                  p)
        || !r.inserisci("INSERT INTO AnamnesiAbitudiniDiVita (IDPaziente, IDTipoConsumoTabacco, SigaretteGG,"
                        " DataInizioConsumoTabacco, IDTipoConsumoCaffe, CaffeGG, IDTipoConsumoVino, BicchieriVinoGG,"
                        " IDTipoAlimentazione, pastiGG) VALUES (?, 2, 10, '1995-01-01', 2, 3, 2, 1, 1, 3)",
                        p))
        return false;
    // Read right after inserisci, as the next row refers to the habits row and not to the patient.
    const qint64 abitudini = r.ultimoId();
    if (!r.esegui("INSERT INTO AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi, IDStupefacente, DataInizio)"
                  " VALUES (?, 1, '1998-01-01')",
                  {abitudini})
        || !r.esegui("INSERT INTO AnamnesiGinecologicaOstetrica (IDPaziente, EtaMenarca, durataciclo, IDCicloMestruale,"
                     " NoteGinecologia, Gravidanzeatermine) VALUES (?, 12, 28, 1, 'Regolare', 2)",
                     p)
        || !r.esegui("INSERT INTO AnamnesiFamiliare (IDPaziente, ViventeP, PesoP, ProfessioneM, Note)"
                     " VALUES (?, 0, 80, 'Insegnante', ?)",
                     {paziente, testoDi(200, caso)}))
        return false;
    // Five rows in each of the four tables. i % 2 sets the mother's flag for pathologies 1, 3 and
    // 5, and the ages at onset go from 11 to 15.
    for (int i = 1; i <= 5; ++i)
        if (!r.esegui("INSERT INTO AnamnesiFamiliarePatologie (IDPaziente, IDPatologia, Padre, Madre, Fratelli)"
                      " VALUES (?, ?, 1, ?, 1)",
                      {paziente, i, i % 2})
            || !r.esegui("INSERT INTO AnamnesiSportiva (IDPaziente, IDSport, IDLivello, DataInizio, Note)"
                         " VALUES (?, ?, 1, '2000-01-01', 'Amatoriale')",
                         {paziente, i})
            || !r.esegui("INSERT INTO AnamnesiHandicap (IDPaziente, IDCausa, EtaInsorgenza, Note) VALUES (?, 1, ?, ?)",
                         {paziente, 10 + i, testoDi(100, caso)})
            || !r.esegui("INSERT INTO AnamnesiLavorativa (IDPaziente, Professione, Azienda, OreSettimanali, IDTurno,"
                         " DataInizio, DataFine, Note) VALUES (?, 'Operaio', 'Officine', 40, 1, '2000-01-01',"
                         " '2005-01-01', ?)",
                         {paziente, testoDi(150, caso)}))
            return false;
    // Taking the ten highest IDs keeps these diagnoses apart from the thirty lowest used for the
    // current problems, as long as the table has at least forty such entries.
    QSqlQuery cim(frmDatiStile->cnStandards());
    if (!cim.exec(QStringLiteral("SELECT ID FROM PatologieCIM WHERE hafigli = 0 ORDER BY ID DESC LIMIT 10")))
        return false;
    while (cim.next())
        if (!r.esegui("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, Eta_insorgenza_AA, Eta_insorgenza_MM,"
                      " Flag_Ricovero, Data_ingresso, Ospedale, Diagnosi, Note) VALUES (?, ?, 30, 2, 1, '2010-01-01',"
                      " 'Ospedale Maggiore', ?, ?)",
                      {paziente, cim.value(0), testoDi(200, caso), testoDi(100, caso)}))
            return false;
    return r.esegui("INSERT INTO AnamnesiRemotaNote (IDPaziente, Nota) VALUES (?, 'Nessuna nota di rilievo')", p);
}

} // namespace
