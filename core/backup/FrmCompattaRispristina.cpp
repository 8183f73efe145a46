/*
 * Provides the progress window shown during a compaction and, under another name and title, during
 * a restore. The code doing the work runs on the same thread and calls ImpostaStato between its
 * steps, since the window is repainted only when given a turn.
 */
#include "core/backup/FrmCompattaRispristina.h"
#include "core/routine/Common.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmCompattaRispristina::TfrmCompattaRispristina(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmCompattaRispristina"));
    setWindowTitle(QStringLiteral("Compattazione Archivi"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    lbStato = new QLabel(this);
    lbStato->setObjectName(QStringLiteral("lbStato"));
    // The label is still empty when the size is fixed below, so this width reserves the room for
    // later texts.
    lbStato->setMinimumWidth(320);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    layout->addWidget(lbStato);
    layout->addWidget(pbProgress);
    setFixedSize(sizeHint());
}

void TfrmCompattaRispristina::ImpostaStato(const QString &testo)
{
    lbStato->setText(testo);
    // The work that follows keeps the event loop busy: the window gets its
    // turn now (the user's clicks wait), or it would show nothing at all.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Paints at once, where update() would wait for the event loop.
    repaint();
}

void TfrmCompattaRispristina::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous events come from the window system, as when a minimised window is restored; the
    // window then stays where the user put it.
    if (!evento->spontaneous())
        CentraFinestra(this);
}

TfrmProgressRipristino::TfrmProgressRipristino(QWidget *parent) : TfrmCompattaRispristina(parent)
{
    setObjectName(QStringLiteral("frmProgressRipristino"));
    setWindowTitle(QStringLiteral("Ripristino Archivio"));
}
