/*
 * Edits the list of users in a modal window reserved for the administrator. Additions and
 * deletions first change only the table model and raise Modificato; confirming hands the model to
 * the archive, while discarding drops what is pending. Before the model is applied, a list with
 * new users may require the administrator to replace the predefined password, and that password is
 * written by a separate call. A refusal at either step leaves Modificato raised, so the user can
 * try again from the same window.
 */
#include "core/utenti/FrmGestioneUtenti.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Larghezze.h"
#include "core/utenti/FrmNuovoUtente.h"
#include "core/utenti/FrmPasswordAmministratore.h"
#include "core/utenti/Password.h"
#include "core/utenti/ModelloUtenti.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

TfrmGestioneUtenti::TfrmGestioneUtenti(TfrmDatiStile &dati, QWidget *parent)
    : TDialogoModifica(parent)
    , m_dati(dati)
{
    setObjectName(QStringLiteral("frmGestioneUtenti"));
    setWindowTitle(QStringLiteral("Gestione Utenti"));

    m_modello = new TModelloUtenti(this);
    grUtenti = new QTableView(this);
    MostraTestoElencoVuoto(grUtenti);
    grUtenti->setObjectName(QStringLiteral("grUtenti"));
    grUtenti->setModel(m_modello);
    grUtenti->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Deletion works on the current row alone, so one row at a time can be selected.
    grUtenti->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only: the list changes through the buttons, which also keep Modificato up to
    // date.
    grUtenti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grUtenti->verticalHeader()->hide();

    btNuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    btNuovo->setObjectName(QStringLiteral("btNuovo"));
    btElimina = new QPushButton(QStringLiteral("Elimina"), this);
    btElimina->setObjectName(QStringLiteral("btElimina"));
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Enter in the grid must not confirm the whole list by accident.
    for (QPushButton *b : {btNuovo, btElimina, btConferma, btAnnulla})
        b->setAutoDefault(false);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmGestioneUtenti::btNuovoClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmGestioneUtenti::btEliminaClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmGestioneUtenti::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmGestioneUtenti::btAnnullaClick);
    CollegaAiuto(this, contestoAiuto);

    auto *lista = new QHBoxLayout;
    lista->addWidget(btNuovo);
    lista->addWidget(btElimina);
    lista->addStretch();
    auto *chiusura = new QHBoxLayout;
    chiusura->addStretch();
    chiusura->addWidget(btConferma);
    chiusura->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lista);
    layout->addWidget(grUtenti);
    layout->addLayout(chiusura);
    resize(420, 360);

    QString errore;
    // A failed read is reported but does not stop the window from opening.
    if (!m_modello->Carica(m_dati.cnCartellaClinica(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere gli utenti dall'archivio:\n") + errore, mtError, mbOK, 0);
    if (m_modello->rowCount() > 0)
        grUtenti->setCurrentIndex(m_modello->index(0, 0));
    // The role stretches; the names keep their width as users come and go.
    const auto adatta = [this] { AdattaColonne(grUtenti); };
    // The load above ran before the signals below were connected, so the first fit has to be made
    // by hand.
    adatta();
    connect(m_modello, &QAbstractItemModel::rowsInserted, this, adatta);
    connect(m_modello, &QAbstractItemModel::rowsRemoved, this, adatta);
    connect(m_modello, &QAbstractItemModel::modelReset, this, adatta);
}

void TfrmGestioneUtenti::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    CentraFinestra(this);
}

void TfrmGestioneUtenti::btNuovoClick()
{
    TfrmNuovoUtente dialogo(*m_modello, this);
    dialogo.exec();
    // The dialog works directly on the model, so after a confirmation only the flag and the
    // selection are left to update.
    if (dialogo.Confermato) {
        Modificato = true;
        // The new user is taken to be the last row: with four rows after the addition, row 3
        // becomes current.
        grUtenti->setCurrentIndex(m_modello->index(m_modello->rowCount() - 1, 0));
    }
}

void TfrmGestioneUtenti::btEliminaClick()
{
    const int riga = grUtenti->currentIndex().row();
    // Without a current row, as in an empty list, the index is invalid and its row is -1.
    if (riga < 0 || riga >= m_modello->rowCount())
        return;
    // Checked before the question, so an administrator's row never reaches Elimina from here.
    if (m_modello->utente(riga).TipoUtente == tuAmministratore) {
        MessaggioDlg(QStringLiteral("L'Amministratore non può essere cancellato"), mtConfirmation, mbOK, 0);
        return;
    }
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'Utente selezionato?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // Takes no connection: the archive learns of the deletion when AggiornaDati(true) applies the
    // model.
    m_modello->Elimina(riga);
    Modificato = true;
}

bool TfrmGestioneUtenti::AggiornaDati(bool applica)
{
    // Discarding needs no archive access and cannot fail, so this branch returns true in every
    // case.
    if (!applica) {
        m_modello->Scarta();
        Modificato = false;
        return true;
    }
    // Must come before Applica, because new users may not be stored while the administrator still
    // has the predefined password.
    if (!passwordAmministratoreScelta())
        return false;
    QString errore;
    bool modificataAltrove = false;
    if (!m_modello->Applica(m_dati.cnCartellaClinica(), &errore, &modificataAltrove)) {
        if (modificataAltrove)
            // Names the user; the pending changes stay in the window.
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile salvare le modifiche agli utenti:\n") + errore, mtError, mbOK, 0);
        return false;
    }
    // Reached only after a successful save; the early returns above keep the changes marked as
    // pending.
    Modificato = false;
    return true;
}

// False means that the archive refused the changes or that the administrator's password step was
// not completed.
bool TfrmGestioneUtenti::Salva()
{
    return AggiornaDati(true);
}

void TfrmGestioneUtenti::Scarta()
{
    AggiornaDati(false);
}

void TfrmGestioneUtenti::ChiudiSenzaDomanda()
{
    // Nothing pending: nothing to discard.
    Chiudi(Rejected);
}

// True means the save may go on, either because no new password was needed or because it has been
// stored. False stops the save after the user has been told why.
bool TfrmGestioneUtenti::passwordAmministratoreScelta()
{
    // The password may have been stored and Applica then have failed; the flag keeps a second
    // attempt from asking for it again.
    if (m_passwordAmministratoreScelta)
        return true;
    bool aggiunti = false;
    int amministratore = -1;
    for (int riga = 0; riga < m_modello->rowCount(); ++riga) {
        const Utente &u = m_modello->utente(riga);
        // An id of 0 marks a user added in this window. Such a row is not tested for the
        // predefined password, even if it is an administrator; if several stored ones match, the
        // last is kept.
        if (u.IDMedico == 0)
            aggiunti = true;
        else if (u.TipoUtente == tuAmministratore && PasswordCorrisponde(kPasswordAmministratorePredefinita, u.Password))
            amministratore = riga;
    }
    // Both conditions are needed: a list with deletions only passes, and so does one with new
    // users when no stored administrator has the predefined password.
    if (!aggiunti || amministratore < 0)
        return true;
    // His password first: a new user saved without it would leave him,
    // from the next start, without the password the login used to fill in.
    TfrmPasswordAmministratore dialogo(this);
    if (dialogo.exec() != QDialog::Accepted) {
        MessaggioDlg(QStringLiteral("Gli utenti non sono stati salvati: prima di aggiungere un utente l'Amministratore "
                                    "deve scegliere la propria password al posto di quella predefinita \"%1\".")
                         .arg(kPasswordAmministratorePredefinita),
                     mtWarning, mbOK, 0);
        return false;
    }
    QString errore;
    bool modificataAltrove = false;
    // Written now, ahead of the user list and outside Applica, so a later failure there does not
    // by itself take this password back.
    if (!ImpostaPasswordUtente(m_dati.cnCartellaClinica(), m_modello->utente(amministratore), dialogo.Password, &errore,
                               &modificataAltrove)) {
        if (modificataAltrove)
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile salvare la password dell'Amministratore, gli utenti non sono stati "
                                        "salvati:\n")
                             + errore,
                         mtError, mbOK, 0);
        return false;
    }
    m_passwordAmministratoreScelta = true;
    return true;
}

void ApriGestioneUtenti(TfrmDatiStile &dati, QWidget *parent)
{
    // The role is checked before the window is built, so other users never cause the list to be
    // read.
    if (TipoUtenteCorrente != tuAmministratore) {
        MostraMessaggio(QStringLiteral("La gestione degli utenti è riservata all'Amministratore."));
        return;
    }
    // The window lives on the stack: exec returns when it closes, and it is destroyed on leaving
    // the function.
    TfrmGestioneUtenti finestra(dati, parent);
    finestra.exec();
}
