/*
 * Builds a form that edits one vaccine dose on a private copy, m_dose, without touching the
 * database. The constructor creates the controls and then fills them from m_dose; from there on
 * the user's edits only raise Modificato. Confirming goes through Salva: ValidazioneGenerale
 * checks the fields and stores the four dates, then AggiornaDati has leggiEditor store the rest
 * and sets Confermato. The vaccination window takes Dose() back only when Confermato is set, so a
 * cancelled or half-checked copy has no effect.
 */
#include "record/vaccinazioni/FrmModificaSomministrazione.h"
#include "record/vaccinazioni/FrmModificaVaccinazione.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {


QLineEdit *editData(QWidget *genitore, const char *nome)
{
    QLineEdit *e = CreaEditData(genitore);
    e->setObjectName(QLatin1String(nome));
    e->setMaximumWidth(100);
    return e;
}

// With conVuota the list starts with an entry whose data is a null QVariant, so index 0 means
// "none". ImpostaControlli relies on that entry being the first, and leggiEditor turns it into a
// null id.
void riempi(QComboBox *combo, const QList<VoceLookup> &voci, bool conVuota)
{
    combo->clear();
    if (conVuota)
        combo->addItem(QString(), QVariant());
    for (const VoceLookup &v : voci)
        combo->addItem(v.descrizione, v.id);
}

} // namespace

TfrmModificaSomministrazione::TfrmModificaSomministrazione(const Somministrazione &dose, bool esistente,
                                                           const QList<VoceLookup> &dosi,
                                                           const QList<VoceLookup> &reazioni, QWidget *parent)
    : TDialogoModifica(parent), SomministrazioneEsistente(esistente), m_dose(dose)
{
    setObjectName(QStringLiteral("frmModificaSomministrazione"));
    setWindowTitle(QStringLiteral("Dati sulla Somministrazione"));
    // The dose has the help page of its vaccination.
    CollegaAiuto(this, TfrmModificaVaccinazione::kContestoAiuto);
    // costruisci comes first: it creates the controls and loads the lists into the combo boxes,
    // where ImpostaControlli then looks up the ids of the dose.
    costruisci(dosi, reazioni);
    ImpostaControlli();
    // A new dose is a change until it is confirmed or cancelled.
    Modificato = !SomministrazioneEsistente;
}

