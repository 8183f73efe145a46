/*
 * Drives the company list window as a user would, by typing, clicking and double-clicking, then
 * checks the grid, the messages and the archive. MessaggiScriptati records the message boxes and
 * supplies queued answers, while QuandoModale() is armed before the click that opens a modal
 * window, because that click does not return until the window closes. Writes from other
 * workstations or another copy of the program reach the list when OsservatoreArchivio is told to
 * look. Registered windows, the printer factory and the simulated printers outlast a window, so
 * cleanup() resets them after every run.
 */
#include "core/archivi/DatiStile.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"
#include "practice/CollegamentiStudio.h"
#include "practice/aziende/AperturaAzienda.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/FrmAziende.h"
#include "practice/aziende/FrmModificaAzienda.h"
#include "AltraPostazione.h"
#include "core/archivi/RigheDaConfermare.h"
#include "platform/Orologio.h"
#include "AmbienteTest.h"
#include "ControlloLarghezze.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

namespace {

// Written in the order the list shows, so it can be compared directly. It is also the order of
// insertion, which makes "D'Amico & C." the company with the lowest id.
const QStringList kAziendeInserite{"D'Amico & C.", "De%Santis Srl", "Èdil Costruzioni", "Rossi S.p.A.", "rossini srl"};

// Fetches the remaining rows into the window's own model before reading, so calling it also
// changes what the grid has loaded.
QStringList elenco(TfrmAziende &f)
{
    ModelloAziende *m = f.modello();
    while (m->canFetchMore())
        m->fetchMore();
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->data(m->index(i, ModelloAziende::colRagioneSociale)).toString();
    return r;
}

QString corrente(TfrmAziende &f)
{
    // With no current cell the index is invalid and its row is -1, which yields an empty name
    // instead of a read outside the model.
    const int riga = f.GridAziende->currentIndex().row();
    return riga < 0 ? QString() : f.modello()->data(f.modello()->index(riga, ModelloAziende::colRagioneSociale)).toString();
}

void seleziona(TfrmAziende &f, const QString &nome)
{
    // elenco() has loaded the complete list by the time the position is used, so the index built
    // from it exists in the model. Setting it as current is what the window's buttons act on.
    const int riga = int(elenco(f).indexOf(nome));
    QVERIFY2(riga >= 0, qPrintable(nome));
    f.GridAziende->setCurrentIndex(f.modello()->index(riga, ModelloAziende::colRagioneSociale));
}

} // namespace

class TestFrmAziende : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apertura();
    void ricercaDigitata_data();
    void ricercaDigitata();
    void comandiSuElencoVuoto();
    void finestreDellAzienda_data();
    void finestreDellAzienda();
    void finestraNonAncoraDisponibile();
    void finestreCollegate_data();
    void finestreCollegate();
    void elimina_data();
    void elimina();
    void eliminazioneDopoUnaModificaAltrove();
    void scritteSuUnAltraPostazione();
    void nuovaConFiltro();
    void nuovaAbbandonata();
    void nuovaInCompilazioneSuUnAltroProgramma();
    void datiAnagraficiConDoppioClic();
    void stampaInPdf();
    void dallaFinestraPrincipale();

private:
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestFrmAziende::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(db());
    // PIVA is filled in because ErrorePartitaIVA() rejects an empty one: a test can then confirm
    // the editor on an existing company after changing just the name.
    q.prepare("INSERT INTO Aziende (RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede,"
              " IDComuneFatturazione, PIVA) VALUES (?, ?, '12', '47121', 0, 0, '01234567890')");
    for (const QString &nome : kAziendeInserite) {
        q.addBindValue(nome);
        // The first four characters give short, predictable addresses: "Rossi S.p.A." gets "Via
        // Ross", which the print test expects as "Via Ross, 12".
        q.addBindValue(QStringLiteral("Via ") + nome.left(4));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY2(ScriviChiaveAzienda(db(), 0, &errore), qPrintable(errore));
}

