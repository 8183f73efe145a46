/*
 * Deletes a patient with the rows that belong to him, and draws the patient list as printed pages.
 * The deletion runs in one write transaction: it reads his row again, compares it with what the
 * list showed, hands the values just read to the removal, and succeeds only if the final
 * confirmation does. The drawing loads the whole model, measures the fonts to settle the number of
 * pages, then draws them one by one. The two parts share no state.
 */
#include "record/pazienti/Pazienti.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kNominativo = EspressioneNominativoPaziente();
} // namespace

bool EliminaPaziente(QSqlDatabase db, const PazienteMostrato &paziente, QString *errore, bool *modificataAltrove)
{
    if (modificataAltrove)
        *modificataAltrove = false;
    // Under the write lock from the first read: what is checked below is
    // what the deletion finds.
    Transazione t(db);
    if (!t.iniziaScrittura(errore))
        return false;
    const auto fallito = [&](const QSqlError &e) { return t.fallisci(e.text(), errore); };

    // The row as it is now, with the name composed as the list composes it:
    // the user decided on what the list showed.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Cognome, Nome, data_nascita, ASL_codice_fiscale, %1 FROM Anagrafica"
                             " WHERE IDPaziente = :id").arg(kNominativo));
    q.bindValue(QStringLiteral(":id"), paziente.IDPaziente);
    if (!q.exec())
        return fallito(q.lastError());
    // Serves the second check: the first compares the row with the list, the second lets the
    // removal compare it with the values read here, surname and name apart.
    RigaLetta letta;
    letta.tabella = QStringLiteral("Anagrafica");
    letta.colonnaChiave = QStringLiteral("IDPaziente");
    letta.chiave = paziente.IDPaziente;
    letta.descrizione = QStringLiteral("il paziente «%1»").arg(paziente.Nominativo.trimmed());
    // NULL and '' both turn into an empty text, so the null flags are compared too: a tax code
    // that went from NULL to '' counts as changed.
    const auto uguale = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull() && a.toString() == b.toString();
    };
    // No row means he has been deleted meanwhile; this too ends as a refusal, with valori left
    // empty.
    bool comeMostrato = q.next();
    if (comeMostrato) {
        letta.valori = {{QStringLiteral("Cognome"), q.value(0)},
                        {QStringLiteral("Nome"), q.value(1)},
                        {QStringLiteral("data_nascita"), q.value(2)},
                        {QStringLiteral("ASL_codice_fiscale"), q.value(3)}};
        comeMostrato = q.value(4).toString() == paziente.Nominativo && uguale(q.value(2), paziente.DataNascita)
            && uguale(q.value(3), paziente.CodiceFiscale);
    }
    // Ends the SELECT before the deletions, so that no read is left open when the transaction
    // closes.
    q.finish();
    const auto rifiutata = [&] {
        if (modificataAltrove)
            *modificataAltrove = true;
        if (errore)
            *errore = MessaggioEliminazioneAltrove(letta);
        return false;
    };
    if (!comeMostrato) {
        // No text is asked for here, because rifiutata writes the message meant for deletions.
        t.rifiutaRigaCambiata(letta, nullptr);
        return rifiutata();
    }

    // Every row of his goes, his own last and only while still as just
    // read: nothing written in between is lost.
    bool trattenuto = false;
    if (!EliminaRighePaziente(db, paziente.IDPaziente, t, errore, &letta, &trattenuto)) {
        // His registry is open in another program: said as it is.
        if (trattenuto && modificataAltrove)
            *modificataAltrove = true;
        // Only a row changed elsewhere gets the deletion message; for a held registry or an
        // archive error, errore keeps what the call left in it.
        return t.modificataAltrove() ? rifiutata() : false;
    }
    return t.conferma(errore);
}

// ---- Printed list --------------------------------------------------------------

