// How long the invoices' everyday steps take on a large archive.
//
// Builds a temporary archive with ten years of invoices (3 lines each, of
// the three kinds) over a catalogue of services and a few personal items,
// then times, several times each, and prints the median beside its target:
//  - reading one invoice's lines with description and price and computing
//    its totals;
//  - drawing a new number and storing a new invoice with its lines;
//  - the structure check that runs at every opening, on a current archive;
//  - one invoice read, drawn and printed to a PDF file through the printer
//    the certificates go to;
//  - the invoices window opening on the newest year, a change of year in it,
//    and the invoice editor opening on an invoice with its totals.
//
// Usage: bench_fatture [invoices] [services]   (default 30000 2000)

#include "core/archivi/Archivio.h"
#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/CartelleSpeciali.h"
#include "platform/Stampanti.h"
#include "practice/CollegamentiStudio.h"
#include "practice/fatture/ElencoFatture.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/StampaFattura.h"
#include "practice/fatture/FrmFatture.h"
#include "practice/fatture/FrmModificaFattura.h"
#include "record/CollegamentiCartella.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The years end with the current one. The check on the invoices window expects exactly this many
// entries in its year filter.
const int kAnni = 10;
const int kVociPerFattura = 3;
const int kVociPersonali = 50;
const int kMedici = 3;
// An odd number, so the sorted times have a true middle: index 25, with 25 times on each side.
const int kRipetizioni = 51;

// Writes the error text only on failure, so a caller can return false at once and leave the
// message to main.
bool esegui(QSqlQuery &q, QString *errore)
{
    if (q.exec())
        return true;
    *errore = q.lastError().text();
    return false;
}

// Fills the archive in one transaction: catalogue, personal items, physicians, then each invoice
// followed by its lines. An early return leaves the transaction uncommitted, and main then gives
// up.
bool riempi(int fatture, int prestazioni, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa) VALUES (?, ?, ?)"));
    for (int i = 0; i < prestazioni; ++i) {
        // Services are numbered from 900000 and personal items from 500000. The invoice lines
        // below and the new invoice in main use these bases directly, so they must change
        // together.
        q.addBindValue(900000 + i);
        q.addBindValue(QStringLiteral("Prestazione di prova numero %1").arg(i + 1));
        q.addBindValue(qint64(100000 + (i % 200) * 2500));
        if (!esegui(q, errore))
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO \"Voci Personali\" (IDVocePersonale, Descrizione, Tariffa) VALUES (?, ?, ?)"));
    for (int i = 0; i < kVociPersonali; ++i) {
        q.addBindValue(500000 + i);
        q.addBindValue(QStringLiteral("Voce personale %1").arg(i + 1));
        q.addBindValue(qint64(250000 + i * 1000));
        if (!esegui(q, errore))
            return false;
    }
    // The physicians who issue the invoices, as the invoices window lists them.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO Medici (IDMedico, UserName, TipoUtente, Nome, Cognome)"
                             " VALUES (?, ?, 1, ?, ?)"));
    for (int m = 1; m <= kMedici; ++m) {
        q.addBindValue(m);
        q.addBindValue(QStringLiteral("medico%1").arg(m));
        q.addBindValue(QStringLiteral("Nome%1").arg(m));
        q.addBindValue(QStringLiteral("Cognome%1").arg(m));
        if (!esegui(q, errore))
            return false;
    }
    // The lines have a query of their own, so that q keeps its prepared invoice insert while the
    // lines of each invoice are written.
    QSqlQuery voce(db);
    voce.prepare(QStringLiteral("INSERT INTO \"Voci in Fattura\" (IDFattura, TipoVoce, CodicePrestazione, DescrizioneLibera,"
                                " ImportoLibero, Quantita) VALUES (?, ?, ?, ?, ?, ?)"));
    q.prepare(QStringLiteral("INSERT INTO Fatture (Numero, Data, IDMedico, RagioneSociale, IVA, RitenutaAcc, EsenteIVA,"
                             " ImportoTotale) VALUES (?, ?, ?, ?, 0, 0, 1, 0)"));
    // With 30,000 invoices this is 3000 a year. When the number does not divide by ten, the
    // remainder goes to the last year, through the std::min below.
    const int perAnno = fatture / kAnni;
    const QDate inizio(QDate::currentDate().year() - kAnni + 1, 1, 1);
    for (int i = 0; i < fatture; ++i) {
        // For i = 4500 and 3000 invoices a year, anno is 1 and nellAnno 1500. The physician is
        // then 1, the number 501 and the date 180 days after 1 January of the second year.
        const int anno = std::min(i / std::max(perAnno, 1), kAnni - 1);
        const int nellAnno = i - anno * perAnno;
        const int medico = nellAnno % kMedici + 1;
        // Physicians take turns, and the number grows by one after each full turn. Each of them so
        // has an unbroken series from 1 in every year: places 0, 1 and 2 are number 1 of
        // physicians 1, 2 and 3.
        q.addBindValue(nellAnno / kMedici + 1);
        q.addBindValue(inizio.addYears(anno).addDays(nellAnno * 360 / std::max(perAnno, 1)).toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(medico);
        q.addBindValue(QStringLiteral("Azienda cliente %1 S.r.l.").arg(i % 700));
        if (!esegui(q, errore))
            return false;
        // The key must be read right after the insert, since the lines need it. The tests in main
        // draw invoices from 1 to fatture, so they count on these keys starting at 1 without gaps.
        const qint64 id = q.lastInsertId().toLongLong();
        for (int v = 0; v < kVociPerFattura; ++v) {
            voce.addBindValue(id);
            voce.addBindValue(v);
            // The position v is also stored as the type of the line: 0 is a service, 1 a personal
            // item, 2 a free line. Only the free line has a text and an amount of its own, and its
            // code is 0.
            voce.addBindValue(v == 0 ? 900000 + (i * 7) % prestazioni : v == 1 ? 500000 + i % kVociPersonali : 0);
            voce.addBindValue(v == 2 ? QVariant(QStringLiteral("Relazione annuale")) : QVariant());
            voce.addBindValue(v == 2 ? qint64(500000) : qint64(0));
            voce.addBindValue(1 + i % 4);
            if (!esegui(voce, errore))
                return false;
        }
    }
    return db.commit();
}

