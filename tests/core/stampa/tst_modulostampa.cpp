// The print layouts of the three pre-printed forms: their defaults and what
// a layout file may change in them.
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/stampa/ModuloStampa.h"
#include "platform/IniFile.h"
#include "AmbienteTest.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test calls the private slots by name: a slot ending in _data fills the table of the one
// without the suffix, and init() runs before each test and again before each row. No row therefore
// sees the layout files of another.
class TestModuloStampa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void moduliPredefiniti_data();
    void moduliPredefiniti();
    void campiPredefiniti_data();
    void campiPredefiniti();
    void testiDiProvaInventati_data();
    void testiDiProvaInventati();
    void campoNuovo();
    void aggiungiCampo();
    void tipoModulo_data();
    void tipoModulo();
    void caricaValori();
    void sezioniMancantiEdEstranee();
    void numeri_data();
    void numeri();
    void nomeLungo();
    void font_data();
    void font();
    void nomeConAccento_data();
    void nomeConAccento();
    void caricaModuliAllAvvio();

private:
    // Writes testo into the current test's folder and returns the full path, ready to be handed to
    // Carica(). An existing file name is no concern, since the folder is new for each row.
    QString scrivi(const QString &nome, const QByteArray &testo);
    // Replaced by init(); the old folder and its files are deleted when the pointer takes the new
    // one, so paths from scrivi() are good for one row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The fields' values compared one by one, so a failure names the value.
void confronta(const TCampo &c, const QString &nome, double sx, double sup, double larghezza, double altezza,
               int quadretti, char lettera, const QString &prova)
{
    // A failed comparison returns from this helper alone: the failure is recorded, but the calling
    // test goes on with its next line.
    QCOMPARE(c.Nome, nome);
    // QCOMPARE compares doubles with a small relative tolerance, so a number computed or read from
    // text need not match the literal to the last bit.
    QCOMPARE(c.MargineSx, sx);
    QCOMPARE(c.MargineSup, sup);
    QCOMPARE(c.Larghezza, larghezza);
    QCOMPARE(c.Altezza, altezza);
    QCOMPARE(c.NumQuadretti, quadretti);
    QVERIFY(c.Visibile);
    // Only a null string skips the sample; an empty but non-null one would still be compared.
    if (!prova.isNull())
        QCOMPARE(c.TestodiProva, prova);
    // QFont::family() gives back the name asked for, not the font the system puts in its place, so
    // the check does not depend on the fonts installed.
    QCOMPARE(c.Font.family(), QStringLiteral("Times new Roman"));
    // The letter stands for one of three fonts: 'A' is 12 points bold, 'B' is 8 points and not
    // bold, and another letter, 'C' in the table, is 9 points bold.
    const int punti = lettera == 'A' ? 12 : lettera == 'B' ? 8 : 9;
    QCOMPARE(c.Font.pointSize(), punti);
    QCOMPARE(c.Font.bold(), lettera != 'B');
    QVERIFY(!c.Font.italic());
    QVERIFY(!c.Font.underline());
    QVERIFY(!c.Font.strikeOut());
    QCOMPARE(c.ColoreFont, QColor(Qt::black));
}

}  // namespace

void TestModuloStampa::init()
{
    // The new folder is made before the old one is released, so the two paths differ and nothing
    // left over can be read by mistake.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestModuloStampa::scrivi(const QString &nome, const QByteArray &testo)
{
    const QString percorso = m_dir->filePath(nome);
    // QVERIFY leaves its function with a plain return, which a function returning a QString cannot
    // do, so a failed write stops the whole run.
    if (!ScriviFile(percorso, testo))
        qFatal("impossibile scrivere %s", qPrintable(percorso));
    return percorso;
}

// One row per form: the kind, the number of fields, and the form's own margins and size.
void TestModuloStampa::moduliPredefiniti_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("campi");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sup");
    QTest::addColumn<double>("larghezza");
    QTest::addColumn<double>("altezza");
    // The kinds 0, 1 and 2 used here are also the numbers that a layout file carries under "Tipo
    // Modulo"; tipoModulo() relies on the same numbering.
    QTest::newRow("ricettario SSN") << 0 << 42 << 0.0 << 0.0 << 19.7 << 15.2;
    QTest::newRow("INPS") << 1 << 26 << 4.3 << 0.0 << 21.0 << 15.2;
    QTest::newRow("INAIL") << 2 << 37 << 1.55 << 13.45 << 19.8 << 13.8;
}

