/*
 * Builds the migrations that create and seed the tables behind the choice lists. A catalogue built
 * once pairs each table name with its column definitions: TabelleListe turns the pairs into CREATE
 * TABLE statements, and seminaLookups walks the same pairs again to load the seed rows, so the two
 * steps cover the same tables. convertiLista decides the type each CSV cell has on its way into
 * the database. TabelleListeCartella spells out two further tables by hand and seeds one of them.
 */
#include "core/tabelle/TabelleListe.h"

#include <QSqlDatabase>

namespace {

// The choice lists of the clinical record. Lists the user customises get
// AUTOINCREMENT keys, so a deleted entry's id never comes back to mean
// something else in the rows that still hold it; lists whose ids the program
// itself interprets (states, dose numbers, age classes...) keep the ids of
// their seed rows. Each list's rows come from data/lookups/<table>.csv.
constexpr const char *kIdDescrizione = "ID INTEGER PRIMARY KEY AUTOINCREMENT, Descrizione TEXT";
// Without AUTOINCREMENT SQLite still fills in a missing ID, but it can give the highest number out
// again once the row that had it is deleted.
constexpr const char *kIdFissoDescrizione = "ID INTEGER PRIMARY KEY, Descrizione TEXT";

// The list is built on the first call and then shared by reference. Its order is the order in
// which the tables are created and, later, seeded.
const QList<QPair<QString, QString>> &listeLookups()
{
    static const QList<QPair<QString, QString>> liste = [] {
        const QList<QPair<const char *, const char *>> l{
            {"ListaAlimentazione", kIdDescrizione},
            {"ListaAllergeni", "ID INTEGER PRIMARY KEY AUTOINCREMENT, IDCategoria INTEGER NOT NULL DEFAULT 0,"
                               " Descrizione TEXT"},
            {"ListaCategorieAllergie", kIdFissoDescrizione},
            {"ListaCategoriePrestazioni", "IDCategoria INTEGER PRIMARY KEY, Descrizione TEXT,"
                                          " DescrizioneBreve TEXT"},
            {"ListaCauseHandicap", kIdDescrizione},
            {"ListaCicloMestruale", kIdDescrizione},
            {"ListaClassiDiEtaValoriNormali", "IDClasseEta INTEGER PRIMARY KEY, Descrizione TEXT"},
            {"ListaConsumoSostanzeNocive", kIdDescrizione},
            {"ListaContraccettivi", kIdDescrizione},
            {"ListaDescrizioniTelefono", "IdTipo INTEGER PRIMARY KEY AUTOINCREMENT, Descrizione TEXT"},
            {"ListaDigestione", kIdDescrizione},
            {"ListaDiuresi", kIdDescrizione},
            {"ListaDosiVaccinazione", "IDNumeroDoseVaccinazione INTEGER PRIMARY KEY, Descrizione TEXT"},
            {"ListaEnumerativiLaboratorio", "ID INTEGER PRIMARY KEY AUTOINCREMENT, IDGruppoEnumerativo INTEGER NOT NULL,"
                                            " IDValoreEnumerativo INTEGER NOT NULL, Descrizione TEXT,"
                                            " UNIQUE (IDGruppoEnumerativo, IDValoreEnumerativo)"},
            {"ListaFattoreRH", kIdFissoDescrizione},
            {"ListaGradoIstruzione", kIdDescrizione},
            {"ListaGruppiEnumerativiLaboratorio", "IDGruppo INTEGER PRIMARY KEY AUTOINCREMENT, NomeGruppo TEXT"},
            {"ListaGruppoSanguigno", kIdFissoDescrizione},
            {"ListaIdoneita", kIdFissoDescrizione},
            {"ListaImpegnoLavorativo", kIdDescrizione},
            {"ListaIncontinenzaFecale", kIdDescrizione},
            {"ListaIncontinenzaUrinaria", kIdDescrizione},
            {"ListaLivelloSport", kIdDescrizione},
            {"ListaMenopausa", kIdDescrizione},
            {"ListaPasti", kIdDescrizione},
            {"ListaPatologieAnamnesiFamiliare", kIdDescrizione},
            {"ListaPosologia", kIdDescrizione},
            {"ListaQuantitativoPasti", kIdDescrizione},
            {"ListaReazioniAllergie", kIdDescrizione},
            {"ListaReazioniVaccinazione", "IDReazioneVaccinazione INTEGER PRIMARY KEY AUTOINCREMENT,"
                                          " Descrizione TEXT"},
            {"ListaReparti", kIdDescrizione},
            {"ListaRitmoCardiaco", kIdDescrizione},
            {"ListaSonno", kIdDescrizione},
            {"ListaSport", kIdDescrizione},
            {"ListaStatiAlvo", kIdDescrizione},
            {"ListaStatoPatologia", kIdFissoDescrizione},
            {"ListaStupefacenti", kIdDescrizione},
            {"listaTipiAppuntamenti", "IDTipoAppuntamento INTEGER PRIMARY KEY, Descrizione TEXT"},
            {"ListaTipiGruppiPrestazioni", "IDTipoGruppo INTEGER PRIMARY KEY, Descrizione TEXT"},
            {"ListaTurni", kIdDescrizione},
            {"ListaUDMLaboratorio", "IDUDM INTEGER PRIMARY KEY AUTOINCREMENT, Unita TEXT"},
            {"ListaVaccini", "IDVaccino INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT,"
                             " Obbligatorio INTEGER NOT NULL DEFAULT 0"},
        };
        QList<QPair<QString, QString>> r;
        // fromLatin1 takes one byte as one character, so an entry added above has to stay within
        // plain ASCII or Latin-1 to come out as written.
        for (const auto &[t, c] : l)
            r.append({QString::fromLatin1(t), QString::fromLatin1(c)});
        return r;
    }();
    return liste;
}

// Keys, category codes and flags are numbers; every other column is text, so
// an exemption code such as "007" keeps its zeros.
QVariant convertiLista(const QString &colonna, const QString &valore)
{
    // Tested before the numeric columns, because toLongLong would turn an empty key or flag into 0
    // instead of NULL.
    if (valore.isEmpty())
        return QVariant();
    // The prefix is matched whatever its case, so ID, IDGruppo and IdTipo all count as keys: "12"
    // under IdTipo becomes the number 12, while "007" under Codice falls through and stays text. A
    // new text column must not have a name starting with ID, or its content would be read as a
    // number.
    if (colonna.startsWith(QLatin1String("ID"), Qt::CaseInsensitive) || colonna == QLatin1String("Obbligatorio"))
        return valore.toLongLong();
    return valore;
}

// The table name also picks the file, so its spelling counts where file names are case-sensitive:
// listaTipiAppuntamenti, with its small l, needs a file written the same way. The first list that
// fails ends the loop and the later ones are not tried.
bool seminaLookups(QSqlDatabase &db, QString *errore)
{
    for (const auto &lista : listeLookups())
        if (!CaricaCsvSeme(db, lista.first, QStringLiteral("lookups/%1.csv").arg(lista.first), errore, convertiLista))
            return false;
    return true;
}

} // namespace

