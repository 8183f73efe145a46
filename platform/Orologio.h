#pragma once
#include <QDate>
#include <QDateTime>

// Today and now, through one place so that tests can fix the date.
QDate Oggi();
QDateTime Adesso();
// An invalid value restores the system clock.
void ImpostaOrologio(const QDateTime &fisso);
