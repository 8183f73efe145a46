/*
 * Reads the risk report once, in the constructor, and uses the rows kept in m_righe both for the
 * grid and for the output. Printing therefore gives what the window shows, even if the archive
 * changes while it is open. Each of the three output buttons starts a new TReportWriter, has
 * Disegna fill it and passes it on to the printer, the preview or a PDF.
 */
#include "practice/rischi/FrmReportRischiario.h"
#include "core/configurazione/StampantiPerTipo.h"
#include "core/finestre/Larghezze.h"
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
#include <QTableView>
#include <QVBoxLayout>

TfrmReportRischiario::TfrmReportRischiario(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmReportRischiario"));
    setWindowTitle(QStringLiteral("Report Rischi"));

    m_modello = new QStandardItemModel(0, 4, this);
    m_modello->setHorizontalHeaderLabels({QStringLiteral("Rischio"), QStringLiteral("Descrizione Rischio"),
                                          QStringLiteral("Proposta Esame"), QStringLiteral("Periodicità")});
    Griglia = new QTableView(this);
    MostraTestoElencoVuoto(Griglia);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setModel(m_modello);
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    Griglia->setWordWrap(false);
    Griglia->verticalHeader()->hide();
    Griglia->horizontalHeader()->setSectionsClickable(false);

    sbStampa = new QPushButton(QStringLiteral("Stampa"), this);
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    sbAnteprima = new QPushButton(QStringLiteral("Anteprima"), this);
    sbAnteprima->setObjectName(QStringLiteral("sbAnteprima"));
    sbPdf = new QPushButton(QStringLiteral("Salva in PDF"), this);
    sbPdf->setObjectName(QStringLiteral("sbPdf"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    // Keeps Enter from pressing a button, which could start a print by accident.
    for (QPushButton *b : {sbStampa, sbAnteprima, sbPdf, btChiudi})
        b->setAutoDefault(false);
    connect(sbStampa, &QPushButton::clicked, this, &TfrmReportRischiario::sbStampaClick);
    connect(sbAnteprima, &QPushButton::clicked, this, &TfrmReportRischiario::sbAnteprimaClick);
    connect(sbPdf, &QPushButton::clicked, this, &TfrmReportRischiario::sbPdfClick);
    connect(btChiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(sbStampa);
    pulsanti->addWidget(sbAnteprima);
    pulsanti->addWidget(sbPdf);
    pulsanti->addStretch();
    pulsanti->addWidget(btChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Griglia, 1);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, kContestoAiuto);

    // Declared outside the block below because the message is shown much later, once the grid is
    // complete.
    QString errore;
    {
        // The block limits the wait cursor to reading and filling; it is gone before a message box
        // can ask for a click.
        CursoreAttesa attesa;
        // A failed read may leave some rows behind. Clearing them gives an empty list and an empty
        // printout instead of a partial register that looks complete.
        if (!CaricaReportRischi(m_db, &m_righe, &errore))
            m_righe.clear();
        for (const RigaReportRischi &r : std::as_const(m_righe)) {
            // The order of the cells has to follow the Colonna enum, which the column widths below
            // rely on.
            QList<QStandardItem *> celle{new QStandardItem(r.codice), new QStandardItem(r.descrizioneRischio),
                                         new QStandardItem(r.esame), new QStandardItem(r.periodicita)};
            m_modello->appendRow(celle);
        }
    }
    // The exam column is the elastic one. The order in the AdattaColonne call does not matter for
    // telling columns apart, since each description carries its own column number.
    ColonnaAdattata proposta;
    proposta.colonna = colProposta;
    proposta.elastica = true;
    proposta.caratteriMassimi = 50;
    ColonnaAdattata codice;
    codice.colonna = colRischio;
    codice.caratteriMassimi = 20;
    ColonnaAdattata descrizione;
    descrizione.colonna = colDescrizioneRischio;
    ColonnaAdattata periodicita;
    periodicita.colonna = colPeriodicita;
    AdattaColonne(Griglia, {codice, descrizione, proposta, periodicita});
    resize(760, 520);
    if (!errore.isEmpty())
        MessaggioDlg(QStringLiteral("Impossibile leggere i rischi:\n%1").arg(errore), mtError, mbOK, 0);
}

// Draws from m_righe, not from the grid or the archive, so it can be called repeatedly with the
// same result.
void TfrmReportRischiario::Disegna(TReportWriter &writer) const
{
    DisegnaReportRischi(m_righe, writer);
}

void TfrmReportRischiario::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Centres when the program shows the window, not when the window system brings it back, so a
    // position chosen by the user is kept.
    if (!evento->spontaneous())
        CentraFinestra(this);
}

void TfrmReportRischiario::sbStampaClick()
{
    // A new writer for each click: drawing into one already used would mix two printouts.
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        Disegna(writer);
    }
    // The printer for this type of document has to be set before StampaReport runs. Both come
    // after the block, so the wait cursor does not cover them.
    ImpostaStampantePer(TipoStampante::Certificati);
    StampaReport(writer, true);
}

void TfrmReportRischiario::sbAnteprimaClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        // Drawing ends before the preview opens, so the preview receives a finished report.
        Disegna(writer);
    }
    AnteprimaReport(writer);
}

void TfrmReportRischiario::sbPdfClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        Disegna(writer);
    }
    // Same drawing as for print and preview; just the destination differs.
    SalvaReportPDF(writer);
}
