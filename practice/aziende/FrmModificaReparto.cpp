/*
 * Edits one department: its name and the list of its job roles. The constructor inserts the row
 * first when the department is new, keeps what it read in m_riga and calls Aggiorna to fill the
 * grid. Creating and opening a job role both go through apri, which runs the job role window and
 * then reloads the list, while deletion checks the stored row against the grid first. The name is
 * written by done as the window closes. If the department's row was not read, m_trovata keeps the
 * three commands disabled and done saves nothing.
 */
#include "practice/aziende/FrmModificaReparto.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "practice/aziende/FrmModificaMansione.h"
#include "practice/aziende/FrmReparti.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kNessunaMansione = QStringLiteral("Nessuna Mansione selezionata !");
const QString kEliminaMansione = QStringLiteral("Vuoi eliminare la mansione selezionata ?");
} // namespace

// The widgets are built first because the database steps at the end fill the name, enable the
// buttons and load the grid. For a new department IDReparto receives the id of the inserted row,
// replacing the value passed in.
TfrmModificaReparto::TfrmModificaReparto(const QSqlDatabase &db, int idAzienda, bool inModifica, int idReparto,
                                         QWidget *parent)
    : QDialog(parent)
    , InModifica(inModifica)
    , IDReparto(idReparto)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmModificaReparto"));
    setWindowTitle(QStringLiteral("Reparto"));

    auto *etichetta = new QLabel(QStringLiteral("Descrizione del Reparto"), this);
    DBDescrizione = new QLineEdit(this);
    DBDescrizione->setObjectName(QStringLiteral("DBDescrizione"));
    DBDescrizione->setMaxLength(kLunghezzaDescrizioneReparto);
    etichetta->setBuddy(DBDescrizione);
    GrigliaMansioni = CreaElencoNomi(this, QStringLiteral("Mansioni del Reparto"), &m_modello);
    GrigliaMansioni->setObjectName(QStringLiteral("GrigliaMansioni"));
    connect(GrigliaMansioni, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            SBEditClick();
    });

    SBNew = new QPushButton(QStringLiteral("Nuovo"), this);
    SBNew->setObjectName(QStringLiteral("SBNew"));
    SBEdit = new QPushButton(QStringLiteral("Apri"), this);
    SBEdit->setObjectName(QStringLiteral("SBEdit"));
    SBDel = new QPushButton(QStringLiteral("Elimina"), this);
    SBDel->setObjectName(QStringLiteral("SBDel"));
    btConferma = new QPushButton(QStringLiteral("Chiudi"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    // Without this, Enter in the name field would press one of these buttons, as dialogs make push
    // buttons auto-default.
    for (QPushButton *b : {SBNew, SBEdit, SBDel, btConferma})
        b->setAutoDefault(false);
    connect(SBNew, &QPushButton::clicked, this, &TfrmModificaReparto::SBNewClick);
    connect(SBEdit, &QPushButton::clicked, this, &TfrmModificaReparto::SBEditClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmModificaReparto::SBDelClick);
    connect(btConferma, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBNew);
    pulsanti->addWidget(SBEdit);
    pulsanti->addWidget(SBDel);
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(etichetta);
    layout->addWidget(DBDescrizione);
    layout->addWidget(GrigliaMansioni, 1);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, kContestoAiuto);
    resize(480, 420);

    QString errore;
    // The department exists from now on: its job roles need its id.
    if (!InModifica && !NuovoReparto(m_db, idAzienda, &IDReparto, &errore)) {
        // An id of 0 skips the read below and the query in Aggiorna, so the window opens with an
        // empty list and its commands disabled.
        IDReparto = 0;
        MessaggioDlg(QStringLiteral("Impossibile creare il reparto:\n%1").arg(errore), mtError, mbOK, 0);
    }
    // done later hands this row to SalvaDescrizione with the typed name, so m_riga must stay as it
    // was read until then.
    if (IDReparto > 0 && !LeggiRigaReparto(m_db, IDReparto, &m_riga, &m_trovata, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere il reparto:\n%1").arg(errore), mtError, mbOK, 0);
    DBDescrizione->setText(m_riga.valore(QStringLiteral("Descrizione")).toString());
    for (QWidget *w : {static_cast<QWidget *>(SBNew), static_cast<QWidget *>(SBEdit), static_cast<QWidget *>(SBDel)})
        w->setEnabled(m_trovata);
    Aggiorna(0);
}

// Reloads the job roles and asks for idMansione to be the selected one; callers pass 0 when they
// have none to select.
void TfrmModificaReparto::Aggiorna(int idMansione)
{
    QString errore;
    if (IDReparto > 0 && !CaricaMansioni(m_db, IDReparto, &m_mansioni, &errore)) {
        // After a failed read the list is emptied, so the grid does not offer job roles that may
        // be out of date.
        m_mansioni.clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere le mansioni:\n%1").arg(errore), mtError, mbOK, 0);
    }
    RiempiElencoNomi(GrigliaMansioni, m_modello, m_mansioni, idMansione);
}

int TfrmModificaReparto::IDMansioneCorrente() const
{
    return IDCorrenteElenco(GrigliaMansioni);
}

// An id that is not in the grid leaves the current row as it is.
void TfrmModificaReparto::SelezionaMansione(int idMansione)
{
    for (int r = 0; r < m_modello->rowCount(); ++r)
        if (m_modello->index(r, 0).data(Qt::UserRole).toInt() == idMansione)
            GrigliaMansioni->setCurrentIndex(m_modello->index(r, 0));
}

void TfrmModificaReparto::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only a show requested by the program centres the window and sets the focus; restoring it
    // from minimised does not.
    if (evento->spontaneous())
        return;
    CentraFinestra(this);
    DBDescrizione->setFocus();
}

// The job role window does its own saving, so the result of exec is not needed. The list is
// reloaded however it was closed, since a new role is stored on opening and a name on closing.
// IDMansione then selects the role just created or edited, and is 0 if creation failed.
void TfrmModificaReparto::apri(bool inModifica)
{
    TfrmModificaMansione mansione(m_db, IDReparto, inModifica, inModifica ? IDMansioneCorrente() : 0, this);
    mansione.exec();
    Aggiorna(mansione.IDMansione);
}

void TfrmModificaReparto::SBNewClick()
{
    apri(false);
}

void TfrmModificaReparto::SBEditClick()
{
    // With no current row the id is 0, and apri(true) would open a job role window with no row
    // behind it.
    if (IDMansioneCorrente() <= 0) {
        MessaggioDlg(kNessunaMansione, mtInformation, mbOK, 0);
        return;
    }
    apri(true);
}

// Deletes only what the user saw when confirming. The row is read again, and its name must still
// equal the text in the grid before EliminaMansione is called.
void TfrmModificaReparto::SBDelClick()
{
    const int id = IDMansioneCorrente();
    if (id <= 0)
        return;
    if (MessaggioDlg(kEliminaMansione, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    RigaLetta riga;
    bool trovata = false;
    QString errore;
    bool altrove = false;
    if (!LeggiRigaMansione(m_db, id, &riga, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile eliminare la mansione:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    const QString mostrato = GrigliaMansioni->currentIndex().data().toString();
    // If the grid shows "Saldatore" and the row has since been renamed "Verniciatore", the names
    // differ, nothing is deleted and the user gets the warning. A missing row is treated the same
    // way.
    const bool comeMostrato = trovata && riga.valore(QStringLiteral("Descrizione")).toString() == mostrato;
    if (!comeMostrato || !EliminaMansione(m_db, riga, &errore, &altrove)) {
        // The message names the job role as the grid showed it, not as it is stored now:
        // "Saldatore" gives la mansione "Saldatore", and a blank name gives just la mansione.
        riga.descrizione = mostrato.trimmed().isEmpty() ? QStringLiteral("la mansione")
                                                        : QStringLiteral("la mansione \"%1\"").arg(mostrato.trimmed());
        if (!comeMostrato || altrove)
            MessaggioDlg(MessaggioEliminazioneAltrove(riga), mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile eliminare la mansione:\n%1").arg(errore), mtError, mbOK, 0);
    }
    // Runs after failures too, so a role renamed or removed elsewhere shows its present state once
    // the message is closed.
    Aggiorna(0);
}

// Every way of closing the dialog passes through here, the close box and Esc included, so none of
// them skips saving the name. Returning before QDialog::done leaves the window open.
void TfrmModificaReparto::done(int risultato)
{
    if (m_trovata) {
        QString errore;
        bool altrove = false;
        if (!SalvaDescrizione(m_db, m_riga, DBDescrizione->text(), &errore, &altrove)) {
            // A plain failure keeps m_riga, so closing again retries the same save. Only a
            // conflict with another change needs the row read again.
            if (!altrove) {
                MessaggioDlg(QStringLiteral("Impossibile salvare il reparto:\n%1").arg(errore), mtError, mbOK, 0);
                return;
            }
            MessaggioDlg(errore, mtWarning, mbOK, 0);
            // The name typed stays in the window; closing it again writes
            // it over the row as it is now, or leaves a deleted row deleted.
            LeggiRigaReparto(m_db, IDReparto, &m_riga, &m_trovata, &errore);
            return;
        }
    }
    QDialog::done(risultato);
}
