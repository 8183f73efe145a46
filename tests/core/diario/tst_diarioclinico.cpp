/*
 * Checks the clinical diary from the text of a single event up to a click in the main window, with
 * SQL tables behind it. Hand-built records stand in for the source windows' rows; the diary
 * functions turn them into text, dates and diary rows, which the tests read back with their own
 * queries or through the window's trees. Connections, current patient and user role are globals,
 * so init() sets them up for each data row and cleanup() takes them down. Rows written straight to
 * the tables reach the trees only after a reload, through ImpostaPazienteCorrente() or a Carica
 * method. Messages are captured in m_messaggi, so a test can require one or require silence.
 */
#include "core/archivi/DatiStile.h"
#include "core/diario/DiarioClinico.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A row of a source window's dataset, fields in the order given.
using Campi = QList<QPair<QString, QVariant>>;
// Builds a record holding just the fields listed, so a test can leave a column out altogether,
// which is a different case from a column that is present but null.
QSqlRecord riga(const Campi &campi)
{
    QSqlRecord r;
    for (const auto &[nome, valore] : campi) {
        // The field takes its type from the value: a date given as text stays text and a QDate
        // stays a date, which lets the tests feed both forms. An empty QVariant gives a null
        // field.
        QSqlField f(nome, valore.metaType());
        f.setValue(valore);
        r.append(f);
    }
    return r;
}

// Leaving out cim drops the IDCodiceCIM column, while passing 0 keeps the column with a zero in
// it. The update tests depend on the difference: a source without the column leaves the stored
// code alone.
QSqlRecord visita(int id, const QVariant &data, double peso, double altezza, double pMin, double pMax, double fc,
                  const QVariant &cim = {})
{
    Campi c{{"IDVisita", id}, {"DataVisita", data}, {"Peso", peso}, {"Altezza", altezza},
            {"PressioneArteriosaMin", pMin}, {"PressioneArteriosaMax", pMax}, {"FrequenzaCardiaca", fc}};
    if (cim.isValid())
        c.append({"IDCodiceCIM", cim});
    return riga(c);
}

// numero from 1 to 5 is an ordinal dose in the expected texts; 6 stands for the single dose and 7
// for the booster.
QSqlRecord dose(int id, const QString &data, int numero, const QString &vaccino)
{
    return riga({{"IDSomministrazione", id}, {"DataSomministrazione", data}, {"IDNumeroDose", numero},
                 {"VaccinazioneStr", vaccino}});
}

QSqlRecord esito(int id, const QString &data, const QString &prestazione)
{
    return riga({{"IDEsitoGen", id}, {"DataEsito", data}, {"DescrizionePrestazione", prestazione}});
}

// The text expected when all the measures are present. The two pressures share one word, "Press",
// so five numbers give four items.
const QString kVisitaCompleta = QStringLiteral("Visita : Peso, Alt, Press, f.c.");

// The rows of one patient and kind of event as "id|date|text|icd", by id.
QStringList righe(int paziente, int codice)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Ordering by record id makes the comparison independent of the order in which the rows were
    // written.
    q.prepare("SELECT IDRecordEvento, Data, Descrizione, IDCodiceCIM FROM \"Diario Clinico\" "
              "WHERE IDPaziente = ? AND CodiceEvento = ? ORDER BY IDRecordEvento");
    q.addBindValue(paziente);
    q.addBindValue(codice);
    q.exec();
    QStringList r;
    // A null IDCodiceCIM reads as 0 through toInt(), so an event stored without a code ends in
    // "|0", as in "7|2026-05-05|Esito : Spirometria|0".
    while (q.next())
        r << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString())
                 .arg(q.value(3).toInt());
    return r;
}

// Counts across patients and kinds on purpose: righe() sees one patient and one kind, so a row
// lost or added elsewhere would show up only here.
int contaRighe()
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.exec("SELECT COUNT(*) FROM \"Diario Clinico\"");
    q.next();
    return q.value(0).toInt();
}

// Writes the row without going through the diary functions, so no tree is reloaded and no text is
// checked. The caller reloads when it needs to see the row in the window.
bool scriviRiga(int paziente, const QString &data, const QString &testo, int codice, int record)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento, IDRecordEvento) "
              "VALUES (?, ?, ?, ?, ?)");
    // The placeholders are positional, so this list must keep the order of the columns in the
    // INSERT.
    for (const QVariant &v : QVariantList{paziente, data, testo, codice, record})
        q.addBindValue(v);
    return q.exec();
}

