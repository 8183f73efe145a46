#pragma once
#include <QString>

// The maker's update web service: one SOAP 1.1 operation, UrlUpdateFile
// (document/literal, UTF-8), which tells a program and version whether a
// newer setup program exists and where to fetch it.

struct ImpostazioniAggiornamento {
    // The service's address; empty: the maker's site +
    // "/UsersServices/UsersServices.asmx" (or the ini file's setting).
    QString indirizzo;
    // The service's XML namespace; empty: the ini file's setting or the
    // maker's own.
    QString spazioNomi;
    // The service call as a whole may take this long.
    int limiteChiamataMs = 30000;
    // A download that receives nothing for this long has failed.
    int attesaTrasferimentoMs = 30000;
};
// The settings in force; tests and the ini file may change them. The ini
// file of the edition may name both in its section [Aggiornamento] under
// the keys "Indirizzo" and "Namespace".
ImpostazioniAggiornamento &ImpostazioniAggiornamenti();
QString IndirizzoServizioAggiornamenti();
QString SpazioNomiServizioAggiornamenti();

struct RispostaUrlUpdateFile {
    // False when the service could not be reached or did not answer as
    // expected (errore says how); the other fields are then empty.
    bool riuscita = false;
    QString errore;
    // The service answered with a redirection that the call does not follow
    // (to another server, or not over https); reindirizzamento is where it
    // sent the call, empty when it did not say.
    bool reindirizzata = false;
    QString reindirizzamento;
    // A message for the user, empty when all is well.
    QString risultato;
    // The address of the update file, empty when there is none.
    QString urlUpdateFilename;
};

// Calls UrlUpdateFile and waits for its answer, at most the call limit,
// while the program's events keep being processed. A service address that
// ControllaIndirizzoServizio refuses is not called (riuscita false, errore
// its reason); the call is never redirected to another server.
RispostaUrlUpdateFile ChiamaUrlUpdateFile(const QString &nomeProgramma, int versione,
                                          const QString &urlUpdateFilename = QString());

// The service's own address, checked before it is called: whoever answers
// it names the file that is then downloaded and run, so it is asked only
// over a connection whose server proves who it is. Only an absolute "https"
// address with a host passes. False otherwise, with the Italian reason and,
// on the line below it, the address.
bool ControllaIndirizzoServizio(const QString &indirizzo, QString *errore);

// The address of the update file the service named, checked before anything
// is fetched from it: the file is a program the user is then offered to run,
// so it comes only over a connection whose server proves who it is, and
// only from the server the service itself is on (indirizzoServizio), so
// that an answer cannot send the download to any other. Only an absolute
// "https" address on the service's server (its host and its port), with a
// file name at the end of its path, passes, *nomeFile getting that name (percent-escapes decoded).
// False otherwise, with the Italian reason and, on the line below it, the
// address as the service gave it.
bool ControllaIndirizzoAggiornamento(const QString &indirizzo, const QString &indirizzoServizio, QString *nomeFile,
                                     QString *errore);

// The request's body, as it is sent.
QByteArray BustaUrlUpdateFile(const QString &spazioNomi, const QString &nomeProgramma, int versione,
                              const QString &urlUpdateFilename);