void TfrmModificaSomministrazione::costruisci(const QList<VoceLookup> &dosi, const QList<VoceLookup> &reazioni)
{
    meDataSomministrazione = editData(this, "meDataSomministrazione");
    DBNomeVaccino = new QLineEdit(this);
    DBNomeVaccino->setObjectName(QStringLiteral("DBNomeVaccino"));
    DBNomeVaccino->setMaxLength(50);
    DBDose = new QComboBox(this);
    DBDose->setObjectName(QStringLiteral("DBDose"));
    // No empty entry here: the dose number is required, and "not chosen yet" is index -1, which
    // ValidazioneGenerale refuses.
    riempi(DBDose, dosi, false);
    meDataPreparazione = editData(this, "meDataPreparazione");
    meDataScadenza = editData(this, "meDataScadenza");
    DBLotto = new QLineEdit(this);
    DBLotto->setObjectName(QStringLiteral("DBLotto"));
    DBLotto->setMaxLength(15);
    DBNote = new QPlainTextEdit(this);
    DBNote->setObjectName(QStringLiteral("DBNote"));
    // Tab moves on to the next control instead of typing a tab character into the notes.
    DBNote->setTabChangesFocus(true);
    DBReazione = new QComboBox(this);
    DBReazione->setObjectName(QStringLiteral("DBReazione"));
    // The reaction is optional, so its list gets the empty entry that lets the user take a choice
    // back.
    riempi(DBReazione, reazioni, true);
    rbGenerale = new QRadioButton(QStringLiteral("Generale"), this);
    rbGenerale->setObjectName(QStringLiteral("rbGenerale"));
    rbLocale = new QRadioButton(QStringLiteral("Locale"), this);
    rbLocale->setObjectName(QStringLiteral("rbLocale"));
    auto *gruppoReazione = new QButtonGroup(this);
    gruppoReazione->addButton(rbGenerale);
    gruppoReazione->addButton(rbLocale);
    cbInserisciInScadenze = new QCheckBox(QStringLiteral("Inserisci nelle Scadenze"), this);
    cbInserisciInScadenze->setObjectName(QStringLiteral("cbInserisciInScadenze"));
    meDataSuccessiva = editData(this, "meDataSuccessiva");
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
    // would then press one of them.
    btConferma->setAutoDefault(false);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);

    auto *dati = new QGridLayout;
    dati->addWidget(new QLabel(QStringLiteral("Data Sommin."), this), 0, 0);
    dati->addWidget(meDataSomministrazione, 0, 1, Qt::AlignLeft);
    dati->addWidget(new QLabel(QStringLiteral("Nome del Vaccino"), this), 0, 2);
    dati->addWidget(DBNomeVaccino, 0, 3);
    dati->addWidget(new QLabel(QStringLiteral("Dose"), this), 1, 0);
    dati->addWidget(DBDose, 1, 1);
    dati->addWidget(new QLabel(QStringLiteral("Lotto N."), this), 1, 2);
    dati->addWidget(DBLotto, 1, 3);
    dati->addWidget(new QLabel(QStringLiteral("Data Prep."), this), 2, 0);
    dati->addWidget(meDataPreparazione, 2, 1, Qt::AlignLeft);
    dati->addWidget(new QLabel(QStringLiteral("Data Scad."), this), 2, 2);
    dati->addWidget(meDataScadenza, 2, 3, Qt::AlignLeft);

    auto *reazione = new QGroupBox(QStringLiteral("Reazione"), this);
    auto *lr = new QVBoxLayout(reazione);
    lr->addWidget(DBReazione);
    auto *tipologia = new QGroupBox(QStringLiteral("Tipologia Reazione"), reazione);
    auto *lt = new QHBoxLayout(tipologia);
    lt->addWidget(rbGenerale);
    lt->addWidget(rbLocale);
    lr->addWidget(tipologia);

    auto *prossima = new QGroupBox(QStringLiteral("Prossima Somministrazione"), this);
    auto *lp = new QHBoxLayout(prossima);
    lp->addWidget(new QLabel(QStringLiteral("Data"), prossima));
    lp->addWidget(meDataSuccessiva);
    lp->addWidget(cbInserisciInScadenze);
    lp->addStretch();

    auto *piede = new QHBoxLayout;
    piede->addStretch();
    piede->addWidget(btConferma);
    piede->addWidget(btAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dati);
    layout->addWidget(new QLabel(QStringLiteral("Note sulla Somministrazione"), this));
    layout->addWidget(DBNote, 1);
    layout->addWidget(reazione);
    layout->addWidget(prossima);
    layout->addLayout(piede);
    resize(560, 460);

    // textEdited, activated and clicked fire for the user's actions but not for setText,
    // setCurrentIndex or setChecked, so filling the form in ImpostaControlli does not count as a
    // change.
    const auto modificato = [this] { Modificato = true; };
    for (QLineEdit *e : {meDataSomministrazione, DBNomeVaccino, meDataPreparazione, meDataScadenza, DBLotto,
                         meDataSuccessiva})
        connect(e, &QLineEdit::textEdited, this, modificato);
    // QPlainTextEdit has no signal for user edits alone: textChanged also fires for setPlainText.
    // The focus test keeps the initial fill from counting as a change.
    connect(DBNote, &QPlainTextEdit::textChanged, this, [this] {
        if (DBNote->hasFocus())
            Modificato = true;
    });
    for (QComboBox *c : {DBDose, DBReazione})
        connect(c, &QComboBox::activated, this, modificato);
    // The list type is spelled out because the pointers have different classes, and a plain braced
    // list could not deduce a common one.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rbGenerale, rbLocale, cbInserisciInScadenze})
        connect(b, &QAbstractButton::clicked, this, modificato);
    // The administration and preparation dates say at once when they are
    // not dates; the expiry and next-dose dates wait for "Conferma". Going
    // to "Conferma" or "Annulla" checks nothing here: the one checks
    // everything anyway, the other drops the edits.
    for (QLineEdit *e : {meDataSomministrazione, meDataPreparazione})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            const QWidget *verso = QApplication::focusWidget();
            if (verso == btConferma || verso == btAnnulla || DataVuotaOValida(e->text()))
                return;
            // editingFinished can fire more than once for one text, on Enter and again when the
            // focus leaves. The text last reported is kept in a property of the edit, so the same
            // wrong text is not reported twice running, while a different wrong text is.
            if (e->property("dataSegnalata").toString() == e->text())
                return;
            // Stored before the message opens, because the message box takes the focus and can set
            // off editingFinished again for the same text.
            e->setProperty("dataSegnalata", e->text());
            MessaggioDlg(QStringLiteral("La data immessa non è valida, inserire una data valida!"), mtWarning, mbOK, 0);
            e->setFocus();
        });
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaSomministrazione::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaSomministrazione::btAnnullaClick);
}

// Copies m_dose into the controls. A date that is not valid is passed as a null QVariant, the same
// form in which ValidazioneGenerale gets an empty date back.
void TfrmModificaSomministrazione::ImpostaControlli()
{
    MostraDataInEdit(meDataSomministrazione, m_dose.DataSomministrazione.isValid() ? QVariant(m_dose.DataSomministrazione) : QVariant());
    MostraDataInEdit(meDataPreparazione, m_dose.DataPreparazione.isValid() ? QVariant(m_dose.DataPreparazione) : QVariant());
    MostraDataInEdit(meDataScadenza, m_dose.DataScadenza.isValid() ? QVariant(m_dose.DataScadenza) : QVariant());
    MostraDataInEdit(meDataSuccessiva, m_dose.DataSuccessivaSomministrazione.isValid()
                                           ? QVariant(m_dose.DataSuccessivaSomministrazione)
                                           : QVariant());
    DBNomeVaccino->setText(m_dose.NomeVaccino);
    // Both a null id and an id that is not in the list give -1, since findData returns -1 when it
    // finds nothing. The user must then pick a dose before confirming.
    DBDose->setCurrentIndex(m_dose.IDNumeroDose.isNull() ? -1 : DBDose->findData(m_dose.IDNumeroDose.toInt()));
    DBLotto->setText(m_dose.NumeroLotto);
    DBNote->setPlainText(m_dose.Note);
    // qMax turns the -1 of an id missing from the list into 0, the empty entry, so the box is
    // never left without a current item.
    DBReazione->setCurrentIndex(
        m_dose.IDReazioneVaccinazione.isNull() ? 0 : qMax(0, DBReazione->findData(m_dose.IDReazioneVaccinazione.toInt())));
    // ReazioneLocale true is the general reaction: that is how the archives
    // have always read it.
    (m_dose.ReazioneLocale ? rbGenerale : rbLocale)->setChecked(true);
    cbInserisciInScadenze->setChecked(m_dose.InserisciInScadenze);
}

