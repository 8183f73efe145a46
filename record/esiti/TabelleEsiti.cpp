#include "record/esiti/TabelleEsiti.h"
#include "core/pazienti/EliminazionePaziente.h"

QList<Migrazione> TabelleEsiti()
{
    return {
        {13,
         {
             // One row per exam prescribed at a visit or by a choice of
             // services. IDRichiesta stays 0: requests are scratch rows that
             // do not outlive the command that made them. A row without a
             // visit is never listed.
             QStringLiteral("CREATE TABLE \"Esiti Generici\" (IDEsitoGen INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDRichiesta INTEGER DEFAULT 0, CodicePrestazione INTEGER NOT NULL,"
                            " DataPrescrizione TEXT, DataEsito TEXT, IDPaziente INTEGER NOT NULL, IDVisita INTEGER,"
                            " EsitoNormale INTEGER NOT NULL DEFAULT 0, DataEsecuzione TEXT)"),
             QStringLiteral("CREATE INDEX EsitiGenericiPaziente ON \"Esiti Generici\" (IDPaziente)"),
             QStringLiteral("CREATE INDEX EsitiGenericiVisita ON \"Esiti Generici\" (IDVisita)"),
             QStringLiteral("CREATE INDEX EsitiGenericiPrestazione ON \"Esiti Generici\" (CodicePrestazione)"),
             // The values of an outcome: one row for a single exam, one per
             // component of a composite one.
             QStringLiteral("CREATE TABLE \"Esiti Laboratorio\" (IDEsitoLab INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDEsitoGen INTEGER NOT NULL, CodicePrestazione INTEGER NOT NULL, ValoreNumerico REAL,"
                            " IDValoreEnumerativo INTEGER, ValoreAltro TEXT)"),
             QStringLiteral("CREATE INDEX EsitiLaboratorioEsito ON \"Esiti Laboratorio\" (IDEsitoGen)"),
             QStringLiteral("CREATE INDEX EsitiLaboratorioPrestazione ON \"Esiti Laboratorio\" (CodicePrestazione)"),
             // Images, audio and video of an outcome. The key names the file
             // of the element, so it is never handed out twice, not even
             // after the greatest one was deleted.
             QStringLiteral("CREATE TABLE \"Esiti Multimediali\" (IDEsitoMM INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDEsitoGen INTEGER NOT NULL, TipoMM TEXT NOT NULL DEFAULT 'I', Descrizione TEXT)"),
             QStringLiteral("CREATE INDEX EsitiMultimedialiEsito ON \"Esiti Multimediali\" (IDEsitoGen)"),
             // Requests: only the scratch rows through which the service
             // selection hands its choice back, wiped by the same command.
             QStringLiteral("CREATE TABLE \"Richieste ed Accertamenti\" (IDRichiesta INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, Data TEXT, IDCodiceCIM INTEGER, NPrestazioni INTEGER,"
                            " RicettarioSSN INTEGER NOT NULL DEFAULT 0, Diagnosi TEXT, TestoAggiuntivo TEXT,"
                            " DaStampare INTEGER NOT NULL DEFAULT 0, IDSedeDelCorpo INTEGER,"
                            " InserimentoEsiti INTEGER NOT NULL DEFAULT 0, RichiestaFittizia INTEGER NOT NULL DEFAULT 0,"
                            " PrioritaRicetta INTEGER, TipologiaPrescrizione INTEGER, TipoRicetta TEXT)"),
             QStringLiteral("CREATE INDEX RichiesteEdAccertamentiPaziente ON \"Richieste ed Accertamenti\" (IDPaziente)"),
             QStringLiteral("CREATE TABLE \"Prestazioni per Richiesta\" (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDRichiesta INTEGER NOT NULL, CodicePrestazione INTEGER NOT NULL,"
                            " IDEsenzione INTEGER NOT NULL DEFAULT -1, Aggiornato INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX PrestazioniPerRichiestaRichiesta ON \"Prestazioni per Richiesta\" (IDRichiesta)"),
             QStringLiteral("CREATE INDEX PrestazioniPerRichiestaPrestazione ON \"Prestazioni per Richiesta\""
                            " (CodicePrestazione)"),
         },
         {}},
        {15,
         {
             // Every media id handed out by an outcome editor, kept even when
             // the element is discarded: a new id is drawn above all of these
             // and all those in use, so two editors never share one and a
             // file name is never given to a second element.
             QStringLiteral("CREATE TABLE \"Riserve Esiti Multimediali\" (IDEsitoMM INTEGER PRIMARY KEY)"),
         },
         {}},
    };
}

void RegistraRighePazienteEsiti()
{
    RegistraTabellaPaziente(QStringLiteral("Esiti Generici"));
    RegistraTabellaDipendente(QStringLiteral("Esiti Laboratorio"), QStringLiteral("IDEsitoGen"),
                              QStringLiteral("Esiti Generici"), QStringLiteral("IDEsitoGen"));
    RegistraTabellaDipendente(QStringLiteral("Esiti Multimediali"), QStringLiteral("IDEsitoGen"),
                              QStringLiteral("Esiti Generici"), QStringLiteral("IDEsitoGen"));
    RegistraTabellaPaziente(QStringLiteral("Richieste ed Accertamenti"));
    RegistraTabellaDipendente(QStringLiteral("Prestazioni per Richiesta"), QStringLiteral("IDRichiesta"),
                              QStringLiteral("Richieste ed Accertamenti"), QStringLiteral("IDRichiesta"));
}
