#include "ResiduiProva.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

bool CopiaCartella(const QString &da, const QString &a)
{
    const QDir base(da);
    if (!QDir().mkpath(a))
        return false;
    QDirIterator it(da, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString percorso = it.next();
        const QString destinazione = a + QLatin1Char('/') + base.relativeFilePath(percorso);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(destinazione))
                return false;
        } else if (!QDir().mkpath(QFileInfo(destinazione).absolutePath()) || !QFile::copy(percorso, destinazione)) {
            return false;
        }
    }
    return true;
}

namespace {
// The lines of a real lock as QLockFile writes them: the process, the
// program, the machine, then what Qt adds of its own.
QList<QByteArray> righeBloccoVero()
{
    QTemporaryDir dir;
    QLockFile blocco(dir.filePath(QStringLiteral("modello.lck")));
    if (!blocco.tryLock(0))
        return {};
    QFile f(dir.filePath(QStringLiteral("modello.lck")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().split('\n');
}

// A process number beyond the highest the system gives out.
QByteArray processoInesistente()
{
    QFile massimo(QStringLiteral("/proc/sys/kernel/pid_max"));
    qint64 pid = 4194304;
    if (massimo.open(QIODevice::ReadOnly))
        pid = massimo.readAll().trimmed().toLongLong();
    return QByteArray::number(pid + 1);
}

bool scriviRighe(const QString &percorso, const QList<QByteArray> &righe)
{
    const QByteArray contenuto = righe.join('\n');
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenuto) == contenuto.size();
}
} // namespace

bool ScriviBloccoAbbandonato(const QString &percorso)
{
    QList<QByteArray> righe = righeBloccoVero();
    if (righe.size() < 3)
        return false;
    righe[0] = processoInesistente();
    return scriviRighe(percorso, righe);
}

bool ScriviBloccoDiAltraMacchina(const QString &percorso)
{
    QList<QByteArray> righe = righeBloccoVero();
    if (righe.size() < 3)
        return false;
    // A process that does not exist here: taken for this machine's, the lock
    // would look abandoned.
    righe[0] = processoInesistente();
    righe[2] = "altra-postazione";
    // Whatever identifies the machine beyond its name is another's too.
    for (qsizetype i = 3; i < righe.size(); ++i)
        if (!righe[i].isEmpty())
            righe[i] = QByteArray(righe[i].size(), 'f');
    return scriviRighe(percorso, righe);
}

bool InvecchiaFile(const QString &percorso, qint64 secondi)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondi), QFileDevice::FileModificationTime);
}
