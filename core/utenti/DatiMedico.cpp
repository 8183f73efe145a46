/*
 * Converts values between the editors and the physician's columns, and saves his row together with
 * his specialisations. MedicoLetto and SpecializzazioneLetta turn a query record into the
 * description of a row as read, which SalvaDatiMedico later gives back to the transaction for its
 * check. The save goes through the physician, the deletions, then the updates and inserts, and
 * commits once they have all succeeded.
 */
#include "core/utenti/DatiMedico.h"
#include "core/archivi/Transazione.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// ---- Column values -------------------------------------------------------------

QVariant testoNullo()
{
    // A QVariant made from a type alone is null but still knows its type, unlike a default
    // QVariant, which has none.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant interoNullo()
{
    return QVariant(QMetaType::fromType<int>());
}

QDate leggiDataSql(const QVariant &valore)
{
    // Ten characters are the length of the date part, so "2001-05-14 00:00:00" reads as 14 May
    // 2001. NULL or a text in another form gives an invalid date, which dataSql writes back as
    // NULL.
    return QDate::fromString(valore.toString().left(10), kFormatoDataSql);
}

QVariant dataSql(const QDate &data)
{
    return data.isValid() ? QVariant(data.toString(kFormatoDataSql)) : testoNullo();
}

// ---- Saving ------------------------------------------------------------------

RigaLetta MedicoLetto(const QSqlRecord &riga)
{
    RigaLetta letta;
    letta.tabella = QStringLiteral("Medici");
    letta.colonnaChiave = QStringLiteral("IDMedico");
    letta.chiave = riga.value(letta.colonnaChiave);
    // The key is left out of the values because it already identifies the row. Every other column
    // present in the record goes in, so the record has to come from a query that selects the full
    // row.
    for (int i = 0; i < riga.count(); ++i)
        if (riga.fieldName(i).compare(letta.colonnaChiave, Qt::CaseInsensitive) != 0)
            letta.valori.append({riga.fieldName(i), riga.value(i)});
    // With only one of the two names present, trimmed drops the blank left over from the join.
    const QString nome = (riga.value(QStringLiteral("Nome")).toString() + QLatin1Char(' ')
                          + riga.value(QStringLiteral("Cognome")).toString()).trimmed();
    letta.descrizione = nome.isEmpty() ? QStringLiteral("i dati del medico")
                                       : QStringLiteral("i dati del medico «%1»").arg(nome);
    return letta;
}

RigaLetta SpecializzazioneLetta(const QSqlRecord &riga)
{
    RigaLetta letta;
    letta.tabella = QStringLiteral("MediciSpecializzazione");
    letta.colonnaChiave = QStringLiteral("ID");
    letta.chiave = riga.value(QStringLiteral("ID"));
    // The columns are read by name, so the caller's query has to select these three as well as ID;
    // a name missing from the record would give an empty value.
    for (const char *colonna : {"IDMedico", "Data", "Descrizione"})
        letta.valori.append({QLatin1String(colonna), riga.value(QLatin1String(colonna))});
    const QString descrizione = riga.value(QStringLiteral("Descrizione")).toString();
    const QDate data = leggiDataSql(riga.value(QStringLiteral("Data")));
    // The wording shown to the user falls back in steps: the description, else the date, else a
    // generic phrase.
    letta.descrizione = !descrizione.isEmpty() ? QStringLiteral("la specializzazione «%1»").arg(descrizione)
        : data.isValid() ? QStringLiteral("la specializzazione del %1").arg(data.toString(QStringLiteral("dd/MM/yyyy")))
                         : QStringLiteral("una specializzazione");
    return letta;
}

bool SalvaDatiMedico(const QSqlDatabase &connessione, const RigaLetta &medico, const QVariantMap &campi,
                     const QList<SpecializzazioneMedico> &specializzazioni, const QList<RigaLetta> &eliminate,
                     QString *errore, bool *modificataAltrove)
{
    // Cleared first, so a save that ends before any row is checked, for instance because the
    // transaction does not start, reports false.
    if (modificataAltrove)
        *modificataAltrove = false;
    // The copy refers to the same connection, so the inserts below run inside this transaction.
    QSqlDatabase db = connessione;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // For the updates and deletions, which can fail because the row changed elsewhere. A failed
    // INSERT goes through fallisci instead and leaves the flag false.
    const auto rifiutata = [&] {
        if (modificataAltrove)
            *modificataAltrove = t.modificataAltrove();
        return false;
    };

    // Written whole, as the window shows it: a row another workstation
    // changed (or removed: the specialisations would belong to nobody)
    // since the window read it is not overwritten.
    if (!campi.isEmpty()) {
        QList<QPair<QString, QVariant>> nuovi;
        for (auto it = campi.cbegin(); it != campi.cend(); ++it)
            nuovi.append({it.key(), it.value()});
        if (!t.aggiornaRiga(medico, nuovi, errore))
            return rifiutata();
    }

    for (const RigaLetta &eliminata : eliminate)
        if (!t.cancellaRiga(eliminata, errore))
            return rifiutata();

    // New specialisations take their owner from the row as read, not from campi.
    const QVariant idMedico = medico.chiave;
    for (const SpecializzazioneMedico &s : specializzazioni) {
        const QVariant data = dataSql(s.data);
        const QVariant descrizione = s.descrizione.isEmpty() ? testoNullo() : QVariant(s.descrizione);
        // An id other than 0 marks a row already stored; its IDMedico is not among the values
        // written, so it stays with the same physician.
        if (s.id != 0) {
            // A row left as read is not written, so what another
            // workstation wrote into it meanwhile stays.
            const QList<QPair<QString, QVariant>> nuovi{{QStringLiteral("Data"), data},
                                                        {QStringLiteral("Descrizione"), descrizione}};
            if (!s.letta.contieneGia(nuovi) && !t.aggiornaRiga(s.letta, nuovi, errore))
                return rifiutata();
            continue;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO MediciSpecializzazione (IDMedico, Data, Descrizione) VALUES (?, ?, ?)"));
        q.addBindValue(idMedico);
        q.addBindValue(data);
        q.addBindValue(descrizione);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
    }

    // Nothing above is final until here, and a failed commit reaches the caller as a failed save.
    return t.conferma(errore);
}
