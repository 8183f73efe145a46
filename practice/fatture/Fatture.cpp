#include "practice/fatture/Fatture.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool falliscoCon(const QString &motivo, QString *errore)
{
    if (errore)
        *errore = motivo;
    return false;
}

// The year as the unique index reads it from the date text.
QString testoAnno(int anno)
{
    return QStringLiteral("%1").arg(anno, 4, 10, QLatin1Char('0'));
}

const QString kErroreSalvataggio = QStringLiteral("Impossibile salvare la fattura.\n");

} // namespace

QString MessaggioNumeroFatturaEsistente(int numero, int anno)
{
    return QStringLiteral("Esiste già la fattura numero %1 del %2.").arg(numero).arg(anno);
}

bool LeggiVociFattura(const QSqlDatabase &db, qint64 idFattura, QList<VoceFattura> *voci, QString *errore)
{
    voci->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Each kind takes its description and price from its own source; the
    // joins are limited to the kind, so a service and a personal item that
    // share a number never mix.
    q.prepare(QStringLiteral(
        "SELECT V.IDVoceFattura, V.TipoVoce, V.CodicePrestazione, V.DescrizioneLibera, V.ImportoLibero, V.Quantita,"
        " CASE V.TipoVoce WHEN 0 THEN P.Descrizione WHEN 1 THEN VP.Descrizione WHEN 2 THEN V.DescrizioneLibera END,"
        " CASE V.TipoVoce WHEN 0 THEN P.Tariffa WHEN 1 THEN VP.Tariffa WHEN 2 THEN V.ImportoLibero END"
        " FROM \"Voci in Fattura\" AS V"
        " LEFT JOIN Prestazioni AS P ON V.TipoVoce = 0 AND P.CodicePrestazione = V.CodicePrestazione"
        " LEFT JOIN \"Voci Personali\" AS VP ON V.TipoVoce = 1 AND VP.IDVocePersonale = V.CodicePrestazione"
        " WHERE V.IDFattura = ? ORDER BY V.IDVoceFattura"));
    q.addBindValue(idFattura);
    if (!q.exec())
        return falliscoCon(QStringLiteral("Impossibile leggere le voci della fattura.\n") + q.lastError().text(), errore);
    while (q.next()) {
        VoceFattura v;
        v.id = q.value(0).toLongLong();
        v.tipo = q.value(1).toInt();
        v.codice = q.value(2).toInt();
        v.descrizioneLibera = q.value(3).toString();
        v.importoLibero = q.value(4).toLongLong();
        v.quantita = q.value(5).toInt();
        v.descrizione = q.value(6).toString();
        v.prezzo = q.value(7).toLongLong();
        voci->append(v);
    }
    return true;
}

// ---- TotaliFattura -------------------------------------------------------------

TotaliFattura::TotaliFattura(const QList<Riga> &righe, int percentualeIva, int percentualeRitenuta, bool bollo)
{
    for (const Riga &r : righe)
        m_totale += ImportoRiga(r.quantita, r.prezzo);
    m_iva = PercentualeImporto(m_totale, percentualeIva);
    m_ritenuta = PercentualeImporto(m_totale, percentualeRitenuta);
    m_bollo = bollo ? kBolloFattura : 0;
}

TotaliFattura TotaliFattura::DaVoci(const QList<VoceFattura> &voci, int percentualeIva, int percentualeRitenuta, bool bollo)
{
    QList<Riga> righe;
    righe.reserve(voci.size());
    for (const VoceFattura &v : voci)
        righe.append({v.quantita, v.prezzo});
    return TotaliFattura(righe, percentualeIva, percentualeRitenuta, bollo);
}

qint64 TotaliFattura::ImportoRiga(int quantita, qint64 prezzo)
{
    return ArrotondaAlCentesimo(ImportoPerQuantita(prezzo, quantita));
}

// ---- Reading and numbering -----------------------------------------------------

