#include "record/esiti/Esiti.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/diario/DiarioClinico.h"
#include "record/esiti/AperturaEsiti.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

QStringList VociFiltroCategorie()
{
    return {QStringLiteral("Tutti"), QStringLiteral("Laboratorio"), QStringLiteral("Strumentali"),
            QStringLiteral("Visite Spec."), QStringLiteral("Altri")};
}

bool LeggiEsitiGenerici(const QSqlDatabase &db, int idPaziente, int categoria, QList<RigaEsito> &righe,
                        QString *errore)
{
    righe.clear();
    // A single exam's value comes from its one value row; a composite
    // outcome has several and is summarised apart, so it joins none and
    // stays one line.
    const QString sql =
        QStringLiteral("SELECT V.DataVisita, EG.IDEsitoGen, EG.IDRichiesta, EG.CodicePrestazione, EG.DataPrescrizione,"
                       " EG.DataEsito, EG.DataEsecuzione, EG.IDPaziente, EG.IDVisita, EG.EsitoNormale,"
                       " P.Descrizione, P.IDCategoria, C.DescrizioneBreve, P.TipoPrestazione, P.TipoValore, P.IDUDM,"
                       " P.IDGruppoEnumerativo, L.ValoreNumerico, L.ValoreAltro, L.IDValoreEnumerativo"
                       " FROM \"Esiti Generici\" AS EG"
                       " JOIN Prestazioni AS P ON P.CodicePrestazione = EG.CodicePrestazione"
                       " JOIN Visite AS V ON V.IDVisita = EG.IDVisita"
                       " LEFT JOIN Lookups.ListaCategoriePrestazioni AS C ON C.IDCategoria = P.IDCategoria"
                       " LEFT JOIN \"Esiti Laboratorio\" AS L ON P.TipoPrestazione <> 'C' AND L.IDEsitoLab ="
                       " (SELECT MIN(IDEsitoLab) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = EG.IDEsitoGen)"
                       " WHERE EG.IDPaziente = ? AND EG.IDVisita IS NOT NULL AND (? = 0 OR P.IDCategoria = ?)"
                       " ORDER BY EG.DataEsito IS NULL, EG.DataEsito DESC, EG.IDEsitoGen DESC");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return QueryFallita(q, errore);
    q.addBindValue(idPaziente);
    q.addBindValue(categoria);
    q.addBindValue(categoria);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next()) {
        RigaEsito r;
        r.DataVisita = LeggiDataSql(q.value(0));
        r.IDEsitoGen = q.value(1).toLongLong();
        r.IDRichiesta = q.value(2).toLongLong();
        r.CodicePrestazione = q.value(3).toLongLong();
        r.DataPrescrizione = LeggiDataSql(q.value(4));
        r.DataEsito = LeggiDataSql(q.value(5));
        r.DataEsecuzione = LeggiDataSql(q.value(6));
        r.IDPaziente = q.value(7).toInt();
        r.IDVisita = q.value(8);
        r.EsitoNormale = q.value(9).toInt() != 0;
        r.DescrizionePrestazione = q.value(10).toString();
        r.IDCategoria = q.value(11).toInt();
        r.DescrizioneCategoria = q.value(12).toString();
        r.TipoPrestazione = q.value(13).toString();
        r.TipoValore = q.value(14).toString();
        r.IDUDM = q.value(15);
        r.IDGruppoEnumerativo = q.value(16);
        r.ValoreNumerico = q.value(17);
        r.ValoreAltro = q.value(18);
        r.IDValoreEnumerativo = q.value(19);
        righe.append(r);
    }
    return true;
}