// Pathologies live on the standards connection, not on the one that holds the patients' data. The
// returned id is what nuovoProblema() stores as IDCodiceCIM; -1 means the insert failed.
int nuovaPatologia(const QString &codice, const QString &descrizione)
{
    QSqlQuery q(frmDatiStile->cnStandards());
    q.prepare("INSERT INTO PatologieCIM (Cod_CIM, Descrizione, Liv1, Liv2) VALUES (?, ?, 1, 2)");
    q.addBindValue(codice);
    q.addBindValue(descrizione);
    return q.exec() ? q.lastInsertId().toInt() : -1;
}

// cim is stored as given, without checking that the pathology exists; alberi() uses this to create
// problems with code 0 and with the code of a deleted pathology.
int nuovoProblema(int paziente, int cim)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM) VALUES (?, ?)");
    q.addBindValue(paziente);
    q.addBindValue(cim);
    return q.exec() ? q.lastInsertId().toInt() : -1;
}

// Lists the top-level nodes alone, in display order, so one comparison checks both content and
// sorting. Children have to be checked separately.
QStringList testiRadice(const QTreeWidget *albero)
{
    QStringList t;
    for (int i = 0; i < albero->topLevelItemCount(); ++i)
        t << albero->topLevelItem(i)->text(0);
    return t;
}

} // namespace

// Qt Test runs the private slots as tests, takes the rows from the slot of the same name ending in
// _data, and calls init() and cleanup() around each row. No row can therefore count on what an
// earlier one wrote.
class TestDiarioClinico : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void testi_data();
    void testi();
    void date_data();
    void date();
    void aggiornamento_data();
    void aggiornamento();
    void tuttoONiente_data();
    void tuttoONiente();
    void cancellaEvento();
    void alberi_data();
    void alberi();
    void ricaricaSoloSeCambia();
    void diarioIlleggibile();
    void orarioNellaData();
    void clic_data();
    void clic();

private:
    void apriFinestra();
    // Released last in cleanup(), after the window and the connections that work on its archive.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    // Stays null in tests that do not call apriFinestra(); those exercise the diary functions with
    // no window of their own.
    std::unique_ptr<TfrmPrincipale> m_finestra;
    QStringList m_aperte;
    // Whether the wait cursor was showing at the moment a record was being opened.
    bool m_attesa = false;
    // Whether the override cursor had gone once an event loop had run inside the opening of the
    // record.
    bool m_liberoNelDialogo = false;
};

// The archive comes first because the lines after it query through frmDatiStile. The role is set
// before the patient is made current, since what the trees show depends on it.
void TestDiarioClinico::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // The tests refer to these two patients as 1 and 2, so they rely on the ids following the
    // insertion order in an empty table.
    QVERIFY(q.exec("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP, IDAzienda) VALUES "
                   "('Mario', 'Rossi', 1, '1980-12-13', 1, 0), ('Anna', 'Bianchi', 0, '1990-01-02', 1, 0)"));
    // A fixed clock keeps the results from depending on the day the tests are run.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_aperte.clear();
    m_attesa = m_liberoNelDialogo = false;
    TipoUtenteCorrente = tuMedico;
    QVERIFY(ImpostaPazienteCorrente(1));
}

