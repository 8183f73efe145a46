/*
 * Checks how the workstation's settings and the shared billing header are read from and written to
 * their ini files. The workstation file lies in the edition's data folder, while the header lies
 * in the archive folder that gConfig currently names, so the archive folder has to be set before
 * the header is loaded or saved. Most tests save through the globals or write an ini file by hand,
 * then load it into a fresh object, so that the values compared can only come from the file or
 * from the defaults. Others cover missing printers and archive folders that cannot be reached.
 */
#include "core/avvio/Avvio.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "platform/IniFile.h"
#include "platform/Stampanti.h"
#include "AmbienteTest.h"

#include <QtTest>

// There is no init here: each test builds its own environment as a local variable, because some
// must prepare printers or an ini file before start-up. The local is also released when a QVERIFY
// returns early.
class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    void primoAvvioDaiPredefiniti_data();
    void primoAvvioDaiPredefiniti();
    void salvaECaricaRestituisconoGliStessiValori();
    void ordineDiScrittura();
    void valoriMalformati();
    void nessunaStampante();
    void senzaStampantePredefinita_data();
    void senzaStampantePredefinita();
    void archiviNonRaggiungibiliNonVengonoSovrascritti();
    void cartellaCambiataAlProssimoAvvio();
    void configurazioneGlobaleBesideArchives();
    void configurazioneGlobaleSenzaCartella();
};

void TestConfig::primoAvvioDaiPredefiniti_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::newRow("Ocupra") << true;
    QTest::newRow("Clinora") << false;
}

void TestConfig::primoAvvioDaiPredefiniti()
{
    QFETCH(bool, occupazionale);
    AmbienteTest amb(occupazionale);
    QVERIFY(amb.avvia());
    const QString variante = occupazionale ? QStringLiteral("Ocupra") : QStringLiteral("Clinora");
    const TConfig &c = *gConfig;
    QCOMPARE(c.Archivi, amb.home() + QStringLiteral("/.local/share/Velmora/Shared/Archivi ") + variante);
    // The default archive folder need not exist at this point. Its absence is not reported as a
    // replacement, because no other folder was configured.
    QVERIFY(!c.ArchiviSostituiti());
    QCOMPARE(c.FormatoImmagini, QStringLiteral("Jpg"));
    QCOMPARE(c.IDUltimoUtente, 0);
    QCOMPARE(c.SegnalaScadenzeGiorniPrima, 7);
    // With nothing stored, the printers for all kinds of form start from the same name.
    for (const QString &s : {c.StampanteRicettarioPersonale, c.StampanteCertificati, c.StampanteRicettarioSSN,
                             c.StampanteRicettarioINPS, c.StampanteRicettarioINAIL})
        QCOMPARE(s, QStringLiteral("Stampante Ufficio"));
    for (bool b : {c.StampaTimbroRicettarioSSN, c.StampaCodiceaBarreFarmaco, c.StampaCodiceaBarrePrestazioni,
                   c.StampaSempreASLPaziente, c.StampaTimbroRicettarioINPS, c.StampaTimbroRicettarioINAIL})
        QVERIFY(b);
    QCOMPARE(c.StampaAIFARicettarioSSN, 0);
    QCOMPARE(c.StampaConfezioniSSN, 0);

    // The first start leaves the ini file in the edition's data folder.
    const QString ini = amb.home() + QStringLiteral("/.config/Velmora/") + variante + QLatin1Char('/') + variante + QStringLiteral(".ini");
    QCOMPARE(TConfig::NomeFileIni(), ini);
    QVERIFY(QFileInfo::exists(ini));
    // Read back through IniFile, so this checks the text in the file and not the value in memory.
    QCOMPARE(IniFile(ini).leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString()), c.Archivi);

    // No header file has been written yet, so these are the defaults: no central billing, empty
    // texts and a zero municipality.
    const TGlobalConfig &g = *gGlobalConfig;
    QVERIFY(!g.FatturazioneCentralizzata);
    QVERIFY(g.RagioneSociale.isEmpty() && g.PIVA.isEmpty() && g.CF.isEmpty());
    QCOMPARE(g.IDComune, 0);
}

