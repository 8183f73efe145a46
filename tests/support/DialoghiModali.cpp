#include "DialoghiModali.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {
using AccettaDialogo = std::function<bool(QWidget *)>;

void attendi(AccettaDialogo accetta, std::function<void(QWidget *)> azione, std::shared_ptr<QElapsedTimer> orologio,
             int attesaMs)
{
    if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible() && (!accetta || accetta(w))) {
        QPointer<QWidget> dialogo = w;
        // Keys go where the user's would: the offscreen platform does not
        // activate windows by itself.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            QTest::qFail("Il dialogo non è diventato attivo", __FILE__, __LINE__);
        // A dialog counts as active while its owner still is (transient
        // parent), before its own activation arrives; shortcuts follow the
        // application's active window, so wait for that one.
        QTest::qWaitFor([dialogo] { return !dialogo || QApplication::activeWindow() == dialogo->window(); }, 1000);
        if (!dialogo)
            return;
        // Whatever the action did, the dialog must end by itself. The watch
        // ends with this showing of the dialog, so that a dialog shown again
        // later is not closed behind the back of another test.
        auto *sorveglianza = new QTimer(w);
        sorveglianza->setSingleShot(true);
        QObject::connect(sorveglianza, &QTimer::timeout, w, [dialogo] {
            if (dialogo && dialogo->isVisible()) {
                if (auto *d = qobject_cast<QDialog *>(dialogo.data()))
                    d->done(QDialog::Rejected);
                else
                    dialogo->close();
                QTest::qFail("Il dialogo è rimasto aperto", __FILE__, __LINE__);
            }
        });
        if (auto *d = qobject_cast<QDialog *>(w))
            QObject::connect(d, &QDialog::finished, sorveglianza, &QObject::deleteLater);
        sorveglianza->start(attesaMs);
        azione(w);
        return;
    }
    if (orologio->elapsed() > attesaMs) {
        QTest::qFail("Nessun dialogo modale si è aperto", __FILE__, __LINE__);
        return;
    }
    QTimer::singleShot(10, [accetta, azione, orologio, attesaMs] { attendi(accetta, azione, orologio, attesaMs); });
}
} // namespace

void QuandoModale(std::function<void(QWidget *)> azione, int attesaMs)
{
    auto orologio = std::make_shared<QElapsedTimer>();
    orologio->start();
    QTimer::singleShot(0, [azione = std::move(azione), orologio, attesaMs] { attendi({}, azione, orologio, attesaMs); });
}

void QuandoModaleSe(std::function<bool(QWidget *)> accetta, std::function<void(QWidget *)> azione, int attesaMs)
{
    auto orologio = std::make_shared<QElapsedTimer>();
    orologio->start();
    QTimer::singleShot(0, [accetta = std::move(accetta), azione = std::move(azione), orologio, attesaMs] {
        attendi(accetta, azione, orologio, attesaMs);
    });
}

DialoghiRifiutati::DialoghiRifiutati()
{
    qApp->installEventFilter(this);
}

DialoghiRifiutati::~DialoghiRifiutati()
{
    qApp->removeEventFilter(this);
}

bool DialoghiRifiutati::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::Show)
        if (auto *dialogo = qobject_cast<QDialog *>(oggetto); dialogo && dialogo->isModal()) {
            ++m_contati;
            QMetaObject::invokeMethod(dialogo, &QDialog::reject, Qt::QueuedConnection);
        }
    return QObject::eventFilter(oggetto, evento);
}
