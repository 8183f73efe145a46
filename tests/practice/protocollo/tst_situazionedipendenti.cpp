/*
 * Tests the overview of a company's employees and their medical visits on three levels: the static
 * rules for dates and texts, the rows loaded from the archive, and the window with its PDF print.
 * init() builds a new archive for each run with the clock held at kOggi, and the tests on rows,
 * window and print count on the five employees it makes valid and the four it makes invalid. Rows
 * go in as plain SQL through inserisci(), which dipendente() and visita() wrap. Expected dates are
 * written out by hand, so a change to the data in init() has to be followed through elenco(),
 * esameAlBisogno(), finestra(), maiVisitato() and stampaInPdf().
 */
#include "core/archivi/DatiStile.h"
#include "core/stampa/FrmPreview.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/protocollo/FrmSituazioneDipendenti.h"
#include "practice/protocollo/SituazioneDipendenti.h"
#include "record/pazienti/Anagrafica.h"
#include "core/routine/Common.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QHeaderView>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// One the test adds, with a description longer than the list shows.
const int kLunga = 20;
// The day the tests run on: after every visit but one of the next ones.
const QDate kOggi(2010, 12, 1);

// Joins the texts in the order of the grid's columns, so that a whole list compares in one go and
// a failure prints readable rows. The two dates go through the class's own text functions, which
// is why "Nessuna" and "Subito" turn up in the expected strings.
QString riga(const DipendenteSituazione &d)
{
    return QStringList{d.nome,
                       d.reparto,
                       d.mansione,
                       SituazioneDipendenti::TestoUltimaVisita(d),
                       d.periodicita,
                       d.giudizio,
                       SituazioneDipendenti::TestoProssimaVisita(d)}
        .join('|');
}

// The final "-" sends the text to standard output instead of a file. A program that does not start
// or needs more than 30 seconds gives an empty string, so the caller's search for an expected text
// fails and the test does not hang.
QString testoPdf(const QString &pdf, const QStringList &opzioni = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), opzioni + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                              QStringLiteral("-")});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills the
// table for the slot of the same name, and init() and cleanup() run around every row of that
// table, so a row never sees the changes another one made.
class TestSituazioneDipendenti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void prossimaVisita_data();
    void prossimaVisita();
    void giudizio_data();
    void giudizio();
    void periodicitaTagliata();
    void elenco();
    void visitaDelloStessoGiorno();
    void esameAlBisogno();
    void finestra();
    void maiVisitato_data();
    void maiVisitato();
    void stampaInPdf_data();
    void stampaInPdf();

private:
    QVariant inserisci(const QString &sql, const QVariantList &valori);
    int dipendente(const QString &nome, const QString &cognome, int azienda, int reparto, int mansione,
                   const QVariant &ultimaVisita);
    void visita(int paziente, const QString &data, int periodicita, const QVariant &idoneita,
                const QString &prescrizioni = QString());

    // Owned here and made anew by init(); stampaInPdf() also takes from it the folder for its PDF.
    std::unique_ptr<AmbienteTest> m_amb;
    // Keys the archive assigned to the rows of init(). Tests must link through these and not
    // through fixed numbers.
    int m_azienda = 0;
    int m_produzione = 0;
    int m_saldatore = 0;
    int m_verniciatore = 0;
    int m_ufficio = 0;
    int m_impiegato = 0;
};

// Binds the values in the order of the question marks and returns the key of the new row. On
// failure it warns and returns an invalid QVariant, which toInt() turns into 0, so the test goes
// on with key 0 and the warning is the place to look first.
QVariant TestSituazioneDipendenti::inserisci(const QString &sql, const QVariantList &valori)
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : valori)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.lastInsertId();
}

