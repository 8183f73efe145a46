// How long the outcome editor takes to show its media and how long the
// monitoring table takes to read the text reports.
//
// - The media grid of 40 photos of 12 megapixels (JPEG) and 10 clips: every
//   thumbnail built and the grid filled, target under 1 s.
// - The plain text of 500 scrambled two-page reports, target under 0.5 s and
//   within 1.1 times the time to read the same reports unscrambled.
// Each figure is the median of a few runs.
//
// Usage: bench_referti [runs]   (default 5)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/pazienti/InfoPaziente.h"
#include "documento/Documento.h"
#include "platform/CartelleSpeciali.h"
#include "record/esiti/GrigliaMM.h"
#include "record/esiti/MultimediaEsito.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double mediana(int prove, const std::function<void()> &f)
{
    std::vector<double> tempi;
    for (int i = 0; i < prove; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        tempi.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tempi.begin(), tempi.end());
    return tempi[tempi.size() / 2];
}

QImage Foto()
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator g(7);
    for (int y = 0; y < img.height(); ++y) {
        auto *riga = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grana = int(g.bounded(16));
            riga[x] = qRgb((x / 16 + grana) & 0xff, (y / 12 + grana) & 0xff, ((x + y) / 28 + grana) & 0xff);
        }
    }
    return img;
}

void DuePagineDiReferto(QTextDocument *doc, int n)
{
    PreparaDocumento(doc);
    QTextCursor c(doc);
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    const QString frase = QStringLiteral("Esame eseguito in condizioni standard; i parametri rilevati rientrano nei limiti "
                                         "di riferimento per età e sesso del lavoratore. ");
    // About 110 lines of 100 characters: two A4 pages.
    for (int p = 0; p < 30; ++p) {
        if (p > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("Punto %1.%2: ").arg(n).arg(p), grassetto);
        c.insertText(frase + frase + frase, QTextCharFormat());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const int prove = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // Only the media folders are needed here, not an archive.
    AmbienteBench ambiente(argc, argv);
    QString errore;
    const QString archivi = ambiente.archivi();
    QDir().mkpath(archivi);
    if (!InizializzaComuni(&errore) || !InizializzaGlobali(&errore)) {
        std::fprintf(stderr, "preparazione non riuscita: %s\n", qPrintable(errore));
        return 2;
    }
    gConfig->ImpostaArchivi(archivi);
    if (!CreaCartelleArchivio(&errore)) {
        std::fprintf(stderr, "cartelle non create: %s\n", qPrintable(errore));
        return 2;
    }
    gInfoPaziente->IDPaziente = 1;

    // The media: one photo written once and copied, and ten clips.
    QList<ElementoMM> elenco;
    {
        QDir().mkpath(CartellaImmaginiEsiti());
        const QString prima = SalvaImmagine(Foto(), NomeFileElementoMM(1, QStringLiteral("I")), &errore);
        if (prima.isEmpty()) {
            std::fprintf(stderr, "foto non scritta: %s\n", qPrintable(errore));
            return 2;
        }
        for (int i = 1; i <= 50; ++i) {
            ElementoMM e;
            e.IDEsitoMM = i;
            e.TipoMM = i <= 40 ? QStringLiteral("I") : (i % 2 ? QStringLiteral("A") : QStringLiteral("V"));
            e.Descrizione = QStringLiteral("Elemento %1").arg(i);
            if (i > 1 && i <= 40)
                QFile::copy(prima, QString(prima).replace(QStringLiteral("/1_1."), QStringLiteral("/1_%1.").arg(i)));
            elenco.append(e);
        }
    }
    TGrigliaMM griglia;
    const double griglia_ms = mediana(prove, [&] {
        griglia.Imposta(elenco, MiniatureElementiMM(elenco));
    });
    std::printf("Griglia di 40 foto da 12 MP e 10 clip: %.0f ms (obiettivo < 1000 ms)%s\n", griglia_ms,
                griglia_ms < 1000 ? "" : "  NON RAGGIUNTO");
    RegistraMisura("Griglia di 40 foto da 12 MP e 10 clip (mediana)", Formatta("%.0f ms", griglia_ms), "< 1000 ms",
                   griglia_ms < 1000);

    // The reports, written scrambled, and the same bytes unscrambled.
    // The plain copies go to a folder of their own, read from disk as the
    // scrambled ones are, so that the two figures differ by the key alone.
    const QString cartellaChiari = ambiente.radice() + QStringLiteral("/chiari");
    QDir().mkpath(cartellaChiari);
    std::vector<QString> chiari;
    for (int n = 1; n <= 500; ++n) {
        QTextDocument doc;
        DuePagineDiReferto(&doc, n);
        if (!SalvaRefertoTestuale(&doc, n, &errore)) {
            std::fprintf(stderr, "referto non scritto: %s\n", qPrintable(errore));
            return 2;
        }
        QFile f(cartellaChiari + QStringLiteral("/%1.rvf").arg(n));
        if (!f.open(QIODevice::WriteOnly) || f.write(ScriviDocumento(&doc)) < 0)
            return 2;
        chiari.push_back(f.fileName());
    }
    qsizetype totale = 0;
    const double chiaro_ms = mediana(prove, [&] {
        for (const QString &file : chiari) {
            // As TestoRefertoEsito does: a document never shown is not laid out.
            QFile f(file);
            if (!f.exists() || !f.open(QIODevice::ReadOnly))
                continue;
            QTextDocument doc;
            doc.setPageSize(QSizeF(0, 0));
            LeggiDocumento(&doc, f.readAll(), nullptr);
            totale += TestoDocumentoReferto(&doc).size();
        }
    });
    const double codificato_ms = mediana(prove, [&] {
        for (int n = 1; n <= 500; ++n)
            totale += TestoRefertoEsito(n).size();
    });
    const double rapporto = codificato_ms / chiaro_ms;
    std::printf("Testo di 500 referti di due pagine: %.0f ms (obiettivo < 500 ms)%s\n", codificato_ms,
                codificato_ms < 500 ? "" : "  NON RAGGIUNTO");
    std::printf("  gli stessi non codificati: %.0f ms; rapporto %.2f (obiettivo <= 1.10)%s\n", chiaro_ms, rapporto,
                rapporto <= 1.10 ? "" : "  NON RAGGIUNTO");
    RegistraMisura("Testo di 500 referti di due pagine (mediana)", Formatta("%.0f ms", codificato_ms), "< 500 ms",
                   codificato_ms < 500);
    RegistraMisura("Testo dei referti rispetto ai non codificati (rapporto)", Formatta("%.2fx", rapporto), "<= 1.10x",
                   rapporto <= 1.10);
    return totale > 0 ? 0 : 1;
}
