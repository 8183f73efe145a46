/*
 * Builds the family history window: a tab with a grid of diseases against relatives, a tab with
 * one box for each parent, and a note field under both. The constructor creates the controls first
 * and then loads Dati into them. Each parent control is paired with a column of Dati.Genitori in
 * m_legami: mostraDati() takes the values from the row to the controls, scrivi() takes one control
 * back to the row. The m_caricamento flag keeps the first direction from setting off the second.
 * Ticks in the grid go another way, through spunta() and the model.
 */
#include "record/anamnesi/FrmAnamnesiFamiliare.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "platform/Messaggi.h"
#include "record/anamnesi/CampiAnamnesiVita.h"
#include "record/anamnesi/IntestazioneVerticale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace CampiAnamnesiVita;

namespace {

constexpr int kLarghezza = 560;
const QString kImpossibileLeggere = QStringLiteral("Impossibile leggere l'anamnesi familiare del paziente:");

// The length limit holds for setText() too, so a longer stored value is shown cut.
QLineEdit *testo(QWidget *genitore, const char *nome, int lunghezza)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QLatin1String(nome));
    e->setMaxLength(lunghezza);
    return e;
}

} // namespace

int TfrmAnamnesiFamiliare::AltezzaFinestra(int altezzaSchermo)
{
    return altezzaSchermo == 600 ? 432 : 459;
}

TfrmAnamnesiFamiliare::TfrmAnamnesiFamiliare(QWidget *parent)
    : TFinestraAnamnesi(kFrmAnamnesiFamiliare, QStringLiteral("Anamnesi Familiare"), kContestoAiuto, parent)
{
    GestisciRighe(&Dati.Genitori);
    GestisciRighe(&Dati.Patologie);
    // Must come before ImpostaControlli(), which uses the tab widget, the grid and the pairs in
    // m_legami that are made here.
    creaPagine();
    ImpostaControlli();
    resize(kLarghezza, AltezzaFinestra(DimensioniSchermo().height()));
}

