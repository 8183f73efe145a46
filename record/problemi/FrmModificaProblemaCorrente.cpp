#include "record/problemi/FrmModificaProblemaCorrente.h"
#include "platform/Aiuto.h"
#include "record/problemi/FinestreProblemi.h"
#include "core/finestre/Apertura.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace FinestreProblemi;

namespace {

const QString kConfermaRisolto = QStringLiteral(
    "L'impostazione dello stato a \"Risolto\" implicherà lo spostamento del problema nell'anamnesi remota. Continuare ?");

} // namespace

TfrmModificaProblemaCorrente::TfrmModificaProblemaCorrente(const QSqlDatabase &db, QWidget *parent)
    : TDialogoModifica(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmModificaProblemaCorrente"));
    setWindowTitle(QStringLiteral("Dati del problema"));
    CollegaAiuto(this, kContestoAiutoProblemi);

    BECodiceCIM = new QLineEdit(this);
    BECodiceCIM->setObjectName(QStringLiteral("BECodiceCIM"));
    // The codes of the classification have up to six characters ("E849.0");
    // the field shows one whole with room to spare.
    BECodiceCIM->setFixedWidth(LarghezzaCampo(BECodiceCIM, QStringLiteral("E999.99")));
    txtDescrizioneCIM = new QLineEdit(this);
    txtDescrizioneCIM->setObjectName(QStringLiteral("txtDescrizioneCIM"));
    txtDescrizioneCIM->setReadOnly(true);
    // Out of the tab chain: tabbing in would select the text and scroll a
    // long description to its end.
    txtDescrizioneCIM->setFocusPolicy(Qt::ClickFocus);
    txtDescrizioneCIM->setMinimumWidth(txtDescrizioneCIM->fontMetrics().averageCharWidth() * 45);
    btCodiceCIM = new QToolButton(this);
    btCodiceCIM->setObjectName(QStringLiteral("btCodiceCIM"));
    btCodiceCIM->setText(QStringLiteral("..."));
    edDataInsorgenza = CreaEditData(this);
    edDataInsorgenza->setObjectName(QStringLiteral("edDataInsorgenza"));
    edDataInsorgenza->setFixedWidth(100);
    lblStato = new QLabel(QStringLiteral("Stato"), this);
    lblStato->setObjectName(QStringLiteral("lblStato"));
    cbStato = new QComboBox(this);
    cbStato->setObjectName(QStringLiteral("cbStato"));
    for (const StatoPatologia &s : LeggiStatiPatologia(db))
        cbStato->addItem(s.Descrizione, s.ID);
    lblStato->setBuddy(cbStato);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    btConferma = pulsante(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla", this);
    btConferma->setDefault(true);

    auto *riga = new QHBoxLayout;
    riga->addWidget(BECodiceCIM);
    riga->addWidget(btCodiceCIM);
    riga->addWidget(txtDescrizioneCIM, 1);
    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Problema ICD IX-CM"), riga);
    campi->addRow(QStringLiteral("Data insorgenza"), edDataInsorgenza);
    campi->addRow(lblStato, cbStato);
    campi->addRow(QStringLiteral("Note"), mmNote);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    resize(640, 300);

    connect(BECodiceCIM, &QLineEdit::textEdited, this, [this](const QString &testo) {
        CodiceModificato = true;
        Modificato = true;
        CodiceDaCercare = testo;
        // The description belonged to the code being replaced.
        txtDescrizioneCIM->clear();
        txtDescrizioneCIM->setToolTip(QString());
    });
    connect(btCodiceCIM, &QToolButton::clicked, this, &TfrmModificaProblemaCorrente::BECodiceCIMEllipsisClick);
    connect(edDataInsorgenza, &QLineEdit::textEdited, this, [this] { Modificato = true; });
    connect(cbStato, &QComboBox::activated, this, [this] { Modificato = true; });
    connect(mmNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_impostato)
            Modificato = true;
    });
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaProblemaCorrente::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaProblemaCorrente::btAnnullaClick);
    BECodiceCIM->installEventFilter(this);
}

void TfrmModificaProblemaCorrente::ImpostaControlli()
{
    lblStato->setVisible(!NascondiStato);
    cbStato->setVisible(!NascondiStato);
    if (!ProblemaEsistente)
        Problema = ProblemaCorrente();  // state 2, no code, no date
    CodiceCIM codice;
    if (LeggiCodiceCIM(m_db, Problema.IDCodiceCIM, codice))
        mostraCodice(codice);
    else
        cancellaCodice();
    MostraDataInEdit(edDataInsorgenza, Problema.DataInsorgenza);
    cbStato->setCurrentIndex(cbStato->findData(Problema.IDStato));
    mmNote->setPlainText(Problema.Note);
    // The code of a new problem is always looked up.
    CodiceModificato = !ProblemaEsistente;
    BECodiceCIM->setFocus();
}

