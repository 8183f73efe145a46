#include "editor/FormChildEditor.h"
#include "documento/Documento.h"
#include "editor/Righello.h"
#include "platform/CartelleSpeciali.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

namespace {
QString filtroDocumenti()
{
    return QStringLiteral("RichView Files (*.rvf);;Documento OpenDocument (*.odt);;Pagina HTML (*.html *.htm);;"
                          "Testo semplice (*.txt)");
}

QString assoluto(const QString &percorso) { return QFileInfo(percorso).absoluteFilePath(); }
// The folders where the main program leaves the documents it hands over
// to the editor (the "Temp" folder of an edition, under the maker's folder
// in the user's documents) and the system's temporary folder: a file
// exported there would be lost to its user.
bool cartellaTemporaneaDelProgramma(const QString &cartella)
{
    const QString pulita = QDir::cleanPath(cartella);
    if (pulita == QDir::cleanPath(QDir::tempPath()))
        return true;
    const QDir dir(pulita);
    if (dir.dirName().compare(QLatin1String("Temp"), Qt::CaseInsensitive) != 0)
        return false;
    const QString produttore = QFileInfo(QFileInfo(pulita).absolutePath()).absolutePath();
    return QDir::cleanPath(produttore) == QDir::cleanPath(CartellaMieiDocumenti() + QStringLiteral("/Velmora"));
}

} // namespace

// ---- EditorTesto ----

const char *const kMimeDocumento = "application/x-ocupra-documento";

