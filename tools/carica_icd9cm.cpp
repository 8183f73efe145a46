// Replaces the ICD-9-CM classification of an archive with the complete list
// a practice supplies. See data/README.md, section "ICD-9-CM".
#include "core/archivi/ClassificazioneCIM.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Returns 2 after printing the usage, 1 when the list cannot be read or loaded, 0 when done. The
// summary goes to stdout and errors to stderr.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList argomenti = app.arguments().mid(1);
    // The count is checked first, so first() is never called on an empty list.
    if (argomenti.size() != 2 || argomenti.first() == QLatin1String("-h") || argomenti.first() == QLatin1String("--help")) {
        err << "Uso: carica_icd9cm <Standards.mdb o cartella dell'archivio> <elenco.csv>\n"
               "Sostituisce la classificazione ICD-9-CM dell'archivio con l'elenco completo del file CSV\n"
               "(colonne: codice, descrizione e, facoltative, note; UTF-8; separatore virgola, punto e virgola\n"
               "o tabulazione). I codici già presenti conservano il proprio identificativo.\n";
        return 2;
    }
    // The list is opened before the archive is touched, which is what lets the message below say
    // that the archive is unchanged.
    QFile csv(argomenti[1]);
    if (!csv.open(QIODevice::ReadOnly)) {
        err << "Errore: impossibile leggere il file \"" << argomenti[1] << "\".\n"
            << "L'archivio non è stato modificato.\n";
        return 1;
    }
    QString riepilogo, errore;
    if (!CaricaElencoCIM(argomenti[0], csv.readAll(), &riepilogo, &errore)) {
        err << "Errore: " << errore << "\nL'archivio non è stato modificato.\n";
        return 1;
    }
    out << riepilogo << "\n";
    return 0;
}