// Takes things down in reverse: the window goes while the archive is still open, then the
// registrations, whose lambdas hold this, then the connections, and the environment at the end.
void TestDiarioClinico::cleanup()
{
    m_finestra.reset();
    AnnullaRegistrazioni();
    TipoUtenteCorrente = tuAmministratore;
    // The patient's data is blanked in place and the object is kept, so pointers to it stay valid
    // while the next test starts with no patient.
    if (gInfoPaziente)
        *gInfoPaziente = TInfoPaziente();
    ImpostaOrologio(QDateTime());
    m_messaggi.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// The main window, with empty windows in place of the clinical ones that
// record being opened on a record.
void TestDiarioClinico::apriFinestra()
{
    m_finestra = std::make_unique<TfrmPrincipale>();
    // AggiornaDiarioClinico() and CancellaEventoDiario() receive no window, yet the trees must
    // follow their changes, so the global has to point to this window before they are called.
    frmPrincipale = m_finestra.get();
    m_finestra->setGeometry(0, 0, 1200, 900);
    m_finestra->espandiGruppo(2, true);
    m_finestra->show();
    // Item positions are meaningful only once the window has been laid out and shown; alberi() and
    // clic() both ask for them.
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
    for (const char *nome : {kFrmVisite, kFrmRichiesteAccertamenti, kFrmVaccinazioni, kFrmProblemiCorrenti}) {
        // Copied into a QString that the lambdas capture by value, because they run long after
        // this loop has ended.
        const QString n = QLatin1String(nome);
        // The first function creates the window, the second opens a record in it. Logging them
        // apart tells a click that merely opens a window ("frmVisite") from one that goes on to a
        // record ("frmVisite 11 0").
        RegistraFinestra(n, {[this, n] {
                                 m_aperte << n;
                                 return new QWidget;
                             },
                             [this, n](QWidget *, int id, bool esito) {
                                 m_aperte << QStringLiteral("%1 %2 %3").arg(n).arg(id).arg(esito);
                                 // overrideCursor() returns null when no override is set, hence
                                 // the check before asking for the shape.
                                 const QCursor *c = QApplication::overrideCursor();
                                 m_attesa = c && c->shape() == Qt::WaitCursor;
                                 // As the vaccination window's modal loop would.
                                 QEventLoop ciclo;
                                 // The zero timer ends the loop after one round of events. That is
                                 // enough for the hourglass to be lifted while the opening call is
                                 // still in progress, which is the case being measured.
                                 QTimer::singleShot(0, &ciclo, &QEventLoop::quit);
                                 ciclo.exec();
                                 m_liberoNelDialogo = !QApplication::overrideCursor();
                             }});
    }
}

void TestDiarioClinico::testi_data()
{
    QTest::addColumn<int>("codice");
    QTest::addColumn<QSqlRecord>("sorgente");
    QTest::addColumn<QString>("testo");
    QTest::newRow("visita completa") << 1 << visita(1, "2026-01-01", 70, 175, 80, 120, 68) << kVisitaCompleta;
    // Pressure is mentioned only when both values are there: with minimum 0 and maximum 120 the
    // word "Press" is left out.
    QTest::newRow("una sola pressione") << 1 << visita(1, "2026-01-01", 70, 175, 0, 120, 68)
                                        << "Visita : Peso, Alt, f.c.";
    QTest::newRow("peso e altezza") << 1 << visita(1, "2026-01-01", 70, 175, 0, 0, 0) << "Visita : Peso, Alt";
    QTest::newRow("solo pressione") << 1 << visita(1, "2026-01-01", 0, 0, 80, 120, 0) << "Visita : Press";
    // Measures count after rounding to a whole number: 0.4 becomes 0 and is treated as absent,
    // while 0.6 in the next row becomes 1 and is reported.
    QTest::newRow("peso 0,4 non conta") << 1 << visita(1, "2026-01-01", 0.4, 175, 0, 0, 0) << "Visita : Alt";
    QTest::newRow("peso 0,6 conta") << 1 << visita(1, "2026-01-01", 0.6, 0, 0, 0, 0) << "Visita : Peso";
    // With no measure left the text is empty, not a bare "Visita :". An empty text is also what
    // makes an update drop the event's row.
    QTest::newRow("nessuna misura") << 1 << visita(1, "2026-01-01", 0.4, 0, 0, 0, 0) << QString();
    // The record has a null weight and lacks the other columns entirely; both count as not
    // measured.
    QTest::newRow("misure nulle") << 1 << riga({{"IDVisita", 1}, {"Peso", QVariant()}}) << QString();
    // Blanks around the description are trimmed, and the same goes for the vaccine's name in the
    // next row.
    QTest::newRow("esito") << 4 << esito(1, "2026-01-01", "  Emocromo completo ") << "Esito : Emocromo completo";
    QTest::newRow("terza dose") << 6 << dose(1, "2026-01-01", 3, " Antitetanica ")
                                << QString::fromUtf8("Somm. 3\u00BA dose Vacc. Antitetanica");
    QTest::newRow("prima dose") << 6 << dose(1, "2026-01-01", 1, "Epatite B")
                                << QString::fromUtf8("Somm. 1\u00BA dose Vacc. Epatite B");
    QTest::newRow("quinta dose") << 6 << dose(1, "2026-01-01", 5, "Epatite B")
                                 << QString::fromUtf8("Somm. 5\u00BA dose Vacc. Epatite B");
    // From 6 on the number is no longer printed as an ordinal: 6 gives "dose unica" and 7 gives
    // "Richiamo".
    QTest::newRow("dose unica") << 6 << dose(1, "2026-01-01", 6, "Febbre gialla") << "Somm. dose unica Vacc. Febbre gialla";
    QTest::newRow("richiamo") << 6 << dose(1, "2026-01-01", 7, "Antitetanica") << "Somm. Richiamo Vacc. Antitetanica";
    // Kind 2 yields no text even though the record carries a description.
    QTest::newRow("terapia: mai scritta") << 2 << esito(1, "2026-01-01", "x") << QString();
}

void TestDiarioClinico::testi()
{
    QFETCH(int, codice);
    QFETCH(QSqlRecord, sorgente);
    QFETCH(QString, testo);
    // QString equality treats null and empty as the same, so the rows expecting QString() accept
    // either.
    QCOMPARE(TestoEventoDiario(sorgente, codice), testo);
}

void TestDiarioClinico::date_data()
{
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("data");
    QTest::newRow("testo") << QVariant("2026-03-01") << "2026-03-01";
    QTest::newRow("data e ora") << QVariant("2026-03-01 10:30:00") << "2026-03-01";
    QTest::newRow("QDate") << QVariant(QDate(2026, 3, 1)) << "2026-03-01";
    // One minute before midnight must stay on the same day: the time is cut off, not rounded.
    QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2026, 3, 1), QTime(23, 59))) << "2026-03-01";
    QTest::newRow("vuota") << QVariant("") << QString();
    QTest::newRow("nulla") << QVariant() << QString();
    // Separators with blanks between them are text but not a date, and must give the same empty
    // result as no value.
    QTest::newRow("non una data") << QVariant("  /  /    ") << QString();
}

