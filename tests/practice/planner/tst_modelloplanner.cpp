/*
 * Checks the geometry of the planner with plain numbers and no widgets. Each test fills a set of
 * parameters, usually from base(), and passes it to imposta, which has to come first because
 * columns, slots and pixel positions are computed from it. Appointments are then laid out by
 * disponi into pieces, one for each day column they touch, and points are turned back into cells,
 * pieces or new times for dragging. The expected values follow from one fixed layout with
 * 400-pixel columns and 20-pixel slots, so a change in base() affects nearly every test.
 */
#include "practice/planner/ModelloPlanner.h"

#include <QtTest>

// The planner's layout without widgets: columns, headers, slots, items side
// by side and over midnight, completion bar, hit-testing and drag snapping.
class TestModelloPlanner : public QObject
{
    Q_OBJECT
private slots:
    void colonne_data();
    void colonne();
    void intestazioneGiorno_data();
    void intestazioneGiorno();
    void regolaCompatta_data();
    void regolaCompatta();
    void slot_data();
    void slot();
    void giorniInattivi();
    void sovrapposti_data();
    void sovrapposti();
    void mezzanotte();
    void fuoriOrarioRestaVisibile();
    void completamento_data();
    void completamento();
    void cellaIn_data();
    void cellaIn();
    void pezzoIn();
    void destinazione_data();
    void destinazione();
    void nuovaFine_data();
    void nuovaFine();

private:
    static ParametriPlanner base();
    // Times are text in the form yyyy-MM-dd HH:mm; anything else gives an invalid QDateTime. The
    // default resource 1 is the first one in base().
    static AppuntamentoPlanner app(qint64 id, const QString &inizio, const QString &fine, int risorsa = 1);
};

// Monday 15 March 2027, 09:00-19:00 in 30-minute slots, two resources,
// a planner of 1656x600: 56 pixels of hours, then 1600 of columns, 42 of
// headers, 20 of completion bar and 538 of slots.
ParametriPlanner TestModelloPlanner::base()
{
    ParametriPlanner p;
    // Hours, slot length and grouping are not set here, so these tests also rely on the defaults:
    // 09:00 to 19:00, 30 minutes, and days holding their resources.
    p.primoGiorno = QDate(2027, 3, 15);
    p.numeroGiorni = 2;
    p.risorse = {{1, QStringLiteral("Studio 1")}, {7, QStringLiteral("Studio 2")}};
    // The height is made of 42 pixels of headers, 21 slots of 20 and a bar of 20, so one slot is
    // exactly 20 pixels and one pixel is a minute and a half.
    p.area = QSizeF(1656, 42 + 21 * 20 + 20);
    return p;
}

AppuntamentoPlanner TestModelloPlanner::app(qint64 id, const QString &inizio, const QString &fine, int risorsa)
{
    AppuntamentoPlanner a;
    a.idAppuntamento = id;
    a.inizio = QDateTime::fromString(inizio, QStringLiteral("yyyy-MM-dd HH:mm"));
    a.fine = QDateTime::fromString(fine, QStringLiteral("yyyy-MM-dd HH:mm"));
    a.idRisorsa = risorsa;
    return a;
}

void TestModelloPlanner::colonne_data()
{
    QTest::addColumn<int>("giorni");
    QTest::addColumn<bool>("perGiorno");
    QTest::addColumn<QStringList>("attese");   // "day of month/resource id"
    // Grouping by day changes the resource fastest, grouping by resource changes the day fastest.
    // With a single day the two orders coincide.
    QTest::newRow("per giorno") << 2 << true << QStringList{"15/1", "15/7", "16/1", "16/7"};
    QTest::newRow("per risorsa") << 2 << false << QStringList{"15/1", "16/1", "15/7", "16/7"};
    QTest::newRow("un giorno") << 1 << false << QStringList{"15/1", "15/7"};
}

