/*
 * Drives the patient registry form against a test archive, from typing and clicking down to the
 * rows it writes. init stores two physicians, two companies and one complete patient, makes him
 * current and fixes the clock; a test opens the form with apri, or through ApriAnagrafica when it
 * must run modally, and checks the archive with SQL. Answers to message boxes are queued in m_msg
 * before the click that asks, and callbacks for nested dialogs are registered before they open.
 * Some tests add a second connection or a second program on the same archive.
 */
#include "core/finestre/Larghezze.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/RigaLetta.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/documenti/StampaTesti.h"
#include "core/utenti/FrmLogin.h"
#include "core/utenti/Password.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/pazienti/PazientiNonConfermati.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Stampanti.h"
#include "record/CollegamentiCartella.h"
#include "record/pazienti/AperturaFoto.h"
#include "record/pazienti/FrmAnagrafica.h"
#include "record/pazienti/FrmCodiceFiscale.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/archivi/Postazioni.h"
#include "practice/aziende/Aziende.h"
#include "record/pazienti/FrmTelefono.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "ArchivioPazienti.h"
#include "DialoghiModali.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QScreen>
#include <QtTest>

namespace {

// Compared literally with the text the form shows, so it has to match it character by character.
const QString kSalvare = QStringLiteral("Voui Salvare le modifiche ?");
const QString kConsenso = QStringLiteral(
    "Il consenso al trattamento dei dati personali non risulta registrato. Stampare il modulo per il consenso ? ");
const QString kStatoSconosciuto = QStringLiteral(
    "Lo stato di nascita inserito non è presente nell'archivio si vuole procedere con l'inserimento ?");

QSqlDatabase db()
{
    return frmDatiStile->cnCartellaClinica();
}

// Returns the first column of the first row. A failed statement and an empty result both give an
// invalid QVariant, which reads as 0 or as an empty string, so a mistake in the SQL appears as a
// failed comparison and not as an SQL error.
QVariant valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// Counts the registry forms that still exist, hidden ones included, because topLevelWidgets lists
// windows whether shown or not. nuovoConfermato uses it to see whether the old form was destroyed.
int quanteAnagrafiche()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmAnagrafica *>(w))
            ++n;
    return n;
}

} // namespace

// Every test and every data row gets the archive built by init and leaves the program's global
// state to cleanup. The ids in the members are looked up after the inserts and not assumed, so the
// tests do not depend on how the archive numbers its rows.
class TestFrmAnagrafica : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apertura();
    void nuovoConfermato_data();
    void nuovoConfermato();
    void nuovoAbbandonato_data();
    void nuovoAbbandonato();
    void modificaConTelefoni();
    void validazione_data();
    void validazione();
    void statoDiNascita_data();
    void statoDiNascita();
    void aziendaRepartoMansione();
    void consensoConDatiMancanti();
    void calcola();
    void eta();
    void foto();
    void chiusura_data();
    void chiusura();
    void modificataAltrove();
    void nuovoCompletatoAltrove();
    void secondaCopiaDelProgramma();
    void registroApertoInUnAltroProgramma();
    void aziendaInCompilazioneNonOfferta();
    void nuovoDallaSegretaria_data();
    void nuovoDallaSegretaria();
    void medicoCheNonEMedico_data();
    void medicoCheNonEMedico();

private:
    void esegui(const QString &sql);
    std::unique_ptr<TfrmAnagrafica> apri(bool inModifica, int pagina = 0);

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    // The patient init inserts and makes current. Several queries below have no WHERE clause and
    // rely on his being the one patient stored.
    int m_rossi = 0;
    int m_azienda = 0, m_altraAzienda = 0;
    int m_produzione = 0, m_magazzino = 0, m_saldatore = 0, m_magazziniere = 0;
    int m_forli = 0;
};

void TestFrmAnagrafica::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // Ages, the proposed last visit and the mark on a new patient depend on the current time. With
    // this date a patient born on 17/06/1980 is 43: 2024 minus 1980 is 44, but June has not come
    // yet.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    esegui("INSERT INTO Medici (UserName, Nome, Cognome) VALUES ('bianchi', 'Luca', 'Bianchi'), ('verdi', 'Anna', 'Verdi')");
    // Anna Verdi is the user at the keyboard unless a test changes it, so she is the physician
    // proposed for a new patient.
    IDMedicoCorrente = valore("SELECT IDMedico FROM Medici WHERE UserName = 'verdi'").toInt();
    esegui("INSERT INTO Aziende (RagioneSociale, ChiaveRagioneSociale) VALUES ('Rossi S.p.A.', 'rossi s.p.a.'),"
           " ('Acme', 'acme')");
    m_azienda = valore("SELECT IDAzienda FROM Aziende WHERE RagioneSociale = 'Rossi S.p.A.'").toInt();
    m_altraAzienda = valore("SELECT IDAzienda FROM Aziende WHERE RagioneSociale = 'Acme'").toInt();
    // Two departments for the first company and one for the second: these are the counts
    // aziendaRepartoMansione expects in the department list. QString::arg replaces both
    // occurrences of %1 in a single call.
    esegui(QStringLiteral("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (%1, 'Produzione'), (%1, 'Magazzino'),"
                          " (%2, 'Uffici')").arg(m_azienda).arg(m_altraAzienda));
    m_produzione = valore("SELECT IDReparto FROM Reparti WHERE Descrizione = 'Produzione'").toInt();
    m_magazzino = valore("SELECT IDReparto FROM Reparti WHERE Descrizione = 'Magazzino'").toInt();
    // One job role for each of the two departments, so a list of one entry shows that the roles
    // are filtered by department.
    esegui(QStringLiteral("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (%1, 'Saldatore'), (%2, 'Magazziniere')")
               .arg(m_produzione).arg(m_magazzino));
    m_saldatore = valore("SELECT IDMansione FROM MansioniReparti WHERE Descrizione = 'Saldatore'").toInt();
    m_magazziniere = valore("SELECT IDMansione FROM MansioniReparti WHERE Descrizione = 'Magazziniere'").toInt();
    m_forli = valore("SELECT IDComune FROM Standards.Comuni WHERE Descrizione = 'Forlì'").toInt();
    // A record that passes all the registry's checks, so a test can break a single field and know
    // which refusal to expect. Birth and residence share the same municipality, and the TDP value
    // 1 appears in the form as consent granted.
    esegui(QStringLiteral("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, ID_Citta_Nascita, Residenza_CAP,"
                          " Residenza_ID_Citta, ASL_codice_fiscale, IDMedico, IDAzienda, IDReparto, IDMansione, DataUltimaVisita,"
                          " TDP, Note) VALUES ('Mario', 'Rossi', 1, '1980-06-17', %1, '47121', %1, 'RSSMRA80H17D704X', %2, %3,"
                          " %4, %5, '2023-11-02 00:00:00', 1, 'Allergico')")
               .arg(m_forli).arg(IDMedicoCorrente).arg(m_azienda).arg(m_produzione).arg(m_saldatore));
    // Ids only grow, so the highest one belongs to the row just inserted.
    m_rossi = valore("SELECT MAX(IDPaziente) FROM Anagrafica").toInt();
    esegui(QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero, Reperibile) VALUES (%1, 1, '0543 111', 'sera')")
               .arg(m_rossi));
    m_msg = std::make_unique<MessaggiScriptati>();
    QVERIFY(ImpostaPazienteCorrente(m_rossi));
}

void TestFrmAnagrafica::cleanup()
{
    // The photo handlers are global, and those foto registers capture its local variables by
    // reference; left in place they would outlive them.
    RegistraAcquisizioneFoto(nullptr);
    RegistraModificaFoto(nullptr);
    // Puts back an empty set of hooks for the same reason: the tests install lambdas that refer to
    // their own locals.
    AgganciPaziente() = AgganciPazienteCorrente();
    ImpostaPazienteCorrente(0);
    // Two tests run with another role, one by logging in and one by setting the global, so the
    // role is restored for the tests that follow.
    TipoUtenteCorrente = tuAmministratore;
    m_msg.reset();
    ImpostaOrologio(QDateTime());
    // Done after the current patient has been cleared, and before the environment the archive was
    // opened in goes away.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmAnagrafica::esegui(const QString &sql)
{
    // On failure QVERIFY2 records the error and returns from this helper only; the calling test
    // continues with its next line.
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(sql + "\n" + q.lastError().text()));
}

std::unique_ptr<TfrmAnagrafica> TestFrmAnagrafica::apri(bool inModifica, int pagina)
{
    // The two options are set between construction and show, because opening the form acts on
    // them: with inModifica false a new patient row is written at once. show does not block, so
    // the test keeps control and has to close the form itself.
    auto f = std::make_unique<TfrmAnagrafica>();
    f->InModifica = inModifica;
    f->Pagina = pagina;
    f->show();
    return f;
}

