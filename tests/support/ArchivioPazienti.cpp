/*
 * Fills a fresh test archive with a given list of patients and reads back the names a patient list
 * model shows. The archive is opened first, then the clock and the current physician are set, the
 * rows are inserted and the search keys are computed over them. The first failure stops the work
 * and leaves the rows already inserted in place.
 */
#include "ArchivioPazienti.h"
#include "AmbienteTest.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/ElencoPazienti.h"
#include "platform/Orologio.h"
#include "record/pazienti/ChiaviPazienti.h"

#include <QSqlError>
#include <QSqlQuery>

bool PreparaArchivioPazienti(AmbienteTest &ambiente, const QDate &oggi, int idMedico,
                             std::span<const PazienteProva> pazienti, bool indirizzo, QString *errore)
{
    if (!ambiente.apriArchivio(errore))
        return false;
    ImpostaOrologio(QDateTime(oggi, QTime(9, 0)));
    IDMedicoCorrente = idMedico;
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QSqlQuery q(db);
    // One statement is prepared for all the patients; the two address columns come last among the
    // placeholders, so the shared values bind in the same order in both forms.
    q.prepare(indirizzo ? QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, data_nascita, ASL_codice_fiscale,"
                                         " IDTipoAssistenza, IDMedico, deceduto, ASL_Revoca, Residenza_indirizzo,"
                                         " Residenza_numero, TDP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)")
                        : QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, data_nascita, ASL_codice_fiscale,"
                                         " IDTipoAssistenza, IDMedico, deceduto, ASL_Revoca, TDP)"
                                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"));
    for (const PazienteProva &p : pazienti) {
        q.addBindValue(QString::fromUtf8(p.cognome));
        q.addBindValue(QString::fromUtf8(p.nome));
        // Without a birth date a null value is bound, so the column holds NULL rather than an
        // empty text.
        q.addBindValue(p.nascita ? QVariant(QString::fromUtf8(p.nascita)) : QVariant());
        q.addBindValue(QString::fromUtf8(p.cf));
        q.addBindValue(p.tipo);
        q.addBindValue(p.medico);
        q.addBindValue(p.deceduto);
        q.addBindValue(p.revoca);
        if (indirizzo) {
            q.addBindValue(QStringLiteral("Via %1").arg(QString::fromUtf8(p.nome)));
            q.addBindValue(QStringLiteral("1"));
        }
        // Once executed, the query takes the next patient's values from the first placeholder
        // again.
        if (!q.exec()) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    // The rows were written by plain SQL, so their search keys are worked out here, after the last
    // one.
    return AggiornaChiaviPazienti(db, 0, errore);
}

QStringList NominativiElenco(ModelloPazienti *modello)
{
    // The model loads its rows in portions; rowCount() covers them all only after the last fetch.
    while (modello->canFetchMore())
        modello->fetchMore();
    QStringList r;
    for (int i = 0; i < modello->rowCount(); ++i)
        r << modello->data(modello->index(i, ModelloPazienti::colNominativo)).toString();
    return r;
}
