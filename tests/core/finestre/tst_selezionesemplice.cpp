/*
 * Drives the pick dialog against an archive seeded afresh for each test and data row. A test fills
 * the dialog's public fields, mostly through prepara(), calls ImpostaCaratteristiche() and then
 * either shows the dialog, to look at its rows, or runs it with exec(), to look at what it hands
 * back. Since exec() blocks, whatever the user would do is given to QuandoModale() beforehand.
 * MessaggiScriptati collects the messages, so that a test can also require that there were none.
 * The seeded names are chosen in near-identical pairs, to tell a literal search from a pattern.
 */
#include "core/archivi/Archivio.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {
// What the user does once the list is open.
enum class Azione { Invio, DoppioClic, Annulla, Esc, Chiudi };
}
// Lets Azione be a test data column, for addColumn and QFETCH. It stands outside the unnamed
// namespace because the macro specialises a Qt template, which cannot be done from inside another
// namespace.
Q_DECLARE_METATYPE(Azione)

namespace {
// Types as a keyboard would, accented letters included.
void digita(QWidget *w, const QString &testo)
{
    // One key at a time, so the dialog sees each intermediate text as it would with a real user;
    // an empty text sends nothing.
    for (const QChar c : testo) {
        if (c.unicode() < 0x80) {
            // This overload takes a single char. The typographic apostrophe, U+2019, has no
            // Latin-1 form and toLatin1() would give 0, so it and "è" go through the other branch.
            QTest::keyClick(w, c.toLatin1());
        } else {
            // The edit box inserts the text carried by the event, so the key code can stay
            // unknown.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}
}

class TestSelezioneSemplice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cerca_data();
    void cerca();
    void scelta_data();
    void scelta();
    void elencoVuotoRifiutato();
    void ricercaSenzaRisultati();
    void colonneETitoli();
    void nomiComeIdentificatori_data();
    void nomiComeIdentificatori();

private:
    void prepara(TfrmSelezioneSemplice &dlg);
    static QStringList descrizioni(const TfrmSelezioneSemplice &dlg);

    // The environment must outlive m_dati, whose connections are opened inside it; cleanup()
    // releases them in that order.
    std::unique_ptr<AmbienteTest> m_amb;
    TfrmDatiStile *m_dati = nullptr;
};

// Runs before each data row too, so no row sees what an earlier one left in the archive.
void TestSelezioneSemplice::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));

    QSqlQuery q(m_dati->cnCartellaClinica());
    // "50% Sconti" and "500 Sconti", "Ditta_Uno" and "DittaXUno" differ just where SQL's LIKE has
    // a wildcard: a search that failed to escape % or _ would find both of a pair. The amounts are
    // in ten-thousandths, so 450000 is 45.00.
    const char *istruzioni[] = {
        "INSERT INTO Aziende (IDAzienda, RagioneSociale) VALUES (1, 'Èlite Servizi'), (2, 'Edilizia Rossi'),"
        " (3, 'D''Amico & C.'), (4, '50% Sconti'), (5, '500 Sconti'), (6, 'Ditta_Uno'), (7, 'DittaXUno'),"
        " (8, 'Zeta \"Virgolette\" Srl')",
        "INSERT INTO \"Voci Personali\" VALUES (1, 'Visita', 450000), (2, 'Spirometria', 0), (3, 'Audiometria', 255000)",
    };
    for (const char *s : istruzioni)
        QVERIFY2(q.exec(QString::fromUtf8(s)), qPrintable(q.lastError().text()));
}

void TestSelezioneSemplice::cleanup()
{
    // Reverse order of init(): the connections go before the environment. The pointer is cleared
    // so that it never dangles between two tests.
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
}

// The company pick of the patient registry.
void TestSelezioneSemplice::prepara(TfrmSelezioneSemplice &dlg)
{
    // Sets just what is common to the tests; ID, Filtro and the like are set by the caller
    // afterwards, before ImpostaCaratteristiche().
    dlg.Connessione = m_dati->cnCartellaClinica();
    dlg.Tabella = QStringLiteral("[Aziende]");
    dlg.CampoID = QStringLiteral("IDAzienda");
    dlg.CampoDescrizione = QStringLiteral("RagioneSociale");
    dlg.TitoloColonna = QStringLiteral("Azienda");
    dlg.resize(350, dlg.height());
}

