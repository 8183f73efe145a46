/*
 * Tests a company's health surveillance protocol: the lines CaricaProtocollo() reads from the
 * archive, the window that shows them as a tree, and the PDF printed from it. init() builds a new
 * archive with an empty company and one whose single department has three job roles, two of them
 * with risks; tests add further data through rischio() and assegna(). A risk's exams must be
 * stored before the risk is assigned, because assegna() writes one enabling row for each exam it
 * finds. The protocol gives one line for the risk, then one for each enabled exam.
 */
#include "core/archivi/DatiStile.h"
#include "core/stampa/FrmPreview.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "practice/protocollo/FrmProtocolloSorveglianza.h"
#include "practice/protocollo/Protocollo.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// 75 characters, so texts that extend it are alike well past the first 50, and long enough to wrap
// in the printed table.
const QString kLungo = QStringLiteral("Esposizione a vapori di solventi organici aromatici durante la verniciatura");

// Flattens the lines to text, so one comparison checks fields, count and order. Empty fields leave
// bars side by side: a risk line ends in "||", an exam line has "||" after the job role.
QString righe(const QList<RigaProtocollo> &elenco)
{
    QStringList r;
    for (const RigaProtocollo &p : elenco)
        r << QStringList{p.reparto, p.mansione, p.rischio, p.esame, p.periodicita}.join(QLatin1Char('|'));
    return r.join(QLatin1Char('\n'));
}

} // namespace

class TestProtocollo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void titoloMansione_data();
    void titoloMansione();
    void righeDelProtocollo();
    void rischiConLoStessoInizio();
    void visitaConEsamiSenzaMesi_data();
    void visitaConEsamiSenzaMesi();
    void rischioDatoDueVolte();
    void finestra();
    void aziendaVuota();
    void stampaInPdf();

private:
    QVariant inserisci(const QString &sql, const QVariantList &valori);
    int rischio(const QString &codice, const QString &descrizione, const QList<QPair<int, int>> &esami);
    // Gives the job role the risk, every exam of the risk enabled unless
    // listed in disabilitati.
    void assegna(int idMansione, int idRischio, const QList<int> &disabilitati = {});

    // Rebuilt by init() for each test or data row, so what one test inserts does not reach the
    // next.
    std::unique_ptr<AmbienteTest> m_amb;
    // Row ids filled by init(). m_vuota is the company without departments, m_verniciatore the job
    // role left without risks.
    int m_azienda = 0;
    int m_vuota = 0;
    int m_produzione = 0;
    int m_saldatore = 0;
    int m_magazziniere = 0;
    int m_verniciatore = 0;
};

// Binds the values to the question marks in order and returns the new row's id. An error is logged
// and gives an invalid QVariant, which toInt() turns into 0.
QVariant TestProtocollo::inserisci(const QString &sql, const QVariantList &valori)
{
    QSqlQuery q(db());
    if (!q.prepare(sql)) {
        qWarning() << q.lastError().text();
        return {};
    }
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.lastInsertId();
}

// Stores a risk, then its exams in the order given, as pairs of exam code and periodicity, and
// returns the risk's id for assegna(). An exam code of 0 or less is stored as NULL.
int TestProtocollo::rischio(const QString &codice, const QString &descrizione, const QList<QPair<int, int>> &esami)
{
    const int id = inserisci("INSERT INTO Rischi (Codice, Descrizione) VALUES (?, ?)", {codice, descrizione}).toInt();
    for (const auto &[esame, periodicita] : esami)
        inserisci("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)",
                  {id, esame > 0 ? QVariant(esame) : QVariant(), periodicita});
    return id;
}

