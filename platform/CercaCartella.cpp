/*
 * Lets the user pick a folder, or lets a scripted provider pick it in the user's place.
 * SfogliaCartella tidies the starting path, settles which folder to open on and passes it to the
 * installed provider, or to the modal dialog when the provider pointer is null. The dialog leaves
 * its outcome in its public cartella field, read after exec returns, where an empty string means
 * that no folder was chosen. SfogliaCartella turns that empty answer back into the caller's own
 * starting value.
 */
#include "platform/CercaCartella.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Null selects the real dialog. The pointer is not owned, so a provider must stay alive for as
// long as it is installed.
FornitoreCartelle *g_fornitoreCercaCartella = nullptr;

// Qt stacks override cursors, so each set needs exactly one restore; a copy would restore twice,
// hence no copying.
class CursoreAttesa
{
public:
    CursoreAttesa() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursoreAttesa() { QApplication::restoreOverrideCursor(); }
    CursoreAttesa(const CursoreAttesa &) = delete;
    CursoreAttesa &operator=(const CursoreAttesa &) = delete;
};

// A blank path comes back empty; " /dati/x/../foto/ " becomes "/dati/foto".
QString percorsoPulito(const QString &cartella)
{
    return cartella.trimmed().isEmpty() ? QString() : QDir::cleanPath(cartella.trimmed());
}

bool esisteCartella(const QString &cartella)
{
    return !cartella.isEmpty() && QFileInfo(cartella).isDir();
}

QString scegliConDialogo(const QString &cartellaAperta)
{
    std::unique_ptr<TfrmCercaCartella> dlg;
    {
        // The wait cursor covers building the tree and selecting the folder; the block ends before
        // exec, so the user chooses with the normal pointer.
        CursoreAttesa attesa;
        dlg = std::make_unique<TfrmCercaCartella>();
        dlg->selezionaCartella(cartellaAperta);
    }
    dlg->exec();
    return dlg->cartella;
}
} // namespace

TfrmCercaCartella::TfrmCercaCartella(QWidget *parent)
    // No close box: the dialog ends through its two buttons.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmCercaCartella"));
    setWindowTitle(QStringLiteral("Cerca cartella"));

    m_modello = new QFileSystemModel(this);
    m_modello->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_modello->setReadOnly(true);
    m_modello->setRootPath(QStringLiteral("/"));

    STVCercaCartella = new QTreeView(this);
    STVCercaCartella->setObjectName(QStringLiteral("STVCercaCartella"));
    STVCercaCartella->setModel(m_modello);
    STVCercaCartella->setHeaderHidden(true);
    for (int c = 1; c < m_modello->columnCount(); ++c)
        STVCercaCartella->hideColumn(c);
    STVCercaCartella->setSelectionMode(QAbstractItemView::SingleSelection);
    STVCercaCartella->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    connect(btConferma, &QPushButton::clicked, this, &TfrmCercaCartella::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmCercaCartella::btAnnullaClick);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(STVCercaCartella);
    layout->addLayout(pulsanti);

    resize(360, 420);
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        // Centres on the usable area: one 1920 pixels wide from x 0 gives (1920 - 360) / 2 = 780.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    STVCercaCartella->setFocus();
}

bool TfrmCercaCartella::selezionaCartella(const QString &cartella)
{
    const QString percorso = percorsoPulito(cartella);
    if (!esisteCartella(percorso))
        return false;
    const QModelIndex indice = m_modello->index(percorso);
    if (!indice.isValid())
        return false;
    for (QModelIndex p = indice.parent(); p.isValid(); p = p.parent())
        STVCercaCartella->expand(p);
    STVCercaCartella->setCurrentIndex(indice);
    STVCercaCartella->scrollTo(indice, QAbstractItemView::PositionAtCenter);
    return true;
}

QString TfrmCercaCartella::cartellaSelezionata() const
{
    const QModelIndex indice = STVCercaCartella->currentIndex();
    // The current row can outlive its selection, for instance after a Ctrl+click on it, so both
    // are checked.
    if (!indice.isValid() || !STVCercaCartella->selectionModel()->isSelected(indice))
        return QString();
    return m_modello->filePath(indice);
}

void TfrmCercaCartella::btConfermaClick()
{
    const QString scelta = cartellaSelezionata();
    // Checked again here, since the folder may have gone since the tree listed it. The dialog ends
    // Accepted even with no folder, so callers must look at cartella.
    cartella = esisteCartella(scelta) ? scelta : QString();
    done(Accepted);
}

void TfrmCercaCartella::btAnnullaClick()
{
    reject();
}

void TfrmCercaCartella::reject()
{
    cartella.clear();
    QDialog::reject();
}

QString SfogliaCartella(const QString &cartellaIniziale, const QString &cartellaRiserva)
{
    const QString iniziale = percorsoPulito(cartellaIniziale);
    // The fallback is not tested for existence here; with a missing one selezionaCartella returns
    // false and the dialog opens with nothing selected.
    const QString aperta = esisteCartella(iniziale) ? iniziale : percorsoPulito(cartellaRiserva);
    const QString scelta = g_fornitoreCercaCartella ? g_fornitoreCercaCartella->scegli(aperta) : scegliConDialogo(aperta);
    return scelta.isEmpty() ? cartellaIniziale : scelta;
}

void ImpostaFornitoreCartelle(FornitoreCartelle *fornitore)
{
    g_fornitoreCercaCartella = fornitore;
}

// Installs itself and remembers the provider it replaced, so nested instances must end in reverse
// order of construction.
CartelleScriptate::CartelleScriptate()
    : m_precedente(g_fornitoreCercaCartella)
{
    ImpostaFornitoreCartelle(this);
}

CartelleScriptate::~CartelleScriptate()
{
    if (g_fornitoreCercaCartella == this)
        ImpostaFornitoreCartelle(m_precedente);
}

QString CartelleScriptate::scegli(const QString &cartellaAperta)
{
    m_aperte.append(cartellaAperta);
    return m_risposte.isEmpty() ? QString() : m_risposte.takeFirst();
}
