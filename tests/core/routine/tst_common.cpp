/*
 * Exercises the general helpers of Common.h: dates and ages, texts and file names, bit fields,
 * table lookups, printers, files and program launches, and the placing of windows. Where a test
 * has a _data companion, it runs once for each row added there. The clock, the list of printers
 * and the centring metrics are shared by the whole process, so a test that replaces one puts it
 * back at its end. The editor tests work on real widgets that are shown and receive key and mouse
 * events.
 */
#include "core/routine/Common.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "platform/Stampanti.h"
#include "AmbienteTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void date_data();
    void date();
    void dataSQL();
    void anniCompiuti_data();
    void anniCompiuti();
    void testoEta_data();
    void testoEta();
    void etaAnniUsaOggi();
    void testi();
    void versioneDaNomeFile_data();
    void versioneDaNomeFile();
    void sostituisciTesto_data();
    void sostituisciTesto();
    void bit_data();
    void bit();
    void checkListBit();
    void validaEMemorizzaData_data();
    void validaEMemorizzaData();
    void editDataPrendeLeCifre_data();
    void editDataPrendeLeCifre();
    void cercaValoreTabella();
    void stampanti();
    void file();
    void eseguiFile();
    void centratura_data();
    void centratura();
    void finestraPiuAltaDellArea();
};

void TestCommon::date_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<bool>("vuotaOValida");
    // Day comes before month: this text is 10 March, not 3 October.
    QTest::newRow("valida") << "10/03/2009" << QDate(2009, 3, 10) << true;
    QTest::newRow("senza zeri") << "1/2/2009" << QDate(2009, 2, 1) << true;
    QTest::newRow("bisestile") << "29/02/2000" << QDate(2000, 2, 29) << true;
    QTest::newRow("non bisestile") << "29/02/2001" << QDate() << false;
    QTest::newRow("31 febbraio") << "31/02/2009" << QDate() << false;
    QTest::newRow("mese 13") << "01/13/2009" << QDate() << false;
    // Blanks and separators alone count as an empty field: LeggiData() gives a null date and
    // IsData() says no, but DataVuotaOValida() says yes. A field filled in part, as in "parziale"
    // below, fails all three.
    QTest::newRow("maschera vuota") << "  /  /    " << QDate() << true;
    QTest::newRow("separatori soli") << "//" << QDate() << true;
    QTest::newRow("parziale") << "12/03/    " << QDate() << false;
    QTest::newRow("lettere") << "ab/cd/efgh" << QDate() << false;
    QTest::newRow("formato ISO") << "2009-03-10" << QDate() << false;
}

void TestCommon::date()
{
    QFETCH(QString, testo);
    QFETCH(QDate, data);
    QFETCH(bool, vuotaOValida);
    QCOMPARE(LeggiData(testo), data);
    QCOMPARE(IsData(testo), data.isValid());
    QCOMPARE(DataVuotaOValida(testo), vuotaOValida);
    // Going back through text is tried only with valid dates, since a null date is written as an
    // empty string.
    if (data.isValid())
        QCOMPARE(LeggiData(FormattaData(data)), data);
}

void TestCommon::dataSQL()
{
    // The SQL form has the month first and no leading zeros, unlike the day-first form with zeros
    // that FormattaData() gives for the same date.
    QCOMPARE(DataSQL(QDate(2009, 3, 5)), QStringLiteral("#3/5/2009#"));
    QCOMPARE(DataSQL(QDate(2024, 12, 31)), QStringLiteral("#12/31/2024#"));
    QCOMPARE(FormattaData(QDate(2009, 3, 5)), QStringLiteral("05/03/2009"));
    QCOMPARE(FormattaData(QDate()), QString());
}

