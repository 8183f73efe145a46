/*
 * Runs the shared behaviour of the anamnesis windows: edits gather in the row lists and are
 * written together on Conferma or dropped on Annulla. A list window opens an editor dialog on one
 * row's values, and takes them back into its rows only if the editor ends with Salvato set. The
 * grid model reads those same rows directly, so a change to them must be followed by Ricarica. The
 * editor fills its controls at its first show, so InModifica and Valori must be set before exec.
 * The free functions build the grids, fields and lookup drop-downs the windows use.
 */
#include "record/anamnesi/FinestraAnamnesi.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

// Without frmDatiStile the result is a default-constructed QSqlDatabase, which is not valid,
// rather than a null dereference.
QSqlDatabase ArchivioAnamnesi()
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}

QSqlDatabase LookupsAnamnesi()
{
    return frmDatiStile ? frmDatiStile->cnLookups() : QSqlDatabase();
}

// ---- The list windows ---------------------------------------------------------

TFinestraAnamnesi::TFinestraAnamnesi(const char *nome, const QString &titolo, int contestoAiuto, QWidget *parent)
    : QWidget(parent), m_idPaziente(IDPazienteCorrente())
{
    setObjectName(QLatin1String(nome));
    setWindowTitle(titolo);
    setWindowFlag(Qt::Tool);
    CollegaAiuto(this, contestoAiuto);
}

// True when the window's own flag is set or when one of the registered lists reports pending
// edits, so a list changed without the flag still counts.
bool TFinestraAnamnesi::Modificato() const
{
    if (ModificatoFlag)
        return true;
    for (const TRigheAnamnesi *e : m_elenchi)
        if (e->Modificato())
            return true;
    return false;
}

// With conferma it validates, then writes all the lists in one call; without it, it makes them
// drop their edits. False means that the edits are still pending, and callers must then keep the
// window open. Both outcomes of the write end in DopoAggiornamento, which lets the window show the
// rows as they now stand.
bool TFinestraAnamnesi::AggiornaDati(bool conferma)
{
    if (conferma) {
        // A failed check stops before anything is written or refreshed.
        if (!ValidazioneGenerale())
            return false;
        QString errore;
        bool altrove = false;
        if (!TRigheAnamnesi::ApplicaInsieme(m_elenchi, &errore, &altrove)) {
            // Nothing was written: the edits stay in the window, unsaved.
            if (altrove)
                MessaggioDlg(errore, mtWarning, mbOK, 0);
            else
                MessaggioDlg(kImpossibileSalvareAnamnesi + QLatin1Char('\n') + errore, mtError, mbOK, 0);
            DopoAggiornamento();
            return false;
        }
        // The write has succeeded by now, so a failed re-read is reported but does not make the
        // save fail. One message is enough, even if several lists could not be read again.
        for (const TRigheAnamnesi *e : std::as_const(m_elenchi))
            if (!e->ErroreRilettura().isEmpty()) {
                MessaggioDlg(QStringLiteral("Le modifiche sono state salvate, ma non è stato possibile rileggerle:\n")
                                 + e->ErroreRilettura(),
                             mtError, mbOK, 0);
                break;
            }
    } else {
        for (TRigheAnamnesi *e : std::as_const(m_elenchi)) {
            QString errore;
            if (!e->Scarta(&errore))
                // The edits are gone either way; an empty list must not pass
                // for a section with nothing recorded.
                MessaggioDlg(QStringLiteral("Impossibile leggere i dati del paziente:\n") + errore, mtError, mbOK, 0);
        }
    }
    // Reached after a successful write or a discard, never after a failed check or a failed write,
    // so the flag keeps marking edits that are still unsaved.
    ModificatoFlag = false;
    DopoAggiornamento();
    return true;
}

void TFinestraAnamnesi::btConfermaClick()
{
    if (AggiornaDati(true))
        chiudi();
}

// The edits are dropped first, so that the closing that follows does not find the window's flag
// set and ask about them.
void TFinestraAnamnesi::btAnnullaClick()
{
    AggiornaDati(false);
    chiudi();
}

