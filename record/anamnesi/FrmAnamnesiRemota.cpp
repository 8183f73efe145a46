/*
 * Shows the past illnesses of the current patient in a grid that can be filtered by state, with
 * one free note below it. Righe holds the problems and Nota the note; the model keeps no copy of
 * the problems, only the indexes of those the filter lets through. Two row numbers are thus in
 * use, the position in the grid and the index in Righe, and the model translates between them.
 * Whatever changes Righe must then call Ricarica, which resets the grid, and restore the
 * selection, which the reset drops.
 */
#include "record/anamnesi/FrmAnamnesiRemota.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/anamnesi/FrmModificaAnamnesiRemota.h"
#include "record/problemi/ProblemiPaziente.h"

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kNessunProblema = QStringLiteral("Nessun problema selezionato!");
const QString kEliminaProblema = QStringLiteral("Vuoi eliminare il problema selezionato?");

// The model, the row description and the editor all find values by these names, so they must match
// the keys used there.
const QStringList kColonneAnamnesiRemota{
    QStringLiteral("Codice_CIM"),
    QStringLiteral("Eta_insorgenza_AA"),
    QStringLiteral("Eta_insorgenza_MM"),
    QStringLiteral("IDStato"),
    QStringLiteral("Flag_Ricovero"),
    QStringLiteral("Data_ingresso"),
    QStringLiteral("Data_dimissioni"),
    QStringLiteral("Ospedale"),
    QStringLiteral("ID_Comune"),
    QStringLiteral("ID_Reparto"),
    QStringLiteral("Nome_medico_referente"),
    QStringLiteral("Cognome_medico_referente"),
    QStringLiteral("Telefono"),
    QStringLiteral("Diagnosi"),
    QStringLiteral("Lettera_dimissioni"),
    QStringLiteral("Note"),
};

// A selected cell is white on the selection colour, whatever the state's
// colour of its row.
class DelegatoSelezione : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const override
    {
        // The base class must run first: it fills the option from the index, and the colour set
        // afterwards is the one that remains.
        QStyledItemDelegate::initStyleOption(opzione, indice);
        if (opzione->state & QStyle::State_Selected)
            opzione->palette.setColor(QPalette::HighlightedText, Qt::white);
    }
};

} // namespace

// ---- TModelloAnamnesiRemota ----------------------------------------------------------

TModelloAnamnesiRemota::TModelloAnamnesiRemota(TRigheAnamnesi &righe, const QSqlDatabase &db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_righe(righe)
    , m_db(db)
{
    // RicaricaStati loads the state names and filtra then builds the first list of visible rows.
    // Righe has to be open before the model is created, or the grid would start empty.
    RicaricaStati();
    filtra();
}

// Rereads the state names only. The visible rows need no new filtering, because the filter looks
// at the state's ID and not at its name.
void TModelloAnamnesiRemota::RicaricaStati()
{
    beginResetModel();
    m_stati.clear();
    for (const VoceLookup &v : LeggiVociLookup(m_db, QStringLiteral("ListaStatoPatologia")))
        m_stati.insert(v.id, v.descrizione);
    endResetModel();
}

// Collects in ascending order the Righe indexes that pass the filter. If rows 0, 2 and 4 of five
// pass, m_visibili is {0, 2, 4}. Once a view is attached, call it only between beginResetModel and
// endResetModel, since it changes the number of rows.
void TModelloAnamnesiRemota::filtra()
{
    m_visibili.clear();
    for (int i = 0; i < m_righe.righe(); ++i)
        if (m_filtro.Mostra(m_righe.valore(i, QStringLiteral("IDStato")).toInt()))
            m_visibili << i;
}

void TModelloAnamnesiRemota::ImpostaFiltro(const FiltroStatoRemota &filtro)
{
    beginResetModel();
    m_filtro = filtro;
    filtra();
    endResetModel();
}

void TModelloAnamnesiRemota::Ricarica()
{
    beginResetModel();
    // The problem texts are dropped as well, so they are read again from the archive.
    // ImpostaFiltro keeps them, since a filter does not alter them.
    m_testiCodici.clear();
    filtra();
    endResetModel();
}

// From grid row to Righe index. With m_visibili at {0, 2, 4}, grid row 1 gives 2, while -1 or 3
// gives -1, so callers can pass "no row" straight through.
int TModelloAnamnesiRemota::RigaElenco(int rigaGriglia) const
{
    return rigaGriglia >= 0 && rigaGriglia < m_visibili.size() ? m_visibili[rigaGriglia] : -1;
}

// The inverse of RigaElenco: with {0, 2, 4}, index 2 gives grid row 1, and index 3, hidden by the
// filter, gives -1.
int TModelloAnamnesiRemota::RigaGriglia(int rigaElenco) const
{
    return int(m_visibili.indexOf(rigaElenco));
}

int TModelloAnamnesiRemota::rowCount(const QModelIndex &parent) const
{
    // In a table the cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_visibili.size());
}

int TModelloAnamnesiRemota::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColonne;
}

