#include "practice/planner/Appuntamenti.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/archivi/Transazione.h"
#include "practice/planner/ArchivioAppuntamento.h"
#include "platform/SqliteItaliano.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {
// "yyyy-MM-dd HH:mm:ss" read by hand: QDateTime::fromString with a format
// costs more than the rest of a search's row. Anything else goes the
// archives' usual way.
QDateTime dataOra(const QVariant &valore)
{
    const QString t = valore.toString();
    auto cifre = [&t](int da, int n, int *v) {
        int r = 0;
        for (int i = da; i < da + n; ++i) {
            const QChar c = t.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            r = r * 10 + (c.unicode() - '0');
        }
        *v = r;
        return true;
    };
    int a, me, g, o, mi, se;
    if (t.size() == 19 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-') && t.at(10) == QLatin1Char(' ')
        && t.at(13) == QLatin1Char(':') && t.at(16) == QLatin1Char(':') && cifre(0, 4, &a) && cifre(5, 2, &me)
        && cifre(8, 2, &g) && cifre(11, 2, &o) && cifre(14, 2, &mi) && cifre(17, 2, &se)) {
        const QDate d(a, me, g);
        const QTime h(o, mi, se);
        if (d.isValid() && h.isValid())
            return QDateTime(d, h);
    }
    return LeggiDataOraSql(valore);
}

// The editor keeps appointments within a day; a week of margin before the
// range still finds older rows that ran longer, and keeps the read on the
// (IDRisorsa, Inizio) index.
constexpr int kGiorniMarginePrima = 7;
} // namespace

QString Appuntamenti::messaggioRisorsaConAppuntamenti()
{
    return QStringLiteral("Impossibile eliminare la risorsa: ha degli appuntamenti.");
}

QList<RisorsaAppuntamenti> Appuntamenti::risorse(QString *errore) const
{
    QList<RisorsaAppuntamenti> elenco;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT IDRisorsa, Nome, IDMedicoAssociato FROM RisorseAppuntamenti ORDER BY IDRisorsa"));
    if (QueryEseguita(q, errore))
        while (q.next())
            elenco << RisorsaAppuntamenti{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    return elenco;
}

bool Appuntamenti::assicuraRisorsa(QString *errore)
{
    Transazione t(m_db);
    if (!t.iniziaScrittura(errore))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM RisorseAppuntamenti"));
    if (!QueryEseguita(q, errore) || !q.next())
        return false;
    if (q.value(0).toInt() > 0)
        return t.conferma(errore);
    q.prepare(QStringLiteral("SELECT IDMedico FROM Medici ORDER BY IDMedico LIMIT 1"));
    if (!QueryEseguita(q, errore))
        return false;
    const QVariant medico = q.next() ? q.value(0) : QVariant(0);
    q.prepare(QStringLiteral("INSERT INTO RisorseAppuntamenti (Nome, IDMedicoAssociato) VALUES (:nome, :medico)"));
    q.bindValue(QStringLiteral(":nome"), QStringLiteral("Studio 1"));
    q.bindValue(QStringLiteral(":medico"), medico);
    if (!QueryEseguita(q, errore))
        return false;
    return t.conferma(errore);
}

namespace {
// The query's columns are IDAppuntamento and then ColonneAppuntamento(): the
// item keeps the whole row, for the check when it is moved or deleted.
AppuntamentoPlanner daRiga(const QSqlQuery &q)
{
    AppuntamentoPlanner a;
    a.idAppuntamento = q.value(0).toLongLong();
    a.inizio = dataOra(q.value(1));
    a.fine = dataOra(q.value(2));
    a.titolo = q.value(3).toString();
    a.testo = q.value(4).toString();
    a.idRisorsa = q.value(5).toInt();
    a.idTipo = q.value(7).toInt();
    a.flash = q.value(9).toInt() != 0;
    a.letta = RigaAppuntamentoLetta(q, 0);
    return a;
}
const QString kColonne = QStringLiteral("IDAppuntamento, ") + ColonneAppuntamento().join(QStringLiteral(", "));
} // namespace

QString Appuntamenti::messaggioCambiatoAltrove(const QString &titolo)
{
    return QStringLiteral("Impossibile modificare %1: dopo che il planner ne aveva letto i dati, un'altra postazione "
                          "li ha modificati o cancellati.\nNulla è stato salvato; il planner mostra ora gli appuntamenti "
                          "come sono nell'archivio.")
        .arg(NomeAppuntamento(titolo));
}

QList<AppuntamentoPlanner> Appuntamenti::nelPeriodo(const QDateTime &da, const QDateTime &a, const QList<int> &idRisorse,
                                                    QString *errore) const
{
    QList<AppuntamentoPlanner> elenco;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM Appuntamenti WHERE IDRisorsa = :risorsa AND Inizio >= :margine"
                             " AND Inizio < :a AND Fine > :da ORDER BY Inizio")
                  .arg(kColonne));
    // One indexed range per resource rather than an IN list the planner of
    // the query might not split.
    for (int risorsa : idRisorse) {
        q.bindValue(QStringLiteral(":risorsa"), risorsa);
        q.bindValue(QStringLiteral(":margine"), TestoDataOraSql(da.addDays(-kGiorniMarginePrima)));
        q.bindValue(QStringLiteral(":a"), TestoDataOraSql(a));
        q.bindValue(QStringLiteral(":da"), TestoDataOraSql(da));
        if (!QueryEseguita(q, errore))
            return {};
        while (q.next()) {
            AppuntamentoPlanner a = daRiga(q);
            // A new appointment whose editor is open in another program is
            // that editor's: not shown here, so neither opened, moved nor
            // deleted from here.
            if (!MarcaTrattenutaAltrove(a.letta.valore(QLatin1String(kColonnaDaConfermare)).toString()))
                elenco << std::move(a);
        }
    }
    return elenco;
}

