// The weight, pressure and heart-rate charts of the visits: the figures
// they plot, the scrolling window over the dates, the pressure filter, the
// marks and their printouts, on a real archive through the visits list.
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/grafici/Grafici.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"
#include "record/CollegamentiCartella.h"
#include "record/visite/FrmGraficoFrequenzaCardiaca.h"
#include "record/visite/FrmGraficoPeso.h"
#include "record/visite/FrmGraficoPressione.h"
#include "record/visite/FrmVisite.h"
#include "record/visite/GraficiVisite.h"
#include "AmbienteTest.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLegend>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

// Tests the weight, pressure and heart-rate charts as a user reaches them: each test that needs a
// chart writes visits with SQL, opens the visits list in an MDI area, clicks a chart button and
// inspects the window that appears. Other tests call the calculation functions directly with
// tabled figures. init builds a new archive, patient, MDI area and PDF printer for each test row,
// and cleanup takes them down again. Visits must be inserted before the list is opened, and the
// list must be open before a chart is asked for.
Q_DECLARE_METATYPE(GraficoVisite)

class TestGraficiVisite : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lorentzEBmi_data();
    void lorentzEBmi();
    void testiDelleMarche_data();
    void testiDelleMarche();
    void finestraDiScorrimento_data();
    void finestraDiScorrimento();
    void pesoSoloConPesoEAltezza();
    void finestreAlleDueEstremita_data();
    void finestreAlleDueEstremita();
    void filtroPressione_data();
    void filtroPressione();
    void visiteSenzaMisure();
    void assiAlzatiSuiValoriAlti();
    void dimensioniDellaFinestra_data();
    void dimensioniDellaFinestra();
    void quotaLarghezzaBarra_data();
    void quotaLarghezzaBarra();
    void barreDiVentiPixel();
    void piuCopieElistaFerma();
    void titoliStampati_data();
    void titoliStampati();
    void stampaSenzaStampantePredefinita();

private:
    // Goes through the global frmDatiStile, so it can be used only between the opening of the
    // archive in init and the delete in cleanup.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    // n visits a week apart from 2020-01-06, weight 70 + i, height 175,
    // pressure 80 - 120 + i, rate 60 + i, sitting right arm.
    void visiteRegolari(int n);
    // The returned list belongs to its MDI subwindow, and that to m_mdi, so the tests never delete
    // it. The pointer is good until cleanup resets m_mdi.
    TfrmVisite *apriLista();
    template <class T> T *apriGrafico(TfrmVisite *lista, QPushButton *pulsante);
    QString testoPdf();

    // One test object serves all the rows, so these members are refilled by each init and reset by
    // cleanup instead of waiting for the destructor.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<QMdiArea> m_mdi;
    // Path of the PDF that the printer factory writes and testoPdf reads back; it lies under the
    // root of the test environment, so it changes with it.
    QString m_pdf;
};

void TestGraficiVisite::init()
{
    // The order matters: the archive must be open before esegui can insert the patient, and the
    // patient's row must exist before he is made the current one.
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    CollegaCartellaClinica();
    // The patient is male, and the ideal weights expected further down rest on it: at 175 cm a man
    // gets 68.75 kg, where a woman would get 62.5.
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, IDMansione, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, 1, 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(1000, 700);
    // A child widget reports isVisible only when its ancestors are shown, so without this the
    // scroll bar checks would see a hidden bar in every case.
    m_mdi->show();
    m_pdf = m_amb->radice() + QStringLiteral("/grafico.pdf");
    SimulaStampanti({QStringLiteral("Ufficio")});
    // Printing in the tests goes to a PDF at m_pdf instead of a real queue. The lambda captures
    // this and reads m_pdf when a printer is asked for, so cleanup has to take it away again.
    ImpostaFabbricaStampante([this](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(m_pdf);
        return p;
    });
}

void TestGraficiVisite::cleanup()
{
    // The MDI area goes first because it owns the list and chart windows, which are thus destroyed
    // while the archive, frmDatiStile and the message recorder still exist.
    m_mdi.reset();
    // The factory, the printers and the simulated screen are global settings that outlive a test.
    // They are put back here so that, for instance, the 800 x 600 screen of one row does not
    // shrink the windows of the next.
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    ImpostaSchermoSimulato(QSize());
    AnnullaRegistrazioni();
    RegistraGraficiVisite({});
    m_msg.reset();
    delete frmDatiStile;
    // The global pointer is cleared after the delete so that nothing in the next init finds a
    // dangling one. The environment goes last, after the object that holds the database
    // connection.
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Stops the whole run on an SQL error, with the statement and the driver's message: a visit that
// failed to go in would otherwise show up as a puzzling wrong count in some later check.
void TestGraficiVisite::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Position and arm are not among the columns written, so the table's defaults decide them.
// titoliStampati depends on this: it filters on the seated position and still expects to find the
// visits. With n = 12 the dates run from 2020-01-06 to 2020-03-23.
void TestGraficiVisite::visiteRegolari(int n)
{
    for (int i = 0; i < n; ++i)
        esegui(QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita, Peso, Altezza, PressioneArteriosaMin,"
                              " PressioneArteriosaMax, FrequenzaCardiaca) VALUES (1, '%1', %2, 175, 80, %3, %4)")
                   .arg(QDate(2020, 1, 6).addDays(7 * i).toString(QStringLiteral("yyyy-MM-dd")))
                   .arg(70 + i)
                   .arg(120 + i)
                   .arg(60 + i));
}

