#pragma once
#include <QImage>
#include <QString>

class QWidget;

// Rules shared by the acquisition and playback windows of the outcome media.

// Copies sorgente over destinazione (an existing file is replaced) in one
// go: a failed copy leaves the destination as it was. errore receives the
// program's sentence and the system's reason on its own line.
bool CopiaElementoMM(const QString &sorgente, const QString &destinazione, QString &errore);

// The description offered for a file chosen from disk: its name without
// folder and extension.
QString DescrizionePredefinita(const QString &file);

// Milliseconds as the long time format shows them ("01:02:03").
QString FormattaDurata(qint64 ms);

// Whether the player shows a picture for this file (".AVI", ".MPG", ".MPEG").
bool EstensioneVideo(const QString &estensione);

// An image from the scanner (periferica, the source of that index) or from a
// file chosen on disk (named in *origine; empty for a scan). False when
// cancelled or failed (a failure is reported).
bool AcquisisciImmagine(QWidget *genitore, bool periferica, int sorgente, QImage &immagine,
                        QString *origine = nullptr);
