#pragma once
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

struct Postazione {
    QString id;         // the file's name without ".lck"
    QString computer;
    QString utente;
    QString programma;  // "Ocupra", "Clinora"
    qint64 processo = 0;
    QDateTime avvio;
};

// "Postazioni"
QString NomeCartellaPostazioni();
// The account's name, also where the session sets no USER (a service, a
// terminal started by hand).
QString UtenteDelSistema();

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
    // Italian, when the file cannot be written or locked.
    bool registra(const QString &cartellaArchivi, QString *errore);
    // Releases the lock and removes the file.
    void ritira();

private:
    QString m_id;
    QString m_cartella;
    QString m_file;
    int m_descrittore = -1;
};

// The programs whose presence is alive in the folder, but the one whose id
// is escluso, oldest first. The files of programs that died go on the way.
QList<Postazione> PostazioniCollegate(const QString &cartellaArchivi, const QString &escluso = QString());
// Whether the program of that id still has the folder's archives open.
bool PostazioneViva(const QString &cartellaArchivi, const QString &id);
// One line per program, for a message: computer "X", utente "Y" (Ocupra,
// aperto il 13/12/2026 alle 10:15).
QString DescriviPostazioni(const QList<Postazione> &postazioni);
