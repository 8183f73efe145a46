/*
 * Turns a password into a text that carries everything needed to check it, and checks typed
 * passwords against such texts. HashPassword draws a fresh salt, so equal passwords give different
 * texts; VerificaPassword repeats the derivation with the salt and iteration count found in the
 * text, so raising the constant does not break texts already stored.
 */
#include "core/utenti/Password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

const QString kPasswordAmministratorePredefinita = QStringLiteral("tulimbek");
const QString kUtenteAmministratorePredefinito = QStringLiteral("Amministratore");

namespace {
constexpr int kIterazioni = 60000;
constexpr int kLunghezzaChiave = 32;

QByteArray deriva(const QString &password, const QByteArray &sale, int iterazioni)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), sale, iterazioni,
                                              kLunghezzaChiave);
}

// Compares in constant time so a wrong password takes as long whatever it is.
bool uguali(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}

QString HashPassword(const QString &password)
{
    QByteArray sale(16, Qt::Uninitialized);
    // fillRange counts 32-bit words, hence 16 / 4 = 4. The salt length must stay a multiple of
    // four, or its last bytes would be left unfilled.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(sale.data()), sale.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterazioni)
        .arg(QString::fromLatin1(sale.toHex()), QString::fromLatin1(deriva(password, sale, kIterazioni).toHex()));
}

bool VerificaPassword(const QString &password, const QString &memorizzata)
{
    const QStringList parti = memorizzata.split(QLatin1Char('$'));
    if (parti.size() != 4 || parti[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterazioni = parti[1].toInt(&ok);
    if (!ok || iterazioni <= 0)
        return false;
    const QByteArray sale = QByteArray::fromHex(parti[2].toLatin1());
    const QByteArray atteso = QByteArray::fromHex(parti[3].toLatin1());
    // A stored key that decodes to nothing is refused here; one of another length fails in uguali.
    return !atteso.isEmpty() && uguali(deriva(password, sale, iterazioni), atteso);
}
