/*
 * Drives the invoice window as a user would: choosing year and physician, creating, editing and
 * deleting invoices, and opening the window from the main one. Each test starts with a new
 * archive, three users and message boxes that take their answers from a queue. Invoices are saved
 * before the window is created; the tests then compare the rows shown with the archive. Since
 * dialogs block the caller, answers and actions on the editor must be set up before the click that
 * opens them.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "practice/CollegamentiStudio.h"
#include "practice/fatture/ElencoFatture.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/FrmFatture.h"
#include "practice/fatture/FrmModificaFattura.h"
#include "AmbienteTest.h"
#include "ControlloLarghezze.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {

const int kBianchi = 101;   // physician
const int kVerdi = 102;     // administrator
// May use the program but issues no invoices, so the list of physicians leaves this user out.
const int kSegretaria = 103;

QStringList anni(const TfrmFatture &f)
{
    QStringList r;
    for (int i = 0; i < f.cbFiltroAnno->count(); ++i)
        r << f.cbFiltroAnno->itemText(i);
    return r;
}

// "Num.|Data Emiss.|Nominativo|Importo" of every row shown.
QStringList righe(const TfrmFatture &f)
{
    const QAbstractItemModel *m = f.tvFatture->model();
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i) {
        QStringList celle;
        for (int c = 0; c < m->columnCount(); ++c)
            celle << m->index(i, c).data().toString();
        r << celle.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace

// The widgets of the window are reached directly through its members, so renaming one there breaks
// these tests.
class TestFrmFatture : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void elencoAnni_data();
    void elencoAnni();
    void nuovaNegataNegliAnniPrecedenti();
    void nuovaNellUltimoAnnoDelloScorsoAnno();
    void elencoPerMedico();
    void elencoCentralizzato();
    void eliminaConLeVoci_data();
    void eliminaConLeVoci();
    void modificaRitrovaLaFattura();
    void colonneLeggibili();
    void dallaFinestraPrincipale();

private:
    // Saves an invoice with the given number of lines and returns its key.
    qint64 fattura(int idMedico, const QDate &data, const QString &nome, int voci = 0, qint64 importo = 0);

    std::unique_ptr<AmbienteTest> m_amb;
    // Holds the queued answers and records each message shown. A test that expects silence checks
    // that the record is empty.
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestFrmFatture::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(db());
    // TipoUtente tells the roles apart: 1 for the physician, 0 for the administrator, 2 for the
    // secretary.
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO Medici (IDMedico, UserName, TipoUtente, Nome, Cognome) VALUES"
                                   " (%1, 'bianchi', 1, 'Anna', 'Bianchi'), (%2, 'verdi', 0, 'Luca', 'Verdi'),"
                                   " (%3, 'rosa', 2, 'Rosa', 'Neri')")
                        .arg(kBianchi)
                        .arg(kVerdi)
                        .arg(kSegretaria)),
             qPrintable(q.lastError().text()));
    // The logged-in user and the invoicing mode are global, so they are set for each test and do
    // not depend on which one ran before.
    IDMedicoCorrente = kBianchi;
    gGlobalConfig->FatturazioneCentralizzata = false;
    m_msg = std::make_unique<MessaggiScriptati>();
}

void TestFrmFatture::cleanup()
{
    RegistraStampaFattura({});
    m_msg.reset();
    IDMedicoCorrente = 0;
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

qint64 TestFrmFatture::fattura(int idMedico, const QDate &data, const QString &nome, int voci, qint64 importo)
{
    // The number is left unset, so the save draws it: for each physician and year the invoices are
    // numbered in the order in which the test creates them.
    DatiFattura f;
    f.idMedico = idMedico;
    f.data = data;
    f.ragioneSociale = nome;
    f.importoTotale = importo;
    QList<VoceFattura> righe;
    for (int i = 0; i < voci; ++i) {
        VoceFattura v;
        v.tipo = tvVoceLibera;
        v.descrizioneLibera = QStringLiteral("Voce %1").arg(i + 1);
        v.importoLibero = 100000;
        righe << v;
    }
    QString errore;
    // The QVERIFY macros return without a value and cannot be used in a function that returns one.
    // A failure is printed, and the caller sees it by the key.
    if (!SalvaFattura(db(), &f, &righe, &errore))
        qWarning("%s", qPrintable(errore));
    return f.id;
}

// The first year in each row must be the newest, because elencoAnni() counts the invoices of that
// year to know how many rows to expect.
void TestFrmFatture::elencoAnni_data()
{
    QTest::addColumn<QList<int>>("anniFatture");
    QTest::addColumn<QStringList>("attesi");
    const QString adesso = QString::number(QDate::currentDate().year());
    QTest::newRow("nessuna fattura") << QList<int>{} << QStringList{adesso};
    QTest::newRow("2008 e 2010") << QList<int>{2010, 2008} << QStringList{"2008", "2009", "2010"};
    QTest::newRow("un solo anno") << QList<int>{2015, 2015} << QStringList{"2015"};
}

void TestFrmFatture::elencoAnni()
{
    QFETCH(QList<int>, anniFatture);
    QFETCH(QStringList, attesi);
    for (int anno : anniFatture)
        QVERIFY(fattura(kBianchi, QDate(anno, 6, 1), QStringLiteral("Cliente %1").arg(anno)) > 0);
    TfrmFatture f;
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Fatture"));
    QCOMPARE(f.gbFatture->title(), QStringLiteral("Fatture Emesse"));
    QCOMPARE(f.property("contestoAiuto").toInt(), 25);
    QCOMPARE(anni(f), attesi);
    // Opens on the newest year.
    QCOMPARE(f.cbFiltroAnno->currentText(), attesi.last());
    // For 2010 and 2008 one row is expected, for 2015 twice two rows, and none without invoices.
    QCOMPARE(f.modello()->rowCount(), anniFatture.isEmpty() ? 0 : int(anniFatture.count(anniFatture.first())));
    QVERIFY(m_msg->mostrati().isEmpty());
}

// With invoices in 2008 and 2010 the filter also offers 2009. A new invoice is refused for any
// year before the last one offered, whether or not it has invoices.
void TestFrmFatture::nuovaNegataNegliAnniPrecedenti()
{
    fattura(kBianchi, QDate(2008, 3, 1), QStringLiteral("Alfa"));
    fattura(kBianchi, QDate(2010, 3, 1), QStringLiteral("Beta"));
    TfrmFatture f;
    f.show();
    for (const QString &anno : {QStringLiteral("2009"), QStringLiteral("2008")}) {
        f.cbFiltroAnno->setCurrentText(anno);
        QCOMPARE(f.AnnoSelezionato(), anno.toInt());
        // Drops the message of the previous round, so the comparison below sees just the one
        // caused by this click.
        m_msg->svuota();
        // No editor opens: were one shown, nothing would answer it and the
        // guard would fail the test.
        f.SBNuovo->click();
        QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Non possibile emettere fatture per gli anni precedenti.")});
    }
    // The loop ends on 2008, which is still selected.
    QCOMPARE(righe(f).size(), 1);  // 2008
    f.cbFiltroAnno->setCurrentText(QStringLiteral("2009"));
    QVERIFY(righe(f).isEmpty());
    QCOMPARE(conta("SELECT COUNT(*) FROM Fatture"), 2);
}

// At the start of a year the newest year in the list is the past one, and the first invoice of the
// new year must still be possible from there.
void TestFrmFatture::nuovaNellUltimoAnnoDelloScorsoAnno()
{
    const int scorso = QDate::currentDate().year() - 1;
    fattura(kBianchi, QDate(scorso, 12, 1), QStringLiteral("Alfa"));
    TfrmFatture f;
    f.show();
    QCOMPARE(anni(f), QStringList{QString::number(scorso)});
    QString titolo;
    // Set up before ModificaFattura(), which does not return until the editor closes; the function
    // runs once the dialog is open.
    QuandoModale([&](QWidget *dialogo) {
        auto *editor = qobject_cast<TfrmModificaFattura *>(dialogo);
        QVERIFY(editor);
        titolo = editor->windowTitle();
        editor->cbSceltaIntestatario->setCurrentIndex(1);
        editor->DBNome->setText(QStringLiteral("Nuovo Cliente"));
        // The answer is queued before reject(), which asks the question at once.
        m_msg->accoda(mrYes);
        editor->reject();  // "Voui Salvare la fattura ?" Yes
    });
    // A key of 0 asks for a new invoice; the result is the key it was saved under.
    const qint64 id = f.ModificaFattura(0, QStringLiteral("Nuova Fattura"));
    QVERIFY(id > 0);
    QCOMPARE(titolo, QStringLiteral("Nuova Fattura"));
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Voui Salvare la fattura ?")});
    // Dated today: the list gains this year, shows it and the new invoice.
    const QString adesso = QString::number(QDate::currentDate().year());
    QCOMPARE(anni(f), (QStringList{QString::number(scorso), adesso}));
    QCOMPARE(f.cbFiltroAnno->currentText(), adesso);
    QCOMPARE(f.IDFatturaSelezionata(), id);
    // It is the first invoice of the physician this year, hence number 1.
    QVERIFY(righe(f).constFirst().startsWith(QStringLiteral("1|") + FormattaData(QDate::currentDate()) + "|Nuovo Cliente|"));
}

// Alfa is saved first and takes number 1 although Beta has the earlier date, so the expected rows
// show 2 before 1: the list is sorted by date and not by number.
void TestFrmFatture::elencoPerMedico()
{
    fattura(kBianchi, QDate(2010, 2, 1), QStringLiteral("Alfa"), 0, 1310000);
    fattura(kBianchi, QDate(2010, 1, 15), QStringLiteral("Beta"), 0, 500000);
    fattura(kVerdi, QDate(2010, 3, 1), QStringLiteral("Gamma"));
    fattura(0, QDate(2010, 4, 1), QStringLiteral("Studio"));
    TfrmFatture f;
    f.show();
    QVERIFY(!f.lcbMedico->isHidden());
    QVERIFY(!f.lbMedico->isHidden());
    QStringList medici;
    for (int i = 0; i < f.lcbMedico->count(); ++i)
        medici << f.lcbMedico->itemText(i);
    // The secretary issues no invoices.
    QCOMPARE(medici, (QStringList{"Bianchi Anna", "Verdi Luca"}));
    // The window opens on the logged-in physician.
    QCOMPARE(f.lcbMedico->currentText(), QStringLiteral("Bianchi Anna"));
    const QAbstractItemModel *m = f.tvFatture->model();
    QStringList titoli;
    for (int c = 0; c < m->columnCount(); ++c)
        titoli << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titoli, (QStringList{"Num.", "Data Emiss.", "Nominativo", "Importo"}));
    // By date, then number; the amounts in euro.
    QCOMPARE(righe(f), (QStringList{"2|15/01/2010|Beta|€ 50,00", "1|01/02/2010|Alfa|€ 131,00"}));
    f.lcbMedico->setCurrentText(QStringLiteral("Verdi Luca"));
    // Verdi's numbers start at 1 independently of Bianchi's, and the invoice of physician 0
    // appears in neither list.
    QCOMPARE(righe(f), QStringList{"1|01/03/2010|Gamma|€ 0,00"});
}

// With centralized invoicing the choice of physician disappears and the window works on physician
// 0.
void TestFrmFatture::elencoCentralizzato()
{
    fattura(kBianchi, QDate(2010, 2, 1), QStringLiteral("Alfa"));
    fattura(0, QDate(2010, 4, 1), QStringLiteral("Studio"));
    gGlobalConfig->FatturazioneCentralizzata = true;
    // The user makes no difference in this mode: even the secretary sees the invoices of the
    // practice, and Bianchi does not see the one issued under the own name.
    for (int medico : {kBianchi, kVerdi, kSegretaria}) {
        IDMedicoCorrente = medico;
        TfrmFatture f;
        f.show();
        QVERIFY(f.lcbMedico->isHidden());
        QVERIFY(f.lbMedico->isHidden());
        QCOMPARE(f.IDMedicoSelezionato(), 0);
        QCOMPARE(righe(f), QStringList{"1|01/04/2010|Studio|€ 0,00"});
    }
}

void TestFrmFatture::eliminaConLeVoci_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("sì") << int(mrYes);
    QTest::newRow("no") << int(mrNo);
}

void TestFrmFatture::eliminaConLeVoci()
{
    QFETCH(int, risposta);
    // The two invoices have different numbers of lines, 2 and 3, so a mix-up between them would
    // show in the counts.
    const qint64 prima = fattura(kBianchi, QDate(2010, 2, 1), QStringLiteral("Alfa"), 2);
    const qint64 seconda = fattura(kBianchi, QDate(2010, 3, 1), QStringLiteral("Beta"), 3);
    TfrmFatture f;
    f.show();
    QVERIFY(f.SelezionaFattura(seconda));
    // Queued before the click, which waits for the answer.
    m_msg->accoda(risposta);
    f.SBElimina->click();
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Vuoi eliminare la Fattura selezionata ?")});
    QCOMPARE(m_msg->mostrati().constFirst().tipo, mtConfirmation);
    const bool eliminata = risposta == mrYes;
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Fatture WHERE IDFattura = %1").arg(seconda)), eliminata ? 0 : 1);
    // The lines go with their invoice; the other invoice keeps its own.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\" WHERE IDFattura = %1").arg(seconda)),
             eliminata ? 0 : 3);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\" WHERE IDFattura = %1").arg(prima)), 2);
    QCOMPARE(righe(f).size(), eliminata ? 1 : 2);

    // An empty list: nothing is asked.
    f.cbFiltroAnno->setCurrentIndex(-1);
    m_msg->svuota();
    f.SBElimina->click();
    QVERIFY(m_msg->mostrati().isEmpty());
}

// Changing the number of an invoice makes the list load again; the same invoice must be selected
// afterwards, found by its key and not by its row or number.
void TestFrmFatture::modificaRitrovaLaFattura()
{
    const qint64 prima = fattura(kBianchi, QDate(2010, 2, 1), QStringLiteral("Alfa"));
    fattura(kBianchi, QDate(2010, 3, 1), QStringLiteral("Beta"));
    TfrmFatture f;
    f.show();
    QVERIFY(f.SelezionaFattura(prima));
    QString titolo;
    qint64 aperta = 0;
    QuandoModale([&](QWidget *dialogo) {
        auto *editor = qobject_cast<TfrmModificaFattura *>(dialogo);
        QVERIFY(editor);
        titolo = editor->windowTitle();
        // Noted while the editor is open, because it is gone by the time the checks run.
        aperta = editor->IDFattura;
        editor->DBNumero->setText(QStringLiteral("7"));
        editor->reject();  // an issued invoice is saved as it closes
    });
    f.SBModifica->click();
    QCOMPARE(titolo, QStringLiteral("Modifica Fattura"));
    QCOMPARE(aperta, prima);
    // Unlike a new invoice, an existing one is saved without a question.
    QVERIFY(m_msg->mostrati().isEmpty());
    QCOMPARE(f.IDFatturaSelezionata(), prima);
    QVERIFY(righe(f).contains(QStringLiteral("7|01/02/2010|Alfa|€ 0,00")));
}

void TestFrmFatture::colonneLeggibili()
{
    // A long name and the amount 999.999,99 euro test the column widths. In ten-thousandths the
    // amount exceeds 32 bits, so it must stay a qint64 all the way.
    fattura(kBianchi, QDate(2010, 2, 1), QStringLiteral("Società Cooperativa Agricola Romagnola a r.l."), 0, 9999999900);
    fattura(kBianchi, QDate(2010, 12, 31), QStringLiteral("Bar"), 0, 500000);
    TfrmFatture f;
    f.show();
    // The widths are measured only once the window is on screen, when the layout has its final
    // size.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(righe(f).size(), 2);
    const QStringList difetti = DifettiColonne(f.tvFatture, {ModelloFatture::colNominativo});
    QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
}

void TestFrmFatture::dallaFinestraPrincipale()
{
    // Registrations are global: they are cleared first so that CollegaStudio() starts from none,
    // whatever ran before.
    AnnullaRegistrazioni();
    CollegaStudio();
    {
        TfrmPrincipale principale;
        // The global pointer refers to a local object, so it has to be reset before the block ends
        // and destroys it.
        frmPrincipale = &principale;
        principale.setGeometry(0, 0, 1200, 900);
        principale.show();
        principale.acFatture->trigger();
        auto *lista = qobject_cast<TfrmFatture *>(principale.FinestraAperta(QLatin1String(kFrmFatture)));
        QVERIFY(lista);
        // The parent shows that the list was opened inside the main window and not as a window of
        // its own.
        QVERIFY(qobject_cast<QMdiSubWindow *>(lista->parentWidget()));
        // Triggering the action again must bring back the open list; a second subwindow would make
        // the count 2.
        principale.acFatture->trigger();
        QCOMPARE(principale.areaMdi()->subWindowList().size(), 1);
        QVERIFY(m_msg->mostrati().isEmpty());
        QVERIFY(principale.close());
        frmPrincipale = nullptr;
    }
}

QTEST_MAIN(TestFrmFatture)
#include "tst_frmfatture.moc"
