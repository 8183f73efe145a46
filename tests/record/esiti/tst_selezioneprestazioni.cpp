/*
 * Drives the service-selection dialog and its query functions against a real archive and checks
 * both what the screen shows and what reaches the tables. Before each test function, and again
 * before each of its data rows, init opens an archive and adds known services, notes and groups;
 * the tests then create requests on top of these and compare database rows before and after the
 * dialog runs. Expected counts and orders therefore rest on those fixtures together with the
 * catalogue the archive already holds. Messages are captured by a scripted object instead of being
 * shown, so a test can read their text. The first function must run before the dialog is
 * registered and the last one registers it, so the order of the slots matters.
 */
#include "core/archivi/DatiStile.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/FrmSelezionePrestazioni.h"
#include "record/esiti/SelezionePrestazioni.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QBrush>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// The choice of a request's services: the lists by branch and by group, the
// ticks that belong to the dialog alone and the rows "Conferma" writes.
class TestSelezionePrestazioni : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cercaInTutteLeBranche_data();
    void cercaInTutteLeBranche();
    void brancaFiltra();
    void gruppi_data();
    void gruppi();
    void testiDelleColonne();
    void clicSegnaERicolora();
    void nota();
    void gruppoVisualizzaETutte();
    void conferma_data();
    void conferma();
    void annullaNonScrive();
    void confermaFallita();
    void altraPostazioneNonConta();
    void apertoDalGancio();

private:
    // The returned object is another handle on the same connection, so rows written through it are
    // on the connection the dialog is given. It can be used only after init has opened the
    // archive.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    // Reduces rows to their descriptions, keeping their order, so one comparison checks content
    // and sorting together.
    QStringList descrizioni(const QList<PrestazioneSelezionabile> &righe);
    // The request's rows as "ID:code" in the order they were added.
    QStringList righeRichiesta(int idRichiesta);
    // Creates a request holding the given services and returns its ID; an empty list gives a
    // request without services.
    int nuovaRichiesta(const QList<int> &codici);
    void clicca(QTableView *vista, int riga, int colonna);
    int rigaDi(QTableView *vista, const QString &descrizione);

    // Declared before the message script, so that it is also destroyed after it if cleanup has not
    // already released both.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestSelezionePrestazioni::initTestCase()
{
    // Before any dialog is registered, callers hear that it is missing.
    MessaggiScriptati msg;
    // This holds only while nothing has registered the dialog, which is why it sits in
    // initTestCase and not in a slot that could run after apertoDalGancio. The message script is
    // local because init has not created the shared one yet.
    QVERIFY(!SelezionaPrestazioni(nullptr, QSqlDatabase(), 1));
    QCOMPARE(msg.testi(), QStringList{QStringLiteral("La funzione non è ancora disponibile.")});
}

void TestSelezionePrestazioni::init()
{
    // The environment comes first because db() reaches the connection through the archive it
    // opens, and every insert below needs that connection.
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    esegui("INSERT INTO \"Note Erogabilita\" (IDNota, CodiceNota, Descrizione) VALUES (7, 'N7', 'Solo su prescrizione')");
    // Each row serves a case. Tariffs are stored multiplied by 10000, so 12345000 reads as
    // 1.234,50. 'Codice_A' and 'CodiceXA' differ only where the underscore stands, so a search
    // that treats it as a wildcard finds both. Service 9003 points to note 99, which has no row,
    // while others have a NULL note. The four services from 9101 on have neither note nor tariff
    // and are the ones ticked and saved.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Abbreviazione, BrancaSiss, Tariffa, Concedibile, IDNota)"
           " VALUES (9001, 'Prova Àccento', 'PA', 16, 12345000, 1, 7),"
           " (9002, 'Sconto 50% prova', 'S5', 2, 0, 0, NULL),"
           " (9003, 'Codice_A prova', NULL, 2, 10000, 1, 99),"
           " (9004, 'CodiceXA prova', NULL, 16, 0, 1, NULL),"
           " (9101, 'Alfa prova', NULL, 50, 0, 1, NULL), (9102, 'Beta prova', NULL, 50, 0, 1, NULL),"
           " (9103, 'Gamma prova', NULL, 50, 0, 1, NULL), (9104, 'Delta prova', NULL, 50, 0, 1, NULL)");
    // Groups 1 to 3 separate a match at the start from one in the middle, and a plain letter from
    // an accented one. Groups 4 and 5 differ in their first character, so an unescaped % or _
    // would bring in the wrong one.
    esegui("INSERT INTO \"Gruppi di Prestazioni\" (IDGruppo, Descrizione, IDTipoGruppo) VALUES"
           " (1, 'Udito', 1), (2, 'Vista e udito', 2), (3, 'udìto esteso', 2), (4, '%Speciale', 1), (5, 'Xspeciale', 1)");
    // Group 1 receives 9103 before 9101, although the page must list Alfa before Gamma. Groups 4
    // and 5 stay empty.
    esegui("INSERT INTO \"Associazione Gruppi Prestazioni\" (IDGruppo, CodicePrestazione) VALUES"
           " (1, 9103), (1, 9101), (2, 9001), (3, 9002)");
}

