/*
 * Drives the drug selection window on an invented catalogue: search by name, by ATC or GMP tree,
 * by ingredient, company and note, then selection, import and the folders its dialogs propose.
 * Each test opens windows through apri() and compares the product codes that codici() reads from a
 * model or a grid. Messages, file dialogs and modal windows are answered by scripts that must be
 * queued before the click that needs them. Some state is global and outlives a window: the trade
 * filter, the user type and the function that chooses the lists to import.
 */
#include "record/farmaci/FrmSelezionaFarmaco.h"
#include "record/farmaci/FrmDettaglioFarmaco.h"
#include "record/CollegamentiCartella.h"
#include "core/archivi/DatiStile.h"
#include "core/backup/ComandiArchivio.h"
#include "core/stampa/ReportDatiStile.h"
#include "record/multimedia/Multimedia.h"
#include "platform/Stampanti.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "platform/CartelleSpeciali.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"
#include "CatalogoProva.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QFileDialog>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using Codici = QList<qint64>;

namespace {
// The program's own choice of the lists, before a test replaces it.
const auto g_sceltaListeDelProgramma = TfrmSelezionaFarmaco::SceltaListe;
}

// SceltaListe is static and cleanup() does not put it back. A test that needs the program's own
// file dialogs must first assign g_sceltaListeDelProgramma again, whatever ran before it.
class TestFrmSelezionaFarmaco : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ricercaPerNome_data();
    void ricercaPerNome();
    void inCommercioRicordato();
    void albero();
    void alberoGMP();
    void principiAttivi_data();
    void principiAttivi();
    void ditte();
    void filtroMasterVuotoPoiPieno_data();
    void filtroMasterVuotoPoiPieno();
    void note();
    void ricetta();
    void selezione();
    void nessunFarmaco();
    void modalitaConsultazione();
    void apriProntuario();
    void prontuarioVuoto_data();
    void prontuarioVuoto();
    void importa();
    void importaListaRotta();
    void cercaPerCodiceAic_data();
    void cercaPerCodiceAic();
    void codiceAicConZeroIniziale();
    void importaApreLaCartellaDellUtente_data();
    void importaApreLaCartellaDellUtente();
    void elencoLungoNonBloccaAltrePostazioni();
    void cartellaPerScopo();

private:
    std::unique_ptr<TfrmSelezionaFarmaco> apri(bool selezione = false);
    // The window after the administrator imported a list of two drugs
    // whose AIC codes begin with 0.
    std::unique_ptr<TfrmSelezionaFarmaco> apriConCodiciAic();
    // Reads only the rows the model has loaded so far; a list longer than one block must be
    // scrolled to its end first.
    static Codici codici(const TModelloFarmaci *m);
    static Codici codici(QTableView *g);
    std::unique_ptr<AmbienteTest> m_amb;
    // Answers the program's message boxes from a queue and keeps what they said, so a test can
    // check both the text and that nothing was shown.
    std::unique_ptr<MessaggiScriptati> m_messaggi;
};

void TestFrmSelezionaFarmaco::initTestCase()
{
    RegistraTabelleCartella();
}

// The catalogue is written into the archive folder once that is open, and the drug connection is
// then reopened on it. The globals get the values most tests start from: only drugs on the market,
// and a physician as user.
void TestFrmSelezionaFarmaco::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QVERIFY2(ScriviCatalogoProva(gConfig->Archivi, &errore), qPrintable(errore));
    QVERIFY(frmDatiStile->RiapriFarmaci());
    m_messaggi = std::make_unique<MessaggiScriptati>();
    SoloInCommercio = true;
    TipoUtenteCorrente = tuMedico;
}

