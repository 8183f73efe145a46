/*
 * Edits the single row of general physiological history a patient has: six pages that pair a check
 * list with a note, and a tab for blood group and associations. The constructor builds the six
 * pages from kSezioni, fills the combo boxes, connects the signals and only then opens the row.
 * mostraRiga() copies the row to the controls. Edits do not touch the row: they only raise
 * ModificatoFlag, and leggiControlli() copies everything back when ValidazioneGenerale() runs with
 * the flag up.
 */
#include "record/anamnesi/FrmAnamnesiFisiologicaGenerale.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "record/anamnesi/CheckListBit.h"
#include "record/anamnesi/TabelleAnamnesi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

struct Sezione {
    const char *linguetta;
    const char *titolo;
    // Column that holds the ticks of the page's list as one whole number. Its first two letters
    // are cut off to name the list widget, so it has to begin with a two-letter prefix.
    const char *campo;
    const char *note;
    // Lookup table from which the entries of the check list come.
    const char *lista;
};
// The pages of "Generale", in order.
const Sezione kSezioni[] = {
    {"Alvo", "Alvo", "IDAlvo", "NoteAlvo", "ListaStatiAlvo"},
    {"Incont. fecale", "Incontinenza fecale", "IDIncontinenzaFecale", "NoteIncontinenzaFecale", "ListaIncontinenzaFecale"},
    {"Diuresi", "Diuresi", "IDDiuresi", "NoteDiuresi", "ListaDiuresi"},
    {"Incont. urinaria", "Incontinenza urinaria", "IDIncontinenzaUrinaria", "NoteIncontinenzaUrinaria", "ListaIncontinenzaUrinaria"},
    {"Digestione", "Digestione", "IDDigestione", "NoteDigestione", "ListaDigestione"},
    {"Sonno", "Sonno", "IDSonno", "NoteSonno", "ListaSonno"},
};

// The columns of the row: two for each of the six sections and seven for the blood group tab, 19
// in all. mostraRiga() and leggiControlli() use the same names, so a new column has to be added in
// all three places.
QStringList colonne()
{
    QStringList c;
    for (const Sezione &s : kSezioni)
        c << QLatin1String(s.campo) << QLatin1String(s.note);
    c << QStringLiteral("IDGruppoSanguigno") << QStringLiteral("IDFattoreRH") << QStringLiteral("IDGruppoSanguignoPartner")
      << QStringLiteral("IDFattoreRHPartner") << QStringLiteral("AssociatoAVIS") << QStringLiteral("AssociatoAIDO")
      << QStringLiteral("NoteGruppoSanguigno");
    return c;
}

} // namespace

// Returns null when no patient is current, so the caller must test the result. The constructor
// makes no such check.
TfrmAnamnesiFisiologicaGenerale *TfrmAnamnesiFisiologicaGenerale::Crea(QWidget *parent)
{
    if (IDPazienteCorrente() <= 0) {
        MessaggioDlg(QStringLiteral("Nessun Paziente Selezionato"), mtWarning, mbOK, 0);
        return nullptr;
    }
    return new TfrmAnamnesiFisiologicaGenerale(parent);
}