QPushButton *TFinestraAnamnesi::creaConferma()
{
    QPushButton *b = PulsanteAnamnesi(QStringLiteral("Conferma"), "btConferma", this);
    connect(b, &QPushButton::clicked, this, &TFinestraAnamnesi::btConfermaClick);
    return b;
}

QPushButton *TFinestraAnamnesi::creaAnnulla()
{
    QPushButton *b = PulsanteAnamnesi(QStringLiteral("Annulla"), "btAnnulla", this);
    connect(b, &QPushButton::clicked, this, &TFinestraAnamnesi::btAnnullaClick);
    return b;
}

void TFinestraAnamnesi::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Centred at the first show only; a window hidden and shown again stays where the user moved
    // it.
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

// Adding the window to an MDI area reparents it to a QMdiSubWindow, and the ParentChange event is
// the moment when that frame can be reached. The frame's flags are then replaced by a set with
// title, system menu and close button, and no minimize or maximize button.
bool TFinestraAnamnesi::event(QEvent *evento)
{
    if (evento->type() == QEvent::ParentChange)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                | Qt::WindowCloseButtonHint);
    return QWidget::event(evento);
}

// Inside an MDI area the frame must be closed, or an empty frame could stay behind. The frame in
// turn closes this widget, so closeEvent has its say in both cases.
void TFinestraAnamnesi::chiudi()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Unsaved edits are settled before the window may go. Yes saves and refuses to close if the save
// fails, No drops the edits, and any other answer refuses to close. Without edits the window
// closes with no question.
void TFinestraAnamnesi::closeEvent(QCloseEvent *evento)
{
    if (Modificato()) {
        // The program closing the windows for a change of patient saves
        // without asking.
        const int risposta = ChiusuraFinestreInCorso
            ? int(mrYes)
            : MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0);
        if (risposta == mrYes) {
            if (!AggiornaDati(true)) {
                evento->ignore();
                return;
            }
        } else if (risposta == mrNo) {
            AggiornaDati(false);
        } else {
            // Cancel: the window stays exactly as it was.
            evento->ignore();
            return;
        }
    }
    evento->accept();
}

// ---- The editors of the list windows -------------------------------------------------

TEditorAnamnesi::TEditorAnamnesi(const QString &titolo, int contestoAiuto, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(titolo);
    CollegaAiuto(this, contestoAiuto);
    btConferma = PulsanteAnamnesi(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = PulsanteAnamnesi(QStringLiteral("Annulla"), "btAnnulla", this);
    // Enter typed in a field must not press either button, as a dialog's auto-default buttons
    // would.
    btConferma->setAutoDefault(false);
    btAnnulla->setAutoDefault(false);
    connect(btConferma, &QPushButton::clicked, this, &TEditorAnamnesi::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TEditorAnamnesi::btAnnullaClick);
}

// The controls are filled here and not in the constructor, because the caller sets InModifica and
// Valori between construction and exec.
void TEditorAnamnesi::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_impostato) {
        m_impostato = true;
        ImpostaControlli();
        // Set after ImpostaControlli, so that filling the controls does not count as an edit. A
        // new row starts as modified: closing it with Esc asks first, even if nothing was typed.
        Modificato = !InModifica;
        CentraFinestra(this);
    }
}

// Connects each control to the signal that tells the user's edits from the program's: textEdited,
// activated and clicked are not emitted when code sets a text, an index or a check state. The
// memo's textChanged and the spin box's valueChanged are emitted in both cases, so those two also
// require the focus.
void TEditorAnamnesi::SegnaModifiche(const QList<QWidget *> &controlli)
{
    const auto modificato = [this] { Modificato = true; };
    for (QWidget *w : controlli) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textEdited, this, modificato);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, &QComboBox::activated, this, modificato);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
                // Filled by the program when the editor opens: only typing counts.
                if (m_impostato && m->hasFocus())
                    Modificato = true;
            });
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            connect(b, &QAbstractButton::clicked, this, modificato);
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            connect(s, &QSpinBox::valueChanged, this, [this, s] {
                // A value set by code while the spin box lacks the focus is not an edit.
                if (m_impostato && s->hasFocus())
                    Modificato = true;
            });
    }
}

