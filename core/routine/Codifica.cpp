/*
 * Encodes bytes by adding a repeating 20-byte key modulo 256 and decodes them by subtracting it,
 * in memory or from one file to another. Both directions share one loop that starts at the first
 * key byte, so decoding must begin at the same byte where encoding began.
 */
#include "core/routine/Codifica.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

const std::array<quint8, 20> &ChiaveCodifica()
{
    static const std::array<quint8, 20> chiave{0x5A, 0x17, 0xC3, 0x8E, 0x21, 0xF4, 0x6B, 0x09, 0xD2, 0x3F,
                                               0x90, 0x4C, 0xE7, 0x12, 0xAB, 0x75, 0x38, 0xBD, 0x66, 0xF1};
    return chiave;
}

namespace {
template <typename Operazione>
void applica(QByteArray &testo, Operazione op)
{
    const auto &chiave = ChiaveCodifica();
    // The non-const data() detaches a shared QByteArray, so other copies keep their bytes.
    auto *p = reinterpret_cast<quint8 *>(testo.data());
    const qsizetype n = testo.size();
    qsizetype i = 0;
    // Whole turns of the key first: the compiler vectorises the inner loop.
    for (; i + 20 <= n; i += 20)
        for (int k = 0; k < 20; ++k)
            p[i + k] = op(p[i + k], chiave[k]);
    // At most 19 bytes remain, and i is a multiple of 20, so the key restarts at 0: of 45 bytes,
    // the last five (40 to 44) use key bytes 0 to 4.
    for (int k = 0; i < n; ++i, ++k)
        p[i] = op(p[i], chiave[k]);
}

void impostaCodifica(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}
} // namespace

void CodificaTesto(QByteArray &testo)
{
    // The cast wraps at 256: 0xF0 + 0x5A gives 0x4A, and subtracting 0x5A brings back 0xF0.
    applica(testo, [](quint8 b, quint8 c) { return quint8(b + c); });
}

void DecodificaTesto(QByteArray &testo)
{
    applica(testo, [](quint8 b, quint8 c) { return quint8(b - c); });
}

bool CodificaFile(const QString &sorgente, const QString &destinazione, bool codifica, QString *errore)
{
    const QFileInfo infoSorgente(sorgente);
    const QFileInfo infoDestinazione(destinazione);
    // Canonical paths also catch one file reached through a link; they are empty for a missing
    // file, hence the exists() test.
    if (infoSorgente.absoluteFilePath() == infoDestinazione.absoluteFilePath()
        || (infoDestinazione.exists() && infoSorgente.canonicalFilePath() == infoDestinazione.canonicalFilePath())) {
        impostaCodifica(errore, QStringLiteral("Il file di origine e quello di destinazione coincidono.\n%1").arg(sorgente));
        return false;
    }
    QFile in(sorgente);
    if (!in.open(QIODevice::ReadOnly)) {
        impostaCodifica(errore, QStringLiteral("Impossibile leggere il file.\n%1: %2").arg(sorgente, in.errorString()));
        return false;
    }
    QByteArray dati = in.readAll();
    // readAll has no failure result of its own, so a read cut short shows only in error().
    if (in.error() != QFileDevice::NoError) {
        impostaCodifica(errore, QStringLiteral("Impossibile leggere il file.\n%1: %2").arg(sorgente, in.errorString()));
        return false;
    }
    in.close();
    if (codifica)
        CodificaTesto(dati);
    else
        DecodificaTesto(dati);
    QSaveFile out(destinazione);
    // QSaveFile replaces the destination only at commit(): a failure before that leaves an
    // existing file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(dati) != dati.size() || !out.commit()) {
        impostaCodifica(errore, QStringLiteral("Impossibile scrivere il file.\n%1: %2").arg(destinazione, out.errorString()));
        return false;
    }
    return true;
}
