#pragma once
#include "practice/planner/Appuntamenti.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

// "Cerca appuntamenti": the appointments whose patient name begins with the
// text, newest first. "Seleziona" (or a double click) closes it on the
// chosen one, which the planner then shows.
class TfrmPlannerCerca : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPlannerCerca(const QSqlDatabase &db, QWidget *parent = nullptr);

    QLineEdit *testo() const { return m_testo; }
    QTableWidget *griglia() const { return m_griglia; }
    const QList<RisultatoCerca> &risultati() const { return m_risultati; }
    // The chosen appointment's id; 0 until "Seleziona".
    qint64 scelto() const { return m_scelto; }

    void Seleziona();

private:
    void cerca();

    Appuntamenti m_archivio;
    QList<RisultatoCerca> m_risultati;
    qint64 m_scelto = 0;
    QLineEdit *m_testo = nullptr;
    QTableWidget *m_griglia = nullptr;
};
