#include "core/aggiornamento/FrmDownloadSoftware.h"
#include "core/aggiornamento/ServizioAggiornamenti.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"

#include <QDir>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
const QString kSpazioNomi = QStringLiteral("http://prova.invalid/UsersServices/");
const QString kNessunaConnessione = QStringLiteral(
    "Impossibile stabilire una connessione con il server. E' probabile che un firewall installato sul computer stia "
    "bloccando le connessioni con il server della Velmora.");
const QString kNessunUpdate = QStringLiteral("Non sono disponibili update su internet.");
const QString kCompletato = QStringLiteral("Download completato. Il programma di aggiornamento è stato inserito nella "
                                           "cartella Update. Si desidera eseguirlo adesso ? ");
const QString kErroreTrasferimento = QStringLiteral("Errore durante il tranferimento dei files");
const QString kIndirizzoVuoto = QStringLiteral("Il servizio di aggiornamento non ha indicato l'indirizzo del file da scaricare.");
const QString kIndirizzoNonValido = QStringLiteral(
    "L'indirizzo del file di aggiornamento indicato dal servizio non è valido: il file non viene scaricato.");
const QString kIndirizzoNonProtetto = QStringLiteral("L'indirizzo del file di aggiornamento indicato dal servizio non usa "
                                                     "una connessione protetta (https): il file non viene scaricato.");
const QString kIndirizzoSenzaFile = QStringLiteral(
    "L'indirizzo del file di aggiornamento indicato dal servizio non indica un file: il file non viene scaricato.");
const QString kIndirizzoAltroServer = QStringLiteral(
    "L'indirizzo del file di aggiornamento indicato dal servizio non è sul server del servizio di aggiornamento: il "
    "file non viene scaricato.");
const QString kServizioNonProtetto = QStringLiteral("L'indirizzo del servizio di aggiornamento non usa una connessione "
                                                    "protetta (https): il servizio non viene interpellato.");
const QString kServizioNonValido = QStringLiteral(
    "L'indirizzo del servizio di aggiornamento non è valido: il servizio non viene interpellato.");
// The service of the address checks that name no service of their own.
const QString kServizioVelmora = QStringLiteral("https://aggiornamenti.velmora.it/UsersServices/UsersServices.asmx");

QString domanda(const QString &versione)
{
    return QStringLiteral("E' disponibile la versione %1 del programma. Procedere al download ? ").arg(versione);
}

// The certificate of the test servers (127.0.0.1 and localhost, valid from
// 2000 to 2125) and its key, made for these tests only. The test trusts it
// the way a system trusts an authority, so that the program's own checks of
// certificates stay as they are.
const char kCertificatoProva[] = R"(-----BEGIN CERTIFICATE-----
MIIBuDCCAV6gAwIBAgICEAAwCgYIKoZIzj0EAwIwKzESMBAGA1UEAwwJMTI3LjAu
MC4xMRUwEwYDVQQKDAxPY3VwcmEgcHJvdmUwIBcNMDAwMTAxMDAwMDAwWhgPMjEy
NTEyMzEyMzU5NTlaMCsxEjAQBgNVBAMMCTEyNy4wLjAuMTEVMBMGA1UECgwMT2N1
cHJhIHByb3ZlMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEuOOJUQ77ICZIJUat
BZR5st+dIj+Wnwd5Bkk7LH8tlQle3YwptFsgKDv5lC61pRuZc5uJEmO+tePmUQGh
N95oVaNwMG4wDAYDVR0TAQH/BAIwADAOBgNVHQ8BAf8EBAMCB4AwEwYDVR0lBAww
CgYIKwYBBQUHAwEwGgYDVR0RBBMwEYcEfwAAAYIJbG9jYWxob3N0MB0GA1UdDgQW
BBQnhBcksKWTxgtwa0BYJDau774oyTAKBggqhkjOPQQDAgNIADBFAiEAqQ6qN3hS
EFNrxo8tnVd/49+r1t9cSWNOmqu0UV4xSWoCIFreyGloEqCCh/33YMWbBGWJNXjf
VCxhqdFH1w5jYXC6
-----END CERTIFICATE-----
)";
const char kChiaveProva[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQghYRfX2nmHftGNwc5
jqGehumxFxEgDfCC8NGxLJCKHP2hRANCAAS444lRDvsgJkglRq0FlHmy350iP5af
B3kGSTssfy2VCV7djCm0WyAoO/mULrWlG5lzm4kSY7614+ZRAaE33mhV
-----END PRIVATE KEY-----
)";

QSslCertificate certificatoProva()
{
    return QSslCertificate(QByteArray(kCertificatoProva), QSsl::Pem);
}

// An HTTP server on 127.0.0.1 inside the test, answering each request as
// the test says: over TLS with the test certificate (https), or plain (http).
class ServerFinto : public QObject
{
public:
    struct Richiesta {
        QByteArray metodo, percorso, corpo;
        QHash<QByteArray, QByteArray> intestazioni;  // names in lower case
    };
    QList<Richiesta> richieste;
    // Answers the request; by default 404.
    std::function<void(const Richiesta &, QTcpSocket *)> risposta;

    bool avvia() { return m_server->listen(QHostAddress::LocalHost, 0); }
    QString url(const QString &percorso) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(m_protetto ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_server->serverPort())
            .arg(percorso);
    }

    explicit ServerFinto(bool protetto = true)
        : m_protetto(protetto)
    {
        if (protetto) {
            auto *tls = new QSslServer(this);
            QSslConfiguration configurazione = QSslConfiguration::defaultConfiguration();
            configurazione.setLocalCertificate(certificatoProva());
            configurazione.setPrivateKey(QSslKey(QByteArray(kChiaveProva), QSsl::Ec));
            configurazione.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(configurazione);
            m_server = tls;
        } else {
            m_server = new QTcpServer(this);
        }
        // Over TLS a connection is handed over once its handshake is done.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection())
                accetta(s);
        });
    }

    static void intestazione(QTcpSocket *s, int stato, qint64 lunghezza, const QByteArray &tipo = "application/octet-stream",
                             const QByteArray &altre = {})
    {
        s->write("HTTP/1.1 " + QByteArray::number(stato) + (stato == 200 ? " OK" : " Errore") + "\r\nContent-Type: " + tipo
                 + "\r\nContent-Length: " + QByteArray::number(lunghezza) + "\r\n" + altre + "Connection: close\r\n\r\n");
    }
    static void rispondi(QTcpSocket *s, int stato, const QByteArray &corpo, const QByteArray &tipo = "text/html")
    {
        intestazione(s, stato, corpo.size(), tipo);
        s->write(corpo);
        s->disconnectFromHost();
    }