void TestFrmSelezionaFarmaco::cleanup()
{
    // The scripted messages and the data module go before the environment whose archives they work
    // with.
    m_messaggi.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

std::unique_ptr<TfrmSelezionaFarmaco> TestFrmSelezionaFarmaco::apri(bool selezione)
{
    auto f = std::make_unique<TfrmSelezionaFarmaco>();
    // The mode is set before show(), so that title and buttons already follow it when the window
    // appears.
    f->ModalitaSelezione = selezione;
    f->show();
    return f;
}

Codici TestFrmSelezionaFarmaco::codici(const TModelloFarmaci *m)
{
    Codici c;
    for (int r = 0; r < m->rowCount(); ++r)
        c << m->CodiceProdotto(r);
    return c;
}

Codici TestFrmSelezionaFarmaco::codici(QTableView *g)
{
    // A grid may show its model directly or through a proxy. With a proxy the rows can be filtered
    // or in another order, so each visible row is mapped back to its source row before its code is
    // read.
    auto *proxy = qobject_cast<QAbstractProxyModel *>(g->model());
    auto *m = qobject_cast<TModelloFarmaci *>(proxy ? proxy->sourceModel() : g->model());
    Codici c;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        c << m->CodiceProdotto(proxy ? proxy->mapToSource(proxy->index(r, 0)).row() : r);
    return c;
}

void TestFrmSelezionaFarmaco::ricercaPerNome_data()
{
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("commercio");
    QTest::addColumn<Codici>("attesi");
    // The order is that of the names as text, not of the codes. 1006 comes first because its name
    // begins with blanks.
    QTest::newRow("vuoto, in commercio") << "rbFarmaci" << "" << true << Codici{1006, 1003, 1008, 1007, 1001};
    // 1002 is the drug no longer sold, so it appears only without the filter. It precedes 1001
    // because "XYZ1" sorts before "XYZ5".
    QTest::newRow("vuoto, tutti") << "rbFarmaci" << "" << false << Codici{1006, 1003, 1008, 1007, 1002, 1001};
    QTest::newRow("inizio, in commercio") << "rbFarmaci" << "xyz" << true << Codici{1001};
    QTest::newRow("inizio, tutti") << "rbFarmaci" << "xyz" << false << Codici{1002, 1001};
    // Leading blanks are part of the search here: "  s" finds 1006, while "s" in the next row
    // finds nothing.
    QTest::newRow("spazi iniziali tenuti") << "rbFarmaci" << "  s" << true << Codici{1006};
    QTest::newRow("senza spazi") << "rbFarmaci" << "s" << true << Codici{};
    QTest::newRow("percento letterale") << "rbParafarmaci" << "10%" << true << Codici{1004};
    // Taken as a wildcard, "1_" would match the name of 1004, which begins with "10%". An empty
    // result shows that the character is searched as typed.
    QTest::newRow("trattino basso letterale") << "rbParafarmaci" << "1_" << true << Codici{};
    QTest::newRow("omeopatici") << "rbOmeopatici" << "" << true << Codici{1005};
}

void TestFrmSelezionaFarmaco::ricercaPerNome()
{
    QFETCH(QString, pulsante);
    QFETCH(QString, testo);
    QFETCH(bool, commercio);
    QFETCH(Codici, attesi);
    auto f = apri();
    QVERIFY(f->rbSoloFarmaciInCommercio->isChecked());
    // click() acts as the user does and also emits clicked(), which setChecked() would not. The
    // box starts checked, so one click removes the filter.
    if (!commercio)
        f->rbSoloFarmaciInCommercio->click();
    f->findChild<QRadioButton *>(pulsante)->click();
    f->txtCerca->setText(testo);
    QCOMPARE(codici(f->qFarmaci), attesi);
    // The formatted name is what the grid shows.
    if (attesi == Codici{1001})
        QCOMPARE(f->qFarmaci->index(0, 0).data().toString(), QStringLiteral("XYZ 500 MG 10 CPR"));
}

// The filter passes from one window to the next through the global SoloInCommercio. Each window is
// closed and destroyed before the next opens, so the later ones can only have it from there.
void TestFrmSelezionaFarmaco::inCommercioRicordato()
{
    {
        auto f = apri();
        f->rbSoloFarmaciInCommercio->click();
        f->reject();
    }
    QVERIFY(!SoloInCommercio);
    {
        auto f = apri();
        QVERIFY(!f->rbSoloFarmaciInCommercio->isChecked());
        QVERIFY(codici(f->qFarmaci).contains(1002));
        f->rbSoloFarmaciInCommercio->click();
        f->reject();
    }
    auto f = apri();
    QVERIFY(f->rbSoloFarmaciInCommercio->isChecked());
}

void TestFrmSelezionaFarmaco::albero()
{
    auto f = apri();
    // The tree is empty until its page is first entered.
    QCOMPARE(f->TreeATC->topLevelItemCount(), 0);
    f->PageControl->setCurrentWidget(f->pgATCGMP);
    QCOMPARE(f->TreeATC->topLevelItemCount(), 14);
    QTreeWidgetItem *c = f->TreeATC->topLevelItem(2);
    QCOMPARE(c->text(0), QStringLiteral("C - Sistema cardiovascolare"));
    QCOMPARE(c->childCount(), 1);
    // "@" is a placeholder: it gives the node something to expand, and the real children take its
    // place when it is expanded. A group with nothing below it, like the first, gets none.
    QCOMPARE(c->child(0)->text(0), QStringLiteral("@"));
    QCOMPARE(f->TreeATC->topLevelItem(0)->childCount(), 0);
    // One level at a time: 3, 4, 5 and 7 characters.
    QTreeWidgetItem *nodo = c;
    for (const char *atteso : {"C09 - Sostanze fittizie sul sistema renina", "C09A - Finzioni semplici",
                               "C09AA - Finzioni semplici, non associate", "C09AA01 - finzionolo"}) {
        nodo->setExpanded(true);
        // The picture follows the state of the node: open once expanded, closed again when
        // collapsed, and a leaf for a full code.
        QCOMPARE(nodo->data(0, TfrmSelezionaFarmaco::kRuoloImmagine).toInt(), int(TfrmSelezionaFarmaco::imgAperto));
        QVERIFY(nodo->childCount() >= 1);
        QCOMPARE(nodo->child(0)->text(0), QString::fromUtf8(atteso));
        nodo = nodo->child(0);
    }
    QCOMPARE(nodo->childCount(), 0);
    QCOMPARE(nodo->data(0, TfrmSelezionaFarmaco::kRuoloImmagine).toInt(), int(TfrmSelezionaFarmaco::imgFoglia));
    QCOMPARE(c->child(0)->childCount(), 2);  // C09A and C09B
    c->setExpanded(false);
    QCOMPARE(c->data(0, TfrmSelezionaFarmaco::kRuoloImmagine).toInt(), int(TfrmSelezionaFarmaco::imgChiuso));

    // A node lists the drugs of every code below it; the search text is trimmed.
    f->TreeATC->setCurrentItem(c);
    // Here the order follows the codes: 1001 (C09AA01) comes before 1003 (C09BA02), although by
    // name 1003 would be first.
    QCOMPARE(codici(f->qFarmaciATC), (Codici{1001, 1003}));
    f->txtCercaATC->setText(QStringLiteral("  abc  "));
    QCOMPARE(codici(f->qFarmaciATC), Codici{1003});
    f->txtCercaATC->clear();
    f->rbSoloFarmaciInCommercio->click();
    QCOMPARE(codici(f->qFarmaciATC), (Codici{1002, 1001, 1003}));
    // The search box is empty again by now, so only the narrower node reduces the list.
    f->TreeATC->setCurrentItem(c->child(0)->child(1));  // C09B
    QCOMPARE(codici(f->qFarmaciATC), Codici{1003});
    QCOMPARE(f->qFarmaciATC->headerData(TModelloFarmaci::colATC, Qt::Horizontal).toString(), QStringLiteral("ATC/GMP"));
    QCOMPARE(f->qFarmaciATC->index(0, TModelloFarmaci::colATC).data().toString(), QStringLiteral("C09BA02"));

    // Back on the page: the tree is not reloaded.
    f->PageControl->setCurrentWidget(f->pgDescrizione);
    f->PageControl->setCurrentWidget(f->pgATCGMP);
    QCOMPARE(f->TreeATC->topLevelItem(2)->childCount(), 1);
    // This count tells a kept tree from a reloaded one: after a reload the child of C would be the
    // placeholder again, with no children of its own.
    QCOMPARE(f->TreeATC->topLevelItem(2)->child(0)->childCount(), 2);
}

// The two classifications share one tree and one list. Switching replaces the nodes, and as no
// node is selected afterwards the list of drugs is left empty.
void TestFrmSelezionaFarmaco::alberoGMP()
{
    auto f = apri();
    f->PageControl->setCurrentWidget(f->pgATCGMP);
    f->rbGMP->click();
    QCOMPARE(f->TreeATC->topLevelItemCount(), 1);
    QTreeWidgetItem *uno = f->TreeATC->topLevelItem(0);
    QCOMPARE(uno->text(0), QStringLiteral("1 - Gruppo GMP inventato"));
    uno->setExpanded(true);
    QCOMPARE(uno->child(0)->text(0), QStringLiteral("1AA - Sottogruppo GMP inventato"));
    // The drug is found from the top node even though its code, 1AA, lies one level down.
    f->TreeATC->setCurrentItem(uno);
    QCOMPARE(codici(f->qFarmaciATC), Codici{1008});
    f->rbATC->click();
    QCOMPARE(f->TreeATC->topLevelItemCount(), 14);
    QCOMPARE(f->qFarmaciATC->rowCount(), 0);
}

void TestFrmSelezionaFarmaco::principiAttivi_data()
{
    QTest::addColumn<bool>("commercio");
    QTest::newRow("in commercio") << true;
    QTest::newRow("tutti") << false;
}

void TestFrmSelezionaFarmaco::principiAttivi()
{
    QFETCH(bool, commercio);
    auto f = apri();
    if (!commercio)
        f->rbSoloFarmaciInCommercio->click();
    QCOMPARE(f->qPrincipiAttivi->rowCount(), 0);
    f->PageControl->setCurrentWidget(f->pgPrincipiAttivi);
    // The trade filter acts on the drugs, not on the ingredients: the count is 3 in both runs.
    QCOMPARE(f->qPrincipiAttivi->rowCount(), 3);
    // Entering the page makes the first ingredient current, so its drugs are listed without a
    // click.
    QCOMPARE(f->GridPrincipiAttivi->currentIndex().data().toString(), QStringLiteral("Finzionolo"));
    QCOMPARE(codici(f->qFarmaciPA), commercio ? Codici{1001} : (Codici{1002, 1001}));
    // Capitals find "Inventolina": the case of the letters does not matter.
    f->txtCercaPA->setText(QStringLiteral("INV"));
    QCOMPARE(f->GridPrincipiAttivi->model()->rowCount(), 1);
    f->GridPrincipiAttivi->setCurrentIndex(f->GridPrincipiAttivi->model()->index(0, 0));
    QCOMPARE(codici(f->qFarmaciPA), (Codici{1006, 1003}));
    // Blanks alone count as no filter. The ingredient chosen while the list was narrowed stays
    // current when it widens, so its drugs are still the ones listed at the end.
    f->txtCercaPA->setText(QStringLiteral("   "));
    QCOMPARE(f->GridPrincipiAttivi->model()->rowCount(), 3);
    // Loaded once: the list stays as it is on the next entry.
    f->PageControl->setCurrentWidget(f->pgDescrizione);
    f->PageControl->setCurrentWidget(f->pgPrincipiAttivi);
    QCOMPARE(codici(f->qFarmaciPA), (Codici{1006, 1003}));
}

void TestFrmSelezionaFarmaco::ditte()
{
    auto f = apri();
    f->PageControl->setCurrentWidget(f->pgDitte);
    QCOMPARE(f->GridDitte->currentIndex().data().toString(), QStringLiteral("Farmaceutica Immaginaria S.r.l."));
    // A company's list mixes the kinds of product: 1004 is a parapharmaceutical and 1005 a
    // homeopathic one, which the name page keeps apart.
    QCOMPARE(codici(f->GridFarmaciDitta), (Codici{1004, 1003, 1005}));
    f->txtCercafarmacoDitta->setText(QStringLiteral("abc"));
    QCOMPARE(codici(f->GridFarmaciDitta), Codici{1003});
    f->txtCercafarmacoDitta->clear();
    // The two boxes work on different lists: this one narrows the companies, the one cleared just
    // above narrows the drugs of the current company.
    f->txtCercaDitta->setText(QStringLiteral("lab"));
    QCOMPARE(f->GridDitte->model()->rowCount(), 1);
    f->GridDitte->setCurrentIndex(f->GridDitte->model()->index(0, 0));
    QCOMPARE(codici(f->GridFarmaciDitta), (Codici{1006, 1008, 1001}));
    f->rbSoloFarmaciInCommercio->click();
    QCOMPARE(codici(f->GridFarmaciDitta), (Codici{1006, 1008, 1002, 1001}));
}

// The ingredient and company pages behave alike, so one test covers both. The rows hold object
// names, which the test looks up in the window.
void TestFrmSelezionaFarmaco::filtroMasterVuotoPoiPieno_data()
{
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QString>("casella");
    QTest::addColumn<QString>("griglia");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("voce");
    QTest::addColumn<QString>("farmaci");
    QTest::addColumn<Codici>("attesi");
    QTest::newRow("principi attivi") << "pgPrincipiAttivi" << "txtCercaPA" << "GridPrincipiAttivi" << "inv" << "Inventolina"
                                     << "GridFarmaciPA" << Codici{1006, 1003};
    QTest::newRow("ditte") << "pgDitte" << "txtCercaDitta" << "GridDitte" << "lab" << "Laboratori Fittizi S.p.A."
                           << "GridFarmaciDitta" << Codici{1006, 1008, 1001};
}

void TestFrmSelezionaFarmaco::filtroMasterVuotoPoiPieno()
{
    QFETCH(QString, pagina);
    QFETCH(QString, casella);
    QFETCH(QString, griglia);
    QFETCH(QString, testo);
    QFETCH(QString, voce);
    QFETCH(QString, farmaci);
    QFETCH(Codici, attesi);
    auto f = apri();
    f->PageControl->setCurrentWidget(f->findChild<QWidget *>(pagina));
    auto *edit = f->findChild<QLineEdit *>(casella);
    auto *master = f->findChild<QTableView *>(griglia);
    auto *lista = f->findChild<QTableView *>(farmaci);
    // The list must start with drugs in it; otherwise the empty result below would prove nothing.
    QVERIFY(!codici(lista).isEmpty());
    // Nothing matches: no current row and no drug.
    edit->setText(QStringLiteral("zzz"));
    QCOMPARE(master->model()->rowCount(), 0);
    QCOMPARE(codici(lista), Codici{});
    // Rows again: the first is current and the drugs are its own.
    edit->setText(testo);
    QCOMPARE(master->model()->rowCount(), 1);
    // Filtering out the current row leaves the grid without one, and Qt does not choose another
    // when rows come back. The window has to do it, or the list of drugs would stay empty.
    QCOMPARE(master->currentIndex().data().toString(), voce);
    QCOMPARE(codici(lista), attesi);
}

void TestFrmSelezionaFarmaco::note()
{
    auto f = apri();
    f->PageControl->setCurrentWidget(f->pgNotaCuf);
    // Active notes only, each up to its ":".
    QCOMPARE(f->qNotaCUF->rowCount(), 2);
    QCOMPARE(f->qNotaCUF->index(0, 0).data().toString(), QStringLiteral("Nota 001"));
    QCOMPARE(f->qNotaCUF->index(1, 0).data().toString(), QStringLiteral("Limitazioni alla prescrizione"));
    // The first note is current on entry, and its list follows the trade filter like the others:
    // 1002 joins 1001 once the filter is off.
    QCOMPARE(codici(f->GridFarmaciCUF), Codici{1001});
    f->rbSoloFarmaciInCommercio->click();
    QCOMPARE(codici(f->GridFarmaciCUF), (Codici{1002, 1001}));
    f->txtCercaFarmacoCUF->setText(QStringLiteral("xyz1"));
    QCOMPARE(codici(f->GridFarmaciCUF), Codici{1002});
    f->GridNotaCUF->setCurrentIndex(f->qNotaCUF->index(1, 0));
    // The search text "xyz1" is still in the box and goes on narrowing the list after the note
    // changes.
    QCOMPARE(codici(f->GridFarmaciCUF), Codici{});
}

void TestFrmSelezionaFarmaco::ricetta()
{
    auto f = apri();
    f->rbSoloFarmaciInCommercio->click();
    // Looks the drug up by code, so the checks do not depend on the order of the rows. A code that
    // is not listed gives false as well, so a negative check means something only for a drug on
    // the current list.
    const auto ricetta = [&](qint64 codice) {
        for (int r = 0; r < f->qFarmaci->rowCount(); ++r)
            if (f->qFarmaci->CodiceProdotto(r) == codice)
                return f->qFarmaci->index(r, TModelloFarmaci::colRicetta).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return false;
    };
    // The tick depends on the kind of prescription: one that asks for a prescription sets it,
    // while one that does not, an unknown kind or none at all leaves it off.
    QVERIFY(ricetta(1001));   // "Ricetta ripetibile"
    QVERIFY(!ricetta(1003));  // "Ricetta NON RICHIESTA"
    QVERIFY(!ricetta(1006));  // a kind missing from the list
    QVERIFY(!ricetta(1007));  // no kind
    f->rbOmeopatici->click();
    QVERIFY(!ricetta(1005));  // "Libera Vendita"
    QCOMPARE(f->qFarmaci->index(0, TModelloFarmaci::colPrezzo).data().toString(), QStringLiteral("€ 7,00"));
    QCOMPARE(f->qFarmaci->headerData(TModelloFarmaci::colClasse, Qt::Horizontal).toString(), QStringLiteral("Classe"));
    // The same column has a shorter heading in the list beside the ingredients.
    QCOMPARE(f->qFarmaciPA->headerData(TModelloFarmaci::colClasse, Qt::Horizontal).toString(), QStringLiteral("Cl."));
}

void TestFrmSelezionaFarmaco::selezione()
{
    auto f = apri(true);
    QCOMPARE(f->windowTitle(), QStringLiteral("Seleziona Farmaco"));
    QVERIFY(f->btConferma->isVisible());
    f->txtCerca->setText(QStringLiteral("xyz"));
    f->GridFarmaci->setCurrentIndex(f->qFarmaci->index(0, 0));
    f->btConferma->click();
    QVERIFY(f->Selezionato);
    QCOMPARE(f->CodiceProdotto, 1001);
    // The caller gets the name as stored, not the "XYZ 500 MG 10 CPR" shown in the grid.
    QCOMPARE(f->Descrizione, QStringLiteral("XYZ500MG*10CPR"));
    QCOMPARE(f->result(), int(QDialog::Accepted));

    auto g = apri(true);
    g->PageControl->setCurrentWidget(g->pgPrincipiAttivi);
    // A double click in selection mode selects.
    emit g->GridFarmaciPA->doubleClicked(g->qFarmaciPA->index(0, 0));
    QVERIFY(g->Selezionato);
    QCOMPARE(g->CodiceProdotto, 1001);

    // Cancelling must leave the result flag off, since that flag is what says whether a drug was
    // chosen.
    auto h = apri(true);
    h->btAnnulla->click();
    QVERIFY(!h->Selezionato);
    QCOMPARE(h->result(), int(QDialog::Rejected));
}

void TestFrmSelezionaFarmaco::nessunFarmaco()
{
    auto f = apri(true);
    f->txtCerca->setText(QStringLiteral("nessuno così"));
    // Both answers are queued in advance, as each click shows its message before returning.
    m_messaggi->accoda({mrOk, mrOk});
    f->btInfo->click();
    f->btConferma->click();
    QCOMPARE(m_messaggi->testi(), (QStringList{"Nessun Farmaco Selezionato!", "Nessun Farmaco Selezionato!"}));
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtWarning);
    QVERIFY(!f->Selezionato);
    // A confirmation without a drug is refused, and the window stays open for another try.
    QVERIFY(f->isVisible());
    // The tree page without a selected node has no list either.
    f->PageControl->setCurrentWidget(f->pgATCGMP);
    m_messaggi->accoda(mrOk);
    f->btInfo->click();
    // The list of texts grows through the whole test: two from before plus this one.
    QCOMPARE(m_messaggi->testi().size(), 3);
}

