#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Which programs have the archives of a folder open right now, on this
// computer or on another one that shares the folder.
//
// Each program, while its connections are open, keeps a file of its own in
// the folder "Postazioni" of the archive folder, and holds a lock on it.
// Whoever finds the file locked knows the program runs; the file goes when
// the program closes its connections, and its lock goes with the process
// however that ends, so a file left unlocked is a program that died (its
// file is then removed by whoever finds it). The files are not archives:
// backups and restores leave them alone.
//
// The lock is the system's file lock (flock), which Linux keeps across
// computers on the shared folders a practice uses (NFS, SMB).

// What a presence file says, as read from it: each text one line of plain
// text of bounded length (whoever can write into the folder writes these
// files too, and they end up in messages).
struct Postazione {
    QString id;         // the file's name without ".lck"
    QString computer;
    QString utente;
    QString programma;  // "Ocupra", "Clinora"
    qint64 processo = 0;
    QDateTime avvio;
    // The presence file, or the folder when it is the folder that cannot be
    // used: named in the messages when it says nothing of its program.
    QString file;
    // Why the entry counts as a program although nothing could be read of
    // it (the file cannot be opened or locked, "Postazioni" is not a real
    // folder), in Italian, with the path; '' otherwise.
    QString problema;
};

// "Postazioni"
QString NomeCartellaPostazioni();
// The account's name, also where the session sets no USER (a service, a
// terminal started by hand).
QString UtenteDelSistema();

// The folder "Postazioni" is used only as the real folder it must be: a
// symbolic link in its place is never followed (the files found through it
// are another folder's), nor is a presence file that is a link or a second
// name of another file. Closing a descriptor of a file drops the record
// locks this process holds on it, and those are SQLite's locks when the
// file is an archive: opening one by mistake would let another program
// write it at the same time as this one.

// This program's presence in one archive folder. Its id stays the same for
// the object's life, whichever folder it is registered in and however many
// times: what was marked with it (a registry being typed) stays its own.
class PresenzaProgramma
{
public:
    PresenzaProgramma();
    ~PresenzaProgramma();
    PresenzaProgramma(const PresenzaProgramma &) = delete;
    PresenzaProgramma &operator=(const PresenzaProgramma &) = delete;

    QString id() const { return m_id; }
    // Registered in a folder; '' when not.
    QString cartella() const { return m_cartella; }
    // Takes the place of any earlier registration. False, with the reason in
    // Italian, when the file cannot be written or locked, or "Postazioni"
    // is not a real folder.
    bool registra(const QString &cartellaArchivi, QString *errore);
    // Releases the lock and removes the file.
    void ritira();

private:
    QString m_id;
    QString m_cartella;
    // The folder "Postazioni" as it was opened, the file's name in it and
    // the file itself, open and locked.
    int m_descrittoreCartella = -1;
    QByteArray m_nomeFile;
    int m_descrittore = -1;
};

// The programs whose presence is alive in the folder, but the one whose id
// is escluso, oldest first. The files of programs that died go on the way.
// A file that cannot be opened or locked counts, and so does a "Postazioni"
// that is not a real folder (Postazione::problema says which): better to
// wait for a program that may be there than to pull the archives from
// under it.
QList<Postazione> PostazioniCollegate(const QString &cartellaArchivi, const QString &escluso = QString());
// Whether the program of that id still has the folder's archives open (true
// also when that cannot be known).
bool PostazioneViva(const QString &cartellaArchivi, const QString &id);
// One line per program, for a message: computer "X", utente "Y" (Ocupra,
// aperto il 13/12/2026 alle 10:15); the file and its folder for one that
// does not say who it is or cannot be read.
QString DescriviPostazioni(const QList<Postazione> &postazioni);
