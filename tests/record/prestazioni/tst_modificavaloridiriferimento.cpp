// The reference-value editor on a real archive: a new value, the rules of
// its editors, the checks in order, the age bands, changing a pending value,
// the close question, and the values it adds through the service editor,
// written only when the service is confirmed.
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/prestazioni/AperturaValoriRiferimento.h"
#include "record/prestazioni/FrmModificaPrestazione.h"
#include "record/prestazioni/FrmModificaValoriDiRiferimento.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// Drives the reference-value editor with simulated clicks and keystrokes against a freshly opened
// archive. Qt Test runs init and cleanup around every data row, so rows share no values, messages
// or registered editor. Most tests hand the dialog a local list and an index, where -1 means a new
// value, then compare that list with a copy taken earlier. Message boxes go through a scripted
// recorder, which lets a test check exactly which questions and refusals appeared. The last two
// tests reach the same dialog through the service editor and count database rows to see when
// writing happens.
class TestModificaValoriDiRiferimento : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nuovoValore_data();
    void nuovoValore();
    void regoleDegliEditori();
    void controlliInOrdine_data();
    void controlliInOrdine();
    void valoreNonNumerico_data();
    void valoreNonNumerico();
    void fasceEta_data();
    void fasceEta();
    void modificaValoreInAttesa();
    void annullaLasciaElenco();
    void domandaAllaChiusura_data();
    void domandaAllaChiusura();
    void dalServizioSoloAllaConferma();
    void annullaDalServizio();

private:
    // Goes through the global frmDatiStile, which cleanup deletes and nulls, so the connection can
    // be used only while a test is running.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    QVariant idDiCodice(qint64 codice);
    Prestazione esame(qint64 codice);
    static void scrivi(QLineEdit *campo, const QString &testo);
    static void scegliClasse(TfrmModificaValoriDiRiferimento &f, int classe);
    static ValoreRiferimento valoreNumerico(const QString &sesso, int classe, double minimo, double massimo);

    // Both owners are rebuilt in init and released explicitly in cleanup, because the global
    // frmDatiStile has to go between them.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

// The archive is opened before the message recorder exists; if opening fails, QVERIFY2 ends init
// with the archive's own error text as the reason.
void TestModificaValoriDiRiferimento::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
}

// Teardown runs in the opposite direction to init: message recorder first, then the global that
// supplies the connection, then the environment the archive was opened from.
void TestModificaValoriDiRiferimento::cleanup()
{
    // The registered editor is global state set by the two service tests. Clearing it here keeps
    // it from leaking into the next test.
    RegistraEditorValoreRiferimento({});
    m_msg.reset();
    delete frmDatiStile;
    // The pointer is global and outlives this test, so it must not keep the address of the deleted
    // object.
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Returns the first column of the first row. A failed query or an empty result comes back as text
// starting with "errore: ", so a text comparison that fails shows the SQL error in its output.
QVariant TestModificaValoriDiRiferimento::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("errore: ") + q.lastError().text();
    return q.value(0);
}

QVariant TestModificaValoriDiRiferimento::idDiCodice(qint64 codice)
{
    return valore(QStringLiteral("SELECT ID FROM Prestazioni WHERE CodicePrestazione = %1").arg(codice));
}

// Loads the whole service record by its code and returns a copy of its data, since the record
// object is local. QVERIFY cannot be used in a function that returns a value, so a missing service
// aborts the run through qFatal.
Prestazione TestModificaValoriDiRiferimento::esame(qint64 codice)
{
    SchedaPrestazione s;
    bool trovata = false;
    QString errore;
    if (!s.Apri(db(), idDiCodice(codice), &trovata, &errore) || !trovata)
        qFatal("prestazione %lld non letta: %s", codice, qPrintable(errore));
    return s.Dati;
}

// Replaces the text by key events instead of setText, because setText bypasses the validator and
// the tests need typed characters to be accepted or refused as for a user. An empty text just
// clears the field.
void TestModificaValoriDiRiferimento::scrivi(QLineEdit *campo, const QString &testo)
{
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Delete);
    QTest::keyClicks(campo, testo);
}

