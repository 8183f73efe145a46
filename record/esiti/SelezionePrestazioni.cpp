/*
 * Lists the services and groups that can be picked for a request, keeps the ticks, and writes the
 * chosen codes back to it. The list queries share one SELECT and go through prepara and then
 * leggi, which relies on that SELECT's column order. SceltaPrestazioni holds the ticks by service
 * code, apart from the list on screen, so they outlast a change of branch or search; the model
 * asks it about each row it paints. ScriviPrestazioniRichiesta replaces the services of a request
 * in one transaction. The functions that report errors write to errore unchecked, so it must not
 * be null.
 */
#include "record/esiti/SelezionePrestazioni.h"
#include "core/archivi/Transazione.h"
#include "platform/SqliteItaliano.h"
#include "record/prestazioni/Prestazioni.h"

#include <QBrush>
#include <QColor>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The note is read with the service: a code without a row in the notes
// table shows nothing.
const QString kSelectPrestazione = QStringLiteral(
    "SELECT P.CodicePrestazione, P.Descrizione, P.Abbreviazione, P.Concedibile, P.Tariffa,"
    " N.CodiceNota, N.Descrizione"
    " FROM Prestazioni AS P LEFT JOIN \"Note Erogabilita\" AS N ON N.IDNota = P.IDNota");
// Services with the same description are ordered by code, so the list does not shuffle between two
// readings.
const QString kOrdinePrestazioni = QStringLiteral(" ORDER BY P.Descrizione COLLATE ITALIANO, P.CodicePrestazione");

// Expects a query already prepared, with valori in the order of its "?" marks. The columns are
// read by position: a change to kSelectPrestazione must be matched here. The rows are cleared
// before running, so a failed execution leaves an empty list.
bool leggi(QSqlQuery &q, const QVariantList &valori, QList<PrestazioneSelezionabile> &righe, QString *errore)
{
    righe.clear();
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        PrestazioneSelezionabile p;
        p.CodicePrestazione = q.value(0).toLongLong();
        p.Descrizione = q.value(1).toString();
        p.Abbreviazione = q.value(2).toString();
        p.Concedibile = q.value(3).toBool();
        p.Tariffa = q.value(4).toLongLong();
        p.CodiceNota = q.value(5).toString();
        p.DescrizioneNota = q.value(6).toString();
        righe.append(p);
    }
    return true;
}

