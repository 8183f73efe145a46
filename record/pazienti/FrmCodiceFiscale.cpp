#include "record/pazienti/FrmCodiceFiscale.h"
#include "core/routine/CodiceFiscale.h"
#include "core/routine/Common.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QLabel *etichettaValore(QWidget *padre, const char *nome, const QString &testo)
{
    auto *l = new QLabel(testo, padre);
    l->setObjectName(QLatin1String(nome));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
}

TfrmCodiceFiscale::TfrmCodiceFiscale(const DatiCodiceFiscale &dati, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCodiceFiscale"));
    setWindowTitle(QStringLiteral("Calcolo del codice fiscale"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The masked date editor leaves blanks where nothing was typed; what
    // remains is shown and coded in the program's date format, or, when it
    // is no date, as it is, so that the computation says why.
    const QString dataTesto = TogliSpazi(dati.DataNascita);
    const QDate data = LeggiData(dataTesto);
    const QString dataMostrata = data.isValid() ? FormattaData(data) : dataTesto;

    QString motivo;
    m_codice = CalcolaCodiceFiscale(dati.Cognome, dati.Nome, dataMostrata, dati.Sesso, dati.CodiceLuogo, &motivo);

    lbCognome = etichettaValore(this, "lbCognome", dati.Cognome);
    lbNome = etichettaValore(this, "lbNome", dati.Nome);
    lbDataNascita = etichettaValore(this, "lbDataNascita", dataMostrata);
    lbComune = etichettaValore(this, "lbComune", dati.Comune);
    lbSesso = etichettaValore(this, "lbSesso", dati.Sesso);
    lbCodiceFiscale = etichettaValore(this, "lbCodiceFiscale", m_codice);
    lbCodiceFiscale->setAlignment(Qt::AlignCenter);
    QFont grassetto = lbCodiceFiscale->font();
    grassetto.setBold(true);
    lbCodiceFiscale->setFont(grassetto);
    lbCodiceFiscale->setMinimumWidth(lbCodiceFiscale->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW00W00W000W")));
    lbMotivo = etichettaValore(this, "lbMotivo", motivo);
    lbMotivo->setWordWrap(true);
    QPalette rosso = lbMotivo->palette();
    rosso.setColor(QPalette::WindowText, Qt::red);
    lbMotivo->setPalette(rosso);
    lbMotivo->setVisible(!motivo.isEmpty());

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Cognome"), lbCognome);
    campi->addRow(QStringLiteral("Nome"), lbNome);
    campi->addRow(QStringLiteral("Data di Nascita"), lbDataNascita);
    campi->addRow(QStringLiteral("Comune di Nascita"), lbComune);
    campi->addRow(QStringLiteral("Sesso"), lbSesso);
    campi->addRow(QStringLiteral("Codice Fiscale "), lbCodiceFiscale);

    btAccetta = new QPushButton(QStringLiteral("Accetta"), this);
    btAccetta->setObjectName(QStringLiteral("btAccetta"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // A refused computation leaves nothing to accept.
    btAccetta->setEnabled(!m_codice.isEmpty());
    btAccetta->setDefault(!m_codice.isEmpty());
    btAnnulla->setAutoDefault(false);
    btAnnulla->setDefault(m_codice.isEmpty());
    connect(btAccetta, &QPushButton::clicked, this, &TfrmCodiceFiscale::btAccettaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmCodiceFiscale::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btAccetta);
    pulsanti->addWidget(btAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addWidget(lbMotivo);
    layout->addLayout(pulsanti);
}

void TfrmCodiceFiscale::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!evento->spontaneous())
        CentraFinestra(this);
}

void TfrmCodiceFiscale::btAccettaClick()
{
    if (m_codice.isEmpty())
        return;
    CodiceFiscale = m_codice;
    Accettato = true;
    QDialog::done(QDialog::Accepted);
}

void TfrmCodiceFiscale::btAnnullaClick()
{
    QDialog::done(QDialog::Rejected);
}
