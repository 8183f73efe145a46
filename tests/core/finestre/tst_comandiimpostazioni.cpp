// Every command of the main window's "Impostazioni" and "Help" menus, its
// keyboard commands and the headers of its navigation bar, and of each
// window they open.
#include "ProvaComandiPrincipale.h"

#include <QRegularExpression>

int main(int argc, char *argv[])
{
    return EseguiProvaComandiPrincipale(argc, argv, [](const QString &descrizione) {
        static const QRegularExpression altrove(QStringLiteral(
            "^principale / (nodo |acGestionePazienti|acScadenze|acStampaCartellaClinica|acBackup|acRipristino|acExit"
            "|menuAziende|acGestioneAziende|acWordProcessor|acAppuntamenti|acCertificatieDoc|acFatture"
            "|acProntuarioFarmaci|acCompatta|acAggiornamentoSoftware) "));
        return !altrove.match(descrizione).hasMatch();
    });
}
