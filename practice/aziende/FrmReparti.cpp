/*
 * Lists a company's departments in a one-column table and lets the user add, open or delete them.
 * Each row keeps its id in Qt::UserRole, and the buttons act on the id of the current row. Adding
 * and opening go through apri, which runs TfrmModificaReparto and then reloads; deleting first
 * reads the row again and compares it with the name on screen. Aggiorna is where m_reparti and the
 * table are refilled together. The three list helpers hold no state of their own, so other list
 * windows can use them.
 */
#include "practice/aziende/FrmReparti.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "practice/aziende/FrmModificaReparto.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kNessunReparto = QStringLiteral("Nessun Reparto selezionato !");
const QString kEliminaReparto = QStringLiteral("Vuoi eliminare il reparto selezionato ?");
} // namespace

// The view and the model are both children of genitore, which deletes them; setModel does not take
// ownership. The caller gets the model back through modello, as it needs it to fill the list.
QTableView *CreaElencoNomi(QWidget *genitore, const QString &titolo, QStandardItemModel **modello)
{
    *modello = new QStandardItemModel(0, 1, genitore);
    (*modello)->setHorizontalHeaderLabels({titolo});
    auto *vista = new QTableView(genitore);
    MostraTestoElencoVuoto(vista);
    vista->setModel(*modello);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next control instead of stepping through the cells.
    vista->setTabKeyNavigation(false);
    vista->setWordWrap(false);
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->setSectionsClickable(false);
    return vista;
}

// Replaces all the rows, then picks the current one: the row whose id is idCorrente or, failing
// that, the row number that was current before.
void RiempiElencoNomi(QTableView *vista, QStandardItemModel *modello, const QList<VoceReparto> &voci, int idCorrente)
{
    // Read before the rows go, as removing them loses the current index. With no current row,
    // row() is -1 and becomes 0.
    const int riga = qMax(0, vista->currentIndex().row());
    modello->removeRows(0, modello->rowCount());
    int corrente = -1;
    for (const VoceReparto &v : voci) {
        auto *cella = new QStandardItem(v.descrizione);
        // The id travels with the cell; IDCorrenteElenco and SelezionaReparto read it from this
        // role.
        cella->setData(v.id, Qt::UserRole);
        // rowCount() is the index this cell is about to get, so the test must come before
        // appendRow.
        if (v.id == idCorrente)
            corrente = modello->rowCount();
        modello->appendRow(cella);
    }
    ColonnaAdattata nome;
    nome.elastica = true;
    nome.caratteriMassimi = 60;
    AdattaColonne(vista, {nome});
    if (voci.isEmpty())
        return;
    // Keeps the place after a deletion: with the last of four rows current (row 3) and three left,
    // qMin(3, 2) gives row 2. An empty list has returned above, so the index is not negative here.
    vista->setCurrentIndex(modello->index(corrente >= 0 ? corrente : qMin(riga, int(voci.size()) - 1), 0));
}

// Gives 0 when no row is current; callers test for an id of 0 or less.
int IDCorrenteElenco(const QTableView *vista)
{
    const QModelIndex indice = vista->currentIndex();
    return indice.isValid() ? indice.siblingAtColumn(0).data(Qt::UserRole).toInt() : 0;
}

TfrmReparti::TfrmReparti(const QSqlDatabase &db, int idAzienda, QWidget *parent)
    : QDialog(parent)
    , IDAzienda(idAzienda)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmReparti"));
    setWindowTitle(QStringLiteral("Reparti dell'azienda"));
    // Also sets m_modello, which Aggiorna needs at the end of the constructor.
    Griglia = CreaElencoNomi(this, QStringLiteral("Reparti dell'azienda"), &m_modello);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    connect(Griglia, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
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
    // Buttons in a QDialog are auto-default, so otherwise Enter pressed in the list could click
    // one of them.
    for (QPushButton *b : {SBNew, SBEdit, SBDel, btConferma})
        b->setAutoDefault(false);
    connect(SBNew, &QPushButton::clicked, this, &TfrmReparti::SBNewClick);
    connect(SBEdit, &QPushButton::clicked, this, &TfrmReparti::SBEditClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmReparti::SBDelClick);
    connect(btConferma, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBNew);
    pulsanti->addWidget(SBEdit);
    pulsanti->addWidget(SBDel);
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Griglia, 1);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, kContestoAiuto);
    resize(480, 400);
    Aggiorna(0);
}

