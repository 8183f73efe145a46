/*
 * Lists the risks and leads to editing, deleting and reporting them. Aggiorna is the hub: it reads
 * the archive into m_rischi, rebuilds the grid in the same order and chooses the current row, and
 * it runs at opening, after the editor closes and after a deletion attempt that reaches the
 * archive. The grid's current row is the selection the commands act on, through the id stored in
 * its code cell. ApriRischiario is the way in and needs a connected archive.
 */
#include "practice/rischi/FrmRischiario.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "practice/rischi/FrmModificaRischiario.h"
#include "practice/rischi/FrmReportRischiario.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kNessunRischio = QStringLiteral("Nessun rischio selezionato!");
const QString kEliminaRischio = QStringLiteral("Vuoi eliminare il rischio selezionato?");
// %1 takes the count found by MansioniConRischio.
const QString kRischioInUso = QStringLiteral("Il rischio è assegnato a %1 mansioni: verrà tolto anche da queste.");
} // namespace

TfrmRischiario::TfrmRischiario(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmRischiario"));
    setWindowTitle(QStringLiteral("Rischi"));

    m_modello = new QStandardItemModel(0, 2, this);
    m_modello->setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Descrizione")});
    Griglia = new QTableView(this);
    MostraTestoElencoVuoto(Griglia);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setModel(m_modello);
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the buttons instead of moving from cell to cell.
    Griglia->setTabKeyNavigation(false);
    Griglia->setWordWrap(false);
    Griglia->verticalHeader()->hide();
    Griglia->horizontalHeader()->setSectionsClickable(false);
    connect(Griglia, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            SBEditClick();
    });

    SBNew = new QPushButton(QStringLiteral("Nuovo"), this);
    SBNew->setObjectName(QStringLiteral("SBNew"));
    SBEdit = new QPushButton(QStringLiteral("Apri"), this);
    SBEdit->setObjectName(QStringLiteral("SBEdit"));
    SBDel = new QPushButton(QStringLiteral("Elimina"), this);
    SBDel->setObjectName(QStringLiteral("SBDel"));
    sbStampa = new QPushButton(QStringLiteral("Report"), this);
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    btConferma = new QPushButton(QStringLiteral("Chiudi"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    for (QPushButton *b : {SBNew, SBEdit, SBDel, sbStampa, btConferma})
        b->setAutoDefault(false);
    connect(SBNew, &QPushButton::clicked, this, &TfrmRischiario::SBNewClick);
    connect(SBEdit, &QPushButton::clicked, this, &TfrmRischiario::SBEditClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmRischiario::SBDelClick);
    connect(sbStampa, &QPushButton::clicked, this, &TfrmRischiario::sbStampaClick);
    connect(btConferma, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBNew);
    pulsanti->addWidget(SBEdit);
    pulsanti->addWidget(SBDel);
    pulsanti->addWidget(sbStampa);
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Griglia, 1);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, kContestoAiuto);

    resize(620, 460);
    // No id to look for yet, so the first risk becomes current.
    Aggiorna(0);
}

// Reloads the list and makes idRischio current. An id not in the list, such as 0, keeps the
// selection at the old row position or as near as the new length allows.
void TfrmRischiario::Aggiorna(int idRischio)
{
    // Taken before the rows are removed, which would lose it. With no current row the index gives
    // -1, raised to 0.
    const int riga = qMax(0, Griglia->currentIndex().row());
    QString errore;
    if (!CaricaRischi(m_db, &m_rischi, &errore)) {
        // After a failed read both the list and the grid end up empty, so no command can act on
        // old entries.
        m_rischi.clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere i rischi:\n%1").arg(errore), mtError, mbOK, 0);
    }
    m_modello->removeRows(0, m_modello->rowCount());
    // Grid rows and m_rischi entries share the same positions; SBDelClick uses a grid row as an
    // index into m_rischi, so sorting or filtering just one of them would break it.
    for (const VoceRischio &r : std::as_const(m_rischi)) {
        auto *codice = new QStandardItem(r.codice);
        codice->setData(r.idRischio, Qt::UserRole);
        m_modello->appendRow({codice, new QStandardItem(r.descrizione)});
    }
    ColonnaAdattata codice;
    codice.colonna = colCodice;
    codice.caratteriMassimi = 20;
    ColonnaAdattata descrizione;
    descrizione.colonna = colDescrizione;
    descrizione.elastica = true;
    descrizione.caratteriMassimi = 60;
    AdattaColonne(Griglia, {codice, descrizione});
    // With no rows there is nothing to select: IDRischioCorrente then gives 0, which the commands
    // read as no choice.
    if (m_rischi.isEmpty())
        return;
    for (int r = 0; r < m_rischi.size(); ++r)
        if (m_rischi[r].idRischio == idRischio) {
            SelezionaRischio(idRischio);
            return;
        }
    // When the last of five risks is deleted, riga is 4 and four risks remain, so the minimum of 4
    // and 3 selects row 3, the new last one.
    Griglia->setCurrentIndex(m_modello->index(qMin(riga, int(m_rischi.size()) - 1), colCodice));
}

