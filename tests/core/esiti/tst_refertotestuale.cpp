/*
 * Exercises saving, loading, deleting and plain-text conversion of an outcome's text report on
 * real files. Each test runs between init, which builds a new environment with patient 12 current,
 * and cleanup, which takes it down. Documents are built in memory and passed to
 * SalvaRefertoTestuale, then checked through the folder listing, the raw bytes or a reload with
 * CaricaRefertoTestuale. The current patient in gInfoPaziente is shared state that forms the first
 * half of the file name, so an outcome number identifies a report only together with it.
 */
#include "core/configurazione/Cartelle.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Codifica.h"
#include "documento/Documento.h"
#include "AmbienteTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

// The text report of an outcome: kept scrambled, never in plain form on disk,
// deleted when blank, left alone when it cannot be read.
class TestRefertoTestuale : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void salvaERicarica();
    void vuoto_data();
    void vuoto();
    void vuotoEliminaIlFile();
    void illeggibileIntatto();
    void testo_data();
    void testo();
    void testoRefertoEsito();

private:
    static void prepara(QTextDocument *doc, const QString &tipo);
    QStringList fileNellaCartella() const;
    // Rebuilt by init for every test function and data row, so no report file is carried from one
    // run to the next.
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestRefertoTestuale::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->avvia(&errore), qPrintable(errore));
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    gInfoPaziente->IDPaziente = 12;
}

// The patient is put back to its defaults while the environment still exists. The pointer is
// tested first, so cleanup also copes with an init that stopped before there was a patient.
void TestRefertoTestuale::cleanup()
{
    if (gInfoPaziente)
        *gInfoPaziente = TInfoPaziente();
    m_amb.reset();
}

// Hidden files are listed too: a leftover temporary with a dotted name would break the exact
// comparisons made on this list.
QStringList TestRefertoTestuale::fileNellaCartella() const
{
    return QDir(CartellaRefertiTestuali()).entryList(QDir::Files | QDir::Hidden);
}

// Fills doc with the case named by tipo. A name that matches no branch, such as the empty one of
// the "nuovo" row, leaves the document as PreparaDocumento made it.
void TestRefertoTestuale::prepara(QTextDocument *doc, const QString &tipo)
{
    PreparaDocumento(doc);
    QTextCursor c(doc);
    if (tipo == "spazi") {
        // Blanks and a tab over two paragraphs: there are characters and more than one block, yet
        // the report must still count as blank.
        c.insertText("   \t ");
        c.insertBlock();
        c.insertText("  ");
    } else if (tipo == "immagine") {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        // The image format carries only a name. The pixels are found through the resource added
        // under that same URL, so the two strings must stay equal.
        doc->addResource(QTextDocument::ImageResource, QUrl("img://1"), img);
        QTextImageFormat f;
        f.setName("img://1");
        c.insertImage(f);
    } else if (tipo == "tabella") {
        c.insertTable(2, 2);
    } else if (tipo == "testo in cella") {
        QTextTable *t = c.insertTable(1, 1);
        // The text has to go through a cursor placed inside the cell, so that the only words of
        // the document are the ones within the table.
        QTextCursor cc = t->cellAt(0, 0).firstCursorPosition();
        cc.insertText("Nella norma");
    } else if (tipo == "testo") {
        c.insertText("Nulla da segnalare");
    }
}

void TestRefertoTestuale::salvaERicarica()
{
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    c.insertText("Rx torace: ");
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    c.insertText("negativo", grassetto);
    QString errore;
    QVERIFY2(SalvaRefertoTestuale(&doc, 345, &errore), qPrintable(errore));
    const QString file = NomeFileRefertoTestuale(345);
    // Patient 12 and outcome 345 give 12_345.rvf.
    QVERIFY(file.endsWith("/12_345.rvf"));
    // Only the scrambled file: no plain copy beside it.
    QCOMPARE(fileNellaCartella(), QStringList{"12_345.rvf"});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray dati = f.readAll();
    // Holds only while CodificaReferto gives the same bytes each time for the same document.
    QCOMPARE(dati, CodificaReferto(&doc));
    QVERIFY(!dati.contains("negativo"));
    QTextDocument letto;
    // Must come before DecodificaTesto, which changes dati in place: up to here the bytes are
    // scrambled and the document reader has to refuse them, afterwards they equal the plain form
    // from ScriviDocumento.
    QVERIFY(!LeggiDocumento(&letto, dati, nullptr));
    DecodificaTesto(dati);
    QCOMPARE(dati, ScriviDocumento(&doc));

    QTextDocument ricaricato;
    QCOMPARE(CaricaRefertoTestuale(&ricaricato, 345, &errore), LetturaReferto::Letto);
    QCOMPARE(ricaricato.toPlainText(), QStringLiteral("Rx torace: negativo"));
    // Loading decodes the report too, and must not leave the decoded form in the folder.
    QCOMPARE(fileNellaCartella(), QStringList{"12_345.rvf"});
    QTextDocument assente;
    // Outcome 346 was never saved. A missing file has its own result, distinct from one that
    // cannot be read.
    QCOMPARE(CaricaRefertoTestuale(&assente, 346, &errore), LetturaReferto::Assente);
}