TfrmVisite *TestGraficiVisite::apriLista()
{
    auto *f = new TfrmVisite;
    QMdiSubWindow *sub = m_mdi->addSubWindow(f);
    // Closing the subwindow deletes it together with the list inside, as closing a window by hand
    // would.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return f;
}

// Clicks the button and takes the subwindow that was added. Returns null when the click opened no
// window or more than one, or when the new one holds another type than T, so callers check the
// result with QVERIFY before using it.
template <class T> T *TestGraficiVisite::apriGrafico(TfrmVisite *lista, QPushButton *pulsante)
{
    const int prima = int(m_mdi->subWindowList().size());
    pulsante->click();
    // Creation order is asked for explicitly because last() must be the newest window, whatever
    // the stacking or activation order is.
    const QList<QMdiSubWindow *> finestre = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (finestre.size() != prima + 1)
        return nullptr;
    auto *grafico = qobject_cast<T *>(finestre.last()->widget());
    // Lets the pending layout and resize events run, so that the plot area has its real size when
    // a test measures bars or visible marks.
    if (grafico)
        QCoreApplication::processEvents();
    return grafico;
}

// Turns the printed PDF into text with the external pdftotext program; the final "-" sends the
// result to standard output. Gives an empty string if the program cannot start or does not finish
// within 30 seconds.
QString TestGraficiVisite::testoPdf()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The ideal weight is height - 100 - (height - 150) / 4 for a man and / 2 for a woman. At 175 cm
// that is 75 - 6.25 = 68.75 and 75 - 12.5 = 62.5; at 150 cm the correction vanishes and leaves 50.
// The body mass index is 70 / 1.75² = 22.857, shown as 22,86, and does not depend on the sex.
void TestGraficiVisite::lorentzEBmi_data()
{
    QTest::addColumn<bool>("maschio");
    QTest::addColumn<int>("altezza");
    QTest::addColumn<double>("peso");
    QTest::addColumn<double>("ideale");
    QTest::addColumn<QString>("bmi");
    QTest::newRow("uomo 175 cm 70 kg") << true << 175 << 70.0 << 68.75 << "22,86";
    QTest::newRow("donna 175 cm 70 kg") << false << 175 << 70.0 << 62.5 << "22,86";
    QTest::newRow("uomo 150 cm 50 kg") << true << 150 << 50.0 << 50.0 << "22,22";
    QTest::newRow("donna 160 cm 48 kg") << false << 160 << 48.0 << 55.0 << "18,75";
}

void TestGraficiVisite::lorentzEBmi()
{
    QFETCH(bool, maschio);
    QFETCH(int, altezza);
    QFETCH(double, peso);
    QFETCH(double, ideale);
    QFETCH(QString, bmi);
    QCOMPARE(PesoIdealeLorentz(maschio, altezza), ideale);
    QCOMPARE(TestoMarcaNumero(IndiceMassaCorporea(peso, altezza)), bmi);
}

// Marks use the Italian number format: comma for decimals, point for thousands, at most two
// decimals and no trailing zeros, so 70.0 becomes "70" and 1234.5 becomes "1.234,5".
void TestGraficiVisite::testiDelleMarche_data()
{
    QTest::addColumn<double>("valore");
    QTest::addColumn<QString>("testo");
    QTest::newRow("intero") << 70.0 << "70";
    QTest::newRow("un decimale") << 62.5 << "62,5";
    QTest::newRow("due decimali") << 68.75 << "68,75";
    QTest::newRow("arrotondato") << 22.857142 << "22,86";
    QTest::newRow("migliaia") << 1234.5 << "1.234,5";
}

void TestGraficiVisite::testiDelleMarche()
{
    QFETCH(double, valore);
    QFETCH(QString, testo);
    QCOMPARE(TestoMarcaNumero(valore), testo);
    QCOMPARE(TestoMarcaPressione(80, 120), QStringLiteral("80 - 120"));
}

