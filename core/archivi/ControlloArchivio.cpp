/*
 * Turns driver and file system failures into Italian sentences the user can act on, and runs the
 * two checks on an open archive. SpiegaErroreArchivio is the centre: it reduces the driver's error
 * to a primary SQLite code, lets the codes that speak for themselves decide, and otherwise chooses
 * by phase, asking the permission, disk and truncation probes for a cause. VerificaIntegrita and
 * VerificaScrittura report their failures through it. The probes look at the file by its path,
 * outside SQLite, and keep no state, so they also serve when no connection could be opened.
 */
#include "core/archivi/ControlloArchivio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {
QString nativo(const QString &percorso)
{
    return QDir::toNativeSeparators(percorso);
}

QString cartellaDi(const QString &percorso)
{
    return QFileInfo(percorso).absolutePath();
}

// The primary SQLite result code of a driver error (0 when there is none).
int codiceSqlite(const QSqlError &errore)
{
    // SQLite keeps the primary code in the low byte and the detail above it: 1032 (8 + 4 * 256)
    // becomes 8, SQLITE_READONLY, and 517 becomes 5, SQLITE_BUSY. Without the mask such extended
    // codes would miss the cases of SpiegaErroreArchivio. Text that is not a number counts as 0.
    bool ok = false;
    const int codice = errore.nativeErrorCode().toInt(&ok);
    return ok ? (codice & 0xff) : 0;
}

QString conTecnico(const QString &frase, const QSqlError &errore)
{
    const QString tecnico = errore.text().trimmed();
    return tecnico.isEmpty() ? frase : frase + QLatin1Char('\n') + tecnico;
}

bool nelGruppo(gid_t gruppo)
{
    // The effective group is tested apart because getgroups need not list it among the
    // supplementary ones.
    if (gruppo == getegid())
        return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> gruppi(static_cast<std::size_t>(n));
    // If this second call fails it returns -1, the loop does not run and the answer is no.
    const int letti = getgroups(n, gruppi.data());
    for (int i = 0; i < letti; ++i)
        if (gruppi[std::size_t(i)] == gruppo)
            return true;
    return false;
}

// Whether the permission bits grant this user the access, through the
// class the system applies (owner, group or others). The administrator's
// override is left aside on purpose: this only names a cause once a write
// has already been refused.
bool permessiConcedono(const QString &percorso, mode_t proprietario, mode_t gruppo, mode_t altri, bool *noto)
{
    struct stat st{};
    *noto = ::stat(QFile::encodeName(percorso).constData(), &st) == 0;
    // Without a status there is no verdict: true, with noto false, keeps the callers from naming a
    // cause they could not check.
    if (!*noto)
        return true;
    // The first class that matches decides alone: with mode 0466 the owner is refused writing
    // although group and others have it. Comparing with the whole mask demands every bit asked
    // for, which matters for folders, where two are.
    if (st.st_uid == geteuid())
        return (st.st_mode & proprietario) == proprietario;
    if (nelGruppo(st.st_gid))
        return (st.st_mode & gruppo) == gruppo;
    return (st.st_mode & altri) == altri;
}

bool scrivibile(const QString &file, bool *noto)
{
    return permessiConcedono(file, S_IWUSR, S_IWGRP, S_IWOTH, noto);
}

bool cartellaScrivibile(const QString &cartella, bool *noto)
{
    // Creating a file in a folder, as SQLite does with its journal, takes both the write and the
    // search (x) permission.
    return permessiConcedono(cartella, S_IWUSR | S_IXUSR, S_IWGRP | S_IXGRP, S_IWOTH | S_IXOTH, noto);
}

bool leggibile(const QString &file, bool *noto)
{
    return permessiConcedono(file, S_IRUSR, S_IRGRP, S_IROTH, noto);
}

bool discoDiSolaLettura(const QString &percorso)
{
    struct statvfs sv{};
    // A failed statvfs counts as not read-only, so no cause is named without proof.
    return ::statvfs(QFile::encodeName(percorso).constData(), &sv) == 0 && (sv.f_flag & ST_RDONLY);
}

QString fraseOccupato(const QString &percorso)
{
    return QStringLiteral("L'archivio \"%1\" è bloccato da un'altra postazione che lo sta usando: riprovare più tardi.")
        .arg(nativo(percorso));
}

QString fraseDanneggiato(const QString &percorso)
{
    return FileArchivioTroncato(percorso)
        ? QStringLiteral("L'archivio \"%1\" è danneggiato: il file è troncato, più corto di quanto dichiara la sua intestazione.")
              .arg(nativo(percorso))
        : QStringLiteral("L'archivio \"%1\" è danneggiato: il contenuto del file non è leggibile.").arg(nativo(percorso));
}

