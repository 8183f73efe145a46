/*
 * Shows the pages of a report one at a time in a dialog, with buttons and keys to turn them,
 * change the zoom, print and save as PDF. Page changes go through VaiAPagina and zoom changes
 * through cbZoomChange or adatta; they end in disegnaPagina, which has the report draw the page
 * and gives the image to the sheet in the scroll box. Three values describe the view: m_pagina,
 * counted from 1 and 0 for a report without pages, m_zoom in percent, and m_adattamento, which
 * says whether the zoom follows the window size. The event filter sees keys before the focused
 * control and lets tastoPremuto decide which ones the window keeps.
 */
#include "core/stampa/FrmPreview.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "core/avvio/Localizzazione.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// The sheet inside the scroll box: the page image on the desk, with its
// shadow.
class FoglioAnteprima : public QWidget
{
public:
    // Both measures are also used by adatta to work out the room left for the page, so the fit
    // follows a change made here.
    static constexpr int kBordo = 10;
    static constexpr int kOmbra = 2;

    using QWidget::QWidget;

    void impostaImmagine(const QImage &immagine)
    {
        m_immagine = immagine;
        // The scroll box does not resize the sheet, so the sheet takes its new size itself, and
        // the scroll bars follow it. The explicit update is needed when the new page has the same
        // size as the old one.
        setFixedSize(sizeHint());
        update();
    }
    QSize sizeHint() const override
    {
        // An image of 600 x 800 needs 622 x 822: 10 on each side and 2 more for the shadow.
        return m_immagine.size() + QSize(2 * kBordo + kOmbra, 2 * kBordo + kOmbra);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_immagine.isNull())
            return;
        QPainter p(this);
        const QRect foglio(QPoint(kBordo, kBordo), m_immagine.size());
        // The shadow is painted first, shifted by 2, and the page then covers all of it but a
        // strip on the right and at the bottom.
        p.fillRect(foglio.translated(kOmbra, kOmbra), Qt::black);
        p.drawImage(foglio.topLeft(), m_immagine);
    }

private:
    QImage m_immagine;
};

namespace {
// Characters that tastoPremuto does not swallow. Being listed gives a character no action here:
// those without a case of their own are passed to the focused control.
const QString kCaratteriAmmessi = QStringLiteral("eEwWfFnNpP+-01234567890.\r\b");
}

