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

bool ScriviBloccoAbbandonato(const QString &percorso)
{
    // The content of a real lock, with its process replaced by one beyond
    // the highest number the system gives out.
    QTemporaryDir dir;
    QByteArray contenuto;
    {
        QLockFile blocco(dir.filePath(QStringLiteral("modello.lck")));
        if (!blocco.tryLock(0))
            return false;
        QFile f(dir.filePath(QStringLiteral("modello.lck")));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        contenuto = f.readAll();
    }
    QFile massimo(QStringLiteral("/proc/sys/kernel/pid_max"));
    qint64 pid = 4194304;
    if (massimo.open(QIODevice::ReadOnly))
        pid = massimo.readAll().trimmed().toLongLong();
    const qsizetype fine = contenuto.indexOf('\n');
    if (fine < 0)
        return false;
    contenuto = QByteArray::number(pid + 1) + contenuto.mid(fine);
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenuto) == contenuto.size();
}

bool InvecchiaFile(const QString &percorso, qint64 secondi)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondi), QFileDevice::FileModificationTime);
}