QString fraseSolaLettura(const QString &percorso)
{
    return QStringLiteral("L'archivio \"%1\" è di sola lettura: %2.").arg(nativo(percorso), CausaSolaLettura(percorso));
}
}

QString CausaSolaLettura(const QString &percorso)
{
    // The causes go from the file outwards: its own permission, its folder's, then the disk. The
    // first one found is told, and the last sentence is for a refusal that none of them explains.
    bool noto = false;
    if (!scrivibile(percorso, &noto) && noto)
        return QStringLiteral("il file non ha il permesso di scrittura");
    const QString cartella = cartellaDi(percorso);
    if (!cartellaScrivibile(cartella, &noto) && noto)
        return QStringLiteral("la cartella \"%1\" non ha il permesso di scrittura, che serve per il file "
                              "temporaneo delle modifiche")
            .arg(nativo(cartella));
    // For a file that does not exist the folder stands in, since statvfs needs an existing path.
    if (discoDiSolaLettura(QFileInfo::exists(percorso) ? percorso : cartella))
        return QStringLiteral("il disco o la condivisione che lo contiene è di sola lettura");
    return QStringLiteral("il sistema non ne consente la modifica");
}

bool FileArchivioTroncato(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 dimensione = f.size();
    const QByteArray h = f.read(100);
    // The explicit length takes in the closing zero byte, which is part of the 16-byte signature.
    static const QByteArray firma("SQLite format 3\0", 16);
    if (!h.startsWith(firma))
        return false;
    // The signature is there but the 100-byte header is not complete: the cut fell inside it.
    if (h.size() < 100)
        return true;
    const auto *b = reinterpret_cast<const uchar *>(h.constData());
    // Header numbers are big-endian. The page size has two bytes, too few for 65536, which is
    // therefore stored as 1.
    quint32 pagina = qFromBigEndian<quint16>(b + 16);
    if (pagina == 1)
        pagina = 65536;
    if (pagina < 512 || (pagina & (pagina - 1)) != 0)
        return false;  // not a header that says anything reliable
    // A database is made of whole pages: with pages of 4096 bytes, a file of 10000 leaves 1808
    // over and was cut inside a page.
    if (dimensione % pagina != 0)
        return true;
    // The page count in the header holds only when the "valid for" counter
    // matches the change counter (files written by any recent SQLite).
    const quint32 pagine = qFromBigEndian<quint32>(b + 28);
    // A header that declares 10 pages of 4096 bytes promises 40960: a file of 32768 is short, a
    // longer one is not. The product is made in 64 bits because 65536 pages of 65536 bytes already
    // exceed 32.
    return std::memcmp(b + 24, b + 92, 4) == 0 && pagine > 0 && quint64(pagine) * pagina > quint64(dimensione);
}

QString SpiegaArchivioEstraneo(const QString &percorso)
{
    // Truncation is asked first because a cut archive is the user's own file, damaged, not a
    // foreign one. An empty file has no signature, so it gets past this test to the next.
    if (FileArchivioTroncato(percorso))
        return fraseDanneggiato(percorso);
    if (QFileInfo(percorso).size() == 0)
        return QStringLiteral("Il file \"%1\" non è un archivio del programma: il file è vuoto.").arg(nativo(percorso));
    return QStringLiteral("Il file \"%1\" non è un archivio del programma.").arg(nativo(percorso));
}