// The invoices' physicians, for the printout's issuer block.
bool aggiungiMedici(QString *errore)
{
    // Replaces each physician by deleting and inserting again, so that the row has title, tax data
    // and address. The query is prepared twice in each turn because the two statements alternate
    // on it.
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    for (int m = 1; m <= kMedici; ++m) {
        q.prepare(QStringLiteral("DELETE FROM Medici WHERE IDMedico = ?"));
        q.addBindValue(m);
        if (!esegui(q, errore))
            return false;
        q.prepare(QStringLiteral("INSERT INTO Medici (IDMedico, UserName, Titolo, Nome, Cognome, CodiceFiscale, PartitaIVA,"
                                 " Indirizzo, Numero, CAP, IDCitta, Telefono) VALUES (?, ?, 'Dott.', ?, ?,"
                                 " 'VRDLCU60A01A794K', '01234567890', 'Corso Italia', '3', '24121', ?, '035 123456')"));
        q.addBindValue(m);
        q.addBindValue(QStringLiteral("medico%1").arg(m));
        q.addBindValue(QStringLiteral("Nome%1").arg(m));
        q.addBindValue(QStringLiteral("Cognome%1").arg(m));
        q.addBindValue(frmDatiStile->IDComuneDaNome(QStringLiteral("Bergamo")));
        if (!esegui(q, errore))
            return false;
    }
    return true;
}

