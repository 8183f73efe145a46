#include "core/pazienti/ElencoPazienti.h"
#include "core/routine/Common.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"

#include <QSqlQuery>

namespace {

// Kinds of assistance of a patient.
const int kTipoSSN = 1;
const int kTipoLiberaProfessione = 2;

const QString kNominativo = EspressioneNominativoPaziente();

const QString kBase = QStringLiteral(
    "SELECT IDPaziente, %1 AS Nominativo, data_nascita AS eta, ASL_codice_fiscale, IDTipoAssistenza, IDMedico,"
    " deceduto, ASL_Revoca,"
    " TRIM(COALESCE(Residenza_indirizzo, '') || ' ' || COALESCE(Residenza_numero, '')) AS Indirizzo,"
    " ChiaveCognome, ChiaveNome, IDPaziente"
    " FROM Anagrafica").arg(kNominativo);

// By surname, then first name, in Italian order: the folded keys sort as
// the names compare, ignoring case and accents; the id keeps homonyms in a
// stable order. This is the order of the index on the keys, so the first
// rows come without sorting the archive, and a search by tax code sorts only
// the few rows its own index finds.
const QStringList kOrdine = {QStringLiteral("ChiaveCognome"), QStringLiteral("ChiaveNome"), QStringLiteral("IDPaziente")};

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

QString EspressioneNominativoPaziente()
{
    return QStringLiteral("COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '')");
}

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
    q.elenco.selezione = kBase;
    q.elenco.ordine = kOrdine;
    QStringList &condizioni = q.elenco.condizioni;
    const auto valore = [&q](const QString &nome, const QVariant &v) { q.elenco.valori.append({nome, v}); };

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
            q.elenco.valori.clear();
            q.elenco.condizioni = {QStringLiteral("1 = 0")};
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

    return q;
}

QString ModelloPazienti::TestoEta(const QVariant &nascita, const QDate &oggi)
{
    const QDate data = leggiNascita(nascita);
    return data.isValid() ? QString::number(DifferenzaAnniCompiuti(data, oggi)) : QString();
}

QVariant ModelloPazienti::data(const QModelIndex &indice, int ruolo) const
{
    if (indice.column() == colEta && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole))
        return TestoEta(ModelloPaginato::data(indice, Qt::DisplayRole), Oggi());
    if (indice.column() == colEta && ruolo == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return ModelloPaginato::data(indice, ruolo);
}
