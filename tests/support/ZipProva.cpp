/*
 * Builds zip archives for tests, takes snapshots of folder trees and alters zip bytes held in
 * memory. VociDaCartella turns a folder into the entries ScriviZipProva writes through libzip, and
 * FotografiaCartella reduces a tree to a map that can be compared with another.
 * CambiaDimensioneDichiarata works on the raw bytes of a finished zip, without libzip. The
 * functions share no state.
 */
#include "ZipProva.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <sys/stat.h>
#include <zip.h>

bool ScriviZipProva(const QString &percorsoZip, const QList<VoceZipProva> &voci, QString *errore)
{
    int codice = 0;
    zip_t *zip = zip_open(QFile::encodeName(percorsoZip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codice);
    // Captures zip by reference, so it discards the archive open at the moment of the call,
    // writing nothing, and does nothing when zip is null.
    const auto fallito = [&](const QString &testo) {
        if (errore)
            *errore = testo;
        if (zip)
            zip_discard(zip);
        return false;
    };
    if (!zip)
        return fallito(QStringLiteral("zip_open: %1").arg(codice));
    // libzip reads the buffers only when the archive is closed.
    QList<QByteArray> dati;
    dati.reserve(voci.size());
    for (const VoceZipProva &v : voci) {
        const QByteArray nome = v.nome.toUtf8();
        if (v.cartella) {
            if (zip_dir_add(zip, nome.constData(), ZIP_FL_ENC_UTF_8) < 0)
                return fallito(QString::fromUtf8(zip_strerror(zip)));
            continue;
        }
        dati.append(v.contenuto);
        // The final 0 tells libzip not to free the buffer: dati owns it and must outlive
        // zip_close.
        zip_source_t *sorgente = zip_source_buffer(zip, dati.last().constData(), zip_uint64_t(dati.last().size()), 0);
        if (!sorgente)
            return fallito(QString::fromUtf8(zip_strerror(zip)));
        // With ZIP_FL_OVERWRITE a second entry of the same name replaces the first instead of
        // failing.
        const zip_int64_t indice = zip_file_add(zip, nome.constData(), sorgente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it is
            // still ours to free.
            zip_source_free(sorgente);
            return fallito(QString::fromUtf8(zip_strerror(zip)));
        }
        zip_set_file_compression(zip, zip_uint64_t(indice), v.compressa ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 v.compressa ? 9 : 0);
        // The high 16 bits hold the Unix mode: S_IFLNK | 0777 is 0xA1FF, so the attribute becomes
        // 0xA1FF0000.
        if (v.collegamento)
            zip_file_set_external_attributes(zip, zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(zip) != 0) {
        const QString testo = QString::fromUtf8(zip_strerror(zip));
        // A failed zip_close leaves the archive open. The error text is copied first, as it
        // belongs to the archive, and zip is set to null so that fallito does not discard it
        // twice.
        zip_discard(zip);
        zip = nullptr;
        return fallito(testo);
    }
    return true;
}

QList<VoceZipProva> VociDaCartella(const QString &cartella)
{
    QList<VoceZipProva> voci;
    const QDir base(cartella);
    // Only files are listed, so an empty folder yields no entry.
    QDirIterator it(cartella, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString percorso = it.next();
        QFile f(percorso);
        if (f.open(QIODevice::ReadOnly))
            voci.append({base.relativeFilePath(percorso), f.readAll()});
    }
    return voci;
}

QMap<QString, QByteArray> FotografiaCartella(const QString &cartella)
{
    QMap<QString, QByteArray> foto;
    const QDir base(cartella);
    QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString percorso = it.next();
        const QFileInfo info(percorso);
        // A link to a folder answers isDir() too; kept out here, it is recorded without the
        // trailing slash and differs from a real folder.
        if (info.isDir() && !info.isSymLink()) {
            foto.insert(base.relativeFilePath(percorso) + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(percorso);
        foto.insert(base.relativeFilePath(percorso), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("?"));
    }
    return foto;
}

bool CambiaDimensioneDichiarata(QByteArray &zip, const QString &voce, quint32 byte)
{
    return CambiaDimensioneDichiarata(zip, QStringList{voce}, byte);
}

bool CambiaDimensioneDichiarata(QByteArray &zip, const QStringList &voci, quint32 byte)
{
    QSet<QByteArray> nomi;
    for (const QString &voce : voci)
        nomi.insert(voce.toUtf8());
    QSet<QByteArray> trovate;
    // Local header: signature, then the uncompressed size at 22 and the
    // name's length at 26, the name at 30. Central directory entry: the
    // size at 24, the name's length at 28, the name at 46.
    const struct {
        QByteArray firma;
        int dimensione, lunghezzaNome, nome;
    } intestazioni[] = {{QByteArray("PK\x03\x04", 4), 22, 26, 30}, {QByteArray("PK\x01\x02", 4), 24, 28, 46}};
    for (const auto &t : intestazioni) {
        // The signature may also occur by chance inside an entry's data, so a match counts only if
        // a requested name stands at the expected offset. For a local header at 0 with the name
        // "a.txt", the length 5 is read at 26, the name at 30 and the size written at 22.
        for (qsizetype pos = zip.indexOf(t.firma); pos >= 0; pos = zip.indexOf(t.firma, pos + 1)) {
            if (pos + t.nome > zip.size())
                break;
            const quint16 lunghezza = qFromLittleEndian<quint16>(zip.constData() + pos + t.lunghezzaNome);
            if (pos + t.nome + lunghezza > zip.size())
                continue;
            const QByteArray nome = zip.mid(pos + t.nome, lunghezza);
            if (!nomi.contains(nome))
                continue;
            qToLittleEndian<quint32>(byte, zip.data() + pos + t.dimensione);
            trovate.insert(nome);
        }
    }
    // Names are counted once however often they are listed, and an empty list gives true.
    return trovate.size() == nomi.size();
}
