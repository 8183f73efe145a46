/*
 * Builds and takes down the surroundings a window test runs in, and gives it shortcuts to query
 * the archive and drive the main window. apri() must succeed before the SQL helpers are used,
 * since they go through the global frmDatiStile it creates. The MDI area and the main window are
 * made only on request, and chiudi() removes whatever exists, so it also serves after a partial
 * set-up.
 */
#include "AmbienteAnamnesi.h"

#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Apertura.h"
#include "core/finestre/FrmPrincipale.h"
#include "record/CollegamentiCartella.h"

#include <QApplication>
#include <QSqlError>
#include <QTreeWidget>
#include <QtTest>
#include <QSqlQuery>

bool AmbienteAnamnesi::apri(QString *errore)
{
    m_amb = std::make_unique<AmbienteTest>();
    if (!m_amb->apriArchivio(errore))
        return false;
    m_msg = std::make_unique<MessaggiScriptati>();
    CollegaCartellaClinica();
    ChiusuraFinestreInCorso = false;
    return true;
}

void AmbienteAnamnesi::chiudi()
{
    // Windows go first, while the data module and the archive still exist; the data module
    // follows, and the temporary home goes last because it holds the files.
    m_mdi.reset();
    if (m_principale) {
        m_principale.reset();
        frmPrincipale = nullptr;
    }
    ChiusuraFinestreInCorso = false;
    AnnullaRegistrazioni();
    RegistraSelettorePatologiaCIM({});
    RegistraSelettoreProblema({});
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

QSqlDatabase AmbienteAnamnesi::db() const
{
    return frmDatiStile->cnCartellaClinica();
}

void AmbienteAnamnesi::esegui(const QString &sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant AmbienteAnamnesi::valore(const QString &sql) const
{
    QSqlQuery q(db());
    // A query that runs but finds no row stops the program too, unlike in valoreSeEsiste().
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

QVariant AmbienteAnamnesi::valoreSeEsiste(const QString &sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void AmbienteAnamnesi::inserisciDuePazienti() const
{
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, '1980-06-15', 1), (2, 'Anna', 'Bianchi', 0, '1990-01-01', 1)");
}

QMdiArea *AmbienteAnamnesi::mdi(int larghezza, int altezza)
{
    // The size counts only on the first call; later calls return the same area unchanged.
    if (!m_mdi) {
        m_mdi = std::make_unique<QMdiArea>();
        m_mdi->resize(larghezza, altezza);
        m_mdi->show();
    }
    return m_mdi.get();
}

TfrmPrincipale *AmbienteAnamnesi::apriPrincipale()
{
    m_principale = std::make_unique<TfrmPrincipale>();
    frmPrincipale = m_principale.get();
    m_principale->setGeometry(0, 0, 1400, 1000);
    m_principale->show();
    // On a null return the window stays owned and registered until chiudi().
    if (!QTest::qWaitForWindowExposed(m_principale.get()))
        return nullptr;
    return m_principale.get();
}

void AmbienteAnamnesi::cliccaNodo(TfrmPrincipale *principale, const QString &testo)
{
    QTreeWidget *albero = principale->tvCartellaClinica;
    const auto trovati = albero->findItems(testo, Qt::MatchExactly | Qt::MatchRecursive);
    // A failed check returns from this function alone, so the calling test goes on to its next
    // line.
    QCOMPARE(trovati.size(), 1);
    for (QTreeWidgetItem *p = trovati.first()->parent(); p; p = p->parent())
        p->setExpanded(true);
    // Lets the tree settle after the expansion before positions are read.
    QApplication::processEvents();
    const QRect r = albero->visualItemRect(trovati.first());
    // The rectangle is in viewport coordinates: with its left edge at 40, the click lands at x =
    // 64, halfway down the row.
    const QPoint punto(r.left() + 24, r.center().y());
    QVERIFY(albero->viewport()->rect().contains(punto));
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, punto);
}

int AmbienteAnamnesi::finestreDiNome(TfrmPrincipale *principale, const QString &nome)
{
    int n = 0;
    for (QMdiSubWindow *sub : principale->areaMdi()->subWindowList())
        if (!sub->isHidden() && sub->widget() && sub->widget()->objectName() == nome)
            ++n;
    return n;
}
