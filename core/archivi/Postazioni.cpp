#include "core/archivi/Postazioni.h"
#include "core/avvio/Globali.h"
#include "platform/Orologio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFormatoAvvioPostazione = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QByteArray kEstensionePostazione = QByteArrayLiteral(".lck");
// Characters of one field of a presence file a message shows: a computer's
// name has at most 64, an account's 32.
constexpr qsizetype kLunghezzaCampoPostazione = 64;
// Characters of a presence file's name a message shows.
constexpr qsizetype kLunghezzaNomePostazione = 80;

QString cartellaPostazioni(const QString &cartellaArchivi)
{
    return cartellaArchivi + QLatin1Char('/') + NomeCartellaPostazioni();
}

QString testoErrno(int codice)
{
    return QString::fromLocal8Bit(std::strerror(codice));
}

// A descriptor closed with its owner.
class DescrittorePostazioni
{
public:
    explicit DescrittorePostazioni(int fd) : m_fd(fd) {}
    ~DescrittorePostazioni()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescrittorePostazioni(const DescrittorePostazioni &) = delete;
    DescrittorePostazioni &operator=(const DescrittorePostazioni &) = delete;
    int fd() const { return m_fd; }
    int rilascia()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Text that came from a file anyone may write, made fit for a message: one
// line of plain text, control and format characters (line breaks, escapes,
// direction overrides) gone, double quotes made single so that the quotes
// around it stay the message's own, at most massimo characters.
QString testoPostazioneFiltrato(const QString &testo, qsizetype massimo)
{
    QString pulito;
    pulito.reserve(testo.size());
    for (const char32_t c : testo.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            pulito += QLatin1Char(' ');
            continue;
        default:
            break;
        }
        if (c == U'"')
            pulito += QLatin1Char('\'');
        else
            pulito += QString::fromUcs4(&c, 1);
    }
    pulito = pulito.simplified();
    if (pulito.size() > massimo) {
        qsizetype taglio = massimo - 1;
        if (pulito.at(taglio).isLowSurrogate())
            --taglio;
        pulito = pulito.left(taglio) + QChar(0x2026);
    }
    return pulito;
}

// The path of a presence file for a message: its folder is the archive
// folder's own, its name is whatever was found there.
QString percorsoPostazionePerMessaggio(const QString &cartella, const QByteArray &nome)
{
    return QDir::toNativeSeparators(cartella) + QDir::separator()
        + testoPostazioneFiltrato(QFile::decodeName(nome), kLunghezzaNomePostazione);
}

