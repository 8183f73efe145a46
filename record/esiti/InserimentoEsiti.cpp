/*
 * Loads one outcome with its exam, laboratory values and reference ranges, derives from it how the
 * editor looks, parses typed numbers and writes everything back in one transaction. CaricaEsito
 * fills Valori and RigheValori in step, index by index, and SalvaEsito relies on that pairing, so
 * whatever adds or removes an entry in one must do so in the other. RigaGenerale and RigheValori
 * hold the rows as read; the save passes them to the transaction with the new values and brings
 * them up to date only after the commit. A value row with no valid IDEsitoLab is one still to be
 * inserted.
 */
#include "record/esiti/InserimentoEsiti.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// An invalid date becomes a null variant and is stored as NULL; leggiData turns NULL or blank text
// back into an invalid date.
QVariant dataSql(const QDate &data)
{
    return data.isValid() ? QVariant(data.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

QDate leggiData(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QDate();
    return LeggiDataOraSql(v).date();
}

QString erroreLettura(const QSqlQuery &q)
{
    return QStringLiteral("Impossibile leggere l'esito.\n") + q.lastError().text();
}

// A code absent from the catalogue is not an error: the function returns true and p has only its
// CodicePrestazione set, the other fields keeping their defaults. False means the query itself
// failed.
bool leggiEsame(const QSqlDatabase &db, qint64 codice, Prestazione &p, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID, Descrizione, TipoPrestazione, IDCategoria, TipoValore, IDUDM, IDGruppoEnumerativo"
                             " FROM Prestazioni WHERE CodicePrestazione = ?"));
    q.addBindValue(codice);
    if (!q.exec()) {
        *errore = erroreLettura(q);
        return false;
    }
    p.CodicePrestazione = codice;
    if (q.next()) {
        p.ID = q.value(0);
        p.Descrizione = q.value(1).toString();
        p.TipoPrestazione = q.value(2).toString();
        p.IDCategoria = q.value(3).toInt();
        p.TipoValore = q.value(4).toString();
        p.IDUDM = q.value(5);
        p.IDGruppoEnumerativo = q.value(6);
    }
    return true;
}

// Takes the ranges marked 'E' together with those of the patient's own sex, in IDValore order. Age
// is not filtered here: the limits are passed on as read, and they stay variants so that a null
// limit can be told from zero.
bool leggiRiferimenti(const QSqlDatabase &db, qint64 codice, bool maschio, QList<ValoreRiferimento> &valori,
                      QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT IDValore, Sesso, IDClasseEta, EtaMin, EtaMax, TipoIntervallo, ValoreMin, ValoreMax,"
                             " IDValoreEnumerativo, ValoreAltro FROM \"Valori di Riferimento\""
                             " WHERE CodicePrestazione = ? AND Sesso IN ('E', ?) ORDER BY IDValore"));
    q.addBindValue(codice);
    q.addBindValue(maschio ? QStringLiteral("M") : QStringLiteral("F"));
    if (!q.exec()) {
        *errore = erroreLettura(q);
        return false;
    }
    while (q.next()) {
        ValoreRiferimento v;
        v.IDValore = q.value(0);
        v.Sesso = q.value(1).toString();
        v.IDClasseEta = q.value(2).toInt();
        v.EtaMin = q.value(3);
        v.EtaMax = q.value(4);
        v.TipoIntervallo = q.value(5).toString();
        v.ValoreMin = q.value(6);
        v.ValoreMax = q.value(7);
        v.IDValoreEnumerativo = q.value(8).toInt();
        v.ValoreAltro = q.value(9).toString();
        valori.append(v);
    }
    return true;
}

// SalvaEsito writes columns by these same names, and rebuilds the kColonneValori set by hand for a
// row it has just inserted, so a column added here has to be added there too.
const QStringList kColonneGenerali{QStringLiteral("DataEsito"), QStringLiteral("DataEsecuzione"),
                                   QStringLiteral("EsitoNormale")};
const QStringList kColonneValori{QStringLiteral("ValoreNumerico"), QStringLiteral("IDValoreEnumerativo"),
                                 QStringLiteral("ValoreAltro")};

} // namespace

// Any other id, 0 included, falls into Altro.
CategoriaEsito CategoriaDaID(int idCategoria)
{
    if (idCategoria == 1)
        return CategoriaEsito::Laboratorio;
    if (idCategoria == 2)
        return CategoriaEsito::Strumentale;
    return CategoriaEsito::Altro;
}

bool SchedaEsito::Composto() const
{
    return Categoria == CategoriaEsito::Laboratorio && Esame.TipoPrestazione == QLatin1String("C");
}