// Looks the class up by the number stored as item data, so the tests do not depend on the order or
// wording of the entries.
void TestModificaValoriDiRiferimento::scegliClasse(TfrmModificaValoriDiRiferimento &f, int classe)
{
    f.cbEta->setCurrentIndex(f.cbEta->findData(classe));
}

// Starts from the default new value and sets only sex, age class and bounds. The interval type
// therefore stays at its default, Min-Max, and the explicit ages stay unset.
ValoreRiferimento TestModificaValoriDiRiferimento::valoreNumerico(const QString &sesso, int classe, double minimo,
                                                                  double massimo)
{
    ValoreRiferimento v = NuovoValoreRiferimento();
    v.Sesso = sesso;
    v.IDClasseEta = classe;
    v.ValoreMin = minimo;
    v.ValoreMax = massimo;
    return v;
}

// One exam for each kind of result. The kind decides which editor is visible, and the three flags
// are exclusive: exactly one is true in each row.
void TestModificaValoriDiRiferimento::nuovoValore_data()
{
    QTest::addColumn<qint64>("codice");
    QTest::addColumn<bool>("numerico");
    QTest::addColumn<bool>("enumerativo");
    QTest::addColumn<bool>("altro");
    QTest::addColumn<QString>("unita");
    QTest::addColumn<QStringList>("enumerativi");
    QTest::newRow("numerico (Glicemia)") << qint64(18) << true << false << false << "mg/dL" << QStringList{};
    QTest::newRow("enumerativo (Drug test)") << qint64(26) << false << true << false << ""
                                             << QStringList{"Negativo", "Positivo"};
    QTest::newRow("altro (Esame urine)") << qint64(28) << false << false << true << "" << QStringList{};
}

void TestModificaValoriDiRiferimento::nuovoValore()
{
    QFETCH(qint64, codice);
    QFETCH(bool, numerico);
    QFETCH(bool, enumerativo);
    QFETCH(bool, altro);
    QList<ValoreRiferimento> valori;
    TfrmModificaValoriDiRiferimento f(db(), esame(codice), valori, -1);
    // isVisible is true only when the parents are shown too, so the dialog must be on screen
    // before the visibility checks below.
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Valori di riferimento dell'esame"));
    QVERIFY(!f.ModalitaModifica);
    // A new value is a change already: closing it asks.
    QVERIFY(f.Modificato);
    QVERIFY(f.rbUominiDonne->isChecked());
    QCOMPARE(f.cbEta->currentText(), QStringLiteral("Tutte le età"));
    QCOMPARE(f.cbEta->count(), 6);
    QVERIFY(!f.edEtaMin->isEnabled() && !f.edEtaMax->isEnabled());
    QVERIFY(f.rbMinMax->isChecked());
    QVERIFY(f.edMinMaxDa->isEnabled() && f.edMinMaxA->isEnabled());
    QVERIFY(!f.edSuperiore->isEnabled() && !f.edInferiore->isEnabled());
    // Opening the dialog must not alter the defaults: what the editors yield equals an untouched
    // new value, even though Modificato is already true.
    QCOMPARE(f.Valore(), NuovoValoreRiferimento());
    QCOMPARE(f.gbValoreNumerico->isVisible(), numerico);
    QCOMPARE(f.cbValoreEnumerativo->isVisible(), enumerativo);
    QCOMPARE(f.edValoreAltro->isVisible(), altro);
    QCOMPARE(f.lbValoreNormale->isVisible(), !numerico);
    for (QLabel *l : std::as_const(f.lbUnita))
        QTEST(l->text(), "unita");
    QStringList voci;
    for (int i = 0; i < f.cbValoreEnumerativo->count(); ++i)
        voci << f.cbValoreEnumerativo->itemText(i);
    QTEST(voci, "enumerativi");
    // The entries are loaded but none is preselected, so the user has to choose one.
    QCOMPARE(f.cbValoreEnumerativo->currentIndex(), -1);
    // Nothing enters the list before "Conferma".
    QVERIFY(valori.isEmpty());
}

