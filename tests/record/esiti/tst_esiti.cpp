/*
 * Runs the outcome routines against a real archive that is built anew for each test and data row.
 * The fixture inserts one patient, two visits and a small catalogue of services, and the helpers
 * then create outcomes through AggiungiEsito and adjust them with plain SQL. The tests read the
 * results back through LeggiEsitiGenerici and ImpostaEsitoVis, or directly from the tables and the
 * file folders. Services are known by their fixed codes from 90001 to 90012, so a change to the
 * catalogue in init affects the expected texts and lists of many tests.
 */
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "core/diario/DiarioClinico.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/DatiEsiti.h"
#include "record/esiti/Esiti.h"
#include "AmbienteTest.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The outcomes of a patient as the outcomes window lists and summarises
// them, and the routines that add and delete outcomes, on a real archive.
class TestEsiti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void riassunti_data();
    void riassunti();
    void senzaVisitaOData();
    void filtro_data();
    void filtro();
    void aggiungiEsito_data();
    void aggiungiEsito();
    void protocollo();
    void protocolloAnnullato();
    void protocolloTuttoONiente();
    void eliminazione();

private:
    // Goes through the global frmDatiStile, which cleanup deletes and sets to null, so the helpers
    // that use it work only between init and cleanup.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    // An outcome of the patient at visit 1 (or none); returns its id.
    qint64 esito(qint64 codice, const QString &dataEsito, bool visita = true);
    QStringList esamiElencati(int categoria);
    std::unique_ptr<AmbienteTest> m_amb;
    // Lives as long as one test; cleanup releases it before the archive and the environment go
    // away.
    std::unique_ptr<MessaggiScriptati> m_msg;
};

// Qt Test calls this before every test function and every data row, so no outcome carries over
// from one row to the next. The patient is inserted first because the visits and the current
// patient both refer to ID 1, the number that the tests use throughout.
void TestEsiti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES ('Mario', 'Rossi', 1, "
           "'1980-05-20', 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    // The visits of the patient, as far as the outcomes read them.
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (1, 1, '2020-01-10'), (2, 1, '2021-03-05')");
    // A numeric exam 70-110 mg/dL; a composite of six (the first numeric
    // with the same range, the others free text); an instrumental exam, a
    // specialist visit and another service.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore, IDUDM)"
           " VALUES (90001, 'Glicemia', 'S', 1, 'N', 1), (90002, 'Emocromo', 'C', 1, 'A', NULL),"
           " (90003, 'Emoglobina', 'S', 1, 'N', NULL), (90004, 'Formula', 'S', 1, 'A', NULL),"
           " (90005, 'Piastrine', 'S', 1, 'A', NULL), (90006, 'Ematocrito', 'S', 1, 'A', NULL),"
           " (90007, 'Leucociti', 'S', 1, 'A', NULL), (90008, 'Eritrociti', 'S', 1, 'A', NULL),"
           " (90010, 'Elettrocardiogramma', 'S', 2, 'A', NULL), (90011, 'Visita cardiologica', 'S', 3, 'A', NULL),"
           " (90012, 'Consulenza', 'S', 4, 'A', NULL)");
    // The components are linked in the order 90003 to 90008. The tests expect the value rows of a
    // new composite outcome in this same order.
    esegui("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola) VALUES (90002, 90003),"
           " (90002, 90004), (90002, 90005), (90002, 90006), (90002, 90007), (90002, 90008)");
    // Only the two numeric exams get limits. With 70 to 110, a value of 200 is out of range and
    // 90.5 is within it.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo, ValoreMin,"
           " ValoreMax) VALUES (90001, 'E', 1, 'M', 70, 110), (90003, 'E', 1, 'M', 70, 110)");
    // The tests write report and media files straight into these folders, so they must exist
    // beforehand.
    for (const QString &c : {CartellaRefertiTestuali(), CartellaImmaginiEsiti(), CartellaAudioEsiti(),
                             CartellaVideoEsiti()})
        QVERIFY(QDir().mkpath(c));
}

