/*
 * Opens the detail sheet of a drug on a small invented catalogue and compares what its pages show
 * with the expected texts. init() gives each test a new archive and catalogue; the test then opens
 * its sheets through apri() and reads the values beside the captions through testo(). Drug 1001 is
 * the one with rich data, 1007 has little more than a name. The data module and the current
 * physician are globals shared with the program, so they are set up or cleared around each test.
 */
#include "record/farmaci/FrmDettaglioFarmaco.h"
#include "record/CollegamentiCartella.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "AmbienteTest.h"
#include "CatalogoProva.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

class TestFrmDettaglioFarmaco : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scheda_data();
    void scheda();
    void classeATC();
    void altriDati_data();
    void altriDati();
    void doseGiornaliera();
    void pagineSenzaDati();
    void regionali();
    void regioneDelMedicoPrima();
    void interazioni();
    void interazioniInOrdineAlfabetico();
    void doping();
    void monografia();

private:
    // The caller owns the sheet, and several can be open at once, as where 1001, 1007 and an
    // unknown code are compared.
    std::unique_ptr<TfrmDettaglioFarmaco> apri(qint64 codice);
    // The page is needed besides the caption because captions repeat: "Prezzo" and "Classe" are on
    // the main page and on the regional one.
    QString testo(TfrmDettaglioFarmaco *f, QWidget *pagina, const QString &didascalia);
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestFrmDettaglioFarmaco::initTestCase()
{
    RegistraTabelleCartella();
}

// The order matters: the archive folder must exist before the catalogue is written into it, and
// the drug connection is reopened afterwards so that queries read the catalogue just written.
void TestFrmDettaglioFarmaco::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QVERIFY2(ScriviCatalogoProva(gConfig->Archivi, &errore), qPrintable(errore));
    QVERIFY(frmDatiStile->RiapriFarmaci());
    // 0 stands for no physician. regioneDelMedicoPrima() sets a real one, which would otherwise
    // change the region the following tests find selected.
    IDMedicoCorrente = 0;
}

