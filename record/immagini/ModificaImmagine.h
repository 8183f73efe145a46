#pragma once
#include <QString>

class QWidget;

// The image editor on an existing image of an outcome (its media file,
// annotations included), modally. True when the image was saved.
bool ModificaImmagineEsito(QWidget *genitore, const QString &file);
// The image editor on the registry's photo, without annotations, modally.
// True when the photo was saved.
bool ModificaFotoPaziente(const QString &file, QWidget *genitore);
