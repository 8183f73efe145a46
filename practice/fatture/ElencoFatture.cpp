/*
 * Supplies the invoice windows with their surrounding data through plain queries and one table
 * model. The list starts from LeggiMediciFatture and AnniFatture, whose results can feed
 * ModelloFatture::Carica as physician and year; the model then answers the view from rows kept in
 * memory, without touching the database again. DatiVoce and IntestatarioDaPaziente fill parts of
 * an invoice that is still being edited and store nothing, while AggiungiVocePersonale does write.
 * Failures pass through falliscoCon, so the database's own text reaches the caller.
 */
#include "practice/fatture/ElencoFatture.h"
#include "core/archivi/Transazione.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Orologio.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool falliscoCon(const QString &motivo, QString *errore)
{
    // The message is optional: a caller that passes no string still gets the false result.
    if (errore)
        *errore = motivo;
    return false;
}

} // namespace

bool LeggiMediciFatture(const QSqlDatabase &db, QList<MedicoFatture> *medici, QString *errore)
{
    // Cleared before the query, so a failed read leaves an empty list and not the previous one.
    medici->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // COALESCE keeps a missing surname or name from becoming NULL. IDMedico closes the sort, so
    // two physicians with the same name keep a fixed order.
    if (!q.exec(QStringLiteral("SELECT IDMedico, COALESCE(Cognome, ''), COALESCE(Nome, '') FROM Medici"
                               " WHERE TipoUtente <> 2 ORDER BY Cognome, Nome, IDMedico")))
        return falliscoCon(q.lastError().text(), errore);
    while (q.next())
        medici->append({q.value(0).toInt(), q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()});
    return true;
}

QList<int> AnniFatture(const QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    // Dates are "yyyy-MM-dd": the text order is the date order, and the
    // index on Data answers both ends.
    if (!q.exec(QStringLiteral("SELECT MIN(Data), MAX(Data) FROM Fatture WHERE Data IS NOT NULL AND Data <> ''"))
        || !q.next()) {
        falliscoCon(q.lastError().text(), errore);
        return {};
    }
    // An aggregate query returns one row even when no invoice matches, with NULL in both columns.
    // The absence of invoices is therefore recognised by the invalid dates and not by next().
    const QDate primo = LeggiDataSql(q.value(0));
    const QDate ultimo = LeggiDataSql(q.value(1));
    if (!primo.isValid() || !ultimo.isValid())
        return {Oggi().year()};
    // Years without invoices inside the range are listed too: first invoice in 2019 and last in
    // 2022 give 2019, 2020, 2021 and 2022.
    QList<int> anni;
    for (int anno = primo.year(); anno <= ultimo.year(); ++anno)
        anni << anno;
    return anni;
}

// ---- ModelloFatture ------------------------------------------------------------