void TestModuloStampa::moduliPredefiniti()
{
    QFETCH(int, tipo);
    QFETCH(int, campi);
    // The constructor alone fills in the defaults; Carica() is not called here, so no file can
    // influence these values.
    const TModulo m(tipo);
    QCOMPARE(m.TipoModulo, tipo);
    QCOMPARE(m.Campi.size(), campi);
    QFETCH(double, sx);
    QFETCH(double, sup);
    QFETCH(double, larghezza);
    QFETCH(double, altezza);
    QCOMPARE(m.MargineSx, sx);
    QCOMPARE(m.MargineSup, sup);
    QCOMPARE(m.Larghezza, larghezza);
    QCOMPARE(m.Altezza, altezza);
    // Every default field is printed, and names are the ini sections:
    // two fields of one form never share one.
    QSet<QString> nomi;
    for (const TCampo &c : m.Campi) {
        QVERIFY2(c.Visibile, qPrintable(c.Nome));
        // Section names are matched without regard to case, as the "[tipo modulo]" row of
        // tipoModulo_data() shows. Names are lowered first so that "Data" and "DATA" would count
        // as one.
        nomi.insert(c.Nome.toLower());
    }
    // A set keeps one copy of equal names, so its size drops below the number of fields as soon as
    // two of them collide.
    QCOMPARE(nomi.size(), campi);
}

// A sample of fields from each form, found by their position in Campi. The order matters beyond
// this table: caricaValori(), font() and nomeConAccento() reach fields by the same indexes.
void TestModuloStampa::campiPredefiniti_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sup");
    QTest::addColumn<double>("larghezza");
    QTest::addColumn<double>("altezza");
    QTest::addColumn<int>("quadretti");
    QTest::addColumn<char>("font");
    QTest::addColumn<QString>("prova");  // null: a sample of our own, checked apart

    // Read a row as kind, index, name, left and top margin, width, height, boxes, font letter,
    // sample. Here field 0 of form 0 sits at 18.7 and 0.4, measures 0.6 by 0.6, and has one box,
    // font A and the sample "X".
    QTest::newRow("SSN primo") << 0 << 0 << "Stampa PC" << 18.7 << 0.4 << 0.6 << 0.6 << 1 << 'A' << "X";
    QTest::newRow("SSN codice fiscale") << 0 << 1 << "Codice Fiscale" << 10.45 << 3.05 << 8.4 << 0.6 << 16 << 'A' << QString();
    QTest::newRow("SSN codice a barre") << 0 << 2 << "Codice a Barre CF" << 10.45 << 2.0 << 8.4 << 0.7 << 1 << 'A'
                                        << "CODICE A BARRE C.F.";
    QTest::newRow("SSN assistito") << 0 << 3 << "Assistito" << 0.5 << 0.5 << 8.0 << 0.5 << 1 << 'C' << QString();
    QTest::newRow("SSN esenzione") << 0 << 11 << "Codice Esenzione" << 1.7 << 4.0 << 3.4 << 0.6 << 6 << 'A' << QString();
    // The number of boxes goes with the length of the text: six boxes for the six digits of
    // "131004".
    QTest::newRow("SSN data") << 0 << 14 << "Data" << 10.1 << 8.7 << 3.35 << 0.6 << 6 << 'A' << "131004";
    QTest::newRow("SSN prestazione 10") << 0 << 24 << "Prestazione 10" << 5.0 << 13.7 << 2.6 << 0.6 << 1 << 'B'
                                        << "Prestazione 10";
    QTest::newRow("SSN priorità B") << 0 << 30 << "Priorita B" << 16.87 << 6.0 << 0.6 << 0.6 << 1 << 'A' << "X";
    QTest::newRow("SSN timbro 2") << 0 << 34 << "Timbro del Medico 2" << 14.0 << 7.6 << 4.0 << 0.6 << 1 << 'B' << QString();
    QTest::newRow("SSN ultimo") << 0 << 41 << "Prescrizione Linea 5" << 0.8 << 7.9 << 12.7 << 0.7 << 1 << 'B'
                                << "Quinta riga della prescizione";

    QTest::newRow("INPS primo") << 1 << 0 << "Cognome e Nome" << 0.8 << 2.6 << 10.0 << 0.5 << 1 << 'A' << QString();
    QTest::newRow("INPS prognosi AA") << 1 << 3 << "Data Prognosi AA" << 3.35 << 4.5 << 1.0 << 0.6 << 2 << 'A' << "05";
    QTest::newRow("INPS turno") << 1 << 7 << "Turno" << 9.9 << 4.6 << 0.5 << 0.4 << 1 << 'A' << "X";
    QTest::newRow("INPS nosologico 3") << 1 << 15 << "Codice Nosologico 3" << 10.25 << 5.8 << 0.5 << 0.6 << 1 << 'A' << "7";
    QTest::newRow("INPS diagnosi 6") << 1 << 21 << "Diagnosi Linea 6" << 11.3 << 5.75 << 4.0 << 0.7 << 1 << 'B'
                                     << "Sesta riga della diagnosi";
    QTest::newRow("INPS ultimo") << 1 << 25 << "Timbro del Medico 4" << 16.0 << 6.5 << 4.5 << 0.6 << 1 << 'B' << QString();

    QTest::newRow("INAIL primo") << 2 << 0 << "Cognome e Nome" << 0.2 << 1.22 << 10.6 << 0.55 << 1 << 'A' << QString();
    QTest::newRow("INAIL definitivo") << 2 << 4 << "Definitivo" << 18.85 << 0.55 << 0.5 << 0.4 << 1 << 'A' << "X";
    QTest::newRow("INAIL esame 3") << 2 << 13 << "Esame obiettivo Linea 3" << 0.2 << 5.1 << 19.0 << 0.6 << 1 << 'B'
                                   << "Terzariga esame obiettivo";
    // The accented name must match the one in the layout exactly. Qt reads these literals as
    // UTF-8, so the source has to stay in that encoding.
    QTest::newRow("INAIL invalidità NO") << 2 << 23 << "Presunta Invalidità NO" << 17.85 << 7.45 << 0.5 << 0.4 << 1
                                         << 'A' << "X";
    QTest::newRow("INAIL esami 2") << 2 << 30 << "Esami Specialistici Linea 2" << 0.2 << 11.5 << 11.5 << 0.5 << 1 << 'B'
                                   << "Seconda riga esami specialistici";
    QTest::newRow("INAIL codice medico") << 2 << 31 << "Codice del Medico" << 0.15 << 12.75 << 2.5 << 0.6 << 6 << 'A'
                                         << QString();
    QTest::newRow("INAIL ultimo") << 2 << 36 << "Timbro del Medico 4" << 13.0 << 12.4 << 6.0 << 0.8 << 1 << 'B' << QString();
}

