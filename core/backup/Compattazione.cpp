/*
 * Compacts the three archives one after another, each over its own short-lived SQLite connection.
 * CompattaArchivi() works out each path, calls compatta() and wraps the cause of a failure in a
 * message naming the file. The lock wait is shared state, so ImpostaAttesaCompattazione() counts
 * only for archives opened after it.
 */
#include "core/backup/Compattazione.h"
#include "core/archivi/Archivio.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace {
int g_attesa = 5000;

bool compatta(const QString &percorso, QString *errore)
{
    if (!QFileInfo(percorso).isFile()) {
        *errore = QStringLiteral("Il file non esiste.");
        return false;
    }
    const QString nome = QStringLiteral("compattazione-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        // Never create a file that has gone missing meanwhile.
        QUrl url = QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // Without QSQLITE_OPEN_URI the whole URL, mode=rw included, would be taken as a plain file
        // name.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_attesa));
        if (!db.open()) {
            *errore = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("VACUUM"));
            if (!ok)
                *errore = q.lastError().text();
        }
        db.close();
    }
    // db and q must be out of scope by now: Qt warns that a connection is still in use if it is
    // removed while they exist.
    QSqlDatabase::removeDatabase(nome);
    return ok;
}
} // namespace

void ImpostaAttesaCompattazione(int millisecondi)
{
    g_attesa = millisecondi;
}

bool CompattaArchivi(const QString &cartella, const std::function<void(int fase)> &inizio,
                     const std::function<void(int fase)> &fine, QString *errore)
{
    const TipoArchivio ordine[3] = {TipoArchivio::CartellaClinica, TipoArchivio::Standards, TipoArchivio::Lookups};
    for (int fase = 1; fase <= 3; ++fase) {
        if (inizio)
            inizio(fase);
        const QString percorso = PercorsoArchivio(cartella, ordine[fase - 1]);
        QString causa;
        if (!compatta(percorso, &causa)) {
            *errore = QStringLiteral("Errore durante la compattazione dell'archivio \"%1\".")
                          .arg(QDir::toNativeSeparators(percorso))
                + QLatin1Char('\n') + causa;
            // Files already done stay compacted: a failure at phase 2 leaves the first rewritten
            // and the third untouched, and fine(2) is not called.
            return false;
        }
        if (fine)
            fine(fase);
    }
    return true;
}
