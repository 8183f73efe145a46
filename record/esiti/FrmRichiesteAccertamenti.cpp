/*
 * Shows the current patient's outcomes as a tree of visit dates, with a short text for each
 * outcome, and hands them to the clinical diary on closing. Data take one path: leggi reads marks
 * and rows from the archive, refreshes the cached summaries and fills m_righe and m_lista, which
 * then match index by index. Its callers decide how the result reaches the screen: riscriviRighe
 * updates cells in place, and riempiAlbero makes the whole tree again when that is not possible or
 * not wanted. The marks and the change counter kept from the last read let later announcements end
 * early when there is nothing new.
 */
#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "core/archivi/ArchivioCartella.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/FrmMonitoraggioEsiti.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/diario/DiarioClinico.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/Larghezze.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QFontMetrics>
#include <QStyle>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr int kContestoAiutoEsami = 24;

// An invalid date gives an empty text, so outcomes without a visit date gather under a heading
// with no text.
QString testoData(const QDate &data)
{
    return data.isValid() ? FormattaData(data) : QString();
}

} // namespace

// The controls are made first, then the signals are connected, and the first read comes last
// because it uses the filter and the tree.
TfrmRichiesteAccertamenti::TfrmRichiesteAccertamenti(QWidget *parent)
    : QWidget(parent), m_dati(ArchivioCartella())
{
    setObjectName(QLatin1String(kFrmRichiesteAccertamenti));
    setWindowTitle(QStringLiteral("Esami"));
    CollegaAiuto(this, kContestoAiutoEsami);
    connect(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato, this,
            &TfrmRichiesteAccertamenti::RicaricaDaAltrove);

    // The lists must be in m_dati before ApriEsiti at the end of the constructor, since each
    // summary is computed against them. A failure is reported and the window is still built.
    QString errore;
    if (!m_dati.Apri(IDPazienteCorrente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere gli elenchi degli esiti:\n") + errore, mtError, mbOK, 0);

    cbCategoria = new QComboBox(this);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    cbCategoria->addItems(VociFiltroCategorie());
    // Chosen before the signal is connected, so it starts no read of its own. The combo's index is
    // used directly as the category, so the order of the items has to follow the category values.
    cbCategoria->setCurrentIndex(catTutte);

    tvEsiti = new QTreeWidget(this);
    MostraTestoElencoVuoto(tvEsiti);
    tvEsiti->setObjectName(QStringLiteral("tvEsiti"));
    tvEsiti->setHeaderLabels({QStringLiteral("Data Visita"), QStringLiteral("Data Esecuz."),
                              QStringLiteral("Data Esito"), QStringLiteral("Esame"), QStringLiteral("Esito"),
                              QStringLiteral("Tipo"), QStringLiteral("IDEsitoGen")});
    // The hidden column carries the outcome's number. It has to stay the last one: the loops over
    // the visible columns run from 0 up to, and without, colIDEsitoGen.
    tvEsiti->setColumnHidden(colIDEsitoGen, true);
    tvEsiti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvEsiti->setSelectionMode(QAbstractItemView::SingleSelection);
    tvEsiti->setRootIsDecorated(true);
    tvEsiti->setAllColumnsShowFocus(true);

    auto pulsante = [this](const QString &testo, const char *nome) {
        auto *p = new QPushButton(testo, this);
        p->setObjectName(QLatin1String(nome));
        return p;
    };
    btNuovo = pulsante(QStringLiteral("Nuovo"), "sbNuovoEsito");
    btApri = pulsante(QStringLiteral("Apri"), "SBApriEsito");
    btElimina = pulsante(QStringLiteral("Elimina"), "sbEliminaEsito");
    btMonitoraggio = pulsante(QStringLiteral("Monitoraggio"), "sbMonitoraggio");
    btNuovo->setVisible(false);
    btElimina->setVisible(false);

    connect(cbCategoria, &QComboBox::currentIndexChanged, this, &TfrmRichiesteAccertamenti::ApriEsiti);
    connect(btApri, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::SBApriEsitoClick);
    connect(btMonitoraggio, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::sbMonitoraggioClick);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::sbNuovoEsitoClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::sbEliminaEsitoClick);
    // Only outcome rows have a parent. A double click on a date heading is left to the tree, which
    // opens or closes the group.
    connect(tvEsiti, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *voce) {
        if (voce && voce->parent())
            SBApriEsitoClick();
    });

    auto *filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    filtro->addWidget(cbCategoria);
    filtro->addStretch();
    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btNuovo);
    comandi->addWidget(btApri);
    comandi->addWidget(btElimina);
    comandi->addWidget(btMonitoraggio);
    comandi->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtro);
    layout->addWidget(tvEsiti, 1);
    layout->addLayout(comandi);
    resize(760, 420);

    ApriEsiti();
}

