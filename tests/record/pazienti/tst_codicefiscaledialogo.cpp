/*
 * Checks the dialog that computes a tax code from a person's data and offers it for acceptance.
 * The birthplace is first resolved to its code in the archive, as dati does, and the dialog then
 * works from the filled DatiCodiceFiscale; rifiutato skips the archive and supplies the place code
 * directly, so that it can be malformed. One archive opened in initTestCase serves every test. The
 * outcome is read from Accettato and CodiceFiscale after the click that closes the dialog.
 */
#include "core/archivi/DatiStile.h"
#include "record/pazienti/FrmCodiceFiscale.h"
#include "record/pazienti/Anagrafica.h"
#include "AmbienteTest.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Expected codes were worked out by hand from the tax authority's rule, not
// by the program (RSSMRA80A01H501U is the authority's own example).
class TestCodiceFiscaleDialogo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void codice_data();
    void codice();
    void omonimi();
    void rifiutato_data();
    void rifiutato();
    void annulla();

private:
    static DatiCodiceFiscale dati(const QString &comune, const QString &stato = QString());
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestCodiceFiscaleDialogo::initTestCase()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestCodiceFiscaleDialogo::cleanupTestCase()
{
    // The archive object has to go before the environment it was opened in.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Mario Rossi, born on 1 January 1980, the place as the registry resolves it.
DatiCodiceFiscale TestCodiceFiscaleDialogo::dati(const QString &comune, const QString &stato)
{
    LuogoNascita luogo;
    // QVERIFY2 leaves the enclosing function with a bare return, which a function returning a
    // value does not allow; the void lambda gives it a place to return from. After a failure dati
    // still goes on, with whatever code luogo holds.
    [&] {
        const QString motivo = ControllaCalcoloCodiceFiscale(*frmDatiStile, QStringLiteral("Rossi"), QStringLiteral("Mario"),
                                                             QStringLiteral("01/01/1980"), comune, stato, &luogo, nullptr);
        QVERIFY2(motivo.isEmpty(), qPrintable(motivo));
    }();
    DatiCodiceFiscale d;
    d.Cognome = QStringLiteral("Rossi");
    d.Nome = QStringLiteral("Mario");
    d.Sesso = QStringLiteral("M");
    d.DataNascita = QStringLiteral("01/01/1980");
    // For a birth abroad the municipality is blank, so the state is shown as the place. The code
    // comes from luogo in both cases.
    d.Comune = comune.trimmed().isEmpty() ? stato : comune;
    d.CodiceLuogo = luogo.codice;
    return d;
}

void TestCodiceFiscaleDialogo::codice_data()
{
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("stato");
    QTest::addColumn<QString>("dataMostrata");
    QTest::addColumn<QString>("atteso");
    // RSS and MRA come from surname and name, 80 is the year, A is January, 01 the day, H501 Rome,
    // and the last letter is the check character.
    QTest::newRow("uomo") << "Rossi" << "Mario" << "M" << "01/01/1980" << "Roma" << ""
                          << "01/01/1980" << "RSSMRA80A01H501U";
    QTest::newRow("uomo, giorno con lo zero") << "Rossi" << "Mario" << "M" << "05/03/1990" << "Milano" << ""
                                              << "05/03/1990" << "RSSMRA90C05F205Q";
    // For a woman 40 is added to the day: 5 becomes 45. The municipality is typed in lower case
    // and still resolves to F205.
    QTest::newRow("donna, giorno + 40") << "Bianchi" << "Anna" << "F" << "05/03/1990" << "milano" << ""
                                        << "05/03/1990" << "BNCNNA90C45F205N";
    // The code of the foreign state, Z343, takes the position of the municipality's.
    QTest::newRow("nato all'estero") << "Ndiaye" << "Mamadou" << "M" << "12/07/1985" << "" << "Senegal"
                                     << "12/07/1985" << "NDYMMD85L12Z343B";
    // The masked date editor's blanks are dropped before the date is read.
    QTest::newRow("data con spazi") << "Rossi" << "Mario" << "M" << " 1/ 1/1980" << "Roma" << ""
                                    << "01/01/1980" << "RSSMRA80A01H501U";
}

void TestCodiceFiscaleDialogo::codice()
{
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(QString, sesso);
    QFETCH(QString, data);
    QFETCH(QString, comune);
    QFETCH(QString, stato);
    QFETCH(QString, dataMostrata);
    QFETCH(QString, atteso);

    // dati fills in Mario Rossi and resolves the place; the row's own person then replaces
    // everything except the place and its code.
    DatiCodiceFiscale d = dati(comune, stato);
    d.Cognome = cognome;
    d.Nome = nome;
    d.Sesso = sesso;
    d.DataNascita = data;
    TfrmCodiceFiscale dlg(d);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Calcolo del codice fiscale"));
    QCOMPARE(dlg.findChild<QLabel *>("lbCognome")->text(), cognome);
    QCOMPARE(dlg.findChild<QLabel *>("lbNome")->text(), nome);
    QCOMPARE(dlg.findChild<QLabel *>("lbSesso")->text(), sesso);
    QCOMPARE(dlg.findChild<QLabel *>("lbDataNascita")->text(), dataMostrata);
    QCOMPARE(dlg.findChild<QLabel *>("lbComune")->text(), d.Comune);
    QCOMPARE(dlg.findChild<QLabel *>("lbCodiceFiscale")->text(), atteso);
    QVERIFY(!dlg.findChild<QLabel *>("lbMotivo")->isVisible());
    auto *accetta = dlg.findChild<QPushButton *>("btAccetta");
    QVERIFY(accetta->isEnabled());
    // The code is already on screen, but the result field stays empty until the user accepts.
    QVERIFY(dlg.CodiceFiscale.isEmpty());

    QTest::mouseClick(accetta, Qt::LeftButton);
    QVERIFY(dlg.Accettato);
    QCOMPARE(dlg.CodiceFiscale, atteso);
    QVERIFY(!dlg.isVisible());
}

void TestCodiceFiscaleDialogo::omonimi()
{
    // Two municipalities share the name, so the province in brackets decides the place code, M261
    // or C337, and with it the check character.
    TfrmCodiceFiscale lecce(dati(QStringLiteral("Castro (LE)")));
    TfrmCodiceFiscale bergamo(dati(QStringLiteral("Castro (BG)")));
    QCOMPARE(lecce.lbCodiceFiscale->text(), QStringLiteral("RSSMRA80A01M261X"));
    QCOMPARE(bergamo.lbCodiceFiscale->text(), QStringLiteral("RSSMRA80A01C337D"));
    QCOMPARE(lecce.lbComune->text(), QStringLiteral("Castro (LE)"));
}

void TestCodiceFiscaleDialogo::rifiutato_data()
{
    // luogo is the place code itself, handed to the dialog without a lookup in the archive.
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("luogo");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("data vuota") << "Rossi" << "Mario" << "  /  /    " << "H501"
                                << "La data di nascita non è valida.";
    QTest::newRow("data impossibile") << "Rossi" << "Mario" << "31/02/1980" << "H501"
                                      << "La data di nascita non è valida.";
    QTest::newRow("nessun luogo") << "Rossi" << "Mario" << "01/01/1980" << ""
                                  << "Il codice del comune o dello stato di nascita non è valido.";
    // The third character is the letter O where a digit is required.
    QTest::newRow("luogo malformato") << "Rossi" << "Mario" << "01/01/1980" << "H5O1"
                                      << "Il codice del comune o dello stato di nascita non è valido.";
    // An apostrophe and two blanks are not empty strings, yet they hold no letter to build a code
    // from.
    QTest::newRow("nessuna lettera") << "'" << "  " << "01/01/1980" << "H501"
                                     << "Indicare il cognome o il nome: nessuno dei due contiene lettere.";
}

void TestCodiceFiscaleDialogo::rifiutato()
{
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(QString, data);
    QFETCH(QString, luogo);
    QFETCH(QString, motivo);
    DatiCodiceFiscale d;
    d.Cognome = cognome;
    d.Nome = nome;
    d.Sesso = QStringLiteral("M");
    d.DataNascita = data;
    d.Comune = QStringLiteral("Roma");
    d.CodiceLuogo = luogo;
    TfrmCodiceFiscale dlg(d);
    dlg.show();
    auto *lbMotivo = dlg.findChild<QLabel *>("lbMotivo");
    QCOMPARE(lbMotivo->text(), motivo);
    QVERIFY(lbMotivo->isVisible());
    QVERIFY(dlg.findChild<QLabel *>("lbCodiceFiscale")->text().isEmpty());
    auto *accetta = dlg.findChild<QPushButton *>("btAccetta");
    QVERIFY(!accetta->isEnabled());
    // A click on a disabled button has no effect, so the dialog must still be open, with nothing
    // accepted, before it is cancelled below.
    QTest::mouseClick(accetta, Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.Accettato);
    QVERIFY(dlg.CodiceFiscale.isEmpty());

    QTest::mouseClick(dlg.findChild<QPushButton *>("btAnnulla"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.Accettato);
}

void TestCodiceFiscaleDialogo::annulla()
{
    TfrmCodiceFiscale dlg(dati(QStringLiteral("Roma")));
    dlg.show();
    QCOMPARE(dlg.lbCodiceFiscale->text(), QStringLiteral("RSSMRA80A01H501U"));
    QTest::mouseClick(dlg.btAnnulla, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.Accettato);
    // The code had been computed and shown, but cancelling must not hand it to the caller.
    QVERIFY(dlg.CodiceFiscale.isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestCodiceFiscaleDialogo)
#include "tst_codicefiscaledialogo.moc"
