#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/pazienti/InfoPaziente.h"
#include "documento/Documento.h"
#include "platform/InputBox.h"
#include "platform/Messaggi.h"
#include "record/esiti/AperturaMultimedia.h"
#include "record/esiti/EditorReferto.h"
#include "record/esiti/FrmInserimentoEsiti.h"
#include "record/esiti/GrigliaMM.h"
#include "record/esiti/MultimediaEsito.h"
#include "record/immagini/Annotazioni.h"
#include "record/immagini/FrmModificaImmagine.h"
#include "record/multimedia/FrmAcquisizioneMM.h"
#include "platform/DialogoFile.h"
#include "platform/Scanner.h"
#include "platform/Videocamera.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QtTest>

// The report and the media of the outcome editor: what "Conferma" writes
// (in one go with the outcome), what "Annulla" leaves behind, and the ids
// the media draw.
class TestRefertoEMultimedia : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refertoSalvatoAllaConferma();
    void refertoAnnullato();
    void refertoIlleggibile();
    void dimensioneNonIntera();
    void barraStandard();
    void incollaDocumento();
    void griglia_data();
    void griglia();
    void nuovo_data();
    void nuovo();
    void chiusoSenzaSalvare();
    void immagineNuovaDaFile_data();
    void immagineNuovaDaFile();
    void nuovoEliminatoPrimaDellaConferma();
    void elimina_data();
    void elimina();
    void rinomina_data();
    void rinomina();
    void modificatoAltrove_data();
    void modificatoAltrove();
    void apri();
    void idPrimoESecondo();
    void idDueEditori();
    void idSopraGliEsistenti();
    void icone();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    // Runs a statement that the test cannot do without; a failure ends the whole run.
    void esegui(const QString &sql);
    // Returns the first column of the first row, which suits the counts and group_concat strings
    // used to compare a whole table at once.
    QVariant valore(const QString &sql);
    qint64 nuovoEsito();
    void elementi(qint64 idEsito, int numero, const QString &tipo = "A");
    // An acquisition that writes one audio file per call under the id it draws.
    void registraAcquisizione(int quanti = 1);

    // Declared first and so destroyed last, in line with the order in cleanup(): the scripted
    // dialogs go before the environment they were created in.
    std::unique_ptr<AmbienteTest> m_amb;
    // Answers for message boxes are queued with accoda() before the click that asks, and the texts
    // shown are read back from testi().
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<InputScriptati> m_input;
};

// A failed QVERIFY2 here makes Qt Test skip the test function but still call cleanup(), which
// copes because reset() on an empty unique_ptr does nothing.
void TestRefertoEMultimedia::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    m_input = std::make_unique<InputScriptati>();
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita)"
           " VALUES (1, 'Mario', 'Rossi', 1, '1980-05-20')");
    // Must match the IDPaziente inserted above and the one nuovoEsito() writes, so that the
    // current patient owns the outcomes under test.
    gInfoPaziente->IDPaziente = 1;
}

// Undoes init() from the last step to the first, with the environment released at the end.
void TestRefertoEMultimedia::cleanup()
{
    // Some tests register lambdas that capture their local variables by reference. Replacing them
    // with empty functions keeps a later test from calling into a stack frame that is gone.
    RegistraAcquisizioneMM({});
    RegistraEditorImmagineMM({});
    RegistraLettoreMM({});
    m_input.reset();
    m_msg.reset();
    *gInfoPaziente = TInfoPaziente();
    m_amb.reset();
}

// Uses qFatal rather than QVERIFY because a QVERIFY in a helper returns from the helper only, and
// the calling test would carry on with its data missing.
void TestRefertoEMultimedia::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// An invalid QVariant stands for both a failed statement and an empty result; toInt() turns it
// into 0 and toString() into an empty string.
QVariant TestRefertoEMultimedia::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// Inserts an outcome directly, without the editor, and returns the key the database gave it. Each
// call makes a new outcome, so two calls give two independent editors something to open.
qint64 TestRefertoEMultimedia::nuovoEsito()
{
    // Exam 9 is instrumental: only the media page.
    QSqlQuery q(db());
    q.prepare("INSERT INTO \"Esiti Generici\" (CodicePrestazione, IDPaziente, DataEsito) VALUES (9, 1, '2020-01-01')");
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toLongLong();
}

// Inserts media rows only, no files, and leaves IDEsitoMM to the database. Descriptions count from
// 1 within each call: a number of 2 gives "El 1" and "El 2", while two calls with 1 give "El 1"
// twice.
void TestRefertoEMultimedia::elementi(qint64 idEsito, int numero, const QString &tipo)
{
    for (int i = 0; i < numero; ++i)
        esegui(QString("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM, Descrizione) VALUES (%1, '%2', 'El %3')")
                   .arg(idEsito)
                   .arg(tipo)
                   .arg(i + 1));
}

