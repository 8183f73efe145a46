/*
 * Lets the current patient's problems be added, edited, deleted or moved to the anamnesis in
 * memory, then saved or dropped together. The button slots change Problemi, and the table model is
 * reloaded after each change so that a row can be selected again. Saving and discarding both go
 * through AggiornaDati, whether they start from a button or from closeEvent. The two closing
 * buttons settle the edits first and close afterwards, because closeEvent asks about whatever is
 * still pending.
 */
#include "record/problemi/FrmProblemiCorrenti.h"
#include "platform/Aiuto.h"
#include "record/problemi/FinestreProblemi.h"
#include "record/problemi/FrmModificaProblemaCorrente.h"
#include "core/routine/Common.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Messaggi.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace FinestreProblemi;

namespace {

const QString kNessunProblemaSelezionato = QStringLiteral("Nessun problema selezionato!");
const QString kEliminaProblemaCorrente = QStringLiteral("Vuoi eliminare il problema selezionato ?");

} // namespace

TfrmProblemiCorrenti::TfrmProblemiCorrenti(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmProblemiCorrenti));
    setWindowTitle(QStringLiteral("Problema del paziente ") + nominativoCorrente());
    CollegaAiuto(this, kContestoAiutoProblemi);
    QString errore;
    // A failed read is only reported: the window is still built. The list is opened before the
    // model is created on it, because the first row is selected from the model's row count.
    if (!Problemi.Apri(archivioPazienti(), IDPazienteCorrente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i problemi del paziente:\n") + errore, mtError, mbOK, 0);

    grProblemi = creaGriglia(this, "grProblemi");
    m_modello = new TModelloProblemi(Problemi, archivioPazienti(), false, this);
    grProblemi->setModel(m_modello);
    adattaColonneAlleRighe(grProblemi);
    if (m_modello->rowCount() > 0)
        grProblemi->selectRow(0);

    btNuovo = pulsante(QStringLiteral("Nuovo"), "SBNew", this);
    btApri = pulsante(QStringLiteral("Apri"), "SBEdit", this);
    btElimina = pulsante(QStringLiteral("Elimina"), "SBDelete", this);
    btConferma = pulsante(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla", this);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmProblemiCorrenti::SBNewClick);
    connect(btApri, &QPushButton::clicked, this, &TfrmProblemiCorrenti::SBEditClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmProblemiCorrenti::SBDeleteClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmProblemiCorrenti::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmProblemiCorrenti::btAnnullaClick);
    // A double click takes the same path as "Apri", including its check that a row is current.
    connect(grProblemi, &QTableView::doubleClicked, this, &TfrmProblemiCorrenti::SBEditClick);

    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btNuovo);
    comandi->addWidget(btApri);
    comandi->addWidget(btElimina);
    comandi->addStretch();
    comandi->addWidget(btConferma);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grProblemi, 1);
    layout->addLayout(comandi);
    resize(620, 360);
}

void TfrmProblemiCorrenti::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Centred on the first show only, so a window the user has moved keeps its place when it is
    // hidden and shown again.
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

void TfrmProblemiCorrenti::ApriProblema(qint64 idProblemaCorrente)
{
    // An ID that is not in the list gives a negative row and the request is dropped silently.
    // Otherwise the row must be selected first, since SBEditClick works on the grid's current row.
    const int riga = Problemi.rigaDiID(idProblemaCorrente);
    if (riga < 0)
        return;
    grProblemi->selectRow(riga);
    SBEditClick();
}

void TfrmProblemiCorrenti::apriProblema(bool esistente)
{
    // The row is taken before the dialog opens and is used only for an existing problem.
    // SBEditClick has already ruled out -1 in that case; a new problem may start with no current
    // row.
    const int corrente = grProblemi->currentIndex().isValid() ? grProblemi->currentIndex().row() : -1;
    TfrmModificaProblemaCorrente dialogo(archivioPazienti(), this);
    dialogo.ProblemaEsistente = esistente;
    if (esistente)
        dialogo.Problema = Problemi.riga(corrente);
    dialogo.exec();
    // The dialog works on its own Problema, so leaving it unconfirmed changes nothing in the list.
    if (!dialogo.Confermato)
        return;
    int riga = -1;
    if (esistente) {
        if (dialogo.SpostaInAnamnesi) {
            Problemi.SpostaInAnamnesi(corrente, dialogo.Problema);
            // Keeps the selection near the row that was moved. With corrente 2 and two rows left,
            // min(2, 1) selects row 1; with no rows left the result is -1 and nothing is selected.
            riga = qMin(corrente, Problemi.righe() - 1);
        } else {
            Problemi.Cambia(corrente, dialogo.Problema);
            riga = corrente;
        }
    } else {
        // A new problem enters the list even when it goes straight to the anamnesis, because the
        // move needs a row to act on. The selection then falls on the last remaining row, or on
        // none if the list is empty.
        riga = Problemi.Aggiungi(dialogo.Problema);
        if (dialogo.SpostaInAnamnesi) {
            Problemi.SpostaInAnamnesi(riga, dialogo.Problema);
            riga = Problemi.righe() - 1;
        }
    }
    m_modello->Ricarica();
    if (riga >= 0)
        grProblemi->selectRow(riga);
}