private:
    void accetta(QTcpSocket *s)
    {
        auto buffer = std::make_shared<QByteArray>();
        const auto leggi = [this, s, buffer] {
            buffer->append(s->readAll());
            const qsizetype fine = buffer->indexOf("\r\n\r\n");
            if (fine < 0)
                return;
            Richiesta r;
            const QList<QByteArray> righe = buffer->left(fine).split('\n');
            const QList<QByteArray> prima = righe.first().trimmed().split(' ');
            r.metodo = prima.value(0);
            r.percorso = prima.value(1);
            for (qsizetype i = 1; i < righe.size(); ++i) {
                const qsizetype due = righe[i].indexOf(':');
                if (due > 0)
                    r.intestazioni.insert(righe[i].left(due).trimmed().toLower(), righe[i].mid(due + 1).trimmed());
            }
            const int lunghezza = r.intestazioni.value("content-length").toInt();
            if (buffer->size() < fine + 4 + lunghezza)
                return;
            r.corpo = buffer->mid(fine + 4, lunghezza);
            buffer->clear();
            richieste << r;
            if (risposta)
                risposta(r, s);
            else
                rispondi(s, 404, "Not Found");
        };
        connect(s, &QTcpSocket::readyRead, this, leggi);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        // What arrived while the handshake finished is already waiting.
        if (s->bytesAvailable() > 0)
            leggi();
    }

    bool m_protetto;
    QTcpServer *m_server = nullptr;
};

// The test server under another name of the same machine, which its
// certificate is valid for too: another server, as far as addresses go.
QString conAltroNome(const QString &url)
{
    QString altro = url;
    return altro.replace(QStringLiteral("://127.0.0.1:"), QStringLiteral("://localhost:"));
}

// Scripted answers that also let the test act as a message is shown.
class MessaggiConAzione : public MessaggiScriptati
{
public:
    std::function<void(const QString &testo)> azione;
    int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto, int x, int y,
               const QString &fileAiuto) override
    {
        if (azione)
            azione(testo);
        return MessaggiScriptati::mostra(testo, tipo, pulsanti, contestoAiuto, x, y, fileAiuto);
    }
};

QByteArray rispostaSoap(const QString &risultato, const QString &url)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    w.writeNamespace(soap, QStringLiteral("soap"));
    w.writeStartElement(soap, QStringLiteral("Envelope"));
    w.writeStartElement(soap, QStringLiteral("Body"));
    w.writeDefaultNamespace(kSpazioNomi);
    w.writeStartElement(kSpazioNomi, QStringLiteral("UrlUpdateFileResponse"));
    w.writeTextElement(kSpazioNomi, QStringLiteral("UrlUpdateFileResult"), risultato);
    w.writeTextElement(kSpazioNomi, QStringLiteral("urlUpdateFilename"), url);
    w.writeEndDocument();
    return xml;
}

// The parameters of the operation as the service reads them.
QHash<QString, QString> parametri(const QByteArray &corpo)
{
    QHash<QString, QString> p;
    QXmlStreamReader xml(corpo);
    while (!xml.atEnd()) {
        if (xml.readNextStartElement() && xml.namespaceUri() == kSpazioNomi && xml.name() != QLatin1String("UrlUpdateFile"))
            p.insert(xml.name().toString(), xml.readElementText());
    }
    return p;
}
}

class TestDownloadSoftware : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void indirizzoControllato_data();
    void indirizzoControllato();
    void indirizzoDelServizio_data();
    void indirizzoDelServizio();
    void servizioNonProtetto_data();
    void servizioNonProtetto();
    void indirizzoRifiutato_data();
    void indirizzoRifiutato();
    void certificatoNonRiconosciuto();
    void servizioReindirizzato_data();
    void servizioReindirizzato();
    void redirezioneAltrove_data();
    void redirezioneAltrove();
    void chiamataAlServizio_data();
    void chiamataAlServizio();
    void risposte_data();
    void risposte();
    void download_data();
    void download();
    void downloadFallito_data();
    void downloadFallito();
    void annulla();
    void servizioNonRaggiungibile_data();
    void servizioNonRaggiungibile();
    void indirizzoDalFileIni();

private:
    // The service names the file at that path of the test server.
    void offri(const QString &percorsoFile, const QByteArray &contenuto = {}, int stato = 200);
    QStringList fileInUpdate() const;
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<ProcessiRegistrati> m_processi;
    std::unique_ptr<ServerFinto> m_server;
    QSslConfiguration m_configurazioneDiSistema;
};

void TestDownloadSoftware::initTestCase()
{
    // The test servers' certificate is trusted as an authority of the
    // system would be; nothing else of the checks changes.
    m_configurazioneDiSistema = QSslConfiguration::defaultConfiguration();
    QSslConfiguration configurazione = m_configurazioneDiSistema;
    configurazione.addCaCertificate(certificatoProva());
    QSslConfiguration::setDefaultConfiguration(configurazione);
}

void TestDownloadSoftware::cleanupTestCase()
{
    QSslConfiguration::setDefaultConfiguration(m_configurazioneDiSistema);
}

