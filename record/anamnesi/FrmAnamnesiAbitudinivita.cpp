/*
 * Shows and edits a patient's life habits on four tabbed pages: one record of single values and
 * dates, plus a list of narcotics. Dati reads both; mostraDati copies the record into the
 * controls, and scriviControlli and ValidazioneGenerale copy it back just before the base class
 * saves. Until then typing only sets ModificatoFlag, whereas narcotics go from their editor
 * straight into the pending rows of Dati.Stupefacenti. The tables m_legami and m_date tie columns
 * to controls and drive loading, storing and change tracking. The narcotics grid is sorted by a
 * proxy, so a grid row and a position in the list are different numbers and must be mapped.
 */
#include "record/anamnesi/FrmAnamnesiAbitudinivita.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "platform/Messaggi.h"
#include "record/anamnesi/CampiAnamnesiVita.h"
#include "record/anamnesi/FrmModificaAnamnesiAbitudiniDiVita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace CampiAnamnesiVita;

namespace {

constexpr int kContestoAiuto = 5;
const QString kDataNonValida = QStringLiteral("La data inizio immessa non è valida, inserire una data valida!");
// The same lookup list serves the five "Consumo" drop-downs: tobacco, coffee, wine, beer and
// spirits.
const QString kConsumo = QStringLiteral("ListaConsumoSostanzeNocive");

// Adds a caption and its control as one row of a grid.
void riga(QGridLayout *griglia, const QString &testo, QWidget *controllo)
{
    // An empty QGridLayout already counts one row, so the first pair lands in row 1 and the next
    // ones in 2, 3 and so on. Reading the count before adding keeps caption and control on the
    // same row.
    const int r = griglia->rowCount();
    auto *l = new QLabel(testo);
    l->setBuddy(controllo);
    // Adding to the layout also gives the widget a new parent: the caption, created without one,
    // and a control created on the page both end up owned by the box that holds the grid.
    griglia->addWidget(l, r, 0);
    griglia->addWidget(controllo, r, 1);
}

} // namespace

// The order matters: ImpostaControlli reads into widgets and tables that creaPagine has to create
// first.
TfrmAnamnesiAbitudinivita::TfrmAnamnesiAbitudinivita(QWidget *parent)
    : TFinestraAnamnesi(kFrmAnamnesiAbitudinivita, QStringLiteral("Anamnesi abitudini di vita"), kContestoAiuto, parent)
{
    // The base class keeps these addresses and saves or forgets both lists together, so the record
    // and the narcotics cannot be confirmed separately.
    GestisciRighe(&Dati.Riga);
    GestisciRighe(&Dati.Stupefacenti);
    creaPagine();
    ImpostaControlli();
}

