#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiSport.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// The sports of the patient: list, editor and the archive written only at
// "Conferma".
class TestFrmAnamnesiSport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void righeDelPaziente();
    void nuovoConfermatoPoiAnnullato();
    void confermaScriveTutto();
    void validazione_data();
    void validazione();
    void uscitaDallaDataSenzaSport();
    void eliminazioneChiedeAllaChiusura();
    void annullaAllaDomandaTieneLaSelezione();
    void salvataggioFallitoTieneIlPaziente();
    void listeAggiornate();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    TfrmAnamnesiSport *apriLista();
    static void compila(QWidget *dialogo, int sport, int livello, const QString &inizio);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<QMdiArea> m_mdi;
};

void TestFrmAnamnesiSport::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    CollegaCartellaClinica();
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, '1980-06-15', 1), (2, 'Anna', 'Bianchi', 0, '1990-01-01', 1)");
    esegui("INSERT INTO AnamnesiSportiva (ID, IDPaziente, IDSport, IDLivello, DataInizio, DataFine, Note) VALUES"
           " (1, 1, 1, 1, '1995-09-01', '2000-06-30', 'portiere'), (2, 1, 2, NULL, NULL, NULL, NULL),"
           " (3, 2, 3, NULL, NULL, NULL, NULL)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(900, 600);
    m_mdi->show();
    ChiusuraFinestreInCorso = false;
}

void TestFrmAnamnesiSport::cleanup()
{
    m_mdi.reset();
    ChiusuraFinestreInCorso = false;
    AnnullaRegistrazioni();
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

QVariant TestFrmAnamnesiSport::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

void TestFrmAnamnesiSport::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

TfrmAnamnesiSport *TestFrmAnamnesiSport::apriLista()
{
    auto *f = new TfrmAnamnesiSport;
    QMdiSubWindow *sub = m_mdi->addSubWindow(f);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return f;
}

void TestFrmAnamnesiSport::compila(QWidget *dialogo, int sport, int livello, const QString &inizio)
{
    auto *e = qobject_cast<TfrmModificaAnamnesiSport *>(dialogo);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Dati Anamnesi sportiva"));
    QCOMPARE(e->property("contestoAiuto").toInt(), 12);
    ImpostaIDCombo(e->DBSport, sport);
    ImpostaIDCombo(e->DBLivello, livello);
    e->meDataInizio->setText(inizio);
    QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
}

void TestFrmAnamnesiSport::righeDelPaziente()
{
    TfrmAnamnesiSport *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Anamnesi fisiologica sportiva"));
    QCOMPARE(lista->property("contestoAiuto").toInt(), 12);
    QStringList intestazioni;
    for (int c = 0; c < lista->Modello->columnCount(); ++c)
        intestazioni << lista->Modello->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(intestazioni, (QStringList{"Sport", "Livello", "Data inizio", "Data fine", "Note"}));
    QCOMPARE(lista->Modello->rowCount(), 2);
    QCOMPARE(lista->Modello->Testo(0, 0), QStringLiteral("Calcio"));
    QCOMPARE(lista->Modello->Testo(0, 1), valore("SELECT Descrizione FROM Lookups.ListaLivelloSport WHERE ID = 1").toString());
    QCOMPARE(lista->Modello->Testo(0, 2), QStringLiteral("01/09/1995"));
    QCOMPARE(lista->Modello->Testo(0, 3), QStringLiteral("30/06/2000"));
    QCOMPARE(lista->Modello->Testo(1, 0), QStringLiteral("Nuoto"));
}

void TestFrmAnamnesiSport::nuovoConfermatoPoiAnnullato()
{
    TfrmAnamnesiSport *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, 3, 2, "01/01/2010"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    QCOMPARE(lista->Modello->rowCount(), 3);
    QCOMPARE(lista->Modello->Testo(2, 2), QStringLiteral("01/01/2010"));
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btAnnulla, Qt::LeftButton);
    QTRY_VERIFY(!finestra);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 3);
}

void TestFrmAnamnesiSport::confermaScriveTutto()
{
    TfrmAnamnesiSport *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, 3, 2, "01/01/2010"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    SelezionaRiga(lista->Griglia, 0);
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaAnamnesiSport *>(d);
        QCOMPARE(e->meDataInizio->text(), QStringLiteral("01/09/1995"));
        QCOMPARE(IDCombo(e->DBSport).toInt(), 1);
        e->meDataFine->setText("");
        QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    });
    QTest::mouseClick(lista->SBEdit, Qt::LeftButton);
    SelezionaRiga(lista->Griglia, 1);
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare lo sport selezionato?"});
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QTRY_VERIFY(!finestra);
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDSport || ':' || IFNULL(IDLivello, '-') || ':' || IFNULL(DataInizio, '-')"
                    " || ':' || IFNULL(DataFine, '-'), ' ') FROM (SELECT * FROM AnamnesiSportiva WHERE IDPaziente = 1"
                    " ORDER BY ID)")
                 .toString(),
             QStringLiteral("1:1:1995-09-01:- 3:2:2010-01-01:-"));
}