// The lambda outlives this call, so it takes quanti by value. It runs when btNuovoMM is clicked,
// and the editor receives the elements through nuovi.
void TestRefertoEMultimedia::registraAcquisizione(int quanti)
{
    RegistraAcquisizioneMM([quanti](QWidget *, const std::function<qint64()> &prossimoID, QList<NuovoElementoMM> &nuovi) {
        for (int i = 0; i < quanti; ++i) {
            NuovoElementoMM e;
            // The id has to be drawn first, because both the description and the file name are
            // built from it: id 2 gives "Voce 2".
            e.IDEsitoMM = prossimoID();
            e.TipoMM = QLatin1Char('A');
            e.Descrizione = QStringLiteral("Voce %1").arg(e.IDEsitoMM);
            e.File = NomeFileElementoMM(int(e.IDEsitoMM), QStringLiteral("A"));
            // Inside the lambda a failed QVERIFY marks the test as failed but leaves just the
            // lambda, so the element is not appended and the test goes on.
            QVERIFY(ScriviFile(e.File, "RIFF"));
            nuovi.append(e);
        }
    });
}

// Opens the same outcome in successive windows, so that each step starts from what the previous
// "Conferma" left on disk rather than from text still in memory.
void TestRefertoEMultimedia::refertoSalvatoAllaConferma()
{
    const qint64 id = nuovoEsito();
    const QString file = NomeFileRefertoTestuale(int(id));
    {
        TfrmInserimentoEsiti f(db(), int(id));
        QVERIFY(!f.Modificato);
        f.RichViewReferto->insertPlainText("Ecografia nella norma");
        QVERIFY(f.Modificato);
        f.btConferma->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    QVERIFY(QFile::exists(file));
    // The stored form is not plain text: the words typed cannot be found in the raw bytes and have
    // to be read through TestoRefertoEsito() or CaricaRefertoTestuale().
    QVERIFY(!LeggiFile(file).contains("Ecografia"));
    // The whole folder is listed, so a temporary file left behind by the save would fail here too.
    QCOMPARE(QDir(CartellaRefertiTestuali()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    // The extracted text ends its paragraph with CR LF, whereas toPlainText() below gives the same
    // report without it.
    QCOMPARE(TestoRefertoEsito(int(id)), QString("Ecografia nella norma\r\n"));
    {
        // Read back; a blank report then deletes the file.
        TfrmInserimentoEsiti f(db(), int(id));
        QCOMPARE(f.RichViewReferto->toPlainText(), QString("Ecografia nella norma"));
        QVERIFY(!f.Modificato);
        // Inserting over the selection replaces the text, so the report then holds three spaces
        // and nothing else. Whitespace counts as blank.
        f.RichViewReferto->selectAll();
        f.RichViewReferto->insertPlainText("   ");
        f.btConferma->click();
    }
    QVERIFY(!QFile::exists(file));
    {
        // A picture alone is kept.
        TfrmInserimentoEsiti f(db(), int(id));
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        // The clipboard takes ownership of the QMimeData, which is why it is created with new and
        // not deleted here.
        auto *dati = new QMimeData;
        dati->setImageData(img);
        QGuiApplication::clipboard()->setMimeData(dati);
        f.RichViewReferto->paste();
        f.btConferma->click();
    }
    QVERIFY(QFile::exists(file));
    QTextDocument letto;
    QString errore;
    // Loaded into a separate document, outside any window, to show that the picture really went
    // through the file. RefertoVuoto() must therefore look at more than the text, as there is
    // none.
    QCOMPARE(CaricaRefertoTestuale(&letto, int(id), &errore), LetturaReferto::Letto);
    QVERIFY(!RefertoVuoto(&letto));
    QVERIFY(m_msg->testi().isEmpty());
}

void TestRefertoEMultimedia::refertoAnnullato()
{
    const qint64 id = nuovoEsito();
    TfrmInserimentoEsiti f(db(), int(id));
    f.RichViewReferto->insertPlainText("Bozza");
    f.btAnnulla->click();
    QVERIFY(!QFile::exists(NomeFileRefertoTestuale(int(id))));
}

void TestRefertoEMultimedia::refertoIlleggibile()
{
    const qint64 id = nuovoEsito();
    const QString file = NomeFileRefertoTestuale(int(id));
    // Bytes that are no valid report, so that the load in the constructor fails and shows its
    // message before the user does anything.
    QVERIFY(ScriviFile(file, "rovinato"));
    TfrmInserimentoEsiti f(db(), int(id));
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY(m_msg->testi().first().startsWith("Il referto testuale non è leggibile.\n"));
    QVERIFY(f.RichViewReferto->isReadOnly());
    // A change outside the report, which lets the outcome be saved while the report cannot be
    // edited. The save must succeed and leave the damaged file byte for byte as it was.
    f.DBEsitoNormale->setChecked(true);
    f.btConferma->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(LeggiFile(file), QByteArray("rovinato"));
}

void TestRefertoEMultimedia::dimensioneNonIntera()
{
    const qint64 id = nuovoEsito();
    TfrmInserimentoEsiti f(db(), int(id));
    f.RichViewReferto->insertPlainText("Testo");
    f.RichViewReferto->selectAll();
    // Keeps a copy of the format of the selected text, to be compared as a whole once the wrong
    // size has been entered.
    const QTextCharFormat prima = f.RichViewReferto->currentCharFormat();
    f.BarraReferto->cbDimensione->setCurrentText("10,5");
    // "10,5" raises the counter of refused entries to 1 and leaves the format alone. The valid
    // "14" that follows is applied and must leave the counter at 1.
    QCOMPARE(f.BarraReferto->Rifiutati, 1);
    QCOMPARE(f.RichViewReferto->currentCharFormat(), prima);
    f.BarraReferto->cbDimensione->setCurrentText("14");
    QCOMPARE(f.BarraReferto->Rifiutati, 1);
    QCOMPARE(f.RichViewReferto->currentCharFormat().fontPointSize(), 14.0);
}

void TestRefertoEMultimedia::barraStandard()
{
    const qint64 id = nuovoEsito();
    TfrmInserimentoEsiti f(db(), int(id));
    TBarraReferto *b = f.BarraReferto;
    QCOMPARE(b->windowTitle(), QString("Standard"));
    QCOMPARE(b->cbFont->width(), 125);
    QCOMPARE(b->cbDimensione->width(), 39);
    QCOMPARE(b->cbDimensione->count(), 16);
    QCOMPARE(b->cbDimensione->itemText(0), QString("8"));
    QCOMPARE(b->cbDimensione->itemText(15), QString("72"));
    QCOMPARE(b->cbDimensione->currentText(), QString("10"));
    // The family the text names, not the font that draws it.
    QCOMPARE(b->cbFont->currentText(), QString("Times New Roman"));
    // Turns the toolbar into a list of names so that order and completeness are checked together.
    // Actions without an object name appear as "[casella]", so an unnamed one added anywhere, a
    // separator included, changes the list and fails the comparison.
    QStringList ordine;
    for (QAction *a : b->actions())
        ordine << (a->objectName().isEmpty() ? QString("[casella]") : a->objectName());
    QCOMPARE(ordine, (QStringList{"[casella]", "[casella]", "acGrassetto", "acCorsivo", "acSottolineato", "acColore",
                                  "acTaglia", "acCopia", "acIncolla", "acSinistra", "acCentro", "acDestra",
                                  "acGiustifica", "acNumerazione", "acElencoPuntato", "acSimbolo", "acStampa"}));
    // Bold applies to the selection.
    f.RichViewReferto->insertPlainText("Referto");
    f.RichViewReferto->selectAll();
    b->findChild<QAction *>("acGrassetto")->trigger();
    QCOMPARE(f.RichViewReferto->currentCharFormat().fontWeight(), int(QFont::Bold));
}

// Two windows are open at once and the clipboard is the one link between them.
void TestRefertoEMultimedia::incollaDocumento()
{
    // What is copied from one report is pasted into another in our own
    // format, formats included.
    const qint64 a = nuovoEsito(), b = nuovoEsito();
    TfrmInserimentoEsiti primo(db(), int(a));
    QTextCursor c = primo.RichViewReferto->textCursor();
    QTextCharFormat corsivo;
    corsivo.setFontItalic(true);
    c.insertText("Nota in corsivo", corsivo);
    primo.RichViewReferto->selectAll();
    primo.RichViewReferto->copy();
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(TipoMimeDocumento()));
    TfrmInserimentoEsiti secondo(db(), int(b));
    secondo.RichViewReferto->paste();
    QCOMPARE(secondo.RichViewReferto->toPlainText(), QString("Nota in corsivo"));
    QTextCursor letto(secondo.RichViewReferto->document());
    // charFormat() describes the character before the cursor, so position 3 reads the "t" of
    // "Nota", well inside the pasted run.
    letto.setPosition(3);
    QVERIFY(letto.charFormat().fontItalic());
    QVERIFY(secondo.Modificato);
}

// The grid has four columns and keeps at least one row: 0 elements give 1 row, 4 still fit in 1,
// and the fifth opens row 2.
void TestRefertoEMultimedia::griglia_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("righe");
    QTest::newRow("nessuno") << 0 << 1;
    QTest::newRow("quattro") << 4 << 1;
    QTest::newRow("cinque") << 5 << 2;
}

// Covers both the layout and the mouse. Element k sits at row k / 4, column k % 4, so k = 4 lands
// in row 1, column 0.
void TestRefertoEMultimedia::griglia()
{
    QFETCH(int, numero);
    QFETCH(int, righe);
    const qint64 id = nuovoEsito();
    elementi(id, numero);
    int riprodotti = 0;
    // Counts how often the player is called instead of playing anything; elementi() inserts type
    // "A" here, which opens through this function.
    RegistraLettoreMM([&](QWidget *, const QString &) { ++riprodotti; });
    TfrmInserimentoEsiti f(db(), int(id));
    TGrigliaMM *g = f.DrawGridMM;
    QVERIFY(g);
    QCOMPARE(g->rowCount(), righe);
    QCOMPARE(g->columnCount(), 4);
    QCOMPARE(g->columnWidth(0), 150);
    QCOMPARE(g->rowHeight(0), 163);
    QCOMPARE(f.Miniature.size(), numero);
    for (int k = 0; k < numero; ++k) {
        QCOMPARE(g->ElementoIn(k / 4, k % 4), k);
        QCOMPARE(g->item(k / 4, k % 4)->text(), QString("El %1").arg(k + 1));
        QCOMPARE(f.Miniature.at(k).size(), QSize(143, 143));
    }
    // With four elements the cell after the last one would be (1, 0), outside the single row.
    // There is no empty cell to click, so the case ends here after checking that ElementoIn()
    // gives -1.
    if (numero == 4) {
        // A full row and no empty cell.
        QCOMPARE(g->ElementoIn(1, 0), -1);
        f.btAnnulla->click();
        return;
    }
    // The first empty cell: not selectable, and a double click there opens nothing.
    const int vuota = numero;
    QTableWidgetItem *item = g->item(vuota / 4, vuota % 4);
    QVERIFY(item);
    QVERIFY(!(item->flags() & Qt::ItemIsSelectable));
    g->clearSelection();
    const QRect r = g->visualItemRect(item);
    f.show();
    // visualItemRect() answers in viewport coordinates, hence the clicks go to the viewport and
    // not to the grid itself.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(g->ElementoCorrente(), -1);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    // The button must be as inert as the double click while ElementoCorrente() is -1; the count
    // after both is still 0.
    f.btApriMM->click();
    QCOMPARE(riprodotti, 0);
    if (numero > 0) {
        const QRect primo = g->visualItemRect(g->item(0, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, primo.center());
        QCOMPARE(g->ElementoCorrente(), 0);
        // The player must be called once for the double click, not again for the single clicks
        // around it, so the count goes from 0 to 1.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, primo.center());
        QCOMPARE(riprodotti, 1);
    }
    f.btAnnulla->click();
}

// elimina_data() and rinomina_data() call this too, so a row added here also runs in those tests.
void TestRefertoEMultimedia::nuovo_data()
{
    QTest::addColumn<bool>("conferma");
    QTest::newRow("Conferma") << true;
    QTest::newRow("Annulla") << false;
}

// One click on btNuovoMM brings in two elements. Their files are written at once, their rows on
// "Conferma", and the two must end up both present or both absent.
void TestRefertoEMultimedia::nuovo()
{
    QFETCH(bool, conferma);
    const qint64 id = nuovoEsito();
    registraAcquisizione(2);
    QStringList file;
    {
        TfrmInserimentoEsiti f(db(), int(id));
        f.btNuovoMM->click();
        QVERIFY(f.Modificato);
        QCOMPARE(f.Esito.Multimedia.size(), 2);
        // The last element acquired becomes the current one: index 1 of two.
        QCOMPARE(f.DrawGridMM->ElementoCorrente(), 1);
        // Nothing in the archive before "Conferma".
        QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), 0);
        // The names are collected while the window is alive, because the list of elements goes
        // away with it.
        for (const ElementoMM &e : f.Esito.Multimedia)
            file << NomeFileElementoMM(int(e.IDEsitoMM), "A");
        (conferma ? f.btConferma : f.btAnnulla)->click();
    }
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), conferma ? 2 : 0);
    if (conferma)
        QCOMPARE(valore("SELECT group_concat(IDEsitoMM || ':' || TipoMM || ':' || Descrizione, ',') FROM"
                        " (SELECT * FROM \"Esiti Multimediali\" ORDER BY IDEsitoMM)")
                     .toString(),
                 QString("1:A:Voce 1,2:A:Voce 2"));
    for (const QString &f : file)
        QCOMPARE(QFile::exists(f), conferma);
    // The ids of discarded elements are not handed out again.
    QString errore;
    // Ids 1 and 2 were drawn during the acquisition, so the next is 3 in both cases, even when
    // "Annulla" left the table empty.
    QCOMPARE(RiservaIDEsitoMM(db(), &errore), qint64(3));
}

