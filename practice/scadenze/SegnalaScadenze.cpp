#include "practice/scadenze/SegnalaScadenze.h"
#include "practice/scadenze/FrmScadenze.h"
#include "practice/scadenze/Scadenze.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Orologio.h"

#include <QAction>
#include <QLabel>

namespace {

// The next-deadline panel: the fourth in this edition, the third in the
// general-practice one.
int pannelloScadenza()
{
    return IsVarianteOccupazionale() ? 3 : 2;
}

} // namespace

TfrmScadenze *ApriScadenze()
{
    if (!frmPrincipale)
        return nullptr;
    // Through the window registered for the command, so that the warning
    // and the menu open the same window.
    frmPrincipale->acScadenze->trigger();
    return qobject_cast<TfrmScadenze *>(frmPrincipale->FinestraAperta(QLatin1String(kFrmScadenze)));
}

void SegnalaScadenze(ModoSegnalazione modo)
{
    if (!frmDatiStile)
        return;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    if (!db.isOpen())
        return;
    const int idPaziente = IDPazienteCorrente();
    const QDate oggi = Oggi();

    if (modo == ModoSegnalazione::Completo && idPaziente > 0) {
        const int giorni = gConfig ? gConfig->SegnalaScadenzeGiorniPrima : 7;
        const qint64 id = ScadenzaDaSegnalare(db, idPaziente, oggi.addDays(giorni));
        if (id > 0) {
            if (TfrmScadenze *lista = ApriScadenze()) {
                // A window open already may hold the deadline deleted or
                // marked kept among its pending edits: then nothing rings.
                if (lista->SelezionaScadenza(id)) {
                    lista->AvvisoSonoro = true;
                    lista->SBEditClick();
                }
            }
        }
    }

    if (!frmPrincipale)
        return;
    const ProssimaScadenza prossima = idPaziente > 0 ? LeggiProssimaScadenza(db, idPaziente, oggi) : ProssimaScadenza();
    frmPrincipale->impostaPannelloStato(pannelloScadenza(), TestoPannelloScadenza(prossima));
    frmPrincipale->ImpostaColorePannello(pannelloScadenza(), ColorePannelloScadenza(prossima));
}
