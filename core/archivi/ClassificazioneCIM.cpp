/*
 * Builds the ICD-9-CM tree of chapters, blocks, categories and subdivisions and stores it in the
 * PatologieCIM table. The text comes either from the CSV compiled into the program, which is
 * checked strictly, or from a practice's own list of codes, which takes its chapters and blocks
 * from the built-in one. Both readers yield a flat list in which parents precede children, and the
 * writer relies on that order to work out the ancestor IDs in one pass. The built-in list fills an
 * empty table as a schema step; a practice's list replaces the rows inside one transaction, and
 * codes already present keep their IDs.
 */
#include "core/archivi/ClassificazioneCIM.h"
#include "core/archivi/ControlloArchivio.h"
#include "core/archivi/Archivio.h"
#include "platform/SqliteItaliano.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace {

// Limit in QString characters, applied by both readers; a longer description is refused, not cut.
constexpr int kLunghezzaDescrizione = 255;

void imposta(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}

// A record of separators alone, such as ";;", counts as blank too, as does one without fields.
bool rigaVuota(const RigaCsv &r)
{
    for (const QString &c : r.campi)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

// Decodes the whole text before any parsing. The decoder's default flags drop a leading byte order
// mark, which would otherwise become part of the first field and spoil the comparison with the
// header.
bool decodificaUtf8(const QByteArray &dati, QString *testo, QString *errore)
{
    QStringDecoder decodifica(QStringDecoder::Utf8);
    *testo = decodifica.decode(dati);
    // decode() converts only when its result is assigned to the string, so the error state means
    // something only after that assignment.
    if (decodifica.hasError()) {
        imposta(errore, QStringLiteral("Il file non è in codifica UTF-8: salvarlo come \"CSV UTF-8\" e riprovare."));
        return false;
    }
    return true;
}

// Category of a code of levels 3 to 5 ("389.14" -> "389").
QString categoria(const QString &codice)
{
    const int punto = codice.indexOf(QLatin1Char('.'));
    return punto < 0 ? codice : codice.left(punto);
}

// The level is 3 plus the number of digits after the dot: "389" gives 3, "389.1" gives 3 + (5 - 3
// - 1) = 4 and "V15.84" gives 3 + (6 - 3 - 1) = 5. The code must already be in its written form;
// "38914" without the dot would count as level 3.
int livelloDelCodice(const QString &codice)
{
    const int punto = codice.indexOf(QLatin1Char('.'));
    return punto < 0 ? 3 : 3 + int(codice.size() - punto - 1);
}

// A code of levels 3 to 5 in its written form, from a code with or without
// the dot; empty when it is none. E codes have one decimal digit at most.
QString normalizzaCodice(const QString &grezzo)
{
    // Group 1 is the category and group 2 the optional decimals. The dot is optional only together
    // with digits, so "38914" becomes "389.14" and "E8493" becomes "E849.3", while "389." matches
    // nothing. Leading zeros must be there: "1" is not taken for "001".
    static const QRegularExpression numerico(QStringLiteral("^(\\d{3})(?:\\.?(\\d{1,2}))?$"));
    static const QRegularExpression v(QStringLiteral("^(V\\d{2})(?:\\.?(\\d{1,2}))?$"));
    static const QRegularExpression e(QStringLiteral("^(E\\d{3})(?:\\.?(\\d))?$"));
    const QString codice = grezzo.trimmed().toUpper();
    for (const QRegularExpression *re : {&numerico, &v, &e}) {
        const auto m = re->match(codice);
        if (m.hasMatch())
            return m.captured(2).isEmpty() ? m.captured(1) : m.captured(1) + QLatin1Char('.') + m.captured(2);
    }
    return QString();
}

// The ordering key of a category: its letter and its number ("E849" -> E, 849).
struct Chiave {
    QChar lettera;
    // Stays at -1 when the text could not be read as a category; a numeric category has a null
    // letter.
    int numero = -1;
    bool valida() const { return numero >= 0; }
};

// Takes a bare category only: "389.14" fails the conversion to a number and gives an invalid key.
// "001" gives the number 1, so comparisons are numeric within a letter.
Chiave chiaveCategoria(QString codice)
{
    Chiave k;
    if (!codice.isEmpty() && (codice[0] == QLatin1Char('V') || codice[0] == QLatin1Char('E'))) {
        k.lettera = codice[0];
        codice.remove(0, 1);
    }
    bool ok = false;
    const int n = codice.toInt(&ok);
    // toInt() also accepts a sign, so the first character must be a digit; this keeps "+12" from
    // passing as a category.
    if (ok && !codice.isEmpty() && codice[0].isDigit())
        k.numero = n;
    return k;
}

// The range of a chapter or block ("E800-E807"; a trailing "*" marks the
// single block of a chapter that has no blocks of its own).
bool intervallo(QString codice, Chiave *da, Chiave *a)
{
    if (codice.endsWith(QLatin1Char('*')))
        codice.chop(1);
    const QStringList parti = codice.split(QLatin1Char('-'));
    if (parti.size() != 2)
        return false;
    *da = chiaveCategoria(parti[0]);
    *a = chiaveCategoria(parti[1]);
    // Both ends must carry the same letter and be in ascending order, so "V01-E10" and "807-800"
    // are refused.
    return da->valida() && a->valida() && da->lettera == a->lettera && da->numero <= a->numero;
}

// Both ends are included. The letters must match as well as the numbers: "805" is not in
// "E800-E807", since its letter is null. A malformed range or category gives false.
bool contiene(const QString &raggruppamento, const QString &cat)
{
    Chiave da, a;
    const Chiave k = chiaveCategoria(cat);
    return intervallo(raggruppamento, &da, &a) && k.valida() && k.lettera == da.lettera && da.numero <= k.numero
        && k.numero <= a.numero;
}

}  // namespace

