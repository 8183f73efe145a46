/*
 * Edits one vaccination and its list of doses in memory and writes both to the archive in a single
 * call on confirmation. The constructor reads them into m_vaccinazione and m_dosi, then fills the
 * controls. Doses are added, changed and removed in m_dosi alone, and riempiGriglia redraws the
 * grid after each change; removed doses that were already stored wait in m_eliminate.
 * AggiornaStato recomputes the state from the doses on opening, on returning to the general page
 * and before saving. Only AggiornaDati(true) calls SalvaVaccinazione.
 */
#include "record/vaccinazioni/FrmModificaVaccinazione.h"
#include "record/vaccinazioni/FrmModificaSomministrazione.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Larghezze.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "core/finestre/ElencoVuoto.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {


// Turns off auto-default, so that Enter in a line edit of the dialog does not press the button.
QPushButton *pulsanteSenzaInvio(const QString &testo, const char *nome, QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

// Gives an empty text both for a null id and for an id missing from the list, so the grid cell
// stays blank in either case.
QString descrizione(const QList<VoceLookup> &voci, const QVariant &id)
{
    if (id.isNull())
        return QString();
    for (const VoceLookup &v : voci)
        if (v.id == id.toInt())
            return v.descrizione;
    return QString();
}

} // namespace

TfrmModificaVaccinazione::TfrmModificaVaccinazione(const QSqlDatabase &db, qint64 idVaccinazione, QWidget *parent)
    : TDialogoModifica(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmModificaVaccinazione"));
    setWindowTitle(QStringLiteral("Dati sulla Vaccinazione"));
    CollegaAiuto(this, kContestoAiuto);
    costruisci();

    // The doses are read only when the vaccination was found. A failed read and a missing row are
    // told apart by trovata and get different messages; both return before ImpostaControlli, so
    // the controls stay unfilled and m_pronta is not set to true.
    QString errore;
    bool trovata = false;
    if (!LeggiVaccinazione(m_db, idVaccinazione, &m_vaccinazione, &trovata, &errore)
        || (trovata && !LeggiSomministrazioni(m_db, idVaccinazione, m_dosi, &errore))) {
        MessaggioDlg(QStringLiteral("Impossibile leggere la vaccinazione:\n") + errore, mtError, mbOK, 0);
        return;
    }
    if (!trovata) {
        MessaggioDlg(QStringLiteral("La vaccinazione non esiste più: un'altra postazione l'ha eliminata."), mtWarning,
                     mbOK, 0);
        return;
    }
    // The two lists must be loaded before ImpostaControlli, because riempiGriglia translates the
    // ids of each dose through them.
    m_vociDose = VociDosiVaccinazione(m_db);
    m_vociReazione = VociReazioniVaccinazione(m_db);
    // The birth date serves only to work out the age shown beside the date. Without frmDatiStile
    // it is simply not read.
    if (frmDatiStile)
        m_nascita = LeggiDataSql(frmDatiStile->Anagrafica().value(QStringLiteral("data_nascita")));
    ImpostaControlli();
    m_pronta = true;
}

