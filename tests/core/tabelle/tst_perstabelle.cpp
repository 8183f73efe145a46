/*
 * Drives the lookup-table window and its edit dialog with simulated clicks and keys, then compares
 * the messages, the grid and the rows actually stored. Each test starts from a newly prepared
 * archive with its connections open, and SQL run beside the window either prepares a case or
 * checks its outcome. Since the edit dialog is modal, the actions inside it are registered before
 * the click that opens it, and they must close it again or the click would not return. Answers to
 * message boxes are likewise queued before the action that asks. The cases cover validation, lists
 * whose entries are read as bits, database errors, change notifications and concurrent edits from
 * another workstation.
 */
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/tabelle/FrmModificaPersTabelle.h"
#include "core/tabelle/FrmPersTabelle.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {
// Compared in full by elimina() and modificataAltrove(), so a change to the program's wording has
// to be repeated here.
const QString kConfermaElimina = QStringLiteral(
    "Attenzione. L'eliminazione di una voce può causare una perdita di dati in altre sezioni del programma che fanno "
    "riferimento a questa tabella. Eliminare la voce selezionata ?");
const QString kEliminaBit = QStringLiteral(
    "La voce non può essere eliminata: la lista è usata come elenco di caselle e i valori già registrati "
    "cambierebbero significato.");
const QString kMassimo31 = QStringLiteral("La lista può contenere al massimo 31 voci.");

// What the user does in the edit dialog once the fields are filled.
enum class Chiusura { Conferma, Esc };
}
Q_DECLARE_METATYPE(Chiusura)

// The lookup-table window and its edit dialog over a new archive.
class TestPersTabelle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void elencoPerEdizione_data();
    void elencoPerEdizione();
    void righeFisse_data();
    void righeFisse();
    void listeABitContigue();
    void nuovaVoce_data();
    void nuovaVoce();
    void voceTroppoLungaInModifica();
    void modifica();
    void elimina_data();
    void elimina();
    void tabellaVuota();
    void allergeniPerCategoria_data();
    void allergeniPerCategoria();
    void campiDelDialogo_data();
    void campiDelDialogo();
    void chiusuraConModifiche_data();
    void chiusuraConModifiche();
    void listaABitNonSiElimina();
    void listaABitIdContiguo();
    void listaABitMassimo31_data();
    void listaABitMassimo31();
    void erroreDatabase();
    void notifica();
    void modificataAltrove_data();
    void modificataAltrove();

private:
    // The lists are spread over two connections. The flag has the same meaning as the Lookups
    // member of a table descriptor, which the tests pass straight in.
    QSqlDatabase db(bool lookups) const { return lookups ? m_dati->cnLookups() : m_dati->cnCartellaClinica(); }
    void esegui(bool lookups, const QString &sql);
    int conta(bool lookups, const QString &sql);
    QVariant valore(bool lookups, const QString &sql);
    // Selects the list with that caption in the window.
    void scegli(TfrmPersTabelle &finestra, const QString &descrizione);
    // Adds an entry through "Nuovo": the texts go into the fields in order,
    // then Conferma. Returns whether the dialog was still open after it
    // (closed with Annulla then).
    bool aggiungi(TfrmPersTabelle &finestra, const QStringList &testi, bool spuntaCasella = false);

    // Prepares the archive on which m_dati opens its connections, so it must outlive m_dati.
    std::unique_ptr<AmbienteTest> m_amb;
    // Owned by the fixture although it is a bare pointer: created in init() and deleted in
    // cleanup().
    TfrmDatiStile *m_dati = nullptr;
};

void TestPersTabelle::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    // The archive has to exist before the connections are opened on it below.
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
}

void TestPersTabelle::cleanup()
{
    // The connections go before the environment that holds their archive. Resetting the pointer
    // keeps a later cleanup() from deleting it twice, since deleting null does nothing.
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
}

void TestPersTabelle::esegui(bool lookups, const QString &sql)
{
    // A failed QVERIFY2 returns only from this helper: the calling test is marked as failed but
    // goes on with its next line.
    QSqlQuery q(db(lookups));
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(" ") + sql));
}

int TestPersTabelle::conta(bool lookups, const QString &sql)
{
    // A failed query, an empty result and NULL all become 0. listaABitMassimo31() can therefore
    // add 1 to MAX(ID) without a special case for an empty table.
    return valore(lookups, sql).toInt();
}

QVariant TestPersTabelle::valore(bool lookups, const QString &sql)
{
    QSqlQuery q(db(lookups));
    // An invalid QVariant means that no row was read, or that the query failed. Callers use
    // isValid() to tell an absent entry from one holding an empty text.
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void TestPersTabelle::scegli(TfrmPersTabelle &finestra, const QString &descrizione)
{
    // The match is on the exact caption, because some captions contain others: "Patologie Anamnesi
    // Familiare", for example, must not be found by a part of it.
    const auto voci = finestra.lbTabelle->findItems(descrizione, Qt::MatchExactly);
    QCOMPARE(voci.size(), 1);
    finestra.lbTabelle->setCurrentItem(voci.first());
    // Changing the current item must already have switched the window to that list, since callers
    // use TabValori and TabellaCorrente() right afterwards.
    QCOMPARE(finestra.TabellaCorrente().Descrizione, descrizione);
}

bool TestPersTabelle::aggiungi(TfrmPersTabelle &finestra, const QStringList &testi, bool spuntaCasella)
{
    bool apertoDopo = false;
    // Registered before the click on btNuovo, which does not return until the dialog has closed.
    // The lambda may capture locals by reference because it runs within that click.
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmModificaPersTabelle *>(w);
        QVERIFY(dlg);
        // Typing key by key respects the maximum length of the field as it does for a user. The
        // case "voce personale tagliata a 10" in nuovaVoce_data() depends on this.
        for (int i = 0; i < testi.size(); ++i)
            QTest::keyClicks(dlg->txtCampo[i], testi[i]);
        // Index 1 is the second field, the one shown as a check box in the list of vaccines.
        if (spuntaCasella)
            QTest::mouseClick(dlg->chkCampo[1], Qt::LeftButton);
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
        // A dialog still visible after Conferma has refused the entry. It is then closed with
        // Annulla, which asks nothing; without that the modal loop would keep the test waiting.
        apertoDopo = dlg->isVisible();
        if (apertoDopo)
            QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    QTest::mouseClick(finestra.btNuovo, Qt::LeftButton);
    return apertoDopo;
}

void TestPersTabelle::elencoPerEdizione_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<int>("tabelle");
    QTest::addColumn<int>("posizioneEsenzioni");   // -1: absent
    QTest::addColumn<int>("posizioneIstruzione");
    // indexOf() returns -1 for an absent caption. The general edition has two lists more, 32
    // against 30, and they are the two looked for here, next to each other at positions 12 and 13.
    QTest::newRow("medicina del lavoro") << true << 30 << -1 << -1;
    QTest::newRow("medicina generale") << false << 32 << 12 << 13;
}