// Writes the registry row alone. The date given here is the registry's own copy and adds nothing
// to Visite, so an employee with a real visit needs a call to visita() with the same day; an
// invalid QVariant stands for no date at all.
int TestSituazioneDipendenti::dipendente(const QString &nome, const QString &cognome, int azienda, int reparto,
                                         int mansione, const QVariant &ultimaVisita)
{
    return inserisci("INSERT INTO Anagrafica (Nome, Cognome, IDAzienda, IDReparto, IDMansione, DataUltimaVisita, TDP)"
                     " VALUES (?, ?, ?, ?, ?, ?, 1)",
                     {nome, cognome, azienda, reparto, mansione, ultimaVisita})
        .toInt();
}

// Adds the visit without touching DataUltimaVisita in the registry; the caller keeps the two in
// step. The judgement is a QVariant because the column may also hold no value.
void TestSituazioneDipendenti::visita(int paziente, const QString &data, int periodicita, const QVariant &idoneita,
                                      const QString &prescrizioni)
{
    inserisci("INSERT INTO Visite (IDPaziente, DataVisita, IDPeriodicitaVisita, IDIdoneita, IdoneitaPrescrizioni)"
              " VALUES (?, ?, ?, ?, ?)",
              {paziente, data, periodicita, idoneita, prescrizioni});
}

void TestSituazioneDipendenti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    // "Subito" means due today, so today has to be a known day: with the real clock the sorting of
    // the never visited employee would change from one run to the next.
    ImpostaOrologio(QDateTime(kOggi, QTime(9, 0)));
    QString errore;
    // A failure here leaves init() at once, and Qt Test then does not run the test itself, so the
    // later code can count on an open archive.
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // The description has 32 characters, more than the 20 that the list keeps, so the cut can be
    // seen in the loaded rows as well as in periodicitaTagliata().
    inserisci("INSERT INTO PeriodicitaEsami (IDPeriodicita, Descrizione, Mesi) VALUES (?, ?, 60)",
              {kLunga, QStringLiteral("Quinquennale con approfondimento")});
    m_azienda = inserisci("INSERT INTO Aziende (RagioneSociale) VALUES ('Officine Rossi S.r.l.')", {}).toInt();
    // A second company, needed for an employee who must stay out although his department and job
    // role are those of the first.
    const int altra = inserisci("INSERT INTO Aziende (RagioneSociale) VALUES ('Studio Bianchi')", {}).toInt();
    m_produzione = inserisci("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (?, 'Produzione')", {m_azienda}).toInt();
    m_ufficio = inserisci("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (?, 'Ufficio')", {m_azienda}).toInt();
    m_saldatore = inserisci("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, 'Saldatore')", {m_produzione}).toInt();
    m_verniciatore =
        inserisci("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, 'Verniciatore')", {m_produzione}).toInt();
    m_impiegato = inserisci("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, 'Impiegato')", {m_ufficio}).toInt();

    // The welder's visits are yearly (the shorter of yearly and two-yearly);
    // the painter's only exam is disabled: no periodicity.
    const int rumore = inserisci("INSERT INTO Rischi (Codice, Descrizione) VALUES ('R01', 'Rumore')", {}).toInt();
    const int annuale = inserisci("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)",
                                  {rumore, kSpirometria, kAnnuale}).toInt();
    const int biennale = inserisci("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)",
                                   {rumore, kSpirometria, kBiennale}).toInt();
    // Both job roles carry the same risk with the same two exams. What tells them apart is the
    // Abilitato flag set below, 1 for the welder and 0 for the painter, so a query that ignored
    // the flag would give the painter a yearly visit.
    const int rmSaldatore =
        inserisci("INSERT INTO RischiMansioni (IDMansione, IDRischio) VALUES (?, ?)", {m_saldatore, rumore}).toInt();
    const int rmVerniciatore =
        inserisci("INSERT INTO RischiMansioni (IDMansione, IDRischio) VALUES (?, ?)", {m_verniciatore, rumore}).toInt();
    for (int esame : {annuale, biennale})
        inserisci("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) VALUES (?, ?, 1)",
                  {rmSaldatore, esame});
    for (int esame : {annuale, biennale})
        inserisci("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) VALUES (?, ?, 0)",
                  {rmVerniciatore, esame});

    // Newest visit preventive (code 0): the yearly one before it counts.
    const int anna = dipendente("Anna", "Bianchi", m_azienda, m_produzione, m_saldatore, "2009-11-15");
    visita(anna, "2008-11-20", kAnnuale, 1);
    // The list takes periodicity and judgement from this visit but the date from the newest one:
    // "15/11/2009", "Annuale" and the prescription text stand in one row. Judgement 2 is what
    // tells it from the visits before and after, which both have 1. The next visit is 15/11/2009
    // plus 12 months, 15/11/2010.
    visita(anna, "2009-05-10", kAnnuale, 2, QStringLiteral("Evitare il sollevamento di carichi"));
    visita(anna, "2009-11-15", 0, 1);
    // Never visited: due now, whatever the registry says.
    dipendente("Marco", "Verdi", m_azienda, m_produzione, m_saldatore, QVariant());
    // No periodicity for the job role.
    const int luca = dipendente("Luca", "Neri", m_azienda, m_produzione, m_verniciatore, "2010-02-01");
    // The visit has a periodicity of 60 months, yet the expected next visit is empty: the next
    // date follows the exams enabled for the job role, and the visit's periodicity is just shown.
    visita(luca, "2010-02-01", kLunga, 3);
    const int rita = dipendente("Rita", "Gallo", m_azienda, m_ufficio, m_impiegato, "2008-01-31");
    // The office job role has no risk linked to it, so there is no next visit here either.
    // Judgement 4 comes out as an empty text.
    visita(rita, "2008-01-31", kAlBisogno, 4);
    const int ugo = dipendente("Ugo", "Conti", m_azienda, m_produzione, m_saldatore, "2010-03-10");
    // The visit's own periodicity reads "Preventivo", while the next visit still follows the
    // welder's yearly exam: 10/03/2010 gives 10/03/2011.
    visita(ugo, "2010-03-10", kPreventivo, 1);

    // Left out: a department that does not exist, a job role that does not,
    // a job role of another department, another company.
    dipendente("Paolo", "Gialli", m_azienda, 9999, m_saldatore, "2009-01-01");
    dipendente("Sara", "Rosa", m_azienda, m_produzione, 9999, "2009-01-01");
    dipendente("Gino", "Moro", m_azienda, m_ufficio, m_saldatore, "2009-01-01");
    dipendente("Elena", "Riva", altra, m_produzione, m_saldatore, "2009-01-01");
}

