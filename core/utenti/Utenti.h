#pragma once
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
};

// The users in the order they were created.
bool LeggiUtenti(const QSqlDatabase &db, QList<Utente> &utenti, QString *errore = nullptr);
// False, with an empty errore, when there is no such user.
bool LeggiUtente(const QSqlDatabase &db, int idMedico, Utente &utente, QString *errore = nullptr);

// Adds the administrator with the default password when the table has no
// row at all. Two workstations starting together on a new archive still
// leave one administrator only.
bool CreaAmministratorePredefinito(const QSqlDatabase &db, QString *errore = nullptr);

// Writes the deletions and the additions (rows with IDMedico 0) in one
// transaction: all of them or none. On success the added rows get their
// IDMedico.
bool ScriviModificheUtenti(const QSqlDatabase &db, const QList<int> &eliminati, QList<Utente> &aggiunti,
                           QString *errore = nullptr);

// Stores the salted hash of password as the user's password.
bool ImpostaPasswordUtente(const QSqlDatabase &db, int idMedico, const QString &password, QString *errore = nullptr);

// Older archives kept passwords in clear: anything not in our hash format is
// such a password.
bool PasswordInChiaro(const QString &memorizzata);
// The typed password against the stored one: the hash is verified, a clear
// password compared exactly. An empty stored password never matches.
bool PasswordCorrisponde(const QString &digitata, const QString &memorizzata);
