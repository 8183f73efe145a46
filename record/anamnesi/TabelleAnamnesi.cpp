/*
 * Defines the anamnesis tables and tells the patient deletion code which rows belong to a patient.
 * The two functions go together: the tables declare no foreign keys, so the database itself
 * neither removes nor refuses to orphan their rows when a patient goes, and a table created in the
 * first function has to be registered in the second. Eight tables carry IDPaziente and are
 * registered directly; the narcotics table reaches the patient only through its lifestyle row and
 * is registered as a dependent of that table.
 */
#include "record/anamnesi/TabelleAnamnesi.h"
#include "core/pazienti/EliminazionePaziente.h"

// IF NOT EXISTS looks only at the name and skips the whole statement when the table is there. A
// column added to one of these texts would therefore appear in new archives but not in those that
// already have the table. The column names must also agree with the lists that windows pass to
// TRigheAnamnesi, which quotes them into its SQL; there a difference in case does no harm, a
// different name does.
QList<Migrazione> TabelleAnamnesi()
{
    // Tables with several rows per owner get an index on the owner column, created after the table
    // it refers to. Those with a UNIQUE key need none: SQLite builds an index for the key, and in
    // AnamnesiFamiliarePatologie it starts with IDPaziente, so it also serves a search by patient
    // alone. The same keys are what ON CONFLICT DO NOTHING relies on; without them a second row
    // would simply be added. In the bit sets, ticking the list rows with ID 1 and 3 sets bits 0
    // and 2, so the column holds 1 + 4 = 5, and the default 0 means nothing ticked.
    return {
        // Written so that running the step again over an archive that has
        // the tables already leaves them as they are.
        {20,
         {
             // One row per job the patient held. IDTurno and IDImpegno are
             // IDs of ListaTurni and ListaImpegnoLavorativo.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiLavorativa (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, Professione TEXT, Azienda TEXT, OreSettimanali INTEGER,"
                            " IDTurno INTEGER, IDImpegno INTEGER, DataInizio TEXT, DataFine TEXT, Note TEXT)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS AnamnesiLavorativaPaziente ON AnamnesiLavorativa (IDPaziente)"),

             // One row per patient: the unique key is what keeps two
             // workstations opening the window from adding one each.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiAbitudiniDiVita (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL UNIQUE,"
                            " IDTipoConsumoTabacco INTEGER, SigaretteGG INTEGER, SigariGG INTEGER, PipaGG INTEGER,"
                            " DataInizioConsumoTabacco TEXT, DataFineConsumoTabacco TEXT, TabaccoTentatividismettere INTEGER,"
                            " IDTipoConsumoCaffe INTEGER, CaffeGG INTEGER, DataInizioConsumoCaffe TEXT, DataFineConsumoCaffe TEXT,"
                            " IDTipoConsumoVino INTEGER, BicchieriVinoGG INTEGER, DataInizioConsumoVino TEXT,"
                            " DataFineConsumoVino TEXT,"
                            " IDTipoConsumoBirra INTEGER, BicchieriBirraGG INTEGER, DataInizioConsumoBirra TEXT,"
                            " DataFineConsumoBirra TEXT,"
                            " IDTipoConsumoSuperalcolici INTEGER, BicchieriSuperalcoliciGG INTEGER,"
                            " DataInizioConsumoSuperalcolici TEXT, DataFineConsumoSuperalcolici TEXT,"
                            " FlagEtilismo INTEGER NOT NULL DEFAULT 0, EtilismoTentativiDiSmettere INTEGER,"
                            " IDTipoAlimentazione INTEGER, IDQuantitativoPasto INTEGER, pastiGG INTEGER, IDTipoPasto INTEGER)"),
             // The narcotics of a lifestyle row (IDAnamnesi is its ID).
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiAbitudinidiVitaStupefacenti (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDAnamnesi INTEGER NOT NULL, IDStupefacente INTEGER, DataInizio TEXT, DataFine TEXT,"
                            " NumeroTentatividiSmettere INTEGER)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS AnamnesiStupefacentiAnamnesi ON AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi)"),

             // One row per patient; both parents are living until told otherwise.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiFamiliare (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL UNIQUE,"
                            " ViventeP INTEGER NOT NULL DEFAULT 1, ViventeM INTEGER NOT NULL DEFAULT 1,"
                            " PesoP INTEGER, PesoM INTEGER, AltezzaP INTEGER, AltezzaM INTEGER,"
                            " Id_Grado_istruzioneP INTEGER, Id_Grado_istruzioneM INTEGER, ProfessioneP TEXT, ProfessioneM TEXT,"
                            " Id_Gruppo_SanguignoP INTEGER, Id_Gruppo_SanguignoM INTEGER,"
                            " Id_Fattore_RHP INTEGER, Id_Fattore_RHM INTEGER, Note TEXT)"),
             // One row per patient and disease of ListaPatologieAnamnesiFamiliare,
             // a flag per relative.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiFamiliarePatologie (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, IDPatologia INTEGER NOT NULL,"
                            " Madre INTEGER NOT NULL DEFAULT 0, Padre INTEGER NOT NULL DEFAULT 0,"
                            " Nonno_paterno INTEGER NOT NULL DEFAULT 0, Nonna_paterna INTEGER NOT NULL DEFAULT 0,"
                            " Nonno_materno INTEGER NOT NULL DEFAULT 0, Nonna_materna INTEGER NOT NULL DEFAULT 0,"
                            " Zii_paterni INTEGER NOT NULL DEFAULT 0, Zie_paterni INTEGER NOT NULL DEFAULT 0,"
                            " Zii_materni INTEGER NOT NULL DEFAULT 0, Zie_materni INTEGER NOT NULL DEFAULT 0,"
                            " Fratelli INTEGER NOT NULL DEFAULT 0, Sorelle INTEGER NOT NULL DEFAULT 0,"
                            " Coniuge INTEGER NOT NULL DEFAULT 0, Figli INTEGER NOT NULL DEFAULT 0,"
                            " Figlie INTEGER NOT NULL DEFAULT 0,"
                            " UNIQUE (IDPaziente, IDPatologia))"),

             // One row per patient. The ID... columns of the check lists are
             // bit sets: bit ID - 1 of the list's row.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiFisiologicaGenerale (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL UNIQUE,"
                            " IDAlvo INTEGER NOT NULL DEFAULT 0, NoteAlvo TEXT,"
                            " IDIncontinenzaFecale INTEGER NOT NULL DEFAULT 0, NoteIncontinenzaFecale TEXT,"
                            " IDDiuresi INTEGER NOT NULL DEFAULT 0, NoteDiuresi TEXT,"
                            " IDIncontinenzaUrinaria INTEGER NOT NULL DEFAULT 0, NoteIncontinenzaUrinaria TEXT,"
                            " IDDigestione INTEGER NOT NULL DEFAULT 0, NoteDigestione TEXT,"
                            " IDSonno INTEGER NOT NULL DEFAULT 0, NoteSonno TEXT,"
                            " IDGruppoSanguigno INTEGER, IDFattoreRH INTEGER,"
                            " IDGruppoSanguignoPartner INTEGER, IDFattoreRHPartner INTEGER,"
                            " AssociatoAVIS INTEGER NOT NULL DEFAULT 0, AssociatoAIDO INTEGER NOT NULL DEFAULT 0,"
                            " NoteGruppoSanguigno TEXT)"),
             // One row per patient; IDCicloMestruale is a bit set as above.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiGinecologicaOstetrica (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL UNIQUE,"
                            " EtaMenarca INTEGER, durataciclo INTEGER, IDContraccettivo INTEGER,"
                            " IDCicloMestruale INTEGER NOT NULL DEFAULT 0, NoteGinecologia TEXT,"
                            " EtaMenopausa INTEGER, IDTipoMenopausa INTEGER, NoteMenopausa TEXT,"
                            " Gravidanzeatermine INTEGER, NumeroFigliMaschi INTEGER, NumeroFigliFemmine INTEGER,"
                            " Gemellarita INTEGER NOT NULL DEFAULT 0, NumeroPrematurita INTEGER,"
                            " NumeroAbortiSpontanei INTEGER, NumeroAbortiProvocati INTEGER, NoteGravidanza TEXT)"),

             // One row per handicap; IDCausa is an ID of ListaCauseHandicap.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiHandicap (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, Descrizione TEXT, IDCausa INTEGER, EtaInsorgenza INTEGER,"
                            " Note TEXT)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS AnamnesiHandicapPaziente ON AnamnesiHandicap (IDPaziente)"),
             // One row per sport practised: IDs of ListaSport and ListaLivelloSport.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiSportiva (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, IDSport INTEGER, IDLivello INTEGER, DataInizio TEXT,"
                            " DataFine TEXT, Note TEXT)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS AnamnesiSportivaPaziente ON AnamnesiSportiva (IDPaziente)"),
         },
         {}},
    };
}