void TfrmRichiesteAccertamenti::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Centred on the first showing only; later ones keep the place the user gave the window.
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

// Members are replaced only once the reads they depend on have succeeded, so an early return
// leaves rows and summaries usable. cambiati and tutti tell the caller which rows need writing
// again: tutti means every one, whatever cambiati holds.
TfrmRichiesteAccertamenti::Lettura TfrmRichiesteAccertamenti::leggi(bool soloSeCambiato, QSet<qint64> *cambiati,
                                                                     bool *tutti, QString *errore)
{
    cambiati->clear();
    *tutti = true;
    const QSqlDatabase db = ArchivioCartella();
    const int idPaziente = IDPazienteCorrente();
    const int categoria = cbCategoria->currentIndex();
    // Whatever is announced from here on comes after this read.
    const quint64 cambiamenti = OsservatoreArchivio::istanza().cambiamenti();
    // The marks and the rows they stand for from one state of the archive:
    // a statement left open holds its read transaction until this returns.
    QSqlQuery lettura(db);
    // The row is never fetched; only the open statement matters, and it closes when the variable
    // goes out of scope.
    lettura.setForwardOnly(true);
    lettura.exec(QStringLiteral("SELECT 1 FROM sqlite_schema"));
    // With every category shown, each outcome's marks come with the list:
    // a look reads the marks of all of them together, a read only the
    // common one.
    const LetturaImpronta cosa = categoria != catTutte ? LetturaImpronta::PerEsito
                                 : soloSeCambiato     ? LetturaImpronta::Insieme
                                                      : LetturaImpronta::Comune;
    ImprontaEsiti impronta;
    QString motivo;
    const bool segnata = LeggiImprontaEsiti(db, idPaziente, m_impronta, cosa, impronta, &motivo);
    // A look that cannot read the marks stops here with nothing touched. A full read goes on
    // without them: tutti is still true, so every summary is computed again.
    if (!segnata && soloSeCambiato) {
        if (errore)
            *errore = motivo;
        return Lettura::Fallita;
    }
    // The comparison also runs for a full read, because it fills tutti and cambiati; only a look
    // may stop on its answer. Marks that are not yet per outcome cannot be compared here and wait
    // for the rows below.
    if (segnata && impronta.perEsito && !ConfrontaImprontaEsiti(m_impronta, impronta, tutti, cambiati)
        && soloSeCambiato) {
        // Stored even though nothing differs: the counter has moved on, and keeping the old value
        // would make the next announcement repeat this look.
        m_impronta = std::move(impronta);
        m_cambiamentiLetti = cambiamenti;
        return Lettura::Invariata;
    }
    // Read into a local list, so that a failure leaves m_righe as it was.
    QList<RigaEsito> righe;
    // Counted before the read, so the first one sees 1 in the test on m_letture below and does not
    // read the lists a second time.
    ++m_letture;
    if (!LeggiEsitiGenerici(db, idPaziente, categoria, righe, errore))
        return Lettura::Fallita;
    // Here the rows just read supply what the marks lacked, and the comparison put off above can
    // be made. A look can therefore still end as Invariata after reading the rows, and m_letture
    // counts it.
    if (segnata && !impronta.perEsito) {
        CompletaImprontaEsiti(impronta, righe, m_impronta);
        if (!ConfrontaImprontaEsiti(m_impronta, impronta, tutti, cambiati) && soloSeCambiato) {
            m_impronta = std::move(impronta);
            m_cambiamentiLetti = cambiamenti;
            return Lettura::Invariata;
        }
    }
    if (!segnata)
        *tutti = true;
    if (*tutti) {
        // The lists and ranges were read on opening, just before the first
        // read; later they may have changed too.
        if (m_letture > 1)
            m_dati.Apri(idPaziente, &motivo);
        // Every summary depends on the common part, so none survives a change in it.
        m_riassunti.clear();
    } else {
        // The other summaries stay cached. With 300 outcomes listed and one changed,
        // BuildListaEsitiGenVis computes one summary and copies 299.
        for (const qint64 id : std::as_const(*cambiati))
            m_riassunti.remove(id);
    }
    // Unread marks make the next look read everything.
    m_impronta = std::move(impronta);
    m_cambiamentiLetti = cambiamenti;
    // The rows must be in place before BuildListaEsitiGenVis, which walks m_righe to fill m_lista
    // in the same order.
    m_righe = std::move(righe);
    BuildListaEsitiGenVis();
    return Lettura::Letta;
}