void TestFrmAnamnesiSport::validazione_data()
{
    QTest::addColumn<int>("sport");
    QTest::addColumn<QString>("inizio");
    QTest::addColumn<QString>("fine");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("senza sport") << 0 << "" << "" << "Selezionare uno sport dalla lista!";
    QTest::newRow("inizio non valido") << 1 << "30/02/2001" << "" << "La data immessa non è valida, inserire una data valida!";
    QTest::newRow("fine non valida") << 1 << "" << "12/13/2001" << "La data immessa non è valida, inserire una data valida!";
    QTest::newRow("tutto valido") << 1 << "01/02/2001" << "" << "";
}

void TestFrmAnamnesiSport::validazione()
{
    QFETCH(int, sport);
    QFETCH(QString, inizio);
    QFETCH(QString, fine);
    QFETCH(QString, messaggio);
    TfrmModificaAnamnesiSport e;
    e.show();
    ImpostaIDCombo(e.DBSport, sport);
    e.meDataInizio->setText(inizio);
    e.meDataFine->setText(fine);
    m_msg->accoda(mrOk);
    QTest::mouseClick(e.findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    QCOMPARE(m_msg->testi(), messaggio.isEmpty() ? QStringList() : QStringList{messaggio});
    QCOMPARE(e.Salvato, messaggio.isEmpty());
    QCOMPARE(e.isVisible(), !messaggio.isEmpty());
    if (messaggio.isEmpty())
        QCOMPARE(e.Valori.value("DataInizio").toString(), QStringLiteral("2001-02-01"));
    else
        QCOMPARE(e.focusWidget(), sport == 0 ? static_cast<QWidget *>(e.DBSport)
                                  : !inizio.isEmpty() ? e.meDataInizio
                                                      : e.meDataFine);
}

// Leaving the start date with no sport chosen says so at once; going to
// "Annulla" checks nothing.
void TestFrmAnamnesiSport::uscitaDallaDataSenzaSport()
{
    TfrmModificaAnamnesiSport e;
    e.show();
    e.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    e.meDataInizio->setFocus();
    m_msg->accoda(mrOk);
    e.DBNote->setFocus();
    QCOMPARE(m_msg->testi(), QStringList{"Selezionare uno sport dalla lista!"});
    QCOMPARE(QApplication::focusWidget(), e.DBSport);
    m_msg->svuota();
    e.meDataFine->setFocus();
    e.meDataFine->setText("99/99/2001");
    e.findChild<QPushButton *>("btAnnulla")->setFocus();
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmAnamnesiSport::eliminazioneChiedeAllaChiusura()
{
    TfrmAnamnesiSport *lista = apriLista();
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    m_msg->svuota();
    auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    m_msg->accoda(mrYes);
    QVERIFY(sub->close());
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva WHERE IDPaziente = 1").toInt(), 1);
}

void TestFrmAnamnesiSport::annullaAllaDomandaTieneLaSelezione()
{
    TfrmAnamnesiSport *lista = apriLista();
    SelezionaRiga(lista->Griglia, 1);
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QuandoModale([](QWidget *d) { compila(d, 4, 0, ""); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    SelezionaRiga(lista->Griglia, 0);
    m_msg->svuota();
    m_msg->accoda(mrCancel);
    auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    QVERIFY(!sub->close());
    QCOMPARE(lista->Modello->rowCount(), 2);
    QCOMPARE(lista->RigaSelezionata(), 0);
    QCOMPARE(lista->Modello->Testo(0, 0), QStringLiteral("Calcio"));
}

// Another workstation deleted the sport this window changes: the change of
// patient stops, the window keeps its edits.
void TestFrmAnamnesiSport::salvataggioFallitoTieneIlPaziente()
{
    TfrmAnamnesiSport *lista = apriLista();
    lista->Righe.ImpostaValore(0, "Note", "difensore");
    lista->ModificatoFlag = true;
    AltraPostazione postazione(db());
    QVERIFY(postazione.esegui("DELETE FROM AnamnesiSportiva WHERE ID = 1"));
    m_msg->accoda(mrOk);
    QVERIFY(!ChiudiFinestreSecondarie({m_mdi.get()}));
    QCOMPARE(m_msg->testi().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(lista->isVisible());
    QVERIFY(lista->Modificato());
    QCOMPARE(IDPazienteCorrente(), 1);
}

void TestFrmAnamnesiSport::listeAggiornate()
{
    TfrmModificaAnamnesiSport e;
    e.show();
    ImpostaIDCombo(e.DBLivello, 1);
    const int prima = e.DBLivello->count();
    QSqlQuery q(frmDatiStile->cnLookups());
    QVERIFY2(q.exec("INSERT INTO ListaLivelloSport (ID, Descrizione) VALUES (50, 'Olimpico')"), qPrintable(q.lastError().text()));
    NotificaTabellaModificata(QStringLiteral("ListaLivelloSport"));
    QCOMPARE(e.DBLivello->count(), prima + 1);
    QCOMPARE(IDCombo(e.DBLivello).toInt(), 1);
}

QTEST_MAIN(TestFrmAnamnesiSport)
#include "tst_frmanamnesisport.moc"