void TestFrmAnagrafica::apertura()
{
    auto f = apri(true);
    QCOMPARE(f->windowTitle(), QStringLiteral("Dati anagrafici e lavorativi"));
    QCOMPARE(f->property("contestoAiuto").toInt(), 4);
    QCOMPARE(f->pcPagine->currentWidget(), f->pgDatiAnagrafici);
    QCOMPARE(f->DBNome->text(), QStringLiteral("Mario"));
    QCOMPARE(f->MEDataNascita->text(), QStringLiteral("17/06/1980"));
    QCOMPARE(f->lbEta->text(), QStringLiteral("43"));
    QCOMPARE(f->CBSesso->currentText(), QStringLiteral("Maschio"));
    QCOMPARE(f->BEComuneNascita->text(), QStringLiteral("Forlì"));
    QCOMPARE(f->lbPrNascita->text(), QStringLiteral("FC"));
    QCOMPARE(f->CBMedico->currentText(), QStringLiteral("Verdi Anna"));
    QCOMPARE(f->TEAzienda->text(), QStringLiteral("Rossi S.p.A."));
    QCOMPARE(f->CBReparto->currentText(), QStringLiteral("Produzione"));
    QCOMPARE(f->CBMansione->currentText(), QStringLiteral("Saldatore"));
    QCOMPARE(f->MEDataUltimaVisita->text(), QStringLiteral("02/11/2023"));
    QCOMPARE(f->CBPrivacy->currentText(), QStringLiteral("Concesso"));
    QCOMPARE(f->DBNote->toPlainText(), QStringLiteral("Allergico"));
    QCOMPARE(f->GridTelefoni->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
    QCOMPARE(f->GridTelefoni->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Reperibile"));
    QCOMPARE(f->GridTelefoni->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Numero"));
    QCOMPARE(f->GridTelefoni->model()->rowCount(), 1);
    QCOMPARE(f->GridTelefoni->model()->index(0, 2).data().toString(), QStringLiteral("0543 111"));
    // Filling the fields from the archive must not count as a change, otherwise closing an
    // untouched registry would ask whether to save.
    QVERIFY(!f->Modificato);
    QVERIFY(m_msg->mostrati().isEmpty());
    // Cancelling closes without a question, which makes it the usual way for these tests to end
    // with a form still open.
    f->btAnnullaClick();
    // The page the opener asks for.
    auto g = apri(true, 1);
    QCOMPARE(g->pcPagine->currentWidget(), g->pgDatiLavorativi);
    g->btAnnullaClick();
}

void TestFrmAnagrafica::nuovoConfermato_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("consenso: Sì") << int(mrYes);
    QTest::newRow("consenso: No") << int(mrNo);
}

// Confirmed, the new patient becomes current once the registry has closed:
// the consent question, asked once, opens the registry again on its own.
void TestFrmAnagrafica::nuovoConfermato()
{
    QFETCH(int, risposta);
    // Installs the program's own hooks. It comes first because the test then replaces one of them,
    // and a later call could put the original back.
    CollegaCartellaClinica();
    QVERIFY(AgganciPaziente().apriAnagrafica);
    QStringList aperture;
    int prima = 0;
    // Records the arguments instead of opening a form: "1 1" stands for inModifica true and page
    // 1. It also counts the registries still alive at that moment.
    AgganciPaziente().apriAnagrafica = [&](bool inModifica, int pagina) {
        aperture << QStringLiteral("%1 %2").arg(inModifica).arg(pagina);
        prima = quanteAnagrafiche();
    };
    // Queued before the registry opens, since the consent question is asked before ApriAnagrafica
    // returns.
    m_msg->accoda(risposta);
    const int precedente = valore("SELECT MAX(IDPaziente) FROM Anagrafica").toInt();
    int nuovo = 0;
    // Runs while ApriAnagrafica is blocked in the modal form. The id is copied out because the
    // form no longer exists once the call returns.
    QuandoModale([&](QWidget *w) {
        auto *f = qobject_cast<TfrmAnagrafica *>(w);
        QVERIFY(f);
        nuovo = f->IDPaziente;
        // A new patient counts as modified before anything is typed, so closing his registry asks
        // whether to save.
        QVERIFY(f->Modificato);
        QCOMPARE(f->CBSesso->currentText(), QStringLiteral("Maschio"));
        QCOMPARE(f->CBMedico->currentText(), QStringLiteral("Verdi Anna"));
        QCOMPARE(f->MEDataUltimaVisita->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(f->CBPrivacy->currentText(), QStringLiteral("Non registrato"));
        // Written as the registry opened, marked as not yet confirmed by this
        // workstation at this moment.
        QCOMPARE(valore(QStringLiteral("SELECT DaConfermare FROM Anagrafica WHERE IDPaziente = %1").arg(nuovo)).toString(),
                 MarcaPazienteDaConfermare(Adesso()));
        f->DBNome->setText(QStringLiteral("Zeno"));
        f->DBCognome->setText(QStringLiteral("Èrcoli"));
        f->MEDataNascita->setText(QStringLiteral("01/02/1990"));
        f->DBCodiceFiscale->setText(QStringLiteral("RCLZNE90B01D704Q"));
        // Order matters: choosing the company fills the departments, and choosing the department
        // fills the job roles. findText would return -1 on a list not yet filled.
        f->ScegliAzienda(m_azienda, QStringLiteral("Rossi S.p.A."));
        f->CBReparto->setCurrentIndex(f->CBReparto->findText(QStringLiteral("Magazzino")));
        f->CBMansione->setCurrentIndex(f->CBMansione->findText(QStringLiteral("Magazziniere")));
        f->btConferma->click();
    });
    // Returns the id of the patient saved, which must be the one the form had already created when
    // it opened.
    const int salvato = ApriAnagrafica(false, 0);
    QCOMPARE(salvato, nuovo);
    QVERIFY(nuovo > precedente);
    QCOMPARE(IDPazienteCorrente(), nuovo);
    QCOMPARE(m_msg->testi(), QStringList{kConsenso});
    QCOMPARE(aperture, risposta == mrYes ? QStringList{"1 1"} : QStringList());
    // With Yes this proves that no registry was left when the hook ran. With No the hook is not
    // called and the value is still the initial 0.
    QCOMPARE(prima, 0);
    // Reads back what was written: the search key is the surname in lower case without its accent,
    // the date is stored year first, and department and job role are the ids of the entries chosen
    // by text.
    QCOMPARE(valore(QStringLiteral("SELECT Cognome || '|' || ChiaveCognome || '|' || data_nascita || '|' || IDReparto || '|'"
                                   " || IDMansione || '|' || IDMedico FROM Anagrafica WHERE IDPaziente = %1").arg(nuovo))
                 .toString(),
             QStringLiteral("Èrcoli|ercoli|1990-02-01|%1|%2|%3").arg(m_magazzino).arg(m_magazziniere).arg(IDMedicoCorrente));
    // Confirmed: the mark is gone.
    QCOMPARE(valore(QStringLiteral("SELECT DaConfermare IS NULL FROM Anagrafica WHERE IDPaziente = %1").arg(nuovo)).toInt(), 1);
}

void TestFrmAnagrafica::nuovoAbbandonato_data()
{
    QTest::addColumn<QString>("come");
    QTest::newRow("Annulla") << "annulla";
    QTest::newRow("chiusura e No") << "no";
}

void TestFrmAnagrafica::nuovoAbbandonato()
{
    QFETCH(QString, come);
    const int righe = valore("SELECT COUNT(*) FROM Anagrafica").toInt();
    auto f = apri(false);
    const int id = f->IDPaziente;
    // The row exists as soon as the form is open, which is why giving up has to delete it.
    QVERIFY(id > m_rossi);
    QCOMPARE(valore("SELECT COUNT(*) FROM Anagrafica").toInt(), righe + 1);
    // A photo was taken meanwhile.
    QVERIFY(QDir().mkpath(CartellaFotoAnagrafe()));
    QImage immagine(4, 4, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    // Saved under the new patient's id, so that abandoning him has a file to remove besides the
    // row.
    QVERIFY(immagine.save(CartellaFotoAnagrafe() + QStringLiteral("/%1.png").arg(id)));
    f->DBNome->setText(QStringLiteral("Abbandonato"));
    if (come == "annulla") {
        f->btAnnulla->click();
    } else {
        // Closing the window asks whether to save and No discards; the cancel button discards with
        // no question, so the other branch queues no answer.
        m_msg->accoda(mrNo);
        QVERIFY(f->close());
        QCOMPARE(m_msg->testi(), QStringList{kSalvare});
    }
    QVERIFY(!f->isVisible());
    QVERIFY(!f->Salvato());
    QCOMPARE(valore("SELECT COUNT(*) FROM Anagrafica").toInt(), righe);
    QVERIFY(CercaFotoAnagrafe(id).isEmpty());
    // An abandoned patient must not become current: the one selected before stays.
    QCOMPARE(IDPazienteCorrente(), m_rossi);
    // The id is never given again.
    auto g = apri(false);
    QVERIFY(g->IDPaziente > id);
    g->btAnnullaClick();
}

void TestFrmAnagrafica::modificaConTelefoni()
{
    auto f = apri(true);
    f->DBNome->setText(QStringLiteral("Marco"));
    f->pcPagine->setCurrentWidget(f->pgAltriDati);
    // A new phone: the kind "Casa" offered.
    QuandoModale([](QWidget *w) {
        auto *t = qobject_cast<TfrmTelefono *>(w);
        QVERIFY(t);
        QVERIFY(!t->InModifica);
        t->findChild<QLineEdit *>("TENumero")->setText(QStringLiteral("333 444"));
        t->findChild<QPushButton *>("btConferma")->click();
    });
    f->SBNewTel->click();
    // The grid shows the phone already, although the archive does not have it yet.
    QCOMPARE(f->GridTelefoni->model()->rowCount(), 2);
    // The old one goes.
    f->GridTelefoni->setCurrentIndex(f->GridTelefoni->model()->index(0, 0));
    m_msg->accoda(mrYes);
    f->SBDelTel->click();
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare il numero selezionato?"});
    QCOMPARE(valore("SELECT COUNT(*) FROM AnagraficaTelefono").toInt(), 1);  // nothing written yet
    f->btConferma->click();
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY(!f->isVisible());
    QCOMPARE(valore(QStringLiteral("SELECT Nome || '|' || ChiaveNome FROM Anagrafica WHERE IDPaziente = %1").arg(m_rossi)).toString(),
             QStringLiteral("Marco|marco"));
    // Confirming applies both edits together. GROUP_CONCAT joins all the phones left for the
    // patient, so the deleted one would appear in the text if it were still stored.
    QCOMPARE(valore(QStringLiteral("SELECT GROUP_CONCAT(l.Descrizione || ' ' || t.Numero) FROM AnagraficaTelefono t"
                                   " JOIN Lookups.ListaDescrizioniTelefono l ON l.IdTipo = t.IDTipo WHERE t.IDPaziente = %1")
                        .arg(m_rossi))
                 .toString(),
             QStringLiteral("Casa 333 444"));
    // The current patient's row, as the program reads it, is the new one.
    QCOMPARE(frmDatiStile->Anagrafica().value("Nome").toString(), QStringLiteral("Marco"));
}

void TestFrmAnagrafica::validazione_data()
{
    QTest::addColumn<QStringList>("campi");  // objectName=text; "sql:" runs before opening
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("fuoco");
    // Three fields are wrong and only the first is reported. The rows together fix the order of
    // the checks: dates, CAP, tax code, company, department, job role.
    QTest::newRow("data di nascita") << QStringList{"MEDataNascita=31/02/1980", "MEDataUltimaVisita=32/13/2020", "DBCAP=1"}
                                     << "La data di nascita immessa non è valida, inserire una data valida!" << 0
                                     << "MEDataNascita";
    QTest::newRow("data ultima visita") << QStringList{"MEDataUltimaVisita=32/13/2020", "DBCAP=1"}
                                        << "La data ultima visita immessa non è valida, inserire una data valida!" << 1
                                        << "MEDataUltimaVisita";
    QTest::newRow("cap corto") << QStringList{"DBCAP=4712", "DBCodiceFiscale="} << "Il Cap deve contenere cinque cifre!" << 0
                               << "DBCAP";
    QTest::newRow("cap con lettera") << QStringList{"DBCAP=47a21", "DBCodiceFiscale="}
                                     << "Il Cap può contenere solo caratteri numerici!" << 0 << "DBCAP";
    QTest::newRow("codice fiscale") << QStringList{"DBCodiceFiscale=RSS", "sql:UPDATE Anagrafica SET IDAzienda = 0"}
                                    << "Il Codice Fiscale deve contenere 16 caratteri" << 0 << "DBCodiceFiscale";
    // The focus goes to the button and not to the text field, because the company is chosen
    // through the picker that button opens.
    QTest::newRow("azienda") << QStringList{"sql:UPDATE Anagrafica SET IDAzienda = 0"}
                             << "E' necessario inserire l'azienda del paziente !" << 1 << "btAzienda";
    // "Uffici" belongs to the other company, so it is not among the departments offered for this
    // patient's and counts as none chosen.
    QTest::newRow("reparto di un'altra azienda")
        << QStringList{QStringLiteral("sql:UPDATE Anagrafica SET IDReparto = (SELECT IDReparto FROM Reparti WHERE Descrizione = 'Uffici')")}
        << "E' necessario inserire il reparto paziente !" << 1 << "CBReparto";
    QTest::newRow("mansione") << QStringList{"sql:UPDATE Anagrafica SET IDMansione = 0"}
                              << "E' necessario inserire la mansione del paziente !" << 1 << "CBMansione";
    QTest::newRow("nome") << QStringList{"DBNome=  "} << "Inserire il nome del paziente" << 0 << "DBNome";
    QTest::newRow("cognome") << QStringList{"DBCognome="} << "Inserire il cognome del paziente" << 0 << "DBCognome";
    // An empty date is not an invalid one: it passes the first check and is refused as a missing
    // field.
    QTest::newRow("data di nascita vuota") << QStringList{"MEDataNascita="} << "Inserire la data di nascita del paziente" << 0
                                           << "MEDataNascita";
}

void TestFrmAnagrafica::validazione()
{
    QFETCH(QStringList, campi);
    QFETCH(QString, messaggio);
    QFETCH(int, pagina);
    QFETCH(QString, fuoco);
    // These statements have to run before the form opens, because it reads the patient's row at
    // that point. The prefix "sql:" is four characters long, hence mid(4).
    for (const QString &c : campi)
        if (c.startsWith("sql:"))
            esegui(c.mid(4));
    // A snapshot of the fields the rows alter by typing, compared again at the end to show that a
    // refused confirmation writes nothing.
    const QString prima = valore("SELECT Nome || Cognome || data_nascita || Residenza_CAP || ASL_codice_fiscale FROM Anagrafica").toString();
    auto f = apri(true);
    f->activateWindow();
    // The refusal moves the focus, so the window is made active before the button is pressed.
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    for (const QString &c : campi) {
        if (c.startsWith("sql:"))
            continue;
        // The part before the equals sign is the object name of the field, so renaming a widget in
        // the form breaks the rows that mention it.
        auto *edit = f->findChild<QLineEdit *>(c.section('=', 0, 0));
        QVERIFY2(edit, qPrintable(c));
        edit->setText(c.section('=', 1));
    }
    // Starts from a page that no row expects, so landing on the right one proves that the refusal
    // switched pages.
    f->pcPagine->setCurrentWidget(f->pgAltriDati);
    f->btConferma->click();
    // A list of exactly one message: the confirmation stops at the first fault.
    QCOMPARE(m_msg->testi(), QStringList{messaggio});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbOK));
    QVERIFY(f->isVisible());
    QCOMPARE(f->pcPagine->currentIndex(), pagina);
    QVERIFY(f->focusWidget());
    QCOMPARE(f->focusWidget()->objectName(), fuoco);
    QCOMPARE(valore("SELECT Nome || Cognome || data_nascita || Residenza_CAP || ASL_codice_fiscale FROM Anagrafica").toString(), prima);
    f->btAnnullaClick();
}

void TestFrmAnagrafica::statoDiNascita_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("Sì") << int(mrYes);
    QTest::newRow("No") << int(mrNo);
}

void TestFrmAnagrafica::statoDiNascita()
{
    QFETCH(int, risposta);
    const int stati = valore("SELECT COUNT(*) FROM Standards.Stati").toInt();
    auto f = apri(true);
    f->BEStatoNascita->setText(QStringLiteral("Atlantide"));
    f->DBCAP->setText(QStringLiteral("12"));  // checked after the state
    m_msg->accoda(risposta);
    f->btConferma->click();
    QCOMPARE(m_msg->testi().first(), kStatoSconosciuto);
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    if (risposta == mrYes) {
        // The state is stored as soon as the user says Yes, and it stays there even though the CAP
        // then blocks the confirmation.
        QCOMPARE(valore("SELECT COUNT(*) FROM Standards.Stati").toInt(), stati + 1);
        QCOMPARE(m_msg->testi().value(1), QStringLiteral("Il Cap deve contenere cinque cifre!"));
        // An empty CAP is accepted, so nothing else holds back the second confirmation, and the
        // state is by now in the archive.
        f->DBCAP->clear();
        f->btConferma->click();
        QVERIFY(!f->isVisible());
        QCOMPARE(valore("SELECT s.Descrizione FROM Anagrafica a JOIN Standards.Stati s ON s.ID = a.ID_Stato_Nascita").toString(),
                 QStringLiteral("Atlantide"));
    } else {
        // No ends the confirmation at once: the wrong CAP is not reported, no state is added, and
        // the focus returns to the field to correct.
        QCOMPARE(m_msg->mostrati().size(), 1);
        QCOMPARE(valore("SELECT COUNT(*) FROM Standards.Stati").toInt(), stati);
        QCOMPARE(f->pcPagine->currentWidget(), f->pgDatiAnagrafici);
        QCOMPARE(f->focusWidget(), f->BEStatoNascita);
        f->btAnnullaClick();
    }
}

void TestFrmAnagrafica::aziendaRepartoMansione()
{
    // Clears the whole chain, so that each list can be tried without the choice it depends on.
    esegui("UPDATE Anagrafica SET IDAzienda = 0, IDReparto = 0, IDMansione = 0");
    auto f = apri(true, 1);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QVERIFY(f->TEAzienda->text().isEmpty());
    // Merely entering the department list without a company raises the warning and sends the focus
    // to the button that chooses one.
    f->CBReparto->setFocus();
    QCOMPARE(m_msg->testi(), QStringList{"Prima di indicare il reparto è necessario selezionare un'azienda !"});
    QCOMPARE(f->focusWidget(), f->btAzienda);
    m_msg->svuota();
    f->CBMansione->setFocus();
    // Only the first message is compared, so further ones raised while the focus moves back are
    // tolerated. The script is emptied before and after, to keep the steps apart.
    QCOMPARE(m_msg->testi().first(), QStringLiteral("Prima di indicare la mansione è necessario selezionare prima un reparto !"));
    m_msg->svuota();
    // The warnings and the moving focus have changed no data.
    QVERIFY(!f->Modificato);
    // The company through the picker.
    QuandoModale([](QWidget *w) {
        auto *b = w->findChild<QPushButton *>("btSeleziona");
        auto *cerca = w->findChild<QLineEdit *>("txtCerca");
        QVERIFY(b && cerca);
        // The typed text narrows the list to the one company that matches, and the selection
        // button then takes it.
        QTest::keyClicks(cerca, QStringLiteral("ross"));
        b->click();
    });
    f->btAzienda->click();
    QCOMPARE(f->IDAzienda(), m_azienda);
    QCOMPARE(f->TEAzienda->text(), QStringLiteral("Rossi S.p.A."));
    QVERIFY(f->Modificato);
    // Only the departments of the chosen company are offered: two here, and one after the switch
    // to the other company.
    QCOMPARE(f->CBReparto->count(), 2);
    f->CBReparto->setCurrentIndex(f->CBReparto->findText(QStringLiteral("Produzione")));
    QCOMPARE(f->CBMansione->count(), 1);
    f->CBMansione->setCurrentIndex(0);
    // Another company: department and job role cleared.
    f->ScegliAzienda(m_altraAzienda, QStringLiteral("Acme"));
    // The single department of the new company is offered but not chosen for the user; without it
    // the list of job roles stays empty.
    QCOMPARE(f->CBReparto->currentIndex(), -1);
    QCOMPARE(f->CBReparto->count(), 1);
    QCOMPARE(f->CBMansione->currentIndex(), -1);
    QCOMPARE(f->CBMansione->count(), 0);
    // A usual long name shows whole; a longer one shows its start (not its
    // end, as a field filled by the program does), whole in the tooltip.
    const QString lunga = QStringLiteral("Officine Meccaniche Lombarde S.p.A.");
    esegui("INSERT INTO Aziende (RagioneSociale, ChiaveRagioneSociale) VALUES"
           " ('Officine Meccaniche Lombarde S.p.A.', 'officine meccaniche lombarde s.p.a.')");
    QuandoModale([](QWidget *w) {
        auto *b = w->findChild<QPushButton *>("btSeleziona");
        auto *cerca = w->findChild<QLineEdit *>("txtCerca");
        QVERIFY(b && cerca);
        QTest::keyClicks(cerca, QStringLiteral("offic"));
        QTest::mouseClick(b, Qt::LeftButton);
    });
    QTest::mouseClick(f->btAzienda, Qt::LeftButton);
    QCOMPARE(f->TEAzienda->text(), lunga);
    // Lets the pending layout events run, so that the width read next is the final one.
    QCoreApplication::processEvents();
    QVERIFY2(f->TEAzienda->width() >= LarghezzaCampo(f->TEAzienda, lunga),
             qPrintable(QString("%1 px, ne servono %2").arg(f->TEAzienda->width()).arg(LarghezzaCampo(f->TEAzienda, lunga))));
    const QString lunghissima = QStringLiteral("Consorzio Intercomunale per la Raccolta e lo Smaltimento dei Rifiuti"
                                               " Solidi Urbani della Bassa Bergamasca S.c.a r.l.");
    // The name is shown as passed and not looked up by id, so any long text can be tried with an
    // existing company.
    f->ScegliAzienda(m_altraAzienda, lunghissima);
    QCoreApplication::processEvents();
    // With the cursor at position 0 the field shows the beginning of a text that does not fit. The
    // tooltip carries the whole name, and the window must not grow past the screen to make room.
    QCOMPARE(f->TEAzienda->cursorPosition(), 0);
    QCOMPARE(f->TEAzienda->toolTip(), lunghissima);
    QVERIFY(f->width() <= f->screen()->availableGeometry().width());
    QVERIFY(m_msg->mostrati().isEmpty());
    f->btAnnullaClick();
}

void TestFrmAnagrafica::calcola()
{
    auto f = apri(true);
    // A recognisable old value: it must survive a refused or cancelled computation and be replaced
    // by an accepted one.
    f->DBCodiceFiscale->setText(QStringLiteral("VECCHIO"));
    f->MEDataNascita->setText(QString());
    f->btCalcola->click();
    // A missing date is reported by a message box before the dialog opens, so no modal callback is
    // registered for this click.
    QCOMPARE(m_msg->testi(), QStringList{"Non è stata inserita la data di nascaita del paziente."});
    m_msg->svuota();
    // A refused computation: the reason shown, nothing to accept, the code kept.
    f->MEDataNascita->setText(QStringLiteral("17/06/1980"));
    // An apostrophe is enough to pass the check for missing names, but it holds no letter, so the
    // refusal comes from the dialog itself.
    f->DBCognome->setText(QStringLiteral("'"));
    f->DBNome->setText(QStringLiteral("'"));
    QuandoModale([](QWidget *w) {
        auto *d = qobject_cast<TfrmCodiceFiscale *>(w);
        QVERIFY(d);
        QVERIFY(!d->btAccetta->isEnabled());
        QVERIFY(!d->lbMotivo->text().isEmpty());
        d->btAnnulla->click();
    });
    f->btCalcola->click();
    QCOMPARE(f->DBCodiceFiscale->text(), QStringLiteral("VECCHIO"));
    f->DBCognome->setText(QStringLiteral("Rossi"));
    f->DBNome->setText(QStringLiteral("Maria"));
    f->CBSesso->setCurrentIndex(1);
    QuandoModale([](QWidget *w) {
        auto *d = qobject_cast<TfrmCodiceFiscale *>(w);
        QVERIFY(d);
        d->btAccetta->click();
    });
    f->btCalcola->click();
    QVERIFY(m_msg->mostrati().isEmpty());
    // June is H, and the day is 17 plus 40 for a woman, 57; D704 is Forlì. Maria gives the same
    // MRA as Mario. The sixteenth character is the check character and is left out of the
    // comparison.
    QCOMPARE(f->DBCodiceFiscale->text().left(15), QStringLiteral("RSSMRA80H57D704"));
    f->btAnnullaClick();
}

void TestFrmAnagrafica::eta()
{
    auto f = apri(true);
    // The label follows each change of the date field. On 15/03/2024 a birthday on the 16th still
    // gives 43, one on the 15th gives 44, and a birth in the future empties the label.
    f->MEDataNascita->setText(QStringLiteral("16/03/1980"));
    QCOMPARE(f->lbEta->text(), QStringLiteral("43"));
    f->MEDataNascita->setText(QStringLiteral("15/03/1980"));
    QCOMPARE(f->lbEta->text(), QStringLiteral("44"));
    f->MEDataNascita->setText(QStringLiteral("16/03/2024"));
    QCOMPARE(f->lbEta->text(), QString());
    f->btAnnullaClick();
}

void TestFrmAnagrafica::foto()
{
    {
        auto f = apri(true);
        QCOMPARE(f->btFoto->text(), QStringLiteral("Imposta Foto"));
        // No acquisition handler is registered yet, so the button can only report that the
        // function is not available.
        f->btFoto->click();
        QCOMPARE(m_msg->testi(), QStringList{"La funzione non è ancora disponibile."});
        QString destinazione;
        // Plays the part of the camera: it writes a small image to the path the form passes,
        // creating the folder first since it may not exist.
        RegistraAcquisizioneFoto([&](const QString &file, QWidget *) {
            destinazione = file;
            QImage immagine(8, 10, QImage::Format_RGB32);
            immagine.fill(Qt::blue);
            QDir().mkpath(QFileInfo(file).path());
            immagine.save(file, "PNG");
        });
        f->btFoto->click();
        QCOMPARE(destinazione, NomeFileFotoAnagrafe(m_rossi));
        // The form looks for the photo again after the handler returns, so the button now offers
        // to change it.
        QCOMPARE(f->btFoto->text(), QStringLiteral("Modifica Foto"));
        QVERIFY(f->imFoto->hasScaledContents());
        QVERIFY(!f->imFoto->pixmap().isNull());
        QVERIFY(!f->Modificato);  // a photo is no change of the record
        f->btAnnullaClick();
    }
    // A second form, opened after the first is gone, has to find the photo on disk.
    auto g = apri(true);
    QCOMPARE(g->btFoto->text(), QStringLiteral("Modifica Foto"));
    QString modificato;
    RegistraModificaFoto([&](const QString &file, QWidget *) { modificato = file; });
    g->btFoto->click();
    QCOMPARE(modificato, CercaFotoAnagrafe(m_rossi));
    g->btAnnullaClick();
}

void TestFrmAnagrafica::chiusura_data()
{
    QTest::addColumn<QString>("modifica");
    QTest::addColumn<bool>("domanda");
    QTest::newRow("nessuna modifica") << "" << false;
    QTest::newRow("nome") << "nome" << true;
    QTest::newRow("sesso") << "sesso" << true;
    QTest::newRow("azienda") << "azienda" << true;
    QTest::newRow("note") << "note" << true;
}

void TestFrmAnagrafica::chiusura()
{
    QFETCH(QString, modifica);
    QFETCH(bool, domanda);
    auto f = apri(true);
    if (modifica == "nome")
        f->DBNome->setText("Marco");
    else if (modifica == "sesso")
        f->CBSesso->setCurrentIndex(1);
    else if (modifica == "azienda")
        f->ScegliAzienda(m_altraAzienda, QStringLiteral("Acme"));
    else if (modifica == "note")
        f->DBNote->setPlainText("Altro");
    // Queued for every row; when nothing was modified no question is asked and the answer stays
    // unused.
    m_msg->accoda(mrCancel);
    f->reject();
    QCOMPARE(m_msg->testi(), domanda ? QStringList{kSalvare} : QStringList());
    // Cancel keeps the registry open, so the window is still visible exactly when the question was
    // asked. A second attempt answered with No then closes it.
    QCOMPARE(f->isVisible(), domanda);
    if (domanda) {
        m_msg->accoda(mrNo);
        f->reject();
        QVERIFY(!f->isVisible());
    }
    // Name, sex, company and notes joined in one string. They still hold the values from init:
    // none of the edits was written.
    QCOMPARE(valore("SELECT Nome || Maschio || IDAzienda || Note FROM Anagrafica").toString(),
             QStringLiteral("Mario1%1Allergico").arg(m_azienda));
}

void TestFrmAnagrafica::modificataAltrove()
{
    auto f = apri(true);
    {
        // Writes through a separate connection after the form has loaded the row, and closes it
        // before the confirmation.
        AltraPostazione altra(db());
        QVERIFY2(altra.esegui("UPDATE Anagrafica SET Note = 'Scritto altrove'"), qPrintable(altra.errore()));
    }
    f->DBNome->setText(QStringLiteral("Marco"));
    f->btConferma->click();
    // The expected text is built with the program's own function from the description alone, so
    // the test follows any change of wording.
    RigaLetta letta;
    letta.descrizione = QStringLiteral("il paziente «Rossi Mario»");
    QCOMPARE(m_msg->testi(), QStringList{MessaggioModificaAltrove(letta)});
    QVERIFY(f->isVisible());
    QCOMPARE(f->DBNome->text(), QStringLiteral("Marco"));
    // The confirmation is refused as a whole: the other workstation's note is kept and the new
    // name is not stored, while the form still shows what was typed.
    QCOMPARE(valore("SELECT Nome || '|' || Note FROM Anagrafica").toString(), QStringLiteral("Mario|Scritto altrove"));
    f->btAnnullaClick();
}

// Another workstation filled in and confirmed the new patient while this
// registry was open on him: giving it up removes nothing of his.
void TestFrmAnagrafica::nuovoCompletatoAltrove()
{
    auto f = apri(false);
    const int id = f->IDPaziente;
    {
        AltraPostazione altra(db());
        // Setting DaConfermare to NULL is what confirming does, so the row no longer counts as
        // this form's unfinished one.
        QVERIFY2(altra.esegui(QStringLiteral("UPDATE Anagrafica SET Cognome = 'Neri', Nome = 'Lia', DaConfermare = NULL"
                                             " WHERE IDPaziente = %1").arg(id)),
                 qPrintable(altra.errore()));
        QVERIFY2(altra.esegui(QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero) VALUES (%1, 1, '051 2')")
                                  .arg(id)),
                 qPrintable(altra.errore()));
    }
    f->btAnnulla->click();
    QVERIFY(!f->isVisible());
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Impossibile eliminare il nuovo paziente:\nIl paziente non viene "
                                                        "eliminato: dopo che questa finestra lo aveva creato, un'altra "
                                                        "postazione ne ha modificato o cancellato i dati.")});
    // The refused deletion leaves both the patient and the phone added elsewhere, and the form
    // closes all the same.
    QCOMPARE(valore(QStringLiteral("SELECT Cognome || ' ' || Nome || '|' || (DaConfermare IS NULL) FROM Anagrafica"
                                   " WHERE IDPaziente = %1").arg(id))
                 .toString(),
             QStringLiteral("Neri Lia|1"));
    QCOMPARE(valore(QStringLiteral("SELECT Numero FROM AnagraficaTelefono WHERE IDPaziente = %1").arg(id)).toString(),
             QStringLiteral("051 2"));
}

