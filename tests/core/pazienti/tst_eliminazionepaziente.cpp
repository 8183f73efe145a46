/*
 * Exercises the deletion of a patient against a SQLite archive opened again for each test. The
 * tables to empty come from TabellePaziente() and their columns and indexes from the schema, so a
 * newly declared table is filled, deleted and checked without touching these tests. The usual path
 * is riempi for patients 1 and 2, elimina for one of them, then righePaziente to count what is
 * left of each. Everything goes through the connection held by the global frmDatiStile, which has
 * to stay alive from init to cleanup.
 */
#include "core/archivi/DatiStile.h"
#include "core/archivi/RigaLetta.h"
#include "core/archivi/Transazione.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "platform/SqliteItaliano.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Asks the global at each call instead of keeping a handle, because cleanup deletes frmDatiStile
// after each test.
QSqlDatabase archivio()
{
    return frmDatiStile->cnCartellaClinica();
}

// The sqlite_% filter drops SQLite's own tables, such as sqlite_sequence, which exists as soon as
// a table uses AUTOINCREMENT.
QStringList tabelleArchivio()
{
    QStringList r;
    QSqlQuery q(archivio());
    q.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (q.next())
        r << q.value(0).toString();
    return r;
}

struct Colonna {
    QString nome;
    bool obbligatoria = false;  // NOT NULL without a default
    bool chiavePrimaria = false;
};

// Fields 1, 3, 4 and 5 of table_info are the name, the NOT NULL flag, the default and the key
// position. A column declared NOT NULL DEFAULT 0 is therefore not obbligatoria, and a table that
// does not exist gives an empty list.
QList<Colonna> colonne(const QString &tabella)
{
    QList<Colonna> r;
    QSqlQuery q(archivio());
    q.exec("PRAGMA table_info(" + IdentificatoreSql(tabella) + ")");
    while (q.next())
        r.append({q.value(1).toString(), q.value(3).toBool() && q.value(4).isNull(), q.value(5).toInt() > 0});
    return r;
}

// The first columns of each index of the table, and whether it is unique.
QList<QPair<QStringList, bool>> indici(const QString &tabella)
{
    QList<QPair<QStringList, bool>> r;
    QSqlQuery q(archivio());
    q.exec("PRAGMA index_list(" + IdentificatoreSql(tabella) + ")");
    // The names are read to the end first because q is reused below: running index_info on it
    // discards the index_list result.
    QList<QPair<QString, bool>> nomi;
    while (q.next())
        nomi.append({q.value(1).toString(), q.value(2).toBool()});
    for (const auto &[nome, unico] : nomi) {
        QStringList c;
        q.exec("PRAGMA index_info(" + IdentificatoreSql(nome) + ")");
        while (q.next())
            c << q.value(2).toString();
        r.append({c, unico});
    }
    return r;
}

// Tells riempi whether a second row with the same key value would be refused. The primary key is
// looked up among the columns because an INTEGER PRIMARY KEY has no entry in index_list. A unique
// index on patient and vaccine does not count: its list has two names, and two rows with different
// vaccines can coexist.
bool unaSolaRigaPerChiave(const TabellaPaziente &t)
{
    for (const Colonna &c : colonne(t.tabella))
        if (c.nome == t.colonna && c.chiavePrimaria)
            return true;
    for (const auto &[c, unico] : indici(t.tabella))
        if (unico && c == QStringList{t.colonna})
            return true;
    return false;
}