// One invoice as the editor prints it: read with its lines and totals,
// drawn and sent to the certificates' printer, here a PDF file.
bool stampaFatturaInPdf(const QSqlDatabase &db, qint64 idFattura, const QString &pdf, QString *errore)
{
    // The totals need both the heading and the lines, as the rates and the stamp duty come from
    // the invoice and the amounts from its lines. Nothing is drawn if either reading fails.
    StampaDatiFattura dati;
    if (!LeggiFattura(db, idFattura, &dati.fattura, errore) || !LeggiVociFattura(db, idFattura, &dati.voci, errore))
        return false;
    dati.totali = TotaliFattura::DaVoci(dati.voci, dati.fattura.iva, dati.fattura.ritenuta, BolloFattura(dati.fattura));
    // Without this removal the file of the previous run would satisfy the size check below even if
    // nothing had been printed.
    QFile::remove(pdf);
    return StampaFattura(dati, 1, errore) && QFileInfo(pdf).size() > 0;
}

// Times in milliseconds. Both are -1 when a step failed, a value no real measurement can have.
struct Misura {
    double mediana = 0;
    double massimo = 0;
};

// Runs the step until it has all its times or fails once. A failure discards the times already
// taken. The step's own checks on its result are timed with it.
Misura misura(const std::function<bool()> &passo)
{
    std::vector<double> tempi;
    for (int i = 0; i < kRipetizioni; ++i) {
        QElapsedTimer t;
        t.start();
        if (!passo())
            return {-1, -1};
        tempi.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tempi.begin(), tempi.end());
    return {tempi[tempi.size() / 2], tempi.back()};
}