// The folder "Postazioni" itself, never a link in its place: whatever is
// done in it (the files of programs that died removed, this program's
// written) stays in it. -1 with errno: ELOOP or ENOTDIR when something
// else has its name.
int apriCartellaPostazioni(const QString &cartella)
{
    return ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Why the folder "Postazioni" that could not be opened cannot be used, in
// Italian, with its path.
QString motivoCartellaPostazioni(const QString &cartella, int codice)
{
    const QString nome = QDir::toNativeSeparators(cartella);
    struct stat st;
    if (::lstat(QFile::encodeName(cartella).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return QStringLiteral("la cartella \"%1\" è un collegamento simbolico a un'altra cartella, non una cartella "
                              "vera")
            .arg(nome);
    if (codice == ENOTDIR || codice == ELOOP)
        return QStringLiteral("\"%1\" non è una cartella").arg(nome);
    return QStringLiteral("la cartella \"%1\" non è leggibile (%2)").arg(nome, testoErrno(codice));
}

enum class AperturaPostazione { Aperta, Assente, Estranea, Illeggibile };

// Opens a presence file of the folder for locking and reading, only when it
// is a regular file with no other name: never through a link, never another
// name of an archive, whose SQLite locks its closing would drop. The file
// is looked at first through a descriptor that opens nothing (O_PATH: its
// closing leaves the process's locks alone), then opened through that very
// descriptor, so that nothing can take its name in between.
AperturaPostazione apriFilePostazione(int cartella, const QByteArray &nome, int *fd, int *codice)
{
    *fd = -1;
    *codice = 0;
    const DescrittorePostazioni percorso(::openat(cartella, nome.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (percorso.fd() < 0) {
        *codice = errno;
        return *codice == ENOENT ? AperturaPostazione::Assente : AperturaPostazione::Illeggibile;
    }
    struct stat visto;
    if (::fstat(percorso.fd(), &visto) != 0) {
        *codice = errno;
        return AperturaPostazione::Illeggibile;
    }
    // A program writes its file under a name of its own and renames it:
    // one name, a regular file. (Some shared folders report no count of
    // names at all: only a second name is a sign.)
    if (!S_ISREG(visto.st_mode) || visto.st_nlink > 1)
        return AperturaPostazione::Estranea;
    // Read and write: over NFS an exclusive lock needs a file open for
    // writing. Another account's file may be open for reading only.
    const QByteArray tramite = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(percorso.fd());
    *fd = ::open(tramite.constData(), O_RDWR | O_CLOEXEC);
    if (*fd < 0 && errno == EACCES)
        *fd = ::open(tramite.constData(), O_RDONLY | O_CLOEXEC);
    // Without /proc the file could only be opened by its name again, and
    // what stands there by then may be an archive whose locks its closing
    // would drop: the file is then one that cannot be read, named as such.
    if (*fd < 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        *codice = ENOENT;
        return AperturaPostazione::Illeggibile;
    }
    if (*fd < 0) {
        *codice = errno;
        return *codice == ENOENT ? AperturaPostazione::Assente : AperturaPostazione::Illeggibile;
    }
    return AperturaPostazione::Aperta;
}

// The lock of a presence file is taken without waiting: EWOULDBLOCK means
// its program holds it. Estranea: not a presence file at all (a link, a
// folder, a second name of another file), which counts for nothing and is
// left where it is.
enum class StatoPostazione { Viva, Morta, Estranea, Illeggibile };

struct EsamePostazione {
    StatoPostazione stato = StatoPostazione::Illeggibile;
    int codice = 0;    // errno, when Illeggibile
    QByteArray testo;  // the file's text, when Viva and asked for
};

EsamePostazione esaminaPostazione(int cartella, const QByteArray &nome, bool rimuoviSeMorta, bool leggi)
{
    EsamePostazione esame;
    int fd = -1;
    switch (apriFilePostazione(cartella, nome, &fd, &esame.codice)) {
    case AperturaPostazione::Aperta:
        break;
    case AperturaPostazione::Assente:
        esame.stato = StatoPostazione::Morta;
        return esame;
    case AperturaPostazione::Estranea:
        esame.stato = StatoPostazione::Estranea;
        return esame;
    case AperturaPostazione::Illeggibile:
        return esame;
    }
    const DescrittorePostazioni file(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        esame.stato = StatoPostazione::Morta;
        // Removed while locked: no program can be taking it over meanwhile,
        // since a program locks its file before giving it its name. Only
        // while the name is still this file's.
        struct stat aperto, nominato;
        if (rimuoviSeMorta && ::fstat(fd, &aperto) == 0
            && ::fstatat(cartella, nome.constData(), &nominato, AT_SYMLINK_NOFOLLOW) == 0
            && aperto.st_dev == nominato.st_dev && aperto.st_ino == nominato.st_ino)
            ::unlinkat(cartella, nome.constData(), 0);
        ::flock(fd, LOCK_UN);
        return esame;
    }
    if (errno != EWOULDBLOCK) {
        esame.codice = errno;
        return esame;
    }
    esame.stato = StatoPostazione::Viva;
    if (leggi) {
        esame.testo.resize(64 * 1024);
        const ssize_t letti = ::pread(fd, esame.testo.data(), size_t(esame.testo.size()), 0);
        esame.testo.truncate(letti > 0 ? qsizetype(letti) : 0);
    }
    return esame;
}

Postazione leggiPostazione(const QByteArray &testo)
{
    Postazione p;
    const QJsonObject o = QJsonDocument::fromJson(testo).object();
    const auto campo = [&o](const char *nome) {
        return testoPostazioneFiltrato(o.value(QLatin1String(nome)).toString(), kLunghezzaCampoPostazione);
    };
    p.computer = campo("computer");
    p.utente = campo("utente");
    p.programma = campo("programma");
    p.processo = qint64(o.value(QStringLiteral("processo")).toDouble());
    p.avvio = QDateTime::fromString(o.value(QStringLiteral("avvio")).toString(), kFormatoAvvioPostazione);
    return p;
}

// The id is a presence file's name without its extension, and nothing that
// could name a file elsewhere.
bool idPostazioneValido(const QString &id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.startsWith(QLatin1Char('.'))
        && !id.contains(QChar(0));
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
    const QString inUso = QStringLiteral("Impossibile segnalare agli altri programmi che gli archivi della cartella "
                                         "\"%1\" sono in uso")
                              .arg(QDir::toNativeSeparators(cartellaArchivi));
    const auto fallisce = [&](const QString &causa) {
        if (errore)
            *errore = inUso + QStringLiteral(": controllare di avere i diritti di scrittura sulla cartella.")
                + QLatin1Char('\n') + causa;
        return false;
    };
    int aperta = apriCartellaPostazioni(cartella);
    if (aperta < 0 && errno == ENOENT) {
        if (::mkdir(QFile::encodeName(cartella).constData(), 0777) != 0 && errno != EEXIST)
            return fallisce(QDir::toNativeSeparators(cartella) + QStringLiteral(": ") + testoErrno(errno));
        aperta = apriCartellaPostazioni(cartella);
    }
    if (aperta < 0) {
        const int codice = errno;
        if (codice != ELOOP && codice != ENOTDIR)
            return fallisce(QDir::toNativeSeparators(cartella) + QStringLiteral(": ") + testoErrno(codice));
        // Another folder's files are not this program's to write or remove.
        if (errore)
            *errore = inUso + QStringLiteral(": ") + motivoCartellaPostazioni(cartella, codice)
                + QStringLiteral(". Il programma registra la propria presenza soltanto in una cartella \"%1\" vera, "
                                 "dentro la cartella degli archivi: eliminare \"%1\" (il programma la creerà di "
                                 "nuovo) e avviare di nuovo il programma.")
                      .arg(NomeCartellaPostazioni());
        return false;
    }
    DescrittorePostazioni dir(aperta);
    const QByteArray finale = QFile::encodeName(m_id) + kEstensionePostazione;
    // Written and locked under a name nobody looks at, then named: a file
    // with its final name is always locked while its program runs. Created
    // here and now, never a file that something else put under that name.
    const QByteArray provvisorio = '.' + QFile::encodeName(m_id) + QByteArrayLiteral(".tmp");
    const int modi = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(dir.fd(), provvisorio.constData(), modi, 0644);
    if (fd < 0 && errno == EEXIST && ::unlinkat(dir.fd(), provvisorio.constData(), 0) == 0)
        fd = ::openat(dir.fd(), provvisorio.constData(), modi, 0644);
    if (fd < 0)
        return fallisce(percorsoPostazionePerMessaggio(cartella, provvisorio) + QStringLiteral(": ") + testoErrno(errno));
    const QJsonObject o{
        {QStringLiteral("computer"), QSysInfo::machineHostName()},
        {QStringLiteral("utente"), UtenteDelSistema()},
        {QStringLiteral("programma"), NomeVariante()},
        {QStringLiteral("processo"), double(QCoreApplication::applicationPid())},
        {QStringLiteral("avvio"), Adesso().toString(kFormatoAvvioPostazione)},
    };
    const QByteArray testo = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, testo.constData(), size_t(testo.size())) != testo.size()
        || ::renameat(dir.fd(), provvisorio.constData(), dir.fd(), finale.constData()) != 0) {
        const QString causa = testoErrno(errno);
        ::unlinkat(dir.fd(), provvisorio.constData(), 0);
        ::close(fd);
        return fallisce(percorsoPostazionePerMessaggio(cartella, finale) + QStringLiteral(": ") + causa);
    }
    m_descrittore = fd;
    m_descrittoreCartella = dir.rilascia();
    m_nomeFile = finale;
    m_cartella = cartellaArchivi;
    return true;
}

void PresenzaProgramma::ritira()
{
    if (m_descrittore < 0)
        return;
    // Removed before the lock goes: whoever looks meanwhile finds it alive.
    // From the folder it was written in, whatever has taken that folder's
    // name since.
    ::unlinkat(m_descrittoreCartella, m_nomeFile.constData(), 0);
    ::close(m_descrittore);
    ::close(m_descrittoreCartella);
    m_descrittore = -1;
    m_descrittoreCartella = -1;
    m_nomeFile.clear();
    m_cartella.clear();
}

QList<Postazione> PostazioniCollegate(const QString &cartellaArchivi, const QString &escluso)
{
    QList<Postazione> vive;
    const QString cartella = cartellaPostazioni(cartellaArchivi);
    const DescrittorePostazioni dir(apriCartellaPostazioni(cartella));
    if (dir.fd() < 0) {
        const int codice = errno;
        // No program has ever registered here.
        if (codice == ENOENT)
            return vive;
        Postazione p;
        p.file = cartella;
        p.problema = motivoCartellaPostazioni(cartella, codice)
            + QStringLiteral(": non è possibile sapere quali programmi usano gli archivi");
        vive.append(p);
        return vive;
    }
    // The names first, read through a descriptor of their own; each file is
    // then opened from the folder as it was opened.
    QList<QByteArray> nomi;
    if (DIR *elenco = ::fdopendir(::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *voce = ::readdir(elenco)) {
            const QByteArray nome(voce->d_name);
            if (nome.startsWith('.') || !nome.endsWith(kEstensionePostazione))
                continue;
            if (!escluso.isEmpty() && nome == QFile::encodeName(escluso) + kEstensionePostazione)
                continue;
            nomi << nome;
        }
        ::closedir(elenco);
    }
    std::sort(nomi.begin(), nomi.end());
    for (const QByteArray &nome : std::as_const(nomi)) {
        const EsamePostazione esame = esaminaPostazione(dir.fd(), nome, true, true);
        if (esame.stato == StatoPostazione::Morta || esame.stato == StatoPostazione::Estranea)
            continue;
        Postazione p = esame.stato == StatoPostazione::Viva ? leggiPostazione(esame.testo) : Postazione();
        p.id = QFile::decodeName(nome.chopped(kEstensionePostazione.size()));
        p.file = percorsoPostazionePerMessaggio(cartella, nome);
        if (esame.stato == StatoPostazione::Illeggibile)
            p.problema = QStringLiteral("file \"%1\": non è possibile leggerlo né sapere se lo tiene aperto un "
                                        "programma (%2); se nessun programma usa gli archivi, eliminarlo")
                             .arg(p.file, testoErrno(esame.codice));
        vive.append(p);
    }
    std::stable_sort(vive.begin(), vive.end(), [](const Postazione &a, const Postazione &b) { return a.avvio < b.avvio; });
    return vive;
}

bool PostazioneViva(const QString &cartellaArchivi, const QString &id)
{
    if (!idPostazioneValido(id))
        return false;
    const DescrittorePostazioni dir(apriCartellaPostazioni(cartellaPostazioni(cartellaArchivi)));
    // A folder that is there but cannot be used hides whether the program
    // runs.
    if (dir.fd() < 0)
        return errno != ENOENT;
    const StatoPostazione stato = esaminaPostazione(dir.fd(), QFile::encodeName(id) + kEstensionePostazione, false, false).stato;
    return stato == StatoPostazione::Viva || stato == StatoPostazione::Illeggibile;
}

QString DescriviPostazioni(const QList<Postazione> &postazioni)
{
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QStringList righe;
    for (const Postazione &p : postazioni) {
        if (!p.problema.isEmpty()) {
            righe << QStringLiteral("- ") + p.problema;
            continue;
        }
        QStringList dettagli;
        if (!p.programma.isEmpty())
            dettagli << p.programma;
        if (p.avvio.isValid())
            dettagli << QStringLiteral("aperto il %1 alle %2")
                            .arg(italiano.toString(p.avvio.date(), QStringLiteral("dd/MM/yyyy")),
                                 italiano.toString(p.avvio.time(), QStringLiteral("HH:mm")));
        QString riga;
        if (p.computer.isEmpty() && p.utente.isEmpty()) {
            // Held by a program that does not say who it is: the file is
            // all there is to go on.
            riga = QStringLiteral("- file \"%1\": in uso da un programma che non indica computer e utente").arg(p.file);
        } else {
            riga = QStringLiteral("- computer \"%1\", utente \"%2\"")
                       .arg(p.computer.isEmpty() ? QStringLiteral("?") : p.computer,
                            p.utente.isEmpty() ? QStringLiteral("?") : p.utente);
            if (p.computer.isEmpty() || p.utente.isEmpty())
                dettagli << QStringLiteral("file \"%1\"").arg(p.file);
        }
        if (!dettagli.isEmpty())
            riga += QStringLiteral(" (") + dettagli.join(QStringLiteral(", ")) + QLatin1Char(')');
        righe << riga;
    }
    return righe.join(QLatin1Char('\n'));
}