TfrmPreview::TfrmPreview(const TReportWriter &report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    pnlComandi = new QWidget(this);
    auto *comandi = new QHBoxLayout(pnlComandi);
    comandi->setContentsMargins(6, 4, 6, 4);
    // Creates a button and appends it to the bar at once, so the order of the calls is the order
    // on the screen.
    const auto pulsante = [this, comandi](QStyle::StandardPixmap icona, const QString &suggerimento) {
        auto *b = new QToolButton(pnlComandi);
        b->setIcon(style()->standardIcon(icona));
        b->setToolTip(suggerimento);
        b->setAutoRaise(true);
        comandi->addWidget(b);
        return b;
    };
    sbPrima = pulsante(QStyle::SP_MediaSkipBackward, QStringLiteral("Prima pagina"));
    sbPrec = pulsante(QStyle::SP_MediaSeekBackward, QStringLiteral("Pagina precedente"));
    sbSucc = pulsante(QStyle::SP_MediaSeekForward, QStringLiteral("Pagina successiva"));
    sbUltima = pulsante(QStyle::SP_MediaSkipForward, QStringLiteral("Ultima pagina"));
    comandi->addSpacing(16);
    lblPagina = new QLabel(QStringLiteral("Pagina"), pnlComandi);
    lblPageNo = new QLabel(pnlComandi);
    lbTotPag = new QLabel(pnlComandi);
    comandi->addWidget(lblPagina);
    comandi->addWidget(lblPageNo);
    comandi->addWidget(lbTotPag);
    comandi->addSpacing(16);
    lblZoom = new QLabel(QStringLiteral("Zoom"), pnlComandi);
    cbZoom = new QComboBox(pnlComandi);
    // cbZoomChange reads the factor from these texts, so an item must start with a whole number
    // and end in at least two characters that can be cut off.
    cbZoom->addItems({QStringLiteral("25 %"), QStringLiteral("50 % "), QStringLiteral("75 %"),
                      QStringLiteral("100 %"), QStringLiteral("150 %"), QStringLiteral("200 %")});
    comandi->addWidget(lblZoom);
    comandi->addWidget(cbZoom);
    sbPaginaIntera = pulsante(QStyle::SP_TitleBarNormalButton, TestoPaginaIntera());
    sbPaginaIntera->setObjectName(QStringLiteral("sbPaginaIntera"));
    // Icons only, named by their hints as in the stock preview: the panel
    // must still fit a small screen.
    sbPaginaIntera->setText(TestoPaginaIntera());
    sbLarghezzaPagina = pulsante(QStyle::SP_ToolBarHorizontalExtensionButton, TestoLarghezzaPagina());
    sbLarghezzaPagina->setObjectName(QStringLiteral("sbLarghezzaPagina"));
    sbLarghezzaPagina->setText(TestoLarghezzaPagina());
    comandi->addSpacing(16);
    sbStampa = pulsante(QStyle::SP_DialogOkButton, QStringLiteral("Stampa"));
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    sbStampa->setText(QStringLiteral("Stampa"));
    sbStampa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sbPdf = pulsante(QStyle::SP_DialogSaveButton, QStringLiteral("Salva in PDF"));
    sbPdf->setObjectName(QStringLiteral("sbPdf"));
    sbPdf->setText(QStringLiteral("Salva in PDF"));
    sbPdf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    comandi->addStretch();

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    m_foglio = new FoglioAnteprima;
    // The scroll box takes ownership of the sheet, which is why it is created without a parent.
    ScrollBox1->setWidget(m_foglio);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlComandi);
    layout->addWidget(ScrollBox1, 1);
    // A report without pages says so instead of an empty desk.
    lblNessunaPagina = new QLabel(TestoNessunaPagina(), this);
    lblNessunaPagina->setObjectName(QStringLiteral("lblNessunaPagina"));
    lblNessunaPagina->setAlignment(Qt::AlignCenter);
    lblNessunaPagina->setBackgroundRole(QPalette::Dark);
    lblNessunaPagina->setAutoFillBackground(true);
    // Label and scroll box share the same place in the layout; further down just one of them is
    // made visible, depending on whether there are pages.
    layout->addWidget(lblNessunaPagina, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    lblStato = new QLabel(TestoPronto(), StatusBar);
    lblStato->setObjectName(QStringLiteral("lblStato"));
    lblZoomStato = new QLabel(StatusBar);
    lblZoomStato->setObjectName(QStringLiteral("lblZoomStato"));
    const QString carta = QPageSize::name(m_report.layoutPagina().pageSize().id());
    lblGrandezzaPagina = new QLabel(TestoGrandezzaPagina() + QLatin1Char(' ') + carta, StatusBar);
    lblGrandezzaPagina->setObjectName(QStringLiteral("lblGrandezzaPagina"));
    StatusBar->addWidget(lblStato, 1);
    StatusBar->addWidget(lblZoomStato);
    StatusBar->addWidget(lblGrandezzaPagina);
    layout->addWidget(StatusBar);

    connect(sbPrima, &QToolButton::clicked, this, &TfrmPreview::sbPrimaClick);
    connect(sbPrec, &QToolButton::clicked, this, &TfrmPreview::sbPrecClick);
    connect(sbSucc, &QToolButton::clicked, this, &TfrmPreview::sbSuccClick);
    connect(sbUltima, &QToolButton::clicked, this, &TfrmPreview::sbUltimaClick);
    connect(sbStampa, &QToolButton::clicked, this, &TfrmPreview::sbStampaClick);
    connect(sbPdf, &QToolButton::clicked, this, &TfrmPreview::sbPdfClick);
    connect(sbPaginaIntera, &QToolButton::clicked, this, &TfrmPreview::sbPaginaInteraClick);
    connect(sbLarghezzaPagina, &QToolButton::clicked, this, &TfrmPreview::sbLarghezzaPaginaClick);
    // Connected after the items went in, so the zoom stays at 100 until the
    // window is shown and picks its own.
    connect(cbZoom, &QComboBox::currentIndexChanged, this, &TfrmPreview::cbZoomChange);

    // Every key reaches the window before the control that has the focus.
    installEventFilter(this);
    // Reaches the children that exist at this point, at any depth. A control created later would
    // need the filter installed on it, or its keys would bypass the window.
    for (QWidget *figlio : findChildren<QWidget *>())
        figlio->installEventFilter(this);

    QScreen *schermo = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (schermo) {
        const QRect area = schermo->geometry();
        // On a screen of 1920 x 1080 the window becomes 1870 x 1000, 25 from the left and 40 from
        // the top. The parent's screen is preferred, so the preview opens on the same monitor.
        resize(area.width() - 50, area.height() - 80);
        move(area.left() + (area.width() - width()) / 2, area.top() + 40);
    }

    // Set before the first drawing, which depends on it. Page 0 stands for a report without pages.
    m_pagina = numeroPagine() > 0 ? 1 : 0;
    ScrollBox1->setVisible(m_pagina > 0);
    lblNessunaPagina->setVisible(m_pagina == 0);
    lblPageNo->setText(QString::number(m_pagina));
    disegnaPagina();
    aggiornaStato();
    ScrollBox1->setFocus();
}

