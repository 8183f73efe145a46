#include "core/finestre/Larghezze.h"

#include <QPointer>

#include <algorithm>

#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// QLineEdit keeps this much room between its frame and the text, on either
// side, beyond the text margins.
constexpr int kMargineTestoCampo = 2;

const ColonnaAdattata *opzioniDi(const QList<ColonnaAdattata> &colonne, int colonna)
{
    for (const ColonnaAdattata &c : colonne)
        if (c.colonna == colonna)
            return &c;
    return nullptr;
}

int ultimaVisibile(const QTableView *vista)
{
    const QHeaderView *intestazione = vista->horizontalHeader();
    for (int visuale = intestazione->count() - 1; visuale >= 0; --visuale) {
        const int colonna = intestazione->logicalIndex(visuale);
        if (!intestazione->isSectionHidden(colonna))
            return colonna;
    }
    return -1;
}

// The options the table itself measures its cells with (a protected
// member, reached through a class of our own derived from it).
class OpzioniVistaLarghezze : public QTableView
{
public:
    static QStyleOptionViewItem di(const QTableView *vista)
    {
        QStyleOptionViewItem opzione;
        (vista->*(&OpzioniVistaLarghezze::initViewItemOption))(&opzione);
        return opzione;
    }
};

// Sizes the columns (AdattaColonne); crescendo: for rows read again, no
// column narrower than its rows measured before, and a column the user sized
// kept as he left it.
void adattaColonne(QTableView *vista, const QList<ColonnaAdattata> &colonne, bool crescendo);

// A column of free text whose longest rows show only their start.
struct ColonnaTagliata {
    int colonna = 0;
    int base = 0;       // the width it was given, its rows cut
    int intera = 0;     // the width its longest row asks for
    int impostata = 0;  // the width last given to it here
};

// Stretches the elastic column over what the others leave of the list,
// never below its own need: a list narrower than its columns then scrolls
// instead of cutting that column down. The room a wider window gives goes
// first to the texts it cuts: the elastic column's, then the other cut
// columns' (a column the user sized himself keeps his width); the elastic
// column takes what is left.
class ColonnaElasticaLarghezze : public QObject
{
public:
    static constexpr const char *kNome = "colonnaElasticaLarghezze";

    explicit ColonnaElasticaLarghezze(QTableView *vista) : QObject(vista), m_vista(vista)
    {
        setObjectName(QLatin1String(kNome));
        vista->viewport()->installEventFilter(this);
    }

    void imposta(int colonna, int minima, int intera, const QList<ColonnaTagliata> &tagliate)
    {
        m_colonna = colonna;
        m_minima = minima;
        m_intera = qMax(minima, intera);
        m_tagliate = tagliate;
        adatta();
    }

    // The columns were sized on the rows the list held then: a list read
    // again (another workstation's rows arriving through the archive's
    // observer, rows added) measures its rows once control is back in the
    // event loop, and sizes its columns again when a text has grown beyond
    // what they were sized for, were it opened empty, with the blank row
    // another workstation's editor writes at once, or with a few short
    // rows. Columns only grow there: rows that a search leaves out do not
    // narrow them, and a column the user sized keeps his width.
    void ricorda(const QList<ColonnaAdattata> &colonne)
    {
        m_colonne = colonne;
        ++m_misure;
        QAbstractItemModel *modello = m_vista->model();
        if (modello == m_modello)
            return;
        if (m_modello)
            disconnect(m_modello, nullptr, this, nullptr);
        m_modello = modello;
        if (!modello)
            return;
        connect(modello, &QAbstractItemModel::rowsInserted, this, &ColonnaElasticaLarghezze::righeCambiate);
        connect(modello, &QAbstractItemModel::modelReset, this, &ColonnaElasticaLarghezze::righeCambiate);
        connect(modello, &QAbstractItemModel::layoutChanged, this, &ColonnaElasticaLarghezze::righeCambiate);
    }

    // Looked at once control is back in the event loop, and not at all when
    // this object is gone by then: a model that resets as its view is being
    // destroyed (a QTableWidget's own) must not reach the view half-undone.
    // A window that sizes its columns itself after its rows changed has
    // measured them already.
    void righeCambiate()
    {
        if (m_inAttesa)
            return;
        m_inAttesa = true;
        const quint64 misure = m_misure;
        QMetaObject::invokeMethod(
            this,
            [this, misure] {
                m_inAttesa = false;
                if (misure == m_misure && m_modello && m_vista->model() == m_modello && m_modello->rowCount() > 0
                    && testiCresciuti())
                    adattaColonne(m_vista, m_colonne, true);
            },
            Qt::QueuedConnection);
    }

