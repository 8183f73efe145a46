#include "platform/CartelleSpeciali.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString g_cartellaProgramma;
bool g_cartellaCorrenteImpostata = false;
QString g_percorsoEseguibile;

QString senzaSeparatoreFinale(QString c)
{
    while (c.size() > 1 && c.endsWith(QLatin1Char('/')))
        c.chop(1);
    return c;
}
}

QString CartellaAppData()
{
    return senzaSeparatoreFinale(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString CartellaLocalAppData()
{
    QString c = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).trimmed();
    if (c.isEmpty())
        c = QDir::homePath() + QStringLiteral("/.local/share");
    return senzaSeparatoreFinale(c);
}

QString CartellaMieiDocumenti()
{
    QString c = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (c.isEmpty())
        c = QDir::homePath() + QStringLiteral("/Documents");
    return senzaSeparatoreFinale(c);
}

QString CartellaProgramma()
{
    if (g_cartellaProgramma.isEmpty())
        g_cartellaProgramma = senzaSeparatoreFinale(QCoreApplication::applicationDirPath());
    // Relative paths of the program (help pages, plug-ins) are resolved
    // against the program folder; set it once, not at every call, so that a
    // file dialog's own change of directory is not undone behind its back.
    if (!g_cartellaCorrenteImpostata && !g_cartellaProgramma.isEmpty()) {
        g_cartellaCorrenteImpostata = true;
        QDir::setCurrent(g_cartellaProgramma);
    }
    return g_cartellaProgramma;
}

void ImpostaCartellaProgramma(const QString &cartella)
{
    g_cartellaProgramma = senzaSeparatoreFinale(cartella);
    g_cartellaCorrenteImpostata = true;  // tests keep their own working folder
}

QString PercorsoEseguibile()
{
    if (!g_percorsoEseguibile.isEmpty())
        return g_percorsoEseguibile;
    return QCoreApplication::applicationFilePath();
}

void ImpostaPercorsoEseguibile(const QString &percorso)
{
    g_percorsoEseguibile = percorso;
}
