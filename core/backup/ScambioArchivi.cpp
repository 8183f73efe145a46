/*
 * Puts a backup's files in the place of the archives by renames, and finishes or undoes a swap
 * that was cut short. A JSON note in the archive folder records the files, the work folders and
 * the phase; completa, annulla and the two backup checks compare it with what is on disk to tell
 * how far each file got. At the next start RecuperaRipristinoInterrotto takes the lock, reads the
 * note, chooses to go on or back, tries the opening and removes the note. The note must outlive
 * the moves it describes, since without it the work folders count as leftovers and are deleted.
 */
#include "core/backup/ScambioArchivi.h"
#include "core/archivi/Archivio.h"
#include "core/backup/Ripristino.h"
#include "platform/Messaggi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Written in the note and compared when it is read: a note with another number, or with none (read
// as 0), is refused as a whole.
constexpr int kVersioneSegnoScambio = 1;

// A lock seen from another workstation cannot be checked against a running
// process; it is thought abandoned only after this long. While its owner
// lives, the system lock it keeps on the file stops the takeover anyway
// where the shared disk honours such locks.
constexpr int kScadenzaBloccoScambioMs = 10 * 60 * 1000;

// Holds the test's function. It is returned by reference so that ImpostaPassoScambio can replace
// it and passoScambioConsentito can call it; while it is empty, steps go ahead.
std::function<bool()> &passoScambioDiProva()
{
    static std::function<bool()> prima;
    return prima;
}

// False when a test wants this step to fail.
bool passoScambioConsentito()
{
    const auto &prima = passoScambioDiProva();
    return !prima || prima();
}

// A dangling link counts as present: it occupies the name.
bool presenteNelloScambio(const QString &percorso)
{
    const QFileInfo info(percorso);
    return info.exists() || info.isSymLink();
}

// One rename: atomic on one disk, which is why the work folders sit beside
// the archive folder. Never a copy, which a crash could leave half-done.
bool spostaNelloScambio(const QString &da, const QString &a, QString *errore)
{
    // A file of the backup may lie in subfolders its destination lacks: moving "a/b.jpg" needs the
    // folder "a" there first, and rename does not create it.
    const QString cartella = QFileInfo(a).absolutePath();
    if (!QFileInfo(cartella).isDir() && !QDir().mkpath(cartella)) {
        *errore = QStringLiteral("Impossibile creare la cartella \"%1\".").arg(QDir::toNativeSeparators(cartella));
        return false;
    }
    if (!passoScambioConsentito()) {
        *errore = QStringLiteral("Impossibile spostare \"%1\" in \"%2\".")
                      .arg(QDir::toNativeSeparators(da), QDir::toNativeSeparators(a));
        return false;
    }
    // On POSIX systems rename silently replaces an existing file, so the callers make sure the
    // destination name is free before they call this.
    if (std::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) != 0) {
        // Taken before the message is put together, because the calls that build it could change
        // errno.
        const QString causa = QString::fromLocal8Bit(std::strerror(errno));
        *errore = QStringLiteral("Impossibile spostare \"%1\" in \"%2\": %3")
                      .arg(QDir::toNativeSeparators(da), QDir::toNativeSeparators(a), causa);
        return false;
    }
    return true;
}

// True when the name is exactly that of one of the archives, with no folder before it.
// backupIntegro uses it to choose which files must also have the archive header.
bool archivioDelProgramma(const QString &nome)
{
    const QList<TipoArchivio> &tipi = TipiArchivio();
    return std::any_of(tipi.cbegin(), tipi.cend(), [&](TipoArchivio t) { return NomeFileArchivio(t) == nome; });
}

// Every journal name SQLite could leave beside the archives: each archive's name with each suffix,
// so three archives give nine names. annulla searches for them, and the reading of the note
// accepts no other journal.
QStringList diariPossibili()
{
    QStringList nomi;
    for (TipoArchivio t : TipiArchivio())
        for (const QString &s : SuffissiDiarioSqlite())
            nomi << NomeFileArchivio(t) + s;
    return nomi;
}