TfrmPreview::~TfrmPreview() = default;

int TfrmPreview::numeroPagine() const
{
    return m_report.numeroPagine();
}

void TfrmPreview::VaiAPagina(int pagina)
{
    // With no pages both limits are 0, since std::clamp needs a lower limit not above the upper
    // one. With 5 pages, a request for 9 gives 5 and one for 0 gives 1.
    pagina = std::clamp(pagina, std::min(1, numeroPagine()), numeroPagine());
    // Asking for the page already shown neither redraws it nor moves the scroll position.
    if (pagina == m_pagina)
        return;
    m_pagina = pagina;
    lblPageNo->setText(QString::number(m_pagina));
    disegnaPagina();
    // A new page starts from its top. Callers that go backwards and want the bottom must set the
    // scroll bar after this call, not before.
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TfrmPreview::disegnaPagina()
{
    if (m_pagina < 1) {
        m_immagine = QImage();
    } else {
        // At 100 % a centimetre on the page is a centimetre on the screen.
        const qreal dpi = logicalDpiX() * m_zoom / 100.0;
        // Pages count from 1 here and from 0 in the report. At 75 % on a screen of 96 dpi the page
        // is drawn at 72 dpi, so it is rendered anew at each zoom rather than stretched.
        m_immagine = m_report.ImmaginePagina(m_pagina - 1, dpi);
    }
    m_foglio->impostaImmagine(m_immagine);
}

void TfrmPreview::sbPrimaClick()
{
    VaiAPagina(1);
}

void TfrmPreview::sbPrecClick()
{
    if (m_pagina > 1)
        VaiAPagina(m_pagina - 1);
}

void TfrmPreview::sbSuccClick()
{
    if (m_pagina < numeroPagine())
        VaiAPagina(m_pagina + 1);
}

void TfrmPreview::sbUltimaClick()
{
    VaiAPagina(numeroPagine());
}

void TfrmPreview::cbZoomChange()
{
    // The items end in " %" ("50 % " in a blank more): what comes before is the factor.
    const QString testo = cbZoom->currentText();
    bool ok = false;
    // "75 %" loses its last two characters and gives 75; "50 % " leaves "50 ", which trimmed gives
    // 50.
    const int fattore = testo.left(testo.size() - 2).trimmed().toInt(&ok);
    // With no item selected the text is empty and the conversion fails, so nothing happens.
    // Choosing the factor a fit had already reached still goes on, because it has to end the fit.
    if (!ok || fattore <= 0 || (fattore == m_zoom && m_adattamento == Adattamento::Nessuno))
        return;
    m_adattamento = Adattamento::Nessuno;
    m_zoom = fattore;
    disegnaPagina();
    aggiornaStato();
}

void TfrmPreview::sbPaginaInteraClick()
{
    adatta(Adattamento::PaginaIntera);
}

void TfrmPreview::sbLarghezzaPaginaClick()
{
    adatta(Adattamento::Larghezza);
}

void TfrmPreview::adatta(Adattamento adattamento)
{
    // Stored before anything is computed: if there is no room yet and the function gives up below,
    // the next resize tries the same fit again.
    m_adattamento = adattamento;
    if (adattamento == Adattamento::Nessuno)
        return;
    // The sheet at 100 %, and the room the desk leaves for it around its
    // border and shadow.
    const QSize intera = m_report.DimensioneInPixel(logicalDpiX());
    const int bordi = 2 * FoglioAnteprima::kBordo + FoglioAnteprima::kOmbra;
    // This is the room the viewport has with no scroll bars showing, so the result does not depend
    // on whether the present page needs them.
    QSize spazio = ScrollBox1->maximumViewportSize() - QSize(bordi, bordi);
    if (adattamento == Adattamento::Larghezza) {
        // The page runs taller than the window: the vertical scroll bar
        // takes its share of the width.
        spazio.rwidth() -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
    }
    if (intera.isEmpty() || spazio.width() <= 0 || spazio.height() <= 0)
        return;
    // With a page of 794 x 1123 and 978 x 778 of room, the width allows 123.2 % and the height
    // 69.3 %. The whole page takes the smaller, cut to 69; fitting the width uses the first figure
    // alone. The floor of 5 keeps a tiny window from asking for a zoom of 0.
    const qreal perLarghezza = 100.0 * spazio.width() / intera.width();
    const qreal perAltezza = 100.0 * spazio.height() / intera.height();
    const qreal fattore = adattamento == Adattamento::Larghezza ? perLarghezza : std::min(perLarghezza, perAltezza);
    // Rounded down, so the page never passes the edge it was fitted to.
    const int zoom = std::max(5, int(fattore));
    {
        // No factor of the list is what is shown now.
        const QSignalBlocker blocco(cbZoom);
        cbZoom->setCurrentIndex(-1);
    }
    // While the window is dragged larger many resizes give the same whole percentage, and the page
    // is not drawn again for those.
    if (zoom != m_zoom || m_immagine.isNull()) {
        m_zoom = zoom;
        disegnaPagina();
    }
    aggiornaStato();
}

void TfrmPreview::aggiornaStato()
{
    // A fitted view shows the name of the fit, not the percentage it came to.
    switch (m_adattamento) {
    case Adattamento::PaginaIntera:
        lblZoomStato->setText(TestoPaginaIntera());
        break;
    case Adattamento::Larghezza:
        lblZoomStato->setText(TestoLarghezzaPagina());
        break;
    case Adattamento::Nessuno:
        lblZoomStato->setText(QStringLiteral("Zoom %1 %").arg(m_zoom));
        break;
    }
}

void TfrmPreview::resizeEvent(QResizeEvent *evento)
{
    QDialog::resizeEvent(evento);
    // A fit follows the window, while a zoom picked from the list stays as it is.
    if (m_adattamento != Adattamento::Nessuno)
        adatta(m_adattamento);
}

void TfrmPreview::sbStampaClick()
{
    // As every other printout: straight to the printer the program prints on.
    if (numeroPagine() <= 0)
        return;
    // The function passed in gets a page count as the work goes on and shows it in the status bar.
    StampaReport(m_report, true, nullptr, [this](int pagine) {
        StatusBar->showMessage(TestoStampaInCorso(pagine));
        // The pages are drawn without returning to the event loop.
        StatusBar->repaint();
    });
    // The temporary message hides the normal status texts; clearing it brings them back.
    StatusBar->clearMessage();
}

void TfrmPreview::sbPdfClick()
{
    if (numeroPagine() > 0)
        SalvaReportPDF(m_report);
}

void TfrmPreview::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Show events come again when the window is hidden and reopened. The setup runs at the first
    // one only, so the zoom chosen by the user is kept.
    if (m_mostrata)
        return;
    m_mostrata = true;
    lbTotPag->setText(QStringLiteral("di ") + QString::number(numeroPagine()));
    // With the signals held back, selecting the entry does not start a drawing; the direct call
    // that follows does it once. Index 2 is "75 %", the zoom the window opens with.
    const QSignalBlocker blocco(cbZoom);
    cbZoom->setCurrentIndex(2);
    cbZoomChange();
    aggiornaStato();
}

