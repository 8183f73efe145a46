#include "core/aggiornamento/FrmDownloadSoftware.h"
#include "core/aggiornamento/ServizioAggiornamenti.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace {
const int kContestoAiuto = 3;
const QString kNessunaConnessione = QStringLiteral(
    "Impossibile stabilire una connessione con il server. E' probabile che un firewall installato sul computer stia "
    "bloccando le connessioni con il server della Velmora.");
const QString kNessunUpdate = QStringLiteral("Non sono disponibili update su internet.");
// The connection worked: the service sent the call elsewhere, which is no
// matter for a firewall but for whoever keeps the service's address.
const QString kReindirizzato = QStringLiteral(
    "Il servizio di aggiornamento ha risposto con un reindirizzamento a un altro indirizzo, che il programma non segue: "
    "l'indirizzo del servizio è probabilmente cambiato. Rivolgersi all'assistenza.");

// The technical line under kReindirizzato: the status and where it pointed.
QString rinvio(const RispostaUrlUpdateFile &servizio)
{
    return servizio.reindirizzamento.isEmpty()
        ? servizio.errore + QStringLiteral(", senza indicare verso dove")
        : servizio.errore + QStringLiteral(" verso ") + servizio.reindirizzamento;
}
} // namespace

QString TfrmDownloadSoftware::CartellaUpdate()
{
    return CartellaDocumentiVariante() + QStringLiteral("/Update");
}

TfrmDownloadSoftware::TfrmDownloadSoftware(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmDownloadSoftware"));
    setWindowTitle(QStringLiteral("Aggiornamento Software"));
    setModal(false);
    CollegaAiuto(this, kContestoAiuto);

    auto *layout = new QVBoxLayout(this);
    LabelStato = new QLabel(this);
    LabelStato->setObjectName(QStringLiteral("LabelStato"));
    LabelStato->setMinimumWidth(360);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setValue(0);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(btAnnulla);
    layout->addWidget(LabelStato);
    layout->addWidget(pbProgress);
    layout->addLayout(pulsanti);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmDownloadSoftware::annulla);

    TimerTimeout = new QTimer(this);
    TimerTimeout->setObjectName(QStringLiteral("TimerTimeout"));
    TimerTimeout->setSingleShot(true);
    connect(TimerTimeout, &QTimer::timeout, this, &TfrmDownloadSoftware::timerTimeoutTimer);
    m_rete = new QNetworkAccessManager(this);
}

TfrmDownloadSoftware::~TfrmDownloadSoftware()
{
    if (m_risposta)
        m_risposta->abort();
}

void TfrmDownloadSoftware::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!evento->spontaneous())
        CentraFinestra(this);
}

void TfrmDownloadSoftware::closeEvent(QCloseEvent *evento)
{
    TimerTimeout->stop();
    // Closing the window stops the transfer it shows.
    if (m_risposta && m_risposta->isRunning()) {
        m_gestito = true;
        m_risposta->abort();
    }
    QDialog::closeEvent(evento);
}

void TfrmDownloadSoftware::annulla()
{
    if (m_risposta && m_risposta->isRunning()) {
        m_gestito = true;
        TimerTimeout->stop();
        m_risposta->abort();
        MostraMessaggio(QStringLiteral("Trasferimento interrotto"));
    }
    close();
}

void TfrmDownloadSoftware::timerTimeoutTimer()
{
    TimerTimeout->stop();
    if (!m_risposta || !m_risposta->isRunning())
        return;
    m_gestito = true;
    m_risposta->abort();
    MostraMessaggio(QStringLiteral("Il Server non è raggiungibile."));
}

void TfrmDownloadSoftware::progresso(qint64 ricevuti, qint64 totale)
{
    TimerTimeout->stop();
    if (totale > 0) {
        // The bar counts in kilobytes beyond what an int holds.
        const int scala = totale > std::numeric_limits<int>::max() ? 1024 : 1;
        pbProgress->setMaximum(int(totale / scala));
        pbProgress->setValue(int(qMin(ricevuti, totale) / scala));
    }
    if (!m_gestito)
        TimerTimeout->start(ImpostazioniAggiornamenti().attesaTrasferimentoMs);
}

