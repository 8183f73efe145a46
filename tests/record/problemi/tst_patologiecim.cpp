/*
 * Drives the browser of CIM codes as a user would, through its tree, its searchable list and the
 * modal call that hands the chosen code back to a caller. The archive and its connections are
 * prepared once, then each dialog test opens its own browser on the same standards connection.
 * Expected IDs, descriptions and notes are read from the table itself, so the tests name codes and
 * never fixed IDs. The dialog tests also collect the messages shown and end by requiring that
 * there were none.
 */
#include "core/finestre/Apertura.h"
#include "core/archivi/DatiStile.h"
#include "platform/Messaggi.h"
#include "platform/SqliteItaliano.h"
#include "record/CollegamentiCartella.h"
#include "record/problemi/FrmPatologieCIM.h"
#include "record/problemi/PatologieCIM.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The ways to leave the dialog in selettore(): the first four confirm a choice, the last three
// cancel.
enum class Azione { AlberoInvio, AlberoDoppioClic, ListaSeleziona, ListaDoppioClic, Annulla, Esc, Chiudi };
}
// Needed for the enum columns of selettore_data() and ricerca_data(), whose values travel inside
// QVariant.
Q_DECLARE_METATYPE(Azione)
Q_DECLARE_METATYPE(TipoRicercaCIM)

class TestPatologieCIM : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void categorieComplete();
    void aperturaSenzaCodice();
    void preselezione_data();
    void preselezione();
    void nodi_data();
    void nodi();
    void listaIniziale();
    void ricerca_data();
    void ricerca();
    void selettore_data();
    void selettore();

private:
    // The helpers are static because they use only the global data module. They need its
    // connections open, so they can be called from initTestCase() on, data functions included.
    static int id(const QString &codice);
    static QString descrizione(const QString &codice);
    static QString note(const QString &codice);
    static int conta(const char *sql);
    static QStringList codiciInLista(const TfrmPatologieCIM &dlg);

    std::unique_ptr<AmbienteTest> m_amb;
};

