#pragma once
#include "core/archivi/RigaLetta.h"
#include "core/avvio/Globali.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The users of the program are rows of the physicians' table; these are the
// fields the login and the users window work with.
struct Utente {
    int IDMedico = 0;           // 0 for a user not written yet
    QString UserName;
    QString Password;           // as stored: a salted hash, or clear text in older archives
    int TipoUtente = tuMedico;
    // The row as read (empty for a user not written yet): deleting the user
    // or storing his password writes only while the row still holds it.
    RigaLetta letta;
};

// The users in the order they were created.
bool LeggiUtenti(const QSqlDatabase &db, QList<Utente> &utenti, QString *errore = nullptr);
// False, with an empty errore, when there is no such user.
bool LeggiUtente(const QSqlDatabase &db, int idMedico, Utente &utente, QString *errore = nullptr);

// Adds the administrator with the default password when the table has no
// row at all. Two workstations starting together on a new archive still
// leave one administrator only.
bool CreaAmministratorePredefinito(const QSqlDatabase &db, QString *errore = nullptr);

// Writes the deletions (users as they were read) and the additions (rows
// with IDMedico 0) in one transaction: all of them or none. On success the
// added rows get their IDMedico. A user another workstation changed or
// deleted since he was read refuses the whole write: *modificataAltrove
// true, errore naming him.
bool ScriviModificheUtenti(const QSqlDatabase &db, const QList<Utente> &eliminati, QList<Utente> &aggiunti,
                           QString *errore = nullptr, bool *modificataAltrove = nullptr);

// Stores the salted hash of password as the password of the user as read;
// refused in the same way when his row changed since.
bool ImpostaPasswordUtente(const QSqlDatabase &db, const Utente &utente, const QString &password,
                           QString *errore = nullptr, bool *modificataAltrove = nullptr);

// Older archives kept passwords in clear: anything not in our hash format is
// such a password.
bool PasswordInChiaro(const QString &memorizzata);
// The typed password against the stored one: the hash is verified, a clear
// password compared exactly. An empty stored password never matches.
bool PasswordCorrisponde(const QString &digitata, const QString &memorizzata);
