#pragma once
#include <QSqlDatabase>
#include <QString>

// Another workstation on the same archive file as one of the program's
// connections: its own connection, whose every statement is committed at
// once, as another copy of the program would write it.
class AltraPostazione
{
public:
    explicit AltraPostazione(const QSqlDatabase &archivio);
    ~AltraPostazione();
    AltraPostazione(const AltraPostazione &) = delete;
    AltraPostazione &operator=(const AltraPostazione &) = delete;

    bool aperta() const { return m_aperta; }
    QString errore() const { return m_errore; }
    // Runs one statement; false, with the driver's text in errore(), when
    // it fails (a lock held too long by the program's connection included).
    bool esegui(const QString &sql);
    // Its connection, for writing through the program's own routines.
    QSqlDatabase connessione() const;

private:
    QString m_nome;
    QString m_errore;
    bool m_aperta = false;
};