TfrmAnamnesiFisiologicaGenerale::TfrmAnamnesiFisiologicaGenerale(QWidget *parent)
    : TFinestraAnamnesi(kFrmAnamnesiFisiologicaGenerale, QStringLiteral("Anamnesi fisiologica generale"), kContestoAiuto, parent)
    , Riga(kTabellaAnamnesiFisiologica, colonne())
    , m_db(ArchivioAnamnesi())
{
    // The row's values are ignored: with one row per patient a fixed text is enough to name it.
    Riga.ImpostaDescrizione([](const ValoriRiga &) { return QStringLiteral("l'anamnesi fisiologica generale"); });
    GestisciRighe(&Riga);

    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));
    pcGenerale = new QTabWidget;
    pcGenerale->setObjectName(QStringLiteral("pcGenerale"));
    // The six sections read down the left edge, as the paper form has them.
    pcGenerale->setTabPosition(QTabWidget::West);
    // All six sections in sight: none hidden behind scroll arrows.
    pcGenerale->setUsesScrollButtons(false);
    for (const Sezione &s : kSezioni) {
        auto *pagina = new QWidget;
        auto *gruppo = new QGroupBox(QLatin1String(s.titolo), pagina);
        auto *lista = new QListWidget(gruppo);
        // "IDAlvo" without its first two letters gives "lstAlvo"; the note's name is built from
        // the whole column name, "mmNoteAlvo".
        lista->setObjectName(QStringLiteral("lst") + QLatin1String(s.campo).mid(2));
        auto *dentro = new QVBoxLayout(gruppo);
        dentro->addWidget(lista);
        QPlainTextEdit *nota = MemoAnamnesi(pagina, QStringLiteral("mm") + QLatin1String(s.note));
        auto *layout = new QVBoxLayout(pagina);
        layout->addWidget(gruppo, 2);
        layout->addWidget(new QLabel(QStringLiteral("Note"), pagina));
        layout->addWidget(nota, 1);
        pcGenerale->addTab(pagina, QLatin1String(s.linguetta));
        auto *bit = new TCheckListBit(lista, LookupsAnamnesi(), QLatin1String(s.lista), this);
        connect(bit, &TCheckListBit::Cambiato, this, [this] { segnaModificato(); });
        connect(nota, &QPlainTextEdit::textChanged, this, [this] { segnaModificato(); });
        // Both lists grow in step with kSezioni, so one index serves all three. mostraRiga() and
        // leggiControlli() rely on this; a page skipped here would put values in the wrong
        // columns.
        liste << bit;
        note << nota;
    }
    pcPagine->addTab(pcGenerale, QStringLiteral("Generale"));

    auto *sangue = new QWidget;
    cbGruppoSanguigno = ComboAnamnesi(sangue, "cbGruppoSanguigno");
    cbFattoreRH = ComboAnamnesi(sangue, "cbFattoreRH");
    cbGruppoSanguignoPartner = ComboAnamnesi(sangue, "cbGruppoSanguignoPartner");
    cbFattoreRHPartner = ComboAnamnesi(sangue, "cbFattoreRHPartner");
    chkAVIS = new QCheckBox(QStringLiteral("Associato AVIS"), sangue);
    chkAVIS->setObjectName(QStringLiteral("chkAVIS"));
    chkAIDO = new QCheckBox(QStringLiteral("Associato AIDO"), sangue);
    chkAIDO->setObjectName(QStringLiteral("chkAIDO"));
    mmNoteGruppoSanguigno = MemoAnamnesi(sangue, QStringLiteral("mmNoteGruppoSanguigno"));
    auto *campiSangue = new QFormLayout;
    campiSangue->addRow(QStringLiteral("Gruppo sanguigno"), cbGruppoSanguigno);
    campiSangue->addRow(QStringLiteral("Fattore RH"), cbFattoreRH);
    campiSangue->addRow(QStringLiteral("Gruppo sanguigno partner"), cbGruppoSanguignoPartner);
    campiSangue->addRow(QStringLiteral("Fattore RH partner"), cbFattoreRHPartner);
    auto *associazioni = new QHBoxLayout;
    associazioni->addWidget(chkAVIS);
    associazioni->addWidget(chkAIDO);
    associazioni->addStretch();
    campiSangue->addRow(associazioni);
    auto *layoutSangue = new QVBoxLayout(sangue);
    layoutSangue->addLayout(campiSangue);
    layoutSangue->addWidget(new QLabel(QStringLiteral("Note"), sangue));
    layoutSangue->addWidget(mmNoteGruppoSanguigno, 1);
    pcPagine->addTab(sangue, QStringLiteral("Gruppo sanguigno"));

    btConferma = creaConferma();
    btAnnulla = creaAnnulla();
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPagine, 1);
    layout->addLayout(pulsanti);
    // Asked for after the layout is complete, so that the hint counts all the controls. The height
    // is never under 420 but follows a larger hint: 390 gives 420, 500 gives 500. The tabs on the
    // left have no scroll arrows and need that room.
    resize(560, qMax(420, sizeHint().height()));

    // Patient and partner choose from the same two tables, so each table is loaded into two combo
    // boxes.
    const struct {
        QComboBox *combo;
        const char *tabella;
    } elenchi[] = {{cbGruppoSanguigno, "ListaGruppoSanguigno"},
                   {cbFattoreRH, "ListaFattoreRH"},
                   {cbGruppoSanguignoPartner, "ListaGruppoSanguigno"},
                   {cbFattoreRHPartner, "ListaFattoreRH"}};
    for (const auto &e : elenchi) {
        CaricaComboLookup(e.combo, LookupsAnamnesi(), QLatin1String(e.tabella));
        connect(e.combo, &QComboBox::activated, this, [this] { segnaModificato(); });
    }
    // Unlike activated on the combo boxes, toggled and textChanged also fire when mostraRiga()
    // sets the values; segnaModificato() tells the two cases apart.
    for (QCheckBox *c : {chkAVIS, chkAIDO})
        connect(c, &QCheckBox::toggled, this, [this] { segnaModificato(); });
    connect(mmNoteGruppoSanguigno, &QPlainTextEdit::textChanged, this, [this] { segnaModificato(); });

    // Comes last: it shows the row in controls that must already exist, with the combo boxes
    // already holding the entries to select from.
    ImpostaControlli();
}

