/*
 * Checks the zip backup of the archive folder: how its name and path are formed, which files enter
 * it, and what CreazioneZip leaves on disk when it succeeds, is cancelled or fails. The disk tests
 * fill a temporary folder, run crea() on it and read the zip back; SQLite archives are judged by
 * opening the copied bytes as a database, other files by their content. A rule checked from
 * several sides is that an earlier zip of the same day gives way only to a finished one, with no
 * other file left beside it. The annullare and progresso hooks let a test stop the run at a chosen
 * point or look at the disk while it is under way.
 */
#include "core/archivi/Archivio.h"
#include "core/backup/FileBackup.h"
#include "AmbienteTest.h"
#include "LetturaZip.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>
#include <sys/stat.h>
#include <zip.h>

namespace {

// A small SQLite file of our own with one committed row.
bool creaDatabase(const QString &percorso, const QString &connessione)
{
    // The connection stays registered under the given name after the return. The caller either
    // removes it, which closes the file, or fetches it again to go on using it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connessione);
    db.setDatabaseName(percorso);
    if (!db.open())
        return false;
    QSqlQuery q(db);
    // The row gets Id 1, which copiaSenzaTransazioneAperta() relies on for its update.
    return q.exec(QStringLiteral("CREATE TABLE Prova (Id INTEGER PRIMARY KEY, Testo TEXT)"))
        && q.exec(QStringLiteral("INSERT INTO Prova (Testo) VALUES ('salvata')"));
}

// The rows of Prova in an SQLite file written from bytes.
QStringList righe(const QByteArray &database, const QString &cartella)
{
    // The name is fixed, so the file of an earlier call is removed first and cannot be mistaken
    // for the new one.
    const QString file = cartella + QStringLiteral("/letto.db");
    QFile::remove(file);
    if (!ScriviFile(file, database))
        return {QStringLiteral("<non scritto>")};
    QStringList r;
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lettura"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA integrity_check"));
        // A file that cannot be opened ends here too, since its query yields no row. The marker
        // makes the comparison fail with a readable cause instead of an empty list.
        if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
            r << QStringLiteral("<danneggiato>");
        q.exec(QStringLiteral("SELECT Testo FROM Prova ORDER BY Id"));
        while (q.next())
            r << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lettura"));
    return r;
}

