/*
 * Moves two groups of settings between memory and ini files: one user's, in the edition's data
 * folder, and those shared through the archive folder. The user's settings must be loaded first,
 * because the path of the shared file comes from CartellaArchivi, which reads gConfig->Archivi.
 * Loading also settles which archive folder this run uses and fills in missing printers. The
 * methods that change the archive folder touch memory only; the choice reaches the disk at the
 * next TConfig::Salva.
 */
#include "core/configurazione/Config.h"
#include "core/configurazione/Cartelle.h"
#include "core/avvio/Globali.h"
#include "platform/IniFile.h"
#include "platform/Stampanti.h"

#include <QDir>
#include <QFileInfo>

namespace {
// These section names are part of the format on disk: with another name, settings already stored
// would no longer be found and would read as defaults.
const QString kSezioneConfig = QStringLiteral("Impostazioni");
const QString kSezioneGlobale = QStringLiteral("Fatturazione");
}

// The path does not depend on the archive folder, which is itself read from this file.
QString TConfig::NomeFileIni()
{
    return CartellaDatiVariante() + QLatin1Char('/') + NomeVariante() + QStringLiteral(".ini");
}

QString TConfig::CartellaArchiviPredefinita()
{
    return CartellaShared + QStringLiteral("/Archivi ") + NomeVariante();
}

void TConfig::Carica()
{
    const IniFile ini(NomeFileIni());
    ArchiviMemorizzati = ini.leggiStringa(kSezioneConfig, QStringLiteral("Archivi"), QString());
    Archivi = ArchiviMemorizzati;
    FormatoImmagini = ini.leggiStringa(kSezioneConfig, QStringLiteral("FormatoImmagini"), QStringLiteral("Jpg"));
    IDUltimoUtente = ini.leggiIntero(kSezioneConfig, QStringLiteral("IDUltimoUtente"), 0);

    m_archiviSostituiti = false;
    // With "/srv/studio" stored but not mounted, Archivi becomes the default folder,
    // ArchiviMemorizzati stays "/srv/studio" and the flag is set, so a Salva in this session does
    // not lose the user's choice. With nothing stored, both become the default and the flag stays
    // false. Whether the default folder exists is not checked here.
    if (Archivi.isEmpty() || !QFileInfo(Archivi).isDir()) {
        // An empty value is a first start: the default is simply the value.
        // A stored folder that is missing is only replaced for this session;
        // the default folder itself stored and missing is no replacement.
        m_archiviSostituiti = !Archivi.isEmpty()
            && QDir::cleanPath(Archivi) != QDir::cleanPath(CartellaArchiviPredefinita());
        Archivi = CartellaArchiviPredefinita();
        if (!m_archiviSostituiti)
            ArchiviMemorizzati = Archivi;
    }

    const QStringList installate = ElencoStampanti();
    NessunaStampante = installate.isEmpty();
    // A queue added without making it the default leaves the system with no
    // default printer: the first installed one stands in for it, so that no
    // kind of document is left without a printer (an empty one stored by an
    // earlier start is filled the same way).
    QString predefinita = StampantePredefinita();
    // This also covers an empty default and one that names a printer no longer listed. With no
    // printers at all, value(0) yields an empty string, and predefinita stays empty.
    if (!installate.contains(predefinita))
        predefinita = installate.value(0);
    // A missing key and a blank value both give predefinita. The trimming serves only the test: a
    // stored name is returned exactly as written, and is not compared with the installed printers.
    const auto stampante = [&ini, &predefinita](const QString &chiave) {
        const QString valore = ini.leggiStringa(kSezioneConfig, chiave, predefinita);
        return valore.trimmed().isEmpty() ? predefinita : valore;
    };

    StampanteRicettarioPersonale = stampante(QStringLiteral("StampanteRicettarioPersonale"));
    StampanteCertificati = stampante(QStringLiteral("StampanteCertificati"));
    StampanteRicettarioSSN = stampante(QStringLiteral("StampanteRicettarioSSN"));
    // The defaults from here on repeat the initial values of the fields in the header; a change to
    // one belongs in the other too, or an object not yet loaded would differ from one loaded from
    // an empty file.
    StampaTimbroRicettarioSSN = ini.leggiBooleano(kSezioneConfig, QStringLiteral("StampaTimbroRicettarioSSN"), true);
    StampaCodiceaBarreFarmaco = ini.leggiBooleano(kSezioneConfig, QStringLiteral("StampaCodiceaBarreFarmaco"), true);
    StampaCodiceaBarrePrestazioni = ini.leggiBooleano(kSezioneConfig, QStringLiteral("StampaCodiceaBarrePrestazioni"), true);
    StampaSempreASLPaziente = ini.leggiBooleano(kSezioneConfig, QStringLiteral("StampaSempreASLPaziente"), true);
    StampaAIFARicettarioSSN = ini.leggiIntero(kSezioneConfig, QStringLiteral("StampaAIFARicettarioSSN"), 0);
    StampaConfezioniSSN = ini.leggiIntero(kSezioneConfig, QStringLiteral("StampaConfezioniSSN"), 0);
    StampanteRicettarioINPS = stampante(QStringLiteral("StampanteRicettarioINPS"));
    StampaTimbroRicettarioINPS = ini.leggiBooleano(kSezioneConfig, QStringLiteral("StampaTimbroRicettarioINPS"), true);
    StampanteRicettarioINAIL = stampante(QStringLiteral("StampanteRicettarioINAIL"));
    StampaTimbroRicettarioINAIL = ini.leggiBooleano(kSezioneConfig, QStringLiteral("StampaTimbroRicettarioINAIL"), true);
    SegnalaScadenzeGiorniPrima = ini.leggiIntero(kSezioneConfig, QStringLiteral("SegnalaScadenzeGiorniPrima"), 7);
    UltimaCartellaBackup = ini.leggiStringa(kSezioneConfig, QStringLiteral("UltimaCartellaBackup"), QString());
}