void TfrmRichiesteAccertamenti::letturaFallita(const QString &errore)
{
    // An empty list must not pass for a patient without outcomes.
    m_righe.clear();
    m_lista.clear();
    // Empty marks match nothing read before, so a later look does not take the emptied list for an
    // up-to-date one.
    m_impronta = ImprontaEsiti();
    riempiAlbero();
    MessaggioDlg(QStringLiteral("Impossibile leggere gli esiti del paziente:\n") + errore, mtError, mbOK, 0);
}

// Full read for the opening, a change of filter, and after adding or deleting. What changed is not
// looked at, because the tree is made again in any case and its first outcome becomes current.
void TfrmRichiesteAccertamenti::ApriEsiti()
{
    QSet<qint64> cambiati;
    bool tutti = false;
    QString errore;
    if (leggi(false, &cambiati, &tutti, &errore) == Lettura::Fallita) {
        letturaFallita(errore);
        return;
    }
    riempiAlbero();
}

void TfrmRichiesteAccertamenti::RicaricaDaAltrove()
{
    if (!isVisible())
        return;
    // Equal counters mean that the list already includes this change. If a save takes the counter
    // from 7 to 8 and the read after the editor records 8, the announcement of that save ends
    // here.
    if (OsservatoreArchivio::istanza().cambiamenti() == m_cambiamentiLetti)
        return;
    // Copied before leggi replaces m_righe; riscriviRighe needs both lists to see whether the
    // order held.
    const QList<RigaEsito> prima = m_righe;
    QSet<qint64> cambiati;
    bool tutti = false;
    // Invariata and Fallita both leave the tree alone. No error text is asked for, so a failure
    // here is silent.
    if (leggi(true, &cambiati, &tutti, nullptr) != Lettura::Letta)
        return;
    // When riscriviRighe refuses it has written nothing, so making the tree again below starts
    // from a consistent state.
    if (!tutti && riscriviRighe(prima, cambiati))
        return;
    const qint64 corrente = IDEsitoCorrente();
    const int scorrimento = tvEsiti->verticalScrollBar()->value();
    // Closed groups are remembered by heading text, because riempiAlbero destroys the items
    // themselves.
    QSet<QString> chiusi;
    for (int g = 0; g < tvEsiti->topLevelItemCount(); ++g)
        if (!tvEsiti->topLevelItem(g)->isExpanded())
            chiusi.insert(tvEsiti->topLevelItem(g)->text(colDataVisita));
    // This opens every group and selects the first outcome, so the user's view is put back after
    // it. Selecting comes first, since scrolling to a row opens its group; then the groups are
    // closed again, and the scroll is set last, when the height of the content is final.
    riempiAlbero();
    if (corrente > 0)
        SelezionaEsito(corrente);
    for (int g = 0; g < tvEsiti->topLevelItemCount(); ++g)
        if (chiusi.contains(tvEsiti->topLevelItem(g)->text(colDataVisita)))
            tvEsiti->topLevelItem(g)->setExpanded(false);
    tvEsiti->verticalScrollBar()->setValue(scorrimento);
}