// Follows one value through changes of age class and interval type. The bounds outlive the editors
// that show them: an editor that is switched off goes blank, yet its number reappears in the next
// editor that uses the same bound.
void TestModificaValoriDiRiferimento::regoleDegliEditori()
{
    QList<ValoreRiferimento> valori{valoreNumerico("M", 4, 10, 20)};
    TfrmModificaValoriDiRiferimento f(db(), esame(18), valori, 0);
    f.show();
    QVERIFY(f.ModalitaModifica);
    QVERIFY(!f.Modificato);
    QCOMPARE(f.edMinMaxDa->text(), QStringLiteral("10"));
    QCOMPARE(f.edMinMaxA->text(), QStringLiteral("20"));
    QCOMPARE(f.edSuperiore->text(), QString());
    // The explicit range opens the ages; another class closes them again.
    scegliClasse(f, 6);
    QVERIFY(f.Modificato);
    QVERIFY(f.edEtaMin->isEnabled() && f.edEtaMax->isEnabled());
    scegliClasse(f, 5);
    QVERIFY(!f.edEtaMin->isEnabled() && !f.edEtaMax->isEnabled());
    // "Superiore a " shows the same lower bound; the Min-Max editors empty.
    f.rbSuperiore->click();
    QVERIFY(f.edSuperiore->isEnabled());
    QCOMPARE(f.edSuperiore->text(), QStringLiteral("10"));
    QVERIFY(!f.edMinMaxDa->isEnabled() && f.edMinMaxDa->text().isEmpty());
    QVERIFY(!f.edMinMaxA->isEnabled() && f.edMinMaxA->text().isEmpty());
    QVERIFY(!f.edInferiore->isEnabled() && f.edInferiore->text().isEmpty());
    // The upper bound 20 was shown by no editor while "Superiore a " was active, and it still
    // comes back here. Clearing an editor on a switch must not clear the bound behind it.
    f.rbInferiore->click();
    QCOMPARE(f.edInferiore->text(), QStringLiteral("20"));
    QVERIFY(f.edSuperiore->text().isEmpty() && !f.edSuperiore->isEnabled());
    // The edit has to travel back as well: 7,5 typed as the "Inferiore a" limit becomes the
    // Min-Max upper bound after the switch.
    scrivi(f.edInferiore, QStringLiteral("7,5"));
    f.rbMinMax->click();
    QCOMPARE(f.edMinMaxA->text(), QStringLiteral("7,5"));
    // Letters are refused by the bound editors.
    scrivi(f.edMinMaxDa, QStringLiteral("x1"));
    QCOMPARE(f.edMinMaxDa->text(), QStringLiteral("1"));
    QCOMPARE(f.Valore().ValoreMin, QVariant(1.0));
}