void TestFrmDettaglioFarmaco::cleanup()
{
    // The data module goes before the environment that holds its archives; the pointer is cleared
    // so that nothing run later reaches the deleted object.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

std::unique_ptr<TfrmDettaglioFarmaco> TestFrmDettaglioFarmaco::apri(qint64 codice)
{
    auto f = std::make_unique<TfrmDettaglioFarmaco>();
    // The code has to be in place before show(): the tests read the labels as soon as this
    // returns, with no event loop in between, so the sheet is already filled by then.
    f->CodiceProdotto = codice;
    f->show();
    return f;
}

QString TestFrmDettaglioFarmaco::testo(TfrmDettaglioFarmaco *f, QWidget *pagina, const QString &didascalia)
{
    // A missing label gives "<manca>" and not an empty text. Tests that expect an empty value
    // therefore still fail when the caption itself is not on the page.
    QLabel *l = f->Valore(pagina, didascalia);
    if (!l)
        qWarning() << "nessuna etichetta" << didascalia;
    return l ? l->text() : QStringLiteral("<manca>");
}

void TestFrmDettaglioFarmaco::scheda_data()
{
    QTest::addColumn<QString>("didascalia");
    QTest::addColumn<QString>("valore");
    // Shown whole: cutting at 20 characters would drop the pack size.
    QTest::newRow("Nome") << "Nome" << "XYZ 500 MG 10 CPR";
    // The numeric code 1001 is padded with zeros on the left to the nine digits of an AIC code.
    QTest::newRow("Codice AIC, nove cifre") << "Codice AIC" << "000001001";
    QTest::newRow("Principio Attivo") << "Principio Attivo" << "Finzionolo";
    QTest::newRow("Classe") << "Classe" << "A";
    QTest::newRow("Prezzo") << "Prezzo" << "€ 12,35";
    QTest::newRow("Prezzo max di rimborso") << "Prezzo max di rimborso" << "€ 10,00";
    QTest::newRow("Regime SSN") << "Regime SSN" << "Regime SSN fittizio";
    QTest::newRow("Prescrivibilità") << "Prescrivibilità" << "Prescrivibile dal medico";
    QTest::newRow("Obbligatorietà") << "Obbligatorietà" << "Obbligo fittizio";
    QTest::newRow("Ricetta") << "Ricetta" << "Ricetta medica ripetibile";
    QTest::newRow("Nota AIFA") << "Nota AIFA" << "001";
    QTest::newRow("Tipo prodotto") << "Tipo prodotto" << "Specialità medicinale";
    QTest::newRow("Forma farmaceutica") << "Forma farmaceutica" << "Compresse";
}

void TestFrmDettaglioFarmaco::scheda()
{
    QFETCH(QString, didascalia);
    QFETCH(QString, valore);
    auto f = apri(1001);
    QCOMPARE(f->windowTitle(), QStringLiteral("Dettaglio Farmaco"));
    QCOMPARE(f->PageControl->currentWidget(), f->tsPrincipale);
    QCOMPARE(f->PageControl->tabText(0), QStringLiteral("Caratterstiche Principali"));
    QCOMPARE(testo(f.get(), f->tsPrincipale, didascalia), valore);
}

// The code is broken into its levels, each a longer prefix: C09AA01 gives 1, 3, 4, 5 and 7
// characters. The descriptions run parallel to the codes, so the last one belongs to the full
// code.
void TestFrmDettaglioFarmaco::classeATC()
{
    auto f = apri(1001);
    QCOMPARE(f->mClasseATC, (QStringList{"C", "C09", "C09A", "C09AA", "C09AA01"}));
    QCOMPARE(f->mDescrizioneATC.last(), QStringLiteral("finzionolo"));
    QCOMPARE(f->lbClasseATC->item(0)->text(), QStringLiteral("C - Sistema cardiovascolare"));
    // A GMP code goes through the same list with its own levels, here of 1 and 3 characters; a
    // drug without a code leaves the list empty.
    auto g = apri(1008);
    QCOMPARE(g->mClasseATC, (QStringList{"1", "1AA"}));
    auto h = apri(1007);
    QVERIFY(h->mClasseATC.isEmpty());
}

void TestFrmDettaglioFarmaco::altriDati_data()
{
    QTest::addColumn<QString>("didascalia");
    QTest::addColumn<QString>("valore");
    QTest::newRow("temperatura") << "Temperatura di conservazione" << "Da 2 a 8 gradi";
    QTest::newRow("caratteristica") << "Caratteristica" << "Caratteristica fittizia";
    QTest::newRow("in commercio") << "In commercio" << "SI";
    QTest::newRow("stupefacenti") << "Stupefacenti" << "Tabella A";
    QTest::newRow("particolare") << "Particolare" << "Particolarità fittizia";
    QTest::newRow("data ritiro") << "Data ritiro" << "30/06/2025";
    QTest::newRow("motivo") << "Motivo del ritiro" << "Revoca fittizia";
    QTest::newRow("contenitore") << "Contenitore" << "Blister";
    QTest::newRow("ditta") << "Ditta produttrice" << "Laboratori Fittizi S.p.A.";
    QTest::newRow("sostituito da") << "Prodotto sostituito da" << "XYZ 1000 MG";
    QTest::newRow("sostituisce") << "Sostituisce prodotto" << "ABC 10 GOCCE";
    // The value joins the period with fixed words, so a change to either part shows up here.
    QTest::newRow("PAO") << "PAO" << "12 mesi dopo l'apertura";
}

void TestFrmDettaglioFarmaco::altriDati()
{
    QFETCH(QString, didascalia);
    QFETCH(QString, valore);
    auto f = apri(1001);
    QCOMPARE(testo(f.get(), f->tsAltriDati, didascalia), valore);
    QCOMPARE(f->memoNota->toPlainText(), QStringLiteral("Nota generica del farmaco di prova."));
    QCOMPARE(f->lbContenitore->text(), QStringLiteral("Blister"));
}

void TestFrmDettaglioFarmaco::doseGiornaliera()
{
    auto f = apri(1001);
    QCOMPARE(f->GridDDD->rowCount(), 2);
    // A cell without an item reads as empty, so the checks hold whether the sheet leaves such a
    // cell unset or puts an empty text in it.
    const auto cella = [&](int r, int c) { return f->GridDDD->item(r, c) ? f->GridDDD->item(r, c)->text() : QString(); };
    // The dose without a route comes first (its key is shorter); not a number, no dose.
    QCOMPARE(cella(0, 0), QStringLiteral("milligrammi"));
    QCOMPARE(cella(0, 1), QString());
    QCOMPARE(cella(0, 2), QString());
    // Three rows, one dose: the note joins rows 2 and 3.
    QCOMPARE(cella(1, 0), QStringLiteral("milligrammi"));
    QCOMPARE(cella(1, 1), QStringLiteral("1,500"));
    QCOMPARE(cella(1, 2), QStringLiteral("Orale"));
    QCOMPARE(cella(1, 3), QStringLiteral("Nota riga due e tre."));
}

// Pages without data are hidden, but the two general ones stay. Their captions stay too, with
// empty values.
void TestFrmDettaglioFarmaco::pagineSenzaDati()
{
    auto f = apri(1007);
    QVERIFY(f->PaginaVisibile(f->tsPrincipale));
    QVERIFY(f->PaginaVisibile(f->tsAltriDati));
    for (QWidget *p : {f->tsRegionali, f->tsInterazioni, f->tsMonografia, f->tsDoping})
        QVERIFY2(!f->PaginaVisibile(p), qPrintable(p->objectName()));
    QCOMPARE(testo(f.get(), f->tsPrincipale, QStringLiteral("Nome")), QStringLiteral("NULLAFARMACO"));
    QCOMPARE(testo(f.get(), f->tsPrincipale, QStringLiteral("Prezzo")), QString());
    QCOMPARE(testo(f.get(), f->tsAltriDati, QStringLiteral("Data ritiro")), QString());
    QCOMPARE(f->GridDDD->rowCount(), 0);
    auto g = apri(1001);
    // The pointers in the list belong to the sheet of 1007. Their object names are used to find
    // the matching pages in the sheet of 1001.
    for (QWidget *p : {f->tsRegionali, f->tsInterazioni, f->tsMonografia, f->tsDoping})
        QVERIFY(g->PaginaVisibile(g->findChild<QWidget *>(p->objectName())));
    // A code not in the catalogue: an empty sheet.
    auto h = apri(4242);
    QCOMPARE(testo(h.get(), h->tsPrincipale, QStringLiteral("Nome")), QString());
}

void TestFrmDettaglioFarmaco::regionali()
{
    auto f = apri(1001);
    QCOMPARE(f->LBRegioni->count(), 2);
    QCOMPARE(f->LBRegioni->item(0)->text(), QStringLiteral("Lazio"));
    QCOMPARE(f->LBRegioni->item(1)->text(), QStringLiteral("Lombardia"));
    // Decoded only once the page is entered; with no physician, the first region.
    QCOMPARE(testo(f.get(), f->tsRegionali, QStringLiteral("Entrata in Vigore")), QString());
    f->PageControl->setCurrentWidget(f->tsRegionali);
    QCOMPARE(f->LBRegioni->currentItem()->text(), QStringLiteral("Lazio"));
    QCOMPARE(testo(f.get(), f->tsRegionali, QStringLiteral("Entrata in Vigore")), QStringLiteral("01/03/2023"));
    QCOMPARE(testo(f.get(), f->tsRegionali, QStringLiteral("Prezzo")), QString());

    // Lombardia fills the whole page, which makes it the region to leave when checking that
    // nothing is carried over.
    f->LBRegioni->setCurrentRow(1);
    // The regional values keep a form of their own: the class has a trailing blank, "A ", and the
    // price has no currency sign, while the main page shows "A" and "€ 12,35".
    const QStringList attesi{"15/01/2024", "Regime SSN fittizio", "A ", "Prescrivibile dal medico",
                             "Ricetta medica ripetibile", "001", "12,500", "Particolarità fittizia"};
    const QStringList didascalie{"Entrata in Vigore", "Regime SSN", "Classe", "Prescrivibilità", "Ricetta", "Nota AIFA",
                                 "Prezzo", "Particolarità"};
    for (int i = 0; i < didascalie.size(); ++i)
        QCOMPARE(testo(f.get(), f->tsRegionali, didascalie[i]), attesi[i]);
    // Back to a region without those data: nothing of Lombardia's stays.
    f->LBRegioni->setCurrentRow(0);
    // Starts from 1 because caption 0 is the date, which Lazio does have (01/03/2023).
    for (int i = 1; i < didascalie.size(); ++i)
        QCOMPARE(testo(f.get(), f->tsRegionali, didascalie[i]), QString());
}

// The physician's region wins over the first in the list. Lombardia is second in alphabetical
// order, so it can be current here only because of the physician's region code, 3.
void TestFrmDettaglioFarmaco::regioneDelMedicoPrima()
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Medici (Nome, Cognome, IDRegioneConvenzionato) VALUES ('Anna', 'Verdi', 3)")));
    // Must be set before the regional page is entered, since that is when a region is chosen and
    // decoded.
    IDMedicoCorrente = q.lastInsertId().toInt();
    auto f = apri(1001);
    f->PageControl->setCurrentWidget(f->tsRegionali);
    QCOMPARE(f->LBRegioni->currentItem()->text(), QStringLiteral("Lombardia"));
    QCOMPARE(testo(f.get(), f->tsRegionali, QStringLiteral("Prezzo")), QStringLiteral("12,500"));
}