// Without selection mode the window only consults: the confirm and cancel buttons are hidden, and
// the detail button stays.
void TestFrmSelezionaFarmaco::modalitaConsultazione()
{
    auto f = apri(false);
    QCOMPARE(f->windowTitle(), QStringLiteral("Prontuario Farmaci"));
    QVERIFY(!f->btConferma->isVisible());
    QVERIFY(!f->btAnnulla->isVisible());
    QVERIFY(f->btInfo->isVisible());
    QVERIFY(!f->lbVuoto->isVisible());
    // "Dettagli" opens the detail of the current drug.
    f->txtCerca->setText(QStringLiteral("abc"));
    QString titolo;
    // Has to be set up before the click: the detail sheet is modal, so click() returns only once
    // this function has closed it.
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        d->close();
    });
    f->btInfo->click();
    QCOMPARE(titolo, QStringLiteral("Dettaglio Farmaco"));
    QVERIFY(!f->Selezionato);
}

void TestFrmSelezionaFarmaco::apriProntuario()
{
    QString titolo;
    // The starting values are the opposite of what is expected. If no window opened and the
    // function never ran, the checks below would fail.
    bool seleziona = true;
    int righe = -1;
    QuandoModale([&](QWidget *d) {
        // ApriProntuario() gives no access to its window, so title, button and row count are read
        // while it is open, finding the widgets by object name.
        titolo = d->windowTitle();
        seleziona = d->findChild<QPushButton *>(QStringLiteral("btConferma"))->isVisible();
        righe = d->findChild<QTableView *>(QStringLiteral("GridFarmaci"))->model()->rowCount();
        d->close();
    });
    ApriProntuario();
    QCOMPARE(titolo, QStringLiteral("Prontuario Farmaci"));
    QVERIFY(!seleziona);
    // The five drugs on the market, since init() turns the filter on.
    QCOMPARE(righe, 5);
}

