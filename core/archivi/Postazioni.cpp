#include "core/archivi/Postazioni.h"
#include "core/avvio/Globali.h"
#include "platform/Orologio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kFormatoAvvioPostazione = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kEstensionePostazione = QStringLiteral(".lck");

QString cartellaPostazioni(const QString &cartellaArchivi)
{
    return cartellaArchivi + QLatin1Char('/') + NomeCartellaPostazioni();
}

} // namespace

QString UtenteDelSistema()
{
    QString utente = qEnvironmentVariable("USER");
    if (utente.isEmpty())
        utente = qEnvironmentVariable("LOGNAME");
    if (utente.isEmpty())
        if (const passwd *pw = ::getpwuid(::getuid()))
            utente = QString::fromLocal8Bit(pw->pw_name);
    return utente;
}

namespace {

// The lock of a presence file is taken without waiting: EWOULDBLOCK means
// its program holds it.
enum class StatoPostazione { Viva, Morta, Illeggibile };

StatoPostazione statoPostazione(const QString &percorso, bool rimuoviSeMorta)
{
    // Read and write: over NFS an exclusive lock needs a file open for
    // writing.
    int fd = ::open(QFile::encodeName(percorso).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? StatoPostazione::Morta : StatoPostazione::Illeggibile;
    StatoPostazione stato = StatoPostazione::Illeggibile;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        stato = StatoPostazione::Morta;
        // Removed while locked: no program can be taking it over meanwhile,
        // since a program locks its file before giving it its name.
        if (rimuoviSeMorta)
            ::unlink(QFile::encodeName(percorso).constData());
        ::flock(fd, LOCK_UN);
    } else if (errno == EWOULDBLOCK) {
        stato = StatoPostazione::Viva;
    }
    ::close(fd);
    return stato;
}

Postazione leggiPostazione(const QFileInfo &file)
{
    Postazione p;
    p.id = file.completeBaseName();
    QFile f(file.absoluteFilePath());
    if (f.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(f.read(64 * 1024)).object();
        p.computer = o.value(QStringLiteral("computer")).toString();
        p.utente = o.value(QStringLiteral("utente")).toString();
        p.programma = o.value(QStringLiteral("programma")).toString();
        p.processo = qint64(o.value(QStringLiteral("processo")).toDouble());
        p.avvio = QDateTime::fromString(o.value(QStringLiteral("avvio")).toString(), kFormatoAvvioPostazione);
    }
    return p;
}

} // namespace

QString NomeCartellaPostazioni()
{
    return QStringLiteral("Postazioni");
}

PresenzaProgramma::PresenzaProgramma()
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

PresenzaProgramma::~PresenzaProgramma()
{
    ritira();
}

bool PresenzaProgramma::registra(const QString &cartellaArchivi, QString *errore)
{
    ritira();
    const QString cartella = cartellaPostazioni(cartellaArchivi);
    const auto fallisce = [&](const QString &causa) {
        if (errore)
            *errore = QStringLiteral("Impossibile segnalare agli altri programmi che gli archivi della cartella \"%1\" "
                                     "sono in uso: controllare di avere i diritti di scrittura sulla cartella.")
                          .arg(QDir::toNativeSeparators(cartellaArchivi))
                + QLatin1Char('\n') + causa;
        return false;
    };
    if (!QFileInfo(cartella).isDir() && !QDir().mkpath(cartella))
        return fallisce(QDir::toNativeSeparators(cartella));
    const QString finale = cartella + QLatin1Char('/') + m_id + kEstensionePostazione;
    // Written and locked under a name nobody looks at, then named: a file
    // with its final name is always locked while its program runs.
    const QString provvisorio = cartella + QLatin1Char('/') + QLatin1Char('.') + m_id + QStringLiteral(".tmp");
    const int fd = ::open(QFile::encodeName(provvisorio).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fallisce(QDir::toNativeSeparators(provvisorio) + QStringLiteral(": ")
                        + QString::fromLocal8Bit(std::strerror(errno)));
    const QJsonObject o{
        {QStringLiteral("computer"), QSysInfo::machineHostName()},
        {QStringLiteral("utente"), UtenteDelSistema()},
        {QStringLiteral("programma"), NomeVariante()},
        {QStringLiteral("processo"), double(QCoreApplication::applicationPid())},
        {QStringLiteral("avvio"), Adesso().toString(kFormatoAvvioPostazione)},
    };
    const QByteArray testo = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, testo.constData(), size_t(testo.size())) != testo.size()
        || ::rename(QFile::encodeName(provvisorio).constData(), QFile::encodeName(finale).constData()) != 0) {
        const QString causa = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(QFile::encodeName(provvisorio).constData());
        ::close(fd);
        return fallisce(QDir::toNativeSeparators(finale) + QStringLiteral(": ") + causa);
    }
    m_descrittore = fd;
    m_cartella = cartellaArchivi;
    m_file = finale;
    return true;
}

void PresenzaProgramma::ritira()
{
    if (m_descrittore < 0)
        return;
    // Removed before the lock goes: whoever looks meanwhile finds it alive.
    ::unlink(QFile::encodeName(m_file).constData());
    ::close(m_descrittore);
    m_descrittore = -1;
    m_cartella.clear();
    m_file.clear();
}

QList<Postazione> PostazioniCollegate(const QString &cartellaArchivi, const QString &escluso)
{
    QList<Postazione> vive;
    const QDir dir(cartellaPostazioni(cartellaArchivi));
    const QFileInfoList file = dir.entryInfoList({QLatin1Char('*') + kEstensionePostazione}, QDir::Files, QDir::Name);
    for (const QFileInfo &f : file) {
        if (f.completeBaseName() == escluso)
            continue;
        // A file that cannot even be opened is counted: better to wait for
        // a program that may be there than to pull the archives from under it.
        if (statoPostazione(f.absoluteFilePath(), true) == StatoPostazione::Morta)
            continue;
        vive.append(leggiPostazione(f));
    }
    std::stable_sort(vive.begin(), vive.end(), [](const Postazione &a, const Postazione &b) { return a.avvio < b.avvio; });
    return vive;
}

bool PostazioneViva(const QString &cartellaArchivi, const QString &id)
{
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return false;
    return statoPostazione(cartellaPostazioni(cartellaArchivi) + QLatin1Char('/') + id + kEstensionePostazione, false)
        != StatoPostazione::Morta;
}

QString DescriviPostazioni(const QList<Postazione> &postazioni)
{
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QStringList righe;
    for (const Postazione &p : postazioni) {
        QString riga = QStringLiteral("- computer \"%1\", utente \"%2\"")
                           .arg(p.computer.isEmpty() ? QStringLiteral("?") : p.computer,
                                p.utente.isEmpty() ? QStringLiteral("?") : p.utente);
        QStringList dettagli;
        if (!p.programma.isEmpty())
            dettagli << p.programma;
        if (p.avvio.isValid())
            dettagli << QStringLiteral("aperto il %1 alle %2")
                            .arg(italiano.toString(p.avvio.date(), QStringLiteral("dd/MM/yyyy")),
                                 italiano.toString(p.avvio.time(), QStringLiteral("HH:mm")));
        if (!dettagli.isEmpty())
            riga += QStringLiteral(" (") + dettagli.join(QStringLiteral(", ")) + QLatin1Char(')');
        righe << riga;
    }
    return righe.join(QLatin1Char('\n'));
}