TEsitoGenVis ImpostaEsitoVis(const RigaEsito &riga, TDataModuleEsiti &dati)
{
    TEsitoGenVis vis;
    vis.IDEsitoGen = riga.IDEsitoGen;
    vis.EsitoStr = QStringLiteral("Non inserito");
    // Whatever is stored, an outcome without its date has not been given.
    if (!riga.DataEsito.isValid())
        return vis;
    if (riga.EsitoNormale) {
        vis.EsitoStr = QStringLiteral("Normale");
        return vis;
    }
    if (riga.IDCategoria == catLaboratorio && riga.TipoPrestazione != QLatin1String("C")) {
        ValoreEsito v;
        v.CodicePrestazione = riga.CodicePrestazione;
        v.TipoValore = riga.TipoValore;
        v.ValoreNumerico = riga.ValoreNumerico;
        v.IDValoreEnumerativo = riga.IDValoreEnumerativo;
        v.ValoreAltro = riga.ValoreAltro;
        v.IDGruppoEnumerativo = riga.IDGruppoEnumerativo;
        v.IDUDM = riga.IDUDM;
        const TestoEsito t = dati.FormattaValoreEsito(v, true, true, riga.DataEsito);
        vis.EsitoStr = t.Testo;
        vis.FuoriNorma = t.FuoriNorma;
        return vis;
    }
    if (riga.IDCategoria == catLaboratorio) {
        QList<SottoEsame> sotto;
        dati.SottoEsami(riga.IDEsitoGen, sotto, nullptr);
        int compilati = 0;
        for (const SottoEsame &s : std::as_const(sotto)) {
            const TestoEsito t = dati.FormattaValoreEsito(s.Valore, false, true, riga.DataEsito);
            if (!t.Testo.isEmpty())
                ++compilati;
            vis.FuoriNorma = vis.FuoriNorma || t.FuoriNorma;
        }
        const QString totale = QString::number(sotto.size());
        vis.EsitoStr = compilati == 1 ? QStringLiteral("un valore su ") + totale
                                      : QString::number(compilati) + QStringLiteral(" valori su ") + totale;
        return vis;
    }
    const bool referto = QFile::exists(QDir(CartellaRefertiTestuali())
                                           .filePath(QString::number(dati.IDPaziente()) + QLatin1Char('_')
                                                     + QString::number(riga.IDEsitoGen) + QStringLiteral(".rvf")));
    if (riga.IDCategoria == catVisiteSpec) {
        if (referto)
            vis.EsitoStr = QStringLiteral("Referto inserito");
        return vis;
    }
    QList<ElementoEsitoMM> elementi;
    dati.EsitiMM(riga.IDEsitoGen, elementi, nullptr);
    const int n = elementi.size();
    if (referto && n == 0)
        vis.EsitoStr = QStringLiteral("Referto inserito");
    else if (n == 1)
        vis.EsitoStr = QStringLiteral("un esito MM inserito");
    else if (n > 1)
        vis.EsitoStr = QString::number(n) + QStringLiteral(" esiti MM inseriti");
    return vis;
}

int CercaEsitoVis(const QList<TEsitoGenVis> &lista, qint64 idEsitoGen)
{
    for (int i = 0; i < lista.size(); ++i)
        if (lista.at(i).IDEsitoGen == idEsitoGen)
            return i;
    return -1;
}

QList<QSqlRecord> RecordDiarioEsiti(const QList<RigaEsito> &righe)
{
    QList<QSqlRecord> record;
    for (const RigaEsito &r : righe) {
        QSqlRecord rec;
        rec.append(QSqlField(QStringLiteral("IDEsitoGen"), QMetaType(QMetaType::LongLong)));
        rec.append(QSqlField(QStringLiteral("DataEsito"), QMetaType(QMetaType::QDate)));
        rec.append(QSqlField(QStringLiteral("DescrizionePrestazione"), QMetaType(QMetaType::QString)));
        rec.setValue(0, r.IDEsitoGen);
        rec.setValue(1, r.DataEsito.isValid() ? QVariant(r.DataEsito) : QVariant());
        rec.setValue(2, r.DescrizionePrestazione);
        record.append(rec);
    }
    return record;
}

