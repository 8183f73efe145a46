/*
 * Checks how visit data becomes printed text, from the list of template fields up to a finished
 * document read back from disk. Qt Test runs init before each test and each data row, so every
 * case starts with the same company, roles, risks and current patient, and with the clock stopped
 * at 15 March 2024. The tests fill a DatiStampaVisita by hand and pass it either to
 * PreparaCampiVisita, to look at the values alone, or to PreparaStampaVisita, whose output file is
 * then opened and searched. They share the global frmDatiStile, which gives the database
 * connection and is deleted in cleanup before the environment goes.
 */
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "core/documenti/ModelliPredefiniti.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "record/CollegamentiCartella.h"
#include "record/visite/StampaVisita.h"
#include "AmbienteTest.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// The visit report and the fitness judgement: the nine visit fields as the
// templates receive them, and the documents made from the shipped
// templates.
class TestStampaVisita : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void campi_data();
    void campi();
    void esamiRichiesti();
    void rischiEMansione();
    void referto();
    void modelloMancante();

private:
    // Asks frmDatiStile for the connection at each call, so it can be used only between init and
    // cleanup.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    static QString valore(const QList<TCampoNonStandard> &campi, const QString &nome);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestStampaVisita::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // With the time fixed, nothing printed can depend on the day the test runs.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    CollegaCartellaClinica();
    QVERIFY2(InstallaModelliPredefiniti(&errore), qPrintable(errore));
    esegui("INSERT INTO Aziende (IDAzienda, RagioneSociale) VALUES (1, 'Officine Srl')");
    esegui("INSERT INTO Reparti VALUES (1, 1, 'Produzione')");
    // Role 2 gets no row in RischiMansioni below: it is the case of a role without risks.
    esegui("INSERT INTO MansioniReparti VALUES (1, 1, 'Saldatore'), (2, 1, 'Impiegato')");
    esegui("INSERT INTO Rischi (IDRischio, Descrizione) VALUES (1, 'Rumore'), (2, 'Fumi di saldatura')");
    // The links name risk 2 before risk 1, so a list sorted by IDRischio would put Rumore first
    // and fail rischiEMansione.
    esegui("INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (1, 1, 2), (2, 1, 1)");
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, IDAzienda, IDMansione, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, 1, 1, 1)");
    // The patient can be made current only once the row above exists; the report takes the name
    // and the company from there, as DatiStampaVisita is given neither.
    QVERIFY(ImpostaPazienteCorrente(1));
}

