#pragma once
#include "core/stampa/ModuloStampa.h"

#include <QString>

// Settings of one user account, section "Impostazioni" of the edition's ini
// file in the data folder.
class TConfig
{
public:
    TConfig() = default;

    // Loads every field; a missing file, key or malformed value gives that
    // key's default. Never shows anything: start-up decides what to say
    // about an unreachable archive folder or a machine without printers.
    void Carica();
    // Writes every field back. False, with an Italian message, when the ini
    // file cannot be written.
    bool Salva(QString *errore = nullptr);

    static QString NomeFileIni();           // full path of the edition's ini file
    static QString CartellaArchiviPredefinita();

    // Loads the three print layouts from their files in the "Moduli"
    // folder, once at start-up; a missing file or one of another kind
    // leaves that layout as it is.
    void CaricaModuli();

    QString FormatoImmagini = QStringLiteral("Jpg");
    QString Archivi;
    int IDUltimoUtente = 0;
    QString StampanteRicettarioPersonale;
    QString StampanteCertificati;
    bool StampaTimbroRicettarioINPS = true;
    QString StampanteRicettarioINPS;
    bool StampaTimbroRicettarioINAIL = true;
    QString StampanteRicettarioINAIL;
    bool StampaCodiceaBarreFarmaco = true;
    bool StampaCodiceaBarrePrestazioni = true;
    bool StampaSempreASLPaziente = true;
    bool StampaTimbroRicettarioSSN = true;
    int StampaAIFARicettarioSSN = 0;
    int StampaConfezioniSSN = 0;
    QString StampanteRicettarioSSN;
    int SegnalaScadenzeGiorniPrima = 7;
    // The folder the last backup into a folder wrote to (absolute), so that
    // the next start can clear what a backup stopped half-way left there.
    QString UltimaCartellaBackup;
    // Sets it and writes that key alone into the ini file at once, before
    // the backup writes anything: the other settings keep whatever they are
    // on disk. False, with an Italian message, when the file cannot be written.
    bool MemorizzaUltimaCartellaBackup(const QString &cartella, QString *errore = nullptr);

    // Archivi is the folder this run works on; ArchiviMemorizzati is what
    // Salva writes, the folder of the next start. They differ when the
    // stored folder cannot be reached (a server share not mounted yet:
    // Archivi falls back to the default for this session only, and the
    // stored value stays until the user accepts the default) and when the
    // user chose another folder while the archives are open (the change
    // waits for the next start, so files and records never split between
    // two archives).
    QString ArchiviMemorizzati;
    bool ArchiviSostituiti() const { return m_archiviSostituiti; }
    void AccettaArchiviPredefiniti();
    // The folder used now and from now on (start-up, before the archives open).
    void ImpostaArchivi(const QString &cartella);
    // The folder of the next start; this run keeps its archives.
    void ImpostaArchiviAlProssimoAvvio(const QString &cartella);

    // True when the print system listed no printer at the last Carica.
    bool NessunaStampante = false;

    // The layouts of the pre-printed forms, with their defaults until
    // CaricaModuli; kept for the whole run, never written.
    TModulo RicettarioSSN{tmRicettarioSSN};
    TModulo ModuloINPS{tmModuloINPS};
    TModulo ModuloINAIL{tmModuloINAIL};

private:
    bool m_archiviSostituiti = false;
};

// Settings shared by every workstation, in "ClinoraGlb.ini" beside the
// archives, section "Fatturazione".
class TGlobalConfig
{
public:
    void Carica();
    bool Salva(QString *errore = nullptr);
    static QString NomeFileIni();

    bool FatturazioneCentralizzata = false;
    QString RagioneSociale;
    QString Indirizzo;
    QString NumeroCivico;
    QString Cap;
    QString PIVA;
    QString CF;
    QString Telefono;
    int IDComune = 0;
};
