#include "core/archivi/Transazione.h"

#include <QSqlError>

Transazione::~Transazione()
{
    if (m_aperta)
        m_db.rollback();
}

bool Transazione::inizia(QString *errore)
{
    m_aperta = m_db.transaction();
    if (!m_aperta && errore)
        *errore = m_db.lastError().text();
    return m_aperta;
}

bool Transazione::conferma(QString *errore)
{
    if (m_db.commit()) {
        m_aperta = false;
        return true;
    }
    return fallisci(m_db.lastError().text(), errore);
}

bool Transazione::fallisci(const QString &motivo, QString *errore)
{
    if (m_aperta) {
        m_db.rollback();
        m_aperta = false;
    }
    if (errore)
        *errore = motivo;
    return false;
}