void TestFrmAziende::cleanup()
{
    // Registering an empty function takes the window's handler away. The handlers set by the tests
    // capture local variables by reference and must not survive them.
    for (FinestraAzienda f : {FinestraAzienda::Reparti, FinestraAzienda::ProtocolloSorveglianza, FinestraAzienda::Dipendenti})
        RegistraFinestraAzienda(f, {});
    AnnullaRegistrazioni();
    // The same holds for the factory set by stampaInPdf(), which refers to a local path.
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmAziende::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(sql + "\n" + q.lastError().text()));
}

void TestFrmAziende::apertura()
{
    TfrmAziende f;
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Archivio Aziende"));
    QCOMPARE(f.objectName(), QLatin1String(kFrmAziende));
    QCOMPARE(f.property("contestoAiuto").toInt(), 13);
    QCOMPARE(elenco(f), kAziendeInserite);
    // Opening the window puts the cursor on the first company, so the buttons have something to
    // act on at once.
    QCOMPARE(corrente(f), kAziendeInserite.first());
    // Two columns: the name and the address.
    int visibili = 0;
    // The model carries more columns than the grid shows, so the hidden ones have to be told apart
    // instead of relying on columnCount().
    for (int c = 0; c < f.modello()->columnCount(); ++c)
        visibili += f.GridAziende->isColumnHidden(c) ? 0 : 1;
    QCOMPARE(visibili, 2);
    QCOMPARE(f.modello()->headerData(ModelloAziende::colRagioneSociale, Qt::Horizontal).toString(), QStringLiteral("Azienda"));
    QCOMPARE(f.modello()->headerData(ModelloAziende::colIndirizzoSede, Qt::Horizontal).toString(), QStringLiteral("Indirizzo"));
}

void TestFrmAziende::ricercaDigitata_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QStringList>("attese");
    QTest::newRow("apostrofo") << "d'a" << QStringList{"D'Amico & C."};
    QTest::newRow("percento") << "de%" << QStringList{"De%Santis Srl"};
    QTest::newRow("accento") << "EDIL" << QStringList{"Èdil Costruzioni"};
    QTest::newRow("minuscole") << "ross" << QStringList{"Rossi S.p.A.", "rossini srl"};
    QTest::newRow("solo spazi") << "  " << kAziendeInserite;
}

