#pragma once
#include <QString>

// Passwords are never stored in clear: the column holds
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
QString HashPassword(const QString &password);
bool VerificaPassword(const QString &password, const QString &memorizzata);
// The password of the account created on an empty archive.
extern const QString kPasswordAmministratorePredefinita;   // "tulimbek"
extern const QString kUtenteAmministratorePredefinito;     // "Amministratore"
