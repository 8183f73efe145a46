/*
 * Turns the speeds a drive reports into the choices of the backup window, and words the message
 * for a disc too small for the image.
 */
#include "core/backup/Masterizzazione.h"

#include <QLocale>
#include <cmath>

int VelocitaUnita(const QList<int> &velocitaUnita, int richiesta)
{
    int scelta = 0;
    int minima = 0;
    for (int v : velocitaUnita) {
        if (v <= richiesta && v > scelta)
            scelta = v;
        if (minima == 0 || v < minima)
            minima = v;
    }
    // Nothing at or below the request leaves scelta at 0, and the lowest speed is returned; an
    // empty list gives 0.
    return scelta > 0 ? scelta : minima;
}

QList<VoceVelocita> ElencoVelocita(TipoSupporto tipo, const QList<int> &velocitaUnita)
{
    QList<VoceVelocita> voci{{QStringLiteral("Max"), 0}};
    int massima = 0;
    for (int v : velocitaUnita)
        massima = std::max(massima, v);
    const bool cd = tipo == TipoSupporto::CD;
    const int passo = cd ? 176 : 700;
    // The speed of a single-speed drive: 176.4 kB/s for a CD, 1385 for a DVD.
    const double unitaria = cd ? 176.4 : 1385.0;
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QList<int> aggiunte;
    // On a CD drive with 7056 and 4234, the request 7056 gives "40X", 6880 already falls to 4234,
    // "24X", and the lower requests repeat 4234 and are skipped.
    for (int richiesta = massima; richiesta > 0; richiesta -= passo) {
        const int b = VelocitaUnita(velocitaUnita, richiesta);
        if (b <= 0 || aggiunte.contains(b))
            continue;
        aggiunte.append(b);
        const long n = std::lround(b / unitaria);
        voci.append({QStringLiteral("%1X (%2 KB/s)").arg(n).arg(italiano.toString(b)), b});
    }
    return voci;
}

QString TestoSpazioInsufficiente(qint64 blocchiImmagine, qint64 blocchiLiberi)
{
    return QStringLiteral("Spazio su disco insufficiente %1KB ,  Disponibili %2KB")
        .arg(blocchiImmagine * kByteBlocco / 1024)
        .arg(blocchiLiberi * kByteBlocco / 1024);
}
