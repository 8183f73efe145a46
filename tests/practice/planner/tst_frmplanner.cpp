/*
 * Drives the planner window against a real archive and checks three things after each gesture:
 * what the view shows, what the Appuntamenti table holds and which messages the user got. Each
 * test starts from the archive, clock, scripted messages and recording editor that init sets up.
 * It inserts its rows with SQL and, where needed, writes the ini, and only then builds
 * TfrmPlanner, which reads both while it is constructed. Mouse gestures are aimed at rectangles
 * taken from the view's own model, after the view has been given a known size. Changes by others
 * come from a second workstation or a second program on the same archive.
 */
#include "core/archivi/OsservatoreArchivio.h"
#include "core/archivi/Transazione.h"
#include "practice/planner/FrmPlanner.h"
#include "core/archivi/DatiStile.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/FrmPreview.h"
#include "core/stampa/ReportWriter.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/planner/AperturaPlanner.h"
#include "practice/planner/Appuntamenti.h"
#include "practice/planner/FrmPlannerSettings.h"
#include "practice/planner/FrmModificaAppuntamento.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/archivi/Postazioni.h"
#include "practice/planner/VistaPlanner.h"
#include "practice/CollegamentiStudio.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

// "Gestione Appuntamenti" on a real archive: the first opening, the view
// state kept in the ini, the resources shown, what it reads, the editor
// reached by double click, moving with the alarm, deleting, blinking,
// reloading from the reminders and the printout.
class TestFrmPlanner : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after each test, and around each data row as well, so
    // no row sees the archive or messages of the row before it.
    void init();
    void cleanup();
    void primaApertura();
    void chiusuraScriveLoStato();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there; the two names must change together.
    void primoGiorno_data();
    void primoGiorno();
    void mascheraZeroMostraLaPrima();
    void ultimaSpuntaResta();
    void leggeSoloIlPeriodoMostrato();
    void doppioClicSuCellaLibera();
    void doppioClicSuAppuntamento();
    void trascinaPortaLAvviso();
    void allungaDalBordoInferiore();
    void cursoreSulBordoInferiore();
    void trascinaCambiatoAltrove_data();
    void trascinaCambiatoAltrove();
    void eliminaChiedeConferma();
    void eliminaCambiatoAltrove();
    void mostraCioCheScriveUnAltraPostazione();
    void nuovoInCompilazioneSuUnAltroProgramma();
    void lampeggianoSoloIFlash();
    void ricaricaDaiPromemoria();
    void impostazioniRiapplicate();
    void apertoDaiPromemoria();
    void stampaInPdf();
    void stampaApreLAnteprima();
    void stampaIntestazioniNellaColonna_data();
    void stampaIntestazioniNellaColonna();

private:
    // The connection belongs to frmDatiStile, so it can be used only between the apriArchivio of
    // init and the delete in cleanup.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    // Runs one SQL statement for the test's preparation. A failure is recorded together with the
    // database error and the statement, but the QVERIFY2 inside returns from this helper only.
    void esegui(const QString &sql);
    // First column of the first row. A query that fails and one that finds no row both give an
    // invalid QVariant, which reads as 0 through toInt and as empty through toString.
    QVariant valore(const QString &sql);
    // Every column of the appointment; empty when there is none.
    QVariantMap riga(qint64 id);
    // The user drags from presa to rilascio with the left button.
    static void trascina(QWidget *w, const QPointF &presa, const QPointF &rilascio);
    // Path of the planner's ini. What a test writes there must be in place before TfrmPlanner is
    // built, since the constructor already shows its effect.
    QString ini() const;
    // A hidden widget gets its resize event only when shown: the layout is
    // recomputed at once here.
    static void dimensiona(TfrmPlanner &f, const QSize &dimensione);
    // Sends one mouse event straight to the widget, which works on a planner never shown. pulsante
    // is the button that caused the event and premuti those held after it: left and left for a
    // press, none and left for a move, left and none for a release.
    void mouse(QWidget *w, QEvent::Type tipo, const QPointF &punto, Qt::MouseButton pulsante, Qt::MouseButtons premuti);
    // Rebuilt for each test; it is declared first and cleanup resets it last, because the data
    // module works on the archive it opened.
    std::unique_ptr<AmbienteTest> m_amb;
    // Stands in for the message boxes: answers are queued with accoda before the action that asks,
    // and the texts shown can be read afterwards.
    std::unique_ptr<MessaggiScriptati> m_msg;
    // The requests the planner made to the appointment editor, in order; init's recorder fills it
    // in place of a dialog.
    QList<RichiestaAppuntamento> m_richieste;
};

// Order matters: the archive is opened first, because db() and the planners need frmDatiStile.
// Should a check here fail, Qt Test skips the test itself and still calls cleanup.
void TestFrmPlanner::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // Monday 15 March 2027.
    ImpostaOrologio(QDateTime(QDate(2027, 3, 15), QTime(8, 0)));
    // The test object lives for the whole run, so requests recorded by the previous test would
    // otherwise be counted in this one.
    m_richieste.clear();
    // Takes the place of the real editor: it only records what the planner asked for, so a double
    // click opens no dialog that would block the test.
    RegistraEditorAppuntamento([this](const RichiestaAppuntamento &r, QWidget *, qint64 *id) {
        m_richieste << r;
        // The caller may pass no id. 0 and false together tell it that nothing was saved.
        if (id)
            *id = 0;
        return false;
    });
}

// Undoes init in reverse. The editor callback and the clock are global to the program, so they are
// put back first; then the data module goes, and last the environment it worked on.
void TestFrmPlanner::cleanup()
{
    RegistraEditorAppuntamento({});
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // The data module is a global pointer: it is set to null after the delete so that nothing
    // later reaches the destroyed object, and it goes before the environment holding its archive.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmPlanner::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + "\n" + sql));
}

QVariant TestFrmPlanner::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// Reads the row whole, keyed by column name, so that two states of an appointment can be compared
// in one go, columns the planner does not show included.
QVariantMap TestFrmPlanner::riga(qint64 id)
{
    QSqlQuery q(db());
    q.prepare("SELECT * FROM Appuntamenti WHERE IDAppuntamento = ?");
    q.addBindValue(id);
    QVariantMap r;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r.insert(q.record().fieldName(i), q.value(i));
    return r;
}

// Goes through QTest rather than mouse(): a press, a move to the halfway point, a move to the end
// and a release. The intermediate step makes it a movement rather than a jump, and the points are
// rounded to whole pixels.
void TestFrmPlanner::trascina(QWidget *w, const QPointF &presa, const QPointF &rilascio)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, presa.toPoint());
    QTest::mouseMove(w, ((presa + rilascio) / 2).toPoint());
    QTest::mouseMove(w, rilascio.toPoint());
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, rilascio.toPoint());
}

QString TestFrmPlanner::ini() const
{
    return ImpostazioniPlanner::percorso();
}

