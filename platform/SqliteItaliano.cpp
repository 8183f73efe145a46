#include "platform/SqliteItaliano.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

QString ChiaveConfrontoItaliana(const QString &testo)
{
    // Fast path: plain ASCII needs only case folding.
    bool ascii = true;
    for (const QChar c : testo)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return testo.toLower();
    const QString scomposto = testo.normalized(QString::NormalizationForm_KD);
    QString chiave;
    chiave.reserve(scomposto.size());
    for (const QChar c : scomposto) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        chiave += c.toCaseFolded();
    }
    // Typographic apostrophes typed on other systems match the plain one.
    chiave.replace(QChar(0x2019), QLatin1Char('\''));
    return chiave;
}

namespace {
QString daSqlite(const void *dati, int lunghezza)
{
    return QString::fromUtf8(static_cast<const char *>(dati), lunghezza);
}

int confrontaItaliano(void *, int l1, const void *s1, int l2, const void *s2)
{
    // Sorting a long list calls this millions of times: while both texts
    // are plain ASCII they are compared in place, letter by folded letter,
    // with the same result as the full comparison below; only a non-ASCII
    // byte before the first difference needs it.
    const auto *a8 = static_cast<const unsigned char *>(s1);
    const auto *b8 = static_cast<const unsigned char *>(s2);
    const int comune = qMin(l1, l2);
    int i = 0;
    for (; i < comune; ++i) {
        const unsigned char x = a8[i], y = b8[i];
        if ((x | y) & 0x80)
            break;
        const unsigned char fx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
        const unsigned char fy = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    if (i == comune && (i == l1 || !(a8[i] & 0x80)) && (i == l2 || !(b8[i] & 0x80)))
        return l1 == l2 ? 0 : (l1 < l2 ? -1 : 1);

    const QString a = daSqlite(s1, l1);
    const QString b = daSqlite(s2, l2);
    const int r = ChiaveConfrontoItaliana(a).compare(ChiaveConfrontoItaliana(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// LIKE with % and _ over the folded texts, optional escape character.
bool corrisponde(const QString &modello, int i, const QString &testo, int j, QChar escape, bool usaEscape)
{
    while (i < modello.size()) {
        const QChar m = modello[i];
        if (usaEscape && m == escape && i + 1 < modello.size()) {
            if (j >= testo.size() || testo[j] != modello[i + 1])
                return false;
            i += 2;
            ++j;
            continue;
        }
        if (m == QLatin1Char('%')) {
            while (i < modello.size() && modello[i] == QLatin1Char('%'))
                ++i;
            if (i == modello.size())
                return true;
            for (int k = j; k <= testo.size(); ++k)
                if (corrisponde(modello, i, testo, k, escape, usaEscape))
                    return true;
            return false;
        }
        if (j >= testo.size())
            return false;
        if (m != QLatin1Char('_') && m != testo[j])
            return false;
        ++i;
        ++j;
    }
    return j == testo.size();
}

void likeItaliano(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString modello = daSqlite(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    const QString testo = daSqlite(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
    QChar escape;
    bool usaEscape = false;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = daSqlite(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = ChiaveConfrontoItaliana(e).at(0);
        usaEscape = true;
    }
    sqlite3_result_int(ctx, corrisponde(ChiaveConfrontoItaliana(modello), 0, ChiaveConfrontoItaliana(testo), 0,
                                        escape, usaEscape) ? 1 : 0);
}
}

namespace {
// The SQLite connection under an open Qt one; nullptr when there is none.
sqlite3 *connessioneSqlite(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}
} // namespace

bool RegistraFunzioniItaliane(QSqlDatabase &db)
{
    sqlite3 *s = connessioneSqlite(db);
    if (!s)
        return false;
    const int flag = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = sqlite3_create_collation(s, "ITALIANO", SQLITE_UTF8, nullptr, confrontaItaliano) == SQLITE_OK;
    ok = ok && sqlite3_create_function(s, "like", 2, flag, nullptr, likeItaliano, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(s, "like", 3, flag, nullptr, likeItaliano, nullptr, nullptr) == SQLITE_OK;
    // A misspelt column in double quotes must fail, not read as a string.
    sqlite3_db_config(s, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(s, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return ok;
}

QString EscapeLike(const QString &testo)
{
    QString r;
    r.reserve(testo.size());
    for (const QChar c : testo) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QString IdentificatoreSql(const QString &nome)
{
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool ArchivioSostituito(const QSqlDatabase &db)
{
    sqlite3 *s = connessioneSqlite(db);
    int spostato = 0;
    return s && sqlite3_file_control(s, "main", SQLITE_FCNTL_HAS_MOVED, &spostato) == SQLITE_OK && spostato != 0;
}
