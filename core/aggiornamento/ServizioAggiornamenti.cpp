/*
 * Asks the update service, over SOAP, for the address of a setup file, and checks the addresses
 * involved. ChiamaUrlUpdateFile works out the service's address, has it checked, posts the
 * envelope from BustaUrlUpdateFile and waits in a local event loop, so the caller gets the answer
 * as a plain return value. The file address it returns is passed on as received: the caller must
 * put it through ControllaIndirizzoAggiornamento before fetching anything.
 */
#include "core/aggiornamento/ServizioAggiornamenti.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/IniFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString kSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kOperazione = QStringLiteral("UrlUpdateFile");

// Trimmed so that a value made only of blanks counts as not set and the callers fall back to their
// default.
QString daIni(const QString &chiave)
{
    const IniFile ini(TConfig::NomeFileIni());
    return ini.leggiStringa(QStringLiteral("Aggiornamento"), chiave, QString()).trimmed();
}

// The text of the named element of the answer's body, in any namespace.
struct Letta {
    bool risposta = false;  // the operation's response element was there
    QString risultato, url, guasto;
};

// Names are compared without prefix, at whatever depth they stand. readNextStartElement returns
// false at each closing tag, which is why the loop goes on instead of stopping there. If an
// element occurs twice, the later text replaces the earlier.
Letta leggiRisposta(const QByteArray &corpo)
{
    Letta l;
    QXmlStreamReader xml(corpo);
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const QStringView nome = xml.name();
        if (nome == QLatin1String("UrlUpdateFileResponse"))
            l.risposta = true;
        else if (nome == QLatin1String("UrlUpdateFileResult"))
            l.risultato = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (nome == QLatin1String("urlUpdateFilename"))
            l.url = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (nome == QLatin1String("faultstring"))
            l.guasto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // Malformed XML voids the answer even if the response element had been read, while guasto is
    // kept for the error message. An empty body ends as a premature end, with risposta still
    // false.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        l.risposta = false;
    return l;
}
} // namespace

// One instance, built at the first call and handed out by reference: a change made through it
// holds for every later call.
ImpostazioniAggiornamento &ImpostazioniAggiornamenti()
{
    static ImpostazioniAggiornamento impostazioni;
    return impostazioni;
}

// The shared settings win over the ini file, and the ini file over the maker's site. A value from
// the settings is returned untrimmed, so whoever uses the address trims it.
QString IndirizzoServizioAggiornamenti()
{
    if (!ImpostazioniAggiornamenti().indirizzo.isEmpty())
        return ImpostazioniAggiornamenti().indirizzo;
    const QString ini = daIni(QStringLiteral("Indirizzo"));
    return ini.isEmpty() ? Produttore().sito + QStringLiteral("/UsersServices/UsersServices.asmx") : ini;
}

QString SpazioNomiServizioAggiornamenti()
{
    if (!ImpostazioniAggiornamenti().spazioNomi.isEmpty())
        return ImpostazioniAggiornamenti().spazioNomi;
    const QString ini = daIni(QStringLiteral("Namespace"));
    return ini.isEmpty() ? Produttore().sito + QStringLiteral("/UsersServices/") : ini;
}