EditorTesto::EditorTesto(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

double EditorTesto::pixelPerMm() const { return logicalDpiX() / 25.4; }

int EditorTesto::larghezzaTesto() const
{
    const ImpostazionePagina p = LeggiImpostazionePagina(document());
    QPageLayout layout(QPageSize(p.formato), p.orientamento, QMarginsF());
    const double mm = layout.fullRect(QPageLayout::Millimeter).width() - p.sinistro - p.destro;
    return qMax(50, qRound(mm * pixelPerMm()));
}

void EditorTesto::aggiornaLarghezza()
{
    // The document's own margin lies inside the wrap width: add it on both sides.
    const int larghezza = larghezzaTesto() + 2 * int(document()->documentMargin());
    setLineWrapColumnOrWidth(larghezza);
    document()->setTextWidth(larghezza);
    viewport()->update();
}

void EditorTesto::impostaGriglia(bool mostra)
{
    m_griglia = mostra;
    viewport()->update();
}

QMimeData *EditorTesto::createMimeDataFromSelection() const
{
    const QTextCursor selezione = textCursor();
    std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
    if (!base || !selezione.hasSelection())
        return base.release();
    // Qt's own data lists a fixed set of formats: copy them into a plain one
    // that can take ours as well.
    auto *dati = new QMimeData;
    for (const QString &formato : base->formats())
        dati->setData(formato, base->data(formato));
    QTextDocument parte;
    PreparaDocumento(&parte);
    QTextCursor(&parte).insertFragment(selezione.selection());
    // The pictures travel with the text.
    for (QTextBlock b = parte.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat()) {
                const QString nome = f.toImageFormat().name();
                const QVariant immagine = document()->resource(QTextDocument::ImageResource, QUrl(nome));
                if (immagine.isValid())
                    parte.addResource(QTextDocument::ImageResource, QUrl(nome), immagine);
            }
    dati->setData(QString::fromLatin1(kMimeDocumento), ScriviDocumento(&parte));
    return dati;
}

bool EditorTesto::canInsertFromMimeData(const QMimeData *sorgente) const
{
    return sorgente->hasFormat(QString::fromLatin1(kMimeDocumento)) || QTextEdit::canInsertFromMimeData(sorgente);
}

void EditorTesto::insertFromMimeData(const QMimeData *sorgente)
{
    if (sorgente->hasFormat(QString::fromLatin1(kMimeDocumento))) {
        QTextDocument parte;
        QString errore;
        if (LeggiDocumento(&parte, sorgente->data(QString::fromLatin1(kMimeDocumento)), &errore)) {
            QTextCursor c = textCursor();
            c.beginEditBlock();
            c.removeSelectedText();
            InserisciDocumento(c, &parte);
            c.endEditBlock();
            setTextCursor(c);
            ensureCursorVisible();
            return;
        }
    }
    // A picture of another program's page that has no source, or one out of
    // reach, would be shown, printed and saved as Qt's "broken picture" icon:
    // it is left out of the paste, in the same step of the undo history.
    QTextCursor passo(document());
    passo.beginEditBlock();
    const int inizio = textCursor().selectionStart();
    QTextEdit::insertFromMimeData(sorgente);
    TogliImmaginiIrraggiungibili(document(), inizio, textCursor().position());
    passo.endEditBlock();
}

void EditorTesto::paintEvent(QPaintEvent *evento)
{
    QTextEdit::paintEvent(evento);
    QPainter p(viewport());
    const QPoint scarto(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const int larghezza = int(document()->textWidth());
    const ImpostazionePagina pagina = LeggiImpostazionePagina(document());
    QPageLayout pl(QPageSize(pagina.formato), pagina.orientamento, QMarginsF());
    const double altezzaPagina =
        (pl.fullRect(QPageLayout::Millimeter).height() - pagina.superiore - pagina.inferiore) * pixelPerMm();

    // Page breaks: a solid line for the ones written in the text, a dotted
    // one where the text would run onto a new page by itself.
    QPen forzata(QColor(90, 90, 90), 1, Qt::DashLine);
    QPen automatica(QColor(170, 170, 170), 1, Qt::DotLine);
    double inizioPagina = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            inizioPagina = r.top();
            p.setPen(forzata);
            const int y = int(r.top()) + scarto.y();
            p.drawLine(scarto.x(), y, scarto.x() + larghezza, y);
        }
        while (altezzaPagina > 20 && r.bottom() > inizioPagina + altezzaPagina) {
            inizioPagina += altezzaPagina;
            p.setPen(automatica);
            const int y = int(inizioPagina) + scarto.y();
            p.drawLine(scarto.x(), y, scarto.x() + larghezza, y);
        }
    }
    if (!m_griglia)
        return;
    // Tables drawn without borders still show where their cells are.
    p.setPen(QPen(QColor(160, 160, 200), 1, Qt::DotLine));
    std::function<void(QTextFrame *)> visita = [&](QTextFrame *cornice) {
        for (QTextFrame *figlia : cornice->childFrames()) {
            if (auto *t = qobject_cast<QTextTable *>(figlia); t && t->format().border() <= 0) {
                for (int r = 0; r < t->rows(); ++r)
                    for (int c = 0; c < t->columns(); ++c) {
                        const QTextTableCell cella = t->cellAt(r, c);
                        if (cella.row() != r || cella.column() != c)
                            continue;
                        QTextCursor primo = cella.firstCursorPosition();
                        QTextCursor ultimo = cella.lastCursorPosition();
                        const QRectF a = layout->blockBoundingRect(primo.block());
                        const QRectF z = layout->blockBoundingRect(ultimo.block());
                        p.drawRect(a.united(z).translated(scarto).adjusted(-2, -2, 2, 2));
                    }
            }
            visita(figlia);
        }
    };
    visita(document()->rootFrame());
}

// ---- TFormChildEditor ----

TFormChildEditor::TFormChildEditor(QWidget *parent)
    : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Editor"));
    auto *corpo = new QWidget;
    auto *colonna = new QVBoxLayout(corpo);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    RichViewEdit = new EditorTesto(corpo);
    RVRuler = new Righello(RichViewEdit, corpo);
    colonna->addWidget(RVRuler);
    colonna->addWidget(RichViewEdit, 1);
    setWidget(corpo);
    PreparaDocumento(RichViewEdit->document());
    RichViewEdit->aggiornaLarghezza();
    connect(RichViewEdit->document(), &QTextDocument::modificationChanged, this, [this](bool) { update(); });
    // The caret beside a field never takes the field's style: what is typed
    // next to it goes on in the normal text style.
    connect(RichViewEdit, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &formato) {
        if (formato.objectType() != QTextFormat::NoObject && !formato.isImageFormat()
            && !RichViewEdit->textCursor().hasSelection())
        {
            QTextCharFormat normale;
            normale.setFont(RichViewEdit->document()->defaultFont());
            RichViewEdit->setCurrentCharFormat(normale);
        }
    });
}