// A second copy of the program started on the same computer and account
// (a double click too many) while a new worker's registry is open in the
// first: its start-up leaves him alone, and the first copy then saves him.
void TestFrmAnagrafica::secondaCopiaDelProgramma()
{
    auto f = apri(false);
    const int id = f->IDPaziente;
    f->DBNome->setText(QStringLiteral("Zeno"));
    f->DBCognome->setText(QStringLiteral("Èrcoli"));
    {
        // A second data object with its own connections stands in for the second copy, within the
        // same process.
        TfrmDatiStile secondo;
        QVERIFY2(secondo.ApriConnessioni(), qPrintable(secondo.ultimoErrore()));
        // Starts at -1, so that a 0 afterwards shows that the function set it.
        int rimossi = -1;
        QString errore;
        QVERIFY2(RimuoviPazientiNonConfermati(secondo.cnCartellaClinica(), Adesso(), &rimossi, &errore), qPrintable(errore));
        QCOMPARE(rimossi, 0);
        // Nor a day later, while the first copy still runs.
        QVERIFY2(RimuoviPazientiNonConfermati(secondo.cnCartellaClinica(), Adesso().addDays(2), &rimossi, &errore),
                 qPrintable(errore));
        QCOMPARE(rimossi, 0);
    }
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = %1").arg(id)).toInt(), 1);
    f->MEDataNascita->setText(QStringLiteral("01/02/1990"));
    f->DBCodiceFiscale->setText(QStringLiteral("RCLZNE90B01D704Q"));
    f->ScegliAzienda(m_azienda, QStringLiteral("Rossi S.p.A."));
    f->CBReparto->setCurrentIndex(f->CBReparto->findText(QStringLiteral("Magazzino")));
    f->CBMansione->setCurrentIndex(f->CBMansione->findText(QStringLiteral("Magazziniere")));
    // Declines to print the consent. The same confirmation would fail if the clean-up above had
    // removed the row.
    m_msg->accoda(mrNo);
    f->btConferma->click();
    QVERIFY2(f->Salvato(), qPrintable(m_msg->testi().join('|')));
    QCOMPARE(valore(QStringLiteral("SELECT Cognome || '|' || (DaConfermare IS NULL) FROM Anagrafica WHERE IDPaziente = %1")
                        .arg(id))
                 .toString(),
             QStringLiteral("Èrcoli|1"));

    // Once the first copy is gone, a new worker it left unconfirmed goes at
    // the next start.
    auto g = apri(false);
    const int abbandonato = g->IDPaziente;
    const QString marca = valore(QStringLiteral("SELECT DaConfermare FROM Anagrafica WHERE IDPaziente = %1").arg(abbandonato))
                              .toString();
    // The mark ends with the presence id of the copy that created the patient. This ties an
    // unconfirmed row to a running program and lets others tell whether it is still being filled
    // in.
    QVERIFY2(marca.endsWith(QStringLiteral(" #") + frmDatiStile->IdPresenza()), qPrintable(marca));
    // Closing the connections ends the first copy's presence, although the form g still exists
    // here. From then on its unconfirmed patient counts as abandoned, even with the clock
    // unchanged.
    frmDatiStile->ChiudiConnessioni();
    TfrmDatiStile dopo;
    QVERIFY2(dopo.ApriConnessioni(), qPrintable(dopo.ultimoErrore()));
    int rimossi = 0;
    QString errore;
    QVERIFY2(RimuoviPazientiNonConfermati(dopo.cnCartellaClinica(), Adesso(), &rimossi, &errore), qPrintable(errore));
    QCOMPARE(rimossi, 1);
    dopo.ChiudiConnessioni();
    // Opened again because g is still alive and is destroyed only when the test returns, followed
    // by cleanup.
    QVERIFY(frmDatiStile->ApriConnessioni());
}

