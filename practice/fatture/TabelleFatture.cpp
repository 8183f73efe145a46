#include "practice/fatture/TabelleFatture.h"
#include "practice/fatture/Fatture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Filled only as the column comes: an archive that has it already holds
// amounts charged since, which must stay as they are.
bool aggiungiImportoBollo(QSqlDatabase &db, QString *errore)
{
    if (db.record(QStringLiteral("Fatture")).indexOf(QStringLiteral("ImportoBollo")) >= 0)
        return true;
    QSqlQuery q(db);
    for (const QString &sql :
         {QStringLiteral("ALTER TABLE Fatture ADD COLUMN ImportoBollo INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("UPDATE Fatture SET ImportoBollo = %1 WHERE BolloEsenteIVA <> 0").arg(kBolloFatturaPrecedente)}) {
        if (!q.exec(sql)) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return true;
}
} // namespace

QList<Migrazione> TabelleFatture()
{
    return {
        {18,
         {
             // Data is "yyyy-MM-dd". IDMedico is the issuing physician, 0 when
             // the practice invoices centrally. Booleans are 0/1, IVA and
             // RitenutaAcc whole percentages, ImportoTotale the amount to pay
             // in ten-thousandths as last computed when the invoice was saved.
             // Text sizes (CAP 6, CodiceFiscale 30) are the editor's to keep.
             QStringLiteral("CREATE TABLE Fatture (IDFattura INTEGER PRIMARY KEY AUTOINCREMENT, Numero INTEGER,"
                            " Data TEXT, IDMedico INTEGER NOT NULL DEFAULT 0, RagioneSociale TEXT, Indirizzo TEXT,"
                            " NumeroCivico TEXT, CAP TEXT, IDComune INTEGER NOT NULL DEFAULT 0, PartitaIVACF TEXT,"
                            " CodiceFiscale TEXT, IDPazienteCorrelato INTEGER NOT NULL DEFAULT 0,"
                            " IVA INTEGER NOT NULL DEFAULT 0, RitenutaAcc INTEGER NOT NULL DEFAULT 0,"
                            " EsenteIVA INTEGER NOT NULL DEFAULT 1, BolloEsenteIVA INTEGER NOT NULL DEFAULT 0,"
                            " ImportoTotale INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX FattureData ON Fatture (Data)"),
             // Numbers are drawn inside the write transaction that stores the
             // invoice; this index is the last guard should two workstations
             // ever get past that: one number per physician and year.
             QStringLiteral("CREATE UNIQUE INDEX FattureMedicoAnnoNumero ON Fatture (IDMedico, substr(Data, 1, 4), Numero)"),
             // TipoVoce 0: a service of the catalogue, CodicePrestazione its
             // code; 1: a personal item, CodicePrestazione its
             // IDVocePersonale; 2: a free line with its own description and
             // unit price. Only free lines keep a price: the others show
             // the current tariff.
             QStringLiteral("CREATE TABLE \"Voci in Fattura\" (IDVoceFattura INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDFattura INTEGER NOT NULL, TipoVoce INTEGER NOT NULL DEFAULT 0,"
                            " CodicePrestazione INTEGER NOT NULL DEFAULT 0, DescrizioneLibera TEXT,"
                            " ImportoLibero INTEGER NOT NULL DEFAULT 0, Quantita INTEGER NOT NULL DEFAULT 1)"),
             QStringLiteral("CREATE INDEX VociInFatturaFattura ON \"Voci in Fattura\" (IDFattura)"),
         },
         {}},
        // The stamp's amount for each invoice, so that a change of the law
        // leaves the invoices already made as they were: those stored so far
        // were charged the amount of their time.
        {kPassoImportoBollo, {}, &aggiungiImportoBollo},
    };
}