// Setting the view's own parameters again changes none of them but makes it lay out for the new
// size. Tests count on round numbers: a width of 856 leaves 800 for the columns (five of 160, four
// of 200) and a height of 482 gives 21 slots of 20.
void TestFrmPlanner::dimensiona(TfrmPlanner &f, const QSize &dimensione)
{
    f.vista()->resize(dimensione);
    f.vista()->impostaParametri(f.vista()->parametri());
}

// The global position is derived from the local one, so the two agree. sendEvent delivers at once,
// and its effects can be checked on the next line.
void TestFrmPlanner::mouse(QWidget *w, QEvent::Type tipo, const QPointF &punto, Qt::MouseButton pulsante,
                           Qt::MouseButtons premuti)
{
    QMouseEvent e(tipo, punto, w->mapToGlobal(punto), pulsante, premuti, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// With the resource table empty, building the planner must create one resource itself, tied to the
// physician with the lowest id, and show it checked.
void TestFrmPlanner::primaApertura()
{
    // Emptied before the planner is built: the resource is created by the constructor, and only
    // when it finds none.
    esegui("DELETE FROM RisorseAppuntamenti");
    const int primoMedico = valore("SELECT MIN(IDMedico) FROM Medici").toInt();
    TfrmPlanner f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Gestione Appuntamenti"));
    QCOMPARE(valore("SELECT COUNT(*) FROM RisorseAppuntamenti").toInt(), 1);
    QCOMPARE(valore("SELECT Nome FROM RisorseAppuntamenti").toString(), QStringLiteral("Studio 1"));
    QCOMPARE(valore("SELECT IDMedicoAssociato FROM RisorseAppuntamenti").toInt(), primoMedico);
    QCOMPARE(f.elencoRisorse()->count(), 1);
    QCOMPARE(f.elencoRisorse()->item(0)->checkState(), Qt::Checked);
    // No ini yet: five days from today, one column each.
    QCOMPARE(f.vista()->modello().colonne().size(), 5);
    QCOMPARE(f.vista()->modello().colonne().first().giorno, QDate(2027, 3, 15));
    QVERIFY(f.azioneGiorni(5)->isChecked());
    // Half hour slots from 09:00 with the closing hour included: twenty half hours up to 19:00,
    // plus the slot that starts at 19:00, make 21.
    QCOMPARE(f.vista()->modello().numeroSlot(), 21);
}

// The ini starts with a single key of the settings. After the planner closes, its own section must
// be filled and that key left as it was, with no defaults added beside it.
void TestFrmPlanner::chiusuraScriveLoStato()
{
    QVERIFY(ScriviFile(ini(), "[Orario]\nInizio=08.00\n"));
    {
        TfrmPlanner f;
        // Three days from 15 March, then one period forward. The shift is by the days shown, 15 +
        // 3 = 18, which is the first day expected in the ini.
        f.impostaGiorni(3);
        f.spostaPeriodo(1);
        f.reject();
    }
    // Opened only after the block above has closed and destroyed the planner, so it reads the
    // state left on disk. RisorseAttive is a bit mask, and 1 means the first resource alone.
    const IniFile file(ini());
    QCOMPARE(file.leggiStringa("Visualizzazione", "Numero di giorni", {}), QStringLiteral("3"));
    QCOMPARE(file.leggiStringa("Visualizzazione", "RisorseAttive", {}), QStringLiteral("1"));
    QCOMPARE(file.leggiStringa("Visualizzazione", "Primo Giorno", {}), QStringLiteral("18/03/2027"));
    // The settings are not the planner's to write.
    QCOMPARE(file.leggiStringa("Orario", "Inizio", {}), QStringLiteral("08.00"));
    // A missing key stays missing: had the planner saved the whole configuration, the default
    // closing hour would appear here.
    QVERIFY(!file.haValore("Orario", "Fine"));
}

// Today is 15 March in every row. A stored first day is kept only if today falls among the days
// shown from it; otherwise the planner starts from today.
void TestFrmPlanner::primoGiorno_data()
{
    QTest::addColumn<QByteArray>("testo");
    QTest::addColumn<QDate>("atteso");
    // Seven days from the 12th reach the 18th, so the 15th is on show and the stored day stays.
    QTest::newRow("oggi fra i giorni mostrati") << QByteArray("Primo Giorno=12/03/2027\nNumero di giorni=7\n") << QDate(2027, 3, 12);
    // Three days from the 12th end on the 14th, one short of today, so the planner starts from the
    // 15th.
    QTest::newRow("oggi oltre l'ultima colonna") << QByteArray("Primo Giorno=12/03/2027\nNumero di giorni=3\n") << QDate(2027, 3, 15);
    QTest::newRow("nel futuro") << QByteArray("Primo Giorno=16/03/2027\n") << QDate(2027, 3, 15);
    QTest::newRow("molto indietro") << QByteArray("Primo Giorno=01/01/2020\n") << QDate(2027, 3, 15);
}

// The row's text goes under the section header, and the first column of a newly built planner
// gives the day actually chosen.
void TestFrmPlanner::primoGiorno()
{
    QFETCH(QByteArray, testo);
    QVERIFY(ScriviFile(ini(), "[Visualizzazione]\n" + testo));
    TfrmPlanner f;
    QTEST(f.vista()->modello().colonne().first().giorno, "atteso");
}

// A stored mask of 0 would leave the planner without columns, so it is replaced by the first
// resource, both in the mask and in the check boxes.
void TestFrmPlanner::mascheraZeroMostraLaPrima()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A'), (11, 'Studio B')");
    QVERIFY(ScriviFile(ini(), "[Visualizzazione]\nRisorseAttive=0\nNumero di giorni=1\n"));
    TfrmPlanner f;
    // Bit 0 stands for the first resource in the list, not for its id: mask 1 shows resource 10.
    QCOMPARE(f.maschera(), 1u);
    QCOMPARE(f.risorseMostrate().size(), 1);
    QCOMPARE(f.risorseMostrate().first().idRisorsa, 10);
    QCOMPARE(f.elencoRisorse()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(f.elencoRisorse()->item(1)->checkState(), Qt::Unchecked);
}

// At least one resource must stay on show: clearing the last check mark is undone, and mask and
// columns keep their values.
void TestFrmPlanner::ultimaSpuntaResta()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A'), (11, 'Studio B')");
    QVERIFY(ScriviFile(ini(), "[Visualizzazione]\nRisorseAttive=3\nNumero di giorni=2\n"));
    TfrmPlanner f;
    // Mask 3 is 1 + 2, both resources; two resources for two days make four columns.
    QCOMPARE(f.vista()->modello().colonne().size(), 4);
    // Clearing the first leaves bit 1 alone, mask 2, and one column for each of the two days.
    f.elencoRisorse()->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(f.maschera(), 2u);
    QCOMPARE(f.vista()->modello().colonne().size(), 2);
    // This is the last mark left: the list must put it back, and the view must not lose its
    // columns in between.
    f.elencoRisorse()->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(f.elencoRisorse()->item(1)->checkState(), Qt::Checked);
    QCOMPARE(f.maschera(), 2u);
    QCOMPARE(f.vista()->modello().colonne().size(), 2);
}

// Without an ini the planner shows five days from the 15th and only the first resource. Of the
// four appointments, the one on the 22nd is out by date and the one of resource 11 by resource.
void TestFrmPlanner::leggeSoloIlPeriodoMostrato()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A'), (11, 'Studio B')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (1, '2027-03-15 10:00:00', '2027-03-15 10:30:00', 10, 'Lunedì'),"
           " (2, '2027-03-19 10:00:00', '2027-03-19 10:30:00', 10, 'Venerdì'),"
           " (3, '2027-03-22 10:00:00', '2027-03-22 10:30:00', 10, 'Lunedì dopo'),"
           " (4, '2027-03-16 10:00:00', '2027-03-16 10:30:00', 11, 'Altra risorsa')");
    TfrmPlanner f;
    QList<qint64> id;
    for (const AppuntamentoPlanner &a : f.vista()->appuntamenti())
        id << a.idAppuntamento;
    // The view's list is checked, not the drawing: what lies outside the period is not even
    // loaded. The 19th, last of the five days, is included.
    QCOMPARE(id, (QList<qint64>{1, 2}));
    // One period forward goes from 15-19 to 20-24 March, which takes in the 22nd and drops the
    // other two.
    f.spostaPeriodo(1);
    QCOMPARE(f.vista()->appuntamenti().size(), 1);
    QCOMPARE(f.vista()->appuntamenti().first().idAppuntamento, qint64(3));
}