// Saves with one object and loads with another. The scalar values set below differ from the
// defaults checked in the first test, for example 15 days instead of 7 and false where the default
// is true, so a key that is not written or not read shows up as a default.
void TestConfig::salvaECaricaRestituisconoGliStessiValori()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    const QString archivi = amb.radice() + QStringLiteral("/Archivi con spazi");
    // The folder must exist before the reload, or Carica would put the default folder in its place
    // and the comparison of Archivi would fail.
    QDir().mkpath(archivi);
    TConfig &c = *gConfig;
    c.ImpostaArchivi(archivi);
    c.FormatoImmagini = QStringLiteral("png");
    c.IDUltimoUtente = 5;
    // A different letter for each printer reveals two keys that have been swapped.
    c.StampanteRicettarioPersonale = QStringLiteral("A");
    c.StampanteCertificati = QStringLiteral("B");
    c.StampanteRicettarioSSN = QStringLiteral("C");
    c.StampanteRicettarioINPS = QStringLiteral("D");
    c.StampanteRicettarioINAIL = QStringLiteral("E");
    c.StampaTimbroRicettarioSSN = false;
    c.StampaCodiceaBarreFarmaco = false;
    c.StampaCodiceaBarrePrestazioni = false;
    c.StampaSempreASLPaziente = false;
    c.StampaTimbroRicettarioINPS = false;
    c.StampaTimbroRicettarioINAIL = false;
    c.StampaAIFARicettarioSSN = 2;
    c.StampaConfezioniSSN = 3;
    c.SegnalaScadenzeGiorniPrima = 15;
    QVERIFY(c.Salva());

    TConfig r;
    r.Carica();
    QCOMPARE(r.Archivi, archivi);
    QCOMPARE(r.FormatoImmagini, QStringLiteral("png"));
    QCOMPARE(r.IDUltimoUtente, 5);
    QCOMPARE(r.StampanteRicettarioPersonale, QStringLiteral("A"));
    QCOMPARE(r.StampanteCertificati, QStringLiteral("B"));
    QCOMPARE(r.StampanteRicettarioSSN, QStringLiteral("C"));
    QCOMPARE(r.StampanteRicettarioINPS, QStringLiteral("D"));
    QCOMPARE(r.StampanteRicettarioINAIL, QStringLiteral("E"));
    QVERIFY(!r.StampaTimbroRicettarioSSN && !r.StampaCodiceaBarreFarmaco && !r.StampaCodiceaBarrePrestazioni);
    QVERIFY(!r.StampaSempreASLPaziente && !r.StampaTimbroRicettarioINPS && !r.StampaTimbroRicettarioINAIL);
    QCOMPARE(r.StampaAIFARicettarioSSN, 2);
    QCOMPARE(r.StampaConfezioniSSN, 3);
    QCOMPARE(r.SegnalaScadenzeGiorniPrima, 15);

    // The shared file lives beside the archives.
    TGlobalConfig &g = *gGlobalConfig;
    g.FatturazioneCentralizzata = true;
    g.RagioneSociale = QStringLiteral("Studio Associato D'Amico");
    g.Indirizzo = QStringLiteral("Via Università");
    g.NumeroCivico = QStringLiteral("12/B");
    // The postcode is kept as text; as a number, 00184 would lose its leading zeros.
    g.Cap = QStringLiteral("00184");
    g.PIVA = QStringLiteral("01234567890");
    g.CF = QStringLiteral("DMCLGU70A01H501X");
    g.Telefono = QStringLiteral("06 1234567");
    g.IDComune = 5190;
    QVERIFY(g.Salva());
    QVERIFY(QFileInfo::exists(archivi + QStringLiteral("/ClinoraGlb.ini")));
    // The new object is told no path: it finds the file through the archive folder set in gConfig
    // above.
    TGlobalConfig rg;
    rg.Carica();
    QVERIFY(rg.FatturazioneCentralizzata);
    QCOMPARE(rg.RagioneSociale, g.RagioneSociale);
    QCOMPARE(rg.Indirizzo, g.Indirizzo);
    QCOMPARE(rg.NumeroCivico, g.NumeroCivico);
    QCOMPARE(rg.Cap, g.Cap);
    QCOMPARE(rg.PIVA, g.PIVA);
    QCOMPARE(rg.CF, g.CF);
    QCOMPARE(rg.Telefono, g.Telefono);
    QCOMPARE(rg.IDComune, 5190);
}

