/*
 * Searches appointments while the user types and hands the chosen one back as an id. Each change
 * of the text runs the archive search again and replaces the whole content of the table model,
 * after which the first row is selected. The button and a double click both end in Seleziona,
 * which stores the id and accepts; the caller reads scelto once exec has returned Accepted.
 */
#include "practice/planner/FrmPlannerCerca.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// A full reset, as two searches need have no rows in common. The view loses its selection with it,
// so cerca selects again afterwards.
void ModelloRisultatiCerca::imposta(const QList<RisultatoCerca> &risultati)
{
    beginResetModel();
    m_risultati = risultati;
    endResetModel();
}

int ModelloRisultatiCerca::rowCount(const QModelIndex &genitore) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return genitore.isValid() ? 0 : int(m_risultati.size());
}

int ModelloRisultatiCerca::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : 5;
}

QVariant ModelloRisultatiCerca::data(const QModelIndex &indice, int ruolo) const
{
    // Only the display text is supplied; other roles get an empty QVariant and the view's
    // defaults.
    if (ruolo != Qt::DisplayRole || !indice.isValid() || indice.row() >= m_risultati.size())
        return QVariant();
    const RisultatoCerca &r = m_risultati.at(indice.row());
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
    switch (indice.column()) {
    case 0:
        return r.titolo;
    case 1:
        return r.inizio.toString(formato);
    case 2:
        return r.fine.toString(formato);
    case 3:
        return r.testo;
    case 4:
        return r.nomeRisorsa;
    }
    return QVariant();
}

QVariant ModelloRisultatiCerca::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    static const QStringList titoli{QStringLiteral("Paziente"), QStringLiteral("Inizio"), QStringLiteral("Fine"),
                                    QStringLiteral("Descrizione"), QStringLiteral("Risorsa")};
    // value gives an empty string for a section outside the list, where at would assert.
    return titoli.value(sezione);
}

TfrmPlannerCerca::TfrmPlannerCerca(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), m_archivio(db)
{
    setWindowTitle(QStringLiteral("Cerca appuntamenti"));
    resize(760, 480);
    m_testo = new QLineEdit(this);
    m_testo->setObjectName(QStringLiteral("txtCerca"));
    m_testo->setMaxLength(50);
    m_modello = new ModelloRisultatiCerca(this);
    m_griglia = new QTableView(this);
    MostraTestoElencoVuoto(m_griglia);
    m_griglia->setModel(m_modello);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most, which suits Seleziona: it reads just the current index.
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->verticalHeader()->hide();
    // Rows of one height: the view need not measure each of them.
    m_griglia->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    m_griglia->setColumnWidth(0, 200);
    m_griglia->setColumnWidth(1, 120);
    m_griglia->setColumnWidth(2, 120);
    m_griglia->setColumnWidth(3, 160);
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
    connect(m_griglia, &QTableView::doubleClicked, this, &TfrmPlannerCerca::Seleziona);
    // textChanged has not fired yet, so the first list is filled by hand.
    cerca();
}

void TfrmPlannerCerca::cerca()
{
    QString errore;
    const QList<RisultatoCerca> trovati = m_archivio.cerca(m_testo->text(), &errore);
    if (!errore.isEmpty())
        MessaggioDlg(QStringLiteral("Impossibile cercare gli appuntamenti.\n") + errore, mtError, mbOK, 0);
    // Done after an error as well, so the rows of the previous text do not stay under the new one.
    m_modello->imposta(trovati);
    // Makes the first hit current, so the button works without a click in the table.
    if (!trovati.isEmpty())
        m_griglia->selectRow(0);
}

void TfrmPlannerCerca::Seleziona()
{
    // Without a current index the row is -1, which the test below turns into a message while the
    // window stays open.
    const int riga = m_griglia->currentIndex().row();
    const QList<RisultatoCerca> &elenco = m_modello->risultati();
    if (elenco.isEmpty() || riga < 0 || riga >= elenco.size()) {
        MostraMessaggio(QStringLiteral("Nessun appuntamento selezionato !"));
        return;
    }
    // Stored before accept, which ends exec and lets the caller read it.
    m_scelto = elenco.at(riga).idAppuntamento;
    accept();
}
