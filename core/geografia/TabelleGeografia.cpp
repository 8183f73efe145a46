#include "core/geografia/TabelleGeografia.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QVariant convertiGeografia(const QString &colonna, const QString &valore)
{
    // A municipality without a province keeps 0, as the program stores it.
    if (colonna == QLatin1String("IDProvincia"))
        return valore.isEmpty() ? 0 : valore.toInt();
    if (valore.isEmpty())
        return QVariant();
    if (colonna.startsWith(QLatin1String("ID")) || colonna == QLatin1String("Soppresso")
        || colonna == QLatin1String("Estero") || colonna == QLatin1String("Cessato"))
        return valore.toInt();
    return valore;
}

bool seminaStandards(QSqlDatabase &db, QString *errore)
{
    if (!(CaricaCsvSeme(db, QStringLiteral("Regioni"), QStringLiteral("regioni.csv"), errore, convertiGeografia)
          && CaricaCsvSeme(db, QStringLiteral("Provincie"), QStringLiteral("provincie.csv"), errore, convertiGeografia)
          && CaricaCsvSeme(db, QStringLiteral("Comuni"), QStringLiteral("comuni.csv"), errore, convertiGeografia)
          && CaricaCsvSeme(db, QStringLiteral("Stati"), QStringLiteral("stati.csv"), errore, convertiGeografia)))
        return false;
    // The tax code needs the cadastral code of every current municipality,
    // and every address its province: a seed file missing either is refused.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT Descrizione FROM Comuni WHERE Soppresso = 0 AND Estero = 0 AND (CodiceCF IS NULL "
            "OR LENGTH(CodiceCF) <> 4 OR IDProvincia NOT IN (SELECT IDProvincia FROM Provincie)) LIMIT 1"))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    if (q.next()) {
        if (errore)
            *errore = QStringLiteral("Dati iniziali non validi: il comune \"%1\" non ha codice catastale o provincia.")
                          .arg(q.value(0).toString());
        return false;
    }
    return true;
}

} // namespace

QList<Migrazione> TabelleGeografia()
{
    return {
        {1,
         {
             QStringLiteral("CREATE TABLE Regioni (IDRegione INTEGER PRIMARY KEY, Regione TEXT)"),
             QStringLiteral("CREATE TABLE Provincie (IDProvincia INTEGER PRIMARY KEY, Provincia TEXT,"
                            " SiglaProvincia TEXT, IDRegione INTEGER NOT NULL DEFAULT 0)"),
             // Suppressed municipalities stay: a birthplace may no longer
             // exist. Foreign states stand here too (Estero = 1, no
             // province) so a birth abroad has a cadastral code like any other.
             QStringLiteral("CREATE TABLE Comuni (IDComune INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Descrizione TEXT, IDProvincia INTEGER NOT NULL DEFAULT 0,"
                            " CodiceCF TEXT, CodiceISTAT TEXT, Soppresso INTEGER NOT NULL DEFAULT 0,"
                            " Estero INTEGER NOT NULL DEFAULT 0, DataIstituzione TEXT, DataCessazione TEXT)"),
             QStringLiteral("CREATE INDEX ComuniDescrizione ON Comuni (Descrizione)"),
             QStringLiteral("CREATE INDEX ComuniCodiceCF ON Comuni (CodiceCF)"),
             QStringLiteral("CREATE INDEX ComuniProvincia ON Comuni (IDProvincia)"),
             QStringLiteral("CREATE TABLE Stati (ID INTEGER PRIMARY KEY AUTOINCREMENT, Descrizione TEXT,"
                            " CodiceAT TEXT, CodiceISO2 TEXT, CodiceISO3 TEXT, CodiceISTAT TEXT,"
                            " Cessato INTEGER NOT NULL DEFAULT 0, DataCessazione TEXT)"),
         },
         seminaStandards},
    };
}