void TestSituazioneDipendenti::cleanup()
{
    // The archive module goes before the environment in which its archive was opened. The global
    // is cleared because the next init() starts from it, and a pointer to the deleted object would
    // be left there.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
    // The clock is global and outlives the test object's members, so the fixed day is replaced by
    // an invalid time.
    ImpostaOrologio(QDateTime());
}

void TestSituazioneDipendenti::prossimaVisita_data()
{
    QTest::addColumn<QDate>("ultima");
    QTest::addColumn<int>("periodicita");
    QTest::addColumn<int>("mesi");
    QTest::addColumn<QDate>("attesa");
    // The sum of the months goes past December, so the year has to move with it: November plus 2
    // is January of 2010.
    QTest::newRow("2 mesi, cambio d'anno") << QDate(2009, 11, 15) << 7 << 2 << QDate(2010, 1, 15);
    QTest::newRow("24 mesi") << QDate(2009, 3, 10) << kBiennale << 24 << QDate(2011, 3, 10);
    // December plus 12 is month 24, a multiple of 12. Arithmetic that takes the remainder alone
    // would get month 0 of 2011 instead of December 2010.
    QTest::newRow("12 mesi da dicembre") << QDate(2009, 12, 5) << kAnnuale << 12 << QDate(2010, 12, 5);
    // February has no 31st, so the day falls back to the last one of the month and does not run
    // over into March. The next two rows check the same in a leap year and across the end of a
    // year.
    QTest::newRow("31 gennaio + 1: fine febbraio") << QDate(2009, 1, 31) << 7 << 1 << QDate(2009, 2, 28);
    QTest::newRow("31 gennaio + 1, bisestile") << QDate(2008, 1, 31) << 7 << 1 << QDate(2008, 2, 29);
    QTest::newRow("31 agosto + 6: fine febbraio") << QDate(2009, 8, 31) << 2 << 6 << QDate(2010, 2, 28);
    // Zero months and no periodicity are different cases. Here the code is set and the months are
    // 0, so the last visit itself comes back; in the next row the code is 0 and the result is
    // invalid even with 12 months.
    QTest::newRow("0 mesi: l'ultima visita") << QDate(2009, 4, 7) << kAlBisogno << 0 << QDate(2009, 4, 7);
    QTest::newRow("nessuna periodicità") << QDate(2009, 4, 7) << 0 << 12 << QDate();
    QTest::newRow("mai visitato") << QDate() << kAnnuale << 12 << QDate();
}

