#include "platform/Aiuto.h"

#include <QShortcut>
#include <QWidget>
#include "platform/CartelleSpeciali.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"

#include <QDir>
#include <QFileInfo>

QString PaginaAiuto(int contesto, const QString &fileAiuto)
{
    QString cartella = QStringLiteral("Aiuto");
    if (!fileAiuto.trimmed().isEmpty()) {
        const QFileInfo f(fileAiuto.trimmed());
        cartella = f.path() == QLatin1String(".") ? f.completeBaseName()
                                                  : f.path() + QLatin1Char('/') + f.completeBaseName();
    }
    if (QDir::isRelativePath(cartella))
        cartella = QDir(CartellaProgramma()).filePath(cartella);
    const QString pagina = contesto > 0 ? QString::number(contesto) + QStringLiteral(".html")
                                        : QStringLiteral("index.html");
    return QDir(cartella).filePath(pagina);
}

bool ApriAiuto(int contesto, const QString &fileAiuto)
{
    const QString pagina = PaginaAiuto(contesto, fileAiuto);
    if (!QFileInfo(pagina).isFile()) {
        MessaggioDlg(QStringLiteral("La pagina della guida non è disponibile."), mtInformation, mbOK, 0);
        return false;
    }
    if (!ApriConDesktop(pagina)) {
        MessaggioDlg(QStringLiteral("Impossibile aprire la pagina della guida:\n%1").arg(QDir::toNativeSeparators(pagina)),
                     mtError, mbOK, 0);
        return false;
    }
    return true;
}

void CollegaAiuto(QWidget *finestra, int contesto)
{
    finestra->setProperty("contestoAiuto", contesto);
    auto *aiuto = new QShortcut(QKeySequence::HelpContents, finestra);
    aiuto->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(aiuto, &QShortcut::activated, finestra, [contesto] { ApriAiuto(contesto); });
}