void TestDownloadSoftware::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    VersioneProgramma = 109;
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_processi = std::make_unique<ProcessiRegistrati>();
    m_server = std::make_unique<ServerFinto>();
    QVERIFY(m_server->avvia());
    ImpostazioniAggiornamenti() = ImpostazioniAggiornamento();
    ImpostazioniAggiornamenti().indirizzo = m_server->url(QStringLiteral("/UsersServices/UsersServices.asmx"));
    ImpostazioniAggiornamenti().spazioNomi = kSpazioNomi;
}

void TestDownloadSoftware::cleanup()
{
    ImpostazioniAggiornamenti() = ImpostazioniAggiornamento();
    m_server.reset();
    m_processi.reset();
    m_messaggi.reset();
    m_amb.reset();
}

void TestDownloadSoftware::offri(const QString &percorsoFile, const QByteArray &contenuto, int stato)
{
    m_server->risposta = [this, percorsoFile, contenuto, stato](const ServerFinto::Richiesta &r, QTcpSocket *s) {
        if (r.metodo == "POST")
            ServerFinto::rispondi(s, 200, rispostaSoap(QString(), m_server->url(percorsoFile)), "text/xml; charset=utf-8");
        else
            ServerFinto::rispondi(s, stato, contenuto, "application/octet-stream");
    };
}

QStringList TestDownloadSoftware::fileInUpdate() const
{
    return QDir(TfrmDownloadSoftware::CartellaUpdate()).entryList(QDir::Files | QDir::Hidden);
}

void TestDownloadSoftware::chiamataAlServizio_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<int>("versione");
    QTest::addColumn<QString>("programma");
    QTest::newRow("Ocupra") << true << 109 << "Ocupra";
    QTest::newRow("Clinora") << false << 126 << "Clinora";
}

void TestDownloadSoftware::chiamataAlServizio()
{
    QFETCH(bool, occupazionale);
    QFETCH(int, versione);
    QFETCH(QString, programma);
    m_amb->impostaVariante(occupazionale);
    VersioneProgramma = versione;
    m_server->risposta = [](const ServerFinto::Richiesta &, QTcpSocket *s) {
        ServerFinto::rispondi(s, 200, rispostaSoap(QString(), QString()), "text/xml; charset=utf-8");
    };
    TfrmDownloadSoftware finestra;
    QCOMPARE(finestra.windowTitle(), QStringLiteral("Aggiornamento Software"));
    QCOMPARE(finestra.property("contestoAiuto").toInt(), 3);
    finestra.Aggiorna(false);

    QCOMPARE(m_server->richieste.size(), 1);
    const ServerFinto::Richiesta r = m_server->richieste.first();
    QCOMPARE(r.metodo, QByteArray("POST"));
    QCOMPARE(r.percorso, QByteArray("/UsersServices/UsersServices.asmx"));
    QCOMPARE(r.intestazioni.value("soapaction"), '"' + (kSpazioNomi + QStringLiteral("UrlUpdateFile")).toUtf8() + '"');
    QCOMPARE(r.intestazioni.value("content-type"), QByteArray("text/xml; charset=utf-8"));
    const auto p = parametri(r.corpo);
    QCOMPARE(p.value(QStringLiteral("nomeProgramma")), programma);
    // Both editions ask as version 1.
    QCOMPARE(p.value(QStringLiteral("versione")), QStringLiteral("1"));
    QVERIFY(p.contains(QStringLiteral("urlUpdateFilename")));
    // No update, and the Update folder is ready.
    QCOMPARE(m_messaggi->testi(), QStringList{kNessunUpdate});
    QVERIFY(QFileInfo(CartellaDocumentiVariante() + QStringLiteral("/Update")).isDir());
}

void TestDownloadSoftware::risposte_data()
{
    QTest::addColumn<QString>("risultato");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("silenzioso");
    QTest::addColumn<QStringList>("messaggi");
    QTest::newRow("messaggio del servizio") << "Licenza non valida" << "" << false << QStringList{"Licenza non valida"};
    QTest::newRow("messaggio, silenzioso") << "Licenza non valida" << "" << true << QStringList();
    // No address: there is no update, and the user who asked is told so.
    QTest::newRow("nessun file") << "" << "" << false << QStringList{kNessunUpdate};
    QTest::newRow("nessun file, silenzioso") << "" << "" << true << QStringList();
    QTest::newRow("stessa versione") << "" << "/Setup109.exe" << false << QStringList{kNessunUpdate};
    QTest::newRow("stessa versione, silenzioso") << "" << "/Setup109.exe" << true << QStringList();
    QTest::newRow("versione precedente") << "" << "/Setup108.exe" << false << QStringList{kNessunUpdate};
    QTest::newRow("più nuova") << "" << "/Setup110.exe" << false << QStringList{domanda("1.10")};
    // Compared as texts: "2.0" comes after "1.09" though it is shorter.
    QTest::newRow("più corta ma più nuova") << "" << "/Setup200.exe" << false << QStringList{domanda("2.0")};
    QTest::newRow("nuova, silenzioso") << "" << "/Setup110.exe" << true << QStringList{domanda("1.10")};
}

void TestDownloadSoftware::risposte()
{
    QFETCH(QString, risultato);
    QFETCH(QString, file);
    QFETCH(bool, silenzioso);
    QFETCH(QStringList, messaggi);
    const QString url = file.isEmpty() ? QString() : m_server->url(file);
    m_server->risposta = [risultato, url](const ServerFinto::Richiesta &, QTcpSocket *s) {
        ServerFinto::rispondi(s, 200, rispostaSoap(risultato, url), "text/xml; charset=utf-8");
    };
    m_messaggi->accoda(mrNo);
    TfrmDownloadSoftware finestra;
    finestra.Aggiorna(silenzioso);
    QCOMPARE(m_messaggi->testi(), messaggi);
    if (!messaggi.isEmpty() && messaggi.first().startsWith(QLatin1String("E' disponibile")))
        QCOMPARE(m_messaggi->mostrati().first().tipo, mtInformation);
    // Only the service was asked: nothing was downloaded.
    QCOMPARE(m_server->richieste.size(), 1);
    QCOMPARE(fileInUpdate(), QStringList());
}

