/*
 * Feeds a table view from a query read one page at a time, where each new page starts after the
 * ordering keys of the last row held. Leggi stores the query and reads the first page; after that
 * fetchMore, LeggiFinoARiga and LeggiTutto add pages through leggiPagina until m_fine is set. Rows
 * are kept whole, with the ordering keys as their last values, while m_campi describes just the
 * columns shown. m_inLettura stops one read from starting inside another.
 */
#include "core/archivi/ElencoPaginato.h"
#include "core/archivi/Transazione.h"

#include <QPointer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <limits>

// The error text is appended after arg() has run, so a percent sign in it is never taken for a
// placeholder.
QString TestoPaginaNonLetta(const QString &elenco, const QString &errore)
{
    // A lock held by another workstation is told as such, the driver's words
    // on the last line.
    return QStringLiteral("Impossibile leggere il seguito dell'elenco %1: l'elenco si ferma alle righe già lette. "
                          "Scorrere di nuovo l'elenco fino in fondo per riprovare.\n")
               .arg(elenco)
        + TestoErroreScrittura(errore);
}

bool ModelloPaginato::Leggi(const QSqlDatabase &db, const InterrogazioneElenco &interrogazione, QString *errore)
{
    beginResetModel();
    m_db = db;
    m_interrogazione = interrogazione;
    m_righe.clear();
    m_campi.clear();
    m_fine = false;
    m_errore.clear();
    const bool ok = leggiPagina(errore, true);
    // A read can fail after m_campi was filled, so both are emptied. m_errore stays set, which
    // lets LeggiFinoARiga tell a failed list from an empty one.
    if (!ok) {
        m_righe.clear();
        m_campi.clear();
        m_fine = true;
    }
    endResetModel();
    return ok;
}

void ModelloPaginato::clear()
{
    beginResetModel();
    m_righe.clear();
    m_campi.clear();
    m_fine = true;
    m_errore.clear();
    endResetModel();
}

bool ModelloPaginato::leggiPagina(QString *errore, bool primaPagina)
{
    const QStringList &ordine = m_interrogazione.ordine;
    // Works on a copy, since the stored query must stay free of the page condition for the next
    // call.
    QStringList condizioni = m_interrogazione.condizioni;
    QStringList segnaposti;
    if (!primaPagina) {
        for (int i = 0; i < ordine.size(); ++i)
            segnaposti << QStringLiteral(":ultimoDellElenco%1").arg(i);
        // With ordine = {A, B} this adds "(A, B) > (:ultimoDellElenco0, :ultimoDellElenco1)". The
        // keys together must be unique and not NULL, or rows at a page boundary would be skipped.
        condizioni << QStringLiteral("(%1) > (%2)").arg(ordine.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", ")));
    }
    QString sql = m_interrogazione.selezione;
    // Conditions are joined as they are: one containing OR needs its own parentheses, and
    // selezione must not already have a WHERE.
    if (!condizioni.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(ordine.join(QStringLiteral(", "))).arg(kRighePerPagina);

    QList<QList<QVariant>> nuove;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        if (ok) {
            for (const auto &[nome, v] : m_interrogazione.valori)
                q.bindValue(nome, v);
            if (!primaPagina) {
                const QList<QVariant> &ultima = m_righe.constLast();
                // The query must select the ordering keys last, in the order of ordine: with 5
                // values and 2 keys, positions 3 and 4 are bound.
                const int primaChiave = int(ultima.size()) - int(ordine.size());
                for (int i = 0; i < ordine.size(); ++i)
                    q.bindValue(segnaposti.at(i), ultima.at(primaChiave + i));
            }
            ok = q.exec();
        }
        if (!ok) {
            m_errore = q.lastError().text();
            if (errore)
                *errore = m_errore;
            return false;
        }
        const QSqlRecord campi = q.record();
        const int colonne = campi.count();
        // Taken even when no row comes back, so an empty list still has its columns.
        if (m_campi.isEmpty()) {
            for (int c = 0; c < colonne - ordine.size(); ++c)
                m_campi.append(campi.field(c));
        }
        while (q.next()) {
            QList<QVariant> riga;
            riga.reserve(colonne);
            for (int c = 0; c < colonne; ++c)
                riga.append(q.value(c));
            nuove.append(std::move(riga));
        }
        // next() also returns false on an error; without this check a broken read would pass for
        // the end of the list. The partial page is dropped.
        if (q.lastError().isValid()) {
            m_errore = q.lastError().text();
            if (errore)
                *errore = m_errore;
            return false;
        }
        // Finished here, whether or not the page was the last: the shared
        // lock goes with it.
        q.finish();
    }
    m_errore.clear();
    // A list that exactly fills its last page needs one more, empty read before m_fine becomes
    // true.
    m_fine = nuove.size() < kRighePerPagina;
    if (nuove.isEmpty())
        return true;
    if (primaPagina) {
        m_righe = std::move(nuove);
    } else {
        // With 200 rows held and 50 new ones, the range is 200 to 249. An empty page has returned
        // already, as it has no valid range.
        beginInsertRows(QModelIndex(), int(m_righe.size()), int(m_righe.size() + nuove.size()) - 1);
        m_righe.append(std::move(nuove));
        endInsertRows();
    }
    return true;
}