void TestFrmAziende::ricercaDigitata()
{
    QFETCH(QString, digitato);
    QFETCH(QStringList, attese);
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    // The keys arrive one at a time, so the search also runs on the partial texts: "de%" passes
    // through "d" and "de". An error at any step would appear among the messages checked at the
    // end.
    QTest::keyClicks(f.txtCerca, digitato);
    QCOMPARE(elenco(f), attese);
    // After a search the cursor is on the first match, not on whatever row it occupied before.
    QCOMPARE(corrente(f), attese.first());
    f.txtCerca->clear();
    QCOMPARE(elenco(f), kAziendeInserite);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestFrmAziende::comandiSuElencoVuoto()
{
    int aperte = 0;
    // All three windows share one counter, so a single click that got through on the empty list
    // would be noticed.
    for (FinestraAzienda fa : {FinestraAzienda::Reparti, FinestraAzienda::ProtocolloSorveglianza, FinestraAzienda::Dipendenti})
        RegistraFinestraAzienda(fa, [&aperte](int, QWidget *) { ++aperte; });
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    f.txtCerca->setText(QStringLiteral("zzz"));
    QCOMPARE(f.modello()->rowCount(), 0);
    // 0 stands for no company selected.
    QCOMPARE(f.IDAziendaSelezionata(), 0);
    // Nothing to act on: no question, no window.
    for (QPushButton *b : {f.sbModifica, f.SBDel, f.sbReparti, f.sbProtocollo, f.sbDipendenti})
        b->click();
    // With no position given the click lands in the middle of the viewport, where an empty list
    // has no row.
    QTest::mouseDClick(f.GridAziende->viewport(), Qt::LeftButton);
    QVERIFY(messaggi.mostrati().isEmpty());
    QCOMPARE(aperte, 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende"), int(kAziendeInserite.size()));
}

void TestFrmAziende::finestreDellAzienda_data()
{
    // Carried as an int, which needs no metatype declaration for the enum; the test converts it
    // back.
    QTest::addColumn<int>("finestra");
    QTest::addColumn<QString>("pulsante");
    QTest::newRow("Reparti") << int(FinestraAzienda::Reparti) << "sbReparti";
    QTest::newRow("Prot. Sorveglianza") << int(FinestraAzienda::ProtocolloSorveglianza) << "sbProtocollo";
    QTest::newRow("Dipendenti") << int(FinestraAzienda::Dipendenti) << "sbDipendenti";
}

void TestFrmAziende::finestreDellAzienda()
{
    QFETCH(int, finestra);
    QFETCH(QString, pulsante);
    int aperta = 0;
    QWidget *genitore = nullptr;
    RegistraFinestraAzienda(FinestraAzienda(finestra), [&](int id, QWidget *g) {
        aperta = id;
        genitore = g;
    });
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    // Deliberately not the first row: a button that ignored the cursor and used the top company
    // would pass the wrong id.
    seleziona(f, QStringLiteral("Rossi S.p.A."));
    f.findChild<QPushButton *>(pulsante)->click();
    QCOMPARE(aperta, idAzienda(QStringLiteral("Rossi S.p.A.")));
    // The list itself must be given as parent, so that the new window belongs to it.
    QCOMPARE(genitore, &f);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestFrmAziende::finestraNonAncoraDisponibile()
{
    // A window that nobody registered (the program registers every one).
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    // No handler exists at this point, since init() registers none and cleanup() removes those of
    // earlier tests.
    f.sbDipendenti->click();
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("La funzione non è ancora disponibile.")});
}

void TestFrmAziende::finestreCollegate_data()
{
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("finestra");
    QTest::newRow("Reparti") << "sbReparti" << "TfrmReparti";
    QTest::newRow("Prot. Sorveglianza") << "sbProtocollo" << "TfrmProtocolloSorveglianza";
    QTest::newRow("Dipendenti") << "sbDipendenti" << "TfrmSituazioneDipendenti";
}

void TestFrmAziende::finestreCollegate()
{
    QFETCH(QString, pulsante);
    QFETCH(QString, finestra);
    // Starting from no registrations makes CollegaStudio() the sole source of the windows opened
    // below.
    AnnullaRegistrazioni();
    CollegaStudio();
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    seleziona(f, QStringLiteral("Rossi S.p.A."));
    QString aperta;
    QWidget *genitore = nullptr;
    // Closing the window inside the callback is what lets the click further down return. The class
    // name is read from the meta-object, so this test needs no header of the windows it opens.
    QuandoModale([&](QWidget *d) {
        aperta = QString::fromLatin1(d->metaObject()->className());
        genitore = d->parentWidget();
        d->close();
    });
    f.findChild<QPushButton *>(pulsante)->click();
    QCOMPARE(aperta, finestra);
    QCOMPARE(genitore, &f);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestFrmAziende::elimina_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("sì") << int(mrYes);
    QTest::newRow("no") << int(mrNo);
}

void TestFrmAziende::elimina()
{
    QFETCH(int, risposta);
    const int rossi = idAzienda(QStringLiteral("Rossi S.p.A."));
    esegui(QStringLiteral("INSERT INTO AziendeTelefono (IDAzienda, IDTipo, Numero) VALUES (%1, 1, '0543 1')").arg(rossi));
    // Fixed ids link the chain: department 7, job role 8 in it, risk 9 on that role, and one exam
    // on that risk. The deletion has to walk all of it.
    esegui(QStringLiteral("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (7, %1, 'Magazzino')").arg(rossi));
    esegui("INSERT INTO MansioniReparti (IDMansione, IDReparto, Descrizione) VALUES (8, 7, 'Carrellista')");
    esegui("INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (9, 8, 1)");
    esegui("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio) VALUES (9, 1)");
    esegui(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, IDAzienda, IDReparto, IDMansione, TDP)"
                          " VALUES ('Verdi', 'Luca', %1, 7, 8, 1)").arg(rossi));

    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("ros"));
    seleziona(f, QStringLiteral("Rossi S.p.A."));
    // The answer is queued first because the question is asked while click() is still running.
    messaggi.accoda(risposta);
    f.SBDel->click();
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("Vuoi eliminare l'azienda selezionata ?")});
    QCOMPARE(messaggi.mostrati().first().tipo, mtConfirmation);
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    const bool eliminata = risposta == mrYes;
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Aziende WHERE IDAzienda = %1").arg(rossi)), eliminata ? 0 : 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono"), eliminata ? 0 : 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM Reparti"), eliminata ? 0 : 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM MansioniReparti"), eliminata ? 0 : 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM RischiMansioni"), eliminata ? 0 : 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM AbilitazioneEsamiRischi"), eliminata ? 0 : 1);
    // The employee stays linked to the company's id whichever answer is given.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Anagrafica WHERE IDAzienda = %1").arg(rossi)), 1);
    // The search stays; the list shows what is left.
    QCOMPARE(f.txtCerca->text(), QStringLiteral("ros"));
    QCOMPARE(elenco(f), (eliminata ? QStringList{"rossini srl"} : QStringList{"Rossi S.p.A.", "rossini srl"}));
    // With "Rossi S.p.A." gone, the cursor takes the company that moved up into its place; after a
    // "no" it has not moved.
    QCOMPARE(corrente(f), eliminata ? QStringLiteral("rossini srl") : QStringLiteral("Rossi S.p.A."));
}

