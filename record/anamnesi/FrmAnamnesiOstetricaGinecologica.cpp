/*
 * Edits the single gynaecological and obstetric row of the current patient on two tabs. The
 * constructor builds the controls, fills the lookups, connects the change signals and only then
 * calls ImpostaControlli, which opens or creates the row and shows it through mostraRiga. Edits
 * stay in the controls, with ModificatoFlag raised by segnaModificato, until ValidazioneGenerale
 * has leggiControlli copy them into Riga. The flag m_caricamento keeps the filling of the controls
 * from counting as an edit.
 */
#include "record/anamnesi/FrmAnamnesiOstetricaGinecologica.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The numeric columns and their editors are paired in ImpostaControlli.
QVariant valoreNumero(const QLineEdit *e)
{
    // An empty field becomes null and "0" becomes 0, so "not recorded" and "none" stay different
    // in the row.
    const QString testo = e->text().trimmed();
    return testo.isEmpty() ? QVariant() : QVariant(testo.toInt());
}

// The inverse of valoreNumero: null gives an empty field, while a stored 0 is shown as "0".
// Without the null test, toInt would show every unrecorded count as 0.
QString testoNumero(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toInt());
}

} // namespace

// The column names given to Riga are the ones mostraRiga and leggiControlli use to reach the
// values. A new column needs its name here and a line in both of those methods.
TfrmAnamnesiOstetricaGinecologica::TfrmAnamnesiOstetricaGinecologica(QWidget *parent)
    : TFinestraAnamnesi(kFrmAnamnesiOstetricaGinecologica, QStringLiteral("Anamnesi Ginecologica-Ostetrica"), kContestoAiuto,
                        parent)
    , Riga(kTabellaAnamnesiGinecologica, QStringList{"EtaMenarca", "durataciclo", "IDContraccettivo", "IDCicloMestruale", "NoteGinecologia",
                                 "EtaMenopausa", "IDTipoMenopausa", "NoteMenopausa", "Gravidanzeatermine",
                                 "NumeroFigliMaschi", "NumeroFigliFemmine", "Gemellarita", "NumeroPrematurita",
                                 "NumeroAbortiSpontanei", "NumeroAbortiProvocati", "NoteGravidanza"})
    , m_db(ArchivioAnamnesi())
{
    // The text ignores the row's values, since a patient has just one such row.
    Riga.ImpostaDescrizione([](const ValoriRiga &) { return QStringLiteral("l'anamnesi ginecologica-ostetrica"); });
    GestisciRighe(&Riga);

    pcPagine = new QTabWidget(this);
    pcPagine->setObjectName(QStringLiteral("pcPagine"));

    // ---- Ginecologica ----
    auto *ginecologica = new QWidget;
    auto *gbGenerale = new QGroupBox(QStringLiteral("Generale"), ginecologica);
    edEtaMenarca = CampoNumeroAnamnesi(gbGenerale, "edEtaMenarca");
    edDurataCiclo = CampoNumeroAnamnesi(gbGenerale, "edDurataCiclo");
    cbContraccettivi = ComboAnamnesi(gbGenerale, "cbContraccettivi");
    auto *lista = new QListWidget(gbGenerale);
    lista->setObjectName(QStringLiteral("lstCicloMestruale"));
    // TCheckListBit works on the list widget but is not the widget itself: the form below receives
    // lista, while loading, reading and change signals go through lstCicloMestruale.
    lstCicloMestruale = new TCheckListBit(lista, LookupsAnamnesi(), QStringLiteral("ListaCicloMestruale"), this);
    mmNoteGinecologia = MemoAnamnesi(gbGenerale, "mmNoteGinecologia");
    auto *campiGenerale = new QFormLayout(gbGenerale);
    campiGenerale->addRow(QStringLiteral("Età del menarca"), edEtaMenarca);
    campiGenerale->addRow(QStringLiteral("Durata del ciclo"), edDurataCiclo);
    campiGenerale->addRow(QStringLiteral("Metodi contraccettivi"), cbContraccettivi);
    campiGenerale->addRow(QStringLiteral("Ciclo mestruale"), lista);
    campiGenerale->addRow(QStringLiteral("Note"), mmNoteGinecologia);
    auto *gbMenopausa = new QGroupBox(QStringLiteral("Menopausa"), ginecologica);
    edEtaMenopausa = CampoNumeroAnamnesi(gbMenopausa, "edEtaMenopausa");
    cbTipoMenopausa = ComboAnamnesi(gbMenopausa, "cbTipoMenopausa");
    mmNoteMenopausa = MemoAnamnesi(gbMenopausa, "mmNoteMenopausa");
    auto *campiMenopausa = new QFormLayout(gbMenopausa);
    campiMenopausa->addRow(QStringLiteral("Età"), edEtaMenopausa);
    campiMenopausa->addRow(QStringLiteral("Tipo"), cbTipoMenopausa);
    campiMenopausa->addRow(QStringLiteral("Note"), mmNoteMenopausa);
    auto *layoutGinecologica = new QVBoxLayout(ginecologica);
    // The general group gets three fifths of the stretch and the menopause group two fifths.
    layoutGinecologica->addWidget(gbGenerale, 3);
    layoutGinecologica->addWidget(gbMenopausa, 2);
    // The page was created without a parent, and addTab puts it under the tab widget. From then on
    // its controls are descendants of the window, which the findChildren calls further down depend
    // on.
    pcPagine->addTab(ginecologica, QStringLiteral("Ginecologica"));

    // ---- Ostetrica ----
    auto *ostetrica = new QWidget;
    auto *gbGravidanze = new QGroupBox(QStringLiteral("Gravidanze"), ostetrica);
    edGravidanzeATermine = CampoNumeroAnamnesi(gbGravidanze, "edGravidanzeATermine");
    edFigliMaschi = CampoNumeroAnamnesi(gbGravidanze, "edFigliMaschi");
    edFigliFemmine = CampoNumeroAnamnesi(gbGravidanze, "edFigliFemmine");
    chkGemellarita = new QCheckBox(QStringLiteral("Gemellarità"), gbGravidanze);
    chkGemellarita->setObjectName(QStringLiteral("chkGemellarita"));
    edPrematurita = CampoNumeroAnamnesi(gbGravidanze, "edPrematurita");
    edAbortiSpontanei = CampoNumeroAnamnesi(gbGravidanze, "edAbortiSpontanei");
    edAbortiProvocati = CampoNumeroAnamnesi(gbGravidanze, "edAbortiProvocati");
    mmNoteGravidanza = MemoAnamnesi(gbGravidanze, "mmNoteGravidanza");
    auto *campiGravidanze = new QFormLayout(gbGravidanze);
    campiGravidanze->addRow(QStringLiteral("Portate a termine"), edGravidanzeATermine);
    campiGravidanze->addRow(QStringLiteral("Numero figli maschi"), edFigliMaschi);
    campiGravidanze->addRow(QStringLiteral("Numero figli femmine"), edFigliFemmine);
    campiGravidanze->addRow(chkGemellarita);
    campiGravidanze->addRow(QStringLiteral("Numero parti prematuri"), edPrematurita);
    campiGravidanze->addRow(QStringLiteral("Numero aborti spontanei"), edAbortiSpontanei);
    campiGravidanze->addRow(QStringLiteral("Numero aborti provocati"), edAbortiProvocati);
    campiGravidanze->addRow(QStringLiteral("Note"), mmNoteGravidanza);
    auto *layoutOstetrica = new QVBoxLayout(ostetrica);
    layoutOstetrica->addWidget(gbGravidanze);
    pcPagine->addTab(ostetrica, QStringLiteral("Ostetrica"));

    btConferma = creaConferma();
    btAnnulla = creaAnnulla();
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPagine, 1);
    layout->addLayout(pulsanti);
    resize(560, 560);

    // A lookup combo added to this table gets both its entries and its change signal from the
    // loop.
    const struct {
        QComboBox *combo;
        const char *tabella;
    } elenchi[] = {{cbContraccettivi, "ListaContraccettivi"}, {cbTipoMenopausa, "ListaMenopausa"}};
    // The entries must be loaded before ImpostaControlli runs, because mostraRiga selects them by
    // ID. The activated signal comes from a choice of the user and not from a selection made by
    // code, so showing the row does not trigger it.
    for (const auto &e : elenchi) {
        CaricaComboLookup(e.combo, LookupsAnamnesi(), QLatin1String(e.tabella));
        connect(e.combo, &QComboBox::activated, this, [this] { segnaModificato(); });
    }
    // The search is recursive and covers both tabs, but it finds only the fields that exist at
    // this point: one created later would not mark the window as modified. The textEdited signal
    // is not emitted by setText.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textEdited, this, [this] { segnaModificato(); });
    // Unlike textEdited, textChanged is also emitted by setPlainText, so loading the notes does
    // reach segnaModificato and only m_caricamento stops it there.
    for (QPlainTextEdit *m : findChildren<QPlainTextEdit *>())
        connect(m, &QPlainTextEdit::textChanged, this, [this] { segnaModificato(); });
    // The toggled signal also follows a setChecked that changes the state, so a stored twin birth
    // relies on the same guard while it is being loaded.
    connect(chkGemellarita, &QCheckBox::toggled, this, [this] { segnaModificato(); });
    connect(lstCicloMestruale, &TCheckListBit::Cambiato, this, [this] { segnaModificato(); });

    // This comes last because it fills controls and combos that must all exist by now.
    ImpostaControlli();
}

