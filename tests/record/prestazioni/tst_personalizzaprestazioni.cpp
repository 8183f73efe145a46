// The catalogue window and the service editor, on a real archive.
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/prestazioni/AperturaValoriRiferimento.h"
#include "record/prestazioni/FrmModificaPrestazione.h"
#include "record/prestazioni/FrmPersonalizzaPrestazioni.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// Each slot builds the windows directly on the open archive, drives them through their own
// widgets, then reads the tables back with SQL, so a test can tell what is only held in a window
// from what has been written. Expected names, codes and amounts are those of the archive that
// init() opens. Questions are answered from m_msg, so the answers have to be queued before the
// click or close that raises them.
class TestPersonalizzaPrestazioni : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dallaFinestraPrincipale();
    void elencoPerBrancaECerca();
    void nuovaDalCatalogo_data();
    void nuovaDalCatalogo();
    void annullaNuova();
    void annullaEsistente();
    void paginePerTipoEBranca();
    void tariffaSegnaLaModifica();
    void escAnnullaPoiConferma();
    void unitaMancante();
    void valoriTenutiFinoAllaConferma();
    void editorValoriNonDisponibile();
    void eliminaPrestazione();
    void gruppiNellaFinestra();
    void listeVuote();

private:
    // The handle comes from the global data module, so this works only between init() and
    // cleanup(), while frmDatiStile points to a live object.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    QVariant idDiCodice(qint64 codice);
    QString riga(qint64 codice);
    static QStringList descrizioni(const TfrmPersonalizzaPrestazioni &f);
    static void scegli(QComboBox *combo, const QString &testo);

    // Declared before m_msg so that automatic destruction, which runs in reverse, follows the same
    // order as cleanup(): messages first, environment last.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

// QtTest runs this before each test function and again before each data row, so no test sees the
// rows another one wrote. The reference-value editor is registered as an empty function, which is
// the state editorValoriNonDisponibile() relies on.
void TestPersonalizzaPrestazioni::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    RegistraEditorValoreRiferimento({});
}

// Runs after each test or data row. The registered editor is cleared because it would otherwise
// outlive the test that set it. The data module goes before the environment, and its global
// pointer is nulled so that nothing keeps the address of a deleted object.
void TestPersonalizzaPrestazioni::cleanup()
{
    RegistraEditorValoreRiferimento({});
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Gives the first column of the first row. A query that fails or finds no row yields a text
// starting with "errore: " in place of a value, so a text comparison shows the SQL error in the
// test output.
QVariant TestPersonalizzaPrestazioni::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("errore: ") + q.lastError().text();
    return q.value(0);
}

// QVERIFY2 returns from this helper only: on an SQL error the test is marked as failed, but the
// caller goes on to its next line.
void TestPersonalizzaPrestazioni::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

// The tests name services by code, while ApriPrestazione() takes the ID of the row, hence this
// lookup.
QVariant TestPersonalizzaPrestazioni::idDiCodice(qint64 codice)
{
    return valore(QStringLiteral("SELECT ID FROM Prestazioni WHERE CodicePrestazione = %1").arg(codice));
}

// Packs a service into one text so that a single comparison covers seven columns: description,
// type, branch, kind of value, unit, group, tariff. "Esame urine completo|S|0|E||1|40000" has no
// unit, group 1 and a tariff of 40000. Branch, unit and group go through IFNULL because in SQL one
// NULL operand turns the whole concatenation into NULL.
QString TestPersonalizzaPrestazioni::riga(qint64 codice)
{
    return valore(QStringLiteral("SELECT Descrizione || '|' || TipoPrestazione || '|' || IFNULL(BrancaSiss, '') || '|'"
                                 " || TipoValore || '|' || IFNULL(IDUDM, '') || '|' || IFNULL(IDGruppoEnumerativo, '')"
                                 " || '|' || Tariffa FROM Prestazioni WHERE CodicePrestazione = %1")
                      .arg(codice))
        .toString();
}

