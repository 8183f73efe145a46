#pragma once
#include "core/archivi/Archivio.h"

#include <QString>

class QSqlDatabase;

// The drug catalogue, "Farmaci.mdb" in the archive folder: an SQLite file the
// program only reads (the administrator's import writes a new one and swaps
// it in whole). It holds no practice data, so a missing one is simply made
// anew, empty; it is not one of the three archives (TipoArchivio) and keeps
// its own schema versions: its SQLite application id is
// kFarmaciApplicationId and PRAGMA user_version counts the steps of
// MigrazioniFarmaci(), numbered from 1.
//
// The data module opens it read-only as cnFarmaci() and attaches it,
// read-only too, to the patient-archive connection under the schema name
// kSchemaFarmaci, so that a query of the patient archive can join
// "Prontuario"."Farmaci" or "Prontuario"."Principi Attivi". Unqualified
// names resolve there too, except "Regioni", which the standard tables
// (attached first) also have: the catalogue's own regions are reached as
// "Prontuario"."Regioni" or through cnFarmaci().
//
// Since the attached catalogue cannot be written, a bare "ANALYZE" on the
// patient-archive connection fails: it must name its schema ("ANALYZE main").
//
// Text searches never use LIKE on these tables: the names that are searched
// by their beginning carry a folded copy (ChiaveConfrontoItaliana, in the
// columns ending in "Ricerca") that the writer of the file fills, and a
// search is the range IntervalloPrefisso() gives on it, which the indexes
// serve and in which "%" and "_" are letters like any other.

constexpr int kFarmaciApplicationId = 0x4F434641;  // "OCFA"
inline constexpr char kSchemaFarmaci[] = "Prontuario";

QString NomeFileFarmaci();  // "Farmaci.mdb"
QString PercorsoFarmaci(const QString &cartella);

// The schema steps of the catalogue (the first creates every table and index
// and writes the shipped rows: the 14 first-level ATC groups and the regions
// with the ids of the standard table).
QList<Migrazione> MigrazioniFarmaci();
int VersioneSchemaFarmaci();

// Brings an open catalogue, writable, up to the current schema; each step in
// a transaction of its own, under the write lock.
bool AggiornaStrutturaFarmaci(QSqlDatabase &db, QString *errore);

// Makes a new catalogue at percorso (which must not exist): schema and
// shipped rows, no product. Built under a temporary name beside it and
// renamed once complete. False, with the reason, when it cannot; a file that
// appeared meanwhile at percorso (another workstation) is left alone.
bool CreaArchivioFarmaci(const QString &percorso, QString *errore);

// Makes the catalogue at percorso usable for reading: creates it when it is
// missing, upgrades an older one. False, with an Italian sentence naming the
// file (and the driver's text on a line of its own), when the file is not a
// catalogue of this program, is damaged, cannot be read, or needs an upgrade
// that cannot be written. A file made by a later version is used as it is: steps only
// ever add, and the program only reads.
bool PreparaArchivioFarmaci(const QString &percorso, QString *errore);

// The bounds of a prefix search on a folded column:
// "col >= da AND col < a" holds exactly for the texts beginning with
// prefisso (compared character by character, as SQLite compares text).
struct IntervalloTesto {
    QString da, a;
};
IntervalloTesto IntervalloPrefisso(const QString &prefisso);

// The credit AIFA's open data ask for, in Italian, for the about box and
// wherever the imported catalogue is shown as a source.
QString AttribuzioneAifa();