// A double click on an empty cell asks the editor for a new appointment: id 0, the column's
// resource and day, and an end one slot after the start.
void TestFrmPlanner::doppioClicSuCellaLibera()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    TfrmPlanner f;
    // 42 + 420 + 20 = 482, the height the other tests write as a number: 420 are the 21 slots of
    // 20 pixels.
    dimensiona(f, QSize(856, 42 + 21 * 20 + 20));
    // Columns and slots count from 0: column 1 is the 16th, and slot 3 is three half hours after
    // 09:00, that is 10:30.
    const ModelloPlanner &m = f.vista()->modello();
    // The 10:30 slot of Tuesday.
    const QPointF punto = m.rettangoloCella(1, 3).center();
    // A real double click arrives as press, release and double click, so the first click is played
    // too: it must not produce a request of its own, and the count below stays at one.
    mouse(f.vista(), QEvent::MouseButtonPress, punto, Qt::LeftButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseButtonRelease, punto, Qt::LeftButton, Qt::NoButton);
    mouse(f.vista(), QEvent::MouseButtonDblClick, punto, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_richieste.size(), 1);
    QCOMPARE(m_richieste.first().idAppuntamento, qint64(0));
    QCOMPARE(m_richieste.first().idRisorsa, 10);
    QCOMPARE(m_richieste.first().inizio, QDateTime(QDate(2027, 3, 16), QTime(10, 30)));
    QCOMPARE(m_richieste.first().fine, QDateTime(QDate(2027, 3, 16), QTime(11, 0)));
}

// On an appointment the same gesture asks for the existing one by its id rather than for a new
// one.
void TestFrmPlanner::doppioClicSuAppuntamento()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (7, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Rossi Mario')");
    TfrmPlanner f;
    dimensiona(f, QSize(856, 482));
    // One appointment within one day and one column is drawn as a single piece, so pezzi().first()
    // is surely the one to aim at.
    QCOMPARE(f.vista()->pezzi().size(), 1);
    const QPointF punto = f.vista()->pezzi().first().rettangolo.center();
    mouse(f.vista(), QEvent::MouseButtonDblClick, punto, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_richieste.size(), 1);
    QCOMPARE(m_richieste.first().idAppuntamento, qint64(7));
}

// Moving an appointment shifts start, end and alarm together: the alarm half an hour before 10:00
// must still be half an hour before the new 11:00.
void TestFrmPlanner::trascinaPortaLAvviso()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A'), (11, 'Studio B')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo, Promemoria, AvvertiInData) VALUES"
           " (7, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Rossi Mario', 1, '2027-03-15 09:30:00')");
    // With both resources on and the days as outer group, the columns are 15th/10, 15th/11,
    // 16th/10 and 16th/11. The same resource on the next day is therefore two columns, 400 pixels,
    // to the right.
    QVERIFY(ScriviFile(ini(), "[Visualizzazione]\nRisorseAttive=3\nNumero di giorni=2\n"));
    TfrmPlanner f;
    dimensiona(f, QSize(856, 482));   // four columns of 200, slots of 20
    QCOMPARE(f.vista()->pezzi().size(), 1);
    const QPointF presa = f.vista()->pezzi().first().rettangolo.center();
    // Next day (two columns right), same resource, one hour later.
    const QPointF rilascio = presa + QPointF(400, 40);
    // The events are sent one by one with the left button held during the moves, since the button
    // state is what tells a drag from a plain passage of the mouse.
    mouse(f.vista(), QEvent::MouseButtonPress, presa, Qt::LeftButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseMove, presa + QPointF(200, 20), Qt::NoButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseMove, rilascio, Qt::NoButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseButtonRelease, rilascio, Qt::LeftButton, Qt::NoButton);
    // 40 pixels are two slots of half an hour: 10:00 becomes 11:00 and the one hour length is
    // kept. The table holds one appointment, so no WHERE is needed.
    QCOMPARE(valore("SELECT Inizio FROM Appuntamenti").toString(), QStringLiteral("2027-03-16 11:00:00"));
    QCOMPARE(valore("SELECT Fine FROM Appuntamenti").toString(), QStringLiteral("2027-03-16 12:00:00"));
    QCOMPARE(valore("SELECT IDRisorsa FROM Appuntamenti").toInt(), 10);
    QCOMPARE(valore("SELECT AvvertiInData FROM Appuntamenti").toString(), QStringLiteral("2027-03-16 10:30:00"));
    // The planner shows it where it went.
    QCOMPARE(f.vista()->appuntamenti().first().inizio, QDateTime(QDate(2027, 3, 16), QTime(11, 0)));
    // A drag that goes through is silent; messages are for the refused ones.
    QVERIFY(m_msg->mostrati().isEmpty());
}

// Grabbed near its bottom edge, an appointment changes only its end. Start and alarm stay, because
// the alarm refers to the start, which has not moved.
void TestFrmPlanner::allungaDalBordoInferiore()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo, Promemoria, AvvertiInData) VALUES"
           " (7, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Rossi Mario', 1, '2027-03-15 09:30:00')");
    TfrmPlanner f;
    dimensiona(f, QSize(856, 482));
    const QRectF r = f.vista()->pezzi().first().rettangolo;
    // Two pixels above the bottom falls in the band that stretches; from the centre the same
    // gesture would move the appointment.
    const QPointF presa(r.center().x(), r.bottom() - 2);
    mouse(f.vista(), QEvent::MouseButtonPress, presa, Qt::LeftButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseMove, presa + QPointF(0, 40), Qt::NoButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseButtonRelease, presa + QPointF(0, 40), Qt::LeftButton, Qt::NoButton);
    // One string holds the three columns: 40 pixels are two slots, so only the end changes, from
    // 11:00 to 12:00.
    QCOMPARE(valore("SELECT Inizio || ' ' || Fine || ' ' || AvvertiInData FROM Appuntamenti").toString(),
             QStringLiteral("2027-03-15 10:00:00 2027-03-15 12:00:00 2027-03-15 09:30:00"));
}