    // A column sized here whose rows now ask for more than it was sized for.
    bool testiCresciuti()
    {
        for (int colonna = 0; colonna < m_vista->model()->columnCount(); ++colonna) {
            if (m_vista->isColumnHidden(colonna) || tenuta(colonna))
                continue;
            const ColonnaAdattata *opzioni = opzioniDi(m_colonne, colonna);
            if (opzioni && opzioni->testoPiuLargo)
                continue;
            const auto misurata = interi.constFind(colonna);
            if (misurata == interi.cend() || misuraRighe(colonna, *misurata) > *misurata)
                return true;
        }
        return false;
    }

    // What the rows the table measures (QTableView::sizeHintForColumn: the
    // ones in view and around them, as many as its header's precision) ask
    // of the column, as the table measures them; with fino, the first width
    // above it is enough. A list read again shows mostly the same texts,
    // and laying out a text costs far more than finding it measured: a cell
    // drawn by the plain delegate from its text alone is measured once per
    // text.
    int misuraRighe(int colonna, int fino = -1)
    {
        const QAbstractItemModel *modello = m_vista->model();
        const int righe = modello->rowCount(m_vista->rootIndex());
        const int precisione = m_vista->horizontalHeader()->resizeContentsPrecision();
        int da = 0;
        int a = righe;
        if (precisione >= 0 && righe > precisione) {
            const int prima = qMax(0, m_vista->rowAt(0));
            const int ultima = m_vista->isVisible() ? m_vista->rowAt(m_vista->viewport()->height()) : -1;
            const int inVista = ultima < 0 ? 0 : ultima - prima + 1;
            const int quante = precisione == 0 ? inVista : qMax(precisione, inVista);
            if (quante > 0) {
                da = qBound(0, prima - (quante - inVista) / 2, righe - quante);
                a = da + quante;
            }
        }
        if (m_vista->font() != m_carattere || m_vista->style() != m_stile) {
            m_misurati.clear();
            m_carattere = m_vista->font();
            m_stile = m_vista->style();
        }
        QHash<QString, TestoMisurato> &misurati = m_misurati[colonna];
        const QStyleOptionViewItem opzione = OpzioniVistaLarghezze::di(m_vista);
        const int griglia = m_vista->showGrid() ? 1 : 0;
        int larghezza = 0;
        for (int riga = da; riga < a; ++riga) {
            if (m_vista->isRowHidden(riga))
                continue;
            const QModelIndex indice = modello->index(riga, colonna, m_vista->rootIndex());
            QAbstractItemDelegate *delegato = m_vista->itemDelegateForIndex(indice);
            if (!delegato)
                continue;
            const bool soloTesto = delegato->metaObject() == &QStyledItemDelegate::staticMetaObject
                                   && !indice.data(Qt::DecorationRole).isValid() && !indice.data(Qt::FontRole).isValid()
                                   && !indice.data(Qt::CheckStateRole).isValid();
            int cella = 0;
            if (soloTesto) {
                const QVariant valore = indice.data(Qt::DisplayRole);
                const QString testo = valore.toString();
                // The type too: a date and its text read alike, and the
                // delegate writes them differently.
                const auto trovata = misurati.constFind(testo);
                if (trovata != misurati.cend() && trovata->tipo == valore.typeId()) {
                    cella = trovata->larghezza;
                } else {
                    cella = delegato->sizeHint(opzione, indice).width() + griglia;
                    misurati.insert(testo, {valore.typeId(), cella});
                }
            } else {
                cella = delegato->sizeHint(opzione, indice).width() + griglia;
            }
            larghezza = qMax(larghezza, cella);
            if (fino >= 0 && larghezza > fino)
                break;
        }
        return larghezza;
    }

    // A column the user has sized since it was last sized here.
    bool tenuta(int colonna) const
    {
        const auto data = impostate.constFind(colonna);
        return colonna != m_colonna && data != impostate.cend()
               && m_vista->horizontalHeader()->sectionSize(colonna) != *data;
    }