bool stampa(const char *nome, const Misura &m, double obiettivo)
{
    // The test for a negative value comes first because -1, the mark of a failed step, would
    // otherwise count as below the target.
    const bool ok = m.mediana >= 0 && m.mediana < obiettivo;
    std::printf("%-44s %8.2f ms (più lenta %.2f)   obiettivo < %.0f ms %s\n", nome, m.mediana, m.massimo, obiettivo,
                ok ? "rispettato" : "NON rispettato");
    // A negative median is a step that failed: its error is printed after the figures.
    RegistraMisura(nome, m.mediana < 0 ? std::string("errore") : Formatta("%.2f ms", m.mediana),
                   Formatta("< %.0f ms", obiettivo), ok);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    // An argument that is not a number becomes 0. The defaults apply only when the argument is
    // left out.
    const int fatture = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30000;
    const int prestazioni = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    if (!ambiente.CreaArchivio())
        return 2;
    QString errore;
    if (!riempi(fatture, prestazioni, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    bool ok = true;
    {  // the connection is let go before the data module closes it
        QSqlDatabase db = frmDatiStile->cnCartellaClinica();
        std::printf("Fatture: %d in %d anni, %d voci, %d prestazioni\n", fatture, kAnni, fatture * kVociPerFattura, prestazioni);

        // A fixed seed, so that the same invoices are drawn in each run started with the same
        // arguments.
        QRandomGenerator caso(20261212);
        qint64 daPagare = 0;
        const Misura totali = misura([&] {
            QList<VoceFattura> voci;
            // An invoice with a number of lines other than three counts as a failure, so a reading
            // that loses lines cannot pass as a fast one.
            if (!LeggiVociFattura(db, 1 + caso.bounded(fatture), &voci, &errore) || voci.size() != kVociPerFattura)
                return false;
            // The rates are given here because the stored invoices have zero for both. The sum is
            // printed at the end, so the result of each calculation is used.
            daPagare += TotaliFattura::DaVoci(voci, 22, 20, kBolloFattura).daPagare();
            return true;
        });

        const QDate oggi = QDate::currentDate();
        int ultimoNumero = 0;
        // The 51 invoices saved here stay in the archive for the steps that follow. They bear
        // today's date, so they add no year to the filter, and the random draws stop at fatture,
        // the number of invoices riempi inserted.
        const Misura nuova = misura([&] {
            DatiFattura f;
            f.idMedico = 1;
            f.data = oggi;
            f.ragioneSociale = QStringLiteral("Nuovo cliente S.p.A.");
            QList<VoceFattura> voci(kVociPerFattura);
            // The first line keeps its default type and only gets a service code. The other two
            // set their type, so the invoice has one line of each kind.
            voci[0].codice = 900001;
            voci[1].tipo = tvVocePersonale;
            voci[1].codice = 500001;
            voci[2].tipo = tvVoceLibera;
            voci[2].descrizioneLibera = QStringLiteral("Sopralluogo");
            voci[2].importoLibero = 800000;
            if (!SalvaFattura(db, &f, &voci, &errore))
                return false;
            // The number is not set before saving: SalvaFattura receives the invoice by pointer
            // and the number is read back from it.
            ultimoNumero = f.numero;
            return true;
        });

        const Misura struttura = misura([&] { return AggiornaStruttura(db, TipoArchivio::CartellaClinica, &errore); });

        const QString pdf = ambiente.radice() + QStringLiteral("/fattura.pdf");
        SimulaStampanti({QStringLiteral("Certificati")});
        gConfig->StampanteCertificati = QStringLiteral("Certificati");
        // Whatever printer name is asked for, the factory returns one that writes to the same PDF
        // file. That is the file stampaFatturaInPdf deletes and then checks.
        ImpostaFabbricaStampante([&](const QString &) {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        });
        // If the physicians cannot be written the step is marked as failed and not run, while the
        // remaining measurements go on.
        const Misura inPdf = aggiungiMedici(&errore)
                                 ? misura([&] { return stampaFatturaInPdf(db, 1 + caso.bounded(fatture), pdf, &errore); })
                                 : Misura{-1, -1};
        // The factory holds a reference to pdf, which ends with this block, so it is taken away as
        // soon as the printing is done.
        ImpostaFabbricaStampante({});
        // Set before the first invoices window is created. Physician 1 is one of those the test
        // invoices are shared among.
        IDMedicoCorrente = 1;
        // A new window for each run, so its creation, first reading and destruction are all timed.
        // It must list ten years and show at least one row.
        const Misura finestra = misura([&] {
            TfrmFatture f;
            f.show();
            return f.cbFiltroAnno->count() == kAnni && f.modello()->rowCount() > 0;
        });

        // This window is opened once, outside the timing, so that the next step measures only the
        // change of year. The counter goes round the filter: 51 changes over ten years are five
        // full turns and one more.
        TfrmFatture elenco;
        elenco.show();
        int passo = 0;
        const Misura anno = misura([&] {
            elenco.cbFiltroAnno->setCurrentIndex(passo++ % elenco.cbFiltroAnno->count());
            return elenco.modello()->rowCount() > 0;
        });

        const Misura editor = misura([&] {
            TfrmModificaFattura f;
            // The invoice is chosen before show. The step succeeds only if the three lines are
            // loaded and the amount due is shown by the time show returns, so a window that filled
            // itself later would fail.
            f.IDFattura = 1 + caso.bounded(fatture);
            f.show();
            return f.Voci().size() == kVociPerFattura && !f.lbDaPagare->text().isEmpty();
        });

        ok = stampa("voci di una fattura e totali (mediana)", totali, 50);
        // The call stands before ok in the condition: the other way round, one missed target would
        // keep the later figures from being printed and recorded.
        ok = stampa("nuovo numero e salvataggio (mediana)", nuova, 50) && ok;
        ok = stampa("controllo della struttura aggiornata (mediana)", struttura, 5) && ok;
        ok = stampa("una fattura in PDF (mediana)", inPdf, 200) && ok;
        ok = stampa("apertura della finestra Fatture (mediana)", finestra, 100) && ok;
        ok = stampa("cambio d'anno nell'elenco (mediana)", anno, 50) && ok;
        ok = stampa("apertura di una fattura con i totali (mediana)", editor, 50) && ok;
        if (totali.mediana < 0 || nuova.mediana < 0 || struttura.mediana < 0 || inPdf.mediana < 0 || finestra.mediana < 0
            || anno.mediana < 0 || editor.mediana < 0)
            std::fprintf(stderr, "errore: %s\n", qPrintable(errore));
        std::printf("ultimo numero dato: %d; somma dei totali letti: %lld\n", ultimoNumero, static_cast<long long>(daPagare));
    }

    // A failed step and a missed target both give 1, while 2 is kept for an archive that could not
    // be prepared.
    return ok ? 0 : 1;
}
