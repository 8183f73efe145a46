/*
 * Defines the step that creates the tables of the service catalogue with their indexes and fills
 * three of them from seed files. TabellePrestazioni returns the SQL statements together with
 * seminaCatalogo, which loads branches, services and composite links in that order. During the
 * load convertiCatalogo turns each CSV text into the type its column expects. Services are tied to
 * the other tables by CodicePrestazione and not by their ID, and no foreign keys are declared, so
 * the code that deletes or links services has to keep those ties in order.
 */
#include "record/prestazioni/TabellePrestazioni.h"

#include <QSet>
#include <QSqlDatabase>

namespace {

// Codes, flags and fees are numbers; names, abbreviations and the
// nomenclator code ("95.41.1") are text.
QVariant convertiCatalogo(const QString &colonna, const QString &valore)
{
    // A numeric column added to the seed files belongs in this set, otherwise its values are
    // passed on as text.
    static const QSet<QString> numeri{
        QStringLiteral("CodicePrestazione"), QStringLiteral("BrancaSiss"), QStringLiteral("Tariffa"),
        QStringLiteral("Concedibile"), QStringLiteral("IDCategoria"), QStringLiteral("IDUDM"),
        QStringLiteral("IDGruppoEnumerativo"), QStringLiteral("CodiceComposta"), QStringLiteral("CodiceSingola"),
        QStringLiteral("CodiceBrancaSiss")};
    // Tested before the conversion because an empty text would become 0: a service with no branch
    // in the file is stored with NULL in BrancaSiss, which Apri then reads as 0.
    if (valore.isEmpty())
        return QVariant();
    // Only whole numbers convert; a text such as "12,50" would give 0. A fee of 12,50 euros must
    // therefore be written in the file as 125000.
    return numeri.contains(colonna) ? QVariant(valore.toLongLong()) : QVariant(valore);
}

bool seminaCatalogo(QSqlDatabase &db, QString *errore)
{
    // The first file that fails stops the chain, and its message is the one left in errore. The
    // groups, the eligibility notes and the reference values get no seed rows here.
    return CaricaCsvSeme(db, QStringLiteral("Branche"), QStringLiteral("Branche.csv"), errore, convertiCatalogo)
        && CaricaCsvSeme(db, QStringLiteral("Prestazioni"), QStringLiteral("Prestazioni.csv"), errore, convertiCatalogo)
        && CaricaCsvSeme(db, QStringLiteral("Prestazioni Composte-Singole"), QStringLiteral("PrestazioniComposteSingole.csv"),
                         errore, convertiCatalogo);
}

} // namespace

QList<Migrazione> TabellePrestazioni()
{
    // The tables come before their indexes in the list, and the seeding needs them in place. The
    // column defaults match the initial values of Prestazione and ValoreRiferimento, such as 'S'
    // and 'A' for a service or 'E' and 'M' for a reference value, so a change on one side calls
    // for the same on the other. BrancaSiss may be NULL, while the code is required and unique.
    return {
        {9,
         {
             // Branches keep the order of their seed rows: "Tutte le
             // branche" (99) first.
             QStringLiteral("CREATE TABLE Branche (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " CodiceBrancaSiss INTEGER NOT NULL UNIQUE, Descrizione TEXT)"),
             QStringLiteral("CREATE TABLE \"Gruppi di Prestazioni\" (IDGruppo INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Descrizione TEXT, IDTipoGruppo INTEGER NOT NULL DEFAULT 1)"),
             QStringLiteral("CREATE TABLE \"Associazione Gruppi Prestazioni\" (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDGruppo INTEGER NOT NULL, CodicePrestazione INTEGER NOT NULL)"),
             QStringLiteral("CREATE INDEX AssociazioneGruppiGruppo ON \"Associazione Gruppi Prestazioni\" (IDGruppo)"),
             QStringLiteral("CREATE INDEX AssociazioneGruppiPrestazione ON \"Associazione Gruppi Prestazioni\""
                            " (CodicePrestazione)"),
             // Every other table names a service by its code, which is never
             // given twice: the highest ever drawn is kept in InfoArchivio
             // ("UltimoCodicePrestazione"), the unique index is the last
             // guard. Fees in ten-thousandths of a euro.
             QStringLiteral("CREATE TABLE Prestazioni (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " CodicePrestazione INTEGER NOT NULL UNIQUE, Descrizione TEXT, Abbreviazione TEXT,"
                            " TipoPrestazione TEXT NOT NULL DEFAULT 'S', CodiceNom96 TEXT, BrancaSiss INTEGER,"
                            " Tariffa INTEGER NOT NULL DEFAULT 0, IDNota INTEGER, Concedibile INTEGER NOT NULL DEFAULT 1,"
                            " Selezionato INTEGER NOT NULL DEFAULT 0, IDCategoria INTEGER NOT NULL DEFAULT 1,"
                            " TipoValore TEXT NOT NULL DEFAULT 'A', IDUDM INTEGER, IDGruppoEnumerativo INTEGER)"),
             QStringLiteral("CREATE INDEX PrestazioniBranca ON Prestazioni (BrancaSiss)"),
             QStringLiteral("CREATE INDEX PrestazioniTipo ON Prestazioni (TipoPrestazione)"),
             QStringLiteral("CREATE TABLE \"Prestazioni Composte-Singole\" (IDAssociazione INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " CodiceComposta INTEGER NOT NULL, CodiceSingola INTEGER NOT NULL)"),
             QStringLiteral("CREATE INDEX PrestazioniComposta ON \"Prestazioni Composte-Singole\" (CodiceComposta)"),
             QStringLiteral("CREATE INDEX PrestazioniSingola ON \"Prestazioni Composte-Singole\" (CodiceSingola)"),
             QStringLiteral("CREATE TABLE \"Note Erogabilita\" (IDNota INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " CodiceNota TEXT, DescrizioneBreve TEXT, Descrizione TEXT)"),
             QStringLiteral("CREATE TABLE \"Valori di Riferimento\" (IDValore INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " CodicePrestazione INTEGER NOT NULL, Sesso TEXT NOT NULL DEFAULT 'E',"
                            " IDClasseEta INTEGER NOT NULL DEFAULT 1, EtaMin INTEGER, EtaMax INTEGER,"
                            " TipoIntervallo TEXT NOT NULL DEFAULT 'M', ValoreMin REAL, ValoreMax REAL,"
                            " IDValoreEnumerativo INTEGER NOT NULL DEFAULT 0, ValoreAltro TEXT)"),
             QStringLiteral("CREATE INDEX ValoriDiRiferimentoPrestazione ON \"Valori di Riferimento\" (CodicePrestazione)"),
         },
         seminaCatalogo},
    };
}