    // The widths last given here, and the widest rows measured, by column.
    QHash<int, int> impostate;
    QHash<int, int> interi;

    void adatta()
    {
        if (m_colonna < 0 || !m_vista->model() || m_colonna >= m_vista->model()->columnCount()
            || m_vista->isColumnHidden(m_colonna))
            return;
        QHeaderView *intestazione = m_vista->horizontalHeader();
        QList<ColonnaTagliata *> tagliate;
        for (ColonnaTagliata &t : m_tagliate)
            if (t.colonna < intestazione->count() && !intestazione->isSectionHidden(t.colonna)
                && intestazione->sectionSize(t.colonna) == t.impostata)
                tagliate << &t;
        const auto tagliata = [&tagliate](int colonna) {
            return std::any_of(tagliate.cbegin(), tagliate.cend(),
                               [colonna](const ColonnaTagliata *t) { return t->colonna == colonna; });
        };
        int spazio = m_vista->viewport()->width();
        int basi = m_minima;
        int manca = 0;
        for (int c = 0; c < intestazione->count(); ++c)
            if (c != m_colonna && !intestazione->isSectionHidden(c) && !tagliata(c))
                spazio -= intestazione->sectionSize(c);
        for (const ColonnaTagliata *t : std::as_const(tagliate)) {
            basi += t->base;
            manca += t->intera - t->base;
        }
        int avanzo = qMax(0, spazio - basi);
        avanzo -= qMin(avanzo, m_intera - m_minima);
        int occupate = 0;
        for (ColonnaTagliata *t : std::as_const(tagliate)) {
            const int dato = manca <= avanzo ? t->intera - t->base : int(qint64(avanzo) * (t->intera - t->base) / manca);
            t->impostata = t->base + dato;
            occupate += t->impostata;
            if (intestazione->sectionSize(t->colonna) != t->impostata)
                intestazione->resizeSection(t->colonna, t->impostata);
            impostate.insert(t->colonna, t->impostata);
        }
        const int larghezza = qMax(m_minima, spazio - occupate);
        if (intestazione->sectionSize(m_colonna) != larghezza)
            intestazione->resizeSection(m_colonna, larghezza);
        impostate.insert(m_colonna, larghezza);
    }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::Resize)
            adatta();
        return false;
    }

private:
    QTableView *m_vista;
    int m_colonna = -1;
    int m_minima = 0;
    int m_intera = 0;
    QList<ColonnaTagliata> m_tagliate;
    QList<ColonnaAdattata> m_colonne;
    QPointer<QAbstractItemModel> m_modello;
    struct TestoMisurato {
        int tipo = 0;
        int larghezza = 0;
    };
    QHash<int, QHash<QString, TestoMisurato>> m_misurati;
    QFont m_carattere;
    const QStyle *m_stile = nullptr;
    quint64 m_misure = 0;
    bool m_inAttesa = false;
};

} // namespace

int LarghezzaCella(const QTableView *vista, const QString &testo)
{
    QStyleOptionViewItem opzione;
    opzione.initFrom(vista);
    opzione.font = vista->font();
    opzione.fontMetrics = vista->fontMetrics();
    opzione.features = QStyleOptionViewItem::HasDisplay;
    opzione.text = testo;
    opzione.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opzione.textElideMode = vista->textElideMode();
    // Measured on one line, as the row shows it at its full width.
    opzione.rect = QRect();
    const QSize dimensione = vista->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opzione, QSize(), vista);
    return dimensione.width() + (vista->showGrid() ? 1 : 0);
}

int LarghezzaCampo(const QLineEdit *campo, const QString &testo)
{
    const QMargins margini = campo->textMargins();
    const QMargins contenuto = campo->contentsMargins();
    // The text, the editor's own margins and the cursor after the last letter.
    const int interno = campo->fontMetrics().horizontalAdvance(testo) + 2 * kMargineTestoCampo + 1 + margini.left()
                        + margini.right() + contenuto.left() + contenuto.right();
    QStyleOptionFrame opzione;
    opzione.initFrom(campo);
    opzione.rect = QRect();
    opzione.lineWidth = campo->hasFrame() ? campo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opzione, campo) : 0;
    opzione.midLineWidth = 0;
    opzione.state |= QStyle::State_Sunken;
    return campo->style()->sizeFromContents(QStyle::CT_LineEdit, &opzione, QSize(interno, campo->fontMetrics().height()), campo)
        .width();
}