void TestPersTabelle::elencoPerEdizione()
{
    QFETCH(bool, occupazionale);
    QFETCH(int, tabelle);
    QFETCH(int, posizioneEsenzioni);
    QFETCH(int, posizioneIstruzione);

    // Created before the window so that messages shown during its construction are collected too;
    // the last line of the test requires that there are none.
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, occupazionale);
    QCOMPARE(finestra.windowTitle(), QStringLiteral("Personalizzazione Tabelle"));
    QStringList voci;
    for (int i = 0; i < finestra.lbTabelle->count(); ++i)
        voci << finestra.lbTabelle->item(i)->text();
    QCOMPARE(voci.size(), tabelle);
    QCOMPARE(voci.indexOf(QStringLiteral("Esenzioni")), posizioneEsenzioni);
    QCOMPARE(voci.indexOf(QStringLiteral("Grado di Istruzione")), posizioneIstruzione);
    QCOMPARE(voci.first(), QStringLiteral("Alimentazione"));
    QCOMPARE(voci.at(voci.size() - 3), QStringLiteral("Unità di Misura"));
    QCOMPARE(voci.last(), QStringLiteral("Voci personali in fattura"));
    // The first list is open at once.
    QCOMPARE(finestra.lbTabelle->currentRow(), 0);
    // The row count is read from the archive, not written as a number, so the check survives
    // changes to the initial entries.
    QCOMPARE(finestra.TabValori.righe(), conta(true, "SELECT COUNT(*) FROM ListaAlimentazione"));

    // Every offered list exists with the columns its descriptor names.
    for (const TInfoTabella &info : CreaElencoTabelle(occupazionale)) {
        // Opening the table runs a query built from the descriptor, so a wrong table, column or
        // connection shows up here with the caption of the list in the failure message.
        TTabValori tab;
        tab.Imposta(info, db(info.Lookups));
        QString errore;
        QVERIFY2(tab.Apri(&errore), qPrintable(info.Descrizione + QStringLiteral(": ") + errore));
    }
    QVERIFY(messaggi.mostrati().isEmpty());
}

// Each case ties a numeric key to its text. A reordering of the initial rows would leave the lists
// looking right while stored keys pointed to other entries, and these queries would catch it.
void TestPersTabelle::righeFisse_data()
{
    QTest::addColumn<bool>("lookups");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("testo");
    QTest::newRow("stato risolto") << true << "SELECT Descrizione FROM ListaStatoPatologia WHERE ID = 1" << "Risolto";
    QTest::newRow("stato attivo") << true << "SELECT Descrizione FROM ListaStatoPatologia WHERE ID = 2" << "Attivo";
    QTest::newRow("stato cronico") << true << "SELECT Descrizione FROM ListaStatoPatologia WHERE ID = 3" << "Cronico";
    QTest::newRow("categoria contatto") << true << "SELECT Descrizione FROM ListaCategorieAllergie WHERE ID = 5" << "Contatto";
    QTest::newRow("dose unica") << true
                                << "SELECT Descrizione FROM ListaDosiVaccinazione WHERE IDNumeroDoseVaccinazione = 6" << "Unica";
    QTest::newRow("richiamo") << true
                              << "SELECT Descrizione FROM ListaDosiVaccinazione WHERE IDNumeroDoseVaccinazione = 7" << "Richiamo";
    QTest::newRow("tutte le età") << true
                                  << "SELECT Descrizione FROM ListaClassiDiEtaValoriNormali WHERE IDClasseEta = 1" << "Tutte le età";
    QTest::newRow("visite specialistiche") << true
                                           << "SELECT DescrizioneBreve FROM ListaCategoriePrestazioni WHERE IDCategoria = 3"
                                           << "Visite Spec.";
    QTest::newRow("gruppi per sintomo") << true << "SELECT Descrizione FROM ListaTipiGruppiPrestazioni WHERE IDTipoGruppo = 2"
                                        << "Sintomo";
    QTest::newRow("nessun consumo") << true << "SELECT Descrizione FROM ListaConsumoSostanzeNocive WHERE ID = 1" << "Nessuno";
    QTest::newRow("idoneo") << true << "SELECT Descrizione FROM ListaIdoneita WHERE ID = 1" << "Idoneo alla mansione specifica";
    QTest::newRow("tipo di appuntamento") << true
                                          << "SELECT Descrizione FROM listaTipiAppuntamenti WHERE IDTipoAppuntamento = 1" << "Visita";
    // The code must be stored as text: as a number, 013 would lose its leading zero.
    QTest::newRow("codice esenzione con zeri") << false << "SELECT Codice FROM ListaEsenzioni WHERE Descrizione = 'Diabete mellito'"
                                               << "013";
    // Reads ListaVaccini through the patient archive's connection, while modifica() reads it
    // through the lookups connection; the table has to be reachable from both.
    QTest::newRow("vaccini dalla cartella") << false << "SELECT Nome FROM ListaVaccini WHERE IDVaccino = 1" << "Antitetanica";
}

void TestPersTabelle::righeFisse()
{
    QFETCH(bool, lookups);
    QFETCH(QString, sql);
    QFETCH(QString, testo);
    QCOMPARE(valore(lookups, sql).toString(), testo);
}

