/*
 * Keeps one patient's problem list in memory, collects edits to it and writes them in a single
 * transaction. An edit goes to m_righe first, then aggiornaElenco rebuilds m_elenco from it, so
 * position i means the same row in both. A resolved problem also waits in m_spostati until Applica
 * turns it into a row of AnamnesiRemota. TModelloProblemi reads the list by reference and is not
 * told of edits, so its owner calls Ricarica after them. The free functions at the top look up
 * codes, states and ages for this list and its grid.
 */
#include "record/problemi/ProblemiPaziente.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// An invalid date is bound as SQL NULL, the archive's way of saying no onset is known; 5 March
// 2024 becomes "2024-03-05".
QVariant dataSqlONull(const QDate &data)
{
    return data.isValid() ? QVariant(data.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

// Runs a query already prepared and bound. Columns are read by position, so the SELECT must list
// ID, Cod_CIM, Descrizione in that order. The codice is written only when a row is found, and
// false covers a failed query as well as an empty result.
bool leggiCodice(QSqlQuery &q, CodiceCIM &codice)
{
    if (!q.exec() || !q.next())
        return false;
    codice.ID = q.value(0).toInt();
    codice.Cod_CIM = q.value(1).toString();
    codice.Descrizione = q.value(2).toString();
    return true;
}

} // namespace

// ---- ICD-9-CM codes ----------------------------------------------------------

QString CodiceCIM::Problema() const
{
    return QStringLiteral(" (") + Cod_CIM + QStringLiteral(") ") + Descrizione;
}

bool LeggiCodiceCIM(const QSqlDatabase &db, int id, CodiceCIM &codice)
{
    // 0 is what a problem without a code carries, so it is turned away before any query.
    if (id <= 0)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID, Cod_CIM, Descrizione FROM PatologieCIM WHERE ID = ? AND Liv1 > 0 AND Liv2 > 0"));
    q.addBindValue(id);
    return leggiCodice(q, codice);
}

bool CercaCodiceCIM(const QSqlDatabase &db, const QString &testo, CodiceCIM &codice)
{
    const QString cercato = testo.trimmed();
    if (cercato.isEmpty())
        return false;
    // Should several selectable rows share the code, ORDER BY ID with LIMIT 1 makes the answer
    // repeatable: the lowest ID wins.
    QSqlQuery q(db);
    // Codes are plain ASCII ("v70.0" is "V70.0"); a code may appear once per
    // level, so the selectable one is asked for.
    q.prepare(QStringLiteral("SELECT ID, Cod_CIM, Descrizione FROM PatologieCIM"
                             " WHERE UPPER(Cod_CIM) = UPPER(?) AND Liv1 > 0 AND Liv2 > 0 ORDER BY ID LIMIT 1"));
    q.addBindValue(cercato);
    return leggiCodice(q, codice);
}

QString TestoCodiceCIMNonTrovato(const QSqlDatabase &db, const QString &cercato)
{
    QString testo = QStringLiteral("Il codice CIM inserito non è valido!");
    if (cercato.trimmed().isEmpty())
        return testo;
    // The complete classification holds well over ten thousand codes; the
    // list shipped with the program, the commonest few thousand.
    constexpr int kCodiciElencoCompleto = 10000;
    QSqlQuery q(db);
    // A count that cannot be read leaves the short message alone, since nothing is then known of
    // the list. With 9999 codes the hint is added, with 10000 it is not. The folder is the last
    // argument filled in, so a percent sign in its path is not taken for a place marker.
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM")) && q.next() && q.value(0).toInt() < kCodiciElencoCompleto)
        testo += QStringLiteral("\nL'archivio contiene l'elenco ICD-9-CM parziale fornito con il programma (%1 codici, i più "
                                "comuni): un codice valido può mancare. Chi assiste lo studio può caricare l'elenco "
                                "completo con lo strumento \"carica_icd9cm\", nella cartella del programma (%2), come "
                                "spiega la guida alla pagina \"Patologie ICD IX-CM\"; intanto il codice si può cercare "
                                "con il pulsante accanto al campo.")
                     .arg(q.value(0).toInt())
                     .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    return testo;
}

// A failed query and an empty table both give an empty list; the caller gets no error to tell them
// apart.
QList<StatoPatologia> LeggiStatiPatologia(const QSqlDatabase &db)
{
    QList<StatoPatologia> stati;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT ID, Descrizione FROM ListaStatoPatologia ORDER BY ID")))
        while (q.next())
            stati << StatoPatologia{q.value(0).toInt(), q.value(1).toString()};
    return stati;
}

bool EtaInsorgenza(const QDate &nascita, const QDate &insorgenza, int &anni, int &mesi)
{
    // Cleared before the checks, so that callers find 0 and 0 whenever the answer is false. An
    // onset on the day of birth is accepted: only an earlier one is refused.
    anni = 0;
    mesi = 0;
    if (!nascita.isValid() || !insorgenza.isValid() || insorgenza < nascita)
        return false;
    EtaAnniMesi(nascita, insorgenza, anni, mesi);
    return true;
}

// ---- TProblemiPaziente ----------------------------------------------------------

namespace {

// Column names of "Problemi Correnti", shared by the constructor, the reading and the writing of a
// row: a name that differed in one of them would lose its value.
const QString kIDCodiceCIM = QStringLiteral("IDCodiceCIM");
const QString kDataInsorgenza = QStringLiteral("DataInsorgenza");
const QString kIDStato = QStringLiteral("IDStato");
const QString kNote = QStringLiteral("Note");

ProblemaCorrente problemaDaRiga(const TRigheAnamnesi &righe, int i)
{
    ProblemaCorrente p;
    p.IDProblemaCorrente = righe.chiave(i).toLongLong();
    p.IDCodiceCIM = righe.valore(i, kIDCodiceCIM).toInt();
    // A date kept with a time is the same day.
    p.DataInsorgenza = LeggiDataOraSql(righe.valore(i, kDataInsorgenza)).date();
    p.IDStato = righe.valore(i, kIDStato).toInt();
    p.Note = righe.valore(i, kNote).toString();
    return p;
}

// The reverse of problemaDaRiga, except that the ID is left out: the key belongs to m_righe and is
// not set through an edit.
ValoriRiga rigaDaProblema(const ProblemaCorrente &p)
{
    return {{kIDCodiceCIM, p.IDCodiceCIM},
            {kDataInsorgenza, dataSqlONull(p.DataInsorgenza)},
            {kIDStato, p.IDStato},
            {kNote, p.Note}};
}

} // namespace

TProblemiPaziente::TProblemiPaziente()
    : m_righe(QStringLiteral("Problemi Correnti"), {kIDCodiceCIM, kDataInsorgenza, kIDStato, kNote},
              QStringLiteral("IDProblemaCorrente"))
{
    // The names are looked up when the function is called, not now, so leggiDescrizioni can refill
    // m_descrizioni without registering it again. A problem with no entry there, say ID 12, is
    // called "il problema n. 12".
    m_righe.ImpostaDescrizione([this](const ValoriRiga &v) {
        const qint64 id = v.value(QStringLiteral("IDProblemaCorrente")).toLongLong();
        return m_descrizioni.value(id, QStringLiteral("il problema n. %1").arg(id));
    });
}

bool TProblemiPaziente::leggiDescrizioni(QString *errore)
{
    // Emptied first, so a failed query leaves no names of the patient read before; the rows are
    // then named by number.
    m_descrizioni.clear();
    QSqlQuery q(m_db);
    // The code and its description name the problem should a save find it
    // changed elsewhere.
    q.prepare(QStringLiteral("SELECT p.IDProblemaCorrente, c.Cod_CIM, c.Descrizione FROM \"Problemi Correnti\" p"
                             " LEFT JOIN PatologieCIM c ON c.ID = p.IDCodiceCIM WHERE p.IDPaziente = ?"));
    q.addBindValue(m_idPaziente);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // The LEFT JOIN also returns problems whose code is not in PatologieCIM, with a null Cod_CIM.
    // They get no entry and keep the numbered name.
    while (q.next())
        if (!q.value(1).isNull())
            m_descrizioni.insert(q.value(0).toLongLong(),
                                 QStringLiteral("il problema «%1 %2»").arg(q.value(1).toString(), q.value(2).toString()));
    return true;
}

bool TProblemiPaziente::Apri(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    m_db = db;
    m_idPaziente = idPaziente;
    m_spostati.clear();
    // Descriptions are read only if the rows were. The list is rebuilt in either case, so that
    // m_elenco follows what m_righe holds now.
    const bool ok = m_righe.Apri(db, idPaziente, errore) && leggiDescrizioni(errore);
    aggiornaElenco();
    return ok;
}

bool TProblemiPaziente::Scarta(QString *errore)
{
    // m_righe knows nothing of the waiting moves, so they are dropped here; left in place, the
    // next Applica would still write them to the history.
    m_spostati.clear();
    const bool ok = m_righe.Scarta(errore) && leggiDescrizioni(errore);
    aggiornaElenco();
    return ok;
}

// Rebuilds the whole list, so a reference obtained from riga() must not be used after an edit.
void TProblemiPaziente::aggiornaElenco()
{
    m_elenco.clear();
    for (int i = 0; i < m_righe.righe(); ++i)
        m_elenco << problemaDaRiga(m_righe, i);
}

// Unsaved rows share the ID 0, so a search for 0 finds the first of them, not a particular one.
int TProblemiPaziente::rigaDiID(qint64 idProblemaCorrente) const
{
    for (int i = 0; i < m_elenco.size(); ++i)
        if (m_elenco[i].IDProblemaCorrente == idProblemaCorrente)
            return i;
    return -1;
}

int TProblemiPaziente::Aggiungi(const ProblemaCorrente &problema)
{
    const int i = m_righe.Aggiungi(rigaDaProblema(problema));
    aggiornaElenco();
    return i;
}

void TProblemiPaziente::Cambia(int i, const ProblemaCorrente &problema)
{
    // The ID comes from the row, whatever the caller put in problema. If nothing else differs the
    // method stops before m_righe, so confirming unchanged values does not make a save pending.
    ProblemaCorrente nuovo = problema;
    nuovo.IDProblemaCorrente = m_elenco[i].IDProblemaCorrente;
    if (m_elenco[i] == nuovo)
        return;
    m_righe.Cambia(i, rigaDaProblema(nuovo));
    aggiornaElenco();
}

// Rows after i move up by one, so positions the caller kept from before are stale.
void TProblemiPaziente::Elimina(int i)
{
    m_righe.Elimina(i);
    aggiornaElenco();
}

void TProblemiPaziente::SpostaInAnamnesi(int i, const ProblemaCorrente &problema)
{
    // Copied before the row is removed: afterwards position i is another problem or past the end.
    ProblemaCorrente spostato = problema;
    spostato.IDProblemaCorrente = m_elenco[i].IDProblemaCorrente;
    m_spostati << spostato;
    // A problem that never reached the archive only enters the history.
    m_righe.Elimina(i);
    aggiornaElenco();
}

// m_spostati counts by itself, because a problem added and resolved before any save may leave no
// row for m_righe to write.
bool TProblemiPaziente::Modificato() const
{
    return m_righe.Modificato() || !m_spostati.isEmpty();
}

// The order matters: birth date, problem rows, history, commit, and only then the reading back.
// The moves stay in m_spostati on each early return, so a refused save can be tried again.
bool TProblemiPaziente::Applica(QString *errore)
{
    m_modificataAltrove = false;
    m_erroreRilettura.clear();
    if (!Modificato())
        return true;
    // A copied QSqlDatabase is a handle on the same connection, so the queries below run inside
    // this transaction.
    QSqlDatabase db = m_db;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;

    // Needed to turn onset dates into ages. A patient row that is missing leaves it invalid and
    // the save goes on without ages. The inner block ends the SELECT before the writes start.
    QDate nascita;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT data_nascita FROM Anagrafica WHERE IDPaziente = ?"));
        q.addBindValue(m_idPaziente);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
        if (q.next())
            nascita = LeggiDataOraSql(q.value(0)).date();
    }
    if (!m_righe.ScriviIn(t, errore)) {
        m_modificataAltrove = m_righe.ModificataAltrove();
        return false;
    }
    // The disease enters the remote history and leaves the problems
    // together, or neither happens.
    if (!m_spostati.isEmpty()) {
        TRigheAnamnesi storia(QStringLiteral("AnamnesiRemota"),
                              {QStringLiteral("IDStato"), QStringLiteral("Note"), QStringLiteral("Codice_CIM"),
                               QStringLiteral("Eta_insorgenza_AA"), QStringLiteral("Eta_insorgenza_MM")});
        QString motivo;
        if (!storia.Apri(db, m_idPaziente, &motivo))
            return t.fallisci(motivo, errore);
        for (const ProblemaCorrente &p : std::as_const(m_spostati)) {
            int anni = 0, mesi = 0;
            // Without a usable date the ages are stored as NULL: 0 years and 0 months would claim
            // an onset in the first month of life.
            const bool conEta = EtaInsorgenza(nascita, p.DataInsorgenza, anni, mesi);
            // The state written is kStatoRisolto whatever p.IDStato holds, and Codice_CIM receives
            // the ID of the code, not its text.
            storia.Aggiungi({{QStringLiteral("IDStato"), kStatoRisolto},
                             {QStringLiteral("Note"), p.Note},
                             {QStringLiteral("Codice_CIM"), p.IDCodiceCIM},
                             {QStringLiteral("Eta_insorgenza_AA"), conEta ? QVariant(anni) : QVariant()},
                             {QStringLiteral("Eta_insorgenza_MM"), conEta ? QVariant(mesi) : QVariant()}});
        }
        if (!storia.ScriviIn(t, errore))
            return false;
    }
    if (!t.conferma(errore))
        return false;
    // Only after the commit: cleared earlier, a failed one would lose the moves.
    m_spostati.clear();
    // Saved: a failed reading back must not pass for a failed save, which
    // the window would offer to repeat.
    m_righe.Rileggi();
    m_erroreRilettura = m_righe.ErroreRilettura();
    // An empty m_erroreRilettura means the reading back went well, so a failure that brings no
    // text of its own is given one.
    if (m_erroreRilettura.isEmpty() && !leggiDescrizioni(&m_erroreRilettura) && m_erroreRilettura.isEmpty())
        m_erroreRilettura = QStringLiteral("errore sconosciuto");
    // Rows just inserted now carry their archive ID in place of 0.
    aggiornaElenco();
    return true;
}