// Rows leave several things wrong at once to prove which check speaks first: bounds before ages,
// and the maximum before the minimum. In the first row both bounds and both ages are missing, yet
// only the missing maximum is reported.
void TestModificaValoriDiRiferimento::controlliInOrdine_data()
{
    QTest::addColumn<QString>("intervallo");
    QTest::addColumn<int>("classe");
    QTest::addColumn<QString>("da");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("limite");      // "Superiore a " or "Inferiore a"
    QTest::addColumn<QString>("etaMin");
    QTest::addColumn<QString>("etaMax");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("fuoco");
    QTest::newRow("tutto vuoto: prima il massimo") << "M" << 6 << "" << "" << "" << "" << "" << kMancaValoreMassimo
                                                   << "edMinMaxA";
    QTest::newRow("Min-Max senza minimo") << "M" << 6 << "" << "20" << "" << "" << "" << kMancaValoreMinimo
                                          << "edMinMaxDa";
    // Equal bounds are refused, so the maximum must be strictly greater. Both ages are missing
    // here too, which shows that comparing the bounds also comes before the age checks.
    QTest::newRow("Min-Max 10 e 10") << "M" << 6 << "10" << "10" << "" << "" << "" << kMassimoNonSuperiore
                                     << "edMinMaxA";
    QTest::newRow("Inferiore a vuoto") << "I" << 1 << "" << "" << "" << "" << "" << kMancaValoreMassimo
                                       << "edInferiore";
    QTest::newRow("Superiore a vuoto") << "S" << 1 << "" << "" << "" << "" << "" << kMancaValoreMinimo
                                       << "edSuperiore";
    QTest::newRow("poi l'età minima") << "M" << 6 << "10" << "20" << "" << "" << "40" << kMancaEtaMinima
                                      << "edEtaMin";
    QTest::newRow("poi l'età massima") << "S" << 6 << "" << "" << "3" << "18" << "" << kMancaEtaMassima
                                       << "edEtaMax";
    // Ages follow the same strict rule as bounds: 18 to 18 is refused, and the focus goes to the
    // upper age.
    QTest::newRow("età 18 e 18") << "I" << 6 << "" << "" << "3" << "18" << "18" << kEtaMassimaNonSuperiore
                                 << "edEtaMax";
    // Comma and point are both accepted as decimal separator, even within one value: 0,5 and 0.75
    // are read as an increasing pair.
    QTest::newRow("Min-Max con decimali") << "M" << 6 << "0,5" << "0.75" << "" << "18" << "65" << QString() << "";
    // Class 3 is not the explicit range, so empty ages raise no message, and "Inferiore a" needs
    // no lower bound.
    QTest::newRow("Inferiore a") << "I" << 3 << "" << "" << "5" << "" << "" << QString() << "";
}

void TestModificaValoriDiRiferimento::controlliInOrdine()
{
    QFETCH(QString, intervallo);
    QFETCH(int, classe);
    QFETCH(QString, da);
    QFETCH(QString, a);
    QFETCH(QString, limite);
    QFETCH(QString, etaMin);
    QFETCH(QString, etaMax);
    QFETCH(QString, messaggio);
    QFETCH(QString, fuoco);
    QList<ValoreRiferimento> valori;
    TfrmModificaValoriDiRiferimento f(db(), esame(18), valori, -1);
    f.show();
    // The class comes first because the age editors are disabled until class 6 is chosen, and a
    // disabled field ignores the keys typed below.
    scegliClasse(f, classe);
    scrivi(f.edEtaMin, etaMin);
    scrivi(f.edEtaMax, etaMax);
    // For the same reason the interval type is chosen before the bounds are typed. Min-Max needs
    // no click, being the default of a new value.
    if (intervallo == QLatin1String("S"))
        f.rbSuperiore->click();
    else if (intervallo == QLatin1String("I"))
        f.rbInferiore->click();
    scrivi(f.edMinMaxDa, da);
    scrivi(f.edMinMaxA, a);
    // For Min-Max rows this falls to the disabled "Inferiore a" field, which is harmless as those
    // rows leave the limit empty.
    scrivi(intervallo == QLatin1String("S") ? f.edSuperiore : f.edInferiore, limite);
    f.btConferma->click();
    if (messaggio.isEmpty()) {
        QCOMPARE(m_msg->testi(), QStringList{});
        QVERIFY(f.Confermato);
        QVERIFY(!f.isVisible());
        QCOMPARE(valori.size(), 1);
        QCOMPARE(valori[0].TipoIntervallo, intervallo);
        QCOMPARE(valori[0], f.Valore());
        return;
    }
    // Comparing the whole list also proves that checking stops at the first failure: one message,
    // not one for each wrong field.
    QCOMPARE(m_msg->testi(), QStringList{messaggio});
    // focusWidget on the dialog gives the child that last received focus, even if the window is
    // not active, so the check does not depend on the window manager.
    QCOMPARE(f.focusWidget() ? f.focusWidget()->objectName() : QString(), fuoco);
    QVERIFY(f.isVisible());
    QVERIFY(!f.Confermato);
    QVERIFY(valori.isEmpty());
}

