// The rules of a reference value, without windows: a new value, which
// editors the class and the interval open, the checks in their order and
// the age bands that may stand together.
#include "record/prestazioni/ValoriRiferimento.h"

#include <QTest>

// Lets a CampoValore travel inside a QVariant, which the "campo" column of controlli_data() needs.
Q_DECLARE_METATYPE(CampoValore)

namespace {

// "M4" is a value for men of class 4; "E6" both sexes, explicit range.
QList<ValoreRiferimento> fasce(const QStringList &codici)
{
    // The list keeps the order of the codes, so the row numbers in fasceEta_data() are positions
    // in the code list, counted from 0.
    QList<ValoreRiferimento> r;
    for (const QString &c : codici) {
        ValoreRiferimento v = NuovoValoreRiferimento();
        v.Sesso = c.left(1);
        // The digits after the sex letter are the class. "E0" and "E7" are accepted as they are,
        // which lets the tests build classes the list does not know.
        v.IDClasseEta = c.mid(1).toInt();
        if (v.IDClasseEta == kClasseIntervalloEta) {
            // An explicit range must have both ages in order to pass the checks on the single
            // value. All ranges made here are the same 18 to 65, so two of them always overlap.
            v.EtaMin = 18;
            v.EtaMax = 65;
        }
        // With valid bounds the only fault left to find is a clash of bands. Without them
        // ControllaValoreNellElenco() would stop at the missing maximum.
        v.ValoreMin = 1.0;
        v.ValoreMax = 2.0;
        r << v;
    }
    return r;
}

} // namespace

// The tests share no state: each one builds its own values, so they can run alone or in any order.
class TestValoriRiferimento : public QObject
{
    Q_OBJECT
private slots:
    void nuovoValore();
    void classeEta_data();
    void classeEta();
    void intervallo_data();
    void intervallo();
    void controlli_data();
    void controlli();
    void fasceEta_data();
    void fasceEta();
    void unSoloValoreNonSiConfronta();
    void controlliDelValorePrimaDelleFasce();
    void valorePulito();
    void numeriDigitati_data();
    void numeriDigitati();
};

// The other tests start from this same new value and change only the fields they need. A different
// default would therefore alter what they check too.
void TestValoriRiferimento::nuovoValore()
{
    const ValoreRiferimento v = NuovoValoreRiferimento();
    QCOMPARE(v.Sesso, QStringLiteral("E"));
    QCOMPARE(v.IDClasseEta, 1);
    QCOMPARE(v.TipoIntervallo, QStringLiteral("M"));
    QCOMPARE(v.IDValoreEnumerativo, 0);
    // This is stricter than isNull(): a QVariant holding a typed null is null yet still valid,
    // while a new value must carry no ID of any kind.
    QVERIFY(!v.IDValore.isValid());
    QVERIFY(v.ValoreMin.isNull() && v.ValoreMax.isNull() && v.EtaMin.isNull() && v.EtaMax.isNull());
    QVERIFY(v.ValoreAltro.isEmpty());
}

void TestValoriRiferimento::classeEta_data()
{
    QTest::addColumn<int>("classe");
    QTest::addColumn<bool>("aperte");
    // The range goes one step beyond the known classes at both ends, so 0 and 7 prove that an
    // unknown class leaves the ages closed. Class 6 is the only one that opens them.
    for (int c = 0; c <= 7; ++c)
        QTest::addRow("classe %d", c) << c << (c == 6);
}

void TestValoriRiferimento::classeEta()
{
    QFETCH(int, classe);
    QTEST(EtaModificabili(classe), "aperte");
}

// One letter decides four editors: "M" opens the pair of bounds, "S" and "I" one editor each. A
// letter outside these opens none, rather than falling back to Min-Max.
void TestValoriRiferimento::intervallo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("da");
    QTest::addColumn<bool>("a");
    QTest::addColumn<bool>("superiore");
    QTest::addColumn<bool>("inferiore");
    QTest::newRow("Min-Max") << "M" << true << true << false << false;
    QTest::newRow("Superiore a") << "S" << false << false << true << false;
    QTest::newRow("Inferiore a") << "I" << false << false << false << true;
    QTest::newRow("altra lettera") << "X" << false << false << false << false;
}

void TestValoriRiferimento::intervallo()
{
    QFETCH(QString, tipo);
    const EditoriIntervallo e = EditoriAperti(tipo);
    QTEST(e.minMaxDa, "da");
    QTEST(e.minMaxA, "a");
    QTEST(e.superiore, "superiore");
    QTEST(e.inferiore, "inferiore");
}