std::optional<AppuntamentoPlanner> Appuntamenti::leggi(qint64 idAppuntamento, QString *errore) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM Appuntamenti WHERE IDAppuntamento = :id").arg(kColonne));
    q.bindValue(QStringLiteral(":id"), idAppuntamento);
    if (!QueryEseguita(q, errore) || !q.next())
        return std::nullopt;
    return daRiga(q);
}

namespace {
bool rigaMostrataLetta(const AppuntamentoPlanner &mostrato, QString *errore)
{
    if (!mostrato.letta.valori.isEmpty())
        return true;
    if (errore)
        *errore = QStringLiteral("L'appuntamento non è stato letto dall'archivio.");
    return false;
}
} // namespace

bool Appuntamenti::sposta(const AppuntamentoPlanner &mostrato, const DestinazionePlanner &dove, QString *errore,
                          bool *altrove)
{
    if (altrove)
        *altrove = false;
    if (!rigaMostrataLetta(mostrato, errore))
        return false;
    const RigaLetta &letta = mostrato.letta;
    // The alarm moves from the time read: the write below happens only while
    // the row still holds it.
    const QDateTime vecchioInizio = LeggiDataOraSql(letta.valore(QStringLiteral("Inizio")));
    const QVariant avvisoLetto = letta.valore(QStringLiteral("AvvertiInData"));
    const QDateTime avviso = LeggiDataOraSql(avvisoLetto);
    const QVariant nuovoAvviso = avviso.isValid() && vecchioInizio.isValid()
        ? QVariant(TestoDataOraSql(avviso.addSecs(vecchioInizio.secsTo(dove.inizio))))
        : avvisoLetto;
    Transazione t(m_db);
    if (!t.inizia(errore))
        return false;
    if (!t.aggiornaRiga(letta,
                        {{QStringLiteral("Inizio"), TestoDataOraSql(dove.inizio)},
                         {QStringLiteral("Fine"), TestoDataOraSql(dove.fine)},
                         {QStringLiteral("IDRisorsa"), dove.idRisorsa},
                         {QStringLiteral("AvvertiInData"), nuovoAvviso}},
                        errore)) {
        // Moved, changed or deleted by another workstation since the planner
        // read it: the user dragged something that is no longer as shown.
        if (t.modificataAltrove()) {
            if (altrove)
                *altrove = true;
            if (errore)
                *errore = messaggioCambiatoAltrove(mostrato.titolo);
        }
        return false;
    }
    return t.conferma(errore);
}

bool Appuntamenti::elimina(const AppuntamentoPlanner &mostrato, QString *errore, bool *altrove)
{
    if (altrove)
        *altrove = false;
    if (!rigaMostrataLetta(mostrato, errore))
        return false;
    RigaLetta letta = mostrato.letta;
    letta.descrizione = NomeAppuntamento(mostrato.titolo);
    Transazione t(m_db);
    if (!t.iniziaScrittura(errore))
        return false;
    // Checked again here, whatever the planner showed.
    bool trattenuto = false;
    if (!AppuntamentoTrattenuto(m_db, mostrato.idAppuntamento, t, &trattenuto, errore))
        return false;
    if (trattenuto) {
        if (altrove)
            *altrove = true;
        return false;
    }
    if (!t.cancellaRiga(letta, errore)) {
        if (t.modificataAltrove()) {
            if (altrove)
                *altrove = true;
            if (errore)
                *errore = MessaggioEliminazioneAltrove(letta);
        }
        return false;
    }
    return t.conferma(errore);
}