void TEditorAnamnesi::ValidaAllUscita(const QList<QWidget *> &controlli)
{
    for (QWidget *w : controlli) {
        m_validaAllUscita << w;
        w->installEventFilter(this);
    }
}

// Runs the whole validation when the focus leaves a registered field for another control of this
// dialog. If the focus goes to another window, or to none, nothing is checked. The event is passed
// on in any case, so the field loses the focus normally.
bool TEditorAnamnesi::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusOut && !m_inValidazione && !m_chiusa && isVisible()
        && m_validaAllUscita.contains(qobject_cast<QWidget *>(oggetto))) {
        // Going to "Annulla" drops the edits: nothing to check. Going to
        // "Conferma" checks everything there; a message box taking the
        // focus is the check itself.
        const QWidget *verso = QApplication::focusWidget();
        // By the time FocusOut arrives, focusWidget already names the control that receives the
        // focus.
        const bool dentro = verso && (verso == this || isAncestorOf(verso));
        if (dentro && verso != btAnnulla && verso != btConferma) {
            // A message shown by the check moves the focus again; m_inValidazione stops that
            // FocusOut from starting a second check inside the first. m_inUscita is true during
            // this call and stays false when the check comes from Conferma.
            m_inValidazione = true;
            m_inUscita = true;
            ValidazioneGenerale();
            m_inUscita = false;
            m_inValidazione = false;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

// Installs the dialog's main layout, so it is meant to be called once per editor. The layout
// passed in becomes a child of the main one, which then owns it.
void TEditorAnamnesi::DisponiCampi(QLayout *campi)
{
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
}

QPlainTextEdit *TEditorAnamnesi::CreaNote()
{
    auto *note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("DBNote"));
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of writing a tab character into the note.
    note->setTabChangesFocus(true);
    return note;
}

bool TEditorAnamnesi::ValidaData(QLineEdit *edit, const QString &colonna)
{
    // An accepted date goes into Valori under colonna, passed through ValoreSql. The lambda holds
    // colonna by reference, so it is valid only until this call returns.
    return ValidaEMemorizzaData(edit, [this, &colonna](const QVariant &v) { Valori.insert(colonna, TRigheAnamnesi::ValoreSql(v)); });
}

// With conferma, Memorizza has the last word: if it fails, Salvato stays unset and Modificato
// keeps its value, so the editor remains open with its edits. Without conferma nothing is stored
// and the edits just stop counting.
bool TEditorAnamnesi::AggiornaDati(bool conferma)
{
    if (conferma) {
        if (!Memorizza())
            return false;
        Salvato = true;
    }
    Modificato = false;
    return true;
}

void TEditorAnamnesi::btConfermaClick()
{
    // Keeps the exit check quiet while the full check runs, since its messages take the focus from
    // the fields. It is cleared before the result is examined, so a failed confirmation leaves the
    // exit checks working.
    m_inValidazione = true;
    const bool ok = ValidazioneGenerale() && AggiornaDati(true);
    m_inValidazione = false;
    if (!ok)
        return;
    // Set before done, because hiding the dialog takes the focus from its field and would
    // otherwise start an exit check on an editor already closed.
    m_chiusa = true;
    QDialog::done(Accepted);
}

void TEditorAnamnesi::btAnnullaClick()
{
    AggiornaDati(false);
    m_chiusa = true;
    QDialog::done(Rejected);
}

// Esc and the close box arrive here. With edits pending, Yes takes the same path as the Conferma
// button, No the same as Annulla, and any other answer leaves the editor open. Once m_chiusa is
// set there is nothing left to ask.
void TEditorAnamnesi::reject()
{
    if (m_chiusa)
        return QDialog::reject();
    if (Modificato) {
        switch (MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0)) {
        case mrYes:
            // A failed check keeps the editor open.
            btConfermaClick();
            return;
        case mrNo:
            break;
        default:
            return;
        }
    }
    btAnnullaClick();
}