// The keys of enumerativi pair a group with a value id; those of the wanted group are collected
// and sorted by value id. A null group gives an empty list instead of being read as group 0.
QList<QPair<int, QString>> SchedaEsito::ValoriEnumerativi(const QVariant &idGruppo) const
{
    QList<QPair<int, QString>> voci;
    if (idGruppo.isNull())
        return voci;
    const int gruppo = idGruppo.toInt();
    for (auto it = Liste.enumerativi.cbegin(); it != Liste.enumerativi.cend(); ++it)
        if (it.key().first == gruppo)
            voci.append({it.key().second, it.value()});
    std::sort(voci.begin(), voci.end());
    return voci;
}

// Sets only what differs from the defaults of AspettoEditor. A laboratory outcome gets either the
// composite or the single page, never both, and only the composite one shows rows: one for each
// value, up to kMaxRigheSottoesami.
AspettoEditor AspettoPerEsito(const SchedaEsito &esito, bool occupazionale)
{
    AspettoEditor a;
    a.DataEsecuzione = occupazionale;
    switch (esito.Categoria) {
    case CategoriaEsito::Laboratorio:
        a.PaginaComposta = esito.Composto();
        a.PaginaSingola = !a.PaginaComposta;
        a.PaginaMultimedia = true;
        a.TitoloMultimedia = QStringLiteral("Altri Elementi Multimediali");
        a.RigheVisibili = a.PaginaComposta ? std::min<int>(esito.Valori.size(), kMaxRigheSottoesami) : 0;
        break;
    case CategoriaEsito::Strumentale:
        a.PaginaMultimedia = true;
        a.TitoloMultimedia = QStringLiteral("Esiti Multimediali");
        a.DateSottoReferto = true;
        break;
    case CategoriaEsito::Altro:
        a.DateSottoReferto = true;
        a.AltezzaReferto = 350;
        break;
    }
    return a;
}

QDate DataEsitoIniziale(const QDate &salvata, const QDate &oggi)
{
    return salvata.isValid() ? salvata : oggi;
}

// Comma and point both count as the decimal separator: "12,5" gives 12.5, and "1.234" is read as
// 1.234, not as a thousand. "1.234,5" ends up with two points and is refused. *valore is written
// only when the result is Valido, and the pointer may be null.
LetturaNumero LeggiNumeroEsito(const QString &testo, double *valore)
{
    QString t = TogliSpazi(testo);
    if (t.isEmpty())
        return LetturaNumero::Vuoto;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Digits, one separator and a leading sign only: no thousands, no
    // exponent, nothing the user would not recognise as the value typed.
    static const QRegularExpression forma(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!forma.match(t).hasMatch())
        return LetturaNumero::NonValido;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return LetturaNumero::NonValido;
    if (valore)
        *valore = d;
    return LetturaNumero::Valido;
}

QString TestoNumeroEsito(const QVariant &valore)
{
    // Without this test a missing value would convert to 0 and be shown as a real result.
    if (valore.isNull() || valore.toString().trimmed().isEmpty())
        return QString();
    return TestoValoreNumerico(valore.toDouble());
}

// Returns -1 when either date is missing, which keeps 0 free as the true age of a patient under
// one year.
int EtaAllEsito(const PazienteEsito &paziente, const QDate &dataEsito)
{
    if (!dataEsito.isValid() || !paziente.DataNascita.isValid())
        return -1;
    return DifferenzaAnniCompiuti(paziente.DataNascita, dataEsito);
}