// Keeps the order of the model, so comparing the result checks the sorting as well as the filter.
QStringList TestPersonalizzaPrestazioni::descrizioni(const TfrmPersonalizzaPrestazioni &f)
{
    QStringList r;
    for (const RigaPrestazione &p : f.ModPrestazioni->righe())
        r << p.Descrizione;
    return r;
}

// Selects by visible text. The check on the index matters because setCurrentIndex(-1) would
// silently clear the combo box.
void TestPersonalizzaPrestazioni::scegli(QComboBox *combo, const QString &testo)
{
    const int i = combo->findText(testo);
    QVERIFY2(i >= 0, qPrintable(testo));
    combo->setCurrentIndex(i);
}

void TestPersonalizzaPrestazioni::dallaFinestraPrincipale()
{
    CollegaCartellaClinica();
    TipoUtenteCorrente = tuMedico;
    auto principale = std::make_unique<TfrmPrincipale>();
    frmPrincipale = principale.get();
    principale->show();
    QString titolo;
    // No row count can be -1, so the comparison at the end also fails if the callback never runs.
    int righe = -1;
    // The callback is set up before the action is triggered because the catalogue opens as a modal
    // window: it has to be read and closed from inside, and the values are compared once trigger()
    // has returned.
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        righe = d->findChild<QTableView *>("gPrestazioni")->model()->rowCount();
        d->close();
    });
    principale->acPersPrestazioni->trigger();
    // Cleared while the window still exists; the unique_ptr destroys it at the end of the function
    // and the global must not be left pointing to it.
    frmPrincipale = nullptr;
    QCOMPARE(titolo, QStringLiteral("Personalizzazione delle prestazioni"));
    QCOMPARE(righe, valore("SELECT COUNT(*) FROM Prestazioni").toInt());
}

void TestPersonalizzaPrestazioni::elencoPerBrancaECerca()
{
    TfrmPersonalizzaPrestazioni f(db());
    f.show();
    // Branch 99 stands for all branches: the list then has as many rows as the table.
    QCOMPARE(f.BrancaCorrente(), 99);
    QCOMPARE(descrizioni(f).size(), valore("SELECT COUNT(*) FROM Prestazioni").toInt());
    f.SelezionaBranca(2);
    QCOMPARE(descrizioni(f), (QStringList{"Elettrocardiogramma", "Visita cardiologica con ECG"}));
    // The search ignores case and accents, so "ÈLET" finds "Elettrocardiogramma". It works within
    // the selected branch.
    QTest::keyClicks(f.edCerca, QStringLiteral("ÈLET"));
    QCOMPARE(descrizioni(f), QStringList{"Elettrocardiogramma"});
    const QModelIndex tariffa = f.ModPrestazioni->index(0, ModelloPrestazioni::ColTariffa);
    QCOMPARE(tariffa.data().toString(), QStringLiteral("€ 20,00"));
    QCOMPARE(f.ModPrestazioni->index(0, ModelloPrestazioni::ColTipo).data().toString(), QStringLiteral("Singolo"));
    f.SelezionaBranca(99);
    // The text may match anywhere in the description, not just at its start: "emo" also finds
    // "Carbossiemoglobina".
    f.edCerca->setText(QStringLiteral("emo"));
    QCOMPARE(descrizioni(f), (QStringList{"Carbossiemoglobina", "Emocromo completo", "Emoglobina"}));
}

// The expected text has the layout of riga(). Created under "all branches" (99), a service is
// stored with branch 0 and shows the values page; created under branch 2 it takes that branch and
// the page is hidden.
void TestPersonalizzaPrestazioni::nuovaDalCatalogo_data()
{
    QTest::addColumn<int>("branca");
    QTest::addColumn<QString>("attesa");
    QTest::addColumn<bool>("paginaValori");
    QTest::newRow("tutte le branche") << 99 << "Sideremia|S|0|A|||0" << true;
    QTest::newRow("cardiologia") << 2 << "Sideremia|S|2|A|||0" << false;
}

