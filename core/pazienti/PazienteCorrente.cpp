/*
 * Switches the program to another patient: the id goes into the shared gInfoPaziente, frmDatiStile
 * reopens the registry record, and the fields read back feed the status panels and the trees,
 * after which the deadline hook runs. The view and the hooks are registered from outside and
 * tested before use, so a switch works with none of them wired. The remaining functions close the
 * secondary windows, start a new patient and delete a patient's appointments.
 */
#include "core/pazienti/PazienteCorrente.h"
#include "core/configurazione/StampantiPerTipo.h"
#include "core/routine/Common.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>

namespace {
// Nothing here owns or deletes the view: whoever registers one must register nullptr before
// destroying it.
VistaPazienteCorrente *g_vista = nullptr;
// Set while the consent form and the registry opened for it are on screen.
bool g_consensoInCorso = false;

void pannello(int n, const QString &testo)
{
    if (g_vista)
        g_vista->impostaPannelloStato(n, testo);
}
}

// Compared with each window's objectName, so renaming one of these windows means changing its
// entry here too.
const QStringList kFinestreSempreAperte{QStringLiteral("frmPrincipale"), QStringLiteral("frmGestionePazienti"),
                                        QStringLiteral("frmDatiStile")};

void ImpostaVistaPazienteCorrente(VistaPazienteCorrente *vista)
{
    g_vista = vista;
}

AgganciPazienteCorrente &AgganciPaziente()
{
    // Built at the first call and shared by reference: an owner wires a step by assigning to a
    // member, and later calls see it.
    static AgganciPazienteCorrente agganci;
    return agganci;
}

QString TestoAziendaPaziente(int idAzienda)
{
    QString ragioneSociale;
    // An id of 0 or less, or one with no row, leaves the name empty and the result is the bare "
    // Azienda : ".
    if (frmDatiStile && idAzienda > 0) {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        q.prepare(QStringLiteral("SELECT RagioneSociale FROM Aziende WHERE IDAzienda = ?"));
        q.addBindValue(idAzienda);
        // Until the companies' table exists every patient is without one.
        if (q.exec() && q.next())
            ragioneSociale = q.value(0).toString();
    }
    return QStringLiteral(" Azienda : ") + ragioneSociale;
}