// False means a read failed, with the reason in *errore; an outcome that does not exist returns
// true with *trovato left false. The return value has to be checked first, because a failure while
// reading the laboratory values comes after *trovato was set.
bool CaricaEsito(const QSqlDatabase &db, qint64 idEsitoGen, SchedaEsito &esito, bool *trovato, QString *errore)
{
    esito = SchedaEsito();
    esito.IDEsitoGen = idEsitoGen;
    *trovato = false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT e.IDPaziente, e.CodicePrestazione, a.Maschio, a.data_nascita"
                             " FROM \"Esiti Generici\" e LEFT JOIN Anagrafica a ON a.IDPaziente = e.IDPaziente"
                             " WHERE e.IDEsitoGen = ?"));
    q.addBindValue(idEsitoGen);
    if (!q.exec()) {
        *errore = erroreLettura(q);
        return false;
    }
    if (!q.next())
        return true;
    esito.IDPaziente = q.value(0).toLongLong();
    const qint64 codice = q.value(1).toLongLong();
    // A null sex counts as male; the LEFT JOIN also gives null when the patient has no Anagrafica
    // row. This decides which reference ranges are loaded below.
    esito.Paziente.Maschio = q.value(2).isNull() || q.value(2).toBool();
    esito.Paziente.DataNascita = leggiData(q.value(3));
    bool c = false;
    // The editable columns are read apart from the join, into the copy that SalvaEsito later hands
    // to aggiornaRiga.
    if (!LeggiRiga(db, QStringLiteral("Esiti Generici"), QStringLiteral("IDEsitoGen"), idEsitoGen, kColonneGenerali,
                   &esito.RigaGenerale, &c, errore))
        return false;
    if (!c)
        return true;
    esito.RigaGenerale.descrizione = QStringLiteral("l'esito");
    esito.DataEsito = leggiData(esito.RigaGenerale.valore(QStringLiteral("DataEsito")));
    esito.DataEsecuzione = leggiData(esito.RigaGenerale.valore(QStringLiteral("DataEsecuzione")));
    esito.EsitoNormale = esito.RigaGenerale.valore(QStringLiteral("EsitoNormale")).toBool();
    if (!leggiEsame(db, codice, esito.Esame, errore))
        return false;
    esito.Categoria = CategoriaDaID(esito.Esame.IDCategoria);
    if (!LeggiListeValori(db, esito.Liste, errore))
        return false;
    *trovato = true;
    // Only laboratory outcomes have value rows; for the others Valori and RigheValori stay empty
    // and the save loop does nothing.
    if (esito.Categoria != CategoriaEsito::Laboratorio)
        return true;

    QSqlQuery v(db);
    v.prepare(QStringLiteral("SELECT IDEsitoLab, CodicePrestazione FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = ?"
                             " ORDER BY IDEsitoLab"));
    v.addBindValue(idEsitoGen);
    if (!v.exec()) {
        *errore = erroreLettura(v);
        return false;
    }
    // The rows are gathered first, so this query is read to its end before the further queries
    // that each row needs.
    QList<QPair<QVariant, qint64>> righe;
    while (v.next())
        righe.append({v.value(0), v.value(1).toLongLong()});
    // A single exam whose value was never stored gets one when saved.
    if (righe.isEmpty() && !esito.Composto())
        righe.append({QVariant(), codice});
    for (const auto &r : righe) {
        RigaValore rv;
        rv.IDEsitoLab = r.first;
        if (!leggiEsame(db, r.second, rv.Esame, errore))
            return false;
        // The unit is looked up only for numeric exams that name one; otherwise Unita keeps its
        // default.
        if (rv.Esame.TipoValore == QLatin1String("N") && !rv.Esame.IDUDM.isNull())
            rv.Unita = esito.Liste.unita.value(rv.Esame.IDUDM.toInt());
        if (!leggiRiferimenti(db, r.second, esito.Paziente.Maschio, rv.Riferimenti, errore))
            return false;
        // For a value not stored yet this stays empty, but it is appended all the same to keep
        // RigheValori aligned with Valori.
        RigaLetta letta;
        if (r.first.isValid()) {
            bool t = false;
            if (!LeggiRiga(db, QStringLiteral("Esiti Laboratorio"), QStringLiteral("IDEsitoLab"), r.first,
                           kColonneValori, &letta, &t, errore))
                return false;
            letta.descrizione = QStringLiteral("il valore di ") + rv.Esame.Descrizione;
            rv.ValoreNumerico = letta.valore(QStringLiteral("ValoreNumerico"));
            rv.IDValoreEnumerativo = letta.valore(QStringLiteral("IDValoreEnumerativo"));
            rv.ValoreAltro = letta.valore(QStringLiteral("ValoreAltro"));
        }
        esito.Valori.append(rv);
        esito.RigheValori.append(letta);
    }
    return true;
}

