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

// Kinds of assistance of a patient.
const int kTipoSSN = 1;
const int kTipoLiberaProfessione = 2;

const QString kNominativo = QStringLiteral("COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '')");

const QString kBase = QStringLiteral(
    "SELECT IDPaziente, %1 AS Nominativo, data_nascita AS eta, ASL_codice_fiscale, IDTipoAssistenza, IDMedico,"
    " deceduto, ASL_Revoca,"
    " TRIM(COALESCE(Residenza_indirizzo, '') || ' ' || COALESCE(Residenza_numero, '')) AS Indirizzo"
    " FROM Anagrafica").arg(kNominativo);

// By surname, then first name, in Italian order: the folded keys sort as
// the names compare, ignoring case and accents; the id keeps homonyms in a
// stable order. This is the order of the index on the keys, so the first
// rows come without sorting the archive, and a search by tax code sorts only
// the few rows its own index finds.
const QString kOrdine = QStringLiteral(" ORDER BY ChiaveCognome, ChiaveNome, IDPaziente");

// The birth date as compared: the day only, whatever time may follow it.
const QString kNascita = QStringLiteral("substr(data_nascita, 1, 10)");

// The first key after every key that begins with inizio (folded, without
// accents): the last character moved on by one.
QString finePrefisso(const QString &inizio)
{
    const QChar ultimo = inizio.back();
    if (ultimo.unicode() < 0xFFFF)
        return inizio.chopped(1) + QChar(ushort(ultimo.unicode() + 1));
    return inizio + QChar(0xFFFF);
}