// The word for a phase in the note. LeggiSegnoRipristino compares against these same words, so
// writing and reading cannot drift apart; changing one makes notes already on disk unreadable.
QString testoFase(FaseScambio fase)
{
    switch (fase) {
    case FaseScambio::InCorso:
        return QStringLiteral("scambio");
    case FaseScambio::Apertura:
        return QStringLiteral("apertura");
    case FaseScambio::Annullamento:
        break;
    }
    return QStringLiteral("annullamento");
}

// Matches the names made from the two XXXXXX templates below. For a folder "Archivi" and the kind
// "ripristino", ".Archivi-ripristino-a1B2c3" matches and ".Archivi-ripristino-a1B2" does not,
// having four final characters instead of six. The folder's name is escaped because a "." in it
// would otherwise match any character.
QRegularExpression modelloCartellaLavoroScambio(const QString &cartellaArchivi, const QString &tipo)
{
    return QRegularExpression(QStringLiteral("^\\.%1-%2-[A-Za-z0-9]{6}$")
                                  .arg(QRegularExpression::escape(QFileInfo(cartellaArchivi).fileName()), tipo));
}

// Stricter than the check on zip entries, because these names are joined to folders as they are:
// an empty name, a backslash or a "." step is refused too. "a/b.jpg" passes, "a/./b.jpg" does not.
bool percorsoRelativoScambio(const QString &nome)
{
    return !nome.isEmpty() && MotivoVoceNonAmmessa(nome, false).isEmpty() && !nome.contains(QLatin1Char('\\'))
        && !nome.split(QLatin1Char('/')).contains(QStringLiteral("."));
}

} // namespace