void TestRefertoEMultimedia::chiusoSenzaSalvare()
{
    // Closing the window and answering "No" to the save question discards
    // the acquisitions as "Annulla" does.
    const qint64 id = nuovoEsito();
    registraAcquisizione();
    QString file;
    {
        TfrmInserimentoEsiti f(db(), int(id));
        f.btNuovoMM->click();
        file = NomeFileElementoMM(int(f.Esito.Multimedia.at(0).IDEsitoMM), "A");
        QVERIFY(QFile::exists(file));
        // Queued before reject(), since the question is asked and answered inside that call.
        m_msg->accoda(mrNo);
        f.reject();
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    }
    QVERIFY(!QFile::exists(file));
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), 0);
}

namespace {
// Opens a menu of the window's menu bar and picks one of its commands, with
// the mouse, as the user does; primaDelClic runs once the menu is open, just
// before the click (where a dialog the command opens is to be awaited).
void scegliDalMenu(QWidget *finestra, const QString &menu, const QString &voce, const std::function<void()> &primaDelClic)
{
    // A failed QVERIFY returns from this helper alone, so the click is not made while the calling
    // code continues.
    auto *barra = finestra->findChild<QMenuBar *>();
    QVERIFY(barra);
    QAction *titolo = nullptr;
    for (QAction *a : barra->actions())
        if (a->text() == menu)
            titolo = a;
    QVERIFY(titolo && titolo->menu());
    // Both this click and the one on the command use actionGeometry(), which is relative to the
    // widget that holds the action: the bar here, the drop-down menu below.
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(titolo).center());
    QMenu *tendina = titolo->menu();
    QVERIFY(QTest::qWaitForWindowExposed(tendina));
    QAction *comando = nullptr;
    for (QAction *a : tendina->actions())
        if (a->text() == voce)
            comando = a;
    QVERIFY(comando);
    // Moving over the entry first makes it the active one, as it would be for a user about to
    // click.
    QTest::mouseMove(tendina, tendina->actionGeometry(comando).center());
    primaDelClic();
    QTest::mouseClick(tendina, Qt::LeftButton, {}, tendina->actionGeometry(comando).center());
}
} // namespace