// Adds a row to the table with its key column set to valore and every other
// column that must have one given a plain value, a different one each time
// so that a patient's rows stay apart under a unique index (one vaccination
// per patient and vaccine).
bool aggiungiRiga(const QString &tabella, const QString &colonnaChiave, const QVariant &valore, QString *errore)
{
    // Static, so the numbers keep growing across calls and tables and no two filler values are
    // equal.
    static int progressivo = 0;
    QStringList nomi{IdentificatoreSql(colonnaChiave)}, segnaposti{"?"};
    QVariantList valori{valore};
    // Nullable columns and those with a default are left out, and so is the primary key, which
    // SQLite assigns by itself when it is an INTEGER one. For "Dosi Prova" only IDVaccinazione is
    // inserted and ID is generated. When the key column is itself the primary key, as for a
    // patient's own row, it is already in the lists with the value asked for.
    for (const Colonna &c : colonne(tabella))
        if (c.obbligatoria && !c.chiavePrimaria && c.nome != colonnaChiave) {
            nomi << IdentificatoreSql(c.nome);
            segnaposti << "?";
            valori << ++progressivo;
        }
    QSqlQuery q(archivio());
    q.prepare("INSERT INTO " + IdentificatoreSql(tabella) + " (" + nomi.join(", ") + ") VALUES ("
              + segnaposti.join(", ") + ")");
    // Binding is positional: names, placeholders and values have to grow together in the loop
    // above.
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!q.exec()) {
        *errore = tabella + ": " + q.lastError().text();
        return false;
    }
    return true;
}

// The pointer refers to an element of the list passed in, so that list must outlive it and stay
// unchanged. A name that is not declared gives null.
const TabellaPaziente *cerca(const QList<TabellaPaziente> &tabelle, const QString &nome)
{
    for (const auto &t : tabelle)
        if (t.tabella == nome)
            return &t;
    return nullptr;
}

// The values of colonna in the patient's rows of the table, followed up the
// chain of the tables it hangs off.
QVariantList valoriPaziente(const QList<TabellaPaziente> &tabelle, const TabellaPaziente &t, const QString &colonna,
                            int idPaziente)
{
    QVariantList r;
    QSqlQuery q(archivio());
    // The end of the recursion: a table with no mother carries the patient's id in its own key
    // column.
    if (t.tabellaMadre.isEmpty()) {
        q.prepare("SELECT " + IdentificatoreSql(colonna) + " FROM " + IdentificatoreSql(t.tabella) + " WHERE "
                  + IdentificatoreSql(t.colonna) + " = ?");
        q.addBindValue(idPaziente);
        q.exec();
        while (q.next())
            r << q.value(0);
        return r;
    }
    // A child is reached through its mother's values. For "Reazioni Prova" this asks for the ID of
    // the patient's "Dosi Prova", which in turn asks for the ID of his "Vaccinazioni Prova". The
    // mother has to be in tabelle, since the result of cerca is dereferenced. With no mother rows
    // the loop does not run and the list is empty.
    for (const QVariant &m : valoriPaziente(tabelle, *cerca(tabelle, t.tabellaMadre), t.colonnaMadre, idPaziente)) {
        q.prepare("SELECT " + IdentificatoreSql(colonna) + " FROM " + IdentificatoreSql(t.tabella) + " WHERE "
                  + IdentificatoreSql(t.colonna) + " = ?");
        q.addBindValue(m);
        q.exec();
        while (q.next())
            r << q.value(0);
    }
    return r;
}

// Reads the key column because it yields one value per row. Children are found through their
// mothers, so once a mother row is gone the rows left under it are no longer counted.
int righePaziente(const QList<TabellaPaziente> &tabelle, const TabellaPaziente &t, int idPaziente)
{
    return int(valoriPaziente(tabelle, t, t.colonna, idPaziente).size());
}

// Every declared table gets rows of both patients: two each where the key
// allows, the tables hanging off others two for each row they hang off,
// mothers filled before their children.
bool riempi(const QList<int> &pazienti, QString *errore)
{
    // TabellePaziente() gives the order of deletion, children first; reversed, it is the order of
    // insertion, and each mother has rows by the time its children look for them.
    QList<TabellaPaziente> tabelle = TabellePaziente();
    std::reverse(tabelle.begin(), tabelle.end());
    for (const TabellaPaziente &t : tabelle) {
        for (int id : pazienti) {
            if (t.tabellaMadre.isEmpty()) {
                const int n = unaSolaRigaPerChiave(t) ? 1 : 2;
                for (int i = 0; i < n; ++i)
                    if (!aggiungiRiga(t.tabella, t.colonna, id, errore))
                        return false;
                continue;
            }
            const auto madri = valoriPaziente(tabelle, *cerca(tabelle, t.tabellaMadre), t.colonnaMadre, id);
            // Without this check a child table would stay empty and a later count of zero would
            // prove nothing.
            if (madri.isEmpty()) {
                *errore = t.tabella + ": nessuna riga madre";
                return false;
            }
            // Two rows per mother row make the numbers double at each level: 2 vaccinations, 4
            // doses and 8 reactions for each patient.
            for (const QVariant &m : madri)
                for (int i = 0; i < 2; ++i)
                    if (!aggiungiRiga(t.tabella, t.colonna, m, errore))
                        return false;
        }
    }
    return true;
}