// A view asks for cell text at each repaint, so each code is read from the archive once and then
// taken from m_testiCodici. A code that cannot be read is remembered too, as empty text, and is
// not tried again until Ricarica empties the cache.
QString TModelloAnamnesiRemota::testoProblema(int idCodiceCim) const
{
    const auto trovato = m_testiCodici.constFind(idCodiceCim);
    if (trovato != m_testiCodici.constEnd())
        return trovato.value();
    CodiceCIM codice;
    const QString testo = LeggiCodiceCIM(m_db, idCodiceCim, codice) ? codice.Problema() : QString();
    m_testiCodici.insert(idCodiceCim, testo);
    return testo;
}

QString TModelloAnamnesiRemota::testoStato(int idStato) const
{
    // An ID missing from the table gives empty text, which data then shows in black.
    return m_stati.value(idStato);
}

QVariant TModelloAnamnesiRemota::data(const QModelIndex &indice, int ruolo) const
{
    // The view counts grid rows, whereas the values are read by Righe index. An invalid index and
    // a row out of range both end as -1 and give no data.
    const int riga = indice.isValid() ? RigaElenco(indice.row()) : -1;
    if (riga < 0)
        return {};
    const QString stato = testoStato(m_righe.valore(riga, QStringLiteral("IDStato")).toInt());
    if (ruolo == Qt::DisplayRole) {
        switch (indice.column()) {
        case ColProblema:
            return testoProblema(m_righe.valore(riga, QStringLiteral("Codice_CIM")).toInt());
        case ColEtaInsorgenza:
            return Etainsorgenza(m_righe.valore(riga, QStringLiteral("Eta_insorgenza_AA")),
                                 m_righe.valore(riga, QStringLiteral("Eta_insorgenza_MM")));
        case ColStato:
            return stato;
        }
        return {};
    }
    // The hospital stay is shown as a check mark alone: its column has no text under DisplayRole.
    // Null converts to 0 and so appears unticked.
    if (ruolo == Qt::CheckStateRole && indice.column() == ColRicovero)
        return m_righe.valore(riga, QStringLiteral("Flag_Ricovero")).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    // The colour depends on the description read from ListaStatoPatologia, compared letter by
    // letter. Renaming "Attivo" or "Cronico" in that table would turn their rows black, while the
    // filter, which uses IDs, would go on as before.
    if (ruolo == Qt::ForegroundRole) {
        // What still needs attention is red, what is chronic blue.
        if (stato == QLatin1String("Attivo"))
            return QColor(Qt::red);
        if (stato == QLatin1String("Cronico"))
            return QColor(Qt::blue);
        return QColor(Qt::black);
    }
    return {};
}

QVariant TModelloAnamnesiRemota::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return {};
    switch (sezione) {
    case ColProblema:
        return QStringLiteral("Problema");
    case ColEtaInsorgenza:
        return QStringLiteral("Età insorgenza");
    case ColRicovero:
        return QStringLiteral("Ricovero");
    case ColStato:
        return QStringLiteral("Stato");
    }
    return {};
}

// ---- TfrmAnamnesiRemota ----------------------------------------------------------------

