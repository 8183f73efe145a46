#include "record/immagini/ElaborazioneImmagine.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <sys/mman.h>
#include <utility>
#include <thread>
#include <vector>

namespace {

// 32-bit pixels, keeping transparency only where the image has it. Shared
// with img when it is in that format already: whoever writes into it
// detaches it, so img stays as it was.
QImage a32bit(const QImage &img)
{
    const QImage::Format formato = img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return img.format() == formato ? img : img.convertToFormat(formato);
}

// Runs fn(first row, past-last row) over bands of rows, on several threads
// for large photos (a 24-megapixel picture must turn grey at once).
template<typename F>
void perBande(int righe, qsizetype pixel, F fn)
{
    const unsigned nucle = std::max(1u, std::thread::hardware_concurrency());
    const int bande = pixel < 1'000'000 ? 1 : int(std::min(nucle, 8u));
    if (bande == 1) {
        fn(0, righe);
        return;
    }
    std::vector<std::thread> fili;
    const int passo = (righe + bande - 1) / bande;
    for (int b = 0; b < bande; ++b) {
        const int da = b * passo, a = std::min(righe, da + passo);
        if (da < a)
            fili.emplace_back(fn, da, a);
    }
    for (auto &f : fili)
        f.join();
}

// The 32-bit format a processing step works in.
QImage::Format formato32bit(const QImage &img)
{
    return img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The size of a huge page, what a large processed image is aligned to.
constexpr size_t kPaginaGrandeElaborazione = size_t(2) << 20;

// The memory of a large processed image: its own mapping, aligned for huge
// pages.
struct MappaturaElaborazione {
    void *inizio = nullptr;
    size_t lunghezza = 0;
    uchar *dati = nullptr;
    size_t utili = 0;
};

// The last mapping given back, kept for the next image of about its size:
// memory the process has already touched costs nothing to write again, while
// fresh memory costs a fault per page (and on this kind of machine, where
// the host backs guest memory lazily, much more). At most one is kept, so
// the editor holds no more than one extra picture when idle.
std::mutex gMutexMappaturaElaborazione;
MappaturaElaborazione *gMappaturaElaborazioneLibera = nullptr;

void liberaMappaturaElaborazione(void *dati)
{
    auto *m = static_cast<MappaturaElaborazione *>(dati);
    {
        const std::lock_guard<std::mutex> blocco(gMutexMappaturaElaborazione);
        std::swap(m, gMappaturaElaborazioneLibera);
    }
    if (m) {
        munmap(m->inizio, m->lunghezza);
        delete m;
    }
}

MappaturaElaborazione *mappaturaElaborazione(size_t byte)
{
    MappaturaElaborazione *libera = nullptr;
    {
        const std::lock_guard<std::mutex> blocco(gMutexMappaturaElaborazione);
        // Reused only when it fits without wasting much.
        if (gMappaturaElaborazioneLibera && gMappaturaElaborazioneLibera->utili >= byte
            && gMappaturaElaborazioneLibera->utili - byte <= byte / 4)
            libera = std::exchange(gMappaturaElaborazioneLibera, nullptr);
    }
    if (libera)
        return libera;
    const size_t utili = (byte + kPaginaGrandeElaborazione - 1) / kPaginaGrandeElaborazione * kPaginaGrandeElaborazione;
    const size_t lunghezza = utili + kPaginaGrandeElaborazione;
    void *inizio = mmap(nullptr, lunghezza, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (inizio == MAP_FAILED)
        return nullptr;
    const auto indirizzo = reinterpret_cast<quintptr>(inizio);
    auto *dati = reinterpret_cast<uchar *>((indirizzo + kPaginaGrandeElaborazione - 1) / kPaginaGrandeElaborazione
                                           * kPaginaGrandeElaborazione);
    // Only advice: without huge pages it works all the same.
    madvise(dati, utili, MADV_HUGEPAGE);
    return new MappaturaElaborazione{inizio, lunghezza, dati, utili};
}

// A 32-bit image whose every pixel is about to be written, carrying the
// resolution, offset, colour space and texts of modello. On a photo, touching
// the fresh memory for the first time costs more than the processing itself
// (one page fault per 4 KiB, tens of thousands of them): large buffers are
// mapped on their own, aligned for huge pages and advised to use them, and
// the last one given back is used again.
QImage nuovaImmagineElaborata(const QImage &modello, QImage::Format formato)
{
    const qsizetype perRiga = qsizetype(modello.width()) * 4;
    const size_t byte = size_t(perRiga) * size_t(modello.height());
    QImage nuova;
    if (byte >= 8 * kPaginaGrandeElaborazione) {
        if (MappaturaElaborazione *m = mappaturaElaborazione(byte)) {
            nuova = QImage(m->dati, modello.width(), modello.height(), perRiga, formato, &liberaMappaturaElaborazione, m);
            if (nuova.isNull())
                liberaMappaturaElaborazione(m);
        }
    }
    if (nuova.isNull())
        nuova = QImage(modello.size(), formato);
    if (nuova.isNull())
        return nuova;
    nuova.setDotsPerMeterX(modello.dotsPerMeterX());
    nuova.setDotsPerMeterY(modello.dotsPerMeterY());
    nuova.setOffset(modello.offset());
    nuova.setColorSpace(modello.colorSpace());
    for (const QString &chiave : modello.textKeys())
        nuova.setText(chiave, modello.text(chiave));
    return nuova;
}

// Applies a per-pixel map on the colour channels, alpha untouched. A 32-bit
// picture is read where it is and written once into the result; any other is
// converted once and mapped in place.
template<typename F>
QImage mappaPixel(const QImage &sorgente, F fn)
{
    if (sorgente.isNull())
        return sorgente;
    const QImage::Format formato = formato32bit(sorgente);
    QImage risultato;
    const QImage *lettura = &sorgente;
    if (sorgente.format() == formato) {
        risultato = nuovaImmagineElaborata(sorgente, formato);
    } else {
        risultato = sorgente.convertToFormat(formato);
        lettura = &risultato;
    }
    if (risultato.isNull())
        return risultato;
    const int w = risultato.width();
    // Taken before the threads start: bits() may detach, and must do so once.
    uchar *destinazione = risultato.bits();
    const uchar *origine = lettura->constBits();
    const qsizetype passoDestinazione = risultato.bytesPerLine(), passoOrigine = lettura->bytesPerLine();
    perBande(risultato.height(), qsizetype(w) * risultato.height(), [=, &fn](int da, int a) {
        for (int y = da; y < a; ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(origine + y * passoOrigine);
            auto *out = reinterpret_cast<QRgb *>(destinazione + y * passoDestinazione);
            for (int x = 0; x < w; ++x)
                out[x] = fn(in[x]);
        }
    });
    return risultato;
}

template<typename T>
std::array<uchar, 256> tabella(T fn)
{
    std::array<uchar, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uchar(std::clamp(int(std::lround(fn(i))), 0, 255));
    return t;
}

QImage conTabella(const QImage &img, const std::array<uchar, 256> &r, const std::array<uchar, 256> &g,
                  const std::array<uchar, 256> &b)
{
    return mappaPixel(img, [&](QRgb p) {
        return qRgba(r[size_t(qRed(p))], g[size_t(qGreen(p))], b[size_t(qBlue(p))], qAlpha(p));
    });
}

int limita(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

QImage ScalaDiGrigi(const QImage &img)
{
    // Integer luma weights (ITU-R BT.601), summing to 256.
    return mappaPixel(img, [](QRgb p) {
        const int l = (qRed(p) * 77 + qGreen(p) * 150 + qBlue(p) * 29) >> 8;
        return qRgba(l, l, l, qAlpha(p));
    });
}

QImage Negativo(const QImage &img)
{
    return mappaPixel(img, [](QRgb p) { return qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), qAlpha(p)); });
}

QImage RiflettiOrizzontalmente(const QImage &img)
{
    return img.mirrored(true, false);
}

QImage RiflettiVerticalmente(const QImage &img)
{
    return img.mirrored(false, true);
}

QImage Equalizzazione(const QImage &sorgente)
{
    if (sorgente.isNull())
        return sorgente;
    const QImage img = a32bit(sorgente);
    std::array<qint64, 256> istogramma{};
    for (int y = 0; y < img.height(); ++y) {
        const auto *riga = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++istogramma[size_t(qGray(riga[x]))];
    }
    const qint64 totale = qint64(img.width()) * img.height();
    qint64 minimo = 0;
    for (qint64 n : istogramma)
        if (n) {
            minimo = n;
            break;
        }
    if (totale == minimo)
        return img;   // one single grey: nothing to spread
    std::array<int, 256> mappa{};
    qint64 cumulata = 0;
    for (int i = 0; i < 256; ++i) {
        cumulata += istogramma[size_t(i)];
        mappa[size_t(i)] = int(std::lround(double(cumulata - minimo) * 255.0 / double(totale - minimo)));
    }
    // Each pixel is scaled by the ratio its brightness moves by, so that
    // colours keep their hue.
    return mappaPixel(img, [&mappa](QRgb p) {
        const int g = qGray(p);
        const int nuovo = std::max(0, mappa[size_t(g)]);
        if (g == 0)
            return qRgba(nuovo, nuovo, nuovo, qAlpha(p));
        return qRgba(limita(qRed(p) * nuovo / g), limita(qGreen(p) * nuovo / g), limita(qBlue(p) * nuovo / g), qAlpha(p));
    });
}

QImage LivelliRGB(const QImage &img, int rosso, int verde, int blu)
{
    return conTabella(img, tabella([rosso](int v) { return v + rosso; }), tabella([verde](int v) { return v + verde; }),
                      tabella([blu](int v) { return v + blu; }));
}

QImage LivelliHSV(const QImage &img, int tinta, int saturazione, int valore)
{
    return mappaPixel(img, [=](QRgb p) {
        int h, s, v, a;
        QColor(p).getHsv(&h, &s, &v, &a);
        if (h >= 0)
            h = ((h + tinta) % 360 + 360) % 360;
        s = limita(s + saturazione * 255 / 100);
        v = limita(v + valore * 255 / 100);
        const QColor c = QColor::fromHsv(h, s, v);
        return qRgba(c.red(), c.green(), c.blue(), qAlpha(p));
    });
}

QImage LivelliHSL(const QImage &img, int tinta, int saturazione, int luminosita)
{
    return mappaPixel(img, [=](QRgb p) {
        int h, s, l, a;
        QColor(p).getHsl(&h, &s, &l, &a);
        if (h >= 0)
            h = ((h + tinta) % 360 + 360) % 360;
        s = limita(s + saturazione * 255 / 100);
        l = limita(l + luminosita * 255 / 100);
        const QColor c = QColor::fromHsl(h, s, l);
        return qRgba(c.red(), c.green(), c.blue(), qAlpha(p));
    });
}

QImage Sharpen(const QImage &sorgente, int intensita)
{
    if (sorgente.isNull() || intensita <= 0)
        return a32bit(sorgente);
    const QImage img = a32bit(sorgente);
    QImage out = nuovaImmagineElaborata(img, img.format());
    if (out.isNull())
        return out;
    const int w = img.width(), h = img.height();
    // Unsharp mask on the four neighbours: p + k * (4p - sum of neighbours).
    const int k = std::clamp(intensita, 0, 100);   // in hundredths
    perBande(h, qsizetype(w) * h, [&](int da, int a) {
        for (int y = da; y < a; ++y) {
            const auto *su = reinterpret_cast<const QRgb *>(img.constScanLine(std::max(0, y - 1)));
            const auto *qui = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            const auto *giu = reinterpret_cast<const QRgb *>(img.constScanLine(std::min(h - 1, y + 1)));
            auto *dest = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = qui[x], s = qui[std::max(0, x - 1)], d = qui[std::min(w - 1, x + 1)];
                auto canale = [&](int (*c)(QRgb)) {
                    const int centro = c(p);
                    const int bordo = 4 * centro - c(su[x]) - c(giu[x]) - c(s) - c(d);
                    return limita(centro + bordo * k / 100);
                };
                dest[x] = qRgba(canale(qRed), canale(qGreen), canale(qBlue), qAlpha(p));
            }
        }
    });
    return out;
}

QImage Rotazione(const QImage &img, double gradi, const QColor &sfondo)
{
    if (img.isNull())
        return img;
    const double giri = std::fmod(gradi, 360.0);
    if (giri == 0.0)
        return a32bit(img);
    QTransform t;
    t.rotate(gradi);
    const QRectF contorno = t.mapRect(QRectF(img.rect()));
    QImage out(qRound(contorno.width()), qRound(contorno.height()),
               img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    out.fill(sfondo);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(out.width() / 2.0, out.height() / 2.0);
    p.rotate(gradi);
    p.drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
    p.end();
    return out;
}

QImage Contrasto(const QImage &img, int percento)
{
    const double f = 1.0 + std::clamp(percento, -100, 100) / 100.0;
    const auto t = tabella([f](int v) { return 128.0 + (v - 128.0) * f; });
    return conTabella(img, t, t, t);
}

QImage CorrezioneGamma(const QImage &img, double gamma)
{
    gamma = std::clamp(gamma, 0.1, 5.0);
    const auto t = tabella([gamma](int v) { return 255.0 * std::pow(v / 255.0, 1.0 / gamma); });
    return conTabella(img, t, t, t);
}

const QList<int> &PassiZoom()
{
    static const QList<int> passi{0, 5, 10, 20, 30, 40, 50, 75, 100, 150, 200, 300, 400, 600, 800, 1000, 1500, 2000, 5000};
    return passi;
}

int ZoomSuccessivo(double zoom)
{
    const long attuale = std::lround(zoom);
    for (int passo : PassiZoom())
        if (passo > attuale)
            return passo;
    return PassiZoom().constLast();
}

int ZoomPrecedente(double zoom)
{
    const long attuale = std::lround(zoom);
    const QList<int> &passi = PassiZoom();
    for (qsizetype i = passi.size() - 1; i >= 1; --i)
        if (passi[i] < attuale)
            return passi[i];
    return passi[1];
}

bool ZoomDaTesto(const QString &testo, double *zoom)
{
    QString numero = testo;
    const qsizetype segno = numero.indexOf(QLatin1Char('%'));
    if (segno >= 0)
        numero.remove(segno, 1);
    bool ok = false;
    const double valore = numero.trimmed().toDouble(&ok);
    if (!ok || !(valore > 0))
        return false;
    if (zoom)
        *zoom = std::min(valore, double(PassiZoom().constLast()));
    return true;
}

QString TestoZoom(double zoom)
{
    return QString::number(std::lround(zoom)) + QLatin1Char('%');
}

void StoriaImmagine::registra(const QImage &precedente)
{
    m_passi.append(precedente);
    while (m_passi.size() > m_profondita)
        m_passi.removeFirst();
}

QImage StoriaImmagine::annulla()
{
    return m_passi.isEmpty() ? QImage() : m_passi.takeLast();
}
