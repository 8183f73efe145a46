/*
 * Creates the drug archive anew, then fills its tables over one named connection inside a single
 * transaction. The rows are literals: farmaco shapes the wide product rows, and inserisci turns a
 * table, its columns and its rows into one prepared insert. Success travels in one flag joined
 * with &&, so the first failure skips the later writes and the commit. Rows refer to one another
 * by code, such as the ingredient number of a product, so a changed code must be changed wherever
 * it is used.
 */
#include "CatalogoProva.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "platform/SqliteItaliano.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {
// Prepares the statement once and runs it for each row, stopping at the first that fails; rows
// already written are left to the caller's transaction. Each row needs one value per column, in
// the order of colonne, because binding is by position. An empty list of rows succeeds without
// running anything.
bool inserisci(QSqlDatabase &db, const QString &tabella, const QStringList &colonne, const QList<QVariantList> &righe,
               QString *errore)
{
    QStringList segni;
    for (int i = 0; i < colonne.size(); ++i)
        segni << QStringLiteral("?");
    QSqlQuery q(db);
    // The table name is quoted because names such as "Principi Attivi" contain a blank; column
    // names go in unquoted, so they must be plain identifiers. Two columns A and B give INSERT
    // INTO "T" (A,B) VALUES (?,?).
    q.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(tabella, colonne.join(QLatin1Char(',')), segni.join(QLatin1Char(','))));
    for (const QVariantList &riga : righe) {
        for (int i = 0; i < riga.size(); ++i)
            q.bindValue(i, riga[i]);
        if (!q.exec()) {
            // The table name in front of the database's message tells which of the many inserts
            // failed.
            if (errore)
                *errore = tabella + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

// Builds one row of Farmaci; the order of its twelve values must follow the column list in
// ScriviCatalogoProva. The third value is the search key computed from the name, so the two
// columns cannot drift apart, and the last, "A", fills Classe. The QVariant parameters let a
// product leave a field NULL.
QVariantList farmaco(int codice, const QString &nome, const QString &tipo, const QString &commercio, const QVariant &atc,
                     const QVariant &principio, const QVariant &ditta, const QVariant &ricetta, const QVariant &nota,
                     const QVariant &prezzo)
{
    return {codice, nome, ChiaveConfrontoItaliana(nome), tipo, commercio, atc, principio, ditta, ricetta, nota, prezzo, QStringLiteral("A")};
}
} // namespace

bool ScriviCatalogoProva(const QString &cartella, QString *errore)
{
    const QString percorso = PercorsoFarmaci(cartella);
    // An older archive is dropped first, so its rows cannot mix with the new ones. The result is
    // ignored because remove also returns false when there was no file.
    QFile::remove(percorso);
    if (!CreaArchivioFarmaci(percorso, errore))
        return false;
    // A named connection leaves the program's default connection as it is.
    const QString nome = QStringLiteral("catalogo-prova");
    bool ok = true;
    {
        // The handle and the queries live in this inner scope so that they are destroyed before
        // removeDatabase is called; Qt warns when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(percorso);
        // From here on the rows are kept together or not at all: closing without a commit discards
        // them, though the file made by CreaArchivioFarmaci stays.
        ok = db.open() && db.transaction();
        // An invalid QVariant is bound as SQL NULL, which differs from an empty string.
        const QVariant nulla;
        const QString s = QStringLiteral("S");
        // The percent sign that begins 1004 is also a LIKE wildcard, so a search for it matches
        // literally only when it is escaped. Kind "ZZ" of 1006 has no row under type "09" in
        // Tabelle.
        ok = ok
            && inserisci(db, QStringLiteral("Farmaci"),
                         {"CodiceProdotto", "Descrizione", "DescrizioneRicerca", "TipoFarmaco", "InCommercio", "ATCGMP",
                          "PrincipioAttivo", "DittaProduttrice", "TipoRicetta", "NotePrescrizione", "Prezzo", "Classe"},
                         {farmaco(1001, "XYZ500MG*10CPR", "1", s, "C09AA01", 1, 1, "RR", "001", 123456),
                          farmaco(1002, "XYZ1000MG", "1", "N", "C09AA01", 1, 1, "RR", "001", 200000),
                          farmaco(1003, "ABC10 GOCCE", "1", s, "C09BA02", 2, 2, "SR", nulla, 45000),
                          farmaco(1004, "10% CREMA", "2", s, nulla, 3, 2, "SR", nulla, 99000),
                          farmaco(1005, "OMEOFINTO 5CH", "3", s, nulla, nulla, 2, "LV", nulla, 70000),
                          farmaco(1006, "  SPAZIO", "1", s, nulla, 2, 1, "ZZ", nulla, nulla),
                          farmaco(1007, "NULLAFARMACO", "1", s, nulla, nulla, nulla, nulla, nulla, nulla),
                          farmaco(1008, "GMPFARMACO", "1", s, "1AA", nulla, 1, nulla, nulla, 10000)},
                         errore);
        // The detail fields of the first product.
        QSqlQuery dettagli(db);
        // This must follow the product insert, since an UPDATE that matches no row still succeeds.
        // The codes lead to Tabelle rows written below, for example Prescrivibilita 'P1' to type
        // "17" and Contenitore 'B1' to type "25"; the two replacement fields point to products
        // 1002 and 1003.
        ok = ok
            && dettagli.exec(QStringLiteral(
                "UPDATE Farmaci SET RegimeSSN = '01', Prescrivibilita = 'P1', ObbligatorietaProdotto = 'O1', "
                "PrezzodiRimborsoMax = 100000, TipoProdotto = 'T1', Forma = 'CP', TemperaturaConservazione = 2, "
                "CaratteristicaProdotto = 'C1', TabellaStupefacenti = 'TA', Particolare = 'PA', "
                "DataRitiroProdotto = '2025-06-30', MotivoRitiroProdotto = 'R1', Contenitore = 'B1', "
                "ProdottoSostituitoDa = 1002, SostituisceProdotto = 1003 WHERE CodiceProdotto = 1001"));
        // Codes 1 to 3 and 1 to 2 are those the product rows carry. The search columns are typed
        // by hand here, so a renamed entry needs both texts changed. The ATC codes form a tree by
        // prefix, C09, C09A, C09AA, C09AA01, with Intermedio 1 on groups and 0 on the last level.
        ok = ok
            && inserisci(db, QStringLiteral("Principi Attivi"), {"Codice", "Descrizione", "DescrizioneRicerca"},
                         {{1, "Finzionolo", "finzionolo"}, {2, "Inventolina", "inventolina"}, {3, "Immaginasone", "immaginasone"}},
                         errore)
            && inserisci(db, QStringLiteral("Ditte Produttrici"), {"CodiceDitta", "RagioneSociale", "RagioneSocialeRicerca"},
                         {{1, "Laboratori Fittizi S.p.A.", "laboratori fittizi s.p.a."},
                          {2, "Farmaceutica Immaginaria S.r.l.", "farmaceutica immaginaria s.r.l."}},
                         errore)
            && inserisci(db, QStringLiteral("ATC GMP"), {"Codice", "Descrizione", "Intermedio"},
                         {{"C09", "Sostanze fittizie sul sistema renina", 1},
                          {"C09A", "Finzioni semplici", 1},
                          {"C09AA", "Finzioni semplici, non associate", 1},
                          {"C09AA01", "finzionolo", 0},
                          {"C09B", "Finzioni associate", 1},
                          {"C09BA", "Finzioni associate a diuretici", 1},
                          {"C09BA02", "inventolina", 0},
                          {"1", "Gruppo GMP inventato", 1},
                          {"1AA", "Sottogruppo GMP inventato", 0}},
                         errore);
        QSqlQuery c(db);
        // None of the rows above has the code 'C', so this changes something only if
        // CreaArchivioFarmaci supplied that row; otherwise it succeeds without effect.
        ok = ok && c.exec(QStringLiteral("UPDATE \"ATC GMP\" SET Intermedio = 1 WHERE Codice = 'C'"));
        // An entry is found by type and code together, as one type can hold several uses: "25" has
        // both C1 and B1. Note 002 has ElementoAttivo 0, the description of 003 lacks the word
        // "Nota", and P1 alone has a value in Dati.
        ok = ok
            && inserisci(db, QStringLiteral("Tabelle"), {"TipoTabella", "CodiceElemento", "Descrizione", "ElementoAttivo", "DescrizioneEstesa", "Dati"},
                         {{"09", "RR", "Ricetta ripetibile", 1, "Ricetta medica ripetibile", nulla},
                          {"09", "SR", "Ricetta NON RICHIESTA", 1, "Senza ricetta", nulla},
                          {"09", "LV", "Libera Vendita", 1, "Libera vendita", nulla},
                          {"28", "001", "Nota 001: farmaci di prova", 1, "Nota AIFA 001", nulla},
                          {"28", "002", "Nota 002: non più attiva", 0, "Nota AIFA 002", nulla},
                          {"28", "003", "Limitazioni alla prescrizione", 1, "Senza la parola", nulla},
                          {"14", "01", "SSN", 1, "Regime SSN fittizio", nulla},
                          {"14", "02", "SSN2", 1, "Regime regionale fittizio", nulla},
                          {"17", "P1", "Presc", 1, "Prescrivibile dal medico", "dati della prescrivibilità"},
                          {"05", "O1", "Obbl", 1, "Obbligo fittizio", nulla},
                          {"08", "T1", "Tipo", 1, "Specialità medicinale", nulla},
                          {"06", "CP", "Compresse", 1, "Compresse", nulla},
                          {"18", "2", "Frigo", 1, "Da 2 a 8 gradi", nulla},
                          {"25", "C1", "Car", 1, "Caratteristica fittizia", nulla},
                          {"25", "B1", "Blister", 1, "Blister", nulla},
                          {"10", "TA", "Tab A", 1, "Tabella A", nulla},
                          {"29", "PA", "Part", 1, "Particolarità fittizia", nulla},
                          {"24", "R1", "Ritiro", 1, "Revoca fittizia", nulla},
                          {"32", "O", "Orale", 1, "Orale", nulla},
                          {"33", "MG", "mg", 1, "milligrammi", nulla},
                          {"27", "GU", "GU", 1, "Gazzetta Ufficiale", nulla},
                          {"34", "S1", "S1", 1, "Stimolanti", nulla},
                          {"35", "N01", "N01", 1, "Vietato in gara", nulla},
                          {"03", "12", "PAO", 1, "12 mesi dopo l'apertura", nulla}},
                         errore);
        // Product code 1001 padded with zeros to nine digits, the form in which the note keys
        // carry it.
        const QString chiave = QStringLiteral("000001001");
        // Blanks inside the keys and texts are part of the data; trimming them would shift what
        // follows. Long texts are split over rows by number: "Nota generica " ends in a blank so
        // that row 2 continues the sentence. Ingredient 1 stands first in one interaction and
        // second in the other, so a lookup must try both columns. In the leaflet, "distur-" and
        // "bi" are one word broken over two lines.
        ok = ok
            && inserisci(db, QStringLiteral("Note Generiche"), {"TipoArchivio", "CodiceElemento", "NumeroRiga", "Testo"},
                         {{"BD", chiave + "    ", 1, "Nota generica "},
                          {"BD", chiave + "    ", 2, "del farmaco di prova."},
                          {"DR", chiave + "03  ", 1, "20240115S01A SP1SRRS001S00012500XXXXXXXXSPA"},
                          {"DR", chiave + "12  ", 1, "20230301N    N  N  N   N"},
                          {"DP", chiave + "01", 1, "2020060101GU1232020RIF0000001S1 N01               "},
                          {"DP", chiave + "02", 2, "2021010102GU0452021RIF0000002                  "},
                          {"DD", "C09AA01O ", 1, "1.5           MG   "},
                          {"DD", "C09AA01O ", 2, "Nota riga due "},
                          {"DD", "C09AA01O ", 3, "e tre."},
                          {"DD", "C09AA01", 1, "non numero    MG   "},
                          {"DA", chiave + "    ", 3, "12"}},
                         errore)
            && inserisci(db, QStringLiteral("Interazioni"), {"CodicePrincipio1", "CodicePrincipio2", "Descrizione"},
                         {{1, 2, "Interazione inventata tra finzionolo e inventolina."},
                          {3, 1, "Immaginasone rinforza il finzionolo."}},
                         errore)
            && inserisci(db, QStringLiteral("Monografie Prodotti"), {"CodiceProdotto", "CodiceMonografia"}, {{1001, 1}}, errore)
            && inserisci(db, QStringLiteral("Monografie Sezioni"), {"CodiceSezione", "Descrizione"},
                         {{1, "Indicazioni"}, {2, "Posologia"}}, errore)
            && inserisci(db, QStringLiteral("Monografie Foglietti"), {"CodiceMonografia", "CodiceSezione", "NumeroLinea", "Testo"},
                         {{1, 1, 1, "Trattamento di distur-"}, {1, 1, 2, "bi immaginari."}, {1, 2, 1, "Una compressa al giorno."}},
                         errore)
            && inserisci(db, QStringLiteral("UnitaCapacitaGrammatura"),
                         {"CodiceProdotto", "PrincipioAttivo", "Unita", "QuantitaCapacita", "UMCapacita", "QuantitaGrammatura", "UMGrammatura", "Percentuale"},
                         {{1001, 1, 10, 0, "", 500, "mg", 0}}, errore);
        ok = ok && db.commit();
        // A reason already given, such as the one from inserisci with its table name, is kept; the
        // connection's last error serves only when the text is still empty.
        if (!ok && errore && errore->isEmpty())
            *errore = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}
