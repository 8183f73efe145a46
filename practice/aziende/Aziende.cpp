/*
 * Reads, searches, prints, creates, saves and deletes companies, together with their phones and
 * departments. The list model looks names up through a derived key column, which saving rewrites
 * whenever the name changes. A row read from the list or by LeggiAzienda travels as a RigaLetta
 * snapshot to the deletion or the save, which uses it to notice changes made elsewhere. A new
 * company is inserted empty and marked as unconfirmed, then filled by SalvaAzienda or dropped by
 * RimuoviAziendaNuova. Deletions and saves run in one Transazione, and only conferma makes them
 * last.
 */
#include "practice/aziende/Aziende.h"
#include "core/telefoni/Telefoni.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The list reads the municipality of the registered office from the
// standard tables attached to the patient archive connection.
const QString kBase = QStringLiteral(
    "SELECT a.IDAzienda, a.RagioneSociale, a.IndirizzoSede, a.NumeroCivicoSede, a.CAPSede, a.IDComuneSede,"
    " CASE WHEN c.IDComune IS NULL THEN ''"
    " WHEN COALESCE(p.SiglaProvincia, '') = '' THEN c.Descrizione"
    " ELSE c.Descrizione || ' (' || p.SiglaProvincia || ')' END AS Comune,"
    " a.ChiaveRagioneSociale, a.IDAzienda"
    " FROM Aziende a"
    " LEFT JOIN Standards.Comuni c ON c.IDComune = a.IDComuneSede"
    " LEFT JOIN Standards.Provincie p ON p.IDProvincia = c.IDProvincia");

// The order of the index on the key: the first rows come without sorting
// the archive; the id keeps companies of the same name in a stable order.
const QStringList kOrdine = {QStringLiteral("a.ChiaveRagioneSociale"), QStringLiteral("a.IDAzienda")};

// The columns of a list row that say which company the user saw.
const char *const kColonneMostrate[] = {"RagioneSociale", "IndirizzoSede", "NumeroCivicoSede", "CAPSede",
                                        "IDComuneSede"};

// The first key after every key that begins with inizio: its last
// character moved on by one.
QString finePrefisso(const QString &inizio)
{
    // The prefix must not be empty, because back() needs a character; Cerca calls this only with a
    // non-empty key. The result is an exclusive upper bound.
    const QChar ultimo = inizio.back();
    if (ultimo.unicode() < 0xFFFF)
        return inizio.chopped(1) + QChar(ushort(ultimo.unicode() + 1));
    // The highest code unit cannot be moved on by one, so the bound is made longer instead.
    return inizio + QChar(0xFFFF);
}

// Gives messages a way to name the company: the quoted name, or just "l'azienda" when the name is
// blank.
QString descrizioneAzienda(const QString &ragioneSociale)
{
    const QString nome = ragioneSociale.trimmed();
    return nome.isEmpty() ? QStringLiteral("l'azienda") : QStringLiteral("l'azienda «%1»").arg(nome);
}

