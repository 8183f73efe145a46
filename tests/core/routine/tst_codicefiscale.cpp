/*
 * Checks CalcolaCodiceFiscale() from both sides: complete codes for accepted data, and an empty
 * result with an exact message for refused data. Each test function runs once for each row that
 * its _data companion adds. The rows share no state, so they can be added or reordered freely. The
 * error text is an output in both directions: it must be filled on a refusal and emptied on
 * success.
 */
#include "core/routine/CodiceFiscale.h"

#include <QtTest>

// Expected codes were worked out independently of this implementation, and
// the check letter of RSSMRA80A01H501U is the one the tax office publishes.
class TestCodiceFiscale : public QObject
{
    Q_OBJECT
private slots:
    void codiciCompleti_data();
    void codiciCompleti();
    void datiRifiutati_data();
    void datiRifiutati();
};

void TestCodiceFiscale::codiciCompleti_data()
{
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("luogo");
    QTest::addColumn<QString>("atteso");

    // The lambda keeps each case on one line and in the column order declared above, which the
    // stream operators must follow.
    auto riga = [](const char *nomeRiga, const QString &cognome, const QString &nome, const char *data,
                   const char *sesso, const char *luogo, const char *atteso) {
        QTest::newRow(nomeRiga) << cognome << nome << QString::fromLatin1(data) << QString::fromLatin1(sesso)
                                << QString::fromLatin1(luogo) << QString::fromLatin1(atteso);
    };
    riga("esempio pubblicato", u"Rossi"_qs, u"Mario"_qs, "01/01/1980", "M", "H501", "RSSMRA80A01H501U");
    riga("minuscole", u"rossi"_qs, u"mario"_qs, "01/01/1980", "m", "h501", "RSSMRA80A01H501U");
    // A woman's day of birth is raised by 40, so the 1st becomes 41; March is the letter C.
    riga("donna nata il primo", u"Bianchi"_qs, u"Anna"_qs, "01/03/1990", "F", "F205", "BNCNNA90C41F205A");
    // Blanks around sex, date and place are ignored, and so is case: the code is the same as in
    // the row above.
    riga("sesso con spazi e minuscolo", u"  bianchi "_qs, u"anna"_qs, " 01/03/1990 ", " f ", " f205", "BNCNNA90C41F205A");
    // The largest day possible: 31 + 40 = 71. The name has the consonants G, S, P, P, N; with four
    // or more the first, third and fourth are taken, hence GPP.
    riga("donna il 31, nome con 5 consonanti", u"Verdi"_qs, u"Giuseppina"_qs, "31/12/1965", "F", "L219", "VRDGPP65T71L219H");
    riga("nome GIANFRANCO salta la seconda", u"Franceschini"_qs, u"Gianfranco"_qs, "28/02/1948", "M", "D612", "FRNGFR48B28D612S");
    // Exactly four consonants already trigger the skip: L, B, R, T gives LRT. With three, as in
    // the next row, none is skipped.
    riga("nome ALBERTO quattro consonanti", u"Esposito"_qs, u"Alberto"_qs, "12/08/1978", "M", "F839", "SPSLRT78M12F839S");
    riga("nome MARCO tre consonanti", u"Gallo"_qs, u"Marco"_qs, "10/10/1970", "M", "C351", "GLLMRC70R10C351P");
    // With too few consonants the vowels follow them, whatever their place in the word: R, S, then
    // O. Likewise Ida gives D, I, A.
    riga("cognome ROSA, estero", u"Rosa"_qs, u"Ida"_qs, "09/09/2009", "F", "Z404", "RSODIA09P49Z404K");
    riga("cognome O, nome di due lettere", u"O"_qs, u"Li"_qs, "22/06/2001", "M", "Z210", "OXXLIX01H22Z210O");
    // When the letters run out, X fills the three places. Consonants still come first, so Al
    // becomes LAX.
    riga("cognome e nome di due lettere", u"Fo"_qs, u"Al"_qs, "30/04/1955", "M", "A794", "FOXLAX55D30A794V");
    riga("vocali accentate", u"Nicolò"_qs, u"Noè"_qs, "05/05/1985", "M", "G273", "NCLNOE85E05G273V");
    riga("accenti in maiuscolo", u"NICOLÒ"_qs, u"NOÈ"_qs, "05/05/1985", "M", "G273", "NCLNOE85E05G273V");
    // The apostrophe is skipped and the cedilla dropped before consonants are counted: F, R, N, C,
    // S are five, so FNC is taken.
    riga("apostrofo e cediglia", u"D'Amico"_qs, u"Françoise"_qs, "05/05/1985", "F", "Z110", "DMCFNC85E45Z110Y");
    riga("umlaut, Germania", u"Müller"_qs, u"Hans"_qs, "15/07/1975", "M", "Z112", "MLLHNS75L15Z112T");
    riga("donna nata in Cina, nomi di due lettere", u"Xu"_qs, u"Yi"_qs, "03/06/1992", "F", "Z210", "XUXYIX92H43Z210L");
    riga("spazio nel cognome, 29 febbraio", u"De Luca"_qs, u"Kevin"_qs, "29/02/2000", "M", "B157", "DLCKVN00B29B157Z");
    riga("W e Y consonanti", u"Wyatt"_qs, u"Yuri"_qs, "17/11/1999", "M", "Z404", "WYTYRU99S17Z404H");
    // One empty name is accepted and becomes XXX; datiRifiutati() covers the case where both are
    // without letters.
    riga("solo nome", QString(), u"Mario"_qs, "01/01/1980", "M", "H501", "XXXMRA80A01H501D");
    riga("solo cognome", u"Russo"_qs, u" - "_qs, "01/01/1980", "F", "H501", "RSSXXX80A41H501X");
}

