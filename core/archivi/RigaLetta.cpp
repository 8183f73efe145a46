/*
 * Reads one row by its key and keeps the values found, so that a window can later tell what it
 * read from what it wants to write. LeggiRiga fills the RigaLetta, contieneGia compares pending
 * values with it, and applica brings it up to date after a save. Column names match without regard
 * to case. The two message functions take only descrizione from it.
 */
#include "core/archivi/RigaLetta.h"
#include "platform/SqliteItaliano.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

QVariant RigaLetta::valore(const QString &colonna) const
{
    for (const auto &[c, v] : valori)
        if (c.compare(colonna, Qt::CaseInsensitive) == 0)
            return v;
    // A column that was not read gives an invalid QVariant, whose isNull() is true just as for a
    // stored NULL.
    return QVariant();
}

void RigaLetta::applica(const QList<QPair<QString, QVariant>> &nuovi)
{
    // A column that was never read is skipped, not added, so contieneGia goes on answering false
    // for it.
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
            // NULL is compared apart from the value: a NULL read against an empty, non-null text
            // counts as a change.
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
    // Reached only once the query has run: after a failure riga and *trovata keep what they held
    // before.
    riga->tabella = tabella;
    riga->colonnaChiave = colonnaChiave;
    riga->chiave = chiave;
    riga->valori.clear();
    *trovata = q.next();
    // Values pair with names by position, as the SELECT lists the columns in the order of colonne.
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