void TestModelloPlanner::colonne()
{
    QFETCH(int, giorni);
    QFETCH(bool, perGiorno);
    QFETCH(QStringList, attese);
    ParametriPlanner p = base();
    p.numeroGiorni = giorni;
    p.raggruppaPerGiorno = perGiorno;
    ModelloPlanner m;
    m.imposta(p);
    QStringList trovate;
    for (const ColonnaPlanner &c : m.colonne())
        trovate << QStringLiteral("%1/%2").arg(c.giorno.day()).arg(c.idRisorsa);
    QCOMPARE(trovate, attese);
    // The 1600 pixels right of the hours are shared equally: four columns are 400 wide and the
    // last starts at 56 + 3 * 400 = 1256; two columns are 800 wide.
    const double larghezza = 1600.0 / attese.size();
    QCOMPARE(m.colonne().last().rettangolo.left(), 56 + larghezza * (attese.size() - 1));
    QCOMPARE(m.colonne().last().rettangolo.width(), larghezza);
}

void TestModelloPlanner::intestazioneGiorno_data()
{
    QTest::addColumn<QDate>("giorno");
    QTest::addColumn<bool>("corta");
    QTest::addColumn<QString>("testo");
    // The day number has no leading zero. The test sets no locale, so the Italian names must come
    // out whatever the language of the machine.
    QTest::newRow("lunedì corto") << QDate(2027, 3, 15) << true << "lun 15 mar";
    QTest::newRow("lunedì lungo") << QDate(2027, 3, 15) << false << "lunedì 15 marzo";
    QTest::newRow("domenica") << QDate(2027, 8, 1) << false << "domenica 1 agosto";
    QTest::newRow("mercoledì corto") << QDate(2027, 12, 29) << true << "mer 29 dic";
}

void TestModelloPlanner::intestazioneGiorno()
{
    QFETCH(QDate, giorno);
    QFETCH(bool, corta);
    QTEST(ModelloPlanner::intestazioneGiorno(giorno, corta), "testo");
}

void TestModelloPlanner::regolaCompatta_data()
{
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<int>("giorni");
    QTest::addColumn<int>("risorse");
    QTest::addColumn<bool>("perGiorno");
    QTest::addColumn<bool>("compatto");
    QTest::addColumn<bool>("corta");
    // With seven columns the compact layout begins somewhere between 980 and 900 pixels, and short
    // headers between 707 and 700. The rows sit close to the limits, so a small change to the rule
    // shows up here.
    QTest::newRow("900, 7x1") << 900 << 7 << 1 << true << true << false;
    QTest::newRow("980, 7x1") << 980 << 7 << 1 << true << false << false;
    QTest::newRow("700, 7x1") << 700 << 7 << 1 << true << true << true;
    QTest::newRow("707, 7x1") << 707 << 7 << 1 << true << true << false;
    // Days holding their resources count the days, resources holding their
    // days count every column.
    QTest::newRow("1200, 5x3 per giorno") << 1200 << 5 << 3 << true << true << false;
    // Both rows with fifteen columns are compact, but only this one shortens the headers, because
    // here a day header is as wide as one column instead of three.
    QTest::newRow("1200, 5x3 per risorsa") << 1200 << 5 << 3 << false << true << true;
    QTest::newRow("1600, 2x2") << 1600 << 2 << 2 << true << false << false;
}

void TestModelloPlanner::regolaCompatta()
{
    QFETCH(int, larghezza);
    QFETCH(int, giorni);
    QFETCH(int, risorse);
    QFETCH(bool, perGiorno);
    ParametriPlanner p = base();
    p.area.setWidth(larghezza);
    p.numeroGiorni = giorni;
    p.raggruppaPerGiorno = perGiorno;
    p.risorse.clear();
    for (int r = 0; r < risorse; ++r)
        p.risorse << RisorsaPlanner{r + 1, QStringLiteral("R%1").arg(r + 1)};
    ModelloPlanner m;
    m.imposta(p);
    QTEST(m.compatto(), "compatto");
    QTEST(m.intestazioneCorta(), "corta");
}

