/*
 * Feeds a grid with the result of one drug search, block by block, and filters a list by the
 * beginning of a column. Cerca stores the search and loads the first block itself; the view then
 * asks for more through canFetchMore and fetchMore until m_fine is set. No offset is kept: each
 * row carries its order values, and those of the last row tell the next query where to resume.
 * Chiudi empties the model and stops further reading until another Cerca.
 */
#include "record/farmaci/ModelloFarmaci.h"
#include "record/farmaci/DescrizioneFarmaco.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/SqliteItaliano.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TModelloFarmaci::TModelloFarmaci(bool colonnaATC, const QString &titoloClasse, QObject *parent)
    : QAbstractTableModel(parent)
    , m_colonnaATC(colonnaATC)
    , m_titoloClasse(titoloClasse)
{
}

bool TModelloFarmaci::Cerca(QSqlDatabase db, const RicercaFarmaci &ricerca, const QHash<QString, QString> &tipiRicetta)
{
    // The rows and m_fine are reset before fetchMore runs: with m_fine still set it would return
    // at once, and with old rows left it would resume after them instead of starting at the top.
    beginResetModel();
    m_righe.clear();
    m_db = db;
    m_ricerca = ricerca;
    m_tipi = tipiRicetta;
    m_errore.clear();
    m_aperto = true;
    m_fine = false;
    endResetModel();
    fetchMore(QModelIndex());
    // Still true when the search ran but found nothing; only a first block that fails clears it.
    return m_aperto;
}

void TModelloFarmaci::Chiudi()
{
    beginResetModel();
    m_righe.clear();
    // The copy of the connection is given up as well, since Qt wants none left in use when a
    // connection is removed.
    m_db = QSqlDatabase();
    m_aperto = false;
    m_fine = true;
    endResetModel();
}

qint64 TModelloFarmaci::CodiceProdotto(int riga) const
{
    return riga >= 0 && riga < m_righe.size() ? m_righe[riga].codice : 0;
}

QString TModelloFarmaci::Descrizione(int riga) const
{
    return riga >= 0 && riga < m_righe.size() ? m_righe[riga].descrizione : QString();
}

bool TModelloFarmaci::Ricetta(int riga) const
{
    return riga >= 0 && riga < m_righe.size() && m_righe[riga].ricetta;
}

int TModelloFarmaci::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size());
}

int TModelloFarmaci::columnCount(const QModelIndex &parent) const
{
    // colATC is the last column, so leaving it out is just a matter of counting one less.
    return parent.isValid() ? 0 : (m_colonnaATC ? 5 : 4);
}

QVariant TModelloFarmaci::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_righe.size())
        return QVariant();
    const Riga &r = m_righe[indice.row()];
    // The prescription column answers only here; for the display role it falls to the default
    // below, so the check box stands without text.
    if (ruolo == Qt::CheckStateRole && indice.column() == colRicetta)
        return r.ricetta ? Qt::Checked : Qt::Unchecked;
    if (ruolo == Qt::TextAlignmentRole && indice.column() == colPrezzo)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (ruolo == Qt::UserRole && indice.column() == colFarmaco)
        return r.descrizione;
    // The code the product is found by, with the zeros it begins with.
    if (ruolo == Qt::ToolTipRole && indice.column() == colFarmaco)
        return QStringLiteral("Codice AIC ") + CodiceProdottoNove(r.codice);
    if (ruolo != Qt::DisplayRole)
        return QVariant();
    switch (indice.column()) {
    case colFarmaco: return r.formattato;
    // A product without a price shows a blank cell, not a price of zero.
    case colPrezzo: return r.prezzo.isNull() ? QString() : TestoEuro(r.prezzo.toLongLong());
    case colClasse: return r.classe;
    case colATC: return r.atc;
    default: return QVariant();
    }
}

QVariant TModelloFarmaci::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QVariant();
    switch (sezione) {
    case colFarmaco: return QStringLiteral("Farmaco");
    case colRicetta: return QStringLiteral("Ricetta");
    case colPrezzo: return QStringLiteral("Prezzo");
    case colClasse: return m_titoloClasse;
    case colATC: return QStringLiteral("ATC/GMP");
    default: return QVariant();
    }
}

bool TModelloFarmaci::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_fine;
}

void TModelloFarmaci::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_fine)
        return;
    QList<Riga> nuove;
    {
        QSqlQuery q(m_db);
        const QVariantList dopo = m_righe.isEmpty() ? QVariantList() : m_righe.constLast().ordine;
        if (!PreparaRicercaFarmaci(q, m_ricerca, dopo, kBlocco) || !q.exec()) {
            // The list ends where it is; the first block failing is told.
            m_errore = q.lastError().text();
            // A later block that fails leaves the list open with the rows already read.
            m_aperto = !m_righe.isEmpty();
            m_fine = true;
            return;
        }
        // The order values start at column 6, and there are two or three of them depending on the
        // list, so the loop runs to the end of the record.
        const int primaOrdine = 6;
        while (q.next()) {
            Riga r;
            r.codice = q.value(0).toLongLong();
            r.descrizione = q.value(1).toString();
            r.formattato = FormattaDescrizioneFarmaco(r.descrizione);
            r.ricetta = RicettaRichiesta(m_tipi, q.value(2).toString());
            r.prezzo = q.value(3);
            r.classe = q.value(4).toString();
            r.atc = q.value(5).toString();
            for (int c = primaOrdine; c < q.record().count(); ++c)
                r.ordine.append(q.value(c));
            nuove.append(r);
        }
        q.finish();
    }
    // A block shorter than kBlocco is the last. With exactly 40 matches the second block is full,
    // so a third query runs, finds nothing and sets m_fine.
    m_fine = nuove.size() < kBlocco;
    // An empty insertion must not be announced: its last row would come before its first.
    if (nuove.isEmpty())
        return;
    // Both ends are inclusive: 20 new rows after the first 20 are rows 20 to 39.
    beginInsertRows(QModelIndex(), int(m_righe.size()), int(m_righe.size() + nuove.size() - 1));
    m_righe += nuove;
    endInsertRows();
}

TFiltroInizio::TFiltroInizio(int colonna, int ruolo, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_colonna(colonna)
    , m_ruolo(ruolo)
{
}

void TFiltroInizio::ImpostaTesto(const QString &testo)
{
    // Both members are set before invalidateFilter, which has the rows tested again with them.
    m_attivo = !testo.trimmed().isEmpty();
    m_chiave = ChiaveConfrontoItaliana(testo);
    invalidateFilter();
}

bool TFiltroInizio::filterAcceptsRow(int riga, const QModelIndex &padre) const
{
    if (!m_attivo)
        return true;
    // The role chosen at construction decides which text is compared, for instance the stored name
    // instead of the displayed one.
    const QString testo = sourceModel()->index(riga, m_colonna, padre).data(m_ruolo).toString();
    return ChiaveConfrontoItaliana(testo).startsWith(m_chiave);
}
