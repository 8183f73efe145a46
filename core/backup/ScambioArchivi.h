#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

// Putting a restored archive in place so that a crash at any moment leaves,
// once the program starts again, either the previous archive or the
// backup's, whole: never a mix of the two, never a missing file.
//
// The backup's files are unpacked and checked in a work folder beside the
// archive folder; the swap then moves, one rename at a time, each current
// file into a second work folder and the backup's file into its place.
// Before the first rename a note of ours, written atomically into the
// archive folder, says what is being swapped (the files, the two work
// folders, the backup); it goes only once the folder holds one whole set
// again. A note found at start-up means the swap was stopped: before
// anything opens the archives it is completed when every file of the
// backup is there and sound, undone otherwise.

// The note, and the lock held by whoever works on the archive folder's
// swap or on its work folders.
QString NomeSegnoRipristino();   // "RipristinoInCorso.json"
QString NomeBloccoRipristino();  // "RipristinoInCorso.lck"

// Why a file may not be put into the archive folder under that path because
// its place there is that of a file the restore itself uses (its note, the
// note's temporary file, its lock), in any case: '' when it may. The path is
// relative, "/"-separated, already cleared of "." steps.
QString MotivoNomeRiservatoAlRipristino(const QString &percorso);

// The file begins as one of our SQLite archives does: SQLite's magic
// string and the program's application id.
bool IntestazioneArchivioDelProgramma(const QString &percorso);

// The files SQLite keeps beside an archive while it is being written:
// "-journal", "-wal", "-shm".
const QStringList &SuffissiDiarioSqlite();

// The name templates (for QTemporaryDir) of the two work folders beside the
// archive folder: ".<folder name>-ripristino-XXXXXX" for the backup's files,
// ".<folder name>-precedente-XXXXXX" for the files they replace.
QString ModelloCartellaBackupRipristino(const QString &cartellaArchivi);
QString ModelloCartellaPrecedenteRipristino(const QString &cartellaArchivi);

enum class FaseScambio {
    // The files are being moved.
    InCorso,
    // Every file of the backup is in place; the archives are being opened.
    Apertura,
    // The swap failed or the backup's archives did not open: it is being
    // undone.
    Annullamento,
};

struct FileScambio {
    QString nome;           // relative to the archive folder, "/"-separated
    qint64 byte = 0;        // its size as unpacked from the backup
    bool esisteva = false;  // the archive folder had a file of that name
};

struct SegnoRipristino {
    FaseScambio fase = FaseScambio::InCorso;
    QString backup;          // the zip's file name, for the messages
    QString nuovi;           // the work folder holding the backup's files
    QString precedenti;      // the work folder receiving the current files
    QList<FileScambio> file; // the backup's files, in the order they go in
    // SQLite's journals beside the current archives, put aside with them:
    // played back into the backup's archives they would spoil them.
    QStringList diari;
    // The folders the swap creates in the archive folder, outermost first.
    QStringList cartelle;
};

// One swap of the archive folder, as its note describes it. Completing and
// undoing are made of renames that pick up from wherever a crash left the
// files, so either can be run again after a crash of its own.
class ScambioArchivi
{
public:
    ScambioArchivi(const QString &cartellaArchivi, const SegnoRipristino &segno);

    const SegnoRipristino &segno() const { return m_segno; }
    QString percorsoBackup() const;
    QString percorsoPrecedenti() const;

    // Writes the note, in the given phase, atomically.
    bool scriviSegno(FaseScambio fase, QString *errore);
    // Moves the current files aside and the backup's in.
    bool completa(QString *errore);
    // Moves the backup's files back into their work folder (with any
    // journal their opening left) and the previous files into place.
    bool annulla(QString *errore);
    // Every file of the backup is in place.
    bool backupAlPosto() const;
    // Every file of the backup is either in place or still in its work
    // folder, with the size it was unpacked with, and its archives are ours.
    bool backupIntegro(QString *motivo) const;
    // The folder is whole: the note goes, then the work folders. False when
    // the note could not be removed.
    bool chiudi(QString *errore);

private:
    QString inArchivio(const QString &nome) const;
    QString inBackup(const QString &nome) const;
    QString inPrecedenti(const QString &nome) const;

    QString m_cartella;
    QString m_genitore;
    SegnoRipristino m_segno;
};

// Reads and checks the note of the archive folder (canonical path). False
// with the cause when it cannot be read or does not describe a swap of
// ours (work folders or files outside their places).
bool LeggiSegnoRipristino(const QString &cartellaArchivi, SegnoRipristino *segno, QString *errore);

// Takes the archive folder's restore lock without waiting; nullptr when a
// running instance holds it, with who in altraSessione (Italian, for a
// message). A lock left by a process that died is taken over.
std::unique_ptr<QLockFile> BloccaRipristino(const QString &cartellaArchivi, QString *altraSessione);

// Removes the work folders that earlier restores left beside the archive
// folder. Only under the restore lock, and only when the folder holds no
// note (which would still need them).
void RimuoviCartelleLavoroRipristino(const QString &cartellaArchivi);

// At start-up, before anything opens the archives: a swap stopped by a
// crash is completed or undone and the user is told which, in Italian,
// through the program's message box; the restore's leftover work folders
// go. A completed swap keeps the previous archives aside until the
// backup's have opened through apri (then closed again through chiudi):
// when they do not open, the previous ones go back in their place. False
// when the archives must not be opened (the user has been told why):
// another instance is swapping them right now, or the swap could be
// neither completed nor undone.
bool RecuperaRipristinoInterrotto(const QString &cartellaArchivi,
                                  const std::function<bool(QString *errore)> &apri = {},
                                  const std::function<void()> &chiudi = {});

// For tests: called before each step that changes the archive folder, its
// note or its work folders during a swap, its undoing or its recovery.
// Returning false makes that step fail as a failed rename would; a test
// that throws from it stops the work there as a crash would. An empty
// function restores normal work.
void ImpostaPassoScambio(std::function<bool()> prima);