// Runs after each test and each data row. The selector is taken back first because the one
// registered by protocollo refers to local variables of that method. The object that holds the
// connection is deleted before the environment, and the global pointer is set to null so that
// nothing keeps a dangling address.
void TestEsiti::cleanup()
{
    RegistraSelettorePrestazioni({});
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// A failed statement ends the whole run through qFatal, since a test on half-prepared data would
// prove nothing.
void TestEsiti::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Returns the first column of the first row. A query without rows is as fatal as an SQL error, so
// callers use it for aggregates, which give a row even over an empty table, or for rows that must
// exist.
QVariant TestEsiti::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Whether the service is composite is looked up in the catalogue, so callers pass only the code.
// The outcome date is set by a separate UPDATE because AggiungiEsito leaves it null; an empty
// dataEsito keeps it that way. Any failure is fatal, so the returned ID is that of a stored
// outcome.
qint64 TestEsiti::esito(qint64 codice, const QString &dataEsito, bool visita)
{
    qint64 id = 0;
    QString errore;
    const bool composta = valore(QString("SELECT TipoPrestazione FROM Prestazioni WHERE CodicePrestazione = %1")
                                     .arg(codice)).toString() == "C";
    if (!AggiungiEsito(db(), 1, codice, QVariant(), composta, visita ? QVariant(1) : QVariant(), &id, &errore))
        qFatal("%s", qPrintable(errore));
    if (!dataEsito.isEmpty())
        esegui(QString("UPDATE \"Esiti Generici\" SET DataEsito = '%1' WHERE IDEsitoGen = %2").arg(dataEsito).arg(id));
    return id;
}

// Keeps the order of LeggiEsitiGenerici, so comparing the result checks both the filter and the
// sorting. Category 0 means no filter.
QStringList TestEsiti::esamiElencati(int categoria)
{
    QList<RigaEsito> righe;
    QString errore;
    if (!LeggiEsitiGenerici(db(), 1, categoria, righe, &errore))
        qFatal("%s", qPrintable(errore));
    QStringList esami;
    for (const RigaEsito &r : righe)
        esami << r.DescrizionePrestazione;
    return esami;
}

// The rows fix the precedence between the sources of the summary. A missing date wins over
// everything, then the normal flag wins over the values. After that the category decides:
// laboratory exams show values, instrumental exams prefer the media count to the report, and
// specialist visits look at the report alone.
void TestEsiti::riassunti_data()
{
    QTest::addColumn<qint64>("codice");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("normale");
    QTest::addColumn<QString>("valori");   // SQL SET of the value rows, '' none
    QTest::addColumn<int>("compilati");    // free-text components filled
    QTest::addColumn<bool>("referto");
    QTest::addColumn<int>("media");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("rosso");

    const QString d = "2020-01-15";
    const QString fuori = "ValoreNumerico = 200";
    QTest::newRow("senza data, tutto inserito") << qint64(90001) << "" << true << fuori << 0 << true << 2
                                                << "Non inserito" << false;
    // The value 200 exceeds 110, but the normal flag hides it: the text is "Normale" and nothing
    // is red.
    QTest::newRow("normale con valore fuori") << qint64(90001) << d << true << fuori << 0 << false << 0 << "Normale"
                                              << false;
    QTest::newRow("valore fuori norma") << qint64(90001) << d << false << fuori << 0 << false << 0 << "200 mg/dL"
                                        << true;
    // The value is stored with a point and shown with a decimal comma.
    QTest::newRow("valore nei limiti") << qint64(90001) << d << false << "ValoreNumerico = 90.5" << 0 << false << 0
                                       << "90,5 mg/dL" << false;
    // A dated laboratory exam without a value gives an empty text, not "Non inserito" as the other
    // categories do.
    QTest::newRow("laboratorio senza valore") << qint64(90001) << d << false << "" << 0 << false << 0 << "" << false;
    QTest::newRow("composta, nessuno") << qint64(90002) << d << false << "" << 0 << false << 0 << "0 valori su 6"
                                       << false;
    QTest::newRow("composta, uno") << qint64(90002) << d << false << "" << 1 << false << 0 << "un valore su 6"
                                   << false;
    QTest::newRow("composta, due") << qint64(90002) << d << false << "" << 2 << false << 0 << "2 valori su 6"
                                   << false;
    // Here 200 goes to the numeric component 90003 and one free-text component is filled, which
    // makes 2 values of 6. One value out of range is enough to turn the whole composite red.
    QTest::newRow("composta, uno fuori norma") << qint64(90002) << d << false << fuori << 1 << false << 0
                                               << "2 valori su 6" << true;
    QTest::newRow("strumentale vuoto") << qint64(90010) << d << false << "" << 0 << false << 0 << "Non inserito"
                                       << false;
    QTest::newRow("strumentale referto") << qint64(90010) << d << false << "" << 0 << true << 0 << "Referto inserito"
                                         << false;
    QTest::newRow("strumentale un media") << qint64(90010) << d << false << "" << 0 << false << 1
                                          << "un esito MM inserito" << false;
    // With both present the media count is shown and the report is not mentioned.
    QTest::newRow("strumentale referto e due media") << qint64(90010) << d << false << "" << 0 << true << 2
                                                     << "2 esiti MM inseriti" << false;
    QTest::newRow("visita referto e media") << qint64(90011) << d << false << "" << 0 << true << 2
                                            << "Referto inserito" << false;
    // Media do not count for a specialist visit: two of them without a report still give "Non
    // inserito".
    QTest::newRow("visita solo media") << qint64(90011) << d << false << "" << 0 << false << 2 << "Non inserito"
                                       << false;
    QTest::newRow("altro referto") << qint64(90012) << d << false << "" << 0 << true << 0 << "Referto inserito"
                                   << false;
}

// Builds one outcome from the data row, then follows the path of the window: read the list, open
// the data module for the patient, derive the visible row.
void TestEsiti::riassunti()
{
    QFETCH(qint64, codice);
    QFETCH(QString, data);
    QFETCH(bool, normale);
    QFETCH(QString, valori);
    QFETCH(int, compilati);
    QFETCH(bool, referto);
    QFETCH(int, media);
    QFETCH(QString, testo);
    QFETCH(bool, rosso);

    const qint64 id = esito(codice, data);
    if (normale)
        esegui(QString("UPDATE \"Esiti Generici\" SET EsitoNormale = 1 WHERE IDEsitoGen = %1").arg(id));
    // The numeric value goes to the exam itself or to the composite's
    // numeric component; the free-text components are filled in order.
    if (!valori.isEmpty())
        esegui(QString("UPDATE \"Esiti Laboratorio\" SET %1 WHERE IDEsitoGen = %2 AND CodicePrestazione IN (%3, 90003)")
                   .arg(valori).arg(id).arg(codice));
    // The limit sits in a subquery because a plain UPDATE in SQLite does not normally accept one.
    // For the composite with compilati 2, the rows of 90004 and 90005 receive 'ok'. With compilati
    // 0 the limit selects nothing, so the statement is harmless for the other exams.
    esegui(QString("UPDATE \"Esiti Laboratorio\" SET ValoreAltro = 'ok' WHERE IDEsitoLab IN (SELECT IDEsitoLab FROM"
                   " \"Esiti Laboratorio\" WHERE IDEsitoGen = %1 AND CodicePrestazione <> 90003 AND %2 <> 90001"
                   " ORDER BY IDEsitoLab LIMIT %3)").arg(id).arg(codice).arg(compilati));
    // The report exists only as a file named after patient and outcome, such as 1_7.rvf for
    // outcome 7. No table is touched, so the summary has to find it by this name.
    if (referto)
        QVERIFY(ScriviFile(QDir(CartellaRefertiTestuali()).filePath(QString("1_%1.rvf").arg(id)), "referto"));
    // Only rows are inserted, without media files: the number in the summary comes from the table.
    for (int i = 0; i < media; ++i)
        esegui(QString("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (%1, 'I')").arg(id));

    QList<RigaEsito> righe;
    QString errore;
    QVERIFY2(LeggiEsitiGenerici(db(), 1, 0, righe, &errore), qPrintable(errore));
    QCOMPARE(righe.size(), 1);
    // Opened after all the changes above and before ImpostaEsitoVis, which takes it as its second
    // source beside the row.
    TDataModuleEsiti dati(db());
    QVERIFY2(dati.Apri(1, &errore), qPrintable(errore));
    const TEsitoGenVis vis = ImpostaEsitoVis(righe.first(), dati);
    QCOMPARE(vis.IDEsitoGen, id);
    QCOMPARE(vis.EsitoStr, testo);
    QCOMPARE(vis.FuoriNorma, rosso);
}

// The outcomes are created from undated to newest, the opposite of the expected list, so plain
// insertion order would not pass.
void TestEsiti::senzaVisitaOData()
{
    esito(90010, "", false);                              // no visit: never listed
    const qint64 senzaData = esito(90001, "");
    const qint64 vecchio = esito(90012, "2019-06-01");
    const qint64 recente = esito(90011, "2022-02-02");
    // Moves this outcome to the second visit, so that the visit date checked below shows that each
    // row is joined to its own visit.
    esegui(QString("UPDATE \"Esiti Generici\" SET IDVisita = 2 WHERE IDEsitoGen = %1").arg(recente));
    QList<RigaEsito> righe;
    QString errore;
    QVERIFY2(LeggiEsitiGenerici(db(), 1, 0, righe, &errore), qPrintable(errore));
    QCOMPARE(righe.size(), 3);
    // Newest outcome date first, outcomes without a date last.
    QCOMPARE(righe.at(0).IDEsitoGen, recente);
    QCOMPARE(righe.at(0).DataVisita, QDate(2021, 3, 5));
    QCOMPARE(righe.at(0).DescrizioneCategoria, QStringLiteral("Visite Spec."));
    QCOMPARE(righe.at(1).IDEsitoGen, vecchio);
    QCOMPARE(righe.at(2).IDEsitoGen, senzaData);
    QVERIFY(!righe.at(2).DataEsito.isValid());
    QCOMPARE(righe.at(2).DataVisita, QDate(2020, 1, 10));
    // Another patient's outcomes are not among them.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, TDP) VALUES ('Anna', 'Bianchi', 0, 1)");
    // This outcome belongs to patient 2 but points to visit 1, which is a visit of patient 1.
    // Selecting by the patient of the visit would list it; selecting by the patient of the outcome
    // does not.
    esegui("INSERT INTO \"Esiti Generici\" (CodicePrestazione, IDPaziente, IDVisita) VALUES (90001, 2, 1)");
    // The list still holds the three rows of the first reading. A size of 3 therefore also shows
    // that the call replaces the content instead of appending to it.
    QVERIFY2(LeggiEsitiGenerici(db(), 1, 0, righe, &errore), qPrintable(errore));
    QCOMPARE(righe.size(), 3);
}

// The row names serve as the expected labels of the filter, and the category number is the
// position of the label in VociFiltroCategorie. Renaming or renumbering a row changes what is
// tested.
void TestEsiti::filtro_data()
{
    QTest::addColumn<int>("categoria");
    QTest::addColumn<QStringList>("esami");
    // Newest first: the dates in filtro rise from 1 to 5 January with the codes, so Consulenza
    // leads and Glicemia closes.
    QTest::newRow("Tutti") << 0 << QStringList{"Consulenza", "Visita cardiologica", "Elettrocardiogramma",
                                               "Emocromo", "Glicemia"};
    QTest::newRow("Laboratorio") << 1 << QStringList{"Emocromo", "Glicemia"};
    QTest::newRow("Strumentali") << 2 << QStringList{"Elettrocardiogramma"};
    QTest::newRow("Visite Spec.") << 3 << QStringList{"Visita cardiologica"};
    QTest::newRow("Altri") << 4 << QStringList{"Consulenza"};
}

void TestEsiti::filtro()
{
    QFETCH(int, categoria);
    QFETCH(QStringList, esami);
    // Ties the index of each label to the category number that the query filters by.
    QCOMPARE(VociFiltroCategorie().at(categoria), QString(QTest::currentDataTag()));
    esito(90001, "2020-01-01");
    esito(90002, "2020-01-02");
    esito(90010, "2020-01-03");
    esito(90011, "2020-01-04");
    esito(90012, "2020-01-05");
    QCOMPARE(esamiElencati(categoria), esami);
}

// The last column lists the codes of the value rows to be created. A single service gets one row
// with its own code, even if it is instrumental. A composite gets one row for each component and
// none for itself.
void TestEsiti::aggiungiEsito_data()
{
    QTest::addColumn<qint64>("codice");
    QTest::addColumn<bool>("composta");
    QTest::addColumn<QString>("righe");
    QTest::newRow("singola") << qint64(90001) << false << "90001";
    QTest::newRow("strumentale") << qint64(90010) << false << "90010";
    QTest::newRow("composta") << qint64(90002) << true << "90003,90004,90005,90006,90007,90008";
}

void TestEsiti::aggiungiEsito()
{
    QFETCH(qint64, codice);
    QFETCH(bool, composta);
    QFETCH(QString, righe);
    qint64 id = 0;
    QString errore;
    QVERIFY2(AggiungiEsito(db(), 1, codice, QDate(2020, 2, 3), composta, QVariant(2), &id, &errore),
             qPrintable(errore));
    QVERIFY(id > 0);
    // Joining with || gives null as soon as one part is null, so only DataEsito, which is expected
    // to be null, is wrapped in COALESCE. A null in another column would empty the whole text and
    // fail the comparison. For code 90001 the expected text is 0|90001|2020-02-03|1|2|-|0.
    QCOMPARE(valore(QString("SELECT IDRichiesta || '|' || CodicePrestazione || '|' || DataPrescrizione || '|' ||"
                            " IDPaziente || '|' || IDVisita || '|' || COALESCE(DataEsito, '-') || '|' || EsitoNormale"
                            " FROM \"Esiti Generici\" WHERE IDEsitoGen = %1").arg(id)).toString(),
             QString("0|%1|2020-02-03|1|2|-|0").arg(codice));
    // Rows that already carry a value are filtered out, so a prefilled row would show up as a
    // missing code. The inner ordering by IDEsitoLab makes the sequence of creation part of the
    // check.
    QCOMPARE(valore(QString("SELECT GROUP_CONCAT(CodicePrestazione) FROM (SELECT CodicePrestazione FROM"
                            " \"Esiti Laboratorio\" WHERE IDEsitoGen = %1 AND ValoreNumerico IS NULL AND"
                            " ValoreAltro IS NULL ORDER BY IDEsitoLab)").arg(id)).toString(),
             righe);
}

// Follows a whole selection: a temporary request is created, the selector attaches services to it,
// and each service becomes an outcome. The temporary request and its services must be gone
// afterwards.
void TestEsiti::protocollo()
{
    // Another request in the archive, with its services: it must stay.
    esegui("INSERT INTO \"Richieste ed Accertamenti\" (IDRichiesta, IDPaziente) VALUES (500, 1)");
    esegui("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES (500, 90010)");
    int vista = -1;
    QString fittizia;
    // Stands in for the selection window. It reads the request from inside the callback because
    // that row no longer exists once the call returns, and it makes its choice by inserting
    // services under the ID it was given. Returning true confirms the choice.
    RegistraSelettorePrestazioni([&](QWidget *, const QSqlDatabase &d, int idRichiesta) {
        vista = idRichiesta;
        QSqlQuery q(d);
        q.exec(QString("SELECT IDPaziente || '|' || RichiestaFittizia || '|' || InserimentoEsiti || '|' || DaStampare"
                       " FROM \"Richieste ed Accertamenti\" WHERE IDRichiesta = %1").arg(idRichiesta));
        if (q.next())
            fittizia = q.value(0).toString();
        return q.exec(QString("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES"
                              " (%1, 90001), (%1, 90002)").arg(idRichiesta));
    });
    QList<qint64> nuovi;
    QString errore;
    QVERIFY2(AggiungiEsitiDaSelezione(nullptr, db(), 1, QVariant(), &nuovi, &errore), qPrintable(errore));
    QVERIFY(vista > 0);
    // Patient 1, then RichiestaFittizia 1, InserimentoEsiti 1 and DaStampare 0, as seen by the
    // selector while the request existed.
    QCOMPARE(fittizia, QStringLiteral("1|1|1|0"));
    QCOMPARE(nuovi.size(), 2);
    // Each entry reads code, request, visit and number of value rows. The outcomes carry request 0
    // instead of the temporary ID, no visit, and 1 or 6 value rows for the single and the
    // composite service.
    QCOMPARE(valore(QString("SELECT GROUP_CONCAT(CodicePrestazione || ':' || IDRichiesta || ':' ||"
                            " COALESCE(IDVisita, '-') || ':' || (SELECT COUNT(*) FROM \"Esiti Laboratorio\" L"
                            " WHERE L.IDEsitoGen = E.IDEsitoGen)) FROM \"Esiti Generici\" E")).toString(),
             QStringLiteral("90001:0:-:1,90002:0:-:6"));
    // No scratch row left; the other request untouched.
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDRichiesta) FROM \"Richieste ed Accertamenti\"").toString(),
             QStringLiteral("500"));
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDRichiesta || ':' || CodicePrestazione) FROM \"Prestazioni per Richiesta\"")
                 .toString(),
             QStringLiteral("500:90010"));
    // Without a visit the new outcomes are not listed.
    QVERIFY(esamiElencati(0).isEmpty());
}