QStringList fileNellaCartella(const QString &cartella)
{
    // Hidden files are listed as well, so a leftover whose name begins with a dot would be found.
    // Subfolders are not, so Archivi may lie in the same folder.
    return QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Holds no data of its own: each test that touches the disk builds its own folder, so none depends
// on what another left.
class TestFileBackup : public QObject
{
    Q_OBJECT
private slots:
    void nome_data();
    void nome();
    void percorso_data();
    void percorso();
    void filtro_data();
    void filtro();
    void contenuto();
    void archiviDelProgramma();
    void copiaSenzaTransazioneAperta();
    void stessoGiornoSostituito();
    void permessi_data();
    void permessi();
    void annullataLasciaIlPrecedente_data();
    void annullataLasciaIlPrecedente();
    void fallitaLasciaIlPrecedente();
    void progressoPerByte();
    void copieSoloDuranteLaCopia();
};

void TestFileBackup::nome_data()
{
    QTest::addColumn<QDate>("giorno");
    QTest::addColumn<QString>("atteso");
    // Day and month take two digits and come before the year; the January row shows the zero in
    // front.
    QTest::newRow("24 marzo 2010") << QDate(2010, 3, 24) << "Archivio_Pazienti_24_03_2010.Zip";
    QTest::newRow("1 gennaio") << QDate(2026, 1, 1) << "Archivio_Pazienti_01_01_2026.Zip";
    QTest::newRow("31 dicembre") << QDate(1999, 12, 31) << "Archivio_Pazienti_31_12_1999.Zip";
}

void TestFileBackup::nome()
{
    QFETCH(QDate, giorno);
    QFETCH(QString, atteso);
    QCOMPARE(NomeFileBackup(giorno), atteso);
}

void TestFileBackup::percorso_data()
{
    QTest::addColumn<QString>("cartella");
    QTest::addColumn<QString>("atteso");
    const QString nome = QStringLiteral("Archivio_Pazienti_24_03_2010.Zip");
    QTest::newRow("senza separatore") << "/home/medico/Backup" << "/home/medico/Backup/" + nome;
    QTest::newRow("con separatore") << "/home/medico/Backup/" << "/home/medico/Backup/" + nome;
    // However many separators end the folder, the path has just one before the name.
    QTest::newRow("due separatori") << "/home/medico/Backup//" << "/home/medico/Backup/" + nome;
    // A backslash at the end counts as a separator too, although it is an ordinary character in a
    // POSIX file name.
    QTest::newRow("barra rovesciata") << "/home/medico/Backup\\" << "/home/medico/Backup/" + nome;
    // Stripping the separators from the root leaves nothing, yet the result must still start with
    // a single slash.
    QTest::newRow("radice") << "/" << "/" + nome;
}

void TestFileBackup::percorso()
{
    QFETCH(QString, cartella);
    QFETCH(QString, atteso);
    QCOMPARE(PercorsoFileBackup(cartella, QDate(2010, 3, 24)), atteso);
}

void TestFileBackup::filtro_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("salvato");
    // The extension decides, whatever its case, and it must match as a whole.
    QTest::newRow("archivio") << "CartellaClinicaTQ.mdb" << true;
    QTest::newRow("archivio maiuscolo") << "FARMACI.MDB" << true;
    QTest::newRow("documento") << "Lettera.rvf" << true;
    QTest::newRow("annotazione") << "12.Ann" << true;
    QTest::newRow("annotazione minuscola") << "12.ann" << true;
    QTest::newRow("video") << "3_7.AVI" << true;
    QTest::newRow("audio") << "3_8.wav" << true;
    QTest::newRow("immagine di Windows") << "12_345.Jpg" << true;
    QTest::newRow("tiff") << "a.tiff" << true;
    QTest::newRow("bmp") << "a.Bmp" << true;
    QTest::newRow("gif") << "a.gif" << true;
    QTest::newRow("png") << "a.PNG" << true;
    QTest::newRow("impostazioni condivise") << "ClinoraGlb.ini" << false;
    // The extension here is "mdb-wal", which only begins like a saved one. The journal in the next
    // row is left out in the same way.
    QTest::newRow("registro di SQLite") << "CartellaClinicaTQ.mdb-wal" << false;
    QTest::newRow("giornale di SQLite") << "CartellaClinicaTQ.mdb-journal" << false;
    // Only the listed spellings count: "tiff" and "jpg" are saved, "tif" and "jpeg" are not.
    QTest::newRow("tif corto") << "a.tif" << false;
    QTest::newRow("jpeg") << "a.jpeg" << false;
    // Leaving zips out keeps earlier backups from being packed into a new one when they lie in the
    // archive folder.
    QTest::newRow("zip") << "Archivio_Pazienti_24_03_2010.Zip" << false;
    // Without a dot the whole name is "mdb" and there is no extension to match.
    QTest::newRow("senza estensione") << "mdb" << false;
}

void TestFileBackup::filtro()
{
    QFETCH(QString, nome);
    QFETCH(bool, salvato);
    QCOMPARE(FileDaSalvare(nome), salvato);
}

