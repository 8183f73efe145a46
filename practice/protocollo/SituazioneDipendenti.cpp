/*
 * Works out when each employee of a company was last visited and is next due, then prints the
 * result as a table or as cards. Carica runs three queries in turn (employees, latest judgement,
 * who has any visit), joins them in memory by patient id, then derives the next visit from the job
 * role's periodicity and sorts. The Testo methods turn the dates into words, and valori puts one
 * employee's texts in the order both printouts index by. The printouts take the list as given and
 * neither reload nor reorder it.
 */
#include "practice/protocollo/SituazioneDipendenti.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Orologio.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

struct PeriodicitaLetta {
    int id = 0;
    int mesi = 0;
};

// Trimming removes the joining space when either part is empty.
QString unisci(const QString &nome, const QString &cognome)
{
    return (nome + QLatin1Char(' ') + cognome).trimmed();
}

} // namespace

// The date is null without a periodicity (id 0 or less) or a last visit. With 12 months,
// 15/03/2024 gives 15/03/2025; the result is not compared with today, so it may lie in the past.
QDate SituazioneDipendenti::ProssimaVisita(const QDate &ultimaVisita, int idPeriodicita, int mesi)
{
    // An employee never visited has no date to count from.
    if (idPeriodicita <= 0 || !ultimaVisita.isValid())
        return QDate();
    // Same day of the month; 31/01 plus one month is the end of February.
    return ultimaVisita.addMonths(mesi);
}

// Only code 2 shows the prescriptions, after its prefix; null, non-numeric and unlisted codes give
// an empty text.
QString SituazioneDipendenti::Giudizio(const QVariant &idIdoneita, const QString &prescrizioni)
{
    bool ok = false;
    const int id = idIdoneita.toInt(&ok);
    if (!ok || idIdoneita.isNull())
        return QString();
    switch (id) {
    case 1:
        return QStringLiteral("Idoneo");
    case 2:
        return QStringLiteral("Id. pres. : ") + prescrizioni;
    case 3:
        return QStringLiteral("In sospeso");
    default:
        return QString();
    }
}

// Carica applies this cut while loading, so the stored text is already the short one; a shorter
// description stays whole.
QString SituazioneDipendenti::Periodicita(const QString &descrizione)
{
    return descrizione.left(kCaratteriPeriodicitaDipendente);
}

QString SituazioneDipendenti::TestoUltimaVisita(const DipendenteSituazione &d)
{
    return d.maiVisitato ? QStringLiteral("Nessuna") : FormattaData(d.dataUltimaVisita);
}

// Carica sets today as the next visit of someone never visited, which places the row among the
// dated ones; the text shown is "Subito" instead.
QString SituazioneDipendenti::TestoProssimaVisita(const DipendenteSituazione &d)
{
    return d.maiVisitato ? QStringLiteral("Subito") : FormattaData(d.dataProssimaVisita);
}

QString SituazioneDipendenti::Titolo(const QString &ragioneSociale)
{
    return QStringLiteral("Situzione Dipendenti dell'azienda ") + ragioneSociale;
}