// Category i is centred on i, so a window starts and ends on halves. Horizontally the minimum is
// -0.5 plus the hidden categories times position / 100: 12 categories on 8 hide 4, and at 50 the
// start is -0.5 + 2 = 1.5. Vertically the position counts the other way, because the top of the
// bar shows the highest indices: 12 on 11 starts at 0.5 at position 0 and at -0.5 at 100. When the
// categories fit, the window keeps its full width and the position has no effect.
void TestGraficiVisite::finestraDiScorrimento_data()
{
    QTest::addColumn<int>("categorie");
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<int>("posizione");
    QTest::addColumn<bool>("orizzontale");
    QTest::addColumn<bool>("barra");
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("massimo");
    QTest::newRow("5 su 8") << 5 << 8 << 100 << true << false << -0.5 << 7.5;
    QTest::newRow("12 su 8, a destra") << 12 << 8 << 100 << true << true << 3.5 << 11.5;
    QTest::newRow("12 su 8, a sinistra") << 12 << 8 << 0 << true << true << -0.5 << 7.5;
    QTest::newRow("12 su 8, a metà") << 12 << 8 << 50 << true << true << 1.5 << 9.5;
    QTest::newRow("8 su 8") << 8 << 8 << 100 << true << false << -0.5 << 7.5;
    QTest::newRow("20 su 16, a destra") << 20 << 16 << 100 << true << true << 3.5 << 19.5;
    QTest::newRow("20 su 16, a sinistra") << 20 << 16 << 0 << true << true << -0.5 << 15.5;
    QTest::newRow("verticale 12 su 11, in alto") << 12 << 11 << 0 << false << true << 0.5 << 11.5;
    QTest::newRow("verticale 12 su 11, in basso") << 12 << 11 << 100 << false << true << -0.5 << 10.5;
    QTest::newRow("verticale 5 su 11") << 5 << 11 << 0 << false << false << -0.5 << 10.5;
}

void TestGraficiVisite::finestraDiScorrimento()
{
    QFETCH(int, categorie);
    QFETCH(int, larghezza);
    QFETCH(int, posizione);
    QFETCH(bool, orizzontale);
    QFETCH(bool, barra);
    QFETCH(double, minimo);
    QFETCH(double, massimo);
    // The bar appears only when there are more categories than slots; the row with 8 on 8 pins the
    // boundary, where it stays hidden.
    QCOMPARE(BarraScorrimentoVisibile(categorie, larghezza), barra);
    const FinestraAsse f = orizzontale ? FinestraOrizzontale(categorie, larghezza, posizione)
                                       : FinestraVerticale(categorie, larghezza, posizione);
    QCOMPARE(f.minimo, minimo);
    QCOMPARE(f.massimo, massimo);
}

