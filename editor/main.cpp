/*
 * Starts the editor: it installs the crash handler before anything else, creates the maker's
 * folders, makes the documents one current and shows the main window, which then opens a document.
 * If that folder cannot be used, it reports the error and ends with code 1.
 */
#include "editor/ApplicazioneScrivela.h"
#include "editor/FormEditorPrincipale.h"
#include "platform/CartelleSpeciali.h"
#include "platform/GestoreCrash.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    InstallaGestoreCrash();
    ApplicazioneScrivela app(argc, argv);

    // The maker's per-user folders, as the main program creates them.
    const QString produttore = QStringLiteral("Velmora");
    const QString documenti = QDir(CartellaMieiDocumenti()).filePath(produttore);
    for (const QString &cartella : {QDir(CartellaAppData()).filePath(produttore),
                                    QDir(CartellaLocalAppData()).filePath(produttore), documenti})
        QDir().mkpath(cartella);
    const QString programma = CartellaProgramma();
    // Relative names (a new document's default name) resolve in the documents folder.
    if (!QDir::setCurrent(documenti)) {
        MessaggioDlg(QStringLiteral("Errore di input/output: impossibile usare la cartella\n%1")
                         .arg(QDir::toNativeSeparators(documenti)),
                     mtError, mbOK, 0);
        return 1;
    }

    TFormEditorPrincipale finestra(programma);
    finestra.show();
    QStringList argomenti = app.arguments();
    // The first argument is the program's own name; of the rest, at most one is passed on.
    argomenti.removeFirst();
    finestra.FormShow(argomenti.mid(0, 1));
    return app.exec();
}