// The user runs the mouse over an appointment: the vertical arrows show
// over the band that stretches it, and only there.
void TestFrmPlanner::cursoreSulBordoInferiore()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (7, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Rossi Mario')");
    TfrmPlanner f;
    // This test needs the window really shown: the cursor follows mouse moves without a button
    // pressed, and the layout is the one of the window's own size, not of a fixed one.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    VistaPlanner *v = f.vista();
    QCOMPARE(v->pezzi().size(), 1);
    const QRectF r = v->pezzi().first().rettangolo;
    // The piece must be taller than the 7 pixels probed from its bottom and the centre must stay
    // clear of the band, or the points below would not tell the two zones apart.
    QVERIFY(r.height() > 20);
    // The path enters and leaves the band more than once, so a cursor that is set but not put back
    // is caught. 1 and 3 pixels from the bottom are inside the band, 7 are outside.
    const struct {
        QPointF punto;
        Qt::CursorShape forma;
    } percorso[] = {
        {r.center(), Qt::ArrowCursor},
        {QPointF(r.center().x(), r.bottom() - 1), Qt::SizeVerCursor},
        {QPointF(r.left() + 3, r.bottom() - 3), Qt::SizeVerCursor},
        {QPointF(r.center().x(), r.bottom() - 7), Qt::ArrowCursor},
        {QPointF(r.center().x(), r.bottom() + 12), Qt::ArrowCursor},   // the free cell below
        {QPointF(r.center().x(), r.bottom() - 2), Qt::SizeVerCursor},
        {QPointF(r.right() + 30, r.bottom() - 2), Qt::ArrowCursor},    // beside it, at the same height
    };
    for (const auto &passo : percorso) {
        QTest::mouseMove(v, passo.punto.toPoint());
        // QVERIFY2 instead of QCOMPARE, so that a failure tells which point of the path it was and
        // which shape was found there.
        QVERIFY2(v->cursor().shape() == passo.forma,
                 qPrintable(QStringLiteral("(%1, %2): %3").arg(passo.punto.x()).arg(passo.punto.y()).arg(v->cursor().shape())));
    }
    // Grabbed there, the edge keeps the arrows while it is dragged, and the
    // appointment is stretched.
    const QPoint presa(int(r.center().x()), int(r.bottom()) - 2);
    // Two slots, whatever their height in this window, are one hour: the end goes from 11:00 to
    // 12:00.
    const QPoint rilascio = presa + QPoint(0, int(2 * v->modello().altezzaSlot()));
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, presa);
    QTest::mouseMove(v, rilascio);
    QCOMPARE(v->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, rilascio);
    QCOMPARE(valore("SELECT Fine FROM Appuntamenti").toString(), QStringLiteral("2027-03-15 12:00:00"));
}

// Crosses the two gestures with what the other workstation did. The postponed alarm leaves start
// and end alone, so that row shows that the comparison covers more than the times on display.
void TestFrmPlanner::trascinaCambiatoAltrove_data()
{
    QTest::addColumn<bool>("allunga");
    QTest::addColumn<QString>("altrove");
    QTest::newRow("spostato, e l'altra postazione lo aveva spostato")
        << false << "UPDATE Appuntamenti SET Inizio = '2027-03-15 14:00:00', Fine = '2027-03-15 15:00:00'";
    QTest::newRow("spostato, e l'altra postazione lo aveva eliminato") << false << "DELETE FROM Appuntamenti";
    QTest::newRow("allungato, e l'altra postazione ne aveva posposto l'avviso")
        << true << "UPDATE Appuntamenti SET Promemoria = 0, AvvertiInDataPosposta = '2027-03-15 09:45:00'";
    QTest::newRow("allungato, e l'altra postazione lo aveva eliminato") << true << "DELETE FROM Appuntamenti";
}

// Another workstation changed or deleted the appointment after this planner
// read it: the drag writes nothing, the user is told, and the planner shows
// the row as it is now, from where the next drag goes through.
void TestFrmPlanner::trascinaCambiatoAltrove()
{
    QFETCH(bool, allunga);
    QFETCH(QString, altrove);
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo, Promemoria, AvvertiInData) VALUES"
           " (7, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Rossi Mario', 1, '2027-03-15 09:30:00')");
    TfrmPlanner f;
    dimensiona(f, QSize(856, 482));   // five columns of 160, slots of 20
    // Repeats the gesture of the row from wherever the piece is now: a stretch takes it 2 pixels
    // above the bottom, a move at the centre. The rectangle is read at each call because the
    // second drag starts from a reloaded view.
    const auto gesto = [&](QPointF *presa) {
        const QRectF r = f.vista()->pezzi().first().rettangolo;
        *presa = allunga ? QPointF(r.center().x(), r.bottom() - 2) : r.center();
        trascina(f.vista(), *presa, *presa + QPointF(0, 40));
    };
    QCOMPARE(f.vista()->pezzi().size(), 1);

    // Opened after the planner has read the archive, so the planner still holds the old row when
    // the drag begins.
    AltraPostazione altra(db());
    QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    // The row as the other workstation left it, or an empty map if deleted; the refused drag must
    // leave exactly this.
    const QVariantMap comeAltrove = riga(7);
    QPointF presa;
    gesto(&presa);
    QCOMPARE(m_msg->testi(), QStringList{Appuntamenti::messaggioCambiatoAltrove(QStringLiteral("Rossi Mario"))});
    QVERIFY(m_msg->testi().first().startsWith(QStringLiteral("Impossibile modificare l'appuntamento «Rossi Mario»")));
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    // The whole row is compared, so a drag that wrote even one column would show up.
    QCOMPARE(riga(7), comeAltrove);
    // For a deleted appointment the view must have dropped it, and there is nothing left to drag
    // again.
    if (comeAltrove.isEmpty()) {
        QVERIFY(f.vista()->appuntamenti().isEmpty());
        return;
    }
    const AppuntamentoPlanner &mostrato = f.vista()->appuntamenti().first();
    QCOMPARE(mostrato.inizio, LeggiDataOraSql(comeAltrove.value("Inizio")));
    // letta holds the row as last read from the archive, against which later writes are compared.
    // It must carry the other workstation's alarm too, or the next drag would be refused again.
    QCOMPARE(mostrato.letta.valore("AvvertiInDataPosposta"), comeAltrove.value("AvvertiInDataPosposta"));

    // A move and a stretch both add the two slots to the end, so one formula serves both: 15:00
    // becomes 16:00 for the moved appointment, 11:00 becomes 12:00 for the one with the postponed
    // alarm.
    const QString fineAttesa = TestoDataOraSql(LeggiDataOraSql(comeAltrove.value("Fine")).addSecs(3600));
    gesto(&presa);
    // Still the single message of the first attempt: the second drag was accepted.
    QCOMPARE(m_msg->testi().size(), 1);
    QCOMPARE(riga(7).value("Fine").toString(), fineAttesa);
}