void TestGraficiVisite::pesoSoloConPesoEAltezza()
{
    // Only the visits of 2021 and 2024 have both weight and height above zero; the others lack one
    // of them or have height 0, for which no body mass index can be computed. The 2020 visit is
    // inserted third so that the order of the dates differs from the order of insertion.
    esegui("INSERT INTO Visite (IDPaziente, DataVisita, Peso, Altezza, FrequenzaCardiaca) VALUES"
           " (1, '2021-03-01', 70, 175, 64), (1, '2022-03-01', 72, NULL, 66), (1, '2020-03-01', NULL, 175, 70),"
           " (1, '2023-03-01', 74, 0, 68), (1, '2024-03-01', 71, 175, 62)");
    TfrmVisite *lista = apriLista();
    auto *peso = apriGrafico<TfrmGraficoPeso>(lista, lista->SBPeso);
    QVERIFY(peso);
    QCOMPARE(peso->windowTitle(), QStringLiteral("Grafico Peso"));
    QCOMPARE(peso->grafico->title(), QStringLiteral("Grafico del Peso del Paziente"));
    QCOMPARE(peso->Etichette(), (QStringList{"01/03/21", "01/03/24"}));
    QCOMPARE(EtichetteCategorie(peso->asseCategorie), peso->Etichette());
    // The x value is the position among the visits kept, not the date or the index in the list:
    // 2024 sits at 1 although it is the fifth visit by date.
    QCOMPARE(peso->SeriePeso->points(), (QList<QPointF>{{0, 70}, {1, 71}}));
    QCOMPARE(peso->SeriePesoIdeale->points(), (QList<QPointF>{{0, 68.75}, {1, 68.75}}));
    QCOMPARE(peso->SerieBMI->upperSeries()->count(), 2);
    QCOMPARE(peso->SeriePeso->name(), QStringLiteral("Peso"));
    QCOMPARE(peso->SeriePeso->color(), QColor(Qt::blue));
    QCOMPARE(peso->SeriePesoIdeale->name(), QStringLiteral("Peso ideale"));
    QCOMPARE(peso->SeriePesoIdeale->color(), QColor(Qt::red));
    QCOMPARE(peso->SerieBMI->name(), QStringLiteral("Indice massa corporea"));
    QCOMPARE(peso->SerieBMI->color(), QColor(0x00, 0xEA, 0xEA));
    QCOMPARE(peso->asseValori->titleText(), QStringLiteral("Kg / BMI"));
    QCOMPARE(peso->asseValori->min(), 0.0);
    QCOMPARE(peso->asseValori->max(), 130.0);
    QVERIFY(peso->grafico->legend()->reverseMarkers());
    QCOMPARE(peso->grafico->legend()->alignment(), Qt::AlignTop);
    QCOMPARE(peso->grafico->legend()->brush().color(), QColor(0xFF, 0xFF, 0x80));
    // Marks come visit by visit, each with weight, ideal weight and body mass index in that order.
    // The last is 71 / 1.75² = 23.18.
    QCOMPARE(peso->marche->Testi(), (QStringList{"70", "68,75", "22,86", "71", "68,75", "23,18"}));

    // The heart-rate chart keeps every visit.
    auto *battiti = apriGrafico<TfrmGraficoFrequenzaCardiaca>(lista, lista->SBFrequenza);
    QVERIFY(battiti);
    QCOMPARE(battiti->windowTitle(), QStringLiteral("Grafico Frequenza Cardiaca"));
    QCOMPARE(battiti->Etichette(),
             (QStringList{"01/03/20", "01/03/21", "01/03/22", "01/03/23", "01/03/24"}));
    QCOMPARE(battiti->Battiti->count(), 5);
    QCOMPARE(battiti->Battiti->at(0), 70.0);
    QCOMPARE(battiti->Battiti->at(4), 62.0);
    QCOMPARE(battiti->Battiti->label(), QStringLiteral("Battiti al minuto"));
    QCOMPARE(battiti->asseValori->titleText(), QStringLiteral("Battiti al minuto"));
    QCOMPARE(battiti->marche->Testi(), (QStringList{"70", "64", "66", "68", "62"}));
}

void TestGraficiVisite::finestreAlleDueEstremita_data()
{
    // A test column can hold this enum only because it is declared as a metatype at the top of the
    // file; addColumn and QFETCH both need that.
    QTest::addColumn<GraficoVisite>("tipo");
    QTest::addColumn<int>("visite");
    QTest::addColumn<bool>("barra");
    QTest::addColumn<double>("minimoFine");   // at the initial position
    QTest::addColumn<double>("minimoInizio"); // the bar at its other end
    QTest::newRow("peso, 5 visite") << grPeso << 5 << false << -0.5 << -0.5;
    QTest::newRow("peso, 12 visite") << grPeso << 12 << true << 3.5 << -0.5;
    QTest::newRow("frequenza, 5 visite") << grFrequenzaCardiaca << 5 << false << -0.5 << -0.5;
    QTest::newRow("frequenza, 12 visite") << grFrequenzaCardiaca << 12 << true << 3.5 << -0.5;
    QTest::newRow("pressione, 5 visite") << grPressione << 5 << false << -0.5 << -0.5;
    // The pressure chart shows 11 rows where the others show 8 columns, so 12 visits hide a single
    // one and the window starts at 0.5 rather than 3.5.
    QTest::newRow("pressione, 12 visite") << grPressione << 12 << true << 0.5 << -0.5;
}