// A nonzero enumerativo is the stored number of the entry to select; 0 means that no entry applies
// and the free text is typed instead.
void TestModificaValoriDiRiferimento::valoreNonNumerico_data()
{
    QTest::addColumn<qint64>("codice");
    QTest::addColumn<int>("enumerativo");
    QTest::addColumn<QString>("altro");
    QTest::newRow("enumerativo") << qint64(26) << 2 << "";
    QTest::newRow("altro") << qint64(28) << 0 << "Assenti";
}

void TestModificaValoriDiRiferimento::valoreNonNumerico()
{
    QFETCH(qint64, codice);
    QFETCH(int, enumerativo);
    QFETCH(QString, altro);
    QList<ValoreRiferimento> valori;
    TfrmModificaValoriDiRiferimento f(db(), esame(codice), valori, -1);
    f.show();
    f.rbDonne->click();
    if (enumerativo)
        f.cbValoreEnumerativo->setCurrentIndex(f.cbValoreEnumerativo->findData(enumerativo));
    else
        scrivi(f.edValoreAltro, altro);
    // No bounds asked for an exam that is not numeric.
    f.btConferma->click();
    QCOMPARE(m_msg->testi(), QStringList{});
    QCOMPARE(valori.size(), 1);
    QCOMPARE(valori[0].Sesso, QStringLiteral("F"));
    // Each row checks both fields, so the one that was not used must have kept its neutral
    // content: 0 for the entry, empty for the text.
    QCOMPARE(valori[0].IDValoreEnumerativo, enumerativo);
    QCOMPARE(valori[0].ValoreAltro, altro);
}

void TestModificaValoriDiRiferimento::fasceEta_data()
{
    // The values already pending ("M4": men, class 4), then the new one.
    QTest::addColumn<QStringList>("esistenti");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<int>("classe");
    QTest::addColumn<QString>("messaggio");
    // Men and women are separate: each may have a value for all ages. The next row adds "E", both
    // sexes, on top of them, and that is refused.
    QTest::newRow("uomini e donne, tutte le età") << QStringList{"M1"} << "F" << 1 << QString();
    QTest::newRow("entrambi sopra uomini e donne") << QStringList{"M1", "F1"} << "E" << 1 << kFasciaNonCompatibile;
    // A value for all ages leaves no room for a fixed band of a sex it covers: E1 already covers
    // men, so men in class 4 are refused.
    QTest::newRow("fascia fissa accanto a tutte le età") << QStringList{"E1"} << "M" << 4 << kTutteLeEtaUnaVolta;
    QTest::newRow("stessa fascia, sessi diversi") << QStringList{"M4"} << "F" << 4 << QString();
    QTest::newRow("stessa fascia, entrambi e donne") << QStringList{"E4"} << "F" << 4 << kFasciaNonCompatibile;
    // Explicit ranges are exempt from the band check. The existing 18 to 40 overlaps the new 30 to
    // 50, and E already includes women, yet the value is accepted.
    QTest::newRow("intervalli espliciti sovrapposti") << QStringList{"E6", "M6"} << "F" << 6 << QString();
}