void TestCommon::anniCompiuti_data()
{
    QTest::addColumn<QDate>("dal");
    QTest::addColumn<QDate>("al");
    QTest::addColumn<int>("compiuti");
    QTest::addColumn<int>("anni");
    QTest::addColumn<int>("mesi");
    // From 29 February 2000 to 28 February 2001 no full year has passed, yet the years differ by 1
    // and the months by 0. The two simple differences look at the year and month numbers and leave
    // the day aside.
    QTest::newRow("29/2 al 28/2") << QDate(2000, 2, 29) << QDate(2001, 2, 28) << 0 << 1 << 0;
    QTest::newRow("29/2 al 1/3") << QDate(2000, 2, 29) << QDate(2001, 3, 1) << 1 << 1 << 1;
    QTest::newRow("compleanno") << QDate(1990, 3, 20) << QDate(2024, 3, 20) << 34 << 34 << 0;
    QTest::newRow("vigilia") << QDate(1990, 3, 20) << QDate(2024, 3, 19) << 33 << 34 << 0;
    // The month difference goes round the end of the year: December to January is 1, not -11. The
    // years differ by 34, though only 33 are complete.
    QTest::newRow("fine anno") << QDate(1990, 12, 31) << QDate(2024, 1, 1) << 33 << 34 << 1;
}

void TestCommon::anniCompiuti()
{
    QFETCH(QDate, dal);
    QFETCH(QDate, al);
    QFETCH(int, compiuti);
    QFETCH(int, anni);
    QFETCH(int, mesi);
    QCOMPARE(DifferenzaAnniCompiuti(dal, al), compiuti);
    // The arguments are the other way round here: DifferenzaAnni() takes the later date first, its
    // two neighbours the earlier one.
    QCOMPARE(DifferenzaAnni(al, dal), anni);
    QCOMPARE(DifferenzaMesi(dal, al), mesi);
}

void TestCommon::testoEta_data()
{
    QTest::addColumn<QDate>("dal");
    QTest::addColumn<QDate>("al");
    QTest::addColumn<QString>("testo");
    // Months count only once their day is reached.
    QTest::newRow("giorno non raggiunto") << QDate(1990, 3, 20) << QDate(2024, 4, 10) << "34 anni e 0 mesi";
    // On 10 March the birthday on the 20th is still ahead, so the years stop at 33 and the months
    // reach 11.
    QTest::newRow("vigilia del compleanno") << QDate(1990, 3, 20) << QDate(2024, 3, 10) << "33 anni e 11 mesi";
    QTest::newRow("giorno raggiunto") << QDate(1990, 3, 20) << QDate(2024, 4, 20) << "34 anni e 1 mesi";
    // Born on the 31st, and February has no such day: on the 29th the first month is not yet
    // complete.
    QTest::newRow("neonato") << QDate(2024, 1, 31) << QDate(2024, 2, 29) << "0 anni e 0 mesi";
    QTest::newRow("stesso giorno") << QDate(2000, 5, 5) << QDate(2000, 5, 5) << "0 anni e 0 mesi";
}

void TestCommon::testoEta()
{
    QFETCH(QDate, dal);
    QFETCH(QDate, al);
    QFETCH(QString, testo);
    QCOMPARE(TestoEta(dal, al), testo);
}

void TestCommon::etaAnniUsaOggi()
{
    // EtaAnni() takes no second date, so the clock is fixed: on 12 December 2026 someone born that
    // day in 1980 turns 46, someone born a day later is still 45.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    QCOMPARE(EtaAnni(QDate(1980, 12, 12)), 46);
    QCOMPARE(EtaAnni(QDate(1980, 12, 13)), 45);
    ImpostaOrologio(QDateTime());
}