// Deletion is available only with an appointment selected and happens only on a yes. Both answers
// are tried on the same planner, so a no must leave the selection fit for a second attempt.
void TestFrmPlanner::eliminaChiedeConferma()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (7, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Rossi Mario')");
    TfrmPlanner f;
    dimensiona(f, QSize(856, 482));
    QVERIFY(!f.azioneElimina()->isEnabled());
    const QPointF punto = f.vista()->pezzi().first().rettangolo.center();
    mouse(f.vista(), QEvent::MouseButtonPress, punto, Qt::LeftButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseButtonRelease, punto, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(f.vista()->selezionato(), qint64(7));
    QVERIFY(f.azioneElimina()->isEnabled());

    // The answer has to be queued before trigger, which shows the question and goes on with the
    // reply within the same call.
    m_msg->accoda(mrNo);
    f.azioneElimina()->trigger();
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare l'appuntamento selezionato ?"});
    QCOMPARE(valore("SELECT COUNT(*) FROM Appuntamenti").toInt(), 1);

    m_msg->accoda(mrYes);
    f.azioneElimina()->trigger();
    QCOMPARE(valore("SELECT COUNT(*) FROM Appuntamenti").toInt(), 0);
    QVERIFY(f.vista()->appuntamenti().isEmpty());
    // With the appointment gone the selection is gone too, and the action goes back to disabled.
    QVERIFY(!f.azioneElimina()->isEnabled());
}

// "Elimina" on an appointment another workstation changed since the planner
// read it deletes nothing; the planner then shows it as it is.
void TestFrmPlanner::eliminaCambiatoAltrove()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (7, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Rossi Mario')");
    TfrmPlanner f;
    dimensiona(f, QSize(856, 482));
    const QPoint punto = f.vista()->pezzi().first().rettangolo.center().toPoint();
    QTest::mouseClick(f.vista(), Qt::LeftButton, Qt::NoModifier, punto);
    QCOMPARE(f.vista()->selezionato(), qint64(7));
    // The change comes after the selection and before the deletion, and touches only Testo, a
    // column the times and title on show do not reveal.
    AltraPostazione altra(db());
    QVERIFY2(altra.esegui("UPDATE Appuntamenti SET Testo = 'portare gli esami'"), qPrintable(altra.errore()));
    // The user does confirm: the refusal comes from the comparison with the archive, after the
    // question.
    m_msg->accoda(mrYes);
    f.azioneElimina()->trigger();
    // The expected text is built by the program's own function from a row that carries only its
    // description, so the test follows changes of wording.
    RigaLetta letta;
    letta.descrizione = QStringLiteral("l'appuntamento «Rossi Mario»");
    QCOMPARE(m_msg->testi(), (QStringList{"Vuoi eliminare l'appuntamento selezionato ?", MessaggioEliminazioneAltrove(letta)}));
    QCOMPARE(riga(7).value("Testo").toString(), QStringLiteral("portare gli esami"));
    QCOMPARE(f.vista()->appuntamenti().first().testo, QStringLiteral("portare gli esami"));
}

// The secretary's planner is open on Monday; the physician books 11:00 on
// his workstation. Her planner shows it at the next look at the archive,
// her selection kept; what she writes herself shows as well.
void TestFrmPlanner::mostraCioCheScriveUnAltraPostazione()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (7, '2027-03-15 09:00:00', '2027-03-15 10:00:00', 10, 'Rossi Mario')");
    TfrmPlanner f;
    f.show();
    dimensiona(f, QSize(856, 482));
    QTest::mouseClick(f.vista(), Qt::LeftButton, Qt::NoModifier, f.vista()->pezzi().first().rettangolo.center().toPoint());
    QCOMPARE(f.vista()->selezionato(), qint64(7));
    // A look at an archive nobody has changed must leave the list as it is. The observer is called
    // by hand, so the test waits for no timer.
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(f.vista()->appuntamenti().size(), 1);

    AltraPostazione medico(db());
    QVERIFY2(medico.esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
                           " (8, '2027-03-15 11:00:00', '2027-03-15 12:00:00', 10, 'Bianchi Anna')"),
             qPrintable(medico.errore()));
    // Nothing is notified by the other workstation: the planner learns of the new row at this
    // look.
    OsservatoreArchivio::istanza().controlla();
    QStringList titoli;
    for (const AppuntamentoPlanner &a : f.vista()->appuntamenti())
        titoli << a.titolo;
    QCOMPARE(titoli, (QStringList{"Rossi Mario", "Bianchi Anna"}));
    // Reloading rebuilds the list and the pieces, so the selection has to be found again by id.
    QCOMPARE(f.vista()->selezionato(), qint64(7));
    QCOMPARE(f.vista()->pezzi().size(), 2);

    // Deleted there: gone here, the selection with it.
    QVERIFY2(medico.esegui("DELETE FROM Appuntamenti WHERE IDAppuntamento = 7"), qPrintable(medico.errore()));
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(f.vista()->appuntamenti().size(), 1);
    QCOMPARE(f.vista()->selezionato(), qint64(0));

    // Written by this program through another window: told once control
    // returns to the event loop.
    {
        // The block ends the transaction's life before the checks; the notice depends on conferma,
        // that is on a committed write.
        Transazione t(db());
        QString errore;
        QVERIFY2(t.inizia(&errore), qPrintable(errore));
        QSqlQuery q(db());
        QVERIFY(q.exec("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
                       " (9, '2027-03-16 09:00:00', '2027-03-16 10:00:00', 10, 'Verdi Luca')"));
        QVERIFY2(t.conferma(&errore), qPrintable(errore));
    }
    // Still the old list: the notice is deferred, and only processEvents delivers it. Reading the
    // new row here would mean a reload inside the writer's own call.
    QCOMPARE(f.vista()->appuntamenti().size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(f.vista()->appuntamenti().size(), 2);
}

