#include "record/farmaci/DescrizioneFarmaco.h"

namespace {
bool lettera(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString FormattaDescrizioneFarmaco(const QString &descrizione)
{
    QString s = descrizione;
    s.replace(QLatin1Char('*'), QLatin1Char(' '));
    // 0-based: i is the character looked at; the text grows as blanks go in.
    qsizetype i = 1;
    while (i <= s.size() - 2) {
        if (cifra(s[i]) && lettera(s[i - 1])) {
            s.insert(i, QLatin1Char(' '));
            i += 2;
        } else if (cifra(s[i]) && lettera(s[i + 1])) {
            s.insert(i + 1, QLatin1Char(' '));
            i += 2;
        } else {
            ++i;
        }
    }
    // One pass, left to right: three blanks in a row become two.
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s;
}