void TestCommon::testi()
{
    // Blanks go wherever they stand, but the tab at the end stays.
    QCOMPARE(TogliSpazi(QStringLiteral(" 10 / 03 /2009\t")), QStringLiteral("10/03/2009\t"));
    QVERIFY(SoloNumeri(QStringLiteral("12.5")));
    QVERIFY(!SoloNumeri(QStringLiteral("12,5")));
    // An empty text passes, so a caller that needs a number must test for emptiness itself. The
    // point is accepted; the comma and the minus sign are not.
    QVERIFY(SoloNumeri(QString()));
    QVERIFY(!SoloNumeri(QStringLiteral("-1")));
    QCOMPARE(FormattaNumero(1234567.891), QStringLiteral("1.234.567,89"));
    QCOMPARE(FormattaNumero(0), QStringLiteral("0,00"));
    QCOMPARE(IntToStrZeri(42, 5), QStringLiteral("00042"));
    // The width is a minimum: a longer number is never cut.
    QCOMPARE(IntToStrZeri(123456, 3), QStringLiteral("123456"));
    // Only the last extension is removed, so the earlier point stays in the name.
    QCOMPARE(NomeFileSenzaEstensione(QStringLiteral("/a/b/Referto.prova.rvf")), QStringLiteral("Referto.prova"));
    QCOMPARE(NomeFileDaURL(QStringLiteral("http://x.it/dl/Setup109.exe")), QStringLiteral("Setup109.exe"));
    // Both kinds of slash end the folder part, and a name with neither comes back whole.
    QCOMPARE(NomeFileDaURL(QStringLiteral("C:\\Update\\Setup.exe")), QStringLiteral("Setup.exe"));
    QCOMPARE(NomeFileDaURL(QStringLiteral("Setup.exe")), QStringLiteral("Setup.exe"));
    QCOMPARE(DescrizioneTipoUtente(0), QStringLiteral("Amministratore"));
    QCOMPARE(DescrizioneTipoUtente(1), QStringLiteral("Medico"));
    QCOMPARE(DescrizioneTipoUtente(2), QStringLiteral("Segretaria"));
    // An unknown type gives back the caller's own text instead of a description.
    QCOMPARE(DescrizioneTipoUtente(7, QStringLiteral("invariato")), QStringLiteral("invariato"));
}

void TestCommon::versioneDaNomeFile_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("versione");
    QTest::newRow("109") << "Setup109.exe" << "1.09";
    QTest::newRow("126") << "Setup126.exe" << "1.26";
    // The first digit stands before the point and the other two after it, but "00" shrinks to a
    // single zero, while "09" keeps its own.
    QTest::newRow("100") << "Setup100.exe" << "1.0";
}

void TestCommon::versioneDaNomeFile()
{
    QFETCH(QString, nome);
    QFETCH(QString, versione);
    QCOMPARE(VersioneDaNomeFile(nome), versione);
}

