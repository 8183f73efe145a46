#include "core/routine/CodiceFiscale.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QString kConsonanti = QStringLiteral("BCDFGHLMNPQRSTVWKXYJZ");
const QString kVocali = QStringLiteral("AEIOU");
const QString kLettereMese = QStringLiteral("ABCDEHLMPRST");
// Values of the characters in odd positions, A to Z; digits are worth what
// A to J are worth.
const int kValoriDispari[26] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18,
                                20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// Only A-Z survive. Folding the accents first keeps the letters of names
// such as Nicolò, Noè or François, which the tax office codes as their plain
// letters; dropping them would change both the letters and the check letter.
QString SoloLettere(const QString &testo)
{
    const QString scomposto = testo.normalized(QString::NormalizationForm_D);
    QString lettere;
    lettere.reserve(scomposto.size());
    for (const QChar c : scomposto) {
        const QChar m = c.toUpper();
        if (m >= QLatin1Char('A') && m <= QLatin1Char('Z'))
            lettere.append(m);
    }
    return lettere;
}

QString Consonanti(const QString &lettere)
{
    QString r;
    for (const QChar c : lettere)
        if (kConsonanti.contains(c))
            r.append(c);
    return r;
}

QString Vocali(const QString &lettere)
{
    QString r;
    for (const QChar c : lettere)
        if (kVocali.contains(c))
            r.append(c);
    return r;
}

QString TreLettere(QString parte, const QString &lettere)
{
    if (parte.size() < 3)
        parte += Vocali(lettere);
    return (parte + QStringLiteral("XXX")).left(3);
}

QString ParteCognome(const QString &lettere)
{
    return TreLettere(Consonanti(lettere), lettere);
}

QString ParteNome(const QString &lettere)
{
    QString consonanti = Consonanti(lettere);
    // The second consonant is skipped only for names; surnames always take
    // the first three.
    if (consonanti.size() >= 4)
        consonanti = QString(consonanti[0]) + consonanti[2] + consonanti[3];
    return TreLettere(consonanti, lettere);
}

int Valore(QChar c, bool dispari)
{
    const int indice = c.isLetter() ? c.unicode() - 'A' : c.unicode() - '0';
    return dispari ? kValoriDispari[indice] : indice;
}

QChar LetteraDiControllo(const QString &codice15)
{
    int somma = 0;
    for (int i = 0; i < codice15.size(); ++i)
        somma += Valore(codice15[i], i % 2 == 0); // position 1 is at index 0
    return QLatin1Char(char('A' + somma % 26));
}

QString Rifiuta(QString *errore, const QString &messaggio)
{
    if (errore)
        *errore = messaggio;
    return QString();
}

} // namespace

QString CalcolaCodiceFiscale(const QString &cognome, const QString &nome, const QString &dataNascita,
                             const QString &sesso, const QString &codiceLuogo, QString *errore)
{
    const QString lettereCognome = SoloLettere(cognome);
    const QString lettereNome = SoloLettere(nome);
    // One of the two may be missing (a person known by a single name gets
    // XXX for the other), but with neither there is nobody to code: an
    // XXXXXX code would only hide a form filled in too early.
    if (lettereCognome.isEmpty() && lettereNome.isEmpty())
        return Rifiuta(errore, QStringLiteral("Indicare il cognome o il nome: nessuno dei due contiene lettere."));

    // Fixed positions and ASCII digits only: the masked date editor always
    // gives "dd/mm/yyyy", and anything else is a typing slip, not a date.
    static const QRegularExpression reData(QStringLiteral("^([0-9]{2})/([0-9]{2})/([0-9]{4})$"));
    const auto m = reData.match(dataNascita.trimmed());
    const QDate data = m.hasMatch()
        ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
        : QDate();
    if (!data.isValid())
        return Rifiuta(errore, QStringLiteral("La data di nascita non è valida."));

    static const QRegularExpression reLuogo(QStringLiteral("^[A-Z][0-9]{3}$"));
    const QString luogo = codiceLuogo.trimmed().toUpper();
    if (!reLuogo.match(luogo).hasMatch())
        return Rifiuta(errore, QStringLiteral("Il codice del comune o dello stato di nascita non è valido."));

    const bool femmina = sesso.trimmed().toUpper() == QLatin1String("F");
    const int giorno = data.day() + (femmina ? 40 : 0);

    const QString codice15 = ParteCognome(lettereCognome) + ParteNome(lettereNome)
        + m.captured(3).right(2) + kLettereMese[data.month() - 1]
        + QStringLiteral("%1").arg(giorno, 2, 10, QLatin1Char('0')) + luogo;

    if (errore)
        errore->clear();
    return codice15 + LetteraDiControllo(codice15);
}
