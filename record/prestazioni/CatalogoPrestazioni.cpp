/*
 * Reads and writes the services catalogue and its groups with SQL on the caller's connection. The
 * readers empty and refill a list the caller passes and return false with the database's text in
 * errore; the writers answer with an EsitoCatalogo. An edit or deletion starts from a RigaLetta
 * built from the row as a list showed it and hands it to a Transazione, whose modificataAltrove
 * tells another workstation's change from a database error. The rows read for services can be
 * given to ModelloPrestazioni, which replaces its content as a whole.
 */
#include "record/prestazioni/CatalogoPrestazioni.h"
#include "core/archivi/Transazione.h"
#include "platform/SqliteItaliano.h"
#include "record/prestazioni/Prestazioni.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// leggiRiga reads these columns by position, from 0 for ID to 6 for Tariffa, so a column added or
// moved here must be added or moved there too. Both queries that end in leggiPrestazioni select
// this list.
const QString kColonneRiga = QStringLiteral(
    "ID, CodicePrestazione, Descrizione, Abbreviazione, TipoPrestazione, BrancaSiss, Tariffa");

RigaPrestazione leggiRiga(const QSqlQuery &q)
{
    RigaPrestazione r;
    // ID and BrancaSiss stay variants, so a NULL remains recognisable; a NULL code or fee becomes
    // 0 through toLongLong.
    r.ID = q.value(0);
    r.CodicePrestazione = q.value(1).toLongLong();
    r.Descrizione = q.value(2).toString();
    r.Abbreviazione = q.value(3).toString();
    r.TipoPrestazione = q.value(4).toString();
    r.BrancaSiss = q.value(5);
    r.Tariffa = q.value(6).toLongLong();
    return r;
}

// Expects q prepared and with its values bound by the caller. The list is emptied before the query
// runs, so a failed one leaves it empty rather than holding the previous search.
bool leggiPrestazioni(QSqlQuery &q, QList<RigaPrestazione> &righe, QString *errore)
{
    righe.clear();
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        righe.append(leggiRiga(q));
    return true;
}

// Joins the sentence saying what could not be done and, on the next line, the reason the database
// gave.
EsitoCatalogo esitoErroreDatabase(const QString &frase, const QString &motivo)
{
    EsitoCatalogo e;
    e.tipo = EsitoCatalogo::ErroreDatabase;
    e.messaggio = frase + QLatin1Char('\n') + motivo;
    return e;
}

// What a failed transaction of the catalogue tells the user: another
// workstation's change, or the archive's error after the sentence.
EsitoCatalogo esitoFallito(const Transazione &t, const QString &frase, const QString &motivo,
                           const QString &altrove = QString())
{
    // For another workstation's change the sentence in frase is not used: the text is altrove,
    // which the deletions pass, or motivo alone when altrove is empty, as in ModificaGruppo.
    if (t.modificataAltrove()) {
        EsitoCatalogo e;
        e.tipo = EsitoCatalogo::ModificataAltrove;
        e.messaggio = altrove.isEmpty() ? motivo : altrove;
        return e;
    }
    return esitoErroreDatabase(frase, motivo);
}

// Part of a Transazione of the caller's, or, with daSola, a write of its own.
bool eseguiConParametri(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore,
            int *righeToccate = nullptr, bool daSola = false)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *errore = q.lastError().text();
        return false;
    }
    // Values are bound by position, so valori must follow the order of the question marks in sql,
    // with a value repeated where the statement uses it twice.
    for (const QVariant &v : valori)
        q.addBindValue(v);
    // EseguiScrittura is given errore itself, so only the plain exec of a caller's transaction
    // needs the query's error copied here.
    if (daSola ? !EseguiScrittura(db, q, errore) : !q.exec()) {
        if (!daSola)
            *errore = q.lastError().text();
        return false;
    }
    // The count lets a caller tell a statement that ran and wrote nothing from one that wrote a
    // row; AggiungiMembro depends on it.
    if (righeToccate)
        *righeToccate = q.numRowsAffected();
    return true;
}

