#include "core/pazienti/PazientiNonConfermati.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"

#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

namespace {
const QString kFormatoMarcaPaziente = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int kLunghezzaDataMarcaPaziente = 19;  // "yyyy-MM-dd HH:mm:ss"
// Between the workstation and the id of the program's presence.
constexpr char kSeparatorePresenzaMarca[] = " #";

QString colonnaMarcaPaziente()
{
    return IdentificatoreSql(QLatin1String(kColonnaPazienteDaConfermare));
}
} // namespace

QString PostazioneCorrente()
{
    return QSysInfo::machineHostName() + QLatin1Char('/') + UtenteDelSistema();
}

QString MarcaPazienteDaConfermare(const QDateTime &adesso)
{
    QString marca = adesso.toString(kFormatoMarcaPaziente) + QLatin1Char(' ') + PostazioneCorrente();
    if (frmDatiStile && frmDatiStile->Connesso())
        marca += QLatin1String(kSeparatorePresenzaMarca) + frmDatiStile->IdPresenza();
    return marca;
}

bool RegistroForseAperto(const QString &marca, const QDateTime &adesso)
{
    const QDateTime scritta = QDateTime::fromString(marca.left(kLunghezzaDataMarcaPaziente), kFormatoMarcaPaziente);
    if (!scritta.isValid() || marca.mid(kLunghezzaDataMarcaPaziente, 1) != QLatin1String(" "))
        return false;
    // The program that wrote the mark is known: its registry may be open
    // exactly while it runs, on this computer or on another one.
    const qsizetype presenza = marca.lastIndexOf(QLatin1String(kSeparatorePresenzaMarca));
    if (presenza > kLunghezzaDataMarcaPaziente)
        return PostazioneViva(CartellaArchivi(), marca.mid(presenza + qsizetype(qstrlen(kSeparatorePresenzaMarca))));
    // A mark of an earlier version names only the workstation.
    if (marca.mid(kLunghezzaDataMarcaPaziente + 1) == PostazioneCorrente())
        return false;
    // Clocks of workstations differ a little: a mark "from the future" is
    // someone's registry open now.
    return scritta.secsTo(adesso) < 24 * 60 * 60;
}

bool RimuoviPazientiNonConfermati(const QSqlDatabase &db, const QDateTime &adesso, int *rimossi, QString *errore)
{
    *rimossi = 0;
    TabellaPaziente anagrafica;
    for (const TabellaPaziente &t : TabellePaziente())
        if (t.anagrafica)
            anagrafica = t;
    if (anagrafica.tabella.isEmpty())
        return true;
    const QString tabella = IdentificatoreSql(anagrafica.tabella);
    const QString chiave = IdentificatoreSql(anagrafica.colonna);

    // Under the write lock from the first read: no workstation can confirm
    // one of these patients, or give him a row, between the check and the
    // removal.
    Transazione t(db);
    if (!t.iniziaScrittura(errore))
        return false;
    QList<QPair<int, QString>> marcati;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL ORDER BY %1")
                        .arg(chiave, colonnaMarcaPaziente(), tabella)))
            return t.fallisci(q.lastError().text(), errore);
        while (q.next())
            marcati.append({q.value(0).toInt(), q.value(1).toString()});
    }
    QList<int> tolti;
    QSqlQuery cancella(db);
    if (!cancella.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(tabella, chiave, colonnaMarcaPaziente())))
        return t.fallisci(cancella.lastError().text(), errore);
    for (const auto &[id, marca] : std::as_const(marcati)) {
        if (RegistroForseAperto(marca, adesso))
            continue;
        bool presenti = false;
        QString motivo;
        if (!RighePazientePresenti(db, id, &presenti, &motivo))
            return t.fallisci(motivo, errore);
        if (presenti)
            continue;
        cancella.bindValue(0, id);
        cancella.bindValue(1, marca);
        if (!cancella.exec())
            return t.fallisci(cancella.lastError().text(), errore);
        tolti << id;
    }
    if (!t.conferma(errore))
        return false;
    // As "Annulla" would have done: the photo taken in that registry goes
    // with its patient.
    for (int id : std::as_const(tolti))
        CancellaFotoAnagrafe(id);
    *rimossi = int(tolti.size());
    return true;
}

void RiordinaPazientiNonConfermati()
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    int rimossi = 0;
    QString errore;
    if (!RimuoviPazientiNonConfermati(frmDatiStile->cnCartellaClinica(), Adesso(), &rimossi, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile rimuovere i nuovi pazienti rimasti senza conferma: restano nell'elenco "
                                    "dei pazienti senza dati.\n")
                         + errore,
                     mtWarning, mbOK, 0);
        return;
    }
    if (rimossi == 1)
        MessaggioDlg(QStringLiteral("È stato rimosso un nuovo paziente mai confermato: la sua scheda anagrafica era stata "
                                    "aperta da un programma che non è più in esecuzione, e i dati inseriti non erano "
                                    "stati registrati."),
                     mtInformation, mbOK, 0);
    else if (rimossi > 1)
        MessaggioDlg(QStringLiteral("Sono stati rimossi %1 nuovi pazienti mai confermati: le loro schede anagrafiche "
                                    "erano state aperte da programmi che non sono più in esecuzione, e i dati inseriti "
                                    "non erano stati registrati.")
                         .arg(rimossi),
                     mtInformation, mbOK, 0);
}