void TestPersonalizzaPrestazioni::nuovaDalCatalogo()
{
    QFETCH(int, branca);
    QFETCH(QString, attesa);
    QFETCH(bool, paginaValori);
    TfrmPersonalizzaPrestazioni f(db());
    f.show();
    f.SelezionaBranca(branca);
    // No description in the list contains this text, so the new service could not be shown if the
    // search stayed on. The click on sbNuovo is expected to clear it.
    f.edCerca->setText(QStringLiteral("xyz"));
    // Starts as the opposite of what is expected, so the later comparison fails if the callback
    // does not get as far as reading the page.
    bool valoriVisibili = !paginaValori;
    QuandoModale([&](QWidget *d) {
        auto *editor = qobject_cast<TfrmModificaPrestazione *>(d);
        QVERIFY(editor);
        // A new service counts as modified from the moment the editor opens, before anything is
        // typed.
        QVERIFY(editor->Modificato);
        valoriVisibili = editor->PageControl->isTabVisible(editor->PageControl->indexOf(editor->tsValori));
        QTest::keyClicks(editor->edDescrizione, QStringLiteral("Sideremia"));
        editor->btConferma->click();
    });
    f.sbNuovo->click();
    QCOMPARE(f.edCerca->text(), QString());
    QCOMPARE(valoriVisibili, paginaValori);
    // Both data rows expect code 36, which holds because the archive is set up again for each of
    // them.
    QCOMPARE(riga(36), attesa);
    // Shown in the list of the branch, and current.
    const RigaPrestazione *corrente = f.ModPrestazioni->riga(f.gPrestazioni->currentIndex().row());
    QVERIFY(corrente);
    QCOMPARE(corrente->Descrizione, QStringLiteral("Sideremia"));
}

// The count is taken before NuovaPrestazione(), so a row inserted on opening and left behind would
// be noticed. The last check makes sure that a cancelled service does not leave a last-used code
// recorded in InfoArchivio either.
void TestPersonalizzaPrestazioni::annullaNuova()
{
    const int prima = valore("SELECT COUNT(*) FROM Prestazioni").toInt();
    TfrmModificaPrestazione e(db());
    e.NuovaPrestazione(99);
    e.show();
    e.edDescrizione->setText(QStringLiteral("Da buttare"));
    e.rbComposto->setChecked(true);
    e.btAnnulla->click();
    QVERIFY(!e.Confermato);
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni").toInt(), prima);
    QCOMPARE(valore("SELECT COUNT(*) FROM InfoArchivio WHERE Chiave = 'UltimoCodicePrestazione'").toInt(), 0);
}

void TestPersonalizzaPrestazioni::annullaEsistente()
{
    // Gives the service a stored reference value. The changes below include the kind of value and
    // the type, and the final count proves that none of them removed this row from the table.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, ValoreMin, ValoreMax) VALUES (18, 70, 110)");
    const QString prima = riga(18);
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(18)));
    e.show();
    // Filling the controls from the record must not count as a change by the user.
    QVERIFY(!e.Modificato);
    // Type, branch, unit, group and kind: held in the window, not written.
    scegli(e.cbUDM, QStringLiteral("g/dL"));
    e.rbEnumerativi->setChecked(true);
    scegli(e.cbGruppo, QStringLiteral("Assente/Presente"));
    scegli(e.cbBranca, QStringLiteral("Cardiologia"));
    e.rbComposto->setChecked(true);
    QVERIFY(e.Modificato);
    QCOMPARE(riga(18), prima);
    // Closing asks; No discards it all.
    m_msg->accoda(mrNo);
    e.close();
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QVERIFY(!e.Confermato);
    QCOMPARE(riga(18), prima);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Valori di Riferimento\" WHERE CodicePrestazione = 18").toInt(), 1);
}

