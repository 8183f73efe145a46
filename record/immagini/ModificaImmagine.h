#pragma once
#include <QString>

class QWidget;

// The image editor on an existing image of an outcome (its media file,
// annotations included, its description in the status bar), modally. True
// when the image was saved; then *descrizione holds the description.
bool ModificaImmagineEsito(QWidget *genitore, const QString &file, QString *descrizione = nullptr);
// The image editor on the registry's photo, without annotations, modally.
// True when the photo was saved.
bool ModificaFotoPaziente(const QString &file, QWidget *genitore);
