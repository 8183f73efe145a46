/*
 * Edits one phone number in memory; nothing here writes to the archive. The caller fills the
 * public fields, shows the dialog and then reads Confermato. showEvent copies the fields into the
 * controls, and BtnConfermaClick copies them back once the kind is found in the list. Cancelling
 * leaves the fields as the caller set them, apart from Confermato.
 */
#include "practice/aziende/FrmTelefonoAzienda.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmTelefonoAzienda::TfrmTelefonoAzienda(const QList<TipoTelefono> &tipi, QWidget *parent)
    : QDialog(parent)
    , m_tipi(tipi)
{
    setObjectName(QStringLiteral("frmTelefonoAzienda"));
    setWindowTitle(QStringLiteral("Telefono Azienda"));
    setWindowFlag(Qt::Tool);
    InstallaEvidenziazioneCampi();

    TENumero = new QLineEdit(this);
    TENumero->setObjectName(QStringLiteral("TENumero"));
    // The limit also cuts a longer text that showEvent sets, not only what is typed.
    TENumero->setMaxLength(LunghezzaAzienda::Numero);
    CBTipoTel = new QComboBox(this);
    CBTipoTel->setObjectName(QStringLiteral("CBTipoTel"));
    CBTipoTel->setEditable(true);
    // The typed kind is checked against the list on confirmation, not
    // added to the drop-down.
    CBTipoTel->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the combo box is editable, so this must follow setEditable(true).
    CBTipoTel->lineEdit()->setMaxLength(LunghezzaAzienda::TipoTelefono);
    TEReperibile = new QLineEdit(this);
    TEReperibile->setObjectName(QStringLiteral("TEReperibile"));
    TEReperibile->setMaxLength(LunghezzaAzienda::Reperibile);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Numero"), TENumero);
    campi->addRow(QStringLiteral("Tipo"), CBTipoTel);
    campi->addRow(QStringLiteral("Referente"), TEReperibile);

    BtnConferma = new QPushButton(QStringLiteral("Conferma"), this);
    BtnConferma->setObjectName(QStringLiteral("BtnConferma"));
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    // Enter confirms from the text fields. With auto-default off, Annulla does not take Enter over
    // when it has the focus.
    BtnConferma->setDefault(true);
    BtnAnnulla->setAutoDefault(false);
    connect(BtnConferma, &QPushButton::clicked, this, &TfrmTelefonoAzienda::BtnConfermaClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &TfrmTelefonoAzienda::BtnAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnConferma);
    pulsanti->addWidget(BtnAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    TENumero->setMinimumWidth(TENumero->fontMetrics().averageCharWidth() * 30);
}

// The controls are filled here and not in the constructor, because the caller can set the public
// fields only once the object exists.
void TfrmTelefonoAzienda::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Restoring a minimised window must not run the code below, which would overwrite what the
    // user has typed.
    if (evento->spontaneous())
        return;
    CentraFinestra(this);
    // Emptied first, so that showing the same dialog twice does not list the kinds twice.
    CBTipoTel->clear();
    for (const TipoTelefono &t : std::as_const(m_tipi))
        CBTipoTel->addItem(t.descrizione, t.idTipo);
    TENumero->setText(Numero);
    // The search ignores case and gives -1 for a kind not in the list, which selects nothing. The
    // order matters: changing the index replaces the edit text, so setEditText comes last and
    // shows Tipo as it was given, even when it is not listed.
    CBTipoTel->setCurrentIndex(CBTipoTel->findText(Tipo, Qt::MatchFixedString));
    CBTipoTel->setEditText(Tipo);
    TEReperibile->setText(Reperibile);
    TENumero->setFocus();
}

void TfrmTelefonoAzienda::BtnConfermaClick()
{
    // The kind is stored as the id of a listed kind: a text the list lacks
    // would have nothing to be stored as.
    const QString tipo = CBTipoTel->currentText();
    const int id = IDTipoTelefono(m_tipi, tipo);
    if (id <= 0) {
        MessaggioDlg(QStringLiteral("Il tipo di telefono \"%1\" non è nell'elenco dei tipi.").arg(tipo.trimmed()),
                     mtWarning, mbOK, 0);
        CBTipoTel->setFocus();
        CBTipoTel->lineEdit()->selectAll();
        return;
    }
    // The fields change only after the kind has been accepted, so a refused confirmation leaves
    // them untouched.
    Numero = TENumero->text();
    IDTipo = id;
    // Takes the list's own wording for the id in place of the text as typed.
    Tipo = DescrizioneTipoTelefono(m_tipi, id);
    Reperibile = TEReperibile->text();
    Confermato = true;
    QDialog::done(QDialog::Accepted);
}

void TfrmTelefonoAzienda::BtnAnnullaClick()
{
    Confermato = false;
    // Calls done directly: reject() is overridden to call this slot, so calling it from here would
    // never end.
    QDialog::done(QDialog::Rejected);
}

// Esc and the window's close button arrive here, and so count as Annulla and clear Confermato too.
void TfrmTelefonoAzienda::reject()
{
    BtnAnnullaClick();
}