QDate leggiNascita(const QVariant &valore)
{
    const QString testo = valore.toString().left(10);
    return QDate::fromString(testo, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ---- Rules ---------------------------------------------------------------------

int LimiteEta(const QString &testo)
{
    const QString t = TogliSpazi(testo);
    if (t.isEmpty() || !SoloNumeri(t))
        return -1;
    bool ok = false;
    const int anni = t.toInt(&ok);
    return ok && anni >= 0 ? anni : -1;
}

QueryPazienti CostruisciQueryPazienti(const FiltroPazienti &filtro, int idMedico, const QDate &oggi)
{
    QueryPazienti q;
    QStringList condizioni;
    const auto valore = [&q](const QString &nome, const QVariant &v) { q.valori.append({nome, v}); };

    if (filtro.seleziona) {
        QStringList caratteristiche;
        if (filtro.liberaProfessione) {
            caratteristiche << QStringLiteral("IDTipoAssistenza = :tipoLibera");
            valore(QStringLiteral(":tipoLibera"), kTipoLiberaProfessione);
        }
        if (filtro.assistitiSSN) {
            caratteristiche << QStringLiteral("IDTipoAssistenza = :tipoSSN");
            valore(QStringLiteral(":tipoSSN"), kTipoSSN);
        }
        if (filtro.cessataAssistenza)
            caratteristiche << QStringLiteral("ASL_Revoca <> 0");
        if (filtro.deceduti)
            caratteristiche << QStringLiteral("deceduto <> 0");
        if (filtro.propriaCompetenza) {
            caratteristiche << QStringLiteral("IDMedico = :idMedico");
            valore(QStringLiteral(":idMedico"), idMedico);
        }
        if (filtro.eta) {
            // Completed years: a patient is at least A once born on or before
            // today A years ago, at most B while born after today B+1 years ago.
            const int da = LimiteEta(filtro.etaDa);
            const int a = LimiteEta(filtro.etaA);
            if (da >= 0 || a >= 0)
                caratteristiche << QStringLiteral("COALESCE(data_nascita, '') <> ''");
            if (da >= 0) {
                caratteristiche << kNascita + QStringLiteral(" <= :nascitaFino");
                valore(QStringLiteral(":nascitaFino"), oggi.addYears(-da).toString(QStringLiteral("yyyy-MM-dd")));
            }
            if (a >= 0) {
                caratteristiche << kNascita + QStringLiteral(" > :nascitaDopo");
                valore(QStringLiteral(":nascitaDopo"), oggi.addYears(-(a + 1)).toString(QStringLiteral("yyyy-MM-dd")));
            }
        }
        // Characteristics chosen but none given: nobody has them, whatever
        // is searched.
        if (caratteristiche.isEmpty()) {
            q.vuota = true;
            q.valori.clear();
            q.sql = kBase + QStringLiteral(" WHERE 1 = 0") + kOrdine;
            return q;
        }
        condizioni << caratteristiche;
    }

    if (!filtro.testo.trimmed().isEmpty()) {
        const bool perCodice = filtro.campo == FiltroPazienti::CodiceFiscale;
        // The rows are found as a range of the indexed key, so that the
        // archive reads only them: the keys that begin with "ros" lie from
        // "ros" to "rot". A name with a blank ("Rossi M") spans surname and
        // first name: the range of the surname ("rossi") narrows, the
        // pattern decides.
        const QString chiave = ChiaveConfrontoItaliana(filtro.testo);
        const QString inizio = perCodice ? chiave : chiave.section(QLatin1Char(' '), 0, 0);
        const QString colonna = perCodice ? QStringLiteral("ChiaveCodiceFiscale") : QStringLiteral("ChiaveCognome");
        if (perCodice && chiave.size() <= 3) {
            // Up to three letters of a tax code (the surname's) match
            // thousands of patients: an index of each length gives them
            // already in name order, so the first rows come without reading
            // and sorting them all.
            condizioni << QStringLiteral("substr(ChiaveCodiceFiscale, 1, %1) = :iniziale").arg(chiave.size());
            valore(QStringLiteral(":iniziale"), chiave);
        } else if (!inizio.isEmpty()) {
            condizioni << colonna + QStringLiteral(" >= :cercaDa AND ") + colonna + QStringLiteral(" < :cercaA");
            valore(QStringLiteral(":cercaDa"), inizio);
            valore(QStringLiteral(":cercaA"), finePrefisso(inizio));
        }
        if (inizio.isEmpty() || inizio != chiave) {
            condizioni << QStringLiteral("(ChiaveCognome || ' ' || ChiaveNome) LIKE :cerca ESCAPE '\\'");
            valore(QStringLiteral(":cerca"), EscapeLike(chiave) + QLatin1Char('%'));
        }
    }

    q.sql = kBase;
    if (!condizioni.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    q.sql += kOrdine;
    return q;
}

bool QueryPazienti::esegui(QSqlQuery &query) const
{
    query.setForwardOnly(false);
    if (!query.prepare(sql))
        return false;
    for (const auto &[nome, v] : valori)
        query.bindValue(nome, v);
    return query.exec();
}

bool EliminaPaziente(QSqlDatabase db, const PazienteMostrato &paziente, QString *errore, bool *modificataAltrove)
{
    if (modificataAltrove)
        *modificataAltrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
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
    RigaLetta letta;
    letta.tabella = QStringLiteral("Anagrafica");
    letta.colonnaChiave = QStringLiteral("IDPaziente");
    letta.chiave = paziente.IDPaziente;
    letta.descrizione = QStringLiteral("il paziente «%1»").arg(paziente.Nominativo.trimmed());
    const auto uguale = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull() && a.toString() == b.toString();
    };
    bool comeMostrato = q.next();
    if (comeMostrato) {
        letta.valori = {{QStringLiteral("Cognome"), q.value(0)},
                        {QStringLiteral("Nome"), q.value(1)},
                        {QStringLiteral("data_nascita"), q.value(2)},
                        {QStringLiteral("ASL_codice_fiscale"), q.value(3)}};
        comeMostrato = q.value(4).toString() == paziente.Nominativo && uguale(q.value(2), paziente.DataNascita)
            && uguale(q.value(3), paziente.CodiceFiscale);
    }
    q.finish();
    const auto rifiutata = [&] {
        if (modificataAltrove)
            *modificataAltrove = true;
        if (errore)
            *errore = MessaggioEliminazioneAltrove(letta);
        return false;
    };
    if (!comeMostrato) {
        t.rifiutaRigaCambiata(letta, nullptr);
        return rifiutata();
    }

    // Every row of his goes, his own last and only while still as just
    // read: nothing written in between is lost.
    if (!EliminaRighePaziente(db, paziente.IDPaziente, t, errore, &letta))
        return t.modificataAltrove() ? rifiutata() : false;
    return t.conferma(errore);
}

QString ModelloPazienti::TestoEta(const QVariant &nascita, const QDate &oggi)
{
    const QDate data = leggiNascita(nascita);
    return data.isValid() ? QString::number(DifferenzaAnniCompiuti(data, oggi)) : QString();
}

QVariant ModelloPazienti::data(const QModelIndex &indice, int ruolo) const
{
    if (indice.column() == colEta && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole))
        return TestoEta(QSqlQueryModel::data(indice, Qt::DisplayRole), Oggi());
    if (indice.column() == colEta && ruolo == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QSqlQueryModel::data(indice, ruolo);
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
const ColonnaStampa kColonneStampa[] = {
    {"Nominativo", 1.5, 6.8, false, ModelloPazienti::colNominativo},
    {"Età", 9.3, 0.9, true, ModelloPazienti::colEta},
    {"Codice fiscale", 9.8, 3.9, false, ModelloPazienti::colCodiceFiscale},
    {"Indirizzo", 13.9, 5.6, false, ModelloPazienti::colIndirizzo},
};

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

void DisegnaElencoPazienti(QSqlQueryModel &modello, TReportWriter &writer)
{
    while (modello.canFetchMore())
        modello.fetchMore();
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
    const qreal altezzaTitolo = writer.AltezzaRiga();
    writer.ImpostaCarattere(corpo);
    const qreal altezzaRiga = writer.AltezzaRiga();
    const qreal inizioRighe = writer.MargineAlto() + altezzaTitolo + 0.4 + altezzaRiga + 0.3;
    const qreal fineRighe = writer.Fondo() - 1.0;
    const int perPagina = qMax(1, int((fineRighe - inizioRighe) / altezzaRiga));
    const int pagine = qMax(1, (righe + perPagina - 1) / perPagina);
    const QDate oggi = Oggi();

    for (int pagina = 1; pagina <= pagine; ++pagina) {
        if (pagina > 1)
            writer.NuovaPagina();
        writer.ImpostaCarattere(titolo);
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
