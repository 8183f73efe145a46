#include "practice/planner/FrmPlannerCerca.h"
#include "platform/Messaggi.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmPlannerCerca::TfrmPlannerCerca(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), m_archivio(db)
{
    setWindowTitle(QStringLiteral("Cerca appuntamenti"));
    resize(760, 480);
    m_testo = new QLineEdit(this);
    m_testo->setObjectName(QStringLiteral("txtCerca"));
    m_testo->setMaxLength(50);
    m_griglia = new QTableWidget(0, 5, this);
    m_griglia->setHorizontalHeaderLabels({QStringLiteral("Paziente"), QStringLiteral("Inizio"), QStringLiteral("Fine"),
                                          QStringLiteral("Descrizione"), QStringLiteral("Risorsa")});
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->verticalHeader()->hide();
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    auto *seleziona = new QPushButton(QStringLiteral("Seleziona"), this);
    seleziona->setObjectName(QStringLiteral("sbSeleziona"));

    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Cerca paziente"), this));
    riga->addWidget(m_testo, 1);
    riga->addWidget(seleziona);
    auto *tutto = new QVBoxLayout(this);
    tutto->addLayout(riga);
    tutto->addWidget(m_griglia, 1);

    connect(m_testo, &QLineEdit::textChanged, this, &TfrmPlannerCerca::cerca);
    connect(seleziona, &QPushButton::clicked, this, &TfrmPlannerCerca::Seleziona);
    connect(m_griglia, &QTableWidget::cellDoubleClicked, this, &TfrmPlannerCerca::Seleziona);
    cerca();
}

void TfrmPlannerCerca::cerca()
{
    QString errore;
    m_risultati = m_archivio.cerca(m_testo->text(), &errore);
    if (!errore.isEmpty())
        MessaggioDlg(QStringLiteral("Impossibile cercare gli appuntamenti.\n") + errore, mtError, mbOK, 0);
    m_griglia->setRowCount(int(m_risultati.size()));
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
    for (int i = 0; i < m_risultati.size(); ++i) {
        const RisultatoCerca &r = m_risultati.at(i);
        const QStringList celle{r.titolo, r.inizio.toString(formato), r.fine.toString(formato), r.testo, r.nomeRisorsa};
        for (int c = 0; c < celle.size(); ++c)
            m_griglia->setItem(i, c, new QTableWidgetItem(celle.at(c)));
    }
    if (!m_risultati.isEmpty())
        m_griglia->selectRow(0);
}

void TfrmPlannerCerca::Seleziona()
{
    const int riga = m_griglia->currentRow();
    if (m_risultati.isEmpty() || riga < 0 || riga >= m_risultati.size()) {
        MostraMessaggio(QStringLiteral("Nessun appuntamento selezionato !"));
        return;
    }
    m_scelto = m_risultati.at(riga).idAppuntamento;
    accept();
}