void TestModificaValoriDiRiferimento::fasceEta()
{
    QFETCH(QStringList, esistenti);
    QFETCH(QString, sesso);
    QFETCH(int, classe);
    QFETCH(QString, messaggio);
    QList<ValoreRiferimento> valori;
    for (const QString &c : esistenti) {
        // Splits the short form: "M4" gives sex "M" from the first character and class 4 from the
        // rest. The bounds 1 and 2 are merely valid, so only the bands can cause a refusal.
        ValoreRiferimento v = valoreNumerico(c.left(1), c.mid(1).toInt(), 1, 2);
        if (v.IDClasseEta == 6) {
            v.EtaMin = 18;
            v.EtaMax = 40;
        }
        valori << v;
    }
    const QList<ValoreRiferimento> prima = valori;
    TfrmModificaValoriDiRiferimento f(db(), esame(18), valori, -1);
    f.show();
    (sesso == QLatin1String("M") ? f.rbUomini : sesso == QLatin1String("F") ? f.rbDonne : f.rbUominiDonne)->click();
    scegliClasse(f, classe);
    if (classe == 6) {
        scrivi(f.edEtaMin, QStringLiteral("30"));
        scrivi(f.edEtaMax, QStringLiteral("50"));
    }
    scrivi(f.edMinMaxDa, QStringLiteral("1"));
    scrivi(f.edMinMaxA, QStringLiteral("2"));
    f.btConferma->click();
    if (messaggio.isEmpty()) {
        QCOMPARE(m_msg->testi(), QStringList{});
        QCOMPARE(valori.size(), prima.size() + 1);
        // The new value must be appended, with the earlier ones unchanged and in the same order.
        QCOMPARE(valori.mid(0, prima.size()), prima);
        return;
    }
    QCOMPARE(m_msg->testi(), QStringList{messaggio});
    QVERIFY(f.isVisible());
    // "Annulla" after the refusal drops the new value and nothing else.
    f.btAnnulla->click();
    QVERIFY(!f.isVisible());
    QVERIFY(!f.Confermato);
    QCOMPARE(valori, prima);
}

// Editing must replace the entry at the given index, not append one, and must leave its neighbour
// alone. The second half checks that the edited value is still tested against the others.
void TestModificaValoriDiRiferimento::modificaValoreInAttesa()
{
    QList<ValoreRiferimento> valori{valoreNumerico("M", 1, 70, 110), valoreNumerico("F", 4, 65, 105)};
    // The editor has no field for this identifier, so it must carry it through unchanged; the
    // check after "Conferma" looks for the same 7.
    valori[1].IDValore = 7;
    const ValoreRiferimento primo = valori[0];
    TfrmModificaValoriDiRiferimento f(db(), esame(18), valori, 1);
    f.show();
    QVERIFY(f.rbDonne->isChecked());
    QCOMPARE(f.cbEta->currentText(), QStringLiteral("Da 18 a 64 anni"));
    QCOMPARE(f.edMinMaxDa->text(), QStringLiteral("65"));
    QCOMPARE(f.edMinMaxA->text(), QStringLiteral("105"));
    QVERIFY(!f.Modificato);
    // A bound alone is a change.
    scrivi(f.edMinMaxA, QStringLiteral("100,5"));
    QVERIFY(f.Modificato);
    // Its own band is not counted twice: the value may keep it.
    f.btConferma->click();
    QCOMPARE(m_msg->testi(), QStringList{});
    QVERIFY(f.Confermato);
    QCOMPARE(valori.size(), 2);
    QCOMPARE(valori[0], primo);
    QCOMPARE(valori[1].ValoreMax, QVariant(100.5));
    QCOMPARE(valori[1].IDValore, QVariant(7));
    QCOMPARE(valori[1].Sesso, QStringLiteral("F"));
    // Changed into a band the first value already covers for men: refused.
    TfrmModificaValoriDiRiferimento g(db(), esame(18), valori, 1);
    g.show();
    g.rbUomini->click();
    g.btConferma->click();
    QCOMPARE(m_msg->testi(), QStringList{kTutteLeEtaUnaVolta});
    QCOMPARE(valori[1].Sesso, QStringLiteral("F"));
}

// Changes sex, class, age and interval type before cancelling, so a dialog that wrote straight
// into the list would be caught by the comparison.
void TestModificaValoriDiRiferimento::annullaLasciaElenco()
{
    QList<ValoreRiferimento> valori{valoreNumerico("M", 4, 70, 110)};
    const QList<ValoreRiferimento> prima = valori;
    {
        // The inner scope destroys the dialog before the comparison, so anything done to the list
        // on destruction would be noticed too.
        TfrmModificaValoriDiRiferimento f(db(), esame(18), valori, 0);
        f.show();
        f.rbDonne->click();
        scegliClasse(f, 6);
        scrivi(f.edEtaMin, QStringLiteral("20"));
        f.rbSuperiore->click();
        scrivi(f.edSuperiore, QStringLiteral("3"));
        f.btAnnulla->click();
        QVERIFY(!f.Confermato);
        QVERIFY(!f.isVisible());
    }
    QCOMPARE(valori, prima);
    {
        TfrmModificaValoriDiRiferimento f(db(), esame(18), valori, -1);
        f.show();
        scrivi(f.edMinMaxDa, QStringLiteral("1"));
        f.btAnnulla->click();
        QVERIFY(!f.Confermato);
    }
    QCOMPARE(valori, prima);
    // "Annulla" asks nothing.
    QCOMPARE(m_msg->testi(), QStringList{});
}

