// Every node of the record tree, of the clinical diary and of the problems,
// and every command of each window it opens.
#include "ProvaComandiPrincipale.h"

PRINCIPALE_DI_PROVA(argc, argv)
{
    return EseguiProvaComandiPrincipale(argc, argv, &ComandoDegliAlberi);
}