// Checks which pages go with which service: sub-exams for a composite, reference values for a
// single service outside Cardiology. The second half moves a sub-exam out of a composite and back.
void TestPersonalizzaPrestazioni::paginePerTipoEBranca()
{
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(28)));
    e.show();
    const auto visibile = [&e](QWidget *pagina) { return e.PageControl->isTabVisible(e.PageControl->indexOf(pagina)); };
    QVERIFY(!visibile(e.tsSottoesami));
    QVERIFY(visibile(e.tsValori));
    e.rbComposto->setChecked(true);
    QVERIFY(visibile(e.tsSottoesami));
    QVERIFY(!visibile(e.tsValori));
    e.rbSingolo->setChecked(true);
    scegli(e.cbBranca, QStringLiteral("Cardiologia"));
    QVERIFY(!visibile(e.tsSottoesami));
    QVERIFY(!visibile(e.tsValori));
    e.cbBranca->setCurrentIndex(0);   // no branch
    QVERIFY(visibile(e.tsValori));

    // A composite's sub-exams: the prefix search, "<--" and "-->".
    TfrmModificaPrestazione c(db());
    QVERIFY(c.ApriPrestazione(idDiCodice(29)));
    c.show();
    QCOMPARE(c.SottoesamiComponentiMostrati().size(), 6);
    QCOMPARE(c.SottoesamiDisponibiliMostrati(), QStringList());
    c.gSottoesamiComponenti->setCurrentIndex(c.gSottoesamiComponenti->model()->index(0, 0));
    // Read before the removal, since the first component is a different one afterwards.
    const QString tolto = c.SottoesamiComponentiMostrati().first();
    c.sbTogliSottoesameClick();
    QCOMPARE(c.SottoesamiDisponibiliMostrati(), QStringList{tolto});
    c.edCercaSottoesami->setText(QStringLiteral("zz"));
    QCOMPARE(c.SottoesamiDisponibiliMostrati(), QStringList());
    // Three lower-case letters from the start of the name are enough to find it again, so this
    // search ignores case as well.
    c.edCercaSottoesami->setText(tolto.left(3).toLower());
    QCOMPARE(c.SottoesamiDisponibiliMostrati(), QStringList{tolto});
    c.sbAggiungiSottoesameClick();
    QCOMPARE(c.SottoesamiComponentiMostrati().size(), 6);
    // The composite has its six components again, yet it still counts as modified: the flag
    // records that something was touched and does not compare with the initial state.
    QVERIFY(c.Modificato);
}

void TestPersonalizzaPrestazioni::tariffaSegnaLaModifica()
{
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(9)));
    e.show();
    QCOMPARE(e.edTariffa->text(), QStringLiteral("€ 20,00"));
    e.edTariffa->selectAll();
    // The dot groups thousands and the comma marks decimals, so this is 1234.5. Tariffs are stored
    // as integers in ten-thousandths: 1234.5 x 10000 = 12345000, the value read back below.
    QTest::keyClicks(e.edTariffa, QStringLiteral("1.234,5"));
    // Checked with the cursor still in the field: typing alone sets the flag, without waiting for
    // the field to lose focus.
    QVERIFY(e.Modificato);
    m_msg->accoda(mrYes);
    e.close();
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QVERIFY(e.Confermato);
    QCOMPARE(valore("SELECT Tariffa FROM Prestazioni WHERE CodicePrestazione = 9").toLongLong(), 12345000);
}