void TfrmModificaVaccinazione::costruisci()
{
    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    tsGenerale = new QWidget(pcPagine);
    tsGenerale->setObjectName(QStringLiteral("tsGenerale"));
    auto *stato = new QGroupBox(QStringLiteral("Stato della Vaccinazione"), tsGenerale);
    rbNonEffettuata = new QRadioButton(QStringLiteral("Non effettuata"), stato);
    rbNonEffettuata->setObjectName(QStringLiteral("rbNonEffettuata"));
    rbInCorso = new QRadioButton(QStringLiteral("In corso"), stato);
    rbInCorso->setObjectName(QStringLiteral("rbInCorso"));
    rbEffettuata = new QRadioButton(QStringLiteral("Effettuata in data"), stato);
    rbEffettuata->setObjectName(QStringLiteral("rbEffettuata"));
    rgStato = new QButtonGroup(this);
    // The button ids are the state values themselves: idClicked can store its id straight into
    // Stato, and mostraStato finds the button to check from the stored state.
    rgStato->addButton(rbNonEffettuata, svNonEffettuata);
    rgStato->addButton(rbInCorso, svInCorso);
    rgStato->addButton(rbEffettuata, svEffettuata);
    meEffettuataInData = CreaEditData(stato);
    meEffettuataInData->setObjectName(QStringLiteral("meEffettuataInData"));
    meEffettuataInData->setMaximumWidth(100);
    lbEta = new QLabel(stato);
    lbEta->setObjectName(QStringLiteral("lbEta"));
    auto *ls = new QGridLayout(stato);
    ls->addWidget(rbNonEffettuata, 0, 0);
    ls->addWidget(rbInCorso, 1, 0);
    ls->addWidget(rbEffettuata, 2, 0);
    ls->addWidget(meEffettuataInData, 2, 1);
    ls->addWidget(lbEta, 2, 2);
    ls->setColumnStretch(3, 1);
    DBNota = new QPlainTextEdit(tsGenerale);
    DBNota->setObjectName(QStringLiteral("DBNota"));
    DBNota->setTabChangesFocus(true);
    auto *lg = new QVBoxLayout(tsGenerale);
    lg->addWidget(stato);
    lg->addWidget(new QLabel(QStringLiteral("Note"), tsGenerale));
    lg->addWidget(DBNota, 1);
    pcPagine->addTab(tsGenerale, QStringLiteral("Generale"));

    tsSomministrazioni = new QWidget(pcPagine);
    tsSomministrazioni->setObjectName(QStringLiteral("tsSomministrazioni"));
    // The five columns follow the order of the texts that riempiGriglia puts in each row; change
    // both together.
    grSomministrazioni = new QTableWidget(0, 5, tsSomministrazioni);
    MostraTestoElencoVuoto(grSomministrazioni);
    grSomministrazioni->setObjectName(QStringLiteral("grSomministrazioni"));
    grSomministrazioni->setHorizontalHeaderLabels({QStringLiteral("Data Somm."), QStringLiteral("Nome del Vaccino"),
                                                   QStringLiteral("Dose"), QStringLiteral("Reazione"),
                                                   QStringLiteral("Data Succ.")});
    grSomministrazioni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSomministrazioni->setSelectionBehavior(QAbstractItemView::SelectRows);
    grSomministrazioni->setSelectionMode(QAbstractItemView::SingleSelection);
    grSomministrazioni->verticalHeader()->setVisible(false);
    grSomministrazioni->horizontalHeader()->setStretchLastSection(true);
    SBNuovo = pulsanteSenzaInvio(QStringLiteral("Nuovo"), "SBNuovo", tsSomministrazioni);
    SBApri = pulsanteSenzaInvio(QStringLiteral("Apri"), "SBApri", tsSomministrazioni);
    SBElimina = pulsanteSenzaInvio(QStringLiteral("Elimina"), "SBElimina", tsSomministrazioni);
    auto *comandi = new QVBoxLayout;
    comandi->addWidget(SBNuovo);
    comandi->addWidget(SBApri);
    comandi->addWidget(SBElimina);
    comandi->addStretch();
    auto *lsomm = new QHBoxLayout(tsSomministrazioni);
    lsomm->addWidget(grSomministrazioni, 1);
    lsomm->addLayout(comandi);
    pcPagine->addTab(tsSomministrazioni, QStringLiteral("Somministrazioni"));

    btConferma = pulsanteSenzaInvio(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = pulsanteSenzaInvio(QStringLiteral("Annulla"), "btAnnulla", this);
    auto *piede = new QHBoxLayout;
    piede->addStretch();
    piede->addWidget(btConferma);
    piede->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPagine, 1);
    layout->addLayout(piede);
    resize(600, 400);

    // idClicked fires for the user's clicks, not for setChecked, so mostraStato can check a button
    // without marking the record as changed.
    connect(rgStato, &QButtonGroup::idClicked, this, [this](int id) {
        m_vaccinazione.Stato = id;
        Modificato = true;
    });
    connect(meEffettuataInData, &QLineEdit::textEdited, this, [this] { Modificato = true; });
    // Fires for text set by the program too. m_aggiornando makes it ignore the text that
    // mostraStato writes, which comes from m_vaccinazione and must not be stored back into it.
    // Marking the change is left to textEdited above, which the program's own writes do not raise.
    connect(meEffettuataInData, &QLineEdit::textChanged, this, [this] {
        if (m_aggiornando)
            return;
        // Typed dates are taken as they become valid; the window's checks
        // say so for one that never does.
        ValidaEMemorizzaData(
            meEffettuataInData,
            [this](const QVariant &v) { m_vaccinazione.DataEffettuata = v.isNull() ? QDate() : v.toDate(); }, true);
        mostraEta();
    });
    // textChanged also fires when ImpostaControlli loads the note; requiring the focus lets only
    // typing count as a change.
    connect(DBNota, &QPlainTextEdit::textChanged, this, [this] {
        if (DBNota->hasFocus())
            Modificato = true;
    });
    // The doses may have changed on the other page, so the state is recomputed on coming back to
    // this one. m_impostato holds this off until the window has been filled.
    connect(pcPagine, &QTabWidget::currentChanged, this, [this] {
        if (m_impostato && pcPagine->currentWidget() == tsGenerale)
            AggiornaStato();
    });
    connect(SBNuovo, &QPushButton::clicked, this, &TfrmModificaVaccinazione::SBNuovoClick);
    connect(SBApri, &QPushButton::clicked, this, &TfrmModificaVaccinazione::SBApriClick);
    connect(SBElimina, &QPushButton::clicked, this, &TfrmModificaVaccinazione::SBEliminaClick);
    connect(grSomministrazioni, &QTableWidget::cellDoubleClicked, this, [this] { SBApriClick(); });
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaVaccinazione::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaVaccinazione::btAnnullaClick);
}

