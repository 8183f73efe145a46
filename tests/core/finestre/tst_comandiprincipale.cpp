// Every command of the main window's "Pazienti", "Aziende" and "Utility"
// menus, and of each window they open (the other commands have a test
// program of their own, so that each stays short).
#include "ProvaComandiPrincipale.h"

#include <QRegularExpression>

int main(int argc, char *argv[])
{
    return EseguiProvaComandiPrincipale(argc, argv, [](const QString &descrizione) {
        static const QRegularExpression menuPrincipali(QStringLiteral(
            "^principale / (acGestionePazienti|acScadenze|acStampaCartellaClinica|acBackup|acRipristino|acExit"
            "|menuAziende|acGestioneAziende|acWordProcessor|acAppuntamenti|acCertificatieDoc|acFatture"
            "|acProntuarioFarmaci|acCompatta|acAggiornamentoSoftware) "));
        return menuPrincipali.match(descrizione).hasMatch();
    });
}