QList<RisultatoCerca> Appuntamenti::cerca(const QString &inizioNome, QString *errore) const
{
    // The comparison ignores case and accents, so no index can answer it
    // whole. A name that matches begins with the typed first letter in
    // either case (lower() folds ASCII letters) or with a letter beyond
    // ASCII (an accented capital, which lower() leaves as it is): two index
    // ranges that hold every match, which the comparison then sifts.
    const QString selezione = QStringLiteral(
        "SELECT a.IDAppuntamento, a.Titolo, a.Inizio, a.Fine, a.Testo, a.IDRisorsa, r.Nome, a.%1"
        " FROM Appuntamenti a JOIN RisorseAppuntamenti r ON a.IDRisorsa = r.IDRisorsa WHERE ")
                                   .arg(QLatin1String(kColonnaDaConfermare));
    const QString confronto = QStringLiteral("a.Titolo LIKE :testo%1 ESCAPE '\\'");
    QChar prima;
    if (!inizioNome.isEmpty()) {
        const QString base = inizioNome.left(1).normalized(QString::NormalizationForm_D);
        prima = base.isEmpty() ? QChar() : base.at(0).toLower();
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!prima.isNull() && prima.unicode() < 0x80) {
        q.prepare(selezione + QStringLiteral("lower(a.Titolo) >= :da AND lower(a.Titolo) < :a AND ") + confronto.arg(1)
                  + QStringLiteral(" UNION ALL ") + selezione + QStringLiteral("lower(a.Titolo) >= :oltre AND ")
                  + confronto.arg(2));
        q.bindValue(QStringLiteral(":da"), QString(prima));
        q.bindValue(QStringLiteral(":a"), QString(QChar(prima.unicode() + 1)));
        q.bindValue(QStringLiteral(":oltre"), QString(QChar(0x80)));
        q.bindValue(QStringLiteral(":testo2"), EscapeLike(inizioNome) + QLatin1Char('%'));
    } else {
        q.prepare(selezione + confronto.arg(1));
    }
    q.bindValue(QStringLiteral(":testo1"), EscapeLike(inizioNome) + QLatin1Char('%'));
    QList<RisultatoCerca> elenco;
    if (QueryEseguita(q, errore))
        while (q.next())
            // Not one another program's editor holds, as the planner shows it.
            if (q.value(7).isNull() || !MarcaTrattenutaAltrove(q.value(7).toString()))
                elenco << RisultatoCerca{q.value(0).toLongLong(), q.value(1).toString(), dataOra(q.value(2)),
                                         dataOra(q.value(3)), q.value(4).toString(), q.value(5).toInt(),
                                         q.value(6).toString()};
    // Newest first, sorted here: an ORDER BY would tempt SQLite to walk the
    // start's index over the whole table instead of the two ranges.
    std::sort(elenco.begin(), elenco.end(), [](const RisultatoCerca &x, const RisultatoCerca &y) {
        if (x.inizio != y.inizio)
            return x.inizio > y.inizio;
        return x.idAppuntamento > y.idAppuntamento;
    });
    return elenco;
}

bool Appuntamenti::risorsaHaAppuntamenti(int idRisorsa, QString *errore) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM Appuntamenti WHERE IDRisorsa = :id LIMIT 1"));
    q.bindValue(QStringLiteral(":id"), idRisorsa);
    return QueryEseguita(q, errore) && q.next();
}

bool Appuntamenti::salvaRisorse(const QList<RisorsaAppuntamenti> &risorse, const QList<int> &eliminate, QString *errore)
{
    Transazione t(m_db);
    if (!t.iniziaScrittura(errore))
        return false;
    QSqlQuery q(m_db);
    for (int id : eliminate) {
        QString causa;
        if (risorsaHaAppuntamenti(id, &causa))
            return t.fallisci(messaggioRisorsaConAppuntamenti(), errore);
        if (!causa.isEmpty())
            return t.fallisci(causa, errore);
        q.prepare(QStringLiteral("DELETE FROM RisorseAppuntamenti WHERE IDRisorsa = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        if (!QueryEseguita(q, errore))
            return false;
    }
    for (const RisorsaAppuntamenti &r : risorse) {
        if (r.idRisorsa > 0) {
            q.prepare(QStringLiteral("UPDATE RisorseAppuntamenti SET Nome = :nome, IDMedicoAssociato = :medico"
                                     " WHERE IDRisorsa = :id"));
            q.bindValue(QStringLiteral(":id"), r.idRisorsa);
        } else {
            q.prepare(QStringLiteral("INSERT INTO RisorseAppuntamenti (Nome, IDMedicoAssociato) VALUES (:nome, :medico)"));
        }
        q.bindValue(QStringLiteral(":nome"), r.nome);
        q.bindValue(QStringLiteral(":medico"), r.idMedicoAssociato);
        if (!QueryEseguita(q, errore))
            return false;
    }
    return t.conferma(errore);
}

QList<QPair<int, QString>> Appuntamenti::medici(QString *errore) const
{
    QList<QPair<int, QString>> elenco;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT IDMedico, COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '') FROM Medici ORDER BY IDMedico"));
    if (QueryEseguita(q, errore))
        while (q.next())
            elenco.append({q.value(0).toInt(), q.value(1).toString()});
    return elenco;
}
