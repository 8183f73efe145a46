#include "core/archivi/Transazione.h"
#include "core/archivi/OsservatoreArchivio.h"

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

QString TestoArchiviSostituiti()
{
    return QStringLiteral("Gli archivi sono stati sostituiti da un altro programma (un ripristino da backup o una "
                          "compattazione) mentre questo programma era aperto: i dati non possono più essere letti né "
                          "salvati. Chiudere il programma e avviarlo di nuovo.");
}

QString TestoErroreScrittura(const QString &motivo, const QSqlDatabase &db)
{
    if (ArchivioSostituito(db) && !motivo.startsWith(TestoArchiviSostituiti()))
        return TestoArchiviSostituiti() + QLatin1Char('\n') + motivo;
    return TestoErroreScrittura(motivo);
}

Transazione::~Transazione()
{
    if (m_aperta)
        m_db.rollback();
}

namespace {
// A file renamed aside would still take the write, and the work would
// end up in a file the other program is about to delete.
bool archivioAlSuoPosto(const QSqlDatabase &db, QString *errore)
{
    if (!ArchivioSostituito(db))
        return true;
    if (errore)
        *errore = TestoArchiviSostituiti();
    return false;
}
} // namespace

bool Transazione::inizia(QString *errore)
{
    if (!archivioAlSuoPosto(m_db, errore))
        return false;
    m_aperta = m_db.transaction();
    if (!m_aperta && errore)
        *errore = TestoErroreScrittura(m_db.lastError().text(), m_db);
    return m_aperta;
}

bool Transazione::iniziaScrittura(QString *errore)
{
    // A deferred transaction would read under a shared lock and could then
    // find the lock taken by another writer when it comes to write: both
    // would have drawn the same number.
    if (!archivioAlSuoPosto(m_db, errore))
        return false;
    QSqlQuery q(m_db);
    m_aperta = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!m_aperta && errore)
        *errore = TestoErroreScrittura(q.lastError().text(), m_db);
    return m_aperta;
}

bool Transazione::conferma(QString *errore)
{
    if (m_db.commit()) {
        m_aperta = false;
        // The lists this program keeps open read what it wrote.
        OsservatoreArchivio::istanza().segnalaScrittura();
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
        *errore = TestoErroreScrittura(motivo, m_db);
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

bool EseguiScrittura(const QSqlDatabase &db, QSqlQuery &q, QString *errore)
{
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    if (!q.exec())
        return t.fallisci(q.lastError().text(), errore);
    return t.conferma(errore);
}
