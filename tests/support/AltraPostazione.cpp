/*
 * Opens further SQLite connections on an archive a test already uses, and swaps the program's
 * global data module for a second one. Each connection is registered with Qt under a generated
 * name and looked up again by that name at every use. ComeAltroProgramma keeps the previous
 * frmDatiStile and puts it back when destroyed, so nested uses must end in reverse order, and each
 * before the AltroProgramma it points at.
 */
#include "AltraPostazione.h"
#include "core/archivi/DatiStile.h"

#include <QSqlError>
#include <QSqlQuery>

AltraPostazione::AltraPostazione(const QSqlDatabase &archivio)
{
    static int conteggio = 0;
    // Qt replaces a connection added under a name already in use, so the counter gives each object
    // its own.
    m_nome = QStringLiteral("altra-postazione-%1").arg(++conteggio);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
    db.setDatabaseName(archivio.databaseName());
    // A statement the program's connection keeps open blocks the write:
    // the test fails after a short wait instead of hanging.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    m_aperta = db.open();
    if (!m_aperta)
        m_errore = db.lastError().text();
}

AltraPostazione::~AltraPostazione()
{
    {
        // The handle stays in an inner block because removeDatabase() needs every copy gone; false
        // keeps the lookup from opening the connection again.
        QSqlDatabase db = QSqlDatabase::database(m_nome, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_nome);
}

bool AltraPostazione::esegui(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    if (q.exec(sql))
        return true;
    m_errore = q.lastError().text() + QStringLiteral(" (") + sql + QLatin1Char(')');
    return false;
}

QSqlDatabase AltraPostazione::connessione() const
{
    return QSqlDatabase::database(m_nome, false);
}

AltroProgramma::AltroProgramma()
    : m_dati(std::make_unique<TfrmDatiStile>())
{
    m_dati->ApriConnessioni();
}

AltroProgramma::~AltroProgramma()
{
    termina();
}

bool AltroProgramma::aperto() const
{
    return m_dati->Connesso();
}

QString AltroProgramma::errore() const
{
    return m_dati->ultimoErrore();
}

void AltroProgramma::termina()
{
    if (m_dati->Connesso())
        m_dati->ChiudiConnessioni();
}

ComeAltroProgramma::ComeAltroProgramma(AltroProgramma &altro)
    : m_prima(frmDatiStile)
{
    frmDatiStile = &altro.dati();
}

ComeAltroProgramma::~ComeAltroProgramma()
{
    frmDatiStile = m_prima;
}