void TestModuloStampa::campiPredefiniti()
{
    QFETCH(int, tipo);
    QFETCH(int, indice);
    QFETCH(QString, nome);
    QFETCH(double, sx);
    QFETCH(double, sup);
    QFETCH(double, larghezza);
    QFETCH(double, altezza);
    QFETCH(int, quadretti);
    QFETCH(char, font);
    QFETCH(QString, prova);
    const TModulo m(tipo);
    // This is the last statement because a failure inside confronta() would not stop the lines
    // after it.
    confronta(m.Campi.at(indice), nome, sx, sup, larghezza, altezza, quadretti, font, prova);
}

// For these fields only the shape of the sample is fixed. The text itself may be replaced by
// another invented one as long as it still fits the pattern.
void TestModuloStampa::testiDiProvaInventati_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("forma");  // what the sample must look like

    // Six letters, two digits, a letter, two digits, a letter, three digits and a letter make 16
    // characters, the number of boxes that "Codice Fiscale" has on form 0. The anchors matter
    // because hasMatch() would also accept a match inside a longer text.
    const QString cf = QStringLiteral("^[A-Z]{6}\\d{2}[A-Z]\\d{2}[A-Z]\\d{3}[A-Z]$");
    const QString cfTimbro = QStringLiteral("^CF\\. [A-Z]{6}\\d{2}[A-Z]\\d{2}[A-Z]\\d{3}[A-Z]$");
    QTest::newRow("SSN codice fiscale") << 0 << "Codice Fiscale" << cf;
    QTest::newRow("SSN provincia ASL") << 0 << "Provincia ASL" << "^[A-Z0-9]{5}$";
    // Six characters for the six boxes of this field, as listed in campiPredefiniti_data().
    QTest::newRow("SSN esenzione") << 0 << "Codice Esenzione" << "^[A-Z0-9]{6}$";
    // Exactly two words with one space between them, since \S matches no space.
    QTest::newRow("SSN assistito") << 0 << "Assistito" << "^\\S+ \\S+$";
    // No closing anchor here: after the five digits and the start of the next word, more text may
    // follow.
    QTest::newRow("SSN indirizzo") << 0 << "Indirizzo" << "^Via .+ \\d{5} \\S+";
    QTest::newRow("SSN timbro 1") << 0 << "Timbro del Medico 1" << "^Dott\\. \\S+ \\S+$";
    QTest::newRow("SSN timbro 4") << 0 << "Timbro del Medico 4" << cfTimbro;
    QTest::newRow("INPS timbro 4") << 1 << "Timbro del Medico 4" << cfTimbro;
    QTest::newRow("INAIL codice fiscale") << 2 << "Codice Fiscale" << cf;
    QTest::newRow("INAIL codice medico") << 2 << "Codice del Medico" << "^\\d{6}$";
    QTest::newRow("INAIL luogo e data") << 2 << "Luogo e data rilascio" << "^\\S+, \\d{2}/\\d{2}/\\d{4}$";
    QTest::newRow("INAIL timbro 4") << 2 << "Timbro del Medico 4" << cfTimbro;
}

void TestModuloStampa::testiDiProvaInventati()
{
    QFETCH(int, tipo);
    QFETCH(QString, campo);
    QFETCH(QString, forma);
    const TModulo m(tipo);
    const TCampo *c = m.Campo(campo);
    // Campo() returns null for a name the form does not have, so a renamed field fails here and is
    // not dereferenced below.
    QVERIFY(c);
    // The sample itself is the failure message, which shows at once what did not fit the pattern.
    QVERIFY2(QRegularExpression(forma).match(c->TestodiProva).hasMatch(), qPrintable(c->TestodiProva));
}

