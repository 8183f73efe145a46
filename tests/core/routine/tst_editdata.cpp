/*
 * Runs a set of windows through one scenario: a date is typed into the window's date field by
 * simulated mouse and keyboard, the window is confirmed, and the stored value is compared with the
 * expected day. A table pairs each window with the query that reads its date back, and one switch
 * prepares the rows, opens the window and drives it. Windows that open a modal dialog get a
 * handler, registered before the click that brings the dialog up. The archive fixture is shared by
 * the tests, opened before each run and closed after it. A separate test covers a date that is
 * cleared by hand and refused.
 */
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/avvio/Globali.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/utenti/FrmDatiMedico.h"
#include "core/utenti/Password.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/FrmModificaFattura.h"
#include "practice/planner/AperturaPlanner.h"
#include "practice/planner/FrmModificaAppuntamento.h"
#include "practice/scadenze/FrmModificaScadenza.h"
#include "practice/scadenze/FrmScadenze.h"
#include "record/anamnesi/FinestraAnamnesi.h"
#include "record/anamnesi/FrmAnamnesiAbitudinivita.h"
#include "record/anamnesi/FrmAnamnesiLavorativa.h"
#include "record/anamnesi/FrmAnamnesiRemota.h"
#include "record/anamnesi/FrmAnamnesiSport.h"
#include "record/esiti/FrmInserimentoEsiti.h"
#include "record/pazienti/FrmAnagrafica.h"
#include "record/stampacartella/FrmStampaCartellaClinica.h"
#include "record/problemi/FrmProblemiCorrenti.h"
#include "record/vaccinazioni/FrmModificaSomministrazione.h"
#include "record/vaccinazioni/FrmModificaVaccinazione.h"
#include "record/visite/FrmModificaVisita.h"
#include "AmbienteAnamnesi.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

namespace {
// One value per data row, selecting the case of the switch that drives the window. The switch has
// no default, so a new value needs both a row and a case: without a case no window is driven and
// the final comparison has no typed date to find.
enum class FinestraData {
    AnamnesiLavorativa, AnamnesiSport, AnamnesiRemota, Scadenza, EsitoEsecuzione, EsitoData, Visita, Vaccinazione,
    Fattura, Problema, Appuntamento, Dose, Tabacco, Stupefacente, Nascita, Laurea, StampaCartella
};
}
// Makes the enum known to Qt's meta-type system, which addColumn and QFETCH use to carry it from
// the table to the test. The macro has to stand at global scope, so the anonymous namespace is
// closed before it and reopened later.
Q_DECLARE_METATYPE(FinestraData)

// A date typed into each window's date editor, the way the user does it:
// the field emptied, a click in its middle (or nothing, where the window
// opens on it), the digits, "Conferma"; what reaches the archive, or what
// the window goes on with where it stores nothing.
class TestEditData : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every data row, not just around each test function, so
    // each window starts from its own opening of the archive.
    void init();
    void cleanup();
    // Qt Test pairs this with the function of the same name without the suffix and runs that one
    // once per row, so both names must change together.
    void dataDigitataNelleFinestre_data();
    void dataDigitataNelleFinestre();
    void esitoSenzaDataRifiutato();

private:
    // Shared by all the tests: it gives the database, hosts the windows and collects the messages
    // shown. Rows reuse ids such as 3 and 7, so data must not carry over from one run to the next.
    AmbienteAnamnesi m_arch;
};