ModelloFatture::ModelloFatture(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool ModelloFatture::Carica(const QSqlDatabase &db, int idMedico, int anno, QString *errore)
{
    // The rows are gathered apart from m_righe, so the view keeps a consistent model while the
    // query runs and the reset stays short.
    QVector<Riga> righe;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Both ends are included and compared as text: for 2024 the bounds are 2024-01-01 and
    // 2024-12-31. A range on Data, unlike a function applied to it, lets an index on the column be
    // used.
    q.prepare(QStringLiteral("SELECT IDFattura, Numero, Data, RagioneSociale, ImportoTotale FROM Fatture"
                             " WHERE IDMedico = ? AND Data >= ? AND Data <= ? ORDER BY Data, Numero"));
    q.addBindValue(idMedico);
    q.addBindValue(QDate(anno, 1, 1).toString(QStringLiteral("yyyy-MM-dd")));
    q.addBindValue(QDate(anno, 12, 31).toString(QStringLiteral("yyyy-MM-dd")));
    if (!q.exec()) {
        // After a failure the list is emptied, so rows of another physician or year don't stay on
        // screen under the new choice.
        Svuota();
        return falliscoCon(q.lastError().text(), errore);
    }
    while (q.next())
        righe.append({q.value(0).toLongLong(), q.value(1).toInt(), LeggiDataSql(q.value(2)), q.value(3).toString(),
                      q.value(4).toLongLong()});
    beginResetModel();
    m_righe = std::move(righe);
    endResetModel();
    return true;
}

void ModelloFatture::Svuota()
{
    // The rows change only between the begin and end calls, which make attached views drop their
    // old indexes and selection.
    beginResetModel();
    m_righe.clear();
    endResetModel();
}

int ModelloFatture::rowCount(const QModelIndex &parent) const
{
    // A table has no children: a valid parent has to answer 0, here and in columnCount.
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloFatture::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colonne;
}

QVariant ModelloFatture::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_righe.size())
        return {};
    const Riga &r = m_righe.at(indice.row());
    // Alignment is answered before the display test, since it is a role of its own. Number and
    // amount go to the right so that their digits line up.
    if (ruolo == Qt::TextAlignmentRole)
        return indice.column() == colImporto || indice.column() == colNumero
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (ruolo != Qt::DisplayRole)
        return {};
    switch (indice.column()) {
    case colNumero:
        return r.numero;
    case colData:
        return r.data.isValid() ? FormattaData(r.data) : QString();
    case colNominativo:
        return r.nominativo;
    case colImporto:
        return TestoEuro(r.importo);
    default:
        return {};
    }
}

QVariant ModelloFatture::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    // Row headers and other roles are left to the base class, which numbers the rows from 1.
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    switch (sezione) {
    case colNumero:
        return QStringLiteral("Num.");
    case colData:
        return QStringLiteral("Data Emiss.");
    case colNominativo:
        return QStringLiteral("Nominativo");
    case colImporto:
        return QStringLiteral("Importo");
    default:
        return {};
    }
}

qint64 ModelloFatture::IDFattura(int riga) const
{
    // Accepts any row, including the -1 of an invalid index, and answers 0 where there is no
    // invoice.
    return riga >= 0 && riga < m_righe.size() ? m_righe.at(riga).id : 0;
}

int ModelloFatture::RigaFattura(qint64 idFattura) const
{
    // The inverse of IDFattura. Row positions hold only until the next Carica, so the id is what
    // finds an invoice again after a reload; -1 means it isn't in the loaded list.
    for (int i = 0; i < m_righe.size(); ++i)
        if (m_righe.at(i).id == idFattura)
            return i;
    return -1;
}

// ---- Lines and addressee ---------------------------------------------------------

bool DatiVoce(const QSqlDatabase &db, VoceFattura *voce, QString *errore)
{
    // Reset first, so that the paths that find nothing leave no text or price from an earlier
    // choice.
    voce->descrizione.clear();
    voce->prezzo = 0;
    if (voce->tipo == tvVoceLibera) {
        voce->descrizione = voce->descrizioneLibera;
        voce->prezzo = voce->importoLibero;
        return true;
    }
    // A line whose code has not been chosen yet is not an error: it stays blank at price 0.
    if (voce->codice <= 0)
        return true;
    QSqlQuery q(db);
    // Every type other than tvPrestazione is looked up among the personal items here, because free
    // lines have already returned.
    q.prepare(voce->tipo == tvPrestazione
                  ? QStringLiteral("SELECT Descrizione, Tariffa FROM Prestazioni WHERE CodicePrestazione = ?")
                  : QStringLiteral("SELECT Descrizione, Tariffa FROM \"Voci Personali\" WHERE IDVocePersonale = ?"));
    q.addBindValue(voce->codice);
    if (!q.exec())
        return falliscoCon(q.lastError().text(), errore);
    if (q.next()) {
        voce->descrizione = q.value(0).toString();
        voce->prezzo = q.value(1).toLongLong();
    }
    return true;
}

