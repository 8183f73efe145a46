#include "core/archivi/Transazione.h"

#include "platform/SqliteItaliano.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

QString TestoErroreScrittura(const QString &motivo)
{
    static const QString kArchivioOccupato = QStringLiteral(
        "L'archivio è in uso da un'altra postazione: attendere qualche istante e riprovare.");
    // SQLite's words for SQLITE_BUSY and SQLITE_LOCKED, the two ways a wait
    // for another connection's lock ends.
    const bool occupato = motivo.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
                          || motivo.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
    if (!occupato || motivo.startsWith(kArchivioOccupato))
        return motivo;
    return kArchivioOccupato + QLatin1Char('\n') + motivo;
}

Transazione::~Transazione()
{
    if (m_aperta)
        m_db.rollback();
}

bool Transazione::inizia(QString *errore)
{
    m_aperta = m_db.transaction();
    if (!m_aperta && errore)
        *errore = TestoErroreScrittura(m_db.lastError().text());
    return m_aperta;
}

bool Transazione::iniziaScrittura(QString *errore)
{
    // A deferred transaction would read under a shared lock and could then
    // find the lock taken by another writer when it comes to write: both
    // would have drawn the same number.
    QSqlQuery q(m_db);
    m_aperta = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!m_aperta && errore)
        *errore = TestoErroreScrittura(q.lastError().text());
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
        *errore = TestoErroreScrittura(motivo);
    return false;
}

bool Transazione::scriviRiga(const RigaLetta &letta, const QList<QPair<QString, QVariant>> *nuovi, QString *errore)
{
    m_modificataAltrove = false;
    if (!m_aperta)
        return fallisci(QStringLiteral("Nessuna transazione aperta."), errore);
    QStringList assegnazioni, condizioni;
    QList<QVariant> valori;
    if (nuovi)
        for (const auto &[colonna, v] : *nuovi) {
            assegnazioni << IdentificatoreSql(colonna) + QStringLiteral(" = ?");
            valori << v;
        }
    condizioni << IdentificatoreSql(letta.colonnaChiave) + QStringLiteral(" = ?");
    valori << letta.chiave;
    // NULL equals NULL here, as the window saw it; written so that other
    // SQL engines read it the same way.
    for (const auto &[colonna, v] : letta.valori) {
        if (v.isNull()) {
            condizioni << IdentificatoreSql(colonna) + QStringLiteral(" IS NULL");
        } else {
            condizioni << IdentificatoreSql(colonna) + QStringLiteral(" = ?");
            valori << v;
        }
    }
    const QString sql = nuovi
        ? QStringLiteral("UPDATE %1 SET %2 WHERE %3")
              .arg(IdentificatoreSql(letta.tabella), assegnazioni.join(QStringLiteral(", ")),
                   condizioni.join(QStringLiteral(" AND ")))
        : QStringLiteral("DELETE FROM %1 WHERE %2").arg(IdentificatoreSql(letta.tabella), condizioni.join(QStringLiteral(" AND ")));
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        return fallisci(q.lastError().text(), errore);
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!q.exec())
        return fallisci(q.lastError().text(), errore);
    if (q.numRowsAffected() == 1)
        return true;
    return rifiutaRigaCambiata(letta, errore);
}

bool Transazione::rifiutaRigaCambiata(const RigaLetta &letta, QString *errore)
{
    fallisci(MessaggioModificaAltrove(letta), errore);
    m_modificataAltrove = true;
    return false;
}

bool Transazione::aggiornaRiga(const RigaLetta &letta, const QList<QPair<QString, QVariant>> &nuovi, QString *errore)
{
    if (nuovi.isEmpty())
        return fallisci(QStringLiteral("Nessun valore da scrivere."), errore);
    return scriviRiga(letta, &nuovi, errore);
}

bool Transazione::cancellaRiga(const RigaLetta &letta, QString *errore)
{
    return scriviRiga(letta, nullptr, errore);
}