// Modificato is cleared last, so nothing done while filling the window, the recomputed state
// included, counts as a change by the user.
void TfrmModificaVaccinazione::ImpostaControlli()
{
    pcPagine->setCurrentWidget(tsGenerale);
    DBNota->setPlainText(m_vaccinazione.Note);
    riempiGriglia(0);
    AggiornaStato();
    m_impostato = true;
    Modificato = false;
}

void TfrmModificaVaccinazione::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Selects the row of the dose whose id was requested, without changing page. The id is then
    // reset to 0, so a later showing keeps the row the user has chosen. An id that is not in
    // m_dosi leaves the selection as it was.
    if (SomministrazioneIniziale > 0) {
        for (int i = 0; i < m_dosi.size(); ++i)
            if (m_dosi.at(i).IDSomministrazione == SomministrazioneIniziale)
                grSomministrazioni->setCurrentCell(i, colDataSomm);
        SomministrazioneIniziale = 0;
    }
    CentraFinestra(this);
}

// Shows the state and date held in m_vaccinazione. m_aggiornando stays on while the date is
// written, so the handler of textChanged skips it; that is why mostraEta is called explicitly at
// the end.
void TfrmModificaVaccinazione::mostraStato()
{
    m_aggiornando = true;
    if (QAbstractButton *b = rgStato->button(m_vaccinazione.Stato)) {
        b->setChecked(true);
    } else {
        // A state the window does not know shows no choice.
        rgStato->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted just for this loop.
        for (QAbstractButton *p : rgStato->buttons())
            p->setChecked(false);
        rgStato->setExclusive(true);
    }
    MostraDataInEdit(meEffettuataInData, m_vaccinazione.DataEffettuata);
    m_aggiornando = false;
    mostraEta();
}

// Works from the text on screen, not from m_vaccinazione, so the age follows the typing. An empty,
// partial or wrong date clears the label, and only a valid date gets as far as EtaStr.
void TfrmModificaVaccinazione::mostraEta()
{
    const QString testo = TogliSpazi(meEffettuataInData->text());
    if (testo.isEmpty() || testo == QLatin1String("//") || !DataVuotaOValida(meEffettuataInData->text())) {
        lbEta->clear();
        return;
    }
    lbEta->setText(EtaStr(m_nascita, LeggiData(meEffettuataInData->text())));
}

// Hands the doses to CalcolaStato together with the state and date, then redraws, so the radio
// buttons and the date edit follow the result.
void TfrmModificaVaccinazione::AggiornaStato()
{
    CalcolaStato(m_dosi, m_vaccinazione.Stato, m_vaccinazione.DataEffettuata);
    mostraStato();
}

// Returns the grid row as an index into m_dosi, or -1 when no row is current. The two match
// because riempiGriglia writes dose r in row r; sorting the grid would break this.
int TfrmModificaVaccinazione::DoseCorrente() const
{
    const int r = grSomministrazioni->currentRow();
    return r >= 0 && r < m_dosi.size() ? r : -1;
}

// Redraws the whole grid from m_dosi and makes daSelezionare the current row, limited to the rows
// that exist. After removing row 2 of 3, two doses are left and qBound(0, 2, 1) gives 1, the last
// one. With no doses nothing is selected.
void TfrmModificaVaccinazione::riempiGriglia(int daSelezionare)
{
    grSomministrazioni->setRowCount(int(m_dosi.size()));
    for (int r = 0; r < m_dosi.size(); ++r) {
        const Somministrazione &s = m_dosi.at(r);
        const QStringList testi = {FormattaData(s.DataSomministrazione), s.NomeVaccino,
                                   descrizione(m_vociDose, s.IDNumeroDose),
                                   descrizione(m_vociReazione, s.IDReazioneVaccinazione),
                                   FormattaData(s.DataSuccessivaSomministrazione)};
        for (int c = 0; c < testi.size(); ++c)
            grSomministrazioni->setItem(r, c, new QTableWidgetItem(testi.at(c)));
    }
    AdattaColonne(grSomministrazioni);
    if (!m_dosi.isEmpty())
        grSomministrazioni->setCurrentCell(qBound(0, daSelezionare, int(m_dosi.size()) - 1), colDataSomm);
}

