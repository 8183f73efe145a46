#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
class QWidget;

// Media of an exam outcome: images ('I'), audio ('A'), video ('V'). The
// outcome editor keeps the media rows in memory until "Conferma"; the
// windows below write files and describe the new elements.
struct NuovoElementoMM {
    qint64 IDEsitoMM = 0;   // handed out by the caller's prossimoID, reserved in the archive
    QChar TipoMM;           // 'I', 'A' or 'V'
    QString Descrizione;
    QString File;           // the file written: NomeFileElementoMM(IDEsitoMM, tipo) (core/configurazione/Cartelle.h)
};

// The acquisition window (scanner, camera, files, audio), modal. It writes the
// files under the names of the ids it draws from prossimoID and appends one
// entry per element to nuovi. A cancelled or failed element leaves no entry and no file.
using AcquisizioneMM = std::function<void(QWidget *genitore, const std::function<qint64()> &prossimoID,
                                          QList<NuovoElementoMM> &nuovi)>;
void RegistraAcquisizioneMM(AcquisizioneMM f);
// Without a registered window: "La funzione non è ancora disponibile."
void AcquisisciMM(QWidget *genitore, const std::function<qint64()> &prossimoID, QList<NuovoElementoMM> &nuovi);

// The image editor on an image file of an outcome (outcome mode), modal; true when it saved the file.
// descrizione: the element's description, shown and edited in the window
// (null: a photo, which has none); written back when the image is saved.
using EditorImmagineMM = std::function<bool(QWidget *genitore, const QString &file, QString *descrizione)>;
void RegistraEditorImmagineMM(EditorImmagineMM f);
bool ModificaImmagineMM(QWidget *genitore, const QString &file, QString *descrizione = nullptr);

// The player of an audio or video file, modal.
using LettoreMM = std::function<void(QWidget *genitore, const QString &file)>;
void RegistraLettoreMM(LettoreMM f);
void RiproduciMM(QWidget *genitore, const QString &file);