void TestPersTabelle::listeABitContigue()
{
    QStringList offerte;
    // The general edition is used because it offers more lists than the occupational one.
    for (const TInfoTabella &info : CreaElencoTabelle(false))
        offerte << info.NomeTabella();
    for (const QString &tabella : TabelleLetteComeBit()) {
        QVERIFY2(offerte.contains(tabella), qPrintable(tabella));
        // The name is recognised whatever its case and with or without square brackets, so a
        // caller may pass it as written in a descriptor or in SQL.
        QVERIFY(TabellaLettaComeBit(QLatin1Char('[') + tabella.toUpper() + QLatin1Char(']')));
        QSqlQuery q(db(true));
        QVERIFY(q.exec(QStringLiteral("SELECT ID FROM \"%1\" ORDER BY ID").arg(tabella)));
        // Keys must run 1, 2, 3 and so on without gaps, because each key stands for a bit in the
        // recorded values. The counter ends one past the last key, so the check after the loop
        // asks for at least 2 entries and at most 31.
        int atteso = 1;
        while (q.next())
            QCOMPARE(q.value(0).toInt(), atteso++);
        QVERIFY2(atteso > 2 && atteso <= 32, qPrintable(tabella));
    }
    // An ordinary list must not be taken for a bit list, or its entries could no longer be
    // deleted.
    QVERIFY(!TabellaLettaComeBit(QStringLiteral("ListaSport")));
}

void TestPersTabelle::nuovaVoce_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QStringList>("digitati");
    QTest::addColumn<QString>("messaggio");     // '' none
    QTest::addColumn<QString>("sql");           // reads back the stored value
    QTest::addColumn<QVariant>("memorizzato");  // invalid: nothing written

    // The query trims the stored text so that it would also find an entry written with its spaces.
    // The invalid QVariant states that no row may be found.
    QTest::newRow("due caratteri rifiutati") << true << "Alimentazione" << QStringList{"Ab"}
        << "Il campo \"Alimentazione\" deve contenere almeno 3 caratteri"
        << "SELECT Descrizione FROM ListaAlimentazione WHERE TRIM(Descrizione) = 'Ab'" << QVariant();
    // The length is measured after trimming: seven characters are typed here but only two count.
    QTest::newRow("spazi non contano") << true << "Alimentazione" << QStringList{"  Ab   "}
        << "Il campo \"Alimentazione\" deve contenere almeno 3 caratteri"
        << "SELECT Descrizione FROM ListaAlimentazione WHERE TRIM(Descrizione) = 'Ab'" << QVariant();
    // The highest key belongs to the entry just added, so the query shows exactly what was stored,
    // without the typed spaces.
    QTest::newRow("tre caratteri, senza spazi ai lati") << true << "Alimentazione" << QStringList{"  Zona "} << ""
        << "SELECT Descrizione FROM ListaAlimentazione WHERE ID = (SELECT MAX(ID) FROM ListaAlimentazione)" << QVariant("Zona");
    // The text holds both kinds of SQL quote, so it would break a statement put together by plain
    // concatenation.
    QTest::newRow("apostrofo e virgolette") << true << "Sport" << QStringList{"Sci d'alpinismo \"libero\""} << ""
        << "SELECT Descrizione FROM ListaSport WHERE ID = (SELECT MAX(ID) FROM ListaSport)"
        << QVariant("Sci d'alpinismo \"libero\"");
    // The minimum length belongs to the field, not to the dialog: three characters for some lists,
    // one for vaccines and units of measure.
    QTest::newRow("vaccino di un carattere") << true << "Vaccini" << QStringList{"X"} << ""
        << "SELECT Nome FROM ListaVaccini WHERE IDVaccino = (SELECT MAX(IDVaccino) FROM ListaVaccini)" << QVariant("X");
    QTest::newRow("unità di un carattere") << true << "Unità di Misura" << QStringList{"L"} << ""
        << "SELECT Unita FROM ListaUDMLaboratorio WHERE IDUDM = (SELECT MAX(IDUDM) FROM ListaUDMLaboratorio)" << QVariant("L");
    QTest::newRow("voce personale tagliata a 10") << true << "Voci personali in fattura"
        << QStringList{"Elettrocardiogramma", "35"} << ""
        << "SELECT Descrizione FROM \"Voci Personali\"" << QVariant("Elettrocar");
    // Tariffs are stored in ten-thousandths of a euro: 1.234,5 becomes 1234.5 x 10000 = 12345000.
    QTest::newRow("tariffa in euro") << true << "Voci personali in fattura" << QStringList{"Spirometr", "1.234,5"} << ""
        << "SELECT Tariffa FROM \"Voci Personali\"" << QVariant(12345000);
    // Six decimals cannot be held in ten-thousandths. The HAVING clause makes the query return no
    // row for an empty table, whereas a plain COUNT(*) would return a valid 0 and look like a
    // stored value.
    QTest::newRow("tariffa non valida") << true << "Voci personali in fattura" << QStringList{"Spirometr", "12,345678"}
        << "Il campo \"Tariffa €\" deve contenere un importo valido, ad esempio 45,00"
        << "SELECT COUNT(*) FROM \"Voci Personali\" HAVING COUNT(*) > 0" << QVariant();
    QTest::newRow("esenzione con codice corto") << false << "Esenzioni" << QStringList{"E9", "Nuova esenzione"}
        << "Il campo \"Codice\" deve contenere almeno 3 caratteri"
        << "SELECT Codice FROM ListaEsenzioni WHERE Descrizione = 'Nuova esenzione'" << QVariant();
    QTest::newRow("esenzione") << false << "Esenzioni" << QStringList{"E99", "Nuova esenzione"} << ""
        << "SELECT Codice FROM ListaEsenzioni WHERE Descrizione = 'Nuova esenzione'" << QVariant("E99");
}