// Builds the widgets, then the two column tables, then the connections that loop over those
// tables. No patient data is read here. A new field needs its control, its place in a layout and
// an entry in m_legami or m_date; without the entry it is neither loaded, nor stored, nor noticed
// as a change.
void TfrmAnamnesiAbitudinivita::creaPagine()
{
    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    // ---- Tobacco and coffee
    tsTabacco = new QWidget;
    tsTabacco->setObjectName(QStringLiteral("tsTabacco"));
    cbConsumoTabacco = creaCombo(tsTabacco, "cbConsumoTabacco", kConsumo);
    edSigarette = creaNumero(tsTabacco, "edSigarette");
    edSigari = creaNumero(tsTabacco, "edSigari");
    edPipa = creaNumero(tsTabacco, "edPipa");
    edDataInizioTabacco = creaData(tsTabacco, "edDataInizioTabacco");
    edDataFineTabacco = creaData(tsTabacco, "edDataFineTabacco");
    edTentativiTabacco = creaNumero(tsTabacco, "edTentativiTabacco");
    cbConsumoCaffe = creaCombo(tsTabacco, "cbConsumoCaffe", kConsumo);
    edCaffe = creaNumero(tsTabacco, "edCaffe");
    edDataInizioCaffe = creaData(tsTabacco, "edDataInizioCaffe");
    edDataFineCaffe = creaData(tsTabacco, "edDataFineCaffe");
    {
        auto *tabacco = new QGroupBox(QStringLiteral("Tabacco"));
        auto *g = new QGridLayout(tabacco);
        riga(g, QStringLiteral("Consumo"), cbConsumoTabacco);
        riga(g, QStringLiteral("Sigarette / g"), edSigarette);
        riga(g, QStringLiteral("Sigari / g"), edSigari);
        riga(g, QStringLiteral("Pipe / g"), edPipa);
        riga(g, QStringLiteral("Data Inizio"), edDataInizioTabacco);
        riga(g, QStringLiteral("Data fine"), edDataFineTabacco);
        riga(g, QStringLiteral("Tentativi di smettere"), edTentativiTabacco);
        auto *caffe = new QGroupBox(QStringLiteral("Caffè"));
        auto *c = new QGridLayout(caffe);
        riga(c, QStringLiteral("Consumo"), cbConsumoCaffe);
        riga(c, QStringLiteral("Tazz/g"), edCaffe);
        riga(c, QStringLiteral("Data inizio"), edDataInizioCaffe);
        riga(c, QStringLiteral("Data fine"), edDataFineCaffe);
        // rowCount() is the index just past the last row used, so the stretch goes to an empty row
        // that takes the spare height. The four coffee rows stay at the top beside the taller
        // tobacco box.
        c->setRowStretch(c->rowCount(), 1);
        auto *l = new QHBoxLayout(tsTabacco);
        l->addWidget(tabacco);
        l->addWidget(caffe);
    }
    pcPagine->addTab(tsTabacco, QStringLiteral("Tabacco / Caffè"));

    // ---- Alcohol
    tsAlcool = new QWidget;
    tsAlcool->setObjectName(QStringLiteral("tsAlcool"));
    cbConsumoVino = creaCombo(tsAlcool, "cbConsumoVino", kConsumo);
    edVino = creaNumero(tsAlcool, "edVino");
    edDataInizioVino = creaData(tsAlcool, "edDataInizioVino");
    edDataFineVino = creaData(tsAlcool, "edDataFineVino");
    cbConsumoBirra = creaCombo(tsAlcool, "cbConsumoBirra", kConsumo);
    edBirra = creaNumero(tsAlcool, "edBirra");
    edDataInizioBirra = creaData(tsAlcool, "edDataInizioBirra");
    edDataFineBirra = creaData(tsAlcool, "edDataFineBirra");
    cbConsumoSuperalcolici = creaCombo(tsAlcool, "cbConsumoSuperalcolici", kConsumo);
    edSuperalcolici = creaNumero(tsAlcool, "edSuperalcolici");
    edDataInizioSuperalcolici = creaData(tsAlcool, "edDataInizioSuperalcolici");
    edDataFineSuperalcolici = creaData(tsAlcool, "edDataFineSuperalcolici");
    chkEtilismo = new QCheckBox(QStringLiteral("Etilismo"), tsAlcool);
    chkEtilismo->setObjectName(QStringLiteral("chkEtilismo"));
    edTentativiEtilismo = creaNumero(tsAlcool, "edTentativiEtilismo");
    {
        // The three drinks share this layout; the captions that differ between them, for the
        // glasses and for the start date, are passed in.
        auto gruppo = [](const QString &titolo, const QString &bicchieri, QWidget *consumo, QWidget *quanti,
                         QWidget *inizio, QWidget *fine, const QString &testoInizio) {
            auto *box = new QGroupBox(titolo);
            auto *g = new QGridLayout(box);
            riga(g, QStringLiteral("Consumo"), consumo);
            riga(g, bicchieri, quanti);
            riga(g, testoInizio, inizio);
            riga(g, QStringLiteral("Data fine"), fine);
            return box;
        };
        auto *gruppi = new QHBoxLayout;
        gruppi->addWidget(gruppo(QStringLiteral("Vino"), QStringLiteral("Bic/g"), cbConsumoVino, edVino, edDataInizioVino,
                                 edDataFineVino, QStringLiteral("Data inizio")));
        gruppi->addWidget(gruppo(QStringLiteral("Birra"), QStringLiteral("Bic/g"), cbConsumoBirra, edBirra,
                                 edDataInizioBirra, edDataFineBirra, QStringLiteral("Data inizio")));
        gruppi->addWidget(gruppo(QStringLiteral("Superalcolici"), QStringLiteral("Bic.ini/g"), cbConsumoSuperalcolici,
                                 edSuperalcolici, edDataInizioSuperalcolici, edDataFineSuperalcolici,
                                 QStringLiteral("Data Inizio")));
        auto *etilismo = new QHBoxLayout;
        etilismo->addWidget(chkEtilismo);
        auto *tentativi = new QLabel(QStringLiteral("Tentativi di smettere"));
        tentativi->setBuddy(edTentativiEtilismo);
        etilismo->addWidget(tentativi);
        etilismo->addWidget(edTentativiEtilismo);
        etilismo->addStretch();
        auto *l = new QVBoxLayout(tsAlcool);
        l->addLayout(gruppi);
        l->addLayout(etilismo);
        l->addStretch();
    }
    pcPagine->addTab(tsAlcool, QStringLiteral("Alcool"));

    // ---- Diet
    tsAlimentazione = new QWidget;
    tsAlimentazione->setObjectName(QStringLiteral("tsAlimentazione"));
    cbTipoAlimentazione = creaCombo(tsAlimentazione, "cbTipoAlimentazione", QStringLiteral("ListaAlimentazione"));
    cbQuantitativo = creaCombo(tsAlimentazione, "cbQuantitativo", QStringLiteral("ListaQuantitativoPasti"));
    edPasti = creaNumero(tsAlimentazione, "edPasti");
    cbTipoPasti = creaCombo(tsAlimentazione, "cbTipoPasti", QStringLiteral("ListaPasti"));
    {
        auto *g = new QGridLayout(tsAlimentazione);
        riga(g, QStringLiteral("Tipo"), cbTipoAlimentazione);
        riga(g, QStringLiteral("Quantitativo"), cbQuantitativo);
        riga(g, QStringLiteral("Numero pasti giornalieri"), edPasti);
        riga(g, QStringLiteral("Tipologia pasti"), cbTipoPasti);
        g->setRowStretch(g->rowCount(), 1);
        // Column 2 holds nothing: it takes the spare width, so the drop-downs are not stretched
        // across the page.
        g->setColumnStretch(2, 1);
    }
    pcPagine->addTab(tsAlimentazione, QStringLiteral("Alimentazione"));

    // ---- Narcotics
    tsStupefacenti = new QWidget;
    tsStupefacenti->setObjectName(QStringLiteral("tsStupefacenti"));
    grStupefacenti = CreaGrigliaAnamnesi(tsStupefacenti, "grStupefacenti");
    SBNuovo = PulsanteAnamnesi(QStringLiteral("Nuovo"), "SBNuovo", tsStupefacenti);
    SBApri = PulsanteAnamnesi(QStringLiteral("Apri"), "SBApri", tsStupefacenti);
    SBElimina = PulsanteAnamnesi(QStringLiteral("Elimina"), "SBElimina", tsStupefacenti);
    {
        auto *pulsanti = new QHBoxLayout;
        pulsanti->addWidget(SBNuovo);
        pulsanti->addWidget(SBApri);
        pulsanti->addWidget(SBElimina);
        pulsanti->addStretch();
        auto *l = new QVBoxLayout(tsStupefacenti);
        l->addWidget(grStupefacenti, 1);
        l->addLayout(pulsanti);
    }
    pcPagine->addTab(tsStupefacenti, QStringLiteral("Stupefacenti"));

    btConferma = creaConferma();
    btAnnulla = creaAnnulla();
    auto *comandi = new QHBoxLayout;
    comandi->addStretch();
    comandi->addWidget(btConferma);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPagine, 1);
    layout->addLayout(comandi);

    // Columns of the single record and the control that edits each. The control's class decides
    // the conversion: a drop-down stands for an ID, a line edit for a number, a check box for a
    // flag. A control of another class would be passed over in silence by the loops. Dates are
    // kept apart in m_date because they must be checked before they are stored, and because a
    // wrong one has to bring its page to the front.
    m_legami = {
        {QStringLiteral("IDTipoConsumoTabacco"), cbConsumoTabacco},
        {QStringLiteral("SigaretteGG"), edSigarette},
        {QStringLiteral("SigariGG"), edSigari},
        {QStringLiteral("PipaGG"), edPipa},
        {QStringLiteral("TabaccoTentatividismettere"), edTentativiTabacco},
        {QStringLiteral("IDTipoConsumoCaffe"), cbConsumoCaffe},
        {QStringLiteral("CaffeGG"), edCaffe},
        {QStringLiteral("IDTipoConsumoVino"), cbConsumoVino},
        {QStringLiteral("BicchieriVinoGG"), edVino},
        {QStringLiteral("IDTipoConsumoBirra"), cbConsumoBirra},
        {QStringLiteral("BicchieriBirraGG"), edBirra},
        {QStringLiteral("IDTipoConsumoSuperalcolici"), cbConsumoSuperalcolici},
        {QStringLiteral("BicchieriSuperalcoliciGG"), edSuperalcolici},
        {QStringLiteral("FlagEtilismo"), chkEtilismo},
        {QStringLiteral("EtilismoTentativiDiSmettere"), edTentativiEtilismo},
        {QStringLiteral("IDTipoAlimentazione"), cbTipoAlimentazione},
        {QStringLiteral("IDQuantitativoPasto"), cbQuantitativo},
        {QStringLiteral("pastiGG"), edPasti},
        {QStringLiteral("IDTipoPasto"), cbTipoPasti},
    };
    // In the order they are checked: the alcohol page first.
    m_date = {
        {QStringLiteral("DataInizioConsumoVino"), edDataInizioVino, tsAlcool},
        {QStringLiteral("DataFineConsumoVino"), edDataFineVino, tsAlcool},
        {QStringLiteral("DataInizioConsumoBirra"), edDataInizioBirra, tsAlcool},
        {QStringLiteral("DataFineConsumoBirra"), edDataFineBirra, tsAlcool},
        {QStringLiteral("DataInizioConsumoSuperalcolici"), edDataInizioSuperalcolici, tsAlcool},
        {QStringLiteral("DataFineConsumoSuperalcolici"), edDataFineSuperalcolici, tsAlcool},
        {QStringLiteral("DataInizioConsumoTabacco"), edDataInizioTabacco, tsTabacco},
        {QStringLiteral("DataFineConsumoTabacco"), edDataFineTabacco, tsTabacco},
        {QStringLiteral("DataInizioConsumoCaffe"), edDataInizioCaffe, tsTabacco},
        {QStringLiteral("DataFineConsumoCaffe"), edDataFineCaffe, tsTabacco},
    };

    // activated, textEdited and clicked are emitted for the user's actions only, not for setText,
    // setChecked or a selection made by code. mostraDati can therefore refill the controls without
    // marking the window as modified.
    auto modificato = [this] { ModificatoFlag = true; };
    for (const Legame &l : std::as_const(m_legami)) {
        if (auto *combo = qobject_cast<QComboBox *>(l.controllo))
            connect(combo, &QComboBox::activated, this, modificato);
        else if (auto *campo = qobject_cast<QLineEdit *>(l.controllo))
            connect(campo, &QLineEdit::textEdited, this, modificato);
        else if (auto *spunta = qobject_cast<QCheckBox *>(l.controllo))
            connect(spunta, &QCheckBox::clicked, this, modificato);
    }
    for (const DataPagina &d : std::as_const(m_date))
        connect(d.campo, &QLineEdit::textEdited, this, modificato);

    // Tab runs through the pages: from the last field of one to the first
    // of the next, and from the narcotics back to the tobacco.
    for (QWidget *w : {static_cast<QWidget *>(edDataFineCaffe), static_cast<QWidget *>(edTentativiEtilismo),
                       static_cast<QWidget *>(cbTipoPasti), static_cast<QWidget *>(grStupefacenti)})
        w->installEventFilter(this);

    connect(SBNuovo, &QPushButton::clicked, this, &TfrmAnamnesiAbitudinivita::SBNuovoClick);
    connect(SBApri, &QPushButton::clicked, this, &TfrmAnamnesiAbitudinivita::SBApriClick);
    connect(SBElimina, &QPushButton::clicked, this, &TfrmAnamnesiAbitudinivita::SBEliminaClick);
    // The index sent by the signal is dropped: the double click has already made that row the
    // current one, which is where SBApriClick looks.
    connect(grStupefacenti, &QTableView::doubleClicked, this, &TfrmAnamnesiAbitudinivita::SBApriClick);
}

