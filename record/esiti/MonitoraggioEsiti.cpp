/*
 * Builds the history of one exam for one patient and serves it to a table and a chart. Carica
 * decides the value columns first, then reads the outcomes with their value rows in one query,
 * keeps the values that have a column, and adds the report texts last. Its Colonne and Righe have
 * the shape Imposta takes, and the model answers the view from its own copies of them. The chart
 * has a separate path: LeggiValoriEsiti reads plain numbers oldest first, and
 * CalcolaAsseValoriEsiti derives the axis limits from them.
 */
#include "record/esiti/MonitoraggioEsiti.h"
#include "core/archivi/DatiStile.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/routine/Common.h"

#include <QBrush>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString unitaDi(const ListeValori &liste, const QVariant &idUdm)
{
    return idUdm.isNull() ? QString() : liste.unita.value(idUdm.toInt());
}

bool errore(QString *e, const QSqlQuery &q)
{
    if (e)
        *e = q.lastError().text();
    return false;
}

} // namespace

// The patient comes from dati, so dati must already stand on the right one. The results are
// cleared first and filled as the steps succeed: after a false return Colonne may hold columns
// while Righe is still empty. An exam outside category 1 gets no value columns, just its dates and
// reports.
bool DatiMonitoraggio::Carica(const QSqlDatabase &db, TDataModuleEsiti &dati, const EsameMonitorato &esame,
                              QString *e)
{
    Colonne.clear();
    Righe.clear();
    HaValoriNumerici = false;
    ElencoSottoesami.clear();
    const ListeValori &liste = dati.Liste();
    const bool laboratorio = esame.IDCategoria == 1;

    if (laboratorio) {
        if (!esame.Composto()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT IDUDM FROM Prestazioni WHERE CodicePrestazione = ?"));
            q.addBindValue(esame.CodicePrestazione);
            if (!q.exec())
                return errore(e, q);
            // A code without a row in Prestazioni gives an empty unit and is not an error.
            const QString unita = q.next() ? unitaDi(liste, q.value(0)) : QString();
            ColonnaMonitoraggio c;
            c.CodicePrestazione = esame.CodicePrestazione;
            c.Titolo = esame.DescrizionePrestazione;
            // A simple exam has a single value column and gets a set width of 150. The columns of
            // a composite one leave Larghezza at 0 and so follow their texts, with 100 as the
            // minimum.
            c.LarghezzaMinima = 150;
            c.Larghezza = 150;
            if (esame.TipoValore == QLatin1String("N")) {
                c.Titolo += QLatin1Char(' ') + unita;
                c.Numerica = true;
                HaValoriNumerici = true;
            }
            Colonne << c;
            ElencoSottoesami << TSottoesameMonitorato{esame.CodicePrestazione, esame.DescrizionePrestazione, unita};
        } else {
            // The sub-exams of the selected outcome make the columns.
            QList<SottoEsame> sotto;
            if (!dati.SottoEsami(esame.IDEsitoGen, sotto, e))
                return false;
            // Columns follow the order SottoEsami returns. Each sub-exam gets a column, but just
            // the numeric ones enter ElencoSottoesami, since the others have nothing to plot.
            for (const SottoEsame &s : std::as_const(sotto)) {
                ColonnaMonitoraggio c;
                c.CodicePrestazione = s.Valore.CodicePrestazione;
                c.Titolo = s.Descrizione;
                c.LarghezzaMinima = 100;
                if (s.Valore.TipoValore == QLatin1String("N")) {
                    const QString unita = unitaDi(liste, s.Valore.IDUDM);
                    c.Titolo += QLatin1Char(' ') + unita;
                    c.Numerica = true;
                    HaValoriNumerici = true;
                    ElencoSottoesami << TSottoesameMonitorato{c.CodicePrestazione, s.Descrizione, unita};
                }
                Colonne << c;
            }
        }
    }

    // Every outcome with all its value rows in one pass: the rows of one
    // outcome come together, in the order they were written.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOINs keep an outcome that has no value rows, which then comes back once with a
    // null exam code. IDEsitoGen in the ordering keeps the rows of two outcomes of the same day
    // apart; the grouping below depends on it.
    q.prepare(QStringLiteral(
        "SELECT EG.IDEsitoGen, EG.DataEsito, EL.CodicePrestazione, EL.ValoreNumerico, EL.IDValoreEnumerativo,"
        " EL.ValoreAltro, P.TipoValore, P.IDUDM, P.IDGruppoEnumerativo"
        " FROM \"Esiti Generici\" AS EG"
        " LEFT JOIN \"Esiti Laboratorio\" AS EL ON EL.IDEsitoGen = EG.IDEsitoGen"
        " LEFT JOIN Prestazioni AS P ON P.CodicePrestazione = EL.CodicePrestazione"
        " WHERE EG.IDPaziente = :paziente AND EG.CodicePrestazione = :esame"
        " ORDER BY EG.DataEsito DESC, EG.IDEsitoGen DESC, EL.IDEsitoLab"));
    q.bindValue(QStringLiteral(":paziente"), dati.IDPaziente());
    q.bindValue(QStringLiteral(":esame"), esame.CodicePrestazione);
    if (!q.exec())
        return errore(e, q);
    // Used to ask whether a code has a column. When there are no value columns it is empty, and
    // the loop below then drops each value it reads.
    QHash<qint64, int> colonnaDi;
    for (int i = 0; i < Colonne.size(); ++i)
        colonnaDi.insert(Colonne.at(i).CodicePrestazione, i);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // A new outcome starts when the id differs from the last one added. Ids read as 8, 8, 5
        // give two rows, the first collecting the values of both its records.
        if (Righe.isEmpty() || Righe.constLast().IDEsitoGen != id) {
            RigaMonitoraggio r;
            r.IDEsitoGen = id;
            r.DataEsito = LeggiDataSql(q.value(1));
            Righe << r;
        }
        if (q.value(2).isNull())
            continue;
        const qint64 codice = q.value(2).toLongLong();
        // The reference is taken after the append above, which could have moved the list's
        // elements.
        RigaMonitoraggio &r = Righe.last();
        // Skips components that the selected outcome does not have, and repeats of a code already
        // filled. As rows come by IDEsitoLab, the one with the lowest id is the one shown.
        if (!colonnaDi.contains(codice) || r.Valori.contains(codice))
            continue;
        ValoreEsito v;
        v.CodicePrestazione = codice;
        v.ValoreNumerico = q.value(3);
        v.IDValoreEnumerativo = q.value(4);
        v.ValoreAltro = q.value(5);
        v.TipoValore = q.value(6).toString();
        v.IDUDM = q.value(7);
        v.IDGruppoEnumerativo = q.value(8);
        // The date passed is that of the outcome being formatted, so an old value is not judged as
        // of today.
        const TestoEsito t = dati.FormattaValoreEsito(v, false, true, r.DataEsito);
        r.Valori.insert(codice, CellaMonitoraggio{t.Testo, t.FuoriNorma});
    }
    for (RigaMonitoraggio &r : Righe) {
        // Line ends are cut from the tail alone; those inside the report stay. "Negativo\r\n"
        // becomes "Negativo", while a text of blanks or line ends becomes "Nessun referto".
        QString testo = TestoRefertoEsito(int(r.IDEsitoGen));
        while (testo.endsWith(QLatin1Char('\n')) || testo.endsWith(QLatin1Char('\r')))
            testo.chop(1);
        r.Referto = testo.trimmed().isEmpty() ? QStringLiteral("Nessun referto") : testo;
    }
    return true;
}