void TestPersTabelle::nuovaVoce()
{
    QFETCH(bool, occupazionale);
    QFETCH(QString, lista);
    QFETCH(QStringList, digitati);
    QFETCH(QString, messaggio);
    QFETCH(QString, sql);
    QFETCH(QVariant, memorizzato);

    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, occupazionale);
    finestra.show();
    scegli(finestra, lista);
    // Taken after the list is selected and before the dialog opens, so that the later comparison
    // counts only the new entry.
    const int righePrima = finestra.TabValori.righe();
    const bool aperto = aggiungi(finestra, digitati);

    // The dialog remains open exactly when a message is expected, so a refusal never discards what
    // was typed.
    QCOMPARE(aperto, !messaggio.isEmpty());
    QCOMPARE(messaggi.testi(), messaggio.isEmpty() ? QStringList() : QStringList{messaggio});
    // The descriptor of the selected list decides which of the two connections the query runs on.
    const QVariant letto = valore(finestra.TabellaCorrente().Lookups, sql);
    QCOMPARE(letto.isValid(), memorizzato.isValid());
    if (memorizzato.isValid())
        QCOMPARE(letto.toString(), memorizzato.toString());
    // The grid shows the new entry at once, and it is the current one.
    QCOMPARE(finestra.TabValori.righe(), righePrima + (memorizzato.isValid() ? 1 : 0));
    if (memorizzato.isValid())
        QCOMPARE(finestra.ChiaveCorrente(), finestra.TabValori.chiave(finestra.TabValori.righe() - 1));
}

void TestPersTabelle::voceTroppoLungaInModifica()
{
    // An entry longer than the editor allows (written by an older version or
    // by hand) is shown whole, and saving it unchanged is refused rather
    // than shortened silently.
    const QString lunga = QString(60, QLatin1Char('x'));
    // Written directly with SQL, since the dialog would not let 60 characters in. It comes before
    // the window is built, so the window reads the row when the list is selected.
    esegui(true, QStringLiteral("INSERT INTO ListaSport (ID, Descrizione) VALUES (100, '%1')").arg(lunga));
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Sport"));
    finestra.SelezionaChiave(100);
    QString mostrato;
    bool aperto = false;
    // No key is pressed: the refusal must come from checking the length on confirmation, not from
    // the limit on typing.
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmModificaPersTabelle *>(w);
        QVERIFY(dlg);
        // Read while the dialog is open and compared after it has closed. A field cut to its 50
        // characters would already differ here.
        mostrato = dlg->txtCampo[0]->text();
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
        aperto = dlg->isVisible();
        QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    QTest::mouseClick(finestra.btModifica, Qt::LeftButton);
    QCOMPARE(mostrato, lunga);
    QVERIFY(aperto);
    QCOMPARE(messaggi.testi(), QStringList{"Il campo \"Sport\" può contenere al massimo 50 caratteri"});
    QCOMPARE(valore(true, "SELECT Descrizione FROM ListaSport WHERE ID = 100").toString(), lunga);
}

void TestPersTabelle::modifica()
{
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Vaccini"));
    // The key is looked up by name, so the test does not depend on the position of this vaccine
    // among the initial rows.
    const int id = valore(true, "SELECT IDVaccino FROM ListaVaccini WHERE Nome = 'Antinfluenzale'").toInt();
    finestra.SelezionaChiave(id);
    QString caption;
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmModificaPersTabelle *>(w);
        QVERIFY(dlg);
        caption = dlg->windowTitle();
        // An existing entry opens as unmodified, while campiDelDialogo() expects a new one to
        // start as modified.
        QVERIFY(!dlg->Modificato);
        QVERIFY(!dlg->chkCampo[1]->isChecked());
        // Selecting the old text makes the first typed key replace it; otherwise the new name
        // would be added to the old one.
        dlg->txtCampo[0]->selectAll();
        QTest::keyClicks(dlg->txtCampo[0], QStringLiteral("Antinfluenzale stagionale"));
        QTest::mouseClick(dlg->chkCampo[1], Qt::LeftButton);
        QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
    });
    QTest::mouseClick(finestra.btModifica, Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Vaccini"));
    QVERIFY(messaggi.mostrati().isEmpty());
    QSqlQuery q(db(true));
    QVERIFY(q.exec(QStringLiteral("SELECT Nome, Obbligatorio FROM ListaVaccini WHERE IDVaccino = %1").arg(id)) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Antinfluenzale stagionale"));
    QCOMPARE(q.value(1).toInt(), 1);
    // Saving must leave the selection on the edited entry, found by its key because its row can
    // move.
    QCOMPARE(finestra.ChiaveCorrente().toInt(), id);
    const int riga = finestra.TabValori.rigaDiChiave(id);
    QCOMPARE(finestra.TestoCella(riga, 0), QStringLiteral("Antinfluenzale stagionale"));
    // The second column is a check box, so its value is read through the check state role and not
    // as text.
    QCOMPARE(finestra.Griglia->model()->index(riga, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestPersTabelle::elimina_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("eliminata");
    QTest::newRow("sì") << int(mrYes) << true;
    QTest::newRow("no") << int(mrNo) << false;
}

void TestPersTabelle::elimina()
{
    QFETCH(int, risposta);
    QFETCH(bool, eliminata);

    MessaggiScriptati messaggi;
    // The answer must be queued before the click, because the confirmation is asked and answered
    // while the click is being handled.
    messaggi.accoda(risposta);
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Sport"));
    const int prima = conta(true, "SELECT COUNT(*) FROM ListaSport");
    const int id = valore(true, "SELECT ID FROM ListaSport WHERE Descrizione = 'Nuoto'").toInt();
    finestra.SelezionaChiave(id);
    QTest::mouseClick(finestra.btElimina, Qt::LeftButton);

    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().testo, kConfermaElimina);
    QCOMPARE(messaggi.mostrati().first().tipo, mtConfirmation);
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    // The archive is checked apart from the grid, which could drop a row that is still stored, or
    // keep one that is gone.
    QCOMPARE(conta(true, QStringLiteral("SELECT COUNT(*) FROM ListaSport WHERE ID = %1").arg(id)), eliminata ? 0 : 1);
    QCOMPARE(finestra.TabValori.righe(), prima - (eliminata ? 1 : 0));
    QCOMPARE(finestra.TabValori.rigaDiChiave(id) < 0, eliminata);
    // After a deletion the selection moves to another entry, so the buttons still have something
    // to act on.
    QVERIFY(finestra.ChiaveCorrente().isValid());
}

void TestPersTabelle::tabellaVuota()
{
    // No personal items in a new archive.
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Voci personali in fattura"));
    QCOMPARE(finestra.TabValori.righe(), 0);
    // Two clicks may give one message in all: one of the two buttons stays silent on an empty
    // list, and the test does not fix which. No dialog may open either, as nothing here would
    // close it.
    QTest::mouseClick(finestra.btModifica, Qt::LeftButton);
    QTest::mouseClick(finestra.btElimina, Qt::LeftButton);
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().testo, QStringLiteral("Nessun dato selezionato!"));
    QCOMPARE(messaggi.mostrati().first().tipo, mtInformation);
}

void TestPersTabelle::allergeniPerCategoria_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<int>("categoria");
    // The three lists show the same table, ListaAllergeni, each filtered on its own category.
    QTest::newRow("alimenti") << "Allergeni (Alimenti)" << 4;
    QTest::newRow("contatto") << "Allergeni (Contatto)" << 5;
    QTest::newRow("inalazione") << "Allergeni (Inalazione)" << 6;
}