// Reads the patient's data and fills the window, once, from the constructor. A failed read is
// reported but does not stop here: the models are still built, since the other methods use
// m_modello and m_ordinati without checking them for null.
void TfrmAnamnesiAbitudinivita::ImpostaControlli()
{
    pcPagine->setCurrentWidget(tsTabacco);
    QString errore;
    if (!Dati.Apri(ArchivioAnamnesi(), IDPaziente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le abitudini di vita del paziente:\n") + errore, mtError, mbOK, 0);
    m_modello = new TModelloAnamnesi(
        Dati.Stupefacenti,
        {{QStringLiteral("Stupefacente"), QStringLiteral("IDStupefacente"), ColonnaAnamnesi::Lookup,
          QStringLiteral("ListaStupefacenti")},
         {QStringLiteral("Data inizio"), QStringLiteral("DataInizio"), ColonnaAnamnesi::Data, {}},
         {QStringLiteral("Data fine"), QStringLiteral("DataFine"), ColonnaAnamnesi::Data, {}},
         {QStringLiteral("T. di sm."), QStringLiteral("NumeroTentatividiSmettere"), ColonnaAnamnesi::Testo, {}}},
        LookupsAnamnesi(), this);
    // Sorted by the substance's name as the user reads it; a renamed
    // substance moves, and the selection with it.
    m_ordinati = new QSortFilterProxyModel(this);
    m_ordinati->setSourceModel(m_modello);
    m_ordinati->setSortLocaleAware(true);
    m_ordinati->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_ordinati->setDynamicSortFilter(true);
    // Column 0 shows the lookup's text, so the order follows the names and not the IDs.
    m_ordinati->sort(0, Qt::AscendingOrder);
    grStupefacenti->setModel(m_ordinati);
    // Set after setModel because the header has no section 0 until a model gives it columns. The
    // name takes the spare width, hence no stretching of the last column.
    grStupefacenti->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grStupefacenti->horizontalHeader()->setStretchLastSection(false);
    mostraDati();
    SelezionaRiga(grStupefacenti, 0);
    // Last, so that the window starts unmodified whatever the filling did.
    ModificatoFlag = false;
}

// Rows of this model are grid rows in sorted order, not positions in Dati.Stupefacenti.
QAbstractItemModel *TfrmAnamnesiAbitudinivita::modelloStupefacenti() const
{
    return m_ordinati;
}

// Gives a position in Dati.Stupefacenti, or -1 without a current row. If the list holds "Zeta" at
// 0 and "Alfa" at 1, the grid shows "Alfa" first: with its row 0 current the result is 1. Passing
// the grid row to the list instead would change or delete the wrong narcotic.
int TfrmAnamnesiAbitudinivita::stupefacenteSelezionato() const
{
    const QModelIndex corrente = grStupefacenti->currentIndex();
    return corrente.isValid() ? m_ordinati->mapToSource(corrente).row() : -1;
}

// The way back: from a position in the list to the grid row that shows it. A position out of
// range, such as -1, leaves the selection as it is. After a change of the list call
// m_modello->Ricarica() first, so that the proxy has placed the row.
void TfrmAnamnesiAbitudinivita::selezionaStupefacente(int posizione)
{
    if (posizione < 0 || posizione >= Dati.Stupefacenti.righe())
        return;
    SelezionaRiga(grStupefacenti, m_ordinati->mapFromSource(m_modello->index(posizione, 0)).row());
}

// Overwrites every bound control with the values held in Dati.Riga, so text typed but not yet
// stored is lost. It is called after loading and after a save or a discard, when the record is the
// one to follow.
void TfrmAnamnesiAbitudinivita::mostraDati()
{
    for (const Legame &l : std::as_const(m_legami)) {
        const QVariant v = Dati.Riga.valore(l.colonna);
        if (auto *combo = qobject_cast<QComboBox *>(l.controllo))
            ImpostaIDCombo(combo, v);
        else if (auto *campo = qobject_cast<QLineEdit *>(l.controllo))
            mostraNumero(campo, v);
        else if (auto *spunta = qobject_cast<QCheckBox *>(l.controllo))
            spunta->setChecked(v.toInt() != 0);
    }
    for (const DataPagina &d : std::as_const(m_date))
        mostraData(d.campo, Dati.Riga.valore(d.colonna));
}

// Copies every control of m_legami into the pending record, touched or not, leaving the dates to
// ValidazioneGenerale. A flag that was NULL is shown unchecked and so comes back as false.
void TfrmAnamnesiAbitudinivita::scriviControlli()
{
    for (const Legame &l : std::as_const(m_legami)) {
        if (auto *combo = qobject_cast<QComboBox *>(l.controllo))
            Dati.Riga.ImpostaValore(l.colonna, IDCombo(combo));
        else if (auto *campo = qobject_cast<QLineEdit *>(l.controllo))
            Dati.Riga.ImpostaValore(l.colonna, numero(campo));
        else if (auto *spunta = qobject_cast<QCheckBox *>(l.controllo))
            Dati.Riga.ImpostaValore(l.colonna, spunta->isChecked());
    }
}

// Sees the keys of the last control of each page before the control does. This matters above all
// for the grid, where Tab would otherwise move from cell to cell.
bool TfrmAnamnesiAbitudinivita::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *tasto = static_cast<QKeyEvent *>(evento);
        // Only a plain Tab is taken, the keypad modifier being ignored. With Shift, Ctrl or Alt
        // the key follows its usual course, so going backwards does not jump between pages.
        if (tasto->key() == Qt::Key_Tab && !(tasto->modifiers() & ~Qt::KeypadModifier)) {
            QWidget *pagina = nullptr;
            QWidget *fuoco = nullptr;
            if (oggetto == edDataFineCaffe) {
                pagina = tsAlcool;
                fuoco = cbConsumoVino;
            } else if (oggetto == edTentativiEtilismo) {
                pagina = tsAlimentazione;
                fuoco = cbTipoAlimentazione;
            } else if (oggetto == cbTipoPasti) {
                pagina = tsStupefacenti;
                fuoco = grStupefacenti;
            } else if (oggetto == grStupefacenti) {
                pagina = tsTabacco;
                fuoco = cbConsumoTabacco;
            }
            if (pagina) {
                // The page comes first: a control on a hidden page cannot take the focus.
                // Returning true then consumes the key, or the same Tab would move the focus one
                // control further.
                pcPagine->setCurrentWidget(pagina);
                fuoco->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}

// Besides checking, this is the step that moves the controls into the record, so a save depends on
// it. It stops at the first wrong date with the earlier values already stored: if the start date
// for beer is wrong, the two wine dates are in the record and the later dates are not. That is
// harmless to the archive, as the values are only pending and the next attempt writes them again.
bool TfrmAnamnesiAbitudinivita::ValidazioneGenerale()
{
    scriviControlli();
    for (const DataPagina &d : std::as_const(m_date)) {
        if (!DataVuotaOValida(d.campo->text())) {
            MessaggioDlg(kDataNonValida, mtWarning, mbOK, 0);
            // The page is switched before the focus is set, since the wrong date may be on a page
            // that is not showing.
            pcPagine->setCurrentWidget(d.pagina);
            d.campo->setFocus();
            return false;
        }
        // A field left empty may still hold the separators of its mask, which without the blanks
        // are just "//". That text and an empty one are stored as NULL and never reach LeggiData.
        const QString compatto = TogliSpazi(d.campo->text());
        const bool vuota = compatto.isEmpty() || compatto == QLatin1String("//");
        Dati.Riga.ImpostaValore(d.colonna, vuota ? QVariant() : QVariant(LeggiData(d.campo->text())));
    }
    return true;
}

// Brings the window back in line with the lists. The selected position is taken before Ricarica,
// because reloading the model may lose the current row.
void TfrmAnamnesiAbitudinivita::DopoAggiornamento()
{
    // Saved or discarded, the lists were read again: the same narcotic
    // stays selected where it can.
    const int posizione = stupefacenteSelezionato();
    m_modello->Ricarica();
    mostraDati();
    // The list may have become shorter: position 4 with 3 rows left becomes 2, and -1, for no
    // selection, becomes 0. An empty list is skipped because qBound needs a maximum that is not
    // below its minimum.
    if (Dati.Stupefacenti.righe() > 0)
        selezionaStupefacente(qBound(0, posizione, Dati.Stupefacenti.righe() - 1));
}

// Runs the editor on a copy of the row and takes the result only when it was confirmed. With
// esistente true a row must be selected, as SBApriClick makes sure; otherwise position -1 would
// reach the list.
void TfrmAnamnesiAbitudinivita::apriStupefacente(bool esistente)
{
    const int posizione = esistente ? stupefacenteSelezionato() : -1;
    TfrmModificaAnamnesiAbitudiniDiVita editor(this);
    // Both fields are set before exec(), since the editor fills its controls from them when it is
    // shown.
    editor.InModifica = esistente;
    if (esistente)
        editor.Valori = Dati.Stupefacenti.valori(posizione);
    editor.exec();
    // Salvato decides, not the result of exec(): without it the list, the flag and the grid stay
    // untouched.
    if (!editor.Salvato)
        return;
    int nuova = posizione;
    if (esistente)
        Dati.Stupefacenti.Cambia(posizione, editor.Valori);
    else
        nuova = Dati.Stupefacenti.Aggiungi(editor.Valori);
    // Set by hand, as no control of this window was edited. The reload comes before the selection,
    // which goes by list position because a new or renamed narcotic can land on any row of the
    // sorted grid.
    ModificatoFlag = true;
    m_modello->Ricarica();
    selezionaStupefacente(nuova);
}

void TfrmAnamnesiAbitudinivita::SBNuovoClick()
{
    apriStupefacente(false);
}

void TfrmAnamnesiAbitudinivita::SBApriClick()
{
    if (stupefacenteSelezionato() < 0) {
        MessaggioDlg(QStringLiteral("Nessuno Stupefacente selezionato!"), mtInformation, mbOK, 0);
        return;
    }
    apriStupefacente(true);
}

// Removes the narcotic from the pending rows only; the archive changes when the window is
// confirmed. Without a selection it does nothing and shows no message.
void TfrmAnamnesiAbitudinivita::SBEliminaClick()
{
    const int posizione = stupefacenteSelezionato();
    if (posizione < 0)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare lo stupefacente selezionato dalla lista?"), mtConfirmation,
                     mbYes | mbNo, 0) != mrYes)
        return;
    // The grid row is kept beside the list position: the list needs the one to delete, the grid
    // the other to select a neighbour.
    const int riga = grStupefacenti->currentIndex().row();
    Dati.Stupefacenti.Elimina(posizione);
    ModificatoFlag = true;
    m_modello->Ricarica();
    // The row that moved up into the gap gets selected. Of 4 rows, deleting row 1 selects the new
    // row 1; deleting row 3 gives min(3, 2) = 2, the new last one. When the only row goes, the
    // result is -1. The count is read after the reload, so it no longer includes the deleted row.
    SelezionaRiga(grStupefacenti, qMin(riga, m_ordinati->rowCount() - 1));
}
