/*
 * Reads a patient's outcomes, sums each one up in a few words, tells what has changed since an
 * earlier look, and adds or deletes outcomes. LeggiEsitiGenerici gives the rows and
 * ImpostaEsitoVis turns a row into its summary. LeggiImprontaEsiti takes marks of the same data,
 * CompletaImprontaEsiti can fill them in from a list already read, and ConfrontaImprontaEsiti
 * compares two looks to say what to read again. AggiungiEsitiRichiesta and EliminaEsito hold their
 * database writes in one transaction, while AggiungiEsito and cancellaRichiesta leave that to
 * their caller.
 */
#include "record/esiti/Esiti.h"
#include "core/archivi/ImprontaRighe.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/diario/DiarioClinico.h"
#include "record/esiti/AperturaEsiti.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

QStringList VociFiltroCategorie()
{
    return {QStringLiteral("Tutti"), QStringLiteral("Laboratorio"), QStringLiteral("Strumentali"),
            QStringLiteral("Visite Spec."), QStringLiteral("Altri")};
}

namespace {

// The mark of one outcome's rows (ImprontaEsiti): its own with its visit's
// date (EG and V in the query that names it), its value rows and its media
// rows. The outcomes the list shows (LeggiEsitiGenerici) are those of
// kSqlEsitiElencati.
const char *const kSqlEsitiElencati =
    " FROM \"Esiti Generici\" AS EG"
    " JOIN Prestazioni AS P ON P.CodicePrestazione = EG.CodicePrestazione"
    " JOIN Visite AS V ON V.IDVisita = EG.IDVisita"
    " WHERE EG.IDPaziente = ? AND EG.IDVisita IS NOT NULL";
// The list and the look share this one text, so their marks for the same rows can be compared. A
// column of these tables that comes to affect a summary has to be added here, or its changes would
// go unseen.
const char *const kSqlImprontaEsito =
    "ocupra_impronta(EG.IDEsitoGen, EG.IDRichiesta, EG.CodicePrestazione, EG.DataPrescrizione, EG.DataEsito, EG.IDVisita,"
    " EG.EsitoNormale, EG.DataEsecuzione, V.DataVisita,"
    " (SELECT ocupra_impronte(LI.IDEsitoLab, LI.CodicePrestazione, LI.ValoreNumerico, LI.IDValoreEnumerativo,"
    " LI.ValoreAltro) FROM \"Esiti Laboratorio\" AS LI WHERE LI.IDEsitoGen = EG.IDEsitoGen),"
    " (SELECT ocupra_impronte(MI.IDEsitoMM) FROM \"Esiti Multimediali\" AS MI WHERE MI.IDEsitoGen = EG.IDEsitoGen))";

} // namespace

// Category 0 takes every category. Dated outcomes come first, newest on top, then the undated
// ones; the higher ID comes first in a tie. righe is emptied at once, so a failed query leaves
// nothing of an earlier call in it.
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
                       " P.IDGruppoEnumerativo, L.ValoreNumerico, L.ValoreAltro, L.IDValoreEnumerativo, ")
        + QLatin1String(kSqlImprontaEsito)
        + QStringLiteral(", EXISTS (SELECT 1 FROM \"Esiti Multimediali\" AS MM WHERE MM.IDEsitoGen = EG.IDEsitoGen)"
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
    if (!PreparaConImpronte(q, sql, errore))
        return false;
    q.addBindValue(idPaziente);
    // Bound twice: for the test against 0, which lets every category through, and for the category
    // itself.
    q.addBindValue(categoria);
    q.addBindValue(categoria);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next()) {
        // Columns are read by position, so a change in the SELECT shifts these numbers; the whole
        // mark expression is one column, 20. The fields kept as QVariant preserve the difference
        // between NULL and 0.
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
        r.Impronta = q.value(20).toLongLong();
        r.ConMultimedia = q.value(21).toInt() != 0;
        righe.append(r);
    }
    return true;
}

