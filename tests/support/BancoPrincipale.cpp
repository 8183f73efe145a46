/*
 * Sets up the whole program for tests of its main window: a filled archive, scripted dialogs and
 * devices, start-up hooks, and the window itself with a patient selected. The constructor only
 * records the edition, the role and the present global hooks; prepara() does the work in a fixed
 * order, and the destructor undoes it, putting the saved hooks back. Much of the state is global
 * (frmDatiStile, frmPrincipale, the clock, the user's role), so two of these fixtures cannot be
 * alive together. The seed rows refer to each other by fixed ids, with patient 1 at the centre.
 */
#include "BancoPrincipale.h"
#include "AmbienteTest.h"
#include "ArchivioPazienti.h"
#include "CatalogoProva.h"
#include "core/aggiornamento/ServizioAggiornamenti.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/avvio/Globali.h"
#include "core/documenti/ModelliPredefiniti.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/CercaCartella.h"
#include "platform/DialogoFile.h"
#include "platform/InputBox.h"
#include "platform/Masterizzatore.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "platform/Scanner.h"
#include "platform/Suono.h"
#include "platform/Videocamera.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QTextCursor>
#include <QTextDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

// The fixture's state. The scripted objects are owned here, while the program reaches the scanner
// through a plain pointer, so that pointer has to be cleared before the object goes.
struct BancoPrincipale::Dati {
    bool occupazionale = true;
    int ruolo = tuAmministratore;
    // These three members copy the global settings when the fixture is constructed, before
    // prepara() changes them; the destructor writes the copies back.
    FasiAvvio fasi = Fasi();
    AgganciPazienteCorrente aggancio = AgganciPaziente();
    ImpostazioniAggiornamento aggiornamento = ImpostazioniAggiornamenti();
    std::unique_ptr<AmbienteTest> ambiente;
    std::unique_ptr<MessaggiScriptati> messaggi;
    std::unique_ptr<FileDialogScriptati> file;
    std::unique_ptr<InputScriptati> input;
    std::unique_ptr<CartelleScriptate> cartelle;
    std::unique_ptr<ProcessiRegistrati> processi;
    std::unique_ptr<SuoniScriptati> suoni;
    std::unique_ptr<FabbricaVideocamereScriptate> videocamere;
    std::unique_ptr<ScannerScriptato> scanner;
    std::unique_ptr<TfrmPrincipale> principale;
};

namespace {
// The invented drug catalogue, written once for the whole program and copied
// into each fixture's archive folder: writing it takes longer than many a
// row's commands.
bool copiaCatalogoProva(const QString &cartella, QString *errore)
{
    static QTemporaryDir scritto;
    static bool pronto = false;
    // The flag is set only after a successful write, so a failure is reported to this caller and
    // tried again by the next. The static folder keeps the catalogue until the program ends.
    if (!pronto) {
        if (!scritto.isValid() || !ScriviCatalogoProva(scritto.path(), errore))
            return false;
        pronto = true;
    }
    // QFile::copy() refuses an existing target, so a catalogue already in the folder is removed
    // first. The result is ignored because there may be none; a file that stays makes the copy
    // fail below.
    QFile::remove(PercorsoFarmaci(cartella));
    if (QFile::copy(PercorsoFarmaci(scritto.path()), PercorsoFarmaci(cartella)))
        return true;
    if (errore)
        *errore = QStringLiteral("Impossibile copiare il prontuario di prova in ") + cartella;
    return false;
}
} // namespace

BancoPrincipale::BancoPrincipale(bool occupazionale, int ruolo) : d(std::make_unique<Dati>())
{
    d->occupazionale = occupazionale;
    d->ruolo = ruolo;
}

