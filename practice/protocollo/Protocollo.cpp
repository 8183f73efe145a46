/*
 * Builds a company's health protocol, from database to printed page. CaricaProtocollo turns one
 * sorted query into lines, asking frmDatiStile for the job roles' periodicities, and
 * CaricaAziendaProtocollo reads the name and address from which TitoloProtocollo and
 * IntestazioneDitta make their texts. DisegnaProtocollo lays out those texts and lines through the
 * writer without touching the database. It finds the groups by a change of id from one line to the
 * next, so the lines must reach it in the query's order.
 */
#include "practice/protocollo/Protocollo.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/stampa/ReportWriter.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

// With periodicity id 4 and text "Annuale", "Saldatore" becomes "Saldatore - Visita Annuale"; with
// id 0 it stays "Saldatore" and the periodicity text is ignored.
QString TitoloMansione(const QString &mansione, int idPeriodicita, const QString &periodicita)
{
    if (idPeriodicita <= 0)
        return mansione;
    return mansione + QStringLiteral(" - Visita ") + periodicita;
}

// Lines go straight into the caller's list as they are read, so after a false result it can hold
// part of the protocol; use it only on true. The joins start from the risks given to a job role,
// so a job role with none yields no line.
bool CaricaProtocollo(const QSqlDatabase &db, int idAzienda, QList<RigaProtocollo> *righe, QString *errore)
{
    righe->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Every risk of a job role once with no exam (Ordine 0), then its
    // enabled exams that have a service and a known periodicity. UNION
    // drops the copies a risk given twice to the same job role would make.
    // The order keeps the lines of one risk together, its exam-less line
    // first, whatever the texts.
    const QString sql = QStringLiteral(
        "SELECT Reparti.IDReparto, Reparti.Descrizione, MansioniReparti.IDMansione, MansioniReparti.Descrizione,"
        " Rischi.IDRischio, Rischi.Codice, Rischi.Descrizione, 0 AS Ordine, 0 AS IDEsameRischio,"
        " '' AS Esame, NULL AS Periodicita"
        " FROM Reparti, MansioniReparti, RischiMansioni, Rischi"
        " WHERE Reparti.IDAzienda = :azienda AND MansioniReparti.IDReparto = Reparti.IDReparto"
        " AND RischiMansioni.IDMansione = MansioniReparti.IDMansione AND Rischi.IDRischio = RischiMansioni.IDRischio"
        " UNION"
        " SELECT Reparti.IDReparto, Reparti.Descrizione, MansioniReparti.IDMansione, MansioniReparti.Descrizione,"
        " Rischi.IDRischio, Rischi.Codice, Rischi.Descrizione, 1 AS Ordine, EsamiRischi.IDEsameRischio,"
        " Prestazioni.Descrizione AS Esame, PeriodicitaEsami.Descrizione AS Periodicita"
        " FROM Reparti, MansioniReparti, RischiMansioni, Rischi, AbilitazioneEsamiRischi, EsamiRischi, Prestazioni,"
        " PeriodicitaEsami"
        " WHERE Reparti.IDAzienda = :azienda2 AND MansioniReparti.IDReparto = Reparti.IDReparto"
        " AND RischiMansioni.IDMansione = MansioniReparti.IDMansione AND Rischi.IDRischio = RischiMansioni.IDRischio"
        " AND AbilitazioneEsamiRischi.IDRischioMansione = RischiMansioni.IDRischioMansione"
        " AND EsamiRischi.IDEsameRischio = AbilitazioneEsamiRischi.IDEsameRischio"
        " AND EsamiRischi.IDRischio = Rischi.IDRischio"
        " AND AbilitazioneEsamiRischi.Abilitato <> 0"
        " AND Prestazioni.CodicePrestazione = EsamiRischi.CodicePrestazione"
        " AND PeriodicitaEsami.IDPeriodicita = EsamiRischi.IDPeriodicita"
        " ORDER BY 2 COLLATE ITALIANO, 1, 4 COLLATE ITALIANO, 3, 6 COLLATE ITALIANO, 7 COLLATE ITALIANO, 5, 8, 9");
    // ORDER BY counts the selected columns from 1, while q.value below counts from 0: column 7,
    // the risk's description, is q.value(6). Adding or moving a column means renumbering both, and
    // the two halves of the UNION must keep matching columns.
    if (!q.prepare(sql))
        return QueryFallita(q, errore);
    q.bindValue(QStringLiteral(":azienda"), idAzienda);
    q.bindValue(QStringLiteral(":azienda2"), idAzienda);
    if (!q.exec())
        return QueryFallita(q, errore);

    // The job role's periodicity once per job role, not once per line.
    QHash<int, QString> titoli;
    int repartoPrima = 0, mansionePrima = 0, rischioPrima = 0;
    bool prima = true;
    while (q.next()) {
        RigaProtocollo r;
        r.idReparto = q.value(0).toInt();
        r.reparto = q.value(1).toString();
        r.idMansione = q.value(2).toInt();
        r.idRischio = q.value(4).toInt();
        auto titolo = titoli.constFind(r.idMansione);
        if (titolo == titoli.constEnd()) {
            int idPeriodicita = 0, mesi = 0;
            QString periodicita;
            // Without a data module the id stays 0 and the title is the bare job role; a failed
            // look-up instead abandons the load.
            if (frmDatiStile && !frmDatiStile->PeriodicitaMansione(r.idMansione, idPeriodicita, mesi, periodicita, errore))
                return false;
            titolo = titoli.insert(r.idMansione, TitoloMansione(q.value(3).toString(), idPeriodicita, periodicita));
        }
        r.mansione = *titolo;
        // All three ids count, since the same risk may belong to several job roles. Of the lines
        // (department 1, job role 2, risk 5), (1, 2, 5) and (1, 3, 5), the first and third get the
        // description and the second keeps it empty.
        if (prima || r.idReparto != repartoPrima || r.idMansione != mansionePrima || r.idRischio != rischioPrima)
            r.rischio = q.value(6).toString();
        prima = false;
        repartoPrima = r.idReparto;
        mansionePrima = r.idMansione;
        rischioPrima = r.idRischio;
        r.esame = q.value(9).toString();
        r.periodicita = q.value(10).toString();
        righe->append(r);
    }
    // next() returns false both at the end and on an error, so only lastError tells a complete
    // list from a broken one.
    if (q.lastError().isValid())
        return QueryFallita(q, errore);
    return true;
}

