// Every command of the main window's "Impostazioni" and "Help" menus, its
// keyboard commands and the headers of its navigation bar, and of each
// window they open.
#include "ProvaComandiPrincipale.h"

PRINCIPALE_DI_PROVA(argc, argv)
{
    return EseguiProvaComandiPrincipale(argc, argv, [](const QString &descrizione) {
        return !ComandoDeiMenuPratica(descrizione) && !ComandoDegliAlberi(descrizione);
    });
}