// Everything that hangs off a company but its employees, deepest first.
bool eliminaDipendenze(const QSqlDatabase &db, int idAzienda, QString *errore)
{
    // The three queries nest, each finding its rows through the level above. The innermost one
    // holds the only :id, so a single binding serves each finished statement, however deep it is.
    const QString reparti = QStringLiteral("SELECT IDReparto FROM Reparti WHERE IDAzienda = :id");
    const QString mansioni = QStringLiteral("SELECT IDMansione FROM MansioniReparti WHERE IDReparto IN (%1)").arg(reparti);
    const QString rischi = QStringLiteral("SELECT IDRischioMansione FROM RischiMansioni WHERE IDMansione IN (%1)").arg(mansioni);
    // Order matters: a child row is found through parents that must still exist. With Reparti
    // deleted first, the subqueries would find no departments, and their jobs and risks would stay
    // behind as orphans.
    const QStringList istruzioni{
        QStringLiteral("DELETE FROM AbilitazioneEsamiRischi WHERE IDRischioMansione IN (%1)").arg(rischi),
        QStringLiteral("DELETE FROM RischiMansioni WHERE IDMansione IN (%1)").arg(mansioni),
        QStringLiteral("DELETE FROM MansioniReparti WHERE IDReparto IN (%1)").arg(reparti),
        QStringLiteral("DELETE FROM Reparti WHERE IDAzienda = :id"),
        QStringLiteral("DELETE FROM AziendeTelefono WHERE IDAzienda = :id"),
    };
    // The first failure stops the loop and leaves the earlier deletions pending, so the caller
    // must hold a transaction and roll it back.
    for (const QString &sql : istruzioni) {
        QSqlQuery q(db);
        if (!q.prepare(sql)) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
        q.bindValue(QStringLiteral(":id"), idAzienda);
        if (!q.exec()) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Whether another running program's editor holds the company (a new one
// being typed there), checked inside the deletion's transaction: then the
// transaction is rolled back and errore says where.
bool aziendaTrattenuta(const QSqlDatabase &db, int idAzienda, Transazione &t, bool *trattenuta, QString *errore)
{
    // The return value tells whether the check could be made, not whether the company is free.
    // Callers must test both it and *trattenuta, and in either bad case the transaction is already
    // over.
    Postazione chi;
    QString motivo;
    if (!RigaTrattenutaAltrove(db, QStringLiteral("Aziende"), QStringLiteral("IDAzienda"), idAzienda, trattenuta, &chi,
                               &motivo))
        return t.fallisci(motivo, errore);
    if (*trattenuta) {
        // Ends the transaction without a text of its own; the message for the user is set just
        // below.
        t.fallisci(QString(), nullptr);
        if (errore)
            *errore = MessaggioAziendaTrattenuta(chi);
    }
    return true;
}

// The columns of a company that a user types; the municipalities count when
// not 0.
const char *const kColonneDigitate[] = {"RagioneSociale", "PIVA", "CodiceFiscale", "IndirizzoSede",
                                        "NumeroCivicoSede", "CAPSede", "IndirizzoFatturazione",
                                        "NumeroCivicoFatturazione", "CAPFatturazione", "EMail", "Note"};

// Whether a company holds nothing: no data typed, and no row of its own in
// any table that names a company (its phones, departments, workers...).
bool aziendaVuota(const QSqlDatabase &db, qint64 idAzienda, bool *vuota, QString *errore)
{
    *vuota = false;
    // One OR condition per column: a single filled column is enough to make the company count as
    // not empty. Text made only of spaces counts as blank, and so do NULL and municipality 0.
    QStringList piene;
    for (const char *colonna : kColonneDigitate)
        piene << QStringLiteral("TRIM(COALESCE(%1, '')) <> ''").arg(QLatin1String(colonna));
    piene << QStringLiteral("COALESCE(IDComuneSede, 0) <> 0") << QStringLiteral("COALESCE(IDComuneFatturazione, 0) <> 0");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM Aziende WHERE IDAzienda = ? AND (%1)").arg(piene.join(QStringLiteral(" OR "))));
    q.addBindValue(idAzienda);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // A row here means that data was typed. The answer is a successful "not empty", with *vuota
    // still false.
    if (q.next())
        return true;
    const QString colonnaAzienda = QStringLiteral("IDAzienda");
    // The tables are discovered from the database by their IDAzienda column, so a table added
    // later counts without a change here.
    for (const QString &tabella : db.tables()) {
        // Aziende itself is skipped because the company's own row would match and no company would
        // ever be empty.
        if (tabella.compare(QStringLiteral("Aziende"), Qt::CaseInsensitive) == 0
            || db.record(tabella).indexOf(colonnaAzienda) < 0)
            continue;
        // A table name cannot be a bound value, so it goes into the text as an identifier; only
        // the id is bound.
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE IDAzienda = ? LIMIT 1").arg(IdentificatoreSql(tabella)));
        q.addBindValue(idAzienda);
        if (!q.exec()) {
            if (errore)
                *errore = tabella + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
        if (q.next())
            return true;
    }
    *vuota = true;
    return true;
}

} // namespace

// ---- Search key ------------------------------------------------------------------

QString ChiaveAzienda(const QString &ragioneSociale)
{
    // Stored keys and typed search text both pass through this function. They must keep doing so,
    // or the range search in Cerca would compare unlike strings; a change of rule calls for
    // rewriting the stored keys.
    return ChiaveConfrontoItaliana(ragioneSociale);
}

// Recomputes the stored key from the name, for one company when idAzienda is positive and for the
// whole table when it is 0 or negative.
bool ScriviChiaveAzienda(const QSqlDatabase &db, int idAzienda, QString *errore)
{
    QSqlQuery leggi(db);
    leggi.setForwardOnly(true);
    leggi.prepare(idAzienda > 0 ? QStringLiteral("SELECT IDAzienda, RagioneSociale FROM Aziende WHERE IDAzienda = ?")
                                : QStringLiteral("SELECT IDAzienda, RagioneSociale FROM Aziende"));
    if (idAzienda > 0)
        leggi.addBindValue(idAzienda);
    if (!leggi.exec()) {
        if (errore)
            *errore = leggi.lastError().text();
        return false;
    }
    // All the names are read into memory before the first update, so no SELECT is still walking
    // the table while its rows change.
    QList<QPair<int, QString>> chiavi;
    while (leggi.next())
        chiavi.append({leggi.value(0).toInt(), ChiaveAzienda(leggi.value(1).toString())});
    leggi.finish();
    // Prepared once and run for each row. A failure stops at that row, and updates already made
    // are undone only if the caller has a transaction open.
    QSqlQuery scrivi(db);
    scrivi.prepare(QStringLiteral("UPDATE Aziende SET ChiaveRagioneSociale = ? WHERE IDAzienda = ?"));
    for (const auto &[id, chiave] : std::as_const(chiavi)) {
        scrivi.addBindValue(chiave);
        scrivi.addBindValue(id);
        if (!scrivi.exec()) {
            if (errore)
                *errore = scrivi.lastError().text();
            return false;
        }
    }
    return true;
}

// ---- The companies list -------------------------------------------------------

bool ModelloAziende::Cerca(const QSqlDatabase &db, const QString &testo, QString *errore)
{
    // A prefix of the key is a range of the indexed key: the names that
    // begin with "ros" lie from "ros" to "rot". No pattern is involved, so
    // whatever the user typed is taken literally.
    const QString chiave = testo.trimmed().isEmpty() ? QString() : ChiaveAzienda(testo);
    // With an empty key no range is added, so a blank search lists all the companies that are
    // free.
    InterrogazioneElenco elenco;
    elenco.selezione = kBase;
    elenco.ordine = kOrdine;
    if (!chiave.isEmpty()) {
        elenco.condizioni << QStringLiteral("a.ChiaveRagioneSociale >= :da AND a.ChiaveRagioneSociale < :a");
        elenco.valori = {{QStringLiteral(":da"), chiave}, {QStringLiteral(":a"), finePrefisso(chiave)}};
    }
    // A new company whose editor is open in another program is not listed
    // here, nor chosen or deleted from here.
    CondizioneRigheLibere libere;
    // On failure the model is emptied, so rows from the previous search are not left on screen as
    // if they answered this one.
    if (!RigheLibere(db, QStringLiteral("Aziende"), QStringLiteral("IDAzienda"), QStringLiteral("a"), &libere, errore)) {
        clear();
        return false;
    }
    // The text and its values belong together: the condition's placeholders need the values added
    // on the next line.
    elenco.condizioni << libere.testo;
    elenco.valori += libere.valori;
    return Leggi(db, elenco, errore);
}

// Returns 0, which stands for no company, when the row is outside those loaded so far.
int ModelloAziende::IDAzienda(int riga) const
{
    if (riga < 0 || riga >= rowCount())
        return 0;
    return ModelloPaginato::data(index(riga, colIDAzienda), Qt::EditRole).toInt();
}

// Takes a snapshot of what the user sees in the row, to be handed to EliminaAzienda. Comune is
// left out because it is computed from the joined tables and is not a column of Aziende;
// IDComuneSede stands for it.
RigaLetta ModelloAziende::AziendaMostrata(int riga) const
{
    RigaLetta r;
    r.tabella = QStringLiteral("Aziende");
    r.colonnaChiave = QStringLiteral("IDAzienda");
    r.chiave = IDAzienda(riga);
    const QSqlRecord rec = record(riga);
    for (const char *colonna : kColonneMostrate) {
        const QString nome = QString::fromLatin1(colonna);
        r.valori.append({nome, rec.value(nome)});
    }
    r.descrizione = descrizioneAzienda(rec.value(QStringLiteral("RagioneSociale")).toString());
    return r;
}

// Finds the row of a company by walking the list from the top and loading more rows as needed. It
// returns -1 for an id that is not positive, for a failed read, and for a company that the current
// search leaves out, which costs reading the list to its end.
int ModelloAziende::RigaAzienda(int idAzienda)
{
    if (idAzienda <= 0)
        return -1;
    for (int r = 0;; ++r) {
        // The count is checked after the loading call, since that call may have just made the list
        // longer.
        if (!LeggiFinoARiga(r) || r >= rowCount())
            return -1;
        if (IDAzienda(r) == idAzienda)
            return r;
    }
}

// Deletes a company with its departments and phones, or nothing at all. modificataAltrove is
// optional; it becomes true both when another program's editor holds the company and when its row
// no longer matches the snapshot, so a false return with it still false means a database error.
bool EliminaAzienda(const QSqlDatabase &db, const RigaLetta &azienda, QString *errore, bool *modificataAltrove)
{
    if (modificataAltrove)
        *modificataAltrove = false;
    // Under the write lock from the first read: what is checked below is
    // what the deletion finds.
    Transazione t(db);
    if (!t.iniziaScrittura(errore))
        return false;
    QString motivo;
    bool trattenuta = false;
    // Both returns that follow leave without a rollback call, because aziendaTrattenuta has
    // already ended the transaction.
    if (!aziendaTrattenuta(db, azienda.chiave.toInt(), t, &trattenuta, errore))
        return false;
    if (trattenuta) {
        if (modificataAltrove)
            *modificataAltrove = true;
        return false;
    }
    // The dependent rows must go while the company's departments can still be looked up by its id.
    if (!eliminaDipendenze(db, azienda.chiave.toInt(), &motivo))
        return t.fallisci(motivo, errore);
    // Last, and only while the row still reads as the list showed it: a
    // refusal rolls back the deletions above with it.
    if (!t.cancellaRiga(azienda, errore)) {
        // A conflict gets a message that names the company; for other failures the text from
        // cancellaRiga stays.
        if (t.modificataAltrove()) {
            if (modificataAltrove)
                *modificataAltrove = true;
            if (errore)
                *errore = MessaggioEliminazioneAltrove(azienda);
        }
        return false;
    }
    return t.conferma(errore);
}

// ---- Printed list --------------------------------------------------------------

namespace {
struct ColonnaStampa {
    const char *titolo;
    qreal x;
    qreal larghezza;
};
// The columns must follow the order of the list returned by testiRiga. Each ends before the next
// begins: the first runs from 1.5 to 8.5 and the second starts at 8.7. The last ends at 19.5, and
// the first starts on the left margin set below.
const ColonnaStampa kColonneStampa[] = {
    {"Azienda", 1.5, 7.0},
    {"Indirizzo", 8.7, 6.0},
    {"Comune", 14.9, 4.6},
};

// Shortens a text to the column width, ending it with dots. The width is measured in the writer's
// current font, so the font must be set before the call. Line breaks and repeated spaces become
// single spaces first, which keeps the text on one line.
QString adatta(const TReportWriter &w, QString testo, qreal larghezza)
{
    testo = testo.simplified();
    if (w.LarghezzaTesto(testo) <= larghezza)
        return testo;
    const QString puntini = QStringLiteral("...");
    // The dots are counted in the width at each step. If not even they fit, the loop stops at the
    // empty text and the dots alone are returned.
    while (!testo.isEmpty() && w.LarghezzaTesto(testo + puntini) > larghezza)
        testo.chop(1);
    return testo + puntini;
}

// Builds the three printed cells of a row. Separators appear only between two filled parts: "Via
// Roma" and "12" give "Via Roma, 12", while a number alone gives "12". The postal code is put
// before the municipality in the same way.
QStringList testiRiga(const ModelloPaginato &m, int r)
{
    const auto v = [&](int c) { return m.data(m.index(r, c), Qt::EditRole).toString().trimmed(); };
    QString indirizzo = v(ModelloAziende::colIndirizzoSede);
    const QString civico = v(ModelloAziende::colNumeroCivicoSede);
    if (!civico.isEmpty())
        indirizzo += (indirizzo.isEmpty() ? QString() : QStringLiteral(", ")) + civico;
    QString comune = v(ModelloAziende::colComune);
    const QString cap = v(ModelloAziende::colCAPSede);
    if (!cap.isEmpty())
        comune = cap + (comune.isEmpty() ? QString() : QStringLiteral(" ") + comune);
    return {v(ModelloAziende::colRagioneSociale), indirizzo, comune};
}
} // namespace

void DisegnaElencoAziende(ModelloPaginato &modello, TReportWriter &writer)
{
    // The caller has read the whole list and said so when it could not.
    modello.LeggiTutto(nullptr);
    const int righe = modello.rowCount();
    const QString titoloReport = QStringLiteral("Archivio Aziende");

    writer.ImpostaTitolo(titoloReport);
    writer.ImpostaMargini(1.5, 1.5, 1.5, 1.5);
    writer.Inizia();

    const CarattereReport titolo{QStringLiteral("Arial"), 14, true};
    const CarattereReport intestazione{QStringLiteral("Arial"), 10, true};
    const CarattereReport corpo{QStringLiteral("Arial"), 10};
    const CarattereReport piede{QStringLiteral("Arial"), 8};

    // Every page has the same frame, so the number of pages is known before
    // the first one is drawn.
    writer.ImpostaCarattere(titolo);
    // Heights depend on the current font, so each is measured right after setting the font it
    // belongs to.
    const qreal altezzaTitolo = writer.AltezzaRiga();
    writer.ImpostaCarattere(corpo);
    const qreal altezzaRiga = writer.AltezzaRiga();
    // From the top: margin, title, a gap of 0.4, one line for the column headings, and a gap of
    // 0.3 that holds the rule.
    const qreal inizioRighe = writer.MargineAlto() + altezzaTitolo + 0.4 + altezzaRiga + 0.3;
    // The last 1.0 above the bottom is kept for the page number.
    const qreal fineRighe = writer.Fondo() - 1.0;
    // At least one row per page, so the division below never has a zero divisor.
    const int perPagina = qMax(1, int((fineRighe - inizioRighe) / altezzaRiga));
    // Rounds up: with 40 rows per page, 41 rows give (41 + 39) / 40 = 2 pages. An empty list gives
    // 0, raised to 1, so a page with title and headings is still printed.
    const int pagine = qMax(1, (righe + perPagina - 1) / perPagina);
    // Read once, so the pages carry the same date even if midnight passes during printing.
    const QString oggi = FormattaData(Oggi());

    for (int pagina = 1; pagina <= pagine; ++pagina) {
        if (pagina > 1)
            writer.NuovaPagina();
        writer.ImpostaCarattere(titolo);
        // Adding the ascent turns the top of a line into the baseline where its text is drawn.
        qreal y = writer.MargineAlto() + writer.Ascendente();
        writer.Testo(writer.MargineSinistro(), y, titoloReport);
        writer.ImpostaCarattere(piede);
        writer.Testo(writer.BordoDestro(), y, oggi, AllineamentoTesto::Destra);

        writer.ImpostaCarattere(intestazione);
        y = writer.MargineAlto() + altezzaTitolo + 0.4 + writer.Ascendente();
        for (const ColonnaStampa &c : kColonneStampa)
            writer.Testo(c.x, y, QString::fromUtf8(c.titolo));
        writer.ImpostaPenna(Qt::black, 0);
        writer.Linea(writer.MargineSinistro(), y + writer.Discendente() + 0.1, writer.BordoDestro(),
                     y + writer.Discendente() + 0.1);

        writer.ImpostaCarattere(corpo);
        // The range is half open: with 40 rows per page, page 2 draws rows 40 to 79, counted from
        // 0, or stops earlier at the end of the list.
        const int prima = (pagina - 1) * perPagina;
        const int ultima = qMin(righe, prima + perPagina);
        y = inizioRighe + writer.Ascendente();
        for (int r = prima; r < ultima; ++r) {
            const QStringList testi = testiRiga(modello, r);
            for (int c = 0; c < int(std::size(kColonneStampa)); ++c)
                writer.Testo(kColonneStampa[c].x, y, adatta(writer, testi.at(c), kColonneStampa[c].larghezza));
            y += altezzaRiga;
        }

        writer.ImpostaCarattere(piede);
        writer.Testo(writer.LarghezzaPagina() / 2, writer.Fondo(),
                     QStringLiteral("Pagina %1 di %2").arg(pagina).arg(pagine), AllineamentoTesto::Centro);
    }
    writer.Termina();
}

// ---- The company editor -----------------------------------------------------------

QStringList ColonneAzienda()
{
    // The columns LeggiAzienda reads into the snapshot. ChiaveRagioneSociale is missing because it
    // is derived: SalvaAzienda computes it from the name.
    return {QStringLiteral("RagioneSociale"),        QStringLiteral("PIVA"),
            QStringLiteral("CodiceFiscale"),         QStringLiteral("IndirizzoSede"),
            QStringLiteral("NumeroCivicoSede"),      QStringLiteral("CAPSede"),
            QStringLiteral("IDComuneSede"),          QStringLiteral("IndirizzoFatturazione"),
            QStringLiteral("NumeroCivicoFatturazione"), QStringLiteral("CAPFatturazione"),
            QStringLiteral("IDComuneFatturazione"),  QStringLiteral("EMail"),
            QStringLiteral("Note"),                  QLatin1String(kColonnaDaConfermare)};
}

// Returns the message to show, or an empty string when the code is accepted. A blank code is
// accepted, since the field may be left empty.
QString ErroreCAP(const QString &cap)
{
    if (cap.trimmed().isEmpty())
        return QString();
    // The length is taken untrimmed, so "20100" with a space before it has six characters and is
    // refused here.
    if (cap.size() != 5)
        return QStringLiteral("Il Cap deve contenere cinque cifre!");
    if (!SoloNumeri(cap))
        return QStringLiteral("Il Cap può contenere solo caratteri numerici!");
    return QString();
}

// Unlike the postal code, an empty number is refused, so a caller that lets the field stay blank
// must not call this for it.
QString ErrorePartitaIVA(const QString &piva)
{
    if (piva.size() != 11)
        return QStringLiteral("La partita IVA non è valida");
    if (!SoloNumeri(piva))
        return QStringLiteral("La partita IVA può contenere solo caratteri numerici!");
    return QString();
}

// Inserts the company before anything is typed, so the editor has an id to which phones and
// departments can be attached. *idAzienda is written only on success.
bool CreaAzienda(const QSqlDatabase &db, int *idAzienda, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Aziende (IDComuneSede, IDComuneFatturazione, ChiaveRagioneSociale, %1)"
                             " VALUES (0, 0, '', ?)")
                  .arg(QLatin1String(kColonnaDaConfermare)));
    // The mark carries the current time and flags the row as not yet confirmed.
    q.addBindValue(MarcaDaConfermare(Adesso()));
    if (!EseguiScrittura(db, q, errore))
        return false;
    *idAzienda = q.lastInsertId().toInt();
    return true;
}