// ---- Model ----------------------------------------------------------------------------

void ModelloMonitoraggio::Imposta(const QList<ColonnaMonitoraggio> &colonne, const QList<RigaMonitoraggio> &righe)
{
    // The number of columns may change along with the rows, so the views are told to start over.
    beginResetModel();
    m_colonne = colonne;
    m_righe = righe;
    endResetModel();
}

qint64 ModelloMonitoraggio::IDEsitoGen(int riga) const
{
    // 0 stands for a row that does not exist, for instance -1 when nothing is selected.
    return riga >= 0 && riga < m_righe.size() ? m_righe.at(riga).IDEsitoGen : 0;
}

int ModelloMonitoraggio::rowCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : int(m_righe.size());
}

int ModelloMonitoraggio::columnCount(const QModelIndex &genitore) const
{
    // The date comes before the values and the report after them: with 3 value columns there are
    // 5, the date at 0, the values at 1 to 3 and the report at 4.
    return genitore.isValid() ? 0 : int(m_colonne.size()) + 2;
}

// Null for the date, the report and a value the outcome lacks. The row is not checked here, so the
// index must belong to the current rows. The pointer leads into m_righe and must not be kept past
// the next Imposta.
const CellaMonitoraggio *ModelloMonitoraggio::cella(const QModelIndex &indice) const
{
    const int c = indice.column() - 1;
    if (!indice.isValid() || c < 0 || c >= m_colonne.size())
        return nullptr;
    const auto &valori = m_righe.at(indice.row()).Valori;
    const auto trovato = valori.constFind(m_colonne.at(c).CodicePrestazione);
    return trovato == valori.constEnd() ? nullptr : &*trovato;
}

