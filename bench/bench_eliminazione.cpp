// How long deleting one patient takes on a large archive: every row of his
// goes, in every table that holds patient rows, in one transaction.
//
// Builds a temporary archive of patients, each with about thirty rows over
// the patient tables (phones, photo, appointments, diary, current problems,
// remote history and its note), then deletes patients picked at random
// through the routine the patient list uses, and prints the median time.
//
// Usage: bench_eliminazione [number of patients]   (default 100000)

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "record/pazienti/Pazienti.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace {

// The median has to stay strictly below this many milliseconds; the comparison decides the exit
// code between 0 and 1.
const double kObiettivoMs = 50.0;
// An odd count leaves one middle measurement for the median. It is also the smallest archive main
// accepts, because that many different patients have to be found.
const int kEliminazioni = 101;

// Rows of each patient, table by table: with his own row and the note of
// his remote history, thirty-one.
const int kTelefoni = 2;
const int kFoto = 1;
const int kAppuntamenti = 5;
const int kDiario = 15;
const int kProblemi = 4;
const int kAnamnesi = 2;  // and one note

// One prepared insert run many times, in the caller's transaction.
struct Inserimento {
    QSqlQuery q;
    // The statement is prepared once, here, and stays in the object, so the loop over the patients
    // only binds and runs it.
    Inserimento(QSqlDatabase db, const QString &sql) : q(db) { q.prepare(sql); }
    bool esegui(const QVariantList &valori, QString *errore)
    {
        // Values go to the placeholders by position, so the list must follow the column order of
        // the INSERT. After a run, binding starts again from the first placeholder.
        for (const QVariant &v : valori)
            q.addBindValue(v);
        if (q.exec())
            return true;
        *errore = q.lastError().text();
        return false;
    }
};

// Gives the patients the ids from 1 to quanti without gaps, which is what lets main draw ids from
// that range. The first insert that fails stops everything, leaves its text in errore and rolls
// the transaction back.
bool riempiArchivio(int quanti, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // The fixed seed makes two runs with the same number of patients build the same rows.
    std::mt19937 caso(20260615);
    // One transaction for the whole filling: with 100000 patients there are 3.1 million inserts,
    // and a commit for each would take far longer than the rows themselves.
    db.transaction();
    Inserimento anagrafica(db, QStringLiteral("INSERT INTO Anagrafica (IDPaziente, Cognome, Nome, data_nascita,"
                                              " ASL_codice_fiscale, IDMedico, TDP) VALUES (?, ?, ?, ?, ?, 1, 1)"));
    Inserimento telefono(db, QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero) VALUES (?, 1, ?)"));
    Inserimento foto(db, QStringLiteral("INSERT INTO Foto (IDPaziente) VALUES (?)"));
    Inserimento appuntamento(db, QStringLiteral("INSERT INTO Appuntamenti (IDPaziente, Inizio, Fine, Titolo)"
                                                " VALUES (?, ?, ?, 'Visita')"));
    Inserimento diario(db, QStringLiteral("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento,"
                                          " IDRecordEvento) VALUES (?, ?, 'Visita periodica', ?, ?)"));
    Inserimento problema(db, QStringLiteral("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, DataInsorgenza)"
                                            " VALUES (?, ?, ?)"));
    Inserimento anamnesi(db, QStringLiteral("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, Diagnosi) VALUES (?, ?, 'x')"));
    Inserimento nota(db, QStringLiteral("INSERT INTO AnamnesiRemotaNote (IDPaziente, Nota) VALUES (?, 'Nessuna nota')"));
    const QDate primo(2015, 1, 1);
    for (int id = 1; id <= quanti; ++id) {
        // One day per patient, from 2015-01-01 to 2025-12-13 (offset 3999), shared by his
        // appointments, diary and problems.
        const QString data = primo.addDays(int(caso() % 4000)).toString(QStringLiteral("yyyy-MM-dd"));
        // The number is padded to 14 digits, so the code has 16 characters and differs for each
        // patient: id 42 gives CF00000000000042.
        bool ok = anagrafica.esegui({id, QStringLiteral("Cognome%1").arg(id), QStringLiteral("Nome"),
                                     QStringLiteral("1970-01-01"), QStringLiteral("CF%1").arg(id, 14, 10, QLatin1Char('0'))},
                                    errore);
        // With ok in the condition, this loop and those below are skipped after a failure, so
        // errore keeps the text of the insert that failed.
        for (int i = 0; ok && i < kTelefoni; ++i)
            ok = telefono.esegui({id, QString::number(3000000000u + caso() % 100000000u)}, errore);
        for (int i = 0; ok && i < kFoto; ++i)
            ok = foto.esegui({id}, errore);
        for (int i = 0; ok && i < kAppuntamenti; ++i)
            ok = appuntamento.esegui({id, data + QStringLiteral(" 09:00:00"), data + QStringLiteral(" 09:30:00")}, errore);
        // The last value differs on every diary row: patient 1 gets 15 to 29, patient 2 gets 30 to
        // 44.
        for (int i = 0; ok && i < kDiario; ++i)
            ok = diario.esegui({id, data, int(caso() % 6) + 1, id * kDiario + i}, errore);
        for (int i = 0; ok && i < kProblemi; ++i)
            ok = problema.esegui({id, int(caso() % 10000) + 1, data}, errore);
        for (int i = 0; ok && i < kAnamnesi; ++i)
            ok = anamnesi.esegui({id, int(caso() % 10000) + 1}, errore);
        ok = ok && nota.esegui({id}, errore);
        if (!ok) {
            db.rollback();
            return false;
        }
    }
    return ConcludiRiempimentoPazienti(db, errore);
}