// Works on a local list and hands it over only at the end, so after a failure the object holds no
// employees rather than half-computed ones.
bool SituazioneDipendenti::Carica(const QSqlDatabase &db, int idAzienda, QString *errore)
{
    m_dipendenti.clear();
    QList<DipendenteSituazione> dipendenti;
    QHash<int, int> posizione; // IDPaziente -> index in dipendenti
    QList<QDate> primeDate;    // by index: the date of last visit the new row got
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral(
                "SELECT Pazienti.IDPaziente, Pazienti.Nome, Pazienti.Cognome, Pazienti.DataUltimaVisita,"
                " Reparti.Descrizione, MansioniReparti.IDMansione, MansioniReparti.Descrizione,"
                " Pazienti.DataUltimaVisitaIniziale"
                " FROM Aziende, Reparti, MansioniReparti, Anagrafica AS Pazienti"
                " WHERE Pazienti.IDAzienda = :azienda AND Pazienti.IDAzienda = Aziende.IDAzienda"
                " AND Pazienti.IDReparto = Reparti.IDReparto AND Pazienti.IDMansione = MansioniReparti.IDMansione"
                " AND MansioniReparti.IDReparto = Reparti.IDReparto"
                " ORDER BY Pazienti.DataUltimaVisita, Pazienti.IDPaziente")))
            return QueryFallita(q, errore);
        q.bindValue(QStringLiteral(":azienda"), idAzienda);
        if (!q.exec())
            return QueryFallita(q, errore);
        while (q.next()) {
            DipendenteSituazione d;
            d.idPaziente = q.value(0).toInt();
            d.nome = unisci(q.value(1).toString(), q.value(2).toString());
            d.dataUltimaVisita = LeggiDataSql(q.value(3));
            d.reparto = q.value(4).toString();
            d.idMansione = q.value(5).toInt();
            d.mansione = q.value(6).toString();
            // posizione and primeDate both rely on the index in dipendenti, so nothing may be
            // sorted or removed until the last loop has used them.
            posizione.insert(d.idPaziente, int(dipendenti.size()));
            dipendenti.append(d);
            primeDate.append(LeggiDataSql(q.value(7)));
        }
        if (q.lastError().isValid())
            return QueryFallita(q, errore);
    }

    // The visits of all the company's patients that have a periodicity row,
    // newest first for each: the first one met is the one shown. Visits on
    // the same day go by the order they were entered.
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral(
                "SELECT Visite.IDPaziente, Visite.IDIdoneita, Visite.IdoneitaPrescrizioni, PeriodicitaEsami.Descrizione"
                " FROM Anagrafica AS Pazienti, Visite, PeriodicitaEsami"
                " WHERE Pazienti.IDAzienda = :azienda AND Visite.IDPaziente = Pazienti.IDPaziente"
                " AND PeriodicitaEsami.IDPeriodicita = Visite.IDPeriodicitaVisita"
                " ORDER BY Visite.IDPaziente, Visite.DataVisita DESC, Visite.IDVisita DESC")))
            return QueryFallita(q, errore);
        q.bindValue(QStringLiteral(":azienda"), idAzienda);
        if (!q.exec())
            return QueryFallita(q, errore);
        int ultimo = 0;
        bool primo = true;
        while (q.next()) {
            const int idPaziente = q.value(0).toInt();
            // Rows come grouped by patient, newest visit first: for patients 7, 7, 9 the first and
            // third rows are used. primo keeps the initial 0 in ultimo from being taken for a
            // patient.
            if (!primo && idPaziente == ultimo)
                continue;
            primo = false;
            ultimo = idPaziente;
            const auto i = posizione.constFind(idPaziente);
            // The visits query does not ask for a department and job role, so it can return
            // patients that the first query left out.
            if (i == posizione.constEnd())
                continue;
            DipendenteSituazione &d = dipendenti[*i];
            d.periodicita = Periodicita(q.value(3).toString());
            d.giudizio = Giudizio(q.value(1), q.value(2).toString());
        }
        if (q.lastError().isValid())
            return QueryFallita(q, errore);
    }

    // Who has been visited at all, whatever the visit's periodicity: a new
    // registry row takes today as its last visit, which would make a new
    // hire look covered for months. A date typed over that one in the
    // registry is a visit all the same: one made before the program kept
    // the visits.
    QSet<int> visitati;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT DISTINCT Visite.IDPaziente FROM Anagrafica AS Pazienti, Visite"
                                      " WHERE Pazienti.IDAzienda = :azienda AND Visite.IDPaziente = Pazienti.IDPaziente")))
            return QueryFallita(q, errore);
        q.bindValue(QStringLiteral(":azienda"), idAzienda);
        if (!q.exec())
            return QueryFallita(q, errore);
        while (q.next())
            visitati.insert(q.value(0).toInt());
        if (q.lastError().isValid())
            return QueryFallita(q, errore);
    }

    const QDate oggi = Oggi();
    QHash<int, PeriodicitaLetta> periodicita;
    for (qsizetype i = 0; i < dipendenti.size(); ++i) {
        DipendenteSituazione &d = dipendenti[i];
        // Someone with no visits whose last date still equals the initial one, say both 10/03,
        // counts as never visited: the date is dropped and the next visit is today. If the last
        // date has become 05/01, it is kept and the next visit is counted from it. A recorded
        // visit settles the matter whatever the dates.
        if (!visitati.contains(d.idPaziente)
            && (!d.dataUltimaVisita.isValid() || d.dataUltimaVisita == primeDate.at(i))) {
            d.maiVisitato = true;
            d.dataUltimaVisita = QDate();
            d.dataProssimaVisita = oggi;
            continue;
        }
        // One look-up per job role, kept for the colleagues who share it. With no data module the
        // id stays 0, and ProssimaVisita returns no date.
        auto p = periodicita.constFind(d.idMansione);
        if (p == periodicita.constEnd()) {
            PeriodicitaLetta letta;
            QString descrizione;
            if (frmDatiStile && !frmDatiStile->PeriodicitaMansione(d.idMansione, letta.id, letta.mesi, descrizione, errore))
                return false;
            p = periodicita.insert(d.idMansione, letta);
        }
        d.dataProssimaVisita = ProssimaVisita(d.dataUltimaVisita, p->id, p->mesi);
    }

    // Latest next visit first; those without one at the end, each group in
    // the order of their last visit.
    std::stable_sort(dipendenti.begin(), dipendenti.end(),
                     [](const DipendenteSituazione &a, const DipendenteSituazione &b) {
                         // With today at 10/03, the order is 01/09, 10/03 (never visited), 05/01
                         // (overdue), then the rows with no date. Two null dates compare as equal,
                         // so the stable sort leaves them in the query's order.
                         if (a.dataProssimaVisita.isValid() != b.dataProssimaVisita.isValid())
                             return a.dataProssimaVisita.isValid();
                         return a.dataProssimaVisita > b.dataProssimaVisita;
                     });
    m_dipendenti = std::move(dipendenti);
    return true;
}