void TestFileBackup::contenuto()
{
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    QDir().mkpath(archivi);
    QVERIFY(creaDatabase(archivi + QStringLiteral("/Farmaci.mdb"), QStringLiteral("farmaci")));
    // Closes the file before the backup reads it.
    QSqlDatabase::removeDatabase(QStringLiteral("farmaci"));
    const QByteArray immagine(5000, 'i');
    // ScriviFile also creates the folders on the way; nothing has made Immagini before this line.
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Immagini/12_345.Jpg"), immagine));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Immagini/Esiti/Audio/3_8.WAV"), "RIFF"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/Certificati e Documenti Vari/Idoneità.rvf"), "documento"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/12.ann"), "nota"));
    // This file and the next three have extensions that are not saved, so they must be missing
    // from the entries expected below.
    QVERIFY(ScriviFile(archivi + QStringLiteral("/ClinoraGlb.ini"), "[Generale]"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/LookupsTQ.mdb-journal"), "x"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/CartellaClinicaTQ.mdb-wal"), "x"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/note.txt"), "x"));
    // An empty folder has no file to bring it into the zip, so it must get an entry of its own.
    QVERIFY(QDir().mkpath(archivi + QStringLiteral("/Vuota")));
    // A link would take files from outside the archive folder.
    QVERIFY(ScriviFile(dir.filePath(QStringLiteral("fuori.jpg")), "fuori"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("fuori.jpg")), archivi + QStringLiteral("/collegata.jpg")));

    QDir().mkpath(dir.filePath(QStringLiteral("Backup")));
    // The folder as the user typed it, with a trailing separator.
    const QString zip = PercorsoFileBackup(dir.filePath(QStringLiteral("Backup/")), QDate(2010, 3, 24));
    QCOMPARE(zip, dir.filePath(QStringLiteral("Backup/Archivio_Pazienti_24_03_2010.Zip")));
    CreazioneZip c;
    QVERIFY2(c.crea(archivi, zip) == CreazioneZip::Riuscita, qPrintable(c.errore()));
    bool ok = false;
    QStringList voci = VociZip(zip, &ok);
    QVERIFY(ok);
    // Sorted because the order of the entries in the zip is not what is being checked.
    voci.sort();
    // Folders appear as entries ending in a slash, including Immagini/Esiti/, which holds only
    // another folder. The link, the settings, the SQLite side files and the text note are absent.
    const QStringList attese = {
        QStringLiteral("Documenti/"),
        QStringLiteral("Documenti/12.ann"),
        QStringLiteral("Documenti/Certificati e Documenti Vari/"),
        QStringLiteral("Documenti/Certificati e Documenti Vari/Idoneità.rvf"),
        QStringLiteral("Farmaci.mdb"),
        QStringLiteral("Immagini/"),
        QStringLiteral("Immagini/12_345.Jpg"),
        QStringLiteral("Immagini/Esiti/"),
        QStringLiteral("Immagini/Esiti/Audio/"),
        QStringLiteral("Immagini/Esiti/Audio/3_8.WAV"),
        QStringLiteral("Vuota/"),
    };
    QCOMPARE(voci, attese);
    QCOMPARE(LeggiVoceZip(zip, QStringLiteral("Immagini/12_345.Jpg")), immagine);
    QCOMPARE(LeggiVoceZip(zip, QStringLiteral("Documenti/Certificati e Documenti Vari/Idoneità.rvf")),
             QByteArray("documento"));
    // The archive is compared by its rows, after an integrity check, and not by its bytes.
    QCOMPARE(righe(LeggiVoceZip(zip, QStringLiteral("Farmaci.mdb")), dir.path()), QStringList{"salvata"});
    // Nothing left beside the zip.
    QCOMPARE(fileNellaCartella(dir.filePath(QStringLiteral("Backup"))),
             QStringList{"Archivio_Pazienti_24_03_2010.Zip"});
    // The archive folder given with a trailing separator: the same entries.
    const QString altro = dir.filePath(QStringLiteral("altro.Zip"));
    // The same object makes a second zip. Entry names are relative to the archive folder, so a
    // separator counted wrongly would show in each of them.
    QCOMPARE(c.crea(archivi + QLatin1Char('/'), altro), CreazioneZip::Riuscita);
    QStringList altre = VociZip(altro);
    altre.sort();
    QCOMPARE(altre, attese);
}

// Runs the backup on the program's real archives, one of each type, instead of a small database
// made for the test.
void TestFileBackup::archiviDelProgramma()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    QString errore;
    QVERIFY2(amb.preparaArchivio(&errore), qPrintable(errore));
    const QString archivi = amb.radice() + QStringLiteral("/Archivi");
    const QString zip = amb.radice() + QStringLiteral("/a.Zip");
    CreazioneZip c;
    QCOMPARE(c.crea(archivi, zip), CreazioneZip::Riuscita);
    const QStringList voci = VociZip(zip);
    for (TipoArchivio t : TipiArchivio()) {
        QVERIFY2(voci.contains(NomeFileArchivio(t)), qPrintable(NomeFileArchivio(t)));
        const QByteArray copia = LeggiVoceZip(zip, NomeFileArchivio(t));
        // The header is 16 bytes with its closing zero. The length is given because a QByteArray
        // built from the literal alone would stop before that zero, at 15.
        QVERIFY(copia.startsWith(QByteArray("SQLite format 3\0", 16)));
        // The copy is the archive: same pages, same schema version and id.
        QCOMPARE(copia.size(), QFileInfo(PercorsoArchivio(archivi, t)).size());
        const QString letto = amb.radice() + QStringLiteral("/letto.mdb");
        // The same file name serves each archive type in turn, so the copy of the previous one is
        // removed.
        QFile::remove(letto);
        QVERIFY(ScriviFile(letto, copia));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia"));
            db.setDatabaseName(letto);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            // The application id and the schema version live in the database header, outside the
            // tables. A copy rebuilt row by row would lose them unless they were set again.
            QVERIFY(q.exec(QStringLiteral("PRAGMA application_id")) && q.next());
            QCOMPARE(q.value(0).toInt(), kOcupraApplicationId);
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
            QCOMPARE(q.value(0).toInt(), VersioneSchema(t));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copia"));
    }
}