// Links the risk to the job role, then adds an enabling row for each exam the risk has at this
// moment. These rows hang on the id of the link, not of the risk, so the same risk can have
// different exams enabled under two job roles.
void TestProtocollo::assegna(int idMansione, int idRischio, const QList<int> &disabilitati)
{
    const int rm = inserisci("INSERT INTO RischiMansioni (IDMansione, IDRischio) VALUES (?, ?)", {idMansione, idRischio}).toInt();
    QSqlQuery q(db());
    // Both columns are needed: the id of the exam row goes into the new row, while disabilitati
    // lists exam codes.
    q.prepare("SELECT IDEsameRischio, CodicePrestazione FROM EsamiRischi WHERE IDRischio = ? ORDER BY IDEsameRischio");
    q.addBindValue(idRischio);
    QVERIFY(q.exec());
    while (q.next())
        inserisci("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) VALUES (?, ?, ?)",
                  {rm, q.value(0), disabilitati.contains(q.value(1).toInt()) ? 0 : 1});
}

void TestProtocollo::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery c(db());
    // The id is looked up by name and province together, since the report heading checked in
    // finestra() prints both, as "47121 Forlì (FC)".
    QVERIFY(c.exec("SELECT c.IDComune FROM Standards.Comuni c JOIN Standards.Provincie p ON p.IDProvincia = c.IDProvincia"
                   " WHERE c.Descrizione = 'Forlì' AND p.SiglaProvincia = 'FC'"));
    QVERIFY(c.next());
    m_azienda = inserisci("INSERT INTO Aziende (RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede)"
                          " VALUES ('Officine Rossi S.r.l.', 'Via Emilia', '12', '47121', ?)",
                          {c.value(0)})
                    .toInt();
    // IDComuneSede is 0, a company without a municipality, and no department is added:
    // aziendaVuota() relies on both.
    m_vuota = inserisci("INSERT INTO Aziende (RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede)"
                        " VALUES ('Studio Bianchi', 'Corso Mazzini', '3', '00100', 0)",
                        {})
                  .toInt();
    m_produzione = inserisci("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (?, 'Produzione')", {m_azienda}).toInt();
    // Stored before Magazziniere, yet the tests expect Magazziniere first: the protocol does not
    // list job roles in the order of insertion.
    m_saldatore = inserisci("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, 'Saldatore')", {m_produzione}).toInt();
    m_magazziniere =
        inserisci("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, 'Magazziniere')", {m_produzione}).toInt();
    // Has no risk yet, so it does not appear in the protocol: finestra() counts two job roles, not
    // three. Tests that need a job role of their own assign risks to this one.
    m_verniciatore =
        inserisci("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, 'Verniciatore')", {m_produzione}).toInt();

    // Two enabled exams: the job role's visit is the shorter periodicity.
    assegna(m_saldatore, rischio("R01", "Rumore", {{kAudiometria, kAnnuale}, {kSpirometria, kBiennale}}));
    // Its only exam disabled: the risk alone, and no visit periodicity.
    assegna(m_magazziniere, rischio("R02", "Movimentazione manuale dei carichi", {{kEcg, kSemestrale}}), {kEcg});
}

