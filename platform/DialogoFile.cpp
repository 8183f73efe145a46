#include "platform/DialogoFile.h"
#include "platform/CartelleSpeciali.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTreeView>

namespace {
FornitoreFileDialog *g_fornitoreDialogoFile = nullptr;
QHash<int, QString> g_ultimaCartellaPerScopo;

// The columns of the dialog's detailed list that size and date the files.
constexpr int kColonnaDimensioneFile = 1;
constexpr int kColonnaDataFile = 3;
const QString kFormatoDataFile = QStringLiteral("dd/MM/yyyy HH:mm");

// Qt's dialog sizes and dates its files in the machine's own locale
// (English, on a machine set up so) however the program speaks: here they
// read as every other date and number of the program do, day first and
// with the decimal comma. Sorting stays the file model's, by the sizes and
// dates themselves.
class DateFileItaliane final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &indice, int ruolo) const override
    {
        const auto *file = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (ruolo != Qt::DisplayRole || !file)
            return QIdentityProxyModel::data(indice, ruolo);
        const QModelIndex origine = mapToSource(indice);
        if (indice.column() == kColonnaDataFile)
            return file->lastModified(origine).toString(kFormatoDataFile);
        // Folders have no size of their own.
        if (indice.column() == kColonnaDimensioneFile && !file->isDir(origine))
            return QLocale(QLocale::Italian, QLocale::Italy)
                .formattedDataSize(file->size(origine), 1, QLocale::DataSizeTraditionalFormat);
        return QIdentityProxyModel::data(indice, ruolo);
    }
};

// Makes the column of the dates wide enough for a whole one, and the others
// for their titles: Qt sizes them for a short American date and English
// titles, and the widths it remembers from the last dialog may be
// narrower still. The dialog itself widens, within the screen, so that
// the columns are in view. Done when the dialog shows, its
// widgets and their remembered state in place.
class ColonnaDateIntera final : public QObject
{
public:
    explicit ColonnaDateIntera(QFileDialog *dialogo)
        : QObject(dialogo)
        , m_dialogo(dialogo)
    {
        dialogo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto == m_dialogo && evento->type() == QEvent::Show)
            allarga();
        return QObject::eventFilter(oggetto, evento);
    }

private:
    void allarga()
    {
        auto *elenco = m_dialogo->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!elenco || elenco->header()->count() <= kColonnaDataFile)
            return;
        // The widest date the column can show, with the cell's margins.
        QStyleOptionViewItem opzione;
        opzione.initFrom(elenco);
        opzione.font = elenco->font();
        opzione.text = QDateTime(QDate(2000, 12, 28), QTime(20, 48)).toString(kFormatoDataFile);
        opzione.features |= QStyleOptionViewItem::HasDisplay;
        const int larghezzaData =
            elenco->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opzione, QSize(), elenco).width();
        QHeaderView *intestazione = elenco->header();
        for (int i = 1; i < intestazione->count(); ++i) {
            const int necessaria = qMax(i == kColonnaDataFile ? larghezzaData : 0, intestazione->sectionSizeHint(i));
            if (intestazione->sectionSize(i) < necessaria)
                intestazione->resizeSection(i, necessaria);
        }
        int colonne = 0;
        for (int i = 0; i < intestazione->count(); ++i)
            if (!intestazione->isSectionHidden(i))
                colonne += intestazione->sectionSize(i);
        const int mancante = colonne + elenco->verticalScrollBar()->sizeHint().width() - elenco->viewport()->width();
        if (mancante <= 0)
            return;
        int larghezza = m_dialogo->width() + mancante;
        if (const QScreen *schermo = m_dialogo->screen())
            larghezza = qMin(larghezza, schermo->availableGeometry().width());
        m_dialogo->resize(larghezza, m_dialogo->height());
    }

    QFileDialog *m_dialogo;
};