// Two copies of the program on one archive, as the trial had them:
// workstation A registers a new worker while workstation B keeps "Gestione
// Pazienti" open. B neither lists nor chooses A's blank row; deleting it
// from B is refused and leaves A's registry whole; A confirms the worker,
// and B's list shows him at its next look at the archive. A worker A gives
// up goes.
void TestFrmAnagrafica::registroApertoInUnAltroProgramma()
{
    AltroProgramma a;
    QVERIFY2(a.aperto(), qPrintable(a.errore()));
    std::unique_ptr<TfrmAnagrafica> registro;
    {
        // While this object exists the form's code runs as program A, so the new row carries A's
        // presence id and not this program's.
        ComeAltroProgramma comeA(a);
        registro = apri(false);
    }
    // A's registry is on A's screen, not among B's windows (which B's
    // deletion closes first).
    registro->hide();
    const int id = registro->IDPaziente;
    QVERIFY(id > m_rossi);
    QVERIFY(valore(QStringLiteral("SELECT DaConfermare FROM Anagrafica WHERE IDPaziente = %1").arg(id))
                .toString()
                .endsWith(QStringLiteral(" #") + a.dati().IdPresenza()));

    TfrmGestionePazienti lista;
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    // Runs the check for changes at a chosen moment, so that the test does not wait for it.
    OsservatoreArchivio::istanza().controlla();
    ModelloPazienti *m = lista.modello();
    // Loads all the rows before counting them, since the model may hold only part of the list; it
    // returns the ids in the order shown.
    const auto mostrati = [m] {
        m->LeggiTutto(nullptr);
        QList<int> id;
        for (int r = 0; r < m->rowCount(); ++r)
            id << m->data(m->index(r, ModelloPazienti::colIDPaziente)).toInt();
        return id;
    };
    // The blank row would sort first and be chosen at the list's opening.
    QCOMPARE(mostrati(), QList<int>{m_rossi});
    QCOMPARE(lista.IDPazienteSelezionato(), m_rossi);
    // Moves to the end and back to the top, where a blank row would stand if it were listed at
    // all.
    QTest::keyClick(lista.GridPazienti, Qt::Key_End);
    QTest::keyClick(lista.GridPazienti, Qt::Key_Home);
    QCOMPARE(lista.IDPazienteSelezionato(), m_rossi);
    // Read again when another workstation writes: still without him.
    {
        AltraPostazione altra(db());
        QVERIFY2(altra.esegui("INSERT INTO Anagrafica (Cognome, Nome, IDMedico, TDP) VALUES ('Abate', 'Ugo', 1, 1)"),
                 qPrintable(altra.errore()));
    }
    OsservatoreArchivio::istanza().controlla();
    // The patient added elsewhere is expected at the end and not in alphabetical order, and A's
    // blank row is still left out.
    QCOMPARE(NominativiElenco(m), (QStringList{"Rossi Mario", "Abate Ugo"}));
    QVERIFY(!mostrati().contains(id));

    // A list read while A's program could not be seen (its connections
    // closed and opened again a moment later) shows the blank row: the
    // user clicks it and "Elimina", and is told why it stays.
    a.dati().ChiudiConnessioni();
    // Applying the filter reads the list again while A has no presence in the archive, so the
    // blank row comes in. A is back before the user clicks.
    lista.ImpostaFiltro();
    QVERIFY2(a.dati().ApriConnessioni(), qPrintable(a.dati().ultimoErrore()));
    const int riga = int(mostrati().indexOf(id));
    QVERIFY(riga >= 0);
    // Clicks in the middle of the cell, as a user would, so that the selection goes through the
    // grid.
    const QRect cella = lista.GridPazienti->visualRect(m->index(riga, ModelloPazienti::colNominativo));
    QTest::mouseClick(lista.GridPazienti->viewport(), Qt::LeftButton, Qt::NoModifier, cella.center());
    QCOMPARE(lista.IDPazienteSelezionato(), id);
    // Yes answers the question; the refusal that follows is a second message, and both are
    // compared below.
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista.SBDel, Qt::LeftButton);
    const QString rifiuto = QStringLiteral(
        "Impossibile eliminare il paziente: la sua scheda anagrafica è aperta in questo momento in un'altra copia del "
        "programma avviata su questo computer (utente \"%1\"). Nulla è stato eliminato: la scheda va prima confermata "
        "o annullata in quell'altra copia del programma.").arg(UtenteDelSistema());
    QCOMPARE(m_msg->testi(), (QStringList{QStringLiteral("Vuoi eliminare il paziente selezionato?"), rifiuto}));
    QCOMPARE(m_msg->mostrati().last().tipo, mtWarning);
    // The row is intact and still carries A's mark. QString::arg replaces only %1 and %2, so the
    // percent sign before the # remains as the LIKE wildcard.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = %1 AND DaConfermare LIKE '%#%2'")
                        .arg(id)
                        .arg(a.dati().IdPresenza()))
                 .toInt(),
             1);
    // The list has read the archive again, without him.
    QVERIFY(!mostrati().contains(id));

    // A types the whole worker and confirms: nothing of it is refused.
    m_msg->svuota();
    {
        // Back to being program A for typing and confirming, because the row is marked as A's.
        ComeAltroProgramma comeA(a);
        registro->show();
        QTest::keyClicks(registro->DBNome, QStringLiteral("Zeno"));
        QTest::keyClicks(registro->DBCognome, QStringLiteral("Èrcoli"));
        registro->MEDataNascita->setText(QStringLiteral("01/02/1990"));
        registro->DBCodiceFiscale->setText(QStringLiteral("RCLZNE90B01D704Q"));
        registro->ScegliAzienda(m_azienda, QStringLiteral("Rossi S.p.A."));
        registro->CBReparto->setCurrentIndex(registro->CBReparto->findText(QStringLiteral("Magazzino")));
        registro->CBMansione->setCurrentIndex(registro->CBMansione->findText(QStringLiteral("Magazziniere")));
        m_msg->accoda(mrNo);
        QTest::mouseClick(registro->btConferma, Qt::LeftButton);
        QVERIFY2(registro->Salvato(), qPrintable(m_msg->testi().join('|')));
    }
    QCOMPARE(valore(QStringLiteral("SELECT Cognome || '|' || IDMansione || '|' || (DaConfermare IS NULL) FROM Anagrafica"
                                   " WHERE IDPaziente = %1").arg(id))
                 .toString(),
             QStringLiteral("Èrcoli|%1|1").arg(m_magazziniere));
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(NominativiElenco(m), (QStringList{"Rossi Mario", "Abate Ugo", "Èrcoli Zeno"}));

    // A worker A gives up goes, as before.
    int abbandonato = 0;
    {
        ComeAltroProgramma comeA(a);
        auto altro = apri(false);
        abbandonato = altro->IDPaziente;
        QTest::mouseClick(altro->btAnnulla, Qt::LeftButton);
    }
    QVERIFY(abbandonato > id);
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = %1").arg(abbandonato)).toInt(), 0);
    // None of the messages since the script was emptied may be a refusal, for the confirmed worker
    // or for the abandoned one.
    QVERIFY2(!m_msg->testi().join('|').contains(QStringLiteral("Impossibile")), qPrintable(m_msg->testi().join('|')));
}

