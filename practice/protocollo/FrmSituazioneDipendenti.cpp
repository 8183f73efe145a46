#include "practice/protocollo/FrmSituazioneDipendenti.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Messaggi.h"
#include "practice/protocollo/Protocollo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kRuoloOrdine = Qt::UserRole;
constexpr int kRuoloIndice = Qt::UserRole + 1;

const char *const kEtichetteScheda[] = {"Nominativo", "Reparto", "Mansione", "Ultima Visita",
                                        "Periodicità", "Giudizio", "Prossima Visita"};

// One employee as a card: the labels on the left, the values beside them.
class DelegatoScheda : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kLarghezza = 330;
    static constexpr int kMargine = 8;

    QSize sizeHint(const QStyleOptionViewItem &opzioni, const QModelIndex &) const override
    {
        const int riga = opzioni.fontMetrics.lineSpacing();
        return QSize(kLarghezza, 2 * kMargine + (TfrmSituazioneDipendenti::kNumeroColonne + 1) * riga);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opzioni, const QModelIndex &indice) const override
    {
        p->save();
        const QRect scheda = opzioni.rect.adjusted(3, 3, -3, -3);
        const bool selezionata = opzioni.state & QStyle::State_Selected;
        p->setPen(opzioni.palette.color(QPalette::Mid));
        p->setBrush(selezionata ? opzioni.palette.color(QPalette::AlternateBase) : opzioni.palette.color(QPalette::Base));
        p->drawRect(scheda);
        const QFontMetrics fm = opzioni.fontMetrics;
        const int riga = fm.lineSpacing();
        const int colonnaValori = scheda.left() + kMargine + fm.horizontalAdvance(QStringLiteral("Prossima Visita")) + 10;
        QFont grassetto = opzioni.font;
        grassetto.setBold(true);
        int y = scheda.top() + kMargine;
        for (int c = 0; c < TfrmSituazioneDipendenti::kNumeroColonne; ++c) {
            const QString valore = indice.sibling(indice.row(), c).data().toString();
            // The verdict may run on two lines; the others take one.
            const int righe = c == TfrmSituazioneDipendenti::colGiudizio ? 2 : 1;
            p->setFont(grassetto);
            p->setPen(opzioni.palette.color(QPalette::Text));
            p->drawText(QRect(scheda.left() + kMargine, y, colonnaValori - scheda.left(), riga), Qt::AlignLeft | Qt::AlignTop,
                        QString::fromUtf8(kEtichetteScheda[c]));
            p->setFont(opzioni.font);
            p->drawText(QRect(colonnaValori, y, scheda.right() - kMargine - colonnaValori, righe * riga),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, valore);
            y += righe * riga;
        }
        p->restore();
    }
};

QStandardItem *cella(const QString &testo, const QVariant &ordine)
{
    auto *item = new QStandardItem(testo);
    item->setData(ordine, kRuoloOrdine);
    return item;
}

} // namespace

TfrmSituazioneDipendenti::TfrmSituazioneDipendenti(const QSqlDatabase &db, int idAzienda, QWidget *parent)
    : QDialog(parent)
    , IDAzienda(idAzienda)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmSituazioneDipendenti"));
    setWindowTitle(SituazioneDipendenti::Titolo(QString()));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    m_modello = new QStandardItemModel(0, kNumeroColonne, this);
    m_modello->setHorizontalHeaderLabels({QStringLiteral("Dipendente"), QStringLiteral("Reparto"),
                                          QStringLiteral("Mansione"), QStringLiteral("Ultima Visita"),
                                          QStringLiteral("Periodicità"), QStringLiteral("Giudizio"),
                                          QStringLiteral("Pross. Visita")});
    m_modello->setSortRole(kRuoloOrdine);

    ViewTabella = new QTableView(this);
    ViewTabella->setObjectName(QStringLiteral("ViewTabella"));
    ViewTabella->setModel(m_modello);
    ViewTabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ViewTabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    ViewTabella->setSelectionMode(QAbstractItemView::SingleSelection);
    ViewTabella->setWordWrap(true);
    ViewTabella->verticalHeader()->hide();
    ViewTabella->horizontalHeader()->setSectionResizeMode(colGiudizio, QHeaderView::Stretch);
    ViewTabella->setColumnWidth(colNome, 180);
    ViewTabella->setColumnWidth(colReparto, 130);
    ViewTabella->setColumnWidth(colMansione, 140);
    ViewTabella->setColumnWidth(colUltimaVisita, 90);
    ViewTabella->setColumnWidth(colPeriodicita, 110);
    ViewTabella->setColumnWidth(colProssimaVisita, 90);

    ViewSchede = new QListView(this);
    ViewSchede->setObjectName(QStringLiteral("ViewSchede"));
    ViewSchede->setModel(m_modello);
    ViewSchede->setModelColumn(colNome);
    ViewSchede->setViewMode(QListView::IconMode);
    ViewSchede->setFlow(QListView::LeftToRight);
    ViewSchede->setWrapping(true);
    ViewSchede->setResizeMode(QListView::Adjust);
    ViewSchede->setMovement(QListView::Static);
    ViewSchede->setUniformItemSizes(true);
    ViewSchede->setSpacing(4);
    ViewSchede->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ViewSchede->setItemDelegate(new DelegatoScheda(ViewSchede));

    Livelli = new QTabWidget(this);
    Livelli->setObjectName(QStringLiteral("Livelli"));
    Livelli->addTab(ViewTabella, QStringLiteral("Report Tabellare"));
    Livelli->addTab(ViewSchede, QStringLiteral("Report a schede"));

    sbStampa = new QPushButton(QStringLiteral("Stampa"), this);
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    for (QPushButton *b : {sbStampa, btChiudi})
        b->setAutoDefault(false);
    connect(sbStampa, &QPushButton::clicked, this, &TfrmSituazioneDipendenti::sbStampaClick);
    connect(btChiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(sbStampa);
    pulsanti->addStretch();
    pulsanti->addWidget(btChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Livelli, 1);
    layout->addLayout(pulsanti);
    resize(1000, 600);
}