bool ModelloMonitoraggio::FuoriNorma(const QModelIndex &indice) const
{
    const CellaMonitoraggio *c = cella(indice);
    return c && c->FuoriNorma;
}

QVariant ModelloMonitoraggio::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_righe.size())
        return {};
    const RigaMonitoraggio &r = m_righe.at(indice.row());
    // True for the value columns even where the cell is empty; such a cell is coloured black and
    // aligned like its neighbours.
    const bool valore = indice.column() >= 1 && indice.column() <= m_colonne.size();
    switch (ruolo) {
    case Qt::DisplayRole:
        if (indice.column() == 0)
            return r.DataEsito.isValid() ? FormattaData(r.DataEsito) : QString();
        if (indice.column() == ColonnaReferto())
            return r.Referto;
        if (const CellaMonitoraggio *c = cella(indice))
            return c->Testo;
        return QString();
    case Qt::ForegroundRole:
        if (valore)
            return QBrush(FuoriNorma(indice) ? Qt::red : Qt::black);
        return {};
    case Qt::TextAlignmentRole:
        if (valore)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignTop);
    // The outcome id is given for any column, so a click anywhere on the row is enough to find the
    // outcome.
    case Qt::UserRole:
        return r.IDEsitoGen;
    default:
        return {};
    }
}

QVariant ModelloMonitoraggio::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    // The vertical header is left to the base class, which numbers the rows from 1.
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    if (sezione == 0)
        return QStringLiteral("Data Esito");
    if (sezione == ColonnaReferto())
        return QStringLiteral("Referto");
    if (sezione >= 1 && sezione <= m_colonne.size())
        return m_colonne.at(sezione - 1).Titolo;
    return {};
}

// ---- Chart ------------------------------------------------------------------------------

bool LeggiValoriEsiti(const QSqlDatabase &db, int idPaziente, qint64 codicePrestazione, QList<PuntoEsito> &punti,
                      QString *e)
{
    punti.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The search goes by the code of the value, not by the exam of the outcome: a component also
    // measured under another exam contributes those points too. A code stored twice in one outcome
    // gives two points, where the table shows one value.
    q.prepare(QStringLiteral("SELECT ELab.ValoreNumerico, EG.DataEsito"
                             " FROM \"Esiti Generici\" AS EG, \"Esiti Laboratorio\" AS ELab"
                             " WHERE EG.IDPaziente = :paziente AND ELab.IDEsitoGen = EG.IDEsitoGen"
                             " AND ELab.CodicePrestazione = :esame AND ELab.ValoreNumerico IS NOT NULL"
                             " ORDER BY EG.DataEsito ASC, EG.IDEsitoGen ASC"));
    q.bindValue(QStringLiteral(":paziente"), idPaziente);
    q.bindValue(QStringLiteral(":esame"), codicePrestazione);
    if (!q.exec())
        return errore(e, q);
    while (q.next())
        punti << PuntoEsito{LeggiDataSql(q.value(1)), q.value(0).toDouble()};
    return true;
}

AsseValoriEsiti CalcolaAsseValoriEsiti(const QList<PuntoEsito> &punti)
{
    // The starting minimum cannot reach the result, because any minimum above 0 is brought down to
    // 0 below. An empty list therefore gives an axis from 0 to 0.
    double minimo = 100000;
    double massimo = 0;
    for (const PuntoEsito &p : punti) {
        minimo = std::min(minimo, p.Valore);
        massimo = std::max(massimo, p.Valore);
    }
    // Values 4, 5.5 and 7 give 0 to 7.7; values -2 and 3 give -2 to 3.3; values -5 and -2 give -5
    // to 0.
    if (minimo > 0)
        minimo = 0;
    return {minimo, massimo * 1.1};
}
