#include "core/geografia/Comuni.h"
#include "core/avvio/Globali.h"
#include "platform/SqliteItaliano.h"

#include <algorithm>

void AggiungiAElencoComuni(const QString &nome)
{
    const QString chiave = ChiaveConfrontoItaliana(nome);
    const auto prima = [](const QString &voce, const QString &k) { return ChiaveConfrontoItaliana(voce) < k; };
    const auto posizione = std::lower_bound(ElencoComuni.begin(), ElencoComuni.end(), chiave, prima);
    if (posizione != ElencoComuni.end() && ChiaveConfrontoItaliana(*posizione) == chiave)
        return;
    ElencoComuni.insert(posizione, nome);
}
