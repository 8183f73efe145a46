#pragma once
#include "practice/planner/Appuntamenti.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLineEdit;
class QTableView;

// The search's rows as the grid shows them: built when asked for, so that a
// long list costs nothing until it is scrolled.
class ModelloRisultatiCerca : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void imposta(const QList<RisultatoCerca> &risultati);
    const QList<RisultatoCerca> &risultati() const { return m_risultati; }
    int rowCount(const QModelIndex &genitore = QModelIndex()) const override;
    int columnCount(const QModelIndex &genitore = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

private:
    QList<RisultatoCerca> m_risultati;
};

// "Cerca appuntamenti": the appointments whose patient name begins with the
// text, newest first. "Seleziona" (or a double click) closes it on the
// chosen one, which the planner then shows.
class TfrmPlannerCerca : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPlannerCerca(const QSqlDatabase &db, QWidget *parent = nullptr);

    QLineEdit *testo() const { return m_testo; }
    QTableView *griglia() const { return m_griglia; }
    const QList<RisultatoCerca> &risultati() const { return m_modello->risultati(); }
    // The chosen appointment's id; 0 until "Seleziona".
    qint64 scelto() const { return m_scelto; }

    void Seleziona();

private:
    void cerca();

    Appuntamenti m_archivio;
    ModelloRisultatiCerca *m_modello = nullptr;
    qint64 m_scelto = 0;
    QLineEdit *m_testo = nullptr;
    QTableView *m_griglia = nullptr;
};
