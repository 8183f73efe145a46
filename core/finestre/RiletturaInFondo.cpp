#include "core/finestre/RiletturaInFondo.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class RiletturaInFondo final : public QObject
{
public:
    explicit RiletturaInFondo(QAbstractItemView *vista)
        : QObject(vista)
        , m_vista(vista)
        , m_viewport(vista->viewport())
    {
        vista->installEventFilter(this);
        vista->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        bool giu = false;
        if (oggetto == m_vista && evento->type() == QEvent::KeyPress) {
            const int tasto = static_cast<QKeyEvent *>(evento)->key();
            giu = tasto == Qt::Key_Down || tasto == Qt::Key_PageDown || tasto == Qt::Key_End;
        } else if (oggetto == m_viewport && evento->type() == QEvent::Wheel) {
            giu = static_cast<QWheelEvent *>(evento)->angleDelta().y() < 0;
        }
        if (giu)
            riprova();
        return QObject::eventFilter(oggetto, evento);
    }

private:
    // Only where the view itself would not ask: at the very end of what
    // has been read.
    void riprova()
    {
        QAbstractItemModel *modello = m_vista->model();
        const QScrollBar *barra = m_vista->verticalScrollBar();
        if (modello && barra->value() == barra->maximum() && modello->canFetchMore(m_vista->rootIndex()))
            modello->fetchMore(m_vista->rootIndex());
    }

    QAbstractItemView *m_vista;
    // Compared by address only: while the view is destroyed its events still
    // come here, and it can no longer be asked for its viewport.
    const QObject *m_viewport;
};

} // namespace

void RiprovaInFondoAllElenco(QAbstractItemView *vista)
{
    new RiletturaInFondo(vista);
}
