/*
 * Reads, saves, deletes and prints the risks and the exams tied to them. LeggiRigaRischio and
 * LeggiRigheEsami take the snapshot that a later SalvaRischio or EliminaRischio checks against the
 * archive, so they have to run before the user starts editing. Both writers do their work inside
 * one Transazione and remove dependent rows before the rows they depend on. Database failures come
 * back as false, or as -1 from the count, with the text in errore; DescrizionePrestazione instead
 * answers with an empty string. For printing, CaricaReportRischi prepares the rows and
 * DisegnaReportRischi lays them out page by page.
 */
#include "practice/rischi/Rischi.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Orologio.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The names must match the keys SalvaRischio puts in valori, because the same RigaLetta is read
// with this list and then compared with those pairs.
const QStringList kColonneRischio{QStringLiteral("Codice"), QStringLiteral("Descrizione")};
// IDRischio is read with the exam although SalvaRischio never changes it on an existing row; only
// the other two columns appear in the update.
const QStringList kColonneEsame{QStringLiteral("IDRischio"), QStringLiteral("CodicePrestazione"),
                                QStringLiteral("IDPeriodicita")};

// A periodicity of 0 is "none", stored as the grid shows it.
QVariant periodicitaDaScrivere(const QVariant &v)
{
    // Null stays null and anything else becomes an int, so a 0 is written as 0 and not turned into
    // null.
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

// Gives the code one numeric type, keeping null for "no exam chosen". SalvaRischio uses the
// converted value both to decide whether the row changed and to write it.
QVariant codiceDaScrivere(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toLongLong());
}

// Enabled exams of the job roles that hang off the given risk-of-role rows
// or exams go with them: they mean nothing without them.
bool eliminaDipendentiRischio(QSqlQuery &q, int idRischio, QString *errore)
{
    // The order matters: the first two statements find the enablings through RischiMansioni and
    // EsamiRischi, so those tables can be emptied of the risk only afterwards. Run the other way
    // round, the subqueries would find nothing and the enablings would be left orphaned.
    const QStringList istruzioni{
        QStringLiteral("DELETE FROM AbilitazioneEsamiRischi WHERE IDRischioMansione IN "
                       "(SELECT IDRischioMansione FROM RischiMansioni WHERE IDRischio = ?)"),
        QStringLiteral("DELETE FROM AbilitazioneEsamiRischi WHERE IDEsameRischio IN "
                       "(SELECT IDEsameRischio FROM EsamiRischi WHERE IDRischio = ?)"),
        QStringLiteral("DELETE FROM RischiMansioni WHERE IDRischio = ?"),
        QStringLiteral("DELETE FROM EsamiRischi WHERE IDRischio = ?"),
    };
    // Every statement has exactly one placeholder, the risk's id, which is why one loop can bind
    // them all. The function opens no transaction itself: EliminaRischio must have started one,
    // since a failure halfway leaves earlier deletes done.
    for (const QString &sql : istruzioni) {
        if (!QueryPreparata(q, sql, errore))
            return false;
        q.addBindValue(idRischio);
        if (!QueryEseguita(q, errore))
            return false;
    }
    return true;
}

} // namespace

QString NomeRischio(const QString &codice, const QString &descrizione)
{
    // The outer trim removes the space the join leaves when one part is blank: an empty code with
    // "Rumore" joins to " Rumore" and gives "il rischio Rumore". With both blank the result is
    // just "il rischio". SalvaRischio relies on the text starting with "il ".
    const QString nome = QStringList{codice.trimmed(), descrizione.trimmed()}.join(QLatin1Char(' ')).trimmed();
    return nome.isEmpty() ? QStringLiteral("il rischio") : QStringLiteral("il rischio %1").arg(nome);
}

