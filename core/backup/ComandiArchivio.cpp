#include "core/backup/ComandiArchivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Postazioni.h"
#include "core/archivi/Transazione.h"
#include "core/backup/Compattazione.h"
#include "core/backup/FileBackup.h"
#include "core/backup/FrmCompattaRispristina.h"
#include "core/backup/Ripristino.h"
#include "core/configurazione/Cartelle.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
const QString kErroreConnessioni = QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza.");

bool apriConnessioni(QString *errore)
{
    if (!frmDatiStile)
        return false;
    if (frmDatiStile->ApriConnessioni())
        return true;
    if (errore)
        *errore = frmDatiStile->ultimoErrore();
    return false;
}

void chiudiConnessioni()
{
    if (frmDatiStile)
        frmDatiStile->ChiudiConnessioni();
}

QList<Postazione> altriProgrammiCollegati()
{
    return PostazioniCollegate(CartellaArchivi(), frmDatiStile ? frmDatiStile->IdPresenza() : QString());
}

// The program told about its replaced archives: once is enough.
QString g_archiviSostituitiAvvisati;
} // namespace

bool NessunAltroProgrammaCollegato(const QString &cosa)
{
    for (;;) {
        const QList<Postazione> altri = altriProgrammiCollegati();
        if (altri.isEmpty())
            return true;
        const int risposta = MessaggioDlg(
            QStringLiteral("Impossibile %1: gli archivi sono aperti anche da altri programmi:\n%2\n\nChiudere il "
                           "programma su ciascuna di queste postazioni, poi premere Riprova.")
                .arg(cosa, DescriviPostazioni(altri)),
            mtWarning, mbRetry | mbCancel, 0);
        if (risposta != mrRetry)
            return false;
    }
}

bool AvvisaArchiviSostituiti()
{
    if (!frmDatiStile || !frmDatiStile->ArchiviSostituiti())
        return false;
    if (g_archiviSostituitiAvvisati == frmDatiStile->IdPresenza())
        return true;
    g_archiviSostituitiAvvisati = frmDatiStile->IdPresenza();
    const int risposta = MessaggioDlg(TestoArchiviSostituiti()
                                          + QStringLiteral("\n\nRiavviare ora il programma? Le modifiche non ancora "
                                                           "salvate non possono più essere registrate."),
                                      mtWarning, mbYes | mbNo, 0);
    if (risposta == mrYes) {
        const QStringList argomenti = QCoreApplication::arguments();
        if (!AvviaProgramma(QCoreApplication::applicationFilePath(), argomenti.mid(1))) {
            MessaggioDlg(QStringLiteral("Impossibile avviare di nuovo il programma: chiuderlo e avviarlo a mano."),
                         mtError, mbOK, 0);
            return true;
        }
        // Nothing can be saved any more: the windows go without asking.
        chiudiConnessioni();
        QCoreApplication::exit(0);
    }
    return true;
}