void TfrmAnamnesiOstetricaGinecologica::ImpostaControlli()
{
    pcPagine->setCurrentIndex(0);
    QString errore;
    // The patient's row is there from the first opening, even if nothing is
    // entered.
    if (!Riga.ApriCreando(m_db, IDPaziente(), {}, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere l'anamnesi ginecologica-ostetrica:\n") + errore, mtError, mbOK, 0);
    // The controls are filled even after a failed opening, once the message has been closed; the
    // window is still built to the end.
    mostraRiga();
}

// Copies Riga into the controls, column by column, in the reverse direction of leggiControlli. The
// two must pair the same column with the same control, otherwise a value would move to another
// column at the next save.
void TfrmAnamnesiOstetricaGinecologica::mostraRiga()
{
    // Raises m_caricamento for the whole method and puts the former value back on leaving,
    // whichever way the method ends.
    const QScopedValueRollback caricamento(m_caricamento, true);
    edEtaMenarca->setText(testoNumero(Riga.valore(QStringLiteral("EtaMenarca"))));
    edDurataCiclo->setText(testoNumero(Riga.valore(QStringLiteral("durataciclo"))));
    ImpostaIDCombo(cbContraccettivi, Riga.valore(QStringLiteral("IDContraccettivo")));
    // The choices are held in one integer, read as 64 bits wide; a null converts to 0.
    lstCicloMestruale->Carica(Riga.valore(QStringLiteral("IDCicloMestruale")).toLongLong());
    mmNoteGinecologia->setPlainText(Riga.valore(QStringLiteral("NoteGinecologia")).toString());
    edEtaMenopausa->setText(testoNumero(Riga.valore(QStringLiteral("EtaMenopausa"))));
    ImpostaIDCombo(cbTipoMenopausa, Riga.valore(QStringLiteral("IDTipoMenopausa")));
    mmNoteMenopausa->setPlainText(Riga.valore(QStringLiteral("NoteMenopausa")).toString());
    edGravidanzeATermine->setText(testoNumero(Riga.valore(QStringLiteral("Gravidanzeatermine"))));
    edFigliMaschi->setText(testoNumero(Riga.valore(QStringLiteral("NumeroFigliMaschi"))));
    edFigliFemmine->setText(testoNumero(Riga.valore(QStringLiteral("NumeroFigliFemmine"))));
    // Any number other than zero ticks the box; null converts to 0 and leaves it clear.
    chkGemellarita->setChecked(Riga.valore(QStringLiteral("Gemellarita")).toInt() != 0);
    edPrematurita->setText(testoNumero(Riga.valore(QStringLiteral("NumeroPrematurita"))));
    edAbortiSpontanei->setText(testoNumero(Riga.valore(QStringLiteral("NumeroAbortiSpontanei"))));
    edAbortiProvocati->setText(testoNumero(Riga.valore(QStringLiteral("NumeroAbortiProvocati"))));
    mmNoteGravidanza->setPlainText(Riga.valore(QStringLiteral("NoteGravidanza")).toString());
}

// Copies every control into Riga, not just the edited ones. Values therefore take the form the
// controls give them: a twin-birth column that was null becomes 0 when the box is clear, even if
// only a note was changed.
void TfrmAnamnesiOstetricaGinecologica::leggiControlli()
{
    Riga.ImpostaValore(QStringLiteral("EtaMenarca"), valoreNumero(edEtaMenarca));
    Riga.ImpostaValore(QStringLiteral("durataciclo"), valoreNumero(edDurataCiclo));
    Riga.ImpostaValore(QStringLiteral("IDContraccettivo"), IDCombo(cbContraccettivi));
    Riga.ImpostaValore(QStringLiteral("IDCicloMestruale"), lstCicloMestruale->Valore());
    Riga.ImpostaValore(QStringLiteral("NoteGinecologia"), mmNoteGinecologia->toPlainText());
    Riga.ImpostaValore(QStringLiteral("EtaMenopausa"), valoreNumero(edEtaMenopausa));
    Riga.ImpostaValore(QStringLiteral("IDTipoMenopausa"), IDCombo(cbTipoMenopausa));
    Riga.ImpostaValore(QStringLiteral("NoteMenopausa"), mmNoteMenopausa->toPlainText());
    Riga.ImpostaValore(QStringLiteral("Gravidanzeatermine"), valoreNumero(edGravidanzeATermine));
    Riga.ImpostaValore(QStringLiteral("NumeroFigliMaschi"), valoreNumero(edFigliMaschi));
    Riga.ImpostaValore(QStringLiteral("NumeroFigliFemmine"), valoreNumero(edFigliFemmine));
    Riga.ImpostaValore(QStringLiteral("Gemellarita"), chkGemellarita->isChecked() ? 1 : 0);
    Riga.ImpostaValore(QStringLiteral("NumeroPrematurita"), valoreNumero(edPrematurita));
    Riga.ImpostaValore(QStringLiteral("NumeroAbortiSpontanei"), valoreNumero(edAbortiSpontanei));
    Riga.ImpostaValore(QStringLiteral("NumeroAbortiProvocati"), valoreNumero(edAbortiProvocati));
    Riga.ImpostaValore(QStringLiteral("NoteGravidanza"), mmNoteGravidanza->toPlainText());
}

// Common target of all the change signals. A change counts only when it does not come from
// mostraRiga.
void TfrmAnamnesiOstetricaGinecologica::segnaModificato()
{
    if (!m_caricamento)
        ModificatoFlag = true;
}

bool TfrmAnamnesiOstetricaGinecologica::ValidazioneGenerale()
{
    // The controls are copied only after an edit. An untouched window leaves Riga exactly as it
    // was read, with its nulls still null.
    if (ModificatoFlag)
        leggiControlli();
    // No value is refused here: the method serves to bring Riga up to date before the window goes
    // on.
    return true;
}
