/*
 * Reads, numbers, saves and deletes invoices with their lines, and works out their totals.
 * LeggiFattura fills a DatiFattura and can also hand out the row as read; SalvaFattura takes that
 * row back to update only what is still unchanged, then refreshes it for the next save. Numbers
 * run per physician and year, the year being taken from the text of the date. SalvaFattura writes
 * header and lines in one transaction and gives ids and number back to the caller only after the
 * commit. The order of kColonneFattura ties together the reading, the values and the SQL.
 */
#include "practice/fatture/Fatture.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"

#include <QSet>
#include <QStringList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool falliscoConFatture(const QString &motivo, QString *errore)
{
    if (errore)
        *errore = motivo;
    return false;
}

// The year as the unique index reads it from the date text.
QString testoAnno(int anno)
{
    // Padded to four digits to match substr(Data, 1, 4), which is compared as text: 2024 gives
    // "2024", 987 gives "0987".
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
    // The prices read here are the current ones of the catalogue or of the personal items, because
    // only free lines store their own. A left join keeps a line whose service or item no longer
    // exists: its description is then empty and its price 0, as DatiVoce would give.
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
        return falliscoConFatture(QStringLiteral("Impossibile leggere le voci della fattura.\n") + q.lastError().text(), errore);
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

TotaliFattura::TotaliFattura(const QList<Riga> &righe, int percentualeIva, int percentualeRitenuta, qint64 importoBollo)
{
    // Each line is rounded before it is added, so the total is exactly the sum of the amounts
    // ImportoRiga gives for the single lines.
    for (const Riga &r : righe)
        m_totale += ImportoRiga(r.quantita, r.prezzo);
    // VAT and withholding are both taken from the same rounded total, not one from the other. The
    // stamp duty is kept apart and enters neither base.
    m_iva = PercentualeImporto(m_totale, percentualeIva);
    m_ritenuta = PercentualeImporto(m_totale, percentualeRitenuta);
    m_bollo = importoBollo;
}

TotaliFattura TotaliFattura::DaVoci(const QList<VoceFattura> &voci, int percentualeIva, int percentualeRitenuta,
                                    qint64 importoBollo)
{
    // Only quantity and price matter to the totals, so the lines need their price filled in
    // beforehand, by LeggiVociFattura or DatiVoce.
    QList<Riga> righe;
    righe.reserve(voci.size());
    for (const VoceFattura &v : voci)
        righe.append({v.quantita, v.prezzo});
    return TotaliFattura(righe, percentualeIva, percentualeRitenuta, importoBollo);
}

qint64 TotaliFattura::ImportoRiga(int quantita, qint64 prezzo)
{
    return ArrotondaAlCentesimo(ImportoPerQuantita(prezzo, quantita));
}

qint64 BolloFattura(const DatiFattura &fattura)
{
    // The flag decides first: without it the result is 0 whatever amount the invoice holds. With
    // it, a positive amount is kept and 0 or less becomes kBolloFattura. The save stores this
    // result, not the raw field.
    if (!fattura.bolloEsenteIva)
        return 0;
    return fattura.importoBollo > 0 ? fattura.importoBollo : kBolloFattura;
}

// ---- Reading and numbering -----------------------------------------------------

namespace {
// valoriFattura pairs its values with these names by position. A column added or moved here needs
// the same change there, or values end up in the wrong columns; LeggiFattura reads by name and
// needs only the column to be listed.
const QStringList kColonneFattura{
    QStringLiteral("Numero"), QStringLiteral("Data"), QStringLiteral("IDMedico"), QStringLiteral("RagioneSociale"),
    QStringLiteral("Indirizzo"), QStringLiteral("NumeroCivico"), QStringLiteral("CAP"), QStringLiteral("IDComune"),
    QStringLiteral("PartitaIVACF"), QStringLiteral("CodiceFiscale"), QStringLiteral("IDPazienteCorrelato"),
    QStringLiteral("IVA"), QStringLiteral("RitenutaAcc"), QStringLiteral("EsenteIVA"), QStringLiteral("BolloEsenteIVA"),
    QStringLiteral("ImportoBollo"), QStringLiteral("ImportoTotale")};

// An addressee without a postal code is stored with a single blank, as
// invoices have always been: the column is never NULL.
QString capFattura(const QString &cap)
{
    return cap.trimmed().isEmpty() ? QStringLiteral(" ") : cap;
}

// The columns as stored, in the order of kColonneFattura.
QList<QPair<QString, QVariant>> valoriFattura(const DatiFattura &f, int numero)
{
    // The number is a parameter because during a save it may have just been assigned and is not
    // yet in the invoice.
    const QVariantList v{numero,
                         f.data.toString(QStringLiteral("yyyy-MM-dd")),
                         f.idMedico,
                         TestoONullo(f.ragioneSociale),
                         TestoONullo(f.indirizzo),
                         TestoONullo(f.numeroCivico),
                         capFattura(f.cap),
                         f.idComune,
                         TestoONullo(f.partitaIvaCf),
                         TestoONullo(f.codiceFiscale),
                         f.idPazienteCorrelato,
                         f.iva,
                         f.ritenuta,
                         f.esenteIva ? 1 : 0,
                         f.bolloEsenteIva ? 1 : 0,
                         BolloFattura(f),
                         f.importoTotale};
    QList<QPair<QString, QVariant>> r;
    for (int i = 0; i < kColonneFattura.size(); ++i)
        r.append({kColonneFattura[i], v[i]});
    return r;
}

const QString kFatturaEliminata = QStringLiteral("La fattura non esiste più: è stata eliminata da un'altra postazione.");

// The highest number of the physician's year, 0 when there is none; -1 on
// error.
int numeroMassimo(const QSqlDatabase &db, int idMedico, int anno, QString *errore)
{
    // MAX over no rows still returns one row, holding NULL, which toInt turns into 0. The first
    // invoice of a year therefore gets number 1, and -1 remains free to signal an error.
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

bool LeggiFattura(const QSqlDatabase &db, qint64 idFattura, DatiFattura *f, QString *errore, RigaLetta *letta)
{
    RigaLetta riga;
    bool trovata = false;
    QString motivo;
    // The results go to local variables first: f and letta are written only once the row has been
    // found, so a failed read leaves both as they were.
    if (!LeggiRiga(db, QStringLiteral("Fatture"), QStringLiteral("IDFattura"), idFattura, kColonneFattura, &riga, &trovata,
                   &motivo))
        return falliscoConFatture(QStringLiteral("Impossibile leggere la fattura.\n") + motivo, errore);
    if (!trovata)
        return falliscoConFatture(kFatturaEliminata, errore);
    *f = DatiFattura();
    f->id = idFattura;
    f->numero = riga.valore(QStringLiteral("Numero")).toInt();
    f->data = LeggiDataSql(riga.valore(QStringLiteral("Data")));
    f->idMedico = riga.valore(QStringLiteral("IDMedico")).toInt();
    f->ragioneSociale = riga.valore(QStringLiteral("RagioneSociale")).toString();
    f->indirizzo = riga.valore(QStringLiteral("Indirizzo")).toString();
    f->numeroCivico = riga.valore(QStringLiteral("NumeroCivico")).toString();
    f->cap = riga.valore(QStringLiteral("CAP")).toString();
    f->idComune = riga.valore(QStringLiteral("IDComune")).toInt();
    f->partitaIvaCf = riga.valore(QStringLiteral("PartitaIVACF")).toString();
    f->codiceFiscale = riga.valore(QStringLiteral("CodiceFiscale")).toString();
    f->idPazienteCorrelato = riga.valore(QStringLiteral("IDPazienteCorrelato")).toInt();
    f->iva = riga.valore(QStringLiteral("IVA")).toInt();
    f->ritenuta = riga.valore(QStringLiteral("RitenutaAcc")).toInt();
    f->esenteIva = riga.valore(QStringLiteral("EsenteIVA")).toInt() != 0;
    f->bolloEsenteIva = riga.valore(QStringLiteral("BolloEsenteIVA")).toInt() != 0;
    f->importoBollo = riga.valore(QStringLiteral("ImportoBollo")).toLongLong();
    f->importoTotale = riga.valore(QStringLiteral("ImportoTotale")).toLongLong();
    // The description names the invoice in words; SalvaFattura renews it, since a save can change
    // the number.
    if (letta) {
        riga.descrizione = QStringLiteral("la fattura numero %1").arg(f->numero);
        *letta = riga;
    }
    return true;
}

int ProssimoNumeroFattura(const QSqlDatabase &db, int idMedico, int anno, QString *errore)
{
    // Gaps are not filled: with 1, 2 and 5 in use the answer is 6. Nothing is reserved, so another
    // workstation may take the number before the save, which checks it again.
    const int massimo = numeroMassimo(db, idMedico, anno, errore);
    return massimo < 0 ? -1 : massimo + 1;
}

// ---- Writes --------------------------------------------------------------------

bool SalvaFattura(const QSqlDatabase &db, DatiFattura *f, QList<VoceFattura> *voci, QString *errore, RigaLetta *letta)
{
    // Checked before anything else because the year, and with it the numbering, comes from the
    // date.
    if (!f->data.isValid())
        return falliscoConFatture(QStringLiteral("E' necessario inserire la data della fattura."), errore);
    Transazione t(db);
    QString motivo;
    // The write transaction opens before the numbers are read, so that looking up a number and
    // storing it belong to the same unit of work.
    if (!t.iniziaScrittura(&motivo))
        return falliscoConFatture(kErroreSalvataggio + motivo, errore);
    const int anno = f->data.year();
    int numero = f->numero;
    // A number of 0 or less asks for the next free one; a positive number is kept as given and
    // only checked.
    if (numero <= 0) {
        const int massimo = numeroMassimo(db, f->idMedico, anno, &motivo);
        if (massimo < 0)
            return t.fallisci(kErroreSalvataggio + motivo, errore);
        numero = massimo + 1;
    } else {
        // A typed number, or a date moved into another year, may meet an
        // invoice that already has it.
        QSqlQuery q(db);
        // The invoice itself is left out of the count: saving invoice 7 again under its own number
        // 12 finds 0 others and goes on. A new invoice has no stored id to exclude, so every match
        // counts.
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
    const QList<QPair<QString, QVariant>> nuovi = valoriFattura(*f, numero);
    // There are three ways to write the header. A stored invoice with its read row is updated
    // through the check against that row; a stored one without it is overwritten by id; one
    // without an id is inserted.
    if (id > 0 && letta) {
        // When the row was changed elsewhere, the reason is already a complete message and is
        // shown without the general save error in front.
        if (!t.aggiornaRiga(*letta, nuovi, &motivo))
            return falliscoConFatture(t.modificataAltrove() ? motivo : kErroreSalvataggio + motivo, errore);
    } else {
        QStringList segnaposto, assegnazioni;
        for (const QString &c : kColonneFattura) {
            segnaposto << QStringLiteral("?");
            assegnazioni << c + QStringLiteral(" = ?");
        }
        QSqlQuery q(db);
        if (id > 0)
            q.prepare(QStringLiteral("UPDATE Fatture SET %1 WHERE IDFattura = ?").arg(assegnazioni.join(QStringLiteral(", "))));
        else
            q.prepare(QStringLiteral("INSERT INTO Fatture (%1) VALUES (%2)")
                          .arg(kColonneFattura.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", "))));
        // UPDATE and INSERT list the same columns in the same order, so one loop binds both; the
        // id of the WHERE clause has to follow as the last value.
        for (const auto &valore : nuovi)
            q.addBindValue(valore.second);
        if (id > 0)
            q.addBindValue(id);
        if (!q.exec())
            return t.fallisci(kErroreSalvataggio + q.lastError().text(), errore);
        // An update that matches no row is not an SQL error. The count is what reveals that the
        // invoice has been deleted meanwhile.
        if (id > 0 && q.numRowsAffected() != 1)
            return t.fallisci(kFatturaEliminata, errore);
        // The lines below need the id of the new header, so the header is always written first.
        if (id <= 0)
            id = q.lastInsertId().toLongLong();
    }

    // Stored lines that are missing from the list were removed by the user. With 10, 11 and 12
    // stored and a list of 10, 12 and one line without id, 11 is deleted, 10 and 12 are updated
    // and the last is inserted.
    QSet<qint64> tenute;
    for (const VoceFattura &v : *voci)
        if (v.id > 0)
            tenute.insert(v.id);
    QList<qint64> daEliminare;
    {
        // The ids are collected first and the query ends with this block, so no read of the table
        // is still open while its rows are deleted.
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
    // New ids are held here, in the order of voci, until the commit. After a rollback the caller's
    // lines thus keep no ids of rows that were never stored, and a second attempt inserts them
    // again.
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
        // Both statements start with the same five values. The UPDATE then takes the line's id
        // before the invoice's, the INSERT only the invoice's, so the order of these calls
        // matters.
        q.addBindValue(v.tipo);
        q.addBindValue(libera ? 0 : v.codice);
        // Services and personal items get a NULL text and a price of 0, which clears what a line
        // may have held while it was a free one.
        q.addBindValue(libera ? TestoONullo(v.descrizioneLibera) : QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(libera ? v.importoLibero : 0);
        q.addBindValue(v.quantita);
        if (v.id > 0)
            q.addBindValue(v.id);
        q.addBindValue(id);
        if (!q.exec())
            return t.fallisci(kErroreSalvataggio + q.lastError().text(), errore);
        // The WHERE clause also asks for the invoice's id, so a line that is gone or belongs to
        // another invoice matches nothing. The whole save is then rolled back, header included.
        if (v.id > 0 && q.numRowsAffected() != 1)
            return t.fallisci(QStringLiteral("Una voce della fattura è stata eliminata da un'altra postazione."), errore);
        idVoci << (v.id > 0 ? v.id : q.lastInsertId().toLongLong());
    }
    if (!t.conferma(&motivo))
        return falliscoConFatture(kErroreSalvataggio + motivo, errore);
    // From here on the data is stored, and the caller's objects are brought in line with it. The
    // stamp duty is recomputed because the stored value may be the default and not what the field
    // held.
    f->id = id;
    f->numero = numero;
    f->importoBollo = BolloFattura(*f);
    if (letta) {
        if (letta->valori.isEmpty()) {
            // A new invoice: from now on it is checked as the row stored.
            letta->tabella = QStringLiteral("Fatture");
            letta->colonnaChiave = QStringLiteral("IDFattura");
            letta->valori = nuovi;
        }
        // The read row now carries the values just written, so a second save from the same window
        // is compared with them and does not take its own first save for a change made elsewhere.
        letta->chiave = id;
        letta->applica(nuovi);
        letta->descrizione = QStringLiteral("la fattura numero %1").arg(numero);
    }
    // Lines just inserted receive their ids, so the next save updates them where it would
    // otherwise insert them again.
    for (int i = 0; i < voci->size(); ++i)
        (*voci)[i].id = idVoci[i];
    return true;
}

bool EliminaFattura(const QSqlDatabase &db, qint64 idFattura, QString *errore)
{
    Transazione t(db);
    QString motivo;
    if (!t.inizia(&motivo))
        return falliscoConFatture(QStringLiteral("Impossibile eliminare la fattura.\n") + motivo, errore);
    // Lines go before the header, in one transaction, so a failure halfway leaves the invoice
    // whole. An id that matches nothing deletes nothing and still counts as success.
    for (const QString &sql : {QStringLiteral("DELETE FROM \"Voci in Fattura\" WHERE IDFattura = ?"),
                               QStringLiteral("DELETE FROM Fatture WHERE IDFattura = ?")}) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.addBindValue(idFattura);
        if (!q.exec())
            return t.fallisci(QStringLiteral("Impossibile eliminare la fattura.\n") + q.lastError().text(), errore);
    }
    if (!t.conferma(&motivo))
        return falliscoConFatture(QStringLiteral("Impossibile eliminare la fattura.\n") + motivo, errore);
    return true;
}