// Centres the window at its first showing only; if it is hidden and shown again it stays where the
// user moved it.
void TfrmModificaSomministrazione::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

// Stops at the first problem, so one message appears at a time. Each date is written into m_dose
// as soon as it passes, even if a later check fails; that does no harm because Confermato is not
// set on that path.
bool TfrmModificaSomministrazione::ValidazioneGenerale()
{
    // Builds the function that stores a checked date in one field of m_dose. The inner lambda
    // refers to the field itself, not to the outer parameter, so it stays usable after the outer
    // call has returned. A null value becomes an invalid QDate.
    const auto data = [](QDate &destinazione) {
        return [&destinazione](const QVariant &v) { destinazione = v.isNull() ? QDate() : v.toDate(); };
    };
    if (!ValidaEMemorizzaData(meDataSomministrazione, data(m_dose.DataSomministrazione)))
        return false;
    // An empty field arrives as a null value and leaves an invalid date, so the check above does
    // not catch it; this one makes the date compulsory.
    if (!m_dose.DataSomministrazione.isValid()) {
        MostraMessaggio(QStringLiteral("E' necessario inserire la data di somministrazione."));
        meDataSomministrazione->setFocus();
        return false;
    }
    if (DBDose->currentIndex() < 0 || DBDose->currentData().isNull()) {
        MostraMessaggio(QStringLiteral("E' necessario indicare la dose somministrata."));
        DBDose->setFocus();
        return false;
    }
    // Separators without digits, "//", count as an empty date just like no text at all. The date
    // is required only when the dose is to go into the deadlines; otherwise it may stay empty.
    const QString successiva = TogliSpazi(meDataSuccessiva->text());
    if (cbInserisciInScadenze->isChecked() && (successiva.isEmpty() || successiva == QLatin1String("//"))) {
        MostraMessaggio(QStringLiteral("E' necessario inserire la data della successiva somministrazione."));
        meDataSuccessiva->setFocus();
        return false;
    }
    // The && chain stops at the first date refused: if the preparation date is wrong, the expiry
    // and next-dose dates are neither checked nor stored in this round.
    return ValidaEMemorizzaData(meDataPreparazione, data(m_dose.DataPreparazione))
        && ValidaEMemorizzaData(meDataScadenza, data(m_dose.DataScadenza))
        && ValidaEMemorizzaData(meDataSuccessiva, data(m_dose.DataSuccessivaSomministrazione));
}

// Reads everything except the dates, which ValidazioneGenerale has already put in m_dose; it must
// therefore run after a successful validation. Missing choices become null ids, not 0.
void TfrmModificaSomministrazione::leggiEditor()
{
    m_dose.NomeVaccino = DBNomeVaccino->text();
    m_dose.IDNumeroDose = DBDose->currentIndex() < 0 ? QVariant() : QVariant(DBDose->currentData().toInt());
    m_dose.NumeroLotto = DBLotto->text();
    m_dose.Note = DBNote->toPlainText();
    m_dose.IDReazioneVaccinazione =
        DBReazione->currentData().isNull() ? QVariant() : QVariant(DBReazione->currentData().toInt());
    // The mirror of ImpostaControlli. Both places must keep the same reading of the flag, or
    // opening and confirming a dose would swap the kind of reaction.
    m_dose.ReazioneLocale = rbGenerale->isChecked();
    m_dose.InserisciInScadenze = cbInserisciInScadenze->isChecked();
}

// Without conferma only Modificato is cleared: the controls are not read and Confermato is left as
// it was.
void TfrmModificaSomministrazione::AggiornaDati(bool conferma)
{
    if (conferma) {
        leggiEditor();
        Confermato = true;
    }
    Modificato = false;
}

// When validation fails it returns before AggiornaDati, so Modificato keeps its value and the
// edits stay on screen to be corrected.
bool TfrmModificaSomministrazione::Salva()
{
    if (!ValidazioneGenerale())
        return false;
    AggiornaDati(true);
    return true;
}

// m_dose is not put back to its starting values; the opener ignores it because Confermato was not
// set.
void TfrmModificaSomministrazione::Scarta()
{
    AggiornaDati(false);
}
