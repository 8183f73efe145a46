/*
 * Stores a list of annotations in a small binary file named after its image, and reads it back.
 * Writer and reader walk the same sequence of fields, so a change of order, width or style bit on
 * one side must be made on the other. The reader checks counts, kinds and stream status as it goes
 * and hands back an empty list on failure. The writer works through a QSaveFile, so the old file
 * stays until the new one is complete.
 */
#include "record/immagini/Annotazioni.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// "OCAN" then the version; each object: kind, points, pen and fill colours
// (RGBA), font (UTF-8 name, height, style bits), UTF-8 text. Big-endian.
const char kMagia[4] = {'O', 'C', 'A', 'N'};
// The reader accepts exactly this number: raising it turns away the files already written unless
// the reader also keeps a branch for the old layout.
const quint16 kVersione = 1;
// A guard against a damaged count making us allocate the moon.
const quint32 kMassimoElementi = 1'000'000;

// The prefix counts UTF-8 bytes, not characters: "è" is written as 2 and then its two bytes.
void scriviTesto(QDataStream &s, const QString &testo)
{
    const QByteArray utf8 = testo.toUtf8();
    s << quint32(utf8.size());
    s.writeRawData(utf8.constData(), int(utf8.size()));
}

bool leggiTesto(QDataStream &s, QString &testo)
{
    quint32 n = 0;
    s >> n;
    // Status comes first because a failed read leaves n at 0, which would pass for an empty text.
    // The cap bounds the allocation and keeps n within int for the casts below.
    if (s.status() != QDataStream::Ok || n > 16u * 1024u * 1024u)
        return false;
    QByteArray utf8(qsizetype(n), Qt::Uninitialized);
    if (s.readRawData(utf8.data(), int(n)) != int(n))
        return false;
    testo = QString::fromUtf8(utf8);
    return true;
}

// Relies on the kinds being contiguous, 1 to 6: 0 and 7 are refused.
bool tipoValido(quint8 t)
{
    return t >= quint8(TipoAnnotazione::ManoLibera) && t <= quint8(TipoAnnotazione::Testo);
}

} // namespace

QString FileAnnotazioni(const QString &fileImmagine)
{
    const QFileInfo info(fileImmagine);
    // Just the last suffix is dropped: "foto.2.jpg" gives "foto.2.Ann".
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".Ann"));
}

bool LeggiAnnotazioni(const QString &file, QList<Annotazione> &annotazioni, QString *errore)
{
    annotazioni.clear();
    auto rifiuta = [&] {
        annotazioni.clear();
        if (errore)
            *errore = QStringLiteral("Le annotazioni dell'immagine non sono leggibili e non sono state caricate.\n%1")
                          .arg(QDir::toNativeSeparators(file));
        return false;
    };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return rifiuta();
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    char magia[4] = {};
    if (s.readRawData(magia, 4) != 4 || memcmp(magia, kMagia, 4) != 0)
        return rifiuta();
    quint16 versione = 0;
    quint32 quanti = 0;
    s >> versione >> quanti;
    if (s.status() != QDataStream::Ok || versione != kVersione || quanti > kMassimoElementi)
        return rifiuta();
    for (quint32 i = 0; i < quanti; ++i) {
        Annotazione a;
        quint8 tipo = 0;
        quint32 punti = 0;
        s >> tipo >> punti;
        if (s.status() != QDataStream::Ok || !tipoValido(tipo) || punti > kMassimoElementi)
            return rifiuta();
        a.tipo = TipoAnnotazione(tipo);
        // The stream status is sticky: points read past the end become zeros here, and leggiTesto
        // then refuses the file.
        for (quint32 p = 0; p < punti; ++p) {
            double x = 0, y = 0;
            s >> x >> y;
            a.punti.append(QPointF(x, y));
        }
        quint32 penna = 0, sfondo = 0;
        qint32 altezza = 0;
        quint8 stile = 0;
        s >> penna >> sfondo;
        a.penna = QColor::fromRgba(penna);
        a.sfondo = QColor::fromRgba(sfondo);
        if (!leggiTesto(s, a.carattere.nome))
            return rifiuta();
        s >> altezza >> stile;
        a.carattere.altezza = altezza;
        // Style 5 (1 + 4) means bold and underlined.
        a.carattere.grassetto = stile & 1;
        a.carattere.corsivo = stile & 2;
        a.carattere.sottolineato = stile & 4;
        if (!leggiTesto(s, a.testo) || s.status() != QDataStream::Ok || altezza <= 0)
            return rifiuta();
        annotazioni.append(a);
    }
    // Bytes left over mean that the count and the contents disagree.
    if (!s.atEnd())
        return rifiuta();
    return true;
}

bool ScriviAnnotazioni(const QString &file, const QList<Annotazione> &annotazioni, QString *errore)
{
    QSaveFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        QDataStream s(&f);
        s.setVersion(QDataStream::Qt_6_0);
        s.writeRawData(kMagia, 4);
        s << kVersione << quint32(annotazioni.size());
        for (const Annotazione &a : annotazioni) {
            s << quint8(a.tipo) << quint32(a.punti.size());
            for (const QPointF &p : a.punti)
                s << p.x() << p.y();
            s << quint32(a.penna.rgba()) << quint32(a.sfondo.rgba());
            scriviTesto(s, a.carattere.nome);
            s << qint32(a.carattere.altezza)
              << quint8((a.carattere.grassetto ? 1 : 0) | (a.carattere.corsivo ? 2 : 0) | (a.carattere.sottolineato ? 4 : 0));
            scriviTesto(s, a.testo);
        }
        // Without commit() the temporary file is discarded and the previous one is kept.
        if (s.status() == QDataStream::Ok && f.commit())
            return true;
    }
    if (errore)
        *errore = QStringLiteral("Impossibile salvare le annotazioni dell'immagine.\n%1\n%2")
                      .arg(QDir::toNativeSeparators(file), f.errorString());
    return false;
}
