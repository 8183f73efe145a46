#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlDatabase;

// The three archive files of a practice, their schema and its versions.
// A file is ours when its SQLite application id is kOcupraApplicationId;
// its PRAGMA user_version is the schema version, raised by migrations that
// run whenever the connections are opened.

enum class TipoArchivio { CartellaClinica, Lookups, Standards };

constexpr int kOcupraApplicationId = 0x4F435550;  // "OCUP"

QString NomeFileArchivio(TipoArchivio tipo);   // "CartellaClinicaTQ.mdb"...
QString PercorsoArchivio(const QString &cartella, TipoArchivio tipo);
const QList<TipoArchivio> &TipiArchivio();

// One step of the schema: statements and, optionally, code that fills rows.
struct Migrazione {
    int versione;
    QStringList istruzioni;
    std::function<bool(QSqlDatabase &db, QString *errore)> dati;
};

// Each area of the program owns the definitions of its own tables and hands
// them here as steps of the archive that holds them. The steps of one archive
// form one sequence numbered from 1, whichever area defines them; two areas
// may share a number when one step of the past created tables of both (their
// statements then run together, in the order of registration, and the data
// code after them). Registering an area again replaces its steps.
// The core's own areas are registered by themselves; another subsystem must
// register its tables before any archive is created or opened (the program's
// entry point and the tests' fixture do).
void RegistraTabelle(TipoArchivio tipo, const QString &area, const QList<Migrazione> &passi);
// A check run at every opening of an archive, after its steps: rows the
// program relies on, which an archive can lose after the step that made them
// (an old copy restored, another tool). It writes only when something is
// missing, in a transaction of its own. Registering an area again replaces
// its check.
using ControlloApertura = std::function<bool(QSqlDatabase &db, QString *errore)>;
void RegistraControlloApertura(TipoArchivio tipo, const QString &area, const ControlloApertura &controllo);
// The steps of an archive, in order, those sharing a number merged.
QList<Migrazione> Migrazioni(TipoArchivio tipo);
int VersioneSchema(TipoArchivio tipo);
// False, with the reason, when the steps are not numbered 1, 2, 3... without
// a gap: an area whose tables are missing would leave an archive that claims a
// version it does not have.
bool ControllaMigrazioni(TipoArchivio tipo, QString *errore);

// Runs, in order, each step whose number is above the file's user_version,
// each in its own write transaction that also sets the new version. Any
// SQLite file with steps of its own (the archives, the drug catalogue) is
// brought up to date through this.
bool ApplicaMigrazioni(QSqlDatabase &db, const QList<Migrazione> &passi, QString *errore);

// Rebuilds every table and index of the archive whose definition names the
// collation ITALIANO (archives made by earlier versions) without it, rows,
// keys and AUTOINCREMENT counters kept. The collation is the program's own:
// any other SQLite tool refused those archives. Runs inside the caller's
// transaction; leaves archives without such definitions as they are.
bool TogliCollazioneItaliana(QSqlDatabase &db, QString *errore);

// Brings an open archive up to the current schema, in one transaction per
// step, then runs its checks of every opening. False (with the reason) when
// a step or a check fails: that step or check leaves nothing.
bool AggiornaStruttura(QSqlDatabase &db, TipoArchivio tipo, QString *errore);

// Creates the three files of a new archive in the folder, with schema and
// seed rows. Refuses when any of them already exists: an archive is never
// overwritten. On failure the files it created are removed again.
bool CreaNuovoArchivio(const QString &cartella, QString *errore);
// True when the folder holds none of the three files.
bool CartellaSenzaArchivio(const QString &cartella);

// Inserts every row of a seed CSV file compiled into the program (under
// data/); its header names the columns. converti turns a field's text into
// the value stored (by default the text, NULL when empty).
bool CaricaCsvSeme(QSqlDatabase &db, const QString &tabella, const QString &file, QString *errore,
                   const std::function<QVariant(const QString &colonna, const QString &valore)> &converti = {});

// One record of a CSV text, with the line of the file where it starts.
struct RigaCsv {
    int numero = 0;
    QStringList campi;
};
// Reads RFC 4180 records (quoted fields, doubled quotes) with the given
// separator. False, with the line in errore, on malformed quoting.
bool LeggiRigheCsv(const QString &testo, QChar separatore, QList<RigaCsv> *righe, QString *errore);
