/*
 * Holds edits to the user list in memory until they are applied or dropped. It works on three
 * lists: the rows shown, a copy of them as last read or written, and the archived users waiting to
 * be deleted. Additions have no list of their own, being the rows whose IDMedico is 0. Applica
 * sends deletions and additions off together and then makes the rows shown the new copy, while
 * Scarta restores the old one.
 */
#include "core/utenti/ModelloUtenti.h"
#include "core/routine/Common.h"

TModelloUtenti::TModelloUtenti(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool TModelloUtenti::Carica(const QSqlDatabase &db, QString *errore)
{
    // Reading into a local list keeps the rows and the pending changes intact when the archive
    // cannot be read.
    QList<Utente> lette;
    if (!LeggiUtenti(db, lette, errore))
        return false;
    beginResetModel();
    m_righe = lette;
    m_salvate = lette;
    m_eliminati.clear();
    endResetModel();
    return true;
}

int TModelloUtenti::rowCount(const QModelIndex &genitore) const
{
    // A table has no children, so a valid parent must report no rows.
    return genitore.isValid() ? 0 : int(m_righe.size());
}

int TModelloUtenti::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : NumeroColonne;
}

QVariant TModelloUtenti::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_righe.size() || ruolo != Qt::DisplayRole)
        return QVariant();
    const Utente &u = m_righe.at(indice.row());
    switch (indice.column()) {
    case colUserName: return u.UserName;
    case colTipo: return DescrizioneTipoUtente(u.TipoUtente);
    }
    return QVariant();
}

QVariant TModelloUtenti::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    switch (sezione) {
    case colUserName: return QStringLiteral("Nome Utente");
    case colTipo: return QStringLiteral("Tipo");
    }
    return QVariant();
}

int TModelloUtenti::Aggiungi(const Utente &utente)
{
    const int riga = int(m_righe.size());
    // Attached views must be told before the list changes. With three rows present the new one
    // gets index 3, given as both first and last.
    beginInsertRows(QModelIndex(), riga, riga);
    m_righe << utente;
    // Whatever id the caller passed is dropped, because Elimina and Applica recognise a new row by
    // the 0.
    m_righe.last().IDMedico = 0;
    endInsertRows();
    return riga;
}

void TModelloUtenti::Elimina(int riga)
{
    // An index outside the list, such as -1 for no selection, is ignored.
    if (riga < 0 || riga >= m_righe.size())
        return;
    beginRemoveRows(QModelIndex(), riga, riga);
    // A user added in this session simply disappears; one already in the
    // archive is deleted from it when the changes are applied.
    if (m_righe.at(riga).IDMedico > 0)
        m_eliminati << m_righe.at(riga);
    m_righe.removeAt(riga);
    endRemoveRows();
}

bool TModelloUtenti::EsisteNome(const QString &nome) const
{
    // Both sides are trimmed, so " Mario" and "mario " count as the same name.
    const QString cercato = nome.trimmed();
    for (const Utente &u : m_righe)
        if (u.UserName.trimmed().compare(cercato, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TModelloUtenti::Applica(const QSqlDatabase &db, QString *errore, bool *modificataAltrove)
{
    QList<Utente> aggiunti;
    for (const Utente &u : m_righe)
        if (u.IDMedico == 0)
            aggiunti << u;
    if (!ScriviModificheUtenti(db, m_eliminati, aggiunti, errore, modificataAltrove))
        return false;
    // New rows are matched by order alone: with ids 5, 0, 7, 0 the first element of aggiunti goes
    // to row 1 and the second to row 3. This relies on the write keeping the list's order and
    // length.
    int prossimo = 0;
    for (int r = 0; r < m_righe.size(); ++r)
        if (m_righe[r].IDMedico == 0)
            m_righe[r] = aggiunti.at(prossimo++);
    // From here on Scarta returns to this state, no longer to the one read by Carica.
    m_salvate = m_righe;
    m_eliminati.clear();
    return true;
}

void TModelloUtenti::Scarta()
{
    // A full reset is used because any number of rows may vanish or come back at once.
    beginResetModel();
    m_righe = m_salvate;
    m_eliminati.clear();
    endResetModel();
}