void TfrmAnamnesiFamiliare::creaPagine()
{
    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    // Has no parent yet: addTab() below hands the page to the tab widget, which then owns it.
    tsPatologie = new QWidget;
    tsPatologie->setObjectName(QStringLiteral("tsPatologie"));
    grPatologie = new QTableView(tsPatologie);
    grPatologie->setObjectName(QStringLiteral("grPatologie"));
    // Setting a header deletes the previous one, so this is done before ImpostaControlli() fetches
    // the header to size its columns.
    grPatologie->setHorizontalHeader(new TIntestazioneVerticale(grPatologie));
    grPatologie->setSelectionBehavior(QAbstractItemView::SelectRows);
    grPatologie->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell editor ever opens; a tick changes through spunta(), reached by a click or the space
    // bar.
    grPatologie->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grPatologie->verticalHeader()->hide();
    grPatologie->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grPatologie->verticalHeader()->setDefaultSectionSize(19);
    grPatologie->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        auto *l = new QVBoxLayout(tsPatologie);
        l->addWidget(grPatologie);
    }
    pcPagine->addTab(tsPatologie, QStringLiteral("Patologie Familiari"));

    tsGenitori = new QWidget;
    tsGenitori->setObjectName(QStringLiteral("tsGenitori"));
    // Makes the box of one parent. The control pointers come in by reference, so the call fills
    // the window's own members, and the suffix completes the object names: "edPeso" with "P" gives
    // "edPesoP", with "M" "edPesoM".
    auto genitore = [this](const QString &titolo, QCheckBox *&vivente, QLineEdit *&peso, QLineEdit *&altezza,
                           QComboBox *&grado, QLineEdit *&professione, QComboBox *&gruppo, QComboBox *&rh,
                           const char *suffisso) {
        auto nome = [suffisso](const char *radice) { return QByteArray(radice) + suffisso; };
        auto *box = new QGroupBox(titolo, tsGenitori);
        vivente = new QCheckBox(QStringLiteral("Vivente"), box);
        vivente->setObjectName(QString::fromLatin1(nome("chkVivente")));
        // The byte array made by nome() lives only until the end of the statement, so the pointer
        // from constData() is good for this call and must not be kept.
        peso = creaNumero(box, nome("edPeso").constData());
        altezza = creaNumero(box, nome("edAltezza").constData());
        grado = creaCombo(box, nome("cbGradoIstruzione").constData(), QStringLiteral("ListaGradoIstruzione"));
        professione = testo(box, nome("edProfessione").constData(), 50);
        gruppo = creaCombo(box, nome("cbGruppoSanguigno").constData(), QStringLiteral("ListaGruppoSanguigno"));
        rh = creaCombo(box, nome("cbFattoreRH").constData(), QStringLiteral("ListaFattoreRH"));
        auto *f = new QFormLayout(box);
        f->addRow(vivente);
        // The unit follows the figure, as on the paper form.
        auto conUnita = [box](QLineEdit *campo, const QString &unita) {
            auto *riga = new QHBoxLayout;
            riga->addWidget(campo);
            riga->addWidget(new QLabel(unita, box));
            riga->addStretch();
            return riga;
        };
        f->addRow(QStringLiteral("Peso"), conUnita(peso, QStringLiteral("kg")));
        f->addRow(QStringLiteral("Altezza"), conUnita(altezza, QStringLiteral("cm")));
        f->addRow(QStringLiteral("Grado di studio"), grado);
        f->addRow(QStringLiteral("Professione"), professione);
        f->addRow(QStringLiteral("Gruppo sanguigno"), gruppo);
        f->addRow(QStringLiteral("Fattore RH"), rh);
        return box;
    };
    {
        auto *l = new QHBoxLayout(tsGenitori);
        l->addWidget(genitore(QStringLiteral("Padre"), chkViventeP, edPesoP, edAltezzaP, cbGradoIstruzioneP,
                              edProfessioneP, cbGruppoSanguignoP, cbFattoreRHP, "P"));
        l->addWidget(genitore(QStringLiteral("Madre"), chkViventeM, edPesoM, edAltezzaM, cbGradoIstruzioneM,
                              edProfessioneM, cbGruppoSanguignoM, cbFattoreRHM, "M"));
    }
    pcPagine->addTab(tsGenitori, QStringLiteral("Genitori"));

    // Lies outside the tabs and stays in sight on both pages, though its text is kept in the
    // parents' row like the fields of the second page.
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    // Tab moves on to the next control instead of entering a tab character in the note.
    mmNote->setTabChangesFocus(true);
    auto *note = new QLabel(QStringLiteral("Note"), this);
    note->setBuddy(mmNote);

    btConferma = creaConferma();
    btAnnulla = creaAnnulla();
    auto *comandi = new QHBoxLayout;
    comandi->addStretch();
    comandi->addWidget(btConferma);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPagine, 4);
    layout->addWidget(note);
    layout->addWidget(mmNote, 1);
    layout->addLayout(comandi);

    // The single list of what is loaded from and written to the parents' row. It copies the
    // pointers, so it has to be filled after all the controls exist. A new control needs an entry
    // here, and one of the four kinds handled in the loop below, in mostraDati() and in scrivi().
    m_legami = {
        {QStringLiteral("ViventeP"), chkViventeP},
        {QStringLiteral("PesoP"), edPesoP},
        {QStringLiteral("AltezzaP"), edAltezzaP},
        {QStringLiteral("Id_Grado_istruzioneP"), cbGradoIstruzioneP},
        {QStringLiteral("ProfessioneP"), edProfessioneP},
        {QStringLiteral("Id_Gruppo_SanguignoP"), cbGruppoSanguignoP},
        {QStringLiteral("Id_Fattore_RHP"), cbFattoreRHP},
        {QStringLiteral("ViventeM"), chkViventeM},
        {QStringLiteral("PesoM"), edPesoM},
        {QStringLiteral("AltezzaM"), edAltezzaM},
        {QStringLiteral("Id_Grado_istruzioneM"), cbGradoIstruzioneM},
        {QStringLiteral("ProfessioneM"), edProfessioneM},
        {QStringLiteral("Id_Gruppo_SanguignoM"), cbGruppoSanguignoM},
        {QStringLiteral("Id_Fattore_RHM"), cbFattoreRHM},
        {QStringLiteral("Note"), mmNote},
    };

    // Each lambda holds its own copy of the pair, since the loop variable is gone when the signal
    // comes. A combo box sends activated only for a choice by the user; the other three signals
    // also fire when the program sets a value, which is why scrivi() checks m_caricamento.
    for (const Legame &l : std::as_const(m_legami)) {
        if (auto *combo = qobject_cast<QComboBox *>(l.controllo))
            connect(combo, &QComboBox::activated, this, [this, l] { scrivi(l); });
        else if (auto *spunta = qobject_cast<QCheckBox *>(l.controllo))
            connect(spunta, &QCheckBox::toggled, this, [this, l] { scrivi(l); });
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(l.controllo))
            connect(memo, &QPlainTextEdit::textChanged, this, [this, l] { scrivi(l); });
        else if (auto *campo = qobject_cast<QLineEdit *>(l.controllo))
            connect(campo, &QLineEdit::textChanged, this, [this, l] { scrivi(l); });
    }
}