// Namespaces declared before the first element land on Envelope. The default one is declared while
// Body's start tag is still open, so it lands on Body, and the operation and its parameters are
// written without a prefix.
QByteArray BustaUrlUpdateFile(const QString &spazioNomi, const QString &nomeProgramma, int versione,
                              const QString &urlUpdateFilename)
{
    QByteArray busta;
    QXmlStreamWriter xml(&busta);
    xml.writeStartDocument();
    xml.writeNamespace(kSoap, QStringLiteral("soap"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    xml.writeStartElement(kSoap, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoap, QStringLiteral("Body"));
    xml.writeDefaultNamespace(spazioNomi);
    xml.writeStartElement(spazioNomi, kOperazione);
    xml.writeTextElement(spazioNomi, QStringLiteral("nomeProgramma"), nomeProgramma);
    xml.writeTextElement(spazioNomi, QStringLiteral("versione"), QString::number(versione));
    xml.writeTextElement(spazioNomi, QStringLiteral("urlUpdateFilename"), urlUpdateFilename);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return busta;
}

// Accepts only an absolute https address with a host. The reason for a refusal goes into errore,
// which may be null, with the address on a second line.
bool ControllaIndirizzoServizio(const QString &indirizzo, QString *errore)
{
    const QString testo = indirizzo.trimmed();
    const QUrl url(testo, QUrl::StrictMode);
    QString frase;
    // A missing host counts here only under https, so that an address with another scheme gets the
    // message about the protected connection.
    if (!url.isValid() || url.isRelative() || (url.scheme() == QLatin1String("https") && url.host().isEmpty()))
        frase = QStringLiteral("L'indirizzo del servizio di aggiornamento non è valido: il servizio non viene interpellato.");
    // QUrl gives the scheme in lower case, however it was written.
    else if (url.scheme() != QLatin1String("https"))
        frase = QStringLiteral("L'indirizzo del servizio di aggiornamento non usa una connessione protetta (https): "
                               "il servizio non viene interpellato.");
    // Clearing errore on success keeps the text of an earlier refusal from lingering in the
    // caller's variable.
    if (frase.isEmpty()) {
        if (errore)
            errore->clear();
        return true;
    }
    if (errore)
        *errore = testo.isEmpty() ? frase : frase + QLatin1Char('\n') + testo;
    return false;
}

// The tests run from the general to the particular and the first that fails chooses the message.
// nomeFile is written only when all have passed, so after a refusal it still holds what the caller
// put there.
bool ControllaIndirizzoAggiornamento(const QString &indirizzo, const QString &indirizzoServizio, QString *nomeFile,
                                     QString *errore)
{
    const QString testo = indirizzo.trimmed();
    const auto rifiuta = [&](const QString &frase) {
        if (errore)
            *errore = testo.isEmpty() ? frase : frase + QLatin1Char('\n') + testo;
        return false;
    };
    if (testo.isEmpty())
        return rifiuta(QStringLiteral("Il servizio di aggiornamento non ha indicato l'indirizzo del file da scaricare."));
    const QUrl url(testo, QUrl::StrictMode);
    const QString nonValido = QStringLiteral("L'indirizzo del file di aggiornamento indicato dal servizio non è valido: "
                                             "il file non viene scaricato.");
    if (!url.isValid() || url.isRelative())
        return rifiuta(nonValido);
    // QUrl gives the scheme in lower case, however it was written.
    if (url.scheme() != QLatin1String("https"))
        return rifiuta(QStringLiteral("L'indirizzo del file di aggiornamento indicato dal servizio non usa una "
                                      "connessione protetta (https): il file non viene scaricato."));
    if (url.host().isEmpty())
        return rifiuta(nonValido);
    // The host as QUrl normalises it (lower case, international names in
    // their ASCII form), compared whole: a name that merely begins or ends
    // like the service's is another server. So is another port of the same
    // host, which any program of that machine may be listening on; a port
    // written out that is the scheme's own is the same one.
    const QUrl servizio(indirizzoServizio.trimmed(), QUrl::StrictMode);
    // port(443) gives 443 when no port is written, so an address with :443 matches one without,
    // while :8443 is refused. A service address that is itself unusable refuses every file.
    if (!servizio.isValid() || servizio.host().isEmpty() || url.scheme() != servizio.scheme()
        || url.host(QUrl::FullyEncoded) != servizio.host(QUrl::FullyEncoded) || url.port(443) != servizio.port(443))
        return rifiuta(QStringLiteral("L'indirizzo del file di aggiornamento indicato dal servizio non è sul server "
                                      "del servizio di aggiornamento: il file non viene scaricato."));
    // The name becomes a file of the Update folder: nothing that would lead
    // out of it, or name no file at all.
    const QString nome = url.fileName(QUrl::FullyDecoded);
    // The name is tested after decoding, as it would reach the disk: a%5Cb becomes a\b and is
    // refused for its backslash. An address ending in a slash gives an empty name.
    bool nomeValido = !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..");
    for (const QChar c : nome)
        nomeValido = nomeValido && c.unicode() >= 0x20 && c != QLatin1Char('/') && c != QLatin1Char('\\');
    if (!nomeValido)
        return rifiuta(QStringLiteral("L'indirizzo del file di aggiornamento indicato dal servizio non indica un file: "
                                      "il file non viene scaricato."));
    if (nomeFile)
        *nomeFile = nome;
    if (errore)
        errore->clear();
    return true;
}

// Blocks until the answer, an error or the time limit. riuscita is set only at the very end; the
// earlier returns leave the reason in errore.
RispostaUrlUpdateFile ChiamaUrlUpdateFile(const QString &nomeProgramma, int versione, const QString &urlUpdateFilename)
{
    RispostaUrlUpdateFile esito;
    const QString indirizzo = IndirizzoServizioAggiornamenti();
    if (!ControllaIndirizzoServizio(indirizzo, &esito.errore))
        return esito;
    const QString spazioNomi = SpazioNomiServizioAggiornamenti();
    QNetworkRequest richiesta{QUrl(indirizzo.trimmed(), QUrl::StrictMode)};
    // The answer is trusted for coming from this server: it may not hand
    // the call on to another.
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    richiesta.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // The action is the namespace and the operation joined with nothing between, so a namespace
    // set by hand must bring its own final slash, as the default does.
    richiesta.setRawHeader("SOAPAction", '"' + (spazioNomi + kOperazione).toUtf8() + '"');
    const int limite = ImpostazioniAggiornamenti().limiteChiamataMs;
    // Qt's transfer timeout starts again whenever data moves; the scadenza timer below caps the
    // whole call, even when the answer trickles in.
    richiesta.setTransferTimeout(limite);

    QNetworkAccessManager rete;
    QNetworkReply *risposta = rete.post(richiesta, BustaUrlUpdateFile(spazioNomi, nomeProgramma, versione, urlUpdateFilename));
    QEventLoop ciclo;
    QTimer scadenza;
    scadenza.setSingleShot(true);
    bool scaduta = false;
    QObject::connect(&scadenza, &QTimer::timeout, &ciclo, [&] {
        scaduta = true;
        risposta->abort();
    });
    QObject::connect(risposta, &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    scadenza.start(limite);
    // A reply already finished has sent its signal, and the loop would wait for a quit that no
    // longer comes. Clicks and keys are held back meanwhile, so the user cannot start another
    // command during the wait.
    if (!risposta->isFinished())
        ciclo.exec(QEventLoop::ExcludeUserInputEvents);
    scadenza.stop();

    // Stays 0 when no HTTP answer arrived.
    const int stato = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray corpo = risposta->readAll();
    const QNetworkReply::NetworkError errore = risposta->error();
    const QString testoErrore = risposta->errorString();
    // A redirection that was not followed: where it led, as an address the
    // user can read (a relative one resolved against the service's).
    const QByteArray destinazione = risposta->rawHeader("Location").trimmed();
    const QUrl reindirizzamento =
        destinazione.isEmpty() ? QUrl() : risposta->url().resolved(QUrl::fromEncoded(destinazione));
    risposta->deleteLater();

    // Tested first because the abort also leaves a network error on the reply, which would hide
    // the real cause. A limit of 2500 ms reads as 2.5 seconds.
    if (scaduta) {
        esito.errore = QStringLiteral("Il servizio non ha risposto entro %1 secondi.").arg(limite / 1000.0);
        return esito;
    }
    if (stato >= 300 && stato < 400) {
        esito.reindirizzata = true;
        // A Location that makes no valid address is shown as it was received.
        esito.reindirizzamento = reindirizzamento.isValid() ? reindirizzamento.toDisplayString() : QString::fromLatin1(destinazione);
        esito.errore = QStringLiteral("HTTP %1").arg(stato);
        return esito;
    }
    const Letta letta = leggiRisposta(corpo);
    // The body is read before the status is judged because a SOAP 1.1 fault comes with HTTP 500:
    // its own text says more than the number. Without one the status is reported, and without a
    // status the network error.
    if (stato != 200 || errore != QNetworkReply::NoError) {
        esito.errore = !letta.guasto.isEmpty() ? letta.guasto
                       : stato > 0            ? QStringLiteral("HTTP %1").arg(stato)
                                              : testoErrore;
        return esito;
    }
    // A 200 can still carry something else, such as an HTML page.
    if (!letta.risposta) {
        esito.errore = QStringLiteral("Risposta del servizio non valida.");
        return esito;
    }
    // Both texts may be empty. Aggiorna shows a non-empty risultato as the service's message and
    // takes a blank address as no update.
    esito.riuscita = true;
    esito.risultato = letta.risultato;
    esito.urlUpdateFilename = letta.url;
    return esito;
}
