/*
 * Reads, adds and deletes the users kept in Medici, sets their passwords and checks a typed
 * password against a stored one. Each user read carries in letta a snapshot of his row, and
 * deletions and password changes hand that snapshot to Transazione, which uses it to notice
 * changes made elsewhere. Stored passwords may be hashes or clear text, and the prefix of the text
 * decides which check applies.
 */
#include "core/utenti/Utenti.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/Transazione.h"
#include "core/utenti/Password.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Must match the start of what HashPassword writes, final dollar sign included: a hash with
// another prefix would be taken for a clear password.
const QString kPrefissoHash = QStringLiteral("pbkdf2-sha256$");

// The user's row as stored, NULLs included.
RigaLetta rigaUtente(const QVariant &id, const QVariant &nome, const QVariant &password, const QVariant &tipo)
{
    RigaLetta letta;
    letta.tabella = QStringLiteral("Medici");
    letta.colonnaChiave = QStringLiteral("IDMedico");
    letta.chiave = id;
    letta.valori = {{QStringLiteral("UserName"), nome}, {QStringLiteral("Password"), password}, {QStringLiteral("TipoUtente"), tipo}};
    letta.descrizione = QStringLiteral("l'utente «%1»").arg(nome.toString());
    return letta;
}

Utente leggiRiga(const QSqlQuery &q)
{
    Utente u;
    // A NULL becomes 0 or an empty string in these fields, so the snapshot below takes the raw
    // variants instead and keeps NULL apart from empty.
    u.IDMedico = q.value(0).toInt();
    u.UserName = q.value(1).toString();
    u.Password = q.value(2).toString();
    u.TipoUtente = q.value(3).toInt();
    u.letta = rigaUtente(q.value(0), q.value(1), q.value(2), q.value(3));
    return u;
}
} // namespace

bool LeggiUtenti(const QSqlDatabase &db, QList<Utente> &utenti, QString *errore)
{
    utenti.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT IDMedico, UserName, Password, TipoUtente FROM Medici ORDER BY IDMedico")))
        return QueryFallita(q, errore);
    while (q.next())
        utenti << leggiRiga(q);
    return true;
}

bool LeggiUtente(const QSqlDatabase &db, int idMedico, Utente &utente, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT IDMedico, UserName, Password, TipoUtente FROM Medici WHERE IDMedico = :id"));
    q.bindValue(QStringLiteral(":id"), idMedico);
    if (!q.exec())
        return QueryFallita(q, errore);
    if (!q.next()) {
        // The cleared text is how the caller tells a missing user from a failed query; utente is
        // left as it was.
        if (errore)
            errore->clear();
        return false;
    }
    utente = leggiRiga(q);
    return true;
}

bool CreaAmministratorePredefinito(const QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    // The test for an empty table and the insert are one statement, so no other workstation can
    // add a row between the two.
    q.prepare(QStringLiteral("INSERT INTO Medici (UserName, Password, TipoUtente) "
                             "SELECT :nome, :password, :tipo WHERE NOT EXISTS (SELECT 1 FROM Medici)"));
    q.bindValue(QStringLiteral(":nome"), kUtenteAmministratorePredefinito);
    q.bindValue(QStringLiteral(":password"), HashPassword(kPasswordAmministratorePredefinita));
    q.bindValue(QStringLiteral(":tipo"), int(tuAmministratore));
    return EseguiScrittura(db, q, errore);
}

bool ScriviModificheUtenti(const QSqlDatabase &db, const QList<Utente> &eliminati, QList<Utente> &aggiunti,
                           QString *errore, bool *modificataAltrove)
{
    if (modificataAltrove)
        *modificataAltrove = false;
    QSqlDatabase cn = db;
    Transazione t(cn);
    if (!t.inizia(errore))
        return false;
    const auto annulla = [&](const QString &testo) { return t.fallisci(testo, errore); };

    for (const Utente &u : eliminati) {
        if (!t.cancellaRiga(u.letta, errore)) {
            if (modificataAltrove)
                *modificataAltrove = t.modificataAltrove();
            return false;
        }
    }

    // Filled in the order of aggiunti, so that nuoviId[i] belongs to aggiunti[i] once the
    // transaction is confirmed.
    QList<int> nuoviId;
    QSqlQuery inserisci(cn);
    inserisci.prepare(QStringLiteral("INSERT INTO Medici (UserName, Password, TipoUtente) VALUES (:nome, :password, :tipo)"));
    for (const Utente &u : aggiunti) {
        inserisci.bindValue(QStringLiteral(":nome"), u.UserName);
        // Written as it stands: no hashing happens here, so the caller passes the text meant for
        // the column.
        inserisci.bindValue(QStringLiteral(":password"), u.Password);
        inserisci.bindValue(QStringLiteral(":tipo"), u.TipoUtente);
        if (!inserisci.exec())
            return annulla(inserisci.lastError().text());
        nuoviId << inserisci.lastInsertId().toInt();
    }

    if (!t.conferma(errore))
        return false;
    // Only now: a failed write must leave the pending rows as they were.
    for (int i = 0; i < aggiunti.size(); ++i) {
        Utente &u = aggiunti[i];
        u.IDMedico = nuoviId[i];
        // The snapshot is rebuilt from the values just written, so the user can be deleted or
        // given a new password without being read again.
        u.letta = rigaUtente(u.IDMedico, u.UserName, u.Password, u.TipoUtente);
    }
    return true;
}

bool ImpostaPasswordUtente(const QSqlDatabase &db, const Utente &utente, const QString &password, QString *errore,
                           bool *modificataAltrove)
{
    if (modificataAltrove)
        *modificataAltrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // utente is not updated, so its snapshot still holds the old password: read the user again
    // before another change to the same row.
    if (!t.aggiornaRiga(utente.letta, {{QStringLiteral("Password"), HashPassword(password)}}, errore)) {
        if (modificataAltrove)
            *modificataAltrove = t.modificataAltrove();
        return false;
    }
    return t.conferma(errore);
}

bool PasswordInChiaro(const QString &memorizzata)
{
    return !memorizzata.startsWith(kPrefissoHash);
}

bool PasswordCorrisponde(const QString &digitata, const QString &memorizzata)
{
    // Must come first: an empty text lacks the hash prefix, so it would count as a clear password
    // and match an empty typed one.
    if (memorizzata.isEmpty())
        return false;
    if (PasswordInChiaro(memorizzata))
        return digitata == memorizzata;
    return VerificaPassword(digitata, memorizzata);
}
