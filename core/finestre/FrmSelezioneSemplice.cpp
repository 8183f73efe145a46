/*
 * Shows a searchable list drawn from a table the caller names and hands back the one row picked.
 * The caller sets the table, field and title members, calls ImpostaCaratteristiche for the
 * headings, then shows the dialog; showing it runs ApriTabella, and so does every change of the
 * search text. ID works both ways: on entry it is the row to preselect, on confirmation the key of
 * the chosen row. Confermato tells a confirmed choice from a cancelled one, since Annulla, Esc and
 * the close box all end in reject.
 */
#include "core/finestre/FrmSelezioneSemplice.h"
#include "core/routine/Common.h"
#include "core/finestre/Larghezze.h"
#include "platform/Messaggi.h"
#include "platform/SqliteItaliano.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Doubles inner quotes, the SQL escape within a quoted identifier: a"b becomes "a""b". Blanks
// around the part are dropped first.
QString quotaParte(const QString &parte)
{
    QString p = parte.trimmed();
    p.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + p + QLatin1Char('"');
}

// The callers name tables the way Access wanted them ("[Voci Personali]");
// whatever the form, the name ends up double-quoted, so a blank, a keyword
// or a stray quote in it can only ever name an object, never alter the
// statement. A dot outside brackets or quotes separates an attached schema.
QString identificatore(const QString &nome)
{
    QStringList parti;
    QString corrente;
    // The character that ends the quoted stretch being read; null while outside brackets and
    // quotes, the only state in which a dot splits the name. So main.[Voci Personali] gives
    // "main"."Voci Personali", while [a.b] stays the single name "a.b".
    QChar chiusura;
    const QString n = nome.trimmed();
    for (int i = 0; i < n.size(); ++i) {
        const QChar c = n[i];
        if (chiusura.isNull()) {
            if (c == QLatin1Char('['))
                chiusura = QLatin1Char(']');
            else if (c == QLatin1Char('"'))
                chiusura = QLatin1Char('"');
            else if (c == QLatin1Char('.')) {
                parti << corrente;
                corrente.clear();
            } else
                corrente += c;
        } else if (c == chiusura) {
            // A doubled quote inside a quoted name stands for one quote character; the extra step
            // skips its second half so that it does not close the name.
            if (c == QLatin1Char('"') && i + 1 < n.size() && n[i + 1] == QLatin1Char('"')) {
                corrente += c;
                ++i;
            } else
                chiusura = QChar();
        } else
            corrente += c;
    }
    // The last part has no dot after it, so it is added here; a name without dots is this part
    // alone.
    parti << corrente;
    QStringList quotate;
    for (const QString &p : std::as_const(parti))
        quotate << quotaParte(p);
    return quotate.join(QLatin1Char('.'));
}
} // namespace

TfrmSelezioneSemplice::TfrmSelezioneSemplice(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelezioneSemplice"));
    setWindowTitle(QStringLiteral("Seleziona"));

    m_lista = new QStandardItemModel(0, 2, this);

    BandedTable = new QTableView(this);
    MostraTestoElencoVuoto(BandedTable);
    BandedTable->setObjectName(QStringLiteral("BandedTable"));
    BandedTable->setModel(m_lista);
    BandedTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BandedTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    BandedTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows keep the order the query gave them; the header is not clickable for the same reason.
    BandedTable->setSortingEnabled(false);
    // Tab leaves the table for the next control instead of walking through the cells.
    BandedTable->setTabKeyNavigation(false);
    BandedTable->setWordWrap(false);
    BandedTable->verticalHeader()->hide();
    BandedTable->horizontalHeader()->setSectionsMovable(false);
    BandedTable->horizontalHeader()->setSectionsClickable(false);
    BandedTable->setColumnHidden(BandedTableAltro, true);
    connect(BandedTable, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            btSelezionaClick();
    });

    lblCerca = new QLabel(QStringLiteral("Cerca"), this);
    txtCerca = new QLineEdit(this);
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    lblCerca->setBuddy(txtCerca);
    txtCerca->installEventFilter(this);
    connect(txtCerca, &QLineEdit::textChanged, this, &TfrmSelezioneSemplice::ApriTabella);

    btSeleziona = new QPushButton(QStringLiteral("Seleziona"), this);
    btSeleziona->setObjectName(QStringLiteral("btSeleziona"));
    // Enter in the search box confirms the current row, because this is the dialog's default
    // button.
    btSeleziona->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);
    connect(btSeleziona, &QPushButton::clicked, this, &TfrmSelezioneSemplice::btSelezionaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmSelezioneSemplice::btAnnullaClick);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btSeleziona);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BandedTable, 1);
    layout->addWidget(lblCerca);
    layout->addWidget(txtCerca);
    layout->addLayout(pulsanti);

    // The search box comes first in the tab order although it sits below the table.
    setTabOrder(txtCerca, BandedTable);
    setTabOrder(BandedTable, btSeleziona);
    setTabOrder(btSeleziona, btAnnulla);
    resize(350, 420);
}

TfrmSelezioneSemplice::~TfrmSelezioneSemplice() = default;

// Must run after the caller has set the titles and CampoAltro, and loads no rows. The second
// column is shown under the same test that makes ApriTabella read CampoAltro, so the two must stay
// in step.
void TfrmSelezioneSemplice::ImpostaCaratteristiche()
{
    setWindowTitle(Titolo);
    m_lista->setHorizontalHeaderLabels({TitoloColonna, TitoloColonnaAltro});
    BandedTable->setColumnHidden(BandedTableAltro, CampoAltro.trimmed().isEmpty());
}