bool CaricaAziendaProtocollo(const QSqlDatabase &db, int idAzienda, AziendaProtocollo *azienda, QString *errore)
{
    *azienda = AziendaProtocollo();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede"
                             " FROM Aziende WHERE IDAzienda = ?"));
    q.addBindValue(idAzienda);
    if (!q.exec())
        return QueryFallita(q, errore);
    if (q.next()) {
        azienda->ragioneSociale = q.value(0).toString();
        azienda->indirizzo = q.value(1).toString();
        azienda->numeroCivico = q.value(2).toString();
        azienda->cap = q.value(3).toString();
        azienda->idComune = q.value(4).toInt();
    }
    return true;
}

QString TitoloProtocollo(const AziendaProtocollo &azienda)
{
    return QStringLiteral("Protocollo di Sorveglianza Sanitaria dell'azienda ") + azienda.ragioneSociale;
}

// A company at Via Roma 1, postcode 00100, gives an empty line, "Ditta : " with the name, then two
// lines indented by ten spaces: "Via Roma 1" and the postcode with its municipality.
QString IntestazioneDitta(const AziendaProtocollo &azienda)
{
    const QString rientro(10, QLatin1Char(' '));
    QString testo = QStringLiteral("\nDitta : ") + azienda.ragioneSociale + QLatin1Char('\n') + rientro
                    + azienda.indirizzo + QLatin1Char(' ') + azienda.numeroCivico + QLatin1Char('\n') + rientro
                    + azienda.cap;
    QString comune, regione, sigla;
    // When the look-up does not succeed, the last line simply ends at the postcode.
    if (frmDatiStile && azienda.idComune > 0 && frmDatiStile->InfoComune(azienda.idComune, comune, regione, sigla))
        testo += QLatin1Char(' ') + comune + QStringLiteral(" (") + sigla + QLatin1Char(')');
    return testo;
}

// ---- Printout ----------------------------------------------------------------

namespace {

struct ColonnaProtocollo {
    const char *titolo;
    qreal x;
    qreal larghezza;
};
// Positions are on the same scale as MargineSinistro(), not offsets from it. The first two widths
// stop 0.2 short of the next column: 2.3 + 7.6 = 9.9 against 10.1, and 10.1 + 6.6 = 16.7 against
// 16.9.
const ColonnaProtocollo kColonneProtocollo[] = {
    {"Rischio", 2.3, 7.6},
    {"Esame", 10.1, 6.6},
    {"Periodicità", 16.9, 3.1},
};

} // namespace

