/*
 * Builds the searches on the drug catalogue, reads its classification tree and coded lists, and
 * takes apart the fixed-width text of its records. PreparaRicercaFarmaci only prepares and binds:
 * the caller executes the query and hands back the order values of the last row to get the next
 * block. The other database functions run their own query on the connection they are given, while
 * the decoders work on text alone. Nothing is kept between calls.
 */
#include "record/farmaci/Prontuario.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "platform/SqliteItaliano.h"

#include <QLocale>
#include <iterator>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A piece of a fixed-width record, 1-based as the records are described.
QString pezzo(const QString &testo, int posizione, int lunghezza)
{
    // Position 1 is index 0. A piece beyond the end of the text comes back empty or shortened,
    // which is what lets the decoders accept short records without checking lengths.
    return testo.mid(posizione - 1, lunghezza);
}

bool segnato(const QString &testo, int posizione)
{
    return pezzo(testo, posizione, 1) == QLatin1String("S");
}

QString codiceSe(const QString &testo, int flag, int posizione, int lunghezza)
{
    // The flag decides, not the content: whatever stands in the field is ignored unless the flag
    // is "S".
    return segnato(testo, flag) ? pezzo(testo, posizione, lunghezza).trimmed() : QString();
}

void impostaErrore(QString *errore, const QSqlQuery &q)
{
    if (errore)
        *errore = q.lastError().text();
}

bool leggiVoci(QSqlQuery &q, QList<VoceATC> &voci, QString *errore)
{
    // Emptied first, so that a failed query does not leave the entries of an earlier call.
    voci.clear();
    if (!q.exec()) {
        impostaErrore(errore, q);
        return false;
    }
    while (q.next())
        voci.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0});
    return true;
}
} // namespace

// Assembles the statement in two passes over r.lista, first the conditions and then the values. A
// placeholder added in the first pass needs its bindValue in the second, under the same condition.
bool PreparaRicercaFarmaci(QSqlQuery &q, const RicercaFarmaci &r, const QVariantList &dopo, int limite)
{
    QString dove;
    // Set only on the name page and only for a text of digits; it selects both the wider condition
    // here and the three extra values bound below.
    const std::optional<CodiciCercati> codici =
        r.lista == ListaFarmaci::Nome ? CodiciDaTesto(r.testo) : std::optional<CodiciCercati>();
    // The order, unique with the product code last. The lists by name and by
    // class read only rows whose keys fall in a range, never NULL; the others
    // may meet a product without a search key, which sorts first as ''.
    QStringList ordine{QStringLiteral("COALESCE(DescrizioneRicerca, '')"), QStringLiteral("CodiceProdotto")};
    switch (r.lista) {
    case ListaFarmaci::Nome:
        dove = QStringLiteral("TipoFarmaco = :tipo AND DescrizioneRicerca >= :da AND DescrizioneRicerca < :a");
        // The outer parentheses keep the OR together when the trade and continuation conditions
        // are appended with AND. The product kind stays inside the name branch, so a code finds
        // products of every kind.
        if (codici) {
            // A product found by its code may lack a name key: it sorts first.
            dove = QStringLiteral("((%1) OR (CodiceProdotto >= :codda AND CodiceProdotto < :coda) OR CodiceProdotto = :codesatto)")
                       .arg(dove);
        } else {
            ordine.first() = QStringLiteral("DescrizioneRicerca");
        }
        break;
    case ListaFarmaci::ATC:
        dove = QStringLiteral("ATCGMP >= :atcda AND ATCGMP < :atca AND DescrizioneRicerca >= :da AND DescrizioneRicerca < :a");
        ordine = QStringList{QStringLiteral("ATCGMP"), QStringLiteral("DescrizioneRicerca"), QStringLiteral("CodiceProdotto")};
        break;
    case ListaFarmaci::Principio:
        dove = QStringLiteral("PrincipioAttivo = :chiave");
        break;
    case ListaFarmaci::Ditta:
        dove = QStringLiteral("DittaProduttrice = :chiave");
        break;
    case ListaFarmaci::Nota:
        dove = QStringLiteral("NotePrescrizione = :nota");
        break;
    }
    if (r.soloInCommercio)
        dove += QStringLiteral(" AND InCommercio = :commercio");
    QStringList dopoSegnaposti;
    // Compares whole rows, column by column: after ('ASPIRINA', 100) come ('ASPIRINA', 101) and
    // then any later name. This matches the ORDER BY, so equal names split across two blocks are
    // neither repeated nor skipped. A NULL key would make the comparison NULL and lose the row,
    // hence the COALESCE where keys may be missing.
    if (!dopo.isEmpty()) {
        for (int i = 0; i < ordine.size(); ++i)
            dopoSegnaposti << QStringLiteral(":dopo%1").arg(i);
        dove += QStringLiteral(" AND (%1) > (%2)").arg(ordine.join(QStringLiteral(", ")), dopoSegnaposti.join(QStringLiteral(", ")));
    }
    // The same order expressions serve the column list, the continuation and the ORDER BY; they
    // must stay identical for a block to resume at the right row.
    QString sql = QStringLiteral("SELECT CodiceProdotto, Descrizione, TipoRicetta, Prezzo, Classe, ATCGMP, %1 FROM Farmaci WHERE ")
                      .arg(ordine.join(QStringLiteral(", ")))
                  + dove + QStringLiteral(" ORDER BY ") + ordine.join(QStringLiteral(", "));
    if (limite > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limite);
    q.setForwardOnly(true);
    // On failure the reason stays in q, where the caller reads it with lastError().
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < dopoSegnaposti.size() && i < dopo.size(); ++i)
        q.bindValue(dopoSegnaposti.at(i), dopo.at(i));
    // Only the name and tree pages use this range; the others have no :da and :a to bind.
    const IntervalloTesto nome = IntervalloPrefisso(ChiaveConfrontoItaliana(r.testo));
    switch (r.lista) {
    case ListaFarmaci::Nome:
        q.bindValue(QStringLiteral(":tipo"), r.tipoFarmaco);
        q.bindValue(QStringLiteral(":da"), nome.da);
        q.bindValue(QStringLiteral(":a"), nome.a);
        if (codici) {
            q.bindValue(QStringLiteral(":codda"), codici->da);
            q.bindValue(QStringLiteral(":coda"), codici->a);
            q.bindValue(QStringLiteral(":codesatto"), codici->esatto);
        }
        break;
    case ListaFarmaci::ATC: {
        const IntervalloTesto atc = IntervalloPrefisso(r.atc.toUpper());
        q.bindValue(QStringLiteral(":atcda"), atc.da);
        q.bindValue(QStringLiteral(":atca"), atc.a);
        q.bindValue(QStringLiteral(":da"), nome.da);
        q.bindValue(QStringLiteral(":a"), nome.a);
        break;
    }
    case ListaFarmaci::Principio:
    case ListaFarmaci::Ditta:
        q.bindValue(QStringLiteral(":chiave"), r.chiave);
        break;
    case ListaFarmaci::Nota:
        q.bindValue(QStringLiteral(":nota"), r.nota);
        break;
    }
    if (r.soloInCommercio)
        q.bindValue(QStringLiteral(":commercio"), QStringLiteral("S"));
    return true;
}

