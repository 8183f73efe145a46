// How fast a template is filled: the collect pass and the apply pass of
// FillFields, as the certificates run them one after the other.
//
// Builds a document of about 50 pages (paragraphs of text and small tables)
// with 200 placeholders spread over it: standard fields of the patient, the
// physician and the company, and non-standard ones, some inside table cells,
// some given values of several lines. Each run fills a fresh copy; the figure
// is the median, over several runs, of the time of both passes.
//
// Usage: bench_riempimento

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/documenti/StampaTesti.h"
#include "core/pazienti/InfoPaziente.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const double kObiettivoMs = 50.0;
const int kRipetizioni = 7;
const int kSegnaposti = 200;
const int kPagine = 50;

const char *const kStandard[] = {
    "cognome paziente", "nome paziente", "data", "sig/sig.ra", "comune residenza paziente", "indirizzo paziente",
    "cf paziente", "cognome medico", "specializzazione medico", "ragione sociale azienda", "comune azienda",
};

const QString kParagrafo = QStringLiteral(
    "Il lavoratore è stato sottoposto a visita medica preventiva e periodica secondo il protocollo sanitario "
    "previsto per la mansione, con gli accertamenti integrativi ritenuti necessari dal medico competente. ");

// Text, tables and placeholders until the document has the pages asked for.
std::unique_ptr<QTextDocument> costruisciDocumento()
{
    auto doc = std::make_unique<QTextDocument>();
    PreparaDocumento(doc.get());
    QTextCursor c(doc.get());
    int messi = 0;
    int paragrafi = 0;
    // Roughly 15 paragraphs and a table per page; placeholders evenly spread.
    const int totaleParagrafi = kPagine * 15;
    while (paragrafi < totaleParagrafi) {
        c.insertText(kParagrafo + kParagrafo);
        if (messi < kSegnaposti && paragrafi % 3 == 0) {
            const int n = messi++;
            if (n % 4 == 3)
                InserisciCampo(c, QStringLiteral("Voce %1").arg(n % 40));
            else
                InserisciCampo(c, QString::fromUtf8(kStandard[n % std::size(kStandard)]));
            c.insertText(QStringLiteral(" segue il testo."));
        }
        c.insertBlock();
        if (++paragrafi % 12 == 0) {
            QTextTable *t = c.insertTable(2, 3);
            for (int cella = 0; cella < 6; ++cella) {
                QTextCursor cc = t->cellAt(cella / 3, cella % 3).firstCursorPosition();
                if (messi < kSegnaposti && cella == 4)
                    InserisciCampo(cc, messi++ % 2 ? QStringLiteral("Esito") : QStringLiteral("data"));
                else
                    cc.insertText(QStringLiteral("Cella %1").arg(cella));
            }
            c.movePosition(QTextCursor::End);
        }
    }
    return doc;
}

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool esegui(const QString &sql, QString *errore)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (q.exec(sql))
        return true;
    *errore = q.lastError().text();
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;
    if (!esegui(QStringLiteral("INSERT INTO Aziende (IDAzienda, RagioneSociale, IDComuneSede) VALUES (7, 'Edilnord', 4922)"), &errore)
        || !esegui(QStringLiteral("INSERT INTO Anagrafica (Nome, Cognome, Maschio, Residenza_indirizzo, Residenza_numero,"
                                  " Residenza_ID_Citta, ASL_codice_fiscale, IDAzienda)"
                                  " VALUES ('Mario', 'Rossi', 1, 'Via Roma', '1', 8723, 'RSSMRA70C05F205Z', 7)"), &errore)
        || !esegui(QStringLiteral("INSERT INTO Medici (IDMedico, Nome, Cognome) VALUES (5, 'Luca', 'Verdi')"), &errore)
        || !esegui(QStringLiteral("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione)"
                                  " VALUES (5, 'Medicina del lavoro'), (5, 'Igiene')"), &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    gInfoPaziente->IDPaziente = 1;
    frmDatiStile->RiapriAnagrafica();
    frmDatiStile->SelezionaMedico(5);

    double ms = 0;
    {
        const std::unique_ptr<QTextDocument> modello = costruisciDocumento();
        const int campi = TrovaCampi(modello.get()).size();
        const QByteArray file = ScriviDocumento(modello.get());
        // Pages of the text area of A4 with the default margins (180 x 257 mm).
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
        modello->setPageSize(QSizeF(180 / 25.4 * dpi, 257 / 25.4 * dpi));
        std::printf("Documento: %d pagine, %d segnaposti, %lld KB\n", modello->pageCount(), campi,
                    static_cast<long long>(file.size() / 1024));
        QList<double> tempi;
        qsizetype chiesti = 0;
        for (int r = 0; r < kRipetizioni; ++r) {
            // As the certificates and the direct print have it: read from its file.
            auto doc = std::make_unique<QTextDocument>();
            PreparaDocumento(doc.get());
            if (!LeggiDocumento(doc.get(), file, &errore)) {
                std::fprintf(stderr, "documento non letto: %s\n", qPrintable(errore));
                return 2;
            }
            QList<TCampoNonStandard> lista;
            QElapsedTimer t;
            t.start();
            FillFields(doc.get(), &lista, true);
            for (qsizetype i = 0; i < lista.size(); ++i)
                lista[i].Valore = i % 5 == 0 ? QStringLiteral("Prima riga\nSeconda riga") : QStringLiteral("Valore %1").arg(i);
            FillFields(doc.get(), &lista, false);
            tempi << t.nsecsElapsed() / 1e6;
            chiesti = lista.size();
        }
        ms = mediana(tempi);
        std::printf("Raccolta e applicazione (%lld voci chieste): %6.2f ms  (obiettivo < %.0f ms)%s\n",
                    static_cast<long long>(chiesti), ms, kObiettivoMs, ms < kObiettivoMs ? "" : "  NON RAGGIUNTO");
        RegistraMisura(Formatta("raccolta e applicazione di %lld voci (mediana)", static_cast<long long>(chiesti)),
                       Formatta("%.2f ms", ms), Formatta("< %.0f ms", kObiettivoMs), ms < kObiettivoMs);
    }

    return ms < kObiettivoMs ? 0 : 1;
}