bool ImpostaPazienteCorrente(int idPaziente)
{
    if (!gInfoPaziente)
        gInfoPaziente = new TInfoPaziente;
    if (idPaziente > 0 && frmDatiStile) {
        // RiapriAnagrafica takes no id, so the shared one must be set before the call.
        gInfoPaziente->IDPaziente = idPaziente;
        if (!frmDatiStile->RiapriAnagrafica())
            idPaziente = 0;  // deleted meanwhile (another workstation): nobody is current
    } else {
        idPaziente = 0;
    }

    // Two cases meet here: no patient could be asked for (id 0 or less, or no frmDatiStile), and a
    // record that could not be reopened, which set the id to 0 above.
    if (idPaziente == 0) {
        // Nothing of the previous patient stays on screen.
        *gInfoPaziente = TInfoPaziente();
        // Reopened after the reset, so that the record follows the cleared patient; the result is
        // ignored because no patient is expected.
        if (frmDatiStile)
            frmDatiStile->RiapriAnagrafica();
        pannello(0, QStringLiteral(" Nessun Paziente Selezionato"));
        pannello(1, QString());
        if (IsVarianteOccupazionale())
            pannello(2, QString());
        if (g_vista)
            g_vista->svuotaAlberiPaziente();
        if (AgganciPaziente().aggiornaScadenze)
            AgganciPaziente().aggiornaScadenze();
        return false;
    }

    const QSqlRecord &r = frmDatiStile->Anagrafica();
    gInfoPaziente->Sesso = frmDatiStile->ISMaschio() ? QStringLiteral("M") : QStringLiteral("F");
    gInfoPaziente->Maschio = frmDatiStile->ISMaschio();
    gInfoPaziente->Nominativo = r.value(QStringLiteral("Nome")).toString() + QLatin1Char(' ')
        + r.value(QStringLiteral("Cognome")).toString();
    pannello(0, QLatin1Char(' ') + gInfoPaziente->Nominativo);
    // Only the first ten characters are parsed, so "1980-05-17T00:00:00" still gives 17 May 1980.
    // A missing or invalid date blanks the panel.
    const QDate nascita = QDate::fromString(r.value(QStringLiteral("data_nascita")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    pannello(1, nascita.isValid() ? QStringLiteral(" Anni : ") + QString::number(EtaAnni(nascita)) : QString());
    if (IsVarianteOccupazionale())
        pannello(2, TestoAziendaPaziente(r.value(QStringLiteral("IDAzienda")).toInt()));
    if (g_vista)
        g_vista->caricaAlberiPaziente();
    // The previous patient's deadline must not stay on screen.
    if (AgganciPaziente().aggiornaScadenze)
        AgganciPaziente().aggiornaScadenze();

    // The registry opened for the consent makes the patient current again
    // when it closes: asking there would reopen it inside itself.
    if (r.value(QStringLiteral("TDP")).toInt() == 0 && !g_consensoInCorso) {
        // A null TDP also converts to 0, so it brings up the question as well.
        const int risposta = MessaggioDlg(
            QStringLiteral("Il consenso al trattamento dei dati personali non risulta registrato. Stampare il modulo per il consenso ? "),
            mtConfirmation, mbYes | mbNo, 0);
        if (risposta == mrYes) {
            // Restores the old value however the block is left; until then a nested
            // ImpostaPazienteCorrente skips the question.
            const QScopedValueRollback<bool> inCorso(g_consensoInCorso, true);
            AgganciPazienteCorrente &a = AgganciPaziente();
            ImpostaStampantePer(TipoStampante::Certificati);
            if (a.stampaModuloPrivacy)
                a.stampaModuloPrivacy();
            if (a.apriAnagrafica)
                a.apriAnagrafica(true, 1);
        }
    }
    return true;
}

bool ChiudiFinestreSecondarie(const QList<QWidget *> &escluse)
{
    ChiusuraFinestreInCorso = true;
    // Windows are gathered first and closed afterwards. Closing one may destroy another in the
    // list; its QPointer then turns null and the loop below skips it.
    QList<QPointer<QWidget>> daChiudere;
    const auto tutte = QApplication::allWidgets();
    for (QWidget *w : tutte) {
        // Top-level windows and the windows inside the main window's MDI area.
        auto *cornice = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        // allWidgets also returns buttons, labels and other children. An MDI window is listed
        // once, through its content widget; the frame itself is passed over.
        if (!(w->isWindow() || cornice) || qobject_cast<QMdiSubWindow *>(w))
            continue;
        // A minimised MDI window hides its contents, but it is still open
        // and may hold edits: its frame says whether it is there.
        if (cornice ? cornice->isHidden() : !w->isVisible())
            continue;
        if (kFinestreSempreAperte.contains(w->objectName()) || escluse.contains(w))
            continue;
        // A modal dialog in progress belongs to whoever is asking: it ends itself.
        if (w->isWindow() && w->isModal())
            continue;
        if (w->isWindow() && w->windowType() == Qt::Popup)
            continue;
        daChiudere << w;
    }
    bool tutteChiuse = true;
    for (const QPointer<QWidget> &w : daChiudere) {
        if (!w)
            continue;
        QWidget *daChiudereOra = w;
        // The frame is what gets closed for an MDI window, taking its content with it.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            daChiudereOra = sub;
        // One refusal does not end the loop: the remaining windows are still asked to close, and
        // the result is false.
        if (!daChiudereOra->close())
            tutteChiuse = false;
    }
    ChiusuraFinestreInCorso = false;
    return tutteChiuse;
}

void ApriNuovoPaziente()
{
    // False with page 0 asks for a new patient, where the consent step above passes true for the
    // current one.
    if (AgganciPaziente().apriAnagrafica)
        AgganciPaziente().apriAnagrafica(false, 0);
    else
        MessaggioDlg(QStringLiteral("La scheda anagrafica non è disponibile in questa versione del programma."),
                     mtInformation, mbOK, 0);
}

bool CancellaAppuntamentiPaziente(int idPaziente, QString *errore)
{
    if (!frmDatiStile)
        return false;
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare(QStringLiteral("DELETE FROM Appuntamenti WHERE IDPaziente = ?"));
    q.addBindValue(idPaziente);
    return EseguiScrittura(frmDatiStile->cnCartellaClinica(), q, errore);
}
