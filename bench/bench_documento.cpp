// How long a long document takes to open, save and turn into PDF.
//
// Generates a 50-page document (1,500 paragraphs, 20 tables of 10x5 cells,
// 10 photos of one megapixel, 200 field placeholders), saves it once, then
// times, as the median of a few runs: reading it and laying it out at the
// page's text width (beside the same document given to setHtml), saving it
// (beside the ODF writer of Qt) and the PDF export. Prints each figure beside
// its target.
//
// Usage: bench_documento [runs]   (default 5)

#include "Riepilogo.h"
#include "RumorePiattaforma.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 180 mm, the text width of an A4 page with our margins, at 96 dpi.
const double kLarghezzaTesto = 180.0 / 25.4 * 96.0;

QImage Foto(int n)
{
    // A smooth picture with some grain, so that PNG compresses it as it would a photo.
    QImage img(1000, 1000, QImage::Format_RGB32);
    QRandomGenerator g(n);
    for (int y = 0; y < img.height(); ++y) {
        auto *riga = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grana = int(g.bounded(12));
            riga[x] = qRgb((x / 4 + n * 20 + grana) & 0xff, (y / 4 + grana) & 0xff, ((x + y) / 8 + grana) & 0xff);
        }
    }
    return img;
}

void Genera(QTextDocument *doc)
{
    PreparaDocumento(doc);
    QTextCursor c(doc);
    QTextCharFormat normale, grassetto;
    grassetto.setFontWeight(QFont::Bold);
    const QString frase = QStringLiteral(
        "Il lavoratore è stato sottoposto a visita medica preventiva e ai relativi accertamenti integrativi; "
        "non sono emerse controindicazioni alla mansione specifica. ");
    int campi = 0, tabelle = 0, foto = 0;
    for (int p = 0; p < 1500; ++p) {
        if (p)
            c.insertBlock();
        c.insertText(QStringLiteral("%1. ").arg(p + 1), grassetto);
        c.insertText(frase, normale);
        if (p % 15 == 0 && campi < 200) {
            for (int k = 0; k < 2; ++k) {
                InserisciCampo(c, k ? QStringLiteral("Cognome paziente") : QStringLiteral("Data"));
                c.insertText(QStringLiteral(" "), normale);
                ++campi;
            }
        }
        if (p % 75 == 74 && tabelle < 20) {
            QTextTableFormat tf;
            tf.setBorder(1);
            tf.setCellPadding(2);
            QTextTable *t = c.insertTable(10, 5, tf);
            for (int r = 0; r < 10; ++r)
                for (int k = 0; k < 5; ++k)
                    t->cellAt(r, k).firstCursorPosition().insertText(QStringLiteral("r%1 c%2").arg(r).arg(k));
            c = t->lastCursorPosition();
            c.movePosition(QTextCursor::NextBlock);
            ++tabelle;
        }
        if (p % 150 == 149 && foto < 10) {
            const QString nome = QStringLiteral("foto%1").arg(foto);
            doc->addResource(QTextDocument::ImageResource, QUrl(nome), Foto(foto));
            QTextImageFormat fi;
            fi.setName(nome);
            fi.setWidth(300);
            fi.setHeight(300);
            c.insertBlock();
            c.insertImage(fi);
            ++foto;
        }
    }
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Stampa(const char *cosa, double ms, double obiettivo, const char *altro = nullptr, double msAltro = 0)
{
    std::printf("%-44s %8.1f ms  (obiettivo < %.0f ms", cosa, ms, obiettivo);
    if (altro)
        std::printf(", e non oltre %s: %.1f ms", altro, msAltro);
    const bool ok = ms < obiettivo && (!altro || ms <= msAltro);
    std::printf(")%s\n", ok ? "" : "  NON RAGGIUNTO");
    // What it is compared with is named with the measure, so that the target
    // stays short in the table.
    RegistraMisura(altro ? Formatta("%s (mediana; non oltre %s)", cosa, altro) : Formatta("%s (mediana)", cosa),
                   Formatta("%.1f ms", ms),
                   altro ? Formatta("< %.0f ms e <= %.1f ms", obiettivo, msAltro) : Formatta("< %.0f ms", obiettivo),
                   ok);
}

}  // namespace

int main(int argc, char *argv[])
{
    IgnoraRumorePiattaforma();
    QApplication app(argc, argv);
    const int giri = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir cartella;

    QTextDocument originale;
    Genera(&originale);
    const QByteArray dati = ScriviDocumento(&originale);
    if (qEnvironmentVariableIsSet("BENCH_DOCUMENTO_SALVA")) {
        QFile f(qEnvironmentVariable("BENCH_DOCUMENTO_SALVA"));
        if (f.open(QIODevice::WriteOnly))
            f.write(dati);
    }
    const QString html = originale.toHtml();
    {
        QTextDocument prova;
        prova.setTextWidth(kLarghezzaTesto);
        QString errore;
        if (!LeggiDocumento(&prova, dati, &errore)) {
            std::fprintf(stderr, "documento non riletto: %s\n", qPrintable(errore));
            return 1;
        }
        ImpostazionePagina p;
        const QSizeF pagina = LayoutPagina(p).paintRect(QPageLayout::Millimeter).size() / 25.4 * 96.0;
        prova.setPageSize(pagina);
        std::printf("Documento: %d paragrafi, %d campi, %d pagine, %.1f MB\n", prova.blockCount(),
                    int(TrovaCampi(&prova).size()), prova.pageCount(), dati.size() / 1048576.0);
    }

    std::vector<double> apri, apriHtml, salva, salvaOdf, pdf, riempi;
    for (int i = 0; i < giri; ++i) {
        QElapsedTimer t;
        QTextDocument doc;
        doc.setTextWidth(kLarghezzaTesto);
        t.start();
        LeggiDocumento(&doc, dati, nullptr);
        doc.documentLayout()->documentSize();
        apri.push_back(t.nsecsElapsed() / 1e6);

        QTextDocument docHtml;
        docHtml.setTextWidth(kLarghezzaTesto);
        t.restart();
        docHtml.setHtml(html);
        docHtml.documentLayout()->documentSize();
        apriHtml.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        const QByteArray scritto = ScriviDocumento(&doc);
        salva.push_back(t.nsecsElapsed() / 1e6);

        QByteArray odf;
        QBuffer b(&odf);
        b.open(QIODevice::WriteOnly);
        t.restart();
        QTextDocumentWriter(&b, "odf").write(&doc);
        salvaOdf.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        EsportaPdf(&doc, cartella.filePath(QStringLiteral("b.pdf")), nullptr);
        pdf.push_back(t.nsecsElapsed() / 1e6);

        // What the filler does on a template it has just read: every field,
        // from the last to the first.
        QTextDocument modello;
        LeggiDocumento(&modello, dati, nullptr);
        t.restart();
        QList<ValoreCampo> valori;
        for (const CampoTrovato &c : TrovaCampi(&modello))
            valori.append({c, QStringLiteral("Rossi")});
        RiempiCampi(&modello, valori);
        riempi.push_back(t.nsecsElapsed() / 1e6);
    }
    Stampa("apertura e impaginazione", Mediana(apri), 300, "setHtml dello stesso", Mediana(apriHtml));
    Stampa("salvataggio", Mediana(salva), 150, "ODF di QTextDocumentWriter", Mediana(salvaOdf));
    Stampa("esportazione PDF", Mediana(pdf), 2000);
    Stampa("ricerca e riempimento dei 200 campi", Mediana(riempi), 50);
    return 0;
}
