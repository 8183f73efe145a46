/*
 * Marks the rows written before their editor is confirmed, finds out whether the program that
 * marked them still runs, and removes the empty ones left behind. MarcaDaConfermare composes the
 * mark and presenzaDellaMarca takes the presence id back out of it. On that id rest both the
 * start-up's question (RegistroForseAperto) and that of lists and deletions (PresenzeAltrui,
 * behind RigheLibere and RigaTrattenutaAltrove). Kinds of row must be declared with
 * RegistraRigheDaConfermare before RiordinaRigheNonConfermate runs, since it goes through the
 * declared list once, one transaction per kind.
 */
#include "core/archivi/RigheDaConfermare.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>

namespace {
const QString kFormatoMarcaDaConfermare = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int kLunghezzaDataMarca = 19;  // "yyyy-MM-dd HH:mm:ss"
// Between the workstation and the id of the program's presence.
constexpr char kSeparatorePresenza[] = " #";

QString colonnaMarca()
{
    return IdentificatoreSql(QLatin1String(kColonnaDaConfermare));
}

// The id of the presence the mark names; '' for a mark of an earlier
// version, or one that cannot be read.
QString presenzaDellaMarca(const QString &marca)
{
    // In "2024-03-15 11:00:00 PC1/anna #abc" the first 19 characters are the date, a space follows
    // at 19, the separator is found at 28 and the id is what starts at 30: "abc".
    if (QDateTime::fromString(marca.left(kLunghezzaDataMarca), kFormatoMarcaDaConfermare).isValid()
        && marca.mid(kLunghezzaDataMarca, 1) == QLatin1String(" ")) {
        // The last separator counts, since the computer or user name before it could hold " #"
        // too. One right at position 19 would leave no room for the workstation, so it gives no
        // id.
        const qsizetype inizio = marca.lastIndexOf(QLatin1String(kSeparatorePresenza));
        if (inizio > kLunghezzaDataMarca)
            return marca.mid(inizio + qsizetype(qstrlen(kSeparatorePresenza)));
    }
    return QString();
}

QString presenzaPropria()
{
    // Empty while the archives are not connected: a mark written then names no program, and no
    // presence is recognised as this program's own.
    return frmDatiStile && frmDatiStile->Connesso() ? frmDatiStile->IdPresenza() : QString();
}

// Whether another running program holds rows marked with that presence;
// asked once per presence while a list is read.
class PresenzeAltrui
{
public:
    // A mark without an id, or with this program's own, holds nothing back here. Other answers are
    // kept in m_vive as they were when first asked, so an object should last for one reading only:
    // kept longer, it would miss programs that have closed since.
    bool trattiene(const QString &marca)
    {
        const QString id = presenzaDellaMarca(marca);
        if (id.isEmpty() || id == m_propria)
            return false;
        const auto trovata = m_vive.constFind(id);
        if (trovata != m_vive.constEnd())
            return *trovata;
        const bool viva = PostazioneViva(CartellaArchivi(), id);
        m_vive.insert(id, viva);
        return viva;
    }

private:
    const QString m_propria = presenzaPropria();
    QHash<QString, bool> m_vive;
};

// The list is built at the first call, so a declaration made during static initialisation finds it
// ready. Its order is the order in which the start-up handles the kinds.
QList<std::pair<QString, RigheDaConfermare>> &tipiRigheDaConfermare()
{
    static QList<std::pair<QString, RigheDaConfermare>> tipi;
    return tipi;
}
} // namespace

bool AggiungiColonnaDaConfermare(QSqlDatabase &db, const QString &tabella, const QString &indice, QString *errore)
{
    // A missing table counts as success, so the schema step goes on.
    if (!db.tables().contains(tabella, Qt::CaseInsensitive))
        return true;
    QSqlQuery q(db);
    const auto fallita = [&] {
        if (errore)
            *errore = q.lastError().text();
        return false;
    };
    // The names are the program's own, plain identifiers: written bare, as
    // the schema's other statements are.
    const QString colonna = QLatin1String(kColonnaDaConfermare);
    // The column is looked up first because SQLite refuses to add one that exists. The index is
    // then asked for in either case, so the step can be repeated and completes a table that has
    // the column alone.
    if (db.record(tabella).indexOf(colonna) < 0
        && !q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(tabella, colonna)))
        return fallita();
    // The start-up and the lists look for the few marked rows among all.
    if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %3 IS NOT NULL").arg(indice, tabella, colonna)))
        return fallita();
    return true;
}