void TestSelezionePrestazioni::cleanup()
{
    // Released in the reverse of the order in which init creates them.
    m_msg.reset();
    m_amb.reset();
}

QVariant TestSelezionePrestazioni::valore(const QString &sql)
{
    QSqlQuery q(db());
    // A query that returns no row is fatal too, in which case the printed error text may be empty.
    // Callers therefore use aggregates such as COUNT or MAX, or a row that must exist.
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

void TestSelezionePrestazioni::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // A QVERIFY here would only leave this helper and let the test go on with half its data;
    // qFatal ends the whole run.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QStringList TestSelezionePrestazioni::descrizioni(const QList<PrestazioneSelezionabile> &righe)
{
    QStringList d;
    for (const auto &r : righe)
        d << r.Descrizione;
    return d;
}

// Each entry is really three numbers, ID, service code and exemption, such as "12:9101:3". A NULL
// reads as 0 through toInt, so it can be told apart from a stored -1. Sorting by ID gives the
// order of insertion that the save logic relies on.
QStringList TestSelezionePrestazioni::righeRichiesta(int idRichiesta)
{
    QStringList r;
    QSqlQuery q(db());
    q.exec(QStringLiteral("SELECT ID, CodicePrestazione, IDEsenzione, Aggiornato FROM \"Prestazioni per Richiesta\""
                          " WHERE IDRichiesta = %1 ORDER BY ID")
               .arg(idRichiesta));
    while (q.next())
        r << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
    return r;
}

int TestSelezionePrestazioni::nuovaRichiesta(const QList<int> &codici)
{
    esegui("INSERT INTO \"Richieste ed Accertamenti\" (IDPaziente, RichiestaFittizia, InserimentoEsiti) VALUES (1, 1, 1)");
    // The highest ID is the row just inserted, as long as IDs grow and no other connection adds
    // requests in between.
    const int id = valore("SELECT MAX(IDRichiesta) FROM \"Richieste ed Accertamenti\"").toInt();
    // Every row gets exemption 3, a mark that conferma later looks for to tell a reused row from a
    // new one.
    for (int c : codici)
        esegui(QStringLiteral("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione, IDEsenzione)"
                              " VALUES (%1, %2, 3)")
                   .arg(id)
                   .arg(c));
    return id;
}

void TestSelezionePrestazioni::clicca(QTableView *vista, int riga, int colonna)
{
    // An index that does not exist, such as row -1 from a failed rigaDi, gives an empty rectangle
    // and stops at the check below. A row scrolled out of sight still has a valid rectangle, but
    // outside the viewport, so tests narrow the list with a search text before they click.
    const QRect r = vista->visualRect(vista->model()->index(riga, colonna));
    QVERIFY(r.isValid());
    // The click goes to the viewport because that is the widget on which an item view receives its
    // mouse events.
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
}

// Compares the displayed text exactly, accents and case included, and returns -1 when nothing
// matches. Row numbers change with each search or branch, so callers look the row up again instead
// of keeping it.
int TestSelezionePrestazioni::rigaDi(QTableView *vista, const QString &descrizione)
{
    auto *m = vista->model();
    for (int i = 0; i < m->rowCount(); ++i)
        if (m->index(i, ModelloSelezionabili::ColDescrizione).data().toString() == descrizione)
            return i;
    return -1;
}

// The whole catalogue, the text found anywhere in the description, with
// accents and case ignored and % and _ taken as typed.
void TestSelezionePrestazioni::cercaInTutteLeBranche_data()
{
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QStringList>("attese");   // empty: the whole catalogue
    QTest::newRow("nessun testo") << QString() << QStringList();
    QTest::newRow("solo spazi") << QStringLiteral("   ") << QStringList();
    QTest::newRow("accento e maiuscole") << QStringLiteral("ACCENTO") << QStringList{QStringLiteral("Prova Àccento")};
    QTest::newRow("in mezzo") << QStringLiteral("ova àc") << QStringList{QStringLiteral("Prova Àccento")};
    // Taken as a wildcard, the % would add nothing to the search and "50" anywhere in a
    // description would be enough.
    QTest::newRow("percento letterale") << QStringLiteral("50%") << QStringList{QStringLiteral("Sconto 50% prova")};
    // As a wildcard the underscore would also match "eXA" in "CodiceXA prova", and two rows would
    // come back.
    QTest::newRow("sottolineato letterale") << QStringLiteral("e_a") << QStringList{QStringLiteral("Codice_A prova")};
}

void TestSelezionePrestazioni::cercaInTutteLeBranche()
{
    QFETCH(QString, cerca);
    QFETCH(QStringList, attese);
    QList<PrestazioneSelezionabile> righe;
    QString errore;
    // Branch 99 asks for the whole catalogue.
    QVERIFY2(PrestazioniDellaBranca(db(), 99, cerca, righe, &errore), qPrintable(errore));
    if (attese.isEmpty())
        QCOMPARE(righe.size(), valore("SELECT COUNT(*) FROM Prestazioni").toInt());
    else
        QCOMPARE(descrizioni(righe), attese);
}

void TestSelezionePrestazioni::brancaFiltra()
{
    QList<PrestazioneSelezionabile> righe;
    QString errore;
    QVERIFY2(PrestazioniDellaBranca(db(), 16, QString(), righe, &errore), qPrintable(errore));
    // The two visits are not inserted by init; they come with the archive, so a change to its
    // catalogue for branch 16 changes this list. The order is alphabetical by description.
    QCOMPARE(descrizioni(righe), (QStringList{"CodiceXA prova", "Prova Àccento", "Visiotest ergoftalmologico",
                                              "Visita oculistica"}));
    // The list still holds four rows from the first call. Expecting exactly two shows that the
    // function replaces its content instead of appending.
    QVERIFY2(PrestazioniDellaBranca(db(), 16, QStringLiteral("prova"), righe, &errore), qPrintable(errore));
    QCOMPARE(descrizioni(righe), (QStringList{"CodiceXA prova", "Prova Àccento"}));
}

// Groups: the kind from "Visualizza", the text at the start of the name.
void TestSelezionePrestazioni::gruppi_data()
{
    QTest::addColumn<int>("filtro");
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QStringList>("attesi");
    // The order ignores case and accents: sorting by character code would put the lower-case
    // "udìto esteso" after "Xspeciale".
    QTest::newRow("tutti") << 0 << QString()
                           << QStringList{"%Speciale", "Udito", "udìto esteso", "Vista e udito", "Xspeciale"};
    QTest::newRow("all'inizio, accenti ignorati") << 0 << QStringLiteral("UDITO")
                                                  << QStringList{"Udito", "udìto esteso"};
    QTest::newRow("per patologia") << 1 << QStringLiteral("udito") << QStringList{"Udito"};
    QTest::newRow("per sintomo") << 2 << QString() << QStringList{"udìto esteso", "Vista e udito"};
    QTest::newRow("percento letterale") << 0 << QStringLiteral("%s") << QStringList{"%Speciale"};
    // Here an empty list means that no group is found, unlike the service search, where it stands
    // for the whole catalogue. As a wildcard, "_s" would match both "%Speciale" and "Xspeciale".
    QTest::newRow("sottolineato letterale") << 0 << QStringLiteral("_s") << QStringList();
}

void TestSelezionePrestazioni::gruppi()
{
    QFETCH(int, filtro);
    QFETCH(QString, cerca);
    QFETCH(QStringList, attesi);
    QList<GruppoPrestazioni> gruppi;
    QString errore;
    QVERIFY2(GruppiSelezionabili(db(), FiltroGruppi(filtro), cerca, gruppi, &errore), qPrintable(errore));
    QStringList nomi;
    for (const auto &g : gruppi)
        nomi << g.Descrizione;
    QCOMPARE(nomi, attesi);

    // The dialog shows the same list.
    TfrmSelezionePrestazioni dlg(db(), nuovaRichiesta({}));
    // The combo index is the same number that was cast to FiltroGruppi above, so the combo entries
    // must stay in the order of that enumeration.
    dlg.cbTipo->setCurrentIndex(filtro);
    // The model is read right after this without running the event loop, so the search has to take
    // effect inside the text change itself; a delayed search would leave the old rows here.
    dlg.txtCercaGruppo->setText(cerca);
    QStringList mostrati;
    for (int i = 0; i < dlg.gGruppi->model()->rowCount(); ++i)
        mostrati << dlg.gGruppi->model()->index(i, 0).data().toString();
    QCOMPARE(mostrati, attesi);
}

void TestSelezionePrestazioni::testiDelleColonne()
{
    TfrmSelezionePrestazioni dlg(db(), nuovaRichiesta({}));
    auto *vista = dlg.BandedTablePrest;
    // With no branch chosen and no search text, the dialog opens on the whole catalogue.
    QCOMPARE(vista->model()->rowCount(), valore("SELECT COUNT(*) FROM Prestazioni").toInt());
    QVERIFY(vista->isColumnHidden(ModelloSelezionabili::ColSelezionato));
    QStringList titoli;
    // The titles are read in enumeration order, so a new or moved column must be reflected in the
    // list below.
    for (int c = ModelloSelezionabili::ColDescrizione; c < ModelloSelezionabili::NumeroColonne; ++c)
        titoli << vista->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titoli, (QStringList{"Descrizione", "Abb.", "Conc.", "Tariffa", "N."}));

    dlg.txtCercaPrestazione->setText(QStringLiteral("prova"));
    // Finds the row by description at each call, so the checks do not depend on where the sorting
    // puts it.
    const auto testo = [&](const QString &descrizione, int colonna) {
        return vista->model()->index(rigaDi(vista, descrizione), colonna).data().toString();
    };
    QCOMPARE(testo("Prova Àccento", ModelloSelezionabili::ColConcedibile), QStringLiteral("Si"));
    QCOMPARE(testo("Sconto 50% prova", ModelloSelezionabili::ColConcedibile), QStringLiteral("No"));
    // 12345000 divided by 10000 is 1234.50, shown with a point for thousands and a comma for
    // decimals.
    QCOMPARE(testo("Prova Àccento", ModelloSelezionabili::ColTariffa), QStringLiteral("€ 1.234,50"));
    QCOMPARE(testo("Codice_A prova", ModelloSelezionabili::ColTariffa), QStringLiteral("€ 1,00"));
    QCOMPARE(testo("Prova Àccento", ModelloSelezionabili::ColNota), QStringLiteral("N7"));
    // A note code with no row in the notes shows nothing.
    QCOMPARE(testo("Codice_A prova", ModelloSelezionabili::ColNota), QString());
    QCOMPARE(testo("Prova Àccento", ModelloSelezionabili::ColAbbreviazione), QStringLiteral("PA"));

    // Choosing a branch narrows the list.
    int oculistica = -1;
    for (int i = 0; i < dlg.gBranche->model()->rowCount(); ++i)
        if (dlg.gBranche->model()->index(i, 0).data().toString() == QLatin1String("Oculistica"))
            oculistica = i;
    // Fails both when the branch is missing, which leaves -1, and when it is the first row of the
    // list.
    QVERIFY(oculistica > 0);
    dlg.gBranche->setCurrentIndex(dlg.gBranche->model()->index(oculistica, 0));
    // The text "prova" is still in force, so the branch and the search apply together; two rows
    // remain.
    QCOMPARE(vista->model()->rowCount(), 2);
}

