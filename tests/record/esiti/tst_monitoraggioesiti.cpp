// Outcome monitoring on a real archive: the value columns of a single, an
// enumerated and a composite exam, red values, reports, the way into the
// outcome editor, and the chart of the numbers with its scrolling and its
// sub-exam box.
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/grafici/Grafici.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/Esiti.h"
#include "record/esiti/FrmGraficoMonitoraggioEsiti.h"
#include "record/esiti/FrmMonitoraggioEsiti.h"
#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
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
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

// The tests build outcomes with esito(), fill them with numero(), enumerativo() and referto(),
// then open the window through monitoraggio() and compare its contents as plain lines of text from
// tabella(). The chart tests go one step further and hand the window's Esame() and
// ElencoSottoesami() to the chart form.
class TestMonitoraggioEsiti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void esameNumerico();
    void esameEnumerativo();
    void esameComposto();
    void compostoSenzaNumeri();
    void esameNonDiLaboratorio();
    void dalleFinestraEsiti();
    void dataFermaASinistra();
    void asseDeiValori_data();
    void asseDeiValori();
    void graficoEsame_data();
    void graficoEsame();
    void graficoSottoesami();
    void graficoStampato();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    // An outcome of the exam on that date (none: ''), at visit 1 unless told.
    qint64 esito(qint64 codice, const QString &data, bool composto = false, int visita = 1);
    // The value goes into the SQL as it is, so it needs a decimal dot: "90.5", shown later in the
    // table as "90,5".
    void numero(qint64 idEsitoGen, qint64 codice, const QString &valore);
    void enumerativo(qint64 idEsitoGen, qint64 codice, int valore);
    void referto(qint64 idEsitoGen, const QString &testo);
    // The window stays owned by m_finestra: the pointer is valid until the next call or until
    // cleanup().
    TfrmMonitoraggioEsiti *monitoraggio(qint64 idEsitoGen, qint64 codice);
    // The table as lines of cells joined by "|", a red cell marked "!".
    static QStringList tabella(const TfrmMonitoraggioEsiti *f);
    static QStringList intestazioni(const TfrmMonitoraggioEsiti *f);

    // The order matters if members are destroyed without cleanup(): the window goes first, the
    // environment with the archive last.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<TfrmMonitoraggioEsiti> m_finestra;
    // The file the fake printer writes to; graficoStampato() reads it back.
    QString m_pdf;
};

void TestMonitoraggioEsiti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES ('Mario', 'Rossi', 1,"
           " '1980-05-20', 1)");
    // Must follow the insert, and counts on the first patient getting key 1. The table takes its
    // outcomes from this patient, and the chart's printed title his name.
    QVERIFY(ImpostaPazienteCorrente(1));
    // The visit that esito() uses unless told otherwise.
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (1, 1, '2020-01-10')");
    // The exams cover the shapes the table must handle: a single number (91001), a single
    // enumerated value (91002), a composite mixing both (91010), a composite with no numbers
    // (91020) and an exam of another category with only a report (91030).
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore, IDUDM,"
           " IDGruppoEnumerativo) VALUES (91001, 'Glicemia', 'S', 1, 'N', 1, NULL),"
           " (91002, 'Sangue occulto', 'S', 1, 'E', NULL, 1),"
           " (91010, 'Emocromo', 'C', 1, 'N', NULL, NULL),"
           " (91011, 'Globuli rossi', 'S', 1, 'N', 2, NULL), (91012, 'Emoglobina', 'S', 1, 'N', 2, NULL),"
           " (91013, 'Aspetto', 'S', 1, 'E', NULL, 2),"
           " (91020, 'Urine', 'C', 1, 'E', NULL, NULL), (91021, 'Colore', 'S', 1, 'E', NULL, 2),"
           " (91022, 'Sedimento', 'S', 1, 'E', NULL, 2),"
           " (91030, 'Elettrocardiogramma', 'S', 2, 'A', NULL, NULL)");
    esegui("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola) VALUES (91010, 91011),"
           " (91010, 91012), (91010, 91013), (91020, 91021), (91020, 91022)");
    // Red cells come from these: 200 is above 110 for 91001, and 12.1 is below 13 for 91012. 91011
    // has no range, so its numbers stay uncoloured.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo, ValoreMin,"
           " ValoreMax) VALUES (91001, 'E', 1, 'M', 70, 110), (91012, 'E', 1, 'M', 13, 17)");
    // For the enumerated exam the range is a single accepted value, 1; value 2 is therefore out of
    // range.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " IDValoreEnumerativo) VALUES (91002, 'E', 1, 'M', 1)");
    // The description is made long on purpose, so that esameEnumerativo() would notice a shortened
    // cell.
    esegui("UPDATE Lookups.ListaEnumerativiLaboratorio SET Descrizione = 'Positivo con tracce evidenti di sangue'"
           " WHERE IDGruppoEnumerativo = 1 AND IDValoreEnumerativo = 2");
    m_pdf = m_amb->radice() + QStringLiteral("/grafico.pdf");
    SimulaStampanti({QStringLiteral("Ufficio")});
    // The factory gives out a printer that writes a PDF, so printing needs no device. The lambda
    // keeps this and reads m_pdf when called, which is why cleanup() must take it away again.
    ImpostaFabbricaStampante([this](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(m_pdf);
        return p;
    });
}