QString PostazioneCorrente()
{
    // Gives for example "PC1/anna". RegistroForseAperto compares this text whole with the one
    // stored in a mark, so with another form this computer's own older marks would pass for
    // another workstation's.
    return QSysInfo::machineHostName() + QLatin1Char('/') + UtenteDelSistema();
}

QString MarcaDaConfermare(const QDateTime &adesso)
{
    // The date goes first and has a fixed width: the readers cut the mark at kLunghezzaDataMarca.
    QString marca = adesso.toString(kFormatoMarcaDaConfermare) + QLatin1Char(' ') + PostazioneCorrente();
    const QString propria = presenzaPropria();
    if (!propria.isEmpty())
        marca += QLatin1String(kSeparatorePresenza) + propria;
    return marca;
}

// For a mark without a presence, written elsewhere at 11:00:00 on 15 March, the answer at 10:59:00
// the next day is true (86340 seconds, under 86400) and at 11:00:00 it is false. A mark later than
// adesso gives a negative number and so true.
bool RegistroForseAperto(const QString &marca, const QDateTime &adesso)
{
    const QDateTime scritta = QDateTime::fromString(marca.left(kLunghezzaDataMarca), kFormatoMarcaDaConfermare);
    if (!scritta.isValid() || marca.mid(kLunghezzaDataMarca, 1) != QLatin1String(" "))
        return false;
    // The program that wrote the mark is known: its editor may be open
    // exactly while it runs, on this computer or on another one.
    const QString presenza = presenzaDellaMarca(marca);
    // Age plays no part here: an editor left open for two days still keeps its row while its
    // program runs.
    if (!presenza.isEmpty())
        return PostazioneViva(CartellaArchivi(), presenza);
    // A mark of an earlier version names only the workstation.
    if (marca.mid(kLunghezzaDataMarca + 1) == PostazioneCorrente())
        return false;
    // Clocks of workstations differ a little: a mark "from the future" is
    // someone's editor open now.
    return scritta.secsTo(adesso) < 24 * 60 * 60;
}

bool MarcaTrattenutaAltrove(const QString &marca, Postazione *chi)
{
    // Most rows a list reads are confirmed.
    if (marca.isEmpty() || !PresenzeAltrui().trattiene(marca))
        return false;
    // The id is set first, so it is there even if the program closes before its presence is looked
    // up in the folder; computer and user then stay empty.
    if (chi) {
        const QString id = presenzaDellaMarca(marca);
        *chi = Postazione();
        chi->id = id;
        for (const Postazione &p : PostazioniCollegate(CartellaArchivi()))
            if (p.id == id)
                *chi = p;
    }
    return true;
}

namespace {
// A second copy started on this computer: "another workstation" would send
// the user looking elsewhere.
bool suQuestoComputer(const Postazione &chi)
{
    // An empty computer name means the presence could not be read, and must not match a host name
    // that is empty as well.
    return !chi.computer.isEmpty() && chi.computer == QSysInfo::machineHostName();
}
} // namespace

QString DoveTrattenuta(const Postazione &chi)
{
    const auto oppure = [](const QString &testo) { return testo.isEmpty() ? QStringLiteral("?") : testo; };
    if (suQuestoComputer(chi))
        return QStringLiteral("in un'altra copia del programma avviata su questo computer (utente \"%1\")")
            .arg(oppure(chi.utente));
    // Both names go in through one arg call, so a "%2" inside a computer name is not taken for a
    // placeholder.
    return QStringLiteral("su un'altra postazione (computer \"%1\", utente \"%2\")")
        .arg(oppure(chi.computer), oppure(chi.utente));
}