// The registry's company picker offers no company another program's editor
// holds, whatever that row already holds, and offers it once that program
// is gone.
void TestFrmAnagrafica::aziendaInCompilazioneNonOfferta()
{
    AltroProgramma a;
    QVERIFY2(a.aperto(), qPrintable(a.errore()));
    {
        ComeAltroProgramma comeA(a);
        QString errore;
        int idAzienda = 0;
        // Created as program A, so the company counts as open in A's editor. It is then given a
        // name that matches the search for "ross", to show that it is left out for that reason and
        // not because it is blank.
        QVERIFY2(CreaAzienda(db(), &idAzienda, &errore), qPrintable(errore));
        esegui(QStringLiteral("UPDATE Aziende SET RagioneSociale = 'Rossini Srl', ChiaveRagioneSociale = 'rossini srl'"
                              " WHERE IDAzienda = %1").arg(idAzienda));
    }
    auto f = apri(true);
    QStringList offerte;
    // Opens the picker, filters it, notes the companies offered and leaves with Esc, so that the
    // patient's company is not touched. The list is cleared first because the lambda is used
    // twice.
    const auto scegli = [&] {
        offerte.clear();
        QuandoModale([&](QWidget *w) {
            auto *cerca = w->findChild<QLineEdit *>("txtCerca");
            auto *griglia = w->findChild<QTableView *>();
            QVERIFY(cerca && griglia);
            QTest::keyClicks(cerca, QStringLiteral("ross"));
            for (int r = 0; r < griglia->model()->rowCount(); ++r)
                offerte << griglia->model()->index(r, 0).data().toString();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::mouseClick(f->btAzienda, Qt::LeftButton);
    };
    scegli();
    QCOMPARE(offerte, QStringList{"Rossi S.p.A."});
    // Ends program A without finishing the company. Its row is no longer held, and the second look
    // offers it.
    a.termina();
    scegli();
    QCOMPARE(offerte, (QStringList{"Rossi S.p.A.", "Rossini Srl"}));
    QVERIFY(m_msg->mostrati().isEmpty());
    f->btAnnullaClick();
}

// The secretary registers a worker: he gets a physician of the practice
// (never her), the one she chose last on this workstation when he still is
// one, and the consent printed at "Conferma" names that physician.
void TestFrmAnagrafica::nuovoDallaSegretaria_data()
{
    QTest::addColumn<bool>("dueMedici");
    QTest::addColumn<QString>("ultimo");       // UserName remembered on this workstation, '' none
    QTest::addColumn<QString>("proposto");     // the physician the registry opens with
    QTest::addColumn<QString>("scelto");       // the one she picks, '' keeps the proposed one
    QTest::addColumn<QString>("stampato");     // the consent's physician line
    QTest::newRow("un medico") << false << QString() << "Verdi Anna" << QString() << "Dott.ssa Anna Verdi, Via Emilia 5";
    // The remembered id is the secretary's own. She is not a physician, so it is ignored and the
    // only physician is proposed.
    QTest::newRow("un medico, ricordata lei") << false << "rosa" << "Verdi Anna" << QString()
                                              << "Dott.ssa Anna Verdi, Via Emilia 5";
    // With nothing remembered the first in the list is proposed, Bianchi before Verdi; the consent
    // must name the one she then picks.
    QTest::newRow("due medici, sceglie") << true << QString() << "Bianchi Luca" << "Verdi Anna"
                                         << "Dott.ssa Anna Verdi, Via Emilia 5";
    QTest::newRow("due medici, il primo") << true << QString() << "Bianchi Luca" << QString()
                                          << "Dott. Luca Bianchi, Corso Italia 3";
    QTest::newRow("due medici, l'ultimo scelto") << true << "verdi" << "Verdi Anna" << QString()
                                                 << "Dott.ssa Anna Verdi, Via Emilia 5";
    QTest::newRow("due medici, l'ultimo cambiato") << true << "verdi" << "Verdi Anna" << "Bianchi Luca"
                                                   << "Dott. Luca Bianchi, Corso Italia 3";
}

void TestFrmAnagrafica::nuovoDallaSegretaria()
{
    QFETCH(bool, dueMedici);
    QFETCH(QString, ultimo);
    QFETCH(QString, proposto);
    QFETCH(QString, scelto);
    QFETCH(QString, stampato);
    // Title, street and number make up the expected consent line, such as "Dott.ssa Anna Verdi,
    // Via Emilia 5".
    esegui("UPDATE Medici SET Titolo = 'Dott.ssa', Indirizzo = 'Via Emilia', Numero = '5' WHERE UserName = 'verdi'");
    esegui("UPDATE Medici SET Titolo = 'Dott.', Indirizzo = 'Corso Italia', Numero = '3' WHERE UserName = 'bianchi'");
    if (!dueMedici)
        esegui("DELETE FROM Medici WHERE UserName = 'bianchi'");
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO Medici (UserName, Password, TipoUtente, Titolo, Nome, Cognome, Indirizzo)"
                                 " VALUES ('rosa', ?, ?, 'Sig.ra', 'Rosa', 'Neri', 'Via della Segreteria')"));
        // Stored as a hash because the test logs in through the real login form with the plain
        // password.
        q.addBindValue(HashPassword(QStringLiteral("agenda")));
        q.addBindValue(int(tuSegretaria));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    if (!ultimo.isEmpty()) {
        // The choice is remembered by id in the workstation's own settings file, so it has to be
        // written before the registry opens.
        IniFile ini(TConfig::NomeFileIni());
        ini.scriviIntero(QStringLiteral("Impostazioni"), QStringLiteral("IDUltimoMedico"),
                         valore(QStringLiteral("SELECT IDMedico FROM Medici WHERE UserName = '%1'").arg(ultimo)).toInt());
        QVERIFY(ini.salva());
    }

    // She logs in as she does every morning.
    {
        // Logging in sets the global role and the current user id, which the registry reads when
        // it opens. Here that id belongs to a secretary, so it cannot serve as the patient's
        // physician.
        TfrmLogin login(*frmDatiStile);
        login.show();
        login.cbUtenti->setCurrentIndex(login.cbUtenti->findText(QStringLiteral("rosa")));
        login.edPassword->setText(QStringLiteral("agenda"));
        login.btAccedi->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }
    QCOMPARE(TipoUtenteCorrente, int(tuSegretaria));
    const int segretaria = IDMedicoCorrente;
    QCOMPARE(segretaria, valore("SELECT IDMedico FROM Medici WHERE UserName = 'rosa'").toInt());

    CollegaCartellaClinica();
    // Answering Yes to the consent question would open the registry again; an empty hook keeps
    // that form from appearing.
    AgganciPaziente().apriAnagrafica = [](bool, int) {};
    // The consent, filled by the program's own filler.
    QString consenso;
    // Replaces the printing with a small document of four fields filled by FillFields, and keeps
    // its text. It runs after the confirmation, so it shows which physician is in effect for the
    // saved patient.
    AgganciPaziente().stampaModuloPrivacy = [&] {
        QTextDocument modello;
        PreparaDocumento(&modello);
        QTextCursor c(&modello);
        const QStringList campi = {"titolo medico", "nome medico", "cognome medico", "indirizzo medico"};
        for (const QString &campo : campi) {
            InserisciCampo(c, campo);
            // The comma after the surname and the blanks between the other fields give the same
            // line as the stampato column; the trailing blank is trimmed.
            c.insertText(campo == "cognome medico" ? QStringLiteral(", ") : QStringLiteral(" "));
        }
        FillFields(&modello, nullptr, false);
        for (const CampoTrovato &campo : TrovaCampi(&modello))
            QVERIFY2(campo.riempito, qPrintable(campo.tag));
        consenso = modello.toPlainText().trimmed();
    };
    m_msg->accoda(mrYes);
    QStringList medici;
    QString proposta;
    QuandoModale([&](QWidget *w) {
        auto *f = qobject_cast<TfrmAnagrafica *>(w);
        QVERIFY(f);
        // The list and the proposal are read before she picks anyone, and compared once the form
        // has closed.
        for (int i = 0; i < f->CBMedico->count(); ++i)
            medici << f->CBMedico->itemText(i);
        proposta = f->CBMedico->currentText();
        if (!scelto.isEmpty())
            f->CBMedico->setCurrentIndex(f->CBMedico->findText(scelto));
        f->DBNome->setText(QStringLiteral("Zeno"));
        f->DBCognome->setText(QStringLiteral("Ercoli"));
        f->MEDataNascita->setText(QStringLiteral("01/02/1990"));
        f->DBCodiceFiscale->setText(QStringLiteral("RCLZNE90B01D704Q"));
        f->ScegliAzienda(m_azienda, QStringLiteral("Rossi S.p.A."));
        f->CBReparto->setCurrentIndex(f->CBReparto->findText(QStringLiteral("Magazzino")));
        f->CBMansione->setCurrentIndex(f->CBMansione->findText(QStringLiteral("Magazziniere")));
        f->btConferma->click();
    });
    const int nuovo = ApriAnagrafica(false, 0);
    QVERIFY2(nuovo > m_rossi, qPrintable(m_msg->testi().join('\n')));
    QCOMPARE(medici, dueMedici ? QStringList({"Bianchi Luca", "Verdi Anna"}) : QStringList{"Verdi Anna"});
    QCOMPARE(proposta, proposto);
    const QString medico = scelto.isEmpty() ? proposto : scelto;
    const int idMedico =
        valore(QStringLiteral("SELECT IDMedico FROM Medici WHERE Cognome || ' ' || Nome = '%1'").arg(medico)).toInt();
    // A failed lookup would give 0, so this also makes sure that the physician was found.
    QVERIFY(idMedico > 0 && idMedico != segretaria);
    QCOMPARE(valore(QStringLiteral("SELECT IDMedico FROM Anagrafica WHERE IDPaziente = %1").arg(nuovo)).toInt(), idMedico);
    QCOMPARE(m_msg->testi(), QStringList{kConsenso});
    QCOMPARE(consenso, stampato);

    // The next worker she registers here starts with the same physician.
    QCOMPARE(IniFile(TConfig::NomeFileIni()).leggiIntero(QStringLiteral("Impostazioni"), QStringLiteral("IDUltimoMedico"), 0),
             idMedico);
    // A second new patient shows that the choice was remembered. His row carries the proposed
    // physician from the moment it is created, before any confirmation.
    auto g = apri(false);
    QCOMPARE(g->CBMedico->currentText(), medico);
    QCOMPARE(valore(QStringLiteral("SELECT IDMedico FROM Anagrafica WHERE IDPaziente = %1").arg(g->IDPaziente)).toInt(),
             idMedico);
    g->btAnnullaClick();
}