void TestCommon::sostituisciTesto_data()
{
    QTest::addColumn<QString>("vecchio");
    QTest::addColumn<QString>("nuovo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("barre") << "/" << "_" << "10/03/2009" << "10_03_2009";
    // The search ignores case, so "X" would match "x" again. When old and new differ only in case
    // the text must come back unchanged.
    QTest::newRow("x per X") << "x" << "X" << "xax" << "xax";
    QTest::newRow("maiuscole") << "«nome»" << "Mario" << "Gentile «NOME», «Nome»" << "Gentile Mario, Mario";
    // The replaced part is not searched again: each of the three letters is doubled once, and the
    // replacement comes to an end.
    QTest::newRow("nuovo contiene vecchio") << "a" << "aa" << "banana" << "baanaanaa";
}

void TestCommon::sostituisciTesto()
{
    QFETCH(QString, vecchio);
    QFETCH(QString, nuovo);
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    SostituisciTesto(vecchio, nuovo, testo);
    QCOMPARE(testo, atteso);
}

void TestCommon::bit_data()
{
    QTest::addColumn<qint64>("valore");
    QTest::addColumn<int>("indice");
    QTest::addColumn<bool>("spuntato");
    QTest::addColumn<qint64>("atteso");
    // The field holds the entry with ID n in bit n - 1, so ID 1 is worth 1 and ID 3 is worth 4.
    QTest::newRow("ID 1 = bit 0") << qint64(0) << 0 << true << qint64(1);
    QTest::newRow("aggiunge") << qint64(1) << 2 << true << qint64(5);
    // Clearing touches only its own bit: 5 is 101 in binary, and without bit 0 it leaves 4.
    // Clearing it once more, as in the next row, changes nothing.
    QTest::newRow("toglie") << qint64(5) << 0 << false << qint64(4);
    QTest::newRow("toglie un bit gia spento") << qint64(4) << 0 << false << qint64(4);
    QTest::newRow("ID 31") << qint64(0) << 30 << true << (qint64(1) << 30);
}

void TestCommon::bit()
{
    QFETCH(qint64, valore);
    QFETCH(int, indice);
    QFETCH(bool, spuntato);
    QFETCH(qint64, atteso);
    const qint64 nuovo = ImpostaBitCampo(valore, indice, spuntato);
    QCOMPARE(nuovo, atteso);
    // The two functions count differently: writing takes the position from 0, reading the ID from
    // 1, hence the + 1.
    QCOMPARE(LeggiBitCampo(nuovo, indice + 1), spuntato);
}

void TestCommon::checkListBit()
{
    QListWidget lista;
    // The value 5 is 101 in binary, so IDs 1 and 3 are ticked and ID 2 is not.
    CaricaCheckListBit(&lista, {{1, "Fumo"}, {2, "Alcol"}, {3, "Caffè"}}, 5);
    QCOMPARE(lista.count(), 3);
    QCOMPARE(lista.item(0)->text(), QStringLiteral("Fumo"));
    QCOMPARE(lista.item(0)->checkState(), Qt::Checked);
    QCOMPARE(lista.item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(lista.item(2)->checkState(), Qt::Checked);
}

void TestCommon::validaEMemorizzaData_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<bool>("esito");
    QTest::addColumn<QVariant>("memorizzato");
    QTest::newRow("data") << "10032009" << true << QVariant(QDate(2009, 3, 10));
    QTest::newRow("vuota") << "" << true << QVariant();
    QTest::newRow("31 febbraio") << "31022009" << false << QVariant(QStringLiteral("intatto"));
    QTest::newRow("incompleta") << "1003" << false << QVariant(QStringLiteral("intatto"));
}

void TestCommon::validaEMemorizzaData()
{
    QFETCH(QString, digitato);
    QFETCH(bool, esito);
    QFETCH(QVariant, memorizzato);
    QWidget finestra;
    QLineEdit *edit = CreaEditData(&finestra);
    auto *altro = new QLineEdit(&finestra);
    finestra.show();
    altro->setFocus();
    // keyClicks() sends the keys straight to the widget it is given, so they reach the editor
    // although the other field was asked to take the focus.
    QTest::keyClicks(edit, digitato);
    // A start value no date could produce separates "nothing stored" from "an empty value stored",
    // which is what an empty editor must do.
    QVariant valore = QStringLiteral("intatto");
    MessaggiScriptati messaggi;
    QCOMPARE(ValidaEMemorizzaData(edit, [&](const QVariant &v) { valore = v; }), esito);
    QCOMPARE(valore, memorizzato);
    if (esito) {
        QVERIFY(messaggi.mostrati().isEmpty());
    } else {
        QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("La data immessa non è valida, inserire una data valida!")});
        QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);
        QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbOK));
        // The silent form says nothing.
        messaggi.svuota();
        // The result must be the same refusal as before; only the warning is left out.
        QVERIFY(!ValidaEMemorizzaData(edit, [&](const QVariant &v) { valore = v; }, true));
        QVERIFY(messaggi.mostrati().isEmpty());
    }
}

namespace {
// How the date editor got the focus before the user typed.
enum class IngressoData { Apertura, Tab, ClicAMeta, ClicAllaFine, ClicAllInizio };
}
// Gives Qt a metatype for the enum, so that it can travel through a test table. The macro
// specialises a Qt template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(IngressoData)

