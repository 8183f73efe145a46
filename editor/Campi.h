#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The field menu as "Campi.txt" describes it: the fields before the first
// group sit at the top level, every "*" line opens a sub-menu.
struct GruppoCampi {
    bool principale = false;   // the fields of the top level, not a sub-menu
    QString titolo;            // the sub-menu's caption (empty at the top level)
    QStringList campi;
};

// The entry that asks the user for a name instead of inserting itself.
QString VoceDefinisciCampo();
// true when picking the entry asks for a name ("Definisci" anywhere, case kept).
bool VoceChiedeNome(const QString &voce);

// Reads the lines of the file's text; the "Definisci campo..." entry is not part of it.
QList<GruppoCampi> LeggiCampi(const QString &testo);
// Reads the file; false when it does not exist or cannot be read.
bool CaricaFileCampi(const QString &percorso, QList<GruppoCampi> *gruppi);

// The window's name for a new document: "Documento " + the first number above
// those of the windows already named so.
QString NomeNuovoDocumento(const QStringList &titoliFinestre);
