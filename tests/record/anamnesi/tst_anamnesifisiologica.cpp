/*
 * Drives the two history windows, physiological and gynaecological-obstetric, inside an MDI area
 * and checks what they leave in the archive. Before each test a patient is made current. The test
 * then opens a window, ticks entries or types into fields, closes it by button, by the subwindow
 * or by a change of patient, and reads the stored row back with SQL. Dialogs go through a scripted
 * message object, which gives the answers queued in advance and keeps what was shown. Answers must
 * therefore be queued before the action that asks for them.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Apertura.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/CheckListBit.h"
#include "record/anamnesi/FrmAnamnesiFisiologicaGenerale.h"
#include "record/anamnesi/FrmAnamnesiOstetricaGinecologica.h"
#include "AltraPostazione.h"
#include "AmbienteAnamnesi.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// The general physiological and the gynaecological-obstetric history: one
// row per patient, choices of several entries kept as bits.
class TestAnamnesiFisiologica : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests. It wraps init and cleanup around each of them, once
    // per data row where there are rows, and a slot ending in _data supplies the rows for the slot
    // of the same name.
    void init();
    void cleanup();
    void fisiologicaScrittaAllaConferma();
    void ginecologicaScrittaAllApertura();
    void spunteBit_data();
    void spunteBit();
    void spuntaDellaVoceNonDellaPosizione();
    void domandaDiChiusura_data();
    void domandaDiChiusura();
    void ginecologicaSalvata();
    void soloCifre();
    void modificataAltrove();
    void rigaAggiuntaAltrove();
    void elenchiAggiornati();
    void senzaPaziente();

private:
    // Reads the archive and not the window, so a comparison proves what was stored rather than
    // what is displayed.
    QVariant valore(const QString &sql) { return m_arch.valoreSeEsiste(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    template<class Finestra> Finestra *apri();
    void spunta(QListWidget *lista, int riga, bool spuntata);

    AmbienteAnamnesi m_arch;
    // Borrowed from m_arch and valid only between init and cleanup.
    MessaggiScriptati *m_msg = nullptr;
};

// The order matters: the archive must be open before the patients are inserted, and patient 1 must
// exist before it becomes the current one. The tests count rows over whole tables without
// filtering by patient, so they rely on both history tables starting empty.
void TestAnamnesiFisiologica::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES "
           "('Anna', 'Bianchi', 0, '1980-05-20', 1), ('Maria', 'Verdi', 0, '1990-01-01', 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(900, 700);
}

// The message pointer came from m_arch, so it is dropped before m_arch is closed; init fetches it
// again for the next test.
void TestAnamnesiFisiologica::cleanup()
{
    m_msg = nullptr;
    m_arch.chiudi();
}

// Builds the window directly, without going through Crea, and hosts it in the test's MDI area. The
// window deletes itself on closing, so the returned pointer must not be used after a confirm, an
// Annulla or an accepted close; the tests assign a fresh one instead.
template<class Finestra> Finestra *TestAnamnesiFisiologica::apri()
{
    auto *f = new Finestra;
    f->setAttribute(Qt::WA_DeleteOnClose);
    return m_arch.ospita(f);
}

// The row counts from 0 and must exist, because item() returns null past the end of the list.
void TestAnamnesiFisiologica::spunta(QListWidget *lista, int riga, bool spuntata)
{
    // As a click on the box does it.
    lista->item(riga)->setCheckState(spuntata ? Qt::Checked : Qt::Unchecked);
}

// Follows one row through its life: absent after opening, created by the confirm, read back on
// reopening, untouched by Annulla.
void TestAnamnesiFisiologica::fisiologicaScrittaAllaConferma()
{
    auto *f = apri<TfrmAnamnesiFisiologicaGenerale>();
    QCOMPARE(f->windowTitle(), QStringLiteral("Anamnesi fisiologica generale"));
    QCOMPARE(f->property("contestoAiuto").toInt(), 7);
    QCOMPARE(f->pcPagine->tabText(0), QStringLiteral("Generale"));
    QCOMPARE(f->pcPagine->tabText(1), QStringLiteral("Gruppo sanguigno"));
    QCOMPARE(f->pcGenerale->tabPosition(), QTabWidget::West);
    QStringList linguette;
    for (int i = 0; i < f->pcGenerale->count(); ++i)
        linguette << f->pcGenerale->tabText(i);
    QCOMPARE(linguette, (QStringList{"Alvo", "Incont. fecale", "Diuresi", "Incont. urinaria", "Digestione", "Sonno"}));
    // Every section's tab is in sight.
    const QTabBar *barra = f->pcGenerale->tabBar();
    // In a bar too short for its tabs some would lie outside its rectangle; the failure message
    // then names the first one that does.
    for (int i = 0; i < barra->count(); ++i)
        QVERIFY2(barra->rect().contains(barra->tabRect(i)), qPrintable(barra->tabText(i)));
    QCOMPARE(f->liste.first()->lista()->item(0)->text(), QStringLiteral("Regolare"));

    // Opening wrote nothing.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFisiologicaGenerale").toInt(), 0);
    // Row 1 holds the entry with ID 2, which is bit 1, so the stored value is expected to be 2.
    spunta(f->liste[0]->lista(), 1, true);
    f->cbGruppoSanguigno->setCurrentIndex(f->cbGruppoSanguigno->findText("A"));
    f->chkAVIS->setChecked(true);
    f->note[5]->setPlainText("dorme poco");
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    // In SQL a single NULL makes the whole concatenation NULL, so this also proves that the
    // untouched AIDO box is stored as 0 and not left empty.
    QCOMPARE(valore("SELECT IDPaziente || '|' || IDAlvo || '|' || IDGruppoSanguigno || '|' || AssociatoAVIS || '|'"
                    " || AssociatoAIDO || '|' || NoteSonno FROM AnamnesiFisiologicaGenerale").toString(),
             QStringLiteral("1|2|2|1|0|dorme poco"));
    QCOMPARE(m_arch.mdi()->subWindowList().size(), 0);

    // Opened again and left with Annulla: the row stays as it was, single.
    f = apri<TfrmAnamnesiFisiologicaGenerale>();
    QVERIFY(f->liste[0]->lista()->item(1)->checkState() == Qt::Checked);
    // Had Annulla saved this tick, IDAlvo would become 2 + 4 = 6; the check below still expects 2.
    spunta(f->liste[0]->lista(), 2, true);
    QTest::mouseClick(f->btAnnulla, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(valore("SELECT COUNT(*) || '|' || MAX(IDAlvo) FROM AnamnesiFisiologicaGenerale").toString(), QStringLiteral("1|2"));
}

// Unlike the physiological window, this one inserts the patient's row as soon as it opens, before
// anything is typed or confirmed.
void TestAnamnesiFisiologica::ginecologicaScrittaAllApertura()
{
    auto *f = apri<TfrmAnamnesiOstetricaGinecologica>();
    QCOMPARE(f->windowTitle(), QStringLiteral("Anamnesi Ginecologica-Ostetrica"));
    QCOMPARE(f->property("contestoAiuto").toInt(), 8);
    QCOMPARE(f->pcPagine->tabText(0), QStringLiteral("Ginecologica"));
    QCOMPARE(f->pcPagine->tabText(1), QStringLiteral("Ostetrica"));
    QCOMPARE(f->pcPagine->currentIndex(), 0);
    QCOMPARE(valore("SELECT COUNT(*) || '|' || MAX(IDPaziente) FROM AnamnesiGinecologicaOstetrica").toString(),
             QStringLiteral("1|1"));
    // Nothing typed: closing asks nothing and the row stays.
    QVERIFY(m_arch.mdi()->subWindowList().first()->close());
    QVERIFY(m_msg->testi().isEmpty());
    // A second opening, even by another window instance, never doubles it.
    apri<TfrmAnamnesiOstetricaGinecologica>();
    // Both instances are open at the same time here, and each must find the existing row instead
    // of adding its own.
    apri<TfrmAnamnesiOstetricaGinecologica>();
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiGinecologicaOstetrica").toInt(), 1);
}

void TestAnamnesiFisiologica::spunteBit_data()
{
    QTest::addColumn<qint64>("prima");
    QTest::addColumn<QList<int>>("clic");   // list rows: positive ticks, negative (-(row+1)) unticks
    QTest::addColumn<qint64>("dopo");
    // 8 has only bit 3 set; ticking row 0 adds 1 and gives 9.
    QTest::newRow("spunta la prima") << qint64(0b1000) << QList<int>{0} << qint64(0b1001);
    // -4 stands for row 3, worth 8, so 10 becomes 2. The offset by one is needed because row 0 has
    // no negative of its own.
    QTest::newRow("toglie la quarta") << qint64(0b1010) << QList<int>{-4} << qint64(0b0010);
    // Row 2 is ticked and then unticked: 10 becomes 14 and returns to 10.
    QTest::newRow("spunta e toglie") << qint64(0b1010) << QList<int>{2, -3} << qint64(0b1010);
    // A bit beyond the entries listed (an entry since removed) stays.
    QTest::newRow("bit senza voce") << qint64(0b100000001) << QList<int>{1, -2} << qint64(0b100000001);
}

// Runs the same clicks on one list of each window, over rows already in the archive, so both
// confirms update an existing row.
void TestAnamnesiFisiologica::spunteBit()
{
    QFETCH(qint64, prima);
    QFETCH(QList<int>, clic);
    QFETCH(qint64, dopo);
    // IDSonno gets a fixed 5 and is never clicked, to show that saving one list leaves another
    // list's bits alone.
    esegui(QString("INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente, IDAlvo, IDSonno) VALUES (1, %1, 5)").arg(prima));
    esegui(QString("INSERT INTO AnamnesiGinecologicaOstetrica (IDPaziente, IDCicloMestruale) VALUES (1, %1)").arg(prima));
    auto *fisiologica = apri<TfrmAnamnesiFisiologicaGenerale>();
    auto *ginecologica = apri<TfrmAnamnesiOstetricaGinecologica>();
    for (QListWidget *lista : {fisiologica->liste[0]->lista(), ginecologica->lstCicloMestruale->lista()}) {
        // Row i is compared with bit i, which holds only while the IDs in the list run from 1
        // without gaps. A set bit with no row is not looked at here; the stored value checked at
        // the end covers it.
        for (int i = 0; i < lista->count(); ++i)
            QCOMPARE(lista->item(i)->checkState() == Qt::Checked, ((prima >> i) & 1) != 0);
        // Decodes the click: 2 ticks row 2, while -3 unticks row -(-3) - 1 = 2.
        for (int c : clic)
            spunta(lista, c >= 0 ? c : -c - 1, c >= 0);
    }
    // Checked before the confirm, while the window still exists, so a wrong value in the list can
    // be told from a wrong save.
    QCOMPARE(fisiologica->liste[0]->Valore(), dopo);
    QTest::mouseClick(fisiologica->btConferma, Qt::LeftButton);
    QTest::mouseClick(ginecologica->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(valore("SELECT IDAlvo FROM AnamnesiFisiologicaGenerale").toLongLong(), dopo);
    // The other fields keep their bits.
    QCOMPARE(valore("SELECT IDSonno FROM AnamnesiFisiologicaGenerale").toLongLong(), qint64(5));
    QCOMPARE(valore("SELECT IDCicloMestruale FROM AnamnesiGinecologicaOstetrica").toLongLong(), dopo);
}

void TestAnamnesiFisiologica::spuntaDellaVoceNonDellaPosizione()
{
    // The list no longer starts at ID 1: its first entry is bit 1, not bit 0.
    esegui("DELETE FROM ListaStatiAlvo WHERE ID = 1");
    // Opened after the delete, so the list is filled without ID 1 and row 0 shows ID 2. A mask
    // built from row numbers would give 1 here instead of 2.
    auto *f = apri<TfrmAnamnesiFisiologicaGenerale>();
    QListWidget *lista = f->liste[0]->lista();
    QCOMPARE(lista->item(0)->text(), QStringLiteral("Stitichezza"));
    spunta(lista, 0, true);
    QCOMPARE(f->liste[0]->Valore(), qint64(0b10));
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(valore("SELECT IDAlvo FROM AnamnesiFisiologicaGenerale").toInt(), 0b10);
    // Read back the same way: the entry is ticked again.
    f = apri<TfrmAnamnesiFisiologicaGenerale>();
    QVERIFY(f->liste[0]->lista()->item(0)->checkState() == Qt::Checked);
    QVERIFY(f->liste[0]->lista()->item(1)->checkState() == Qt::Unchecked);
}

// The expected text differs between the windows when nothing is saved, because the gynaecological
// row already exists from the opening and the physiological one does not. A saved tick on row 0 is
// 1 in both.
void TestAnamnesiFisiologica::domandaDiChiusura_data()
{
    QTest::addColumn<bool>("ginecologica");
    QTest::addColumn<int>("risposta");  // mrNone: closed for a change of patient
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<QString>("archivio");
    QTest::newRow("fisiologica, Annulla") << false << int(mrCancel) << false << "";
    QTest::newRow("fisiologica, Sì") << false << int(mrYes) << true << "1";
    QTest::newRow("fisiologica, No") << false << int(mrNo) << true << "";
    QTest::newRow("fisiologica, cambio paziente") << false << int(mrNone) << true << "1";
    QTest::newRow("ginecologica, Annulla") << true << int(mrCancel) << false << "0";
    QTest::newRow("ginecologica, Sì") << true << int(mrYes) << true << "1";
    QTest::newRow("ginecologica, No") << true << int(mrNo) << true << "0";
    QTest::newRow("ginecologica, cambio paziente") << true << int(mrNone) << true << "1";
}

void TestAnamnesiFisiologica::domandaDiChiusura()
{
    QFETCH(bool, ginecologica);
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QFETCH(QString, archivio);
    QWidget *f = nullptr;
    QListWidget *lista = nullptr;
    if (ginecologica) {
        auto *g = apri<TfrmAnamnesiOstetricaGinecologica>();
        lista = g->lstCicloMestruale->lista();
        f = g;
    } else {
        auto *g = apri<TfrmAnamnesiFisiologicaGenerale>();
        lista = g->liste[0]->lista();
        f = g;
    }
    // Guarded pointer, because an accepted close deletes the subwindow and the checks below need
    // to see that happen.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    spunta(lista, 0, true);
    // A change of patient saves the tick without asking, and the global closing flag must be down
    // again once the call returns.
    if (risposta == mrNone) {
        QVERIFY(ChiudiFinestreSecondarie({m_arch.mdi()}));
        QVERIFY(m_msg->testi().isEmpty());
        QVERIFY(!ChiusuraFinestreInCorso);
    } else {
        // Queued first, since the question is asked inside close(), which returns false when the
        // answer is Cancel.
        m_msg->accoda(risposta);
        QCOMPARE(sub->close(), chiusa);
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    const QString tabella = ginecologica ? "AnamnesiGinecologicaOstetrica" : "AnamnesiFisiologicaGenerale";
    const QString campo = ginecologica ? "IDCicloMestruale" : "IDAlvo";
    // GROUP_CONCAT tests the number of rows and the value together: no row gives NULL, one row its
    // number, two rows a list with a comma. It skips NULLs, so without COALESCE a row with an
    // empty field would look like no row at all.
    QCOMPARE(valore(QString("SELECT GROUP_CONCAT(COALESCE(%1, 0)) FROM %2").arg(campo, tabella)).toString(), archivio);
    if (chiusa) {
        // Deletion on close is deferred to the event loop, so the check has to wait for it. From
        // here on f and lista may point to deleted objects.
        QTRY_VERIFY(!sub);
    } else {
        // Cancel: the window as it was, the tick still there.
        QVERIFY(sub && sub->isVisible());
        QVERIFY(lista->item(0)->checkState() == Qt::Checked);
    }
}

void TestAnamnesiFisiologica::ginecologicaSalvata()
{
    auto *f = apri<TfrmAnamnesiOstetricaGinecologica>();
    QTest::keyClicks(f->edEtaMenarca, "12");
    QTest::keyClicks(f->edDurataCiclo, "28");
    f->cbContraccettivi->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the signal is sent by hand to act as one.
    emit f->cbContraccettivi->activated(1);
    QTest::keyClicks(f->edGravidanzeATermine, "2");
    QTest::keyClicks(f->edFigliFemmine, "1");
    f->chkGemellarita->setChecked(true);
    f->mmNoteGravidanza->setPlainText("parto cesareo");
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    // The number of sons was never typed and must be stored as NULL, shown here as '-'. Without
    // COALESCE that one NULL would blank the whole string.
    QCOMPARE(valore("SELECT EtaMenarca || '|' || durataciclo || '|' || IDContraccettivo || '|' || Gravidanzeatermine"
                    " || '|' || NumeroFigliFemmine || '|' || COALESCE(NumeroFigliMaschi, '-') || '|' || Gemellarita"
                    " || '|' || NoteGravidanza FROM AnamnesiGinecologicaOstetrica").toString(),
             QStringLiteral("12|28|1|2|1|-|1|parto cesareo"));
    // Read back as written; what Annulla leaves is not written.
    f = apri<TfrmAnamnesiOstetricaGinecologica>();
    QCOMPARE(f->edEtaMenarca->text(), QStringLiteral("12"));
    QCOMPARE(f->cbContraccettivi->currentIndex(), 1);
    QVERIFY(f->chkGemellarita->isChecked());
    // keyClicks inserts at the cursor and does not replace, so the old 12 has to go first.
    f->edEtaMenarca->clear();
    QTest::keyClicks(f->edEtaMenarca, "13");
    QTest::mouseClick(f->btAnnulla, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(valore("SELECT COUNT(*) || '|' || MAX(EtaMenarca) FROM AnamnesiGinecologicaOstetrica").toString(),
             QStringLiteral("1|12"));
}

// The letter is dropped and the field is full after three digits: from 1a2345 it keeps 1, 2 and 3,
// and refuses 4 and 5.
void TestAnamnesiFisiologica::soloCifre()
{
    auto *f = apri<TfrmAnamnesiOstetricaGinecologica>();
    QTest::keyClicks(f->edEtaMenarca, "1a2345");
    QCOMPARE(f->edEtaMenarca->text(), QStringLiteral("123"));
}

// A save must be refused when the row has changed since the window read it. The window opens
// first, then the other workstation writes, then the save is attempted; in another order there
// would be no conflict.
void TestAnamnesiFisiologica::modificataAltrove()
{
    esegui("INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente, IDAlvo) VALUES (1, 1)");
    auto *f = apri<TfrmAnamnesiFisiologicaGenerale>();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    spunta(f->liste[0]->lista(), 2, true);
    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    // Changes the notes while the window changed the ticks: the conflict concerns the row, even
    // when the two sides touched different fields.
    QVERIFY2(altra.esegui("UPDATE AnamnesiFisiologicaGenerale SET NoteAlvo = 'di B'"), qPrintable(altra.errore()));
    // A change of patient cannot close the window: the patient stays.
    QVERIFY(!ChiudiFinestreSecondarie({m_arch.mdi()}));
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(m_msg->testi().first().contains("un'altra postazione ha modificato o cancellato"));
    QVERIFY(sub && sub->isVisible());
    // The window's tick on row 2 would have made IDAlvo 1 + 4 = 5; it stays 1 beside the other
    // workstation's note.
    QCOMPARE(valore("SELECT IDAlvo || '|' || NoteAlvo FROM AnamnesiFisiologicaGenerale").toString(), QStringLiteral("1|di B"));
    // Still marked as modified, so the refused changes are not taken for saved ones.
    QVERIFY(f->Modificato());
}

// The first save of a patient's row, while another workstation saved its
// own row for the same patient: that one stays, and the window keeps the
// ticks with the same warning as for a row changed elsewhere.
void TestAnamnesiFisiologica::rigaAggiuntaAltrove()
{
    // Opening this window writes no row, which leaves room for the other workstation to insert one
    // before the confirm.
    auto *f = apri<TfrmAnamnesiFisiologicaGenerale>();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    spunta(f->liste[0]->lista(), 1, true);
    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    QVERIFY2(altra.esegui("INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente, NoteAlvo) VALUES (1, 'di B')"),
             qPrintable(altra.errore()));
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(m_msg->testi().first().startsWith("Impossibile salvare l'anamnesi fisiologica generale:"));
    QVERIFY(m_msg->testi().first().contains("un'altra postazione ha modificato o cancellato"));
    QVERIFY(sub && sub->isVisible());
    // The 0 belongs to the other workstation's row; the tick on row 1 would have stored 2.
    QCOMPARE(valore("SELECT COUNT(*) || '|' || IDAlvo || '|' || NoteAlvo FROM AnamnesiFisiologicaGenerale").toString(),
             QStringLiteral("1|0|di B"));
    QVERIFY(f->Modificato());
    QVERIFY(f->liste[0]->lista()->item(1)->checkState() == Qt::Checked);
}

// Open windows must take in entries added to the lookup tables without losing the choices already
// made in them.
void TestAnamnesiFisiologica::elenchiAggiornati()
{
    auto *f = apri<TfrmAnamnesiFisiologicaGenerale>();
    f->cbGruppoSanguigno->setCurrentIndex(f->cbGruppoSanguigno->findText("B"));
    // Both counts are taken before the inserts, so the checks do not depend on how many entries
    // the archive starts with.
    const int gruppi = f->cbGruppoSanguigno->count();
    const int voci = f->liste[1]->lista()->count();
    spunta(f->liste[1]->lista(), 0, true);
    esegui("INSERT INTO ListaGruppoSanguigno (ID, Descrizione) VALUES (99, 'Bombay')");
    // An entry with ID n uses bit n - 1, so voci + 1 gives the new entry the bit after those in
    // use when the IDs have no gaps.
    esegui(QString("INSERT INTO ListaIncontinenzaFecale (ID, Descrizione) VALUES (%1, 'Nuova')").arg(voci + 1));
    // Plain SQL does not tell the windows anything; each changed table is announced by name. The
    // blood groups fill two combos, the patient's and the partner's, so both must grow.
    NotificaTabellaModificata("ListaGruppoSanguigno");
    NotificaTabellaModificata("ListaIncontinenzaFecale");
    QCOMPARE(f->cbGruppoSanguigno->count(), gruppi + 1);
    QCOMPARE(f->cbGruppoSanguignoPartner->count(), gruppi + 1);
    // The choice was made by text and is checked by text, so it must hold even if the reload moves
    // the entry to another index.
    QCOMPARE(f->cbGruppoSanguigno->currentText(), QStringLiteral("B"));
    QCOMPARE(f->liste[1]->lista()->count(), voci + 1);
    // The tick survives the reload.
    QVERIFY(f->liste[1]->lista()->item(0)->checkState() == Qt::Checked);
    // The reload must not clear the flag either, or the pending tick could be lost without a
    // question.
    QVERIFY(f->Modificato());
}

// Setting patient 0 returns false and leaves no current patient. Crea, which the other tests
// bypass through apri, must then return nothing and show a warning.
void TestAnamnesiFisiologica::senzaPaziente()
{
    QVERIFY(!ImpostaPazienteCorrente(0));
    QVERIFY(!TfrmAnamnesiFisiologicaGenerale::Crea());
    QCOMPARE(m_msg->testi(), QStringList{"Nessun Paziente Selezionato"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
}

// The test class is declared in this .cpp, so the code moc generates for it has to be included
// after the declaration; without it the program would not link.
QTEST_MAIN(TestAnamnesiFisiologica)
#include "tst_anamnesifisiologica.moc"
