#pragma once
#include "practice/protocollo/SituazioneDipendenti.h"

#include <QAbstractTableModel>

// The employees' situation as a read-only table: one row per employee, the
// columns of the list. The role kRuoloOrdine gives what a column sorts by
// (dates as dates, texts without regard to case).
class ModelloDipendenti : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { colNome = 0, colReparto, colMansione, colUltimaVisita, colPeriodicita, colGiudizio,
                   colProssimaVisita, kNumeroColonne };
    static constexpr int kRuoloOrdine = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    void imposta(QList<DipendenteSituazione> dipendenti);
    const QList<DipendenteSituazione> &dipendenti() const { return m_dipendenti; }

    int rowCount(const QModelIndex &genitore = {}) const override;
    int columnCount(const QModelIndex &genitore = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

private:
    QList<DipendenteSituazione> m_dipendenti;
};
