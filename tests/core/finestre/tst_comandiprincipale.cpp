// Every command of the main window's "Pazienti", "Aziende" and "Utility"
// menus, and of each window they open.
#include "ProvaComandiPrincipale.h"

PRINCIPALE_DI_PROVA(argc, argv)
{
    return EseguiProvaComandiPrincipale(argc, argv, &ComandoDeiMenuPratica);
}