void TestModuloStampa::campoNuovo()
{
    const TCampo c;
    QVERIFY(c.Nome.isEmpty());
    QCOMPARE(c.MargineSx, 0.0);
    QCOMPARE(c.MargineSup, 0.0);
    QCOMPARE(c.Larghezza, 0.0);
    QCOMPARE(c.Altezza, 0.0);
    // A field made on its own starts hidden, unlike the default fields of the three forms, which
    // moduliPredefiniti() finds visible.
    QVERIFY(!c.Visibile);
    // One box is the starting value, not zero: it is also what the undivided text fields of the
    // forms have.
    QCOMPARE(c.NumQuadretti, 1);
    QVERIFY(c.TestodiProva.isEmpty());
    QCOMPARE(c.Font, QFont());
}

void TestModuloStampa::aggiungiCampo()
{
    TModulo m(1);
    QFont f(QStringLiteral("Courier New"), 10);
    // The arguments after the name are visibility, sample, font, boxes, left margin, top margin,
    // width and height. Four numbers of the same type follow each other, so each gets a different
    // value to reveal a swap.
    TCampo &c = m.AggiungiCampo(QStringLiteral("Note"), false, QStringLiteral("prova"), f, 4, 1.5, 2.5, 3.5, 0.5);
    // The font is the field's own: changing the caller's leaves it alone.
    f.setPointSize(20);
    // The 26 default fields of form 1 plus the new one.
    QCOMPARE(m.Campi.size(), 27);
    // The addresses are compared: the reference returned is the element in the list, not a copy,
    // and a change made through it reaches the form.
    QCOMPARE(&m.Campi.last(), &c);
    QCOMPARE(c.Nome, QStringLiteral("Note"));
    QVERIFY(!c.Visibile);
    QCOMPARE(c.TestodiProva, QStringLiteral("prova"));
    QCOMPARE(c.Font.family(), QStringLiteral("Courier New"));
    QCOMPARE(c.Font.pointSize(), 10);
    QCOMPARE(c.NumQuadretti, 4);
    QCOMPARE(c.MargineSx, 1.5);
    QCOMPARE(c.MargineSup, 2.5);
    QCOMPARE(c.Larghezza, 3.5);
    QCOMPARE(c.Altezza, 0.5);
}

// The rows show the rule for the kind: a missing or non-numeric one counts as 0. Form 0 therefore
// takes such files, while form 1 refuses a file that does not say 1.
void TestModuloStampa::tipoModulo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QByteArray>("sezioneTipo");  // empty: the file has no kind
    QTest::addColumn<bool>("caricato");

    QTest::newRow("SSN, tipo 0") << 0 << QByteArray("[Tipo Modulo]\nTipo Modulo=0\n") << true;
    QTest::newRow("SSN, tipo mancante") << 0 << QByteArray() << true;
    // "SSN" is not a number and is read as 0, which is the kind of this form, so the file is
    // accepted.
    QTest::newRow("SSN, tipo non numerico") << 0 << QByteArray("[Tipo Modulo]\nTipo Modulo=SSN\n") << true;
    QTest::newRow("SSN, file INPS") << 0 << QByteArray("[Tipo Modulo]\nTipo Modulo=1\n") << false;
    // Section and key are written in another case on purpose: neither is case sensitive.
    QTest::newRow("INPS, tipo 1") << 1 << QByteArray("[tipo modulo]\nTIPO MODULO=1\n") << true;
    QTest::newRow("INPS, tipo mancante") << 1 << QByteArray() << false;
    QTest::newRow("INPS, file INAIL") << 1 << QByteArray("[Tipo Modulo]\nTipo Modulo=2\n") << false;
    QTest::newRow("INAIL, tipo 2") << 2 << QByteArray("[Tipo Modulo]\nTipo Modulo=2\n") << true;
    QTest::newRow("INAIL, file SSN") << 2 << QByteArray("[Tipo Modulo]\nTipo Modulo=0\n") << false;
}