// The tables whose rows make a service "in use": deleting it would leave
// them naming a code that no longer exists. Membership of a group is not a
// use: it goes with the service.
struct Uso {
    // Plain names, some with spaces: they pass through IdentificatoreSql before they enter a
    // statement.
    const char *tabella;
    const char *colonna;
    // Holds accented letters, so it must be read with fromUtf8.
    const char *testo;              // %1: how many
};
// Only CodiceSingola counts as a use of the composition table. The rows where the service is the
// composite, under CodiceComposta, belong to it, and EliminaPrestazione deletes them.
constexpr Uso kUsi[] = {
    {"Prestazioni Composte-Singole", "CodiceSingola", "è un sottoesame di prestazioni composte (%1)"},
    {"EsamiRischi", "CodicePrestazione", "è tra gli esami dei rischi del rischiario (%1)"},
    {"Esiti Generici", "CodicePrestazione", "è tra gli esami prescritti ai pazienti (%1)"},
    {"Esiti Laboratorio", "CodicePrestazione", "ha valori negli esiti dei pazienti (%1)"},
    {"Prestazioni per Richiesta", "CodicePrestazione", "è tra le prestazioni di una richiesta (%1)"},
};

} // namespace

bool LeggiBranche(const QSqlDatabase &db, QList<Branca> &branche, QString *errore)
{
    branche.clear();
    QSqlQuery q(db);
    // The order by ID is what puts the branches in the sequence the header promises, whatever
    // their codes.
    if (!q.exec(QStringLiteral("SELECT CodiceBrancaSiss, Descrizione FROM Branche ORDER BY ID"))) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        branche.append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

// Conditions and values grow side by side, so the question marks and the bound values stay in
// step. With cerca "emo" and branch 3 the filter is Descrizione LIKE ? AND BrancaSiss = ?, bound
// to "%emo%" and 3; with neither, no WHERE is written.
bool CercaPrestazioni(const QSqlDatabase &db, int branca, const QString &cerca, QList<RigaPrestazione> &righe,
                      QString *errore)
{
    QStringList condizioni;
    QVariantList valori;
    // Trimming only decides whether to filter: the pattern is built from cerca as typed, blanks
    // included.
    if (!cerca.trimmed().isEmpty()) {
        condizioni << QStringLiteral("Descrizione LIKE ? ESCAPE '\\'");
        valori << QStringLiteral("%") + EscapeLike(cerca) + QStringLiteral("%");
    }
    if (branca != kBrancaTutte) {
        condizioni << QStringLiteral("BrancaSiss = ?");
        valori << branca;
    }
    QString sql = QStringLiteral("SELECT %1 FROM Prestazioni").arg(kColonneRiga);
    if (!condizioni.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    // The code breaks ties, so services with the same description keep a fixed order from one
    // reading to the next.
    sql += QStringLiteral(" ORDER BY Descrizione COLLATE ITALIANO, CodicePrestazione");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *errore = q.lastError().text();
        return false;
    }
    for (const QVariant &v : std::as_const(valori))
        q.addBindValue(v);
    return leggiPrestazioni(q, righe, errore);
}

// Carries the code, description and kind as the list showed them; abbreviation, branch and fee are
// not among the values. The code must stay in valori because EliminaPrestazione takes it from
// there to find the dependent rows, while the row itself is keyed by ID.
RigaLetta RigaLettaPrestazione(const RigaPrestazione &riga)
{
    RigaLetta l;
    l.tabella = QStringLiteral("Prestazioni");
    l.colonnaChiave = QStringLiteral("ID");
    l.chiave = riga.ID;
    // A null description becomes a null variant, which keeps a NULL column distinct from an empty
    // text.
    l.valori = {{QStringLiteral("CodicePrestazione"), riga.CodicePrestazione},
                {QStringLiteral("Descrizione"), riga.Descrizione.isNull() ? QVariant() : QVariant(riga.Descrizione)},
                {QStringLiteral("TipoPrestazione"), riga.TipoPrestazione}};
    l.descrizione = QStringLiteral("la prestazione \"%1\"").arg(riga.Descrizione);
    return l;
}

// Counts the uses, deletes the service's row, then its dependent rows, and commits, all in one
// transaction. Where a plain query fails or a use is found, the method calls fallisci before
// returning; after a false from cancellaRiga it only builds the outcome.
EsitoCatalogo EliminaPrestazione(const QSqlDatabase &db, const RigaLetta &riga)
{
    const QString frase = QStringLiteral("Impossibile eliminare %1.").arg(riga.descrizione);
    const QVariant codice = riga.valore(QStringLiteral("CodicePrestazione"));
    Transazione t(db);
    QString motivo;
    if (!t.inizia(&motivo))
        return esitoErroreDatabase(frase, motivo);

    // Read once for the whole loop. A table this archive lacks is skipped, because a count on it
    // would fail and turn every deletion into a database error.
    const QStringList tabelle = db.tables();
    QStringList usi;
    for (const Uso &u : kUsi) {
        const QString tabella = QString::fromUtf8(u.tabella);
        if (!tabelle.contains(tabella, Qt::CaseInsensitive))
            continue;
        QSqlQuery q(db);
        // Table and column names cannot be bound as parameters, so they are quoted into the text;
        // only the code is bound.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                      .arg(IdentificatoreSql(tabella), IdentificatoreSql(QString::fromUtf8(u.colonna))));
        q.addBindValue(codice);
        if (!q.exec() || !q.next()) {
            t.fallisci(q.lastError().text(), &motivo);
            return esitoErroreDatabase(frase, motivo);
        }
        // Three rows in EsamiRischi, for example, add the line "- è tra gli esami dei rischi del
        // rischiario (3)".
        if (const int n = q.value(0).toInt(); n > 0)
            usi << QStringLiteral("- ") + QString::fromUtf8(u.testo).arg(n);
    }
    // The refusal waits for the end of the loop so that one message lists every use found, not
    // just the first.
    if (!usi.isEmpty()) {
        t.fallisci(QString(), &motivo);
        EsitoCatalogo e;
        e.tipo = EsitoCatalogo::Rifiutato;
        e.messaggio = QStringLiteral("Impossibile eliminare %1 perché è in uso:\n%2")
                          .arg(riga.descrizione, usi.join(QLatin1Char('\n')));
        return e;
    }

    // The service's own row goes first: if it can't be deleted as it was read, the method stops
    // before touching the dependent tables.
    if (!t.cancellaRiga(riga, &motivo))
        return esitoFallito(t, frase, motivo, MessaggioEliminazioneAltrove(riga));
    // The chain stops at the first statement that fails, leaving its text in motivo. None of them
    // passes daSola, since they belong to the open transaction.
    if (!eseguiConParametri(db, QStringLiteral("DELETE FROM \"Prestazioni Composte-Singole\" WHERE CodiceComposta = ?"), {codice}, &motivo)
        || !eseguiConParametri(db, QStringLiteral("DELETE FROM \"Valori di Riferimento\" WHERE CodicePrestazione = ?"), {codice}, &motivo)
        || !eseguiConParametri(db, QStringLiteral("DELETE FROM \"Associazione Gruppi Prestazioni\" WHERE CodicePrestazione = ?"),
                   {codice}, &motivo)) {
        t.fallisci(motivo, &motivo);
        return esitoErroreDatabase(frase, motivo);
    }
    if (!t.conferma(&motivo))
        return esitoErroreDatabase(frase, motivo);
    return {};
}

// ---- Groups of services ------------------------------------------------------

bool LeggiGruppi(const QSqlDatabase &db, QList<GruppoPrestazioni> &gruppi, QString *errore)
{
    gruppi.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT IDGruppo, Descrizione, IDTipoGruppo FROM \"Gruppi di Prestazioni\" ORDER BY IDGruppo"))) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        gruppi.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return true;
}

