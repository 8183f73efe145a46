/*
 * Drives TfrmRichiesteAccertamenti on an archive filled by init with one worker, two visits and
 * five outcomes, and compares its tree, flattened to strings by righe, with what is expected.
 * Changes reach the open window in three ways: through the editor callback run by "Apri", through
 * a second connection followed by a look of OsservatoreArchivio, or through a Transazione
 * announced when events are processed. Letture counts the window's reads of the list, so the tests
 * can also prove that a refresh was not repeated. The tests share global state, such as the
 * current user type and the registered callbacks, which cleanup puts back.
 */
#include "core/archivi/OsservatoreArchivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/finestre/Apertura.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/Esiti.h"
#include "record/esiti/FrmMonitoraggioEsiti.h"
#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The "Esami" window on a real archive: its tree of outcomes by visit, the
// filter, "Apri" through the outcome editor's opener, the diary on closing
// and its place in the main window.
class TestFrmEsami : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void albero();
    void filtro();
    void apriMantieneLaRiga();
    void esitoPiuLungoAllargaLaColonna();
    void monitoraggio();
    void diarioAllaChiusura_data();
    void diarioAllaChiusura();
    void dallaFinestraPrincipale();
    void eliminaNascosto();
    void scrittiAltrove();
    void scrittureEstranee();
    void cambiatiAltrove_data();
    void cambiatiAltrove();
    void apriEScrittureAnnunciate();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    qint64 esito(qint64 codice, const QString &dataEsito, int visita);
    TfrmRichiesteAccertamenti *apri();
    // The tree as "group: exam=text[!]" lines, ! for red.
    static QStringList righe(const TfrmRichiesteAccertamenti *f);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<QMdiArea> m_mdi;
    // Ids returned by AggiungiEsito while init fills the archive; the tests use them instead of
    // fixed numbers.
    qint64 m_glicemia = 0, m_ecg = 0, m_visita = 0, m_senzaData = 0;
};

void TestFrmEsami::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // Answers queued with accoda are given to the questions the windows ask, and the texts shown
    // can be read back with testi.
    m_msg = std::make_unique<MessaggiScriptati>();
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES ('Mario', 'Rossi', 1, "
           "'1980-05-20', 1)");
    // The worker just inserted is expected to have id 1, which the visits, the outcomes and the
    // file names in the tests also use.
    QVERIFY(ImpostaPazienteCorrente(1));
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (1, 1, '2020-01-10'), (2, 1, '2021-03-05')");
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore, IDUDM)"
           " VALUES (90001, 'Glicemia', 'S', 1, 'N', 1), (90010, 'Elettrocardiogramma', 'S', 2, 'A', NULL),"
           " (90011, 'Visita cardiologica', 'S', 3, 'A', NULL)");
    // With 70 to 110 as the range, the 200 written below shows in red, while the 90, 90.5 and 95
    // that the tests write later do not.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo, ValoreMin,"
           " ValoreMax) VALUES (90001, 'E', 1, 'M', 70, 110)");
    m_glicemia = esito(90001, "2020-01-12", 1);
    // The update relies on AggiungiEsito having created the laboratory row: on a missing row it
    // would succeed and change nothing.
    esegui(QString("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = 200 WHERE IDEsitoGen = %1").arg(m_glicemia));
    m_ecg = esito(90010, "2020-01-11", 1);
    // This single picture is what makes the row read "un esito MM inserito".
    esegui(QString("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (%1, 'I')").arg(m_ecg));
    m_visita = esito(90011, "2021-03-06", 2);
    // Left without a date, so that the order within a visit and the diary can be checked for
    // undated outcomes.
    m_senzaData = esito(90010, "", 2);
    esito(90001, "2021-03-06", 0);  // no visit: never listed
    CollegaCartellaClinica();
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(900, 600);
    // The area has to be shown, because isVisible on a button is true only when all its ancestors
    // are visible too.
    m_mdi->show();
}