void TestRefertoEMultimedia::immagineNuovaDaFile_data()
{
    QTest::addColumn<bool>("tenuta");
    QTest::newRow("Sì") << true;
    QTest::newRow("No") << false;
}

// The windows are modal, so a click that opens one does not return until it closes. Each
// QuandoModale callback is therefore set before its click, and the nesting follows the windows:
// acquisition, editor, message box.
void TestRefertoEMultimedia::immagineNuovaDaFile()
{
    // "Nuovo" > "Immagine" > "File su disco" > "Acquisisci" through the real
    // windows, the real image editor and the real message box; only the file
    // dialog and the devices are scripted.
    QFETCH(bool, tenuta);
    // The scripted answers are removed so that the real message box appears and can be clicked.
    // They are set up again before "Conferma", where no message is expected and one would be
    // recorded.
    m_msg.reset();
    FileDialogScriptati dialogoFile;
    ScannerScriptato scanner;
    FabbricaVideocamereScriptate videocamere;
    RegistraAcquisizioneMM(&AcquisizioneMultimediale);
    QImage png(48, 32, QImage::Format_RGB32);
    png.fill(Qt::darkCyan);
    const QString scelta = m_amb->radice() + QStringLiteral("/scelte/torace.png");
    QVERIFY(QDir().mkpath(QFileInfo(scelta).path()) && png.save(scelta));
    // The file dialog will return this path when the acquisition asks for a file, so the picture
    // has to exist by then.
    dialogoFile.accoda(scelta);
    const qint64 id = nuovoEsito();

    TfrmInserimentoEsiti f(db(), int(id));
    f.show();
    QString domanda;
    QSize mostrata;
    QuandoModale([&](QWidget *w) {
        auto *acquisizione = qobject_cast<TfrmAcquisizioneMM *>(w);
        QVERIFY(acquisizione);
        QTest::mouseClick(acquisizione->rbImmagine, Qt::LeftButton);
        QTest::mouseClick(acquisizione->rbFile, Qt::LeftButton);
        QuandoModale([&](QWidget *w) {
            auto *editor = qobject_cast<TfrmModificaImmagine *>(w);
            QVERIFY(editor);
            // Copied out here because the editor no longer exists when the comparisons run, after
            // the click on btNuovoMM has returned.
            mostrata = editor->Immagine().size();
            QTest::keyClicks(editor->edDescrizione, QStringLiteral("Torace"));
            scegliDalMenu(editor, QStringLiteral("File"), QStringLiteral("Uscita"), [&] {
                QuandoModale([&](QWidget *w) {
                    // The text and the buttons are found by object name, which does not depend on
                    // how the buttons are labelled.
                    auto *testo = w->findChild<QLabel *>(QStringLiteral("Message"));
                    QVERIFY(testo);
                    domanda = testo->text();
                    QTest::mouseClick(
                        w->findChild<QPushButton *>(tenuta ? QStringLiteral("Yes") : QStringLiteral("No")),
                        Qt::LeftButton);
                });
            });
        });
        QTest::mouseClick(acquisizione->btnAcquisisci, Qt::LeftButton);
        // A discarded image leaves the window open for another try.
        if (acquisizione->isVisible())
            QTest::mouseClick(acquisizione->btnChiudi, Qt::LeftButton);
    });
    // Everything prepared above runs within this click; when it returns, the nested windows have
    // closed.
    QTest::mouseClick(f.btNuovoMM, Qt::LeftButton);

    QCOMPARE(mostrata, QSize(48, 32));
    QCOMPARE(domanda, QStringLiteral("Voui Salvare le modifiche ?"));
    QCOMPARE(f.Esito.Multimedia.size(), tenuta ? 1 : 0);
    m_msg = std::make_unique<MessaggiScriptati>();
    QTest::mouseClick(f.btConferma, Qt::LeftButton);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(m_msg->testi().isEmpty());

    const QStringList scritti = QDir(CartellaImmaginiEsiti()).entryList(QDir::Files);
    QString errore;
    if (!tenuta) {
        // Nothing on disk, nothing in the archive, and no number used.
        QCOMPARE(scritti, QStringList());
        QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), 0);
        QCOMPARE(RiservaIDEsitoMM(db(), &errore), qint64(1));
        return;
    }
    QCOMPARE(valore(QStringLiteral("SELECT group_concat(IDEsitoMM || ':' || IDEsitoGen || ':' || TipoMM || ':' || Descrizione)"
                                   " FROM \"Esiti Multimediali\""))
                 .toString(),
             QStringLiteral("1:%1:I:Torace").arg(id));
    const QString file = CercaImmagineEsito(1);
    QCOMPARE(file, NomeFileElementoMM(1, QStringLiteral("I")));
    QCOMPARE(QImage(file).size(), QSize(48, 32));
    // A kept image leaves two files, itself and its annotations. entryList() sorts by name, so the
    // order in the expected list matters.
    QCOMPARE(scritti, (QStringList{QFileInfo(FileAnnotazioni(file)).fileName(), QFileInfo(file).fileName()}));
}

