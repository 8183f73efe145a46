/*
 * Keeps the deadlines in memory with their pending edits, writes them in one transaction and
 * presents them to the grid. Rows are loaded for one patient first and for the others on request;
 * an id of 0 marks a row not written yet, m_originali keeps edited rows as they were read and
 * m_eliminate keeps the deleted ones. salva() compares with those read values to find what
 * changed, and annulla() uses them to go back. ModelloScadenze sees the list through positions,
 * which hold only until rows are added, removed or merged. The functions at the end query the
 * archive directly, so they don't see pending edits.
 */
#include "practice/scadenze/Scadenze.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// letta() picks these names by index, so their order is tied to the values it lists. They are the
// same names valoriColonne() uses, since salva() checks its pairs against that row.
const QStringList kColonneLette{QStringLiteral("IDPaziente"), QStringLiteral("Data"), QStringLiteral("Descrizione"),
                                QStringLiteral("Rispettata"), QStringLiteral("Segnala")};

QString testoDataSql(const QDate &data)
{
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

// A missing date is written as NULL, not as empty text, and so reads back as undated.
QVariant valoreData(const QDate &data)
{
    return data.isValid() ? QVariant(testoDataSql(data)) : QVariant(QMetaType(QMetaType::QString));
}

// The order is that of the INSERT in salva(), which binds these values by position. The flags
// become 1 or 0, as in letta(), so that both sides compare alike.
QList<QPair<QString, QVariant>> valoriColonne(const Scadenza &s)
{
    return {{QStringLiteral("IDPaziente"), s.IDPaziente},
            {QStringLiteral("Data"), valoreData(s.Data)},
            {QStringLiteral("Descrizione"), TestoONullo(s.Descrizione)},
            {QStringLiteral("Rispettata"), s.Rispettata ? 1 : 0},
            {QStringLiteral("Segnala"), s.Segnala ? 1 : 0}};
}

// Names the row in messages: line breaks are flattened to spaces and the text is cut at 40
// characters.
QString descrizioneRiga(const Scadenza &s)
{
    const QString testo = s.Descrizione.simplified();
    return testo.isEmpty() ? QStringLiteral("la scadenza") : QStringLiteral("la scadenza \"%1\"").arg(testo.left(40));
}

QString nomeCompleto(const QVariant &nome, const QVariant &cognome)
{
    // Trimming removes the space left over when either part is missing.
    return (nome.toString() + QLatin1Char(' ') + cognome.toString()).trimmed();
}

// List order: by date, undated ones first (as SQLite sorts NULL), then by
// id; the ones not written yet at the end in the order entered.
bool prima(const Scadenza &a, const Scadenza &b)
{
    // Two unwritten rows compare as equal, in both directions. Only a stable sort then keeps them
    // in the order entered, which is why caricaTutti() and annulla() use one.
    if (a.IDScadenza == 0 || b.IDScadenza == 0)
        return a.IDScadenza != 0 && b.IDScadenza == 0;
    // An undated row comes before a dated one and never the reverse. Two undated rows have equal
    // dates and fall through to the id, so the order stays consistent for the sort.
    if (a.Data != b.Data)
        return !a.Data.isValid() || (b.Data.isValid() && a.Data < b.Data);
    return a.IDScadenza < b.IDScadenza;
}

// "yyyy-MM-dd" (a time after it ignored), read by hand: the list of every
// patient reads tens of thousands of them.
QDate dataDa(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    const QString t = v.toString();
    // The fixed positions need two-digit months and days: "2024-03-05 10:20" gives 5 March 2024,
    // while "2024-3-05" is too short and counts as undated.
    if (t.size() < 10 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-'))
        return QDate();
    const auto numero = [&t](int da, int quanti) {
        int n = 0;
        for (int i = da; i < da + quanti; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const int anno = numero(0, 4), mese = numero(5, 2), giorno = numero(8, 2);
    if (anno < 0 || mese < 0 || giorno < 0)
        return QDate();
    // An impossible day such as 2024-02-30 passes the digit test but makes an invalid QDate, so it
    // too counts as undated.
    return QDate(anno, mese, giorno);
}

} // namespace

// ---- ElencoScadenze -----------------------------------------------------------

bool ElencoScadenze::leggi(const QSqlDatabase &db, const QString &condizione, int idPaziente, QList<Scadenza> &righe,
                           QString *errore) const
{
    // condizione goes into the SQL text as it is, so it must be a fixed string with exactly one
    // placeholder, which idPaziente fills.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // In the table's own order, which costs SQLite nothing; the list's
    // order is made here. The names come later, for the rows shown.
    q.prepare(QStringLiteral("SELECT IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala FROM Scadenze"
                             " WHERE %1 ORDER BY IDScadenza")
                  .arg(condizione));
    q.addBindValue(idPaziente);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        Scadenza s;
        s.IDScadenza = q.value(0).toLongLong();
        s.IDPaziente = q.value(1).toInt();
        // The raw values are kept beside the converted ones: letta() needs what the archive really
        // held, including NULL, which the QDate and QString forms no longer tell apart.
        s.DataLetta = q.value(2);
        s.DescrizioneLetta = q.value(3);
        s.Data = dataDa(s.DataLetta);
        s.Descrizione = s.DescrizioneLetta.toString();
        s.Rispettata = q.value(4).toInt() != 0;
        s.Segnala = q.value(5).toInt() != 0;
        righe.append(std::move(s));
    }
    std::sort(righe.begin(), righe.end(), prima);
    return true;
}

// Starts over: pending edits, deletions and cached names are dropped. With no patient it succeeds
// with an empty list and runs no query; on failure the list is empty too.
bool ElencoScadenze::carica(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    m_db = db;
    m_idPaziente = idPaziente;
    m_tutti = false;
    m_eliminate.clear();
    QList<Scadenza> righe;
    const bool ok = idPaziente <= 0 || leggi(db, QStringLiteral("IDPaziente = ?"), idPaziente, righe, errore);
    m_righe = righe;
    m_originali.clear();
    m_nomi.clear();
    return ok;
}

// A failed read changes nothing and leaves m_tutti false, so it can be tried again. On success
// positions move, and those taken earlier no longer point to the same rows.
bool ElencoScadenze::caricaTutti(const QSqlDatabase &db, QString *errore)
{
    if (m_tutti)
        return true;
    QList<Scadenza> altri;
    // The opposite of the condition in carica(), so no row already held, edited or deleted here is
    // read a second time.
    if (!leggi(db, QStringLiteral("IDPaziente <> ?"), m_idPaziente, altri, errore))
        return false;
    m_tutti = true;
    // The patient's own rows (edited or not) and the new ones stay as they
    // are; the others are merged in list order around them.
    std::stable_sort(m_righe.begin(), m_righe.end(), prima);
    QList<Scadenza> unite;
    unite.reserve(m_righe.size() + altri.size());
    std::merge(std::make_move_iterator(m_righe.begin()), std::make_move_iterator(m_righe.end()),
               std::make_move_iterator(altri.begin()), std::make_move_iterator(altri.end()),
               std::back_inserter(unite), prima);
    m_righe = std::move(unite);
    return true;
}

// Looking for 0 would return the first unwritten row, so callers check for a positive id first.
int ElencoScadenze::indiceDi(qint64 idScadenza) const
{
    for (int i = 0; i < m_righe.size(); ++i)
        if (m_righe.at(i).IDScadenza == idScadenza)
            return i;
    return -1;
}

// Returns positions in m_righe, in list order: with four rows of which the second is met and
// hidden, the result is 0, 2, 3. Without a current patient nothing passes unless every patient is
// asked for.
QList<int> ElencoScadenze::filtra(bool tuttiIPazienti, bool nascondiRispettate, int idPazienteCorrente) const
{
    QList<int> indici;
    indici.reserve(m_righe.size());
    for (int i = 0; i < m_righe.size(); ++i) {
        const Scadenza &s = m_righe.at(i);
        if (!tuttiIPazienti && (idPazienteCorrente <= 0 || s.IDPaziente != idPazienteCorrente))
            continue;
        if (nascondiRispettate && s.Rispettata)
            continue;
        indici.append(i);
    }
    return indici;
}

// Called while the grid draws, so each name is looked up once and then cached. An empty result is
// cached as well, and stays until carica() clears the names.
QString ElencoScadenze::nominativo(int idPaziente) const
{
    const auto trovato = m_nomi.constFind(idPaziente);
    if (trovato != m_nomi.constEnd())
        return trovato.value();
    QString nome;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Nome, Cognome FROM Anagrafica WHERE IDPaziente = ?"));
    q.addBindValue(idPaziente);
    if (q.exec() && q.next())
        nome = nomeCompleto(q.value(0), q.value(1));
    m_nomi.insert(idPaziente, nome);
    return nome;
}

// Builds the row as it was read, which the transaction needs to recognise it in the archive.
// Passing the edited values would make the user's own change look like someone else's. It also
// serves a row edited and then deleted, whose original is still in m_originali.
RigaLetta ElencoScadenze::letta(const Scadenza &s) const
{
    // The edited rows' values as read are kept aside.
    const auto originale = m_originali.constFind(s.IDScadenza);
    const Scadenza &o = originale != m_originali.constEnd() ? originale.value() : s;
    RigaLetta r;
    r.tabella = QStringLiteral("Scadenze");
    r.colonnaChiave = QStringLiteral("IDScadenza");
    r.chiave = o.IDScadenza;
    r.valori = {{kColonneLette.at(0), o.IDPaziente},
                {kColonneLette.at(1), o.DataLetta},
                {kColonneLette.at(2), o.DescrizioneLetta},
                {kColonneLette.at(3), o.Rispettata ? 1 : 0},
                {kColonneLette.at(4), o.Segnala ? 1 : 0}};
    r.descrizione = descrizioneRiga(o);
    return r;
}

// Whatever id the caller passes is replaced by 0, so the row will be inserted. It goes to the end,
// where prima() also places unwritten rows.
int ElencoScadenze::aggiungi(Scadenza nuova)
{
    nuova.IDScadenza = 0;
    nuova.DataLetta = QVariant();
    nuova.DescrizioneLetta = QVariant();
    nuova.modificata = true;
    m_righe.append(nuova);
    return int(m_righe.size()) - 1;
}

void ElencoScadenze::aggiorna(int i, const Scadenza &valori)
{
    Scadenza &s = m_righe[i];
    // Only the first edit stores the original, and before s is changed. With a date moved from the
    // 10th to the 12th and then to the 15th, the 10th is kept, for both the comparison and
    // annulla().
    if (s.IDScadenza > 0 && !m_originali.contains(s.IDScadenza))
        m_originali.insert(s.IDScadenza, s);
    // The patient is not copied, so an edit can't move a deadline to someone else. The row also
    // keeps its position whatever its new date.
    s.Data = valori.Data;
    s.Descrizione = valori.Descrizione;
    s.Rispettata = valori.Rispettata;
    s.Segnala = valori.Segnala;
    s.modificata = true;
}

// Later rows move up by one position. An unwritten row just disappears, as the archive has nothing
// to delete.
void ElencoScadenze::elimina(int i)
{
    const Scadenza s = m_righe.takeAt(i);
    if (s.IDScadenza > 0)
        m_eliminate.append(s);
}

bool ElencoScadenze::inSospeso() const
{
    if (!m_eliminate.isEmpty())
        return true;
    return std::any_of(m_righe.cbegin(), m_righe.cend(), [](const Scadenza &s) { return s.modificata; });
}

// Deletions, updates and insertions share one transaction. The list in memory is changed only
// after conferma() succeeds, so every early return leaves the edits ready for another attempt.
// altrove becomes true only when a deletion or an update found the row changed elsewhere.
bool ElencoScadenze::salva(const QSqlDatabase &db, QString *errore, bool *altrove)
{
    if (altrove)
        *altrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    for (const Scadenza &s : std::as_const(m_eliminate))
        if (!t.cancellaRiga(letta(s), errore)) {
            if (altrove)
                *altrove = t.modificataAltrove();
            return false;
        }
    // The new ids wait here with their positions. Given to the rows at once, they would make a
    // retry after a failure update rows that were never inserted.
    QList<QPair<int, qint64>> nuoviId;
    for (int i = 0; i < m_righe.size(); ++i) {
        const Scadenza &s = m_righe.at(i);
        if (!s.modificata)
            continue;
        const auto valori = valoriColonne(s);
        if (s.IDScadenza > 0) {
            // Only the columns the user changed: what another workstation
            // wrote into the others is left alone (and not a conflict).
            const RigaLetta riga = letta(s);
            QList<QPair<QString, QVariant>> cambiati;
            // If only the description was edited, cambiati holds that one pair. A value changed
            // and then put back leaves it empty, and the row is skipped.
            for (const auto &coppia : valori)
                if (!riga.contieneGia({coppia}))
                    cambiati.append(coppia);
            if (cambiati.isEmpty())
                continue;
            if (!t.aggiornaRiga(riga, cambiati, errore)) {
                if (altrove)
                    *altrove = t.modificataAltrove();
                return false;
            }
            continue;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Scadenze (IDPaziente, Data, Descrizione, Rispettata, Segnala)"
                                 " VALUES (?, ?, ?, ?, ?)"));
        for (const auto &coppia : valori)
            q.addBindValue(coppia.second);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
        nuoviId.append({i, q.lastInsertId().toLongLong()});
    }
    if (!t.conferma(errore))
        return false;

    // The archive now holds what the window shows.
    for (const auto &[i, id] : std::as_const(nuoviId))
        m_righe[i].IDScadenza = id;
    for (Scadenza &s : m_righe) {
        if (!s.modificata)
            continue;
        // The values just confirmed become the ones read, so a later save compares with them and
        // not with the older ones.
        s.modificata = false;
        s.DataLetta = valoreData(s.Data);
        s.DescrizioneLetta = TestoONullo(s.Descrizione);
    }
    m_eliminate.clear();
    // Must be emptied as well, because letta() prefers an entry here to the row itself.
    m_originali.clear();
    return true;
}

// Rebuilds the list without the archive: unwritten rows are dropped, edited ones get their
// original back and deleted ones return. Other patients already loaded stay loaded.
void ElencoScadenze::annulla()
{
    QList<Scadenza> righe;
    righe.reserve(m_righe.size() + m_eliminate.size());
    for (Scadenza &s : m_righe) {
        if (s.IDScadenza == 0)
            continue;
        if (s.modificata) {
            const auto originale = m_originali.constFind(s.IDScadenza);
            if (originale != m_originali.constEnd())
                s = originale.value();
            s.modificata = false;
        }
        righe.append(std::move(s));
    }
    for (Scadenza &s : m_eliminate) {
        // A row edited before it was deleted sits in m_eliminate with its edited values, so the
        // original is looked up here too.
        const auto originale = m_originali.constFind(s.IDScadenza);
        if (originale != m_originali.constEnd())
            s = originale.value();
        s.modificata = false;
        righe.append(std::move(s));
    }
    std::stable_sort(righe.begin(), righe.end(), prima);
    m_righe = std::move(righe);
    m_eliminate.clear();
    m_originali.clear();
}

// ---- ModelloScadenze ----------------------------------------------------------

ModelloScadenze::ModelloScadenze(ElencoScadenze *elenco, QObject *parent)
    : QAbstractTableModel(parent), m_elenco(elenco)
{
}

// The reset makes the view forget its current row, so callers that want one must select it again
// afterwards.
void ModelloScadenze::impostaVisibili(const QList<int> &indici)
{
    beginResetModel();
    m_visibili = indici;
    endResetModel();
}

// With m_visibili holding 0, 2, 5, grid row 1 is position 2 of the list. rigaDi() goes the other
// way: position 2 gives row 1, and the hidden position 1 gives -1.
int ModelloScadenze::indiceElenco(int riga) const
{
    return riga >= 0 && riga < m_visibili.size() ? m_visibili.at(riga) : -1;
}

int ModelloScadenze::rigaDi(int indiceElenco) const
{
    return int(m_visibili.indexOf(indiceElenco));
}

int ModelloScadenze::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_visibili.size());
}

