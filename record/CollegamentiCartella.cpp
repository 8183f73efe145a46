#include "record/CollegamentiCartella.h"
#include "core/Avvio.h"
#include "core/FrmPrincipale.h"
#include "record/GestionePazienti.h"

#include <QAction>
#include <QTimer>

void CollegaCartellaClinica()
{
    RegistraFinestra(QLatin1String(kFrmGestionePazienti), {[] { return new TfrmGestionePazienti; }, {}});

    // Right after start-up the patient list opens by itself, once the main
    // window is on screen and the event loop idle.
    FasiAvvio &f = Fasi();
    f.avviaTimer = [precedente = f.avviaTimer] {
        if (precedente)
            precedente();
        if (frmPrincipale)
            QTimer::singleShot(100, frmPrincipale, [] { frmPrincipale->acGestionePazienti->trigger(); });
    };
}