QList<Migrazione> TabelleListe()
{
    QStringList liste;
    // Both markers are filled in one pass, so a percent sign inside a definition would not be
    // taken for a marker. ListaSonno, for instance, gives CREATE TABLE "ListaSonno" (ID INTEGER
    // PRIMARY KEY AUTOINCREMENT, Descrizione TEXT).
    for (const auto &lista : listeLookups())
        liste << QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(lista.first, lista.second);
    // Added after the loop because the index needs ListaAllergeni to exist; it serves the search
    // of allergens by category.
    liste << QStringLiteral("CREATE INDEX ListaAllergeniCategoria ON ListaAllergeni (IDCategoria)");
    return {{2, liste, seminaLookups}};
}

// The name Voci Personali contains a space, so it has to be quoted in SQL. Tariffa is a whole
// number: at the scale given below, 12.50 euro is 125000.
QList<Migrazione> TabelleListeCartella()
{
    return {
        // The exemptions list and the practice's own invoice items, both
        // edited in the lookup-table window. Fees in ten-thousandths of a euro.
        {4,
         {
             QStringLiteral("CREATE TABLE ListaEsenzioni (IDEsenzione INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Codice TEXT, Descrizione TEXT)"),
             QStringLiteral("CREATE TABLE \"Voci Personali\" (IDVocePersonale INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Descrizione TEXT, Tariffa INTEGER NOT NULL DEFAULT 0)"),
         },
         [](QSqlDatabase &db, QString *errore) {
             // Only the exemptions have seed rows here; this migration leaves Voci Personali
             // empty.
             return CaricaCsvSeme(db, QStringLiteral("ListaEsenzioni"), QStringLiteral("lookups/ListaEsenzioni.csv"), errore,
                              convertiLista);
         }},
    };
}
