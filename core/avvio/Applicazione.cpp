/*
 * Wraps event delivery in a try block, so an exception thrown by a handler ends in
 * SegnalaErroreImprevisto and the event loop can go on with the next event.
 */
#include "core/avvio/Applicazione.h"
#include "core/avvio/Globali.h"
#include "platform/GestoreCrash.h"
#include "platform/Messaggi.h"

#include <QDir>
#include <exception>

Applicazione::Applicazione(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Ocupra"));
    setApplicationDisplayName(QStringLiteral("Ocupra"));
    setOrganizationName(QStringLiteral("Velmora"));
}

bool Applicazione::notify(QObject *destinatario, QEvent *evento)
{
    try {
        return QApplication::notify(destinatario, evento);
    } catch (const std::exception &e) {
        SegnalaErroreImprevisto(QString::fromUtf8(e.what()));
    } catch (...) {
        SegnalaErroreImprevisto(QStringLiteral("errore sconosciuto"));
    }
    // Reached only after an exception: the event is reported as not handled.
    return false;
}

void SegnalaErroreImprevisto(const QString &errore)
{
    // The report is written first because its path goes into the message; with an empty path the
    // user sees the error text alone.
    const QString rapporto = ScriviRapportoCrash(errore);
    QString testo = QStringLiteral("Si è verificato un errore imprevisto:\n%1\n\n").arg(errore);
    if (!rapporto.isEmpty())
        testo += QStringLiteral("Il rapporto dell'errore (\"%1\") è stato salvato in:\n%2\n\n%3")
                     .arg(OggettoRapportoErrori(), QDir::toNativeSeparators(rapporto), TestoRapportoErrori().trimmed());
    MessaggioDlg(testo, mtError, mbOK, 0);
}