void TestFileBackup::copiaSenzaTransazioneAperta()
{
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    QDir().mkpath(archivi);
    const QString file = archivi + QStringLiteral("/CartellaClinicaTQ.mdb");
    {
        QVERIFY(creaDatabase(file, QStringLiteral("altra")));
        // Another workstation is half-way through a save.
        QSqlDatabase altra = QSqlDatabase::database(QStringLiteral("altra"));
        // The transaction stays open during the whole backup; the insert and the update below are
        // not committed until it is over.
        QVERIFY(altra.transaction());
        QSqlQuery q(altra);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Prova (Testo) VALUES ('in sospeso')")));
        QVERIFY(q.exec(QStringLiteral("UPDATE Prova SET Testo = 'cambiata' WHERE Id = 1")));

        const QString zip = dir.filePath(QStringLiteral("b.Zip"));
        CreazioneZip c;
        QCOMPARE(c.crea(archivi, zip), CreazioneZip::Riuscita);
        // One row with its old text: neither the pending insert nor the pending update has reached
        // the copy.
        QCOMPARE(righe(LeggiVoceZip(zip, QStringLiteral("CartellaClinicaTQ.mdb")), dir.path()), QStringList{"salvata"});

        // The other connection was not disturbed: its save still goes through.
        QVERIFY(altra.commit());
        // Two rows are the original one, now updated, and the one inserted.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Prova")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("altra"));
}

void TestFileBackup::stessoGiornoSostituito()
{
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/a.rvf"), "primo"));
    // A fixed date gives both runs the same path, so the second has to replace the first.
    const QString zip = PercorsoFileBackup(dir.path(), QDate(2026, 5, 4));
    CreazioneZip c;
    QCOMPARE(c.crea(archivi, zip), CreazioneZip::Riuscita);
    QCOMPARE(LeggiVoceZip(zip, QStringLiteral("Documenti/a.rvf")), QByteArray("primo"));

    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/a.rvf"), "secondo"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/b.rvf"), "nuovo"));
    QCOMPARE(c.crea(archivi, zip), CreazioneZip::Riuscita);
    // The new content, together with the added file, shows that the zip was made again and not
    // left as it was.
    QCOMPARE(LeggiVoceZip(zip, QStringLiteral("Documenti/a.rvf")), QByteArray("secondo"));
    QCOMPARE(LeggiVoceZip(zip, QStringLiteral("Documenti/b.rvf")), QByteArray("nuovo"));
    // One file in the folder means that the replacement left neither a temporary file nor a
    // renamed older zip.
    QCOMPARE(fileNellaCartella(dir.path()), QStringList{NomeFileBackup(QDate(2026, 5, 4))});
}

void TestFileBackup::permessi_data()
{
    QTest::addColumn<int>("precedente");  // the earlier file's mode, -1 for none
    QTest::addColumn<int>("atteso");
    // A file written in place: 0666 less the umask (022 here).
    QTest::newRow("primo del giorno") << -1 << 0644;
    // 0640 differs from what the umask would give, so it can only come from the file being
    // replaced.
    QTest::newRow("sostituisce il precedente") << 0640 << 0640;
}

void TestFileBackup::permessi()
{
    QFETCH(int, precedente);
    QFETCH(int, atteso);
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/a.rvf"), "modello"));
    const QString zip = PercorsoFileBackup(dir.path(), QDate(2026, 5, 4));
    // The mode is set with chmod after writing, because chmod, unlike the creation of a file, is
    // not reduced by the umask.
    if (precedente >= 0) {
        QVERIFY(ScriviFile(zip, "backup di stamattina"));
        QCOMPARE(::chmod(QFile::encodeName(zip).constData(), mode_t(precedente)), 0);
    }
    // The umask belongs to the whole process. The outcome is stored and checked only after the old
    // mask is back, since a failing QCOMPARE returns at once and would leave 022 in force.
    const mode_t maschera = ::umask(022);
    CreazioneZip c;
    const CreazioneZip::Esito esito = c.crea(archivi, zip);
    ::umask(maschera);
    QCOMPARE(esito, CreazioneZip::Riuscita);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(zip).constData(), &st), 0);
    // The mask 07777 drops the bits for the file type and keeps the permissions with the setuid,
    // setgid and sticky bits.
    QCOMPARE(int(st.st_mode & 07777), atteso);
}