bool LeggiTipiGruppi(const QSqlDatabase &db, QList<TipoGruppo> &tipi, QString *errore)
{
    tipi.clear();
    QSqlQuery q(db);
    // Lookups is a schema name, so the lookup archive must be attached to this connection or the
    // query fails.
    if (!q.exec(QStringLiteral("SELECT IDTipoGruppo, Descrizione FROM Lookups.ListaTipiGruppiPrestazioni ORDER BY IDTipoGruppo"))) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        tipi.append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

RigaLetta RigaLettaGruppo(const GruppoPrestazioni &gruppo)
{
    // Holds both columns the user can edit, so ModificaGruppo can compare them with the new values
    // before writing.
    RigaLetta l;
    l.tabella = QStringLiteral("Gruppi di Prestazioni");
    l.colonnaChiave = QStringLiteral("IDGruppo");
    l.chiave = gruppo.IDGruppo;
    l.valori = {{QStringLiteral("Descrizione"), gruppo.Descrizione.isNull() ? QVariant() : QVariant(gruppo.Descrizione)},
                {QStringLiteral("IDTipoGruppo"), gruppo.IDTipoGruppo}};
    l.descrizione = QStringLiteral("il gruppo \"%1\"").arg(gruppo.Descrizione);
    return l;
}

// A single INSERT with no earlier reading to check against, so it needs no RigaLetta. The type is
// fixed at 1 in the statement and the user changes it later through ModificaGruppo.
EsitoCatalogo NuovoGruppo(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"Gruppi di Prestazioni\" (Descrizione, IDTipoGruppo) VALUES (?, 1)"));
    q.addBindValue(kNomeNuovoGruppo);
    QString motivo;
    if (!EseguiScrittura(db, q, &motivo))
        return esitoErroreDatabase(QStringLiteral("Impossibile creare il gruppo."), motivo);
    EsitoCatalogo e;
    // Taken from the same query that inserted the row, so the caller can select the new group by
    // its key.
    e.chiave = q.lastInsertId();
    return e;
}

