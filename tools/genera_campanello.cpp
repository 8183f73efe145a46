// Writes the deadline reminder chime (REMINDER.WAV) to the path given, creating
// its folder. The build runs it so that the local media folder beside the
// program holds the chime.
//
// Usage: genera_campanello <output file>

#include "platform/Suono.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = app.arguments();
    if (argomenti.size() != 2) {
        std::fprintf(stderr, "Uso: genera_campanello <file di uscita>\n");
        return 2;
    }
    const QString uscita = argomenti.at(1);
    const QByteArray campanello = CreaCampanelloWav();
    QFile esistente(uscita);
    if (esistente.open(QIODevice::ReadOnly) && esistente.readAll() == campanello)
        return 0;
    esistente.close();
    QDir().mkpath(QFileInfo(uscita).absolutePath());
    QSaveFile file(uscita);
    if (!file.open(QIODevice::WriteOnly) || file.write(campanello) < 0 || !file.commit()) {
        std::fprintf(stderr, "Impossibile scrivere %s: %s\n", qPrintable(uscita), qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