void TestPersTabelle::allergeniPerCategoria()
{
    QFETCH(QString, lista);
    QFETCH(int, categoria);

    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, lista);
    const QString contaCategoria = QStringLiteral("SELECT COUNT(*) FROM ListaAllergeni WHERE IDCategoria = %1").arg(categoria);
    const int prima = conta(true, contaCategoria);
    // With no rows the loop below would check nothing and pass, so the list must start with some.
    QVERIFY(prima > 0);
    QCOMPARE(finestra.TabValori.righe(), prima);
    for (int r = 0; r < finestra.TabValori.righe(); ++r)
        QCOMPARE(conta(true, QStringLiteral("SELECT IDCategoria FROM ListaAllergeni WHERE ID = %1")
                                 .arg(finestra.TabValori.chiave(r).toInt())),
                 categoria);

    // The dialog shows no field for the category, so the new entry must take it from the filter of
    // the open list. Otherwise it would be stored but missing from the list just used.
    QVERIFY(!aggiungi(finestra, {QStringLiteral("Formaldeide")}));
    QCOMPARE(valore(true, "SELECT IDCategoria FROM ListaAllergeni WHERE Descrizione = 'Formaldeide'").toInt(), categoria);
    QCOMPARE(conta(true, contaCategoria), prima + 1);
    QCOMPARE(finestra.TabValori.righe(), prima + 1);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestPersTabelle::campiDelDialogo_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QStringList>("etichette");
    QTest::addColumn<QList<int>>("larghezze");     // 0: a check box
    QTest::addColumn<QList<int>>("lunghezze");     // maximum length of the edits; 0 for a check box
    QTest::newRow("alimentazione") << true << "Alimentazione" << QStringList{"Alimentazione"} << QList<int>{383}
                                   << QList<int>{50};
    QTest::newRow("patologie familiari") << true << "Patologie Anamnesi Familiare" << QStringList{"Patologia"}
                                         << QList<int>{383} << QList<int>{255};
    QTest::newRow("vaccini") << true << "Vaccini" << QStringList{"Nome", "Obb."} << QList<int>{383, 0} << QList<int>{250, 0};
    // 32767 is the default maximum length of QLineEdit, which means that the tariff field sets no
    // limit of its own. The description stops at 10 characters.
    QTest::newRow("voci personali") << true << "Voci personali in fattura" << QStringList{"Descrizione Voce", "Tariffa €"}
                                    << QList<int>{80, 80} << QList<int>{10, 32767};
    QTest::newRow("esenzioni") << false << "Esenzioni" << QStringList{"Codice", "Nome Esenzione"} << QList<int>{80, 383}
                               << QList<int>{10, 255};
}

void TestPersTabelle::campiDelDialogo()
{
    QFETCH(bool, occupazionale);
    QFETCH(QString, lista);
    QFETCH(QStringList, etichette);
    QFETCH(QList<int>, larghezze);
    QFETCH(QList<int>, lunghezze);

    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, occupazionale);
    finestra.show();
    scegli(finestra, lista);
    // The grid shows one column per field, captioned as the fields.
    for (int c = 0; c < 3; ++c) {
        // The grid keeps three columns for every list and hides those without a field:
        // Alimentazione shows one, Vaccini two.
        QCOMPARE(finestra.Griglia->isColumnHidden(c), c >= etichette.size());
        if (c < etichette.size())
            QCOMPARE(finestra.Griglia->model()->headerData(c, Qt::Horizontal).toString(), etichette[c]);
    }
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmModificaPersTabelle *>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), lista);
        QVERIFY(dlg->Modificato);
        for (int i = 0; i < 3; ++i) {
            // Unused positions must hide label, edit and check box together. isVisible() is
            // meaningful here because the dialog is already on screen.
            if (i >= etichette.size()) {
                QVERIFY(!dlg->lblCampo[i]->isVisible());
                QVERIFY(!dlg->txtCampo[i]->isVisible());
                QVERIFY(!dlg->chkCampo[i]->isVisible());
                continue;
            }
            QCOMPARE(dlg->lblCampo[i]->text(), etichette[i]);
            const bool casella = larghezze[i] == 0;
            QCOMPARE(dlg->chkCampo[i]->isVisible(), casella);
            QCOMPARE(dlg->txtCampo[i]->isVisible(), !casella);
            if (!casella) {
                QCOMPARE(dlg->txtCampo[i]->width(), larghezze[i]);
                QCOMPARE(dlg->txtCampo[i]->maxLength(), lunghezze[i]);
            }
        }
        // Annulla closes without asking even though Modificato is true, and the final check on
        // messages confirms it. The question about unsaved changes belongs to Escape, tested in
        // chiusuraConModifiche().
        QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    QTest::mouseClick(finestra.btNuovo, Qt::LeftButton);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestPersTabelle::chiusuraConModifiche_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("scritta");
    QTest::addColumn<bool>("chiuso");
    QTest::newRow("sì") << int(mrYes) << true << true;
    QTest::newRow("no") << int(mrNo) << false << true;
    // Cancel returns to the dialog, so nothing is written and nothing is lost; yes and no both
    // close it.
    QTest::newRow("annulla") << int(mrCancel) << false << false;
}