void TestFrmAziende::eliminazioneDopoUnaModificaAltrove()
{
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    seleziona(f, QStringLiteral("Rossi S.p.A."));
    // Kept from before the rename, because the expected warning quotes the company as the list was
    // showing it.
    const RigaLetta mostrata = f.modello()->AziendaMostrata(f.GridAziende->currentIndex().row());
    {
        AltraPostazione altra(db());
        // Plain SQL does not update the key by itself, so the statement sets both. Otherwise the
        // list would sort and find the company by its old name.
        QVERIFY2(altra.esegui("UPDATE Aziende SET RagioneSociale = 'Rossi Group', ChiaveRagioneSociale = 'rossi group'"
                              " WHERE RagioneSociale = 'Rossi S.p.A.'"),
                 qPrintable(altra.errore()));
    }
    messaggi.accoda(mrYes);
    // controlla() is not called between the rename and this click, so the deletion itself has to
    // discover that the row has changed.
    f.SBDel->click();
    // Two messages in this order: the usual question, then the refusal. The user's "yes" is not
    // enough once the row differs from the one shown.
    QCOMPARE(messaggi.testi(), (QStringList{QStringLiteral("Vuoi eliminare l'azienda selezionata ?"),
                                            MessaggioEliminazioneAltrove(mostrata)}));
    QCOMPARE(messaggi.mostrati().last().tipo, mtWarning);
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende WHERE RagioneSociale = 'Rossi Group'"), 1);
    // The list shows the company as it is now.
    QVERIFY(elenco(f).contains(QStringLiteral("Rossi Group")));
}

