/*
 * Finds the help page for a widget or a context number and shows it. Contexts and book names are
 * kept as dynamic properties on the widgets; ContestoAiutoDi walks up the parents to the nearest
 * context, PaginaAiuto turns it into a file path, and ApriAiuto shows the file or tells the user
 * it is missing. F1 reaches this path through a window's shortcut or, when no shortcut takes the
 * key, through an application-wide event filter.
 */
#include "platform/Aiuto.h"

#include "platform/CartelleSpeciali.h"
#include "platform/FrmGuida.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace {

const char *const kProprietaContesto = "contestoAiuto";
const char *const kProprietaFileAiuto = "fileAiuto";
const char *const kNomeTastoAiuto = "tastoAiutoF1";

QString g_fileAiutoProgramma;

// Keeps the window's F1 shortcut live only while the window stands alone: an
// MDI child's would clash with the main window's F1 action.
class SentinellaTastoAiuto : public QObject
{
public:
    // Being a child of the shortcut, which is itself a child of the window, this object needs no
    // owner to delete it.
    SentinellaTastoAiuto(QWidget *finestra, QShortcut *tasto) : QObject(tasto), m_finestra(finestra), m_tasto(tasto)
    {
        finestra->installEventFilter(this);
        aggiorna();
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto == m_finestra && evento->type() == QEvent::ParentChange)
            aggiorna();
        return false;
    }

private:
    void aggiorna() { m_tasto->setEnabled(m_finestra->isWindow()); }
    QWidget *m_finestra;
    QShortcut *m_tasto;
};

// F1 that no shortcut took: pressed in a window with no context of its own
// (a dialog that has none opens its opener's page) or in one that has no F1
// shortcut. Seen only when nothing else handled the key, so it never
// competes with a shortcut.
class FiltroTastoAiutoResiduo : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress || !oggetto->isWidgetType())
            return false;
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        if (tasto->key() != Qt::Key_F1 || tasto->modifiers() != Qt::NoModifier)
            return false;
        return ApriAiutoDi(static_cast<QWidget *>(oggetto));
    }
};

void installaFiltroTastoAiuto()
{
    static bool installato = false;
    // Without an application object the flag stays false, so a later call can still install the
    // filter.
    if (installato || !qApp)
        return;
    installato = true;
    qApp->installEventFilter(new FiltroTastoAiutoResiduo(qApp));
}

}  // namespace

void ImpostaFileAiutoProgramma(const QString &fileAiuto)
{
    g_fileAiutoProgramma = fileAiuto.trimmed();
}

QString FileAiutoProgramma()
{
    return g_fileAiutoProgramma;
}

QString CartellaAiuto(const QString &fileAiuto)
{
    QString cartella = QStringLiteral("Aiuto");
    const QString libro = fileAiuto.trimmed().isEmpty() ? g_fileAiutoProgramma : fileAiuto.trimmed();
    if (!libro.isEmpty()) {
        const QFileInfo f(libro);
        // "Editor.chm" has the path "." and gives "Editor"; "libri/Editor.chm" gives
        // "libri/Editor". A relative result is then resolved against the program's folder.
        cartella = f.path() == QLatin1String(".") ? f.completeBaseName()
                                                  : f.path() + QLatin1Char('/') + f.completeBaseName();
    }
    if (QDir::isRelativePath(cartella))
        cartella = QDir(CartellaProgramma()).filePath(cartella);
    return QDir::cleanPath(cartella);
}

QString PaginaAiuto(int contesto, const QString &fileAiuto)
{
    // Zero, negative numbers and the contents context give index.html; 12 gives 12.html.
    const QString pagina = contesto > 0 && contesto != kContestoSommarioAiuto
                               ? QString::number(contesto) + QStringLiteral(".html")
                               : QStringLiteral("index.html");
    return QDir(CartellaAiuto(fileAiuto)).filePath(pagina);
}

bool ApriAiuto(int contesto, const QString &fileAiuto)
{
    const QString pagina = PaginaAiuto(contesto, fileAiuto);
    if (!QFileInfo(pagina).isFile()) {
        MessaggioDlg(QStringLiteral("La pagina della guida non è disponibile."), mtInformation, mbOK, 0);
        return false;
    }
    MostraGuida(pagina);
    return true;
}

void CollegaAiuto(QWidget *finestra, int contesto, const QString &fileAiuto)
{
    installaFiltroTastoAiuto();
    finestra->setProperty(kProprietaContesto, contesto);
    if (!fileAiuto.isEmpty())
        finestra->setProperty(kProprietaFileAiuto, fileAiuto);
    // A second call updates the properties above and keeps the shortcut already there, since two
    // with the same key would be ambiguous and neither would fire.
    if (finestra->findChild<QShortcut *>(QLatin1String(kNomeTastoAiuto), Qt::FindDirectChildrenOnly))
        return;
    auto *tasto = new QShortcut(QKeySequence(Qt::Key_F1), finestra);
    tasto->setObjectName(QLatin1String(kNomeTastoAiuto));
    tasto->setContext(Qt::WindowShortcut);
    new SentinellaTastoAiuto(finestra, tasto);
    QObject::connect(tasto, &QShortcut::activated, finestra, [finestra] {
        // The focused widget may have a nearer context than the window; focus in another window is
        // ignored.
        const QWidget *fuoco = QApplication::focusWidget();
        ApriAiutoDi(fuoco && fuoco->window() == finestra->window() ? fuoco : finestra);
    });
}

void ImpostaContestoAiuto(QWidget *w, int contesto)
{
    installaFiltroTastoAiuto();
    w->setProperty(kProprietaContesto, contesto);
}

int ContestoAiutoDi(const QWidget *w, QString *fileAiuto)
{
    // parentWidget also leads from a dialog to the window that owns it, which is how a dialog
    // without a context finds its opener's page.
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProprietaContesto);
        if (!v.isValid())
            continue;
        // The book comes from the same widget as the context; if that one names none the string is
        // empty, which later means the program's own book.
        if (fileAiuto)
            *fileAiuto = w->property(kProprietaFileAiuto).toString();
        return v.toInt();
    }
    return -1;
}

bool ApriAiutoDi(const QWidget *w)
{
    QString file;
    const int contesto = ContestoAiutoDi(w, &file);
    // 0 is a valid context and opens the contents; a negative one means none was found.
    return contesto >= 0 && ApriAiuto(contesto, file);
}