void TfrmProblemiCorrenti::SBNewClick()
{
    apriProblema(false);
}

void TfrmProblemiCorrenti::SBEditClick()
{
    if (Problemi.righe() == 0 || !grProblemi->currentIndex().isValid()) {
        MessaggioDlg(kNessunProblemaSelezionato, mtInformation, mbOK, 0);
        return;
    }
    apriProblema(true);
}

void TfrmProblemiCorrenti::SBDeleteClick()
{
    if (Problemi.righe() == 0 || !grProblemi->currentIndex().isValid())
        return;
    if (MessaggioDlg(kEliminaProblemaCorrente, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // The row number is read before the deletion and reused after it: the row that takes its place
    // is selected, or the new last one if the bottom row was deleted.
    const int riga = grProblemi->currentIndex().row();
    Problemi.Elimina(riga);
    m_modello->Ricarica();
    if (Problemi.righe() > 0)
        grProblemi->selectRow(qMin(riga, Problemi.righe() - 1));
}

// Saves (applica true) or discards the pending edits, then refreshes the grid. Returns false only
// when saving fails, which callers take as a reason to stay open. A failed re-read after saving,
// or after discarding, is reported but does not block closing.
bool TfrmProblemiCorrenti::AggiornaDati(bool applica)
{
    QString errore;
    bool ok = true;
    if (applica) {
        ok = Problemi.Applica(&errore);
        if (!ok && Problemi.ModificataAltrove())
            // Says which problem; the edits stay in the list, unsaved.
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        else if (!ok)
            MessaggioDlg(QStringLiteral("Impossibile salvare i problemi del paziente:\n") + errore, mtError, mbOK, 0);
        else if (!Problemi.ErroreRilettura().isEmpty())
            MessaggioDlg(QStringLiteral("I problemi del paziente sono stati salvati, ma non è stato possibile "
                                        "rileggerli:\n") + Problemi.ErroreRilettura(),
                         mtError, mbOK, 0);
        // The main window reloads its own view of the problems only after a successful save, even
        // if reading them back here failed.
        if (ok && frmPrincipale)
            frmPrincipale->CaricaProblemi();
    } else if (!Problemi.Scarta(&errore)) {
        // The edits are gone either way; an empty list must not pass for a
        // patient without problems.
        MessaggioDlg(QStringLiteral("Impossibile leggere i problemi del paziente:\n") + errore, mtError, mbOK, 0);
    }
    // Read before the model is reloaded. An invalid index gives row -1, which qBound turns into 0;
    // row 4 with three rows left becomes 2.
    const int corrente = grProblemi->currentIndex().row();
    m_modello->Ricarica();
    if (Problemi.righe() > 0)
        grProblemi->selectRow(qBound(0, corrente, Problemi.righe() - 1));
    return ok;
}

void TfrmProblemiCorrenti::chiudi()
{
    // Inside an MDI area the parent is the frame around this widget. Closing the frame closes the
    // widget too, and a refusal from closeEvent keeps both open; closing the widget alone would
    // leave the frame behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmProblemiCorrenti::btConfermaClick()
{
    if (AggiornaDati(true))
        chiudi();
}

void TfrmProblemiCorrenti::btAnnullaClick()
{
    // Discarding comes before closing, so that closeEvent does not ask whether to save edits the
    // user has just cancelled.
    AggiornaDati(false);
    chiudi();
}

void TfrmProblemiCorrenti::closeEvent(QCloseEvent *evento)
{
    if (Problemi.Modificato()) {
        // The program closing the windows for a change of patient saves
        // without asking.
        const int risposta = ChiusuraFinestreInCorso
            ? int(mrYes)
            : MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0);
        // Yes closes only if the save succeeds, No discards and closes, and any other answer,
        // Cancel included, keeps the window open with its edits.
        if (risposta == mrYes) {
            if (!AggiornaDati(true)) {
                evento->ignore();
                return;
            }
        } else if (risposta == mrNo) {
            AggiornaDati(false);
        } else {
            evento->ignore();
            return;
        }
    }
    evento->accept();
}