// The company list stays open on the secretary's screen while the
// physician, on his workstation, adds a company, renames one and deletes
// the one she is on: the list shows each at the next look at the archive,
// her search staying, the cursor on her company while it exists and on the
// same place once it is gone.
void TestFrmAziende::scritteSuUnAltraPostazione()
{
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("r"));
    QCOMPARE(elenco(f), (QStringList{"Rossi S.p.A.", "rossini srl"}));
    seleziona(f, QStringLiteral("rossini srl"));
    // Called once before the other side writes, so that the next call has just those writes to
    // notice.
    OsservatoreArchivio::istanza().controlla();
    {
        AltraPostazione medico(db());
        QVERIFY2(medico.esegui("INSERT INTO Aziende (RagioneSociale, ChiaveRagioneSociale, IndirizzoSede, IDComuneSede,"
                               " IDComuneFatturazione) VALUES ('Ragusa Marmi', 'ragusa marmi', 'Via Etna', 0, 0)"),
                 qPrintable(medico.errore()));
        QVERIFY2(medico.esegui("UPDATE Aziende SET RagioneSociale = 'Rossi Group', ChiaveRagioneSociale = 'rossi group'"
                               " WHERE RagioneSociale = 'Rossi S.p.A.'"),
                 qPrintable(medico.errore()));
    }
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(f.txtCerca->text(), QStringLiteral("r"));
    // The new company sorts first and pushes "rossini srl" from row 1 to row 2. The cursor must
    // follow the company and not the row number.
    QCOMPARE(elenco(f), (QStringList{"Ragusa Marmi", "Rossi Group", "rossini srl"}));
    QCOMPARE(corrente(f), QStringLiteral("rossini srl"));

    const int riga = f.GridAziende->currentIndex().row();
    {
        AltraPostazione medico(db());
        QVERIFY2(medico.esegui("DELETE FROM Aziende WHERE RagioneSociale = 'rossini srl'"), qPrintable(medico.errore()));
    }
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(elenco(f), (QStringList{"Ragusa Marmi", "Rossi Group"}));
    // The cursor was on row 2, the last one. Two rows remain, so the nearest place left is row 1.
    QCOMPARE(f.GridAziende->currentIndex().row(), riga - 1);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestFrmAziende::nuovaConFiltro()
{
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("ros"));
    QuandoModale([](QWidget *d) {
        auto *editor = qobject_cast<TfrmModificaAzienda *>(d);
        QVERIFY(editor);
        // False tells the editor that it is creating a company; the double-click test expects true
        // for an existing one.
        QVERIFY(!editor->InModifica);
        QTest::keyClicks(editor->DBRagioneSociale, QStringLiteral("Rossetti Srl"));
        QTest::keyClicks(editor->DBPIVA, QStringLiteral("09876543210"));
        QTest::mouseClick(editor->btConferma, Qt::LeftButton);
    });
    f.SBNew->click();
    QVERIFY(messaggi.mostrati().isEmpty());
    QCOMPARE(f.txtCerca->text(), QStringLiteral("ros"));
    // "Rossetti Srl" matches the search that was left in place and sorts first, since "rosse"
    // comes before "rossi". A name outside the filter would not have shown up here.
    QCOMPARE(elenco(f), (QStringList{"Rossetti Srl", "Rossi S.p.A.", "rossini srl"}));
    QCOMPARE(corrente(f), QStringLiteral("Rossetti Srl"));
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende WHERE RagioneSociale = 'Rossetti Srl' AND PIVA = '09876543210'"
                   " AND ChiaveRagioneSociale = 'rossetti srl'"),
             1);
}

void TestFrmAziende::nuovaAbbandonata()
{
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    // A row in the middle of the list, so that returning to it after the cancel cannot be confused
    // with falling back to the first.
    seleziona(f, QStringLiteral("Èdil Costruzioni"));
    int righeAperto = 0;
    QuandoModale([&](QWidget *d) {
        // Already stored while the editor is open.
        righeAperto = conta("SELECT COUNT(*) FROM Aziende");
        QTest::mouseClick(d->findChild<QPushButton *>("btAnnulla"), Qt::LeftButton);
    });
    f.SBNew->click();
    // Five companies plus the blank one: opening the editor stores the row, and cancelling has to
    // take it away again, which brings the count back to five.
    QCOMPARE(righeAperto, int(kAziendeInserite.size()) + 1);
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende"), int(kAziendeInserite.size()));
    QCOMPARE(elenco(f), kAziendeInserite);
    QCOMPARE(corrente(f), QStringLiteral("Èdil Costruzioni"));
    QVERIFY(messaggi.mostrati().isEmpty());
}