void TfrmSelezioneSemplice::ApriTabella()
{
    bool fallita = false;
    QString errore;
    {
        // The wait cursor object and the query live only in this block, so both are gone before
        // the error message opens.
        CursoreAttesa attesa;
        // Removing the rows, rather than clearing the model, keeps the two columns and their
        // headings.
        m_lista->removeRows(0, m_lista->rowCount());

        const bool conAltro = !CampoAltro.trimmed().isEmpty();
        const QString descrizione = identificatore(CampoDescrizione);
        const QString chiave = identificatore(CampoID);
        QString sql = QStringLiteral("SELECT %1, %2").arg(chiave, descrizione);
        if (conAltro)
            sql += QStringLiteral(", ") + identificatore(CampoAltro);
        // A row matches when its description starts with the search text: "ab" is bound as "ab%".
        // An empty box binds "%", which lists every row except those whose description is NULL.
        sql += QStringLiteral(" FROM %1 WHERE %2 LIKE ? ESCAPE '\\'").arg(identificatore(Tabella), descrizione);
        // Filtro is inserted as SQL, so it must be a valid condition. The parentheses keep an OR
        // inside it from bypassing the search condition.
        if (!Filtro.trimmed().isEmpty())
            sql += QStringLiteral(" AND (%1)").arg(Filtro);
        // In Italian order, ignoring case and accents: the collation is the
        // connection's, named here since no table declares it.
        sql += QStringLiteral(" ORDER BY %1 COLLATE ITALIANO, %2").arg(descrizione, chiave);

        // Connessione must have the ITALIANO collation registered, otherwise SQLite refuses the
        // statement at prepare.
        QSqlQuery q(Connessione);
        q.setForwardOnly(true);
        if (q.prepare(sql)) {
            q.addBindValue(EscapeLike(txtCerca->text().trimmed()) + QLatin1Char('%'));
            q.exec();
        }
        // Inactive after a failed prepare as well as a failed exec, so one branch handles both.
        if (q.isActive()) {
            int preselezionata = -1;
            while (q.next()) {
                const QVariant id = q.value(0);
                auto *voce = new QStandardItem(q.value(1).toString());
                // The key travels on the description item only, which is why idCorrente and
                // btSelezionaClick go back to that column whichever cell is current.
                voce->setData(id, Qt::UserRole);
                QList<QStandardItem *> riga{voce};
                if (conAltro) {
                    const QVariant altro = q.value(2);
                    riga << new QStandardItem(FormatoAltro ? FormatoAltro(altro) : altro.toString());
                } else {
                    riga << new QStandardItem;
                }
                // The row count before appending is the index this row will get: with two rows
                // already in, a match is row 2. The first match wins.
                if (ID > 0 && preselezionata < 0 && id.toInt() == ID)
                    preselezionata = m_lista->rowCount();
                m_lista->appendRow(riga);
            }
            rendiCorrente(preselezionata >= 0 ? preselezionata : 0);
            // Preselection serves one successful load, found or not; later searches start on the
            // first row. A failed load leaves ID in place for the next attempt.
            if (ID > 0)
                ID = 0;
        } else {
            fallita = true;
            errore = q.lastError().text();
        }
    }
    // The description stretches and shows the start of a long one; the
    // second column takes what its values need.
    ColonnaAdattata descrizione;
    descrizione.colonna = BandedTableDescrizione;
    descrizione.elastica = true;
    descrizione.caratteriMassimi = 40;
    AdattaColonne(BandedTable, {descrizione});
    // The list stays empty, so nothing can be confirmed from it.
    if (fallita)
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco:\n%1").arg(errore), mtError, mbOK, 0);
}

void TfrmSelezioneSemplice::rendiCorrente(int riga)
{
    // Also covers an empty result, where ApriTabella asks for row 0 of 0.
    if (riga >= m_lista->rowCount())
        return;
    const QModelIndex indice = m_lista->index(riga, BandedTableDescrizione);
    BandedTable->setCurrentIndex(indice);
    BandedTable->scrollTo(indice);
}

int TfrmSelezioneSemplice::righe() const
{
    return m_lista->rowCount();
}

// Key of the current row, or 0 when there is none.
int TfrmSelezioneSemplice::idCorrente() const
{
    const QModelIndex indice = BandedTable->currentIndex();
    if (!indice.isValid())
        return 0;
    return m_lista->index(indice.row(), BandedTableDescrizione).data(Qt::UserRole).toInt();
}

void TfrmSelezioneSemplice::btSelezionaClick()
{
    QModelIndex indice = BandedTable->currentIndex();
    if (m_lista->rowCount() == 0 || !indice.isValid()) {
        MessaggioDlg(QStringLiteral("Nessune esenzione selezionata"), mtWarning, mbOK, 0);
        return;
    }
    const QModelIndex voce = m_lista->index(indice.row(), BandedTableDescrizione);
    ID = voce.data(Qt::UserRole).toInt();
    Descrizione = voce.data(Qt::DisplayRole).toString();
    // The results are all set before accept() ends the dialog, so they are ready when the caller
    // resumes.
    Confermato = true;
    accept();
}

void TfrmSelezioneSemplice::btAnnullaClick()
{
    reject();
}

void TfrmSelezioneSemplice::reject()
{
    // Esc and the close box end the window as Annulla does.
    Confermato = false;
    QDialog::reject();
}

void TfrmSelezioneSemplice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // reloading then would lose the user's current row.
    if (event->spontaneous())
        return;
    ApriTabella();
    // Centred at the width the columns asked for.
    layout()->activate();
    CentraFinestra(this);
    txtCerca->setFocus();
}

bool TfrmSelezioneSemplice::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The user keeps typing in the search box and moves through the list
    // with the arrow and page keys without leaving it.
    if (oggetto == txtCerca && InoltraTastiAllaLista(evento, BandedTable))
        return true;
    return QDialog::eventFilter(oggetto, evento);
}