bool AggiungiEsito(const QSqlDatabase &db, int idPaziente, qint64 codicePrestazione,
                   const QVariant &dataPrescrizione, bool composta, const QVariant &idVisita, qint64 *idEsitoGen,
                   QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"Esiti Generici\" (IDRichiesta, CodicePrestazione, DataPrescrizione,"
                             " IDPaziente, IDVisita) VALUES (0, ?, ?, ?, ?)"));
    q.addBindValue(codicePrestazione);
    q.addBindValue(dataPrescrizione.isNull() ? QVariant()
                                             : QVariant(dataPrescrizione.toDate().toString(QStringLiteral("yyyy-MM-dd"))));
    q.addBindValue(idPaziente);
    q.addBindValue(idVisita);
    if (!q.exec())
        return QueryFallita(q, errore);
    const qint64 id = q.lastInsertId().toLongLong();
    QList<qint64> codici;
    if (composta) {
        QSqlQuery c(db);
        c.prepare(QStringLiteral("SELECT CodiceSingola FROM \"Prestazioni Composte-Singole\" WHERE CodiceComposta = ?"
                                 " ORDER BY IDAssociazione"));
        c.addBindValue(codicePrestazione);
        if (!c.exec())
            return QueryFallita(c, errore);
        while (c.next())
            codici.append(c.value(0).toLongLong());
    } else {
        codici.append(codicePrestazione);
    }
    QSqlQuery lab(db);
    lab.prepare(QStringLiteral("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione) VALUES (?, ?)"));
    for (qint64 codice : std::as_const(codici)) {
        lab.addBindValue(id);
        lab.addBindValue(codice);
        if (!lab.exec())
            return QueryFallita(lab, errore);
    }
    if (idEsitoGen)
        *idEsitoGen = id;
    return true;
}

bool CreaRichiestaFittizia(const QSqlDatabase &db, int idPaziente, qint64 *idRichiesta, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"Richieste ed Accertamenti\" (IDPaziente, RichiestaFittizia,"
                             " InserimentoEsiti, DaStampare) VALUES (?, 1, 1, 0)"));
    q.addBindValue(idPaziente);
    if (!EseguiScrittura(db, q, errore))
        return false;
    *idRichiesta = q.lastInsertId().toLongLong();
    return true;
}

namespace {
bool cancellaRichiesta(const QSqlDatabase &db, qint64 idRichiesta, QString *errore)
{
    QSqlQuery q(db);
    for (const QString &sql : {QStringLiteral("DELETE FROM \"Richieste ed Accertamenti\" WHERE IDRichiesta = ?"),
                               QStringLiteral("DELETE FROM \"Prestazioni per Richiesta\" WHERE IDRichiesta = ?")}) {
        q.prepare(sql);
        q.addBindValue(idRichiesta);
        if (!q.exec())
            return QueryFallita(q, errore);
    }
    return true;
}
} // namespace

bool AggiungiEsitiRichiesta(const QSqlDatabase &db, int idPaziente, qint64 idRichiesta, const QVariant &idVisita,
                            QList<qint64> *nuovi, QString *errore)
{
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT R.CodicePrestazione, P.TipoPrestazione FROM \"Prestazioni per Richiesta\" AS R"
                             " JOIN Prestazioni AS P ON P.CodicePrestazione = R.CodicePrestazione"
                             " WHERE R.IDRichiesta = ? ORDER BY R.ID"));
    q.addBindValue(idRichiesta);
    if (!q.exec())
        return t.fallisci(q.lastError().text(), errore);
    QList<QPair<qint64, bool>> scelte;
    while (q.next())
        scelte.append({q.value(0).toLongLong(), q.value(1).toString() == QLatin1String("C")});
    q.finish();
    QList<qint64> aggiunti;
    QString motivo;
    for (const auto &[codice, composta] : std::as_const(scelte)) {
        qint64 id = 0;
        if (!AggiungiEsito(db, idPaziente, codice, QVariant(), composta, idVisita, &id, &motivo))
            return t.fallisci(motivo, errore);
        aggiunti.append(id);
    }
    if (!cancellaRichiesta(db, idRichiesta, &motivo))
        return t.fallisci(motivo, errore);
    if (!t.conferma(errore))
        return false;
    if (nuovi)
        *nuovi = aggiunti;
    return true;
}