// Undoes init from the outside in: the windows go first, while the connection they use still
// exists, then the global state, then frmDatiStile, which holds the connection, and the
// environment last.
void TestFrmEsami::cleanup()
{
    m_mdi.reset();
    // By now the test has destroyed the main window it owned, so the global pointer must not go on
    // pointing to it.
    frmPrincipale = nullptr;
    TipoUtenteCorrente = tuAmministratore;
    AnnullaRegistrazioni();
    // Empty callbacks replace the lambdas, which captured local variables of the finished test by
    // reference.
    RegistraEditorEsito({});
    RegistraSelettorePrestazioni({});
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmEsami::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Returns the first column of the first row. A query without rows stops the run just as a failed
// one does, so callers need no check of their own.
QVariant TestFrmEsami::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Adds an outcome for worker 1 and returns its id. A visita of 0 is passed on as a null value,
// meaning no visit. The date is written by a second statement, which an empty dataEsito skips.
qint64 TestFrmEsami::esito(qint64 codice, const QString &dataEsito, int visita)
{
    qint64 id = 0;
    QString errore;
    if (!AggiungiEsito(db(), 1, codice, QVariant(), false, visita ? QVariant(visita) : QVariant(), &id, &errore))
        qFatal("%s", qPrintable(errore));
    if (!dataEsito.isEmpty())
        esegui(QString("UPDATE \"Esiti Generici\" SET DataEsito = '%1' WHERE IDEsitoGen = %2").arg(dataEsito).arg(id));
    return id;
}

// Opens the window as a subwindow of the area, which takes ownership. WA_DeleteOnClose deletes the
// subwindow with the form inside it, so the returned pointer must not be used after closing.
TfrmRichiesteAccertamenti *TestFrmEsami::apri()
{
    auto *f = new TfrmRichiesteAccertamenti;
    QMdiSubWindow *sub = m_mdi->addSubWindow(f);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return f;
}

// Walks the two levels of the tree, visits and then outcomes, in display order. A group without
// children leaves no line. The glucose test of init gives "10/01/2020: Glicemia=200 mg/dL!", with
// "!" because the foreground of the outcome column is exactly Qt::red.
QStringList TestFrmEsami::righe(const TfrmRichiesteAccertamenti *f)
{
    QStringList r;
    for (int g = 0; g < f->tvEsiti->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *gruppo = f->tvEsiti->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i) {
            const QTreeWidgetItem *v = gruppo->child(i);
            const bool rosso = v->foreground(TfrmRichiesteAccertamenti::colEsito).color() == QColor(Qt::red);
            r << gruppo->text(0) + ": " + v->text(TfrmRichiesteAccertamenti::colEsame) + '='
                    + v->text(TfrmRichiesteAccertamenti::colEsito) + (rosso ? "!" : "");
        }
    }
    return r;
}

void TestFrmEsami::albero()
{
    auto *f = apri();
    QCOMPARE(f->windowTitle(), QStringLiteral("Esami"));
    // Newest visit first and, within a visit, newest outcome first with the undated one last. Four
    // rows come from five outcomes, since the one without a visit is left out.
    QCOMPARE(righe(f), (QStringList{"05/03/2021: Visita cardiologica=Non inserito",
                                    "05/03/2021: Elettrocardiogramma=Non inserito",
                                    "10/01/2020: Glicemia=200 mg/dL!",
                                    "10/01/2020: Elettrocardiogramma=un esito MM inserito"}));
    QCOMPARE(f->tvEsiti->headerItem()->text(TfrmRichiesteAccertamenti::colDataEsecuzione),
             QStringLiteral("Data Esecuz."));
    QVERIFY(f->tvEsiti->isColumnHidden(TfrmRichiesteAccertamenti::colIDEsitoGen));
    for (int g = 0; g < f->tvEsiti->topLevelItemCount(); ++g)
        QVERIFY(f->tvEsiti->topLevelItem(g)->isExpanded());
    // Second group, first row, as the order checked above guarantees. Its outcome date,
    // 12/01/2020, is not the date of the visit in the group heading, 10/01/2020.
    const QTreeWidgetItem *glicemia = f->tvEsiti->topLevelItem(1)->child(0);
    QCOMPARE(glicemia->text(TfrmRichiesteAccertamenti::colDataEsito), QStringLiteral("12/01/2020"));
    QCOMPARE(glicemia->text(TfrmRichiesteAccertamenti::colTipo), QStringLiteral("Laboratorio"));
    QVERIFY(!f->btNuovo->isVisible());
    QVERIFY(!f->btElimina->isVisible());
    QVERIFY(f->btApri->isVisible());
}

void TestFrmEsami::filtro()
{
    auto *f = apri();
    QCOMPARE(f->cbCategoria->currentText(), QStringLiteral("Tutti"));
    f->cbCategoria->setCurrentIndex(1);
    QCOMPARE(f->cbCategoria->currentText(), QStringLiteral("Laboratorio"));
    QCOMPARE(righe(f), QStringList{"10/01/2020: Glicemia=200 mg/dL!"});
    // Two of the four rows are electrocardiograms, while the blood test and the cardiology visit
    // are each alone in their category.
    f->cbCategoria->setCurrentIndex(2);
    QCOMPARE(righe(f).size(), 2);
    // Going back to the first entry must bring all four rows back, so filtering loses nothing.
    f->cbCategoria->setCurrentIndex(0);
    QCOMPARE(righe(f).size(), 4);
}

