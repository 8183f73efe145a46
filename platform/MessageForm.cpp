/*
 * Sizes, fills and runs the program's message box. CreaDialogoMessaggio measures the captions and
 * the text first, derives a fixed size from them, then creates the icon, the text label and one
 * button for each bit in the set. Each button except Help ends the box through done() with its own
 * code, which exec() then hands back through MostraDialogoMessaggio. RispostaPredefinita and
 * RispostaEsc choose the buttons that Enter and Esc press.
 */
#include "platform/MessageForm.h"
#include "platform/Aiuto.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <array>
#include <cmath>

namespace {

// One row per possible button: nome becomes the object name, didascalia the caption with & marking
// its mnemonic, and risultato the code given to done().
struct Pulsante {
    Pulsanti bit;
    const char *nome;
    const char *didascalia;
    int risultato;  // mrNone: the button does not close the box
};

// In the order the buttons appear in the row.
const std::array<Pulsante, 11> kPulsanti = {{
    {mbYes, "Yes", "&Si", mrYes},
    {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "Annulla", mrCancel},
    {mbAbort, "Abort", "&Annulla", mrAbort},
    {mbRetry, "Retry", "&Riprova", mrRetry},
    {mbIgnore, "Ignore", "&Ignora", mrIgnore},
    {mbAll, "All", "&Tutti", mrAll},
    {mbNoToAll, "NoToAll", "N&o a tutti", mrNoToAll},
    {mbYesToAll, "YesToAll", "Si a tutti", mrYesToAll},
    {mbHelp, "Help", "&Aiuto", mrNone},
}};

// Caption widths are measured once per run: the box is built for every
// question and the captions never change.
std::array<int, kPulsanti.size()> g_larghezzaDidascalia{};

int larghezzaDidascalia(std::size_t i, const QFontMetrics &fm)
{
    // Zero means not measured yet. A stored width is at least 8, so a caption is measured once and
    // later calls do not look at fm. The & is removed first because it marks the mnemonic and
    // takes no room on the button.
    if (g_larghezzaDidascalia[i] == 0) {
        const QString testo = QString::fromUtf8(kPulsanti[i].didascalia).remove(QLatin1Char('&'));
        g_larghezzaDidascalia[i] = fm.horizontalAdvance(testo) + 8;
    }
    return g_larghezzaDidascalia[i];
}

QString titoloPerTipo(TipoDialogo tipo)
{
    switch (tipo) {
    case mtWarning: return QStringLiteral("Attenzione");
    case mtError: return QStringLiteral("Errore");
    case mtInformation: return QStringLiteral("Informazione");
    case mtConfirmation: return QStringLiteral("Conferma");
    case mtCustom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

bool iconaPerTipo(TipoDialogo tipo, QStyle::StandardPixmap *icona)
{
    switch (tipo) {
    case mtWarning: *icona = QStyle::SP_MessageBoxWarning; return true;
    case mtError: *icona = QStyle::SP_MessageBoxCritical; return true;
    case mtInformation: *icona = QStyle::SP_MessageBoxInformation; return true;
    case mtConfirmation: *icona = QStyle::SP_MessageBoxQuestion; return true;
    case mtCustom: break;
    }
    return false;
}

QRect geometriaSchermo()
{
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry();
    // With no screen the layout still needs a width to wrap at and an area to centre in.
    return QRect(0, 0, 1024, 768);
}

// Dialog units: a quarter of the average character width horizontally, an
// eighth of the line height vertically, rounded as a multiply-divide would.
int unitaOrizzontali(int n, const QSize &media) { return int(std::lround(n * media.width() / 4.0)); }
int unitaVerticali(int n, const QSize &media) { return int(std::lround(n * media.height() / 8.0)); }

} // namespace

QSize DimensioneMediaCaratteri(const QFontMetrics &fm)
{
    const QString lettere = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Integer division drops the fraction: 370 pixels for the 52 letters give an average width of
    // 7.
    return QSize(fm.horizontalAdvance(lettere) / 52, fm.height());
}

TMessageForm::TMessageForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setFont(QApplication::font("QMessageBox"));
    setLayoutDirection(QGuiApplication::layoutDirection());
}

void TMessageForm::AiutoClick()
{
    ApriAiuto(contestoAiuto, fileAiuto);
}

void TMessageForm::reject()
{
    // QDialog's own reject() would end with 0, which here is mrNone; closing from the title bar
    // also comes through reject(), so callers get mrCancel there too.
    done(mrCancel);
}

void TMessageForm::keyPressEvent(QKeyEvent *evento)
{
    if (evento->matches(QKeySequence::Cancel)) {
        // Clicking the button sends Esc down the same path as the mouse, so a Yes/No box answers
        // mrNo. With no such button, as in a box with only Retry and Ignore, the answer is
        // mrCancel.
        if (pulsanteEsc)
            pulsanteEsc->click();
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(evento);
}

TMessageForm *CreaDialogoMessaggio(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti)
{
    auto *dlg = new TMessageForm;
    const QFontMetrics fm(dlg->font());
    const QSize media = DimensioneMediaCaratteri(fm);

    // With an average character of 7 by 16 pixels, margineO is 8 * 7 / 4 = 14, margineV 16,
    // spazioO 17.5 rounded to 18, spazioV 20, a button is 28 high and at least 88 wide, and the
    // gap between buttons is 7.
    const int margineO = unitaOrizzontali(8, media);
    const int margineV = unitaVerticali(8, media);
    const int spazioO = unitaOrizzontali(10, media);
    const int spazioV = unitaVerticali(10, media);
    const int altezzaPulsante = unitaVerticali(14, media);
    const int spazioPulsanti = unitaOrizzontali(4, media);

    int larghezzaPulsante = unitaOrizzontali(50, media);
    int numeroPulsanti = 0;
    for (std::size_t i = 0; i < kPulsanti.size(); ++i)
        if (pulsanti & kPulsanti[i].bit) {
            ++numeroPulsanti;
            // The widest caption present sets the width of every button, so the row can be
            // computed as count times width plus gaps: two buttons of 88 with a gap of 7 take 183.
            larghezzaPulsante = std::max(larghezzaPulsante, larghezzaDidascalia(i, fm));
        }

    const QRect schermo = geometriaSchermo();
    const int flagTesto = Qt::TextWordWrap | Qt::TextExpandTabs;
    // The height of 0 is no limit: the text wraps at half the screen width and the rectangle
    // returned grows downwards as needed. An empty text gives a rectangle of zero size, leaving
    // only icon and buttons.
    const QRect rettTesto = testo.isEmpty()
        ? QRect()
        : fm.boundingRect(QRect(0, 0, schermo.width() / 2, 0), flagTesto, testo);

    QStyle::StandardPixmap icona{};
    const bool conIcona = iconaPerTipo(tipo, &icona);
    const int larghezzaIcona = conIcona ? 32 + spazioO : 0;
    const int altezzaIcona = conIcona ? 32 : 0;

    const int larghezzaBlocco = larghezzaIcona + rettTesto.width();
    const int altezzaBlocco = std::max(altezzaIcona, rettTesto.height());
    const int larghezzaRiga = numeroPulsanti > 0
        ? numeroPulsanti * larghezzaPulsante + (numeroPulsanti - 1) * spazioPulsanti
        : 0;
    const int larghezza = std::max(larghezzaBlocco, larghezzaRiga) + 2 * margineO;
    // Must agree with the y of the buttons below: with the units above and only an icon, the
    // height is 32 + 20 + 28 + 32 = 112, and the buttons start at 68 and end at 96, one margin
    // short of the edge.
    const int altezza = altezzaBlocco + spazioV + altezzaPulsante + 2 * margineV;
    dlg->setFixedSize(larghezza, altezza);
    // The screen's own origin is added because a primary screen need not start at 0, 0.
    dlg->move(schermo.x() + (schermo.width() - larghezza) / 2, schermo.y() + (schermo.height() - altezza) / 2);
    dlg->setWindowTitle(titoloPerTipo(tipo));

    if (conIcona) {
        auto *immagine = new QLabel(dlg);
        immagine->setObjectName(QStringLiteral("Image"));
        immagine->setPixmap(dlg->style()->standardIcon(icona, nullptr, dlg).pixmap(QSize(32, 32)));
        immagine->setGeometry(margineO, margineV, 32, 32);
    }

    auto *messaggio = new QLabel(dlg);
    messaggio->setObjectName(QStringLiteral("Message"));
    // Messages quote names and paths verbatim: no markup, no mnemonics.
    messaggio->setTextFormat(Qt::PlainText);
    messaggio->setWordWrap(true);
    messaggio->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    messaggio->setText(testo);
    messaggio->setGeometry(margineO + larghezzaIcona, margineV, rettTesto.width(), rettTesto.height());

    const int predefinito = RispostaPredefinita(pulsanti);
    const int esc = RispostaEsc(pulsanti);
    int x = (larghezza - larghezzaRiga) / 2;
    const int y = altezzaBlocco + margineV + spazioV;
    for (const Pulsante &p : kPulsanti) {
        if (!(pulsanti & p.bit))
            continue;
        auto *b = new QPushButton(QString::fromUtf8(p.didascalia), dlg);
        b->setObjectName(QString::fromLatin1(p.nome));
        b->setGeometry(x, y, larghezzaPulsante, altezzaPulsante);
        x += larghezzaPulsante + spazioPulsanti;
        // Help leaves the box open. Skipping the rest also keeps its mrNone from matching
        // predefinito, which is mrNone when the set has no OK, Yes or Retry.
        if (p.risultato == mrNone) {
            QObject::connect(b, &QPushButton::clicked, dlg, &TMessageForm::AiutoClick);
            continue;
        }
        const int risultato = p.risultato;
        QObject::connect(b, &QPushButton::clicked, dlg, [dlg, risultato] { dlg->done(risultato); });
        if (risultato == predefinito) {
            b->setDefault(true);
            b->setFocus();
        }
        // In a box with OK alone the same button is both the default and the one for Esc.
        if (risultato == esc)
            dlg->pulsanteEsc = b;
    }
    return dlg;
}

int MostraDialogoMessaggio(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto,
                           int x, int y, const QString &fileAiuto)
{
    // The box is created without a parent, so this pointer is what deletes it once exec() has
    // returned.
    std::unique_ptr<TMessageForm> dlg(CreaDialogoMessaggio(testo, tipo, pulsanti));
    dlg->contestoAiuto = contestoAiuto;
    dlg->fileAiuto = fileAiuto;
    // F1 opens what the "Aiuto" button opens.
    CollegaAiuto(dlg.get(), contestoAiuto, fileAiuto);
    // Each coordinate is replaced by itself: x = 200 with y = -1 moves the box sideways and keeps
    // it centred vertically.
    if (x >= 0 || y >= 0) {
        QPoint p = dlg->pos();
        if (x >= 0)
            p.setX(x);
        if (y >= 0)
            p.setY(y);
        dlg->move(p);
    }
    // Keep the box above the window that asked, so the window manager does
    // not hide it behind the main window.
    if (QWidget *attiva = QApplication::activeWindow()) {
        if (attiva->windowHandle()) {
            // Asking for the id forces the native window to be created; before that windowHandle()
            // is null and there is nothing to set a transient parent on.
            dlg->winId();
            dlg->windowHandle()->setTransientParent(attiva->windowHandle());
        }
    }
    return dlg->exec();
}