void TestPersTabelle::chiusuraConModifiche()
{
    QFETCH(int, risposta);
    QFETCH(bool, scritta);
    QFETCH(bool, chiuso);

    MessaggiScriptati messaggi;
    messaggi.accoda(risposta);
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Pasti"));
    bool chiusoDopo = false;
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmModificaPersTabelle *>(w);
        QVERIFY(dlg);
        QTest::keyClicks(dlg->txtCampo[0], QStringLiteral("Pranzo al sacco"));
        // Escape triggers the question, which takes the answer queued above, so the visibility
        // read next already reflects that answer.
        QTest::keyClick(dlg->txtCampo[0], Qt::Key_Escape);
        chiusoDopo = !dlg->isVisible();
        // After a cancelled closing the dialog has to be dismissed here, or the click on btNuovo
        // would not return.
        if (!chiusoDopo)
            QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    });
    QTest::mouseClick(finestra.btNuovo, Qt::LeftButton);
    QCOMPARE(chiusoDopo, chiuso);
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().testo, QStringLiteral("Voui Salvare le modifiche ?"));
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QCOMPARE(conta(true, "SELECT COUNT(*) FROM ListaPasti WHERE Descrizione = 'Pranzo al sacco'"), scritta ? 1 : 0);
}

void TestPersTabelle::listaABitNonSiElimina()
{
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Sonno"));
    const int prima = conta(true, "SELECT COUNT(*) FROM ListaSonno");
    // Any existing key would do: the refusal depends on the list and not on the entry. Removing
    // entry 2 would leave a gap in the bits.
    finestra.SelezionaChiave(2);
    QTest::mouseClick(finestra.btElimina, Qt::LeftButton);
    // Refused outright, without the deletion question first.
    QCOMPARE(messaggi.testi(), QStringList{kEliminaBit});
    QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);
    QCOMPARE(conta(true, "SELECT COUNT(*) FROM ListaSonno"), prima);

    // Nor through the table itself.
    const EsitoTabella esito = finestra.TabValori.Elimina(2);
    QCOMPARE(esito.tipo, EsitoTabella::Rifiutato);
    QCOMPARE(conta(true, "SELECT COUNT(*) FROM ListaSonno"), prima);
}

void TestPersTabelle::listaABitIdContiguo()
{
    // The counter of the key has gone further than the rows (entries added
    // and removed by an older version): the new entry still takes the next bit.
    const int righe = conta(true, "SELECT COUNT(*) FROM ListaDiuresi");
    // sqlite_sequence keeps the last key given out by AUTOINCREMENT. With 20 there, a plain insert
    // would take 21 and leave a gap, so the program has to choose the key itself.
    esegui(true, "UPDATE sqlite_sequence SET seq = 20 WHERE name = 'ListaDiuresi'");
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Diuresi"));
    QVERIFY(!aggiungi(finestra, {QStringLiteral("Stranguria")}));
    // The keys are contiguous, so the next one equals the number of rows plus one.
    QCOMPARE(valore(true, "SELECT ID FROM ListaDiuresi WHERE Descrizione = 'Stranguria'").toInt(), righe + 1);
    QCOMPARE(finestra.ChiaveCorrente().toInt(), righe + 1);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestPersTabelle::listaABitMassimo31_data()
{
    QTest::addColumn<int>("righe");
    QTest::addColumn<bool>("accettata");
    // The limit is tested from both sides: with 30 entries one more is accepted, with 31 it is
    // refused.
    QTest::newRow("trentunesima") << 30 << true;
    QTest::newRow("trentaduesima") << 31 << false;
}

void TestPersTabelle::listaABitMassimo31()
{
    QFETCH(int, righe);
    QFETCH(bool, accettata);

    // Filling starts after the highest key in use, so the list stays contiguous. arg() replaces
    // both occurrences of %1, so the entry with key 12 is called Voce 12.
    for (int id = conta(true, "SELECT MAX(ID) FROM ListaStatiAlvo") + 1; id <= righe; ++id)
        esegui(true, QStringLiteral("INSERT INTO ListaStatiAlvo (ID, Descrizione) VALUES (%1, 'Voce %1')").arg(id));
    QCOMPARE(conta(true, "SELECT COUNT(*) FROM ListaStatiAlvo"), righe);

    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Alvo"));
    if (accettata) {
        QVERIFY(!aggiungi(finestra, {QStringLiteral("Ultima")}));
        // The last key allowed, 31, must really be used.
        QCOMPARE(valore(true, "SELECT ID FROM ListaStatiAlvo WHERE Descrizione = 'Ultima'").toInt(), 31);
        QVERIFY(messaggi.mostrati().isEmpty());
        return;
    }
    // The refusal comes before the dialog; should it open all the same, it
    // is closed so that the test fails instead of waiting.
    bool dialogoAperto = false;
    QTimer guardia;
    guardia.setSingleShot(true);
    // If the dialog opened, the click below would be held in its modal loop. The timer fires
    // inside that loop, records the fact and rejects the dialog. When the refusal works, the click
    // returns at once and the timer is destroyed without firing.
    connect(&guardia, &QTimer::timeout, this, [&] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogoAperto = true;
            dlg->done(QDialog::Rejected);
        }
    });
    guardia.start(1000);
    QTest::mouseClick(finestra.btNuovo, Qt::LeftButton);
    QVERIFY(!dialogoAperto);
    QCOMPARE(messaggi.testi(), QStringList{kMassimo31});
    QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);

    // The table refuses it too, for an entry added elsewhere meanwhile.
    const EsitoTabella esito = finestra.TabValori.Aggiungi({QStringLiteral("Trentaduesima")});
    QCOMPARE(esito.tipo, EsitoTabella::Rifiutato);
    QCOMPARE(esito.messaggio, kMassimo31);
    QCOMPARE(conta(true, "SELECT COUNT(*) FROM ListaStatiAlvo"), 31);
}