void TestFrmEsami::apriMantieneLaRiga()
{
    int aperto = 0;
    // Takes the place of the outcome editor: it writes 90.5 through the connection it is handed
    // and returns true when the write succeeds, so the window has something new to read on return.
    RegistraEditorEsito([&](QWidget *, const QSqlDatabase &d, int idEsitoGen) {
        aperto = idEsitoGen;
        QSqlQuery q(d);
        return q.exec(QString("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = 90.5 WHERE IDEsitoGen = %1")
                          .arg(idEsitoGen));
    });
    auto *f = apri();
    QVERIFY(f->SelezionaEsito(m_glicemia));
    // Every group is closed here so that the loop further down proves "Apri" opens them again. A
    // refresh caused by another workstation behaves differently and leaves a closed group closed,
    // as cambiatiAltrove checks.
    f->tvEsiti->collapseAll();
    // Another workstation marks an outcome normal meanwhile: it shows with
    // the opened one, in the same rows.
    esegui(QString("UPDATE \"Esiti Generici\" SET EsitoNormale = 1 WHERE IDEsitoGen = %1").arg(m_ecg));
    // The pointer is kept to tell an item rewritten in place from a new one with the same id,
    // which would pass the check on IDEsitoCorrente alone.
    QTreeWidgetItem *voce = f->tvEsiti->currentItem();
    QTest::mouseClick(f->btApri, Qt::LeftButton);
    QCOMPARE(aperto, int(m_glicemia));
    QCOMPARE(f->IDEsitoCorrente(), m_glicemia);
    QCOMPARE(f->tvEsiti->currentItem(), voce);
    // 90.5 is within 70 to 110, so the red mark must go together with the old value.
    QCOMPARE(righe(f).at(2), QStringLiteral("10/01/2020: Glicemia=90,5 mg/dL"));
    // The picture is still there, but an outcome marked normal reads "Normale" instead of the
    // picture count.
    QCOMPARE(righe(f).at(3), QStringLiteral("10/01/2020: Elettrocardiogramma=Normale"));
    for (int g = 0; g < f->tvEsiti->topLevelItemCount(); ++g)
        QVERIFY(f->tvEsiti->topLevelItem(g)->isExpanded());

    // A double click opens the row too; without the editor the user is told.
    RegistraEditorEsito({});
    QVERIFY(f->SelezionaEsito(m_visita));
    f->SBApriEsitoClick();
    QCOMPARE(m_msg->testi(), QStringList{"La funzione non è ancora disponibile."});
    QCOMPARE(f->IDEsitoCorrente(), m_visita);
}

void TestFrmEsami::esitoPiuLungoAllargaLaColonna()
{
    // The list opens with nothing longer than "Non inserito" in "Esito"; the
    // editor then adds the outcome's first picture.
    esegui(QString("DELETE FROM \"Esiti Multimediali\" WHERE IDEsitoGen = %1").arg(m_ecg));
    // Adds the picture only when "Apri" runs, so the longer text arrives in a list whose column
    // widths are already set.
    RegistraEditorEsito([&](QWidget *, const QSqlDatabase &d, int idEsitoGen) {
        QSqlQuery q(d);
        return q.exec(QString("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (%1, 'I')").arg(idEsitoGen));
    });
    auto *f = apri();
    // Widths are measured only once the window is really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(f->SelezionaEsito(m_ecg));
    const int prima = f->tvEsiti->columnWidth(TfrmRichiesteAccertamenti::colEsito);
    QTest::mouseClick(f->btApri, Qt::LeftButton);
    const QTreeWidgetItem *voce = f->tvEsiti->currentItem();
    QVERIFY(voce);
    QCOMPARE(voce->text(TfrmRichiesteAccertamenti::colEsito), QStringLiteral("un esito MM inserito"));
    const int serve = f->tvEsiti->fontMetrics().horizontalAdvance(voce->text(TfrmRichiesteAccertamenti::colEsito));
    // Strictly greater, because a cell also needs some room around its text.
    QVERIFY2(f->tvEsiti->columnWidth(TfrmRichiesteAccertamenti::colEsito) > serve,
             qPrintable(QString("%1 px per %2 px di testo (prima %3)")
                            .arg(f->tvEsiti->columnWidth(TfrmRichiesteAccertamenti::colEsito)).arg(serve).arg(prima)));
    // Guards the premise of the test: had the column been wide enough from the start, the check
    // above would prove nothing about widening.
    QVERIFY(prima <= serve);
}