void AdattaColonne(QTableView *vista, const QList<ColonnaAdattata> &colonne)
{
    adattaColonne(vista, colonne, false);
}

namespace {

void adattaColonne(QTableView *vista, const QList<ColonnaAdattata> &colonne, bool crescendo)
{
    const QAbstractItemModel *modello = vista->model();
    if (!modello)
        return;
    vista->ensurePolished();
    QHeaderView *intestazione = vista->horizontalHeader();
    intestazione->ensurePolished();
    auto *elastica = static_cast<ColonnaElasticaLarghezze *>(
        vista->findChild<QObject *>(QLatin1String(ColonnaElasticaLarghezze::kNome), Qt::FindDirectChildrenOnly));
    if (!elastica)
        elastica = new ColonnaElasticaLarghezze(vista);
    const QHash<int, int> misurate = crescendo ? elastica->interi : QHash<int, int>();
    if (!crescendo)
        elastica->impostate.clear();
    elastica->interi.clear();

    bool elasticaIndicata = false;
    for (const ColonnaAdattata &c : colonne)
        elasticaIndicata = elasticaIndicata || (c.elastica && !vista->isColumnHidden(c.colonna));
    const int ultima = ultimaVisibile(vista);
    const int carattereMedio = vista->fontMetrics().averageCharWidth();
    const int margineCella = LarghezzaCella(vista, QString());

    // The stretching is ours: the header's own stretch of the last section
    // would also take a column that must only fit its contents.
    intestazione->setStretchLastSection(false);
    int totale = 0;
    int colonnaElastica = -1;
    int minimaElastica = 0;
    int interaElastica = 0;
    QList<ColonnaTagliata> tagliate;
    for (int colonna = 0; colonna < modello->columnCount(); ++colonna) {
        if (vista->isColumnHidden(colonna))
            continue;
        const ColonnaAdattata *opzioni = opzioniDi(colonne, colonna);
        ColonnaAdattata predefinite;
        predefinite.colonna = colonna;
        const ColonnaAdattata &o = opzioni ? *opzioni : predefinite;
        const bool laElastica = elasticaIndicata ? o.elastica : colonna == ultima;
        if (crescendo && !laElastica && elastica->tenuta(colonna)) {
            if (misurate.contains(colonna))
                elastica->interi.insert(colonna, misurate.value(colonna));
            totale += intestazione->sectionSize(colonna);
            continue;
        }

        // The table's own measure of its rows (the header's contents
        // precision bounds how many).
        int contenuto = !o.testoPiuLargo               ? elastica->misuraRighe(colonna)
                        : o.testoPiuLargo->isEmpty() ? 0
                                                     : LarghezzaCella(vista, *o.testoPiuLargo);
        contenuto = qMax(contenuto, misurate.value(colonna, 0));
        const int intero = contenuto;
        elastica->interi.insert(colonna, intero);
        if (o.caratteriMassimi > 0)
            contenuto = qMin(contenuto, margineCella + o.caratteriMassimi * carattereMedio);
        const int larghezza = qMax(qMax(contenuto, intestazione->sectionSizeHint(colonna)), o.larghezzaMinima);

        intestazione->setSectionResizeMode(colonna, QHeaderView::Interactive);
        intestazione->resizeSection(colonna, larghezza);
        elastica->impostate.insert(colonna, larghezza);
        if (laElastica) {
            colonnaElastica = colonna;
            minimaElastica = larghezza;
            interaElastica = intero;
        } else if (intero > larghezza) {
            tagliate.append({colonna, larghezza, intero, larghezza});
        }
        totale += larghezza;
    }
    elastica->imposta(colonnaElastica, minimaElastica, interaElastica, tagliate);
    elastica->ricorda(colonne);

    // Room for every column, the frame, and a vertical scroll bar, which
    // more rows may bring at any time.
    int richiesta = totale + 2 * vista->frameWidth();
    if (vista->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        richiesta += vista->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vista->verticalScrollBar());
    FaiSpazioAllaVista(vista, richiesta);
    elastica->adatta();
}

} // namespace