void TestRefertoEMultimedia::nuovoEliminatoPrimaDellaConferma()
{
    // An element acquired and deleted in the same session never reaches the
    // archive; its file goes with it, while the other one stays.
    const qint64 id = nuovoEsito();
    registraAcquisizione(2);
    QString tenuto, scartato;
    {
        TfrmInserimentoEsiti f(db(), int(id));
        f.btNuovoMM->click();
        // Both names are taken before the deletion, which shortens the list and would shift the
        // indices.
        tenuto = NomeFileElementoMM(int(f.Esito.Multimedia.at(0).IDEsitoMM), "A");
        scartato = NomeFileElementoMM(int(f.Esito.Multimedia.at(1).IDEsitoMM), "A");
        f.DrawGridMM->setCurrentCell(0, 1);
        m_msg->accoda(mrYes);
        f.btEliminaMM->click();
        f.btConferma->click();
    }
    QVERIFY(QFile::exists(tenuto));
    QVERIFY(!QFile::exists(scartato));
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), 1);
}

void TestRefertoEMultimedia::elimina_data()
{
    nuovo_data();
}

// The "No" comes first and must change nothing; the same click answered "Yes" then removes the
// element from the window alone. Both rows are still counted in the archive until "Conferma".
void TestRefertoEMultimedia::elimina()
{
    QFETCH(bool, conferma);
    const qint64 id = nuovoEsito();
    elementi(id, 2);
    // The ids were given by the database, so the lowest one identifies the element shown in cell
    // (0, 0).
    const qint64 primo = valore("SELECT min(IDEsitoMM) FROM \"Esiti Multimediali\"").toLongLong();
    const QString file = NomeFileElementoMM(int(primo), "A");
    // elementi() adds no files, so this one is written by hand to see what becomes of it. Unlike
    // an element acquired in the same session, an archived one keeps its file after deletion.
    QVERIFY(ScriviFile(file, "RIFF"));
    {
        TfrmInserimentoEsiti f(db(), int(id));
        f.DrawGridMM->setCurrentCell(0, 0);
        m_msg->accoda(mrNo);
        f.btEliminaMM->click();
        QCOMPARE(f.Esito.Multimedia.size(), 2);
        m_msg->accoda(mrYes);
        f.btEliminaMM->click();
        QCOMPARE(m_msg->testi(), QStringList(2, "Vuoi eliminare l'elemento selezionato ?"));
        QCOMPARE(f.Esito.Multimedia.size(), 1);
        QCOMPARE(f.DrawGridMM->item(0, 0)->text(), QString("El 2"));
        QVERIFY(f.Modificato);
        QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), 2);
        (conferma ? f.btConferma : f.btAnnulla)->click();
    }
    QCOMPARE(valore(QString("SELECT count(*) FROM \"Esiti Multimediali\" WHERE IDEsitoMM = %1").arg(primo)).toInt(),
             conferma ? 0 : 1);
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), conferma ? 1 : 2);
    // The file of a deleted element stays on disk.
    QVERIFY(QFile::exists(file));
}

