#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

// Tells the windows that keep a list open (the planner, the reminders, the
// patient list, the deadlines, the exams) that the patient archive has
// changed, so that they read it again: another workstation or another copy
// of the program committed (SQLite's "data_version" of the program's own
// connection moves then, and only then), or this program committed through
// a Transazione (which data_version does not count, the connection being
// the same).
//
// The archive is looked at every few seconds while the program runs and
// whenever it comes back to the foreground; a window that opens reads the
// archive anyway.
class OsservatoreArchivio : public QObject
{
    Q_OBJECT
public:
    static OsservatoreArchivio &istanza();

    // Starts and stops the periodic look (the main window, once the
    // archives are open). Windows are told in any case when this program
    // writes.
    void avvia();
    void ferma();
    // Looks at the archive now; cambiato() when another connection has
    // committed since the last look.
    void controlla();
    // This program wrote: cambiato() once control returns to the event
    // loop (several writes in a row make one).
    void segnalaScrittura();
    // How many changes have been found or told so far. A window that has
    // already read what a write of its own changed compares it to skip the
    // cambiato() that the write brings.
    quint64 cambiamenti() const { return m_cambiamenti; }

signals:
    void cambiato();

private:
    OsservatoreArchivio();
    void emetti();

    QTimer m_timer;
    qint64 m_versione = -1;
    quint64 m_cambiamenti = 0;
    QString m_connessione;
    bool m_inAttesa = false;
};
