#include "record/CollegamentiCartella.h"
#include "core/Apertura.h"
#include "core/FrmPrincipale.h"
#include "record/FrmPatologieCIM.h"
#include "record/ProblemiCorrenti.h"

void CollegaCartellaClinica()
{
    RegistraSelettorePatologiaCIM(&ScegliPatologiaCIM);
    RegistraFinestra(QLatin1String(kFrmProblemiCorrenti),
                     {[] { return new TfrmProblemiCorrenti; },
                      [](QWidget *finestra, int id, bool) {
                          if (auto *problemi = qobject_cast<TfrmProblemiCorrenti *>(finestra))
                              problemi->ApriProblema(id);
                      }});
    RegistraSelettoreProblema(SelezionaProblemaCorrente);
}
