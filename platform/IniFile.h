#pragma once
#include <QString>
#include <QStringList>
#include <QList>

// A Windows-style ini file. Sections and keys are matched without regard to
// case, values are kept verbatim (only the blanks around "=" are dropped),
// Booleans are "1"/"0". The file is read as UTF-8, falling back to
// Windows-1252 for files written by older installations. Writes go to the
// in-memory copy and reach the disk, atomically, with salva().
//
// QSettings is not used on purpose: it escapes blanks in key names and
// rewrites Booleans as "true"/"false", which other workstations sharing the
// same file would not read back.
class IniFile
{
public:
    explicit IniFile(const QString &percorso);

    const QString &percorso() const { return m_percorso; }
    // False when the file existed but could not be read; the object then
    // behaves as an empty file (every key gives its default).
    bool letto() const { return m_letto; }

    bool haValore(const QString &sezione, const QString &chiave) const;
    QString leggiStringa(const QString &sezione, const QString &chiave, const QString &predefinito) const;
    // A value that is not a decimal integer gives the default.
    int leggiIntero(const QString &sezione, const QString &chiave, int predefinito) const;
    // Windows reads a Boolean as an integer (non-zero = true); anything else
    // gives the default.
    bool leggiBooleano(const QString &sezione, const QString &chiave, bool predefinito) const;

    void scriviStringa(const QString &sezione, const QString &chiave, const QString &valore);
    void scriviIntero(const QString &sezione, const QString &chiave, int valore);
    void scriviBooleano(const QString &sezione, const QString &chiave, bool valore);

    QStringList sezioni() const;
    QStringList chiavi(const QString &sezione) const;

    // Writes the file atomically, creating it when missing. Returns false
    // (with a message in errore) when the file cannot be written, or when it
    // exists but could not be read (it is then left as it is).
    bool salva(QString *errore = nullptr);

private:
    struct Riga {
        QString chiave;   // empty for comments and blank lines
        QString valore;
        QString testo;    // original line for comments
    };
    struct Sezione {
        QString nome;
        QList<Riga> righe;
    };
    Sezione *trovaSezione(const QString &nome);
    const Sezione *trovaSezione(const QString &nome) const;
    const Riga *trovaRiga(const QString &sezione, const QString &chiave) const;
    void carica();

    QString m_percorso;
    QList<Sezione> m_sezioni;  // the first may have an empty name: lines before any section
    bool m_letto = true;
};