void TestConfig::ordineDiScrittura()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    // The file left by start-up is removed first, so that the order of the keys comes from this
    // save alone.
    QFile::remove(TConfig::NomeFileIni());
    QVERIFY(gConfig->Salva());
    // The list is compared in order as well as in content. A new setting has to be added here at
    // the position where Salva writes it.
    const QStringList attese{
        "Archivi", "FormatoImmagini", "IDUltimoUtente", "StampanteRicettarioPersonale", "StampanteCertificati",
        "StampanteRicettarioSSN", "StampanteRicettarioINPS", "StampanteRicettarioINAIL", "StampaTimbroRicettarioSSN",
        "StampaCodiceaBarreFarmaco", "StampaCodiceaBarrePrestazioni", "StampaSempreASLPaziente",
        "StampaAIFARicettarioSSN", "StampaConfezioniSSN", "StampaTimbroRicettarioINPS", "StampaTimbroRicettarioINAIL",
        "SegnalaScadenzeGiorniPrima"};
    QCOMPARE(IniFile(TConfig::NomeFileIni()).chiavi(QStringLiteral("Impostazioni")), attese);
    // Booleans as "1"/"0".
    QVERIFY(LeggiFile(TConfig::NomeFileIni()).contains("StampaTimbroRicettarioSSN=1"));

    // Saving the header does not create the archive folder, so the test has to make it first.
    QDir().mkpath(gConfig->Archivi);
    QVERIFY(gGlobalConfig->Salva());
    // NumeroCivico comes last, away from the rest of the address.
    QCOMPARE(IniFile(TGlobalConfig::NomeFileIni()).chiavi(QStringLiteral("Fatturazione")),
             (QStringList{"FatturazioneCentralizzata", "RagioneSociale", "Indirizzo", "Cap", "IDComune", "PIVA", "CF",
                          "Telefono", "NumeroCivico"}));
}

