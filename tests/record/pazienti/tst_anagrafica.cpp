/*
 * Checks the rules behind the patient registry without its form: the validation of a record, the
 * age text, the resolving of a birthplace for the tax code, and the creation and discarding of a
 * new patient. The first two work on plain values; calcolo and nuovoPazienteEScarto open a test
 * archive through AmbienteTest and then reach it through the global frmDatiStile. cleanup runs
 * after every data row and removes both, so each row starts from a new archive.
 */
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "record/pazienti/Anagrafica.h"
#include "AmbienteTest.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Lets the two enums travel through QTest::addColumn and QFETCH, which need registered metatypes.
// The macro has to stand at namespace scope, ahead of the first use.
Q_DECLARE_METATYPE(CampoAnagrafica)
Q_DECLARE_METATYPE(PaginaAnagrafica)

class TestAnagrafica : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void controlli_data();
    void controlli();
    void eta_data();
    void eta();
    void calcolo_data();
    void calcolo();
    void nuovoPazienteEScarto();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

namespace {
// A record that passes both checks, so that a data row breaks just the fields it names. The last
// visit is the blank date mask, which counts as no date and is accepted.
DatiAnagrafica completi()
{
    DatiAnagrafica d;
    d.nome = QStringLiteral("Mario");
    d.cognome = QStringLiteral("Rossi");
    d.dataNascita = QStringLiteral("17/06/1980");
    d.dataUltimaVisita = QStringLiteral("  /  /    ");
    d.cap = QStringLiteral("47121");
    d.codiceFiscale = QStringLiteral("RSSMRA80H17D704X");
    d.idAzienda = 1;
    d.idReparto = 2;
    d.idMansione = 3;
    return d;
}
} // namespace