// Two copies of the program on one archive: A adds a company while B keeps
// "Archivio Aziende" open. B neither lists A's blank row nor deletes it,
// however the deletion is asked; A confirms, and B's list shows the company
// at its next look at the archive. A company A gives up goes; one A's
// program leaves behind when it dies is shown again, and the next start
// removes it.
void TestFrmAziende::nuovaInCompilazioneSuUnAltroProgramma()
{
    MessaggiScriptati messaggi;
    AltroProgramma a;
    QVERIFY2(a.aperto(), qPrintable(a.errore()));
    // What runs while a ComeAltroProgramma exists counts as done by program A. It ends when this
    // lambda returns but the editor lives on, so later clicks meant for A need a new one around
    // them.
    const auto nuovaInA = [&a] {
        ComeAltroProgramma comeA(a);
        auto editor = std::make_unique<TfrmModificaAzienda>();
        editor->InModifica = false;
        editor->show();
        return editor;
    };
    auto editor = nuovaInA();
    // On A's screen, not among B's windows.
    editor->hide();
    const int id = editor->IDAzienda;
    QVERIFY(id > 0);
    // The mark on the blank row ends with A's presence id, which ties the row to the program that
    // is still filling it in.
    QVERIFY(valore(QStringLiteral("SELECT DaConfermare FROM Aziende WHERE IDAzienda = %1").arg(id))
                .toString()
                .endsWith(QStringLiteral(" #") + a.dati().IdPresenza()));

    TfrmAziende f;
    f.show();
    OsservatoreArchivio::istanza().controlla();
    // The blank row would sort first and be under the cursor at opening.
    QCOMPARE(elenco(f), kAziendeInserite);
    QCOMPARE(corrente(f), kAziendeInserite.first());
    // A search made of blanks lists everything, so this gives the nameless row a second chance to
    // slip into B's list.
    QTest::keyClicks(f.txtCerca, QStringLiteral(" "));
    QCOMPARE(elenco(f), kAziendeInserite);

    RigaLetta riga;
    QList<TelefonoAzienda> telefoni;
    bool trovata = false;
    QString errore;
    // Reading by id does find the row that the list leaves out. The deletion can thus be attempted
    // without the list, to show that EliminaAzienda() itself refuses.
    QVERIFY2(LeggiAzienda(db(), id, &riga, &telefoni, &trovata, &errore) && trovata, qPrintable(errore));
    bool altrove = false;
    QVERIFY(!EliminaAzienda(db(), riga, &errore, &altrove));
    QVERIFY(altrove);
    QCOMPARE(errore, QStringLiteral("Impossibile eliminare l'azienda: la sua scheda è aperta in questo momento in un'altra "
                                    "copia del programma avviata su questo computer (utente \"%1\"). Nulla è stato "
                                    "eliminato: la scheda va prima confermata o annullata in quell'altra copia del "
                                    "programma.")
                         .arg(UtenteDelSistema()));
    // The refusal must also leave the mark alone, or the row would no longer be recognised as A's.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Aziende WHERE IDAzienda = %1 AND DaConfermare IS NOT NULL").arg(id)), 1);

    {
        // The scope ends before B is examined, so the confirmation is made as A and the checks
        // after it are made as B.
        ComeAltroProgramma comeA(a);
        editor->show();
        QTest::keyClicks(editor->DBRagioneSociale, QStringLiteral("Bianchi Srl"));
        QTest::keyClicks(editor->DBPIVA, QStringLiteral("09876543210"));
        QTest::mouseClick(editor->btConferma, Qt::LeftButton);
        QVERIFY2(editor->Salvata(), qPrintable(messaggi.testi().join('|')));
    }
    // IS NULL yields 1 when the mark has been removed. Confirming has to store the name and clear
    // the mark, hence "Bianchi Srl|1".
    QCOMPARE(valore(QStringLiteral("SELECT RagioneSociale || '|' || (DaConfermare IS NULL) FROM Aziende WHERE IDAzienda = %1")
                        .arg(id))
                 .toString(),
             QStringLiteral("Bianchi Srl|1"));
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(elenco(f), QStringList{"Bianchi Srl"} + kAziendeInserite);

    int abbandonata = 0;
    {
        auto data = nuovaInA();
        abbandonata = data->IDAzienda;
        ComeAltroProgramma comeA(a);
        QTest::mouseClick(data->btAnnulla, Qt::LeftButton);
    }
    QVERIFY(abbandonata > id);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Aziende WHERE IDAzienda = %1").arg(abbandonata)), 0);

    auto rimasta = nuovaInA();
    rimasta->hide();
    const int idRimasta = rimasta->IDAzienda;
    a.termina();
    // Removing the blank from the search box makes the list read the archive again without calling
    // controlla().
    QTest::keyClick(f.txtCerca, Qt::Key_Backspace);
    // Two more than the initial five: "Bianchi Srl" and the blank row, which is listed again now
    // that the program owning it has ended.
    QCOMPARE(elenco(f).size(), kAziendeInserite.size() + 2);
    QList<qint64> tolte;
    QVERIFY2(RimuoviRigheNonConfermate(db(), AziendeDaConfermare(), Adesso(), &tolte, &errore), qPrintable(errore));
    // Only the leftover row may go. "Bianchi Srl" was also created by A, but its mark was cleared
    // on confirmation.
    QCOMPARE(tolte, QList<qint64>{idRimasta});
    QVERIFY2(messaggi.mostrati().isEmpty(), qPrintable(messaggi.testi().join('|')));
}

