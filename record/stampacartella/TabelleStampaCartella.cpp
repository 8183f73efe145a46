#include "record/stampacartella/TabelleStampaCartella.h"
#include "core/pazienti/EliminazionePaziente.h"

QList<Migrazione> TabelleStampaCartella()
{
    return {
        {21,
         {
             // IDEsenzione is a row of ListaEsenzioni; Limitata 0/1.
             QStringLiteral("CREATE TABLE IF NOT EXISTS Esenzioni (IDRecord INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, IDEsenzione INTEGER, CodiceAssegnato TEXT,"
                            " Numero INTEGER, Limitata INTEGER NOT NULL DEFAULT 0, DataScadenza TEXT,"
                            " IDCodiceCIM INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS EsenzioniPaziente ON Esenzioni (IDPaziente)"),
             // Allergia 1 allergy, 0 intolerance. IDCategoria 1: IDAllergene
             // is a drug's CodiceProdotto; 2: an active ingredient's Codice;
             // 3: the class is ClasseATC; any other: a row of ListaAllergeni.
             QStringLiteral("CREATE TABLE IF NOT EXISTS AnamnesiAllergologica (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, Allergia INTEGER NOT NULL DEFAULT 0, IDCategoria INTEGER,"
                            " IDAllergene INTEGER, ClasseATC TEXT, IDReazione INTEGER, DataInsorgenza TEXT,"
                            " DataFine TEXT, Note TEXT, AllergicoAlFarmaco INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS AnamnesiAllergologicaPaziente ON AnamnesiAllergologica (IDPaziente)"),
             // IDFarmaco is a drug's CodiceProdotto. A therapy ends nGiorni
             // days after DataInizio unless Continuativa; rows with
             // DaStampare 1 stay out of the printout.
             QStringLiteral("CREATE TABLE IF NOT EXISTS Terapie (IDTerapia INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, IDFarmaco INTEGER, DataInizio TEXT, nGiorni INTEGER,"
                            " Continuativa INTEGER NOT NULL DEFAULT 0, DaStampare INTEGER NOT NULL DEFAULT 0,"
                            " Diagnosi TEXT, Posologia TEXT, IDCodiceCIM INTEGER NOT NULL DEFAULT 0,"
                            " TestoAggiuntivo TEXT)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS TerapiePaziente ON Terapie (IDPaziente)"),
         },
         {}},
    };
}

void RegistraRighePazienteStampaCartella()
{
    RegistraTabellaPaziente(QStringLiteral("Esenzioni"));
    RegistraTabellaPaziente(QStringLiteral("AnamnesiAllergologica"));
    RegistraTabellaPaziente(QStringLiteral("Terapie"));
}