void EseguiRipristino()
{
    RichiestaFile richiesta;
    richiesta.modo = RichiestaFile::Apri;
    richiesta.titolo = QStringLiteral("Seleziona il file contenente il backup");
    // Backups copied from Windows keep whatever case their extension had:
    // the dialog compares names without regard to case, so the filter
    // can show plain patterns.
    richiesta.filtro = QStringLiteral("Archivi zip (*.zip *.ZIP)");
    richiesta.suffissoPredefinito = QStringLiteral("Zip");
    richiesta.scopo = ScopoFile::Backup;
    richiesta.cartellaIniziale = CartellaUltimoBackup();
    richiesta.cartellaDeveEsistere = true;
    const QString file = ScegliFile(richiesta);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    if (!info.isFile()) {
        MostraMessaggio(QStringLiteral("Il file \"%1\" non esiste.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (!NomeFileBackupValido(info.fileName())) {
        MostraMessaggio(QStringLiteral("Il file selezionato non è un file di backup"));
        return;
    }
    const QString data = DataDaNomeBackup(info.fileName());
    if (MessaggioDlg(QStringLiteral("Ripristinare l'archivio del ") + data + QStringLiteral(" ? "), mtConfirmation,
                     mbYes | mbNo, 0)
        != mrYes)
        return;
    if (MessaggioDlg(QStringLiteral("Attenzione ! Tutti i dati dell'archivio attuale verranno rimpiazzati da quelli del ")
                         + data + QStringLiteral(". Continuare ?"),
                     mtConfirmation, mbYes | mbNo, 0)
        != mrYes)
        return;

    // The other workstations would go on working on the archives that are
    // about to be removed.
    if (!NessunAltroProgrammaCollegato(QStringLiteral("ripristinare l'archivio")))
        return;

    // Pending edits are saved; a window that still will not close keeps the
    // archive in place. The patient list goes too: it shows the archive
    // that is about to be replaced.
    if (!ChiudiFinestreSecondarie())
        return;
    if (frmPrincipale && !frmPrincipale->ChiudiTutteLeFinestre())
        return;

    TfrmProgressRipristino finestra(frmPrincipale);
    finestra.show();
    finestra.ImpostaStato(QString());
    PassiRipristino passi;
    passi.avanzamento = [&finestra](const QString &nome, int percento) {
        if (percento > finestra.pbProgress->value())
            finestra.pbProgress->setValue(percento);
        finestra.ImpostaStato(QStringLiteral("Ripristino del file ") + nome);
    };
    passi.chiudiConnessioni = chiudiConnessioni;
    passi.apriConnessioni = apriConnessioni;
    passi.altriCollegati = [] { return DescriviPostazioni(altriProgrammiCollegati()); };
    QString messaggio;
    const EsitoRipristino esito = RipristinaDaZip(file, CartellaArchivi(), passi, &messaggio);
    switch (esito) {
    case EsitoRipristino::Riuscito:
        finestra.ImpostaStato(QStringLiteral("Ripristino completato."));
        MostraMessaggio(QStringLiteral("Ripristino effettuato con successo."));
        break;
    case EsitoRipristino::Rifiutato:
    case EsitoRipristino::Ripristinato:
        MessaggioDlg(messaggio, mtError, mbOK, 0);
        break;
    case EsitoRipristino::ConnessioniChiuse:
        MostraMessaggio(messaggio);
        break;
    }
    // A refused backup has left everything as it was.
    if (esito == EsitoRipristino::Rifiutato)
        return;
    // The archive in place may not hold the patient who was current.
    ImpostaPazienteCorrente(0);
    QString errore;
    if (!CreaCartelleArchivio(&errore))
        MessaggioDlg(errore, mtError, mbOK, 0);
    // As after start-up, the patient list comes up for a patient to be chosen.
    finestra.close();
    if (frmPrincipale && frmDatiStile && frmDatiStile->Connesso())
        frmPrincipale->TimerGestionePazienti->start();
}

bool EseguiCompattazione(bool daMenu)
{
    // Compacting rewrites the archives: another program would be left with
    // the files that were there before.
    if (!NessunAltroProgrammaCollegato(QStringLiteral("compattare gli archivi")))
        return false;
    // The connections are about to close: no window may keep edits that
    // would then be lost.
    if (daMenu && frmPrincipale && !frmPrincipale->ChiudiTutteLeFinestre())
        return false;

    TfrmCompattaRispristina finestra;
    finestra.show();
    finestra.ImpostaStato(QString());
    chiudiConnessioni();
    QString errore;
    const bool compattati = CompattaArchivi(
        CartellaArchivi(),
        [&finestra](int fase) { finestra.ImpostaStato(QStringLiteral("Fase %1/3 in corso....").arg(fase)); },
        [&finestra](int fase) {
            if (fase < 3)
                finestra.pbProgress->setValue(fase * 33);
        },
        &errore);
    if (!compattati)
        MessaggioDlg(errore, mtError, mbOK, 0);

    QString causa;
    if (!apriConnessioni(&causa)) {
        MostraMessaggio(kErroreConnessioni + (causa.isEmpty() ? QString() : QLatin1Char('\n') + causa));
        return false;
    }
    if (!compattati)
        return false;
    finestra.pbProgress->setValue(100);
    finestra.ImpostaStato(QStringLiteral("Compattazione completata."));
    MostraMessaggio(QStringLiteral("Compattazione effettuata con successo. Sarà necessario riavviare il programma."));
    finestra.close();
    if (daMenu && frmPrincipale)
        frmPrincipale->close();
    return true;
}
