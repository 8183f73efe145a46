#pragma once
#include "core/archivi/Archivio.h"
#include <QObject>
#include <QColor>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A due appointment reminder, with the text the reminder window shows.
struct AvvisoAppuntamento {
    QSqlRecord riga;
    QString Scadenza;
};

// The exam periodicity codes the program interprets: visits "as needed" and
// further tests, both without months.
inline constexpr int kPeriodicitaAlBisogno = 8;
inline constexpr int kPeriodicitaApprofondimento = 9;

// Owner of the program's database connections, for the whole run: the
// patient archive (with the standard tables and lookup lists attached to
// it, so one query can join them), the lookup lists and the standard
// tables. Also the geography look-ups shared by every window.
class QWidget;
class PresenzaProgramma;

class TfrmDatiStile : public QObject
{
    Q_OBJECT
public:
    explicit TfrmDatiStile(QObject *parent = nullptr);
    ~TfrmDatiStile() override;

    // Opens the three archives of the archive folder, makes sure each can be
    // written, and brings their structure up to date. False when a file is
    // missing, is not one of our archives, is damaged, cannot be written
    // (file, folder or disk read-only), is locked beyond the wait, or the
    // upgrade fails: nothing is created and nothing is left half-open.
    // ultimoErrore() then tells which file and why, in Italian, with the
    // driver's text (if any) on a line of its own.
    bool ApriConnessioni();
    void ChiudiConnessioni();
    bool Connesso() const;
    QString ultimoErrore() const { return m_errore; }
    // While the connections are open, the other programs see this one in
    // the archive folder (core/archivi/Postazioni.h); the id stays the same
    // across reopenings.
    QString IdPresenza() const;
    // Another program replaced or removed the archives this program has
    // open (a restore or a compaction on another workstation): what it
    // reads is no longer the archive, and it must be started again.
    bool ArchiviSostituiti() const;

    QSqlDatabase cnCartellaClinica() const;
    QSqlDatabase cnLookups() const;
    QSqlDatabase cnStandards() const;

    // The drug catalogue (core/farmaci/ArchivioFarmaci.h), read-only; also
    // attached, read-only, to cnCartellaClinica() as kSchemaFarmaci. Opened
    // by ApriConnessioni after the three archives; a missing file is made
    // empty. A file that is not a catalogue, or cannot be read, never stops
    // the opening: an empty catalogue stands in for it, the user is told
    // once, and AvvisoFarmaci() keeps the text (empty when the real file is
    // in use).
    QSqlDatabase cnFarmaci() const;
    QString AvvisoFarmaci() const { return m_avvisoFarmaci; }
    // Opens the catalogue again, on both connections: after a new file has
    // been swapped in. False (with AvvisoFarmaci()) when the empty stand-in
    // had to be used.
    bool RiapriFarmaci();

    // Geography. A municipality without a province is found all the same,
    // with an empty abbreviation and region.
    bool InfoComune(int idComune, QString &descrizione, QString &regione, QString &siglaProvincia);
    QString InfoRegione(int idRegione);
    int Provincia2Regione(int idProvincia);
    QString IDProvincia2Sigla(int idProvincia);
    // Province abbreviation of the municipality typed ('' when it has none,
    // is unknown or the name alone fits several current municipalities).
    QString NomeComune2SiglaProvincia(const QString &nome);
    // Id of the municipality typed (blanks at the ends ignored, case and
    // accents too), 0 when there is none. "Castro (LE)" names the one of
    // that province (abbreviation in any case, blanks around it allowed).
    // Among homonyms the current Italian municipality wins over suppressed
    // ones and states; a bare name shared by several current municipalities
    // gives 0 and, in *omonimi, the way to type each ("Castro (BG)",
    // "Castro (LE)"), so that the wrong one is never taken silently.
    // A database error also gives 0, with its text in *errore when asked
    // for, so that a failed look-up is never taken for a missing name.
    int IDComuneDaNome(const QString &nome, QString *errore = nullptr, QStringList *omonimi = nullptr);
    // The municipality as an edit shows it, so that typing it back gives
    // the same id: the bare name, or "Castro (LE)" when the name alone
    // would give another one. '' for an unknown id.
    QString NomeComuneDaMostrare(int idComune);
    // Cadastral code of a municipality or state ('' when it has none).
    QString CodiceCatastale(int idComune);
    // Names of every municipality, for the completion lists, in Italian
    // order: a name shared by several current municipalities comes once
    // per province, "Castro (BG)", "Castro (LE)", and never bare.
    QStringList NomiComuni();
    // The entries of that list for one name (as NomiComuni would give them).
    // False on a database error.
    bool VociComune(const QString &nome, QStringList &voci);