void TfrmRichiesteAccertamenti::BuildListaEsitiGenVis()
{
    m_lista.clear();
    // Summarising reads a few rows per outcome, thousands of small reads
    // that would each take and release the archive's lock: a statement
    // left open across them holds it once, for this call only.
    QSqlQuery lettura(ArchivioCartella());
    lettura.setForwardOnly(true);
    lettura.exec(QStringLiteral("SELECT 1 FROM sqlite_schema"));
    for (const RigaEsito &r : std::as_const(m_righe)) {
        // A summary already in the cache is reused; a missing one is computed and kept. Either way
        // one entry is appended per row, which keeps m_lista and m_righe the same length, as
        // riscriviRighe requires. The entry is a copy, so removing it from the cache later does
        // not touch the list.
        auto it = m_riassunti.constFind(r.IDEsitoGen);
        if (it == m_riassunti.constEnd())
            it = m_riassunti.insert(r.IDEsitoGen, ImpostaEsitoVis(r, m_dati));
        m_lista.append(*it);
    }
}

// Used both for new rows and for rewriting existing ones, so it sets every cell it owns. The visit
// date is left out because it stands on the group's heading. Without a summary the outcome's text
// is empty.
void TfrmRichiesteAccertamenti::scriviRiga(QTreeWidgetItem *voce, const RigaEsito &r, const TEsitoGenVis *v)
{
    voce->setText(colDataEsecuzione, testoData(r.DataEsecuzione));
    voce->setText(colDataEsito, testoData(r.DataEsito));
    voce->setText(colEsame, r.DescrizionePrestazione);
    voce->setText(colEsito, v ? v->EsitoStr : QString());
    // Black is set explicitly: a rewritten row whose value is back within the norm would otherwise
    // stay red.
    voce->setForeground(colEsito, v && v->FuoriNorma ? QBrush(Qt::red) : QBrush(Qt::black));
    voce->setText(colTipo, r.DescrizioneCategoria);
    voce->setText(colIDEsitoGen, QString::number(r.IDEsitoGen));
    // The number is also kept as data, which is what IDEsitoCorrente, SelezionaEsito and
    // riscriviRighe read back.
    voce->setData(colIDEsitoGen, Qt::UserRole, r.IDEsitoGen);
}

