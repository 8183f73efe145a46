#pragma once
#include <QString>
#include <memory>

class QLockFile;

// What a backup leaves behind when the program dies while it runs, and its
// removal. The backup's temporary files and folders carry unique names of
// their own, so that nothing else is ever taken for them:
// - beside the backup's destination, "<backup name>.incompleto-XXXXXX", the
//   zip being written, and libzip's own "<that name>.XXXXXX" beside it;
// - in the temporary folder, "CopieBackup-XXXXXX": the consistent copies of
//   the archives being packed (a copy of the clinical archive), with the
//   lock "in-uso.lck" of the instance using them;
// - in the documents folder, "Archivio_Pazienti_XXXXXX.Zip.tmp": the zip a
//   disc is written from, with "<that name>.lck" held while it is in use.
// A leftover is removed only when no running instance can still be using
// it: the folder of copies and the disc's zip when their lock can be taken
// (on this machine the lock's process is checked). The zips beside a
// destination (which may be a folder several workstations share, where a
// lock beside them is not reliable) have their lock in this machine's
// temporary folder instead, "ZipIncompleto-<hash of the zip's path>.lck":
// one whose lock names a process of this machine that has ended goes at
// once, one whose process still runs stays however old; one without such a
// lock (another workstation's, or from before the locks) goes when nothing
// has written it for ten minutes, since a running backup writes its zip
// without pause.

// The name templates (for QTemporaryFile and QTemporaryDir).
QString ModelloZipIncompleto(const QString &fileZip);
QString ModelloCopieBackup(const QString &cartellaTemporanea);
QString ModelloZipDisco(const QString &cartellaDocumenti);

// The locks of a folder of copies and of a disc's zip, for as long as they
// are in use; nullptr when the lock cannot be taken.
std::unique_ptr<QLockFile> BloccaCopieBackup(const QString &cartellaCopie);
std::unique_ptr<QLockFile> BloccaZipDisco(const QString &fileZip);
// The lock of an unfinished zip beside a destination, in the temporary
// folder given (the one the backup's copies go to), and the lock taken.
QString PercorsoBloccoZipIncompleto(const QString &zipIncompleto, const QString &cartellaTemporanea);
std::unique_ptr<QLockFile> BloccaZipIncompleto(const QString &zipIncompleto, const QString &cartellaTemporanea);

// Removes, from the folder, the unfinished zips that earlier backups into it
// left behind. Run by every backup beside its destination.
void RimuoviZipIncompleti(const QString &cartella);

// At start-up: the folders of copies in the program's and the system's
// temporary folders, the disc's zips in the documents folder and their
// unfinished zips, and the unfinished zips in the folder of the last backup
// (the settings' UltimaCartellaBackup): a backup killed half-way leaves a
// whole copy of the clinical archive there, often on a removable disk.
// Clinical data must not linger anywhere.
void RimuoviResiduiBackup();