// Two copies of the program on one archive: A books Monday 10:00 while B's
// planner is open on that week. B does not show the slot being typed, so
// it neither opens, moves nor deletes it (a double click there asks for a
// new appointment of its own), its search does not find it, and a deletion
// asked all the same is refused; A confirms, and B's planner shows the
// appointment at its next look. A slot A gives up goes; one A's program
// leaves behind when it dies is removed at the next start.
void TestFrmPlanner::nuovoInCompilazioneSuUnAltroProgramma()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    // Declared before the editors that work on its connection: locals are destroyed in reverse
    // order, so the editors go first.
    AltroProgramma a;
    QVERIFY2(a.aperto(), qPrintable(a.errore()));
    // Builds an editor as the other program would. comeA lasts until the lambda returns, so the
    // constructor, which already writes the row for the slot, runs under the other program's
    // identity.
    const auto nuovoInA = [&a](QTime ora) {
        ComeAltroProgramma comeA(a);
        RichiestaAppuntamento r;
        r.idRisorsa = 10;
        r.inizio = QDateTime(QDate(2027, 3, 15), ora);
        r.fine = r.inizio.addSecs(30 * 60);
        return std::make_unique<TfrmModificaAppuntamento>(r, a.dati().cnCartellaClinica());
    };
    auto editor = nuovoInA(QTime(10, 0));
    QVERIFY(editor->Aperto());
    const qint64 id = editor->IDAppuntamento();
    // The row exists from the moment the editor opens, marked as unconfirmed. The mark ends with
    // the presence id of the program that is writing it, by which the others tell whose it is.
    QVERIFY(riga(id).value("DaConfermare").toString().endsWith(QStringLiteral(" #") + a.dati().IdPresenza()));

    TfrmPlanner f;
    f.show();
    dimensiona(f, QSize(856, 42 + 21 * 20 + 20));
    OsservatoreArchivio::istanza().controlla();
    QVERIFY(f.vista()->appuntamenti().isEmpty());
    // Column 0 and slot 2 are the 15th at 10:00, exactly the slot under compilation in the other
    // program.
    const QPointF punto = f.vista()->modello().rettangoloCella(0, 2).center();
    mouse(f.vista(), QEvent::MouseButtonPress, punto, Qt::LeftButton, Qt::LeftButton);
    mouse(f.vista(), QEvent::MouseButtonRelease, punto, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(f.vista()->selezionato(), qint64(0));
    mouse(f.vista(), QEvent::MouseButtonDblClick, punto, Qt::LeftButton, Qt::LeftButton);
    // The view treats the slot as free, so the request carries id 0 and not the id of the
    // unconfirmed row.
    QCOMPARE(m_richieste.size(), 1);
    QCOMPARE(m_richieste.first().idAppuntamento, qint64(0));
    QCOMPARE(m_richieste.first().inizio, QDateTime(QDate(2027, 3, 15), QTime(10, 0)));
    QVERIFY(Appuntamenti(db()).cerca(QString()).isEmpty());

    // Reading by id does find the row that the search leaves out. It is needed here to ask for a
    // deletion the window would not offer.
    const std::optional<AppuntamentoPlanner> letto = Appuntamenti(db()).leggi(id);
    QVERIFY(letto);
    QString errore;
    bool altrove = false;
    // The refusal sets altrove, which tells a row held by someone else from a failure of the
    // database; the text says which copy of the program holds it.
    QVERIFY(!Appuntamenti(db()).elimina(*letto, &errore, &altrove));
    QVERIFY(altrove);
    QCOMPARE(errore, QStringLiteral("Impossibile eliminare l'appuntamento: è in compilazione in questo momento in un'altra "
                                    "copia del programma avviata su questo computer (utente \"%1\"). Nulla è stato "
                                    "eliminato: l'appuntamento va prima confermato o annullato in quell'altra copia del "
                                    "programma.")
                         .arg(UtenteDelSistema()));
    QVERIFY(!riga(id).isEmpty());
    // Nor is it opened by its id (a search result, a reminder).
    {
        RichiestaAppuntamento esistente;
        esistente.idAppuntamento = id;
        // The real editor is built here, with the recorder of init left out. It opens its message
        // and stays not open, and its destruction at the end of the block must not remove the
        // other program's row, as checked below.
        TfrmModificaAppuntamento modifica(esistente, db());
        QVERIFY(!modifica.Aperto());
        QCOMPARE(m_msg->testi(), QStringList{QStringLiteral(
                                     "Impossibile aprire l'appuntamento: è in compilazione in questo momento in un'altra "
                                     "copia del programma avviata su questo computer (utente \"%1\"). Potrà essere "
                                     "aperto dopo che sarà stato confermato o annullato in quell'altra copia del "
                                     "programma.").arg(UtenteDelSistema())});
        // Empties the list so that later checks on messages see only what came after this expected
        // one.
        m_msg->svuota();
    }
    QVERIFY(!riga(id).isEmpty());

    {
        // The confirmation has to run under the identity that created the row, so the identity is
        // taken again for this block only.
        ComeAltroProgramma comeA(a);
        editor->show();
        editor->cbPazienteInArchivio->setChecked(false);
        QTest::keyClicks(editor->bePaziente, QStringLiteral("Rossi Mario"));
        QTest::mouseClick(editor->btConferma, Qt::LeftButton);
        QVERIFY2(editor->Salvato, qPrintable(m_msg->testi().join('|')));
    }
    // Confirming clears the mark: from here the row is an ordinary appointment, and the next look
    // at the archive brings it into the view.
    QVERIFY(riga(id).value("DaConfermare").isNull());
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(f.vista()->appuntamenti().size(), 1);
    QCOMPARE(f.vista()->appuntamenti().first().titolo, QStringLiteral("Rossi Mario"));

    qint64 abbandonato = 0;
    {
        // An editor cancelled by its own button removes the row it had reserved.
        auto dato = nuovoInA(QTime(11, 0));
        abbandonato = dato->IDAppuntamento();
        ComeAltroProgramma comeA(a);
        dato->show();
        QTest::mouseClick(dato->btAnnulla, Qt::LeftButton);
    }
    // Being greater than the confirmed id shows that a row of its own had really been created, so
    // the empty result below means removed and not never written.
    QVERIFY(abbandonato > id);
    QVERIFY(riga(abbandonato).isEmpty());

    // The editor is kept alive while its program ends, so its row is left neither confirmed nor
    // cancelled.
    auto rimasto = nuovoInA(QTime(12, 0));
    const qint64 idRimasto = rimasto->IDAppuntamento();
    a.termina();
    QList<qint64> tolte;
    // The cleaning done at start: it takes away unconfirmed rows whose program is gone. Only the
    // last one qualifies, since the first was confirmed and the second already removed.
    QVERIFY2(RimuoviRigheNonConfermate(db(), AppuntamentiDaConfermare(), Adesso(), &tolte, &errore), qPrintable(errore));
    QCOMPARE(tolte, QList<qint64>{idRimasto});
    QVERIFY2(m_msg->mostrati().isEmpty(), qPrintable(m_msg->testi().join('|')));
}