void TestDiarioClinico::date()
{
    QFETCH(QVariant, valore);
    QFETCH(QString, data);
    QCOMPARE(DataEventoDiario(valore), data);
}

// The diary is written from a first source, then rewritten from a second.
void TestDiarioClinico::aggiornamento_data()
{
    // prima is written first and dopo second. modificato is what the second write must report, and
    // attese the rows patient 1 must have of that kind after both.
    QTest::addColumn<int>("codice");
    QTest::addColumn<bool>("ricostruisci");
    QTest::addColumn<QList<QSqlRecord>>("prima");
    QTest::addColumn<QList<QSqlRecord>>("dopo");
    QTest::addColumn<bool>("modificato");
    QTest::addColumn<QStringList>("attese");
    using L = QList<QSqlRecord>;
    const QSqlRecord v1 = visita(1, "2026-03-01", 70, 175, 80, 120, 68, 5);
    // This visit has the code column with 0 in it, unlike visits built without the last argument.
    const QSqlRecord v2 = visita(2, "2026-04-01", 70, 0, 0, 0, 0, 0);
    const QString r1 = "1|2026-03-01|" + kVisitaCompleta + "|5";
    const QString r2 = "2|2026-04-01|Visita : Peso|0";
    QTest::newRow("nuove") << 1 << false << L{} << L{v1, v2} << true << QStringList{r1, r2};
    QTest::newRow("invariate") << 1 << false << L{v1, v2} << L{v1, v2} << false << QStringList{r1, r2};
    // The new date arrives as a QDate while the old one was text; it still has to be stored in the
    // same yyyy-MM-dd form.
    QTest::newRow("data cambiata") << 1 << false << L{v1} << L{visita(1, QDate(2026, 3, 2), 70, 175, 80, 120, 68, 5)}
                                   << true << QStringList{"1|2026-03-02|" + kVisitaCompleta + "|5"};
    QTest::newRow("testo cambiato") << 1 << false << L{v1} << L{visita(1, "2026-03-01", 70, 175, 0, 120, 68, 5)}
                                    << true << QStringList{"1|2026-03-01|Visita : Peso, Alt, f.c.|5"};
    // Date and text are the same, so the code alone must be enough to count as a change: 5 becomes
    // 9.
    QTest::newRow("solo il codice CIM") << 1 << false << L{v1} << L{visita(1, "2026-03-01", 70, 175, 80, 120, 68, 9)}
                                        << true << QStringList{"1|2026-03-01|" + kVisitaCompleta + "|9"};
    // The second source has no code column, so there is nothing to compare: the stored 5 survives
    // and no change is reported.
    QTest::newRow("sorgente senza CIM: resta") << 1 << false << L{v1} << L{visita(1, "2026-03-01", 70, 175, 80, 120, 68)}
                                               << false << QStringList{r1};
    // An event whose text becomes empty loses its diary row; the other visit, unchanged, keeps its
    // own. A missing date has the same effect in the next case.
    QTest::newRow("misure cancellate") << 1 << false << L{v1, v2} << L{visita(1, "2026-03-01", 0, 0, 0, 0, 0, 5), v2}
                                       << true << QStringList{r2};
    QTest::newRow("data cancellata") << 1 << false << L{v1, v2} << L{visita(1, QVariant(), 70, 175, 80, 120, 68, 5), v2}
                                     << true << QStringList{r2};
    // Nothing to write and nothing to remove: this must not be reported as a change, or the trees
    // would be reloaded for no reason.
    QTest::newRow("senza misure né riga") << 1 << false << L{} << L{visita(1, "2026-03-01", 0.4, 0, 0, 0, 0)} << false
                                          << QStringList{};
    // Without ricostruisci, an event missing from the source is not taken as deleted and its row
    // stays. Compare the last case, where rebuilding removes dose 3 because the second source
    // lists only dose 4.
    QTest::newRow("evento tolto dalla sorgente: resta") << 1 << false << L{v1, v2} << L{v2} << false << QStringList{r1, r2};
    // A record id of 0 identifies no event, so the visit is skipped even though it has a date and
    // a weight.
    QTest::newRow("senza chiave: ignorata") << 1 << false << L{} << L{visita(0, "2026-03-01", 70, 0, 0, 0, 0)} << false
                                            << QStringList{};
    QTest::newRow("esiti") << 4 << false << L{} << L{esito(7, "2026-05-05", "Spirometria ")} << true
                           << QStringList{"7|2026-05-05|Esito : Spirometria|0"};
    QTest::newRow("ricostruzione delle dosi")
        << 6 << true << L{dose(3, "2026-01-10", 1, "Epatite B"), dose(4, "2026-02-10", 2, "Epatite B")}
        << L{dose(4, "2026-02-10", 2, "Epatite B")} << true
        << QStringList{QString::fromUtf8("4|2026-02-10|Somm. 2\u00BA dose Vacc. Epatite B|0")};
}