// Cancelling is not an error: the call succeeds with an empty list, so a caller must look at the
// list to know whether anything was added.
void TestEsiti::protocolloAnnullato()
{
    RegistraSelettorePrestazioni([](QWidget *, const QSqlDatabase &, int) { return false; });
    QString errore;
    QList<qint64> nuovi;
    QVERIFY2(AggiungiEsitiDaSelezione(nullptr, db(), 1, QVariant(), &nuovi, &errore), qPrintable(errore));
    QVERIFY(nuovi.isEmpty());
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Esiti Generici\"").toInt(), 0);
    // The temporary request has to be removed on this path too.
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Richieste ed Accertamenti\"").toInt(), 0);
}

// The choice holds a single exam and a composite, so the failure comes when part of the work is
// already written.
void TestEsiti::protocolloTuttoONiente()
{
    // The last component cannot be written: nothing of the choice may stay,
    // and still no scratch row.
    esegui("CREATE TRIGGER rifiuta BEFORE INSERT ON \"Esiti Laboratorio\" WHEN NEW.CodicePrestazione = 90008"
           " BEGIN SELECT RAISE(ABORT, 'rifiutato'); END");
    // Confirms the same choice as in protocollo, so the failure can come only from the later
    // writing of the outcomes.
    RegistraSelettorePrestazioni([](QWidget *, const QSqlDatabase &d, int idRichiesta) {
        QSqlQuery q(d);
        return q.exec(QString("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES"
                              " (%1, 90001), (%1, 90002)").arg(idRichiesta));
    });
    QString errore;
    // The list of new outcomes is optional: null is passed here.
    QVERIFY(!AggiungiEsitiDaSelezione(nullptr, db(), 1, QVariant(), nullptr, &errore));
    // The text raised by the trigger must reach the caller. ABORT undoes only the failing
    // statement, so the empty tables checked below depend on the routine withdrawing its earlier
    // inserts itself.
    QVERIFY2(errore.contains("rifiutato"), qPrintable(errore));
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Esiti Generici\"").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Esiti Laboratorio\"").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Richieste ed Accertamenti\"").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Prestazioni per Richiesta\"").toInt(), 0);
}