void TestSelezionePrestazioni::clicSegnaERicolora()
{
    // The request already holds 9101, so Alfa must be ticked as soon as the dialog opens.
    TfrmSelezionePrestazioni dlg(db(), nuovaRichiesta({9101}));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *vista = dlg.BandedTablePrest;
    dlg.txtCercaPrestazione->setText(QStringLiteral("prova"));
    // The tick column is hidden, so the row's background is what shows the choice: yellow when
    // ticked, white when not.
    const auto sfondo = [&](const QString &d) {
        return vista->model()->index(rigaDi(vista, d), ModelloSelezionabili::ColDescrizione)
            .data(Qt::BackgroundRole).value<QBrush>().color();
    };
    QCOMPARE(sfondo("Alfa prova"), QColor(Qt::yellow));
    QCOMPARE(sfondo("Beta prova"), QColor(Qt::white));
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("1"));

    // The click lands on the tariff, not the description, to show that ticking is not tied to the
    // description cell.
    clicca(vista, rigaDi(vista, "Beta prova"), ModelloSelezionabili::ColTariffa);
    QCOMPARE(sfondo("Beta prova"), QColor(Qt::yellow));
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("2"));
    QCOMPARE(dlg.lbSelezionati->count(), 2);
    QCOMPARE(dlg.lbSelezionati->item(1)->text(), QStringLiteral("Beta prova"));

    // A second click on a ticked row removes it, leaving Beta as the only choice.
    clicca(vista, rigaDi(vista, "Alfa prova"), ModelloSelezionabili::ColDescrizione);
    QCOMPARE(sfondo("Alfa prova"), QColor(Qt::white));
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("1"));
    // The count is the choice's, whatever the page shows.
    dlg.pcPagine->setCurrentIndex(1);
    // Beta is not among the rows found by "visita", yet it must stay counted: filtering changes
    // what is listed and not what is chosen.
    dlg.txtCercaPrestazione->setText(QStringLiteral("visita"));
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("1"));
    // Nothing touches the catalogue's shared column.
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE Selezionato <> 0").toInt(), 0);
}