// The outcome of a load is not looked at, so a layout that cannot be read does not keep the
// following ones from loading.
void TConfig::CaricaModuli()
{
    RicettarioSSN.Carica(CartellaModuli + QStringLiteral("/RicettarioSSN.Scm"));
    ModuloINPS.Carica(CartellaModuli + QStringLiteral("/ModuloINPS.Scm"));
    ModuloINAIL.Carica(CartellaModuli + QStringLiteral("/ModuloINAIL.Scm"));
}

// Turns the fallback chosen by Carica into the stored choice: the next Salva writes it over the
// folder that could not be reached.
void TConfig::AccettaArchiviPredefiniti()
{
    ArchiviMemorizzati = Archivi;
    m_archiviSostituiti = false;
}

void TConfig::ImpostaArchivi(const QString &cartella)
{
    Archivi = cartella;
    ArchiviMemorizzati = cartella;
    m_archiviSostituiti = false;
}

// Archivi is left alone on purpose: the archive paths and TGlobalConfig::NomeFileIni derive from
// it, and must keep pointing at the folder in use until the program ends.
void TConfig::ImpostaArchiviAlProssimoAvvio(const QString &cartella)
{
    ArchiviMemorizzati = cartella;
    m_archiviSostituiti = false;
}

bool TConfig::Salva(QString *errore)
{
    IniFile ini(NomeFileIni());
    ini.scriviStringa(kSezioneConfig, QStringLiteral("Archivi"), ArchiviMemorizzati);
    ini.scriviStringa(kSezioneConfig, QStringLiteral("FormatoImmagini"), FormatoImmagini);
    ini.scriviIntero(kSezioneConfig, QStringLiteral("IDUltimoUtente"), IDUltimoUtente);
    ini.scriviStringa(kSezioneConfig, QStringLiteral("StampanteRicettarioPersonale"), StampanteRicettarioPersonale);
    ini.scriviStringa(kSezioneConfig, QStringLiteral("StampanteCertificati"), StampanteCertificati);
    ini.scriviStringa(kSezioneConfig, QStringLiteral("StampanteRicettarioSSN"), StampanteRicettarioSSN);
    ini.scriviStringa(kSezioneConfig, QStringLiteral("StampanteRicettarioINPS"), StampanteRicettarioINPS);
    ini.scriviStringa(kSezioneConfig, QStringLiteral("StampanteRicettarioINAIL"), StampanteRicettarioINAIL);
    ini.scriviBooleano(kSezioneConfig, QStringLiteral("StampaTimbroRicettarioSSN"), StampaTimbroRicettarioSSN);
    ini.scriviBooleano(kSezioneConfig, QStringLiteral("StampaCodiceaBarreFarmaco"), StampaCodiceaBarreFarmaco);
    ini.scriviBooleano(kSezioneConfig, QStringLiteral("StampaCodiceaBarrePrestazioni"), StampaCodiceaBarrePrestazioni);
    ini.scriviBooleano(kSezioneConfig, QStringLiteral("StampaSempreASLPaziente"), StampaSempreASLPaziente);
    ini.scriviIntero(kSezioneConfig, QStringLiteral("StampaAIFARicettarioSSN"), StampaAIFARicettarioSSN);
    ini.scriviIntero(kSezioneConfig, QStringLiteral("StampaConfezioniSSN"), StampaConfezioniSSN);
    ini.scriviBooleano(kSezioneConfig, QStringLiteral("StampaTimbroRicettarioINPS"), StampaTimbroRicettarioINPS);
    ini.scriviBooleano(kSezioneConfig, QStringLiteral("StampaTimbroRicettarioINAIL"), StampaTimbroRicettarioINAIL);
    ini.scriviIntero(kSezioneConfig, QStringLiteral("SegnalaScadenzeGiorniPrima"), SegnalaScadenzeGiorniPrima);
    // An empty value is skipped, so it never replaces a folder already recorded in the file.
    if (!UltimaCartellaBackup.isEmpty())
        ini.scriviStringa(kSezioneConfig, QStringLiteral("UltimaCartellaBackup"), UltimaCartellaBackup);
    return ini.salva(errore);
}

