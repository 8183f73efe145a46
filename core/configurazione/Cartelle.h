#pragma once
#include <QString>
#include <QStringList>

class QImage;

// Every folder and file name the program uses. Each routine computes its
// value afresh from the settings (archive folder, image format) and the
// current patient: nothing is cached.

// Maker and edition folders (per user).
QString CartellaAppDataProduttore();
QString CartellaLocalAppDataProduttore();
QString CartellaDocumentiProduttore();
QString CartellaDatiVariante();
QString CartellaDocumentiVariante();
QString CartellaTemp();

// Program folders (never created by the program).
QString CartellaMMLocali();
QString CartellaPlugin();

// Archive folders.
QString CartellaArchivi();
QString CartellaDocumenti();
QString CartellaCertificati();
QString CartellaImmagini();
QString CartellaFotoAnagrafe();
QString CartellaRefertiTestuali();
QString CartellaElementiMultimediali();
QString CartellaImmaginiEsiti();
QString CartellaAudioEsiti();
QString CartellaVideoEsiti();

// The image formats new images may be saved in, in search order.
const QStringList &FormatiImmagine();

QString NomeFileRefertoTestuale(int idEsitoGen);
// Kind "A" audio, "I" image, "V" video; '' for any other kind.
QString NomeFileElementoMM(int idEsitoMM, const QString &tipo);
QString CercaImmagineEsito(int idEsitoMM);
QString NomeFileFotoAnagrafe();
QString CercaFotoAnagrafe();
// The same for a patient who need not be the current one (the registry's
// new patient is made current only once it is confirmed).
QString NomeFileFotoAnagrafe(int idPaziente);
QString CercaFotoAnagrafe(int idPaziente);

// Saves the image under the file name with the extension the image-format
// setting gives ("jpg" -> ".Jpg", "png" -> ".png"...). Returns the path
// written, '' when nothing was written (a format outside the table, or a
// format this system cannot write: errore says which).
QString SalvaImmagine(const QImage &immagine, const QString &nomeFile, QString *errore = nullptr);

// Deletes the text reports and media files of a patient (not the photo).
void CancellaFileMultimedialiPaziente(int idPaziente);
// Removes the patient's registry photo, in whichever format it was saved
// (a format changed in the settings may have left one of each).
void CancellaFotoAnagrafe(int idPaziente);

// Creates, where missing, the folder tree beside the archives and the
// per-user folders. Returns false with an Italian message in errore when a
// folder cannot be created; the archive folder itself is never created here.
bool CreaCartelleArchivio(QString *errore);

// Creates one folder (its parent must exist). False with a message when it fails.
bool CreaCartella(const QString &cartella, QString *errore);

// The file in the folder whose name equals nome without regard to case, as
// it is written on disk; '' when there is none. Files copied from Windows
// keep whatever case they had there.
QString TrovaFileIgnorandoMaiuscole(const QString &cartella, const QString &nome);
