/*
 * Turns the data of one visit into a filled document that is saved as a temporary copy.
 * PreparaStampaVisita drives the work: it picks the template, loads it, has PreparaCampiVisita
 * turn the data into named texts, fills them in and saves. RischiMansione is a separate step that
 * reads a role's risks and name from the database; the caller has to put them into
 * DatiStampaVisita before printing, since PreparaCampiVisita works only from that structure.
 */
#include "record/visite/StampaVisita.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString testoStampato(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QList<TCampoNonStandard> PreparaCampiVisita(const DatiStampaVisita &dati)
{
    const auto campo = [](const QString &nome, const QString &valore) {
        TCampoNonStandard c;
        // The guillemets belong to the field's name, so the calls below pass the bare name, with
        // its accents and capitals as they are to appear between them.
        c.Campo = QStringLiteral("«") + nome + QStringLiteral("»");
        c.Valore = valore;
        // A visit field with nothing in it prints as nothing: the template's
        // placeholder never reaches the document.
        c.Calcolato = true;
        return c;
    };
    QList<TCampoNonStandard> campi;

    QString idoneita;
    // A code other than 1, 2 or 3, the default 0 included, leaves the sentence empty; the field is
    // still added below.
    switch (dati.IDIdoneita) {
    case 1:
        idoneita = QStringLiteral("Il lavoratore è risultato Idoneo al lavoro specifico");
        break;
    case 2:
        // The prescriptions go to the paragraph after the sentence.
        idoneita = QStringLiteral("Il lavoratore è risultato idoneo con le seguenti prescrizioni / controindicazioni :")
            + QLatin1Char('\r') + testoStampato(dati.Prescrizioni);
        break;
    case 3:
        idoneita = QStringLiteral("Il giudizio di idoneità è sospeso, fino ad esecuzione degli accertamenti richiesti");
        break;
    default:
        break;
    }
    campi.append(campo(QStringLiteral("Idoneità"), idoneita));
    campi.append(campo(QStringLiteral("Data Visita"), dati.DataVisita));
    campi.append(campo(QStringLiteral("Esame obiettivo"), testoStampato(dati.EsameObiettivo)));
    campi.append(campo(QStringLiteral("Sintomatologia soggettiva"), testoStampato(dati.Sintomi)));
    QString pressione;
    // Systolic first, as the record printout and every physician write it.
    if (!dati.PressioneMax.isNull() && !dati.PressioneMin.isNull())
        pressione = dati.PressioneMax.toString() + QLatin1Char('/') + dati.PressioneMin.toString();
    // A reading with one value missing prints as nothing rather than as half a pair; 120 and 80
    // print as "120/80".
    campi.append(campo(QStringLiteral("P.A."), pressione));
    QString periodicita = dati.Periodicita.toUpper();
    if (periodicita == QLatin1String("PREVENTIVO"))
        periodicita = QStringLiteral("PREVENTIVA");
    // The text is already in capitals here, so the comparison above works whatever the casing.
    // Code 3 with "annuale" gives "PERIODICA (ANNUALE)"; codes up to 1 keep the bare word.
    if (dati.IDPeriodicita > 1)
        periodicita = QStringLiteral("PERIODICA (") + periodicita + QLatin1Char(')');
    campi.append(campo(QStringLiteral("Periodicità visita"), periodicita));
    campi.append(campo(QStringLiteral("Elenco Rischi Mansione"), dati.Rischi.join(QStringLiteral(", "))));
    campi.append(campo(QStringLiteral("mansione"), dati.Mansione.toUpper()));
    QStringList esami;
    // The date in brackets appears only for an exam with a valid execution date; the others print
    // their description alone.
    for (const EsameStampa &e : dati.Esami)
        esami << (e.DataEsecuzione.isValid()
                      ? e.Descrizione + QStringLiteral(" (") + FormattaData(e.DataEsecuzione) + QLatin1Char(')')
                      : e.Descrizione);
    // One exam per line; without exams the field is an empty text.
    campi.append(campo(QStringLiteral("Esami Richiesti"), esami.join(QStringLiteral("\r\n"))));
    return campi;
}

bool RischiMansione(const QSqlDatabase &db, int idMansione, QStringList &rischi, QString &mansione, QString *errore)
{
    // Emptied first, so nothing from an earlier role survives. If the second query fails, the
    // risks are already filled in, so the results count only when the function returns true.
    rischi.clear();
    mansione.clear();
    QSqlQuery q(db);
    // The order is that of the role's own risk rows, not alphabetical. A row whose IDRischio has
    // no match in Rischi is left out by the join.
    q.prepare(QStringLiteral("SELECT R.Descrizione FROM RischiMansioni AS RM JOIN Rischi AS R ON R.IDRischio = RM.IDRischio"
                             " WHERE RM.IDMansione = ? ORDER BY RM.IDRischioMansione"));
    q.addBindValue(idMansione);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        rischi << q.value(0).toString();
    // The role's name whether or not it has risks: a role without risks is
    // still the worker's job.
    QSqlQuery m(db);
    m.prepare(QStringLiteral("SELECT Descrizione FROM MansioniReparti WHERE IDMansione = ?"));
    m.addBindValue(idMansione);
    if (!m.exec()) {
        if (errore)
            *errore = m.lastError().text();
        return false;
    }
    // An unknown role is not an error: the name stays empty and the function still returns true.
    if (m.next())
        mansione = m.value(0).toString();
    return true;
}

QString ModelloStampaVisita(bool referto)
{
    return CartellaCertificati()
        + (referto ? QStringLiteral("/Lavoro/Visita Medica.rvf") : QStringLiteral("/Lavoro/Giudizio Conclusivo.rvf"));
}

bool PreparaStampaVisita(const DatiStampaVisita &dati, bool referto, QString *uscita, QString *errore,
                         QString *avvisoIntestazione)
{
    const QString modello = ModelloStampaVisita(referto);
    // The document lives only for this call; what remains is the file whose path goes to *uscita.
    QTextDocument doc;
    if (!CaricaModello(&doc, modello, errore, avvisoIntestazione))
        return false;
    // FillFields takes a modifiable list, hence the local copy. Only loading and saving can make
    // this function fail; filling returns nothing that is checked here.
    QList<TCampoNonStandard> campi = PreparaCampiVisita(dati);
    FillFields(&doc, &campi, false);
    return SalvaCopiaTemporanea(&doc, modello, uscita, errore);
}
