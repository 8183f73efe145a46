/*
 * Drives the remote history list and its modal editor with simulated clicks and keys, then checks
 * the list's model, the messages shown and the rows in the archive. A typical test inserts rows
 * with SQL, opens the list with apri(), hands QuandoModale a lambda that works the editor, and
 * clicks the button that opens it. The lambda must be registered before that click, since the
 * values it captures are read as soon as the click returns. Confirming the editor changes just the
 * list; the archive is written when the list itself is confirmed. Answers to questions are queued
 * in m_msg before the action that asks them.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Apertura.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiRemota.h"
#include "record/anamnesi/FrmModificaAnamnesiRemota.h"
#include "AltraPostazione.h"
#include "AmbienteAnamnesi.h"
#include "DialoghiModali.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The members below are shared by the tests, so init() and cleanup() have
// to bring them back to a known state around each run.
class TestAnamnesiRemota : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what an earlier one stored.
    void init();
    void cleanup();
    void etaInsorgenza_data();
    void etaInsorgenza();
    void filtroEColori();
    void codiceScelto();
    void codiceDigitatoRipristinato();
    void codiceNonValido_data();
    void codiceNonValido();
    void clicDopoAvvisoCodice();
    void anniEMesi();
    void dataNonValida();
    void editorChiusoConEsc_data();
    void editorChiusoConEsc();
    void flagRicovero_data();
    void flagRicovero();
    void comune();
    void nota();
    void domandaDiChiusura_data();
    void domandaDiChiusura();
    void confermaInUnaTransazione();
    void modificataAltroveTieneIlPaziente();
    void elencoStatiAggiornato();
    void dallAlbero_data();
    void dallAlbero();

private:
    // Reads one value back from the archive. Several checks join columns with '|' in the SQL so
    // that a whole row can be compared as one string.
    QVariant valore(const QString &sql) { return m_arch.valoreSeEsiste(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    int idCodice(const QString &codice);
    TfrmAnamnesiRemota *apri();
    void clicca(QWidget *dialogo, const char *pulsante);
    static QStringList colonna(const TfrmAnamnesiRemota *f, int colonna);

    AmbienteAnamnesi m_arch;
    // Borrowed from m_arch, not owned: set in init() once the archive is open and dropped in
    // cleanup().
    MessaggiScriptati *m_msg = nullptr;
};

void TestAnamnesiRemota::init()
{
    QString errore;
    // A failure here ends init(), and Qt Test then skips the test function; the text in errore
    // says why the archive did not open.
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    // The tests write 1 and 2 as patient ids, so they count on these two rows being the first in
    // the table, in this order.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES "
           "('Mario', 'Rossi', 1, '1980-05-20', 1), ('Anna', 'Bianchi', 0, '1990-01-01', 1)");
    // The list shows the problems of the current patient, so this has to be set before a test
    // calls apri().
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(900, 700);
}

void TestAnamnesiRemota::cleanup()
{
    // Dropped before the archive that supplied it is closed.
    m_msg = nullptr;
    m_arch.chiudi();
    // dallAlbero() points this global at a window that lives only as long as that test, and leaves
    // the user type on doctor. Both are put back so that the next test does not inherit them.
    frmPrincipale = nullptr;
    TipoUtenteCorrente = tuAmministratore;
}

// Turns a code such as "250.00" into the id stored in Codice_CIM. It gives 0 when the query fails
// or no row matches, which is why a test that must find a code compares against the result and not
// just for equality of text.
int TestAnamnesiRemota::idCodice(const QString &codice)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Rows with either level at zero or null are left out, even if they carry the same code.
    q.prepare("SELECT ID FROM PatologieCIM WHERE Cod_CIM = ? AND Liv1 > 0 AND Liv2 > 0");
    q.addBindValue(codice);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Opens the list inside the test's MDI area, for the current patient. The form deletes itself once
// closed, so after a confirm that closes it the pointer must not be used: tests read the archive
// instead, call apri() again, or watch the subwindow through a QPointer.
TfrmAnamnesiRemota *TestAnamnesiRemota::apri()
{
    auto *f = new TfrmAnamnesiRemota;
    f->setAttribute(Qt::WA_DeleteOnClose);
    return m_arch.ospita(f);
}

// Finds the button by its object name, so renaming a button in the editor means changing the name
// passed here too.
void TestAnamnesiRemota::clicca(QWidget *dialogo, const char *pulsante)
{
    QTest::mouseClick(dialogo->findChild<QPushButton *>(pulsante), Qt::LeftButton);
}

// Collects the display text of one column in model order. Comparing the whole list therefore
// checks the number of rows and their order along with the text.
QStringList TestAnamnesiRemota::colonna(const TfrmAnamnesiRemota *f, int colonna)
{
    QStringList testi;
    for (int r = 0; r < f->Modello->rowCount(); ++r)
        testi << f->Modello->index(r, colonna).data().toString();
    return testi;
}

// Ages are strings because they are pasted into the SQL as they stand: "NULL" becomes a real null,
// not a text. The expected texts set the rule: a part that is zero or null is left out, " e "
// appears when both are present, and one year still reads "1 Anni".
void TestAnamnesiRemota::etaInsorgenza_data()
{
    QTest::addColumn<QString>("anni");
    QTest::addColumn<QString>("mesi");
    QTest::addColumn<QString>("testo");
    QTest::newRow("un anno") << "1" << "0" << "1 Anni";
    QTest::newRow("solo mesi") << "0" << "5" << "5 Mesi";
    QTest::newRow("anni e mesi") << "2" << "3" << "2 Anni e 3 Mesi";
    QTest::newRow("nessuno") << "0" << "0" << "";
    QTest::newRow("vuoti") << "NULL" << "NULL" << "";
    QTest::newRow("anni, mesi vuoti") << "40" << "NULL" << "40 Anni";
}

void TestAnamnesiRemota::etaInsorgenza()
{
    QFETCH(QString, anni);
    QFETCH(QString, mesi);
    QFETCH(QString, testo);
    // The first arg() fills %1 with the code's id, and the second fills %2 and %3 together. For
    // "2" and "3" the row gets 2 years and 3 months, and must read "2 Anni e 3 Mesi".
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, Eta_insorgenza_AA, Eta_insorgenza_MM, IDStato)"
                   " VALUES (1, %1, %2, %3, 1)").arg(idCodice("250.00")).arg(anni, mesi));
    TfrmAnamnesiRemota *f = apri();
    QCOMPARE(colonna(f, TModelloAnamnesiRemota::ColEtaInsorgenza), QStringList{testo});
}

// Checks headers, texts, colours and the three state boxes. The onset ages 1 to 5 act as labels,
// so a row can be recognised whatever position the filter gives it.
void TestAnamnesiRemota::filtroEColori()
{
    const int codice = idCodice("250.00");
    // A state none of the boxes names (4) shows only until a box is touched.
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato, Eta_insorgenza_AA) VALUES"
                   " (1, %1, 1, 1), (1, %1, 2, 2), (1, %1, 3, 3), (1, %1, 4, 4), (2, %1, 2, 5)").arg(codice));
    // The row aged 5 belongs to patient 2. Its absence from the lists below shows that the window
    // loads the current patient alone.
    TfrmAnamnesiRemota *f = apri();
    QCOMPARE(f->windowTitle(), QStringLiteral("Anamnesi patologica remota"));
    QCOMPARE(f->property("contestoAiuto").toInt(), 11);
    QCOMPARE(f->Modello->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Problema"));
    QCOMPARE(f->Modello->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Età insorgenza"));
    QCOMPARE(f->Modello->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ricovero"));
    QCOMPARE(f->Modello->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Stato"));
    // The boxes all start checked, yet no filter is applied until one is clicked; that is why the
    // row in state 4 is in the first list.
    QVERIFY(f->chkAttivo->isChecked() && f->chkRisolto->isChecked() && f->chkCronico->isChecked());
    QCOMPARE(colonna(f, 1), (QStringList{"1 Anni", "2 Anni", "3 Anni", "4 Anni"}));
    // State 4 has no entry in the table of states, so its text is empty.
    QCOMPARE(colonna(f, 3), (QStringList{"Risolto", "Attivo", "Cronico", ""}));
    QCOMPARE(colonna(f, 0).first(),
             " (250.00) " + valore(QString("SELECT Descrizione FROM PatologieCIM WHERE ID = %1").arg(codice)).toString());
    // The colour follows the state and covers the whole row: black for 1, red for 2, blue for 3,
    // and black again for the unnamed 4.
    const QColor colori[] = {Qt::black, Qt::red, Qt::blue, Qt::black};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            QCOMPARE(f->Modello->index(r, c).data(Qt::ForegroundRole).value<QColor>(), colori[r]);

    // The third row selected stays selected through the filter.
    SelezionaRiga(f->grAnamnesi, 2);
    // Hiding "Risolto" drops the row aged 1, and the first use of a box also drops the row in
    // state 4, leaving 2 and 3.
    QTest::mouseClick(f->chkRisolto, Qt::LeftButton);
    QCOMPARE(colonna(f, 1), (QStringList{"2 Anni", "3 Anni"}));
    // The selected problem moves from row 2 to row 1 when the filter is applied, so it is checked
    // by its age and not by its row number.
    QCOMPARE(f->Modello->index(f->grAnamnesi->currentIndex().row(), 1).data().toString(), QStringLiteral("3 Anni"));
    QTest::mouseClick(f->chkAttivo, Qt::LeftButton);
    QTest::mouseClick(f->chkCronico, Qt::LeftButton);
    // With no box checked the list is empty; the filter does not fall back to showing everything.
    QCOMPARE(f->Modello->rowCount(), 0);
    QTest::mouseClick(f->chkRisolto, Qt::LeftButton);
    QCOMPARE(colonna(f, 1), QStringList{"1 Anni"});
    // Filtering and selecting change the view alone, so closing would have nothing to save.
    QVERIFY(!f->Modificato());
}

// Follows a new problem from the code button to the archive, with a stand-alone selector in place
// of the real choice window.
void TestAnamnesiRemota::codiceScelto()
{
    const int id = idCodice("401.9");
    int preselezionato = -1;
    // The selector's first argument works both ways: it arrives with the id already in the field
    // and leaves with the chosen one. Returning true accepts the choice.
    RegistraSelettorePatologiaCIM([&](int &scelto, QString &codice, QString &descrizione) {
        // Saved before scelto is overwritten on the next line.
        preselezionato = scelto;
        scelto = id;
        codice = "401.9";
        descrizione = "Ipertensione essenziale non specificata";
        return true;
    });
    TfrmAnamnesiRemota *f = apri();
    QString titolo, testo;
    int aiuto = 0;
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        aiuto = d->property("contestoAiuto").toInt();
        QTest::mouseClick(d->findChild<QToolButton *>("btCodiceCIM"), Qt::LeftButton);
        testo = d->findChild<QLineEdit *>("BECodiceCIM")->text();
        clicca(d, "btConferma");
    });
    QTest::mouseClick(f->SBNew, Qt::LeftButton);
    QCOMPARE(titolo, QStringLiteral("Dati del problema"));
    QCOMPARE(aiuto, 11);
    // A new problem has no code yet, so the selector is opened with id 0.
    QCOMPARE(preselezionato, 0);
    QCOMPARE(testo, QStringLiteral("(401.9) Ipertensione essenziale non specificata"));
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(f->Modello->rowCount(), 1);
    // Nobody chose a state in the editor, so this is the default: state 1, "Risolto".
    QCOMPARE(colonna(f, 3), QStringList{"Risolto"});
    // Nothing in the archive before the list is confirmed.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), 0);
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    // In SQL, joining a null with || makes the whole result null, so the age goes through
    // COALESCE. The '-' at the end shows that an age left empty is stored as null and not as zero.
    QCOMPARE(valore("SELECT IDPaziente || '|' || Codice_CIM || '|' || IDStato || '|' || Flag_Ricovero || '|'"
                    " || COALESCE(Eta_insorgenza_AA, '-') FROM AnamnesiRemota").toString(),
             QString("1|%1|1|0|-").arg(id));
}

// A code typed over the one chosen is looked up as the problems window
// does: leaving the field shows it with its description, and it is the one
// stored.
void TestAnamnesiRemota::codiceDigitatoRipristinato()
{
    const int diabete = idCodice("250.00");
    // State 3 is not the default, so finding it again at the end shows that the edit kept the
    // fields it did not touch.
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato) VALUES (1, %1, 3)").arg(diabete));
    const QString descrizione = valore(QString("SELECT Descrizione FROM PatologieCIM WHERE ID = %1").arg(diabete)).toString();
    const int ipertensione = idCodice("401.9");
    TfrmAnamnesiRemota *f = apri();
    QString prima, dopo;
    QuandoModale([&](QWidget *d) {
        auto *codice = d->findChild<QLineEdit *>("BECodiceCIM");
        prima = codice->text();
        // Selects the code together with its description, so that typing replaces the lot and does
        // not add to it.
        codice->selectAll();
        QTest::keyClicks(codice, "401.9");
        // Moving the focus is what makes the field look up the code, so its text is read straight
        // after.
        d->findChild<QLineEdit *>("edAnni")->setFocus(Qt::TabFocusReason);
        dopo = codice->text();
        QTest::keyClicks(d->findChild<QLineEdit *>("edAnni"), "7");
        clicca(d, "btConferma");
    });
    // No row is selected by hand: the list opens with a current row, and the editor works on that
    // one.
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    QCOMPARE(prima, "(250.00) " + descrizione);
    QCOMPARE(dopo, QStringLiteral("(401.9) Ipertensione essenziale non specificata"));
    QVERIFY(m_msg->testi().isEmpty());
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(valore("SELECT Codice_CIM || '|' || Eta_insorgenza_AA || '|' || IDStato FROM AnamnesiRemota").toString(),
             QString("%1|7|3").arg(ipertensione));
}

// Blanks around the code and lower case are accepted, so " v70.0 " is stored as V70.0. A code has
// to be in the list as well as look like one: "466.0" is refused just as "abc" is.
void TestAnamnesiRemota::codiceNonValido_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("codice");  // empty: refused
    QTest::newRow("nell'elenco") << "389.10" << "389.10";
    QTest::newRow("minuscole e spazi") << " v70.0 " << "V70.0";
    QTest::newRow("non nell'elenco fornito") << "466.0" << "";
    QTest::newRow("non un codice") << "abc" << "";
    QTest::newRow("vuoto") << "" << "";
}

void TestAnamnesiRemota::codiceNonValido()
{
    QFETCH(QString, digitato);
    QFETCH(QString, codice);
    TfrmAnamnesiRemota *f = apri();
    bool aperto = false, vuoto = false, fuoco = false;
    // What happens after Conferma is recorded inside the lambda, because the editor is gone by the
    // time the outer click returns.
    QuandoModale([&](QWidget *d) {
        auto *campo = d->findChild<QLineEdit *>("BECodiceCIM");
        QTest::keyClicks(campo, digitato);
        clicca(d, "btConferma");
        aperto = d->isVisible();
        vuoto = campo->text().isEmpty();
        fuoco = campo->hasFocus();
        // A refused editor is still open and has to be closed here, or the click that opened it
        // would not return.
        if (aperto)
            clicca(d, "btAnnulla");
    });
    QTest::mouseClick(f->SBNew, Qt::LeftButton);
    // Accepted codes finish here: the editor closed without a message and the code's id reached
    // the archive.
    if (!codice.isEmpty()) {
        QVERIFY(!aperto);
        QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('|')));
        QCOMPARE(f->Modello->rowCount(), 1);
        QTest::mouseClick(f->btConferma, Qt::LeftButton);
        QCOMPARE(valore("SELECT Codice_CIM FROM AnamnesiRemota").toInt(), idCodice(codice));
        return;
    }
    QVERIFY(aperto);
    QVERIFY(vuoto);
    QVERIFY(fuoco);
    // One warning in all: leaving the field and pressing Conferma do not each show their own.
    QCOMPARE(m_msg->testi().size(), 1);
    const QString testo = m_msg->testi().first();
    // The first line is the same for every refusal; the advice, when there is any, follows on
    // later lines.
    QCOMPARE(testo.section('\n', 0, 0), QStringLiteral("Il codice CIM inserito non è valido!"));
    // The shipped list is partial: a typed code may be missing from it, and
    // the user is told where the tool that completes it is. An empty field
    // is no such code.
    if (digitato.isEmpty())
        QCOMPARE(testo, QStringLiteral("Il codice CIM inserito non è valido!"));
    else
        QVERIFY2(testo.contains(QStringLiteral("elenco ICD-9-CM parziale"))
                     && testo.contains(QStringLiteral("\"carica_icd9cm\", nella cartella del programma (%1)")
                                           .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))),
                 qPrintable(testo));
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    // Annulla left nothing behind.
    QCOMPARE(f->Modello->rowCount(), 0);
    QVERIFY(!f->Modificato());
}

namespace {
// The user's own input, through the window as the window system hands it
// over: a button held while something else would open, keys to whatever
// has the focus.
void clicInFinestra(QWidget *w, bool premi, bool lascia)
{
    // Events sent to the window handle need window coordinates, so a point 3 pixels inside the
    // left edge, halfway down the field, is mapped from the widget. Qt then works out which widget
    // is hit and moves the focus itself.
    const QPoint punto = w->mapTo(w->window(), QPoint(3, w->height() / 2));
    // Press and release are separate so that a test can look at the state while the button is
    // down: (true, false) holds it, (false, true) lets it go, and (true, true) is a full click.
    if (premi)
        QTest::mousePress(w->window()->windowHandle(), Qt::LeftButton, {}, punto);
    if (lascia)
        QTest::mouseRelease(w->window()->windowHandle(), Qt::LeftButton, {}, punto);
    // Delivers what the click put off by posting it, so the caller can check the result at once.
    QCoreApplication::sendPostedEvents();
}
void tastiInFinestra(QWidget *finestra, const QString &testo)
{
    // Goes through toLatin1(), which gives 0 for a character outside Latin-1, so the texts passed
    // in must stay within that set.
    for (const QChar c : testo)
        QTest::keyClick(finestra->windowHandle(), c.toLatin1());
}
} // namespace

// A refused code's warning waits for the click that left the field, and
// the next click and the typing after it reach their fields: the field the
// warning emptied is not checked again on leaving.
void TestAnamnesiRemota::clicDopoAvvisoCodice()
{
    TfrmAnamnesiRemota *f = apri();
    QuandoModale([&](QWidget *d) {
        auto *codice = d->findChild<QLineEdit *>("BECodiceCIM");
        auto *ingresso = d->findChild<QLineEdit *>("edDataIngresso");
        auto *cognome = d->findChild<QLineEdit *>("edCognome");
        // The keys go to the window and not to a widget, so the code field must already have the
        // focus when the editor opens.
        QVERIFY(codice->hasFocus());
        tastiInFinestra(d, QStringLiteral("466.0"));
        // The press alone takes the focus from the code field. No message may appear while the
        // button is down, or it would swallow the release.
        clicInFinestra(cognome, true, false);
        QVERIFY(m_msg->testi().isEmpty());
        clicInFinestra(cognome, false, true);
        QCOMPARE(m_msg->testi().size(), 1);
        QVERIFY(m_msg->testi().first().contains(QStringLiteral("elenco ICD-9-CM parziale")));
        // After the warning the focus is back on the emptied code field, not on the surname that
        // was clicked.
        QVERIFY(codice->hasFocus());
        QVERIFY(codice->text().isEmpty());

        clicInFinestra(cognome, true, true);
        QVERIFY(cognome->hasFocus());
        tastiInFinestra(d, QStringLiteral("Neri"));
        QCOMPARE(cognome->text(), QStringLiteral("Neri"));
        clicInFinestra(ingresso, true, true);
        QVERIFY(ingresso->hasFocus());
        // Just the digits are typed; the field puts in the slashes, giving 03/04/2019.
        tastiInFinestra(d, QStringLiteral("03042019"));
        QCOMPARE(ingresso->text(), QStringLiteral("03/04/2019"));
        // Leaving a date the window checks says nothing of the empty code.
        clicInFinestra(cognome, true, true);
        QVERIFY(cognome->hasFocus());
        QCOMPARE(m_msg->testi().size(), 1);
        // The code is still required.
        clicca(d, "btConferma");
        QVERIFY(d->isVisible());
        QCOMPARE(m_msg->testi().size(), 2);
        // The field is empty by now, so the message is the short one, without the advice about the
        // partial list.
        QCOMPARE(m_msg->testi().last(), QStringLiteral("Il codice CIM inserito non è valido!"));
        clicca(d, "btAnnulla");
    });
    QTest::mouseClick(f->SBNew, Qt::LeftButton);
    QCOMPARE(f->Modello->rowCount(), 0);
}

// Checks the two age fields: what they accept while typing and what happens to the months on
// leaving.
void TestAnamnesiRemota::anniEMesi()
{
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato) VALUES (1, %1, 1)").arg(idCodice("250.00")));
    TfrmAnamnesiRemota *f = apri();
    QString anni, mesiUscendo;
    QuandoModale([&](QWidget *d) {
        auto *edAnni = d->findChild<QLineEdit *>("edAnni");
        auto *edMesi = d->findChild<QLineEdit *>("edMesi");
        // The letter and the blank are dropped as they are typed, so "3x 5" becomes 35.
        QTest::keyClicks(edAnni, "3x 5");
        anni = edAnni->text();
        edMesi->setFocus();
        QTest::keyClicks(edMesi, "15");
        // The upper limit is applied on leaving the field, not while typing: 15 turns into 12
        // here.
        edAnni->setFocus(Qt::TabFocusReason);
        mesiUscendo = edMesi->text();
        clicca(d, "btConferma");
    });
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    QCOMPARE(anni, QStringLiteral("35"));
    QCOMPARE(mesiUscendo, QStringLiteral("12"));
    // Twelve months stay twelve months; they are not carried over into a 36th year.
    QCOMPARE(colonna(f, 1), QStringList{"35 Anni e 12 Mesi"});
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(valore("SELECT Eta_insorgenza_AA || '|' || Eta_insorgenza_MM FROM AnamnesiRemota").toString(), QStringLiteral("35|12"));
}

void TestAnamnesiRemota::dataNonValida()
{
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato) VALUES (1, %1, 1)").arg(idCodice("250.00")));
    TfrmAnamnesiRemota *f = apri();
    bool aperto = false, fuoco = false;
    QuandoModale([&](QWidget *d) {
        auto *data = d->findChild<QLineEdit *>("edDataDimissione");
        data->setFocus();
        // Puts the cursor at the first position, so that the eight digits fill the date from the
        // start.
        data->home(false);
        // 31 February: the digits fit the field, but there is no such day, so the refusal has to
        // come from checking the date itself.
        QTest::keyClicks(data, "31022020");
        clicca(d, "btConferma");
        aperto = d->isVisible();
        fuoco = data->hasFocus();
        clicca(d, "btAnnulla");
    });
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    // Comparing the whole list also shows that the message came up once. The editor stays open
    // with the focus on the wrong date.
    QCOMPARE(m_msg->testi(), QStringList{"La data immessa non è valida, inserire una data valida!"});
    QVERIFY(aperto);
    QVERIFY(fuoco);
    QVERIFY(!f->Modificato());
}

// The answer decides where the edit goes: yes adds the problem to the list, no drops it, and
// cancel leaves the editor open.
void TestAnamnesiRemota::editorChiusoConEsc_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("aperto");
    QTest::addColumn<int>("righe");
    QTest::newRow("Sì") << int(mrYes) << false << 1;
    QTest::newRow("No") << int(mrNo) << false << 0;
    QTest::newRow("Annulla") << int(mrCancel) << true << 0;
}

void TestAnamnesiRemota::editorChiusoConEsc()
{
    QFETCH(int, risposta);
    QFETCH(bool, aperto);
    QFETCH(int, righe);
    const int id = idCodice("401.9");
    RegistraSelettorePatologiaCIM([id](int &scelto, QString &codice, QString &descrizione) {
        scelto = id;
        codice = "401.9";
        descrizione = "Ipertensione essenziale non specificata";
        return true;
    });
    TfrmAnamnesiRemota *f = apri();
    bool rimasto = false;
    QuandoModale([&](QWidget *d) {
        // Choosing a code gives the editor something to lose; that is what makes Esc ask.
        QTest::mouseClick(d->findChild<QToolButton *>("btCodiceCIM"), Qt::LeftButton);
        // Queued before the key, because the question is answered while Esc is still being
        // handled.
        m_msg->accoda(risposta);
        QTest::keyClick(d, Qt::Key_Escape);
        rimasto = d->isVisible();
        // Happens in the cancel row. Closing with Annulla asks nothing, so the list of messages
        // checked below still holds one question.
        if (rimasto)
            clicca(d, "btAnnulla");
    });
    QTest::mouseClick(f->SBNew, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QCOMPARE(rimasto, aperto);
    QCOMPARE(f->Modello->rowCount(), righe);
    QCOMPARE(f->Modificato(), righe > 0);
}

// Lists what counts as a hospital stay: any one of these fields filled in is enough, while text
// made of blanks and the problem's own notes are not. The department row has no text because it is
// chosen by index.
void TestAnamnesiRemota::flagRicovero_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("ricovero");
    QTest::newRow("niente") << "" << "" << 0;
    QTest::newRow("lettera di spazi") << "mmLettera" << "   " << 0;
    QTest::newRow("lettera") << "mmLettera" << "dimesso" << 1;
    QTest::newRow("diagnosi") << "mmDiagnosi" << "frattura" << 1;
    QTest::newRow("data ingresso") << "edDataIngresso" << "01022020" << 1;
    QTest::newRow("data dimissione") << "edDataDimissione" << "03022020" << 1;
    QTest::newRow("nome") << "edNome" << "Luca" << 1;
    QTest::newRow("cognome") << "edCognome" << "Neri" << 1;
    QTest::newRow("telefono") << "edTelefono" << "06 123" << 1;
    QTest::newRow("telefono di spazi") << "edTelefono" << "  " << 0;
    QTest::newRow("reparto") << "cbReparto" << "" << 1;
    QTest::newRow("note del problema") << "mmNote" << "solo note" << 0;
}

// Fills in one field, confirms, and checks the flag twice: as the check box in the list, then as
// the number stored in the archive.
void TestAnamnesiRemota::flagRicovero()
{
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(int, ricovero);
    // Marked as a stay elsewhere: the flag is computed again, not kept.
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato, Flag_Ricovero) VALUES (1, %1, 1, %2)")
               .arg(idCodice("250.00"))
               .arg(1 - ricovero));
    TfrmAnamnesiRemota *f = apri();
    QuandoModale([&](QWidget *d) {
        // The "niente" row touches no field: confirming by itself must still clear the flag stored
        // as 1.
        if (campo.isEmpty()) {
        } else if (campo == "cbReparto") {
            auto *reparto = d->findChild<QComboBox *>("cbReparto");
            reparto->setCurrentIndex(2);
            // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
            // user, so the signal is sent by hand.
            emit reparto->activated(2);
        } else if (auto *memo = d->findChild<QPlainTextEdit *>(campo)) {
            memo->setPlainText(testo);
        } else if (auto *edit = d->findChild<QLineEdit *>(campo)) {
            edit->setFocus();
            // As in dataNonValida(), the date fields have to be filled from their first position.
            edit->home(false);
            QTest::keyClicks(edit, testo);
        }
        clicca(d, "btConferma");
    });
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('|')));
    QCOMPARE(f->Modello->index(0, TModelloAnamnesiRemota::ColRicovero).data(Qt::CheckStateRole).toInt(),
             ricovero ? int(Qt::Checked) : int(Qt::Unchecked));
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(valore("SELECT Flag_Ricovero FROM AnamnesiRemota").toInt(), ricovero);
    // The digits are read as day, month, year: 01022020 is 1 February and is stored as 2020-02-01.
    if (campo == "edDataIngresso")
        QCOMPARE(valore("SELECT Data_ingresso FROM AnamnesiRemota").toString(), QStringLiteral("2020-02-01"));
}

void TestAnamnesiRemota::comune()
{
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato) VALUES (1, %1, 1)").arg(idCodice("250.00")));
    // A suppressed municipality may share the name, so the query takes the one still in being.
    const int roma = valore("SELECT IDComune FROM Comuni WHERE Descrizione = 'Roma' AND Soppresso = 0").toInt();
    QVERIFY(roma > 0);
    TfrmAnamnesiRemota *f = apri();
    QString provincia, suggerito;
    QuandoModale([&](QWidget *d) {
        auto *citta = d->findChild<QLineEdit *>("edCitta");
        QVERIFY(citta->completer());
        // Asks the completer directly for its suggestion, without opening its popup.
        citta->completer()->setCompletionPrefix("Rom");
        suggerito = citta->completer()->currentCompletion();
        // Lower case still finds Roma, and the province label follows the text at once, before the
        // field loses the focus.
        citta->setText("roma");
        provincia = d->findChild<QLabel *>("lbProv")->text();
        clicca(d, "btConferma");
    });
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(provincia, QStringLiteral("RM"));
    QVERIFY2(suggerito.startsWith("Rom"), qPrintable(suggerito));
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    // The city alone is enough to mark the row as a stay, hence the 1 after the id.
    QCOMPARE(valore("SELECT ID_Comune || '|' || Flag_Ricovero FROM AnamnesiRemota").toString(), QString("%1|1").arg(roma));

    // Shown again from the stored id.
    f = apri();
    QString mostrato;
    QuandoModale([&](QWidget *d) {
        mostrato = d->findChild<QLineEdit *>("edCitta")->text() + '|' + d->findChild<QLabel *>("lbProv")->text();
        clicca(d, "btAnnulla");
    });
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    QCOMPARE(mostrato, QStringLiteral("Roma|RM"));
}

// The patient's general note is kept apart from the problems, in a table of its own. Three
// openings in turn check that an untouched note writes nothing, a first note adds a row, and a
// later change updates that row.
void TestAnamnesiRemota::nota()
{
    // Confirmed without a note: no note row.
    TfrmAnamnesiRemota *f = apri();
    QVERIFY(!f->Modificato());
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemotaNote").toInt(), 0);

    f = apri();
    QTest::keyClicks(f->mmNote, "Appendicectomia");
    QVERIFY(f->NotaModificata);
    QVERIFY(f->Modificato());
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    // MAX lets the values sit beside COUNT in a single result; with one row it is simply that
    // row's value.
    QCOMPARE(valore("SELECT COUNT(*) || '|' || MAX(IDPaziente) || '|' || MAX(Nota) FROM AnamnesiRemotaNote").toString(),
             QStringLiteral("1|1|Appendicectomia"));

    f = apri();
    QCOMPARE(f->mmNote->toPlainText(), QStringLiteral("Appendicectomia"));
    // A freshly loaded text has its cursor at the start, so without this the addition would go in
    // front.
    f->mmNote->moveCursor(QTextCursor::End);
    QTest::keyClicks(f->mmNote, " (1998)");
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    // The count is still 1: the second save replaced the note and did not add another.
    QCOMPARE(valore("SELECT COUNT(*) || '|' || MAX(Nota) FROM AnamnesiRemotaNote").toString(),
             QStringLiteral("1|Appendicectomia (1998)"));
}

// righe is the number of rows left in the archive out of three: 2 when the pending deletion was
// written, 3 when it was not. A change of patient saves without asking, so it ends like Conferma.
void TestAnamnesiRemota::domandaDiChiusura_data()
{
    QTest::addColumn<int>("risposta");  // mrNone: closed for a change of patient; -1, -2: the window's own buttons
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<int>("righe");
    QTest::newRow("pulsante Conferma") << -1 << true << 2;
    QTest::newRow("pulsante Annulla") << -2 << true << 3;
    QTest::newRow("Annulla") << int(mrCancel) << false << 3;
    QTest::newRow("Sì") << int(mrYes) << true << 2;
    QTest::newRow("No") << int(mrNo) << true << 3;
    QTest::newRow("cambio paziente") << int(mrNone) << true << 2;
}

void TestAnamnesiRemota::domandaDiChiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QFETCH(int, righe);
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato, Eta_insorgenza_AA) VALUES"
                   " (1, %1, 1, 1), (1, %1, 2, 2), (1, %1, 3, 3)").arg(idCodice("250.00")));
    TfrmAnamnesiRemota *f = apri();
    // The QPointer turns null when the subwindow is deleted, so it can be tested after closing,
    // when f no longer can.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    // "Risolto" filtered out, the last row deleted, the first left selected.
    QTest::mouseClick(f->chkRisolto, Qt::LeftButton);
    // With "Risolto" hidden the rows shown are aged 2 and 3, so index 1 is the one aged 3.
    SelezionaRiga(f->grAnamnesi, 1);
    m_msg->accoda(mrYes);
    QTest::mouseClick(f->SBDel, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare il problema selezionato?"});
    SelezionaRiga(f->grAnamnesi, 0);
    // Forgets the deletion question, so that the checks below see just what closing the window has
    // to say.
    m_msg->svuota();

    if (risposta == mrNone) {
        QVERIFY(ChiudiFinestreSecondarie({m_arch.mdi()}));
        QVERIFY(m_msg->testi().isEmpty());
    } else if (risposta < 0) {
        QTest::mouseClick(risposta == -1 ? f->btConferma : f->btAnnulla, Qt::LeftButton);
        QVERIFY(m_msg->testi().isEmpty());
    } else {
        m_msg->accoda(risposta);
        // close() returns false when the window refuses to close, which is what the cancel row
        // expects.
        QCOMPARE(sub->close(), chiusa);
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), righe);
    if (chiusa) {
        // Deletion on close is put off to the event loop, so the test waits for it and does not
        // check at once.
        QTRY_VERIFY(!sub);
        return;
    }
    // Cancel: the same rows through the same filter, the same row selected,
    // the deletion still pending.
    QVERIFY(sub && sub->isVisible());
    // Of the three ages, 3 is deleted and 1 is filtered out, which leaves 2.
    QCOMPARE(colonna(f, 1), QStringList{"2 Anni"});
    QCOMPARE(f->grAnamnesi->currentIndex().row(), 0);
    QVERIFY(f->Modificato());
}

// Deletes one problem and writes a note, then makes the note fail, to show that a confirm stores
// both changes or neither.
void TestAnamnesiRemota::confermaInUnaTransazione()
{
    const int codice = idCodice("250.00");
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato) VALUES (1, %1, 1), (1, %1, 2)").arg(codice));
    TfrmAnamnesiRemota *f = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    m_msg->accoda(mrYes);
    QTest::mouseClick(f->SBDel, Qt::LeftButton);
    QTest::keyClicks(f->mmNote, "nota");
    // The note cannot be written: neither is the deletion.
    esegui("ALTER TABLE AnamnesiRemotaNote RENAME TO AltraNota");
    m_msg->svuota();
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY2(m_msg->testi().first().startsWith("Impossibile salvare le modifiche:\n"), qPrintable(m_msg->testi().first()));
    QCOMPARE(m_msg->mostrati().first().tipo, mtError);
    // Both rows are still in the archive: the deletion was undone along with the failed note.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), 2);
    QVERIFY(sub && sub->isVisible());
    QVERIFY(f->Modificato());
    // The window keeps the user's work after the failure, with one row listed and the note typed,
    // so the same confirm can be tried again.
    QCOMPARE(f->Modello->rowCount(), 1);
    QCOMPARE(f->mmNote->toPlainText(), QStringLiteral("nota"));

    // Once it can, both go together.
    esegui("ALTER TABLE AltraNota RENAME TO AnamnesiRemotaNote");
    m_msg->svuota();
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), 1);
    QCOMPARE(valore("SELECT Nota FROM AnamnesiRemotaNote").toString(), QStringLiteral("nota"));
    QTRY_VERIFY(!sub);
}

// Two stations change the same problem. The list holds its own edit unsaved when the other one
// writes, and saving must then stop without overwriting that write.
void TestAnamnesiRemota::modificataAltroveTieneIlPaziente()
{
    const int codice = idCodice("250.00");
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato) VALUES (1, %1, 2)").arg(codice));
    TfrmAnamnesiRemota *f = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    QuandoModale([&](QWidget *d) {
        d->findChild<QPlainTextEdit *>("mmNote")->setPlainText("di A");
        clicca(d, "btConferma");
    });
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    // The order matters: the list has already loaded the row, so its copy is out of date from here
    // on.
    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    QVERIFY2(altra.esegui("UPDATE AnamnesiRemota SET Note = 'di B'"), qPrintable(altra.errore()));

    // The change of patient stops at this window: nothing written, the edit kept.
    QVERIFY(!ChiudiFinestreSecondarie({m_arch.mdi()}));
    // A warning and not an error, in contrast to the failed write in confermaInUnaTransazione().
    // It names the problem by code and description.
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    const QString descrizione = valore(QString("SELECT Descrizione FROM PatologieCIM WHERE ID = %1").arg(codice)).toString();
    QVERIFY2(m_msg->testi().first().startsWith("Impossibile salvare il problema «250.00 " + descrizione + "»"),
             qPrintable(m_msg->testi().first()));
    QVERIFY(sub && sub->isVisible());
    QVERIFY(f->Modificato());
    QCOMPARE(valore("SELECT Note FROM AnamnesiRemota").toString(), QStringLiteral("di B"));
    // The window would not close, so the patient must stay the same as the edit still open in it.
    QCOMPARE(IDPazienteCorrente(), 1);
}

void TestAnamnesiRemota::elencoStatiAggiornato()
{
    esegui(QString("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, IDStato) VALUES (1, %1, 4)").arg(idCodice("250.00")));
    TfrmAnamnesiRemota *f = apri();
    QCOMPARE(colonna(f, 3), QStringList{""});
    esegui("INSERT INTO ListaStatoPatologia (ID, Descrizione) VALUES (4, 'Recidivante')");
    // The row was added with plain SQL, so the open windows have to be told that the table
    // changed.
    NotificaTabellaModificata("ListaStatoPatologia");
    // The same window, not opened again, now finds a name for state 4.
    QCOMPARE(colonna(f, 3), QStringList{"Recidivante"});
    int stati = 0;
    QuandoModale([&](QWidget *d) {
        stati = d->findChild<QComboBox *>("cbStato")->count();
        clicca(d, "btAnnulla");
    });
    QTest::mouseClick(f->SBEdit, Qt::LeftButton);
    // The three states already known plus the new one: the editor's box is up to date as well.
    QCOMPARE(stati, 4);
}

// nodo is the caption of the tree node to click, and finestra the object name by which the opened
// window is found.
void TestAnamnesiRemota::dallAlbero_data()
{
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("titolo");
    QTest::newRow("remota") << "Patologica Remota" << kFrmAnamnesiRemota << "Anamnesi patologica remota";
    QTest::newRow("fisiologica") << "Generale" << kFrmAnamnesiFisiologicaGenerale << "Anamnesi fisiologica generale";
    QTest::newRow("ginecologica") << "Ginec.-Ostetrica" << kFrmAnamnesiOstetricaGinecologica
                                  << "Anamnesi Ginecologica-Ostetrica";
}

void TestAnamnesiRemota::dallAlbero()
{
    QFETCH(QString, nodo);
    QFETCH(QString, finestra);
    QFETCH(QString, titolo);
    // init() sets up no main window, so this test makes its own. It owns it here, while the global
    // is a plain pointer that cleanup() clears.
    auto principale = std::make_unique<TfrmPrincipale>();
    frmPrincipale = principale.get();
    principale->show();

    // The secretary is refused.
    TipoUtenteCorrente = tuSegretaria;
    AmbienteAnamnesi::cliccaNodo(principale.get(), nodo);
    // The refusal shows one message and opens no window. The messages are then cleared so that the
    // final check covers the doctor alone.
    QCOMPARE(m_msg->testi(), QStringList{"L'accesso ai dati della cartella clinica è riservato ai soli medici."});
    QVERIFY(!principale->FinestraAperta(finestra));
    m_msg->svuota();

    TipoUtenteCorrente = tuMedico;
    AmbienteAnamnesi::cliccaNodo(principale.get(), nodo);
    QWidget *aperta = principale->FinestraAperta(finestra);
    QVERIFY(aperta);
    QCOMPARE(aperta->windowTitle(), titolo);
    AmbienteAnamnesi::cliccaNodo(principale.get(), nodo);
    // A second click on the node must give back the window already open, not a new one.
    QCOMPARE(principale->FinestraAperta(finestra), aperta);
    int istanze = 0;
    // Counts the widgets of the whole application, because FinestraAperta() gives back one window
    // and would not reveal a second copy.
    for (QWidget *w : QApplication::allWidgets())
        istanze += w->objectName() == finestra ? 1 : 0;
    QCOMPARE(istanze, 1);
    QVERIFY(m_msg->testi().isEmpty());
}

// Supplies main(), with the QApplication that widgets need. The .moc file is included below
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestAnamnesiRemota)
#include "tst_anamnesiremota.moc"