// The first case that fits gives the summary, so the order of the tests matters. dati must be open
// on the patient the row belongs to, since its patient ID is part of the report's file name.
// refertoConta repeats these conditions and has to change with them.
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
    // Only composite exams are left here. The summary counts the value rows that have a text: 2
    // out of 5 give "2 valori su 5", 1 gives "un valore su 5". One value out of range marks the
    // whole outcome.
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
    // Patient 12 and outcome 345 give 12_345.rvf; haReferto and FileEsito build the same name and
    // must agree with this.
    const bool referto = QFile::exists(QDir(CartellaRefertiTestuali())
                                           .filePath(QString::number(dati.IDPaziente()) + QLatin1Char('_')
                                                     + QString::number(riga.IDEsitoGen) + QStringLiteral(".rvf")));
    if (riga.IDCategoria == catVisiteSpec) {
        if (referto)
            vis.EsitoStr = QStringLiteral("Referto inserito");
        return vis;
    }
    // Media hide the report: 3 of them give "3 esiti MM inseriti" with or without one. With
    // neither, the text stays "Non inserito".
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

namespace {

// One row: the marks of what the summaries are read against, then (with
// insieme) of the patient's listed outcomes taken together, as the sum of
// their own marks. The exams' catalogue and their ranges are taken whole,
// which costs less than finding the rows of the exams the outcomes name: a
// change there, which is rare, reads the list again.
QString sqlImprontaInsieme(bool insieme)
{
    // Each subselect yields one value, so there is one row even when the tables are empty. The
    // patient's ID is bound for the first subselect and, with insieme, a second time for the
    // outcomes.
    QString sql = QStringLiteral(
        "SELECT (SELECT ocupra_impronta(Maschio, data_nascita) FROM Anagrafica WHERE IDPaziente = ?),"
        " (SELECT ocupra_impronte(CodicePrestazione, Descrizione, IDCategoria, TipoPrestazione, TipoValore, IDUDM,"
        " IDGruppoEnumerativo) FROM Prestazioni),"
        " (SELECT ocupra_impronte(IDValore, CodicePrestazione, Sesso, IDClasseEta, EtaMin, EtaMax, TipoIntervallo,"
        " ValoreMin, ValoreMax, IDValoreEnumerativo, ValoreAltro) FROM \"Valori di Riferimento\"),"
        " (SELECT ocupra_impronte(IDCategoria, DescrizioneBreve) FROM Lookups.ListaCategoriePrestazioni),"
        " (SELECT ocupra_impronte(IDUDM, Unita) FROM Lookups.ListaUDMLaboratorio),"
        " (SELECT ocupra_impronte(IDGruppoEnumerativo, IDValoreEnumerativo, Descrizione)"
        " FROM Lookups.ListaEnumerativiLaboratorio),"
        " (SELECT ocupra_impronte(IDClasseEta, Descrizione) FROM Lookups.ListaClassiDiEtaValoriNormali)");
    if (insieme)
        sql += QStringLiteral(", (SELECT ocupra_impronte(") + QLatin1String(kSqlImprontaEsito) + QLatin1Char(')')
               + QLatin1String(kSqlEsitiElencati) + QLatin1Char(')');
    return sql;
}
// How many subselects come before the one of insieme, and so the column number of insieme too; a
// table added above must raise it.
constexpr int kColonneComuni = 7;

// One line per outcome the list may show, as LeggiEsitiGenerici reads it:
// its mark and what tells whether a text report would change its summary.
// An outcome the list leaves out (its visit or its exam gone) is left out
// here too.
const QString &sqlImprontaEsiti()
{
    // LeggiImprontaEsiti reads these columns by position: 0 the ID, 1 the mark, 2 to 5 the
    // arguments of refertoConta in their order.
    static const QString sql = QStringLiteral("SELECT EG.IDEsitoGen, ") + QLatin1String(kSqlImprontaEsito)
                               + QStringLiteral(", P.IDCategoria, EG.DataEsito, EG.EsitoNormale,"
                                                " EXISTS (SELECT 1 FROM \"Esiti Multimediali\" AS MM"
                                                " WHERE MM.IDEsitoGen = EG.IDEsitoGen)")
                               + QLatin1String(kSqlEsitiElencati);
    return sql;
}

// Whether a text report would change the outcome's summary (as
// ImpostaEsitoVis reads it).
bool refertoConta(int categoria, const QDate &dataEsito, bool normale, bool conMultimedia)
{
    // An instrumental exam with one image reads "un esito MM inserito" with or without a report,
    // so its file need not be looked for.
    return dataEsito.isValid() && !normale && categoria != catLaboratorio
           && (categoria == catVisiteSpec || !conMultimedia);
}

// Whether the outcome has its text report, as the folder's last looks
// allow to know without looking at its file.
bool haReferto(const ImprontaEsiti &nuova, const ImprontaEsiti &precedente, qint64 id)
{
    // nuova must already have its patient and cartellaFerma set. The earlier answer is reused only
    // when the folder has settled and the outcome was known then; otherwise the disk is asked.
    const auto noto = precedente.referti.constFind(id);
    if (nuova.cartellaFerma && noto != precedente.referti.cend())
        return *noto;
    return QFile::exists(QDir(CartellaRefertiTestuali())
                             .filePath(QString::number(nuova.idPaziente) + QLatin1Char('_') + QString::number(id)
                                       + QStringLiteral(".rvf")));
}

// Longer than the coarsest tick of a folder's time.
constexpr qint64 kTickCartellaMs = 2500;

// The semicolon keeps neighbouring marks apart: 1 and 23 give "1;23;", 12 and 3 give "12;3;". NULL
// becomes "-;", distinct from a mark of 0.
void aggiungiSegno(QByteArray &segni, const QVariant &valore)
{
    if (valore.isNull())
        segni += "-;";
    else
        segni += QByteArray::number(valore.toLongLong()) + ';';
}

} // namespace