// Turns a typed prefix into a numeric range by padding it to nine digits. "0341" has value 341 and
// scale 100000, so the range is [34100000, 34200000), that is 034100000 to 034199999, and the
// exact code is 341. With all nine digits the scale is 1 and the range holds a single code.
std::optional<CodiciCercati> CodiciDaTesto(const QString &testo)
{
    const QString cifre = testo.trimmed();
    if (cifre.isEmpty() || cifre.size() > 9)
        return std::nullopt;
    // Compared with the plain digits '0' to '9', because QChar::isDigit would also accept the
    // digits of other scripts.
    for (const QChar c : cifre)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    qint64 scala = 1;
    for (qsizetype i = cifre.size(); i < 9; ++i)
        scala *= 10;
    const qint64 valore = cifre.toLongLong();
    return CodiciCercati{valore * scala, (valore + 1) * scala, valore};
}

QString CodiceTipoFarmaco(int pulsante)
{
    return pulsante == 0 ? QStringLiteral("1") : pulsante == 2 ? QStringLiteral("3") : QStringLiteral("2");
}

QHash<QString, QString> LeggiTipiRicetta(QSqlDatabase db)
{
    QHash<QString, QString> tipi;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT CodiceElemento, Descrizione FROM Tabelle WHERE TipoTabella = ?"));
    q.addBindValue(QStringLiteral("09"));
    if (q.exec())
        while (q.next()) {
            const QString codice = q.value(0).toString().toUpper();
            // The first row read for a code wins; later ones, including those differing only in
            // case, are ignored.
            if (!tipi.contains(codice))
                tipi.insert(codice, q.value(1).toString());
        }
    return tipi;
}

bool RicettaRichiesta(const QHash<QString, QString> &tipi, const QString &tipoRicetta)
{
    const auto trovato = tipi.constFind(tipoRicetta.toUpper());
    if (trovato == tipi.constEnd())
        return false;
    const QString d = trovato->toLower();
    return !d.contains(QLatin1String("non richiesta")) && !d.contains(QLatin1String("libera vendita"));
}

