/*
 * Lets the user enter or edit one phone number. The constructor builds the controls; showing the
 * dialog reads the kinds from the lookup archive and copies the public fields into the controls,
 * so the caller must fill them first. Confirming checks the kind against that list and copies the
 * controls back, while cancelling leaves the texts and the id as they were and sets Confermato
 * false.
 */
#include "record/pazienti/FrmTelefono.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "platform/Messaggi.h"
#include "platform/SqliteItaliano.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

TfrmTelefono::TfrmTelefono(const QSqlDatabase &lookups, QWidget *parent)
    : QDialog(parent)
    , m_lookups(lookups)
{
    setObjectName(QStringLiteral("frmTelefono"));
    setWindowTitle(QStringLiteral("Telefono"));
    // A tool window with its caption only: it is left through its buttons
    // (or Esc, which is "Annulla").
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    InstallaEvidenziazioneCampi();

    TENumero = new QLineEdit(this);
    TENumero->setObjectName(QStringLiteral("TENumero"));
    TENumero->setMaxLength(kLunghezzaNumero);
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setEditable(true);
    // What is typed is checked against the list on "Conferma", never added
    // to it.
    CBTipo->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until setEditable(true) has run, so the limit has to come after it.
    CBTipo->lineEdit()->setMaxLength(kLunghezzaTipo);
    TEReperibile = new QLineEdit(this);
    TEReperibile->setObjectName(QStringLiteral("TEReperibile"));
    TEReperibile->setMaxLength(kLunghezzaReperibile);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Numero"), TENumero);
    campi->addRow(QStringLiteral("Tipo"), CBTipo);
    campi->addRow(QStringLiteral("Reperibilità"), TEReperibile);

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btConferma->setDefault(true);
    // An auto-default button becomes the default when it takes the focus; without it, Enter still
    // means "Conferma" there.
    btAnnulla->setAutoDefault(false);
    connect(btConferma, &QPushButton::clicked, this, &TfrmTelefono::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmTelefono::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    TENumero->setMinimumWidth(TENumero->fontMetrics().averageCharWidth() * 30);
}

void TfrmTelefono::caricaTipi()
{
    QString errore;
    if (!LeggiTipiTelefono(m_lookups, &m_tipi, &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco dei tipi di telefono.\n%1").arg(errore), mtError, mbOK,
                     0);
}

void TfrmTelefono::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous events come from the window system, for instance when the window is restored;
    // refilling the controls then would throw away what was typed.
    if (evento->spontaneous())
        return;
    CentraFinestra(this);
    caricaTipi();
    CBTipo->clear();
    for (const TipoTelefono &t : std::as_const(m_tipi))
        CBTipo->addItem(t.descrizione, t.idTipo);
    TENumero->setText(Numero);
    // The match ignores case and gives -1 for a kind the list lacks, which empties the edit text;
    // writing Tipo back afterwards keeps the caller's wording in view.
    CBTipo->setCurrentIndex(CBTipo->findText(Tipo, Qt::MatchFixedString));
    CBTipo->setEditText(Tipo);
    TEReperibile->setText(Reperibile);
    TENumero->setFocus();
}

void TfrmTelefono::btConfermaClick()
{
    // The registry stores the kind by its id: a text the list lacks would
    // have nothing to be stored as.
    const QString tipo = CBTipo->currentText().trimmed();
    const int idTipo = IDTipoTelefono(m_tipi, tipo);
    // 0 stands for a kind not in the list: the public fields stay unchanged and the dialog stays
    // open for retyping.
    if (idTipo == 0) {
        MessaggioDlg(QStringLiteral("Il tipo di telefono \"%1\" non è nell'elenco dei tipi.").arg(tipo), mtWarning,
                     mbOK, 0);
        CBTipo->setFocus();
        CBTipo->lineEdit()->selectAll();
        return;
    }
    Numero = TENumero->text();
    // Taken from the list through the id, not from the typed text, so that Tipo and IDTipo agree.
    Tipo = DescrizioneTipoTelefono(m_tipi, idTipo);
    IDTipo = idTipo;
    Reperibile = TEReperibile->text();
    Confermato = true;
    QDialog::done(QDialog::Accepted);
}

void TfrmTelefono::btAnnullaClick()
{
    Confermato = false;
    QDialog::done(QDialog::Rejected);
}

void TfrmTelefono::reject()
{
    // Esc arrives here. btAnnullaClick ends with done() because reject() would call back into this
    // override without end.
    btAnnullaClick();
}