// Reads the descriptions from the model behind the grid, in the order shown, so that comparing the
// result checks both which rows there are and their order.
QStringList TestSelezioneSemplice::descrizioni(const TfrmSelezioneSemplice &dlg)
{
    QStringList r;
    const QAbstractItemModel *m = dlg.BandedTable->model();
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, TfrmSelezioneSemplice::BandedTableDescrizione).data().toString();
    return r;
}

void TestSelezioneSemplice::cerca_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("attese");

    // The order is not that of the character codes: by code "È" would come after "Zeta", and
    // "DittaXUno" before "Ditta_Uno", since X is 0x58 and _ is 0x5F.
    QTest::newRow("vuoto: tutte, in ordine italiano")
        << "" << "" << QStringList{"50% Sconti", "500 Sconti", "D'Amico & C.", "Ditta_Uno", "DittaXUno",
                                   "Edilizia Rossi", "Èlite Servizi", "Zeta \"Virgolette\" Srl"};
    QTest::newRow("accento minuscolo trova la maiuscola") << "èl" << "" << QStringList{"Èlite Servizi"};
    // The plain letter finds the accented one too, and "Edilizia" comes first because d precedes
    // l.
    QTest::newRow("senza accento") << "E" << "" << QStringList{"Edilizia Rossi", "Èlite Servizi"};
    // "Edilizia Rossi" contains the word but does not begin with it.
    QTest::newRow("solo all'inizio") << "rossi" << "" << QStringList{};
    // The blanks are ignored by the search, yet they stay in the box: cerca() compares its text
    // with what was typed.
    QTest::newRow("spazi ai lati") << "  edil " << "" << QStringList{"Edilizia Rossi"};
    QTest::newRow("apostrofo") << "d'amico" << "" << QStringList{"D'Amico & C."};
    QTest::newRow("apostrofo tipografico") << "D’A" << "" << QStringList{"D'Amico & C."};
    QTest::newRow("percento letterale") << "50%" << "" << QStringList{"50% Sconti"};
    // As a wildcard it would bring back all eight rows; no name begins with a percent sign.
    QTest::newRow("percento da solo") << "%" << "" << QStringList{};
    QTest::newRow("trattino basso letterale") << "ditta_" << "" << QStringList{"Ditta_Uno"};
    QTest::newRow("virgolette") << "zeta \"v" << "" << QStringList{"Zeta \"Virgolette\" Srl"};
    QTest::newRow("barra rovescia") << "\\" << "" << QStringList{};
    // The filter is added to the search: "e" alone finds companies 2 and 1, and the condition
    // takes away 2.
    QTest::newRow("con filtro") << "e" << "IDAzienda <> 2" << QStringList{"Èlite Servizi"};
    // Unlike the typed text, Filtro is an SQL condition, so its % keeps its meaning as a wildcard.
    QTest::newRow("filtro con testo") << "" << "RagioneSociale LIKE 'dit%'" << QStringList{"Ditta_Uno", "DittaXUno"};
}

void TestSelezioneSemplice::cerca()
{
    QFETCH(QString, digitato);
    QFETCH(QString, filtro);
    QFETCH(QStringList, attese);
    MessaggiScriptati messaggi;
    TfrmSelezioneSemplice dlg;
    prepara(dlg);
    dlg.Filtro = filtro;
    dlg.ImpostaCaratteristiche();
    dlg.show();
    digita(dlg.txtCerca, digitato);
    QCOMPARE(dlg.txtCerca->text(), digitato);
    // Compared with no wait: the rows must be up to date as soon as the last key has been handled.
    QCOMPARE(descrizioni(dlg), attese);
    QCOMPARE(messaggi.testi(), QStringList());
    // A busy cursor set for the query must have been taken off again, also when nothing is found.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The first row found is the current one, ready for Enter.
    QCOMPARE(dlg.BandedTable->currentIndex().row(), attese.isEmpty() ? -1 : 0);
}

