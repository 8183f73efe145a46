/*
 * Announces changes to the archive from two sources that meet in one counter and one signal.
 * Commits by other connections are found by comparing SQLite's data_version with the last one
 * seen, on a timer and on activation; this program's own writes are reported by segnalaScrittura,
 * which counts at once but signals later through the event loop.
 */
#include "core/archivi/OsservatoreArchivio.h"
#include "core/archivi/DatiStile.h"

#include <QGuiApplication>
#include <QSqlQuery>

namespace {
// Often enough that a slot booked on another workstation shows before the
// secretary books it again; a look costs one read of the archive's header.
constexpr int kIntervalloOsservazioneMs = 3000;
} // namespace

OsservatoreArchivio &OsservatoreArchivio::istanza()
{
    static OsservatoreArchivio *osservatore = new OsservatoreArchivio;  // lives until the process ends
    return *osservatore;
}

OsservatoreArchivio::OsservatoreArchivio()
{
    m_timer.setInterval(kIntervalloOsservazioneMs);
    connect(&m_timer, &QTimer::timeout, this, &OsservatoreArchivio::controlla);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState stato) {
            if (stato == Qt::ApplicationActive)
                controlla();
        });
}

void OsservatoreArchivio::avvia()
{
    // With -1 the next look only records a version, announcing nothing.
    m_versione = -1;
    controlla();
    m_timer.start();
}

void OsservatoreArchivio::ferma()
{
    m_timer.stop();
}

void OsservatoreArchivio::controlla()
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return;
    const qint64 versione = q.value(0).toLongLong();
    // From -1 to 7 is silent, 7 to 7 too, 7 to 9 makes one signal. A failed read returns earlier,
    // keeping the old version for the next comparison.
    const bool mossa = m_versione >= 0 && versione != m_versione;
    m_versione = versione;
    if (mossa) {
        ++m_cambiamenti;
        emit cambiato();
    }
}

void OsservatoreArchivio::segnalaScrittura()
{
    ++m_cambiamenti;
    if (m_inAttesa)
        return;
    m_inAttesa = true;
    QMetaObject::invokeMethod(this, &OsservatoreArchivio::emetti, Qt::QueuedConnection);
}

void OsservatoreArchivio::emetti()
{
    // Cleared before the signal, so that a write made by a receiver queues another one.
    m_inAttesa = false;
    emit cambiato();
}