void TestPersTabelle::erroreDatabase()
{
    // The triggers make SQLite abort the writes with a recognisable text, while reading still
    // works, so the window opens and lists its rows as usual.
    esegui(true, "CREATE TRIGGER Blocca BEFORE INSERT ON ListaSport BEGIN SELECT RAISE(ABORT, 'scrittura bloccata'); END");
    esegui(true, "CREATE TRIGGER BloccaModifica BEFORE UPDATE ON ListaSport BEGIN SELECT RAISE(ABORT, 'scrittura bloccata'); END");
    const int prima = conta(true, "SELECT COUNT(*) FROM ListaSport");
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Sport"));
    // Connected after the preparation and before the first attempt, so it counts just the
    // notifications caused by the failing writes.
    QSignalSpy notifiche(NotificatoreTabelle::istanza(), &NotificatoreTabelle::TabellaModificata);

    // True means that the dialog stayed open: a database error keeps the typed text, just as a
    // refused entry does.
    QVERIFY(aggiungi(finestra, {QStringLiteral("Canottaggio")}));
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    QVERIFY(messaggi.mostrati().first().testo.startsWith(QStringLiteral("Impossibile salvare la voce")));
    // The database's own text has to reach the user along with the program's sentence.
    QVERIFY(messaggi.mostrati().first().testo.contains(QStringLiteral("scrittura bloccata")));
    QCOMPARE(conta(true, "SELECT COUNT(*) FROM ListaSport"), prima);
    QCOMPARE(finestra.TabValori.righe(), prima);

    // The change is tried directly on the table, so it checks the returned outcome and not a
    // message.
    const EsitoTabella esito = finestra.TabValori.Modifica(1, {QStringLiteral("Calcetto")});
    QCOMPARE(esito.tipo, EsitoTabella::ErroreDatabase);
    QCOMPARE(valore(true, "SELECT Descrizione FROM ListaSport WHERE ID = 1").toString(), QStringLiteral("Calcio"));
    // Listeners reload on a notification, so a write that failed must not send one.
    QCOMPARE(notifiche.size(), 0);
}

void TestPersTabelle::notifica()
{
    QObject finestraAnamnesi;
    int aggiornamentiSport = 0;
    int aggiornamentiPasti = 0;
    // Two listeners on different tables share one receiver, which shows that the filter works on
    // the table name and not on the receiver.
    AllaModificaTabella(&finestraAnamnesi, QStringLiteral("ListaSport"), [&] { ++aggiornamentiSport; });
    AllaModificaTabella(&finestraAnamnesi, QStringLiteral("ListaPasti"), [&] { ++aggiornamentiPasti; });
    QSignalSpy notifiche(NotificatoreTabelle::istanza(), &NotificatoreTabelle::TabellaModificata);

    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, QStringLiteral("Sport"));
    // Two characters are below the minimum of three.
    QVERIFY(aggiungi(finestra, {QStringLiteral("Go")}));     // refused: nothing changes
    QCOMPARE(notifiche.size(), 0);
    QVERIFY(!aggiungi(finestra, {QStringLiteral("Golf")}));
    QCOMPARE(notifiche.size(), 1);
    // The signal carries the name of the table, not the caption of the list.
    QCOMPARE(notifiche.first().first().toString(), QStringLiteral("ListaSport"));
    QCOMPARE(aggiornamentiSport, 1);
    QCOMPARE(aggiornamentiPasti, 0);

    messaggi.accoda(mrYes);
    finestra.SelezionaChiave(valore(true, "SELECT ID FROM ListaSport WHERE Descrizione = 'Golf'"));
    QTest::mouseClick(finestra.btElimina, Qt::LeftButton);
    // Deletions are notified like additions: one call for adding Golf and one for removing it.
    QCOMPARE(aggiornamentiSport, 2);

    // The table in the patient archive is named without its brackets.
    scegli(finestra, QStringLiteral("Voci personali in fattura"));
    QVERIFY(!aggiungi(finestra, {QStringLiteral("Visita"), QStringLiteral("45")}));
    QCOMPARE(notifiche.last().first().toString(), QStringLiteral("Voci Personali"));
    // The typed 45 is read as an amount and shown again with two decimals.
    QCOMPARE(finestra.TestoCella(0, 1), QStringLiteral("45,00"));
    QCOMPARE(aggiornamentiSport, 2);
}

void TestPersTabelle::modificataAltrove_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("elimina");       // false: the first field edited to "Voce nuova"
    QTest::addColumn<QString>("altrove");    // what another workstation writes after the window read the row
    // The refusal names the entry as the window had read it, hence the old text Calcio even when
    // the other workstation has renamed it Calcio a 5.
    QTest::addColumn<QString>("rifiutato");  // the entry the refusal names; empty: written

    const QString sport = QStringLiteral("Sport");
    // The cases with no outside write check that the comparison with the row read earlier does not
    // refuse an ordinary edit.
    QTest::newRow("modifica, nessuno altrove") << sport << 1 << false << "" << "";
    QTest::newRow("modifica di una voce cambiata altrove")
        << sport << 1 << false << "UPDATE ListaSport SET Descrizione = 'Calcio a 5' WHERE ID = 1" << "Calcio";
    QTest::newRow("modifica di una voce cancellata altrove")
        << sport << 1 << false << "DELETE FROM ListaSport WHERE ID = 1" << "Calcio";
    // The list's filter is part of what the window read.
    QTest::newRow("voce spostata altrove in un'altra lista")
        << "Allergeni (Alimenti)" << 1 << false << "UPDATE ListaAllergeni SET IDCategoria = 5 WHERE ID = 1"
        << "Latte vaccino";
    // Every field counts, not only the one edited here.
    QTest::newRow("tariffa cambiata altrove")
        << "Voci personali in fattura" << 1 << false
        << "UPDATE \"Voci Personali\" SET Tariffa = 500000 WHERE IDVocePersonale = 1" << "Visita";
    QTest::newRow("eliminazione, nessuno altrove") << sport << 2 << true << "" << "";
    QTest::newRow("eliminazione di una voce cambiata altrove")
        << sport << 2 << true << "UPDATE ListaSport SET Descrizione = 'Nuoto libero' WHERE ID = 2" << "Nuoto";
}

