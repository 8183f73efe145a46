// The secretary is refused the clinical record and some settings: every
// command of the main window as she sees it, and of each window it opens.
#include "core/avvio/Globali.h"
#include "ProvaComandiPrincipale.h"

PRINCIPALE_DI_PROVA(argc, argv)
{
    return EseguiProvaComandiPrincipale(
        argc, argv, [](const QString &) { return true; }, true, tuSegretaria);
}