void TfrmRichiesteAccertamenti::riempiAlbero()
{
    // Painting is held off until the end, so the user does not see the tree empty, fill and change
    // width.
    tvEsiti->setUpdatesEnabled(false);
    tvEsiti->clear();
    // Groups by visit date, newest first; within a group the list's order.
    QList<QDate> date;
    QSet<QDate> viste;
    for (const RigaEsito &r : std::as_const(m_righe))
        if (!viste.contains(r.DataVisita)) {
            viste.insert(r.DataVisita);
            date.append(r.DataVisita);
        }
    // An invalid date compares lower than any valid one, so its group comes last.
    std::sort(date.begin(), date.end(), [](const QDate &a, const QDate &b) { return a > b; });
    // Pointers into m_lista, good only while that list is not changed, which holds for the length
    // of this method.
    QHash<qint64, const TEsitoGenVis *> riassunti;
    riassunti.reserve(m_lista.size());
    for (const TEsitoGenVis &v : std::as_const(m_lista))
        if (!riassunti.contains(v.IDEsitoGen))
            riassunti.insert(v.IDEsitoGen, &v);
    // Columns as wide as their widest text, measured as the rows are made:
    // asking the view would lay out every row once more. The same dates,
    // exams and values come back row after row, and shaping a text costs
    // far more than finding it measured already.
    const QFontMetrics metriche(tvEsiti->font());
    QList<int> larghezze(colIDEsitoGen, 0);
    QHash<QString, int> misurati;
    const auto misura = [&](int colonna, const QString &testo) {
        auto it = misurati.constFind(testo);
        if (it == misurati.cend())
            it = misurati.insert(testo, metriche.horizontalAdvance(testo));
        larghezze[colonna] = qMax(larghezze[colonna], *it);
    };
    // The headers give the starting widths, so a column of short or empty cells still shows its
    // title.
    for (int c = 0; c < colIDEsitoGen; ++c)
        misura(c, tvEsiti->headerItem()->text(c));
    QHash<QDate, QTreeWidgetItem *> gruppi;
    QList<QTreeWidgetItem *> voci;
    for (const QDate &d : std::as_const(date)) {
        // Made outside the tree and added together further down: the view is then told once, with
        // the children already in place.
        auto *gruppo = new QTreeWidgetItem;
        gruppo->setText(colDataVisita, testoData(d));
        gruppo->setFirstColumnSpanned(true);
        // Enabled but not selectable, since a heading is not an outcome to open.
        gruppo->setFlags(Qt::ItemIsEnabled);
        gruppi.insert(d, gruppo);
        voci.append(gruppo);
        misura(colDataVisita, gruppo->text(colDataVisita));
    }
    for (const RigaEsito &r : std::as_const(m_righe)) {
        // The group always exists, because the dates were gathered from these same rows. Children
        // are appended in m_righe's order.
        auto *voce = new QTreeWidgetItem(gruppi.value(r.DataVisita));
        scriviRiga(voce, r, riassunti.value(r.IDEsitoGen));
        for (int c = 0; c < colIDEsitoGen; ++c)
            if (c != colDataVisita)
                misura(c, voce->text(c));
    }
    // From here on the tree owns the headings and, through them, the outcome rows.
    tvEsiti->addTopLevelItems(voci);
    tvEsiti->expandAll();
    for (int c = 0; c < colIDEsitoGen; ++c)
        tvEsiti->setColumnWidth(c, larghezze[c] + margineColonna(c));
    faiSpazioAlleColonne();
    // The first in the list's order, which need not be the top row of the tree. Callers that want
    // another row select it afterwards.
    if (!m_righe.isEmpty())
        SelezionaEsito(m_righe.first().IDEsitoGen);
    tvEsiti->setUpdatesEnabled(true);
}

// All the checks come before the first write, so false means the tree is untouched.
bool TfrmRichiesteAccertamenti::riscriviRighe(const QList<RigaEsito> &prima, const QSet<qint64> &esiti)
{
    if (prima.size() != m_righe.size() || m_lista.size() != m_righe.size())
        return false;
    // Each position must hold the same outcome under the same visit date. An outcome moved from
    // the 3rd to the 5th of a month belongs in another group, and one inserted or removed shifts
    // the others; both need a new tree.
    for (int i = 0; i < m_righe.size(); ++i)
        if (prima.at(i).IDEsitoGen != m_righe.at(i).IDEsitoGen || prima.at(i).DataVisita != m_righe.at(i).DataVisita)
            return false;
    QHash<qint64, QTreeWidgetItem *> voci;
    for (int g = 0; g < tvEsiti->topLevelItemCount(); ++g) {
        QTreeWidgetItem *gruppo = tvEsiti->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i)
            voci.insert(gruppo->child(i)->data(colIDEsitoGen, Qt::UserRole).toLongLong(), gruppo->child(i));
    }
    // The map has one entry per outcome number, so a repeated number or a row missing from the
    // tree gives a smaller count and a rebuild.
    if (voci.size() != m_righe.size())
        return false;
    // A text that grew ("un esito MM inserito" where nothing was) widens
    // its column instead of showing its start.
    const QFontMetrics metriche(tvEsiti->font());
    bool allargata = false;
    for (int i = 0; i < m_righe.size(); ++i) {
        const RigaEsito &r = m_righe.at(i);
        if (!esiti.contains(r.IDEsitoGen))
            continue;
        QTreeWidgetItem *voce = voci.value(r.IDEsitoGen);
        scriviRiga(voce, r, &m_lista.at(i));
        // Starts after the visit date, whose headings have not changed. Columns only widen here:
        // one at 90 that needs 120 becomes 120, one at 150 stays as it is.
        for (int c = colDataEsecuzione; c < colIDEsitoGen; ++c) {
            const int serve = metriche.horizontalAdvance(voce->text(c)) + margineColonna(c);
            if (tvEsiti->columnWidth(c) < serve) {
                tvEsiti->setColumnWidth(c, serve);
                allargata = true;
            }
        }
    }
    if (allargata)
        faiSpazioAlleColonne();
    return true;
}