BancoPrincipale::~BancoPrincipale()
{
    // The window goes first, while the data module, the hooks and the scripted dialogs it may use
    // are still there. After a prepara() that stopped halfway the same steps apply: resetting an
    // empty pointer does nothing.
    d->principale.reset();
    frmPrincipale = nullptr;
    AnnullaRegistrazioni();
    // The saved hooks are written back after AnnullaRegistrazioni(), so that what it clears cannot
    // undo them.
    AgganciPaziente() = d->aggancio;
    Fasi() = d->fasi;
    ImpostazioniAggiornamenti() = d->aggiornamento;
    ImpostaFabbricaMasterizzatore(nullptr);
    // Cleared before d->scanner is destroyed below, or the program would keep a pointer to a
    // deleted object.
    ImpostaScanner(nullptr);
    // Empties the patient's details in place, so that the next test does not start with this one's
    // patient.
    if (gInfoPaziente)
        *gInfoPaziente = TInfoPaziente();
    TipoUtenteCorrente = tuAmministratore;
    // An invalid date and time replaces the fixed 12 December 2026, 09:00, that the preparation
    // had set.
    ImpostaOrologio(QDateTime());
    // From here the scripted objects go in the reverse of the order in which prepara() made them.
    d->scanner.reset();
    d->videocamere.reset();
    d->suoni.reset();
    d->processi.reset();
    d->cartelle.reset();
    d->input.reset();
    d->file.reset();
    d->messaggi.reset();
    // The data module has connections open on files inside the environment's temporary folder, so
    // it is deleted before the environment.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    d->ambiente.reset();
}

// Null until prepara() has reached the creation of the window.
TfrmPrincipale *BancoPrincipale::principale() const { return d->principale.get(); }

MessaggiScriptati *BancoPrincipale::messaggi() const { return d->messaggi.get(); }

// Adds physician 1, the id that prepara() logs in with and that the seeded invoice and
// appointments carry. Besides the connection passed in, it needs the global data module, which
// finds the municipality's id by name.
bool BancoPrincipale::AggiungiMedico(const QSqlDatabase &db, QString *errore)
{
    // The physician the invoice and the appointment are made out to, as the
    // practice's own settings record him.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Medici (IDMedico, UserName, TipoUtente, Titolo, Nome, Cognome, Indirizzo, Numero,"
                             " CAP, IDCitta, PartitaIVA, CodiceFiscale, Telefono) VALUES (1, 'bianchi', :tipo, 'Dott.',"
                             " 'Luca', 'Bianchi', 'Corso Italia', '3', '24121', :comune, '01234567890', 'BNCLCU70A01H501Z',"
                             " '035 123456')"));
    // The user type is a physician's whatever role the fixture runs with; that role goes into
    // TipoUtenteCorrente instead.
    q.bindValue(QStringLiteral(":tipo"), int(tuMedico));
    q.bindValue(QStringLiteral(":comune"), frmDatiStile->IDComuneDaNome(QStringLiteral("Bergamo")));
    if (q.exec())
        return true;
    if (errore)
        *errore = q.lastError().text();
    return false;
}

// Makes the reminder of seeded appointment 2 due again after a test has dismissed or postponed it:
// 08:30 is half an hour before the fixture's clock, and the postponed time is cleared.
void BancoPrincipale::promemoriaDovuto()
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.exec(QStringLiteral("UPDATE Appuntamenti SET Promemoria = 1, AvvertiInData = '2026-12-12 08:30:00',"
                          " AvvertiInDataPosposta = NULL WHERE IDAppuntamento = 2"));
}

ProcessiRegistrati *BancoPrincipale::processi() const { return d->processi.get(); }

