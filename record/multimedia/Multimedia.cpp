/*
 * Copies media files, derives their descriptions and durations, and obtains a still image from a
 * scanner or from disk. The functions keep no state between calls and report failure through their
 * return value, with the text either in errore or in a message box.
 */
#include "record/multimedia/Multimedia.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Scanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

bool CopiaElementoMM(const QString &sorgente, const QString &destinazione, QString &errore)
{
    const QString frase = QStringLiteral("Impossibile copiare il file \"%1\" in \"%2\".")
                              .arg(QDir::toNativeSeparators(sorgente), QDir::toNativeSeparators(destinazione));
    QFile in(sorgente);
    if (!in.open(QIODevice::ReadOnly)) {
        errore = frase + QLatin1Char('\n') + in.errorString();
        return false;
    }
    QDir().mkpath(QFileInfo(destinazione).absolutePath());
    // QSaveFile writes to a temporary file and replaces the destination only in commit; returning
    // earlier discards what was written.
    QSaveFile out(destinazione);
    if (!out.open(QIODevice::WriteOnly)) {
        errore = frase + QLatin1Char('\n') + out.errorString();
        return false;
    }
    QByteArray blocco;
    // Blocks of 1,048,576 bytes keep memory use flat for long videos. An empty block means either
    // end of file or a read error, hence the check of in.error() after the loop.
    while (!(blocco = in.read(1 << 20)).isEmpty()) {
        // A short write only leaves the loop: QSaveFile remembers the write error and commit then
        // fails with it.
        if (out.write(blocco) != blocco.size())
            break;
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        errore = frase + QLatin1Char('\n') + in.errorString();
        return false;
    }
    if (!out.commit()) {
        errore = frase + QLatin1Char('\n') + out.errorString();
        return false;
    }
    return true;
}

// Only the last extension is dropped: "torace.2.avi" gives "torace.2".
QString DescrizionePredefinita(const QString &file)
{
    return QFileInfo(file).completeBaseName();
}

// Fractions of a second are dropped, not rounded. For 5025999 ms, ore is 1 and secondi is 1425,
// that is 23 minutes and 45 seconds: "01:23:45".
QString FormattaDurata(qint64 ms)
{
    const qint64 ore = ms / 3600000;
    const qint64 secondi = (ms % 3600000) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(ore, 2, 10, QLatin1Char('0'))
        .arg(secondi / 60, 2, 10, QLatin1Char('0'))
        .arg(secondi % 60, 2, 10, QLatin1Char('0'));
}

// The extension must include its dot; case does not matter.
bool EstensioneVideo(const QString &estensione)
{
    const QString e = estensione.toUpper();
    return e == QLatin1String(".AVI") || e == QLatin1String(".MPG") || e == QLatin1String(".MPEG");
}

bool AcquisisciImmagine(QWidget *genitore, bool periferica, int sorgente, QImage &immagine, QString *origine)
{
    if (origine)
        origine->clear();
    if (periferica) {
        QString errore;
        const Scanner::Esito e = AcquisisciDaScanner(genitore, sorgente, immagine, errore);
        // Only an error is shown; a cancelled scan returns false silently.
        if (e == Scanner::Errore) {
            MessaggioDlg(QStringLiteral("Impossibile acquisire l'immagine dalla periferica.") +
                             (errore.isEmpty() ? QString() : QLatin1Char('\n') + errore),
                         mtError, mbOK, 0);
        }
        return e == Scanner::Acquisita && !immagine.isNull();
    }
    RichiestaFile r;
    r.modo = RichiestaFile::Apri;
    r.scopo = ScopoFile::Immagini;
    r.filtro = QStringLiteral("Immagini (*.jpg *.jpeg *.Jpg *.JPG *.png *.bmp *.gif *.tif *.tiff)");
    const QString file = ScegliFile(r);
    if (file.isEmpty())
        return false;
    QImageReader lettore(file);
    // Applies the orientation stored in the file, so photos taken with a rotated camera come out
    // upright.
    lettore.setAutoTransform(true);
    immagine = lettore.read();
    if (immagine.isNull()) {
        MessaggioDlg(QStringLiteral("Impossibile leggere l'immagine \"%1\".\n%2")
                         .arg(QDir::toNativeSeparators(file), lettore.errorString()),
                     mtError, mbOK, 0);
        return false;
    }
    if (origine)
        *origine = file;
    return true;
}