QString LaDoveTrattenuta(const Postazione &chi)
{
    return suQuestoComputer(chi) ? QStringLiteral("in quell'altra copia del programma") : QStringLiteral("su quella postazione");
}

bool RigheLibere(const QSqlDatabase &db, const QString &tabella, const QString &colonnaChiave, const QString &alias,
                 CondizioneRigheLibere *condizione, QString *errore)
{
    *condizione = CondizioneRigheLibere();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL")
                    .arg(IdentificatoreSql(colonnaChiave), colonnaMarca(), IdentificatoreSql(tabella)))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // One object serves the whole reading, so many rows marked by the same program cost one look
    // at the folder.
    PresenzeAltrui altrui;
    QList<qint64> libere;
    while (q.next())
        if (!altrui.trattiene(q.value(1).toString()))
            libere << q.value(0).toLongLong();
    q.finish();

    const QString prefisso = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const QString marca = prefisso + colonnaMarca();
    // With no free marked row there is no key to list, and the confirmed rows alone pass; valori
    // stays empty.
    if (libere.isEmpty()) {
        condizione->testo = condizione->testoConChiavi = marca + QStringLiteral(" IS NULL");
        return true;
    }
    // With alias "a" and free keys 12 and 15, testo ends in IN (:riga_libera0, :riga_libera1),
    // with valori pairing those names with 12 and 15, while testoConChiavi ends in IN (12, 15).
    QStringList segnaposti, chiavi;
    for (int i = 0; i < libere.size(); ++i) {
        const QString nome = QStringLiteral(":riga_libera%1").arg(i);
        segnaposti << nome;
        chiavi << QString::number(libere.at(i));
        condizione->valori.append({nome, libere.at(i)});
    }
    // The first arg call fills %1 and %2 and leaves %3, which each of the two calls below fills
    // with its own list. The parentheses keep the OR together when the caller joins the condition
    // to others with AND.
    const QString forma = QStringLiteral("(%1 IS NULL OR %2 IN (%3))").arg(marca, prefisso + IdentificatoreSql(colonnaChiave));
    condizione->testo = forma.arg(segnaposti.join(QStringLiteral(", ")));
    condizione->testoConChiavi = forma.arg(chiavi.join(QStringLiteral(", ")));
    return true;
}

bool RigaTrattenutaAltrove(const QSqlDatabase &db, const QString &tabella, const QString &colonnaChiave,
                           const QVariant &chiave, bool *trattenuta, Postazione *chi, QString *errore)
{
    *trattenuta = false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                  .arg(colonnaMarca(), IdentificatoreSql(tabella), IdentificatoreSql(colonnaChiave)));
    q.addBindValue(chiave);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // A row that does not exist, or is confirmed, is not held: *trattenuta stays false, chi is not
    // touched and the call still succeeds.
    if (q.next() && !q.value(0).isNull())
        *trattenuta = MarcaTrattenutaAltrove(q.value(0).toString(), chi);
    return true;
}