void TestPersonalizzaPrestazioni::escAnnullaPoiConferma()
{
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(9)));
    e.show();
    e.edTariffa->selectAll();
    QTest::keyClicks(e.edTariffa, QStringLiteral("30"));
    QVERIFY(e.Modificato);
    // Esc asks; Cancel leaves the window as it was, the edit unsaved.
    m_msg->accoda(mrCancel);
    QTest::keyClick(&e, Qt::Key_Escape);
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QVERIFY(e.isVisible());
    QVERIFY(e.Modificato);
    QCOMPARE(valore("SELECT Tariffa FROM Prestazioni WHERE CodicePrestazione = 9").toLongLong(), 200000);
    // "Conferma" saves without asking.
    m_msg->svuota();
    e.btConferma->click();
    QVERIFY(m_msg->testi().isEmpty());
    QVERIFY(!e.isVisible());
    QVERIFY(e.Confermato);
    QVERIFY(!e.Modificato);
    QCOMPARE(valore("SELECT Tariffa FROM Prestazioni WHERE CodicePrestazione = 9").toLongLong(), 300000);
}

// "Conferma" refuses a numeric service without a unit, then an enumerated one without a group, and
// goes through once a group is chosen. The refusal leaves the window unconfirmed and the stored
// kind at "A".
void TestPersonalizzaPrestazioni::unitaMancante()
{
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(28)));
    e.show();
    e.rbNumerici->setChecked(true);
    // Entry 0 is the blank one, meaning no unit.
    e.cbUDM->setCurrentIndex(0);
    e.btConferma->click();
    QCOMPARE(m_msg->testi(), QStringList{"E nessario specificare l'unità di misura !"});
    QCOMPARE(e.PageControl->currentWidget(), e.tsValori);
    QVERIFY(!e.Confermato);
    QCOMPARE(valore("SELECT TipoValore FROM Prestazioni WHERE CodicePrestazione = 28").toString(), QStringLiteral("A"));
    m_msg->svuota();
    e.rbEnumerativi->setChecked(true);
    e.btConferma->click();
    QCOMPARE(m_msg->testi(), QStringList{"E nessario specificare il tipo di valori !"});
    scegli(e.cbGruppo, QStringLiteral("Negativo/Positivo"));
    e.btConferma->click();
    QVERIFY(e.Confermato);
    // Kind E with group 1 and an empty unit.
    QCOMPARE(riga(28), QStringLiteral("Esame urine completo|S|0|E||1|40000"));
}

void TestPersonalizzaPrestazioni::valoriTenutiFinoAllaConferma()
{
    // The reference-value editor stands in here: it appends a value of 10 to 20.
    RegistraEditorValoreRiferimento([](QWidget *, const QSqlDatabase &, const Prestazione &esame,
                                       QList<ValoreRiferimento> &valori, int riga) {
        // A row number of zero or more asks to edit that value, as "Apri" does; a negative one
        // asks for a new value. The list belongs to the service window, so changes made here show
        // up there without touching the table.
        if (riga >= 0) {
            valori[riga].ValoreMax = 30.0;
            return true;
        }
        ValoreRiferimento v;
        v.ValoreMin = 10.0;
        v.ValoreMax = 20.0;
        // Stores the kind the service has in the window at this moment. It is numeric, so "N" is
        // what the list shows later, when the kind is switched to "Altro" and this field is
        // displayed instead of the range.
        v.ValoreAltro = esame.TipoValore;
        valori << v;
        return true;
    });
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(18)));
    e.show();
    e.sbNuovo->click();
    QVERIFY(e.Modificato);
    // Sex and age were left unset in the new value, which the list shows as valid for both sexes
    // and all ages. The unit comes from the service, not from the value, which is why the next
    // step changes it.
    QCOMPARE(e.ValoriMostrati(), (QList<QStringList>{{"Uomini e Donne", "Tutte le età", "10 - 20 mg/dL"}}));
    // A change of unit or kind keeps the value not saved yet.
    scegli(e.cbUDM, QStringLiteral("g/dL"));
    QCOMPARE(e.ValoriMostrati().value(0).value(2), QStringLiteral("10 - 20 g/dL"));
    e.rbAltro->setChecked(true);
    QCOMPARE(e.ValoriMostrati().value(0).value(2), QStringLiteral("N"));
    e.rbNumerici->setChecked(true);
    e.sbApri->click();
    QCOMPARE(e.ValoriMostrati().value(0).value(2), QStringLiteral("10 - 30 g/dL"));
    // Adding and editing have written nothing so far; the table is filled only on "Conferma".
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Valori di Riferimento\"").toInt(), 0);
    e.sbNuovo->click();
    QCOMPARE(e.ValoriMostrati().size(), 2);
    // "Elimina" asks, No keeps it.
    m_msg->accoda({mrNo, mrYes});
    e.sbElimina->click();
    QCOMPARE(e.ValoriMostrati().size(), 2);
    // The value added last is the one removed: what remains and gets saved is the edited 10 to 30,
    // not the second 10 to 20.
    e.sbElimina->click();
    QCOMPARE(m_msg->testi(), (QStringList{"Vuoi eliminare i valori selezionati ?", "Vuoi eliminare i valori selezionati ?"}));
    QCOMPARE(e.ValoriMostrati().size(), 1);
    e.btConferma->click();
    QVERIFY(e.Confermato);
    QCOMPARE(valore("SELECT CodicePrestazione || '|' || ValoreMin || '|' || ValoreMax FROM \"Valori di Riferimento\"").toString(),
             QStringLiteral("18|10.0|30.0"));
    QCOMPARE(valore("SELECT IDUDM FROM Prestazioni WHERE CodicePrestazione = 18").toInt(), 2);
}

