#include "practice/planner/ArchivioAppuntamento.h"
#include "core/archivi/DatiStile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool eseguitaArchivioAppuntamento(QSqlQuery &q, QString *errore)
{
    if (q.exec())
        return true;
    if (errore)
        *errore = q.lastError().text();
    return false;
}

QVariant dataOraArchivioAppuntamento(const QDateTime &d)
{
    return d.isValid() ? QVariant(TestoDataOraSql(d)) : QVariant();
}

void vincola(QSqlQuery &q, const Appuntamento &a)
{
    q.bindValue(QStringLiteral(":inizio"), dataOraArchivioAppuntamento(a.Inizio));
    q.bindValue(QStringLiteral(":fine"), dataOraArchivioAppuntamento(a.Fine));
    q.bindValue(QStringLiteral(":titolo"), a.Titolo);
    q.bindValue(QStringLiteral(":testo"), a.Testo);
    q.bindValue(QStringLiteral(":risorsa"), a.IDRisorsa);
    q.bindValue(QStringLiteral(":medico"), a.IDMedico);
    q.bindValue(QStringLiteral(":tipo"), a.IDTipoAppuntamento);
    q.bindValue(QStringLiteral(":paziente"), a.IDPaziente);
    q.bindValue(QStringLiteral(":flash"), a.Flash ? 1 : 0);
    q.bindValue(QStringLiteral(":promemoria"), a.Promemoria ? 1 : 0);
    q.bindValue(QStringLiteral(":avverti"), dataOraArchivioAppuntamento(a.AvvertiInData));
}

QList<VoceElenco> elenco(const QSqlDatabase &db, const QString &sql)
{
    QList<VoceElenco> voci;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return voci;
    while (q.next())
        voci.append({q.value(0).toInt(), q.value(1).toString()});
    return voci;
}

} // namespace

bool ArchivioAppuntamento::Leggi(qint64 id, Appuntamento *a, bool *trovato, QString *errore) const
{
    *trovato = false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT IDAppuntamento, Inizio, Fine, Titolo, Testo, IDRisorsa, IDMedico, IDTipoAppuntamento,"
                             " IDPaziente, Flash, Promemoria, AvvertiInData FROM Appuntamenti WHERE IDAppuntamento = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    if (!eseguitaArchivioAppuntamento(q, errore))
        return false;
    if (!q.next())
        return true;
    *trovato = true;
    a->IDAppuntamento = q.value(0).toLongLong();
    a->Inizio = LeggiDataOraSql(q.value(1));
    a->Fine = LeggiDataOraSql(q.value(2));
    a->Titolo = q.value(3).toString();
    a->Testo = q.value(4).toString();
    a->IDRisorsa = q.value(5).toInt();
    a->IDMedico = q.value(6).toInt();
    a->IDTipoAppuntamento = q.value(7).toInt();
    a->IDPaziente = q.value(8).isNull() ? -1 : q.value(8).toInt();
    a->Flash = q.value(9).toInt() != 0;
    a->Promemoria = q.value(10).toInt() != 0;
    a->AvvertiInData = LeggiDataOraSql(q.value(11));
    return true;
}

bool ArchivioAppuntamento::Inserisci(Appuntamento *a, QString *errore) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, Titolo, Testo, IDRisorsa, IDMedico, IDTipoAppuntamento,"
                             " IDPaziente, Flash, Promemoria, AvvertiInData) VALUES (:inizio, :fine, :titolo, :testo,"
                             " :risorsa, :medico, :tipo, :paziente, :flash, :promemoria, :avverti)"));
    vincola(q, *a);
    if (!eseguitaArchivioAppuntamento(q, errore))
        return false;
    a->IDAppuntamento = q.lastInsertId().toLongLong();
    return true;
}

bool ArchivioAppuntamento::Salva(const Appuntamento &a, bool *trovato, QString *errore) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE Appuntamenti SET Inizio = :inizio, Fine = :fine, Titolo = :titolo, Testo = :testo,"
                             " IDRisorsa = :risorsa, IDMedico = :medico, IDTipoAppuntamento = :tipo, IDPaziente = :paziente,"
                             " Flash = :flash, Promemoria = :promemoria, AvvertiInData = :avverti"
                             " WHERE IDAppuntamento = :id"));
    vincola(q, a);
    q.bindValue(QStringLiteral(":id"), a.IDAppuntamento);
    if (!eseguitaArchivioAppuntamento(q, errore))
        return false;
    *trovato = q.numRowsAffected() > 0;
    return true;
}

