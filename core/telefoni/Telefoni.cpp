/*
 * Reads and writes the phone numbers of one owner, in the table and owner column the caller names,
 * and looks up the kinds of number. LeggiTelefoni keeps beside each number the row as it was read,
 * and ScriviTelefoni hands that row back to the transaction when the number has to be updated.
 * ScriviTelefoni neither begins nor commits the transaction; both are left to the caller. The two
 * searches by kind work on a list already loaded by LeggiTipiTelefono and do not touch the
 * database.
 */
#include "core/telefoni/Telefoni.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "platform/SqliteItaliano.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The order counts: ScriviTelefoni binds these values by position, right after the owner's id. The
// names are those LeggiTelefoni puts in letta.valori, against which they are compared.
QList<QPair<QString, QVariant>> valoriTelefono(const Telefono &t)
{
    return {{QStringLiteral("IDTipo"), t.idTipo},
            {QStringLiteral("Numero"), TestoONullo(t.numero)},
            {QStringLiteral("Reperibile"), TestoONullo(t.reperibile)}};
}
} // namespace

bool LeggiTelefoni(const QSqlDatabase &db, const TabellaTelefoni &dove, int idProprietario, QList<Telefono> *telefoni,
                   QString *errore)
{
    // Emptied before the query, so a failed read leaves no numbers of a previous owner in the
    // list.
    telefoni->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Table and column names cannot be bound as parameters, so they enter the text through
    // IdentificatoreSql; the owner's id is bound.
    q.prepare(QStringLiteral("SELECT ID, IDTipo, Numero, Reperibile FROM %1 WHERE %2 = ? ORDER BY ID")
                  .arg(IdentificatoreSql(dove.tabella), IdentificatoreSql(dove.colonnaProprietario)));
    q.addBindValue(idProprietario);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        Telefono t;
        t.id = q.value(0).toInt();
        t.idTipo = q.value(1).toInt();
        t.numero = q.value(2).toString();
        t.reperibile = q.value(3).toString();
        t.letta.tabella = dove.tabella;
        t.letta.colonnaChiave = QStringLiteral("ID");
        t.letta.chiave = t.id;
        // The values are kept as the query gave them: a NULL stays NULL here, while the fields
        // above turn it into 0 or an empty text.
        t.letta.valori = {{QStringLiteral("IDTipo"), q.value(1)},
                          {QStringLiteral("Numero"), q.value(2)},
                          {QStringLiteral("Reperibile"), q.value(3)}};
        t.letta.descrizione = QStringLiteral("il numero di telefono «%1»").arg(t.numero.trimmed());
        telefoni->append(t);
    }
    return true;
}

bool ScriviTelefoni(Transazione &t, const QSqlDatabase &db, const TabellaTelefoni &dove, int idProprietario,
                    const QList<Telefono> &telefoni, const QList<RigaLetta> &eliminati, QString *errore)
{
    // Deletions come before updates and inserts, and the first failure ends the call.
    for (const RigaLetta &eliminato : eliminati)
        if (!t.cancellaRiga(eliminato, errore))
            return false;
    QSqlQuery inserisci(db);
    // Prepared once and run for each new number. After each exec the binding starts again from the
    // first placeholder, so the owner's id must be bound first every time.
    inserisci.prepare(QStringLiteral("INSERT INTO %1 (%2, IDTipo, Numero, Reperibile) VALUES (?, ?, ?, ?)")
                          .arg(IdentificatoreSql(dove.tabella), IdentificatoreSql(dove.colonnaProprietario)));
    for (const Telefono &tel : telefoni) {
        const QList<QPair<QString, QVariant>> valori = valoriTelefono(tel);
        if (tel.id > 0) {
            // A number left as read needs no check: what another
            // workstation wrote into it since stays.
            if (!tel.letta.contieneGia(valori) && !t.aggiornaRiga(tel.letta, valori, errore))
                return false;
            continue;
        }
        inserisci.addBindValue(idProprietario);
        for (const auto &v : valori)
            inserisci.addBindValue(v.second);
        // The key of the inserted row is not handed back, as the list is const: a caller who needs
        // it has to read the numbers again.
        if (!inserisci.exec())
            return t.fallisci(inserisci.lastError().text(), errore);
    }
    return true;
}

bool LeggiTipiTelefono(const QSqlDatabase &db, QList<TipoTelefono> *tipi, QString *errore)
{
    tipi->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT IdTipo, Descrizione FROM ListaDescrizioniTelefono ORDER BY IdTipo"))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        tipi->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

int IDTipoTelefono(const QList<TipoTelefono> &tipi, const QString &descrizione)
{
    const QString cercata = ChiaveConfrontoItaliana(descrizione.trimmed());
    // A blank description stops here, otherwise it would match a kind whose own description is
    // blank.
    if (cercata.isEmpty())
        return 0;
    // The first match wins; with a list from LeggiTipiTelefono, sorted by IdTipo, that is the
    // lowest id among equal descriptions.
    for (const TipoTelefono &t : tipi)
        if (ChiaveConfrontoItaliana(t.descrizione.trimmed()) == cercata)
            return t.idTipo;
    return 0;
}

QString DescrizioneTipoTelefono(const QList<TipoTelefono> &tipi, int idTipo)
{
    for (const TipoTelefono &t : tipi)
        if (t.idTipo == idTipo)
            return t.descrizione;
    return QString();
}