void TestGraficiVisite::finestreAlleDueEstremita()
{
    QFETCH(GraficoVisite, tipo);
    QFETCH(int, visite);
    QFETCH(bool, barra);
    QFETCH(double, minimoFine);
    QFETCH(double, minimoInizio);
    visiteRegolari(visite);
    TfrmVisite *lista = apriLista();
    // The three charts are handled through their common base class, so the same checks on window,
    // bar and labels run on each of them.
    TfrmGraficoVisite *g = nullptr;
    if (tipo == grPeso)
        g = apriGrafico<TfrmGraficoPeso>(lista, lista->SBPeso);
    else if (tipo == grPressione)
        g = apriGrafico<TfrmGraficoPressione>(lista, lista->SBPressione);
    else
        g = apriGrafico<TfrmGraficoFrequenzaCardiaca>(lista, lista->SBFrequenza);
    QVERIFY(g);
    QCOMPARE(g->NumeroCategorie(), visite);
    QCOMPARE(g->barraScorrimento->isVisible(), barra);
    const bool verticale = tipo == grPressione;
    QCOMPARE(g->barraScorrimento->orientation(), verticale ? Qt::Vertical : Qt::Horizontal);
    const double larghezza = verticale ? 11 : 8;
    QCOMPARE(g->FinestraVisibile(), (FinestraAsse{minimoFine, minimoFine + larghezza}));
    // The axis holds just the dates in view.
    const auto inVista = [&](double minimo) {
        // Rounding the lower edge up gives the first whole category inside the window: 3.5 gives
        // 4, and mid takes labels 4 to 11 of 12. The count is limited to the visits left, so 5
        // visits in 8 slots give 5 labels and not 8.
        const int primo = qMax(0, int(std::ceil(minimo)));
        return g->Etichette().mid(primo, qMin(int(larghezza), visite - primo));
    };
    QCOMPARE(EtichetteCategorie(g->asseCategorie), inVista(minimoFine));
    QCOMPARE(g->Etichette().size(), visite);
    if (barra) {
        // Each chart opens on the newest visits, which is the right end of a horizontal bar but
        // the top of the vertical one, hence 100 against 0.
        QCOMPARE(g->barraScorrimento->value(), verticale ? 0 : 100);
        QCOMPARE(g->barraScorrimento->singleStep(), 10);
        QCOMPARE(g->barraScorrimento->pageStep(), 20);
        // The newest visit in view, the oldest not.
        QVERIFY(!g->marche->TestiVisibili().isEmpty());
        g->barraScorrimento->setValue(verticale ? 100 : 0);
    }
    QCOMPARE(g->FinestraVisibile(), (FinestraAsse{minimoInizio, minimoInizio + larghezza}));
    QCOMPARE(EtichetteCategorie(g->asseCategorie), inVista(minimoInizio));
    // The pressure chart writes the year with four digits and the other two with two. The literal
    // date shows that the oldest visit has come into view at the far end of the vertical bar.
    QCOMPARE(EtichetteCategorie(g->asseCategorie).first(), verticale && barra ? "06/01/2020" : g->Etichette().first());
}

// Entry 0 of each combo box means no restriction, and entry n stands for the stored value n - 1:
// position 2 gives IDPosizionePressione=1. Two restrictions are joined with AND, and with none the
// filter text is empty. No visit was taken standing, so that row also covers a chart left without
// categories.
void TestGraficiVisite::filtroPressione_data()
{
    QTest::addColumn<int>("posizione");
    QTest::addColumn<int>("braccio");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("date");
    QTest::addColumn<QString>("sottotitolo");
    const QStringList tutte{"01/01/2020", "01/02/2020", "01/03/2020", "01/04/2020"};
    QTest::newRow("tutte, entrambi") << 0 << 0 << "" << tutte << " Posizione: Tutte   Braccio: Entrambi";
    QTest::newRow("seduta, entrambi") << 1 << 0 << "IDPosizionePressione=0" << QStringList{"01/01/2020", "01/02/2020"}
                                      << " Posizione: Seduta   Braccio: Entrambi";
    QTest::newRow("supina, sinistro") << 2 << 2 << "IDPosizionePressione=1 AND IDBraccio=1"
                                      << QStringList{"01/04/2020"} << " Posizione: Supina   Braccio: Sinistro";
    QTest::newRow("tutte, destro") << 0 << 1 << "IDBraccio=0" << QStringList{"01/01/2020", "01/03/2020"}
                                   << " Posizione: Tutte   Braccio: Destro";
    QTest::newRow("in piedi, entrambi") << 3 << 0 << "IDPosizionePressione=2" << QStringList{}
                                        << " Posizione: In piedi   Braccio: Entrambi";
}

