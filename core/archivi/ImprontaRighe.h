#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QList>
#include <QString>
#include <QVariant>

// Marks of rows read from the archive, to tell at little cost whether what
// a window shows has changed since it read it: SQLite itself folds the
// values into a 64-bit number, without turning numbers into text or
// building strings. Two functions of the program's own, registered on the
// connection and named only by queries (never by the archive's schema, so
// that any other tool still opens and checks the archive):
//
//   ocupra_impronta(a, b, ...)   one row's values, in their order (a NULL,
//                                a number and a text never read alike);
//   ocupra_impronte(a, b, ...)   an aggregate of such rows, whatever the
//                                order they are visited in; NULL over none.
//
// Two marks that differ tell that the values differ; equal marks that they
// are the same but for a chance of one in 2^64. A server database would
// give the same two functions (a hash of the values, a sum of hashes).

// What ocupra_impronte(x) gives over rows whose one value is the integer x,
// one row for each of valori (NULL, an invalid QVariant, for none): the
// mark of rows whose own marks were read one by one.
QVariant ImprontaDiInteri(const QList<qint64> &valori);

// Prepares sql on q, first registering the two functions on q's
// connection when it does not know them yet. False, with the driver's text,
// when the statement cannot be prepared.
bool PreparaConImpronte(QSqlQuery &q, const QString &sql, QString *errore);
