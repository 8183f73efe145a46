#include "record/pazienti/LuogoNascita.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs q and, when it gives a row with a non-empty code in column 0, fills
// the result with it and the name in column 1. False only on a driver error.
bool primoCodice(QSqlQuery &q, OrigineLuogoNascita origine, LuogoNascita *luogo, QString *errore)
{
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const QString codice = q.value(0).toString().trimmed();
        if (codice.isEmpty())
            continue;
        luogo->origine = origine;
        luogo->codice = codice;
        luogo->descrizione = q.value(1).toString();
        return true;
    }
    return true;
}

bool cercaComune(const QSqlDatabase &db, const QString &testo, LuogoNascita *luogo, QString *errore)
{
    // "Castro (LE)": the name and the province abbreviation that the lists
    // of municipalities use for homonyms.
    static const QRegularExpression reOmonimo(QStringLiteral("^(.*\\S)\\s*\\(\\s*([A-Za-z]{2})\\s*\\)$"));
    const auto m = reOmonimo.match(testo);
    if (m.hasMatch()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT Comuni.CodiceCF, Comuni.Descrizione FROM Comuni"
                                 " JOIN Provincie ON Provincie.IDProvincia = Comuni.IDProvincia"
                                 " WHERE TRIM(Comuni.Descrizione) = ? COLLATE ITALIANO AND Comuni.Estero = 0"
                                 " AND UPPER(Provincie.SiglaProvincia) = ?"
                                 " ORDER BY Comuni.Soppresso, Comuni.IDComune"));
        q.addBindValue(m.captured(1).trimmed());
        q.addBindValue(m.captured(2).toUpper());
        if (!primoCodice(q, OrigineLuogoNascita::Comune, luogo, errore))
            return false;
        if (luogo->origine != OrigineLuogoNascita::Nessuna)
            return true;
        // Not a homonym so written: perhaps a name that has brackets of its own.
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT CodiceCF, Descrizione FROM Comuni"
                             " WHERE TRIM(Descrizione) = ? COLLATE ITALIANO AND Estero = 0"
                             " ORDER BY Soppresso, IDComune"));
    q.addBindValue(testo);
    return primoCodice(q, OrigineLuogoNascita::Comune, luogo, errore);
}

bool cercaStato(const QSqlDatabase &db, const QString &testo, LuogoNascita *luogo, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Italy stands among the states without a code: it is never a foreign
    // place of birth.
    q.prepare(QStringLiteral("SELECT CodiceAT, Descrizione FROM Stati"
                             " WHERE TRIM(Descrizione) = ? COLLATE ITALIANO ORDER BY Cessato, ID"));
    q.addBindValue(testo);
    if (!primoCodice(q, OrigineLuogoNascita::Stato, luogo, errore))
        return false;
    if (luogo->origine != OrigineLuogoNascita::Nessuna)
        return true;
    // States known only as rows of Comuni (added there by hand, or missing
    // from the states' table) have their Z code in CodiceCF.
    QSqlQuery c(db);
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT CodiceCF, Descrizione FROM Comuni"
                             " WHERE TRIM(Descrizione) = ? COLLATE ITALIANO AND Estero = 1"
                             " ORDER BY Soppresso, IDComune"));
    c.addBindValue(testo);
    return primoCodice(c, OrigineLuogoNascita::Stato, luogo, errore);
}

} // namespace

LuogoNascita CercaLuogoNascita(const QSqlDatabase &standards, const QString &comune, const QString &stato,
                               QString *errore)
{
    if (errore)
        errore->clear();
    LuogoNascita luogo;
    const QString nomeComune = comune.trimmed();
    const QString nomeStato = stato.trimmed();
    bool ok = true;
    if (!nomeComune.isEmpty())
        ok = cercaComune(standards, nomeComune, &luogo, errore);
    else if (!nomeStato.isEmpty())
        ok = cercaStato(standards, nomeStato, &luogo, errore);
    if (!ok)
        luogo = LuogoNascita();
    return luogo;
}
