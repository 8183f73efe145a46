#include "core/finestre/ElencoVuoto.h"
#include "core/avvio/Localizzazione.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {

class TestoElencoVuoto final : public QObject
{
public:
    explicit TestoElencoVuoto(QAbstractItemView *vista)
        : QObject(vista)
        , m_vista(vista)
        , m_viewport(vista->viewport())
    {
        // A child of the view, not of its viewport: scrolling moves the
        // viewport's children, and the text must stay put.
        m_testo = new QLabel(TestoNessunElemento(), vista);
        m_testo->setObjectName(QStringLiteral("lblNessunElemento"));
        m_testo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A narrow list (the choice beside a selection) says it on two lines
        // rather than cutting it.
        m_testo->setWordWrap(true);
        m_testo->setContentsMargins(2, 12, 2, 0);
        m_testo->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_testo->setFocusPolicy(Qt::NoFocus);
        m_testo->setForegroundRole(QPalette::PlaceholderText);
        m_testo->hide();
        vista->installEventFilter(this);
        vista->viewport()->installEventFilter(this);
        // The widget views (QTreeWidget...) own their model and clear it
        // while the view is already half destroyed, viewport included: once
        // the view's own viewport goes, nothing is followed any more.
        // The view is only a QWidget by then: the address is compared, the
        // view is not asked anything.
        connect(vista->viewport(), &QObject::destroyed, this, [this](QObject *vp) {
            if (vp == m_viewport) {
                m_finita = true;
                if (m_modello)
                    disconnect(m_modello, nullptr, this, nullptr);
            }
        });
        aggiorna();
    }

    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        switch (evento->type()) {
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            aggiorna();
            break;
        default:
            break;
        }
        return QObject::eventFilter(oggetto, evento);
    }

private:
    void segui(QAbstractItemModel *modello)
    {
        if (modello == m_modello)
            return;
        if (m_modello)
            disconnect(m_modello, nullptr, this, nullptr);
        m_modello = modello;
        if (!modello)
            return;
        const auto agg = [this] { aggiorna(); };
        connect(modello, &QAbstractItemModel::rowsInserted, this, agg);
        connect(modello, &QAbstractItemModel::rowsRemoved, this, agg);
        connect(modello, &QAbstractItemModel::modelReset, this, agg);
        connect(modello, &QAbstractItemModel::layoutChanged, this, agg);
    }

    void aggiorna()
    {
        if (m_finita)
            return;
        // Once the view's own destructor has run, what is left answers as a
        // plain widget: qobject_cast asks the object what it is now, while a
        // pointer kept as a view would take it for one.
        auto *vista = qobject_cast<QAbstractItemView *>(m_vista.data());
        if (!vista)
            return;
        // setModel() sends no signal, but the view repaints after it.
        segui(vista->model());
        const bool vuoto = !m_modello || m_modello->rowCount(vista->rootIndex()) == 0;
        if (vuoto)
            m_testo->setGeometry(vista->viewport()->geometry());
        if (m_testo->isHidden() == vuoto) {
            m_testo->setVisible(vuoto);
            if (vuoto)
                m_testo->raise();
        }
    }

    QPointer<QObject> m_vista;
    const QObject *m_viewport;
    QPointer<QAbstractItemModel> m_modello;
    QLabel *m_testo = nullptr;
    bool m_finita = false;
};

}

void MostraTestoElencoVuoto(QAbstractItemView *vista)
{
    if (!vista || vista->findChild<QLabel *>(QStringLiteral("lblNessunElemento"), Qt::FindDirectChildrenOnly))
        return;
    new TestoElencoVuoto(vista);
}
