#pragma once
#include <QString>
#include <QStringList>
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
const QList<Migrazione> &Migrazioni(TipoArchivio tipo);
int VersioneSchema(TipoArchivio tipo);

// Brings an open archive up to the current schema, in one transaction per
// step. False (with the reason) when a step fails: that step leaves nothing.
bool AggiornaStruttura(QSqlDatabase &db, TipoArchivio tipo, QString *errore);

// Creates the three files of a new archive in the folder, with schema and
// seed rows. Refuses when any of them already exists: an archive is never
// overwritten. On failure the files it created are removed again.
bool CreaNuovoArchivio(const QString &cartella, QString *errore);
// True when the folder holds none of the three files.
bool CartellaSenzaArchivio(const QString &cartella);

// One record of a CSV text, with the line of the file where it starts.
struct RigaCsv {
    int numero = 0;
    QStringList campi;
};
// Reads RFC 4180 records (quoted fields, doubled quotes) with the given
// separator. False, with the line in errore, on malformed quoting.
bool LeggiRigheCsv(const QString &testo, QChar separatore, QList<RigaCsv> *righe, QString *errore);