QString DescrizioneNotaBreve(const QString &descrizione)
{
    const qsizetype due = descrizione.indexOf(QLatin1Char(':'));
    return due < 0 ? descrizione : descrizione.left(due);
}

bool PrimoLivelloATC(QSqlDatabase db, bool gmp, QList<VoceATC> &voci, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // With the length fixed at one character, the two forms split the first level between them:
    // what the digit range does not take goes to the ATC side.
    q.prepare(QStringLiteral("SELECT Codice, Descrizione, Intermedio FROM \"ATC GMP\" WHERE LENGTH(Codice) = 1 AND ")
              + (gmp ? QStringLiteral("Codice BETWEEN '0' AND '9'") : QStringLiteral("NOT (Codice BETWEEN '0' AND '9')"))
              + QStringLiteral(" ORDER BY Codice"));
    return leggiVoci(q, voci, errore);
}

int LunghezzaFigliATC(int lunghezza)
{
    // The levels are not evenly spaced: 1 leads to 3 and 5 to 7, while 3 and 4 grow by one
    // character.
    return lunghezza == 1 || lunghezza == 5 ? lunghezza + 2 : lunghezza + 1;
}

bool FigliATC(QSqlDatabase db, const QString &codice, QList<VoceATC> &voci, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The prefix range alone would return the node itself and all its descendants; the length
    // keeps the direct children. For "A" it takes "A02" but not "A02B".
    q.prepare(QStringLiteral("SELECT Codice, Descrizione, Intermedio FROM \"ATC GMP\" "
                             "WHERE Codice >= ? AND Codice < ? AND LENGTH(Codice) = ? ORDER BY Codice"));
    const IntervalloTesto i = IntervalloPrefisso(codice.toUpper());
    q.addBindValue(i.da);
    q.addBindValue(i.a);
    q.addBindValue(LunghezzaFigliATC(int(codice.size())));
    return leggiVoci(q, voci, errore);
}

QString CodiceNodoATC(const QString &testoNodo)
{
    const qsizetype trattino = testoNodo.indexOf(QLatin1String(" - "));
    return trattino < 0 ? testoNodo : testoNodo.left(trattino);
}

QList<VoceATC> PercorsoATC(QSqlDatabase db, const QString &codice)
{
    QList<VoceATC> percorso;
    const QString c = codice.trimmed().toUpper();
    QSqlQuery q(db);
    // Prepared once and executed again for each level with a new value in position 0.
    q.prepare(QStringLiteral("SELECT Codice, Descrizione, Intermedio FROM \"ATC GMP\" WHERE Codice = ?"));
    for (int lunghezza : {1, 3, 4, 5, 7}) {
        // "A02BC01" is looked up as A, A02, A02B, A02BC and A02BC01. The last step needs exactly
        // seven characters, so a longer code stops at five instead of being cut to a class it does
        // not name.
        if (c.size() < lunghezza || (lunghezza == 7 && c.size() != 7))
            break;
        q.bindValue(0, c.left(lunghezza));
        if (!q.exec() || !q.next())
            break;
        percorso.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0});
    }
    return percorso;
}

QString ListaInfoFarmaco(int tipo)
{
    // The index is the kind, so the order must not change. "17" is there twice on purpose of the
    // lookup: kinds 1 and 15 read the same list but return different columns of it.
    static const char *const liste[] = {"14", "17", "09", "28", "08", "25", "05", "06", "07", "10",
                                        "18", "29", "24", "32", "33", "17", "27", "34", "35", "03"};
    return tipo >= 0 && tipo < int(std::size(liste)) ? QLatin1String(liste[tipo]) : QString();
}

QString TestoNotaAifa(const QString &descrizione)
{
    QString d = descrizione.toLower();
    if (!d.contains(QLatin1String("nota")))
        return d;
    // "nota 66: abcd" becomes "66: ab" here and "66" after the cut at the colon. The qMax matters
    // for a text of six characters: its length would be -1, which mid() takes as "up to the end".
    d = d.mid(5, qMax<qsizetype>(0, d.size() - 7));
    const qsizetype due = d.indexOf(QLatin1Char(':'));
    return due < 0 ? d : d.left(due);
}

QString InfoFarmacoTabella(QSqlDatabase db, const QString &codice, int tipo)
{
    const QString lista = ListaInfoFarmaco(tipo);
    if (lista.isEmpty())
        return QString();
    QSqlQuery q(db);
    // The code is compared trimmed and in upper case on both sides; when several rows match, the
    // one with the lowest ID is used.
    q.prepare(QStringLiteral("SELECT Descrizione, DescrizioneEstesa, Dati FROM Tabelle "
                             "WHERE TipoTabella = ? AND UPPER(TRIM(CodiceElemento)) = ? ORDER BY ID LIMIT 1"));
    q.addBindValue(lista);
    q.addBindValue(codice.trimmed().toUpper());
    if (!q.exec() || !q.next())
        return QString();
    if (tipo == 15)
        return q.value(2).toString();
    if (tipo == 3)
        return TestoNotaAifa(q.value(0).toString());
    return q.value(1).toString();
}