// Looks as deep as cosa asks: Comune reads what the summaries are read against, the other depths
// add the outcomes' total, and PerEsito also the mark of each. The result is built apart and moved
// into impronta at the end, so a failure leaves impronta as it was, and the same object may serve
// as precedente too.
bool LeggiImprontaEsiti(const QSqlDatabase &db, int idPaziente, const ImprontaEsiti &precedente, LetturaImpronta cosa,
                        ImprontaEsiti &impronta, QString *errore)
{
    ImprontaEsiti nuova;
    nuova.idPaziente = idPaziente;
    const bool insieme = cosa != LetturaImpronta::Comune;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!PreparaConImpronte(q, sqlImprontaInsieme(insieme), errore))
        return false;
    q.addBindValue(idPaziente);
    if (insieme)
        q.addBindValue(idPaziente);
    if (!q.exec())
        return QueryFallita(q, errore);
    if (!q.next()) {
        if (errore)
            *errore = QStringLiteral("nessuna riga");
        return false;
    }
    for (int c = 0; c < kColonneComuni; ++c)
        aggiungiSegno(nuova.comune, q.value(c));
    if (insieme)
        aggiungiSegno(nuova.insieme, q.value(kColonneComuni));
    q.finish();

    // One clock, started at the first look, serves all of them, so that their moments can be
    // subtracted from each other.
    static QElapsedTimer orologio;
    if (!orologio.isValid())
        orologio.start();
    nuova.momento = orologio.elapsed();
    const QFileInfo cartella(CartellaRefertiTestuali());
    // A missing folder gives an invalid time. Two invalid times are equal, so a folder that stays
    // missing counts as unchanged.
    nuova.cartellaReferti = cartella.exists() ? cartella.lastModified() : QDateTime();
    const bool stessoPaziente = precedente.letta && precedente.idPaziente == idPaziente;
    const bool stessaCartella = stessoPaziente && precedente.cartellaReferti == nuova.cartellaReferti;
    // Carries forward the moment this folder time was first seen; another time or another patient
    // starts the count again.
    nuova.cartellaFermaDa = stessaCartella ? precedente.cartellaFermaDa : nuova.momento;
    // The earlier look must have come at least 2500 ms after the folder's time was first seen, so
    // that a file added or removed since would show as a newer time. First seen at 1000 and looked
    // at again at 2000, 4000 and 6000, the folder is settled at 6000, as 4000 - 1000 = 3000; at
    // 4000 the difference was still 2000 - 1000 = 1000.
    nuova.cartellaFerma = stessaCartella && precedente.momento - precedente.cartellaFermaDa >= kTickCartellaMs;

    // Equal totals spare the second query even when PerEsito is asked for. When neither branch
    // runs, perEsito stays false and CompletaImprontaEsiti can still fill the outcomes in.
    if (insieme && stessoPaziente && precedente.perEsito && nuova.insieme == precedente.insieme) {
        // The outcomes' rows as they were: only their reports may have
        // changed.
        nuova.perEsito = true;
        nuova.righe = precedente.righe;
        for (auto it = precedente.referti.cbegin(); it != precedente.referti.cend(); ++it)
            nuova.referti.insert(it.key(), haReferto(nuova, precedente, it.key()));
    } else if (cosa == LetturaImpronta::PerEsito) {
        if (!PreparaConImpronte(q, sqlImprontaEsiti(), errore))
            return false;
        q.addBindValue(idPaziente);
        if (!q.exec())
            return QueryFallita(q, errore);
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            nuova.righe.insert(id, q.value(1).toLongLong());
            // An outcome whose summary ignores the report gets no entry in referti, which saves a
            // look at the disk.
            if (refertoConta(q.value(2).toInt(), LeggiDataSql(q.value(3)), q.value(4).toInt() != 0,
                             q.value(5).toInt() != 0))
                nuova.referti.insert(id, haReferto(nuova, precedente, id));
        }
        nuova.perEsito = true;
    }
    nuova.letta = true;
    impronta = std::move(nuova);
    return true;
}

