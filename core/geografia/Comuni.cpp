/*
 * Maintains the shared in-memory list of municipality names, sorted and free of duplicates by the
 * Italian comparison key, and words the message about namesakes. The binary search relies on the
 * list already being in that key's order, so names must enter it through these functions or sorted
 * the same way.
 */
#include "core/geografia/Comuni.h"
#include "core/archivi/DatiStile.h"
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

void AggiornaElencoComuni(TfrmDatiStile &dati, const QString &nome)
{
    QStringList voci;
    if (!dati.VociComune(nome, voci)) {
        AggiungiAElencoComuni(nome.trimmed());
        return;
    }
    const QString chiave = ChiaveConfrontoItaliana(nome.trimmed());
    const bool nudo = std::any_of(voci.cbegin(), voci.cend(),
                                  [&](const QString &v) { return ChiaveConfrontoItaliana(v.trimmed()) == chiave; });
    // Stored entries "Castro (BG)" and "Castro (LE)" push out the bare "Castro"; a bare entry
    // among voci keeps it.
    if (!nudo)
        ElencoComuni.removeIf([&](const QString &v) { return ChiaveConfrontoItaliana(v.trimmed()) == chiave; });
    for (const QString &v : std::as_const(voci))
        AggiungiAElencoComuni(v);
}

QString MessaggioComuneOmonimo(const QString &testo, const QStringList &omonimi)
{
    QString nome = testo.trimmed(), sigla;
    if (!omonimi.isEmpty())
        SeparaSiglaProvincia(omonimi.last(), nome, sigla);
    // value() gives an empty string when omonimi is empty, where last() needs an element.
    return QStringLiteral("Esistono più comuni di nome \"%1\": indicare anche la provincia, ad esempio \"%2\".")
        .arg(nome, omonimi.value(omonimi.size() - 1));
}