void TestModelloPlanner::slot_data()
{
    QTest::addColumn<QTime>("inizio");
    QTest::addColumn<QTime>("fine");
    QTest::addColumn<int>("minuti");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QTime>("ultima");
    // The closing hour starts a slot of its own, so ten hours in half hours give 600 / 30 + 1 = 21
    // slots and the grid ends at 19:30.
    QTest::newRow("9-19 a 30") << QTime(9, 0) << QTime(19, 0) << 30 << 21 << QTime(19, 0);
    QTest::newRow("9-19 a 60") << QTime(9, 0) << QTime(19, 0) << 60 << 11 << QTime(19, 0);
    QTest::newRow("8:15-13:30 a 45") << QTime(8, 15) << QTime(13, 30) << 45 << 8 << QTime(13, 30);
    // 600 minutes hold six whole steps of 90, plus the first slot makes 7; the last one starts at
    // 09:00 + 6 * 90 minutes = 18:00, before the closing hour.
    QTest::newRow("9-19 a 90") << QTime(9, 0) << QTime(19, 0) << 90 << 7 << QTime(18, 0);
    // The last slot runs from 23:50 to midnight, so the slots can fill the whole day.
    QTest::newRow("0-23:50 a 10") << QTime(0, 0) << QTime(23, 50) << 10 << 144 << QTime(23, 50);
}

void TestModelloPlanner::slot()
{
    QFETCH(QTime, inizio);
    QFETCH(QTime, fine);
    QFETCH(int, minuti);
    QFETCH(int, numero);
    ParametriPlanner p = base();
    p.inizio = inizio;
    p.fine = fine;
    p.minutiSlot = minuti;
    ModelloPlanner m;
    m.imposta(p);
    QCOMPARE(m.numeroSlot(), numero);
    QTEST(m.oraSlot(numero - 1), "ultima");
    // Column 2 is the first resource on the second day, which holds only while days are the outer
    // group.
    QCOMPARE(m.inizioCella(2, 0), QDateTime(QDate(2027, 3, 16), m.oraSlot(0)));
    QCOMPARE(m.inizioCella(0, 1), m.fineCella(0, 0));
    // The height comes from the area and not from the number of slots: 420 pixels are divided
    // among 7 slots as well as among 144.
    QCOMPARE(m.colonne().first().rettangolo.height(), 21 * 20.0);
}

void TestModelloPlanner::giorniInattivi()
{
    ParametriPlanner p = base();
    p.primoGiorno = QDate(2027, 3, 19);     // Friday
    p.numeroGiorni = 3;
    p.risorse = {{1, "Studio 1"}};
    ModelloPlanner m;
    m.imposta(p);
    // By default no day is inactive, weekends included: the model marks only the days it is told
    // about.
    for (const ColonnaPlanner &c : m.colonne())
        QVERIFY(!c.inattiva);
    p.giorniInattivi = {false, false, false, false, false, true, true};
    // A second imposta on the same model recomputes the columns, so the new flags take effect.
    // Their index 0 is Monday, which makes Saturday and Sunday the inactive ones.
    m.imposta(p);
    QCOMPARE(m.colonne().at(0).inattiva, false);
    QCOMPARE(m.colonne().at(1).inattiva, true);
    QCOMPARE(m.colonne().at(2).inattiva, true);
}