int ModelloScadenze::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : numeroColonne;
}

QVariant ModelloScadenze::data(const QModelIndex &index, int role) const
{
    const int i = indiceElenco(index.row());
    if (i < 0)
        return QVariant();
    const Scadenza &s = m_elenco->riga(i);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case colPaziente:
            // The name is looked up only when a cell asks for its text, so rows never drawn cost
            // no query.
            return m_elenco->nominativo(s.IDPaziente);
        case colData:
            return FormattaData(s.Data);
        case colDescrizione: {
            // A memo: its first line stands for it in the grid.
            const qsizetype a = s.Descrizione.indexOf(QLatin1Char('\n'));
            // "Visita" followed by a second line shows as "Visita..."; a single line is shown
            // whole. The tooltip below carries the full text.
            return a < 0 ? s.Descrizione : s.Descrizione.left(a).trimmed() + QStringLiteral("...");
        }
        default:
            return QVariant();
        }
    }
    if (role == Qt::CheckStateRole) {
        if (index.column() == colRispettata)
            return s.Rispettata ? Qt::Checked : Qt::Unchecked;
        if (index.column() == colSegnala)
            return s.Segnala ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::ToolTipRole && index.column() == colDescrizione)
        return s.Descrizione;
    return QVariant();
}

QVariant ModelloScadenze::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case colPaziente:
        return QStringLiteral("Paziente");
    case colData:
        return QStringLiteral("Data");
    case colDescrizione:
        return QStringLiteral("Descrizione");
    case colRispettata:
        return QStringLiteral("Risp.");
    case colSegnala:
        return QStringLiteral("Segn.");
    default:
        return QVariant();
    }
}