namespace {

// The MDI frame of the list's own window; none for a list in a dialog,
// even one opened from an MDI window (its parent's frame is not its own).
QMdiSubWindow *corniceDi(const QWidget *vista)
{
    for (QWidget *w = vista->parentWidget(); w; w = w->parentWidget()) {
        if (auto *cornice = qobject_cast<QMdiSubWindow *>(w))
            return cornice;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// Widens the MDI frame so that the list gets its room. The list keeps no
// minimum of that size: an MDI frame does not follow its content's
// minimum, and a list squeezed below its minimum would run under the
// window's other controls. Narrowed, the list scrolls.
void allargaCornice(QAbstractScrollArea *vista, QMdiSubWindow *cornice, int richiesta, int minimaPropria)
{
    QWidget *contenuto = cornice->widget();
    if (!contenuto || !contenuto->layout()) {
        vista->setMinimumWidth(minimaPropria);
        return;
    }
    // The width the window's layout needs, measured with the room as the
    // list's minimum for a moment only.
    const auto rimisura = [vista, contenuto] {
        for (QWidget *w = vista; w; w = w->parentWidget()) {
            w->updateGeometry();
            if (w->layout())
                w->layout()->invalidate();
            if (w == contenuto)
                break;
        }
    };
    vista->setMinimumWidth(qMax(richiesta, minimaPropria));
    rimisura();
    const int serve = contenuto->layout()->totalMinimumSize().width();
    vista->setMinimumWidth(minimaPropria);
    rimisura();
    if (contenuto->width() >= serve)
        return;
    int larghezza = cornice->width() + serve - contenuto->width();
    if (QMdiArea *area = cornice->mdiArea()) {
        // Within the area; where it cannot hold the whole list, the list
        // scrolls.
        const int spazio = area->viewport()->width();
        larghezza = qMin(larghezza, spazio);
        if (cornice->x() + larghezza > spazio)
            cornice->move(qMax(0, spazio - larghezza), cornice->y());
    }
    cornice->resize(larghezza, cornice->height());
}

// A window measured before it was placed in the MDI area: once it shows
// there, its frame takes over the list's room.
class AttesaCorniceLarghezze : public QObject
{
public:
    static constexpr const char *kNome = "attesaCorniceLarghezze";
    AttesaCorniceLarghezze(QAbstractScrollArea *vista, QWidget *finestra) : QObject(vista), m_vista(vista)
    {
        setObjectName(QLatin1String(kNome));
        finestra->installEventFilter(this);
    }
    int richiesta = 0;
    int minimaPropria = 0;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show) {
            oggetto->removeEventFilter(this);
            if (QMdiSubWindow *cornice = corniceDi(m_vista))
                allargaCornice(m_vista, cornice, richiesta, minimaPropria);
            deleteLater();
        }
        return false;
    }

private:
    QAbstractScrollArea *m_vista;
};

} // namespace

void FaiSpazioAllaVista(QAbstractScrollArea *vista, int richiesta)
{
    if (const QScreen *schermo = vista->screen())
        richiesta = qMin(richiesta, schermo->availableGeometry().width() * 5 / 6);
    QVariant propria = vista->property("larghezzaMinimaPropria");
    if (!propria.isValid()) {
        propria = vista->minimumWidth();
        vista->setProperty("larghezzaMinimaPropria", propria);
    }
    const int minimaPropria = propria.toInt();
    if (QMdiSubWindow *cornice = corniceDi(vista)) {
        allargaCornice(vista, cornice, richiesta, minimaPropria);
        return;
    }
    // A window of its own holds its layout's minimum: the list's minimum
    // widens it.
    vista->setMinimumWidth(qMax(richiesta, minimaPropria));
    QWidget *finestra = vista->window();
    if (finestra == vista)
        return;
    if (finestra->isVisible()) {
        // At once, not at the next turn of the event loop: the window is
        // already on screen with the list cut.
        for (QWidget *w = vista; w && w != finestra; w = w->parentWidget()) {
            w->updateGeometry();
            if (w->layout())
                w->layout()->invalidate();
        }
        if (finestra->layout()) {
            finestra->layout()->invalidate();
            finestra->layout()->activate();
        }
        return;
    }
    auto *attesa = static_cast<AttesaCorniceLarghezze *>(
        vista->findChild<QObject *>(QLatin1String(AttesaCorniceLarghezze::kNome), Qt::FindDirectChildrenOnly));
    if (!attesa)
        attesa = new AttesaCorniceLarghezze(vista, finestra);
    attesa->richiesta = richiesta;
    attesa->minimaPropria = minimaPropria;
}