void TestModelloPlanner::sovrapposti_data()
{
    QTest::addColumn<QStringList>("orari");     // "HH:mm-HH:mm" on 15 March, resource 1
    QTest::addColumn<QList<int>>("corsie");
    QTest::addColumn<QList<int>>("corsia");
    // An item that starts when another ends does not overlap it, so both keep the full width.
    QTest::newRow("soli") << QStringList{"09:00-10:00", "10:00-11:00"} << QList<int>{1, 1} << QList<int>{0, 0};
    QTest::newRow("due insieme") << QStringList{"09:00-10:00", "09:30-10:30"} << QList<int>{2, 2} << QList<int>{0, 1};
    // The third item starts at 10:00, just when the first leaves lane 0, and takes that lane
    // again. It never meets the first, but both overlap the second, so all three share a width of
    // two lanes.
    QTest::newRow("catena di tre") << QStringList{"09:00-10:00", "09:30-11:00", "10:00-10:30"} << QList<int>{2, 2, 2}
                                   << QList<int>{0, 1, 0};
    // At 09:45 all three are running, so a third lane is needed and every item of the group gets a
    // third of the width.
    QTest::newRow("tre insieme") << QStringList{"09:00-12:00", "09:30-10:00", "09:45-10:15"} << QList<int>{3, 3, 3}
                                 << QList<int>{0, 1, 2};
    // The lane count belongs to a group of overlapping items: the one at 14:00 is full width
    // although the morning needed two lanes.
    QTest::newRow("gruppo poi solo") << QStringList{"09:00-10:00", "09:00-09:30", "14:00-15:00"} << QList<int>{2, 2, 1}
                                     << QList<int>{0, 1, 0};
}

void TestModelloPlanner::sovrapposti()
{
    QFETCH(QStringList, orari);
    QFETCH(QList<int>, corsie);
    QFETCH(QList<int>, corsia);
    QList<AppuntamentoPlanner> elenco;
    for (int i = 0; i < orari.size(); ++i) {
        const QStringList o = orari.at(i).split('-');
        elenco << app(i + 1, "2027-03-15 " + o.at(0), "2027-03-15 " + o.at(1));
    }
    ModelloPlanner m;
    m.imposta(base());
    const QList<PezzoPlanner> pezzi = m.disponi(elenco);
    QCOMPARE(pezzi.size(), orari.size());
    for (const PezzoPlanner &p : pezzi) {
        QCOMPARE(p.colonna, 0);
        // Expected values are looked up through indiceAppuntamento, the position in the input
        // list, so the check does not depend on the order of the pieces.
        QCOMPARE(p.corsie, corsie.at(p.indiceAppuntamento));
        QCOMPARE(p.corsia, corsia.at(p.indiceAppuntamento));
        QCOMPARE(p.rettangolo.width(), 400.0 / p.corsie);
        // With two lanes each is 200 pixels wide, so lane 1 of the first column starts at 56 + 200
        // = 256.
        QCOMPARE(p.rettangolo.left(), 56 + p.corsia * 400.0 / p.corsie);
        const AppuntamentoPlanner &a = elenco.at(p.indiceAppuntamento);
        // 540 is 09:00 in minutes. An item at 09:30 starts 30 minutes later, which is one slot of
        // 20 pixels, so its top is at 42 + 20 = 62.
        QCOMPARE(p.rettangolo.top(), 42 + (a.inizio.time().msecsSinceStartOfDay() / 60000 - 540) / 30.0 * 20);
        QCOMPARE(p.rettangolo.bottom(), 42 + (a.fine.time().msecsSinceStartOfDay() / 60000 - 540) / 30.0 * 20);
    }
}

