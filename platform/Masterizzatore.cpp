/*
 * Writes discs by running the xorriso program and reading its text output, and offers a scripted
 * writer that follows the same interface without a process. The calls build on each other:
 * selezionaUnita sets the device, preparaImmagine sets the file and its name and measures the
 * image, and avviaScrittura uses all three. The first two block until xorriso ends, through
 * esegui. The write runs on in m_processo, where leggiUscita turns output into progress and
 * terminato reports the end. CreaMasterizzatore chooses the writer through a replaceable factory.
 */
#include "platform/Masterizzatore.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {

const QString kProgramma = QStringLiteral("xorriso");
// Long enough for a drive to spin a disc up and read it.
const int kAttesaComandoMs = 60000;

// A local static is built at the first call, so it is ready whichever function asks for it first.
// Returning a reference lets one function replace the maker that the other reads.
std::function<std::unique_ptr<Masterizzatore>()> &fabbricaMasterizzatore()
{
    static std::function<std::unique_ptr<Masterizzatore>()> f;
    return f;
}

// Keeps only the message of the lines with a failing severity: "libburn : SORRY : No disc" gives
// "No disc", while a NOTE or UPDATE line gives nothing. Several messages are joined by line
// breaks, and an empty result means that none was found.
QString righeDiErrore(const QString &uscita)
{
    static const QRegularExpression re(QStringLiteral("^(?:xorriso|libburn|libisofs) : (?:FAILURE|SORRY|FATAL|ABORT) : (.*)$"),
                                       QRegularExpression::MultilineOption);
    QStringList righe;
    auto it = re.globalMatch(uscita);
    while (it.hasNext())
        righe << it.next().captured(1).trimmed();
    return righe.join(QLatin1Char('\n'));
}

} // namespace

// ---- xorriso ------------------------------------------------------------------

MasterizzatoreXorriso::MasterizzatoreXorriso(const QString &unicaUnita, QObject *parent)
    : Masterizzatore(parent), m_unicaUnita(unicaUnita)
{
}

MasterizzatoreXorriso::~MasterizzatoreXorriso()
{
    if (m_processo && m_processo->state() != QProcess::NotRunning) {
        // Without this, the waits below could deliver the process's end to terminato and emit
        // signals from an object being destroyed.
        m_processo->disconnect(this);
        m_processo->terminate();
        // Polite termination gets ten seconds before the kill, so destroying the object during a
        // write can block the caller for a while.
        if (!m_processo->waitForFinished(10000)) {
            m_processo->kill();
            m_processo->waitForFinished(3000);
        }
    }
}

// Blocks the caller until xorriso ends or the time runs out. uscita must not be null, errore may
// be. uscita is also filled when the program ends with a bad exit code, so callers can still read
// what it said; it is left alone when the program does not start or does not answer.
bool MasterizzatoreXorriso::esegui(const QStringList &argomenti, QString *uscita, QString *errore)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kProgramma, argomenti);
    if (!p.waitForStarted(10000)) {
        if (errore)
            *errore = QStringLiteral("Impossibile avviare %1: %2").arg(kProgramma, p.errorString());
        return false;
    }
    // Ends the program's standard input, so it cannot sit waiting for something to be typed.
    p.closeWriteChannel();
    if (!p.waitForFinished(kAttesaComandoMs)) {
        p.kill();
        p.waitForFinished(3000);
        if (errore)
            *errore = QStringLiteral("%1 non ha risposto.").arg(kProgramma);
        return false;
    }
    *uscita = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (errore) {
            const QString motivo = righeDiErrore(*uscita);
            *errore = motivo.isEmpty() ? QStringLiteral("%1 è terminato con il codice %2.").arg(kProgramma).arg(p.exitCode())
                                       : motivo;
        }
        return false;
    }
    return true;
}