// A date heading counts as no outcome and gives 0, the value the commands test before acting.
qint64 TfrmRichiesteAccertamenti::IDEsitoCorrente() const
{
    const QTreeWidgetItem *voce = tvEsiti->currentItem();
    if (!voce || !voce->parent())
        return 0;
    return voce->data(colIDEsitoGen, Qt::UserRole).toLongLong();
}

bool TfrmRichiesteAccertamenti::SelezionaEsito(qint64 idEsitoGen)
{
    for (int g = 0; g < tvEsiti->topLevelItemCount(); ++g) {
        QTreeWidgetItem *gruppo = tvEsiti->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i) {
            QTreeWidgetItem *voce = gruppo->child(i);
            if (voce->data(colIDEsitoGen, Qt::UserRole).toLongLong() == idEsitoGen) {
                tvEsiti->setCurrentItem(voce);
                tvEsiti->scrollToItem(voce);
                return true;
            }
        }
    }
    return false;
}

void TfrmRichiesteAccertamenti::ApriEsito(qint64 idEsitoGen)
{
    // An outcome hidden by the category filter is not in the tree, so nothing opens for it.
    if (SelezionaEsito(idEsitoGen))
        SBApriEsitoClick();
}

void TfrmRichiesteAccertamenti::SBApriEsitoClick()
{
    const qint64 id = IDEsitoCorrente();
    if (id <= 0)
        return;
    ApriEditorEsito(this, ArchivioCartella(), int(id));
    // The editor may have changed dates, values, media or the report of
    // this outcome; what else changed meanwhile shows with it, and the
    // announcement of its save then finds nothing left to read. Only the
    // outcomes that changed are summarised again.
    const QList<RigaEsito> prima = m_righe;
    // Dropped whatever the marks say, so leggi computes this outcome's summary again.
    m_riassunti.remove(id);
    QSet<qint64> cambiati;
    bool tutti = false;
    QString errore;
    if (leggi(false, &cambiati, &tutti, &errore) == Lettura::Fallita) {
        letturaFallita(errore);
        return;
    }
    // leggi empties the set when it starts, so the number is added after it; otherwise the edited
    // row might keep its old cells.
    cambiati.insert(id);
    // A changed visit date ends here through riscriviRighe's refusal. The new tree starts on its
    // first row, hence the selection of the edited outcome.
    if (tutti || !riscriviRighe(prima, cambiati)) {
        riempiAlbero();
        SelezionaEsito(id);
        return;
    }
    if (IDEsitoCorrente() != id)
        SelezionaEsito(id);
    tvEsiti->expandAll();
}

// With a focus margin of 3 and an indentation of 20, the first column gets 2 * 3 + 16 + 20 = 42
// pixels beside its text and the others 22.
int TfrmRichiesteAccertamenti::margineColonna(int colonna) const
{
    // Room for the cell margins and the bold header, and in the first column
    // for the branch indentation.
    return 2 * tvEsiti->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tvEsiti) + 16
           + (colonna == 0 ? tvEsiti->indentation() : 0);
}