// An image or an empty table counts as content although neither holds a word, so blankness cannot
// be decided from the plain text alone.
void TestRefertoTestuale::vuoto_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("vuoto");
    QTest::newRow("nuovo") << "" << true;
    QTest::newRow("solo spazi") << "spazi" << true;
    QTest::newRow("solo immagine") << "immagine" << false;
    QTest::newRow("solo tabella") << "tabella" << false;
    QTest::newRow("testo in una cella") << "testo in cella" << false;
    QTest::newRow("testo") << "testo" << false;
}

void TestRefertoTestuale::vuoto()
{
    QFETCH(QString, tipo);
    QFETCH(bool, vuoto);
    QTextDocument doc;
    prepara(&doc, tipo);
    QCOMPARE(RefertoVuoto(&doc), vuoto);
    // What is kept survives the round trip through the file.
    QString errore;
    // Saving a blank report is a success that writes nothing, so the file must exist exactly when
    // vuoto is false.
    QVERIFY2(SalvaRefertoTestuale(&doc, 7, &errore), qPrintable(errore));
    QCOMPARE(QFile::exists(NomeFileRefertoTestuale(7)), !vuoto);
    if (!vuoto) {
        QTextDocument letto;
        QCOMPARE(CaricaRefertoTestuale(&letto, 7, &errore), LetturaReferto::Letto);
        QVERIFY(!RefertoVuoto(&letto));
    }
}

void TestRefertoTestuale::vuotoEliminaIlFile()
{
    QTextDocument doc;
    prepara(&doc, "testo");
    QString errore;
    QVERIFY(SalvaRefertoTestuale(&doc, 8, &errore));
    QVERIFY(QFile::exists(NomeFileRefertoTestuale(8)));
    // Saving blanks over outcome 8 must remove the earlier file, not replace it with an empty
    // report. The empty listing then shows that nothing else was left behind.
    QTextDocument bianco;
    prepara(&bianco, "spazi");
    QVERIFY2(SalvaRefertoTestuale(&bianco, 8, &errore), qPrintable(errore));
    QVERIFY(!QFile::exists(NomeFileRefertoTestuale(8)));
    QVERIFY(fileNellaCartella().isEmpty());
}

void TestRefertoTestuale::illeggibileIntatto()
{
    const QString file = NomeFileRefertoTestuale(9);
    // Written directly, without the scrambling, so the load finds a file that exists but does not
    // decode to a report.
    QVERIFY(ScriviFile(file, "non un referto"));
    QTextDocument doc;
    QString errore;
    QCOMPARE(CaricaRefertoTestuale(&doc, 9, &errore), LetturaReferto::Illeggibile);
    QVERIFY(errore.startsWith("Il referto testuale non è leggibile."));
    QVERIFY(doc.toPlainText().isEmpty());
    QCOMPARE(LeggiFile(file), QByteArray("non un referto"));
    // The text function gives an empty string here just as it does for a missing file, so its
    // result alone cannot tell the two apart. The bytes are compared again because this second
    // read must not touch the file either.
    QCOMPARE(TestoRefertoEsito(9), QString());
    QCOMPARE(LeggiFile(file), QByteArray("non un referto"));
}

// Every paragraph ends with CR LF, the last one included. A horizontal rule becomes a line of 100
// dashes, but that is no wrapping width: the paragraph of 150 letters stays on one line.
void TestRefertoTestuale::testo_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("atteso");
    const QString trattini(100, '-');
    QTest::newRow("un paragrafo") << "<p>Uno</p>" << "Uno\r\n";
    QTest::newRow("due paragrafi") << "<p>Uno</p><p>Due</p>" << "Uno\r\nDue\r\n";
    QTest::newRow("riga lunga non spezzata") << "<p>" + QString(150, 'x') + "</p>" << QString(150, 'x') + "\r\n";
    QTest::newRow("linea orizzontale") << "<p>Sopra</p><hr/><p>Sotto</p>" << "Sopra\r\n" + trattini + "\r\nSotto\r\n";
    // Each cell gives a line of its own: A, b, c, then the empty paragraph after the table, then
    // D.
    QTest::newRow("tabella") << "<p>A</p><table><tr><td>b</td><td>c</td></tr></table><p>D</p>"
                             // The paragraph a table always has after it is a line too.
                             << "A\r\nb\r\nc\r\n\r\nD\r\n";
}

void TestRefertoTestuale::testo()
{
    QFETCH(QString, html);
    QFETCH(QString, atteso);
    QTextDocument doc;
    PreparaDocumento(&doc);
    doc.setHtml(html);
    QCOMPARE(TestoDocumentoReferto(&doc), atteso);
}

void TestRefertoTestuale::testoRefertoEsito()
{
    QCOMPARE(TestoRefertoEsito(20), QString());
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    c.insertText("Prima riga");
    c.insertBlock();
    c.insertText("Seconda riga");
    QString errore;
    QVERIFY(SalvaRefertoTestuale(&doc, 20, &errore));
    QCOMPARE(TestoRefertoEsito(20), QStringLiteral("Prima riga\r\nSeconda riga\r\n"));
    // The name always follows the current patient.
    gInfoPaziente->IDPaziente = 13;
    // With patient 13 current the name becomes 13_20.rvf, which does not exist, so the text is
    // empty while 12_20.rvf stays where it was.
    QCOMPARE(TestoRefertoEsito(20), QString());
    QCOMPARE(fileNellaCartella(), QStringList{"12_20.rvf"});
}

QTEST_MAIN(TestRefertoTestuale)
#include "tst_refertotestuale.moc"