// Another workstation changes or deletes an entry after the window read it:
// the change or the deletion writes nothing and names the entry, the edit
// dialog keeps what was typed, and the list then shows the rows as they are.
void TestPersTabelle::modificataAltrove()
{
    QFETCH(QString, lista);
    QFETCH(int, id);
    QFETCH(bool, elimina);
    QFETCH(QString, altrove);
    QFETCH(QString, rifiutato);
    // A new archive has no personal items, so one is added for the tariff case. It is there in
    // every case but touches no other list.
    esegui(false, "INSERT INTO \"Voci Personali\" (IDVocePersonale, Descrizione, Tariffa) VALUES (1, 'Visita', 450000)");
    MessaggiScriptati messaggi;
    TfrmPersTabelle finestra(*m_dati, true);
    finestra.show();
    scegli(finestra, lista);
    const TInfoTabella info = finestra.TabellaCorrente();
    const QString tabella = info.NomeTabella();
    // Key and filter together, so an allergen moved to another category counts as absent from this
    // list although its row still exists.
    const QString condizione = QStringLiteral("\"%1\" = %2%3")
                                   .arg(info.CampoChiave)
                                   .arg(id)
                                   .arg(info.Filtro.isEmpty() ? QString() : QStringLiteral(" AND ") + info.Filtro);
    // The entry's first field in the archive (through the list's filter).
    const auto archivio = [&] {
        // Gives an invalid QVariant when the row is deleted or has left the filter. The grid
        // lambda below does the same for a missing row, so the two can be compared directly.
        return valore(info.Lookups, QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE %3").arg(info.Campi[0].NomeCampo, tabella, condizione));
    };
    // ... and in the window's grid.
    const auto griglia = [&] {
        const int riga = finestra.TabValori.rigaDiChiave(id);
        return riga < 0 ? QVariant() : QVariant(finestra.TestoCella(riga, 0));
    };
    finestra.SelezionaChiave(id);
    QCOMPARE(finestra.ChiaveCorrente().toInt(), id);

    const auto scriviAltrove = [&] {
        if (altrove.isEmpty())
            return;
        // The write goes through AltraPostazione and not through the window or its table, so the
        // window has no notice of it before it tries its own write.
        AltraPostazione altra(db(info.Lookups));
        QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    };
    QVariant dopoAltrove;
    bool apertoDopo = false;
    QString testoDopo;
    if (elimina) {
        // A deletion has no dialog to interrupt, so the other write comes after the window has
        // read the row and before the click.
        scriviAltrove();
        // Taken right after the other write, as the state that a refused operation must leave
        // untouched: Calcio a 5 for the renamed sport, invalid for the deleted one.
        dopoAltrove = archivio();
        messaggi.accoda(mrYes);
        QTest::mouseClick(finestra.btElimina, Qt::LeftButton);
    } else {
        // The other workstation writes while the entry is open here.
        QuandoModale([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmModificaPersTabelle *>(w);
            QVERIFY(dlg);
            dlg->txtCampo[0]->clear();
            QTest::keyClicks(dlg->txtCampo[0], QStringLiteral("Voce nuova"));
            // At this point the dialog has loaded the old values and the new text is typed but not
            // confirmed, which is the moment when the two edits collide.
            scriviAltrove();
            dopoAltrove = archivio();
            QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
            apertoDopo = dlg->isVisible();
            // Read before Annulla closes the dialog, to prove that the refusal did not clear the
            // field.
            testoDopo = dlg->txtCampo[0]->text();
            if (apertoDopo)
                QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
        });
        QTest::mouseClick(finestra.btModifica, Qt::LeftButton);
    }

    QList<MessaggiScriptati::Mostrato> avvisi = messaggi.mostrati();
    // A deletion first shows its confirmation. Removing it leaves only the warnings, so both kinds
    // of operation share the checks below.
    if (elimina) {
        QCOMPARE(avvisi.first().testo, kConfermaElimina);
        avvisi.removeFirst();
    }
    if (rifiutato.isEmpty()) {
        QVERIFY(avvisi.isEmpty());
        // After a deletion the query finds no row and returns an invalid QVariant; after an edit
        // it returns the typed text.
        QCOMPARE(archivio(), elimina ? QVariant() : QVariant(QStringLiteral("Voce nuova")));
        QCOMPARE(griglia(), archivio());
        return;
    }
    QCOMPARE(avvisi.size(), 1);
    QCOMPARE(avvisi.first().tipo, mtWarning);
    // The sentence must name the action, the entry and the list. Only its beginning is compared,
    // and the check after it looks for the cause.
    const QString atteso = QStringLiteral("Impossibile %1 la voce «%2» della lista «%3»: ")
                               .arg(elimina ? QStringLiteral("eliminare") : QStringLiteral("salvare"), rifiutato, lista);
    QVERIFY2(avvisi.first().testo.startsWith(atteso), qPrintable(avvisi.first().testo));
    QVERIFY2(avvisi.first().testo.contains(QStringLiteral("un'altra postazione")), qPrintable(avvisi.first().testo));
    if (!elimina) {
        QVERIFY(apertoDopo);
        QCOMPARE(testoDopo, QStringLiteral("Voce nuova"));
    }
    // Shows that the refused write changed nothing. In the tariff case the first field is still
    // Visita, so there it is the warning that proves the refusal.
    QCOMPARE(archivio(), dopoAltrove);
    // The list shows the entry as the other workstation left it.
    QCOMPARE(griglia(), dopoAltrove);
}

// The tests show real windows, so they need the full application object that this macro creates.
QTEST_MAIN(TestPersTabelle)
#include "tst_perstabelle.moc"
