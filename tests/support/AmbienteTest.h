#pragma once
#include <QString>
#include <QTemporaryDir>
#include <QByteArray>

// A fresh home for one test: XDG folders and HOME point into a temporary
// folder, the program folder and the executable path are set so that the
// edition does not depend on where the tests were built, and the printers
// are simulated.
class AmbienteTest
{
public:
    explicit AmbienteTest(bool occupazionale = true);
    ~AmbienteTest();

    QString radice() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString cartellaProgramma() const { return m_dir.path() + QStringLiteral("/programma"); }
    // Switches edition by changing the executable path.
    void impostaVariante(bool occupazionale);
    // Runs the unit start-up (folders, globals); fails the test on error.
    bool avvia(QString *errore = nullptr);
    // Puts a new archive (schema and seed rows) into <root>/Archivi and
    // makes it the archive folder. The archive is built once per test
    // program and copied, since building it takes a while.
    bool preparaArchivio(QString *errore = nullptr);
    // Both of the above, then the data module on that archive, as the
    // program has it after start-up (frmDatiStile; the caller deletes it).
    bool apriArchivio(QString *errore = nullptr);

private:
    QTemporaryDir m_dir;
    QByteArray m_vecchi[4];
};

// Writes text to a file, creating its folder.
bool ScriviFile(const QString &percorso, const QByteArray &contenuto);
QByteArray LeggiFile(const QString &percorso);
