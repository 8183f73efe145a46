/*
 * Lists the invoices of one physician and one year and lets the user add, edit and delete them.
 * ApplicaFiltro reads the two boxes above the table through IDMedicoSelezionato and
 * AnnoSelezionato and has the model load the matching rows. The constructor builds the controls
 * before ApreTabelle fills the boxes, and m_caricamento is raised meanwhile so that their signals
 * start no query. Editing goes through ModificaFattura, which runs the editor as a modal dialog
 * and then lets dopoModifica reload the list around the saved invoice. The buttons work on the
 * current row, which ApplicaFiltro sets again after a reload that finds rows.
 */
#include "practice/fatture/FrmFatture.h"
#include "practice/fatture/ElencoFatture.h"
#include "practice/fatture/FrmModificaFattura.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Read at each call, not kept, so the window follows the setting as it stands. With no
// configuration loaded the invoices count as divided by physician.
bool centralizzata()
{
    return gGlobalConfig && gGlobalConfig->FatturazioneCentralizzata;
}

} // namespace

TfrmFatture::TfrmFatture(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmFatture));
    setWindowTitle(QStringLiteral("Fatture"));
    // The flag makes this a window of its own even when a parent is given; without it the widget
    // would be drawn inside the parent.
    setWindowFlag(Qt::Tool);
    CollegaAiuto(this, kContestoAiuto);
    creaControlli();
    ApreTabelle();
}

TfrmFatture::~TfrmFatture() = default;

void TfrmFatture::creaControlli()
{
    gbFatture = new QGroupBox(QStringLiteral("Fatture Emesse"), this);
    lcbMedico = new QComboBox(gbFatture);
    lcbMedico->setObjectName(QStringLiteral("lcbMedico"));
    lbMedico = new QLabel(QStringLiteral("Medico"), gbFatture);
    lbMedico->setBuddy(lcbMedico);
    cbFiltroAnno = new QComboBox(gbFatture);
    cbFiltroAnno->setObjectName(QStringLiteral("cbFiltroAnno"));
    auto *lbAnno = new QLabel(QStringLiteral("Anno"), gbFatture);
    lbAnno->setBuddy(cbFiltroAnno);
    auto *filtri = new QHBoxLayout;
    filtri->addWidget(lbMedico);
    filtri->addWidget(lcbMedico, 1);
    filtri->addWidget(lbAnno);
    filtri->addWidget(cbFiltroAnno);

    m_modello = new ModelloFatture(this);
    tvFatture = new QTableView(gbFatture);
    MostraTestoElencoVuoto(tvFatture);
    tvFatture->setObjectName(QStringLiteral("tvFatture"));
    tvFatture->setModel(m_modello);
    tvFatture->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvFatture->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvFatture->setSelectionMode(QAbstractItemView::SingleSelection);
    tvFatture->verticalHeader()->hide();
    tvFatture->verticalHeader()->setDefaultSectionSize(tvFatture->fontMetrics().height() + 6);
    tvFatture->setWordWrap(false);
    // SBModificaClick works on the current row, so the row clicked is made current before it is
    // called.
    connect(tvFatture, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            tvFatture->setCurrentIndex(indice);
        SBModificaClick();
    });

    auto *griglia = new QVBoxLayout(gbFatture);
    griglia->addLayout(filtri);
    griglia->addWidget(tvFatture, 1);

    const auto pulsante = [this](const QString &testo, const char *nome) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    SBNuovo = pulsante(QStringLiteral("Nuova"), "SBNuovo");
    SBModifica = pulsante(QStringLiteral("Modifica"), "SBModifica");
    SBElimina = pulsante(QStringLiteral("Elimina"), "SBElimina");
    connect(SBNuovo, &QPushButton::clicked, this, &TfrmFatture::SBNuovoClick);
    connect(SBModifica, &QPushButton::clicked, this, &TfrmFatture::SBModificaClick);
    connect(SBElimina, &QPushButton::clicked, this, &TfrmFatture::SBEliminaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBNuovo);
    pulsanti->addWidget(SBModifica);
    pulsanti->addWidget(SBElimina);
    pulsanti->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbFatture, 1);
    layout->addLayout(pulsanti);
    resize(560, 440);

    // The signal also fires while the code clears and fills the box. The flag keeps those steps
    // from querying the archive on a half-filled filter.
    connect(lcbMedico, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricamento)
            ApplicaFiltro();
    });
    connect(cbFiltroAnno, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricamento)
            ApplicaFiltro();
    });
}