void TfrmAnamnesiFisiologicaGenerale::ImpostaControlli()
{
    QString errore;
    // There are three outcomes: a failed read is reported, an existing row is shown, and a
    // successful read without rows adds a new one. The else matters, because a failed read must
    // not be taken for a patient without a row.
    if (!Riga.Apri(m_db, IDPaziente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere l'anamnesi fisiologica generale:\n") + errore, mtError, mbOK, 0);
    // A patient seen for the first time gets the row only when it is saved:
    // until then it waits in the window, and closing asks about it.
    else if (Riga.righe() == 0)
        Riga.Aggiungi();
    pcPagine->setCurrentIndex(0);
    pcGenerale->setCurrentIndex(0);
    mostraRiga();
}

void TfrmAnamnesiFisiologicaGenerale::mostraRiga()
{
    // Restores the flag however the method is left, so that later edits are counted again.
    const QScopedValueRollback caricamento(m_caricamento, true);
    for (int i = 0; i < liste.size(); ++i) {
        // A null column converts to 0, so a new row loads the list with 0. The tick boxes below
        // follow the same rule and show null as unticked.
        liste[i]->Carica(Riga.valore(QLatin1String(kSezioni[i].campo)).toLongLong());
        note[i]->setPlainText(Riga.valore(QLatin1String(kSezioni[i].note)).toString());
    }
    ImpostaIDCombo(cbGruppoSanguigno, Riga.valore(QStringLiteral("IDGruppoSanguigno")));
    ImpostaIDCombo(cbFattoreRH, Riga.valore(QStringLiteral("IDFattoreRH")));
    ImpostaIDCombo(cbGruppoSanguignoPartner, Riga.valore(QStringLiteral("IDGruppoSanguignoPartner")));
    ImpostaIDCombo(cbFattoreRHPartner, Riga.valore(QStringLiteral("IDFattoreRHPartner")));
    chkAVIS->setChecked(Riga.valore(QStringLiteral("AssociatoAVIS")).toInt() != 0);
    chkAIDO->setChecked(Riga.valore(QStringLiteral("AssociatoAIDO")).toInt() != 0);
    mmNoteGruppoSanguigno->setPlainText(Riga.valore(QStringLiteral("NoteGruppoSanguigno")).toString());
}

// Sets all 19 columns, whichever control was edited. A tick box has just two states, so a null
// AssociatoAVIS becomes 0 here even if the user only changed a note.
void TfrmAnamnesiFisiologicaGenerale::leggiControlli()
{
    for (int i = 0; i < liste.size(); ++i) {
        Riga.ImpostaValore(QLatin1String(kSezioni[i].campo), liste[i]->Valore());
        Riga.ImpostaValore(QLatin1String(kSezioni[i].note), note[i]->toPlainText());
    }
    Riga.ImpostaValore(QStringLiteral("IDGruppoSanguigno"), IDCombo(cbGruppoSanguigno));
    Riga.ImpostaValore(QStringLiteral("IDFattoreRH"), IDCombo(cbFattoreRH));
    Riga.ImpostaValore(QStringLiteral("IDGruppoSanguignoPartner"), IDCombo(cbGruppoSanguignoPartner));
    Riga.ImpostaValore(QStringLiteral("IDFattoreRHPartner"), IDCombo(cbFattoreRHPartner));
    Riga.ImpostaValore(QStringLiteral("AssociatoAVIS"), chkAVIS->isChecked() ? 1 : 0);
    Riga.ImpostaValore(QStringLiteral("AssociatoAIDO"), chkAIDO->isChecked() ? 1 : 0);
    Riga.ImpostaValore(QStringLiteral("NoteGruppoSanguigno"), mmNoteGruppoSanguigno->toPlainText());
}

// One flag stands for the whole window; which control changed is not recorded. Signals that come
// while mostraRiga() fills the controls are not edits and leave it alone.
void TfrmAnamnesiFisiologicaGenerale::segnaModificato()
{
    if (!m_caricamento)
        ModificatoFlag = true;
}

// Refuses nothing: the check serves as the moment to bring the controls into the row. With the
// flag down, a row just added for a new patient stays as Aggiungi() made it.
bool TfrmAnamnesiFisiologicaGenerale::ValidazioneGenerale()
{
    // Only what was changed is written: a row left alone keeps what another
    // workstation may have saved meanwhile.
    if (ModificatoFlag)
        leggiControlli();
    return true;
}