void TestConfig::valoriMalformati()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    // The section name is in lower case on purpose and must still be found. The first three values
    // are unusable, the last two are good.
    ScriviFile(TConfig::NomeFileIni(),
               "[impostazioni]\nSegnalaScadenzeGiorniPrima=sette\nStampaTimbroRicettarioSSN=forse\n"
               "IDUltimoUtente=\nStampaConfezioniSSN=4\nFormatoImmagini=PNG\n");
    TConfig c;
    c.Carica();
    // Each bad value falls back to its own default: "sette" gives 7 because that is the default,
    // not because the word is understood, "forse" gives true and the empty number gives 0. The
    // good values are kept, so one bad line does not discard the rest.
    QCOMPARE(c.SegnalaScadenzeGiorniPrima, 7);
    QVERIFY(c.StampaTimbroRicettarioSSN);
    QCOMPARE(c.IDUltimoUtente, 0);
    QCOMPARE(c.StampaConfezioniSSN, 4);
    QCOMPARE(c.FormatoImmagini, QStringLiteral("PNG"));

    // An ini file that cannot be read gives the defaults as well.
    QFile::setPermissions(TConfig::NomeFileIni(), QFileDevice::Permissions());
    // Some accounts, such as root, can open the file in spite of its permissions. The check runs
    // only where the file is really unreadable.
    if (!QFile(TConfig::NomeFileIni()).open(QIODevice::ReadOnly)) {
        TConfig d;
        d.Carica();
        // The file still says 4 and PNG, so 0 and Jpg can only be the defaults.
        QCOMPARE(d.StampaConfezioniSSN, 0);
        QCOMPARE(d.FormatoImmagini, QStringLiteral("Jpg"));
    }
    // Gives the owner access again before the environment is torn down.
    QFile::setPermissions(TConfig::NomeFileIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestConfig::nessunaStampante()
{
    AmbienteTest amb;
    // The printers must be simulated before start-up, which is when the settings take their
    // default names from the list.
    SimulaStampanti({});
    QVERIFY(amb.avvia());
    // With no printer installed the flag is set and the names stay empty, instead of naming a
    // printer that does not exist.
    QVERIFY(gConfig->NessunaStampante);
    QCOMPARE(gConfig->StampanteCertificati, QString());
    QCOMPARE(gConfig->StampanteRicettarioINAIL, QString());
}

// A queue added without making it the default: the first installed printer
// stands in for the default, for new settings and for printers an earlier
// start stored empty; a printer the user chose stays.
void TestConfig::senzaStampantePredefinita_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("certificati");
    // An empty value means that no ini file is written before start-up, as on a first run.
    QTest::newRow("nessuna impostazione") << QByteArray() << QStringLiteral("Ufficio");
    QTest::newRow("salvata vuota") << QByteArray("[Impostazioni]\r\nStampanteCertificati=\r\n") << QStringLiteral("Ufficio");
    QTest::newRow("scelta dall'utente") << QByteArray("[Impostazioni]\r\nStampanteCertificati=PDF\r\n") << QStringLiteral("PDF");
}

void TestConfig::senzaStampantePredefinita()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, certificati);
    AmbienteTest amb;
    // The second argument is the default printer, left empty here while two printers are
    // installed.
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("PDF")}, QString());
    // The file has to be in place before avvia, which loads it.
    if (!ini.isEmpty())
        QVERIFY(ScriviFile(TConfig::NomeFileIni(), ini));
    QVERIFY(amb.avvia());
    QVERIFY(!gConfig->NessunaStampante);
    QCOMPARE(gConfig->StampanteCertificati, certificati);
    // None of the rows stores these two printers, so they take the first installed one even where
    // the certificate printer was chosen by the user.
    QCOMPARE(gConfig->StampanteRicettarioSSN, QStringLiteral("Ufficio"));
    QCOMPARE(gConfig->StampanteRicettarioINAIL, QStringLiteral("Ufficio"));
    // What is saved names a printer.
    QVERIFY(gConfig->Salva());
    QCOMPARE(IniFile(TConfig::NomeFileIni()).leggiStringa(QStringLiteral("Impostazioni"),
                                                          QStringLiteral("StampanteRicettarioPersonale"), QString()),
             QStringLiteral("Ufficio"));
}