void TestFrmAziende::datiAnagraficiConDoppioClic()
{
    MessaggiScriptati messaggi;
    TfrmAziende f;
    // A known size leaves room for the few filtered rows, so the click position computed below
    // falls on a visible cell.
    f.resize(700, 500);
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("ros"));
    const int riga = int(elenco(f).indexOf(QStringLiteral("rossini srl")));
    // Measured after the search, because filtering changes the row on which the company sits.
    const QRect cella = f.GridAziende->visualRect(f.modello()->index(riga, ModelloAziende::colRagioneSociale));
    QString mostrato;
    QuandoModale([&](QWidget *d) {
        auto *editor = qobject_cast<TfrmModificaAzienda *>(d);
        QVERIFY(editor);
        QVERIFY(editor->InModifica);
        mostrato = editor->DBRagioneSociale->text();
        editor->DBRagioneSociale->setText(QStringLiteral("Rossini & Figli srl"));
        QTest::mouseClick(editor->btConferma, Qt::LeftButton);
    });
    // The first click moves the cursor from "Rossi S.p.A." to the company wanted; the double click
    // then opens the editor on it.
    QTest::mouseClick(f.GridAziende->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(f.GridAziende->viewport(), Qt::LeftButton, {}, cella.center());
    QCOMPARE(mostrato, QStringLiteral("rossini srl"));
    // The new name still begins with "ros", so the company stays in the filtered list and the
    // cursor can stay on it.
    QCOMPARE(elenco(f), (QStringList{"Rossi S.p.A.", "Rossini & Figli srl"}));
    QCOMPARE(corrente(f), QStringLiteral("Rossini & Figli srl"));
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestFrmAziende::stampaInPdf()
{
    // The PDF is read back with an external tool; on a machine that lacks it the test is skipped
    // and not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QSqlQuery c(db());
    QVERIFY(c.exec("SELECT IDComune FROM Standards.Comuni WHERE Descrizione = 'Forlì'"));
    QVERIFY(c.next());
    esegui(QStringLiteral("UPDATE Aziende SET IDComuneSede = %1 WHERE RagioneSociale = 'rossini srl'").arg(c.value(0).toInt()));

    const QString pdf = m_amb->radice() + QStringLiteral("/aziende.pdf");
    // One simulated printer makes the command usable on a machine that has none, and the factory
    // below sends its output to a file inside the test environment.
    SimulaStampanti({QStringLiteral("Ufficio")});
    ImpostaFabbricaStampante([&](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    MessaggiScriptati messaggi;
    TfrmAziende f;
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("ros"));
    f.SBPrint->click();
    QVERIFY(messaggi.mostrati().isEmpty());
    QVERIFY(QFile::exists(pdf));

    QProcess p;
    // "-layout" keeps the cells of a row on one line of text, and the final "-" sends the result
    // to standard output, where the test reads it.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    // The municipality is printed although the grid has no column for it. "47121 Forlì (FC)" joins
    // the postal code from init() with the municipality set above.
    for (const char *atteso : {"Archivio Aziende", "Azienda", "Indirizzo", "Comune", "Rossi S.p.A.", "rossini srl",
                               "Via Ross, 12", "47121 Forlì (FC)", "Pagina 1 di 1"})
        QVERIFY2(testo.contains(QString::fromUtf8(atteso)), atteso);
    // As filtered, in name order.
    QVERIFY(!testo.contains(QStringLiteral("D'Amico")));
    // The loop has already proved that both names are present; otherwise a missing first name
    // would give -1 and satisfy this comparison.
    QVERIFY(testo.indexOf(QStringLiteral("Rossi S.p.A.")) < testo.indexOf(QStringLiteral("rossini srl")));
}

void TestFrmAziende::dallaFinestraPrincipale()
{
    AnnullaRegistrazioni();
    CollegaStudio();
    // The lowest id belongs to "D'Amico & C.", the first company inserted, so the long address is
    // in the first row.
    esegui(QStringLiteral("UPDATE Aziende SET IndirizzoSede = 'Via Torquato Tasso angolo Viale della Repubblica'"
                          " WHERE IDAzienda = (SELECT MIN(IDAzienda) FROM Aziende)"));
    MessaggiScriptati messaggi;
    {
        TfrmPrincipale principale;
        // The global pointer refers to an object on the stack, so it has to be cleared before this
        // block ends.
        frmPrincipale = &principale;
        principale.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        principale.show();
        principale.acGestioneAziende->trigger();
        // The main window finds its children by object name, the same kFrmAziende that apertura()
        // checks on the list.
        auto *lista = qobject_cast<TfrmAziende *>(principale.FinestraAperta(QLatin1String(kFrmAziende)));
        QVERIFY(lista);
        QVERIFY(qobject_cast<QMdiSubWindow *>(lista->parentWidget()));
        QCOMPARE(elenco(*lista), kAziendeInserite);
        // Opened among the others, with a street name of the longest: every
        // column readable, the list clear of the buttons.
        QVERIFY(QTest::qWaitForWindowExposed(lista));
        // Column widths mean something only once the window is on screen, hence the wait before
        // this. The returned texts describe what is wrong, and an empty list means the columns are
        // readable.
        const QStringList difetti = DifettiColonne(
            lista->GridAziende, {ModelloAziende::colRagioneSociale, ModelloAziende::colIndirizzoSede});
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // Kept once: the command brings the same window to the front.
        principale.acGestioneAziende->trigger();
        QCOMPARE(principale.areaMdi()->subWindowList().size(), 1);
        QVERIFY(messaggi.mostrati().isEmpty());
        // close() returns false if the window refuses, so this also checks that an open company
        // list does not hold the program back.
        QVERIFY(principale.close());
        frmPrincipale = nullptr;
    }
}

// Provides this test's own main(), so it is built as a separate program from the archive tests.
// The moc include must follow because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestFrmAziende)
#include "tst_frmaziende.moc"
