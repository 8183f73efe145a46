-- Schema of "CartellaClinicaTQ.mdb" as version 6 of the program wrote it (tables, indexes).
-- @COLLAZIONE_PRECEDENTE@ stands for the collation that version named in its
-- schema; the test writes its name back before running the statements.
CREATE TABLE InfoArchivio (Chiave TEXT PRIMARY KEY, Valore TEXT);
CREATE TABLE Medici (IDMedico INTEGER PRIMARY KEY AUTOINCREMENT, UserName TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Password TEXT, TipoUtente INTEGER NOT NULL DEFAULT 1, Titolo TEXT, Nome TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Cognome TEXT COLLATE @COLLAZIONE_PRECEDENTE@, CodiceFiscale TEXT, PartitaIVA TEXT, Indirizzo TEXT, Numero TEXT, CAP TEXT, IDCitta INTEGER NOT NULL DEFAULT 0, Telefono TEXT, Email TEXT, Fax TEXT, DataLaurea TEXT, NumeroIscrizioneOrdine TEXT, IDProvinciaIscrizioneOrdine INTEGER NOT NULL DEFAULT 0, FlagConvenzionatoSSN INTEGER NOT NULL DEFAULT 0, IDRegioneConvenzionato INTEGER NOT NULL DEFAULT 0, NumeroConvenzionato INTEGER, CodiceASL TEXT, IDProvinciaASL INTEGER NOT NULL DEFAULT 0, CodiceINAIL INTEGER, CodiceINPS INTEGER, Timbro TEXT);
CREATE TABLE MediciSpecializzazione (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDMedico INTEGER NOT NULL, Data TEXT, Descrizione TEXT COLLATE @COLLAZIONE_PRECEDENTE@);
CREATE INDEX MediciSpecializzazioneMedico ON MediciSpecializzazione (IDMedico);
CREATE TABLE Anagrafica (IDPaziente INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Cognome TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Maschio INTEGER NOT NULL DEFAULT 1, data_nascita TEXT, ID_Citta_Nascita INTEGER NOT NULL DEFAULT 0, ID_Stato_Nascita INTEGER NOT NULL DEFAULT 0, Residenza_indirizzo TEXT, Residenza_numero TEXT, Residenza_CAP TEXT, Residenza_ID_Citta INTEGER NOT NULL DEFAULT 0, ASL_codice_fiscale TEXT COLLATE @COLLAZIONE_PRECEDENTE@, ASL_numero TEXT, IDTipoAssistenza INTEGER, ASL_Revoca INTEGER NOT NULL DEFAULT 0, deceduto INTEGER NOT NULL DEFAULT 0, IDMedico INTEGER NOT NULL DEFAULT 0, IDAzienda INTEGER NOT NULL DEFAULT 0, IDReparto INTEGER NOT NULL DEFAULT 0, IDMansione INTEGER NOT NULL DEFAULT 0, DataUltimaVisita TEXT, TDP INTEGER NOT NULL DEFAULT 0, Note TEXT, Professione TEXT, ID_Grado_istruzione INTEGER);
CREATE INDEX AnagraficaCognomeNome ON Anagrafica (Cognome COLLATE @COLLAZIONE_PRECEDENTE@, Nome COLLATE @COLLAZIONE_PRECEDENTE@);
CREATE INDEX AnagraficaCodiceFiscale ON Anagrafica (ASL_codice_fiscale COLLATE @COLLAZIONE_PRECEDENTE@);
CREATE INDEX AnagraficaAzienda ON Anagrafica (IDAzienda);
CREATE TABLE AnagraficaTelefono (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL, IDTipo INTEGER, Numero TEXT, Reperibile TEXT);
CREATE INDEX AnagraficaTelefonoPaziente ON AnagraficaTelefono (IDPaziente);
CREATE TABLE Foto (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL);
CREATE TABLE Appuntamenti (IDAppuntamento INTEGER PRIMARY KEY AUTOINCREMENT, Inizio TEXT, Fine TEXT, Titolo TEXT, Testo TEXT, IDRisorsa INTEGER, IDMedico INTEGER, IDTipoAppuntamento INTEGER NOT NULL DEFAULT 1, IDPaziente INTEGER NOT NULL DEFAULT -1, Flash INTEGER NOT NULL DEFAULT 0, Promemoria INTEGER NOT NULL DEFAULT 0, AvvertiInData TEXT, AvvertiInDataPosposta TEXT);
CREATE INDEX AppuntamentiPaziente ON Appuntamenti (IDPaziente);
CREATE INDEX AppuntamentiInizio ON Appuntamenti (Inizio);
CREATE TABLE RisorseAppuntamenti (IDRisorsa INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT, IDMedicoAssociato INTEGER);
CREATE TABLE ListaEsenzioni (IDEsenzione INTEGER PRIMARY KEY AUTOINCREMENT, Codice TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Descrizione TEXT COLLATE @COLLAZIONE_PRECEDENTE@);
CREATE TABLE IF NOT EXISTS "Voci Personali" (IDVocePersonale INTEGER PRIMARY KEY AUTOINCREMENT, Descrizione TEXT COLLATE @COLLAZIONE_PRECEDENTE@, Tariffa INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS "Diario Clinico" (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL, Data TEXT, Descrizione TEXT, CodiceEvento INTEGER NOT NULL, IDRecordEvento INTEGER NOT NULL, IDCodiceCIM INTEGER NOT NULL DEFAULT 0);
CREATE INDEX DiarioClinicoEvento ON "Diario Clinico" (IDPaziente, CodiceEvento, IDRecordEvento);
CREATE TABLE IF NOT EXISTS "Problemi Correnti" (IDProblemaCorrente INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL, IDCodiceCIM INTEGER NOT NULL DEFAULT 0, DataInsorgenza TEXT, IDStato INTEGER NOT NULL DEFAULT 2, Note TEXT);
CREATE INDEX ProblemiCorrentiPaziente ON "Problemi Correnti" (IDPaziente);
CREATE TABLE AnamnesiRemota (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL, Codice_CIM INTEGER NOT NULL DEFAULT 0, Eta_insorgenza_AA INTEGER, Eta_insorgenza_MM INTEGER, IDStato INTEGER NOT NULL DEFAULT 1, Flag_Ricovero INTEGER NOT NULL DEFAULT 0, Data_ingresso TEXT, Data_dimissioni TEXT, Ospedale TEXT, ID_Comune INTEGER NOT NULL DEFAULT 0, ID_Reparto INTEGER NOT NULL DEFAULT 0, Nome_medico_referente TEXT, Cognome_medico_referente TEXT, Telefono TEXT, Diagnosi TEXT, Lettera_dimissioni TEXT, Note TEXT);
CREATE INDEX AnamnesiRemotaPaziente ON AnamnesiRemota (IDPaziente);
CREATE TABLE AnamnesiRemotaNote (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL UNIQUE, Nota TEXT);
CREATE INDEX AnagraficaInizialeCodiceFiscale ON Anagrafica (upper(substr(ASL_codice_fiscale, 1, 1)), Cognome, Nome);
PRAGMA user_version = 6;