QTextDocument *TFormChildEditor::documento() const { return RichViewEdit->document(); }

void TFormChildEditor::nuovo()
{
    documento()->clear();
    PreparaDocumento(documento());
    documento()->clearUndoRedoStacks();
    documento()->setModified(false);
    RichViewEdit->aggiornaLarghezza();
    m_registrato = false;
    m_fileNoto = assoluto(m_nomeFile);
    m_improntaNota = impronta(m_fileNoto);
}

bool TFormChildEditor::apri(const QString &percorso)
{
    QString errore;
    if (!ApriDocumento(documento(), percorso, &errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        RichViewEdit->aggiornaLarghezza();
        return false;
    }
    documento()->clearUndoRedoStacks();
    documento()->setModified(false);
    RichViewEdit->aggiornaLarghezza();
    RichViewEdit->moveCursor(QTextCursor::Start);
    m_nomeFile = percorso;
    // What the main program filled and handed over in its scratch folder is
    // written over by the next filling of the same template: it belongs to
    // no file of the user's until its first save asks where.
    m_registrato = !cartellaTemporaneaDelProgramma(QFileInfo(assoluto(percorso)).absolutePath());
    ricordaFile(percorso);
    emit fileCambiato(percorso);
    return true;
}

QByteArray TFormChildEditor::impronta(const QString &percorso) const
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

void TFormChildEditor::ricordaFile(const QString &percorso)
{
    m_fileNoto = assoluto(percorso);
    m_improntaNota = impronta(m_fileNoto);
}

bool TFormChildEditor::scrivi(const QString &percorso)
{
    const QString pieno = assoluto(percorso);
    if (QFileInfo(pieno).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0 && !m_avvisoTesto
        && !TestoSemplice(documento()))
    {
        const int risposta = MessaggioDlg(
            QStringLiteral("Il formato testo semplice (.txt) conserva solo le parole: grassetto, elenchi, tabelle, "
                           "immagini e campi del documento andranno persi.\n"
                           "Vuoi salvare il documento in formato RichView (.rvf), che conserva tutto?"),
            mtConfirmation, mbYes | mbNo | mbCancel, 0);
        if (risposta == mrYes)
            return salvaConNome(QStringLiteral("rvf"));
        if (risposta != mrNo)
            return false;
        // Asked once the user has chosen the plain text knowingly, not when
        // he only put the question off.
        m_avvisoTesto = true;
    }
    // The main program may have written a newly filled document over this
    // one while the window was open: never overwrite that without asking.
    if (pieno == m_fileNoto && impronta(pieno) != m_improntaNota) {
        const int risposta = MessaggioDlg(
            QStringLiteral("Il file è stato modificato da un altro programma dopo l'apertura. Vuoi sovrascriverlo?"),
            mtConfirmation, mbYes | mbNo, 0);
        if (risposta != mrYes)
            return false;
    }
    QString errore;
    if (!SalvaDocumento(documento(), pieno, &errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    const QString estensione = QFileInfo(pieno).suffix().toLower();
    const bool nostro = estensione == QLatin1String("rvf");
    // What can only be written (.odt, .pdf) never becomes the window's own
    // file: Scrivela could not open it again.
    const bool rileggibile = nostro || estensione == QLatin1String("html") || estensione == QLatin1String("htm")
        || estensione == QLatin1String("txt");
    // Only our own format keeps everything: a copy in another format leaves
    // the document to save. Its own file, whatever the format, is now what
    // the user has saved, and what is on disk is what this window wrote.
    if (nostro || (rileggibile && (!m_registrato || pieno == assoluto(m_nomeFile)))) {
        m_nomeFile = pieno;
        m_registrato = true;
        documento()->setModified(false);
        ricordaFile(pieno);
        emit fileCambiato(pieno);
    }
    return true;
}

bool TFormChildEditor::salva()
{
    if (!m_registrato)
        return salvaConNome();
    return scrivi(m_nomeFile);
}

QString TFormChildEditor::fileProposto(const QString &estensione) const
{
    const QString nome = m_nomeFile.isEmpty() ? QStringLiteral("Documento.rvf") : m_nomeFile;
    const QFileInfo attuale(nome);
    // The next filling of the same template writes over whatever is in the
    // main program's "Temp" folder; a new document's relative name would
    // resolve in whatever folder the editor runs in.
    const bool altrove = attuale.isRelative() || cartellaTemporaneaDelProgramma(attuale.absolutePath());
    const QString cartella = altrove ? CartellaProposta() : attuale.absolutePath();
    const QString file = estensione.isEmpty() ? attuale.fileName()
                                              : attuale.completeBaseName() + QLatin1Char('.') + estensione;
    return QDir(cartella).filePath(file);
}

bool TFormChildEditor::salvaConNome(const QString &estensione)
{
    const QFileInfo proposto(fileProposto(estensione));
    RichiestaFile richiesta;
    richiesta.modo = RichiestaFile::Salva;
    richiesta.titolo = QStringLiteral("Salva con nome");
    richiesta.filtro = filtroDocumenti();
    richiesta.suffissoPredefinito = QStringLiteral("rvf");
    richiesta.cartellaIniziale = proposto.absolutePath();
    richiesta.nomeIniziale = proposto.fileName();
    richiesta.cartellaDeveEsistere = true;
    QString scelto = ScegliFile(richiesta);
    if (scelto.isEmpty())
        return false;
    if (QFileInfo(scelto).suffix().isEmpty())
        scelto += QStringLiteral(".rvf");
    scelto = assoluto(scelto);
    if (scelto != m_fileNoto && QFileInfo::exists(scelto)) {
        const int risposta = MessaggioDlg(
            QStringLiteral("Il file \"%1\" esiste già.\nVuoi sostituirlo?").arg(QDir::toNativeSeparators(scelto)),
            mtConfirmation, mbYes | mbNo, 0);
        if (risposta != mrYes)
            return false;
        // The user has just agreed to replace it.
        m_fileNoto = scelto;
        m_improntaNota = impronta(scelto);
    }
    return scrivi(scelto);
}

bool TFormChildEditor::esportaPdf()
{
    const QFileInfo proposto(fileProposto(QStringLiteral("pdf")));
    RichiestaFile richiesta;
    richiesta.modo = RichiestaFile::Salva;
    richiesta.titolo = QStringLiteral("Esporta PDF");
    richiesta.filtro = QStringLiteral("Documento PDF (*.pdf)");
    richiesta.suffissoPredefinito = QStringLiteral("pdf");
    richiesta.cartellaIniziale = proposto.absolutePath();
    richiesta.nomeIniziale = proposto.fileName();
    richiesta.cartellaDeveEsistere = true;
    QString scelto = ScegliFile(richiesta);
    if (scelto.isEmpty())
        return false;
    if (QFileInfo(scelto).suffix().isEmpty())
        scelto += QStringLiteral(".pdf");
    if (QFileInfo::exists(scelto)) {
        const int risposta = MessaggioDlg(
            QStringLiteral("Il file \"%1\" esiste già.\nVuoi sostituirlo?").arg(QDir::toNativeSeparators(scelto)),
            mtConfirmation, mbYes | mbNo, 0);
        if (risposta != mrYes)
            return false;
    }
    QString errore;
    if (!EsportaPdf(documento(), scelto, &errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    return true;
}

bool TFormChildEditor::puoChiudere()
{
    if (!documento()->isModified())
        return true;
    const int risposta = MessaggioDlg(
        QStringLiteral("Il documento \"%1\" è stato modificato.\nVuoi salvare le modifiche?").arg(windowTitle()),
        mtConfirmation, mbYes | mbNo | mbCancel, 0);
    if (risposta == mrYes)
        return salva();
    return risposta == mrNo;
}

void TFormChildEditor::closeEvent(QCloseEvent *evento)
{
    if (!puoChiudere()) {
        evento->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(evento);
}