// Only tables holding a patient's own rows belong here. The lists their ID columns point to, such
// as ListaTurni or ListaSport, are shared between patients and must stay out.
void RegistraRighePazienteAnamnesi()
{
    // A patient may have several rows here, one per job, so the owner column and not the row's ID
    // ties them to the patient.
    RegistraTabellaPaziente(QStringLiteral("AnamnesiLavorativa"));
    // This table is also the parent named in the next registration, whose rows can be traced to a
    // patient only while the lifestyle row still exists.
    RegistraTabellaPaziente(QStringLiteral("AnamnesiAbitudiniDiVita"));
    // The arguments are the dependent table and its linking column, then the parent table and the
    // column the link refers to. If patient 3 has the lifestyle row with ID 7, the narcotics rows
    // carry IDAnamnesi 7 and the number 3 appears nowhere in them, so a search by IDPaziente could
    // not find them.
    RegistraTabellaDipendente(QStringLiteral("AnamnesiAbitudinidiVitaStupefacenti"), QStringLiteral("IDAnamnesi"),
                              QStringLiteral("AnamnesiAbitudiniDiVita"), QStringLiteral("ID"));
    RegistraTabellaPaziente(QStringLiteral("AnamnesiFamiliare"));
    // Although it belongs to the family history, this table stores IDPaziente itself and has no
    // link to AnamnesiFamiliare.ID, so it is registered by patient and not as a dependent.
    RegistraTabellaPaziente(QStringLiteral("AnamnesiFamiliarePatologie"));
    // This name and the next come from constants, while the CREATE statements above spell the
    // table names out; a rename has to be made in both places.
    RegistraTabellaPaziente(kTabellaAnamnesiFisiologica);
    RegistraTabellaPaziente(kTabellaAnamnesiGinecologica);
    // Like the jobs and the sports, handicaps have no unique key on the patient, so one patient
    // can own many rows.
    RegistraTabellaPaziente(QStringLiteral("AnamnesiHandicap"));
    RegistraTabellaPaziente(QStringLiteral("AnamnesiSportiva"));
}