void TfrmRichiesteAccertamenti::faiSpazioAlleColonne()
{
    // The frame on both sides and the vertical scroll bar are counted even when the bar is not
    // showing, so its appearance does not cover the last column.
    int totale = 2 * tvEsiti->frameWidth()
                 + tvEsiti->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvEsiti->verticalScrollBar());
    for (int c = 0; c < colIDEsitoGen; ++c)
        if (!tvEsiti->isColumnHidden(c))
            totale += tvEsiti->columnWidth(c);
    // The window opens, or grows, wide enough for every column.
    FaiSpazioAllaVista(tvEsiti, totale);
}

void TfrmRichiesteAccertamenti::sbMonitoraggioClick()
{
    const qint64 id = IDEsitoCorrente();
    if (id <= 0)
        return;
    for (const RigaEsito &r : std::as_const(m_righe))
        if (r.IDEsitoGen == id) {
            // The window is passed as the list to open outcomes through, not as the parent widget.
            TfrmMonitoraggioEsiti monitoraggio(this);
            // The fields have to be filled before exec, because the monitoring window reads them
            // when it is shown.
            monitoraggio.IDEsitoGen = r.IDEsitoGen;
            monitoraggio.CodicePrestazione = r.CodicePrestazione;
            monitoraggio.IDCategoria = r.IDCategoria;
            monitoraggio.DescrizionePrestazione = r.DescrizionePrestazione;
            monitoraggio.TipoValore = r.TipoValore;
            monitoraggio.TipoPrestazione = r.TipoPrestazione;
            monitoraggio.exec();
            // Leaves the loop at once: an outcome opened from the monitoring window makes this one
            // read its list again, and r and the loop would then refer to rows that are gone.
            return;
        }
}

void TfrmRichiesteAccertamenti::sbNuovoEsitoClick()
{
    QString errore;
    if (!AggiungiEsitiDaSelezione(this, ArchivioCartella(), IDPazienteCorrente(), QVariant(), nullptr, &errore))
        MessaggioDlg(QStringLiteral("Impossibile aggiungere gli esami scelti:\n") + errore, mtError, mbOK, 0);
    // Read again after a failure too, so the list shows what the archive really holds.
    ApriEsiti();
}

void TfrmRichiesteAccertamenti::sbEliminaEsitoClick()
{
    const qint64 id = IDEsitoCorrente();
    if (id <= 0)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'esito selezionato ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    QString errore;
    QString erroreFile;
    // Two separate failures: errore means that the outcome could not be deleted, while erroreFile
    // comes with a successful deletion whose files could not all be removed, and is only a
    // warning.
    if (!EliminaEsito(ArchivioCartella(), IDPazienteCorrente(), id, &errore, &erroreFile))
        MessaggioDlg(QStringLiteral("Impossibile eliminare l'esito:\n") + errore, mtError, mbOK, 0);
    else if (!erroreFile.isEmpty())
        MessaggioDlg(QStringLiteral("L'esito è stato eliminato, ma non è stato possibile cancellare i file:\n")
                         + erroreFile,
                     mtWarning, mbOK, 0);
    ApriEsiti();
}

void TfrmRichiesteAccertamenti::closeEvent(QCloseEvent *evento)
{
    // The diary's outcome rows follow the outcomes as this window leaves
    // them: all of them, whatever the filter shows (the rows of the
    // outcomes filtered out would otherwise be taken out of the diary).
    QList<RigaEsito> tutte = m_righe;
    QString errore;
    // With every category shown, m_righe is already the full list and no read is needed. If the
    // read fails the diary is left as it was, since a partial list would take rows out of it, and
    // the window closes all the same.
    if (cbCategoria->currentIndex() != catTutte
        && !LeggiEsitiGenerici(ArchivioCartella(), IDPazienteCorrente(), catTutte, tutte, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile aggiornare il diario clinico con gli esiti del paziente:\n") + errore,
                     mtError, mbOK, 0);
        QWidget::closeEvent(evento);
        return;
    }
    AggiornaDiarioClinico(RecordDiarioEsiti(tutte), QStringLiteral("IDEsitoGen"), QStringLiteral("DataEsito"), false,
                          ceEsito);
    QWidget::closeEvent(evento);
}