bool TConfig::MemorizzaUltimaCartellaBackup(const QString &cartella, QString *errore)
{
    // The path is made absolute because the next start may have another working directory: from
    // "/home/u", "bk/" is kept as "/home/u/bk". The field keeps the new value even when the write
    // below fails.
    UltimaCartellaBackup = QDir::cleanPath(QFileInfo(cartella).absoluteFilePath());
    IniFile ini(NomeFileIni());
    ini.scriviStringa(kSezioneConfig, QStringLiteral("UltimaCartellaBackup"), UltimaCartellaBackup);
    return ini.salva(errore);
}

// Follows the archive folder of this run, not the one stored for the next start. After a change of
// Archivi, Carica must run again to get that folder's values.
QString TGlobalConfig::NomeFileIni()
{
    return CartellaArchivi() + QStringLiteral("/ClinoraGlb.ini");
}

void TGlobalConfig::Carica()
{
    const IniFile ini(NomeFileIni());
    FatturazioneCentralizzata = ini.leggiBooleano(kSezioneGlobale, QStringLiteral("FatturazioneCentralizzata"), false);
    RagioneSociale = ini.leggiStringa(kSezioneGlobale, QStringLiteral("RagioneSociale"), QString());
    Indirizzo = ini.leggiStringa(kSezioneGlobale, QStringLiteral("Indirizzo"), QString());
    Cap = ini.leggiStringa(kSezioneGlobale, QStringLiteral("Cap"), QString());
    IDComune = ini.leggiIntero(kSezioneGlobale, QStringLiteral("IDComune"), 0);
    PIVA = ini.leggiStringa(kSezioneGlobale, QStringLiteral("PIVA"), QString());
    CF = ini.leggiStringa(kSezioneGlobale, QStringLiteral("CF"), QString());
    Telefono = ini.leggiStringa(kSezioneGlobale, QStringLiteral("Telefono"), QString());
    NumeroCivico = ini.leggiStringa(kSezioneGlobale, QStringLiteral("NumeroCivico"), QString());
}

// Writes every field from memory, so Carica has to come first: on a fresh object the empty
// defaults would replace the stored details.
bool TGlobalConfig::Salva(QString *errore)
{
    IniFile ini(NomeFileIni());
    ini.scriviBooleano(kSezioneGlobale, QStringLiteral("FatturazioneCentralizzata"), FatturazioneCentralizzata);
    ini.scriviStringa(kSezioneGlobale, QStringLiteral("RagioneSociale"), RagioneSociale);
    ini.scriviStringa(kSezioneGlobale, QStringLiteral("Indirizzo"), Indirizzo);
    ini.scriviStringa(kSezioneGlobale, QStringLiteral("Cap"), Cap);
    ini.scriviIntero(kSezioneGlobale, QStringLiteral("IDComune"), IDComune);
    ini.scriviStringa(kSezioneGlobale, QStringLiteral("PIVA"), PIVA);
    ini.scriviStringa(kSezioneGlobale, QStringLiteral("CF"), CF);
    ini.scriviStringa(kSezioneGlobale, QStringLiteral("Telefono"), Telefono);
    ini.scriviStringa(kSezioneGlobale, QStringLiteral("NumeroCivico"), NumeroCivico);
    return ini.salva(errore);
}
