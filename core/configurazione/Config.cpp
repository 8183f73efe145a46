#include "core/configurazione/Config.h"
#include "core/configurazione/Cartelle.h"
#include "core/avvio/Globali.h"
#include "platform/IniFile.h"
#include "platform/Stampanti.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSezione = QStringLiteral("Impostazioni");
const QString kSezioneGlobale = QStringLiteral("Fatturazione");
}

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
    ArchiviMemorizzati = ini.leggiStringa(kSezione, QStringLiteral("Archivi"), QString());
    Archivi = ArchiviMemorizzati;
    FormatoImmagini = ini.leggiStringa(kSezione, QStringLiteral("FormatoImmagini"), QStringLiteral("Jpg"));
    IDUltimoUtente = ini.leggiIntero(kSezione, QStringLiteral("IDUltimoUtente"), 0);

    m_archiviSostituiti = false;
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

    NessunaStampante = ElencoStampanti().isEmpty();
    const QString predefinita = NessunaStampante ? QString() : StampanteCorrente();

    StampanteRicettarioPersonale = ini.leggiStringa(kSezione, QStringLiteral("StampanteRicettarioPersonale"), predefinita);
    StampanteCertificati = ini.leggiStringa(kSezione, QStringLiteral("StampanteCertificati"), predefinita);
    StampanteRicettarioSSN = ini.leggiStringa(kSezione, QStringLiteral("StampanteRicettarioSSN"), predefinita);
    StampaTimbroRicettarioSSN = ini.leggiBooleano(kSezione, QStringLiteral("StampaTimbroRicettarioSSN"), true);
    StampaCodiceaBarreFarmaco = ini.leggiBooleano(kSezione, QStringLiteral("StampaCodiceaBarreFarmaco"), true);
    StampaCodiceaBarrePrestazioni = ini.leggiBooleano(kSezione, QStringLiteral("StampaCodiceaBarrePrestazioni"), true);
    StampaSempreASLPaziente = ini.leggiBooleano(kSezione, QStringLiteral("StampaSempreASLPaziente"), true);
    StampaAIFARicettarioSSN = ini.leggiIntero(kSezione, QStringLiteral("StampaAIFARicettarioSSN"), 0);
    StampaConfezioniSSN = ini.leggiIntero(kSezione, QStringLiteral("StampaConfezioniSSN"), 0);
    StampanteRicettarioINPS = ini.leggiStringa(kSezione, QStringLiteral("StampanteRicettarioINPS"), predefinita);
    StampaTimbroRicettarioINPS = ini.leggiBooleano(kSezione, QStringLiteral("StampaTimbroRicettarioINPS"), true);
    StampanteRicettarioINAIL = ini.leggiStringa(kSezione, QStringLiteral("StampanteRicettarioINAIL"), predefinita);
    StampaTimbroRicettarioINAIL = ini.leggiBooleano(kSezione, QStringLiteral("StampaTimbroRicettarioINAIL"), true);
    SegnalaScadenzeGiorniPrima = ini.leggiIntero(kSezione, QStringLiteral("SegnalaScadenzeGiorniPrima"), 7);
}

void TConfig::CaricaModuli()
{
    RicettarioSSN.Carica(CartellaModuli + QStringLiteral("/RicettarioSSN.Scm"));
    ModuloINPS.Carica(CartellaModuli + QStringLiteral("/ModuloINPS.Scm"));
    ModuloINAIL.Carica(CartellaModuli + QStringLiteral("/ModuloINAIL.Scm"));
}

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

void TConfig::ImpostaArchiviAlProssimoAvvio(const QString &cartella)
{
    ArchiviMemorizzati = cartella;
    m_archiviSostituiti = false;
}

bool TConfig::Salva(QString *errore)
{
    IniFile ini(NomeFileIni());
    ini.scriviStringa(kSezione, QStringLiteral("Archivi"), ArchiviMemorizzati);
    ini.scriviStringa(kSezione, QStringLiteral("FormatoImmagini"), FormatoImmagini);
    ini.scriviIntero(kSezione, QStringLiteral("IDUltimoUtente"), IDUltimoUtente);
    ini.scriviStringa(kSezione, QStringLiteral("StampanteRicettarioPersonale"), StampanteRicettarioPersonale);
    ini.scriviStringa(kSezione, QStringLiteral("StampanteCertificati"), StampanteCertificati);
    ini.scriviStringa(kSezione, QStringLiteral("StampanteRicettarioSSN"), StampanteRicettarioSSN);
    ini.scriviStringa(kSezione, QStringLiteral("StampanteRicettarioINPS"), StampanteRicettarioINPS);
    ini.scriviStringa(kSezione, QStringLiteral("StampanteRicettarioINAIL"), StampanteRicettarioINAIL);
    ini.scriviBooleano(kSezione, QStringLiteral("StampaTimbroRicettarioSSN"), StampaTimbroRicettarioSSN);
    ini.scriviBooleano(kSezione, QStringLiteral("StampaCodiceaBarreFarmaco"), StampaCodiceaBarreFarmaco);
    ini.scriviBooleano(kSezione, QStringLiteral("StampaCodiceaBarrePrestazioni"), StampaCodiceaBarrePrestazioni);
    ini.scriviBooleano(kSezione, QStringLiteral("StampaSempreASLPaziente"), StampaSempreASLPaziente);
    ini.scriviIntero(kSezione, QStringLiteral("StampaAIFARicettarioSSN"), StampaAIFARicettarioSSN);
    ini.scriviIntero(kSezione, QStringLiteral("StampaConfezioniSSN"), StampaConfezioniSSN);
    ini.scriviBooleano(kSezione, QStringLiteral("StampaTimbroRicettarioINPS"), StampaTimbroRicettarioINPS);
    ini.scriviBooleano(kSezione, QStringLiteral("StampaTimbroRicettarioINAIL"), StampaTimbroRicettarioINAIL);
    ini.scriviIntero(kSezione, QStringLiteral("SegnalaScadenzeGiorniPrima"), SegnalaScadenzeGiorniPrima);
    return ini.salva(errore);
}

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