void TestDownloadSoftware::indirizzoControllato_data()
{
    QTest::addColumn<QString>("indirizzo");
    QTest::addColumn<QString>("servizio");  // '': the maker's
    // The file name when accepted, otherwise the first line of the refusal.
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("rifiuto");
    QTest::newRow("https") << "https://aggiornamenti.velmora.it/files/Setup110.exe" << "" << "Setup110.exe" << "";
    QTest::newRow("https maiuscolo") << "HTTPS://Aggiornamenti.Velmora.it/Setup110.exe" << "" << "Setup110.exe" << "";
    QTest::newRow("https con porta, spazi e richiesta")
        << "  https://127.0.0.1:8443/files/Setup%20110.exe?chiave=1#fine " << "https://127.0.0.1:8443/servizio.asmx"
        << "Setup 110.exe" << "";
    // The scheme's own port, written out or not, is the same server.
    QTest::newRow("porta predefinita scritta") << "https://aggiornamenti.velmora.it:443/Setup110.exe" << "" << "Setup110.exe"
                                               << "";
    QTest::newRow("servizio con la porta predefinita scritta")
        << "https://127.0.0.1/Setup110.exe" << "https://127.0.0.1:443/s.asmx" << "Setup110.exe" << "";
    QTest::newRow("http") << "http://aggiornamenti.velmora.it/Setup110.exe" << "" << "" << kIndirizzoNonProtetto;
    QTest::newRow("ftp") << "ftp://aggiornamenti.velmora.it/Setup110.exe" << "" << "" << kIndirizzoNonProtetto;
    QTest::newRow("file") << "file:///home/medico/Setup110.exe" << "" << "" << kIndirizzoNonProtetto;
    QTest::newRow("altro schema") << "smb://server/Setup110.exe" << "" << "" << kIndirizzoNonProtetto;
    QTest::newRow("relativo") << "/files/Setup110.exe" << "" << "" << kIndirizzoNonValido;
    QTest::newRow("solo il nome") << "Setup110.exe" << "" << "" << kIndirizzoNonValido;
    QTest::newRow("senza host") << "https:///Setup110.exe" << "" << "" << kIndirizzoNonValido;
    QTest::newRow("host malformato") << "https://[::1/Setup110.exe" << "" << "" << kIndirizzoNonValido;
    QTest::newRow("spazio nell'host") << "https://velmora .it/Setup110.exe" << "" << "" << kIndirizzoNonValido;
    // Whoever answers in the service's place would send the download there.
    QTest::newRow("altro server") << "https://scarica.example.org/Setup110.exe" << "" << "" << kIndirizzoAltroServer;
    QTest::newRow("nome che comincia come il servizio")
        << "https://aggiornamenti.velmora.it.example.org/Setup110.exe" << "" << "" << kIndirizzoAltroServer;
    QTest::newRow("server del servizio come utente")
        << "https://aggiornamenti.velmora.it@example.org/Setup110.exe" << "" << "" << kIndirizzoAltroServer;
    QTest::newRow("sottodominio del servizio") << "https://cdn.aggiornamenti.velmora.it/Setup110.exe" << "" << ""
                                               << kIndirizzoAltroServer;
    QTest::newRow("stesso indirizzo, altro nome") << "https://localhost/Setup110.exe" << "https://127.0.0.1/s.asmx" << ""
                                                  << kIndirizzoAltroServer;
    // Another port of the service's machine is whatever listens there.
    QTest::newRow("stesso host, altra porta") << "https://aggiornamenti.velmora.it:8443/Setup110.exe" << "" << ""
                                              << kIndirizzoAltroServer;
    QTest::newRow("servizio su un'altra porta") << "https://127.0.0.1/Setup110.exe" << "https://127.0.0.1:8443/s.asmx"
                                                << "" << kIndirizzoAltroServer;
    QTest::newRow("servizio senza indirizzo valido")
        << "https://aggiornamenti.velmora.it/Setup110.exe" << "servizio" << "" << kIndirizzoAltroServer;
    QTest::newRow("percorso senza file") << "https://aggiornamenti.velmora.it/files/" << "" << "" << kIndirizzoSenzaFile;
    QTest::newRow("solo host") << "https://aggiornamenti.velmora.it" << "" << "" << kIndirizzoSenzaFile;
    QTest::newRow("cartella superiore") << "https://aggiornamenti.velmora.it/files/%2E%2E" << "" << ""
                                        << kIndirizzoSenzaFile;
    QTest::newRow("barra rovescia") << "https://aggiornamenti.velmora.it/files/..%5CSetup110.exe" << "" << ""
                                    << kIndirizzoSenzaFile;
    QTest::newRow("vuoto") << "" << "" << "" << kIndirizzoVuoto;
    QTest::newRow("solo spazi") << "   " << "" << "" << kIndirizzoVuoto;
}

void TestDownloadSoftware::indirizzoControllato()
{
    QFETCH(QString, indirizzo);
    QFETCH(QString, servizio);
    QFETCH(QString, nome);
    QFETCH(QString, rifiuto);
    QString trovato = QStringLiteral("invariato");
    QString errore = QStringLiteral("invariato");
    const bool accettato =
        ControllaIndirizzoAggiornamento(indirizzo, servizio.isEmpty() ? kServizioVelmora : servizio, &trovato, &errore);
    QCOMPARE(accettato, rifiuto.isEmpty());
    if (accettato) {
        QCOMPARE(trovato, nome);
        QCOMPARE(errore, QString());
        return;
    }
    QCOMPARE(trovato, QStringLiteral("invariato"));
    // The reason in Italian, then the address as the service gave it.
    const QStringList righe = errore.split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), rifiuto);
    QCOMPARE(righe.mid(1), indirizzo.trimmed().isEmpty() ? QStringList() : QStringList{indirizzo.trimmed()});
}