void TestFrmSelezionaFarmaco::prontuarioVuoto_data()
{
    QTest::addColumn<int>("utente");
    QTest::addColumn<bool>("importa");
    QTest::newRow("amministratore") << int(tuAmministratore) << true;
    QTest::newRow("medico") << int(tuMedico) << false;
}

void TestFrmSelezionaFarmaco::prontuarioVuoto()
{
    QFETCH(int, utente);
    QFETCH(bool, importa);
    // Reopening succeeds even without the file: a missing catalogue is an empty one, not an error.
    QVERIFY(QFile::remove(PercorsoFarmaci(gConfig->Archivi)));
    QVERIFY(frmDatiStile->RiapriFarmaci());
    // Set before the window opens, since the user type decides whether the import button is shown.
    TipoUtenteCorrente = utente;
    auto f = apri();
    QVERIFY(f->lbVuoto->isVisible());
    QVERIFY(f->lbVuoto->text().startsWith(QStringLiteral("Il prontuario farmaci è vuoto.")));
    // The text names "Importa..." for both users, although only the administrator sees the button.
    QCOMPARE(f->lbVuoto->text().contains(QStringLiteral("\"Importa...\"")), true);
    QCOMPARE(f->btImporta->isVisible(), importa);
    QCOMPARE(f->qFarmaci->rowCount(), 0);
    f->PageControl->setCurrentWidget(f->pgATCGMP);
    // The main groups of the tree are there even when there is no drug to list.
    QCOMPARE(f->TreeATC->topLevelItemCount(), 14);
    f->PageControl->setCurrentWidget(f->pgPrincipiAttivi);
    QCOMPARE(f->qPrincipiAttivi->rowCount(), 0);
}