void TestProtocollo::cleanup()
{
    // The data module is deleted before the environment it was used with, and the global pointer
    // is nulled for the next test.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestProtocollo::titoloMansione_data()
{
    QTest::addColumn<int>("idPeriodicita");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("con periodicità") << kAnnuale << "Saldatore - Visita Annuale";
    // With 0 or a negative id the job role's name stays bare, although the text "Annuale" is
    // passed in all the same.
    QTest::newRow("senza") << 0 << "Saldatore";
    QTest::newRow("codice negativo") << -1 << "Saldatore";
}

void TestProtocollo::titoloMansione()
{
    QFETCH(int, idPeriodicita);
    QFETCH(QString, atteso);
    QCOMPARE(TitoloMansione(QStringLiteral("Saldatore"), idPeriodicita, QStringLiteral("Annuale")), atteso);
}

void TestProtocollo::righeDelProtocollo()
{
    // Another company's department stays out.
    const int altro = inserisci("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (?, 'Uffici')", {m_vuota}).toInt();
    const int impiegato = inserisci("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, 'Impiegato')", {altro}).toInt();
    assegna(impiegato, rischio("R03", "Videoterminale", {{kEcg, kBiennale}}));

    QList<RigaProtocollo> r;
    QString errore;
    QVERIFY2(CaricaProtocollo(db(), m_azienda, &r, &errore), qPrintable(errore));
    // Magazziniere's only exam is disabled, which leaves the risk line and a title without a
    // visit. Saldatore has an annual and a biennial exam: the shorter gives the title, repeated on
    // all three lines, while each exam keeps its own periodicity.
    QCOMPARE(righe(r), QStringLiteral("Produzione|Magazziniere|Movimentazione manuale dei carichi||\n"
                                      "Produzione|Saldatore - Visita Annuale|Rumore||\n"
                                      "Produzione|Saldatore - Visita Annuale||Esame audiometrico tonale|Annuale\n"
                                      "Produzione|Saldatore - Visita Annuale||Spirometria semplice|Biennale"));
}

void TestProtocollo::rischiConLoStessoInizio()
{
    // Two risks alike in their first 50 characters, next to each other
    // under one job role: two risks, each description whole.
    const QString primo = kLungo + QStringLiteral(" a spruzzo");
    const QString secondo = kLungo + QStringLiteral(" a pennello");
    // Checks the premise of the test: if kLungo were cut too short, the two texts would differ
    // early and the case would no longer be covered.
    QCOMPARE(primo.left(50), secondo.left(50));
    // Both risks get the same exam at the same periodicity, so only the risks themselves can keep
    // the two pairs of lines apart.
    assegna(m_verniciatore, rischio("R10", primo, {{kSpirometria, kAnnuale}}));
    assegna(m_verniciatore, rischio("R11", secondo, {{kSpirometria, kAnnuale}}));

    QList<RigaProtocollo> r;
    QString errore;
    QVERIFY2(CaricaProtocollo(db(), m_azienda, &r, &errore), qPrintable(errore));
    // init() gave risks to the other two job roles, so their lines are filtered out.
    QList<RigaProtocollo> verniciatore;
    for (const RigaProtocollo &p : r)
        if (p.idMansione == m_verniciatore)
            verniciatore << p;
    // " a spruzzo" is expected before " a pennello", so the risks are not sorted by description;
    // the order is that of code and insertion, which agree here.
    QCOMPARE(righe(verniciatore),
             QStringLiteral("Produzione|Verniciatore - Visita Annuale|%1||\n"
                            "Produzione|Verniciatore - Visita Annuale||Spirometria semplice|Annuale\n"
                            "Produzione|Verniciatore - Visita Annuale|%2||\n"
                            "Produzione|Verniciatore - Visita Annuale||Spirometria semplice|Annuale")
                 .arg(primo, secondo));
}

void TestProtocollo::visitaConEsamiSenzaMesi_data()
{
    QTest::addColumn<QList<int>>("periodicita");   // of the job role's three exams, in order
    QTest::addColumn<QString>("titolo");
    // In each of the three rows the expected visit belongs to the middle exam, so code that simply
    // took the first or the last would fail.
    QTest::newRow("annuale, semestrale, al bisogno") << QList<int>{kAnnuale, kSemestrale, kAlBisogno}
                                                     << "Verniciatore - Visita Semestrale";
    QTest::newRow("preventivo, biennale, approfondimento") << QList<int>{kPreventivo, kBiennale, kApprofondimento}
                                                           << "Verniciatore - Visita Biennale";
    QTest::newRow("nessuna con mesi") << QList<int>{kPreventivo, kAlBisogno, kApprofondimento}
                                      << "Verniciatore - Visita Al bisogno";
}

// The job role's visit is the shortest periodicity that has months; the
// exams without months give "Al bisogno" only when nothing else is there.
void TestProtocollo::visitaConEsamiSenzaMesi()
{
    QFETCH(QList<int>, periodicita);
    QFETCH(QString, titolo);
    // The three periodicities go to the exams by position. rischio() runs first, as an argument,
    // so the exams are there when assegna() looks for them.
    assegna(m_verniciatore, rischio("R20", "Saldatura", {{kAudiometria, periodicita[0]}, {kSpirometria, periodicita[1]},
                                                         {kEcg, periodicita[2]}}));
    QList<RigaProtocollo> r;
    QString errore;
    QVERIFY2(CaricaProtocollo(db(), m_azienda, &r, &errore), qPrintable(errore));
    QStringList titoli;
    for (const RigaProtocollo &p : r)
        if (p.idMansione == m_verniciatore)
            titoli << p.mansione;
    // Four lines, the risk and its three exams, and each must carry the same title.
    QCOMPARE(titoli, QStringList(4, titolo));
}

void TestProtocollo::rischioDatoDueVolte()
{
    // The same risk given twice to a job role reads as one.
    const int id = rischio("R05", "Polveri", {{kSpirometria, kSemestrale}});
    assegna(m_verniciatore, id);
    // The second call adds another link with its own enabling row, so reading link by link would
    // give the risk and its exam twice.
    assegna(m_verniciatore, id);
    QList<RigaProtocollo> r;
    QString errore;
    QVERIFY2(CaricaProtocollo(db(), m_azienda, &r, &errore), qPrintable(errore));
    QStringList verniciatore;
    for (const RigaProtocollo &p : r)
        if (p.idMansione == m_verniciatore)
            verniciatore << p.rischio + '|' + p.esame;
    // One risk line, with nothing after the bar, and one exam line, with nothing before it.
    QCOMPARE(verniciatore, (QStringList{"Polveri|", "|Spirometria semplice"}));
}

void TestProtocollo::finestra()
{
    MessaggiScriptati messaggi;
    TfrmProtocolloSorveglianza f(db(), m_azienda);
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Protocollo di Sorveglianza Sanitaria dell'azienda Officine Rossi S.r.l."));
    QCOMPARE(f.property("contestoAiuto").toInt(), 13);
    // The text is compared whole, so the blank first line and the ten spaces before the address
    // lines count too.
    QCOMPARE(f.titoloReport(), QStringLiteral("\nDitta : Officine Rossi S.r.l.\n          Via Emilia 12\n"
                                              "          47121 Forlì (FC)"));
    QStandardItemModel *m = f.modello();
    QCOMPARE(m->columnCount(), 3);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Rischio"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Esame"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Periodicità"));
    // Department, then job roles, expanded, then the lines.
    QCOMPARE(m->rowCount(), 1);
    // Each level is reached through the column 0 index of the level above, which serves as the
    // parent.
    const QModelIndex reparto = m->index(0, 0);
    QCOMPARE(reparto.data().toString(), QStringLiteral("Reparto : Produzione"));
    QVERIFY(f.ViewProtocollo->isExpanded(reparto));
    QCOMPARE(m->rowCount(reparto), 2);
    // Row 1, because Magazziniere comes first.
    const QModelIndex saldatore = m->index(1, 0, reparto);
    QCOMPARE(saldatore.data().toString(), QStringLiteral("Mansione : Saldatore - Visita Annuale"));
    QVERIFY(f.ViewProtocollo->isExpanded(saldatore));
    // One risk line and two exam lines. The risk fills the first column, and the exam lines leave
    // that column empty.
    QCOMPARE(m->rowCount(saldatore), 3);
    QCOMPARE(m->index(0, 0, saldatore).data().toString(), QStringLiteral("Rumore"));
    QCOMPARE(m->index(1, 0, saldatore).data().toString(), QString());
    QCOMPARE(m->index(1, 1, saldatore).data().toString(), QStringLiteral("Esame audiometrico tonale"));
    // The exam's own periodicity, biennial, although the title above announces the annual visit.
    QCOMPARE(m->index(2, 2, saldatore).data().toString(), QStringLiteral("Biennale"));
    QCOMPARE(m->index(0, 0, reparto).data().toString(), QStringLiteral("Mansione : Magazziniere"));
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestProtocollo::aziendaVuota()
{
    MessaggiScriptati messaggi;
    TfrmProtocolloSorveglianza f(db(), m_vuota);
    f.show();
    // A company without departments is no error: the tree is empty, title and heading are still
    // filled in, and no message appears.
    QCOMPARE(f.modello()->rowCount(), 0);
    QCOMPARE(f.windowTitle(), QStringLiteral("Protocollo di Sorveglianza Sanitaria dell'azienda Studio Bianchi"));
    // No municipality: the postcode alone.
    QCOMPARE(f.titoloReport(), QStringLiteral("\nDitta : Studio Bianchi\n          Corso Mazzini 3\n          00100"));
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestProtocollo::stampaInPdf()
{
    // The text is read back with an outside program; where it is not installed the test is skipped
    // rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    assegna(m_verniciatore, rischio("R10", kLungo, {{kSpirometria, kAnnuale}}));
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    const QString pdf = m_amb->radice() + QStringLiteral("/protocollo.pdf");
    // Queued beforehand, because the file name is asked for inside the click on sbStampa, while
    // the preview is open.
    dialoghi.accoda(pdf);
    TfrmProtocolloSorveglianza f(db(), m_azienda);
    f.show();
    bool anteprima = false;
    // The click on sbStampa returns only after the preview closes, so the steps to take in it are
    // set up before the click. reject() closes the preview and lets the click return. anteprima
    // proves that the callback ran: if no preview had opened, its checks would never have been
    // made.
    QuandoModale([&](QWidget *d) {
        auto *p = qobject_cast<TfrmPreview *>(d);
        QVERIFY(p);
        anteprima = true;
        p->sbPdf->click();
        p->reject();
    });
    f.sbStampa->click();
    QVERIFY(anteprima);
    QVERIFY(messaggi.mostrati().isEmpty());

    QProcess info;
    // pdfinfo reports the page size in points, 595 by 842 for A4, and the document's title, which
    // must match the window's.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString dati = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(dati.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(dati));
    QVERIFY2(dati.contains(QStringLiteral("Protocollo di Sorveglianza Sanitaria dell'azienda Officine Rossi S.r.l.")),
             qPrintable(dati));

    QProcess p;
    // The final "-" sends the text to standard output, and -enc makes it UTF-8 to match fromUtf8()
    // below; "Forlì" and "Periodicità" depend on it.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // The long description wraps: compare it with the blanks folded.
    const QString testo = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // Checks that each text is present, not where. kLungo at the end shows that the long
    // description is printed whole. A failure prints the missing text followed by all the text
    // extracted.
    for (const QString &atteso :
         {QStringLiteral("Protocollo di Sorveglianza Sanitaria dell'azienda Officine Rossi S.r.l."),
          QStringLiteral("Ditta : Officine Rossi S.r.l."), QStringLiteral("Via Emilia 12"), QStringLiteral("47121 Forlì (FC)"),
          QStringLiteral("Rischio"), QStringLiteral("Esame"), QStringLiteral("Periodicità"), QStringLiteral("Produzione"),
          QStringLiteral("Saldatore - Visita Annuale"), QStringLiteral("Rumore"), QStringLiteral("Esame audiometrico tonale"),
          QStringLiteral("Biennale"), QStringLiteral("Magazziniere"), kLungo})
        QVERIFY2(testo.contains(atteso), qPrintable(atteso + "\n" + testo));
}

// The window and the preview are widgets, so the main() generated here has to create a
// QApplication.
QTEST_MAIN(TestProtocollo)
#include "tst_protocollo.moc"