void TfrmSituazioneDipendenti::Apri()
{
    QString errore;
    AziendaProtocollo azienda;
    bool riuscita = true;
    {
        CursoreAttesa attesa;
        riuscita = CaricaAziendaProtocollo(m_db, IDAzienda, &azienda, &errore)
                   && m_situazione.Carica(m_db, IDAzienda, &errore);
        ViewTabella->setSortingEnabled(false);
        m_modello->removeRows(0, m_modello->rowCount());
        const QList<DipendenteSituazione> &dipendenti = m_situazione.dipendenti();
        m_modello->setRowCount(int(dipendenti.size()));
        for (int i = 0; i < dipendenti.size(); ++i) {
            const DipendenteSituazione &d = dipendenti[i];
            QStandardItem *nome = cella(d.nome, d.nome.toLower());
            nome->setData(i, kRuoloIndice);
            m_modello->setItem(i, colNome, nome);
            m_modello->setItem(i, colReparto, cella(d.reparto, d.reparto.toLower()));
            m_modello->setItem(i, colMansione, cella(d.mansione, d.mansione.toLower()));
            m_modello->setItem(i, colUltimaVisita, cella(FormattaData(d.dataUltimaVisita), d.dataUltimaVisita));
            m_modello->setItem(i, colPeriodicita, cella(d.periodicita, d.periodicita.toLower()));
            m_modello->setItem(i, colGiudizio, cella(d.giudizio, d.giudizio.toLower()));
            m_modello->setItem(i, colProssimaVisita, cella(FormattaData(d.dataProssimaVisita), d.dataProssimaVisita));
        }
        // Already in this order: the indicator shows it and a click on a
        // heading sorts by another column.
        ViewTabella->horizontalHeader()->setSortIndicator(colProssimaVisita, Qt::DescendingOrder);
        ViewTabella->setSortingEnabled(true);
        // Only the verdicts that need it get a taller row.
        for (int i = 0; i < dipendenti.size(); ++i)
            if (dipendenti[i].giudizio.size() > 40 || dipendenti[i].giudizio.contains(QLatin1Char('\n')))
                ViewTabella->resizeRowToContents(i);
    }
    setWindowTitle(SituazioneDipendenti::Titolo(azienda.ragioneSociale));
    if (!riuscita)
        MessaggioDlg(QStringLiteral("Impossibile leggere i dipendenti dell'azienda:\n%1").arg(errore), mtError, mbOK, 0);
}

QList<DipendenteSituazione> TfrmSituazioneDipendenti::dipendentiMostrati() const
{
    QList<DipendenteSituazione> elenco;
    const QList<DipendenteSituazione> &tutti = m_situazione.dipendenti();
    elenco.reserve(m_modello->rowCount());
    for (int r = 0; r < m_modello->rowCount(); ++r) {
        const int i = m_modello->item(r, colNome)->data(kRuoloIndice).toInt();
        if (i >= 0 && i < tutti.size())
            elenco.append(tutti[i]);
    }
    return elenco;
}

void TfrmSituazioneDipendenti::Disegna(TReportWriter &writer) const
{
    if (Livelli->currentIndex() == pagSchede)
        DisegnaSchedeDipendenti(windowTitle(), dipendentiMostrati(), writer);
    else
        DisegnaTabellaDipendenti(windowTitle(), dipendentiMostrati(), writer);
}

void TfrmSituazioneDipendenti::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous() || m_mostrata)
        return;
    m_mostrata = true;
    Apri();
    CentraFinestra(this);
}

void TfrmSituazioneDipendenti::sbStampaClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        Disegna(writer);
    }
    AnteprimaReport(writer);
}

void ApriSituazioneDipendenti(int idAzienda, QWidget *genitore)
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    TfrmSituazioneDipendenti finestra(frmDatiStile->cnCartellaClinica(), idAzienda, genitore);
    finestra.exec();
}