    // ---- Shared queries ----------------------------------------------------

    // The current patient's registry row (empty when no patient is current).
    bool RiapriAnagrafica();
    const QSqlRecord &Anagrafica() const { return m_anagrafica; }
    // The current patient is male (field Maschio of the registry row).
    bool ISMaschio() const;

    // Makes the physician with that id the current one: his row and his
    // specialisations. False when there is no such physician.
    bool SelezionaMedico(int idMedico);
    bool MedicoSelezionato() const { return !m_medico.isEmpty(); }
    const QSqlRecord &Medico() const { return m_medico; }
    const QList<QSqlRecord> &SpecializzazioniMedico() const { return m_specializzazioni; }

    // Reminders due at the given moment: set and reached, or postponed to
    // a moment already passed. The shared queries below give their text of
    // a database error in *errore (cleared when they run), so that a failed
    // read is not taken for an empty one.
    QList<AvvisoAppuntamento> AvvisiAppuntamenti(const QDateTime &adesso, QString *errore = nullptr);
    static QString TestoScadenza(const QDateTime &inizio, const QDateTime &adesso);

    // The current patient's diary, latest first.
    QList<QSqlRecord> DiarioClinico(QString *errore = nullptr);

    // " (" + code + ") " + description of an ICD-9-CM row.
    bool PatologiaCIM(int idCodiceCim, QString &problema, QString &codice, QString &descrizione);

    // The job role's visit periodicity: the shortest one with months among
    // the exams enabled for it; when all of them are without months, "Al
    // bisogno" (kPeriodicitaAlBisogno). With no enabled exam that has a
    // periodicity, idPeriodicita becomes 0 and the other two are left as
    // they were. False on a database error, with all three left as they were.
    bool PeriodicitaMansione(int idMansione, int &idPeriodicita, int &mesi, QString &descrizione,
                             QString *errore = nullptr);

    // Milliseconds a locked archive is waited for before giving up.
    static void ImpostaAttesaBlocco(int millisecondi);

private:
    bool vociComuni(const QString *nome, QStringList &voci);
    bool apri(const QString &nome, const QString &percorso, TipoArchivio tipo);
    bool apriFarmaci(const QString &percorso);
    void chiudiFarmaci();
    QSqlRecord m_anagrafica;
    QSqlRecord m_medico;
    QList<QSqlRecord> m_specializzazioni;
    QString m_prefisso;
    QString m_errore;
    QString m_avvisoFarmaci;
    std::unique_ptr<QTemporaryDir> m_farmaciVuoto;
    std::unique_ptr<PresenzaProgramma> m_presenza;
    bool m_connesso = false;
};

extern TfrmDatiStile *frmDatiStile;

// "Castro (LE)" -> "Castro", "LE" (abbreviation of two letters, upper
// case); false, with nome and sigla untouched, for any other text.
bool SeparaSiglaProvincia(const QString &testo, QString &nome, QString &sigla);
// "Castro", "LE" -> "Castro (LE)".
QString NomeConSiglaProvincia(const QString &nome, const QString &sigla);

// Fills ElencoComuni with every municipality name, in Italian order, for
// the completion lists of the municipality editors.
void CaricaElencoComuni();

// Date-times as the archives store them: "yyyy-MM-dd HH:mm:ss".
QString TestoDataOraSql(const QDateTime &dataOra);
QDateTime LeggiDataOraSql(const QVariant &valore);
// A date as the archives store it ("yyyy-MM-dd", or the day of a date-time);
// invalid for NULL or any other text.
QDate LeggiDataSql(const QVariant &valore);

// Focused text editors get a light-yellow background, as every editing
// window of the program shows them; check boxes and buttons are left alone.
void EvidenziaCampo(QWidget *campo);
void RipristinaCampo(QWidget *campo);
// Applies the two above to every editor of the application, on focus in
// and out; installed once at start-up.
void InstallaEvidenziazioneCampi();
extern const QColor kColoreCampoAttivo;