void TestDownloadSoftware::indirizzoDelServizio_data()
{
    QTest::addColumn<QString>("indirizzo");
    QTest::addColumn<QString>("rifiuto");  // the first line; '' accepted
    QTest::newRow("https") << kServizioVelmora << "";
    QTest::newRow("https maiuscolo, con porta") << "HTTPS://Velmora.it:8443/servizio.asmx" << "";
    QTest::newRow("http") << "http://www.velmora.it/UsersServices/UsersServices.asmx" << kServizioNonProtetto;
    QTest::newRow("ftp") << "ftp://www.velmora.it/servizio" << kServizioNonProtetto;
    QTest::newRow("senza host") << "https:///UsersServices.asmx" << kServizioNonValido;
    QTest::newRow("relativo") << "/UsersServices/UsersServices.asmx" << kServizioNonValido;
    QTest::newRow("malformato") << "https://[velmora.it/servizio" << kServizioNonValido;
    QTest::newRow("vuoto") << "" << kServizioNonValido;
}

void TestDownloadSoftware::indirizzoDelServizio()
{
    QFETCH(QString, indirizzo);
    QFETCH(QString, rifiuto);
    QString errore = QStringLiteral("invariato");
    QCOMPARE(ControllaIndirizzoServizio(indirizzo, &errore), rifiuto.isEmpty());
    if (rifiuto.isEmpty()) {
        QCOMPARE(errore, QString());
        return;
    }
    QCOMPARE(errore.split(QLatin1Char('\n')),
             indirizzo.isEmpty() ? QStringList{rifiuto} : QStringList({rifiuto, indirizzo}));
}

void TestDownloadSoftware::servizioNonProtetto_data()
{
    QTest::addColumn<QString>("indirizzo");  // %1: a plain http server's address
    QTest::addColumn<bool>("daIni");
    QTest::newRow("http") << "%1/UsersServices/UsersServices.asmx" << false;
    QTest::newRow("http dal file ini") << "%1/servizio.asmx" << true;
    QTest::newRow("ftp") << "ftp://127.0.0.1/servizio" << false;
}

// The service's address is not https: nothing is sent to it, the user who
// asked is told why, and no answer can name a file to download.
void TestDownloadSoftware::servizioNonProtetto()
{
    QFETCH(QString, indirizzo);
    QFETCH(bool, daIni);
    ServerFinto inChiaro(false);
    QVERIFY(inChiaro.avvia());
    inChiaro.risposta = [&inChiaro](const ServerFinto::Richiesta &r, QTcpSocket *s) {
        if (r.metodo == "POST")
            ServerFinto::rispondi(s, 200, rispostaSoap(QString(), inChiaro.url(QStringLiteral("/Setup110.exe"))),
                                  "text/xml; charset=utf-8");
        else
            ServerFinto::rispondi(s, 200, "MZ");
    };
    const QString url = indirizzo.contains(QLatin1String("%1")) ? indirizzo.arg(inChiaro.url(QString())) : indirizzo;
    if (daIni) {
        ImpostazioniAggiornamenti().indirizzo.clear();
        IniFile ini(TConfig::NomeFileIni());
        ini.scriviStringa(QStringLiteral("Aggiornamento"), QStringLiteral("Indirizzo"), url);
        QVERIFY(ini.salva());
    } else {
        ImpostazioniAggiornamenti().indirizzo = url;
    }
    for (const bool silenzioso : {false, true}) {
        m_messaggi->svuota();
        m_messaggi->accoda({mrYes, mrYes});
        TfrmDownloadSoftware finestra;
        finestra.Aggiorna(silenzioso);
        if (silenzioso) {
            QCOMPARE(m_messaggi->testi(), QStringList());
        } else {
            QCOMPARE(m_messaggi->testi(), QStringList{kServizioNonProtetto + QLatin1Char('\n') + url});
            QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
        }
    }
    // Nor does the call itself go out, whoever makes it.
    const RispostaUrlUpdateFile risposta = ChiamaUrlUpdateFile(QStringLiteral("Ocupra"), 1);
    QVERIFY(!risposta.riuscita);
    QCOMPARE(risposta.errore, kServizioNonProtetto + QLatin1Char('\n') + url);
    QCOMPARE(inChiaro.richieste.size(), 0);
    QCOMPARE(m_server->richieste.size(), 0);
    QCOMPARE(fileInUpdate(), QStringList());
    QCOMPARE(m_processi->url.size() + m_processi->avvii.size(), 0);
}

void TestDownloadSoftware::indirizzoRifiutato_data()
{
    // %1: the plain http server's address; %2: the service's server under
    // another name; %3: another https server on the service's host; %4: the
    // service's own server.
    QTest::addColumn<QString>("indirizzo");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("http") << "%1/Setup110.exe" << kIndirizzoNonProtetto;
    QTest::newRow("ftp") << "ftp://127.0.0.1/Setup110.exe" << kIndirizzoNonProtetto;
    QTest::newRow("file") << "file:///tmp/Setup110.exe" << kIndirizzoNonProtetto;
    QTest::newRow("relativo") << "/Setup110.exe" << kIndirizzoNonValido;
    QTest::newRow("malformato") << "https://[127.0.0.1/Setup110.exe" << kIndirizzoNonValido;
    QTest::newRow("senza file") << "%4/files/" << kIndirizzoSenzaFile;
    QTest::newRow("altro server") << "https://scarica.example.org/Setup110.exe" << kIndirizzoAltroServer;
    QTest::newRow("altro nome, anche se dello stesso server") << "%2/Setup110.exe" << kIndirizzoAltroServer;
    QTest::newRow("stesso host, altra porta") << "%3/Setup110.exe" << kIndirizzoAltroServer;
}

