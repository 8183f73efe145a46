// The general-practice edition: the rest of its main window's commands
// ("Impostazioni", "Help", keys, the record tree), and of each window they
// open.
#include "ProvaComandiPrincipale.h"

PRINCIPALE_DI_PROVA(argc, argv)
{
    return EseguiProvaComandiPrincipale(
        argc, argv, [](const QString &descrizione) { return !ComandoDeiMenuPratica(descrizione); }, false);
}
