#include "platform/DialogoFile.h"
#include "platform/CartelleSpeciali.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
FornitoreFileDialog *g_fornitoreDialogoFile = nullptr;
QHash<int, QString> g_ultimaCartellaPerScopo;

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
    QFileDialog dialogo(QApplication::activeWindow(), r.titolo);
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialogo.setAcceptMode(r.modo == RichiestaFile::Salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(r.modo == RichiestaFile::Salva ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.filtro.isEmpty())
        dialogo.setNameFilter(r.filtro);
    if (r.modo == RichiestaFile::Salva) {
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
