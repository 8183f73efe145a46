/*
 * Recomputes the folded search keys stored beside the patients' names and tax codes. One SELECT
 * reads one row or the whole table into memory, then a prepared UPDATE runs once per row read. No
 * transaction is opened here: when an update fails, the rows already written stay written unless
 * the caller rolls back.
 */
#include "record/pazienti/ChiaviPazienti.h"
#include "platform/SqliteItaliano.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
QString chiave(const QVariant &valore)
{
    // Never NULL: a patient without a name sorts first, as an empty text.
    const QString k = ChiaveConfrontoItaliana(valore.toString().trimmed());
    return k.isNull() ? QStringLiteral("") : k;
}
}

bool AggiornaChiaviPazienti(QSqlDatabase &db, int idPaziente, QString *errore)
{
    QSqlQuery leggi(db);
    leggi.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT IDPaziente, Cognome, Nome, ASL_codice_fiscale FROM Anagrafica");
    if (idPaziente > 0)
        sql += QStringLiteral(" WHERE IDPaziente = :id");
    QSqlQuery scrivi(db);
    const bool preparato = leggi.prepare(sql)
        && scrivi.prepare(QStringLiteral("UPDATE Anagrafica SET ChiaveCognome = :cognome, ChiaveNome = :nome,"
                                         " ChiaveCodiceFiscale = :codice WHERE IDPaziente = :id"));
    // The placeholder exists only in the single-patient query, so the id is bound only there.
    if (preparato && idPaziente > 0)
        leggi.bindValue(QStringLiteral(":id"), idPaziente);
    if (!preparato || !leggi.exec()) {
        if (errore)
            *errore = (preparato ? leggi : scrivi).lastError().text();
        return false;
    }
    // Read first, written after: the reading cursor must not see its own
    // updates.
    struct Chiavi {
        QVariant id;
        QString cognome, nome, codice;
    };
    QList<Chiavi> righe;
    while (leggi.next())
        righe.append({leggi.value(0), chiave(leggi.value(1)), chiave(leggi.value(2)), chiave(leggi.value(3))});
    // Releases the read cursor before the first UPDATE on the same table.
    leggi.finish();
    for (const Chiavi &r : righe) {
        scrivi.bindValue(QStringLiteral(":cognome"), r.cognome);
        scrivi.bindValue(QStringLiteral(":nome"), r.nome);
        scrivi.bindValue(QStringLiteral(":codice"), r.codice);
        scrivi.bindValue(QStringLiteral(":id"), r.id);
        if (!scrivi.exec()) {
            if (errore)
                *errore = scrivi.lastError().text();
            return false;
        }
    }
    // An id that matches no row also ends here: nothing is written and the result is true.
    return true;
}