// ---- Warning and panel ----------------------------------------------------------

qint64 ScadenzaDaSegnalare(const QSqlDatabase &db, int idPaziente, const QDate &limite, QString *errore)
{
    // Finds the earliest deadline not met, marked for warning and due by limite; overdue ones
    // count, as there is no lower bound. It returns 0 both when there is none and when the query
    // fails, so only errore tells them apart.
    QSqlQuery q(db);
    // date() drops any time, so "2024-05-10 15:00" still matches a limit of 2024-05-10. For an
    // undated row it gives NULL, which fails the comparison and leaves the row out.
    q.prepare(QStringLiteral("SELECT IDScadenza FROM Scadenze WHERE IDPaziente = ? AND Rispettata = 0 AND Segnala <> 0"
                             " AND date(Data) <= ? ORDER BY Data, IDScadenza"));
    q.addBindValue(idPaziente);
    q.addBindValue(testoDataSql(limite));
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return 0;
    }
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Looks from dal onwards, that day included, so overdue deadlines are left out; Segnala plays no
// part. After a failed query trovata stays false, and the panel text and colour are those of a
// patient without deadlines.
ProssimaScadenza LeggiProssimaScadenza(const QSqlDatabase &db, int idPaziente, const QDate &dal, QString *errore)
{
    ProssimaScadenza p;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Descrizione, Data FROM Scadenze WHERE IDPaziente = ? AND Rispettata = 0"
                             " AND date(Data) >= ? ORDER BY Data, IDScadenza"));
    q.addBindValue(idPaziente);
    q.addBindValue(testoDataSql(dal));
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return p;
    }
    if (q.next()) {
        p.trovata = true;
        p.Descrizione = q.value(0).toString();
        p.Data = dataDa(q.value(1));
    }
    return p;
}

QString TestoPannelloScadenza(const ProssimaScadenza &prossima)
{
    if (!prossima.trovata)
        return QStringLiteral(" Nessuna scadenza");
    // One line in the panel, whatever lines the description was typed on.
    const QString descrizione = prossima.Descrizione.simplified();
    return QStringLiteral(" Prossima scadenza : ") + descrizione + QStringLiteral(" (") + FormattaData(prossima.Data)
           + QLatin1Char(')');
}

QColor ColorePannelloScadenza(const ProssimaScadenza &prossima)
{
    return prossima.trovata ? QColor(0, 255, 0) : QColor(0xC6, 0xDB, 0xFF);
}
