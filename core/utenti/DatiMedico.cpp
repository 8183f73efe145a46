#include "core/utenti/DatiMedico.h"
#include "core/archivi/Transazione.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
QString identificatore(const QString &nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
} // namespace

// ---- Column values -------------------------------------------------------------

QVariant testoNullo()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant interoNullo()
{
    return QVariant(QMetaType::fromType<int>());
}

QDate leggiDataSql(const QVariant &valore)
{
    return QDate::fromString(valore.toString().left(10), kFormatoDataSql);
}

QVariant dataSql(const QDate &data)
{
    return data.isValid() ? QVariant(data.toString(kFormatoDataSql)) : testoNullo();
}

// ---- Saving ------------------------------------------------------------------

bool SalvaDatiMedico(const QSqlDatabase &connessione, int idMedico, const QVariantMap &campi,
                     const QList<SpecializzazioneMedico> &specializzazioni, const QList<int> &eliminate,
                     QString *errore)
{
    QSqlDatabase db = connessione;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    const auto fallisci = [&](const QString &motivo) { return t.fallisci(motivo, errore); };

    if (!campi.isEmpty()) {
        QStringList assegnazioni;
        for (auto it = campi.cbegin(); it != campi.cend(); ++it)
            assegnazioni << identificatore(it.key()) + QStringLiteral(" = ?");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Medici SET %1 WHERE IDMedico = ?").arg(assegnazioni.join(QStringLiteral(", "))));
        for (auto it = campi.cbegin(); it != campi.cend(); ++it)
            q.addBindValue(it.value());
        q.addBindValue(idMedico);
        if (!q.exec())
            return fallisci(q.lastError().text());
        // Removed meanwhile from another workstation: the specialisations
        // would belong to nobody.
        if (q.numRowsAffected() != 1)
            return fallisci(QStringLiteral("Il medico non è presente nell'archivio."));
    }

    for (int id : eliminate) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM MediciSpecializzazione WHERE ID = ? AND IDMedico = ?"));
        q.addBindValue(id);
        q.addBindValue(idMedico);
        if (!q.exec())
            return fallisci(q.lastError().text());
    }

    for (const SpecializzazioneMedico &s : specializzazioni) {
        QSqlQuery q(db);
        if (s.id == 0) {
            q.prepare(QStringLiteral("INSERT INTO MediciSpecializzazione (IDMedico, Data, Descrizione) VALUES (?, ?, ?)"));
            q.addBindValue(idMedico);
            q.addBindValue(dataSql(s.data));
            q.addBindValue(s.descrizione.isEmpty() ? testoNullo() : QVariant(s.descrizione));
        } else {
            q.prepare(QStringLiteral("UPDATE MediciSpecializzazione SET Data = ?, Descrizione = ? WHERE ID = ? AND IDMedico = ?"));
            q.addBindValue(dataSql(s.data));
            q.addBindValue(s.descrizione.isEmpty() ? testoNullo() : QVariant(s.descrizione));
            q.addBindValue(s.id);
            q.addBindValue(idMedico);
        }
        if (!q.exec())
            return fallisci(q.lastError().text());
    }

    return t.conferma(errore);
}