void TestSelezionePrestazioni::nota()
{
    TfrmSelezionePrestazioni dlg(db(), nuovaRichiesta({}));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *vista = dlg.BandedTablePrest;
    dlg.txtCercaPrestazione->setText(QStringLiteral("prova"));
    // The note column is the exception to ticking by click: it shows the note's description and
    // leaves the choice alone.
    clicca(vista, rigaDi(vista, "Prova Àccento"), ModelloSelezionabili::ColNota);
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Solo su prescrizione")});
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("0"));
    // Without a note: no message, no tick.
    clicca(vista, rigaDi(vista, "Codice_A prova"), ModelloSelezionabili::ColNota);
    // The two clicks cover both ways of having no note: Codice_A has a note ID without a row, Alfa
    // has NULL.
    clicca(vista, rigaDi(vista, "Alfa prova"), ModelloSelezionabili::ColNota);
    QCOMPARE(m_msg->testi().size(), 1);
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("0"));
}

void TestSelezionePrestazioni::gruppoVisualizzaETutte()
{
    TfrmSelezionePrestazioni dlg(db(), nuovaRichiesta({}));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.pcPagine->setCurrentIndex(1);
    QCOMPARE(dlg.cbTipo->currentText(), QStringLiteral("Tutti i gruppi"));
    dlg.txtCercaGruppo->setText(QStringLiteral("udito"));
    QCOMPARE(dlg.gGruppi->model()->rowCount(), 2);
    QCOMPARE(dlg.gGruppi->model()->index(1, 0).data().toString(), QStringLiteral("udìto esteso"));
    // Row 1 is chosen first and row 0 afterwards, so that each is a real change of current row; a
    // view reports nothing when the current index stays the same. Group 3 holds one service and
    // group 1 holds two.
    dlg.gGruppi->setCurrentIndex(dlg.gGruppi->model()->index(1, 0));
    QCOMPARE(dlg.cxGridDBBandedTablePrestGruppi->model()->rowCount(), 1);
    dlg.gGruppi->setCurrentIndex(dlg.gGruppi->model()->index(0, 0));
    QCOMPARE(dlg.gGruppi->model()->index(0, 0).data().toString(), QStringLiteral("Udito"));
    QCOMPARE(dlg.gGruppi->model()->index(0, 1).data().toString(), QStringLiteral("Patologia"));
    auto *vista = dlg.cxGridDBBandedTablePrestGruppi;
    QCOMPARE(vista->model()->rowCount(), 2);
    QCOMPARE(vista->model()->index(0, ModelloSelezionabili::ColDescrizione).data().toString(), QStringLiteral("Alfa prova"));
    QCOMPARE(vista->model()->index(1, ModelloSelezionabili::ColDescrizione).data().toString(), QStringLiteral("Gamma prova"));

    QTest::mouseClick(dlg.btnTutte, Qt::LeftButton);
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("2"));
    QCOMPARE(vista->model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    // "Tutte" only adds: a second press keeps them ticked.
    QTest::mouseClick(dlg.btnTutte, Qt::LeftButton);
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("2"));
    // The other page shows the same ticks.
    dlg.txtCercaPrestazione->setText(QStringLiteral("gamma prova"));
    // The search leaves Gamma on row 0. It was ticked from the group page, so both pages must read
    // one shared choice.
    QCOMPARE(dlg.BandedTablePrest->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::yellow));
}

