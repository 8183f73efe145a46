/*
 * Reads the ICD-9-CM table from the database as a tree or as a flat list, and serves the flat list
 * to a view with text filtering. A row's place in the tree is given by Liv1, Liv2 and Liv3, which
 * hold ancestor IDs, with zero for a level not reached. ArchivioCIM turns those rules into queries
 * and leaves the reason for a failure in m_errore. TModelloListaCIM keeps the loaded rows in
 * memory, so filtering never goes back to the database.
 */
#include "record/problemi/PatologieCIM.h"
#include "core/routine/Common.h"
#include "platform/SqliteItaliano.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>

namespace {
// leggiRigaPatologieCIM reads these columns by position, so a change of order or an insertion here
// must be repeated there.
const QString kColonnePatologieCIM = QStringLiteral("ID, Cod_CIM, Descrizione, Liv1, Liv2, Liv3, Note, hafigli");

RigaCIM leggiRigaPatologieCIM(const QSqlQuery &q)
{
    RigaCIM r;
    r.ID = q.value(0).toInt();
    r.Cod_CIM = q.value(1).toString();
    r.Descrizione = q.value(2).toString();
    r.Liv1 = q.value(3).toInt();
    r.Liv2 = q.value(4).toInt();
    r.Liv3 = q.value(5).toInt();
    r.Note = q.value(6).toString();
    r.HaFigli = q.value(7).toInt() != 0;
    return r;
}

QIcon iconaApertaPatologieCIM()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
}

QIcon iconaFogliaPatologieCIM()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}
} // namespace

// ---- Rules -------------------------------------------------------------------

bool SelezionabileCIM(int liv1, int liv2)
{
    // The top two levels are only headings: a root has Liv1 = 0 and its children have Liv2 = 0.
    // Rows below them have both set and can be chosen.
    return liv1 > 0 && liv2 > 0;
}

QString TestoNodoCIM(const RigaCIM &riga)
{
    if (!SelezionabileCIM(riga))
        return riga.Descrizione;
    return riga.Descrizione + QStringLiteral(" (") + riga.Cod_CIM + QLatin1Char(')');
}

QString NotaSuUnaRiga(const QString &nota)
{
    // Works on a copy: the list shows this flattened text, while the tooltip uses the original
    // note with its line breaks.
    QString testo = nota;
    SostituisciTesto(QStringLiteral("\t"), QStringLiteral(" "), testo);
    SostituisciTesto(QStringLiteral("\n"), QStringLiteral(" "), testo);
    SostituisciTesto(QStringLiteral("\r"), QStringLiteral(" "), testo);
    return testo;
}

// Gives the level values that the direct children of padre carry. Root 5 (0,0,0) has children with
// (5,0,0); its child 12 has children with (5,12,0); their child 40 has children with (5,12,40).
// One step lower, 41 with levels (5,12,40) gives (5,12,41): Liv3 is replaced, since there is no
// fourth level to fill.
LivelliFigliCIM LivelliFigli(const RigaCIM &padre)
{
    if (padre.Liv1 == 0)
        return {padre.ID, 0, 0};
    if (padre.Liv2 == 0)
        return {padre.Liv1, padre.ID, 0};
    return {padre.Liv1, padre.Liv2, padre.ID};
}

// ---- Archive -----------------------------------------------------------------

ArchivioCIM::ArchivioCIM(QSqlDatabase db)
    : m_db(std::move(db))
{
}

// Common path of the queries. The list is emptied first, so a failed query does not leave old rows
// in it. The values are bound in order to the question marks, and the SQL must select
// kColonnePatologieCIM.
bool ArchivioCIM::elenca(const QString &sql, const QList<QVariant> &valori, QList<RigaCIM> *righe)
{
    righe->clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_errore = q.lastError().text();
        return false;
    }
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!q.exec()) {
        m_errore = q.lastError().text();
        return false;
    }
    while (q.next())
        righe->append(leggiRigaPatologieCIM(q));
    return true;
}

bool ArchivioCIM::Leggi(int id, RigaCIM *riga)
{
    QList<RigaCIM> righe;
    if (!elenca(QStringLiteral("SELECT %1 FROM PatologieCIM WHERE ID = ?").arg(kColonnePatologieCIM), {id}, &righe))
        return false;
    // A query that finds no row counts as a failure with its own message, so after true the caller
    // can rely on riga being filled; after false it is untouched.
    if (righe.isEmpty()) {
        m_errore = QStringLiteral("Il codice %1 non è presente nella classificazione.").arg(id);
        return false;
    }
    *riga = righe.first();
    return true;
}

bool ArchivioCIM::Radici(QList<RigaCIM> *righe)
{
    return elenca(QStringLiteral("SELECT %1 FROM PatologieCIM WHERE Liv1 = 0 ORDER BY ID").arg(kColonnePatologieCIM), {}, righe);
}

bool ArchivioCIM::Figli(const RigaCIM &padre, QList<RigaCIM> *righe)
{
    const LivelliFigliCIM l = LivelliFigli(padre);
    return elenca(QStringLiteral("SELECT %1 FROM PatologieCIM WHERE Liv1 = ? AND Liv2 = ? AND Liv3 = ? ORDER BY ID")
                      .arg(kColonnePatologieCIM),
                  {l.Liv1, l.Liv2, l.Liv3}, righe);
}