int ModelloPaginato::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloPaginato::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_campi.count();
}

QVariant ModelloPaginato::data(const QModelIndex &indice, int ruolo) const
{
    // The column limit is m_campi, not the row's length, which would expose the ordering keys.
    if (!indice.isValid() || indice.row() >= m_righe.size() || indice.column() >= m_campi.count())
        return QVariant();
    if (ruolo != Qt::DisplayRole && ruolo != Qt::EditRole)
        return QVariant();
    return m_righe.at(indice.row()).at(indice.column());
}

QVariant ModelloPaginato::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento == Qt::Horizontal && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole)) {
        const auto trovata = m_intestazioni.constFind(sezione);
        if (trovata != m_intestazioni.constEnd())
            return trovata.value();
        if (sezione >= 0 && sezione < m_campi.count())
            return m_campi.fieldName(sezione);
    }
    return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
}

bool ModelloPaginato::setHeaderData(int sezione, Qt::Orientation orientamento, const QVariant &valore, int ruolo)
{
    if (orientamento != Qt::Horizontal || sezione < 0 || (ruolo != Qt::DisplayRole && ruolo != Qt::EditRole))
        return false;
    // Titles survive Leggi and clear, and may be set before any column exists.
    m_intestazioni.insert(sezione, valore);
    emit headerDataChanged(orientamento, sezione, sezione);
    return true;
}

bool ModelloPaginato::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_fine && !m_inLettura;
}

void ModelloPaginato::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_fine || m_inLettura)
        return;
    // Without a last row there are no keys to continue from.
    if (m_righe.isEmpty()) {
        m_fine = true;
        return;
    }
    m_inLettura = true;
    QString errore;
    // A failure leaves the list open: the lock that stopped this page is
    // usually gone by the next scroll.
    const bool letta = leggiPagina(&errore, false);
    // A slot connected to the signal may delete this model, so the flag is touched only if it
    // still exists. It stays set during the signal to block nested reads.
    const QPointer<ModelloPaginato> vivo(this);
    if (!letta)
        emit paginaNonLetta(errore);
    if (vivo)
        m_inLettura = false;
}

// Reads pages until the zero-based riga is held or the list ends; true therefore does not promise
// that the row exists. After a failure the rows already read remain and a later call can retry.
bool ModelloPaginato::LeggiFinoARiga(int riga, QString *errore)
{
    while (riga >= m_righe.size() && !m_fine && !m_righe.isEmpty() && !m_inLettura) {
        m_inLettura = true;
        const bool letta = leggiPagina(errore, false);
        m_inLettura = false;
        if (!letta)
            return false;
    }
    // A list whose very first page failed has nothing to give.
    if (!m_righe.isEmpty() || m_errore.isEmpty())
        return true;
    if (errore)
        *errore = m_errore;
    return false;
}

bool ModelloPaginato::LeggiTutto(QString *errore)
{
    return LeggiFinoARiga(std::numeric_limits<int>::max() - 1, errore);
}

// A row out of range gives the fields without values.
QSqlRecord ModelloPaginato::record(int riga) const
{
    QSqlRecord r = m_campi;
    if (riga < 0 || riga >= m_righe.size())
        return r;
    const QList<QVariant> &valori = m_righe.at(riga);
    for (int c = 0; c < r.count(); ++c)
        r.setValue(c, valori.at(c));
    return r;
}