// A worker whose stored physician is none of the practice's (a secretary,
// as older versions recorded the one who registered him; a user deleted
// since; nobody): the registry shows him the physician a new worker gets,
// says so, and writes it only when the registry is confirmed. A worker
// with a physician of his own is left as he is.
void TestFrmAnagrafica::medicoCheNonEMedico_data()
{
    QTest::addColumn<QString>("registrato");  // UserName of the stored physician; '' none; '?' a deleted user
    QTest::addColumn<int>("utente");          // the role at the keyboard
    QTest::addColumn<bool>("conferma");       // Conferma, else Esc and No to the question
    QTest::addColumn<QString>("mostrato");
    QTest::addColumn<QString>("salvato");     // UserName stored afterwards
    QTest::newRow("segretaria, conferma") << "rosa" << int(tuSegretaria) << true << "Bianchi Luca" << "bianchi";
    QTest::newRow("segretaria, chiusa senza salvare") << "rosa" << int(tuSegretaria) << false << "Bianchi Luca" << "rosa";
    QTest::newRow("segretaria, aperta da un medico") << "rosa" << int(tuMedico) << true << "Verdi Anna" << "verdi";
    QTest::newRow("nessun medico") << "" << int(tuSegretaria) << true << "Bianchi Luca" << "bianchi";
    QTest::newRow("utente eliminato") << "?" << int(tuSegretaria) << true << "Bianchi Luca" << "bianchi";
    QTest::newRow("medico dello studio") << "verdi" << int(tuSegretaria) << true << "Verdi Anna" << "verdi";
    QTest::newRow("medico dello studio, chiusa") << "verdi" << int(tuSegretaria) << false << "Verdi Anna" << "verdi";
}