void TestModuloStampa::tipoModulo()
{
    QFETCH(int, tipo);
    QFETCH(QByteArray, sezioneTipo);
    QFETCH(bool, caricato);
    // Every layout has a field called "Timbro del Medico 1".
    const QString percorso = scrivi(QStringLiteral("modulo.Scm"),
                                    sezioneTipo
                                        + "[Margini Modulo]\nMarginesx=2,5\n"
                                          "[Dimensioni Modulo]\nAltezza=10\n"
                                          "[Timbro del Medico 1]\nMargineSup=3,25\nTestodiProva=Dott.ssa Anna Neri\n");
    TModulo m(tipo);
    // An untouched form of the same kind supplies the expected values wherever the file is refused
    // or has no such key.
    const TModulo predefinito(tipo);
    // A refused file must leave the form as it was. The checks below therefore look at both the
    // result and the values, at form level and at field level.
    QCOMPARE(m.Carica(percorso), caricato);
    const TCampo *timbro = m.Campo(QStringLiteral("Timbro del Medico 1"));
    const TCampo *timbroPredefinito = predefinito.Campo(QStringLiteral("Timbro del Medico 1"));
    QVERIFY(timbro && timbroPredefinito);
    // The file writes 2,5 with a decimal comma, which is read as 2.5.
    QCOMPARE(m.MargineSx, caricato ? 2.5 : predefinito.MargineSx);
    QCOMPARE(m.Altezza, caricato ? 10.0 : predefinito.Altezza);
    // The top margin and the width have no key in the file, so they keep their defaults even when
    // it is accepted.
    QCOMPARE(m.MargineSup, predefinito.MargineSup);
    QCOMPARE(m.Larghezza, predefinito.Larghezza);
    QCOMPARE(timbro->MargineSup, caricato ? 3.25 : timbroPredefinito->MargineSup);
    QCOMPARE(timbro->TestodiProva, caricato ? QStringLiteral("Dott.ssa Anna Neri") : timbroPredefinito->TestodiProva);
    // The kind is the one given at construction, also after a file of another kind was refused.
    QCOMPARE(m.TipoModulo, tipo);
    QCOMPARE(m.Campi.size(), predefinito.Campi.size());

    // No file at all reads as a prescription-pad file that changes nothing.
    TModulo senzaFile(tipo);
    // This follows from the rule for the kind: with no file there is no kind, which reads as 0, so
    // form 0 reports success and the others do not.
    QCOMPARE(senzaFile.Carica(m_dir->filePath(QStringLiteral("manca.Scm"))), tipo == 0);
    QCOMPARE(senzaFile.MargineSx, predefinito.MargineSx);
    QCOMPARE(senzaFile.Campi.first().MargineSx, predefinito.Campi.first().MargineSx);
}

void TestModuloStampa::caricaValori()
{
    // Sets each key of the form, of one field and of that field's font to a value other than its
    // default, so a key that is not read shows up.
    const QString percorso = scrivi(QStringLiteral("INPS.Scm"),
                                    "[Tipo Modulo]\nTipo Modulo=1\n"
                                    "[Margini Modulo]\nMarginesx=4,05\nMargineSup=0,3\n"
                                    "[Dimensioni Modulo]\nLarghezza=20,95\nAltezza=15\n"
                                    "[Turno]\nMargineSx=10,1\nMargineSup=4,65\nLarghezza=0,55\nAltezza=0,45\n"
                                    "Visibile=0\nNumQuadretti=3\nTestodiProva=T\n"
                                    "[Font Turno]\nFont Name=Arial\nFont Color=255\nFont Size=14\n"
                                    "Font Bold=0\nFont Italic=1\nFont Underline=1\nFont StrikeOut=1\n");
    TModulo m(1);
    QVERIFY(m.Carica(percorso));
    QCOMPARE(m.MargineSx, 4.05);
    QCOMPARE(m.MargineSup, 0.3);
    QCOMPARE(m.Larghezza, 20.95);
    QCOMPARE(m.Altezza, 15.0);
    // Index 7 is "Turno", as the name check below confirms before the values are compared.
    const TCampo &turno = m.Campi.at(7);
    QCOMPARE(turno.Nome, QStringLiteral("Turno"));
    QCOMPARE(turno.MargineSx, 10.1);
    QCOMPARE(turno.MargineSup, 4.65);
    QCOMPARE(turno.Larghezza, 0.55);
    QCOMPARE(turno.Altezza, 0.45);
    QVERIFY(!turno.Visibile);
    QCOMPARE(turno.NumQuadretti, 3);
    QCOMPARE(turno.TestodiProva, QStringLiteral("T"));
    QCOMPARE(turno.Font.family(), QStringLiteral("Arial"));
    // The colour number holds red in its lowest byte, so 255 is full red with no green or blue.
    QCOMPARE(turno.ColoreFont, QColor(255, 0, 0));
    QCOMPARE(turno.Font.pointSize(), 14);
    QVERIFY(!turno.Font.bold());
    QVERIFY(turno.Font.italic());
    QVERIFY(turno.Font.underline());
    QVERIFY(turno.Font.strikeOut());
    // The neighbours keep their defaults.
    const TModulo predefinito(1);
    // Fields 6 and 8 surround "Turno" in the list; both must still have two boxes and font A,
    // although the file gave field 7 three boxes and Arial.
    confronta(m.Campi.at(6), QStringLiteral("Data Inizio Malattia AA"), 7.4, 4.5, 1, 0.6, 2, 'A', QStringLiteral("05"));
    confronta(m.Campi.at(8), QStringLiteral("Data Rilascio GG"), 0.8, 5.8, 1, 0.6, 2, 'A', QStringLiteral("11"));
}