// The rows fix both the message and the editor it refers to. For a numeric Min-Max value the order
// is: maximum present, minimum present, maximum above minimum, and then the ages.
void TestValoriRiferimento::controlli_data()
{
    QTest::addColumn<bool>("numerico");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QVariant>("minimo");
    QTest::addColumn<QVariant>("massimo");
    QTest::addColumn<int>("classe");
    QTest::addColumn<QVariant>("etaMin");
    QTest::addColumn<QVariant>("etaMax");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<CampoValore>("campo");
    // An invalid QVariant plays the part of a field left empty.
    const QVariant n;
    const QVariant v10(10.0), v20(20.0), e18(18), e65(65);
    QTest::newRow("Min-Max completo") << true << "M" << v10 << v20 << 1 << n << n << QString() << CampoValore::Nessuno;
    // Several faults at once: the first in order is the one reported.
    QTest::newRow("Min-Max vuoto: prima il massimo")
        << true << "M" << n << n << 6 << n << n << kMancaValoreMassimo << CampoValore::MinMaxA;
    // The ages are missing as well, since class 6 asks for them, but the bounds are checked first
    // and the minimum is what gets reported.
    QTest::newRow("Min-Max senza minimo, poi le età")
        << true << "M" << n << v20 << 6 << n << n << kMancaValoreMinimo << CampoValore::MinMaxDa;
    // The maximum must be strictly greater: 10 and 10 is refused with the same message as 20 and
    // 10.
    QTest::newRow("Min-Max uguali") << true << "M" << v10 << v10 << 1 << n << n << kMassimoNonSuperiore
                                    << CampoValore::MinMaxA;
    QTest::newRow("Min-Max rovesciati") << true << "M" << v20 << v10 << 1 << n << n << kMassimoNonSuperiore
                                        << CampoValore::MinMaxA;
    // Guards against a comparison on whole numbers: 0.5 and 0.6 would become equal if rounded or
    // cut, and the value would be refused.
    QTest::newRow("Min-Max decimali") << true << "M" << QVariant(0.5) << QVariant(0.6) << 1 << n << n << QString()
                                      << CampoValore::Nessuno;
    // "I" uses only the maximum. The message is the one of Min-Max, but the field is the editor of
    // this interval type, so the two results must be checked together.
    QTest::newRow("Inferiore a senza massimo")
        << true << "I" << v10 << n << 1 << n << n << kMancaValoreMassimo << CampoValore::Inferiore;
    QTest::newRow("Inferiore a: il minimo non conta") << true << "I" << n << v10 << 1 << n << n << QString()
                                                      << CampoValore::Nessuno;
    // "S" is the mirror case: only the minimum counts, and the 10 given as maximum does not make
    // up for it.
    QTest::newRow("Superiore a senza minimo")
        << true << "S" << n << v10 << 1 << n << n << kMancaValoreMinimo << CampoValore::Superiore;
    QTest::newRow("Superiore a: il massimo non conta") << true << "S" << v20 << n << 1 << n << n << QString()
                                                       << CampoValore::Nessuno;
    QTest::newRow("non numerico: i limiti non contano") << false << "M" << n << n << 1 << n << n << QString()
                                                         << CampoValore::Nessuno;
    // Both ages are missing and the minimum is the one reported. The ages are checked minimum
    // first, the opposite of the bounds.
    QTest::newRow("intervallo senza età minima")
        << true << "M" << v10 << v20 << 6 << n << n << kMancaEtaMinima << CampoValore::EtaMin;
    // The first column is false here: an exam that is not numeric skips the bounds but not the
    // ages.
    QTest::newRow("intervallo senza età massima")
        << false << "M" << n << n << 6 << e18 << n << kMancaEtaMassima << CampoValore::EtaMax;
    // The ages follow the same strict rule as the bounds, so a range from 18 to 18 is refused.
    QTest::newRow("età uguali") << true << "M" << v10 << v20 << 6 << e18 << e18 << kEtaMassimaNonSuperiore
                                << CampoValore::EtaMax;
    QTest::newRow("età rovesciate") << false << "M" << n << n << 6 << e65 << e18 << kEtaMassimaNonSuperiore
                                    << CampoValore::EtaMax;
    QTest::newRow("età in ordine") << true << "M" << v10 << v20 << 6 << e18 << e65 << QString() << CampoValore::Nessuno;
    QTest::newRow("fascia fissa: le età non contano") << true << "M" << v10 << v20 << 4 << n << n << QString()
                                                      << CampoValore::Nessuno;
}

