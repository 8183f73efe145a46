#include "core/archivi/Transazione.h"

#include "platform/SqliteItaliano.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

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

QVariant RigaLetta::valore(const QString &colonna) const
{
    for (const auto &[c, v] : valori)
        if (c.compare(colonna, Qt::CaseInsensitive) == 0)
            return v;
    return QVariant();
}

void RigaLetta::applica(const QList<QPair<QString, QVariant>> &nuovi)
{
    for (const auto &[colonna, v] : nuovi)
        for (auto &voce : valori)
            if (voce.first.compare(colonna, Qt::CaseInsensitive) == 0)
                voce.second = v;
}

bool RigaLetta::contieneGia(const QList<QPair<QString, QVariant>> &nuovi) const
{
    for (const auto &[colonna, v] : nuovi) {
        bool letta = false;
        for (const auto &[c, vecchio] : valori) {
            if (c.compare(colonna, Qt::CaseInsensitive) != 0)
                continue;
            letta = true;
            if (vecchio.isNull() != v.isNull() || (!v.isNull() && vecchio != v))
                return false;
        }
        if (!letta)
            return false;
    }
    return true;
}

bool LeggiRiga(const QSqlDatabase &db, const QString &tabella, const QString &colonnaChiave, const QVariant &chiave,
               const QStringList &colonne, RigaLetta *riga, bool *trovata, QString *errore)
{
    QStringList nomi;
    for (const QString &c : colonne)
        nomi << IdentificatoreSql(c);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(nomi.join(QStringLiteral(", ")), IdentificatoreSql(tabella), IdentificatoreSql(colonnaChiave)))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    q.addBindValue(chiave);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    riga->tabella = tabella;
    riga->colonnaChiave = colonnaChiave;
    riga->chiave = chiave;
    riga->valori.clear();
    *trovata = q.next();
    if (*trovata)
        for (int i = 0; i < colonne.size(); ++i)
            riga->valori.append({colonne[i], q.value(i)});
    return true;
}

QString MessaggioModificaAltrove(const RigaLetta &riga)
{
    const QString cosa = riga.descrizione.isEmpty() ? QStringLiteral("i dati") : riga.descrizione;
    return QStringLiteral("Impossibile salvare %1: dopo che questa finestra li aveva letti, un'altra postazione ha "
                          "modificato o cancellato questi dati.\nNulla è stato salvato e le modifiche restano nella "
                          "finestra; per vedere i dati attuali chiudere la finestra senza salvare e riaprirla.")
        .arg(cosa);
}

QString MessaggioEliminazioneAltrove(const RigaLetta &riga)
{
    const QString cosa = riga.descrizione.isEmpty() ? QStringLiteral("i dati") : riga.descrizione;
    return QStringLiteral("Impossibile eliminare %1: dopo che questa finestra ne aveva letto i dati, un'altra postazione "
                          "li ha modificati o cancellati.\nNulla è stato eliminato.")
        .arg(cosa);
}
