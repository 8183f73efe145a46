/*
 * Lists the outcomes of one exam in a table whose first column stays in view while the others
 * scroll sideways. The exam fields must be set before the dialog is first shown, because the first
 * showEvent loads from them. Loading fills m_dati, passes its columns and rows to the one model
 * both table views share, and then sizes the columns. A double click opens the outcome through
 * m_elenco and loads everything again, while the chart works on the data already loaded.
 */
#include "record/esiti/FrmMonitoraggioEsiti.h"
#include "record/esiti/FrmGraficoMonitoraggioEsiti.h"
#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "core/archivi/DatiStile.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kContestoAiutoMonitoraggio = 40;

// Without frmDatiStile the result is a default-constructed, invalid connection instead of a null
// dereference.
QSqlDatabase archivio()
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}

} // namespace

// With no parent given, the list becomes the dialog's owner. No outcome is read here, since the
// exam fields are not set yet.
TfrmMonitoraggioEsiti::TfrmMonitoraggioEsiti(TfrmRichiesteAccertamenti *elenco, QWidget *parent)
    : QDialog(parent ? parent : elenco), m_elenco(elenco), m_datiEsiti(archivio())
{
    setObjectName(QStringLiteral("frmMonitoraggioEsiti"));
    CollegaAiuto(this, kContestoAiutoMonitoraggio);
    m_modello = new ModelloMonitoraggio(this);
    tvMonEsiti = new QTableView(this);
    MostraTestoElencoVuoto(tvMonEsiti);
    tvMonEsiti->setObjectName(QStringLiteral("tvMonEsiti"));
    tvMonEsiti->setModel(m_modello);
    tvMonEsiti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvMonEsiti->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvMonEsiti->setSelectionMode(QAbstractItemView::SingleSelection);
    tvMonEsiti->setWordWrap(true);
    tvMonEsiti->verticalHeader()->setVisible(false);
    tvMonEsiti->horizontalHeader()->setStretchLastSection(true);
    tvMonEsiti->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(tvMonEsiti, &QTableView::doubleClicked, this, &TfrmMonitoraggioEsiti::tvMonEsitiDblClick);
    // Must follow setModel, which gives the table a new selection model: the fixed column shares
    // that one.
    creaColonnaFissa();

    btGrafico = new QPushButton(QStringLiteral("Grafico"), this);
    btGrafico->setObjectName(QStringLiteral("btGrafico"));
    btGrafico->setEnabled(false);
    connect(btGrafico, &QPushButton::clicked, this, &TfrmMonitoraggioEsiti::btGraficoClick);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btGrafico);
    comandi->addStretch();
    comandi->addWidget(chiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvMonEsiti, 1);
    layout->addLayout(comandi);
    resize(760, 540);
}

// One snapshot of the exam fields serves both the loading and the chart, so the two work on the
// same exam.
EsameMonitorato TfrmMonitoraggioEsiti::Esame() const
{
    EsameMonitorato e;
    e.IDEsitoGen = IDEsitoGen;
    e.CodicePrestazione = CodicePrestazione;
    e.IDCategoria = IDCategoria;
    e.DescrizionePrestazione = DescrizionePrestazione;
    e.TipoValore = TipoValore;
    e.TipoPrestazione = TipoPrestazione;
    return e;
}

void TfrmMonitoraggioEsiti::showEvent(QShowEvent *evento)
{
    // A dialog hidden and shown again gets another showEvent; the flag keeps it from reading the
    // archive and moving the window again.
    if (!m_impostato) {
        m_impostato = true;
        ImpostaMonitoraggio();
        CentraFinestra(this);
    }
    QDialog::showEvent(evento);
}

void TfrmMonitoraggioEsiti::ImpostaMonitoraggio()
{
    CursoreAttesa attesa;
    // A call made before the first show counts as the first load: showEvent then neither reads
    // again nor centres the window.
    m_impostato = true;
    setWindowTitle(QStringLiteral("Monitoraggio dell'esito dell'esame ") + DescrizionePrestazione);
    QString errore;
    // Carica runs only if Apri succeeded, so errore holds the message of the step that failed.
    if (!m_datiEsiti.Apri(IDPazienteCorrente(), &errore) || !m_dati.Carica(archivio(), m_datiEsiti, Esame(), &errore)) {
        // Drops partial data and the rows of an earlier load, so the table does not show them
        // after a failure.
        m_dati = DatiMonitoraggio();
        MessaggioDlg(QStringLiteral("Impossibile leggere gli esiti dell'esame:\n") + errore, mtError, mbOK, 0);
    }
    m_modello->Imposta(m_dati.Colonne, m_dati.Righe);
    const bool laboratorio = IDCategoria == 1;
    // Laboratory rows hold values on one line; the others a report to read.
    tvMonEsiti->verticalHeader()->setDefaultSectionSize(laboratorio ? 32 : 91);
    // At least 70 pixels, and the whole date.
    tvMonEsiti->resizeColumnToContents(0);
    tvMonEsiti->setColumnWidth(0, std::max(70, tvMonEsiti->columnWidth(0)));
    for (int i = 0; i < m_dati.Colonne.size(); ++i) {
        const ColonnaMonitoraggio &c = m_dati.Colonne.at(i);
        // Data column i is view column i + 1, as the date takes column 0. With no set width, a
        // minimum of 60 and a title 80 pixels wide, this gives max(60, 96) = 96; a cell text
        // needing 120 then widens the column to 120.
        const int larghezza = c.Larghezza > 0
            ? c.Larghezza
            : std::max(c.LarghezzaMinima, tvMonEsiti->horizontalHeader()->fontMetrics().horizontalAdvance(c.Titolo) + 16);
        // Whole texts are shown: the column grows to the widest one.
        tvMonEsiti->resizeColumnToContents(i + 1);
        tvMonEsiti->setColumnWidth(i + 1, std::max(larghezza, tvMonEsiti->columnWidth(i + 1)));
    }
    btGrafico->setEnabled(m_dati.HaValoriNumerici);
    // Comes last because it copies the row height and the width of column 0 set above, and hides
    // any columns the new data added.
    allineaColonnaFissa();
}