void TestValoriRiferimento::controlli()
{
    QFETCH(bool, numerico);
    QFETCH(QString, tipo);
    QFETCH(QVariant, minimo);
    QFETCH(QVariant, massimo);
    QFETCH(int, classe);
    QFETCH(QVariant, etaMin);
    QFETCH(QVariant, etaMax);
    // The sex is left at its default because the checks on a single value give the same answer
    // without it being varied here.
    ValoreRiferimento v = NuovoValoreRiferimento();
    v.TipoIntervallo = tipo;
    v.ValoreMin = minimo;
    v.ValoreMax = massimo;
    v.IDClasseEta = classe;
    v.EtaMin = etaMin;
    v.EtaMax = etaMax;
    const EsitoControlloValore e = ControllaValore(v, numerico);
    QTEST(e.messaggio, "messaggio");
    QTEST(e.campo, "campo");
}

// "riga" is the position of the value being edited. It is compared with the values that share a
// sex with it, and "E" shares one with both "M" and "F".
void TestValoriRiferimento::fasceEta_data()
{
    QTest::addColumn<QStringList>("valori");
    QTest::addColumn<int>("riga");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("tutte le età per uomini e per donne") << QStringList{"M1", "F1"} << 1 << QString();
    // The three values are all of class 1, so the edited one meets a repeated band. That message
    // comes before the one saying that all ages must stand alone.
    QTest::newRow("tutte le età per entrambi sopra uomini e donne") << QStringList{"M1", "F1", "E1"} << 2
                                                                    << kFasciaNonCompatibile;
    // Class 1 covers every age, so it cannot stand beside another class for a shared sex. The next
    // row swaps the two values to show that it does not matter which one is edited.
    QTest::newRow("tutte le età con una fascia fissa") << QStringList{"E1", "M4"} << 1 << kTutteLeEtaUnaVolta;
    QTest::newRow("una fascia fissa accanto a tutte le età") << QStringList{"M4", "E1"} << 1 << kTutteLeEtaUnaVolta;
    QTest::newRow("stessa fascia, sessi diversi") << QStringList{"M4", "F4"} << 1 << QString();
    QTest::newRow("stessa fascia, un sesso e entrambi") << QStringList{"E4", "F4"} << 1 << kFasciaNonCompatibile;
    // The edited M3 skips F2 and meets the first M3, so a repetition is found even when the two
    // rows are not adjacent.
    QTest::newRow("stessa fascia, stesso sesso") << QStringList{"M3", "F2", "M3"} << 2 << kFasciaNonCompatibile;
    QTest::newRow("fasce diverse dello stesso sesso") << QStringList{"M2", "M3", "M4", "M5"} << 3 << QString();
    // Class 6 is exempt from the rule on repeated bands, and the overlap of the ranges is not
    // looked at: all four are 18 to 65.
    QTest::newRow("intervalli espliciti quanti si vuole") << QStringList{"E6", "M6", "F6", "E6"} << 3 << QString();
    QTest::newRow("intervalli espliciti e fasce fisse") << QStringList{"E6", "E6", "M4"} << 2 << QString();
    // The exemption covers repetition only. A range still counts as another value beside class 1.
    QTest::newRow("intervalli espliciti e tutte le età") << QStringList{"M6", "M1"} << 1 << kTutteLeEtaUnaVolta;
    // Values that do not share a sex with the edited one are not compared,
    // even when they clash among themselves.
    QTest::newRow("solo chi condivide il sesso") << QStringList{"F4", "F4", "M4"} << 2 << QString();
    // The edited E2 repeats nothing, yet it is refused: it shares a sex with both F4 values, and
    // these clash with each other. The opposite of the row above, where M4 leaves them out.
    QTest::newRow("entrambi i sessi li confronta tutti") << QStringList{"F4", "F4", "E2"} << 2 << kFasciaNonCompatibile;
    // A class the list does not know counts among the values, not as a band.
    QTest::newRow("classe sconosciuta con tutte le età") << QStringList{"E0", "E1"} << 1 << kTutteLeEtaUnaVolta;
    // Class 0 appears twice without a clash, and with no class 1 in the list the rule on all ages
    // does not apply either.
    QTest::newRow("classi sconosciute ripetute") << QStringList{"E0", "E0", "E7"} << 1 << QString();
}

void TestValoriRiferimento::fasceEta()
{
    QFETCH(QStringList, valori);
    QFETCH(int, riga);
    QTEST(ControllaFasceEta(fasce(valori), riga), "messaggio");
}