bool IntestatarioDaPaziente(const QSqlDatabase &db, int idPaziente, bool occupazionale, DatiFattura *f,
                            QString *errore)
{
    // Empties the addressee only; date, number, lines and rates of the invoice are not touched.
    // Both branches call it after their query has succeeded, so a database error leaves the old
    // addressee in place.
    const auto svuota = [f] {
        f->ragioneSociale.clear();
        f->indirizzo.clear();
        f->numeroCivico.clear();
        f->cap.clear();
        f->idComune = 0;
        f->partitaIvaCf.clear();
        f->codiceFiscale.clear();
    };
    // Set before any query, so the link to the patient is kept even when no addressee is found.
    f->idPazienteCorrelato = idPaziente > 0 ? idPaziente : 0;
    QSqlQuery q(db);
    if (occupazionale) {
        q.prepare(QStringLiteral(
            "SELECT a.RagioneSociale, a.IndirizzoSede, a.NumeroCivicoSede, a.CAPSede, a.IDComuneSede,"
            " a.IndirizzoFatturazione, a.NumeroCivicoFatturazione, a.CAPFatturazione, a.IDComuneFatturazione,"
            " a.PIVA, a.CodiceFiscale FROM Anagrafica p JOIN Aziende a ON a.IDAzienda = p.IDAzienda"
            " WHERE p.IDPaziente = ?"));
        q.addBindValue(idPaziente);
        if (!q.exec())
            return falliscoCon(q.lastError().text(), errore);
        // Put aside because svuota clears it; it comes back below only when the company is found
        // and has no tax code of its own.
        const QString codiceFiscale = f->codiceFiscale;
        svuota();
        if (!q.next())
            return true;
        const auto testo = [&q](int i) { return q.value(i).toString(); };
        // The billing address, where the company has one, is where invoices go.
        f->ragioneSociale = testo(0);
        // Each part falls back by itself: a company with only a billing street keeps the number,
        // postal code and town of its head office.
        f->indirizzo = testo(5).isEmpty() ? testo(1) : testo(5);
        f->numeroCivico = testo(6).isEmpty() ? testo(2) : testo(6);
        f->cap = testo(7).isEmpty() ? testo(3) : testo(7);
        f->idComune = q.value(8).toInt() != 0 ? q.value(8).toInt() : q.value(4).toInt();
        f->partitaIvaCf = testo(9);
        f->codiceFiscale = testo(10).isEmpty() ? codiceFiscale : testo(10);
        return true;
    }
    q.prepare(QStringLiteral("SELECT Nome, Cognome, Residenza_indirizzo, Residenza_numero, Residenza_CAP,"
                             " Residenza_ID_Citta, ASL_codice_fiscale FROM Anagrafica WHERE IDPaziente = ?"));
    q.addBindValue(idPaziente);
    if (!q.exec())
        return falliscoCon(q.lastError().text(), errore);
    // Anagrafica supplies no VAT number in this query, so the one already in the invoice is
    // carried across the clearing.
    const QString partitaIva = f->partitaIvaCf;
    svuota();
    f->partitaIvaCf = partitaIva;
    if (!q.next())
        return true;
    // Given name first here, unlike the physicians' list, which puts the surname first.
    f->ragioneSociale = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    f->indirizzo = q.value(2).toString();
    f->numeroCivico = q.value(3).toString();
    // The single blank is the form in which a missing postal code is stored with the invoice.
    f->cap = q.value(4).toString().isEmpty() ? QStringLiteral(" ") : q.value(4).toString();
    f->idComune = q.value(5).toInt();
    f->codiceFiscale = q.value(6).toString();
    return true;
}

qint64 AggiungiVocePersonale(const QSqlDatabase &db, const QString &descrizione, qint64 tariffa, QString *errore)
{
    // The table name contains a space and must stay in double quotes in the SQL.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"Voci Personali\" (Descrizione, Tariffa) VALUES (?, ?)"));
    q.addBindValue(TestoONullo(descrizione));
    q.addBindValue(tariffa);
    if (!EseguiScrittura(db, q, errore))
        return 0;
    return q.lastInsertId().toLongLong();
}