bool prepara(QSqlQuery &q, const QString &sql, QString *errore)
{
    // Rows are read once from first to last, so Qt need not keep those already passed. This has to
    // be set before the query runs.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *errore = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QString TestoConcedibile(bool concedibile)
{
    return concedibile ? QStringLiteral("Si") : QStringLiteral("No");
}

// Conditions and values are added in pairs, which keeps each value in step with its "?". Searching
// "eco" in branch 7 binds "%eco%" and then 7; with a blank search and kBrancaTutteSelezione there
// is no WHERE and the whole table is listed.
bool PrestazioniDellaBranca(const QSqlDatabase &db, int branca, const QString &cerca,
                            QList<PrestazioneSelezionabile> &righe, QString *errore)
{
    QStringList condizioni;
    QVariantList valori;
    if (!cerca.trimmed().isEmpty()) {
        // The search text matches anywhere in the description. The ESCAPE clause is needed for the
        // backslashes that let a typed wildcard stand for itself.
        condizioni << QStringLiteral("P.Descrizione LIKE ? ESCAPE '\\'");
        valori << QStringLiteral("%") + EscapeLike(cerca) + QStringLiteral("%");
    }
    if (branca != kBrancaTutteSelezione) {
        condizioni << QStringLiteral("P.BrancaSiss = ?");
        valori << branca;
    }
    QString sql = kSelectPrestazione;
    if (!condizioni.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    sql += kOrdinePrestazioni;
    QSqlQuery q(db);
    // If the preparation fails, leggi is not called and righe keeps its earlier contents.
    return prepara(q, sql, errore) && leggi(q, valori, righe, errore);
}

bool PrestazioniDelGruppo(const QSqlDatabase &db, int idGruppo, QList<PrestazioneSelezionabile> &righe,
                          QString *errore)
{
    // With IN rather than a join, a service associated twice with the group is still listed once.
    const QString sql = kSelectPrestazione
        + QStringLiteral(" WHERE P.CodicePrestazione IN (SELECT GP.CodicePrestazione"
                         " FROM \"Associazione Gruppi Prestazioni\" AS GP WHERE GP.IDGruppo = ?)")
        + kOrdinePrestazioni;
    QSqlQuery q(db);
    return prepara(q, sql, errore) && leggi(q, {idGruppo}, righe, errore);
}

// Unlike the search among services, this one matches the start of the description: "eco" binds
// "eco%".
bool GruppiSelezionabili(const QSqlDatabase &db, FiltroGruppi filtro, const QString &cerca,
                         QList<GruppoPrestazioni> &gruppi, QString *errore)
{
    gruppi.clear();
    QStringList condizioni;
    QVariantList valori;
    if (filtro != FiltroGruppi::Tutti) {
        condizioni << QStringLiteral("IDTipoGruppo = ?");
        // The numeric value of the enumerator is the IDTipoGruppo looked for, so renumbering
        // FiltroGruppi would change which groups are found.
        valori << int(filtro);
    }
    if (!cerca.trimmed().isEmpty()) {
        condizioni << QStringLiteral("Descrizione LIKE ? ESCAPE '\\'");
        valori << EscapeLike(cerca) + QStringLiteral("%");
    }
    QString sql = QStringLiteral("SELECT IDGruppo, Descrizione, IDTipoGruppo FROM \"Gruppi di Prestazioni\"");
    if (!condizioni.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Descrizione COLLATE ITALIANO, IDGruppo");
    QSqlQuery q(db);
    if (!prepara(q, sql, errore))
        return false;
    for (const QVariant &v : std::as_const(valori))
        q.addBindValue(v);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        gruppi.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return true;
}

// ---- The ticks ------------------------------------------------------------------

bool SceltaPrestazioni::carica(const QSqlDatabase &db, int idRichiesta, QString *errore)
{
    // The earlier ticks go before anything is read, so a failure leaves none. A service on several
    // rows of the request becomes one tick, and a code no longer in Prestazioni gives none.
    m_scelte.clear();
    QSqlQuery q(db);
    if (!prepara(q,
                 QStringLiteral("SELECT P.CodicePrestazione, P.Descrizione FROM Prestazioni AS P"
                                " WHERE P.CodicePrestazione IN (SELECT R.CodicePrestazione"
                                " FROM \"Prestazioni per Richiesta\" AS R WHERE R.IDRichiesta = ?)"),
                 errore))
        return false;
    q.addBindValue(idRichiesta);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        m_scelte.insert(q.value(0).toLongLong(), q.value(1).toString());
    return true;
}

void SceltaPrestazioni::inverti(const PrestazioneSelezionabile &p)
{
    // When remove finds nothing to take away the service was not ticked, so it is added. The
    // description is stored with the code so that elenco can list it without another query.
    if (!m_scelte.remove(p.CodicePrestazione))
        m_scelte.insert(p.CodicePrestazione, p.Descrizione);
}

void SceltaPrestazioni::seleziona(const PrestazioneSelezionabile &p)
{
    // Ticking a service twice leaves one entry, unlike inverti, where the second call takes it
    // away.
    m_scelte.insert(p.CodicePrestazione, p.Descrizione);
}

// The comparison key is computed once per entry rather than at each comparison of the sort. Equal
// keys are settled by code: two services with the same description and codes 12 and 7 come out as
// 7, then 12.
QList<QPair<qint64, QString>> SceltaPrestazioni::elenco() const
{
    struct Voce {
        QString chiave;
        qint64 codice;
        QString descrizione;
    };
    QList<Voce> voci;
    for (auto it = m_scelte.cbegin(); it != m_scelte.cend(); ++it)
        voci.append({ChiaveConfrontoItaliana(it.value()), it.key(), it.value()});
    std::stable_sort(voci.begin(), voci.end(), [](const Voce &a, const Voce &b) {
        return a.chiave != b.chiave ? a.chiave < b.chiave : a.codice < b.codice;
    });
    QList<QPair<qint64, QString>> risultato;
    for (const Voce &v : std::as_const(voci))
        risultato.append({v.codice, v.descrizione});
    return risultato;
}

// ---- Writing the request ------------------------------------------------------------

bool ScriviPrestazioniRichiesta(const QSqlDatabase &db, int idRichiesta, const QList<qint64> &codici,
                                QString *errore)
{
    const QString frase = QStringLiteral("Impossibile salvare le prestazioni selezionate.\n");
    QString motivo;
    // Opened before the existing rows are read, so that reading and rewriting them belong to the
    // same transaction. Each failure after this point leaves through fallisci or a refused
    // conferma.
    Transazione t(db);
    if (!t.inizia(&motivo)) {
        *errore = frase + motivo;
        return false;
    }
    // The row ids in ascending order; position i in this list is the row that will receive
    // codici.at(i). The inner block ends the reading query before the writes to the same table
    // begin.
    QList<qint64> esistenti;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT ID FROM \"Prestazioni per Richiesta\" WHERE IDRichiesta = ? ORDER BY ID"));
        q.addBindValue(idRichiesta);
        if (!q.exec()) {
            t.fallisci(q.lastError().text(), &motivo);
            *errore = frase + motivo;
            return false;
        }
        while (q.next())
            esistenti.append(q.value(0).toLongLong());
    }
    // Runs one statement and leaves the reason in motivo. The loops below stop at the first false,
    // so motivo still describes the statement that failed.
    auto esegui = [&](const QString &sql, const QVariantList &valori) {
        QSqlQuery q(db);
        if (!q.prepare(sql)) {
            motivo = q.lastError().text();
            return false;
        }
        for (const QVariant &v : valori)
            q.addBindValue(v);
        if (!q.exec()) {
            motivo = q.lastError().text();
            return false;
        }
        return true;
    };
    bool ok = true;
    // Existing rows are reused by position and the rest are inserted: 4 codes over 2 rows make 2
    // updates and 2 inserts. An update leaves IDEsenzione as it was, even though the row may now
    // hold a different service; a new row starts with -1. A code repeated in codici is written
    // once for each time it appears.
    for (int i = 0; ok && i < codici.size(); ++i) {
        if (i < esistenti.size())
            ok = esegui(QStringLiteral("UPDATE \"Prestazioni per Richiesta\" SET CodicePrestazione = ?, Aggiornato = 1"
                                       " WHERE ID = ?"),
                        {codici.at(i), esistenti.at(i)});
        else
            ok = esegui(QStringLiteral("INSERT INTO \"Prestazioni per Richiesta\""
                                       " (IDRichiesta, CodicePrestazione, IDEsenzione, Aggiornato) VALUES (?, ?, -1, 1)"),
                        {idRichiesta, codici.at(i)});
    }
    // Removes the rows left over: 3 codes over 5 rows make 3 updates and 2 deletions. An empty
    // list of codes skips the loop above and deletes all the rows of the request.
    for (int i = int(codici.size()); ok && i < esistenti.size(); ++i)
        ok = esegui(QStringLiteral("DELETE FROM \"Prestazioni per Richiesta\" WHERE ID = ?"), {esistenti.at(i)});
    if (!ok) {
        t.fallisci(motivo, &motivo);
        *errore = frase + motivo;
        return false;
    }
    // The changes count from here on; a refused commit is reported like any failed statement.
    if (!t.conferma(&motivo)) {
        *errore = frase + motivo;
        return false;
    }
    return true;
}

