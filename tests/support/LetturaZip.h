#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a zip back for the tests' checks, straight through libzip.

// The entry names, in the order they are stored; empty (and *ok false) when
// the file is not a zip.
QStringList VociZip(const QString &fileZip, bool *ok = nullptr);
// The entry's bytes; a null array when it is missing.
QByteArray LeggiVoceZip(const QString &fileZip, const QString &voce);
// The entry's compression method (ZIP_CM_STORE, ZIP_CM_DEFLATE); -1 when
// missing.
int CompressioneVoceZip(const QString &fileZip, const QString &voce);