void TestGraficiVisite::filtroPressione()
{
    QFETCH(int, posizione);
    QFETCH(int, braccio);
    QFETCH(QString, filtro);
    QFETCH(QStringList, date);
    QFETCH(QString, sottotitolo);
    esegui("INSERT INTO Visite (IDPaziente, DataVisita, PressioneArteriosaMin, PressioneArteriosaMax, IDPosizionePressione,"
           " IDBraccio) VALUES (1, '2020-01-01', 80, 120, 0, 0), (1, '2020-02-01', 85, 125, 0, 1),"
           " (1, '2020-03-01', 70, 110, 1, 0), (1, '2020-04-01', 75, 115, 1, 1)");
    TfrmVisite *lista = apriLista();
    auto *g = apriGrafico<TfrmGraficoPressione>(lista, lista->SBPressione);
    QVERIFY(g);
    QCOMPARE(g->windowTitle(), QStringLiteral("Grafico Pressione"));
    QCOMPARE(g->cbPosizione->currentIndex(), 0);
    QCOMPARE(g->cbBraccio->currentIndex(), 0);
    QCOMPARE(g->NumeroCategorie(), 4);
    // Setting a combo box to the index it already has emits no change signal, so the row with 0
    // and 0 checks the chart as it was opened, while the others check the reload after a change.
    g->cbPosizione->setCurrentIndex(posizione);
    g->cbBraccio->setCurrentIndex(braccio);
    QCOMPARE(g->Filtro().Testo(), filtro);
    QCOMPARE(g->Etichette(), date);
    QCOMPARE(EtichetteCategorie(g->asseCategorie), date);
    QCOMPARE(g->NumeroCategorie(), date.size());
    QCOMPARE(g->SottotitoloStampa(), sottotitolo);
    // Back to no filter: every visit again.
    g->cbPosizione->setCurrentIndex(0);
    g->cbBraccio->setCurrentIndex(0);
    QCOMPARE(g->NumeroCategorie(), 4);
    QCOMPARE(g->marche->Testi(), (QStringList{"80 - 120", "85 - 125", "70 - 110", "75 - 115"}));
}

void TestGraficiVisite::visiteSenzaMisure()
{
    // The four visits are one complete, one with no figures, one lacking only the maximum
    // pressure, and one with a heart rate of 0, which must be treated like a missing rate.
    esegui("INSERT INTO Visite (IDPaziente, DataVisita, PressioneArteriosaMin, PressioneArteriosaMax, FrequenzaCardiaca)"
           " VALUES (1, '2020-01-01', 80, 120, 70), (1, '2020-02-01', NULL, NULL, NULL),"
           " (1, '2020-03-01', 85, NULL, 72), (1, '2020-04-01', 75, 118, 0)");
    TfrmVisite *lista = apriLista();
    auto *pressione = apriGrafico<TfrmGraficoPressione>(lista, lista->SBPressione);
    QVERIFY(pressione);
    // Every visit keeps its slot; only complete ones get a bar and a mark.
    QCOMPARE(pressione->NumeroCategorie(), 4);
    QCOMPARE(pressione->marche->Testi(), (QStringList{"80 - 120", "75 - 118"}));
    QCOMPARE(pressione->Base->at(0), 80.0);
    // The bars are stacked: a transparent base up to the minimum, 80, and above it the difference
    // 120 - 80 = 40. The visible part therefore spans 80 to 120, and the second set holds the
    // difference, not the maximum.
    QCOMPARE(pressione->Pressione->at(0), 40.0);
    for (int i : {1, 2}) {
        QCOMPARE(pressione->Base->at(i), 0.0);
        QCOMPARE(pressione->Pressione->at(i), 0.0);
    }
    // The stretch below the minimum is not seen and not in the legend.
    QCOMPARE(pressione->Base->color().alpha(), 0);
    QCOMPARE(pressione->asseValori->min(), 40.0);
    QCOMPARE(pressione->asseValori->titleText(), QStringLiteral("mmHg"));

    auto *battiti = apriGrafico<TfrmGraficoFrequenzaCardiaca>(lista, lista->SBFrequenza);
    QVERIFY(battiti);
    QCOMPARE(battiti->NumeroCategorie(), 4);
    // The empty rate and the rate of 0 get no mark, yet both visits keep their slot, so the
    // categories stay 4 with two marks.
    QCOMPARE(battiti->marche->Testi(), (QStringList{"70", "72"}));
    QCOMPARE(battiti->Battiti->at(1), 0.0);
    QCOMPARE(battiti->Battiti->pen().style(), Qt::NoPen);
}

// A value above the usual top of the axis raises it to the next multiple of ten, so 152 gives 160
// and the point stays in view.
void TestGraficiVisite::assiAlzatiSuiValoriAlti()
{
    esegui("INSERT INTO Visite (IDPaziente, DataVisita, Peso, Altezza, FrequenzaCardiaca) VALUES"
           " (1, '2020-01-01', 152, 180, 144), (1, '2020-02-01', 90, 180, 70)");
    TfrmVisite *lista = apriLista();
    auto *peso = apriGrafico<TfrmGraficoPeso>(lista, lista->SBPeso);
    QVERIFY(peso);
    QVERIFY(peso->asseValori->max() > 152);
    QCOMPARE(peso->asseValori->max(), 160.0);
    // Two visits with three marks each: all six are visible only if the axis has been raised
    // enough to take in the point at 152.
    QCOMPARE(peso->marche->TestiVisibili().size(), 6);
    auto *battiti = apriGrafico<TfrmGraficoFrequenzaCardiaca>(lista, lista->SBFrequenza);
    QVERIFY(battiti);
    QCOMPARE(battiti->asseValori->max(), 150.0);
    // The first argument is the least the maximum may be: 120 leaves it at 130, a value of exactly
    // 130 does not raise it, and 130.5 brings it to 140.
    QCOMPARE(MassimoAsseValori(130, 120), 130.0);
    QCOMPARE(MassimoAsseValori(130, 130), 130.0);
    QCOMPARE(MassimoAsseValori(130, 130.5), 140.0);
}