// Fills in the outcomes' marks from a list already read, without another query; a look that was
// not read or already has them is left alone. tutte has to be the patient's whole list, read with
// category 0: a filtered one would leave outcomes out, and a later comparison could take them for
// new.
void CompletaImprontaEsiti(ImprontaEsiti &impronta, const QList<RigaEsito> &tutte, const ImprontaEsiti &precedente)
{
    if (!impronta.letta || impronta.perEsito)
        return;
    QList<qint64> impronte;
    impronte.reserve(tutte.size());
    for (const RigaEsito &r : tutte) {
        impronta.righe.insert(r.IDEsitoGen, r.Impronta);
        impronte.append(r.Impronta);
        if (refertoConta(r.IDCategoria, r.DataEsito, r.EsitoNormale, r.ConMultimedia))
            impronta.referti.insert(r.IDEsitoGen, haReferto(impronta, precedente, r.IDEsitoGen));
    }
    // As the look reads it, all the listed outcomes' marks folded.
    if (impronta.insieme.isEmpty())
        aggiungiSegno(impronta.insieme, ImprontaDiInteri(impronte));
    impronta.perEsito = true;
}

// Returns whether anything has to be read again. With *tutti the whole list does and esiti stays
// empty; otherwise esiti holds the outcomes that are new, changed or gone, or whose report came or
// went. Both pointers must be given. Comparing a look that has insieme with one that lacks it ends
// in *tutti.
bool ConfrontaImprontaEsiti(const ImprontaEsiti &prima, const ImprontaEsiti &dopo, bool *tutti, QSet<qint64> *esiti)
{
    esiti->clear();
    *tutti = !prima.letta || !dopo.letta || prima.idPaziente != dopo.idPaziente || prima.comune != dopo.comune
             || (prima.insieme != dopo.insieme && (!prima.perEsito || !dopo.perEsito));
    if (*tutti)
        return true;
    if (prima.insieme != dopo.insieme) {
        // With marks {1: 10, 2: 20} before and {1: 10, 2: 25, 3: 30} after, this loop gives 2 as
        // changed and 3 as new. The next loop gives the IDs that are no longer there.
        for (auto it = dopo.righe.cbegin(); it != dopo.righe.cend(); ++it) {
            const auto era = prima.righe.constFind(it.key());
            if (era == prima.righe.cend() || *era != it.value())
                esiti->insert(it.key());
        }
        for (auto it = prima.righe.cbegin(); it != prima.righe.cend(); ++it)
            if (!dopo.righe.contains(it.key()))
                esiti->insert(it.key());
    }
    // The reports, once both sides know them; an outcome whose report
    // stopped or started to count has changed its rows anyway.
    if (prima.perEsito && dopo.perEsito)
        for (auto it = dopo.referti.cbegin(); it != dopo.referti.cend(); ++it) {
            const auto era = prima.referti.constFind(it.key());
            if (era != prima.referti.cend() && *era != it.value())
                esiti->insert(it.key());
        }
    return !esiti->isEmpty();
}