// After a failed read the list is shown empty, so that no old rows stay there to be opened or
// deleted.
void TfrmReparti::Aggiorna(int idReparto)
{
    QString errore;
    if (!CaricaReparti(m_db, IDAzienda, &m_reparti, &errore)) {
        m_reparti.clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere i reparti:\n%1").arg(errore), mtError, mbOK, 0);
    }
    RiempiElencoNomi(Griglia, m_modello, m_reparti, idReparto);
}

int TfrmReparti::IDRepartoCorrente() const
{
    return IDCorrenteElenco(Griglia);
}

// An id that is not in the list leaves the current row as it was.
void TfrmReparti::SelezionaReparto(int idReparto)
{
    for (int r = 0; r < m_modello->rowCount(); ++r)
        if (m_modello->index(r, 0).data(Qt::UserRole).toInt() == idReparto)
            Griglia->setCurrentIndex(m_modello->index(r, 0));
}

void TfrmReparti::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A spontaneous event comes from the window system, for instance on restoring a minimised
    // window: the position the user gave it must stay.
    if (evento->spontaneous())
        return;
    // A little up and left of the centre, so that the windows it opens,
    // centred, leave it in sight.
    CentraFinestra(this);
    move(pos() - QPoint(40, 50));
}

// The dialog is modal, so the reload runs after it has closed. Its IDReparto then holds the id of
// a newly stored department, which makes that row current; 0 falls back to the previous row.
void TfrmReparti::apri(bool inModifica)
{
    TfrmModificaReparto reparto(m_db, IDAzienda, inModifica, inModifica ? IDRepartoCorrente() : 0, this);
    reparto.exec();
    Aggiorna(reparto.IDReparto);
}

void TfrmReparti::SBNewClick()
{
    apri(false);
}

void TfrmReparti::SBEditClick()
{
    if (IDRepartoCorrente() <= 0) {
        MessaggioDlg(kNessunReparto, mtInformation, mbOK, 0);
        return;
    }
    apri(true);
}

// Asks, reads the row again, and deletes it only if it was found with the name on screen. The
// answer may come long after the list was loaded, and another user may have renamed or removed the
// department meanwhile.
void TfrmReparti::SBDelClick()
{
    const int id = IDRepartoCorrente();
    if (id <= 0)
        return;
    if (MessaggioDlg(kEliminaReparto, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // Deleted only while it still reads as the list showed it.
    RigaLetta riga;
    bool trovata = false;
    QString errore;
    bool altrove = false;
    if (!LeggiRigaReparto(m_db, id, &riga, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile eliminare il reparto:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    const QString mostrato = Griglia->currentIndex().data().toString();
    // The stored text is compared untrimmed with the cell, which was filled from the same column:
    // even a changed trailing space counts as a change.
    const bool comeMostrato = trovata && riga.valore(QStringLiteral("Descrizione")).toString() == mostrato;
    // The || stops at the first test, so EliminaReparto does not run on a row that differs from
    // the one shown.
    if (!comeMostrato || !EliminaReparto(m_db, riga, &errore, &altrove)) {
        // The message must name the department as the user saw it, not by a new name or by none if
        // the row is gone.
        riga.descrizione = mostrato.trimmed().isEmpty() ? QStringLiteral("il reparto")
                                                        : QStringLiteral("il reparto \"%1\"").arg(mostrato.trimmed());
        if (!comeMostrato || altrove)
            MessaggioDlg(MessaggioEliminazioneAltrove(riga), mtWarning, mbOK, 0);
        else
            MessaggioDlg(QStringLiteral("Impossibile eliminare il reparto:\n%1").arg(errore), mtError, mbOK, 0);
    }
    // Reloads after a refused deletion too, so the list shows what is stored now.
    Aggiorna(0);
}

// Without an open archive connection no window appears. The call returns when the window is
// closed.
void ApriReparti(int idAzienda, QWidget *genitore)
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    TfrmReparti finestra(frmDatiStile->cnCartellaClinica(), idAzienda, genitore);
    finestra.exec();
}
