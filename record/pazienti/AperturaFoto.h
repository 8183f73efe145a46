#pragma once
#include <QString>
#include <functional>

class QWidget;

// The patient's photo is taken by the image acquisition window and retouched
// by the image editor, both built elsewhere; they register here. Until they
// do, the registry's photo button says the function is not available yet.

// Takes a new photo into the file named (the name the archive gives the
// patient's photo, in the configured format), modally.
using AcquisizioneFoto = std::function<void(const QString &fileDestinazione, QWidget *genitore)>;
// Edits the existing photo file in place, modally.
using ModificaFoto = std::function<void(const QString &file, QWidget *genitore)>;

void RegistraAcquisizioneFoto(AcquisizioneFoto fn);
void RegistraModificaFoto(ModificaFoto fn);

// Run the registered window; without one, "La funzione non è ancora
// disponibile." and false.
bool AcquisisciFoto(const QString &fileDestinazione, QWidget *genitore);
bool ModificaFotoEsistente(const QString &file, QWidget *genitore);