bool TfrmDownloadSoftware::ScaricaFile(const QString &indirizzo, const QString &file)
{
    m_causa.clear();
    // What is fetched here gets run: never from an address that is not
    // https, nor from a server other than the service's, whoever asks.
    if (!ControllaIndirizzoAggiornamento(indirizzo, IndirizzoServizioAggiornamenti(), nullptr, &m_causa))
        return false;
    // Written beside the target under a name of its own and renamed only
    // once whole: a failed transfer never leaves half a setup program.
    QSaveFile uscita(file);
    if (!uscita.open(QIODevice::WriteOnly)) {
        m_causa = uscita.errorString();
        return false;
    }
    QNetworkRequest richiesta{QUrl(indirizzo.trimmed(), QUrl::StrictMode)};
    // The server's certificate is checked as Qt always does; a redirection
    // may lead only to the same server, over https as well.
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    richiesta.setRawHeader("Accept", "text/html, */*");
    richiesta.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    QNetworkReply *risposta = m_rete->get(richiesta);
    m_risposta = risposta;
    bool scritto = true;
    const auto scrivi = [&] {
        const QByteArray dati = risposta->readAll();
        if (scritto && !dati.isEmpty() && uscita.write(dati) != dati.size()) {
            scritto = false;
            m_causa = uscita.errorString();
            risposta->abort();
        }
    };
    QEventLoop ciclo;
    connect(risposta, &QNetworkReply::readyRead, &ciclo, scrivi);
    connect(risposta, &QNetworkReply::downloadProgress, this, &TfrmDownloadSoftware::progresso);
    connect(risposta, &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    // A server that never starts answering is as unreachable as one that stops.
    TimerTimeout->start(ImpostazioniAggiornamenti().attesaTrasferimentoMs);
    if (!risposta->isFinished())
        ciclo.exec();
    TimerTimeout->stop();
    scrivi();
    const int stato = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ricevuto = risposta->error() == QNetworkReply::NoError && stato >= 200 && stato < 300;
    if (!ricevuto && m_causa.isEmpty())
        m_causa = stato > 0 ? QStringLiteral("HTTP %1").arg(stato) : risposta->errorString();
    m_risposta = nullptr;
    risposta->deleteLater();
    if (m_gestito || !scritto || !ricevuto) {
        uscita.cancelWriting();
        return false;
    }
    if (!uscita.commit()) {
        m_causa = uscita.errorString();
        return false;
    }
    return true;
}

void TfrmDownloadSoftware::Aggiorna(bool silenzioso)
{
    m_silenzioso = silenzioso;
    m_gestito = false;
    LabelStato->setText(QStringLiteral("Aggiornamento in Corso..."));
    const QString cartella = CartellaUpdate();
    QDir().mkpath(cartella);  // a folder that cannot be made fails the download instead

    // A service that is not asked over https could name any file to run:
    // its address is refused before anything is sent.
    QString motivo;
    if (!ControllaIndirizzoServizio(IndirizzoServizioAggiornamenti(), &motivo)) {
        if (!silenzioso)
            MessaggioDlg(motivo, mtError, mbOK, 0);
        return;
    }
    RispostaUrlUpdateFile servizio;
    {
        CursoreAttesa attesa;
        servizio = ChiamaUrlUpdateFile(NomeVariante(), VersioneProgramma / 100);
    }
    if (!servizio.riuscita) {
        if (!silenzioso)
            MostraMessaggio(servizio.reindirizzata ? kReindirizzato + QLatin1Char('\n') + rinvio(servizio)
                                                   : kNessunaConnessione + QLatin1Char('\n') + servizio.errore);
        return;
    }
    if (!servizio.risultato.isEmpty()) {
        m_gestito = true;
        QCoreApplication::processEvents();
        if (!silenzioso)
            MostraMessaggio(servizio.risultato);
        return;
    }
    // No address: the service has no update to offer.
    if (servizio.urlUpdateFilename.trimmed().isEmpty()) {
        if (!silenzioso)
            MostraMessaggio(kNessunUpdate);
        return;
    }
    // An address that is not https, or not on the service's own server, is
    // refused before anything is asked or fetched: the file would be run.
    QString nomeFile;
    if (!ControllaIndirizzoAggiornamento(servizio.urlUpdateFilename, IndirizzoServizioAggiornamenti(), &nomeFile,
                                         &motivo)) {
        if (!silenzioso)
            MessaggioDlg(motivo, mtError, mbOK, 0);
        return;
    }
    const QString disponibile = VersioneDaNomeFile(nomeFile);
    // Compared as texts, character by character, as the service expects.
    if (!(TestoVersione() < disponibile)) {
        if (!silenzioso)
            MostraMessaggio(kNessunUpdate);
        return;
    }
    if (MessaggioDlg(QStringLiteral("E' disponibile la versione ") + disponibile
                         + QStringLiteral(" del programma. Procedere al download ? "),
                     mtInformation, mbYes | mbNo, 0)
        != mrYes)
        return;

    pbProgress->setValue(0);
    show();
    raise();
    const QString file = cartella + QLatin1Char('/') + nomeFile;
    if (!ScaricaFile(servizio.urlUpdateFilename, file)) {
        if (!m_gestito) {
            QString testo = QStringLiteral("Errore durante il tranferimento dei files");
            if (!m_causa.isEmpty())
                testo += QLatin1Char('\n') + m_causa;
            MostraMessaggio(testo);
        }
        hide();
        return;
    }
    const int risposta = MessaggioDlg(QStringLiteral("Download completato. Il programma di aggiornamento è stato inserito "
                                                     "nella cartella Update. Si desidera eseguirlo adesso ? "),
                                      mtConfirmation, mbYes | mbNo, 0);
    hide();
    if (risposta != mrYes)
        return;
    try {
        EseguiFile(file, QString(), cartella);
    } catch (const ErroreEsecuzione &e) {
        MessaggioDlg(QStringLiteral("Impossibile avviare il programma di aggiornamento.\n") + e.testo(), mtError, mbOK, 0);
        return;
    }
    // The setup program replaces this one: the program ends.
    if (frmPrincipale)
        frmPrincipale->close();
}

void AggiornamentoSoftware()
{
    TfrmDownloadSoftware finestra(frmPrincipale);
    finestra.Aggiorna(false);
}