void TestFrmSelezionaFarmaco::importa()
{
    TipoUtenteCorrente = tuAmministratore;
    const QString lista = m_amb->radice() + QStringLiteral("/lista.csv");
    QVERIFY(ScriviFile(lista, "Principio Attivo;Denominazione e Confezione;Prezzo al pubblico \xe2\x82\xac;Titolare AIC;Codice AIC\n"
                              "NUOVOLO;NUOVOFARMACO 5MG;3,50;Ditta Nuova;987654\n"));
    // Stands in for the two file dialogs and returns one list, of class A. The window calls it
    // when the import button is clicked.
    TfrmSelezionaFarmaco::SceltaListe = [&](QWidget *) { return QList<ListaAifa>{{lista, QStringLiteral("A")}}; };
    auto f = apri();
    QVERIFY(f->btImporta->isVisible());
    // The ingredients are loaded before the import on purpose. They are normally read once, so the
    // count of 1 below shows that the import makes the page load again.
    f->PageControl->setCurrentWidget(f->pgPrincipiAttivi);
    m_messaggi->accoda(mrOk);
    f->btImporta->click();
    QCOMPARE(m_messaggi->testi(), QStringList{"Prontuario farmaci importato: 1 farmaci, 1 principi attivi, 1 ditte."});
    // After the import the window goes back to the first page, where the new drugs are listed.
    QCOMPARE(f->PageControl->currentWidget(), f->pgDescrizione);
    QCOMPARE(codici(f->qFarmaci), Codici{987654});
    f->PageControl->setCurrentWidget(f->pgPrincipiAttivi);
    QCOMPARE(f->qPrincipiAttivi->rowCount(), 1);
    // The patient archive reads the new catalogue too.
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // The clinical connection sees the catalogue as the attached database Prontuario. The import
    // replaces its contents, and this query would count the old drugs if the connection still read
    // the previous catalogue.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Prontuario.Farmaci")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestFrmSelezionaFarmaco::importaListaRotta()
{
    TipoUtenteCorrente = tuAmministratore;
    const QString lista = m_amb->radice() + QStringLiteral("/rotta.csv");
    QVERIFY(ScriviFile(lista, "Principio Attivo;Denominazione e Confezione;Titolare AIC;Codice AIC\nP;N;D;1\n"));
    TfrmSelezionaFarmaco::SceltaListe = [&](QWidget *) { return QList<ListaAifa>{{lista, QStringLiteral("A")}}; };
    // The bytes are taken before the import, so that the comparison at the end covers the whole
    // file and not just some rows.
    const QByteArray prima = LeggiFile(PercorsoFarmaci(gConfig->Archivi));
    auto f = apri();
    m_messaggi->accoda(mrOk);
    f->btImporta->click();
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
    const QStringList righe = m_messaggi->testi().first().split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), QStringLiteral("Il prontuario farmaci non è stato importato: resta quello di prima."));
    // The second line gives the reason. Only its end is compared, because what comes before the
    // missing column's name is not fixed here.
    QVERIFY2(righe.value(1).endsWith(QStringLiteral("manca la colonna \"Prezzo al pubblico €\".")), qPrintable(righe.value(1)));
    QCOMPARE(LeggiFile(PercorsoFarmaci(gConfig->Archivi)), prima);
    // The window goes on showing the old catalogue, without having to be opened again.
    QCOMPARE(codici(f->qFarmaci), (Codici{1006, 1003, 1008, 1007, 1001}));
}