// The service names an address that is not https, or not on its own
// server: the user is told why, nothing is asked, fetched, written or run.
void TestDownloadSoftware::indirizzoRifiutato()
{
    QFETCH(QString, indirizzo);
    QFETCH(QString, messaggio);
    ServerFinto inChiaro(false);
    QVERIFY(inChiaro.avvia());
    inChiaro.risposta = [](const ServerFinto::Richiesta &, QTcpSocket *s) { ServerFinto::rispondi(s, 200, "MZ"); };
    ServerFinto altraPorta;
    QVERIFY(altraPorta.avvia());
    altraPorta.risposta = inChiaro.risposta;
    QString url = indirizzo;
    url.replace(QLatin1String("%1"), inChiaro.url(QString()));
    url.replace(QLatin1String("%2"), conAltroNome(m_server->url(QString())));
    url.replace(QLatin1String("%3"), altraPorta.url(QString()));
    url.replace(QLatin1String("%4"), m_server->url(QString()));
    m_server->risposta = [url](const ServerFinto::Richiesta &, QTcpSocket *s) {
        ServerFinto::rispondi(s, 200, rispostaSoap(QString(), url), "text/xml; charset=utf-8");
    };
    for (const bool silenzioso : {false, true}) {
        m_messaggi->svuota();
        m_messaggi->accoda({mrYes, mrYes});
        TfrmDownloadSoftware finestra;
        finestra.Aggiorna(silenzioso);
        if (silenzioso) {
            QCOMPARE(m_messaggi->testi(), QStringList());
        } else {
            QCOMPARE(m_messaggi->mostrati().size(), 1);
            QCOMPARE(m_messaggi->testi().first(), messaggio + QLatin1Char('\n') + url);
            QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
        }
        QVERIFY(!finestra.isVisible());
    }
    // Nor does the download itself take such an address, whoever asks.
    {
        TfrmDownloadSoftware finestra;
        QVERIFY(!finestra.ScaricaFile(url, TfrmDownloadSoftware::CartellaUpdate() + QStringLiteral("/Setup110.exe")));
    }
    // Only the service was asked, twice; the address named was never reached.
    QCOMPARE(m_server->richieste.size(), 2);
    QCOMPARE(inChiaro.richieste.size(), 0);
    QCOMPARE(altraPorta.richieste.size(), 0);
    QCOMPARE(fileInUpdate(), QStringList());
    QCOMPARE(m_processi->url.size() + m_processi->avvii.size(), 0);
}

void TestDownloadSoftware::servizioReindirizzato_data()
{
    // %1: a plain http server; %2: the service's server under another name;
    // %3: another https server on the service's host.
    QTest::addColumn<int>("stato");
    QTest::addColumn<QString>("destinazione");
    QTest::newRow("verso un altro server") << 302 << "%2/UsersServices/UsersServices.asmx";
    QTest::newRow("verso http") << 301 << "%1/UsersServices/UsersServices.asmx";
    QTest::newRow("verso un'altra porta") << 307 << "%3/UsersServices/UsersServices.asmx";
    QTest::newRow("senza dire dove") << 302 << "";
}

// The service's server sends the call elsewhere: the call is not followed
// there, and the user learns that the service answered, with a redirection
// and where to, not that a firewall blocks the connection.
void TestDownloadSoftware::servizioReindirizzato()
{
    QFETCH(int, stato);
    QFETCH(QString, destinazione);
    ServerFinto inChiaro(false), altraPorta;
    QVERIFY(inChiaro.avvia());
    QVERIFY(altraPorta.avvia());
    const auto servizio = [](const ServerFinto::Richiesta &, QTcpSocket *s) {
        ServerFinto::rispondi(s, 200, rispostaSoap(QStringLiteral("Servizio raggiunto"), QString()), "text/xml; charset=utf-8");
    };
    inChiaro.risposta = servizio;
    altraPorta.risposta = servizio;
    QString url = destinazione;
    url.replace(QLatin1String("%1"), inChiaro.url(QString()));
    url.replace(QLatin1String("%2"), conAltroNome(m_server->url(QString())));
    url.replace(QLatin1String("%3"), altraPorta.url(QString()));
    m_server->risposta = [stato, url](const ServerFinto::Richiesta &, QTcpSocket *s) {
        ServerFinto::intestazione(s, stato, 0, "text/html", url.isEmpty() ? QByteArray() : "Location: " + url.toUtf8() + "\r\n");
        s->disconnectFromHost();
    };
    TfrmDownloadSoftware finestra;
    finestra.Aggiorna(false);
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    const QStringList righe = m_messaggi->testi().first().split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), QStringLiteral("Il servizio di aggiornamento ha risposto con un reindirizzamento a un altro "
                                           "indirizzo, che il programma non segue: l'indirizzo del servizio è probabilmente "
                                           "cambiato. Rivolgersi all'assistenza."));
    QCOMPARE(righe.mid(1), QStringList{url.isEmpty() ? QStringLiteral("HTTP %1, senza indicare verso dove").arg(stato)
                                                     : QStringLiteral("HTTP %1 verso %2").arg(stato).arg(url)});
    // Asked was the service alone, once; the other address never.
    QCOMPARE(m_server->richieste.size(), 1);
    QCOMPARE(inChiaro.richieste.size() + altraPorta.richieste.size(), 0);

    m_messaggi->svuota();
    finestra.Aggiorna(true);
    QCOMPARE(m_messaggi->testi(), QStringList());
    QCOMPARE(fileInUpdate(), QStringList());
}

// The service answers, then the server of the download shows a certificate
// nobody vouches for: the transfer fails as any other, nothing is written
// and nothing runs.
void TestDownloadSoftware::certificatoNonRiconosciuto()
{
    offri(QStringLiteral("/Setup110.exe"), "MZ programma di installazione");
    {
        // From the question on, the test's authority is no longer trusted.
        MessaggiConAzione messaggi;
        messaggi.azione = [this](const QString &testo) {
            if (testo == domanda("1.10"))
                QSslConfiguration::setDefaultConfiguration(m_configurazioneDiSistema);
        };
        const auto ripristina = qScopeGuard([this] { initTestCase(); });
        messaggi.accoda({mrYes, mrYes});
        TfrmDownloadSoftware finestra;
        finestra.Aggiorna(false);

        QCOMPARE(messaggi.mostrati().size(), 2);
        QCOMPARE(messaggi.testi().at(0), domanda("1.10"));
        const QStringList righe = messaggi.testi().at(1).split(QLatin1Char('\n'));
        QCOMPARE(righe.first(), kErroreTrasferimento);
        QVERIFY2(righe.size() == 2 && righe.last().contains(QLatin1String("SSL"), Qt::CaseInsensitive),
                 qPrintable(messaggi.testi().at(1)));
    }
    // The service was asked; the download never got past the handshake.
    QCOMPARE(m_server->richieste.size(), 1);
    QCOMPARE(m_server->richieste.first().metodo, QByteArray("POST"));
    QCOMPARE(fileInUpdate(), QStringList());
    QCOMPARE(m_processi->url.size() + m_processi->avvii.size(), 0);
}

