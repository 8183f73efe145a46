#include "practice/planner/PromemoriaAppuntamenti.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "practice/planner/ArchivioAppuntamento.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

// How the messages name a reminder: "l'avviso dell'appuntamento «Rossi Mario»".
QString descrizioneAvvisoLetto(const QString &titolo)
{
    const QString nome = titolo.trimmed();
    return nome.isEmpty() ? QStringLiteral("l'avviso dell'appuntamento")
                          : QStringLiteral("l'avviso dell'appuntamento «%1»").arg(nome);
}

// "Not postponed" is NULL: SQLite ranks any text above every number and
// every text above '', so '' or 0 would read as a moment long past.
QVariant nonPosposto()
{
    return QVariant(QMetaType(QMetaType::QString));
}

} // namespace

bool LeggiAvvisiDovuti(const QSqlDatabase &db, const QDateTime &adesso, QList<AvvisoDovuto> &avvisi, QString *errore)
{
    avvisi.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Two plain comparisons joined by OR, so that an index on each column
    // can answer its half without reading the whole table. The few rows are
    // put in order here: an ORDER BY would tempt SQLite to walk the whole
    // table along the index on Inizio.
    // The whole row, kept for the check when the reminder is postponed or
    // cleared.
    q.prepare(QStringLiteral("SELECT IDAppuntamento, %1 FROM Appuntamenti"
                             " WHERE (AvvertiInData <= :adesso AND Promemoria <> 0)"
                             " OR AvvertiInDataPosposta < :adesso2")
                  .arg(ColonneAppuntamento().join(QStringLiteral(", "))));
    const QString ora = TestoDataOraSql(adesso);
    q.bindValue(QStringLiteral(":adesso"), ora);
    q.bindValue(QStringLiteral(":adesso2"), ora);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next()) {
        AvvisoDovuto a;
        a.Letta = RigaAppuntamentoLetta(q, 0);
        a.IDAppuntamento = q.value(0).toLongLong();
        a.Titolo = a.Letta.valore(QStringLiteral("Titolo")).toString();
        a.Inizio = LeggiDataOraSql(a.Letta.valore(QStringLiteral("Inizio")));
        a.Scadenza = TfrmDatiStile::TestoScadenza(a.Inizio, adesso);
        a.Letta.descrizione = descrizioneAvvisoLetto(a.Titolo);
        avvisi << a;
    }
    std::sort(avvisi.begin(), avvisi.end(), [](const AvvisoDovuto &x, const AvvisoDovuto &y) {
        return x.Inizio != y.Inizio ? x.Inizio < y.Inizio : x.IDAppuntamento < y.IDAppuntamento;
    });
    return true;
}

namespace {
// Writes the same two reminder columns into each row read, all of them or
// none: a row changed elsewhere since refuses the lot, and *cambiato is its
// index (-1 for any other failure).
bool scriviAvvisiLetti(const QSqlDatabase &db, const QList<AvvisoDovuto> &avvisi, const QVariant &posposta,
                       int *cambiato, QString *errore)
{
    *cambiato = -1;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    for (int i = 0; i < avvisi.size(); ++i)
        if (!t.aggiornaRiga(avvisi.at(i).Letta,
                            {{QStringLiteral("Promemoria"), 0}, {QStringLiteral("AvvertiInDataPosposta"), posposta}},
                            errore)) {
            if (t.modificataAltrove())
                *cambiato = i;
            return false;
        }
    return t.conferma(errore);
}
} // namespace

QString MessaggioPosponiAltrove(const AvvisoDovuto &avviso)
{
    return QStringLiteral("Impossibile posporre %1: dopo che questa finestra ne aveva letto i dati, un'altra "
                          "postazione li ha modificati o cancellati.\nNulla è stato salvato; l'elenco mostra ora gli "
                          "avvisi come sono nell'archivio.")
        .arg(avviso.Letta.descrizione);
}

bool PosponiAvviso(const QSqlDatabase &db, const AvvisoDovuto &avviso, const QDateTime &quando, bool *altrove,
                   QString *errore)
{
    int cambiato = -1;
    const bool scritto = scriviAvvisiLetti(db, {avviso}, TestoDataOraSql(quando), &cambiato, errore);
    *altrove = cambiato >= 0;
    if (*altrove && errore)
        *errore = MessaggioPosponiAltrove(avviso);
    return scritto;
}

bool EliminaAvvisi(const QSqlDatabase &db, const QList<AvvisoDovuto> &avvisi, bool *altrove, QString *errore)
{
    int cambiato = -1;
    const bool scritto = scriviAvvisiLetti(db, avvisi, nonPosposto(), &cambiato, errore);
    *altrove = cambiato >= 0;
    if (*altrove && errore)
        *errore = MessaggioEliminazioneAltrove(avvisi.at(cambiato).Letta);
    return scritto;
}

QDateTime MomentoPosposto(const QDateTime &adesso, int quanti, const QString &unita)
{
    if (unita == QLatin1String("Ore"))
        return adesso.addSecs(qint64(quanti) * 3600);
    if (unita == QLatin1String("Giorni"))
        return adesso.addDays(quanti);
    return adesso.addSecs(qint64(quanti) * 60);
}
