// Every node of the record tree, of the clinical diary and of the problems,
// and every command of each window it opens.
#include "ProvaComandiPrincipale.h"

int main(int argc, char *argv[])
{
    return EseguiProvaComandiPrincipale(argc, argv, &ComandoDegliAlberi);
}
