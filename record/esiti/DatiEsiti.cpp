/*
 * Reads the exam outcomes of one patient and formats their values. Apri must come first: it loads
 * the value lists and the patient's sex and birth date, which FormattaValoreEsito then passes on
 * with each value. The two list readers depend only on the connection and the outcome id.
 */
#include "record/esiti/DatiEsiti.h"
#include "core/archivi/DatiStile.h"

#include <QSqlError>
#include <QSqlQuery>

TDataModuleEsiti::TDataModuleEsiti(const QSqlDatabase &db)
    : m_db(db), m_controllo(db)
{
}

bool TDataModuleEsiti::Apri(int idPaziente, QString *errore)
{
    m_idPaziente = idPaziente;
    // Read again, the ranges too may have changed.
    m_controllo.Dimentica();
    if (!LeggiListeValori(m_db, m_liste, errore))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Maschio, data_nascita FROM Anagrafica WHERE IDPaziente = ?"));
    q.addBindValue(idPaziente);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // Cleared before reading, so an id without a row leaves default data and not the previous
    // patient's. That case still counts as success.
    m_paziente = PazienteEsito{};
    if (q.next()) {
        // Any value other than zero means male, so both 1 and -1 work as true; NULL reads as 0.
        m_paziente.Maschio = q.value(0).toInt() != 0;
        m_paziente.DataNascita = LeggiDataSql(q.value(1));
    }
    return true;
}

TestoEsito TDataModuleEsiti::FormattaValoreEsito(const ValoreEsito &valore, bool aggiungiUnita, bool controllaRange,
                                                 const QDate &dataEsito)
{
    // The leading :: is needed, because the member of the same name hides the free function. A
    // null pointer in place of m_controllo is how the range check is left out.
    return ::FormattaValoreEsito(valore, m_liste, aggiungiUnita, controllaRange ? &m_controllo : nullptr, m_paziente,
                                 dataEsito);
}

bool TDataModuleEsiti::SottoEsami(qint64 idEsitoGen, QList<SottoEsame> &righe, QString *errore) const
{
    // Emptied before the query, so after a failure the caller holds no rows of an earlier outcome.
    righe.clear();
    QSqlQuery q(m_db);
    // The inner join drops results whose code has no row in Prestazioni. Values are read by
    // position below, so the column order here and the indexes there must change together.
    q.prepare(QStringLiteral("SELECT E.IDEsitoLab, E.CodicePrestazione, P.Descrizione, P.TipoValore, P.IDUDM,"
                             " P.IDGruppoEnumerativo, E.ValoreNumerico, E.IDValoreEnumerativo, E.ValoreAltro"
                             " FROM \"Esiti Laboratorio\" AS E JOIN Prestazioni AS P"
                             " ON P.CodicePrestazione = E.CodicePrestazione"
                             " WHERE E.IDEsitoGen = ? ORDER BY E.IDEsitoLab"));
    q.addBindValue(idEsitoGen);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        SottoEsame s;
        s.IDEsitoLab = q.value(0).toLongLong();
        s.Valore.CodicePrestazione = q.value(1).toLongLong();
        s.Descrizione = q.value(2).toString();
        s.Valore.TipoValore = q.value(3).toString();
        // Passed on without conversion, so that a NULL does not become a zero or an empty text
        // here.
        s.Valore.IDUDM = q.value(4);
        s.Valore.IDGruppoEnumerativo = q.value(5);
        s.Valore.ValoreNumerico = q.value(6);
        s.Valore.IDValoreEnumerativo = q.value(7);
        s.Valore.ValoreAltro = q.value(8);
        righe.append(s);
    }
    return true;
}

bool TDataModuleEsiti::EsitiMM(qint64 idEsitoGen, QList<ElementoEsitoMM> &righe, QString *errore) const
{
    righe.clear();
    QSqlQuery q(m_db);
    // Gives only the id and kind of each element, in id order; an outcome without media is an
    // empty list and true.
    q.prepare(QStringLiteral("SELECT IDEsitoMM, TipoMM FROM \"Esiti Multimediali\" WHERE IDEsitoGen = ?"
                             " ORDER BY IDEsitoMM"));
    q.addBindValue(idEsitoGen);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        righe.append({q.value(0).toLongLong(), q.value(1).toString()});
    return true;
}