bool CaricaRischi(const QSqlDatabase &db, QList<VoceRischio> *rischi, QString *errore)
{
    // Cleared before the query, so a failed preparation or execution leaves an empty list and not
    // the previous one.
    rischi->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!QueryPreparata(q, QStringLiteral("SELECT IDRischio, Codice, Descrizione FROM Rischi ORDER BY IDRischio"), errore)
        || !QueryEseguita(q, errore))
        return false;
    while (q.next())
        rischi->append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return true;
}

// A true result only means the read did not fail; whether the risk still exists is told by
// trovata, which the caller has to check separately.
bool LeggiRigaRischio(const QSqlDatabase &db, int idRischio, RigaLetta *riga, bool *trovata, QString *errore)
{
    if (!LeggiRiga(db, QStringLiteral("Rischi"), QStringLiteral("IDRischio"), idRischio, kColonneRischio, riga, trovata,
                   errore))
        return false;
    // The name is stored in the row itself so that later messages about it, including those for
    // its exams in SalvaRischio, can use the values as read and not those being typed.
    riga->descrizione = NomeRischio(riga->valore(QStringLiteral("Codice")).toString(),
                                    riga->valore(QStringLiteral("Descrizione")).toString());
    return true;
}

bool CaricaEsamiRischio(const QSqlDatabase &db, int idRischio, QList<EsameRischio> *esami, QString *errore)
{
    esami->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOIN keeps exams whose code is null or no longer in Prestazioni; they arrive with
    // an empty description. An inner join would hide them from the editor, and SalvaRischio would
    // then take them for removed exams and delete them.
    if (!QueryPreparata(q,
                 QStringLiteral("SELECT EsamiRischi.IDEsameRischio, EsamiRischi.CodicePrestazione, EsamiRischi.IDPeriodicita,"
                                " Prestazioni.Descrizione FROM EsamiRischi LEFT JOIN Prestazioni"
                                " ON Prestazioni.CodicePrestazione = EsamiRischi.CodicePrestazione"
                                " WHERE EsamiRischi.IDRischio = ? ORDER BY EsamiRischi.IDEsameRischio"),
                 errore))
        return false;
    q.addBindValue(idRischio);
    if (!QueryEseguita(q, errore))
        return false;
    while (q.next()) {
        EsameRischio e;
        e.idEsameRischio = q.value(0).toInt();
        // Code and periodicity stay QVariant so that a null in the archive remains distinct from 0
        // until the save.
        e.codicePrestazione = q.value(1);
        e.idPeriodicita = q.value(2);
        e.descrizioneEsame = q.value(3).toString();
        esami->append(e);
    }
    return true;
}

bool LeggiRigheEsami(const QSqlDatabase &db, int idRischio, QList<RigaLetta> *righe, QString *errore)
{
    righe->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!QueryPreparata(q, QStringLiteral("SELECT IDEsameRischio FROM EsamiRischi WHERE IDRischio = ? ORDER BY IDEsameRischio"),
                 errore))
        return false;
    q.addBindValue(idRischio);
    if (!QueryEseguita(q, errore))
        return false;
    // The ids are collected first and the rows read afterwards, so the outer query has been walked
    // to its end before LeggiRiga works on the same connection.
    QList<int> id;
    while (q.next())
        id << q.value(0).toInt();
    for (int i : std::as_const(id)) {
        RigaLetta r;
        bool trovata = false;
        if (!LeggiRiga(db, QStringLiteral("EsamiRischi"), QStringLiteral("IDEsameRischio"), i, kColonneEsame, &r,
                       &trovata, errore))
            return false;
        // An exam deleted between the two reads is skipped without an error; the list may
        // therefore be shorter than the ids found.
        if (trovata)
            righe->append(r);
    }
    return true;
}

