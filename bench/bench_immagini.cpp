// How long the image editor takes on a 24-megapixel photo.
//
// Writes a 6000x4000 JPEG with photographic grain, then times, as the median
// of a few runs: the editor made ready on it (window built, file decoded,
// annotations looked for, fitted to the window) and the greyscale command on
// the loaded picture. Prints each figure beside its target.
//
// Usage: bench_immagini [runs]   (default 5)

#include "Riepilogo.h"
#include "RumorePiattaforma.h"
#include "record/immagini/ElaborazioneImmagine.h"
#include "record/immagini/FrmModificaImmagine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QImage Foto()
{
    QImage img(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator g(7);
    for (int y = 0; y < img.height(); ++y) {
        auto *riga = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grana = int(g.bounded(16));
            riga[x] = qRgb((x / 24 + grana) & 0xff, (y / 16 + grana) & 0xff, ((x + y) / 40 + grana) & 0xff);
        }
    }
    return img;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Riga(const char *cosa, double ms, double obiettivo)
{
    std::printf("%-42s %8.1f ms   (obiettivo < %.0f ms)%s\n", cosa, ms, obiettivo, ms < obiettivo ? "" : "  OLTRE");
    RegistraMisura(cosa, Formatta("%.1f ms", ms), Formatta("< %.0f ms", obiettivo), ms < obiettivo);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    IgnoraRumorePiattaforma();
    QApplication app(argc, argv);
    const int prove = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1_1.Jpg"));
    if (!Foto().save(file, "jpeg", 90)) {
        std::fprintf(stderr, "impossibile scrivere la foto di prova\n");
        return 1;
    }

    std::vector<double> apertura, grigi;
    for (int i = 0; i < prove; ++i) {
        QElapsedTimer t;
        t.start();
        auto editor = std::make_unique<TfrmModificaImmagine>();
        editor->NomeFile = file;
        editor->ModalitaEsito = true;
        if (!editor->ImpostaControlli())
            return 1;
        editor->show();
        QCoreApplication::processEvents();
        apertura.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        editor->Elabora(ScalaDiGrigi);
        grigi.push_back(t.nsecsElapsed() / 1e6);
        editor->Modificato = false;
        editor->close();
    }
    std::printf("Foto 6000x4000 (24 MP), mediana di %d prove\n", prove);
    Riga("Editor pronto sulla foto", Mediana(apertura), 600);
    Riga("Scala di Grigi (finestra compresa)", Mediana(grigi), 150);
    return 0;
}
