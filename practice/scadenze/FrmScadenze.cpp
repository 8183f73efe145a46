/*
 * Shows the deadlines held in m_elenco as a grid and keeps the edits in memory until they are
 * confirmed. The model displays a filtered list of positions in m_elenco; once rows are added,
 * removed or merged those positions shift, and impostaVisibili() builds the mapping anew. The
 * buttons and the editor change the list and raise Modificato, which closeEvent() reads to decide
 * whether to ask about saving. Confirming writes the list, cancelling restores it, and both clear
 * Modificato before closing so that no question appears.
 */
#include "practice/scadenze/FrmScadenze.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "practice/scadenze/FrmModificaScadenza.h"
#include "practice/scadenze/SegnalaScadenze.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kContestoAiutoScadenze = 49;

// Asked for at each use instead of being kept in the window, so a call gets the connection as it
// stands then. Without frmDatiStile the result is an invalid QSqlDatabase.
QSqlDatabase archivio()
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}

} // namespace

TfrmScadenze::TfrmScadenze(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmScadenze));
    setWindowTitle(QStringLiteral("Scadenze del Paziente"));
    CollegaAiuto(this, kContestoAiutoScadenze);

    // The model keeps the address of m_elenco, not a copy. Assigning a new list to the member
    // therefore needs no rewiring, only a new set of visible positions.
    m_modello = new ModelloScadenze(&m_elenco, this);
    cxGridScadenze = new QTableView(this);
    MostraTestoElencoVuoto(cxGridScadenze);
    cxGridScadenze->setObjectName(QStringLiteral("cxGridScadenze"));
    cxGridScadenze->setModel(m_modello);
    cxGridScadenze->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridScadenze->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridScadenze->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridScadenze->verticalHeader()->setVisible(false);
    // Fixed widths: measuring the contents would visit every row, and the
    // list of every patient is long.
    cxGridScadenze->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridScadenze->verticalHeader()->setDefaultSectionSize(cxGridScadenze->fontMetrics().height() + 6);
    const int carattere = cxGridScadenze->fontMetrics().averageCharWidth();
    cxGridScadenze->setColumnWidth(ModelloScadenze::colPaziente, carattere * 24);
    // Digits are wider than the average character: measured on a date.
    const QFontMetrics misura = cxGridScadenze->fontMetrics();
    cxGridScadenze->setColumnWidth(ModelloScadenze::colData, misura.horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
    cxGridScadenze->setColumnWidth(ModelloScadenze::colDescrizione, carattere * 36);
    cxGridScadenze->setColumnWidth(ModelloScadenze::colRispettata, misura.horizontalAdvance(QStringLiteral("Risp.")) + 20);
    cxGridScadenze->setColumnWidth(ModelloScadenze::colSegnala, misura.horizontalAdvance(QStringLiteral("Segn.")) + 20);
    cxGridScadenze->horizontalHeader()->setSectionResizeMode(ModelloScadenze::colDescrizione, QHeaderView::Stretch);

    auto pulsante = [this](const QString &testo, const char *nome) {
        auto *p = new QPushButton(testo, this);
        p->setObjectName(QLatin1String(nome));
        return p;
    };
    SBNew = pulsante(QStringLiteral("Nuova"), "SBNew");
    SBEdit = pulsante(QStringLiteral("Apri"), "SBEdit");
    SBDel = pulsante(QStringLiteral("Elimina"), "SBDel");
    btConferma = pulsante(QStringLiteral("Conferma"), "btConferma");
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla");
    cbTutti = new QCheckBox(QStringLiteral("Mostra tutti i pazienti"), this);
    cbTutti->setObjectName(QStringLiteral("cbTutti"));
    cbNascondiRispettate = new QCheckBox(QStringLiteral("Nascondi scadenze rispettate"), this);
    cbNascondiRispettate->setObjectName(QStringLiteral("cbNascondiRispettate"));

    connect(SBNew, &QPushButton::clicked, this, &TfrmScadenze::SBNewClick);
    connect(SBEdit, &QPushButton::clicked, this, &TfrmScadenze::SBEditClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmScadenze::SBDelClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmScadenze::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmScadenze::btAnnullaClick);
    // SBEditClick() works on the grid's current row, so the row clicked is made current first.
    connect(cxGridScadenze, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            cxGridScadenze->setCurrentIndex(i);
        SBEditClick();
    });
    // Either box only rebuilds the visible positions. Pending edits live in m_elenco and survive
    // any number of toggles.
    connect(cbTutti, &QCheckBox::toggled, this, [this] { ImpostaControlli(); });
    connect(cbNascondiRispettate, &QCheckBox::toggled, this, [this] { ImpostaControlli(); });

    auto *comandi = new QVBoxLayout;
    for (QPushButton *p : {SBNew, SBEdit, SBDel})
        comandi->addWidget(p);
    comandi->addStretch();
    comandi->addWidget(btConferma);
    comandi->addWidget(btAnnulla);
    auto *filtri = new QHBoxLayout;
    filtri->addWidget(cbTutti);
    filtri->addWidget(cbNascondiRispettate);
    filtri->addStretch();
    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(cxGridScadenze, 1);
    sinistra->addLayout(filtri);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(sinistra, 1);
    layout->addLayout(comandi);
    resize(640, 380);

    QString errore;
    // A failed read leaves the list empty and the window still opens. Having no patient is not a
    // failure: the list is simply empty.
    if (!m_elenco.carica(archivio(), IDPazienteCorrente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere le scadenze:\n") + errore, mtError, mbOK, 0);
    ImpostaControlli();
    // Connected last, when the grid, the check boxes and the first load that the slot relies on
    // are in place.
    connect(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato, this, &TfrmScadenze::RicaricaDaAltrove);
}

void TfrmScadenze::RicaricaDaAltrove()
{
    // The two tests differ. While the editor is still open after saving, only inSospeso() knows of
    // the edit, because Modificato is set when exec() returns. After a new, unwritten deadline is
    // deleted, only Modificato is true.
    if (Modificato || m_elenco.inSospeso())
        return;
    const qint64 corrente = IDScadenzaCorrente();
    const int scorrimento = cxGridScadenze->verticalScrollBar()->value();
    // Read into a separate list, so that a failure halfway leaves the rows on screen as they were.
    // The other patients are read again only if they were already loaded.
    ElencoScadenze letto;
    QString errore;
    if (!letto.carica(archivio(), IDPazienteCorrente(), &errore)
        || (m_elenco.tuttiCaricati() && !letto.caricaTutti(archivio(), &errore)))
        return;  // the next change, or the next opening, reads it again
    m_elenco = letto;
    ImpostaControlli();
    // The id is used because the reload may have moved the row. If the deadline was deleted
    // elsewhere, the row chosen by ImpostaControlli() stays current.
    if (corrente > 0)
        SelezionaScadenza(corrente);
    // Comes after the selection, which scrolls the grid to the current row and would undo it.
    cxGridScadenze->verticalScrollBar()->setValue(scorrimento);
}

TfrmScadenze::~TfrmScadenze()
{
    // Only the panel: a warning that opened a deadline now would open it
    // in the window being destroyed.
    SegnalaScadenze(ModoSegnalazione::SoloPannello);
}

void TfrmScadenze::showEvent(QShowEvent *evento)
{
    // Centred on the first showing only; later ones leave the window where the user put it.
    QWidget::showEvent(evento);
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

// Remembers the current deadline, loads the other patients if they are needed for the first time,
// rebuilds the visible rows and then finds the same deadline again. The order matters:
// caricaTutti() moves positions, and the model reset drops the grid's current row.
void TfrmScadenze::ImpostaControlli()
{
    const int corrente = IndiceCorrente();
    const qint64 idCorrente = corrente >= 0 ? m_elenco.riga(corrente).IDScadenza : 0;
    // A deadline not written yet has no id: it is found again as the n-th
    // new one, since reading the other patients moves the rows.
    int nuovePrima = 0;
    for (int i = 0; i < corrente; ++i)
        nuovePrima += m_elenco.riga(i).IDScadenza == 0 ? 1 : 0;
    // If this read fails the box stays checked but the list still holds only the rows it had. The
    // next call tries again, since tuttiCaricati() is still false.
    if (cbTutti->isChecked() && !m_elenco.tuttiCaricati()) {
        QString errore;
        CursoreAttesa attesa;
        if (!m_elenco.caricaTutti(archivio(), &errore))
            MessaggioDlg(QStringLiteral("Impossibile leggere le scadenze:\n") + errore, mtError, mbOK, 0);
    }
    m_modello->impostaVisibili(
        m_elenco.filtra(cbTutti->isChecked(), cbNascondiRispettate->isChecked(), IDPazienteCorrente()));
    cxGridScadenze->setColumnHidden(ModelloScadenze::colPaziente, !cbTutti->isChecked());
    // The same deadline stays current when the filters let it through.
    int indice = -1;
    if (idCorrente > 0) {
        indice = m_elenco.indiceDi(idCorrente);
    } else if (corrente >= 0) {
        // Suppose the new deadlines are at positions 3 and 4 and the second is current: nuovePrima
        // is 1. If the merge puts 100 rows before them, the scan passes 103 (0 is not 1) and stops
        // at 104 (1 equals 1).
        for (int i = 0, nuove = 0; i < m_elenco.righe().size() && indice < 0; ++i)
            if (m_elenco.riga(i).IDScadenza == 0 && nuove++ == nuovePrima)
                indice = i;
    }
    selezionaIndice(indice);
}

// Takes a position in m_elenco, not a grid row. If that deadline is filtered out, or indice is -1,
// the first visible row becomes current; with an empty grid nothing is.
void TfrmScadenze::selezionaIndice(int indice)
{
    int riga = indice >= 0 ? m_modello->rigaDi(indice) : -1;
    if (riga < 0 && m_modello->rowCount() > 0)
        riga = 0;
    if (riga < 0) {
        cxGridScadenze->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex i = m_modello->index(riga, ModelloScadenze::colData);
    cxGridScadenze->setCurrentIndex(i);
    cxGridScadenze->scrollTo(i);
}

int TfrmScadenze::IndiceCorrente() const
{
    const QModelIndex i = cxGridScadenze->currentIndex();
    return i.isValid() ? m_modello->indiceElenco(i.row()) : -1;
}

qint64 TfrmScadenze::IDScadenzaCorrente() const
{
    const int i = IndiceCorrente();
    return i >= 0 ? m_elenco.riga(i).IDScadenza : 0;
}

// Unlike selezionaIndice() it never falls back to another row: false means the deadline is not
// loaded or is hidden by the filters, and the selection is untouched. Ids of 0 are refused because
// all unwritten deadlines share that value.
bool TfrmScadenze::SelezionaScadenza(qint64 idScadenza)
{
    const int indice = idScadenza > 0 ? m_elenco.indiceDi(idScadenza) : -1;
    if (indice < 0 || m_modello->rigaDi(indice) < 0)
        return false;
    selezionaIndice(indice);
    return true;
}

// Changes the list only; Modificato is raised by apriEditor() once the editor has closed. A
// deadline saved as met while met ones are hidden disappears from the grid, and the first row
// becomes current instead.
int TfrmScadenze::RegistraScadenza(int indice, const Scadenza &valori)
{
    if (indice < 0)
        indice = m_elenco.aggiungi(valori);
    else
        m_elenco.aggiorna(indice, valori);
    m_modello->impostaVisibili(
        m_elenco.filtra(cbTutti->isChecked(), cbNascondiRispettate->isChecked(), IDPazienteCorrente()));
    selezionaIndice(indice);
    return indice;
}

void TfrmScadenze::SBNewClick()
{
    if (IDPazienteCorrente() <= 0) {
        // A deadline belongs to a worker: without one it would be nobody's.
        MessaggioDlg(QStringLiteral("Nessun Paziente Selezionato!"), mtInformation, mbOK, 0);
        return;
    }
    apriEditor(false);
}

void TfrmScadenze::SBEditClick()
{
    if (IndiceCorrente() < 0) {
        // No editor will open to clear the flag, so it is cleared here; otherwise the next
        // deadline opened by hand would ring.
        AvvisoSonoro = false;
        MessaggioDlg(QStringLiteral("Nessuna scadenza selezionata !"), mtInformation, mbOK, 0);
        return;
    }
    apriEditor(true);
}

void TfrmScadenze::apriEditor(bool inModifica)
{
    TfrmModificaScadenza editor(this, inModifica, this);
    editor.exec();
    // Combined with the old value, so that cancelling this editor does not forget an earlier edit.
    Modificato = Modificato || editor.Salvato;
}

void TfrmScadenze::SBDelClick()
{
    const int indice = IndiceCorrente();
    if (indice < 0)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare la scadenza selezionata ?"), mtConfirmation, mbYes | mbNo,
                     0)
        != mrYes)
        return;
    // The grid row is taken before the deletion, while the position still maps to it. Deleting row
    // 2 of rows 0 to 2 leaves two rows, and min(2, 1) selects row 1.
    const int riga = m_modello->rigaDi(indice);
    m_elenco.elimina(indice);
    Modificato = true;
    m_modello->impostaVisibili(
        m_elenco.filtra(cbTutti->isChecked(), cbNascondiRispettate->isChecked(), IDPazienteCorrente()));
    // The row that took its place, or the last one.
    const int righe = m_modello->rowCount();
    if (righe > 0)
        selezionaIndice(m_modello->indiceElenco(std::min(riga, righe - 1)));
}

bool TfrmScadenze::SalvaModifiche()
{
    QString errore;
    bool altrove = false;
    if (!m_elenco.salva(archivio(), &errore, &altrove)) {
        // When another workstation changed the row, the text from the list is shown alone and as a
        // warning; other failures get the prefix and the error icon.
        MessaggioDlg(altrove ? errore : QStringLiteral("Impossibile salvare le scadenze:\n") + errore,
                     altrove ? mtWarning : mtError, mbOK, 0);
        return false;
    }
    Modificato = false;
    // New deadlines have their ids now.
    m_modello->impostaVisibili(
        m_elenco.filtra(cbTutti->isChecked(), cbNascondiRispettate->isChecked(), IDPazienteCorrente()));
    return true;
}

void TfrmScadenze::btConfermaClick()
{
    // A failed save keeps the window open with its edits, so the user can try again or cancel.
    if (Modificato && !SalvaModifiche())
        return;
    Modificato = false;
    chiudi();
}

void TfrmScadenze::btAnnullaClick()
{
    m_elenco.annulla();
    Modificato = false;
    chiudi();
}

void TfrmScadenze::chiudi()
{
    // Inside the MDI area the frame is what has to close. It closes this widget in turn, so
    // closeEvent() runs on both paths.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmScadenze::closeEvent(QCloseEvent *evento)
{
    if (Modificato) {
        // The program closing its windows saves without asking.
        const int risposta = ChiusuraFinestreInCorso
            ? int(mrYes)
            : MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0);
        if (risposta == mrYes) {
            // A failed save refuses the close even while the program is closing its windows, so
            // the edits are not dropped.
            if (!SalvaModifiche()) {
                evento->ignore();
                return;
            }
        } else if (risposta == mrNo) {
            m_elenco.annulla();
            Modificato = false;
        } else {
            // Cancel, or any answer other than yes and no, keeps the window and its edits.
            evento->ignore();
            return;
        }
    }
    QWidget::closeEvent(evento);
}
