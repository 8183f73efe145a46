/*
 * Gives today and now from a fixed time when valid, otherwise the clock.
 */
#include "platform/Orologio.h"

namespace {
QDateTime g_fisso;
}

QDate Oggi()
{
    return Adesso().date();
}

QDateTime Adesso()
{
    return g_fisso.isValid() ? g_fisso : QDateTime::currentDateTime();
}

void ImpostaOrologio(const QDateTime &fisso)
{
    g_fisso = fisso;
}
