// The general-practice edition shows and hides parts of the same windows:
// every command of its "Pazienti", "Aziende" and "Utility" menus, and of
// each window they open.
#include "ProvaComandiPrincipale.h"

PRINCIPALE_DI_PROVA(argc, argv)
{
    return EseguiProvaComandiPrincipale(argc, argv, &ComandoDeiMenuPratica, false);
}