// The extension of the first pattern of a file type: "html" for
// "Pagina HTML (*.html *.htm)", none for "Tutti i file (*)".
QString suffissoDelTipoDialogoFile(const QString &tipo)
{
    static const QRegularExpression modello(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch trovato = modello.match(tipo);
    return trovato.hasMatch() ? trovato.captured(1) : QString();
}

QString scegliConDialogoDialogoFile(const RichiestaFile &r)
{
    QWidget *finestra = QApplication::activeWindow();
    // The window the dialog covered takes the keys back when it closes,
    // Ctrl+S among them, also where no window manager hands them back.
    const auto riattiva = qScopeGuard([finestra = QPointer<QWidget>(finestra)] {
        if (finestra)
            finestra->activateWindow();
    });
    QFileDialog dialogo(finestra, r.titolo);
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialogo.setProxyModel(new DateFileItaliane(&dialogo));
    new ColonnaDateIntera(&dialogo);
    dialogo.setAcceptMode(r.modo == RichiestaFile::Salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(r.modo == RichiestaFile::Salva ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.filtro.isEmpty())
        dialogo.setNameFilter(r.filtro);
    if (r.modo == RichiestaFile::Salva) {
        // The dialog opens on the type of the name proposed, or of the
        // extension the caller expects, not on the first type listed.
        QString atteso = QFileInfo(r.nomeIniziale).suffix();
        if (atteso.isEmpty())
            atteso = r.suffissoPredefinito;
        if (!atteso.isEmpty()) {
            const QRegularExpression elenca(QStringLiteral("\\*\\.%1\\b").arg(QRegularExpression::escape(atteso)),
                                            QRegularExpression::CaseInsensitiveOption);
            for (const QString &tipo : dialogo.nameFilters())
                if (elenca.match(tipo).hasMatch()) {
                    dialogo.selectNameFilter(tipo);
                    break;
                }
        }
        // A name saved without an extension takes that of the file type
        // chosen in the dialog: Qt adds the default suffix, which follows
        // the type.
        const auto suffissoPer = [r](const QString &tipo) {
            const QString suffisso = suffissoDelTipoDialogoFile(tipo);
            return suffisso.isEmpty() ? r.suffissoPredefinito : suffisso;
        };
        dialogo.setDefaultSuffix(suffissoPer(dialogo.selectedNameFilter()));
        QObject::connect(&dialogo, &QFileDialog::filterSelected, &dialogo,
                         [&dialogo, suffissoPer](const QString &tipo) { dialogo.setDefaultSuffix(suffissoPer(tipo)); });
    } else if (!r.suffissoPredefinito.isEmpty()) {
        dialogo.setDefaultSuffix(r.suffissoPredefinito);
    }
    if (!r.cartellaIniziale.isEmpty())
        dialogo.setDirectory(r.cartellaIniziale);
    if (!r.nomeIniziale.isEmpty())
        dialogo.selectFile(r.nomeIniziale);
    for (;;) {
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
            return QString();
        const QString scelto = dialogo.selectedFiles().constFirst();
        const QString cartella = QFileInfo(scelto).absolutePath();
        if (!r.cartellaDeveEsistere || QDir(cartella).exists())
            return scelto;
        // Qt's save dialog accepts a name in a folder that is not there.
        MessaggioDlg(QStringLiteral("La cartella \"%1\" non esiste.").arg(QDir::toNativeSeparators(cartella)),
                     mtWarning, mbOK, 0);
    }
}
} // namespace

QString ScegliFile(const RichiestaFile &domanda)
{
    RichiestaFile richiesta = domanda;
    if (richiesta.cartellaIniziale.isEmpty() && richiesta.scopo != ScopoFile::Generico)
        richiesta.cartellaIniziale = CartellaProposta(richiesta.scopo);
    const QString scelto =
        g_fornitoreDialogoFile ? g_fornitoreDialogoFile->scegli(richiesta) : scegliConDialogoDialogoFile(richiesta);
    if (!scelto.isEmpty())
        g_ultimaCartellaPerScopo.insert(int(richiesta.scopo), QFileInfo(scelto).absolutePath());
    return scelto;
}

QString CartellaProposta(const QString &altrimenti)
{
    return CartellaProposta(ScopoFile::Generico, altrimenti);
}

QString CartellaProposta(ScopoFile scopo, const QString &altrimenti)
{
    const QString ultima = g_ultimaCartellaPerScopo.value(int(scopo));
    if (!ultima.isEmpty() && QFileInfo(ultima).isDir())
        return ultima;
    if (!altrimenti.isEmpty() && QFileInfo(altrimenti).isDir())
        return QDir::cleanPath(altrimenti);
    const QString documenti = CartellaMieiDocumenti();
    return QFileInfo(documenti).isDir() ? documenti : QDir::homePath();
}

QString CartellaScaricati()
{
    const QString scaricati = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!scaricati.isEmpty() && QFileInfo(scaricati).isDir()
        && QDir::cleanPath(scaricati) != QDir::cleanPath(QDir::homePath()))
        return QDir::cleanPath(scaricati);
    const QString documenti = CartellaMieiDocumenti();
    return QFileInfo(documenti).isDir() ? documenti : QDir::homePath();
}

void DimenticaCartellaUsata()
{
    g_ultimaCartellaPerScopo.clear();
}

void ImpostaFornitoreFileDialog(FornitoreFileDialog *fornitore)
{
    g_fornitoreDialogoFile = fornitore;
}

FileDialogScriptati::FileDialogScriptati()
    : m_precedente(g_fornitoreDialogoFile)
{
    ImpostaFornitoreFileDialog(this);
}

FileDialogScriptati::~FileDialogScriptati()
{
    if (g_fornitoreDialogoFile == this)
        ImpostaFornitoreFileDialog(m_precedente);
}

QString FileDialogScriptati::scegli(const RichiestaFile &richiesta)
{
    m_richieste.append(richiesta);
    return m_risposte.isEmpty() ? QString() : m_risposte.takeFirst();
}