void TestCodiceFiscale::codiciCompleti()
{
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(QString, data);
    QFETCH(QString, sesso);
    QFETCH(QString, luogo);
    QFETCH(QString, atteso);
    // Starts out filled, so the test fails if a successful call leaves an old message in place.
    QString errore = u"residuo di una chiamata precedente"_qs;
    QCOMPARE(CalcolaCodiceFiscale(cognome, nome, data, sesso, luogo, &errore), atteso);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
}

void TestCodiceFiscale::datiRifiutati_data()
{
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("luogo");
    QTest::addColumn<QString>("errore");

    const QString data = u"La data di nascita non è valida."_qs;
    const QString luogo = u"Il codice del comune o dello stato di nascita non è valido."_qs;
    const QString nomi = u"Indicare il cognome o il nome: nessuno dei due contiene lettere."_qs;
    auto riga = [](const char *nomeRiga, const QString &cognome, const QString &d, const QString &l,
                   const QString &e) { QTest::newRow(nomeRiga) << cognome << d << l << e; };
    riga("mese 13", u"Rossi"_qs, u"01/13/1980"_qs, u"H501"_qs, data);
    riga("mese 00", u"Rossi"_qs, u"01/00/1980"_qs, u"H501"_qs, data);
    riga("31 febbraio", u"Rossi"_qs, u"31/02/2009"_qs, u"H501"_qs, data);
    riga("29 febbraio non bisestile", u"Rossi"_qs, u"29/02/1900"_qs, u"H501"_qs, data);
    riga("giorno zero", u"Rossi"_qs, u"00/01/1980"_qs, u"H501"_qs, data);
    riga("lettere nel giorno", u"Rossi"_qs, u"aa/01/1980"_qs, u"H501"_qs, data);
    // The date must have its full ten characters; a day or month without the leading zero is
    // refused rather than completed.
    riga("cifre senza zeri", u"Rossi"_qs, u"1/1/1980"_qs, u"H501"_qs, data);
    riga("trattini", u"Rossi"_qs, u"01-01-1980"_qs, u"H501"_qs, data);
    riga("anno di due cifre", u"Rossi"_qs, u"01/01/80"_qs, u"H501"_qs, data);
    riga("data mascherata vuota", u"Rossi"_qs, u"  /  /    "_qs, u"H501"_qs, data);
    riga("luogo vuoto", u"Rossi"_qs, u"01/01/1980"_qs, QString(), luogo);
    riga("luogo corto", u"Rossi"_qs, u"01/01/1980"_qs, u"H50"_qs, luogo);
    riga("luogo lungo", u"Rossi"_qs, u"01/01/1980"_qs, u"H5011"_qs, luogo);
    riga("luogo senza lettera", u"Rossi"_qs, u"01/01/1980"_qs, u"1501"_qs, luogo);
    // The letter O in a digit's place is refused, not read as a zero.
    riga("lettera O per zero", u"Rossi"_qs, u"01/01/1980"_qs, u"H5O1"_qs, luogo);
    riga("spazio interno", u"Rossi"_qs, u"01/01/1980"_qs, u"Z 04"_qs, luogo);
    riga("lettera accentata", u"Rossi"_qs, u"01/01/1980"_qs, u"È501"_qs, luogo);
    riga("nessuna lettera nei nomi", u" ' - "_qs, u"01/01/1980"_qs, u"H501"_qs, nomi);
}

void TestCodiceFiscale::datiRifiutati()
{
    QFETCH(QString, cognome);
    QFETCH(QString, data);
    QFETCH(QString, luogo);
    QFETCH(QString, errore);
    // Only the row about missing letters has a surname other than Rossi. It needs an empty name
    // too, since one usable name would be enough for a code.
    const QString nome = cognome == u"Rossi"_qs ? u"Mario"_qs : QString();
    QString ricevuto;
    QCOMPARE(CalcolaCodiceFiscale(cognome, nome, data, u"M"_qs, luogo, &ricevuto), QString());
    QCOMPARE(ricevuto, errore);
    // Callers that do not want the reason still get the refusal.
    QCOMPARE(CalcolaCodiceFiscale(cognome, nome, data, u"M"_qs, luogo), QString());
}

QTEST_GUILESS_MAIN(TestCodiceFiscale)
#include "tst_codicefiscale.moc"
