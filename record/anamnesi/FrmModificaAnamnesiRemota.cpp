/*
 * Edits one past disease: its ICD code, age at onset, state and notes, plus the hospital stay and
 * the referring doctor. ImpostaControlli loads the controls from Valori while m_caricamento is
 * set, so that filling the town is not taken for a change by the user. A typed code is only
 * remembered at first; controllaCodice later looks it up and stores its id, while the "..." button
 * stores the id at once. ValidazioneGenerale has to pass before Memorizza, which copies the
 * remaining fields into Valori and works out Flag_Ricovero from the data of the stay. The two
 * combos are refilled when their tables change, keeping the current choice.
 */
#include "record/anamnesi/FrmModificaAnamnesiRemota.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Apertura.h"
#include "core/geografia/CaselleComune.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "record/anamnesi/AnamnesiRemota.h"
#include "record/problemi/ProblemiPaziente.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The texts of the row, as the archive keeps them.
constexpr int kLunghezzaTesti = 50;

// Makes a text field limited to kLunghezzaTesti characters. The limit holds for setText too: a
// longer stored text is cut when shown, and Memorizza then writes the cut text back.
QLineEdit *campoTesto(QWidget *genitore, const char *nome)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(kLunghezzaTesti);
    return e;
}

// Keeps "not given" apart from zero: an empty or blank field gives a null value, "0" gives 0 and "
// 7 " gives 7. The lambda numero in ImpostaControlli does the reverse.
QVariant numeroOppureNull(const QLineEdit *e)
{
    const QString testo = e->text().trimmed();
    return testo.isEmpty() ? QVariant() : QVariant(testo.toInt());
}

} // namespace