void TestDiarioClinico::aggiornamento()
{
    QFETCH(int, codice);
    QFETCH(bool, ricostruisci);
    QFETCH(QList<QSqlRecord>, prima);
    QFETCH(QList<QSqlRecord>, dopo);
    QFETCH(bool, modificato);
    QFETCH(QStringList, attese);
    // Both arrays are indexed by the kind of event. Only 1, 4 and 6 are filled in because the data
    // rows use no others.
    const char *chiavi[] = {"", "IDVisita", "", "", "IDEsitoGen", "", "IDSomministrazione"};
    const char *date[] = {"", "DataVisita", "", "", "DataEsito", "", "DataSomministrazione"};
    // Rows of another patient and of another kind with the same ids are
    // none of this rewrite's business.
    QVERIFY(scriviRiga(2, "2026-03-01", "Visita : Peso", codice, 1));
    QVERIFY(scriviRiga(2, "2026-03-01", "Visita : Peso", codice, 4));
    // The other kind is 4 unless the test itself is about 4, in which case it is 1, so these rows
    // never fall under the kind being rewritten. Ids 1 and 4 are chosen to collide with ids found
    // in the sources.
    QVERIFY(scriviRiga(1, "2026-03-01", "Esito : X", codice == 4 ? 1 : 4, 1));
    QVERIFY(scriviRiga(1, "2026-03-01", "Esito : X", codice == 4 ? 1 : 4, 4));

    const EsitoDiario primo = AggiornaDiarioClinico(prima, chiavi[codice], date[codice], ricostruisci, codice);
    QVERIFY(primo.riuscito);
    const EsitoDiario secondo = AggiornaDiarioClinico(dopo, chiavi[codice], date[codice], ricostruisci, codice);
    QVERIFY(secondo.riuscito);
    // Only the second write is compared. The first one's outcome depends on whether prima was
    // empty, so it is just required to succeed.
    QCOMPARE(secondo.modificato, modificato);
    QCOMPARE(righe(1, codice), attese);
    // The 4 are the unrelated rows written above. In the first case, two expected rows give a
    // total of 6.
    QCOMPARE(contaRighe(), attese.size() + 4);
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// A row the archive refuses halfway leaves the diary as it was.
void TestDiarioClinico::tuttoONiente_data()
{
    QTest::addColumn<bool>("ricostruisci");
    QTest::newRow("aggiornamento") << false;
    QTest::newRow("ricostruzione") << true;
}

void TestDiarioClinico::tuttoONiente()
{
    QFETCH(bool, ricostruisci);
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // RAISE(ABORT) undoes only the statement that fired the trigger. Undoing the rows changed
    // before it is left to the diary's own transaction, which is what this test is about.
    QVERIFY(q.exec("CREATE TRIGGER rifiuta BEFORE INSERT ON \"Diario Clinico\" WHEN NEW.Descrizione = 'Esito : Rifiutato' "
                   "BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END"));
    const QList<QSqlRecord> prima{esito(1, "2026-01-01", "Emocromo"), esito(2, "2026-01-02", "Glicemia")};
    QVERIFY(AggiornaDiarioClinico(prima, "IDEsitoGen", "DataEsito", false, 4).riuscito);
    const QStringList attese = righe(1, 4);
    QCOMPARE(attese.size(), 2);

    // Event 1 changes date, event 2 loses its date and so its row, and event 3 is refused. The
    // refusal comes last so that there is earlier work to undo.
    const QList<QSqlRecord> dopo{esito(1, "2026-01-05", "Emocromo"), esito(2, "", "Glicemia"),
                                 esito(3, "2026-01-06", "Rifiutato")};
    const EsitoDiario e = AggiornaDiarioClinico(dopo, "IDEsitoGen", "DataEsito", ricostruisci, 4);
    QVERIFY(!e.riuscito);
    // Although statements had already run, the outcome must say nothing changed, since they were
    // all undone.
    QVERIFY(!e.modificato);
    QVERIFY(e.errore.contains("riga rifiutata"));
    QCOMPARE(righe(1, 4), attese);
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
    QVERIFY(m_messaggi->mostrati().first().testo.startsWith("Impossibile aggiornare il diario clinico."));
    // The connection is usable again afterwards.
    QVERIFY(AggiornaDiarioClinico({esito(4, "2026-02-01", "Azotemia")}, "IDEsitoGen", "DataEsito", false, 4).riuscito);
    // The two original rows plus the new one. Events 1 and 2 are not in this last source, but
    // without rebuilding they stay.
    QCOMPARE(righe(1, 4).size(), 3);
}

// Three rows share record id 8 and differ by kind or patient, so the deletion passes only if it
// matches patient, kind and id together.
void TestDiarioClinico::cancellaEvento()
{
    apriFinestra();
    QVERIFY(scriviRiga(1, "2026-03-01", kVisitaCompleta, 1, 8));
    QVERIFY(scriviRiga(1, "2026-03-01", "Esito : Emocromo", 4, 8));
    QVERIFY(scriviRiga(2, "2026-03-01", kVisitaCompleta, 1, 8));
    m_finestra->CaricaDiarioClinico();
    // Both of patient 1's events fall on the same day, so they sit under one date node; patient
    // 2's row must not appear.
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItem(0)->childCount(), 2);

    const EsitoDiario e = CancellaEventoDiario(1, 8, 1);
    QVERIFY(e.riuscito);
    QVERIFY(e.modificato);
    QCOMPARE(righe(1, 1), QStringList());
    QCOMPARE(righe(1, 4).size(), 1);
    QCOMPARE(righe(2, 1).size(), 1);
    // The trees show it at once.
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItem(0)->childCount(), 1);
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItem(0)->child(0)->text(0), QStringLiteral("Esito : Emocromo"));
}