void TestFrmDettaglioFarmaco::interazioni()
{
    auto f = apri(1001);
    QCOMPARE(f->LBInterazioni->count(), 2);
    QCOMPARE(f->LBInterazioni->item(0)->text(), QStringLiteral("Immaginasone"));
    QCOMPARE(f->LBInterazioni->item(1)->text(), QStringLiteral("Inventolina"));
    // Row 1 goes first: selecting a row that is already current emits no change, so starting from
    // row 0 could prove nothing about the text.
    f->LBInterazioni->setCurrentRow(1);
    QCOMPARE(f->memoInterazione->toPlainText(), QStringLiteral("Interazione inventata tra finzionolo e inventolina."));
    f->LBInterazioni->setCurrentRow(0);
    QCOMPARE(f->memoInterazione->toPlainText(), QStringLiteral("Immaginasone rinforza il finzionolo."));
}

void TestFrmDettaglioFarmaco::interazioniInOrdineAlfabetico()
{
    // An ingredient written in lower case sorts among the others, not after them.
    {
        // A connection of its own adds the rows before the sheet is opened. The block ends the
        // life of the handle and of the query, as Qt requires before removeDatabase().
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scrivi-catalogo"));
        db.setDatabaseName(PercorsoFarmaci(gConfig->Archivi));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Principi Attivi\" (Codice, Descrizione, DescrizioneRicerca) "
                                      "VALUES (4, 'acido fittizio', 'acido fittizio')")));
        // Ingredient 1 is the Finzionolo of drug 1001, so the new ingredient 4 must appear in that
        // drug's list.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Interazioni (CodicePrincipio1, CodicePrincipio2, Descrizione) "
                                      "VALUES (1, 4, 'Acido e finzionolo.')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scrivi-catalogo"));
    auto f = apri(1001);
    QStringList nomi;
    for (int i = 0; i < f->LBInterazioni->count(); ++i)
        nomi << f->LBInterazioni->item(i)->text();
    // Plain byte order would put "acido fittizio" last, because "a" (97) comes after "I" (73).
    QCOMPARE(nomi, (QStringList{"acido fittizio", "Immaginasone", "Inventolina"}));
}

