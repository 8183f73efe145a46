/*
 * Installs Qt's Italian catalogue on the application object, at most once.
 */
#include "core/Localizzazione.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void LocalizzaComponenti()
{
    if (!QCoreApplication::instance())
        return;
    static QTranslator *qtbase = nullptr;
    if (qtbase)
        return;
    // Set before loading, so a catalogue that fails to load is not tried again.
    qtbase = new QTranslator(QCoreApplication::instance());
    if (qtbase->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtbase);
}