void TestModelloPlanner::mezzanotte()
{
    ParametriPlanner p = base();
    p.inizio = QTime(0, 0);
    // The slot starting at 23:30 reaches midnight, so the grid covers the whole day and pieces can
    // touch both of its edges.
    p.fine = QTime(23, 30);                 // 48 slots
    p.numeroGiorni = 3;
    p.risorse = {{1, "Studio 1"}, {7, "Studio 2"}};
    ModelloPlanner m;
    m.imposta(p);
    // The first appointment gives two pieces, the second only its part on the 15th because the
    // 14th is not shown, the third one piece, and the last none: four in all.
    const QList<PezzoPlanner> pezzi = m.disponi({app(1, "2027-03-15 22:00", "2027-03-16 02:00", 7),
                                                 app(2, "2027-03-14 23:00", "2027-03-15 01:00", 1),
                                                 app(3, "2027-03-17 23:00", "2027-03-18 00:00", 1),
                                                 app(4, "2027-03-17 23:00", "2027-03-19 00:00", 9)});
    QCOMPARE(pezzi.size(), 4);
    // Sorted by column: day 15 Studio 1 (0), day 15 Studio 2 (1), day 16 Studio 2 (3), day 17 Studio 1 (4).
    QCOMPARE(pezzi.at(0).indiceAppuntamento, 1);
    QCOMPARE(pezzi.at(0).colonna, 0);
    // The flag for an earlier part is set even though that part falls on a day outside the view.
    QVERIFY(pezzi.at(0).continuaPrima && !pezzi.at(0).continuaDopo);
    QCOMPARE(pezzi.at(0).rettangolo.top(), 42.0);
    QCOMPARE(pezzi.at(1).colonna, 1);
    QVERIFY(!pezzi.at(1).continuaPrima && pezzi.at(1).continuaDopo);
    // The piece is cut at midnight, while the appointment itself runs on until 02:00 in the next
    // column of the same resource.
    QCOMPARE(pezzi.at(1).fine, QDateTime(QDate(2027, 3, 16), QTime(0, 0)));
    QCOMPARE(pezzi.at(1).rettangolo.bottom(), m.colonne().at(1).rettangolo.bottom());
    QCOMPARE(pezzi.at(2).colonna, 3);
    QCOMPARE(pezzi.at(2).inizio, QDateTime(QDate(2027, 3, 16), QTime(0, 0)));
    QCOMPARE(pezzi.at(2).fine, QDateTime(QDate(2027, 3, 16), QTime(2, 0)));
    // Ending at midnight sharp leaves the next day alone; a resource not
    // shown gives nothing.
    QCOMPARE(pezzi.at(3).colonna, 4);
    QVERIFY(!pezzi.at(3).continuaDopo);
}

void TestModelloPlanner::fuoriOrarioRestaVisibile()
{
    ModelloPlanner m;
    m.imposta(base());
    // One item ends before the first slot and the other starts after 19:30, the end of the last.
    // Both are held at the nearest edge with some height left, so they can still be seen and
    // clicked.
    const QList<PezzoPlanner> pezzi = m.disponi({app(1, "2027-03-15 07:00", "2027-03-15 08:00"),
                                                 app(2, "2027-03-15 20:00", "2027-03-15 21:00")});
    QCOMPARE(pezzi.size(), 2);
    const QRectF colonna = m.colonne().at(0).rettangolo;
    QCOMPARE(pezzi.at(0).rettangolo.top(), colonna.top());
    QVERIFY(pezzi.at(0).rettangolo.height() > 0);
    QCOMPARE(pezzi.at(1).rettangolo.bottom(), colonna.bottom());
    QVERIFY(pezzi.at(1).rettangolo.height() > 0);
}

void TestModelloPlanner::completamento_data()
{
    QTest::addColumn<QStringList>("orari");
    QTest::addColumn<double>("quota");
    // 21 slots of 30 minutes: 630 minutes shown.
    QTest::newRow("vuota") << QStringList{} << 0.0;
    QTest::newRow("un'ora") << QStringList{"10:00-11:00"} << 60 / 630.0;
    // The two items cover 10:00 to 11:30 together, which is 90 minutes; adding their lengths would
    // give 120.
    QTest::newRow("sovrapposti contati una volta") << QStringList{"10:00-11:00", "10:30-11:30"} << 90 / 630.0;
    // Only the parts inside the grid count: 09:00 to 09:30 from the first item and 19:00 to 19:30
    // from the second, because the last slot ends at 19:30.
    QTest::newRow("fuori orario tagliato") << QStringList{"08:00-09:30", "19:00-21:00"} << 60 / 630.0;
    QTest::newRow("piena") << QStringList{"00:00-23:59"} << 1.0;
}

void TestModelloPlanner::completamento()
{
    QFETCH(QStringList, orari);
    QList<AppuntamentoPlanner> elenco;
    for (const QString &o : orari)
        elenco << app(1, "2027-03-15 " + o.left(5), "2027-03-15 " + o.mid(6));
    // This ten-hour item belongs to column 1 and must not raise the share of column 0, so even the
    // empty row is tested with one appointment in the list.
    elenco << app(99, "2027-03-15 09:00", "2027-03-15 19:00", 7);     // another resource
    ModelloPlanner m;
    m.imposta(base());
    QTEST(m.completamento(0, elenco), "quota");
}

