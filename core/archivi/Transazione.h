#pragma once
#include <QSqlDatabase>
#include <QString>

// A transaction that is rolled back unless it is confirmed: whichever way a
// writer leaves early, the archive stays as it was. The texts of failures
// go to the caller's errore, as every writer of the program reports them.
class Transazione
{
public:
    explicit Transazione(const QSqlDatabase &db) : m_db(db) {}
    ~Transazione();
    Transazione(const Transazione &) = delete;
    Transazione &operator=(const Transazione &) = delete;

    bool inizia(QString *errore);
    bool conferma(QString *errore);
    // Rolls back now and hands the reason on: "return t.fallisci(...)".
    bool fallisci(const QString &motivo, QString *errore);

private:
    QSqlDatabase m_db;
    bool m_aperta = false;
};