// Null code, failed query and unknown code all give the same empty string, so a caller cannot tell
// them apart. The text is only for display.
QString DescrizionePrestazione(const QSqlDatabase &db, const QVariant &codicePrestazione)
{
    if (codicePrestazione.isNull())
        return QString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Descrizione FROM Prestazioni WHERE CodicePrestazione = ?"));
    q.addBindValue(codicePrestazione);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

bool CaricaPeriodicita(const QSqlDatabase &db, QList<QPair<int, QString>> *periodicita, QString *errore)
{
    periodicita->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!QueryPreparata(q, QStringLiteral("SELECT IDPeriodicita, Descrizione FROM PeriodicitaEsami ORDER BY IDPeriodicita"), errore)
        || !QueryEseguita(q, errore))
        return false;
    while (q.next())
        periodicita->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

// Writes the risk first, because new exams need its id, then deletes the removed exams, then
// updates or inserts the rest. errore must point to a string, since it is dereferenced on failure;
// idRischio is set only after the commit.
bool SalvaRischio(const QSqlDatabase &db, ModificaRischio &modifica, int *idRischio, QString *errore,
                  bool *modificataAltrove)
{
    *modificataAltrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    const QList<QPair<QString, QVariant>> valori{{QStringLiteral("Codice"), modifica.codice},
                                                 {QStringLiteral("Descrizione"), modifica.descrizione}};
    int id = 0;
    if (modifica.nuovo) {
        if (!QueryPreparata(q, QStringLiteral("INSERT INTO Rischi (Codice, Descrizione) VALUES (?, ?)"), errore))
            return t.fallisci(*errore, errore);
        q.addBindValue(modifica.codice);
        q.addBindValue(modifica.descrizione);
        if (!QueryEseguita(q, errore))
            return t.fallisci(*errore, errore);
        // Taken at once, before q is prepared again for the exams and the id of this insert is
        // lost.
        id = q.lastInsertId().toInt();
    } else {
        id = modifica.rischio.chiave.toInt();
        // A risk whose code and description are unchanged is not written, even if only its exams
        // were edited. Since no update then checks the row, the other branch has to verify that it
        // still exists.
        if (!modifica.rischio.contieneGia(valori)) {
            if (!t.aggiornaRiga(modifica.rischio, valori, errore)) {
                *modificataAltrove = t.modificataAltrove();
                return false;
            }
        } else {
            // Exams must not be attached to a risk another workstation
            // deleted meanwhile.
            if (!QueryPreparata(q, QStringLiteral("SELECT COUNT(*) FROM Rischi WHERE IDRischio = ?"), errore))
                return t.fallisci(*errore, errore);
            q.addBindValue(id);
            if (!QueryEseguita(q, errore))
                return t.fallisci(*errore, errore);
            if (!q.next() || q.value(0).toInt() != 1) {
                // A count other than 1 means the risk has gone, so this is reported as a change by
                // another workstation and not as a database failure.
                t.rifiutaRigaCambiata(modifica.rischio, errore);
                *modificataAltrove = true;
                return false;
            }
        }
    }

    // An existing risk is named as it was read, so a refusal shows the name the user knows from
    // the list even if the code was just retyped.
    const QString nome = modifica.nuovo ? NomeRischio(modifica.codice, modifica.descrizione) : modifica.rischio.descrizione;
    // mid(3) drops "il " from the name: "il rischio R01 Rumore" becomes "gli esami del rischio R01
    // Rumore". The text has to be set before the loops below, which hand these rows to
    // cancellaRiga and aggiornaRiga.
    for (RigaLetta &letta : modifica.esamiLetti)
        letta.descrizione = QStringLiteral("gli esami del ") + nome.mid(3);
    // Exams: those read and no longer in the window go, those changed are
    // written where they still hold what was read, new ones are added.
    QSet<int> tenuti;
    // Suppose exams 4, 5 and 6 were read and the window now holds 4, 6 and a new one with id 0.
    // tenuti becomes {4, 6}, so 5 is deleted, 4 and 6 are compared with what was read, and the new
    // one is inserted.
    for (const EsameRischio &e : std::as_const(modifica.esami))
        if (e.idEsameRischio > 0)
            tenuti.insert(e.idEsameRischio);
    for (const RigaLetta &letta : std::as_const(modifica.esamiLetti)) {
        const int idEsame = letta.chiave.toInt();
        if (tenuti.contains(idEsame))
            continue;
        // The job roles' enablings of a removed exam go with it.
        if (!QueryPreparata(q, QStringLiteral("DELETE FROM AbilitazioneEsamiRischi WHERE IDEsameRischio = ?"), errore))
            return t.fallisci(*errore, errore);
        q.addBindValue(idEsame);
        if (!QueryEseguita(q, errore))
            return t.fallisci(*errore, errore);
        // The transaction has already filled errore here, so unlike the plain queries this path
        // does not go through fallisci; it only passes on whether another workstation was the
        // cause.
        if (!t.cancellaRiga(letta, errore)) {
            *modificataAltrove = t.modificataAltrove();
            return false;
        }
    }
    // Follows the window's order, so new exams get rising ids in that order, and reading them back
    // by IDEsameRischio keeps it.
    for (EsameRischio &e : modifica.esami) {
        const QVariant codice = codiceDaScrivere(e.codicePrestazione);
        const QVariant periodicita = periodicitaDaScrivere(e.idPeriodicita);
        if (e.idEsameRischio > 0) {
            const RigaLetta *letta = nullptr;
            for (const RigaLetta &r : std::as_const(modifica.esamiLetti))
                if (r.chiave.toInt() == e.idEsameRischio)
                    letta = &r;
            const QList<QPair<QString, QVariant>> nuovi{{QStringLiteral("CodicePrestazione"), codice},
                                                        {QStringLiteral("IDPeriodicita"), periodicita}};
            // An exam with an id but no snapshot cannot be checked for changes made elsewhere, so
            // the whole save is given up.
            if (!letta)
                return t.fallisci(QStringLiteral("Esame %1 non letto.").arg(e.idEsameRischio), errore);
            // Exams that did not change are not written at all, hence not compared with the
            // archive either.
            if (letta->contieneGia(nuovi))
                continue;
            if (!t.aggiornaRiga(*letta, nuovi, errore)) {
                *modificataAltrove = t.modificataAltrove();
                return false;
            }
            continue;
        }
        if (!QueryPreparata(q, QStringLiteral("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)"),
                     errore))
            return t.fallisci(*errore, errore);
        q.addBindValue(id);
        q.addBindValue(codice);
        q.addBindValue(periodicita);
        if (!QueryEseguita(q, errore))
            return t.fallisci(*errore, errore);
    }
    if (!t.conferma(errore))
        return false;

    // The window now holds what the archive holds.
    *idRischio = id;
    // From here the risk exists, so a second save from the same window must update it; left true,
    // the flag would insert a duplicate.
    modifica.nuovo = false;
    bool trovata = false;
    QString ignorato;
    // Reading back gives the inserted exams their real ids and renews the snapshots for the next
    // save. The commit has already succeeded, so an error in these reads goes to ignorato and the
    // function still returns true.
    LeggiRigaRischio(db, id, &modifica.rischio, &trovata, &ignorato);
    CaricaEsamiRischio(db, id, &modifica.esami, &ignorato);
    LeggiRigheEsami(db, id, &modifica.esamiLetti, &ignorato);
    return true;
}

// DISTINCT counts a job role once even if it has the risk on several rows. -1 means the count
// failed and must not be confused with 0, no role.
int MansioniConRischio(const QSqlDatabase &db, int idRischio, QString *errore)
{
    QSqlQuery q(db);
    if (!QueryPreparata(q, QStringLiteral("SELECT COUNT(DISTINCT IDMansione) FROM RischiMansioni WHERE IDRischio = ?"), errore))
        return -1;
    q.addBindValue(idRischio);
    if (!QueryEseguita(q, errore) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool EliminaRischio(const QSqlDatabase &db, const RigaLetta &rischio, QString *errore, bool *modificataAltrove)
{
    *modificataAltrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    // Dependents go first, before cancellaRiga checks that the risk is still as read. If that
    // check refuses, conferma is never reached, so these deletes are not committed.
    if (!eliminaDipendentiRischio(q, rischio.chiave.toInt(), errore))
        return t.fallisci(*errore, errore);
    if (!t.cancellaRiga(rischio, errore)) {
        *modificataAltrove = t.modificataAltrove();
        return false;
    }
    return t.conferma(errore);
}

bool CaricaReportRischi(const QSqlDatabase &db, QList<RigaReportRischi> *righe, QString *errore)
{
    righe->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A risk's rows stay together even when two risks share code and
    // description; its exams come in the order they were entered.
    if (!QueryPreparata(q,
                 QStringLiteral("SELECT Rischi.Codice, Rischi.Descrizione, Prestazioni.Descrizione, PeriodicitaEsami.Descrizione"
                                " FROM EsamiRischi, Rischi, Prestazioni, PeriodicitaEsami"
                                " WHERE EsamiRischi.IDRischio = Rischi.IDRischio"
                                " AND Prestazioni.CodicePrestazione = EsamiRischi.CodicePrestazione"
                                " AND EsamiRischi.IDPeriodicita = PeriodicitaEsami.IDPeriodicita"
                                " ORDER BY Rischi.Codice COLLATE ITALIANO, Rischi.Descrizione COLLATE ITALIANO,"
                                " Rischi.IDRischio, EsamiRischi.IDEsameRischio"),
                 errore)
        || !QueryEseguita(q, errore))
        return false;
    QString ricordata;
    bool prima = true;
    while (q.next()) {
        RigaReportRischi r;
        r.codice = q.value(0).toString();
        const QString descrizione = q.value(1).toString();
        // The description once per risk: a risk that follows one with the
        // same description reads as its continuation.
        if (prima || descrizione != ricordata) {
            r.descrizioneRischio = descrizione.left(kCaratteriRischioInElenco);
            ricordata = descrizione;
            prima = false;
        }
        r.esame = q.value(2).toString();
        r.periodicita = q.value(3).toString();
        righe->append(r);
    }
    return true;
}

// ---- Printed register ---------------------------------------------------------

namespace {
struct ColonnaReport {
    const char *titolo;
    qreal x;
    qreal larghezza;
};
// Each column ends 0.2 before the next begins, for instance 1.5 + 3.0 = 4.5 against 4.7. The order
// must match the testi array in DisegnaReportRischi, which is indexed alongside it.
const ColonnaReport kColonneReport[] = {
    {"Rischio", 1.5, 3.0},
    {"Descrizione Rischio", 4.7, 4.6},
    {"Proposta Esame", 9.5, 6.8},
    {"Periodicità", 16.5, 3.0},
};

// Measures with the writer's current font, so the body font must be set before the call. Line
// breaks and repeated spaces become single spaces to keep the row on one line; then characters are
// dropped from the end until text and dots fit. In a very narrow column only the dots remain.
QString adattaRischi(const TReportWriter &w, QString testo, qreal larghezza)
{
    testo = testo.simplified();
    if (w.LarghezzaTesto(testo) <= larghezza)
        return testo;
    const QString puntini = QStringLiteral("...");
    while (!testo.isEmpty() && w.LarghezzaTesto(testo + puntini) > larghezza)
        testo.chop(1);
    return testo + puntini;
}
} // namespace

void DisegnaReportRischi(const QList<RigaReportRischi> &righe, TReportWriter &writer)
{
    writer.ImpostaTitolo(QStringLiteral("Report Rischi"));
    writer.ImpostaOrientamento(QPageLayout::Portrait);
    writer.ImpostaMargini(1.5, 1.0, 1.5, 1.5);
    writer.Inizia();

    const CarattereReport titolo{QStringLiteral("Arial"), 14, true};
    const CarattereReport intestazione{QStringLiteral("Arial"), 10, true};
    const CarattereReport corpo{QStringLiteral("Arial"), 9};
    const CarattereReport piede{QStringLiteral("Arial"), 8};

    // AltezzaRiga depends on the font in use, so each font is selected just to measure it before
    // the page is divided.
    writer.ImpostaCarattere(titolo);
    const qreal altezzaTitolo = writer.AltezzaRiga();
    writer.ImpostaCarattere(intestazione);
    const qreal altezzaIntestazione = writer.AltezzaRiga();
    writer.ImpostaCarattere(corpo);
    const qreal altezzaRiga = writer.AltezzaRiga();
    const qreal inizioRighe = writer.MargineAlto() + altezzaTitolo + 0.4 + altezzaIntestazione + 0.2;
    const qreal fineRighe = writer.Fondo() - 1.0;
    // At least one row per page, otherwise the division below would be by zero when the space is
    // too small.
    const int perPagina = qMax(1, int((fineRighe - inizioRighe) / altezzaRiga));
    const int totale = int(righe.size());
    // Rounds up: with 40 rows per page, 41 rows give (41 + 39) / 40 = 2 pages. An empty list gives
    // 0, raised to 1 so that a page with headings still comes out.
    const int pagine = qMax(1, (totale + perPagina - 1) / perPagina);
    const QString oggi = FormattaData(Oggi());

    for (int pagina = 1; pagina <= pagine; ++pagina) {
        if (pagina > 1)
            writer.NuovaPagina();
        writer.ImpostaCarattere(titolo);
        qreal y = writer.MargineAlto() + writer.Ascendente();
        writer.Testo(writer.MargineSinistro(), y, QStringLiteral("Report Rischi"));
        writer.ImpostaCarattere(piede);
        writer.Testo(writer.BordoDestro(), y, oggi, AllineamentoTesto::Destra);

        writer.ImpostaCarattere(intestazione);
        // Repeats the 0.4 gap used in inizioRighe; changing one without the other would make the
        // headings and the first row drift apart.
        y = writer.MargineAlto() + altezzaTitolo + 0.4 + writer.Ascendente();
        for (const ColonnaReport &c : kColonneReport)
            writer.Testo(c.x, y, QString::fromUtf8(c.titolo));
        writer.ImpostaPenna(Qt::black, 0);
        const qreal sotto = y + writer.Discendente() + 0.1;
        writer.Linea(writer.MargineSinistro(), sotto, writer.BordoDestro(), sotto);

        writer.ImpostaCarattere(corpo);
        // Rows of this page as a half-open range: with 40 per page, page 2 covers indexes 40 to
        // 79, or fewer if the list ends earlier.
        const int prima = (pagina - 1) * perPagina;
        const int ultima = qMin(totale, prima + perPagina);
        y = inizioRighe + writer.Ascendente();
        for (int r = prima; r < ultima; ++r) {
            const RigaReportRischi &riga = righe[r];
            // A new risk starts with a thin line above it.
            if (r > prima && !riga.descrizioneRischio.isEmpty()) {
                const qreal sopra = y - writer.Ascendente() - 0.03;
                writer.ImpostaPenna(Qt::gray, 0);
                writer.Linea(writer.MargineSinistro(), sopra, writer.BordoDestro(), sopra);
            }
            const QString testi[] = {riga.codice, riga.descrizioneRischio, riga.esame, riga.periodicita};
            for (int c = 0; c < 4; ++c)
                writer.Testo(kColonneReport[c].x, y, adattaRischi(writer, testi[c], kColonneReport[c].larghezza));
            y += altezzaRiga;
        }

        writer.ImpostaCarattere(piede);
        writer.Testo(writer.LarghezzaPagina() / 2, writer.Fondo(), QStringLiteral("Pagina %1 di %2").arg(pagina).arg(pagine),
                     AllineamentoTesto::Centro);
    }
    writer.Termina();
}