void TestFrmAnagrafica::medicoCheNonEMedico()
{
    QFETCH(QString, registrato);
    QFETCH(int, utente);
    QFETCH(bool, conferma);
    QFETCH(QString, mostrato);
    QFETCH(QString, salvato);
    esegui("INSERT INTO Medici (UserName, TipoUtente, Nome, Cognome) VALUES ('rosa', 2, 'Rosa', 'Neri')");
    const auto idUtente = [](const QString &nome) {
        return valore(QStringLiteral("SELECT IDMedico FROM Medici WHERE UserName = '%1'").arg(nome)).toInt();
    };
    // Zero stands for no physician, and 999 is an id that no user in this archive has, as after a
    // deletion.
    const int idRegistrato = registrato.isEmpty() ? 0 : registrato == QLatin1String("?") ? 999 : idUtente(registrato);
    esegui(QStringLiteral("UPDATE Anagrafica SET IDMedico = %1 WHERE IDPaziente = %2").arg(idRegistrato).arg(m_rossi));
    // A second worker with the same stored physician: only the one opened
    // and confirmed changes.
    esegui(QStringLiteral("INSERT INTO Anagrafica (Nome, Cognome, IDMedico) VALUES ('Ugo', 'Zanetti', %1)").arg(idRegistrato));
    // Sets the role and the user directly, without logging in; cleanup puts the role back.
    TipoUtenteCorrente = utente;
    IDMedicoCorrente = idUtente(utente == tuSegretaria ? QStringLiteral("rosa") : QStringLiteral("verdi"));

    auto f = apri(true, 1);
    // Verdi is the one stored physician in these rows who belongs to the practice. In the others
    // the form proposes one and shows the notice.
    const bool proposto = registrato != QLatin1String("verdi");
    QCOMPARE(f->CBMedico->currentText(), mostrato);
    QCOMPARE(f->lbMedicoProposto->isVisible(), proposto);
    // Seen on the page where the physician is.
    QCOMPARE(f->pcPagine->currentWidget(), f->pgDatiLavorativi);
    // The proposal counts as a change, so closing without confirming asks whether to save it.
    QCOMPARE(f->Modificato, proposto);
    if (conferma) {
        QTest::mouseClick(f->btConferma, Qt::LeftButton);
    } else {
        // Used only if the question comes. For the patient with a valid physician nothing is
        // modified, and Esc closes the form directly.
        m_msg->accoda(mrNo);
        QTest::keyClick(f.get(), Qt::Key_Escape);
    }
    QVERIFY(!f->isVisible());
    QCOMPARE(m_msg->testi(), !conferma && proposto ? QStringList{kSalvare} : QStringList());
    // When the row expects no change the original id is compared as it was stored; otherwise the
    // expected user is looked up by name.
    const int atteso = salvato == registrato ? idRegistrato : idUtente(salvato);
    QCOMPARE(valore(QStringLiteral("SELECT IDMedico FROM Anagrafica WHERE IDPaziente = %1").arg(m_rossi)).toInt(), atteso);
    // The other patient with the same stored physician is untouched: opening or confirming one
    // registry does not correct the rest of the archive.
    QCOMPARE(valore("SELECT IDMedico FROM Anagrafica WHERE Cognome = 'Zanetti'").toInt(), idRegistrato);
}