void TestSituazioneDipendenti::prossimaVisita()
{
    QFETCH(QDate, ultima);
    QFETCH(int, periodicita);
    QFETCH(int, mesi);
    QFETCH(QDate, attesa);
    // Two invalid dates compare equal, so a row that expects QDate() passes just when the function
    // returns an invalid date.
    QCOMPARE(SituazioneDipendenti::ProssimaVisita(ultima, periodicita, mesi), attesa);
}

void TestSituazioneDipendenti::giudizio_data()
{
    QTest::addColumn<QVariant>("idoneita");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("idoneo") << QVariant(1) << "Idoneo";
    QTest::newRow("con prescrizioni") << QVariant(2) << "Id. pres. : Evitare turni notturni";
    QTest::newRow("in sospeso") << QVariant(3) << "In sospeso";
    // The code for unfit has no text of its own: it gives the same empty string as 0 and as a
    // missing value.
    QTest::newRow("non idoneo") << QVariant(4) << "";
    QTest::newRow("zero") << QVariant(0) << "";
    QTest::newRow("nessuno") << QVariant() << "";
}

void TestSituazioneDipendenti::giudizio()
{
    QFETCH(QVariant, idoneita);
    QFETCH(QString, atteso);
    // The prescription is passed for every code, so the rows also prove that it is added for code
    // 2 and left out for the others.
    QCOMPARE(SituazioneDipendenti::Giudizio(idoneita, QStringLiteral("Evitare turni notturni")), atteso);
}

void TestSituazioneDipendenti::periodicitaTagliata()
{
    // The cut falls after character 20, in the middle of a word and with no dots added; a shorter
    // text comes back whole.
    QCOMPARE(SituazioneDipendenti::Periodicita(QStringLiteral("Quinquennale con approfondimento")),
             QStringLiteral("Quinquennale con app"));
    QCOMPARE(SituazioneDipendenti::Periodicita(QStringLiteral("Annuale")), QStringLiteral("Annuale"));
}

// Traced order: Ugo 10/03/2011, Marco 01/12/2010 behind his "Subito", Anna 15/11/2010. Then come
// the two without a next visit, Rita with the last one on 31/01/2008 before Luca with 01/02/2010.
// The four employees with a wrong link must be missing, since the lists compare as a whole.
void TestSituazioneDipendenti::elenco()
{
    SituazioneDipendenti s;
    QString errore;
    QVERIFY2(s.Carica(db(), m_azienda, &errore), qPrintable(errore));
    QStringList righe;
    for (const DipendenteSituazione &d : s.dipendenti())
        righe << riga(d);
    // Latest next visit first, the one never visited due today; without
    // one, in the order of the last visit.
    QCOMPARE(righe, (QStringList{
                        "Ugo Conti|Produzione|Saldatore|10/03/2010|Preventivo|Idoneo|10/03/2011",
                        "Marco Verdi|Produzione|Saldatore|Nessuna|||Subito",
                        "Anna Bianchi|Produzione|Saldatore|15/11/2009|Annuale|Id. pres. : Evitare il sollevamento di carichi|15/11/2010",
                        "Rita Gallo|Ufficio|Impiegato|31/01/2008|Al bisogno||",
                        "Luca Neri|Produzione|Verniciatore|01/02/2010|Quinquennale con app|In sospeso|",
                    }));
}