// Lays a second view over column 0 of the main table. It is a child of that table, so it is
// destroyed with it.
void TfrmMonitoraggioEsiti::creaColonnaFissa()
{
    tvDataEsito = new QTableView(tvMonEsiti);
    tvDataEsito->setObjectName(QStringLiteral("tvDataEsito"));
    tvDataEsito->setModel(m_modello);
    // With one selection model, a row selected in either view is highlighted in both.
    tvDataEsito->setSelectionModel(tvMonEsiti->selectionModel());
    tvDataEsito->setFocusPolicy(Qt::NoFocus);
    tvDataEsito->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDataEsito->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvDataEsito->setSelectionMode(QAbstractItemView::SingleSelection);
    tvDataEsito->verticalHeader()->setVisible(false);
    tvDataEsito->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tvDataEsito->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tvDataEsito->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tvDataEsito->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tvDataEsito->setFrameShape(QFrame::NoFrame);
    tvMonEsiti->viewport()->stackUnder(tvDataEsito);
    // Both views move their rows together, whichever is scrolled.
    connect(tvMonEsiti->verticalScrollBar(), &QAbstractSlider::valueChanged, tvDataEsito->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The two connections do not loop: a scroll bar emits valueChanged only when its value really
    // changes.
    connect(tvDataEsito->verticalScrollBar(), &QAbstractSlider::valueChanged, tvMonEsiti->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(tvMonEsiti->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int colonna) {
        if (colonna == 0)
            allineaColonnaFissa();
    });
    connect(tvDataEsito, &QTableView::doubleClicked, this, &TfrmMonitoraggioEsiti::tvMonEsitiDblClick);
    tvMonEsiti->installEventFilter(this);
}

void TfrmMonitoraggioEsiti::allineaColonnaFissa()
{
    if (!tvDataEsito)
        return;
    // The second view sees the whole model, so all columns but the date are hidden, again at each
    // call because a load can change their number.
    for (int c = 1; c < m_modello->columnCount(); ++c)
        tvDataEsito->setColumnHidden(c, true);
    tvDataEsito->setColumnHidden(0, false);
    tvDataEsito->setColumnWidth(0, tvMonEsiti->columnWidth(0));
    tvDataEsito->horizontalHeader()->setFixedHeight(tvMonEsiti->horizontalHeader()->height());
    tvDataEsito->verticalHeader()->setDefaultSectionSize(tvMonEsiti->verticalHeader()->defaultSectionSize());
    const int bordo = tvMonEsiti->frameWidth();
    // Covers the header and the rows but not the horizontal scroll bar. With a frame of 1, a
    // column of 90, a header of 25 and a viewport of 480, the rectangle starts at (1, 1) and
    // measures 90 by 505.
    tvDataEsito->setGeometry(bordo + (tvMonEsiti->verticalHeader()->isVisible() ? tvMonEsiti->verticalHeader()->width() : 0),
                             bordo, tvMonEsiti->columnWidth(0),
                             tvMonEsiti->viewport()->height() + tvMonEsiti->horizontalHeader()->height());
    tvDataEsito->verticalScrollBar()->setValue(tvMonEsiti->verticalScrollBar()->value());
}

bool TfrmMonitoraggioEsiti::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == tvMonEsiti && (evento->type() == QEvent::Resize || evento->type() == QEvent::Show
                                  || evento->type() == QEvent::LayoutRequest))
        allineaColonnaFissa();
    return QDialog::eventFilter(oggetto, evento);
}

void TfrmMonitoraggioEsiti::btGraficoClick()
{
    if (!m_dati.HaValoriNumerici)
        return;
    // exec returns when the chart is closed, so a local object is enough.
    TfrmGraficoMonitoraggioEsiti grafico(Esame(), m_dati.ElencoSottoesami, this);
    grafico.exec();
}

void TfrmMonitoraggioEsiti::tvMonEsitiDblClick(const QModelIndex &indice)
{
    // The id is kept by value because the reload below replaces the rows the index refers to.
    const qint64 id = m_modello->IDEsitoGen(indice.row());
    // Only an outcome the list shows under its current filter is opened.
    if (id <= 0 || !m_elenco || !m_elenco->SelezionaEsito(id))
        return;
    // Takes no id, so SelezionaEsito must have selected the outcome first.
    m_elenco->SBApriEsitoClick();
    // The editor may have changed the values: read them again, on the same
    // row.
    ImpostaMonitoraggio();
    // The row is searched by id, since it may have moved: an outcome once in row 3 and now in row
    // 1 is selected in row 1. If it is gone, no row is selected here.
    for (int r = 0; r < m_modello->rowCount(); ++r)
        if (m_modello->IDEsitoGen(r) == id) {
            tvMonEsiti->selectRow(r);
            break;
        }
}