void DisegnaProtocollo(const QString &titolo, const QString &ditta, const QList<RigaProtocollo> &righe,
                       TReportWriter &writer)
{
    writer.ImpostaTitolo(titolo);
    writer.ImpostaOrientamento(QPageLayout::Portrait);
    writer.ImpostaMargini(1.5, 1.0, 1.5, 1.5);
    writer.Inizia();

    const CarattereReport intestazione{QStringLiteral("Times New Roman"), 12, true};
    const CarattereReport ditta_{QStringLiteral("Times New Roman"), 11};
    const CarattereReport colonne{QStringLiteral("Arial"), 9, true};
    const CarattereReport gruppo{QStringLiteral("Arial"), 9, true};
    const CarattereReport corpo{QStringLiteral("Arial"), 9};

    // The running position, shared by reference with the lambdas: each heading leaves it where the
    // next text may start. The company block is printed on the first page only, while the title
    // and column headings return on every new page.
    qreal y = 0;
    const auto testataColonne = [&] {
        writer.ImpostaCarattere(colonne);
        y += writer.Ascendente();
        for (const ColonnaProtocollo &c : kColonneProtocollo)
            writer.Testo(c.x, y, QString::fromUtf8(c.titolo));
        writer.ImpostaPenna(Qt::black, 0);
        const qreal sotto = y + writer.Discendente() + 0.05;
        writer.Linea(writer.MargineSinistro(), sotto, writer.BordoDestro(), sotto);
        y = sotto + 0.15;
    };
    const auto testataPagina = [&] {
        writer.ImpostaCarattere(intestazione);
        y = writer.MargineAlto() + writer.Ascendente();
        writer.Testo(writer.LarghezzaPagina() / 2, y, titolo, AllineamentoTesto::Centro);
        y += writer.Discendente() + 0.4;
    };
    // Moves to a new page when `altezza` more does not fit on this one.
    const auto spazio = [&](qreal altezza) {
        if (y + altezza <= writer.Fondo())
            return;
        writer.NuovaPagina();
        // Sets y afresh from the top margin; testataColonne then adds to it, so this order must
        // stay.
        testataPagina();
        testataColonne();
    };

    testataPagina();
    writer.ImpostaCarattere(ditta_);
    const qreal larghezzaTesto = writer.BordoDestro() - writer.MargineSinistro();
    const qreal altezzaDitta = writer.TestoInRiquadro(QRectF(writer.MargineSinistro(), y, larghezzaTesto, 0), ditta);
    y += altezzaDitta + 0.4;
    testataColonne();

    int repartoPrima = -1, mansionePrima = -1;
    for (const RigaProtocollo &r : righe) {
        writer.ImpostaCarattere(gruppo);
        const qreal altezzaGruppo = writer.AltezzaRiga();
        if (r.idReparto != repartoPrima) {
            // Room for the department, its job role and one line below, so that a heading is not
            // left alone at the foot of a page.
            spazio(3 * altezzaGruppo);
            writer.TestoInRiquadro(QRectF(writer.MargineSinistro(), y, larghezzaTesto, 0),
                                   QStringLiteral("Reparto : ") + r.reparto);
            y += altezzaGruppo;
            repartoPrima = r.idReparto;
            mansionePrima = -1;
        }
        if (r.idMansione != mansionePrima) {
            spazio(2 * altezzaGruppo);
            y += writer.TestoInRiquadro(QRectF(writer.MargineSinistro() + 0.4, y, larghezzaTesto - 0.4, 0),
                                        QStringLiteral("Mansione : ") + r.mansione);
            mansionePrima = r.idMansione;
        }
        writer.ImpostaCarattere(corpo);
        const QString testi[] = {r.rischio, r.esame, r.periodicita};
        qreal altezza = writer.AltezzaRiga();
        // The tallest cell sets the height: a risk wrapped on three lines beside a one-line exam
        // takes three. Starting from one line keeps the row from collapsing when the texts are
        // empty.
        for (int c = 0; c < 3; ++c)
            altezza = qMax(altezza, writer.SpezzaInRighe(testi[c], kColonneProtocollo[c].larghezza).size() * writer.AltezzaRiga());
        spazio(altezza);
        // The grey rule opens a new risk: its exam lines carry no risk text, so they follow
        // without a rule.
        if (!r.rischio.isEmpty()) {
            writer.ImpostaPenna(Qt::gray, 0);
            writer.Linea(kColonneProtocollo[0].x, y, writer.BordoDestro(), y);
        }
        for (int c = 0; c < 3; ++c)
            writer.TestoInRiquadro(QRectF(kColonneProtocollo[c].x, y, kColonneProtocollo[c].larghezza, 0), testi[c]);
        y += altezza;
    }
    writer.Termina();
}
