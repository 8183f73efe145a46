#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/documenti/CampiStandard.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Orologio.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Filling templates: the values of the standard fields and the fill of the
// placeholders of a document.
class TestRiempimento : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void campiStandard_data();
    void campiStandard();
    void chiaviSenzaValore_data();
    void chiaviSenzaValore();
    void aziendaMancante_data();
    void aziendaMancante();
    void specializzazioni_data();
    void specializzazioni();

private:
    void prepara(bool occupazionale, bool maschio);
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestRiempimento::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

// Mario Rossi (born in Milano, living in Torino) or Anna Bianchi, of the
// company 7 (in Milano); the physician Luca Verdi of Bergamo.
void TestRiempimento::prepara(bool occupazionale, bool maschio)
{
    m_amb = std::make_unique<AmbienteTest>(occupazionale);
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    esegui(maschio
               ? "INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, ID_Citta_Nascita, Residenza_indirizzo,"
                 " Residenza_numero, Residenza_CAP, Residenza_ID_Citta, ASL_numero, ASL_codice_fiscale, IDAzienda)"
                 " VALUES ('Mario', 'Rossi', 1, '1970-03-05', 4922, 'Via Roma', '12', '10121', 8723, '998877',"
                 " 'RSSMRA70C05F205Z', 7)"
               : "INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, ID_Citta_Nascita, Residenza_indirizzo,"
                 " Residenza_numero, Residenza_CAP, Residenza_ID_Citta, ASL_numero, ASL_codice_fiscale, IDAzienda)"
                 " VALUES ('Anna', 'Bianchi', 0, '1982-11-30 00:00:00', 4922, 'Via Roma', '12', '10121', 8723, '998877',"
                 " 'BNCNNA82S70F205X', 7)");
    esegui("INSERT INTO Aziende (IDAzienda, RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede)"
           " VALUES (7, 'Edilnord S.r.l.', 'Via Po', '8/A', '20121', 4922)");
    esegui("INSERT INTO Medici (IDMedico, Titolo, Nome, Cognome, CodiceFiscale, PartitaIVA, Indirizzo, Numero, CAP,"
           " IDCitta, Telefono, Email, Fax, DataLaurea, NumeroIscrizioneOrdine, NumeroConvenzionato, CodiceASL,"
           " CodiceINAIL, CodiceINPS) VALUES (5, 'Dott.', 'Luca', 'Verdi', 'VRDLCU60A01A794K', '01234567890',"
           " 'Corso Italia', '3', '24121', 770, '035 123456', 'verdi@example.it', '035 654321', '1986-07-20',"
           " '4567', 89, 'BG1', 111, 222)");
    esegui("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (5, 'Medicina del lavoro')");
    gInfoPaziente->IDPaziente = 1;
    QVERIFY(frmDatiStile->RiapriAnagrafica());
    QVERIFY(frmDatiStile->SelezionaMedico(5));
}

void TestRiempimento::cleanup()
{
    ImpostaOrologio(QDateTime());
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestRiempimento::campiStandard_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<bool>("maschio");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("valore");

    struct Riga { const char *tag, *uomo, *donna; };
    const Riga righe[] = {
        {"«data»", "12/12/2026", "12/12/2026"},
        {"«Nome Paziente»", "Mario", "Anna"},
        {"«cognome paziente»", "Rossi", "Bianchi"},
        {"«sig/sig.ra»", "Sig.", "Sig.ra"},
        {"«al/alla»", "al", "alla"},
        {"«il/la»", "il", "la"},
        {"«gli/le»", "gli", "le"},
        {"«o/a»", "o", "a"},
        {"«sesso paziente»", "M", "F"},
        {"«data nascita paziente»", "05/03/1970", "30/11/1982"},
        {"«comune nascita paziente»", "Milano", "Milano"},
        {"«comune residenza paziente»", "Torino", "Torino"},
        {"«provincia paziente»", "TO", "TO"},
        {"«regione paziente»", "Piemonte", "Piemonte"},
        {"«indirizzo paziente»", "Via Roma 12", "Via Roma 12"},
        {"«cap paziente»", "10121", "10121"},
        {"«asl paziente»", "998877", "998877"},
        {"«CF PAZIENTE»", "RSSMRA70C05F205Z", "BNCNNA82S70F205X"},
        {"«nome medico»", "Luca", "Luca"},
        {"«cognome medico»", "Verdi", "Verdi"},
        {"«titolo medico»", "Dott.", "Dott."},
        {"«indirizzo medico»", "Corso Italia 3", "Corso Italia 3"},
        {"«cap medico»", "24121", "24121"},
        {"«comune medico»", "Bergamo", "Bergamo"},
        {"«provincia medico»", "BG", "BG"},
        {"«regione medico»", "Lombardia", "Lombardia"},
        {"«cf medico»", "VRDLCU60A01A794K", "VRDLCU60A01A794K"},
        {"«pi medico»", "01234567890", "01234567890"},
        {"«telefono medico»", "035 123456", "035 123456"},
        {"«email medico»", "verdi@example.it", "verdi@example.it"},
        {"«fax medico»", "035 654321", "035 654321"},
        {"«data laurea medico»", "20/07/1986", "20/07/1986"},
        {"«n. ordine medico»", "4567", "4567"},
        {"«n. convenzione medico»", "89", "89"},
        {"«asl medico»", "BG1", "BG1"},
        {"«inail medico»", "111", "111"},
        {"«inps medico»", "222", "222"},
        {"«specializzazione medico»", "Medicina del lavoro", "Medicina del lavoro"},
        {"«ragione sociale azienda»", "Edilnord S.r.l.", "Edilnord S.r.l."},
        {"«indirizzo azienda»", "Via Po 8/A", "Via Po 8/A"},
        {"«cap azienda»", "20121", "20121"},
        {"«comune azienda»", "Milano", "Milano"},
        {"«provincia azienda»", "MI", "MI"},
        // Without guillemets, in any case.
        {"Cognome Paziente", "Rossi", "Bianchi"},
        {"DATA", "12/12/2026", "12/12/2026"},
    };
    for (bool occupazionale : {true, false})
        for (bool maschio : {true, false})
            for (const Riga &r : righe) {
                const QString tag = QString::fromUtf8(r.tag);
                QString valore = QString::fromUtf8(maschio ? r.uomo : r.donna);
                // The general-practice edition knows no companies.
                if (!occupazionale && tag.contains(QLatin1String("azienda")))
                    valore.clear();
                QTest::addRow("%s %s %s", occupazionale ? "occupazionale" : "medicina generale",
                              maschio ? "uomo" : "donna", r.tag)
                    << occupazionale << maschio << tag << valore;
            }
}

