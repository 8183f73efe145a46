/*
 * Keeps one owner's rows from one table in memory, together with the edits made to them, and
 * writes those edits back as a single transaction. Apri stores the connection and the owner, and
 * Scarta fills m_righe; the positions callers use go through m_visibili, which leaves out deleted
 * rows and must be rebuilt whenever m_righe changes length or a row is deleted. Edits only move a
 * row's state until ScriviIn turns each state into an insert, update or delete. The rows are then
 * read again, which resets the states and brings in new keys. The one-row variant inserts its row
 * if missing before reading.
 */
#include "record/anamnesi/RigheAnamnesi.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "platform/SqliteItaliano.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

TRigheAnamnesi::TRigheAnamnesi(const QString &tabella, const QStringList &colonne, const QString &colonnaChiave,
                               const QString &colonnaProprietario)
    : m_tabella(tabella), m_colonne(colonne), m_colonnaChiave(colonnaChiave), m_colonnaProprietario(colonnaProprietario)
{
}

// Values pass through here before they are stored in an edit, so that ImpostaValore compares like
// with like and the SQL binds see only the archive's forms.
QVariant TRigheAnamnesi::ValoreSql(const QVariant &valore)
{
    if (valore.isNull() || !valore.isValid())
        return QVariant();
    // In Qt 6 a variant holding an empty QDate or QDateTime is not itself null, so the test above
    // lets it through; each date case therefore checks validity again and gives NULL instead of an
    // empty text.
    switch (valore.typeId()) {
    case QMetaType::QDate:
        return valore.toDate().isValid() ? QVariant(valore.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    case QMetaType::QDateTime:
        return valore.toDateTime().isValid() ? QVariant(TestoDataOraSql(valore.toDateTime())) : QVariant();
    case QMetaType::Bool:
        return valore.toBool() ? 1 : 0;
    default:
        return valore;
    }
}

// Returns the spelling given to the constructor, or an empty string for a column this list does
// not handle. The row values sit in a QHash, whose keys are case-sensitive: a window asking for
// "PastiGG" must be led to "pastiGG" or it would find nothing.
QString TRigheAnamnesi::nomeColonna(const QString &colonna) const
{
    // The archive compares column names without regard to case; so do the
    // windows, whose names come from the record printout's spelling.
    if (colonna.compare(m_colonnaChiave, Qt::CaseInsensitive) == 0)
        return m_colonnaChiave;
    if (colonna.compare(m_colonnaProprietario, Qt::CaseInsensitive) == 0)
        return m_colonnaProprietario;
    for (const QString &c : m_colonne)
        if (c.compare(colonna, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

bool TRigheAnamnesi::Apri(const QSqlDatabase &db, const QVariant &proprietario, QString *errore)
{
    // Both members must be set before Scarta, which takes its connection and its bound owner from
    // them.
    m_db = db;
    m_proprietario = proprietario;
    return Scarta(errore);
}

// The list is emptied before the query runs, so a failed read leaves no rows and no pending edits.
bool TRigheAnamnesi::Scarta(QString *errore)
{
    m_righe.clear();
    m_visibili.clear();
    m_modificataAltrove = false;
    // The key comes first and the owner second; the reading loop counts on this, taking them from
    // positions 0 and 1 and column i of m_colonne from position i + 2.
    QStringList nomi{IdentificatoreSql(m_colonnaChiave), IdentificatoreSql(m_colonnaProprietario)};
    for (const QString &c : std::as_const(m_colonne))
        nomi << IdentificatoreSql(c);
    QStringList ordine;
    for (const QString &o : std::as_const(m_ordine)) {
        // The suffix is cut off before quoting, because DESC inside the quoted identifier would
        // become part of the column name. " DESC" is 5 characters: "DataInizio DESC" has 15, and
        // the first 10 are kept.
        const bool discendente = o.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
        const QString colonna = discendente ? o.left(o.size() - 5).trimmed() : o.trimmed();
        ordine << IdentificatoreSql(colonna) + (discendente ? QStringLiteral(" DESC") : QString());
    }
    ordine << IdentificatoreSql(m_colonnaChiave);
    QSqlQuery q(m_db);
    const bool preparata = q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                         .arg(nomi.join(QStringLiteral(", ")), IdentificatoreSql(m_tabella),
                                              IdentificatoreSql(m_colonnaProprietario), ordine.join(QStringLiteral(", "))));
    if (preparata)
        q.addBindValue(m_proprietario);
    const bool ok = preparata && q.exec();
    while (ok && q.next()) {
        // Each row is held twice: dati changes with the edits, while letta stays as read and is
        // what a later update or deletion is checked against.
        Voce v;
        v.letta.tabella = m_tabella;
        v.letta.colonnaChiave = m_colonnaChiave;
        v.letta.chiave = q.value(0);
        v.dati.insert(m_colonnaChiave, q.value(0));
        v.dati.insert(m_colonnaProprietario, q.value(1));
        // The values exactly as stored: the save finds the row by them.
        v.letta.valori.append({m_colonnaProprietario, q.value(1)});
        for (int i = 0; i < m_colonne.size(); ++i) {
            v.dati.insert(m_colonne[i], q.value(i + 2));
            v.letta.valori.append({m_colonne[i], q.value(i + 2)});
        }
        m_righe << v;
    }
    if (!ok && errore)
        *errore = q.lastError().text();
    aggiornaVisibili();
    return ok;
}

// Works on a copy, so the row kept for comparison is not touched. The description is built from
// the values as read, not from the user's pending edits, and for a refused insert from the values
// that were to be added.
RigaLetta TRigheAnamnesi::descritta(const RigaLetta &letta) const
{
    // Named as it was read, whenever the window gave the way to name it.
    RigaLetta r = letta;
    if (m_descrivi) {
        ValoriRiga valori{{m_colonnaChiave, letta.chiave}};
        for (const auto &[colonna, v] : letta.valori)
            valori.insert(colonna, v);
        r.descrizione = m_descrivi(valori);
    }
    return r;
}

// Maps list positions to indices in m_righe. With four rows of which the second is deleted,
// m_visibili is {0, 2, 3}, so position 1 means index 2.
void TRigheAnamnesi::aggiornaVisibili()
{
    m_visibili.clear();
    for (int i = 0; i < m_righe.size(); ++i)
        if (m_righe[i].modifica != Eliminata)
            m_visibili << i;
}

// riga must lie between 0 and righe() - 1; it is not checked here. An unknown column, or one never
// set on a new row, gives an invalid QVariant.
QVariant TRigheAnamnesi::valore(int riga, const QString &colonna) const
{
    const QString nome = nomeColonna(colonna);
    return nome.isEmpty() ? QVariant() : m_righe[m_visibili[riga]].dati.value(nome);
}

int TRigheAnamnesi::rigaDiChiave(const QVariant &chiave) const
{
    if (chiave.isNull())
        return -1;
    for (int i = 0; i < m_visibili.size(); ++i) {
        const QVariant k = m_righe[m_visibili[i]].dati.value(m_colonnaChiave);
        // Keys are compared as integers, so the variant's own type does not matter. New rows have
        // no key yet and are passed over.
        if (!k.isNull() && k.toLongLong() == chiave.toLongLong())
            return i;
    }
    return -1;
}

int TRigheAnamnesi::Aggiungi(const ValoriRiga &valori)
{
    Voce v;
    v.modifica = Nuova;
    v.dati.insert(m_colonnaProprietario, m_proprietario);
    // Unknown columns, the key and the owner are dropped: the owner was set above from
    // m_proprietario, and the key is assigned by the database on insert.
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        const QString nome = nomeColonna(it.key());
        if (!nome.isEmpty() && nome != m_colonnaChiave && nome != m_colonnaProprietario)
            v.dati.insert(nome, ValoreSql(it.value()));
    }
    m_righe << v;
    aggiornaVisibili();
    // The new row was appended and is not deleted, so it is the last visible one.
    return int(m_visibili.size()) - 1;
}

void TRigheAnamnesi::Cambia(int riga, const ValoriRiga &valori)
{
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        ImpostaValore(riga, it.key(), it.value());
}

// Setting a value equal to the present one leaves the row's state alone, so a window may hand back
// all its fields without marking anything as changed.
void TRigheAnamnesi::ImpostaValore(int riga, const QString &colonna, const QVariant &valore)
{
    const QString nome = nomeColonna(colonna);
    if (nome.isEmpty() || nome == m_colonnaChiave || nome == m_colonnaProprietario)
        return;
    Voce &v = m_righe[m_visibili[riga]];
    const QVariant nuovo = ValoreSql(valore);
    const auto presente = v.dati.constFind(nome);
    // A column missing from a new row is stored even when the value is NULL; from then on the
    // INSERT names it, and the table's default no longer applies to it.
    if (presente != v.dati.cend()) {
        const QVariant &vecchio = presente.value();
        if (vecchio.isNull() == nuovo.isNull() && (nuovo.isNull() || vecchio == nuovo))
            return;
    }
    v.dati.insert(nome, nuovo);
    // A new row stays Nuova when edited, since it still needs an INSERT and has no stored row to
    // update.
    if (v.modifica == Invariata)
        v.modifica = Modificata;
}

void TRigheAnamnesi::Elimina(int riga)
{
    const int indice = m_visibili[riga];
    if (m_righe[indice].modifica == Nuova)
        m_righe.removeAt(indice);  // never reached the archive
    else
        m_righe[indice].modifica = Eliminata;
    // Needed in both cases: removeAt shifts the indices after the removed row, and a row marked
    // Eliminata has to leave the list while staying in m_righe for ScriviIn.
    aggiornaVisibili();
}

bool TRigheAnamnesi::Modificato() const
{
    for (const Voce &v : m_righe)
        if (v.modifica != Invariata)
            return true;
    return false;
}

// Rows read from the archive stand before the added ones in m_righe, so deletions and updates run
// before inserts: a row deleted and added again does not collide with its old self on a unique
// key. The states are not reset here, so without Rileggi after the commit a second save would
// write the same edits again.
bool TRigheAnamnesi::ScriviIn(Transazione &t, QString *errore)
{
    m_modificataAltrove = false;
    for (const Voce &v : std::as_const(m_righe)) {
        switch (v.modifica) {
        case Invariata:
            break;
        case Nuova: {
            QStringList nomi, segnaposti;
            QList<QVariant> valori;
            // Names, placeholders and values are collected in one pass because QHash has no fixed
            // order; the binds below must follow the order of the names.
            for (auto it = v.dati.cbegin(); it != v.dati.cend(); ++it) {
                if (it.key() == m_colonnaChiave)
                    continue;
                nomi << IdentificatoreSql(it.key());
                segnaposti << QStringLiteral("?");
                valori << it.value();
            }
            QSqlQuery q(m_db);
            // The owner's one row added by another workstation since this
            // window looked: its work stays, and this save is refused as for
            // a row changed elsewhere, rather than failing on the unique key.
            const QString sql = m_unicaPerProprietario ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)");
            if (!q.prepare(sql.arg(IdentificatoreSql(m_tabella), nomi.join(QStringLiteral(", ")),
                                   segnaposti.join(QStringLiteral(", "))))) {
                return t.fallisci(q.lastError().text(), errore);
            }
            for (const QVariant &valore : std::as_const(valori))
                q.addBindValue(valore);
            if (!q.exec())
                return t.fallisci(q.lastError().text(), errore);
            // DO NOTHING makes a conflict succeed with 0 rows affected, so the count is the only
            // sign that the owner's row already exists.
            if (m_unicaPerProprietario && q.numRowsAffected() != 1) {
                RigaLetta nuova;
                nuova.tabella = m_tabella;
                nuova.colonnaChiave = m_colonnaChiave;
                for (auto it = v.dati.cbegin(); it != v.dati.cend(); ++it)
                    if (it.key() != m_colonnaChiave)
                        nuova.valori.append({it.key(), it.value()});
                t.rifiutaRigaCambiata(descritta(nuova), errore);
                m_modificataAltrove = true;
                return false;
            }
            break;
        }
        case Modificata: {
            QList<QPair<QString, QVariant>> nuovi;
            for (const QString &c : std::as_const(m_colonne))
                if (v.dati.contains(c))
                    nuovi.append({c, v.dati.value(c)});
            // A row can be marked Modificata and still match what was read, as when 20 is changed
            // to 25 and back to 20; then no update is sent.
            if (v.letta.contieneGia(nuovi))
                break;
            if (!t.aggiornaRiga(descritta(v.letta), nuovi, errore)) {
                m_modificataAltrove = t.modificataAltrove();
                return false;
            }
            break;
        }
        case Eliminata:
            if (!t.cancellaRiga(descritta(v.letta), errore)) {
                m_modificataAltrove = t.modificataAltrove();
                return false;
            }
            break;
        }
    }
    return true;
}

void TRigheAnamnesi::Rileggi()
{
    QString errore;
    m_erroreRilettura.clear();
    if (!Scarta(&errore))
        m_erroreRilettura = errore;
}

// The transaction is opened on the first list's connection while each list inserts through its
// own, so all the lists must have been opened on the same one.
bool TRigheAnamnesi::ApplicaInsieme(const QList<TRigheAnamnesi *> &elenchi, QString *errore, bool *altrove)
{
    if (altrove)
        *altrove = false;
    bool daScrivere = false;
    for (TRigheAnamnesi *e : elenchi) {
        e->m_modificataAltrove = false;
        e->m_erroreRilettura.clear();
        daScrivere = daScrivere || e->Modificato();
    }
    // With nothing pending, no transaction is opened and the rows are not read again.
    if (!daScrivere || elenchi.isEmpty())
        return true;
    QSqlDatabase db = elenchi.first()->m_db;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    for (TRigheAnamnesi *e : elenchi) {
        if (!e->ScriviIn(t, errore)) {
            if (altrove)
                *altrove = e->m_modificataAltrove;
            return false;
        }
    }
    if (!t.conferma(errore))
        return false;
    // Reading again waits until every list is written and the commit has succeeded, because it
    // discards the edits; after a refusal they are still there to retry.
    for (TRigheAnamnesi *e : elenchi)
        e->Rileggi();
    return true;
}

bool TRigheAnamnesi::Applica(QString *errore)
{
    return ApplicaInsieme({this}, errore);
}

// ---- One-row sections ---------------------------------------------------------

bool InserisciSeManca(const QSqlDatabase &db, const QString &tabella, const QList<QPair<QString, QVariant>> &valori,
                      bool *inserita, QString *errore)
{
    if (inserita)
        *inserita = false;
    QStringList nomi, segnaposti;
    for (const auto &[colonna, v] : valori) {
        nomi << IdentificatoreSql(colonna);
        segnaposti << QStringLiteral("?");
    }
    QSqlQuery q(db);
    // The unique key decides in the same statement: no window between a
    // look and an insert for another workstation to add its own row.
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                       .arg(IdentificatoreSql(tabella), nomi.join(QStringLiteral(", ")),
                            segnaposti.join(QStringLiteral(", "))))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    for (const auto &[colonna, v] : valori)
        q.addBindValue(TRigheAnamnesi::ValoreSql(v));
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // 1 row affected means this call added it, 0 that a matching row was there; both count as
    // success.
    if (inserita)
        *inserita = q.numRowsAffected() == 1;
    return true;
}

bool TRigaUnicaAnamnesi::ApriCreando(const QSqlDatabase &db, const QVariant &idPaziente, const ValoriRiga &iniziali,
                                     QString *errore)
{
    m_creata = false;
    // The first values matter only if the row is inserted; an existing row keeps its own, and Apri
    // reads those.
    QList<QPair<QString, QVariant>> valori{{colonnaProprietario(), idPaziente}};
    for (auto it = iniziali.cbegin(); it != iniziali.cend(); ++it)
        valori.append({it.key(), it.value()});
    Transazione t(db);
    QString motivo;
    if (!t.inizia(errore))
        return false;
    if (!InserisciSeManca(db, tabella(), valori, &m_creata, &motivo))
        return t.fallisci(motivo, errore);
    if (!t.conferma(errore))
        return false;
    return Apri(db, idPaziente, errore);
}

void TRigaUnicaAnamnesi::ImpostaValore(const QString &colonna, const QVariant &v)
{
    // Before a row has been read there is no position 0, so the value is dropped.
    if (righe() > 0)
        TRigheAnamnesi::ImpostaValore(0, colonna, v);
}