void TestFrmEsami::monitoraggio()
{
    auto *f = apri();
    QVERIFY(f->SelezionaEsito(m_ecg));
    QString titolo;
    // Starts as true so that the final check can pass only if the callback ran and found the
    // button disabled.
    bool grafico = true;
    // Has to be set before the click, which does not return until the modal dialog closes. The
    // callback copies what it needs into local variables and then accepts the dialog, which would
    // otherwise wait forever.
    QuandoModale([&](QWidget *d) {
        auto *m = qobject_cast<TfrmMonitoraggioEsiti *>(d);
        QVERIFY(m);
        titolo = m->windowTitle();
        grafico = m->btGrafico->isEnabled();
        m->accept();
    });
    QTest::mouseClick(f->btMonitoraggio, Qt::LeftButton);
    QCOMPARE(titolo, QStringLiteral("Monitoraggio dell'esito dell'esame Elettrocardiogramma"));
    // The electrocardiogram has type "A" and no numeric values, so there is nothing to plot.
    QVERIFY(!grafico);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmEsami::diarioAllaChiusura_data()
{
    QTest::addColumn<int>("filtro");
    QTest::newRow("tutti") << 0;
    // The outcomes the filter hides keep their diary rows.
    QTest::newRow("solo laboratorio") << 1;
}

void TestFrmEsami::diarioAllaChiusura()
{
    QFETCH(int, filtro);
    auto *f = apri();
    f->cbCategoria->setCurrentIndex(filtro);
    // Opening and filtering have written nothing so far, so the rows found below come from closing
    // the window.
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Diario Clinico\"").toInt(), 0);
    // The parent is the subwindow made by apri. Closing it deletes the form later, hence f is not
    // used from here on.
    f->parentWidget()->close();
    // The inner query sorts by id, which is the order in which init created the outcomes, so the
    // joined text is predictable. Each row carries the outcome's date, not the visit's: 2020-01-12
    // for the glucose test of the visit of 2020-01-10. The undated outcome and the one without a
    // visit have no row.
    QCOMPARE(valore("SELECT GROUP_CONCAT(x, ';') FROM (SELECT IDRecordEvento || '|' || Data || '|' || Descrizione AS x"
                    " FROM \"Diario Clinico\" WHERE CodiceEvento = 4 ORDER BY IDRecordEvento)").toString(),
             QString("%1|2020-01-12|Esito : Glicemia;%2|2020-01-11|Esito : Elettrocardiogramma;"
                     "%3|2021-03-06|Esito : Visita cardiologica")
                 .arg(m_glicemia).arg(m_ecg).arg(m_visita));
}