void TestRefertoEMultimedia::rinomina_data()
{
    nuovo_data();
}

// Two renames in a row, one accepted and one cancelled: the cancelled one must neither clear the
// text nor undo the first. The new description reaches the table on "Conferma".
void TestRefertoEMultimedia::rinomina()
{
    QFETCH(bool, conferma);
    const qint64 id = nuovoEsito();
    elementi(id, 1);
    {
        TfrmInserimentoEsiti f(db(), int(id));
        m_input->accoda("Torace");
        f.btRinominaMM->click();
        QCOMPARE(m_input->domande().size(), 1);
        QCOMPARE(m_input->domande().first().titolo, QString("Elemento multimediale"));
        QCOMPARE(m_input->domande().first().prompt, QString("Nuova descrizione"));
        QCOMPARE(f.DrawGridMM->item(0, 0)->text(), QString("Torace"));
        // Cancelled: the description stays.
        m_input->accodaAnnulla();
        f.btRinominaMM->click();
        QCOMPARE(f.DrawGridMM->item(0, 0)->text(), QString("Torace"));
        QVERIFY(f.Modificato);
        (conferma ? f.btConferma : f.btAnnulla)->click();
    }
    QCOMPARE(valore("SELECT Descrizione FROM \"Esiti Multimediali\"").toString(),
             conferma ? QString("Torace") : QString("El 1"));
}