// The request's rows are reused in the order they were added, whatever
// service they held; the ticks go in the order of their descriptions.
void TestSelezionePrestazioni::conferma_data()
{
    QTest::addColumn<QList<int>>("prima");
    QTest::addColumn<QStringList>("clic");      // descriptions clicked
    QTest::addColumn<QList<int>>("dopo");       // codes in row order
    QTest::addColumn<int>("riusate");           // rows kept from before
    // Clicks toggle: Beta and Gamma go off and Delta goes on, leaving Alfa and Delta. The first
    // row keeps 9101, the second changes from 9102 to 9104, and the third is deleted.
    QTest::newRow("tre diventano due") << QList<int>{9101, 9102, 9103} << QStringList{"Beta prova", "Gamma prova", "Delta prova"}
                                       << QList<int>{9101, 9104} << 2;
    // The single row held 9103, but Alfa comes first by description, so that row becomes 9101 and
    // two new rows take 9102 and 9103.
    QTest::newRow("una diventa tre") << QList<int>{9103} << QStringList{"Alfa prova", "Beta prova"}
                                     << QList<int>{9101, 9102, 9103} << 1;
    QTest::newRow("tutte tolte") << QList<int>{9101, 9102} << QStringList{"Alfa prova", "Beta prova"} << QList<int>{}
                                 << 0;
}

