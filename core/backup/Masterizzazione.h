#pragma once
#include "platform/Masterizzatore.h"

#include <QList>
#include <QString>

// What the backup window shows of a drive and says of a disc.

// One item of the speed list: its text and the speed it stands for, in
// kB/s (0: the drive's highest).
struct VoceVelocita {
    QString testo;
    int velocita = 0;
};

// "Max" first, then one item per speed the drive settles on when asked for
// its highest and then less and less (steps of 176 kB/s on a CD, 700 on a
// DVD): "40X (7.056 KB/s)", the factor over a single-speed drive and the
// speed itself. The item keeps its speed: reading the factor back would give
// the wrong one on a DVD.
QList<VoceVelocita> ElencoVelocita(TipoSupporto tipo, const QList<int> &velocitaUnita);

// The speed a drive settles on when asked for `richiesta` kB/s: the highest
// of its own not above it, else its lowest.
int VelocitaUnita(const QList<int> &velocitaUnita, int richiesta);

// "Spazio su disco insufficiente 1200KB ,  Disponibili 700KB": both sizes
// from blocks of 2048 bytes.
QString TestoSpazioInsufficiente(qint64 blocchiImmagine, qint64 blocchiLiberi);