void TfrmAnamnesiFamiliare::ImpostaControlli()
{
    pcPagine->setCurrentWidget(tsPatologie);
    QString errore;
    // A failed read is reported but does not stop the set-up: the model is still created and the
    // controls are filled with what Dati holds, so the later methods can count on m_modello.
    if (!Dati.Apri(ArchivioAnamnesi(), IDPaziente(), &errore))
        MessaggioDlg(kImpossibileLeggere + QLatin1Char('\n') + errore, mtError, mbOK, 0);
    m_modello = new TModelloPatologieFamiliari(Dati, this);
    grPatologie->setModel(m_modello);
    QHeaderView *intestazione = grPatologie->horizontalHeader();
    // The resize modes of single columns can be set only once the model has given the header its
    // sections. Column 0 stretches over the width that the fixed columns leave free.
    intestazione->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < m_modello->columnCount(); ++c) {
        intestazione->setSectionResizeMode(c, QHeaderView::Fixed);
        intestazione->resizeSection(c, TIntestazioneVerticale::kLarghezzaColonna);
    }
    // Ticking is done with one click on the box, as in any list of ticks.
    connect(grPatologie, &QTableView::clicked, this, &TfrmAnamnesiFamiliare::spunta);
    // The filter goes on the grid itself, the widget that has the focus and receives the keys, not
    // on its viewport.
    grPatologie->installEventFilter(this);
    mostraDati();
    SelezionaRiga(grPatologie, 0);
}

// Reverses the tick of one cell: a cell that reads Checked is set to Unchecked, one with any other
// state, or none, to Checked. Column 0 carries no tick, and an invalid index, as when the grid has
// no current cell, is ignored.
void TfrmAnamnesiFamiliare::spunta(const QModelIndex &indice)
{
    if (!indice.isValid() || indice.column() == 0)
        return;
    const bool spuntato = indice.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    m_modello->setData(indice, spuntato ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TfrmAnamnesiFamiliare::mostraDati()
{
    // What the program shows is not an edit of the user's.
    m_caricamento = true;
    // Numeric fields are told from plain text by their validator, here and in scrivi(). A null in
    // a tick column reads as 0 and leaves the box unticked.
    for (const Legame &l : std::as_const(m_legami)) {
        const QVariant v = Dati.Genitori.valore(l.colonna);
        if (auto *combo = qobject_cast<QComboBox *>(l.controllo))
            ImpostaIDCombo(combo, v);
        else if (auto *spunta = qobject_cast<QCheckBox *>(l.controllo))
            spunta->setChecked(v.toInt() != 0);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(l.controllo))
            memo->setPlainText(v.toString());
        else if (auto *campo = qobject_cast<QLineEdit *>(l.controllo))
            campo->validator() ? mostraNumero(campo, v) : campo->setText(v.toString());
    }
    // The flag is lowered by hand, so a return added above would leave it up and scrivi() would
    // then ignore every edit.
    m_caricamento = false;
}

// Runs at every change, not on leaving the field: typing "70" in edPesoP writes PesoP twice, for
// "7" and then for "70". Nothing is left to collect from the controls when the window is
// confirmed.
void TfrmAnamnesiFamiliare::scrivi(const Legame &l)
{
    if (m_caricamento)
        return;
    QVariant v;
    if (auto *combo = qobject_cast<QComboBox *>(l.controllo))
        v = IDCombo(combo);
    else if (auto *spunta = qobject_cast<QCheckBox *>(l.controllo))
        v = spunta->isChecked();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(l.controllo))
        v = TestoONullo(memo->toPlainText());
    else if (auto *campo = qobject_cast<QLineEdit *>(l.controllo))
        v = campo->validator() ? numero(campo) : TestoONullo(campo->text());
    Dati.Genitori.ImpostaValore(l.colonna, v);
}

bool TfrmAnamnesiFamiliare::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The space bar ticks the relative of the current cell, as a click does.
    if (oggetto == grPatologie && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Space) {
        // spunta() does nothing in column 0 or without a current cell, but the key is consumed all
        // the same and the grid never sees it.
        spunta(grPatologie->currentIndex());
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void TfrmAnamnesiFamiliare::DopoAggiornamento()
{
    // The row is noted before the reload and then held within the new number of rows: row 7 with 5
    // rows left becomes row 4.
    const int corrente = RigaCorrente(grPatologie);
    m_modello->Ricarica();
    mostraDati();
    SelezionaRiga(grPatologie, qBound(0, corrente, m_modello->rowCount() - 1));
}