void TestSelezionePrestazioni::conferma()
{
    QFETCH(QList<int>, prima);
    QFETCH(QStringList, clic);
    QFETCH(QList<int>, dopo);
    QFETCH(int, riusate);
    // A second request sharing some of the same services, read before and after, shows that saving
    // touches only the rows of the request being edited.
    const int altra = nuovaRichiesta({9101, 9104});
    const QStringList righeAltra = righeRichiesta(altra);
    const int id = nuovaRichiesta(prima);
    const QStringList righePrima = righeRichiesta(id);

    TfrmSelezionePrestazioni dlg(db(), id);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.txtCercaPrestazione->setText(QStringLiteral("prova"));
    for (const QString &d : clic)
        clicca(dlg.BandedTablePrest, rigaDi(dlg.BandedTablePrest, d), ModelloSelezionabili::ColDescrizione);
    QTest::mouseClick(dlg.btnConferma, Qt::LeftButton);
    QVERIFY(dlg.Confermato);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    const QStringList righe = righeRichiesta(id);
    QCOMPARE(righe.size(), dopo.size());
    for (int i = 0; i < righe.size(); ++i) {
        const QStringList campi = righe.at(i).split(QLatin1Char(':'));
        QCOMPARE(campi.at(1).toInt(), dopo.at(i));
        // The first rows must keep their old ID, which proves they were updated in place and not
        // deleted and inserted again.
        if (i < riusate) {
            QCOMPARE(campi.at(0), righePrima.at(i).section(QLatin1Char(':'), 0, 0));
            QCOMPARE(campi.at(2), QStringLiteral("3"));   // the reused row keeps its exemption
        } else {
            // A NULL would read as 0 here, so the value must really be stored as -1.
            QCOMPARE(campi.at(2), QStringLiteral("-1"));  // a new row has none
        }
    }
    // Every surviving row must carry the flag, including one whose service did not change, such as
    // the first row when three become two.
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM \"Prestazioni per Richiesta\" WHERE IDRichiesta = %1"
                                   " AND Aggiornato = 0").arg(id)).toInt(), 0);
    QCOMPARE(righeRichiesta(altra), righeAltra);
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE Selezionato <> 0").toInt(), 0);
}

