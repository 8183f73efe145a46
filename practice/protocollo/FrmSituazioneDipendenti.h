#pragma once
#include "practice/protocollo/ModelloDipendenti.h"

#include <QDialog>
#include <QSqlDatabase>

class QListView;
class QPushButton;
class QAbstractItemModel;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class TReportWriter;

// The employees of the company current in the companies list with their
// last and next visit, as a table or as cards, to read and print.
class TfrmSituazioneDipendenti : public QDialog
{
    Q_OBJECT
public:
    enum Colonna {
        colNome = ModelloDipendenti::colNome,
        colReparto = ModelloDipendenti::colReparto,
        colMansione = ModelloDipendenti::colMansione,
        colUltimaVisita = ModelloDipendenti::colUltimaVisita,
        colPeriodicita = ModelloDipendenti::colPeriodicita,
        colGiudizio = ModelloDipendenti::colGiudizio,
        colProssimaVisita = ModelloDipendenti::colProssimaVisita,
        kNumeroColonne = ModelloDipendenti::kNumeroColonne
    };
    enum Pagina { pagTabella = 0, pagSchede };

    TfrmSituazioneDipendenti(const QSqlDatabase &db, int idAzienda, QWidget *parent = nullptr);

    const int IDAzienda;
    QTabWidget *Livelli = nullptr;
    QTableView *ViewTabella = nullptr;
    QListView *ViewSchede = nullptr;
    QPushButton *sbStampa = nullptr;
    QPushButton *btChiudi = nullptr;

    // The rows as the grid shows them, in its order.
    QAbstractItemModel *modello() const;
    // The employees in the order the grid shows them.
    QList<DipendenteSituazione> dipendentiMostrati() const;
    // The printout of the page shown (table or cards).
    void Disegna(TReportWriter &writer) const;
    void Apri();

public slots:
    void sbStampaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QSqlDatabase m_db;
    ModelloDipendenti *m_dati = nullptr;
    QSortFilterProxyModel *m_ordinati = nullptr;
    bool m_mostrata = false;
};

// The companies list's "Dipendenti": the window over the patient archive,
// modally.
void ApriSituazioneDipendenti(int idAzienda, QWidget *genitore);