// The measure chosen in the combo box decides the labels. The second one has no class, so moving
// to it must also empty what the first one wrote.
void TestFrmDettaglioFarmaco::doping()
{
    auto f = apri(1001);
    QCOMPARE(f->cbProvvedimento->count(), 2);
    QCOMPARE(f->cbProvvedimento->itemText(0), QStringLiteral("01 01/06/2020"));
    QCOMPARE(f->cbProvvedimento->currentIndex(), 0);
    QCOMPARE(testo(f.get(), f->tsDoping, QStringLiteral("Fonte")), QStringLiteral("Gazzetta Ufficiale n. 123 del 2020"));
    QCOMPARE(testo(f.get(), f->tsDoping, QStringLiteral("Rif.")), QStringLiteral("RIF0000001"));
    QCOMPARE(testo(f.get(), f->tsDoping, QStringLiteral("Classe 1")), QStringLiteral("Stimolanti"));
    QCOMPARE(testo(f.get(), f->tsDoping, QStringLiteral("Nota 1")), QStringLiteral("Vietato in gara"));
    // An empty text, not "<manca>": the caption for a second class is there even when the measure
    // has only one.
    QCOMPARE(testo(f.get(), f->tsDoping, QStringLiteral("Classe 2")), QString());
    f->cbProvvedimento->setCurrentIndex(1);
    QCOMPARE(testo(f.get(), f->tsDoping, QStringLiteral("Fonte")), QStringLiteral("Gazzetta Ufficiale n. 045 del 2021"));
    QCOMPARE(testo(f.get(), f->tsDoping, QStringLiteral("Classe 1")), QString());
}

void TestFrmDettaglioFarmaco::monografia()
{
    auto f = apri(1001);
    const QString testoMonografia = f->reMonografia->toPlainText();
    QVERIFY2(testoMonografia.startsWith(QStringLiteral("Indicazioni\nTrattamento di disturbi immaginari.\n\nPosologia\n"
                                                       "Una compressa al giorno.")),
             qPrintable(testoMonografia));
    const QTextBlock titolo = f->reMonografia->document()->firstBlock();
    // Bold may sit on the block's own format or on its first piece of text, so either one counts.
    QCOMPARE(titolo.charFormat().fontWeight() >= QFont::Bold || titolo.begin().fragment().charFormat().fontWeight() >= QFont::Bold,
             true);
    // The block after the heading is body text and must not inherit the bold.
    QCOMPARE(titolo.next().begin().fragment().charFormat().fontWeight() < QFont::Bold, true);
    QCOMPARE(f->GridComposizione->rowCount(), 1);
    QStringList riga;
    // The five columns are gathered into one list, so a failure shows the whole row; cells without
    // an item count as empty.
    for (int c = 0; c < 5; ++c)
        riga << (f->GridComposizione->item(0, c) ? f->GridComposizione->item(0, c)->text() : QString());
    QCOMPARE(riga, (QStringList{"Finzionolo", "", "500 mg", "", "10 Compresse"}));
}

QTEST_MAIN(TestFrmDettaglioFarmaco)
#include "tst_frmdettagliofarmaco.moc"
