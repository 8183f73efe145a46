#pragma once
#include <QDate>
#include <QString>
#include <functional>

// The backup file: one zip of the archive folder (the three archives and
// whatever else the practice keeps beside them), named after the day it was
// made. Restore reads the same file back.

// "Archivio_Pazienti_24_03_2010.Zip" for 24 March 2010.
QString NomeFileBackup(const QDate &giorno);
// The folder (with or without a trailing separator) + the name above: one
// separator between them, whatever the user typed.
QString PercorsoFileBackup(const QString &cartella, const QDate &giorno);

// True for the files a backup takes: the archives, the documents, the
// annotations and the media ("*.mdb *.rvf *.Ann *.avi *.wav *.jpg *.tiff
// *.bmp *.gif *.png"), matched without regard to case as Windows did, since
// the files were often copied from there. Nothing else goes (the shared ini
// file, SQLite's "-wal" and "-journal" files).
bool FileDaSalvare(const QString &nomeFile);

// Copies the SQLite archive at `origine` into `destinazione` (a new file) as
// it stands at one instant: SQLite's online backup under a read lock, so a
// transaction another connection has open and not yet committed is not in
// the copy, and a commit arriving meanwhile waits instead of tearing it.
bool CopiaCoerenteArchivio(const QString &origine, const QString &destinazione, QString *errore);

// Writes the zip of an archive folder. Entries keep their paths relative to
// the folder, with "/" and an entry for every subfolder; every SQLite
// archive enters as a consistent copy taken into a unique temporary file,
// never read while the program may be writing it.
// The zip is written beside its final name under a unique temporary one and
// renamed only once complete: a failed or cancelled backup leaves an earlier
// file of the same name as it was. The temporary names are those of
// Residui.h; each backup first removes the unfinished zips that earlier
// ones, stopped by a crash, left in its folder.
class CreazioneZip
{
public:
    enum Esito { Riuscita, Annullata, Fallita };

    // Called as the work advances: the percentage done (by bytes) and the
    // name of the file being packed. The window repaints in it and lets
    // "Annulla" be pressed.
    std::function<void(int percento, const QString &nomeFile)> progresso;
    // Asked often while the work runs; true stops it (Annullata).
    std::function<bool()> annullare;
    // Where the copies of the archives are taken; the system's temporary
    // folder when empty.
    QString cartellaTemporanea;

    Esito crea(const QString &cartellaArchivi, const QString &fileZip);
    // Why the last crea() failed (libzip's or SQLite's text, the file).
    QString errore() const { return m_errore; }

private:
    QString m_errore;
};

// The folder the backup and the restore propose: the one the last backup
// into a folder wrote to (settings, UltimaCartellaBackup) while it exists,
// else the home folder, which stands where Windows users had "C:\".
QString CartellaUltimoBackup();