namespace {
// The user empties the field and clicks in its middle: the digits that
// follow are the whole date.
void digitaData(QLineEdit *campo, const char *cifre, bool clic = true)
{
    // Passing false tests a window that already has the focus in its date field: nothing is
    // clicked or cleared, and the digits go in as they are.
    if (clic) {
        QTest::mouseClick(campo, Qt::LeftButton, {}, campo->rect().center());
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(campo, Qt::Key_Backspace);
        // The separators stay when the digits are deleted, so an empty field reads "//" once its
        // blanks are removed, not an empty string.
        QCOMPARE(TogliSpazi(campo->text()), QStringLiteral("//"));
        // The second click puts the cursor in the middle of the emptied field. Digits entered from
        // there must still fill the date from its first position.
        QTest::mouseClick(campo, Qt::LeftButton, {}, campo->rect().center());
    }
    // Keys go to whatever widget has the focus, so this stops the digits from landing elsewhere. A
    // failed check returns from this helper only: the test is marked as failed, but the caller
    // goes on with its next line.
    QCOMPARE(QApplication::focusWidget(), campo);
    QTest::keyClicks(QApplication::focusWidget(), QLatin1String(cifre));
}

// Takes the result of findChild directly: a button that isn't found arrives as null and is
// reported here instead of being clicked.
void clicca(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Goes through the tab bar as a user would, finding the tab from its page, so reordering the tabs
// doesn't break the callers. The last check confirms that the page is in front before its fields
// are used.
void cliccaScheda(QTabWidget *schede, QWidget *pagina)
{
    QTabBar *barra = schede->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(schede->indexOf(pagina)).center());
    QCOMPARE(schede->currentWidget(), pagina);
}
}

// The order matters: the archive must be open before patients are inserted, and patient 1 must
// exist before becoming the current one. Many of the queries below look for IDPaziente = 1 for
// this reason.
void TestEditData::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_arch.inserisciDuePazienti();
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(900, 600);
}

// Also runs when a row fails halfway, so the printer registered by the invoice case doesn't
// outlive it.
void TestEditData::cleanup()
{
    RegistraStampaFattura({});
    m_arch.chiudi();
}

void TestEditData::dataDigitataNelleFinestre_data()
{
    QTest::addColumn<FinestraData>("finestra");
    // Where the window stores nothing, empty: the date the window goes on with is read instead.
    QTest::addColumn<QString>("archiviata");
    // The query finds the new record by the text the test types into it, so 'Tornitore' here and
    // in the handler must stay equal. The same holds for 'nuova' and 'Richiamo' below.
    QTest::newRow("Anamnesi lavorativa, Data inizio") << FinestraData::AnamnesiLavorativa
                                                       << "SELECT DataInizio FROM AnamnesiLavorativa WHERE Professione = 'Tornitore'";
    QTest::newRow("Anamnesi sportiva, Data inizio") << FinestraData::AnamnesiSport
                                                     << "SELECT DataInizio FROM AnamnesiSportiva WHERE Note = 'nuova'";
    QTest::newRow("Anamnesi remota, data d'ingresso") << FinestraData::AnamnesiRemota
                                                      << "SELECT Data_ingresso FROM AnamnesiRemota WHERE IDPaziente = 1";
    QTest::newRow("Scadenza nuova, data all'apertura") << FinestraData::Scadenza
                                                        << "SELECT Data FROM Scadenze WHERE Descrizione = 'Richiamo'";
    // This row and the next use the same stored outcome and the same window; they differ in the
    // field typed into and the column read.
    QTest::newRow("Esito, Data Esecuz.") << FinestraData::EsitoEsecuzione
                                         << "SELECT DataEsecuzione FROM \"Esiti Generici\" WHERE IDEsitoGen = 7";
    QTest::newRow("Esito, Data Esito") << FinestraData::EsitoData
                                       << "SELECT DataEsito FROM \"Esiti Generici\" WHERE IDEsitoGen = 7";
    QTest::newRow("Visita, data") << FinestraData::Visita << "SELECT DataVisita FROM Visite WHERE IDVisita = 3";
    QTest::newRow("Vaccinazione, Effettuata in data")
        << FinestraData::Vaccinazione << "SELECT DataEffettuata FROM Vaccinazioni WHERE IDVaccinazione = 3";
    // The year typed, not the one the window opened on, numbers the invoice.
    QTest::newRow("Fattura nuova, data") << FinestraData::Fattura << "SELECT Data FROM Fatture WHERE Numero = 2";
    QTest::newRow("Problema corrente, Data insorgenza")
        << FinestraData::Problema << "SELECT DataInsorgenza FROM \"Problemi Correnti\" WHERE IDPaziente = 1";
    // The hour stays as it was: only the day moves.
    QTest::newRow("Appuntamento, data") << FinestraData::Appuntamento
                                        << "SELECT date(Inizio) FROM Appuntamenti WHERE IDAppuntamento = 5"
                                           " AND time(Inizio) = '09:00:00' AND time(Fine) = '09:30:00'";
    QTest::newRow("Vaccinazione, Data somministrazione")
        << FinestraData::Dose << "SELECT DataSomministrazione FROM \"Somministrazioni Vaccinazioni\" WHERE IDVaccinazione = 3";
    QTest::newRow("Abitudini di vita, tabacco, Data Inizio")
        << FinestraData::Tabacco << "SELECT DataInizioConsumoTabacco FROM AnamnesiAbitudiniDiVita WHERE IDPaziente = 1";
    // The substance rows carry no patient of their own in this query, so the patient is reached
    // through the parent habits record.
    QTest::newRow("Abitudini di vita, stupefacente, data d'inizio")
        << FinestraData::Stupefacente << "SELECT s.DataInizio FROM AnamnesiAbitudinidiVitaStupefacenti s"
                                         " JOIN AnamnesiAbitudiniDiVita a ON a.ID = s.IDAnamnesi WHERE a.IDPaziente = 1";
    QTest::newRow("Anagrafica, data di nascita") << FinestraData::Nascita
                                                 << "SELECT data_nascita FROM Anagrafica WHERE IDPaziente = 1";
    QTest::newRow("Dati del Medico, Data di laurea") << FinestraData::Laurea
                                                     << "SELECT DataLaurea FROM Medici WHERE IDMedico = 7";
    QTest::newRow("Stampa cartella clinica, data d'inizio") << FinestraData::StampaCartella << QString();
}