// The consent printed from the worker's registry with the "Stampa" button:
// the archive holds no address for him nor for the physician (who filled
// in only his name at first start). The patient's copy has a line to write
// on where a value is missing, never a placeholder's name.
void TestFrmAnagrafica::consensoConDatiMancanti()
{
    QTextDocument modello;
    PreparaDocumento(&modello);
    QTextCursor c(&modello);
    // Each pair is a piece of text followed by the field placed after it, so the finished sentence
    // can be compared whole.
    const QList<std::pair<QString, QString>> parti = {
        {"Nato a ", "comune nascita paziente"}, {", residente in ", "indirizzo paziente"},
        {"; medico ", "nome medico"}, {" ", "cognome medico"}, {", studio in ", "indirizzo medico"}};
    for (const auto &[testo, campo] : parti) {
        c.insertText(testo);
        InserisciCampo(c, campo);
    }
    c.insertText(QStringLiteral("."));
    QVERIFY(QDir().mkpath(CartellaCertificati()));
    QString errore;
    // Saved where the program looks for the consent form, so the print button works from this
    // document.
    QVERIFY2(SalvaDocumento(&modello, PercorsoModuloPrivacy(), &errore), qPrintable(errore));
    // Dr. Verdi is the one logged in.
    QVERIFY(frmDatiStile->SelezionaMedico(IDMedicoCorrente));
    CollegaStampaTesti();
    // One simulated printer, also the default, so the output ends in a file the test can read.
    SimulaStampanti({QStringLiteral("Ufficio")}, QStringLiteral("Ufficio"));
    // The guard restores the system printers even when a failed check or the skip below leaves the
    // function early.
    const auto ripristina = qScopeGuard([] { RipristinaStampantiDiSistema(); });

    auto f = apri(true, 1);
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QTest::mouseClick(f->btStampaPrivacy, Qt::LeftButton);
    QCOMPARE(StampeRicevute().size(), 1);
    QVERIFY(m_msg->mostrati().isEmpty());
    // The extraction needs an external tool. The check comes after the ones on the print itself,
    // so those run on any machine.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {StampeRicevute().constFirst().filePdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // simplified turns line breaks and runs of blanks into single spaces, so the comparison does
    // not depend on how the page was wrapped.
    const QString testo = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // The two missing addresses become lines to write on, while the municipality and the
    // physician's name, which the archive does hold, are filled in.
    QCOMPARE(testo, QStringLiteral("Nato a Forlì, residente in ____________________; medico Anna Verdi,"
                                   " studio in ____________________."));
    f->btAnnullaClick();
}

QTEST_MAIN(TestFrmAnagrafica)
#include "tst_frmanagrafica.moc"