void TestCommon::editDataPrendeLeCifre_data()
{
    QTest::addColumn<IngressoData>("ingresso");
    QTest::addColumn<QString>("iniziale");
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("all'apertura, vuoto") << IngressoData::Apertura << "" << "10122026" << "10/12/2026";
    QTest::newRow("col Tab, vuoto") << IngressoData::Tab << "" << "10122026" << "10/12/2026";
    QTest::newRow("clic a metà, vuoto") << IngressoData::ClicAMeta << "" << "10122026" << "10/12/2026";
    QTest::newRow("clic alla fine, vuoto") << IngressoData::ClicAllaFine << "" << "10122026" << "10/12/2026";
    // A date half typed resumes where it stops.
    QTest::newRow("clic alla fine, solo giorno e mese") << IngressoData::ClicAllaFine << "10/12/" << "2026" << "10/12/2026";
    // The caret must skip what is already there: after "10/" the digits 122026 fill the month and
    // the year.
    QTest::newRow("col Tab, solo il giorno") << IngressoData::Tab << "10/" << "122026" << "10/12/2026";
    // A whole date is corrected where the user clicks.
    QTest::newRow("clic all'inizio, data intera") << IngressoData::ClicAllInizio << "01/01/2020" << "15" << "15/01/2020";
}

void TestCommon::editDataPrendeLeCifre()
{
    QFETCH(IngressoData, ingresso);
    QFETCH(QString, iniziale);
    QFETCH(QString, digitato);
    QFETCH(QString, atteso);
    QWidget finestra;
    auto *prima = new QLineEdit(&finestra);
    QLineEdit *edit = CreaEditData(&finestra);
    auto *layout = new QVBoxLayout(&finestra);
    layout->addWidget(prima);
    layout->addWidget(edit);
    // As the windows fill it: the caret then stands after the mask.
    edit->setText(iniziale);
    // The focus is chosen before the window is shown. In the other cases it starts on the field
    // before, so that the Tab or the click is what really brings it to the editor.
    if (ingresso == IngressoData::Apertura)
        edit->setFocus();
    else
        prima->setFocus();
    finestra.show();
    // Until the window is active no widget has the keyboard focus, and focusWidget() could not be
    // relied on below.
    QVERIFY(QTest::qWaitForWindowActive(&finestra));
    switch (ingresso) {
    case IngressoData::Apertura:
        break;
    case IngressoData::Tab:
        QTest::keyClick(prima, Qt::Key_Tab);
        break;
    case IngressoData::ClicAMeta:
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        break;
    case IngressoData::ClicAllaFine:
        // Four pixels inside the right edge, halfway down: past the text but still on the editor.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        break;
    case IngressoData::ClicAllInizio:
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        // Only with the caret at 0 does the next step make sense: with an input mask typed
        // characters overwrite, so "15" replaces the day and the rest of the date remains.
        QCOMPARE(edit->cursorPosition(), 0);
        break;
    }
    QCOMPARE(QApplication::focusWidget(), edit);
    // The keys go to whichever widget has the focus, as with a real user, and not to the editor by
    // name.
    QTest::keyClicks(QApplication::focusWidget(), digitato);
    QCOMPARE(edit->text(), atteso);
}

void TestCommon::cercaValoreTabella()
{
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cerca"));
        db.setDatabaseName(dir.path() + QStringLiteral("/l.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The table name contains a space, so the helpers must quote it to find it.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"Tipi Esenzione\" (ID INTEGER PRIMARY KEY, Descrizione TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Tipi Esenzione\" VALUES (1, 'Invalidità civile'), (2, NULL)")));
        QString t = QStringLiteral("x");
        QVERIFY(CercaValoreTabella(QStringLiteral("Tipi Esenzione"), db, QStringLiteral("ID"), t, 1, QStringLiteral("Descrizione")));
        QCOMPARE(t, QStringLiteral("Invalidità civile"));
        // A row whose description is NULL counts as not found, and the output text is emptied
        // rather than keeping the value from the call before.
        QVERIFY(!CercaValoreTabella(QStringLiteral("Tipi Esenzione"), db, QStringLiteral("ID"), t, 2, QStringLiteral("Descrizione")));
        QCOMPARE(t, QString());
        QVERIFY(!CercaValoreTabella(QStringLiteral("Tipi Esenzione"), db, QStringLiteral("ID"), t, 9, QStringLiteral("Descrizione")));
        QVERIFY(!CercaValoreTabella(QStringLiteral("Tipi Esenzione"), db, QStringLiteral("ID"), t, QVariant(), QStringLiteral("Descrizione")));
        // A key holding SQL is a value, not code.
        QVERIFY(!CercaValoreTabella(QStringLiteral("Tipi Esenzione"), db, QStringLiteral("ID"), t,
                                    QStringLiteral("1 OR 1=1"), QStringLiteral("Descrizione")));
        const auto voci = LeggiVociLookup(db, QStringLiteral("Tipi Esenzione"));
        // The lookup list, unlike the search, also includes the row without a description.
        QCOMPARE(voci.size(), 2);
        QCOMPARE(voci.first().descrizione, QStringLiteral("Invalidità civile"));
        db.close();
    }
    // The inner block has ended the life of the database and query objects; Qt requires that none
    // is left when a connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("cerca"));
}