void TestSelezionePrestazioni::annullaNonScrive()
{
    const int id = nuovaRichiesta({9101, 9102});
    const QStringList prima = righeRichiesta(id);
    TfrmSelezionePrestazioni dlg(db(), id);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.txtCercaPrestazione->setText(QStringLiteral("prova"));
    clicca(dlg.BandedTablePrest, rigaDi(dlg.BandedTablePrest, "Alfa prova"), 1);
    clicca(dlg.BandedTablePrest, rigaDi(dlg.BandedTablePrest, "Delta prova"), 1);
    // One service was removed and one added, so the total is again 2 although the choice differs
    // from the saved rows. Writing it on cancel would show up in the comparison below.
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("2"));
    QTest::mouseClick(dlg.btnAnnulla, Qt::LeftButton);
    QVERIFY(!dlg.Confermato);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(righeRichiesta(id), prima);
    QCOMPARE(valore("SELECT COUNT(*) FROM Prestazioni WHERE Selezionato <> 0").toInt(), 0);
}

// A failure midway leaves the request as it was, says why, and keeps the
// choice on screen.
void TestSelezionePrestazioni::confermaFallita()
{
    const int id = nuovaRichiesta({9101, 9102, 9103});
    const QStringList prima = righeRichiesta(id);
    // The trigger stops deletions only; updates still succeed. Going from three services to one
    // needs both, since the first row changes from 9101 to 9103 and the other two must go.
    esegui("CREATE TRIGGER BloccaCancellazione BEFORE DELETE ON \"Prestazioni per Richiesta\""
           " BEGIN SELECT RAISE(ABORT, 'cancellazione bloccata'); END");
    TfrmSelezionePrestazioni dlg(db(), id);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.txtCercaPrestazione->setText(QStringLiteral("prova"));
    clicca(dlg.BandedTablePrest, rigaDi(dlg.BandedTablePrest, "Alfa prova"), 1);
    clicca(dlg.BandedTablePrest, rigaDi(dlg.BandedTablePrest, "Beta prova"), 1);
    QTest::mouseClick(dlg.btnConferma, Qt::LeftButton);
    QVERIFY(!dlg.Confermato);
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtError);
    const QStringList righe = m_msg->mostrati().first().testo.split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), QStringLiteral("Impossibile salvare le prestazioni selezionate."));
    // The first line of the message is fixed and the second must carry the database's own reason,
    // here the text raised by the trigger.
    QVERIFY(righe.size() > 1 && righe.at(1).contains(QLatin1String("cancellazione bloccata")));
    // ABORT undoes only the failing statement and leaves the transaction open, so an update
    // already made disappears only if the save rolls back as a whole.
    QCOMPARE(righeRichiesta(id), prima);
    QCOMPARE(valore(QStringLiteral("SELECT COUNT(*) FROM \"Prestazioni per Richiesta\" WHERE IDRichiesta = %1"
                                   " AND Aggiornato <> 0").arg(id)).toInt(), 0);
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("1"));
}