void TestGraficiVisite::dimensioniDellaFinestra_data()
{
    QTest::addColumn<QSize>("schermo");
    QTest::addColumn<QSize>("finestra");
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(590, 420);
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(700, 500);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(700, 500);
}

void TestGraficiVisite::dimensioniDellaFinestra()
{
    QFETCH(QSize, schermo);
    QFETCH(QSize, finestra);
    QCOMPARE(DimensioneGraficoVisite(schermo), finestra);
    // The simulated screen has to be in place before the chart is opened, since the window takes
    // its size from it on opening.
    ImpostaSchermoSimulato(schermo);
    visiteRegolari(2);
    TfrmVisite *lista = apriLista();
    auto *g = apriGrafico<TfrmGraficoPressione>(lista, lista->SBPressione);
    QVERIFY(g);
    QCOMPARE(g->size(), finestra);
}

// The bar width is given as a share of a slot. With 8 slots, 640 pixels make slots of 80 and 20 /
// 80 = 0.25. In 100 pixels a slot is 12.5 wide, less than the bar, and the share stops at 1. An
// area of 0, as before the first layout, gives 0.5 instead of a division by zero.
void TestGraficiVisite::quotaLarghezzaBarra_data()
{
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("quota");
    QTest::newRow("640 pixel") << 640.0 << 0.25;
    QTest::newRow("320 pixel") << 320.0 << 0.5;
    QTest::newRow("più stretta di uno slot") << 100.0 << 1.0;
    QTest::newRow("ancora senza area") << 0.0 << 0.5;
}

void TestGraficiVisite::quotaLarghezzaBarra()
{
    QFETCH(double, area);
    QFETCH(double, quota);
    QCOMPARE(QuotaLarghezzaBarra(20, area, 8), quota);
}

void TestGraficiVisite::barreDiVentiPixel()
{
    visiteRegolari(3);
    TfrmVisite *lista = apriLista();
    auto *g = apriGrafico<TfrmGraficoFrequenzaCardiaca>(lista, lista->SBFrequenza);
    QVERIFY(g);
    // Works back from the share to pixels: bar width times plot width, divided by the number of
    // slots the axis spans.
    const auto larghezzaBarra = [g] {
        const QRectF a = g->grafico->plotArea();
        return g->SerieFrequenza->barWidth() * a.width() / (g->asseCategorie->max() - g->asseCategorie->min());
    };
    // Eight slots of 20 pixels take 160. In a narrower plot the share would be capped at 1 and the
    // bars could not reach 20 pixels, so the next check would say nothing.
    QVERIFY(g->grafico->plotArea().width() > 160);
    QVERIFY(qAbs(larghezzaBarra() - 20) < 0.01);
    // A wider window keeps the bars as they were.
    const double prima = g->grafico->plotArea().width();
    // It is the subwindow around the chart that is resized, as a user dragging its edge would do;
    // the events must then run before the plot area is read again.
    g->parentWidget()->resize(g->parentWidget()->size() + QSize(200, 0));
    QCoreApplication::processEvents();
    QVERIFY(g->grafico->plotArea().width() > prima + 100);
    QVERIFY(qAbs(larghezzaBarra() - 20) < 0.01);
}

void TestGraficiVisite::piuCopieElistaFerma()
{
    visiteRegolari(4);
    TfrmVisite *lista = apriLista();
    // The current row is moved off the first one, so that a chart that reset the list's selection
    // or moved its current visit would be noticed.
    lista->grVisite->setCurrentCell(2, 0);
    const qint64 corrente = lista->IDVisitaCorrente();
    auto *primo = apriGrafico<TfrmGraficoPeso>(lista, lista->SBPeso);
    auto *secondo = apriGrafico<TfrmGraficoPeso>(lista, lista->SBPeso);
    QVERIFY(primo && secondo && primo != secondo);
    QCOMPARE(lista->grVisite->currentRow(), 2);
    QCOMPARE(lista->IDVisitaCorrente(), corrente);
    // The list is newest first; each chart keeps its own copy, oldest first.
    QCOMPARE(primo->Visite().first().value("DataVisita").toString(), QStringLiteral("2020-01-06"));
    // The fourth weekly visit falls on 2020-01-06 plus 21 days, hence 2020-01-27 at the head of
    // the list.
    QCOMPARE(lista->Visite().first().value("DataVisita").toString(), QStringLiteral("2020-01-27"));
    QVERIFY(m_msg->testi().isEmpty());
}