void TestCommon::stampanti()
{
    SimulaStampanti({QStringLiteral("Laser Studio"), QStringLiteral("Etichette")});
    QComboBox combo;
    // The saved name is matched without regard to case or to blanks around it.
    CaricaStampanti(&combo, QStringLiteral("  etichette "));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("Etichette"));
    CaricaStampanti(&combo, QStringLiteral("Rimossa"));
    // If the saved printer is no longer there, the first in the list is selected.
    QCOMPARE(combo.currentIndex(), 0);
    ImpostaStampante(QStringLiteral("ETICHETTE"));
    QCOMPARE(StampanteCorrente(), QStringLiteral("Etichette"));
    ImpostaStampante(QStringLiteral("Rimossa"));
    // An unknown name leaves the current printer as it was; it does not fall back to the first, as
    // the list does.
    QCOMPARE(StampanteCorrente(), QStringLiteral("Etichette"));
    RipristinaStampantiDiSistema();
}

void TestCommon::file()
{
    QTemporaryDir dir;
    for (const char *n : {"1_1.wav", "1_2.Jpg", "12_1.wav", "nota"})
        ScriviFile(dir.path() + QLatin1Char('/') + QLatin1String(n), "x");
    QStringList elenco{QStringLiteral("gia presente")};
    // Matches are added after what the list already holds. The pattern requires the underscore
    // right after the 1, so "12_1.wav" stays out, and the deletion below must spare it too.
    ElencaFile(dir.path() + QStringLiteral("/1_*"), elenco);
    QCOMPARE(elenco, (QStringList{"gia presente", "1_1.wav", "1_2.Jpg"}));
    CancellaFile(dir.path() + QStringLiteral("/1_*.*"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"12_1.wav", "nota"}));
    CancellaFile(dir.path() + QStringLiteral("/manca/*.*"));  // never reports
}

void TestCommon::eseguiFile()
{
    QTemporaryDir dir;
    ProcessiRegistrati processi;
    const QString programma = dir.path() + QStringLiteral("/Plug in/Calcolatrice BMI");
    ScriviFile(programma, "#!/bin/sh\n");
    // The right to execute is what sends this file to the list of launched programs; the page
    // below, without it, is handed over as a document.
    QFile::setPermissions(programma, QFile::permissions(programma) | QFileDevice::ExeOwner);
    // The blanks in the path must not split the program name, while the argument text is divided
    // at blanks outside the quotes, which are themselves removed.
    EseguiFile(programma, QStringLiteral("\"un argomento\" due"), dir.path());
    QCOMPARE(processi.avvii.size(), 1);
    QCOMPARE(processi.avvii[0].programma, programma);
    QCOMPARE(processi.avvii[0].argomenti, (QStringList{"un argomento", "due"}));

    const QString documento = dir.path() + QStringLiteral("/guida.html");
    ScriviFile(documento, "<html/>");
    EseguiFile(documento, QString(), QString());
    QCOMPARE(processi.url, QStringList{documento});

    // The flag is needed because a call that raised nothing would otherwise pass unnoticed.
    bool sollevato = false;
    try {
        EseguiFile(dir.path() + QStringLiteral("/manca.exe"), QString(), QString());
    } catch (const ErroreEsecuzione &e) {
        sollevato = true;
        QVERIFY(e.testo().startsWith(QStringLiteral("ShellExecute error #2: File \"")));
    }
    QVERIFY(sollevato);
}

