#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Restoring the archive folder from a backup zip.
//
// The live archive is never written until the backup has proved sound: the
// zip is checked whole (every entry's path and size, the three archives
// present, room on the disk for all the entries declare), unpacked into a
// folder beside the archive folder, and each archive there must be one of
// ours and pass SQLite's integrity check. Only then are the connections
// closed and the files swapped in (ScambioArchivi.h), the old ones moved
// aside so that any failure up to the reopening puts them back, and a crash
// is mended at the next start.

// The backup's file name (no folder) begins with "Archivio_Pazienti_".
bool NomeFileBackupValido(const QString &nomeFile);
// "Archivio_Pazienti_24_03_2010.Zip" -> "24/03/2010": the text after the
// first 18 characters up to the first ".", "_" read as "/".
QString DataDaNomeBackup(const QString &nomeFile);

// Why an entry of the zip may not be unpacked: an absolute path, a drive,
// a ".." step or a link would put a file outside the archive folder. ''
// when the entry is acceptable.
QString MotivoVoceNonAmmessa(const QString &nomeVoce, bool collegamento);

// Why an entry of the given declared size, stored size and compression
// method cannot come from a backup of ours ('' when it can): a method our
// backups do not use, or an entry stored as it is whose two sizes differ.
// How much an entry shrank says nothing against it: a scanned page kept as
// a bitmap shrinks a hundred times. What all the entries declare is weighed
// against the free space of the disk instead, and no entry is unpacked
// beyond what it declares.
QString MotivoDimensioneNonAmmessa(quint64 byte, quint64 compressi, int metodo);

// For tests only: the free bytes of the disk of a folder (-1 when unknown)
// reported by the function instead of the system's figure, so that a test
// can weigh a backup against a small disk without filling a real one. The
// rule the restore applies to the figure stays the same. An empty function
// restores the system's figure.
void ImpostaSpazioLiberoRipristino(std::function<qint64(const QString &cartella)> misura);

struct PassiRipristino {
    // Each file unpacked from the zip (its name without folder) and the
    // share of the entries done so far, 0..100.
    std::function<void(const QString &nomeFile, int percento)> avanzamento;
    // The program's connections to the archive folder.
    std::function<void()> chiudiConnessioni;
    std::function<bool(QString *errore)> apriConnessioni;
    // The other programs that have the archive folder open, one per line
    // ('' when none): asked once more right before the swap, which does
    // not happen under them.
    std::function<QString()> altriCollegati;
};

enum class EsitoRipristino {
    // The backup's archives are in place and open.
    Riuscito,
    // The backup was refused before anything was changed: the archive
    // folder and the connections are as they were.
    Rifiutato,
    // The backup could not be put in place or opened; the previous archive
    // is back and open again.
    Ripristinato,
    // As above, but the previous archive did not open again either.
    ConnessioniChiuse,
};

// Restores the archive folder from the zip. Whatever the outcome but
// Riuscito, messaggio says in Italian what happened (the technical cause,
// when there is one, on a line of its own).
EsitoRipristino RipristinaDaZip(const QString &fileZip, const QString &cartellaArchivi, const PassiRipristino &passi,
                                QString *messaggio);