// Recognises an archive from its first bytes, without opening it through SQLite, which could play
// back a journal lying beside it. A missing, unreadable or too short file gives false.
bool IntestazioneArchivioDelProgramma(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The SQLite header keeps the application id in the four bytes from offset 68, so 68 + 4 = 72
    // bytes are enough.
    const QByteArray testa = f.read(72);
    // The length 16 is given explicitly because the signature includes its final zero byte, which
    // a plain C string would drop.
    if (testa.size() < 72 || !testa.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    return qFromBigEndian<quint32>(testa.constData() + 68) == quint32(kOcupraApplicationId);
}

// SQLite finds these files by the archive's name plus the suffix. They have to move together with
// their archive, or the changes they hold would be lost or meet the wrong database.
const QStringList &SuffissiDiarioSqlite()
{
    static const QStringList suffissi{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffissi;
}

QString NomeSegnoRipristino()
{
    return QStringLiteral("RipristinoInCorso.json");
}

QString NomeBloccoRipristino()
{
    return QStringLiteral("RipristinoInCorso.lck");
}

// Says why a relative path would clash with the restore's own files in the archive folder, or
// gives an empty text when it does not. "RipristinoInCorso.json/a.txt" is refused for its first
// step, "ripristinoincorso.JSON." after the final dot is cut, while "a/RipristinoInCorso.json" is
// accepted because it lies in a subfolder.
QString MotivoNomeRiservatoAlRipristino(const QString &percorso)
{
    // Only the first step counts: a file below a folder of that name makes
    // the folder, which takes the place as well.
    QString primo = percorso.section(QLatin1Char('/'), 0, 0);
    // Names a shared folder served to Windows clients may reach without
    // their trailing dots and blanks.
    while (primo.endsWith(QLatin1Char('.')) || primo.endsWith(QLatin1Char(' ')))
        primo.chop(1);
    const QString segno = NomeSegnoRipristino();
    if (primo.compare(segno, Qt::CaseInsensitive) == 0)
        return QStringLiteral("nome della nota del ripristino (%1)").arg(segno);
    // The note is written under a temporary name beside it, which the next
    // start removes.
    if (primo.startsWith(segno + QLatin1Char('.'), Qt::CaseInsensitive))
        return QStringLiteral("nome del file provvisorio della nota del ripristino (%1)").arg(segno);
    if (primo.compare(NomeBloccoRipristino(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("nome del blocco del ripristino (%1)").arg(NomeBloccoRipristino());
    return QString();
}

// Template for the folder the backup is unpacked in: "/dati/Archivi" gives
// "/dati/.Archivi-ripristino-XXXXXX". The path must not end with a slash, or fileName() is empty
// and the folder's name is lost. A change here must be matched in modelloCartellaLavoroScambio, or
// notes and leftovers are no longer recognised.
QString ModelloCartellaBackupRipristino(const QString &cartellaArchivi)
{
    const QFileInfo info(cartellaArchivi);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral("-ripristino-XXXXXX"));
}

// Like the template above, for the folder where the current files are put aside.
QString ModelloCartellaPrecedenteRipristino(const QString &cartellaArchivi)
{
    const QFileInfo info(cartellaArchivi);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral("-precedente-XXXXXX"));
}

// An empty function removes the test's hook and lets every step through again.
void ImpostaPassoScambio(std::function<bool()> prima)
{
    passoScambioDiProva() = std::move(prima);
}

// The note holds bare names for the work folders; they are joined to the parent of the archive
// folder, kept here as an absolute path.
ScambioArchivi::ScambioArchivi(const QString &cartellaArchivi, const SegnoRipristino &segno)
    : m_cartella(cartellaArchivi), m_genitore(QFileInfo(cartellaArchivi).absolutePath()), m_segno(segno)
{
}

QString ScambioArchivi::percorsoBackup() const
{
    return m_genitore + QLatin1Char('/') + m_segno.nuovi;
}

QString ScambioArchivi::percorsoPrecedenti() const
{
    return m_genitore + QLatin1Char('/') + m_segno.precedenti;
}

QString ScambioArchivi::inArchivio(const QString &nome) const
{
    return m_cartella + QLatin1Char('/') + nome;
}

QString ScambioArchivi::inBackup(const QString &nome) const
{
    return percorsoBackup() + QLatin1Char('/') + nome;
}

QString ScambioArchivi::inPrecedenti(const QString &nome) const
{
    return percorsoPrecedenti() + QLatin1Char('/') + nome;
}

// Writes the whole note with the given phase. The phase in memory changes only once the file is
// committed, so after a failure segno() still agrees with the note on disk.
bool ScambioArchivi::scriviSegno(FaseScambio fase, QString *errore)
{
    QJsonArray file;
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above the size of
    // a real file.
    for (const FileScambio &f : std::as_const(m_segno.file))
        file.append(QJsonObject{{QStringLiteral("nome"), f.nome},
                                {QStringLiteral("byte"), double(f.byte)},
                                {QStringLiteral("esisteva"), f.esisteva}});
    const QJsonObject radice{
        {QStringLiteral("versione"), kVersioneSegnoScambio},
        {QStringLiteral("fase"), testoFase(fase)},
        {QStringLiteral("backup"), m_segno.backup},
        {QStringLiteral("nuovi"), m_segno.nuovi},
        {QStringLiteral("precedenti"), m_segno.precedenti},
        {QStringLiteral("file"), file},
        {QStringLiteral("diari"), QJsonArray::fromStringList(m_segno.diari)},
        {QStringLiteral("cartelle"), QJsonArray::fromStringList(m_segno.cartelle)},
    };
    const QString percorso = inArchivio(NomeSegnoRipristino());
    // QSaveFile writes to a temporary file and renames it over the note at commit: a crash leaves
    // either the old note or the new one, not half of one.
    QSaveFile uscita(percorso);
    const QByteArray testo = QJsonDocument(radice).toJson();
    if (!passoScambioConsentito() || !uscita.open(QIODevice::WriteOnly) || uscita.write(testo) != testo.size()
        || !uscita.commit()) {
        *errore = QStringLiteral("Impossibile scrivere il file \"%1\".").arg(QDir::toNativeSeparators(percorso))
            + (uscita.errorString().isEmpty() ? QString() : QStringLiteral(" ") + uscita.errorString());
        return false;
    }
    m_segno.fase = fase;
    return true;
}

// Brings the swap to its end from wherever it stopped. It looks at the disk before each move, so
// it can be run again after a crash or on a swap already complete, when it moves nothing. On
// failure it stops at once and leaves the undoing to the caller.
bool ScambioArchivi::completa(QString *errore)
{
    // Journals leave before any archive comes in: an old "-wal" beside the backup's archive could
    // be applied to it. When one of that name is already aside, the one in place is left alone, as
    // it may have been made by opening the backup.
    for (const QString &diario : std::as_const(m_segno.diari)) {
        const QString posto = inArchivio(diario);
        const QString vecchio = inPrecedenti(diario);
        if (presenteNelloScambio(posto) && !presenteNelloScambio(vecchio) && !spostaNelloScambio(posto, vecchio, errore))
            return false;
    }
    for (const FileScambio &f : std::as_const(m_segno.file)) {
        const QString nuovo = inBackup(f.nome);
        const QString posto = inArchivio(f.nome);
        const QString vecchio = inPrecedenti(f.nome);
        // Already in place.
        if (!presenteNelloScambio(nuovo))
            continue;
        // The old file goes aside first, then the new one comes in. A crash between the two
        // renames leaves the place empty with the new file still in its folder, and the next run
        // goes straight to the second rename.
        if (presenteNelloScambio(posto)) {
            // With three files of one name there is no telling which is the previous one, and
            // moving the one in place would overwrite the one set aside.
            if (presenteNelloScambio(vecchio)) {
                *errore = QStringLiteral("Il file \"%1\" è presente sia nella cartella degli archivi sia in \"%2\".")
                              .arg(f.nome, QDir::toNativeSeparators(percorsoPrecedenti()));
                return false;
            }
            if (!spostaNelloScambio(posto, vecchio, errore))
                return false;
        }
        if (!spostaNelloScambio(nuovo, posto, errore))
            return false;
    }
    return true;
}

// Puts the previous files back from any point of the swap, and can itself be repeated. Journals in
// place go out first, then each file is exchanged, and the old journals return at the end.
bool ScambioArchivi::annulla(QString *errore)
{
    // A journal beside an archive now is the backup's, left by its opening,
    // unless it is one of the current archives' that was never put aside:
    // it goes with the backup's archive, or it would be played back into
    // the previous one.
    const QStringList diari = diariPossibili();
    for (const QString &nome : diari) {
        const QString posto = inArchivio(nome);
        if (!presenteNelloScambio(posto))
            continue;
        // Listed in the note but not set aside: this journal still belongs to the current archive,
        // and taking it away could lose its last changes.
        if (m_segno.diari.contains(nome) && !presenteNelloScambio(inPrecedenti(nome)))
            continue;
        // An earlier attempt may have left a journal of this name there, and on Windows rename
        // fails when the destination exists.
        QFile::remove(inBackup(nome));
        if (!spostaNelloScambio(posto, inBackup(nome), errore))
            return false;
    }
    // A swapped file goes back to the backup folder, then the old one returns. If a crash falls
    // between the two, the next run finds the backup's file in its folder and the place empty, and
    // does the second move alone. A file that did not exist before the restore just goes out, with
    // nothing to put back.
    for (auto it = m_segno.file.crbegin(); it != m_segno.file.crend(); ++it) {
        const QString nuovo = inBackup(it->nome);
        const QString posto = inArchivio(it->nome);
        const QString vecchio = inPrecedenti(it->nome);
        // The backup's file went in when it is no longer in its folder; the
        // file in place is the previous one when that never went aside.
        if (!presenteNelloScambio(nuovo) && presenteNelloScambio(posto)
            && (!it->esisteva || presenteNelloScambio(vecchio))
            && !spostaNelloScambio(posto, nuovo, errore))
            return false;
        if (presenteNelloScambio(vecchio)) {
            // The place should be empty by now; if it is not, the rename would overwrite a file
            // whose origin is unclear.
            if (presenteNelloScambio(posto)) {
                *errore = QStringLiteral("Il file \"%1\" è presente sia nella cartella degli archivi sia in \"%2\".")
                              .arg(it->nome, QDir::toNativeSeparators(percorsoPrecedenti()));
                return false;
            }
            if (!spostaNelloScambio(vecchio, posto, errore))
                return false;
        }
    }
    // Old journals return after the archives they belong to, so they do not stand beside the
    // backup's. Their names are free, because the first loop moved away any journal with a
    // counterpart set aside.
    for (const QString &diario : std::as_const(m_segno.diari)) {
        const QString vecchio = inPrecedenti(diario);
        if (presenteNelloScambio(vecchio) && !spostaNelloScambio(vecchio, inArchivio(diario), errore))
            return false;
    }
    // Only an empty folder goes: anything else put there since is kept.
    for (auto it = m_segno.cartelle.crbegin(); it != m_segno.cartelle.crend(); ++it)
        QDir(m_cartella).rmdir(*it);
    // The results of rmdir are not looked at: a folder that stays behind does not make the undo
    // fail. The list is walked backwards so that subfolders go before the folder holding them,
    // when the note names the outer one first.
    return true;
}

// True when every file of the note has finished its swap: gone from the backup folder, present in
// the archive folder, and with its previous version aside if there was one. Sizes are not
// compared, because opening an archive may already have changed them.
bool ScambioArchivi::backupAlPosto() const
{
    return std::all_of(m_segno.file.cbegin(), m_segno.file.cend(), [this](const FileScambio &f) {
        return !presenteNelloScambio(inBackup(f.nome)) && presenteNelloScambio(inArchivio(f.nome))
            && (!f.esisteva || presenteNelloScambio(inPrecedenti(f.nome)));
    });
}

// Checks that the backup's set is still whole, even when the swap has taken in just some of its
// files: each is sought in the backup folder, or in place if it was swapped. A file in place whose
// previous version should be aside but is not counts as the old one, so the backup's is reported
// missing.
bool ScambioArchivi::backupIntegro(QString *motivo) const
{
    for (const FileScambio &f : m_segno.file) {
        QString dove;
        if (presenteNelloScambio(inBackup(f.nome)))
            dove = inBackup(f.nome);
        else if (presenteNelloScambio(inArchivio(f.nome)) && (!f.esisteva || presenteNelloScambio(inPrecedenti(f.nome))))
            dove = inArchivio(f.nome);
        if (dove.isEmpty()) {
            *motivo = QStringLiteral("Manca il file \"%1\" del backup.").arg(f.nome);
            return false;
        }
        const QFileInfo info(dove);
        // The size must be the one noted, which shows up a truncated file; the archives must carry
        // the program's header as well.
        if (!info.isFile() || info.isSymLink() || info.size() != f.byte
            || (archivioDelProgramma(f.nome) && !IntestazioneArchivioDelProgramma(dove))) {
            *motivo = QStringLiteral("Il file \"%1\" del backup non è integro.").arg(f.nome);
            return false;
        }
    }
    return true;
}

// Ends the restore, completed or undone. The note goes first: were the folders removed before it,
// a crash would leave a note pointing to files that no longer exist.
bool ScambioArchivi::chiudi(QString *errore)
{
    const QString segno = inArchivio(NomeSegnoRipristino());
    // A failed removal is accepted when the note is already gone.
    if (!passoScambioConsentito() || (!QFile::remove(segno) && presenteNelloScambio(segno))) {
        *errore = QStringLiteral("Impossibile eliminare il file \"%1\".").arg(QDir::toNativeSeparators(segno));
        return false;
    }
    // What is left is no longer needed by anyone; should removing it fail,
    // the next start removes it.
    for (const QString &cartella : {percorsoBackup(), percorsoPrecedenti()})
        if (passoScambioConsentito())
            QDir(cartella).removeRecursively();
    return true;
}

// Reads the note and checks every field before any file is moved on its word. *segno is written
// only when all of it is valid; otherwise *errore holds the path and the cause.
bool LeggiSegnoRipristino(const QString &cartellaArchivi, SegnoRipristino *segno, QString *errore)
{
    const QString percorso = cartellaArchivi + QLatin1Char('/') + NomeSegnoRipristino();
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        *errore = QDir::toNativeSeparators(percorso) + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QJsonParseError analisi;
    const QJsonDocument documento = QJsonDocument::fromJson(f.readAll(), &analisi);
    const auto nonValido = [&](const QString &cosa) {
        *errore = QDir::toNativeSeparators(percorso) + QStringLiteral(": ") + cosa;
        return false;
    };
    if (!documento.isObject())
        return nonValido(analisi.errorString());
    const QJsonObject radice = documento.object();
    if (radice.value(QStringLiteral("versione")).toInt() != kVersioneSegnoScambio)
        return nonValido(QStringLiteral("versione sconosciuta"));
    SegnoRipristino s;
    const QString fase = radice.value(QStringLiteral("fase")).toString();
    if (fase == testoFase(FaseScambio::InCorso))
        s.fase = FaseScambio::InCorso;
    else if (fase == testoFase(FaseScambio::Apertura))
        s.fase = FaseScambio::Apertura;
    else if (fase == testoFase(FaseScambio::Annullamento))
        s.fase = FaseScambio::Annullamento;
    else
        return nonValido(QStringLiteral("fase sconosciuta \"%1\"").arg(fase));
    s.backup = radice.value(QStringLiteral("backup")).toString();
    s.nuovi = radice.value(QStringLiteral("nuovi")).toString();
    s.precedenti = radice.value(QStringLiteral("precedenti")).toString();
    // Only the work folders of a restore of this folder: a note is never
    // allowed to move files anywhere else.
    if (!modelloCartellaLavoroScambio(cartellaArchivi, QStringLiteral("ripristino")).match(s.nuovi).hasMatch()
        || !modelloCartellaLavoroScambio(cartellaArchivi, QStringLiteral("precedente")).match(s.precedenti).hasMatch())
        return nonValido(QStringLiteral("cartelle di lavoro non valide"));
    const QJsonArray file = radice.value(QStringLiteral("file")).toArray();
    for (const QJsonValue &v : file) {
        const QJsonObject o = v.toObject();
        FileScambio fs;
        fs.nome = o.value(QStringLiteral("nome")).toString();
        // A missing or non-numeric size reads as -1, which the check below refuses; a true 0 is
        // accepted for an empty file.
        fs.byte = qint64(o.value(QStringLiteral("byte")).toDouble(-1));
        fs.esisteva = o.value(QStringLiteral("esisteva")).toBool();
        if (!percorsoRelativoScambio(fs.nome) || fs.byte < 0 || !MotivoNomeRiservatoAlRipristino(fs.nome).isEmpty())
            return nonValido(QStringLiteral("file non valido \"%1\"").arg(fs.nome));
        s.file.append(fs);
    }
    // With no files the checks of backupAlPosto and backupIntegro would hold for nothing, and an
    // empty swap would pass as complete.
    if (s.file.isEmpty())
        return nonValido(QStringLiteral("nessun file"));
    const QStringList diari = diariPossibili();
    for (const QJsonValue &v : radice.value(QStringLiteral("diari")).toArray()) {
        if (!diari.contains(v.toString()))
            return nonValido(QStringLiteral("diario non valido \"%1\"").arg(v.toString()));
        s.diari << v.toString();
    }
    for (const QJsonValue &v : radice.value(QStringLiteral("cartelle")).toArray()) {
        if (!percorsoRelativoScambio(v.toString()) || !MotivoNomeRiservatoAlRipristino(v.toString()).isEmpty())
            return nonValido(QStringLiteral("cartella non valida \"%1\"").arg(v.toString()));
        s.cartelle << v.toString();
    }
    *segno = s;
    return true;
}

// Takes the restore's lock for the archive folder, or returns null and describes who holds it. The
// lock lasts as long as the returned object, so the caller must keep it until its work on the
// files is over.
std::unique_ptr<QLockFile> BloccaRipristino(const QString &cartellaArchivi, QString *altraSessione)
{
    auto blocco = std::make_unique<QLockFile>(cartellaArchivi + QLatin1Char('/') + NomeBloccoRipristino());
    blocco->setStaleLockTime(kScadenzaBloccoScambioMs);
    // A wait of 0 means a single attempt: a restore elsewhere may last minutes, and the program
    // must not hang on it.
    if (blocco->tryLock(0))
        return blocco;
    if (altraSessione) {
        qint64 pid = 0;
        QString postazione, programma;
        // When the holder cannot be read, the path of the lock file is given instead.
        if (blocco->getLockInfo(&pid, &postazione, &programma))
            *altraSessione = QStringLiteral("postazione \"%1\", processo %2").arg(postazione).arg(pid);
        else
            *altraSessione = QDir::toNativeSeparators(cartellaArchivi + QLatin1Char('/') + NomeBloccoRipristino());
    }
    return nullptr;
}

// Deletes work folders and half-written notes left by earlier restores. It must be called with the
// lock held, because the folder another session is unpacking into has a name of the same form.
void RimuoviCartelleLavoroRipristino(const QString &cartellaArchivi)
{
    // While a note exists, one of these folders may hold the sole copy of the previous archives.
    if (presenteNelloScambio(cartellaArchivi + QLatin1Char('/') + NomeSegnoRipristino()))
        return;
    const QFileInfo info(cartellaArchivi);
    const QRegularExpression nuovi = modelloCartellaLavoroScambio(cartellaArchivi, QStringLiteral("ripristino"));
    const QRegularExpression precedenti = modelloCartellaLavoroScambio(cartellaArchivi, QStringLiteral("precedente"));
    // Hidden is needed because the names begin with a dot, and links are left out so that nothing
    // is deleted through them.
    const QFileInfoList voci = info.dir().entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &v : voci)
        if (nuovi.match(v.fileName()).hasMatch() || precedenti.match(v.fileName()).hasMatch())
            QDir(v.absoluteFilePath()).removeRecursively();
    // A note whose writing a crash interrupted: the temporary file beside it.
    static const QRegularExpression notaIncompleta(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(NomeSegnoRipristino())));
    const QFileInfoList file = QDir(cartellaArchivi).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &f : file)
        if (notaIncompleta.match(f.fileName()).hasMatch())
            QFile::remove(f.absoluteFilePath());
}