void TestRefertoEMultimedia::modificatoAltrove_data()
{
    QTest::addColumn<bool>("rinomina");
    QTest::newRow("Rinomina") << true;
    QTest::newRow("Elimina") << false;
}

void TestRefertoEMultimedia::modificatoAltrove()
{
    // Another workstation renamed the element meanwhile: the save writes
    // nothing, says why and keeps the window open.
    QFETCH(bool, rinomina);
    const qint64 id = nuovoEsito();
    elementi(id, 1);
    registraAcquisizione();
    TfrmInserimentoEsiti f(db(), int(id));
    f.btNuovoMM->click();
    // After the acquisition the new element is the current one, so the archived element has to be
    // selected again before it is renamed or deleted.
    f.DrawGridMM->setCurrentCell(0, 0);
    if (rinomina) {
        m_input->accoda("Mio");
        f.btRinominaMM->click();
    } else {
        m_msg->accoda(mrYes);
        f.btEliminaMM->click();
    }
    f.RichViewReferto->insertPlainText("Referto");
    // Changes the row behind the editor's back. It has no WHERE clause because the table holds
    // just the archived element; the acquired one has no row yet.
    esegui("UPDATE \"Esiti Multimediali\" SET Descrizione = 'Altrui'");
    // Drops the deletion question recorded earlier, so that the count of 1 below refers to the
    // message of the save.
    m_msg->svuota();
    f.btConferma->click();
    QCOMPARE(m_msg->testi().size(), 1);
    // The message uses the description the window loaded, "El 1", and neither the user's "Mio" nor
    // the "Altrui" now in the table.
    QVERIFY(m_msg->testi().first().startsWith("Impossibile salvare l'elemento multimediale \"El 1\""));
    // Nor the report, nor the new element.
    QVERIFY(!QFile::exists(NomeFileRefertoTestuale(int(id))));
    // One row proves two things: the new element was not inserted and, in the "Elimina" case, the
    // old one was not deleted.
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), 1);
    QVERIFY(f.result() != QDialog::Accepted);
    QCOMPARE(valore("SELECT group_concat(Descrizione) FROM \"Esiti Multimediali\"").toString(), QString("Altrui"));
    QVERIFY(f.Modificato);
    f.btAnnulla->click();
}

void TestRefertoEMultimedia::apri()
{
    const qint64 id = nuovoEsito();
    elementi(id, 1, "I");
    elementi(id, 1, "V");
    const qint64 immagine = valore("SELECT min(IDEsitoMM) FROM \"Esiti Multimediali\"").toLongLong();
    // The two rows were inserted one after the other into an empty table, so the video has the
    // next id.
    const qint64 video = immagine + 1;
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::green);
    QVERIFY(QDir().mkpath(CartellaImmaginiEsiti()));
    QString errore;
    // Returns the path actually written, or an empty string on failure; that path is what the
    // editor is expected to receive later.
    const QString fileImmagine = SalvaImmagine(img, NomeFileElementoMM(int(immagine), "I"), &errore);
    QVERIFY2(!fileImmagine.isEmpty(), qPrintable(errore));
    QStringList modificati, riprodotti;
    // Captured by reference and switched between the two clicks: the first visit to the editor
    // ends without saving, the second with a save.
    bool salva = false;
    QStringList descrizioniViste;
    // The return value tells whether the image was saved. The description is passed by pointer so
    // that it can be changed, and a null one is recorded as "<nessuna>" instead of being read.
    RegistraEditorImmagineMM([&](QWidget *, const QString &file, QString *descrizione) {
        modificati << file;
        descrizioniViste << (descrizione ? *descrizione : QStringLiteral("<nessuna>"));
        if (salva && descrizione)
            *descrizione = QStringLiteral("Torace, proiezione laterale");
        return salva;
    });
    RegistraLettoreMM([&](QWidget *, const QString &file) { riprodotti << file; });

    TfrmInserimentoEsiti f(db(), int(id));
    const QString descrizionePrima = f.Esito.Multimedia.at(0).Descrizione;
    // A point near the middle of the 143 by 143 miniature.
    const QColor centro = f.Miniature.at(0).pixelColor(70, 70);  // JPEG: nearly green
    QVERIFY(centro.green() > 240 && centro.red() < 16 && centro.blue() < 16);
    f.DrawGridMM->setCurrentCell(0, 0);
    f.btApriMM->click();
    QCOMPARE(modificati, QStringList{fileImmagine});
    QVERIFY(!f.Modificato);
    salva = true;
    f.btApriMM->click();
    QVERIFY(f.Modificato);
    // The description goes to the editor and, saved there, comes back.
    QCOMPARE(descrizioniViste.size(), 2);
    QCOMPARE(descrizioniViste.at(0), descrizionePrima);
    QCOMPARE(f.Esito.Multimedia.at(0).Descrizione, QStringLiteral("Torace, proiezione laterale"));
    // Marks the description as changed, so it is not enough for the editor to update the text
    // shown.
    QVERIFY(f.Esito.Multimedia.at(0).Rinominato);
    f.DrawGridMM->setCurrentCell(0, 1);
    f.btApriMM->click();
    // No video file was written: the test checks which path the player is given, not that it can
    // be played.
    QCOMPARE(riprodotti, QStringList{NomeFileElementoMM(int(video), "V")});
    f.btAnnulla->click();
}