// Calls lampeggia by hand instead of waiting for the timer: each call flips the state, and two
// bring it back. The area to repaint must cover the flashing appointment and nothing of the still
// one.
void TestFrmPlanner::lampeggianoSoloIFlash()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo, Flash) VALUES"
           " (1, '2027-03-15 10:00:00', '2027-03-15 11:00:00', 10, 'Lampeggia', 1),"
           " (2, '2027-03-16 10:00:00', '2027-03-16 11:00:00', 10, 'Fermo', 0)");
    TfrmPlanner f;
    dimensiona(f, QSize(856, 482));
    const bool prima = f.vista()->accesoLampeggio();
    f.vista()->lampeggia();
    QCOMPARE(f.vista()->accesoLampeggio(), !prima);
    QRectF lampeggia, fermo;
    // Sorts the two pieces by the flag of the appointment they belong to; the order of the pieces
    // is not relied upon.
    for (const PezzoPlanner &p : f.vista()->pezzi())
        (f.vista()->appuntamenti().at(p.indiceAppuntamento).flash ? lampeggia : fermo) = p.rettangolo;
    // toAlignedRect rounds outwards to whole pixels, so the region covers the piece's fractional
    // edges as well.
    QCOMPARE(f.vista()->areaLampeggio(), QRegion(lampeggia.toAlignedRect()));
    QVERIFY(!f.vista()->areaLampeggio().intersects(fermo.toAlignedRect()));
    f.vista()->lampeggia();
    QCOMPARE(f.vista()->accesoLampeggio(), prima);
}

// The reminders reach the planner through a free function that answers whether a planner was open.
// Its answer is checked before, during and after the life of one.
void TestFrmPlanner::ricaricaDaiPromemoria()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    QVERIFY(!RicaricaPlannerAperto());
    {
        TfrmPlanner f;
        QCOMPARE(TfrmPlanner::aperto(), &f);
        QVERIFY(f.vista()->appuntamenti().isEmpty());
        esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
               " (7, '2027-03-17 10:00:00', '2027-03-17 11:00:00', 10, 'Rossi Mario'),"
               " (8, '2027-04-20 10:00:00', '2027-04-20 11:00:00', 10, 'Bianchi Anna')");
        // The rows were written outside a notice, so only this call makes them appear. The 17th is
        // within the five days on show, 20 April is not, hence one.
        QVERIFY(RicaricaPlannerAperto());
        QCOMPARE(f.vista()->appuntamenti().size(), 1);
        // Opening the planner again while it is open shows the appointment
        // in the open one, building no other.
        ApriFinestraPlanner(8);
        QCOMPARE(TfrmPlanner::aperto(), &f);
        QCOMPARE(f.vista()->modello().colonne().first().giorno, QDate(2027, 4, 20));
        QCOMPARE(f.vista()->selezionato(), qint64(8));
        f.reject();
    }
    // The pointer to the open planner must be cleared when it goes, or a reminder would reach a
    // destroyed window.
    QCOMPARE(TfrmPlanner::aperto(), nullptr);
    QVERIFY(!RicaricaPlannerAperto());
}

// Changes in the settings dialog must reach the open planner at once: grouping, hours and resource
// names, with the set of shown resources left as it was.
void TestFrmPlanner::impostazioniRiapplicate()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A'), (11, 'Studio B')");
    QVERIFY(ScriviFile(ini(), "[Visualizzazione]\nRisorseAttive=3\nNumero di giorni=2\n"));
    TfrmPlanner f;
    QCOMPARE(f.vista()->modello().colonne().at(1).idRisorsa, 11);   // each day holds its resources
    // Registered before Impostazioni, which runs the dialog modally and returns only once the
    // dialog is closed; the function given here works on it meanwhile.
    QuandoModale([](QWidget *d) {
        auto *impostazioni = qobject_cast<TfrmPlannerSettings *>(d);
        QVERIFY(impostazioni);
        impostazioni->perRisorsa()->setChecked(true);
        impostazioni->fine()->setTime(QTime(13, 0));
        impostazioni->risorse()->item(1, 0)->setText("Studio Bis");
        impostazioni->Conferma();
    });
    f.Impostazioni();
    // Taken after the dialog. Grouped by resource the columns are 10/15th, 10/16th, 11/15th and
    // 11/16th, so column 1 changes from resource 11 to resource 10 on the next day.
    const QList<ColonnaPlanner> &colonne = f.vista()->modello().colonne();
    QCOMPARE(colonne.size(), 4);
    QCOMPARE(colonne.at(1).idRisorsa, 10);                             // each resource holds its days
    QCOMPARE(colonne.at(1).giorno, QDate(2027, 3, 16));
    QCOMPARE(f.vista()->modello().numeroSlot(), 9);                    // 09:00 to 13:00
    QCOMPARE(f.elencoRisorse()->item(1)->text(), QStringLiteral("Studio Bis"));
    QCOMPARE(f.maschera(), 3u);
}

// Opens the planner the way a reminder does, through the link registered by CollegaStudio, on an
// appointment outside the current week and of a resource not shown by default.
void TestFrmPlanner::apertoDaiPromemoria()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A'), (11, 'Studio B')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (8, '2027-04-20 10:00:00', '2027-04-20 11:00:00', 11, 'Bianchi Anna')");
    CollegaStudio();
    // Set at the end of the function below: it proves that the planner did open and that the
    // checks inside got through, since a failed one returns early from the function alone.
    bool mostrato = false;
    QuandoModale([&](QWidget *d) {
        auto *f = qobject_cast<TfrmPlanner *>(d);
        QVERIFY(f);
        QCOMPARE(TfrmPlanner::aperto(), f);
        QCOMPARE(f->vista()->modello().colonne().first().giorno, QDate(2027, 4, 20));
        // Without an ini only the first resource is on, bit 0. The appointment belongs to the
        // second, bit 1, which is added rather than put in its place: 1 + 2 = 3.
        QCOMPARE(f->maschera(), 3u);
        QCOMPARE(f->vista()->selezionato(), qint64(8));
        mostrato = true;
        f->reject();
    });
    ApriPlanner(8);
    QVERIFY(mostrato);
    QCOMPARE(TfrmPlanner::aperto(), nullptr);
    // Removes the link made by CollegaStudio, which is global and would be found by the tests that
    // follow.
    RegistraPlanner({});
}

// Checks the printout twice: first as the list of drawing operations, where colours and page can
// be read exactly, then as text drawn back from the saved PDF.
void TestFrmPlanner::stampaInPdf()
{
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio A')");
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo) VALUES"
           " (7, '2027-03-16 10:00:00', '2027-03-16 11:00:00', 10, 'Rossi Mario')");
    TfrmPlanner f;
    dimensiona(f, QSize(1300, 600));
    TReportWriter w;
    f.disegnaStampa(w);
    QCOMPARE(w.numeroPagine(), 1);
    QCOMPARE(w.orientamento(), QPageLayout::Landscape);
    // White hours, black lines: nothing of the screen's colours.
    int celle = 0;
    // Each operation is one of several types, and get_if gives null for the others: here
    // rectangles and lines matter, texts are passed over.
    for (const OperazioneReport &op : w.operazioni(0)) {
        if (const auto *r = std::get_if<OpReport::Rettangolo>(&op)) {
            QCOMPARE(r->penna.colore, QColor(Qt::black));
            QVERIFY(r->riempimento != VistaPlanner::coloreOreAttive());
            // The comparison adds 1 for a white rectangle and 0 otherwise. At least five are
            // expected, one for each day column.
            celle += r->riempimento == QColor(Qt::white);
        } else if (const auto *l = std::get_if<OpReport::Linea>(&op)) {
            QCOMPARE(l->penna.colore, QColor(Qt::black));
        }
    }
    QVERIFY(celle >= 5);

    const QString pdf = m_amb->radice() + QStringLiteral("/planner.pdf");
    QVERIFY(SalvaReportPDF(w, pdf));
    QVERIFY(QFileInfo(pdf).size() > 0);
    // The text check needs an external tool. Without it the test is reported as skipped, after the
    // checks on the operations and on the file have already been done.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QProcess p;
    // The final dash sends the text to standard output, and -layout keeps the position on the
    // page, so a header stays on one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(testo.contains(QStringLiteral("martedì 16 marzo")), qPrintable(testo));
    QVERIFY2(testo.contains(QStringLiteral("Rossi Mario")), qPrintable(testo));
    QVERIFY2(testo.contains(QStringLiteral("09:00")), qPrintable(testo));
}