// Deletes one of two outcomes of the same service, so everything that belongs to the second one
// shows whether the deletion reaches too far.
void TestEsiti::eliminazione()
{
    const qint64 id = esito(90010, "2020-01-15");
    const qint64 altro = esito(90010, "2020-01-16");
    esegui(QString("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (%1, 'I'), (%1, 'A'), (%2, 'I')")
               .arg(id).arg(altro));
    // The three media rows come from one INSERT into a new table and get consecutive IDs. The
    // lowest is the image; the audio and the image of the other outcome follow at +1 and +2.
    const qint64 mmImmagine = valore(QString("SELECT MIN(IDEsitoMM) FROM \"Esiti Multimediali\" WHERE IDEsitoGen = %1")
                                         .arg(id)).toLongLong();
    const qint64 mmAudio = mmImmagine + 1;
    const qint64 mmAltro = mmImmagine + 2;
    const QDir immagini(CartellaImmaginiEsiti()), audio(CartellaAudioEsiti()), referti(CartellaRefertiTestuali());
    // Reports are named by outcome ID and media by media ID. The image is written as both jpg and
    // png, and both must disappear.
    const QStringList via = {referti.filePath(QString("1_%1.rvf").arg(id)),
                             immagini.filePath(QString("1_%1.jpg").arg(mmImmagine)),
                             immagini.filePath(QString("1_%1.png").arg(mmImmagine)),
                             audio.filePath(QString("1_%1.wav").arg(mmAudio))};
    // The last name appends a 0 to the image ID: with ID 1 it is 1_10.jpg beside 1_1.jpg. It must
    // survive, which rules out deleting by name prefix.
    const QStringList restano = {referti.filePath(QString("1_%1.rvf").arg(altro)),
                                 immagini.filePath(QString("1_%1.jpg").arg(mmAltro)),
                                 immagini.filePath(QString("1_%1%2.jpg").arg(mmImmagine).arg(0))};
    for (const QString &f : via + restano)
        QVERIFY(ScriviFile(f, "x"));
    QList<RigaEsito> righe;
    QString errore;
    QVERIFY2(LeggiEsitiGenerici(db(), 1, 0, righe, &errore), qPrintable(errore));
    // Fills the clinical diary from the list first, one entry for each outcome, so that the
    // removal of an entry can be observed.
    QVERIFY(AggiornaDiarioClinico(RecordDiarioEsiti(righe), "IDEsitoGen", "DataEsito", false, ceEsito).riuscito);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Diario Clinico\" WHERE CodiceEvento = 4").toInt(), 2);

    QString erroreFile;
    // Problems with files have their own text, apart from the return value, so both have to be
    // checked.
    QVERIFY2(EliminaEsito(db(), 1, id, &errore, &erroreFile), qPrintable(errore));
    QVERIFY(erroreFile.isEmpty());
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Generici\" WHERE IDEsitoGen = %1").arg(id)).toInt(), 0);
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(id)).toInt(), 0);
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Multimediali\" WHERE IDEsitoGen = %1").arg(id)).toInt(), 0);
    // With one entry left the joined text is a plain number equal to the surviving ID. Two entries
    // would give text with a comma and none would give null; both convert to 0 and fail.
    QCOMPARE(valore(QString("SELECT GROUP_CONCAT(IDRecordEvento) FROM \"Diario Clinico\" WHERE CodiceEvento = 4"))
                 .toLongLong(),
             altro);
    for (const QString &f : via)
        QVERIFY2(!QFile::exists(f), qPrintable(f));
    for (const QString &f : restano)
        QVERIFY2(QFile::exists(f), qPrintable(f));
    // The other outcome keeps its rows.
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Multimediali\" WHERE IDEsitoGen = %1").arg(altro)).toInt(), 1);
    // The single value row that AggiungiEsito created for the surviving outcome is still there.
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Laboratorio\" WHERE IDEsitoGen = %1").arg(altro)).toInt(), 1);
}

QTEST_MAIN(TestEsiti)
#include "tst_esiti.moc"