// ---- Printouts -----------------------------------------------------------------

namespace {

struct ColonnaDipendenti {
    const char *titolo;
    qreal larghezza;
};
const ColonnaDipendenti kColonneTabella[] = {
    {"Dipendente", 4.5}, {"Reparto", 3.5},  {"Mansione", 3.8},      {"Ultima Visita", 2.4},
    {"Periodicità", 3.0}, {"Giudizio", 7.5}, {"Pross. Visita", 2.4},
};

// The printouts match these texts to kColonneTabella and kEtichette by index, so the three must
// keep the same seven entries in the same order.
QStringList valori(const DipendenteSituazione &d)
{
    return {d.nome,
            d.reparto,
            d.mansione,
            SituazioneDipendenti::TestoUltimaVisita(d),
            d.periodicita,
            d.giudizio,
            SituazioneDipendenti::TestoProssimaVisita(d)};
}

void iniziaStampa(const QString &titolo, TReportWriter &writer)
{
    writer.ImpostaTitolo(titolo);
    writer.ImpostaOrientamento(QPageLayout::Landscape);
    writer.ImpostaMargini(1.0, 1.0, 1.2, 1.2);
    writer.Inizia();
}

// The title at the top of the page; returns where the page goes on.
qreal testataPagina(const QString &titolo, TReportWriter &writer)
{
    writer.ImpostaCarattere(CarattereReport{QStringLiteral("Times New Roman"), 13, true});
    // The title is placed by its baseline, hence the ascent before it and the descent after it.
    // Its font stays current on return, so callers must set their own.
    const qreal y = writer.MargineAlto() + writer.Ascendente();
    writer.Testo(writer.LarghezzaPagina() / 2, y, titolo, AllineamentoTesto::Centro);
    return y + writer.Discendente() + 0.4;
}

} // namespace

void DisegnaTabellaDipendenti(const QString &titolo, const QList<DipendenteSituazione> &dipendenti,
                              TReportWriter &writer)
{
    iniziaStampa(titolo, writer);
    const CarattereReport intestazione{QStringLiteral("Arial"), 9, true};
    const CarattereReport corpo{QStringLiteral("Arial"), 8};
    qreal y = 0;
    const auto testata = [&] {
        y = testataPagina(titolo, writer);
        writer.ImpostaCarattere(intestazione);
        y += writer.Ascendente();
        qreal x = writer.MargineSinistro();
        for (const ColonnaDipendenti &c : kColonneTabella) {
            writer.Testo(x, y, QString::fromUtf8(c.titolo));
            x += c.larghezza;
        }
        writer.ImpostaPenna(Qt::black, 0);
        y += writer.Discendente() + 0.05;
        writer.Linea(writer.MargineSinistro(), y, writer.BordoDestro(), y);
        y += 0.1;
    };
    testata();
    writer.ImpostaCarattere(corpo);
    for (const DipendenteSituazione &d : dipendenti) {
        const QStringList testi = valori(d);
        int righe = 1;
        // Measured with the same font and width as the drawing below, 0.15 short of the column to
        // keep neighbouring cells apart; if the two differed, the height would not match the text.
        for (int c = 0; c < testi.size(); ++c)
            righe = qMax(righe, int(writer.SpezzaInRighe(testi[c], kColonneTabella[c].larghezza - 0.15).size()));
        const qreal altezza = righe * writer.AltezzaRiga();
        if (y + altezza > writer.Fondo()) {
            writer.NuovaPagina();
            testata();
            // testata leaves the bold heading font set, and the row was measured in corpo.
            writer.ImpostaCarattere(corpo);
        }
        qreal x = writer.MargineSinistro();
        for (int c = 0; c < testi.size(); ++c) {
            writer.TestoInRiquadro(QRectF(x, y, kColonneTabella[c].larghezza - 0.15, 0), testi[c]);
            x += kColonneTabella[c].larghezza;
        }
        y += altezza;
    }
    writer.Termina();
}