void TEditorAnamnesi::closeEvent(QCloseEvent *evento)
{
    // The close box goes the way of Esc: reject decides, and hides the
    // dialog when it may close.
    evento->ignore();
    if (!m_chiusa)
        reject();
}

// ---- List windows with an editor --------------------------------------------------

TFinestraListaAnamnesi::TFinestraListaAnamnesi(const char *nome, const QString &titolo, int contestoAiuto,
                                               const QString &tabella, const QStringList &colonne,
                                               const QList<ColonnaAnamnesi> &griglia, const Testi &testi, QWidget *parent)
    : TFinestraAnamnesi(nome, titolo, contestoAiuto, parent), Righe(tabella, colonne), m_testi(testi)
{
    QString errore;
    // A failed read is reported and the window is still built, on whatever rows the list then
    // holds.
    if (!Righe.Apri(ArchivioAnamnesi(), IDPaziente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i dati del paziente:\n") + errore, mtError, mbOK, 0);
    // Registers the list with the base class, whose AggiornaDati and Modificato work on the
    // registered lists.
    GestisciRighe(&Righe);

    Griglia = CreaGrigliaAnamnesi(this, "grDati");
    Modello = new TModelloAnamnesi(Righe, griglia, LookupsAnamnesi(), this);
    Griglia->setModel(Modello);
    // Does nothing when the patient has no rows.
    SelezionaRiga(Griglia, 0);
    connect(Griglia, &QTableView::doubleClicked, this, [this] { SBEditClick(true); });

    SBNew = PulsanteAnamnesi(QStringLiteral("Nuovo"), "SBNew", this);
    SBEdit = PulsanteAnamnesi(QStringLiteral("Apri"), "SBEdit", this);
    SBDel = PulsanteAnamnesi(QStringLiteral("Elimina"), "SBDel", this);
    connect(SBNew, &QPushButton::clicked, this, [this] { SBEditClick(false); });
    connect(SBEdit, &QPushButton::clicked, this, [this] { SBEditClick(true); });
    connect(SBDel, &QPushButton::clicked, this, &TFinestraListaAnamnesi::SBDelClick);
    btConferma = creaConferma();
    btAnnulla = creaAnnulla();

    auto *comandi = new QHBoxLayout;
    comandi->addWidget(SBNew);
    comandi->addWidget(SBEdit);
    comandi->addWidget(SBDel);
    comandi->addStretch();
    comandi->addWidget(btConferma);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Griglia, 1);
    layout->addLayout(comandi);
}

int TFinestraListaAnamnesi::RigaSelezionata() const
{
    return RigaCorrente(Griglia);
}

// Edits the selected row when apri is true, otherwise creates a new one. The rows change only
// after the editor has closed with Salvato set, so a cancelled editor leaves them alone. Even then
// the change stays in the list until the window's own Conferma.
void TFinestraListaAnamnesi::SBEditClick(bool apri)
{
    const int riga = RigaSelezionata();
    if (apri && riga < 0) {
        MessaggioDlg(m_testi.nessunaRiga, mtInformation, mbOK, 0);
        return;
    }
    std::unique_ptr<TEditorAnamnesi> editor(CreaEditor());
    editor->InModifica = apri;
    editor->Valori = apri ? Righe.valori(riga) : NuovaRiga();
    editor->exec();
    if (!editor->Salvato)
        return;
    // An edited row keeps its position; a new one is selected at the index returned by Aggiungi.
    int selezionata = riga;
    if (apri)
        Righe.Cambia(riga, editor->Valori);
    else
        selezionata = Righe.Aggiungi(editor->Valori);
    ModificatoFlag = true;
    Modello->Ricarica();
    SelezionaRiga(Griglia, selezionata);
}

void TFinestraListaAnamnesi::SBDelClick()
{
    const int riga = RigaSelezionata();
    if (riga < 0)
        return;
    if (MessaggioDlg(m_testi.elimina, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    Righe.Elimina(riga);
    ModificatoFlag = true;
    Modello->Ricarica();
    // Selects the row that moved into the freed place, or the new last one: with index 2 deleted
    // and two rows left, qMin(2, 1) gives 1. With no rows left the result is -1 and nothing is
    // selected.
    SelezionaRiga(Griglia, qMin(riga, Righe.righe() - 1));
}

void TFinestraListaAnamnesi::DopoAggiornamento()
{
    // Read before Ricarica, because the model reset clears the view's current row. The rows may
    // have changed in number, so the position is brought back into range; with no row selected
    // before, the first is taken.
    const int riga = RigaSelezionata();
    Modello->Ricarica();
    SelezionaRiga(Griglia, qMin(qMax(riga, 0), Righe.righe() - 1));
}

// ---- Grid model ------------------------------------------------------------------

TModelloAnamnesi::TModelloAnamnesi(TRigheAnamnesi &righe, const QList<ColonnaAnamnesi> &colonne,
                                   const QSqlDatabase &lookups, QObject *parent)
    : QAbstractTableModel(parent), m_righe(righe), m_colonne(colonne), m_lookups(lookups)
{
    // Each lookup table is followed once, even when several columns show it; otherwise one edit
    // would trigger several reloads.
    QStringList tabelle;
    for (const ColonnaAnamnesi &c : colonne)
        if (c.tipo == ColonnaAnamnesi::Lookup && !tabelle.contains(c.tabellaLookup))
            tabelle << c.tabellaLookup;
    for (const QString &t : std::as_const(tabelle))
        AllaModificaTabella(this, t, [this] { RicaricaLookup(); });
    RicaricaLookup();
}

// Rebuilds the descriptions by ID for the lookup columns and has the cells repainted. The rows are
// not reset, so the selection survives an edit of the lookup list.
void TModelloAnamnesi::RicaricaLookup()
{
    m_descrizioni.clear();
    for (const ColonnaAnamnesi &c : std::as_const(m_colonne)) {
        if (c.tipo != ColonnaAnamnesi::Lookup || m_descrizioni.contains(c.tabellaLookup))
            continue;
        // The operator creates the table's entry even if the list turns out empty, so another
        // column on the same table is skipped by the check above.
        QHash<qint64, QString> &voci = m_descrizioni[c.tabellaLookup];
        for (const VoceLookup &v : LeggiVociLookup(m_lookups, c.tabellaLookup))
            voci.insert(v.id, v.descrizione);
    }
    // With no rows the last index would be invalid, so no signal is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TModelloAnamnesi::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_righe.righe();
}

int TModelloAnamnesi::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_colonne.size());
}

// The text of a cell: empty for NULL, and empty also for a lookup ID that has no description,
// because value() then returns a default QString.
QString TModelloAnamnesi::Testo(int riga, int colonna) const
{
    const ColonnaAnamnesi &c = m_colonne[colonna];
    const QVariant v = m_righe.valore(riga, c.colonna);
    if (v.isNull())
        return QString();
    switch (c.tipo) {
    case ColonnaAnamnesi::Testo:
        return v.toString();
    case ColonnaAnamnesi::Data:
        return FormattaData(LeggiDataSql(v));
    case ColonnaAnamnesi::Lookup:
        return m_descrizioni.value(c.tabellaLookup).value(v.toLongLong());
    }
    return QString();
}

QVariant TModelloAnamnesi::data(const QModelIndex &indice, int ruolo) const
{
    // The rows belong to the window and may shrink before Ricarica tells the view, so an index is
    // checked against the present count.
    if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount())
        return QVariant();
    if (ruolo == Qt::DisplayRole || ruolo == Qt::ToolTipRole)
        return Testo(indice.row(), indice.column());
    return QVariant();
}