void TestDiarioClinico::alberi_data()
{
    QTest::addColumn<int>("ruolo");
    QTest::newRow("amministratore") << int(tuAmministratore);
    QTest::newRow("medico") << int(tuMedico);
    QTest::newRow("segretaria") << int(tuSegretaria);
}

void TestDiarioClinico::alberi()
{
    QFETCH(int, ruolo);
    apriFinestra();
    // Rows are written out of date order, so the order seen later in the tree has to come from the
    // loading.
    QVERIFY(scriviRiga(1, "2026-03-01", kVisitaCompleta, 1, 11));
    QVERIFY(scriviRiga(1, "2025-12-31", "Terapia", 2, 5));
    QVERIFY(scriviRiga(1, "2026-05-10", "Somm. Richiamo Vacc. Antitetanica", 6, 14));
    QVERIFY(scriviRiga(1, "2026-03-01", "Esito : Emocromo", 4, 13));
    QVERIFY(scriviRiga(2, "2026-06-01", "Esito : Glicemia", 4, 20));
    const int ipoacusia = nuovaPatologia("389.1", "Ipoacusia neurosensoriale");
    const int ipertensione = nuovaPatologia("401", "Ipertensione essenziale");
    const int tolta = nuovaPatologia("999", "Cancellata");
    // Removing the pathology after taking its id leaves a code that points to nothing. The problem
    // that uses it, like the one with code 0, must be left out of the tree.
    QSqlQuery(frmDatiStile->cnStandards()).exec(QStringLiteral("DELETE FROM PatologieCIM WHERE ID = %1").arg(tolta));
    const int p1 = nuovoProblema(1, ipoacusia);
    nuovoProblema(1, 0);
    nuovoProblema(1, tolta);
    const int p4 = nuovoProblema(1, ipertensione);
    nuovoProblema(2, ipertensione);

    TipoUtenteCorrente = ruolo;
    // Setting the same patient again is what reloads both trees, now with the new role and the
    // rows just written.
    QVERIFY(ImpostaPazienteCorrente(1));
    QTreeWidget *diario = m_finestra->tvDiarioClinico;
    QTreeWidget *problemi = m_finestra->tvProblemi;
    // The secretary gets empty trees even though the rows exist for this patient.
    if (ruolo == tuSegretaria) {
        QCOMPARE(diario->topLevelItemCount(), 0);
        QCOMPARE(problemi->topLevelItemCount(), 0);
        return;
    }
    // Most recent day first. Sorting on the displayed text would put 31/12/2025 at the top, so the
    // order must follow the real date.
    QCOMPARE(testiRadice(diario), (QStringList{"10/05/2026", "01/03/2026", "31/12/2025"}));
    QTreeWidgetItem *marzo = diario->topLevelItem(1);
    QCOMPARE(marzo->childCount(), 2);
    QCOMPARE(marzo->child(0)->text(0), kVisitaCompleta);
    QCOMPARE(marzo->child(1)->text(0), QStringLiteral("Esito : Emocromo"));
    // Each event node carries the kind and the record id of its row; clic() relies on them to
    // reach the right window and record.
    QCOMPARE(DatiNodo(marzo->child(0)).CodiceEvento, 1);
    QCOMPARE(DatiNodo(marzo->child(0)).IDRecord, 11);
    QCOMPARE(DatiNodo(marzo->child(1)).CodiceEvento, 4);
    QCOMPARE(DatiNodo(marzo->child(1)).IDRecord, 13);
    for (int i = 0; i < diario->topLevelItemCount(); ++i)
        QVERIFY(diario->topLevelItem(i)->isExpanded());
    // The first node must be at the top of the view, so the tree may not be left scrolled down
    // after loading and expanding.
    QCOMPARE(diario->itemAt(QPoint(5, 2)), diario->topLevelItem(0));

    QCOMPARE(testiRadice(problemi), (QStringList{" (389.1) Ipoacusia neurosensoriale", " (401) Ipertensione essenziale"}));
    // Kind 0 marks a node as a problem, and its id is that of the problem's row, not of the
    // pathology.
    QCOMPARE(DatiNodo(problemi->topLevelItem(0)).CodiceEvento, 0);
    QCOMPARE(DatiNodo(problemi->topLevelItem(0)).IDRecord, p1);
    QCOMPARE(DatiNodo(problemi->topLevelItem(1)).IDRecord, p4);

    // Another patient: only his.
    QVERIFY(ImpostaPazienteCorrente(2));
    QCOMPARE(testiRadice(diario), QStringList{"01/06/2026"});
    QCOMPARE(testiRadice(problemi), QStringList{" (401) Ipertensione essenziale"});
    // No patient: nothing.
    QVERIFY(!ImpostaPazienteCorrente(0));
    QCOMPARE(diario->topLevelItemCount(), 0);
    QCOMPARE(problemi->topLevelItemCount(), 0);
}