TfrmAnamnesiRemota::TfrmAnamnesiRemota(QWidget *parent)
    : TFinestraAnamnesi(kFrmAnamnesiRemota, QStringLiteral("Anamnesi patologica remota"), kContestoAiutoAnamnesiRemota, parent)
    , Righe(QStringLiteral("AnamnesiRemota"), kColonneAnamnesiRemota)
    , Nota(QStringLiteral("AnamnesiRemotaNote"), QStringList{QStringLiteral("Nota")})
{
    const QSqlDatabase db = ArchivioAnamnesi();
    // The archive handle is captured by value because the function is called after the constructor
    // has returned. When the code cannot be read, the description falls back to the generic "il
    // problema".
    Righe.ImpostaDescrizione([db](const ValoriRiga &v) {
        CodiceCIM codice;
        if (LeggiCodiceCIM(db, v.value(QStringLiteral("Codice_CIM")).toInt(), codice))
            return QStringLiteral("il problema «%1 %2»").arg(codice.Cod_CIM, codice.Descrizione);
        return QStringLiteral("il problema");
    });
    Nota.ImpostaDescrizione([](const ValoriRiga &) { return QStringLiteral("le note dell'anamnesi patologica remota"); });
    // Nota is opened only if Righe was, so at most one message appears. The window is still built
    // after a failure.
    QString errore;
    if (!Righe.Apri(db, IDPaziente(), &errore) || !Nota.Apri(db, IDPaziente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere l'anamnesi patologica remota:\n") + errore, mtError, mbOK, 0);
    GestisciRighe(&Righe);
    GestisciRighe(&Nota);

    grAnamnesi = CreaGrigliaAnamnesi(this, "grAnamnesi");
    Modello = new TModelloAnamnesiRemota(Righe, db, this);
    grAnamnesi->setModel(Modello);
    grAnamnesi->setItemDelegate(new DelegatoSelezione(grAnamnesi));
    grAnamnesi->horizontalHeader()->setSectionResizeMode(TModelloAnamnesiRemota::ColProblema, QHeaderView::Stretch);
    // When the table of states changes, the names and the colours derived from them are refreshed.
    // The selected row is read before RicaricaStati, because the reset clears it.
    AllaModificaTabella(this, QStringLiteral("ListaStatoPatologia"), [this] {
        const int riga = RigaSelezionata();
        Modello->RicaricaStati();
        seleziona(riga);
    });

    auto *gbFiltro = new QGroupBox(QStringLiteral("Filtro Stato"), this);
    chkAttivo = new QCheckBox(QStringLiteral("Attivo"), gbFiltro);
    chkAttivo->setObjectName(QStringLiteral("chkAttivo"));
    chkRisolto = new QCheckBox(QStringLiteral("Risolto"), gbFiltro);
    chkRisolto->setObjectName(QStringLiteral("chkRisolto"));
    chkCronico = new QCheckBox(QStringLiteral("Cronico"), gbFiltro);
    chkCronico->setObjectName(QStringLiteral("chkCronico"));
    auto *filtro = new QHBoxLayout(gbFiltro);
    // The clicked signal comes from the user and not from setChecked, so ticking the boxes here
    // does not run FiltroStatoClick: the model keeps its initial filter until the first click.
    for (QCheckBox *c : {chkAttivo, chkRisolto, chkCronico}) {
        c->setChecked(true);
        filtro->addWidget(c);
        connect(c, &QCheckBox::clicked, this, &TfrmAnamnesiRemota::FiltroStatoClick);
    }
    filtro->addStretch();

    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Limits the note to about five lines of text, leaving the remaining height to the grid.
    mmNote->setMaximumHeight(mmNote->fontMetrics().lineSpacing() * 5);
    mostraNota();
    connect(mmNote, &QPlainTextEdit::textChanged, this, [this] {
        // Each change puts the whole text into Nota at once, so there is nothing left to collect
        // at confirmation. Typing "ab" adds a row with "a" and then sets it to "ab"; clearing the
        // box afterwards keeps the row, with empty text.
        if (!m_caricamentoNota) {
            NotaModificata = true;
            // The patient's note row is added at the first letter typed.
            if (Nota.righe() == 0)
                Nota.Aggiungi({{QStringLiteral("Nota"), mmNote->toPlainText()}});
            else
                Nota.ImpostaValore(QStringLiteral("Nota"), mmNote->toPlainText());
        }
    });

    SBNew = PulsanteAnamnesi(QStringLiteral("Nuovo"), "SBNew", this);
    SBEdit = PulsanteAnamnesi(QStringLiteral("Apri"), "SBEdit", this);
    SBDel = PulsanteAnamnesi(QStringLiteral("Elimina"), "SBDel", this);
    btConferma = creaConferma();
    btAnnulla = creaAnnulla();
    connect(SBNew, &QPushButton::clicked, this, [this] { SBEditClick(false); });
    connect(SBEdit, &QPushButton::clicked, this, [this] { SBEditClick(true); });
    connect(SBDel, &QPushButton::clicked, this, &TfrmAnamnesiRemota::SBDelClick);
    connect(grAnamnesi, &QTableView::doubleClicked, this, [this] { SBEditClick(true); });

    auto *comandi = new QHBoxLayout;
    comandi->addWidget(SBNew);
    comandi->addWidget(SBEdit);
    comandi->addWidget(SBDel);
    comandi->addStretch();
    comandi->addWidget(btConferma);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbFiltro);
    layout->addWidget(grAnamnesi, 1);
    layout->addWidget(new QLabel(QStringLiteral("Note"), this));
    layout->addWidget(mmNote);
    layout->addLayout(comandi);
    resize(640, 440);
    seleziona(0);
}

void TfrmAnamnesiRemota::mostraNota()
{
    // setPlainText emits textChanged. Without the flag, merely showing the note would mark it as
    // modified and would add a row for a patient who has none.
    m_caricamentoNota = true;
    mmNote->setPlainText(Nota.valore(QStringLiteral("Nota")).toString());
    m_caricamentoNota = false;
    NotaModificata = false;
}

// Returns an index into Righe, not a grid position, or -1 when no row is selected.
int TfrmAnamnesiRemota::RigaSelezionata() const
{
    return Modello->RigaElenco(RigaCorrente(grAnamnesi));
}

// Takes a Righe index. If that row is hidden by the filter, the first visible one is selected
// instead; with an empty grid, -1 is passed on.
void TfrmAnamnesiRemota::seleziona(int rigaElenco)
{
    int riga = Modello->RigaGriglia(rigaElenco);
    if (riga < 0 && Modello->rowCount() > 0)
        riga = 0;
    SelezionaRiga(grAnamnesi, riga);
}

void TfrmAnamnesiRemota::FiltroStatoClick()
{
    // The index in Righe is kept across the filter change because the same problem may land on
    // another grid row. With {0, 2, 4} narrowed to {2, 4}, problem 2 moves from grid row 1 to 0
    // and stays selected.
    const int selezionata = RigaSelezionata();
    FiltroStatoRemota filtro;
    filtro.perStato = true;
    filtro.attivo = chkAttivo->isChecked();
    filtro.risolto = chkRisolto->isChecked();
    filtro.cronico = chkCronico->isChecked();
    Modello->ImpostaFiltro(filtro);
    seleziona(selezionata);
}

// Opens the selected problem when apri is true, otherwise starts a new one. Only the first case
// needs a selection; for a new problem riga may be -1 and serves just to be replaced by the added
// row.
void TfrmAnamnesiRemota::SBEditClick(bool apri)
{
    const int riga = RigaSelezionata();
    if (apri && riga < 0) {
        MessaggioDlg(kNessunProblema, mtInformation, mbOK, 0);
        return;
    }
    // The editor works on its own Valori, so Righe stays untouched until the result is accepted
    // below. It lives on the stack and can still be read after exec returns.
    TfrmModificaAnamnesiRemota editor(ArchivioAnamnesi(), this);
    editor.InModifica = apri;
    if (apri)
        editor.Valori = Righe.valori(riga);
    else
        editor.Valori.insert(QStringLiteral("IDStato"), kStatoRemotaRisolto);
    editor.exec();
    // Salvato decides, not the result of exec: if it is not set, neither Righe nor the grid
    // changes.
    if (!editor.Salvato)
        return;
    int dopo = riga;
    if (apri)
        Righe.Cambia(riga, editor.Valori);
    else
        dopo = Righe.Aggiungi(editor.Valori);
    // Ricarica must come before seleziona, which searches the refreshed list of visible rows. If
    // the new state is hidden by the filter, the problem is stored but the first visible row gets
    // selected.
    Modello->Ricarica();
    seleziona(dopo);
}

void TfrmAnamnesiRemota::SBDelClick()
{
    const int riga = RigaSelezionata();
    if (riga < 0)
        return;
    if (MessaggioDlg(kEliminaProblema, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // The grid position is noted before the deletion, since the reset loses it. Deleting the last
    // of four rows gives min(3, 2) = 2, the new last one; deleting row 1 keeps position 1, where
    // the following problem now stands.
    const int rigaGriglia = RigaCorrente(grAnamnesi);
    Righe.Elimina(riga);
    Modello->Ricarica();
    if (Modello->rowCount() > 0)
        SelezionaRiga(grAnamnesi, qMin(rigaGriglia, Modello->rowCount() - 1));
}

// Brings the grid and the note back in line with Righe and Nota, keeping the selected index where
// it is still visible. The text in the note box is replaced by the one in Nota, and NotaModificata
// is cleared.
void TfrmAnamnesiRemota::DopoAggiornamento()
{
    const int riga = RigaSelezionata();
    Modello->Ricarica();
    seleziona(riga);
    mostraNota();
}
