/*
 * Builds the paths of the program's folders and of the patients' files, and finds, saves and
 * deletes files there. Each folder path extends its parent's, so the archive ones follow
 * gConfig->Archivi and mean something only once gConfig is set. File names start with a patient
 * ID, the current patient's unless an overload receives another. A path kept by a caller goes
 * stale when the patient, the image format or the archive folder changes.
 */
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/CartelleSpeciali.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace {
QString sotto(const QString &base, const QString &nome)
{
    return base + QLatin1Char('/') + nome;
}

// The setting comes back as stored, in any case and possibly outside the table of formats; without
// gConfig it is the same "Jpg" that TConfig defaults to.
QString formatoImmagini()
{
    return gConfig ? gConfig->FormatoImmagini : QStringLiteral("Jpg");
}

QString idPaziente()
{
    return QString::number(IDPazienteCorrente());
}

// Looks for base + "." + extension in the folder: first with the configured
// format, then with the other formats of the table.
QString cercaImmagine(const QString &cartella, const QString &base)
{
    // The configured format goes first, so that its copy wins where a change of format left two.
    // With "Png" configured and base "12_7" the names tried are 12_7.Png, then 12_7.jpg, .tiff,
    // .bmp and .gif; png is skipped as already tried.
    const QString formato = formatoImmagini();
    QString trovato = TrovaFileIgnorandoMaiuscole(cartella, base + QLatin1Char('.') + formato);
    if (!trovato.isEmpty())
        return trovato;
    for (const QString &ext : FormatiImmagine()) {
        if (ext.compare(formato, Qt::CaseInsensitive) == 0)
            continue;
        trovato = TrovaFileIgnorandoMaiuscole(cartella, base + QLatin1Char('.') + ext);
        if (!trovato.isEmpty())
            return trovato;
    }
    return QString();
}
}

QString CartellaAppDataProduttore() { return sotto(CartellaAppData(), QStringLiteral("Velmora")); }
QString CartellaLocalAppDataProduttore() { return sotto(CartellaLocalAppData(), QStringLiteral("Velmora")); }
QString CartellaDocumentiProduttore() { return sotto(CartellaMieiDocumenti(), QStringLiteral("Velmora")); }
QString CartellaDatiVariante() { return sotto(CartellaAppDataProduttore(), NomeVariante()); }
QString CartellaDocumentiVariante() { return sotto(CartellaDocumentiProduttore(), NomeVariante()); }
QString CartellaTemp() { return sotto(CartellaDocumentiVariante(), QStringLiteral("Temp")); }

QString CartellaMMLocali() { return sotto(CartellaProgramma(), QStringLiteral("MMLocali")); }
QString CartellaPlugin() { return sotto(CartellaProgramma(), QStringLiteral("Plug-ins")); }

QString CartellaArchivi() { return gConfig ? gConfig->Archivi : QString(); }
QString CartellaDocumenti() { return sotto(CartellaArchivi(), QStringLiteral("Documenti")); }
QString CartellaCertificati() { return sotto(CartellaDocumenti(), QStringLiteral("Certificati e Documenti Vari")); }
QString CartellaImmagini() { return sotto(CartellaArchivi(), QStringLiteral("Immagini")); }
QString CartellaFotoAnagrafe() { return sotto(CartellaImmagini(), QStringLiteral("Foto Anagrafe")); }
QString CartellaRefertiTestuali() { return sotto(CartellaArchivi(), QStringLiteral("Esiti/Referti Testuali")); }
QString CartellaElementiMultimediali() { return sotto(CartellaArchivi(), QStringLiteral("Esiti/Elementi Multimediali")); }
QString CartellaImmaginiEsiti() { return sotto(CartellaElementiMultimediali(), QStringLiteral("Immagini")); }
QString CartellaAudioEsiti() { return sotto(CartellaElementiMultimediali(), QStringLiteral("Audio")); }
QString CartellaVideoEsiti() { return sotto(CartellaElementiMultimediali(), QStringLiteral("Video")); }

const QStringList &FormatiImmagine()
{
    // SalvaImmagine's table holds the same five formats: one added only there would be found by
    // cercaImmagine only while it is the configured format.
    static const QStringList formati{QStringLiteral("jpg"), QStringLiteral("tiff"), QStringLiteral("bmp"),
                                     QStringLiteral("gif"), QStringLiteral("png")};
    return formati;
}

QString NomeFileRefertoTestuale(int idEsitoGen)
{
    return sotto(CartellaRefertiTestuali(), idPaziente() + QLatin1Char('_') + QString::number(idEsitoGen) + QStringLiteral(".rvf"));
}

// Patient 12 and idEsitoMM 7 give 12_7.wav for "A" and 12_7.avi for "V". For "I" the extension
// follows the format configured now; an image saved under an earlier setting is found through
// CercaImmagineEsito.
QString NomeFileElementoMM(int idEsitoMM, const QString &tipo)
{
    const QString base = idPaziente() + QLatin1Char('_') + QString::number(idEsitoMM);
    if (tipo == QLatin1String("A"))
        return sotto(CartellaAudioEsiti(), base + QStringLiteral(".wav"));
    if (tipo == QLatin1String("I"))
        return sotto(CartellaImmaginiEsiti(), base + QLatin1Char('.') + formatoImmagini());
    if (tipo == QLatin1String("V"))
        return sotto(CartellaVideoEsiti(), base + QStringLiteral(".avi"));
    return QString();
}

QString CercaImmagineEsito(int idEsitoMM)
{
    return cercaImmagine(CartellaImmaginiEsiti(), idPaziente() + QLatin1Char('_') + QString::number(idEsitoMM));
}