void TestModuloStampa::sezioniMancantiEdEstranee()
{
    // Only "Diagnosi Linea 2" is there, with a font section of a field the
    // form does not have and a field section of such a field too.
    const QString percorso = scrivi(QStringLiteral("INPS.Scm"),
                                    "[Tipo Modulo]\nTipo Modulo=1\n"
                                    "[Campo Aggiunto]\nMargineSx=1\nMargineSup=1\nLarghezza=5\nAltezza=1\n"
                                    "Visibile=1\nNumQuadretti=1\nTestodiProva=nuovo\n"
                                    "[Font Campo Aggiunto]\nFont Name=Arial\n"
                                    "[Diagnosi Linea 2]\nLarghezza=8,5\n"
                                    "[Diagnosi Linea 1]\n");
    TModulo m(1);
    const TModulo predefinito(1);
    QVERIFY(m.Carica(percorso));
    // Still the 26 fields of the defaults: a file changes fields that exist and cannot add one,
    // even with a full set of keys.
    QCOMPARE(m.Campi.size(), 26);
    QVERIFY(!m.Campo(QStringLiteral("Campo Aggiunto")));
    // Both forms list their fields in the same order, so they can be compared index by index.
    for (int i = 0; i < m.Campi.size(); ++i) {
        const TCampo &c = m.Campi.at(i);
        const TCampo &d = predefinito.Campi.at(i);
        QCOMPARE(c.Nome, d.Nome);
        // One value of one field differs, 8.5 for the width given as 8,5; the rest of that field
        // and the other fields match the defaults.
        QCOMPARE(c.Larghezza, c.Nome == QLatin1String("Diagnosi Linea 2") ? 8.5 : d.Larghezza);
        QCOMPARE(c.MargineSx, d.MargineSx);
        QCOMPARE(c.TestodiProva, d.TestodiProva);
        QCOMPARE(c.Font, d.Font);
    }
    QCOMPARE(m.MargineSx, predefinito.MargineSx);
    QCOMPARE(m.Larghezza, predefinito.Larghezza);
}

// Where letto is false the default must survive, and the 0.0 under atteso is a filler that
// numeri() does not look at.
void TestModuloStampa::numeri_data()
{
    QTest::addColumn<QByteArray>("valore");
    QTest::addColumn<bool>("letto");
    QTest::addColumn<double>("atteso");
    QTest::newRow("virgola") << QByteArray("18,25") << true << 18.25;
    QTest::newRow("intero") << QByteArray("3") << true << 3.0;
    QTest::newRow("negativo") << QByteArray("-0,5") << true << -0.5;
    // The comma is the decimal separator. A point makes the value unreadable, both here and as a
    // thousands separator in the next row.
    QTest::newRow("punto decimale") << QByteArray("18.25") << false << 0.0;
    QTest::newRow("migliaia") << QByteArray("1.018,25") << false << 0.0;
    QTest::newRow("testo") << QByteArray("sinistra") << false << 0.0;
    // An empty value is unreadable, not zero: the default stays.
    QTest::newRow("vuoto") << QByteArray("") << false << 0.0;
}

void TestModuloStampa::numeri()
{
    QFETCH(QByteArray, valore);
    QFETCH(bool, letto);
    QFETCH(double, atteso);
    // A field's position and the form's width, both in the file.
    const QString percorso = scrivi(QStringLiteral("SSN.Scm"), "[Stampa PC]\nMargineSx=" + valore + "\n"
                                                               "[Dimensioni Modulo]\nLarghezza=" + valore + "\n");
    // The file names no kind and so counts as kind 0, the reason why form 0 is used here.
    TModulo m(0);
    // An unreadable number does not make the load fail; it merely leaves that one value alone.
    QVERIFY(m.Carica(percorso));
    // 18.7 and 19.7 are the defaults of the field "Stampa PC" and of the form's width.
    QCOMPARE(m.Campi.first().MargineSx, letto ? atteso : 18.7);
    QCOMPARE(m.Larghezza, letto ? atteso : 19.7);
}

void TestModuloStampa::nomeLungo()
{
    const QString lungo = QStringLiteral("Annotazioni aggiuntive del medico curante");
    // Field names are cut to 30 characters. This one ends in the middle of a word, after "del
    // med", so the cut is by count and not by words.
    const QString tagliato = lungo.left(30);
    QCOMPARE(tagliato, QStringLiteral("Annotazioni aggiuntive del med"));
    TModulo m(2);
    m.AggiungiCampo(lungo, true, QStringLiteral("nota"), FontModuloB(), 1, 1, 1, 5, 0.6);
    // The cut happens when the field is added, before a file is involved.
    QCOMPARE(m.Campi.last().Nome, tagliato);

    // Its sections are those of the cut name: the full name's are not read.
    const QString percorso = scrivi(QStringLiteral("INAIL.Scm"),
                                    ("[Tipo Modulo]\nTipo Modulo=2\n"
                                     "[" + lungo + "]\nLarghezza=9\nTestodiProva=lungo\n"
                                     "[" + tagliato + "]\nMargineSx=2,5\n"
                                     "[Font " + tagliato + "]\nFont Size=11\n")
                                        .toUtf8());
    QVERIFY(m.Carica(percorso));
    const TCampo &c = m.Campi.last();
    QCOMPARE(c.MargineSx, 2.5);
    // The full name's section asks for a width of 9 and another sample. The values given to
    // AggiungiCampo() remain, so that section was passed over.
    QCOMPARE(c.Larghezza, 5.0);
    QCOMPARE(c.TestodiProva, QStringLiteral("nota"));
    // The font section is "Font " followed by the 30 characters of the name; the prefix does not
    // count towards the cut.
    QCOMPARE(c.Font.pointSize(), 11);
}