namespace {
struct ColonnaStampa {
    const char *titolo;
    qreal x;         // left edge (right edge when aDestra)
    qreal larghezza;
    bool aDestra;
    int colonna;
};
// Positions are fixed by hand and must not overlap: the name spans 1.5 to 8.3, the age, aligned
// right, 8.4 to 9.3, the tax code 9.8 to 13.7 and the address 13.9 to 19.5. Widening one column
// means moving its neighbours.
const ColonnaStampa kColonneStampa[] = {
    {"Nominativo", 1.5, 6.8, false, ModelloPazienti::colNominativo},
    {"Età", 9.3, 0.9, true, ModelloPazienti::colEta},
    {"Codice fiscale", 9.8, 3.9, false, ModelloPazienti::colCodiceFiscale},
    {"Indirizzo", 13.9, 5.6, false, ModelloPazienti::colIndirizzo},
};

// Cuts testo to fit larghezza, measured in the writer's current font, so the caller must set that
// font first. Line breaks become blanks, which keeps a cell on one row. Each shortened text is
// measured with its dots; if nothing fits, the dots alone are returned.
QString adatta(const TReportWriter &w, QString testo, qreal larghezza)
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

void DisegnaElencoPazienti(ModelloPaginato &modello, TReportWriter &writer)
{
    // The caller has read the whole list and said so when it could not.
    modello.LeggiTutto(nullptr);
    const int righe = modello.rowCount();

    writer.ImpostaTitolo(QStringLiteral("Elenco Pazienti"));
    writer.ImpostaMargini(1.5, 1.5, 1.5, 1.5);
    writer.Inizia();

    const CarattereReport titolo{QStringLiteral("Arial"), 14, true};
    const CarattereReport intestazione{QStringLiteral("Arial"), 10, true};
    const CarattereReport corpo{QStringLiteral("Arial"), 10};
    const CarattereReport piede{QStringLiteral("Arial"), 8};

    // Every page has the same frame, so the number of pages is known before
    // the first one is drawn.
    writer.ImpostaCarattere(titolo);
    // AltezzaRiga depends on the font set last, hence the switching before each measure. The
    // heading row is counted with the height of corpo, which has the same size, 10.
    const qreal altezzaTitolo = writer.AltezzaRiga();
    writer.ImpostaCarattere(corpo);
    const qreal altezzaRiga = writer.AltezzaRiga();
    const qreal inizioRighe = writer.MargineAlto() + altezzaTitolo + 0.4 + altezzaRiga + 0.3;
    const qreal fineRighe = writer.Fondo() - 1.0;
    // Only whole rows count, and at least one, which also keeps the division below from dividing
    // by zero. With 53 rows a page, 107 patients give (107 + 52) / 53 = 3 pages and 106 give 2; an
    // empty list still gets one page with its headings.
    const int perPagina = qMax(1, int((fineRighe - inizioRighe) / altezzaRiga));
    const int pagine = qMax(1, (righe + perPagina - 1) / perPagina);
    // Read once, so that every page bears the same date even if midnight passes while drawing.
    const QDate oggi = Oggi();

    for (int pagina = 1; pagina <= pagine; ++pagina) {
        if (pagina > 1)
            writer.NuovaPagina();
        writer.ImpostaCarattere(titolo);
        // y is a baseline, hence the ascent added to the top edge. The date keeps the title's
        // baseline although its font is smaller.
        qreal y = writer.MargineAlto() + writer.Ascendente();
        writer.Testo(writer.MargineSinistro(), y, QStringLiteral("Elenco Pazienti"));
        writer.ImpostaCarattere(piede);
        writer.Testo(writer.BordoDestro(), y, oggi.toString(QStringLiteral("dd/MM/yyyy")), AllineamentoTesto::Destra);

        writer.ImpostaCarattere(intestazione);
        y = writer.MargineAlto() + altezzaTitolo + 0.4 + writer.Ascendente();
        for (const ColonnaStampa &c : kColonneStampa)
            writer.Testo(c.x, y, QString::fromUtf8(c.titolo), c.aDestra ? AllineamentoTesto::Destra : AllineamentoTesto::Sinistra);
        writer.ImpostaPenna(Qt::black, 0);
        writer.Linea(writer.MargineSinistro(), y + writer.Discendente() + 0.1, writer.BordoDestro(),
                     y + writer.Discendente() + 0.1);

        writer.ImpostaCarattere(corpo);
        // Rows count from 0: with 107 rows and 53 a page, page 3 starts at 106 and stops before
        // 107, drawing a single row.
        const int prima = (pagina - 1) * perPagina;
        const int ultima = qMin(righe, prima + perPagina);
        y = inizioRighe + writer.Ascendente();
        for (int r = prima; r < ultima; ++r) {
            for (const ColonnaStampa &c : kColonneStampa) {
                const QString testo = adatta(writer, modello.data(modello.index(r, c.colonna)).toString(), c.larghezza);
                writer.Testo(c.x, y, testo, c.aDestra ? AllineamentoTesto::Destra : AllineamentoTesto::Sinistra);
            }
            y += altezzaRiga;
        }

        writer.ImpostaCarattere(piede);
        writer.Testo(writer.LarghezzaPagina() / 2, writer.Fondo(),
                     QStringLiteral("Pagina %1 di %2").arg(pagina).arg(pagine), AllineamentoTesto::Centro);
    }
    writer.Termina();
}
