/*
 * Checks password hashing without a window or a database: HashPassword makes the stored text and
 * VerificaPassword compares typed text with it, exactly and with regard to case.
 */
#include "core/utenti/Password.h"

#include <QtTest>

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void verifica_data();
    void verifica();
    void nonInChiaro();
};

void TestPassword::verifica_data()
{
    QTest::addColumn<QString>("digitata");
    QTest::addColumn<bool>("valida");
    QTest::newRow("giusta") << "Medico2024!" << true;
    QTest::newRow("maiuscole diverse") << "medico2024!" << false;
    QTest::newRow("vuota") << "" << false;
    QTest::newRow("con spazio finale") << "Medico2024! " << false;
}

void TestPassword::verifica()
{
    QFETCH(QString, digitata);
    QFETCH(bool, valida);
    const QString h = HashPassword(QStringLiteral("Medico2024!"));
    QCOMPARE(VerificaPassword(digitata, h), valida);
}

void TestPassword::nonInChiaro()
{
    const QString a = HashPassword(kPasswordAmministratorePredefinita);
    // The same input hashed twice must differ, so equal passwords can't be recognised by their
    // stored text.
    const QString b = HashPassword(kPasswordAmministratorePredefinita);
    QVERIFY(!a.contains(kPasswordAmministratorePredefinita));
    QVERIFY(a != b);  // salted
    QVERIFY(VerificaPassword(kPasswordAmministratorePredefinita, a));
    // A value stored in clear by an older archive never logs anyone in.
    QVERIFY(!VerificaPassword(QStringLiteral("tulimbek"), QStringLiteral("tulimbek")));
    // The right prefix is not enough: malformed parts after it must give false.
    QVERIFY(!VerificaPassword(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$abc$00$00")));
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