// sezione is what stands below "[Font Codice Fiscale]"; the other columns are the font and colour
// expected after loading.
void TestModuloStampa::font_data()
{
    QTest::addColumn<QByteArray>("sezione");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("punti");
    QTest::addColumn<QColor>("colore");
    QTest::addColumn<bool>("grassetto");
    QTest::addColumn<bool>("corsivo");
    QTest::addColumn<bool>("sottolineato");
    QTest::addColumn<bool>("barrato");

    const QString tnr = QStringLiteral("Times new Roman");
    // Font A of "Codice Fiscale" on the prescription pad: 12 points, bold.
    QTest::newRow("nessuna chiave") << QByteArray() << tnr << 12 << QColor(Qt::black) << true << false << false << false;
    QTest::newRow("nome e dimensione") << QByteArray("Font Name=Courier New\nFont Size=9\n") << "Courier New" << 9
                                       << QColor(Qt::black) << true << false << false << false;
    // The number is blue times 65536 plus green times 256 plus red: 65280 is 255 times 256, which
    // is pure green.
    QTest::newRow("verde") << QByteArray("Font Color=65280\n") << tnr << 12 << QColor(0, 255, 0) << true << false << false
                           << false;
    // 8388608 is 128 times 65536, so blue 128 and nothing else.
    QTest::newRow("blu scuro") << QByteArray("Font Color=8388608\n") << tnr << 12 << QColor(0, 0, 128) << true << false
                               << false << false;
    // 1193046 is 0x123456. Its lowest byte, 0x56, is red and its highest, 0x12, is blue; three
    // different bytes reveal a wrong order.
    QTest::newRow("colore misto") << QByteArray("Font Color=1193046\n") << tnr << 12 << QColor(0x56, 0x34, 0x12) << true
                                  << false << false << false;
    // A negative number comes out as black. That is also the default colour, so the row does not
    // tell which way it got there.
    QTest::newRow("colore di sistema") << QByteArray("Font Color=-2147483640\n") << tnr << 12 << QColor(Qt::black)
                                       << true << false << false << false;
    // Zero is false and any other number is true, as -1 and 7 show.
    QTest::newRow("stili") << QByteArray("Font Bold=0\nFont Italic=1\nFont Underline=-1\nFont StrikeOut=7\n") << tnr << 12
                           << QColor(Qt::black) << false << true << true << true;
    // Words are not read as booleans, so bold stays on and italic stays off, as in the default
    // font.
    QTest::newRow("booleani illeggibili") << QByteArray("Font Bold=no\nFont Italic=si\n") << tnr << 12
                                          << QColor(Qt::black) << true << false << false << false;
    // The size must be a whole number: 12,5 is ignored, not rounded.
    QTest::newRow("dimensioni illeggibili") << QByteArray("Font Size=12,5\n") << tnr << 12 << QColor(Qt::black) << true
                                            << false << false << false;
    // Zero is a readable number but no usable size, and the default of 12 stays.
    QTest::newRow("dimensione nulla") << QByteArray("Font Size=0\n") << tnr << 12 << QColor(Qt::black) << true << false
                                      << false << false;
}

void TestModuloStampa::font()
{
    QFETCH(QByteArray, sezione);
    QFETCH(QString, nome);
    QFETCH(int, punti);
    QFETCH(QColor, colore);
    QFETCH(bool, grassetto);
    QFETCH(bool, corsivo);
    QFETCH(bool, sottolineato);
    QFETCH(bool, barrato);
    // The font's keys under the field's own section are not the font's.
    const QString percorso = scrivi(QStringLiteral("SSN.Scm"),
                                    "[Codice Fiscale]\nFont Name=Arial\nFont Size=20\n[Font Codice Fiscale]\n" + sezione);
    TModulo m(0);
    QVERIFY(m.Carica(percorso));
    // Field 1 is "Codice Fiscale". If the font keys in its own section counted, the row without
    // keys would show Arial at 20 points.
    const TCampo &c = m.Campi.at(1);
    QCOMPARE(c.Font.family(), nome);
    QCOMPARE(c.Font.pointSize(), punti);
    QCOMPARE(c.ColoreFont, colore);
    QCOMPARE(c.Font.bold(), grassetto);
    QCOMPARE(c.Font.italic(), corsivo);
    QCOMPARE(c.Font.underline(), sottolineato);
    QCOMPARE(c.Font.strikeOut(), barrato);

    // LeggiFont on its own, on any section.
    QFont f = FontModuloB();
    QColor col(Qt::black);
    // The font and the colour are changed in place, so they must hold the wanted defaults before
    // the call.
    LeggiFont(IniFile(percorso), QStringLiteral("Font Codice Fiscale"), f, col);
    // Size and bold are left out: where the section is silent the rows expect those of font A,
    // while f started from another font.
    QCOMPARE(f.family(), nome);
    QCOMPARE(col, colore);
    QCOMPARE(f.italic(), corsivo);
}

