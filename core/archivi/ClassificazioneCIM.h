#pragma once
#include "core/archivi/Archivio.h"
#include <QByteArray>
#include <QList>
#include <QString>

class QSqlDatabase;

// The ICD-9-CM classification of table PatologieCIM ("Standards.mdb").
//
// Levels: 1 chapter ("001-139"), 2 block ("001-009"), 3 category ("001",
// "V01", "E800"), 4 and 5 its subdivisions ("389.1", "389.14"). The table
// keeps the hierarchy in three columns, so that the children of a node are
// found by one filter:
//   Liv1  ID of the chapter; 0 for a chapter
//   Liv2  ID of the block; 0 for chapters and blocks
//   Liv3  ID of the parent for levels 4 and 5; 0 for levels 1 to 3
// Children of a chapter X: Liv1 = X, Liv2 = 0, Liv3 = 0; of a block X with
// chapter a: Liv1 = a, Liv2 = X, Liv3 = 0; of a deeper node X with chapter a
// and block b: Liv1 = a, Liv2 = b, Liv3 = X. That is why a level-5 code
// holds its level-4 parent in Liv3, not the category. Codes are selectable
// when Liv1 > 0 and Liv2 > 0 (levels 3 to 5).

struct VoceCIM {
    QString codice;
    QString descrizione;
    int livello = 0;
    QString padre;  // code of the parent; empty for a chapter
    QString note;
};

// Reads the classification in the form of data/icd9cm.csv (UTF-8, header
// "Codice,Descrizione,Livello,Padre,Note", parents before their children).
// False, with the line at fault, when the file is not coherent.
bool LeggiClassificazioneCIM(const QByteArray &csv, QList<VoceCIM> *voci, QString *errore);

// The classification compiled into the program (":/dati/icd9cm.csv").
QByteArray ClassificazioneCIMPredefinita();

// Builds a complete classification from the list a practice supplies: one
// code and its description per row, optionally notes in a third column;
// comma, semicolon or tab separated; an optional header row; codes with or
// without the dot ("389.14", "38914"). Chapters and blocks come from `base`
// (those left without codes are dropped); a category goes under the block
// whose range holds it, a subdivision under its parent, which must be in the
// list. Siblings are ordered by code. Rows naming a chapter or block of
// `base` are accepted and ignored. False, with the line at fault, otherwise.
bool ClassificazioneDaElencoCIM(const QByteArray &csv, const QList<VoceCIM> &base, QList<VoceCIM> *voci,
                                QString *errore);

struct EsitoScritturaCIM {
    int conservati = 0;  // codes already present: their ID is kept
    int aggiunti = 0;    // new codes: IDs above any ever used
    int rimossi = 0;     // rows whose code is no longer in the list
};

// Puts `voci` (parents before children) in place of the rows of
// PatologieCIM, computing Liv1, Liv2, Liv3 and hafigli. A code already in the
// table keeps its ID, since problems and visits store it; new codes get IDs
// never used before, so in an empty table the IDs follow the order of
// `voci`. The caller provides the transaction.
bool ScriviPatologieCIM(QSqlDatabase &db, const QList<VoceCIM> &voci, EsitoScritturaCIM *esito, QString *errore);

// The whole loading of a practice list into the Standards archive at
// `percorso` (the file, or the folder holding "Standards.mdb"): checks the
// archive, brings its schema up to date and replaces the classification in
// one transaction. Nothing changes when it fails. `riepilogo` receives a
// summary for the user.
bool CaricaElencoCIM(const QString &percorso, const QByteArray &elenco, QString *riepilogo, QString *errore);

// The table PatologieCIM of "Standards.mdb" and its seed rows.
QList<Migrazione> TabelleClassificazioneCIM();
