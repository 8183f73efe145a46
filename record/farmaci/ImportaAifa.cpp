/*
 * Turns price lists in CSV form into a fresh SQLite drug catalogue and puts it in place of the
 * current one. ImportaListeAifa drives the work: it reads the lists into one shared vector of
 * records through LeggiListaAifa, which decodes, finds the columns by header text and validates
 * each row. ScriviProntuarioAifa then fills a new database in a single transaction, and a rename
 * swaps it in. One bad row stops the import before anything is written. Failures travel back as a
 * false result plus a message for the user in errore.
 */
#include "record/farmaci/ImportaAifa.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/Archivio.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "platform/SqliteItaliano.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUuid>

#include <cstdio>

namespace {

// Used for paths shown in messages; the file calls keep the original path.
QString nativo(const QString &percorso)
{
    return QDir::toNativeSeparators(percorso);
}

// Windows-1252: Latin-1 but for 0x80-0x9F.
QString daWindows1252(const QByteArray &dati)
{
    // Indexed by byte minus 0x80. 0xFFFD, the replacement character, stands where the code page
    // assigns nothing, so such a byte is kept as a visible mark and the decoding cannot fail.
    static const char16_t alti[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString testo;
    testo.reserve(dati.size());
    for (const char c : dati) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the range test. Byte 0x80 takes entry 0, the euro sign that leggiPrezzo strips.
        const auto b = static_cast<unsigned char>(c);
        testo += (b >= 0x80 && b < 0xA0) ? QChar(alti[b - 0x80]) : QChar(b);
    }
    return testo;
}

// Tries UTF-8 first because it is strict: accented letters or a euro sign saved in Windows-1252
// rarely form valid UTF-8, so an error is a good signal to decode the same bytes again. The
// opposite order would not work, since daWindows1252 accepts every byte.
QString decodifica(const QByteArray &dati)
{
    // Stateless makes a sequence cut off at the end of the data count as an error, instead of
    // being held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts when its result is assigned to a QString, so hasError() has meaning
    // only after this line.
    QString testo = utf8(dati);
    if (utf8.hasError())
        testo = daWindows1252(dati);
    // A byte order mark left here would stick to the first field, and a first header cell "Codice
    // AIC" would no longer match.
    if (testo.startsWith(QChar(0xFEFF)))
        testo.remove(0, 1);
    return testo;
}

// Makes header matching ignore case and spacing: simplified() also turns a line break inside a
// quoted cell into one space.
QString normalizza(const QString &intestazione)
{
    return intestazione.simplified().toLower();
}

// "12,34", "1.234,56", "€ 12,34", "12.34": euros with up to four decimals.
bool leggiPrezzo(const QString &testo, qint64 *decimillesimi)
{
    // Returns ten-thousandths of a euro, so prices stay exact integers. "€ 1.234,56" becomes
    // "1234.56", then 1234 and "56", padded to "5600": 1234 * 10000 + 5600 = 12345600. On failure
    // the output is left untouched.
    QString t = testo;
    t.remove(QChar(0x20AC));
    t = t.trimmed();
    // A comma marks the Italian form, where dots group thousands and must go before the comma
    // becomes the decimal point. With no comma, a dot is itself the decimal point.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    const qsizetype punto = t.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? t : t.left(punto);
    QString decimali = punto < 0 ? QString() : t.mid(punto + 1);
    // Some digit is needed before the point, so ",50" is refused while "12," is accepted as 12
    // euros. A fifth decimal would not fit the unit, and is refused instead of rounded.
    if (intera.isEmpty() || decimali.size() > 4)
        return false;
    // isDigit() also accepts digits of other scripts, hence the ASCII limit. Signs, inner spaces
    // and a second point are refused here too.
    for (const QChar c : intera + decimali)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return false;
    // Padding gives the decimals their weight: "5" must count as 5000 ten-thousandths, not 5.
    while (decimali.size() < 4)
        decimali += QLatin1Char('0');
    bool ok = false;
    const qint64 euro = intera.toLongLong(&ok);
    // The cap keeps the multiplication by 10000 far from overflow.
    if (!ok || euro > 100000000)
        return false;
    *decimillesimi = euro * 10000 + decimali.toLongLong();
    return true;
}

// Accepts the lengths of the five ATC levels, the same 1, 3, 4, 5 and 7 by which
// ScriviProntuarioAifa cuts a code into its ancestors. It does not check where letters and digits
// stand, and lower case must be raised by the caller.
bool codiceAtcValido(const QString &codice)
{
    if (codice.size() != 1 && codice.size() != 3 && codice.size() != 4 && codice.size() != 5 && codice.size() != 7)
        return false;
    for (const QChar c : codice)
        if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

} // namespace

// Appends the drugs of one list to farmaci, giving each the class passed in. Rows gather in a
// local list first, so on failure farmaci is as it was. errore may be null.
bool LeggiListaAifa(const QByteArray &dati, const QString &nomeFile, const QString &classe,
                    QList<FarmacoAifa> &farmaci, QString *errore)
{
    // Returns false so that callers can report and leave in one statement.
    const auto fallisce = [&](const QString &motivo) {
        if (errore)
            *errore = QStringLiteral("Il file \"%1\" non è una lista AIFA dei farmaci utilizzabile: %2")
                          .arg(nativo(nomeFile), motivo);
        return false;
    };
    QList<RigaCsv> righe;
    QString motivo;
    if (!LeggiRigheCsv(decodifica(dati), QLatin1Char(';'), &righe, &motivo))
        return fallisce(motivo);

    // The header row: the first that names the AIC code.
    qsizetype intestazione = -1;
    // Lines before the header, such as a title, are skipped. If no header is found, colonne stays
    // empty, each search gives -1 and the check on required columns ends the reading.
    for (qsizetype i = 0; i < righe.size() && intestazione < 0; ++i)
        for (const QString &campo : righe[i].campi)
            if (normalizza(campo) == QLatin1String("codice aic"))
                intestazione = i;
    const QStringList colonne = intestazione < 0 ? QStringList() : righe[intestazione].campi;
    // Gives the first matching column, or -1. Searching by name lets the columns come in any
    // order, with extra ones among them.
    const auto trova = [&](const std::function<bool(const QString &)> &adatta) {
        for (qsizetype c = 0; c < colonne.size(); ++c)
            if (adatta(normalizza(colonne[c])))
                return int(c);
        return -1;
    };
    const auto uguale = [](const char *nome) {
        return [nome](const QString &n) { return n == QLatin1String(nome); };
    };
    const int cAic = trova(uguale("codice aic"));
    const int cNome = trova(uguale("denominazione e confezione"));
    const int cPrincipio = trova(uguale("principio attivo"));
    const int cTitolare = trova(uguale("titolare aic"));
    // Matched by its beginning, so the text after it, including the euro sign, may vary.
    const int cPrezzo = trova([](const QString &n) { return n.startsWith(QLatin1String("prezzo al pubblico")); });
    // This column is optional: without it the drugs are read with an empty ATC code. The space in
    // "atc " keeps out longer words that merely start with those letters.
    const int cAtc = trova([](const QString &n) {
        return n == QLatin1String("atc") || n == QLatin1String("codice atc") || n.startsWith(QLatin1String("atc "));
    });
    const struct { int colonna; const char *nome; } richieste[] = {
        {cAic, "Codice AIC"}, {cNome, "Denominazione e Confezione"}, {cPrincipio, "Principio Attivo"},
        {cTitolare, "Titolare AIC"}, {cPrezzo, "Prezzo al pubblico €"}};
    for (const auto &r : richieste)
        if (r.colonna < 0)
            return fallisce(QStringLiteral("manca la colonna \"%1\".").arg(QString::fromUtf8(r.nome)));

    QList<FarmacoAifa> letti;
    for (qsizetype i = intestazione + 1; i < righe.size(); ++i) {
        const RigaCsv &riga = righe[i];
        // A row of blank cells, such as ";;;;", is skipped before the column count is checked, so
        // it is no error.
        bool vuota = true;
        for (const QString &campo : riga.campi)
            vuota = vuota && campo.trimmed().isEmpty();
        if (vuota)
            continue;
        const auto campo = [&](int c) { return riga.campi.value(c).trimmed(); };
        const auto rigaErrata = [&](const char *colonna, const QString &valore) {
            return fallisce(QStringLiteral("riga %1, colonna \"%2\": valore \"%3\" non valido.")
                                .arg(riga.numero)
                                .arg(QString::fromUtf8(colonna), valore));
        };
        // Fewer cells than the header means values may be missing or shifted, so the whole list is
        // refused. Extra cells at the end are tolerated.
        if (riga.campi.size() < colonne.size())
            return fallisce(QStringLiteral("la riga %1 ha %2 colonne invece di %3.")
                                .arg(riga.numero)
                                .arg(riga.campi.size())
                                .arg(colonne.size()));
        FarmacoAifa f;
        f.riga = riga.numero;
        f.classe = classe;
        const QString aic = campo(cAic);
        // Up to nine ASCII digits, which cannot overflow the conversion. Leading zeros vanish in
        // the number: "012345678" is stored as 12345678. Zero is refused along with malformed
        // text.
        bool ok = !aic.isEmpty() && aic.size() <= 9;
        for (const QChar c : aic)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        f.codiceAic = ok ? aic.toLongLong() : 0;
        if (f.codiceAic <= 0)
            return rigaErrata("Codice AIC", aic);
        f.descrizione = campo(cNome);
        if (f.descrizione.isEmpty())
            return rigaErrata("Denominazione e Confezione", f.descrizione);
        f.principioAttivo = campo(cPrincipio);
        f.titolare = campo(cTitolare);
        const QString prezzo = campo(cPrezzo);
        // An empty price is allowed and leaves f.prezzo at its initial value; the writer stores a
        // negative price as NULL.
        if (!prezzo.isEmpty() && !leggiPrezzo(prezzo, &f.prezzo))
            return rigaErrata("Prezzo al pubblico €", prezzo);
        if (cAtc >= 0) {
            f.atc = campo(cAtc).toUpper();
            // The check runs on the upper-case code, while the message quotes the cell as the user
            // wrote it.
            if (!f.atc.isEmpty() && !codiceAtcValido(f.atc))
                return rigaErrata("ATC", campo(cAtc));
        }
        letti.append(f);
    }
    // A header with no drugs below it counts as a failure, so an empty list cannot lead to an
    // empty catalogue.
    if (letti.isEmpty())
        return fallisce(QStringLiteral("non contiene alcun farmaco."));
    farmaci += letti;
    return true;
}

// Creates the catalogue at percorso and fills it in one transaction. If filling fails the file is
// removed, so a file left after a true result is complete. esito is written only on success.
bool ScriviProntuarioAifa(const QString &percorso, const QList<FarmacoAifa> &farmaci, EsitoImportazione *esito,
                          QString *errore)
{
    if (!CreaArchivioFarmaci(percorso, errore))
        return false;
    // A unique connection name avoids replacing a connection that is already open elsewhere in the
    // program.
    const QString nome = QStringLiteral("importa-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    EsitoImportazione conti;
    {
        // This block exists for the lifetime of db and its queries: they must be destroyed before
        // removeDatabase(), which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(percorso);
        ok = db.open() && db.transaction();
        if (!ok && errore)
            *errore = db.lastError().text();
        QHash<QString, qint64> principi, ditte;
        QMap<QString, QString> atc;  // code -> description
        if (ok) {
            // Starts from the codes already in the new archive, so that their titles are kept and
            // the levels they share with the drugs are not counted as added.
            QSqlQuery esistenti(db);
            esistenti.exec(QStringLiteral("SELECT Codice, Descrizione FROM \"ATC GMP\""));
            while (esistenti.next())
                atc.insert(esistenti.value(0).toString(), esistenti.value(1).toString());
        }
        const int giaPresenti = int(atc.size());
        QSqlQuery farmaco(db), principio(db), ditta(db);
        // With OR REPLACE, a drug that repeats a unique key takes the place of the earlier one, so
        // the last list read wins.
        farmaco.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO Farmaci (CodiceProdotto, Descrizione, DescrizioneRicerca, Prezzo, Classe, TipoFarmaco, "
            "InCommercio, ATCGMP, PrincipioAttivo, DittaProduttrice) VALUES (?, ?, ?, ?, ?, '1', 'S', ?, ?, ?)"));
        principio.prepare(QStringLiteral(
            "INSERT INTO \"Principi Attivi\" (Codice, Descrizione, DescrizioneRicerca) VALUES (?, ?, ?)"));
        ditta.prepare(QStringLiteral(
            "INSERT INTO \"Ditte Produttrici\" (CodiceDitta, RagioneSociale, RagioneSocialeRicerca) VALUES (?, ?, ?)"));
        for (const FarmacoAifa &f : farmaci) {
            if (!ok)
                break;
            QVariant idPrincipio, idDitta;
            if (!f.principioAttivo.isEmpty()) {
                auto p = principi.constFind(f.principioAttivo);
                if (p == principi.constEnd()) {
                    // Codes are given in order of first appearance: the size is read before the
                    // insertion, so the first ingredient gets 1, the next 2. The match is on exact
                    // text, so two spellings make two entries. Producers follow the same scheme.
                    p = principi.insert(f.principioAttivo, principi.size() + 1);
                    principio.bindValue(0, *p);
                    principio.bindValue(1, f.principioAttivo);
                    principio.bindValue(2, ChiaveConfrontoItaliana(f.principioAttivo));
                    ok = QueryEseguita(principio, errore);
                }
                // With no ingredient named, idPrincipio stays an invalid QVariant and is bound as
                // NULL; idDitta behaves likewise.
                idPrincipio = *p;
            }
            if (ok && !f.titolare.isEmpty()) {
                auto d = ditte.constFind(f.titolare);
                if (d == ditte.constEnd()) {
                    d = ditte.insert(f.titolare, ditte.size() + 1);
                    ditta.bindValue(0, *d);
                    ditta.bindValue(1, f.titolare);
                    ditta.bindValue(2, ChiaveConfrontoItaliana(f.titolare));
                    ok = QueryEseguita(ditta, errore);
                }
                idDitta = *d;
            }
            if (!ok)
                break;
            farmaco.bindValue(0, f.codiceAic);
            farmaco.bindValue(1, f.descrizione);
            // The search column holds the comparison key of the name, made by the same function as
            // for ingredients and producers, so the three stay comparable in one way.
            farmaco.bindValue(2, ChiaveConfrontoItaliana(f.descrizione));
            farmaco.bindValue(3, f.prezzo >= 0 ? QVariant(f.prezzo) : QVariant());
            farmaco.bindValue(4, f.classe);
            farmaco.bindValue(5, f.atc.isEmpty() ? QVariant() : QVariant(f.atc));
            farmaco.bindValue(6, idPrincipio);
            farmaco.bindValue(7, idDitta);
            ok = QueryEseguita(farmaco, errore);
            // The code and the levels above it, so that the tree reaches it;
            // AIFA's lists give no titles but the ingredient's at the last level.
            for (int lunghezza : {1, 3, 4, 5, 7}) {
                // For "A02BC01" the levels are A, A02, A02B, A02BC and A02BC01. A shorter code
                // stops at its own length, and an empty one adds nothing.
                if (f.atc.size() < lunghezza)
                    break;
                const QString livello = f.atc.left(lunghezza);
                // A title already present is kept. An upper level not yet known is added with an
                // empty one, and a seven-character code takes the first ingredient name that fills
                // it.
                if (!atc.contains(livello) || (lunghezza == 7 && atc.value(livello).isEmpty()))
                    atc.insert(livello, lunghezza == 7 ? f.principioAttivo : atc.value(livello));
            }
        }
        if (ok) {
            QSqlQuery nodo(db);
            nodo.prepare(QStringLiteral("INSERT OR REPLACE INTO \"ATC GMP\" (Codice, Descrizione, Intermedio) VALUES (?, ?, ?)"));
            // Existing nodes are written again too, since a new code below one of them can turn it
            // from leaf into intermediate.
            for (auto n = atc.constBegin(); ok && n != atc.constEnd(); ++n) {
                // A node has entries below it when the next code in order
                // begins with it (the map keeps codes sorted).
                const auto dopo = std::next(n);
                // Looking at one neighbour is enough: in sorted order, codes that extend A02 come
                // straight after it, so A02 followed by A02B is intermediate, and A02 followed by
                // A03 is a leaf. The last code has no neighbour.
                const bool intermedio = dopo != atc.constEnd() && dopo.key().startsWith(n.key());
                nodo.bindValue(0, n.key());
                nodo.bindValue(1, n.value());
                nodo.bindValue(2, intermedio ? 1 : 0);
                ok = QueryEseguita(nodo, errore);
            }
        }
        if (ok) {
            QSqlQuery conta(db);
            // Counted from the table, not from the input, because replaced duplicates would make
            // the list's size too high.
            ok = conta.exec(QStringLiteral("SELECT COUNT(*) FROM Farmaci")) && conta.next();
            conti.farmaci = ok ? conta.value(0).toInt() : 0;
        }
        // A failed commit also clears ok, and so leads to the rollback and to the removal of the
        // file.
        ok = ok && db.commit();
        if (!ok)
            db.rollback();
        conti.principi = int(principi.size());
        conti.ditte = int(ditte.size());
        conti.codiciAtc = int(atc.size()) - giaPresenti;
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    if (!ok) {
        // Runs after the connection is closed and removed, since some systems refuse to delete an
        // open file.
        QFile::remove(percorso);
        return false;
    }
    if (esito)
        *esito = conti;
    return true;
}

// Reads every list before touching the disk, so a file that cannot be opened or parsed leaves the
// current catalogue as it was. The drugs keep the order of liste, which decides which duplicate
// wins.
bool ImportaListeAifa(const QString &cartella, const QList<ListaAifa> &liste, EsitoImportazione *esito,
                      QString *errore)
{
    QList<FarmacoAifa> farmaci;
    for (const ListaAifa &lista : liste) {
        QFile f(lista.percorso);
        if (!f.open(QIODevice::ReadOnly)) {
            if (errore)
                *errore = QStringLiteral("Impossibile leggere il file \"%1\".\n%2").arg(nativo(lista.percorso), f.errorString());
            return false;
        }
        if (!LeggiListaAifa(f.readAll(), lista.percorso, lista.classe, farmaci, errore))
            return false;
    }
    const QString destinazione = PercorsoFarmaci(cartella);
    // The new file is built beside the final one, because a rename cannot cross file systems; the
    // unique part of the name keeps two imports from writing to the same file.
    const QString nuovo = destinazione + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".importato");
    QString motivo;
    if (!ScriviProntuarioAifa(nuovo, farmaci, esito, &motivo)) {
        if (errore)
            *errore = QStringLiteral("Impossibile scrivere il nuovo prontuario farmaci.\n%1").arg(motivo);
        return false;
    }
    // rename() replaces the old file in one step: a reader sees either the
    // old catalogue or the new one, never a half-written file.
    if (std::rename(QFile::encodeName(nuovo).constData(), QFile::encodeName(destinazione).constData()) != 0) {
        // The old catalogue stays in use when the swap fails, and the finished new file is
        // discarded.
        QFile::remove(nuovo);
        if (errore)
            *errore = QStringLiteral("Impossibile sostituire il prontuario farmaci \"%1\".").arg(nativo(destinazione));
        return false;
    }
    return true;
}