void TestConfig::archiviNonRaggiungibiliNonVengonoSovrascritti()
{
    AmbienteTest amb;
    const QString condivisa = amb.radice() + QStringLiteral("/server/Archivi Studio");
    QVERIFY(amb.avvia());
    // The folder named here has not been created, so to the program it looks like a share that is
    // not reachable.
    ScriviFile(TConfig::NomeFileIni(), ("[Impostazioni]\r\nArchivi=" + condivisa + "\r\n").toUtf8());

    TConfig c;
    c.Carica();
    // The two paths are kept apart: Archivi is the folder used in this session, ArchiviMemorizzati
    // the one that the next save writes.
    QVERIFY(c.ArchiviSostituiti());
    QCOMPARE(c.Archivi, TConfig::CartellaArchiviPredefinita());
    QCOMPARE(c.ArchiviMemorizzati, condivisa);
    // A save made during this session (the login writes the last user) keeps
    // the share in the ini file.
    c.IDUltimoUtente = 3;
    QVERIFY(c.Salva());
    QCOMPARE(IniFile(TConfig::NomeFileIni()).leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString()),
             condivisa);
    // When the share is back, the next start uses it again.
    QDir().mkpath(condivisa);
    TConfig d;
    d.Carica();
    QVERIFY(!d.ArchiviSostituiti());
    QCOMPARE(d.Archivi, condivisa);
    // The user number saved during the replaced session was not lost either.
    QCOMPARE(d.IDUltimoUtente, 3);

    // Once the user adopts the default, it is what gets saved.
    QDir(condivisa).removeRecursively();
    TConfig e;
    e.Carica();
    // Without this call the save below would write the share again, as it did for the first
    // object.
    e.AccettaArchiviPredefiniti();
    QVERIFY(e.Salva());
    QCOMPARE(IniFile(TConfig::NomeFileIni()).leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString()),
             TConfig::CartellaArchiviPredefinita());

    // The default folder itself, stored and missing, replaces nothing.
    ScriviFile(TConfig::NomeFileIni(), ("[Impostazioni]\r\nArchivi=" + TConfig::CartellaArchiviPredefinita() + "/\r\n").toUtf8());
    TConfig f;
    f.Carica();
    QVERIFY(!f.ArchiviSostituiti());
    QCOMPARE(f.Archivi, TConfig::CartellaArchiviPredefinita());
}

void TestConfig::cartellaCambiataAlProssimoAvvio()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    const QString attuale = gConfig->Archivi;
    const QString nuova = amb.radice() + QStringLiteral("/Nuovi Archivi");
    QDir().mkpath(nuova);
    // Changes only what will be saved. The archives in use stay the same until a new object loads
    // the file, so a running session does not switch folders halfway.
    gConfig->ImpostaArchiviAlProssimoAvvio(nuova);
    QCOMPARE(gConfig->Archivi, attuale);
    QVERIFY(gConfig->Salva());
    TConfig prossimo;
    prossimo.Carica();
    QCOMPARE(prossimo.Archivi, nuova);
}

void TestConfig::configurazioneGlobaleBesideArchives()
{
    // Two workstations pointing at the same archive folder share the header.
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    const QString archivi = amb.radice() + QStringLiteral("/condivisi");
    QDir().mkpath(archivi);
    // Section and key are written in a different case from the one the program uses, and the
    // municipality is not a number. The first must not matter, and the second must give 0 without
    // spoiling the other values.
    ScriviFile(archivi + QStringLiteral("/ClinoraGlb.ini"),
               "[FATTURAZIONE]\r\nfatturazionecentralizzata=1\r\nRagioneSociale=Poliambulatorio San Luca\r\nIDComune=abc\r\n");
    // Has to come before Carica, which looks for the header in the folder set here.
    gConfig->ImpostaArchivi(archivi);
    TGlobalConfig g;
    g.Carica();
    QVERIFY(g.FatturazioneCentralizzata);
    QCOMPARE(g.RagioneSociale, QStringLiteral("Poliambulatorio San Luca"));
    QCOMPARE(g.IDComune, 0);
}

void TestConfig::configurazioneGlobaleSenzaCartella()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    // The folder does not exist, as with a share that is not mounted. Saving must report an error
    // and must not create the folder, or the header would end up in a local folder that other
    // workstations do not see.
    gConfig->ImpostaArchivi(amb.radice() + QStringLiteral("/non-montata"));
    QString errore;
    QVERIFY(!gGlobalConfig->Salva(&errore));
    QVERIFY(!errore.isEmpty());
    QVERIFY(!QFileInfo::exists(amb.radice() + QStringLiteral("/non-montata")));
}

// Runs with QCoreApplication only, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
