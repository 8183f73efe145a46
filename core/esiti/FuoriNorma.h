#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Whether an exam's result lies outside the reference range that table
// "Valori di Riferimento" gives for the patient's sex and age. The outcome
// editor asks at every change of a value and the outcome lists for every
// value they show, so the one query that reads an exam's ranges is prepared
// once and kept.
//
// valore: a number, or the id of an enumerated value; null or blank is no
// value. tipoValore: the exam's TipoValore, "N" numeric or "E" enumerated
// (any other kind is never out of range). eta: the completed years at the
// outcome date, -1 when the outcome has no date.
//
// Never fails: a value that cannot be compared, an exam without ranges or a
// database error all answer false (in range), so that nothing is flagged
// without reason.
class ControlloFuoriNorma
{
public:
    explicit ControlloFuoriNorma(const QSqlDatabase &db);

    bool ValoreFuoriNorma(const QVariant &valore, const QString &tipoValore, bool maschio, qint64 codicePrestazione,
                          int eta);

private:
    QSqlQuery m_query;
    bool m_preparata = false;
};

// The same for a single question, preparing the query for it.
bool ValoreFuoriNorma(const QSqlDatabase &db, const QVariant &valore, const QString &tipoValore, bool maschio,
                      qint64 codicePrestazione, int eta);