bool ArchivioAppuntamento::Elimina(qint64 id, QString *errore) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM Appuntamenti WHERE IDAppuntamento = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    return eseguitaArchivioAppuntamento(q, errore);
}

bool ArchivioAppuntamento::MedicoDellaRisorsa(int idRisorsa, int *idMedico, bool *trovata, QString *errore) const
{
    *trovata = false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT IDMedicoAssociato FROM RisorseAppuntamenti WHERE IDRisorsa = :id"));
    q.bindValue(QStringLiteral(":id"), idRisorsa);
    if (!eseguitaArchivioAppuntamento(q, errore))
        return false;
    if (q.next()) {
        *trovata = true;
        *idMedico = q.value(0).toInt();
    }
    return true;
}

QString ArchivioAppuntamento::NominativoPaziente(int idPaziente) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '') FROM Anagrafica"
                             " WHERE IDPaziente = :id"));
    q.bindValue(QStringLiteral(":id"), idPaziente);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

QList<VoceElenco> ArchivioAppuntamento::Risorse() const
{
    return elenco(m_db, QStringLiteral("SELECT IDRisorsa, Nome FROM RisorseAppuntamenti ORDER BY IDRisorsa"));
}

QList<VoceElenco> ArchivioAppuntamento::Medici() const
{
    return elenco(m_db, QStringLiteral("SELECT IDMedico, TRIM(COALESCE(Cognome, '') || ' ' || COALESCE(Nome, ''))"
                                       " AS Nominativo FROM Medici ORDER BY Nominativo, IDMedico"));
}

QList<VoceElenco> ArchivioAppuntamento::TipiAppuntamento() const
{
    return elenco(m_db, QStringLiteral("SELECT IDTipoAppuntamento, Descrizione FROM listaTipiAppuntamenti"
                                       " ORDER BY IDTipoAppuntamento"));
}

// ---- Arithmetic -------------------------------------------------------------------

int MinimoAvviso(UnitaAvviso unita)
{
    return unita == UnitaAvviso::Minuti ? 5 : 1;
}

int MassimoAvviso(UnitaAvviso unita)
{
    switch (unita) {
    case UnitaAvviso::Minuti: return 59;
    case UnitaAvviso::Ore: return 23;
    case UnitaAvviso::Giorni: return 30;
    }
    return 30;
}

namespace {
// The archive keeps wall-clock times: lengths are counted on the clock's
// face, so that a night when the clocks change neither stretches nor
// shrinks an appointment or its alarm.
QDateTime quadrante(const QDateTime &d)
{
    return QDateTime(d.date(), d.time(), Qt::UTC);
}
QDateTime comeInizio(const QDateTime &d, const QDateTime &inizio)
{
    return QDateTime(d.date(), d.time(), inizio.timeSpec());
}
} // namespace

QDateTime FineAppuntamento(const QDateTime &inizio, int minuti)
{
    return comeInizio(quadrante(inizio).addSecs(qint64(minuti) * 60), inizio);
}

int DurataAppuntamento(const QDateTime &inizio, const QDateTime &fine)
{
    if (!inizio.isValid() || !fine.isValid())
        return 0;
    return int(quadrante(inizio).secsTo(quadrante(fine)) / 60);
}

QDateTime MomentoAvviso(const QDateTime &inizio, const AvvisoPrima &avviso)
{
    const QDateTime da = quadrante(inizio);
    switch (avviso.unita) {
    case UnitaAvviso::Minuti: return comeInizio(da.addSecs(-qint64(avviso.quantita) * 60), inizio);
    case UnitaAvviso::Ore: return comeInizio(da.addSecs(-qint64(avviso.quantita) * 3600), inizio);
    case UnitaAvviso::Giorni: return comeInizio(da.addDays(-avviso.quantita), inizio);
    }
    return inizio;
}

AvvisoPrima LeggiAvvisoPrima(const QDateTime &inizio, const QDateTime &avvertiInData)
{
    AvvisoPrima avviso;
    if (!inizio.isValid() || !avvertiInData.isValid())
        return avviso;
    const qint64 minuti = quadrante(avvertiInData).secsTo(quadrante(inizio)) / 60;
    if (minuti <= 0)
        return avviso;
    if (minuti % 60 != 0) {
        avviso.unita = UnitaAvviso::Minuti;
        avviso.quantita = int(minuti % 60);
    } else if ((minuti / 60) % 24 != 0) {
        avviso.unita = UnitaAvviso::Ore;
        avviso.quantita = int((minuti / 60) % 24);
    } else {
        avviso.unita = UnitaAvviso::Giorni;
        avviso.quantita = int(minuti / 1440);
    }
    return avviso;
}