void TfrmModificaProblemaCorrente::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_impostato)
        return;
    ImpostaControlli();
    m_impostato = true;
    Modificato = !ProblemaEsistente;
    CentraFinestra(this);
}

bool TfrmModificaProblemaCorrente::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == BECodiceCIM && evento->type() == QEvent::FocusOut && m_impostato && !m_inValidazione && isVisible()) {
        // Leaving the code editor checks what was typed, unless the user is
        // on the way to "Annulla", or to "Conferma" which checks it anyway,
        // or the window itself lost the focus. Only the code is checked
        // here: the question on "Risolto" belongs to the confirmation. An
        // empty field (a new problem's, or the one a refused code left) is
        // no code typed: "Conferma" refuses it, leaving it says nothing, so
        // that the user can go and write elsewhere.
        const auto motivo = static_cast<QFocusEvent *>(evento)->reason();
        QWidget *destinazione = QApplication::focusWidget();
        if (CodiceModificato && !CodiceDaCercare.trimmed().isEmpty() && motivo != Qt::ActiveWindowFocusReason
            && motivo != Qt::PopupFocusReason && destinazione != btAnnulla && destinazione != btConferma) {
            m_inValidazione = true;
            controllaCodice(true);
            m_inValidazione = false;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TfrmModificaProblemaCorrente::BECodiceCIMEllipsisClick()
{
    int id = Problema.IDCodiceCIM;
    QString codice, descrizione;
    if (!SelezionaPatologiaCIM(id, codice, descrizione))
        return;
    Modificato = true;
    Problema.IDCodiceCIM = id;
    mostraCodice(CodiceCIM{id, codice, descrizione});
}

void TfrmModificaProblemaCorrente::mostraCodice(const CodiceCIM &codice)
{
    BECodiceCIM->setText(codice.Cod_CIM);
    txtDescrizioneCIM->setText(codice.Descrizione);
    txtDescrizioneCIM->setToolTip(codice.Descrizione);
    // Both from their first letter: a long description must not scroll the
    // start out of view.
    BECodiceCIM->setCursorPosition(0);
    txtDescrizioneCIM->setCursorPosition(0);
    CodiceDaCercare = codice.Cod_CIM;
}

void TfrmModificaProblemaCorrente::cancellaCodice()
{
    BECodiceCIM->clear();
    txtDescrizioneCIM->clear();
    txtDescrizioneCIM->setToolTip(QString());
    CodiceDaCercare.clear();
}

bool TfrmModificaProblemaCorrente::controllaCodice(bool inUscita)
{
    if (!CodiceModificato)
        return true;
    CodiceCIM codice;
    if (!CercaCodiceCIM(m_db, CodiceDaCercare, codice)) {
        const QString testo = TestoCodiceCIMNonTrovato(m_db, CodiceDaCercare);
        cancellaCodice();
        AvvisaValoreRifiutato(this, BECodiceCIM, testo, inUscita, &m_avvisoInAttesa);
        return false;
    }
    mostraCodice(codice);
    Problema.IDCodiceCIM = codice.ID;
    CodiceModificato = false;
    return true;
}

bool TfrmModificaProblemaCorrente::ValidazioneGenerale()
{
    m_inValidazione = true;
    const bool ok = [this] {
        if (!controllaCodice())
            return false;
        if (!ValidaEMemorizzaData(edDataInsorgenza, [this](const QVariant &v) { Problema.DataInsorgenza = v.toDate(); }))
            return false;
        if (!NascondiStato && cbStato->currentIndex() >= 0)
            Problema.IDStato = cbStato->currentData().toInt();
        Problema.Note = mmNote->toPlainText();
        SpostaInAnamnesi = false;
        if (Problema.IDStato != kStatoRisolto)
            return true;
        if (MessaggioDlg(kConfermaRisolto, mtConfirmation, mbYes | mbNo, 0) != mrYes)
            return false;
        // The move itself is made by whoever saves the problem, together
        // with the removal from the list.
        SpostaInAnamnesi = true;
        return true;
    }();
    m_inValidazione = false;
    return ok;
}

bool TfrmModificaProblemaCorrente::Salva()
{
    return ValidazioneGenerale();
}
