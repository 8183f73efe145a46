// Every command of the main window's "Pazienti", "Aziende" and "Utility"
// menus, and of each window they open.
#include "ProvaComandiPrincipale.h"

int main(int argc, char *argv[])
{
    return EseguiProvaComandiPrincipale(argc, argv, &ComandoDeiMenuPratica);
}
