#include "practice/planner/FrmSelezionePaziente.h"
#include "core/archivi/DatiStile.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TfrmSelezionePaziente::TfrmSelezionePaziente(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelezionePaziente"));
    setWindowTitle(QStringLiteral("Seleziona un Paziente"));
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    creaControlli();
}

TfrmSelezionePaziente::~TfrmSelezionePaziente() = default;

void TfrmSelezionePaziente::creaControlli()
{
    // The characteristics count in either edition: the picker is the one
    // place of the practice where patients are filtered by them.
    auto *elenco = new PannelloElencoPazienti(true, this);
    mostraElenco(elenco);
    connect(elenco, &PannelloElencoPazienti::rigaScelta, this, &TfrmSelezionePaziente::sbSelezionaClick);

    SBNew = new QPushButton(QStringLiteral("Nuovo"), this);
    SBNew->setObjectName(QStringLiteral("SBNew"));
    sbSeleziona = new QPushButton(QStringLiteral("Seleziona"), this);
    sbSeleziona->setObjectName(QStringLiteral("sbSeleziona"));
    for (QPushButton *b : {SBNew, sbSeleziona})
        b->setAutoDefault(false);
    connect(SBNew, &QPushButton::clicked, this, &TfrmSelezionePaziente::SBNewClick);
    connect(sbSeleziona, &QPushButton::clicked, this, &TfrmSelezionePaziente::sbSelezionaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBNew);
    pulsanti->addStretch(1);
    pulsanti->addWidget(sbSeleziona);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(elenco, 1);
    layout->addLayout(pulsanti);
    resize(520, 480);
}

void TfrmSelezionePaziente::sbSelezionaClick()
{
    const int riga = m_elenco->rigaSelezionata();
    if (riga < 0)
        return;
    const ModelloPazienti *m = modello();
    PazienteScelto = m->data(m->index(riga, ModelloPazienti::colIDPaziente)).toInt();
    NominativoScelto = m->data(m->index(riga, ModelloPazienti::colNominativo)).toString();
    accept();
}

void TfrmSelezionePaziente::SBNewClick()
{
    // The registry replaces what the MDI area shows; the windows this
    // picker was opened from (the appointment, the planner) stay, with
    // their edits.
    QList<QWidget *> restano;
    for (QWidget *w : QApplication::topLevelWidgets())
        restano << w;
    if (!ChiudiFinestreSecondarie(restano))
        return;
    const int prima = IDPazienteCorrente();
    const int selezionato = IDPazienteSelezionato();
    ApriNuovoPaziente();
    ImpostaFiltro();
    // The registry makes the patient it saved current: that is the one the
    // user came for. Without one the cursor stays on its patient.
    const int nuovo = IDPazienteCorrente();
    if (!(nuovo > 0 && nuovo != prima && m_elenco->selezionaPaziente(nuovo)))
        m_elenco->selezionaPaziente(selezionato);
}

void TfrmSelezionePaziente::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrata)
        return;
    m_mostrata = true;
    CentraFinestra(this);
    m_elenco->selezionaPaziente(PazienteScelto);
    PazienteScelto = -1;
}