// Closing the window, unlike "Annulla", asks when there are changes. Cancel keeps the dialog open,
// No discards, and Yes runs the same checks as "Conferma", so an incomplete value keeps it open.
// mrNone marks the row where no question is expected.
void TestModificaValoriDiRiferimento::domandaAllaChiusura_data()
{
    QTest::addColumn<bool>("nuovo");
    QTest::addColumn<QString>("massimo");   // typed into "a"; empty: nothing typed
    QTest::addColumn<int>("risposta");
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<bool>("aperta");
    QTest::addColumn<bool>("confermato");
    const QString domanda = QStringLiteral("Voui Salvare le modifiche ?");
    QTest::newRow("nuovo, Annulla alla domanda") << true << "" << int(mrCancel) << QStringList{domanda} << true << false;
    QTest::newRow("nuovo, No") << true << "" << int(mrNo) << QStringList{domanda} << false << false;
    QTest::newRow("nuovo, Sì ma incompleto") << true << "" << int(mrYes)
                                             << QStringList{domanda, kMancaValoreMassimo} << true << false;
    QTest::newRow("nuovo, Sì e completo") << true << "20" << int(mrYes) << QStringList{domanda} << false << true;
    QTest::newRow("esistente intatto: nessuna domanda") << false << "" << int(mrNone) << QStringList{} << false << false;
    QTest::newRow("esistente cambiato, Sì") << false << "30" << int(mrYes) << QStringList{domanda} << false << true;
    QTest::newRow("esistente cambiato, No") << false << "30" << int(mrNo) << QStringList{domanda} << false << false;
}

void TestModificaValoriDiRiferimento::domandaAllaChiusura()
{
    QFETCH(bool, nuovo);
    QFETCH(QString, massimo);
    QFETCH(int, risposta);
    QList<ValoreRiferimento> valori{valoreNumerico("M", 4, 10, 15)};
    const QList<ValoreRiferimento> prima = valori;
    TfrmModificaValoriDiRiferimento f(db(), esame(18), valori, nuovo ? -1 : 0);
    f.show();
    if (nuovo) {
        // Women avoid a clash with the pending value for men in class 4, and the lower bound 10 is
        // already filled in. The upper bound is then the only thing that can be missing.
        f.rbDonne->click();
        scrivi(f.edMinMaxDa, QStringLiteral("10"));
    }
    if (!massimo.isEmpty())
        scrivi(f.edMinMaxA, massimo);
    // The answer has to be queued before close, because the question is asked inside that call.
    if (risposta != mrNone)
        m_msg->accoda(risposta);
    f.close();
    QTEST(m_msg->testi(), "messaggi");
    QTEST(f.isVisible(), "aperta");
    QTEST(f.Confermato, "confermato");
    if (!f.Confermato) {
        QCOMPARE(valori, prima);
        return;
    }
    if (nuovo) {
        QCOMPARE(valori.size(), 2);
        QCOMPARE(valori[1].Sesso, QStringLiteral("F"));
    } else {
        QCOMPARE(valori.size(), 1);
    }
    // The affected value is last in both cases, appended as the second or edited as the only one.
    // Typing 20 must give the number 20.0.
    QCOMPARE(valori.last().ValoreMax, QVariant(massimo.toDouble()));
}