QString CodiceProdottoNove(qint64 codice)
{
    // Nine is a minimum width: 34157067 becomes "034157067", and a longer number is not cut.
    return QStringLiteral("%1").arg(codice, 9, 10, QLatin1Char('0'));
}

QString DataRecord(const QString &aaaammgg)
{
    // Only the length is checked: the characters are moved as they are, and anything after the
    // eighth is ignored.
    if (aaaammgg.size() < 8)
        return QString();
    return aaaammgg.mid(6, 2) + QLatin1Char('/') + aaaammgg.mid(4, 2) + QLatin1Char('/') + aaaammgg.left(4);
}

// Most fields are a one-character flag followed by its value, as with 14 and 15-16. The flag at 9
// covers two values, regime and class, and the one at 24 covers both parts of the price.
RecordRegionale DecodificaRegionale(const QString &testo)
{
    RecordRegionale r;
    r.entrataInVigore = DataRecord(testo.left(8));
    if (segnato(testo, 9)) {
        r.regime = pezzo(testo, 10, 2).trimmed();
        r.classe = pezzo(testo, 12, 2);
    }
    r.prescrivibilita = codiceSe(testo, 14, 15, 2);
    r.ricetta = codiceSe(testo, 17, 18, 2);
    r.nota = codiceSe(testo, 20, 21, 3);
    if (segnato(testo, 24)) {
        QString euro = pezzo(testo, 25, 5);
        // Stops at one character so that a price below one euro keeps its zero: "00012" and "500"
        // give "12,500", "00000" and "500" give "0,500".
        while (euro.size() > 1 && euro.startsWith(QLatin1Char('0')))
            euro.remove(0, 1);
        r.prezzo = euro + QLatin1Char(',') + pezzo(testo, 30, 3);
    }
    r.particolare = codiceSe(testo, 41, 42, 2);
    return r;
}

RecordDoping DecodificaDoping(const QString &testo)
{
    RecordDoping r;
    r.data = DataRecord(testo.left(8));
    r.provvedimento = pezzo(testo, 9, 2);
    r.fonte = pezzo(testo, 11, 2).trimmed();
    r.numeroFonte = pezzo(testo, 13, 3);
    r.annoFonte = pezzo(testo, 16, 4);
    r.riferimento = pezzo(testo, 20, 10);
    // Class and note alternate in steps of six positions: classes at 30, 36 and 42, notes at 33,
    // 39 and 45. Unused pairs come out empty.
    for (int i = 0; i < 3; ++i) {
        r.classi[i] = pezzo(testo, 30 + 6 * i, 3).trimmed();
        r.note[i] = pezzo(testo, 33 + 6 * i, 3).trimmed();
    }
    return r;
}

QString VoceProvvedimento(const RecordDoping &r)
{
    return r.provvedimento + QLatin1Char(' ') + r.data;
}

QString TestoDose(const QString &campo)
{
    QString t = campo.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valore = t.toDouble(&ok);
    if (!ok || t.isEmpty())
        return QString();
    // The Italian locale writes a decimal comma and may group thousands with dots; removing the
    // dots leaves 1234.5 as "1234,500".
    return QLocale(QLocale::Italian, QLocale::Italy).toString(valore, 'f', 3).remove(QLatin1Char('.'));
}

// Relies on the order of the rows: number 1 opens a dose and every other number continues the note
// of the dose opened last, so the rows must arrive grouped and sorted. Continuation rows before
// the first opening row are dropped.
QList<DoseGiornaliera> DosiGiornaliere(const QList<RigaNota> &righe)
{
    QList<DoseGiornaliera> dosi;
    for (const RigaNota &riga : righe) {
        if (riga.numeroRiga == 1) {
            DoseGiornaliera d;
            // The route follows the first seven characters of the element code; a code of seven or
            // fewer leaves it empty.
            if (riga.codiceElemento.size() > 7)
                d.via = riga.codiceElemento.mid(7, 2).trimmed();
            d.unita = pezzo(riga.testo, 15, 5).trimmed();
            d.dose = TestoDose(riga.testo.left(14));
            dosi.append(d);
        } else if (!dosi.isEmpty()) {
            // The pieces are joined exactly as stored, with no separator or trimming, so a
            // sentence may run on from one row to the next.
            dosi.last().note += riga.testo;
        }
    }
    return dosi;
}
