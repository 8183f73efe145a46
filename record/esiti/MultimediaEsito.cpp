/*
 * Moves the media elements of an outcome between the archive and the editor's list, and draws
 * their thumbnails. A new element needs its id from RiservaIDEsitoMM before ScriviMultimedia can
 * insert it, while a loaded one carries the row as read, which later updates and deletions are
 * checked against. For the grid, MiniatureElementiMM finds files and icons on the calling thread
 * and spreads the image decoding over several. An image that cannot be read becomes a placeholder,
 * and an icon that cannot be loaded is drawn on the spot.
 */
#include "record/esiti/MultimediaEsito.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <thread>
#include <vector>

bool CaricaMultimedia(const QSqlDatabase &db, qint64 idEsitoGen, QList<ElementoMM> &elenco, QString *errore)
{
    elenco.clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT IDEsitoMM, TipoMM, Descrizione FROM \"Esiti Multimediali\" WHERE IDEsitoGen = :id"
                             " ORDER BY IDEsitoMM"));
    q.bindValue(QStringLiteral(":id"), idEsitoGen);
    if (!q.exec()) {
        if (errore)
            *errore = QStringLiteral("Impossibile leggere gli elementi multimediali.\n") + q.lastError().text();
        return false;
    }
    while (q.next()) {
        ElementoMM e;
        e.IDEsitoMM = q.value(0).toLongLong();
        e.TipoMM = q.value(1).toString();
        e.Descrizione = q.value(2).toString();
        e.Riga.tabella = QStringLiteral("Esiti Multimediali");
        e.Riga.colonnaChiave = QStringLiteral("IDEsitoMM");
        e.Riga.chiave = q.value(0);
        // The values are kept as the database gave them, not as the strings above, so a null
        // description stays distinct from an empty one when the row is compared.
        e.Riga.valori = {{QStringLiteral("TipoMM"), q.value(1)}, {QStringLiteral("Descrizione"), q.value(2)}};
        e.Riga.descrizione = QStringLiteral("l'elemento multimediale \"%1\"").arg(e.Descrizione);
        elenco.append(e);
    }
    return true;
}

// The new id is one more than the larger of the two maxima: 12 among the elements and 15 among the
// reservations give 16, and two empty tables give 1. Looking at both tables covers ids reserved
// but not saved yet as well as elements that have no reservation.
qint64 RiservaIDEsitoMM(const QSqlDatabase &db, QString *errore)
{
    // One statement: SQLite runs it as a unit, and the key of the reservation
    // table refuses a number another connection took in between.
    QString causa;
    // A failed insert may just mean that another workstation took the number. Each try computes
    // the maxima afresh, and after five the last reason is reported.
    for (int tentativo = 0; tentativo < 5; ++tentativo) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO \"Riserve Esiti Multimediali\" (IDEsitoMM) SELECT CASE WHEN m > r THEN m ELSE r END + 1"
            " FROM (SELECT COALESCE((SELECT MAX(IDEsitoMM) FROM \"Esiti Multimediali\"), 0) AS m,"
            " COALESCE((SELECT MAX(IDEsitoMM) FROM \"Riserve Esiti Multimediali\"), 0) AS r) AS massimi"));
        if (EseguiScrittura(db, q, &causa)) {
            const qint64 id = q.lastInsertId().toLongLong();
            if (id > 0)
                return id;
        } else if (causa.startsWith(TestoArchiviSostituiti())) {
            break;  // no later try can do better
        }
    }
    if (errore)
        *errore = QStringLiteral("Impossibile assegnare un numero al nuovo elemento multimediale.\n") + causa;
    return 0;
}