void TestValoriRiferimento::unSoloValoreNonSiConfronta()
{
    // A list of one passes whatever its class, even 0, which no band corresponds to.
    for (const QString &c : {QStringLiteral("E0"), QStringLiteral("M1"), QStringLiteral("F6")})
        QVERIFY2(ControllaValoreNellElenco(fasce({c}), 0, true).valido(), qPrintable(c));
    // Two values: the bands are compared.
    const EsitoControlloValore due = ControllaValoreNellElenco(fasce({"E1", "M4"}), 1, true);
    QCOMPARE(due.messaggio, kTutteLeEtaUnaVolta);
    // A clash of bands belongs to no single editor, so the field stays Nessuno although there is a
    // message. Nessuno alone therefore does not mean that the value is good.
    QCOMPARE(due.campo, CampoValore::Nessuno);
}

void TestValoriRiferimento::controlliDelValorePrimaDelleFasce()
{
    // Two faults are set up in the same row: the band is repeated and, after the next line, the
    // maximum is missing. The numeric flag then decides which of them is reported.
    QList<ValoreRiferimento> valori = fasce({"E1", "E1"});
    valori[1].ValoreMax = QVariant();
    QCOMPARE(ControllaValoreNellElenco(valori, 1, true).messaggio, kMancaValoreMassimo);
    // Not numeric: the bounds do not count, the bands do.
    QCOMPARE(ControllaValoreNellElenco(valori, 1, false).messaggio, kFasciaNonCompatibile);
}

// The value is filled with more than any one interval type uses, so that each call shows what is
// dropped and what is kept.
void TestValoriRiferimento::valorePulito()
{
    ValoreRiferimento v = NuovoValoreRiferimento();
    v.ValoreMin = 1.0;
    v.ValoreMax = 5.0;
    v.EtaMin = 18;
    v.EtaMax = 30;
    v.TipoIntervallo = QStringLiteral("I");
    // Type "I" keeps the maximum 5 and drops the minimum 1. The ages 18 and 30 go as well, because
    // class 1 does not open them.
    ValoreRiferimento p = ValorePulito(v, true);
    QVERIFY(p.ValoreMin.isNull());
    QCOMPARE(p.ValoreMax, QVariant(5.0));
    QVERIFY(p.EtaMin.isNull() && p.EtaMax.isNull());
    v.TipoIntervallo = QStringLiteral("S");
    v.IDClasseEta = 6;
    // The minimum is still 1 here although the first call dropped it from its result, so
    // ValorePulito() must leave its argument as it was.
    p = ValorePulito(v, true);
    QCOMPARE(p.ValoreMin, QVariant(1.0));
    QVERIFY(p.ValoreMax.isNull());
    QCOMPARE(p.EtaMin, QVariant(18));
    QCOMPARE(p.EtaMax, QVariant(30));
    // An exam not numeric now keeps its bounds: its kind may come back.
    v.TipoIntervallo = QStringLiteral("I");
    // The same type "I" with the flag true lost its minimum above, so the flag alone makes the
    // difference.
    QCOMPARE(ValorePulito(v, false).ValoreMin, QVariant(1.0));
}

// Both comma and point are decimal marks, whatever the system locale, and spaces around the number
// are ignored.
void TestValoriRiferimento::numeriDigitati_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QVariant>("numero");
    QTest::newRow("virgola") << "0,5" << QVariant(0.5);
    QTest::newRow("punto") << "12.25" << QVariant(12.25);
    QTest::newRow("intero") << " 110 " << QVariant(110.0);
    QTest::newRow("negativo") << "-3" << QVariant(-3.0);
    QTest::newRow("vuoto") << "" << QVariant();
    // Text that is only the start of a number must read as no value. Read as zero, it would pass
    // for a real bound.
    QTest::newRow("solo il segno") << "-" << QVariant();
    QTest::newRow("solo la virgola") << "," << QVariant();
}

void TestValoriRiferimento::numeriDigitati()
{
    QFETCH(QString, testo);
    QFETCH(QVariant, numero);
    const QVariant letto = LeggiNumeroValore(testo);
    // Null is compared before the number, because a null QVariant converts to 0.0 and the two
    // cases would otherwise look alike.
    QCOMPARE(letto.isNull(), numero.isNull());
    if (!numero.isNull())
        QCOMPARE(letto.toDouble(), numero.toDouble());
}

// No GUI application is created, so these tests run without a display. A test that used a widget
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestValoriRiferimento)
#include "tst_valoririferimento.moc"