// Rewriting without changes leaves the trees alone; a change reloads them.
void TestDiarioClinico::ricaricaSoloSeCambia()
{
    apriFinestra();
    const QList<QSqlRecord> visite{visita(1, "2026-03-01", 70, 175, 80, 120, 68)};
    // No explicit reload here: the write that reports a change must have refreshed the tree by
    // itself.
    QVERIFY(AggiornaDiarioClinico(visite, "IDVisita", "DataVisita", false, 1).modificato);
    QCOMPARE(testiRadice(m_finestra->tvDiarioClinico), QStringList{"01/03/2026"});

    // A node no reload would keep.
    new QTreeWidgetItem(m_finestra->tvDiarioClinico, QStringList{"segno"});
    QVERIFY(!AggiornaDiarioClinico(visite, "IDVisita", "DataVisita", false, 1).modificato);
    QCOMPARE(testiRadice(m_finestra->tvDiarioClinico), (QStringList{"01/03/2026", "segno"}));

    // Only the weight is left, so the same event on the same day goes from the four-item text to
    // "Visita : Peso".
    const QList<QSqlRecord> cambiate{visita(1, "2026-03-01", 70, 0, 0, 0, 0)};
    QVERIFY(AggiornaDiarioClinico(cambiate, "IDVisita", "DataVisita", false, 1).modificato);
    // The extra node has disappeared, which proves the tree was emptied and filled again and not
    // merely patched.
    QCOMPARE(testiRadice(m_finestra->tvDiarioClinico), QStringList{"01/03/2026"});
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItem(0)->child(0)->text(0), QStringLiteral("Visita : Peso"));
}

// A diary the archive cannot give is said, not shown as a patient without
// events.
void TestDiarioClinico::diarioIlleggibile()
{
    apriFinestra();
    QVERIFY(scriviRiga(1, "2026-03-01", kVisitaCompleta, 1, 11));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Renaming the table makes the next read fail with a genuine SQL error, while the connection
    // itself keeps working.
    QVERIFY(q.exec("ALTER TABLE \"Diario Clinico\" RENAME TO Altrove"));
    m_messaggi->svuota();
    // The patient is still accepted: failing to read the diary does not stop the selection, it
    // only leaves the tree empty and shows one message.
    QVERIFY(ImpostaPazienteCorrente(1));
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItemCount(), 0);
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
    QVERIFY(m_messaggi->mostrati().first().testo.startsWith("Impossibile leggere il diario clinico."));

    // Unreadable problems are said as well, not shown as none.
    QVERIFY(q.exec("ALTER TABLE Altrove RENAME TO \"Diario Clinico\""));
    // The diary table has its name back by now, so the only thing that can fail is the reading of
    // the problems.
    QVERIFY(q.exec("ALTER TABLE \"Problemi Correnti\" RENAME TO AltriProblemi"));
    m_messaggi->svuota();
    m_finestra->CaricaProblemi();
    QCOMPARE(m_finestra->tvProblemi->topLevelItemCount(), 0);
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QVERIFY(m_messaggi->mostrati().first().testo.startsWith("Impossibile leggere i problemi del paziente."));
}