void TestFrmEsami::dallaFinestraPrincipale()
{
    int aperto = 0;
    // Returns false, as an editor closed without saving would, since this test needs just the id
    // it was opened on.
    RegistraEditorEsito([&](QWidget *, const QSqlDatabase &, int idEsitoGen) {
        aperto = idEsitoGen;
        return false;
    });
    TipoUtenteCorrente = tuMedico;
    auto principale = std::make_unique<TfrmPrincipale>();
    // Set before the action is triggered, so that code reaching the main window through the global
    // finds this one.
    frmPrincipale = principale.get();
    principale->show();
    principale->acRichieste->trigger();
    auto *f = qobject_cast<TfrmRichiesteAccertamenti *>(
        principale->FinestraAperta(QLatin1String(kFrmRichiesteAccertamenti)));
    QVERIFY(f);
    // Opening the list from the menu must not open the editor by itself.
    QCOMPARE(aperto, 0);
    QCOMPARE(principale->acRichieste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    // A diary row of an outcome opens its editor on that outcome.
    principale->ApriRichieste(int(m_visita), true);
    QCOMPARE(aperto, int(m_visita));
    QCOMPARE(f->IDEsitoCorrente(), m_visita);
    // A request row only shows the window.
    aperto = 0;
    // The electrocardiogram is passed with false, so aperto has to stay at the 0 just assigned.
    principale->ApriRichieste(int(m_ecg), false);
    QCOMPARE(aperto, 0);
    // Both calls reuse the window opened by the action and do not create a second one.
    QCOMPARE(principale->FinestraAperta(QLatin1String(kFrmRichiesteAccertamenti)), f);
}

void TestFrmEsami::eliminaNascosto()
{
    // The picture's file is named after the worker and the picture row, for example 1_7.jpg for
    // row 7. That id is read now because the row will be gone after the deletion.
    const QString immagine = QDir(CartellaImmaginiEsiti()).filePath(
        QString("1_%1.jpg").arg(valore(QString("SELECT IDEsitoMM FROM \"Esiti Multimediali\" WHERE IDEsitoGen = %1")
                                           .arg(m_ecg)).toLongLong()));
    QVERIFY(ScriviFile(immagine, "x"));
    auto *f = apri();
    QVERIFY(f->SelezionaEsito(m_ecg));
    // The answer is queued before the click, since the question is asked inside it. With "No" all
    // four rows stay.
    m_msg->accoda(mrNo);
    f->sbEliminaEsitoClick();
    QCOMPARE(righe(f).size(), 4);
    QVERIFY(f->SelezionaEsito(m_ecg));
    m_msg->accoda(mrYes);
    f->sbEliminaEsitoClick();
    QCOMPARE(m_msg->testi(), (QStringList{"Vuoi eliminare l'esito selezionato ?", "Vuoi eliminare l'esito selezionato ?"}));
    QCOMPARE(righe(f).size(), 3);
    // Deleting the outcome removes both the picture's file and its row, so neither is left without
    // the other.
    QVERIFY(!QFile::exists(immagine));
    QCOMPARE(valore(QString("SELECT COUNT(*) FROM \"Esiti Multimediali\" WHERE IDEsitoGen = %1").arg(m_ecg)).toInt(), 0);
}

// The list is open while outcomes change elsewhere: another workstation
// writes a value, the visit window of this one adds an exam. The list shows
// both without being reopened, the current row kept.
void TestFrmEsami::scrittiAltrove()
{
    auto *f = apri();
    QVERIFY(f->SelezionaEsito(m_ecg));
    // Brings the observer up to date, so that its next look has only the write below to find.
    OsservatoreArchivio::istanza().controlla();
    {
        AltraPostazione altra(db());
        QVERIFY2(altra.esegui(QString("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = 90 WHERE IDEsitoGen = %1")
                                  .arg(m_glicemia)),
                 qPrintable(altra.errore()));
    }
    // Called by hand, so the test does not depend on when the observer would look on its own.
    OsservatoreArchivio::istanza().controlla();
    QVERIFY2(righe(f).contains("10/01/2020: Glicemia=90 mg/dL"), qPrintable(righe(f).join(',')));
    QCOMPARE(f->IDEsitoCorrente(), m_ecg);

    // In a transaction of its own, as the visit window adds exams: its
    // confirmation is what tells the list.
    qint64 nuovo = 0;
    QString errore;
    {
        Transazione t(db());
        QVERIFY2(t.inizia(&errore) && AggiungiEsito(db(), 1, 90001, QVariant(), false, 2, &nuovo, &errore)
                     && t.conferma(&errore),
                 qPrintable(errore));
    }
    // The announcement of a confirmed transaction is delivered through the event loop, so the list
    // is compared only after this call.
    QCoreApplication::processEvents();
    // The four rows of init plus the new exam, which has no value yet and so reads "Non inserito"
    // under visit 2.
    QCOMPARE(righe(f).size(), 5);
    QVERIFY2(righe(f).contains("05/03/2021: Glicemia=Non inserito"), qPrintable(righe(f).join(',')));
    QCOMPARE(f->IDEsitoCorrente(), m_ecg);
}

// What the editor opened by "Apri" saves is read on its row with whatever
// else changed meanwhile, and the announcement of that save reads nothing
// again.
void TestFrmEsami::apriEScrittureAnnunciate()
{
    // Writes in a transaction of its own, so the confirmation is announced like that of any window
    // of the program. A plain esegui writes on the same connection without being announced.
    const auto scrivi = [this](const QString &sql) {
        Transazione t(db());
        QString errore;
        QSqlQuery q(db());
        return t.inizia(&errore) && q.exec(sql) && t.conferma(&errore);
    };
    // Captured by reference, so the second "Apri" writes 95 through the same callback.
    double valoreScritto = 90.5;
    RegistraEditorEsito([&](QWidget *, const QSqlDatabase &, int idEsitoGen) {
        return scrivi(QString("UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = %1 WHERE IDEsitoGen = %2")
                          .arg(valoreScritto)
                          .arg(idEsitoGen));
    });
    auto *f = apri();
    // Delivers whatever is still pending from the opening, so that the spy and the read count
    // start from a quiet state.
    QCoreApplication::processEvents();
    QSignalSpy annunci(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato);
    const int letture = f->Letture();

    // Another workstation marks the ECG normal, not looked at yet.
    esegui(QString("UPDATE \"Esiti Generici\" SET EsitoNormale = 1 WHERE IDEsitoGen = %1").arg(m_ecg));
    QVERIFY(f->SelezionaEsito(m_glicemia));
    f->btApri->click();
    QCOMPARE(righe(f).at(2), QStringLiteral("10/01/2020: Glicemia=90,5 mg/dL"));
    QCOMPARE(righe(f).at(3), QStringLiteral("10/01/2020: Elettrocardiogramma=Normale"));
    QCoreApplication::processEvents();
    // One announcement, from the editor's transaction. The electrocardiogram was changed outside a
    // transaction and adds none.
    QCOMPARE(annunci.size(), 1);
    // The single read was made by "Apri" itself and found both changes; the announcement that came
    // later added no second one.
    QCOMPARE(f->Letture(), letture + 1);
    QCOMPARE(f->IDEsitoCorrente(), m_glicemia);

    // Another window of this program saves, and "Apri" comes before its
    // announcement: that save shows with the editor's at once.
    QVERIFY(scrivi(QString("UPDATE \"Esiti Generici\" SET EsitoNormale = 1 WHERE IDEsitoGen = %1").arg(m_visita)));
    // No events are processed between the save above and this "Apri", so the first save is still
    // unannounced when the list is read.
    valoreScritto = 95;
    f->btApri->click();
    QCOMPARE(righe(f), (QStringList{"05/03/2021: Visita cardiologica=Normale",
                                    "05/03/2021: Elettrocardiogramma=Non inserito", "10/01/2020: Glicemia=95 mg/dL",
                                    "10/01/2020: Elettrocardiogramma=Normale"}));
    QCoreApplication::processEvents();
    // Three transactions but two announcements in all: the last two were confirmed before events
    // were processed and are announced together.
    QCOMPARE(annunci.size(), 2);
    // One read for each "Apri" and none for the announcements.
    QCOMPARE(f->Letture(), letture + 2);
    QCOMPARE(f->IDEsitoCorrente(), m_glicemia);
}

// Another workstation writes all the while, none of it what the list
// shows: other workers' visits and outcomes, deadlines, a visit of this
// worker without exams. Each write is seen, none reads the list again: the rows, the
// current one and the group the user closed stay as they were.
void TestFrmEsami::scrittureEstranee()
{
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES ('Anna', 'Bianchi', 0, "
           "'1975-02-02', 1)");
    auto *f = apri();
    QVERIFY(f->SelezionaEsito(m_glicemia));
    // The current item, the closed group and the read count are what a needless reload would
    // disturb, so they are recorded before the writes start.
    QTreeWidgetItem *corrente = f->tvEsiti->currentItem();
    QTreeWidgetItem *chiuso = f->tvEsiti->topLevelItem(0);
    chiuso->setExpanded(false);
    const QStringList prima = righe(f);
    const int letture = f->Letture();
    // Done before the spy is attached, so that earlier changes are not counted among the
    // announcements.
    OsservatoreArchivio::istanza().controlla();
    QSignalSpy annunci(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato);
    // The order matters: the outcome needs visit 3, the laboratory row takes the highest outcome
    // id, which is the one just inserted, and the deletion comes last so that the earlier
    // statements have rows to work on.
    const QStringList scritture{
        "INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 2, '2021-04-01')",
        "INSERT INTO \"Esiti Generici\" (IDRichiesta, CodicePrestazione, DataEsito, IDPaziente, IDVisita)"
        " VALUES (0, 90001, '2021-04-02', 2, 3)",
        "INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico)"
        " SELECT MAX(IDEsitoGen), 90001, 300 FROM \"Esiti Generici\" WHERE IDPaziente = 2",
        "UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = 310 WHERE IDEsitoGen IN"
        " (SELECT IDEsitoGen FROM \"Esiti Generici\" WHERE IDPaziente = 2)",
        "UPDATE Anagrafica SET Cognome = 'Bianchi Rossi' WHERE IDPaziente = 2",
        "INSERT INTO Scadenze (IDPaziente, Data, Descrizione) VALUES (1, '2024-01-01', 'Visita periodica')",
        "INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (4, 1, '2022-06-01')",
        "DELETE FROM \"Esiti Generici\" WHERE IDPaziente = 2",
    };
    {
        AltraPostazione altra(db());
        for (const QString &sql : scritture) {
            QVERIFY2(altra.esegui(sql), qPrintable(altra.errore()));
            // One look after each write, so that the writes are not merged into a single
            // announcement.
            OsservatoreArchivio::istanza().controlla();
        }
    }
    // Eight writes, eight announcements: the list stayed still because it found nothing of its own
    // in them, not because it was never told.
    QCOMPARE(annunci.size(), scritture.size());
    // This program's own write elsewhere, announced once control is back.
    {
        Transazione t(db());
        QString errore;
        QSqlQuery q(db());
        QVERIFY2(t.inizia(&errore) && q.exec("UPDATE Anagrafica SET Nome = 'Anna Maria' WHERE IDPaziente = 2")
                     && t.conferma(&errore),
                 qPrintable(errore));
    }
    QCoreApplication::processEvents();
    QCOMPARE(annunci.size(), scritture.size() + 1);
    // Still the count taken at the start, after nine announcements.
    QCOMPARE(f->Letture(), letture);
    QCOMPARE(righe(f), prima);
    // Pointers are compared because a rebuilt tree with equal text would pass the check on the
    // rows.
    QCOMPARE(f->tvEsiti->currentItem(), corrente);
    QCOMPARE(f->tvEsiti->topLevelItem(0), chiuso);
    QVERIFY(!chiuso->isExpanded());
}

// Each row gives the statements to run elsewhere and the complete tree expected afterwards. The
// expected lists start from the four rows shown by init and replace only what the write changes.
void TestFrmEsami::cambiatiAltrove_data()
{
    // Written by this program before the list opens.
    QTest::addColumn<QString>("prima");
    // The names in braces are replaced in cambiatiAltrove, because this slot runs before init has
    // created the outcomes and their ids.
    QTest::addColumn<QStringList>("scritture");
    QTest::addColumn<bool>("referto");
    QTest::addColumn<QStringList>("attese");
    // The rows stay the same items, written again where they are.
    QTest::addColumn<bool>("alloStessoPosto");
    // The group closed by the user stays closed.
    QTest::addColumn<bool>("chiuso");
    const QString visita = "05/03/2021: Visita cardiologica=Non inserito";
    const QString ecgSenzaData = "05/03/2021: Elettrocardiogramma=Non inserito";
    const QString glicemia = "10/01/2020: Glicemia=200 mg/dL!";
    const QString ecg = "10/01/2020: Elettrocardiogramma=un esito MM inserito";
    QTest::newRow("valore") << "" << QStringList{"UPDATE \"Esiti Laboratorio\" SET ValoreNumerico = 90 WHERE IDEsitoGen = {glicemia}"}
                            << false << QStringList{visita, ecgSenzaData, "10/01/2020: Glicemia=90 mg/dL", ecg} << true
                            << true;
    // The picture stays in the archive, but "Normale" takes precedence over the picture count.
    QTest::newRow("segnato normale")
        << "" << QStringList{"UPDATE \"Esiti Generici\" SET EsitoNormale = 1 WHERE IDEsitoGen = {ecg}"} << false
        << QStringList{visita, ecgSenzaData, glicemia, "10/01/2020: Elettrocardiogramma=Normale"} << true << true;
    QTest::newRow("immagine tolta")
        << "" << QStringList{"DELETE FROM \"Esiti Multimediali\" WHERE IDEsitoGen = {ecg}"} << false
        << QStringList{visita, ecgSenzaData, glicemia, "10/01/2020: Elettrocardiogramma=Non inserito"} << true << true;
    // Its rows unchanged: the look comes from another of its writes.
    QTest::newRow("referto scritto")
        << "" << QStringList{"INSERT INTO Scadenze (IDPaziente, Data, Descrizione) VALUES (1, '2024-01-01', 'Visita')"}
        << true
        << QStringList{"05/03/2021: Visita cardiologica=Referto inserito", ecgSenzaData, glicemia, ecg} << true << true;
    // Dated 08/03, the new outcome goes before the one of 06/03 at the top of its visit. The last
    // column still asks for the group to stay closed although it gains a row.
    QTest::newRow("esito aggiunto")
        << "" << QStringList{"INSERT INTO \"Esiti Generici\" (IDRichiesta, CodicePrestazione, DataEsito, IDPaziente, IDVisita)"
                       " VALUES (0, 90001, '2021-03-08', 1, 2)",
                       "INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico)"
                       " SELECT MAX(IDEsitoGen), 90001, 95 FROM \"Esiti Generici\""}
        << false << QStringList{"05/03/2021: Glicemia=95 mg/dL", visita, ecgSenzaData, glicemia, ecg} << false << true;
    // The undated electrocardiogram remains in visit 2, so the closed group survives the deletion.
    QTest::newRow("esito eliminato")
        << "" << QStringList{"DELETE FROM \"Esiti Generici\" WHERE IDEsitoGen = {visita}"} << false
        << QStringList{ecgSenzaData, glicemia, ecg} << false << true;
    // The changed visit is the one whose group the test closes. Under its new date, 04/03/2021,
    // the group is expected open, unlike in the other rows.
    QTest::newRow("data della visita")
        << "" << QStringList{"UPDATE Visite SET DataVisita = '2021-03-04' WHERE IDVisita = 2"} << false
        << QStringList{"04/03/2021: Visita cardiologica=Non inserito", "04/03/2021: Elettrocardiogramma=Non inserito",
                       glicemia, ecg}
        << false << false;
    // The value is still 200, but with the maximum raised from 110 to 250 it is no longer out of
    // range and loses its red mark.
    QTest::newRow("intervallo di riferimento")
        << "" << QStringList{"UPDATE \"Valori di Riferimento\" SET ValoreMax = 250 WHERE CodicePrestazione = 90001"} << false
        << QStringList{visita, ecgSenzaData, "10/01/2020: Glicemia=200 mg/dL", ecg} << false << true;
    QTest::newRow("nome dell'esame")
        << "" << QStringList{"UPDATE Prestazioni SET Descrizione = 'Glucosio' WHERE CodicePrestazione = 90001"} << false
        << QStringList{visita, ecgSenzaData, "10/01/2020: Glucosio=200 mg/dL!", ecg} << false << true;
    // The range is first limited to men, so the value starts out red. Changing the worker's sex
    // leaves no range that applies, and the mark disappears without any write to the outcome.
    QTest::newRow("sesso del lavoratore")
        << "UPDATE \"Valori di Riferimento\" SET Sesso = 'M' WHERE CodicePrestazione = 90001"
        << QStringList{"UPDATE Anagrafica SET Maschio = 0 WHERE IDPaziente = 1"} << false << QStringList{visita, ecgSenzaData, "10/01/2020: Glicemia=200 mg/dL", ecg} << false << true;
}

// Another workstation changes what the list shows of this worker: one look
// of the archive's observer shows it, with one read of the list; the
// current row stays.
void TestFrmEsami::cambiatiAltrove()
{
    QFETCH(QString, prima);
    QFETCH(QStringList, scritture);
    QFETCH(bool, referto);
    QFETCH(QStringList, attese);
    QFETCH(bool, alloStessoPosto);
    QFETCH(bool, chiuso);
    // Runs before the window opens, so the list's first read already includes it and it does not
    // count as a change.
    if (!prima.isEmpty())
        esegui(prima);
    auto *f = apri();
    QVERIFY(f->SelezionaEsito(m_glicemia));
    QTreeWidgetItem *corrente = f->tvEsiti->currentItem();
    f->tvEsiti->topLevelItem(0)->setExpanded(false);
    const int letture = f->Letture();
    // The baseline for the observer: the single look further down then covers exactly the writes
    // that follow.
    OsservatoreArchivio::istanza().controlla();
    {
        // As its outcome editor saves: the rows, then the report's file.
        AltraPostazione altra(db());
        // Taken by value, because replace changes the string in place.
        for (QString sql : scritture) {
            sql.replace("{glicemia}", QString::number(m_glicemia))
                .replace("{ecg}", QString::number(m_ecg))
                .replace("{visita}", QString::number(m_visita));
            QVERIFY2(altra.esegui(sql), qPrintable(altra.errore()));
        }
        // The file follows the rows and comes before the look, so that the read caused by the row
        // change also finds the report. It is named after the worker and the outcome.
        if (referto)
            QVERIFY(ScriviFile(QDir(CartellaRefertiTestuali()).filePath(QString("1_%1.rvf").arg(m_visita)), "x"));
    }
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(righe(f), attese);
    // One read however many statements were run: "esito aggiunto" makes two writes and still adds
    // 1.
    QCOMPARE(f->Letture(), letture + 1);
    QCOMPARE(f->IDEsitoCorrente(), m_glicemia);
    // Checked only where the rows must remain the same items. Where the flag is false, nothing is
    // claimed about whether they were replaced.
    if (alloStessoPosto)
        QCOMPARE(f->tvEsiti->currentItem(), corrente);
    QCOMPARE(!f->tvEsiti->topLevelItem(0)->isExpanded(), chiuso);
    // Looked at again, nothing more to read.
    OsservatoreArchivio::istanza().controlla();
    // Signals a write although nothing has changed since the last look. Once it has been delivered
    // the read count must be the same, so an announcement alone does not make the list read again.
    OsservatoreArchivio::istanza().segnalaScrittura();
    QCoreApplication::processEvents();
    QCOMPARE(f->Letture(), letture + 1);
}

QTEST_MAIN(TestFrmEsami)
#include "tst_frmesami.moc"