void DisegnaSchedeDipendenti(const QString &titolo, const QList<DipendenteSituazione> &dipendenti,
                             TReportWriter &writer)
{
    iniziaStampa(titolo, writer);
    const CarattereReport etichetta{QStringLiteral("Arial"), 8, true};
    const CarattereReport corpo{QStringLiteral("Arial"), 8};
    static const char *const kEtichette[] = {"Nominativo", "Reparto", "Mansione", "Ultima Visita",
                                             "Periodicità", "Giudizio", "Prossima Visita"};
    constexpr int kPerRiga = 3;
    constexpr qreal kSpazio = 0.4;
    constexpr qreal kInterno = 0.2;
    constexpr qreal kEtichetta = 2.6;
    // Three cards share the width left after two gaps: of 27.2 usable, 27.2 - 0.8 = 26.4 gives
    // cards of 8.8. The value column then gets 8.8 - 0.4 - 2.6 = 5.8.
    const qreal larghezzaScheda =
        (writer.BordoDestro() - writer.MargineSinistro() - (kPerRiga - 1) * kSpazio) / kPerRiga;
    const qreal larghezzaValore = larghezzaScheda - 2 * kInterno - kEtichetta;

    qreal y = testataPagina(titolo, writer);
    writer.ImpostaCarattere(corpo);
    const qreal passo = writer.AltezzaRiga();
    // Seven employees make rows starting at 0, 3 and 6, the last with a single card; an empty list
    // prints the title alone.
    for (int inizio = 0; inizio < dipendenti.size(); inizio += kPerRiga) {
        const int fine = qMin(int(dipendenti.size()), inizio + kPerRiga);
        // A row of cards is as tall as its tallest card.
        qreal altezza = 0;
        for (int i = inizio; i < fine; ++i) {
            int righe = 0;
            // An empty value still takes a line, as its label is printed all the same; a card is
            // thus at least seven lines tall.
            for (const QString &t : valori(dipendenti[i]))
                righe += qMax(1, int(writer.SpezzaInRighe(t, larghezzaValore).size()));
            altezza = qMax(altezza, righe * passo + 2 * kInterno);
        }
        // The second condition holds back the break when the row is the first on its page: one too
        // tall for a whole page would otherwise leave a page with only the title.
        if (y + altezza > writer.Fondo() && y > writer.MargineAlto() + 2) {
            writer.NuovaPagina();
            y = testataPagina(titolo, writer);
        }
        for (int i = inizio; i < fine; ++i) {
            const qreal x = writer.MargineSinistro() + (i - inizio) * (larghezzaScheda + kSpazio);
            writer.ImpostaPenna(Qt::black, 0);
            writer.ImpostaRiempimento(QColor());
            writer.Rettangolo(x, y, x + larghezzaScheda, y + altezza);
            qreal yy = y + kInterno;
            const QStringList testi = valori(dipendenti[i]);
            for (int r = 0; r < testi.size(); ++r) {
                writer.ImpostaCarattere(etichetta);
                writer.Testo(x + kInterno, yy + writer.Ascendente(), QString::fromUtf8(kEtichette[r]));
                writer.ImpostaCarattere(corpo);
                writer.TestoInRiquadro(QRectF(x + kInterno + kEtichetta, yy, larghezzaValore, 0), testi[r]);
                // Must count lines as the height above did, or the values would drift out of the
                // frame. The font left set here, corpo, is also the one the next row of cards is
                // measured in.
                yy += qMax(1, int(writer.SpezzaInRighe(testi[r], larghezzaValore).size())) * passo;
            }
        }
        y += altezza + kSpazio;
    }
    writer.Termina();
}