void TestEditData::dataDigitataNelleFinestre()
{
    QFETCH(FinestraData, finestra);
    QFETCH(QString, archiviata);
    // Day, month, year: "10122026" must come back as 2026-12-10. Both 10 and 12 are valid months,
    // so swapping them would give 2026-10-12, a real date that the final comparison still tells
    // apart.
    const char *const cifre = "10122026";
    // Filled only by the clinical record printing case; the other rows read their date from the
    // archive.
    QDate usata;
    switch (finestra) {
    case FinestraData::AnamnesiLavorativa: {
        auto *lista = m_arch.ospita(new TfrmAnamnesiLavorativa);
        // Registered before SBNew is clicked, so that it is ready when the dialog appears. The
        // cast gives null if another kind of dialog opens, and the check then reports it.
        QuandoModale([cifre](QWidget *d) {
            auto *e = qobject_cast<TfrmModificaAnamnesiLavorativa *>(d);
            QVERIFY(e);
            QTest::keyClicks(e->DBProfessione, "Tornitore");
            digitaData(e->meDataInizio, cifre);
            clicca(e->findChild<QPushButton *>(QStringLiteral("btConferma")));
        });
        clicca(lista->SBNew);
        // There are two confirmations: the editor's, inside the handler, and the list's here. The
        // archive is read after both.
        clicca(lista->btConferma);
        break;
    }
    case FinestraData::AnamnesiSport: {
        auto *lista = m_arch.ospita(new TfrmAnamnesiSport);
        QuandoModale([cifre](QWidget *d) {
            auto *e = qobject_cast<TfrmModificaAnamnesiSport *>(d);
            QVERIFY(e);
            // The sport is set directly by id, since only the date is being typed as a user would;
            // the note is what the query later searches for.
            ImpostaIDCombo(e->DBSport, 1);
            QTest::keyClicks(e->DBNote, "nuova");
            digitaData(e->meDataInizio, cifre);
            clicca(e->findChild<QPushButton *>(QStringLiteral("btConferma")));
        });
        clicca(lista->SBNew);
        clicca(lista->btConferma);
        break;
    }
    case FinestraData::AnamnesiRemota: {
        // The pathology's ID is looked up by its code instead of being fixed. If nothing matched,
        // the insert would succeed without adding a row, and SBEdit would have no record to open.
        m_arch.esegui("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato, Flag_Ricovero) SELECT 1, ID, 1, 1"
                      " FROM PatologieCIM WHERE Cod_CIM = '250.00' AND Liv1 > 0 AND Liv2 > 0");
        auto *lista = m_arch.ospita(new TfrmAnamnesiRemota);
        QuandoModale([cifre](QWidget *d) {
            auto *ingresso = d->findChild<QLineEdit *>(QStringLiteral("edDataIngresso"));
            QVERIFY(ingresso);
            digitaData(ingresso, cifre);
            clicca(d->findChild<QPushButton *>(QStringLiteral("btConferma")));
        });
        clicca(lista->SBEdit);
        clicca(lista->btConferma);
        break;
    }
    case FinestraData::Scadenza: {
        auto *lista = m_arch.ospita(new TfrmScadenze);
        QuandoModale([cifre](QWidget *d) {
            auto *e = qobject_cast<TfrmModificaScadenza *>(d);
            QVERIFY(e);
            // Without an active window there is no focus widget to type into. It matters most
            // here, because digitaData is called without its click and relies on the focus the
            // editor sets by itself.
            QVERIFY(QTest::qWaitForWindowActive(e));
            // The editor opens on its date: the user just types.
            digitaData(e->meDataScadenza, cifre, false);
            QTest::keyClicks(e->DBDescrizione, "Richiamo");
            clicca(e->btConferma);
        });
        clicca(lista->SBNew);
        clicca(lista->btConferma);
        break;
    }
    case FinestraData::EsitoEsecuzione:
    case FinestraData::EsitoData: {
        // The outcome starts on 2026-12-01, nine days before the typed date, so an unchanged value
        // can't pass for a stored one. DataEsecuzione is not given, so that row tests filling in a
        // missing date.
        m_arch.esegui("INSERT INTO \"Esiti Generici\" (IDEsitoGen, CodicePrestazione, IDPaziente, DataEsito)"
                      " VALUES (7, 18, 1, '2026-12-01')");
        TfrmInserimentoEsiti f(m_arch.db(), 7);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        digitaData(finestra == FinestraData::EsitoData ? f.MEDataEsito : f.MEDataEsecuzione, cifre);
        clicca(f.btConferma);
        // The window is a local object, so its result can still be read after it has closed.
        // Accepted shows that the confirmation went through and the window wasn't merely
        // dismissed.
        QCOMPARE(f.result(), int(QDialog::Accepted));
        break;
    }
    case FinestraData::Visita: {
        // The stored date is far from the typed one: if the window failed to save, 2010-03-05
        // would be read back and the comparison would fail.
        m_arch.esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 1, '2010-03-05')");
        TfrmModificaVisita v(m_arch.db(), 3);
        // Checked before showing, so that a window that couldn't prepare record 3 is reported here
        // and not as a failed click later.
        QVERIFY(v.Pronta());
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        digitaData(v.MEData, cifre);
        clicca(v.btChiudi);
        QVERIFY(!v.isVisible());
        break;
    }
    case FinestraData::Vaccinazione: {
        m_arch.esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato) VALUES (3, 1, 2, 0)");
        TfrmModificaVaccinazione v(m_arch.db(), 3);
        QVERIFY(v.Pronta());
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        // The record starts with Stato 0, so the radio button is chosen before the date is typed.
        // digitaData then requires the field to accept the focus.
        clicca(v.rbEffettuata);
        digitaData(v.meEffettuataInData, cifre);
        clicca(v.btConferma);
        QVERIFY(!v.isVisible());
        break;
    }
    case FinestraData::Fattura: {
        // An earlier invoice, dated 1 March 2026, takes number 1. The new one, once dated 10
        // December 2026, falls in the same year and must become number 2, which is also the number
        // its query looks for.
        DatiFattura prima;
        prima.data = QDate(2026, 3, 1);
        QList<VoceFattura> nessuna;
        QString errore;
        QVERIFY2(SalvaFattura(m_arch.db(), &prima, &nessuna, &errore), qPrintable(errore));
        QCOMPARE(prima.numero, 1);
        // "Stampa" stores the invoice before printing it: a printer that
        // accepts everything leaves the archive to be read.
        RegistraStampaFattura([](const StampaDatiFattura &, int, QString *) { return true; });
        TfrmModificaFattura f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        digitaData(f.MEData, cifre);
        // Read right after typing, before any button is pressed: the number has to follow the date
        // while the window is still open.
        QCOMPARE(f.DBNumero->text(), QStringLiteral("2"));
        clicca(f.btStampa);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        break;
    }
    case FinestraData::Problema: {
        // As with the remote history, the pathology is looked up by code, and a missing match
        // would leave the list without the row clicked below.
        m_arch.esegui("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) SELECT 1, ID, 2"
                      " FROM PatologieCIM WHERE Cod_CIM = '250.00' AND Liv1 > 0 AND Liv2 > 0");
        auto *lista = m_arch.ospita(new TfrmProblemiCorrenti);
        QuandoModale([cifre](QWidget *d) {
            auto *insorgenza = d->findChild<QLineEdit *>(QStringLiteral("edDataInsorgenza"));
            QVERIFY(insorgenza);
            digitaData(insorgenza, cifre);
            clicca(d->findChild<QPushButton *>(QStringLiteral("btConferma")));
        });
        // This list needs a row selected before btApri. Item views receive mouse events on their
        // viewport, and visualRect is in viewport coordinates, so the click is sent there and not
        // to the view itself.
        const QModelIndex riga = lista->grProblemi->model()->index(0, 0);
        QTest::mouseClick(lista->grProblemi->viewport(), Qt::LeftButton, {},
                          lista->grProblemi->visualRect(riga).center());
        clicca(lista->btApri);
        clicca(lista->btConferma);
        break;
    }
    case FinestraData::Appuntamento: {
        // Doctor, resource and appointment go in this order because each row refers to those
        // before it. The appointment moves from 15 June to 10 December 2026; its query also
        // filters on 09:00 and 09:30, so a shifted hour would match no row.
        m_arch.esegui("INSERT INTO Medici (IDMedico, UserName, Cognome, Nome) VALUES (2, 'bianchi', 'Bianchi', 'Luca')");
        m_arch.esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome, IDMedicoAssociato) VALUES (1, 'Studio 1', 2)");
        m_arch.esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, Titolo, IDRisorsa, IDMedico, IDPaziente)"
                      " VALUES (5, '2026-06-15 09:00:00', '2026-06-15 09:30:00', 'Bruni Ugo', 1, 2, -1)");
        RichiestaAppuntamento richiesta;
        richiesta.idAppuntamento = 5;
        TfrmModificaAppuntamento a(richiesta, m_arch.db());
        a.show();
        QVERIFY(a.Aperto());
        QVERIFY(QTest::qWaitForWindowActive(&a));
        digitaData(a.deDataInizio, cifre);
        clicca(a.btConferma);
        // Salvato separates a real save from a window that simply closed, which the visibility
        // check alone couldn't do.
        QVERIFY(a.Salvato);
        QVERIFY(!a.isVisible());
        break;
    }
    case FinestraData::Dose: {
        m_arch.esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato) VALUES (3, 1, 2, 0)");
        TfrmModificaVaccinazione v(m_arch.db(), 3);
        QVERIFY(v.Pronta());
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        // The list of doses is on another page, which has to be in front before SBNuovo can be
        // clicked.
        cliccaScheda(v.pcPagine, v.tsSomministrazioni);
        // The date belongs to the dose dialog, not to the vaccination window behind it, so the
        // handler types it there. It waits for the dialog to be active, since the focus has to
        // move over from the parent.
        QuandoModale([cifre](QWidget *d) {
            auto *s = qobject_cast<TfrmModificaSomministrazione *>(d);
            QVERIFY(s);
            QVERIFY(QTest::qWaitForWindowActive(s));
            digitaData(s->meDataSomministrazione, cifre);
            ImpostaIDCombo(s->DBDose, 1);
            clicca(s->btConferma);
        });
        clicca(v.SBNuovo);
        // The dialog's confirmation is followed by the parent's, and the dose is read back only
        // after both.
        clicca(v.btConferma);
        QVERIFY(!v.isVisible());
        break;
    }
    case FinestraData::Tabacco: {
        auto *abitudini = m_arch.ospita(new TfrmAnamnesiAbitudinivita);
        // The widget is hosted inside another window, so it is the top-level one that must become
        // active.
        QVERIFY(QTest::qWaitForWindowActive(abitudini->window()));
        cliccaScheda(abitudini->pcPagine, abitudini->tsTabacco);
        digitaData(abitudini->edDataInizioTabacco, cifre);
        clicca(abitudini->btConferma);
        break;
    }
    case FinestraData::Stupefacente: {
        auto *abitudini = m_arch.ospita(new TfrmAnamnesiAbitudinivita);
        QVERIFY(QTest::qWaitForWindowActive(abitudini->window()));
        cliccaScheda(abitudini->pcPagine, abitudini->tsStupefacenti);
        QuandoModale([cifre](QWidget *d) {
            auto *tipo = d->findChild<QComboBox *>(QStringLiteral("cbTipo"));
            QVERIFY(tipo);
            // The type is picked by the id stored in the entry, not by its position. findData
            // gives -1 when there is no such entry, which would leave the combo with no selection.
            tipo->setCurrentIndex(tipo->findData(2));
            auto *inizio = d->findChild<QLineEdit *>(QStringLiteral("edDataInizio"));
            QVERIFY(inizio);
            digitaData(inizio, cifre);
            clicca(d->findChild<QPushButton *>(QStringLiteral("btConferma")));
        });
        clicca(abitudini->SBNuovo);
        clicca(abitudini->btConferma);
        break;
    }
    case FinestraData::Nascita: {
        // What the registry asks for besides the date: the worker's company,
        // department, task and tax code.
        m_arch.esegui("INSERT INTO Aziende (IDAzienda, RagioneSociale, ChiaveRagioneSociale) VALUES (501, 'Rossi S.p.A.',"
                      " 'rossi s.p.a.')");
        m_arch.esegui("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (601, 501, 'Produzione')");
        m_arch.esegui("INSERT INTO MansioniReparti (IDMansione, IDReparto, Descrizione) VALUES (701, 601, 'Saldatore')");
        m_arch.esegui("UPDATE Anagrafica SET ASL_codice_fiscale = 'RSSMRA80H15D704X', IDAzienda = 501, IDReparto = 601,"
                      " IDMansione = 701 WHERE IDPaziente = 1");
        TfrmAnagrafica a;
        // Set before the window is shown, so that it opens on the existing patient's data for
        // editing.
        a.InModifica = true;
        a.show();
        QVERIFY(QTest::qWaitForWindowActive(&a));
        // The birth date is on the first page shown, so no tab is clicked; this check fails if
        // another page comes up instead.
        QCOMPARE(a.pcPagine->currentWidget(), a.pgDatiAnagrafici);
        digitaData(a.MEDataNascita, cifre);
        clicca(a.btConferma);
        QVERIFY(a.Salvato());
        QVERIFY(!a.isVisible());
        break;
    }
    case FinestraData::Laurea: {
        m_arch.esegui(QStringLiteral("INSERT INTO Medici (IDMedico, UserName, Password, TipoUtente, Nome, Cognome, DataLaurea)"
                                     " VALUES (7, 'dottanna', '%1', 1, 'Anna', 'Verdi', '1995-07-14')")
                          .arg(HashPassword(QStringLiteral("segreta"))));
        // Makes doctor 7 the current one for this case only. The old value comes back when the
        // block is left, even through a failed check, and because this is declared before the
        // window, the window is destroyed first.
        const QScopedValueRollback medico(IDMedicoCorrente, 7);
        TfrmDatiMedico m(*frmDatiStile);
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        // The stored 1995-07-14 must show as 14/07/1995. This proves that the window has loaded
        // doctor 7 before the date is overwritten.
        QCOMPARE(m.edtDataLaurea->text(), QStringLiteral("14/07/1995"));
        digitaData(m.edtDataLaurea, cifre);
        clicca(m.btConferma);
        QCOMPARE(m.result(), int(QDialog::Accepted));
        break;
    }
    case FinestraData::StampaCartella: {
        TfrmStampaCartellaClinica c;
        c.show();
        QVERIFY(QTest::qWaitForWindowActive(&c));
        // The start date is tried with the outcomes section selected, which must be so from the
        // opening, without a click.
        QVERIFY(c.cbEsiti->isChecked());
        digitaData(c.meDataInizio, cifre);
        // The outcomes are printed from the date the drawing is handed.
        usata = c.Sezioni().DataInizio;
        clicca(c.btnChiudi);
        QVERIFY(!c.isVisible());
        break;
    }
    }
    // A refused date or a failed save usually shows a message. Checking this before the date puts
    // the message text in the failure report, instead of just two dates that differ.
    QVERIFY2(m_arch.messaggi()->testi().isEmpty(), qPrintable(m_arch.messaggi()->testi().join('\n')));
    const QString letta = archiviata.isEmpty() ? usata.toString(Qt::ISODate) : m_arch.valore(archiviata).toString();
    QCOMPARE(letta, QStringLiteral("2026-12-10"));
}