EsitoCatalogo ModificaGruppo(const QSqlDatabase &db, const RigaLetta &letta, const QString &descrizione, int tipo)
{
    // Trimmed before both the check and the comparison: a name of blanks alone is refused without
    // opening a transaction, and "Base " is treated as "Base".
    const QString nome = descrizione.trimmed();
    if (nome.isEmpty()) {
        EsitoCatalogo e;
        e.tipo = EsitoCatalogo::Rifiutato;
        e.messaggio = QStringLiteral("Il nome del gruppo non può essere vuoto.");
        return e;
    }
    const QList<QPair<QString, QVariant>> nuovi{{QStringLiteral("Descrizione"), nome},
                                                {QStringLiteral("IDTipoGruppo"), tipo}};
    // Nothing to write when the row already holds these values: confirming "Base " on a group
    // called "Base", with the same type, succeeds without a transaction.
    if (letta.contieneGia(nuovi))
        return {};
    const QString frase = QStringLiteral("Impossibile salvare %1.").arg(letta.descrizione);
    Transazione t(db);
    QString motivo;
    if (!t.inizia(&motivo))
        return esitoErroreDatabase(frase, motivo);
    if (!t.aggiornaRiga(letta, nuovi, &motivo))
        return esitoFallito(t, frase, motivo);
    if (!t.conferma(&motivo))
        return esitoErroreDatabase(frase, motivo);
    return {};
}

EsitoCatalogo EliminaGruppo(const QSqlDatabase &db, const RigaLetta &letta)
{
    const QString frase = QStringLiteral("Impossibile eliminare %1.").arg(letta.descrizione);
    Transazione t(db);
    QString motivo;
    if (!t.inizia(&motivo))
        return esitoErroreDatabase(frase, motivo);
    // The group before its memberships, as with a service: a group changed meanwhile stops the
    // deletion while its members are still untouched.
    if (!t.cancellaRiga(letta, &motivo))
        return esitoFallito(t, frase, motivo, MessaggioEliminazioneAltrove(letta));
    // Removes only the links to the group; the services themselves stay in the catalogue.
    if (!eseguiConParametri(db, QStringLiteral("DELETE FROM \"Associazione Gruppi Prestazioni\" WHERE IDGruppo = ?"), {letta.chiave},
                &motivo)) {
        t.fallisci(motivo, &motivo);
        return esitoErroreDatabase(frase, motivo);
    }
    if (!t.conferma(&motivo))
        return esitoErroreDatabase(frase, motivo);
    return {};
}

