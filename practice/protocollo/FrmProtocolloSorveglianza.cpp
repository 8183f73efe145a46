/*
 * Shows a company's surveillance protocol as a tree of departments, job roles and rows of risk,
 * exam and periodicity, and prints it. The constructor only builds the controls; the first show
 * event reads the rows, fills the tree and then sets the titles. The tree and the printout both
 * come from m_righe, so they show the same data. A function at the end opens the window modally on
 * the shared connection.
 */
#include "practice/protocollo/FrmProtocolloSorveglianza.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TfrmProtocolloSorveglianza::TfrmProtocolloSorveglianza(const QSqlDatabase &db, int idAzienda, QWidget *parent)
    : QDialog(parent)
    , IDAzienda(idAzienda)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmProtocolloSorveglianza"));
    setWindowTitle(QStringLiteral("Protocollo di Sorveglianza Sanitaria"));

    m_modello = new QStandardItemModel(0, 3, this);
    m_modello->setHorizontalHeaderLabels({QStringLiteral("Rischio"), QStringLiteral("Esame"), QStringLiteral("Periodicità")});
    ViewProtocollo = new QTreeView(this);
    MostraTestoElencoVuoto(ViewProtocollo);
    ViewProtocollo->setObjectName(QStringLiteral("ViewProtocollo"));
    ViewProtocollo->setModel(m_modello);
    ViewProtocollo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ViewProtocollo->setSelectionBehavior(QAbstractItemView::SelectRows);
    ViewProtocollo->setSelectionMode(QAbstractItemView::SingleSelection);
    ViewProtocollo->setWordWrap(true);
    // Wrapped texts make rows of different heights, so the view cannot assume that they are all as
    // tall as the first.
    ViewProtocollo->setUniformRowHeights(false);
    ViewProtocollo->header()->setSectionsClickable(false);
    ViewProtocollo->header()->setSectionResizeMode(colRischio, QHeaderView::Stretch);
    ViewProtocollo->header()->setSectionResizeMode(colEsame, QHeaderView::Stretch);
    ViewProtocollo->header()->setSectionResizeMode(colPeriodicita, QHeaderView::ResizeToContents);
    // Headers of a tree stretch their last column by default, which would override the fit to
    // contents asked for the periodicity.
    ViewProtocollo->header()->setStretchLastSection(false);

    sbStampa = new QPushButton(QStringLiteral("Stampa"), this);
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    // Buttons in a dialog are auto-default, so without this Enter could start a print or close the
    // window.
    for (QPushButton *b : {sbStampa, btChiudi})
        b->setAutoDefault(false);
    connect(sbStampa, &QPushButton::clicked, this, &TfrmProtocolloSorveglianza::sbStampaClick);
    connect(btChiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(sbStampa);
    pulsanti->addStretch();
    pulsanti->addWidget(btChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ViewProtocollo, 1);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, kContestoAiuto);
    resize(820, 560);
}

void TfrmProtocolloSorveglianza::ImpostaControlli()
{
    QString errore;
    {
        CursoreAttesa attesa;
        // A failed read leaves an empty list instead of part of one. The tree is still rebuilt, so
        // old rows do not remain on screen, and the error is shown at the end, once attesa has
        // gone out of scope.
        if (!CaricaProtocollo(m_db, IDAzienda, &m_righe, &errore))
            m_righe.clear();
        ViewProtocollo->setUpdatesEnabled(false);
        m_modello->removeRows(0, m_modello->rowCount());
        QStandardItem *reparto = nullptr;
        QStandardItem *mansione = nullptr;
        int idReparto = -1, idMansione = -1;
        // A new group opens when an id differs from the row before, so rows of the same department
        // and role have to arrive next to each other. Department and role pairs 1/5, 1/5, 1/7, 2/7
        // give two departments and three roles.
        for (const RigaProtocollo &r : std::as_const(m_righe)) {
            if (!reparto || r.idReparto != idReparto) {
                reparto = new QStandardItem(QStringLiteral("Reparto : ") + r.reparto);
                m_modello->appendRow({reparto, new QStandardItem, new QStandardItem});
                idReparto = r.idReparto;
                // Forgetting the role makes a new department open its own role node, even when the
                // role id is the same as in the row before.
                mansione = nullptr;
            }
            if (!mansione || r.idMansione != idMansione) {
                mansione = new QStandardItem(QStringLiteral("Mansione : ") + r.mansione);
                reparto->appendRow({mansione, new QStandardItem, new QStandardItem});
                idMansione = r.idMansione;
            }
            mansione->appendRow({new QStandardItem(r.rischio), new QStandardItem(r.esame), new QStandardItem(r.periodicita)});
        }
        // Group rows take the whole width, as titles.
        for (int i = 0; i < m_modello->rowCount(); ++i) {
            // Spanning is set by row position and parent, so it has to wait until the rows are in
            // the model.
            const QModelIndex ir = m_modello->index(i, 0);
            ViewProtocollo->setFirstColumnSpanned(i, QModelIndex(), true);
            for (int j = 0; j < m_modello->rowCount(ir); ++j)
                ViewProtocollo->setFirstColumnSpanned(j, ir, true);
        }
        ViewProtocollo->setUpdatesEnabled(true);
    }
    if (!errore.isEmpty())
        MessaggioDlg(QStringLiteral("Impossibile leggere il protocollo di sorveglianza:\n%1").arg(errore), mtError, mbOK,
                     0);
}

// Runs after ImpostaControlli, because expandAll opens only the rows already there. If the company
// cannot be read, the titles are still built from what azienda holds, and the message follows.
void TfrmProtocolloSorveglianza::impostaTitoli()
{
    ViewProtocollo->expandAll();
    AziendaProtocollo azienda;
    QString errore;
    const bool letta = CaricaAziendaProtocollo(m_db, IDAzienda, &azienda, &errore);
    setWindowTitle(TitoloProtocollo(azienda));
    m_titoloReport = IntestazioneDitta(azienda);
    if (!letta)
        MessaggioDlg(QStringLiteral("Impossibile leggere i dati dell'azienda:\n%1").arg(errore), mtError, mbOK, 0);
}

// Takes the heading from the window's title, so the titles have to be set before printing.
void TfrmProtocolloSorveglianza::Disegna(TReportWriter &writer) const
{
    DisegnaProtocollo(windowTitle(), m_titoloReport, m_righe, writer);
}

void TfrmProtocolloSorveglianza::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They must not read the archive again, nor must a later show of the same window.
    if (evento->spontaneous() || m_mostrata)
        return;
    m_mostrata = true;
    ImpostaControlli();
    impostaTitoli();
    CentraFinestra(this);
}

void TfrmProtocolloSorveglianza::sbStampaClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        Disegna(writer);
    }
    AnteprimaReport(writer);
}

// Without a connected archive nothing opens and no message is given. The window lives on the stack
// and exec returns when it is closed, so it needs no deleting.
void ApriProtocolloSorveglianza(int idAzienda, QWidget *genitore)
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    TfrmProtocolloSorveglianza finestra(frmDatiStile->cnCartellaClinica(), idAzienda, genitore);
    finestra.exec();
}
