/*
 * Reads the entries of a zip archive through libzip, each public function opening the file
 * read-only and discarding the handle before it returns.
 */
#include "LetturaZip.h"

#include <QFile>
#include <zip.h>

namespace {
// ZIP_CHECKCONS makes an archive that fails libzip's consistency checks refuse to open, so callers
// get null for it as for a missing file.
zip_t *apri(const QString &fileZip)
{
    int codice = 0;
    return zip_open(QFile::encodeName(fileZip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codice);
}
} // namespace

QStringList VociZip(const QString &fileZip, bool *ok)
{
    QStringList voci;
    zip_t *za = apri(fileZip);
    if (ok)
        *ok = za != nullptr;
    if (!za)
        return voci;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        voci << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_discard(za);
    return voci;
}

QByteArray LeggiVoceZip(const QString &fileZip, const QString &voce)
{
    zip_t *za = apri(fileZip);
    if (!za)
        return {};
    QByteArray dati;
    zip_stat_t st;
    if (zip_stat(za, voce.toUtf8().constData(), 0, &st) == 0) {
        zip_file_t *f = zip_fopen_index(za, st.index, 0);
        if (f) {
            dati.resize(qsizetype(st.size));
            const zip_int64_t letti = zip_fread(f, dati.data(), st.size);
            // A short or failed read gives a null array rather than part of the entry.
            if (letti != zip_int64_t(st.size))
                dati = QByteArray();
            else if (dati.isNull())
                dati = QByteArray("");
            zip_fclose(f);
        }
    }
    zip_discard(za);
    return dati;
}

// Returns libzip's method number, or -1 when the archive does not open or has no such entry.
int CompressioneVoceZip(const QString &fileZip, const QString &voce)
{
    zip_t *za = apri(fileZip);
    if (!za)
        return -1;
    zip_stat_t st;
    int metodo = -1;
    if (zip_stat(za, voce.toUtf8().constData(), 0, &st) == 0)
        metodo = st.comp_method;
    zip_discard(za);
    return metodo;
}