// The values are set by position, so they must follow the order in which the fields are appended.
// An outcome without a valid date gets a null DataEsito.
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

// Inserts an outcome and its empty value rows. There is no transaction here: after a failure,
// undoing the rows already inserted is up to the caller. idEsitoGen may be null when the new ID is
// not needed.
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
    // A composite exam gets one value row for each component, in the order of IDAssociazione: 4
    // components give 4 rows, and none give none. Any other exam gets a single row with its own
    // code, the one LeggiEsitiGenerici joins to the outcome.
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

// Writes the scratch request that the choice of exams is attached to. The row outlives this call,
// so the caller has to see it removed; idRichiesta must not be null.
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
// Both callers hold a transaction around this, since a failure on the second table would otherwise
// leave the services without their request.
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

// Turns the services of a request into outcomes and deletes the request, all in one transaction. A
// request with no services is deleted too and gives true with an empty list. nuovi is written
// after the commit, so a failure leaves it untouched.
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
    // The choices are copied out and the query closed before the inserts begin. The flag tells a
    // composite exam, which AggiungiEsito splits into its components.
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

// Runs the whole command: scratch request, choice, outcomes. True with an empty nuovi means that
// nothing was chosen.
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
    // The cleanup gets no error string, so errore keeps the reason of the first failure.
    if (t.inizia(nullptr) && cancellaRichiesta(db, idRichiesta, nullptr))
        t.conferma(nullptr);
    return false;
}

// Lists just the files found on disk: the report, named after the outcome, then the media, named
// after their own IDs. Media of a type other than the three below are skipped.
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
        // Matches the name with or without an extension: base 12_7 takes 12_7 and 12_7.jpg but not
        // 12_70.jpg, because the pattern wants the dot.
        for (const QString &nome : dir.entryList({base, base + QStringLiteral(".*")}, QDir::Files))
            file.append(dir.filePath(nome));
    }
    return file;
}

// Deletes an outcome with its value and media rows, then its diary event and its files. Files that
// could not be removed do not make it fail: it returns true and erroreFile, if given, lists their
// paths, one to a line.
bool EliminaEsito(const QSqlDatabase &db, int idPaziente, qint64 idEsitoGen, QString *errore, QString *erroreFile)
{
    // The media are read first because their IDs and types lead to the files, and their rows are
    // about to go. The inner block closes this query before the transaction starts.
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
    // The patient is part of the condition, so an ID that belongs to another patient deletes
    // nothing, and its value rows, media and files stay.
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
    // Done after the commit, so that a failed deletion does not leave an outcome without its diary
    // event.
    CancellaEventoDiario(idPaziente, int(idEsitoGen), ceEsito);
    QStringList rimasti;
    for (const QString &f : file)
        if (!QFile::remove(f))
            rimasti.append(QDir::toNativeSeparators(f));
    if (erroreFile)
        *erroreFile = rimasti.isEmpty() ? QString() : rimasti.join(QLatin1Char('\n'));
    return true;
}
