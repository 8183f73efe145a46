#pragma once
#include "record/esiti/AperturaMultimedia.h"

#include <QImage>
#include <QString>
#include <functional>

class QWidget;

// The image editor on an existing image of an outcome (its media file,
// annotations included, its description in the status bar), modally. True
// when the image was saved; then *descrizione holds the description.
bool ModificaImmagineEsito(QWidget *genitore, const QString &file, QString *descrizione = nullptr);
// The image editor on the registry's photo, without annotations, modally.
// True when the photo was saved.
bool ModificaFotoPaziente(const QString &file, QWidget *genitore);

// The image editor on an image just acquired for an outcome (origine: the
// file it was read from, whose annotations come along), modally. Closing it
// asks whether to keep it; only then is the element's number drawn from
// prossimoID and the file written. True when kept: elemento describes it.
bool NuovaImmagineEsito(QWidget *genitore, const QImage &immagine, const QString &origine,
                        const std::function<qint64()> &prossimoID, NuovoElementoMM &elemento);
// The image editor on a photo just acquired for the registry, modally;
// written as file only when the user keeps it. True when saved.
bool NuovaFotoPaziente(QWidget *genitore, const QImage &immagine, const QString &origine, const QString &file,
                       bool annotazioni);
