/*
 * Chooses the physician for a worker or a document from the role of the current user. Anyone but a
 * secretary gets his own id; for a secretary the choice falls back from the worker's physician,
 * for documents, to the one last chosen in the settings file, then to the first in the Medici
 * table. Recorded and remembered ids pass through EMedicoDelloStudio first, because their row may
 * be gone or belong to a secretary. The current user and role are globals that the login must have
 * set before.
 */
#include "core/utenti/MedicoDelPaziente.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "platform/IniFile.h"

#include <QSqlQuery>

namespace {
const QString kSezioneMedicoScelto = QStringLiteral("Impostazioni");
const QString kChiaveMedicoScelto = QStringLiteral("IDUltimoMedico");
} // namespace

bool EMedicoDelloStudio(const QSqlDatabase &db, int idMedico)
{
    // Zero means "nobody" in this code, so it is answered without a query.
    if (idMedico <= 0)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TipoUtente FROM Medici WHERE IDMedico = ?"));
    q.addBindValue(idMedico);
    // A failed query gives false just like a missing row, which sends the callers on to their next
    // choice.
    return q.exec() && q.next() && q.value(0).toInt() != tuSegretaria;
}

int MedicoPredefinitoNuovoPaziente(const QSqlDatabase &db)
{
    const int ultimo = UltimoMedicoScelto();
    if (EMedicoDelloStudio(db, ultimo))
        return ultimo;
    // The first sort key is false for a row with a surname and true for a null or blank one, and
    // false sorts first: among "", "Rossi" and "Bianchi", Bianchi is chosen. IDMedico settles
    // equal names, so the choice is repeatable.
    QSqlQuery q(db);
    // The administrator's account left without a name is the last choice:
    // a document must name somebody.
    q.prepare(QStringLiteral("SELECT IDMedico FROM Medici WHERE TipoUtente <> ?"
                             " ORDER BY COALESCE(TRIM(Cognome), '') = '', Cognome, Nome, IDMedico"));
    q.addBindValue(int(tuSegretaria));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

int MedicoNuovoPaziente(const QSqlDatabase &db)
{
    return TipoUtenteCorrente == tuSegretaria ? MedicoPredefinitoNuovoPaziente(db) : IDMedicoCorrente;
}

int UltimoMedicoScelto()
{
    return IniFile(TConfig::NomeFileIni()).leggiIntero(kSezioneMedicoScelto, kChiaveMedicoScelto, 0);
}

bool MemorizzaUltimoMedicoScelto(int idMedico, QString *errore)
{
    IniFile ini(TConfig::NomeFileIni());
    // An unchanged choice succeeds without writing the file. A missing key reads as 0, so storing
    // 0 over it writes nothing either.
    if (ini.leggiIntero(kSezioneMedicoScelto, kChiaveMedicoScelto, 0) == idMedico)
        return true;
    ini.scriviIntero(kSezioneMedicoScelto, kChiaveMedicoScelto, idMedico);
    return ini.salva(errore);
}

int MedicoDeiDocumenti(const QSqlDatabase &db, int idMedicoPaziente)
{
    // The worker's own physician is not considered here, even when he is somebody else.
    if (TipoUtenteCorrente != tuSegretaria)
        return IDMedicoCorrente;
    if (EMedicoDelloStudio(db, idMedicoPaziente))
        return idMedicoPaziente;
    return MedicoPredefinitoNuovoPaziente(db);
}

bool LeggiMedicoDelloStudio(const QSqlDatabase &db, int idMedico, QSqlRecord *medico,
                            QList<QSqlRecord> *specializzazioni)
{
    *medico = QSqlRecord();
    // Both outputs are emptied first, so an early return cannot leave data from a previous call in
    // them.
    specializzazioni->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM Medici WHERE IDMedico = ?"));
    q.addBindValue(idMedico);
    if (!q.exec() || !q.next())
        return false;
    *medico = q.record();
    QSqlQuery s(db);
    s.prepare(QStringLiteral("SELECT * FROM MediciSpecializzazione WHERE IDMedico = ? ORDER BY ID"));
    s.addBindValue(idMedico);
    // The result depends on the Medici row alone: with no specialisations, or if they cannot be
    // read, the list stays empty and the answer is still true.
    if (s.exec())
        while (s.next())
            *specializzazioni << s.record();
    return true;
}