void TestStampaVisita::cleanup()
{
    AnnullaRegistrazioni();
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // The global is a raw pointer owned by nobody else here: it is deleted by hand while the
    // environment still exists, then cleared so that the next init does not meet a dangling
    // address.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestStampaVisita::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // A QVERIFY in a helper would return from the helper alone and let the test go on without its
    // rows; qFatal stops the whole run and prints the statement.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Adds the «» marks to the name, so callers write "P.A." to find «P.A.».
QString TestStampaVisita::valore(const QList<TCampoNonStandard> &campi, const QString &nome)
{
    for (const TCampoNonStandard &c : campi)
        if (c.Campo == QStringLiteral("«") + nome + QStringLiteral("»"))
            return c.Valore;
    // A field missing from the list must not look like one with an empty value, which several rows
    // expect.
    return QStringLiteral("<assente>");
}

void TestStampaVisita::campi_data()
{
    QTest::addColumn<int>("idoneita");
    QTest::addColumn<QVariant>("prescrizioni");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QString>("periodicita");
    QTest::addColumn<int>("idPeriodicita");
    QTest::addColumn<QStringList>("attesi");  // Idoneità, P.A., Periodicità visita
    const QString prescrizioni =
        QStringLiteral("Il lavoratore è risultato idoneo con le seguenti prescrizioni / controindicazioni :");
    // Periodicity 1 prints the bare word; the same "Preventivo" with periodicity 2, two rows
    // below, is wrapped as PERIODICA (PREVENTIVA).
    QTest::newRow("idoneo, preventiva")
        << 1 << QVariant() << QVariant(130) << QVariant(85) << "Preventivo" << 1
        << QStringList{"Il lavoratore è risultato Idoneo al lavoro specifico", "130/85", "PREVENTIVA"};
    // The two pressures are never swapped or sorted: maximum 70 and minimum 95 print as 70/95.
    QTest::newRow("minima sopra la massima resta nell'ordine dei campi")
        << 1 << QVariant() << QVariant(70) << QVariant(95) << "Preventivo" << 1
        << QStringList{"Il lavoratore è risultato Idoneo al lavoro specifico", "70/95", "PREVENTIVA"};
    // Half a pressure prints nothing: with 130 and no minimum the expected text is empty, not
    // "130/". The row below has the opposite half missing.
    QTest::newRow("prescrizioni, periodica preventiva")
        << 2 << QVariant("Evitare sforzi") << QVariant(130) << QVariant() << "Preventivo" << 2
        << QStringList{prescrizioni + "\rEvitare sforzi", "", "PERIODICA (PREVENTIVA)"};
    // Without prescriptions the heading still ends with its carriage return, so the text after it
    // is simply empty.
    QTest::newRow("prescrizioni vuote, annuale")
        << 2 << QVariant() << QVariant() << QVariant(80) << "Annuale" << 3
        << QStringList{prescrizioni + "\r", "", "PERIODICA (ANNUALE)"};
    QTest::newRow("sospeso, nessuna periodicità")
        << 3 << QVariant() << QVariant() << QVariant() << "" << 0
        << QStringList{"Il giudizio di idoneità è sospeso, fino ad esecuzione degli accertamenti richiesti", "", ""};
    QTest::newRow("nessun giudizio") << 0 << QVariant() << QVariant() << QVariant() << "" << 0
                                     << QStringList{"", "", ""};
}

void TestStampaVisita::campi()
{
    QFETCH(int, idoneita);
    QFETCH(QVariant, prescrizioni);
    QFETCH(QVariant, max);
    QFETCH(QVariant, min);
    QFETCH(QString, periodicita);
    QFETCH(int, idPeriodicita);
    QFETCH(QStringList, attesi);
    DatiStampaVisita d;
    d.IDIdoneita = idoneita;
    d.Prescrizioni = prescrizioni;
    d.PressioneMax = max;
    d.PressioneMin = min;
    d.Periodicita = periodicita;
    d.IDPeriodicita = idPeriodicita;
    d.DataVisita = "05/03/2010";
    const QList<TCampoNonStandard> campi = PreparaCampiVisita(d);
    QStringList nomi;
    for (const TCampoNonStandard &c : campi)
        nomi << c.Campo;
    // Compares names and order together: a field added, dropped, renamed or moved fails here for
    // every data row.
    QCOMPARE(nomi, (QStringList{"«Idoneità»", "«Data Visita»", "«Esame obiettivo»", "«Sintomatologia soggettiva»",
                                "«P.A.»", "«Periodicità visita»", "«Elenco Rischi Mansione»", "«mansione»",
                                "«Esami Richiesti»"}));
    QCOMPARE((QStringList{valore(campi, "Idoneità"), valore(campi, "P.A."), valore(campi, "Periodicità visita")}),
             attesi);
    QCOMPARE(valore(campi, "Data Visita"), QStringLiteral("05/03/2010"));
}

void TestStampaVisita::esamiRichiesti()
{
    DatiStampaVisita d;
    // The second exam has a null date and must print its name alone, without empty brackets. Exams
    // are separated by CR LF, while the prescriptions use a lone CR.
    d.Esami = {{"Emocromo", QDate(2010, 3, 12)}, {"Spirometria", QDate()}};
    QCOMPARE(valore(PreparaCampiVisita(d), "Esami Richiesti"), QStringLiteral("Emocromo (12/03/2010)\r\nSpirometria"));
}

void TestStampaVisita::rischiEMansione()
{
    QStringList rischi;
    QString mansione, errore;
    QVERIFY2(RischiMansione(db(), 1, rischi, mansione, &errore), qPrintable(errore));
    QCOMPARE(rischi, (QStringList{"Fumi di saldatura", "Rumore"}));
    QCOMPARE(mansione, QStringLiteral("Saldatore"));
    // A role without risks keeps its name.
    QVERIFY(RischiMansione(db(), 2, rischi, mansione, &errore));
    // The list still held the two risks of role 1, so this also proves that the call empties what
    // it is given.
    QVERIFY(rischi.isEmpty());
    QCOMPARE(mansione, QStringLiteral("Impiegato"));
}

void TestStampaVisita::referto()
{
    esegui("INSERT INTO Medici (Nome, Cognome, Titolo) VALUES ('Luca', 'Verdi', 'Dott.')");
    QSqlQuery medico(db());
    // The id is assigned by the database, so it is read back instead of assumed; the physician
    // must be selected before the report is prepared, because the header prints the name.
    QVERIFY(medico.exec("SELECT max(IDMedico) FROM Medici") && medico.next());
    QVERIFY(frmDatiStile->SelezionaMedico(medico.value(0).toInt()));
    DatiStampaVisita d;
    d.IDIdoneita = 2;
    d.Prescrizioni = "Evitare sforzi";
    d.DataVisita = "15/03/2024";
    d.PressioneMax = 130;
    d.PressioneMin = 85;
    d.Periodicita = "Annuale";
    d.IDPeriodicita = 3;
    QString errore;
    QVERIFY(RischiMansione(db(), 1, d.Rischi, d.Mansione, &errore));
    d.Esami = {{"Emocromo", QDate(2010, 3, 12)}, {"Spirometria", QDate()}};
    QString uscita;
    QVERIFY2(PreparaStampaVisita(d, true, &uscita, &errore), qPrintable(errore));
    QCOMPARE(uscita, CartellaTemp() + "/Visita Medica.rvf");
    QTextDocument doc;
    QVERIFY2(ApriDocumento(&doc, uscita, &errore), qPrintable(errore));
    QStringList paragrafi;
    // Qt puts an object replacement character in the text where an object is embedded. It is
    // removed so that whole paragraphs can be compared with plain strings.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        paragrafi << b.text().remove(QChar::ObjectReplacementCharacter);
    const QString testo = paragrafi.join('\n');
    QVERIFY2(testo.contains("Visita PERIODICA (ANNUALE) del 15/03/2024"), qPrintable(testo));
    QVERIFY2(testo.contains("Rossi Mario"), qPrintable(testo));
    QVERIFY2(testo.contains("Officine Srl"), qPrintable(testo));
    // The archive holds "Saldatore"; the report prints the role in capitals.
    QVERIFY2(testo.contains("SALDATORE"), qPrintable(testo));
    QVERIFY2(testo.contains("Fumi di saldatura, Rumore"), qPrintable(testo));
    QVERIFY2(testo.contains("130/85 mmHg"), qPrintable(testo));
    // These look for a whole paragraph, not a substring: the CR LF between exams and the CR after
    // the prescriptions heading must have become real paragraph breaks.
    QVERIFY(paragrafi.contains("Emocromo (12/03/2010)"));
    QVERIFY(paragrafi.contains("Spirometria"));
    QVERIFY(paragrafi.contains("Il lavoratore è risultato idoneo con le seguenti prescrizioni / controindicazioni :"));
    QVERIFY(paragrafi.contains("Evitare sforzi"));
    // The header came first, the physician's name in it.
    QVERIFY2(paragrafi.first().contains("Dott. Luca Verdi"), qPrintable(paragrafi.first()));
    // Empty visit fields (the examination, the symptoms) print as nothing:
    // no placeholder of the template is left for the physician to clean.
    QStringList vuoti;
    for (const CampoTrovato &c : TrovaCampi(&doc))
        if (!c.riempito)
            vuoti << c.tag;
    QCOMPARE(vuoti, QStringList());
    QVERIFY(paragrafi.contains("Esame obiettivo"));
    // The check above makes this index valid: if the heading were absent, indexOf would give -1
    // and paragraph 0 would be examined instead.
    QCOMPARE(paragrafi.at(paragrafi.indexOf("Esame obiettivo") + 1), QString());
    // 0x00AB is «, the opening mark of the field names.
    QVERIFY(!testo.contains(QChar(0x00AB)));
    // The header's mark has done its work and shows nothing.
    QVERIFY(!doc.toPlainText().contains("intestazione"));
    // Pressing the button again writes the same file over.
    d.Prescrizioni = QVariant();
    QVERIFY(PreparaStampaVisita(d, true, &uscita, &errore));
    QVERIFY(ApriDocumento(&doc, uscita, &errore));
    QVERIFY(!doc.toPlainText().contains("Evitare sforzi"));
    // One file only: the second run leaves neither a numbered copy nor a temporary file beside it.
    QCOMPARE(QDir(CartellaTemp()).entryList(QDir::Files), QStringList{"Visita Medica.rvf"});
}

void TestStampaVisita::modelloMancante()
{
    // Removes the template for the flag false, the same flag passed to PreparaStampaVisita below.
    QVERIFY(QFile::remove(ModelloStampaVisita(false)));
    DatiStampaVisita d;
    QString uscita, errore;
    QVERIFY(!PreparaStampaVisita(d, false, &uscita, &errore));
    QCOMPARE(errore, QStringLiteral("Impossbile trovare il documento ") + QDir::toNativeSeparators(ModelloStampaVisita(false)));
    // A failure leaves the output path empty and no partial file in the folder.
    QVERIFY(uscita.isEmpty());
    QVERIFY(QDir(CartellaTemp()).entryList(QDir::Files).isEmpty());
}

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestStampaVisita)
#include "tst_stampavisita.moc"