void TestSituazioneDipendenti::visitaDelloStessoGiorno()
{
    // Two visits on the newest day: the one entered last counts.
    const int id = dipendente("Nina", "Sala", m_azienda, m_produzione, m_saldatore, "2011-06-01");
    visita(id, "2011-06-01", kBiennale, 1);
    // Differs from the visit above in both periodicity and judgement, so "Annuale" with "In
    // sospeso" can come from this row alone; the other would read "Biennale" and "Idoneo".
    visita(id, "2011-06-01", kAnnuale, 3);
    SituazioneDipendenti s;
    QString errore;
    QVERIFY2(s.Carica(db(), m_azienda, &errore), qPrintable(errore));
    QCOMPARE(riga(s.dipendenti().constFirst()), QStringLiteral("Nina Sala|Produzione|Saldatore|01/06/2011|Annuale|In sospeso|01/06/2012"));
}

// An exam "Al bisogno" beside the six-monthly one leaves the welders'
// next visit six months after the last, not on its day.
void TestSituazioneDipendenti::esameAlBisogno()
{
    // A second risk on the welder's job role, beside the one of init() with its yearly and
    // two-yearly exams. The interval is thus the shortest over all the enabled exams of all the
    // risks.
    const int saldatura = inserisci("INSERT INTO Rischi (Codice, Descrizione) VALUES ('R02', 'Fumi di saldatura')", {}).toInt();
    const int rm = inserisci("INSERT INTO RischiMansioni (IDMansione, IDRischio) VALUES (?, ?)", {m_saldatore, saldatura}).toInt();
    // "Al bisogno" goes in first. Were its 0 months taken as the shortest interval, each next
    // visit would fall on the day of the last one.
    for (int periodicita : {kAlBisogno, kSemestrale}) {
        const int esame = inserisci("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)",
                                    {saldatura, kSpirometria, periodicita})
                              .toInt();
        inserisci("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) VALUES (?, ?, 1)",
                  {rm, esame});
    }
    SituazioneDipendenti s;
    QString errore;
    QVERIFY2(s.Carica(db(), m_azienda, &errore), qPrintable(errore));
    // With six months Ugo goes from 10/03/2010 to 10/09/2010 and Anna from 15/11/2009 to
    // 15/05/2010, both before today. Marco, due on 01/12/2010, therefore moves to the top.
    QStringList saldatori;
    for (const DipendenteSituazione &d : s.dipendenti())
        if (d.mansione == QLatin1String("Saldatore"))
            saldatori << d.nome + '|' + d.dataProssimaVisita.toString("dd/MM/yyyy");
    QCOMPARE(saldatori, (QStringList{"Marco Verdi|01/12/2010", "Ugo Conti|10/09/2010", "Anna Bianchi|15/05/2010"}));
}