QList<UnitaMasterizzatore> MasterizzatoreXorriso::unitaScrivibili()
{
    if (!m_unicaUnita.isEmpty())
        return {{m_unicaUnita, m_unicaUnita}};
    QList<UnitaMasterizzatore> unita;
    QString uscita;
    // With no drive, or none the user may open, xorriso fails: no drive.
    if (!esegui({QStringLiteral("-devices")}, &uscita, nullptr))
        return unita;
    return unitaDaElenco(uscita);
}

QList<UnitaMasterizzatore> MasterizzatoreXorriso::unitaDaElenco(const QString &uscita)
{
    // 0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'
    // xorriso shows only the drives the user may open for writing.
    QList<UnitaMasterizzatore> unita;
    // The sample line above yields the device "/dev/sr0" and the description "HL-DT-ST DVDRAM
    // GH24NSD1 (/dev/sr0)".
    static const QRegularExpression re(
        QStringLiteral("-dev '([^']+)'\\s+\\S+\\s*:\\s*'([^']*)'\\s*'([^']*)'"));
    auto it = re.globalMatch(uscita);
    while (it.hasNext()) {
        const auto m = it.next();
        // The outer trim removes the joining space when the maker or the model is blank.
        const QString nome = (m.captured(2).trimmed() + QLatin1Char(' ') + m.captured(3).trimmed()).trimmed();
        unita.append({m.captured(1), QStringLiteral("%1 (%2)").arg(nome, m.captured(1))});
    }
    return unita;
}

// Works on text alone, and whatever the output does not mention keeps its default: no medium, no
// speeds, zero free blocks.
MasterizzatoreXorriso::Supporto MasterizzatoreXorriso::supportoDaUscita(const QString &uscita)
{
    Supporto r;
    // Media current: CD-R / DVD+RW / BD-R / stdio file, overwriteable
    static const QRegularExpression supporto(QStringLiteral("^Media current:\\s*(.*)$"), QRegularExpression::MultilineOption);
    const auto s = supporto.match(uscita);
    if (s.hasMatch()) {
        const QString tipo = s.captured(1).trimmed();
        // Only two families are told apart: a type starting with "CD" is a CD, and any other
        // medium present counts as DVD, including BD-R and a stdio file.
        if (tipo.startsWith(QLatin1String("CD"), Qt::CaseInsensitive))
            r.tipo = TipoSupporto::CD;
        else if (!tipo.isEmpty() && !tipo.startsWith(QLatin1String("is not"), Qt::CaseInsensitive)
                 && !tipo.startsWith(QLatin1String("none"), Qt::CaseInsensitive))
            r.tipo = TipoSupporto::DVD;
    }
    // Write speed  :   4234k ,   24.0xC   (and the limits "Write speed L"
    // and "H", already among them)
    static const QRegularExpression velocita(QStringLiteral("^Write speed\\s*[LH]?\\s*:\\s*([0-9.]+)k"),
                                             QRegularExpression::MultilineOption);
    auto it = velocita.globalMatch(uscita);
    while (it.hasNext()) {
        // Speeds are rounded to whole kB/s, so "4234k" gives 4234. Zero and repeated values are
        // dropped, because the limit lines repeat speeds already listed.
        const int v = int(std::lround(it.next().captured(1).toDouble()));
        if (v > 0 && !r.velocita.contains(v))
            r.velocita.append(v);
    }
    std::sort(r.velocita.begin(), r.velocita.end(), std::greater<int>());
    static const QRegularExpression spazio(QStringLiteral("^Media space\\s*:\\s*(\\d+)s"), QRegularExpression::MultilineOption);
    const auto l = spazio.match(uscita);
    if (l.hasMatch())
        r.liberi = l.captured(1).toLongLong();
    return r;
}

