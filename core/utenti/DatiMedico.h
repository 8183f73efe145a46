#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One row of MediciSpecializzazione as the window holds it; id 0 for a row
// not stored yet.
struct SpecializzazioneMedico {
    int id = 0;
    QDate data;
    QString descrizione;
};

// Writes a physician's row and his specialisations in one transaction:
// campi (column -> value) updates the Medici row, the rows with id 0 are
// inserted, the others updated, the ids in eliminate deleted (only among
// that physician's rows). All or nothing: false, with the database's
// reason, leaves both tables as they were.
bool SalvaDatiMedico(const QSqlDatabase &db, int idMedico, const QVariantMap &campi,
                     const QList<SpecializzazioneMedico> &specializzazioni, const QList<int> &eliminate,
                     QString *errore = nullptr);

// ---- Column values of the physician's rows -----------------------------------
// Dates are stored as "yyyy-MM-dd" text; an empty editor as a typed NULL,
// never as an empty text or a zero.

inline const QString kFormatoDataSql = QStringLiteral("yyyy-MM-dd");

QVariant testoNullo();
QVariant interoNullo();
QDate leggiDataSql(const QVariant &valore);
QVariant dataSql(const QDate &data);
