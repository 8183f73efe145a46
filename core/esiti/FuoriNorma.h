#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

// Whether an exam's result lies outside the reference range that table
// "Valori di Riferimento" gives for the patient's sex and age. The outcome
// editor asks at every change of a value and the outcome lists for every
// value they show, so the one query that reads an exam's ranges is prepared
// once and kept.
//
// A list asks about the same exams over and over while it fills, and every
// query has to take and release the archive's lock: the ranges of an exam
// are kept once read, until control returns to the event loop (when another
// workstation may have committed) or this connection writes. Inside an open
// transaction they are read every time, as the transaction sees them.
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
    ~ControlloFuoriNorma();

    bool ValoreFuoriNorma(const QVariant &valore, const QString &tipoValore, bool maschio, qint64 codicePrestazione,
                          int eta);

    // Forgets the ranges read so far: the next question reads them again.
    void Dimentica();

private:
    struct Memoria;

    QSqlDatabase m_db;
    QSqlQuery m_query;
    bool m_preparata = false;
    // Shared with the call that empties it once control is back in the
    // event loop, which may come after this checker is gone.
    std::shared_ptr<Memoria> m_memoria;
};

// The same for a single question, preparing the query for it.
bool ValoreFuoriNorma(const QSqlDatabase &db, const QVariant &valore, const QString &tipoValore, bool maschio,
                      qint64 codicePrestazione, int eta);