bool MasterizzatoreXorriso::selezionaUnita(const QString &dispositivo, QString *errore)
{
    // The device becomes current even if reading it fails; the old medium's data are cleared so
    // they cannot be taken for the new one's.
    m_dispositivo = dispositivo;
    m_tipo = TipoSupporto::Nessuno;
    m_velocita.clear();
    m_liberi = 0;
    QString uscita;
    const bool ok = esegui({QStringLiteral("-outdev"), dispositivo, QStringLiteral("-list_speeds"),
                            QStringLiteral("-tell_media_space"), QStringLiteral("-rollback_end")},
                           &uscita, errore);
    // Parsed whatever the outcome, since a failed run may still have described the medium. With no
    // output at all, the defaults come back.
    const Supporto s = supportoDaUscita(uscita);
    m_tipo = s.tipo;
    m_velocita = s.velocita;
    m_liberi = s.liberi;
    return ok;
}

// Shared by the size estimate and the write, so both describe the same image. It relies on the
// file and name stored by preparaImmagine.
QStringList MasterizzatoreXorriso::opzioniImmagine() const
{
    // Level 1 makes the ISO 9660 name the 8.3 form of the long one
    // ("ARCHIVIO.ZIP"); Joliet keeps the long name for Windows.
    return {QStringLiteral("-joliet"), QStringLiteral("on"), QStringLiteral("-compliance"),
            QStringLiteral("iso_9660_level=1"), QStringLiteral("-map"), m_file,
            QLatin1Char('/') + m_nomeSuDisco};
}

// Needs a device already chosen by selezionaUnita. The closing -rollback_end drops the pending
// changes, so only the size is computed and nothing is written.
qint64 MasterizzatoreXorriso::preparaImmagine(const QString &file, const QString &nomeSuDisco, QString *errore)
{
    // An absolute path still names the same file if the working directory changes before the write
    // starts.
    m_file = QFileInfo(file).absoluteFilePath();
    m_nomeSuDisco = nomeSuDisco;
    QString uscita;
    if (!esegui(QStringList{QStringLiteral("-outdev"), m_dispositivo} + opzioniImmagine()
                    + QStringList{QStringLiteral("-print_size"), QStringLiteral("-rollback_end")},
                &uscita, errore))
        return -1;
    static const QRegularExpression re(QStringLiteral("^Image size\\s*:\\s*(\\d+)s"), QRegularExpression::MultilineOption);
    const auto m = re.match(uscita);
    if (!m.hasMatch()) {
        if (errore)
            *errore = QStringLiteral("%1 non ha indicato la dimensione dell'immagine.").arg(kProgramma);
        return -1;
    }
    return m.captured(1).toLongLong();
}

// Waits only for the process to start. A false return is the whole answer, with no
// scritturaTerminata after it; after a true one, the end is reported by terminato.
bool MasterizzatoreXorriso::avviaScrittura(int velocita, QString *errore)
{
    if (inScrittura()) {
        if (errore)
            *errore = QStringLiteral("Una masterizzazione è già in corso.");
        return false;
    }
    // Only a process that is no longer running can be left here, since the check above turned a
    // running one away.
    delete m_processo;
    m_processo = new QProcess(this);
    m_processo->setProcessChannelMode(QProcess::MergedChannels);
    m_resto.clear();
    m_ultimoErrore.clear();
    m_byteScritti = 0;
    m_chiusura = false;
    m_interrotto = false;
    connect(m_processo, &QProcess::readyRead, this, &MasterizzatoreXorriso::leggiUscita);
    connect(m_processo, &QProcess::finished, this, &MasterizzatoreXorriso::terminato);
    // A start that fails is told by the answer below alone: an end of the
    // write signalled from inside it would free the process under our feet
    // and report the failure twice.
    // The session is left open ("-close off") so that later backups can be
    // added to the same disc.
    const QStringList argomenti = QStringList{QStringLiteral("-report_about"), QStringLiteral("UPDATE"),
                                              QStringLiteral("-outdev"), m_dispositivo,
                                              QStringLiteral("-speed"),
                                              velocita > 0 ? QStringLiteral("%1k").arg(velocita) : QStringLiteral("0"),
                                              QStringLiteral("-close"), QStringLiteral("off")}
        + opzioniImmagine() + QStringList{QStringLiteral("-commit"), QStringLiteral("-end")};
    // A speed of 5540 is passed as "5540k", while zero or less is passed as "0", the drive's
    // highest.
    m_processo->start(kProgramma, argomenti);
    if (!m_processo->waitForStarted(10000)) {
        if (errore)
            *errore = QStringLiteral("Impossibile avviare %1: %2").arg(kProgramma, m_processo->errorString());
        // Clearing the pointer makes inScrittura false again, so another attempt can follow.
        m_processo->disconnect(this);
        m_processo->deleteLater();
        m_processo = nullptr;
        return false;
    }
    m_processo->closeWriteChannel();
    return true;
}