// ---- TModelloProblemi -------------------------------------------------------------

TModelloProblemi::TModelloProblemi(TProblemiPaziente &problemi, const QSqlDatabase &db, bool soloProblema, QObject *parent)
    : QAbstractTableModel(parent)
    , m_problemi(problemi)
    , m_db(db)
    , m_soloProblema(soloProblema)
{
    // Read once for the life of the model. The one-column view skips them, and since colours come
    // from the state's text its rows are drawn black.
    if (!soloProblema)
        m_stati = LeggiStatiPatologia(db);
}

int TModelloProblemi::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_problemi.righe();
}

int TModelloProblemi::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_soloProblema ? 1 : 3);
}

// Views ask for cell text at each repaint, so answers are cached, including the empty text of a
// code not found. An entry lasts until Ricarica.
QString TModelloProblemi::testoProblema(int idCodiceCim) const
{
    const auto trovato = m_testiCodici.constFind(idCodiceCim);
    if (trovato != m_testiCodici.constEnd())
        return trovato.value();
    CodiceCIM codice;
    const QString testo = LeggiCodiceCIM(m_db, idCodiceCim, codice) ? codice.Problema() : QString();
    m_testiCodici.insert(idCodiceCim, testo);
    return testo;
}

QVariant TModelloProblemi::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_problemi.righe())
        return {};
    const ProblemaCorrente &p = m_problemi.riga(indice.row());
    QString stato;
    for (const StatoPatologia &s : m_stati)
        if (s.ID == p.IDStato)
            stato = s.Descrizione;
    if (ruolo == Qt::DisplayRole) {
        switch (indice.column()) {
        case ColProblema:
            return testoProblema(p.IDCodiceCIM);
        case ColDataInsorgenza:
            return FormattaData(p.DataInsorgenza);
        case ColStato:
            return stato;
        }
    }
    // The colour does not depend on the column, so the whole row takes it. It is decided by the
    // state's description, not its ID: " ATTIVO" is still red, a state renamed to something else
    // turns black.
    if (ruolo == Qt::ForegroundRole) {
        // What still needs attention is red, what is chronic blue.
        if (stato.trimmed().compare(QLatin1String("Attivo"), Qt::CaseInsensitive) == 0)
            return QColor(Qt::red);
        if (stato.trimmed().compare(QLatin1String("Cronico"), Qt::CaseInsensitive) == 0)
            return QColor(Qt::blue);
        return QColor(Qt::black);
    }
    return {};
}

QVariant TModelloProblemi::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return {};
    switch (sezione) {
    case ColProblema:
        return QStringLiteral("Problema");
    case ColDataInsorgenza:
        return QStringLiteral("Data Ins.");
    case ColStato:
        return QStringLiteral("Stato");
    }
    return {};
}

void TModelloProblemi::Ricarica()
{
    // The cache is emptied inside the reset so that views fetch fresh texts afterwards. A reset
    // also drops the selection, which the caller has to restore if it matters.
    beginResetModel();
    m_testiCodici.clear();
    endResetModel();
}