void TestDiarioClinico::orarioNellaData()
{
    // Rows of an older archive may carry a time after the day: one day is
    // still one node.
    apriFinestra();
    QVERIFY(scriviRiga(1, "2026-03-01 00:00:00", kVisitaCompleta, 1, 11));
    QVERIFY(scriviRiga(1, "2026-03-01", "Esito : Emocromo", 4, 13));
    m_finestra->CaricaDiarioClinico();
    // The two stored dates differ as text, so grouping has to compare the day alone.
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItemCount(), 1);
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItem(0)->text(0), QStringLiteral("01/03/2026"));
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItem(0)->childCount(), 2);
}

void TestDiarioClinico::clic_data()
{
    QTest::addColumn<QString>("albero");
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QStringList>("aperte");
    QTest::newRow("visita") << "diario" << kVisitaCompleta << QStringList{"frmVisite", "frmVisite 11 0"};
    // A request opens its window without going to a record, so only the creation is logged.
    QTest::newRow("richiesta") << "diario" << "Richiesta" << QStringList{"frmRichiesteAccertamenti"};
    // Results open in the same window as requests; the final 1 is the flag that tells it the id
    // belongs to a result.
    QTest::newRow("esito") << "diario" << "Esito : Emocromo"
                           << QStringList{"frmRichiesteAccertamenti", "frmRichiesteAccertamenti 13 1"};
    QTest::newRow("dose") << "diario" << "Somm. Richiamo Vacc. Antitetanica"
                          << QStringList{"frmVaccinazioni", "frmVaccinazioni 14 0"};
    QTest::newRow("terapia") << "diario" << "Terapia" << QStringList{};
    QTest::newRow("data") << "diario" << "01/03/2026" << QStringList{};
    // The problem's id is not known until the row is inserted, so %1 is filled in by clic().
    QTest::newRow("problema") << "problemi" << " (401) Ipertensione essenziale"
                              << QStringList{"frmProblemiCorrenti", "frmProblemiCorrenti %1 0"};
}

void TestDiarioClinico::clic()
{
    QFETCH(QString, albero);
    QFETCH(QString, nodo);
    QFETCH(QStringList, aperte);
    apriFinestra();
    QVERIFY(scriviRiga(1, "2026-03-01", kVisitaCompleta, 1, 11));
    QVERIFY(scriviRiga(1, "2026-03-01", "Richiesta", 3, 12));
    QVERIFY(scriviRiga(1, "2026-03-01", "Esito : Emocromo", 4, 13));
    QVERIFY(scriviRiga(1, "2026-02-01", "Somm. Richiamo Vacc. Antitetanica", 6, 14));
    QVERIFY(scriviRiga(1, "2026-02-01", "Terapia", 2, 15));
    // A first problem is added so that the one clicked is not the only node in its tree, and the
    // id passed on must really come from the node.
    nuovoProblema(1, nuovaPatologia("389.1", "Ipoacusia neurosensoriale"));
    const int problema = nuovoProblema(1, nuovaPatologia("401", "Ipertensione essenziale"));
    QVERIFY(ImpostaPazienteCorrente(1));

    QTreeWidget *t = albero == QLatin1String("diario") ? m_finestra->tvDiarioClinico : m_finestra->tvProblemi;
    // Events are children of date nodes, so the search has to be recursive. Exactly one match is
    // required, or the click could land on the wrong node.
    const auto trovati = t->findItems(nodo, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(trovati.size(), 1);
    // Lets pending layout work finish, so that the rectangle asked for next is the final one.
    QApplication::processEvents();
    const QRect r = t->visualItemRect(trovati.first());
    QVERIFY(t->viewport()->rect().contains(r.center()));
    // Item views receive the mouse on their viewport, and visualItemRect() uses the same
    // coordinates.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    if (!aperte.isEmpty() && aperte.last().contains("%1"))
        aperte.last() = aperte.last().arg(problema);
    QCOMPARE(m_aperte, aperte);
    // The hourglass while the record opens, but not over a dialog it shows.
    if (aperte.size() > 1) {
        QVERIFY(m_attesa);
        QVERIFY(m_liberoNelDialogo);
    }
    // Holds for every data row, including clicks that open nothing: an override left behind would
    // change the cursor of the whole application.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

// The class is declared in this source, so the moc output has to be included after it.
QTEST_MAIN(TestDiarioClinico)
#include "tst_diarioclinico.moc"