void TestSituazioneDipendenti::finestra()
{
    // Made before the window, so that a message shown while the rows load is counted by the check
    // at the end.
    MessaggiScriptati messaggi;
    TfrmSituazioneDipendenti f(db(), m_azienda);
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Situzione Dipendenti dell'azienda Officine Rossi S.r.l."));
    QCOMPARE(f.Livelli->count(), 2);
    QCOMPARE(f.Livelli->tabText(0), QStringLiteral("Report Tabellare"));
    QCOMPARE(f.Livelli->tabText(1), QStringLiteral("Report a schede"));
    QAbstractItemModel *m = f.modello();
    QStringList intestazioni;
    for (int c = 0; c < m->columnCount(); ++c)
        intestazioni << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(intestazioni, (QStringList{"Dipendente", "Reparto", "Mansione", "Ultima Visita", "Periodicità", "Giudizio",
                                        "Pross. Visita"}));
    QCOMPARE(m->rowCount(), 5);
    // The arrow in the header has to agree with the order in which the rows arrive, or the first
    // click on that column would seem to do nothing.
    QCOMPARE(f.ViewTabella->horizontalHeader()->sortIndicatorSection(), int(TfrmSituazioneDipendenti::colProssimaVisita));
    QCOMPARE(f.ViewTabella->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QStringList prossime;
    for (int r = 0; r < m->rowCount(); ++r)
        prossime << m->index(r, TfrmSituazioneDipendenti::colNome).data().toString() + '|'
                        + m->index(r, TfrmSituazioneDipendenti::colProssimaVisita).data().toString();
    QCOMPARE(prossime, (QStringList{"Ugo Conti|10/03/2011", "Marco Verdi|Subito", "Anna Bianchi|15/11/2010",
                                    "Rita Gallo|", "Luca Neri|"}));
    // The cards show the same rows.
    QCOMPARE(f.ViewSchede->model(), m);

    // Sorted by name and back: the dates compare as dates, not as texts.
    f.ViewTabella->sortByColumn(TfrmSituazioneDipendenti::colNome, Qt::AscendingOrder);
    QCOMPARE(f.dipendentiMostrati().constFirst().nome, QStringLiteral("Anna Bianchi"));
    // Sorted as texts, "Nessuna" and "31/01/2008" would lead in descending order. As dates the
    // first two are 10/03/2010 for Ugo and 01/02/2010 for Luca.
    f.ViewTabella->sortByColumn(TfrmSituazioneDipendenti::colUltimaVisita, Qt::DescendingOrder);
    QCOMPARE(f.dipendentiMostrati().constFirst().nome, QStringLiteral("Ugo Conti"));
    QCOMPARE(f.dipendentiMostrati().at(1).nome, QStringLiteral("Luca Neri"));
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestSituazioneDipendenti::maiVisitato_data()
{
    QTest::addColumn<int>("mansione");       // 0 welder (yearly), 1 painter (no periodicity)
    QTest::addColumn<QDate>("creato");       // the day the registry wrote his new row
    QTest::addColumn<QString>("registro");   // "Data ultima visita" as confirmed; '' as the new row had it
    QTest::addColumn<QStringList>("visite"); // dates, each without a periodicity the list knows
    QTest::addColumn<QString>("ultima");
    QTest::addColumn<QString>("prossima");
    QTest::addColumn<QDate>("dataProssima");
    const QDate meseScorso(2010, 11, 2);
    QTest::newRow("assunto oggi") << 0 << kOggi << "" << QStringList{} << "Nessuna" << "Subito" << kOggi;
    // The painter's role has no interval to count from, but a first visit is due whatever the
    // role, so the row still reads "Subito".
    QTest::newRow("assunto oggi, mansione senza periodicità")
        << 1 << kOggi << "" << QStringList{} << "Nessuna" << "Subito" << kOggi;
    // Counting 12 months from the day of the new row would give 02/11/2011. That day is not a
    // visit, so the next one is due today.
    QTest::newRow("assunto il mese scorso, data lasciata")
        << 0 << meseScorso << "" << QStringList{} << "Nessuna" << "Subito" << kOggi;
    // A single blank is not empty, so maiVisitato() passes it on as typed and does not fall back
    // on the day of the new row: the user has wiped the field.
    QTest::newRow("data tolta") << 0 << meseScorso << " " << QStringList{} << "Nessuna" << "Subito" << kOggi;
    // The visit made before the practice kept them in the program.
    QTest::newRow("data digitata") << 0 << kOggi << "05/10/2010" << QStringList{} << "05/10/2010" << "05/10/2011"
                                   << QDate(2011, 10, 5);
    QTest::newRow("data digitata, assunto il mese scorso")
        << 0 << meseScorso << "05/10/2010" << QStringList{} << "05/10/2010" << "05/10/2011" << QDate(2011, 10, 5);
    // A typed date makes him visited, so "Subito" goes away, and without an interval no date takes
    // its place.
    QTest::newRow("data digitata, mansione senza periodicità")
        << 1 << kOggi << "05/10/2010" << QStringList{} << "05/10/2010" << "" << QDate();
    // The same day as the new row's cannot be told from it.
    QTest::newRow("digitato il giorno dell'assunzione")
        << 0 << meseScorso << "02/11/2010" << QStringList{} << "Nessuna" << "Subito" << kOggi;
    // Any visit counts as a visit, even one whose periodicity the list
    // does not show: the registry's date is the visit's.
    QTest::newRow("visitato senza periodicità")
        << 0 << kOggi << "05/10/2010" << QStringList{"2010-10-05"} << "05/10/2010" << "05/10/2011" << QDate(2011, 10, 5);
    // The visit falls on the day the row was made, the same date that counts as no visit in the
    // first row of the table. The entry in Visite is what makes the difference.
    QTest::newRow("visitato oggi") << 0 << kOggi << "" << QStringList{"2010-12-01"} << "01/12/2010" << "01/12/2011"
                                   << QDate(2011, 12, 1);
}

// A new hire never visited needs the preventive visit: the window and its
// rows say it is due now, not months after the day the row was made. A
// date typed over the new row's is a visit all the same.
void TestSituazioneDipendenti::maiVisitato()
{
    QFETCH(int, mansione);
    QFETCH(QDate, creato);
    QFETCH(QString, registro);
    QFETCH(QStringList, visite);
    QFETCH(QString, ultima);
    QFETCH(QString, prossima);
    QFETCH(QDate, dataProssima);
    // Registered by the registry's own new-row code on that day, then
    // confirmed with the date as shown or as typed over it.
    ImpostaOrologio(QDateTime(creato, QTime(9, 0)));
    int id = 0;
    QString errore;
    // Oggi() reads the clock just set, so the new row carries the day in creato as its own.
    QVERIFY2(CreaPaziente(db(), 1, Oggi(), &id, &errore), qPrintable(errore));
    // Back to the day of the tests before the window opens: what is due now has to be measured
    // from kOggi, not from the day of hiring.
    ImpostaOrologio(QDateTime(kOggi, QTime(9, 0)));
    {
        // The block ends the query before the window reads the same table.
        QSqlQuery q(db());
        q.prepare(QStringLiteral("UPDATE Anagrafica SET Nome = 'Nora', Cognome = 'Valli', IDAzienda = ?, IDReparto = ?,"
                                 " IDMansione = ?, DataUltimaVisita = ?, DaConfermare = NULL WHERE IDPaziente = ?"));
        q.addBindValue(m_azienda);
        q.addBindValue(m_produzione);
        q.addBindValue(mansione == 0 ? m_saldatore : m_verniciatore);
        // An empty registro sends the date as the form shows it, and a typed one goes through the
        // same conversion, so the two differ in nothing but the day.
        q.addBindValue(DataOraAnagraficaSql(registro.isEmpty() ? FormattaData(creato) : registro));
        q.addBindValue(id);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Periodicity 0 is the code the list does not show, so these visits can supply the date but no
    // periodicity text.
    for (const QString &v : visite)
        visita(id, v, 0, 1);

    MessaggiScriptati messaggi;
    TfrmSituazioneDipendenti f(db(), m_azienda);
    f.show();
    QAbstractItemModel *m = f.modello();
    int riga = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, TfrmSituazioneDipendenti::colNome).data().toString() == QLatin1String("Nora Valli"))
            riga = r;
    QVERIFY(riga >= 0);
    QCOMPARE(m->index(riga, TfrmSituazioneDipendenti::colUltimaVisita).data().toString(), ultima);
    QCOMPARE(m->index(riga, TfrmSituazioneDipendenti::colProssimaVisita).data().toString(), prossima);
    // Sorted as a date: due today, after the visits still to come.
    const QList<DipendenteSituazione> mostrati = f.dipendentiMostrati();
    // The grid's text "Subito" hides the date that is used for sorting, so the check needs the
    // record itself.
    const auto nora = std::find_if(mostrati.cbegin(), mostrati.cend(),
                                   [](const DipendenteSituazione &d) { return d.nome == QLatin1String("Nora Valli"); });
    QVERIFY(nora != mostrati.cend());
    QCOMPARE(nora->dataProssimaVisita, dataProssima);
    // Ugo's 10/03/2011 is the latest next visit of init(). Nora goes before him with 05/10/2011 or
    // 01/12/2011; with today's date, or with an invalid one, which compares as the smallest, he
    // stays first.
    QCOMPARE(mostrati.constFirst().nome, dataProssima > QDate(2011, 3, 10) ? QStringLiteral("Nora Valli")
                                                                            : QStringLiteral("Ugo Conti"));
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestSituazioneDipendenti::stampaInPdf_data()
{
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QStringList>("attesi");
    // The headings "Dipendente" and "Pross. Visita" belong to the table, "Nominativo" and
    // "Prossima Visita" to the cards, so these texts also show which of the two layouts was
    // printed.
    QTest::newRow("tabella") << int(TfrmSituazioneDipendenti::pagTabella)
                             << QStringList{"Dipendente", "Pross. Visita", "Ultima Visita", "Giudizio"};
    QTest::newRow("schede") << int(TfrmSituazioneDipendenti::pagSchede)
                            << QStringList{"Nominativo", "Prossima Visita", "Ultima Visita", "Giudizio"};
}

void TestSituazioneDipendenti::stampaInPdf()
{
    QFETCH(int, pagina);
    QFETCH(QStringList, attesi);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    const QString pdf = m_amb->radice() + QStringLiteral("/dipendenti.pdf");
    // The path has to be queued before the print starts, because the file dialog takes its answer
    // from here.
    dialoghi.accoda(pdf);
    TfrmSituazioneDipendenti f(db(), m_azienda);
    f.show();
    f.Livelli->setCurrentIndex(pagina);
    bool anteprima = false;
    // Registered before the click because the preview is modal: click() does not return until the
    // preview has been closed from in here. A QVERIFY that fails inside the lambda leaves just the
    // lambda, so the flag is checked again outside.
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
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString dati = QString::fromUtf8(info.readAllStandardOutput());
    // The width is larger than the height, so this also checks that the page lies in landscape.
    QVERIFY2(dati.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(dati));
    QVERIFY2(dati.contains(QStringLiteral("Situzione Dipendenti dell'azienda Officine Rossi S.r.l.")), qPrintable(dati));

    // Line breaks and runs of blanks become single blanks, so a text of several words is found
    // even where the layout spread it out.
    const QString testo = testoPdf(pdf).simplified();
    // These hold for both layouts and come from the data of init(): a cut periodicity, a
    // prescription, a never visited employee and a title with the company's name.
    attesi << "Situzione Dipendenti dell'azienda Officine Rossi S.r.l." << "Anna Bianchi" << "15/11/2010"
           << "Id. pres. :" << "Quinquennale con app" << "Marco Verdi" << "Verniciatore" << "Nessuna" << "Subito";
    for (const QString &atteso : std::as_const(attesi))
        QVERIFY2(testo.contains(atteso), qPrintable(atteso + "\n" + testo));
    // As the grid shows them.
    QVERIFY(testo.indexOf(QStringLiteral("Ugo Conti")) < testo.indexOf(QStringLiteral("Anna Bianchi")));
    QVERIFY(testo.indexOf(QStringLiteral("Ugo Conti")) < testo.indexOf(QStringLiteral("Marco Verdi")));
    QVERIFY(testo.indexOf(QStringLiteral("Marco Verdi")) < testo.indexOf(QStringLiteral("Luca Neri")));
    QVERIFY(!testo.contains(QStringLiteral("Paolo Gialli")));
}

// Makes the application object the widgets need and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSituazioneDipendenti)
#include "tst_situazionedipendenti.moc"