// Writes the general row, then the values, then the media, and commits. Any failure returns at
// once through fallito, before the new IDs and written values reach esito, so a value whose insert
// failed still counts as new on the next attempt.
EsitoSalvataggio SalvaEsito(const QSqlDatabase &db, SchedaEsito &esito, bool occupazionale)
{
    EsitoSalvataggio r;
    Transazione t(db);
    QString errore;
    // A row changed elsewhere is reported with its own message alone; other failures get the
    // prefix on a line above the error text.
    auto fallito = [&](const QString &prefisso) {
        r.tipo = t.modificataAltrove() ? EsitoSalvataggio::ModificataAltrove : EsitoSalvataggio::ErroreDatabase;
        r.messaggio = t.modificataAltrove() || prefisso.isEmpty() ? errore : prefisso + QLatin1Char('\n') + errore;
        return r;
    };
    const QString kErrore = QStringLiteral("Impossibile salvare l'esito.");
    if (!t.inizia(&errore))
        return fallito(kErrore);
    QList<QPair<QString, QVariant>> generali{{QStringLiteral("DataEsito"), dataSql(esito.DataEsito)}};
    // Outside the occupational case these two columns are left out of the update, so what they
    // hold in the database is kept.
    if (occupazionale) {
        generali.append({QStringLiteral("DataEsecuzione"), dataSql(esito.DataEsecuzione)});
        generali.append({QStringLiteral("EsitoNormale"), esito.EsitoNormale ? 1 : 0});
    }
    if (!t.aggiornaRiga(esito.RigaGenerale, generali, &errore))
        return fallito(kErrore);
    // Both lists get one entry for each value, in the order of Valori, and wait there until the
    // commit succeeds.
    QList<QList<QPair<QString, QVariant>>> scritti;
    QList<QVariant> nuoviID;
    for (int i = 0; i < esito.Valori.size(); ++i) {
        const RigaValore &v = esito.Valori.at(i);
        const QString &tipo = v.Esame.TipoValore;
        // Only the column of the exam's kind is the user's: the others keep
        // what they hold (a note typed where a number failed, for one).
        QList<QPair<QString, QVariant>> nuovi;
        if (tipo == QLatin1String("N"))
            nuovi.append({QStringLiteral("ValoreNumerico"), v.ValoreNumerico});
        else if (tipo == QLatin1String("E"))
            nuovi.append({QStringLiteral("IDValoreEnumerativo"), v.IDValoreEnumerativo});
        else
            nuovi.append({QStringLiteral("ValoreAltro"), v.ValoreAltro});
        scritti.append(nuovi);
        QVariant id = v.IDEsitoLab;
        // nuovi holds exactly one pair here, so first() gives both the column to insert and its
        // value. The column name is one of the three literals above, while the values are bound.
        if (!id.isValid()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, %1) VALUES (?, ?, ?)")
                          .arg(nuovi.first().first));
            q.addBindValue(esito.IDEsitoGen);
            q.addBindValue(v.Esame.CodicePrestazione);
            q.addBindValue(nuovi.first().second);
            if (!q.exec()) {
                errore = q.lastError().text();
                return fallito(kErrore);
            }
            id = q.lastInsertId();
        } else if (!esito.RigheValori.at(i).contieneGia(nuovi)) {
            if (!t.aggiornaRiga(esito.RigheValori.at(i), nuovi, &errore))
                return fallito(kErrore);
        }
        nuoviID.append(id);
    }
    // When the flag is off, the media are neither written here nor marked as saved after the
    // commit.
    if (esito.ScriviMultimedia
        && !::ScriviMultimedia(t, db, esito.IDEsitoGen, esito.Multimedia, esito.MultimediaEliminati, &errore))
        return fallito(kErrore);
    if (!t.conferma(&errore))
        return fallito(kErrore);
    // From here on the transaction is confirmed. The copies as read take over the written values,
    // so that another save of the same object starts from what is now stored.
    esito.RigaGenerale.applica(generali);
    if (esito.ScriviMultimedia) {
        for (ElementoMM &e : esito.Multimedia) {
            if (e.Rinominato)
                e.Riga.applica({{QStringLiteral("Descrizione"), e.Descrizione}});
            e.Nuovo = e.Rinominato = false;
        }
        // Emptied so that the next save does not pass the same deletions again.
        esito.MultimediaEliminati.clear();
    }
    for (int i = 0; i < esito.Valori.size(); ++i) {
        RigaLetta &letta = esito.RigheValori[i];
        // A row just inserted gets its ID and a complete RigaLetta, so the next save updates it
        // instead of inserting it twice. All three columns start as null because the INSERT filled
        // only one; applica then sets that one.
        if (!esito.Valori.at(i).IDEsitoLab.isValid()) {
            esito.Valori[i].IDEsitoLab = nuoviID.at(i);
            letta.tabella = QStringLiteral("Esiti Laboratorio");
            letta.colonnaChiave = QStringLiteral("IDEsitoLab");
            letta.chiave = nuoviID.at(i);
            letta.descrizione = QStringLiteral("il valore di ") + esito.Valori.at(i).Esame.Descrizione;
            letta.valori = {{QStringLiteral("ValoreNumerico"), QVariant()},
                            {QStringLiteral("IDValoreEnumerativo"), QVariant()},
                            {QStringLiteral("ValoreAltro"), QVariant()}};
        }
        letta.applica(scritti.at(i));
    }
    return r;
}