void TestAnagrafica::cleanup()
{
    // The archive object goes before the environment it was opened in. Nulling the global keeps
    // the next cleanup from deleting it twice, and deleting a null pointer does nothing, so rows
    // that open no archive can pass here too.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestAnagrafica::controlli_data()
{
    QTest::addColumn<QStringList>("campi");  // field=value, applied to a complete record
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<CampoAnagrafica>("campo");
    QTest::addColumn<PaginaAnagrafica>("pagina");
    const auto anag = PaginaAnagrafica::DatiAnagrafici;
    const auto lav = PaginaAnagrafica::DatiLavorativi;
    // Each row also breaks what is checked later: only the first fault counts.
    QTest::newRow("tutto a posto") << QStringList{} << QString() << CampoAnagrafica::Nessuno << anag;
    // An empty CAP and a blank last visit are both allowed; the length rule applies once something
    // has been typed.
    QTest::newRow("cap vuoto, visita vuota") << QStringList{"cap=", "visita=  /  /    "} << QString()
                                             << CampoAnagrafica::Nessuno << anag;
    QTest::newRow("cinque cifre con un punto") << QStringList{"cap=471.1"} << QString() << CampoAnagrafica::Nessuno << anag;
    QTest::newRow("data di nascita") << QStringList{"nascita=31/02/1980", "visita=99/99/9999", "cap=1"}
                                     << "La data di nascita immessa non è valida, inserire una data valida!"
                                     << CampoAnagrafica::DataNascita << anag;
    // This date belongs to the work page, hence lav, although it is checked together with the date
    // of birth and before the CAP.
    QTest::newRow("data ultima visita") << QStringList{"visita=32/01/2020", "cap=1"}
                                        << "La data ultima visita immessa non è valida, inserire una data valida!"
                                        << CampoAnagrafica::DataUltimaVisita << lav;
    QTest::newRow("cap di quattro cifre") << QStringList{"cap=4712", "cf="} << "Il Cap deve contenere cinque cifre!"
                                          << CampoAnagrafica::CAP << anag;
    QTest::newRow("cap con una lettera") << QStringList{"cap=47a21", "cf="} << "Il Cap può contenere solo caratteri numerici!"
                                         << CampoAnagrafica::CAP << anag;
    QTest::newRow("codice fiscale vuoto") << QStringList{"cf=", "azienda=0"} << "Il Codice Fiscale deve contenere 16 caratteri"
                                          << CampoAnagrafica::CodiceFiscale << anag;
    // Fifteen characters, one short of the sixteen required.
    QTest::newRow("codice fiscale corto") << QStringList{"cf=RSSMRA80H17D704"} << "Il Codice Fiscale deve contenere 16 caratteri"
                                          << CampoAnagrafica::CodiceFiscale << anag;
    QTest::newRow("azienda") << QStringList{"azienda=0", "reparto=0"} << "E' necessario inserire l'azienda del paziente !"
                             << CampoAnagrafica::Azienda << lav;
    QTest::newRow("reparto") << QStringList{"reparto=0", "mansione=0"} << "E' necessario inserire il reparto paziente !"
                             << CampoAnagrafica::Reparto << lav;
    QTest::newRow("mansione") << QStringList{"mansione=0"} << "E' necessario inserire la mansione del paziente !"
                              << CampoAnagrafica::Mansione << lav;
}

void TestAnagrafica::controlli()
{
    QFETCH(QStringList, campi);
    QFETCH(QString, messaggio);
    QFETCH(CampoAnagrafica, campo);
    QFETCH(PaginaAnagrafica, pagina);
    DatiAnagrafica d = completi();
    for (const QString &c : campi) {
        // The name is what precedes the first equals sign and the value is all the rest, so "cap="
        // gives an empty string and "visita=  /  /    " keeps its blanks.
        const QString nome = c.section('=', 0, 0), valore = c.section('=', 1);
        if (nome == "nascita") d.dataNascita = valore;
        else if (nome == "visita") d.dataUltimaVisita = valore;
        else if (nome == "cap") d.cap = valore;
        else if (nome == "cf") d.codiceFiscale = valore;
        else if (nome == "azienda") d.idAzienda = valore.toInt();
        else if (nome == "reparto") d.idReparto = valore.toInt();
        else if (nome == "mansione") d.idMansione = valore.toInt();
        else QFAIL(qPrintable(c));
    }
    // The check has two stages, and the second runs only when the dates are accepted. With
    // nascita=31/02/1980 and cap=1 the date is reported and the CAP is not looked at.
    RifiutoAnagrafica r = ControllaDateAnagrafica(d);
    if (r.accettato())
        r = ControllaRestoAnagrafica(d);
    QCOMPARE(r.messaggio, messaggio);
    // For an accepted record only the empty message is compared, so the field and page given in
    // those rows have no effect.
    if (!messaggio.isEmpty()) {
        QCOMPARE(r.campo, campo);
        QCOMPARE(r.pagina, pagina);
    }
}

void TestAnagrafica::eta_data()
{
    QTest::addColumn<QString>("nascita");
    QTest::addColumn<QString>("atteso");
    // Today is 15/03/2024.
    QTest::newRow("compleanno domani") << "16/03/1980" << "43";
    // 2024 minus 1980 is 44, reached on the birthday itself; the row above, born one day later in
    // the year, is still 43.
    QTest::newRow("compleanno oggi") << "15/03/1980" << "44";
    QTest::newRow("compleanno ieri") << "14/03/1980" << "44";
    QTest::newRow("nessuna data") << "  /  /    " << "";
    QTest::newRow("non è una data") << "31/02/1980" << "";
    // A birth after today gives no text rather than a negative age, while a birth today gives "0":
    // the empty string and zero mean different things.
    QTest::newRow("nel futuro") << "16/03/2024" << "";
    QTest::newRow("nato oggi") << "15/03/2024" << "0";
    QTest::newRow("160 anni") << "15/03/1864" << "160";
    // Born in March 1863, the patient would be 161 on 15/03/2024, beyond the 160 that the row
    // above still shows, so the text is empty.
    QTest::newRow("oltre 160 anni") << "14/03/1863" << "";
}

void TestAnagrafica::eta()
{
    QFETCH(QString, nascita);
    QFETCH(QString, atteso);
    // Today is passed in as an argument, so the result does not depend on the day the tests run.
    QCOMPARE(TestoEtaAnagrafica(nascita, QDate(2024, 3, 15)), atteso);
}

void TestAnagrafica::calcolo_data()
{
    QTest::addColumn<QStringList>("dati");  // cognome, nome, data, comune, stato
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("luogo");  // description|code when accepted
    // A surname made of blanks counts as missing. The rows follow the order of the checks:
    // surname, name, date, municipality.
    QTest::newRow("cognome") << QStringList{" ", "", "", "", ""} << "Non è stato inserito il cognome del paziente." << "";
    QTest::newRow("nome") << QStringList{"Rossi", "", "", "", ""} << "Non è stato inserito il nome del paziente." << "";
    QTest::newRow("data non valida") << QStringList{"Rossi", "Mario", "31/02/1980", "", ""}
                                     << "La data immessa non è valida, inserire una data valida!" << "";
    QTest::newRow("data vuota") << QStringList{"Rossi", "Mario", "  /  /    ", "", ""}
                                << "Non è stata inserita la data di nascaita del paziente." << "";
    QTest::newRow("comune vuoto") << QStringList{"Rossi", "Mario", "17/06/1980", "", ""}
                                  << "Non è stato inserito il comune di nascita paziente." << "";
    // Italy as the state does not replace the municipality, whereas a foreign state does, as in
    // the last row.
    QTest::newRow("comune vuoto, stato Italia") << QStringList{"Rossi", "Mario", "17/06/1980", "", "Italia"}
                                                << "Non è stato inserito il comune di nascita paziente." << "";
    QTest::newRow("comune inesistente") << QStringList{"Rossi", "Mario", "17/06/1980", "Paperopoli", ""}
                                        << "Il comune di nascita non esiste." << "";
    QTest::newRow("comune senza codice") << QStringList{"Rossi", "Mario", "17/06/1980", "Borgo Nuovo", ""}
                                         << "Il codice del comune non è stato trovato." << "";
    QTest::newRow("comune omonimo senza provincia")
        << QStringList{"Rossi", "Mario", "17/06/1980", "Castro", ""}
        << "Esistono più comuni di nome \"Castro\": indicare anche la provincia, ad esempio \"Castro (LE)\"." << "";
    // Case is ignored and the province in brackets picks one of the namesakes; the description
    // returned is the registry's "Castro", without the province.
    QTest::newRow("comune omonimo con la provincia") << QStringList{"Rossi", "Mario", "17/06/1980", "castro (le)", ""} << ""
                                                     << "Castro|M261";
    // The blanks around the name are dropped, and a given municipality wins over the state: the
    // code is Forlì's and not that of France.
    QTest::newRow("comune") << QStringList{"Rossi", "Mario", "17/06/1980", " forlì ", "Francia"} << "" << "Forlì|D704";
    QTest::newRow("nato all'estero") << QStringList{"Rossi", "Mario", "17/06/1980", "", "francia"} << "" << "Francia|Z110";
}

void TestAnagrafica::calcolo()
{
    QFETCH(QStringList, dati);
    QFETCH(QString, messaggio);
    QFETCH(QString, luogo);
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(frmDatiStile->cnStandards());
    // Supplies the municipality for the "comune senza codice" row. The insert names no code
    // column, so the place is found but has no code to return.
    QVERIFY(q.exec("INSERT INTO Comuni (Descrizione, IDProvincia, Soppresso, Estero) VALUES ('Borgo Nuovo', 0, 0, 0)"));
    LuogoNascita trovato;
    // The five entries of dati go in by position. An empty result means accepted, and only then is
    // trovato compared.
    QCOMPARE(ControllaCalcoloCodiceFiscale(*frmDatiStile, dati[0], dati[1], dati[2], dati[3], dati[4], &trovato), messaggio);
    if (messaggio.isEmpty())
        QCOMPARE(trovato.descrizione + "|" + trovato.codice, luogo);
}

// A new patient starts with the defaults; given up, he leaves no row, no
// phone and no photo behind, and his id is never given again.
void TestAnagrafica::nuovoPazienteEScarto()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    int id = 0;
    QVERIFY2(CreaPaziente(db, 7, QDate(2024, 3, 15), &id, &errore), qPrintable(errore));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT IDMedico, Maschio, DataUltimaVisita, ID_Citta_Nascita, Residenza_ID_Citta,"
                                  " IDAzienda, IDReparto, IDMansione, TDP, ID_Stato_Nascita FROM Anagrafica WHERE IDPaziente = %1")
                       .arg(id)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 7);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-15 00:00:00"));
    // Columns 3 to 9 of the SELECT, from ID_Citta_Nascita to ID_Stato_Nascita: places, company,
    // department, job role and consent all start unset.
    for (int i = 3; i < 10; ++i)
        QCOMPARE(q.value(i).toInt(), 0);
    // Releases the open result before the same query object is used to write.
    q.finish();
    QVERIFY(q.exec(QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero) VALUES (%1, 1, '0543')").arg(id)));
    QVERIFY(QDir().mkpath(CartellaFotoAnagrafe()));
    // The two photos differ in extension and in its letter case; discarding the patient has to
    // remove both.
    for (const char *ext : {".png", ".Jpg"}) {
        QFile f(CartellaFotoAnagrafe() + "/" + QString::number(id) + ext);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Named after the next id, to show that the removal goes by the exact id.
    QFile altro(CartellaFotoAnagrafe() + "/" + QString::number(id + 1) + ".Jpg");
    QVERIFY(altro.open(QIODevice::WriteOnly));
    altro.close();

    QVERIFY2(ScartaPazienteNuovo(db, id, &errore), qPrintable(errore));
    // The sum is zero only if both the patient and his phone are gone.
    QVERIFY(q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = %1)"
                                  " + (SELECT COUNT(*) FROM AnagraficaTelefono WHERE IDPaziente = %1)").arg(id)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    q.finish();
    QVERIFY(CercaFotoAnagrafe(id).isEmpty());
    QVERIFY(altro.exists());  // another patient's photo stays
    int secondo = 0;
    QVERIFY(CreaPaziente(db, 7, QDate(2024, 3, 15), &secondo, &errore));
    // The first row has been deleted by now, so an id taken from the highest one left in the table
    // could come out equal to it; the second patient must still get a greater one.
    QVERIFY(secondo > id);
}

QTEST_MAIN(TestAnagrafica)
#include "tst_anagrafica.moc"
