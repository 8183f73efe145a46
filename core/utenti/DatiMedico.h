#pragma once
#include "core/archivi/RigaLetta.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QSqlRecord;

// One row of MediciSpecializzazione as the window holds it; id 0 for a row
// not stored yet.
struct SpecializzazioneMedico {
    int id = 0;
    QDate data;
    QString descrizione;
    // The row as the window read it (empty for a new one).
    RigaLetta letta;
};

// The physician's row as the window read it (every column), and one of his
// specialisations, for the save's check.
RigaLetta MedicoLetto(const QSqlRecord &riga);
RigaLetta SpecializzazioneLetta(const QSqlRecord &riga);

// Writes a physician's row and his specialisations in one transaction:
// campi (column -> value) updates the row read as medico, the rows with id 0
// are inserted, the changed ones updated, the rows in eliminate deleted.
// All or nothing: false, with the database's reason, leaves both tables as
// they were. A row another workstation changed or deleted since the window
// read it refuses the save the same way, *modificataAltrove then true and
// errore naming the row.
bool SalvaDatiMedico(const QSqlDatabase &db, const RigaLetta &medico, const QVariantMap &campi,
                     const QList<SpecializzazioneMedico> &specializzazioni, const QList<RigaLetta> &eliminate,
                     QString *errore = nullptr, bool *modificataAltrove = nullptr);

// ---- Column values of the physician's rows -----------------------------------
// Dates are stored as "yyyy-MM-dd" text; an empty editor as a typed NULL,
// never as an empty text or a zero.

inline const QString kFormatoDataSql = QStringLiteral("yyyy-MM-dd");

QVariant testoNullo();
QVariant interoNullo();
QDate leggiDataSql(const QVariant &valore);
QVariant dataSql(const QDate &data);
