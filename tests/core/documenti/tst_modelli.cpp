#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "core/documenti/ModelliPredefiniti.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "AmbienteTest.h"

#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QTextDocument>
#include <QtTest>

// The templates the program ships: written where the practice has none,
// never over a file of the practice, and real documents with their
// placeholders.
class TestModelli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void installati_data();
    void installati();
    void daHtml();
    void consensoDelleDueEdizioni_data();
    void consensoDelleDueEdizioni();
    void nienteSovrascritto();
    void soloCampiNoti();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestModelli::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QVERIFY2(InstallaModelliPredefiniti(&errore), qPrintable(errore));
}

void TestModelli::cleanup()
{
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestModelli::installati_data()
{
    // C: below the templates folder, D: below the documents folder; the
    // folders are known only once init() has made this test's home.
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QStringList>("campi");  // some of the tags, in document order
    QTest::newRow("privacy") << "C:Privacy.rvf"
                             << QStringList{"«cognome paziente»", "«nome paziente»", "«titolo medico»", "«data»"};
    QTest::newRow("visita") << "C:Lavoro/Visita Medica.rvf"
                            << QStringList{"«intestazione»", "«Periodicità visita»", "«Data Visita»",
                                           "«ragione sociale azienda»", "«mansione»", "«Elenco Rischi Mansione»",
                                           "«Sintomatologia soggettiva»", "«Esame obiettivo»", "«P.A.»",
                                           "«Esami Richiesti»", "«Idoneità»"};
    QTest::newRow("giudizio") << "C:Lavoro/Giudizio Conclusivo.rvf"
                              << QStringList{"«intestazione»", "«mansione»", "«Periodicità visita»", "«Data Visita»",
                                             "«Idoneità»"};
    QTest::newRow("certificato") << "C:Certificati/Certificato medico.rvf"
                                 << QStringList{"«intestazione»", "«Motivo»", "«Giorni di prognosi»"};
    QTest::newRow("intestazione") << "D:IntestazioneCertificati.rvf"
                                  << QStringList{"«titolo medico»", "«specializzazione medico»", "«cf medico»"};
}

void TestModelli::installati()
{
    QFETCH(QString, percorso);
    QFETCH(QStringList, campi);
    percorso = (percorso.startsWith("C:") ? CartellaCertificati() : CartellaDocumenti()) + "/" + percorso.mid(2);
    QTextDocument doc;
    QString errore;
    QVERIFY2(ApriDocumento(&doc, percorso, &errore), qPrintable(errore));
    QStringList tag;
    for (const CampoTrovato &c : TrovaCampi(&doc)) {
        QVERIFY(!c.riempito);
        tag << c.tag;
    }
    // Each expected placeholder, in this order, among the document's.
    int da = 0;
    for (const QString &campo : campi) {
        const int i = int(tag.indexOf(campo, da));
        QVERIFY2(i >= 0, qPrintable(campo + " manca in " + tag.join(' ') + " / " + percorso + " / " + doc.toPlainText()));
        da = i + 1;
    }
    // No guillemet is left as plain text: every field became a placeholder.
    QString testo = doc.toPlainText();
    testo.remove(QChar::ObjectReplacementCharacter);
    QVERIFY2(!testo.contains(QChar(0xAB)) && !testo.contains(QChar(0xBB)), qPrintable(testo));
    QCOMPARE(ContieneIntestazione(&doc), campi.first() == "«intestazione»");
}

// The consent each edition hands out: the occupational physician's speaks
// of health surveillance and the employer, the general practitioner's of
// the patient's care; both fill the same fields.
void TestModelli::consensoDelleDueEdizioni_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::newRow("Ocupra") << true;
    QTest::newRow("Clinora") << false;
}