// The outcome's date emptied by hand is asked for, not stored empty.
void TestEditData::esitoSenzaDataRifiutato()
{
    // The stored date is what must survive the refused confirmation, so it is given a known value,
    // 2026-12-01.
    m_arch.esegui("INSERT INTO \"Esiti Generici\" (IDEsitoGen, CodicePrestazione, IDPaziente, DataEsito)"
                  " VALUES (7, 18, 1, '2026-12-01')");
    TfrmInserimentoEsiti f(m_arch.db(), 7);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Cleared by hand, without digitaData, because that helper goes on to type a new date and here
    // the field must stay empty when confirmed.
    QTest::mouseClick(f.MEDataEsito, Qt::LeftButton);
    QTest::keyClick(f.MEDataEsito, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.MEDataEsito, Qt::Key_Backspace);
    clicca(f.btConferma);
    // Compares the whole list, so exactly one message must have appeared, with this text.
    QCOMPARE(m_arch.messaggi()->testi(), QStringList{QStringLiteral("Inserire la data dell'esito!")});
    QVERIFY(f.isVisible());
    // The refusal must bring the user back to the field at fault. The digits typed further down
    // depend on it, as there is no click before them.
    QCOMPARE(QApplication::focusWidget(), f.MEDataEsito);
    // Reads the archive while the window is still open, to show that the refused attempt left the
    // old date untouched.
    QCOMPARE(m_arch.valore("SELECT DataEsito FROM \"Esiti Generici\" WHERE IDEsitoGen = 7").toString(),
             QStringLiteral("2026-12-01"));
    // The same window must recover: "02122026" gives 2026-12-02, one day after the original, so
    // the last comparison can tell a new save from the old value.
    QTest::keyClicks(QApplication::focusWidget(), "02122026");
    clicca(f.btConferma);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(m_arch.valore("SELECT DataEsito FROM \"Esiti Generici\" WHERE IDEsitoGen = 7").toString(),
             QStringLiteral("2026-12-02"));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestEditData)
#include "tst_editdata.moc"