// Returns null on failure because the QtTest macros return without a value and cannot be used
// here. Each caller checks the pointer before going on.
std::unique_ptr<TfrmSelezionaFarmaco> TestFrmSelezionaFarmaco::apriConCodiciAic()
{
    TipoUtenteCorrente = tuAmministratore;
    const QString lista = m_amb->radice() + QStringLiteral("/classe-a.csv");
    if (!ScriviFile(lista, "Principio Attivo;Denominazione e Confezione;Prezzo al pubblico \xe2\x82\xac;Titolare AIC;Codice AIC\n"
                           "AMOXICILLINA;AMOXINA 1G 12CPR;5,20;Ditta Uno;034157067\n"
                           "PARACETAMOLO;PARADOL 500MG 20CPR;2,10;Ditta Due;012345678\n"))
        return nullptr;
    // Captured by value: the static function object outlives this call, and with it the local
    // path.
    TfrmSelezionaFarmaco::SceltaListe = [=](QWidget *) { return QList<ListaAifa>{{lista, QStringLiteral("A")}}; };
    auto f = apri();
    m_messaggi->accoda(mrOk);
    f->btImporta->click();
    if (m_messaggi->testi() != QStringList{"Prontuario farmaci importato: 2 farmaci, 2 principi attivi, 2 ditte."})
        return nullptr;
    // Removes the import message, so that callers can check that their own steps showed none.
    m_messaggi->svuota();
    return f;
}

void TestFrmSelezionaFarmaco::cercaPerCodiceAic_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<Codici>("attesi");
    // Codes are numbers in the catalogue, so the leading zero is lost there: 034157067 is
    // 34157067.
    QTest::newRow("nove cifre") << "034157067" << Codici{34157067};
    QTest::newRow("senza lo zero iniziale") << "34157067" << Codici{34157067};
    // A partial code is compared with the start of the nine-digit form: "0341" begins 034157067,
    // while the stored number begins with 3.
    QTest::newRow("inizio del codice") << "0341" << Codici{34157067};
    // Both codes begin with 0 once padded. AMOXINA precedes PARADOL by name, although 12345678 is
    // the smaller number.
    QTest::newRow("zero: tutti quelli che cominciano con 0, per nome") << "0" << Codici{34157067, 12345678};
    QTest::newRow("codice che non c'è") << "034157068" << Codici{};
    QTest::newRow("spazi intorno") << " 034157067 " << Codici{34157067};
}

// The user types the code into "Cerca" as it is printed on the box.
void TestFrmSelezionaFarmaco::cercaPerCodiceAic()
{
    QFETCH(QString, digitato);
    QFETCH(Codici, attesi);
    auto f = apriConCodiciAic();
    QVERIFY(f);
    QCOMPARE(codici(f->qFarmaci), (Codici{34157067, 12345678}));
    f->txtCerca->setFocus();
    // The keys arrive one at a time, so the list is also filtered on each partial code; what
    // counts is the list after the last key.
    QTest::keyClicks(f->txtCerca, digitato);
    QCOMPARE(codici(f->qFarmaci), attesi);
}

