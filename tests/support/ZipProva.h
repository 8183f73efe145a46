#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Zip files for the restore tests, written with libzip directly so that a
// test can put into them what no backup of ours would: paths that climb out
// of the folder, links, damaged data.
struct VoceZipProva {
    QString nome;
    QByteArray contenuto;
    bool cartella = false;
    // A Unix symbolic link whose target is the content.
    bool collegamento = false;
    // Deflated, as the backup deflates most files.
    bool compressa = false;
};

// Entries are stored uncompressed unless they ask otherwise, so that a
// test can find and damage their bytes in the zip.
bool ScriviZipProva(const QString &percorsoZip, const QList<VoceZipProva> &voci, QString *errore = nullptr);
// Every file under the folder, with its path relative to it.
QList<VoceZipProva> VociDaCartella(const QString &cartella);
// Every file and folder under the folder: relative path -> content ('' and
// a trailing "/" for folders). Two equal maps mean a byte-identical tree.
QMap<QString, QByteArray> FotografiaCartella(const QString &cartella);

// Rewrites, in the bytes of a zip, the uncompressed size an entry declares
// (in its local header and in the central directory), as a zip made to lie
// about it would. False when the entry is not found.
bool CambiaDimensioneDichiarata(QByteArray &zip, const QString &voce, quint32 byte);
// The same for many entries in one pass over the zip: false unless every
// one is found.
bool CambiaDimensioneDichiarata(QByteArray &zip, const QStringList &voci, quint32 byte);