// Gives 0 both for an unknown code and for a failed query. The browser takes 0 as "no code", so a
// mistyped code in a test row would look like an opening without preselection.
int TestPatologieCIM::id(const QString &codice)
{
    QSqlQuery q(frmDatiStile->cnStandards());
    q.prepare(QStringLiteral("SELECT ID FROM PatologieCIM WHERE Cod_CIM = ?"));
    q.addBindValue(codice);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

QString TestPatologieCIM::descrizione(const QString &codice)
{
    // A missing code and a failed query both give an empty string. An expected text built from it
    // would then be wrong and show up in the comparison.
    QSqlQuery q(frmDatiStile->cnStandards());
    q.prepare(QStringLiteral("SELECT Descrizione FROM PatologieCIM WHERE Cod_CIM = ?"));
    q.addBindValue(codice);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QString TestPatologieCIM::note(const QString &codice)
{
    // NULL notes become an empty string, which is also what the notes box gives when it has
    // nothing to show, so nodi() can compare the two directly.
    QSqlQuery q(frmDatiStile->cnStandards());
    q.prepare(QStringLiteral("SELECT Note FROM PatologieCIM WHERE Cod_CIM = ?"));
    q.addBindValue(codice);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// A failed query gives -1, which can equal no row count and passes none of the minimum thresholds,
// so an SQL error cannot be taken for an empty table.
int TestPatologieCIM::conta(const char *sql)
{
    QSqlQuery q(frmDatiStile->cnStandards());
    if (!q.exec(QString::fromUtf8(sql)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Reads through the grid's own model, so the codes come in the order shown and after any search
// has been applied.
QStringList TestPatologieCIM::codiciInLista(const TfrmPatologieCIM &dlg)
{
    QStringList codici;
    const QAbstractItemModel *m = dlg.GridCIM->model();
    for (int i = 0; i < m->rowCount(); ++i)
        codici << m->index(i, TModelloListaCIM::ColCodice).data().toString();
    return codici;
}

void TestPatologieCIM::initTestCase()
{
    // The browser only reads, so one new archive serves every test.
    m_amb = std::make_unique<AmbienteTest>();
    // The steps depend on each other: the environment starts, the archive is prepared, and only
    // then is the data module created and connected to it.
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    frmDatiStile = new TfrmDatiStile;
    QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->ultimoErrore()));
    // A nearly empty table would let the loops over rows pass without checking anything, so a
    // minimum size is required first.
    QVERIFY(conta("SELECT COUNT(*) FROM PatologieCIM") > 2000);
    // Comes after the connections are open. The registered selector is cleared again in
    // cleanupTestCase().
    CollegaCartellaClinica();
}

void TestPatologieCIM::cleanupTestCase()
{
    // The empty selector goes in first, so that nothing registered is left to open a browser on
    // connections that the next line destroys.
    RegistraSelettorePatologiaCIM({});
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestPatologieCIM::categorieComplete()
{
    // Every three-character category of the classification can be chosen;
    // the numbers the classification leaves unused are absent.
    const QStringList inutilizzati = QStringLiteral(
        "019 028 029 043 044 067 068 069 089 105 106 107 108 109 113 119 166 167 168 169 177 178 247 248 328 329 "
        "399 400 406 407 408 409 418 419 439 450 467 468 469 479 489 497 498 499 509 544 545 546 547 548 549 554 "
        "559 561 563 609 613 687 688 689 699 849 855 856 857 858 859 888 889 898 899 "
        "V38 E808 E809 E839 E859 E877 E889").split(' ');
    // The codes are generated rather than listed: 001 to 999, V01 to V91 and E800 to E999, 1290 in
    // all. The number is padded with zeros because the codes are text, so 7 must become "007".
    QStringList attesi;
    for (int i = 1; i <= 999; ++i)
        attesi << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    for (int i = 1; i <= 91; ++i)
        attesi << QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 800; i <= 999; ++i)
        attesi << QStringLiteral("E%1").arg(i);
    QStringList mancanti, inattesi;
    QSqlQuery q(frmDatiStile->cnStandards());
    // The three levels select the category row itself: chapters have Liv1 at 0, and a Liv3 above 0
    // would be a subdivision. The query is prepared once and run for each code.
    QVERIFY(q.prepare(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM WHERE Cod_CIM = ? AND Liv1 > 0 AND Liv2 > 0 AND Liv3 = 0")));
    for (const QString &codice : std::as_const(attesi)) {
        // After each run the positional binding starts again from the first placeholder, so one
        // value per round is enough.
        q.addBindValue(codice);
        QVERIFY(q.exec() && q.next());
        // Exactly one row is required: a code entered twice counts as not present and ends up
        // among the missing ones.
        const bool presente = q.value(0).toInt() == 1;
        if (!presente && !inutilizzati.contains(codice))
            mancanti << codice;
        // The check works in both directions, so a code on the unused list that turns up in the
        // table fails too.
        if (presente && inutilizzati.contains(codice))
            inattesi << codice;
    }
    // Comparing lists instead of counts makes a failure name the codes concerned.
    QCOMPARE(mancanti, QStringList());
    QCOMPARE(inattesi, QStringList());
}

void TestPatologieCIM::aperturaSenzaCodice()
{
    // Created before the dialog, so that messages raised while it is built or shown are collected
    // too.
    MessaggiScriptati messaggi;
    TfrmPatologieCIM dlg(frmDatiStile->cnStandards());
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Patologie ICD IX-CM"));
    QCOMPARE(dlg.property("contestoAiuto").toInt(), 16);
    QCOMPARE(dlg.PageControl->currentWidget(), dlg.tsAlbero);
    // Chapters are the rows with Liv1 at 0, and they are the top level of the tree.
    const int capitoli = conta("SELECT COUNT(*) FROM PatologieCIM WHERE Liv1 = 0");
    QVERIFY(capitoli > 10);
    QCOMPARE(dlg.TreeCIM->topLevelItemCount(), capitoli);
    QCOMPARE(dlg.TreeCIM->topLevelItem(0)->text(0), descrizione(QStringLiteral("001-139")));
    for (int i = 0; i < capitoli; ++i) {
        QTreeWidgetItem *nodo = dlg.TreeCIM->topLevelItem(i);
        QVERIFY(!nodo->isExpanded());
        // Nothing below a chapter is read until it is opened.
        QCOMPARE(nodo->childCount(), 1);
        // An item without children has no arrow to open it, so a single "@" child stands in for
        // those not read yet.
        QCOMPARE(nodo->child(0)->text(0), QStringLiteral("@"));
    }
    // Without a code to preselect nothing may be chosen by default, or the button would confirm a
    // chapter the user never picked.
    QVERIFY(dlg.TreeCIM->selectedItems().isEmpty());
    QVERIFY(!dlg.btSeleziona->isEnabled());
    QCOMPARE(messaggi.testi(), QStringList());
}

void TestPatologieCIM::preselezione_data()
{
    QTest::addColumn<int>("codice");
    QTest::addColumn<QStringList>("percorso");  // chapter down to the code; empty: nothing shown

    // An empty code stands for an ID that is not in the table. It cannot go through id(), which
    // would give 0 and repeat the "nessuno" case.
    const auto riga = [](const char *nome, const QString &codice, const QStringList &percorso) {
        QTest::newRow(nome) << (codice.isEmpty() ? 999999 : id(codice)) << percorso;
    };
    // The deepest path: chapter, block, category and two levels of subdivision, five nodes of
    // which the first four must be found open.
    riga("livello 5", "250.01", {"240-279", "249-259", "250", "250.0", "250.01"});
    riga("livello 4", "070.2", {"001-139", "070-079", "070", "070.2"});
    riga("livello 3", "001", {"001-139", "001-009", "001"});
    // Chapters and blocks are never chosen, so they are not preselected.
    riga("livello 2", "001-009", {});
    riga("livello 1", "001-139", {});
    riga("assente", "", {});
    // Zero is what a caller passes when it has no code yet.
    QTest::newRow("nessuno") << 0 << QStringList();
}

void TestPatologieCIM::preselezione()
{
    QFETCH(int, codice);
    QFETCH(QStringList, percorso);
    MessaggiScriptati messaggi;
    TfrmPatologieCIM dlg(frmDatiStile->cnStandards());
    // The code is set before show(), because the preselection is already expected when show()
    // returns.
    dlg.Codice = codice;
    dlg.show();
    QCOMPARE(messaggi.testi(), QStringList());
    // The code was unknown, absent or not selectable. The tree must then look as it does without
    // any code: closed, nothing selected and no message about it.
    if (percorso.isEmpty()) {
        QVERIFY(dlg.TreeCIM->selectedItems().isEmpty());
        for (int i = 0; i < dlg.TreeCIM->topLevelItemCount(); ++i)
            QVERIFY(!dlg.TreeCIM->topLevelItem(i)->isExpanded());
        QVERIFY(!dlg.btSeleziona->isEnabled());
        return;
    }
    QTreeWidgetItem *scelto = dlg.TreeCIM->currentItem();
    QVERIFY(scelto);
    QVERIFY(scelto->isSelected());
    // The ID is compared as well as the text below, since it is what identifies the row.
    QCOMPARE(TfrmPatologieCIM::InfoNodo(scelto).ID, codice);
    QCOMPARE(scelto->text(0), descrizione(percorso.last()) + " (" + percorso.last() + ")");
    QVERIFY(dlg.btSeleziona->isEnabled());
    // Every ancestor is open, each the right one.
    QTreeWidgetItem *nodo = scelto->parent();
    // Climbs from the parent of the chosen node and walks the path backwards. For 250.01 the steps
    // are 250.0, 250, 249-259 and 240-279.
    for (int i = percorso.size() - 2; i >= 0; --i, nodo = nodo->parent()) {
        QVERIFY(nodo);
        QCOMPARE(TfrmPatologieCIM::InfoNodo(nodo).ID, id(percorso[i]));
        QVERIFY(nodo->isExpanded());
    }
    // After the chapter there must be no further parent: the path in the tree is exactly as long
    // as the expected one.
    QVERIFY(!nodo);
}

void TestPatologieCIM::nodi_data()
{
    QTest::addColumn<QStringList>("percorso");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("selezionabile");
    // Says whether the node must offer children. They are not read yet, so the test looks for the
    // placeholder and not for real nodes.
    QTest::addColumn<bool>("figli");

    // Chapters and blocks show only their description. The code in brackets belongs to the nodes
    // that can be chosen.
    QTest::newRow("capitolo") << QStringList{"001-139"} << "Malattie infettive e parassitarie" << false << true;
    QTest::newRow("blocco") << QStringList{"001-139", "001-009"} << "Malattie infettive intestinali" << false << true;
    QTest::newRow("categoria senza suddivisioni")
        << QStringList{"001-139", "001-009", "001"} << "Colera (001)" << true << false;
    QTest::newRow("categoria con note")
        << QStringList{"001-139", "042-042", "042"} << "Malattia da virus dell'immunodeficienza umana [HIV] (042)"
        << true << false;
    // A category can be chosen even when it has subdivisions, so having children does not close
    // the button.
    QTest::newRow("categoria con suddivisioni")
        << QStringList{"240-279", "249-259", "250"} << "Diabete mellito (250)" << true << true;
    QTest::newRow("suddivisione con note")
        << QStringList{"320-389", "350-359", "355", "355.6"} << "Lesione del nervo plantare (355.6)" << true << false;
}

void TestPatologieCIM::nodi()
{
    QFETCH(QStringList, percorso);
    QFETCH(QString, testo);
    QFETCH(bool, selezionabile);
    QFETCH(bool, figli);
    MessaggiScriptati messaggi;
    TfrmPatologieCIM dlg(frmDatiStile->cnStandards());
    dlg.show();

    QTreeWidgetItem *nodo = nullptr;
    for (int i = 0; i < percorso.size(); ++i) {
        // With a null parent the search runs over the chapters, then over the children of the node
        // just opened. Each level must be opened first, since its children do not exist before.
        nodo = dlg.CercaNodo(nodo, id(percorso[i]));
        QVERIFY2(nodo, qPrintable(percorso[i]));
        // The last node stays closed, so its placeholder is still there for the checks below.
        if (i + 1 < percorso.size())
            nodo->setExpanded(true);
    }
    QCOMPARE(nodo->text(0), testo);
    // The two checks complete each other: a node with subdivisions has exactly the placeholder, a
    // leaf has no child at all and so no arrow that opens on nothing.
    QCOMPARE(nodo->childCount() == 1 && nodo->child(0)->text(0) == QStringLiteral("@"), figli);
    QCOMPARE(nodo->childCount() == 0, !figli);

    // Making the node current is enough to update both the button and the notes, without a click.
    dlg.TreeCIM->setCurrentItem(nodo);
    QCOMPARE(dlg.btSeleziona->isEnabled(), selezionabile);
    QCOMPARE(dlg.txtNota->toPlainText(), note(percorso.last()));

    // Children are read once: closed and opened again, the parent keeps them.
    if (QTreeWidgetItem *padre = nodo->parent()) {
        const int quanti = padre->childCount();
        padre->setExpanded(false);
        padre->setExpanded(true);
        QCOMPARE(padre->childCount(), quanti);
        // The same pointer is expected, not just an equal node: a second read would build new
        // items and leave any pointer held to the old ones dangling.
        QCOMPARE(dlg.CercaNodo(padre, id(percorso.last())), nodo);
    }
    QCOMPARE(messaggi.testi(), QStringList());
}

void TestPatologieCIM::listaIniziale()
{
    MessaggiScriptati messaggi;
    TfrmPatologieCIM dlg(frmDatiStile->cnStandards());
    dlg.show();
    // Nothing is chosen in the tree yet. The state of the button is checked again after each
    // change of page, because it depends on the page in view.
    QVERIFY(!dlg.btSeleziona->isEnabled());
    dlg.PageControl->setCurrentWidget(dlg.tsLista);
    QCOMPARE(dlg.cbTipoRicerca->currentText(), QStringLiteral("contiene"));
    const TModelloListaCIM *lista = dlg.Lista();
    // The list offers categories and subdivisions only, the rows with both Liv1 and Liv2 above 0.
    // With no search text none of them may be missing.
    QCOMPARE(lista->rowCount(), conta("SELECT COUNT(*) FROM PatologieCIM WHERE Liv1 > 0 AND Liv2 > 0"));
    for (int i = 0; i < lista->rowCount(); ++i) {
        // The rule of the program is applied to each row as well, so the count in SQL and
        // SelezionabileCIM() must agree on what can be chosen.
        QVERIFY(SelezionabileCIM(lista->Riga(i)));
        if (i > 0)
            QVERIFY2(ChiaveConfrontoItaliana(lista->Riga(i - 1).Descrizione)
                         <= ChiaveConfrontoItaliana(lista->Riga(i).Descrizione),
                     qPrintable(lista->Riga(i).Descrizione));
    }
    // Unlike the tree, the list is ready to confirm as soon as it is shown, without a click on a
    // row.
    QVERIFY(dlg.btSeleziona->isEnabled());
    QCOMPARE(dlg.GridCIM->model()->headerData(TModelloListaCIM::ColCodice, Qt::Horizontal).toString(),
             QStringLiteral("CIM"));
    QCOMPARE(dlg.GridCIM->model()->headerData(TModelloListaCIM::ColProblema, Qt::Horizontal).toString(),
             QStringLiteral("Problema"));
    // Notes on one line.
    for (int i = 0; i < lista->rowCount(); ++i) {
        const QString nota = lista->index(i, TModelloListaCIM::ColNote).data().toString();
        QVERIFY(!nota.contains('\n') && !nota.contains('\t') && !nota.contains('\r'));
    }
    // Each control character becomes one space: the tab gives one, while the carriage return and
    // the line feed give two between A and B.
    QCOMPARE(NotaSuUnaRiga(QStringLiteral("Include:\tA\r\nB")), QStringLiteral("Include: A  B"));
    // Back on the tree, with nothing chosen there.
    dlg.PageControl->setCurrentWidget(dlg.tsAlbero);
    // The row current in the list must not keep the button open here, or it would confirm
    // something the user no longer sees.
    QVERIFY(!dlg.btSeleziona->isEnabled());
    QCOMPARE(messaggi.testi(), QStringList());
}

void TestPatologieCIM::ricerca_data()
{
    QTest::addColumn<TipoRicercaCIM>("tipo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("ancheNote");
    QTest::addColumn<QStringList>("presenti");  // empty: the list must be empty
    QTest::addColumn<QStringList>("assenti");

    const auto C = TipoRicercaCIM::Contiene;
    const auto I = TipoRicercaCIM::IniziaPer;
    // 357.2 has the text inside its description but not at the start. It is present here and must
    // be absent from the next row, which tells the two search types apart.
    QTest::newRow("contiene diab") << C << "diab" << false << QStringList{"249", "250", "250.01", "357.2"}
                                   << QStringList{};
    QTest::newRow("inizia per diab") << I << "diab" << false << QStringList{"249", "250", "250.01"}
                                     << QStringList{"357.2"};
    QTest::newRow("maiuscole") << I << "DIABETE MELLITO" << false << QStringList{"250"} << QStringList{"357.2"};
    // Accents are ignored on both sides: here the typed text has one that the description lacks,
    // and the next row with "IPEROSMOLARITA" is the reverse.
    QTest::newRow("accento cercato, assente nel testo") << I << "Diabète" << false << QStringList{"250"}
                                                         << QStringList{};
    QTest::newRow("accento nel testo, non cercato") << C << "IPEROSMOLARITA" << false << QStringList{"250.2"}
                                                     << QStringList{"250"};
    // The word is in the notes only, so the notes box alone decides between an empty list and
    // 355.6 in the next row.
    QTest::newRow("solo nelle note, note escluse") << C << "Morton" << false << QStringList{} << QStringList{};
    QTest::newRow("solo nelle note, note incluse") << C << "morton" << true << QStringList{"355.6"}
                                                   << QStringList{};
    // Including the notes widens the search and does not replace it: a description that matches is
    // still found.
    QTest::newRow("note incluse, descrizioni comprese") << C << "plantare" << true << QStringList{"355.6"}
                                                        << QStringList{};
    // Only the notes of two blocks say this: blocks are never offered.
    QTest::newRow("note dei raggruppamenti") << C << "suddiviso" << true << QStringList{} << QStringList{};
    // A percent sign and an underscore are wildcards in an SQL LIKE. Taken that way, "%" would
    // list everything.
    QTest::newRow("percento letterale") << C << "%" << false << QStringList{} << QStringList{};
    QTest::newRow("trattino basso letterale") << C << "_" << false << QStringList{} << QStringList{};
    // As a wildcard the underscore would stand for the first letter and find "Colera", so the list
    // must stay empty.
    QTest::newRow("trattino basso all'inizio") << I << "_olera" << false << QStringList{} << QStringList{};
    QTest::newRow("inizia per colera") << I << "colera" << false << QStringList{"001"} << QStringList{};
    QTest::newRow("apostrofo") << C << "dell'apparato respiratorio" << false << QStringList{"012"}
                               << QStringList{};
    // An apostrophe ends a string in SQL, so it must reach the search as plain text. It finds the
    // descriptions that contain one and leaves out 001, which does not.
    QTest::newRow("apostrofo da solo") << C << "'" << false << QStringList{"012", "042"} << QStringList{"001"};
    QTest::newRow("inizia per, non dopo") << I << "mellito" << false << QStringList{} << QStringList{};
}

void TestPatologieCIM::ricerca()
{
    QFETCH(TipoRicercaCIM, tipo);
    QFETCH(QString, testo);
    QFETCH(bool, ancheNote);
    QFETCH(QStringList, presenti);
    QFETCH(QStringList, assenti);
    MessaggiScriptati messaggi;
    TfrmPatologieCIM dlg(frmDatiStile->cnStandards());
    dlg.show();
    dlg.PageControl->setCurrentWidget(dlg.tsLista);
    // The enum value is used as the index in the combo box, so the two must keep the same order:
    // Contiene at 0, IniziaPer at 1.
    dlg.cbTipoRicerca->setCurrentIndex(int(tipo));
    dlg.ckCercaNote->setChecked(ancheNote);
    // A letter is typed first so that setText() always changes the text. The result must then
    // depend on the final text, with nothing left over from the search for "x".
    QTest::keyClicks(dlg.txtCerca, QStringLiteral("x"));
    dlg.txtCerca->setText(testo);

    const QStringList codici = codiciInLista(dlg);
    for (const QString &c : presenti)
        QVERIFY2(codici.contains(c), qPrintable(c));
    for (const QString &c : assenti)
        QVERIFY2(!codici.contains(c), qPrintable(c));
    // With an empty expectation the whole list must be empty. Otherwise only the named codes are
    // checked, and others may be there too.
    if (presenti.isEmpty())
        QCOMPARE(codici, QStringList());
    // No search may bring in a chapter or a block, not even one whose notes contain the text.
    for (int i = 0; i < dlg.Lista()->rowCount(); ++i)
        QVERIFY(SelezionabileCIM(dlg.Lista()->Riga(i)));
    QCOMPARE(dlg.btSeleziona->isEnabled(), !codici.isEmpty());
    // After each search the first row becomes the current one, so the button has something to
    // confirm. With no rows there is no current index and its row is -1.
    QCOMPARE(dlg.GridCIM->currentIndex().row(), codici.isEmpty() ? -1 : 0);

    // Search type and notes box apply at once to the text already typed.
    if (!presenti.isEmpty()) {
        // Both controls are turned to the opposite setting and back without touching the text. The
        // list must return to the same codes in the same order, so each change has to run the
        // search again.
        dlg.cbTipoRicerca->setCurrentIndex(tipo == TipoRicercaCIM::Contiene ? 1 : 0);
        dlg.ckCercaNote->setChecked(!ancheNote);
        dlg.cbTipoRicerca->setCurrentIndex(int(tipo));
        dlg.ckCercaNote->setChecked(ancheNote);
        QCOMPARE(codiciInLista(dlg), codici);
    }
    QCOMPARE(messaggi.testi(), QStringList());
}

void TestPatologieCIM::selettore_data()
{
    QTest::addColumn<QString>("iniziale");  // the caller's code
    QTest::addColumn<Azione>("azione");
    QTest::addColumn<QString>("scelto");    // empty: cancelled

    // The return key confirms what was preselected, so a caller can reopen its code and keep it
    // without searching.
    QTest::newRow("invio sul codice preselezionato") << "250.01" << Azione::AlberoInvio << "250.01";
    QTest::newRow("doppio clic su una foglia dell'albero") << "355.6" << Azione::AlberoDoppioClic << "355.6";
    // The choice in the list wins over the preselected 250.01, which is still selected in the tree
    // on the other page.
    QTest::newRow("seleziona dalla lista") << "250.01" << Azione::ListaSeleziona << "001";
    QTest::newRow("doppio clic nella lista") << "" << Azione::ListaDoppioClic << "355.6";
    QTest::newRow("annulla") << "250.01" << Azione::Annulla << "";
    QTest::newRow("esc") << "070.2" << Azione::Esc << "";
    QTest::newRow("chiusura") << "" << Azione::Chiudi << "";
}

void TestPatologieCIM::selettore()
{
    QFETCH(QString, iniziale);
    QFETCH(Azione, azione);
    QFETCH(QString, scelto);
    MessaggiScriptati messaggi;

    const int idIniziale = iniziale.isEmpty() ? 0 : id(iniziale);
    // Stays at -1 if the dialog never opens or is of another class. The comparison with idIniziale
    // then fails, as that is 0 or a real ID.
    int preselezionato = -1;
    // Has to be set up before SelezionaPatologiaCIM(), which does not return until the dialog is
    // closed: the actions can only run from inside that wait. The captured locals outlive the
    // call.
    QuandoModale([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmPatologieCIM *>(w);
        QVERIFY(dlg);
        // With nothing selected value(0) is a null pointer, and InfoNodo() must answer it with ID
        // 0, the same number the caller passes for no code.
        preselezionato = TfrmPatologieCIM::InfoNodo(dlg->TreeCIM->selectedItems().value(0)).ID;
        switch (azione) {
        case Azione::AlberoInvio:
            QTest::keyClick(dlg->TreeCIM, Qt::Key_Return);
            break;
        case Azione::AlberoDoppioClic: {
            // The rectangle is in viewport coordinates, so the clicks go to the viewport and not
            // to the tree. The preselected node is the current item.
            const QRect r = dlg->TreeCIM->visualItemRect(dlg->TreeCIM->currentItem());
            // What the system delivers for a double click: a click, then the double click.
            QTest::mouseClick(dlg->TreeCIM->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(dlg->TreeCIM->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        case Azione::ListaSeleziona:
            dlg->PageControl->setCurrentWidget(dlg->tsLista);
            // Searching from the start of the description puts 001 in the first row, which becomes
            // current by itself, so the button confirms it without a click on the grid.
            dlg->cbTipoRicerca->setCurrentIndex(int(TipoRicercaCIM::IniziaPer));
            QTest::keyClicks(dlg->txtCerca, QStringLiteral("colera"));
            QTest::mouseClick(dlg->btSeleziona, Qt::LeftButton);
            break;
        case Azione::ListaDoppioClic: {
            dlg->PageControl->setCurrentWidget(dlg->tsLista);
            // The text typed below is found in the notes, so the box must be ticked for the list
            // to have a row to click.
            dlg->ckCercaNote->setChecked(true);
            QTest::keyClicks(dlg->txtCerca, QStringLiteral("neuroma di morton"));
            const QRect r = dlg->GridCIM->visualRect(dlg->GridCIM->model()->index(0, TModelloListaCIM::ColProblema));
            QTest::mouseClick(dlg->GridCIM->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(dlg->GridCIM->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        case Azione::Annulla:
            QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
            break;
        case Azione::Esc:
            QTest::keyClick(dlg, Qt::Key_Escape);
            break;
        case Azione::Chiudi:
            // Closing the window must count as a cancel, with the same result as the button and
            // the escape key.
            dlg->close();
            break;
        }
    });
    // The three variables go in with recognisable old values, so the checks below can tell a
    // variable left alone from one overwritten or emptied.
    int idCim = idIniziale;
    QString codice = QStringLiteral("vecchio codice");
    QString desc = QStringLiteral("vecchia descrizione");
    const bool esito = SelezionaPatologiaCIM(idCim, codice, desc);
    // Checks that the caller's ID reached the dialog and was selected there before the action took
    // place.
    QCOMPARE(preselezionato, idIniziale);
    QCOMPARE(esito, !scelto.isEmpty());
    if (esito) {
        // On success all three outputs must describe the same row: a new ID with the old code or
        // description would leave the caller with a mixed record.
        QCOMPARE(idCim, id(scelto));
        QCOMPARE(codice, scelto);
        QCOMPARE(desc, descrizione(scelto));
    } else {
        // On cancel nothing may be written, not even an empty string, so a caller can pass its own
        // fields and ignore the outcome.
        QCOMPARE(idCim, idIniziale);
        QCOMPARE(codice, QStringLiteral("vecchio codice"));
        QCOMPARE(desc, QStringLiteral("vecchia descrizione"));
    }
    QCOMPARE(messaggi.testi(), QStringList());
}

// The browser is made of widgets, so the full application is needed here.
QTEST_MAIN(TestPatologieCIM)
#include "tst_patologiecim.moc"