// Each row gives a number of columns: 7, 21, 21 and 6 on the same page. An empty presente or
// assente means that the row makes no such check.
void TestFrmPlanner::stampaIntestazioniNellaColonna_data()
{
    QTest::addColumn<int>("giorni");
    QTest::addColumn<bool>("perGiorno");
    QTest::addColumn<QString>("presente");   // a header the page shows
    QTest::addColumn<QString>("assente");    // one it must not show
    QTest::newRow("una settimana, una risorsa: forma lunga")
        << 7 << true << QStringLiteral("mercoledì 17 marzo") << QString();
    QTest::newRow("una settimana, tre risorse per giorno: mai la forma lunga")
        << 7 << true << QString() << QStringLiteral("mercoledì 17 marzo");
    QTest::newRow("una settimana, tre risorse coi loro giorni")
        << 7 << false << QString() << QStringLiteral("mercoledì 17 marzo");
    QTest::newRow("due giorni, tre risorse") << 2 << true << QStringLiteral("lunedì 15 marzo") << QString();
}

// Every header line of the printed planner fits its column, measured in
// the printed font; the long form is kept wherever it fits.
void TestFrmPlanner::stampaIntestazioniNellaColonna()
{
    QFETCH(int, giorni);
    QFETCH(bool, perGiorno);
    QFETCH(QString, presente);
    QFETCH(QString, assente);
    // The row's name decides the number of resources: renaming it in the data function without
    // changing it here would turn this row into one with three resources.
    const bool unaRisorsa = QTest::currentDataTag() == QByteArray("una settimana, una risorsa: forma lunga");
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Ambulatorio Principale'),"
           " (11, 'Studio B'), (12, 'Sala prelievi e medicazioni')");
    // Mask 7 is 1 + 2 + 4, the three resources; mask 1 shows the first alone.
    QVERIFY(ScriviFile(ini(), QStringLiteral("[Visualizzazione]\nRisorseAttive=%1\nNumero di giorni=%2\n"
                                             "Raggruppa per Giorno=%3\n")
                                  .arg(unaRisorsa ? 1 : 7).arg(giorni).arg(perGiorno ? 1 : 0).toUtf8()));
    TfrmPlanner f;
    dimensiona(f, QSize(1300, 600));
    TReportWriter w;
    f.disegnaStampa(w);
    // Seven days by three resources are 21 columns, two days by three are 6, and one resource
    // gives one column a day.
    const int colonne = giorni * (unaRisorsa ? 1 : 3);
    // The headers are the centred texts above the first hour's line.
    QMap<qreal, QList<const OpReport::Testo *>> righe;   // by height on the page
    // Collects the centred texts by their height. Rounding to hundredths puts texts of one line
    // under the same key despite small differences in the calculation.
    for (const OperazioneReport &op : w.operazioni(0))
        if (const auto *t = std::get_if<OpReport::Testo>(&op); t && t->allineamento == AllineamentoTesto::Centro)
            righe[qRound(t->punto.y() * 100) / 100.0] << t;
    // One resource needs only the line of the days; with more of them a second line tells them
    // apart.
    QCOMPARE(righe.size(), unaRisorsa ? 1 : 2);
    QStringList tutte;
    for (const auto &riga : std::as_const(righe)) {
        QCOMPARE(riga.size(), colonne);
        // Centred texts of neighbouring columns are one column apart, so the distance between the
        // first two is the column's width. There are at least six columns, so the second exists.
        const qreal passo = riga.at(1)->punto.x() - riga.at(0)->punto.x();
        for (const OpReport::Testo *t : riga) {
            // LarghezzaTesto measures in the font currently set, so the text's own font has to be
            // set first.
            w.ImpostaCarattere(t->carattere);
            QVERIFY2(w.LarghezzaTesto(t->testo) < passo, qPrintable(t->testo));
            tutte << t->testo;
        }
    }
    // A day's long form wherever it fits.
    w.ImpostaCarattere(righe.first().first()->carattere);
    const qreal passo = righe.first().at(1)->punto.x() - righe.first().at(0)->punto.x();
    for (const OpReport::Testo *t : righe.first()) {
        // The day is worked out from the position. By day, three columns share one: index 7 gives
        // 7 / 3 = 2, the 17th. By resource, the days repeat every seven: index 9 gives 9 % 7 = 2,
        // the 17th again.
        const QDate giorno = QDate(2027, 3, 15).addDays(perGiorno || unaRisorsa ? righe.first().indexOf(t) / (colonne / giorni)
                                                                                : righe.first().indexOf(t) % giorni);
        const QString lunga = ModelloPlanner::intestazioneGiorno(giorno, false);
        // A long form within 0.1 of the column's width counts as one that does not fit, and there
        // a shorter text is expected.
        if (w.LarghezzaTesto(lunga) < passo - 0.1)
            QCOMPARE(t->testo, lunga);
        else
            QVERIFY2(t->testo != lunga, qPrintable(t->testo));
    }
    if (!presente.isEmpty())
        QVERIFY2(tutte.contains(presente), qPrintable(tutte.join(" | ")));
    if (!assente.isEmpty())
        QVERIFY2(!tutte.contains(assente), qPrintable(tutte.join(" | ")));
}

// The print action is found by its object name, so that name is part of what the test relies on.
void TestFrmPlanner::stampaApreLAnteprima()
{
    TfrmPlanner f;
    QAction *stampa = f.findChild<QAction *>(QStringLiteral("lbStampa"));
    QVERIFY(stampa);
    // Starts from 0: the final comparison with 1 fails also when no preview opened.
    int pagine = 0;
    QuandoModale([&](QWidget *d) {
        auto *anteprima = qobject_cast<TfrmPreview *>(d);
        QVERIFY(anteprima);
        pagine = anteprima->numeroPagine();
        anteprima->reject();
    });
    stampa->trigger();
    QCOMPARE(pagine, 1);
}

// Supplies main with the QApplication the widgets need and runs the test class. The moc file is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFrmPlanner)
#include "tst_frmplanner.moc"
