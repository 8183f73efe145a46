/*
 * Folds row values into 64-bit marks inside SQLite, through a scalar function and an aggregate
 * that share improntaValori. Each value enters a running hash as its kind and then its content, so
 * position counts within a row, while the aggregate adds up mixed row hashes. PreparaConImpronte
 * puts both functions on a connection when a statement cannot be prepared without them.
 * ImprontaDiInteri repeats the aggregate's arithmetic in C++, so the two must change together.
 */
#include "core/archivi/ImprontaRighe.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <cstring>
#include <sqlite3.h>

namespace {

// A 64-bit mix with every bit of its input reaching every bit of its output
// (the finaliser of SplitMix64).
inline quint64 mescola(quint64 x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// h and x enter unequally, through the shifts of h, so that the order of the folds matters.
inline quint64 aggiungi(quint64 h, quint64 x)
{
    return mescola(h ^ (x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)));
}

quint64 aggiungiByte(quint64 h, const unsigned char *byte, int quanti)
{
    // The length goes in first because the tail is padded with zeros: without it the byte 41 and
    // the bytes 41 00 would give the same hash. Of 11 bytes, the loop takes one block of 8 and the
    // last 3 are the tail. With a length of 0 the pointer is not read, so the null that SQLite
    // gives for an empty blob does no harm.
    h = aggiungi(h, quint64(quanti));
    int i = 0;
    for (; i + 8 <= quanti; i += 8) {
        quint64 blocco;
        std::memcpy(&blocco, byte + i, 8);
        h = aggiungi(h, blocco);
    }
    if (i < quanti) {
        quint64 resto = 0;
        std::memcpy(&resto, byte + i, size_t(quanti - i));
        h = aggiungi(h, resto);
    }
    return h;
}

constexpr quint64 kInizioImpronta = 0x6a09e667f3bcc908ULL;

// One row's values, each with its kind.
quint64 improntaValori(int quanti, sqlite3_value **valori)
{
    quint64 h = kInizioImpronta;
    for (int i = 0; i < quanti; ++i) {
        sqlite3_value *v = valori[i];
        const int tipo = sqlite3_value_type(v);
        h = aggiungi(h, quint64(tipo));
        switch (tipo) {
        case SQLITE_INTEGER:
            h = aggiungi(h, quint64(sqlite3_value_int64(v)));
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            quint64 bit;
            std::memcpy(&bit, &d, 8);
            h = aggiungi(h, bit);
            break;
        }
        case SQLITE_TEXT: {
            // Asked for before the length: this call may convert the text to UTF-8, and the bytes
            // counted must be those of the converted text.
            const unsigned char *testo = sqlite3_value_text(v);
            h = aggiungiByte(h, testo, sqlite3_value_bytes(v));
            break;
        }
        case SQLITE_BLOB: {
            const auto *dati = static_cast<const unsigned char *>(sqlite3_value_blob(v));
            h = aggiungiByte(h, dati, sqlite3_value_bytes(v));
            break;
        }
        // A NULL adds only its kind, already folded in above.
        default:
            break;
        }
    }
    return h;
}

void funzioneImpronta(sqlite3_context *contesto, int quanti, sqlite3_value **valori)
{
    sqlite3_result_int64(contesto, sqlite3_int64(improntaValori(quanti, valori)));
}

struct SommaImpronte {
    quint64 somma;
    quint64 righe;
};

void passoImpronte(sqlite3_context *contesto, int quanti, sqlite3_value **valori)
{
    // SQLite hands out this block zeroed at a group's first row and the same block at the
    // following ones, so both totals start from 0.
    auto *s = static_cast<SommaImpronte *>(sqlite3_aggregate_context(contesto, sizeof(SommaImpronte)));
    if (!s) {
        sqlite3_result_error_nomem(contesto);
        return;
    }
    // Wrapping on overflow, so the order the rows come in does not count.
    s->somma += mescola(improntaValori(quanti, valori));
    ++s->righe;
}

void fineImpronte(sqlite3_context *contesto)
{
    // Size 0 allocates nothing: the pointer is null when no row was stepped.
    auto *s = static_cast<SommaImpronte *>(sqlite3_aggregate_context(contesto, 0));
    if (!s || s->righe == 0) {
        sqlite3_result_null(contesto);
        return;
    }
    sqlite3_result_int64(contesto, sqlite3_int64(aggiungi(s->somma, s->righe)));
}

sqlite3 *connessioneImpronte(const QSqlQuery &q)
{
    const QSqlDriver *driver = q.driver();
    if (!driver)
        return nullptr;
    const QVariant h = driver->handle();
    // The type name is checked before the cast below, since another driver's handle holds another
    // type.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

bool registraImpronte(sqlite3 *connessione)
{
    const int flag = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(connessione, "ocupra_impronta", -1, flag, nullptr, funzioneImpronta, nullptr,
                                      nullptr, nullptr)
               == SQLITE_OK
           && sqlite3_create_function_v2(connessione, "ocupra_impronte", -1, flag, nullptr, nullptr, passoImpronte,
                                         fineImpronte, nullptr)
                  == SQLITE_OK;
}

} // namespace

QVariant ImprontaDiInteri(const QList<qint64> &valori)
{
    if (valori.isEmpty())
        return QVariant();
    quint64 somma = 0;
    // Duplicates count: {5, 5} adds the same term twice, then folds in the count 2.
    for (const qint64 v : valori)
        somma += mescola(aggiungi(aggiungi(kInizioImpronta, SQLITE_INTEGER), quint64(v)));
    return QVariant(qint64(aggiungi(somma, quint64(valori.size()))));
}

bool PreparaConImpronte(QSqlQuery &q, const QString &sql, QString *errore)
{
    if (q.prepare(sql))
        return true;
    // Not known on this connection yet: registered once, for as long as it
    // stays open (a connection opened later gets them at its first use).
    sqlite3 *connessione = connessioneImpronte(q);
    if (connessione && registraImpronte(connessione) && q.prepare(sql))
        return true;
    if (errore)
        *errore = q.lastError().text();
    return false;
}