// The patient as the list shows him.
bool leggiPaziente(int id, PazienteMostrato *p)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // In SQLite joining NULL to a text gives NULL, so without COALESCE a missing first name would
    // blank the surname too.
    q.prepare(QStringLiteral("SELECT COALESCE(Cognome, '') || ' ' || COALESCE(Nome, ''), data_nascita,"
                             " ASL_codice_fiscale FROM Anagrafica WHERE IDPaziente = ?"));
    q.addBindValue(id);
    // A failed query and an id without a row both give false, and p is left as it was.
    if (!q.exec() || !q.next())
        return false;
    p->IDPaziente = id;
    p->Nominativo = q.value(0).toString();
    p->DataNascita = q.value(1);
    p->CodiceFiscale = q.value(2);
    return true;
}

// Adds up what is left of the patient in the eight tables that riempiArchivio fills. A failed
// query gives -1, not 0, so that the caller cannot take it for a complete deletion. A table added
// to the filling has to be added here too.
int righeRimaste(int id)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = :id)"
        " + (SELECT COUNT(*) FROM AnagraficaTelefono WHERE IDPaziente = :id)"
        " + (SELECT COUNT(*) FROM Foto WHERE IDPaziente = :id)"
        " + (SELECT COUNT(*) FROM Appuntamenti WHERE IDPaziente = :id)"
        " + (SELECT COUNT(*) FROM \"Diario Clinico\" WHERE IDPaziente = :id)"
        " + (SELECT COUNT(*) FROM \"Problemi Correnti\" WHERE IDPaziente = :id)"
        " + (SELECT COUNT(*) FROM AnamnesiRemota WHERE IDPaziente = :id)"
        " + (SELECT COUNT(*) FROM AnamnesiRemotaNote WHERE IDPaziente = :id)"));
    // The same named placeholder appears eight times and is bound once.
    q.bindValue(QStringLiteral(":id"), id);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// Exit code 0 means the target was met, 1 that it was missed, 2 that the measurement could not be
// made.
int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    // A text that is not a number becomes 0 and is turned away by the check below.
    const int quanti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // With fewer patients than deletions the loop that draws different ids would never end.
    if (quanti < kEliminazioni) {
        std::fprintf(stderr, "servono almeno %d pazienti\n", kEliminazioni);
        return 2;
    }
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;

    QElapsedTimer t;
    t.start();
    if (!riempiArchivio(quanti, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    // 2 + 1 + 5 + 15 + 4 + 2 and the last 2, his own row and the note: 31.
    const int righePerPaziente = kTelefoni + kFoto + kAppuntamenti + kDiario + kProblemi + kAnamnesi + 2;
    std::printf("Archivio: %d pazienti, %d righe ciascuno, creati in %.1f s\n", quanti, righePerPaziente,
                t.elapsed() / 1000.0);

    std::mt19937 caso(42);
    // The set drops ids drawn twice, since a patient already deleted would not be found again. It
    // also means the deletions run in ascending order of id.
    std::set<int> scelti;
    while (int(scelti.size()) < kEliminazioni)
        scelti.insert(std::uniform_int_distribution<int>(1, quanti)(caso));
    std::vector<double> tempi;
    for (int id : scelti) {
        PazienteMostrato p;
        // Read before the clock starts, so that the time is that of EliminaPaziente alone.
        if (!leggiPaziente(id, &p)) {
            std::fprintf(stderr, "paziente %d non trovato\n", id);
            return 2;
        }
        QElapsedTimer c;
        c.start();
        const bool ok = EliminaPaziente(frmDatiStile->cnCartellaClinica(), p, &errore);
        tempi.push_back(c.nsecsElapsed() / 1e6);
        // A true result is not enough: the rows are counted as well, after the time has been taken
        // so that the counting does not weigh on it.
        if (!ok || righeRimaste(id) != 0) {
            std::fprintf(stderr, "eliminazione del paziente %d non riuscita: %s\n", id, qPrintable(errore));
            return 2;
        }
    }
    const double m = mediana(tempi);
    const bool entroObiettivo = m < kObiettivoMs;
    std::printf("\nEliminazione di un paziente (mediana di %d, tutte le sue righe in una transazione): %.2f ms\n",
                kEliminazioni, m);
    std::printf("Obiettivo: eliminazione < %.0f ms %s\n", kObiettivoMs,
                entroObiettivo ? "rispettato" : "NON rispettato");
    RegistraMisura("eliminazione di un paziente (mediana)", Formatta("%.2f ms", m), Formatta("< %.0f ms", kObiettivoMs),
                   entroObiettivo);

    return entroObiettivo ? 0 : 1;
}