// Another workstation's ticks in the shared catalogue column neither add to
// this choice nor clear it.
void TestSelezionePrestazioni::altraPostazioneNonConta()
{
    AltraPostazione altra(db());
    QVERIFY2(altra.aperta(), qPrintable(altra.errore()));
    // These ticks are in place before the dialog opens, so a choice loaded from the shared column
    // would start with 9102 and 9103 in it.
    QVERIFY2(altra.esegui("UPDATE Prestazioni SET Selezionato = 1 WHERE CodicePrestazione IN (9102, 9103)"),
             qPrintable(altra.errore()));
    const int id = nuovaRichiesta({9101});
    TfrmSelezionePrestazioni dlg(db(), id);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.LabelQuanti->text(), QStringLiteral("1"));
    dlg.txtCercaPrestazione->setText(QStringLiteral("prova"));
    clicca(dlg.BandedTablePrest, rigaDi(dlg.BandedTablePrest, "Delta prova"), 1);
    // The column changes again between the click and the confirmation. If saving read it, the
    // request would end up with 9102 alone instead of 9101 and 9104.
    QVERIFY2(altra.esegui("UPDATE Prestazioni SET Selezionato = 0"), qPrintable(altra.errore()));
    QVERIFY2(altra.esegui("UPDATE Prestazioni SET Selezionato = 1 WHERE CodicePrestazione = 9102"),
             qPrintable(altra.errore()));
    QTest::mouseClick(dlg.btnConferma, Qt::LeftButton);
    QVERIFY(dlg.Confermato);
    // The inner query sorts by ID before the codes are joined, so the text also checks the order
    // in which the rows were written.
    QCOMPARE(valore(QStringLiteral("SELECT GROUP_CONCAT(CodicePrestazione) FROM (SELECT CodicePrestazione FROM"
                                   " \"Prestazioni per Richiesta\" WHERE IDRichiesta = %1 ORDER BY ID)").arg(id))
                 .toString(),
             QStringLiteral("9101,9104"));
    // The dialog left the other workstation's column as it was.
    QCOMPARE(valore("SELECT GROUP_CONCAT(CodicePrestazione) FROM Prestazioni WHERE Selezionato <> 0").toString(),
             QStringLiteral("9102"));
}

void TestSelezionePrestazioni::apertoDalGancio()
{
    // Registers the dialog behind SelezionaPrestazioni, which from here on opens it instead of
    // reporting that it is missing. Slots run in the order they are declared, so no earlier test
    // sees this.
    CollegaCartellaClinica();
    const int id = nuovaRichiesta({});
    // Must be set up before the call below, which does not return until the modal dialog is
    // closed; the callback does the user's part while that call waits.
    QuandoModale([](QWidget *w) {
        auto *dlg = qobject_cast<TfrmSelezionePrestazioni *>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Selezione prestazioni"));
        dlg->txtCercaPrestazione->setText(QStringLiteral("gamma prova"));
        QTest::mouseClick(dlg->BandedTablePrest->viewport(), Qt::LeftButton, {},
                          dlg->BandedTablePrest->visualRect(dlg->BandedTablePrest->model()->index(0, 1)).center());
        dlg->btnConferma->click();
    });
    // True means the choice was confirmed, and the row must already be in the table when the call
    // returns.
    QVERIFY(SelezionaPrestazioni(nullptr, db(), id));
    QCOMPARE(valore(QStringLiteral("SELECT CodicePrestazione FROM \"Prestazioni per Richiesta\" WHERE IDRichiesta = %1")
                        .arg(id)).toInt(),
             9103);

    // Closing by reject must come back as false, so the caller can tell a cancelled choice from a
    // saved one.
    QuandoModale([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    QVERIFY(!SelezionaPrestazioni(nullptr, db(), id));
}

// Provides the application object that the widgets need and runs the slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source and must be complete by
// then.
QTEST_MAIN(TestSelezionePrestazioni)
#include "tst_selezioneprestazioni.moc"
