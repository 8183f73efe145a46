#pragma once
#include "core/archivi/RigaLetta.h"

#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The images, audio and video clips of an outcome ("Esiti Multimediali") as
// the outcome editor holds them until "Conferma".
struct ElementoMM {
    qint64 IDEsitoMM = 0;
    QString TipoMM;       // "I", "A" or "V"
    QString Descrizione;
    bool Nuovo = false;   // added in this session, not in the archive yet
    bool Rinominato = false;
    // As read, so that a save does not overwrite or delete what another
    // workstation changed meanwhile (empty for a new element).
    RigaLetta Riga;
};
class Transazione;

bool CaricaMultimedia(const QSqlDatabase &db, qint64 idEsitoGen, QList<ElementoMM> &elenco, QString *errore);

// Hands out a media id above every id in use or reserved, and reserves it in
// the archive at once: two editors open at the same time, here or on another
// workstation, never get the same one, and an id handed out is never handed
// out again even when its element is discarded. 0 with a message on failure.
qint64 RiservaIDEsitoMM(const QSqlDatabase &db, QString *errore);

// Inside the caller's transaction: deletes the rows of eliminati, inserts the
// new elements and renames the renamed ones of elenco. A row changed or
// deleted elsewhere since it was read fails the transaction.
bool ScriviMultimedia(Transazione &t, const QSqlDatabase &db, qint64 idEsitoGen, const QList<ElementoMM> &elenco,
                      const QList<ElementoMM> &eliminati, QString *errore);

// The thumbnail of the grid: 143 x 143, the image stretched over it.
inline constexpr int kLatoMiniatura = 143;
// An image element shows its image (decoded at thumbnail size), or a grey
// "Immagine mancante" when none of its files exists; audio and video show
// the local icons, written into CartellaMMLocali when missing; anything else
// shows nothing.
QImage MiniaturaElementoMM(const ElementoMM &elemento);
// The thumbnails of a whole list, in its order; the images are decoded on
// several threads at once.
QList<QImage> MiniatureElementiMM(const QList<ElementoMM> &elenco);
// The image of an element read at thumbnail size; a null image when unreadable.
QImage LeggiMiniatura(const QString &file);
// The icons of the audio and video elements, drawn by the program.
QImage IconaElementoMM(QChar tipo);
// Writes EsitoAudio.bmp and EsitoVideo.bmp into CartellaMMLocali where missing.
void PreparaIconeMMLocali();