void TestMonitoraggioEsiti::cleanup()
{
    // The window goes before the archive it reads from.
    m_finestra.reset();
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    AnnullaRegistrazioni();
    // The editor registered in dalleFinestraEsiti() captures local variables by reference, so it
    // must not outlive that test.
    RegistraEditorEsito({});
    m_msg.reset();
    delete frmDatiStile;
    // The global must not keep pointing at the deleted object while the environment is torn down
    // and the next init() runs.
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestMonitoraggioEsiti::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Goes through AggiungiEsito(), so the outcome is created the way the program does it, and then
// sets the date by SQL. Passing 0 as the visit stores none; an empty date leaves the one
// AggiungiEsito() gave.
qint64 TestMonitoraggioEsiti::esito(qint64 codice, const QString &data, bool composto, int visita)
{
    qint64 id = 0;
    QString errore;
    if (!AggiungiEsito(db(), 1, codice, QVariant(), composto, visita ? QVariant(visita) : QVariant(), &id, &errore))
        qFatal("%s", qPrintable(errore));
    if (!data.isEmpty())
        esegui(QString("UPDATE \"Esiti Generici\" SET DataEsito = '%1' WHERE IDEsitoGen = %2").arg(data).arg(id));
    return id;
}

// Only updates: the laboratory row must already be there from esito(), for a composite one per
// component. An UPDATE that matches no row is not an error in SQL, so a wrong code shows up only
// as an empty cell in the test.
void TestMonitoraggioEsiti::numero(qint64 id, qint64 codice, const QString &valore)
{
    esegui(QString("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = %1 WHERE IDEsitoGen = %2 AND"
                   " CodicePrestazione = %3")
               .arg(valore)
               .arg(id)
               .arg(codice));
}

void TestMonitoraggioEsiti::enumerativo(qint64 id, qint64 codice, int valore)
{
    esegui(QString("UPDATE \"Esiti Laboratorio\" SET IDValoreEnumerativo = %1 WHERE IDEsitoGen = %2 AND"
                   " CodicePrestazione = %3")
               .arg(valore)
               .arg(id)
               .arg(codice));
}

// Saves through the program's own function from a text document. A failed QVERIFY2 marks the test
// as failed but returns only from this helper; the test itself goes on.
void TestMonitoraggioEsiti::referto(qint64 id, const QString &testo)
{
    QTextDocument doc;
    doc.setPlainText(testo);
    QString errore;
    QVERIFY2(SalvaRefertoTestuale(&doc, int(id), &errore), qPrintable(errore));
}

// Does the work of the calling window: it copies the exam's description, category and types from
// Prestazioni into the form's public fields.
TfrmMonitoraggioEsiti *TestMonitoraggioEsiti::monitoraggio(qint64 idEsitoGen, qint64 codice)
{
    QSqlQuery q(db());
    q.prepare("SELECT Descrizione, IDCategoria, TipoValore, TipoPrestazione FROM Prestazioni"
              " WHERE CodicePrestazione = ?");
    q.addBindValue(codice);
    if (!q.exec() || !q.next())
        qFatal("prestazione %lld", codice);
    m_finestra = std::make_unique<TfrmMonitoraggioEsiti>();
    m_finestra->IDEsitoGen = idEsitoGen;
    m_finestra->CodicePrestazione = codice;
    m_finestra->DescrizionePrestazione = q.value(0).toString();
    m_finestra->IDCategoria = q.value(1).toInt();
    m_finestra->TipoValore = q.value(2).toString();
    m_finestra->TipoPrestazione = q.value(3).toString();
    // Must come after the fields above, which tell it which exam to load and which columns to
    // build.
    m_finestra->ImpostaMonitoraggio();
    return m_finestra.get();
}

// Reads the model, not the view, so the window need not be shown. An empty cell leaves two bars
// side by side, as in "01/03/2019||Nessun referto".
QStringList TestMonitoraggioEsiti::tabella(const TfrmMonitoraggioEsiti *f)
{
    const ModelloMonitoraggio *m = f->modello();
    QStringList righe;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celle;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            QString testo = i.data().toString();
            // A cell without a colour of its own gives a default QBrush, which is black, so only
            // cells explicitly painted red get the mark.
            if (i.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red))
                testo += QLatin1Char('!');
            celle << testo;
        }
        righe << celle.join(QLatin1Char('|'));
    }
    return righe;
}

