/*
 * Runs a modal choice among the current patient's problems and hands back the classification code
 * of the chosen one. SelezionaProblemaCorrente passes in the code to preselect, waits for the
 * dialog and copies the result out only if Confermato is set. A problem created from here is
 * applied to the archive immediately, so the list never carries edits over from one action to the
 * next.
 */
#include "record/problemi/FrmSelezionaProblemi.h"
#include "platform/Aiuto.h"
#include "record/problemi/FinestreProblemi.h"
#include "record/problemi/FrmModificaProblemaCorrente.h"
#include "core/routine/Common.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace FinestreProblemi;

TfrmSelezionaProblemi::TfrmSelezionaProblemi(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelezionaProblemi"));
    setWindowTitle(QStringLiteral("Seleziona un problema del paziente ") + nominativoCorrente());
    CollegaAiuto(this, kContestoAiutoSelezione);
    QString errore;
    if (!Problemi.Apri(archivioPazienti(), IDPazienteCorrente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i problemi del paziente:\n") + errore, mtError, mbOK, 0);

    grProblemi = creaGriglia(this, "grProblemi");
    m_modello = new TModelloProblemi(Problemi, archivioPazienti(), true, this);
    grProblemi->setModel(m_modello);
    adattaColonneAlleRighe(grProblemi);
    btSeleziona = pulsante(QStringLiteral("Seleziona"), "btSeleziona", this);
    // As the default button it also answers Enter, so a preselected row can be accepted from the
    // keyboard.
    btSeleziona->setDefault(true);
    btNuovo = pulsante(QStringLiteral("Nuovo"), "btNuovo", this);
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla", this);
    connect(btSeleziona, &QPushButton::clicked, this, &TfrmSelezionaProblemi::btSelezionaClick);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmSelezionaProblemi::btNuovoClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmSelezionaProblemi::btAnnullaClick);
    connect(grProblemi, &QTableView::doubleClicked, this, &TfrmSelezionaProblemi::btSelezionaClick);

    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btNuovo);
    comandi->addStretch();
    comandi->addWidget(btSeleziona);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grProblemi, 1);
    layout->addLayout(comandi);
    resize(480, 320);
}

// The preselection is made here and not in the constructor because the caller sets CodiceProblema
// after construction. Spontaneous events, such as a restore from minimized, are skipped so that
// they do not undo the user's selection.
void TfrmSelezionaProblemi::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous())
        return;
    // Row 0 is the fallback when no problem has the requested code, and -1 stands for an empty
    // list. If several problems share the code, the first is selected.
    int riga = Problemi.righe() > 0 ? 0 : -1;
    for (int i = 0; i < Problemi.righe(); ++i)
        if (Problemi.riga(i).IDCodiceCIM == CodiceProblema) {
            riga = i;
            break;
        }
    if (riga >= 0)
        grProblemi->selectRow(riga);
    CentraFinestra(this);
}

void TfrmSelezionaProblemi::btSelezionaClick()
{
    const QModelIndex corrente = grProblemi->currentIndex();
    if (!corrente.isValid() || corrente.row() >= Problemi.righe())
        return;
    CodiceCIM codice;
    // The row holds only the code's ID, so code and description are looked up in the archive. If
    // the lookup fails the dialog stays open and the result fields are left as they were.
    if (!LeggiCodiceCIM(archivioPazienti(), Problemi.riga(corrente.row()).IDCodiceCIM, codice))
        return;
    CodiceProblema = codice.ID;
    Cod_CIM = codice.Cod_CIM;
    Descrizione = codice.Descrizione;
    Confermato = true;
    accept();
}

void TfrmSelezionaProblemi::btNuovoClick()
{
    TfrmModificaProblemaCorrente dialogo(archivioPazienti(), this);
    dialogo.ProblemaEsistente = false;
    dialogo.NascondiStato = true;
    dialogo.exec();
    if (!dialogo.Confermato)
        return;
    // Stored at once: the problem exists even if the picker is cancelled.
    Problemi.Aggiungi(dialogo.Problema);
    QString errore;
    // Applica writes the pending edits of the whole list, which here are just the problem added
    // above. On failure Scarta drops it, so that a later "Nuovo" does not try to save it again.
    if (!Problemi.Applica(&errore)) {
        MessaggioDlg(QStringLiteral("Impossibile salvare il problema:\n") + errore, mtError, mbOK, 0);
        Problemi.Scarta();
    } else {
        if (!Problemi.ErroreRilettura().isEmpty())
            MessaggioDlg(QStringLiteral("Il problema è stato salvato, ma non è stato possibile rileggere i problemi "
                                        "del paziente:\n") + Problemi.ErroreRilettura(),
                         mtError, mbOK, 0);
        // The main window shows the problems too, so it is refreshed now without waiting for the
        // picker to close.
        if (frmPrincipale)
            frmPrincipale->CaricaProblemi();
    }
    m_modello->Ricarica();
    // Rows are read back in key order: the new one is the last.
    if (Problemi.righe() > 0)
        grProblemi->selectRow(Problemi.righe() - 1);
}

void TfrmSelezionaProblemi::btAnnullaClick()
{
    Confermato = false;
    reject();
}

// The three references are both input and output: on cancel they keep the caller's values.
// Confermato decides, not the result of exec, and it stays false when the dialog is closed without
// a choice.
bool SelezionaProblemaCorrente(int &idCodiceCim, QString &codice, QString &descrizione)
{
    TfrmSelezionaProblemi picker(QApplication::activeWindow());
    picker.CodiceProblema = idCodiceCim;
    picker.exec();
    if (!picker.Confermato)
        return false;
    idCodiceCim = picker.CodiceProblema;
    codice = picker.Cod_CIM;
    descrizione = picker.Descrizione;
    return true;
}