// Does not commit: on false the caller must give up the whole transaction, since earlier elements
// may already have been written. The list is const, so Nuovo and Rinominato stay set after a
// success; writing the same list again would try to insert the same ids.
bool ScriviMultimedia(Transazione &t, const QSqlDatabase &db, qint64 idEsitoGen, const QList<ElementoMM> &elenco,
                      const QList<ElementoMM> &eliminati, QString *errore)
{
    for (const ElementoMM &e : eliminati) {
        if (!t.cancellaRiga(e.Riga, errore))
            return false;
    }
    for (const ElementoMM &e : elenco) {
        // An element both new and renamed goes on to the insert, which already carries its current
        // description. A stored element that was not renamed costs no statement.
        if (e.Rinominato && !e.Nuovo) {
            if (!t.aggiornaRiga(e.Riga, {{QStringLiteral("Descrizione"), e.Descrizione}}, errore))
                return false;
            continue;
        }
        if (!e.Nuovo)
            continue;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO \"Esiti Multimediali\" (IDEsitoMM, IDEsitoGen, TipoMM, Descrizione)"
                                 " VALUES (:id, :esito, :tipo, :descrizione)"));
        q.bindValue(QStringLiteral(":id"), e.IDEsitoMM);
        q.bindValue(QStringLiteral(":esito"), idEsitoGen);
        q.bindValue(QStringLiteral(":tipo"), e.TipoMM);
        q.bindValue(QStringLiteral(":descrizione"), e.Descrizione);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
    }
    return true;
}

QImage LeggiMiniatura(const QString &file)
{
    if (file.isEmpty())
        return QImage();
    QImageReader lettore(file);
    // Applies the orientation recorded in the photo. The target is square, so a quarter turn does
    // not change the size asked for.
    lettore.setAutoTransform(true);
    // Decoding a 12-megapixel photo whole only to shrink it is what makes a
    // grid slow: JPEG decodes straight at the smaller size.
    lettore.setScaledSize(QSize(kLatoMiniatura, kLatoMiniatura));
    QImage img = lettore.read();
    if (img.isNull())
        return img;
    // Covers formats whose decoder does not deliver the requested size.
    if (img.size() != QSize(kLatoMiniatura, kLatoMiniatura))
        img = img.scaled(kLatoMiniatura, kLatoMiniatura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

namespace {
QString nomeIcona(QChar tipo)
{
    // Any type other than 'A' counts as video here and in IconaElementoMM, so callers must sort
    // out other types first, as MiniaturaElementoMM does.
    return tipo == QLatin1Char('A') ? QStringLiteral("EsitoAudio.bmp") : QStringLiteral("EsitoVideo.bmp");
}

QImage immagineMancante()
{
    QImage img(kLatoMiniatura, kLatoMiniatura, QImage::Format_RGB32);
    img.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&img);
    p.setPen(Qt::black);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Immagine mancante"));
    return img;
}
} // namespace

// The coordinates are fixed for a 143-pixel square and do not follow kLatoMiniatura; changing that
// constant means redrawing the shapes.
QImage IconaElementoMM(QChar tipo)
{
    QImage img(kLatoMiniatura, kLatoMiniatura, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), 4));
    p.setBrush(QColor(0x50, 0x80, 0xC0));
    if (tipo == QLatin1Char('A')) {
        // A loudspeaker with two sound waves.
        QPainterPath cassa;
        cassa.moveTo(30, 56);
        cassa.lineTo(50, 56);
        cassa.lineTo(76, 34);
        cassa.lineTo(76, 108);
        cassa.lineTo(50, 86);
        cassa.lineTo(30, 86);
        cassa.closeSubpath();
        p.drawPath(cassa);
        p.setBrush(Qt::NoBrush);
        // QPainter counts angles in sixteenths of a degree from three o'clock: starting at -60 and
        // spanning 120 leaves each arc open towards the loudspeaker.
        p.drawArc(QRectF(70, 46, 30, 50), -60 * 16, 120 * 16);
        p.drawArc(QRectF(72, 30, 46, 82), -60 * 16, 120 * 16);
    } else {
        // A film frame with a play triangle.
        p.drawRoundedRect(QRectF(18, 34, 107, 75), 8, 8);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        // Six holes on each edge, at x = 26, 42, 58, 74, 90 and 106; the next, 122, would be past
        // the limit.
        for (int x = 26; x < 120; x += 16) {
            p.drawRect(QRectF(x, 39, 8, 7));
            p.drawRect(QRectF(x, 97, 8, 7));
        }
        QPainterPath play;
        play.moveTo(58, 54);
        play.lineTo(92, 71.5);
        play.lineTo(58, 89);
        play.closeSubpath();
        p.drawPath(play);
    }
    return img;
}