void TestFileBackup::annullataLasciaIlPrecedente_data()
{
    // How many times the question whether to cancel is answered no before the first yes.
    QTest::addColumn<int>("dopo");
    QTest::newRow("subito") << 0;
    QTest::newRow("durante la copia dell'archivio") << 1;
    QTest::newRow("durante la compressione") << 4;
}

void TestFileBackup::annullataLasciaIlPrecedente()
{
    QFETCH(int, dopo);
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    QDir().mkpath(archivi);
    QVERIFY(creaDatabase(archivi + QStringLiteral("/Farmaci.mdb"), QStringLiteral("farmaci")));
    QSqlDatabase::removeDatabase(QStringLiteral("farmaci"));
    // Twenty images of 20,000 bytes give the run enough work for the latest of the three
    // cancellations to fall inside it.
    for (int i = 0; i < 20; ++i)
        QVERIFY(ScriviFile(archivi + QStringLiteral("/Immagini/%1.jpg").arg(i), QByteArray(20000, char('a' + i))));
    const QString zip = PercorsoFileBackup(dir.path(), QDate(2026, 5, 4));
    // Plain text instead of a real zip: it only has to be recognised afterwards, byte for byte.
    QVERIFY(ScriviFile(zip, "backup di stamattina"));

    CreazioneZip c;
    int domande = 0;
    // Compares first, then counts. With 1, the first question compares 0 with 1 and goes on, the
    // second compares 1 with 1 and cancels; with 0 the very first question cancels.
    c.annullare = [&] { return domande++ >= dopo; };
    QCOMPARE(c.crea(archivi, zip), CreazioneZip::Annullata);
    // Shows that the question which answers yes was really asked.
    QVERIFY(domande > dopo);
    QCOMPARE(LeggiFile(zip), QByteArray("backup di stamattina"));
    QCOMPARE(fileNellaCartella(dir.path()), QStringList{NomeFileBackup(QDate(2026, 5, 4))});
}

void TestFileBackup::fallitaLasciaIlPrecedente()
{
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    // Looks like an SQLite file, but SQLite cannot read it.
    QVERIFY(ScriviFile(archivi + QStringLiteral("/CartellaClinicaTQ.mdb"),
                       QByteArray("SQLite format 3\0", 16) + QByteArray(5000, '\xff')));
    const QString zip = PercorsoFileBackup(dir.path(), QDate(2026, 5, 4));
    QVERIFY(ScriviFile(zip, "backup di stamattina"));
    CreazioneZip c;
    QCOMPARE(c.crea(archivi, zip), CreazioneZip::Fallita);
    // The message must name the archive that could not be read, so that the user knows which one
    // it is.
    QVERIFY2(c.errore().contains(QStringLiteral("CartellaClinicaTQ.mdb")), qPrintable(c.errore()));
    // As with a cancellation, the earlier backup keeps its content and stands alone in the folder.
    QCOMPARE(LeggiFile(zip), QByteArray("backup di stamattina"));
    QCOMPARE(fileNellaCartella(dir.path()), QStringList{NomeFileBackup(QDate(2026, 5, 4))});
}