QVariant TModelloAnamnesi::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento == Qt::Horizontal && ruolo == Qt::DisplayRole && sezione >= 0 && sezione < m_colonne.size())
        return m_colonne[sezione].intestazione;
    return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
}

// The model keeps no copy of the rows, so the reset alone makes the view read them again. It also
// clears the selection, which callers must restore.
void TModelloAnamnesi::Ricarica()
{
    beginResetModel();
    endResetModel();
}

QTableView *CreaGrigliaAnamnesi(QWidget *genitore, const char *nome)
{
    auto *g = new QTableView(genitore);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place, which leaves the double click free to open an editor.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    MostraTestoElencoVuoto(g);
    return g;
}

QPlainTextEdit *MemoAnamnesi(QWidget *genitore, const QString &nome)
{
    auto *m = new QPlainTextEdit(genitore);
    m->setObjectName(nome);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

QComboBox *ComboAnamnesi(QWidget *genitore, const char *nome)
{
    auto *c = new QComboBox(genitore);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QLineEdit *CampoNumeroAnamnesi(QWidget *genitore, const char *nome)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QString::fromLatin1(nome));
    // Whole numbers only: a text would make an age or a count meaningless.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), e));
    e->setMaxLength(3);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    return e;
}

QPushButton *PulsanteAnamnesi(const QString &testo, const char *nome, QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// Gives -1 when there is no current row or no model, or when the index lies beyond the present
// rows, so callers need only test for a negative value.
int RigaCorrente(QTableView *griglia)
{
    const QModelIndex i = griglia->currentIndex();
    return i.isValid() && griglia->model() && i.row() < griglia->model()->rowCount() ? i.row() : -1;
}

// An index out of range, such as the -1 computed for an empty list, leaves the selection as it is.
void SelezionaRiga(QTableView *griglia, int riga)
{
    if (riga >= 0 && griglia->model() && riga < griglia->model()->rowCount())
        griglia->selectRow(riga);
}

// ---- Drop-downs of the lookup lists ------------------------------------------------

namespace {

// Refills the list while keeping the choice by ID, since an edit of the lookup can move entries.
// The choice must be read before clear erases it.
void riempiCombo(QComboBox *combo, const QSqlDatabase &lookups, const QString &tabella)
{
    const QVariant scelto = IDCombo(combo);
    // Clearing and refilling change the current index; blocked signals keep listeners from taking
    // that for a new choice.
    const QSignalBlocker blocco(combo);
    combo->clear();
    // Entry 0 is blank and carries an invalid QVariant, so choosing it means NULL.
    combo->addItem(QString(), QVariant());
    for (const VoceLookup &v : LeggiVociLookup(lookups, tabella))
        combo->addItem(v.descrizione, v.id);
    ImpostaIDCombo(combo, scelto);
}

} // namespace

void CaricaComboLookup(QComboBox *combo, const QSqlDatabase &lookups, const QString &tabella)
{
    combo->setEditable(false);
    riempiCombo(combo, lookups, tabella);
    // The property marks a combo that already follows its table: a repeated call refills it
    // without adding a second subscription.
    if (!combo->property("anamnesiLookup").isValid()) {
        combo->setProperty("anamnesiLookup", tabella);
        AllaModificaTabella(combo, tabella, [combo, lookups, tabella] { riempiCombo(combo, lookups, tabella); });
    }
}

QVariant IDCombo(const QComboBox *combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
}

// Entry 0 is the blank one, so the search starts at 1. With IDs 4 and 7 listed, 7 selects index 2,
// while NULL or an unlisted 9 selects index 0. IDs are compared as 64-bit integers, so the integer
// type held by the QVariant does not matter. A combo with no entries gets -1.
void ImpostaIDCombo(QComboBox *combo, const QVariant &id)
{
    int indice = 0;
    if (!id.isNull())
        for (int i = 1; i < combo->count(); ++i)
            if (combo->itemData(i).toLongLong() == id.toLongLong()) {
                indice = i;
                break;
            }
    combo->setCurrentIndex(combo->count() > 0 ? indice : -1);
}
