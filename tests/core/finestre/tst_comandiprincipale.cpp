// Every command of the main window's menus and toolbar, and of each window
// they open.
#include "ProvaComandiPrincipale.h"

int main(int argc, char *argv[])
{
    return EseguiProvaComandiPrincipale(argc, argv, [](const QString &descrizione) {
        return !descrizione.startsWith(QLatin1String("principale / nodo "));
    });
}