void PreparaIconeMMLocali()
{
    const QString cartella = CartellaMMLocali();
    for (QChar tipo : {QLatin1Char('A'), QLatin1Char('V')}) {
        const QString file = QDir(cartella).filePath(nomeIcona(tipo));
        // An existing file is left alone, so an icon replaced by hand keeps being used.
        if (QFile::exists(file))
            continue;
        // A program folder that cannot be written only costs drawing the icon each time.
        QDir().mkpath(cartella);
        IconaElementoMM(tipo).save(file, "BMP");
    }
}

QImage MiniaturaElementoMM(const ElementoMM &elemento)
{
    if (elemento.TipoMM == QLatin1String("I")) {
        const QImage img = LeggiMiniatura(CercaImmagineEsito(int(elemento.IDEsitoMM)));
        return img.isNull() ? immagineMancante() : img;
    }
    if (elemento.TipoMM != QLatin1String("A") && elemento.TipoMM != QLatin1String("V"))
        return QImage();
    const QChar tipo = elemento.TipoMM.at(0);
    QImage icona(QDir(CartellaMMLocali()).filePath(nomeIcona(tipo)));
    // The picture returned is drawn in memory and not read back, so the result does not depend on
    // the files having been written. An existing but unreadable file is not replaced, and its icon
    // is drawn at each call.
    if (icona.isNull()) {
        PreparaIconeMMLocali();
        icona = IconaElementoMM(tipo);
    }
    return icona;
}

QList<QImage> MiniatureElementiMM(const QList<ElementoMM> &elenco)
{
    // Sized before the threads start: the workers fill existing places by index and do not grow
    // the list, and the order of elenco holds whichever image finishes first.
    QList<QImage> miniature(elenco.size());
    // File names and icons here (they read the settings and may write the
    // icons); only the decoding, which is what takes the time, runs in parallel.
    std::vector<std::pair<qsizetype, QString>> immagini;
    for (qsizetype i = 0; i < elenco.size(); ++i) {
        const ElementoMM &e = elenco.at(i);
        if (e.TipoMM == QLatin1String("I"))
            immagini.emplace_back(i, CercaImmagineEsito(int(e.IDEsitoMM)));
        else
            miniature[i] = MiniaturaElementoMM(e);
    }
    std::atomic<size_t> prossimo{0};
    // The atomic counter hands each image to exactly one worker, so no two write the same place. A
    // thread that gets small files simply takes more of them.
    auto lavora = [&] {
        for (size_t k = prossimo++; k < immagini.size(); k = prossimo++)
            miniature[immagini[k].first] = LeggiMiniatura(immagini[k].second);
    };
    // The calling thread counts as one of the n. With 3 images on 8 cores n is 3, so two threads
    // are started; with no images none is, and lavora returns at once. The max is there because
    // hardware_concurrency may return 0.
    const size_t n = std::min<size_t>(immagini.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> fili;
    for (size_t t = 1; t < n; ++t)
        fili.emplace_back(lavora);
    lavora();
    // The threads use local variables by reference, so they must end before the results are read
    // and before the function returns.
    for (std::thread &f : fili)
        f.join();
    // Placeholders are painted after the join, on the calling thread, leaving the workers nothing
    // but decoding.
    for (const auto &[i, file] : immagini)
        if (miniature.at(i).isNull())
            miniature[i] = immagineMancante();
    return miniature;
}