void TestGraficiVisite::titoliStampati_data()
{
    QTest::addColumn<GraficoVisite>("tipo");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("sottotitolo");
    QTest::addColumn<QString>("nelGrafico");  // a text the chart itself draws
    QTest::newRow("peso") << grPeso << "Grafico del Peso di Mario Rossi" << "" << "Grafico del Peso del Paziente";
    QTest::newRow("pressione") << grPressione << "Grafico della Pressione Arteriosa di Mario Rossi"
                               << "Posizione: Seduta Braccio: Entrambi" << "mmHg";
    QTest::newRow("frequenza") << grFrequenzaCardiaca << "Grafico della Frequenza Cardiaca di Mario Rossi" << ""
                               << "Battiti al minuto";
}

void TestGraficiVisite::titoliStampati()
{
    QFETCH(GraficoVisite, tipo);
    QFETCH(QString, titolo);
    QFETCH(QString, sottotitolo);
    QFETCH(QString, nelGrafico);
    // The printed text can be checked only with pdftotext, so without it the row is reported as
    // skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    visiteRegolari(3);
    TfrmVisite *lista = apriLista();
    TfrmGraficoVisite *g = nullptr;
    if (tipo == grPeso)
        g = apriGrafico<TfrmGraficoPeso>(lista, lista->SBPeso);
    else if (tipo == grPressione)
        g = apriGrafico<TfrmGraficoPressione>(lista, lista->SBPressione);
    else
        g = apriGrafico<TfrmGraficoFrequenzaCardiaca>(lista, lista->SBFrequenza);
    QVERIFY(g);
    // Choosing the seated position gives the subtitle something other than its opening text, so
    // the printout is shown to follow the current filter.
    if (auto *p = qobject_cast<TfrmGraficoPressione *>(g))
        p->cbPosizione->setCurrentIndex(1);
    QTest::mouseClick(g->SBStampa, Qt::LeftButton);
    // Checked before the PDF is read, so that a print that ended in a message fails with the text
    // of that message.
    QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('\n')));
    const QString testo = testoPdf();
    QVERIFY2(testo.contains(titolo), qPrintable(testo));
    if (!sottotitolo.isEmpty())
        QVERIFY2(testo.simplified().contains(sottotitolo), qPrintable(testo));
    // The chart's own texts come through as text, and as words a search
    // finds: no ligature stands for the "fi" of "Grafico".
    QVERIFY2(testo.contains(QStringLiteral("20/01/20")), qPrintable(testo));
    QVERIFY2(testo.contains(nelGrafico), qPrintable(testo));
    // The weight chart draws its own title besides the printed heading, so the word appears twice
    // there and once on the other two printouts.
    QVERIFY2(testo.count(QStringLiteral("Grafico")) == (tipo == grPeso ? 2 : 1), qPrintable(testo));
    QVERIFY2(!testo.contains(QChar(0xFB01)) && !testo.contains(QChar(0xFB02)), qPrintable(testo));
    // After printing, the chart on the screen must still have its background.
    QVERIFY(g->grafico->isBackgroundVisible());
}

// A print queue added without making it the default: "Stampa" of the
// weight chart prints on it, without a word.
void TestGraficiVisite::stampaSenzaStampantePredefinita()
{
    // Takes away the PDF factory set by init, so that the print goes through the simulated queues
    // and is recorded among the received prints.
    ImpostaFabbricaStampante({});
    SimulaStampanti({QStringLiteral("PDF"), QStringLiteral("Ufficio")}, QString());
    visiteRegolari(3);
    TfrmVisite *lista = apriLista();
    auto *g = apriGrafico<TfrmGraficoPeso>(lista, lista->SBPeso);
    QVERIFY(g);
    QTest::mouseClick(g->SBStampa, Qt::LeftButton);
    QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('\n')));
    const QList<StampaRicevuta> ricevute = StampeRicevute();
    QCOMPARE(ricevute.size(), 1);
    // With no default printer the first queue in the list is used, here "PDF" and not "Ufficio".
    QCOMPARE(ricevute.constFirst().stampante, QStringLiteral("PDF"));
    QVERIFY(QFileInfo(ricevute.constFirst().filePdf).size() > 0);
}

// The class with Q_OBJECT is declared in this source file, so its generated code has to be
// included here, under the name of the file with the .moc suffix; if the file is renamed, the
// include must follow.
QTEST_MAIN(TestGraficiVisite)
#include "tst_graficivisite.moc"