// The chain stops at the first failure, so conferma is reached only after all the rows have gone;
// otherwise t is destroyed unconfirmed. With anagrafica left null, no earlier reading of the
// patient's row is handed over for comparison.
bool elimina(int idPaziente, QString *errore, const RigaLetta *anagrafica = nullptr)
{
    QSqlDatabase db = archivio();
    Transazione t(db);
    return t.inizia(errore) && EliminaRighePaziente(db, idPaziente, t, errore, anagrafica) && t.conferma(errore);
}
} // namespace

// Qt Test runs the slots in the order of declaration, with init and cleanup around each one and
// around each data row. riempi inserts patients 1 and 2 with fixed ids, so each run needs an
// archive that does not hold them yet.
class TestEliminazionePaziente : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ogniTabellaConIlPazienteDichiarata();
    void tabelleDichiarateIndicizzate();
    void ordine();
    void eliminaOgniRiga_data();
    void eliminaOgniRiga();
    void tuttoONiente();
    void anagraficaCambiataAltrove();
    // Declares tables of its own: the last to run.
    void tabelleDipendenti();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestEliminazionePaziente::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

// frmDatiStile goes before the environment that opened the archive, and is set to null so that
// nothing reaches the deleted object between two tests.
void TestEliminazionePaziente::cleanup()
{
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// A table added later with the patient's key and forgotten in the
// declarations would keep the rows of deleted patients.
void TestEliminazionePaziente::ogniTabellaConIlPazienteDichiarata()
{
    const auto dichiarate = TabellePaziente();
    const QStringList tabelle = tabelleArchivio();
    // Guards against an empty list, which would let the loop below pass without checking a single
    // table.
    QVERIFY(tabelle.contains("Anagrafica"));
    for (const QString &t : tabelle) {
        // SQLite ignores case in column names, so a column spelled idpaziente counts as well.
        bool conPaziente = false;
        for (const Colonna &c : colonne(t))
            conPaziente |= c.nome.compare("IDPaziente", Qt::CaseInsensitive) == 0;
        if (conPaziente)
            QVERIFY2(cerca(dichiarate, t), qPrintable(t + " ha la colonna IDPaziente ma non è dichiarata"));
    }
    // And every declaration names a table and column of the archive.
    for (const TabellaPaziente &t : dichiarate) {
        QVERIFY2(tabelle.contains(t.tabella), qPrintable(t.tabella));
        // Here the spelling must match exactly, because the other helpers compare column names
        // with ==.
        bool trovata = false;
        for (const Colonna &c : colonne(t.tabella))
            trovata |= c.nome == t.colonna;
        QVERIFY2(trovata, qPrintable(t.tabella + "." + t.colonna));
    }
}

// One deletion reads each table by the patient's key: an index must lead
// with it, or each deletion reads the whole table.
void TestEliminazionePaziente::tabelleDichiarateIndicizzate()
{
    for (const TabellaPaziente &t : TabellePaziente()) {
        // The primary key is accepted apart from the indexes, for the INTEGER case that index_list
        // does not show. An index on the key followed by other columns passes; one with the key in
        // second place does not.
        bool indicizzata = false;
        for (const Colonna &c : colonne(t.tabella))
            indicizzata |= c.nome == t.colonna && c.chiavePrimaria;
        for (const auto &[c, unico] : indici(t.tabella))
            indicizzata |= !c.isEmpty() && c.constFirst() == t.colonna;
        QVERIFY2(indicizzata, qPrintable(t.tabella + " senza indice su " + t.colonna));
    }
}

void TestEliminazionePaziente::ordine()
{
    const auto tabelle = TabellePaziente();
    // constLast() below needs a list that is not empty.
    QVERIFY(!tabelle.isEmpty());
    QCOMPARE(tabelle.constLast().tabella, QStringLiteral("Anagrafica"));
    QVERIFY(tabelle.constLast().anagrafica);
    QStringList nomi;
    for (const auto &t : tabelle)
        nomi << t.tabella;
    for (const char *t : {"AnagraficaTelefono", "Foto", "Appuntamenti", "Diario Clinico", "Problemi Correnti",
                          "AnamnesiRemota", "AnamnesiRemotaNote"})
        QVERIFY2(nomi.contains(t), t);
    // Invoices must stay out of the declarations: a declared table loses its rows together with
    // the patient.
    QVERIFY(!nomi.contains("Fatture") && !nomi.contains("Voci in Fattura"));
}

// Both directions are tried, so a deletion that took the first patient whatever the id would fail
// on the second row.
void TestEliminazionePaziente::eliminaOgniRiga_data()
{
    QTest::addColumn<int>("eliminato");
    QTest::addColumn<int>("rimasto");
    QTest::newRow("il primo") << 1 << 2;
    QTest::newRow("il secondo") << 2 << 1;
}

void TestEliminazionePaziente::eliminaOgniRiga()
{
    QFETCH(int, eliminato);
    QFETCH(int, rimasto);
    QString errore;
    QVERIFY2(riempi({1, 2}, &errore), qPrintable(errore));
    const auto tabelle = TabellePaziente();
    QMap<QString, int> prima;
    // The rows to delete must exist beforehand, or the zeros checked afterwards would be
    // meaningless. The other patient's counts are kept by table for comparison.
    for (const auto &t : tabelle) {
        QVERIFY2(righePaziente(tabelle, t, eliminato) > 0, qPrintable(t.tabella));
        prima[t.tabella] = righePaziente(tabelle, t, rimasto);
    }

    QVERIFY2(elimina(eliminato, &errore), qPrintable(errore));
    for (const auto &t : tabelle) {
        QCOMPARE(righePaziente(tabelle, t, eliminato), 0);
        QCOMPARE(righePaziente(tabelle, t, rimasto), prima.value(t.tabella));
    }
}

// A deletion that fails at its last row writes nothing.
void TestEliminazionePaziente::tuttoONiente()
{
    QString errore;
    QVERIFY2(riempi({1, 2}, &errore), qPrintable(errore));
    const auto tabelle = TabellePaziente();
    QSqlQuery q(archivio());
    // The trigger sits on Anagrafica, the last table in the order, so the other deletions have
    // already run inside the transaction when ABORT stops this one. Being TEMP, it belongs to this
    // connection and is not stored in the archive.
    QVERIFY2(q.exec("CREATE TEMP TRIGGER blocca BEFORE DELETE ON main.Anagrafica BEGIN SELECT RAISE(ABORT, 'bloccato'); END"),
             qPrintable(q.lastError().text()));
    QVERIFY(!elimina(1, &errore));
    QVERIFY2(errore.contains("bloccato"), qPrintable(errore));
    for (const auto &t : tabelle)
        QVERIFY2(righePaziente(tabelle, t, 1) > 0, qPrintable(t.tabella));
    // SQLite refuses a rollback when no transaction is active, so false here shows that elimina
    // has already closed its own.
    QVERIFY(!archivio().rollback());  // nothing left open
}

// The patient's own row goes only while it holds what the caller read;
// otherwise nothing of his goes.
void TestEliminazionePaziente::anagraficaCambiataAltrove()
{
    QString errore;
    QVERIFY2(riempi({1, 2}, &errore), qPrintable(errore));
    QSqlQuery q(archivio());
    QVERIFY(q.exec("UPDATE Anagrafica SET Cognome = 'Rossi' WHERE IDPaziente = 1"));
    RigaLetta letta;
    bool trovata = false;
    QVERIFY2(LeggiRiga(archivio(), "Anagrafica", "IDPaziente", 1, {"Cognome"}, &letta, &trovata, &errore),
             qPrintable(errore));
    QVERIFY(trovata);
    letta.descrizione = "il paziente «Rossi»";
    // Plays the part of another user: letta still says Rossi while the row now says Bianchi.
    QVERIFY(q.exec("UPDATE Anagrafica SET Cognome = 'Bianchi' WHERE IDPaziente = 1"));

    QSqlDatabase db = archivio();
    {
        // Written out instead of calling elimina, because t must still exist to be asked for
        // modificataAltrove(). The inner block then ends the transaction before the counts and
        // before elimina opens another on the same connection.
        Transazione t(db);
        QVERIFY(t.inizia(&errore));
        QVERIFY(!EliminaRighePaziente(db, 1, t, &errore, &letta));
        QVERIFY(t.modificataAltrove());
    }
    const auto tabelle = TabellePaziente();
    for (const auto &t : tabelle)
        QVERIFY2(righePaziente(tabelle, t, 1) > 0, qPrintable(t.tabella));

    // With the surname put back, the same reading matches again and the deletion goes through:
    // what counts is the content, not whether the row was written in between.
    QVERIFY(q.exec("UPDATE Anagrafica SET Cognome = 'Rossi' WHERE IDPaziente = 1"));
    QVERIFY2(elimina(1, &errore, &letta), qPrintable(errore));
    for (const auto &t : tabelle)
        QCOMPARE(righePaziente(tabelle, t, 1), 0);
}

// Rows hanging off other rows of the patient (two levels down) go before
// the rows they hang off, whatever the order of the declarations.
void TestEliminazionePaziente::tabelleDipendenti()
{
    QSqlQuery q(archivio());
    QVERIFY(q.exec("CREATE TABLE \"Dosi Prova\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDVaccinazione INTEGER NOT NULL)"));
    QVERIFY(q.exec("CREATE TABLE \"Reazioni Prova\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDDose INTEGER NOT NULL)"));
    QVERIFY(q.exec("CREATE TABLE \"Vaccinazioni Prova\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL)"));
    // Declared from the grandchild up, so the order checked below cannot come from the order of
    // registration. The declarations outlast this archive, whose extra tables go with it, and a
    // test running afterwards would look for tables it does not have.
    RegistraTabellaDipendente("Reazioni Prova", "IDDose", "Dosi Prova", "ID");
    RegistraTabellaDipendente("Dosi Prova", "IDVaccinazione", "Vaccinazioni Prova", "ID");
    RegistraTabellaPaziente("Vaccinazioni Prova");

    const auto tabelle = TabellePaziente();
    QStringList nomi;
    for (const auto &t : tabelle)
        nomi << t.tabella;
    QVERIFY(nomi.indexOf("Reazioni Prova") < nomi.indexOf("Dosi Prova"));
    QVERIFY(nomi.indexOf("Dosi Prova") < nomi.indexOf("Vaccinazioni Prova"));

    QString errore;
    QVERIFY2(riempi({1, 2}, &errore), qPrintable(errore));
    const auto *reazioni = cerca(tabelle, "Reazioni Prova");
    // Two vaccinations, two doses for each and two reactions for each dose: 2 x 2 x 2 = 8.
    QCOMPARE(righePaziente(tabelle, *reazioni, 1), 8);
    QVERIFY2(elimina(1, &errore), qPrintable(errore));
    for (const auto &t : tabelle) {
        QCOMPARE(righePaziente(tabelle, t, 1), 0);
        QVERIFY2(righePaziente(tabelle, t, 2) > 0, qPrintable(t.tabella));
    }
    // Counts the tables directly, since righePaziente cannot see rows whose mother is gone. Of 16
    // reactions and 8 doses, exactly patient 2's 8 and 4 must remain; orphans of patient 1 would
    // raise the totals.
    QVERIFY(q.exec("SELECT (SELECT COUNT(*) FROM \"Reazioni Prova\"), (SELECT COUNT(*) FROM \"Dosi Prova\")") && q.next());
    QCOMPARE(q.value(0).toInt(), 8);
    QCOMPARE(q.value(1).toInt(), 4);
}

QTEST_MAIN(TestEliminazionePaziente)
#include "tst_eliminazionepaziente.moc"
