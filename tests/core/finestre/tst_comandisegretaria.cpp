// The secretary is refused the clinical record and some settings: every
// command of the main window as she sees it, and of each window it opens.
#include "core/avvio/Globali.h"
#include "ProvaComandiPrincipale.h"

int main(int argc, char *argv[])
{
    return EseguiProvaComandiPrincipale(
        argc, argv, [](const QString &) { return true; }, true, tuSegretaria);
}
