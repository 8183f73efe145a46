#include "editor/ApplicazioneScrivela.h"
#include "platform/GestoreCrash.h"
#include "platform/LocalizzazioneQt.h"
#include "platform/Messaggi.h"

#include <QDir>
#include <QLocale>
#include <exception>

ApplicazioneScrivela::ApplicazioneScrivela(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Scrivela"));
    setApplicationDisplayName(QStringLiteral("Scrivela"));
    setOrganizationName(QStringLiteral("Velmora"));
    // Numbers, and Qt's own dialogs with the same words as the main
    // program's (its file dialogs would otherwise call folders "Folder").
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    LocalizzaComponenti();
}

bool ApplicazioneScrivela::notify(QObject *destinatario, QEvent *evento)
{
    try {
        return QApplication::notify(destinatario, evento);
    } catch (const std::exception &e) {
        SegnalaErroreScrivela(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        SegnalaErroreScrivela(QStringLiteral("errore sconosciuto"));
    }
    return false;
}

void SegnalaErroreScrivela(const QString &errore)
{
    QString testo = QStringLiteral("Si è verificato un errore imprevisto:\n%1").arg(errore);
    // Only where a report folder has been set.
    const QString rapporto = ScriviRapportoCrash(errore);
    if (!rapporto.isEmpty())
        testo += QStringLiteral("\n\nIl rapporto dell'errore è stato salvato in:\n%1").arg(QDir::toNativeSeparators(rapporto));
    testo += QStringLiteral("\n\nI documenti aperti restano aperti: salvarli prima di continuare.");
    MessaggioDlg(testo, mtError, mbOK, 0);
}