// Works in stages that depend on each other: environment and scripted objects, archive and rows,
// drug catalogue, templates, hooks, main window, current patient, image. It returns false at the
// first stage that fails, with the reason in errore when given, and leaves the clean-up to the
// destructor.
bool BancoPrincipale::prepara(QString *errore)
{
    d->ambiente = std::make_unique<AmbienteTest>(d->occupazionale);
    // The scripted dialogs are in place before the archive is opened and the window is built, so
    // that a question asked during either is answered by script.
    d->messaggi = std::make_unique<MessaggiScriptati>();
    d->file = std::make_unique<FileDialogScriptati>();
    d->input = std::make_unique<InputScriptati>();
    d->cartelle = std::make_unique<CartelleScriptate>();
    d->processi = std::make_unique<ProcessiRegistrati>();
    d->suoni = std::make_unique<SuoniScriptati>();
    d->videocamere = std::make_unique<FabbricaVideocamereScriptate>();
    d->scanner = std::make_unique<ScannerScriptato>();
    ImpostaScanner(d->scanner.get());
    // A drive-less machine.
    ImpostaFabbricaMasterizzatore([] { return std::make_unique<MasterizzatoreScriptato>(); });
    // An address where nothing answers, on this machine; https, as the
    // program asks only such a service.
    ImpostazioniAggiornamenti().indirizzo = QStringLiteral("https://127.0.0.1:9/UsersServices.asmx");
    // Caps an update call at two seconds, so that a test does not wait long on an address with no
    // service.
    ImpostazioniAggiornamenti().limiteChiamataMs = 2000;

    // The only patient, so he gets id 1, which the rows below rely on. His tax code agrees with
    // his birth date: 80H16 is 16 June 1980.
    static const PazienteProva lavoratore[] = {{"Rossi", "Mario", "1980-06-16", "RSSMRA80H16H501X", 1, 1, 0, 0}};
    // Creates frmDatiStile and sets the clock and the current physician, so nothing that uses the
    // data module can come earlier.
    if (!PreparaArchivioPazienti(*d->ambiente, QDate(2026, 12, 12), 1, lavoratore, true, errore))
        return false;
    // The statements build on one another: a company comes before its department, then the job,
    // then the job's risk. Order matters for the diary too: its outcome entry is first written for
    // record 1 on 12 November, and the later UPDATE moves it to result 3 on 11 November, the one
    // with the image.
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Something in every list, so that the commands on a selected row
    // have a row to work on.
    for (const char *sql : {
             "INSERT INTO Aziende (IDAzienda, RagioneSociale) VALUES (1, 'Officine Srl')",
             "UPDATE Anagrafica SET IDAzienda = 1, Maschio = 1 WHERE IDPaziente = 1",
             "INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (1, 1, 'Produzione')",
             "INSERT INTO MansioniReparti (IDMansione, IDReparto, Descrizione) VALUES (1, 1, 'Saldatore')",
             "INSERT INTO Rischi (IDRischio, Descrizione) VALUES (1, 'Polveri')",
             "INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (1, 1, 1)",
             "INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa, TipoPrestazione) VALUES"
             " (990001, 'Visita medica', 500000, 'S'), (990002, 'Spirometria', 300000, 'E')",
             "INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (1, 990001, 1)",
             "INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, Peso, Altezza, PressioneArteriosaMax,"
             " PressioneArteriosaMin, FrequenzaCardiaca) VALUES (1, 1, '2026-11-10', 78, 176, 125, 80, 68)",
             "INSERT INTO Vaccinazioni (IDPaziente, IDVaccino, Stato, DataEffettuata) VALUES (1, 1, 2, '2025-12-15')",
             "INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato, Note) VALUES (1, 0, 2, 'nota')",
             "INSERT INTO AnamnesiLavorativa (IDPaziente, Professione) VALUES (1, 'Tornitore')",
             "INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM) VALUES (1, 0)",
             "INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente, IDGruppoSanguigno) VALUES (1, 1)",
             "INSERT INTO AnamnesiAbitudiniDiVita (IDPaziente, IDTipoConsumoTabacco) VALUES (1, 1)",
             "INSERT INTO AnamnesiFamiliare (IDPaziente) VALUES (1)",
             "INSERT INTO \"Richieste ed Accertamenti\" (IDRichiesta, IDPaziente, Data) VALUES (1, 1, '2026-11-10')",
             "INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES (1, 990001)",
             "INSERT INTO \"Esiti Generici\" (IDRichiesta, CodicePrestazione, IDPaziente, IDVisita, DataEsito) VALUES"
             " (1, 990001, 1, 1, '2026-11-12'), (1, 990002, 1, 1, '2026-11-12')",
             "INSERT INTO Fatture (Numero, Data, IDMedico, RagioneSociale, ImportoTotale) VALUES"
             " (1, '2026-11-30', 1, 'Officine Srl', 500000)",
             "INSERT INTO \"Voci in Fattura\" (IDFattura, CodicePrestazione, Quantita) VALUES (1, 990001, 1)",
             // The appointments stand on a resource of the practice, or the
             // planner shows none of them.
             "INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome, IDMedicoAssociato) VALUES (1, 'Studio', 1)",
             "INSERT INTO Appuntamenti (Inizio, Fine, Titolo, IDPaziente, IDRisorsa, IDMedico) VALUES"
             " ('2026-12-12 10:00:00', '2026-12-12 10:30:00', 'Visita Rossi', 1,"
             " (SELECT COALESCE(MIN(IDRisorsa), 0) FROM RisorseAppuntamenti), 1)",
             "INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento, IDRecordEvento) VALUES"
             " (1, '2026-11-10', 'Visita : Peso, Alt, Press, f.c.', 1, 1), (1, '2026-11-10', 'Richiesta', 3, 1),"
             " (1, '2026-11-12', 'Esito', 4, 1), (1, '2025-12-15', 'Vaccinazione', 6, 1)",
             "INSERT INTO Scadenze (IDPaziente, Data, Descrizione, Segnala, IDRecordCollegato) VALUES"
             " (1, '2027-01-10', 'Controllo', 0, 0)",
             // A laboratory exam with numeric values on two dates (the chart
             // of its monitoring), the later one with an image: the diary's
             // outcome opens it.
             "INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa, TipoPrestazione, IDCategoria, TipoValore,"
             " IDUDM) VALUES (990003, 'Glicemia', 30000, 'S', 1, 'N', 1)",
             "INSERT INTO \"Esiti Generici\" (IDEsitoGen, IDRichiesta, CodicePrestazione, IDPaziente, IDVisita, DataEsito)"
             " VALUES (3, 1, 990003, 1, 1, '2026-11-11'), (4, 1, 990003, 1, 1, '2026-11-10')",
             "INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico) VALUES"
             " (3, 990003, 92), (4, 990003, 118)",
             "INSERT INTO \"Esiti Multimediali\" (IDEsitoMM, IDEsitoGen, TipoMM, Descrizione) VALUES"
             " (1, 3, 'I', 'Referto fotografato')",
             "UPDATE \"Diario Clinico\" SET IDRecordEvento = 3, Data = '2026-11-11' WHERE CodiceEvento = 4",
             // Its reminder due at the fixture's clock (09:00).
             "INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, Titolo, IDPaziente, IDRisorsa, IDMedico, Promemoria,"
             " AvvertiInData) VALUES (2, '2026-12-12 11:00:00', '2026-12-12 11:30:00', 'Rossi Mario', 1,"
             " (SELECT COALESCE(MIN(IDRisorsa), 0) FROM RisorseAppuntamenti), 1, 1, '2026-12-12 08:30:00')",
         }) {
        // A refused statement ends the preparation and is reported with its own text, since the
        // driver's message alone would not tell which row failed.
        if (!q.exec(QString::fromLatin1(sql))) {
            if (errore)
                *errore = QString::fromLatin1(sql) + QLatin1Char('\n') + q.lastError().text();
            return false;
        }
    }
    if (!AggiungiMedico(frmDatiStile->cnCartellaClinica(), errore))
        return false;
    // Born in Rome, as his tax code says: the code can be worked out.
    {
        // The municipalities are on another connection than the patients, so the id is read here
        // first and then bound into the update, instead of joining the two tables in one
        // statement.
        QSqlQuery comune(frmDatiStile->cnStandards());
        // A query that runs but finds no Rome is a failure too: without the id the birthplace
        // could not be filled in.
        if (!comune.exec(QStringLiteral("SELECT IDComune FROM Comuni WHERE Descrizione = 'Roma' AND Soppresso = 0"))
            || !comune.next()) {
            if (errore)
                *errore = QStringLiteral("Roma non è tra i comuni: ") + comune.lastError().text();
            return false;
        }
        q.prepare(QStringLiteral("UPDATE Anagrafica SET ID_Citta_Nascita = ? WHERE IDPaziente = 1"));
        q.addBindValue(comune.value(0));
        if (!q.exec()) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    // A catalogue of drugs, so that a drug's details can be shown.
    if (!copiaCatalogoProva(gConfig->Archivi, errore))
        return false;
    // The data module opened its connections before the test catalogue replaced the file, so the
    // drugs connection has to be opened again to read the new one.
    if (!frmDatiStile->RiapriFarmaci()) {
        if (errore)
            *errore = QStringLiteral("Il prontuario di prova non si apre");
        return false;
    }
    if (!InstallaModelliPredefiniti(errore))
        return false;
    // A certificate template of the practice, with a field the program
    // fills and one it asks for.
    {
        // The template is composed in memory and saved where modelloCertificato() points, the same
        // path the tests ask for.
        QTextDocument modello;
        PreparaDocumento(&modello);
        QTextCursor c(&modello);
        c.insertText(QStringLiteral("Si certifica che "));
        InserisciCampo(c, QStringLiteral("cognome paziente"));
        c.insertText(QStringLiteral(" è idoneo alla mansione di "));
        InserisciCampo(c, QStringLiteral("mansione richiesta"));
        // The template sits in a subfolder of the certificates folder, which is created if it is
        // not there yet.
        QDir().mkpath(QFileInfo(modelloCertificato()).path());
        if (!SalvaDocumento(&modello, modelloCertificato(), errore))
            return false;
    }
    // Set before the window is built. The role also decides the two arguments of abilitaComandi()
    // below: an administrator gives true and true, a physician true and false, a secretary false
    // and false.
    TipoUtenteCorrente = d->ruolo;
    // The word processor built beside the program, as it is installed.
    CartellaWordProcessor = QFileInfo(QStringLiteral(SCRIVELA_PROGRAMMA)).absolutePath();

    // Registrations left by an earlier test are dropped before the three groups are connected, and
    // the window is built only after that, so it finds the hooks in place.
    AnnullaRegistrazioni();
    CollegaFasiAvvio();
    CollegaCartellaClinica();
    CollegaStudio();
    d->principale = std::make_unique<TfrmPrincipale>();
    // The global is set once the constructor has returned; code that runs inside the constructor
    // cannot reach this window through it.
    frmPrincipale = d->principale.get();
    d->principale->setGeometry(0, 0, 1400, 1000);
    d->principale->show();
    // As start-up leaves them for this role.
    d->principale->abilitaComandi(d->ruolo != tuSegretaria, d->ruolo == tuAmministratore);
    // Done with the window already registered, and before the image's path is asked for:
    // NomeFileElementoMM() receives an element and a type but no patient.
    pazienteCorrente();
    // The outcome's image, where the program looks for the worker's images.
    {
        // The "I" is the TipoMM of the seeded row in "Esiti Multimediali", so the file matches the
        // record the diary's outcome leads to.
        const QString file = NomeFileElementoMM(kImmagineEsito, QStringLiteral("I"));
        QImage immagine(96, 64, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the background is filled before anything is drawn.
        immagine.fill(Qt::white);
        QPainter p(&immagine);
        p.fillRect(QRect(10, 8, 40, 30), Qt::darkBlue);
        p.drawEllipse(QRect(50, 20, 30, 30));
        // The painter is ended before the image is saved, so that the drawing is complete and the
        // image is no longer being painted on.
        p.end();
        if (!QDir().mkpath(QFileInfo(file).path()) || !immagine.save(file)) {
            if (errore)
                *errore = QStringLiteral("Impossibile scrivere ") + file;
            return false;
        }
    }
    return true;
}

QString BancoPrincipale::modelloCertificato()
{
    return CartellaCertificati() + QStringLiteral("/Idoneità/Certificato idoneità.rvf");
}

// Selects patient 1 unless he is already current, so a test can call it again after its commands
// without repeating the change of patient when nothing has moved.
void BancoPrincipale::pazienteCorrente()
{
    if (IDPazienteCorrente() != 1)
        ImpostaPazienteCorrente(1);
}