void TestSelezioneSemplice::ricercaSenzaRisultati()
{
    // A search that finds nothing says so over the empty grid.
    MessaggiScriptati messaggi;
    TfrmSelezioneSemplice dlg;
    prepara(dlg);
    dlg.ImpostaCaratteristiche();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The label is looked up by object name among the grid's children, as the dialog is not asked
    // for it directly.
    auto *vuoto = dlg.BandedTable->findChild<QLabel *>(QStringLiteral("lblNessunElemento"));
    QVERIFY(vuoto);
    QVERIFY(!vuoto->isVisible());
    digita(dlg.txtCerca, QStringLiteral("zzz"));
    QVERIFY(descrizioni(dlg).isEmpty());
    // Polled, since the label may follow the change of rows by a turn of the event loop.
    QTRY_VERIFY(vuoto->isVisible());
    QCOMPARE(vuoto->text(), QStringLiteral("Nessun elemento da visualizzare"));
    // Three times, one for each z: the box is empty again and the rows come back.
    QTest::keyClick(dlg.txtCerca, Qt::Key_Backspace);
    QTest::keyClick(dlg.txtCerca, Qt::Key_Backspace);
    QTest::keyClick(dlg.txtCerca, Qt::Key_Backspace);
    QVERIFY(!descrizioni(dlg).isEmpty());
    QTRY_VERIFY(!vuoto->isVisible());
}

// A row gives the ID the caller passes in, what is typed, the Down presses, the row that must then
// be current, the closing action and the three results: confirmed, ID and description.
void TestSelezioneSemplice::scelta_data()
{
    QTest::addColumn<int>("idIniziale");
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<int>("giu");            // Down presses in the search box
    QTest::addColumn<QString>("corrente");       // the current row before the action
    QTest::addColumn<Azione>("azione");
    QTest::addColumn<bool>("confermato");
    QTest::addColumn<int>("idFinale");
    QTest::addColumn<QString>("descrizione");

    QTest::newRow("invio sulla prima") << 0 << "ed" << 0 << "Edilizia Rossi" << Azione::Invio << true << 2 << "Edilizia Rossi";
    // "dit" leaves Ditta_Uno and DittaXUno; one Down moves to the second, whose ID is 7. The focus
    // stays in the search box meanwhile.
    QTest::newRow("frecce dalla ricerca") << 0 << "dit" << 1 << "DittaXUno" << Azione::Invio << true << 7 << "DittaXUno";
    QTest::newRow("doppio clic") << 0 << "" << 2 << "D'Amico & C." << Azione::DoppioClic << true << 3 << "D'Amico & C.";
    QTest::newRow("preselezione") << 3 << "" << 0 << "D'Amico & C." << Azione::Invio << true << 3 << "D'Amico & C.";
    // Typing drops the preselection: company 3 does not begin with "e", and the first row found,
    // company 2, is the one confirmed.
    QTest::newRow("preselezione poi ricerca") << 3 << "e" << 0 << "Edilizia Rossi" << Azione::Invio << true << 2 << "Edilizia Rossi";
    // After a preselection ID is 0 whatever the user does next.
    QTest::newRow("preselezione, annulla") << 3 << "" << 0 << "D'Amico & C." << Azione::Annulla << false << 0 << "";
    // No company has ID 999, so the first row is current, but the positive ID still counts as a
    // preselection and comes back as 0.
    QTest::newRow("preselezione assente") << 999 << "" << 0 << "50% Sconti" << Azione::Esc << false << 0 << "";
    // An ID that is not positive asks for no preselection, so cancelling leaves it as it was, at
    // -4.
    QTest::newRow("annulla senza preselezione") << -4 << "" << 0 << "50% Sconti" << Azione::Annulla << false << -4 << "";
    QTest::newRow("esc") << 0 << "ed" << 0 << "Edilizia Rossi" << Azione::Esc << false << 0 << "";
    QTest::newRow("chiusura della finestra") << 0 << "" << 0 << "50% Sconti" << Azione::Chiudi << false << 0 << "";
}