QString NomeFileFotoAnagrafe()
{
    return sotto(CartellaFotoAnagrafe(), idPaziente() + QLatin1Char('.') + formatoImmagini());
}

QString CercaFotoAnagrafe()
{
    return cercaImmagine(CartellaFotoAnagrafe(), idPaziente());
}

// The parameter hides the helper function of the same name: the current patient plays no part
// here.
QString NomeFileFotoAnagrafe(int idPaziente)
{
    return sotto(CartellaFotoAnagrafe(), QString::number(idPaziente) + QLatin1Char('.') + formatoImmagini());
}

QString CercaFotoAnagrafe(int idPaziente)
{
    return cercaImmagine(CartellaFotoAnagrafe(), QString::number(idPaziente));
}

QString SalvaImmagine(const QImage &immagine, const QString &nomeFile, QString *errore)
{
    struct Formato { const char *chiave; const char *estensione; const char *scrittore; };
    static const Formato tabella[] = {
        {"jpg", ".Jpg", "jpeg"}, {"tiff", ".tiff", "tiff"}, {"bmp", ".bmp", "bmp"},
        {"gif", ".gif", "gif"}, {"png", ".png", "png"},
    };
    const QString formato = formatoImmagini();
    for (const auto &f : tabella) {
        if (formato.compare(QLatin1String(f.chiave), Qt::CaseInsensitive) != 0)
            continue;
        const QFileInfo info(nomeFile);
        // Only the last extension is replaced: "12.png" with "Jpg" configured becomes "12.Jpg".
        // The file written can therefore differ from nomeFile, and callers need the returned path.
        const QString destinazione = sotto(info.path(), info.completeBaseName() + QLatin1String(f.estensione));
        // Written beside and put in place only once complete: a format that
        // cannot be written or a full disk leaves the previous image as it was.
        QSaveFile file(destinazione);
        QImageWriter w(&file, f.scrittore);
        const bool aperto = file.open(QIODevice::WriteOnly);
        if (!aperto || !w.canWrite() || !w.write(immagine) || !file.commit()) {
            // A writer still at UnknownError, its initial state, has reported no failure of its
            // own, so the cause is then taken from the file, as when the commit fails.
            const QString causa = !aperto ? file.errorString()
                                  : w.error() != QImageWriter::UnknownError ? w.errorString()
                                                                            : file.errorString();
            if (errore)
                *errore = QStringLiteral("Impossibile salvare l'immagine \"%1\" nel formato %2.\n%3")
                              .arg(QDir::toNativeSeparators(destinazione), formato, causa);
            return QString();
        }
        return destinazione;
    }
    if (errore)
        *errore = QStringLiteral("Il formato immagine \"%1\" non è previsto.").arg(formato);
    return QString();
}

void CancellaFileMultimedialiPaziente(int idPaziente)
{
    // The underscore closes the ID: the mask for patient 1, "1_*.*", does not match patient 12's
    // "12_7.wav".
    const QString maschera = QString::number(idPaziente) + QStringLiteral("_*.*");
    for (const QString &cartella : {CartellaRefertiTestuali(), CartellaAudioEsiti(), CartellaVideoEsiti(), CartellaImmaginiEsiti()})
        CancellaFile(sotto(cartella, maschera));
}

void CancellaFotoAnagrafe(int idPaziente)
{
    // Each turn searches again, since one photo per format may exist. A failed removal must end
    // the loop, or the same file would be found for ever.
    for (QString foto = CercaFotoAnagrafe(idPaziente); !foto.isEmpty(); foto = CercaFotoAnagrafe(idPaziente))
        if (!QFile::remove(foto))
            break;
}

bool CreaCartella(const QString &cartella, QString *errore)
{
    if (QFileInfo(cartella).isDir())
        return true;
    // mkdir makes one level only, so a missing parent is reported instead of created. A plain file
    // already holding the name fails here too.
    if (QDir().mkdir(cartella))
        return true;
    if (errore)
        *errore = QStringLiteral("Impossibile creare la cartella \"%1\".\nVerificare che la cartella superiore esista e che si abbiano i diritti di scrittura.")
                      .arg(QDir::toNativeSeparators(cartella));
    return false;
}

bool CreaCartelleArchivio(QString *errore)
{
    // Parents stand before their children, because CreaCartella makes one level at a time: "Esiti"
    // before "Referti Testuali", "Immagini" before "Foto Anagrafe". The maker's folders above the
    // edition ones must already exist. The first failure stops the work, and folders made until
    // then stay.
    const QStringList cartelle{
        CartellaDatiVariante(), CartellaDocumentiVariante(), sotto(CartellaArchivi(), QStringLiteral("Esiti")),
        CartellaRefertiTestuali(), CartellaElementiMultimediali(), CartellaImmaginiEsiti(),
        CartellaAudioEsiti(), CartellaVideoEsiti(), CartellaImmagini(), CartellaTemp(),
        CartellaModuli, CartellaFotoAnagrafe(),
    };
    for (const QString &c : cartelle)
        if (!CreaCartella(c, errore))
            return false;
    return true;
}

QString TrovaFileIgnorandoMaiuscole(const QString &cartella, const QString &nome)
{
    const QString esatto = sotto(cartella, nome);
    // An exact match spares reading the folder, and wins over names that differ only in case.
    if (QFileInfo::exists(esatto))
        return esatto;
    const QDir dir(cartella);
    if (!dir.exists())
        return QString();
    // Without the Hidden and System flags entryList would leave such files out, and they would
    // seem missing.
    const auto voci = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &v : voci)
        if (v.compare(nome, Qt::CaseInsensitive) == 0)
            return sotto(cartella, v);
    return QString();
}