// Leaves the boxes and the table empty when there is no connection. When the years cannot be read,
// the physicians are already listed but the year box stays empty, and AnnoSelezionato then returns
// 0.
void TfrmFatture::ApreTabelle()
{
    // The rollback puts the flag back on every way out, the early returns included.
    const QScopedValueRollback caricamento(m_caricamento, true);
    lcbMedico->clear();
    cbFiltroAnno->clear();
    m_modello->Svuota();
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QString errore;
    QList<MedicoFatture> medici;
    if (!LeggiMediciFatture(db, &medici, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco dei medici:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    for (const MedicoFatture &m : std::as_const(medici))
        lcbMedico->addItem(m.nominativo, m.id);
    // The logged-in physician's invoices; a secretary sees the first
    // physician's.
    const int corrente = lcbMedico->findData(IDMedicoCorrente);
    // findData gives -1 when the current user is not among the physicians: the first entry is
    // taken then, or no entry at all when the list is empty.
    lcbMedico->setCurrentIndex(corrente >= 0 ? corrente : (lcbMedico->count() > 0 ? 0 : -1));
    const bool centrale = centralizzata();
    lbMedico->setVisible(!centrale);
    lcbMedico->setVisible(!centrale);

    const QList<int> anni = AnniFatture(db, &errore);
    // An empty list is handled as a failed read, so the code below can rely on last() having a
    // year to return.
    if (anni.isEmpty()) {
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco delle fatture:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    mostraAnni(anni, anni.last());
    m_caricamento = false;
    // Called by hand, because the signals sent while the boxes were being filled were ignored.
    ApplicaFiltro();
    // Sized once, on the widest texts a year can hold rather than on its
    // thousands of rows; the names stretch.
    ColonnaAdattata numero;
    numero.colonna = ModelloFatture::colNumero;
    numero.testoPiuLargo = QStringLiteral("000000");
    ColonnaAdattata data;
    data.colonna = ModelloFatture::colData;
    data.testoPiuLargo = QStringLiteral("00/00/0000");
    ColonnaAdattata nominativo;
    nominativo.colonna = ModelloFatture::colNominativo;
    nominativo.elastica = true;
    nominativo.caratteriMassimi = 40;
    ColonnaAdattata importo;
    importo.colonna = ModelloFatture::colImporto;
    importo.testoPiuLargo = QStringLiteral("€ 000.000,00");
    AdattaColonne(tvFatture, {numero, data, nominativo, importo});
    if (m_modello->rowCount() > 0)
        tvFatture->setCurrentIndex(m_modello->index(m_modello->rowCount() - 1, ModelloFatture::colNumero));
}

// Replaces the years offered without loading any invoices: the caller has to run ApplicaFiltro
// afterwards. A year missing from the list gives way to the last one; with an empty list nothing
// is selected, as count() - 1 is -1.
void TfrmFatture::mostraAnni(const QList<int> &anni, int selezionato)
{
    // Nested in ApreTabelle this puts back true, and after dopoModifica false: the caller's own
    // state survives.
    const QScopedValueRollback caricamento(m_caricamento, true);
    cbFiltroAnno->clear();
    for (int anno : anni)
        cbFiltroAnno->addItem(QString::number(anno), anno);
    const int indice = cbFiltroAnno->findData(selezionato);
    cbFiltroAnno->setCurrentIndex(indice >= 0 ? indice : cbFiltroAnno->count() - 1);
}

// Under centralised invoicing the physician box is hidden but still holds a selection, so the
// setting is tested first and the box ignored. 0 is a valid key here; only -1 means no choice.
int TfrmFatture::IDMedicoSelezionato() const
{
    if (centralizzata())
        return 0;
    return lcbMedico->currentIndex() >= 0 ? lcbMedico->currentData().toInt() : -1;
}

int TfrmFatture::AnnoSelezionato() const
{
    return cbFiltroAnno->currentIndex() >= 0 ? cbFiltroAnno->currentData().toInt() : 0;
}

// Loads the rows for the two boxes and makes the last row current. Callers that want another row
// select it afterwards.
void TfrmFatture::ApplicaFiltro()
{
    const int medico = IDMedicoSelezionato();
    const int anno = AnnoSelezionato();
    // This also covers a window opened without a connection: the year box is empty then, so the
    // method returns before it uses frmDatiStile.
    if (medico < 0 || anno <= 0) {
        m_modello->Svuota();
        return;
    }
    QString errore;
    if (!m_modello->Carica(frmDatiStile->cnCartellaClinica(), medico, anno, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco delle fatture:\n%1").arg(errore), mtError, mbOK, 0);
    if (m_modello->rowCount() > 0)
        tvFatture->setCurrentIndex(m_modello->index(m_modello->rowCount() - 1, ModelloFatture::colNumero));
}

// 0 when the table is empty. With rows but none current, the first row counts as selected.
qint64 TfrmFatture::IDFatturaSelezionata() const
{
    if (m_modello->rowCount() == 0)
        return 0;
    const int riga = tvFatture->currentIndex().row();
    return m_modello->IDFattura(riga < 0 ? 0 : riga);
}

// Searches only the rows now loaded; false, with the selection untouched, for an invoice of
// another year or physician.
bool TfrmFatture::SelezionaFattura(qint64 idFattura)
{
    const int riga = m_modello->RigaFattura(idFattura);
    if (riga < 0)
        return false;
    tvFatture->setCurrentIndex(m_modello->index(riga, ModelloFatture::colNumero));
    tvFatture->scrollTo(tvFatture->currentIndex());
    return true;
}

// Control stays here until the editor closes. The key is read back from the editor because a new
// invoice enters with 0 and gets its key only when it is stored.
qint64 TfrmFatture::ModificaFattura(qint64 idFattura, const QString &titolo)
{
    // The inner block destroys the editor before the list is reloaded, so the result is copied out
    // first.
    qint64 salvata = 0;
    {
        TfrmModificaFattura editor(this);
        editor.IDFattura = idFattura;
        editor.IDMedico = qMax(0, IDMedicoSelezionato());
        editor.setWindowTitle(titolo);
        editor.exec();
        salvata = editor.Salvata() ? editor.IDFattura : 0;
    }
    dopoModifica(salvata);
    return salvata;
}

// The list is reloaded even when salvata is 0. After a save it first moves to the year of the
// invoice, which the user may have changed by editing the date.
void TfrmFatture::dopoModifica(qint64 salvata)
{
    const int anno = AnnoSelezionato();
    // The year shown is the fallback when the saved invoice cannot be read back.
    int annoFattura = anno;
    if (salvata > 0) {
        DatiFattura f;
        QString errore;
        if (LeggiFattura(frmDatiStile->cnCartellaClinica(), salvata, &f, &errore) && f.data.isValid())
            annoFattura = f.data.year();
        // A year that just got its first invoice joins the list, and the
        // list goes to the invoice's year so that it can be shown.
        const QList<int> anni = AnniFatture(frmDatiStile->cnCartellaClinica(), &errore);
        if (!anni.isEmpty()) {
            QList<int> elenco;
            // The years already offered are merged in, so none of them vanishes. With 2020 to 2024
            // in the box and 2021 to 2025 read, primo is 2020 and ultimo 2025, and the loop adds
            // each year between them. This relies on both lists running from the oldest year to
            // the newest.
            const int primo = qMin(anni.first(), cbFiltroAnno->count() > 0 ? cbFiltroAnno->itemData(0).toInt() : anni.first());
            const int ultimo = qMax(anni.last(), cbFiltroAnno->count() > 0
                                                     ? cbFiltroAnno->itemData(cbFiltroAnno->count() - 1).toInt()
                                                     : anni.last());
            for (int a = primo; a <= ultimo; ++a)
                elenco << a;
            mostraAnni(elenco, annoFattura);
        }
    }
    // ApplicaFiltro makes the last row current, so the saved invoice must be selected after it,
    // not before.
    ApplicaFiltro();
    if (salvata > 0)
        SelezionaFattura(salvata);
}

void TfrmFatture::SBNuovoClick()
{
    // The rule goes by position: the last entry of the box is the newest year, the only one open
    // to new invoices.
    if (cbFiltroAnno->currentIndex() != cbFiltroAnno->count() - 1) {
        MostraMessaggio(QStringLiteral("Non possibile emettere fatture per gli anni precedenti."));
        return;
    }
    ModificaFattura(0, QStringLiteral("Nuova Fattura"));
}

void TfrmFatture::SBModificaClick()
{
    const qint64 id = IDFatturaSelezionata();
    if (id <= 0) {
        // With nothing listed the editor opens on a new invoice, under the
        // same rule as "Nuova".
        SBNuovoClick();
        return;
    }
    ModificaFattura(id, QStringLiteral("Modifica Fattura"));
}

void TfrmFatture::SBEliminaClick()
{
    const qint64 id = IDFatturaSelezionata();
    if (id <= 0)
        return;
    // Kept before the deletion, since the reload moves the current row.
    const int riga = qMax(0, tvFatture->currentIndex().row());
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare la Fattura selezionata ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    QString errore;
    if (!EliminaFattura(frmDatiStile->cnCartellaClinica(), id, &errore))
        MessaggioDlg(QStringLiteral("Impossibile eliminare la fattura:\n%1").arg(errore), mtError, mbOK, 0);
    // The selection then stays at the same height. Deleting row 1 of 5 selects the invoice that
    // has moved up into row 1; deleting row 4, the last, gives qMin(4, 3) and selects row 3.
    ApplicaFiltro();
    if (m_modello->rowCount() > 0)
        tvFatture->setCurrentIndex(
            m_modello->index(qMin(riga, m_modello->rowCount() - 1), ModelloFatture::colNumero));
}

void TfrmFatture::showEvent(QShowEvent *evento)
{
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Only a show asked for by the program centres the window, so it stays where the
    // user has moved it.
    QWidget::showEvent(evento);
    if (!evento->spontaneous())
        CentraFinestra(this);
}

void RegistraFinestraFatture()
{
    // The lambda builds a new window without a parent at each call.
    RegistraFinestra(QLatin1String(kFrmFatture), {[] { return new TfrmFatture; }, {}});
}