void TestSelezioneSemplice::scelta()
{
    QFETCH(int, idIniziale);
    QFETCH(QString, digitato);
    QFETCH(int, giu);
    QFETCH(QString, corrente);
    QFETCH(Azione, azione);
    QFETCH(bool, confermato);
    QFETCH(int, idFinale);
    QFETCH(QString, descrizione);

    MessaggiScriptati messaggi;
    TfrmSelezioneSemplice dlg;
    prepara(dlg);
    dlg.ID = idIniziale;
    // Starts as the opposite of the expected value, so that the check passes only if the dialog
    // writes it, on confirming and on cancelling alike.
    dlg.Confermato = !confermato;
    dlg.ImpostaCaratteristiche();
    QString correnteVista;
    // Handed over before exec(), which does not return until the dialog is closed from in here.
    QuandoModale([&](QWidget *w) {
        QCOMPARE(w, &dlg);
        QCOMPARE(QApplication::focusWidget(), dlg.txtCerca);
        // A preselection has already put ID to 0 by the time the user can act; that is why
        // cancelling returns 0.
        QVERIFY(idIniziale > 0 ? dlg.ID == 0 : dlg.ID == idIniziale);
        digita(dlg.txtCerca, digitato);
        for (int i = 0; i < giu; ++i)
            QTest::keyClick(dlg.txtCerca, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), dlg.txtCerca);
        correnteVista = dlg.BandedTable->currentIndex().data().toString();
        switch (azione) {
        case Azione::Invio:
            QTest::keyClick(dlg.txtCerca, Qt::Key_Return);
            break;
        case Azione::DoppioClic: {
            // The rectangle is in viewport coordinates, so the clicks go to the viewport and not
            // to the grid itself.
            const QRect r = dlg.BandedTable->visualRect(dlg.BandedTable->currentIndex());
            // What the system delivers for a double click: a click, then the double click.
            QTest::mouseClick(dlg.BandedTable->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(dlg.BandedTable->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        case Azione::Annulla:
            QTest::mouseClick(dlg.btAnnulla, Qt::LeftButton);
            break;
        case Azione::Esc:
            QTest::keyClick(dlg.txtCerca, Qt::Key_Escape);
            break;
        case Azione::Chiudi:
            dlg.close();
            break;
        }
    });
    const int esito = dlg.exec();
    // Also shows that the callback ran to this point: otherwise the text would still be empty.
    QCOMPARE(correnteVista, corrente);
    QCOMPARE(esito, confermato ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(dlg.Confermato, confermato);
    QCOMPARE(dlg.ID, idFinale);
    QCOMPARE(dlg.Descrizione, descrizione);
    QCOMPARE(messaggi.testi(), QStringList());
}

// Confirming with no row to confirm must warn and keep the dialog open, from the keyboard and from
// the button.
void TestSelezioneSemplice::elencoVuotoRifiutato()
{
    MessaggiScriptati messaggi;
    TfrmSelezioneSemplice dlg;
    prepara(dlg);
    dlg.ImpostaCaratteristiche();
    bool apertaDopoInvio = false;
    QuandoModale([&](QWidget *) {
        digita(dlg.txtCerca, QStringLiteral("nessuna azienda"));
        QCOMPARE(dlg.righe(), 0);
        QTest::keyClick(dlg.txtCerca, Qt::Key_Return);
        QTest::mouseClick(dlg.btSeleziona, Qt::LeftButton);
        // Noted here, after two refusals, and checked once exec() has returned.
        apertaDopoInvio = dlg.isVisible();
        // Emptying the search brings the rows back and one can be chosen.
        dlg.txtCerca->clear();
        // The cleared search makes the first row current again, "50% Sconti", so this Enter is
        // accepted with ID 4.
        QTest::keyClick(dlg.txtCerca, Qt::Key_Return);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(apertaDopoInvio);
    // One warning for Enter and one for the button; the last Enter, on a real row, adds none.
    QCOMPARE(messaggi.testi(), (QStringList{"Nessune esenzione selezionata", "Nessune esenzione selezionata"}));
    QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbOK));
    QCOMPARE(dlg.ID, 4);
    QCOMPARE(dlg.Descrizione, QStringLiteral("50% Sconti"));
}

void TestSelezioneSemplice::colonneETitoli()
{
    // The invoice line's pick: a table name with a blank and a second column.
    TfrmSelezioneSemplice dlg;
    // The defaults, read before any field is set.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Seleziona"));
    QCOMPARE(dlg.btSeleziona->text(), QStringLiteral("Seleziona"));
    QCOMPARE(dlg.btAnnulla->text(), QStringLiteral("Annulla"));
    QVERIFY(dlg.Filtro.isEmpty() && dlg.CampoAltro.isEmpty());
    dlg.Connessione = m_dati->cnCartellaClinica();
    dlg.Tabella = QStringLiteral("[Voci Personali]");
    dlg.CampoID = QStringLiteral("IDVocePersonale");
    dlg.CampoDescrizione = QStringLiteral("Descrizione");
    dlg.TitoloColonna = QStringLiteral("Prestazione");
    dlg.Titolo = QStringLiteral("Selezione prestazione");
    dlg.CampoAltro = QStringLiteral("Tariffa");
    dlg.TitoloColonnaAltro = QStringLiteral("Tariffa");
    dlg.Filtro = QStringLiteral("Tariffa > 0");
    // From ten-thousandths to two decimals: 255000 becomes "25.50". The dialog shows the text the
    // caller's function returns.
    dlg.FormatoAltro = [](const QVariant &v) { return QString::number(v.toLongLong() / 10000.0, 'f', 2); };
    dlg.ImpostaCaratteristiche();
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Selezione prestazione"));
    const QAbstractItemModel *m = dlg.BandedTable->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Prestazione"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tariffa"));
    QVERIFY(!dlg.BandedTable->isColumnHidden(TfrmSelezioneSemplice::BandedTableAltro));
    // "Spirometria" has a tariff of 0 and is filtered out; the other two come by description, not
    // by ID.
    QCOMPARE(descrizioni(dlg), (QStringList{"Audiometria", "Visita"}));
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("25.50"));
    QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("45.00"));
    // The order and the columns are the dialog's own, and the user can neither re-sort, move nor
    // edit them.
    QVERIFY(!dlg.BandedTable->isSortingEnabled());
    QVERIFY(!dlg.BandedTable->horizontalHeader()->sectionsMovable());
    QCOMPARE(dlg.BandedTable->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(dlg.BandedTable->selectionBehavior(), QAbstractItemView::SelectRows);

    // A caller that sets no caption and no second column.
    TfrmSelezioneSemplice senza;
    prepara(senza);
    senza.ImpostaCaratteristiche();
    // prepara() sets no Titolo, and the empty one replaces the default "Seleziona".
    QCOMPARE(senza.windowTitle(), QString());
    QVERIFY(senza.BandedTable->isColumnHidden(TfrmSelezioneSemplice::BandedTableAltro));
}