void TestDownloadSoftware::redirezioneAltrove_data()
{
    QTest::addColumn<bool>("inChiaro");  // else: the same server under another name, over https
    QTest::newRow("verso http") << true;
    QTest::newRow("verso un altro server") << false;
}

// The service's server sends the download on elsewhere: the transfer stops
// there and the other address is never asked.
void TestDownloadSoftware::redirezioneAltrove()
{
    QFETCH(bool, inChiaro);
    ServerFinto http(false);
    QVERIFY(http.avvia());
    http.risposta = [](const ServerFinto::Richiesta &, QTcpSocket *s) { ServerFinto::rispondi(s, 200, "MZ"); };
    const QString altrove = inChiaro ? http.url(QStringLiteral("/Setup110.exe"))
                                     : conAltroNome(m_server->url(QStringLiteral("/altrove/Setup110.exe")));
    m_server->risposta = [this, altrove](const ServerFinto::Richiesta &r, QTcpSocket *s) {
        if (r.metodo == "POST") {
            ServerFinto::rispondi(s, 200, rispostaSoap(QString(), m_server->url(QStringLiteral("/Setup110.exe"))),
                                  "text/xml; charset=utf-8");
        } else if (r.percorso == "/Setup110.exe") {
            ServerFinto::intestazione(s, 302, 0, "text/html", "Location: " + altrove.toUtf8() + "\r\n");
            s->disconnectFromHost();
        } else {
            ServerFinto::rispondi(s, 200, "MZ da un altro server");
        }
    };
    m_messaggi->accoda({mrYes, mrYes});
    TfrmDownloadSoftware finestra;
    finestra.Aggiorna(false);

    QCOMPARE(m_messaggi->mostrati().size(), 2);
    QCOMPARE(m_messaggi->testi().at(1).section(QLatin1Char('\n'), 0, 0), kErroreTrasferimento);
    QCOMPARE(m_server->richieste.size(), 2);
    QCOMPARE(http.richieste.size(), 0);
    QCOMPARE(fileInUpdate(), QStringList());
    QCOMPARE(m_processi->url.size() + m_processi->avvii.size(), 0);
}

void TestDownloadSoftware::download_data()
{
    QTest::addColumn<int>("eseguire");
    QTest::newRow("eseguito") << int(mrYes);
    QTest::newRow("non eseguito") << int(mrNo);
}