// Two separate acquisitions in one window, with nothing saved between them. The second id cannot
// come from the rows in the table, which is still empty.
void TestRefertoEMultimedia::idPrimoESecondo()
{
    const qint64 id = nuovoEsito();
    registraAcquisizione();
    TfrmInserimentoEsiti f(db(), int(id));
    f.btNuovoMM->click();
    f.btNuovoMM->click();
    QCOMPARE(f.Esito.Multimedia.size(), 2);
    QCOMPARE(f.Esito.Multimedia.at(0).IDEsitoMM, qint64(1));
    QCOMPARE(f.Esito.Multimedia.at(1).IDEsitoMM, qint64(2));
    f.btConferma->click();
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Multimediali\"").toInt(), 2);
}

// Two windows draw in turn: first 1, second 2, first 3. The ids stay as drawn although the second
// window confirms first, giving 1 and 3 for outcome a and 2 for outcome b.
void TestRefertoEMultimedia::idDueEditori()
{
    const qint64 a = nuovoEsito(), b = nuovoEsito();
    registraAcquisizione();
    TfrmInserimentoEsiti primo(db(), int(a));
    TfrmInserimentoEsiti secondo(db(), int(b));
    primo.btNuovoMM->click();
    secondo.btNuovoMM->click();
    primo.btNuovoMM->click();
    QCOMPARE(primo.Esito.Multimedia.at(0).IDEsitoMM, qint64(1));
    QCOMPARE(secondo.Esito.Multimedia.at(0).IDEsitoMM, qint64(2));
    QCOMPARE(primo.Esito.Multimedia.at(1).IDEsitoMM, qint64(3));
    secondo.btConferma->click();
    primo.btConferma->click();
    QCOMPARE(valore("SELECT group_concat(IDEsitoMM || '@' || IDEsitoGen, ',') FROM"
                    " (SELECT * FROM \"Esiti Multimediali\" ORDER BY IDEsitoMM)")
                 .toString(),
             QString("1@%1,2@%2,3@%1").arg(a).arg(b));
}

void TestRefertoEMultimedia::idSopraGliEsistenti()
{
    const qint64 id = nuovoEsito();
    // An explicit id far above anything drawn so far, as in an archive that already holds data:
    // the next must be 101, not 1.
    esegui(QString("INSERT INTO \"Esiti Multimediali\" (IDEsitoMM, IDEsitoGen, TipoMM) VALUES (100, %1, 'A')").arg(id));
    QString errore;
    QCOMPARE(RiservaIDEsitoMM(db(), &errore), qint64(101));
    // Once reserved it is gone even though no row uses it.
    QCOMPARE(RiservaIDEsitoMM(db(), &errore), qint64(102));
}

void TestRefertoEMultimedia::icone()
{
    const qint64 id = nuovoEsito();
    elementi(id, 1, "A");
    elementi(id, 1, "V");
    elementi(id, 1, "I");
    const QString audio = QDir(CartellaMMLocali()).filePath("EsitoAudio.bmp");
    const QString video = QDir(CartellaMMLocali()).filePath("EsitoVideo.bmp");
    // Both icons are removed so that opening the editor has to create them again; left in place,
    // the existence checks below would prove nothing.
    QFile::remove(audio);
    QFile::remove(video);
    TfrmInserimentoEsiti f(db(), int(id));
    QVERIFY(QFile::exists(audio));
    QVERIFY(QFile::exists(video));
    QCOMPARE(f.Miniature.at(0).size(), QSize(143, 143));
    QCOMPARE(f.Miniature.at(1).size(), QSize(143, 143));
    // Equal sizes alone would also hold if both types used the same icon, so the pictures are
    // compared as well.
    QVERIFY(f.Miniature.at(0) != f.Miniature.at(1));
    // An image whose file is missing: the grey placeholder.
    QCOMPARE(f.Miniature.at(2).size(), QSize(143, 143));
    QCOMPARE(f.Miniature.at(2).pixelColor(2, 2), QColor(0xC0, 0xC0, 0xC0));
    f.btAnnulla->click();
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// without that the slots cannot be found and the program does not link.
QTEST_MAIN(TestRefertoEMultimedia)
#include "tst_refertoemultimedia.moc"