bool LeggiMembri(const QSqlDatabase &db, int idGruppo, QList<MembroGruppo> &membri, QString *errore)
{
    membri.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOIN keeps a membership whose code matches no service: it comes back with an empty
    // description, sorted first, and can still be removed by its ID.
    q.prepare(QStringLiteral("SELECT a.ID, a.CodicePrestazione, p.Descrizione FROM \"Associazione Gruppi Prestazioni\" a"
                             " LEFT JOIN Prestazioni p ON p.CodicePrestazione = a.CodicePrestazione"
                             " WHERE a.IDGruppo = ? ORDER BY p.Descrizione COLLATE ITALIANO, a.ID"));
    q.addBindValue(idGruppo);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        membri.append({q.value(0), q.value(1).toLongLong(), q.value(2).toString()});
    return true;
}

// The membership has a key of its own; group and service code go in as values to check, and the
// description serves only for the messages.
RigaLetta RigaLettaMembro(int idGruppo, const MembroGruppo &membro)
{
    RigaLetta l;
    l.tabella = QStringLiteral("Associazione Gruppi Prestazioni");
    l.colonnaChiave = QStringLiteral("ID");
    l.chiave = membro.ID;
    l.valori = {{QStringLiteral("IDGruppo"), idGruppo}, {QStringLiteral("CodicePrestazione"), membro.CodicePrestazione}};
    l.descrizione = QStringLiteral("la prestazione \"%1\" del gruppo").arg(membro.Descrizione);
    return l;
}

bool PrestazioniDisponibili(const QSqlDatabase &db, int idGruppo, const QString &cerca, QList<RigaPrestazione> &righe,
                            QString *errore)
{
    // Kind 'E' is the sub-exam. The search condition is appended after this text, so its value
    // must be bound after idGruppo.
    QString sql = QStringLiteral("SELECT %1 FROM Prestazioni WHERE TipoPrestazione <> 'E'"
                                 " AND CodicePrestazione NOT IN (SELECT CodicePrestazione"
                                 " FROM \"Associazione Gruppi Prestazioni\" WHERE IDGruppo = ?)")
                      .arg(kColonneRiga);
    const bool filtra = !cerca.trimmed().isEmpty();
    if (filtra)
        sql += QStringLiteral(" AND Descrizione LIKE ? ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY Descrizione COLLATE ITALIANO, CodicePrestazione");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *errore = q.lastError().text();
        return false;
    }
    q.addBindValue(idGruppo);
    if (filtra)
        q.addBindValue(QStringLiteral("%") + EscapeLike(cerca) + QStringLiteral("%"));
    return leggiPrestazioni(q, righe, errore);
}

// Checks and insertion are one statement, so no other workstation can delete the group or the
// service between the two. The six values follow the question marks: the pair to insert, the group
// that must exist, the service that must exist, the pair that must not be there yet.
EsitoCatalogo AggiungiMembro(const QSqlDatabase &db, int idGruppo, qint64 codicePrestazione)
{
    const QString frase = QStringLiteral("Impossibile aggiungere la prestazione al gruppo.");
    QString motivo;
    int righe = 0;
    if (!eseguiConParametri(db,
                QStringLiteral("INSERT INTO \"Associazione Gruppi Prestazioni\" (IDGruppo, CodicePrestazione) SELECT ?, ?"
                               " WHERE EXISTS (SELECT 1 FROM \"Gruppi di Prestazioni\" WHERE IDGruppo = ?)"
                               " AND EXISTS (SELECT 1 FROM Prestazioni WHERE CodicePrestazione = ?"
                               " AND TipoPrestazione <> 'E')"
                               " AND NOT EXISTS (SELECT 1 FROM \"Associazione Gruppi Prestazioni\""
                               " WHERE IDGruppo = ? AND CodicePrestazione = ?)"),
                {idGruppo, codicePrestazione, idGruppo, codicePrestazione, idGruppo, codicePrestazione}, &motivo, &righe,
                true))
        return esitoErroreDatabase(frase, motivo);
    // Zero rows means that one of the conditions no longer held: the group or service is gone, the
    // service has become a sub-exam, or the pair is already there.
    if (righe != 1) {
        EsitoCatalogo e;
        e.tipo = EsitoCatalogo::ModificataAltrove;
        e.messaggio = QStringLiteral("Impossibile aggiungere la prestazione al gruppo: dopo che questa finestra li aveva "
                                     "letti, un'altra postazione ha modificato o cancellato il gruppo o la prestazione."
                                     "\nNulla è stato salvato.");
        return e;
    }
    return {};
}