namespace {
const QString kColonneFattura = QStringLiteral(
    "Numero, Data, IDMedico, RagioneSociale, Indirizzo, NumeroCivico, CAP, IDComune, PartitaIVACF, CodiceFiscale,"
    " IDPazienteCorrelato, IVA, RitenutaAcc, EsenteIVA, BolloEsenteIVA, ImportoTotale");

void legaFattura(QSqlQuery &q, const DatiFattura &f, int numero)
{
    q.addBindValue(numero);
    q.addBindValue(f.data.toString(QStringLiteral("yyyy-MM-dd")));
    q.addBindValue(f.idMedico);
    q.addBindValue(TestoONullo(f.ragioneSociale));
    q.addBindValue(TestoONullo(f.indirizzo));
    q.addBindValue(TestoONullo(f.numeroCivico));
    q.addBindValue(TestoONullo(f.cap));
    q.addBindValue(f.idComune);
    q.addBindValue(TestoONullo(f.partitaIvaCf));
    q.addBindValue(TestoONullo(f.codiceFiscale));
    q.addBindValue(f.idPazienteCorrelato);
    q.addBindValue(f.iva);
    q.addBindValue(f.ritenuta);
    q.addBindValue(f.esenteIva ? 1 : 0);
    q.addBindValue(f.bolloEsenteIva ? 1 : 0);
    q.addBindValue(f.importoTotale);
}

// The highest number of the physician's year, 0 when there is none; -1 on
// error.
int numeroMassimo(const QSqlDatabase &db, int idMedico, int anno, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT MAX(Numero) FROM Fatture WHERE IDMedico = ? AND substr(Data, 1, 4) = ?"));
    q.addBindValue(idMedico);
    q.addBindValue(testoAnno(anno));
    if (!q.exec() || !q.next()) {
        if (errore)
            *errore = q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}
} // namespace

bool LeggiFattura(const QSqlDatabase &db, qint64 idFattura, DatiFattura *f, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM Fatture WHERE IDFattura = ?").arg(kColonneFattura));
    q.addBindValue(idFattura);
    if (!q.exec())
        return falliscoCon(QStringLiteral("Impossibile leggere la fattura.\n") + q.lastError().text(), errore);
    if (!q.next())
        return falliscoCon(QStringLiteral("La fattura non esiste più: è stata eliminata da un'altra postazione."), errore);
    *f = DatiFattura();
    f->id = idFattura;
    f->numero = q.value(0).toInt();
    f->data = LeggiDataSql(q.value(1));
    f->idMedico = q.value(2).toInt();
    f->ragioneSociale = q.value(3).toString();
    f->indirizzo = q.value(4).toString();
    f->numeroCivico = q.value(5).toString();
    f->cap = q.value(6).toString();
    f->idComune = q.value(7).toInt();
    f->partitaIvaCf = q.value(8).toString();
    f->codiceFiscale = q.value(9).toString();
    f->idPazienteCorrelato = q.value(10).toInt();
    f->iva = q.value(11).toInt();
    f->ritenuta = q.value(12).toInt();
    f->esenteIva = q.value(13).toInt() != 0;
    f->bolloEsenteIva = q.value(14).toInt() != 0;
    f->importoTotale = q.value(15).toLongLong();
    return true;
}

int ProssimoNumeroFattura(const QSqlDatabase &db, int idMedico, int anno, QString *errore)
{
    const int massimo = numeroMassimo(db, idMedico, anno, errore);
    return massimo < 0 ? -1 : massimo + 1;
}

// ---- Writes --------------------------------------------------------------------

bool SalvaFattura(const QSqlDatabase &db, DatiFattura *f, QList<VoceFattura> *voci, QString *errore)
{
    if (!f->data.isValid())
        return falliscoCon(QStringLiteral("E' necessario inserire la data della fattura."), errore);
    Transazione t(db);
    QString motivo;
    if (!t.iniziaScrittura(&motivo))
        return falliscoCon(kErroreSalvataggio + motivo, errore);
    const int anno = f->data.year();
    int numero = f->numero;
    if (numero <= 0) {
        const int massimo = numeroMassimo(db, f->idMedico, anno, &motivo);
        if (massimo < 0)
            return t.fallisci(kErroreSalvataggio + motivo, errore);
        numero = massimo + 1;
    } else {
        // A typed number, or a date moved into another year, may meet an
        // invoice that already has it.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Fatture WHERE IDMedico = ? AND substr(Data, 1, 4) = ?"
                                 " AND Numero = ? AND IDFattura <> ?"));
        q.addBindValue(f->idMedico);
        q.addBindValue(testoAnno(anno));
        q.addBindValue(numero);
        q.addBindValue(f->id);
        if (!q.exec() || !q.next())
            return t.fallisci(kErroreSalvataggio + q.lastError().text(), errore);
        if (q.value(0).toInt() > 0)
            return t.fallisci(MessaggioNumeroFatturaEsistente(numero, anno), errore);
    }

    qint64 id = f->id;
    {
        QSqlQuery q(db);
        if (id > 0) {
            QString assegnazioni = kColonneFattura;
            assegnazioni.replace(QLatin1Char(','), QStringLiteral(" = ?,"));
            q.prepare(QStringLiteral("UPDATE Fatture SET %1 = ? WHERE IDFattura = ?").arg(assegnazioni));
            legaFattura(q, *f, numero);
            q.addBindValue(id);
        } else {
            q.prepare(QStringLiteral("INSERT INTO Fatture (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(kColonneFattura));
            legaFattura(q, *f, numero);
        }
        if (!q.exec())
            return t.fallisci(kErroreSalvataggio + q.lastError().text(), errore);
        if (id > 0 && q.numRowsAffected() != 1)
            return t.fallisci(QStringLiteral("La fattura non esiste più: è stata eliminata da un'altra postazione."), errore);
        if (id <= 0)
            id = q.lastInsertId().toLongLong();
    }

    QSet<qint64> tenute;
    for (const VoceFattura &v : *voci)
        if (v.id > 0)
            tenute.insert(v.id);
    QList<qint64> daEliminare;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT IDVoceFattura FROM \"Voci in Fattura\" WHERE IDFattura = ?"));
        q.addBindValue(id);
        if (!q.exec())
            return t.fallisci(kErroreSalvataggio + q.lastError().text(), errore);
        while (q.next())
            if (!tenute.contains(q.value(0).toLongLong()))
                daEliminare << q.value(0).toLongLong();
    }
    for (qint64 idVoce : daEliminare) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM \"Voci in Fattura\" WHERE IDVoceFattura = ?"));
        q.addBindValue(idVoce);
        if (!q.exec())
            return t.fallisci(kErroreSalvataggio + q.lastError().text(), errore);
    }
    QList<qint64> idVoci;
    for (const VoceFattura &v : *voci) {
        QSqlQuery q(db);
        if (v.id > 0)
            q.prepare(QStringLiteral("UPDATE \"Voci in Fattura\" SET TipoVoce = ?, CodicePrestazione = ?,"
                                     " DescrizioneLibera = ?, ImportoLibero = ?, Quantita = ?"
                                     " WHERE IDVoceFattura = ? AND IDFattura = ?"));
        else
            q.prepare(QStringLiteral("INSERT INTO \"Voci in Fattura\" (TipoVoce, CodicePrestazione, DescrizioneLibera,"
                                     " ImportoLibero, Quantita, IDFattura) VALUES (?, ?, ?, ?, ?, ?)"));
        // Only a free line keeps a text and a price of its own.
        const bool libera = v.tipo == tvVoceLibera;
        q.addBindValue(v.tipo);
        q.addBindValue(libera ? 0 : v.codice);
        q.addBindValue(libera ? TestoONullo(v.descrizioneLibera) : QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(libera ? v.importoLibero : 0);
        q.addBindValue(v.quantita);
        if (v.id > 0)
            q.addBindValue(v.id);
        q.addBindValue(id);
        if (!q.exec())
            return t.fallisci(kErroreSalvataggio + q.lastError().text(), errore);
        if (v.id > 0 && q.numRowsAffected() != 1)
            return t.fallisci(QStringLiteral("Una voce della fattura è stata eliminata da un'altra postazione."), errore);
        idVoci << (v.id > 0 ? v.id : q.lastInsertId().toLongLong());
    }
    if (!t.conferma(&motivo))
        return falliscoCon(kErroreSalvataggio + motivo, errore);
    f->id = id;
    f->numero = numero;
    for (int i = 0; i < voci->size(); ++i)
        (*voci)[i].id = idVoci[i];
    return true;
}

bool EliminaFattura(const QSqlDatabase &db, qint64 idFattura, QString *errore)
{
    Transazione t(db);
    QString motivo;
    if (!t.inizia(&motivo))
        return falliscoCon(QStringLiteral("Impossibile eliminare la fattura.\n") + motivo, errore);
    for (const QString &sql : {QStringLiteral("DELETE FROM \"Voci in Fattura\" WHERE IDFattura = ?"),
                               QStringLiteral("DELETE FROM Fatture WHERE IDFattura = ?")}) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.addBindValue(idFattura);
        if (!q.exec())
            return t.fallisci(QStringLiteral("Impossibile eliminare la fattura.\n") + q.lastError().text(), errore);
    }
    if (!t.conferma(&motivo))
        return falliscoCon(QStringLiteral("Impossibile eliminare la fattura.\n") + motivo, errore);
    return true;
}
