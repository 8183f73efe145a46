/*
 * Shows a book of local HTML pages in one reusable window, with history buttons and a word search.
 * MostraGuida creates the window on first use, settles its modality and position, and hands the
 * page to apriPagina. The folder of that page becomes the current book: it decides where
 * "Sommario" leads and which pages the search reads. Typing in the search box runs cerca, which
 * builds the index of the book on the first real search and keeps it until apriPagina moves to
 * another folder. Text and search words pass through the same folding, so accents and case do not
 * matter.
 */
#include "platform/FrmGuida.h"

#include "platform/Messaggi.h"
#include "platform/Processi.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Turns null by itself if the window is deleted, and MostraGuida then builds a new one.
QPointer<TfrmGuida> g_finestraGuida;

// Lets QTextDocument strip the markup. The title falls back to the file name without its last
// extension. A file that cannot be opened gives an empty text and leaves titolo untouched, so the
// page matches no search.
QString leggiTestoPaginaGuida(const QString &percorso, QString *titolo)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument documento;
    documento.setHtml(QString::fromUtf8(f.readAll()));
    *titolo = documento.metaInformation(QTextDocument::DocumentTitle).simplified();
    if (titolo->isEmpty())
        *titolo = QFileInfo(percorso).completeBaseName();
    return documento.toPlainText();
}

}  // namespace

// Decomposition must come first: it splits an accented letter into its base and a combining mark,
// and the loop can then drop the mark. "Città" becomes "citta".
QString PiegaTestoGuida(const QString &testo)
{
    const QString scomposto = testo.normalized(QString::NormalizationForm_D);
    QString piegato;
    piegato.reserve(scomposto.size());
    for (const QChar c : scomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        piegato.append(c);
    }
    return piegato.toCaseFolded();
}

TfrmGuida::TfrmGuida(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGuida"));
    setWindowTitle(QStringLiteral("Guida"));
    // Left open, it must not keep the program running once the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    btIndietro = new QPushButton(QStringLiteral("Indietro"));
    btIndietro->setObjectName(QStringLiteral("btIndietro"));
    btAvanti = new QPushButton(QStringLiteral("Avanti"));
    btAvanti->setObjectName(QStringLiteral("btAvanti"));
    btSommario = new QPushButton(QStringLiteral("Sommario"));
    btSommario->setObjectName(QStringLiteral("btSommario"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"));
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    // There is no history yet; the browser's own signals enable these two later.
    btIndietro->setEnabled(false);
    btAvanti->setEnabled(false);
    for (QPushButton *b : {btIndietro, btAvanti, btSommario, btChiudi})
        b->setAutoDefault(false);

    auto *barra = new QHBoxLayout;
    barra->addWidget(btIndietro);
    barra->addWidget(btAvanti);
    barra->addWidget(btSommario);
    barra->addStretch(1);
    barra->addWidget(btChiudi);

    txtCerca = new QLineEdit;
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    txtCerca->setClearButtonEnabled(true);
    auto *etichetta = new QLabel(QStringLiteral("Cerca"));
    etichetta->setBuddy(txtCerca);
    lstRisultati = new QListWidget;
    lstRisultati->setObjectName(QStringLiteral("lstRisultati"));
    // A title longer than the list is wide goes on over two lines, never cut.
    lstRisultati->setWordWrap(true);
    lstRisultati->setTextElideMode(Qt::ElideNone);
    auto *ricerca = new QWidget;
    auto *lr = new QVBoxLayout(ricerca);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(etichetta);
    lr->addWidget(txtCerca);
    lr->addWidget(lstRisultati, 1);

    browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("browser"));
    // Links are followed here: pages of the book in this window, anything
    // else (web, e-mail) by the desktop.
    browser->setOpenLinks(false);

    auto *divisore = new QSplitter;
    divisore->addWidget(ricerca);
    divisore->addWidget(browser);
    // Extra width goes to the page, while the search column keeps its own.
    divisore->setStretchFactor(1, 1);
    divisore->setSizes({220, 680});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(divisore, 1);
    resize(kLarghezzaGuida, kAltezzaGuida);

    // Opened over a dialog the guide is modal: it must close from the
    // keyboard and from a button of its own, whatever the window manager offers.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc must work also while the focus is in the search box, the list or the page.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    connect(btChiudi, &QPushButton::clicked, this, &QWidget::close);
    connect(btIndietro, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(btAvanti, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::backwardAvailable, btIndietro, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, btAvanti, &QWidget::setEnabled);
    // The folder is read at each click, so the button follows the book open at that moment.
    connect(btSommario, &QPushButton::clicked, this,
            [this] { apriPagina(QDir(m_cartella).filePath(QStringLiteral("index.html"))); });
    connect(browser, &QTextBrowser::anchorClicked, this, &TfrmGuida::collegamento);
    connect(txtCerca, &QLineEdit::textChanged, this, &TfrmGuida::aggiornaRisultati);
    connect(lstRisultati, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *voce) { apriPagina(voce->data(Qt::UserRole).toString()); });
    connect(lstRisultati, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *voce) { apriPagina(voce->data(Qt::UserRole).toString()); });
}