EsitoCatalogo RimuoviMembro(const QSqlDatabase &db, const RigaLetta &letta)
{
    const QString frase = QStringLiteral("Impossibile togliere la prestazione dal gruppo.");
    Transazione t(db);
    QString motivo;
    if (!t.inizia(&motivo))
        return esitoErroreDatabase(frase, motivo);
    // Deletes the association row alone, found by its own ID; service and group are not touched.
    if (!t.cancellaRiga(letta, &motivo))
        return esitoFallito(t, frase, motivo, MessaggioEliminazioneAltrove(letta));
    if (!t.conferma(&motivo))
        return esitoErroreDatabase(frase, motivo);
    return {};
}

// ---- The lists' model ----------------------------------------------------------

ModelloPrestazioni::ModelloPrestazioni(bool soloDescrizione, const QString &titolo, QObject *parent)
    : QAbstractTableModel(parent)
    , m_soloDescrizione(soloDescrizione)
    , m_titolo(titolo)
{
}

// The reset makes the views drop their indexes and selection, and pointers obtained from riga()
// before it must not be used afterwards. A caller that wants the same service selected again looks
// it up with rigaDiID.
void ModelloPrestazioni::imposta(QList<RigaPrestazione> righe)
{
    beginResetModel();
    m_righe = std::move(righe);
    endResetModel();
}

// Accepts any index, including the -1 of an invalid QModelIndex, and answers null outside the
// list. The pointer refers to the model's own row.
const RigaPrestazione *ModelloPrestazioni::riga(int indice) const
{
    return indice >= 0 && indice < m_righe.size() ? &m_righe[indice] : nullptr;
}

// Returns the position of the service now, or -1 when the new list no longer holds it.
int ModelloPrestazioni::rigaDiID(const QVariant &id) const
{
    for (int i = 0; i < m_righe.size(); ++i)
        if (m_righe[i].ID == id)
            return i;
    return -1;
}

int ModelloPrestazioni::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloPrestazioni::columnCount(const QModelIndex &parent) const
{
    // The short form can simply stop at one column because ColDescrizione is the first of the
    // enum.
    return parent.isValid() ? 0 : (m_soloDescrizione ? 1 : NumeroColonne);
}

QVariant ModelloPrestazioni::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_righe.size())
        return {};
    const RigaPrestazione &r = m_righe[index.row()];
    // The row keeps the kind's letter and the fee as an integer; they become text only here, so
    // code reading riga() gets the stored values.
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColDescrizione: return r.Descrizione;
        case ColAbbreviazione: return r.Abbreviazione;
        case ColTipo: return TestoTipoPrestazione(r.TipoPrestazione);
        case ColTariffa: return TestoTariffa(r.Tariffa);
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == ColTariffa)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModelloPrestazioni::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and the other roles keep the behaviour of the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColDescrizione: return m_titolo;
    case ColAbbreviazione: return QStringLiteral("Abb");
    case ColTipo: return QStringLiteral("Tipo");
    case ColTariffa: return QStringLiteral("Tariffa");
    default: return {};
    }
}