void TestModuloStampa::nomeConAccento_data()
{
    QTest::addColumn<bool>("windows");
    QTest::newRow("UTF-8") << false;
    QTest::newRow("Windows-1252") << true;
}

void TestModuloStampa::nomeConAccento()
{
    QFETCH(bool, windows);
    // The accented letter stands in both section names, so the field and its font are each found
    // only if the name was decoded correctly.
    const QString testo = QStringLiteral("[Tipo Modulo]\nTipo Modulo=2\n[Presunta Invalidità SI]\nMargineSx=15,5\n"
                                         "[Font Presunta Invalidità SI]\nFont Size=10\n");
    QByteArray dati = testo.toUtf8();
    if (windows) {
        QStringEncoder cp1252("Windows-1252");
        // Whether Qt knows this encoding depends on how it was built, so the test stops here if it
        // does not.
        QVERIFY(cp1252.isValid());
        // In Windows-1252 "à" is the single byte E0. A space follows it here, which is not valid
        // UTF-8, and this is what lets a reader tell the two encodings apart.
        dati = cp1252.encode(testo);
    }
    TModulo m(2);
    QVERIFY(m.Carica(scrivi(QStringLiteral("INAIL.Scm"), dati)));
    const TCampo &c = m.Campi.at(22);
    QCOMPARE(c.Nome, QStringLiteral("Presunta Invalidità SI"));
    QCOMPARE(c.MargineSx, 15.5);
    QCOMPARE(c.Font.pointSize(), 10);
    // Field 23 has the same name but for its ending, "NO", and must not receive the value meant
    // for "SI".
    QCOMPARE(m.Campi.at(23).MargineSx, 17.85);
}

void TestModuloStampa::caricaModuliAllAvvio()
{
    // The three files lie in the "Moduli" folder before the program starts;
    // the INAIL one is an INPS file put under the wrong name.
    AmbienteTest amb;
    // The order matters: the environment first, then the files in its folder, and avvia() last,
    // because the start is what reads them.
    const QString moduli = CartellaDocumentiVariante() + QStringLiteral("/Moduli");
    // No kind in this one, which is enough for the form of kind 0.
    QVERIFY(ScriviFile(moduli + QStringLiteral("/RicettarioSSN.Scm"), "[Stampa PC]\nMargineSx=18,5\n"));
    QVERIFY(ScriviFile(moduli + QStringLiteral("/ModuloINPS.Scm"),
                       "[Tipo Modulo]\nTipo Modulo=1\n[Margini Modulo]\nMarginesx=4\n"));
    QVERIFY(ScriviFile(moduli + QStringLiteral("/ModuloINAIL.Scm"),
                       "[Tipo Modulo]\nTipo Modulo=1\n[Margini Modulo]\nMarginesx=4\n"));
    QString errore;
    QVERIFY2(amb.avvia(&errore), qPrintable(errore));
    QCOMPARE(CartellaModuli, moduli);
    QCOMPARE(gConfig->RicettarioSSN.TipoModulo, 0);
    QCOMPARE(gConfig->ModuloINPS.TipoModulo, 1);
    QCOMPARE(gConfig->ModuloINAIL.TipoModulo, 2);
    QCOMPARE(gConfig->RicettarioSSN.Campi.first().MargineSx, 18.5);
    QCOMPARE(gConfig->ModuloINPS.MargineSx, 4.0);
    // The refused file asked for 4, yet the default 1.55 of this form stays, and so do its 37
    // fields.
    QCOMPARE(gConfig->ModuloINAIL.MargineSx, 1.55);
    QCOMPARE(gConfig->ModuloINAIL.Campi.size(), 37);

    // Loaded once: a file changed later reaches the layouts only when asked.
    QVERIFY(ScriviFile(moduli + QStringLiteral("/ModuloINAIL.Scm"),
                       "[Tipo Modulo]\nTipo Modulo=2\n[Margini Modulo]\nMarginesx=2\n"));
    QCOMPARE(gConfig->ModuloINAIL.MargineSx, 1.55);
    // Reads the files again. The INAIL one now carries kind 2, so its margin of 2 is accepted.
    gConfig->CaricaModuli();
    QCOMPARE(gConfig->ModuloINAIL.MargineSx, 2.0);
}

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_MAIN(TestModuloStampa)
#include "tst_modulostampa.moc"