// Accepts a path with an optional anchor: "/g/fatture.html#iva" opens the file "/g/fatture.html"
// at "iva".
void TfrmGuida::apriPagina(const QString &pagina)
{
    const int diesis = pagina.indexOf(QLatin1Char('#'));
    const QString file = QFileInfo(diesis < 0 ? pagina : pagina.left(diesis)).absoluteFilePath();
    const QString cartella = QFileInfo(file).absolutePath();
    // The index belongs to the old folder. It is dropped before the results are refreshed, because
    // that refresh searches again and must read the new folder.
    if (cartella != m_cartella) {
        m_cartella = cartella;
        m_indiceCaricato = false;
        m_indice.clear();
        if (!txtCerca->text().isEmpty())
            aggiornaRisultati();
    }
    // fromLocalFile would take a "#" as part of the file name, so the anchor is set separately.
    QUrl url = QUrl::fromLocalFile(file);
    if (diesis >= 0)
        url.setFragment(pagina.mid(diesis + 1));
    browser->setSource(url);
}

QString TfrmGuida::paginaCorrente() const
{
    return browser->source().toLocalFile();
}

void TfrmGuida::collegamento(const QUrl &url)
{
    // A relative link counts from the page being shown, so it is resolved before asking whether it
    // is local.
    const QUrl risolto = browser->source().resolved(url);
    if (!risolto.isLocalFile()) {
        ApriConDesktop(url.toString());
        return;
    }
    if (!QFileInfo(risolto.toLocalFile()).isFile()) {
        MessaggioDlg(QStringLiteral("La pagina della guida non è disponibile."), mtInformation, mbOK, 0);
        return;
    }
    browser->setSource(risolto);
}

// Reads the pages once per folder, when a search first needs them. An empty folder also counts as
// loaded and is not listed again.
void TfrmGuida::caricaIndice()
{
    if (m_indiceCaricato)
        return;
    m_indiceCaricato = true;
    m_indice.clear();
    const QDir dir(m_cartella);
    const QStringList file = dir.entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (const QString &nome : file) {
        PaginaIndice p;
        p.pagina = dir.filePath(nome);
        // The call fills the title before it is appended. The title is not part of the page's
        // plain text, so without this its words would not be found.
        p.testo = PiegaTestoGuida(leggiTestoPaginaGuida(p.pagina, &p.titolo) + QLatin1Char(' ') + p.titolo);
        m_indice.append(p);
    }
}

QList<TfrmGuida::Risultato> TfrmGuida::cerca(const QString &testo)
{
    // Folding comes before splitting: this \W covers accented letters too, and "perché" would
    // otherwise be cut to "perch".
    const QStringList parole = PiegaTestoGuida(testo).split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
    QList<Risultato> trovati;
    // Without this an empty query would match each page, since all_of is true for an empty list.
    if (parole.isEmpty())
        return trovati;
    caricaIndice();
    for (const PaginaIndice &p : std::as_const(m_indice)) {
        // The words may stand in any order and match inside longer ones: "fattur" finds "fatture".
        const bool tutte = std::all_of(parole.begin(), parole.end(), [&](const QString &parola) { return p.testo.contains(parola); });
        if (tutte)
            trovati.append({p.pagina, p.titolo});
    }
    std::sort(trovati.begin(), trovati.end(), [](const Risultato &a, const Risultato &b) {
        return QString::localeAwareCompare(a.titolo, b.titolo) < 0;
    });
    return trovati;
}

void TfrmGuida::sistemaSulloSchermo()
{
    // Whole on the screen it opens on, whatever its size: a guide whose
    // lower part (and its "Chiudi") falls off a small screen is of no use.
    const QScreen *schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    const QRect area = schermo->availableGeometry();
    // Takes at most nine tenths of the usable area: on 1366 x 768 the limits are 1229 and 691.
    const QSize voluta(qMin(kLarghezzaGuida, area.width() * 9 / 10), qMin(kAltezzaGuida, area.height() * 9 / 10));
    resize(voluta);
    // move places the outer frame, so its borders count in the centring; they measure zero while
    // the frame is not known yet.
    const QSize cornice = frameGeometry().size() - geometry().size();
    QRect posto(QPoint(), voluta + cornice);
    posto.moveCenter(area.center());
    move(posto.topLeft());
}

void TfrmGuida::aggiornaRisultati()
{
    lstRisultati->clear();
    for (const Risultato &r : cerca(txtCerca->text())) {
        auto *voce = new QListWidgetItem(r.titolo, lstRisultati);
        // The page path travels with the entry, and the click and activation handlers read it
        // back.
        voce->setData(Qt::UserRole, r.pagina);
    }
}

// Null before the first MostraGuida.
TfrmGuida *FinestraGuida()
{
    return g_finestraGuida.data();
}

TfrmGuida *MostraGuida(const QString &pagina)
{
    if (!g_finestraGuida)
        g_finestraGuida = new TfrmGuida;
    TfrmGuida *guida = g_finestraGuida.data();
    // A window opened beside a modal dialog could not be used until the
    // dialog closed: there the guide is modal itself, on top of it.
    QWidget *modale = QApplication::activeModalWidget();
    const Qt::WindowModality voluta = modale && modale != guida ? Qt::ApplicationModal : Qt::NonModal;
    // Qt does not apply a new modality to a visible window. A guide that must become modal is
    // therefore hidden first and shown again below, while one that is already modal stays so until
    // it is closed.
    if (guida->windowModality() != voluta) {
        if (guida->isVisible() && voluta == Qt::ApplicationModal)
            guida->hide();
        if (!guida->isVisible())
            guida->setWindowModality(voluta);
    }
    guida->apriPagina(pagina);
    if (guida->isMinimized())
        guida->showNormal();
    // Only a hidden guide is placed; one already open stays where the user moved it.
    if (!guida->isVisible())
        guida->sistemaSulloSchermo();
    guida->show();
    guida->raise();
    guida->activateWindow();
    return guida;
}