// Names may come in square brackets, in double quotes or bare, and with the schema in front; the
// last two rows name no existing table and must give an error.
void TestSelezioneSemplice::nomiComeIdentificatori_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<int>("righe");
    QTest::addColumn<bool>("errore");
    QTest::newRow("parentesi quadre") << "[Voci Personali]" << "Descrizione" << 3 << false;
    QTest::newRow("virgolette") << "\"Voci Personali\"" << "[Descrizione]" << 3 << false;
    QTest::newRow("schema allegato") << "Standards.Regioni" << "Regione" << 20 << false;
    // The whole text is taken as one table name, semicolons included, and no such table exists.
    QTest::newRow("istruzione nel nome della tabella") << "Aziende; DROP TABLE Aziende; --" << "RagioneSociale" << 0 << true;
    QTest::newRow("tabella inesistente") << "[Dipendenti]" << "RagioneSociale" << 0 << true;
}

void TestSelezioneSemplice::nomiComeIdentificatori()
{
    // Whatever a caller passes can only name a table or a field: anything
    // else fails as a wrong name, and the failure is reported.
    QFETCH(QString, tabella);
    QFETCH(QString, descrizione);
    QFETCH(int, righe);
    QFETCH(bool, errore);
    MessaggiScriptati messaggi;
    TfrmSelezioneSemplice dlg;
    prepara(dlg);
    dlg.Tabella = tabella;
    dlg.CampoDescrizione = descrizione;
    // The key field must belong to the table under test, or the query would fail for a reason the
    // row is not about.
    dlg.CampoID = tabella.contains(QStringLiteral("Voci")) ? QStringLiteral("IDVocePersonale")
                : tabella.contains(QStringLiteral("Regioni")) ? QStringLiteral("IDRegione") : QStringLiteral("IDAzienda");
    dlg.ImpostaCaratteristiche();
    dlg.show();
    QCOMPARE(dlg.righe(), righe);
    // One message for a failure, not one for each step that could notice it.
    QCOMPARE(messaggi.mostrati().size(), errore ? 1 : 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (errore) {
        QVERIFY(messaggi.testi().first().startsWith(QStringLiteral("Impossibile leggere l'elenco")));
        QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    }
    // The eight seeded companies are still there, so nothing in the table name was run as a
    // statement.
    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Aziende")) && q.next());
    QCOMPARE(q.value(0).toInt(), 8);
}

QTEST_MAIN(TestSelezioneSemplice)
#include "tst_selezionesemplice.moc"
