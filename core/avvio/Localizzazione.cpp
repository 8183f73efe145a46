/*
 * Supplies the fixed Italian texts of the report preview and the grids, each built anew on every
 * call with no shared state; the two progress texts take their number from the caller.
 */
#include "core/avvio/Localizzazione.h"

namespace {

constexpr char kPaginaIntera[] = "Pagina intera";
constexpr char kLarghezzaPagina[] = "Larghezza pagina";

} // namespace

QString TestoNessunElemento()
{
    return QStringLiteral("Nessun elemento da visualizzare");
}

QString TestoNessunaPagina()
{
    return QStringLiteral("Non ci sono pagine da visualizzare");
}

QString TestoPronto()
{
    return QStringLiteral("Pronto");
}

QString TestoStampaInCorso(int pagine)
{
    return QStringLiteral("Stampa in corso. Completato %1 pagina(e)").arg(pagine);
}

QString TestoGenerazioneReport(int percento)
{
    // Only %1 is replaced; the last % has no digit after it and stays, so 40 gives "Completato
    // 40%".
    return QStringLiteral("Generazione report. Completato %1%").arg(percento);
}

QString TestoPaginaIntera()
{
    return QString::fromUtf8(kPaginaIntera);
}

QString TestoLarghezzaPagina()
{
    return QString::fromUtf8(kLarghezzaPagina);
}

QString TestoGrandezzaPagina()
{
    return QStringLiteral("Grandezza della pagine:");
}