void TestModelli::consensoDelleDueEdizioni()
{
    QFETCH(bool, occupazionale);
    m_amb->impostaVariante(occupazionale);
    QVERIFY(QDir(CartellaCertificati()).removeRecursively());
    QString errore;
    QVERIFY2(InstallaModelliPredefiniti(&errore), qPrintable(errore));
    QTextDocument doc;
    QVERIFY2(ApriDocumento(&doc, CartellaCertificati() + "/Privacy.rvf", &errore), qPrintable(errore));
    const QString testo = doc.toPlainText();
    QCOMPARE(testo.contains("D.Lgs. 81/2008"), occupazionale);
    QCOMPARE(testo.contains("datore di lavoro"), occupazionale);
    QCOMPARE(testo.contains("assistenza sanitaria"), !occupazionale);
    QStringList tag;
    for (const CampoTrovato &c : TrovaCampi(&doc))
        tag << c.tag;
    for (const QString &campo : {"«cognome paziente»", "«cf paziente»", "«cognome medico»", "«indirizzo medico»", "«data»"})
        QVERIFY2(tag.contains(campo), qPrintable(campo));
}

void TestModelli::daHtml()
{
    QTextDocument doc;
    CreaModelloDaHtml("<p>Egregio «sig/sig.ra» <b>«cognome paziente»</b>,</p><p>«a»«b» fine</p>", &doc);
    QStringList tag;
    for (const CampoTrovato &c : TrovaCampi(&doc))
        tag << c.tag;
    QCOMPARE(tag, (QStringList{"«sig/sig.ra»", "«cognome paziente»", "«a»", "«b»"}));
    QVERIFY(doc.toPlainText().startsWith("Egregio "));
    QVERIFY(doc.toPlainText().endsWith(" fine"));
    QVERIFY(!doc.isModified());
}

void TestModelli::nienteSovrascritto()
{
    // A practice's own header and templates stay as they are; a template
    // it deleted does not come back.
    const QString intestazione = CartellaDocumenti() + "/IntestazioneCertificati.rvf";
    QTextDocument mio;
    mio.setPlainText("Studio Rossi");
    QString errore;
    QVERIFY(SalvaDocumento(&mio, intestazione, &errore));
    QVERIFY(QFile::remove(CartellaCertificati() + "/Privacy.rvf"));
    QVERIFY(InstallaModelliPredefiniti(&errore));
    QTextDocument letto;
    QVERIFY(ApriDocumento(&letto, intestazione, &errore));
    QCOMPARE(letto.toPlainText(), QStringLiteral("Studio Rossi"));
    QVERIFY(!QFileInfo::exists(CartellaCertificati() + "/Privacy.rvf"));
    // Without the templates folder, every template is written again.
    QVERIFY(QDir(CartellaCertificati()).removeRecursively());
    QVERIFY(InstallaModelliPredefiniti(&errore));
    for (const QString &m : ModelliPredefiniti())
        QVERIFY2(QFileInfo::exists(CartellaCertificati() + "/" + m), qPrintable(m));
}

void TestModelli::soloCampiNoti()
{
    // Every placeholder of the shipped templates is a field the editor
    // offers (so the program fills it), or one the user is asked for on
    // purpose: a misspelt name would otherwise be asked at every use.
    QFile elenco(QStringLiteral(CAMPI_EDITOR));
    QVERIFY(elenco.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> noti{"motivo", "giorni di prognosi"};
    for (const QByteArray &riga : elenco.readAll().split('\n')) {
        const QString campo = QString::fromUtf8(riga).trimmed();
        if (!campo.isEmpty() && !campo.startsWith('*'))
            noti.insert(campo.toLower());
    }
    QStringList modelli{CartellaDocumenti() + "/IntestazioneCertificati.rvf"};
    for (const QString &m : ModelliPredefiniti())
        modelli << CartellaCertificati() + "/" + m;
    for (const QString &percorso : modelli) {
        QTextDocument doc;
        QString errore;
        QVERIFY2(ApriDocumento(&doc, percorso, &errore), qPrintable(errore));
        for (const CampoTrovato &c : TrovaCampi(&doc)) {
            const QString nome = c.tag.mid(1, c.tag.size() - 2).toLower();
            QVERIFY2(noti.contains(nome), qPrintable(c.tag + " in " + percorso));
        }
    }
}

QTEST_MAIN(TestModelli)
#include "tst_modelli.moc"
