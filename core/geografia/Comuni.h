#pragma once
#include <QString>

// Inserts the name into ElencoComuni keeping the Italian order; nothing when
// the list holds it already (case and accents aside).
void AggiungiAElencoComuni(const QString &nome);