// A missing company is not an error: the return is true with *trovata false and the phone list
// empty. False means that a read failed.
bool LeggiAzienda(const QSqlDatabase &db, int idAzienda, RigaLetta *azienda, QList<TelefonoAzienda> *telefoni,
                  bool *trovata, QString *errore)
{
    telefoni->clear();
    if (!LeggiRiga(db, QStringLiteral("Aziende"), QStringLiteral("IDAzienda"), idAzienda, ColonneAzienda(), azienda,
                   trovata, errore))
        return false;
    azienda->descrizione = descrizioneAzienda(azienda->valore(QStringLiteral("RagioneSociale")).toString());
    if (!*trovata)
        return true;
    return LeggiTelefoni(db, {QStringLiteral("AziendeTelefono"), QStringLiteral("IDAzienda")}, idAzienda, telefoni,
                         errore);
}


// Saves the changed fields and the phones in one transaction. azienda is the snapshot taken when
// the editor read the row, campi the values to write, and eliminati the phones removed by the
// user.
bool SalvaAzienda(const QSqlDatabase &db, const RigaLetta &azienda, const QList<QPair<QString, QVariant>> &campi,
                  const QList<TelefonoAzienda> &telefoni, const QList<RigaLetta> &eliminati, QString *errore,
                  bool *modificataAltrove)
{
    if (modificataAltrove)
        *modificataAltrove = false;
    const int idAzienda = azienda.chiave.toInt();
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // Shared exit for failed writes: the transaction tells whether the cause was a change made
    // elsewhere or a plain database error.
    const auto altrove = [&] {
        if (modificataAltrove)
            *modificataAltrove = t.modificataAltrove();
        return false;
    };

    // Whenever the name is among the fields, its search key is written in the same update;
    // otherwise the list would go on sorting and finding the company under the old name.
    QList<QPair<QString, QVariant>> nuovi = campi;
    for (const auto &[colonna, valore] : campi)
        if (colonna.compare(QStringLiteral("RagioneSociale"), Qt::CaseInsensitive) == 0)
            nuovi.append({QStringLiteral("ChiaveRagioneSociale"), ChiaveAzienda(valore.toString())});
    // A company left as it was read needs no check: what another workstation
    // wrote into it since stays.
    if (!azienda.contieneGia(campi) && !t.aggiornaRiga(azienda, nuovi, errore))
        return altrove();

    // Phones are written even when the company's own fields are unchanged. A failure here also
    // drops the update above, since nothing has been confirmed yet.
    if (!ScriviTelefoni(t, db, {QStringLiteral("AziendeTelefono"), QStringLiteral("IDAzienda")}, idAzienda, telefoni,
                        eliminati, errore))
        return altrove();
    return t.conferma(errore);
}

