/*
 * Serves a list of employees to Qt views as a flat, read-only table. imposta swaps the whole list
 * inside a model reset, so attached views drop the old rows before asking for new ones. data
 * answers from that list, with cell text for display and tool tip, and with dates or lower-case
 * text for sorting.
 */
#include "practice/protocollo/ModelloDipendenti.h"
#include "core/routine/Common.h"

void ModelloDipendenti::imposta(QList<DipendenteSituazione> dipendenti)
{
    beginResetModel();
    m_dipendenti = std::move(dipendenti);
    endResetModel();
}

int ModelloDipendenti::rowCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : int(m_dipendenti.size());
}

int ModelloDipendenti::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : kNumeroColonne;
}

QVariant ModelloDipendenti::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_dipendenti.size())
        return {};
    const DipendenteSituazione &d = m_dipendenti[indice.row()];
    // Dates go out as QDate because day-first text would sort by its characters, 02/01/2025 before
    // 15/12/2024. The other columns reuse the display text through one recursive call, which
    // cannot come back here as its role differs.
    if (ruolo == kRuoloOrdine) {
        switch (indice.column()) {
        case colUltimaVisita:
            return d.dataUltimaVisita;
        case colProssimaVisita:
            return d.dataProssimaVisita;
        default:
            return data(indice, Qt::DisplayRole).toString().toLower();
        }
    }
    if (ruolo != Qt::DisplayRole && ruolo != Qt::ToolTipRole)
        return {};
    switch (indice.column()) {
    case colNome:
        return d.nome;
    case colReparto:
        return d.reparto;
    case colMansione:
        return d.mansione;
    case colUltimaVisita:
        return SituazioneDipendenti::TestoUltimaVisita(d);
    case colPeriodicita:
        return d.periodicita;
    case colGiudizio:
        return d.giudizio;
    case colProssimaVisita:
        return SituazioneDipendenti::TestoProssimaVisita(d);
    default:
        return {};
    }
}

QVariant ModelloDipendenti::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    // In the order of the Colonna enum; a new column needs its title here too, or the index runs
    // past the array.
    static const char *const kTitoli[] = {"Dipendente", "Reparto", "Mansione", "Ultima Visita",
                                          "Periodicità", "Giudizio", "Pross. Visita"};
    return sezione >= 0 && sezione < kNumeroColonne ? QString::fromUtf8(kTitoli[sezione]) : QVariant();
}