// Returns an empty array when the resource cannot be opened; LeggiClassificazioneCIM then fails,
// so the caller gets an error rather than an empty classification.
QByteArray ClassificazioneCIMPredefinita()
{
    QFile f(QStringLiteral(":/dati/icd9cm.csv"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Accepts the file only as a whole and stops at the first bad row. On failure voci may still hold
// the rows read before it, so callers must use the list only when the result is true.
bool LeggiClassificazioneCIM(const QByteArray &csv, QList<VoceCIM> *voci, QString *errore)
{
    voci->clear();
    QString testo;
    QList<RigaCsv> righe;
    if (!decodificaUtf8(csv, &testo, errore) || !LeggiRigheCsv(testo, QLatin1Char(','), &righe, errore))
        return false;
    const QStringList intestazione{QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Livello"),
                                   QStringLiteral("Padre"), QStringLiteral("Note")};
    // The column names and their order must match exactly, because the fields are then read by
    // position.
    if (righe.isEmpty() || righe.first().campi != intestazione) {
        imposta(errore, QStringLiteral("Classificazione ICD-9-CM: l'intestazione deve essere \"%1\".")
                            .arg(intestazione.join(QLatin1Char(','))));
        return false;
    }
    // Codes accepted so far with their level. It serves both to find duplicates and to look up
    // parents, and since it holds only earlier rows, a child placed before its parent is refused.
    QHash<QString, int> livelli;
    for (int i = 1; i < righe.size(); ++i) {
        const RigaCsv &r = righe[i];
        if (rigaVuota(r))
            continue;
        // Always returns false, so that a failed check can set the message and leave the function
        // in one statement.
        const auto errato = [&](const QString &motivo) {
            imposta(errore, QStringLiteral("Classificazione ICD-9-CM, riga %1: %2").arg(r.numero).arg(motivo));
            return false;
        };
        if (r.campi.size() != intestazione.size())
            return errato(QStringLiteral("attesi %1 campi, trovati %2.").arg(intestazione.size()).arg(r.campi.size()));
        VoceCIM v;
        v.codice = r.campi[0];
        v.descrizione = r.campi[1];
        bool ok = false;
        v.livello = r.campi[2].toInt(&ok);
        v.padre = r.campi[3];
        v.note = r.campi[4];
        if (v.codice.isEmpty() || v.codice != v.codice.trimmed())
            return errato(QStringLiteral("codice vuoto o con spazi."));
        if (!ok || v.livello < 1 || v.livello > 5)
            return errato(QStringLiteral("livello \"%1\" non valido (da 1 a 5).").arg(r.campi[2]));
        if (livelli.contains(v.codice))
            return errato(QStringLiteral("il codice %1 è ripetuto.").arg(v.codice));
        if (v.descrizione.trimmed().isEmpty() || v.descrizione.size() > kLunghezzaDescrizione)
            return errato(QStringLiteral("descrizione vuota o più lunga di %1 caratteri.").arg(kLunghezzaDescrizione));
        // A missing parent gives level 0 from value(), which never equals livello - 1 here because
        // livello is at least 2. One comparison thus covers a parent that is absent, comes later
        // or has the wrong level.
        if (v.livello == 1) {
            if (!v.padre.isEmpty())
                return errato(QStringLiteral("un capitolo non ha padre."));
        } else if (livelli.value(v.padre) != v.livello - 1) {
            return errato(QStringLiteral("il padre \"%1\" manca, segue il figlio o non è del livello %2.")
                              .arg(v.padre).arg(v.livello - 1));
        }
        Chiave da, a;
        if (v.livello <= 2 && !intervallo(v.codice, &da, &a))
            return errato(QStringLiteral("il codice %1 non è un intervallo di categorie.").arg(v.codice));
        // Both ends of a block must fall inside its chapter. The "*" is removed first, or the
        // upper end could not be read as a number: "280-289*" is tested as 280 and 289. The mark
        // also keeps such a block's code distinct from its chapter's, as the duplicate check
        // requires.
        if (v.livello == 2 && !(contiene(v.padre, v.codice.section(QLatin1Char('-'), 0, 0))
                                && contiene(v.padre, v.codice.section(QLatin1Char('-'), 1, 1).remove(QLatin1Char('*')))))
            return errato(QStringLiteral("il gruppo %1 esce dal capitolo %2.").arg(v.codice, v.padre));
        if (v.livello >= 3) {
            // The code must already be in its written form, as nothing is corrected here: "38914"
            // would normalize to "389.14", differ and be refused. The dot count must also agree
            // with the declared level.
            if (normalizzaCodice(v.codice) != v.codice || livelloDelCodice(v.codice) != v.livello)
                return errato(QStringLiteral("il codice %1 non è di livello %2.").arg(v.codice).arg(v.livello));
            if (v.livello == 3 && !contiene(v.padre, v.codice))
                return errato(QStringLiteral("la categoria %1 non rientra nel gruppo %2.").arg(v.codice, v.padre));
            // A level 4 code adds a dot and a digit to its parent ("389" to "389.1", two
            // characters); a level 5 code adds one digit ("389.1" to "389.14").
            if (v.livello > 3 && !(v.codice.startsWith(v.padre) && v.codice.size() == v.padre.size() + (v.livello == 4 ? 2 : 1)))
                return errato(QStringLiteral("il codice %1 non è una suddivisione di %2.").arg(v.codice, v.padre));
        }
        livelli.insert(v.codice, v.livello);
        *voci << v;
    }
    if (voci->isEmpty()) {
        imposta(errore, QStringLiteral("Classificazione ICD-9-CM vuota."));
        return false;
    }
    return true;
}

// Reads codes in any order, then attaches them to the chapters and blocks of base and writes the
// tree out. voci is filled only after every check has passed, so it stays empty on failure; it
// must not be the same list as base, since it is cleared first.
bool ClassificazioneDaElencoCIM(const QByteArray &csv, const QList<VoceCIM> &base, QList<VoceCIM> *voci,
                                QString *errore)
{
    voci->clear();
    QString testo;
    if (!decodificaUtf8(csv, &testo, errore))
        return false;
    // The separator is the one of the first line: Italian spreadsheets write
    // semicolons, others commas or tabs.
    const QString prima = testo.section(QLatin1Char('\n'), 0, 0);
    QChar separatore = QLatin1Char(',');
    if (!prima.contains(QLatin1Char(','))) {
        if (prima.contains(QLatin1Char(';')))
            separatore = QLatin1Char(';');
        else if (prima.contains(QLatin1Char('\t')))
            separatore = QLatin1Char('\t');
    }
    QList<RigaCsv> righe;
    if (!LeggiRigheCsv(testo, separatore, &righe, errore))
        return false;

    QHash<QString, int> raggruppamenti;  // chapters and blocks of the base
    for (const VoceCIM &v : base)
        if (v.livello <= 2)
            raggruppamenti.insert(v.codice, v.livello);

    QList<VoceCIM> codici;
    // Also tells, once all rows are read, whether a parent is in the list, and gives the line
    // number for messages about it.
    QHash<QString, int> rigaDi;  // code -> line, for duplicates
    bool primaRiga = true;
    for (const RigaCsv &r : std::as_const(righe)) {
        if (rigaVuota(r))
            continue;
        const auto errato = [&](const QString &motivo) {
            imposta(errore, QStringLiteral("Riga %1: %2").arg(r.numero).arg(motivo));
            return false;
        };
        const QString grezzo = r.campi.value(0).trimmed();
        // A header row: its first field has a word in it ("Codice", "ICD-9"),
        // which no code has.
        if (primaRiga) {
            // Cleared at the first row that is not blank, so empty lines above a header do no
            // harm, and a later row with a word in its first field is reported as an error.
            primaRiga = false;
            static const QRegularExpression parola(QStringLiteral("\\p{L}{2,}"));
            if (grezzo.contains(parola))
                continue;
        }
        if (r.campi.size() < 2)
            return errato(QStringLiteral("servono almeno due colonne, il codice e la descrizione."));
        // Extra columns are tolerated while blank, as when a spreadsheet ends its rows with spare
        // separators.
        for (int c = 3; c < r.campi.size(); ++c)
            if (!r.campi[c].trimmed().isEmpty())
                return errato(QStringLiteral("sono ammesse al massimo tre colonne: codice, descrizione e note."));
        // The row is skipped with its description: the texts of chapters and blocks come from
        // base. The match is on the full code, including a trailing "*".
        if (raggruppamenti.contains(grezzo.toUpper()))
            continue;  // chapters and blocks are ours
        // No code has a hyphen, so this is a range unknown to base; it gets its own message
        // instead of the generic one about invalid codes.
        if (grezzo.contains(QLatin1Char('-')))
            return errato(QStringLiteral("\"%1\" non è un capitolo né un gruppo della classificazione.").arg(grezzo));
        VoceCIM v;
        v.codice = normalizzaCodice(grezzo);
        if (v.codice.isEmpty())
            return errato(QStringLiteral("\"%1\" non è un codice ICD-9-CM (es. 389, 389.1, 389.14, V15.84, E849.3).").arg(grezzo));
        v.descrizione = r.campi[1].trimmed();
        v.note = r.campi.value(2).trimmed();
        v.livello = livelloDelCodice(v.codice);
        if (v.descrizione.isEmpty())
            return errato(QStringLiteral("manca la descrizione del codice %1.").arg(v.codice));
        if (v.descrizione.size() > kLunghezzaDescrizione)
            return errato(QStringLiteral("la descrizione del codice %1 supera i %2 caratteri.").arg(v.codice).arg(kLunghezzaDescrizione));
        if (rigaDi.contains(v.codice))
            return errato(QStringLiteral("il codice %1 compare già alla riga %2.").arg(v.codice).arg(rigaDi.value(v.codice)));
        rigaDi.insert(v.codice, r.numero);
        codici << v;
    }
    if (codici.isEmpty()) {
        imposta(errore, QStringLiteral("Il file non contiene nessun codice."));
        return false;
    }

    // Parents: the block for a category, the shorter code for a subdivision.
    QHash<QString, QList<VoceCIM>> figli;
    // Runs after the whole list has been read, so a subdivision may stand above its category in
    // the file.
    for (VoceCIM &v : codici) {
        if (v.livello == 3) {
            // The first block in the order of base that contains the category wins.
            for (const VoceCIM &b : base)
                if (b.livello == 2 && contiene(b.codice, v.codice)) {
                    v.padre = b.codice;
                    break;
                }
            if (v.padre.isEmpty()) {
                imposta(errore, QStringLiteral("Riga %1: il codice %2 non rientra in nessun gruppo della classificazione.")
                                    .arg(rigaDi.value(v.codice)).arg(v.codice));
                return false;
            }
        } else {
            // "389.1" has "389" as parent and "389.14" has "389.1". The parent must be in the list
            // itself: an intermediate code is never made up, since its description would be
            // unknown.
            v.padre = v.livello == 4 ? categoria(v.codice) : v.codice.chopped(1);
            if (!rigaDi.contains(v.padre)) {
                imposta(errore, QStringLiteral("Riga %1: il codice %2 richiede nell'elenco anche il codice %3.")
                                    .arg(rigaDi.value(v.codice)).arg(v.codice, v.padre));
                return false;
            }
        }
        figli[v.padre] << v;
    }
    // Siblings of one parent have codes of the same form and length, so comparing them as text
    // puts them in numeric order.
    for (auto &fratelli : figli)
        std::sort(fratelli.begin(), fratelli.end(),
                  [](const VoceCIM &x, const VoceCIM &y) { return x.codice < y.codice; });

    // Depth first, so that parents precede children.
    const std::function<void(const QString &)> discendenti = [&](const QString &codice) {
        // value() gives an empty list for a code without children, which ends the recursion; from
        // a block it goes down three levels at most.
        for (const VoceCIM &f : figli.value(codice)) {
            *voci << f;
            discendenti(f.codice);
        }
    };
    for (const VoceCIM &capitolo : base) {
        if (capitolo.livello != 1)
            continue;
        bool aggiunto = false;
        for (const VoceCIM &blocco : base) {
            // Blocks that received no category are left out, so the result holds only groupings
            // that lead to some code.
            if (blocco.livello != 2 || blocco.padre != capitolo.codice || !figli.contains(blocco.codice))
                continue;
            // The chapter is added just before its first block in use, which keeps it ahead of its
            // children and omits chapters with none.
            if (!aggiunto) {
                *voci << capitolo;
                aggiunto = true;
            }
            *voci << blocco;
            discendenti(blocco.codice);
        }
    }
    return true;
}

// Replaces the whole table. It opens no transaction of its own, so the caller must hold one and
// roll it back on failure; otherwise an error after the DELETE would leave the table empty or half
// filled. IDs are matched by code, so a code that stays keeps its number even when its
// description, notes or position change.
bool ScriviPatologieCIM(QSqlDatabase &db, const QList<VoceCIM> &voci, EsitoScritturaCIM *esito, QString *errore)
{
    EsitoScritturaCIM conti;
    QSqlQuery q(db);
    const auto errato = [&](const QSqlQuery &query) {
        imposta(errore, query.lastError().text());
        return false;
    };
    // IDs in use, and the highest ever given (AUTOINCREMENT keeps it).
    QHash<QString, int> esistenti;
    int ultimo = 0;
    int righeEsistenti = 0;
    if (!q.exec(QStringLiteral("SELECT ID, Cod_CIM FROM PatologieCIM ORDER BY ID")))
        return errato(q);
    while (q.next()) {
        ++righeEsistenti;
        ultimo = std::max(ultimo, q.value(0).toInt());
        const QString codice = q.value(1).toString();
        // With rows in order of ID, the lowest ID is kept for a repeated code. If "389.1" is at
        // IDs 12 and 40, it keeps 12 and the other row counts as removed.
        if (!esistenti.contains(codice))
            esistenti.insert(codice, q.value(0).toInt());
    }
    // The counter can be above the highest ID left in the table when the last rows were deleted.
    // Starting from the larger of the two means that a number once given to a removed code does
    // not pass to another. There is no row before the first insertion, and numbering then starts
    // from 1.
    if (!q.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'PatologieCIM'")))
        return errato(q);
    if (q.next())
        ultimo = std::max(ultimo, q.value(0).toInt());

    // What the second pass needs to know of each code: its ID, its ancestors' IDs and whether it
    // has children.
    struct Nodo {
        int id = 0;
        int livello = 0;
        int liv1 = 0, liv2 = 0, liv3 = 0;
        bool figli = false;
    };
    QHash<QString, Nodo> nodi;
    nodi.reserve(voci.size());
    // First pass: assigns IDs and links, and checks the list before anything is deleted. The rows
    // cannot be written here, because hafigli of a parent is known only once its children have
    // been seen.
    for (const VoceCIM &v : voci) {
        if (nodi.contains(v.codice)) {
            imposta(errore, QStringLiteral("Il codice %1 è ripetuto.").arg(v.codice));
            return false;
        }
        Nodo n;
        n.livello = v.livello;
        if (esistenti.contains(v.codice)) {
            n.id = esistenti.value(v.codice);
            ++conti.conservati;
        } else {
            n.id = ++ultimo;
            ++conti.aggiunti;
        }
        if (v.livello > 1) {
            auto padre = nodi.find(v.padre);
            if (padre == nodi.end() || padre->livello != v.livello - 1) {
                imposta(errore, QStringLiteral("Il codice %1 non ha il padre %2 prima di sé.").arg(v.codice, v.padre));
                return false;
            }
            padre->figli = true;
            // Ancestors are copied from the parent's node. With IDs 1 for the chapter, 2 for the
            // block, 3 for "389" and 4 for "389.1", the block gets (1, 0, 0), "389" gets (1, 2,
            // 0), "389.1" gets (1, 2, 3) and "389.14" gets (1, 2, 4): at levels 4 and 5 Liv3 is
            // the direct parent, not always the category.
            switch (v.livello) {
            case 2: n.liv1 = padre->id; break;
            case 3: n.liv1 = padre->liv1; n.liv2 = padre->id; break;
            default: n.liv1 = padre->liv1; n.liv2 = padre->liv2; n.liv3 = padre->id; break;
            }
        }
        nodi.insert(v.codice, n);
    }
    // Counts rows, not distinct codes, so the extra rows of a repeated code are included.
    conti.rimossi = righeEsistenti - conti.conservati;

    if (!q.exec(QStringLiteral("DELETE FROM PatologieCIM")))
        return errato(q);
    if (!q.prepare(QStringLiteral("INSERT INTO PatologieCIM (ID, Cod_CIM, Descrizione, Liv1, Liv2, Liv3, Note, hafigli) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return errato(q);
    for (const VoceCIM &v : voci) {
        const Nodo &n = nodi[v.codice];
        q.bindValue(0, n.id);
        q.bindValue(1, v.codice);
        q.bindValue(2, v.descrizione);
        q.bindValue(3, n.liv1);
        q.bindValue(4, n.liv2);
        q.bindValue(5, n.liv3);
        // Empty notes are stored as NULL rather than as an empty string.
        q.bindValue(6, v.note.isEmpty() ? QVariant() : QVariant(v.note));
        q.bindValue(7, n.figli ? 1 : 0);
        if (!q.exec())
            return errato(q);
    }
    // The counts are handed over only on success; a caller that does not need them passes null.
    if (esito)
        *esito = conti;
    return true;
}

// Loads a practice's list into an archive file through a connection of its own. percorso may be
// the folder of the archive or the file itself. The list is parsed completely before the archive
// is opened, so a mistake in it leaves the file untouched.
bool CaricaElencoCIM(const QString &percorso, const QByteArray &elenco, QString *riepilogo, QString *errore)
{
    const QString file = QFileInfo(percorso).isDir() ? PercorsoArchivio(percorso, TipoArchivio::Standards) : percorso;
    // SQLite would create a missing file on opening, so its existence is checked first.
    if (!QFileInfo(file).isFile()) {
        imposta(errore, QStringLiteral("L'archivio \"%1\" non esiste.").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    QList<VoceCIM> base, voci;
    QString motivo;
    if (!LeggiClassificazioneCIM(ClassificazioneCIMPredefinita(), &base, &motivo)) {
        imposta(errore, motivo);
        return false;
    }
    if (!ClassificazioneDaElencoCIM(elenco, base, &voci, &motivo)) {
        imposta(errore, motivo);
        return false;
    }
    // A unique name is needed because addDatabase() replaces an existing connection of the same
    // name.
    const QString nome = QStringLiteral("cim-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    EsitoScritturaCIM esito;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(file);
        // Waits up to 5000 ms for a lock held by another connection before giving up.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open() || !RegistraFunzioniItaliane(db)) {
            motivo = SpiegaErroreArchivio(file, db.lastError(), FaseArchivio::Apertura);
        } else {
            QSqlQuery q(db);
            // The application id shows that the file belongs to the program, and the table tells
            // the standards archive from the other two. This comes before any write, so an
            // unrelated file is not altered.
            const bool nostro = q.exec(QStringLiteral("PRAGMA application_id")) && q.next()
                && q.value(0).toInt() == kOcupraApplicationId
                && q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PatologieCIM'"))
                && q.next();
            // Ends the pending SELECT, so that it holds no read lock during the writes that
            // follow.
            q.finish();
            if (!nostro) {
                motivo = QStringLiteral("\"%1\" non è l'archivio delle tabelle standard (Standards.mdb) del programma.")
                             .arg(QDir::toNativeSeparators(file));
            } else if (!VerificaScrittura(db, file, &motivo)) {
                // motivo names the file and why it cannot be written.
            } else if (!AggiornaStruttura(db, TipoArchivio::Standards, &motivo)) {
                motivo = QStringLiteral("Impossibile aggiornare la struttura dell'archivio \"%1\".\n%2")
                             .arg(QDir::toNativeSeparators(file), motivo);
            } else if (!db.transaction()) {
                motivo = SpiegaErroreArchivio(file, db.lastError(), FaseArchivio::Scrittura);
            } else if (ScriviPatologieCIM(db, voci, &esito, &motivo) && db.commit()) {
                ok = true;
            } else {
                // ScriviPatologieCIM leaves its reason in motivo, so an empty one points to the
                // commit and the reason is taken from the connection. It is read before
                // rollback(), which could replace the last error.
                motivo = motivo.isEmpty() ? SpiegaErroreArchivio(file, db.lastError(), FaseArchivio::Scrittura)
                                          : QStringLiteral("Impossibile scrivere la classificazione nell'archivio \"%1\".\n%2")
                                                .arg(QDir::toNativeSeparators(file), motivo);
                db.rollback();
            }
        }
        db.close();
    }
    // Must stay outside the block above: Qt requires that no QSqlDatabase or QSqlQuery on the
    // connection still exists when it is removed.
    QSqlDatabase::removeDatabase(nome);
    if (!ok) {
        imposta(errore, motivo);
        return false;
    }
    // Indexed directly by level, 1 to 5; element 0 is not used.
    int perLivello[6] = {};
    for (const VoceCIM &v : voci)
        ++perLivello[v.livello];
    if (riepilogo)
        *riepilogo = QStringLiteral("Caricate %1 voci: %2 capitoli, %3 gruppi, %4 categorie, %5 sottocategorie a 4 cifre "
                                    "e %6 a 5 cifre. Codici già presenti (identificativo invariato): %7; nuovi: %8; "
                                    "rimossi: %9.")
                         .arg(voci.size())
                         .arg(perLivello[1])
                         .arg(perLivello[2])
                         .arg(perLivello[3])
                         .arg(perLivello[4])
                         .arg(perLivello[5])
                         .arg(esito.conservati)
                         .arg(esito.aggiunti)
                         .arg(esito.rimossi);
    return true;
}

namespace {
// The ICD-9-CM classification compiled in, IDs in file order. A table that
// already holds rows (a list loaded by the practice) is left as it is.
bool seminaClassificazioneCIM(QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM")) || !q.next()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // Makes the step harmless on a table already filled, whose rows and IDs stay as they are.
    if (q.value(0).toInt() > 0)
        return true;
    // Closes the count's cursor before the same table is rewritten.
    q.finish();
    QList<VoceCIM> voci;
    return LeggiClassificazioneCIM(ClassificazioneCIMPredefinita(), &voci, errore)
        && ScriviPatologieCIM(db, voci, nullptr, errore);
}

} // namespace

// Table creation and seeding are separate steps, so a file at version 1 receives only the rows.
// Since a file runs only steps above its stored version, a change to step 1 or 2 would not reach
// archives already past it; a change to the table needs a new step.
QList<Migrazione> TabelleClassificazioneCIM()
{
    return {
        {1,
         {
             QStringLiteral("CREATE TABLE PatologieCIM (ID INTEGER PRIMARY KEY AUTOINCREMENT, Cod_CIM TEXT,"
                            " Descrizione TEXT, Liv1 INTEGER NOT NULL DEFAULT 0,"
                            " Liv2 INTEGER NOT NULL DEFAULT 0, Liv3 INTEGER NOT NULL DEFAULT 0, Note TEXT,"
                            " hafigli INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX PatologieCIMCodice ON PatologieCIM (Cod_CIM)"),
             QStringLiteral("CREATE INDEX PatologieCIMLivelli ON PatologieCIM (Liv1, Liv2, Liv3)"),
         },
         {}},
        {2, {}, seminaClassificazioneCIM},
    };
}