bool TfrmPreview::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        // The zoom list's popup is a window of its own and keeps its keys.
        auto *w = qobject_cast<QWidget *>(oggetto);
        // True stops the key here, false lets it go on to the control. A key the control ignores
        // climbs to its parents, which are filtered too, so tastoPremuto may be asked again about
        // the same press: its branches that return false must change nothing.
        if (w && w->window() == this)
            return tastoPremuto(static_cast<QKeyEvent *>(evento));
    }
    return QDialog::eventFilter(oggetto, evento);
}

bool TfrmPreview::tastoPremuto(QKeyEvent *e)
{
    // Arrow and page keys on the numeric keypad carry an extra modifier; removing it makes them
    // count as the ordinary ones.
    const Qt::KeyboardModifiers modificatori = e->modifiers() & ~Qt::KeypadModifier;
    const bool nessunoOCtrl = modificatori == Qt::NoModifier || modificatori == Qt::ControlModifier;
    const bool ctrl = modificatori == Qt::ControlModifier;
    const bool ctrlMaiuscolo = modificatori == (Qt::ControlModifier | Qt::ShiftModifier);
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    QScrollBar *h = ScrollBox1->horizontalScrollBar();
    // The visible part of the page is the step for the page keys, and its width the long sideways
    // step.
    const int altezzaVisibile = ScrollBox1->viewport()->height();
    const int larghezzaVisibile = ScrollBox1->viewport()->width();
    const int ultima = numeroPagine();

    switch (e->key()) {
    case Qt::Key_PageUp:
        if (!nessunoOCtrl)
            return false;
        // At the top of a page the key moves to the bottom of the previous one. The scroll bar is
        // set after VaiAPagina, which goes to the top.
        if (v->value() == 0 && m_pagina >= 2) {
            VaiAPagina(m_pagina - 1);
            v->setValue(v->maximum());
        } else {
            v->setValue(std::max(0, v->value() - altezzaVisibile));
        }
        return true;
    case Qt::Key_PageDown:
        if (!nessunoOCtrl)
            return false;
        if (v->value() < v->maximum()) {
            // The scroll bar stops at its maximum: with a maximum of 500 and 400 visible, the
            // presses go from 0 to 400, then to 500, and the third turns the page.
            v->setValue(v->value() + altezzaVisibile);
        } else if (m_pagina < ultima) {
            VaiAPagina(m_pagina + 1);
            v->setValue(0);
        } else {
            v->setValue(v->maximum());
        }
        return true;
    case Qt::Key_End:
        if (!nessunoOCtrl)
            return false;
        v->setValue(v->maximum());
        return true;
    case Qt::Key_Home:
        if (!nessunoOCtrl)
            return false;
        v->setValue(0);
        return true;
    case Qt::Key_Up: {
        if (!nessunoOCtrl)
            return false;
        // Less than a full step from the top the key goes straight to the previous page: at 10
        // with a step of 20 the result is -10. On the first page it just scrolls to the top.
        const int nuova = v->value() - v->singleStep();
        if (nuova >= 0) {
            v->setValue(nuova);
        } else if (m_pagina >= 2) {
            VaiAPagina(m_pagina - 1);
            v->setValue(v->maximum());
        } else {
            v->setValue(0);
        }
        return true;
    }
    case Qt::Key_Down: {
        if (!nessunoOCtrl)
            return false;
        const int prima = v->value();
        v->setValue(std::min(prima + v->singleStep(), v->maximum()));
        // The page turns only when the press could not scroll any further, so the last lines are
        // seen before the next page comes.
        if (v->value() == prima && m_pagina < ultima) {
            VaiAPagina(m_pagina + 1);
            v->setValue(0);
        }
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        int passo = 0;
        // Ctrl moves by one step and Ctrl+Shift by a visible width. Arrows without Ctrl are left
        // to the focused control, such as the zoom list.
        if (ctrl)
            passo = h->singleStep();
        else if (ctrlMaiuscolo)
            passo = larghezzaVisibile;
        else
            return false;
        if (e->key() == Qt::Key_Left)
            passo = -passo;
        // Moving sideways stops at the edges and does not turn the page.
        h->setValue(std::clamp(h->value() + passo, 0, h->maximum()));
        return true;
    }
    // Decided before the character test below, which would swallow the tab character and leave no
    // way to move between the controls from the keyboard.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }

    const QString testo = e->text();
    // Function keys and modifiers pressed alone produce no text and are not held back.
    if (testo.isEmpty())
        return false;
    const QChar c = testo.front();
    // 0x1B is the character of the Esc key, which closes the window as "x" does.
    if (c == QChar(0x1B) || c == QLatin1Char('x')) {
        reject();
        return true;
    }
    // Other characters are consumed without effect, so the space bar, for one, doesn't press the
    // button that has the focus.
    if (!kCaratteriAmmessi.contains(c))
        return true;
    switch (c.unicode()) {
    case 'E':
    case 'e':
        // Without pages ultima is 0, the current page as well, so the call does nothing.
        VaiAPagina(ultima);
        return true;
    case 'N':
    case 'n':
        if (m_pagina < ultima)
            VaiAPagina(m_pagina + 1);
        return true;
    case 'P':
    case 'p':
        if (m_pagina > 1)
            VaiAPagina(m_pagina - 1);
        return true;
    default:
        // The remaining admitted characters, such as digits and Enter, reach the focused control;
        // in the zoom list a digit can thus pick an entry.
        return false;
    }
}