void TestModelloPlanner::cellaIn_data()
{
    QTest::addColumn<QPointF>("punto");
    QTest::addColumn<int>("colonna");
    QTest::addColumn<int>("slot");
    QTest::newRow("prima cella") << QPointF(57, 43) << 0 << 0;
    // x 466 lies in the column from 456 to 856, and y 107 is 65 pixels below the headers, which is
    // slot 3, starting at 10:30.
    QTest::newRow("seconda colonna, 10:30") << QPointF(456 + 10, 42 + 3 * 20 + 5) << 1 << 3;
    // One pixel inside the right and lower edges: the final slot runs from y 442 to 462, where the
    // completion bar begins.
    QTest::newRow("ultima cella") << QPointF(1655, 42 + 21 * 20 - 1) << 3 << 20;
    // A column of -1 in the table means that no cell is expected: the hours, the headers and the
    // bar all lie outside the grid.
    QTest::newRow("colonna delle ore") << QPointF(20, 100) << -1 << -1;
    QTest::newRow("intestazione") << QPointF(300, 20) << -1 << -1;
    QTest::newRow("barra di completamento") << QPointF(300, 42 + 21 * 20 + 5) << -1 << -1;
}

void TestModelloPlanner::cellaIn()
{
    QFETCH(QPointF, punto);
    QFETCH(int, colonna);
    QFETCH(int, slot);
    ModelloPlanner m;
    m.imposta(base());
    const auto cella = m.cellaIn(punto);
    QCOMPARE(cella.has_value(), colonna >= 0);
    if (cella) {
        QCOMPARE(cella->colonna, colonna);
        QCOMPARE(cella->slot, slot);
        // The rectangle of the found cell must contain the point, so the two conversions are
        // checked against each other.
        QVERIFY(m.rettangoloCella(colonna, slot).contains(punto));
    }
}

void TestModelloPlanner::pezzoIn()
{
    ModelloPlanner m;
    m.imposta(base());
    // The items overlap and split the column: the first covers x 56 to 256 and y 82 to 122, the
    // second x 256 to 456 and y 102 to 142.
    const QList<PezzoPlanner> pezzi = m.disponi({app(1, "2027-03-15 10:00", "2027-03-15 11:00"),
                                                 app(2, "2027-03-15 10:30", "2027-03-15 11:30")});
    QCOMPARE(ModelloPlanner::pezzoIn(pezzi, QPointF(100, 42 + 2 * 20 + 5)), 0);
    // pezzoIn gives a position in the list of pieces, not of appointments, so the appointment is
    // reached through the piece.
    QCOMPARE(pezzi.at(ModelloPlanner::pezzoIn(pezzi, QPointF(300, 42 + 4 * 20 + 5))).indiceAppuntamento, 1);
    // This point is in the second lane but at y 67, above both items, so the result is -1.
    QCOMPARE(ModelloPlanner::pezzoIn(pezzi, QPointF(300, 42 + 1 * 20 + 5)), -1);
}