bool AggiungiEsitiDaSelezione(QWidget *genitore, const QSqlDatabase &db, int idPaziente, const QVariant &idVisita,
                              QList<qint64> *nuovi, QString *errore)
{
    qint64 idRichiesta = 0;
    if (!CreaRichiestaFittizia(db, idPaziente, &idRichiesta, errore))
        return false;
    // A cancelled choice leaves no service rows: the request is wiped all
    // the same.
    SelezionaPrestazioni(genitore, db, int(idRichiesta));
    if (AggiungiEsitiRichiesta(db, idPaziente, idRichiesta, idVisita, nuovi, errore))
        return true;
    // Nothing was added; the scratch rows must not outlive the command.
    Transazione t(db);
    if (t.inizia(nullptr) && cancellaRichiesta(db, idRichiesta, nullptr))
        t.conferma(nullptr);
    return false;
}

QStringList FileEsito(int idPaziente, qint64 idEsitoGen, const QList<ElementoEsitoMM> &elementi)
{
    QStringList file;
    const QString paziente = QString::number(idPaziente) + QLatin1Char('_');
    const QString referto =
        QDir(CartellaRefertiTestuali()).filePath(paziente + QString::number(idEsitoGen) + QStringLiteral(".rvf"));
    if (QFile::exists(referto))
        file.append(referto);
    for (const ElementoEsitoMM &e : elementi) {
        QString cartella;
        if (e.TipoMM == QLatin1String("I"))
            cartella = CartellaImmaginiEsiti();
        else if (e.TipoMM == QLatin1String("A"))
            cartella = CartellaAudioEsiti();
        else if (e.TipoMM == QLatin1String("V"))
            cartella = CartellaVideoEsiti();
        else
            continue;
        const QDir dir(cartella);
        const QString base = paziente + QString::number(e.IDEsitoMM);
        for (const QString &nome : dir.entryList({base, base + QStringLiteral(".*")}, QDir::Files))
            file.append(dir.filePath(nome));
    }
    return file;
}

bool EliminaEsito(const QSqlDatabase &db, int idPaziente, qint64 idEsitoGen, QString *errore, QString *erroreFile)
{
    QList<ElementoEsitoMM> elementi;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT IDEsitoMM, TipoMM FROM \"Esiti Multimediali\" WHERE IDEsitoGen = ?"));
        q.addBindValue(idEsitoGen);
        if (!q.exec())
            return QueryFallita(q, errore);
        while (q.next())
            elementi.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM \"Esiti Generici\" WHERE IDEsitoGen = ? AND IDPaziente = ?"));
    q.addBindValue(idEsitoGen);
    q.addBindValue(idPaziente);
    if (!q.exec())
        return t.fallisci(q.lastError().text(), errore);
    if (q.numRowsAffected() == 0)
        return true;  // already gone: nothing of it left to delete
    for (const QString &sql : {QStringLiteral("DELETE FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = ?"),
                               QStringLiteral("DELETE FROM \"Esiti Multimediali\" WHERE IDEsitoGen = ?")}) {
        q.prepare(sql);
        q.addBindValue(idEsitoGen);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
    }
    // The files are deleted only once the rows are surely gone.
    const QStringList file = FileEsito(idPaziente, idEsitoGen, elementi);
    if (!t.conferma(errore))
        return false;
    CancellaEventoDiario(idPaziente, int(idEsitoGen), ceEsito);
    QStringList rimasti;
    for (const QString &f : file)
        if (!QFile::remove(f))
            rimasti.append(QDir::toNativeSeparators(f));
    if (erroreFile)
        *erroreFile = rimasti.isEmpty() ? QString() : rimasti.join(QLatin1Char('\n'));
    return true;
}
