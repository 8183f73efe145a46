/*
 * Takes the program from start-up to exit: AvviaUnita() must succeed before the three linking
 * calls, and the main window then either ends the run itself or leaves it to the event loop.
 */
#include "core/avvio/Applicazione.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/GestoreCrash.h"
#include "platform/Messaggi.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"

int main(int argc, char *argv[])
{
    InstallaGestoreCrash();
    Applicazione app(argc, argv);

    QString errore;
    if (!AvviaUnita(&errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return cuCartellaNonCreata;
    }

    CollegaFasiAvvio();
    CollegaCartellaClinica();
    CollegaStudio();
    int codice = cuNormale;
    {
        TfrmPrincipale finestra;
        frmPrincipale = &finestra;
        QStringList argomenti = app.arguments();
        argomenti.removeFirst();
        codice = finestra.FormShow(argomenti);
        // Zero or more is already the exit code, and the event loop is skipped.
        if (codice < 0)
            codice = app.exec();
        frmPrincipale = nullptr;
    }
    FinalizzaGlobali();
    return codice;
}