void TestFileBackup::progressoPerByte()
{
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    // One large file and many small ones: the bar follows the bytes.
    QByteArray grande(4 * 1024 * 1024, '\0');
    // The product is computed in 64 bits: for the last index it reaches about 33 billion, far
    // beyond a 32-bit int.
    for (int i = 0; i < grande.size(); ++i)
        grande[i] = char((qint64(i) * 7919) >> 3);
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Grande.avi"), grande));
    // The number is padded to three digits, giving 000.png to 049.png. All fifty together are
    // 5,000 bytes, against more than four million in the large file.
    for (int i = 0; i < 50; ++i)
        QVERIFY(ScriviFile(archivi + QStringLiteral("/Immagini/%1.png").arg(i, 3, 10, QLatin1Char('0')), QByteArray(100, 'p')));
    CreazioneZip c;
    QList<int> percentuali;
    // Starts below any percentage, so the check fails if the large file is never named in a
    // progress call.
    int massimoNelGrande = -1;
    c.progresso = [&](int p, const QString &nome) {
        percentuali << p;
        if (nome == QLatin1String("Grande.avi"))
            massimoNelGrande = std::max(massimoNelGrande, p);
    };
    QCOMPARE(c.crea(archivi, dir.filePath(QStringLiteral("c.Zip"))), CreazioneZip::Riuscita);
    QVERIFY(percentuali.size() > 10);
    QCOMPARE(percentuali.last(), 100);
    // Equal neighbours are allowed; the bar may pause but never go back.
    for (int i = 1; i < percentuali.size(); ++i)
        QVERIFY2(percentuali[i] >= percentuali[i - 1], qPrintable(QString::number(i)));
    // The large file is the first of 52 entries: by their count it would
    // end at 2 %, by bytes it fills almost the whole bar.
    QVERIFY2(massimoNelGrande >= 90, qPrintable(QString::number(massimoNelGrande)));
    // Images (PNG, JPEG, GIF) keep their own compression.
    QCOMPARE(CompressioneVoceZip(dir.filePath(QStringLiteral("c.Zip")), QStringLiteral("Immagini/000.png")), int(ZIP_CM_STORE));
    // The video does not belong to those images and is deflated.
    QCOMPARE(CompressioneVoceZip(dir.filePath(QStringLiteral("c.Zip")), QStringLiteral("Grande.avi")), int(ZIP_CM_DEFLATE));
}

void TestFileBackup::copieSoloDuranteLaCopia()
{
    // The copy of an archive has a name in the temporary folder only while
    // it is being made: the zip reads it open, so that no crash can leave
    // it behind.
    QTemporaryDir dir;
    const QString archivi = dir.filePath(QStringLiteral("Archivi"));
    QDir().mkpath(archivi);
    QVERIFY(creaDatabase(archivi + QStringLiteral("/Farmaci.mdb"), QStringLiteral("farmaci")));
    QSqlDatabase::removeDatabase(QStringLiteral("farmaci"));
    // Its name picks out, further down, the progress calls made while the zip was being written.
    QVERIFY(ScriviFile(archivi + QStringLiteral("/Documenti/a.rvf"), QByteArray(50000, 'd')));
    const QString temporanea = dir.filePath(QStringLiteral("Temp"));
    QDir().mkpath(temporanea);
    CreazioneZip c;
    // A folder of its own for the temporary files, so that whatever is seen there comes from this
    // run.
    c.cartellaTemporanea = temporanea;
    QStringList viste;
    // Each progress call takes a snapshot of the folder, hidden entries included, as "percentage
    // name: entries".
    c.progresso = [&](int p, const QString &nome) {
        const QStringList dentro =
            QDir(temporanea).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The name and the listing go into one arg() call, which fills both places in a single
        // pass; a percent sign in the name cannot be taken for a place marker.
        viste << QStringLiteral("%1 %2: %3").arg(p).arg(nome, dentro.join(QLatin1Char(',')));
    };
    const QString zip = dir.filePath(QStringLiteral("d.Zip"));
    QCOMPARE(c.crea(archivi, zip), CreazioneZip::Riuscita);
    QCOMPARE(righe(LeggiVoceZip(zip, QStringLiteral("Farmaci.mdb")), dir.path()), QStringList{"salvata"});
    // While the archive was copied, its folder of copies was there.
    QVERIFY2(viste.first().contains(QStringLiteral(": CopieBackup-")), qPrintable(viste.join(QLatin1Char('|'))));
    // While the zip was written, only its lock was there: it tells the next
    // start that a process of this machine was writing it.
    const QStringList compressione = viste.filter(QStringLiteral("a.rvf"));
    // With an empty list the loop below would pass without checking anything.
    QVERIFY(!compressione.isEmpty());
    // Anchored between the colon and the end of the text, the pattern allows the lock as the only
    // entry: a second name, joined by a comma, would break the match.
    static const QRegularExpression soloBlocco(QStringLiteral(": ZipIncompleto-[0-9a-f]{40}\\.lck$"));
    for (const QString &vista : compressione)
        QVERIFY2(soloBlocco.match(vista).hasMatch(), qPrintable(vista));
    // Nothing after the colon: the lock is already gone when the last progress call is made.
    QVERIFY2(viste.last().endsWith(QStringLiteral(": ")), qPrintable(viste.last()));
    QCOMPARE(QDir(temporanea).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The main function runs the private slots in the order of their declaration, with each _data slot
// supplying the rows for the test of the same name.
QTEST_MAIN(TestFileBackup)
#include "tst_filebackup.moc"