// The id sits in the code column, so it is read from there whichever column is current. 0 means no
// current row.
int TfrmRischiario::IDRischioCorrente() const
{
    const QModelIndex indice = Griglia->currentIndex();
    return indice.isValid() ? m_modello->index(indice.row(), colCodice).data(Qt::UserRole).toInt() : 0;
}

// Selects and scrolls to the risk; an id not in the grid leaves the selection unchanged.
void TfrmRischiario::SelezionaRischio(int idRischio)
{
    for (int r = 0; r < m_modello->rowCount(); ++r)
        if (m_modello->index(r, colCodice).data(Qt::UserRole).toInt() == idRischio) {
            Griglia->setCurrentIndex(m_modello->index(r, colCodice));
            Griglia->scrollTo(Griglia->currentIndex());
            return;
        }
}

void TfrmRischiario::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!evento->spontaneous())
        CentraFinestra(this);
}

// Runs the editor, then reloads even if it was cancelled, so changes made elsewhere meanwhile show
// up. After a save the id comes from the editor, because a new risk gets its id there; otherwise
// the earlier risk stays current.
void TfrmRischiario::apriEditor(bool inModifica)
{
    const int corrente = IDRischioCorrente();
    TfrmModificaRischiario editor(m_db, inModifica, corrente, this);
    const bool salvato = editor.exec() == QDialog::Accepted;
    Aggiorna(salvato ? editor.IDRischio : corrente);
}

void TfrmRischiario::SBNewClick()
{
    apriEditor(false);
}

void TfrmRischiario::SBEditClick()
{
    if (IDRischioCorrente() <= 0) {
        MessaggioDlg(kNessunRischio, mtInformation, mbOK, 0);
        return;
    }
    apriEditor(true);
}

// Deletes the current risk in steps: read its row again, compare it with what the list shows,
// count the job roles using it, ask, then delete. Each early return leaves the archive untouched.
void TfrmRischiario::SBDelClick()
{
    const int id = IDRischioCorrente();
    if (id <= 0)
        return;
    QString errore;
    RigaLetta letta;
    bool trovata = false;
    if (!LeggiRigaRischio(m_db, id, &letta, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere il rischio:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    // The row as the list showed it: a risk changed or deleted elsewhere
    // since is not deleted on the strength of an old list.
    const int riga = Griglia->currentIndex().row();
    // A reference into m_rischi, valid until Aggiorna refills the list; the message that uses its
    // values is therefore built before that call.
    const VoceRischio &mostrato = m_rischi[riga];
    // Starts from the row read and replaces its values with those on screen, so the message names
    // the risk as the user knows it, even when the row no longer exists.
    RigaLetta comeMostrato = letta;
    comeMostrato.valori = {{QStringLiteral("Codice"), mostrato.codice}, {QStringLiteral("Descrizione"), mostrato.descrizione}};
    comeMostrato.descrizione = NomeRischio(mostrato.codice, mostrato.descrizione);
    if (!trovata || letta.valore(QStringLiteral("Codice")).toString() != mostrato.codice
        || letta.valore(QStringLiteral("Descrizione")).toString() != mostrato.descrizione) {
        MessaggioDlg(MessaggioEliminazioneAltrove(comeMostrato), mtWarning, mbOK, 0);
        Aggiorna(id);
        return;
    }
    const int mansioni = MansioniConRischio(m_db, id, &errore);
    // A negative count means the query failed; 0 means no job role has the risk. Stopping here
    // avoids asking for a confirmation that leaves out the job roles.
    if (mansioni < 0) {
        MessaggioDlg(QStringLiteral("Impossibile leggere il rischio:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    // With three job roles the question gets a second line giving the number 3; with none it stays
    // a single line.
    QString domanda = kEliminaRischio;
    if (mansioni > 0)
        domanda += QLatin1Char('\n') + kRischioInUso.arg(mansioni);
    if (MessaggioDlg(domanda, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    bool altrove = false;
    // The whole row as read is passed, not just the id, and altrove comes back true when the risk
    // was changed elsewhere while the question was open.
    if (!EliminaRischio(m_db, letta, &errore, &altrove)) {
        if (altrove)
            MessaggioDlg(MessaggioEliminazioneAltrove(letta), mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile eliminare il rischio:\n%1").arg(errore), mtError, mbOK, 0);
    }
    // Reached after success and failure alike. Passing 0 keeps the row position: the next risk
    // moves up into it, or the last one is chosen.
    Aggiorna(0);
}

void TfrmRischiario::sbStampaClick()
{
    TfrmReportRischiario report(m_db, this);
    report.exec();
}

// Does nothing when there is no archive connection to pass on. Otherwise the window lives on the
// stack and exec returns once it is closed.
void ApriRischiario()
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    TfrmRischiario finestra(frmDatiStile->cnCartellaClinica(), QApplication::activeWindow());
    finestra.exec();
}