// Builds the controls, lays them out, fills the combos and only then connects the signals. No row
// is shown yet: m_caricamento starts true and stays so until ImpostaControlli ends.
TfrmModificaAnamnesiRemota::TfrmModificaAnamnesiRemota(const QSqlDatabase &db, QWidget *parent)
    : TEditorAnamnesi(QStringLiteral("Dati del problema"), kContestoAiutoAnamnesiRemota, parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmModificaAnamnesiRemota"));

    BECodiceCIM = new QLineEdit(this);
    BECodiceCIM->setObjectName(QStringLiteral("BECodiceCIM"));
    BECodiceCIM->setMinimumWidth(BECodiceCIM->fontMetrics().averageCharWidth() * 50);
    btCodiceCIM = new QToolButton(this);
    btCodiceCIM->setObjectName(QStringLiteral("btCodiceCIM"));
    btCodiceCIM->setText(QStringLiteral("..."));
    edAnni = CampoNumeroAnamnesi(this, "edAnni");
    edMesi = CampoNumeroAnamnesi(this, "edMesi");
    cbStato = new QComboBox(this);
    cbStato->setObjectName(QStringLiteral("cbStato"));
    mmNote = MemoAnamnesi(this, "mmNote");
    edDataIngresso = CreaEditData(this);
    edDataIngresso->setObjectName(QStringLiteral("edDataIngresso"));
    edDataDimissione = CreaEditData(this);
    edDataDimissione->setObjectName(QStringLiteral("edDataDimissione"));
    // The sample text has eleven characters, one more than a date such as 01/01/2000, and 12
    // pixels are added, so a full date fits without scrolling.
    for (QLineEdit *data : {edDataIngresso, edDataDimissione})
        data->setFixedWidth(data->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    edCitta = new QLineEdit(this);
    edCitta->setObjectName(QStringLiteral("edCitta"));
    lbProv = new QLabel(this);
    lbProv->setObjectName(QStringLiteral("lbProv"));
    lbProv->setMinimumWidth(lbProv->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
    cbReparto = new QComboBox(this);
    cbReparto->setObjectName(QStringLiteral("cbReparto"));
    mmDiagnosi = MemoAnamnesi(this, "mmDiagnosi");
    mmLettera = MemoAnamnesi(this, "mmLettera");
    edNome = campoTesto(this, "edNome");
    edCognome = campoTesto(this, "edCognome");
    edTelefono = campoTesto(this, "edTelefono");

    // ---- layout ----
    auto *gbProblema = new QGroupBox(QStringLiteral("Dati del problema"), this);
    auto *rigaCodice = new QHBoxLayout;
    rigaCodice->addWidget(BECodiceCIM, 1);
    rigaCodice->addWidget(btCodiceCIM);
    auto *rigaEta = new QHBoxLayout;
    rigaEta->addWidget(new QLabel(QStringLiteral("Anni"), gbProblema));
    rigaEta->addWidget(edAnni);
    rigaEta->addSpacing(12);
    rigaEta->addWidget(new QLabel(QStringLiteral("Mesi"), gbProblema));
    rigaEta->addWidget(edMesi);
    rigaEta->addSpacing(12);
    rigaEta->addWidget(new QLabel(QStringLiteral("Stato"), gbProblema));
    rigaEta->addWidget(cbStato, 1);
    auto *campiProblema = new QFormLayout(gbProblema);
    campiProblema->addRow(QStringLiteral("Problema ICD IX-CM"), rigaCodice);
    campiProblema->addRow(QStringLiteral("Età Insorgenza"), rigaEta);
    campiProblema->addRow(QStringLiteral("Note"), mmNote);

    auto *gbRicovero = new QGroupBox(QStringLiteral("Ricovero"), this);
    auto *rigaDate = new QHBoxLayout;
    rigaDate->addWidget(edDataIngresso);
    rigaDate->addSpacing(12);
    rigaDate->addWidget(new QLabel(QStringLiteral("Data dimissione"), gbRicovero));
    rigaDate->addWidget(edDataDimissione);
    rigaDate->addStretch();
    auto *rigaCitta = new QHBoxLayout;
    rigaCitta->addWidget(edCitta, 1);
    rigaCitta->addWidget(new QLabel(QStringLiteral("Prov"), gbRicovero));
    rigaCitta->addWidget(lbProv);
    auto *campiRicovero = new QFormLayout(gbRicovero);
    campiRicovero->addRow(QStringLiteral("Data ingresso"), rigaDate);
    campiRicovero->addRow(QStringLiteral("Città"), rigaCitta);
    campiRicovero->addRow(QStringLiteral("Reparto"), cbReparto);
    campiRicovero->addRow(QStringLiteral("Diagnosi"), mmDiagnosi);
    campiRicovero->addRow(QStringLiteral("Lettera di dimissione"), mmLettera);

    auto *gbMedico = new QGroupBox(QStringLiteral("Medico referente"), gbRicovero);
    auto *campiMedico = new QGridLayout(gbMedico);
    campiMedico->addWidget(new QLabel(QStringLiteral("Nome"), gbMedico), 0, 0);
    campiMedico->addWidget(edNome, 0, 1);
    campiMedico->addWidget(new QLabel(QStringLiteral("Cognome"), gbMedico), 0, 2);
    campiMedico->addWidget(edCognome, 0, 3);
    campiMedico->addWidget(new QLabel(QStringLiteral("Telefono"), gbMedico), 1, 0);
    campiMedico->addWidget(edTelefono, 1, 1);
    // A row added without a label spans both columns of the form, so the doctor's box takes the
    // full width inside the hospital stay box.
    campiRicovero->addRow(gbMedico);

    // The two buttons are the base class's own. This editor places them itself under its two
    // boxes, where the sports and narcotics editors hand their form to DisponiCampi.
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbProblema);
    layout->addWidget(gbRicovero, 1);
    layout->addLayout(pulsanti);
    resize(640, 620);

    // The helper gets the address of m_caricamento, not its value, so it can see the flag as it
    // stands at any later moment. The same goes for ComuneCambiato on the next line.
    m_comuni = new TCaselleComune(&m_caricamento, this);
    m_comuni->Aggiungi(edCitta, lbProv, &ComuneCambiato);
    caricaStati();
    caricaReparti();
    // The tables may change while the editor is open; each refill keeps what is selected at that
    // moment, even if Memorizza has not stored it yet.
    AllaModificaTabella(this, QStringLiteral("ListaStatoPatologia"), [this] { caricaStati(); });
    AllaModificaTabella(this, QStringLiteral("ListaReparti"), [this] { caricaReparti(); });

    // ---- changes ----
    connect(BECodiceCIM, &QLineEdit::textEdited, this, [this](const QString &testo) {
        // A typed code is looked up as the problems window does; the field
        // shows a chosen one as "(code) description", and what is edited
        // there is read the same way.
        static const QRegularExpression scelto(QStringLiteral("^\\s*\\(([^)]*)\\)"));
        // Typing over "(250.0) Diabete" gives "250.0", the part in brackets; a plain "250.0" is
        // taken whole, and so is "(250.0" because its bracket is never closed. Nothing is looked
        // up here: the flag leaves that to controllaCodice. textEdited does not fire for setText,
        // so mostraCodice does not come back through this slot.
        const QRegularExpressionMatch m = scelto.match(testo);
        UltimoCodiceCIM = (m.hasMatch() ? m.captured(1) : testo).trimmed();
        CodiceCIMCambiato = true;
        Modificato = true;
    });
    connect(btCodiceCIM, &QToolButton::clicked, this, &TfrmModificaAnamnesiRemota::BECodiceCIMEllipsisClick);
    // textChanged also fires when the program sets the text, hence the test on m_caricamento;
    // without it, opening a row that has a town would already count as a change.
    connect(edCitta, &QLineEdit::textChanged, this, [this] {
        if (!m_caricamento)
            Modificato = true;
    });
    SegnaModifiche({edAnni, edMesi, cbStato, mmNote, edDataIngresso, edDataDimissione, cbReparto, mmDiagnosi, mmLettera,
                    edNome, edCognome, edTelefono});
    // Corrects the months as soon as the field is left or Enter is pressed, so that the user sees
    // the value that will be stored.
    connect(edMesi, &QLineEdit::editingFinished, this, [this] { limitaMesi(); });
    // These fields are also checked when left. controllaCodice uses ValidazioneInUscita to tell
    // that check from the one made on confirming, and is more lenient in the first case.
    ValidaAllUscita({BECodiceCIM, edDataIngresso, edDataDimissione, edCitta});
}

// Refills the states without losing the choice. The old id is read before clear(), which would
// drop it; with nothing selected, as in the constructor, it comes from Valori. An id no longer in
// the table leaves the combo with no selection, and Memorizza then keeps the IDStato already in
// Valori.
void TfrmModificaAnamnesiRemota::caricaStati()
{
    // The rollback restores the earlier value instead of setting false, so a call from the
    // constructor leaves the flag true for the loading still to come.
    const QScopedValueRollback caricamento(m_caricamento, true);
    const QVariant scelto = cbStato->currentIndex() >= 0 ? cbStato->currentData() : Valori.value(QStringLiteral("IDStato"));
    cbStato->clear();
    for (const VoceLookup &v : LeggiVociLookup(m_db, QStringLiteral("ListaStatoPatologia")))
        cbStato->addItem(v.descrizione, v.id);
    cbStato->setCurrentIndex(cbStato->findData(scelto.toInt()));
}

// Works as caricaStati does, but always ends on an entry: the blank one has id 0 and index 0. A
// ward not found gives -1, which qMax turns into 0, the blank entry; a null ID_Reparto reads as 0
// and lands there too.
void TfrmModificaAnamnesiRemota::caricaReparti()
{
    const QScopedValueRollback caricamento(m_caricamento, true);
    const int scelto = cbReparto->currentIndex() >= 0 ? cbReparto->currentData().toInt()
                                                      : Valori.value(QStringLiteral("ID_Reparto")).toInt();
    cbReparto->clear();
    // No ward is a choice too: most diseases had no hospital stay.
    cbReparto->addItem(QString(), 0);
    for (const VoceLookup &v : LeggiVociLookup(m_db, QStringLiteral("ListaReparti")))
        cbReparto->addItem(v.descrizione, v.id);
    cbReparto->setCurrentIndex(qMax(0, cbReparto->findData(scelto)));
}

// Fills the controls from Valori, with m_caricamento set from the first line to the last so that
// the texts written here are not taken for the user's.
void TfrmModificaAnamnesiRemota::ImpostaControlli()
{
    m_caricamento = true;
    // The default state is only for a new row without an IDStato; one already put there by the
    // caller is kept. It goes into Valori because the combo is set from there further down.
    if (!InModifica && !Valori.contains(QStringLiteral("IDStato")))
        Valori.insert(QStringLiteral("IDStato"), kStatoRemotaRisolto);
    // The list of towns has to be loaded before AggiornaElenco is called and before the row's town
    // is shown.
    if (!ElencoComuniCaricato)
        CaricaElencoComuni();
    m_comuni->AggiornaElenco();

    CodiceCIM codice;
    // If the stored id is not found, the field stays empty but Valori keeps its Codice_CIM. On an
    // existing row the code then counts as unchanged, so controllaCodice lets it pass until the
    // user types another.
    if (LeggiCodiceCIM(m_db, Valori.value(QStringLiteral("Codice_CIM")).toInt(), codice)) {
        mostraCodice(codice.Cod_CIM, codice.Descrizione);
        UltimoCodiceCIM = codice.Cod_CIM;
    } else {
        BECodiceCIM->clear();
        UltimoCodiceCIM.clear();
    }
    // A null column is shown as an empty field, a stored 0 as "0"; numeroOppureNull relies on this
    // difference when the row is written back.
    auto numero = [this](const char *colonna) {
        const QVariant v = Valori.value(QLatin1String(colonna));
        return v.isNull() ? QString() : QString::number(v.toInt());
    };
    edAnni->setText(numero("Eta_insorgenza_AA"));
    edMesi->setText(numero("Eta_insorgenza_MM"));
    cbStato->setCurrentIndex(cbStato->findData(Valori.value(QStringLiteral("IDStato")).toInt()));
    mmNote->setPlainText(Valori.value(QStringLiteral("Note")).toString());
    MostraDataInEdit(edDataIngresso, LeggiDataSql(Valori.value(QStringLiteral("Data_ingresso"))));
    MostraDataInEdit(edDataDimissione, LeggiDataSql(Valori.value(QStringLiteral("Data_dimissioni"))));
    // The id is kept apart from the text shown, and Memorizza writes it back even when the town is
    // left alone, so it has to be set for each row loaded.
    m_idComune = Valori.value(QStringLiteral("ID_Comune")).toInt();
    TCaselleComune::Mostra(m_idComune, edCitta, lbProv, TCaselleComune::Nome::Descrizione);
    cbReparto->setCurrentIndex(qMax(0, cbReparto->findData(Valori.value(QStringLiteral("ID_Reparto")).toInt())));
    mmDiagnosi->setPlainText(Valori.value(QStringLiteral("Diagnosi")).toString());
    mmLettera->setPlainText(Valori.value(QStringLiteral("Lettera_dimissioni")).toString());
    edNome->setText(Valori.value(QStringLiteral("Nome_medico_referente")).toString());
    edCognome->setText(Valori.value(QStringLiteral("Cognome_medico_referente")).toString());
    edTelefono->setText(Valori.value(QStringLiteral("Telefono")).toString());

    // A new disease has no code until one is chosen.
    CodiceCIMCambiato = !InModifica;
    // Reset once the fields are filled, so that the flag starts clean for this row.
    ComuneCambiato = false;
    BECodiceCIM->setFocus();
    m_caricamento = false;
}

// Picks the code from the selection window, starting at the one stored. If the user cancels,
// nothing changes. The id goes straight into Valori; CodiceCIMCambiato is left as it was, so when
// it is set, controllaCodice looks the chosen code up once more, which is why UltimoCodiceCIM has
// to be updated too.
void TfrmModificaAnamnesiRemota::BECodiceCIMEllipsisClick()
{
    int id = Valori.value(QStringLiteral("Codice_CIM")).toInt();
    QString codice, descrizione;
    if (!SelezionaPatologiaCIM(id, codice, descrizione))
        return;
    Modificato = true;
    Valori.insert(QStringLiteral("Codice_CIM"), id);
    mostraCodice(codice, descrizione);
    UltimoCodiceCIM = codice;
}

// The "(code) description" form has to match the expression in the textEdited slot, which takes
// the code back out of the brackets. The cursor goes to the start so that a long description does
// not push the code out of view; the tooltip holds the whole description.
void TfrmModificaAnamnesiRemota::mostraCodice(const QString &codice, const QString &descrizione)
{
    BECodiceCIM->setText(QStringLiteral("(") + codice + QStringLiteral(") ") + descrizione);
    BECodiceCIM->setCursorPosition(0);
    BECodiceCIM->setToolTip(descrizione);
}

// Turns the last code typed into the id stored in Valori. An unchanged code passes without a
// search. When the code is refused, Valori is left alone and CodiceCIMCambiato stays true, so
// confirming with the field still empty is checked again and not let through.
bool TfrmModificaAnamnesiRemota::controllaCodice()
{
    if (!CodiceCIMCambiato)
        return true;
    // An empty field (a new disease's, or the one a refused code left) is
    // no code typed: "Conferma" refuses it, leaving a control says nothing,
    // so that the user can go and write elsewhere.
    const bool inUscita = ValidazioneInUscita();
    if (inUscita && UltimoCodiceCIM.trimmed().isEmpty())
        return true;
    CodiceCIM codice;
    if (!CercaCodiceCIM(m_db, UltimoCodiceCIM, codice)) {
        // The message is made from the refused code, so it has to be composed before
        // UltimoCodiceCIM is cleared.
        const QString testo = TestoCodiceCIMNonTrovato(m_db, UltimoCodiceCIM);
        // The field is emptied: what is looked up next is what it shows.
        BECodiceCIM->clear();
        BECodiceCIM->setToolTip(QString());
        // clear() on the field does not emit textEdited, so the remembered code has to be emptied
        // by hand; otherwise the next check would look up a code no longer shown.
        UltimoCodiceCIM.clear();
        AvvisaValoreRifiutato(this, BECodiceCIM, testo, inUscita, &m_avvisoInAttesa);
        return false;
    }
    mostraCodice(codice.Cod_CIM, codice.Descrizione);
    Valori.insert(QStringLiteral("Codice_CIM"), codice.ID);
    CodiceCIMCambiato = false;
    return true;
}

// Replaces a number of months above kMassimoMesiInsorgenza with what MesiInsorgenza makes of it.
// An empty field is left empty, as it means that the months are not given.
void TfrmModificaAnamnesiRemota::limitaMesi()
{
    const QString testo = edMesi->text().trimmed();
    if (!testo.isEmpty() && testo.toInt() > kMassimoMesiInsorgenza)
        edMesi->setText(QString::number(MesiInsorgenza(testo.toInt())));
}

// Checks in the order code, dates, town and stops at the first refusal, so that later fields are
// not examined. The months are corrected, never refused; doing it here too covers a confirmation
// that comes before the field has sent editingFinished.
bool TfrmModificaAnamnesiRemota::ValidazioneGenerale()
{
    if (!controllaCodice())
        return false;
    limitaMesi();
    if (!ValidaData(edDataIngresso, QStringLiteral("Data_ingresso")))
        return false;
    if (!ValidaData(edDataDimissione, QStringLiteral("Data_dimissioni")))
        return false;
    // The id and the flag are passed by address, so the check can update both; Memorizza then
    // stores m_idComune and not the text of the town.
    return m_comuni->Controlla(edCitta, lbProv, &m_idComune, &ComuneCambiato);
}

// Copies the controls into Valori and cannot fail. The code is already there, put by
// controllaCodice or by the button, and the dates are read back from Valori below, so
// ValidazioneGenerale has to come first.
bool TfrmModificaAnamnesiRemota::Memorizza()
{
    Valori.insert(QStringLiteral("Eta_insorgenza_AA"), numeroOppureNull(edAnni));
    Valori.insert(QStringLiteral("Eta_insorgenza_MM"), numeroOppureNull(edMesi));
    // With no state selected the stored one is left as it is, instead of being overwritten with 0.
    if (cbStato->currentIndex() >= 0)
        Valori.insert(QStringLiteral("IDStato"), cbStato->currentData().toInt());
    Valori.insert(QStringLiteral("Note"), mmNote->toPlainText());
    Valori.insert(QStringLiteral("ID_Comune"), m_idComune);
    const int reparto = cbReparto->currentIndex() >= 0 ? cbReparto->currentData().toInt() : 0;
    Valori.insert(QStringLiteral("ID_Reparto"), reparto);
    Valori.insert(QStringLiteral("Nome_medico_referente"), edNome->text());
    Valori.insert(QStringLiteral("Cognome_medico_referente"), edCognome->text());
    Valori.insert(QStringLiteral("Telefono"), edTelefono->text());
    Valori.insert(QStringLiteral("Diagnosi"), mmDiagnosi->toPlainText());
    Valori.insert(QStringLiteral("Lettera_dimissioni"), mmLettera->toPlainText());
    // The flag is worked out again at each save from the nine values of the stay, so clearing them
    // can also change it. Notes, state and age at onset play no part. The town counts by its text,
    // the ward by its id, where 0 is the blank entry.
    DatiRicovero ricovero;
    ricovero.dataIngresso = Valori.value(QStringLiteral("Data_ingresso"));
    ricovero.dataDimissioni = Valori.value(QStringLiteral("Data_dimissioni"));
    ricovero.citta = edCitta->text();
    ricovero.diagnosi = mmDiagnosi->toPlainText();
    ricovero.nomeMedico = edNome->text();
    ricovero.cognomeMedico = edCognome->text();
    ricovero.telefono = edTelefono->text();
    ricovero.idReparto = reparto;
    ricovero.letteraDimissioni = mmLettera->toPlainText();
    Valori.insert(QStringLiteral("Flag_Ricovero"), FlagRicovero(ricovero) ? 1 : 0);
    return true;
}
