/*
 * Computes the tax code once, while the dialog is being built, and offers it for acceptance. An
 * empty result is the sign of failure: it reveals the reason and disables the accept button. The
 * click handlers record the outcome in the public members before closing, so it can be read as
 * soon as the dialog ends.
 */
#include "record/pazienti/FrmCodiceFiscale.h"
#include "core/routine/CodiceFiscale.h"
#include "core/routine/Common.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCodiceFiscale::TfrmCodiceFiscale(const DatiCodiceFiscale &dati, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCodiceFiscale"));
    setWindowTitle(QStringLiteral("Calcolo del codice fiscale"));
    // A readable date is rewritten in the common format, so the calculation and the label use the
    // same text; an unreadable one is still passed on, leaving CalcolaCodiceFiscale to judge it.
    const QDate nascita = LeggiData(dati.DataNascita);
    const QString data = nascita.isValid() ? FormattaData(nascita) : TogliSpazi(dati.DataNascita);
    QString motivo;
    const QString codice = CalcolaCodiceFiscale(dati.Cognome, dati.Nome, data, dati.Sesso, dati.CodiceLuogo, &motivo);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Cognome"), new QLabel(dati.Cognome, this));
    campi->addRow(QStringLiteral("Nome"), new QLabel(dati.Nome, this));
    campi->addRow(QStringLiteral("Data di Nascita"), new QLabel(data, this));
    campi->addRow(QStringLiteral("Comune di Nascita"), new QLabel(dati.Comune, this));
    campi->addRow(QStringLiteral("Sesso"), new QLabel(dati.Sesso, this));
    lbCodiceFiscale = new QLabel(codice, this);
    lbCodiceFiscale->setObjectName(QStringLiteral("lbCodiceFiscale"));
    lbCodiceFiscale->setAlignment(Qt::AlignCenter);
    campi->addRow(QStringLiteral("Codice Fiscale "), lbCodiceFiscale);
    lbMotivo = new QLabel(motivo, this);
    lbMotivo->setObjectName(QStringLiteral("lbMotivo"));
    lbMotivo->setWordWrap(true);
    lbMotivo->setVisible(codice.isEmpty());

    btAccetta = new QPushButton(QStringLiteral("Accetta"), this);
    btAccetta->setObjectName(QStringLiteral("btAccetta"));
    btAccetta->setEnabled(!codice.isEmpty());
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    connect(btAccetta, &QPushButton::clicked, this, &TfrmCodiceFiscale::btAccettaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmCodiceFiscale::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btAccetta);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    // The nested layouts have no parent until added here, which hands their ownership to the
    // dialog's layout.
    layout->addLayout(campi);
    layout->addWidget(lbMotivo);
    layout->addLayout(pulsanti);
}

void TfrmCodiceFiscale::btAccettaClick()
{
    // The label holds the only copy of the computed code, so its text must stay the bare code.
    CodiceFiscale = lbCodiceFiscale->text();
    Accettato = !CodiceFiscale.isEmpty();
    QDialog::done(QDialog::Accepted);
}

void TfrmCodiceFiscale::btAnnullaClick()
{
    // Closing with Esc bypasses this slot, but Accettato is then still false from its initial
    // value.
    Accettato = false;
    QDialog::done(QDialog::Rejected);
}