// Follows a value from the dialog to the service's pending list and then to the table. The row
// count stays 0 after adding and after editing, and the row appears only when the service itself
// is confirmed.
void TestModificaValoriDiRiferimento::dalServizioSoloAllaConferma()
{
    // The editor the program registers at start-up.
    CollegaCartellaClinica();
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(18)));
    e.show();
    QString titolo;
    // The handler is set before the click because the modal dialog holds the click until it
    // closes. Capturing locals by reference works for the same reason: the handler runs while this
    // function is still active.
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        auto *f = qobject_cast<TfrmModificaValoriDiRiferimento *>(d);
        QVERIFY(f);
        f->rbDonne->click();
        f->cbEta->setCurrentIndex(f->cbEta->findData(4));
        scrivi(f->edMinMaxDa, QStringLiteral("70"));
        scrivi(f->edMinMaxA, QStringLiteral("110"));
        f->btConferma->click();
    });
    e.sbNuovo->click();
    QCOMPARE(titolo, QStringLiteral("Valori di riferimento dell'esame"));
    QVERIFY(e.Modificato);
    // The list shows text built from the codes: "F" as "Donne", class 4 as its age band, and the
    // bounds joined with the exam's unit.
    QCOMPARE(e.ValoriMostrati(), (QList<QStringList>{{"Donne", "Da 18 a 64 anni", "70 - 110 mg/dL"}}));
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Valori di Riferimento\"").toInt(), 0);
    // Opened again from the list, still pending: a second band for men.
    QuandoModale([&](QWidget *d) {
        auto *f = qobject_cast<TfrmModificaValoriDiRiferimento *>(d);
        QVERIFY(f);
        QCOMPARE(f->edMinMaxA->text(), QStringLiteral("110"));
        // The value still holds the lower bound 70 at this point. Confirming it as "Inferiore a"
        // must drop that bound, which the final query verifies.
        f->rbInferiore->click();
        scrivi(f->edInferiore, QStringLiteral("100"));
        f->btConferma->click();
    });
    e.sbApri->click();
    QCOMPARE(e.ValoriMostrati(), (QList<QStringList>{{"Donne", "Da 18 a 64 anni", "Inferiore a 100 mg/dL"}}));
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Valori di Riferimento\"").toInt(), 0);
    e.btConferma->click();
    QVERIFY(e.Confermato);
    QCOMPARE(m_msg->testi(), QStringList{});
    // Joins the columns into one text to compare them together. Concatenating NULL would make the
    // whole result NULL, hence IFNULL on the lower bound; it leaves the empty place between "I"
    // and "100.0".
    QCOMPARE(valore("SELECT CodicePrestazione || '|' || Sesso || '|' || IDClasseEta || '|' || TipoIntervallo || '|'"
                    " || IFNULL(ValoreMin, '') || '|' || ValoreMax || '|' || IDValoreEnumerativo"
                    " FROM \"Valori di Riferimento\"")
                 .toString(),
             QStringLiteral("18|F|4|I||100.0|0"));
}

void TestModificaValoriDiRiferimento::annullaDalServizio()
{
    // Registers the editor function directly, without the rest of the start-up wiring; cleanup
    // removes it again.
    RegistraEditorValoreRiferimento(&ModificaValoreDiRiferimento);
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(18)));
    e.show();
    QuandoModale([](QWidget *d) {
        auto *f = qobject_cast<TfrmModificaValoriDiRiferimento *>(d);
        QVERIFY(f);
        scrivi(f->edMinMaxDa, QStringLiteral("1"));
        f->btAnnulla->click();
    });
    e.sbNuovo->click();
    QVERIFY(e.ValoriMostrati().isEmpty());
    QVERIFY(e.Scheda.Valori.isEmpty());
    // Opening and cancelling the value dialog must not count as a change to the service, even
    // though a new value marks its own dialog as modified from the start.
    QVERIFY(!e.Modificato);
    // The service discarded: nothing was ever written.
    e.btAnnulla->click();
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Valori di Riferimento\"").toInt(), 0);
}

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestModificaValoriDiRiferimento)
#include "tst_modificavaloridiriferimento.moc"
