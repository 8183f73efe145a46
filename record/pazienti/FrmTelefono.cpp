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
#include <QSqlQuery>
#include <QVBoxLayout>

TfrmTelefono::TfrmTelefono(const QSqlDatabase &lookups, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTelefono"));
    setWindowTitle(QStringLiteral("Telefono"));
    setWindowFlag(Qt::Tool);
    InstallaEvidenziazioneCampi();

    QSqlQuery q(lookups);
    if (q.exec(QStringLiteral("SELECT IdTipo, Descrizione FROM ListaDescrizioniTelefono ORDER BY IdTipo")))
        while (q.next())
            m_tipi.append({q.value(0).toInt(), q.value(1).toString()});

    TENumero = new QLineEdit(this);
    TENumero->setObjectName(QStringLiteral("TENumero"));
    TENumero->setMaxLength(50);
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setEditable(true);
    CBTipo->setInsertPolicy(QComboBox::NoInsert);
    TEReperibile = new QLineEdit(this);
    TEReperibile->setObjectName(QStringLiteral("TEReperibile"));
    TEReperibile->setMaxLength(255);
    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Numero"), TENumero);
    campi->addRow(QStringLiteral("Tipo"), CBTipo);
    campi->addRow(QStringLiteral("Reperibilità"), TEReperibile);

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btConferma->setDefault(true);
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
}

void TfrmTelefono::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous())
        return;
    CentraFinestra(this);
    CBTipo->clear();
    for (const auto &[id, descrizione] : std::as_const(m_tipi))
        CBTipo->addItem(descrizione, id);
    TENumero->setText(Numero);
    CBTipo->setCurrentIndex(CBTipo->findText(Tipo, Qt::MatchFixedString));
    CBTipo->setEditText(Tipo);
    TEReperibile->setText(Reperibile);
    TENumero->setFocus();
}

void TfrmTelefono::btConfermaClick()
{
    const QString tipo = CBTipo->currentText();
    const QString cercato = ChiaveConfrontoItaliana(tipo.trimmed());
    int id = 0;
    QString descrizione;
    for (const auto &[idTipo, d] : std::as_const(m_tipi))
        if (!cercato.isEmpty() && ChiaveConfrontoItaliana(d.trimmed()) == cercato) {
            id = idTipo;
            descrizione = d;
            break;
        }
    if (id <= 0) {
        MessaggioDlg(QStringLiteral("Il tipo di telefono \"%1\" non è nell'elenco dei tipi.").arg(tipo.trimmed()),
                     mtWarning, mbOK, 0);
        CBTipo->setFocus();
        return;
    }
    Numero = TENumero->text();
    Tipo = descrizione;
    IDTipo = id;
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
    btAnnullaClick();
}