void TestPersonalizzaPrestazioni::editorValoriNonDisponibile()
{
    TfrmModificaPrestazione e(db());
    QVERIFY(e.ApriPrestazione(idDiCodice(18)));
    e.show();
    // With the empty function registered by init(), "Nuovo" only shows a message, and the service
    // does not become modified.
    e.sbNuovo->click();
    QCOMPARE(m_msg->testi(), QStringList{"La funzione non è ancora disponibile."});
    QVERIFY(!e.Modificato);
    // "Apri" and "Elimina" on an empty list do nothing.
    e.sbApri->click();
    e.sbElimina->click();
    // Still the one message from "Nuovo": on an empty list "Elimina" does not even ask for
    // confirmation.
    QCOMPARE(m_msg->testi().size(), 1);
}

void TestPersonalizzaPrestazioni::eliminaPrestazione()
{
    TfrmPersonalizzaPrestazioni f(db());
    f.show();
    f.edCerca->setText(QStringLiteral("emoglobina"));
    QCOMPARE(descrizioni(f), (QStringList{"Carbossiemoglobina", "Emoglobina"}));
    f.gPrestazioni->setCurrentIndex(f.ModPrestazioni->index(1, 0));
    // Two answers are needed because a service in use brings up two messages: the question, then
    // the refusal, which is closed with OK.
    m_msg->accoda({mrYes, mrOk});
    f.sbElimina->click();
    QCOMPARE(m_msg->testi().size(), 2);
    QCOMPARE(m_msg->testi()[0], QStringLiteral("Vuoi eliminare la Prestazione selezionata?"));
    QVERIFY(m_msg->testi()[1].startsWith(QStringLiteral("Impossibile eliminare la prestazione \"Emoglobina\" perché è in uso")));
    QCOMPARE(descrizioni(f).size(), 2);
    m_msg->svuota();
    // Row 0 is "Carbossiemoglobina", code 25, which is not in use and can be deleted. No keeps it,
    // Yes removes it.
    f.gPrestazioni->setCurrentIndex(f.ModPrestazioni->index(0, 0));
    m_msg->accoda(mrNo);
    f.sbElimina->click();
    QCOMPARE(descrizioni(f).size(), 2);
    m_msg->accoda(mrYes);
    f.sbElimina->click();
    QCOMPARE(descrizioni(f), QStringList{"Emoglobina"});
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE CodicePrestazione = 25").toInt(), 0);
}