void TestRiempimento::campiStandard()
{
    QFETCH(bool, occupazionale);
    QFETCH(bool, maschio);
    QFETCH(QString, tag);
    QFETCH(QString, valore);
    prepara(occupazionale, maschio);
    QString letto = QStringLiteral("prima");
    QCOMPARE(GetFieldValueFromDatabase(tag, &letto), !valore.isEmpty());
    QCOMPARE(letto, valore);
}

void TestRiempimento::chiaviSenzaValore_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("risposta");
    QTest::newRow("intestazione: nota, vuota") << "«Intestazione»" << true;
    QTest::newRow("intestazione senza virgolette") << "INTESTAZIONE" << true;
    QTest::newRow("fax vuoto") << "«fax medico»" << false;
    QTest::newRow("indirizzo senza via né numero") << "«indirizzo medico»" << false;
    QTest::newRow("chiave ignota") << "«Motivo»" << false;
    QTest::newRow("chiave con spazi in più") << "«data »" << false;
    QTest::newRow("vuota") << "" << false;
}

void TestRiempimento::chiaviSenzaValore()
{
    QFETCH(QString, tag);
    QFETCH(bool, risposta);
    prepara(true, true);
    esegui("UPDATE Medici SET Fax = '', Indirizzo = NULL, Numero = '  '");
    QVERIFY(frmDatiStile->SelezionaMedico(5));
    QString letto = QStringLiteral("prima");
    QCOMPARE(GetFieldValueFromDatabase(tag, &letto), risposta);
    QCOMPARE(letto, QString());
}

void TestRiempimento::aziendaMancante_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("paziente senza azienda") << "UPDATE Anagrafica SET IDAzienda = 0";
    QTest::newRow("azienda che non esiste più") << "DELETE FROM Aziende";
}

void TestRiempimento::aziendaMancante()
{
    QFETCH(QString, sql);
    prepara(true, true);
    esegui(sql);
    QVERIFY(frmDatiStile->RiapriAnagrafica());
    for (const char *tag : {"«ragione sociale azienda»", "«indirizzo azienda»", "«cap azienda»", "«comune azienda»",
                            "«provincia azienda»"}) {
        QString letto;
        QVERIFY2(!GetFieldValueFromDatabase(QString::fromUtf8(tag), &letto), tag);
        QCOMPARE(letto, QString());
    }
    QString letto;
    QVERIFY(GetFieldValueFromDatabase(QStringLiteral("«cognome paziente»"), &letto));
}

void TestRiempimento::specializzazioni_data()
{
    QTest::addColumn<QStringList>("descrizioni");
    QTest::addColumn<QString>("valore");
    QTest::newRow("nessuna") << QStringList() << QString();
    QTest::newRow("una") << QStringList{"Igiene"} << "Igiene";
    QTest::newRow("due") << QStringList{"Igiene", "Cardiologia"} << "Igiene e Cardiologia";
    QTest::newRow("tre") << QStringList{"Igiene", "Cardiologia", "Medicina del lavoro"}
                         << "Igiene, Cardiologia e Medicina del lavoro";
    QTest::newRow("quattro") << QStringList{"A", "B", "C", "D"} << "A, B, C e D";
}

void TestRiempimento::specializzazioni()
{
    QFETCH(QStringList, descrizioni);
    QFETCH(QString, valore);
    prepara(true, true);
    esegui("DELETE FROM MediciSpecializzazione");
    for (const QString &d : descrizioni) {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        q.prepare("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (5, ?)");
        q.addBindValue(d);
        QVERIFY(q.exec());
    }
    // Another physician's specialisations are not his.
    esegui("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (6, 'Ortopedia')");
    QVERIFY(frmDatiStile->SelezionaMedico(5));
    QString letto;
    QCOMPARE(GetFieldValueFromDatabase(QStringLiteral("«Specializzazione Medico»"), &letto), !valore.isEmpty());
    QCOMPARE(letto, valore);
}

QTEST_MAIN(TestRiempimento)
#include "tst_riempimento.moc"