void TestDownloadSoftware::download()
{
    QFETCH(int, eseguire);
    // A setup program may well contain those words: only the status counts.
    QByteArray contenuto = "MZ programma di installazione - NOT FOUND - ";
    while (contenuto.size() < 300000)
        contenuto += contenuto;
    offri(QStringLiteral("/files/Setup110.exe"), contenuto);
    const QString vecchio = TfrmDownloadSoftware::CartellaUpdate() + QStringLiteral("/Setup110.exe");
    QVERIFY(ScriviFile(vecchio, "download di ieri"));
    m_messaggi->accoda({mrYes, eseguire});

    TfrmDownloadSoftware finestra;
    finestra.Aggiorna(false);

    QCOMPARE(m_messaggi->testi(), (QStringList{domanda("1.10"), kCompletato}));
    QCOMPARE(m_messaggi->mostrati().at(1).tipo, mtConfirmation);
    QCOMPARE(m_server->richieste.size(), 2);
    const ServerFinto::Richiesta get = m_server->richieste.at(1);
    QCOMPARE(get.metodo, QByteArray("GET"));
    QCOMPARE(get.percorso, QByteArray("/files/Setup110.exe"));
    QCOMPARE(get.intestazioni.value("accept"), QByteArray("text/html, */*"));
    QCOMPARE(get.intestazioni.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(fileInUpdate(), QStringList{"Setup110.exe"});
    QVERIFY(LeggiFile(vecchio) == contenuto);
    QCOMPARE(finestra.pbProgress->value(), finestra.pbProgress->maximum());
    const QStringList avviati = m_processi->url + [this] {
        QStringList p;
        for (const auto &a : m_processi->avvii)
            p << a.programma;
        return p;
    }();
    if (eseguire == mrYes) {
        QCOMPARE(avviati.size(), 1);
        QVERIFY2(avviati.first().endsWith(QLatin1String("/Update/Setup110.exe")), qPrintable(avviati.first()));
    } else {
        QCOMPARE(avviati, QStringList());
    }
}

void TestDownloadSoftware::downloadFallito_data()
{
    QTest::addColumn<int>("stato");
    QTest::addColumn<bool>("stallo");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("404") << 404 << false << kErroreTrasferimento;
    QTest::newRow("500") << 500 << false << kErroreTrasferimento;
    QTest::newRow("server fermo") << 200 << true << QStringLiteral("Il Server non è raggiungibile.");
}

void TestDownloadSoftware::downloadFallito()
{
    QFETCH(int, stato);
    QFETCH(bool, stallo);
    QFETCH(QString, messaggio);
    if (stallo) {
        // A few bytes, then nothing: the wait is cut short for the test.
        ImpostazioniAggiornamenti().attesaTrasferimentoMs = 50;
        m_server->risposta = [this](const ServerFinto::Richiesta &r, QTcpSocket *s) {
            if (r.metodo == "POST") {
                ServerFinto::rispondi(s, 200, rispostaSoap(QString(), m_server->url(QStringLiteral("/Setup110.exe"))));
                return;
            }
            ServerFinto::intestazione(s, 200, 100000);
            s->write(QByteArray(1000, 'x'));
        };
    } else {
        offri(QStringLiteral("/Setup110.exe"), "<html><body>404 NOT FOUND</body></html>", stato);
    }
    m_messaggi->accoda(mrYes);

    TfrmDownloadSoftware finestra;
    finestra.Aggiorna(false);

    QCOMPARE(m_messaggi->mostrati().size(), 2);
    QCOMPARE(m_messaggi->testi().at(0), domanda("1.10"));
    QCOMPARE(m_messaggi->testi().at(1).section(QLatin1Char('\n'), 0, 0), messaggio);
    // Nothing half-written is left, not even under another name.
    QCOMPARE(fileInUpdate(), QStringList());
    QCOMPARE(m_processi->url.size() + m_processi->avvii.size(), 0);
}

void TestDownloadSoftware::annulla()
{
    TfrmDownloadSoftware finestra;
    m_server->risposta = [this, &finestra](const ServerFinto::Richiesta &r, QTcpSocket *s) {
        if (r.metodo == "POST") {
            ServerFinto::rispondi(s, 200, rispostaSoap(QString(), m_server->url(QStringLiteral("/Setup110.exe"))));
            return;
        }
        ServerFinto::intestazione(s, 200, 100000);
        s->write(QByteArray(1000, 'x'));
        QTimer::singleShot(0, &finestra, [&finestra] {
            QVERIFY(finestra.isVisible());
            QVERIFY(finestra.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QCOMPARE(finestra.windowTitle(), QStringLiteral("Aggiornamento Software"));
            finestra.btAnnulla->click();
        });
    };
    m_messaggi->accoda(mrYes);
    finestra.Aggiorna(false);

    QCOMPARE(m_messaggi->testi(), (QStringList{domanda("1.10"), QStringLiteral("Trasferimento interrotto")}));
    QVERIFY(!finestra.isVisible());
    QVERIFY(!finestra.TimerTimeout->isActive());
    QCOMPARE(fileInUpdate(), QStringList());
}

void TestDownloadSoftware::servizioNonRaggiungibile_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("nessun server") << "nessuno";
    QTest::newRow("servizio muto") << "muto";
    QTest::newRow("errore del servizio") << "errore";
    QTest::newRow("risposta non SOAP") << "html";
}

void TestDownloadSoftware::servizioNonRaggiungibile()
{
    QFETCH(QString, caso);
    if (caso == QLatin1String("nessuno")) {
        QTcpServer chiuso;
        QVERIFY(chiuso.listen(QHostAddress::LocalHost, 0));
        ImpostazioniAggiornamenti().indirizzo = QStringLiteral("https://127.0.0.1:%1/UsersServices/UsersServices.asmx")
                                                    .arg(chiuso.serverPort());
        chiuso.close();
    } else if (caso == QLatin1String("muto")) {
        // The call's limit is cut short for the test.
        ImpostazioniAggiornamenti().limiteChiamataMs = 50;
        m_server->risposta = [](const ServerFinto::Richiesta &, QTcpSocket *) {};
    } else if (caso == QLatin1String("errore")) {
        m_server->risposta = [](const ServerFinto::Richiesta &, QTcpSocket *s) {
            ServerFinto::rispondi(s, 500,
                                  "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                                  "envelope/\"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>"
                                  "Servizio sospeso</faultstring></soap:Fault></soap:Body></soap:Envelope>",
                                  "text/xml; charset=utf-8");
        };
    } else {
        m_server->risposta = [](const ServerFinto::Richiesta &, QTcpSocket *s) {
            ServerFinto::rispondi(s, 200, "<html><body>Pagina di benvenuto</body></html>");
        };
    }
    TfrmDownloadSoftware finestra;
    finestra.Aggiorna(false);
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->testi().first().section(QLatin1Char('\n'), 0, 0), kNessunaConnessione);
    if (caso == QLatin1String("errore"))
        QVERIFY(m_messaggi->testi().first().contains(QStringLiteral("Servizio sospeso")));

    m_messaggi->svuota();
    finestra.Aggiorna(true);
    QCOMPARE(m_messaggi->testi(), QStringList());
}

void TestDownloadSoftware::indirizzoDalFileIni()
{
    // Without settings of its own the check reads the service's address and
    // namespace from the edition's ini file.
    ImpostazioniAggiornamenti() = ImpostazioniAggiornamento();
    QCOMPARE(IndirizzoServizioAggiornamenti(), QStringLiteral("https://www.velmora.it/UsersServices/UsersServices.asmx"));
    {
        IniFile ini(TConfig::NomeFileIni());
        ini.scriviStringa(QStringLiteral("Aggiornamento"), QStringLiteral("Indirizzo"), m_server->url(QStringLiteral("/servizio.asmx")));
        ini.scriviStringa(QStringLiteral("Aggiornamento"), QStringLiteral("Namespace"), kSpazioNomi);
        QVERIFY(ini.salva());
    }
    m_server->risposta = [](const ServerFinto::Richiesta &, QTcpSocket *s) {
        ServerFinto::rispondi(s, 200, rispostaSoap(QStringLiteral("Servizio raggiunto"), QString()), "text/xml; charset=utf-8");
    };
    TfrmDownloadSoftware finestra;
    finestra.Aggiorna(false);
    QCOMPARE(m_server->richieste.size(), 1);
    QCOMPARE(m_server->richieste.first().percorso, QByteArray("/servizio.asmx"));
    QCOMPARE(m_server->richieste.first().intestazioni.value("soapaction"),
             '"' + (kSpazioNomi + QStringLiteral("UrlUpdateFile")).toUtf8() + '"');
    QCOMPARE(m_messaggi->testi(), QStringList{"Servizio raggiunto"});
}

QTEST_MAIN(TestDownloadSoftware)
#include "tst_downloadsoftware.moc"