// Follows one group through its life: created, renamed in place, given and deprived of a member,
// then deleted.
void TestPersonalizzaPrestazioni::gruppiNellaFinestra()
{
    TfrmPersonalizzaPrestazioni f(db());
    f.show();
    f.PageControl->setCurrentWidget(f.tsGruppi);
    QCOMPARE(f.GruppiMostrati(), QStringList());
    f.sbNuovoGruppo->click();
    QCOMPARE(f.GruppiMostrati(), QStringList{"Nuovo Gruppo|Patologia"});
    // Ready for typing the name in place, which is written.
    auto *nome = f.gGruppi->viewport()->findChild<QLineEdit *>();
    QVERIFY(nome);
    QCOMPARE(nome->text(), QStringLiteral("Nuovo Gruppo"));
    // The typed name has to replace the default one, not be added to it.
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("Ipertensione"));
    QTest::keyClick(nome, Qt::Key_Return);
    // The view takes the text when the editor closes, once the events queued
    // by the key are handled.
    QCoreApplication::processEvents();
    QCOMPARE(valore("SELECT Descrizione FROM \"Gruppi di Prestazioni\"").toString(), QStringLiteral("Ipertensione"));

    const int disponibili = f.ModDisponibili->rowCount();
    // Services of type "E" are not offered as members of a group.
    QCOMPARE(disponibili, valore("SELECT COUNT(*) FROM Prestazioni WHERE TipoPrestazione <> 'E'").toInt());
    f.edCercaDisponibili->setText(QStringLiteral("elettro"));
    QCOMPARE(f.ModDisponibili->rowCount(), 1);
    f.sbIncludi->click();
    QCOMPARE(f.MembriMostrati(), QStringList{"Elettrocardiogramma"});
    // An included service leaves the available list at once, so under the same search nothing is
    // left. Clearing the search then shows one row fewer than at the start.
    QCOMPARE(f.ModDisponibili->rowCount(), 0);
    f.edCercaDisponibili->clear();
    QCOMPARE(f.ModDisponibili->rowCount(), disponibili - 1);
    f.sbEscludi->click();
    QCOMPARE(f.MembriMostrati(), QStringList());
    QCOMPARE(f.ModDisponibili->rowCount(), disponibili);
    // Puts a member back so that the group is not empty when it is deleted; the last check then
    // shows that its association rows go with it.
    f.sbIncludi->click();
    QCOMPARE(f.MembriMostrati().size(), 1);

    m_msg->accoda({mrNo, mrYes});
    f.sbEliminaGruppo->click();
    QCOMPARE(f.GruppiMostrati().size(), 1);
    f.sbEliminaGruppo->click();
    QCOMPARE(m_msg->testi(), (QStringList{"Vuoi eliminare il gruppo selezionato ?", "Vuoi eliminare il gruppo selezionato ?"}));
    QCOMPARE(f.GruppiMostrati(), QStringList());
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Associazione Gruppi Prestazioni\"").toInt(), 0);
}

// With no current service and no group, the buttons must do nothing at all. No answer is queued,
// and the empty message list shows that no question was asked.
void TestPersonalizzaPrestazioni::listeVuote()
{
    TfrmPersonalizzaPrestazioni f(db());
    f.show();
    f.edCerca->setText(QStringLiteral("nessuna prestazione così"));
    QCOMPARE(f.ModPrestazioni->rowCount(), 0);
    f.sbApri->click();
    f.sbElimina->click();
    f.PageControl->setCurrentWidget(f.tsGruppi);
    f.sbEliminaGruppo->click();
    f.sbIncludi->click();
    f.sbEscludi->click();
    QCOMPARE(m_msg->testi(), QStringList());
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Associazione Gruppi Prestazioni\"").toInt(), 0);
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPersonalizzaPrestazioni)
#include "tst_personalizzaprestazioni.moc"