// To be called before the archives are opened: true means they may be, false that they must stay
// closed, the user having been told why. Either function may be empty; without apri the backup's
// set is accepted without a trial opening.
bool RecuperaRipristinoInterrotto(const QString &cartellaArchivi, const std::function<bool(QString *errore)> &apri,
                                  const std::function<void()> &chiudi)
{
    const QFileInfo info(cartellaArchivi);
    if (!info.isDir())
        return true;
    // Links are resolved first, because the work folders are sought beside the real folder and
    // their names are checked against its name.
    const QString cartella = info.canonicalFilePath();
    const QString percorsoSegno = cartella + QLatin1Char('/') + NomeSegnoRipristino();
    QString altraSessione;
    const std::unique_ptr<QLockFile> blocco = BloccaRipristino(cartella, &altraSessione);
    if (!blocco) {
        // Another instance is unpacking a backup beside the folder: its
        // work is its own, and the archives are still whole.
        if (!presenteNelloScambio(percorsoSegno))
            return true;
        MessaggioDlg(QStringLiteral("Gli archivi della cartella \"%1\" sono in corso di ripristino in un'altra sessione "
                                    "del programma (%2): non possono essere aperti finché il ripristino non termina. "
                                    "Riavviare il programma al termine del ripristino.")
                         .arg(QDir::toNativeSeparators(cartella), altraSessione),
                     mtError, mbOK, 0);
        return false;
    }
    // No restore was under way in the archives: a crash before the swap can have left no more than
    // work folders, cleared now that the lock is held.
    if (!presenteNelloScambio(percorsoSegno)) {
        RimuoviCartelleLavoroRipristino(cartella);
        return true;
    }

    SegnoRipristino segno;
    QString errore;
    if (!LeggiSegnoRipristino(cartella, &segno, &errore)) {
        MessaggioDlg(QStringLiteral("Nella cartella degli archivi c'è il file \"%1\" di un ripristino interrotto, ma "
                                    "non è leggibile: gli archivi non vengono aperti, perché potrebbero mescolare dati "
                                    "del backup e dati attuali. Contattare l'assistenza.")
                             .arg(NomeSegnoRipristino())
                         + QLatin1Char('\n') + errore,
                     mtError, mbOK, 0);
        return false;
    }
    // The object works on its own copy: segno keeps the phase as it was read, while
    // scambio.segno() follows each new note.
    ScambioArchivi scambio(cartella, segno);
    QString motivo;
    bool avanti = false;
    switch (segno.fase) {
    case FaseScambio::Apertura:
        // With everything in place the sizes are not checked, since the interrupted opening may
        // have altered the archives. Otherwise the files must prove whole before the swap goes on.
        avanti = scambio.backupAlPosto() || scambio.backupIntegro(&motivo);
        break;
    case FaseScambio::InCorso:
        // If a file is missing or damaged, motivo says which, and the swap is undone instead.
        avanti = scambio.backupIntegro(&motivo);
        break;
    case FaseScambio::Annullamento:
        motivo = QStringLiteral("Il ripristino non era riuscito e se ne stava rimettendo al suo posto l'archivio "
                                "precedente.");
        break;
    }
    // The backup's set is only as good as its opening: until its archives
    // have opened, the previous set stays aside (the note says the swap is
    // at its opening, so a crash meanwhile comes back here), and when they
    // do not open it goes back in their place.
    bool fatto = true;
    if (avanti) {
        // The note passes to the opening phase only when every file is in place, and before the
        // archives are tried.
        fatto = scambio.completa(&errore) && scambio.scriviSegno(FaseScambio::Apertura, &errore);
        if (fatto && apri) {
            QString causa;
            // The connections are closed again whatever the result: the undo may have to move
            // these very files, and the caller opens them later by itself.
            const bool aperti = apri(&causa);
            if (chiudi)
                chiudi();
            if (!aperti) {
                // From here on avanti tells the outcome: false leads to the undo below and to the
                // warning at the end.
                avanti = false;
                motivo = QStringLiteral("Gli archivi del backup non si aprono.");
                if (!causa.isEmpty())
                    motivo += QLatin1Char('\n') + causa;
            }
        }
    }
    // The choice to undo is written down first: a crash while undoing must
    // go on undoing next time, whatever the files look like by then.
    if (fatto && !avanti)
        fatto = (scambio.segno().fase == FaseScambio::Annullamento
                 || scambio.scriviSegno(FaseScambio::Annullamento, &errore))
            && scambio.annulla(&errore);
    // After a failure the note stays, and with it both work folders, so the next start finds the
    // same state and tries again.
    fatto = fatto && scambio.chiudi(&errore);
    if (!fatto) {
        MessaggioDlg(QStringLiteral("Il ripristino dell'archivio dal backup \"%1\" era stato interrotto e non è stato "
                                    "possibile né completarlo né annullarlo: gli archivi non vengono aperti, per non "
                                    "mescolare i dati del backup con quelli attuali. I file dell'archivio precedente "
                                    "sono nella cartella \"%2\", quelli del backup nella cartella \"%3\". Contattare "
                                    "l'assistenza.")
                             .arg(segno.backup, QDir::toNativeSeparators(scambio.percorsoPrecedenti()),
                                  QDir::toNativeSeparators(scambio.percorsoBackup()))
                         + QLatin1Char('\n') + errore,
                     mtError, mbOK, 0);
        return false;
    }
    // Clears what chiudi could not remove; with the note gone the function no longer holds back,
    // and the lock is still held.
    RimuoviCartelleLavoroRipristino(cartella);
    if (avanti)
        MessaggioDlg(QStringLiteral("Il ripristino dell'archivio dal backup \"%1\" era stato interrotto ed è stato "
                                    "completato ora: gli archivi contengono i dati del backup.")
                         .arg(segno.backup),
                     mtInformation, mbOK, 0);
    else
        MessaggioDlg(QStringLiteral("Il ripristino dell'archivio dal backup \"%1\" era stato interrotto ed è stato "
                                    "annullato: gli archivi sono quelli che c'erano prima del ripristino.")
                             .arg(segno.backup)
                         + QLatin1Char('\n') + motivo,
                     mtWarning, mbOK, 0);
    return true;
}