// Output arrives in pieces cut anywhere, so complete lines are consumed and the unfinished tail
// waits in m_resto for the next call.
void MasterizzatoreXorriso::leggiUscita()
{
    m_resto += m_processo->readAll();
    // Progress lines may end in "\r" as well as "\n".
    for (;;) {
        qsizetype fine = -1;
        for (qsizetype i = 0; i < m_resto.size(); ++i)
            if (m_resto[i] == '\n' || m_resto[i] == '\r') {
                fine = i;
                break;
            }
        if (fine < 0)
            break;
        // Decoding whole lines only keeps a multi-byte character intact when it was split between
        // two reads.
        const QString riga = QString::fromLocal8Bit(m_resto.left(fine)).trimmed();
        m_resto.remove(0, fine + 1);
        // A "\r\n" pair ends two lines, the second of them empty.
        if (riga.isEmpty())
            continue;
        // xorriso : UPDATE : Writing:      16384s   55.5%   fifo 100%  buf  50%
        static const QRegularExpression scrittura(QStringLiteral("Writing:\\s*(\\d+)s"));
        const auto m = scrittura.match(riga);
        if (m.hasMatch()) {
            // The sample line gives 16384 × 2048 = 33554432 bytes. Taking the maximum keeps the
            // count from going backwards during a write.
            m_byteScritti = std::max(m_byteScritti, m.captured(1).toLongLong() * kByteBlocco);
            continue;
        }
        // m_chiusura limits chiusuraTraccia to one emission per write, though several closing
        // messages may match.
        if (!m_chiusura && (riga.contains(QLatin1String("Closing track"), Qt::CaseInsensitive)
                            || riga.contains(QLatin1String("Fixating"), Qt::CaseInsensitive)
                            || riga.contains(QLatin1String("Closing session"), Qt::CaseInsensitive))) {
            m_chiusura = true;
            emit chiusuraTraccia();
            continue;
        }
        // Written to medium : 29504 sectors at LBA 32
        static const QRegularExpression scritti(QStringLiteral("^Written to medium\\s*:\\s*(\\d+) sectors"));
        const auto w = scritti.match(riga);
        if (w.hasMatch()) {
            // For the sample line this is 29504 × 2048 = 60424192 bytes, which raises the count if
            // the last progress line had stopped short of it.
            m_byteScritti = std::max(m_byteScritti, w.captured(1).toLongLong() * kByteBlocco);
            continue;
        }
        // Messages are only collected here. terminato shows them if the process ends badly without
        // having been interrupted; a successful exit ignores them.
        const QString errore = righeDiErrore(riga);
        if (!errore.isEmpty())
            m_ultimoErrore = m_ultimoErrore.isEmpty() ? errore : m_ultimoErrore + QLatin1Char('\n') + errore;
    }
}