bool ArchivioCIM::Selezionabili(QList<RigaCIM> *righe)
{
    // The condition must stay the same as in SelezionabileCIM. ITALIANO is not one of SQLite's
    // built-in collations: it must be registered on this connection or the query fails. The ID
    // gives equal descriptions a fixed order.
    return elenca(QStringLiteral("SELECT %1 FROM PatologieCIM WHERE Liv1 > 0 AND Liv2 > 0"
                                 " ORDER BY Descrizione COLLATE ITALIANO, ID")
                      .arg(kColonnePatologieCIM),
                  {}, righe);
}

// Returns the IDs from the root down to id, the order in which a tree loaded level by level has to
// be opened. For 41 with levels (5,12,40), where 40 has (5,12,0), the climb gives 40, 41 and the
// result is 5, 12, 40, 41. Zero, an unknown ID, a heading or a broken chain gives an empty list.
QList<int> ArchivioCIM::Percorso(int id)
{
    RigaCIM riga;
    if (id <= 0 || !Leggi(id, &riga) || !SelezionabileCIM(riga))
        return {};
    // Below the category Liv3 names the parent, not the category, so a
    // subdivision of a subdivision is reached by climbing parent by parent.
    // The bound on the climb keeps a damaged table (a row its own ancestor)
    // from looping forever.
    QList<int> percorso{riga.ID};
    RigaCIM corrente = riga;
    while (corrente.Liv3 > 0) {
        // The list starts with one ID and grows by one per step, so eight climbs are allowed and a
        // ninth is refused. The ID is passed by value, so corrente can be both its source and the
        // destination.
        if (percorso.size() > 8 || !Leggi(corrente.Liv3, &corrente))
            return {};
        percorso.prepend(corrente.ID);
    }
    percorso.prepend(riga.Liv2);
    percorso.prepend(riga.Liv1);
    return percorso;
}

// ---- List model --------------------------------------------------------------

TModelloListaCIM::TModelloListaCIM(QObject *parent)
    : QAbstractTableModel(parent)
    , m_conFigli(iconaApertaPatologieCIM())
    , m_foglia(iconaFogliaPatologieCIM())
{
}

// Replaces the rows and shows them all, dropping any earlier filter. The comparison keys are
// computed once here, so that Filtra does not have to rebuild them for every row at each search.
void TModelloListaCIM::Carica(const QList<RigaCIM> &righe)
{
    beginResetModel();
    m_voci.clear();
    m_voci.reserve(righe.size());
    m_visibili.clear();
    m_visibili.reserve(righe.size());
    for (const RigaCIM &r : righe) {
        // The index is taken before the append, so it is the position the new entry is about to
        // get.
        m_visibili.append(int(m_voci.size()));
        m_voci.append(Voce{r, NotaSuUnaRiga(r.Note), ChiaveConfrontoItaliana(r.Descrizione),
                           ChiaveConfrontoItaliana(r.Note)});
    }
    endResetModel();
}

// Rebuilds m_visibili from all the entries, not from the previous result, so shortening the text
// brings rows back. Blank text shows everything, and the order stays that of Carica. The notes,
// when included, follow the same starts-with or contains rule as the descriptions.
void TModelloListaCIM::Filtra(TipoRicercaCIM tipo, const QString &testo, bool ancheNote)
{
    beginResetModel();
    m_visibili.clear();
    const bool tutte = testo.trimmed().isEmpty();
    const QString chiave = ChiaveConfrontoItaliana(testo);
    const auto corrisponde = [&](const QString &campo) {
        return tipo == TipoRicercaCIM::IniziaPer ? campo.startsWith(chiave) : campo.contains(chiave);
    };
    for (int i = 0; i < m_voci.size(); ++i) {
        const Voce &v = m_voci[i];
        if (tutte || corrisponde(v.chiaveDescrizione) || (ancheNote && corrisponde(v.chiaveNote)))
            m_visibili.append(i);
    }
    endResetModel();
}

// Takes a row as displayed, not a position in m_voci: with m_visibili holding 0, 3, 7, row 1 is
// entry 3. The row must be below rowCount(), as no check is made here, and the reference does not
// outlive the next Carica.
const RigaCIM &TModelloListaCIM::Riga(int riga) const
{
    return m_voci[m_visibili[riga]].riga;
}

int TModelloListaCIM::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no rows, as Qt expects of a flat table.
    return parent.isValid() ? 0 : int(m_visibili.size());
}

int TModelloListaCIM::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColonne;
}

QVariant TModelloListaCIM::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_visibili.size())
        return {};
    const Voce &v = m_voci[m_visibili[indice.row()]];
    switch (indice.column()) {
    case ColHaFigli:
        // This column has no text, only an icon; the flag behind it is available through UserRole.
        if (ruolo == Qt::DecorationRole)
            return v.riga.HaFigli ? m_conFigli : m_foglia;
        if (ruolo == Qt::UserRole)
            return v.riga.HaFigli;
        break;
    case ColCodice:
        if (ruolo == Qt::DisplayRole)
            return v.riga.Cod_CIM;
        break;
    case ColProblema:
        if (ruolo == Qt::DisplayRole || ruolo == Qt::ToolTipRole)
            return v.riga.Descrizione;
        break;
    case ColNote:
        if (ruolo == Qt::DisplayRole)
            return v.notaRiga;
        if (ruolo == Qt::ToolTipRole && !v.riga.Note.isEmpty())
            return v.riga.Note;
        break;
    default:
        break;
    }
    return {};
}

QVariant TModelloListaCIM::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return {};
    switch (sezione) {
    case ColCodice:
        return QStringLiteral("CIM");
    case ColProblema:
        return QStringLiteral("Problema");
    case ColNote:
        return QStringLiteral("Note");
    default:
        // The icon column gets an empty title; returning no value could make the view show a
        // section number instead.
        return QString();
    }
}