// ---- The lists' model ----------------------------------------------------------------

ModelloSelezionabili::ModelloSelezionabili(const SceltaPrestazioni &scelta, QObject *parent)
    : QAbstractTableModel(parent)
    , m_scelta(scelta)
{
}

// The list is taken by value and moved in, so a caller that hands over a temporary pays for no
// copy.
void ModelloSelezionabili::imposta(QList<PrestazioneSelezionabile> righe)
{
    beginResetModel();
    m_righe = std::move(righe);
    endResetModel();
}

// For a change of ticks with the same rows: it repaints without a reset, which would lose the
// view's current row and selection. The whole width is announced because the background of each
// column depends on the tick.
void ModelloSelezionabili::aggiornaSelezione()
{
    // With no rows the last index would be row -1, which is not a valid range to announce.
    if (!m_righe.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_righe.size()) - 1, NumeroColonne - 1));
}

int ModelloSelezionabili::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloSelezionabili::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColonne;
}

QVariant ModelloSelezionabili::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_righe.size())
        return {};
    const PrestazioneSelezionabile &p = m_righe.at(index.row());
    const bool scelta = m_scelta.selezionata(p.CodicePrestazione);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        // Given as a bool and not as text, so how the tick looks is up to the view.
        case ColSelezionato: return scelta;
        case ColDescrizione: return p.Descrizione;
        case ColAbbreviazione: return p.Abbreviazione;
        case ColConcedibile: return TestoConcedibile(p.Concedibile);
        case ColTariffa: return TestoTariffa(p.Tariffa);
        case ColNota: return p.CodiceNota;
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColTariffa)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::BackgroundRole:
        // The background is set for unticked rows too, and the text is black in both cases, so the
        // contrast does not depend on the desktop's colour theme.
        return QBrush(scelta ? QColor(Qt::yellow) : QColor(Qt::white));
    case Qt::ForegroundRole:
        return QBrush(QColor(Qt::black));
    }
    return {};
}

QVariant ModelloSelezionabili::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header gets nothing, so the rows carry no numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColSelezionato: return QStringLiteral("Selezionato");
    case ColDescrizione: return QStringLiteral("Descrizione");
    case ColAbbreviazione: return QStringLiteral("Abb.");
    case ColConcedibile: return QStringLiteral("Conc.");
    case ColTariffa: return QStringLiteral("Tariffa");
    case ColNota: return QStringLiteral("N.");
    }
    return {};
}
