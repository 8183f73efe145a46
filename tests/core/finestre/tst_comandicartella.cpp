// Every node of the record tree, and every command of each window it opens.
#include "ProvaComandiPrincipale.h"

int main(int argc, char *argv[])
{
    return EseguiProvaComandiPrincipale(argc, argv, [](const QString &descrizione) {
        return descrizione.startsWith(QLatin1String("principale / nodo "));
    });
}