QString SpiegaErroreArchivio(const QString &percorso, const QSqlError &errore, FaseArchivio fase)
{
    const QString file = nativo(percorso);
    const int codice = codiceSqlite(errore);
    // These codes name their cause by themselves, whatever was being done, so they are settled
    // before the phase is looked at.
    switch (codice) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return conTecnico(fraseOccupato(percorso), errore);
    case SQLITE_NOTADB:
        return conTecnico(FileArchivioTroncato(percorso) ? fraseDanneggiato(percorso)
                                                         : QStringLiteral("Il file \"%1\" non è un archivio del programma.").arg(file),
                          errore);
    case SQLITE_CORRUPT:
        return conTecnico(fraseDanneggiato(percorso), errore);
    case SQLITE_FULL:
        return conTecnico(QStringLiteral("Impossibile scrivere nell'archivio \"%1\": il disco è pieno.").arg(file), errore);
    default:
        break;
    }
    // The codes by which SQLite can report a refusal by the system. SQLITE_CANTOPEN is among them
    // because a journal that cannot be created is reported that way too.
    const bool negato = codice == SQLITE_READONLY || codice == SQLITE_CANTOPEN || codice == SQLITE_PERM
        || codice == SQLITE_AUTH;
    switch (fase) {
    case FaseArchivio::Creazione: {
        bool noto = false;
        // The file does not exist yet, so the folder and its disk are examined in its place.
        const QString cartella = cartellaDi(percorso);
        if (negato && !cartellaScrivibile(cartella, &noto) && noto)
            return conTecnico(QStringLiteral("Impossibile creare l'archivio \"%1\": la cartella \"%2\" non ha il permesso di scrittura.")
                                  .arg(file, nativo(cartella)),
                              errore);
        if (negato && discoDiSolaLettura(cartella))
            return conTecnico(QStringLiteral("Impossibile creare l'archivio \"%1\": il disco o la condivisione è di sola lettura.")
                                  .arg(file),
                              errore);
        return conTecnico(QStringLiteral("Impossibile creare l'archivio \"%1\".").arg(file), errore);
    }
    case FaseArchivio::Apertura: {
        bool noto = false;
        if (codice == SQLITE_CANTOPEN && !leggibile(percorso, &noto) && noto)
            return conTecnico(QStringLiteral("Impossibile aprire l'archivio \"%1\": il file non ha il permesso di lettura.").arg(file),
                              errore);
        return conTecnico(QStringLiteral("Impossibile aprire l'archivio \"%1\".").arg(file), errore);
    }
    case FaseArchivio::Lettura:
        // A cut file can fail its first read with a code other than the two handled above, so
        // truncation is checked here as well.
        if (FileArchivioTroncato(percorso))
            return conTecnico(fraseDanneggiato(percorso), errore);
        return conTecnico(QStringLiteral("Il file \"%1\" non è un archivio del programma o non è accessibile.").arg(file), errore);
    case FaseArchivio::Scrittura:
        if (negato)
            return conTecnico(fraseSolaLettura(percorso), errore);
        return conTecnico(QStringLiteral("Impossibile scrivere nell'archivio \"%1\".").arg(file), errore);
    }
    return conTecnico(QStringLiteral("Impossibile usare l'archivio \"%1\".").arg(file), errore);
}

bool VerificaIntegrita(QSqlDatabase &db, const QString &percorso, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Preparing any statement on the schema reads every definition in it.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
        if (errore)
            *errore = SpiegaErroreArchivio(percorso, q.lastError(), FaseArchivio::Lettura);
        return false;
    }
    q.finish();
    // One finding is enough to know; the file's other faults are for
    // whoever repairs it. Only this file: the temporary one is none of the
    // user's business.
    if (!q.exec(QStringLiteral("PRAGMA main.quick_check(1)"))) {
        if (errore)
            *errore = SpiegaErroreArchivio(percorso, q.lastError(), FaseArchivio::Lettura);
        return false;
    }
    // The check can also fail while it runs: next() then returns false with an error set, which is
    // told apart from a finding. No row and no error leaves the result empty, which is not "ok"
    // and counts as damage.
    const bool letto = q.next();
    if (!letto && q.lastError().isValid()) {
        if (errore)
            *errore = SpiegaErroreArchivio(percorso, q.lastError(), FaseArchivio::Lettura);
        return false;
    }
    const QString esito = letto ? q.value(0).toString().trimmed() : QString();
    q.finish();
    if (esito == QLatin1String("ok"))
        return true;
    // The finding, without the heading that names the schema ("*** in
    // database main ***"): the sentence names the file already.
    QString reperto;
    // Keeps the first line that is not a heading: from "*** in database main ***" followed by
    // "Page 3 is never used", the second.
    for (const QString &riga : esito.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (reperto.isEmpty() && !riga.trimmed().startsWith(QLatin1String("***")))
            reperto = riga.trimmed();
    if (errore)
        *errore = reperto.isEmpty() ? fraseDanneggiato(percorso) : fraseDanneggiato(percorso) + QLatin1Char('\n') + reperto;
    return false;
}

bool VerificaScrittura(QSqlDatabase &db, const QString &percorso, QString *errore)
{
    QSqlQuery q(db);
    // IMMEDIATE asks for the write lock now, so another workstation's lock shows up here, after
    // the connection's wait, and not at a later statement.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (errore)
            *errore = SpiegaErroreArchivio(percorso, q.lastError(), FaseArchivio::Scrittura);
        return false;
    }
    // The lock alone writes nothing (and succeeds on a file opened read-only):
    // the version is written back as it is, which dirties the first page and
    // makes SQLite open its journal beside the file.
    bool ok = q.exec(QStringLiteral("PRAGMA user_version")) && q.next();
    if (ok) {
        const int versione = q.value(0).toInt();
        q.finish();
        ok = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(versione));
    }
    // Copied before finish() and the ROLLBACK, since finish() clears the error of the query.
    const QSqlError motivo = q.lastError();
    q.finish();
    // Some failures end the transaction by themselves; a ROLLBACK with none
    // open only complains, harmlessly.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    if (!ok && errore)
        *errore = SpiegaErroreArchivio(percorso, motivo, FaseArchivio::Scrittura);
    return ok;
}