// Drops a new company by id alone, with no snapshot to compare. Another program's hold still stops
// it, and then errore carries the message.
bool RimuoviAziendaNuova(const QSqlDatabase &db, int idAzienda, QString *errore)
{
    Transazione t(db);
    if (!t.iniziaScrittura(errore))
        return false;
    bool trattenuta = false;
    if (!aziendaTrattenuta(db, idAzienda, t, &trattenuta, errore) || trattenuta)
        return false;
    QString motivo;
    if (!eliminaDipendenze(db, idAzienda, &motivo))
        return t.fallisci(motivo, errore);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM Aziende WHERE IDAzienda = ?"));
    q.addBindValue(idAzienda);
    // Deleting an id that no longer exists affects no rows and still succeeds.
    if (!q.exec())
        return t.fallisci(q.lastError().text(), errore);
    return t.conferma(errore);
}

// ---- New companies never confirmed ------------------------------------------------

QString MessaggioAziendaTrattenuta(const Postazione &chi)
{
    // Both texts go into a single arg call, so a percent sign inside the first is not mistaken for
    // the place of the second.
    return QStringLiteral("Impossibile eliminare l'azienda: la sua scheda è aperta in questo momento %1. Nulla è stato "
                          "eliminato: la scheda va prima confermata o annullata %2.")
        .arg(DoveTrattenuta(chi), LaDoveTrattenuta(chi));
}

// Describes to the start-up cleanup how to recognise an abandoned new company and what to tell the
// user.
RigheDaConfermare AziendeDaConfermare()
{
    RigheDaConfermare tipo;
    tipo.tabella = QStringLiteral("Aziende");
    tipo.colonnaChiave = QStringLiteral("IDAzienda");
    // A pointer to the check above, whose parameters must keep matching this member's type.
    tipo.vuota = &aziendaVuota;
    tipo.unaRimossa = QStringLiteral(
        "È stata rimossa una nuova azienda mai confermata: la sua scheda era stata aperta da un programma che non è "
        "più in esecuzione, e i dati inseriti non erano stati registrati.");
    // %1 is the place for the number of companies removed, so it must stay in the text.
    tipo.piuRimosse = QStringLiteral(
        "Sono state rimosse %1 nuove aziende mai confermate: le loro schede erano state aperte da programmi che non "
        "sono più in esecuzione, e i dati inseriti non erano stati registrati.");
    tipo.nonRimosse = QStringLiteral(
        "Impossibile rimuovere le nuove aziende rimaste senza conferma: restano nell'elenco delle aziende senza dati.");
    return tipo;
}