void MasterizzatoreXorriso::terminato(int codice, QProcess::ExitStatus stato)
{
    if (!m_processo)
        return;
    // Picks up output still unread when the process ended, so a last error message is not lost.
    leggiUscita();
    if (!m_resto.isEmpty()) {
        // leggiUscita handles only terminated lines, so a final line without an ending is given
        // one.
        m_resto += '\n';
        leggiUscita();
    }
    QString errore;
    // Checked first because a terminated process also ends abnormally or with an error code, and
    // that would otherwise be shown as a failure. When no branch applies, errore stays empty,
    // which means success.
    if (m_interrotto)
        errore = QStringLiteral("Masterizzazione interrotta.");
    else if (stato != QProcess::NormalExit || codice != 0)
        errore = !m_ultimoErrore.isEmpty() ? m_ultimoErrore
            : m_processo->error() == QProcess::FailedToStart
            ? QStringLiteral("Impossibile avviare %1: %2").arg(kProgramma, m_processo->errorString())
            : QStringLiteral("%1 è terminato con il codice %2.").arg(kProgramma).arg(codice);
    m_processo->disconnect(this);
    // Deletion is deferred because this slot runs inside a signal of that very process.
    m_processo->deleteLater();
    m_processo = nullptr;
    // Emitted last, with the pointer already cleared, so a receiver may start another write at
    // once.
    emit scritturaTerminata(errore);
}

void MasterizzatoreXorriso::interrompi()
{
    if (!inScrittura())
        return;
    // Set before the request so that terminato, which runs later, can tell an interruption from a
    // failure.
    m_interrotto = true;
    // xorriso answers SIGTERM by telling the drive to stop and releasing it.
    m_processo->terminate();
}

bool MasterizzatoreXorriso::inScrittura() const
{
    return m_processo && m_processo->state() != QProcess::NotRunning;
}

// ---- stand-in ---------------------------------------------------------------

bool MasterizzatoreScriptato::selezionaUnita(const QString &dispositivo, QString *)
{
    selezionata = dispositivo;
    return true;
}

// Records the request before deciding the outcome, so tests can inspect it after a scripted
// failure too.
qint64 MasterizzatoreScriptato::preparaImmagine(const QString &file, const QString &nomeSuDisco, QString *errore)
{
    filePreparato = file;
    nomePreparato = nomeSuDisco;
    // A missing file is recorded as -1, which tells it apart from an empty one.
    byteFilePreparato = QFileInfo::exists(file) ? QFileInfo(file).size() : -1;
    if (!errorePreparazione.isEmpty()) {
        if (errore)
            *errore = errorePreparazione;
        return -1;
    }
    if (blocchiImmagine > 0)
        return blocchiImmagine;
    // Rounds up to whole blocks and adds 200 for the file system: 5000 bytes take 3 blocks, giving
    // 203. A missing or empty file gives 200.
    return (std::max<qint64>(byteFilePreparato, 0) + kByteBlocco - 1) / kByteBlocco + 200;
}

bool MasterizzatoreScriptato::avviaScrittura(int v, QString *errore)
{
    // The speed and the attempt are counted even when the scripted start then fails.
    velocitaRichiesta = v;
    ++avvii;
    if (!erroreAvvio.isEmpty()) {
        if (errore)
            *errore = erroreAvvio;
        return false;
    }
    m_inScrittura = true;
    m_byte = 0;
    return true;
}

void MasterizzatoreScriptato::interrompi()
{
    if (!m_inScrittura)
        return;
    interrotta = true;
    // The end is signalled before this call returns, whereas the xorriso writer signals it later,
    // when its process has ended.
    termina(QStringLiteral("Masterizzazione interrotta."));
}

void MasterizzatoreScriptato::termina(const QString &errore)
{
    // Lowered before the signal, so receivers already find inScrittura false, as with the xorriso
    // writer.
    m_inScrittura = false;
    emit scritturaTerminata(errore);
}

// ---- the backend in use -----------------------------------------------------

std::unique_ptr<Masterizzatore> CreaMasterizzatore()
{
    if (fabbricaMasterizzatore())
        return fabbricaMasterizzatore()();
    return std::make_unique<MasterizzatoreXorriso>();
}

// Affects only writers created afterwards; those already handed out stay as they are.
void ImpostaFabbricaMasterizzatore(std::function<std::unique_ptr<Masterizzatore>()> f)
{
    fabbricaMasterizzatore() = std::move(f);
}