// Opens the dose window on a copy and puts the result in m_dosi only if it was confirmed. With
// esistente true a row must be current, since corrente is used as an index without a check;
// SBApriClick makes sure of that.
void TfrmModificaVaccinazione::apriDose(bool esistente)
{
    const int corrente = DoseCorrente();
    Somministrazione dose;
    if (esistente) {
        dose = m_dosi.at(corrente);
    } else {
        // A new dose starts with today's date and outside the deadlines. Its id fields are not set
        // here, so the user has to choose the dose number.
        dose.DataSomministrazione = Oggi();
        dose.InserisciInScadenze = false;
        // The next dose is mostly of the same product.
        if (corrente >= 0)
            dose.NomeVaccino = m_dosi.at(corrente).NomeVaccino;
    }
    TfrmModificaSomministrazione finestra(dose, esistente, m_vociDose, m_vociReazione, this);
    finestra.exec();
    if (finestra.Confermato) {
        int riga = corrente;
        if (esistente) {
            m_dosi[corrente] = finestra.Dose();
        } else {
            m_dosi.append(finestra.Dose());
            // The appended dose is the last: with three doses before, size is now 4 and the new
            // row is 3. It becomes the current row of the redrawn grid.
            riga = int(m_dosi.size()) - 1;
        }
        riempiGriglia(riga);
    }
    // Cancelling the dose window must not clear a change made earlier, so the old value is kept
    // with an "or".
    Modificato = Modificato || finestra.Confermato;
}

void TfrmModificaVaccinazione::SBNuovoClick()
{
    apriDose(false);
}

void TfrmModificaVaccinazione::SBApriClick()
{
    if (DoseCorrente() < 0) {
        MessaggioDlg(QStringLiteral("Nessuna somministrazione selezionata!"), mtInformation, mbOK, 0);
        return;
    }
    apriDose(true);
}

void TfrmModificaVaccinazione::SBEliminaClick()
{
    const int r = DoseCorrente();
    if (r < 0)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare la somministrazione selezionata ?"), mtConfirmation,
                     mbYes | mbNo, 0)
        != mrYes)
        return;
    // Its deadline stays: the reminder may still be wanted.
    if (m_dosi.at(r).IDSomministrazione > 0)
        m_eliminate.append(m_dosi.at(r));
    // Comes after the copy into m_eliminate: once removed, index r belongs to the following dose.
    // A dose with no stored id skips that list, as there is nothing in the archive to delete.
    m_dosi.removeAt(r);
    // r now points to the dose that followed the removed one, or past the end if that was the
    // last, in which case riempiGriglia falls back to the new last row.
    riempiGriglia(r);
    Modificato = true;
}

// Only the date of this window needs checking here, since each dose was already validated by its
// own window. An empty date is accepted and stored as an invalid QDate.
bool TfrmModificaVaccinazione::ValidazioneGenerale()
{
    return ValidaEMemorizzaData(meEffettuataInData, [this](const QVariant &v) {
        m_vaccinazione.DataEffettuata = v.isNull() ? QDate() : v.toDate();
    });
}

bool TfrmModificaVaccinazione::AggiornaDati(bool conferma)
{
    if (conferma) {
        // The user can confirm from the page of the doses without going back to the general one,
        // so the state is brought up to date here before it is saved.
        AggiornaStato();
        m_vaccinazione.Note = DBNota->toPlainText();
        // The save works on copies, which replace the members only after it succeeds. If it fails,
        // m_dosi and m_eliminate still hold everything, and the user can confirm again.
        Vaccinazione vaccinazione = m_vaccinazione;
        QList<Somministrazione> dosi = m_dosi;
        bool altrove = false;
        QString errore;
        if (!SalvaVaccinazione(m_db, m_vaccinazione.IDPaziente, vaccinazione, dosi, m_eliminate, &altrove, &errore)) {
            // With altrove set, errore is shown by itself as a warning; any other failure gets the
            // general heading and is shown as an error.
            MessaggioDlg(altrove ? errore : QStringLiteral("Impossibile salvare la vaccinazione:\n") + errore,
                         altrove ? mtWarning : mtError, mbOK, 0);
            // Returns before the flags are touched, so Modificato still marks the work as unsaved.
            return false;
        }
        m_vaccinazione = vaccinazione;
        m_dosi = dosi;
        m_eliminate.clear();
    }
    Modificato = false;
    Confermato = conferma;
    return true;
}

// The save is not attempted when the date is refused, because && stops at the first false.
bool TfrmModificaVaccinazione::Salva()
{
    return ValidazioneGenerale() && AggiornaDati(true);
}

// Writes nothing to the archive: without conferma only the two flags are set, and the result is
// always true, so it can be ignored here.
void TfrmModificaVaccinazione::Scarta()
{
    AggiornaDati(false);
}
