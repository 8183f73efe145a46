/*
 * Checks how templates are filled, from single field values to printed pages. A test builds an
 * archive with prepara(), writes text and placeholders into a QTextDocument with scrivi(), runs
 * FillFields() and compares what visibile() reads back; the printing tests save the template first
 * and read the resulting PDF. Archive, current patient, physician, clock, printers and message
 * hooks are globals shared between tests, so cleanup() has to put them back after each row. After
 * changing a table by SQL, a test calls RiapriAnagrafica() or SelezionaMedico() again before it
 * reads the fields that depend on it.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/documenti/CampiStandard.h"
#include "core/documenti/StampaTesti.h"
#include "core/configurazione/Config.h"
#include "core/configurazione/Cartelle.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Orologio.h"
#include "AmbienteTest.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QSqlQuery>
#include <QtTest>

// Filling templates: the values of the standard fields and the fill of the
// placeholders of a document.
class TestRiempimento : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void cleanupTestCase();
    void campiStandard_data();
    void campiStandard();
    void chiaviSenzaValore_data();
    void chiaviSenzaValore();
    void aziendaMancante_data();
    void aziendaMancante();
    void senzaPazienteCorrente();
    void specializzazioni_data();
    void specializzazioni();
    void medicoPerLaSegretaria_data();
    void medicoPerLaSegretaria();
    void riempimentoSenzaElenco();
    void raccoltaEApplicazione();
    void edizioneSenzaAziende();
    void celle();
    void testo1();
    void unSoloPassoDaAnnullare();
    void ritoccatoESenzaTag();
    void nomeDoppioChiestoUnaVolta();
    void valoreVuotoLasciaIlSegnaposto();
    void piuRighe_data();
    void piuRighe();
    void stampaModuloPrivacy();
    void moduloPrivacySenzaStampantePredefinita_data();
    void moduloPrivacySenzaStampantePredefinita();
    void consensoStampatoSullaStampanteCertificati();
    void modelloIllegibile_data();
    void modelloIllegibile();

private:
    // riusa: the archive of the previous row serves when it was prepared the
    // same way and left untouched (the rows of the standard keys only read).
    void prepara(bool occupazionale, bool maschio, bool riusa = false);
    void smonta();
    void esegui(const QString &sql);
    // The cursor comes by reference and ends up after the written text, so a second call with the
    // same cursor continues where the first stopped.
    static void scrivi(QTextCursor &c, const QString &testo);
    static QString visibile(const QTextDocument &doc);
    // Owns the test's archive and home folder; null before the first prepara() and after smonta().
    std::unique_ptr<AmbienteTest> m_amb;
    // Which kind of archive may be reused, 0 to 3 as computed in prepara(); -1 when there is none
    // or when the present one must not outlive its test.
    int m_preparato = -1;
};

// Needs frmDatiStile, so it can be called only after prepara() has opened the archive.
void TestRiempimento::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // A failed check here leaves only this helper, and the caller goes on to its next line; the
    // SQL is added to the message to show which statement failed.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

// Mario Rossi (born in Milano, living in Torino) or Anna Bianchi, of the
// company 7 (in Milano); the physician Luca Verdi of Bergamo.
void TestRiempimento::prepara(bool occupazionale, bool maschio, bool riusa)
{
    // One number for each pair of flags: woman in general practice 0, man 1, woman in the
    // occupational edition 2, man 3.
    const int modo = (occupazionale ? 2 : 0) + (maschio ? 1 : 0);
    // With m_preparato at -1 this never matches, since modo is 0 to 3; an archive a test has
    // altered is therefore not handed to the next one.
    if (riusa && m_amb && m_preparato == modo)
        return;
    // Has to come before the assignment below, because smonta() sets m_preparato back to -1.
    smonta();
    // Without riusa the value stays -1, which is what makes cleanup() tear the archive down after
    // the test.
    m_preparato = riusa ? modo : -1;
    m_amb = std::make_unique<AmbienteTest>(occupazionale);
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // Fixes today's date, so that «data» reads 12/12/2026 whatever day the tests run.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    // The two birth dates are stored in different forms, the woman's with a time after it:
    // '1982-11-30 00:00:00' must still read 30/11/1982. Both patients point to company 7, inserted
    // next.
    esegui(maschio
               ? "INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, ID_Citta_Nascita, Residenza_indirizzo,"
                 " Residenza_numero, Residenza_CAP, Residenza_ID_Citta, ASL_numero, ASL_codice_fiscale, IDAzienda)"
                 " VALUES ('Mario', 'Rossi', 1, '1970-03-05', 4922, 'Via Roma', '12', '10121', 8723, '998877',"
                 " 'RSSMRA70C05F205Z', 7)"
               : "INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, ID_Citta_Nascita, Residenza_indirizzo,"
                 " Residenza_numero, Residenza_CAP, Residenza_ID_Citta, ASL_numero, ASL_codice_fiscale, IDAzienda)"
                 " VALUES ('Anna', 'Bianchi', 0, '1982-11-30 00:00:00', 4922, 'Via Roma', '12', '10121', 8723, '998877',"
                 " 'BNCNNA82S70F205X', 7)");
    // The civic number is text, not a number: '8/A' has to appear whole in «indirizzo azienda», as
    // "Via Po 8/A".
    esegui("INSERT INTO Aziende (IDAzienda, RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede)"
           " VALUES (7, 'Edilnord S.r.l.', 'Via Po', '8/A', '20121', 4922)");
    // Every column has a value here, so each physician's field has something to show; tests that
    // need a gap blank the column themselves.
    esegui("INSERT INTO Medici (IDMedico, Titolo, Nome, Cognome, CodiceFiscale, PartitaIVA, Indirizzo, Numero, CAP,"
           " IDCitta, Telefono, Email, Fax, DataLaurea, NumeroIscrizioneOrdine, NumeroConvenzionato, CodiceASL,"
           " CodiceINAIL, CodiceINPS) VALUES (5, 'Dott.', 'Luca', 'Verdi', 'VRDLCU60A01A794K', '01234567890',"
           " 'Corso Italia', '3', '24121', 770, '035 123456', 'verdi@example.it', '035 654321', '1986-07-20',"
           " '4567', 89, 'BG1', 111, 222)");
    // Specialisations sit in a table of their own, one row each, tied to the physician by
    // IDMedico.
    esegui("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (5, 'Medicina del lavoro')");
    // The patient was inserted without a number and is taken to be the first row of the new
    // archive. The number must be set before RiapriAnagrafica(), which fails when it is 0, as
    // senzaPazienteCorrente() checks.
    gInfoPaziente->IDPaziente = 1;
    QVERIFY(frmDatiStile->RiapriAnagrafica());
    // Selects the physician whose data the «... medico» fields will show.
    QVERIFY(frmDatiStile->SelezionaMedico(5));
}

// Text with «name» written as placeholders, "\n" as paragraph breaks.
void TestRiempimento::scrivi(QTextCursor &c, const QString &testo)
{
    // The capture is the name without its guillemets, and stops at the first closing one, so two
    // fields side by side stay two.
    static const QRegularExpression campo(QStringLiteral("«([^»]*)»"));
    // Where the text not yet written begins, that is the end of the last placeholder.
    qsizetype da = 0;
    // For "A«Testo 1»B" the match spans 1 to 10: "A" is inserted as text, "Testo 1" as a field,
    // then da becomes 10 and the line after the loop writes "B".
    for (auto it = campo.globalMatch(testo); it.hasNext();) {
        const auto m = it.next();
        c.insertText(testo.mid(da, m.capturedStart() - da));
        InserisciCampo(c, m.captured(1));
        da = m.capturedEnd();
    }
    // Writes what follows the last placeholder, or the whole text when it has none.
    c.insertText(testo.mid(da));
}

// The document as it reads: unfilled placeholders as their tag, paragraphs
// on lines of their own, a "|" where a table or a cell starts and where the
// table ends.
QString TestRiempimento::visibile(const QTextDocument &doc)
{
    // A field filled with nothing is an object of no width.
    QHash<int, QString> segnaposti;
    // Three cases: an unfilled field maps to its tag; one filled with nothing still occupies an
    // object character and maps to an empty string; one filled with text is left out of the map
    // and is read letter by letter like the rest.
    for (const CampoTrovato &c : TrovaCampi(&doc))
        if (!c.riempito || doc.characterAt(c.posizione) == QChar::ObjectReplacementCharacter)
            segnaposti.insert(c.posizione, c.riempito ? QString() : c.tag);
    QString testo;
    // Qt counts the separator of the last paragraph among the characters; leaving it out avoids a
    // line break at the end of every result.
    for (int pos = 0; pos < doc.characterCount() - 1; ++pos) {
        // Qt puts one mark before each cell and one after the table, so a table of two cells shows
        // three bars and one of four shows five. Two bars together are an empty cell.
        const QChar ch = doc.characterAt(pos);
        if (segnaposti.contains(pos))
            testo += segnaposti.value(pos);
        else if (ch == QChar::ParagraphSeparator)
            testo += QLatin1Char('\n');
        else if (ch == QChar(0xfdd0) || ch == QChar(0xfdd1))
            testo += QLatin1Char('|');
        else
            testo += ch;
    }
    return testo;
}

// Qt Test calls this after every data row, not just after every function, and also when a check
// has failed halfway.
void TestRiempimento::cleanup()
{
    // The factories installed by the tests hold references to their local variables, which are
    // gone by now; a later print must not reach them.
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    // CollegaStampaTesti() connects this hook in the printing tests; the others must start without
    // it.
    AgganciPaziente().stampaModuloPrivacy = nullptr;
    // medicoPerLaSegretaria() changes the user's type and number, which would otherwise decide the
    // physician in the tests after it.
    TipoUtenteCorrente = tuAmministratore;
    IDMedicoCorrente = 1;
    // An archive prepared with riusa stays open here, for the next row of campiStandard() to find.
    if (m_preparato < 0)
        smonta();
}

// The archive kept by the last row that used riusa is not closed by cleanup(), so it is closed
// here at the latest.
void TestRiempimento::cleanupTestCase()
{
    smonta();
}

// May be called when nothing is open: deleting a null pointer and resetting an empty unique_ptr do
// nothing. prepara() relies on this the first time.
void TestRiempimento::smonta()
{
    // An invalid time takes the place of the one fixed by prepara().
    ImpostaOrologio(QDateTime());
    // Goes before m_amb because it holds the connection to the archive that lives in that
    // environment.
    delete frmDatiStile;
    // The global must not keep the old address, or the next smonta() would delete it a second
    // time.
    frmDatiStile = nullptr;
    m_amb.reset();
    m_preparato = -1;
}

void TestRiempimento::campiStandard_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<bool>("maschio");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("valore");

    // One tag with the value expected for the male and for the female patient; the two differ only
    // in the patient's own fields and in the words that follow the gender.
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
    // The 45 tags are checked in both editions for both patients, 180 rows in all. Edition and
    // gender are the outer loops, so rows that need the same archive follow one another and only
    // four archives are built; with the tags outside, almost every row would build a new one.
    for (bool occupazionale : {true, false})
        for (bool maschio : {true, false})
            for (const Riga &r : righe) {
                // The literals carry guillemets as UTF-8 bytes, which have to be decoded as such.
                const QString tag = QString::fromUtf8(r.tag);
                // An empty value has a second meaning for campiStandard(): the function is
                // expected to return false.
                QString valore = QString::fromUtf8(maschio ? r.uomo : r.donna);
                // The general-practice edition knows no companies.
                if (!occupazionale && tag.contains(QLatin1String("azienda")))
                    valore.clear();
                // The row's name joins edition, gender and tag, because the same tag comes up four
                // times.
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
    // Reuse is allowed because this test only reads; one that altered the archive would spoil the
    // rows after it.
    prepara(occupazionale, maschio, true);
    // Starts from a text that is no field's value, so the comparison also shows that the function
    // clears its output when it finds nothing.
    QString letto = QStringLiteral("prima");
    // Here false always goes with an empty value; a known field that is empty returns true
    // instead, as in chiaviSenzaValore().
    QCOMPARE(GetFieldValueFromDatabase(tag, &letto), !valore.isEmpty());
    QCOMPARE(letto, valore);
}

void TestRiempimento::chiaviSenzaValore_data()
{
    // risposta: the program fills the placeholder (with nothing); false, it
    // is left for the user.
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("risposta");
    QTest::newRow("intestazione: nota, vuota") << "«Intestazione»" << true;
    QTest::newRow("intestazione senza virgolette") << "INTESTAZIONE" << true;
    QTest::newRow("fax vuoto") << "«fax medico»" << true;
    QTest::newRow("indirizzo senza via né numero") << "«indirizzo medico»" << true;
    QTest::newRow("chiave ignota") << "«Motivo»" << false;
    // Upper and lower case do not matter in a name, but a space does: "data " is not "data".
    QTest::newRow("chiave con spazi in più") << "«data »" << false;
    QTest::newRow("vuota") << "" << false;
}

void TestRiempimento::chiaviSenzaValore()
{
    QFETCH(QString, tag);
    QFETCH(bool, risposta);
    prepara(true, true);
    // Three ways of having no value: an empty string, a NULL and a number made of spaces. The
    // address joins the last two and must come out empty, without stray spaces.
    esegui("UPDATE Medici SET Fax = '', Indirizzo = NULL, Numero = '  '");
    // Selects the physician again, so that the fields are read from the changed row.
    QVERIFY(frmDatiStile->SelezionaMedico(5));
    QString letto = QStringLiteral("prima");
    QCOMPARE(GetFieldValueFromDatabase(tag, &letto), risposta);
    // The output is emptied in both cases; only the returned value tells a field that is known and
    // empty from one that is unknown.
    QCOMPARE(letto, QString());
}

void TestRiempimento::aziendaMancante_data()
{
    QTest::addColumn<QString>("sql");
    // No company has the number 0, so this stands for a patient with none.
    QTest::newRow("paziente senza azienda") << "UPDATE Anagrafica SET IDAzienda = 0";
    // The patient still points to company 7, whose row is gone.
    QTest::newRow("azienda che non esiste più") << "DELETE FROM Aziende";
}

void TestRiempimento::aziendaMancante()
{
    QFETCH(QString, sql);
    // The occupational edition matters here: it knows the company fields and answers for them even
    // when empty, while in the other edition they go to the user, as edizioneSenzaAziende()
    // checks.
    prepara(true, true);
    esegui(sql);
    QVERIFY(frmDatiStile->RiapriAnagrafica());
    // The program fills them, with nothing.
    for (const char *tag : {"«ragione sociale azienda»", "«indirizzo azienda»", "«cap azienda»", "«comune azienda»",
                            "«provincia azienda»"}) {
        QString letto = QStringLiteral("prima");
        QVERIFY2(GetFieldValueFromDatabase(QString::fromUtf8(tag), &letto), tag);
        QCOMPARE(letto, QString());
    }
    // The missing company must not take the patient's own fields with it.
    QString letto;
    QVERIFY(GetFieldValueFromDatabase(QStringLiteral("«cognome paziente»"), &letto));
}

// Without a current patient the program has nothing to take his fields
// (nor his company's) from: they are the user's to fill, not empty values.
void TestRiempimento::senzaPazienteCorrente()
{
    prepara(true, true);
    gInfoPaziente->IDPaziente = 0;
    // The failure is expected: with patient 0 there is no record to open.
    QVERIFY(!frmDatiStile->RiapriAnagrafica());
    // One tag for each way of depending on the patient: a column of his, a word that follows his
    // gender, his tax code and his company.
    for (const char *tag : {"«cognome paziente»", "«il/la»", "«cf paziente»", "«ragione sociale azienda»"}) {
        QString letto = QStringLiteral("prima");
        QVERIFY2(!GetFieldValueFromDatabase(QString::fromUtf8(tag), &letto), tag);
        QCOMPARE(letto, QString());
    }
    // The physician and the date do not come from the patient and must still be answered.
    QString letto;
    QVERIFY(GetFieldValueFromDatabase(QStringLiteral("«cognome medico»"), &letto));
    QCOMPARE(letto, QStringLiteral("Verdi"));
    QVERIFY(GetFieldValueFromDatabase(QStringLiteral("«data»"), &letto));
    QCOMPARE(letto, QStringLiteral("12/12/2026"));
}

void TestRiempimento::specializzazioni_data()
{
    QTest::addColumn<QStringList>("descrizioni");
    QTest::addColumn<QString>("valore");
    QTest::newRow("nessuna") << QStringList() << QString();
    QTest::newRow("una") << QStringList{"Igiene"} << "Igiene";
    // The last two are joined by " e ", the earlier ones by commas. The order is that of
    // insertion, not the alphabet's, or Cardiologia would come first.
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
    // Removes the specialisation that prepara() gives the physician, so the row's list is all he
    // has.
    esegui("DELETE FROM MediciSpecializzazione");
    for (const QString &d : descrizioni) {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        q.prepare("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (5, ?)");
        q.addBindValue(d);
        QVERIFY(q.exec());
    }
    // Another physician's specialisations are not his.
    esegui("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (6, 'Ortopedia')");
    // The selection is repeated after the inserts, so that the new rows are taken into account.
    QVERIFY(frmDatiStile->SelezionaMedico(5));
    // A physician without one gets nothing written, not the placeholder.
    QString letto = QStringLiteral("prima");
    QVERIFY(GetFieldValueFromDatabase(QStringLiteral("«Specializzazione Medico»"), &letto));
    QCOMPARE(letto, valore);
}

void TestRiempimento::riempimentoSenzaElenco()
{
    prepara(true, true);
    esegui("UPDATE Medici SET Fax = NULL");
    QVERIFY(frmDatiStile->SelezionaMedico(5));
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    // Eight placeholders: six with a value or known to be nothing to print but the fax, the fax
    // itself, emptied above, and «Motivo», which the program does not know.
    scrivi(c, "«Intestazione»Egregio «sig/sig.ra» «Cognome Paziente», nat«o/a» il «data nascita paziente».\n"
              "Motivo: «Motivo». Fax: «fax medico». «DATA»");
    // Without a list there is nowhere to note the unknown fields, so this pass only fills the
    // standard ones.
    FillFields(&doc, nullptr, false);
    // Standard fields filled (a standard one without value with nothing),
    // the others as written.
    QCOMPARE(visibile(doc), QStringLiteral("Egregio Sig. Rossi, nato il 05/03/1970.\n"
                                           "Motivo: «Motivo». Fax: . 12/12/2026"));
    // Filled text keeps its tag: the document can be filled again.
    QCOMPARE(TrovaCampi(&doc).size(), 8);
    esegui("UPDATE Anagrafica SET Cognome = 'Rossini'");
    QVERIFY(frmDatiStile->RiapriAnagrafica());
    // The second pass replaces the text written by the first: "Rossi" becomes "Rossini" in the
    // same place.
    FillFields(&doc, nullptr, false);
    QVERIFY(visibile(doc).startsWith(QStringLiteral("Egregio Sig. Rossini, nato")));
}

void TestRiempimento::raccoltaEApplicazione()
{
    prepara(true, false);
    // Empty string here, NULL in riempimentoSenzaElenco(): both must count as a known field with
    // no value.
    esegui("UPDATE Medici SET Fax = ''");
    QVERIFY(frmDatiStile->SelezionaMedico(5));
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "«Cognome Paziente» presso «ragione sociale azienda»: «Motivo», prognosi «Giorni di prognosi», fax «fax medico»");
    QList<TCampoNonStandard> lista;
    // With true the pass adds the unknown fields to the list, in document order and with empty
    // values, for the user to answer.
    FillFields(&doc, &lista, true);
    QStringList nomi;
    for (const auto &v : lista) {
        nomi << v.Campo;
        QCOMPARE(v.Valore, QString());
    }
    // Only what the program does not know is asked: a standard field
    // without a value is not.
    QCOMPARE(nomi, (QStringList{"«Motivo»", "«Giorni di prognosi»"}));
    // The collect pass fills the standard fields already.
    QCOMPARE(visibile(doc), QStringLiteral("Bianchi presso Edilnord S.r.l.: «Motivo», prognosi «Giorni di prognosi», fax "));
    // Stands for the user's answers; the positions follow the order checked above.
    lista[0].Valore = QStringLiteral("Lombalgia");
    lista[1].Valore = QStringLiteral("5");
    // With false the list is read instead of added to, and its values go into the placeholders
    // still open.
    FillFields(&doc, &lista, false);
    QCOMPARE(visibile(doc), QStringLiteral("Bianchi presso Edilnord S.r.l.: Lombalgia, prognosi 5, fax "));
}

void TestRiempimento::edizioneSenzaAziende()
{
    prepara(false, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "«ragione sociale azienda» «indirizzo azienda» «cap azienda» «comune azienda» «provincia azienda» «cognome paziente»");
    QList<TCampoNonStandard> lista;
    FillFields(&doc, &lista, true);
    // The same five fields that the occupational edition fills by itself are all asked here, since
    // this edition has no company to take them from.
    QCOMPARE(lista.size(), 5);
    QCOMPARE(lista[0].Campo, QStringLiteral("«ragione sociale azienda»"));
    QCOMPARE(lista[4].Campo, QStringLiteral("«provincia azienda»"));
    QVERIFY(visibile(doc).endsWith(QStringLiteral("«provincia azienda» Rossi")));
}

void TestRiempimento::celle()
{
    prepara(true, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "Prima «cognome paziente»");
    // insertTable() leaves the cursor inside the first cell, which is why c has to be moved to the
    // end of the document before writing what follows the table.
    QTextTable *t = c.insertTable(2, 2);
    QTextCursor cella = t->cellAt(0, 0).firstCursorPosition();
    scrivi(cella, "«nome paziente»");
    cella = t->cellAt(0, 1).firstCursorPosition();
    scrivi(cella, "Nato a «comune nascita paziente» il «data nascita paziente»");
    cella = t->cellAt(1, 0).firstCursorPosition();
    scrivi(cella, "«Motivo»");
    cella = t->cellAt(1, 1).firstCursorPosition();
    scrivi(cella, "«Testo 1»");
    c.movePosition(QTextCursor::End);
    scrivi(c, "Dopo «Motivo» «data»");

    QList<TCampoNonStandard> lista;
    FillFields(&doc, &lista, true);
    // «Motivo» stands both in a cell and after the table but is asked once; «Testo 1» is filled
    // with nothing and is not asked.
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista[0].Campo, QStringLiteral("«Motivo»"));
    lista[0].Valore = QStringLiteral("Visita periodica");
    FillFields(&doc, &lista, false);
    QCOMPARE(t->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("Mario"));
    QCOMPARE(t->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("Nato a Milano il 05/03/1970"));
    QCOMPARE(t->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("Visita periodica"));
    // Five bars for the four cells and the end of the table; the last two touch because the «Testo
    // 1» cell is empty.
    QCOMPARE(visibile(doc), QStringLiteral("Prima Rossi|Mario|Nato a Milano il 05/03/1970|Visita periodica||"
                                           "Dopo Visita periodica 12/12/2026"));
}

void TestRiempimento::testo1()
{
    prepara(true, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    // A name that begins with "testo 1", in any case and whatever follows, is filled with nothing;
    // "testo 2" is an unknown field like any other.
    scrivi(c, "A«Testo 1»B«TESTO 1 aggiuntivo»C«testo 2»");
    QList<TCampoNonStandard> lista;
    FillFields(&doc, &lista, true);
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista[0].Campo, QStringLiteral("«testo 2»"));
    QCOMPARE(visibile(doc), QStringLiteral("ABC«testo 2»"));
    // An emptied field is still there, and stays empty whatever the list says.
    lista.append({QStringLiteral("«Testo 1»"), QStringLiteral("no"), 0});
    FillFields(&doc, &lista, false);
    QCOMPARE(visibile(doc), QStringLiteral("ABC«testo 2»"));
    // The two emptied fields and the open one: being filled with nothing does not remove a
    // placeholder.
    QCOMPARE(TrovaCampi(&doc).size(), 3);
}

void TestRiempimento::unSoloPassoDaAnnullare()
{
    prepara(true, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "«cognome paziente» «Motivo» «data»");
    // Keeps the text before any filling, to compare with what the last undo brings back.
    const QString prima = visibile(doc);
    QList<TCampoNonStandard> lista;
    FillFields(&doc, &lista, true);
    // The line break splits the paragraph in two, a harder case for undo: the split and the text
    // must go away together.
    lista[0].Valore = QStringLiteral("Controllo\nperiodico");
    FillFields(&doc, &lista, false);
    QCOMPARE(visibile(doc), QStringLiteral("Rossi Controllo\nperiodico 12/12/2026"));
    // Each pass is one step of the editor's undo; the fields filled by the
    // first pass are not written again by the second.
    doc.undo();
    // The first undo takes back the user's answer only; name and date, filled by the collecting
    // pass, remain.
    QCOMPARE(visibile(doc), QStringLiteral("Rossi «Motivo» 12/12/2026"));
    doc.undo();
    QCOMPARE(visibile(doc), prima);
}

void TestRiempimento::ritoccatoESenzaTag()
{
    prepara(true, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "Oggi «data», ");
    // The same letters typed by hand: ordinary text, no placeholder.
    c.insertText(QStringLiteral("scritto «data»"));
    // The user wrote over the placeholder: the text changed, the tag did not.
    RiempiCampo(&doc, TrovaCampi(&doc).at(0), QStringLiteral("ieri"));
    QCOMPARE(visibile(doc), QStringLiteral("Oggi ieri, scritto «data»"));
    // A field is recognised by its tag and not by its text, so "ieri" is replaced by the date
    // while the typed "«data»" stays as it is.
    FillFields(&doc, nullptr, false);
    QCOMPARE(visibile(doc), QStringLiteral("Oggi 12/12/2026, scritto «data»"));
    QCOMPARE(TrovaCampi(&doc).size(), 1);
}

void TestRiempimento::nomeDoppioChiestoUnaVolta()
{
    prepara(true, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "«Motivo» e «Giorni» poi «MOTIVO» e ancora «motivo»");
    QList<TCampoNonStandard> lista;
    FillFields(&doc, &lista, true);
    // Names are compared without regard to case, so the three spellings of «Motivo» make one
    // entry, under the first spelling met.
    QCOMPARE(lista.size(), 2);
    QCOMPARE(lista[0].Campo, QStringLiteral("«Motivo»"));
    QCOMPARE(lista[1].Campo, QStringLiteral("«Giorni»"));
    lista[0].Valore = QStringLiteral("Controllo");
    lista[1].Valore = QStringLiteral("3");
    FillFields(&doc, &lista, false);
    QCOMPARE(visibile(doc), QStringLiteral("Controllo e 3 poi Controllo e ancora Controllo"));
    for (const CampoTrovato &campo : TrovaCampi(&doc))
        QVERIFY(campo.riempito);

    // Collecting again into a list that already names them adds nothing.
    QTextDocument altro;
    PreparaDocumento(&altro);
    QTextCursor a(&altro);
    scrivi(a, "«GIORNI» «Note» «motivo»");
    // The list already holds «Motivo» and «Giorni», in another case; only «Note» is new, and the
    // answer given before for «Motivo» is kept.
    FillFields(&altro, &lista, true);
    QCOMPARE(lista.size(), 3);
    QCOMPARE(lista[2].Campo, QStringLiteral("«Note»"));
    QCOMPARE(lista[0].Valore, QStringLiteral("Controllo"));
}

void TestRiempimento::valoreVuotoLasciaIlSegnaposto()
{
    prepara(true, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    // The brackets make a field filled with nothing visible in the result: "[]" instead of the
    // tag.
    scrivi(c, "«Motivo» «Giorni» «Assente» [«Esame»]");
    // The user's empty answer leaves the placeholder for him; an empty
    // value the program computed fills it with nothing.
    QList<TCampoNonStandard> lista{{QStringLiteral("«motivo»"), QString(), 0},
                                   {QStringLiteral("«Giorni»"), QStringLiteral("4"), 0},
                                   {QStringLiteral("«Esame»"), QString(), 0, true}};
    // Of the two empty values only «Esame», whose last member is true, is written. «Assente» is
    // not in the list and stays open, and this pass does not add it.
    FillFields(&doc, &lista, false);
    QCOMPARE(visibile(doc), QStringLiteral("«Motivo» 4 «Assente» []"));
    QCOMPARE(lista.size(), 3);
}

void TestRiempimento::piuRighe_data()
{
    QTest::addColumn<QString>("valore");
    QTest::newRow("a capo") << "Prima riga\nSeconda riga\nTerza riga";
    // The pair counts as one break; taken as two it would leave an empty paragraph between the
    // lines.
    QTest::newRow("ritorno carrello e a capo") << "Prima riga\r\nSeconda riga\r\nTerza riga";
    QTest::newRow("ritorno carrello") << "Prima riga\rSeconda riga\rTerza riga";
}

void TestRiempimento::piuRighe()
{
    QFETCH(QString, valore);
    prepara(true, true);
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "Esito: «Esito» fine");
    QTextTable *t = c.insertTable(1, 2);
    QTextCursor cella = t->cellAt(0, 1).firstCursorPosition();
    scrivi(cella, "«esito»");
    c.movePosition(QTextCursor::End);
    scrivi(c, "Ancora «ESITO»");
    QList<TCampoNonStandard> lista;
    FillFields(&doc, &lista, true);
    QCOMPARE(lista.size(), 1);
    lista[0].Valore = valore;
    FillFields(&doc, &lista, false);
    // Every occurrence receives the lines where it stands, inside the cell too.
    const QString righe = QStringLiteral("Prima riga\nSeconda riga\nTerza riga");
    // Three bars for a table of two cells: the first two touch because the left cell is empty, the
    // third closes the table.
    QCOMPARE(visibile(doc), QStringLiteral("Esito: ") + righe + QStringLiteral(" fine||") + righe
                                + QStringLiteral("|Ancora ") + righe);
    QTextCursor inCella = t->cellAt(0, 1).firstCursorPosition();
    // Selects from the first to the last position of the cell, so the comparison covers everything
    // in it and nothing of its neighbours.
    inCella.setPosition(t->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    // selectedText() gives paragraph breaks as U+2029 and not as "\n", hence the replacement on
    // the expected side.
    QCOMPARE(inCella.selectedText(), QString(righe).replace('\n', QChar::ParagraphSeparator));
    // The extra lines are paragraphs within the cell and must not change the shape of the table.
    QCOMPARE(t->rows(), 1);
    QCOMPARE(t->columns(), 2);
}

void TestRiempimento::stampaModuloPrivacy()
{
    prepara(true, false);
    QTextDocument modello;
    PreparaDocumento(&modello);
    QTextCursor c(&modello);
    scrivi(c, "«intestazione»Consenso per «il/la» «sig/sig.ra» «cognome paziente» del «data» per «Finalita»,"
              " medico in «indirizzo medico»«testo 1»");
    // A physician who never entered the surgery's address.
    esegui("UPDATE Medici SET Indirizzo = NULL, Numero = NULL");
    QVERIFY(frmDatiStile->SelezionaMedico(5));
    // The hook called below takes no path, so the template must be saved exactly where the program
    // looks for it.
    const QString percorso = PercorsoModuloPrivacy();
    QCOMPARE(percorso, CartellaCertificati() + QStringLiteral("/Privacy.rvf"));
    QVERIFY(QDir().mkpath(CartellaCertificati()));
    QString errore;
    QVERIFY2(SalvaDocumento(&modello, percorso, &errore), qPrintable(errore));

    const QString pdf = m_amb->radice() + QStringLiteral("/privacy.pdf");
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Certificati")});
    // The current printer is deliberately the second of the two, so that choosing the first
    // installed one would show.
    ImpostaStampanteCorrente(QStringLiteral("Certificati"));
    QStringList stampanti;
    // Notes which printer was asked for and returns one that writes a PDF, so the test can read
    // the pages back.
    ImpostaFabbricaStampante([&](const QString &nome) {
        stampanti << nome;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    MessaggiScriptati messaggi;
    CollegaStampaTesti();
    QVERIFY(AgganciPaziente().stampaModuloPrivacy);
    AgganciPaziente().stampaModuloPrivacy();
    QVERIFY(messaggi.mostrati().isEmpty());
    // One entry also proves that the form was printed once.
    QCOMPARE(stampanti, QStringList{"Certificati"});
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(4) == "%PDF");
    file.close();

    // The checks above have already run on every machine; only the reading of the text needs the
    // external tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // simplified() turns line breaks and runs of spaces into single spaces, so where the page
    // wraps does not matter.
    const QString testo = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // Nobody is asked at a direct print: what nobody could fill, and what
    // the archive holds nothing for, is a line to write on by hand on the
    // paper, never a placeholder's name.
    // The header's mark and a "testo 1" field are nothing on the paper.
    QCOMPARE(testo, QStringLiteral("Consenso per la Sig.ra Bianchi del 12/12/2026 per ____________________,"
                                   " medico in ____________________"));
    QVERIFY2(!testo.contains(QChar(0x00AB)), qPrintable(testo));
    // The job is named after the file.
    p.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression("Title: +Privacy.rvf")),
             "titolo del lavoro");
}

// Direct printing of a template where no printer is the default: the
// first installed one prints it; where none is installed, the same pages
// go to a PDF file the user names (the template's name offered) and the
// user is told where.
void TestRiempimento::moduloPrivacySenzaStampantePredefinita_data()
{
    QTest::addColumn<QStringList>("stampanti");
    QTest::addColumn<QString>("ricevente");  // '' : a PDF file
    QTest::newRow("prima installata") << QStringList{"Ufficio", "Certificati"} << QStringLiteral("Ufficio");
    QTest::newRow("nessuna installata") << QStringList() << QString();
}

void TestRiempimento::moduloPrivacySenzaStampantePredefinita()
{
    QFETCH(QStringList, stampanti);
    QFETCH(QString, ricevente);
    prepara(true, false);
    QTextDocument modello;
    PreparaDocumento(&modello);
    QTextCursor c(&modello);
    scrivi(c, "Consenso di «cognome paziente»");
    QVERIFY(QDir().mkpath(CartellaCertificati()));
    QString errore;
    QVERIFY2(SalvaDocumento(&modello, PercorsoModuloPrivacy(), &errore), qPrintable(errore));

    // The empty second argument leaves the system without a default printer.
    SimulaStampanti(stampanti, QString());
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    const QString scelto = m_amb->radice() + QStringLiteral("/Consenso.pdf");
    // The answer is queued for both rows, but only the one without printers should open the
    // dialog; the other checks that no request was made.
    dialoghi.accoda(scelto);
    CollegaStampaTesti();
    AgganciPaziente().stampaModuloPrivacy();

    QString pdf;
    // Two separate routes: the file route must show one dialog and one message and send nothing to
    // a printer, the printer route must do the opposite.
    if (ricevente.isEmpty()) {
        QCOMPARE(dialoghi.richieste().size(), 1);
        // The offered name is the template's with its extension changed, Privacy.rvf to
        // Privacy.pdf.
        QCOMPARE(dialoghi.richieste().constFirst().nomeIniziale, QStringLiteral("Privacy.pdf"));
        QCOMPARE(messaggi.mostrati().size(), 1);
        QCOMPARE(messaggi.mostrati().constFirst().tipo, mtInformation);
        QVERIFY(messaggi.mostrati().constFirst().testo.contains(QDir::toNativeSeparators(scelto)));
        QVERIFY(StampeRicevute().isEmpty());
        pdf = scelto;
    } else {
        QVERIFY(dialoghi.richieste().isEmpty());
        QVERIFY(messaggi.mostrati().isEmpty());
        QCOMPARE(StampeRicevute().size(), 1);
        QCOMPARE(StampeRicevute().constFirst().stampante, ricevente);
        QCOMPARE(StampeRicevute().constFirst().titolo, QStringLiteral("Privacy.rvf"));
        // The simulated printer keeps its pages as a PDF, so both routes end in a file and share
        // the checks below.
        pdf = StampeRicevute().constFirst().filePdf;
    }
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    file.close();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).simplified().contains(QStringLiteral("Consenso di Bianchi")));
}

// A patient without a recorded consent is made current and the user asks for
// the form: it comes out of the certificate printer, filled for him.
void TestRiempimento::consensoStampatoSullaStampanteCertificati()
{
    prepara(true, true);
    QTextDocument modello;
    PreparaDocumento(&modello);
    QTextCursor c(&modello);
    scrivi(c, "Io sottoscritt«o/a» «cognome paziente» «nome paziente»");
    QVERIFY(QDir().mkpath(CartellaCertificati()));
    QString errore;
    QVERIFY2(SalvaDocumento(&modello, PercorsoModuloPrivacy(), &errore), qPrintable(errore));

    const QString pdf = m_amb->radice() + QStringLiteral("/consenso.pdf");
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Certificati")});
    // Written in lower case on purpose: the configured name must find the installed "Certificati",
    // and the factory must receive the installed spelling.
    gConfig->StampanteCertificati = QStringLiteral("certificati");
    QStringList stampanti;
    ImpostaFabbricaStampante([&](const QString &nome) {
        stampanti << nome;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    // The hook has to be connected before the patient is made current, because that is when the
    // form is printed.
    CollegaStampaTesti();
    MessaggiScriptati messaggi;
    // The reply is queued first, since the question is put while ImpostaPazienteCorrente() is
    // running.
    messaggi.accoda(mrYes);
    QVERIFY(ImpostaPazienteCorrente(1));
    // Only the question was shown: the print itself gives no message.
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(stampanti, QStringList{"Certificati"});
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(4) == "%PDF");
    file.close();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // The fixed text ends in "sottoscritt" and the field supplies the ending, "o" for this male
    // patient.
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).simplified().contains(QStringLiteral("Io sottoscritto Rossi Mario")));
}

void TestRiempimento::modelloIllegibile_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<bool>("crea");
    QTest::newRow("file mancante") << QByteArray() << false;
    // The content begins like an RTF file but is not a document the program can open, so the file
    // exists and the reading fails.
    QTest::newRow("non è un documento") << QByteArray("{\\rtf1 qualcosa}") << true;
}

void TestRiempimento::modelloIllegibile()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, crea);
    prepara(true, true);
    const QString percorso = m_amb->radice() + QStringLiteral("/Modelli/Certificato.rvf");
    if (crea)
        QVERIFY(ScriviFile(percorso, contenuto));
    SimulaStampanti({QStringLiteral("Ufficio")});
    // Counts the printers created: a template that cannot be read must stop before one is asked
    // for, not print blank pages.
    int stampe = 0;
    ImpostaFabbricaStampante([&](const QString &) {
        ++stampe;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(m_amb->radice() + QStringLiteral("/mai.pdf"));
        return p;
    });
    MessaggiScriptati messaggi;
    // StampaTesto() is called directly, without the hook, so that its result can be checked as
    // well.
    QVERIFY(!StampaTesto(percorso));
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().at(0).testo, QStringLiteral("Impossbile trovare il documento ") + percorso);
    QCOMPARE(stampe, 0);
    QVERIFY(!QFile::exists(m_amb->radice() + QStringLiteral("/mai.pdf")));
}

// A secretary at the keyboard: the documents name the patient's own
// physician, or the practice's when he has none that is a physician; never
// her, and never a placeholder left for want of a physician.
void TestRiempimento::medicoPerLaSegretaria_data()
{
    QTest::addColumn<int>("medicoPaziente");
    QTest::addColumn<bool>("segretaria");
    QTest::addColumn<QString>("atteso");
    // Title, name, surname, address and specialisations, in the order in which the test reads the
    // tags.
    const QString verdi = QStringLiteral("Dott.|Luca|Verdi|Corso Italia 3|Medicina del lavoro");
    const QString bianchi = QStringLiteral("Dott.ssa|Anna|Bianchi|Via Emilia 5|Igiene e Medicina del lavoro");
    QTest::newRow("paziente del dott. Verdi") << 5 << true << verdi;
    QTest::newRow("paziente della dott.ssa Bianchi") << 6 << true << bianchi;
    // The choice falls on physician 6 although 5 has the lower number, and passes over the
    // secretary, whose surname would come first in the alphabet.
    QTest::newRow("paziente senza medico: il primo dello studio") << 0 << true << bianchi;
    // The patient's record names number 8, which is the secretary's own, so it counts as having no
    // physician.
    QTest::newRow("la segretaria come medico") << 8 << true << bianchi;
    QTest::newRow("medico che non esiste più") << 99 << true << bianchi;
    // The patient belongs to physician 6, but 5 is at the keyboard and his data are the ones
    // expected.
    QTest::newRow("un medico al computer firma lui") << 6 << false << verdi;
}

void TestRiempimento::medicoPerLaSegretaria()
{
    QFETCH(int, medicoPaziente);
    QFETCH(bool, segretaria);
    QFETCH(QString, atteso);
    prepara(true, true);
    esegui("INSERT INTO Medici (IDMedico, Titolo, Nome, Cognome, Indirizzo, Numero) VALUES"
           " (6, 'Dott.ssa', 'Anna', 'Bianchi', 'Via Emilia', '5')");
    esegui("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (6, 'Igiene'), (6, 'Medicina del lavoro')");
    // The secretary is a row of the same table, with a title, a name and an address of her own; if
    // she were taken for a physician, these would show up in the fields.
    esegui("INSERT INTO Medici (IDMedico, UserName, TipoUtente, Titolo, Nome, Cognome, Indirizzo)"
           " VALUES (8, 'rosa', 2, 'Sig.ra', 'Rosa', 'Aaron', 'Via della Segreteria')");
    esegui(QStringLiteral("UPDATE Anagrafica SET IDMedico = %1").arg(medicoPaziente));
    QVERIFY(frmDatiStile->RiapriAnagrafica());
    IDMedicoCorrente = segretaria ? 8 : 5;
    TipoUtenteCorrente = segretaria ? tuSegretaria : tuMedico;
    // Selects whoever is at the keyboard, the secretary included; the fields must still come out
    // with a physician's data.
    QVERIFY(frmDatiStile->SelezionaMedico(IDMedicoCorrente));
    QStringList letti;
    for (const char *tag : {"«titolo medico»", "«nome medico»", "«cognome medico»", "«indirizzo medico»",
                            "«specializzazione medico»"}) {
        QString letto;
        QVERIFY2(GetFieldValueFromDatabase(QString::fromUtf8(tag), &letto), tag);
        letti << letto;
    }
    QCOMPARE(letti.join(QLatin1Char('|')), atteso);

    // The same through a whole template: nothing of the physician is left to ask.
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    scrivi(c, "«titolo medico» «nome medico» «cognome medico», «indirizzo medico»");
    QList<TCampoNonStandard> daChiedere;
    FillFields(&doc, &daChiedere, true);
    // An empty list means that each of the four fields was recognised and filled.
    QVERIFY(daChiedere.isEmpty());
    const QStringList parti = atteso.split(QLatin1Char('|'));
    // Uses the first four parts; the specialisations, the fifth, are not in this template.
    QCOMPARE(visibile(doc), QStringLiteral("%1 %2 %3, %4").arg(parti[0], parti[1], parti[2], parti[3]));
}

// The include that follows is needed because the class with Q_OBJECT is declared in a .cpp file:
// moc's output has to be compiled together with it.
QTEST_MAIN(TestRiempimento)
#include "tst_riempimento.moc"