void TestCommon::centratura_data()
{
    QTest::addColumn<bool>("mdi");
    QTest::addColumn<QSize>("dimensione");
    QTest::addColumn<int>("altezzaSchermo");
    QTest::addColumn<QPoint>("posizione");
    // Main window 1200x800 client, 830 high with its frame, status bar 20,
    // navigation bar 200, splitter at 205, screen 1280 wide.
    QTest::newRow("figlio MDI") << true << QSize(600, 400) << 1024 << QPoint(195, 149);
    // The dialog stands 205 to the right of the MDI child, 195 + 205 = 400: the position of the
    // splitter is added.
    QTest::newRow("dialogo") << false << QSize(600, 400) << 1024 << QPoint(400, 220);
    // One pixel more in width moves 195 to 194.5, which goes to the even 194, and 194 + 205 = 399.
    // Adding the splitter before rounding would turn 399.5 into 400. In height 219.5 goes to 220.
    QTest::newRow("pareggio arrotondato al pari") << false << QSize(601, 401) << 1024 << QPoint(399, 220);
    // Plain centring would give 100, and 100 + 1200 passes the 1280 of the screen. The dialog is
    // then centred on the screen instead: (1280 - 1200) / 2 = 40.
    QTest::newRow("oltre il bordo destro") << false << QSize(1200, 400) << 1024 << QPoint(40, 220);
    // For an MDI child the result may be negative, as here where it is larger than the client
    // area: 195 - 400 = -205 and 149 - 350 = -201.
    QTest::newRow("MDI mai corretto") << true << QSize(1400, 1100) << 600 << QPoint(-205, -201);
    // Plain centring would give a top of 120, and 120 + 600 passes the 700 of the screen, so the
    // dialog is moved up to 42. The horizontal position, 550, is not affected.
    QTest::newRow("oltre il bordo basso") << false << QSize(300, 600) << 700 << QPoint(550, 42);
}

void TestCommon::centratura()
{
    QFETCH(bool, mdi);
    QFETCH(QSize, dimensione);
    QFETCH(int, altezzaSchermo);
    QFETCH(QPoint, posizione);
    MetricheCentratura m;
    m.larghezzaClient = 1200;
    m.altezzaClient = 800;
    m.altezzaFinestra = 830;
    m.altezzaBarraStato = 20;
    m.larghezzaBarraNavigazione = 200;
    m.sinistraSplitter = 205;
    m.larghezzaSchermo = 1280;
    m.altezzaSchermo = altezzaSchermo;
    QCOMPARE(PosizioneCentrata(m, dimensione, mdi), posizione);
}

// On a small screen a window taller than the main window's area opens with
// its title bar at the area's top, never above it where the mouse cannot
// take it.
void TestCommon::finestraPiuAltaDellArea()
{
    QMdiArea area;
    area.resize(700, 400);
    area.show();
    auto *finestra = new QWidget;
    finestra->setMinimumSize(900, 600);
    // The area wraps the widget in a frame. It is the frame that moves inside the area, which is
    // why the check at the end reads its position.
    QMdiSubWindow *cornice = area.addSubWindow(finestra);
    cornice->show();
    // CentraFinestra() gets its measures from a function, so a small main window can be simulated
    // without building one.
    ImpostaMetricheCentratura([] {
        MetricheCentratura m;
        m.larghezzaClient = 700;
        m.altezzaClient = 400;
        m.altezzaFinestra = 430;
        m.altezzaBarraStato = 20;
        m.larghezzaBarraNavigazione = 200;
        m.larghezzaSchermo = 800;
        m.altezzaSchermo = 600;
        return m;
    });
    // A failed QCOMPARE returns at once; the guard takes the function away again in that case too,
    // so later tests do not inherit these measures.
    const auto ripristina = qScopeGuard([] { ImpostaMetricheCentratura({}); });
    CentraFinestra(finestra);
    QCOMPARE(cornice->pos(), QPoint(0, 0));
}

QTEST_MAIN(TestCommon)
#include "tst_common.moc"