QStringList TestMonitoraggioEsiti::intestazioni(const TfrmMonitoraggioEsiti *f)
{
    QStringList t;
    for (int c = 0; c < f->modello()->columnCount(); ++c)
        t << f->modello()->headerData(c, Qt::Horizontal).toString();
    return t;
}

void TestMonitoraggioEsiti::esameNumerico()
{
    // The outcomes are created in the order 2020, 2021, 2019, so neither the order of the keys nor
    // its reverse would give the expected newest-first table.
    const qint64 vecchio = esito(91001, "2020-01-12");
    numero(vecchio, 91001, "90.5");
    const qint64 alto = esito(91001, "2021-06-01");
    numero(alto, 91001, "200");
    referto(alto, "Glicemia elevata, da ricontrollare a digiuno");
    esito(91001, "2019-03-01");  // no value yet
    auto *f = monitoraggio(alto, 91001);
    QCOMPARE(f->windowTitle(), QStringLiteral("Monitoraggio dell'esito dell'esame Glicemia"));
    QCOMPARE(intestazioni(f), (QStringList{"Data Esito", "Glicemia mg/dL", "Referto"}));
    // Newest first; the red value without any prefix.
    QCOMPARE(tabella(f), (QStringList{"01/06/2021|200!|Glicemia elevata, da ricontrollare a digiuno",
                                      "12/01/2020|90,5|Nessun referto", "01/03/2019||Nessun referto"}));
    QVERIFY(f->modello()->FuoriNorma(f->modello()->index(0, 1)));
    QVERIFY(f->HaValoriNumerici());
    QVERIFY(f->btGrafico->isEnabled());
    // Even a single exam yields one entry here; the chart form relies on it for the unit of its
    // value axis.
    QCOMPARE(f->ElencoSottoesami().size(), 1);
    QCOMPARE(f->ElencoSottoesami().first().Unita, QStringLiteral("mg/dL"));
    QVERIFY(f->tvMonEsiti->columnWidth(0) >= 70);
    QVERIFY(f->tvMonEsiti->columnWidth(1) >= 150);
    // Laboratory rows are low, 32; the report-only table in esameNonDiLaboratorio() has rows of
    // 91.
    QCOMPARE(f->tvMonEsiti->verticalHeader()->defaultSectionSize(), 32);
    QCOMPARE(f->modello()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void TestMonitoraggioEsiti::esameEnumerativo()
{
    const qint64 negativo = esito(91002, "2020-02-01");
    enumerativo(negativo, 91002, 1);
    const qint64 positivo = esito(91002, "2021-02-01");
    enumerativo(positivo, 91002, 2);
    auto *f = monitoraggio(positivo, 91002);
    QCOMPARE(intestazioni(f), (QStringList{"Data Esito", "Sangue occulto", "Referto"}));
    // The whole description, however long, and red when outside the range.
    QCOMPARE(tabella(f), (QStringList{"01/02/2021|Positivo con tracce evidenti di sangue!|Nessun referto",
                                      "01/02/2020|Negativo|Nessun referto"}));
    // Enumerated values cannot be plotted, so the chart button must be off even though the exam
    // has values.
    QVERIFY(!f->HaValoriNumerici());
    QVERIFY(!f->btGrafico->isEnabled());
}

void TestMonitoraggioEsiti::esameComposto()
{
    const qint64 primo = esito(91010, "2020-03-01", true);
    numero(primo, 91011, "4.8");
    numero(primo, 91012, "12.1");
    enumerativo(primo, 91013, 1);
    // This outcome gets no value for 91013, which must leave an empty cell and not shift the
    // columns or drop the row.
    const qint64 secondo = esito(91010, "2021-03-01", true);
    numero(secondo, 91011, "5.1");
    numero(secondo, 91012, "14.6");
    auto *f = monitoraggio(secondo, 91010);
    QCOMPARE(intestazioni(f),
             (QStringList{"Data Esito", "Globuli rossi g/dL", "Emoglobina g/dL", "Aspetto", "Referto"}));
    QCOMPARE(tabella(f), (QStringList{"01/03/2021|5,1|14,6||Nessun referto",
                                      "01/03/2020|4,8|12,1!|Assente|Nessun referto"}));
    QVERIFY(f->btGrafico->isEnabled());
    // Only the components with numbers are offered to the chart: "Aspetto" has its column in the
    // table but is left out of this list.
    QCOMPARE(f->ElencoSottoesami().size(), 2);
    QCOMPARE(f->ElencoSottoesami().at(0).Descrizione, QStringLiteral("Globuli rossi"));
    QCOMPARE(f->ElencoSottoesami().at(1).CodicePrestazione, 91012);
    for (int c = 1; c <= 3; ++c)
        QVERIFY(f->tvMonEsiti->columnWidth(c) >= 100);
}

void TestMonitoraggioEsiti::compostoSenzaNumeri()
{
    const qint64 id = esito(91020, "2020-03-01", true);
    // Only one of the two components is filled. What disables the chart is that neither is
    // numeric, not the gap.
    enumerativo(id, 91021, 2);
    auto *f = monitoraggio(id, 91020);
    QCOMPARE(intestazioni(f), (QStringList{"Data Esito", "Colore", "Sedimento", "Referto"}));
    QCOMPARE(tabella(f), (QStringList{"01/03/2020|Presente||Nessun referto"}));
    QVERIFY(!f->HaValoriNumerici());
    QVERIFY(!f->btGrafico->isEnabled());
    QVERIFY(f->ElencoSottoesami().isEmpty());
}

void TestMonitoraggioEsiti::esameNonDiLaboratorio()
{
    const qint64 id = esito(91030, "2020-04-01");
    referto(id, "Ritmo sinusale");
    esito(91030, "2019-04-01");
    auto *f = monitoraggio(id, 91030);
    // With no laboratory values the table has no column between the date and the report.
    QCOMPARE(intestazioni(f), (QStringList{"Data Esito", "Referto"}));
    QCOMPARE(tabella(f), (QStringList{"01/04/2020|Ritmo sinusale", "01/04/2019|Nessun referto"}));
    QCOMPARE(f->tvMonEsiti->verticalHeader()->defaultSectionSize(), 91);
    QVERIFY(!f->btGrafico->isEnabled());
}

void TestMonitoraggioEsiti::dalleFinestraEsiti()
{
    const qint64 listato = esito(91001, "2020-01-12");
    numero(listato, 91001, "95");
    // Visit 0 stores none. The outcome still belongs to the patient's history, so it appears in
    // the monitoring table, but not in the request window's list.
    const qint64 senzaVisita = esito(91001, "2021-01-12", false, 0);
    numero(senzaVisita, 91001, "99");
    QList<int> aperti;
    // Stands in for the real editor and notes which ids it is asked to open.
    RegistraEditorEsito([&](QWidget *, const QSqlDatabase &, int id) {
        aperti << id;
        return true;
    });
    QMdiArea mdi;
    mdi.resize(900, 600);
    mdi.show();
    auto *esami = new TfrmRichiesteAccertamenti;
    QMdiSubWindow *sub = mdi.addSubWindow(esami);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // The monitoring button works on the selected outcome, so the selection has to come first.
    QVERIFY(esami->SelezionaEsito(listato));

    QString titolo;
    QStringList righe;
    bool grafico = false;
    // Must be set up before the click: the click does not return until the modal window closes, so
    // whatever is to happen inside it has to be waiting already.
    QuandoModale([&](QWidget *d) {
        auto *m = qobject_cast<TfrmMonitoraggioEsiti *>(d);
        QVERIFY(m);
        // The window's state is copied out here, to be compared once the click has returned.
        titolo = m->windowTitle();
        righe = tabella(m);
        grafico = m->btGrafico->isEnabled();
        // The outcome outside the list (no visit) is not opened...
        m->tvMonEsitiDblClick(m->modello()->index(0, 1));
        // ...the listed one is, through the list's "Apri".
        m->tvMonEsitiDblClick(m->modello()->index(1, 1));
        // Closes the modal window, which lets the click below return.
        m->accept();
    });
    esami->btMonitoraggio->click();
    QCOMPARE(titolo, QStringLiteral("Monitoraggio dell'esito dell'esame Glicemia"));
    QCOMPARE(righe, (QStringList{"12/01/2021|99|Nessun referto", "12/01/2020|95|Nessun referto"}));
    QVERIFY(grafico);
    // Row 0 is the newer outcome without a visit and row 1 the listed one. Exactly one id proves
    // both halves: the first double click opened nothing, the second opened the right outcome
    // once.
    QCOMPARE(aperti, QList<int>{int(listato)});
    QVERIFY(m_msg->testi().isEmpty());
}

void TestMonitoraggioEsiti::dataFermaASinistra()
{
    // Thirty months from January 2000, plus the 2003 outcome without a value below, make 31 rows;
    // with the small window size they force both scroll bars to appear.
    for (int i = 0; i < 30; ++i)
        numero(esito(91001, QDate(2000, 1, 1).addMonths(i).toString("yyyy-MM-dd")), 91001, QString::number(90 + i));
    auto *f = monitoraggio(esito(91001, "2003-01-01"), 91001);
    f->resize(260, 300);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QTableView *valori = f->tvMonEsiti;
    QTableView *date = f->tvDataEsito;
    QVERIFY(date->isVisible());
    // The date column is a second table laid over the left edge of the first. It must start at the
    // same point and have the same width, or the date column beneath would show through.
    QCOMPARE(date->geometry().left(), valori->viewport()->geometry().left());
    QCOMPARE(date->columnWidth(0), valori->columnWidth(0));
    for (int c = 1; c < f->modello()->columnCount(); ++c)
        QVERIFY(date->isColumnHidden(c));

    // The values scrolled sideways to the report: the date stays in sight.
    QVERIFY(valori->horizontalScrollBar()->maximum() > 0);
    valori->horizontalScrollBar()->setValue(valori->horizontalScrollBar()->maximum());
    // The table's own date cell really has moved to the left; without this the next check would
    // pass even if nothing had scrolled.
    QVERIFY(valori->visualRect(f->modello()->index(0, 0)).right() < valori->columnWidth(0));
    QCOMPARE(date->visualRect(f->modello()->index(0, 0)).left(), 0);

    // Down to the oldest outcome: the dates follow the rows.
    QVERIFY(valori->verticalScrollBar()->maximum() > 0);
    valori->scrollToBottom();
    const int ultima = f->modello()->rowCount() - 1;
    // Equal tops for the same row mean the two tables are scrolled by the same amount, so each
    // date stands beside its own values.
    QCOMPARE(date->visualRect(f->modello()->index(ultima, 0)).top(),
             valori->visualRect(f->modello()->index(ultima, 0)).top());
    QCOMPARE(f->modello()->index(ultima, 0).data().toString(), QStringLiteral("01/01/2000"));

    // A row picked on the date is the table's row.
    date->selectRow(3);
    // The selection made on the dates must reach the values table, where the window's actions look
    // for the current row.
    QCOMPARE(valori->selectionModel()->selectedRows().value(0).row(), 3);
}

// The axis takes in zero: without negative values it starts there, without positive ones it ends
// there. Only a positive maximum gets a tenth more room, 120 giving 132 and 5 giving 5.5; a
// negative minimum such as -8 is kept as it is.
void TestMonitoraggioEsiti::asseDeiValori_data()
{
    QTest::addColumn<QList<double>>("valori");
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("massimo");
    QTest::newRow("positivi") << QList<double>{80, 120, 95} << 0.0 << 132.0;
    QTest::newRow("con lo zero") << QList<double>{0, 10} << 0.0 << 11.0;
    QTest::newRow("negativi") << QList<double>{-3, -8, -1} << -8.0 << 0.0;
    QTest::newRow("misti") << QList<double>{-2, 5} << -2.0 << 5.5;
    // With no points both ends are 0; the calculation must not look for a minimum in an empty
    // list.
    QTest::newRow("nessuno") << QList<double>{} << 0.0 << 0.0;
}

void TestMonitoraggioEsiti::asseDeiValori()
{
    QFETCH(QList<double>, valori);
    QFETCH(double, minimo);
    QFETCH(double, massimo);
    QList<PuntoEsito> punti;
    // The date is the same for all points because only the values decide this axis.
    for (double v : valori)
        punti << PuntoEsito{QDate(2020, 1, 1), v};
    const AsseValoriEsiti a = CalcolaAsseValoriEsiti(punti);
    QCOMPARE(a.minimo, minimo);
    // Multiplying by 1.1 is not exact in binary, so the maximum is compared with a tolerance.
    QVERIFY(qAbs(a.massimo - massimo) < 1e-9);
}

// The view is 16 dates wide, and each date sits on a whole number with half a step on either side.
// With 20 values the newest 16 start at position 4, so the axis starts at 3.5; up to 16 values it
// starts at -0.5 and no scroll bar is needed.
void TestMonitoraggioEsiti::graficoEsame_data()
{
    QTest::addColumn<int>("quanti");
    QTest::addColumn<int>("segno");  // 1 positive values, -1 negative
    QTest::addColumn<bool>("barra");
    QTest::addColumn<double>("minimoDate");
    QTest::addColumn<double>("minimoValori");
    QTest::newRow("5 positivi") << 5 << 1 << false << -0.5 << 0.0;
    QTest::newRow("20 positivi") << 20 << 1 << true << 3.5 << 0.0;
    // The values run from -100 to -104, so the axis goes down to exactly -104.
    QTest::newRow("5 negativi") << 5 << -1 << false << -0.5 << -104.0;
    QTest::newRow("nessun valore") << 0 << 1 << false << -0.5 << 0.0;
}

void TestMonitoraggioEsiti::graficoEsame()
{
    QFETCH(int, quanti);
    QFETCH(int, segno);
    QFETCH(bool, barra);
    QFETCH(double, minimoDate);
    QFETCH(double, minimoValori);
    // With no values at all this is also the outcome the window opens on, so the chart must cope
    // with an empty series.
    qint64 ultimo = esito(91001, "2018-01-01");  // without a number: not plotted
    for (int i = 0; i < quanti; ++i) {
        ultimo = esito(91001, QDate(2020, 1, 1).addMonths(i).toString("yyyy-MM-dd"));
        numero(ultimo, 91001, QString::number(segno * (100 + i)));
    }
    auto *m = monitoraggio(ultimo, 91001);
    TfrmGraficoMonitoraggioEsiti g(m->Esame(), m->ElencoSottoesami());
    g.show();
    QCOMPARE(g.windowTitle(), QStringLiteral("Grafico degli esiti dell'esame Glicemia"));
    // A single exam leaves nothing to choose, so the box and its label are hidden. isVisible()
    // means something here only because the form has been shown.
    QVERIFY(!g.cbSottoesame->isVisible());
    QVERIFY(!g.lbSottoesame->isVisible());
    QCOMPARE(g.SerieEsiti->name(), QStringLiteral("Esiti"));
    QCOMPARE(g.SerieEsiti->color(), QColor(Qt::red));
    QVERIFY(!g.SerieEsiti->pointsVisible());
    QCOMPARE(g.SerieEsiti->count(), quanti);
    QCOMPARE(g.asseValori->titleText(), QStringLiteral("mg/dL"));
    QCOMPARE(g.asseValori->min(), minimoValori);
    if (quanti > 0) {
        // With 5 positive values the highest is 104 and the axis ends at 114.4; with negative ones
        // it ends at zero.
        const double massimo = segno > 0 ? (100 + quanti - 1) * 1.1 : 0.0;
        QVERIFY(qAbs(g.asseValori->max() - massimo) < 1e-9);
        QCOMPARE(g.Etichette().first(), QStringLiteral("01/01/20"));
        QCOMPARE(g.Etichette().size(), quanti);
        // The axis holds the dates in view: the newest 16 at most.
        QCOMPARE(EtichetteCategorie(g.asseDate), g.Etichette().mid(std::max(0, quanti - 16)));
    }
    QCOMPARE(g.HScrollBar->isVisible(), barra);
    QCOMPARE(g.asseDate->min(), minimoDate);
    // The width stays 16 even when there are fewer points, so a short history is not stretched
    // across the chart.
    QCOMPARE(g.asseDate->max(), minimoDate + 16);
    if (barra) {
        // The chart opens on the newest dates, with the bar at 100; at 0 it shows the oldest 16,
        // positions 0 to 15.
        QCOMPARE(g.HScrollBar->value(), 100);
        g.HScrollBar->setValue(0);
        QCOMPARE(g.asseDate->min(), -0.5);
        QCOMPARE(g.asseDate->max(), 15.5);
    }
    QCOMPARE(g.TitoloStampa(), QStringLiteral("Grafico degli esiti dell'esame Glicemia di Mario Rossi"));
}

void TestMonitoraggioEsiti::graficoSottoesami()
{
    for (int i = 0; i < 3; ++i) {
        const qint64 id = esito(91010, QString("202%1-03-01").arg(i), true);
        numero(id, 91011, QString::number(4.5 + i));
        numero(id, 91012, QString::number(13 + i));
    }
    const qint64 ultimo = esito(91010, "2023-03-01", true);
    // The last outcome has haemoglobin only, so the two series differ in length: three points for
    // the first component, four for the second.
    numero(ultimo, 91012, "16");
    auto *m = monitoraggio(ultimo, 91010);
    TfrmGraficoMonitoraggioEsiti g(m->Esame(), m->ElencoSottoesami());
    g.show();
    QVERIFY(g.cbSottoesame->isVisible());
    QStringList voci;
    for (int i = 0; i < g.cbSottoesame->count(); ++i)
        voci << g.cbSottoesame->itemText(i);
    QCOMPARE(voci, (QStringList{"Globuli rossi", "Emoglobina"}));
    QCOMPARE(g.cbSottoesame->currentIndex(), 0);
    // The x of each point is its place in its own series, not the place of the outcome among all
    // outcomes; an outcome without this component takes up no position.
    QCOMPARE(g.SerieEsiti->points(), (QList<QPointF>{{0, 4.5}, {1, 5.5}, {2, 6.5}}));
    QCOMPARE(g.asseValori->titleText(), QStringLiteral("g/dL"));
    // Choosing another component must renew everything that depends on it: the points, the labels,
    // the date axis and the printed title.
    g.cbSottoesame->setCurrentIndex(1);
    QCOMPARE(g.SerieEsiti->points(), (QList<QPointF>{{0, 13}, {1, 14}, {2, 15}, {3, 16}}));
    QCOMPARE(g.Etichette(), (QStringList{"01/03/20", "01/03/21", "01/03/22", "01/03/23"}));
    QCOMPARE(EtichetteCategorie(g.asseDate), g.Etichette());
    QCOMPARE(g.TitoloStampa(), QStringLiteral("Grafico degli esiti dell'esame Emoglobina di Mario Rossi"));
}

void TestMonitoraggioEsiti::graficoStampato()
{
    // The test reads the PDF with an external tool; where that is not installed it is skipped, not
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    const qint64 id = esito(91001, "2020-01-12");
    numero(id, 91001, "95");
    auto *m = monitoraggio(id, 91001);
    TfrmGraficoMonitoraggioEsiti g(m->Esame(), m->ElencoSottoesami());
    g.show();
    // Presses the print button with the mouse; the factory set in init() sends the page to m_pdf.
    QTest::mouseClick(g.SBStampa, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QProcess p;
    // The final "-" sends the extracted text to standard output instead of a file, and -layout
    // keeps the arrangement of the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(testo.contains(QStringLiteral("Grafico degli esiti dell'esame Glicemia di Mario Rossi")), qPrintable(testo));
    // pdftotext finds only real text, so the label on the date axis must be printed as text; a
    // chart pasted in as a picture would fail here.
    QVERIFY2(testo.contains(QStringLiteral("12/01/20")), qPrintable(testo));
}

// Supplies main() for this test program; the .moc include is needed because the class with
// Q_OBJECT is declared in a .cpp.
QTEST_MAIN(TestMonitoraggioEsiti)
#include "tst_monitoraggioesiti.moc"