void TestFrmSelezionaFarmaco::codiceAicConZeroIniziale()
{
    auto f = apriConCodiciAic();
    QVERIFY(f);
    QTest::keyClicks(f->txtCerca, QStringLiteral("034157067"));
    QCOMPARE(codici(f->qFarmaci), Codici{34157067});
    // The imported name goes through the same formatting as the others: "AMOXINA 1G 12CPR" gets
    // its spaces between digits and letters.
    QCOMPARE(f->qFarmaci->index(0, 0).data().toString(), QStringLiteral("AMOXINA 1 G 12 CPR"));
    QCOMPARE(f->qFarmaci->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Codice AIC 034157067"));
    QString codice;
    QuandoModale([&](QWidget *d) {
        auto *dettaglio = qobject_cast<TfrmDettaglioFarmaco *>(d);
        QVERIFY(dettaglio);
        // The sheet is opened from the numeric code 34157067, and the zero must be back in its
        // label.
        codice = dettaglio->Valore(dettaglio->tsPrincipale, QStringLiteral("Codice AIC"))->text();
        d->close();
    });
    f->btInfo->click();
    QCOMPARE(codice, QStringLiteral("034157067"));
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// "Importa..." opens its file dialog where the user's downloaded lists
// are: the downloads folder, else the documents folder.
void TestFrmSelezionaFarmaco::importaApreLaCartellaDellUtente_data()
{
    QTest::addColumn<bool>("scaricati");
    QTest::newRow("cartella degli scaricati") << true;
    QTest::newRow("senza scaricati: i documenti") << false;
}

void TestFrmSelezionaFarmaco::importaApreLaCartellaDellUtente()
{
    QFETCH(bool, scaricati);
    TipoUtenteCorrente = tuAmministratore;
    // Earlier tests leave their own function here; the real one is needed to open the file dialog.
    TfrmSelezionaFarmaco::SceltaListe = g_sceltaListeDelProgramma;
    // A folder remembered from an earlier choice would be proposed instead of the default one.
    DimenticaCartellaUsata();
    const QString cartellaScaricati = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Must hold before anything else: the folder is deleted with its contents further down, so it
    // has to be inside the test's home and not be the user's real one.
    QVERIFY(cartellaScaricati.startsWith(m_amb->home()));
    QVERIFY(QDir().mkpath(CartellaMieiDocumenti()));
    if (scaricati)
        QVERIFY(QDir().mkpath(cartellaScaricati));
    else
        QVERIFY(QDir(cartellaScaricati).removeRecursively());
    const QByteArray prima = LeggiFile(PercorsoFarmaci(gConfig->Archivi));
    auto f = apri();
    QString cartella;
    QString titolo;
    QuandoModale([&](QWidget *dialogo) {
        auto *fd = qobject_cast<QFileDialog *>(dialogo);
        QVERIFY(fd);
        // The first of the dialogs is the one for class A; rejecting it ends the import.
        titolo = fd->windowTitle();
        cartella = fd->directory().absolutePath();
        fd->reject();
    });
    f->btImporta->click();
    QCOMPARE(titolo, QStringLiteral("Lista AIFA dei farmaci di classe A"));
    QCOMPARE(cartella, scaricati ? QDir::cleanPath(cartellaScaricati) : CartellaMieiDocumenti());
    // Cancelled: nothing said, nothing changed.
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QCOMPARE(LeggiFile(PercorsoFarmaci(gConfig->Archivi)), prima);
}

// The macro needs only the declaration of the class, so the tests defined below it run as well.
QTEST_MAIN(TestFrmSelezionaFarmaco)
// A list of more than one block read as the user scrolls: between blocks no
// statement stays open, so another workstation importing the catalogue
// commits at once (it does not even wait), and every product shows once.
void TestFrmSelezionaFarmaco::elencoLungoNonBloccaAltrePostazioni()
{
    const QString file = gConfig->Archivi + QStringLiteral("/Farmaci.mdb");
    {
        // The block closes the life of the query and of the handle before removeDatabase(), which
        // needs both gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("farmaci-riempimento"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Adds 500 drugs, from 5001 (LUNGO001) to 5500 (LUNGO500). The numbers in the names have
        // three digits, so the order by name is also the order by code.
        QVERIFY2(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                        " INSERT INTO Farmaci (CodiceProdotto, Descrizione, DescrizioneRicerca, TipoFarmaco, InCommercio)"
                        " SELECT 5000 + i, printf('LUNGO%03d', i), printf('lungo%03d', i), '1', 'S' FROM n"),
                 qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("farmaci-riempimento"));

    auto f = apri();
    f->findChild<QRadioButton *>(QStringLiteral("rbFarmaci"))->click();
    f->txtCerca->setText(QStringLiteral("lungo"));
    QCoreApplication::processEvents();
    // Only the first block is loaded at this point, which is the moment when a statement left open
    // would hold its lock.
    QCOMPARE(f->qFarmaci->rowCount(), int(TModelloFarmaci::kBlocco));

    // A second connection to the same file plays the other workstation: SQLite locks apply between
    // connections, even within one process.
    QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("farmaci-altra"));
    altra.setDatabaseName(file);
    QVERIFY(altra.open());
    const auto scriveSubito = [&altra](int codice) {
        QSqlQuery q(altra);
        // With no waiting time, a lock held by the window makes the update fail at once instead of
        // being hidden by a retry.
        q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        const bool ok = q.exec(QStringLiteral("UPDATE Farmaci SET Prezzo = 100 WHERE CodiceProdotto = %1").arg(codice));
        if (!ok)
            qWarning("%s", qPrintable(q.lastError().text()));
        return ok;
    };
    QVERIFY(scriveSubito(5001));
    // Scrolling to the end reads the other blocks, one statement each.
    for (int giri = 0; giri < 100 && f->qFarmaci->canFetchMore(QModelIndex()); ++giri) {
        f->GridFarmaci->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QVERIFY(!f->qFarmaci->canFetchMore(QModelIndex()));
    // The same check after the last block, whose statement must be finished too.
    QVERIFY(scriveSubito(5500));
    const Codici trovati = codici(f->qFarmaci);
    QCOMPARE(trovati.size(), 500);
    // A set drops repeated codes. With 500 in the list and 500 in the set, no product was read
    // twice where two blocks meet, and none was skipped.
    QCOMPARE(QSet<qint64>(trovati.begin(), trovati.end()).size(), 500);
    QCOMPARE(trovati.first(), 5001);
    QCOMPARE(trovati.last(), 5500);
    altra.close();
    // Assigning an empty handle releases the last reference, without which Qt would warn that the
    // connection is still in use.
    altra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("farmaci-altra"));
}

// Each kind of file keeps its own last folder: the AIFA lists, a photo and
// a PDF chosen in turn do not move one another's folder. The restore and the
// backup propose the folder of the last backup, while it exists.
void TestFrmSelezionaFarmaco::cartellaPerScopo()
{
    TipoUtenteCorrente = tuAmministratore;
    TfrmSelezionaFarmaco::SceltaListe = g_sceltaListeDelProgramma;
    DimenticaCartellaUsata();
    const QString radice = m_amb->radice();
    const QString aifa = radice + QStringLiteral("/aifa"), foto = radice + QStringLiteral("/foto"),
                  pdf = radice + QStringLiteral("/pdf"), backup = radice + QStringLiteral("/backup");
    for (const QString &c : {aifa, foto, pdf, backup})
        QVERIFY(QDir().mkpath(c));
    QVERIFY(QDir().mkpath(CartellaMieiDocumenti()));
    const QString scaricati = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Without a downloads folder the imports start from the documents too, so the kinds of file
    // tried below share one default until a choice is made.
    QVERIFY(QDir(scaricati).removeRecursively());
    QImage immagine(4, 4, QImage::Format_RGB32);
    immagine.fill(Qt::blue);
    // The photo must be a real image because the program reads it, while the CSV file named below
    // is never created: choosing it only returns its path.
    QVERIFY(immagine.save(foto + QStringLiteral("/viso.png")));
    // With no printer available, a print job asks for a file and is saved as PDF, which brings up
    // the dialog under test.
    SimulaStampanti({});

    FileDialogScriptati dialoghi;
    // What each kind proposes now: the folder of the last request of that kind.
    const auto liste = [&] {
        // Two dialogs, two answers: a file for the first list and an empty one, meaning cancelled,
        // for the second. One list is therefore returned.
        dialoghi.accoda(aifa + QStringLiteral("/classeA.csv"));
        dialoghi.accoda(QString());
        QCOMPARE(TfrmSelezionaFarmaco::SceltaListe(nullptr).size(), 1);
    };
    // The first of the two questions the lists ask.
    const auto richiestaListe = [&] { return dialoghi.richieste().at(dialoghi.richieste().size() - 2); };
    const auto fotografia = [&] {
        dialoghi.accoda(foto + QStringLiteral("/viso.png"));
        QImage letta;
        QString origine;
        QVERIFY(AcquisisciImmagine(nullptr, false, 0, letta, &origine));
        QVERIFY(!letta.isNull());
    };
    const auto stampaPdf = [&](const QString &nome) {
        dialoghi.accoda(pdf + QLatin1Char('/') + nome);
        LavoroStampa lavoro;
        lavoro.titolo = nome;
        // The page is really painted, since the file must exist at the end.
        const EsitoStampa esito = StampaDiretta(lavoro, [](QPagedPaintDevice &d) {
            QPainter p(&d);
            p.drawText(100, 100, QStringLiteral("Fattura"));
            return true;
        });
        QCOMPARE(esito, EsitoStampa::SalvataInPdf);
        QVERIFY(QFileInfo::exists(pdf + QLatin1Char('/') + nome));
    };

    liste();
    const RichiestaFile primaLista = richiestaListe();
    QCOMPARE(primaLista.scopo, ScopoFile::Importazioni);
    QCOMPARE(primaLista.cartellaIniziale, CartellaMieiDocumenti());
    fotografia();
    QCOMPARE(dialoghi.richieste().constLast().scopo, ScopoFile::Immagini);
    // The lists' folder is no photo's folder.
    QCOMPARE(dialoghi.richieste().constLast().cartellaIniziale, CartellaMieiDocumenti());
    stampaPdf(QStringLiteral("uno.pdf"));
    // Neither the lists' folder nor the photo's: the first PDF goes to the documents.
    QCOMPARE(dialoghi.richieste().constLast().scopo, ScopoFile::Pdf);
    QCOMPARE(dialoghi.richieste().constLast().cartellaIniziale, CartellaMieiDocumenti());

    // Each again, in another order: each finds its own folder.
    fotografia();
    // By now a PDF has been saved in another folder; the photo still finds its own.
    QCOMPARE(dialoghi.richieste().constLast().cartellaIniziale, foto);
    stampaPdf(QStringLiteral("due.pdf"));
    QCOMPARE(dialoghi.richieste().constLast().cartellaIniziale, pdf);
    liste();
    QCOMPARE(richiestaListe().cartellaIniziale, aifa);
    fotografia();
    QCOMPARE(dialoghi.richieste().constLast().cartellaIniziale, foto);

    // The restore: the folder of the last backup; home when there has been
    // none, or when that folder is gone.
    for (const QString &ultima : {backup, QString(), radice + QStringLiteral("/chiavetta tolta")}) {
        // Three cases: a folder that exists, none, and a path that was never created, as after
        // removing a USB stick. The last two fall back to the home folder.
        gConfig->UltimaCartellaBackup = ultima;
        const QString attesa = ultima == backup ? backup : QDir::homePath();
        // The empty answer cancels the restore, so only the proposed folder is tried and no
        // archive is replaced.
        dialoghi.accoda(QString());
        EseguiRipristino();
        QCOMPARE(dialoghi.richieste().constLast().scopo, ScopoFile::Backup);
        QCOMPARE(dialoghi.richieste().constLast().cartellaIniziale, attesa);
    }
    // The restore's folder moves none of the others.
    QCOMPARE(CartellaProposta(ScopoFile::Pdf), pdf);
    QCOMPARE(CartellaProposta(ScopoFile::Immagini), foto);
    QCOMPARE(CartellaProposta(ScopoFile::Importazioni), aifa);
    // Undoes SimulaStampanti(), which would otherwise still apply to whatever prints next in this
    // process.
    RipristinaStampantiDiSistema();
}

#include "tst_frmselezionafarmaco.moc"
