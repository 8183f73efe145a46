#include "record/pazienti/FrmGestionePazienti.h"
#include "core/configurazione/StampantiPerTipo.h"
#include "record/pazienti/Pazienti.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QSqlDatabase>
#include <QTableView>
#include <QVBoxLayout>
#include <QTimer>

namespace {

const QString kTitolo = QStringLiteral("Gestione Pazienti");
const QString kDomandaElimina = QStringLiteral("Vuoi eliminare il paziente selezionato?");
const QString kSelezionarePaziente = QStringLiteral("E' necessario selezionare un paziente !");

} // namespace

TfrmGestionePazienti::TfrmGestionePazienti(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmGestionePazienti));
    setWindowTitle(kTitolo);
    setWindowFlag(Qt::Tool);
    CollegaAiuto(this, kContestoAiuto);
    InstallaEvidenziazioneCampi();
    creaControlli();
}

TfrmGestionePazienti::~TfrmGestionePazienti() = default;

void TfrmGestionePazienti::creaControlli()
{
    // In the occupational edition the search box is the only filter.
    auto *elenco = new PannelloElencoPazienti(!IsVarianteOccupazionale(), this);
    mostraElenco(elenco);
    connect(elenco, &PannelloElencoPazienti::rigaScelta, this, &TfrmGestionePazienti::SBEditClick);

    SBEdit = new QPushButton(QStringLiteral("Seleziona"));
    SBNew = new QPushButton(QStringLiteral("Nuovo"));
    SBDel = new QPushButton(QStringLiteral("Elimina"));
    SBPrint = new QPushButton(QStringLiteral("Stampa"));
    SBEdit->setObjectName(QStringLiteral("SBEdit"));
    SBNew->setObjectName(QStringLiteral("SBNew"));
    SBDel->setObjectName(QStringLiteral("SBDel"));
    SBPrint->setObjectName(QStringLiteral("SBPrint"));
    for (QPushButton *b : {SBEdit, SBNew, SBDel, SBPrint})
        b->setAutoDefault(false);
    connect(SBEdit, &QPushButton::clicked, this, &TfrmGestionePazienti::SBEditClick);
    connect(SBNew, &QPushButton::clicked, this, &TfrmGestionePazienti::SBNewClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmGestionePazienti::SBDelClick);
    connect(SBPrint, &QPushButton::clicked, this, &TfrmGestionePazienti::SBPrintClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBEdit);
    pulsanti->addWidget(SBNew);
    pulsanti->addWidget(SBDel);
    pulsanti->addStretch(1);
    pulsanti->addWidget(SBPrint);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(elenco, 1);
    layout->addLayout(pulsanti);
    resize(560, 520);
}

void TfrmGestionePazienti::chiudi()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmGestionePazienti::SBEditClick()
{
    const int id = IDPazienteSelezionato();
    if (id <= 0)
        return;
    if (id != IDPazienteCorrente()) {
        // A window that keeps its edits keeps its patient too.
        if (!ChiudiFinestreSecondarie())
            return;
        ImpostaPazienteCorrente(id);
        // The deadline warning comes a moment later, once the list has gone.
        if (frmPrincipale)
            frmPrincipale->TimerScadenze->start();
    }
    chiudi();
}

void TfrmGestionePazienti::SBNewClick()
{
    if (!ChiudiFinestreSecondarie())
        return;
    ApriNuovoPaziente();
    const int riga = GridPazienti->currentIndex().row();
    ImpostaFiltro();
    // The new patient, made current by the registry, is shown when the
    // filter lets it in; otherwise the cursor stays where it was.
    const int corrente = IDPazienteCorrente();
    if (m_elenco->selezionaPaziente(corrente))
        return;
    if (riga > 0 && riga < modello()->rowCount())
        m_elenco->selezionaRiga(riga);
}

void TfrmGestionePazienti::SBDelClick()
{
    const int id = IDPazienteSelezionato();
    if (id <= 0)
        return;
    if (MessaggioDlg(kDomandaElimina, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    if (!ChiudiFinestreSecondarie())
        return;
    const int riga = m_elenco->rigaSelezionata();
    // What the row shows, as the query read it: the age column holds the
    // birth date, which the model's own data() turns into the age.
    const ModelloPazienti *m = modello();
    const auto letto = [m, riga](int colonna) {
        return m->ModelloPaginato::data(m->index(riga, colonna), Qt::EditRole);
    };
    PazienteMostrato paziente;
    paziente.IDPaziente = id;
    paziente.Nominativo = letto(ModelloPazienti::colNominativo).toString();
    paziente.DataNascita = letto(ModelloPazienti::colEta);
    paziente.CodiceFiscale = letto(ModelloPazienti::colCodiceFiscale);
    QString errore;
    bool modificataAltrove = false;
    if (!EliminaPaziente(frmDatiStile->cnCartellaClinica(), paziente, &errore, &modificataAltrove)) {
        if (!modificataAltrove) {
            MessaggioDlg(QStringLiteral("Impossibile eliminare il paziente:\n%1").arg(errore), mtError, mbOK, 0);
            return;
        }
        // Another workstation changed or deleted him: said, and the list
        // shows the patients as they are now.
        MessaggioDlg(errore, mtWarning, mbOK, 0);
    } else {
        // The files go once the rows are gone for good: a failed deletion
        // leaves the patient whole.
        CancellaFileMultimedialiPaziente(id);
        CancellaFotoAnagrafe(id);
        if (id == IDPazienteCorrente())
            ImpostaPazienteCorrente(0);
    }
    ImpostaFiltro();
    m_elenco->selezionaRiga(riga);
}

void TfrmGestionePazienti::SBPrintClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        // A printout missing the rows a page failed to read would pass for
        // the whole list.
        QString errore;
        if (!modello()->LeggiTutto(&errore)) {
            MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco dei pazienti:\n%1").arg(errore), mtError, mbOK, 0);
            return;
        }
        DisegnaElencoPazienti(*modello(), writer);
    }
    ImpostaStampantePer(TipoStampante::Certificati);
    StampaReport(writer, true);
}

void TfrmGestionePazienti::closeEvent(QCloseEvent *evento)
{
    // At start-up the user must choose or create a patient before leaving
    // the list; only the end of the program closes it regardless.
    if (IDPazienteCorrente() <= 0 && !UscitaProgrammaInCorso()) {
        MostraMessaggio(kSelezionarePaziente);
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

void TfrmGestionePazienti::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!evento->spontaneous())
        CentraFinestra(this);
}