bool RimuoviRigheNonConfermate(const QSqlDatabase &db, const RigheDaConfermare &tipo, const QDateTime &adesso,
                               QList<qint64> *rimosse, QString *errore, QStringList *descrizioni)
{
    // Cleared before anything can fail, so a false return leaves no keys or descriptions of an
    // earlier call.
    rimosse->clear();
    if (descrizioni)
        descrizioni->clear();
    const QString tabella = IdentificatoreSql(tipo.tabella);
    const QString chiave = IdentificatoreSql(tipo.colonnaChiave);

    // Under the write lock from the first read: no workstation can confirm
    // one of these rows, or give it a row of its own, between the check and
    // the removal.
    Transazione t(db);
    if (!t.iniziaScrittura(errore))
        return false;
    // The marked rows are copied out and the SELECT ends with this block, before the callbacks and
    // the DELETE use the same connection.
    QList<std::pair<qint64, QString>> marcate;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL ORDER BY %1")
                        .arg(chiave, colonnaMarca(), tabella)))
            return t.fallisci(q.lastError().text(), errore);
        while (q.next())
            marcate.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    // Kept in local lists until the commit: if a later row fails, the caller does not get keys of
    // rows that are still there.
    QList<qint64> tolte;
    QStringList descritte;
    QSqlQuery cancella(db);
    // The mark is part of the condition, so a row goes only while it carries the very mark that
    // was checked.
    if (!cancella.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(tabella, chiave, colonnaMarca())))
        return t.fallisci(cancella.lastError().text(), errore);
    for (const auto &[id, marca] : std::as_const(marcate)) {
        if (RegistroForseAperto(marca, adesso))
            continue;
        // A kind that sets no vuota has its rows taken as empty, so each one whose editor is not
        // open goes. When vuota fails, the whole removal is given up, not just that row.
        bool vuota = true;
        QString motivo;
        if (tipo.vuota && !tipo.vuota(db, id, &vuota, &motivo))
            return t.fallisci(motivo, errore);
        if (!vuota)
            continue;
        // Asked before the DELETE, while the row can still be read. Rows without a description are
        // left out, so descritte may be shorter than tolte.
        if (tipo.descrizione) {
            const QString d = tipo.descrizione(db, id);
            if (!d.isEmpty())
                descritte << d;
        }
        cancella.bindValue(0, id);
        cancella.bindValue(1, marca);
        if (!cancella.exec())
            return t.fallisci(cancella.lastError().text(), errore);
        tolte << id;
    }
    // Only after the commit may dopo run: what it removes, such as files, could not be brought
    // back by a rollback.
    if (!t.conferma(errore))
        return false;
    // As "Annulla" would have done: what the editor saved beside the row
    // goes with it.
    if (tipo.dopo)
        for (qint64 id : std::as_const(tolte))
            tipo.dopo(id);
    *rimosse = tolte;
    if (descrizioni)
        *descrizioni = descritte;
    return true;
}

void RegistraRigheDaConfermare(const QString &nome, const RigheDaConfermare &tipo)
{
    auto &tipi = tipiRigheDaConfermare();
    for (auto &voce : tipi)
        if (voce.first == nome) {
            // Replaced in place, so a kind declared again keeps its turn among the others.
            voce.second = tipo;
            return;
        }
    tipi.append({nome, tipo});
}

void RiordinaRigheNonConfermate()
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    QStringList rimosse, rifiutate;
    for (const auto &[nome, tipo] : std::as_const(tipiRigheDaConfermare())) {
        QList<qint64> tolte;
        QStringList descrizioni;
        QString errore;
        // A refusal is noted and the loop goes on: each kind has its own transaction, so one that
        // fails does not undo or stop the others.
        if (!RimuoviRigheNonConfermate(frmDatiStile->cnCartellaClinica(), tipo, Adesso(), &tolte, &errore, &descrizioni)) {
            rifiutate << tipo.nonRimosse + QLatin1Char('\n') + errore;
            continue;
        }
        if (tolte.isEmpty())
            continue;
        // For three rows the %1 of piuRimosse becomes 3; a single row uses unaRimossa as it
        // stands. The descriptions follow, one per line.
        QString testo = tolte.size() == 1 ? tipo.unaRimossa : tipo.piuRimosse.arg(tolte.size());
        if (!descrizioni.isEmpty())
            testo += QLatin1Char('\n') + descrizioni.join(QLatin1Char('\n'));
        rimosse << testo;
    }
    // Dialogs open only after every kind has been handled, so no removal waits for the user. What
    // was removed shares one message, while each refusal gets its own.
    if (!rimosse.isEmpty())
        MessaggioDlg(rimosse.join(QStringLiteral("\n\n")), mtInformation, mbOK, 0);
    for (const QString &testo : std::as_const(rifiutate))
        MessaggioDlg(testo, mtWarning, mbOK, 0);
}