void TestModelloPlanner::destinazione_data()
{
    QTest::addColumn<QPointF>("rilascio");
    QTest::addColumn<QDateTime>("inizio");
    QTest::addColumn<int>("risorsa");
    // Grabbed at (100, 42 + 2 * 20 + 5): column 0, the 10:00 slot.
    const QDate d15(2027, 3, 15), d16(2027, 3, 16);
    QTest::newRow("fermo") << QPointF(100, 87) << QDateTime(d15, QTime(10, 0)) << 1;
    QTest::newRow("giù di poco resta") << QPointF(100, 87 + 3) << QDateTime(d15, QTime(10, 0)) << 1;
    // Eleven pixels are more than half of a 20-pixel slot, so the item moves by one slot; the
    // three pixels of the row above leave it at 10:00.
    QTest::newRow("giù di mezzo slot e più") << QPointF(100, 87 + 11) << QDateTime(d15, QTime(10, 30)) << 1;
    QTest::newRow("su di due slot") << QPointF(100, 87 - 40) << QDateTime(d15, QTime(9, 0)) << 1;
    QTest::newRow("altra risorsa") << QPointF(500, 87) << QDateTime(d15, QTime(10, 0)) << 7;
    // x 900 falls in column 2, the first resource on the 16th, and 120 pixels are six slots, or
    // three hours.
    QTest::newRow("giorno dopo, tre ore più tardi") << QPointF(900, 87 + 120) << QDateTime(d16, QTime(13, 0)) << 1;
    // A release beyond the sides counts as the nearest column, so the drag still has a valid day
    // and resource.
    QTest::newRow("oltre il bordo destro") << QPointF(5000, 87) << QDateTime(d16, QTime(10, 0)) << 7;
    QTest::newRow("oltre il bordo sinistro") << QPointF(-5, 87) << QDateTime(d15, QTime(10, 0)) << 1;
}

void TestModelloPlanner::destinazione()
{
    QFETCH(QPointF, rilascio);
    QFETCH(QDateTime, inizio);
    ModelloPlanner m;
    m.imposta(base());
    // Off the grid by ten minutes: the move lands on the slots.
    const AppuntamentoPlanner a = app(1, "2027-03-15 10:10", "2027-03-15 10:55");
    // Only the distance from the grab point matters vertically, so the item does not jump when it
    // is grabbed below its start.
    const auto d = m.destinazione(a, QPointF(100, 87), rilascio);
    QVERIFY(d);
    QCOMPARE(d->inizio, inizio);
    // A move keeps the length: the 45 minutes stay although they are not a multiple of the slot,
    // so the end may fall off the grid.
    QCOMPARE(d->inizio.secsTo(d->fine), 45 * 60);
    QTEST(d->idRisorsa, "risorsa");
}

void TestModelloPlanner::nuovaFine_data()
{
    QTest::addColumn<double>("spostamento");
    QTest::addColumn<QTime>("fine");
    // 10:10-10:55 grabbed at its lower edge; slots of 20 pixels, 30 minutes.
    QTest::newRow("giù di uno slot") << 20.0 << QTime(11, 30);
    QTest::newRow("giù di poco, sulla griglia") << 3.0 << QTime(11, 0);
    // The end would go back to 10:25, so the minimum applies: the start plus one slot is 10:40.
    // This limit is counted from the real start and is not moved to the grid.
    QTest::newRow("su di uno slot: almeno uno slot dopo l'inizio") << -20.0 << QTime(10, 40);
    QTest::newRow("giù di tre slot") << 60.0 << QTime(12, 30);
    QTest::newRow("su oltre l'inizio") << -200.0 << QTime(10, 40);
}

void TestModelloPlanner::nuovaFine()
{
    QFETCH(double, spostamento);
    QFETCH(QTime, fine);
    ModelloPlanner m;
    m.imposta(base());
    const AppuntamentoPlanner a = app(1, "2027-03-15 10:10", "2027-03-15 10:55");
    // 10:55 is 115 minutes after 09:00: 40 pixels for the first hour and 55 / 30 * 20 for the
    // rest. The last -1 puts the grab just inside the lower edge.
    const QPointF presa(100, 42 + 55 / 30.0 * 20 + 40 - 1);
    // The pointer also drifts 300 pixels sideways, which must have no effect: resizing changes the
    // end and leaves the start and the resource alone.
    const auto d = m.nuovaFine(a, presa, presa + QPointF(300, spostamento));
    QVERIFY(d);
    QCOMPARE(d->inizio, a.inizio);
    QCOMPARE(d->fine, QDateTime(QDate(2027, 3, 15), fine));
    QCOMPARE(d->idRisorsa, 1);
}

QTEST_GUILESS_MAIN(TestModelloPlanner)
#include "tst_modelloplanner.moc"
